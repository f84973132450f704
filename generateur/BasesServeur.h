// The generated firm's bases copied to the MariaDB server (schemas made again from the firm's
// description, then filled with the rows of the generated Jet bases).
#pragma once
#include "generateur/GenerateurCabinet.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace generateur {

struct TBaseACopier {
    QString famille;    // "C_COMMUN", "D_COMPTA"...
    QString fichier;    // the generated Jet base
    QString motDePasse; // its Jet password, if any
};

// The bases into one schema (dropped and made again): each base's VERSION
// table becomes "VERSION_<last word of its name>", as the program reads it on a server.
void CopierBasesSurServeur(const TConnexionMariaDB& serveur, const QList<TBaseACopier>& bases, const QString& schema);

// The dossier's web copy (schema dropped and made again): the web family's tables, filled from
// the dossier's accounting base with the local keys in their "_MDB" columns.
void PublierCopieWeb(const TConnexionMariaDB& serveur, const QString& fichierCompta, const QString& motDePasse,
                     const QString& schema);

} // namespace generateur
