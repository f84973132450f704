// Jet-dialect SQL rewritten for MySQL/MariaDB: IIF, DELETE *, square brackets, LIKE patterns,
// TOP n, LEN, NULL comparisons, TRUE/FALSE, DATEVALUE, DATESERIAL, TIMESERIAL, and the MySQL
// escaping of literals. Text rewriting only, without knowledge of the schema.
#pragma once
#include <QtCore/QString>

class Jet2MySQL {
public:
    // The full rewriting of a Jet-dialect statement.
    static void Transformer(QString& Requete);
    // The content of every string literal escaped for MySQL (backslash before quotes and
    // backslashes; tab, line feed, carriage return and NUL as \t, \n, \r, \0).
    static void GererCaractereEchappement(QString& Requete);
    // DELETE * FROM T becomes DELETE  FROM T; DELETE T.* FROM T stays.
    static void RetirerEtoileDelete(QString& Requete);
    // DATEVALUE and DATESERIAL calls become MySQL date expressions.
    static void RemplacerDateSerial(QString& Requete);
};
