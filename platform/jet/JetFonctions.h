// Jet's text rules and functions on an SQLite connection: the JET collation (case ignored, as
// Jet), LIKE with Jet's wildcards, exact SUM/AVG, and the jet_* functions that the translator
// calls in place of Jet's functions.
#pragma once
#include <QtCore/QStringView>

struct sqlite3;

namespace jet {

// Name of the collation every text column of the store is declared with.
inline constexpr char NomCollation[] = "JET";

// The library's process-wide settings, made once before any connection opens: no memory
// statistics (nothing reads them, and keeping them takes a global lock at every allocation).
// Called before each opening; without effect when something else already started the library.
void PreparerBibliothequeSQLite();

// Registers the collation and every function; returns the SQLite code of the first failure.
int EnregistrerFonctionsJet(sqlite3* db);
// Registers only what changes the meaning of SQLite's own text operations (the collation and
// LIKE): the rest can wait for a statement that calls it.
int EnregistrerComparaisonsJet(sqlite3* db);
// Registers the functions that statements call (every one but the comparisons).
int EnregistrerFonctionsAppeleesJet(sqlite3* db);

// Text comparison of the store: letters compare without regard to case; accents count only
// after the letters themselves ("e" < "é" < "f"), so "élan" sorts among the e's and "é" <> "e".
int ComparerTexteJet(QStringView a, QStringView b);

// Jet LIKE: "*" or "%" any run, "?" or "_" one character, "#" one digit, "[...]" a class
// ("[!...]" negated, "a-z" ranges, "[*]" a literal star); case ignored.
bool LikeJet(QStringView texte, QStringView motif);

// Round half to even at a number of decimals, read on the decimal value the double stands for
// (0.125 gives 0.12, 0.135 gives 0.14).
double ArrondiPair(double valeur, int decimales);

} // namespace jet
