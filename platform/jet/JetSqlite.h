// The store's names, literals and columns as SQLite writes them: quoted identifiers and texts, a
// column's SQLite definition from its Jet description, and the text rules a write must keep.
#pragma once
#include "platform/jet/JetTypes.h"
#include <QtCore/QString>

// A name as a quoted SQLite identifier.
QString NomSqlite(const QString& nom);
// A text as a single-quoted SQLite literal, its single quotes doubled.
QString LitteralSqlite(const QString& texte);

// Whether a column's default is a literal (a text or a number); anything else is an expression.
bool DefautLitteral(const QString& defaut);
// The SQLite definition of a column of the store, from its Jet description.
QString DefinitionColonneSqlite(const TColonneJet& col);
// The SQLite condition that a value (an SQL expression) breaks the column's text rules: longer than
// its size, or empty where a zero length is not allowed; empty when the column has none. The rules
// that the table's SQLite definition holds already (bases of an earlier format) are left out.
QString ConditionReglesTexte(const TColonneJet& col, const QString& valeur,
                             const QString& definitionTable = QString());
