/*
 * Gives tests scratch folders and ways to put a SQLite base file into states that ordinary use
 * does not reach: arbitrary SQL run on it, a damaged table page, a lock held by somebody else. The
 * SQL and damage helpers open a short connection and close it before returning, whereas the two
 * holder classes keep a descriptor or a connection. A holder that cannot get its lock gives the
 * resource up in its constructor, so a test checks tenue() before counting on it.
 */
#include "tests/support/Dossiers.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace test {

DossierTemporaire::DossierTemporaire() : dir_(QDir::tempPath() + QStringLiteral("/ombrisel-test-XXXXXX")) {}

QString DossierTemporaire::fichier(const QString& relatif) const {
    const QString chemin = dir_.filePath(relatif);
    // QFile creates a missing file but not its folders, so the parents are made here.
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    return chemin;
}

QString DossierTemporaire::ecrire(const QString& relatif, const QByteArray& contenu) const {
    const QString chemin = fichier(relatif);
    QFile f(chemin);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(contenu);
    return chemin;
}

QByteArray lireFichier(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString erreurSQLite(const QString& base, const char* sql) {
    sqlite3* db = nullptr;
    QString resultat;
    // SQLite usually gives a handle even when the open fails: the message is read from it, and the
    // close below is due on both paths.
    if (sqlite3_open(base.toUtf8().constData(), &db) != SQLITE_OK) {
        resultat = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        char* erreur = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &erreur) != SQLITE_OK)
            resultat = QString::fromUtf8(erreur ? erreur : "erreur SQLite");
        sqlite3_free(erreur);
    }
    sqlite3_close(db);
    return resultat;
}

int endommagerTable(const QString& base, const QString& table) {
    sqlite3* db = nullptr;
    int page = 0, taille = 0;
    if (sqlite3_open_v2(base.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        const QByteArray sql = "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                               "WHERE type = 'table' AND name = ? COLLATE NOCASE";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
            const QByteArray nom = table.toUtf8();
            sqlite3_bind_text(s, 1, nom.constData(), int(nom.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) {
                page = sqlite3_column_int(s, 0);
                taille = sqlite3_column_int(s, 1);
            }
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    // 0 means that no table matched; page 1 carries the file header and the schema, whose damage
    // would stop the whole base from being read.
    if (page <= 1 || taille <= 0)
        return 0;
    // the page's kind, first byte of its header: a value no page has
    QFile f(base);
    // Pages count from 1: page 5 of 4096 bytes starts at 4 * 4096 = 16384. ReadWrite keeps the
    // rest of the file.
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * taille) || f.write("\x00", 1) != 1)
        return 0;
    return page;
}

BaseTenueAilleurs::BaseTenueAilleurs(const QString& base) {
    const QFileInfo fi(base);
    ldb_ = QFile::encodeName(fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".ldb")));
    fd_ = ::open(ldb_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Zeroed, so l_len 0 covers the whole file and l_pid is 0, which F_OFD_SETLK requires.
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // a lock of the open file description: another description, even of this process, meets it
    if (fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

BaseTenueAilleurs::~BaseTenueAilleurs() {
    if (fd_ < 0)
        return;
    ::unlink(ldb_.constData()); // as the holder does when it is done: no lock file left behind
    ::close(fd_);
}

BaseEnEcritureAilleurs::BaseEnEcritureAilleurs(const QString& base) {
    // Without the create flag a missing base fails instead of appearing empty.
    if (sqlite3_open_v2(QFile::encodeName(base).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

BaseEnEcritureAilleurs::~BaseEnEcritureAilleurs() {
    relacher();
}

void BaseEnEcritureAilleurs::relacher() {
    if (!db_)
        return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    // Null makes a second call, such as the destructor's, do nothing.
    db_ = nullptr;
}

} // namespace test
