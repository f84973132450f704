// Guard of database upgrades: the ".MAJ" and ".UTL" marker files beside a base.
//
// While an upgrade runs, its process holds an exclusive advisory lock (fcntl, open-file
// description) on "<base>.MAJ" and has written "<base>.UTL" with the name of its user. Another
// process that finds the lock held is told who is upgrading and does not open the base; a ".MAJ"
// without a lock was left by a process that ended without cleaning, and is removed. Only a holder
// of the lock ever deletes a ".MAJ", so a marker cannot be removed under the process that owns it.
#pragma once
#include <QtCore/QString>
#include <functional>

enum class TEtatMajEnCours { Libre, Occupee };

// The path of the base with its extension replaced (".MAJ", ".UTL", ".ldb"); an existing file
// whose name differs only by case is preferred.
QString FichierCompagnonBase(const QString& cheminBase, const QString& extension);

// What the user sees when another workstation is upgrading the base: the default shows the
// message (information, OK) and asks the application to end. `utilisateur` is the first line of
// the ".UTL". Replaced by the window that lists the users when it exists, and by tests.
using TAvisMajEnCours = std::function<void(const QString& utilisateur)>;
void DefinirAvisMajEnCours(TAvisMajEnCours avis); // empty: the default
void AvisMajEnCours(const QString& utilisateur);
// "Une procédure de mise à jour ... "<utilisateur>". Veuillez patienter ..."
QString MessageMajEnCours(const QString& utilisateur);

// The guard: Occupee (after the notice) when another process holds the base's ".MAJ"; otherwise
// a stale ".MAJ" and its ".UTL" are removed and the answer is Libre. A ".UTL" that cannot be read
// while the ".MAJ" is held raises EInOutError.
TEtatMajEnCours VerifierMajEnCours(const QString& cheminBase);

// The markers of one run: Prendre creates (or empties) the ".MAJ" and locks it, then writes the
// ".UTL"; the destructor (or Liberer) deletes both and releases the lock.
class TMarqueursMiseAJour {
public:
    TMarqueursMiseAJour() = default;
    ~TMarqueursMiseAJour();
    TMarqueursMiseAJour(const TMarqueursMiseAJour&) = delete;
    TMarqueursMiseAJour& operator=(const TMarqueursMiseAJour&) = delete;

    // False when another process holds the ".MAJ". A file that cannot be created or written
    // raises EInOutError.
    bool Prendre(const QString& cheminBase, const QString& utilisateur);
    void Liberer();
    bool Pris() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    QString maj_, utl_;
};

// The user named in the ".UTL": the collaborator logged in, else the computer name.
QString UtilisateurMiseAJour();
