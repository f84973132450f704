// The data layer's error.
#pragma once
#include "platform/Exception.h"

// Error of the data layer. Creating one writes its message to the error log (unless blank),
// whether or not it is raised, except while a TErreursDALAttendues lives in the same thread.
class TZuvDALException : public Exception {
public:
    explicit TZuvDALException(const QString& message);

protected:
    // (Journaliser: written to the error log as above; false: not at all)
    TZuvDALException(const QString& message, bool Journaliser);
};

// What kept a connection to a server from being made, as the client library tells it.
enum class TCauseConnexion {
    CompteRefuse,       // the server refused the account (user or password)
    BaseInconnue,       // the server has no schema of that name
    ServeurInjoignable, // nothing answered at that address (server stopped, wrong host or port)
    Autre
};

// A connection to a server that could not be made: the server's (or the client library's) words
// as the message, and their cause. Logged when created as the layer's errors are, unless a
// TEchecsConnexionRapportes lives in the same thread.
class EConnexionServeur : public TZuvDALException {
public:
    EConnexionServeur(const QString& message, TCauseConnexion Cause);
    TCauseConnexion Cause;
};

// Around an opening that says itself why its connection failed (what to check, then the server's
// words): the connection failures made meanwhile in this thread are raised as usual but not
// written to the error log as they are created.
class TEchecsConnexionRapportes {
public:
    TEchecsConnexionRapportes();
    ~TEchecsConnexionRapportes();
    TEchecsConnexionRapportes(const TEchecsConnexionRapportes&) = delete;
    TEchecsConnexionRapportes& operator=(const TEchecsConnexionRapportes&) = delete;
};

// Around a statement whose failure is an answer the caller expects (a probe), not a fault: the
// data layer's errors made meanwhile in this thread are raised as usual but not logged.
class TErreursDALAttendues {
public:
    TErreursDALAttendues();
    ~TErreursDALAttendues();
    TErreursDALAttendues(const TErreursDALAttendues&) = delete;
    TErreursDALAttendues& operator=(const TErreursDALAttendues&) = delete;
};

// A date is written only when a Jet base holds it (JourAdmis: 01/01/0100 to 31/12/9999); another
// raises 'Valeur "..." hors des dates admises pour le champ "..." de la table "..."', the field and
// its table named when the caller gives them, before anything reaches the base.
void VerifierDateAdmise(double jour, const QString& champ = QString(), const QString& table = QString());
