#include "foundation/noyau/U_ArgumentsProgramme.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Plateforme.h"
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QScopeGuard>
#include <QtCore/QtGlobal>
#include <QtGui/QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// The descriptor of the pipe that hands a new start its arguments whole, in its environment.
constexpr char kVariableArguments[] = "OMBRISEL_ARGUMENTS_CONFIES";
// What the pipe holds: this header, the process id it was written for, then each argument, each
// one ended by a zero byte.
constexpr char kEnteteArguments[] = "ombrisel-arguments";
constexpr char kProgramme[] = "/proc/self/exe";

// The arguments as the process was given them (their bytes), by the address of each argument in
// argv (whose secrets are blanked there).
std::vector<std::pair<const char*, QByteArray>> g_arguments;
// Whether they came whole through the pipe of a start again.
bool g_relance = false;

// The arguments a former start handed over through its pipe, when the descriptor holds them
// whole, written for this process and as many as argc; else none.
QList<QByteArray> argumentsConfies(int argc) {
    const QByteArray variable = qgetenv(kVariableArguments);
    qunsetenv(kVariableArguments);
    bool ok = false;
    const int fd = variable.toInt(&ok);
    if (!ok || fd < 0)
        return {};
    const auto fermer = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return {};
    // Written whole before the new image started, the writer's end closed: all of it is there.
    QByteArray donnees;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return {};
        char tampon[4096];
        const ssize_t n = ::read(fd, tampon, sizeof tampon);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        donnees.append(tampon, n);
    }
    QList<QByteArray> parties = donnees.split('\0');
    if (parties.size() < 3 || parties.takeFirst() != kEnteteArguments ||
        parties.takeFirst() != QByteArray::number(::getpid()))
        return {};
    parties.removeLast(); // (after the last argument's end)
    if (parties.size() != argc)
        return {};
    return parties;
}

// What a new start of the program is given, made before it is started (between a fork and the
// execution nothing may allocate): its command line (the secrets' values blanked), the arguments
// whole for its pipe, its environment.
struct TNouveauDemarrage {
    std::vector<QByteArray> ligne;
    std::vector<char*> argv;
    QByteArray confies;
    std::vector<QByteArray> variables;
    std::vector<char*> envp;
};

// False when there is nothing to start with (no argument kept nor given to the application).
bool preparer(TNouveauDemarrage& d, int descripteur) {
    std::vector<QByteArray> arguments;
    for (const auto& [adresse, argument] : g_arguments)
        arguments.push_back(argument);
    if (arguments.empty() && QCoreApplication::instance())
        for (const QString& a : QCoreApplication::arguments())
            arguments.push_back(a.toLocal8Bit());
    if (arguments.empty())
        return false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        d.confies += arguments[i] + '\0';
        // (the name is plain ASCII: the value begins at the same byte)
        const qsizetype debut = i > 0 ? DebutValeurSecrete(QString::fromLocal8Bit(arguments[i])) : -1;
        d.ligne.push_back(debut >= 0 ? arguments[i].left(debut) : arguments[i]);
    }
    for (QByteArray& a : d.ligne)
        d.argv.push_back(a.data());
    d.argv.push_back(nullptr);
    // The environment as it stands, the runtime folder as the session gave it.
    QByteArray execution;
    const bool remplace = RepertoireExecutionRemplace(&execution);
    const QByteArray nomVariable = QByteArray(kVariableArguments) + '=';
    for (char** e = environ; e && *e; ++e) {
        const QByteArray variable(*e);
        if (variable.startsWith(nomVariable) || (remplace && variable.startsWith("XDG_RUNTIME_DIR=")))
            continue;
        d.variables.push_back(variable);
    }
    if (remplace && !execution.isEmpty())
        d.variables.push_back(QByteArray("XDG_RUNTIME_DIR=") + execution);
    d.variables.push_back(nomVariable + QByteArray::number(descripteur));
    for (QByteArray& v : d.variables)
        d.envp.push_back(v.data());
    d.envp.push_back(nullptr);
    return true;
}

// Writes all of Texte without waiting (false when the descriptor cannot take it all now). Safe
// between a fork and the execution.
bool ecrireSansAllouer(int fd, const char* texte, std::size_t taille) {
    while (taille > 0) {
        const ssize_t n = ::write(fd, texte, taille);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        texte += n;
        taille -= std::size_t(n);
    }
    return true;
}

// Makes the pipe of a new start, written for the process Pid, its reading end moved to the
// descriptor Lecture (held open until then, so never the pipe's own) and left open across the
// execution, its writing end closed. Safe between a fork and the execution (no allocation): 0, or
// the error number.
int ecrireTube(const TNouveauDemarrage& d, pid_t pid, int lecture) {
    int tube[2];
    if (::pipe2(tube, O_CLOEXEC | O_NONBLOCK) != 0)
        return errno;
    // (a pipe holds a page at least; the writing below says whether it holds them all)
    const std::size_t taille = sizeof kEnteteArguments + 24 + std::size_t(d.confies.size());
    if (taille > 4096)
        ::fcntl(tube[1], F_SETPIPE_SZ, int(taille));
    // The process id in decimal, its zero byte after it.
    char pidTexte[24];
    std::size_t debut = sizeof pidTexte - 1;
    pidTexte[debut] = '\0';
    for (unsigned long v = static_cast<unsigned long>(pid); debut == sizeof pidTexte - 1 || v > 0; v /= 10)
        pidTexte[--debut] = char('0' + v % 10);
    const bool ecrit = ecrireSansAllouer(tube[1], kEnteteArguments, sizeof kEnteteArguments) &&
                       ecrireSansAllouer(tube[1], pidTexte + debut, sizeof pidTexte - debut) &&
                       ecrireSansAllouer(tube[1], d.confies.constData(), std::size_t(d.confies.size()));
    ::close(tube[1]);
    if (!ecrit) {
        ::close(tube[0]);
        return EMSGSIZE;
    }
    // Only the new image gets it: the descriptor it is named by, without close-on-exec (dup2's).
    const bool deplace = ::dup2(tube[0], lecture) == lecture;
    const int erreur = errno;
    ::close(tube[0]);
    return deplace ? 0 : erreur;
}

} // namespace

void PrendreArgumentsProgramme(int argc, char** argv) {
    const QList<QByteArray> confies = argumentsConfies(argc);
    g_relance = !confies.isEmpty();
    g_arguments.clear();
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument = confies.isEmpty() ? QByteArray(argv[i]) : confies.at(i);
        g_arguments.emplace_back(argv[i], argument);
        // The value blanked where the process's arguments are kept (what /proc/<pid>/cmdline and
        // ps read), as database clients do; the name stays, the value's bytes become zeros.
        // (the name is plain ASCII: the value begins at the same byte)
        if (const qsizetype debut = DebutValeurSecrete(QString::fromLocal8Bit(argument));
            i > 0 && debut >= 0) {
            const std::size_t longueur = std::strlen(argv[i]);
            if (std::size_t(debut) < longueur)
                std::memset(argv[i] + debut, 0, longueur - std::size_t(debut));
        }
    }
}

QStringList ArgumentsProgramme(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const auto trouve = std::find_if(g_arguments.cbegin(), g_arguments.cend(),
                                         [a = argv[i]](const auto& paire) { return paire.first == a; });
        arguments << QString::fromLocal8Bit(trouve != g_arguments.cend() ? trouve->second
                                                                         : QByteArray(argv[i]));
    }
    return arguments;
}

bool ProgrammeRelance() {
    return g_relance;
}

bool RelancerProgramme(QString* Erreur) {
    const auto echec = [Erreur](const QString& cause) {
        if (Erreur)
            *Erreur = cause;
        return false;
    };
    BloquerSignauxArret(true);
    const auto debloquer = qScopeGuard([] { BloquerSignauxArret(false); });
    if (InterruptionDemandee())
        return echec(QStringLiteral("arrêt demandé par %1").arg(NomSignal(SignalInterruption())));
    AppelerCrochetArret(TMomentArret::NouveauDemarrage);
    // The descriptor the new image reads, free in this process (kept, close-on-exec, until the
    // start is done) and so in the new one; the pipe is made by the new process itself, which
    // alone holds its writing end and knows its process id.
    const int lecture = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lecture < 0)
        return echec(qt_error_string(errno));
    const auto fermer = qScopeGuard([lecture] { ::close(lecture); });
    TNouveauDemarrage d;
    if (!preparer(d, lecture))
        return echec(QStringLiteral("aucun argument du programme"));
    // The start's outcome: an error number from the new process, or nothing once it executes.
    int compteRendu[2];
    if (::pipe2(compteRendu, O_CLOEXEC) != 0)
        return echec(qt_error_string(errno));
    const auto signaler = [](int fd, int erreur) {
        ecrireSansAllouer(fd, reinterpret_cast<const char*>(&erreur), sizeof erreur);
    };
    // The new process waits, before it executes, for this one's word. A stop sent to the run's
    // group before the new process was made reached this process alone: it cancels the start (the
    // new process ends without executing), else the program would start again unstopped, out of
    // the reach of the stop that came for it. From the moment the new process is made, such a stop
    // reaches it too, held until its own handler stands. (A socket: a word to a process gone is a
    // failed send, never SIGPIPE.)
    int feu[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, feu) != 0)
        return echec(qt_error_string(errno));
    const auto fermerFeu = qScopeGuard([&feu] {
        ::close(feu[0]);
        if (feu[1] >= 0)
            ::close(feu[1]);
    });
    // A run nobody watches keeps the new process where its scheduler reaches it: a time-out, or the
    // end of the run's process group, stops it as it would have stopped this run.
    const QString plateforme = QGuiApplication::platformName();
    const bool sansPersonne = EstExecutionScriptee() || plateforme.isEmpty() || plateforme == u"offscreen" ||
                              plateforme == u"minimal";
    const pid_t intermediaire = ::fork();
    if (intermediaire == 0) {
        // Between the fork and the execution, only calls safe in a child of a process of several
        // threads. A person's program in a session of its own; its child, once this one ends, a
        // child of nobody here.
        ::close(compteRendu[0]);
        if (!sansPersonne)
            ::setsid();
        const pid_t enfant = ::fork();
        if (enfant < 0)
            signaler(compteRendu[1], errno);
        if (enfant != 0)
            ::_exit(0);
        ::close(feu[1]);
        char mot = 0;
        ssize_t lu;
        while ((lu = ::read(feu[0], &mot, 1)) < 0 && errno == EINTR) {
        }
        if (lu != 1 || mot != 'o')
            ::_exit(0);
        struct sigaction defaut {};
        defaut.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &defaut, nullptr);
        int erreur = ecrireTube(d, ::getpid(), lecture);
        if (erreur == 0) {
            ::execve(kProgramme, d.argv.data(), d.envp.data());
            erreur = errno;
        }
        signaler(compteRendu[1], erreur);
        ::_exit(127);
    }
    ::close(compteRendu[1]);
    const auto fermerCompteRendu = qScopeGuard([&compteRendu] { ::close(compteRendu[0]); });
    if (intermediaire < 0)
        return echec(qt_error_string(errno));
    while (::waitpid(intermediaire, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The new process is made (or could not be, which its report below says).
    if (const int arret = SignalArretRecuOuEnAttente(); arret != 0)
        return echec(QStringLiteral("arrêt demandé par %1").arg(NomSignal(arret)));
    if (::send(feu[1], "o", 1, MSG_NOSIGNAL) != 1)
        return echec(qt_error_string(errno));
    ::close(feu[1]);
    feu[1] = -1;
    // The new process executes at once: its end of the pipe closes then, or it says why it could
    // not (the wait bounded all the same).
    int erreur = 0;
    if (AttendreDescripteur(compteRendu[0], true, 10000) > 0 &&
        ::read(compteRendu[0], &erreur, sizeof erreur) == ssize_t(sizeof erreur) && erreur != 0)
        return echec(qt_error_string(erreur));
    return true;
}
