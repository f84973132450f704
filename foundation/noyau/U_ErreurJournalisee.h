// Failures written to the error log once: an error is logged where it was raised (with what only
// that place knows) or by the handler that shows it, never by both; and the box of a failure that
// ends the program has its text in the log first, for runs with nobody to read the box.
#pragma once
#include "foundation/noyau/U_Test.h"
#include "platform/Exception.h"

#include <QtCore/QString>
#include <exception>
#include <functional>

// An error whose text is in the error log already: handlers show it without logging it again.
class EErreurJournalisee : public Exception {
public:
    using Exception::Exception;
};

// Errors of a higher layer that write themselves to the log when made (the data layer's): that
// layer installs the test from its start-up registration. Empty: none.
std::function<bool(const std::exception&)>& CrochetErreurJournalisee();

// True for an EErreurJournalisee or an error the hook above says is logged.
bool ErreurJournalisee(const std::exception& e);

// Writes the text the user is shown (TexteException) to the log, unless the error is the silent
// abort or is logged already.
void JournaliserErreur(const std::exception& e);

// The box of a failure after which the program ends (OK only), its text written to the log first.
void MessageFinProgramme(const QString& Texte, TMsgDlgType Type = mtError);
