/*
 * Starts programs and opens documents on Linux from command lines written with Windows quoting. A
 * command line is cut into program and arguments, the program is resolved to an executable file,
 * and posix_spawn starts it without a shell. A started process has to be reaped once: either the
 * caller waits for it, or a detached thread does. The variant with a time-out gives the process a
 * group of its own, so that everything in that group can be ended together. Documents that are not
 * programs go to an opener, xdg-open unless another is installed.
 */
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/fichiers/U_ZuvFichier.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Chemins.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

// One pass with two flags: entreGuillemets makes blanks ordinary characters, argument tells that
// an argument has begun. Example: a "b c" d\"e gives three arguments: a, then b c, then d"e.
QStringList DecouperArguments(const QString& Arguments) {
    QStringList r;
    QString courant;
    // The argument flag keeps an empty quoted argument, which leaves courant empty, apart from a
    // run of blanks: "" gives one empty argument, two spaces give none.
    bool entreGuillemets = false, argument = false;
    const qsizetype n = Arguments.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = Arguments[i];
        if (c == u'\\') {
            qsizetype fin = i;
            while (fin < n && Arguments[fin] == u'\\')
                ++fin;
            const qsizetype nb = fin - i;
            // Backslashes are special only in front of a double quote: each pair gives one, and an
            // odd one left over makes the quote literal. Three and a quote give one backslash and
            // a quote character. After an even count the quote is not consumed here; the next turn
            // treats it as a delimiter.
            if (fin < n && Arguments[fin] == u'"') {
                courant += QString(nb / 2, u'\\');
                if (nb % 2 == 1) {
                    courant += u'"';
                    ++fin;
                }
            } else {
                courant += QString(nb, u'\\');
            }
            argument = true;
            i = fin;
        } else if (c == u'"') {
            // Inside quotes a doubled quote stands for one character and the quoted part goes on:
            // "a""b" gives a"b.
            if (entreGuillemets && i + 1 < n && Arguments[i + 1] == u'"') {
                courant += u'"';
                i += 2;
            } else {
                entreGuillemets = !entreGuillemets;
                ++i;
            }
            argument = true;
        } else if ((c == u' ' || c == u'\t') && !entreGuillemets) {
            if (argument)
                r << courant;
            courant.clear();
            argument = false;
            ++i;
        } else {
            courant += c;
            argument = true;
            ++i;
        }
    }
    // The last argument has no blank after it to store it. A quote left open simply ends with the
    // text.
    if (argument)
        r << courant;
    return r;
}

namespace {

// Program part and the rest of a command line.
std::pair<QString, QString> separerProgramme(const QString& commande) {
    const QString c = commande.trimmed();
    // A quoted program runs to the next quote, with no backslash rule, so Windows paths pass
    // unchanged. Without a closing quote the whole rest is the program. An unquoted one stops at
    // its first space, so a path holding spaces needs the quotes.
    if (c.startsWith(u'"')) {
        const qsizetype fin = c.indexOf(u'"', 1);
        if (fin < 0)
            return {c.mid(1), QString()};
        return {c.mid(1, fin - 1), c.mid(fin + 1)};
    }
    const qsizetype blanc = c.indexOf(u' ');
    if (blanc < 0)
        return {c, QString()};
    return {c.left(blanc), c.mid(blanc + 1)};
}

bool estExecutable(const QString& chemin) {
    // Folders usually carry the execute permission too, hence the test for a regular file.
    const QFileInfo fi(chemin);
    return fi.isFile() && fi.isExecutable();
}

// A file name as given, with "/" separators and without double quotes (no file name holds one).
QString nomFichier(const QString& fichier) {
    return CheminUnix(fichier.trimmed()).remove(u'"');
}

// Path of the program to start; empty when none is found.
QString resoudreProgramme(const QString& programme) {
    const QString p = nomFichier(programme);
    if (p.isEmpty())
        return QString();
    // The name is tried as given, then without ".exe": "outil.exe" also finds a program called
    // "outil".
    QStringList candidats{p};
    if (p.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        candidats << p.chopped(4);
    for (const QString& c : candidats) {
        // For each candidate the file itself comes before PATH, so a program in the current folder
        // wins over an installed one. A name holding "/" is not searched in PATH.
        if (estExecutable(c))
            return c.contains(u'/') ? c : QStringLiteral("./") + c;
        if (!c.contains(u'/')) {
            const QString trouve = QStandardPaths::findExecutable(c);
            if (!trouve.isEmpty())
                return trouve;
        }
    }
    return QString();
}

struct TOptionsLancement {
    bool groupe = false; // a process group of its own
    QString sortie;      // standard output and error into this file; standard input empty
};

// Starts a program; its process id, 0 when it could not start.
THandle lancer(const QString& programme, const QStringList& arguments, const QString& dossier,
               const TOptionsLancement& options = {}) {
    // Owns the bytes argv points to. It is filled completely before the pointers are taken, and
    // must stay unchanged until posix_spawn has returned.
    std::vector<QByteArray> octets;
    octets.push_back(QFile::encodeName(programme));
    for (const QString& a : arguments)
        octets.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& o : octets)
        argv.push_back(o.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray d = QFile::encodeName(dossier);
    // File actions run in the order they are added, so the folder change also applies to a
    // relative output path opened below.
    if (!dossier.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, d.constData());
    const QByteArray sortie = QFile::encodeName(options.sortie);
    if (!options.sortie.isEmpty()) {
        // With an output file the child reads an empty input, so it cannot block on a terminal.
        // Descriptor 2 is duplicated after 1 has been opened, so both streams share one file
        // position and do not overwrite each other. Mode 0600 keeps a new log private to the user.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, sortie.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    posix_spawnattr_t attributs;
    posix_spawnattr_init(&attributs);
    sigset_t vide, defaut;
    // A blocked signal or an ignored SIGPIPE would pass from this process to the new program. The
    // child starts with nothing blocked and the default SIGPIPE.
    sigemptyset(&vide);
    sigemptyset(&defaut);
    sigaddset(&defaut, SIGPIPE);
    posix_spawnattr_setsigmask(&attributs, &vide);
    posix_spawnattr_setsigdefault(&attributs, &defaut);
    short drapeaux = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.groupe) {
        // Group 0 means a new group whose id is the child's own pid, which is what kill(-pid) in
        // ExecWinAttendreDelai relies on.
        posix_spawnattr_setpgroup(&attributs, 0);
        drapeaux |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributs, drapeaux);
    pid_t pid = 0;
    const int erreur = posix_spawn(&pid, argv[0], &actions, &attributs, argv.data(), environ);
    posix_spawnattr_destroy(&attributs);
    posix_spawn_file_actions_destroy(&actions);
    return erreur == 0 ? pid : 0;
}

// Reaps a process nobody waits for.
void detacher(THandle pid) {
    // Without a wait the ended process would stay a zombie as long as this one runs. The pid must
    // not be waited for elsewhere once it is given here.
    std::thread([pid] { AttendreProcessus(pid); }).detach();
}

// True means that xdg-open was started, not that the document was opened: its exit code is not
// read.
bool ouvreurParDefaut(const QString& document, const QString& dossier) {
    const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const THandle pid = xdg.isEmpty() ? 0 : lancer(xdg, {document}, dossier);
    if (pid > 0)
        detacher(pid);
    return pid > 0;
}

// Null stands for ouvreurParDefaut. Atomic, so the opener can be changed while another thread
// opens a document.
std::atomic<TOuvreurDocument> g_ouvreur{nullptr};

bool ouvrir(const QString& document, const QString& dossier) {
    const TOuvreurDocument o = g_ouvreur.load();
    return (o ? o : ouvreurParDefaut)(document, dossier);
}

void afficher(const QString& texte, TMsgDlgType type) {
    _MessageDlg(texte, type, mbOK);
}

bool estAdresse(const QString& texte) {
    return texte.contains(QStringLiteral("://")) ||
           texte.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive);
}

} // namespace

QStringList DecouperLigneCommande(const QString& Commande) {
    const auto [programme, reste] = separerProgramme(Commande);
    return QStringList{programme} + DecouperArguments(reste);
}

void DefinirOuvreurDocument(TOuvreurDocument ouvreur) {
    g_ouvreur = ouvreur;
}

namespace {

// Path of the program of a command line. With Verifier: the warning of a line that does not begin
// with a double quote (under a debugger), and EProgrammeNonTrouve for a missing program.
QString cheminVerifie(const QString& commande, const QString& programme, bool verifier) {
    // Without verifier a missing program is no error here: the empty path goes back and the caller
    // reports it in its own way.
    const QString chemin = resoudreProgramme(programme);
    if (verifier) {
        if (!commande.startsWith(u'"') && EstEnModeDeveloppement())
            afficher(QStringLiteral("Vous devez ajouter des guillemets lors de l'appel à cet exécutable !"),
                     mtWarning);
        if (chemin.isEmpty()) {
            const QString format = QStringLiteral("Programme \"%1\" non trouvé !");
            // The log line gets the whole command line, the exception only the program name.
            Tracer(QStringLiteral("ExecWin"), format.arg(commande));
            throw EProgrammeNonTrouve(format.arg(programme));
        }
    }
    return chemin;
}

// Waits until the process has ended or the deadline has passed; true when it has ended. The
// process is not reaped: while it is a zombie its id cannot go to another process, so its group
// can still be signalled safely.
bool finiAvant(pid_t pid, std::chrono::steady_clock::time_point limite) {
    for (;;) {
        // Cleared on each turn: with WNOHANG, waitid also returns 0 when the process is still
        // running, and si_pid then stays 0.
        siginfo_t info{};
        const int r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r == 0 && info.si_pid == pid)
            return true;
        if (r < 0 && errno != EINTR)
            return true; // not ours any more: nothing left to wait for
        // Tested after the state, so even a limit already reached gets one look at the process.
        if (std::chrono::steady_clock::now() >= limite)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

int AttendreProcessus(THandle Processus) {
    // waitpid gives 0 and negative numbers another meaning (a group, or any child), so a failed
    // start must not get that far.
    if (Processus <= 0)
        return -1;
    int statut = 0;
    pid_t r;
    // A signal handled by this thread can interrupt the wait; only that error is tried again.
    do {
        r = waitpid(static_cast<pid_t>(Processus), &statut, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return -1;
    if (WIFEXITED(statut))
        return WEXITSTATUS(statut);
    // A process ended by a signal gives 128 plus its number, as shells do: SIGKILL, 9, gives 137.
    return WIFSIGNALED(statut) ? 128 + WTERMSIG(statut) : -1;
}

TFinProcessus ExecWinAttendreDelai(const QString& Commande, int DelaiMs, int& Code, bool Verifier,
                                   const QString& Dossier, const QString& Sortie) {
    // Code keeps -1 unless the process ended in time.
    Code = -1;
    const auto [programme, reste] = separerProgramme(Commande);
    const QString chemin = cheminVerifie(Commande, programme, Verifier);
    const pid_t pid = chemin.isEmpty()
                          ? 0
                          : static_cast<pid_t>(lancer(chemin, DecouperArguments(reste), CheminUnix(Dossier),
                                                      TOptionsLancement{true, CheminUnix(Sortie)}));
    if (pid <= 0)
        return TFinProcessus::NonDemarre;
    using namespace std::chrono;
    // A negative delay counts as 0. finiAvant leaves the process unreaped, so both outcomes below
    // still have to call AttendreProcessus.
    if (finiAvant(pid, steady_clock::now() + milliseconds(std::max(DelaiMs, 0)))) {
        Code = AttendreProcessus(pid);
        return TFinProcessus::Termine;
    }
    // The whole group: a launcher script would leave its real program behind otherwise.
    kill(-pid, SIGTERM);
    // Gives the group up to one second to end by itself. The result is not needed: SIGKILL follows
    // in either case, because other members may outlive the first process. That process is reaped
    // last, so its id stays reserved while the group is signalled.
    finiAvant(pid, steady_clock::now() + seconds(1));
    kill(-pid, SIGKILL);
    AttendreProcessus(pid);
    return TFinProcessus::DelaiDepasse;
}

// The reverse of DecouperArguments, which reads the result back as one argument with the same
// text; an empty text gives "". Backslashes are counted in barres and written only when the next
// character is known, since their number depends on it.
QString CiterArgument(const QString& Argument) {
    QString r(1, u'"');
    qsizetype barres = 0;
    for (const QChar c : Argument) {
        if (c == u'\\') {
            ++barres;
            continue;
        }
        // The pending backslashes are doubled and one more escapes the quote: one backslash and a
        // quote become three and a quote.
        if (c == u'"')
            r += QString(2 * barres + 1, u'\\');
        else
            r += QString(barres, u'\\');
        r += c;
        barres = 0;
    }
    r += QString(2 * barres, u'\\');
    r += u'"';
    return r;
}

// A positive result is a process the caller must reap with AttendreProcessus. With FermerHandle
// the result is 0 whether the program started or not, so it cannot serve as a success test. The
// display mode has no effect here.
THandle ExecWin(const QString& Commande, bool Verifier, TAffichage, bool FermerHandle,
                const QString& Dossier) {
    const auto [programme, reste] = separerProgramme(Commande);
    const QString chemin = cheminVerifie(Commande, programme, Verifier);
    const THandle pid = chemin.isEmpty() ? 0 : lancer(chemin, DecouperArguments(reste), CheminUnix(Dossier));
    if (pid > 0 && FermerHandle) {
        detacher(pid);
        return 0;
    }
    return pid;
}

void ExecWinAttendre(const QString& Commande, bool Verifier, TAffichage Affichage) {
    // A failed start gives 0, for which AttendreProcessus returns at once.
    AttendreProcessus(ExecWin(Commande, Verifier, Affichage, false));
}

bool ExecWinAttendreCode(const QString& Commande, int& Code, bool Verifier, TAffichage Affichage,
                         const QString& Dossier) {
    Code = -1;
    const THandle pid = ExecWin(Commande, Verifier, Affichage, false, Dossier);
    if (pid <= 0)
        return false;
    Code = AttendreProcessus(pid);
    // True tells only that the program was started and waited for; success has to be read from
    // Code.
    return true;
}

bool OuvrirDocument(const QString& Fichier, const QString& Parametres, bool Verifier) {
    if (Verifier && !ZuvFichier::Existe(Fichier)) {
        afficher(Fichier + u' ' + Parametres + QStringLiteral(" introuvable !"), mtWarning);
        return false;
    }
    if (estAdresse(Fichier))
        return ouvrir(Fichier, QString());
    // A leading dot or a single leading backslash counts as relative, a double one (a network
    // path) does not. Relative names leave the folder empty, so the program or opener stays in the
    // current one.
    const bool relatif =
        Fichier.startsWith(u'.') || (Fichier.size() > 1 && Fichier[0] == u'\\' && Fichier[1] != u'\\');
    const QString fichier = CheminUnix(Fichier);
    const qsizetype separateur = fichier.lastIndexOf(u'/');
    // At least one character is kept, so "/a.txt", whose separator is at 0, gives the folder "/"
    // and not an empty one.
    const QString dossier =
        relatif || separateur < 0 ? QString() : fichier.left(std::max<qsizetype>(separateur, 1));
    // An executable file is run with Parametres. Anything else, or a program that fails to start,
    // goes to the opener, which gets no parameters.
    const QString programme = resoudreProgramme(fichier);
    if (!programme.isEmpty()) {
        const THandle pid = lancer(programme, DecouperArguments(Parametres), dossier);
        if (pid > 0) {
            detacher(pid);
            return true;
        }
    }
    return ouvrir(fichier, dossier);
}

bool ExecuterCommandeShell(const QString& Fichier, const QString& Parametres,
                           const TOptionsCommandeShell& Options) {
    bool ok = false;
    if (!Options.Elever) {
        const QString programme = resoudreProgramme(Fichier);
        const THandle pid =
            programme.isEmpty() ? 0 : lancer(programme, DecouperArguments(Parametres), QString());
        if (pid > 0) {
            // Success means started: the exit code is dropped even when Attendre waits for the
            // end.
            ok = true;
            if (Options.Attendre)
                AttendreProcessus(pid);
            else
                detacher(pid);
        } else if (estAdresse(Fichier) || QFileInfo::exists(nomFichier(Fichier))) {
            // Reached for an address or an existing file that did not start as a program. Attendre
            // plays no part here, as the opener returns no process to wait for.
            ok = ouvrir(nomFichier(Fichier), QString());
        }
    }
    if (Options.Messages)
        afficher(ok ? QStringLiteral("La commande été exécutée avec succès !")
                    : QStringLiteral("Erreur à l'exécution de la commande !"),
                 ok ? mtInformation : mtWarning);
    return ok;
}
