// The copies of the firm's accounting commons to its web base on the private MariaDB server: the
// account categories after their update and the word lists, each table rebuilt whole at each
// run, for a firm tied to the central database only.
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/mysql/U_ConnexionMySQL.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "platform/CodePages.h"
#include "platform/jet/JetStore.h"
#include "tests/support/FixtureEtapes.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/LignesJet.h"
#include "tests/support/Serveur.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QFile>
#include <mysql.h>

using namespace Qt::StringLiterals;

namespace {

class BaseWeb : public FixtureEtapes {
protected:
    void SetUp() override {
        FixtureEtapes::SetUp();
        EXIGER_SERVEUR_MARIADB();
        EnregistrerEtapesMiseAJour();
        const test::ServeurMariaDB s = test::serveurMariaDB();
        serveur = YavClientSQLServeur;
        YavClientSQLServeur = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        AjouterParametre(QStringLiteral("/UTIL_SQL=") + s.utilisateur);
        AjouterParametre(QStringLiteral("/MDPC_SQL=") + s.motDePasse);
        DataModuleBDDCommun().OublierCompteSysteme();
        // As the program's start-up installs it; the fixture firm is tied to the central database.
        CrochetsYavClient().CabinetLieYavClient = CabinetLieYavClientCommuns;
        ContexteGestion().EnregCabinet.CAB_YAV_CLIENT = u'O';
        executerServeur(QStringLiteral("DROP DATABASE IF EXISTS C_COMPTA"));
        executerServeur(QStringLiteral("CREATE DATABASE C_COMPTA"));
        actif = true;
        compta = cabinet.repCommun + QStringLiteral("/C_COMPTA.MDB");
        // The categories are this test's alone, in place of the generated firm's.
        TJetStore(compta).executer(QStringLiteral("DELETE FROM CATEGORIE"));
    }
    void TearDown() override {
        if (actif) {
            DataModuleBDDCompta().MySQLDatabaseDB_C_COMPTA.Close();
            executerServeur(QStringLiteral("DROP DATABASE IF EXISTS C_COMPTA"));
            DataModuleBDDCommun().OublierCompteSysteme();
            YavClientSQLServeur = serveur;
        }
        FixtureEtapes::TearDown();
    }
    static void connecter(TConnexionMySQL& c) {
        const test::ServeurMariaDB s = test::serveurMariaDB();
        c.Host = s.hote;
        c.Port = s.port;
        c.UserName = s.utilisateur;
        c.Password = s.motDePasse;
        c.Connecter();
    }
    static void executerServeur(const QString& sql) {
        TConnexionMySQL c;
        connecter(c);
        c.Executer(sql.toUtf8());
    }
    // Rows of a query on the server, fields joined by "|".
    static QStringList lignesServeur(const QString& sql) {
        TConnexionMySQL c;
        connecter(c);
        QStringList r;
        MYSQL_RES* resultat = c.Interroger(sql.toUtf8(), false);
        const unsigned n = mysql_num_fields(resultat);
        while (MYSQL_ROW ligne = mysql_fetch_row(resultat)) {
            QStringList champs;
            for (unsigned i = 0; i < n; ++i)
                champs << QString::fromUtf8(ligne[i]);
            r << champs.join(u'|');
        }
        mysql_free_result(resultat);
        return r;
    }
    static std::string texte(const QStringList& l) { return l.join(u'\n').toStdString(); }

    QString serveur, compta;
    bool actif = false;
    test::GardeCrochets<TCrochetsYavClient> crochetsYav{CrochetsYavClient()};
};

// A label holding a quote, an apostrophe and a backslash: the web table equals CATEGORIE after
// the update, and a second run rebuilds it from scratch.
TEST_F(BaseWeb, Categorie) {
    TJetStore c(compta);
    c.executer(QStringLiteral(
        "INSERT INTO CATEGORIE (CAT_LIB, CAT_RACINES, PR_CODE) VALUES ('Achats', '60', 'PCG')"));
    QFile f(cabinet.repBase + QStringLiteral("/donnees.ver"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(UnicodeVersAnsi(u"@CATEGORIE\r\n\r\nCAT_LIB;CAT_RACINES;PR_CODE\r\nAchats;\"601,602\";PCG\r\n"
                            "\"Frais \"\"é\"\" d'a\\b\";\"6064 , 411\";PCG\r\n"_s));
    f.close();
    // hors-description: a web table of another shape, left by an earlier version; the step replaces it.
    executerServeur(QStringLiteral("CREATE TABLE C_COMPTA.categorie (X INT)"));
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajCategorie"), compta));
        const QStringList jet = test::LignesJet(
            compta, QStringLiteral("SELECT CAT_LIB, CAT_RACINES, PR_CODE FROM CATEGORIE ORDER BY CAT_CODE"),
            u'|', QString());
        EXPECT_EQ(texte(jet), texte({u"Achats|601,602|PCG"_s, u"Frais \"é\" d'a\\b|6064,411|PCG"_s}));
        EXPECT_EQ(texte(lignesServeur(QStringLiteral(
                      "SELECT CAT_LIB, CAT_RACINES, PR_CODE FROM C_COMPTA.categorie ORDER BY CAT_CODE"))),
                  texte(jet))
            << passage;
    }
}

// A firm that is not tied gets no copy.
TEST_F(BaseWeb, CategorieSansCabinetLie) {
    QFile f(cabinet.repBase + QStringLiteral("/donnees.ver"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("@CATEGORIE\r\n\r\nCAT_LIB;CAT_RACINES;PR_CODE\r\nAchats;601;PCG\r\n");
    f.close();
    ContexteGestion().EnregCabinet.CAB_YAV_CLIENT = u'N';
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajCategorie"), compta));
    EXPECT_EQ(
        texte(test::LignesJet(compta, QStringLiteral("SELECT CAT_LIB FROM CATEGORIE"), u'|', QString())),
        "Achats");
    EXPECT_EQ(texte(lignesServeur(
                  QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                 "'c_compta'"))),
              "0");
}

// mirf is dropped, created and refilled from MIRF: a word holding ', ", \ and é comes back as
// it was, and a second run gives the same rows.
TEST_F(BaseWeb, MirfMySQL) {
    TJetStore c(compta);
    c.executer(QStringLiteral("DELETE FROM MIRF"));
    c.executer(
        QStringLiteral("INSERT INTO MIRF (MI_TYPE, MI_VALEUR) VALUES ('AVOIR', 'l''avoir \"n\\x\" é'), "
                       "('HT', 'Hors taxe')"));
    // hors-description: a web table of another shape, left by an earlier version; the step replaces it.
    executerServeur(QStringLiteral("CREATE TABLE C_COMPTA.mirf (X INT)"));
    executerServeur(QStringLiteral("INSERT INTO C_COMPTA.mirf VALUES (1)"));
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajMirfMySQL"), compta));
        EXPECT_EQ(texte(lignesServeur(
                      QStringLiteral("SELECT MI_TYPE, MI_VALEUR FROM C_COMPTA.mirf ORDER BY MI_TYPE"))),
                  texte({u"AVOIR|l'avoir \"n\\x\" é"_s, u"HT|Hors taxe"_s}))
            << passage;
    }
}

} // namespace
