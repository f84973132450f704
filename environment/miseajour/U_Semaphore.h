// Named locks shared by the workstations of a dossier, each of which dies with its holder.
//
// - The lock itself is one the system or the server gives back when its holder is gone: on a
//   dossier base in Jet files an advisory lock (fcntl) on a file beside the base named after the
//   lock ("D_COMPTA.MAJBALANCE.sem"), which the system releases when the process ends; on a dossier
//   base on a server a named lock of the server (GET_LOCK) on the base's session, which the server
//   releases when the session ends (the process killed, its connection lost) and, the session kept
//   under a short idle time-out that this process restarts every second while it holds a lock, when
//   the holder's machine stops (a power cut). So the next workstation takes a lock within a few
//   seconds whatever became of its holder, while a live holder keeps it as long as it lives.
// - The row (SE_CODE, SE_VAL) of the table SEMAPHORE of the dossier's accounting base names the
//   holder to the others: written when the lock is taken outside a transaction of the base (a long
//   work's lock: the rebuild of the balance), removed when it is given back. A row whose lock is
//   free was left by a holder that died: it names nobody, and the next taker replaces it.
// - Within the process the locks held are kept in memory: the thread that holds one takes it again
//   at once (each taking given back once), another thread waits for it as another workstation would.
// - A base whose engine has neither (the remote data service) keeps the rows alone, whose key makes
//   a second taking fail: every taking writes its row, inside a transaction too, posted at once on
//   its own (never held back with a block's statements), and its removal waits for the end of a
//   block still open, so that the lock covers every write made under it until it is posted. This
//   workstation lists the rows it took, so that a crash's leftovers are removed at the next
//   opening.
#pragma once
#include <QtCore/QString>
#include <memory>

class TSemaphore {
public:
    // The process's one instance, made on first use; it lives until the process ends.
    static TSemaphore& Create();
    ~TSemaphore();
    TSemaphore(const TSemaphore&) = delete;
    TSemaphore& operator=(const TSemaphore&) = delete;

    // Up to Occurences attempts to take the lock, Delai milliseconds apart (a line in the error log
    // after each failed one); true once taken, its row naming Valeur. A negative Delai raises
    // ERangeError.
    bool ActiverSemaphore(const QString& Nom, const QString& Valeur, int Occurences, int Delai);
    // Gives back the lock held with that value (another holder's row stays, and so does this
    // process's lock held with another value).
    void DesactiverSemaphore(const QString& Nom, const QString& Valeur);
    // Gives the lock a new holder.
    void ModifierSemaphore(const QString& Nom, const QString& Valeur);
    // The holder its row names; empty when the lock is free (a row a dead holder left names
    // nobody).
    QString ValeurSemaphore(const QString& Nom);
    // At the opening of a dossier: the rows naming the logged-in collaborator whose lock nobody
    // holds any more (a crash's leftovers, from any workstation) go; a live holder's stay.
    void SupprimerSemaphoreCollaborateur();

    // Takes the lock for the calling thread, waiting at most AttenteMs while another holder (another
    // workstation, or another thread) keeps it; with Nommer, and no transaction open on the base,
    // its row names Valeur (where the row is the lock, it is written in every case). False when the holder
    // kept it all that time. A lock this thread holds already is taken again at once; raises EGestion when it
    // was lost meanwhile (its session on the server ended).
    bool Prendre(const QString& Nom, const QString& Valeur, int AttenteMs, bool Nommer);
    // Gives back one taking of the calling thread (the row it wrote removed with the last one).
    void Rendre(const QString& Nom) noexcept;
    // Raises EGestion when the calling thread does not hold the lock any more: on a server, asked
    // on the session that writes, inside its transaction before its commit (a session lost, or one
    // that no longer holds the lock, refuses); on the bases that keep the rows alone, its row gone.
    void VerifierTenu(const QString& Nom);
    // Every lock the process holds on the dossier base given back, their rows removed (the base is
    // about to close or change).
    void LibererTout() noexcept;

private:
    TSemaphore();
    struct TEtat;
    std::unique_ptr<TEtat> etat_;
};
