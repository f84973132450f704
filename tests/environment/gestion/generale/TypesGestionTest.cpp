/*
 * Checks the management exception and the in-memory balance table, in its fixed form and in the
 * form whose number of periods is chosen at construction.
 */
#include "environment/gestion/U_TypesGestion.h"
#include <gtest/gtest.h>

TEST(EGestion, TexteRogneEtDrapeau) {
    const EGestion e(QStringLiteral("  Dossier absent !  "), true);
    EXPECT_EQ(e.Message(), QStringLiteral("Dossier absent !"));
    EXPECT_TRUE(e.ErreurInattendue);
}

TEST(TableMemBalArc, OrdreTrieEtSoldes) {
    TTableMemBalArc t;
    EXPECT_EQ(t.Ajouter(QStringLiteral("512000")), 0);
    EXPECT_EQ(t.Ajouter(QStringLiteral("401000")), 0); // sorted order, not insertion order
    // The index is looked up again because inserting 401000 moved 512000 from 0 to 1; an index
    // kept from before an insertion may be stale.
    const int i = t.IndexDe(QStringLiteral("512000"));
    EXPECT_EQ(i, 1);
    EXPECT_EQ(t.LireSolde(i, 2), Monnaie());
    t.Ecrire(i, 2, cdcDebit, Monnaie::depuisUnites(10));
    t.Ecrire(i, 2, cdcCredit, Monnaie::depuisUnites(4));
    // The balance is debit minus credit, 10 - 4 = 6.
    EXPECT_EQ(t.LireSolde(i, 2), Monnaie::depuisUnites(6));
    for (int p : {0, 1, 3, 4})
        EXPECT_EQ(t.LireSolde(i, p), Monnaie());
    // The fixed form has periods 0 to 4, so 5 is the first one refused.
    EXPECT_THROW(t.Lire(i, 5, cdcDebit), Exception);
    EXPECT_EQ(t.PerDC(i)[2].Debit, Monnaie::depuisUnites(10));
}

TEST(TableMemBalArc, PeriodesDynamiquesEtMelange) {
    // Thirteen periods are numbered 0 to 12.
    TTableMemBalArc dyn(13);
    const int i = dyn.Ajouter(QStringLiteral("6"));
    EXPECT_NO_THROW(dyn.Ecrire(i, 12, cdcBudget, Monnaie::depuisUnites(1)));
    EXPECT_THROW(dyn.Ecrire(i, 13, cdcBudget, Monnaie::depuisUnites(1)), Exception);
    try {
        dyn.PerDC(i);
        FAIL();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Cette instance doit utiliser des périodes dynamiques. Utiliser la méthode PerDCDyn."));
    }
    EXPECT_THROW(dyn.SetPerDC(i, TPerDC{}), EGestion);
    TTableMemBalArc stat;
    stat.Ajouter(QStringLiteral("6"));
    // Each form refuses the other's accessors, for reading and for writing.
    EXPECT_THROW(stat.PerDCDyn(0), EGestion);
    EXPECT_THROW(stat.SetPerDCDyn(0, TPerDCDyn(13)), EGestion);
}
