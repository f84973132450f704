// What the reference-data steps share: the copy of a table of the firm's accounting commons to
// the firm's web base.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

class TExecuterDB;

// Rebuilds a table of the firm's web accounting base (MySQL) when the current firm is tied to the
// central database and that base is connected; otherwise does nothing. One statement batch: the
// table dropped, created by `creation`, emptied, then one "insert into <table>(<colonnes>)
// values(...);" per row of `selection` read on the base the step upgrades (a file or a server
// schema): its first fields, one per column (every value escaped for MySQL between double quotes).
void CopierTableBaseWeb(const TExecuterDB& etape, const QString& table, const QString& creation,
                        const QString& colonnes, const QString& selection);
