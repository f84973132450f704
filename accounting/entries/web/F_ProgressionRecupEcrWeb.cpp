/*
 * Builds the window that follows an integration through three labelled bars and runs the task
 * handed to it. ExecuterTraitement runs SurTraitement and posts the closing of the window.
 * Meanwhile the task reports through the setters, and each of them ends in the same refresh, so
 * the new position or caption shows while the work goes on.
 */
#include "accounting/entries/web/F_ProgressionRecupEcrWeb.h"

#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fenetres/U_UtilsDiversFenetres.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace {

QLabel* libelleNomme(QWidget* parent, const QString& nom, const QString& texte) {
    auto* libelle = new QLabel(texte, parent);
    libelle->setObjectName(nom);
    return libelle;
}

} // namespace

TFormProgressionRecupEcrWeb* FormProgressionRecupEcrWeb = nullptr;

// The bars are declared in the class before the TBarreProgression members that wrap them. Members
// are initialised in declaration order, so moving ecritures_, lettrage_ or rapprochement_ above
// the bars would hand them pointers not yet set.
TFormProgressionRecupEcrWeb::TFormProgressionRecupEcrWeb(QWidget* Owner)
    : TFicheProgression(Owner),
      AdvProgressBarEcritures(NouvelleBarreProgression(this, QStringLiteral("AdvProgressBarEcritures"))),
      AdvProgressBarLettrage(NouvelleBarreProgression(this, QStringLiteral("AdvProgressBarLettrage"))),
      AdvProgressBarRapp(NouvelleBarreProgression(this, QStringLiteral("AdvProgressBarRapp"))),
      ecritures_(AdvProgressBarEcritures), lettrage_(AdvProgressBarLettrage),
      rapprochement_(AdvProgressBarRapp) {
    setObjectName(QStringLiteral("FormProgressionRecupEcrWeb"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Intégration des données d'i-Ordane Vantor dans Comptabilité ") +
                   (ModeAccesClientYav() ? QStringLiteral("Dastel Web") : QStringLiteral("Vantor")));
    LabelEcritures =
        libelleNomme(this, QStringLiteral("LabelEcritures"), QStringLiteral("Intégration des écritures..."));
    intituleLettrage_ = QStringLiteral("Synchronisation du lettrage...");
    LabelSynchroLettrage = libelleNomme(this, QStringLiteral("LabelSynchroLettrage"), intituleLettrage_);
    intituleRapp_ = QStringLiteral("Synchronisation du rapprochement bancaire...");
    LabelSynchroRapp = libelleNomme(this, QStringLiteral("LabelSynchroRapp"), intituleRapp_);
    auto* disposition = new QVBoxLayout(this);
    // The order of the list puts a label directly above its bar. The casts give the list a single
    // element type, which labels and bars don't have by themselves.
    for (QWidget* w :
         {static_cast<QWidget*>(LabelEcritures), static_cast<QWidget*>(AdvProgressBarEcritures),
          static_cast<QWidget*>(LabelSynchroLettrage), static_cast<QWidget*>(AdvProgressBarLettrage),
          static_cast<QWidget*>(LabelSynchroRapp), static_cast<QWidget*>(AdvProgressBarRapp)})
        disposition->addWidget(w);
    resize(460, 170);
}

void TFormProgressionRecupEcrWeb::Executer() {
    ExecuterModal();
}

// ErreurEtrangere is asked only when ExecuterTache returned false.
void TFormProgressionRecupEcrWeb::ExecuterTraitement() {
    // After an error of the family the window stays open: the user closes it.
    if (ExecuterTache([this] { SurTraitement(this); }) || ErreurEtrangere())
        PosterFermeture();
}

// repaint draws at once, where update would wait for the event loop.
void TFormProgressionRecupEcrWeb::Actualiser() {
    repaint();
    Rafraichir();
}

// Takes the setter as a member pointer so that positions and maxima share one path:
// SetMaxBarreLet(200) calls SetMax(200) on lettrage_, then refreshes.
void TFormProgressionRecupEcrWeb::Actualiser(TBarreProgression& Barre, void (TBarreProgression::*Setter)(int),
                                             int Valeur) {
    (Barre.*Setter)(Valeur);
    Actualiser();
}

void TFormProgressionRecupEcrWeb::SetIntituleLettrage(const QString& Valeur) {
    intituleLettrage_ = Valeur;
    LabelSynchroLettrage->setText(Valeur);
    Actualiser();
}

void TFormProgressionRecupEcrWeb::SetIntituleRapp(const QString& Valeur) {
    intituleRapp_ = Valeur;
    LabelSynchroRapp->setText(Valeur);
    Actualiser();
}
