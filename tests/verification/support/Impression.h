// Readable QString values in the verification tests' failure messages.
#pragma once

#include <QtCore/QString>
#include <ostream>

inline void PrintTo(const QString& texte, std::ostream* os) { *os << '"' << texte.toStdString() << '"'; }
