#include "accounting/entries/U_GenEcr.h"

#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"

#include <stdexcept>

TEcrStatut EcrStatutDepuisEntier(qint64 Valeur) {
    return Valeur >= tesDefaut && Valeur <= tesRobot ? TEcrStatut(Valeur) : tesDefaut;
}

TGenererEcriture::TGenererEcriture() = default;

TGenererEcriture::~TGenererEcriture() = default;

TLigneEcriture TGenererEcriture::LLignes(int Index) const {
    if (Index < 0 || Index >= int(lignes_.size()))
        throw std::out_of_range("LLignes");
    return lignes_[size_t(Index)];
}

int TGenererEcriture::GetNbLignes() const { return ecriture_.ECR_ANNEE == 0 ? -1 : int(lignes_.size()); }

Monnaie TGenererEcriture::GetSolde() const { return SommeDebit() - SommeCredit(); }

Monnaie TGenererEcriture::SommeDebit() const {
    Monnaie s;
    for (const TLigneEcriture& l : lignes_)
        s += l.LE_DEB_ORG;
    return s;
}

Monnaie TGenererEcriture::SommeCredit() const {
    Monnaie s;
    for (const TLigneEcriture& l : lignes_)
        s += l.LE_CRE_ORG;
    return s;
}

bool TGenererEcriture::IndiceLigneExiste(int IndiceLigne) const {
    return IndiceLigne >= 0 && IndiceLigne < GetNbLignes();
}

int TGenererEcriture::NumLigneTVA() const {
    for (size_t i = 0; i < lignes_.size(); ++i)
        if (EstCompteTVA(lignes_[i].CPT_CODE))
            return int(i);
    return -1;
}

Monnaie TGenererEcriture::MontantLigne(int NumLigne) const {
    if (!IndiceLigneExiste(NumLigne))
        return Monnaie();
    const TLigneEcriture& l = lignes_[size_t(NumLigne)];
    return l.LE_CRE_ORG != Monnaie() ? l.LE_CRE_ORG : l.LE_DEB_ORG;
}

int TGenererEcriture::NumLigneTiers() const {
    for (size_t i = 0; i < lignes_.size(); ++i)
        if (EstCompteTiers(lignes_[i].CPT_CODE))
            return int(i);
    return -1;
}

int TGenererEcriture::NumLigneRacineCpt(const QString& Racine, int Position) const {
    int trouvees = 0;
    for (size_t i = 0; i < lignes_.size(); ++i) {
        if (!lignes_[i].CPT_CODE.startsWith(Racine))
            continue;
        if (Position <= 0 || ++trouvees == Position)
            return int(i);
    }
    return -1;
}

Monnaie TGenererEcriture::ObtenirSoldePivot() const {
    TZuvTable* t = DataModuleBDDCompta().TableLIGNE_ECRITURE();
    return t->FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency() -
           t->FieldByName(QStringLiteral("LE_CRE_PIV"))->AsCurrency();
}
