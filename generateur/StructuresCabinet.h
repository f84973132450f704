// The generated firm's base families described once: each table with its columns, key and
// indexes, written as the structure file "DB_<family>.STRUCT" the data layer reads, from which
// the empty bases are then made.
#pragma once
#include "generateur/DescriptionBases.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

namespace generateur {

// One column of a table's text, read by ColonnesDecrites: size and default empty when not given.
struct TColonneDecrite {
    QString nom, type, taille, defaut;
};
QList<TColonneDecrite> ColonnesDecrites(const char* colonnes);

// Every family the firm uses: C_COMMUN, C_COMPTA, D_COMPTA, D_IMMO, D_REVISION, the review
// commons C_REVISION and C_GRPERS, the booklet's C_PLAQPERS, the maker's reference bases C_GRCD
// and C_PLAQCD (SQLite files), the payroll families C_PAIECD, C_PAIE and D_PAIE, the central
// database YAV_CLIENT and the dossier's web base D_QUOREL (structure files only: server schemas)
// and TEMP.
const std::vector<TFamilleBase>& FamillesBases();
const TFamilleBase& FamilleBase(const QString& nom);

// The structure file's text (Windows-1252, CR LF).
QByteArray TexteStructure(const TFamilleBase& famille);

// The MySQL statement creating a table with its key and indexes, in `schema` when given (amounts
// DECIMAL(19,4), counters AUTO_INCREMENT, Booleans TINYINT(1), long or unsized texts LONGTEXT).
QString CreationTableMySQL(const TTableStructure& table, const QString& schema = QString());
QStringList CreationTablesMySQL(const TFamilleBase& famille, const QString& schema = QString());

// The SQLite statements creating a family's tables and indexes, typed as the SQLite engine reads
// them (VARCHAR(n), CURRENCY for amounts, INTEGER for counters): the maker's reference bases.
QStringList CreationTablesSQLite(const TFamilleBase& famille);

} // namespace generateur
