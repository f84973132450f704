// The data layer's error.
#pragma once
#include "platform/Exception.h"

// Error of the data layer. Creating one writes its message to the error log (unless blank),
// whether or not it is raised, except while a TErreursDALAttendues lives in the same thread.
class TZuvDALException : public Exception {
public:
    explicit TZuvDALException(const QString& message);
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
