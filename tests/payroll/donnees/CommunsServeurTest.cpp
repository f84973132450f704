// The firm's payroll commons on the commons server: C_PAIE runs on the MySQL engine against the
// commons' schema, sharing the commons' connection; the reference commons stay a Jet file.
#include "FixturePaie.h"
#include "payroll/D_BDDInfosVariables.h"

#include "data/U_AccesMoteur.h"
#include "generateur/StructuresCabinet.h"
#include "tests/environment/ouverture/dossiers/SchemaMySQL.h"
#include "tests/support/DoubleYavClient.h"

namespace {

class CommunsPaieSurServeur : public FixturePaie {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        FixturePaie::SetUp();
        const test::ServeurMariaDB s = serveurCommunsEtDossiers();
        schema = QStringLiteral("prod_commun_paie%1").arg(QCoreApplication::applicationPid());
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), AdrSrvDonnees, s.motDePasse,
                          QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
    }
    void TearDown() override {
        if (!test::serveurMariaDB().disponible())
            return;
        LibererDataModuleBDDPaie();
        DataModuleBDDCommun().DatabaseC_COMMUN.Close();
        admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
        FixturePaie::TearDown();
    }
    QString schema;
    TZuvDataBase admin;
};

TEST_F(CommunsPaieSurServeur, CPaieSurLaConnexionDesCommuns) {
    generateur::TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.nbDossiers = 1;
    options.millesimesPaie = {2020};
    cabinet = generateur::GenererCabinet(options);
    RepCommun = cabinet.repCommun;
    ModifierParametre(QStringLiteral("/REPBASE="), cabinet.repBase, QStringLiteral("="));
    const QString communs = schema;
    DefinirNomSchemaBase([communs](TZuvDAL& m, const QString& nom, const QString& cab, const QString& dos) {
        const QString s = NomSchemaBase(m, nom, cab, dos);
        return s == u"prod_commun" ? communs : s;
    });
    // One schema holds the commons and the firm's payroll commons (whose version table is the commons').
    auto tables = generateur::FamilleBase(QStringLiteral("C_COMMUN")).tables;
    for (const auto& t : generateur::FamilleBase(QStringLiteral("C_PAIE")).tables)
        if (qstrcmp(t.nom, "VERSION") != 0)
            tables.push_back(t);
    TZuvDAL& a = *admin.Moteur();
    test::creerSchemaMySQL(a, schema, tables);
    AccesMoteur::Executer(a, QStringLiteral("INSERT INTO %1.VERSION VALUES (100)").arg(schema));
    AccesMoteur::Executer(
        a, QStringLiteral("INSERT INTO %1.CONV_COL VALUES ('SRV', 'sur le serveur')").arg(schema));

    AppliEnCours = aCompta | aPaie;
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    InitBDD(&m.DatabaseC_COMMUN, RepCommun + QStringLiteral("/C_COMMUN.MDB"), false);
    ASSERT_TRUE(EstBaseSQL(m.DatabaseC_COMMUN));
    auto yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation(yav);

    TAttente attente;
    TDataModuleBDDPaie& paie = DataModuleBDDPaie();
    paie.OuvrirCommun(&attente);
    QString schemaPaie;
    ASSERT_TRUE(AccesMoteur::SchemaMySQL(paie.DatabaseC_PAIE.Moteur(), schemaPaie));
    EXPECT_EQ(schemaPaie, schema);
    EXPECT_EQ(AccesMoteur::Classe(*paie.DatabaseC_PAIECD.Moteur())->genre, TGenreMoteur::Jet);
    TZuvTable* t = paie.TrouverTableConvCol(QStringLiteral("SRV"));
    ASSERT_EQ(t, paie.TableCONV_COLPers());
    EXPECT_EQ(t->FieldByName(QStringLiteral("CC_LIB"))->AsString(), QStringLiteral("sur le serveur"));
    // The dated general values come from the server too: the latest change not after the month.
    AccesMoteur::Executer(a, QStringLiteral("INSERT INTO %1.VARIABLE (VAR_CODE, VAR_ANNEE, VAR_MOIS, VAR_LIB) VALUES "
                                            "(500, 2021, 3, 'Mars'), (500, 2021, 9, 'Septembre')")
                                 .arg(schema));
    {
        TModuleInfosVariables cache;
        EXPECT_EQ(cache.InfosVariableGenerale(500, 2021, 6).VarLib, QStringLiteral("Mars"));
        EXPECT_EQ(cache.InfosVariableGenerale(500, 2021, 10).VarLib, QStringLiteral("Septembre"));
    }
    paie.FermerCommun();
    EXPECT_TRUE(m.DatabaseC_COMMUN.Connected()); // the shared connection stays the commons'
}

} // namespace
