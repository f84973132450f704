/*
 * Reads one value from an ini file and writes a whole private one. The reader walks the lines
 * once, tracking whether it is inside the wanted section, and returns at the first matching key or
 * when that section ends. The writer builds all the bytes in memory, replaces the file, and
 * deletes what it wrote if a write or the close fails, so a false result leaves no partial file.
 */
#include "ged/U_FichierIni.h"

#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "platform/CodePages.h"
#include <QtCore/QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString sansGuillemets(const QString& valeur) {
    // The size test keeps a lone quote as it is: it would otherwise match itself as both opening
    // and closing mark.
    if (valeur.size() >= 2 && (valeur.front() == u'"' || valeur.front() == u'\'') &&
        valeur.back() == valeur.front())
        return valeur.mid(1, valeur.size() - 2);
    return valeur;
}

} // namespace

QString LireValeurIni(const QString& Fichier, const QString& Section, const QString& Cle,
                      const QString& Defaut) {
    if (Fichier.isEmpty() || !QFile::exists(Fichier))
        return Defaut;
    bool dansSection = false, sectionVue = false;
    for (const QString& brute : LireFichierTexte(Fichier).split(QStringLiteral("\r\n"))) {
        const QString ligne = brute.trimmed();
        if (ligne.startsWith(u'[')) {
            const qsizetype fin = ligne.indexOf(u']');
            // For "[MESSAGERIE]" the bracket is at 11, so 10 characters are taken; without a
            // closing bracket the length -1 takes the rest of the line.
            const QString nom = ligne.mid(1, fin < 0 ? -1 : fin - 1).trimmed();
            // Only the first section of that name counts.
            if (dansSection)
                return Defaut;
            dansSection = !sectionVue && nom.compare(Section, Qt::CaseInsensitive) == 0;
            sectionVue = sectionVue || dansSection;
            continue;
        }
        if (!dansSection || ligne.startsWith(u';'))
            continue;
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal < 0)
            continue;
        if (ligne.left(egal).trimmed().compare(Cle, Qt::CaseInsensitive) == 0)
            return sansGuillemets(ligne.mid(egal + 1).trimmed());
    }
    return Defaut;
}

bool EcrireFichierAnsiPrive(const QString& Fichier, const QStringList& Lignes, QString& Erreur) {
    QByteArray octets;
    for (const QString& l : Lignes)
        octets += UnicodeVersAnsi(l) + "\r\n";
    const QByteArray nom = QFile::encodeName(Fichier);
    if (::unlink(nom.constData()) != 0 && errno != ENOENT) {
        Erreur = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // O_EXCL makes the open fail if the name has reappeared since the unlink, rather than writing
    // into someone else's file.
    const int fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Erreur = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qsizetype ecrit = 0;
    while (ecrit < octets.size()) {
        // A write may accept fewer bytes than asked, so the loop resumes at the first unwritten
        // one.
        const ssize_t n = ::write(fd, octets.constData() + ecrit, size_t(octets.size() - ecrit));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Erreur = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(nom.constData());
            return false;
        }
        ecrit += n;
    }
    // Some file systems report a failed write at close, so success is not known before it.
    if (::close(fd) != 0) {
        Erreur = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(nom.constData());
        return false;
    }
    return true;
}
