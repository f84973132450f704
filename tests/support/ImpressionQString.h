// Readable QString values in test failure messages.
#pragma once

#include <QtCore/QString>
#include <ostream>

inline void PrintTo(const QString& texte, std::ostream* os) {
    *os << '"' << texte.toStdString() << '"';
}
