// Jet-dialect SQL as the Jet store runs it: the rewriting of a caller's statement.
#pragma once
#include <QtCore/QString>

// Full rewriting of a caller's statement for the Jet store: LIKE patterns, CONCAT, NULL comparisons.
void AdapterRequeteJet(QString& Requete);
