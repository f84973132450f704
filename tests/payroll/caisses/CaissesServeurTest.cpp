// The fund routines against the firm's payroll commons on the commons server (MySQL engine), the
// reference commons a Jet file: the Jet-dialect statements, the literals and the grid's
// transaction run on the server too.
#include "payroll/U_CaissesPaie.h"
#include "tests/payroll/donnees/FixturePaieServeur.h"

#include "data/U_UtilsDiversRequetes.h"
#include "platform/jet/JetStore.h"

#include <gtest/gtest.h>

namespace {

class CaissesSurServeur : public FixturePaieServeur {
protected:
    // The rows of a query on the firm's payroll commons as "a|b|c" texts (NULL as "-").
    static QStringList lignes(const QString& sql) {
        QStringList r;
        auto q = CreerObjetRequete(QStringLiteral("DB_C_PAIE"), sql);
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList valeurs;
            for (int i = 0; i < q->FieldCount(); ++i)
                valeurs << (q->Fields(i)->IsNull() ? QStringLiteral("-") : q->Fields(i)->AsString());
            r << valeurs.join(u'|');
        }
        return r;
    }
};

TEST_F(CaissesSurServeur, SynchronisationEtFichiers) {
    preparerCommunsSurServeur({2015});
    {
        TJetStore cd(cPaieCD());
        cd.executer(QStringLiteral("INSERT INTO VERSION_CAISSE (VER_CAI_NUM) VALUES (12)"));
        cd.executer(QStringLiteral("INSERT INTO TYPE_BORDEREAU (TB_CODE, TB_LIB, TB_OPS, TB_VERSION_CAISSE) "
                                   "VALUES ('#URS', 'L''Urssaf', '', 12)"));
        cd.executer(QStringLiteral("INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_SAL_DEB, PODC_EXCLURE, "
                                   "PODC_VERSION_CAISSE, PODC_LIB) VALUES ('#URS', 100, '431', ?, 12, "
                                   "'Cotisation \"maladie\"')"),
                    {true});
    }
    // The firm's rows, version 10 included, must be on the server before the commons are opened:
    // the opening itself compares that 10 with the reference's 12 and does the work.
    executer(QStringLiteral("INSERT INTO %1.VERSION_CAISSE (VER_CAI_NUM) VALUES (10)"));
    executer(QStringLiteral("INSERT INTO %1.LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_VERSION_CAISSE) VALUES "
                            "('#URS', 300, 10), ('CAIS', 300, 10), ('#URS', 400, 0)"));
    executer(QStringLiteral("INSERT INTO %1.GRILLE (GRI_CODE, GRI_LIB) VALUES ('G01', 'Ancienne')"));
    executer(QStringLiteral("INSERT INTO %1.LIGNE_GRILLE (GRI_CODE, LGR_VAL_E1) VALUES ('G01', 'ancienne')"));
    ASSERT_NO_FATAL_FAILURE(ouvrirCommunsSurServeur());

    EXPECT_EQ(lignes(QStringLiteral("SELECT VER_CAI_NUM FROM VERSION_CAISSE")),
              QStringList{QStringLiteral("12")});
    // The empty TB_OPS of the reference row arrives as "T", and the doubled quote of the literal
    // as a single one.
    EXPECT_EQ(lignes(QStringLiteral("SELECT TB_CODE, TB_LIB, TB_OPS FROM TYPE_BORDEREAU")),
              QStringList{QStringLiteral("#URS|L'Urssaf|T")});
    // The parentheses around QStringList{...} keep the macro from splitting its arguments at the
    // commas between the braces.
    EXPECT_EQ(
        lignes(QStringLiteral("SELECT TB_CODE, RUB_CODE, PODC_LIB, PODC_VERSION_CAISSE FROM LIGNE_CAISSE "
                              "ORDER BY RUB_CODE, TB_CODE")),
        (QStringList{QStringLiteral("#URS|100|Cotisation \"maladie\"|12"), QStringLiteral("CAIS|300|-|10"),
                     QStringLiteral("#URS|400|-|0")}));

    QStringList compte;
    const QString repDonnees =
        QString::fromLocal8Bit(qgetenv("OMBRISEL_TEST_DATA")) + QStringLiteral("/payroll/caisses/donnees/");
    // With false as last argument G01 is replaced without a question, although it exists.
    ASSERT_TRUE(ImporterGrilles(repDonnees + QStringLiteral("grilles.gri"), compte, false));
    EXPECT_EQ(lignes(QStringLiteral("SELECT GRI_CODE, GRI_LIB, GRI_SORTIE_TAUX_PAT FROM GRILLE WHERE "
                                    "GRI_CODE = 'G01'")),
              QStringList{QStringLiteral("G01|Grille « un »|True")});
    // The old line "ancienne" is gone. LGR_VAL_SORTIE sorts as a number, 1.25 before 2.
    EXPECT_EQ(
        lignes(QStringLiteral("SELECT LGR_VAL_E1, LGR_VAL_SORTIE FROM LIGNE_GRILLE WHERE GRI_CODE = 'G01' "
                              "ORDER BY LGR_VAL_SORTIE")),
        (QStringList{QStringLiteral("12,5|1,25"), QStringLiteral("20|2")}));

    ASSERT_TRUE(
        ImporterCaisses(repDonnees + QStringLiteral("caisses.cai"), compte, QStringLiteral("DB_C_PAIE")));
    // The file overwrites the label that the synchronisation delivered just before, and adds the
    // fund the server lacked.
    EXPECT_EQ(lignes(QStringLiteral("SELECT TB_CODE, TB_LIB FROM TYPE_BORDEREAU ORDER BY TB_CODE")),
              (QStringList{QStringLiteral("#NEW|Nouvelle caisse"), QStringLiteral("#URS|Urssaf générale")}));
    EXPECT_EQ(lignes(QStringLiteral("SELECT VARC_ANNEE, VARC_TX_SAL FROM VAR_CAISSE WHERE VARC_CODE = 500 "
                                    "ORDER BY VARC_ANNEE")),
              (QStringList{QStringLiteral("2011|2,25"), QStringLiteral("2013|2,25")}));
}

} // namespace
