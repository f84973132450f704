// Class operations on files: existence with masks, deletions by extension or mask, name cleaning,
// UTF-8 detection. Paths may use "\" or "/"; paths built here use "/".
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

// Search attributes of the deletions (the platform's values). Normal and read-only files are
// always found; hidden entries (names beginning with "."), system entries (neither file nor
// folder: sockets, pipes, devices) and folders only with their attribute.
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faDirectory = 0x10,
    faArchive = 0x20,
    faNormal = 0x80,
    faAnyFile = 0x1FF,
};

class ZuvFichier {
public:
    // A name without "*" is tested as a file (links followed; folders are not files). A name
    // holding "*" is a mask on its last component: true when any entry of the folder matches
    // (folders and hidden entries included, "." and ".." excluded), without regard to case.
    static bool Existe(const QString& Fichier);

    // Deletes every entry of Repertoire matching "*." + Extension (a leading "." of Extension is
    // dropped; an empty Extension deletes nothing and gives false). True when every deletion
    // succeeded or nothing matched. Never raises.
    static bool SupprimerSelonExtension(const QString& Repertoire, const QString& Extension);
    static bool SupprimerSelonExtension(const QString& Repertoire, const QStringList& Extensions);
    static bool SupprimerSelonExtension(const QString& Repertoire, int Attributs, const QString& Extension);
    static bool SupprimerSelonExtension(const QString& Repertoire, int Attributs,
                                        const QStringList& Extensions);
    // Deletes every entry matching Repertoire followed by the mask Fichier ("\*.ini"); true when
    // every deletion succeeded or nothing matched.
    static bool SupprimerFichiers(const QString& Repertoire, const QString& Fichier);

    // Each "\", "/", ":", "*", "?", double quote, "<", ">" and "|" replaced by "_".
    static QString SupprimerCaracteresInterdit(const QString& Fichier);
    // True when the file's bytes look like UTF-8 rather than a one-byte code page (plain ASCII is
    // not UTF-8): pairs of bytes whose second byte is a continuation byte count as valid after a
    // lead byte (0xC0 and above) and invalid after an ASCII byte, within blocks of 128 bytes.
    static bool EstFichierUTF8(const QString& Fichier);
    // The name without its extension (from the last "." of the last component), folder kept.
    static QString ExtraireNomSansExtension(const QString& Fichier);
};
