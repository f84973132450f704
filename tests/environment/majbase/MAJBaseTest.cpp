/*
 * Drives the script-based database upgrade, TMiseAJourBase, against real Jet files built in a
 * temporary folder. A fixture test writes a .ver script, runs the upgrade from a given starting
 * number, then reopens the base to compare its tables, its VERSION row, the error journal and the
 * marker files. Script steps named by EXE= are resolved through a class registry, so small step
 * classes are registered first and report back through one shared static record. That record is
 * cleared before each fixture test. The last test needs no base: it checks names and paths only.
 */
#include "environment/U_GardeMiseAJour.h"
#include "environment/U_MAJBase.h"
#include "foundation/U_JournalErreurs.h"
#include "foundation/U_LigneCommande.h"
#include "foundation/U_Test.h"
#include "data/jet/U_ZuvMoteurJet.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <gtest/gtest.h>

namespace {

// ---- Steps registered by the tests ----

struct TraceEtapes {
    // Incremented at each run of the step registered as TCompacterDatabase, so a second compaction
    // in one upgrade would show as 2.
    int compactions = 0;
    QString param, donnees;
    bool avecDB = false;
};
// The upgrade creates the steps itself from a registered name, so a test holds no pointer to them.
// This function-local static is the one place where a step and its test meet; it outlives each
// test, hence the reset in SetUp.
TraceEtapes& traces() {
    static TraceEtapes t;
    return t;
}

// Copies out what the upgrade handed to the step, then writes a row through DB. The row proves
// that the connection is usable during the step, and its place in JOURNAL shows when the step ran.
class TEtapeTest : public TExecuterDB {
public:
    void Executer() override {
        traces().param = Param;
        traces().donnees = Donnees;
        traces().avecDB = DB != nullptr;
        if (DB)
            DB->Executer(QStringLiteral("INSERT INTO JOURNAL (TXT) VALUES (\"etape\")"));
    }
};
// Throws the ordinary EGestion, which for a step is logged without ending the run. Compare
// TEtapeSecu, whose exception type ends it.
class TEtapeEchec : public TExecuter {
public:
    void Executer() override { throw EGestion(QStringLiteral("échec de l'étape")); }
};
// The exception type matters here, not the text: EErreurMajSecuCol10 coming out of a step
// interrupts the upgrade and leaves VERSION unchanged.
class TEtapeSecu : public TExecuter {
public:
    void Executer() override { throw EErreurMajSecuCol10(QStringLiteral("colonnes de sécurité")); }
};
class TEtapeCompaction : public TExecuter {
public:
    void Executer() override { ++traces().compactions; }
};
class TEtapeLente : public TExecuter {
public:
    void Executer() override { QThread::msleep(400); }
};

// SetUp calls this before each test, but the initializer of a static local runs once per process,
// so each class is registered a single time.
void enregistrerEtapes() {
    static const bool fait = [] {
        EnregistrerMoteurJet();
        EnregistrerClasseExecuter<TEtapeTest>(QStringLiteral("TEtapeTest"));
        EnregistrerClasseExecuter<TEtapeEchec>(QStringLiteral("TEtapeEchec"));
        EnregistrerClasseExecuter<TEtapeSecu>(QStringLiteral("TEtapeSecu"));
        // Registered under the name that scripts use for compaction, so EXE=TCompacterDatabase
        // reaches the counter here.
        EnregistrerClasseExecuter<TEtapeCompaction>(QStringLiteral("TCompacterDatabase"));
        EnregistrerClasseExecuter<TEtapeLente>(QStringLiteral("TEtapeLente"));
        return true;
    }();
    (void)fait;
}

// Writes the text as ANSI bytes with CRLF line ends. The file is opened without the Text flag, so
// Qt does no line-end translation of its own; pass texts with bare LF, because an existing CRLF
// would become CR CR LF. ASSERT_TRUE needs a void function and leaves only this one, so a caller
// carries on after a failed open.
void ecrireAnsi(const QString& chemin, const QString& texte) {
    QDir().mkpath(QFileInfo(chemin).path());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(UnicodeVersAnsi(QString(texte).replace(u'\n', QStringLiteral("\r\n"))));
}

// The store is a local object, gone on return, so the base is not held open here when the upgrade
// starts.
void creerBase(const QString& chemin, const QStringList& instructions) {
    QDir().mkpath(QFileInfo(chemin).path());
    TJetStore s = TJetStore::creer(chemin);
    for (const QString& sql : instructions)
        s.executer(sql);
}

// Returns the first column of each row as text, in the order the query gives, and an empty list
// when there are no rows. Null becomes "<null>" so that it can't be mistaken for an empty string.
// A new store is opened per call, so the result comes from the file and not from a connection the
// upgrade used.
QStringList colonne(const QString& chemin, const QString& sql) {
    TJetStore s(chemin);
    QStringList r;
    for (const QVariantList& l : s.requete(sql).lignes)
        r.append(l.first().isNull() ? QStringLiteral("<null>") : l.first().toString());
    return r;
}

// Data file for MAJ= and CHG=. MAJ=REF loads the section written "@ref", whereas MAJ=Ref finds
// none. The line straight after a section name is skipped whatever it holds, which is why "@U" is
// followed by an empty one; blank and ";" lines before the column names are passed over too. Under
// U, "vieux" is the value to look for and the rest of the line, quotes included, replaces it. VIDE
// has no content, so loading it must do nothing.
const QString donneesTest = QStringLiteral(
    "; données de test\n"
    "@AUTRE\n"
    "ligne sautée\n"
    "COL\n"
    "1\n"
    "@ref\n"
    "ligne toujours sautée\n"
    "\n"
    "; colonnes\n"
    "CODE;LIB\n"
    "\"A\";\"un; deux\"\n"
    "\"B\";\"Bé\"\n"
    "@U\n"
    "\n"
    "LIB\n"
    "vieux NOUVELLE \"VALEUR\"\n"
    "@VIDE\n"
    "@FIN\n");

// A firm folder: Base/ with the scripts, A0001/D_COMPTA.MDB at version 310.
class MiseAJourJet : public ::testing::Test {
protected:
    // The order counts: steps must be registered and traces cleared before a run, and the error
    // file must be open before anything is logged. Each test starts from a newly built base, so no
    // row carries over.
    void SetUp() override {
        enregistrerEtapes();
        traces() = {};
        repBase = dossier.fichier(QStringLiteral("Base"));
        QDir().mkpath(repBase);
        // Points the program's /REPBASE= parameter at the temporary Base folder, the one where
        // script() writes.
        ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("maj.rpt"), true));
        repDossier = dossier.fichier(QStringLiteral("A0001"));
        base = repDossier + QStringLiteral("/D_COMPTA.MDB");
        // PARAMETRE and PARAMETRE_COMPTA both exist so that a statement sent to the wrong one is
        // noticed. PARAMETRE_COMPTA gets a row because an UPDATE on an empty table would change
        // nothing. The primary key on REF is what makes loading the same lines twice fail.
        creerBase(base, {QStringLiteral("CREATE TABLE VERSION (VER_NUM LONG)"),
                         QStringLiteral("INSERT INTO VERSION (VER_NUM) VALUES (310)"),
                         QStringLiteral("CREATE TABLE T (A TEXT(50), N LONG)"),
                         QStringLiteral("CREATE TABLE JOURNAL (TXT TEXT(50))"),
                         QStringLiteral("CREATE TABLE REF (CODE TEXT(10), LIB TEXT(50), CONSTRAINT PK PRIMARY KEY (CODE))"),
                         QStringLiteral("CREATE TABLE U (CODE TEXT(10), LIB TEXT(50))"),
                         QStringLiteral("CREATE TABLE PARAMETRE (X LONG)"),
                         QStringLiteral("CREATE TABLE PARAMETRE_COMPTA (X LONG)"),
                         QStringLiteral("INSERT INTO PARAMETRE_COMPTA (X) VALUES (0)")});
        ecrireAnsi(repBase + QStringLiteral("/donnees.ver"), donneesTest);
    }
    // Runs before the fixture's members are destroyed, so the error file is closed while its
    // temporary folder still exists.
    void TearDown() override { FermerFichierErreurs(); }

    // Replaces the whole script, so a test can run several in turn on the same base.
    void script(const QString& texte) { ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"), texte); }
    // Each run uses a new TMiseAJourBase. The starting number comes from the argument through
    // CurrVer and need not match the VERSION table: a test can pass 312 while the table holds 310.
    // The default name is in lower case, yet the script and its key are in upper case.
    TResultatMiseAJour executer(int version = 310, const QString& nom = QStringLiteral("d_compta")) {
        TMiseAJourBase maj;
        maj.SetBase(nom);
        maj.RepBase = repDossier;
        maj.Donnees = repBase + QStringLiteral("/donnees.ver");
        maj.CurrVer = version;
        return maj.Executer();
    }
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    // Joins all rows, so a number inserted beside the old one would give "310,312" and fail the
    // comparison with "312".
    QString version() const { return colonne(base, QStringLiteral("SELECT VER_NUM FROM VERSION")).join(u','); }
    // True if either marker file lies beside the base. Both must be gone after a run, whether it
    // succeeded or stopped.
    bool marqueurs() const {
        return QFileInfo::exists(repDossier + QStringLiteral("/D_COMPTA.MAJ")) ||
               QFileInfo::exists(repDossier + QStringLiteral("/D_COMPTA.UTL"));
    }

    test::DossierTemporaire dossier;
    QString repBase, repDossier, base;
};

} // namespace

// Blocks after the stored version run to the end of the file, whatever command they hold; the
// failing SQL line and the failing or unknown steps are logged and the run goes on.
TEST_F(MiseAJourJet, LesBlocsSuivantsMenentALaDerniereVersion) {
    // Starting from 310, the blocks #309 and #310 are passed over and #311 and #312 are run. The
    // target, "D_COMPTA = 312", is read even though it sits inside a skipped block, and blanks
    // around "=" and around a "#" header are accepted. Failing lines are placed between good ones,
    // so the later results also prove that the run continued.
    script(QStringLiteral("; script de test\n"
                          "#309\n"
                          "SQL=INSERT INTO JOURNAL (TXT) VALUES (\"309\")\n"
                          "D_COMPTA = 312\n"
                          "#310\n"
                          "SQL=INSERT INTO JOURNAL (TXT) VALUES (\"310\")\n"
                          "  #311  \n"
                          "SQL = INSERT INTO T (A, N) VALUES ('x = y', 1)\n"
                          "SQL=UPDATE T SET N = 2 WHERE A = 'x = y'\n"
                          "SQL=INSERT INTO T (N) VALUES (5)\n"
                          "\n"
                          "; commentaire\n"
                          "SQL=UPDATE T SET N = 6 WHERE A = NULL\n"
                          "SQL=INSERT INTO TABLE_ABSENTE (X) VALUES (1)\n"
                          "SQL=INSERT INTO JOURNAL (TXT) VALUES (CONCAT(\"a\", \"b\"))\n"
                          "MAJ=REF\n"
                          "MAJ=VIDE\n"
                          "SQL=INSERT INTO U (CODE, LIB) VALUES (\"1\", \"vieux\")\n"
                          "SQL=INSERT INTO U (CODE, LIB) VALUES (\"2\", \"autre\")\n"
                          "CHG=U\n"
                          "EXE=TEtapeTest\n"
                          "EXE=TClasseInconnue\n"
                          "EXE=TEtapeEchec\n"
                          "EXE=TCompacterDatabase\n"
                          "SQL=UPDATE PARAMETRE SET X=1\n"
                          "SQL=INSERT INTO PARAMETRE(X) VALUES (7)\n"
                          "#312\n"
                          "EXE=TCompacterDatabase\n"
                          "SQL=INSERT INTO JOURNAL (TXT) VALUES (\"312\")\n"));
    // Must exist before the run, since it collects the messages that the upgrade would show.
    // Errors logged along the way must not show one.
    TInterceptionMessages messages;
    EXPECT_EQ(executer(), TResultatMiseAJour::Effectuee);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();

    EXPECT_EQ(version(), QStringLiteral("312"));
    // The first row goes from N = 1 to 2 through the literal 'x = y'. The second is inserted with
    // 5 and no A, then becomes 6 because its A is null; joined with "&", that null gives an empty
    // text, hence "/6".
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT A & \"/\" & N FROM T ORDER BY N")),
              QStringList({QStringLiteral("x = y/2"), QStringLiteral("/6")}))
        << "blanks inside literals are kept; = NULL after WHERE is IS NULL";
    // Read without ORDER BY, so the expected list relies on insertion order: "ab" from CONCAT,
    // "etape" from TEtapeTest, then the #312 line. "309" and "310" are absent because their blocks
    // were skipped.
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT TXT FROM JOURNAL")),
              QStringList({QStringLiteral("ab"), QStringLiteral("etape"), QStringLiteral("312")}));
    // The semicolon in "un; deux" stays in the value because the field is quoted.
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT CODE & \"=\" & LIB FROM REF ORDER BY CODE")),
              QStringList({QStringLiteral("A=un; deux"), QStringLiteral("B=Bé")}));
    // CHG=U rewrites only the row whose LIB was "vieux"; "autre" has no line in the section and
    // keeps its value.
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT LIB FROM U ORDER BY CODE")),
              QStringList({QStringLiteral("NOUVELLE \"VALEUR\""), QStringLiteral("autre")}));
    // The dossier base has PARAMETRE_COMPTA: "UPDATE PARAMETRE SET" goes to it, "PARAMETRE(" stays.
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT X FROM PARAMETRE_COMPTA")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(colonne(base, QStringLiteral("SELECT X FROM PARAMETRE")), QStringList{QStringLiteral("7")});

    EXPECT_EQ(traces().compactions, 1) << "TCompacterDatabase runs only in the last version's block";
    EXPECT_TRUE(traces().avecDB);
    // Compared in canonical form, since the same file may be spelled differently by the upgrade
    // and by the fixture.
    EXPECT_EQ(QFileInfo(traces().param).canonicalFilePath(), QFileInfo(base).canonicalFilePath());
    EXPECT_EQ(traces().donnees, repBase + QStringLiteral("/donnees.ver"));

    // The total counts one failed command, the insert into TABLE_ABSENTE. The unknown class and
    // the failing step have their own journal lines but do not raise that number.
    const QString j = journal();
    EXPECT_TRUE(j.contains(QStringLiteral(" -> INSERT INTO TABLE_ABSENTE (X) VALUES (1)"))) << j.toStdString();
    EXPECT_TRUE(j.contains(QStringLiteral("TraitementCmdExec : Classe non trouvée \"TClasseInconnue\"")));
    EXPECT_TRUE(j.contains(QStringLiteral("échec de l'étape")));
    EXPECT_TRUE(j.contains(QStringLiteral("Mise à jour de la base (d_compta) : 1 commande(s) en erreur")));
    EXPECT_FALSE(marqueurs());
}

// Separates two outcomes: nothing to do, which returns AJour, and a script whose target can't be
// read, which throws instead of returning Interrompue.
TEST_F(MiseAJourJet, BaseAJourOuScriptSansVersion) {
    script(QStringLiteral("D_COMPTA=312\n#311\nSQL=INSERT INTO JOURNAL (TXT) VALUES (\"x\")\n"));
    TInterceptionMessages messages;
    // With a target of 312, starting at 312 or beyond it at 313 runs no block, so the row "x" is
    // never inserted.
    EXPECT_EQ(executer(312), TResultatMiseAJour::AJour);
    EXPECT_EQ(executer(313), TResultatMiseAJour::AJour);
    EXPECT_TRUE(colonne(base, QStringLiteral("SELECT TXT FROM JOURNAL")).isEmpty());

    // The script gives a number for another base only, so no target is found for D_COMPTA. The
    // next script has the right key but a value, "31x", that is not a number. Both throw before
    // any message, marker or change to VERSION.
    script(QStringLiteral("C_COMMUN=312\n#311\n"));
    EXPECT_THROW(executer(), EGestion);
    script(QStringLiteral("D_COMPTA=31x\n#311\n"));
    EXPECT_THROW(executer(), Exception);
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_FALSE(marqueurs());
    EXPECT_EQ(version(), QStringLiteral("310"));
}

// Each error that stops the run: the message is shown once, the earlier lines stay applied,
// VERSION keeps its number and no marker remains.
TEST_F(MiseAJourJet, LesArretsLaissentLaVersion) {
    // One stopping case: bloc goes between the target line and a valid #312 block, and the word
    // AVANT in it is replaced by an insert of "avant".
    struct Cas {
        const char* nom;
        QString bloc;
        QString message; // empty: any
    };
    // The first case has no AVANT because the block due after 310, #311, doesn't exist and nothing
    // can run. The messages quote different parts of a line: for XYZ=truc the value "truc", for
    // FCT=ABCD;X;Y what follows the first field. The second MAJ=REF breaks the primary key of REF.
    const QList<Cas> cas = {
        {"bloc absent", QStringLiteral("#312\n"), QStringLiteral("La version \"311\" de la section \"D_COMPTA\" est introuvable !")},
        {"commande inconnue", QStringLiteral("#311\nAVANT\nXYZ=truc\n"),
         QStringLiteral("Type de commande de script erronnée \"truc\" !")},
        {"sous-commande DAO inconnue", QStringLiteral("#311\nAVANT\nDAO=DETRUIRE;T\n"),
         QStringLiteral("Commande de script non connue \"DETRUIRE\" !")},
        {"FCT mal formée", QStringLiteral("#311\nAVANT\nFCT=ABCD;X;Y\n"),
         QStringLiteral("Commande FCT paramètre incorrect (X;Y) !")},
        {"section absente (casse)", QStringLiteral("#311\nAVANT\nMAJ=Ref\n"), QStringLiteral("Section \"Ref\" non trouvée !")},
        {"ligne MAJ en double", QStringLiteral("#311\nAVANT\nMAJ=REF\nMAJ=REF\n"), QString()},
        {"étape de sécurité", QStringLiteral("#311\nAVANT\nEXE=TEtapeSecu\n"), QStringLiteral("colonnes de sécurité")},
        {"en-tête non numérique", QStringLiteral("#311\nAVANT\n#abc\n"), QString()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        {
            // The cases share one base, so rows left by the case before must go: an old "avant"
            // would spoil the count, and filled REF rows would make the first MAJ=REF fail. The
            // inner scope ends this store before the upgrade opens the file.
            TJetStore s(base);
            s.executer(QStringLiteral("DELETE * FROM JOURNAL"));
            s.executer(QStringLiteral("DELETE * FROM REF"));
        }
        // A valid #312 block always follows the faulty one. Its "apres" row must never appear,
        // which shows that a stop ends the whole run and doesn't jump to the next block.
        script(QStringLiteral("D_COMPTA=312\n") +
               QString(c.bloc).replace(QStringLiteral("AVANT"),
                                       QStringLiteral("SQL=INSERT INTO JOURNAL (TXT) VALUES (\"avant\")")) +
               QStringLiteral("#312\nSQL=INSERT INTO JOURNAL (TXT) VALUES (\"apres\")\n"));
        // Declared inside the loop so that each case counts its own message.
        TInterceptionMessages messages;
        EXPECT_EQ(executer(), TResultatMiseAJour::Interrompue);
        // ASSERT rather than EXPECT, as first() below needs a non-empty list.
        ASSERT_EQ(messages.Textes().size(), 1);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(messages.Textes().first().contains(c.message)) << messages.Textes().first().toStdString();
        }
        EXPECT_EQ(version(), QStringLiteral("310"));
        EXPECT_FALSE(colonne(base, QStringLiteral("SELECT TXT FROM JOURNAL")).contains(QStringLiteral("apres")));
        if (c.bloc.contains(QStringLiteral("AVANT"))) {
            // Exactly one "avant": work done before the stop is kept, not rolled back, although
            // VERSION still says 310.
            EXPECT_EQ(colonne(base, QStringLiteral("SELECT TXT FROM JOURNAL")), QStringList{QStringLiteral("avant")});
        }
        EXPECT_FALSE(marqueurs());
    }
    // Checked after the loop because the journal gathers the lines of all the cases.
    EXPECT_TRUE(journal().contains(QStringLiteral("colonnes de sécurité")));
}

// Function codes go to the commons of the base's folder; the next SQL line reconnects first.
TEST_F(MiseAJourJet, CodesFonctionDansLesCommuns) {
    const QString repCommun = dossier.fichier(QStringLiteral("Commun"));
    const QString commun = repCommun + QStringLiteral("/C_COMMUN.MDB");
    // FONCTION already holds ANCIEN while INST_FONCTION is empty, so the two tables can be seen to
    // be filled independently.
    creerBase(commun, {QStringLiteral("CREATE TABLE VERSION (VER_NUM LONG)"),
                       QStringLiteral("INSERT INTO VERSION (VER_NUM) VALUES (5)"),
                       QStringLiteral("CREATE TABLE INST_FONCTION (FONC_CODE TEXT(20), FONC_LIB TEXT(50), NIV_CODE LONG, "
                                      "NIV_ANC_CODE LONG, CONSTRAINT PK PRIMARY KEY (FONC_CODE))"),
                       QStringLiteral("CREATE TABLE FONCTION (FONC_CODE TEXT(20), FONC_LIB TEXT(50), "
                                      "CONSTRAINT PK PRIMARY KEY (FONC_CODE))"),
                       QStringLiteral("INSERT INTO FONCTION (FONC_CODE, FONC_LIB) VALUES (\"ANCIEN\", \"a\")"),
                       QStringLiteral("CREATE TABLE JOURNAL (TXT TEXT(50))")});
    // The digit in the first field is the level: A1 gives 1 and C0 gives 0. CODE1 comes twice, and
    // the second line, B2 with "autre", must neither fail nor replace the first label. ANCIEN is
    // new to INST_FONCTION but already in FONCTION, where it must stay single.
    ecrireAnsi(repBase + QStringLiteral("/DB_C_COMMUN.ver"),
               QStringLiteral("C_COMMUN=6\n#6\nFCT=A1;CODE1;Libellé \"un\"\nFCT=B2;CODE1;autre\nFCT=C0;ANCIEN;x\n"
                              "SQL=INSERT INTO JOURNAL (TXT) VALUES (\"suite\")\n"));
    TInterceptionMessages messages;
    TMiseAJourBase maj;
    maj.SetBase(QStringLiteral("C_COMMUN"));
    maj.RepBase = repCommun;
    maj.Donnees = repBase + QStringLiteral("/donnees.ver");
    maj.CurrVer = 5;
    EXPECT_EQ(maj.Executer(), TResultatMiseAJour::Effectuee);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(colonne(commun, QStringLiteral("SELECT FONC_CODE & \"|\" & FONC_LIB & \"|\" & NIV_CODE & \"|\" & "
                                             "NIV_ANC_CODE FROM INST_FONCTION ORDER BY FONC_CODE")),
              QStringList({QStringLiteral("ANCIEN|x||"), QStringLiteral("CODE1|Libellé \"un\"|1|1")}))
        << "a level of 0 leaves the level columns empty";
    EXPECT_EQ(colonne(commun, QStringLiteral("SELECT FONC_CODE FROM FONCTION ORDER BY FONC_CODE")),
              QStringList({QStringLiteral("ANCIEN"), QStringLiteral("CODE1")}));
    // This row is written only if the SQL line after the FCT lines reached the right base.
    EXPECT_EQ(colonne(commun, QStringLiteral("SELECT TXT FROM JOURNAL")), QStringList{QStringLiteral("suite")});
    EXPECT_EQ(colonne(commun, QStringLiteral("SELECT VER_NUM FROM VERSION")), QStringList{QStringLiteral("6")});
}

// A trailing year is dropped from the family, so C_PLAQ2024 gives C_PLAQ, while the letters of
// C_PLAQCD stay. Base() keeps the full name, only put in upper case.
TEST(FamilleMiseAJour, NomsEtChemins) {
    const QList<std::pair<QString, QString>> cas = {
        {QStringLiteral("c_plaq2024"), QStringLiteral("C_PLAQ")}, {QStringLiteral("C_PLAQCD"), QStringLiteral("C_PLAQCD")},
        {QStringLiteral("D_PAIE2023"), QStringLiteral("D_PAIE")}, {QStringLiteral("d_compta"), QStringLiteral("D_COMPTA")}};
    for (const auto& [nom, famille] : cas) {
        TMiseAJourBase maj;
        maj.SetBase(nom);
        EXPECT_EQ(maj.Base(), nom.toUpper());
        EXPECT_EQ(maj.NomFamille(), famille);
    }
    EXPECT_EQ(NomTableVersionAvecSuffixe(QStringLiteral("D_COMPTA")), QStringLiteral("VERSION_COMPTA"));
    QString cab, dos;
    // The folder holding the base is split into letters and number: "AB 0001" gives AB and 0001
    // without the blank, and "A0002" gives A and 0002. Both kinds of path separator are accepted,
    // whatever the platform.
    TMiseAJourBase::ExtraireCabinetDossier(QStringLiteral("C:\\Compta\\AB 0001\\D_COMPTA.MDB"), cab, dos);
    EXPECT_EQ(cab + u'|' + dos, QStringLiteral("AB|0001"));
    TMiseAJourBase::ExtraireCabinetDossier(QStringLiteral("/compta/A0002/D_COMPTA.MDB"), cab, dos);
    EXPECT_EQ(cab + u'|' + dos, QStringLiteral("A|0002"));
    // A bare file name has no folder to split, so the call throws instead of returning empty
    // parts.
    EXPECT_THROW(TMiseAJourBase::ExtraireCabinetDossier(QStringLiteral("D_COMPTA.MDB"), cab, dos), EGestion);
}
