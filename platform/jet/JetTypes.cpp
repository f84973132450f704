#include "platform/jet/JetTypes.h"
#include "platform/DateJour.h"
#include <QtCore/QLatin1String>
#include <iterator>

namespace {

using G = TReglesTypeJet::Genre;
using B = TReglesTypeJet::TBornes;

// Values of a kind with no range.
constexpr TReglesTypeJet SansBornes(G genre) {
    return {genre, false, false, B{}, B{}};
}
// A range of whole numbers, the same for the reals rounded into them.
constexpr TReglesTypeJet Entiers(double min, double max) {
    return {G::Nombre, true, true, B{min, max, false}, B{min, max, false}};
}
// A range of reals, the whole numbers compared with it as they are.
constexpr TReglesTypeJet Reels(double limite, bool exclue) {
    return {G::Nombre, false, true, B{-limite, limite, exclue}, B{-limite, limite, exclue}};
}

// 2^63: past every 64-bit integer, as a double.
constexpr double Deux63 = 9223372036854775808.0;

struct TTypeDecrit {
    TTypeJet type;
    const char* nom;
    TReglesTypeJet regles;
};

// Every type, with the values its columns keep.
const TTypeDecrit kTypesDecrits[] = {
    {TTypeJet::Texte, "TEXT", SansBornes(G::Texte)},
    {TTypeJet::Memo, "MEMO", SansBornes(G::Texte)},
    {TTypeJet::Octet, "BYTE", Entiers(0, 255)},
    {TTypeJet::Entier, "SHORT", Entiers(-32768, 32767)},
    {TTypeJet::EntierLong, "LONG", Entiers(-2147483648.0, 2147483647.0)},
    {TTypeJet::Compteur, "COUNTER", Entiers(-2147483648.0, 2147483647.0)},
    // Every whole number; a real at 2^63 or at its opposite stands for a number past them rounded
    // to that double (the least integer written whole is never made that double).
    {TTypeJet::GrandEntier,
     "BIGINT",
     {G::Nombre, true, true, B{-Deux63, Deux63, false}, B{-Deux63, Deux63, true}}},
    // The doubles nearest inside the bounds (±922337203685477,5807): those past them round to the
    // next double out (…477,625), whose ten-thousandths no 64-bit count holds.
    {TTypeJet::Monnaie, "CURRENCY", Reels(922337203685477.5, false)},
    {TTypeJet::ReelSimple, "SINGLE", Reels(3.4028234663852886e38, false)},
    {TTypeJet::Reel, "DOUBLE", Reels(1.7976931348623157e308, false)},
    // 28 digits. The double 10^28 becomes (which 28 nines become too) is excluded: a Decimal is
    // kept as a double, and that one reads back as 1E+28.
    {TTypeJet::Decimal, "DECIMAL", Reels(1e28, true)},
    // The day numbers of 01/01/0100 to 31/12/9999, times of those days included.
    {TTypeJet::DateHeure,
     "DATETIME",
     {G::Date, false, true, B{JourMinAdmis - 1, JourMaxAdmis + 1, true},
      B{JourMinAdmis - 1, JourMaxAdmis + 1, true}}},
    {TTypeJet::OuiNon, "YESNO", SansBornes(G::OuiNon)},
    {TTypeJet::Binaire, "LONGBINARY", SansBornes(G::Autre)},
};

} // namespace

QString NomTypeJet(TTypeJet type) {
    for (const TTypeDecrit& t : kTypesDecrits)
        if (t.type == type)
            return QLatin1String(t.nom);
    return QString();
}

TTypeJet TypeDepuisNom(const QString& nom) {
    for (const TTypeDecrit& t : kTypesDecrits)
        if (nom == QLatin1String(t.nom))
            return t.type;
    return TTypeJet::Inconnu;
}

const TReglesTypeJet& ReglesTypeJet(TTypeJet type) {
    static const TReglesTypeJet aucune;
    for (const TTypeDecrit& t : kTypesDecrits)
        if (t.type == type)
            return t.regles;
    return aucune;
}
