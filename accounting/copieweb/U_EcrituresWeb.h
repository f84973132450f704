// The one writer of the dossier's web copy (MySQLDataBaseDB_D_COMPTA of the accounting data
// module): every write to it goes through this unit.
//
// - RepliquerSurBaseWeb answers whether a write of the dossier base is repeated on the web copy.
// - Web statements are written for MySQL by their authors (LitteralTexteMySQL texts, Booleans as
//   1 and 0, DATE('y-m-d') dates) and sent as they are: nothing is rewritten from the Jet dialect.
// - A road (an entry save, a deletion, a lettering...) collects its web statements in a
//   TEcrituresWeb while it writes locally and sends them (Envoyer) once its local writes are done:
//   no read or write of the web copy runs between them. A road run inside another one (the
//   unlettering of a deletion, the counterpart entry of a lettering) joins its collection: the
//   outermost road sends everything after its own local writes. When the local write rolls back,
//   the collection is dropped (Abandonner): the web copy is never ahead.
// - The statements of one Envoyer are one transaction of the web copy: all or none.
// - What a road changes (its entries, accounts, letterings...: TRetardWeb) is marked behind in
//   the dossier base itself, where every workstation of the dossier sees it, as soon as the road
//   names it (Noter): inside the road's local transaction when it has one open (else before its
//   local write), and always before any of its statements is sent. A mark says that the item of
//   the web copy may differ from the dossier base; only a levelling of the item from the dossier
//   base as it then is removes it: the road's web transaction holds, after the road's own
//   statements, the levelling of each of its items (DefinirRattrapageWeb's Niveau), and the marks
//   go once that transaction has committed; a process that ends between (a kill, a power cut)
//   leaves them. Each mark holds a stamp of its own: a road or a catch-up removes a mark only while
//   it holds the stamp it wrote or read, inside one statement of the dossier base, so that a road
//   that marked the item again meanwhile (another workstation, whose web part may have failed)
//   keeps its mark.
// - One writer at a time per web copy: a send takes the copy's writers' lock on its server (held
//   by one workstation at a time, released by the server when a connection dies) before it makes
//   the levelling and holds it to its commit, waiting 10 s at most; a send that cannot get it fails
//   like any failed send, and the writers of this process then fail at once for 30 s (the next
//   parts of the same road, the next roads) instead of waiting again. While it holds the lock, the
//   writer's session carries a server-side idle time-out of 60 s: a holder that falls silent (a
//   machine suspended, a network cut the server does not see) keeps it no longer than that.
// - A levelling reads the state of each of its items from the dossier base when it is made, in one
//   view of the base (a grouped reading), never from a table the process keeps in memory; an item
//   the dossier base no longer holds is removed from the web copy.
// - A web failure never undoes nor stops the local write: what the road changed stays marked, and
//   the web copy is brought level with the dossier base for each item (RattraperBaseWeb) at the
//   next opening of the dossier or by the next road that writes the web copy, before that road's
//   own statements: the web copy converges whatever failed and however often. The failure is
//   logged with the dossier, the road and the failing statement and shown in one box naming the
//   dossier and the road (on the GUI thread; elsewhere the log line alone), even when the web copy
//   was behind already; the further failures of this process while the web copy stays behind (the
//   next roads of the same save, a server still down) are logged only. Envoyer answers false so
//   that a road that reports to its caller reports a local success with its web part deferred;
//   EnvoyerOuLever raises instead.
// - Every statement to a server is bounded by the connection's time-outs (data/mysql); from the
//   dossier's opening on, those of its web copy are at most kDelaiBaseWebInteractif (its structure
//   changes aside): a server that stops answering ends the road's web part, or the opening, as a
//   failure. While a send waits on the server the window shows it (TAttenteBaseWeb).
// - Short background sends run in a thread of their own; they mark nothing and remove no mark;
//   the accounting data module waits for them before it closes the web copy
//   (AttendreTachesMiroir).
// - Every web statement of a road finds its rows by the local keys the web rows carry (the "_MDB"
//   columns), sets values rather than adds to them, and inserts only what the web copy lacks: a
//   road or a catch-up run again changes nothing more.
#pragma once
#include "environment/donnees/U_CrochetsCopieWeb.h"
#include "environment/gestion/U_TypesGestion.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

class TBlocTransactionnelImmediat;
class TZuvDataBase;

// ---- What the web copy has not taken yet

// What a road changed that its failed web statements did not carry to the web copy, by the local
// key that names it. The catch-up levels each from the dossier base as it is then.
enum class TGenreRetardWeb : char {
    Ecriture = 'E',       // an entry (Cle: ECR_CODE): header, lines, analytic rows, due dates, and the
                          // balances of the accounts of its lines; deleted there when gone here
    Compte = 'C',         // an account (Cle: CPT_CODE): its row and its balance row
    Lettrage = 'L',       // the lettering of an account's lines (Cle: CPT_CODE) and its last code
    Releve = 'Z',         // a bank-statement batch handled here (Cle: ZUV_CODE), still listed there
    DocumentGed = 'G',    // a web entry (Cle: its web ECR_CODE) whose basket document was filed to the
                          // GED (Valeur: "GED;n"): its web row is to say so
    Reprise = 'X',        // a local copy (Cle: ECR_CODE) of a web entry (Valeur: its web ECR_CODE),
                          // marked with the copy (in every publication mode) until the web entry
                          // carries its code: stands when the web entry does, else taken back
    Renumerotation = 'R', // an account renumbered (Cle: its former CPT_CODE, Valeur: its new one):
                          // moved there to its new number whatever stage the web copy reached
};

struct TRetardWeb {
    TRetardWeb() = default;
    TRetardWeb(TGenreRetardWeb G, QString C, QString V = QString(), QString M = QString())
        : Genre(G), Cle(std::move(C)), Valeur(std::move(V)), Marque(std::move(M)) {}
    TGenreRetardWeb Genre = TGenreRetardWeb::Ecriture;
    QString Cle;
    QString Valeur;
    // The mark as the dossier base holds it (its stamp and value), as read or written: the mark is
    // removed only while it still holds it. Empty: not marked yet.
    QString Marque;
    bool operator==(const TRetardWeb& Autre) const { return Genre == Autre.Genre && Cle == Autre.Cle; }
};

// "écriture 12", "compte 60700000"...: how the log names it.
QString TexteRetardWeb(const TRetardWeb& Retard);

// What the dossier open keeps as not taken by its web copy, with their marks (empty without a
// dossier).
QList<TRetardWeb> RetardsWeb();
// Whether the dossier's web copy is behind its base.
bool BaseWebEnRetard();
// Marks Retards behind (the road Operation changed them), each with a new stamp, over a mark
// already there: whoever read the former stamp leaves the mark. Never raises: a failure to keep
// one is logged.
void NoterRetardsWeb(const QList<TRetardWeb>& Retards, const QString& Operation);
// The web copy took Retard as it was when its mark was read (Retard.Marque): the mark goes unless
// another road marked the item again since. True when it went (or the engine cannot tell); raises
// on a failure of the dossier base.
bool OublierRetardWeb(const TRetardWeb& Retard);

// The catch-up of the web copy (installed by EnregistrerCopieWeb): levels every item kept behind
// with the web copy (each in a web transaction of its own, OublierRetardWeb once sent; an item
// marked again meanwhile is marked anew and levelled again), and raises the first failure once it
// has tried them all. Niveau: the web statements that bring items level with the dossier base as
// it is when they are made (present or gone), whatever the web copy holds; a road's send makes
// them for its items inside its own web transaction, under the writers' lock, after its own
// statements, and only then removes their marks.
void DefinirRattrapageWeb(std::function<void()> Rattrapage,
                          std::function<QStringList(const QList<TRetardWeb>&)> Niveau = {});
// Defined, and the writer installed into the accounting data module (CrochetsCopieWeb).
bool RattrapageWebDefini();
// Brings the web copy level with the dossier base for what it has not taken; true when nothing is
// kept behind afterwards. A failure is logged; while the web copy is not connected or without
// the catch-up, nothing changes. On the GUI thread only (elsewhere: false when behind).
bool RattraperBaseWeb();
// The warning that an integration of the data entered on the web waits because the web copy could
// not be brought level with the dossier, with the cause the last catch-up met.
QString MessageIntegrationReportee();
// Grows at each catch-up run: what a road read of the web copy before it may have changed since.
int GenerationRattrapageWeb();

// A writer of the web copy that could not take the copy's writers' lock in time (another
// workstation's send held it, now or less than 30 s ago): a failed send.
class EBaseWebOccupee : public EGestion {
public:
    using EGestion::EGestion;
};

// A local write of the dossier base and the marks of what it changes, in one transaction: its own
// (immediate: the write's generated keys are known inside), unless the caller has one open, which
// then carries both. Rolled back unless Valider() is called.
class TTransactionMarquee {
public:
    TTransactionMarquee();
    ~TTransactionMarquee();
    TTransactionMarquee(const TTransactionMarquee&) = delete;
    TTransactionMarquee& operator=(const TTransactionMarquee&) = delete;
    void Valider();

private:
    std::unique_ptr<TBlocTransactionnelImmediat> bloc_;
};

// ---- Roads

// The web statements of one road's local write, sent after it. The road under way on this thread
// (RouteBaseWebEnCours) takes the accounting data module's own statements too (Joindre).
class TEcrituresWeb : public TRouteBaseWeb {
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

    // Sends the statements in one transaction of the web copy and empties the collection. A road
    // inside another hands its statements to the outer one instead, which sends them with its
    // own. A web copy behind the dossier base (by other marks than this road's) is levelled first
    // (RattraperBaseWeb, which leaves this road's local copies of web entries to the road); when
    // it cannot be, a road that says what it changes sends nothing and
    // keeps it behind (without a catch-up installed, the statements go as they are). Without a
    // connected web copy nothing is sent and the answer is true (nothing is to be repeated). Once
    // the web transaction committed, the road's marks go; on a failure the web copy keeps none of
    // the statements, what the road changes stays marked, the failure is logged and shown (logged
    // only when the web copy was behind already), and the answer is false. The local write stays
    // as it is.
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

// One statement for a road whose local write is done: TEcrituresWeb with that statement alone,
// and what it changes (Retards) kept behind when it fails.
bool EnvoyerSurBaseWeb(const QString& Operation, const QString& SQL, const QList<TRetardWeb>& Retards = {});
// The same from a short task of its own thread, the caller not waiting; a failure goes to the log.
// It marks nothing and removes no mark: only a statement whose rows a levelling of the same items
// also writes may go this way. Inside a road of this thread the statement joins the road instead.
// The task counts among the mirror's sends of other threads (U_TachesMiroir).
void EnvoyerSurBaseWebEnArrierePlan(const QString& Operation, const QString& SQL);

// The same sending for the other web bases (the firm's web commons) and for the statements that
// shape the web copy (its structure catch-up, its levelling): Requetes, in MySQL form, in one
// transaction of Base under its connection's lock (the web copy's: after its background sends). A
// failure is logged ("Base web <name>, <Operation> : <error> (<statement>)"; the web copy: as
// above) and raised. MySQL commits before each DDL statement (CREATE, ALTER, DROP, RENAME) what
// the transaction holds and commits the DDL itself: statements holding DDL are atomic only between
// two DDL statements, so their author writes them to be run again (a second run adds only what the
// first left undone).
//
// On the dossier's web copy (on a server) the send takes first the lock of the copy's writers (a
// named lock of the server, GET_LOCK, that every workstation of the dossier takes), waiting for it
// 10 s at most (then it fails as a failed send, EBaseWebOccupee, and so do the sends of the next
// 30 s at once), and holds it to its commit, its session's idle time-out on the server cut to 60 s
// meanwhile. Niveau reads the dossier base in one grouped reading.
void EnvoyerSurBaseWebOuLever(TZuvDataBase& Base, const QString& Operation, const QStringList& Requetes);
// The same, followed in the same transaction, under the lock, by the statements Niveau makes then.
void EnvoyerSurBaseWebOuLever(TZuvDataBase& Base, const QString& Operation, const QStringList& Requetes,
                              const std::function<QStringList()>& Niveau);

// The general first line of the box of a failure.
QString MessageEchecBaseWeb();
// A failure of the web copy after the local write: logged with the dossier, the road and the
// statement (when known), then shown (MessageEchec, else the general text, over the error, then
// the dossier and the road).
void SignalerEchecBaseWeb(const QString& Operation, const std::exception& Erreur,
                          const QString& Requete = QString(), const QString& MessageEchec = QString());
// A failure of a road's local write: logged with the dossier and the road.
void JournaliserEchecLocal(const QString& Operation, const std::exception& Erreur);
// The same, then shown: the error over the dossier and the road.
void SignalerEchecLocal(const QString& Operation, const std::exception& Erreur);

// Short lists a writer of the web copy keeps between runs in the dossier's folder, where every
// workstation of the dossier sees them (the renumberings of accounts the web copy has not taken,
// the web operations already replayed here): a file Nom of one line per item, absent when the
// list is empty.
QStringList LireListeWebDossier(const QString& Nom);
// Replaces the list (empty: the file removed). Raises EGestion naming the file when it cannot.
void EcrireListeWebDossier(const QString& Nom, const QStringList& Lignes);

// Values of web statements in MySQL form: a text as a double-quoted literal, a stored day number
// as DATE('y-m-d') (0, no date, as the zero date, the data layer's empty date on MySQL).
QString TexteWeb(const QString& Texte);
QString DateWeb(double Jour);
// A boolean as 1 or 0.
QString BooleenWeb(bool Valeur);
// A character as a text literal; the null character as the empty text.
QString CaractereWeb(QChar Caractere);

// Before the web copy is closed or prepared anew (CrochetsCopieWeb().Fermeture): what the sends of
// other threads left to keep behind goes into the dossier base (while it is open), and the next
// send tries the writers' lock again at once.
void FermetureBaseWebDossier();
