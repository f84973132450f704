// Advisory file locks: how the program decides that a file is in use by another process.
//
// The locks are Linux open-file-description locks (fcntl F_OFD_*): they conflict with the locks
// of other processes and with those of other descriptors of the same process, and closing some
// other descriptor of the file never drops them (unlike classic POSIX locks). They only bind
// programs that take them: a Jet-store base holds a shared lock on its ".ldb" companion while it is
// open, compaction and upgrades take it exclusively, an upgrade holds its ".MAJ" marker.
#pragma once
#include <QtCore/QString>

enum class TTypeVerrou { Partage, Exclusif };

// One lock on a whole file, released by liberer() or the destructor.
class VerrouFichier {
public:
    VerrouFichier() = default;
    ~VerrouFichier();
    VerrouFichier(const VerrouFichier&) = delete;
    VerrouFichier& operator=(const VerrouFichier&) = delete;
    VerrouFichier(VerrouFichier&& autre) noexcept;
    VerrouFichier& operator=(VerrouFichier&& autre) noexcept;

    // Takes the lock (releasing any lock this object held before). Without `attendre` it fails at
    // once when another holder conflicts; with it, it waits, until a stop asked by a signal
    // (Plateforme.h) ends the wait (false, errno EINTR). With `creer` a missing file is created
    // (mode 0666 less the umask). An exclusive lock needs write access to the file.
    bool prendre(const QString& chemin, TTypeVerrou type, bool attendre = false, bool creer = false);
    // Makes the lock held shared, or exclusive (at once: false when another holder conflicts, or
    // when the file was opened to read only), with no moment without a lock.
    bool changer(TTypeVerrou type);
    // Removes the file when no other holder has a lock on it (the lock made exclusive first, and
    // the path still naming that file), then releases the lock; a file another holds stays.
    void libererEnSupprimant();
    void liberer();
    bool estPris() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    QString chemin_;
};

// True when some holder (another process, or another lock of this process) keeps a lock on the
// file that would prevent an exclusive lock. A file that does not exist or cannot be opened is not
// in use.
bool FichierEnUtilisation(const QString& chemin);
