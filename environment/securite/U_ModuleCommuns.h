// The firm's commons module as security and the openings see it: the commons' bases, the session's
// state (collaborator, client access, central client), the tables every program keeps open and the
// rights in memory, with the few operations those rooms call. The data module of the commons
// (environment/donnees/D_BDDCommun) is this state; it installs its creation at start-up.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QString>
#include <functional>
#include <memory>

class TZuvTable;

class TModuleCommuns {
public:
    TModuleCommuns(const TModuleCommuns&) = delete;
    TModuleCommuns& operator=(const TModuleCommuns&) = delete;
    virtual ~TModuleCommuns();

    TZuvDataBase DatabaseC_COMMUN;           // "DB_C_COMMUN"
    TZuvDataBase DatabaseTEMP;               // "DB_TEMP"
    TZuvDataBase MySQLDataBaseDB_YAV_CLIENT; // named at its first connection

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
        TableDOSSIER_SECU_EVOLUTION, TableDOSSIER_COLLABORATEUR_SECURITE, TableMENU_COMPLEMENTAIRE,
        TableDOSSIER;

    // Rights in memory, rebuilt at each opening (ChargerSecuritesEnMemoire); each has its unique
    // index active: FONCTION "PrimaryKey" (FONC_CODE), SECURITE_FONCTION "PrimaryKey"
    // (SECU_CODE;FONC_CODE), DOSSIER_COLLABORATEUR_SECURITE "COL_DOS" (COL_CODE;CAB_CODE;DOS_CODE,
    // COL_CODE trimmed), DOSSIER_SECU_EVOLUTION "SECU_EVO_DOS" (CAB_CODE;DOS_CODE;SECU_CODE).
    TMemDataSet kbmMemTableFONCTION, kbmMemTableSECURITE_FONCTION, kbmMemTableDOSSIER_COLLABORATEUR_SECURITE,
        KbmMemTableDOSSIER_SECU_EVOLUTION;
    // Reference roots of the current dossier: "PrimaryKey" (RR_CODE) and "RR_RAC" (RR_RAC, active).
    TMemDataSet kbmMemTableRACINE_REFERENCE;

    // The client company itself (not a collaborator of the firm) works in the web access.
    bool AccesClientComptaDastelWeb() const { return ModeAccesClient && !AccesCollabComptaDastelWeb; }

    // Connects the commons (configuration, engines, temporary base, the commons base with its
    // upgrade).
    virtual void InitialiserCommun() = 0;
    // Rebuilds the four rights tables in memory from the commons.
    virtual void ChargerSecuritesEnMemoire() = 0;
    // Fills EnregCabinet from CABINET; EGestion when the firm is missing.
    virtual void InitialiserCabinet(const QString& CabCode) = 0;
    // Fills EnregDossier from DOSSIER for the current firm; EGestion when the dossier is missing.
    virtual void InitialiserDossier(const QString& DosCode) = 0;
    // Forgets the dossier.
    virtual void ReinitialiserDossier() = 0;

protected:
    // The instance becomes the one ModuleCommuns answers until it is destroyed.
    TModuleCommuns();
};

// The instance; created on first use through the creation the data module installed at start-up
// (std::logic_error when nothing was installed: a start-up fault).
TModuleCommuns& ModuleCommuns();
// Whether the instance exists (without creating it).
bool ModuleCommunsCree();
// The creation of the instance, installed by the commons' data module at start-up (and at its
// creation), cleared by the environment's stop; the instance freed, the next use creates another.
void DefinirCreationModuleCommuns(std::function<TModuleCommuns&()> creation);
bool CreationModuleCommunsDefinie();
