// Dates as the stored bases keep them: day numbers since 30/12/1899 as a double, the time of day
// in the fraction, 0 meaning "no date". Negative values follow the platform's rule: the integer
// part counts days before 30/12/1899 and the fraction is still the time after midnight
// (-1,25 is 29/12/1899 06:00).
#pragma once
#include <QtCore/QDate>
#include <QtCore/QDateTime>

// Day number of a date at midnight; 0 for an invalid date.
double DateEnJour(const QDate& date);
// Date of a day number (time dropped); an invalid QDate for 0.
QDate JourEnDate(double jour);
// Day number with the time of day (local time, milliseconds kept); 0 for an invalid value.
double DateHeureEnJour(const QDateTime& dateHeure);
// Local date and time of a day number, rounded to the millisecond; invalid for 0.
QDateTime JourEnDateHeure(double jour);
// The date of day 0.
QDate DateOrigineJours();
// Today's day number (no time of day).
double JourAujourdhui();
// The day number of Jour in the month Mois of Annee, brought back to the month's last day when
// beyond it (and to its first below it); 0 for a period that is no month.
double DateDansPeriode(int Annee, int Mois, int Jour);

// The dates a Jet base holds: from 01/01/0100 (day -657434) to 31/12/9999 (day 2958465), any time
// of those days. The store refuses another into a date column and the data layer before writing.
inline constexpr double JourMinAdmis = -657434;
inline constexpr double JourMaxAdmis = 2958465;
// Whether a day number (its time included) falls on one of those dates.
constexpr bool JourAdmis(double jour) {
    return jour > JourMinAdmis - 1 && jour < JourMaxAdmis + 1;
}
