// What the reference-data steps share: the engine's DAO database, and the copy of a table of the
// firm's accounting commons to the firm's web base.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

class TBaseDAO;
class TExecuterDB;

// The engine's DAO database of a step; a clear error on a base upgraded on MySQL, which has none.
TBaseDAO& BaseDAOEtape(const TExecuterDB& etape, const QString& nomEtape);

// Rebuilds a table of the firm's web accounting base (MySQL) when the current firm is tied to the
// central database and that base is connected; otherwise does nothing. One statement batch: the
// table dropped, created by `creation`, emptied, then one "insert into <table>(<colonnes>)
// values(...);" per row of `selection` read through DAO on `base`: its first fields, one per
// column (every value escaped for MySQL between double quotes).
void CopierTableBaseWeb(TBaseDAO& base, const QString& table, const QString& creation, const QString& colonnes,
                        const QString& selection);
