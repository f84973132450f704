// No box, input dialog or modal window waits on a person while the thread that shows it holds a
// transaction of a base open: every other workstation's write to that base would wait on the
// person's answer, and fail once the engine's bound ran out. A road asks its questions before it
// opens its transaction, or ends and asks once its transaction rolled back.
//
// The foundation does not know the data layer: the data layer tells which transactions the thread
// holds through a probe it installs when it opens its first one (DefinirSondeTransactions).
//
// The guard (DefinirGardeFenetres) is on in the test build only, where the tests' main installs it:
// a box or a window asked for while a transaction is open is reported to it and refused (answered
// as nobody is there, never shown), so that the suite finds every road that breaks the rule.
// Without the guard (the program a user runs) nothing is checked.
#pragma once
#include <QtCore/QString>
#include <functional>

// The transactions the calling thread holds open, named and joined by ", " ("DB_D_COMPTA"...);
// empty when none.
using TSondeTransactions = std::function<QString()>;
// Installs the probe (an empty function removes it); returns the previous one.
TSondeTransactions DefinirSondeTransactions(TSondeTransactions Sonde);
// What the probe says; empty without a probe.
QString TransactionsOuvertes();
// The calling thread holds a transaction open.
bool TransactionOuverte();

// Told of each box or window refused: what it is (its text, or its window's name) and the
// transactions open.
using TGardeFenetres = std::function<void(const QString& Fenetre, const QString& Transactions)>;
// Installs the guard (an empty function turns it off); returns the previous one.
TGardeFenetres DefinirGardeFenetres(TGardeFenetres Garde);

// Whether a box or a modal window may wait on a person now (Fenetre names it): true unless the
// guard is on and a transaction is open; then the guard is told, and the caller answers as nobody
// is there (the safe answer of a box, Cancel of a window) without showing anything.
bool FenetreHorsTransaction(const QString& Fenetre);
