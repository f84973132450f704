/*
 * Splits a tax-included amount into net and tax, and keeps the recovery's error form in a private
 * structure that lives as long as its owner.
 */
#include "accounting/entries/U_RecupCptZuvBanque.h"

#include "foundation/F_IntErreurs.h"
#include "foundation/U_UtilsDiversFormat.h"

TVentilationTVA VentilerMontantTVA(Monnaie Montant, Monnaie Taux) {
    TVentilationTVA v;
    // 100.00 at 20 percent: 100 / 1.2 rounds to 83.33, which leaves 16.67 of tax.
    v.HT = ArrondirMontant(Montant.versDouble() / (1.0 + Taux.versDouble() / 100.0));
    v.TVA = Montant - v.HT;
    return v;
}

struct TRecuperationCptZuvBanque::TDonnees {
    TFormIntErreurs FormErreur;
};

TRecuperationCptZuvBanque::TRecuperationCptZuvBanque() : d_(std::make_unique<TDonnees>()) {}

// Defined here because unique_ptr needs the complete TDonnees to destroy it.
TRecuperationCptZuvBanque::~TRecuperationCptZuvBanque() = default;

bool TRecuperationCptZuvBanque::Executer() {
    return true;
}

TFormIntErreurs& TRecuperationCptZuvBanque::FormErreurZuvBanque() {
    return d_->FormErreur;
}
