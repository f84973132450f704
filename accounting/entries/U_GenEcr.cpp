/*
 * Holds one journal entry in memory, a header plus its lines in order, and builds, edits and
 * totals it there. Lines are handed out as copies, so a change reaches the cache only when the
 * copy is written back under the same index. Due dates and analytic splits hang on each line as
 * shared lists, which copies of the line share. Indexes are positions in the cache, so inserting
 * or removing a line shifts the ones after it.
 */
#include "accounting/entries/U_GenEcr.h"

#include "accounting/entries/U_ListesEcriture.h"
#include "accounting/entries/U_ThreadBalanceCpt.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"

#include <stdexcept>

// A value outside tesDefaut to tesRobot becomes tesDefaut, so a stored number never yields a
// status outside that range.
TEcrStatut EcrStatutDepuisEntier(qint64 Valeur) {
    return Valeur >= tesDefaut && Valeur <= tesRobot ? TEcrStatut(Valeur) : tesDefaut;
}

TGenererEcriture::TGenererEcriture() = default;

// The balance thread goes first: it ends its running update and is waited for.
TGenererEcriture::~TGenererEcriture() {
    threadBalance_.reset();
}

namespace {

// Accepts 0 to Taille - 1 and throws std::out_of_range with the operation's name otherwise; with
// Taille 0 every index fails.
void verifierIndex(int Index, size_t Taille, const char* Operation) {
    if (Index < 0 || size_t(Index) >= Taille)
        throw std::out_of_range(Operation);
}

Monnaie auCentime(Monnaie m) {
    return ArrondirMontant(m.versDouble());
}

// Adds to the list Membre of cached line NumLgn, created for the line when it has none. The line
// takes the list back as soon as the list holds an item, also when the addition fails after
// writing it.
template <class TListe, class IListe, class Ajout>
void ajouterALaLigne(TGenererEcriture& Moteur, int NumLgn, std::shared_ptr<IListe> TLigneEcriture::*Membre,
                     Ajout ajout) {
    TLigneEcriture ligne = Moteur.LLignes(NumLgn);
    std::shared_ptr<IListe> liste = ligne.*Membre;
    // A new list stays local until rattacher runs, so a line whose first addition fails with
    // nothing written keeps a null list.
    if (!liste)
        liste = std::make_shared<TListe>(ligne.LE_CODE, Moteur.ExportIN());
    const auto rattacher = [&] {
        if (ligne.*Membre || liste->Count() > 0) {
            ligne.*Membre = liste;
            Moteur.ModifierEnregLigneCache(NumLgn, ligne);
        }
    };
    try {
        ajout(*liste);
    } catch (...) {
        // The list is attached before the exception goes on; otherwise an item already written to
        // a new list would be lost with it.
        rattacher();
        throw;
    }
    rattacher();
}

} // namespace

TLigneEcriture TGenererEcriture::LLignes(int Index) const {
    verifierIndex(Index, lignes_.size(), "LLignes");
    return lignes_[size_t(Index)];
}

void TGenererEcriture::ModifierEnregLigneCache(int Index, const TLigneEcriture& Ligne) {
    verifierIndex(Index, lignes_.size(), "ModifierEnregLigneCache");
    lignes_[size_t(Index)] = Ligne;
}

void TGenererEcriture::ajouterLigneCache(const TLigneEcriture& Ligne) {
    lignes_.push_back(Ligne);
}

void TGenererEcriture::insererLigneCache(int Index, const TLigneEcriture& Ligne) {
    // The size plus one lets Index equal the line count, which appends: with 3 lines, 0 to 3 are
    // valid.
    verifierIndex(Index, lignes_.size() + 1, "insererLigneCache");
    lignes_.insert(lignes_.begin() + Index, Ligne);
}

void TGenererEcriture::retirerLigneCache(int Index) {
    verifierIndex(Index, lignes_.size(), "retirerLigneCache");
    lignes_.erase(lignes_.begin() + Index);
}

void TGenererEcriture::ReinitialiserCache() {
    // Removing from the end means no remaining line has to be moved.
    while (!lignes_.empty())
        retirerLigneCache(int(lignes_.size()) - 1);
    ecriture_ = TEcriture();
    ligneEcartConv_ = TLigneEcartConv();
}

void TGenererEcriture::AjouterEcheance(int NumLgn, double EchDate, Monnaie EchMontant, int EchValEcr,
                                       int EchBqeDossier, int EchBqeTiers, QChar EchRegl, bool ModeRapide) {
    ajouterALaLigne<TListeEcheances>(*this, NumLgn, &TLigneEcriture::ListeEcheances, [&](IListeEcheances& l) {
        l.Ajouter(EchDate, auCentime(EchMontant), EchValEcr, EchBqeDossier, EchBqeTiers, EchRegl, ModeRapide);
    });
}

// Short form: the three integer details are passed as 0 and quick mode is off.
void TGenererEcriture::_AjouterEcheance(int NumLgn, double EchDate, Monnaie EchMontant, QChar EchRegl) {
    AjouterEcheance(NumLgn, EchDate, EchMontant, 0, 0, 0, EchRegl, false);
}

void TGenererEcriture::SupprimerEcheances(int NumLgn) {
    TLigneEcriture ligne = LLignes(NumLgn);
    if (!ligne.ListeEcheances)
        return;
    // The list is emptied before it is released, because other copies of the line may share it and
    // would still see the due dates.
    ligne.ListeEcheances->ToutSupprimer();
    ligne.ListeEcheances.reset();
    ModifierEnregLigneCache(NumLgn, ligne);
}

void TGenererEcriture::AjouterAnalytique(int NumLgn, const QString& AnaN1, const QString& AnaN2,
                                         const QString& AnaN3, const QString&, Monnaie AnaDeb, Monnaie AnaCre,
                                         bool ModeRapide) {
    ajouterALaLigne<TListeAnalytique>(
        *this, NumLgn, &TLigneEcriture::ListeAnalytique, [&](IListeAnalytique& l) {
            l.Ajouter(AnaN1, AnaN2, AnaN3, auCentime(AnaDeb), auCentime(AnaCre), ModeRapide);
        });
    // The index needs no second check here, since ajouterALaLigne has already thrown if it was out
    // of range.
    const TLigneEcriture& ligne = lignes_[size_t(NumLgn)];
    ListeCompteLigneAna.emplace(ligne.LE_CODE, ligne.CPT_CODE);
}

void TGenererEcriture::_AjouterAnalytique(int NumLgn, const QString& SecAna1, const QString& SecAna2,
                                          const QString& SecAna3, Monnaie Montant) {
    // The sign picks the side: -120 is passed as debit 0 and credit 120, while zero or more goes
    // to the debit.
    const bool credit = Montant < Monnaie();
    AjouterAnalytique(NumLgn, SecAna1, SecAna2, SecAna3, QString(), credit ? Monnaie() : Montant,
                      credit ? -Montant : Monnaie(), false);
}

// Returns -1 while the header has no year, even if lines are cached, which makes IndiceLigneExiste
// refuse every index.
int TGenererEcriture::GetNbLignes() const {
    return ecriture_.ECR_ANNEE == 0 ? -1 : int(lignes_.size());
}

// Positive when debits exceed credits: debits of 100 against credits of 120 give -20.
Monnaie TGenererEcriture::GetSolde() const {
    return SommeDebit() - SommeCredit();
}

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

// Gives the credit if it is not zero, else the debit, so the side is not told; an index that does
// not exist gives zero instead of throwing.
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
        // A Position of 0 or less takes the first match, as 1 does; with matches at indexes 1 and
        // 4, Position 2 returns 4 and Position 3 ends in -1.
        if (Position <= 0 || ++trouvees == Position)
            return int(i);
    }
    return -1;
}

// Unlike GetSolde, this ignores the cached lines and reads the pivot amounts of the table's
// current record, so the table must already stand on the wanted line.
Monnaie TGenererEcriture::ObtenirSoldePivot() const {
    TZuvTable* t = DataModuleBDDCompta().TableLIGNE_ECRITURE();
    return t->FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency() -
           t->FieldByName(QStringLiteral("LE_CRE_PIV"))->AsCurrency();
}
