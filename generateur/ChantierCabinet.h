// The folder a firm is built in: a hidden folder beside the firm's folder (".<name>.en-cours-XXXXXX"),
// renamed into the firm's place once the firm is whole. A generation that fails leaves nothing:
// its folder is removed, and so are the parent folders it made. One that is killed leaves its
// folder, locked by it while it ran (the lock dies with its process): the next generation of the
// same firm removes it before it starts; one still running makes the next refuse.
#pragma once
#include <QtCore/QString>

namespace generateur {

class TChantierCabinet {
public:
    // The building folder of the firm `racine` (absent or an empty folder), made with the parents
    // it needs, after removing what generations of that firm killed earlier left. Raises an
    // Exception (French text) when it cannot be made or another generation of that firm runs.
    explicit TChantierCabinet(const QString& racine);
    ~TChantierCabinet();
    TChantierCabinet(const TChantierCabinet&) = delete;
    TChantierCabinet& operator=(const TChantierCabinet&) = delete;

    // Where the firm is built.
    const QString& Chemin() const { return chemin_; }
    // The firm put in its place by one rename (an empty folder there is replaced), with the
    // permissions the firm's folder would have had. Raises an Exception when it cannot be.
    void Publier();

private:
    // The parent folders this made, removed while they are empty.
    void retirerParents();

    QString cible_;          // the firm's folder as the rename reaches it (a link followed)
    QString chemin_;         // the building folder
    QString premierParent_;  // the first parent folder this made (empty: none)
    unsigned modeCible_ = 0; // the firm folder's permissions
    int verrou_ = -1;        // the building folder, locked while this lives
    bool publie_ = false;
};

} // namespace generateur
