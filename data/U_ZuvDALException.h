// The data layer's error.
#pragma once
#include "platform/Exception.h"

// Error of the data layer. Creating one writes its message to the error log (unless blank),
// whether or not it is raised.
class TZuvDALException : public Exception {
public:
    explicit TZuvDALException(const QString& message);
};
