/*
 * Runs balance updates one at a time on a worker thread. Resume moves etat_ from Inactif to
 * EnAttente; executer takes the request, moves it to EnCours, then back to Inactif. sc_ guards the
 * state, the request and the kept message, and is released while the update runs, so callers can
 * still query the thread.
 */
#include "accounting/entries/U_ThreadBalanceCpt.h"

#include "platform/Exception.h"

TThreadBalanceCpt::TThreadBalanceCpt(TMiseAJour MiseAJour) : miseAJour_(std::move(MiseAJour)) {
    // Started in the body, once the members executer uses are built.
    thread_ = std::thread([this] { executer(); });
}

TThreadBalanceCpt::~TThreadBalanceCpt() {
    {
        std::lock_guard verrou(sc_);
        arret_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void TThreadBalanceCpt::Resume(const TRequeteBalance& Requete) {
    std::unique_lock verrou(sc_);
    cv_.wait(verrou, [this] { return etat_ == TEtat::Inactif; });
    requete_ = Requete;
    etat_ = TEtat::EnAttente;
    verrou.unlock();
    // Callers and the thread wait on the same cv_: waking only one could wake another caller
    // instead of the thread.
    cv_.notify_all();
}

void TThreadBalanceCpt::AttendreInactif() {
    std::unique_lock verrou(sc_);
    cv_.wait(verrou, [this] { return etat_ == TEtat::Inactif; });
}

bool TThreadBalanceCpt::ThreadSuspendu() const {
    std::lock_guard verrou(sc_);
    return etat_ == TEtat::Inactif;
}

QString TThreadBalanceCpt::PrendreErreur() {
    std::lock_guard verrou(sc_);
    QString e;
    e.swap(erreur_);
    return e;
}

void TThreadBalanceCpt::executer() {
    for (;;) {
        TRequeteBalance requete;
        {
            std::unique_lock verrou(sc_);
            cv_.wait(verrou, [this] { return etat_ == TEtat::EnAttente || arret_; });
            // Tests the state, not arret_, so a request already handed over runs before the loop
            // ends.
            if (etat_ != TEtat::EnAttente)
                return; // asked to end while waiting
            etat_ = TEtat::EnCours;
            requete = std::move(requete_);
        }
        QString echec;
        {
            std::lock_guard section(scThreadBalanceSuspendu_);
            try {
                miseAJour_(requete);
            } catch (const std::exception& e) {
                echec = MessageException(e);
            } catch (...) {
                echec = QStringLiteral("Erreur inconnue");
            }
        }
        {
            std::lock_guard verrou(sc_);
            if (!echec.isEmpty() && erreur_.isEmpty())
                erreur_ = echec;
            etat_ = TEtat::Inactif;
        }
        cv_.notify_all();
    }
}
