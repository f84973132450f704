// File and folder routines of the library: folder tests and deletion, sizes, lines, lists,
// version information, accessibility, name cleaning, environment variables and special folders.
// Paths may use "\" or "/"; paths built here use "/".
#pragma once
#include "platform/Exception.h"
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

class ESupprimerRepertoire : public Exception {
public:
    using Exception::Exception;
};

// An input/output failure (file missing or unreadable).
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// True when the folder exists. A name holding a mask ("*", "?") is always refused (false). Unless
// AccepterRelatif, a path beginning with "." or with a single "\" followed by another character
// (relative or drive-relative paths of the Windows settings) is refused even when it exists.
bool RepertoireExiste(const QString& Repertoire, bool AccepterRelatif = false);
// The text before the last separator that is not the last character, with "/" separators;
// empty when there is none.
QString RepertoireParent(const QString& Chemin);
// Deletes the plain files of the folder (not sub-folders, hidden or read-only files; failures
// ignored), then the folder itself when AvecRepertoire and it is empty. Raises
// ESupprimerRepertoire for a blank path or any path that stands for a file-system root.
void SupprimerRepertoire(const QString& Repertoire, bool AvecRepertoire);

// Size in bytes; raises EInOutError when the file cannot be opened.
qint64 TailleFichier(const QString& Fichier);
// Number of text lines (a final line break adds no line); 0 when the file does not exist.
int NbLignesFichier(const QString& Fichier);
// The whole text, lines joined by CR LF without a final CR LF; empty when the file does not
// exist. Read as UTF-8 or UTF-16 with a byte-order mark, else as Windows-1252.
QString LireFichierTexte(const QString& Fichier);
// Appends the full path of every file (hidden and read-only included, no folders) of Repertoire
// whose name matches Masque without regard to case, in name order.
void ListerFichiers(const QString& Repertoire, const QString& Masque, QStringList& Liste);
int NbFichiers(const QString& Repertoire, const QString& Masque);

// Version numbers of a file. Executables carry no version block on Linux: the running program
// (Fichier empty or naming the program) gives the application's version "a.b.c.d", any other
// file zeros. DateFichier is the file's modification date and time (invalid when missing).
void LireVersionFichier(int& Majeure, int& Mineure, int& Edition, int& Construction, QDateTime& DateFichier,
                        const QString& Fichier);
void VersionFichier(const QString& Fichier, int& Majeure, int& Mineure, int& Edition, int& Construction);
// True when the program's version is a pre-release ("1.2.3-beta": a suffix after "-").
bool EstVersionPreliminaire();

// True when the file can be used without sharing: the folder exists (relative paths refused); an
// existing file opens for reading (and writing when Ecriture) and no other holder keeps a lock on
// it; for a missing file, a test file "_ZUV_TEST_*.tmp" can be created and removed in the folder.
bool EstFichierAccessible(const QString& Fichier, bool Ecriture);
// The name without ":", "<", ">", "|", double quote, "/", "\", "?", "*" and without CR LF pairs.
QString SupprimerCaracteresInterdits(const QString& Nom);

// The text with its %VARIABLE% references expanded (names found without regard to case; unknown
// ones left as they are), trimmed; the text unchanged when the result would exceed 1,024
// characters. The Windows folders APPDATA, LOCALAPPDATA, USERPROFILE, ProgramFiles, TEMP and TMP
// have Linux values when the environment does not define them.
QString DevelopperVariables(const QString& Texte);
// Expansions of "%appdata%" (the user's data folder, ~/.local/share) and "%ProgramFiles%" (/opt).
QString RepertoireAppData();
QString RepertoireProgramFiles();
// The user's desktop folder; empty when it does not exist.
QString RepertoireBureau();
