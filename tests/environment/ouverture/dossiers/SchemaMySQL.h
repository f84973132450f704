// A MySQL schema made from a base family described for the structure files (tables with columns
// "NAME:TYPE[:SIZE]" separated by blanks and keys "A;B"), on the private MariaDB server, with the
// generator's column types.
#pragma once
#include "data/U_AccesMoteur.h"
#include "generateur/StructuresCabinet.h"

#include <QtCore/QStringList>

namespace test {

// Drops and makes the schema again with the tables (each with `nom`, `colonnes`, `cle`).
template <class Tables> void creerSchemaMySQL(TZuvDAL& admin, const QString& schema, const Tables& tables) {
    AccesMoteur::Executer(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
    AccesMoteur::Executer(admin, QStringLiteral("CREATE DATABASE ") + schema);
    for (const auto& t : tables)
        AccesMoteur::Executer(admin, generateur::CreationTableMySQL({t.nom, t.colonnes, t.cle}, schema));
}

} // namespace test
