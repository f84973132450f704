// What a MySQL schema holds, table by table: its columns (with their length) and its indexes,
// read on first need and kept for the object's life (columns or indexes added on the server
// afterwards are not seen for a table already read). Names are kept in upper case. Columns and
// indexes are read in the server's catalogue (information_schema) through the component's engine
// (U_AccesMoteur.h), names as escaped literals; a component on another engine raises
// TZuvDALException "Le moteur ne correspond pas à un moteur SQL.".
#pragma once
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QString>

class TZuvDataBase;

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
