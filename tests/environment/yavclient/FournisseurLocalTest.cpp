// Local provider of the connection services: private configuration file, login, system account,
// environments, and real connection attempts on the private MariaDB server.
#include "FixtureYav.h"

#include "data/U_AccesMoteur.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "environment/yavclient/U_EnregistrementYavClient.h"
#include "environment/yavclient/U_FournisseurYavClientLocal.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_Cryptage.h"
#include "tests/support/Serveur.h"
#include "tests/support/VariableEnvironnement.h"

#include <QtCore/QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the local provider, which answers the connection wrappers from a private JSON file, or
// from the system account on the command line when there is no file. The fixture writes the file
// and installs the provider for the whole process; wrappers created afterwards, such as
// TIConnexion, go through it, so the installation must come first. A login is checked against the
// file's own data, while the server checks open real connections to the test MariaDB server. The
// address helper gives host and port when the server has a port, and its socket path otherwise.
QString adresseServeurTest() {
    const test::ServeurMariaDB s = test::serveurMariaDB();
    return s.port > 0 ? s.hote + u':' + QString::number(s.port) : s.socket;
}

class FournisseurLocal : public ::testing::Test {
protected:
    // The error log lives in the test's temporary folder, so a test can read it back and look for
    // what must not be in it.
    void SetUp() override {
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("yav.rpt"), true));
        ModeTrace = false;
    }
    // The provider is shared by the process, so it is removed here or the next test would still
    // find it. The temporary folder is a member and outlives this method.
    void TearDown() override {
        DefinirFournisseurYavClient(nullptr);
        FermerFichierErreurs();
    }
    // Writes the configuration (mode 0600 unless told) and installs the provider over it.
    QString installer(const QString& serveur, const QString& login, const QString& motDePasse,
                      mode_t mode = 0600) {
        // The four texts are placed in one pass, so a value that contains a percent sign and a
        // digit is not replaced again. They are not escaped for JSON: a caller must not pass a
        // quote or a backslash. The file keeps only the hash of Mdp-Collab, the password the tests
        // log in with.
        const QByteArray json =
            QStringLiteral(R"({
            "serveur": "%1", "base": "YAVCLIENT",
            "compteSysteme": {"login": "%2", "motDePasse": "%3"},
            "collaborateurs": [{"code": "ADM", "nom": "Admin", "empreinte": "%4"}],
            "environnements": [{"code": "1", "libelle": "Cabinet", "srvCommun": "sc", "srvData": "sd",
                                "jsnSup": ""}]})")
                .arg(serveur, login, motDePasse, EmpreinteMotDePasseYav(QStringLiteral("Mdp-Collab"), 1000))
                .toUtf8();
        // The mode is set after the write, because the mode of a newly created file also depends
        // on the process umask.
        const QString fichier = dossier.ecrire(QStringLiteral("yavclient.json"), json);
        ::chmod(QFile::encodeName(fichier).constData(), mode);
        // Installing the provider does not fail on a bad file; the refusal comes later, when a
        // wrapper is created.
        DefinirFournisseurYavClient(std::make_shared<TFournisseurYavClientLocal>(fichier));
        return fichier;
    }
    test::DossierTemporaire dossier;
};

TEST(EmpreinteYav, VerificationEtTextesMalFormes) {
    // The text carries the algorithm and the number of rounds in front, separated by dollar signs,
    // so a check can repeat the computation without other settings.
    const QString e = EmpreinteMotDePasseYav(QStringLiteral("pässwörd"), 500);
    EXPECT_TRUE(e.startsWith(QStringLiteral("pbkdf2-sha256$500$")));
    EXPECT_TRUE(VerifierEmpreinteMotDePasseYav(QStringLiteral("pässwörd"), e));
    EXPECT_FALSE(VerifierEmpreinteMotDePasseYav(QStringLiteral("passwörd"), e));
    EXPECT_NE(EmpreinteMotDePasseYav(QStringLiteral("pässwörd"), 500), e); // salted
    // Each of these must give false and not an exception: an empty text, zero rounds, another
    // algorithm, a part that is not base64, and a good text whose rounds went from 500 to 501,
    // which leads to another hash.
    for (const QString& faux :
         {QString(), QStringLiteral("pbkdf2-sha256$0$AAAA$AAAA"), QStringLiteral("md5$1$AAAA$AAAA"),
          QStringLiteral("pbkdf2-sha256$10$***$AAAA"),
          QString(e).replace(QStringLiteral("$500$"), QStringLiteral("$501$"))})
        EXPECT_FALSE(VerifierEmpreinteMotDePasseYav(QStringLiteral("pässwörd"), faux)) << faux.toStdString();
}

TEST_F(FournisseurLocal, FichierNonPriveRefuse) {
    struct Cas {
        const char* nom;
        mode_t mode;
    };
    // Each mode adds a single read right to 0600, for the group or for the others, and one is
    // enough for a refusal.
    for (const Cas& c : {Cas{"lisible par le groupe", 0640}, Cas{"lisible par tous", 0604}}) {
        installer(QStringLiteral("s"), QStringLiteral("l"), QStringLiteral("m"), c.mode);
        try {
            // The constructor itself must throw, so declaring the wrapper is the whole test; the
            // next line is reached only if it did not.
            TIConnexion connexion;
            FAIL() << c.nom;
        } catch (const EConnexionYav& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("(droits 0600)"))) << e.Message().toStdString();
        }
        // Created through this function, the wrapper gives a null pointer for the same refusal,
        // where the constructor throws.
        EXPECT_EQ(InstancierDialogueYavClient<TZuvProduction>(true, false), nullptr) << c.nom;
    }
    // a symbolic link to a private file is refused too, and a missing file
    const QString cible = installer(QStringLiteral("s"), QStringLiteral("l"), QStringLiteral("m"));
    // The target has mode 0600 and would be accepted under its own name, so the refusal can only
    // come from the link.
    const QString lien = dossier.fichier(QStringLiteral("lien.json"));
    ASSERT_TRUE(QFile::link(cible, lien));
    for (const QString& f : {lien, dossier.fichier(QStringLiteral("absent.json"))}) {
        DefinirFournisseurYavClient(std::make_shared<TFournisseurYavClientLocal>(f));
        EXPECT_THROW(TIConnexion(), EConnexionYav) << f.toStdString();
    }
    // the services it does not serve cannot be created
    EXPECT_THROW(TZuvERP(), EConnexionYav);
}

TEST_F(FournisseurLocal, ConnexionCompteSystemeEtEnvironnements) {
    installer(QStringLiteral("srv-yav:3306"), QStringLiteral("zuvsys"), QStringLiteral("Sys-Secret-9"));
    // Trace mode is turned on so that the search for passwords at the end also covers what is
    // logged in that mode. SetUp turns it off again for the next test.
    ModeTrace = true;
    TIConnexion c;
    EXPECT_TRUE(c.GetCompteZuvSys(AuthentificationCompteZuvSys()).Login.isEmpty()); // not connected
    EXPECT_FALSE(c.Connecter(QStringLiteral("ADM"), QStringLiteral("faux"), QStringLiteral("srv-yav:3306"),
                             QStringLiteral("YAVCLIENT")));
    EXPECT_EQ(c.MessageErreur(), QStringLiteral("Identifiant ou mot de passe incorrect."));
    // The password is right here; the server alone differs from the file's, and that is enough to
    // refuse the login.
    EXPECT_FALSE(c.Connecter(QStringLiteral("ADM"), QStringLiteral("Mdp-Collab"),
                             QStringLiteral("autre:3306"), QStringLiteral("YAVCLIENT")));
    // The code, the server and the base are compared without regard to case, and the getters below
    // then give the file's spelling, not the caller's.
    ASSERT_TRUE(c.Connecter(QStringLiteral("adm"), QStringLiteral("Mdp-Collab"),
                            QStringLiteral("SRV-YAV:3306"), QStringLiteral("yavclient")));
    EXPECT_EQ(c.GetServeur(), QStringLiteral("srv-yav:3306"));
    EXPECT_EQ(c.GetDatabase(), QStringLiteral("YAVCLIENT"));
    const std::optional<TCollaborateurYav> collab = c.GetCollab();
    ASSERT_TRUE(collab);
    EXPECT_EQ(collab->Code, QStringLiteral("ADM"));
    // The file holds only a hash, so the password found here can only be the one given to
    // Connecter, handed on encrypted.
    EXPECT_EQ(DecrypterMotDePasse(collab->MotpasseCrypte, CleMotDePasse()), QStringLiteral("Mdp-Collab"));

    // Two conditions guard the system account: a successful login and the expected authentication
    // text. The connection is open here, so the wrong text alone explains the empty account.
    EXPECT_TRUE(c.GetCompteZuvSys(QStringLiteral("@autre")).Login.isEmpty());
    const TZuvConnexionSysteme compte = c.GetCompteZuvSys(AuthentificationCompteZuvSys());
    EXPECT_EQ(compte.Login, QStringLiteral("zuvsys"));
    EXPECT_EQ(compte.Password, QStringLiteral("Sys-Secret-9"));

    // An operation that the local provider does not offer answers false and leaves a message
    // naming it; it does not throw.
    EXPECT_FALSE(c.DossierExiste(QStringLiteral("D1")));
    EXPECT_EQ(
        c.MessageErreur(),
        QStringLiteral("Opération non disponible avec le fournisseur local de YavClient : isDossierExiste"));

    // Connecter is not called on this wrapper: environments are read without a login of its own.
    TZuvProduction p;
    const TZuvEnvironnement e = p.getEnvironnement(QStringLiteral("1"));
    EXPECT_EQ(e.Libelle, QStringLiteral("Cabinet"));
    EXPECT_EQ(e.SrvSQLCommuns, QStringLiteral("sc"));
    EXPECT_EQ(e.SrvSQLDossiers, QStringLiteral("sd"));
    EXPECT_TRUE(p.getEnvironnement(QStringLiteral("2")).Numero.isEmpty());
    // Environment 1 exists, yet its removal is refused: the answer is no even for a known code.
    EXPECT_FALSE(p.SupprimerEnvironnement(QStringLiteral("1")));

    // The log is read after the refused logins, the good one and the reading of the system
    // account, so both passwords had occasion to be written.
    const QByteArray journal = test::lireFichier(NomFichierErreurs());
    EXPECT_FALSE(journal.contains("Sys-Secret-9"));
    EXPECT_FALSE(journal.contains("Mdp-Collab"));
}

TEST_F(FournisseurLocal, ServeurMariaDBRejointOuNon) {
    // This stays first, since all that follows needs the address and the account of a running
    // server.
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB s = test::serveurMariaDB();
    const QString adresse = adresseServeurTest();
    // The test server's own account is written as the file's system account, so the check below
    // can really log in.
    installer(adresse, s.utilisateur, s.motDePasse);
    TIConnexion c;
    ASSERT_TRUE(c.Connecter(QStringLiteral("ADM"), QStringLiteral("Mdp-Collab"), adresse,
                            QStringLiteral("YAVCLIENT")));
    const TZuvConnexionSysteme compte = c.GetCompteZuvSys(AuthentificationCompteZuvSys());
    EXPECT_EQ(compte.Login, s.utilisateur);
    EXPECT_TRUE(c.MySqlAccessible(adresse)) << c.MessageErreurComplet().toStdString();
    // Another address, of another server or even of the same one, is not the file's: its account
    // is not sent there.
    for (const QString& ailleurs :
         {s.socket, QStringLiteral("127.0.0.1:1"), QStringLiteral("127.0.0.1:99999")}) {
        // The socket path can be empty, and an empty address would not test the rule.
        if (ailleurs.isEmpty())
            continue;
        EXPECT_FALSE(c.MySqlAccessible(ailleurs));
        // The address is compared with the file's before its form matters: even port 99999, which
        // cannot exist, gets this message and not the one about an invalid address.
        EXPECT_EQ(c.MessageErreur(), QStringLiteral("Serveur inconnu du fichier de YavClient : ") + ailleurs);
        EXPECT_FALSE(c.MessageErreurComplet().isEmpty());
    }

    // maintenance login with the account given, then the server kind
    EXPECT_FALSE(c.ConnectMaintenance(s.utilisateur, QStringLiteral("faux"), adresse));
    // The server kind is known only after a maintenance login that succeeded, so it is still false
    // after the wrong password.
    EXPECT_FALSE(c.IsMariaDb());
    EXPECT_TRUE(c.ConnectMaintenance(s.utilisateur, s.motDePasse, adresse))
        << c.MessageErreurComplet().toStdString();
    EXPECT_TRUE(c.IsMariaDb());

    // TLS required: the private server has none, so the connection is refused
    QString erreur;
    // This call and the next differ only in the flag that requires TLS, so the second refusal
    // cannot come from the address or the account.
    EXPECT_TRUE(AccesMoteur::EssayerConnexionServeur(adresse, s.utilisateur, s.motDePasse, false, erreur));
    EXPECT_FALSE(AccesMoteur::EssayerConnexionServeur(adresse, s.utilisateur, s.motDePasse, true, erreur));
    EXPECT_FALSE(erreur.isEmpty());
    // A port stops at 65535, so 99999 is refused as an address, with a fixed message.
    EXPECT_FALSE(AccesMoteur::EssayerConnexionServeur(QStringLiteral("127.0.0.1:99999"), s.utilisateur,
                                                      s.motDePasse, false, erreur));
    EXPECT_EQ(erreur, QStringLiteral("Adresse de serveur invalide : 127.0.0.1:99999"));
}

TEST_F(FournisseurLocal, ServeurInjoignableSansCompteSysteme) {
    installer(QStringLiteral("127.0.0.1:1"), QString(), QString());
    TIConnexion c;
    // The address is the file's own, so this refusal does not come from the rule on unknown
    // addresses.
    EXPECT_FALSE(c.MySqlAccessible(QStringLiteral("127.0.0.1:1")));
    // The login still succeeds although the server cannot be reached: it is checked against the
    // file alone.
    ASSERT_TRUE(c.Connecter(QStringLiteral("ADM"), QStringLiteral("Mdp-Collab"),
                            QStringLiteral("127.0.0.1:1"), QStringLiteral("YAVCLIENT")));
    // The login and the authentication text are both right here; the account is empty because the
    // file gives none, and the message says so.
    EXPECT_TRUE(c.GetCompteZuvSys(AuthentificationCompteZuvSys()).Login.isEmpty());
    EXPECT_EQ(c.MessageErreur(), QStringLiteral("Compte système non disponible."));
}

// A workstation without the file, the program given the servers' system account on its command
// line: the start-up installs the provider, whose server check reaches the server the program
// names with that account (and answers no with a wrong one); nothing else is offered.
TEST_F(FournisseurLocal, SansFichierLeCompteSystemeDeLaLigneDeCommande) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB s = test::serveurMariaDB();
    // The configuration folder is redirected to one without a yavclient.json, which leaves the
    // command line as the only reason to install the provider.
    test::VariableEnvironnement config("XDG_CONFIG_HOME", QFile::encodeName(dossier.chemin()));
    // The provider is installed only when both the login and the password are given. A wrong
    // password still installs it, because the account is tried only when the server is checked.
    struct TCas {
        const char* nom;
        QStringList ligne;
        bool installe, accessible;
    } const cas[] = {
        {"sans compte", {}, false, false},
        {"login seul", {QStringLiteral("/UTIL_SQL=") + s.utilisateur}, false, false},
        {"bon compte",
         {QStringLiteral("/UTIL_SQL=") + s.utilisateur, QStringLiteral("/MDPC_SQL=") + s.motDePasse},
         true,
         true},
        {"mauvais mot de passe",
         {QStringLiteral("/UTIL_SQL=") + s.utilisateur, QStringLiteral("/MDPC_SQL=faux")},
         true,
         false},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case starts without a provider and with an empty command line, since the parameters
        // are then added one by one to what is there.
        DefinirFournisseurYavClient(nullptr);
        CollecterLigneDeCommande({});
        for (const QString& p : c.ligne)
            AjouterParametre(p);
        InitialiserClientYav();
        ASSERT_EQ(FournisseurYavClientInstalle(), c.installe);
        if (!c.installe)
            continue;
        TIConnexion connexion;
        EXPECT_EQ(connexion.MySqlAccessible(adresseServeurTest()), c.accessible)
            << connexion.MessageErreurComplet().toStdString();
        // Without a file there are no collaborators to check against, so a login fails even when
        // the system account is good.
        EXPECT_FALSE(connexion.Connecter(QStringLiteral("ADM"), QStringLiteral("Mdp-Collab"),
                                         adresseServeurTest(), QStringLiteral("YAVCLIENT")));
    }
    // TearDown of this fixture removes the provider only, so the command line and the registered
    // assemblies are reset here.
    CollecterLigneDeCommande({});
    OublierAssembliesYavClient();
}

} // namespace
