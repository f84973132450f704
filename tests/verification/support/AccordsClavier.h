// The hidden chords of the main window as a person presses them, for scripts run by the tests:
// "EXECUTER CTRLF2" (the repair mode: Ctrl with the deletion key) and "EXECUTER CTRLF5" (the range
// deletion) send the key with Ctrl to the control that has the focus (the script's own keys carry
// no modifier).
#pragma once
#include "environment/gestion/U_UtilsGestion.h"
#include "foundation/noyau/U_Executer.h"
#include "verification/F_Ombrisel.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>

namespace test {

template <int Touche> class TAccordClavier : public TExecuter {
public:
    void Executer() override {
        QWidget* cible = QApplication::focusWidget();
        if (!cible)
            cible = qobject_cast<TFormOmbrisel*>(FenetrePrincipale)->DBGridDossier;
        const int touche = Touche == Qt::Key_F2 ? ToucheSuppression : Touche;
        QKeyEvent appui(QEvent::KeyPress, touche, Qt::ControlModifier);
        QCoreApplication::sendEvent(cible, &appui);
    }
};

// Registers both (a name already taken is kept).
inline void EnregistrerAccordsClavier() {
    EnregistrerClasseExecuter<TAccordClavier<Qt::Key_F2>>(QStringLiteral("CTRLF2"));
    EnregistrerClasseExecuter<TAccordClavier<Qt::Key_F5>>(QStringLiteral("CTRLF5"));
}

} // namespace test
