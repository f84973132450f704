/*
 * Shows the current configuration in a read-only window: connection file, folders, servers and
 * document management program. The constructor builds the edits and gives each an object name; the
 * setters find them again by that name through remplir instead of keeping a pointer for each.
 * RemplirParamComptaNomade copies the members of a TConfigRep into the window, and
 * TConfigRep::AfficherInfoConfig creates, fills and shows it. Data goes one way: nothing is read
 * back from the window into the configuration.
 */
#include "environment/ouverture/F_ParamComptaNomade.h"

#include "environment/configuration/U_ConfigRep.h"
#include "environment/gestion/U_UtilsGestion.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

// The edits have no member pointers, so their object names are the link with the setters. Setters
// may be called as soon as the constructor has run, before the window is shown.
TFormParamComptaNomade::TFormParamComptaNomade(QWidget* Owner) : TFicheMacro(Owner) {
    setObjectName(QStringLiteral("FormParamComptaNomade"));
    setWindowTitle(QStringLiteral("Paramètres de connexion"));
    auto* principal = new QVBoxLayout(this);
    auto* grille = new QFormLayout();
    principal->addLayout(grille);
    // Kept as a member, unlike the labels of the other rows, because SetLibelleFichier changes its
    // text.
    LabelFichier = new QLabel(QStringLiteral("Fichier de connexion"), this);
    LabelFichier->setObjectName(QStringLiteral("LabelFichierConnexion"));
    auto* fichier = new QLineEdit(this);
    fichier->setObjectName(QStringLiteral("EditFichierConnexion"));
    fichier->setReadOnly(true);
    grille->addRow(LabelFichier, fichier);
    // The first text is the object name looked up by a setter, the second the label on screen. A
    // new row needs its pair here, a setter with exactly the same name and a call in
    // RemplirParamComptaNomade. The order of the pairs is the order of the rows.
    const std::pair<const char*, const char*> edits[] = {{"EditRepProgramme", "Programmes"},
                                                         {"EditRepCommun", "Communs"},
                                                         {"EditRepCompta", "Comptabilité/Immobilisation"},
                                                         {"EditRepPaie", "Paie"},
                                                         {"EditRepTemporaire", "Temporaire"},
                                                         {"EditRepEtat", "Etats"},
                                                         {"EditRepImages", "Images"},
                                                         {"EditYavClientServeur", "Serveur YavClient"},
                                                         {"EditYavClientBase", "Base YavClient"},
                                                         {"EditRepTransfert", "Transfert"},
                                                         {"EditImageFond", "Image de fond"}};
    for (const auto& [nom, libelle] : edits) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nom));
        e->setReadOnly(true);
        // The labels hold accented letters, hence fromUtf8; the object names are plain ASCII.
        grille->addRow(QString::fromUtf8(libelle), e);
    }
    auto* ged = new QGroupBox(QStringLiteral("G.E.D."), this);
    ged->setObjectName(QStringLiteral("RadioGroupGED"));
    auto* lged = new QHBoxLayout(ged);
    RadioButtonAucun = new QRadioButton(QStringLiteral("Aucun"), ged);
    RadioButtonAucun->setObjectName(QStringLiteral("RadioButtonAucun"));
    RadioButtonGedVantor = new QRadioButton(QStringLiteral("Ged-Vantor"), ged);
    RadioButtonGedVantor->setObjectName(QStringLiteral("RadioButtonGedVantor"));
    RadioButtonAucun->setChecked(true);
    // Disabling the group disables both buttons, so the user cannot change the choice, while
    // SetProgrammeGed still can: setChecked works on a disabled button.
    ged->setEnabled(false);
    lged->addWidget(RadioButtonAucun);
    lged->addWidget(RadioButtonGedVantor);
    principal->addWidget(ged);
    BitBtnFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    BitBtnFermer->setObjectName(QStringLiteral("BitBtnFermer"));
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::accept);
    principal->addWidget(BitBtnFermer, 0, Qt::AlignRight);
}

void TFormParamComptaNomade::showEvent(QShowEvent* e) {
    TFicheMacro::showEvent(e);
    // Without this the focus could go to one of the read-only edits; on the button, the space bar
    // closes the window at once.
    BitBtnFermer->setFocus();
}

namespace {
// findChild searches the whole tree below the window and also checks the type. A name that matches
// no QLineEdit is ignored without a message, so a misspelt name shows up as a row that stays
// empty.
void remplir(QObject* fiche, const char* nom, const QString& v) {
    if (auto* e = fiche->findChild<QLineEdit*>(QString::fromLatin1(nom)))
        e->setText(v);
}
} // namespace

// This edit is created apart from the table of the constructor but is found by its name in the
// same way.
void TFormParamComptaNomade::SetFichierConnexion(const QString& v) {
    remplir(this, "EditFichierConnexion", v);
}
void TFormParamComptaNomade::SetRepProgramme(const QString& v) {
    remplir(this, "EditRepProgramme", v);
}
void TFormParamComptaNomade::SetRepCommun(const QString& v) {
    remplir(this, "EditRepCommun", v);
}
void TFormParamComptaNomade::SetRepCompta(const QString& v) {
    remplir(this, "EditRepCompta", v);
}
void TFormParamComptaNomade::SetRepPaie(const QString& v) {
    remplir(this, "EditRepPaie", v);
}
void TFormParamComptaNomade::SetRepTemporaire(const QString& v) {
    remplir(this, "EditRepTemporaire", v);
}
void TFormParamComptaNomade::SetRepEtat(const QString& v) {
    remplir(this, "EditRepEtat", v);
}
void TFormParamComptaNomade::SetRepImages(const QString& v) {
    remplir(this, "EditRepImages", v);
}
void TFormParamComptaNomade::SetYavClientServeur(const QString& v) {
    remplir(this, "EditYavClientServeur", v);
}
void TFormParamComptaNomade::SetYavClientBase(const QString& v) {
    remplir(this, "EditYavClientBase", v);
}
void TFormParamComptaNomade::SetRepTransfert(const QString& v) {
    remplir(this, "EditRepTransfert", v);
}
void TFormParamComptaNomade::SetImageFond(const QString& v) {
    remplir(this, "EditImageFond", v);
}
// Changes the label in front of the file, not the file name itself, which goes through
// SetFichierConnexion.
void TFormParamComptaNomade::SetLibelleFichier(const QString& libelle) {
    LabelFichier->setText(libelle);
}

// The comparison is exact, case included; any other name, an empty one too, selects "Aucun". The
// two buttons share a parent and so exclude each other: checking one unchecks the other.
void TFormParamComptaNomade::SetProgrammeGed(const QString& nom) {
    (nom == u"tpgGedVantor" ? RadioButtonGedVantor : RadioButtonAucun)->setChecked(true);
}

// ---- The configuration's read-only window

void RemplirParamComptaNomade(TFormParamComptaNomade& f, const TConfigRep& c) {
    // The texts are copied once, so a later change of the configuration does not reach a window
    // already filled.
    f.SetFichierConnexion(c.FichierConnexion);
    f.SetRepProgramme(c.WinProgramme);
    f.SetRepCommun(c.WinCommun);
    f.SetRepCompta(c.WinCompta);
    f.SetRepEtat(c.WinEtats);
    f.SetRepImages(c.WinImages);
    f.SetRepPaie(c.WinPaie);
    f.SetRepTemporaire(c.WinTemporaire);
    f.SetRepTransfert(c.WinTransfert);
    // The two YavClient rows take their text from GedVantorServeur and GedVantorBase; a change to
    // those members shows up here.
    f.SetYavClientServeur(c.GedVantorServeur);
    f.SetYavClientBase(c.GedVantorBase);
    f.SetProgrammeGed(c.NomProgrammeGed());
    f.SetImageFond(c.ImageFond);
    // With no application name the label is the same as the one set in the constructor; with one,
    // the file is presented as a configuration file.
    f.SetLibelleFichier(NomApplication().isEmpty() ? QStringLiteral("Fichier de connexion")
                                                   : QStringLiteral("Fichier de configuration"));
}

// The window lives on the stack and exec() blocks until it is closed, so it is filled first. The
// result of exec() is ignored, as there is nothing to accept or cancel.
void TConfigRep::AfficherInfoConfig() {
    TFormParamComptaNomade f;
    RemplirParamComptaNomade(f, *this);
    f.exec();
}
