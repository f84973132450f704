// Fixed-width interface lines: the description of one field (TChamp) and the two routines that
// cut a field out of a line, by its position in a layout or by its name. A layout is a constant
// array of TChamp read in order: the first field starts at character 1 and each field starts right
// after the previous one.
#pragma once
#include <QtCore/QLatin1String>
#include <QtCore/QString>
#include <span>

enum TTypeValeurChamp { tvcAlphaNumerique, tvcNumerique, tvcDate };

struct TChamp {
    QLatin1StringView Src;  // name of the field in the file
    QLatin1StringView Dest; // column or update field that receives it (empty when none)
    int Taille = 0;         // width in characters
    TTypeValeurChamp TypeValeur = tvcAlphaNumerique;
    QLatin1StringView Fmt; // date format of a date field
    QLatin1StringView ValDef;
    QLatin1StringView Regexp;
    bool Obligatoire = false;
    QLatin1StringView ObligatoireSaufSi;
};

using TChamps = std::span<const TChamp>;

// An alphanumeric field of a layout: name in the file, receiving name, width.
constexpr TChamp ChampAlpha(const char* Src, const char* Dest, int Taille) {
    TChamp c;
    c.Src = QLatin1StringView(Src);
    c.Dest = QLatin1StringView(Dest);
    c.Taille = Taille;
    return c;
}

// Valeur := the field Index (from 0) of the line: the Taille characters from 1 plus the widths of
// the fields before it (fewer when the line ends first, none past its end), trailing blanks
// removed, leading blanks kept; converted from the OEM code page when ConvertirOEM and not empty.
// An Index outside the layout raises ERangeError.
void ExtraireChamp(const QString& Ligne, int Index, TChamps Champs, QString& Valeur, bool ConvertirOEM);
// Valeur := the first field whose Src equals Nom exactly; empty when no field has that name.
void ExtraireChampParNom(const QString& Ligne, const QString& Nom, TChamps Champs, QString& Valeur,
                         bool ConvertirOEM);
