/*
 * Tests, deletes and classifies files, with masks applied to the last component of a path. The
 * deletion methods all end in one helper, which lists the matching entries, filters them by
 * attribute and removes them one by one. Name cleaning and extension removal work on the text
 * alone and do not touch the disk.
 */
#include "foundation/fichiers/U_ZuvFichier.h"
#include "platform/Chemins.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// Folder and last component of a path given with either separator.
std::pair<QString, QString> separer(const QString& chemin) {
    const QString c = CheminUnix(chemin);
    const qsizetype i = c.lastIndexOf(u'/');
    if (i < 0)
        return {QStringLiteral("."), c};
    return {i == 0 ? QStringLiteral("/") : c.left(i), c.mid(i + 1)};
}

// Entries of `dossier` matching `masque` whose kind the attributes allow.
QStringList entreesRetenues(const QString& dossier, const QString& masque, int attributs) {
    QStringList r;
    for (const QString& nom : EntreesSelonMasque(dossier, masque, true)) {
        const QFileInfo fi(JoindreChemin(dossier, nom));
        if (nom.startsWith(u'.') && !(attributs & faHidden))
            continue;
        // A link to a folder is not treated as a folder here: it is kept without faDirectory, and
        // its removal takes the link and leaves the target.
        if (fi.isDir() && !fi.isSymLink()) {
            if (!(attributs & faDirectory))
                continue;
        } else if (!fi.isFile() && !fi.isSymLink() && !(attributs & faSysFile)) {
            continue;
        }
        r << nom;
    }
    return r;
}

bool supprimer(const QString& dossier, const QString& masque, int attributs) {
    bool ok = true;
    // The removal stands before "&& ok" so that it still runs after an earlier failure; the other
    // way round, the first failure would stop the remaining deletions.
    for (const QString& nom : entreesRetenues(dossier, masque, attributs))
        ok = QFile::remove(JoindreChemin(dossier, nom)) && ok; // a folder is not deleted: false
    return ok;
}

QString sansSeparateurFinal(const QString& chemin) {
    QString c = CheminUnix(chemin);
    // The size test keeps "/" whole, since cutting it would leave an empty path.
    if (c.size() > 1 && c.endsWith(u'/'))
        c.chop(1);
    return c;
}

} // namespace

bool ZuvFichier::Existe(const QString& Fichier) {
    if (!Fichier.contains(u'*'))
        return !Fichier.isEmpty() && QFileInfo(CheminUnix(Fichier)).isFile();
    const auto [dossier, masque] = separer(Fichier);
    return !EntreesSelonMasque(dossier, masque, true).isEmpty();
}

bool ZuvFichier::SupprimerSelonExtension(const QString& Repertoire, const QString& Extension) {
    return SupprimerSelonExtension(Repertoire, faAnyFile, Extension);
}

bool ZuvFichier::SupprimerSelonExtension(const QString& Repertoire, const QStringList& Extensions) {
    return SupprimerSelonExtension(Repertoire, faAnyFile, Extensions);
}

bool ZuvFichier::SupprimerSelonExtension(const QString& Repertoire, int Attributs, const QString& Extension) {
    const QString ext = Extension.startsWith(u'.') ? Extension.mid(1) : Extension;
    if (ext.isEmpty())
        return false;
    return supprimer(sansSeparateurFinal(Repertoire), QStringLiteral("*.") + ext, Attributs);
}

bool ZuvFichier::SupprimerSelonExtension(const QString& Repertoire, int Attributs,
                                         const QStringList& Extensions) {
    bool ok = true;
    for (const QString& e : Extensions)
        ok = SupprimerSelonExtension(Repertoire, Attributs, e) && ok;
    return ok;
}

bool ZuvFichier::SupprimerFichiers(const QString& Repertoire, const QString& Fichier) {
    // The two texts are joined as they are, so one of them must supply the separator: "a/b" with
    // "*.ini" would search "a" for "b*.ini".
    const auto [dossier, masque] = separer(Repertoire + Fichier);
    return supprimer(dossier, masque, faAnyFile);
}

QString ZuvFichier::SupprimerCaracteresInterdit(const QString& Fichier) {
    QString r = Fichier;
    for (QChar& c : r)
        if (QStringView(u"\\/:*?\"<>|").contains(c))
            c = u'_';
    return r;
}

bool ZuvFichier::EstFichierUTF8(const QString& Fichier) {
    QFile f(CheminUnix(Fichier));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    qint64 valides = 0, invalides = 0;
    while (true) {
        const QByteArray bloc = f.read(128);
        if (bloc.isEmpty())
            break;
        // The UTF-8 bytes E2 82 AC give one valid pair, E2 82; the pair 82 AC counts for neither
        // side. In a one-byte code page 6E B0 is an ASCII letter before a high byte, so it counts
        // as invalid.
        for (qsizetype i = 0; i + 1 < bloc.size(); ++i) {
            const auto premier = static_cast<quint8>(bloc[i]), second = static_cast<quint8>(bloc[i + 1]);
            if (second < 0x80 || second > 0xBF)
                continue;
            if (premier >= 0xC0)
                ++valides;
            else if (premier < 0x80)
                ++invalides;
        }
    }
    // Without any counted pair the answer is false; a tie counts as UTF-8.
    return valides + invalides > 0 && valides >= invalides;
}

QString ZuvFichier::ExtraireNomSansExtension(const QString& Fichier) {
    const qsizetype point = Fichier.lastIndexOf(u'.');
    // The dot must lie after the last separator of either kind: "a.b/nom" has its dot at 1 and its
    // separator at 3, so it is returned unchanged.
    const qsizetype separateur = std::max(Fichier.lastIndexOf(u'/'), Fichier.lastIndexOf(u'\\'));
    return point > separateur ? Fichier.left(point) : Fichier;
}
