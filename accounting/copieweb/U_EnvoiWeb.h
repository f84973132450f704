// The statements of the dossier's web copy and their send, the first floor of its writer.
//
// - Web statements are written for MySQL by their authors (TexteWeb texts, Booleans as 1 and 0,
//   DATE('y-m-d') dates) and sent as they are: nothing is rewritten from the Jet dialect.
// - One send is one transaction of the web copy: all or none. On the dossier's web copy on a
//   server it first takes the copy's writers' lock (a named lock of the server, GET_LOCK, that
//   every workstation of the dossier takes; the server releases it when a connection dies),
//   waiting 10 s at most, and holds it to its commit; a send that cannot get it fails like any
//   failed send (EBaseWebOccupee), and the sends of this process then fail at once for 30 s (the
//   next parts of the same road, the next roads) instead of waiting again. While it holds the lock,
//   the writer's session carries a server-side idle time-out of 60 s: a holder that falls silent (a
//   machine suspended, a network cut the server does not see) keeps it no longer than that.
// - Every statement to a server is bounded by the connection's time-outs (data/mysql); from the
//   dossier's opening on, those of its web copy are at most kDelaiBaseWebInteractif (its structure
//   changes aside, D_BDDCompta). While a send waits on the server the window shows it
//   (TAttenteBaseWeb).
// - A failure is logged with the dossier, the road and the failing statement, and shown in one box
//   naming the dossier and the road (on the GUI thread; elsewhere the log line alone); the further
//   failures of this process while the web copy stays behind are logged only.
#pragma once
#include "environment/gestion/U_TypesGestion.h"

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <exception>
#include <functional>

class TRouteBaseWeb;
class TZuvDataBase;

// Values of web statements in MySQL form: a text as a double-quoted literal, a stored day number
// as DATE('y-m-d') (0, no date, as the zero date, the data layer's empty date on MySQL).
QString TexteWeb(const QString& Texte);
QString DateWeb(double Jour);
// A boolean as 1 or 0.
QString BooleenWeb(bool Valeur);
// A character as a text literal; the null character as the empty text.
QString CaractereWeb(QChar Caractere);

// A writer of the web copy that could not take the copy's writers' lock in time (another
// workstation's send held it, now or less than 30 s ago): a failed send.
class EBaseWebOccupee : public EGestion {
public:
    using EGestion::EGestion;
};

// Requetes, in MySQL form, in one transaction of Base under its connection's lock (the web copy's:
// after the sends of other threads), then, when given, the statements Niveau makes, in the same
// transaction: on the dossier's web copy on a server under its writers' lock, from the bases as they
// then are (the dossier base read in one grouped reading). A failure is logged ("Base web <name>,
// <Operation> : <error> (<statement>)"; the dossier's web copy by the dossier's code) and raised.
// MySQL commits before each DDL statement (CREATE, ALTER, DROP, RENAME) what the transaction holds
// and commits the DDL itself: statements holding DDL are atomic only between two DDL statements,
// so their author writes them to be run again (a second run adds only what the first left undone).
// Also the send of the other web bases (the firm's web commons) and of the statements that shape
// the web copy (its structure catch-up).
void EnvoyerSurBaseWebOuLever(TZuvDataBase& Base, const QString& Operation, const QStringList& Requetes);
void EnvoyerSurBaseWebOuLever(TZuvDataBase& Base, const QString& Operation, const QStringList& Requetes,
                              const std::function<QStringList()>& Niveau);
// The next send tries the writers' lock again at once (a web copy closed or prepared anew).
void ReprendreVerrouBaseWeb();

// The road under way on this thread left aside while it lives (a send, a catch-up: what they run
// joins no road).
class TSansRoute {
public:
    TSansRoute();
    ~TSansRoute();
    TSansRoute(const TSansRoute&) = delete;
    TSansRoute& operator=(const TSansRoute&) = delete;

private:
    TRouteBaseWeb* route_;
};

// ---- Failures

// The general first line of the box of a failure.
QString MessageEchecBaseWeb();
// The log line of a failure of the web copy, naming the base (Base null: the dossier's web copy,
// by the dossier's code), the road and the statement that failed (when known).
void JournaliserEchecBaseWeb(const QString& Operation, const std::exception& Erreur, const QString& Requete,
                             const TZuvDataBase* Base = nullptr);
// The box of a failure: MessageEchec (else the general text) over the error, then the dossier and
// the road, on the GUI thread only. RetardsGardes: what the road changed is kept behind (the box
// says the web copy will be levelled at its next opening); shown once until the web copy is seen
// level again (BaseWebVueANiveau), later ones logged only.
void MontrerEchecBaseWeb(const QString& MessageEchec, const std::exception& Erreur, const QString& Operation,
                         bool RetardsGardes);
// Whether a failure that left the web copy behind was shown since the web copy was last seen level.
bool EchecBaseWebMontre();
// The web copy was seen level: the next failure is news to the user.
void BaseWebVueANiveau();
// A failure of the web copy after the local write: logged with the dossier, the road and the
// statement (when known), then shown (MessageEchec, else the general text, over the error, then
// the dossier and the road).
void SignalerEchecBaseWeb(const QString& Operation, const std::exception& Erreur,
                          const QString& Requete = QString(), const QString& MessageEchec = QString());
// A failure of a road's local write: logged with the dossier and the road.
void JournaliserEchecLocal(const QString& Operation, const std::exception& Erreur);
// The same, then shown: the error over the dossier and the road.
void SignalerEchecLocal(const QString& Operation, const std::exception& Erreur);
