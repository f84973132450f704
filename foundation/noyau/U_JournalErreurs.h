// The error log: one text file (Windows-1252, CR LF) into which every part of the program writes
// dated lines, and trace lines in trace mode. Any thread may write; each line is appended under
// one lock and the file is closed again, so it is complete at any moment.
//
// A run holds its log for its life (a shared fcntl lock on the file): a start empties the log only
// when no other run of the program holds it, else it adds its lines to the other's (two scheduled
// jobs of one user at the same minute). While runs share the log, each of their lines says which
// run wrote it, after the time stamp: "[cabinet <firm>, processus <pid>] " (DefinirCabinetJournal),
// from the moment this run meets another to its end; a run alone writes it as it always has.
//
// Writing never raises into the caller: when the log cannot be opened or a line cannot be written,
// the failure is reported once on standard error and every later line goes there, dated, in place
// of the file (an unattended run still says why it failed). A text longer than
// LongueurMaxLigneJournal is cut (TexteBorne): a setting or a message of megabytes leaves one line
// of bounded size. The five bytes Windows-1252 leaves undefined (U+0081, U+008D, U+008F, U+0090,
// U+009D in the text) are written as \xNN, so that the file reads whole as Windows-1252.
#pragma once
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <QtCore/QtMessageHandler>

// Mode 0 or 1 opens the log (Texte is the folder, Fichier the optional file name; an empty folder
// is a log that cannot be written); mode 2 writes Texte as one dated line, each of its line breaks
// (CR LF, CR or LF) made one blank. True when the log is on
// (opening) or the line was written to it (false for a line sent to standard error).
bool GererFichierErreurs(quint8 mode, const QString& texte, const QString& fichier);
bool InitialiserFichierErreurs(const QString& dossier, const QString& fichier, bool forcer);
bool EcrireLigneErreur(const QString& texte);
bool EcrireErreur(const QString& texte);

// Characters a log line keeps of its text.
inline constexpr int LongueurMaxLigneJournal = 4000;
// Texte cut to MaxCaracteres characters and, when MaxLignes > 0, to MaxLignes lines; a text that was
// cut ends with " [...] (texte coupé : <n> caractères)", n being its whole length.
QString TexteBorne(const QString& Texte, int MaxCaracteres, int MaxLignes = 0);
// Trace line "TRACE|(bytes in use)|label -> text", written only in trace mode.
void Tracer(const QString& libelle, const QString& texte = QString());
// Elapsed time as the trace writes it: "%.2d s %.3d ms".
QString FormaterDuree(qint64 millisecondes);

// Qt's own messages as the log keeps them (a program's message handler passes them on): a
// warning or critical message of the program's use of Qt becomes the line "Qt : <text>"; the
// platform's notices (the categories of EstCategoriePlateformeQt, a plugin saying what it does
// not support: a display-less run gets several at each window shown) and debug or information
// messages are only traced (trace mode). True when the message is dealt with; false for a fatal
// message and while the log is off, which the caller shows as Qt does.
bool JournaliserMessageQt(QtMsgType Type, const char* Categorie, const QString& Texte);
// True for a logging category of Qt's platform layer: "qt.qpa" (display server, plugins, input
// methods, themes), "qt.xkbcommon", "qt.glx", "qt.egl", "qt.opengl", "qt.vulkan",
// "qt.accessibility", "qt.text.font", and their sub-categories.
bool EstCategoriePlateformeQt(const char* Categorie);
// True while the log's lines go to standard error (it could not be written).
bool JournalSurSortieErreur();

// The firm the run's lines name while the log is shared (empty: the process alone is named).
void DefinirCabinetJournal(const QString& Cabinet);
// True once another run shared the log with this one: its lines carry the run's mark.
bool JournalPartage();

// Full path of the log; empty while it is off or goes to standard error.
QString NomFichierErreurs();
// Turns the log off (end of the process, tests).
void FermerFichierErreurs();

// Computer name (at most 15 characters), "?" when blank or unavailable.
QString NomOrdinateur();
// Name of the user running the process, empty when unavailable.
QString NomUtilisateurWindows();
