#include "tests/support/Dossiers.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <sqlite3.h>

namespace test {

DossierTemporaire::DossierTemporaire() : dir_(QDir::tempPath() + QStringLiteral("/ombrisel-test-XXXXXX")) {}

QString DossierTemporaire::fichier(const QString& relatif) const {
    const QString chemin = dir_.filePath(relatif);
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

} // namespace test
