// The generated firm's base families described once: each table with its columns, key and
// indexes, written as the structure file "DB_<family>.STRUCT" the data layer reads, from which
// the empty bases are then made.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <vector>

namespace generateur {

// One table. Columns: "NAME:TYPE[:SIZE]" separated by blanks (structure types VARCHAR, MEMO,
// SMALLINT, INTEGER, BIGINT, AUTOINC, BOOLEAN, FLOAT, DATETIME); key: columns separated by ";"; indexes:
// "NAME=COL;COL" separated by blanks.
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

// Every family the firm uses: C_COMMUN, C_COMPTA, D_COMPTA, D_IMMO, D_REVISION, the central
// database YAV_CLIENT (structure file only) and TEMP.
const std::vector<TFamilleBase>& FamillesBases();
const TFamilleBase& FamilleBase(const QString& nom);

// The structure file's text (Windows-1252, CR LF).
QByteArray TexteStructure(const TFamilleBase& famille);

} // namespace generateur
