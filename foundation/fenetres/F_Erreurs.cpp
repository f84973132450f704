/*
 * Shows collected lines in a list and reports how the user left it. The buttons end the dialog
 * with mrOk or mrCancel, which AfficherFeuille reduces to a bool; a scripted run skips the modal
 * loop, copies the lines to the report and answers from the list's content. Printing gathers the
 * same lines and passes them to a virtual method.
 */
#include "foundation/fenetres/F_Erreurs.h"

#include "foundation/fenetres/U_ListeLignes.h"
#include "foundation/noyau/U_ImpressionTexte.h"
#include "foundation/noyau/U_Test.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFormErreurs::TFormErreurs(QWidget* Owner) : QDialog(Owner) {
    setObjectName(QStringLiteral("FormErreurs"));
    setWindowTitle(QStringLiteral("Contrôles"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    ListBoxErreurs = new QListWidget(this);
    ListBoxErreurs->setObjectName(QStringLiteral("ListBoxErreurs"));
    ListBoxErreurs->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A run may list hundreds of thousands of lines: they are laid out without shaping each one.
    new TDelegueListeLignes(ListBoxErreurs);
    BitBtnImprimer = new QPushButton(QStringLiteral("&Imprimer..."), this);
    BitBtnImprimer->setObjectName(QStringLiteral("BitBtnImprimer"));
    BitBtnContinuer = new QPushButton(QStringLiteral("&Continuer"), this);
    BitBtnContinuer->setObjectName(QStringLiteral("BitBtnContinuer"));
    BitBtnFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    BitBtnFermer->setObjectName(QStringLiteral("BitBtnFermer"));
    // Without this a focused button would become the default one in a QDialog; Enter is meant for
    // BitBtnContinuer, set as default below.
    for (QPushButton* b : {BitBtnImprimer, BitBtnContinuer, BitBtnFermer})
        b->setAutoDefault(false);
    BitBtnContinuer->setDefault(true);

    auto* boutons = new QHBoxLayout;
    boutons->addWidget(BitBtnImprimer);
    boutons->addStretch();
    boutons->addWidget(BitBtnContinuer);
    boutons->addWidget(BitBtnFermer);
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(8, 8, 8, 8);
    disposition->addWidget(ListBoxErreurs);
    disposition->addLayout(boutons);
    resize(609, 390);

    connect(BitBtnFermer, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BitBtnContinuer, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BitBtnImprimer, &QPushButton::clicked, this, &TFormErreurs::BitBtnImprimerClick);
    // Comes last because it changes two buttons that must already exist.
    SetBoutonContinuer(false);
}

// Only the caption of BitBtnFermer changes: under either text it still ends the dialog with
// mrCancel, so AfficherFeuille returns false.
void TFormErreurs::SetBoutonContinuer(bool Valeur) {
    boutonContinuer_ = Valeur;
    BitBtnContinuer->setVisible(Valeur);
    BitBtnFermer->setText(Valeur ? QStringLiteral("A&nnuler") : QStringLiteral("&Fermer"));
}

QStringList TFormErreurs::Lignes() const {
    QStringList lignes;
    for (int i = 0; i < ListBoxErreurs->count(); ++i)
        lignes.append(ListBoxErreurs->item(i)->text());
    return lignes;
}

void TFormErreurs::AjouterLigne(const QString& Ligne) {
    ListBoxErreurs->addItem(Ligne);
}

void TFormErreurs::AjouterLignes(const QStringList& Lignes) {
    ListBoxErreurs->addItems(Lignes);
}

bool TFormErreurs::AfficherFeuille() {
    // A scripted run shows the list without waiting, also once its script has played to its end.
    if (!EstExecutionScriptee())
        return exec() == mrOk;
    // Nothing here waits for an answer: the window is shown without a modal loop and hidden again
    // by the code.
    setModal(false);
    show();
    repaint();
    // Pending events are handled before the pause, since the sleep below blocks this thread and
    // the window could not draw itself meanwhile.
    QCoreApplication::processEvents();
    for (const QString& ligne : Lignes())
        AjouterCompteRendu(ligne);
    QThread::msleep(1000);
    hide();
    // No button was pressed, so the content decides: an empty list gives true, a list of three
    // lines gives false.
    return ListBoxErreurs->count() == 0;
}

// The empty case stops here, so ImprimerListe and its overrides receive at least one line. The
// window title becomes the title of the printed text, which follows whatever the caller set with
// setWindowTitle.
void TFormErreurs::BitBtnImprimerClick() {
    if (ListBoxErreurs->count() == 0) {
        _MessageDlg(QStringLiteral("Aucune information à imprimer !"), mtWarning, mbOK);
        return;
    }
    TTexteAImprimer texte;
    texte.Titre = windowTitle();
    texte.Donnees = Lignes();
    ImprimerListe(texte);
}

void TFormErreurs::ImprimerListe(const TTexteAImprimer& Texte) {
    ImprimerTexte(Texte);
}
