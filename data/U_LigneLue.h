// One row of a selection read by an engine's `ParcourirRequete` (U_ZuvDAL.h), on its own so that
// callers that walk the rows need not the engine interface.
#pragma once
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

// A row is valid only during the call that hands it over.
class TLigneLue {
public:
    virtual ~TLigneLue() = default;
    virtual int NbColonnes() const = 0;
    virtual bool EstNul(int colonne) const = 0;
    // The value's text, under the final-blank rule of a load (data/U_BlancsFinaux.h).
    virtual QString Texte(int colonne) const = 0;
    // The value as the base holds it, final blanks included; engines that read through a dataset
    // only know `Texte`.
    virtual QString TexteStocke(int colonne) const { return Texte(colonne); }
    // The value as a whole number, as `Texte` would give it converted (blanks around it allowed):
    // false when it is null or not a whole number. Engines read their numbers without a text.
    virtual bool Entier(int colonne, qint64& valeur) const;
    // The UTF-8 bytes of a value that is not null, when the engine holds them exactly as `Texte`
    // gives them (valid during the call); false otherwise, `Texte` then gives the value.
    virtual bool Utf8(int, QByteArrayView&) const { return false; }
};
