// Error-list windows of the GED tests: each one that shows modally is recorded (its lines and its
// title) and closed at once, while the object lives.
#pragma once
#include "foundation/fenetres/F_Erreurs.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

namespace test {

class FenetresErreursFermees {
public:
    FenetresErreursFermees() {
        minuterie_.setInterval(10);
        QObject::connect(&minuterie_, &QTimer::timeout, [this] {
            if (auto* w = qobject_cast<TFormErreurs*>(QApplication::activeModalWidget())) {
                lignes << w->Lignes();
                titres << w->windowTitle();
                w->reject();
            }
        });
        minuterie_.start();
    }
    FenetresErreursFermees(const FenetresErreursFermees&) = delete;
    FenetresErreursFermees& operator=(const FenetresErreursFermees&) = delete;

    QList<QStringList> lignes;
    QStringList titres;

private:
    QTimer minuterie_;
};

} // namespace test
