// What the tests of unattended runs share: a run of the program as a firm's scheduled job makes it
// (the program itself, in a process of its own, the firm of a generated environment file with its
// central tables on the private MariaDB server, a script, nobody at the screen; or the program's
// road in a process of this test program, ProgrammeDansLeTest.cpp, where a test holds a moment of
// a stop back), its end under a watchdog, and what its log, reports and process show.
#pragma once
#include "Installation.h"
#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include "verification/U_VerificationLiensGED.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <ostream>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace execution_sans_personne {
using namespace generateur;

// The bound of one run: far above what a run takes on a loaded machine, far below the test's own.
inline constexpr int DelaiExecutionMs = 120000;
// Exit status of the sanitizers in the program, apart from the program's own.
inline constexpr int StatutSanitiseur = 97;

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
    // Changes the arguments before the script's (the firm's environment file, firm, collaborator,
    // its password and the servers' account, in that order).
    std::function<void(QStringList& arguments)> arguments;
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
    // The signals the program is started with ignored (nohup: SIGHUP; a script's background job:
    // SIGINT); the others of SIGTERM, SIGINT and SIGHUP are started with the system's default,
    // whatever the test program was started with.
    QList<int> ignores;
    // The program's road run in a process of this test program instead (ProgrammeDansLeTest),
    // with what it holds back there (retenue: empty, "veilleur", "fermeture:<n>:<file>", "ligne" or
    // "rapports", see ProgrammeDansLeTest.cpp); its log then bears this test program's name.
    bool dansCeProgramme = false;
    QString retenue;
};

// The demo's script, as scheduled jobs copy it.
inline QString scriptDemo() {
    return qEnvironmentVariable("OMBRISEL_TEST_DATA") + QStringLiteral("/../scripts/demo-verification.macro");
}

// The log of a run, relative to its session folder (or a full path).
inline QString journalDuLancement(const TLancement& lancement) {
    return lancement.dansCeProgramme ? QStringLiteral("ombrisel/erreurs_%1.rpt").arg(NomProgramme())
                                     : lancement.journal;
}

// Starts the program on the firm with a script (the demo's by default), the session folder being
// the user's runtime folder (0700) and configuration.
inline void demarrerSansPersonne(QProcess& p, const TCabinetGenere& c, const test::ServeurMariaDB& serveur,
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
    if (lancement.arguments)
        lancement.arguments(arguments);
    if (!lancement.sansScript)
        arguments << (lancement.argumentMacro.isNull() ? QStringLiteral("/MACRO=") + script
                                                       : lancement.argumentMacro);
    // The stop signals as a scheduler, nohup or a shell's background job leaves them.
    struct {
        bool ignore[3];
    } dispositions{};
    const int signaux[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i)
        dispositions.ignore[i] = lancement.ignores.contains(signaux[i]);
    p.setChildProcessModifier([dispositions] {
        const int arret[] = {SIGTERM, SIGINT, SIGHUP};
        for (int i = 0; i < 3; ++i) {
            struct sigaction a {};
            a.sa_handler = dispositions.ignore[i] ? SIG_IGN : SIG_DFL;
            ::sigaction(arret[i], &a, nullptr);
        }
    });
    if (lancement.dansCeProgramme) {
        // (the share of the tests this program runs under ctest is not the child's: with it, the
        // one test the child is started for could fall in another share and not run)
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        env.insert(QStringLiteral("OMBRISEL_PROGRAMME_ARGUMENTS"), arguments.join(u'\n'));
        env.insert(QStringLiteral("OMBRISEL_PROGRAMME_SESSION"),
                   env.value(QStringLiteral("XDG_RUNTIME_DIR")));
        env.insert(QStringLiteral("OMBRISEL_PROGRAMME_CONFIGURATION"),
                   env.value(QStringLiteral("XDG_CONFIG_HOME")));
        env.insert(QStringLiteral("OMBRISEL_PROGRAMME_RETENU"), lancement.retenue);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ProgrammeDansLeTest.DISABLED_Executer"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
        return;
    }
    if (lancement.enveloppe.isEmpty()) {
        p.start(lancement.programme, arguments);
        return;
    }
    p.start(lancement.enveloppe.first(),
            lancement.enveloppe.mid(1) + QStringList{lancement.programme} + arguments);
}

// The end of a run started so, under the watchdog: its status, output and log.
inline TExecution finirSansPersonne(QProcess& p, const QString& session, const TLancement& lancement) {
    TExecution r;
    r.finie = p.waitForFinished(DelaiExecutionMs);
    if (!r.finie) {
        p.kill();
        p.waitForFinished();
    } else {
        r.statut = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    r.sortie = QString::fromLocal8Bit(p.readAll()).right(6000);
    const QString journalLance = journalDuLancement(lancement);
    const QString fichier = QDir::isAbsolutePath(journalLance) ? journalLance : session + u'/' + journalLance;
    r.dossierJournal = QFileInfo(QFileInfo(fichier).path()).permissions();
    QString journal = AnsiVersUnicode(test::lireFichier(fichier));
    journal.chop(2);
    r.journal = journal.isEmpty() ? QStringList() : journal.split(QStringLiteral("\r\n"));
    // the session's folder, given back so that it can go (a row makes it read-only)
    QFile::setPermissions(session, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return r;
}

// Runs the program on the firm with a script (the demo's by default), under the watchdog.
inline TExecution executerSansPersonne(const TCabinetGenere& c, const test::ServeurMariaDB& serveur,
                                       const QString& script = scriptDemo(),
                                       const TLancement& lancement = {}) {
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
inline void verifierJournal(const TExecution& r) {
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
inline QStringList lignesAvec(const TExecution& r, const QString& texte) {
    QStringList lignes;
    for (const QString& l : r.journal)
        if (l.contains(texte))
            lignes << l;
    return lignes;
}

inline QString schemaCentral() {
    return QStringLiteral("test_seul_%1").arg(QCoreApplication::applicationPid());
}

// The firm of a row: generated in the folder, its central tables on the private server (another
// firm at the same time takes another schema).
inline TCabinetGenere cabinetDuCas(const test::DossierTemporaire& dossier,
                                   const test::ServeurMariaDB& serveur,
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
// cause; a run in trace mode traces its box as well) or, with none, no line names a script's
// fault; the log is as every log must be.
inline void verifierExecution(const TExecution& r, int statut, const QStringList& nomme) {
    ASSERT_TRUE(r.finie) << "the run did not end within " << DelaiExecutionMs / 1000 << " s\n"
                         << r.sortie.toStdString();
    EXPECT_EQ(r.statut, statut) << r.sortie.toStdString() << "\n"
                                << r.journal.join(u'\n').left(20000).toStdString();
    verifierJournal(r);
    if (nomme.isEmpty()) {
        EXPECT_EQ(lignesAvec(r, QStringLiteral("Macro->Script")), QStringList());
        return;
    }
    QStringList lignes = lignesAvec(r, nomme.first());
    lignes.removeIf([](const QString& l) { return l.contains(QStringLiteral(" TRACE|(")); });
    ASSERT_EQ(lignes.size(), 1) << nomme.first().toStdString() << "\n"
                                << r.journal.join(u'\n').left(20000).toStdString();
    for (const QString& t : nomme)
        EXPECT_TRUE(lignes.first().contains(t)) << t.toStdString() << "\n"
                                                << lignes.first().left(6000).toStdString();
}
inline QString schemaVide() {
    return QStringLiteral("test_vide_%1").arg(QCoreApplication::applicationPid());
}

inline QString parametre(const TCabinetGenere& c, const QString& nom) {
    return QStringLiteral("Paramètre %1 du fichier d'environnement \"%2\"").arg(nom, c.fichierConfiguration);
}

// The first planted fault of a base.
inline const TReferenceFautive* fauteDansLaBase(const TCabinetGenere& c, const QString& base) {
    for (const TReferenceFautive& f : c.anomalies)
        if (f.base == base)
            return &f;
    return nullptr;
}
inline QString fichierBase(const TCabinetGenere& c, const TReferenceFautive& f) {
    return c.repertoiresDossiers[c.codesDossiers.indexOf(f.dossier)] + u'/' + f.base + QStringLiteral(".MDB");
}

// A firm broken one way for a run, and what the run then says and leaves aside.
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

inline std::ostream& operator<<(std::ostream& os, const TCas& c) {
    return os << c.nom;
}

// A base of the firm held by another process for the length of a run (see casBaseD_COMPTATenue).
inline std::unique_ptr<test::BaseTenueAilleurs> baseTenue;

// A page of a review base's reference table damaged: the base opens, the table's rows cannot be
// read. The table is named with its dossier, base and the engine's words; the rest is read.
inline TCas casPageEndommageeDansD_REVISION() {
    return {"PageEndommageeDansD_REVISION",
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
            }};
}

// A dossier's D_COMPTA held by another process (its lock file taken exclusively, as a compaction
// does): after the line the run has always written, the real cause.
inline TCas casBaseD_COMPTATenue() {
    return {"BaseD_COMPTATenue",
            [](const TCabinetGenere& c) -> QStringList {
                const TReferenceFautive* f = fauteDansLaBase(c, QStringLiteral("D_COMPTA"));
                EXPECT_NE(f, nullptr);
                if (!f)
                    return {QStringLiteral("?")};
                baseTenue = std::make_unique<test::BaseTenueAilleurs>(fichierBase(c, *f));
                EXPECT_TRUE(baseTenue->tenue());
                return {
                    QStringLiteral(
                        "La base D_COMPTA du dossier %1 n'a pas pu être ouverte, elle est laissée de côté")
                        .arg(f->dossier),
                    QStringLiteral("ouverte en mode exclusif par un autre utilisateur")};
            },
            2,
            [](const TCabinetGenere& c, const TReferenceFautive& r) {
                const TReferenceFautive* f = fauteDansLaBase(c, QStringLiteral("D_COMPTA"));
                return f && r.dossier == f->dossier && r.base == f->base;
            }};
}

// The report of a run that left a part aside: every planted fault but those of that part, and the
// count of them.
inline void verifierRapportHorsPartLaissee(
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
inline QString schemaSecond() {
    return QStringLiteral("test_second_%1").arg(QCoreApplication::applicationPid());
}

// A table of unattended runs: each row in a folder of its own; the schemas the rows made go at
// the end.
inline void supprimerSchemas() {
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

inline const QString joueJusquAuBout = QStringLiteral("Macro->Script joué jusqu'au bout : fin du programme");

// The environment a scheduler such as cron gives: no display, no QT_QPA_PLATFORM, no runtime
// folder, no session bus; the user's home, the path, the sanitizers' settings.
inline void environnementCron(QProcessEnvironment& env, const QString& session) {
    QProcessEnvironment cron;
    for (const char* v : {"PATH", "LOGNAME", "USER", "SHELL", "TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (env.contains(QLatin1String(v)))
            cron.insert(QLatin1String(v), env.value(QLatin1String(v)));
    cron.insert(QStringLiteral("HOME"), session);
    env = cron;
}

// The report holds every planted fault, as a sound run's does.
inline void verifierRapportComplet(const TCabinetGenere& c) {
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

// A display number that nothing serves (no X socket of that number).
inline QString affichageInjoignable() {
    for (int n = 4000 + int(::getpid() % 1000);; ++n)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

// A socket that listens and that nothing reads: the system takes the connections made to it, and
// they never get an answer.
class TEcouteMuette {
public:
    TEcouteMuette() = default;
    ~TEcouteMuette() {
        if (socket_ >= 0)
            ::close(socket_);
    }
    TEcouteMuette(const TEcouteMuette&) = delete;
    TEcouteMuette& operator=(const TEcouteMuette&) = delete;
    // Listens at that address (nothing more once it does); false when it cannot.
    bool ecouter(const sockaddr* adresse, socklen_t taille) {
        if (socket_ >= 0)
            return false;
        const int s = ::socket(adresse->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return false;
        if (::bind(s, adresse, taille) != 0 || ::listen(s, 16) != 0) {
            ::close(s);
            return false;
        }
        socket_ = s;
        return true;
    }
    // At a path, or in the abstract namespace.
    bool ecouterLocal(const QByteArray& chemin, bool abstrait) {
        sockaddr_un adresse{};
        const std::size_t debut = abstrait ? 1 : 0;
        if (debut + std::size_t(chemin.size()) >= sizeof adresse.sun_path)
            return false;
        adresse.sun_family = AF_UNIX;
        std::memcpy(adresse.sun_path + debut, chemin.constData(), std::size_t(chemin.size()));
        return ecouter(reinterpret_cast<const sockaddr*>(&adresse),
                       socklen_t(offsetof(sockaddr_un, sun_path) + debut + std::size_t(chemin.size())));
    }
    bool ecoute() const { return socket_ >= 0; }

private:
    int socket_ = -1;
};

// A display whose server takes the connection and never answers (an X server frozen, or gone
// still): the system accepts the connection on its socket, in the abstract namespace where the X
// client library looks first, and nothing reads it. Empty display: no socket could be made.
class TAffichageMuet {
public:
    TAffichageMuet() {
        for (int n = 5000 + int(::getpid() % 1000); n < 7000 && affichage_.isEmpty(); ++n)
            if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
                ecoute_.ecouterLocal(QByteArrayLiteral("/tmp/.X11-unix/X") + QByteArray::number(n), true))
                affichage_ = QStringLiteral(":%1").arg(n);
    }
    QString affichage() const { return affichage_; }

private:
    TEcouteMuette ecoute_;
    QString affichage_;
};

// A display whose X server is reached over TCP (DISPLAY "localhost:N": port 6000 + N), and takes
// the connection and never answers (a server frozen on its host): the loopback's port listens and
// nothing reads it. Empty display: no port could be had.
class TAffichageMuetTCP {
public:
    TAffichageMuetTCP() {
        for (int n = 100 + int(::getpid() % 500); n < 1000 && affichage_.isEmpty(); ++n) {
            sockaddr_in adresse{};
            adresse.sin_family = AF_INET;
            adresse.sin_port = htons(quint16(6000 + n));
            adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (ecoute_.ecouter(reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse))
                affichage_ = QStringLiteral("localhost:%1").arg(n);
        }
    }
    QString affichage() const { return affichage_; }

private:
    TEcouteMuette ecoute_;
    QString affichage_;
};

// The sessions of the server that wait for a table's lock in a statement holding the text (a run
// stopped meanwhile leaves its own waiting on the server until the lock goes).
inline int sessionsEnAttenteDeVerrou(TZuvDataBase& admin, const QString& texte) {
    const QList<QStringList> l = AccesMoteur::LignesServeur(
        *admin.Moteur(),
        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE LIKE "
                       "'Waiting for table%' AND INFO LIKE '%%1%'")
            .arg(texte));
    return l.isEmpty() ? 0 : l.first().value(0).toInt();
}

// Waits (at most a minute) until as many sessions wait so.
inline bool attendreAttenteDeVerrou(TZuvDataBase& admin, const QString& texte, int nombre) {
    for (int i = 0; i < 600; ++i) {
        if (sessionsEnAttenteDeVerrou(admin, texte) == nombre)
            return true;
        QThread::msleep(100);
    }
    return false;
}

// The lines a report file holds (Windows-1252, CR LF).
inline QStringList lignesRapport(const QString& fichier) {
    QString texte = AnsiVersUnicode(test::lireFichier(fichier));
    texte.chop(2);
    return texte.split(QStringLiteral("\r\n"));
}

// The report line of a planted fault.
inline QString ligneDeLaFaute(const TReferenceFautive& f) {
    const auto colonne =
        std::find_if(ColonnesReference.begin(), ColonnesReference.end(), [&](const TColonneReference& k) {
            return f.table == QLatin1String(k.table) && f.colonne == QLatin1String(k.colonne);
        });
    const TLigneReference l = LigneReference(*colonne, f.dossier, f.valeur, f.compagnon);
    return f.autreDossier.isEmpty() ? LigneNonReferencee(l) : LigneAutreDossier(l, f.autreDossier);
}

// The lock files left anywhere in a folder (a firm's: its commons, dossiers and temporary folder).
inline QStringList verrousLaisses(const QString& racine) {
    QDirIterator it(racine, {QStringLiteral("*.ldb")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList verrous;
    while (it.hasNext())
        verrous << it.next();
    return verrous;
}

// The temporary bases and lock files left in a folder.
inline QStringList basesTemporaires(const QString& dossier) {
    return QDir(dossier).entryList({QStringLiteral("TEMP(*"), QStringLiteral("*.ldb")}, QDir::Files);
}

class ArretParSignal : public ::testing::Test {
protected:
    static void TearDownTestSuite() { supprimerSchemas(); }
    test::DossierTemporaire dossier;
};

// The arguments the system shows of a process (/proc/<pid>/cmdline: as the process keeps them).
inline QByteArray ligneDeCommandeVue(qint64 pid) {
    return test::lireFichier(QStringLiteral("/proc/%1/cmdline").arg(pid));
}

// Whether one of the arguments shown holds a secret of the run's command line (the collaborator's
// password after "/MDPC=", the server's after "/MDPC_SQL=").
inline bool secretVisible(qint64 pid, const test::ServeurMariaDB& serveur) {
    const QByteArray vue = ligneDeCommandeVue(pid);
    const QByteArray sql = "/MDPC_SQL=" + serveur.motDePasse.toLocal8Bit();
    return vue.contains("/MDPC=ADMIN") || vue.contains(sql);
}

// The process's state as the system shows it ('R', 'S', 'T' stopped, 'Z' ended and not yet waited
// for...; 0: no such process).
inline char etatProcessus(qint64 pid) {
    const QByteArray stat = test::lireFichier(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype fin = stat.lastIndexOf(')');
    return fin > 0 && stat.size() > fin + 2 ? stat.at(fin + 2) : char(0);
}

// The process group and the session of a process as the system shows them ({0, 0}: no such
// process).
inline std::pair<qint64, qint64> groupeEtSession(qint64 pid) {
    const QByteArray stat = test::lireFichier(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype fin = stat.lastIndexOf(')');
    // after the name: state, parent, process group, session
    const QList<QByteArray> champs = fin > 0 ? stat.mid(fin + 2).split(' ') : QList<QByteArray>();
    if (champs.size() < 4)
        return {0, 0};
    return {champs[2].toLongLong(), champs[3].toLongLong()};
}

// Whether the process still runs.
inline bool processusVivant(qint64 pid) {
    const char etat = etatProcessus(pid);
    return etat != 0 && etat != 'Z';
}

// Whether the process has the file open.
inline bool fichierOuvertPar(qint64 pid, const QString& fichier) {
    const QString cible = QFileInfo(fichier).canonicalFilePath();
    const QDir fd(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& n : fd.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(fd.filePath(n)).symLinkTarget() == cible)
            return true;
    return false;
}

// Whether a connection to the loopback port is established (a client waiting for its server).
inline bool connexionEtablieVers(int port) {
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
inline bool attendreQue(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// A mask of signals of the process as /proc/<pid>/status shows it ("SigPnd:", "ShdPnd:",
// "SigIgn:", "SigCgt:"), the bit of signal n being 1 << (n - 1).
inline quint64 masqueSignaux(qint64 pid, const char* champ) {
    const QByteArray status = test::lireFichier(QStringLiteral("/proc/%1/status").arg(pid));
    const qsizetype debut = status.indexOf(champ);
    if (debut < 0)
        return 0;
    const qsizetype valeur = debut + qsizetype(std::strlen(champ));
    return status.mid(valeur, status.indexOf('\n', valeur) - valeur).trimmed().toULongLong(nullptr, 16);
}

// The signal is no longer pending for the process (delivered: its handler run, or discarded as one
// the process ignores).
inline bool signalDelivre(qint64 pid, int signal) {
    const quint64 bit = quint64(1) << (signal - 1);
    return !((masqueSignaux(pid, "SigPnd:") | masqueSignaux(pid, "ShdPnd:")) & bit);
}

// How the process takes the signal: 'I' ignored, 'C' caught by a handler, 'D' the system's default.
inline char dispositionSignal(qint64 pid, int signal) {
    const quint64 bit = quint64(1) << (signal - 1);
    return (masqueSignaux(pid, "SigIgn:") & bit) ? 'I' : (masqueSignaux(pid, "SigCgt:") & bit) ? 'C' : 'D';
}

} // namespace execution_sans_personne
