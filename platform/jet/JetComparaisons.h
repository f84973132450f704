// Jet's text comparisons on an SQLite connection: the JET collation (case ignored, as Jet) and
// LIKE with Jet's wildcards.
#pragma once
#include <QtCore/QStringView>

struct sqlite3;

namespace jet {

// Name of the collation every text column of the store is declared with.
inline constexpr char NomCollation[] = "JET";

// Registers only what changes the meaning of SQLite's own text operations (the collation and
// LIKE): the rest can wait for a statement that calls it.
int EnregistrerComparaisonsJet(sqlite3* db);

// Text comparison of the store: letters compare without regard to case; accents count only
// after the letters themselves ("e" < "é" < "f"), so "élan" sorts among the e's and "é" <> "e".
int ComparerTexteJet(QStringView a, QStringView b);

// Jet LIKE: "*" or "%" any run, "?" or "_" one character, "#" one digit, "[...]" a class
// ("[!...]" negated, "a-z" ranges, "[*]" a literal star); case ignored.
bool LikeJet(QStringView texte, QStringView motif);

} // namespace jet
