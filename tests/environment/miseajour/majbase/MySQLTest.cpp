// The upgrade of a dossier base on the private MariaDB server.
#include "FixtureMAJ.h"

#include "data/U_AccesMoteur.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "generateur/StructuresCabinet.h"
#include "tests/support/Serveur.h"

using namespace test_maj;

namespace {

QString schema() { return QStringLiteral("test_majbase_%1").arg(QCoreApplication::applicationPid()); }

class MiseAJourMySQL : public ::testing::Test {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        enregistrerEtapes();
        EnregistrerMoteurMySQL();
        traces() = {};
        const test::ServeurMariaDB s = test::serveurMariaDB();
        serveur = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        repBase = dossier.fichier(QStringLiteral("Base"));
        QDir().mkpath(repBase);
        ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("maj.rpt"), true));
        repDossier = dossier.fichier(QStringLiteral("AB 0001"));
        QDir().mkpath(repDossier);
        ecrireAnsi(repBase + QStringLiteral("/donnees.ver"), donneesTest);
        // The environment's opening, as the database opening would register it.
        DefinirOuvertureBaseMiseAJour([this](TZuvDataBase& b, const QString& srv, const QString& chemin,
                                             const QString&, const QString& cab, const QString& dos) {
            ouvertures.append(QFileInfo(chemin).fileName() + u'|' + srv + u'|' + cab + u'|' + dos);
            const test::ServeurMariaDB s = test::serveurMariaDB();
            b.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), srv, s.motDePasse, schema() + QStringLiteral(".MDB"),
                          QString(), s.utilisateur);
            b.Open();
        });
        base.Name = QStringLiteral("DB_TEST");
        base.SetDatabaseName(QStringLiteral("DB_TEST"));
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), serveur, s.motDePasse, schema() + QStringLiteral(".MDB"),
                         QString(), s.utilisateur);
        TZuvDAL& m = *base.Moteur();
        AccesMoteur::Executer(m, QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
        AccesMoteur::Executer(m, QStringLiteral("CREATE DATABASE ") + schema());
        const QString S = schema() + u'.';
        for (const QString& sql :
             {QStringLiteral("CREATE TABLE %1VERSION_COMPTA (VER_NUM INT)"),
              QStringLiteral("INSERT INTO %1VERSION_COMPTA (VER_NUM) VALUES (310)"),
              QStringLiteral("CREATE TABLE %1TRACE (TXT VARCHAR(50))"),
              QStringLiteral("CREATE TABLE %1REF (CODE VARCHAR(10) PRIMARY KEY, LIB VARCHAR(50))"),
              QStringLiteral("CREATE TABLE %1U (CODE VARCHAR(10), LIB VARCHAR(50))"),
              QStringLiteral("INSERT INTO %1U (CODE, LIB) VALUES ('1', 'vieux')")})
            AccesMoteur::Executer(m, sql.arg(S));
        // The commons' function tables, as the firm's description makes them.
        for (const generateur::TTableStructure& t : generateur::FamilleBase(QStringLiteral("C_COMMUN")).tables)
            if (qstrcmp(t.nom, "INST_FONCTION") == 0 || qstrcmp(t.nom, "FONCTION") == 0)
                AccesMoteur::Executer(m, generateur::CreationTableMySQL(t, schema()));
        base.Open();
        adrDonnees = AdrSrvDonnees;
        adrDossiers = AdrSrvDossiers;
    }
    void TearDown() override {
        DefinirOuvertureBaseMiseAJour({});
        FermerFichierErreurs();
        if (!base.Moteur() || !test::serveurMariaDB().disponible())
            return;
        AdrSrvDonnees = adrDonnees;
        AdrSrvDossiers = adrDossiers;
        base.Close();
        base.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
    }
    TResultatMiseAJour executer() {
        TMiseAJourBase maj;
        maj.SetBase(QStringLiteral("D_COMPTA"));
        maj.RepBase = repDossier;
        maj.Donnees = repBase + QStringLiteral("/donnees.ver");
        maj.ServeurSQLDossiers = serveur;
        maj.ServeurSQLCommuns = serveur;
        maj.CurrVer = 310;
        return maj.Executer();
    }
    QStringList colonne(const QString& sql) { return test::colonne(base, sql); }

    test::DossierTemporaire dossier;
    QString serveur, repBase, repDossier, adrDonnees, adrDossiers;
    QStringList ouvertures;
    TZuvDataBase base;
};

} // namespace

// SQL lines other than INSERT, UPDATE and DELETE and every DAO line are skipped on a server; the
// others, the data script rows, the function codes and the steps run; VERSION_COMPTA ends at 312.
TEST_F(MiseAJourMySQL, DossierSurServeur) {
    ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"),
               QStringLiteral("D_COMPTA=312\n#311\n"
                              "SQL=ALTER TABLE TRACE ADD COLUMN Z INT\n"
                              "DAO=RENOMMER_TABLE;TRACE;J2\n"
                              "SQL=INSERT INTO TRACE (TXT) VALUES (\"l'un\")\n"
                              "SQL=INSERT INTO ABSENTE (X) VALUES (1)\n"
                              "MAJ=REF\n"
                              "CHG=U\n"
                              "FCT=A2;COD1;Libellé\n"
                              "EXE=TEtapeTest\n"
                              "#312\n"
                              "SQL=UPDATE TRACE SET TXT = 'deux' WHERE TXT = 'l''un'\n"));
    TInterceptionMessages messages;
    EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();

    EXPECT_EQ(colonne(QStringLiteral("SELECT VER_NUM FROM VERSION_COMPTA")), QStringList{QStringLiteral("312")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT TXT FROM TRACE")), QStringList{QStringLiteral("deux")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '") +
                      schema() + QStringLiteral("' AND COLUMN_NAME = 'Z'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT LIB FROM REF ORDER BY CODE")),
              QStringList({QStringLiteral("un; deux"), QStringLiteral("Bé")}));
    EXPECT_EQ(colonne(QStringLiteral("SELECT LIB FROM U")), QStringList{QStringLiteral("NOUVELLE \"VALEUR\"")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT NIV_CODE FROM INST_FONCTION WHERE FONC_CODE = 'COD1'")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT FONC_LIB FROM FONCTION")), QStringList{QStringLiteral("Libellé")});
    EXPECT_FALSE(traces().avecDB);
    EXPECT_TRUE(AnsiVersUnicode(test::lireFichier(NomFichierErreurs()))
                    .contains(QStringLiteral(" -> INSERT INTO ABSENTE (X) VALUES (1)")));
    // The upgrade's component on the dossiers server with the codes read from the path; the
    // commons component on the commons address, which the engine filled from its server.
    ASSERT_GE(ouvertures.size(), 2);
    EXPECT_EQ(ouvertures.first(), QStringLiteral("D_COMPTA.MDB|") + serveur + QStringLiteral("|AB|0001"));
    EXPECT_TRUE(ouvertures.contains(QStringLiteral("C_COMMUN.MDB|") + serveur + QStringLiteral("||")));
    EXPECT_EQ(AdrSrvDossiers, serveur);
    EXPECT_FALSE(QFileInfo::exists(repDossier + QStringLiteral("/D_COMPTA.MAJ")));
}

TEST_F(MiseAJourMySQL, ArretSansEcrireLaVersion) {
    ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"),
               QStringLiteral("D_COMPTA=311\n#311\nSQL=INSERT INTO TRACE (TXT) VALUES (\"avant\")\nMAJ=ABSENTE\n"));
    TInterceptionMessages messages;
    EXPECT_EQ(executer(), TResultatMiseAJour::Interrompue);
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Mise à jour de la base (d_compta), version 311 : "
                                                            "Section \"ABSENTE\" non trouvée ! -> MAJ=ABSENTE")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT VER_NUM FROM VERSION_COMPTA")), QStringList{QStringLiteral("310")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT TXT FROM TRACE")), QStringList{QStringLiteral("avant")});
}

// On a server the version is recorded right after each block: a stop in the second block keeps
// the first one's rows and mark, so the next run starts at the second.
TEST_F(MiseAJourMySQL, ArretApresUnBlocGardeSaMarque) {
    ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"),
               QStringLiteral("D_COMPTA=312\n#311\nSQL=INSERT INTO TRACE (TXT) VALUES (\"311\")\n"
                              "#312\nSQL=INSERT INTO TRACE (TXT) VALUES (\"312\")\nMAJ=ABSENTE\n"));
    TInterceptionMessages messages;
    EXPECT_EQ(executer(), TResultatMiseAJour::Interrompue);
    EXPECT_EQ(colonne(QStringLiteral("SELECT VER_NUM FROM VERSION_COMPTA")), QStringList{QStringLiteral("311")});
    ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"),
               QStringLiteral("D_COMPTA=312\n#311\nSQL=INSERT INTO TRACE (TXT) VALUES (\"311\")\n"
                              "#312\nSQL=INSERT INTO TRACE (TXT) VALUES (\"fin\")\n"));
    EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
    EXPECT_EQ(colonne(QStringLiteral("SELECT TXT FROM TRACE ORDER BY TXT")),
              QStringList({QStringLiteral("311"), QStringLiteral("312"), QStringLiteral("fin")}));
    EXPECT_EQ(colonne(QStringLiteral("SELECT VER_NUM FROM VERSION_COMPTA")), QStringList{QStringLiteral("312")});
}
