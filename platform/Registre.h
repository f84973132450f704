// The registry stand-in: a typed store of keys and values kept in JSON files.
//
// - Values are typed: string, 32-bit integer, boolean and binary, each read back with its type.
// - Key paths ("Software\TILGO-DREMU\Global", "/" also accepted, leading and trailing separators
//   ignored) and value names are compared without regard to case; a key or value keeps the
//   spelling it was created with. Keys and values are listed in creation order. The empty value
//   name is the key's default value.
// - HKEY_CURRENT_USER is the file "HKEY_CURRENT_USER.json" of the user's configuration folder
//   ($XDG_CONFIG_HOME/ombrisel, by default ~/.config/ombrisel). HKEY_LOCAL_MACHINE is the file
//   "HKEY_LOCAL_MACHINE.json" of the installation (the executable's folder), read-only for the
//   program: writes to it fail.
// - The environment variable OMBRISEL_REGISTRE, when set, names one folder that holds both files
//   instead (tests, demo environments); it is read at every access.
// - Every write re-reads the file under an exclusive lock of its companion "<file>.verrou", so
//   that processes sharing a file do not lose each other's changes, and replaces the file
//   atomically. A file that cannot be parsed (not JSON, a key without a name) reads as empty and
//   is never overwritten.
// - A value that cannot be read (an integer beyond 32 bits, a type the store does not know, a
//   binary value that is not base 64) is left aside alone: it reads as missing, so that its reader
//   takes its default, and the file's other values read as usual. It stays in the file as it is
//   written until a value of the same name is written or deleted. Each unreadable value, and each
//   file that cannot be parsed, is told once a process by one French line naming the file, the key
//   and the value as written (see DefinirSignalementRegistre).
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <variant>

enum TRacineRegistre { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

enum class TTypeValeurRegistre { Chaine, Entier, Booleen, Binaire };

// One named value; the alternative held is its type.
struct TValeurRegistre {
    QString nom;
    std::variant<QString, qint32, bool, QByteArray> donnee;

    TTypeValeurRegistre type() const { return static_cast<TTypeValeurRegistre>(donnee.index()); }
    static TValeurRegistre chaine(const QString& nom, const QString& v) { return {nom, v}; }
    static TValeurRegistre entier(const QString& nom, qint32 v) { return {nom, v}; }
    static TValeurRegistre booleen(const QString& nom, bool v) { return {nom, v}; }
    static TValeurRegistre binaire(const QString& nom, const QByteArray& v) { return {nom, v}; }
    bool operator==(const TValeurRegistre&) const = default;
};

// One registry file. Light object: the data is read from the file (and cached per file while
// the file does not change) at each call; any number of objects may name the same file.
class FichierRegistre {
public:
    explicit FichierRegistre(const QString& fichier, bool lectureSeule = false);
    const QString& fichier() const { return fichier_; }
    bool lectureSeule() const { return lectureSeule_; }

    bool cleExiste(const QString& cle) const;
    // Names of the direct sub-keys, in creation order; empty for a missing key.
    QStringList sousCles(const QString& cle) const;
    // Values of the key in creation order; empty for a missing key.
    QList<TValeurRegistre> valeurs(const QString& cle) const;
    std::optional<TValeurRegistre> valeur(const QString& cle, const QString& nom) const;

    // Writes create the key and its parents. They return false on a read-only file, on a file
    // that cannot be parsed, and when the file cannot be written.
    bool creerCle(const QString& cle);
    // Sets every value in one write: an existing value (same name without regard to case) keeps
    // its place and spelling and takes the new type and data; new values are appended.
    bool ecrireValeurs(const QString& cle, const QList<TValeurRegistre>& valeurs);
    bool ecrireValeur(const QString& cle, const TValeurRegistre& v) { return ecrireValeurs(cle, {v}); }
    // True when the value was there and is gone.
    bool supprimerValeur(const QString& cle, const QString& nom);
    // Removes the key with its sub-keys; true when it was there and is gone.
    bool supprimerCle(const QString& cle);

private:
    QString fichier_;
    bool lectureSeule_;
};

// Who is told of the values that cannot be read (one line each, once a process, possibly from any
// thread, while the registry's lock is held: it must not use the registry). Without one, the line
// goes out as a Qt warning.
using TSignalementRegistre = void (*)(const QString& texte);
void DefinirSignalementRegistre(TSignalementRegistre signalement);

// The file of a root for this process, as the header comment describes.
FichierRegistre Registre(TRacineRegistre racine);
// Path of a root's file.
QString FichierRacineRegistre(TRacineRegistre racine);
