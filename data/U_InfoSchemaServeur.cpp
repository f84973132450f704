/*
 * Answers whether a MySQL table has a given column or index from two in-memory tables, filled one
 * server table at a time. A question looks for the name, then for any row of its table, and
 * queries the server only when both searches fail, before looking once more. Names are put in
 * upper case both when stored and when searched. Column lengths come only from what an earlier
 * column question loaded, so that question has to come first.
 */
#include "data/U_InfoSchemaServeur.h"

#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataBase.h"

namespace {

// The engine of a base on a MySQL server, and its schema.
TZuvDAL& MoteurMySQL(TZuvDataBase& base, QString& schema) {
    TZuvDAL* m = base.Moteur();
    if (!AccesMoteur::ConnexionServeur(m))
        throw TZuvDALException(QStringLiteral("Le moteur ne correspond pas à un moteur SQL."));
    AccesMoteur::SchemaMySQL(m, schema);
    return *m;
}

// Fields are created before Open and indexes added after it; `longueur` adds the length field,
// which only the column cache needs.
void CreerTableCache(TMemDataSet& t, const char* colonne, bool longueur) {
    t.CreerChamp(QStringLiteral("TABLE_NAME"), ftString, 100);
    t.CreerChamp(QString::fromLatin1(colonne), ftString, 100);
    if (longueur)
        t.CreerChamp(QStringLiteral("COLUMN_LENGTH"), ftInteger);
    t.Open();
    // The unique pair lets a name appear once per table; the second index, on the table alone,
    // finds whether any row of it is there.
    t.AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("TABLE_NAME;") + QString::fromLatin1(colonne),
               ixPrimary | ixUnique | ixCaseInsensitive);
    t.AddIndex(QStringLiteral("TABLE_NAME"), QStringLiteral("TABLE_NAME"), ixCaseInsensitive);
}

// One row is enough to show that the table was read. A table for which the server returned nothing
// leaves no row, so each later question about it queries the server again.
bool TableLue(TMemDataSet& t, const QString& table) {
    t.SetIndexName(QStringLiteral("TABLE_NAME"));
    return t.FindKey({table.toUpper()});
}

// The index must be selected first: the two key values are matched against its fields, table then
// name, and TableLue may have left the other index active.
bool Trouver(TMemDataSet& t, const QString& table, const QString& nom) {
    t.SetIndexName(QStringLiteral("PrimaryKey"));
    return t.FindKey({table.toUpper(), nom.toUpper()});
}

} // namespace

TInfoSchemaMySQL::TInfoSchemaMySQL(TZuvDataBase& Database) : FDatabase(Database) {
    kbmMemTableChamp.setObjectName(QStringLiteral("kbmMemTableChamp"));
    kbmMemTableIndex.setObjectName(QStringLiteral("kbmMemTableIndex"));
    CreerTableCache(kbmMemTableChamp, "COLUMN_NAME", true);
    CreerTableCache(kbmMemTableIndex, "INDEX_NAME", false);
}

void TInfoSchemaMySQL::ChargerChamps(const QString& table) {
    // The columns of the table in the catalogue, with the length of the text ones (0 otherwise):
    // the names go in as escaped literals.
    QString schema;
    TZuvDAL& m = MoteurMySQL(FDatabase, schema);
    // Both names are replaced by a single arg call, so a "%2" inside the schema name is not taken
    // for a placeholder. A varchar(50) column gives 50, an int column 0.
    const QList<QStringList> colonnes = AccesMoteur::LignesServeur(
        m, QStringLiteral(
               "SELECT COLUMN_NAME, CASE WHEN DATA_TYPE IN ('char', 'varchar') THEN CHARACTER_MAXIMUM_LENGTH "
               "ELSE 0 END FROM information_schema.COLUMNS WHERE (table_schema = '%1') AND (table_name = "
               "'%2') ORDER BY ORDINAL_POSITION")
               .arg(AccesMoteur::EchapperServeur(m, schema), AccesMoteur::EchapperServeur(m, table)));
    for (const QStringList& c : colonnes) {
        kbmMemTableChamp.Append();
        kbmMemTableChamp.FieldByName(QStringLiteral("TABLE_NAME"))->SetAsString(table.toUpper());
        kbmMemTableChamp.FieldByName(QStringLiteral("COLUMN_NAME"))->SetAsString(c.value(0).toUpper());
        kbmMemTableChamp.FieldByName(QStringLiteral("COLUMN_LENGTH"))->SetAsInteger(c.value(1).toInt());
        kbmMemTableChamp.Post();
    }
}

void TInfoSchemaMySQL::ChargerIndex(const QString& table) {
    // The schema is the engine's (the component's DatabaseName is its logical name).
    QString schema;
    TZuvDAL& m = MoteurMySQL(FDatabase, schema);
    // STATISTICS has one row per column of an index, hence the distinct: an index on two columns
    // comes back once.
    const QList<QStringList> noms = AccesMoteur::LignesServeur(
        m, QStringLiteral(
               "select distinct INDEX_NAME from information_schema.STATISTICS where (table_schema = '%1') "
               "and (table_name = '%2') order by index_name")
               .arg(AccesMoteur::EchapperServeur(m, schema), AccesMoteur::EchapperServeur(m, table)));
    for (const QStringList& ligne : noms) {
        const QString nom = ligne.value(0);
        // A name already cached is skipped, so the unique primary key never receives it twice.
        if (Trouver(kbmMemTableIndex, table, nom))
            continue;
        kbmMemTableIndex.Append();
        kbmMemTableIndex.FieldByName(QStringLiteral("TABLE_NAME"))->SetAsString(table.toUpper());
        kbmMemTableIndex.FieldByName(QStringLiteral("INDEX_NAME"))->SetAsString(nom.toUpper());
        kbmMemTableIndex.Post();
    }
}

bool TInfoSchemaMySQL::ChampMySQLExiste(const QString& NomTable, const QString& NomChamp) {
    if (Trouver(kbmMemTableChamp, NomTable, NomChamp))
        return true;
    // With columns A and B cached for a table, asking for C ends here without a query.
    if (TableLue(kbmMemTableChamp, NomTable))
        return false;
    ChargerChamps(NomTable);
    return Trouver(kbmMemTableChamp, NomTable, NomChamp);
}

bool TInfoSchemaMySQL::IndexMySQLExiste(const QString& NomTable, const QString& NomIndex) {
    if (Trouver(kbmMemTableIndex, NomTable, NomIndex))
        return true;
    if (TableLue(kbmMemTableIndex, NomTable))
        return false;
    ChargerIndex(NomTable);
    return Trouver(kbmMemTableIndex, NomTable, NomIndex);
}

// A result of 0 can mean a table not read, an unknown column or a column that is not char or
// varchar. On success, Trouver has left the cache on the row whose length is read.
int TInfoSchemaMySQL::LongueurChamp(const QString& NomTable, const QString& NomChamp) {
    return Trouver(kbmMemTableChamp, NomTable, NomChamp)
               ? kbmMemTableChamp.FieldByName(QStringLiteral("COLUMN_LENGTH"))->AsInteger()
               : 0;
}
