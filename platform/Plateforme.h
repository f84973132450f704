// Process-level pieces of the original platform: the silent abort, the terminate-requested flag,
// the stop asked by a signal, the program's name and the private temporary folder.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <exception>
#include <functional>

// The silent abort: raised to end a task without any message. Every top-level handler (wait
// windows, the event loop's handler, main) lets it pass without showing anything.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void Abort();

// Asks the program to end. Start-up code checks the flag before entering the event loop, so a
// request made before the loop runs is not lost; when the loop runs, it is also asked to quit.
void DemanderFinApplication();
bool FinApplicationDemandee();
// Ends the program from inside a task: asks it to end, then raises the silent abort.
[[noreturn]] void TerminerApplication();
// For tests: clears the flag.
void AnnulerFinApplication();

// ---- The stop asked by a signal (SIGTERM, SIGINT, SIGHUP: a scheduler's time-out, Ctrl+C, a
// session that ends)
//
// While a TArretParSignal lives, those signals end the program as a failure it sees instead of
// killing it where it stands: the handler only records the signal and wakes a watcher thread
// (self-pipe); the watcher breaks the waits the signal itself does not break (each interruption
// registered with AjouterInterruptionAttentes), then asks the program to end (the
// terminate-requested flag at once, DemanderFinApplication on its main thread once the application
// object stands). The work under way stops at its next safe point (VerifierInterruption raises
// EInterruption there) and unwinds as after a silent abort; the waits of the platform
// (AttendreDescripteur, Patienter) end within a tenth of a second. A second signal of the same kind
// during the stop, or a program that has not ended DelaiFin seconds after the first signal, is
// ended by the watcher at once (so is one whose TSansPointSur step a stop finds, past a second):
// SurFinForcee first (it says why), then the files of the forced end removed
// (InscrireFichierFinForcee, InscrireVerrouFinForcee), then exit status 1; never the system's
// default action.
//
// SIGHUP and SIGINT that the process was started with ignored (SIG_IGN: a run started by nohup,
// a script's background job) are left ignored: nohup and background jobs keep their meaning. The
// ignored state stays the process's own disposition, which the system hands unchanged to a new
// process of the program, whose guard then finds it as this one did (a handled signal comes back to
// a new image as the system's default, and is handled there again).
// SIGTERM is always handled: it is the scheduler's stop.
class EInterruption : public EAbort {
public:
    const char* what() const noexcept override { return "Interrupted by a signal"; }
};

enum class TFinForcee {
    Delai,        // the program had not ended DelaiFin seconds after the signal
    SecondSignal, // the same signal came again during the stop
    SansPointSur, // the step of a TSansPointSur not over a second after the signal
};

class TArretParSignal {
public:
    // The stop signals a former image of the process blocked before executing this one again
    // (a signal then pending) are unblocked in the calling thread once handled. Travail, when
    // given, is the work under way from before the first signal can come (DefinirTravailEnCours):
    // the one a signal held so names.
    explicit TArretParSignal(int DelaiFin = 20, std::function<void(TFinForcee)> SurFinForcee = {},
                             const QString& Travail = QString());
    // The former handlers put back and the signal received forgotten, unless GarderJusquALaSortie.
    ~TArretParSignal();
    TArretParSignal(const TArretParSignal&) = delete;
    TArretParSignal& operator=(const TArretParSignal&) = delete;
    // The handler stays after the guard is gone (the end of main): a signal from then on is
    // recorded and nothing more, the process ending with its own status.
    void GarderJusquALaSortie() { garder_ = true; }

private:
    struct Etat;
    Etat* etat_;
    bool garder_ = false;
};

// Marks, for its scope, a step of the program's start that has no safe point and nothing to undo,
// and that may wait for ever (the making of the application object: Qt's connection to a display
// whose server takes it and never answers): a stop that comes then, or that came before, ends the
// program as a forced end (TFinForcee::SansPointSur) when the step is not over a second later,
// instead of leaving it DelaiFin seconds to reach a safe point. Not around anything a forced end
// would leave half done.
class TSansPointSur {
public:
    TSansPointSur();
    ~TSansPointSur();
    TSansPointSur(const TSansPointSur&) = delete;
    TSansPointSur& operator=(const TSansPointSur&) = delete;
};

// Whether a TArretParSignal lives (a run inside a program that made its own makes none).
bool ArretParSignalActif();
// The signal that asked the program to stop (SIGTERM...), 0 while none did.
int SignalInterruption();
bool InterruptionDemandee();
// Raises EInterruption once a signal asked the program to stop: the run's safe points.
void VerifierInterruption();
// "SIGTERM", "SIGINT", "SIGHUP" (else "signal <n>").
QString NomSignal(int Signal);
// Adds, for the rest of the process, what breaks a wait of another thread that a signal does not
// break; run on the watcher thread at the first signal (never in the signal handler).
void AjouterInterruptionAttentes(std::function<void()> Interrompre);
// For tests: forgets the signal received (and a line handed over below).
void AnnulerInterruption();
// Hands the line of a stop over to the handler, once the program can no longer say it (its log
// closing as it ends): from then on to the process's end, the first stop signal, if none came
// yet, has the handler write Ligne(its signal) on standard error itself. True when a signal came
// before: its line is then the caller's to say (one of the two says it, never both).
bool ConfierLigneSignalTardif(const std::function<QByteArray(int Signal)>& Ligne);

// What the program is doing, as a stop names it ("l'ouverture du cabinet", "la vérification du
// dossier 0003"; empty: nothing of its job), set by the program as it goes (the first one given
// to its TArretParSignal); TravailAuSignal is what it was when the first signal came (empty while
// none did), read by the thread that says the stop: the work set when the signal came is kept by
// the first change that follows it, or is the work still set. No other thread copies it, so no
// thread can outrun the copy. Any thread.
void DefinirTravailEnCours(const QString& Travail);
// The work changed as DefinirTravailEnCours does, unless a stop was asked before: false then, and
// the work it stopped stays the one named. For a step that a stop must not find begun: a stop
// either comes before it (the step not done) or names it.
bool DefinirTravailSaufArret(const QString& Travail);
QString TravailEnCours();
QString TravailAuSignal();

// The files a forced end removes, whatever the moment it comes: a file registered stays on its
// list until it is gone (unregistered only once removed, or when it is kept on purpose).
// InscrireFichierFinForcee: a file of the run's own (its temporary base), removed.
// InscrireVerrouFinForcee: a lock file the run holds a lock on (a Jet base's ".ldb", the temporary
// base's number), registered once by each of its holders: removed as its last user removes it,
// unless another process holds a lock on it (the run's own locks are dropped first).
void InscrireFichierFinForcee(const QString& Chemin);
void DesinscrireFichierFinForcee(const QString& Chemin);
void InscrireVerrouFinForcee(const QString& Chemin);
void DesinscrireVerrouFinForcee(const QString& Chemin);
// Holds the forced end's list for its scope (it may be nested): a forced end waits until it is
// gone, so that a file made and registered inside one is never made after the forced end looked.
// Keep it short: around the making of a file, never around a wait.
class TGardeFinForcee {
public:
    TGardeFinForcee();
    ~TGardeFinForcee();
    TGardeFinForcee(const TGardeFinForcee&) = delete;
    TGardeFinForcee& operator=(const TGardeFinForcee&) = delete;
};

// For tests: run at the moments a stop's handling can be overtaken on a loaded machine, so that a
// test can hold the thread there. SignalPrisParLeVeilleur: on the watcher thread, as it takes a
// first signal, before it acts on it. FichierRetire: on the thread that unregistered it, each time
// a file leaves the forced end's list (Chemin; not inside a TGardeFinForcee). LigneArretPrise: on
// the thread that says a stop's line, once it took the saying of it, before it writes it.
// RapportsVides, RapportsEntiers: on the thread of a verification, as its report files were emptied
// and got their headings, before its first dossier, and as they got their count lines (Chemin: the
// first one). NouveauDemarrage: on the thread that starts the program again, its stop signals held,
// before the new process is made. BaseAttendue: on the thread of a statement of the Jet store that
// waits for a base another connection or process holds, at each turn of its wait (Chemin empty).
// The last five are called by the program (AppelerCrochetArret). Empty: nothing.
enum class TMomentArret {
    SignalPrisParLeVeilleur,
    FichierRetire,
    LigneArretPrise,
    RapportsVides,
    RapportsEntiers,
    NouveauDemarrage,
    BaseAttendue
};
void DefinirCrochetArretPourTests(std::function<void(TMomentArret Moment, const QString& Chemin)> Crochet);
void AppelerCrochetArret(TMomentArret Moment, const QString& Chemin = QString());

// Waits until the descriptor is ready to read (Lecture) or to write, at most DelaiMs milliseconds
// (negative: no bound), as poll does: > 0 ready, 0 the bound reached, -1 on an error; a stop asked
// by a signal ends the wait within a tenth of a second: -1 with errno EINTR.
int AttendreDescripteur(int Descripteur, bool Lecture, int DelaiMs);
// Sleeps Millisecondes; false at once (within a tenth of a second) when a stop is asked.
bool Patienter(int Millisecondes);
// Blocks (true) or unblocks the stop signals in the calling thread: around the moment the program
// starts itself again, so that a signal coming then waits for this thread, and one the new process
// inherits blocked waits for its image's handler (no thread of the guard's takes it meanwhile).
void BloquerSignauxArret(bool Bloquer);
// The stop signal that asked the program to stop, else one that came while the calling thread
// blocks them (BloquerSignauxArret) and waits to be taken; 0: none.
int SignalArretRecuOuEnAttente();

// Whether the X server of a display (DISPLAY "[protocol/][host]:N[.screen]": its local socket for
// no host or "unix", else TCP port 6000 + N of each address of the host, on this machine or
// another) answers the opening of a connection within DelaiMs, where the X client library waits
// for it without a bound. False when it took the connection and said nothing by then (a server
// frozen), when a host's name or connection was not answered by then (a name server or a host
// that drops the connection), or when a stop was asked meanwhile; true when it answers (an
// authorisation refused is an answer) and when nothing listens (a connection refused at once).
bool ServeurX11Repond(const QByteArray& Affichage, int DelaiMs);
// The same for a Wayland compositor (WAYLAND_DISPLAY: a socket name in the runtime folder, or a
// path): whether it answers a first request within DelaiMs.
bool ServeurWaylandRepond(const QByteArray& Affichage, int DelaiMs);

// File name of the running executable without folder and extension, in lower case
// ("ombrisel" for /usr/bin/ombrisel).
QString NomProgramme();

// The per-user private temporary folder (mode 0700), created on first use: "ombrisel" under
// $XDG_RUNTIME_DIR when that is a runtime folder as the session must give it (the user's own, mode
// 0700), else under the user's cache folder ($XDG_CACHE_HOME, by default ~/.cache; the home folder
// itself is never made). Files with fixed names (error log, macro control file, reports, exported
// PDFs, request files) go here, never straight into /tmp. Empty when no such folder can be had.
QString RepertoireTemporairePrive();
// Why each place tried before the private folder found (or all of them, when none was) was
// refused, one French sentence each: a runtime folder not the user's or not 0700, an "ombrisel"
// folder that belongs to another user, write access refused, a home folder that does not exist.
QStringList RefusRepertoiresPrives();
// Where the session has no runtime folder Qt accepts (XDG_RUNTIME_DIR unset, not a folder, not
// the user's own or not 0700, as under a scheduler), the process takes its private temporary
// folder as its runtime folder (Qt's own and its children's): Qt then neither complains nor falls
// back to a folder of the shared /tmp. Run before the application object exists.
void AdopterRepertoireExecutionPrive();
// Whether AdopterRepertoireExecutionPrive replaced the runtime folder the session gave; Donne then
// receives that folder (empty when the variable was not set), which a new start of the program is
// given back so that it chooses its folders as this one did.
bool RepertoireExecutionRemplace(QByteArray* Donne);
// Whether Qt's message is its complaint about the runtime folder ("QStandardPaths: XDG_RUNTIME_DIR
// not set...", "wrong permissions on runtime directory"...): said by the program itself
// (RefusRepertoiresPrives), so the message handlers keep it for the trace.
bool EstPlainteRepertoireExecutionQt(const QString& Message);
