// Opening of the firm's bases: engine choice, structure file, reference copies, version check and
// upgrade of a Jet-store base and of a MariaDB schema.
#include "data/U_AccesMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_EmplacementBase.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/environment/support/FichiersEtBases.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/Serveur.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The file of the base's Jet engine; empty for another engine.
QString sourceJet(TZuvDAL* moteur) {
    QString source;
    AccesMoteur::SourceJet(moteur, source);
    return source;
}

using test::colonne;
using test::creerBase;
using test::ecrireAnsi;

// The first line gives the version to reach and the #311 section holds the step leading to it. A
// base at 310 therefore gains one row in TRACE, and that row is how the tests tell whether the
// script has run.
const QString kScript =
    QStringLiteral("D_COMPTA=311\n#311\nSQL=INSERT INTO TRACE (TXT) VALUES ('ajout 311')\n");

// A firm: the Base folder with the scripts, a commons folder, the local application folder, and
// the settings restored afterwards.
class Cabinet : public ::testing::Test {
protected:
    void SetUp() override {
        EnregistrerCoucheDonnees();
        // Leaves only the program path, so that no switch from an earlier test remains; it has to
        // come before /REPBASE= is added.
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        repBase = dossier.fichier(QStringLiteral("Base"));
        QDir().mkpath(repBase);
        ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
        // Has no entry for D_COMPTA, so an upgrade can only come from the .ver file that a test
        // writes itself.
        ecrireAnsi(repBase + QStringLiteral("/donnees.ver"), QStringLiteral("; rien\n@FIN\n"));
        // The journal goes into the test's own folder, where journal() reads it back.
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("initbdd.rpt"), true));
        repDossier = dossier.fichier(QStringLiteral("AB 0001"));
        QDir().mkpath(repDossier);
        // Local copies of the reference bases are made under APPDATA, which is moved here into the
        // temporary folder.
        qputenv("APPDATA", dossier.fichier(QStringLiteral("appdata")).toUtf8());
        // These are globals of the program: they are saved first, then the addresses are emptied,
        // which means bases kept as files until a test decides otherwise.
        adrDonnees = AdrSrvDonnees;
        adrDossiers = AdrSrvDossiers;
        repCommun = RepCommun;
        AdrSrvDonnees.clear();
        AdrSrvDossiers.clear();
    }
    void TearDown() override {
        // The journal lies in the temporary folder, which is only destroyed with the fixture,
        // after this method.
        FermerFichierErreurs();
        AdrSrvDonnees = adrDonnees;
        AdrSrvDossiers = adrDossiers;
        RepCommun = repCommun;
        AppliEnCours = 0;
        qunsetenv("APPDATA");
        qunsetenv("USERPROFILE");
        // The hooks belong to the whole process, and some tests install lambdas that capture their
        // local variables by reference. They must be emptied here, or a later test could call one
        // whose variables are gone.
        DefinirBaseDossierSurServeur({});
        DefinirNomSchemaBase({});
        DefinirCompteSystemeServeurs({});
        DefinirOuvertureBaseMiseAJour({});
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    }
    QString journal() { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }

    test::DossierTemporaire dossier;
    QString repBase, repDossier, adrDonnees, adrDossiers, repCommun;
};

// ---- Engine choice ----

struct CasMoteur {
    const char* base;
    const char* adrDonnees;
    const char* adrDossiers;
    bool surServeur;     // the dossier has its base on the dossiers server
    const char* dossier; // code given; empty: the current dossier
    TGenreMoteur attendu;
    bool enFichiers = true; // the dossier keeps the base's family as files of its folder
};

class ChoixMoteur : public Cabinet, public ::testing::WithParamInterface<CasMoteur> {};

TEST_P(ChoixMoteur, SelonNomEtAdresse) {
    const CasMoteur& c = GetParam();
    AdrSrvDonnees = QString::fromUtf8(c.adrDonnees);
    AdrSrvDossiers = QString::fromUtf8(c.adrDossiers);
    QStringList demandes;
    // Keeps a trace of each question and answers from the table, so both the choice of engine and
    // the question asked can be checked.
    DefinirBaseDossierSurServeur([&](const QString& nom, const QString& code) {
        demandes << nom + u'|' + code;
        return c.surServeur;
    });
    // The path is first reduced to the base name. For /f/AB 0001/d_compta.mdb the question
    // recorded must be D_COMPTA|0002, in upper case and without extension.
    const TClasseMoteur* classe = ClasseMoteurBase(NomBaseInitBDD(QString::fromUtf8(c.base)),
                                                   QString::fromUtf8(c.dossier), c.enFichiers);
    ASSERT_NE(classe, nullptr);
    EXPECT_EQ(classe->genre, c.attendu) << c.base << " " << c.adrDonnees << " " << c.adrDossiers;
    // Only a dossier base the server could hold asks where the dossier is, with the code given.
    if (!demandes.isEmpty()) {
        EXPECT_EQ(demandes, QStringList{QStringLiteral("D_COMPTA|") + QString::fromUtf8(c.dossier)});
    }
}

// C_PLAQCD, C_GRCD and C_PAIECD stay in files even with a server address. C_COMMUN follows the
// data address: empty gives Jet, an http or https prefix in any case gives the web service,
// anything else MySQL. D_COMPTA follows the dossiers address and ignores the data one. With a
// plain address it goes to MySQL if the dossier is on the server, or if it does not keep this
// family as files; otherwise it stays in Jet. With a web address it goes to the web service even
// when the dossier is not on the server.
INSTANTIATE_TEST_SUITE_P(
    Table, ChoixMoteur,
    ::testing::Values(
        CasMoteur{"/f/AB 0001/D_COMPTA.MDB", "", "", true, "0001", TGenreMoteur::Jet},
        CasMoteur{"/f/Commun/C_COMMUN.MDB", "", "", true, "", TGenreMoteur::Jet},
        CasMoteur{"/f/Commun/c_commun.mdb", "srv:3307", "", false, "", TGenreMoteur::MySQL},
        CasMoteur{"/f/Commun/C_COMMUN.MDB", "https://donnees.example", "", false, "",
                  TGenreMoteur::WebService},
        CasMoteur{"/f/Commun/C_COMMUN.MDB", "HtTp://donnees", "", false, "", TGenreMoteur::WebService},
        CasMoteur{"/f/Commun/C_PLAQCD.DB", "srv", "", false, "", TGenreMoteur::SQLite},
        CasMoteur{"/f/Commun/c_grcd.db", "", "", false, "", TGenreMoteur::SQLite},
        CasMoteur{"/f/Commun/C_PAIECD.MDB", "srv", "srv", true, "", TGenreMoteur::Jet},
        CasMoteur{"/f/AB 0001/D_COMPTA.MDB", "srv", "dossiers:3306", true, "0001", TGenreMoteur::MySQL},
        CasMoteur{"/f/AB 0001/d_compta.mdb", "srv", "dossiers", false, "0002", TGenreMoteur::Jet},
        CasMoteur{"/f/AB 0001/D_COMPTA.MDB", "srv", "dossiers", false, "0002", TGenreMoteur::MySQL, false},
        CasMoteur{"/f/AB 0001/D_COMPTA.MDB", "srv", "", true, "0001", TGenreMoteur::Jet},
        CasMoteur{"/f/AB 0001/D_COMPTA.MDB", "", "https://dossiers", false, "0001",
                  TGenreMoteur::WebService}));

// The description file of a server base follows the base's schema: a payroll vintage's is
// "sepaie.ini" (not named after its year), the accounting bases share "compta.ini".
TEST_F(Cabinet, FichierDescriptionSelonSchema) {
    // No dossier code is passed, since the description file is the same for all the dossiers of a
    // family.
    const std::pair<const char*, const char*> cas[] = {
        {"D_COMPTA", "compta.ini"},   {"D_REVISION", "compta.ini"}, {"D_PAIE2023", "sepaie.ini"},
        {"d_paie2019", "sepaie.ini"}, {"D_DSN", "dsn.ini"},         {"C_COMMUN", "prod_commun.ini"}};
    for (const auto& [base, fichier] : cas)
        EXPECT_EQ(FichierDescriptionBase(QString::fromLatin1(base)),
                  repBase + u'/' + QString::fromLatin1(fichier))
            << base;
}

// A missing file and a server without address are refused clearly.
TEST_F(Cabinet, MoteursAbsentsEtAdresseManquante) {
    struct Cas {
        QString chemin, adrDonnees, adrDossiers, message;
    };
    // The first case is a plain missing file. The second has a dossiers address, so a server is
    // chosen, but the opening also needs the data address and refuses without it. The third has no
    // dossiers address, so the base is looked for as a file although the hook below places it on
    // the server.
    const QList<Cas> cas = {
        {dossier.fichier(QStringLiteral("C_GRCD.DB")), QString(), QString(),
         QStringLiteral("Fichier \"%1\" absent !").arg(dossier.fichier(QStringLiteral("C_GRCD.DB")))},
        {QStringLiteral("D_COMPTA.MDB"), QString(), QStringLiteral("dossiers:3306"),
         QStringLiteral("Adresse du serveur de données n'a pas été renseignée !")},
        {repDossier + QStringLiteral("/D_IMMO.MDB"), QString(), QString(),
         QStringLiteral("Fichier \"%1/D_IMMO.MDB\" absent !").arg(repDossier)},
    };
    DefinirBaseDossierSurServeur([](const QString&, const QString&) { return true; });
    for (const Cas& c : cas) {
        AdrSrvDonnees = c.adrDonnees;
        AdrSrvDossiers = c.adrDossiers;
        // A new component for each case, so no engine left by the previous one can affect the
        // result.
        TZuvDataBase base;
        base.SetDatabaseName(QStringLiteral("DB_X"));
        try {
            InitBDD(&base, c.chemin, false);
            ADD_FAILURE() << c.chemin.toStdString();
        } catch (const std::exception& e) {
            EXPECT_EQ(MessageException(e), c.message);
        }
        EXPECT_FALSE(base.Connected());
    }
    // Without a component InitBDD throws, whereas InitBDDOuQuitter returns quietly, as the end of
    // the next test shows.
    EXPECT_THROW(InitBDD(nullptr, QStringLiteral("x.mdb"), false), EGestion);
}

// The wrappers that end the program: the failure is logged and shown, then the end is asked.
TEST_F(Cabinet, OuvertureOuFin) {
    const QString absent = repDossier + QStringLiteral("/TEMP.MDB");
    TZuvDataBase base;
    for (const bool locale : {false, true}) {
        // The request to end is kept for the whole process: without this the second pass would
        // find the one left by the first.
        AnnulerFinApplication();
        // Catches the messages instead of showing them, which would block the test.
        TInterceptionMessages messages(mrCancel);
        // EAbort is what the caller sees; the real cause is only found in the messages and the
        // journal.
        EXPECT_THROW(locale ? InitBDDLocale(&base, absent, false) : InitBDDOuQuitter(&base, absent, false),
                     EAbort);
        EXPECT_TRUE(FinApplicationDemandee());
        // The general message naming the file comes first, then the cause. Both are indexed below,
        // hence the assertion that stops the test.
        ASSERT_GE(messages.Textes().size(), 2);
        EXPECT_EQ(messages.Textes().first(),
                  QStringLiteral("Erreur lors de la connexion à la base de données !\r\nFichier : \"%1\"")
                      .arg(absent));
        EXPECT_TRUE(messages.Textes().at(1).contains(QStringLiteral("Fichier \"%1\" absent !").arg(absent)));
    }
    // Withdraws the request made by the last pass so that it does not reach the following tests.
    AnnulerFinApplication();
    EXPECT_TRUE(journal().contains(QStringLiteral("Connexion JET !")));
    InitBDDOuQuitter(nullptr, absent, false);
}

// ---- Jet-store bases ----

class BaseJet : public Cabinet {
protected:
    void SetUp() override {
        // Comes first because the path below is built from repDossier.
        Cabinet::SetUp();
        chemin = repDossier + QStringLiteral("/D_COMPTA.MDB");
        // The firm's dossier base at version 310, with the table the upgrade script writes.
        TJetStore s = test::creerBaseFamille(QStringLiteral("D_COMPTA"), chemin);
        // One step below the 311 of kScript, so that exactly one upgrade step is due.
        s.executer(QStringLiteral("UPDATE VERSION SET VER_NUM = 310"));
        s.executer(QStringLiteral("CREATE TABLE TRACE (TXT TEXT(50))"));
        base.SetDatabaseName(QStringLiteral("DB_D_COMPTA_TEST"));
    }
    QString chemin;
    TZuvDataBase base;
};

// The version check upgrades the base through the script, then the base is open on the file
// named without regard to case; the structure file falls back to "DB_" + the base name.
TEST_F(BaseJet, OuvertureAvecMiseAJour) {
    ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"), kScript);
    TInterceptionMessages messages;
    // The name is given in lower case while the file on disk is in upper case; the source read
    // back below must be the real path.
    InitBDD(&base, repDossier + QStringLiteral("/d_compta.mdb"), true);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    ASSERT_TRUE(base.Connected());
    // No structure file has been written, yet the name is set. It comes from the base name
    // D_COMPTA and not from the component's own name, DB_D_COMPTA_TEST.
    EXPECT_EQ(base.NomFichierStruct(), QStringLiteral("DB_D_COMPTA.STRUCT"));
    EXPECT_EQ(base.RepertoireStructure(), repBase);
    QString source;
    ASSERT_TRUE(AccesMoteur::SourceJet(base.Moteur(), source));
    EXPECT_EQ(source, chemin);
    // The script only writes to TRACE, so the move to 311 is recorded by the upgrade itself.
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION")),
              QStringList{QStringLiteral("311")});
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT TXT FROM TRACE")),
              QStringList{QStringLiteral("ajout 311")});
}

// Without the check, with a version 0, or without script, nothing is upgraded and the base opens.
TEST_F(BaseJet, SansMiseAJour) {
    ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"), kScript);
    {
        TInterceptionMessages messages;
        // The script is there and the base is due for it, so only the false argument keeps the
        // upgrade from running.
        InitBDD(&base, chemin, false);
        EXPECT_TRUE(base.Connected());
        EXPECT_TRUE(messages.Textes().isEmpty());
    }
    base.Close();
    // Drops the engine as well as the connection, so the next opening has to build a new one.
    base.SetMoteur(nullptr);
    // With no row left the version counts as 0: one warning is shown, the script is left alone and
    // the base still opens.
    TJetStore(chemin).executer(QStringLiteral("DELETE FROM VERSION"));
    {
        TInterceptionMessages messages;
        InitBDD(&base, chemin, true);
        EXPECT_TRUE(base.Connected());
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_TRUE(messages.Textes().first().startsWith(
            QStringLiteral("Numéro de version de base de données erroné")));
    }
    base.Close();
    // Back to 310, so that the missing script is now the only reason for not upgrading.
    TJetStore(chemin).executer(QStringLiteral("INSERT INTO VERSION (VER_NUM) VALUES (310)"));
    QFile::remove(repBase + QStringLiteral("/DB_D_COMPTA.ver"));
    InitBDD(&base, chemin, true);
    EXPECT_TRUE(base.Connected());
    // The journal names both script files in the order specific then general, even though
    // donnees.ver exists without an entry for this base.
    EXPECT_TRUE(journal().contains(
        QStringLiteral("InitBDD : (%1/DB_D_COMPTA.ver/%1/donnees.ver) non trouvé !").arg(repBase)))
        << journal().toStdString();
    base.Close();
    // Covers the three openings at once: a single run of the script would have left a row. The
    // component is closed first, as this reads the file directly.
    EXPECT_TRUE(colonne(chemin, QStringLiteral("SELECT TXT FROM TRACE")).isEmpty());
}

// In client-access mode a base older than its structure file is pointed out once per run; the
// upgrade still runs.
TEST_F(BaseJet, AvertissementAccesClient) {
    ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"), kScript);
    // The structure is at 312 and the script stops at 311, so the base is still behind at the
    // second opening. Only the flag then prevents a second warning.
    ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.STRUCT"),
               QStringLiteral("#STRUCTURE VERSION: 312\nTRACE;TXT;VARCHAR;50;O;N;\n#INDEX\n"));
    AccesDastel = true;
    // Kept for the whole run of the program, so it is reset in case an earlier test has already
    // caused the warning.
    AvertissementStructureAffiche = false;
    TInterceptionMessages messages;
    InitBDD(&base, chemin, true);
    base.Close();
    InitBDD(&base, chemin, true);
    // Restored before the first assertion, since a failing ASSERT leaves the test at once and
    // would leave the mode on.
    AccesDastel = false;
    ASSERT_EQ(messages.Textes().size(), 1);
    EXPECT_TRUE(messages.Textes().first().startsWith(
        QStringLiteral("Le logiciel a détecté qu'une mise à jour de Comptabilité Vantor est nécessaire")));
    EXPECT_TRUE(AvertissementStructureAffiche);
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION")),
              QStringList{QStringLiteral("311")});
}

// The structure file is looked for at every opening of a reused component, by either entry: found
// whatever its case, missing, then back with another content.
TEST_F(BaseJet, StructureSuivieDOuvertureEnOuverture) {
    // The second entry receives the path directly, without the search that InitBDD makes; both
    // must refresh the structure information.
    const std::function<void(TZuvDataBase&)> ouvertures[] = {
        [this](TZuvDataBase& b) { InitBDD(&b, chemin, false); },
        [this](TZuvDataBase& b) { InitBDDFichierTrouve(&b, chemin, QString(), QString()); },
    };
    for (const auto& ouvrir : ouvertures) {
        TZuvDataBase b;
        b.SetDatabaseName(QStringLiteral("D_COMPTA"));
        const QString minuscules = repBase + QStringLiteral("/db_d_compta.struct");
        ecrireAnsi(minuscules, QStringLiteral("#STRUCTURE VERSION: 7\nTRACE;TXT;VARCHAR;50;O;N;\n"));
        // The versions expected in turn are 7, 7 again with nothing changed, -1 once the file is
        // removed, then 8 from a new file in upper case. A value remembered from the previous
        // opening would fail at the third or fourth step.
        const struct {
            std::function<void()> avant;
            int version;
        } etapes[] = {
            {[] {}, 7},
            {[] {}, 7},
            {[&] { ASSERT_TRUE(QFile::remove(minuscules)); }, -1},
            {[&] {
                 ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.STRUCT"),
                            QStringLiteral("#STRUCTURE VERSION: 8\n"));
             },
             8},
        };
        int n = 0;
        for (const auto& e : etapes) {
            // Adds the step number to the failure messages, as the same checks are run for each
            // step.
            SCOPED_TRACE(++n);
            e.avant();
            b.Close();
            ouvrir(b);
            ASSERT_TRUE(b.Connected());
            EXPECT_EQ(sourceJet(b.Moteur()), chemin);
            // The name stays the same whether the file is found in lower case, missing or found in
            // upper case; only the version tells them apart.
            EXPECT_EQ(b.NomFichierStruct(), QStringLiteral("DB_D_COMPTA.STRUCT"));
            EXPECT_EQ(b.NumVersionFichierStruct(), e.version);
        }
        b.Close();
        // The second entry must start with the lower-case file alone; if this one stayed, version
        // 8 could be read where 7 is expected.
        QFile::remove(repBase + QStringLiteral("/DB_D_COMPTA.STRUCT"));
    }
}

// A closed component keeps its engine only while it points at the same file.
TEST_F(BaseJet, MoteurRemplaceQuandLeFichierChange) {
    InitBDD(&base, chemin, false);
    // Kept only to compare addresses; it is not used to reach the engine once the component has
    // moved on.
    TZuvDAL* premier = base.Moteur();
    base.Close();
    InitBDD(&base, chemin, false);
    EXPECT_EQ(base.Moteur(), premier);
    base.Close();
    const QString autre = repDossier + QStringLiteral("/D_IMMO.MDB");
    creerBase(autre, {QStringLiteral("CREATE TABLE T (A INTEGER)")});
    InitBDD(&base, autre, false);
    // The path is compared rather than the address, because a new engine could be allocated where
    // the old one was.
    EXPECT_EQ(sourceJet(base.Moteur()), autre);
}

// ---- Reference copies ----

class BaseReference : public Cabinet {
protected:
    void SetUp() override {
        Cabinet::SetUp();
        // The application in use decides the folder of the local copy, ComptabiliteVantor in the
        // path below.
        AppliEnCours = aCompta;
        RepCommun = dossier.fichier(QStringLiteral("Commun"));
        livre = RepCommun + QStringLiteral("/C_PAIECD.MDB");
        creerBase(livre, {QStringLiteral("CREATE TABLE T (A INTEGER)")});
        local = dossier.fichier(QStringLiteral("appdata/DAREDUDARERA/ComptabiliteVantor/C_PAIECD.MDB"));
        // A profile folder that does not contain the shipped base: when it does, the base is used
        // in place and no copy is made.
        qputenv("USERPROFILE", dossier.fichier(QStringLiteral("profil")).toUtf8());
    }
    QString source() { return sourceJet(base.Moteur()); }
    // Identifies the file itself, not its content: the same number before and after means that it
    // was not deleted and made again. Returns 0 when the file does not exist.
    static ino_t inode(const QString& f) {
        struct stat st {};
        return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? st.st_ino : 0;
    }
    QString livre, local;
    TZuvDataBase base;
};

// The local copy is made once, kept while its MD5 matches, and its stale twin goes.
TEST_F(BaseReference, CopieLocale) {
    base.SetDatabaseName(QStringLiteral("DB_C_PAIECD"));
    InitBDD(&base, livre, false);
    EXPECT_EQ(source(), local);
    base.Close();
    const ino_t premiere = inode(local);
    // A file of the same name with the other extension, left beside the copy; the next opening
    // must remove it while keeping the copy.
    ecrireAnsi(QFileInfo(local).path() + QStringLiteral("/C_PAIECD.DB"), QStringLiteral("ancien"));
    InitBDD(&base, livre, false);
    EXPECT_EQ(inode(local), premiere);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(local).path() + QStringLiteral("/C_PAIECD.DB")));
    base.Close();
    // A changed shipped base is copied again.
    TJetStore(livre).executer(QStringLiteral("CREATE TABLE U (B INTEGER)"));
    // The MD5 of the shipped file no longer matches that of the copy, which forces a new one.
    InitBDD(&base, livre, false);
    // Table U exists only in the changed base, so this query can only succeed on a fresh copy.
    EXPECT_TRUE(colonne(base, QStringLiteral("SELECT COUNT(*) FROM U")) == QStringList{QStringLiteral("0")});
}

// Inside the profile, with "/BASECDLOCALE-" or when the copy fails: the shipped file; with
// "/REPCOMMUNCD=": that folder.
TEST_F(BaseReference, SansCopie) {
    // The whole test folder becomes the profile, so the shipped base now lies inside it.
    qputenv("USERPROFILE", dossier.chemin().toUtf8());
    InitBDD(&base, livre, false);
    EXPECT_EQ(source(), livre);
    base.Close();
    // Back to a profile elsewhere, so that the switch alone explains the absence of a copy.
    qputenv("USERPROFILE", dossier.fichier(QStringLiteral("profil")).toUtf8());
    AjouterParametre(QStringLiteral("/BASECDLOCALE-"));
    InitBDD(&base, livre, false);
    EXPECT_EQ(source(), livre);
    base.Close();
    // Removing the switch this way clears the whole command line, so /REPBASE= must be added again
    // just after.
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
    // The local folder is a file: no copy can be made there.
    QDir(QFileInfo(local).path()).removeRecursively();
    ecrireAnsi(QFileInfo(local).path(), QStringLiteral("x"));
    InitBDD(&base, livre, false);
    EXPECT_EQ(source(), livre);
    base.Close();
    const QString ailleurs = dossier.fichier(QStringLiteral("Ailleurs/C_PAIECD.MDB"));
    creerBase(ailleurs, {QStringLiteral("CREATE TABLE T (A INTEGER)")});
    // Takes precedence over the shipped base: the path passed is still livre, but the file of the
    // given folder is opened, in place.
    ModifierParametre(QStringLiteral("/REPCOMMUNCD="), QFileInfo(ailleurs).path(), QStringLiteral("="));
    InitBDD(&base, livre, false);
    EXPECT_EQ(source(), ailleurs);
}

// ---- MariaDB schema ----

QString schemaTest() {
    // The process number keeps two runs on the same server from dropping each other's schema.
    return QStringLiteral("test_initbdd_%1").arg(QCoreApplication::applicationPid());
}

class SchemaMariaDB : public Cabinet {
protected:
    void SetUp() override {
        // Comes before Cabinet::SetUp, so nothing has been changed yet if the server is missing;
        // TearDown relies on this order.
        EXIGER_SERVEUR_MARIADB();
        Cabinet::SetUp();
        const test::ServeurMariaDB s = test::serveurMariaDB();
        const QString serveur = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        AdrSrvDonnees = serveur;
        AdrSrvDossiers = serveur;
        // Places every dossier on the server, so D_COMPTA.MDB is opened there although no such
        // file exists in the folder.
        DefinirBaseDossierSurServeur([](const QString&, const QString&) { return true; });
        // Sends the opening to the test schema instead of the name normally derived from the base
        // and the dossier.
        DefinirNomSchemaBase(
            [](TZuvDAL&, const QString&, const QString&, const QString&) { return schemaTest(); });
        // The settings are captured by value, since the hook is called long after SetUp has
        // returned.
        DefinirCompteSystemeServeurs([s] { return TCompteSystemeBDD{s.utilisateur, s.motDePasse, {}}; });
        EnregistrerOuvertureInitBDD();
        // The administration component works from the server's own mysql schema, so it can drop
        // and create the test schema.
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), serveur, s.motDePasse,
                          QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
        TZuvDAL& m = *admin.Moteur();
        AccesMoteur::Executer(m, QStringLiteral("DROP DATABASE IF EXISTS ") + schemaTest());
        AccesMoteur::Executer(m, QStringLiteral("CREATE DATABASE ") + schemaTest());
        // The administration component is not placed on the test schema, so each table name
        // carries the schema as a prefix.
        const QString S = schemaTest() + u'.';
        for (const QString& sql : {QStringLiteral("CREATE TABLE %1VERSION_COMPTA (VER_NUM INT)"),
                                   QStringLiteral("INSERT INTO %1VERSION_COMPTA (VER_NUM) VALUES (310)"),
                                   QStringLiteral("CREATE TABLE %1TRACE (TXT VARCHAR(50))")})
            AccesMoteur::Executer(m, sql.arg(S));
        ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"), kScript);
        base.SetDatabaseName(QStringLiteral("DB_D_COMPTA_SQL"));
    }
    void TearDown() override {
        // Without a server the addresses were never saved, and Cabinet::TearDown would put back
        // empty ones.
        if (!test::serveurMariaDB().disponible())
            return;
        // The tested component leaves the schema before it is dropped.
        base.Close();
        // The engine may be missing if SetUp stopped before creating it.
        if (admin.Moteur())
            admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schemaTest());
        Cabinet::TearDown();
    }
    TZuvDataBase admin, base;
};

// The schema is checked by the central client against its description file, then upgraded by the
// script from VERSION_COMPTA; the component opens on the schema.
TEST_F(SchemaMariaDB, OuvertureAvecMiseAJour) {
    // Shared with the installation, so the test can still read the calls received after the
    // opening.
    auto yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation(yav);
    TInterceptionMessages messages;
    InitBDD(&base, repDossier + QStringLiteral("/D_COMPTA.MDB"), true, QString(), QStringLiteral("AB"),
            QStringLiteral("0001"));
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    ASSERT_TRUE(base.Connected());
    QString schema;
    ASSERT_TRUE(AccesMoteur::SchemaMySQL(base.Moteur(), schema));
    EXPECT_EQ(schema, schemaTest());
    // On a server the version is read from VERSION_COMPTA, and not from VERSION as in a Jet base.
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION_COMPTA")),
              QStringList{QStringLiteral("311")});
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT TXT FROM TRACE")),
              QStringList{QStringLiteral("ajout 311")});
    const auto maj = yav->Appels(QStringLiteral("Connexion.isMajNecessaire"));
    ASSERT_EQ(maj.size(), 1u);
    EXPECT_EQ(maj.front().Arguments.value(0), schemaTest());
    // The file follows the family of the base, compta, and not the test schema, whose name would
    // give something else.
    EXPECT_EQ(maj.front().Arguments.value(1), repBase + QStringLiteral("/compta.ini"));
}

// The upgrade works where the opening reached the base: its own component asks for the schema of
// the dossier the base belongs to, never for the one of the dossier the program has in use.
TEST_F(SchemaMariaDB, MiseAJourSurLeSchemaDeLaBaseOuverte) {
    auto yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation(yav);
    TContexteGestion& contexte = ContexteGestion();
    // A full copy, because the context is shared by the whole program and is modified below.
    const TContexteGestion avant = contexte;
    QStringList demandes;
    // Runs even when an ASSERT leaves the test early. Being declared after demandes, it is
    // destroyed first, so the hook that refers to this list is replaced while the list still
    // exists.
    const auto retour = qScopeGuard([&] {
        contexte = avant;
        DefinirNomSchemaBase(
            [](TZuvDAL&, const QString&, const QString&, const QString&) { return schemaTest(); });
    });
    // A firm and a dossier different from those passed to InitBDD: if the upgrade took its dossier
    // from the context, XY and 0009 would appear among the requests.
    contexte.EnregCabinet.CAB_CODE = QStringLiteral("XY");
    contexte.EnregDossier.DOS_CODE = QStringLiteral("0009");
    DefinirNomSchemaBase(
        [&demandes](TZuvDAL&, const QString& nom, const QString& cabinet, const QString& dossier) {
            demandes << nom + u'|' + cabinet + u'|' + dossier;
            return schemaTest();
        });
    TInterceptionMessages messages;
    InitBDD(&base, repDossier + QStringLiteral("/D_COMPTA.MDB"), true, QString(), QStringLiteral("AB"),
            QStringLiteral("0001"));
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    ASSERT_TRUE(base.Connected());
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT TXT FROM TRACE")),
              QStringList{QStringLiteral("ajout 311")});
    // The opening's own engine, then the upgrade's component.
    ASSERT_GE(demandes.size(), 2);
    // The expected list repeats the same text as many times as there were requests, so one request
    // for another dossier is enough to fail.
    EXPECT_EQ(demandes, QStringList(demandes.size(), QStringLiteral("D_COMPTA|AB|0001")));
}

// A failed schema upgrade by the client stops the opening with its message; without client the
// opening is refused.
TEST_F(SchemaMariaDB, EchecsDuClient) {
    {
        // The double is installed for this block only: once it is closed, the second opening finds
        // no client.
        auto yav = std::make_shared<test::DoubleYavClient>();
        test::InstallationYavClient installation(yav);
        // The client must first answer that an upgrade is needed, otherwise majBDD and its
        // injected error are not reached.
        yav->ProgrammerResultat(QStringLiteral("Connexion.isMajNecessaire"), true);
        yav->InjecterErreur(QStringLiteral("Connexion.majBDD"), QStringLiteral("refus"),
                            QStringLiteral("refus complet"));
        try {
            InitBDD(&base, repDossier + QStringLiteral("/D_COMPTA.MDB"), true);
            ADD_FAILURE();
        } catch (const EGestion& e) {
            // The client's complete text is used, after a fixed sentence and an empty line.
            EXPECT_EQ(MessageException(e),
                      QStringLiteral("Erreur lors de la mise à jour du dossier !\r\n\r\nrefus complet"));
        }
    }
    try {
        InitBDD(&base, repDossier + QStringLiteral("/D_COMPTA.MDB"), true);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(MessageException(e), QStringLiteral("Impossible de dialoguer avec YavClient !"));
    }
    // Read through the administration component, with the schema in the table name, since the
    // tested one did not open. The version is still 310: neither failure let the script run.
    EXPECT_EQ(colonne(admin, QStringLiteral("SELECT MAX(VER_NUM) FROM ") + schemaTest() +
                                 QStringLiteral(".VERSION_COMPTA")),
              QStringList{QStringLiteral("310")});
}

} // namespace
