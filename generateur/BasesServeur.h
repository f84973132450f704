// The generated firm's bases copied to the MariaDB server (schemas made again from the firm's
// description, then filled with the rows of the generated Jet bases).
#pragma once
#include "generateur/GenerateurCabinet.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace generateur {

struct TBaseACopier {
    QString famille;    // "C_COMMUN", "D_COMPTA"...
    QString fichier;    // the generated Jet base
    QString motDePasse; // its Jet password, if any
};

// The bases into one schema (dropped and made again, its comment `marque` when given): each
// base's VERSION table becomes "VERSION_<last word of its name>", as the program reads it on a
// server; a table several bases describe is one table, their columns joined and rows merged.
void CopierBasesSurServeur(const TConnexionMariaDB& serveur, const QList<TBaseACopier>& bases,
                           const QString& schema, const QString& marque = QString());

// The dossier's web copy (schema dropped and made again, its comment `marque` when given): the
// web family's tables, filled from the dossier's accounting base with the local keys in their
// "_MDB" columns.
void PublierCopieWeb(const TConnexionMariaDB& serveur, const QString& fichierCompta,
                     const QString& motDePasse, const QString& schema, const QString& marque = QString());

// The program names a dossier's schemas on a server after the dossier code alone ("d_<dossier>",
// "compta_<dossier>") and the commons "prod_commun": two firms on one server would share them.
// The generator writes in each schema's comment the firm it made it for: this machine and the
// firm's folder.
QString MarqueCabinet(const QString& racine);
// Refuses (Exception, French text) when one of the schemas exists on the server for another firm
// that still exists (another folder of this machine holding a firm, or another machine); a schema
// without a mark, or that of a firm since removed or of this folder, is free to be made again.
void VerifierSchemasLibres(const TConnexionMariaDB& serveur, const QStringList& schemas,
                           const QString& racine);
// Drops those of the schemas that bear the mark `marque` (made for that firm): what a generation
// that could not be finished made on the server.
void SupprimerSchemasMarques(const TConnexionMariaDB& serveur, const QStringList& schemas,
                             const QString& marque);

} // namespace generateur
