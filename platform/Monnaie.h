// Exact money: a signed 64-bit count of ten-thousandths. A Monnaie is never built from a double
// without naming the rounding rule.
#pragma once
#include <QtCore/QtGlobal>
#include <compare>
#include <cstdint>
#include <limits>

enum class Arrondi {
    AuPlusProchePair,       // ties to even (the platform's Round)
    AuPlusProcheLoinDeZero, // ties away from zero
    Tronque                 // towards zero
};

class Monnaie {
public:
    constexpr Monnaie() = default;
    static constexpr Monnaie depuisDixMilliemes(qint64 v) { return Monnaie(v); }
    // Whole units (euros): 12 gives 12,0000.
    static constexpr Monnaie depuisUnites(qint64 v) { return Monnaie(v * Echelle); }
    // The same for any whole number, refused past what an amount holds (as depuisDouble refuses).
    static Monnaie depuisUnitesBornees(qint64 v);
    static Monnaie depuisDouble(double valeur, Arrondi regle);
    // The "empty" amount of controls that allow no value, distinct from zero.
    static constexpr Monnaie vide() { return Monnaie(std::numeric_limits<qint64>::max()); }

    constexpr qint64 dixMilliemes() const { return v_; }
    double versDouble() const { return double(v_) / double(Echelle); }
    constexpr bool estVide() const { return v_ == std::numeric_limits<qint64>::max(); }
    // Rounds to a number of decimals (0 to 4) by the given rule.
    Monnaie arrondie(int decimales, Arrondi regle) const;

    constexpr Monnaie operator+(Monnaie o) const { return Monnaie(v_ + o.v_); }
    constexpr Monnaie operator-(Monnaie o) const { return Monnaie(v_ - o.v_); }
    constexpr Monnaie operator-() const { return Monnaie(-v_); }
    constexpr Monnaie& operator+=(Monnaie o) {
        v_ += o.v_;
        return *this;
    }
    constexpr Monnaie& operator-=(Monnaie o) {
        v_ -= o.v_;
        return *this;
    }
    constexpr Monnaie operator*(qint64 n) const { return Monnaie(v_ * n); }
    constexpr auto operator<=>(const Monnaie&) const = default;

    static constexpr qint64 Echelle = 10000;

private:
    constexpr explicit Monnaie(qint64 v) : v_(v) {}
    qint64 v_ = 0;
};
