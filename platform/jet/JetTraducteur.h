// Translation of Jet SQL into the SQLite dialect of the Jet store. The statement is read by a
// tokenizer (quoted literals, [names], #dates#) into a tree of items per parenthesis level, so
// that nothing inside a literal is ever rewritten.
#pragma once
#include "platform/jet/JetTypes.h"
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// What the translator knows of the base: Jet type of each column, by upper-cased table and
// column names.
struct TSchemaJet {
    QHash<QString, QHash<QString, TTypeJet>> tables;
    TTypeJet typeColonne(const QString& tableMaj, const QString& colonneMaj) const;
};

enum class TOrdreJet {
    Select,
    Insert,
    Update,
    Delete,
    CreerTable,
    CreerIndex,
    SupprimerTable,
    SupprimerIndex,
    ModifierTable,
    SupprimerColonne,
    ModifierColonne,
    Autre
};

struct TTraductionJet {
    QByteArray sql; // SQLite text, UTF-8
    TOrdreJet ordre = TOrdreJet::Autre;
    QList<TTypeJet> typesSelection; // SELECT: Jet type of each listed expression (Inconnu: unknown)
    // DDL: the table concerned and, for CREATE TABLE / ALTER TABLE ADD, the new columns.
    QString table;
    QList<TColonneJet> colonnes;
    QStringList colonnesCle; // CREATE INDEX ... WITH PRIMARY / ADD CONSTRAINT ... PRIMARY KEY: its columns
};

// A name as a quoted SQLite identifier.
QString NomSqlite(const QString& nom);
// A text as a single-quoted SQLite literal, its single quotes doubled.
QString LitteralSqlite(const QString& texte);

// The SQLite definition of a column of the store, from its Jet description.
QString DefinitionColonneSqlite(const TColonneJet& col);
// The SQLite condition that a value (an SQL expression) breaks the column's text rules: longer than
// its size, or empty where a zero length is not allowed; empty when the column has none. The rules
// that the table's SQLite definition holds already (bases of an earlier format) are left out.
QString ConditionReglesTexte(const TColonneJet& col, const QString& valeur,
                             const QString& definitionTable = QString());

// Deepest nesting of parentheses (groups and function calls) a statement may have.
inline constexpr int ProfondeurMaxJet = 200;

// Translates one Jet statement; raises EJetStore (category Syntaxe) on text it cannot read or
// nested deeper than ProfondeurMaxJet.
TTraductionJet TraduireJet(const QString& jet, const TSchemaJet& schema);
