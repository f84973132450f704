// The dossier databases: whether a dossier is on the dossiers server (what the rule of
// miseajour/U_EmplacementBase asks), the engine of an application's dossier bases, the preparation
// of a dossier's base files from the Base folder's models, the creation of a dossier's schema on
// the server, and the opening and closing of a dossier across the application data modules.
#pragma once
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_DatesExercice.h"
#include "environment/miseajour/U_EmplacementBase.h"

#include <QtCore/QString>
#include <functional>
#include <memory>

class TZuvDataBase;
class TZuvDAL;
struct TClasseMoteur;

// What the dossier opening needs from the other application data modules, registered by them. A
// missing opening of a data module raises EGestion "not available"; a missing closing does nothing.
struct TCrochetsBasesDossier {
    // Fixed-assets and review-guide data modules: the dossier opening (code,
    // VerifierReparerCompacterSiBesoin) and the closing.
    std::function<void(const QString&codeDossier, bool verifier)> OuvrirDossierImmo, OuvrirDossierGuideRev;
    std::function<void()> FermerDossierImmo, FermerDossierGuideRev;
    // Payroll data module: the opening (code, Script, VerifierReparerCompacterSiBesoin; true when
    // opened), the closing and the vintage (0: not set).
    std::function<bool(const QString& codeDossier, bool script, bool verifier)> OuvrirDossierPaie;
    std::function<void()> FermerDossierPaie;
    std::function<int()> MillesimePaie;
    // Latest payroll vintage among the dossier folder's payroll files under RepPaie (folder name;
    // 0 when none), the social year of a period of a vintage, and the vintage the payroll data
    // module opens next. Unset: 0, no period (both dates 0), nothing done.
    std::function<int(const QString& repertoireDossier)> DernierMillesimePaie;
    std::function<TPeriode(int periode, int millesime)> AnneeSociale;
    std::function<void(int millesime)> DefinirMillesimePaie;
    // First and last day of a payroll period of the open vintage. Unset: no period (both 0).
    std::function<TPeriode(int periode)> BornesPeriodePaie;
};
TCrochetsBasesDossier& CrochetsBasesDossier();

// Registers the dossier bases' answers with the database opening (where a dossier base is, the
// schema name of a base).
void EnregistrerBasesDossier();

// The commons are files (no commons server).
bool SansServeurCommuns();
// The commons are a MySQL base.
bool CommunsSurServeurSQL();
// The component's engine is MySQL, or the remote data service on a MySQL base; a component
// without engine raises EGestion.
bool EstBaseSQL(TZuvDataBase& DataBase);
// A new component on a schema of the dossiers server (host and port of AdrSrvDossiers), with the
// system account and the Base folder; not connected.
std::unique_ptr<TZuvDataBase> CreerComposantServeurDossiers(const QString& Schema);
// The dossier has its accounting base on the dossiers server; without code, the open dossier
// (EGestion when none is open).
bool DossierSurServeurSQL(const QString& CodeDossier);
// DossierSurServeurSQL for the accounting bases (D_COMPTA, D_IMMO, D_REVISION); false for any
// other base.
bool BaseDossierSurServeur(const QString& NomBase, const QString& CodeDossier);
// The name under which an engine knows a base.
QString NomSchemaBase(TZuvDAL& Moteur, const QString& NomBase, const QString& CodeCabinet,
                      const QString& CodeDossier);
// Where a base of the dossier lives as a file; Exception for a name no rule knows.
QString CheminBaseDossier(const QString& NomBase, const QString& CodeCabinet, const QString& CodeDossier);
bool BaseExiste(const QString& NomBase, const QString& CodeCabinet, const QString& CodeDossier);
// The engine class for the dossier's bases of the applications (empty Applis: the running ones):
// the rule of U_EmplacementBase for the application's reference base (D_COMPTA.MDB under RepCompta
// with accounting, the payroll vintages under RepPaie with payroll); a MySQL dossiers server and
// neither application raise EGestion. DossierPaie is the dossier's payroll folder when the caller
// has already resolved it.
const TClasseMoteur* TypeMoteurDossier(const QString& CodeDossier, TAppli Applis,
                                       const TEmplacementDossier* DossierPaie = nullptr);

// Prepares the dossier's base file (folder, copy of the model, password) and opens it through the
// dossier opening with its password checks, at the location its folder gives it (NomBase "D_PAIE":
// the payroll data module's vintage); true when opened.
bool OuvrirBaseDossier(const QString& CodeCabinet, const QString& CodeDossier, const QString& Racine,
                       const QString& NomBase, TZuvDataBase& DataBase, bool VerifierVersion);
bool OuvrirBaseDossier(const TEmplacementDossier& Emplacement, const QString& NomBase, TZuvDataBase& DataBase,
                       bool VerifierVersion);
// The same at the location its caller resolved in the folder (Emplacement.Base of
// FichierBaseDossier), taken as it is.
bool OuvrirBaseDossier(const TEmplacementDossier& Emplacement, const TEmplacementBase& Base,
                       TZuvDataBase& DataBase, bool VerifierVersion);
// The file of a dossier base in its folder: "D_PAIE<vintage>.MDB" for "D_PAIE" (the payroll data
// module's vintage; EGestion when there is none), else the name as given.
QString FichierBaseDossier(const QString& NomBase);
// Copies the accounting bases missing from the dossier's folder from the Base folder.
void CompleterBasesDossier(const QString& CodeCabinet, const QString& CodeDossier);
// Creates the dossier's schema on the dossiers server through the central client, then marks the
// dossier as migrated.
void CreerBaseDossierSQL(const QString& CodeDossier);
void MarquerDossierMigre(const QString& CodeCabinet, const QString& CodeDossier);

// Opens the dossier in the data modules of the applications (empty Applis: the running ones).
void OuvrirDossierGeneral(const QString& CodeDossier, TAppli Applis = 0, bool Script = false,
                          bool OuvrirDossierQuorel = false, bool LeverErreurSiPasOuvert = true,
                          bool VerifierReparerCompacterSiBesoin = false, bool CreerBaseSQLSiMigre = false);
void FermerDossierGeneral(TAppli Applis = 0);
// Adds the letters of the applications to DOS_APPLI of the dossier's row.
void MettreAJourApplisDossier(const QString& CodeCabinet, const QString& CodeDossier, TAppli Applis);
