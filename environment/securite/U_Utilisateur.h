// Presence of workstations: rows of UTILISATEUR in the commons ("DB_C_COMMUN", one per running
// application) and in the open dossier's base ("DB_D_COMPTA"). Other workstations read them to
// list who is connected; stale rows are purged by whoever connects next.
#pragma once
#include "environment/gestion/U_ContexteGestion.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>

class QTimer;
class TCleValeur;
struct TZuvInfosUtilisateur;

// Rows older than this are stale and deleted at the next connection.
inline constexpr int HeuresConnexionPerimee = 12;
// A dossier row refreshed within this many seconds counts as a connected user.
inline constexpr int SecondesConnexionActive = 135;
// Interval at which an open dossier refreshes its row.
inline constexpr int SecondesRafraichissementConnexion = 60;

// Presence name of a workstation and user, at most 30 characters, trimmed: the user alone in
// load-balancing mode, else the first 15 characters of the computer name ("#AC" for a client
// access) + "@" + the user.
QString NomConnexionPour(const QString& ordinateur, const QString& utilisateur, bool loadBalancing,
                         bool accesClient);
// Application letter of the commons row ("C", "I", "P", "O"); empty for the other applications.
QString LettreAppliConnexion(TListeAppli appli);

// Whether the workstations are load-balanced terminal servers (the common data module's flag).
bool EstModeLoadBalancing();

class TConnexionUtilisateur {
public:
    // The presence name of this workstation and user.
    static QString NomConnexion();
    // Display information of the collaborator: from the central client for a firm tied to it
    // (when its server answers and the login succeeds), else initials from the collaborator's
    // label (the user name in client-access mode). A collaborator missing from COLLABORATEUR
    // raises EGestion.
    static TZuvInfosUtilisateur RecupererInfosUtilisateur();
};

class TConnexionCommun : public TConnexionUtilisateur {
public:
    // Only in the accounting and payroll executables: the row of the accounting (or client
    // portal) application, else of the payroll.
    static void ConnecterUtilisateur();
    static void DeConnecterUtilisateur();
    // Purges stale rows and writes this workstation's row of the application; data-layer errors
    // reach the caller.
    static bool ConnexionUtilisateur(TListeAppli appli);
    // Deletes this workstation's rows of the application ("C" and "O" for the accounting).
    static void DeconnexionUtilisateur(TListeAppli appli);
};

class TConnexionDossier : public TConnexionUtilisateur {
public:
    // Dossier-side operations never raise: errors are traced and the operation gives up.
    static void ConnecterUtilisateur();
    static void DeConnecterUtilisateur();
    static void DeConnecterUtilisateur(const QString& NomUtilisateur);
    // The sign of life of an open dossier.
    static void MAJConnexion();
    // Other users connected to the open dossier; with AfficherErreur the list is shown. A
    // dossier that is not open answers false (its base is not opened here).
    static bool VerifierUtilisateursConnectes(bool AfficherErreur, bool DossierOuvert,
                                              const QString& CodeCabinet, const QString& CodeDossier);
    // Every other row: value "2" for a client-access row, "1" otherwise; nullptr when none.
    static std::unique_ptr<TCleValeur> RecupererListeUtilisateursConnectes();
    // Whether a client-access user is connected to the open dossier.
    static bool RecupererUtilisateursDastelConnecte();
};

// Refreshes the open dossier's presence row every SecondesRafraichissementConnexion seconds while
// it lives (needs an event loop).
class TRafraichissementConnexionDossier : public QObject {
public:
    explicit TRafraichissementConnexionDossier(QObject* parent = nullptr);
    ~TRafraichissementConnexionDossier() override;
    int Intervalle() const;

private:
    QTimer* timer_;
};
