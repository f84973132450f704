// Unattended runs as a firm's scheduled job makes them: the program itself, in a process of its own
// (its own start-up, firm opening and event loop), the firm of the generated environment file
// (central tables on the private MariaDB server), the demo's script, nobody at the screen. Each row
// breaks the firm one way, or the script; whatever breaks, the run ends with its exit status (1:
// the job was not done, 2: done with rows left aside), one log line names the cause (the setting
// and the environment file, the structure file, the script file and its line), every log line has
// one time stamp and a bounded size, none is a notice of the platform, and no lock file outlives
// the run. A run that does not end is killed by the watchdog and fails its row.
#include "Installation.h"
#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "tests/support/Dossiers.h"
#include "tests/support/RelaisMariaDB.h"
#include "tests/support/Serveur.h"
#include "tests/verification/generateur/CabinetSurServeur.h"
#include "tests/verification/generateur/ReferencesDossiers.h"
#include "tests/verification/support/AccordsClavier.h"
#include "verification/U_ProgrammeOmbrisel.h"
#include "verification/U_VerificationLiensGED.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace execution_sans_personne {
using namespace generateur;

namespace {

// The bound of one run: far above what a run takes on a loaded machine, far below the test's own.
constexpr int DelaiExecutionMs = 120000;
// Exit status of the sanitizers in the program, apart from the program's own.
constexpr int StatutSanitiseur = 97;

struct TExecution {
    bool finie = false;
    int statut = -1;
    QStringList journal;               // lines of the error log
    QString sortie;                    // what the program wrote on its outputs
    QFile::Permissions dossierJournal; // the permissions of the log's folder
};

// How a row starts the program: its environment beside the user's runtime folder made for it (the
// test's own), the arguments after the firm's, and where its log then is.
struct TLancement {
    // Changes the environment; session is the user's folder of the run.
    std::function<void(QProcessEnvironment& env, const QString& session)> environnement;
    // The script's argument, when it is not "/MACRO=" and the script.
    QString argumentMacro;
    // Started without a script (a person at the screen).
    bool sansScript = false;
    // The log, relative to the session folder (or a full path).
    QString journal = QStringLiteral("ombrisel/erreurs_ombrisel.rpt");
    // The user's registry file (empty: no file).
    QByteArray registre;
    // Run once the program has started, while it runs (a signal sent to it...).
    std::function<void(QProcess& programme)> pendant;
    // A command the program is started under (a scheduler's `timeout`), with its arguments.
    QStringList enveloppe;
    // The program started: the program itself, or its stand-in with a person at the screen.
    QString programme = QStringLiteral(PROGRAMME_OMBRISEL);
};

// The demo's script, as scheduled jobs copy it.
QString scriptDemo() {
    return qEnvironmentVariable("OMBRISEL_TEST_DATA") + QStringLiteral("/../scripts/demo-verification.macro");
}

// Starts the program on the firm with a script (the demo's by default), the session folder being
// the user's runtime folder (0700) and configuration.
void demarrerSansPersonne(QProcess& p, const TCabinetGenere& c, const test::ServeurMariaDB& serveur,
                          const QString& session, const QString& script, const TLancement& lancement) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), session);
    for (const char* dossier : {"config", "registre"})
        QDir(session).mkpath(QLatin1String(dossier));
    if (!lancement.registre.isEmpty()) {
        QFile f(session + QStringLiteral("/registre/HKEY_CURRENT_USER.json"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lancement.registre);
    }
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), session + QStringLiteral("/config"));
    env.insert(QStringLiteral("OMBRISEL_REGISTRE"), session + QStringLiteral("/registre"));
    for (const QString& v : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS")})
        env.insert(v, env.value(v) + QStringLiteral(":exitcode=%1").arg(StatutSanitiseur));
    if (lancement.environnement)
        lancement.environnement(env, session);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = {QStringLiteral("/FICHIERCONFIG=") + c.fichierConfiguration,
                             QStringLiteral("/CABINET=") + c.codeCabinet,
                             QStringLiteral("/UTIL=ADMIN"),
                             QStringLiteral("/MDPC=ADMIN"),
                             QStringLiteral("/UTIL_SQL=") + serveur.utilisateur,
                             QStringLiteral("/MDPC_SQL=") + serveur.motDePasse};
    if (!lancement.sansScript)
        arguments << (lancement.argumentMacro.isNull() ? QStringLiteral("/MACRO=") + script
                                                       : lancement.argumentMacro);
    if (lancement.enveloppe.isEmpty()) {
        p.start(lancement.programme, arguments);
        return;
    }
    p.start(lancement.enveloppe.first(),
            lancement.enveloppe.mid(1) + QStringList{lancement.programme} + arguments);
}

// The end of a run started so, under the watchdog: its status, output and log.
TExecution finirSansPersonne(QProcess& p, const QString& session, const TLancement& lancement) {
    TExecution r;
    r.finie = p.waitForFinished(DelaiExecutionMs);
    if (!r.finie) {
        p.kill();
        p.waitForFinished();
    } else {
        r.statut = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    r.sortie = QString::fromLocal8Bit(p.readAll()).right(6000);
    const QString fichier =
        QDir::isAbsolutePath(lancement.journal) ? lancement.journal : session + u'/' + lancement.journal;
    r.dossierJournal = QFileInfo(QFileInfo(fichier).path()).permissions();
    QString journal = AnsiVersUnicode(test::lireFichier(fichier));
    journal.chop(2);
    r.journal = journal.isEmpty() ? QStringList() : journal.split(QStringLiteral("\r\n"));
    // the session's folder, given back so that it can go (a row makes it read-only)
    QFile::setPermissions(session, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return r;
}

// Runs the program on the firm with a script (the demo's by default), under the watchdog.
TExecution executerSansPersonne(const TCabinetGenere& c, const test::ServeurMariaDB& serveur,
                                const QString& script = scriptDemo(), const TLancement& lancement = {}) {
    const test::DossierTemporaire session; // the user's runtime folder (0700) and configuration
    QProcess p;
    demarrerSansPersonne(p, c, serveur, session.chemin(), script, lancement);
    if (lancement.pendant && p.waitForStarted())
        lancement.pendant(p);
    return finirSansPersonne(p, session.chemin(), lancement);
}

// What every unattended run's log holds: one time stamp a line, lines of bounded size, and none of
// the platform's notices but in the trace (a run without a display gets several at each window it
// shows).
void verifierJournal(const TExecution& r) {
    static const QRegularExpression horodatage(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d "));
    static const QRegularExpression deuxieme(
        QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d \\d\\d/\\d\\d/\\d{4}"));
    for (const QString& l : r.journal) {
        EXPECT_TRUE(horodatage.match(l).hasMatch()) << l.left(300).toStdString();
        EXPECT_FALSE(deuxieme.match(l).hasMatch()) << l.left(300).toStdString();
        EXPECT_LT(l.size(), 4200) << l.left(300).toStdString();
        // (in trace mode they are traced, as every message of the platform is)
        EXPECT_FALSE(l.contains(QStringLiteral("plugin does not support")) &&
                     !l.contains(QStringLiteral("TRACE|")))
            << l.toStdString();
    }
}

// The lines of the log that hold a text.
QStringList lignesAvec(const TExecution& r, const QString& texte) {
    QStringList lignes;
    for (const QString& l : r.journal)
        if (l.contains(texte))
            lignes << l;
    return lignes;
}

QString schemaCentral() {
    return QStringLiteral("test_seul_%1").arg(QCoreApplication::applicationPid());
}

// The firm of a row: generated in the folder, its central tables on the private server (another
// firm at the same time takes another schema).
TCabinetGenere cabinetDuCas(const test::DossierTemporaire& dossier, const test::ServeurMariaDB& serveur,
                            const std::function<void(TOptionsCabinet&)>& changer = {}) {
    TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.donneesDeTravail = false;
    options.serveurCentral = TConnexionMariaDB{serveur.socket, serveur.hote, serveur.utilisateur,
                                               serveur.motDePasse, serveur.port};
    options.schemaCentral = schemaCentral();
    if (changer)
        changer(options);
    return GenererCabinet(options);
}

// The run ended with its status; one log line holds every text of nomme (the first names the
// cause) or, with none, no line names a script's fault; the log is as every log must be.
void verifierExecution(const TExecution& r, int statut, const QStringList& nomme) {
    ASSERT_TRUE(r.finie) << "the run did not end within " << DelaiExecutionMs / 1000 << " s\n"
                         << r.sortie.toStdString();
    EXPECT_EQ(r.statut, statut) << r.sortie.toStdString() << "\n"
                                << r.journal.join(u'\n').left(20000).toStdString();
    verifierJournal(r);
    if (nomme.isEmpty()) {
        EXPECT_EQ(lignesAvec(r, QStringLiteral("Macro->Script")), QStringList());
        return;
    }
    const QStringList lignes = lignesAvec(r, nomme.first());
    ASSERT_EQ(lignes.size(), 1) << nomme.first().toStdString() << "\n"
                                << r.journal.join(u'\n').left(20000).toStdString();
    for (const QString& t : nomme)
        EXPECT_TRUE(lignes.first().contains(t)) << t.toStdString() << "\n"
                                                << lignes.first().left(6000).toStdString();
}
QString schemaVide() {
    return QStringLiteral("test_vide_%1").arg(QCoreApplication::applicationPid());
}

QString parametre(const TCabinetGenere& c, const QString& nom) {
    return QStringLiteral("Paramètre %1 du fichier d'environnement \"%2\"").arg(nom, c.fichierConfiguration);
}

// The planted fault of a number column that a text will follow in the reading (see the text row).
const TReferenceFautive* fauteNumerique(const TCabinetGenere& c) {
    for (const TReferenceFautive& f : c.anomalies)
        if (f.valeur == QString::number(f.daaId))
            return &f;
    return nullptr;
}

struct TCas {
    const char* nom;
    // Breaks the firm; returns the texts that one log line, and only one, holds together (the
    // first names the cause).
    std::function<QStringList(const TCabinetGenere&)> gacher;
    int statut;
    // With status 2: the planted faults of the part the run left aside (none by default), which
    // the report cannot hold; it holds every other one.
    std::function<bool(const TCabinetGenere&, const TReferenceFautive&)> laissee = {};
    // The user's registry file during the run (empty: none).
    QByteArray registre = {};
};

// A base of the firm held by another process for the length of a run (see BaseD_COMPTATenue).
std::unique_ptr<test::BaseTenueAilleurs> baseTenue;

// The first planted fault of a base.
const TReferenceFautive* fauteDansLaBase(const TCabinetGenere& c, const QString& base) {
    for (const TReferenceFautive& f : c.anomalies)
        if (f.base == base)
            return &f;
    return nullptr;
}
QString fichierBase(const TCabinetGenere& c, const TReferenceFautive& f) {
    return c.repertoiresDossiers[c.codesDossiers.indexOf(f.dossier)] + u'/' + f.base + QStringLiteral(".MDB");
}

// The user's registry: trace mode on, a connection bound of 7 s and a read bound that no 32-bit
// integer holds.
const QByteArray registreAvecUneValeurIllisible = R"({"format": "ombrisel-registre", "version": 1, "cles": [
  {"nom": "Software", "cles": [{"nom": "TILGO-DREMU", "cles": [{"nom": "Global",
    "valeurs": [{"nom": "Tracer", "type": "chaine", "donnee": "1"}],
    "cles": [{"nom": "ServeursSQL", "valeurs": [
      {"nom": "DelaiConnexion", "type": "entier", "donnee": 7},
      {"nom": "DelaiLecture", "type": "entier", "donnee": 999999999999}]}]}]}]}]})";

std::ostream& operator<<(std::ostream& os, const TCas& c) {
    return os << c.nom;
}

const TCas cas[] = {
    {"BaseCentraleInconnue",
     [](const TCabinetGenere& c) -> QStringList {
         test::ChangerReglage(c, QStringLiteral("YavClientSqlBase"), QStringLiteral("base_inconnue"));
         return {QStringLiteral("\"base_inconnue\" (YavClientSqlBase)"),
                 QStringLiteral(
                     "Paramètres YavClientSqlBase et YavClientSQLServeur du fichier d'environnement \"%1\"")
                     .arg(c.fichierConfiguration)};
     },
     1},
    {"BaseCentraleVide",
     [](const TCabinetGenere& c) -> QStringList {
         test::ExecuterSurServeur(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + schemaVide());
         test::ChangerReglage(c, QStringLiteral("YavClientSqlBase"), schemaVide());
         return {QStringLiteral("\"%1\" (YavClientSqlBase)").arg(schemaVide()), c.fichierConfiguration};
     },
     1},
    // Nothing answers on port 1 of the loopback.
    {"ServeurCentralInjoignable",
     [](const TCabinetGenere& c) -> QStringList {
         test::ChangerReglage(c, QStringLiteral("YavClientSQLServeur"), QStringLiteral("127.0.0.1:1"));
         return {QStringLiteral("\"127.0.0.1:1\" (YavClientSQLServeur)"), c.fichierConfiguration};
     },
     1},
    // A setting of 10 MB: refused by name in a line of bounded size, the box laid out at once.
    {"ReglageDeDixMo",
     [](const TCabinetGenere& c) -> QStringList {
         test::ChangerReglage(c, QStringLiteral("RepCompta"),
                              c.racine + u'/' + QString(10 * 1024 * 1024, u'x'));
         return {QStringLiteral("(RepCompta) introuvable"), QStringLiteral("(texte coupé : "),
                 parametre(c, QStringLiteral("RepCompta"))};
     },
     1},
    // A text in a number column: its row is named by its key and left aside, the rows after it in
    // the table are still read (among them the table's planted fault).
    {"TexteDansUneColonneNumerique",
     [](const TCabinetGenere& c) -> QStringList {
         const TReferenceFautive* f = fauteNumerique(c);
         EXPECT_NE(f, nullptr);
         if (!f)
             return {QStringLiteral("?")};
         const QString base = c.repertoiresDossiers[c.codesDossiers.indexOf(f->dossier)] + u'/' + f->base +
                              QStringLiteral(".MDB");
         // the table's first row, read before the fault's
         const QString sql =
             QStringLiteral("UPDATE %1 SET %2 = 'abc' WHERE rowid = (SELECT MIN(rowid) FROM %1) AND rowid < "
                            "(SELECT rowid FROM %1 WHERE %2 = %3)")
                 .arg(f->table, f->colonne)
                 .arg(f->daaId);
         EXPECT_EQ(test::erreurSQLite(base, sql.toUtf8().constData()), QString());
         return {QStringLiteral("table:%1 Champ:%2 DAA_ID:abc Clé:").arg(f->table, f->colonne),
                 QStringLiteral("ligne ignorée")};
     },
     2},
    // A page of a review base's reference table damaged: the base opens, the table's rows cannot
    // be read. The table is named with its dossier, base and the engine's words; the rest is read.
    {"PageEndommageeDansD_REVISION",
     [](const TCabinetGenere& c) -> QStringList {
         const TReferenceFautive* f = fauteDansLaBase(c, QStringLiteral("D_REVISION"));
         EXPECT_NE(f, nullptr);
         if (!f)
             return {QStringLiteral("?")};
         EXPECT_GT(test::endommagerTable(fichierBase(c, *f), f->table), 0);
         return {QStringLiteral("Table %1 de la base D_REVISION du dossier %2 non lue en entier")
                     .arg(f->table, f->dossier),
                 QStringLiteral("database disk image is malformed")};
     },
     2,
     [](const TCabinetGenere& c, const TReferenceFautive& r) {
         const TReferenceFautive* f = fauteDansLaBase(c, QStringLiteral("D_REVISION"));
         return f && r.dossier == f->dossier && r.table == f->table;
     }},
    // A dossier's D_COMPTA held by another process (its lock file taken exclusively, as a
    // compaction does): after the line the run has always written, the real cause.
    {"BaseD_COMPTATenue",
     [](const TCabinetGenere& c) -> QStringList {
         const TReferenceFautive* f = fauteDansLaBase(c, QStringLiteral("D_COMPTA"));
         EXPECT_NE(f, nullptr);
         if (!f)
             return {QStringLiteral("?")};
         baseTenue = std::make_unique<test::BaseTenueAilleurs>(fichierBase(c, *f));
         EXPECT_TRUE(baseTenue->tenue());
         return {QStringLiteral(
                     "La base D_COMPTA du dossier %1 n'a pas pu être ouverte, elle est laissée de côté")
                     .arg(f->dossier),
                 QStringLiteral("ouverte en mode exclusif par un autre utilisateur")};
     },
     2,
     [](const TCabinetGenere& c, const TReferenceFautive& r) {
         const TReferenceFautive* f = fauteDansLaBase(c, QStringLiteral("D_COMPTA"));
         return f && r.dossier == f->dossier && r.base == f->base;
     }},
    // One value of the user's registry that no 32-bit integer holds: named once, the file's other
    // values kept (the trace goes on), the job done.
    {"RegistreAvecUneValeurIllisible",
     [](const TCabinetGenere&) -> QStringList {
         return {
             QStringLiteral("valeur \"DelaiLecture\" de la clé "
                            "\"HKEY_CURRENT_USER\\Software\\TILGO-DREMU\\Global\\ServeursSQL\" illisible"),
             QStringLiteral("999999999999")};
     },
     0,
     {},
     registreAvecUneValeurIllisible},
    // Lines of garbage, one of them giving the commons folder a value that is no folder.
    {"FichierEnvironnementIllisible",
     [](const TCabinetGenere& c) -> QStringList {
         QFile f(c.fichierConfiguration);
         EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write("\x01\x7f==\r\n#@!&\r\nRepCommun=\x02zz\x7f\r\n\xff\xfe\r\n");
         return {parametre(c, QStringLiteral("RepCommun")),
                 QStringLiteral("Répertoire \"Base\" introuvable")};
     },
     1},
    {"RepCommunVide",
     [](const TCabinetGenere& c) -> QStringList {
         test::ChangerReglage(c, QStringLiteral("RepCommun"), QString());
         return {QStringLiteral("Paramètre RepCommun vide du fichier d'environnement \"%1\"")
                     .arg(c.fichierConfiguration)};
     },
     1},
    // The structure file names a field the commons do not have.
    {"ChampAbsentDeLaStructure",
     [](const TCabinetGenere& c) -> QStringList {
         const QString fichier = c.repBase + QStringLiteral("/DB_C_COMMUN.STRUCT");
         QByteArray texte = test::lireFichier(fichier);
         const qsizetype ligne = texte.indexOf("CABINET;CAB_CODE;");
         EXPECT_GE(ligne, 0);
         texte.insert(ligne, "CABINET;CAB_INEXISTANT;VARCHAR;10;O;N;\r\n");
         QFile f(fichier);
         EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write(texte);
         return {QStringLiteral("Fichier de structure : \"%1\"").arg(fichier),
                 QStringLiteral("\"CAB_INEXISTANT\"")};
     },
     1},
};

// The report of a run that left a part aside: every planted fault but those of that part, and the
// count of them.
void verifierRapportHorsPartLaissee(
    const TCabinetGenere& cabinet,
    const std::function<bool(const TCabinetGenere&, const TReferenceFautive&)>& laissee) {
    const QString texte = AnsiVersUnicode(
        test::lireFichier(cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt")));
    qsizetype trouvees = 0;
    for (const TReferenceFautive& f : cabinet.anomalies) {
        const bool laissee_ = laissee && laissee(cabinet, f);
        trouvees += laissee_ ? 0 : 1;
        EXPECT_EQ(texte.contains(QStringLiteral("%1 - %2 - %3 - %4 - %5")
                                     .arg(f.dossier, f.base, f.table, f.colonne)
                                     .arg(f.daaId)),
                  !laissee_)
            << f.table.toStdString() << "\n"
            << texte.toStdString();
    }
    EXPECT_TRUE(texte.contains(QStringLiteral("***%1 Enregistrement trouvés***").arg(trouvees)))
        << texte.toStdString();
}

// A second firm's central tables, for two firms at once.
QString schemaSecond() {
    return QStringLiteral("test_second_%1").arg(QCoreApplication::applicationPid());
}

// A table of unattended runs: each row in a folder of its own; the schemas the rows made go at
// the end.
void supprimerSchemas() {
    if (!test::serveurMariaDB().disponible())
        return;
    for (const QString& s : {schemaCentral(), schemaVide(), schemaSecond()})
        test::ExecuterSurServeur(QStringLiteral("DROP DATABASE IF EXISTS ") + s);
}

template <typename Cas> class SansPersonne : public ::testing::TestWithParam<Cas> {
protected:
    static void TearDownTestSuite() { supprimerSchemas(); }
    test::DossierTemporaire dossier;
};

using ExecutionSansPersonne = SansPersonne<TCas>;

TEST_P(ExecutionSansPersonne, FinitEtNommeLaCause) {
    EXIGER_SERVEUR_MARIADB();
    const TCas& k = GetParam();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    const QStringList nomme = k.gacher(cabinet);

    // One line names the cause, with all it must say.
    TLancement lancement;
    lancement.registre = k.registre;
    const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
    baseTenue.reset();
    verifierExecution(r, k.statut, nomme);
    if (HasFatalFailure())
        return;
    // A base is named by its real cause only (none of these is a password).
    EXPECT_EQ(lignesAvec(r, QStringLiteral("est protégée par un mot de passe")), QStringList());
    // The registry's other values were read: trace mode among them.
    if (!k.registre.isEmpty())
        EXPECT_FALSE(lignesAvec(r, QStringLiteral("TRACE|")).isEmpty());

    // No lock file outlives the run that made it.
    QDirIterator it(cabinet.racine, {QStringLiteral("*.ldb")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList verrous;
    while (it.hasNext())
        verrous << it.next();
    EXPECT_TRUE(verrous.isEmpty()) << verrous.join(u'\n').toStdString();

    // A job not done leaves no report that could be taken for a sound one.
    const QString rapport = cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt");
    if (k.statut == 1) {
        EXPECT_FALSE(QFileInfo::exists(rapport));
    }

    // What was left aside hid no other fault: the report holds every planted one but those of the
    // part left aside (a row left aside hides none: the table's own fault is there).
    if (k.statut == 2)
        verifierRapportHorsPartLaissee(cabinet, k.laissee);
}

INSTANTIATE_TEST_SUITE_P(Installations, ExecutionSansPersonne, ::testing::ValuesIn(cas),
                         [](const ::testing::TestParamInfo<TCas>& i) { return std::string(i.param.nom); });

// The scheduled job's script itself at fault, on a sound firm: whatever the fault, the run ends
// with its status, one log line names the script file and the cause (for a stop, the line's number
// in the file and the line as typed), and a job not done writes no report.
enum class TScript {
    Demo,       // the demo's script
    Change,     // the demo's script with a text replaced
    Absent,     // a file that is not there
    Dossier,    // a folder
    Contenu,    // a file holding `apres`
    SansValeur, // "/MACRO=" with nothing after it
    SansEgal,   // "/MACRO" alone
    Profond,    // the demo's script in a folder whose path runs over 600 characters
    YTrema,     // the demo's script in a folder and a file whose names hold "ÿ" and blanks
};

struct TCasScript {
    const char* nom;
    TScript script;
    const char* avant; // the text of the demo's script replaced, and what replaces it
    const char* apres;
    // What the log line says after the script's file name; empty: no line names a fault.
    QString cause;
    int statut;
    // Run after a good run of the demo's script on the same firm, whose reports stay.
    bool apresUneBonne = false;
};

const QString joueJusquAuBout = QStringLiteral("Macro->Script joué jusqu'au bout : fin du programme");
const QString aucuneVerification =
    QStringLiteral(" : aucune vérification menée à son terme, le traitement programmé n'a pas été fait !");
const QString sansFichier = QStringLiteral(
    " illisible (aucun fichier indiqué après /MACRO=) : le traitement programmé n'a pas été joué !");

std::ostream& operator<<(std::ostream& os, const TCasScript& c) {
    return os << c.nom;
}

const TCasScript casScripts[] = {
    // Its last line closes the window: the script is still played to its end.
    {"ScriptDeLaDemo", TScript::Demo, nullptr, nullptr, joueJusquAuBout, 0},
    // The whole path is read, past the command line's window of old.
    {"CheminDeSixCentsCaracteres", TScript::Profond, nullptr, nullptr, joueJusquAuBout, 0},
    // A "ÿ" of the path is kept, its blanks too (a town's name: L'Haÿ-les-Roses).
    {"CheminAvecYTrema", TScript::YTrema, nullptr, nullptr, joueJusquAuBout, 0},
    {"ScriptAbsent", TScript::Absent, nullptr, nullptr, QStringLiteral(" illisible (fichier introuvable)"),
     1},
    {"RepertoireDonneCommeScript", TScript::Dossier, nullptr, nullptr,
     QStringLiteral(" illisible (c'est un répertoire)"), 1},
    {"ComposantMalOrthographie", TScript::Change, "BitBtnTraitement", "BitBtnTraitment",
     QStringLiteral(
         " arrêté à la ligne 5 (BitBtnTraitment CLIQUER) : Macro->Composant BITBTNTRAITMENT non trouvé !"),
     1},
    {"ComposantAvecCaracteresDeControle", TScript::Change, "BitBtnTraitement", "BitBtn\x01Trai\x1btement",
     QStringLiteral(" arrêté à la ligne 5 (BitBtn\\x01Trai\\x1Btement CLIQUER) : Macro->Composant "
                    "BITBTN\\x01TRAI\\x1BTEMENT "
                    "non trouvé !"),
     1},
    // The window closed before its section is done: the program ends with a line unplayed.
    {"FermetureAvantLaFinDuScript", TScript::Change, "BitBtnTraitement CLIQUER\nXPBitBtnFermer CLIQUER",
     "XPBitBtnFermer CLIQUER\nBitBtnTraitement CLIQUER",
     QStringLiteral(
         " arrêté à la ligne 6 (BitBtnTraitement CLIQUER) : Macro->Programme terminé avant la fin du script"),
     1},
    {"SectionInconnue", TScript::Change, "#FORMOMBRISEL", "#FormInconnue",
     QStringLiteral(
         " arrêté à la ligne 3 (#FormInconnue) : Macro->Ligne jouée par aucune fenêtre : fin du programme"),
     1},
    // The player passes a CLIQUER whose text is not one it clicks on (its own rule): the script
    // plays to its end, but nothing was verified.
    {"CliquerSuiviDUnCommentaire", TScript::Change, "BitBtnTraitement CLIQUER",
     "BitBtnTraitement CLIQUER ; lance la vérification", aucuneVerification, 1},
    // The same after a good run: yesterday's reports are there, the job is still not done.
    {"CliquerSuiviDUnCommentaireApresUneBonne", TScript::Change, "BitBtnTraitement CLIQUER",
     "BitBtnTraitement CLIQUER ; lance la vérification", aucuneVerification, 1, true},
    // A window's section without DEBUT ... FIN: the player skips to the end of the script.
    {"SectionSansDebut", TScript::Change, "BitBtnTraitement CLIQUER",
     "#CHOIXENREGDOSSIER\nBitBtnOk CLIQUER\nBitBtnTraitement CLIQUER", aucuneVerification, 1},
    {"FermetureSeule", TScript::Change, "BitBtnTraitement CLIQUER\n", "", aucuneVerification, 1},
    {"ScriptVide", TScript::Contenu, nullptr, "", aucuneVerification, 1},
    {"ScriptDeCommentaires", TScript::Contenu, nullptr, "; copie du partage\r\n\r\n  ; rien d'autre\r\n",
     aucuneVerification, 1},
    {"MacroSansValeur", TScript::SansValeur, nullptr, nullptr, sansFichier, 1},
    {"MacroSansEgal", TScript::SansEgal, nullptr, nullptr, sansFichier, 1},
};

// The "/MACRO=" value of a row, its script made in the folder (empty: no file named).
QString scriptDuCas(const TCasScript& k, const test::DossierTemporaire& d) {
    switch (k.script) {
    case TScript::Demo:
        return scriptDemo();
    case TScript::Absent:
        return d.fichier(QStringLiteral("verificaton.macro"));
    case TScript::Dossier:
        return d.chemin();
    case TScript::Contenu:
        return d.ecrire(QStringLiteral("verification.macro"), k.apres);
    case TScript::SansValeur:
    case TScript::SansEgal:
        return QString();
    case TScript::Profond:
        return d.ecrire(QString(200, u'p') + u'/' + QString(200, u'q') + u'/' + QString(200, u'r') +
                            QStringLiteral("/verification.macro"),
                        test::lireFichier(scriptDemo()));
    case TScript::YTrema:
        return d.ecrire(QStringLiteral("L'Haÿ-les-Roses ÿ/vérification ÿ.macro"),
                        test::lireFichier(scriptDemo()));
    case TScript::Change:
        break;
    }
    QByteArray texte = test::lireFichier(scriptDemo());
    EXPECT_TRUE(texte.contains(k.avant)) << k.avant;
    texte.replace(k.avant, k.apres);
    return d.ecrire(QStringLiteral("verification.macro"), texte);
}

using ScriptSansPersonne = SansPersonne<TCasScript>;

TEST_P(ScriptSansPersonne, FinitEtNommeLaCause) {
    EXIGER_SERVEUR_MARIADB();
    const TCasScript& k = GetParam();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    const test::DossierTemporaire scripts;
    const QString script = scriptDuCas(k, scripts);
    QStringList nomme;
    if (k.cause == joueJusquAuBout)
        nomme << k.cause;
    else if (!k.cause.isEmpty())
        nomme << QStringLiteral("Macro->Script \"%1\"").arg(script) + k.cause;
    TLancement lancement;
    if (k.script == TScript::SansValeur)
        lancement.argumentMacro = QStringLiteral("/MACRO=");
    else if (k.script == TScript::SansEgal)
        lancement.argumentMacro = QStringLiteral("/MACRO");

    const QString rapport = cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt");
    if (k.apresUneBonne) {
        verifierExecution(executerSansPersonne(cabinet, serveur), 0, {joueJusquAuBout});
        ASSERT_TRUE(QFileInfo::exists(rapport));
    }
    const TExecution r = executerSansPersonne(cabinet, serveur, script, lancement);
    verifierExecution(r, k.statut, nomme);
    EXPECT_EQ(QFileInfo::exists(rapport), k.statut == 0 || k.apresUneBonne);
    // A script played to its end says so, whatever the window's closing.
    if (k.cause == aucuneVerification)
        EXPECT_EQ(lignesAvec(r, joueJusquAuBout).size(), 1) << r.journal.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptSansPersonne, ::testing::ValuesIn(casScripts),
                         [](const ::testing::TestParamInfo<TCasScript>& i) {
                             return std::string(i.param.nom);
                         });

// The environment a scheduler such as cron gives: no display, no QT_QPA_PLATFORM, no runtime
// folder, no session bus; the user's home, the path, the sanitizers' settings.
void environnementCron(QProcessEnvironment& env, const QString& session) {
    QProcessEnvironment cron;
    for (const char* v : {"PATH", "LOGNAME", "USER", "SHELL", "TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (env.contains(QLatin1String(v)))
            cron.insert(QLatin1String(v), env.value(QLatin1String(v)));
    cron.insert(QStringLiteral("HOME"), session);
    env = cron;
}

// The report holds every planted fault, as a sound run's does.
void verifierRapportComplet(const TCabinetGenere& c) {
    const QString texte = AnsiVersUnicode(
        test::lireFichier(c.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt")));
    EXPECT_TRUE(texte.endsWith(QStringLiteral("***%1 Enregistrement trouvés***\r\n").arg(c.anomalies.size())))
        << texte.toStdString();
}

class ExecutionPlanifiee : public ::testing::Test {
protected:
    static void TearDownTestSuite() { supprimerSchemas(); }
    test::DossierTemporaire dossier;
};

// Started as cron starts it: the run needs no display and makes its own private runtime folder
// (~/.cache/ombrisel, 0700), where its log is; Qt says nothing of the missing runtime folder.
TEST_F(ExecutionPlanifiee, CommeCronLeLance) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    TLancement cron;
    cron.environnement = environnementCron;
    cron.journal = QStringLiteral(".cache/ombrisel/erreurs_ombrisel.rpt");
    const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), cron);
    verifierExecution(r, 0, {joueJusquAuBout});
    EXPECT_EQ(r.dossierJournal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                    QFile::WriteUser | QFile::ExeUser);
    EXPECT_FALSE(r.sortie.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << r.sortie.toStdString();
    verifierRapportComplet(cabinet);
}

// The private folder where the session's is refused: a runtime folder Qt would refuse (not 0700),
// or an "ombrisel" folder of another user, each said as refused in the log, which the program
// keeps in its folder under the user's cache instead; a log that cannot be written at all (its name
// taken by a folder, no home folder to hold a cache): said once on standard error, where its lines
// go. Qt says nothing of the runtime folder; the job itself is done.
TEST_F(ExecutionPlanifiee, RepertoireRefuseDitCommeTel) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const test::DossierTemporaire personnel; // the user's home of the rows that use it
    const QString cache = personnel.chemin() + QStringLiteral("/.cache/ombrisel");
    const auto avecPersonnel = [&personnel](QProcessEnvironment& env) {
        env.insert(QStringLiteral("HOME"), personnel.chemin());
        env.remove(QStringLiteral("XDG_CACHE_HOME"));
    };
    const struct {
        const char* nom;
        std::function<void(QProcessEnvironment&, const QString&)> gacher;
        // the log's file (empty: standard error), and what says the place refused
        QString journal;
        std::function<QString(const QString& session)> refus;
        bool rootSeul; // only root can give a folder to another user
    } cas[] = {
        {"RepertoireDExecutionEnLectureSeule",
         [&](QProcessEnvironment& env, const QString& session) {
             QFile::setPermissions(session, QFile::ReadOwner | QFile::ExeOwner);
             avecPersonnel(env);
         },
         cache + QStringLiteral("/erreurs_ombrisel.rpt"),
         [&](const QString& session) {
             return QStringLiteral(
                        "Répertoire d'exécution \"%1\" (XDG_RUNTIME_DIR) refusé : ses droits sont 0500 "
                        "au lieu de 0700 ; le programme prend \"%2\"")
                 .arg(session, cache);
         },
         false},
        // A runtime folder that does not exist (a session gone) is said so, not as a parent missing.
        {"RepertoireDExecutionAbsent",
         [&](QProcessEnvironment& env, const QString& session) {
             env.insert(QStringLiteral("XDG_RUNTIME_DIR"), session + QStringLiteral("/absent"));
             avecPersonnel(env);
         },
         cache + QStringLiteral("/erreurs_ombrisel.rpt"),
         [&](const QString& session) {
             return QStringLiteral(
                        "Répertoire d'exécution \"%1/absent\" (XDG_RUNTIME_DIR) refusé : il n'existe "
                        "pas ; le programme prend \"%2\"")
                 .arg(session, cache);
         },
         false},
        {"DossierOmbriselDUnAutreUtilisateur",
         [&](QProcessEnvironment& env, const QString& session) {
             QDir(session).mkpath(QStringLiteral("ombrisel"));
             EXPECT_EQ(
                 ::chown(QFile::encodeName(session + QStringLiteral("/ombrisel")).constData(), 65534, 65534),
                 0);
             avecPersonnel(env);
         },
         cache + QStringLiteral("/erreurs_ombrisel.rpt"),
         [&](const QString& session) {
             return QStringLiteral(
                        "Répertoire \"%1/ombrisel\" refusé : il appartient à l'utilisateur n° 65534 ; le "
                        "programme prend \"%2\"")
                 .arg(session, cache);
         },
         true},
        {"NomDuJournalPrisParUnDossier",
         [](QProcessEnvironment&, const QString& session) {
             QDir(session).mkpath(QStringLiteral("ombrisel/erreurs_ombrisel.rpt"));
         },
         QString(),
         {},
         false},
        // As a scheduler starts a job whose account names a home that does not exist: no folder
        // is made for it, the log goes to standard error and says why.
        {"SansRepertoirePersonnel",
         [](QProcessEnvironment& env, const QString& session) {
             environnementCron(env, session + QStringLiteral("/absent"));
         },
         QString(),
         [](const QString& session) {
             return QStringLiteral(
                        "Répertoire personnel \"%1/absent\" (HOME) introuvable : le répertoire de cache "
                        "du programme ne peut pas y être créé")
                 .arg(session);
         },
         false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.rootSeul && ::geteuid() != 0)
            continue;
        const test::DossierTemporaire ici;
        const TCabinetGenere cabinet = cabinetDuCas(ici, serveur);
        QString session;
        TLancement lancement;
        lancement.environnement = [&](QProcessEnvironment& env, const QString& s) {
            session = s;
            c.gacher(env, s);
        };
        lancement.journal = c.journal.isEmpty() ? QStringLiteral("ombrisel/erreurs_ombrisel.rpt") : c.journal;
        const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
        ASSERT_TRUE(r.finie) << r.sortie.toStdString();
        EXPECT_EQ(r.statut, 0) << r.sortie.toStdString();
        EXPECT_FALSE(r.sortie.contains(QStringLiteral("QStandardPaths"))) << r.sortie.toStdString();
        if (c.journal.isEmpty()) {
            EXPECT_TRUE(r.journal.isEmpty()) << r.journal.join(u'\n').toStdString();
            EXPECT_EQ(r.sortie.count(QStringLiteral("Ecriture dans le fichier de log impossible")), 1)
                << r.sortie.toStdString();
            EXPECT_TRUE(r.sortie.contains(u' ' + joueJusquAuBout + u'\n')) << r.sortie.toStdString();
            if (c.refus)
                EXPECT_TRUE(r.sortie.contains(c.refus(session))) << r.sortie.toStdString();
            EXPECT_FALSE(QFileInfo::exists(session + QStringLiteral("/absent")));
        } else {
            verifierExecution(r, 0, {joueJusquAuBout});
            EXPECT_EQ(lignesAvec(r, c.refus(session)).size(), 1) << r.journal.join(u'\n').toStdString();
            EXPECT_EQ(r.dossierJournal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
            QDir(cache).removeRecursively();
        }
        verifierRapportComplet(cabinet);
    }
}

// Started by hand where there is no display: a message in French on standard error and the status
// 1, not an abort; nothing else is done.
TEST(ExecutionSansEcran, DemarrageAttenduRefuseSansAbandon) {
    const test::DossierTemporaire session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    environnementCron(env, session.chemin());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(PROGRAMME_OMBRISEL), {QStringLiteral("/CABINET=1")});
    ASSERT_TRUE(p.waitForFinished(DelaiExecutionMs));
    const QString sortie = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sortie.toStdString();
    EXPECT_EQ(p.exitCode(), 1) << sortie.toStdString();
    EXPECT_TRUE(sortie.startsWith(QStringLiteral("Ombrisel : aucun affichage n'est disponible")))
        << sortie.toStdString();
    // said in the log as well
    EXPECT_TRUE(AnsiVersUnicode(test::lireFichier(session.chemin() +
                                                  QStringLiteral("/.cache/ombrisel/erreurs_ombrisel.rpt")))
                    .contains(QStringLiteral("Ombrisel : aucun affichage n'est disponible")));
}

// A display number that nothing serves (no X socket of that number).
QString affichageInjoignable() {
    for (int n = 4000 + int(::getpid() % 1000);; ++n)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

// A display named that cannot be reached (a DISPLAY left in a crontab, a session gone): a
// scheduled run goes on without a screen and says so in one log line, its job done; an attended
// start ends with its French message on standard error and in the log and the status 1. Qt's own
// English lines are not shown.
TEST(ExecutionSansEcran, AffichageInjoignable) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const QString affichage = affichageInjoignable();
    const struct {
        const char* nom;
        const char* variable;
        QString valeur;
        bool script;
        QString nomme;     // what the one line says (in the log, and on standard error when attended)
        bool cron = false; // started as cron starts it (no runtime folder)
    } cas[] = {
        {"ProgrammeAvecDISPLAY", "DISPLAY", affichage, true,
         QStringLiteral("Affichage \"DISPLAY=%1\" injoignable (Qt : could not connect to display %1) : "
                        "l'exécution programmée se poursuit sans écran")
             .arg(affichage)},
        {"ProgrammeAvecDISPLAYCommeCron", "DISPLAY", affichage, true,
         QStringLiteral("Affichage \"DISPLAY=%1\" injoignable (Qt : could not connect to display %1) : "
                        "l'exécution programmée se poursuit sans écran")
             .arg(affichage),
         true},
        {"ProgrammeAvecWAYLAND_DISPLAY", "WAYLAND_DISPLAY", QStringLiteral("wayland-ombrisel-absent"), true,
         QStringLiteral("Affichage \"WAYLAND_DISPLAY=wayland-ombrisel-absent\" injoignable (Qt : ")},
        {"DemarrageAttendu", "DISPLAY", affichage, false,
         QStringLiteral(
             "Ombrisel : l'affichage \"DISPLAY=%1\" n'a pas pu être ouvert, le programme s'arrête (Qt : "
             "could not connect to display %1)")
             .arg(affichage)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const test::DossierTemporaire ici;
        const TCabinetGenere cabinet = cabinetDuCas(ici, serveur);
        TLancement lancement;
        lancement.sansScript = !c.script;
        // Started as cron starts it, the run keeps its log in its folder under the user's cache,
        // also once it has started again without a screen.
        if (c.cron)
            lancement.journal = QStringLiteral(".cache/ombrisel/erreurs_ombrisel.rpt");
        lancement.environnement = [&c](QProcessEnvironment& env, const QString& session) {
            if (c.cron)
                environnementCron(env, session);
            for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(v));
            env.insert(QLatin1String(c.variable), c.valeur);
        };
        const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
        EXPECT_FALSE(r.sortie.contains(QStringLiteral("Reinstalling"))) << r.sortie.toStdString();
        EXPECT_FALSE(r.sortie.contains(QStringLiteral("could not connect to display")) &&
                     !r.sortie.contains(QStringLiteral("Ombrisel : l'affichage")))
            << r.sortie.toStdString();
        if (c.script) {
            verifierExecution(r, 0, {c.nomme});
            EXPECT_EQ(lignesAvec(r, joueJusquAuBout).size(), 1);
            verifierRapportComplet(cabinet);
        } else {
            ASSERT_TRUE(r.finie);
            EXPECT_EQ(r.statut, 1) << r.sortie.toStdString();
            EXPECT_TRUE(r.sortie.startsWith(c.nomme)) << r.sortie.toStdString();
            EXPECT_EQ(lignesAvec(r, c.nomme).size(), 1) << r.journal.join(u'\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(cabinet.repTemporaire +
                                           QStringLiteral("/Vérification lien GED COMPTA.txt")));
        }
    }
}

// ---- Runs stopped by a signal, runs at once

// The sessions of the server that wait for a table's lock in a statement holding the text (a run
// stopped meanwhile leaves its own waiting on the server until the lock goes).
int sessionsEnAttenteDeVerrou(TZuvDataBase& admin, const QString& texte) {
    const QList<QStringList> l = AccesMoteur::LignesServeur(
        *admin.Moteur(),
        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE LIKE "
                       "'Waiting for table%' AND INFO LIKE '%%1%'")
            .arg(texte));
    return l.isEmpty() ? 0 : l.first().value(0).toInt();
}

// Waits (at most a minute) until as many sessions wait so.
bool attendreAttenteDeVerrou(TZuvDataBase& admin, const QString& texte, int nombre) {
    for (int i = 0; i < 600; ++i) {
        if (sessionsEnAttenteDeVerrou(admin, texte) == nombre)
            return true;
        QThread::msleep(100);
    }
    return false;
}

// The lines a report file holds (Windows-1252, CR LF).
QStringList lignesRapport(const QString& fichier) {
    QString texte = AnsiVersUnicode(test::lireFichier(fichier));
    texte.chop(2);
    return texte.split(QStringLiteral("\r\n"));
}

// The report line of a planted fault.
QString ligneDeLaFaute(const TReferenceFautive& f) {
    const auto colonne =
        std::find_if(ColonnesReference.begin(), ColonnesReference.end(), [&](const TColonneReference& k) {
            return f.table == QLatin1String(k.table) && f.colonne == QLatin1String(k.colonne);
        });
    const TLigneReference l = LigneReference(*colonne, f.dossier, f.valeur, f.compagnon);
    return f.autreDossier.isEmpty() ? LigneNonReferencee(l) : LigneAutreDossier(l, f.autreDossier);
}

// The temporary bases and lock files left in a folder.
QStringList basesTemporaires(const QString& dossier) {
    return QDir(dossier).entryList({QStringLiteral("TEMP(*"), QStringLiteral("*.ldb")}, QDir::Files);
}

class ArretParSignal : public ::testing::Test {
protected:
    static void TearDownTestSuite() { supprimerSchemas(); }
    test::DossierTemporaire dossier;
};

// A scheduled run held by a table another session keeps locked on the dossiers server (the read
// bound not reached), stopped by its scheduler: SIGTERM (or SIGINT, SIGHUP) ends it at once as a
// failure, one log line names the signal and the dossier it was verifying, the report holds every
// line found up to there (the dossier's own included, no count line), no temporary base or lock
// file is left, and the next run, the lock gone, is exact.
TEST_F(ArretParSignal, ExecutionTenueParUneTableVerrouillee) {
    EXIGER_SERVEUR_MARIADB();
    EnregistrerCoucheDonnees(); // the MySQL engine of the test's own sessions
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    test::CabinetSurServeur surServeur(dossier.fichier(QStringLiteral("configuration")));
    const TCabinetGenere cabinet =
        cabinetDuCas(dossier, serveur, [](TOptionsCabinet& o) { o.basesSurServeur = true; });
    const auto schemas = qScopeGuard([&] { surServeur.supprimerSchemas(test::SchemasDossiers(cabinet)); });
    // The last column read of the last dossier: every other fault is found before the run waits.
    const QString dossierTenu = cabinet.codesDossiers.last();
    const QString table = QStringLiteral("VMP");
    QStringList trouvees = {QStringLiteral("***Liste des enregistrements en anomalie***")};
    for (const TReferenceFautive& f : cabinet.anomalies)
        if (!(f.dossier == dossierTenu && f.table == table))
            trouvees << ligneDeLaFaute(f);
    TZuvDataBase autreSession;
    autreSession.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL),
                             QStringLiteral("%1:%2").arg(serveur.hote).arg(serveur.port), serveur.motDePasse,
                             QStringLiteral("mysql.MDB"), QString(), serveur.utilisateur);
    AccesMoteur::ExecuterServeur(
        *autreSession.Moteur(),
        QStringLiteral("LOCK TABLES compta_%1.%2 WRITE").arg(dossierTenu.toLower(), table));
    auto deverrouiller = qScopeGuard(
        [&] { AccesMoteur::ExecuterServeur(*autreSession.Moteur(), QStringLiteral("UNLOCK TABLES")); });
    TLancement lancement;
    lancement.environnement = [&](QProcessEnvironment& env, const QString&) {
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dossier.fichier(QStringLiteral("configuration")));
    };
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(NomSignal(signal).toStdString());
        QElapsedTimer depuisLeSignal;
        bool tenue = false;
        // the session of the run stopped before gone from the server
        EXPECT_TRUE(attendreAttenteDeVerrou(surServeur.admin(), QStringLiteral("FROM VMP"), 0));
        lancement.pendant = [&](QProcess& p) {
            tenue = attendreAttenteDeVerrou(surServeur.admin(), QStringLiteral("FROM VMP"), 1);
            depuisLeSignal.start();
            ::kill(pid_t(p.processId()), signal);
        };
        const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
        EXPECT_TRUE(tenue) << "the run never waited for the locked table";
        verifierExecution(
            r, 1,
            {QStringLiteral("Programme interrompu par le signal %1 pendant la vérification du dossier %2 : "
                            "le travail est arrêté là, les fichiers de rapport gardent les lignes trouvées "
                            "jusque-là ; fin du programme")
                 .arg(NomSignal(signal), dossierTenu)});
        EXPECT_LT(depuisLeSignal.elapsed(), 15000);
        // nothing said as a fault of the table, nor of the script
        EXPECT_TRUE(lignesAvec(r, QStringLiteral("non lue en entier")).isEmpty());
        EXPECT_TRUE(lignesAvec(r, QStringLiteral("Lost connection")).isEmpty());
        EXPECT_TRUE(lignesAvec(r, joueJusquAuBout).isEmpty());
        EXPECT_EQ(lignesRapport(cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt")),
                  trouvees);
        EXPECT_EQ(
            lignesRapport(cabinet.repTemporaire + QStringLiteral("/Ligne à vérifier lien GED Compta.txt")),
            QStringList{QStringLiteral("***Liste des lignes à vérifier lien GED Compta***")});
        EXPECT_EQ(basesTemporaires(cabinet.repTemporaire), QStringList());
    }
    deverrouiller.dismiss();
    AccesMoteur::ExecuterServeur(*autreSession.Moteur(), QStringLiteral("UNLOCK TABLES"));
    TLancement ensuite;
    ensuite.environnement = lancement.environnement;
    verifierExecution(executerSansPersonne(cabinet, serveur, scriptDemo(), ensuite), 0, {joueJusquAuBout});
    verifierRapportComplet(cabinet);
}

// Two firms scheduled at the same minute under one user, each run ending 2 with a part left aside
// (a damaged page in one, a D_COMPTA held by another process in the other): the log is one, the
// second start adds to it instead of emptying it, every named line of both runs is there, and
// while they share the log each line says which run (firm and process) wrote it.
TEST_F(ArretParSignal, DeuxCabinetsALaFoisSousUnUtilisateur) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const test::DossierTemporaire autre;
    const TCabinetGenere a =
        cabinetDuCas(dossier, serveur, [](TOptionsCabinet& o) { o.codeCabinet = QStringLiteral("A1"); });
    const TCabinetGenere b = cabinetDuCas(autre, serveur, [](TOptionsCabinet& o) {
        o.codeCabinet = QStringLiteral("B2");
        o.schemaCentral = schemaSecond();
    });
    const auto casNomme = [](const char* nom) {
        return *std::find_if(std::begin(cas), std::end(cas),
                             [nom](const TCas& k) { return qstrcmp(k.nom, nom) == 0; });
    };
    const TCas& pageEndommagee = casNomme("PageEndommageeDansD_REVISION");
    const TCas& baseTenueAilleurs = casNomme("BaseD_COMPTATenue");
    const QStringList nommeA = pageEndommagee.gacher(a), nommeB = baseTenueAilleurs.gacher(b);
    // Each run waits a while before its verification, so that both hold the log when it runs.
    QByteArray lent = test::lireFichier(scriptDemo());
    lent.replace("BitBtnTraitement CLIQUER",
                 "TIMER 5000\nEditDebut FOCALISER\nTIMER 100\nBitBtnTraitement CLIQUER");
    const QString script = autre.ecrire(QStringLiteral("lent.macro"), lent);

    const test::DossierTemporaire session;
    QProcess pa, pb;
    demarrerSansPersonne(pa, a, serveur, session.chemin(), script, {});
    ASSERT_TRUE(pa.waitForStarted());
    const QString marqueA = QStringLiteral("[cabinet A1, processus %1] ").arg(pa.processId());
    const QString journal = session.chemin() + QStringLiteral("/ombrisel/erreurs_ombrisel.rpt");
    for (int i = 0; i < 600 && !test::lireFichier(journal).contains("Connexion JET"); ++i)
        QThread::msleep(100);
    demarrerSansPersonne(pb, b, serveur, session.chemin(), script, {});
    ASSERT_TRUE(pb.waitForStarted());
    const QString marqueB = QStringLiteral("[cabinet B2, processus %1] ").arg(pb.processId());
    const TExecution rb = finirSansPersonne(pb, session.chemin(), {});
    const TExecution ra = finirSansPersonne(pa, session.chemin(), {});
    baseTenue.reset();
    for (const TExecution* r : {&ra, &rb}) {
        ASSERT_TRUE(r->finie) << r->sortie.toStdString();
        EXPECT_EQ(r->statut, 2) << r->sortie.toStdString() << "\n" << r->journal.join(u'\n').toStdString();
    }
    const TExecution& r = ra; // the log, as the last run left it
    verifierJournal(r);
    const QString lignes = r.journal.join(u'\n').left(30000);
    // the first run's start is there, unmarked; the second's start, marked, came after it
    ASSERT_FALSE(r.journal.isEmpty());
    EXPECT_TRUE(r.journal.first().contains(QStringLiteral(" Rapport d'erreurs ("))) << lignes.toStdString();
    EXPECT_FALSE(r.journal.first().contains(u'[')) << lignes.toStdString();
    const QStringList entetesB = lignesAvec(r, marqueB + QStringLiteral("Rapport d'erreurs ("));
    ASSERT_EQ(entetesB.size(), 1) << lignes.toStdString();
    // each run's named line once, said by its run; from the second start on, every line says which
    // run wrote it
    for (const auto& [nomme, marque] : {std::pair{nommeA, marqueA}, std::pair{nommeB, marqueB}}) {
        const QStringList l = lignesAvec(r, nomme.first());
        ASSERT_EQ(l.size(), 1) << nomme.first().toStdString() << "\n" << lignes.toStdString();
        EXPECT_TRUE(l.first().contains(marque + nomme.first().left(20))) << l.first().toStdString();
        for (const QString& t : nomme)
            EXPECT_TRUE(l.first().contains(t)) << t.toStdString();
        EXPECT_EQ(lignesAvec(r, marque + joueJusquAuBout).size(), 1) << lignes.toStdString();
    }
    for (qsizetype i = r.journal.indexOf(entetesB.first()); i < r.journal.size(); ++i)
        EXPECT_TRUE(r.journal[i].contains(marqueA) || r.journal[i].contains(marqueB))
            << r.journal[i].toStdString();
    // and each firm's report is its own run's
    verifierRapportHorsPartLaissee(a, pageEndommagee.laissee);
    verifierRapportHorsPartLaissee(b, baseTenueAilleurs.laissee);
}

// ---- A stop at any moment of a run

// The arguments the system shows of a process (/proc/<pid>/cmdline: as the process keeps them).
QByteArray ligneDeCommandeVue(qint64 pid) {
    return test::lireFichier(QStringLiteral("/proc/%1/cmdline").arg(pid));
}

// Whether one of the arguments shown holds a secret of the run's command line (the collaborator's
// password after "/MDPC=", the server's after "/MDPC_SQL=").
bool secretVisible(qint64 pid, const test::ServeurMariaDB& serveur) {
    const QByteArray vue = ligneDeCommandeVue(pid);
    const QByteArray sql = "/MDPC_SQL=" + serveur.motDePasse.toLocal8Bit();
    return vue.contains("/MDPC=ADMIN") || vue.contains(sql);
}

// The process's state as the system shows it ('R', 'S', 'T' stopped, 'Z' ended and not yet waited
// for...; 0: no such process).
char etatProcessus(qint64 pid) {
    const QByteArray stat = test::lireFichier(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype fin = stat.lastIndexOf(')');
    return fin > 0 && stat.size() > fin + 2 ? stat.at(fin + 2) : char(0);
}

// Whether the process still runs.
bool processusVivant(qint64 pid) {
    const char etat = etatProcessus(pid);
    return etat != 0 && etat != 'Z';
}

// Whether the process has the file open.
bool fichierOuvertPar(qint64 pid, const QString& fichier) {
    const QString cible = QFileInfo(fichier).canonicalFilePath();
    const QDir fd(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& n : fd.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(fd.filePath(n)).symLinkTarget() == cible)
            return true;
    return false;
}

// Whether a connection to the loopback port is established (a client waiting for its server).
bool connexionEtablieVers(int port) {
    const QStringList lignes = QString::fromLatin1(test::lireFichier(QStringLiteral("/proc/net/tcp")))
                                   .split(u'\n', Qt::SkipEmptyParts);
    const QString distante = QStringLiteral("0100007F:%1").arg(port, 4, 16, QChar(u'0')).toUpper();
    for (const QString& l : lignes) {
        const QStringList champs = l.simplified().split(u' ');
        if (champs.size() > 3 && champs[2] == distante && champs[3] == u"01")
            return true;
    }
    return false;
}

// Waits at most `ms` for the condition, looking again every few milliseconds.
bool attendreQue(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

enum class TTenue {
    Aucune,
    BaseJet, // the first dossier's D_COMPTA in the middle of another workstation's write
    Serveur, // the dossiers' server frozen (a connection waits for its greeting)
};
enum class TMoment {
    Demarrage,       // as soon as the program runs (its first statements)
    Attente,         // while the run waits for what is held
    EntreDeuxLignes, // its verification done (the report's count line written), its script not ended
    ApresLeTravail,  // once its script is played to its end, as it ends
    ApresLeJournal,  // as it ends, its log closed (the process held still for the signal to reach it)
    Timeout,         // by a scheduler's `timeout -k 3 5` (SIGTERM at 5 s, SIGKILL 3 s later)
};

struct TCasArret {
    const char* nom;
    TTenue tenue;
    TMoment moment;
    int signaux; // SIGTERM, a second apart while the program runs
    int statut;
    bool dossierNomme; // the line names the first dossier, whose verification was stopped
    QString ligne;     // what the one line says (after the dossier's part, when named)
};

std::ostream& operator<<(std::ostream& os, const TCasArret& c) {
    return os << c.nom;
}

const QString finArretVerification = QStringLiteral(
    " : le travail est arrêté là, les fichiers de rapport gardent les lignes trouvées jusque-là ; fin du "
    "programme");

const TCasArret casArrets[] = {
    {"AuDemarrage", TTenue::Aucune, TMoment::Demarrage, 1, 1, false,
     QStringLiteral("Programme interrompu par le signal SIGTERM pendant le démarrage du programme : fin du "
                    "programme")},
    {"ApresLeTravail", TTenue::Aucune, TMoment::ApresLeTravail, 1, 0, false,
     QStringLiteral(
         "Programme interrompu par le signal SIGTERM une fois son travail fini : son statut de fin "
         "(0) est gardé ; fin du programme")},
    {"ApresLaVerification", TTenue::Aucune, TMoment::EntreDeuxLignes, 1, 1, false,
     QStringLiteral("Programme interrompu par le signal SIGTERM pendant le jeu de son script : fin du "
                    "programme")},
    {"ApresLeJournal", TTenue::Aucune, TMoment::ApresLeJournal, 1, 0, false,
     QStringLiteral(
         "Programme interrompu par le signal SIGTERM une fois son travail fini : son statut de fin "
         "(0) est gardé ; fin du programme")},
    {"BaseJetTenueAilleurs", TTenue::BaseJet, TMoment::Attente, 1, 1, true, finArretVerification},
    {"DeuxSignauxPendantLArret", TTenue::BaseJet, TMoment::Attente, 2, 1, true, finArretVerification},
    {"ServeurMuet", TTenue::Serveur, TMoment::Attente, 1, 1, true, finArretVerification},
    {"TimeoutSurBaseJetTenue", TTenue::BaseJet, TMoment::Timeout, 0, 1, true, finArretVerification},
};

using ArretAToutMoment = SansPersonne<TCasArret>;

// A scheduled run stopped at any moment (as it starts, in a wait of its own, between its script's
// lines, as it ends) ends with the status of what was done, one log line naming the signal and what
// the run was doing, within a couple of seconds of the signal (never the system's default action: no
// status 143 or 137), and no temporary base or lock file left; one stopped once a verification is
// done leaves that verification's whole reports.
TEST_P(ArretAToutMoment, FinitEtLeDit) {
    EXIGER_SERVEUR_MARIADB();
    EnregistrerCoucheDonnees(); // the MySQL engine of the test's own sessions
    const TCasArret& k = GetParam();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    std::unique_ptr<test::CabinetSurServeur> surServeur;
    std::unique_ptr<test::TRelaisMariaDB> relais;
    if (k.tenue == TTenue::Serveur)
        surServeur =
            std::make_unique<test::CabinetSurServeur>(dossier.fichier(QStringLiteral("configuration")));
    const TCabinetGenere cabinet = cabinetDuCas(
        dossier, serveur, [&k](TOptionsCabinet& o) { o.basesSurServeur = k.tenue == TTenue::Serveur; });
    const auto schemas = qScopeGuard([&] {
        if (surServeur)
            surServeur->supprimerSchemas(test::SchemasDossiers(cabinet));
    });
    const QString premier = cabinet.codesDossiers.first();
    const QString baseTenue = cabinet.repertoiresDossiers.first() + QStringLiteral("/D_COMPTA.MDB");
    std::unique_ptr<test::BaseEnEcritureAilleurs> ecriture;
    if (k.tenue == TTenue::BaseJet) {
        ecriture = std::make_unique<test::BaseEnEcritureAilleurs>(baseTenue);
        ASSERT_TRUE(ecriture->tenue());
    } else if (k.tenue == TTenue::Serveur) {
        relais = std::make_unique<test::TRelaisMariaDB>(serveur.hote, serveur.port);
        test::ChangerReglage(cabinet, QStringLiteral("AdrSrvDossiers"), relais->Adresse());
        relais->Geler();
    }
    const QString rapport = cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt");
    QString session;
    QElapsedTimer depuisLeSignal;
    bool signale = false;
    bool tenu = false; // held still once its log was closed
    TLancement lancement;
    lancement.environnement = [&](QProcessEnvironment& env, const QString& s) {
        session = s;
        if (surServeur)
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), dossier.fichier(QStringLiteral("configuration")));
    };
    if (k.moment == TMoment::Timeout)
        lancement.enveloppe = {QStringLiteral("timeout"), QStringLiteral("--preserve-status"),
                               QStringLiteral("-k"), QStringLiteral("3"), QStringLiteral("5")};
    lancement.pendant = [&](QProcess& p) {
        const qint64 pid = p.processId();
        switch (k.moment) {
        case TMoment::Demarrage:
            // its first statements: its command line shown blanked (the program's own, its secrets
            // gone; the former program's stayed as it was)
            EXPECT_TRUE(attendreQue(
                [&] {
                    return ligneDeCommandeVue(pid).contains("/MDPC_SQL=") && !secretVisible(pid, serveur);
                },
                5000));
            break;
        case TMoment::Attente:
            EXPECT_TRUE(attendreQue(
                [&] {
                    return k.tenue == TTenue::BaseJet ? fichierOuvertPar(pid, baseTenue)
                                                      : connexionEtablieVers(relais->Port());
                },
                60000))
                << "the run never waited for what is held";
            QThread::msleep(300); // well inside the wait
            break;
        case TMoment::EntreDeuxLignes:
            EXPECT_TRUE(attendreQue(
                [&] {
                    return AnsiVersUnicode(test::lireFichier(rapport)).contains(u"Enregistrement trouvés***");
                },
                60000));
            break;
        case TMoment::ApresLeTravail: {
            const QString journal = session + QStringLiteral("/ombrisel/erreurs_ombrisel.rpt");
            EXPECT_TRUE(attendreQue(
                [&] { return AnsiVersUnicode(test::lireFichier(journal)).contains(joueJusquAuBout); },
                60000));
            break;
        }
        case TMoment::ApresLeJournal: {
            // held still as soon as it lets its log go; the signal reaches it as it goes on
            const QString journal = session + QStringLiteral("/ombrisel/erreurs_ombrisel.rpt");
            attendreQue(
                [&] {
                    return !processusVivant(pid) ||
                           (AnsiVersUnicode(test::lireFichier(journal)).contains(joueJusquAuBout) &&
                            !fichierOuvertPar(pid, journal));
                },
                60000);
            ::kill(pid_t(pid), SIGSTOP);
            attendreQue([&] { return etatProcessus(pid) == 'T' || !processusVivant(pid); }, 5000);
            // (ended first: the run is made again)
            tenu = etatProcessus(pid) == 'T';
            if (tenu)
                ::kill(pid_t(pid), SIGTERM);
            ::kill(pid_t(pid), SIGCONT);
            return;
        }
        case TMoment::Timeout:
            return;
        }
        for (int n = 0; n < k.signaux && processusVivant(pid); ++n) {
            if (n > 0)
                QThread::msleep(1000);
            if (n == 0) {
                depuisLeSignal.start();
                signale = true;
            }
            ::kill(pid_t(pid), SIGTERM);
        }
    };
    TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
    // (a run that ended before the test could hold it still once its log was closed is made again)
    for (int essai = 0; k.moment == TMoment::ApresLeJournal && !tenu && essai < 5; ++essai)
        r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
    if (relais)
        relais->Degeler();
    ecriture.reset();
    if (k.moment == TMoment::ApresLeJournal) {
        // its log whole, its status kept, the line said once on its standard error
        ASSERT_TRUE(tenu);
        verifierExecution(r, k.statut, {joueJusquAuBout});
        EXPECT_EQ(r.sortie.count(k.ligne), 1) << r.sortie.toStdString();
        EXPECT_TRUE(lignesAvec(r, QStringLiteral("Programme interrompu")).isEmpty());
        verifierRapportComplet(cabinet);
        return;
    }
    verifierExecution(r, k.statut,
                      {k.dossierNomme
                           ? QStringLiteral("Programme interrompu par le signal SIGTERM pendant la "
                                            "vérification du dossier %1")
                                     .arg(premier) +
                                 k.ligne
                           : k.ligne});
    if (k.moment == TMoment::Attente || k.moment == TMoment::EntreDeuxLignes) {
        EXPECT_TRUE(signale);
        EXPECT_LT(depuisLeSignal.elapsed(), 3000);
    }
    // nothing said as a fault of the base or the server
    EXPECT_TRUE(
        lignesAvec(r, QStringLiteral("D_COMPTA")).filter(QStringLiteral("laissée de côté")).isEmpty());
    EXPECT_TRUE(lignesAvec(r, QStringLiteral("Can't connect")).isEmpty());
    EXPECT_EQ(basesTemporaires(cabinet.repTemporaire), QStringList());
    QDirIterator it(cabinet.racine, {QStringLiteral("*.ldb")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList verrous;
    while (it.hasNext())
        verrous << it.next();
    EXPECT_TRUE(verrous.isEmpty()) << verrous.join(u'\n').toStdString();
    if (k.moment == TMoment::Demarrage)
        EXPECT_FALSE(QFileInfo::exists(rapport));
    if (k.statut == 0 || k.moment == TMoment::EntreDeuxLignes)
        verifierRapportComplet(cabinet);
}

INSTANTIATE_TEST_SUITE_P(Moments, ArretAToutMoment, ::testing::ValuesIn(casArrets),
                         [](const ::testing::TestParamInfo<TCasArret>& i) {
                             return std::string(i.param.nom);
                         });

// While a scheduled run lasts, its command line shows no password ("/MDPC=", "/MDPC_SQL="): read
// from its first log line to its end, also when it started again without a screen (its arguments
// handed over, its job done all the same).
TEST_F(ExecutionPlanifiee, MotsDePasseAbsentsDeLaLigneDeCommande) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const QString affichage = affichageInjoignable();
    for (const bool ecranInjoignable : {false, true}) {
        SCOPED_TRACE(ecranInjoignable ? "ecranInjoignable" : "horsEcran");
        const test::DossierTemporaire ici;
        const TCabinetGenere cabinet = cabinetDuCas(ici, serveur);
        QString session;
        int lectures = 0;
        bool vu = false;
        TLancement lancement;
        lancement.environnement = [&](QProcessEnvironment& env, const QString& s) {
            session = s;
            if (ecranInjoignable) {
                env.remove(QStringLiteral("QT_QPA_PLATFORM"));
                env.insert(QStringLiteral("DISPLAY"), affichage);
            }
        };
        lancement.pendant = [&](QProcess& p) {
            const QString journal = session + QStringLiteral("/ombrisel/erreurs_ombrisel.rpt");
            const qint64 pid = p.processId();
            attendreQue([&] { return QFileInfo::exists(journal) || !processusVivant(pid); }, 60000);
            while (processusVivant(pid)) {
                vu = vu || secretVisible(pid, serveur);
                ++lectures;
                QThread::msleep(20);
            }
        };
        const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
        verifierExecution(r, 0, {joueJusquAuBout});
        EXPECT_GT(lectures, 5);
        EXPECT_FALSE(vu);
        if (ecranInjoignable)
            EXPECT_EQ(lignesAvec(r, QStringLiteral("l'exécution programmée se poursuit sans écran")).size(),
                      1);
        verifierRapportComplet(cabinet);
    }
}

// The program with a person at the screen (its stand-in: the person's answers given by the test).
class PersonneALEcran : public ExecutionPlanifiee {};

// A person at the screen whose temporary base could not be opened repairs it and answers
// "Réessayer": the program started again gets the arguments it was given whole, its passwords
// included (its firm opens: the collaborator and the central server's account logged in), while no
// command line of it shows them.
TEST_F(PersonneALEcran, ReessayerRelanceAvecLesMotsDePasse) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    // the model of the temporary bases damaged; the person puts a sound one back
    const QString modele = cabinet.repBase + QStringLiteral("/TEMP.MDB");
    const QString saine = dossier.fichier(QStringLiteral("TEMP_SAINE.MDB"));
    ASSERT_TRUE(QFile::copy(modele, saine));
    {
        QFile f(modele);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("pas une base Jet");
    }
    const QString personne = dossier.fichier(QStringLiteral("personne"));
    ASSERT_TRUE(QDir().mkpath(personne));
    const auto lirePersonne = [&](qint64 pid, const char* quoi) {
        return test::lireFichier(personne + QStringLiteral("/%1.%2").arg(pid).arg(QLatin1String(quoi)));
    };
    qint64 premier = 0, relance = 0;
    int statutPremier = -1, lectures = 0;
    bool vu = false, nomsVus = false;
    TLancement lancement;
    lancement.sansScript = true;
    lancement.programme = QStringLiteral(PROGRAMME_AVEC_PERSONNE);
    lancement.environnement = [&](QProcessEnvironment& env, const QString&) {
        env.insert(QStringLiteral("OMBRISEL_PERSONNE"), personne);
        env.insert(QStringLiteral("OMBRISEL_PERSONNE_SOURCE"), saine);
        env.insert(QStringLiteral("OMBRISEL_PERSONNE_CIBLE"), modele);
    };
    lancement.pendant = [&](QProcess& p) {
        premier = p.processId();
        if (!p.waitForFinished(DelaiExecutionMs))
            return;
        statutPremier = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // the program started again: a process of its own, a child of nobody here
        attendreQue(
            [&] {
                for (const QString& f : QDir(personne).entryList({QStringLiteral("*.arguments")}))
                    if (const qint64 pid = f.section(u'.', 0, 0).toLongLong(); pid != premier)
                        relance = pid;
                return relance != 0;
            },
            30000);
        if (relance == 0)
            return;
        QElapsedTimer t;
        t.start();
        while (processusVivant(relance) && t.elapsed() < DelaiExecutionMs) {
            vu = vu || secretVisible(relance, serveur);
            nomsVus = nomsVus || ligneDeCommandeVue(relance).contains("/MDPC_SQL=");
            ++lectures;
            QThread::msleep(20);
        }
        if (processusVivant(relance))
            ::kill(pid_t(relance), SIGKILL);
    };
    const TExecution r = executerSansPersonne(cabinet, serveur, QString(), lancement);
    // the first start: the box answered, the program ended
    EXPECT_EQ(statutPremier, 1) << r.sortie.toStdString();
    EXPECT_TRUE(lirePersonne(premier, "boites").contains("Erreur de connexion aux bases de données locales"))
        << r.journal.join(u'\n').toStdString();
    ASSERT_NE(relance, 0) << r.journal.join(u'\n').toStdString();
    const QByteArray arguments = lirePersonne(premier, "arguments");
    const QByteArray motDePasseServeur = "/MDPC_SQL=" + serveur.motDePasse.toLocal8Bit();
    EXPECT_TRUE(arguments.contains("/MDPC=ADMIN\n") && arguments.contains(motDePasseServeur))
        << arguments.toStdString();
    // the start again: the same arguments, its firm opened, the person closing its window
    EXPECT_EQ(lirePersonne(relance, "arguments").toStdString(), arguments.toStdString());
    EXPECT_EQ(lirePersonne(relance, "fin").toStdString(), "0")
        << lirePersonne(relance, "boites").replace('\0', '\n').toStdString()
        << r.journal.join(u'\n').toStdString();
    EXPECT_GT(lectures, 5);
    EXPECT_TRUE(nomsVus);
    EXPECT_FALSE(vu);
}

// ---- Two runs of one firm at once

// A run of the program with a person's hidden chords at hand (the script's "EXECUTER CTRLF2"), in a
// process of its own: this test program started again on this test alone by the tests that need
// one, the program's arguments in OMBRISEL_PROGRAMME_ARGUMENTS (one a line); its status is the
// program's, its log follows kJournalSuit on its standard output. Not a test by itself: skipped
// when run without them.
const QByteArray kJournalSuit = "---- journal ----\n";

TEST(ProgrammeAuClavier, DISABLED_Executer) {
    const QString arguments = qEnvironmentVariable("OMBRISEL_PROGRAMME_ARGUMENTS");
    if (arguments.isEmpty())
        GTEST_SKIP();
    test::EnregistrerAccordsClavier();
    const int statut = ExecuterProgrammeOmbrisel(arguments.split(u'\n'));
    const QByteArray journal = test::lireFichier(RepertoireTemporairePrive() +
                                                 QStringLiteral("/erreurs_%1.rpt").arg(NomProgramme()));
    std::fwrite(kJournalSuit.constData(), 1, size_t(kJournalSuit.size()), stdout);
    std::fwrite(journal.constData(), 1, size_t(journal.size()), stdout);
    std::fflush(stdout);
    std::_Exit(statut);
}

// Starts the program with a person's chords at hand (ProgrammeAuClavier) on the firm with the script.
void demarrerAuClavier(QProcess& p, const TCabinetGenere& c, const test::ServeurMariaDB& serveur,
                       const QString& script) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMBRISEL_PROGRAMME_ARGUMENTS"),
               QStringList{QStringLiteral("/FICHIERCONFIG=") + c.fichierConfiguration,
                           QStringLiteral("/CABINET=") + c.codeCabinet, QStringLiteral("/UTIL=ADMIN"),
                           QStringLiteral("/MDPC=ADMIN"), QStringLiteral("/UTIL_SQL=") + serveur.utilisateur,
                           QStringLiteral("/MDPC_SQL=") + serveur.motDePasse,
                           QStringLiteral("/MACRO=") + script}
                   .join(u'\n'));
    for (const QString& v : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS")})
        env.insert(v, env.value(v) + QStringLiteral(":exitcode=%1").arg(StatutSanitiseur));
    // The share of the tests this program runs under ctest is not the child's: with it, the one test
    // the child is started for could fall in another share and not run.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=ProgrammeAuClavier.DISABLED_Executer"),
             QStringLiteral("--gtest_also_run_disabled_tests")});
}

// The end of a run started so: its status and its log.
TExecution finirAuClavier(QProcess& p) {
    TExecution r;
    r.finie = p.waitForFinished(DelaiExecutionMs);
    if (!r.finie) {
        p.kill();
        p.waitForFinished();
    } else {
        r.statut = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    const QByteArray sortie = p.readAllStandardOutput();
    const qsizetype debut = sortie.indexOf(kJournalSuit);
    r.sortie = QString::fromLocal8Bit(sortie.left(debut < 0 ? sortie.size() : debut)).right(6000) +
               QString::fromLocal8Bit(p.readAllStandardError()).right(6000);
    QString journal = debut < 0 ? QString() : AnsiVersUnicode(sortie.mid(debut + kJournalSuit.size()));
    journal.chop(2);
    r.journal = journal.isEmpty() ? QStringList() : journal.split(QStringLiteral("\r\n"));
    return r;
}

// Two repair runs of one firm started together (two workstations, a scheduled run beside a
// person's), the first dossier's D_COMPTA held a moment by another workstation's write so that
// both are under way at once: each takes a temporary base of its own; the one that finds the
// reports held waits for them (said in its log), so that each report file is one run's whole
// report, as two runs one after the other leave it (the second finds nothing left to repair); and
// the bases end as one repair leaves them.
TEST_F(ExecutionPlanifiee, DeuxReparationsDUnCabinetALaFois) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    QStringList reparees = test::ReferencesDossiers(cabinet);
    for (const TReferenceFautive& f : cabinet.anomalies)
        reparees.removeAll(QStringLiteral("%1 %2.%3=%4").arg(f.dossier, f.table, f.colonne, f.valeur));
    const QString script = dossier.ecrire(
        QStringLiteral("reparation.macro"),
        "#FORMOMBRISEL\nDEBUT Réparation\nEXECUTER CTRLF2\nBitBtnTraitement CLIQUER\nCONFIRMATION OUI\n"
        "XPBitBtnFermer CLIQUER\nFIN Fin\n");
    const QString baseTenue = cabinet.repertoiresDossiers.first() + QStringLiteral("/D_COMPTA.MDB");
    test::BaseEnEcritureAilleurs ecriture(baseTenue);
    ASSERT_TRUE(ecriture.tenue());
    QProcess a, b;
    demarrerAuClavier(a, cabinet, serveur, script);
    demarrerAuClavier(b, cabinet, serveur, script);
    ASSERT_TRUE(a.waitForStarted() && b.waitForStarted());
    EXPECT_TRUE(attendreQue(
        [&] {
            return fichierOuvertPar(a.processId(), baseTenue) || fichierOuvertPar(b.processId(), baseTenue);
        },
        60000));
    QThread::msleep(1500); // the other one reaches its own wait meanwhile
    ecriture.relacher();
    const TExecution ra = finirAuClavier(a), rb = finirAuClavier(b);
    QStringList temporaires;
    for (const TExecution* r : {&ra, &rb}) {
        verifierExecution(*r, 0, {QStringLiteral("Macro->Script joué jusqu'au bout")});
        temporaires << lignesAvec(*r, QStringLiteral("Connexion au temporaires"));
    }
    // a temporary base each
    ASSERT_EQ(temporaires.size(), 2);
    EXPECT_NE(temporaires[0].section(u' ', 2), temporaires[1].section(u' ', 2))
        << temporaires.join(u'\n').toStdString();
    // one of them waited for the other's reports, and said so
    EXPECT_EQ(lignesAvec(ra, QStringLiteral("tenus par une autre vérification en cours")).size() +
                  lignesAvec(rb, QStringLiteral("tenus par une autre vérification en cours")).size(),
              1);
    // the reports as the second run leaves them whole, the bases as one repair leaves them
    EXPECT_EQ(lignesRapport(cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt")),
              (QStringList{QStringLiteral("***Liste des enregistrements en anomalie***"),
                           QStringLiteral("***0 Enregistrement trouvés***")}));
    EXPECT_EQ(lignesRapport(cabinet.repTemporaire + QStringLiteral("/Ligne à vérifier lien GED Compta.txt")),
              (QStringList{QStringLiteral("***Liste des lignes à vérifier lien GED Compta***"),
                           QStringLiteral("***0 Lignes à vérifier lien GED Compta***")}));
    EXPECT_EQ(test::ReferencesDossiers(cabinet), reparees);
}

} // namespace

} // namespace execution_sans_personne
