// Presence rows of UTILISATEUR in the commons and in a dossier base.
#include "data/U_ZuvDataBase.h"
#include "environment/securite/U_Utilisateur.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_Conteneurs.h"
#include "platform/DateJour.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Serveur.h"

#include <QtCore/QDateTime>

namespace {

// Checks the UTILISATEUR rows that tell who is connected: the name they carry, then their life in
// the commons and in a dossier base, on Jet files and on a MariaDB server. The tests plant rows of
// a chosen age with `ajouter`, call the connection classes, and read the table back with `lignes`,
// apart from the connection under test. The calls are given no base to work on, so the fixtures
// open the bases beforehand. `moi` holds the name of the running workstation and user, which
// separates its own rows from the others.
TEST(NomConnexion, SelonLeMode) {
    struct Cas {
        const char* ordinateur;
        const char* utilisateur;
        bool loadBalancing, accesClient;
        const char* attendu;
    };
    // The machine part is cut to 15 characters, "POSTE-COMPTA-01". Load balancing leaves it out
    // and client access puts "#AC" in its place. The long user name is cut to 24 characters, which
    // with "POSTE@" makes 30 in all, and trailing blanks are dropped.
    for (const Cas& c : {
             Cas{"POSTE-COMPTA-0123456789", "jdupont", false, false, "POSTE-COMPTA-01@jdupont"},
             Cas{"POSTE-COMPTA-0123456789", "jdupont", true, false, "jdupont"},
             Cas{"POSTE", "jdupont", false, true, "#AC@jdupont"},
             Cas{"POSTE", "un-nom-d-utilisateur-bien-trop-long", false, false,
                 "POSTE@un-nom-d-utilisateur-bie"},
             Cas{"POSTE", "fin  ", false, false, "POSTE@fin"},
         })
        EXPECT_EQ(NomConnexionPour(QString::fromUtf8(c.ordinateur), QString::fromUtf8(c.utilisateur),
                                   c.loadBalancing, c.accesClient),
                  QString::fromUtf8(c.attendu))
            << c.ordinateur << " " << c.utilisateur;
}

// The commons and a dossier base of a firm, both holding UTILISATEUR, open as "DB_C_COMMUN" and
// "DB_D_COMPTA".
class Presence : public FixtureCommuns {
protected:
    void SetUp() override {
        FixtureCommuns::SetUp();
        commun = dossier.fichier(QStringLiteral("Commun/C_COMMUN.MDB"));
        compta = dossier.fichier(QStringLiteral("Compta/AB 0001/D_COMPTA.MDB"));
        test::creerBaseFamille(QStringLiteral("C_COMMUN"), commun);
        test::creerBaseFamille(QStringLiteral("D_COMPTA"), compta);
        TDataModuleBDDCommun& m = DataModuleBDDCommun();
        // The engine is attached by hand, without InitialiserCommun, so these tests need neither a
        // configuration file nor a temporary base.
        m.DatabaseC_COMMUN.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), commun);
        m.DatabaseC_COMMUN.Open();
        dossierBase.SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
        dossierBase.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), compta);
        dossierBase.Open();
        // Computed by the tested code's own function, so the expected rows hold on whatever
        // machine and account run the tests.
        moi = TConnexionUtilisateur::NomConnexion();
    }
    void TearDown() override {
        // Closed before the base TearDown, while the files it has open still exist.
        dossierBase.Close();
        FixtureCommuns::TearDown();
    }
    // A row stamped `secondes` ago.
    static void ajouter(const QString& chemin, const QString& code, const QString& appli, int secondes) {
        // The date is a number of days, so 13 * 3600 seconds puts the row about 0.54 day back. A
        // null `appli` then selects the statement without UTI_APPLI, the form used for the dossier
        // base; an empty text that is not null would take the other one.
        const double quand = DateHeureEnJour(QDateTime::currentDateTime().addSecs(-secondes));
        if (appli.isNull())
            TJetStore(chemin).executer(
                QStringLiteral("INSERT INTO UTILISATEUR (UTI_CODE, UTI_DATE_HEURE) VALUES (?, ?)"),
                {code, quand});
        else
            TJetStore(chemin).executer(
                QStringLiteral(
                    "INSERT INTO UTILISATEUR (UTI_CODE, UTI_APPLI, UTI_DATE_HEURE) VALUES (?, ?, ?)"),
                {code, appli, quand});
    }
    // "code|appli" of every row, sorted.
    static QStringList lignes(const QString& chemin) {
        QStringList r;
        // The file name decides whether the application is read, since the dossier rows are
        // compared by code alone.
        const bool avecAppli = chemin.endsWith(QStringLiteral("C_COMMUN.MDB"));
        for (const QVariantList& l :
             TJetStore(chemin)
                 .requete(avecAppli ? QStringLiteral("SELECT UTI_CODE, UTI_APPLI FROM UTILISATEUR")
                                    : QStringLiteral("SELECT UTI_CODE FROM UTILISATEUR"))
                 .lignes)
            r << (avecAppli ? l[0].toString() + u'|' + l[1].toString() : l[0].toString());
        // Rows come back in no promised order, so both this list and the expected ones are sorted
        // before they are compared.
        r.sort();
        return r;
    }
    static double age(const QString& chemin, const QString& code) {
        const QList<QVariantList> l =
            TJetStore(chemin)
                .requete(QStringLiteral("SELECT UTI_DATE_HEURE FROM UTILISATEUR WHERE UTI_CODE = ?"), {code})
                .lignes;
        // The difference in days times 86400 gives seconds: half a day gives 43200. -1 stands for
        // a code without a row.
        return l.isEmpty()
                   ? -1
                   : (DateHeureEnJour(QDateTime::currentDateTime()) - l.first().first().toDouble()) * 86400.0;
    }

    QString commun, compta, moi;
    TZuvDataBase dossierBase;
};

// The connection purges rows older than 12 hours, writes its row once, and leaves the others.
TEST_F(Presence, ConnexionCommun) {
    // 13 and 11 hours lie on either side of the 12-hour limit, so one row must go and the other
    // must stay.
    ajouter(commun, QStringLiteral("VIEUX@a"), QStringLiteral("C"), 13 * 3600);
    ajouter(commun, QStringLiteral("RECENT@b"), QStringLiteral("C"), 11 * 3600);
    // A row of the same workstation for another application. It must neither be taken for the
    // accounting row nor be replaced by it, so both "C" and "P" are expected.
    ajouter(commun, moi, QStringLiteral("P"), 60);
    EXPECT_TRUE(TConnexionCommun::ConnexionUtilisateur(aCompta));
    // The second call finds the row of the first and must still succeed without adding another.
    EXPECT_TRUE(TConnexionCommun::ConnexionUtilisateur(aCompta));
    QStringList attendu{moi + QStringLiteral("|C"), moi + QStringLiteral("|P"), QStringLiteral("RECENT@b|C")};
    attendu.sort();
    EXPECT_EQ(lignes(commun), attendu);
}

// In client access without the web accounting access, stale rows go but no row is written.
TEST_F(Presence, AccesClientSansLigne) {
    // Set directly on the module, in place of the command-line parameter.
    DataModuleBDDCommun().ModeAccesClient = true;
    ajouter(commun, QStringLiteral("VIEUX@a"), QStringLiteral("C"), 13 * 3600);
    // The connection is reported as successful although no row is written.
    EXPECT_TRUE(TConnexionCommun::ConnexionUtilisateur(aCompta));
    EXPECT_TRUE(lignes(commun).isEmpty());
}

// Disconnection removes this workstation's rows of the application only.
TEST_F(Presence, DeconnexionCommun) {
    struct Cas {
        TListeAppli appli;
        QStringList restent; // letters of this workstation's rows left
    };
    // Read by what is missing from each list: aCompta removes "C" and "O", aPaie removes "P", aORI
    // removes "O", and aSecurite removes nothing. "I" stays in all four cases.
    for (const Cas& c :
         {Cas{aCompta, {QStringLiteral("I"), QStringLiteral("P")}},
          Cas{aPaie, {QStringLiteral("C"), QStringLiteral("I"), QStringLiteral("O")}},
          Cas{aORI, {QStringLiteral("C"), QStringLiteral("I"), QStringLiteral("P")}},
          Cas{aSecurite,
              {QStringLiteral("C"), QStringLiteral("I"), QStringLiteral("O"), QStringLiteral("P")}}}) {
        // Empties what the previous case left, so the four cases do not depend on one another.
        TJetStore(commun).executer(QStringLiteral("DELETE FROM UTILISATEUR"));
        for (const char* l : {"C", "O", "P", "I"})
            ajouter(commun, moi, QString::fromUtf8(l), 0);
        // This row also carries "C", so in the aCompta case the code alone protects it from
        // removal.
        ajouter(commun, QStringLiteral("AUTRE@x"), QStringLiteral("C"), 0);
        TConnexionCommun::DeconnexionUtilisateur(c.appli);
        QStringList attendu{QStringLiteral("AUTRE@x|C")};
        for (const QString& l : c.restent)
            attendu << moi + u'|' + l;
        attendu.sort();
        EXPECT_EQ(lignes(commun), attendu) << int(c.appli);
    }
}

// Follows one dossier row through its life: connecting twice purges the 13-hour row and writes a
// single row, the refresh renews it, and disconnecting removes it while the other user's row
// stays.
TEST_F(Presence, ConnexionDossier) {
    ajouter(compta, QStringLiteral("VIEUX@a"), QString(), 13 * 3600);
    ajouter(compta, QStringLiteral("AUTRE@b"), QString(), 300);
    TConnexionDossier::ConnecterUtilisateur();
    TConnexionDossier::ConnecterUtilisateur();
    QStringList attendu{QStringLiteral("AUTRE@b"), moi};
    attendu.sort();
    EXPECT_EQ(lignes(compta), attendu);
    // The sign of life brings an old row back to now.
    TJetStore(compta).executer(QStringLiteral("UPDATE UTILISATEUR SET UTI_DATE_HEURE = UTI_DATE_HEURE - 1"));
    // Both rows have just been moved back by 1, which is one day. The refresh must touch its own
    // row and no other: that one falls under 60 seconds, while AUTRE@b stays at about 86400 + 300
    // = 86700.
    TConnexionDossier::MAJConnexion();
    EXPECT_LT(age(compta, moi), 60.0);
    EXPECT_GT(age(compta, QStringLiteral("AUTRE@b")), 86400.0);
    TConnexionDossier::DeConnecterUtilisateur();
    EXPECT_EQ(lignes(compta), QStringList{QStringLiteral("AUTRE@b")});
}

// Names are values, never part of the statement.
TEST_F(Presence, NomAvecGuillemets) {
    ajouter(compta, QStringLiteral("AUTRE@b"), QString(), 0);
    // Pasted between double quotes in a statement, this text would close the value and add a
    // condition true for all rows, and AUTRE@b would go as well. Passed as a value, it matches the
    // one row that bears this code.
    const QString piege = QStringLiteral("x\") OR (\"1\"=\"1");
    ajouter(compta, piege, QString(), 0);
    TConnexionDossier::DeConnecterUtilisateur(piege);
    EXPECT_EQ(lignes(compta), QStringList{QStringLiteral("AUTRE@b")});
}

// Who else is on the dossier: rows refreshed within 135 seconds, collaborators listed by name,
// client-access users by the second message.
TEST_F(Presence, AutresUtilisateurs) {
    struct Cas {
        const char* nom;
        std::vector<std::pair<const char*, int>> lignes; // code, age in seconds
        // `connectes` is the answer expected from VerifierUtilisateursConnectes, `dastel` the one
        // from RecupererUtilisateursDastelConnecte. A null `message` means that nothing may be
        // shown.
        bool connectes, dastel;
        const char* message;
    };
    // 136 seconds is one past the limit and counts as absent, while 100 is still present. When
    // both kinds of user are there, the message names the collaborators and leaves out the "#AC@"
    // row.
    const std::vector<Cas> cas = {
        {"personne", {}, false, false, nullptr},
        {"trop ancien", {{"AUTRE@b", 136}}, false, false, nullptr},
        {"collaborateurs",
         {{"AUTRE@b", 10}, {"#AC@client", 10}, {"ENCORE@c", 100}},
         true,
         true,
         "Un ou plusieurs collaborateurs sont actuellement connectés sur ce dossier "
         ":\r\nAUTRE@b\r\nENCORE@c"},
        {"accès client seul",
         {{"#AC@client", 5}},
         true,
         true,
         "Un ou plusieurs utilisateurs i-Ordane Vantor sont actuellement connectés sur ce dossier"},
        {"accès client ancien", {{"#AC@client", 200}}, false, false, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TJetStore(compta).executer(QStringLiteral("DELETE FROM UTILISATEUR"));
        // The workstation's own fresh row is there in all the cases and must not count: "personne"
        // still expects false.
        ajouter(compta, moi, QString(), 0);
        for (const auto& [code, secondes] : c.lignes)
            ajouter(compta, QString::fromUtf8(code), QString(), secondes);
        TInterceptionMessages messages;
        EXPECT_EQ(TConnexionDossier::VerifierUtilisateursConnectes(true, true, QStringLiteral("AB"),
                                                                   QStringLiteral("0001")),
                  c.connectes);
        EXPECT_EQ(messages.Textes(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        // This answer does not follow the message: in the mixed case the text names collaborators
        // alone, yet the client-access row is still found.
        EXPECT_EQ(TConnexionDossier::RecupererUtilisateursDastelConnecte(), c.dastel);
    }
}

TEST_F(Presence, ListeDesConnectes) {
    // With no rows the result is a null pointer, not an empty list, so a caller has to test it
    // before use.
    EXPECT_EQ(TConnexionDossier::RecupererListeUtilisateursConnectes(), nullptr);
    ajouter(compta, moi, QString(), 0);
    ajouter(compta, QStringLiteral("AUTRE@b"), QString(), 0);
    ajouter(compta, QStringLiteral("#AC@client"), QString(), 0);
    std::unique_ptr<TCleValeur> liste = TConnexionDossier::RecupererListeUtilisateursConnectes();
    ASSERT_NE(liste, nullptr);
    // Three rows were added and two are listed, because the workstation's own row is left out.
    EXPECT_EQ(liste->size(), 2);
    // The value gives the kind of user: "1" for a collaborator, "2" for a code that starts with
    // "#AC@".
    EXPECT_EQ(liste->ValeurCle(QStringLiteral("AUTRE@b")), QStringLiteral("1"));
    EXPECT_EQ(liste->ValeurCle(QStringLiteral("#AC@client")), QStringLiteral("2"));
}

// Dossier-side failures are traced and never raised; a closed dossier is not checked here.
TEST_F(Presence, DossierSansBase) {
    // The table is dropped while the base is closed, then the base is opened again, so the calls
    // below meet a working connection whose table is missing.
    dossierBase.Close();
    TJetStore(compta).executer(QStringLiteral("DROP TABLE UTILISATEUR"));
    dossierBase.Open();
    EXPECT_NO_THROW(TConnexionDossier::ConnecterUtilisateur());
    EXPECT_NO_THROW(TConnexionDossier::MAJConnexion());
    EXPECT_NO_THROW(TConnexionDossier::DeConnecterUtilisateur());
    // A failed reading gives the same answers as an empty dossier: false, a null list and false.
    EXPECT_FALSE(TConnexionDossier::RecupererUtilisateursDastelConnecte());
    EXPECT_EQ(TConnexionDossier::RecupererListeUtilisateursConnectes(), nullptr);
    EXPECT_FALSE(TConnexionDossier::VerifierUtilisateursConnectes(false, false, QStringLiteral("AB"),
                                                                  QStringLiteral("0001")));
}

// 60000 milliseconds make one minute. The presence window is 135 seconds, so a row is still
// counted after one missed refresh, at 120 seconds.
TEST(RafraichissementConnexion, ChaqueMinute) {
    TRafraichissementConnexionDossier r;
    EXPECT_EQ(r.Intervalle(), 60000);
}

} // namespace

namespace {

// Commons on the private MariaDB server: the same rows through the MySQL dialect.
class PresenceMariaDB : public FixtureCommuns {
protected:
    void SetUp() override {
        // Comes before the base SetUp, to match TearDown, which undoes nothing when the server is
        // not available.
        EXIGER_SERVEUR_MARIADB();
        FixtureCommuns::SetUp();
        const test::ServeurMariaDB s = test::serveurMariaDB();
        const QString serveur = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        // The process number keeps two runs on the same server apart: process 4242 works in
        // "test_presence_4242".
        schema = QStringLiteral("test_presence_%1").arg(QCoreApplication::applicationPid());
        // This connection goes to the "mysql" schema because the test's own does not exist yet.
        // The schema is written like a file name, with ".MDB", as it is for the commons below.
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), serveur, s.motDePasse,
                          QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
        // Process numbers come round again, so a schema left by an interrupted run may already
        // bear this name.
        admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
        admin.Executer(QStringLiteral("CREATE DATABASE ") + schema);
        for (const QString& sql :
             generateur::CreationTablesMySQL(generateur::FamilleBase(QStringLiteral("C_COMMUN")), schema))
            admin.Executer(sql);
        TZuvDataBase& c = DataModuleBDDCommun().DatabaseC_COMMUN;
        c.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), serveur, s.motDePasse,
                      schema + QStringLiteral(".MDB"), QString(), s.utilisateur);
        c.Open();
        moi = TConnexionUtilisateur::NomConnexion();
    }
    void TearDown() override {
        // gtest calls TearDown even when SetUp stopped early, and in that case the base fixture
        // was not set up.
        if (!test::serveurMariaDB().disponible())
            return;
        // The module's connection to the schema is released before the schema is dropped.
        LibererDataModuleBDDCommun();
        admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
        admin.Close();
        FixtureCommuns::TearDown();
    }
    void ajouter(const QString& code, const QString& appli, int secondes) {
        // The age is counted from the server's own clock, so a difference of time or time zone
        // with this machine does not matter. The code and the letter are placed in the text
        // between quotes, so they must not contain any themselves.
        admin.Executer(QStringLiteral("INSERT INTO %1.UTILISATEUR (UTI_CODE, UTI_APPLI, UTI_DATE_HEURE) "
                                      "VALUES ('%2', '%3', NOW() - "
                                      "INTERVAL %4 SECOND)")
                           .arg(schema, code, appli)
                           .arg(secondes));
    }
    QStringList lignes() {
        QStringList r;
        // ORDER BY 1 sorts on the joined "code|appli" text, the same form as the Jet rows of the
        // commons.
        admin.Executer(
            QStringLiteral("SELECT CONCAT(UTI_CODE, '|', UTI_APPLI) FROM %1.UTILISATEUR ORDER BY 1")
                .arg(schema),
            r);
        return r;
    }
    QString schema, moi;
    TZuvDataBase admin;
};

TEST_F(PresenceMariaDB, ConnexionEtDeconnexion) {
    ajouter(QStringLiteral("VIEUX@a"), QStringLiteral("C"), 13 * 3600);
    ajouter(QStringLiteral("RECENT@b"), QStringLiteral("C"), 11 * 3600);
    EXPECT_TRUE(TConnexionCommun::ConnexionUtilisateur(aCompta));
    EXPECT_TRUE(TConnexionCommun::ConnexionUtilisateur(aCompta));
    const QStringList apres = lignes();
    // Two rows are RECENT@b and this workstation: the 13-hour row was purged and the second
    // connection added nothing.
    EXPECT_EQ(apres.size(), 2) << apres.join(u' ').toStdString();
    EXPECT_TRUE(apres.join(u' ').contains(QStringLiteral("RECENT@b|C")));
    EXPECT_TRUE(apres.join(u' ').contains(moi + QStringLiteral("|C")));
    TConnexionCommun::DeconnexionUtilisateur(aCompta);
    // The row left is RECENT@b, which has the letter "C" too, so the removal must look at the code
    // as well as the application.
    EXPECT_EQ(lignes().size(), 1);
}

} // namespace
