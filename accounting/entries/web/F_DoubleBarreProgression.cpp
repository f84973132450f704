/*
 * Runs a long task behind a modal window with two progress bars. The component's Executer wraps
 * the task so that it receives the component as sender, the window runs it in ExecuterTraitement,
 * and the task reports back through the setters, which update a label or bar and pump messages. A
 * failure is kept as text and shown when the window closes, so the calling code can go on.
 */
#include "accounting/entries/web/F_DoubleBarreProgression.h"

#include "foundation/fenetres/U_UtilsDiversFenetres.h"
#include "platform/Exception.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

// ---- TFormDoubleBarreProgression

TFormDoubleBarreProgression::TFormDoubleBarreProgression(QWidget* Owner)
    : TFicheProgression(Owner),
      ProgressBarreHaut(NouvelleBarreProgression(this, QStringLiteral("ProgressBarreHaut"))),
      ProgressBarreBas(NouvelleBarreProgression(this, QStringLiteral("ProgressBarreBas"))),
      haut_(ProgressBarreHaut), bas_(ProgressBarreBas) {
    setObjectName(QStringLiteral("FormDoubleBarreProgression"));
    // Dialog border without title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Fenêtre de double barre de progression"));
    LabelHaut = new QLabel(this);
    LabelHaut->setObjectName(QStringLiteral("LabelHaut"));
    LabelBas = new QLabel(this);
    LabelBas->setObjectName(QStringLiteral("LabelBas"));
    auto* disposition = new QVBoxLayout(this);
    disposition->addWidget(LabelHaut);
    disposition->addWidget(ProgressBarreHaut);
    disposition->addWidget(LabelBas);
    disposition->addWidget(ProgressBarreBas);
    resize(420, 120);
}

// Both error fields are reset first, so a second run starts without the previous message. Only
// std::exception is turned into text here; another kind of throw passes on to ExecuterTache.
void TFormDoubleBarreProgression::ExecuterTraitement() {
    erreur_.clear();
    erreurSignalee_ = false;
    ExecuterTache([this] {
        try {
            SurTraitement(this);
        } catch (const std::exception& e) {
            // The silent abort stays silent.
            if (!EstAbandonSilencieux(e))
                erreur_ = TexteException(e);
        }
    });
    // Reached after a caught failure too, so a failed task still closes its window.
    PosterFermeture();
}

// A close that is refused leaves the message waiting for the one that is accepted.
void TFormDoubleBarreProgression::closeEvent(QCloseEvent* e) {
    TFicheProgression::closeEvent(e);
    if (!e->isAccepted() || erreur_.isEmpty() || erreurSignalee_)
        return;
    // The window is closing: the task's error is reported once.
    erreurSignalee_ = true;
    std::exception_ptr etrangere;
    ExecuterTacheFenetre([this] { throw Exception(erreur_); }, {}, etrangere);
}

void TFormDoubleBarreProgression::SetTitre(const QString& Valeur) {
    setWindowTitle(Valeur);
    Rafraichir();
}

void TFormDoubleBarreProgression::SetIntituleHaut(const QString& Valeur) {
    intituleHaut_ = Valeur;
    LabelHaut->setText(Valeur);
    Rafraichir();
}

void TFormDoubleBarreProgression::SetIntituleBas(const QString& Valeur) {
    intituleBas_ = Valeur;
    LabelBas->setText(Valeur);
    Rafraichir();
}

void TFormDoubleBarreProgression::Actualiser(TBarreProgression& Barre, void (TBarreProgression::*Setter)(int),
                                             int Valeur) {
    (Barre.*Setter)(Valeur);
    Rafraichir();
}

// ---- TDoubleBarreProgression

TDoubleBarreProgression::TDoubleBarreProgression(QObject* Owner)
    : QObject(Owner), fenetre_(new TFormDoubleBarreProgression(nullptr)) {}

// The QPointer is null if the window was destroyed elsewhere, and deleting null does nothing.
TDoubleBarreProgression::~TDoubleBarreProgression() {
    delete fenetre_.data();
}

void TDoubleBarreProgression::Executer() {
    const TNotifyEvent tache = SurTraitement;
    // The lambda holds its own copy of the task, so changing SurTraitement during the run has no
    // effect on it. An unset task gives an empty event, not a lambda that would call an empty
    // function.
    fenetre_->SurTraitement = tache ? TNotifyEvent([this, tache](QObject*) { tache(this); }) : TNotifyEvent();
    fenetre_->Executer();
}

void TDoubleBarreProgression::SetVisible(bool Visible) {
    fenetre_->setVisible(Visible);
}
