#include "platform/Verrous.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"
#include <QtCore/QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

int ouvrir(const QString& chemin, int drapeaux) {
    const QByteArray c = QFile::encodeName(CheminUnix(chemin));
    int fd;
    do {
        fd = ::open(c.constData(), drapeaux | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666); // a pipe never blocks
    } while (fd < 0 && errno == EINTR);
    return fd;
}

struct flock zoneEntiere(short type) {
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = 0;
    f.l_len = 0; // to the end, whatever the size
    return f;
}

} // namespace

VerrouFichier::~VerrouFichier() {
    liberer();
}

VerrouFichier::VerrouFichier(VerrouFichier&& autre) noexcept
    : fd_(std::exchange(autre.fd_, -1)), chemin_(std::exchange(autre.chemin_, QString())) {}

VerrouFichier& VerrouFichier::operator=(VerrouFichier&& autre) noexcept {
    if (this != &autre) {
        liberer();
        fd_ = std::exchange(autre.fd_, -1);
        chemin_ = std::exchange(autre.chemin_, QString());
    }
    return *this;
}

bool VerrouFichier::prendre(const QString& chemin, TTypeVerrou type, bool attendre, bool creer) {
    liberer();
    const bool exclusif = type == TTypeVerrou::Exclusif;
    // A lock file may be removed by its last holder (a Jet base's ".ldb"): a lock taken on a file
    // removed between its opening and the lock is taken again on the file the path names now.
    for (int essai = 0; essai < 10; ++essai) {
        int fd = ouvrir(chemin, (exclusif ? O_RDWR : O_RDONLY) | (creer ? O_CREAT : 0));
        if (fd < 0 && !exclusif && creer && errno == ENOENT)
            fd = ouvrir(chemin, O_RDWR | O_CREAT);
        if (fd < 0)
            return false;
        struct flock f = zoneEntiere(exclusif ? F_WRLCK : F_RDLCK);
        int r;
        // A wait is asked again and again rather than blocked in the kernel, so that a stop asked
        // by a signal ends it.
        for (;;) {
            r = ::fcntl(fd, F_OFD_SETLK, &f);
            if (r == 0 || (errno != EINTR && !(attendre && (errno == EAGAIN || errno == EACCES))))
                break;
            if (errno != EINTR && !Patienter(20)) {
                errno = EINTR;
                break;
            }
        }
        if (r < 0) {
            const int erreur = errno;
            ::close(fd);
            errno = erreur;
            return false;
        }
        struct stat a = {}, b = {};
        if (::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(CheminUnix(chemin)).constData(), &b) == 0 &&
            a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
            fd_ = fd;
            chemin_ = chemin;
            return true;
        }
        ::close(fd);
    }
    return false;
}

bool VerrouFichier::changer(TTypeVerrou type) {
    if (fd_ < 0)
        return false;
    struct flock f = zoneEntiere(type == TTypeVerrou::Exclusif ? F_WRLCK : F_RDLCK);
    int r;
    do {
        r = ::fcntl(fd_, F_OFD_SETLK, &f);
    } while (r < 0 && errno == EINTR);
    return r == 0;
}

void VerrouFichier::libererEnSupprimant() {
    if (fd_ < 0)
        return;
    struct stat a = {}, b = {};
    const QByteArray c = QFile::encodeName(CheminUnix(chemin_));
    if (changer(TTypeVerrou::Exclusif) && ::fstat(fd_, &a) == 0 && ::stat(c.constData(), &b) == 0 &&
        a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        ::unlink(c.constData());
    liberer();
}

void VerrouFichier::liberer() {
    if (fd_ >= 0) {
        ::close(fd_); // closing the description releases its lock
        fd_ = -1;
    }
    chemin_.clear();
}

bool FichierEnUtilisation(const QString& chemin) {
    const int fd = ouvrir(chemin, O_RDONLY);
    if (fd < 0)
        return false;
    struct flock f = zoneEntiere(F_WRLCK);
    const int r = ::fcntl(fd, F_OFD_GETLK, &f);
    ::close(fd);
    return r == 0 && f.l_type != F_UNLCK;
}
