// Path helpers shared by every layer. Paths given to the program may use "\" or "/" (firm
// settings and dossier files come from Windows workstations); paths the program builds use "/".
// A path is never upper-cased for file access: the well-known file names (C_COMMUN.MDB,
// D_COMPTA.MDB, DB_*.STRUCT, TEMP.MDB, marker files) are found without regard to case here.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

// The path with every "\" turned into "/".
QString CheminUnix(const QString& chemin);

// Folder and name joined by exactly one "/" (the folder may end with "\" or "/"); the name alone
// when the folder is empty.
QString JoindreChemin(const QString& dossier, const QString& nom);

// Puts a copy of `source` in the place of `cible` without ever leaving a partial file there: a
// full copy beside the target first, then a rename over it (a connection still open on the old
// file keeps reading the old one; the next opening reads the new one). False on failure, the
// target then unchanged.
bool RemplacerFichier(const QString& source, const QString& cible);

// True when a name matches a Windows file mask, without regard to case: "*" stands for any run
// of characters, "?" for one character, "*.*" for every name.
bool CorrespondMasque(const QString& nom, const QString& masque);

// True when the text holds a mask character ("*" or "?").
bool ContientMasque(const QString& chemin);

// The existing entry of `dossier` whose name equals `nom` without regard to case (the exact
// spelling wins when both exist). `nom` may hold several components ("Base/TEMP.MDB"), each one
// resolved in turn. From the first component that has no match on, the path keeps the spelling
// given, so the result is also the path to use to create the file.
QString TrouverFichierSansCasse(const QString& dossier, const QString& nom);

// Entries of a folder whose names match a mask without regard to case, sorted without regard to
// case; folders are listed only when `avecDossiers`, "." and ".." never. Names only.
QStringList EntreesSelonMasque(const QString& dossier, const QString& masque, bool avecDossiers);

// True when the path stands for a file-system root: blank, "/", "\", "//", "/..", "C:", "C:\",
// or a path whose real location is "/".
bool EstRacineSysteme(const QString& chemin);
