// The small ini files exchanged with the product line's programs: reading one value the way the
// platform's profile routines read it, and writing a whole file in Windows-1252 with CR LF lines.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

// Value of Cle in the section Section of an ini file: section and key names compared without
// regard to case, the first matching key of the first matching section wins, blanks around the
// value removed and then one pair of double or single quotes around it; lines beginning with ";"
// are comments. Defaut when the file, the section or the key is missing. The file is read as UTF-8
// or UTF-16 with a byte-order mark, else as Windows-1252.
QString LireValeurIni(const QString& Fichier, const QString& Section, const QString& Cle,
                      const QString& Defaut = QString());

// Writes the lines, each followed by CR LF, in Windows-1252 (characters it lacks become "?") into
// a new file readable by its owner only (mode 0600): an existing entry of that name is removed
// first and the new file is created without following a link, so that nobody can have it written
// elsewhere. False with the reason in Erreur when the file cannot be written.
bool EcrireFichierAnsiPrive(const QString& Fichier, const QStringList& Lignes, QString& Erreur);
