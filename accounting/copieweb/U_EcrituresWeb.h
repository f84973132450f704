// The one writer of the dossier's web copy (MySQLDataBaseDB_D_COMPTA of the accounting data
// module): its roads. A road is one operation of the program that writes the dossier base (an
// entry save, a deletion, a lettering, an account's save...): every write it makes to the web copy
// goes through it.
//
// - The road collects its web statements in a TEcrituresWeb while it writes locally, and names the
//   items it changes (Noter...): each is marked behind in the dossier base at once, inside the
//   road's local transaction (TTransactionMarquee, U_MarquesWeb), before any statement is sent.
// - After its local commit the road sends (Envoyer): its statements, then the levelling of its
//   items from the dossier base (U_RattrapageWeb, RequetesNiveauWeb), in one transaction of the web
//   copy under the writers' lock (U_EnvoiWeb); the marks go once that committed. No read or write
//   of the web copy runs between the local write and the send. A road run inside another one (the
//   unlettering of a deletion, the counterpart entry of a lettering) joins it: the outermost road
//   sends everything after its own local writes, and levels each item once. When the local write
//   rolls back, the collection is dropped (Abandonner): the web copy is never ahead.
// - A web failure never undoes nor stops the local write: what the road changed stays marked, and
//   the web copy is brought level with the dossier base for each item at the next opening of the
//   dossier or by the next road that writes the web copy, before that road's own statements
//   (RattraperBaseWeb): the web copy converges whatever failed and however often. Envoyer answers
//   false so that a road that reports to its caller reports a local success with its web part
//   deferred; EnvoyerOuLever raises instead.
// - Short background sends run in a thread of their own (EnvoyerSurBaseWebEnArrierePlan); they mark
//   nothing and remove no mark; the accounting data module waits for them before it closes the web
//   copy (U_TachesMiroir).
// - Every web statement of a road finds its rows by the local keys the web rows carry (the "_MDB"
//   columns), sets values rather than adds to them, and inserts only what the web copy lacks: a
//   road or a catch-up run again changes nothing more.
#pragma once
#include "accounting/copieweb/U_MarquesWeb.h"
#include "environment/donnees/U_CrochetsCopieWeb.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>
#include <exception>
#include <functional>

// The web statements of one road's local write, sent after it. The road under way on this thread
// (RouteBaseWebEnCours) takes the accounting data module's own statements too (Joindre).
class TEcrituresWeb final : public TRouteBaseWeb {
public:
    // Operation names the road in the log and in the box ("Suppression de l'écriture 12").
    // MessageEchec, when given, is the first line of the box instead of the general text.
    explicit TEcrituresWeb(QString Operation, QString MessageEchec = QString());
    // What was neither sent nor dropped (a failure between the local write and the send) is kept
    // as behind: the catch-up levels it from the dossier base.
    ~TEcrituresWeb();
    TEcrituresWeb(const TEcrituresWeb&) = delete;
    TEcrituresWeb& operator=(const TEcrituresWeb&) = delete;

    // Adds a statement in MySQL form.
    void Ajouter(const QString& SQL);
    void Ajouter(const QStringList& SQL);
    // What the road changes: marked behind at once (inside the local transaction open, if any; on
    // an engine that collects a block's statements, once the block is over and before the send),
    // the mark removed once the statements reached the web copy.
    void Noter(TGenreRetardWeb Genre, const QString& Cle, const QString& Valeur = QString());
    // The item marked again at once with a new stamp, over the mark this road wrote (which does not
    // count as the web copy being behind) or whatever mark stands: called inside the local
    // transaction of a write, the mark commits with the write, and stands until a levelling that
    // read it, whoever removed the road's first mark meanwhile. Not marked yet: as Noter.
    void Remarquer(TGenreRetardWeb Genre, const QString& Cle);
    void NoterEcriture(int EcrCode);
    void NoterCompte(const QString& CptCode);
    // An item the caller marked already (Retard.Marque; empty: not marked): the road carries it.
    void Reprendre(const TRetardWeb& Retard);
    // An item an earlier road of the same work marked and left to a later one (Retard.Marque: the
    // mark it left; empty: none known): marked again at once over that mark, which does not count
    // as the web copy being behind. Laisser: this road too leaves the item's levelling to a later
    // road of the work (its statements still go): the mark stays after the send, and Laisses()
    // gives it then.
    void Poursuivre(const TRetardWeb& Retard, bool Laisser);
    // Once the road is sent, dropped or failed: the items it left to a later road, each with its
    // mark as the dossier base then holds it (empty when the road failed: the item was marked
    // anew, and a later road finds the web copy behind).
    const QList<TRetardWeb>& Laisses() const { return laisses_; }
    const QStringList& Requetes() const { return requetes_; }
    bool Vide() const { return requetes_.isEmpty() && notes_.isEmpty(); }
    // Drops what was collected (the local write did not happen); the marks this road wrote go.
    void Abandonner();

    // Sends the statements in one transaction of the web copy, followed by the levelling of the
    // items the road marked (RequetesNiveauWeb, under the writers' lock), and empties the
    // collection. A road inside another hands its statements to the outer one instead, which sends
    // them with its own. A web copy behind the dossier base (by other marks than this road's) is
    // levelled first (RattraperBaseWeb, which leaves this road's local copies of web entries to the
    // road); when it cannot be, a road that says what it changes sends nothing and keeps it behind
    // (without the writer installed, EnregistrerCopieWeb, the statements go as they are, nothing
    // levelled). Without a connected web copy nothing is sent and the answer is true (nothing is to
    // be repeated). Once the web transaction committed, the road's marks go; on a failure the web
    // copy keeps none of the statements, what the road changes stays marked, the failure is logged
    // and shown (logged only when the web copy was behind already), and the answer is false. The
    // local write stays as it is.
    bool Envoyer();
    // The same, the failure logged and then raised instead of shown (the caller reports it).
    void EnvoyerOuLever();
    // A failure of the road's web part before its send (a web read): kept, logged and shown as a
    // failure of the send.
    void Echouer(const std::exception& Erreur);

    // The innermost road under way on this thread, or null (what it collects goes to the roads it
    // joins, up to the outermost one, which sends it).
    static TEcrituresWeb* EnCours();
    // Statements of the accounting data module (an account's balance row) joining this road as a
    // road of their own inside it would: Compte noted, the statements collected.
    void Joindre(const QString& Operation, const QStringList& Requetes, const QString& Compte) override;
    // Its send levels the accounts it notes (the writer's levelling of the roads installed, on the
    // thread that reads the dossier base): an account's balance row joins as the account alone.
    bool NiveleComptes() const override;

private:
    // One item of the road, with its mark; Propre: this road wrote the mark (rather than found it
    // written by the road it joins).
    struct TNote {
        TRetardWeb Retard;
        bool Propre = false;
        bool Anterieure = false; // a mark stood there when the road marked the item: it was behind
        quint64 Ordre = 0;       // when this process wrote the mark: the later of two notes holds
        QString Suite;           // the mark an earlier road of the same work left (Poursuivre)
        bool Laisse = false;     // levelled by a later road of the work, not by this one's send
    };

    bool envoyer(bool Lever);
    void transmettre();
    void marquer(TNote& Note);
    // Writes Note's mark now (over Suite when it still holds it), when marks are written at once.
    void ecrireNote(TNote& Note, const QString& Suite);
    void fusionner(const TNote& Note);
    TNote* trouver(const TRetardWeb& Retard);
    QList<TRetardWeb> retards() const;
    QString operation_, messageEchec_;
    QStringList requetes_;
    QList<TNote> notes_;
    QList<TRetardWeb> laisses_;
    TEcrituresWeb* englobante_ = nullptr;
};

// A write of the accounting data module that the web copy follows, made while no road is under way
// on this thread (CrochetsCopieWeb().Route, which the accounting registration installs): Ecriture
// runs inside a road of its own, the account Compte (when given) marked behind before it, and the
// road sends what joined it (Envoyer). An exception of Ecriture passes on, the account kept behind.
bool RouteDuModuleCompta(const QString& Operation, const QString& Compte,
                         const std::function<void()>& Ecriture);

// One statement for a road whose local write is done: TEcrituresWeb with that statement alone,
// and what it changes (Retards) kept behind when it fails.
bool EnvoyerSurBaseWeb(const QString& Operation, const QString& SQL, const QList<TRetardWeb>& Retards = {});
// The same from a short task of its own thread, the caller not waiting; a failure goes to the log.
// It marks nothing and removes no mark: only a statement whose rows a levelling of the same items
// also writes may go this way. Inside a road of this thread the statement joins the road instead.
// The task counts among the mirror's sends of other threads (U_TachesMiroir).
void EnvoyerSurBaseWebEnArrierePlan(const QString& Operation, const QString& SQL);
