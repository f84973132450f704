/*
 * Builds a small dialog from two stacked panels, a text with its bar above and a cancel button
 * below, and controls how the user can dismiss it. Escape becomes a click on the cancel button,
 * and a close request is refused while BoucleEnCours is set. The code that runs the loop must
 * therefore clear that flag before the window can be closed normally.
 */
#include "foundation/fenetres/F_Progression.h"

#include "foundation/macros/U_FicheMacro.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFormProgression::TFormProgression(QWidget* Owner) : QDialog(Owner) {
    setObjectName(QStringLiteral("FormProgression"));
    // CustomizeWindowHint removes the default title-bar buttons, so only the title shows and there
    // is no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Patientez..."));

    PanelInfos = new QFrame(this);
    PanelInfos->setObjectName(QStringLiteral("PanelInfos"));
    LabelInfos = new QLabel(PanelInfos);
    LabelInfos->setObjectName(QStringLiteral("LabelInfos"));
    LabelInfos->setAlignment(Qt::AlignCenter);
    AdvProgressBar = new QProgressBar(PanelInfos);
    AdvProgressBar->setObjectName(QStringLiteral("AdvProgressBar"));
    auto* infos = new QVBoxLayout(PanelInfos);
    infos->addWidget(LabelInfos);
    infos->addWidget(AdvProgressBar);

    PanelAnnuler = new QFrame(this);
    PanelAnnuler->setObjectName(QStringLiteral("PanelAnnuler"));
    BitBtnAnnuler = new QPushButton(QStringLiteral("&Annuler"), PanelAnnuler);
    BitBtnAnnuler->setObjectName(QStringLiteral("BitBtnAnnuler"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press this
    // one and cancel the run.
    BitBtnAnnuler->setAutoDefault(false);
    auto* annuler = new QHBoxLayout(PanelAnnuler);
    annuler->addStretch();
    annuler->addWidget(BitBtnAnnuler);
    annuler->addStretch();

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    disposition->addWidget(PanelInfos);
    disposition->addWidget(PanelAnnuler);
    resize(338, 95);
    PeindreAvecCouleurFiches(PanelInfos);
    PeindreAvecCouleurFiches(PanelAnnuler);
}

void TFormProgression::keyPressEvent(QKeyEvent* e) {
    // Escape answers as the cancel button does, and only when that button shows.
    if (e->key() == Qt::Key_Escape) {
        if (PanelAnnuler->isVisible())
            BitBtnAnnuler->click();
        // Accepted even when the button is hidden: QDialog's own handling of Escape would reject
        // the dialog without asking closeEvent.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFormProgression::closeEvent(QCloseEvent* e) {
    if (BoucleEnCours)
        e->ignore();
    else
        QDialog::closeEvent(e);
}
