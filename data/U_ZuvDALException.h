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
