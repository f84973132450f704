// The rewrite of a small table of the dossier's web copy from the window that edits it: the web
// table emptied, then one row inserted per record, all or nothing.
#pragma once
#include <QtCore/QString>
#include <functional>

class TZuvTable;

// Builds Insertion() on each record of Table (the current record kept), then sends Suppression and
// the insertions with the Jet-to-MySQL rewriting in one transactional block of the web copy's
// database component, rolled back as a whole when a statement fails (the error goes on).
void RecrireTableWeb(TZuvTable& Table, const QString& Suppression, const std::function<QString()>& Insertion);
