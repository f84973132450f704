// Pieces shared by the data modules of the product line's other applications (fixed assets,
// review guide, plaquette): their tables, the traced openings, the version table names, the
// engine of a firm base beside the commons and the opening of a dossier base beside the
// accounting one.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"

#include <QtCore/QString>
#include <memory>

// A table of a logical base on an index; a named index other than the primary one is chosen once
// the table is open (the structure's indexes are known then).
std::unique_ptr<TZuvTable> NouvelleTableAppli(const QString& base, const QString& table, const QString& index,
                                              TZuvModeChargement mode = mcPartiel);
// Opens a closed table (FastOpen when rapide, else Open), traced "Ouverture table "<table>"" under
// libelle, then chooses its named index. An open table is left as it is.
void OuvrirTableAppli(TZuvTable& table, const QString& libelle, bool rapide);

// The version table of a base: the suffixed name on a MySQL engine ("VERSION_GRPERS"), else "VERSION".
QString NomTableVersionAppli(const TZuvDataBase& base, const QString& nomBase);
bool MoteurEstDuGenre(const TZuvDataBase& base, TGenreMoteur genre);

// A firm base beside the commons: the engine of the commons address, sharing the common module's
// connection, and its version table name.
void MoteurBaseCommunAppli(TZuvDataBase& base, const QString& nomBase);

// Opens the current dossier's base `fichier` ("D_IMMO.MDB") for an application: "Dossier de
// comptabilité non ouvert !" without a dossier, the application added to the dossier's row, the
// engine of the dossier bases sharing the accounting base's connection when it has an engine, the
// version table, then the dossier opening of the base. EGestion when the base does not open.
void OuvrirBaseDossierAppli(TZuvDataBase& base, const QString& fichier, TAppli appli);
