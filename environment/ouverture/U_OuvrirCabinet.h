// Opening of "its" firm at a program's start-up: the firm and the collaborator come from the
// command line or from the login windows, the collaborator is authenticated (locally, through the
// central client, or for a client company through the web portal), then the firm's commons are
// opened for the program's applications in a wait window.
#pragma once
#include "environment/gestion/U_ContexteGestion.h"

#include <QtCore/QString>
#include <functional>

// What the interactive choice gives.
struct TInfosConnexionCabinet {
    QString CodeCabinet;
    QString CodeCollaborateur;
    QString MdpCrypte; // scrambled password
};

// What the portal's session check gives besides the common module's state.
struct TSessionPortail {
    QString DossierEnCours; // central dossier code
    QString CollabEnCours;  // collaborator of the session, upper case ("NULL": the company itself)
};

// Replacements of the login windows the opening shows (tests, automated starts); an empty hook
// leaves the window: the company login window, the firm selection window of a collaborator
// authenticated through the central client, the firm and collaborator window. Each answers true
// with the choice when accepted.
struct TCrochetsOuvrirCabinet {
    std::function<bool(bool Silencieux, QString& CodeDossierCentral)> ConnexionAccesClient;
    std::function<bool(const QString& Collaborateur, QString& CodeCabinet)> SelectionCabinet;
    std::function<bool(QString& CodeCabinet, QString& CodeCollaborateur)> ChoixCabinetCollaborateur;
};
TCrochetsOuvrirCabinet& CrochetsOuvrirCabinet();

// A firm or dossier code that comes from outside (command line, portal reply): at most 10
// characters, none of them a control character, a quote or a backslash. Raises EGestion naming
// the code otherwise.
void ValiderCodeExterne(const QString& code, const QString& nature);

// True when the commons hold no dossier of the firm.
bool CabinetSansDossier(const QString& CodeCabinet);

// Maps a central dossier code to the firm and the dossier of the commons and switches the client
// access on. Raises EGestion when no single dossier answers.
bool VerifierAccesClient(const QString& AdrCode, QString& DosCode, QString& CabCode);

// Reads the portal's session reply into the common module (production codes, the company or a
// collaborator, web user) and the trace switch. Raises EGestion for a reply that is not a JSON
// object and for a production code that is not a valid code.
TSessionPortail LireReponseSessionPortail(const QString& reponse);

class TOuvrirCabinet {
public:
    TAppli Appli = 0;

    // True when the firm is open for a collaborator; false when the user gave up or a check
    // failed, and the program is then asked to end. Errors of the commons' records and of the
    // client-access mapping (EGestion) reach the caller.
    bool Executer();

    // The interactive choice of firm and collaborator.
    bool SelectionnerCabinet(TInfosConnexionCabinet& Infos);

    // The session check by the portal's identifier ("/UUID=" and "/CNX="); the central dossier
    // code. A failure is shown, the program is asked to end and EAbort is raised.
    QString AuthentifierParUUID();

private:
    TSessionPortail session_;
    bool executer();
    bool authentifierParCabinet(const QString& codeCabinet, QString& collaborateur, bool& choixInteractif,
                                TInfosConnexionCabinet& infos);
    void lierCabinetYavClient(const QString& codeCabinet, const QString& collaborateur);
};
