// Opening of the firm's databases: the engine chosen from the base name and the configured
// servers, the local copy of the shipped common reference bases, the structure file, the version
// check and the upgrade, then the opening of the component.
#pragma once
#include <QtCore/QString>
#include <functional>

class TZuvDataBase;
class TZuvDAL;
struct TClasseMoteur;

// ---- Services of the dossier databases and of the common data module, registered by those
// units. Until they are, the answers are the documented "not available" ones.

// Whether the dossier's base is on the dossiers server; default false (the dossier's files).
using TBaseDossierSurServeur = std::function<bool(const QString& nomBase, const QString& codeDossier)>;
void DefinirBaseDossierSurServeur(TBaseDossierSurServeur f);
// Name under which an engine knows a base; default: the base name (file name without extension).
using TNomSchemaBase = std::function<QString(TZuvDAL& moteur, const QString& nomBase, const QString& codeCabinet,
                                             const QString& codeDossier)>;
void DefinirNomSchemaBase(TNomSchemaBase f);
// System account of the database servers, for every server connection (bases, the dossiers
// server's administration, the configuration window); default: none (empty login and password).
struct TCompteSystemeBDD {
    QString Login, Password;
};
using TCompteSystemeServeurs = std::function<TCompteSystemeBDD()>;
void DefinirCompteSystemeServeurs(TCompteSystemeServeurs f);
bool CompteSystemeServeursDefini();
// The system account as the registered reader gives it (its failures pass on).
TCompteSystemeBDD CompteSystemeServeurs();

// ---- Pieces of the opening, public for their callers and tests

// Base name of a path: the file name without extension, upper case ("d_compta.mdb" -> "D_COMPTA").
QString NomBaseInitBDD(const QString& chemin);
// Host and port of a "host[:port]" server text; the port stays 0 (the engine's default) when
// absent or not a number.
void DecomposerServeurMySQL(const QString& serveur, QString& hote, int& port);
// Server address of a base: the dossiers server for a name beginning with "D", else the commons.
QString AdresseServeurBase(const QString& nomBase);
// Engine class for a base: "C_PLAQCD" and "C_GRCD" SQLite, "C_PAIECD" Jet, any other the class of
// its server address (blank: Jet, "HTTP...": the remote data service, else MySQL); a MySQL
// dossier base ("D...") whose dossier has no base on the server stays on Jet.
const TClasseMoteur* ClasseMoteurBase(const QString& nomBase, const QString& codeDossier);
// The description file of a server base, in the Base folder, named after the base's schema:
// "compta.ini" for D_COMPTA, "sepaie.ini" for a payroll vintage D_PAIE<year>.
QString FichierDescriptionBase(const QString& nomBase);
// The application's local folder: the user's application-data folder +
// "/DAREDUDARERA/ComptabiliteVantor" (accounting running) or "/DAREDUDARERA/SalaireVantor" (payroll).
QString RepertoireAppDataApplication(bool creer);
// Path a common reference base ("...CD.MDB", "...CD.DB") opens from: the "/REPCOMMUNCD=" folder,
// else a copy in the local folder refreshed when its MD5 differs (unless "/BASECDLOCALE-" or a
// commons folder inside the user's profile); the shipped file when the copy cannot be made.
QString CheminBaseReference(const QString& chemin);
// Set once the client-access structure warning has been shown.
extern bool AvertissementStructureAffiche;

// ---- Where a base lives

// A base of the firm as the openings, the upgrade engine, the security checks and the coded
// steps see it, decided in this one place: its name, the dossier's codes (those given, else those
// of the folder that holds a dossier base), the engine that opens it, and the server that serves
// it when it is a schema of a server rather than a file.
struct TEmplacementBase {
    QString NomBase;                       // upper case, without extension ("D_COMPTA", "D_PAIE2019")
    QString CodeCabinet, CodeDossier;
    const TClasseMoteur* Classe = nullptr; // nullptr: no engine known for it
    QString Serveur;                       // the address of its server; empty for a file
    bool SurServeur() const { return !Serveur.isEmpty(); }
};
TEmplacementBase EmplacementBase(const QString& Chemin, const QString& CodeCabinet = QString(),
                                 const QString& CodeDossier = QString());
// The firm and dossier codes of the folder that holds a base ("1 0042" or "10042"): false, both
// empty, for a path without folder.
bool CodesDossierDuChemin(const QString& Chemin, QString& CodeCabinet, QString& CodeDossier);

// ---- Openings

void InitBDD(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion,
             const QString& MotDePasse = QString(), const QString& CodeCabinet = QString(),
             const QString& CodeDossier = QString(), bool DepuisInitBDDDossier = false);
// InitBDD without version check or password, of a base file the caller has just found: `Fichier`
// is the exact path of an existing file, which a file engine opens without looking it up again.
void InitBDDFichierTrouve(TZuvDataBase* DataBase, const QString& Fichier, const QString& CodeCabinet,
                          const QString& CodeDossier);
void InitBDDAvecMiseAJour(TZuvDataBase* DataBase, const QString& Chemin);
// Any failure is reported, then the program ends (EAbort after the end request).
void InitBDDOuQuitter(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion);
// A local Jet base: "Connexion JET !" in the error log, then InitBDD; failures pass on.
void InitBDDJet(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion);
// A local Jet base with the recovery dialog on failure (retry starts the program again; both
// answers end this run).
void InitBDDLocale(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion);

// Runs the SQL on the named base (unless the caller already did), then, when the commons are a
// replica ("Replicas" in their folder, no data server), on the same base of the source commons
// two folders up ("DB_C_COMMUN": C_COMMUN.MDB, "DB_C_COMPTA": C_COMPTA.MDB; other bases: only
// the first run). A missing source raises EGestion.
void ExecuterSQLCommunEtOrigine(const QString& nomBase, const QString& sql, bool dejaExecute = false);

// Makes InitBDD (without version check) the opening the upgrade engine uses for its components.
void EnregistrerOuvertureInitBDD();
