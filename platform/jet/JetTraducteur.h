// Translation of Jet SQL into the SQLite dialect of the Jet store. The statement is read by a
// tokenizer (quoted literals, [names], #dates#) into a tree of items per parenthesis level, so
// that nothing inside a literal is ever rewritten: statements that read and write rows here, those
// that change the structure in JetDdl.
#pragma once
#include "platform/jet/JetTraduction.h"
#include <QtCore/QString>

// Deepest nesting of parentheses (groups and function calls) a statement may have.
inline constexpr int ProfondeurMaxJet = 200;

// Translates one Jet statement; raises EJetStore (category Syntaxe) on text it cannot read or
// nested deeper than ProfondeurMaxJet.
TTraductionJet TraduireJet(const QString& jet, const TSchemaJet& schema);
