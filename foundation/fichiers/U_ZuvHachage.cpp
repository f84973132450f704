#include "foundation/fichiers/U_ZuvHachage.h"
#include "foundation/fichiers/U_ZuvFichier.h"
#include "platform/Chemins.h"
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

QString ZuvHachage::MD5(const QString& Chaine) {
    return QString::fromLatin1(QCryptographicHash::hash(Chaine.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString MD5Fichier(const QString& Fichier) {
    if (!ZuvFichier::Existe(Fichier))
        return QString();
    QCryptographicHash hachage(QCryptographicHash::Md5);
    QFile f(CheminUnix(Fichier));
    // A file that cannot be read to its end counts as unreadable: the digest of no bytes.
    if (!f.open(QIODevice::ReadOnly) || !hachage.addData(&f) || !f.atEnd())
        hachage.reset();
    return QString::fromLatin1(hachage.result().toHex());
}
