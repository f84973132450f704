// Texts in the GED tests: a list from UTF-8 literals, and failures that show texts rather than
// code units.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <initializer_list>
#include <ostream>

#include "tests/support/ImpressionQString.h"

namespace test {

inline QStringList liste(std::initializer_list<const char*> textes) {
    QStringList r;
    for (const char* t : textes)
        r << QString::fromUtf8(t);
    return r;
}

} // namespace test
