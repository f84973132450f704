#include "platform/Monnaie.h"
#include "platform/Exception.h"
#include <cmath>

namespace {

// Rounds x (already scaled) to an integer by the rule. Works on the decimal value the double
// stands for: 0,145 * 100 is 14,499999... in binary and must still give 15 away from zero, so the
// value is first brought to the nearest 1e-9 of a unit.
double arrondirEntier(double x, Arrondi regle) {
    const double propre = std::round(x * 1e6) / 1e6;
    switch (regle) {
    case Arrondi::Tronque:
        return std::trunc(propre);
    case Arrondi::AuPlusProcheLoinDeZero:
        return std::round(propre);
    case Arrondi::AuPlusProchePair:
        return std::nearbyint(propre); // default FE_TONEAREST: ties to even
    }
    return propre;
}

qint64 puissance10(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

[[noreturn]] void DepassementMonnaie() {
    throw Exception(QStringLiteral("Dépassement de capacité de la valeur monétaire !"));
}

} // namespace

Monnaie Monnaie::depuisDouble(double valeur, Arrondi regle) {
    const double mis = arrondirEntier(valeur * double(Echelle), regle);
    // 2^63 is the first value a 64-bit count cannot hold (the empty marker sits just below it).
    if (!(mis > -9223372036854775808.0 && mis < 9223372036854775807.0))
        DepassementMonnaie();
    return Monnaie(static_cast<qint64>(mis));
}

Monnaie Monnaie::depuisUnitesBornees(qint64 v) {
    constexpr qint64 maximum = std::numeric_limits<qint64>::max() / Echelle;
    if (v > maximum || v < -maximum)
        DepassementMonnaie();
    return Monnaie(v * Echelle);
}

Monnaie Monnaie::arrondie(int decimales, Arrondi regle) const {
    if (decimales >= 4 || estVide())
        return *this;
    if (decimales < 0)
        decimales = 0;
    const qint64 pas = puissance10(4 - decimales);
    qint64 q = v_ / pas;
    const qint64 r = v_ % pas; // same sign as v_
    const qint64 absR = r < 0 ? -r : r;
    const bool negatif = v_ < 0;
    bool monter = false;
    switch (regle) {
    case Arrondi::Tronque:
        break;
    case Arrondi::AuPlusProcheLoinDeZero:
        monter = absR * 2 >= pas;
        break;
    case Arrondi::AuPlusProchePair:
        monter = absR * 2 > pas || (absR * 2 == pas && (q % 2) != 0);
        break;
    }
    if (monter)
        q += negatif ? -1 : 1;
    return Monnaie(q * pas);
}
