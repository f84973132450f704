// Process-level pieces of the original platform: the silent abort, the terminate-requested flag,
// the stop asked by a signal, the program's name and the private temporary folder.
#pragma once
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
// registered with AjouterInterruptionAttentes, such as a server's answer), then asks the program to
// end on its main thread (DemanderFinApplication). The work under way stops at its next safe point
// (VerifierInterruption raises EInterruption there) and unwinds as after a silent abort. A second
// signal of the same kind ends the process at once; a program that has not ended DelaiFin seconds
// after the first is ended by the watcher (SurFinForcee first, then exit status 1).
class EInterruption : public EAbort {
public:
    const char* what() const noexcept override { return "Interrupted by a signal"; }
};

class TArretParSignal {
public:
    explicit TArretParSignal(int DelaiFin = 20, std::function<void()> SurFinForcee = {});
    ~TArretParSignal(); // the former handlers put back
    TArretParSignal(const TArretParSignal&) = delete;
    TArretParSignal& operator=(const TArretParSignal&) = delete;

private:
    struct Etat;
    Etat* etat_;
};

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
// For tests: forgets the signal received.
void AnnulerInterruption();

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
// Whether Qt's message is its complaint about the runtime folder ("QStandardPaths: XDG_RUNTIME_DIR
// not set...", "wrong permissions on runtime directory"...): said by the program itself
// (RefusRepertoiresPrives), so the message handlers keep it for the trace.
bool EstPlainteRepertoireExecutionQt(const QString& Message);
