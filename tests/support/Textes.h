// The tests write their French texts as literals: S("Relevé") is the QString of a UTF-8 one,
// T(u"Relevé") that of a UTF-16 one.
#pragma once
#include <QtCore/QString>

inline QString S(const char* t) {
    return QString::fromUtf8(t);
}

inline QString T(const char16_t* t) {
    return QString::fromUtf16(t);
}
