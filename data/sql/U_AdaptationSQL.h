// The rewriting of Jet-dialect SQL text that every engine shares: LIKE patterns, CONCAT, comparisons
// with NULL, TOP n, square-bracket names, the star of DELETE. Each engine's own chain is in its
// folder (jet/U_DialecteJet, mysql/U_DialecteMySQL, sqlite/U_DialecteSQLite). The routines work
// on the text alone, keeping track of quoted literals, without a parser: whatever lies inside a
// literal is never rewritten.
#pragma once
#include "data/sql/U_OutilsTexteSQL.h"

#include <QtCore/QString>

// The engine a LIKE pattern is rewritten for; it decides how an escaped Jet wildcard ("[*]",
// "[?]", "[#]", "[%]", "[_]") is written so that it stays a literal character.
enum class TCibleLike { Jet, SQLite, MySQL };

// Leading blanks and opening parentheses removed, the text before the next blank, upper-cased
// ("((SELECT A" gives "SELECT").
QString PremierMot(const QString& SQL);
// Position (from 1) of Sous in Texte ignoring case; 0 when absent.
int PosSansCasse(const QString& Sous, const QString& Texte);
// First position (from 1), outside quoted literals, at which Mot begins ignoring case; 0 when none.
int PosHorsGuillemets(const QString& Mot, const QString& Texte, TFormeLitteraux Forme = TFormeLitteraux::Jet);
// Trims the text, then removes every blank that follows a blank outside literals.
void SupprimerEspacesMultiples(QString& SQL, TFormeLitteraux Forme = TFormeLitteraux::Jet);

// After the first WHERE: "<> NULL" becomes " IS NOT NULL" and "= NULL" becomes " IS NULL".
void AdapterComparaisonNull(QString& SQL, TFormeLitteraux Forme = TFormeLitteraux::Jet);
// Each CONCAT(a, b, ...) call becomes the chain (a& b& ...).
void RemplacerConcat(QString& SQL);
// Square brackets around names removed; a name that is not a plain word (a blank or a sign in it)
// or that MySQL reserves (ORDER, KEY...) is put between backquotes instead.
void RemplacerCrochets(QString& SQL, TFormeLitteraux Forme = TFormeLitteraux::Jet);
// SELECT TOP n ... becomes SELECT ... LIMIT n. With GarderEgalites and an ORDER BY, it ends with
// FETCH FIRST n ROWS WITH TIES (MariaDB 10.6 and later), so that the rows tied with the last one
// come too, as in Jet.
void RemplacerTopParLimit(QString& SQL, bool GarderEgalites);
inline void RemplacerTopParLimit(QString& SQL) {
    RemplacerTopParLimit(SQL, false);
}
// LIKE patterns: "*" becomes "%", "?" becomes "_" and escaped wildcards take the target's literal
// form; for SQLite every other square bracket of the pattern is removed. For Jet a "%" or "_" of
// the pattern stays the literal character it is in Jet's LIKE ("[%]", "[_]").
void AdapterLike(QString& SQL, TCibleLike Cible);
// The historical form: SupprimerCrochets true is the SQLite form, false the Jet form.
void AdapterLike(QString& SQL, bool SupprimerCrochets);

// Light rewriting of a statement the layer generated: NULL comparisons.
void AdapterRequeteGeneree(QString& Requete, TFormeLitteraux Forme = TFormeLitteraux::Jet);
// DELETE * FROM T becomes DELETE  FROM T; DELETE T.* FROM T stays.
void RetirerEtoileDelete(QString& Requete);
// Qualified columns that share a name, aliased by their table (MySQL and SQLite would give one name
// twice): "SELECT A.CODE, B.CODE FROM A, B" becomes "SELECT A.CODE AS 'A.CODE', B.CODE AS 'B.CODE' FROM A,
// B".
void AliaserColonnesHomonymes(QString& Requete);
