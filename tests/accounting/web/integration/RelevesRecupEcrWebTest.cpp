// The bank statements of the review without the window: the batches, the temporary table of their
// lines and "Retransmettre".
#include "FixtureRecupEcrWeb.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_ZuvTable.h"

#include <gtest/gtest.h>

namespace {

// Loads bank statement batches into a temporary table, then checks its rows, the reopening of
// their tasks and the removal of the table. Setup creates the table but leaves it unfilled, so a
// test calls ChargerReleves before reading rows or the batch count. That call returns false when
// there is no batch to list, and the summary text follows the batch count.
class RelevesRecupEcrWeb : public FixtureRelevesRecupEcrWeb {
protected:
    void SetUp() override {
        FixtureRelevesRecupEcrWeb::SetUp();
        if (HasFatalFailure())
            return;
        modele.Preparer();
        modele.CreerTableTmpZuv();
    }
    TRecupEcrWeb modele;
};

TEST_F(RelevesRecupEcrWeb, TemporaryTableHoldsHeadingsSplitLinesAndPlainLinesInOrder) {
    ASSERT_TRUE(modele.ChargerReleves());
    EXPECT_EQ(modele.NombreLotsReleves, 2);
    EXPECT_EQ(modele.LotsReleves(), QStringLiteral("7, 12"));

    // Refers to the model's own table, so the rows are copied into lignes before the second
    // loading rewrites it.
    TZuvTable& t = *modele.TableTmpZuv;
    QStringList lignes;
    // Nothing is sorted here, so the comparison also checks the order in which the rows were
    // stored.
    for (t.First(); !t.Eof(); t.Next())
        lignes << QStringList{t.FieldByName(QStringLiteral("ZUV_CODE"))->AsString(),
                              t.FieldByName(QStringLiteral("ZUV_LI_CODE"))->AsString(),
                              t.FieldByName(QStringLiteral("ZUV_LIB"))->AsString(),
                              t.FieldByName(QStringLiteral("ZUV_CPT"))->AsString(),
                              t.FieldByName(QStringLiteral("ZUV_VENTILE"))->AsBoolean() ? QStringLiteral("V")
                                                                                        : QStringLiteral("-"),
                              QString::number(
                                  TRecupEcrWeb::MontantTmpZuv(t, QStringLiteral("ZUV_DEB")).versDouble(), 'f',
                                  2),
                              t.FieldByName(QStringLiteral("ZUV_PIECE"))->AsString(),
                              t.FieldByName(QStringLiteral("ZUV_LI_GED"))->AsString()}
                      .join(u'|');
    // A second loading starts from an empty table.
    ASSERT_TRUE(modele.ChargerReleves());
    // Seven again and not fourteen, so loading replaces the rows instead of adding to them.
    EXPECT_EQ(modele.TableTmpZuv->RecordCount(), 7);
    EXPECT_EQ(lignes, (QStringList{
                          QString::fromUtf8("7|0|Relevé janvier||-|0.00||"),
                          QStringLiteral("7|11|Frais|60700000|-|12.50|R1|"),
                          QStringLiteral("7|12|Facture||V|100.00|R2|PANIERE;555"),
                          QStringLiteral("7|12|Marchandises|60700000|-|80.00|R2|PANIERE;555"),
                          QStringLiteral("7|12|TVA|44566000|-|20.00|R2|PANIERE;555"),
                          QString::fromUtf8("12|0|Relevé février||-|0.00||"),
                          QStringLiteral("12|21|Vente|70700000|-|0.00|R3|GED;42"),
                      }));
}

TEST_F(RelevesRecupEcrWeb, RetransmitReopensTasksOnBothBasesAndDropsTheBankSummary) {
    ASSERT_TRUE(modele.ChargerReleves());
    // Checked before the call as well, so that its absence afterwards is due to Retransmettre.
    EXPECT_TRUE(modele.TexteResume(false).contains(QString::fromUtf8("relevés de banques")));
    modele.Retransmettre();
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM SYNCHRO_ENREG WHERE SE_FONC_CODE = 'CIRB'")),
              QStringLiteral("0"));
    // A sum of 0 means that no task is still finished. With no task at all, SQL would give NULL
    // instead.
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT SUM(TA_TERMINE) FROM TACHE WHERE ZUV_CODE IN (7, 12)")),
              QStringLiteral("0"));
    EXPECT_EQ(
        valeurDossier(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ZUV_CODE IN (7, 12) AND TA_TERMINE = "
                                     "FALSE")),
        QStringLiteral("2"));
    // Reset by Retransmettre itself, with no new loading, which is what takes the bank line out of
    // the summary.
    EXPECT_EQ(modele.NombreLotsReleves, 0);
    EXPECT_FALSE(modele.TexteResume(false).contains(QString::fromUtf8("relevés de banques")));
    // Nothing left to list.
    EXPECT_FALSE(modele.ChargerReleves());
}

TEST_F(RelevesRecupEcrWeb, TemporaryTableGoesWithItsModel) {
    {
        // Neither Preparer nor CreerTableTmpZuv is called on this model: ChargerReleves is enough.
        // The inner block ends its life before the check below.
        TRecupEcrWeb autre;
        ASSERT_TRUE(autre.ChargerReleves());
    }
    // Dropped already: dropping it again fails.
    EXPECT_FALSE(DetruireTableTemp(QStringLiteral("DB_TEMP"), QStringLiteral("TMP_RECUP_ZUV_BANQUE")));
}

} // namespace
