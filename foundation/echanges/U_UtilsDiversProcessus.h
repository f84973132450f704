// Starting programs and opening documents.
//
// A program is always started from a program path and a list of arguments (posix_spawn), never
// through a shell, so the texts of a command line (file names, dossier names) cannot run other
// commands. A command line is split the Windows way (DecouperLigneCommande); a program named
// "x.exe" that does not exist is looked for without ".exe"; a bare name is looked for in PATH.
// The window-show mode is accepted for compatibility and has no effect.
#pragma once
#include "platform/Exception.h"
#include <QtCore/QString>
#include <QtCore/QStringList>

// Window-show modes of the callers (the platform's values).
enum TAffichage : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOW = 5
};

// A started process: its id, 0 for none.
using THandle = qint64;

class EProgrammeNonTrouve : public Exception {
public:
    using Exception::Exception;
};

// Program and arguments of a command line. The program is the text between the first two double
// quotes when the line begins with one, else the text before the first blank. The rest is split as
// the Windows C runtime splits it: blanks separate arguments, double quotes group (a doubled
// double quote inside quotes stands for one), 2n backslashes before a double quote give n
// backslashes, 2n+1 give n and a literal double quote, other backslashes are kept.
QStringList DecouperLigneCommande(const QString& Commande);
// Splits arguments only (the same rules, no program part).
QStringList DecouperArguments(const QString& Arguments);

// One argument written so that DecouperArguments gives it back unchanged: between double quotes,
// a double quote and the backslashes before it escaped, the final backslashes doubled. An
// ordinary value comes out as the value between double quotes.
QString CiterArgument(const QString& Argument);

// Starts the program of a command line without waiting, in the working folder Dossier (empty: the
// process's own; the process's current folder never changes). With Verifier: a line that does not
// begin with a double quote gets a warning while a debugger is attached, and a missing program is
// traced and raises EProgrammeNonTrouve("Programme "..." non trouvé !"); callers whose command line
// holds a password pass false. Returns the process, to be waited for with AttendreProcessus; 0 when
// it could not start, and 0 with FermerHandle (the process is then reaped in the background).
THandle ExecWin(const QString& Commande, bool Verifier = true, TAffichage Affichage = SW_SHOWNORMAL,
                bool FermerHandle = true, const QString& Dossier = QString());
// Starts the program and waits for its end; the exit code is ignored.
void ExecWinAttendre(const QString& Commande, bool Verifier = true, TAffichage Affichage = SW_SHOWNORMAL);
// Code := -1; starts the program (in the working folder Dossier, as ExecWin); false when it did not
// start; otherwise waits without limit for its end, Code := its exit code (128 + the signal number
// when a signal ended it) and true.
bool ExecWinAttendreCode(const QString& Commande, int& Code, bool Verifier = true,
                         TAffichage Affichage = SW_SHOWNORMAL, const QString& Dossier = QString());
// Waits for the end of a process started by ExecWin and releases it; its exit code as above, -1
// for an unknown process.
int AttendreProcessus(THandle Processus);

// End of a program waited for with a time limit.
enum class TFinProcessus { NonDemarre, Termine, DelaiDepasse };
// Starts the program of a command line as ExecWin does (working folder Dossier), in a process group
// of its own, and waits at most DelaiMs milliseconds. Termine: Code is its exit code (as
// AttendreProcessus). DelaiDepasse: the program and every process of its group are ended (SIGTERM,
// then SIGKILL a second later), Code = -1. NonDemarre: Code = -1. With Sortie, the program's
// standard output and error go to that file (replaced); its standard input is always empty.
TFinProcessus ExecWinAttendreDelai(const QString& Commande, int DelaiMs, int& Code, bool Verifier = true,
                                   const QString& Dossier = QString(), const QString& Sortie = QString());

// Opens a file with the program associated with it: an executable file (or a program found in
// PATH) is started with Parametres, in its own folder (none for a relative path), without waiting;
// any other file or an address goes to the document opener (xdg-open), which takes no parameters.
// With Verifier, a missing file shows the warning Fichier + " " + Parametres + " introuvable !" and
// nothing starts. True when something started.
bool OuvrirDocument(const QString& Fichier, const QString& Parametres, bool Verifier);

struct TOptionsCommandeShell {
    bool Elever = false;   // elevation: not available on Linux, the command fails
    bool Messages = false; // success and failure boxes
    bool Attendre = true;  // wait without limit for the end of the program
    TAffichage Affichage = SW_SHOWNORMAL;
};
// Runs Fichier with Parametres (or opens it when it is a document) and, unless told otherwise,
// waits for its end. With Messages, success shows "La commande été exécutée avec succès !" and
// failure "Erreur à l'exécution de la commande !". True when the program started.
bool ExecuterCommandeShell(const QString& Fichier, const QString& Parametres,
                           const TOptionsCommandeShell& Options = {});

// The document opener receives a file or an address and the working folder; by default it starts
// "xdg-open" without waiting. Tests replace it; nullptr restores the default. Messages of these
// routines go through _MessageDlg (warning or information, OK button).
using TOuvreurDocument = bool (*)(const QString& Document, const QString& Dossier);
void DefinirOuvreurDocument(TOuvreurDocument ouvreur);
