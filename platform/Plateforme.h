// Process-level pieces of the original platform: the silent abort, the terminate-requested flag,
// the program's name and the private temporary folder.
#pragma once
#include <QtCore/QString>
#include <exception>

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

// File name of the running executable without folder and extension, in lower case
// ("ombrisel" for /usr/bin/ombrisel).
QString NomProgramme();

// The per-user private temporary folder (mode 0700), created on first use: "ombrisel" under
// $XDG_RUNTIME_DIR when that is a folder, else under the user's cache folder ($XDG_CACHE_HOME,
// by default ~/.cache). Files with fixed names (error log, macro control file, reports, exported
// PDFs, request files) go here, never straight into /tmp. Empty when it cannot be created or is
// not private to the user (a runtime folder that is read-only, say).
QString RepertoireTemporairePrive();
// Where the session has no runtime folder (XDG_RUNTIME_DIR unset or not a folder, as under a
// scheduler), the process takes its private temporary folder as its runtime folder (Qt's own and
// its children's): Qt then neither complains nor falls back to a folder of the shared /tmp. Run
// before the application object exists.
void AdopterRepertoireExecutionPrive();
