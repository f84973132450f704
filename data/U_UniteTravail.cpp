/*
 * Ties a transactional block to a scope: the constructor opens a block or joins the open one, and
 * termine_ keeps the destructor from ending again a unit that Valider or Renoncer has already
 * ended.
 */
#include "data/U_UniteTravail.h"

#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataBase.h"

#include <utility>

TUniteTravail::TUniteTravail(TZuvDataBase& Base) : base_(Base), moteur_(Base.Moteur()) {
    if (!moteur_)
        throw TZuvDALException(
            QStringLiteral("Aucun moteur est relié à la base de données \"%1\" !").arg(base_.DatabaseName()));
    if (moteur_->BlocTransactionnelActif())
        return;
    base_.DebutBlocTransactionnelImmediat();
    // Read again in case opening the block changed the component's engine.
    moteur_ = base_.Moteur();
    proprietaire_ = true;
}

TUniteTravail::~TUniteTravail() {
    if (termine_)
        return;
    // The engine is compared before it is used: if the base has another one, or the block is
    // closed, there is nothing left to condemn.
    if (proprietaire_)
        base_.AnnulerBlocTransactionnel();
    else if (base_.Moteur() == moteur_ && moteur_->BlocTransactionnelActif())
        moteur_->CondamnerBlocTransactionnel();
}

void TUniteTravail::Valider() {
    termine_ = true; // a failing end has already ended the block on the engine's side
    if (proprietaire_)
        base_.FinBlocTransactionnel();
}

void TUniteTravail::Renoncer() noexcept {
    if (termine_)
        return;
    termine_ = true;
    if (proprietaire_)
        base_.AnnulerBlocTransactionnel();
}

void TUniteTravail::ApresValidation(std::function<void()> Action) {
    ExecuterApresValidation(base_, std::move(Action));
}

void ExecuterApresValidation(TZuvDataBase& Base, std::function<void()> Action) {
    if (!Action)
        return;
    if (TZuvDAL* m = Base.Moteur(); m && m->BlocTransactionnelActif()) {
        m->AjouterApresValidation(std::move(Action));
        return;
    }
    Action();
}
