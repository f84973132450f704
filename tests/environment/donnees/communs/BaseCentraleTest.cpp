// The system account and the central database reached through the common data module.
#include "data/U_AccesMoteur.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/configuration/U_Environnement.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_Cryptage.h"
#include "generateur/StructuresCabinet.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/Serveur.h"

namespace {

// Follows the common data module from finding the system account to connecting to the central
// MySQL base. The account comes from the command line or from the central client, replaced here by
// a double that counts its calls, so the tests check how often it is asked as well as what comes
// back. Failures reach the caller as EGestion, whose text is compared. Server name, base name,
// command line and hooks are global state, set before each call and put back by the fixtures. Two
// fixtures need a MariaDB server and create a schema of their own there.
TEST(ServeurMySQL, HoteEtPort) {
    struct Cas {
        const char* serveur;
        const char* hote;
        int port;
    };
    // Port 0 means that none was given: a missing, empty or non-numeric port all end there,
    // without an error. Spaces around the host and the port are dropped.
    for (const Cas& c :
         {Cas{"dbhost:3307", "dbhost", 3307}, Cas{"dbhost", "dbhost", 0}, Cas{"dbhost:abc", "dbhost", 0},
          Cas{" dbhost : 3308 ", "dbhost", 3308}, Cas{"dbhost:", "dbhost", 0}}) {
        QString hote;
        // Starts at a value that no case expects, so a 0 can only have been written by the
        // function.
        int port = -1;
        DecomposerServeurMySQL(QString::fromUtf8(c.serveur), hote, port);
        EXPECT_EQ(hote, QString::fromUtf8(c.hote)) << c.serveur;
        EXPECT_EQ(port, c.port) << c.serveur;
    }
}

// The central client's double, with a collaborator logged in as the current one.
class Central : public FixtureCommuns {
protected:
    // The base fixture is set up first. The code, the password given by the hook and the
    // collaborator added to the double have to agree, or the client would refuse the login. Server
    // and base names are taken from the double for the same reason.
    void SetUp() override {
        FixtureCommuns::SetUp();
        yav->AjouterCollaborateur(QStringLiteral("ADM"), QStringLiteral("Admin"), QStringLiteral("secret"));
        ContexteGestion().Collaborateur = QStringLiteral("ADM");
        DefinirMotDePasseCollaborateurYav([] { return QStringLiteral("secret"); });
        YavClientSQLServeur = yav->Serveur;
        YavClientSqlBase = yav->Base;
    }
    void TearDown() override {
        // An empty function removes the hook, so the next test does not inherit this password.
        DefinirMotDePasseCollaborateurYav({});
        // The environment singleton may hold a service of the double.
        TEnvironnementZuv::LibererInstance();
        // Comes last, once nothing more can hold a service of the double.
        FixtureCommuns::TearDown();
    }
    // Returns the text of the EGestion thrown by f, or a marker when nothing is thrown, so that a
    // missing exception shows up as a plain difference of text. Other types of exception are not
    // caught and fail the test.
    QString messageGestion(const std::function<void()>& f) {
        try {
            f();
        } catch (const EGestion& e) {
            return e.Message();
        }
        return QStringLiteral("(aucune exception)");
    }

    // Declared before installation, which is built from it: members are initialised in the order
    // of their declaration and destroyed in the reverse order.
    std::shared_ptr<test::DoubleYavClient> yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation{yav};
};

TEST_F(Central, CompteSystemeRecupereUneFois) {
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    // Both turns give the same account for a single request to the client: the first answer is
    // kept by the module.
    for (int i = 0; i < 2; ++i) {
        const TZuvConnexionSysteme c = m.GetCompteSysteme();
        EXPECT_EQ(c.Login, yav->CompteSysteme.Login);
        EXPECT_EQ(c.Password, yav->CompteSysteme.Password);
    }
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.getCompteZuvSys")), 1);
    // The account is never written to the log.
    EXPECT_FALSE(journal().contains(yav->CompteSysteme.Password));
}

TEST_F(Central, CompteSystemeDeLaLigneDeCommande) {
    // With both parameters present the client is not asked at all, hence the count of 0 below.
    AjouterParametre(QStringLiteral("/UTIL_SQL=sysligne"));
    AjouterParametre(QStringLiteral("/MDPC_SQL=mdpligne"));
    const TZuvConnexionSysteme c = DataModuleBDDCommun().GetCompteSysteme();
    EXPECT_EQ(c.Login, QStringLiteral("sysligne"));
    EXPECT_EQ(c.Password, QStringLiteral("mdpligne"));
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.getCompteZuvSys")), 0);
}

TEST_F(Central, CompteSystemeIndisponible) {
    // (and what the command line lacks for the client not to be asked)
    const QString dialogue =
        QStringLiteral("Impossible de dialoguer avec YavClient pour récupérer le compte système !\r\nAucun "
                       "compte système n'est donné sur la ligne de commande (/UTIL_SQL=<compte> "
                       "/MDPC_SQL=<mot de passe>) !");
    // First case: the client says that MySQL cannot be reached.
    yav->MySqlAccessible = false;
    EXPECT_EQ(messageGestion([] { DataModuleBDDCommun().GetCompteSysteme(); }), dialogue);
    yav->MySqlAccessible = true;
    // Second case: MySQL answers but the client's connection is refused. The caller gets the same
    // text, without the reason for the refusal.
    yav->InjecterErreur(QStringLiteral("Connexion.Connect"), QStringLiteral("refus"));
    EXPECT_EQ(messageGestion([] { DataModuleBDDCommun().GetCompteSysteme(); }), dialogue);
    // Removes the refusal; otherwise the next case would stop at the connection and never reach
    // the request for the account.
    yav->RetirerProgrammation();
    // Third case: the connection succeeds and the request itself fails, which gives another text,
    // ending with the cause. That this case gets so far also shows that an earlier failure is not
    // kept: each call tries again.
    yav->InjecterErreur(QStringLiteral("Connexion.getCompteZuvSys"), QStringLiteral("compte verrouillé"));
    EXPECT_EQ(messageGestion([] { DataModuleBDDCommun().GetCompteSysteme(); }),
              QStringLiteral("Erreur lors de la récupération du compte système !\r\ncompte verrouillé"));
}

TEST_F(Central, ServeurNonConfigure) {
    // A name made only of spaces counts as no name.
    YavClientSQLServeur = QStringLiteral("  ");
    EXPECT_EQ(messageGestion([] { DataModuleBDDCommun()._MySQLDataBaseDB_YAV_CLIENT(); }),
              QStringLiteral(
                  "Le nom du serveur MySQL n'est pas configuré  !\r\nPour le paramétrer aller dans Outils / "
                  "Configuration des applications - Onglet \"YavClient SQL\""));
}

// Any failure of the connection reaches the caller as one management error naming the cause.
TEST_F(Central, ConnexionImpossible) {
    // Only the start of the message is fixed; the cause comes at its end, in parentheses.
    const QString debut =
        QStringLiteral("Erreur lors de la connexion à la base de données de YavClient !\r\n\r\n"
                       "Nous vous invitons à vérifier");
    // The error reaches the caller, which shows it: the getter shows nothing itself.
    TInterceptionMessages messages;
    // Nothing listens on port 1.
    YavClientSQLServeur = QStringLiteral("127.0.0.1:1");
    const QString serveurFerme = messageGestion([] { DataModuleBDDCommun()._MySQLDataBaseDB_YAV_CLIENT(); });
    EXPECT_TRUE(serveurFerme.startsWith(debut)) << serveurFerme.toStdString();
    // What the engine says about a closed port is not compared, only that a parenthesis closes the
    // message.
    EXPECT_TRUE(serveurFerme.endsWith(u')')) << serveurFerme.toStdString();
    // A failed attempt leaves the component closed, so a later call can try again.
    EXPECT_FALSE(DataModuleBDDCommun().MySQLDataBaseDB_YAV_CLIENT.Connected());
    // The system account cannot be had: its message is the cause.
    yav->MySqlAccessible = false;
    // The server is still the closed one, yet the message now gives the missing account: the
    // account is asked for before the connection is tried, and asked for again after a failed one.
    const QString sansCompte = messageGestion([] { DataModuleBDDCommun()._MySQLDataBaseDB_YAV_CLIENT(); });
    EXPECT_TRUE(sansCompte.startsWith(debut));
    EXPECT_TRUE(sansCompte.endsWith(
        QStringLiteral("(Impossible de dialoguer avec YavClient pour récupérer le compte système !\r\nAucun "
                       "compte système n'est donné sur la ligne de commande (/UTIL_SQL=<compte> "
                       "/MDPC_SQL=<mot de passe>) !)")));
    EXPECT_TRUE(messages.Textes().isEmpty());
}

// The server check keeps the answer and logs why the server did not answer.
TEST_F(Central, ServeurAccessible) {
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    // The answer is returned and also kept in ServeurYavAccessible, so both are checked each time.
    EXPECT_TRUE(m.VerifierServeurYav());
    EXPECT_TRUE(m.ServeurYavAccessible);
    // Gives the error a short and a detailed text; each has its own line in the log.
    yav->InjecterErreur(QStringLiteral("Connexion.isMySQLAccessible"), QStringLiteral("hôte inconnu"),
                        QStringLiteral("hôte inconnu (détail)"));
    EXPECT_FALSE(m.VerifierServeurYav());
    EXPECT_FALSE(m.ServeurYavAccessible);
    EXPECT_TRUE(
        journal().contains(QStringLiteral("ConnexionYav.MySqlAccessible(): MessageErreur = hôte inconnu")));
    EXPECT_TRUE(journal().contains(
        QStringLiteral("ConnexionYav.MySqlAccessible(): MessageErreurComplet = hôte inconnu (détail)")));
    YavClientSQLServeur.clear();
    // Set to true by hand, since it was already false: only then does the last check prove that a
    // missing server name writes false.
    m.ServeurYavAccessible = true;
    EXPECT_FALSE(m.VerifierServeurYav());
    EXPECT_FALSE(m.ServeurYavAccessible);
}

// ---- Collaborator login through the central client

TEST_F(Central, ConnexionCollaborateurDirecte) {
    // The code is typed in lower case and the password given in clear, to follow what becomes of
    // both on the command line.
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath(), QStringLiteral("/UTIL=adm"),
                              QStringLiteral("/MDPC=secret")});
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    TInterceptionMessages messages;
    // Called without arguments, it takes the user and the password from the command line collected
    // above.
    m.ConnecterCollaborateurViaYAV();
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_TRUE(m.ConnexionCollaborateurViaYav);
    EXPECT_TRUE(m.ConnexionFenetreYavAuto);
    // The module keeps the collaborator's code as the client knows it, ADM, and not as it was
    // typed; /UTIL= is rewritten to match.
    EXPECT_EQ(m.Collaborateur, QStringLiteral("ADM"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/UTIL=")), QStringLiteral("ADM"));
    // The password stays available only in its encrypted form, which is decrypted here with the
    // same key to compare it.
    EXPECT_EQ(DecrypterMotDePasse(ValeurParametre(QStringLiteral("/PASSCRYPTE=")), CleMotDePasse()),
              QStringLiteral("secret"));
    // The clear password does not stay on the command line.
    EXPECT_TRUE(ValeurParametre(QStringLiteral("/MDPC=")).isEmpty());
    EXPECT_EQ(ValeurParametre(QStringLiteral("/SERVER=")), yav->Serveur);
    EXPECT_EQ(ValeurParametre(QStringLiteral("/BASE=")), yav->Base);
    // The system account came with the login: no second request.
    EXPECT_EQ(m.GetCompteSysteme().Login, yav->CompteSysteme.Login);
    // One request in all, made during the login; GetCompteSysteme above reused its answer.
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.getCompteZuvSys")), 1);
    EXPECT_FALSE(journal().contains(QStringLiteral("secret")));
}

// A refused login shows the warning, then the client's window; when that fails too the program ends.
TEST_F(Central, ConnexionCollaborateurRefusee) {
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    TInterceptionMessages messages;
    // EAbort ends the call without a message of its own, so the warning is the only text
    // collected.
    EXPECT_THROW(m.ConnecterCollaborateurViaYAV(QStringLiteral("ADM"), QStringLiteral("faux"), yav->Serveur,
                                                yav->Base),
                 EAbort);
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral(
                  "Une erreur est survenue lors de la connexion à YavClient, veuillez réessayer.")});
    // The window was opened once, after the refusal. The double has not been told to accept there,
    // as the next test does, so this attempt fails as well.
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.ConnectavecIHM")), 1);
    EXPECT_FALSE(m.ConnexionFenetreYavAuto);
    EXPECT_FALSE(m.ConnexionCollaborateurViaYav);
    // The end of the program is only requested, which lets the test go on and check the flag.
    EXPECT_TRUE(FinApplicationDemandee());
}

// Without a base the client's window runs at once; its login is accepted.
TEST_F(Central, ConnexionCollaborateurParLaFenetre) {
    // Makes the window of the double answer as if the user had logged in.
    yav->ProgrammerResultat(QStringLiteral("Connexion.ConnectavecIHM"), true);
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    // The empty base is what leads straight to the window: no direct connection is tried, as the
    // count of 0 below confirms.
    m.ConnecterCollaborateurViaYAV(QStringLiteral("adm"), QString(), yav->Serveur, QString());
    const std::vector<test::AppelYav> appels = yav->Appels(QStringLiteral("Connexion.ConnectavecIHM"));
    ASSERT_EQ(appels.size(), 1u);
    // The window receives the code as typed, in lower case; the module still ends with ADM, the
    // code known to the client.
    EXPECT_EQ(appels[0].Arguments, (QStringList{QStringLiteral("adm"), yav->Serveur, QString(),
                                                QStringLiteral("Choix collaborateur")}));
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.Connect")), 0);
    // False after a login in the window and true after the direct one: it tells the two ways
    // apart, while ConnexionCollaborateurViaYav is true for both.
    EXPECT_FALSE(m.ConnexionFenetreYavAuto);
    EXPECT_TRUE(m.ConnexionCollaborateurViaYav);
    EXPECT_EQ(m.Collaborateur, QStringLiteral("ADM"));
}

// On the private MariaDB server: the getter connects once with the system account, on the
// schema named after the central base.
class CentralMariaDB : public Central {
protected:
    void SetUp() override {
        // Comes first, before anything is created, so that a machine without the server leaves
        // nothing to undo.
        EXIGER_SERVEUR_MARIADB();
        Central::SetUp();
        const test::ServeurMariaDB s = test::serveurMariaDB();
        // Host and port are joined in the form that DecomposerServeurMySQL takes apart again.
        YavClientSQLServeur = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        // The process number keeps test programs running at the same time on one server from
        // sharing a schema.
        YavClientSqlBase = QStringLiteral("test_yav_%1").arg(QCoreApplication::applicationPid());
        yav->Serveur = YavClientSQLServeur;
        yav->Base = YavClientSqlBase;
        // The double now hands out an account that the server accepts, so the getter can really
        // connect with what the client gives.
        yav->CompteSysteme = {s.utilisateur, s.motDePasse};
        // A separate connection to prepare the server. It opens on the mysql schema, because the
        // one of the test does not exist yet.
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), YavClientSQLServeur, s.motDePasse,
                          QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
        // Clears what an interrupted run with the same process number may have left; CREATE
        // DATABASE would fail on an existing schema.
        admin.Moteur()->Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + YavClientSqlBase);
        admin.Moteur()->Executer(QStringLiteral("CREATE DATABASE ") + YavClientSqlBase);
        for (const QString& sql : generateur::CreationTablesMySQL(
                 generateur::FamilleBase(QStringLiteral("YAV_CLIENT")), YavClientSqlBase))
            admin.Moteur()->Executer(sql);
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped for want of a server; admin then has no engine and
        // the lines below would use a null pointer.
        if (!test::serveurMariaDB().disponible())
            return;
        // The module is freed before the schema is dropped, so that its own connection no longer
        // uses it.
        LibererDataModuleBDDCommun();
        admin.Moteur()->Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + YavClientSqlBase);
        admin.Close();
        Central::TearDown();
    }
    TZuvDataBase admin;
};

TEST_F(CentralMariaDB, ConnexionAuPremierUsage) {
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    TZuvDataBase& base = m._MySQLDataBaseDB_YAV_CLIENT();
    ASSERT_TRUE(base.Connected());
    EXPECT_EQ(base.DatabaseName(), YavClientSqlBase);
    // The concrete engine is needed to read the port and the schema it really uses, which shows
    // that the server text was split correctly.
    auto* moteur = dynamic_cast<TZuvMoteurMySQL*>(base.Moteur());
    ASSERT_NE(moteur, nullptr);
    EXPECT_EQ(moteur->Port(), test::serveurMariaDB().port);
    EXPECT_EQ(moteur->NomBaseDeDonnees(), YavClientSqlBase);
    // The schema's tables answer without qualification.
    admin.Moteur()->Executer(
        QStringLiteral("INSERT INTO %1.ADRESSE (ADR_ID, ADR_CODE) VALUES (1, 'ADM')").arg(YavClientSqlBase));
    EXPECT_EQ(NbEnregRequeteDAL(base, QStringLiteral("SELECT ADR_CODE FROM ADRESSE")), 1);
    // Already connected: the same component, no new account request.
    EXPECT_EQ(&m._MySQLDataBaseDB_YAV_CLIENT(), &base);
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.getCompteZuvSys")), 1);
    // Seen through the reference obtained at the start: the getter gave the module's own
    // component, not a copy.
    m.FermerCommunMySQL();
    EXPECT_FALSE(base.Connected());
}

TEST_F(CentralMariaDB, MauvaisMotDePasse) {
    // Changed after SetUp, so admin is already connected with the right password and only the
    // module uses the wrong one.
    yav->CompteSysteme.Password = QStringLiteral("pas-le-bon");
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    EXPECT_THROW(m._MySQLDataBaseDB_YAV_CLIENT(), EGestion);
    EXPECT_FALSE(m.MySQLDataBaseDB_YAV_CLIENT.Connected());
    // The log may tell of the failure but must not hold the password that was tried.
    EXPECT_FALSE(journal().contains(QStringLiteral("pas-le-bon")));
}

// A dossier base on the server opened before anything created the commons' module: the opening
// asks the module for the servers' system account, which creates it and reads the account from the
// command line.
class CompteSystemeAvantCommuns : public FixtureCommuns {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        FixtureCommuns::SetUp();
        const test::ServeurMariaDB s = test::serveurMariaDB();
        serveurMariaDB = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        // Keeps both addresses as they were, for TearDown to put back; the line below overwrites
        // them with the MariaDB server.
        adresses = {AdrSrvDonnees, AdrSrvDossiers};
        AdrSrvDonnees = AdrSrvDossiers = serveurMariaDB;
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), serveurMariaDB, s.motDePasse,
                          QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
        admin.Moteur()->Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
        admin.Moteur()->Executer(QStringLiteral("CREATE DATABASE ") + schema());
        // Answers yes for whichever dossier base is asked about, so InitBDD goes to the server and
        // not to a file.
        DefinirBaseDossierSurServeur([](const QString&, const QString&) { return true; });
        // Gives the schema of this test whatever the dossier and the base, so the opening cannot
        // land in another one.
        DefinirNomSchemaBase(
            [](TZuvDAL&, const QString&, const QString&, const QString&) { return schema(); });
    }
    void TearDown() override {
        if (!test::serveurMariaDB().disponible())
            return;
        // Empty functions remove the hooks; left in place they would send the dossier bases of
        // later tests to a schema that is dropped below.
        DefinirBaseDossierSurServeur({});
        DefinirNomSchemaBase({});
        DefinirCompteSystemeServeurs({});
        admin.Moteur()->Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
        admin.Close();
        AdrSrvDonnees = adresses.first;
        AdrSrvDossiers = adresses.second;
        FixtureCommuns::TearDown();
    }
    // Static, so that the lambdas can call it without capturing the fixture. It gives the same
    // name throughout the process, which SetUp, the test and TearDown rely on.
    static QString schema() {
        return QStringLiteral("test_compte_sys_%1").arg(QCoreApplication::applicationPid());
    }

    QString serveurMariaDB;
    std::pair<QString, QString> adresses;
    TZuvDataBase admin;
};

TEST_F(CompteSystemeAvantCommuns, LaBaseSeConnecteAvecLeCompteSysteme) {
    const test::ServeurMariaDB s = test::serveurMariaDB();
    // The account has to be on the command line before the opening, since the module reads it
    // there when it is asked.
    AjouterParametre(QStringLiteral("/UTIL_SQL=") + s.utilisateur);
    AjouterParametre(QStringLiteral("/MDPC_SQL=") + s.motDePasse);
    // Frees any module that exists already, then registers it without creating it. The assertion
    // that follows guards this starting point, on which the whole test rests.
    LibererDataModuleBDDCommun();
    EnregistrerDataModuleBDDCommun();
    ASSERT_FALSE(DataModuleBDDCommunCree());
    TZuvDataBase base;
    base.SetDatabaseName(QStringLiteral("DB_D_COMPTA_SQL"));
    // The path only names the base: no file is created there, and the hooks of the fixture turn it
    // into a schema on the server.
    InitBDD(&base, dossier.fichier(QStringLiteral("AB 0001/D_COMPTA.MDB")), false, QString(),
            QStringLiteral("AB"), QStringLiteral("0001"));
    ASSERT_TRUE(base.Connected());
    QString schemaOuvert;
    // Asks the engine for the schema in use, which proves more than the connection alone.
    ASSERT_TRUE(AccesMoteur::SchemaMySQL(base.Moteur(), schemaOuvert));
    EXPECT_EQ(schemaOuvert, schema());
    // Nothing in the test asked for the module between the two checks, so the opening itself
    // created it.
    EXPECT_TRUE(DataModuleBDDCommunCree());
    // Closed before TearDown drops the schema.
    base.Close();
}

} // namespace

namespace {

// A deciphered connection string fills the command line, then the dossier's environment gives the
// firm and the configuration.
TEST_F(Central, ChaineDeConnexion) {
    // The double deciphers by looking the text up: CHIFFRE stands for this user, password, server,
    // base and dossier.
    yav->ChainesConnexion.insert(QStringLiteral("CHIFFRE"),
                                 TChaineConnexionYav{QStringLiteral("ADM"), QStringLiteral("secret"),
                                                     yav->Serveur, yav->Base, QStringLiteral("D42")});
    TypeIDossier d;
    d.Code = QStringLiteral("D42");
    // The entry is changed through the returned reference. It ties the dossier D42 to environment
    // 3, whose firm is CAB; the module has to follow both links to find the firm, as the string
    // itself does not name it.
    yav->AjouterDossier(d).Environnement = QStringLiteral("3");
    TEnvironnementYav e;
    e.code = QStringLiteral("3");
    e.codeCabinetCompta = QStringLiteral("CAB");
    yav->Environnements.push_back(e);
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath(), QStringLiteral("-CONNEXION=CHIFFRE"),
                              QStringLiteral("-ZUVID=cle")});
    // The rest of the connection stops at the configuration, which this test does not give.
    test::GardeCrochets crochets(CrochetsCommun());
    // Throws an EGestion of its own to stop there; what the checks below find on the command line
    // was therefore put there before the configuration was asked for.
    crochets->ExecuterConfiguration = [] { throw EGestion(QStringLiteral("fin du test")); };
    EXPECT_THROW(DataModuleBDDCommun().InitialiserCommun(), EGestion);
    EXPECT_EQ(ValeurParametre(QStringLiteral("/UTIL=")), QStringLiteral("ADM"));
    EXPECT_EQ(DecrypterMotDePasse(ValeurParametre(QStringLiteral("/PASSCRYPTE=")), CleMotDePasse()),
              QStringLiteral("secret"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/SERVER=")), yav->Serveur);
    EXPECT_EQ(ValeurParametre(QStringLiteral("/BASE=")), yav->Base);
    EXPECT_EQ(ValeurParametre(QStringLiteral("/DOSSIER=")), QStringLiteral("D42"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CABINET=")), QStringLiteral("CAB"));
    // This parameter separates name and value with a colon and not an equals sign, so the
    // separators are passed explicitly.
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CONFIG:"), u':', u' '), QStringLiteral("3"));
}

TEST_F(Central, ChaineDeConnexionIllisible) {
    // XX was not given to the double, so it cannot be deciphered.
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath(), QStringLiteral("-CONNEXION=XX"),
                              QStringLiteral("-ZUVID=cle")});
    test::GardeCrochets crochets(CrochetsCommun());
    crochets->ExecuterConfiguration = [] { throw EGestion(QStringLiteral("fin du test")); };
    TInterceptionMessages messages;
    EXPECT_THROW(DataModuleBDDCommun().InitialiserCommun(), EGestion);
    // ASSERT, because the next line reads the first message.
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_TRUE(messages.Textes().first().contains(QStringLiteral("Chaîne de connexion illisible")));
    // An unreadable string leaves no user on the command line, not even an empty one.
    EXPECT_FALSE(ParametrePresent(QStringLiteral("/UTIL=")));
}

} // namespace
