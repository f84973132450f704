// Names of the server side of the bases, the service tables of a MySQL schema, the schema
// information cache and the maintenance connection test.
#include "data/U_EnregistrementDonnees.h"
#include "data/U_InfoSchemaServeur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvBdd.h"
#include "data/U_ZuvDataBase.h"
#include "data/mysql/U_InfoSchemaMySQL.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_ZuvGestionBdd.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/Serveur.h"

#include <gtest/gtest.h>

// Pins down the names derived from a base's file name and the behaviour of the service tables on a
// server. The naming checks and the refusals on a Jet engine need no server. The schema tests
// share a fixture that drops and recreates one fixed schema before opening a component on it, then
// query it through that component's engine to see what the code under test really created. The
// connection test replaces the client with a double and checks both the answers and the calls
// received.
TEST(NomsServeur, SchemasFichiersDescriptionEtTablesVersion) {
    // The folder and the extension play no part in the result, whichever slash is used. The
    // dossier code goes into the accounting, DSN and payroll schemas, and a payroll base adds its
    // year at the end: D_PAIE2023 with 00042 gives sepaie_00042_2023. Both commons bases tested
    // here share prod_commun. C_PAIEZUV and D_GED keep their own name, so the code passed with
    // them is ignored.
    struct Cas {
        const char* base;
        const char* dossier;
        const char* schema;
    } const schemas[] = {
        {"C:\\Cabinet\\Communs\\C_COMMUN.MDB", "00042", "prod_commun"},
        {"/srv/communs/c_plaq.mdb", "", "prod_commun"},
        {"C_PAIEZUV.MDB", "00042", "C_PAIEZUV"},
        {"D_COMPTA.MDB", "00042", "compta_00042"},
        {"D_IMMO.MDB", "00042", "compta_00042"},
        {"d_revision.mdb", "7", "compta_7"},
        {"D_DSN.MDB", "00042", "dsn_00042"},
        {"D_PAIE2023.MDB", "00042", "sepaie_00042_2023"},
        {"C:\\Dossiers\\00042\\D_PAIE2024.MDB", "00042", "sepaie_00042_2024"},
        {"D_GED.MDB", "00042", "D_GED"},
    };
    for (const Cas& c : schemas)
        EXPECT_EQ(ZuvGestionBddSQL::ObtenirNomSchema(QString::fromUtf8(c.base), QString::fromUtf8(c.dossier)),
                  QString::fromUtf8(c.schema))
            << c.base;

    // The dossier code and the year are dropped, so compta_00042 gives compta.ini. Cutting at the
    // first underscore would not do in general, since prod_commun and C_PAIEZUV must stay whole.
    const QPair<QString, QString> descriptions[] = {
        {QStringLiteral("compta_00042"), QStringLiteral("compta.ini")},
        {QStringLiteral("sepaie_00042_2023"), QStringLiteral("sepaie.ini")},
        {QStringLiteral("dsn_00042"), QStringLiteral("dsn.ini")},
        {QStringLiteral("prod_commun"), QStringLiteral("prod_commun.ini")},
        {QStringLiteral("C_PAIEZUV"), QStringLiteral("C_PAIEZUV.ini")},
    };
    for (const auto& [schema, fichier] : descriptions)
        EXPECT_EQ(ZuvGestionBdd::NomFichierDescription(schema), fichier) << schema.toStdString();

    // The one-letter prefix and the extension go: C_COMMUN.MDB becomes VERSION_COMMUN.
    EXPECT_EQ(ZuvGestionBdd::ObtenirNomTableVersionAvecSuffixe(QStringLiteral("C_COMMUN.MDB")),
              QStringLiteral("VERSION_COMMUN"));
    // The extension is optional, so a bare base name must give the same kind of result.
    EXPECT_EQ(ZuvGestionBdd::ObtenirNomTableVersionAvecSuffixe(QStringLiteral("D_COMPTA")),
              QStringLiteral("VERSION_COMPTA"));
}

TEST(TablesService, MoteurAutreQueMySQLRefuse) {
    EnregistrerCoucheDonnees();
    test::DossierTemporaire dossier;
    const QString chemin = dossier.fichier(QStringLiteral("D_COMPTA.MDB"));
    // The connection below is made on an existing store, so the refusals come from the kind of
    // engine and not from a missing base.
    TJetStore::creer(chemin).fermer();
    const QString ini = dossier.ecrire(QStringLiteral("compta.ini"), "[X]\r\n");
    auto jet = ZuvBdd::CreerConnexionJET(chemin, QString(), dossier.chemin(), QString(), false);
    // Gives the message of the refusal, or an empty string when nothing is thrown, which then
    // fails the comparison with the expected text. An exception of another type is not caught
    // here.
    const auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EGestion& e) {
            return e.Message();
        }
        return QString();
    };
    // Both the file and the engine are wrong here, and the file is the one reported: its presence
    // is tested before the engine.
    EXPECT_EQ(
        message([&] {
            ZuvGestionBddSQL::CreerTableDescription(*jet, dossier.fichier(QStringLiteral("absent.ini")));
        }),
        QStringLiteral("Fichier \"%1\" non trouvé !").arg(dossier.fichier(QStringLiteral("absent.ini"))));
    // Now that the file exists, the engine is what gets refused, and the message ends with the
    // path of the description file.
    EXPECT_EQ(
        message([&] { ZuvGestionBddSQL::CreerTableDescription(*jet, ini); }),
        QStringLiteral(
            "Création de la table \"description\" impossible !\r\nLe moteur ne correspond pas à un moteur "
            "SQL (%1).")
            .arg(ini));
    EXPECT_EQ(message([&] { ZuvGestionBddSQL::CreerTableModeleParam(*jet); }),
              QStringLiteral(
                  "Création de la table \"modele_param\" impossible !\r\nLe moteur ne correspond pas à un "
                  "moteur SQL."));
    // The table named in the message is the one passed by the caller, unlike the fixed names of
    // the two creators above.
    EXPECT_EQ(message([&] { ZuvGestionBddSQL::CreerTableVersion(*jet, QStringLiteral("VERSION_COMPTA")); }),
              QStringLiteral(
                  "Création de la table \"VERSION_COMPTA\" impossible !\r\nLe moteur ne correspond pas à un "
                  "moteur SQL."));
}

class SchemaMySQL : public ::testing::Test {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        EnregistrerCoucheDonnees();
        const test::ServeurMariaDB s = test::serveurMariaDB();
        base = ZuvBdd::CreerConnexionMariaDB(QStringLiteral("ombrisel_gestionbdd"), s.hote,
                                             QString::number(s.port), s.utilisateur, s.motDePasse, QString(),
                                             QString(), false);
        // Borrowed from the component, which keeps ownership; the cast gives access to the raw
        // MySQL calls used by the tests.
        moteur = dynamic_cast<TZuvMoteurMySQL*>(base->Moteur());
        // Done through the engine before Open, because the schema named by the connection may not
        // exist yet or may hold the tables of an earlier run.
        moteur->Executer(QStringLiteral("DROP DATABASE IF EXISTS ombrisel_gestionbdd"));
        moteur->Executer(QStringLiteral("CREATE DATABASE ombrisel_gestionbdd"));
        base->Open();
    }
    QStringList valeurs(const QString& sql) { return PremiereColonneMySQL(*moteur, sql); }
    // Returns an empty string when the table does not exist, as value(0) tolerates an empty list,
    // so a missing table shows up as a plain mismatch.
    QString moteurTable(const QString& table) {
        return valeurs(QStringLiteral("SELECT ENGINE FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = "
                                      "'ombrisel_gestionbdd' AND TABLE_NAME = '%1'")
                           .arg(table))
            .value(0);
    }

    test::DossierTemporaire dossier;
    std::unique_ptr<TZuvDataBase> base;
    TZuvMoteurMySQL* moteur = nullptr;
};

TEST_F(SchemaMySQL, TablesDeServiceCreeesDeuxFois) {
    // Quotes of both kinds, a doubled quote, a backslash followed by n, accents and CRLF: each
    // would be altered by a faulty escaping in the SQL text.
    const QByteArray contenu = "[Base]\r\nChemin=C:\\Compta\\\r\nNom='l''été' \"x\" \\n\r\n";
    const QString ini = dossier.ecrire(QStringLiteral("compta.ini"), contenu);
    // The second pass runs on tables that already exist: the creators must neither fail nor add
    // their rows again.
    for (int fois = 0; fois < 2; ++fois) {
        ZuvGestionBddSQL::CreerTableDescription(*base, ini);
        ZuvGestionBddSQL::CreerTableParametre(*base);
        ZuvGestionBddSQL::CreerTableModeleParam(*base);
        ZuvGestionBddSQL::CreerTableVersion(*base, QStringLiteral("VERSION_COMPTA"));
    }
    // The expected list has a single element, so a second description row would fail the test.
    // Reading the content as Latin-1 turns each byte into one character, which makes this a
    // comparison of bytes.
    EXPECT_EQ(valeurs(QStringLiteral("SELECT DESC_BLOB FROM description")),
              QStringList(QString::fromLatin1(contenu)));
    for (const char* table : {"description", "parametre", "modele_param", "version_compta"})
        EXPECT_EQ(moteurTable(QString::fromLatin1(table)), QStringLiteral("MyISAM")) << table;
    // AUTO_INCREMENT is the next number to be given. It must still be 2 after both passes; a
    // second pass that used up a number would leave 3.
    EXPECT_EQ(
        valeurs(QStringLiteral("SELECT AUTO_INCREMENT FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = "
                               "'ombrisel_gestionbdd' AND TABLE_NAME = 'modele_param'")),
        QStringList(QStringLiteral("2")));
    // Only the section is given, so the row shows the defaults of the other columns: empty text
    // for PAR_ENTREE and PAR_VAL, NULL for PAR_MEMO. COALESCE is needed because CONCAT returns
    // NULL as soon as one argument is NULL.
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO parametre (PAR_SECTION) VALUES ('S')"));
    EXPECT_EQ(valeurs(QStringLiteral(
                  "SELECT CONCAT(PAR_ENTREE, '|', PAR_VAL, '|', COALESCE(PAR_MEMO, 'NULL')) FROM parametre")),
              QStringList(QStringLiteral("||NULL")));
}

TEST_F(SchemaMySQL, InformationsDeSchemaLuesUneFoisParTable) {
    ZuvGestionBddSQL::CreerTableParametre(*base);
    TInfoSchemaMySQL info(*base);
    // Asking for a length does not read the table by itself: the answer is 0 until one of the
    // existence checks has loaded it.
    EXPECT_EQ(info.LongueurChamp(QStringLiteral("parametre"), QStringLiteral("PAR_VAL")), 0)
        << "never looked up";
    // Loads the table into the cache, and shows that the case of the table and column names does
    // not matter.
    EXPECT_TRUE(info.ChampMySQLExiste(QStringLiteral("PARAMETRE"), QStringLiteral("par_val")));
    EXPECT_EQ(info.LongueurChamp(QStringLiteral("parametre"), QStringLiteral("PAR_VAL")), 100);
    EXPECT_FALSE(info.ChampMySQLExiste(QStringLiteral("parametre"), QStringLiteral("PAR_ABSENT")));
    EXPECT_TRUE(info.IndexMySQLExiste(QStringLiteral("parametre"), QStringLiteral("par_section")));
    // PRIMARY is the name MySQL gives to the index of a primary key.
    EXPECT_TRUE(info.IndexMySQLExiste(QStringLiteral("parametre"), QStringLiteral("PRIMARY")));

    // Added on the server after the table was read: not seen.
    moteur->EnvoyerRequete(
        // hors-description: a column of no base, added behind the reader's back.
        QStringLiteral("ALTER TABLE parametre ADD COLUMN PAR_NOUVEAU INT, ADD INDEX IDX_NOUVEAU (PAR_VAL)"));
    EXPECT_FALSE(info.ChampMySQLExiste(QStringLiteral("parametre"), QStringLiteral("PAR_NOUVEAU")));
    EXPECT_FALSE(info.IndexMySQLExiste(QStringLiteral("parametre"), QStringLiteral("IDX_NOUVEAU")));
    // Each object has its own cache, so a new one reads the table as it is now and sees both
    // additions.
    TInfoSchemaMySQL neuve(*base);
    EXPECT_TRUE(neuve.ChampMySQLExiste(QStringLiteral("parametre"), QStringLiteral("PAR_NOUVEAU")));
    EXPECT_TRUE(neuve.IndexMySQLExiste(QStringLiteral("parametre"), QStringLiteral("IDX_NOUVEAU")));
}

TEST(ConnexionMaintenance, ServeurMariaDBOuErreurDuClient) {
    auto yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation{yav};
    EXPECT_TRUE(ZuvGestionBddSQL::ConnexionMariaDB(QStringLiteral("root"), QStringLiteral("mdp"),
                                                   QStringLiteral("srv:3306")));
    // Must stop the test when it fails, since the next line indexes the list of calls.
    ASSERT_EQ(yav->NombreAppels(QStringLiteral("Connexion.ConnectMaintenance")), 1);
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.ConnectMaintenance"))[0].Arguments.value(2),
              QStringLiteral("srv:3306"));
    // A server that answers but is not MariaDB gives false, without an exception.
    yav->MariaDb = false;
    EXPECT_FALSE(ZuvGestionBddSQL::ConnexionMariaDB(QStringLiteral("root"), QStringLiteral("mdp"),
                                                    QStringLiteral("srv")));

    // A client error is thrown rather than returned as false, with the client's complete text
    // after a fixed prefix.
    yav->InjecterErreur(QStringLiteral("Connexion.ConnectMaintenance"), QStringLiteral("refus"),
                        QStringLiteral("refus : accès refusé pour root"));
    try {
        ZuvGestionBddSQL::ConnexionMariaDB(QStringLiteral("root"), QStringLiteral("faux"),
                                           QStringLiteral("srv"));
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur connexion Yav : refus : accès refusé pour root"));
    }
    // Holds over the three attempts, the failed one included: the service must be released on the
    // error path too.
    EXPECT_EQ(yav->ServicesCrees(QStringLiteral("Connexion")),
              yav->ServicesLiberes(QStringLiteral("Connexion")));
}
