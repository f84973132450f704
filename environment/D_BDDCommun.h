// The process-wide data module of the firm's commons: the commons base "DB_C_COMMUN", the
// per-user temporary base "DB_TEMP", the central database reached on first use, the collaborator
// logged in and the system account of the database servers.
#pragma once
#include "data/U_ZuvDAL.h"
#include "environment/yavclient/U_DialogueYavClientType.h"

#include <QtCore/QString>
#include <functional>

// ---- Pieces of the per-user temporary base, public for their callers and tests
// The user part of the file name: the user name without blanks, "LOCAL" when that leaves nothing.
QString PartieUtilisateurBaseTemp(const QString& utilisateur);
// Folder + "/TEMP(<user part>_<numero>).MDB".
QString CheminBaseTemp(const QString& repertoire, const QString& utilisateur, int numero);
// Host and port of a "host[:port]" server text; the port stays 0 (the engine's default) when
// absent or not a number.
void DecomposerServeurMySQL(const QString& serveur, QString& hote, int& port);

// What the module needs from the configuration windows, registered by them. Defaults: the
// numbered registry configuration must exist (it is then read by the environment loading); the
// configuration dialog is not available (nothing happens).
struct TCrochetsCommun {
    std::function<void(int numero)> ChoisirConfiguration;
    std::function<void()> ExecuterConfiguration;
};
TCrochetsCommun& CrochetsCommun();

class TDataModuleBDDCommun {
public:
    TDataModuleBDDCommun();
    ~TDataModuleBDDCommun();
    TDataModuleBDDCommun(const TDataModuleBDDCommun&) = delete;
    TDataModuleBDDCommun& operator=(const TDataModuleBDDCommun&) = delete;

    TZuvDataBase DatabaseC_COMMUN;            // "DB_C_COMMUN"
    TZuvDataBase DatabaseTEMP;                // "DB_TEMP"
    TZuvDataBase MySQLDataBaseDB_YAV_CLIENT;  // named at its first connection

    QString Collaborateur;
    int NbCollaborateurs = 0;
    bool ModeAccesClient = false;
    bool AccesCollabComptaDastelWeb = false;
    bool ServeurYavAccessible = false;
    bool ConnexionCollaborateurViaYav = false;
    bool ConnexionFenetreYavAuto = true;
    bool CommunValide = false;
    bool ModeMasque = false;
    bool ModeSilencieux = false;
    // Load-balanced terminal servers: the presence name is the user name alone.
    bool ModeLoadBalancing = false;
    // A temporary base to use instead of the per-user file (empty: the per-user file).
    QString FBaseTemp;

    // Connects the commons: configuration, engines, remote-access list, temporary base, the
    // commons base opened with its upgrade, the server check of MySQL commons, "/DOSSIER=" in
    // upper case.
    void InitialiserCommun();
    // Chooses and loads the configuration; a wrong "/CONFIG:" shows its message and asks the
    // program to end (EAbort).
    void Parametrer();

    // The collaborator through the central client, from "/UTIL=", "/PASSCRYPTE=" (or "/MDPC="),
    // "/SERVER=" and "/BASE=" (else the configured server and base).
    void ConnecterCollaborateurViaYAV();
    // Connects with what is given, else through the client's login window; failure or
    // cancellation asks the program to end (EAbort). Success writes the collaborator, the
    // scrambled password, the server and the base into the command line (a clear "/MDPC=" is
    // emptied) and fetches the system account.
    void ConnecterCollaborateurViaYAV(const QString& Utilisateur, const QString& MotDePasse, const QString& Serveur,
                                      const QString& Base);

    // Closes the central base, removes this workstation's presence row, closes the commons and
    // the temporary base (whose file is deleted unless "/NONRAZTEMP"), and forgets the running
    // applications and the current firm.
    void FermerCommun();

    // Opens "DB_TEMP" on the per-user temporary base, made from the Base folder's "TEMP.MDB"
    // when missing. A failure shows its message, asks the program to end and raises EAbort.
    void ConnexionDBTemp();
    // After writing into "DB_TEMP": the engine refreshed and the anchored tables reopened.
    void RafraichirDBTemp();
    // A collaborator "ADMIN" exists in COLLABORATEUR of the commons.
    bool AdminExiste();
    // File of the temporary base (empty while "DB_TEMP" has no engine).
    QString ObtenirFicBaseTemp() const;

    // The central database, connected with the system account on first use. Failures raise
    // EGestion with the texts users see.
    TZuvDataBase& _MySQLDataBaseDB_YAV_CLIENT();
    void FermerCommunMySQL();

    // System account of the database servers: from "/UTIL_SQL=" and "/MDPC_SQL=", else from the
    // central client; fetched once. Raises EGestion when it cannot be had. Never logged.
    TZuvConnexionSysteme GetCompteSysteme();
    // Forgets the account (a new firm, tests).
    void OublierCompteSysteme() { compteSysteme_ = {}; }

    // Whether the central database's server answers: sets ServeurYavAccessible and writes the
    // reason of a negative answer to the error log.
    bool VerifierServeurYav();

private:
    TZuvConnexionSysteme compteSysteme_;
    QString ficBaseTemp_;
};

// The instance, created on first use.
TDataModuleBDDCommun& DataModuleBDDCommun();
// Whether the instance exists (without creating it).
bool DataModuleBDDCommunCree();
// Frees the instance (end of the process, tests).
void LibererDataModuleBDDCommun();
