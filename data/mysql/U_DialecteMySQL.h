// Jet-dialect SQL rewritten for MySQL/MariaDB: IIF, DELETE *, square brackets, LIKE patterns,
// TOP n, LEN, NULL comparisons, TRUE/FALSE, DATEVALUE, DATESERIAL, TIMESERIAL, and the MySQL
// escaping of literals. Text rewriting only, without knowledge of the schema.
#pragma once
#include "data/sql/U_AdaptationSQL.h"
#include <QtCore/QString>

class Jet2MySQL {
public:
    // The full rewriting of a Jet-dialect statement; raises Exception for a TIMESERIAL call whose
    // arguments are not plain numbers.
    static void Transformer(QString& Requete);
    // The content of every string literal escaped for MySQL (backslash before quotes and
    // backslashes; tab, line feed, carriage return and NUL as \t, \n, \r, \0).
    static void GererCaractereEchappement(QString& Requete);
    // DATEVALUE and DATESERIAL calls become MySQL date expressions.
    static void RemplacerDateSerial(QString& Requete, TFormeLitteraux Forme = TFormeLitteraux::Jet);
};

// Light rewriting of a statement the layer generated for MySQL (its values already escaped for
// MySQL): NULL comparisons, square brackets, TRUE and FALSE, DATEVALUE and DATESERIAL.
void AdapterRequeteGenereeMySQL(QString& Requete);

// With Transformer the Jet-to-MySQL rewriting; with GestionCaractereEchappement (the engine's
// setting) the MySQL escaping of every literal; then, for a SELECT, the aliasing of qualified
// columns that share a name.
void AdapterRequeteMySQL(QString& Requete, bool Transformer, bool GestionCaractereEchappement);
