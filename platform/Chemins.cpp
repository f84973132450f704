/*
 * Joins and resolves paths on a case-sensitive file system, and matches names against Windows
 * masks. Lookup walks a name component by component: each is probed with stat as spelled, and its
 * folder is read only when that fails, so a correctly spelled path costs no directory read. Both
 * public lookups share this walk and differ only in whether the kind of the final entry is
 * reported. No state is kept between calls.
 */
#include "platform/Chemins.h"
#include "platform/EntreeTrouvee.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

QString CheminUnix(const QString& chemin) {
    QString r = chemin;
    r.replace(u'\\', u'/');
    return r;
}

QString JoindreChemin(const QString& dossier, const QString& nom) {
    QString d = CheminUnix(dossier);
    if (d.isEmpty())
        return CheminUnix(nom);
    QString n = CheminUnix(nom);
    // A name with leading slashes stays under the folder: "base/" and "//x.mdb" give "base/x.mdb".
    while (n.startsWith(u'/'))
        n.remove(0, 1);
    if (!d.endsWith(u'/'))
        d += u'/';
    return d + n;
}

bool RemplacerFichier(const QString& source, const QString& cible) {
    const QString provisoire = cible + QStringLiteral(".compactage");
    // QFile::copy refuses to overwrite, so a copy left by an interrupted run would make every
    // later call fail.
    QFile::remove(provisoire);
    if (!QFile::copy(source, provisoire))
        return false;
    // The copy lies in the target's own folder, so std::rename can replace the target in one step;
    // QFile::rename would refuse an existing target.
    if (std::rename(QFile::encodeName(provisoire).constData(), QFile::encodeName(cible).constData()) != 0) {
        QFile::remove(provisoire);
        return false;
    }
    return true;
}

namespace {

bool correspond(QStringView nom, QStringView masque) {
    // Iterative glob with one back-track point for the last "*".
    qsizetype n = 0, m = 0, etoile = -1, reprise = 0;
    while (n < nom.size()) {
        if (m < masque.size() && masque[m] == u'*') {
            etoile = m++;
            reprise = n;
        } else if (m < masque.size() &&
                   (masque[m] == u'?' || QChar(masque[m]).toCaseFolded() == QChar(nom[n]).toCaseFolded())) {
            ++m;
            ++n;
        } else if (etoile >= 0) {
            // On a mismatch the last star takes one more character and matching resumes after it.
            // With "*ab" on "aab", "b" fails against the second "a", reprise goes from 0 to 1, and
            // "ab" then matches the rest.
            m = etoile + 1;
            n = ++reprise;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run; another leftover mask character means the name was too
    // short.
    while (m < masque.size() && masque[m] == u'*')
        ++m;
    return m == masque.size();
}

} // namespace

bool CorrespondMasque(const QString& nom, const QString& masque) {
    // Taken as an ordinary glob, "*.*" would demand a dot and miss names such as "README".
    if (masque == QStringLiteral("*.*"))
        return true;
    return correspond(nom, masque);
}

bool ContientMasque(const QString& chemin) {
    return chemin.contains(u'*') || chemin.contains(u'?');
}

namespace {

// What a path names, by one stat; Absente when it cannot be reached.
TGenreEntree sonder(const QString& chemin) {
    struct stat st {};
    // stat follows symbolic links: a link reports its target's kind, and a dangling one counts as
    // absent.
    if (::stat(QFile::encodeName(chemin).constData(), &st) != 0)
        return TGenreEntree::Absente;
    return S_ISREG(st.st_mode)   ? TGenreEntree::Fichier
           : S_ISDIR(st.st_mode) ? TGenreEntree::Dossier
                                 : TGenreEntree::Autre;
}

QString trouverSansCasse(const QString& dossier, const QString& nom, TGenreEntree* genre) {
    QString courant = CheminUnix(dossier);
    const QStringList parties = CheminUnix(nom).split(u'/', Qt::SkipEmptyParts);
    bool trouve = true;
    bool connu = false; // *genre tells what `courant` is
    for (const QString& partie : parties) {
        const QString exact = JoindreChemin(courant, partie);
        connu = false;
        // After a miss nothing below can exist, so the remaining components are appended as given
        // without touching the disk.
        if (!trouve || partie == u'.' || partie == QStringLiteral("..")) {
            courant = exact;
            continue;
        }
        if (const TGenreEntree g = sonder(exact); g != TGenreEntree::Absente) {
            courant = exact;
            if (genre) {
                *genre = g;
                connu = true;
            }
            continue;
        }
        const QString dossierLu = courant.isEmpty() ? QStringLiteral(".") : courant;
        // The folder is read once without sorting; only when several names match is the sorted
        // listing needed to keep the first of them.
        QString retenu;
        int nombre = 0;
        if (DIR* d = ::opendir(QFile::encodeName(dossierLu).constData())) {
            while (const dirent* e = ::readdir(d)) {
                const QString n = QFile::decodeName(e->d_name);
                if (n.compare(partie, Qt::CaseInsensitive) == 0 && n != u'.' && n != QStringLiteral("..")) {
                    retenu = n;
                    ++nombre;
                }
            }
            ::closedir(d);
        }
        if (nombre > 1) {
            retenu.clear();
            const QStringList entrees = QDir(dossierLu).entryList(QDir::AllEntries | QDir::Hidden |
                                                                  QDir::System | QDir::NoDotAndDotDot);
            for (const QString& e : entrees) {
                if (e.compare(partie, Qt::CaseInsensitive) == 0) {
                    retenu = e;
                    break;
                }
            }
        }
        trouve = !retenu.isEmpty();
        courant = JoindreChemin(courant, trouve ? retenu : partie);
    }
    // The kind is still unknown when the name had no component, or when the last one was a dot
    // entry, came from the folder listing or was not found.
    if (genre && !connu)
        *genre = sonder(courant);
    return courant;
}

} // namespace

QString TrouverFichierSansCasse(const QString& dossier, const QString& nom) {
    return trouverSansCasse(dossier, nom, nullptr);
}

QString TrouverEntreeSansCasse(const QString& dossier, const QString& nom, TGenreEntree& genre) {
    return trouverSansCasse(dossier, nom, &genre);
}

QStringList EntreesSelonMasque(const QString& dossier, const QString& masque, bool avecDossiers) {
    QDir::Filters filtres = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (avecDossiers)
        filtres |= QDir::Dirs;
    const QDir d(CheminUnix(dossier));
    QStringList r;
    for (const QString& e : d.entryList(filtres, QDir::NoSort))
        if (CorrespondMasque(e, masque))
            r << e;
    // Names differing only in case fall back to an exact comparison, which keeps the order
    // independent of how the folder lists them.
    std::sort(r.begin(), r.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return r;
}

bool EstRacineSysteme(const QString& chemin) {
    const QString c = CheminUnix(chemin.trimmed());
    if (c.isEmpty())
        return true;
    // Windows drive roots: "C:", "C:\", "C:/".
    if ((c.size() == 2 || (c.size() == 3 && c[2] == u'/')) && c[0].isLetter() && c[1] == u':')
        return true;
    QString propre = QDir::cleanPath(c);
    // Each pass drops one leading "/..": "/../.." becomes "/..", then "/". The test on the fourth
    // character spares names such as "/..cache".
    while (propre.startsWith(QStringLiteral("/..")) && (propre.size() == 3 || propre[3] == u'/'))
        propre = propre.size() == 3 ? QStringLiteral("/") : propre.mid(3); // "/.." is "/"
    if (propre == QStringLiteral("/"))
        return true;
    // Catches links and relative paths that lead to the root. A path that does not exist gives an
    // empty string here, hence false.
    const QString reel = QFileInfo(c).canonicalFilePath();
    return reel == QStringLiteral("/");
}
