/*
 * Decides whether a database may be opened or upgraded, using a lock held on a marker file beside
 * it. Checking and taking both go through one locking helper: the check tries the lock on an
 * existing marker only, while an upgrade creates the marker and keeps its descriptor open for as
 * long as it runs. The lock, not the presence of the file, means "busy". The second file only
 * carries the name shown to whoever is turned away.
 */
#include "environment/miseajour/U_GardeMiseAJour.h"
#include <QtCore/QThread>

#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A function-local static is built on first use, so the notice can be set even during the start-up
// of another unit.
TAvisMajEnCours& avisCourant() {
    static TAvisMajEnCours avis;
    return avis;
}

// Absente can only come back when creation was not asked for. With Prise the caller owns the
// descriptor and must close it, which also drops the lock; otherwise fd is -1.
enum class TPrise { Prise, Occupee, Absente };

// Opens the file (created when asked) and takes an exclusive lock on it without waiting. The lock
// counts only when the path still names the locked file afterwards: a marker deleted (by its
// holder) between our open and our lock is opened again.
TPrise prendreVerrou(const QString& chemin, bool creer, int& fd) {
    const QByteArray c = QFile::encodeName(chemin);
    for (int essai = 0; essai < 20; ++essai) {
        fd = ::open(c.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (creer ? O_CREAT : 0), 0666);
        if (fd < 0) {
            if (errno == ENOENT && !creer)
                return TPrise::Absente;
            throw EInOutError(QStringLiteral("Erreur d'E/S %1 : %2").arg(errno).arg(chemin));
        }
        // Zeroed fields matter: l_len 0 covers the whole file whatever its size, and an
        // open-file-description lock requires l_pid to be 0.
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            // errno is saved first, because close may overwrite it.
            const int err = errno;
            ::close(fd);
            fd = -1;
            if (err == EAGAIN || err == EACCES)
                return TPrise::Occupee;
            throw EInOutError(QStringLiteral("Erreur d'E/S %1 : %2").arg(err).arg(chemin));
        }
        // Device and inode together identify a file. If they differ, the lock is on a deleted file
        // that nobody else can reach by name, so it would exclude no one.
        struct stat tenu = {}, nomme = {};
        if (::fstat(fd, &tenu) == 0 && ::stat(c.constData(), &nomme) == 0 && tenu.st_dev == nomme.st_dev &&
            tenu.st_ino == nomme.st_ino)
            return TPrise::Prise;
        ::close(fd);
        fd = -1;
    }
    throw EInOutError(QStringLiteral("Erreur d'E/S : %1").arg(chemin));
}

void supprimer(const QString& chemin) {
    if (!chemin.isEmpty())
        ::unlink(QFile::encodeName(chemin).constData());
}

} // namespace

// The dot is searched for after the folder is cut off, so a dot in a folder name is left alone:
// "/a.b/base.x.mdb" with ".MAJ" gives "base.x.MAJ" in "/a.b".
QString FichierCompagnonBase(const QString& cheminBase, const QString& extension) {
    const QString chemin = CheminUnix(cheminBase);
    const qsizetype barre = chemin.lastIndexOf(u'/');
    const QString dossier = barre >= 0 ? chemin.left(barre) : QString();
    QString nom = barre >= 0 ? chemin.mid(barre + 1) : chemin;
    const qsizetype point = nom.lastIndexOf(u'.');
    if (point >= 0)
        nom.truncate(point);
    return TrouverFichierSansCasse(dossier.isEmpty() ? QStringLiteral(".") : dossier, nom + extension);
}

void DefinirAvisMajEnCours(TAvisMajEnCours avis) {
    avisCourant() = std::move(avis);
}

QString MessageMajEnCours(const QString& utilisateur) {
    return QStringLiteral(
               "Une procédure de mise à jour des bases de données est effectuée par l'utilisateur") +
           QStringLiteral(" \"") + utilisateur +
           QStringLiteral("\". Veuillez patienter quelques minutes avant de retourner dans le programme.");
}

void AvisMajEnCours(const QString& utilisateur) {
    // A notice that has been set replaces both the message and the request to end the application.
    if (avisCourant()) {
        avisCourant()(utilisateur);
        return;
    }
    MessageFinProgramme(MessageMajEnCours(utilisateur), mtInformation);
    DemanderFinApplication();
}

QString UtilisateurMiseAJour() {
    const QString collaborateur = CodeCollaborateurCourant();
    return collaborateur.isEmpty() ? NomOrdinateur() : collaborateur;
}

TEtatMajEnCours VerifierMajEnCours(const QString& cheminBase) {
    const QString maj = FichierCompagnonBase(cheminBase, QStringLiteral(".MAJ"));
    const QString utl = FichierCompagnonBase(cheminBase, QStringLiteral(".UTL"));
    // The holder writes ".UTL" just after locking ".MAJ" and removes it just before releasing:
    // a busy marker without a readable ".UTL" is looked at again for a moment.
    for (int essai = 0;; ++essai) {
        int fd = -1;
        switch (prendreVerrou(maj, false, fd)) {
        case TPrise::Absente:
            return TEtatMajEnCours::Libre;
        case TPrise::Prise:
            // Left by a process that ended without cleaning: removed while we hold it.
            supprimer(maj);
            supprimer(utl);
            ::close(fd);
            return TEtatMajEnCours::Libre;
        case TPrise::Occupee:
            break;
        }
        QFile f(utl);
        QByteArray ligne;
        if (f.open(QIODevice::ReadOnly))
            ligne = f.readLine();
        // After 40 pauses of 50 ms, about two seconds, the notice is given even with an empty
        // name.
        if (!ligne.isEmpty() || essai >= 40) {
            while (ligne.endsWith('\n') || ligne.endsWith('\r'))
                ligne.chop(1);
            AvisMajEnCours(AnsiVersUnicode(ligne));
            return TEtatMajEnCours::Occupee;
        }
        QThread::msleep(50);
    }
}

TMarqueursMiseAJour::~TMarqueursMiseAJour() {
    Liberer();
}

bool TMarqueursMiseAJour::Prendre(const QString& cheminBase, const QString& utilisateur) {
    // One object holds at most one pair of markers, so an earlier pair is given up first.
    Liberer();
    const QString maj = FichierCompagnonBase(cheminBase, QStringLiteral(".MAJ"));
    const QString utl = FichierCompagnonBase(cheminBase, QStringLiteral(".UTL"));
    int fd = -1;
    if (prendreVerrou(maj, true, fd) != TPrise::Prise)
        return false;
    // The fields are set before anything else can fail, so that Liberer can undo a partial start.
    fd_ = fd;
    maj_ = maj;
    utl_ = utl;
    if (::ftruncate(fd_, 0) != 0) {
        Liberer();
        throw EInOutError(QStringLiteral("Erreur d'E/S : %1").arg(maj));
    }
    QFile f(utl);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(UnicodeVersAnsi(utilisateur) + QByteArrayLiteral("\r\n")) < 0) {
        Liberer();
        throw EInOutError(QStringLiteral("Erreur d'E/S : %1").arg(utl));
    }
    return true;
}

void TMarqueursMiseAJour::Liberer() {
    // Makes a repeated call harmless, such as the destructor after an explicit release.
    if (fd_ < 0)
        return;
    // The ".UTL" goes first, while the locked ".MAJ" still keeps others out; afterwards it could
    // belong to the next holder.
    supprimer(utl_);
    supprimer(maj_);
    ::close(fd_);
    fd_ = -1;
}
