// The upgrade of a dossier base on the private MariaDB server.
#include "FixtureMAJ.h"

#include "data/U_AccesMoteur.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "generateur/StructuresCabinet.h"
#include "tests/support/FixtureMiseAJourServeur.h"
#include "tests/support/Serveur.h"

using namespace test_maj;

#include <QtCore/QProcessEnvironment>
#include <csignal>

namespace {

// The test's schema: its own, or in a child process the one its parent named.
QString schema() {
    const QString parent = qEnvironmentVariable("OMBRISEL_TEST_MAJ_SCHEMA");
    return parent.isEmpty() ? QStringLiteral("test_majbase_%1").arg(QCoreApplication::applicationPid())
                            : parent;
}

// A component of its own on the test's schema, as a step opens one (the engine's account, server
// and schema: it works in the upgrade's unit while one is open).
std::unique_ptr<TZuvDataBase> baseDuSchema(const QString& nom) {
    const test::ServeurMariaDB s = test::serveurMariaDB();
    auto b = std::make_unique<TZuvDataBase>();
    b->Name = nom;
    b->SetDatabaseName(nom);
    b->CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                   s.motDePasse, schema() + QStringLiteral(".MDB"), QString(), s.utilisateur);
    b->Open();
    return b;
}

// The points where a child upgrading the base kills itself: each TPointMort line, and the points
// of the steps below, counted in the order the upgrade reaches them; the child dies at the one its
// parent named (none in the parent).
int& pointMortal() {
    static int n = 0;
    return n;
}
void pointMort() {
    static int atteints = 0;
    if (pointMortal() > 0 && ++atteints == pointMortal())
        ::raise(SIGKILL);
}
class TPointMort : public TExecuter {
public:
    void Executer() override { pointMort(); }
};
// A step writing through a component of its own: a row in a block of its own (a point inside the
// block, one after it), then a row on its own.
class TEtapeServeur : public TExecuter {
public:
    void Executer() override {
        const auto db = baseDuSchema(QStringLiteral("DB_MAJ_TEST"));
        {
            TBlocTransactionnel bloc(*db);
            ExecuterSQLDAL(*db, QStringLiteral("INSERT INTO TRACE (TXT) VALUES (\"étape bloc\")"));
            pointMort();
            bloc.Valider();
        }
        pointMort();
        ExecuterSQLDAL(*db, QStringLiteral("INSERT INTO TRACE (TXT) VALUES (\"étape\")"));
    }
};
// A step that changes the structure (the server commits the unit before it) and finds it made when
// it runs again, then writes a row.
class TEtapeStructure : public TExecuter {
public:
    void Executer() override {
        const auto db = baseDuSchema(QStringLiteral("DB_MAJ_TEST"));
        AccesMoteur::EnvoyerRequete(*db->Moteur(),
                                    QStringLiteral("ALTER TABLE TRACE ADD COLUMN IF NOT EXISTS Z INT"));
        pointMort();
        ExecuterSQLDAL(*db, QStringLiteral("INSERT INTO TRACE (TXT) VALUES (\"structure\")"));
    }
};

void enregistrerEtapesServeur() {
    enregistrerEtapes();
    EnregistrerMoteurMySQL();
    EnregistrerClasseExecuter<TPointMort>(QStringLiteral("TPointMort"));
    EnregistrerClasseExecuter<TEtapeServeur>(QStringLiteral("TEtapeServeur"));
    EnregistrerClasseExecuter<TEtapeStructure>(QStringLiteral("TEtapeStructure"));
}

// The engine's components on the test's schema, as the database opening gives them.
void definirOuvertureSchema(QStringList* ouvertures) {
    DefinirOuvertureBaseMiseAJour([ouvertures](TZuvDataBase& b, const TEmplacementBase& e, const QString&) {
        if (ouvertures)
            ouvertures->append(QFileInfo(e.Chemin).fileName() + u'|' + e.Serveur + u'|' + e.CodeCabinet +
                               u'|' + e.CodeDossier);
        const test::ServeurMariaDB s = test::serveurMariaDB();
        b.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), e.Serveur, s.motDePasse,
                      schema() + QStringLiteral(".MDB"), QString(), s.utilisateur);
        b.Open();
    });
}

// The dossier base on the server, as the opening that runs its upgrade reaches it (the commons on
// the same server).
TResultatMiseAJour executerDossierServeur(const QString& repBase, const QString& repDossier,
                                          const QString& serveur) {
    AdrSrvDonnees = AdrSrvDossiers = serveur;
    TMiseAJourBase maj;
    maj.Donnees = repBase + QStringLiteral("/donnees.ver");
    maj.Emplacement = EmplacementBase(repDossier + QStringLiteral("/D_COMPTA.MDB"));
    maj.CurrVer = 310;
    return maj.Executer();
}

class MiseAJourMySQL : public test::FixtureMiseAJourServeur {
protected:
    MiseAJourMySQL() : FixtureMiseAJourServeur(schema(), QStringLiteral("maj.rpt")) {}
    void SetUp() override {
        FixtureMiseAJourServeur::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        enregistrerEtapesServeur();
        traces() = {};
        repDossier = dossier.fichier(QStringLiteral("AB 0001"));
        QDir().mkpath(repDossier);
        ecrireAnsi(repBase + QStringLiteral("/donnees.ver"), donneesTest);
        // The environment's opening, as the database opening would register it.
        definirOuvertureSchema(&ouvertures);
        TZuvDAL& m = creerBase();
        AccesMoteur::Executer(m, QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
        AccesMoteur::Executer(m, QStringLiteral("CREATE DATABASE ") + schema());
        const QString S = schema() + u'.';
        for (const QString& sql :
             {QStringLiteral("CREATE TABLE %1VERSION_COMPTA (VER_NUM INT)"),
              QStringLiteral("INSERT INTO %1VERSION_COMPTA (VER_NUM) VALUES (310)"),
              QStringLiteral("CREATE TABLE %1TRACE (TXT VARCHAR(50))"),
              QStringLiteral("CREATE TABLE %1COMPTEUR (N INT)"),
              QStringLiteral("INSERT INTO %1COMPTEUR (N) VALUES (0)"),
              QStringLiteral("CREATE TABLE %1REF (CODE VARCHAR(10) PRIMARY KEY, LIB VARCHAR(50))"),
              QStringLiteral("CREATE TABLE %1U (CODE VARCHAR(10), LIB VARCHAR(50))"),
              QStringLiteral("INSERT INTO %1U (CODE, LIB) VALUES ('1', 'vieux')")})
            AccesMoteur::Executer(m, sql.arg(S));
        // The commons' function tables, as the firm's description makes them.
        for (const generateur::TTableStructure& t :
             generateur::FamilleBase(QStringLiteral("C_COMMUN")).tables)
            if (qstrcmp(t.nom, "INST_FONCTION") == 0 || qstrcmp(t.nom, "FONCTION") == 0)
                AccesMoteur::Executer(m, generateur::CreationTableMySQL(t, schema()));
        ouvrirBase();
    }
    TResultatMiseAJour executer() { return executerDossierServeur(repBase, repDossier, serveur); }
    QStringList colonne(const QString& sql) { return test::colonne(base, sql); }

    QString repDossier;
    QStringList ouvertures;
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

    EXPECT_EQ(colonne(QStringLiteral("SELECT VER_NUM FROM VERSION_COMPTA")),
              QStringList{QStringLiteral("312")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT TXT FROM TRACE")), QStringList{QStringLiteral("deux")});
    EXPECT_EQ(
        colonne(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '") +
                schema() + QStringLiteral("' AND COLUMN_NAME = 'Z'")),
        QStringList{QStringLiteral("0")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT LIB FROM REF ORDER BY CODE")),
              QStringList({QStringLiteral("un; deux"), QStringLiteral("Bé")}));
    EXPECT_EQ(colonne(QStringLiteral("SELECT LIB FROM U")),
              QStringList{QStringLiteral("NOUVELLE \"VALEUR\"")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT NIV_CODE FROM INST_FONCTION WHERE FONC_CODE = 'COD1'")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT FONC_LIB FROM FONCTION")),
              QStringList{QStringLiteral("Libellé")});
    EXPECT_FALSE(traces().avecDB);
    EXPECT_TRUE(AnsiVersUnicode(test::lireFichier(NomFichierErreurs()))
                    .contains(QStringLiteral(" -> INSERT INTO ABSENTE (X) VALUES (1)")));
    // The upgrade's component on the dossiers server with the codes read from the path; the
    // commons component on the commons address.
    ASSERT_GE(ouvertures.size(), 2);
    EXPECT_EQ(ouvertures.first(), QStringLiteral("D_COMPTA.MDB|") + serveur + QStringLiteral("|AB|0001"));
    EXPECT_TRUE(ouvertures.contains(QStringLiteral("C_COMMUN.MDB|") + serveur + QStringLiteral("||")));
    EXPECT_FALSE(QFileInfo::exists(repDossier + QStringLiteral("/D_COMPTA.MAJ")));
}

TEST_F(MiseAJourMySQL, ArretSansEcrireLaVersion) {
    ecrireAnsi(
        repBase + QStringLiteral("/DB_D_COMPTA.ver"),
        QStringLiteral("D_COMPTA=311\n#311\nSQL=INSERT INTO TRACE (TXT) VALUES (\"avant\")\nMAJ=ABSENTE\n"));
    TInterceptionMessages messages;
    EXPECT_EQ(executer(), TResultatMiseAJour::Interrompue);
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Mise à jour de la base (d_compta), version 311 : "
                                         "Section \"ABSENTE\" non trouvée ! -> MAJ=ABSENTE")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT VER_NUM FROM VERSION_COMPTA")),
              QStringList{QStringLiteral("310")});
    EXPECT_EQ(colonne(QStringLiteral("SELECT TXT FROM TRACE")), QStringList());
}

// On a server each block is one unit with its version mark: a stop in the second block keeps the
// first one's rows and mark and none of the second's, so the next run starts at the second.
TEST_F(MiseAJourMySQL, ArretApresUnBlocGardeSaMarque) {
    ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"),
               QStringLiteral("D_COMPTA=312\n#311\nSQL=INSERT INTO TRACE (TXT) VALUES (\"311\")\n"
                              "#312\nSQL=INSERT INTO TRACE (TXT) VALUES (\"312\")\nMAJ=ABSENTE\n"));
    TInterceptionMessages messages;
    EXPECT_EQ(executer(), TResultatMiseAJour::Interrompue);
    EXPECT_EQ(colonne(QStringLiteral("SELECT VER_NUM FROM VERSION_COMPTA")),
              QStringList{QStringLiteral("311")});
    ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"),
               QStringLiteral("D_COMPTA=312\n#311\nSQL=INSERT INTO TRACE (TXT) VALUES (\"311\")\n"
                              "#312\nSQL=INSERT INTO TRACE (TXT) VALUES (\"fin\")\n"));
    EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
    EXPECT_EQ(colonne(QStringLiteral("SELECT TXT FROM TRACE ORDER BY TXT")),
              QStringList({QStringLiteral("311"), QStringLiteral("fin")}));
    EXPECT_EQ(colonne(QStringLiteral("SELECT VER_NUM FROM VERSION_COMPTA")),
              QStringList{QStringLiteral("312")});
}

// The child side: "repBase|repDossier|serveur|point" upgrades the dossier base of its parent's
// schema and kills itself at the point named.
TEST(ProcessusEnfantMAJServeur, Role) {
    const QStringList role = qEnvironmentVariable("OMBRISEL_TEST_MAJ_SERVEUR").split(u'|');
    if (role.size() < 4)
        return; // not started as a child
    enregistrerEtapesServeur();
    ModifierParametre(QStringLiteral("/REPBASE="), role.at(0), QStringLiteral("="));
    definirOuvertureSchema(nullptr);
    pointMortal() = role.at(3).toInt();
    TInterceptionMessages messages;
    executerDossierServeur(role.at(0), role.at(1), role.at(2));
    ADD_FAILURE() << "the upgrade did not reach point " << pointMortal();
}

// A process killed at any point of an upgrade on a server: between the statements of a block,
// inside a step, inside the step's own block, after a change of structure. The block it was in is
// whole or absent (its rows, the step's and its version mark together), the blocks before stand
// marked; the next upgrade completes the script with each effect applied once (the counter that
// an SQL= line raises at 1, every row once).
TEST_F(MiseAJourMySQL, ProcessusTueDansUnBloc) {
    ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"),
               QStringLiteral("D_COMPTA=312\n"
                              "#311\n"
                              "SQL=INSERT INTO TRACE (TXT) VALUES (\"311\")\n"
                              "EXE=TPointMort\n" // 1: after an SQL= line
                              "SQL=UPDATE COMPTEUR SET N = N + 1\n"
                              "EXE=TEtapeServeur\n" // 2: inside its block, 3: after it
                              "EXE=TPointMort\n"    // 4: after the step
                              "#312\n"
                              "SQL=INSERT INTO TRACE (TXT) VALUES (\"312\")\n"
                              "SQL=UPDATE COMPTEUR SET N = N + 10\n"
                              "EXE=TEtapeStructure\n" // 5: after its change of structure
                              "SQL=INSERT INTO TRACE (TXT) VALUES (\"fin\")\n"
                              "EXE=TPointMort\n")); // 6: the block's last line
    const QStringList bloc311 = {QStringLiteral("311"), QStringLiteral("étape"),
                                 QStringLiteral("étape bloc")};
    struct Cas {
        int point;
        QString version;
        QStringList lignes; // TRACE once the child died
        QString compteur;
    };
    const QList<Cas> cas = {
        {1, QStringLiteral("310"), {}, QStringLiteral("0")},
        {2, QStringLiteral("310"), {}, QStringLiteral("0")},
        {3, QStringLiteral("310"), {}, QStringLiteral("0")},
        {4, QStringLiteral("310"), {}, QStringLiteral("0")},
        // The change of structure committed the lines before it with the point they reached; what
        // followed it in the block is rolled back.
        {5, QStringLiteral("311"), bloc311 + QStringList{QStringLiteral("312")}, QStringLiteral("11")},
        {6, QStringLiteral("311"), bloc311 + QStringList{QStringLiteral("312")}, QStringLiteral("11")},
    };
    const QString S = schema() + u'.';
    auto trace = [this] {
        QStringList t = colonne(QStringLiteral("SELECT TXT FROM TRACE"));
        t.sort();
        return t;
    };
    for (Cas c : cas) {
        SCOPED_TRACE(c.point);
        c.lignes.sort();
        for (const QString& sql :
             {QStringLiteral("DELETE FROM %1TRACE"), QStringLiteral("UPDATE %1COMPTEUR SET N = 0"),
              QStringLiteral("DELETE FROM %1VERSION_COMPTA"),
              QStringLiteral("INSERT INTO %1VERSION_COMPTA (VER_NUM) VALUES (310)"),
              QStringLiteral("ALTER TABLE %1TRACE DROP COLUMN IF EXISTS Z")})
            AccesMoteur::Executer(*base.Moteur(), sql.arg(S));
        QProcess enfant;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMBRISEL_TEST_MAJ_SERVEUR"),
                   QStringList{repBase, repDossier, serveur, QString::number(c.point)}.join(u'|'));
        env.insert(QStringLiteral("OMBRISEL_TEST_MAJ_SCHEMA"), schema());
        enfant.setProcessEnvironment(env);
        enfant.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        enfant.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=ProcessusEnfantMAJServeur.Role")});
        ASSERT_TRUE(enfant.waitForFinished(60000));
        ASSERT_EQ(enfant.exitStatus(), QProcess::CrashExit);

        EXPECT_EQ(colonne(QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION_COMPTA")), QStringList{c.version});
        EXPECT_EQ(trace(), c.lignes);
        EXPECT_EQ(colonne(QStringLiteral("SELECT N FROM COMPTEUR")), QStringList{c.compteur});

        TInterceptionMessages messages;
        EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
        EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
        EXPECT_EQ(colonne(QStringLiteral("SELECT VER_NUM FROM VERSION_COMPTA")),
                  QStringList{QStringLiteral("312")});
        EXPECT_EQ(trace(), QStringList({QStringLiteral("311"), QStringLiteral("312"), QStringLiteral("fin"),
                                        QStringLiteral("structure"), QStringLiteral("étape"),
                                        QStringLiteral("étape bloc")}));
        EXPECT_EQ(colonne(QStringLiteral("SELECT N FROM COMPTEUR")), QStringList{QStringLiteral("11")});
    }
}
