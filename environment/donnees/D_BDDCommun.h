// The process-wide data module of the firm's commons: the commons base "DB_C_COMMUN", the
// per-user temporary base "DB_TEMP", the central database reached on first use, the collaborator
// logged in and the system account of the database servers.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_DialogueYavClientType.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QString>
#include <functional>
#include <memory>

class QWidget;
class TAttente;
class TZuvTable;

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
// configuration dialog is not available (nothing happens). The sheet loader keeps the name of the
// common base that the commons opening gives it (nothing without it).
struct TCrochetsCommun {
    std::function<void(int numero)> ChoisirConfiguration;
    std::function<void()> ExecuterConfiguration;
    std::function<void(const QString& nom)> NomBaseCommuneEtats;
};
TCrochetsCommun& CrochetsCommun();

// The presence row of this workstation follows the active window: its caption and component name,
// or "busy" while a wait window is active. Nothing for a window without caption, nor when the
// running applications have neither accounting nor payroll.
void MettreAJourPresenceFenetre(QWidget* fenetre);
// Installs MettreAJourPresenceFenetre on every change of the active window (once per process).
void InstallerCrochetPresence();
bool CrochetPresenceInstalle();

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
    int NbRacineReference = 0;
    bool GenerationEcritureLocale = false;
    bool VerifierXumActif = false;
    QString CodeDossierAccesClient, MDPAccesClient, CodeCabProdDeYavClient, CodeDosProdDeYavClient;
    int WebUserId = -1;

    // Records of the current firm and dossier (kept in the management context).
    TEnregCabinet& EnregCabinet() { return ContexteGestion().EnregCabinet; }
    TEnregDossier& EnregDossier() { return ContexteGestion().EnregDossier; }

    // Tables of the commons every program keeps open (on "DB_C_COMMUN").
    std::unique_ptr<TZuvTable> TablePLAN_CLASSEMENT, TableCABINET, TableIDENTITE, TableCOLLABORATEUR,
        TablePARITES_JOUR, TableINST_FONCTION, TablePLAN_REFERENCE, TableFONCTION, TableSECURITE_FONCTION,
        TableDOSSIER_SECU_EVOLUTION, TableDOSSIER_COLLABORATEUR_SECURITE, TableMENU_COMPLEMENTAIRE, TableDOSSIER;

    // Rights in memory, rebuilt at each opening (ChargerSecuritesEnMemoire); each has its unique
    // index active: FONCTION "PrimaryKey" (FONC_CODE), SECURITE_FONCTION "PrimaryKey"
    // (SECU_CODE;FONC_CODE), DOSSIER_COLLABORATEUR_SECURITE "COL_DOS" (COL_CODE;CAB_CODE;DOS_CODE,
    // COL_CODE trimmed), DOSSIER_SECU_EVOLUTION "SECU_EVO_DOS" (CAB_CODE;DOS_CODE;SECU_CODE).
    TMemDataSet kbmMemTableFONCTION, kbmMemTableSECURITE_FONCTION, kbmMemTableDOSSIER_COLLABORATEUR_SECURITE,
        KbmMemTableDOSSIER_SECU_EVOLUTION;
    // Reference roots of the current dossier: "PrimaryKey" (RR_CODE) and "RR_RAC" (RR_RAC, active).
    TMemDataSet kbmMemTableRACINE_REFERENCE;

    // The module's wait window of the commons opening ("Patientez...", "Ouverture des communs...").
    std::unique_ptr<TAttente> AttenteOuvrirCommun;

    // Opens the commons for a firm, a collaborator and a set of applications: the tables, the
    // firm record, the rights in memory, the PDF protection of the firm and the presence row.
    // With a wait component (or ModeSilencieux) the opening runs at once; otherwise in the
    // module's own wait window, which shows a failure once (EAbort then reaches the caller).
    // A firm missing from CABINET raises EGestion.
    void OuvrirCommunGeneral(const QString& CabCode, const QString& ColCode, TAppli Appli,
                             TAttente* AttenteOuverture = nullptr);
    // The opening itself, moving W's progress when given.
    void AttenteOuvrirCommunSurTraitement(TAttente* W);
    // Rebuilds the four rights tables in memory from the commons.
    void ChargerSecuritesEnMemoire();
    // Fills EnregCabinet from CABINET; EGestion when the firm is missing.
    void InitialiserCabinet(const QString& CabCode);
    // Fills EnregDossier from DOSSIER for the current firm; EGestion when the dossier is missing.
    void InitialiserDossier(const QString& DosCode);
    // Forgets the dossier.
    void ReinitialiserDossier();
    // Reference roots of the current dossier's reference plan (empty without dossier).
    void ChargerKbmMemTableRACINE_REFERENCE();
    // Filing plan of the GED: a row for a function (added when missing), and its folder.
    void AjouterPlanClassement(const QString& FoncCode);
    void ModifierPlanClassement(const QString& FoncCode, const QString& ArbogedCh, int ArbogedID, bool PcModeAuto);
    // The client company itself (not a collaborator of the firm) works in the web access.
    bool AccesClientComptaDastelWeb() const { return ModeAccesClient && !AccesCollabComptaDastelWeb; }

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
    void creerTables();
    void ouvrirTable(TZuvTable& table, TAttente* W);
    void appliquerProtectionPDF();
    void enregistrerVersionProduit();
    void verifierLiaisonXum();

    TZuvConnexionSysteme compteSysteme_;
    QString ficBaseTemp_;
};

// The instance, created on first use.
TDataModuleBDDCommun& DataModuleBDDCommun();
// Whether the instance exists (without creating it).
bool DataModuleBDDCommunCree();
// Start-up: the hooks through which the opening, the environment loading, the central client and
// the accounting parameters reach the module (the module installs the first three itself when
// created).
void EnregistrerDataModuleBDDCommun();
// Frees the instance (end of the process, tests).
void LibererDataModuleBDDCommun();
