/*
 * Copies a live base by having SQLite's backup read it through a second, read-only connection and
 * write a provisional file next to the target. Control runs straight through: open the store, hold
 * its lock for the backup, close both connections, then rename. Every failure after the store's
 * opening goes through one lambda, which deletes the provisional file and throws.
 */
#include "platform/jet/JetCopie.h"
#include "platform/jet/JetErreur.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace {

// Closed with the copy, whatever happens.
struct TConnexionCopie {
    sqlite3* db = nullptr;
    ~TConnexionCopie() {
        if (db)
            sqlite3_close_v2(db);
    }
};

} // namespace

void CopierBaseJet(const QString& source, const QString& cibleDonnee, const QString& motDePasse) {
    // The opening checks the file, its format and the password, and joins this process's
    // connection to the base, whose statements then wait for the copy.
    TJetStore store(source, motDePasse);
    const QString origine = store.chemin();
    const QString cible = QDir::cleanPath(QFileInfo(cibleDonnee).absoluteFilePath());
    const QString provisoire = cible + QStringLiteral(".copie");
    const auto echec = [&](int code, const QString& detail) {
        QFile::remove(provisoire);
        throw EJetStore(TCategorieJet::Execution,
                        QStringLiteral("Copie de la base \"%1\" vers \"%2\" impossible : %3")
                            .arg(QDir::toNativeSeparators(origine), QDir::toNativeSeparators(cible), detail),
                        code, cible);
    };
    // A file left by an interrupted copy would otherwise be opened as the backup's destination.
    QFile::remove(provisoire);
    {
        std::lock_guard<std::recursive_mutex> verrou(store.verrou());
        TConnexionCopie lecture, copie;
        int rc = sqlite3_open_v2(QFile::encodeName(origine).constData(), &lecture.db, SQLITE_OPEN_READONLY,
                                 nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_open_v2(QFile::encodeName(provisoire).constData(), &copie.db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK)
            echec(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_backup* sauvegarde = sqlite3_backup_init(copie.db, "main", lecture.db, "main");
        if (!sauvegarde)
            echec(sqlite3_errcode(copie.db), QString::fromUtf8(sqlite3_errmsg(copie.db)));
        // Busy returns are counted over the whole copy: 1499 sleeps of 20 ms make about 30
        // seconds, and the 1500th busy return ends the loop with that code.
        int essais = 0;
        while (true) {
            rc = sqlite3_backup_step(sauvegarde, -1);
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++essais < 1500)
                sqlite3_sleep(20);
            else if (rc != SQLITE_OK)
                break;
        }
        // Finished before rc is judged, on failure too, because the destination connection cannot
        // really close while a backup is attached to it.
        sqlite3_backup_finish(sauvegarde);
        if (rc != SQLITE_DONE)
            echec(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        // Closed by hand so that its return code is seen before the rename; the null pointer keeps
        // the destructor from closing it again.
        rc = sqlite3_close_v2(copie.db);
        copie.db = nullptr;
        if (rc != SQLITE_OK)
            echec(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    }
    // Done after the block, when both connections are closed. errno is saved at once, since the
    // file removal in echec can change it.
    if (std::rename(QFile::encodeName(provisoire).constData(), QFile::encodeName(cible).constData()) != 0) {
        const int e = errno;
        echec(e, QString::fromLocal8Bit(std::strerror(e)));
    }
}
