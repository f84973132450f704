// Message boxes of the system and the process-wide state of the UI macro script.
//
// Every message to the user goes through _MessageDlg, which traces the text and, in macro mode,
// answers from the script. Tests install a message handler (DefinirGestionnaireMessages, or the
// TInterceptionMessages guard) that receives each box instead of the screen and gives the answer.
#pragma once
#include "foundation/noyau/U_ImpressionTexte.h"

#include <QtCore/QFlags>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <exception>
#include <functional>
#include <memory>

class QObject;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

inline constexpr TMsgDlgButtons mbYesNo = TMsgDlgButtons(mbYes | mbNo);
inline constexpr TMsgDlgButtons mbYesNoCancel = TMsgDlgButtons(mbYes | mbNo | mbCancel);
inline constexpr TMsgDlgButtons mbOKCancel = TMsgDlgButtons(mbOK | mbCancel);
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = TMsgDlgButtons(mbAbort | mbRetry | mbIgnore);

// Modal results of windows and message boxes.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11,
};

// Event handler of the components (sender in).
using TNotifyEvent = std::function<void(QObject* Sender)>;

// ---- Message boxes

// The system's message box: traces Msg; in macro mode answers from the script; otherwise shows a
// modal box centred on the screen and returns the modal result of the button pressed. HelpCtx is
// kept for callers; there is no context help on these boxes. A text longer than a screenful is
// shown cut (TexteAffiche).
// In macro mode: a box with only OK copies Msg to the report and answers OK; a box asked while the
// current script line is "CONFIRMATION <answer>" consumes the line and takes its answer (OK,
// ANNULER, OUI, NON, IGNORER, RECOMMENCER); otherwise ReponseMacro is the answer. An answered box
// is shown 800 ms without modality. A destructive confirmation passes the safe answer as
// ReponseMacro (mrNo, mrCancel), so that a script that does not answer it never destroys anything.
// In a scripted run (EstExecutionScriptee) a box never waits: one the script does not answer
// (ReponseMacro mrNone, an answer the line does not know, or the script played to its end) takes
// ReponseSansPersonne, and the error log says so; a box with only OK is still copied to the report.
int _MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0,
                int ReponseMacro = mrNone, bool = false);

// A warning box with OK (through _MessageDlg).
void MessageAvertissement(const QString& Msg);

// The platform's plain modal message box (a few start-up messages use it directly): no trace, no
// macro answer; in a scripted run it does not wait either (ReponseSansPersonne, logged).
int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);

// The answer a box gives when its default button is pressed: OK, else Yes, else Retry, else the
// first button.
int ReponseParDefaut(TMsgDlgButtons Buttons);
// The answer of a box nobody is there to read, as closing it gives: Cancel, else No, else Abort,
// else Close, else OK, else the default answer. Nothing is done that a person did not ask for.
int ReponseSansPersonne(TMsgDlgButtons Buttons);
// The text a box shows: at most 25 lines and 2,000 characters (TexteBorne), so that a message of
// megabytes neither hangs the layout of the box nor hides its buttons.
QString TexteAffiche(const QString& Msg);

// The system's one-line input dialog: Titre over Invite and an edit holding Valeur. True, with the
// edited Valeur, on OK; false, Valeur unchanged, on Cancel. Traces the prompt. In macro mode a
// current line "SAISIE <text>" is consumed and answers OK with that text as typed (case kept);
// "CONFIRMATION OK" or "CONFIRMATION ANNULER" answers with the value left as it is; otherwise the
// dialog waits for a person, except in a scripted run, where it answers Cancel (logged). With a message
// handler installed, the handler receives it as a box (Texte = Invite, mtConfirmation, mbOK | mbCancel) and
// answers mrOk or another result; while it runs, SaisieEnCours() gives the title and the value to edit.
bool _InputQuery(const QString& Titre, const QString& Invite, QString& Valeur);

// The input dialog being answered by a message handler; null outside one.
struct TSaisieEnCours {
    QString Titre;
    QString* Valeur;
};
const TSaisieEnCours* SaisieEnCours();

// Handler that receives every box instead of the screen and returns the modal result. In macro
// mode, where the script gives the answer, the handler is told of the box and its answer ignored.
using TGestionnaireMessages =
    std::function<int(const QString& Texte, TMsgDlgType Type, TMsgDlgButtons Boutons)>;
// Installs a handler (an empty function restores the screen); returns the previous one.
TGestionnaireMessages DefinirGestionnaireMessages(TGestionnaireMessages Gestionnaire);

// One box received by TInterceptionMessages.
struct TMessageIntercepte {
    QString Texte;
    TMsgDlgType Type;
    TMsgDlgButtons Boutons;
    int Reponse; // answer given
    // Input dialogs: their title and the value they proposed (empty for message boxes).
    QString Titre, Saisie;
};

// Guard for tests: while it lives, boxes are recorded instead of shown and answered with the
// queued answers in order, then with ReponseParDefaut (or the fixed default given). An input
// dialog answered OK takes the next queued text, when there is one.
class TInterceptionMessages {
public:
    explicit TInterceptionMessages(int ReponseFixe = mrNone);
    ~TInterceptionMessages();
    TInterceptionMessages(const TInterceptionMessages&) = delete;
    TInterceptionMessages& operator=(const TInterceptionMessages&) = delete;

    void AjouterReponse(int Reponse);
    void AjouterSaisie(const QString& Texte);
    const QList<TMessageIntercepte>& Messages() const { return messages_; }
    // Texts of the boxes received, in order.
    QStringList Textes() const;
    void Vider() { messages_.clear(); }

private:
    QList<TMessageIntercepte> messages_;
    QList<int> reponses_;
    QStringList saisies_;
    int reponseFixe_;
    TGestionnaireMessages precedent_;
};

// Text of an exception as shown to the user.
QString TexteException(const std::exception& e);
// True for the silent abort.
bool EstAbandonSilencieux(const std::exception& e);

// Runs Tache as windows run the work of their events: an exception of the family is shown once as
// an error with OK after AvantMessage ran (nothing is shown for the silent abort); anything else
// raised cannot cross the event loop and is kept in Etrangere, for the caller to raise again once
// out of the loop. True when Tache succeeded.
bool ExecuterTacheFenetre(const std::function<void()>& Tache, const std::function<void()>& AvantMessage,
                          std::exception_ptr& Etrangere);

// ---- UI macro script state

// The loaded script (normalised lines), null when no script was given.
extern std::unique_ptr<QStringList> ScriptMacro;
// Index of the current script line.
extern int LigneMacro;
// Pause after each control instruction, in milliseconds.
extern int DelaiMacro;
// Names mode (switch "/NOMS"): controls show their component names.
extern bool ModeNoms;
// The macro report ("Compte-rendu multi-traitement"), created by InitialiserMacros.
extern std::unique_ptr<TTexteAImprimer> CompteRenduMacro;

// Prepares the macro state: names mode, control file deleted, current line 0, no stop; loads
// Fichier, or the file named by "/MACRO=" when Fichier is empty, normalises it and creates the
// report. A script that cannot be read (missing, a folder or anything but a plain file, refused,
// its folder refused, or none named: "/MACRO" alone or "/MACRO=" with no value) leaves no script
// loaded: ErreurScriptMacro says why, and the error log has the same line; the run is still a
// scripted one, that nobody attends.
void InitialiserMacros(const QString& Fichier = QString());
// Why the script given to InitialiserMacros could not be read ("Macro->Script "<file>" illisible
// (<reason>) ..."); empty when it was read or none was given.
QString ErreurScriptMacro();
// Frees the script and the report (end of the process, tests).
void LibererMacros();
// Normalises script lines: trimmed; empty lines and ";" comments removed; "DEBUT", "FIN" and
// "MESSAGE" lines keep the case of their text (at most 255 characters), other lines upper-cased.
// Saisies, when given, receives each kept line as typed (trimmed), line for line; Numeros the
// number of each kept line in Lignes (from 1).
QStringList NormaliserScriptMacro(const QStringList& Lignes, QStringList* Saisies = nullptr,
                                  QList<int>* Numeros = nullptr);
// Script line Index as typed in the file (trimmed, case kept): program paths and parameters are
// read from it, since file names keep their case. Empty outside the script.
QString LigneMacroSaisie(int Index);
// Number, in the script file, of script line Index (from 1; comments and empty lines count).
int NumeroLigneFichierMacro(int Index);

// True while a script is loaded and its current line is not past the end.
bool EstModeMacro();
// True when the program runs from a script: InitialiserMacros was given one (readable or not), or,
// before the macro state is prepared, the command line holds "/MACRO" (with a value or not).
// Nobody is there to answer: boxes and windows of such a run never wait for a person.
bool EstExecutionScriptee();
// True when Arguments hold the script's argument: "/MACRO=<script>", or "/MACRO" or "/MACRO="
// alone (the name compared without regard to case); Script receives the first one's value.
bool ArgumentMacro(const QStringList& Arguments, QString* Script = nullptr);
// The script's file as the command line or InitialiserMacros named it; empty without a script.
QString FichierScriptMacro();
// Writes the log line "Macro->Script "<file>"" followed by Suite (control characters of the file
// name shown as \xNN).
void EcrireLigneScriptMacro(const QString& Suite);
// A piece of a script line quoted in the log or the report: at most 200 characters (TexteBorne).
QString CitationMacro(const QString& Texte);

// The script stopped before its end: a line it could not play (a component, action, class or
// window not found, a failing instruction), or the control file's "STOP". Each stop writes one
// line to the error log: "Macro->Script "<file>" arrêté à la ligne <n> (<line as typed>) : <cause>",
// n being the line's number in the file, the line quoted within bounds (CitationMacro), the cause
// the text the script's report got (control characters shown as \xNN). The job the script asked
// for was not done.
bool ScriptMacroArrete();
// Records a stop at script line Index (the line being played, or the next one) with its cause and
// writes its log line; an empty cause reads "traitement abandonné". Nothing without a script.
void SignalerArretMacro(int Index, const QString& Cause);
// While it lives, script line Index is being played: a stop (TerminerMacro) names it.
class TLigneMacroJouee {
public:
    explicit TLigneMacroJouee(int Index);
    ~TLigneMacroJouee();
    TLigneMacroJouee(const TLigneMacroJouee&) = delete;
    TLigneMacroJouee& operator=(const TLigneMacroJouee&) = delete;

private:
    int precedente_;
};
// Replays of a window's section in progress (TFicheMacro): a guard counts one while it lives.
class TRejeuMacro {
public:
    TRejeuMacro();
    ~TRejeuMacro();
    TRejeuMacro(const TRejeuMacro&) = delete;
    TRejeuMacro& operator=(const TRejeuMacro&) = delete;
    static int EnCours();
};
// The current line split into its first word and the rest after the first blank; false outside
// macro mode.
bool LigneMacroCourante(QString& PremierMot, QString& Reste);
// A script line split into its first word (up to the first blank) and the rest after that blank.
void DecouperLigneMacro(const QString& Ligne, QString& PremierMot, QString& Reste);

// In macro mode, when the current line's first word is MotCle: Valeur is the trimmed rest before
// the first ";", the line is consumed and the result is true. Otherwise false and Valeur empty.
bool LireParametreMacro(const QString& MotCle, QString& Valeur);

// Adds Texte, without its double quotes, to the macro report (nothing for an empty text).
void AjouterCompteRendu(const QString& Texte);
// Prints the macro report.
void ImprimerCompteRendu();
// Adds Texte to the report, records the stop (SignalerArretMacro: the line being played, else the
// current one) and moves to the last script line, so that only it remains to run (when the last
// line has already been taken, the script stays ended).
void TerminerMacro(const QString& Texte);

// The control file through which an outside controller pauses ("PAUSE"), resumes ("LECTURE") or
// stops ("STOP") a running script: "MACRO.LPS" in the private temporary folder.
QString FichierControleMacro();
// Whole text of the control file, its lines joined by CR LF (empty when there is none).
QString TexteControleMacro();

// The script's "SQL" instruction: runs SQL on the logical database Base (not synchronously). The
// data layer installs it at start-up; its errors are raised.
using TExecuteurSQLMacro = std::function<void(const QString& Base, const QString& SQL)>;
// Installs the implementation (an empty function removes it); returns the previous one.
TExecuteurSQLMacro DefinirExecuteurSQLMacro(TExecuteurSQLMacro Executeur);
// Writes the statement to the error log and runs it through the installed implementation; false,
// without running anything, when none is installed.
bool ExecuterSQLMacro(const QString& Base, const QString& SQL);
