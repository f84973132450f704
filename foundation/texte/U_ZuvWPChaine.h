// Short strings of the sheet engine's fixed-size records: one length byte and up to 255 bytes of
// Windows-1252 text.
#pragma once

#include <QtCore/QString>
#include <array>

#include "foundation/texte/U_ZuvException.h"

struct TShortString {
    quint8 Longueur = 0;
    std::array<char, 255> Octets{};
    QString texte() const;
};

class EZuvWPTailleChaineException : public Exception {
public:
    EZuvWPTailleChaineException();
};

class TZuvWPChaine {
public:
    TZuvWPChaine() = delete;
    static void ConvertirEnShortString(const QString& Chaine, TShortString& Resultat);
};
