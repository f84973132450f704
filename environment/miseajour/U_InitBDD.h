// Opening of the firm's databases: the engine of where the base lives (U_EmplacementBase), the
// local copy of the shipped common reference bases, the structure file, the version check and the
// upgrade, then the opening of the component.
#pragma once
#include "environment/miseajour/U_EmplacementBase.h"

#include <QtCore/QString>
#include <functional>

class TZuvDataBase;
class TZuvDAL;
struct TClasseMoteur;

// ---- Services of the dossier databases and of the common data module, registered by those
// units. Until they are, the answers are the documented "not available" ones.

// Name under which an engine knows a base; default: the base name (file name without extension).
using TNomSchemaBase = std::function<QString(TZuvDAL& moteur, const QString& nomBase,
                                             const QString& codeCabinet, const QString& codeDossier)>;
void DefinirNomSchemaBase(TNomSchemaBase f);
// System account of the database servers, for every server connection (bases, the dossiers
// server's administration, the configuration window); default: none (empty login and password).
struct TCompteSystemeBDD {
    QString Login, Password;
    // Where the account comes from, as a refusal names it ("/UTIL_SQL= et /MDPC_SQL= de la ligne de
    // commande"...); empty when unknown.
    QString Origine;
};
using TCompteSystemeServeurs = std::function<TCompteSystemeBDD()>;
void DefinirCompteSystemeServeurs(TCompteSystemeServeurs f);
bool CompteSystemeServeursDefini();
// The system account as the registered reader gives it (its failures pass on).
TCompteSystemeBDD CompteSystemeServeurs();

// ---- Pieces of the opening, public for their callers and tests

// Host and port of a "host[:port]" server text (a query after "?" left aside); the port stays 0
// (the engine's default) when absent or not a number.
void DecomposerServeurMySQL(const QString& serveur, QString& hote, int& port);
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

// ---- Openings

// The base of the path at the location EmplacementBase gives it (with the codes given).
void InitBDD(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion,
             const QString& MotDePasse = QString(), const QString& CodeCabinet = QString(),
             const QString& CodeDossier = QString(), bool DepuisInitBDDDossier = false);
// The base at the location its opener resolved: a component that has an engine keeps it (the
// upgrade then works where that engine reaches the base).
void InitBDD(TZuvDataBase* DataBase, const TEmplacementBase& Emplacement, bool VerifierVersion,
             const QString& MotDePasse = QString());
// InitBDD without version check or password, of a base file the caller has just found: `Fichier`
// is the exact path of an existing file, which a file engine opens without looking it up again.
void InitBDDFichierTrouve(TZuvDataBase* DataBase, const QString& Fichier, const QString& CodeCabinet,
                          const QString& CodeDossier);
void InitBDDAvecMiseAJour(TZuvDataBase* DataBase, const QString& Chemin);
// Any failure is reported, then the program ends (EAbort after the end request).
void InitBDDOuQuitter(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion);
// A local Jet base: "Connexion JET !" in the error log, then InitBDD; failures pass on.
void InitBDDJet(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion);
// A local Jet base with the recovery dialog on failure (retry starts the program again,
// RelancerProgramme; both answers end this run). A scheduled run started again so takes its
// script's second "Réessayer" as "Annuler", the log saying why: it starts again at most once.
void InitBDDLocale(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion);

// Runs the SQL on the named base (unless the caller already did), then, when the commons are a
// replica ("Replicas" in their folder, no data server), on the same base of the source commons
// two folders up ("DB_C_COMMUN": C_COMMUN.MDB, "DB_C_COMPTA": C_COMPTA.MDB; other bases: only
// the first run). A missing source raises EGestion.
void ExecuterSQLCommunEtOrigine(const QString& nomBase, const QString& sql, bool dejaExecute = false);

// Makes InitBDD (without version check) the opening the upgrade engine uses for its components.
void EnregistrerOuvertureInitBDD();
