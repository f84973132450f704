// The firm's payroll commons on the commons server: C_PAIE runs on the MySQL engine against the
// commons' schema, sharing the commons' connection; the reference commons stay a Jet file.
#include "FixturePaieServeur.h"
#include "payroll/D_BDDInfosVariables.h"

namespace {

using CommunsPaieSurServeur = FixturePaieServeur;

TEST_F(CommunsPaieSurServeur, CPaieSurLaConnexionDesCommuns) {
    preparerCommunsSurServeur({2020});
    executer(QStringLiteral("INSERT INTO %1.CONV_COL VALUES ('SRV', 'sur le serveur')"));
    ASSERT_NO_FATAL_FAILURE(ouvrirCommunsSurServeur());
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    TDataModuleBDDPaie& paie = DataModuleBDDPaie();
    QString schemaPaie;
    ASSERT_TRUE(AccesMoteur::SchemaMySQL(paie.DatabaseC_PAIE.Moteur(), schemaPaie));
    EXPECT_EQ(schemaPaie, schema);
    EXPECT_EQ(AccesMoteur::Classe(*paie.DatabaseC_PAIECD.Moteur())->genre, TGenreMoteur::Jet);
    TZuvTable* t = paie.TrouverTableConvCol(QStringLiteral("SRV"));
    ASSERT_EQ(t, paie.TableCONV_COLPers());
    EXPECT_EQ(t->FieldByName(QStringLiteral("CC_LIB"))->AsString(), QStringLiteral("sur le serveur"));
    // The dated general values come from the server too: the latest change not after the month.
    executer(QStringLiteral("INSERT INTO %1.VARIABLE (VAR_CODE, VAR_ANNEE, VAR_MOIS, VAR_LIB) VALUES "
                            "(500, 2021, 3, 'Mars'), (500, 2021, 9, 'Septembre')"));
    {
        TModuleInfosVariables cache;
        EXPECT_EQ(cache.InfosVariableGenerale(500, 2021, 6).VarLib, QStringLiteral("Mars"));
        EXPECT_EQ(cache.InfosVariableGenerale(500, 2021, 10).VarLib, QStringLiteral("Septembre"));
    }
    paie.FermerCommun();
    EXPECT_TRUE(m.DatabaseC_COMMUN.Connected()); // the shared connection stays the commons'
}

} // namespace
