// What the translator of the Jet store reads and gives: the Jet types of a base's columns, and one
// statement translated into SQLite's dialect with what it changes.
#pragma once
#include "platform/jet/JetInstructions.h"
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
    TTypeJet typeColonne(const QString& tableMaj, const QString& colonneMaj) const {
        const auto t = tables.constFind(tableMaj);
        return t == tables.constEnd() ? TTypeJet::Inconnu : t->value(colonneMaj, TTypeJet::Inconnu);
    }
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
    // INSERT, UPDATE, DELETE: the text with its literal values as parameters, under which the
    // connection keeps the statement prepared (set by the connection, see JetInstructions.h).
    TInstructionParametree instruction;
};
