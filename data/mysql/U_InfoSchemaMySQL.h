// What a MySQL schema holds, table by table: its columns (with their length) and its indexes,
// read on first need and kept for the object's life (columns or indexes added on the server
// afterwards are not seen for a table already read). Names are kept in upper case. Columns and
// indexes are read in the server's catalogue (information_schema), names as escaped literals.
#pragma once
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TZuvDataBase;
class TZuvMoteurMySQL;

// Catalogue questions asked straight on a MySQL engine's connection (under its lock): values go
// in as literals escaped by the connector, nothing is rewritten on the way.
QString EchapperMySQL(TZuvMoteurMySQL& moteur, const QString& valeur);
// The rows of a query, values as text (empty for a null), and the first column of every row.
QList<QStringList> LignesMySQL(TZuvMoteurMySQL& moteur, const QString& sql);
QStringList PremiereColonneMySQL(TZuvMoteurMySQL& moteur, const QString& sql);
// The table is in the engine's schema (INFORMATION_SCHEMA.TABLES).
bool TableSchemaMySQLExiste(TZuvMoteurMySQL& moteur, const QString& table);

class TInfoSchemaMySQL {
public:
    explicit TInfoSchemaMySQL(TZuvDataBase& Database);
    TInfoSchemaMySQL(const TInfoSchemaMySQL&) = delete;
    TInfoSchemaMySQL& operator=(const TInfoSchemaMySQL&) = delete;

    bool ChampMySQLExiste(const QString& NomTable, const QString& NomChamp);
    bool IndexMySQLExiste(const QString& NomTable, const QString& NomIndex);
    // The cached length of the column; 0 when that table was not read yet (it never reads).
    int LongueurChamp(const QString& NomTable, const QString& NomChamp);

    TMemDataSet kbmMemTableChamp; // TABLE_NAME, COLUMN_NAME, COLUMN_LENGTH
    TMemDataSet kbmMemTableIndex; // TABLE_NAME, INDEX_NAME

private:
    void ChargerChamps(const QString& table);
    void ChargerIndex(const QString& table);
    TZuvDataBase& FDatabase;
};
