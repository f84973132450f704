// Names of the MySQL/MariaDB side of a firm's bases (schema of a Jet base, description file,
// suffixed version table), the service tables of a MySQL schema, and the test of a maintenance
// connection through the central client.
#pragma once
#include <QtCore/QString>

class TZuvDataBase;

namespace ZuvGestionBdd {
// "compta.ini" for a schema compta_..., "sepaie.ini", "dsn.ini"; another name + ".ini".
QString NomFichierDescription(const QString& NomBaseDeDonnes);
// "VERSION_" + the last "_"-separated word of the base name up to its first "." (VERSION_COMPTA).
QString ObtenirNomTableVersionAvecSuffixe(const QString& NomBase);
} // namespace ZuvGestionBdd

namespace ZuvGestionBddSQL {
// The schema of a Jet base of a dossier: prod_commun for the commons (C..., not C_PAIEZUV),
// compta_<dossier> for D_COMPTA/D_IMMO/D_REVISION, dsn_<dossier>, sepaie_<dossier>_<year> for
// D_PAIE<year>, else the base name.
QString ObtenirNomSchema(const QString& NomBaseJet, const QString& DosCode);

// Service tables of a MySQL schema, created when absent (EGestion on another engine).
// The description file is stored whole in one row, its text unchanged.
void CreerTableDescription(TZuvDataBase& ZuvDataBase, const QString& FichierDescription);
void CreerTableParametre(TZuvDataBase& ZuvDataBase);
void CreerTableModeleParam(TZuvDataBase& ZuvDataBase);
void CreerTableVersion(TZuvDataBase& ZuvDataBase, const QString& NomTableVersion);

// Opens a maintenance connection to the server through the central client; true when the server
// is MariaDB. EGestion when the client cannot be had or the connection fails.
bool ConnexionMariaDB(const QString& Login, const QString& Mdp, const QString& Serveur);
} // namespace ZuvGestionBddSQL
