// The engine's records, its fresh state and the read-only helpers on the cached lines (no base).
#include "MoteurTest.h"

#include "accounting/entries/U_ListesEcriture.h"

#include <gtest/gtest.h>

namespace {

// Exercises the engine on its in-memory state alone: the defaults of an engine without header or
// lines, the decoding of a stored status, the lookups and sums over cached lines, and the
// exactness of a balance. Where lines are needed, TMoteurTest sets the header with entete and then
// appends with ligne, so the indexes expected are the order of the calls, starting at 0.
TEST(GenererEcriture, MoteurNeufSansEnteteNiLigne) {
    TGenererEcriture moteur;
    EXPECT_EQ(moteur.GetNbLignes(), -1);
    EXPECT_EQ(moteur.GetSolde(), Monnaie());
    EXPECT_EQ(moteur.DerNumEcrValidee(), -1);
    EXPECT_TRUE(moteur.GetControles());
    EXPECT_TRUE(moteur.GetMAJBalance());
    EXPECT_TRUE(moteur.GetAnalytique());
    EXPECT_TRUE(moteur.GetRazVisasRevCompte());
    EXPECT_FALSE(moteur.ExportIN());
    EXPECT_FALSE(moteur.IndiceLigneExiste(0));
    EXPECT_EQ(moteur.MontantLigne(0), Monnaie());
    EXPECT_EQ(moteur.NumLigneTVA(), -1);
    EXPECT_TRUE(moteur.ListeRepartTVA.isEmpty());
    EXPECT_TRUE(moteur.ListeCompteLigneAna.empty());
    EXPECT_THROW(moteur.LLignes(0), std::out_of_range);
}

// A stored status outside 0..7 reads as the default one.
TEST(GenererEcriture, StatutStocke) {
    // 8 and -1 sit just outside the two ends of the range, and 1LL << 40 does not fit in 32 bits,
    // so the argument has to stay a qint64.
    const std::pair<qint64, TEcrStatut> cas[] = {{0, tesDefaut}, {3, tesZuvBanque}, {7, tesRobot},
                                                 {8, tesDefaut}, {-1, tesDefaut},   {1LL << 40, tesDefaut}};
    for (const auto& [stocke, attendu] : cas)
        EXPECT_EQ(EcrStatutDepuisEntier(stocke), attendu) << stocke;
}

TEST(GenererEcriture, AssistantsSurLesLignesEnCache) {
    TMoteurTest m;
    m.entete(2025, 5, QStringLiteral("AC"));
    EXPECT_EQ(m.GetNbLignes(), 0);
    m.ligne("60700000", "80.00", "");
    m.ligne("40100000", "", "150.00");
    m.ligne("44566000", "70.00", "");
    m.ligne("40100001", "", "0.01");
    m.ligne("F000123", "0.01", "");
    ASSERT_EQ(m.GetNbLignes(), 5);
    EXPECT_EQ(m.MontantLigne(0), TMoteurTest::montant("80"));
    EXPECT_EQ(m.MontantLigne(1), TMoteurTest::montant("150"));
    EXPECT_EQ(m.MontantLigne(m.GetNbLignes()), Monnaie());
    EXPECT_EQ(m.MontantLigne(-1), Monnaie());
    EXPECT_EQ(m.NumLigneTVA(), 2);
    EXPECT_EQ(m.NumLigneTiers(), 4);
    const struct {
        const char* racine;
        int position, attendu;
    } racines[] = {{"401", 0, 1},  {"401", 1, 1}, {"401", 2, 3}, {"401", 3, -1},
                   {"607", 2, -1}, {"9", 0, -1},  {"", 0, 0}};
    for (const auto& r : racines)
        EXPECT_EQ(m.NumLigneRacineCpt(QString::fromLatin1(r.racine), r.position), r.attendu)
            << r.racine << " " << r.position;
    // Debits are 80 + 70 + 0.01 and credits 150 + 0.01, so both sides reach 150.01 and the balance
    // is zero.
    EXPECT_EQ(m.SommeDebit(), TMoteurTest::montant("150.01"));
    EXPECT_EQ(m.SommeCredit(), TMoteurTest::montant("150.01"));
    EXPECT_EQ(m.GetSolde(), Monnaie());
    // A copy of a line shares its due dates.
    m.ligne("41100000", "1", "").ListeEcheances = std::make_shared<TListeEcheances>(-3, true);
    TLigneEcriture copie = m.LLignes(5);
    TEcheance e;
    e.ECH_MONTANT = TMoteurTest::montant("1");
    copie.ListeEcheances->AjouterEnregCache(e);
    ASSERT_EQ(m.LLignes(5).ListeEcheances->Count(), 1);
    EXPECT_EQ(m.LLignes(5).ListeEcheances->LEcheances(0).ECH_MONTANT, TMoteurTest::montant("1"));
}

// Debits minus credits that should make 0 make 0.
TEST(GenererEcriture, SoldeExact) {
    // In binary doubles 0.1 + 0.2 - 0.3 leaves a tiny remainder; in ten-thousandths it is 1000 +
    // 2000 - 3000 = 0.
    TMoteurTest m;
    m.entete(2025, 5, QStringLiteral("OD"));
    m.ligne("60700000", "0.10", "");
    m.ligne("60700000", "0.20", "");
    m.ligne("51200000", "", "0.30");
    EXPECT_EQ(m.GetSolde(), Monnaie());
    EXPECT_EQ(m.GetSolde().dixMilliemes(), 0);
}

} // namespace
