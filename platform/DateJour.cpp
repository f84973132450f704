/*
 * Converts between Qt dates and day numbers, measuring from DateOrigineJours in both directions.
 * On the way to a number, the time of day moves the value away from zero; on the way back,
 * truncation gives the day and the absolute value of the rest gives the time. Zero and non-finite
 * numbers give an invalid result.
 */
#include "platform/DateJour.h"
#include <algorithm>
#include <cmath>

QDate DateOrigineJours() {
    return QDate(1899, 12, 30);
}

double JourAujourdhui() {
    return DateEnJour(QDate::currentDate());
}

double DateDansPeriode(int Annee, int Mois, int Jour) {
    const QDate premier(Annee, Mois, 1);
    if (!premier.isValid())
        return 0;
    // The month is checked first because its length sets the bound: day 31 of February 2023
    // becomes 28, day 0 becomes 1.
    return DateEnJour(QDate(Annee, Mois, std::clamp(Jour, 1, premier.daysInMonth())));
}

double DateEnJour(const QDate& date) {
    return date.isValid() ? double(DateOrigineJours().daysTo(date)) : 0.0;
}

QDate JourEnDate(double jour) {
    if (jour == 0.0 || !std::isfinite(jour))
        return QDate();
    return DateOrigineJours().addDays(static_cast<qint64>(std::trunc(jour)));
}

double DateHeureEnJour(const QDateTime& dateHeure) {
    if (!dateHeure.isValid())
        return 0.0;
    const double jours = DateEnJour(dateHeure.date());
    const double fraction = dateHeure.time().msecsSinceStartOfDay() / 86400000.0;
    return jours >= 0 ? jours + fraction : jours - fraction;
}

QDateTime JourEnDateHeure(double jour) {
    if (jour == 0.0 || !std::isfinite(jour))
        return QDateTime();
    const double entier = std::trunc(jour);
    qint64 ms = std::llround(std::fabs(jour - entier) * 86400000.0);
    qint64 jours = static_cast<qint64>(entier);
    if (ms >= 86400000) { // rounding reached the next midnight, later in time on both sides of 0
        ms -= 86400000;
        jours += 1;
    }
    return QDateTime(DateOrigineJours().addDays(jours), QTime::fromMSecsSinceStartOfDay(int(ms)));
}
