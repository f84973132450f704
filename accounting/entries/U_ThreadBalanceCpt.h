// The balance update thread of an entry engine: the balance change of each written line runs in
// the background while the entry goes on. The hand-over is a one-place queue: a new request is
// stored only once the thread has finished the previous one, so each request runs exactly once,
// in the order handed over.
#pragma once
#include "platform/Monnaie.h"

#include <QtCore/QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One balance change.
struct TRequeteBalance {
    QString CptCode;
    Monnaie Debit, Credit;
    double DateEcr = 0;
    bool IgnorerSynchroMySQL = false;
    bool IgnorerRazVisasNp1 = false;
    bool RazVisasRevCptCode = false;
};

class TThreadBalanceCpt {
public:
    // The update run in the thread for each request (it takes its own locks); what it raises is
    // kept for PrendreErreur.
    using TMiseAJour = std::function<void(const TRequeteBalance& Requete)>;
    // The thread starts at once and waits for its first request.
    explicit TThreadBalanceCpt(TMiseAJour MiseAJour);
    // Asks the thread to end and waits for it: a running update (or one handed over and not yet
    // taken) finishes, a waiting thread ends without running anything.
    ~TThreadBalanceCpt();
    TThreadBalanceCpt(const TThreadBalanceCpt&) = delete;
    TThreadBalanceCpt& operator=(const TThreadBalanceCpt&) = delete;

    // Waits until the thread has finished the previous request, then hands this one over.
    void Resume(const TRequeteBalance& Requete);
    // Waits until the thread is idle (nothing handed over, nothing running).
    void AttendreInactif();
    // The thread is idle.
    bool ThreadSuspendu() const;
    // The message of the first update that failed since the last call, then forgotten; empty
    // when every update succeeded. (The update logs its own failures.)
    QString PrendreErreur();

private:
    enum class TEtat { Inactif, EnAttente, EnCours };
    void executer();

    TMiseAJour miseAJour_;
    mutable std::mutex sc_;
    std::condition_variable cv_;
    TEtat etat_ = TEtat::Inactif;
    bool arret_ = false;
    TRequeteBalance requete_;
    QString erreur_;
    // Held by the thread while it updates a balance (taken before the tables' locks).
    std::mutex scThreadBalanceSuspendu_;
    std::thread thread_;
};
