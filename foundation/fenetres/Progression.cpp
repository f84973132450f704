/*
 * Runs a counted loop inside a modal dialog that exists only while Executer runs. The setters
 * store each value and pass it to the window if there is one, so Executer calls them again to fill
 * a new window. The handler given to ConnecterActivation starts Boucle inside exec(), and a queued
 * done(0) ends it. A failed step is remembered until exec() returns, then raised from Executer.
 */
#include "foundation/fenetres/Progression.h"

#include "foundation/fenetres/F_Progression.h"
#include "foundation/macros/U_Activation.h"
#include "platform/Plateforme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <memory>

TFeuilleProgression::TFeuilleProgression(QObject* Owner)
    : QObject(Owner), titre_(QStringLiteral("Patientez...")) {}

TFeuilleProgression::~TFeuilleProgression() = default;

void TFeuilleProgression::SetTitre(const QString& Valeur) {
    titre_ = Valeur;
    if (fenetre_)
        fenetre_->setWindowTitle(Valeur);
}

void TFeuilleProgression::SetTexte(const QString& Valeur) {
    texte_ = Valeur;
    if (fenetre_)
        fenetre_->LabelInfos->setText(Valeur);
}

void TFeuilleProgression::SetBoutonAnnuler(bool Valeur) {
    boutonAnnuler_ = Valeur;
    if (fenetre_)
        fenetre_->PanelAnnuler->setVisible(Valeur);
}

void TFeuilleProgression::SetValeurMaxi(int Valeur) {
    valeurMaxi_ = Valeur;
    if (fenetre_)
        fenetre_->AdvProgressBar->setMaximum(std::max(Valeur, 0));
    SetValeur(0);
}

void TFeuilleProgression::SetValeur(int Valeur) {
    // The stored value is not clamped, only the bar is: with a maximum of 10, SetValeur(12) keeps
    // 12 and shows 10.
    valeur_ = Valeur;
    if (fenetre_ && fenetre_->AdvProgressBar->maximum() > 0) {
        fenetre_->AdvProgressBar->setValue(std::clamp(Valeur, 0, fenetre_->AdvProgressBar->maximum()));
        QCoreApplication::processEvents();
    }
}

void TFeuilleProgression::Rafraichir() {
    if (fenetre_)
        fenetre_->repaint();
}

void TFeuilleProgression::Executer() {
    // Cleared before the test on valeurMaxi_, so a run without steps does not report the previous
    // run's cancel or error.
    annuler_ = false;
    erreur_ = false;
    erreurEtrangere_ = nullptr;
    if (valeurMaxi_ <= 0)
        return;
    boucleLancee_ = false;
    std::unique_ptr<TFormProgression> fenetre(new TFormProgression(nullptr));
    fenetre_ = fenetre.get();
    // Declared after the unique_ptr, so it runs first on exit: fenetre_ is null before the window
    // is deleted, even when an exception leaves this method.
    const auto oubli = qScopeGuard([this] { fenetre_ = nullptr; });
    ConnecterActivation(fenetre.get(), [this] { Boucle(); });
    connect(fenetre->BitBtnAnnuler, &QPushButton::clicked, this, [this] { annuler_ = true; });
    SetTitre(titre_);
    SetTexte(texte_);
    SetValeurMaxi(valeurMaxi_);
    SetBoutonAnnuler(boutonAnnuler_);
    fenetre->exec();
    // An exception left here by the loop goes on unchanged to the caller, and the exchange empties
    // the member. A failure without one becomes Abort().
    if (erreurEtrangere_)
        std::rethrow_exception(std::exchange(erreurEtrangere_, nullptr));
    if (erreur_)
        Abort();
}

void TFeuilleProgression::Boucle() {
    // The window may be activated again during the loop, which processes events; boucleLancee_
    // keeps that from starting a second one.
    if (boucleLancee_ || valeurMaxi_ <= 0 || !fenetre_)
        return;
    boucleLancee_ = true;
    TFormProgression* fenetre = fenetre_;
    fenetre->BoucleEnCours = true;
    fenetre->setCursor(Qt::WaitCursor);
    fenetre->repaint();
    const auto finBoucle = [fenetre] {
        fenetre->unsetCursor();
        fenetre->BoucleEnCours = false;
    };
    const bool reussi = ExecuterTacheFenetre(
        [this] {
            SetValeur(0);
            // With valeurMaxi_ at 3 the callback sees 1, 2 and 3. Cancel is tested after the step,
            // so the step under way always finishes.
            do {
                SetValeur(valeur_ + 1);
                if (SurIncrementationValeur)
                    SurIncrementationValeur(this);
                if (boutonAnnuler_)
                    QCoreApplication::processEvents();
            } while (valeur_ < valeurMaxi_ && !annuler_);
        },
        finBoucle, erreurEtrangere_);
    erreur_ = !reussi;
    finBoucle();
    // Queued so that the dialog ends after Boucle has returned; with the window as context, the
    // call is dropped if the window is deleted first.
    QMetaObject::invokeMethod(
        fenetre, [fenetre] { fenetre->done(0); }, Qt::QueuedConnection);
}
