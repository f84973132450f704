// The process-wide data module of the firm's commons: the commons base "DB_C_COMMUN", the
// per-user temporary base "DB_TEMP", the central database reached on first use, the collaborator
// logged in and the system account of the database servers.
#pragma once
#include "environment/securite/U_ModuleCommuns.h"
#include "environment/yavclient/U_DialogueYavClientType.h"
#include "platform/Verrous.h"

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

// The presence row of this workstation follows the active window: its caption and component name,
// or "busy" while a wait window is active. Nothing for a window without caption, nor when the
// running applications have neither accounting nor payroll.
void MettreAJourPresenceFenetre(QWidget* fenetre);
// Installs MettreAJourPresenceFenetre on every change of the active window (once per process).
void InstallerCrochetPresence();
bool CrochetPresenceInstalle();

// The commons module: its state (U_ModuleCommuns) and what opens, connects and closes the commons.
class TDataModuleBDDCommun : public TModuleCommuns {
public:
    TDataModuleBDDCommun();
    ~TDataModuleBDDCommun() override;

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
    void ChargerSecuritesEnMemoire() override;
    // Fills EnregCabinet from CABINET; EGestion when the firm is missing.
    void InitialiserCabinet(const QString& CabCode) override;
    // Fills EnregDossier from DOSSIER for the current firm; EGestion when the dossier is missing.
    void InitialiserDossier(const QString& DosCode) override;
    // Forgets the dossier.
    void ReinitialiserDossier() override;
    // Reference roots of the current dossier's reference plan (empty without dossier).
    void ChargerKbmMemTableRACINE_REFERENCE();
    // Filing plan of the GED: a row for a function (added when missing), and its folder.
    void AjouterPlanClassement(const QString& FoncCode);
    void ModifierPlanClassement(const QString& FoncCode, const QString& ArbogedCh, int ArbogedID,
                                bool PcModeAuto);
    // Connects the commons: configuration, engines, remote-access list, temporary base, the
    // commons base opened with its upgrade, the server check of MySQL commons, "/DOSSIER=" in
    // upper case.
    void InitialiserCommun() override;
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
    void ConnecterCollaborateurViaYAV(const QString& Utilisateur, const QString& MotDePasse,
                                      const QString& Serveur, const QString& Base);

    // Closes the central base, removes this workstation's presence row, closes the commons and
    // the temporary base (whose file is deleted unless "/NONRAZTEMP"), and forgets the running
    // applications and the current firm.
    void FermerCommun();

    // Opens "DB_TEMP" on the per-user temporary base, made from the Base folder's "TEMP.MDB"
    // when missing: the first of the ten numbers no other running instance holds, taken under a
    // lock kept until the module closes it (two instances started together take two numbers).
    // A failure shows its message, asks the program to end and raises EAbort. Freed while a signal
    // stops the program, the module removes the base (unless kept on purpose).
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
    // Where the account GetCompteSysteme gives comes from, as a server's refusal names it: the
    // command line's "/UTIL_SQL=<login> et /MDPC_SQL=", or the central client.
    QString OrigineCompteSysteme() const;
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

    // Closes "DB_TEMP", removes its file when asked, and lets go of the run's lock on it.
    void libererBaseTemp(bool supprimer);
    // The temporary base is the run's own (neither a configured base nor kept by "/NONRAZTEMP").
    bool baseTempSupprimable() const;

    TZuvConnexionSysteme compteSysteme_;
    QString ficBaseTemp_;
    VerrouFichier verrouBaseTemp_; // the run's hold on its temporary base's number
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
