// What the accounting data module asks of the writer of the dossier's web copy: the accounting
// layer's room accounting/copieweb (the marks of what the web copy has not taken, the writers'
// lock, the levelling of each item, the catch-up), which installs its answers from the accounting
// registration (EnregistrerComptabilite). Until then each answers as said.
#pragma once
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

struct TCrochetsCopieWeb {
    // At the opening of a published dossier, its web copy connected and its structure checked: what
    // the web copy missed of the dossier's writes is brought level. Empty once it is level, else
    // the warning that the integration of the data entered on the web waits (with the cause). Not
    // installed: empty.
    std::function<QString()> MiseANiveau;
    // Before the web copy is closed or prepared anew: what the writer's sends of other threads left
    // to keep behind goes into the dossier base (while it is open), and the writers' lock is tried
    // again at once by the next send. Not installed: nothing.
    std::function<void()> Fermeture;
    // A write of the module that the web copy follows, made while no road is under way on this
    // thread (a balance updated, the publication flag set, by a caller outside the writer's
    // operations): the writer runs Ecriture inside a road of its own, the account Compte (when
    // given) marked behind in the dossier base before it; the module's statements join that road
    // (RouteBaseWebEnCours), which sends them after Ecriture, followed by the account's levelling,
    // in one transaction of the web copy under the writers' lock, the mark removed once that
    // committed. False when the web part failed (logged, shown; the mark stays for the catch-up);
    // an exception of Ecriture passes on, the account kept behind. Not installed: the module
    // refuses the write (EGestion), nothing written.
    std::function<bool(const QString& Operation, const QString& Compte,
                       const std::function<void()>& Ecriture)>
        Route;
    // The web entries (by their code there) whose local copy the dossier base holds while their
    // link has not reached the web copy (an integration under way, or killed before its web
    // commit): the dossier's totals count their lines already, so a web balance row set from those
    // totals does not add them again. Read from the dossier base as it is, nothing written. Not
    // installed: none.
    std::function<QList<int>()> EcrituresWebCopiees;
};
TCrochetsCopieWeb& CrochetsCopieWeb();

// A road of the writer (a local write whose statements for the web copy are collected during it
// and sent after it) under way on this thread. The module's own statements for the web copy (the
// balance row of an account) join the innermost one; with none under way, the writer opens one for
// them (TCrochetsCopieWeb::Route).
class TRouteBaseWeb {
public:
    // Statements for the web copy that the road sends with its own after its local writes, the
    // account Compte (when given) kept behind until they reach the web copy.
    virtual void Joindre(const QString& Operation, const QStringList& Requetes, const QString& Compte) = 0;
    // The road's send levels the accounts joined to it from the dossier base (their web balance
    // rows set there under the writers' lock, in its web transaction): statements that only set an
    // account's balance row need not join it with the account.
    virtual bool NiveleComptes() const { return false; }

protected:
    TRouteBaseWeb() = default;
    ~TRouteBaseWeb() = default;
    TRouteBaseWeb(const TRouteBaseWeb&) = default;
    TRouteBaseWeb& operator=(const TRouteBaseWeb&) = default;
};
// The innermost road under way on this thread, or null: the roads keep it (a road joins the one it
// finds there and puts it back when it ends).
TRouteBaseWeb*& RouteBaseWebEnCours();
