// One road of the entry engine (U_GenEcr.h) on the web copy's writer (accounting/copieweb): the
// web state of the entry read before the road's local writes, its web statements collected in
// Web() and sent by Terminer after them, followed by the levelling of the entry and the accounts it
// touched. A road of the same engine started inside another joins it.
#pragma once
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_NiveauEcrituresWeb.h"
#include "accounting/entries/U_GenEcr.h"

#include <QtCore/QString>
#include <set>

class TGenererEcriture::TRouteWeb {
public:
    // FinSaisie: the road that ends a new entry's building (its save, its cancel) and levels the
    // entry that the roads of its lines left.
    TRouteWeb(TGenererEcriture& Moteur, const QString& Operation, bool FinSaisie = false);
    ~TRouteWeb();
    TRouteWeb(const TRouteWeb&) = delete;
    TRouteWeb& operator=(const TRouteWeb&) = delete;

    // The web copy follows this road: its statements are to be collected.
    bool Active() const { return etat_ == TEtatWebRoute::Connu; }
    TEtatWebRoute Etat() const { return etat_; }
    TEcrituresWeb& Web() { return web_; }
    // The engine's entry (written now, or known from the start): marked behind until the road's
    // statements reached the web copy.
    void EcritureConnue();
    // Inside the local transaction of one of the road's writes: the entry marked again with a new
    // stamp, so that the mark commits with the write whoever levelled the entry since the road
    // marked it first (another workstation's catch-up, which read the dossier before the write).
    void MarquerAvecEcriture();
    // A balance of Compte changed: the account is marked at once (inside the local transaction of
    // the balance's write), and levelled with the entry by the road's send.
    void CompteTouche(const QString& Compte);
    // After the road's local writes: the outermost road sends its statements (the entry and the
    // accounts it touched kept behind when they do not reach the web copy, or when the web state
    // could not be read); an inner road hands them to it. False when the web part is deferred.
    bool Terminer();

private:
    // The mark the road left on the entry, for the next road of the new entry's building.
    void garderMarqueLaissee();

    TEcrituresWeb web_;
    TGenererEcriture& moteur_;
    TRouteWeb* englobante_;
    int exceptions_;      // exceptions under way when the road started
    bool laisse_ = false; // the entry's levelling is left to its save
    TEtatWebRoute etat_ = TEtatWebRoute::Aucun;
    QString erreur_;
    std::set<QString> comptes_;
};

// The engine's header as its web row holds it, for the web copy's statements
// (U_NiveauEcrituresWeb).
TEnteteWeb EnteteWeb(const TEcriture& Ecriture);
