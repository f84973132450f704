// Jet-dialect SQL rewritten for SQLite: column types, date functions, MID, "&" concatenation,
// DELETE *, DROP INDEX ... ON, TRUE and FALSE. Text rewriting only; whatever lies inside a quoted
// literal is never rewritten.
#pragma once
#include <QtCore/QString>

class DialecteSQLite {
public:
    // The whole chain, in order: UPDATE over joins, column types, date functions, MID, concatenation, the
    // star of DELETE, DROP INDEX, boolean literals. Raises Exception for calls it cannot translate.
    static void Adapter(QString& Requete);

    // UPDATE a INNER JOIN (b INNER JOIN c ON k) ON j SET c.x = ... WHERE w becomes
    // UPDATE c SET x = ... FROM a, b WHERE (k) AND (j) AND (w): the table updated is the one the SET
    // columns name. Outer joins and columns of several tables are refused.
    static void AdapterMiseAJourJointe(QString& Requete);
    // CREATE TABLE and ALTER TABLE only: COUNTER, AUTOINC, BYTE, LONG become INTEGER, DATE becomes
    // DATETIME, TEXT becomes VARCHAR, LONGTEXT and MEMO become TEXT.
    static void AdapterTypesColonnes(QString& Requete);
    // DATEVALUE, DATESERIAL and TIMESERIAL calls become DATETIME literals.
    static void AdapterFonctionsDate(QString& Requete);
    // MID(a,b,c) becomes SUBSTR(a,b,c).
    static void RemplacerMid(QString& Requete);
    // CONCAT calls and "&" become "||" chains of operands taken as '' when Null; a chain whose
    // operands are all Null is Null.
    static void RemplacerConcatenation(QString& Requete);
    // DROP INDEX I ON T becomes DROP INDEX I.
    static void AdapterDropIndex(QString& Requete);
    // "= TRUE", ", FALSE", "TRUE," ... become 1 and 0.
    static void RemplacerBooleens(QString& Requete);
};

// LIKE patterns (SQLite form) and NULL comparisons; the SQLite engine then runs its dialect chain.
void AdapterRequeteSQLite(QString& Requete);
