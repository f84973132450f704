// The Jet store's statements that change a base's structure, translated into SQLite's dialect:
// CREATE TABLE with Jet's types and constraints, CREATE INDEX (WITH PRIMARY), DROP TABLE and
// INDEX, ALTER TABLE adding, changing or dropping a column, an index or a constraint.
#pragma once
#include "platform/jet/JetJetons.h"
#include "platform/jet/JetTraduction.h"
#include <QtCore/QList>
#include <QtCore/QString>

namespace jet {

// The statement read into items, its first word upper-cased: false when it is no CREATE, DROP or
// ALTER; else its translation in r (raises EJetStore, category Syntaxe, on a text it cannot read).
bool TraduireStructureJet(const QString& mot, const QList<Item>& items, const QString& jet,
                          TTraductionJet& r);

} // namespace jet
