// Zip archives: creating an archive from files, testing a file, reading the name of its first entry,
// checking a password and extracting an archive into a folder.
//
// Archives are standard zip files (deflate, Zip64 records only when a size or an offset needs
// them) that other tools read. With a password, entries use the classic PKWARE encryption: it is
// kept so that sheets and backups stay readable by the tools of the firm, but it is weak and
// protects nothing against a determined reader. Passwords and comments are written in Windows-1252;
// entry names in UTF-8 (with the zip "UTF-8 name" flag) when they are not plain ASCII.
//
// Extraction never writes outside its target folder: an archive holding an absolute entry name or
// one that climbs out with ".." is refused as a whole before anything is written.
#pragma once
#include "platform/Exception.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QIODevice;

// A file that is not a zip archive ("Le fichier "..." n'est pas une archive !").
class EZipInvalide : public Exception {
public:
    using Exception::Exception;
};

// What to do after a file could not be added to an archive.
enum class TActionEchecZip { Abandonner, Ignorer };

// Progress of the whole archive, 0 to 100.
using TSurProgressionGlobal = std::function<void(double Progression)>;
// Progress of one file, 0 to 100.
using TSurProgressionFichier = std::function<void(const QString& Fichier, double Progression)>;
// A file could not be added: Action starts at Abandonner (the creation fails); Ignorer skips the file.
using TSurProgressionErreur =
    std::function<void(const QString& Fichier, const QString& Erreur, TActionEchecZip& Action)>;

class ZuvZip {
public:
    // ".zip"
    static QString GetZipExtension();
    // NomFichier + ".zip"
    static QString AjouterExtensionZip(const QString& NomFichier);

    // Creates FichierZip (an existing file is replaced) from the files of ListeFichiersArch, each
    // line a file path or a mask on the file name ("/dossier/*.mdb"; hidden files included, folders
    // never, no recursion). With ArchiverRepertoire the entries keep their path: relative to
    // CheminRelatif when the file lies below it, else from the root ("/home/a/x.txt" is stored as
    // "home/a/x.txt"); without it, the file name only. FichiersAExclure holds masks matched on the
    // file name and on the full path. MotDePasse (empty for none) encrypts every entry; Commentaire
    // is the archive's comment. The archive being written is never added to itself.
    // Raises Exception("Création de l'archive zip impossible !") when the archive cannot be
    // created, and Exception("Compression du fichier impossible !") when a line names a file that
    // does not exist or a file cannot be read or written (unless SurProgressionErreur says to skip
    // it); the archive may then be left partly written. True otherwise.
    static bool ArchiverFichiers(const QString& FichierZip, const QStringList& ListeFichiersArch,
                                 const QString& MotDePasse, const QString& Commentaire,
                                 const QString& CheminRelatif, bool ArchiverRepertoire,
                                 const QStringList& FichiersAExclure = {},
                                 const TSurProgressionGlobal& SurProgressionGlobal = {},
                                 const TSurProgressionFichier& SurProgressionFichier = {},
                                 const TSurProgressionErreur& SurProgressionErreur = {});
    // ArchiverFichiers with one file, no exclusions and no callbacks.
    static bool ArchiverFichier(const QString& FichierZip, const QString& FichierAArchiver,
                                const QString& MotDePasse, const QString& Commentaire,
                                const QString& CheminRelatif, bool ArchiverRepertoire);

    // True when the first two bytes of the file are "P" and "K", whatever follows. Raises
    // EInOutError (foundation/fichiers/U_UtilsDiversFichiers.h) when the file is missing or unreadable.
    static bool EstFichierZip(const QString& Fichier);

    // Name (without its stored path) of the first file entry; empty when the file does not exist
    // or the archive holds no file. A file that is not an archive shows the warning
    // "Le fichier "..." n'est pas une archive !" and gives an empty name.
    static QString RetournerNomFichierDansZip(const QString& FichierZip);
    // The same for reading routines, which leave the message to their caller: a file that is not
    // an archive raises EZipInvalide with that text instead of the warning.
    static QString LireNomFichierDansZip(const QString& FichierZip);

    // True when the password opens the first file entry (its content decrypts and matches its
    // check sum), when that entry is not encrypted, or when the archive holds no file; false when
    // the file does not exist or is not an archive (no message).
    static bool TesterMotDePasseZip(const QString& FichierZip, const QString& MotDePasse);

    // Extracts every entry into CheminDecompression (created with its missing parents), keeping
    // the stored folders with AvecArborescence, else putting every file straight into the folder.
    // Existing files are replaced. True when every entry was extracted; otherwise a warning and
    // false: missing archive, folder that cannot be created, file that is not an archive, wrong
    // password (checked on the first file entry when MotDePasse is given), an entry whose name
    // leaves the folder, or an entry that cannot be extracted.
    static bool ExtraireArchive(const QString& FichierZip, const QString& CheminDecompression,
                                const QString& MotDePasse, bool AvecArborescence);

    // Extracts the first file entry alone into the file Fichier (replaced when it exists; a link
    // there is replaced, never written through), without password and without any message. False
    // when the archive is missing or not an archive, holds no file, its first file is encrypted or
    // damaged, or Fichier cannot be written (nothing is then left at Fichier).
    static bool ExtrairePremierFichier(const QString& FichierZip, const QString& Fichier);

    // Not supported: the warning "Code non pris en charge !" and false.
    static bool ExtraireArchiveEnMemoire(const QString& FichierZip, QIODevice* Stream,
                                         const QString& MotDePasse);
};
