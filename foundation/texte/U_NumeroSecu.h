// Key of a French social-security registration number.
#pragma once

#include <QtCore/QString>

class TNumeroSecu {
public:
    TNumeroSecu() = delete;
    // Key from 1 to 97 (Corsican departments "2A" and "2B" counted as 19 and 18); 0 for a blank
    // number. EConvertError for a number holding anything but digits, ERangeError from 256 characters.
    static int CalculCleSecu(const QString& NumSecu);
    // "1 85 02 75 123 456 25": groups of 1, 2, 2, 2, 3 and 3 digits, then the key on two digits;
    // a key of -1 leaves a blank in its place.
    static QString FormaterNumeroSecu(const QString& NumSecu, int Cle);
    // Remainder of a decimal number of any length, by long division on its text.
    static quint8 _Mod(const QString& N, quint8 Diviseur);
};
