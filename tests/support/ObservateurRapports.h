// While it lives, every showing of the report window of the management tasks (FormIntErreurs) is
// recorded with its title and lines, then the window is closed.
#pragma once
#include "foundation/fenetres/F_IntErreurs.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

struct RapportAffiche {
    QString titre;
    QStringList lignes;
};

class ObservateurRapports {
public:
    ObservateurRapports() {
        minuterie_.setInterval(5);
        QObject::connect(&minuterie_, &QTimer::timeout, [this] {
            if (FormIntErreurs && FormIntErreurs->isVisible()) {
                vus << RapportAffiche{FormIntErreurs->windowTitle(), FormIntErreurs->Lignes()};
                FormIntErreurs->reject();
            }
        });
        minuterie_.start();
    }
    QList<RapportAffiche> vus;

private:
    QTimer minuterie_;
};
