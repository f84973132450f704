#include "platform/jet/JetStore.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetComparaisons.h"
#include "platform/jet/JetConnexion.h"
#include "platform/jet/JetFonctions.h"
#include "platform/jet/JetSqlite.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using jet::Empreinte;
using jet::Lier;
using jet::MotDePasseValide;
using jet::Nom;
using jet::TStmt;
using jet::TypeDepuisDeclaration;

namespace {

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

// The descriptor still reaches the file the path names (not one removed since it was opened).
bool MemeFichier(int fd, const QByteArray& chemin) {
    struct stat a = {}, b = {};
    return ::fstat(fd, &a) == 0 && ::stat(chemin.constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Opens a base's ".ldb" and takes a lock of the given type on it (see FermerLdb): a file removed by
// the base's last user between the opening and the lock is opened again; the moment that user holds
// it exclusively to remove it is waited out. -1 with errno set, or 0 and the lock refused. Held, the
// file is on the list of a forced end (Plateforme.h) until FermerLdb: made and registered together.
int OuvrirVerrouLdb(const QByteArray& ldb, short type, bool& refuse) {
    refuse = false;
    const QString chemin = QFile::decodeName(ldb);
    for (int essai = 0; essai < 40; ++essai) {
        {
            const TGardeFinForcee garde;
            int fd = ::open(ldb.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0 && type == F_RDLCK)
                fd = ::open(ldb.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return -1;
            InscrireVerrouFinForcee(chemin);
            const bool verrouille = Verrouiller(fd, type);
            if (verrouille && MemeFichier(fd, ldb))
                return fd;
            ::close(fd);
            DesinscrireVerrouFinForcee(chemin);
            if (verrouille)
                continue; // removed meanwhile: the file the path names now
        }
        if (type != F_RDLCK || essai >= 20)
            break;
        ::usleep(5000);
    }
    refuse = true;
    return -1;
}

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

// Refuses a file whose first bytes are not those of an SQLite base, naming original Access files;
// true when the base is in write-ahead-log mode (its header's read and write versions).
bool AnalyserEntete(const QByteArray& entete, const QString& chemin) {
    if (entete.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return entete.size() > 19 && (entete[18] == 2 || entete[19] == 2);
    if (entete.mid(4, 15) == "Standard Jet DB" || entete.mid(4, 15) == "Standard ACE DB")
        throw EJetStore(TCategorieJet::FormatInconnu,
                        QStringLiteral("Le fichier \"%1\" est une base Access d'origine : ce format "
                                       "n'est pas lu, la base doit être recréée dans le format Jet "
                                       "d'Ombrisel.")
                            .arg(Nom(chemin)),
                        0, chemin);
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

// The wait for a base another process holds (its write under way, a compaction): SQLite's own
// steps up to the bound, each of at most a tenth of a second, so that a stop asked by a signal
// ends it at once (the statement then fails as on a base still held; the caller sees the stop).
int AttendreBaseOccupee(void* borne, int fois) {
    static constexpr int pas[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int cumuls[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    constexpr int n = int(std::size(pas));
    if (InterruptionDemandee())
        return 0;
    AppelerCrochetArret(TMomentArret::BaseAttendue);
    const int timeOutMs = int(reinterpret_cast<std::intptr_t>(borne));
    int delai = fois < n ? pas[fois] : pas[n - 1];
    const int deja = fois < n ? cumuls[fois] : cumuls[n - 1] + pas[n - 1] * (fois - (n - 1));
    if (deja + delai > timeOutMs) {
        delai = timeOutMs - deja;
        if (delai <= 0)
            return 0;
    }
    sqlite3_sleep(delai);
    return 1;
}

void DefinirAttenteOccupee(sqlite3* db, int timeOutMs) {
    sqlite3_busy_handler(db, timeOutMs > 0 ? AttendreBaseOccupee : nullptr,
                         reinterpret_cast<void*>(std::intptr_t(timeOutMs)));
}

// fonctions: every Jet function now; otherwise only the text comparisons, the rest when a
// statement first needs them (TConnexionJet::exigerFonctions).
void Configurer(sqlite3* db, int timeOutMs, bool fonctions = true) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    DefinirAttenteOccupee(db, timeOutMs);
    sqlite3_extended_result_codes(db, 1);
    if (fonctions)
        jet::EnregistrerFonctionsJet(db);
    else
        jet::EnregistrerComparaisonsJet(db);
}

const char* const SchemaMetadonnees =
    "CREATE TABLE MSysJetStore (cle TEXT PRIMARY KEY, valeur);"
    "CREATE TABLE MSysJetColonnes (nom_table TEXT NOT NULL COLLATE JET, nom_colonne TEXT NOT NULL COLLATE "
    "JET,"
    " position INTEGER NOT NULL, type_jet TEXT NOT NULL, taille INTEGER NOT NULL DEFAULT 0,"
    " compteur INTEGER NOT NULL DEFAULT 0, requis INTEGER NOT NULL DEFAULT 0,"
    " vide_autorise INTEGER NOT NULL DEFAULT -1, defaut TEXT, PRIMARY KEY (nom_table, nom_colonne));"
    "CREATE TABLE MSysJetRelations (nom TEXT PRIMARY KEY COLLATE JET, nom_table TEXT NOT NULL COLLATE JET,"
    " champs TEXT NOT NULL, table_etrangere TEXT NOT NULL COLLATE JET, champs_etrangers TEXT NOT NULL,"
    " attributs INTEGER NOT NULL DEFAULT 0);";

} // namespace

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
        DefinirAttenteOccupee(existante->db, timeOutMs);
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
        if (const int r = sqlite3_exec(c->db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr,
                                       nullptr, nullptr);
            r != SQLITE_OK)
            c->erreur(r, chemin);
    }
    // the shared lock on the companion ".ldb": the base is in use while it is held
    const QByteArray ldb = QFile::encodeName(CheminLdb(cle));
    bool refuse = false;
    c->fdLdb = OuvrirVerrouLdb(ldb, F_RDLCK, refuse);
    if (refuse)
        throw EJetStore(TCategorieJet::Verrouillage,
                        QStringLiteral("La base \"%1\" est ouverte en mode exclusif par un autre "
                                       "utilisateur.")
                            .arg(Nom(chemin)),
                        0, chemin);
    if (c->fdLdb < 0)
        throw EJetStore(TCategorieJet::Verrouillage,
                        QStringLiteral("Impossible de créer le fichier de verrouillage \"%1\" de la base.")
                            .arg(Nom(QFile::decodeName(ldb))),
                        errno, chemin);
    c->cheminLdb = ldb;
    Registre().insert(id, c);
    return c;
}

} // namespace

void FermerLdb(int fd, const QByteArray& chemin) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // made exclusive only when nobody else holds a lock; a descriptor opened to read cannot be
    if (!chemin.isEmpty() && fcntl(fd, F_OFD_SETLK, &fl) == 0 && MemeFichier(fd, chemin))
        ::unlink(chemin.constData());
    ::close(fd);
    // gone, or another process's to remove
    DesinscrireVerrouFinForcee(QFile::decodeName(chemin));
}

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
        const int rc =
            sqlite3_open_v2(QFile::encodeName(chemin).constData(), &c.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            c.erreur(rc, chemin);
        Configurer(c.db, 30000);
        c.executerBrut("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN;");
        c.executerBrut(SchemaMetadonnees);
        const QByteArray format =
            "INSERT INTO MSysJetStore VALUES ('format', " + QByteArray::number(jet::VersionFormatStore) + ")";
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
                throw EJetStore(
                    TCategorieJet::Verrouillage,
                    QStringLiteral("%1 impossible : la base \"%2\" est ouverte.").arg(operation, Nom(chemin)),
                    0, chemin);
        }
        fd_.chemin = QFile::encodeName(CheminLdb(cle));
        bool refuse = false;
        fd_.fd = OuvrirVerrouLdb(fd_.chemin, F_WRLCK, refuse);
        if (fd_.fd < 0)
            throw EJetStore(
                TCategorieJet::Verrouillage,
                QStringLiteral("%1 impossible : la base \"%2\" est ouverte par un autre utilisateur.")
                    .arg(operation, Nom(chemin)),
                0, chemin);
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
    struct TDescripteur { // closed (lock dropped, file removed) also when the constructor fails
        int fd = -1;
        QByteArray chemin;
        ~TDescripteur() {
            if (fd >= 0)
                FermerLdb(fd, chemin);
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
    if (sqlite3_prepare_v2(
            ancienne, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(t).toUtf8().constData(),
            -1, &lecture.s, nullptr) != SQLITE_OK)
        return;
    const int nb = sqlite3_column_count(lecture.s) - 1;
    QStringList marques;
    for (int i = 0; i < nb; ++i)
        marques << QStringLiteral("?");
    if (sqlite3_prepare_v2(nouvelle,
                           QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (%2)")
                               .arg(t, marques.join(u','))
                               .toUtf8()
                               .constData(),
                           -1, &ecriture.s, nullptr) != SQLITE_OK)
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
        sqlite3_prepare_v2(ancienne, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?",
                           -1, &i.s, nullptr);
        const QByteArray u = table.toUtf8();
        sqlite3_bind_text(i.s, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        QStringList index;
        while (sqlite3_step(i.s) == SQLITE_ROW)
            index << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(i.s, 0)));
        for (const QString& nomIndex : index) {
            TStmt r;
            if (sqlite3_prepare_v2(ancienne,
                                   QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2")
                                       .arg(t, NomSqlite(nomIndex))
                                       .toUtf8()
                                       .constData(),
                                   -1, &r.s, nullptr) == SQLITE_OK)
                while (sqlite3_step(r.s) == SQLITE_ROW)
                    candidats.insert(sqlite3_column_int64(r.s, 0));
        }
        TStmt q;
        if (sqlite3_prepare_v2(ancienne, "SELECT seq FROM sqlite_sequence WHERE name = ?", -1, &q.s,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(q.s, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(q.s) == SQLITE_ROW)
                for (qint64 k = 1, fin = std::min<qint64>(sqlite3_column_int64(q.s, 0), 10000000); k <= fin;
                     ++k)
                    candidats.insert(k);
        }
    }
    if (sqlite3_prepare_v2(
            ancienne, QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?").arg(t).toUtf8().constData(),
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
            if (sqlite3_prepare_v2(ancienne,
                                   "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                                   "substr(name, 1, 7) <> 'sqlite_' ORDER BY type = 'table' DESC, "
                                   "type = 'index' DESC",
                                   -1, &m.s, nullptr) != SQLITE_OK)
                a.c.erreur(sqlite3_extended_errcode(ancienne), chemin);
            while (sqlite3_step(m.s) == SQLITE_ROW)
                objets.append(
                    {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m.s, 1))) +
                         (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(m.s, 0)), "table") == 0
                              ? QStringLiteral("\ntable")
                              : QString()),
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m.s, 2)))});
        }
        nouveau = a.c.chemin + QStringLiteral(".reparation");
        QFile::remove(nouveau);
        TConnexionJet n;
        n.chemin = nouveau;
        jet::PreparerBibliothequeSQLite();
        if (sqlite3_open_v2(QFile::encodeName(nouveau).constData(), &n.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            n.erreur(sqlite3_errcode(n.db), nouveau);
        Configurer(n.db, 30000);
        n.executerBrut("PRAGMA journal_mode=DELETE; BEGIN;");
        for (const auto& [nom, sql] : objets) {
            const bool table = nom.endsWith(QLatin1String("\ntable"));
            if (sqlite3_exec(n.db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK ||
                !table)
                continue; // an index the salvaged rows break is left out
            copierLignes(ancienne, n.db, nom.chopped(6));
        }
        {
            TStmt q, e;
            if (sqlite3_prepare_v2(ancienne, "SELECT name, seq FROM sqlite_sequence", -1, &q.s, nullptr) ==
                    SQLITE_OK &&
                sqlite3_prepare_v2(n.db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", -1, &e.s,
                                   nullptr) == SQLITE_OK)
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
            throw EJetStore(
                TCategorieJet::Execution,
                QStringLiteral("Erreur : renommage du fichier \"%1\" en fichier \"%2\" impossible !")
                    .arg(Nom(nouveau), Nom(a.c.chemin)),
                errno, chemin);
    }
    return true;
}

void TJetStore::fermer() {
    c_.reset();
}

TConnexionJet& TJetStore::c() const {
    if (!c_)
        throw EJetStore(TCategorieJet::Execution, QStringLiteral("La base Jet n'est pas ouverte."));
    return *c_;
}

QString TJetStore::chemin() const {
    return c_ ? c_->chemin : QString();
}

std::recursive_mutex& TJetStore::verrou() const {
    return c().verrou;
}

void TJetStore::appliquerTimeOut(int millisecondes) {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    DefinirAttenteOccupee(c().db, millisecondes);
}

QByteArray TJetStore::traduire(const QString& jet) const {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    c().verifierSchema();
    return c().traduction(jet)->sql;
}

// ---------------------------------------------------------------------------------------------
// Statements
// ---------------------------------------------------------------------------------------------
int TJetStore::executer(const QString& jet, const QVariantList& parametres) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    cx.exigerFonctions();
    cx.verifierSchema();
    auto t = cx.traduction(jet);
    if (t->ordre == TOrdreJet::Select)
        return executerSous(jet, parametres, std::move(t));
    // A write or a change of structure: translated, judged and run on the structure it holds the
    // write lock on.
    TVerrouEcriture verrou(cx);
    if (verrou.pris()) {
        const qint64 version = cx.versionSchema;
        cx.verifierSchema();
        if (cx.versionSchema != version)
            t = cx.traduction(jet);
    }
    const int lignes = executerSous(jet, parametres, std::move(t));
    verrou.valider();
    return lignes;
}

int TJetStore::executerSous(const QString& jet, const QVariantList& parametres,
                            std::shared_ptr<const TTraductionJet> t) {
    TConnexionJet& cx = c();
    if (t->ordre == TOrdreJet::ModifierColonne) {
        const TColonneJet& col = t->colonnes.value(0);
        const QList<TColonneJet> anciennes = cx.lireColonnes(t->table);
        const auto ancienne = std::find_if(anciennes.begin(), anciennes.end(), [&](const TColonneJet& a) {
            return a.nom.compare(col.nom, Qt::CaseInsensitive) == 0;
        });
        if (ancienne == anciennes.end())
            throw EJetStore(TCategorieJet::Syntaxe,
                            QStringLiteral("Le champ \"%1\" est introuvable.").arg(col.nom), 0, jet);
        if (ancienne->compteur)
            throw EJetStore(
                TCategorieJet::Syntaxe,
                QStringLiteral("Le champ NuméroAuto \"%1\" ne peut pas être modifié.").arg(col.nom), 0, jet);
        TColonneJet nouvelle = col;
        nouvelle.nom = ancienne->nom;
        nouvelle.videAutorise = ancienne->videAutorise;
        modifierColonnes(t->table, {nouvelle}, jet);
        return 0;
    }
    // The columns a table is made or widened with keep their defaults as they keep a written
    // value (a column added gives its own to the rows already there).
    if (t->ordre == TOrdreJet::CreerTable || t->ordre == TOrdreJet::ModifierTable) {
        auto gardee = std::make_shared<TTraductionJet>(*t);
        for (TColonneJet& col : gardee->colonnes) {
            const QString ecrite = DefinitionColonneSqlite(col);
            cx.verifierDefautTexte(t->table, col, jet);
            col.defaut = cx.defautGarde(t->table, col, jet);
            gardee->sql.replace(ecrite.toUtf8(), DefinitionColonneSqlite(col).toUtf8());
        }
        t = std::move(gardee);
    }
    const bool ddl = t->ordre == TOrdreJet::CreerTable || t->ordre == TOrdreJet::SupprimerTable ||
                     t->ordre == TOrdreJet::ModifierTable || t->ordre == TOrdreJet::CreerIndex ||
                     t->ordre == TOrdreJet::SupprimerIndex || t->ordre == TOrdreJet::SupprimerColonne;
    if (ddl) {
        cx.executerBrut("SAVEPOINT jet_ddl");
        cx.retirerRegles(t->table.isEmpty() ? QString() : t->table);
    }
    if (t->ordre == TOrdreJet::SupprimerColonne) // the triggers name the column: made again below
        cx.supprimerDeclencheurs(t->table);
    if (t->ordre == TOrdreJet::SupprimerTable || t->ordre == TOrdreJet::SupprimerColonne)
        cx.declencheursRelations(t->table, false, jet);
    try {
        if (t->ordre == TOrdreJet::Insert || t->ordre == TOrdreJet::Update || t->ordre == TOrdreJet::Delete)
            return cx.executerEcriture(*t, parametres, jet);
        TStmt s;
        int rc = ddl || t->ordre == TOrdreJet::Select
                     ? sqlite3_prepare_v2(cx.db, t->sql.constData(), int(t->sql.size()), &s.s, nullptr)
                     : cx.preparerEcriture(t->sql, &s.s);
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
                sqlite3_prepare_v2(cx.db, "SELECT COUNT(*) FROM MSysJetColonnes WHERE nom_table = ?", -1,
                                   &p.s, nullptr);
                Lier(cx, p.s, {t->table}, jet);
                if (sqlite3_step(p.s) == SQLITE_ROW)
                    position = sqlite3_column_int(p.s, 0);
            }
            for (const TColonneJet& col :
                 t->ordre == TOrdreJet::SupprimerColonne ? QList<TColonneJet>() : t->colonnes)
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
                    metadonnee(
                        "UPDATE MSysJetColonnes SET requis = -1 WHERE nom_table = ? AND nom_colonne = ?",
                        {t->table, c});
                cx.reconstruireTable(t->table, jet);
            }
            cx.noterSchema();
            cx.executerBrut("RELEASE jet_ddl");
        }
        return lignes;
    } catch (...) {
        if (ddl) {
            sqlite3_exec(cx.db, "ROLLBACK TO jet_ddl; RELEASE jet_ddl", nullptr, nullptr, nullptr);
            try {
                cx.chargerSchema(); // the schema as it stands again
            } catch (...) {
            }
        }
        throw;
    }
}

TJetCurseur TJetStore::curseur(const QString& jet, const QVariantList& parametres) {
    TConnexionJet& cx = c();
    std::unique_lock<std::recursive_mutex> v(cx.verrou);
    std::optional<TVerrouEcriture> verrou;
    for (int essai = 0;; ++essai) {
        // The statement is translated with the columns of the structure it runs on: read again when
        // another connection or program changed it.
        cx.verifierSchema();
        const qint64 versionTraduite = cx.versionSchema;
        auto t = cx.traduction(jet);
        if (t->ordre != TOrdreJet::Select)
            cx.exigerFonctions();
        const bool ecriture =
            t->ordre == TOrdreJet::Insert || t->ordre == TOrdreJet::Update || t->ordre == TOrdreJet::Delete;
        // a write, as through executer: on the structure it holds the write lock on
        if (ecriture) {
            verrou.emplace(cx);
            cx.verifierSchema();
            if (cx.versionSchema != versionTraduite)
                t = cx.traduction(jet);
        }
        TStmt s;
        int rc = ecriture ? cx.preparerEcriture(t->sql, &s.s)
                          : sqlite3_prepare_v2(cx.db, t->sql.constData(), int(t->sql.size()), &s.s, nullptr);
        if (rc != SQLITE_OK && !cx.fonctions &&
            qstrncmp(sqlite3_errmsg(cx.db), "no such function", 16) == 0) {
            cx.exigerFonctions(); // a reading that calls Jet's functions
            rc = sqlite3_prepare_v2(cx.db, t->sql.constData(), int(t->sql.size()), &s.s, nullptr);
        }
        if (rc != SQLITE_OK)
            cx.erreur(sqlite3_extended_errcode(cx.db), jet);
        Lier(cx, s.s, parametres, jet);
        // The first row is read before the columns are named: SQLite prepares a statement again at
        // its first step when the base's structure changed since it was prepared, and the columns
        // are then those of the new structure.
        rc = sqlite3_step(s.s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            cx.erreur(sqlite3_extended_errcode(cx.db), jet);
        if (verrou && rc == SQLITE_DONE) {
            sqlite3_reset(s.s); // the write ended: its transaction can end
            verrou->valider();
        }
        // A change of structure between the check above and the step: a reading starts again
        // with the new columns' types (its first row holds the reading's view of the base).
        if (rc == SQLITE_ROW && essai < 3 && !cx.lectureOuverte && sqlite3_stmt_readonly(s.s) &&
            cx.version(0) != versionTraduite)
            continue;
        const int n = sqlite3_column_count(s.s);
        QList<TColonneResultat> colonnes;
        colonnes.reserve(n);
        for (int i = 0; i < n; ++i) {
            TColonneResultat col;
            col.nom = QString::fromUtf8(sqlite3_column_name(s.s, i));
            const char* table = sqlite3_column_table_name(s.s, i);
            const char* origine = sqlite3_column_origin_name(s.s, i);
            if (table && origine)
                col.type = cx.schema->schema.typeColonne(QString::fromUtf8(table).toUpper(),
                                                         QString::fromUtf8(origine).toUpper());
            if (col.type == TTypeJet::Inconnu && i < t->typesSelection.size())
                col.type = t->typesSelection[i];
            if (col.type == TTypeJet::Inconnu)
                col.type = TypeDepuisDeclaration(sqlite3_column_decltype(s.s, i));
            colonnes.append(col);
        }
        sqlite3_stmt* brut = s.s;
        s.s = nullptr;
        TJetCurseur curseur(c_, brut, std::move(colonnes), std::move(v));
        curseur.lignePrete_ = rc == SQLITE_ROW;
        if (rc == SQLITE_DONE)
            curseur.terminer();
        return curseur;
    }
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
    sqlite3_prepare_v2(
        cx.db,
        "SELECT name FROM sqlite_master WHERE type = 'table' AND lower(substr(name, 1, 4)) <> 'msys'"
        " AND name NOT GLOB 'sqlite_*' ORDER BY name COLLATE JET",
        -1, &s.s, nullptr);
    QStringList r;
    while (s.s && sqlite3_step(s.s) == SQLITE_ROW)
        r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Transactions and password
// ---------------------------------------------------------------------------------------------
void TJetStore::debutLecture() {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    if (cx.lectures == 0 && sqlite3_get_autocommit(cx.db)) {
        if (const int rc = sqlite3_exec(cx.db, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            cx.erreur(rc, cx.chemin);
        cx.lectureOuverte = true;
        cx.schemaVuEnLecture = false;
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
        throw EJetStore(TCategorieJet::Transaction, QStringLiteral("Une transaction est déjà en cours."), 0,
                        cx.chemin);
    cx.executerBrut("BEGIN IMMEDIATE");
}

void TJetStore::validerTransaction() {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    cx.terminerLecture();
    if (cx.unite) {
        if (cx.savepoints == 0 || sqlite3_get_autocommit(cx.db))
            throw EJetStore(TCategorieJet::Transaction, QStringLiteral("Aucune transaction n'est en cours."),
                            0, cx.chemin);
        cx.executerBrut(QByteArray("RELEASE jet_t" + QByteArray::number(cx.savepoints)).constData());
        --cx.savepoints;
        return;
    }
    if (sqlite3_get_autocommit(cx.db))
        throw EJetStore(TCategorieJet::Transaction, QStringLiteral("Aucune transaction n'est en cours."), 0,
                        cx.chemin);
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
        throw EJetStore(TCategorieJet::Transaction, QStringLiteral("Une transaction est déjà en cours."), 0,
                        cx.chemin);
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
        throw EJetStore(TCategorieJet::Transaction, QStringLiteral("Aucune transaction n'est en cours."), 0,
                        cx.chemin);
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
    if (sqlite3_prepare_v2(cx.db, "SELECT valeur FROM MSysJetStore WHERE cle = ?", -1, &s.s, nullptr) !=
        SQLITE_OK)
        cx.erreur(sqlite3_extended_errcode(cx.db), nom);
    Lier(cx, s.s, {QString(QStringLiteral("prop_") + nom)}, nom);
    if (sqlite3_step(s.s) != SQLITE_ROW)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)),
                             sqlite3_column_bytes(s.s, 0));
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
        throw EJetStore(TCategorieJet::Execution, QStringLiteral("Générateur aléatoire indisponible."), 0,
                        cx.chemin);
    const QByteArray empreinte =
        nouveau.isEmpty() ? QByteArray() : Empreinte(nouveau, sel, IterationsMotDePasse);
    cx.terminerLecture();
    const bool transaction = sqlite3_get_autocommit(cx.db);
    if (transaction)
        cx.executerBrut("BEGIN IMMEDIATE");
    try {
        cx.executerBrut(
            "DELETE FROM MSysJetStore WHERE cle IN ('mdp_sel', 'mdp_empreinte', 'mdp_iterations')");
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
      verrou_(std::move(o.verrou_)), lignePrete_(o.lignePrete_) {
    o.stmt_ = nullptr;
    o.lignePrete_ = false;
}

TJetCurseur::~TJetCurseur() {
    if (stmt_)
        sqlite3_finalize(stmt_);
}

bool TJetCurseur::suivant() {
    if (lignePrete_) { // the first row, read when the cursor was made
        lignePrete_ = false;
        return true;
    }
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
    terminer();
    return false;
}

void TJetCurseur::terminer() {
    if (stmt_)
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    if (verrou_.owns_lock())
        verrou_.unlock();
}

bool TJetCurseur::estNul(int i) const {
    return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}
double TJetCurseur::reel(int i) const {
    return sqlite3_column_double(stmt_, i);
}
qint64 TJetCurseur::entier(int i) const {
    return sqlite3_column_int64(stmt_, i);
}

namespace {
bool typeEntier(TTypeJet t) {
    switch (t) {
    case TTypeJet::OuiNon:
    case TTypeJet::DateHeure:
    case TTypeJet::Monnaie:
    case TTypeJet::Reel:
    case TTypeJet::ReelSimple:
    case TTypeJet::Decimal:
        return false;
    default:
        return true;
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

TJetTransaction::TJetTransaction(TJetStore& store) : store_(store) {
    store_.debutTransaction();
}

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
