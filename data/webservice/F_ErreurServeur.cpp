/*
 * Shows a modal warning with a retry button that counts down and a cancel button that asks for
 * confirmation. Afficher prepares the state and blocks in exec(), while the Qt timer drives
 * TimerTimer, which presses the retry button at 0. The remaining time and the attempt number live
 * in the TCompteARebours received by reference, so that object must outlive the dialog. A refusal
 * passes through reject(), which closes the window only once autoriserFermeture_ is set.
 */
#include "data/webservice/F_ErreurServeur.h"

#include "foundation/noyau/U_Test.h"
#include "foundation/theme/mdBUTTONS.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

TFormErreurServeur::TFormErreurServeur(TCompteARebours& essais, QWidget* parent)
    : QDialog(parent), essais_(essais) {
    setWindowTitle(QStringLiteral("Problème de connexion"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* image = new QLabel(this);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    label_ = new QLabel(QStringLiteral("Patientez quelques secondes avant de réessayer."), this);
    XPBitBtnReessayer = new TXPBitBtn(this);
    XPBitBtnReessayer->setText(QStringLiteral("Réessayer [30]"));
    XPBitBtnReessayer->setDefault(true);
    XPBitBtnAnnuler = new TXPBitBtn(this);
    XPBitBtnAnnuler->setText(QStringLiteral("Annuler"));
    Timer = new QTimer(this);
    Timer->setInterval(1000);
    auto* haut = new QHBoxLayout;
    haut->addWidget(image);
    haut->addWidget(label_, 1);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(XPBitBtnReessayer);
    boutons->addWidget(XPBitBtnAnnuler);
    auto* tout = new QVBoxLayout(this);
    tout->addLayout(haut);
    tout->addLayout(boutons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(XPBitBtnReessayer, &QPushButton::clicked, this, [this] { XPBitBtnReessayerClick(); });
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
}

bool TFormErreurServeur::Afficher(int, int) {
    Preparer();
    return exec() == QDialog::Accepted;
}

void TFormErreurServeur::Preparer() {
    essais_.Afficher();
    setWindowTitle(essais_.Titre());
    XPBitBtnReessayer->setText(essais_.LibelleReessayer());
    autoriserFermeture_ = false;
    Timer->start();
}

// Decrements the counter itself instead of calling Tic: Tic counts the attempt at 0, and the click
// below already does so through XPBitBtnReessayerClick.
void TFormErreurServeur::TimerTimer() {
    if (!essais_.TimerActif)
        return;
    --essais_.TempsRestant;
    XPBitBtnReessayer->setText(essais_.LibelleReessayer());
    if (essais_.TempsRestant <= 0)
        XPBitBtnReessayer->click();
}

void TFormErreurServeur::XPBitBtnReessayerClick() {
    essais_.Reessayer();
    Timer->stop();
    autoriserFermeture_ = true;
    done(QDialog::Accepted);
}

void TFormErreurServeur::reject() {
    if (autoriserFermeture_) {
        QDialog::reject();
        return;
    }
    // Stopped while the question is open, as its event loop would go on delivering ticks. After a
    // "no" TempsRestant is unchanged: asked at 12, the count-down resumes from 12.
    Timer->stop();
    const bool fermer = essais_.Annuler([](const QString& question) {
        return _MessageDlg(question, mtConfirmation, mbYesNo, 0, mrNo) == mrYes;
    });
    if (!fermer) {
        Timer->start();
        return;
    }
    autoriserFermeture_ = true;
    QDialog::reject();
}
