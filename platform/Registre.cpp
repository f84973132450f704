/*
 * Stores a tree of keys and typed values as JSON, one file per root, and answers lookups from a
 * cache held in memory. A read takes g_mutex, and etatFichier parses the file again only when its
 * identity on disk has changed. A write goes through modifierFichier, which takes a lock file,
 * changes a copy of the current tree, replaces the file in one step and reloads it. Key and value
 * names are compared without regard to case. Entries that cannot be understood are reported once
 * and carried through rewrites.
 */
#include "platform/Registre.h"
#include "platform/Chemins.h"
#include "platform/Verrous.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One node of the tree. Subkeys are held by value, so copying a Cle copies everything below it,
// and a pointer to a subkey is invalidated when a sibling is added or removed.
struct Cle {
    QString nom;
    QList<TValeurRegistre> valeurs;
    std::vector<Cle> sousCles;
    // Values of the file that cannot be read (a type the store does not know, an integer beyond 32
    // bits...): kept as they are written, so that a write of the key never loses them, but never
    // read. Value names are unique in a key: writing or deleting a value of the same name drops
    // the unreadable one.
    QJsonArray valeursIllisibles;
};

// What the cache knows of a file: its identity when read, and its content.
struct EtatRegistre {
    // A missing file has existe false but valide true: it reads as an empty tree, and the first
    // write may create it.
    bool existe = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t taille = 0;
    timespec mtime{};
    bool valide = true; // false when the file could not be parsed
    Cle racine;
};

std::mutex g_mutex;
// Entries are never erased, and std::map keeps references stable, so what etatFichier returns
// holds until the next call for the same file changes its content.
std::map<QString, EtatRegistre> g_cache;
// Who hears of an unreadable value (g_mutex held), and what was already said: once a process.
TSignalementRegistre g_signalement = nullptr;
// Holds whole message lines, so an unreadable value whose text changes in the file is reported
// again.
std::set<QString> g_signales;

// Empty parts are dropped: "a//b/" gives a and b, and an empty key gives an empty list, which
// trouver takes as the root.
QStringList parties(const QString& cle) {
    return CheminUnix(cle).split(u'/', Qt::SkipEmptyParts);
}

// The order must follow the alternatives of the variant in TValeurRegistre::donnee, since versJson
// indexes this table with donnee.index(). The words are also the file format: changing one makes
// existing values of that type unreadable.
const char* const kTypes[] = {"chaine", "entier", "booleen", "binaire"};

// ---- JSON form ----

QJsonObject versJson(const Cle& c, bool estRacine) {
    QJsonObject o;
    if (estRacine) {
        o[QStringLiteral("format")] = QStringLiteral("ombrisel-registre");
        o[QStringLiteral("version")] = 1;
    } else {
        o[QStringLiteral("nom")] = c.nom;
    }
    if (!c.valeurs.isEmpty()) {
        QJsonArray vs;
        for (const TValeurRegistre& v : c.valeurs) {
            QJsonObject jv;
            jv[QStringLiteral("nom")] = v.nom;
            jv[QStringLiteral("type")] = QLatin1StringView(kTypes[v.donnee.index()]);
            QJsonValue d;
            switch (v.type()) {
            case TTypeValeurRegistre::Chaine:
                d = std::get<QString>(v.donnee);
                break;
            case TTypeValeurRegistre::Entier:
                d = std::get<qint32>(v.donnee);
                break;
            case TTypeValeurRegistre::Booleen:
                d = std::get<bool>(v.donnee);
                break;
            case TTypeValeurRegistre::Binaire:
                // JSON strings hold text, so raw bytes go through Base64: the two bytes FF 00 are
                // written as "/wA=".
                d = QString::fromLatin1(std::get<QByteArray>(v.donnee).toBase64());
                break;
            }
            jv[QStringLiteral("donnee")] = d;
            vs.append(jv);
        }
        // Unreadable values go back after the readable ones: a rewrite may change their place in
        // the list but not their content.
        for (const QJsonValue& jv : c.valeursIllisibles)
            vs.append(jv);
        o[QStringLiteral("valeurs")] = vs;
    } else if (!c.valeursIllisibles.isEmpty()) {
        o[QStringLiteral("valeurs")] = c.valeursIllisibles;
    }
    if (!c.sousCles.empty()) {
        QJsonArray cs;
        for (const Cle& s : c.sousCles)
            cs.append(versJson(s, false));
        o[QStringLiteral("cles")] = cs;
    }
    return o;
}

// A value of the file as the store reads it; false when it cannot be read.
bool lireValeur(const QJsonValue& jv, TValeurRegistre& r) {
    const QJsonObject v = jv.toObject();
    const QString type = v.value(QStringLiteral("type")).toString();
    const QJsonValue d = v.value(QStringLiteral("donnee"));
    if (!jv.isObject() || !v.value(QStringLiteral("nom")).isString())
        return false;
    // The result is filled before the type is checked, so a caller may use it only when true is
    // returned.
    r = TValeurRegistre{v.value(QStringLiteral("nom")).toString(), QString()};
    if (type == QLatin1StringView(kTypes[0]) && d.isString()) {
        r.donnee = d.toString();
    } else if (type == QLatin1StringView(kTypes[1]) && d.isDouble()) {
        const double x = d.toDouble();
        // JSON numbers arrive as doubles. 3.0 is accepted as 3, while 3.5 and 2147483648 are
        // refused before the cast, whose result would be undefined outside the 32-bit range.
        if (x != std::floor(x) || x < INT32_MIN || x > INT32_MAX)
            return false;
        r.donnee = static_cast<qint32>(x);
    } else if (type == QLatin1StringView(kTypes[2]) && d.isBool()) {
        r.donnee = d.toBool();
    } else if (type == QLatin1StringView(kTypes[3]) && d.isString()) {
        // Strict decoding: the default mode skips invalid characters, which would turn a damaged
        // string into different bytes without any sign.
        auto b =
            QByteArray::fromBase64Encoding(d.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!b)
            return false;
        r.donnee = *b;
    } else {
        return false;
    }
    return true;
}

// The line that names a value that cannot be read: the file, the key, the value as written.
QString texteValeurIllisible(const QString& fichier, const QString& cle, const QJsonValue& jv) {
    const QJsonObject v = jv.toObject();
    // A JSON document holds only an object or an array, so a bare entry such as 12 is wrapped and
    // shown as {"valeur":12}.
    QString texte =
        QString::fromUtf8(QJsonDocument(jv.isObject() ? v : QJsonObject{{QStringLiteral("valeur"), jv}})
                              .toJson(QJsonDocument::Compact));
    if (texte.size() > 300)
        texte = texte.left(300) + QStringLiteral("[...]");
    const QString nom = v.value(QStringLiteral("nom")).isString() ? v.value(QStringLiteral("nom")).toString()
                                                                  : QStringLiteral("?");
    // The four texts are passed to a single arg call so that a "%1" inside a value from the file
    // is not itself replaced.
    return QStringLiteral("Registre \"%1\" : valeur \"%2\" de la clé \"%3\" illisible (%4) : elle est "
                          "ignorée, sa valeur par défaut s'applique")
        .arg(fichier, nom, QFileInfo(fichier).completeBaseName() + (cle.isEmpty() ? QString() : u'\\' + cle),
             texte);
}

// A key of the file; false when the file's structure cannot be read (a key without a name, a
// list that is not one). A value that cannot be read is kept aside and its line added to
// `illisibles`.
bool depuisJson(const QJsonObject& o, Cle& c, bool estRacine, const QString& fichier, const QString& chemin,
                QStringList& illisibles) {
    if (!estRacine) {
        if (!o.value(QStringLiteral("nom")).isString())
            return false;
        c.nom = o.value(QStringLiteral("nom")).toString();
    }
    // Path used only in messages: under the root, key a gives "a", and its subkey b gives "a\b".
    const QString cle = estRacine ? QString() : chemin.isEmpty() ? c.nom : chemin + u'\\' + c.nom;
    for (const QJsonValue& jv : o.value(QStringLiteral("valeurs")).toArray()) {
        TValeurRegistre r;
        if (lireValeur(jv, r)) {
            c.valeurs.append(r);
        } else {
            c.valeursIllisibles.append(jv);
            illisibles << texteValeurIllisible(fichier, cle, jv);
        }
    }
    for (const QJsonValue& js : o.value(QStringLiteral("cles")).toArray()) {
        Cle s;
        // One malformed subkey fails the whole file. The partly built tree is then discarded by
        // etatFichier.
        if (!js.isObject() || !depuisJson(js.toObject(), s, false, fichier, cle, illisibles))
            return false;
        c.sousCles.push_back(std::move(s));
    }
    return true;
}

// ---- the cached content of a file (g_mutex held) ----

const EtatRegistre& etatFichier(const QString& fichier) {
    EtatRegistre& e = g_cache[fichier];
    struct stat st {};
    const QByteArray nom = QFile::encodeName(fichier);
    if (::stat(nom.constData(), &st) != 0) {
        e = EtatRegistre{};
        return e;
    }
    // Replacing the file by rename normally gives it another inode, and an edit in place shows in
    // the size or the modification time, so changes by other processes are picked up without a
    // notification.
    if (e.existe && e.dev == st.st_dev && e.ino == st.st_ino && e.taille == st.st_size &&
        e.mtime.tv_sec == st.st_mtim.tv_sec && e.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return e;
    e = EtatRegistre{};
    e.existe = true;
    // The identity comes from the stat made before the read. If the file is replaced in between,
    // new content is kept under the old identity and the next call simply reads again; the
    // opposite order could keep old content as current.
    e.dev = st.st_dev;
    e.ino = st.st_ino;
    e.taille = st.st_size;
    e.mtime = st.st_mtim;
    QFile f(fichier);
    QJsonParseError err{};
    const QJsonDocument doc =
        f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll(), &err) : QJsonDocument();
    QStringList illisibles;
    // A file that cannot be opened gives a null document and so counts as invalid, like one that
    // does not parse.
    e.valide = doc.isObject() && depuisJson(doc.object(), e.racine, true, fichier, QString(), illisibles);
    if (!e.valide) {
        // Drops what was parsed before the failure, and one line for the file replaces those
        // gathered for its values.
        e.racine = Cle{};
        illisibles = {
            QStringLiteral("Registre \"%1\" illisible : il est ignoré et laissé tel quel").arg(fichier)};
    }
    for (const QString& texte : illisibles)
        if (g_signales.insert(texte).second) {
            // Called with g_mutex held: the callback must not use the store, which would lock the
            // same non-recursive mutex again.
            if (g_signalement)
                g_signalement(texte);
            else
                qWarning("%s", qUtf8Printable(texte));
        }
    return e;
}

// A template so that const readers and writers share one search. The first match in file order
// wins.
template <class C> C* enfant(C& c, const QString& nom) {
    for (C& s : c.sousCles)
        if (s.nom.compare(nom, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// Walks down one part at a time and gives null at the first missing key; an empty path gives the
// root itself.
template <class C> C* trouver(C& racine, const QString& cle) {
    C* c = &racine;
    for (const QString& p : parties(cle)) {
        c = enfant(*c, p);
        if (!c)
            return nullptr;
    }
    return c;
}

// Finds or makes each key on the path. With "a" present, "A/b" adds b under it and "a" keeps its
// spelling.
Cle& creer(Cle& racine, const QString& cle) {
    Cle* c = &racine;
    for (const QString& p : parties(cle)) {
        Cle* s = enfant(*c, p);
        if (!s) {
            // May move the siblings in this vector, but c lives in its parent's vector, which is
            // untouched, so it stays valid.
            c->sousCles.push_back(Cle{p, {}, {}, {}});
            s = &c->sousCles.back();
        }
        c = s;
    }
    return *c;
}

// Drops the unreadable values of that name; true when there was one.
bool oublierIllisible(Cle& c, const QString& nom) {
    bool oublie = false;
    // Goes backwards so that removing an entry does not shift those still to be visited.
    for (qsizetype i = c.valeursIllisibles.size() - 1; i >= 0; --i)
        if (c.valeursIllisibles[i]
                .toObject()
                .value(QStringLiteral("nom"))
                .toString()
                .compare(nom, Qt::CaseInsensitive) == 0) {
            c.valeursIllisibles.removeAt(i);
            oublie = true;
        }
    return oublie;
}

qsizetype indexValeur(const Cle& c, const QString& nom) {
    for (qsizetype i = 0; i < c.valeurs.size(); ++i)
        if (c.valeurs[i].nom.compare(nom, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Read-modify-write of a file under its lock. `modifier` returns false when nothing changed.
template <class F> bool modifierFichier(const QString& fichier, bool lectureSeule, F modifier) {
    if (lectureSeule)
        return false;
    std::lock_guard garde(g_mutex);
    // The folder must exist before the lock file can be created in it.
    if (!QDir().mkpath(QFileInfo(fichier).absolutePath()))
        return false;
    VerrouFichier verrou;
    // The lock is on a separate file because commit replaces the data file: a lock on that one
    // would stay with the old inode and no longer exclude the next writer.
    if (!verrou.prendre(fichier + QStringLiteral(".verrou"), TTypeVerrou::Exclusif, true, true))
        return false;
    // Read once the lock is held, so the change applies to what the last writer left and loses
    // none of its work.
    const EtatRegistre& e = etatFichier(fichier);
    // A file that could not be parsed is never overwritten, as its content would be lost.
    if (!e.valide)
        return false;
    // Works on a copy: if the write fails, the cache still matches the disk.
    Cle racine = e.racine;
    if (!modifier(racine))
        return true;
    // Writes to a temporary file that commit renames over the target, so readers, which take no
    // file lock, see the old content or the new, never a mixture.
    QSaveFile f(fichier);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); // settings are the user's own
    f.write(QJsonDocument(versJson(racine, true)).toJson(QJsonDocument::Indented));
    if (!f.commit())
        return false;
    return etatFichier(fichier).valide; // records the identity of the new file
}

QString dossierExecutable() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists, the link to the running program is resolved and its
    // last part cut: "/usr/bin/ombrisel" gives "/usr/bin".
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

} // namespace

FichierRegistre::FichierRegistre(const QString& fichier, bool lectureSeule)
    : fichier_(CheminUnix(fichier)), lectureSeule_(lectureSeule) {}

bool FichierRegistre::cleExiste(const QString& cle) const {
    std::lock_guard garde(g_mutex);
    return trouver(etatFichier(fichier_).racine, cle) != nullptr;
}

QStringList FichierRegistre::sousCles(const QString& cle) const {
    std::lock_guard garde(g_mutex);
    QStringList r;
    if (const Cle* c = trouver(etatFichier(fichier_).racine, cle))
        for (const Cle& s : c->sousCles)
            r << s.nom;
    return r;
}

// Gives copies, usable after the mutex is released. A missing key and a key without readable
// values both give an empty list.
QList<TValeurRegistre> FichierRegistre::valeurs(const QString& cle) const {
    std::lock_guard garde(g_mutex);
    const Cle* c = trouver(etatFichier(fichier_).racine, cle);
    return c ? c->valeurs : QList<TValeurRegistre>();
}

std::optional<TValeurRegistre> FichierRegistre::valeur(const QString& cle, const QString& nom) const {
    std::lock_guard garde(g_mutex);
    const Cle* c = trouver(etatFichier(fichier_).racine, cle);
    if (!c)
        return std::nullopt;
    const qsizetype i = indexValeur(*c, nom);
    return i < 0 ? std::nullopt : std::optional(c->valeurs[i]);
}

bool FichierRegistre::creerCle(const QString& cle) {
    // In read-only mode this succeeds only if the key is already there. Otherwise an existing key
    // also gives true, without rewriting the file.
    if (lectureSeule_)
        return cleExiste(cle);
    return modifierFichier(fichier_, false, [&](Cle& racine) {
        if (trouver(racine, cle))
            return false;
        creer(racine, cle);
        return true;
    });
}

// Creates the missing keys of the path, even for an empty list. The values go out in a single
// commit, so either all are stored or none.
bool FichierRegistre::ecrireValeurs(const QString& cle, const QList<TValeurRegistre>& valeurs) {
    return modifierFichier(fichier_, lectureSeule_, [&](Cle& racine) {
        Cle& c = creer(racine, cle);
        for (const TValeurRegistre& v : valeurs) {
            oublierIllisible(c, v.nom);
            const qsizetype i = indexValeur(c, v.nom);
            if (i < 0)
                c.valeurs.append(v);
            else
                c.valeurs[i].donnee = v.donnee;
        }
        return true;
    });
}

// True only when something was removed and the file saved. An absent value and a failed write both
// give false.
bool FichierRegistre::supprimerValeur(const QString& cle, const QString& nom) {
    bool present = false;
    const bool ok = modifierFichier(fichier_, lectureSeule_, [&](Cle& racine) {
        Cle* c = trouver(racine, cle);
        const qsizetype i = c ? indexValeur(*c, nom) : -1;
        present = i >= 0;
        if (present)
            c->valeurs.removeAt(i);
        // A value that was only present in unreadable form counts as present, so the file is
        // rewritten without it.
        if (c && oublierIllisible(*c, nom))
            present = true;
        return present;
    });
    return ok && present;
}

// Removes the key with everything below it, by searching the subkeys of its parent.
bool FichierRegistre::supprimerCle(const QString& cle) {
    bool present = false;
    const bool ok = modifierFichier(fichier_, lectureSeule_, [&](Cle& racine) {
        QStringList p = parties(cle);
        if (p.isEmpty())
            return false; // the root itself is not removed
        const QString dernier = p.takeLast();
        Cle* parent = trouver(racine, p.join(u'/'));
        if (!parent)
            return false;
        for (auto it = parent->sousCles.begin(); it != parent->sousCles.end(); ++it)
            if (it->nom.compare(dernier, Qt::CaseInsensitive) == 0) {
                parent->sousCles.erase(it);
                present = true;
                // Returns at once, since erase has invalidated the iterator.
                return true;
            }
        return false;
    });
    return ok && present;
}

QString FichierRacineRegistre(TRacineRegistre racine) {
    const QString nom = racine == HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE.json")
                                                     : QStringLiteral("HKEY_CURRENT_USER.json");
    // This variable redirects both roots to one folder, ahead of the usual places.
    const QString force = qEnvironmentVariable("OMBRISEL_REGISTRE");
    if (!force.isEmpty())
        return JoindreChemin(force, nom);
    if (racine == HKEY_LOCAL_MACHINE)
        return JoindreChemin(dossierExecutable(), nom);
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as its meaning would depend on the current folder.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return JoindreChemin(config, QStringLiteral("ombrisel/") + nom);
}

// Lines already reported are not repeated to a callback set later; null sends them to qWarning.
void DefinirSignalementRegistre(TSignalementRegistre signalement) {
    std::lock_guard garde(g_mutex);
    g_signalement = signalement;
}

// The machine root is opened read-only. The object holds just a path and a flag, so making one per
// call is cheap and they share the cache.
FichierRegistre Registre(TRacineRegistre racine) {
    return FichierRegistre(FichierRacineRegistre(racine), racine == HKEY_LOCAL_MACHINE);
}
