// Jet's functions on an SQLite connection: exact SUM/AVG, FIRST/LAST and the jet_* functions that
// the translator calls in place of Jet's functions; with the text comparisons (JetComparaisons),
// everything a connection of the store registers.
#pragma once

struct sqlite3;

namespace jet {

// The library's process-wide settings, made once before any connection opens: no memory
// statistics (nothing reads them, and keeping them takes a global lock at every allocation).
// Called before each opening; without effect when something else already started the library.
void PreparerBibliothequeSQLite();

// Registers the collation, LIKE and every function; returns the SQLite code of the first failure.
int EnregistrerFonctionsJet(sqlite3* db);
// Registers the functions that statements call (every one but the comparisons).
int EnregistrerFonctionsAppeleesJet(sqlite3* db);

// Round half to even at a number of decimals, read on the decimal value the double stands for
// (0.125 gives 0.12, 0.135 gives 0.14).
double ArrondiPair(double valeur, int decimales);

} // namespace jet
