// How the generated firm's bases are described: a table by its columns, key and indexes, and a
// base family by its tables. StructuresCabinet.h describes every family with them; the payroll
// families (StructuresPaie.h) and the web copy (StructuresCopieWeb.h) are described with them too.
#pragma once
#include <vector>

namespace generateur {

// One table. Columns: "NAME:TYPE[:SIZE][=DEFAULT]" separated by blanks (structure types VARCHAR,
// MEMO, SMALLINT, INTEGER, BIGINT, AUTOINC, BOOLEAN, FLOAT, DATETIME, and in the web copy only
// DATE, a day without time, and TINYINT, a TINYINT(1) the program reads as a number; the default,
// where the firm's bases give one, as the structure file's DEFAUT column holds it); key: columns
// separated by ";"; indexes: "NAME=COL;COL" separated by blanks, a column ending in "-" sorted
// descending.
struct TTableStructure {
    const char* nom;
    const char* colonnes;
    const char* cle;
    const char* index = "";
};

struct TFamilleBase {
    const char* nom; // "C_COMMUN", "D_COMPTA"...
    int version;     // version of the structure file and of the VERSION row
    std::vector<TTableStructure> tables;
};

} // namespace generateur
