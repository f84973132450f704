#include "platform/jet/JetStore.h"
#include <QtCore/QMap>
#include <algorithm>
#include "platform/DateJour.h"
#include "platform/jet/JetFonctions.h"
#include "platform/jet/JetTraducteur.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <cerrno>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int VersionFormat = 1;
constexpr int IterationsMotDePasse = 100000;

QString CheminNormalise(const QString& chemin) {
    QString c = chemin;
    c.replace(u'\\', u'/');
    return c;
}

// The ".ldb" companion, as Jet names it: same folder and base name.
QString CheminLdb(const QString& chemin) {
    const QFileInfo fi(chemin);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".ldb"));
}

// Open-file-description locks: owned by the descriptor, not the process, so that no other
// descriptor of this process on the same file can drop them.
bool Verrouiller(int fd, short type) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

} // namespace

// The columns of a base as its metadata describes them, with the translations made for them.
// Bases with the same columns (all the bases of one kind) share one: a statement is translated
// once for all of them.
struct TSchemaPartage {
    TSchemaJet schema;
    std::mutex verrou;
    QHash<QString, std::shared_ptr<const TTraductionJet>> traductions;
};

// ---------------------------------------------------------------------------------------------
// The shared connection of one file
// ---------------------------------------------------------------------------------------------
struct TConnexionJet {
    QString chemin; // absolute path without links in its last part
    sqlite3* db = nullptr;
    std::recursive_mutex verrou;
    int fdLdb = -1;
    bool protege = false;
    QByteArray sel, empreinte;
    QByteArray dejaAccepte; // quick digest of the password accepted last (see MotDePasseValide)
    int iterations = 0;
    std::shared_ptr<TSchemaPartage> schema = std::make_shared<TSchemaPartage>();
    // The text rules kept on write by temporary triggers of this connection, made before its first
    // write and again after a change of the base's structure (or of theirs, a rollback included):
    // the schema versions of the base and of the temporary triggers when they were made.
    qint64 versionRegles[2] = {-1, -1};
    bool fonctions = true; // every Jet function registered (a shared connection registers them on first need)
    // Grouped readings (TJetStore::debutLecture) open on this connection, and whether the read
    // transaction they share is open. A write, a change of structure or a transaction ends it first.
    int lectures = 0;
    bool lectureOuverte = false;
    // A unit open on the connection (TJetStore::debutUnite) and the savepoints of the
    // transactions begun inside it, innermost last.
    bool unite = false;
    int savepoints = 0;
    sqlite3_stmt* lectureVersions[2] = {nullptr, nullptr};

    ~TConnexionJet() {
        for (sqlite3_stmt* s : lectureVersions)
            sqlite3_finalize(s);
        if (db)
            sqlite3_close_v2(db);
        if (fdLdb >= 0)
            ::close(fdLdb); // drops the shared lock
    }

    [[noreturn]] void erreur(int rc, const QString& contexte) const;
    void executerBrut(const char* sql);
    void terminerLecture();
    void lireEntete(const QString& nomDonne, const QString& motDePasse);
    void chargerSchema();
    std::shared_ptr<const TTraductionJet> traduction(const QString& jet);
    void declencheursNormalisation(const QString& table, const QString& jet);
    void supprimerDeclencheurs(const QString& table);
    void exigerFonctions();
    void versions(qint64 (&v)[2]);
    void exigerRegles();
    void retirerRegles();
    QList<TColonneJet> lireColonnes(const QString& table) const;
    QList<TRelationJet> lireRelations(const QString& table = QString()) const;
    void declencheursRelations(const QString& table, bool recreer, const QString& jet);
    // clePrimaire: when given, the table's primary key constraint is replaced by one on these
    // fields (none when empty).
    void reconstruireTable(const QString& table, const QString& jet, const QStringList* clePrimaire = nullptr);
};

namespace {

std::mutex& MutexRegistre() {
    static std::mutex m;
    return m;
}
// The process-wide list of connections, keyed by the file's device and inode: a file reached by
// several paths (links, relative forms) has one connection, a file replaced under its name a new one.
using TIdentiteFichier = std::pair<quint64, quint64>;
QHash<TIdentiteFichier, std::weak_ptr<TConnexionJet>>& Registre() {
    static QHash<TIdentiteFichier, std::weak_ptr<TConnexionJet>> r;
    return r;
}

// A regular file (links followed): its identity, and in cle the path its ".ldb" goes beside (the
// canonical path when the given one is relative, unclean or a link). False when there is no such file.
bool IdentifierFichier(const QString& chemin, TIdentiteFichier& id, QString* cle = nullptr) {
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat st;
    if (::lstat(nom.constData(), &st) != 0)
        return false;
    const bool lien = S_ISLNK(st.st_mode);
    if (lien && ::stat(nom.constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
        return false;
    id = {quint64(st.st_dev), quint64(st.st_ino)};
    if (cle) {
        // the given path does, unless a link or a relative or unclean form would put the ".ldb" elsewhere
        if (!lien && QDir::isAbsolutePath(chemin) && QDir::cleanPath(chemin) == chemin)
            *cle = chemin;
        else
            *cle = QFileInfo(chemin).canonicalFilePath();
    }
    return true;
}

QString TexteSqlite(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

QString TexteChampTropPetit(const QString& detail) {
    return QStringLiteral("Le champ est trop petit pour accepter la quantité de données que vous essayez d'ajouter (%1).")
        .arg(detail);
}

QByteArray Empreinte(const QString& motDePasse, const QByteArray& sel, int iterations) {
    const QByteArray mdp = motDePasse.toUtf8();
    QByteArray cle(32, '\0');
    PKCS5_PBKDF2_HMAC(mdp.constData(), int(mdp.size()), reinterpret_cast<const unsigned char*>(sel.constData()),
                      int(sel.size()), iterations, EVP_sha256(), int(cle.size()),
                      reinterpret_cast<unsigned char*>(cle.data()));
    return cle;
}

// A password already accepted on this connection is recognised by a quick digest kept in memory,
// so that every component opening the same base does not pay the slow derivation again.
QByteArray EmpreinteRapide(const QString& motDePasse, const QByteArray& sel) {
    const QByteArray mdp = motDePasse.toUtf8();
    unsigned char sortie[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx, sel.constData(), size_t(sel.size()));
    EVP_DigestUpdate(ctx, mdp.constData(), size_t(mdp.size()));
    EVP_DigestFinal_ex(ctx, sortie, &taille);
    EVP_MD_CTX_free(ctx);
    return QByteArray(reinterpret_cast<const char*>(sortie), int(taille));
}

bool Egales(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

bool MotDePasseValide(TConnexionJet& c, const QString& motDePasse) {
    if (!c.protege)
        return true;
    const QByteArray rapide = EmpreinteRapide(motDePasse, c.sel);
    if (!c.dejaAccepte.isEmpty() && Egales(rapide, c.dejaAccepte))
        return true;
    if (!Egales(Empreinte(motDePasse, c.sel, c.iterations), c.empreinte))
        return false;
    c.dejaAccepte = rapide;
    return true;
}

QString Nom(const QString& chemin) { return QDir::toNativeSeparators(chemin); }

// Refuses a file whose first bytes are not those of an SQLite base, naming original Access files;
// true when the base is in write-ahead-log mode (its header's read and write versions).
bool AnalyserEntete(const QByteArray& entete, const QString& chemin) {
    if (entete.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return entete.size() > 19 && (entete[18] == 2 || entete[19] == 2);
    if (entete.mid(4, 15) == "Standard Jet DB" || entete.mid(4, 15) == "Standard ACE DB")
        throw EJetStore(TCategorieJet::FormatInconnu,
                        QStringLiteral("Le fichier \"%1\" est une base Access d'origine : ce format "
                                       "n'est pas lu, la base doit être recréée dans le format Jet "
                                       "d'Ombrisel.").arg(Nom(chemin)), 0, chemin);
    throw EJetStore(TCategorieJet::FormatInconnu,
                    QStringLiteral("Le fichier \"%1\" n'est pas une base de données Jet.").arg(Nom(chemin)),
                    0, chemin);
}

[[noreturn]] void FichierIllisible(const QString& chemin) {
    throw EJetStore(TCategorieJet::FichierIntrouvable,
                    QStringLiteral("Impossible d'ouvrir le fichier \"%1\".").arg(Nom(chemin)), 0, chemin);
}

bool VerifierFormatFichier(const QString& chemin) {
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        FichierIllisible(chemin);
    char tampon[100];
    ssize_t lus;
    do
        lus = ::read(fd, tampon, sizeof tampon);
    while (lus < 0 && errno == EINTR);
    ::close(fd);
    return AnalyserEntete(QByteArray(tampon, qsizetype(std::max<ssize_t>(lus, 0))), chemin);
}

// The same check on the file a connection has just opened, read through it (a file shorter than
// the header reads as zeros, which no known header starts with).
bool VerifierFormatConnexion(sqlite3* db, const QString& chemin) {
    sqlite3_file* f = nullptr;
    char tampon[100] = {};
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        FichierIllisible(chemin);
    const int rc = f->pMethods->xRead(f, tampon, sizeof tampon, 0);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        FichierIllisible(chemin);
    return AnalyserEntete(QByteArray(tampon, sizeof tampon), chemin);
}

// fonctions: every Jet function now; otherwise only the text comparisons, the rest when a
// statement first needs them (TConnexionJet::exigerFonctions).
void Configurer(sqlite3* db, int timeOutMs, bool fonctions = true) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db, timeOutMs);
    sqlite3_extended_result_codes(db, 1);
    if (fonctions)
        jet::EnregistrerFonctionsJet(db);
    else
        jet::EnregistrerComparaisonsJet(db);
}

const char* const SchemaMetadonnees =
    "CREATE TABLE MSysJetStore (cle TEXT PRIMARY KEY, valeur);"
    "CREATE TABLE MSysJetColonnes (nom_table TEXT NOT NULL COLLATE JET, nom_colonne TEXT NOT NULL COLLATE JET,"
    " position INTEGER NOT NULL, type_jet TEXT NOT NULL, taille INTEGER NOT NULL DEFAULT 0,"
    " compteur INTEGER NOT NULL DEFAULT 0, requis INTEGER NOT NULL DEFAULT 0,"
    " vide_autorise INTEGER NOT NULL DEFAULT -1, defaut TEXT, PRIMARY KEY (nom_table, nom_colonne));"
    "CREATE TABLE MSysJetRelations (nom TEXT PRIMARY KEY COLLATE JET, nom_table TEXT NOT NULL COLLATE JET,"
    " champs TEXT NOT NULL, table_etrangere TEXT NOT NULL COLLATE JET, champs_etrangers TEXT NOT NULL,"
    " attributs INTEGER NOT NULL DEFAULT 0);";

TTypeJet TypeDepuisNom(const QString& nom) {
    static const TTypeJet tous[] = {TTypeJet::Texte, TTypeJet::Memo, TTypeJet::Octet, TTypeJet::Entier,
                                    TTypeJet::EntierLong, TTypeJet::Compteur, TTypeJet::Monnaie,
                                    TTypeJet::ReelSimple, TTypeJet::Reel, TTypeJet::Decimal,
                                    TTypeJet::DateHeure, TTypeJet::OuiNon, TTypeJet::Binaire,
                                    TTypeJet::GrandEntier};
    for (TTypeJet t : tous)
        if (NomTypeJet(t) == nom)
            return t;
    return TTypeJet::Inconnu;
}

// Jet type of a column created outside the store, from its declared SQLite type.
TTypeJet TypeDepuisDeclaration(const char* decl) {
    if (!decl)
        return TTypeJet::Inconnu;
    const QString d = QString::fromUtf8(decl).toUpper();
    if (d.contains(QLatin1String("INT")))
        return TTypeJet::EntierLong;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB")))
        return TTypeJet::Texte;
    if (d.contains(QLatin1String("BLOB")))
        return TTypeJet::Binaire;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")))
        return TTypeJet::Reel;
    return TTypeJet::Inconnu;
}

struct TStmt {
    sqlite3_stmt* s = nullptr;
    ~TStmt() { sqlite3_finalize(s); }
};

void Lier(const TConnexionJet& c, sqlite3_stmt* s, const QVariantList& parametres, const QString& jet) {
    const int n = sqlite3_bind_parameter_count(s);
    if (n != parametres.size())
        throw EJetStore(TCategorieJet::Syntaxe,
                        QStringLiteral("Nombre de paramètres incorrect : %1 attendus, %2 donnés.")
                            .arg(n).arg(parametres.size()), 0, jet);
    for (int i = 0; i < n; ++i) {
        const QVariant& v = parametres[i];
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(s, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool: rc = sqlite3_bind_int(s, i + 1, v.toBool() ? -1 : 0); break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::Short: rc = sqlite3_bind_int64(s, i + 1, v.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(s, i + 1, v.toDouble()); break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(s, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate: rc = sqlite3_bind_double(s, i + 1, DateEnJour(v.toDate())); break;
            case QMetaType::QDateTime:
                rc = sqlite3_bind_double(s, i + 1, DateHeureEnJour(v.toDateTime()));
                break;
            default: {
                const QByteArray u = v.toString().toUtf8();
                rc = sqlite3_bind_text(s, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            c.erreur(rc, jet);
    }
}

} // namespace

void TConnexionJet::erreur(int rc, const QString& contexte) const {
    const QString detail = db ? TexteSqlite(db) : QString::fromUtf8(sqlite3_errstr(rc));
    const int primaire = rc & 0xFF;
    TCategorieJet cat = TCategorieJet::Execution;
    QString message;
    if (primaire == SQLITE_BUSY || primaire == SQLITE_LOCKED) {
        cat = TCategorieJet::Verrouillage;
        message = QStringLiteral("La base \"%1\" est verrouillée par un autre utilisateur.").arg(Nom(chemin));
    } else if (primaire == SQLITE_CONSTRAINT) {
        cat = TCategorieJet::Contrainte;
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            message = QStringLiteral("Les modifications apportées à la table n'ont pas été effectuées "
                                     "correctement, car elles créeraient des doublons dans l'index, "
                                     "la clé primaire ou la relation.");
        else if (rc == SQLITE_CONSTRAINT_NOTNULL)
            message = QStringLiteral("Un champ obligatoire ne peut pas contenir de valeur Null (%1).").arg(detail);
        else if (rc == SQLITE_CONSTRAINT_TRIGGER)
            message = detail; // the store's own text, raised by a relation's trigger
        else if (rc == SQLITE_CONSTRAINT_CHECK) // a base written before the rules left the schema
            message = TexteChampTropPetit(detail);
        else
            message = QStringLiteral("Contrainte non respectée : %1").arg(detail);
    } else if (primaire == SQLITE_ERROR) {
        cat = TCategorieJet::Syntaxe;
        message = QStringLiteral("Erreur dans l'instruction SQL sur la base \"%1\" : %2").arg(Nom(chemin), detail);
        // the engine's usual messages, in the program's words
        static const struct {
            const char* motif;
            const char* texte;
        } traductions[] = {
            {R"x(^no such table: (?:\w+\.)?(.+)$)x", "La table \"%1\" est introuvable."},
            {R"x(^no such column: (.+)$)x", "Le champ \"%1\" est introuvable."},
            {R"x(^table "?(.+?)"? already exists$)x", "La table \"%1\" existe déjà."},
            {R"x(^index "?(.+?)"? already exists$)x", "L'index \"%1\" existe déjà."},
            {R"x(^near "(.*)": syntax error$)x", "Erreur de syntaxe près de \"%1\"."},
            {R"x(^no such function: (.+)$)x", "Fonction \"%1\" non définie dans l'expression."},
        };
        for (const auto& t : traductions) {
            const QRegularExpression re(QString::fromUtf8(t.motif));
            const QRegularExpressionMatch m = re.match(detail);
            if (m.hasMatch()) {
                message = QString::fromUtf8(t.texte).arg(m.captured(1));
                break;
            }
        }
    } else {
        message = QStringLiteral("Erreur du moteur sur la base \"%1\" : %2").arg(Nom(chemin), detail);
    }
    throw EJetStore(cat, message, rc, contexte);
}

// The store's format version and password hash; refuses a file that is not a store, a newer
// format and a wrong password.
void TConnexionJet::lireEntete(const QString& nomDonne, const QString& motDePasse) {
    // The metadata's few rows read at once: the format version and the password's hash.
    TStmt s;
    int rc = sqlite3_prepare_v2(db, "SELECT cle, valeur FROM MSysJetStore", -1, &s.s, nullptr);
    bool format = false;
    int version = 0;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
            const QByteArray k(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)));
            const QByteArray v(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 1)));
            if (k == "format") {
                format = true;
                version = sqlite3_column_int(s.s, 1);
            } else if (k == "mdp_sel") {
                sel = QByteArray::fromHex(v);
            } else if (k == "mdp_empreinte") {
                empreinte = QByteArray::fromHex(v);
            } else if (k == "mdp_iterations") {
                iterations = v.toInt();
            }
        }
    }
    if (!format || rc != SQLITE_DONE) {
        const int code = sqlite3_errcode(db);
        if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED)
            erreur(code, nomDonne);
        throw EJetStore(TCategorieJet::FormatInconnu,
                        QStringLiteral("Le fichier \"%1\" n'est pas une base de données Jet.").arg(Nom(nomDonne)),
                        code, nomDonne);
    }
    if (version > VersionFormat)
        throw EJetStore(TCategorieJet::FormatInconnu,
                        QStringLiteral("La base \"%1\" a été créée par une version plus récente "
                                       "(format %2).").arg(Nom(nomDonne)).arg(version), 0, nomDonne);
    protege = !empreinte.isEmpty();
    if (!MotDePasseValide(*this, motDePasse))
        throw EJetStore(TCategorieJet::MotDePasse, QStringLiteral("Mot de passe non valide."), 0, nomDonne);
}

void TConnexionJet::exigerFonctions() {
    if (fonctions)
        return;
    if (const int rc = jet::EnregistrerFonctionsAppeleesJet(db); rc != SQLITE_OK)
        erreur(rc, chemin);
    fonctions = true;
}

// Ends the read transaction of the grouped readings, so that what follows writes as it would
// outside them (the readings go on, each under its own lock).
void TConnexionJet::terminerLecture() {
    if (!lectureOuverte)
        return;
    lectureOuverte = false;
    if (sqlite3_get_autocommit(db))
        return;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); // nothing was written in it
}

void TConnexionJet::executerBrut(const char* sql) {
    terminerLecture();
    exigerFonctions();
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        erreur(rc, QString::fromUtf8(sql));
}

void TConnexionJet::chargerSchema() {
    schema = std::make_shared<TSchemaPartage>();
    TStmt s;
    if (sqlite3_prepare_v2(db, "SELECT nom_table, nom_colonne, type_jet FROM MSysJetColonnes", -1, &s.s,
                           nullptr) != SQLITE_OK)
        erreur(sqlite3_errcode(db), QStringLiteral("MSysJetColonnes"));
    // The rows as one text, each field after its length: the key of the schemas read so far.
    // (one buffer kept by the thread: a base's columns make some 20 KB, read at every opening)
    thread_local std::string tampon;
    tampon.clear();
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        for (int i = 0; i < 3; ++i) {
            const auto* texte = reinterpret_cast<const char*>(sqlite3_column_text(s.s, i));
            const auto n = quint32(sqlite3_column_bytes(s.s, i));
            tampon.append(reinterpret_cast<const char*>(&n), sizeof n).append(texte, n);
        }
    }
    const QByteArray cle = QByteArray::fromRawData(tampon.data(), qsizetype(tampon.size()));
    static std::mutex verrouSchemas;
    static QHash<QByteArray, std::shared_ptr<TSchemaPartage>> schemas;
    std::lock_guard garde(verrouSchemas);
    if (const auto it = schemas.constFind(cle); it != schemas.constEnd()) {
        schema = *it;
        return;
    }
    // A schema not read before: its rows are read again into it.
    sqlite3_reset(s.s);
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        QString champs[3];
        for (int i = 0; i < 3; ++i)
            champs[i] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, i)));
        schema->schema.tables[champs[0].toUpper()][champs[1].toUpper()] = TypeDepuisNom(champs[2]);
    }
    if (schemas.size() >= 64)
        schemas.clear();
    schemas.insert(QByteArray(tampon.data(), qsizetype(tampon.size())), schema);
}

// Values are kept as Jet keeps them, whatever the statement wrote: CURRENCY rounded to four
// decimals (half to even), YESNO as -1 or 0, DATETIME as a day number (a text is read as a date).
// Triggers of the table do it within the statement that writes.
void TConnexionJet::declencheursNormalisation(const QString& table, const QString& jet) {
    QStringList conditions, affectations, colonnes;
    TStmt s;
    sqlite3_prepare_v2(db, "SELECT nom_colonne, type_jet FROM MSysJetColonnes WHERE nom_table = ?", -1, &s.s, nullptr);
    Lier(*this, s.s, {table}, jet);
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        const QString col = NomSqlite(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0))));
        const TTypeJet type = TypeDepuisNom(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 1))));
        if (type == TTypeJet::Monnaie) {
            conditions << QStringLiteral("NEW.%1 IS NOT jet_round(NEW.%1, 4)").arg(col);
            affectations << QStringLiteral("%1 = jet_round(%1, 4)").arg(col);
        } else if (type == TTypeJet::OuiNon) {
            conditions << QStringLiteral("NEW.%1 NOT IN (0, -1)").arg(col);
            affectations << QStringLiteral("%1 = CASE WHEN %1 IS NULL OR %1 = 0 THEN 0 ELSE -1 END").arg(col);
        } else if (type == TTypeJet::DateHeure) {
            conditions << QStringLiteral("typeof(NEW.%1) = 'text'").arg(col);
            affectations << QStringLiteral("%1 = CASE WHEN typeof(%1) = 'text' THEN jet_cdate(%1) ELSE %1 END").arg(col);
        } else {
            continue;
        }
        colonnes << col;
    }
    const QString t = NomSqlite(table);
    const QString ins = NomSqlite(QStringLiteral("jet_normalise_ajout_") + table);
    const QString maj = NomSqlite(QStringLiteral("jet_normalise_modif_") + table);
    supprimerDeclencheurs(table);
    QString sql;
    if (!colonnes.isEmpty()) {
        const QString corps = QStringLiteral(" WHEN %1 BEGIN UPDATE %2 SET %3 WHERE rowid = NEW.rowid; END;")
                                  .arg(conditions.join(QStringLiteral(" OR ")), t, affectations.join(QStringLiteral(", ")));
        sql += QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2").arg(ins, t) + corps;
        sql += QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3").arg(maj, colonnes.join(u','), t) + corps;
    }
    if (!sql.isEmpty())
        executerBrut(sql.toUtf8().constData());
}

void TConnexionJet::supprimerDeclencheurs(const QString& table) {
    const QString sql = QStringLiteral("DROP TRIGGER IF EXISTS %1; DROP TRIGGER IF EXISTS %2;")
                            .arg(NomSqlite(QStringLiteral("jet_normalise_ajout_") + table),
                                 NomSqlite(QStringLiteral("jet_normalise_modif_") + table));
    executerBrut(sql.toUtf8().constData());
}

void TConnexionJet::versions(qint64 (&v)[2]) {
    static const char* const requetes[2] = {"PRAGMA main.schema_version", "PRAGMA temp.schema_version"};
    for (int i = 0; i < 2; ++i) {
        if (!lectureVersions[i] && sqlite3_prepare_v2(db, requetes[i], -1, &lectureVersions[i], nullptr) != SQLITE_OK)
            erreur(sqlite3_extended_errcode(db), QString::fromLatin1(requetes[i]));
        const int rc = sqlite3_step(lectureVersions[i]);
        v[i] = rc == SQLITE_ROW ? sqlite3_column_int64(lectureVersions[i], 0) : -1;
        sqlite3_reset(lectureVersions[i]);
        if (rc != SQLITE_ROW)
            erreur(sqlite3_extended_errcode(db), QString::fromLatin1(requetes[i]));
    }
}

// Before a statement that writes: the text rules of every table as temporary triggers (a row
// longer than its column, or empty where a zero length is refused, fails the statement). Columns
// of bases written before the rules left the schema keep their own CHECK constraints.
void TConnexionJet::exigerRegles() {
    terminerLecture();
    qint64 v[2];
    versions(v);
    if (v[0] == versionRegles[0] && v[1] == versionRegles[1])
        return;
    retirerRegles();
    QHash<QString, QString> definitions; // upper-cased table name -> its SQL
    {
        TStmt t;
        sqlite3_prepare_v2(db, "SELECT name, sql FROM main.sqlite_master WHERE type = 'table'", -1, &t.s, nullptr);
        while (t.s && sqlite3_step(t.s) == SQLITE_ROW)
            definitions.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t.s, 0))).toUpper(),
                               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t.s, 1))));
    }
    TStmt s;
    if (sqlite3_prepare_v2(db, "SELECT nom_table, nom_colonne, type_jet, taille, vide_autorise FROM MSysJetColonnes "
                               "ORDER BY nom_table, position", -1, &s.s, nullptr) != SQLITE_OK)
        erreur(sqlite3_extended_errcode(db), QStringLiteral("MSysJetColonnes"));
    QString sql, table;
    QStringList conditions, colonnes;
    auto terminer = [&] {
        if (!conditions.isEmpty()) {
            QString message = TexteChampTropPetit(table);
            const QString raise = QStringLiteral(" WHEN %1 BEGIN SELECT RAISE(ABORT, '%2'); END;")
                                      .arg(conditions.join(QStringLiteral(" OR ")), message.replace(u'\'', QStringLiteral("''")));
            sql += QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE INSERT ON main.%2")
                       .arg(NomSqlite(QStringLiteral("jet_regles_ajout_") + table), NomSqlite(table)) + raise;
            sql += QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE UPDATE OF %2 ON main.%3")
                       .arg(NomSqlite(QStringLiteral("jet_regles_modif_") + table), colonnes.join(u','), NomSqlite(table)) + raise;
        }
        conditions.clear();
        colonnes.clear();
    };
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        const QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)));
        if (t != table) {
            terminer();
            table = t;
        }
        TColonneJet col;
        col.nom = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 1)));
        col.type = TypeDepuisNom(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 2))));
        col.taille = sqlite3_column_int(s.s, 3);
        col.videAutorise = sqlite3_column_int(s.s, 4) != 0;
        const QString def = definitions.value(table.toUpper());
        const QString condition =
            def.isEmpty() ? QString() : ConditionReglesTexte(col, QStringLiteral("NEW.") + NomSqlite(col.nom), def);
        if (!condition.isEmpty()) {
            conditions << condition;
            colonnes << NomSqlite(col.nom);
        }
    }
    terminer();
    if (!sql.isEmpty())
        executerBrut(sql.toUtf8().constData());
    versions(versionRegles);
}

// Drops the temporary triggers of the text rules (before a change of structure, which they could
// hinder, and before they are made again).
void TConnexionJet::retirerRegles() {
    versionRegles[0] = versionRegles[1] = -1;
    QStringList noms;
    {
        TStmt t;
        sqlite3_prepare_v2(db, "SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND name GLOB 'jet_regles_*'",
                           -1, &t.s, nullptr);
        while (t.s && sqlite3_step(t.s) == SQLITE_ROW)
            noms << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t.s, 0)));
    }
    QString sql;
    for (const QString& nom : noms)
        sql += QStringLiteral("DROP TRIGGER IF EXISTS temp.%1;").arg(NomSqlite(nom));
    if (!sql.isEmpty())
        executerBrut(sql.toUtf8().constData());
}

std::shared_ptr<const TTraductionJet> TConnexionJet::traduction(const QString& jet) {
    TSchemaPartage& p = *schema;
    std::lock_guard garde(p.verrou);
    const auto it = p.traductions.constFind(jet);
    if (it != p.traductions.constEnd())
        return *it;
    auto t = std::make_shared<const TTraductionJet>(TraduireJet(jet, p.schema));
    if (p.traductions.size() > 2000)
        p.traductions.clear();
    p.traductions.insert(jet, t);
    return t;
}

// ---------------------------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------------------------
namespace {

std::shared_ptr<TConnexionJet> OuvrirConnexion(const QString& cheminDonne, const QString& motDePasse,
                                               int timeOutMs) {
    const QString chemin = CheminNormalise(cheminDonne);
    TIdentiteFichier id;
    QString cle;
    if (!IdentifierFichier(chemin, id, &cle))
        throw EJetStore(TCategorieJet::FichierIntrouvable,
                        QStringLiteral("Le fichier \"%1\" est introuvable.").arg(Nom(chemin)), 0, chemin);
    std::lock_guard<std::mutex> g(MutexRegistre());
    if (auto existante = Registre().value(id).lock()) {
        std::lock_guard<std::recursive_mutex> v(existante->verrou);
        if (!MotDePasseValide(*existante, motDePasse))
            throw EJetStore(TCategorieJet::MotDePasse, QStringLiteral("Mot de passe non valide."), 0, chemin);
        sqlite3_busy_timeout(existante->db, timeOutMs);
        return existante;
    }
    auto c = std::make_shared<TConnexionJet>();
    c->chemin = cle;
    c->fonctions = false;
    jet::PreparerBibliothequeSQLite();
    const int rc = sqlite3_open_v2(QFile::encodeName(cle).constData(), &c->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if ((rc & 0xFF) == SQLITE_CANTOPEN)
        FichierIllisible(chemin);
    if (rc != SQLITE_OK)
        c->erreur(rc, chemin);
    // nothing of the file is read before its header says it is a base
    const bool wal = VerifierFormatConnexion(c->db, cle);
    Configurer(c->db, timeOutMs, false);
    // a store has its metadata table with a known format version; it and the columns are read
    // under one lock of the file
    if (const int r = sqlite3_exec(c->db, "BEGIN", nullptr, nullptr, nullptr); r != SQLITE_OK)
        c->erreur(r, chemin);
    c->lireEntete(chemin, motDePasse);
    c->chargerSchema();
    if (const int r = sqlite3_exec(c->db, "COMMIT", nullptr, nullptr, nullptr); r != SQLITE_OK)
        c->erreur(r, chemin);
    // the store's journal and syncing, set only where the base or the library's defaults differ
    // (a write-ahead log is kept in the file; a connection starts with the library's syncing)
    static const bool synchroneParDefaut = !sqlite3_compileoption_used("DEFAULT_SYNCHRONOUS=0") &&
                                           !sqlite3_compileoption_used("DEFAULT_SYNCHRONOUS=1") &&
                                           !sqlite3_compileoption_used("DEFAULT_SYNCHRONOUS=3");
    if (wal || !synchroneParDefaut) {
        if (const int r = sqlite3_exec(c->db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
            r != SQLITE_OK)
            c->erreur(r, chemin);
    }
    // the shared lock on the companion ".ldb": the base is in use while it is held
    const QByteArray ldb = QFile::encodeName(CheminLdb(cle));
    c->fdLdb = ::open(ldb.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (c->fdLdb < 0)
        c->fdLdb = ::open(ldb.constData(), O_RDONLY | O_CLOEXEC);
    if (c->fdLdb < 0)
        throw EJetStore(TCategorieJet::Verrouillage,
                        QStringLiteral("Impossible de créer le fichier de verrouillage \"%1\" de la base.")
                            .arg(Nom(QFile::decodeName(ldb))), errno, chemin);
    if (!Verrouiller(c->fdLdb, F_RDLCK))
        throw EJetStore(TCategorieJet::Verrouillage,
                        QStringLiteral("La base \"%1\" est ouverte en mode exclusif par un autre "
                                       "utilisateur.").arg(Nom(chemin)), 0, chemin);
    Registre().insert(id, c);
    return c;
}

} // namespace

TJetStore::TJetStore(const QString& chemin, const QString& motDePasse, int timeOutMs)
    : c_(OuvrirConnexion(chemin, motDePasse, timeOutMs)) {}

TJetStore::TJetStore(TJetStore&&) noexcept = default;
TJetStore& TJetStore::operator=(TJetStore&&) noexcept = default;
TJetStore::~TJetStore() = default;

TJetStore TJetStore::creer(const QString& cheminDonne, const QString& motDePasse) {
    const QString chemin = CheminNormalise(cheminDonne);
    if (QFileInfo::exists(chemin))
        throw EJetStore(TCategorieJet::Execution,
                        QStringLiteral("Le fichier \"%1\" existe déjà.").arg(Nom(chemin)), 0, chemin);
    {
        TConnexionJet c;
        c.chemin = chemin;
        jet::PreparerBibliothequeSQLite();
        const int rc = sqlite3_open_v2(QFile::encodeName(chemin).constData(), &c.db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            c.erreur(rc, chemin);
        Configurer(c.db, 30000);
        c.executerBrut("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN;");
        c.executerBrut(SchemaMetadonnees);
        const QByteArray format = "INSERT INTO MSysJetStore VALUES ('format', " + QByteArray::number(VersionFormat) + ")";
        c.executerBrut(format.constData());
        c.executerBrut("COMMIT;");
    }
    TJetStore s(chemin);
    if (!motDePasse.isEmpty())
        s.changerMotDePasse(QString(), motDePasse);
    return s;
}

bool TJetStore::baseUtiliseeAilleurs(const QString& cheminDonne) {
    const QString chemin = CheminNormalise(cheminDonne);
    TIdentiteFichier id;
    QString cle;
    if (!IdentifierFichier(chemin, id, &cle) || cle.isEmpty())
        return false;
    // An exclusive lock asked on a descriptor meets only the locks of other descriptions: ours,
    // when this process has the base open, does not count.
    auto verrouAutre = [](int fd) {
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    };
    {
        std::lock_guard<std::mutex> g(MutexRegistre());
        if (auto c = Registre().value(id).lock())
            return verrouAutre(c->fdLdb);
    }
    const int fd = ::open(QFile::encodeName(CheminLdb(cle)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool occupe = verrouAutre(fd);
    ::close(fd);
    return occupe;
}

namespace {

// A base opened by this operation alone: its ".ldb" locked exclusively (refused while the base is
// open anywhere, this process included), a private connection, the password checked.
class TAccesExclusif {
public:
    TAccesExclusif(const QString& cheminDonne, const QString& motDePasse, const QString& operation) {
        const QString chemin = CheminNormalise(cheminDonne);
        TIdentiteFichier id;
        QString cle;
        if (!IdentifierFichier(chemin, id, &cle))
            throw EJetStore(TCategorieJet::FichierIntrouvable,
                            QStringLiteral("Le fichier \"%1\" est introuvable.").arg(Nom(chemin)), 0, chemin);
        {
            std::lock_guard<std::mutex> g(MutexRegistre());
            if (Registre().value(id).lock())
                throw EJetStore(TCategorieJet::Verrouillage,
                                QStringLiteral("%1 impossible : la base \"%2\" est ouverte.").arg(operation, Nom(chemin)),
                                0, chemin);
        }
        fd_.fd = ::open(QFile::encodeName(CheminLdb(cle)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_.fd < 0 || !Verrouiller(fd_.fd, F_WRLCK))
            throw EJetStore(TCategorieJet::Verrouillage,
                            QStringLiteral("%1 impossible : la base \"%2\" est ouverte par un autre utilisateur.")
                                .arg(operation, Nom(chemin)), 0, chemin);
        VerifierFormatFichier(cle);
        c.chemin = cle;
        jet::PreparerBibliothequeSQLite();
        const int rc = sqlite3_open_v2(QFile::encodeName(cle).constData(), &c.db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            c.erreur(rc, chemin);
        Configurer(c.db, 30000);
        c.lireEntete(chemin, motDePasse);
    }
    TAccesExclusif(const TAccesExclusif&) = delete;
    TAccesExclusif& operator=(const TAccesExclusif&) = delete;

private:
    struct TDescripteur { // closed (lock dropped) also when the constructor fails
        int fd = -1;
        ~TDescripteur() {
            if (fd >= 0)
                ::close(fd);
        }
    } fd_;

public:
    TConnexionJet c;
};

} // namespace

void TJetStore::compacter(const QString& source, const QString& cibleDonnee, const QString& motDePasse) {
    const QString cible = CheminNormalise(cibleDonnee);
    if (QFileInfo::exists(cible))
        throw EJetStore(TCategorieJet::Execution,
                        QStringLiteral("Le fichier \"%1\" existe déjà.").arg(Nom(cible)), 0, cible);
    TAccesExclusif a(source, motDePasse, QStringLiteral("Compactage"));
    TStmt v;
    sqlite3_prepare_v2(a.c.db, "VACUUM INTO ?", -1, &v.s, nullptr);
    Lier(a.c, v.s, {cible}, source);
    if (sqlite3_step(v.s) != SQLITE_DONE) {
        QFile::remove(cible);
        a.c.erreur(sqlite3_extended_errcode(a.c.db), source);
    }
}

namespace {

// Copies what can be read of a table: a scan in rowid order, and when it meets a damaged page,
// the rows one by one from the rowids its indexes and its counter sequence still know.
void copierLignes(sqlite3* ancienne, sqlite3* nouvelle, const QString& table) {
    const QString t = NomSqlite(table);
    TStmt lecture, ecriture, parCle;
    if (sqlite3_prepare_v2(ancienne, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(t).toUtf8().constData(),
                           -1, &lecture.s, nullptr) != SQLITE_OK)
        return;
    const int nb = sqlite3_column_count(lecture.s) - 1;
    QStringList marques;
    for (int i = 0; i < nb; ++i)
        marques << QStringLiteral("?");
    if (sqlite3_prepare_v2(nouvelle, QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (%2)").arg(t, marques.join(u','))
                                         .toUtf8().constData(), -1, &ecriture.s, nullptr) != SQLITE_OK)
        return;
    QSet<qint64> copiees;
    auto copier = [&](sqlite3_stmt* ligne) {
        copiees.insert(sqlite3_column_int64(ligne, 0));
        for (int i = 0; i < nb; ++i)
            sqlite3_bind_value(ecriture.s, i + 1, sqlite3_column_value(ligne, i + 1));
        sqlite3_step(ecriture.s);
        sqlite3_reset(ecriture.s);
    };
    int rc;
    while ((rc = sqlite3_step(lecture.s)) == SQLITE_ROW)
        copier(lecture.s);
    if (rc == SQLITE_DONE)
        return;
    QSet<qint64> candidats;
    {
        TStmt i;
        sqlite3_prepare_v2(ancienne, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?", -1, &i.s, nullptr);
        const QByteArray u = table.toUtf8();
        sqlite3_bind_text(i.s, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        QStringList index;
        while (sqlite3_step(i.s) == SQLITE_ROW)
            index << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(i.s, 0)));
        for (const QString& nomIndex : index) {
            TStmt r;
            if (sqlite3_prepare_v2(ancienne, QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2").arg(t, NomSqlite(nomIndex))
                                                 .toUtf8().constData(), -1, &r.s, nullptr) == SQLITE_OK)
                while (sqlite3_step(r.s) == SQLITE_ROW)
                    candidats.insert(sqlite3_column_int64(r.s, 0));
        }
        TStmt q;
        if (sqlite3_prepare_v2(ancienne, "SELECT seq FROM sqlite_sequence WHERE name = ?", -1, &q.s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(q.s, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(q.s) == SQLITE_ROW)
                for (qint64 k = 1, fin = std::min<qint64>(sqlite3_column_int64(q.s, 0), 10000000); k <= fin; ++k)
                    candidats.insert(k);
        }
    }
    if (sqlite3_prepare_v2(ancienne, QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?").arg(t).toUtf8().constData(),
                           -1, &parCle.s, nullptr) != SQLITE_OK)
        return;
    for (const qint64 k : candidats) {
        if (copiees.contains(k))
            continue;
        sqlite3_bind_int64(parCle.s, 1, k);
        if (sqlite3_step(parCle.s) == SQLITE_ROW)
            copier(parCle.s);
        sqlite3_reset(parCle.s);
    }
}

} // namespace

bool TJetStore::reparer(const QString& cheminDonne, const QString& motDePasse) {
    const QString chemin = CheminNormalise(cheminDonne);
    QString nouveau;
    {
        TAccesExclusif a(chemin, motDePasse, QStringLiteral("Réparation"));
        sqlite3* ancienne = a.c.db;
        {
            TStmt v;
            sqlite3_prepare_v2(ancienne, "PRAGMA integrity_check", -1, &v.s, nullptr);
            if (v.s && sqlite3_step(v.s) == SQLITE_ROW &&
                qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(v.s, 0)), "ok") == 0 &&
                sqlite3_step(v.s) == SQLITE_DONE)
                return false; // sound
        }
        // what can be read goes into a new file: schema, rows table by table, then indexes and triggers
        QList<QPair<QString, QString>> objets; // (type, sql) tables first
        {
            TStmt m;
            if (sqlite3_prepare_v2(ancienne, "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                                             "substr(name, 1, 7) <> 'sqlite_' ORDER BY type = 'table' DESC, "
                                             "type = 'index' DESC", -1, &m.s, nullptr) != SQLITE_OK)
                a.c.erreur(sqlite3_extended_errcode(ancienne), chemin);
            while (sqlite3_step(m.s) == SQLITE_ROW)
                objets.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m.s, 1))) +
                                   (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(m.s, 0)), "table") == 0
                                        ? QStringLiteral("\ntable") : QString()),
                               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m.s, 2)))});
        }
        nouveau = a.c.chemin + QStringLiteral(".reparation");
        QFile::remove(nouveau);
        TConnexionJet n;
        n.chemin = nouveau;
        jet::PreparerBibliothequeSQLite();
        if (sqlite3_open_v2(QFile::encodeName(nouveau).constData(), &n.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            n.erreur(sqlite3_errcode(n.db), nouveau);
        Configurer(n.db, 30000);
        n.executerBrut("PRAGMA journal_mode=DELETE; BEGIN;");
        for (const auto& [nom, sql] : objets) {
            const bool table = nom.endsWith(QLatin1String("\ntable"));
            if (sqlite3_exec(n.db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK || !table)
                continue; // an index the salvaged rows break is left out
            copierLignes(ancienne, n.db, nom.chopped(6));
        }
        {
            TStmt q, e;
            if (sqlite3_prepare_v2(ancienne, "SELECT name, seq FROM sqlite_sequence", -1, &q.s, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(n.db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", -1, &e.s, nullptr) ==
                    SQLITE_OK)
                while (sqlite3_step(q.s) == SQLITE_ROW) {
                    sqlite3_bind_value(e.s, 1, sqlite3_column_value(q.s, 0));
                    sqlite3_bind_value(e.s, 2, sqlite3_column_value(q.s, 1));
                    sqlite3_step(e.s);
                    sqlite3_reset(e.s);
                }
        }
        n.executerBrut("COMMIT;");
        // the new file takes the damaged one's place, still under the exclusive lock
        sqlite3_close_v2(a.c.db);
        a.c.db = nullptr;
        sqlite3_close_v2(n.db);
        n.db = nullptr;
        QFile::remove(a.c.chemin + QStringLiteral("-journal"));
        if (::rename(QFile::encodeName(nouveau).constData(), QFile::encodeName(a.c.chemin).constData()) != 0)
            throw EJetStore(TCategorieJet::Execution,
                            QStringLiteral("Erreur : renommage du fichier \"%1\" en fichier \"%2\" impossible !")
                                .arg(Nom(nouveau), Nom(a.c.chemin)), errno, chemin);
    }
    return true;
}

void TJetStore::fermer() { c_.reset(); }

TConnexionJet& TJetStore::c() const {
    if (!c_)
        throw EJetStore(TCategorieJet::Execution, QStringLiteral("La base Jet n'est pas ouverte."));
    return *c_;
}

QString TJetStore::chemin() const { return c_ ? c_->chemin : QString(); }

std::recursive_mutex& TJetStore::verrou() const { return c().verrou; }

void TJetStore::appliquerTimeOut(int millisecondes) {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    sqlite3_busy_timeout(c().db, millisecondes);
}

QByteArray TJetStore::traduire(const QString& jet) const {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    return c().traduction(jet)->sql;
}

// ---------------------------------------------------------------------------------------------
// Statements
// ---------------------------------------------------------------------------------------------
int TJetStore::executer(const QString& jet, const QVariantList& parametres) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    cx.exigerFonctions();
    const auto t = cx.traduction(jet);
    if (t->ordre == TOrdreJet::ModifierColonne) {
        const TColonneJet& col = t->colonnes.value(0);
        const QList<TColonneJet> anciennes = cx.lireColonnes(t->table);
        const auto ancienne = std::find_if(anciennes.begin(), anciennes.end(), [&](const TColonneJet& a) {
            return a.nom.compare(col.nom, Qt::CaseInsensitive) == 0;
        });
        if (ancienne == anciennes.end())
            throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("Le champ \"%1\" est introuvable.").arg(col.nom), 0, jet);
        if (ancienne->compteur)
            throw EJetStore(TCategorieJet::Syntaxe,
                            QStringLiteral("Le champ NuméroAuto \"%1\" ne peut pas être modifié.").arg(col.nom), 0, jet);
        TColonneJet nouvelle = col;
        nouvelle.nom = ancienne->nom;
        nouvelle.videAutorise = ancienne->videAutorise;
        modifierColonnes(t->table, {nouvelle}, jet);
        return 0;
    }
    const bool ddl = t->ordre == TOrdreJet::CreerTable || t->ordre == TOrdreJet::SupprimerTable ||
                     t->ordre == TOrdreJet::ModifierTable || t->ordre == TOrdreJet::CreerIndex ||
                     t->ordre == TOrdreJet::SupprimerIndex || t->ordre == TOrdreJet::SupprimerColonne;
    if (ddl) {
        cx.executerBrut("SAVEPOINT jet_ddl");
        cx.retirerRegles();
    } else if (t->ordre != TOrdreJet::Select) {
        cx.exigerRegles();
    }
    if (t->ordre == TOrdreJet::SupprimerColonne) // the triggers name the column: made again below
        cx.supprimerDeclencheurs(t->table);
    if (t->ordre == TOrdreJet::SupprimerTable || t->ordre == TOrdreJet::SupprimerColonne)
        cx.declencheursRelations(t->table, false, jet);
    try {
        TStmt s;
        int rc = sqlite3_prepare_v2(cx.db, t->sql.constData(), int(t->sql.size()), &s.s, nullptr);
        if (rc != SQLITE_OK)
            cx.erreur(rc, jet);
        Lier(cx, s.s, parametres, jet);
        while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            cx.erreur(sqlite3_extended_errcode(cx.db), jet);
        const int lignes = ddl ? 0 : sqlite3_changes(cx.db);
        if (ddl) {
            auto metadonnee = [&](const char* sql, const QVariantList& valeurs) {
                TStmt m;
                if (sqlite3_prepare_v2(cx.db, sql, -1, &m.s, nullptr) != SQLITE_OK)
                    cx.erreur(sqlite3_extended_errcode(cx.db), jet);
                Lier(cx, m.s, valeurs, jet);
                if (sqlite3_step(m.s) != SQLITE_DONE)
                    cx.erreur(sqlite3_extended_errcode(cx.db), jet);
            };
            if (t->ordre == TOrdreJet::SupprimerTable) {
                metadonnee("DELETE FROM MSysJetColonnes WHERE nom_table = ?", {t->table});
                metadonnee("DELETE FROM MSysJetRelations WHERE nom_table = ? OR table_etrangere = ?",
                           {t->table, t->table});
            }
            if (t->ordre == TOrdreJet::SupprimerColonne)
                metadonnee("DELETE FROM MSysJetColonnes WHERE nom_table = ? AND nom_colonne = ?",
                           {t->table, t->colonnes.value(0).nom});
            int position = 0;
            if (t->ordre == TOrdreJet::ModifierTable) {
                TStmt p;
                sqlite3_prepare_v2(cx.db, "SELECT COUNT(*) FROM MSysJetColonnes WHERE nom_table = ?", -1, &p.s, nullptr);
                Lier(cx, p.s, {t->table}, jet);
                if (sqlite3_step(p.s) == SQLITE_ROW)
                    position = sqlite3_column_int(p.s, 0);
            }
            for (const TColonneJet& col : t->ordre == TOrdreJet::SupprimerColonne ? QList<TColonneJet>() : t->colonnes)
                metadonnee("INSERT INTO MSysJetColonnes (nom_table, nom_colonne, position, type_jet, "
                           "taille, compteur, requis, vide_autorise, defaut) VALUES (?,?,?,?,?,?,?,?,?)",
                           {t->table, col.nom, position++, NomTypeJet(col.type), col.taille,
                            col.compteur ? -1 : 0, col.requis ? -1 : 0, col.videAutorise ? -1 : 0,
                            col.defaut.isEmpty() ? QVariant() : QVariant(col.defaut)});
            if (t->ordre == TOrdreJet::CreerTable || t->ordre == TOrdreJet::ModifierTable ||
                t->ordre == TOrdreJet::SupprimerColonne)
                cx.declencheursNormalisation(t->table, jet);
            if (t->ordre == TOrdreJet::SupprimerColonne)
                cx.declencheursRelations(t->table, true, jet);
            if (!t->colonnesCle.isEmpty()) { // a primary key's columns are required
                for (const QString& c : t->colonnesCle)
                    metadonnee("UPDATE MSysJetColonnes SET requis = -1 WHERE nom_table = ? AND nom_colonne = ?",
                               {t->table, c});
                cx.reconstruireTable(t->table, jet);
            }
            cx.executerBrut("RELEASE jet_ddl");
            cx.chargerSchema();
        }
        return lignes;
    } catch (...) {
        if (ddl)
            sqlite3_exec(cx.db, "ROLLBACK TO jet_ddl; RELEASE jet_ddl", nullptr, nullptr, nullptr);
        throw;
    }
}

TJetCurseur TJetStore::curseur(const QString& jet, const QVariantList& parametres) {
    TConnexionJet& cx = c();
    std::unique_lock<std::recursive_mutex> v(cx.verrou);
    const auto t = cx.traduction(jet);
    if (t->ordre != TOrdreJet::Select)
        cx.exigerFonctions();
    if (t->ordre == TOrdreJet::Insert || t->ordre == TOrdreJet::Update || t->ordre == TOrdreJet::Delete)
        cx.exigerRegles();
    TStmt s;
    int rc = sqlite3_prepare_v2(cx.db, t->sql.constData(), int(t->sql.size()), &s.s, nullptr);
    if (rc != SQLITE_OK && !cx.fonctions && qstrncmp(sqlite3_errmsg(cx.db), "no such function", 16) == 0) {
        cx.exigerFonctions(); // a reading that calls Jet's functions
        rc = sqlite3_prepare_v2(cx.db, t->sql.constData(), int(t->sql.size()), &s.s, nullptr);
    }
    if (rc != SQLITE_OK)
        cx.erreur(sqlite3_extended_errcode(cx.db), jet);
    Lier(cx, s.s, parametres, jet);
    const int n = sqlite3_column_count(s.s);
    QList<TColonneResultat> colonnes;
    colonnes.reserve(n);
    for (int i = 0; i < n; ++i) {
        TColonneResultat col;
        col.nom = QString::fromUtf8(sqlite3_column_name(s.s, i));
        const char* table = sqlite3_column_table_name(s.s, i);
        const char* origine = sqlite3_column_origin_name(s.s, i);
        if (table && origine)
            col.type = cx.schema->schema.typeColonne(QString::fromUtf8(table).toUpper(), QString::fromUtf8(origine).toUpper());
        if (col.type == TTypeJet::Inconnu && i < t->typesSelection.size())
            col.type = t->typesSelection[i];
        if (col.type == TTypeJet::Inconnu)
            col.type = TypeDepuisDeclaration(sqlite3_column_decltype(s.s, i));
        colonnes.append(col);
    }
    sqlite3_stmt* brut = s.s;
    s.s = nullptr;
    return TJetCurseur(c_, brut, std::move(colonnes), std::move(v));
}

TJetResultat TJetStore::requete(const QString& jet, const QVariantList& parametres) {
    TJetCurseur cur = curseur(jet, parametres);
    TJetResultat r;
    r.colonnes = cur.colonnes();
    const int n = int(r.colonnes.size());
    while (cur.suivant()) {
        QVariantList ligne;
        ligne.reserve(n);
        for (int i = 0; i < n; ++i)
            ligne.append(cur.valeur(i));
        r.lignes.append(std::move(ligne));
    }
    return r;
}

qint64 TJetStore::dernierCompteur() const {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    return sqlite3_last_insert_rowid(c().db);
}

QStringList TJetStore::tables() const {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    TStmt s;
    sqlite3_prepare_v2(cx.db,
                       "SELECT name FROM sqlite_master WHERE type = 'table' AND lower(substr(name, 1, 4)) <> 'msys'"
                       " AND name NOT GLOB 'sqlite_*' ORDER BY name COLLATE JET",
                       -1, &s.s, nullptr);
    QStringList r;
    while (s.s && sqlite3_step(s.s) == SQLITE_ROW)
        r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)));
    return r;
}

// Relations of the base (all, or those where the table is either side).
QList<TRelationJet> TConnexionJet::lireRelations(const QString& table) const {
    QList<TRelationJet> r;
    TStmt s;
    sqlite3_prepare_v2(db, "SELECT nom, nom_table, champs, table_etrangere, champs_etrangers, attributs "
                           "FROM MSysJetRelations WHERE ?1 IS NULL OR nom_table = ?1 OR table_etrangere = ?1 "
                           "ORDER BY nom", -1, &s.s, nullptr);
    Lier(*this, s.s, {table.isEmpty() ? QVariant() : QVariant(table)}, table);
    auto texte = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, i))); };
    while (sqlite3_step(s.s) == SQLITE_ROW)
        r.append({texte(0), texte(1), texte(2).split(u';'), texte(3), texte(4).split(u';'), sqlite3_column_int(s.s, 5)});
    return r;
}

// A relation is kept by triggers: the referencing rows need their row in the referenced table,
// and a change or deletion of a referenced row cascades or is refused, as its attributes say.
// The triggers involving a table are dropped before the table is rebuilt, renamed or dropped.
void TConnexionJet::declencheursRelations(const QString& table, bool recreer, const QString& jet) {
    for (const TRelationJet& r : lireRelations(table)) {
        auto nom = [&](const char* sorte) { return NomSqlite(QStringLiteral("jet_relation_%1_%2").arg(r.nom, QLatin1String(sorte))); };
        QString sql;
        for (const char* sorte : {"enfant_ajout", "enfant_modif", "parent_suppr", "parent_modif"})
            sql += QStringLiteral("DROP TRIGGER IF EXISTS %1;").arg(nom(sorte));
        if (recreer && !(r.attributs & TRelationJet::SansControle)) {
            const QString p = NomSqlite(r.table), e = NomSqlite(r.tableEtrangere);
            QStringList parentDeNew, enfantsDeOld, nonNuls, changes, affectations, colonnesE, colonnesP;
            for (qsizetype i = 0; i < r.champs.size() && i < r.champsEtrangers.size(); ++i) {
                const QString cp = NomSqlite(r.champs[i]), ce = NomSqlite(r.champsEtrangers[i]);
                parentDeNew << QStringLiteral("%1.%2 = NEW.%3").arg(p, cp, ce);
                enfantsDeOld << QStringLiteral("%1.%2 = OLD.%3").arg(e, ce, cp);
                nonNuls << QStringLiteral("NEW.%1 IS NOT NULL").arg(ce);
                changes << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(cp);
                affectations << QStringLiteral("%1 = NEW.%2").arg(ce, cp);
                colonnesE << ce;
                colonnesP << cp;
            }
            auto litteral = [](QString t) -> QString { return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\''; };
            const QString requis = litteral(QStringLiteral("Vous ne pouvez pas ajouter ou modifier un enregistrement car "
                                                           "un enregistrement associé est requis dans la table '%1'.").arg(r.table));
            const QString connexes = litteral(QStringLiteral("L'enregistrement ne peut pas être supprimé ou modifié car la "
                                                             "table '%1' comprend des enregistrements connexes.").arg(r.tableEtrangere));
            const QString orphelin = QStringLiteral("WHEN %1 AND NOT EXISTS (SELECT 1 FROM %2 WHERE %3) BEGIN SELECT RAISE(ABORT, %4); END;")
                                         .arg(nonNuls.join(QStringLiteral(" AND ")), p, parentDeNew.join(QStringLiteral(" AND ")), requis);
            sql += QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 ").arg(nom("enfant_ajout"), e) + orphelin;
            sql += QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 ").arg(nom("enfant_modif"), colonnesE.join(u','), e) + orphelin;
            const QString enfants = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(e, enfantsDeOld.join(QStringLiteral(" AND ")));
            if (r.attributs & TRelationJet::SuppressionEnCascade)
                sql += QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN DELETE FROM %3 WHERE %4; END;")
                           .arg(nom("parent_suppr"), p, e, enfantsDeOld.join(QStringLiteral(" AND ")));
            else
                sql += QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, %4); END;")
                           .arg(nom("parent_suppr"), p, enfants, connexes);
            if (r.attributs & TRelationJet::MiseAJourEnCascade)
                sql += QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4 BEGIN UPDATE %5 SET %6 WHERE %7; END;")
                           .arg(nom("parent_modif"), colonnesP.join(u','), p, changes.join(QStringLiteral(" OR ")), e,
                                affectations.join(QStringLiteral(", ")), enfantsDeOld.join(QStringLiteral(" AND ")));
            else
                sql += QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN (%4) AND %5 BEGIN SELECT RAISE(ABORT, %6); END;")
                           .arg(nom("parent_modif"), colonnesP.join(u','), p, changes.join(QStringLiteral(" OR ")), enfants, connexes);
        }
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            erreur(sqlite3_extended_errcode(db), jet);
    }
}

QList<TColonneJet> TJetStore::colonnes(const QString& table) const {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    return c().lireColonnes(table);
}

QList<TIndexJet> TJetStore::index(const QString& table) const {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    sqlite3* db = c().db;
    QList<TIndexJet> r;
    struct Entree {
        QString nomSqlite;
        bool unique;
        QString origine;
    };
    QList<Entree> entrees;
    {
        TStmt l;
        const QByteArray sql = "PRAGMA index_list(" + NomSqlite(table).toUtf8() + ")";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &l.s, nullptr) != SQLITE_OK)
            return r;
        while (sqlite3_step(l.s) == SQLITE_ROW)
            entrees.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(l.s, 1))),
                            sqlite3_column_int(l.s, 2) != 0,
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(l.s, 3)))});
    }
    const QString prefixe = table + u'_';
    for (const Entree& e : entrees) {
        TIndexJet ix;
        ix.unique = e.unique;
        ix.primaire = e.origine == u"pk";
        if (ix.primaire)
            ix.nom = QStringLiteral("PrimaryKey");
        else if (e.nomSqlite.startsWith(prefixe, Qt::CaseInsensitive))
            ix.nom = e.nomSqlite.mid(prefixe.size());
        else
            ix.nom = e.nomSqlite;
        TStmt x;
        const QByteArray sql = "PRAGMA index_xinfo(" + NomSqlite(e.nomSqlite).toUtf8() + ")";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &x.s, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(x.s) == SQLITE_ROW) {
            if (sqlite3_column_int(x.s, 5) == 0 || sqlite3_column_type(x.s, 2) == SQLITE_NULL)
                continue; // the rowid of the entry, not a key column
            ix.champs << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(x.s, 2)));
            ix.descendant << (sqlite3_column_int(x.s, 3) != 0);
        }
        r.append(ix);
    }
    // A counter key is the table's rowid: a primary key without index of its own.
    if (std::none_of(r.begin(), r.end(), [](const TIndexJet& i) { return i.primaire; })) {
        TStmt t;
        const QByteArray sql = "PRAGMA table_info(" + NomSqlite(table).toUtf8() + ")";
        TIndexJet pk;
        pk.nom = QStringLiteral("PrimaryKey");
        pk.primaire = pk.unique = true;
        QMap<int, QString> ordre;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &t.s, nullptr) == SQLITE_OK)
            while (sqlite3_step(t.s) == SQLITE_ROW)
                if (const int rang = sqlite3_column_int(t.s, 5); rang > 0)
                    ordre.insert(rang, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t.s, 1))));
        for (const QString& c : ordre) {
            pk.champs << c;
            pk.descendant << false;
        }
        if (!pk.champs.isEmpty()) {
            // The key's own unique constraint says nothing more than the key.
            r.erase(std::remove_if(r.begin(), r.end(),
                                   [&](const TIndexJet& i) {
                                       return i.nom.startsWith(QStringLiteral("sqlite_autoindex_")) &&
                                              i.champs == pk.champs;
                                   }),
                    r.end());
            r.prepend(pk);
        }
    }
    return r;
}

// Tables are rebuilt to change what SQLite cannot alter in place (a column's type, size, default,
// required and zero-length rules): a new table from the metadata with the old one's table
// constraints, the rows copied, the old table dropped, its indexes, counter sequence and triggers
// made again. Any failure (a row that no longer fits) leaves the table as it was.
void TConnexionJet::reconstruireTable(const QString& table, const QString& jet, const QStringList* clePrimaire) {
    const QList<TColonneJet> cols = lireColonnes(table);
    QString nom = table, sqlTable;
    {
        TStmt t;
        sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                           -1, &t.s, nullptr);
        Lier(*this, t.s, {table}, jet);
        if (sqlite3_step(t.s) != SQLITE_ROW || cols.isEmpty())
            throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("La table \"%1\" est introuvable.").arg(table), 0, jet);
        nom = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t.s, 0)));
        sqlTable = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t.s, 1)));
    }
    // table constraints (PRIMARY KEY / UNIQUE) of the current definition, at the outer level
    QStringList contraintes;
    {
        const qsizetype debut = sqlTable.indexOf(u'(');
        int profondeur = 0;
        QChar guillemet;
        QString element;
        for (qsizetype i = debut + 1; i < sqlTable.size(); ++i) {
            const QChar ch = sqlTable[i];
            if (!guillemet.isNull()) {
                if (ch == guillemet)
                    guillemet = QChar();
            } else if (ch == u'\'' || ch == u'"') {
                guillemet = ch;
            } else if (ch == u'(') {
                ++profondeur;
            } else if (ch == u')' || (ch == u',' && profondeur == 0)) {
                if (ch == u')' && profondeur > 0) {
                    --profondeur;
                } else {
                    const QString e = element.trimmed();
                    if (e.startsWith(QLatin1String("PRIMARY KEY")) || e.startsWith(QLatin1String("UNIQUE")))
                        contraintes << e;
                    element.clear();
                    if (ch == u')')
                        break;
                    continue;
                }
            }
            element += ch;
        }
    }
    if (clePrimaire) {
        contraintes.removeIf([](const QString& e) { return e.startsWith(QLatin1String("PRIMARY KEY")); });
        if (!clePrimaire->isEmpty()) {
            QStringList noms;
            for (const QString& c : *clePrimaire)
                noms << NomSqlite(c);
            contraintes.prepend(QStringLiteral("PRIMARY KEY (%1)").arg(noms.join(QStringLiteral(", "))));
        }
    }
    QStringList index;
    {
        TStmt i;
        sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL",
                           -1, &i.s, nullptr);
        Lier(*this, i.s, {nom}, jet);
        while (sqlite3_step(i.s) == SQLITE_ROW)
            index << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(i.s, 0)));
    }
    qint64 sequence = -1;
    {
        TStmt q;
        if (sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence WHERE name = ?", -1, &q.s, nullptr) == SQLITE_OK) {
            Lier(*this, q.s, {nom}, jet);
            if (sqlite3_step(q.s) == SQLITE_ROW)
                sequence = sqlite3_column_int64(q.s, 0);
        }
    }
    QStringList definitions, noms, normalises;
    for (const TColonneJet& c : cols) {
        definitions << DefinitionColonneSqlite(c);
        noms << NomSqlite(c.nom);
        if (c.type == TTypeJet::Monnaie || c.type == TTypeJet::OuiNon || c.type == TTypeJet::DateHeure)
            normalises << QStringLiteral("%1 = %1").arg(NomSqlite(c.nom));
    }
    const QString t = NomSqlite(nom);
    const QString provisoire = QStringLiteral("\"jet_reconstruction\"");
    QString sql = QStringLiteral("CREATE TABLE %1 (%2); INSERT INTO %1 (%3) SELECT %3 FROM %4; DROP TABLE %4; "
                                 "ALTER TABLE %1 RENAME TO %4;")
                      .arg(provisoire, (definitions + contraintes).join(QStringLiteral(", ")),
                           noms.join(QStringLiteral(", ")), t);
    for (const QString& i : index)
        sql += i + u';';
    declencheursRelations(nom, false, jet);
    executerBrut(sql.toUtf8().constData());
    // The copied rows must keep the text rules of the new definition.
    QStringList infractions;
    for (const TColonneJet& c : cols)
        if (const QString condition = ConditionReglesTexte(c, NomSqlite(c.nom)); !condition.isEmpty())
            infractions << condition;
    if (!infractions.isEmpty()) {
        TStmt v;
        const QByteArray verification =
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(t, infractions.join(QStringLiteral(" OR "))).toUtf8();
        if (sqlite3_prepare_v2(db, verification.constData(), -1, &v.s, nullptr) != SQLITE_OK)
            erreur(sqlite3_extended_errcode(db), jet);
        if (sqlite3_step(v.s) == SQLITE_ROW)
            throw EJetStore(TCategorieJet::Contrainte, TexteChampTropPetit(nom), SQLITE_CONSTRAINT_CHECK, jet);
    }
    declencheursRelations(nom, true, jet);
    if (sequence >= 0) {
        TStmt q;
        sqlite3_prepare_v2(db, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?", -1, &q.s, nullptr);
        Lier(*this, q.s, {sequence, nom}, jet);
        sqlite3_step(q.s);
        if (sqlite3_changes(db) == 0) { // no row copied: the sequence row is still to write
            TStmt n;
            sqlite3_prepare_v2(db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", -1, &n.s, nullptr);
            Lier(*this, n.s, {nom, sequence}, jet);
            sqlite3_step(n.s);
        }
    }
    declencheursNormalisation(nom, jet);
    if (!normalises.isEmpty()) // values copied from another type are brought to the new one
        executerBrut(QStringLiteral("UPDATE %1 SET %2").arg(t, normalises.join(QStringLiteral(", "))).toUtf8().constData());
}

QList<TColonneJet> TConnexionJet::lireColonnes(const QString& table) const {
    QList<TColonneJet> r;
    TStmt s;
    sqlite3_prepare_v2(db,
                       "SELECT nom_colonne, type_jet, taille, compteur, requis, vide_autorise, defaut "
                       "FROM MSysJetColonnes WHERE nom_table = ? ORDER BY position",
                       -1, &s.s, nullptr);
    Lier(*this, s.s, {table}, table);
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        TColonneJet col;
        col.nom = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)));
        col.type = TypeDepuisNom(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 1))));
        col.taille = sqlite3_column_int(s.s, 2);
        col.compteur = sqlite3_column_int(s.s, 3) != 0;
        col.requis = sqlite3_column_int(s.s, 4) != 0;
        col.videAutorise = sqlite3_column_int(s.s, 5) != 0;
        if (sqlite3_column_type(s.s, 6) != SQLITE_NULL)
            col.defaut = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 6)));
        r.append(col);
    }
    if (!r.isEmpty())
        return r;
    // a table made outside the store: what SQLite declares
    TStmt p;
    sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)", -1, &p.s, nullptr);
    Lier(*this, p.s, {table}, table);
    while (sqlite3_step(p.s) == SQLITE_ROW) {
        TColonneJet col;
        col.nom = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p.s, 0)));
        col.type = TypeDepuisDeclaration(reinterpret_cast<const char*>(sqlite3_column_text(p.s, 1)));
        col.requis = sqlite3_column_int(p.s, 2) != 0;
        if (sqlite3_column_type(p.s, 3) != SQLITE_NULL)
            col.defaut = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p.s, 3)));
        r.append(col);
    }
    return r;
}

// Runs a structural change inside a savepoint: all of it or nothing.
template <class Fonction>
void EnBloc(TConnexionJet& cx, Fonction&& fonction) {
    cx.executerBrut("SAVEPOINT jet_ddl");
    cx.retirerRegles();
    try {
        fonction();
        cx.executerBrut("RELEASE jet_ddl");
    } catch (...) {
        sqlite3_exec(cx.db, "ROLLBACK TO jet_ddl; RELEASE jet_ddl", nullptr, nullptr, nullptr);
        cx.chargerSchema();
        throw;
    }
    cx.chargerSchema();
}

// The columns' metadata changed, then the table rebuilt once for all of them.
void TJetStore::modifierColonnes(const QString& table, const QList<TColonneJet>& cols, const QString& contexte) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    EnBloc(cx, [&] {
        for (const TColonneJet& col : cols) {
            TStmt m;
            sqlite3_prepare_v2(cx.db,
                               "UPDATE MSysJetColonnes SET type_jet = ?, taille = ?, requis = ?, vide_autorise = ?, "
                               "defaut = ? WHERE nom_table = ? AND nom_colonne = ?",
                               -1, &m.s, nullptr);
            Lier(cx, m.s,
                 {NomTypeJet(col.type), col.taille, col.requis ? -1 : 0, col.videAutorise ? -1 : 0,
                  col.defaut.isEmpty() ? QVariant() : QVariant(col.defaut), table, col.nom},
                 contexte);
            if (sqlite3_step(m.s) != SQLITE_DONE)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        }
        cx.reconstruireTable(table, contexte);
    });
}

QList<TRelationJet> TJetStore::relations() const {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    return c().lireRelations();
}

void TJetStore::creerRelation(const TRelationJet& r) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QString contexte = QStringLiteral("Relation ") + r.nom;
    if (r.champs.isEmpty() || r.champs.size() != r.champsEtrangers.size())
        throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("Les champs de la relation \"%1\" ne se correspondent "
                                                               "pas.").arg(r.nom), 0, contexte);
    EnBloc(cx, [&] {
        TStmt m;
        sqlite3_prepare_v2(cx.db, "INSERT INTO MSysJetRelations (nom, nom_table, champs, table_etrangere, "
                                  "champs_etrangers, attributs) VALUES (?, ?, ?, ?, ?, ?)", -1, &m.s, nullptr);
        Lier(cx, m.s, {r.nom, r.table, r.champs.join(u';'), r.tableEtrangere, r.champsEtrangers.join(u';'), r.attributs},
             contexte);
        if (sqlite3_step(m.s) != SQLITE_DONE)
            cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        if (!(r.attributs & TRelationJet::SansControle)) {
            // existing referencing rows must have their row
            QStringList correspondance, nonNuls;
            for (qsizetype i = 0; i < r.champs.size(); ++i) {
                correspondance << QStringLiteral("p.%1 = e.%2").arg(NomSqlite(r.champs[i]), NomSqlite(r.champsEtrangers[i]));
                nonNuls << QStringLiteral("e.%1 IS NOT NULL").arg(NomSqlite(r.champsEtrangers[i]));
            }
            const QString verif = QStringLiteral("SELECT COUNT(*) FROM %1 AS e WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 AS p WHERE %4)")
                                      .arg(NomSqlite(r.tableEtrangere), nonNuls.join(QStringLiteral(" AND ")),
                                           NomSqlite(r.table), correspondance.join(QStringLiteral(" AND ")));
            TStmt q;
            const QByteArray u = verif.toUtf8();
            if (sqlite3_prepare_v2(cx.db, u.constData(), int(u.size()), &q.s, nullptr) != SQLITE_OK)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
            if (sqlite3_step(q.s) != SQLITE_ROW || sqlite3_column_int64(q.s, 0) != 0)
                throw EJetStore(TCategorieJet::Contrainte,
                                QStringLiteral("Impossible de créer la relation \"%1\" : des enregistrements de la table "
                                               "\"%2\" n'ont pas d'enregistrement associé dans la table \"%3\".")
                                    .arg(r.nom, r.tableEtrangere, r.table), 0, contexte);
        }
        cx.declencheursRelations(r.table, true, contexte);
    });
}

void TJetStore::supprimerRelation(const QString& nom) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    for (const TRelationJet& r : cx.lireRelations()) {
        if (r.nom.compare(nom, Qt::CaseInsensitive) != 0)
            continue;
        EnBloc(cx, [&] {
            cx.declencheursRelations(r.table, false, nom);
            TStmt m;
            sqlite3_prepare_v2(cx.db, "DELETE FROM MSysJetRelations WHERE nom = ?", -1, &m.s, nullptr);
            Lier(cx, m.s, {r.nom}, nom);
            sqlite3_step(m.s);
            cx.declencheursRelations(r.table, true, nom);
        });
        return;
    }
    throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("La relation \"%1\" est introuvable.").arg(nom), 0, nom);
}

void TJetStore::renommerChamp(const QString& table, const QString& ancien, const QString& nouveau) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QString contexte = table + u'.' + ancien + QStringLiteral(" -> ") + nouveau;
    EnBloc(cx, [&] {
        cx.supprimerDeclencheurs(table);
        cx.declencheursRelations(table, false, contexte);
        cx.executerBrut(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                            .arg(NomSqlite(table), NomSqlite(ancien), NomSqlite(nouveau)).toUtf8().constData());
        TStmt m;
        sqlite3_prepare_v2(cx.db, "UPDATE MSysJetColonnes SET nom_colonne = ? WHERE nom_table = ? AND nom_colonne = ?",
                           -1, &m.s, nullptr);
        Lier(cx, m.s, {nouveau, table, ancien}, contexte);
        sqlite3_step(m.s);
        for (TRelationJet r : cx.lireRelations(table)) {
            auto renommer = [&](QStringList& champs, const QString& t) {
                if (t.compare(table, Qt::CaseInsensitive) == 0)
                    for (QString& c : champs)
                        if (c.compare(ancien, Qt::CaseInsensitive) == 0)
                            c = nouveau;
            };
            renommer(r.champs, r.table);
            renommer(r.champsEtrangers, r.tableEtrangere);
            TStmt u;
            sqlite3_prepare_v2(cx.db, "UPDATE MSysJetRelations SET champs = ?, champs_etrangers = ? WHERE nom = ?", -1,
                               &u.s, nullptr);
            Lier(cx, u.s, {r.champs.join(u';'), r.champsEtrangers.join(u';'), r.nom}, contexte);
            sqlite3_step(u.s);
        }
        cx.declencheursNormalisation(table, contexte);
        cx.declencheursRelations(table, true, contexte);
    });
}

void TJetStore::renommerTable(const QString& ancien, const QString& nouveau) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QString contexte = ancien + QStringLiteral(" -> ") + nouveau;
    EnBloc(cx, [&] {
        // the indexes carry the table's name in theirs ("T_IDX"): made again under the new one
        QList<QPair<QString, QString>> index;
        {
            TStmt i;
            sqlite3_prepare_v2(cx.db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                      "COLLATE NOCASE AND sql IS NOT NULL", -1, &i.s, nullptr);
            Lier(cx, i.s, {ancien}, contexte);
            while (sqlite3_step(i.s) == SQLITE_ROW)
                index.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(i.s, 0))),
                              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(i.s, 1)))});
        }
        cx.supprimerDeclencheurs(ancien);
        cx.declencheursRelations(ancien, false, contexte);
        QString sql = QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(NomSqlite(ancien), NomSqlite(nouveau));
        for (const auto& [nom, definition] : index) {
            QString nouveauNom = nom;
            if (nom.startsWith(ancien + u'_', Qt::CaseInsensitive))
                nouveauNom = nouveau + nom.mid(ancien.size());
            const qsizetype on = definition.indexOf(QLatin1String(" ON "));
            const QString debut = definition.left(definition.indexOf(QLatin1String("INDEX ")) + 6);
            sql += QStringLiteral("DROP INDEX %1; %2%3 ON %4%5;")
                       .arg(NomSqlite(nom), debut, NomSqlite(nouveauNom), NomSqlite(nouveau),
                            definition.mid(definition.indexOf(u'(', on)).prepend(u' '));
        }
        cx.executerBrut(sql.toUtf8().constData());
        for (const char* requete : {"UPDATE MSysJetColonnes SET nom_table = ? WHERE nom_table = ?",
                                    "UPDATE MSysJetRelations SET nom_table = ? WHERE nom_table = ?",
                                    "UPDATE MSysJetRelations SET table_etrangere = ? WHERE table_etrangere = ?"}) {
            TStmt m;
            sqlite3_prepare_v2(cx.db, requete, -1, &m.s, nullptr);
            Lier(cx, m.s, {nouveau, ancien}, contexte);
            if (sqlite3_step(m.s) != SQLITE_DONE)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        }
        cx.declencheursNormalisation(nouveau, contexte);
        cx.declencheursRelations(nouveau, true, contexte);
    });
}

namespace {

// A field's default as Jet gives it (a number, a Yes/No constant, or a text between double or
// single quotes) turned into the SQL literal the metadata keeps; empty for none.
QString DefautSqlite(const QString& defaut, const QString& contexte) {
    const QString d = defaut.trimmed();
    bool nombre = false;
    d.toDouble(&nombre);
    if (nombre || d.isEmpty())
        return d;
    // True is -1 in Jet, as in the statements.
    for (const char* vrai : {"True", "Yes", "On"})
        if (d.compare(QLatin1String(vrai), Qt::CaseInsensitive) == 0)
            return QStringLiteral("-1");
    for (const char* faux : {"False", "No", "Off"})
        if (d.compare(QLatin1String(faux), Qt::CaseInsensitive) == 0)
            return QStringLiteral("0");
    if (d.size() >= 2 && (d.front() == u'"' || d.front() == u'\'') && d.back() == d.front()) {
        QString texte = d.mid(1, d.size() - 2);
        texte.replace(QString(2, d.front()), QString(d.front()));
        return u'\'' + texte.replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("Valeur par défaut non gérée : %1").arg(defaut), 0, contexte);
}

} // namespace

void TJetStore::modifierProprietesChamp(const QString& table, const QString& champ, const QString& defaut,
                                        bool requis, bool videAutorise) {
    modifierProprietesChamps(table, {{champ, defaut, requis, videAutorise}});
}

void TJetStore::modifierProprietesChamps(const QString& table, const QList<TProprietesChamp>& champs) {
    if (champs.isEmpty())
        return;
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QList<TColonneJet> actuelles = cx.lireColonnes(table);
    QList<TColonneJet> modifiees;
    for (const TProprietesChamp& p : champs) {
        const QString contexte = table + u'.' + p.champ;
        const auto col = std::find_if(actuelles.begin(), actuelles.end(), [&](const TColonneJet& c) {
            return c.nom.compare(p.champ, Qt::CaseInsensitive) == 0;
        });
        if (col == actuelles.end())
            throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("Le champ \"%1\" est introuvable.").arg(p.champ), 0,
                            contexte);
        TColonneJet m = *col;
        m.defaut = DefautSqlite(p.defaut, contexte);
        // A Yes/No column never holds Null, whatever its Required property says.
        m.requis = (p.requis || m.type == TTypeJet::OuiNon) && !m.compteur;
        m.videAutorise = p.videAutorise;
        modifiees.append(m);
    }
    modifierColonnes(table, modifiees, champs.size() == 1 ? table + u'.' + champs.first().champ : table);
}

// ---------------------------------------------------------------------------------------------
// Transactions and password
// ---------------------------------------------------------------------------------------------
void TJetStore::ajouterChamp(const QString& table, const TColonneJet& champ) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QString contexte = table + u'.' + champ.nom;
    const QList<TColonneJet> colonnes = cx.lireColonnes(table);
    if (colonnes.isEmpty())
        throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("La table \"%1\" est introuvable.").arg(table), 0, contexte);
    if (std::any_of(colonnes.begin(), colonnes.end(),
                    [&](const TColonneJet& c) { return c.nom.compare(champ.nom, Qt::CaseInsensitive) == 0; }))
        throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("Le champ \"%1\" existe déjà.").arg(champ.nom), 0, contexte);
    if (champ.compteur || champ.type == TTypeJet::Compteur)
        throw EJetStore(TCategorieJet::Syntaxe,
                        QStringLiteral("Ajout d'un champ NuméroAuto ou clé primaire non géré par ALTER TABLE."), 0, contexte);
    TColonneJet col = champ;
    col.defaut = DefautSqlite(champ.defaut, contexte);
    // A Yes/No column is never Null, whatever its Required property says: False in the rows
    // already there and in new rows left without it, as when it comes with the table.
    const bool ouiNon = col.type == TTypeJet::OuiNon;
    if (ouiNon) {
        col.requis = true;
        if (col.defaut.isEmpty())
            col.defaut = QStringLiteral("0");
    }
    EnBloc(cx, [&] {
        bool lignes = false;
        {
            TStmt q;
            const QByteArray sql = "SELECT EXISTS (SELECT 1 FROM " + NomSqlite(table).toUtf8() + ")";
            if (sqlite3_prepare_v2(cx.db, sql.constData(), -1, &q.s, nullptr) != SQLITE_OK)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
            lignes = sqlite3_step(q.s) == SQLITE_ROW && sqlite3_column_int(q.s, 0) != 0;
        }
        // The column comes empty in every row; its default and rules come with the rebuild, which
        // copies the rows with their empty value.
        TColonneJet simple = col;
        simple.requis = false;
        simple.defaut.clear();
        cx.executerBrut(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                            .arg(NomSqlite(table), DefinitionColonneSqlite(simple)).toUtf8().constData());
        if (ouiNon && lignes)
            cx.executerBrut(QStringLiteral("UPDATE %1 SET %2 = 0").arg(NomSqlite(table), NomSqlite(col.nom)).toUtf8().constData());
        const bool requisDiffere = col.requis && lignes && !ouiNon;
        TStmt m;
        sqlite3_prepare_v2(cx.db, "INSERT INTO MSysJetColonnes (nom_table, nom_colonne, position, type_jet, taille, "
                                  "compteur, requis, vide_autorise, defaut) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)",
                           -1, &m.s, nullptr);
        Lier(cx, m.s,
             {table, col.nom, int(colonnes.size()), NomTypeJet(col.type), col.taille,
              col.requis && !requisDiffere ? -1 : 0, col.videAutorise ? -1 : 0,
              col.defaut.isEmpty() ? QVariant() : QVariant(col.defaut)},
             contexte);
        if (sqlite3_step(m.s) != SQLITE_DONE)
            cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        if (!col.defaut.isEmpty() || (col.requis && !requisDiffere))
            cx.reconstruireTable(table, contexte);
        else
            cx.declencheursNormalisation(table, contexte);
        if (requisDiffere) {
            TStmt r;
            sqlite3_prepare_v2(cx.db, "UPDATE MSysJetColonnes SET requis = -1 WHERE nom_table = ? AND nom_colonne = ?", -1,
                               &r.s, nullptr);
            Lier(cx, r.s, {table, col.nom}, contexte);
            if (sqlite3_step(r.s) != SQLITE_DONE)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        }
    });
}

void TJetStore::creerIndex(const QString& table, const TIndexJet& ix) {
    const QString contexte = table + u'.' + ix.nom;
    if (ix.champs.isEmpty())
        throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("L'index \"%1\" n'a aucun champ.").arg(ix.nom), 0, contexte);
    if (!ix.primaire) {
        QStringList champs;
        for (qsizetype i = 0; i < ix.champs.size(); ++i)
            champs << u'[' + ix.champs[i] + u']' + (ix.descendant.value(i) ? QStringLiteral(" DESC") : QString());
        executer(QStringLiteral("CREATE %1INDEX [%2] ON [%3] (%4)")
                     .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), ix.nom, table, champs.join(QStringLiteral(", "))));
        return;
    }
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QList<TIndexJet> existants = index(table);
    if (std::any_of(existants.begin(), existants.end(), [](const TIndexJet& i) { return i.primaire; }))
        throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("La table \"%1\" a déjà une clé primaire.").arg(table), 0,
                        contexte);
    EnBloc(cx, [&] {
        for (const QString& champ : ix.champs) {
            TStmt m;
            sqlite3_prepare_v2(cx.db, "UPDATE MSysJetColonnes SET requis = -1 WHERE nom_table = ? AND nom_colonne = ?", -1,
                               &m.s, nullptr);
            Lier(cx, m.s, {table, champ}, contexte);
            if (sqlite3_step(m.s) != SQLITE_DONE)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        }
        cx.reconstruireTable(table, contexte, &ix.champs);
    });
}

void TJetStore::supprimerIndex(const QString& table, const QString& nom) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QString contexte = table + u'.' + nom;
    for (const TIndexJet& ix : index(table)) {
        if (ix.nom.compare(nom, Qt::CaseInsensitive) != 0)
            continue;
        if (!ix.primaire) {
            executer(QStringLiteral("DROP INDEX [%1] ON [%2]").arg(ix.nom, table));
            return;
        }
        const QList<TColonneJet> colonnes = cx.lireColonnes(table);
        if (std::any_of(colonnes.begin(), colonnes.end(), [](const TColonneJet& c) { return c.compteur; }))
            throw EJetStore(TCategorieJet::Syntaxe,
                            QStringLiteral("La clé primaire d'un champ NuméroAuto ne peut pas être supprimée."), 0, contexte);
        const QStringList aucune;
        EnBloc(cx, [&] { cx.reconstruireTable(table, contexte, &aucune); });
        return;
    }
    throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("L'index \"%1\" est introuvable.").arg(nom), 0, contexte);
}

void TJetStore::debutLecture() {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    if (cx.lectures == 0 && sqlite3_get_autocommit(cx.db)) {
        if (const int rc = sqlite3_exec(cx.db, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            cx.erreur(rc, cx.chemin);
        cx.lectureOuverte = true;
    }
    ++cx.lectures;
}

void TJetStore::finLecture() noexcept {
    if (!c_)
        return;
    TConnexionJet& cx = *c_;
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    if (cx.lectures > 0 && --cx.lectures == 0)
        cx.terminerLecture();
}

void TJetStore::debutTransaction() {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    cx.terminerLecture();
    if (cx.unite && !sqlite3_get_autocommit(cx.db)) {
        cx.executerBrut(QByteArray("SAVEPOINT jet_t" + QByteArray::number(cx.savepoints + 1)).constData());
        ++cx.savepoints;
        return;
    }
    if (!sqlite3_get_autocommit(cx.db))
        throw EJetStore(TCategorieJet::Transaction, QStringLiteral("Une transaction est déjà en cours."), 0, cx.chemin);
    cx.executerBrut("BEGIN IMMEDIATE");
}

void TJetStore::validerTransaction() {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    cx.terminerLecture();
    if (cx.unite) {
        if (cx.savepoints == 0 || sqlite3_get_autocommit(cx.db))
            throw EJetStore(TCategorieJet::Transaction, QStringLiteral("Aucune transaction n'est en cours."), 0, cx.chemin);
        cx.executerBrut(QByteArray("RELEASE jet_t" + QByteArray::number(cx.savepoints)).constData());
        --cx.savepoints;
        return;
    }
    if (sqlite3_get_autocommit(cx.db))
        throw EJetStore(TCategorieJet::Transaction, QStringLiteral("Aucune transaction n'est en cours."), 0, cx.chemin);
    cx.executerBrut("COMMIT");
}

void TJetStore::annulerTransaction() {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    cx.terminerLecture();
    if (cx.unite) {
        // Only the transaction's own changes go back; the unit stays open.
        if (cx.savepoints == 0)
            return;
        const QByteArray nom = "jet_t" + QByteArray::number(cx.savepoints);
        --cx.savepoints;
        if (!sqlite3_get_autocommit(cx.db)) {
            cx.executerBrut(QByteArray("ROLLBACK TO " + nom + "; RELEASE " + nom).constData());
            cx.chargerSchema(); // a change of structure may have been taken back
        }
        return;
    }
    if (!sqlite3_get_autocommit(cx.db))
        cx.executerBrut("ROLLBACK");
}

bool TJetStore::transactionActive() const {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    if (c().unite)
        return c().savepoints > 0 && !sqlite3_get_autocommit(c().db);
    return !sqlite3_get_autocommit(c().db) && !c().lectureOuverte;
}

void TJetStore::debutUnite() {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    cx.terminerLecture();
    if (cx.unite || !sqlite3_get_autocommit(cx.db))
        throw EJetStore(TCategorieJet::Transaction, QStringLiteral("Une transaction est déjà en cours."), 0, cx.chemin);
    cx.executerBrut("BEGIN IMMEDIATE");
    cx.unite = true;
    cx.savepoints = 0;
}

void TJetStore::validerUnite() {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    cx.terminerLecture();
    if (!cx.unite || sqlite3_get_autocommit(cx.db)) {
        // SQLite took the transaction back by itself (a full disk, an I/O error): nothing to commit.
        cx.unite = false;
        cx.savepoints = 0;
        throw EJetStore(TCategorieJet::Transaction, QStringLiteral("Aucune transaction n'est en cours."), 0, cx.chemin);
    }
    cx.executerBrut("COMMIT"); // savepoints left open by their owners are committed with the unit
    cx.unite = false;
    cx.savepoints = 0;
}

void TJetStore::annulerUnite() noexcept {
    if (!c_)
        return;
    TConnexionJet& cx = *c_;
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    if (!cx.unite)
        return;
    cx.unite = false;
    cx.savepoints = 0;
    cx.terminerLecture();
    if (!sqlite3_get_autocommit(cx.db))
        sqlite3_exec(cx.db, "ROLLBACK", nullptr, nullptr, nullptr);
    try {
        cx.chargerSchema(); // the unit's changes of structure are gone
    } catch (...) {
    }
}

bool TJetStore::uniteActive() const {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    return c().unite;
}

QString TJetStore::propriete(const QString& nom) const {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    TStmt s;
    if (sqlite3_prepare_v2(cx.db, "SELECT valeur FROM MSysJetStore WHERE cle = ?", -1, &s.s, nullptr) != SQLITE_OK)
        cx.erreur(sqlite3_extended_errcode(cx.db), nom);
    Lier(cx, s.s, {QString(QStringLiteral("prop_") + nom)}, nom);
    if (sqlite3_step(s.s) != SQLITE_ROW)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)), sqlite3_column_bytes(s.s, 0));
}

void TJetStore::definirPropriete(const QString& nom, const QString& valeur) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    cx.terminerLecture();
    TStmt s;
    const char* sql = valeur.isEmpty() ? "DELETE FROM MSysJetStore WHERE cle = ?"
                                       : "INSERT OR REPLACE INTO MSysJetStore (cle, valeur) VALUES (?, ?)";
    if (sqlite3_prepare_v2(cx.db, sql, -1, &s.s, nullptr) != SQLITE_OK)
        cx.erreur(sqlite3_extended_errcode(cx.db), nom);
    QVariantList parametres{QString(QStringLiteral("prop_") + nom)};
    if (!valeur.isEmpty())
        parametres.append(valeur);
    Lier(cx, s.s, parametres, nom);
    if (sqlite3_step(s.s) != SQLITE_DONE)
        cx.erreur(sqlite3_extended_errcode(cx.db), nom);
}

void TJetStore::changerMotDePasse(const QString& ancien, const QString& nouveau) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    if (!MotDePasseValide(cx, ancien))
        throw EJetStore(TCategorieJet::MotDePasse, QStringLiteral("Mot de passe non valide."), 0, cx.chemin);
    QByteArray sel(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sel.data()), int(sel.size())) != 1)
        throw EJetStore(TCategorieJet::Execution, QStringLiteral("Générateur aléatoire indisponible."), 0, cx.chemin);
    const QByteArray empreinte = nouveau.isEmpty() ? QByteArray() : Empreinte(nouveau, sel, IterationsMotDePasse);
    cx.terminerLecture();
    const bool transaction = sqlite3_get_autocommit(cx.db);
    if (transaction)
        cx.executerBrut("BEGIN IMMEDIATE");
    try {
        cx.executerBrut("DELETE FROM MSysJetStore WHERE cle IN ('mdp_sel', 'mdp_empreinte', 'mdp_iterations')");
        if (!nouveau.isEmpty()) {
            const QByteArray sql = "INSERT INTO MSysJetStore VALUES ('mdp_sel', '" + sel.toHex() +
                                   "'), ('mdp_empreinte', '" + empreinte.toHex() + "'), ('mdp_iterations', " +
                                   QByteArray::number(IterationsMotDePasse) + ")";
            cx.executerBrut(sql.constData());
        }
        if (transaction)
            cx.executerBrut("COMMIT");
    } catch (...) {
        if (transaction)
            sqlite3_exec(cx.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    cx.protege = !nouveau.isEmpty();
    cx.sel = sel;
    cx.empreinte = empreinte;
    cx.dejaAccepte.clear();
    cx.iterations = IterationsMotDePasse;
}

// ---------------------------------------------------------------------------------------------
// Cursor and transaction guard
// ---------------------------------------------------------------------------------------------
TJetCurseur::TJetCurseur(std::shared_ptr<TConnexionJet> c, sqlite3_stmt* s, QList<TColonneResultat> col,
                         std::unique_lock<std::recursive_mutex> verrou)
    : connexion_(std::move(c)), stmt_(s), colonnes_(std::move(col)), verrou_(std::move(verrou)) {}

TJetCurseur::TJetCurseur(TJetCurseur&& o) noexcept
    : connexion_(std::move(o.connexion_)), stmt_(o.stmt_), colonnes_(std::move(o.colonnes_)),
      verrou_(std::move(o.verrou_)) {
    o.stmt_ = nullptr;
}

TJetCurseur::~TJetCurseur() {
    if (stmt_)
        sqlite3_finalize(stmt_);
}

bool TJetCurseur::suivant() {
    if (!stmt_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // at the end the statement is finished and the connection's lock released; on an error the
    // lock stays until the message is read (the cursor's end releases it)
    const QString sql = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_sql(stmt_));
    const int code = sqlite3_extended_errcode(connexion_->db);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    if (rc != SQLITE_DONE)
        connexion_->erreur(code, sql);
    if (verrou_.owns_lock())
        verrou_.unlock();
    return false;
}

bool TJetCurseur::estNul(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
double TJetCurseur::reel(int i) const { return sqlite3_column_double(stmt_, i); }
qint64 TJetCurseur::entier(int i) const { return sqlite3_column_int64(stmt_, i); }

namespace {
bool typeEntier(TTypeJet t) {
    switch (t) {
    case TTypeJet::OuiNon:
    case TTypeJet::DateHeure:
    case TTypeJet::Monnaie:
    case TTypeJet::Reel:
    case TTypeJet::ReelSimple:
    case TTypeJet::Decimal: return false;
    default: return true;
    }
}
} // namespace

QString TJetCurseur::texte(int i) const {
    if (sqlite3_column_type(stmt_, i) != SQLITE_TEXT)
        return valeur(i).toString();
    const auto* texte = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return QString::fromUtf8(texte, sqlite3_column_bytes(stmt_, i));
}

// These two read the row's value once, through its column value (the connection is only used
// under the cursor's lock, so the value needs no protection of its own): they are called for every
// row of the long readings.
bool TJetCurseur::texteUtf8(int i, QByteArrayView& octets) const {
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    // The pointer first, then its length: the order SQLite documents.
    const auto* texte = reinterpret_cast<const char*>(sqlite3_value_text(v));
    octets = QByteArrayView(texte, sqlite3_value_bytes(v));
    return true;
}

bool TJetCurseur::lireEntier(int i, qint64& nombre) const {
    if (!typeEntier(colonnes_[i].type))
        return false;
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    if (sqlite3_value_type(v) != SQLITE_INTEGER)
        return false;
    nombre = sqlite3_value_int64(v);
    return true;
}

QVariant TJetCurseur::valeur(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt_, i);
        if (typeEntier(colonnes_[i].type))
            return QVariant(v);
        return colonnes_[i].type == TTypeJet::OuiNon ? QVariant(v != 0) : QVariant(double(v));
    }
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_BLOB: {
        // The pointer first, then its length: the order SQLite documents.
        const auto* octets = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
        return QVariant(QByteArray(octets, sqlite3_column_bytes(stmt_, i)));
    }
    default: {
        const auto* texte = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return QVariant(QString::fromUtf8(texte, sqlite3_column_bytes(stmt_, i)));
    }
    }
}

TJetTransaction::TJetTransaction(TJetStore& store) : store_(store) { store_.debutTransaction(); }

TJetTransaction::~TJetTransaction() {
    if (finie_)
        return;
    try {
        store_.annulerTransaction();
    } catch (...) {
    }
}

void TJetTransaction::valider() {
    store_.validerTransaction();
    finie_ = true;
}
