/*
 * Refuses a window while a transaction is open. The installed probe returns a text describing the
 * open transactions, empty for none, and the guard receives that text with the window's name. Both
 * sit in one state under one mutex.
 */
#include "foundation/noyau/U_GardeFenetres.h"

#include <mutex>
#include <utility>

namespace {

struct TEtatGarde {
    std::mutex sc;
    TSondeTransactions sonde;
    TGardeFenetres garde;
};

TEtatGarde& etatGarde() {
    static TEtatGarde e;
    return e;
}

} // namespace

TSondeTransactions DefinirSondeTransactions(TSondeTransactions Sonde) {
    TEtatGarde& e = etatGarde();
    std::lock_guard verrou(e.sc);
    // The previous probe goes back to the caller, who can reinstall it later.
    return std::exchange(e.sonde, std::move(Sonde));
}

QString TransactionsOuvertes() {
    TSondeTransactions sonde;
    {
        TEtatGarde& e = etatGarde();
        std::lock_guard verrou(e.sc);
        // Copied under the lock and called after its release: std::mutex is not recursive, so a
        // probe that came back into these functions would otherwise deadlock.
        sonde = e.sonde;
    }
    return sonde ? sonde() : QString();
}

bool TransactionOuverte() {
    return !TransactionsOuvertes().isEmpty();
}

TGardeFenetres DefinirGardeFenetres(TGardeFenetres Garde) {
    TEtatGarde& e = etatGarde();
    std::lock_guard verrou(e.sc);
    return std::exchange(e.garde, std::move(Garde));
}

bool FenetreHorsTransaction(const QString& Fenetre) {
    TGardeFenetres garde;
    {
        TEtatGarde& e = etatGarde();
        std::lock_guard verrou(e.sc);
        garde = e.garde;
    }
    // Without a guard each window is allowed and the probe is not run.
    if (!garde)
        return true;
    const QString transactions = TransactionsOuvertes();
    if (transactions.isEmpty())
        return true;
    garde(Fenetre, transactions);
    return false;
}
