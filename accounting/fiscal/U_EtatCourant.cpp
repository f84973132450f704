/*
 * Keeps the process's statement context in a function-local static; a reference obtained from it
 * must not be kept across a new set, which may destroy the object.
 */
#include "accounting/fiscal/U_EtatCourant.h"

#include "environment/gestion/U_TypesGestion.h"

namespace {

std::shared_ptr<const TEtatCourant>& etat() {
    static std::shared_ptr<const TEtatCourant> e;
    return e;
}

} // namespace

void DefinirEtatCourant(std::shared_ptr<const TEtatCourant> Etat) {
    etat() = std::move(Etat);
}

const TEtatCourant& EtatCourant() {
    if (!etat())
        throw EGestion(
            QStringLiteral("Aucun état n'est en cours de préparation : récupération impossible !"));
    return *etat();
}
