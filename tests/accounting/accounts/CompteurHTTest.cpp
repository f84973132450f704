// The counter of other net-of-tax accounts on a dossier base: loading in either mode, counting,
// saving into AUTRE_COMPTE_HT, the walk over the rows and the cursor kept by counting.
#include "accounting/accounts/U_CompteurHT.h"
#include "tests/accounting/accounts/FixtureAutresComptesHT.h"

#include <gtest/gtest.h>

namespace {

class CompteurHT : public AvecAutresComptesHT<FixtureDossierCompta> {
protected:
    // The accounts visited from the first row by AllerAuSuivant.
    static QStringList parcours(TGestionCompteurHT& c) {
        QStringList r;
        for (c.First(); !c.Eof(); c.AllerAuSuivant())
            r << c.AchCptCode();
        return r;
    }
};

TEST_F(CompteurHT, LoadsInTheModeOfTheAccountAndWalksAsItSays) {
    TGestionCompteurHTJet c;
    EXPECT_FALSE(c.Actif());
    EXPECT_TRUE(c.CptHtAuto());
    c.Charger(QStringLiteral(" C000001 "));
    EXPECT_TRUE(c.Actif());
    EXPECT_EQ(c.CptCode(), QStringLiteral("C000001"));
    EXPECT_TRUE(c.CptHtAuto());
    // Frequency order never stops on a row of frequency 0, even one counted during the run.
    c.Incrementer(QStringLiteral("60100000"));
    EXPECT_EQ(parcours(c), (QStringList{QStringLiteral("60700000"), QStringLiteral("21540000")}));

    c.Charger(QStringLiteral("F000123"));
    EXPECT_FALSE(c.CptHtAuto());
    c.Incrementer(QStringLiteral("60100000"));
    EXPECT_EQ(parcours(c), (QStringList{QStringLiteral("70700000"), QStringLiteral("21540000"),
                                        QStringLiteral("60700000"), QStringLiteral("60100000")}));
    // An account without a row of COMPTE is in manual mode with an empty list.
    c.Charger(QStringLiteral("C999999"));
    EXPECT_FALSE(c.CptHtAuto());
    EXPECT_TRUE(parcours(c).isEmpty());
    c.Raz();
    EXPECT_FALSE(c.Actif());
    EXPECT_TRUE(c.AchCptCode().isEmpty());
}

TEST_F(CompteurHT, CountingKeepsTheCallersPlace) {
    TGestionCompteurHTJet c;
    c.Charger(QStringLiteral("F000123"));
    c.First();
    c.AllerAuSuivant();
    ASSERT_EQ(c.AchCptCode(), QStringLiteral("21540000"));
    for (const char* compte : {"60100000", "60700000", "21540000", "70700000"}) {
        c.Incrementer(QString::fromLatin1(compte));
        EXPECT_EQ(c.AchCptCode(), QStringLiteral("21540000")) << compte;
    }
    c.Decrementer(QStringLiteral("60800000")); // unknown: nothing added
    EXPECT_EQ(c.Table().RecordCount(), 4);
    // Past the end: left on the last row with the end flag set.
    while (!c.Eof())
        c.AllerAuSuivant();
    c.Incrementer(QStringLiteral("60200000"));
    EXPECT_TRUE(c.Eof());
    EXPECT_EQ(c.AchCptCode(), QStringLiteral("60200000")); // new rows go last in manual order (999999)
    c.Incrementer(QStringLiteral("70700000"));
    EXPECT_TRUE(c.Eof());
}

TEST_F(CompteurHT, SavesTheCountsIntoTheStoredList) {
    TGestionCompteurHTJet c;
    c.Charger(QStringLiteral("C000001"));
    // A row loaded and never counted is not written back: a change made meanwhile stays.
    executerDossier(
        QStringLiteral("UPDATE AUTRE_COMPTE_HT SET ACH_FREQUENCE = 42 WHERE CPT_CODE = \"C000001\" AND "
                       "ACH_CPT_CODE = \"70700000\""));
    c.Incrementer(QStringLiteral("60700000"));
    c.Incrementer(QStringLiteral("60700000"));
    c.Incrementer(QStringLiteral("60100000"));
    c.Incrementer(QStringLiteral("60100000"));
    c.Decrementer(QStringLiteral("21540000"));
    c.Decrementer(QStringLiteral("21540000"));
    EXPECT_EQ(c.Table().RecordCount(), 4);
    c.First();
    c.AllerAuSuivant();
    const QString courant = c.AchCptCode();
    c.Enregistrer();
    EXPECT_EQ(c.AchCptCode(), courant);
    const struct {
        const char *ach, *attendu;
    } cas[] = {{"60700000", "5/2"},      // frequency + 2
               {"60100000", "2/999999"}, // unseen account
               {"21540000", "0/3"},      // decremented past its frequency: 0, not -1
               {"70700000", "42/1"}};
    for (const auto& k : cas)
        EXPECT_EQ(ligneHT(QStringLiteral("C000001"), QString::fromLatin1(k.ach)),
                  QString::fromLatin1(k.attendu))
            << k.ach;
    EXPECT_EQ(ligneHT(QStringLiteral("F000123"), QStringLiteral("60700000")), QStringLiteral("5/5"));
    // The next load finds the new row.
    c.Charger(QStringLiteral("C000001"));
    EXPECT_EQ(c.Table().RecordCount(), 4);
    // A quote in a code stays inside its literal.
    c.Charger(QStringLiteral("C\"1"));
    c.Incrementer(QStringLiteral("60\"7"));
    c.Enregistrer();
    EXPECT_EQ(ligneHT(QStringLiteral("C\"1"), QStringLiteral("60\"7")), QStringLiteral("1/999999"));
}

TEST_F(CompteurHT, AFailingSaveIsLoggedAndNotRaised) {
    TGestionCompteurHTJet c;
    c.Charger(QStringLiteral("C000001"));
    c.Incrementer(QStringLiteral("60700000"));
    c.Incrementer(QStringLiteral("60100000"));
    // The new account arrives in the base meanwhile: its insert breaks the key.
    executerDossier(QStringLiteral(
        "INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE, ACH_FREQUENCE, ACH_ORDRE) VALUES "
        "(\"C000001\", \"60100000\", 7, 4)"));
    EXPECT_NO_THROW(c.Enregistrer());
    EXPECT_TRUE(journal().contains(
        QStringLiteral("Erreur lors de l'enregistrement du compteur multi HT pour le compte "
                       "C000001")))
        << journal().toStdString();
    // The statement sent before the failure stays; the row met is left as it was.
    EXPECT_EQ(ligneHT(QStringLiteral("C000001"), QStringLiteral("60700000")), QStringLiteral("4/2"));
    EXPECT_EQ(ligneHT(QStringLiteral("C000001"), QStringLiteral("60100000")), QStringLiteral("7/4"));
}

} // namespace
