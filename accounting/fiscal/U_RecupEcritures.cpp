/*
 * Fills detail files with ledger rows. Executer copies the model, loads the account roots and
 * hands a period condition to Remplir, which each filler supplies. Remplir works in two steps: SQL
 * reads a broad range of accounts, then RacineTrouvee keeps the rows whose account or assimilated
 * account begins with a root. The kept rows gather in LstFicDest, which goes back into the copy
 * before it is saved. The roots must be loaded and sorted before Remplir runs, because they are
 * looked up by binary search.
 */
#include "accounting/fiscal/U_RecupEcritures.h"

#include "accounting/fiscal/U_EtatCourant.h"
#include "accounting/fiscal/U_RecupDetail.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"

#include <QtCore/QScopeGuard>
#include <algorithm>

namespace {
const QString kSansMontant = QStringLiteral("0,00");

// The period condition on the entry lines' dates, both ends included.
QString conditionPeriode(double debut, double fin) {
    // The function spelt as this unit's statements always spelt it.
    const auto jour = [](double j) {
        const QDate d = JourEnDate(j);
        // Spelling the date out as numbers keeps it free of any regional date format: 30 June 2025
        // gives DateSerial(2025, 6, 30).
        return QStringLiteral("DateSerial(%1, %2, %3)").arg(d.year()).arg(d.month()).arg(d.day());
    };
    // A line holds only its day; the year and month come from its entry, so the statement must
    // join ECRITURE.
    const QString date = QStringLiteral("(DateSerial(ECR_ANNEE, ECR_MOIS, LE_JOUR))");
    return QStringLiteral("(%1 >= %2) AND (%1 <= %3)").arg(date, jour(debut), jour(fin));
}

// The entry lines of the accounts (or assimilated accounts) from `bas` up to `haut` excluded.
// Columns: debit, credit, day, month, year, account, label, assimilated account.
QString requeteLignes(const char* bas, const char* haut, bool assimileQualifie, bool jointureCompteDabord,
                      const QString& periode) {
    const QString assimile =
        assimileQualifie ? QStringLiteral("COMPTE.CPT_ASSIMILE") : QStringLiteral("CPT_ASSIMILE");
    const QString jointure = jointureCompteDabord
                                 ? QStringLiteral("(COMPTE.CPT_CODE = LIGNE_ECRITURE.CPT_CODE)")
                                 : QStringLiteral("(LIGNE_ECRITURE.CPT_CODE = COMPTE.CPT_CODE)");
    // The bounds compare as text, so "6877" excluded still lets "68769" in and also lets in
    // accounts that are not roots, such as "6811"; the callers filter these out. The brackets
    // around the OR make the period and the join apply to both alternatives. COMPTE is listed
    // without a join of its own, so without the last condition each line would pair with every
    // account.
    return QStringLiteral(
               "SELECT LE_DEB_PIV, LE_CRE_PIV, LE_JOUR, ECR_MOIS, ECR_ANNEE, COMPTE.CPT_CODE, LE_LIB, %1 "
               "FROM LIGNE_ECRITURE INNER JOIN ECRITURE ON ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE, "
               "COMPTE "
               "WHERE (((COMPTE.CPT_CODE >= %2) AND (COMPTE.CPT_CODE < %3)) OR ((%1 >= %2) AND "
               "(%1 < %3))) AND %4 AND %5 ORDER BY COMPTE.CPT_CODE, ECR_ANNEE, ECR_MOIS, LE_JOUR")
        .arg(assimile, LitteralTexteJet(QLatin1String(bas)), LitteralTexteJet(QLatin1String(haut)), periode,
             jointure);
}

// The sums of the lines per account and assimilated account. Columns: debit sum, credit sum,
// account, account label, assimilated account.
QString requeteSoldes(const char* bas, const char* haut, const QString& periode) {
    // The period filters the lines before they are summed, so an account with no line in it gives
    // no row. The label and the assimilated account are grouped too because they are selected
    // outside the sums.
    return QStringLiteral(
               "SELECT SUM(LE_DEB_PIV) AS SOMME_LE_DEB, SUM(LE_CRE_PIV) AS SOMME_LE_CRED, "
               "LIGNE_ECRITURE.CPT_CODE, COMPTE.CPT_LIB, CPT_ASSIMILE FROM COMPTE INNER JOIN (ECRITURE INNER "
               "JOIN LIGNE_ECRITURE ON ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE) ON COMPTE.CPT_CODE = "
               "LIGNE_ECRITURE.CPT_CODE WHERE (((LIGNE_ECRITURE.CPT_CODE >= %1) AND "
               "(LIGNE_ECRITURE.CPT_CODE < %2)) OR ((CPT_ASSIMILE >= %1) AND (CPT_ASSIMILE < "
               "%2))) "
               "AND %3 GROUP BY LIGNE_ECRITURE.CPT_CODE, COMPTE.CPT_LIB, COMPTE.CPT_ASSIMILE ORDER BY "
               "LIGNE_ECRITURE.CPT_CODE")
        .arg(LitteralTexteJet(QLatin1String(bas)), LitteralTexteJet(QLatin1String(haut)), periode);
}

// A null amount reads as zero, which premierOuOppose relies on to turn to the other column.
Monnaie montantColonne(TZuvQuery& q, int colonne) {
    TField* f = q.Fields(colonne);
    return f->IsNull() ? Monnaie() : f->AsCurrency();
}

// The first amount when it is not zero, else the second negated.
Monnaie premierOuOppose(Monnaie premier, Monnaie second) {
    // With 0 and 150 the result is -150; with 200 and 50 it is 200, the second amount being
    // ignored, not subtracted.
    return premier != Monnaie() ? premier : -second;
}

// A row of the 2053 detail: the amount in the charge or the product column.
QString ligne2053(const QString& libelle, Monnaie m, bool charge) {
    // A charge of 12.5 labelled "Loyer" gives "Loyer;12,5;0,00;", a product "Loyer;0,00;12,5;".
    const QString texte = MontantEnTexte(m);
    return LibelleDetail(libelle) + u';' + (charge ? texte : kSansMontant) + u';' +
           (charge ? kSansMontant : texte) + u';';
}

// Charges and products share this list. A root of a new length also needs that length in the
// RacineTrouvee calls, and its accounts must lie within the query's bounds. The order here is
// free, since ChargerRacines sorts.
const char* const kRacines2053[] = {"771", "772", "773", "775",  "777",  "778",  "787",  "797",  "671", "672",
                                    "673", "675", "678", "6871", "6872", "6873", "6874", "6875", "6876"};
const char* const kRacines2035ADet1[] = {"74",   "75",  "771", "772", "773", "774", "776", "777", "778",
                                         "779",  "781", "782", "783", "784", "785", "787", "788", "789",
                                         "7912", "792", "793", "794", "795", "797", "798", "799"};
const char* const kRacines2035ADet2[] = {"670", "671",  "672",  "673", "674", "676", "677",
                                         "654", "6817", "6872", "688", "689", "690", "691",
                                         "692", "693",  "694",  "696", "697", "698", "699"};
const char* const kRacines2035BDet1[] = {"7910", "801"};
const char* const kRacines2035BDet2[] = {"6489", "6788", "805"};

// The array's size is deduced from the reference, so a root can be added without updating a count.
template <std::size_t N> QStringList liste(const char* const (&racines)[N]) {
    QStringList l;
    for (const char* r : racines)
        l << QLatin1String(r);
    return l;
}

} // namespace

void TRecupEcritures::Executer() {
    const TEtatCourant& etat = EtatCourant();
    Millesime = etat.Millesime();
    TCopieDetail copie = PreparerFichier(NomDetail(), Millesime, false);
    FicSeul = copie.NomDetail;
    FicDest = copie.Chemin;
    // Starts from the model's lines, so the ledger rows land after them.
    LstFicDest = copie.Fichier.Lignes;
    ChargerRacines();
    // An end date of zero means the context has none.
    const double fin = etat.DateFin() != 0 ? etat.DateFin() : DateFinExerciceCourant();
    // The lists live for the run only, whatever its outcome.
    const auto liberer = qScopeGuard([this] {
        LstFicDest.clear();
        LstRacineCompte.clear();
    });
    Remplir(conditionPeriode(DateDebutExerciceCourant(), fin));
    // LstFicDest is a separate list, so without this assignment the appended rows would not reach
    // the saved file.
    copie.Fichier.Lignes = LstFicDest;
    copie.Enregistrer();
}

void TRecupEcritures::ChargerRacines() {
    const QString nom = NomDetail();
    // The last case takes any other name, so a new detail needs its own branch or it would get the
    // roots of kRacines2035BDet2.
    LstRacineCompte = nom == u"2053_DET1-1"    ? liste(kRacines2053)
                      : nom == u"2035A_DET1-1" ? liste(kRacines2035ADet1)
                      : nom == u"2035A_DET2-1" ? liste(kRacines2035ADet2)
                      : nom == u"2035B_DET1-1" ? liste(kRacines2035BDet1)
                                               : liste(kRacines2035BDet2);
    // Text order, the same one binary_search uses: "6876" comes before "688".
    std::sort(LstRacineCompte.begin(), LstRacineCompte.end());
}

bool TRecupEcritures::RacineTrouvee(const QString& compte, std::initializer_list<int> longueurs) const {
    // For "68725" with lengths 3 and 4, "687" is not a root but "6872" is, so the code is kept. A
    // code shorter than n is compared whole.
    for (int n : longueurs)
        if (std::binary_search(LstRacineCompte.cbegin(), LstRacineCompte.cend(), compte.left(n)))
            return true;
    return false;
}

void TRecup2053Detail::Remplir(const QString& periode) {
    {
        auto q = CreerObjetRequete(kDCompta, requeteLignes("671", "6877", true, false, periode));
        for (q->First(); !q->Eof(); q->Next()) {
            const QString compte = q->Fields(5)->AsString(), assimile = q->Fields(7)->AsString();
            // Length 4 is needed for the 687x roots. The assimilated account is tested as well,
            // since the query may have selected the line through it alone.
            if (RacineTrouvee(compte, {3, 4}) || RacineTrouvee(assimile, {3, 4}))
                LstFicDest << ligne2053(q->Fields(6)->AsString(),
                                        premierOuOppose(montantColonne(*q, 0), montantColonne(*q, 1)), true);
        }
    }
    // Products put the credit first: a credit of 80 is written 80, a debit of 80 is written -80.
    auto q = CreerObjetRequete(kDCompta, requeteLignes("771", "797", false, false, periode));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString compte = q->Fields(5)->AsString(), assimile = q->Fields(7)->AsString();
        if (RacineTrouvee(compte, {3}) || RacineTrouvee(assimile, {3}))
            LstFicDest << ligne2053(q->Fields(6)->AsString(),
                                    premierOuOppose(montantColonne(*q, 1), montantColonne(*q, 0)), false);
    }
}

void TRecup2053Soldes::Remplir(const QString& periode) {
    for (const bool charges : {true, false}) {
        auto q = CreerObjetRequete(kDCompta, charges ? requeteSoldes("671", "6877", periode)
                                                     : requeteSoldes("771", "797", periode));
        for (q->First(); !q->Eof(); q->Next()) {
            const QString compte = q->Fields(2)->AsString(), assimile = q->Fields(4)->AsString();
            const bool retenu = charges ? RacineTrouvee(compte, {3, 4}) || RacineTrouvee(assimile, {3, 4})
                                        : RacineTrouvee(compte, {3}) || RacineTrouvee(assimile, {3});
            if (!retenu)
                continue;
            // Here the two sums are netted: a charge with 500 debit and 120 credit gives 380. A
            // balance of zero still gets its row.
            const Monnaie solde = charges ? montantColonne(*q, 0) - montantColonne(*q, 1)
                                          : montantColonne(*q, 1) - montantColonne(*q, 0);
            LstFicDest << ligne2053(compte.trimmed() + QStringLiteral(" - ") + q->Fields(3)->AsString(),
                                    solde, charges);
        }
    }
}

void TRecup2035A::Remplir(const QString& periode) {
    auto q = CreerObjetRequete(kDCompta, requeteLignes(BorneBasse(), BorneHaute(), false, true, periode));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString compte = q->Fields(5)->AsString(), assimile = q->Fields(7)->AsString();
        // Length 2 serves the roots "74" and "75", which take in every account beginning with
        // them.
        if (!RacineTrouvee(compte, {2, 3, 4}) && !RacineTrouvee(assimile, {2, 3, 4}))
            continue;
        const Monnaie debit = montantColonne(*q, 0), credit = montantColonne(*q, 1);
        Monnaie m = MontantCredit() ? premierOuOppose(credit, debit) : premierOuOppose(debit, credit);
        // With the credit as the amount and the sign reversed, a debit of 300 first becomes -300,
        // then 300 here, while a credit of 40 ends as -40.
        if (MontantOppose())
            m = -m;
        // These details have a single amount column, and only the label goes through
        // LibelleDetail.
        LstFicDest << compte + QStringLiteral(" - ") + LibelleDetail(q->Fields(6)->AsString()) + u';' +
                          MontantEnTexte(m) + u';';
    }
}
