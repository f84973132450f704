#include "tests/support/Dossiers.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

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

} // namespace test
