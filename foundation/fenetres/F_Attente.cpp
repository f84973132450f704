/*
 * Runs a task while a modal window shows its progress. Executer creates the window and enters its
 * modal loop; the window's first activation starts the task. The task reports through the TAttente
 * setters, which store the value and then let AppliquerFenetre copy the whole state to the window
 * and pump messages. When the task ends the window queues its own closing, and Executer turns the
 * recorded outcome into a return, an abort or a re-raised exception.
 */
#include "foundation/fenetres/F_Attente.h"

#include "platform/Plateforme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>
#include <stdexcept>

// ---- TAttente

TAttente::TAttente(QObject* Owner)
    : QObject(Owner), titre_(QStringLiteral("Patientez")), texte_(QStringLiteral("Traitement en cours...")) {}

TAttente::~TAttente() = default;

namespace {

// The shortest time between two showings of the state while a task reports its progress.
constexpr qint64 IntervalleAffichageMs = 250;

} // namespace

void TAttente::AppliquerFenetre(bool forcer) {
    if (!fenetre_)
        return;
    // A skipped showing loses nothing, since the setters have already stored the value: 100 ms
    // after the last showing this returns, and a later or forced call shows the newest state.
    if (!forcer && dernierAffichage_.isValid() && dernierAffichage_.elapsed() < IntervalleAffichageMs)
        return;
    // Restarted before the messages are pumped, so an unforced call made by one of the handled
    // events returns here instead of pumping again.
    dernierAffichage_.start();
    fenetre_->setWindowTitle(titre_);
    fenetre_->LabelAttente->setText(texte_);
    fenetre_->AdvProgressBar->setMaximum(std::max(valeurMax_, 0));
    // The maximum is set first because QProgressBar ignores a value outside its range. With a
    // maximum of 50, a position of 70 shows as 50 and -3 as 0.
    fenetre_->AdvProgressBar->setValue(std::clamp(position_, 0, std::max(valeurMax_, 0)));
    fenetre_->AdvProgressBar->setVisible(valeurMax_ > 0);
    if (fenetre_->isVisible())
        QCoreApplication::processEvents();
}

void TAttente::SetTitre(const QString& Valeur) {
    titre_ = Valeur;
    AppliquerFenetre(true);
}

void TAttente::SetTexte(const QString& Valeur) {
    texte_ = Valeur;
    AppliquerFenetre(false);
}

void TAttente::SetValeurMax(int Valeur) {
    valeurMax_ = Valeur;
    AppliquerFenetre(true);
}

void TAttente::SetPosition(int Valeur) {
    position_ = Valeur;
    AppliquerFenetre(false);
}

void TAttente::Rafraichir() {
    AppliquerFenetre(false);
}

void TAttente::Executer() {
    if (!SurTraitement)
        return;
    // fenetre_ is set for as long as Executer runs, so a task that calls Executer on its own
    // component raises instead of nesting a second window.
    if (fenetre_)
        throw std::runtime_error(QString(QString::fromLatin1(metaObject()->className()) +
                                         QStringLiteral(".Executer() : ") + objectName() +
                                         QStringLiteral(" s'appelle lui-même"))
                                     .toStdString());
    // The window is freed and forgotten before Executer returns or raises.
    std::unique_ptr<TFormAttente> fenetre(new TFormAttente(this));
    fenetre_ = fenetre.get();
    // Declared after the unique_ptr, the guard runs before it on the way out: fenetre_ is cleared
    // while the window still exists.
    const auto oubli = qScopeGuard([this] { fenetre_ = nullptr; });
    AppliquerFenetre(true);
    fenetre->exec();
    // Tested before Erreur, so that a foreign exception keeps its type instead of ending as a
    // silent abort.
    if (fenetre->ErreurEtrangere())
        std::rethrow_exception(fenetre->ErreurEtrangere());
    if (fenetre->Erreur())
        Abort();
}

// ---- TFormAttente

TFormAttente::TFormAttente(TAttente* Owner) : TFicheMacro(nullptr), attente_(Owner) {
    if (!Owner)
        throw std::runtime_error(
            "TFormAttente.FormCreate() : Le propriétaire de la classe doit être un composant TAttente");
    setObjectName(QStringLiteral("FormAttente"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Patientez"));
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelAttente"));
    panel->setFrameShape(QFrame::StyledPanel);
    LabelAttente = new QLabel(QStringLiteral("Traitement en cours..."), panel);
    LabelAttente->setObjectName(QStringLiteral("LabelAttente"));
    LabelAttente->setAlignment(Qt::AlignCenter);
    AdvProgressBar = new QProgressBar(panel);
    AdvProgressBar->setObjectName(QStringLiteral("AdvProgressBar"));
    AdvProgressBar->setVisible(false);
    auto* dansPanel = new QVBoxLayout(panel);
    dansPanel->addWidget(LabelAttente);
    dansPanel->addWidget(AdvProgressBar);
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(panel);
    resize(329, 65);
    PeindreAvecCouleurFiches(panel);
}

void TFormAttente::FormActivate() {
    // The task runs once per window; a later activation (after a message box) does nothing.
    if (enCours_ || traitementLance_)
        return;
    enCours_ = true;
    // Both flags are set before the task starts, because the messages it pumps can activate the
    // window again. enCours_ also blocks closing and falls at the end; traitementLance_ stays set.
    traitementLance_ = true;
    setCursor(Qt::WaitCursor);
    repaint();
    // Handed to ExecuterTacheFenetre and called again after it; running it twice gives the same
    // result.
    const auto finTraitement = [this] {
        unsetCursor();
        enCours_ = false;
    };
    erreur_ =
        !ExecuterTacheFenetre([this] { attente_->SurTraitement(attente_); }, finTraitement, erreurEtrangere_);
    finTraitement();
    attente_->AppliquerFenetre(true); // the task's last text and position, as the window closes
    // Queued so that the dialog ends from the event loop, once this activation handler has
    // returned.
    QMetaObject::invokeMethod(
        this, [this] { done(mrCancel); }, Qt::QueuedConnection);
}

void TFormAttente::keyPressEvent(QKeyEvent* e) {
    // No way out of the window but the end of the task.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    TFicheMacro::keyPressEvent(e);
}

void TFormAttente::closeEvent(QCloseEvent* e) {
    if (enCours_)
        e->ignore();
    else
        TFicheMacro::closeEvent(e);
}
