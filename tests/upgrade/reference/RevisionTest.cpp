// The review base's resets and flags (fee-declaration detail, CVAE group turnover, WLTP vehicles)
// on the dossier of the steps' firm, and the CO2 ceilings added to the accounting commons.
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_TypesGestion.h"
#include "platform/DateJour.h"
#include "platform/jet/JetStore.h"
#include "tests/support/FixtureEtapes.h"
#include "tests/support/LignesJet.h"
#include "tests/upgrade/compta/FixtureCompta.h"
#include "upgrade/U_CatalogueEtapes.h"
#include "upgrade/reference/U_EtapesRevision.h"

using namespace Qt::StringLiterals;

namespace {

class Revision : public FixtureCompta {
protected:
    void definirFinExercice(const QString& valeur) {
        ExecuterSQL(QStringLiteral("DB_C_COMMUN"),
                    QStringLiteral("UPDATE DOSSIER SET DOS_FIN_EX0 = %1 WHERE DOS_CODE = %2")
                        .arg(valeur, LitteralTexteJet(codeDossier())));
    }
};

// Class-6 third parties lose the amounts that come from entries; a "C" row, a class-4 third party,
// a third party unknown to D_COMPTA and detail rows tied to no entry keep theirs.
TEST_F(Revision, ReinitCpt6DAS2) {
    executer(compta,
             {"INSERT INTO TIERS (TIER_CODE, CPT_CODE) VALUES (1, '6226'), (2, '401000'), (3, '6221')"});
    executer(
        revision,
        {"INSERT INTO DAS2 (TIER_CODE, TIER_COM) VALUES (1, ''), (2, ''), (3, 'C'), (4, '')",
         "INSERT INTO DAS2_DETAIL (DD_CODE, DAS2_D_MT, LE_CODE, HLE_CODE, TIER_CODE) VALUES "
         "(1, 100, 5, 0, 1), (2, 200, 0, 7, 1), (3, 300, 0, 0, 1), (4, 400, 5, 0, 2), (5, 500, 5, 0, 3), "
         "(6, 600, 5, 0, 4)"});
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajReinitCpt6DAS2"), revision));
    EXPECT_EQ(test::LignesJet(revision,
                              QStringLiteral("SELECT DD_CODE, DAS2_D_MT FROM DAS2_DETAIL ORDER BY DD_CODE"),
                              u':', QString()),
              QStringList({u"1:0"_s, u"2:0"_s, u"3:300"_s, u"4:400"_s, u"5:500"_s, u"6:600"_s}));
}

// With the amounts unique per third party, the second third party's two rows cannot both become 0:
// the first third party's reset is undone with it.
TEST_F(Revision, ReinitCpt6DAS2AnnuleSurEchec) {
    executer(compta, {"INSERT INTO TIERS (TIER_CODE, CPT_CODE) VALUES (1, '6226'), (3, '6221')"});
    executer(revision, {"CREATE UNIQUE INDEX MT_UNIQUE ON DAS2_DETAIL (TIER_CODE, DAS2_D_MT)",
                        "INSERT INTO DAS2 (TIER_CODE, TIER_COM) VALUES (1, ''), (3, '')",
                        "INSERT INTO DAS2_DETAIL (DD_CODE, DAS2_D_MT, LE_CODE, HLE_CODE, TIER_CODE) VALUES "
                        "(1, 100, 5, 0, 1), (2, 200, 5, 0, 3), (3, 300, 0, 7, 3)"});
    EXPECT_ANY_THROW(executerEtape(QStringLiteral("TMajReinitCpt6DAS2"), revision));
    EXPECT_EQ(test::LignesJet(revision,
                              QStringLiteral("SELECT DD_CODE, DAS2_D_MT FROM DAS2_DETAIL ORDER BY DD_CODE"),
                              u':', QString()),
              QStringList({u"1:100"_s, u"2:200"_s, u"3:300"_s}));
}

// The closing year of the current exercise decides which amounts are reset; up to 2015 (or with no
// date) the review base is not even opened, so a missing one goes unnoticed (called alone on that
// missing base, which no upgrade would open).
TEST_F(Revision, CVAEInitMtGroupe) {
    const struct {
        const char* fin;
        const char* attendu;
    } cas[] = {{"DATESERIAL(2015, 12, 31)", "1:10:20:30"},
               {"NULL", "1:10:20:30"},
               {"DATESERIAL(2016, 12, 31)", "1:0:20:30"},
               {"DATESERIAL(2017, 6, 30)", "1:0:0:30"},
               {"DATESERIAL(2018, 12, 31)", "1:0:0:0"}};
    const QString absente = QFileInfo(revision).path() + QStringLiteral("/ABSENTE.MDB");
    for (const auto& c : cas) {
        executer(revision, {"DELETE FROM CET_CVAE", "INSERT INTO CET_CVAE VALUES (1, 10, 20, 30)"});
        definirFinExercice(QString::fromLatin1(c.fin));
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajCVAEInitMtGroupe"), revision)) << c.fin;
        EXPECT_EQ(test::LignesJet(revision, QStringLiteral("SELECT * FROM CET_CVAE"), u':', QString()),
                  QStringList{QString::fromLatin1(c.attendu)})
            << c.fin;
        const bool ouvre = QByteArray(c.attendu) != "1:10:20:30";
        if (ouvre)
            EXPECT_THROW(executerEtapeSeule(QStringLiteral("TMajCVAEInitMtGroupe"), absente), EGestion)
                << c.fin;
        else
            EXPECT_NO_THROW(executerEtapeSeule(QStringLiteral("TMajCVAEInitMtGroupe"), absente)) << c.fin;
    }
}

// Cars and vans registered from 1 January 2020 are flagged; earlier ones and other kinds are not.
TEST_F(Revision, TVS2020) {
    executer(revision, {"INSERT INTO TVTS VALUES (1, FALSE, DATESERIAL(2019, 12, 31), 'VP')",
                        "INSERT INTO TVTS VALUES (2, FALSE, DATESERIAL(2020, 1, 1), 'VP')",
                        "INSERT INTO TVTS VALUES (3, FALSE, DATESERIAL(2021, 3, 1), 'CTTE')",
                        "INSERT INTO TVTS VALUES (4, FALSE, DATESERIAL(2021, 3, 1), 'CAM')"});
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajTVS2020"), revision));
    const QStringList marques =
        test::LignesJet(revision,
                        QStringLiteral("SELECT TVTS_CODE FROM TVTS WHERE TVTS_WLTP ORDER BY "
                                       "TVTS_CODE"),
                        u':', QString());
    EXPECT_EQ(marques, QStringList({u"2"_s, u"3"_s}));
}

// The ceilings are added once; a base holding the 2017 ones (and a changed row of its own) gets
// the later vintages only, its own rows untouched.
TEST_F(Revision, Plafond) {
    const QString commun = QStringLiteral("DB_C_COMPTA");
    for (int i = 0; i < 4; ++i)
        ExecuterSQL(commun,
                    QStringLiteral("INSERT INTO PLAFOND_CO2 (PLC_DATE, PLC_TX_CO2, PLC_MONTANT) VALUES "
                                   "(DATESERIAL(2017, 1, 1), %1, %2)")
                        .arg(PlafondsCO2[i].TauxCO2)
                        .arg(PlafondsCO2[i].Montant));
    ExecuterSQL(commun, QStringLiteral("INSERT INTO PLAFOND_CO2 (PLC_DATE, PLC_TX_CO2, PLC_MONTANT) VALUES "
                                       "(DATESERIAL(2018, 1, 1), 150, 9000)"));
    const auto contenu = [&] {
        QStringList r;
        auto q = CreerObjetRequete(commun,
                                   QStringLiteral("SELECT PLC_DATE, PLC_TX_CO2, PLC_MONTANT FROM PLAFOND_CO2 "
                                                  "ORDER BY PLC_DATE, PLC_TX_CO2, PLC_MONTANT"));
        for (q->First(); !q->Eof(); q->Next())
            r << QStringLiteral("%1:%2:%3")
                     .arg(JourEnDate(q->Fields(0)->AsDateTime()).year())
                     .arg(q->Fields(1)->AsInteger())
                     .arg(q->Fields(2)->AsInteger());
        return r;
    };
    QStringList attendu;
    for (const TPlafondCO2& p : PlafondsCO2)
        attendu << QStringLiteral("%1:%2:%3").arg(p.Millesime).arg(p.TauxCO2).arg(p.Montant);
    attendu << QStringLiteral("2018:150:9000");
    attendu.sort();
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajPlafond"),
                                  cabinet.repCommun + QStringLiteral("/C_COMPTA.MDB")));
        QStringList obtenu = contenu();
        obtenu.sort();
        EXPECT_EQ(obtenu, attendu) << passage;
    }
}

} // namespace
