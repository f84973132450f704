// The rewrite of a small table of the dossier's web copy from the window that edits it: the web
// table emptied, then one row inserted per record, all or nothing.
#pragma once
#include <QtCore/QString>
#include <functional>

class TZuvTable;

// Builds Insertion() on each record of Table (the current record kept), then sends Suppression and
// the insertions, in MySQL form, as one transaction of the web copy (U_EcrituresWeb): a failure
// leaves the web table as it was, is logged and shown under Operation, and answers false. Run
// again, the rewrite gives the same rows.
bool RecrireTableWeb(const QString& Operation, TZuvTable& Table, const QString& Suppression,
                     const std::function<QString()>& Insertion);
