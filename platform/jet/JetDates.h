// Day-number arithmetic of the Jet store: dates are day numbers since 30/12/1899 (time in the
// fraction, negative days with the time still counted after midnight), as the stored bases keep
// them. These routines work on the numbers directly, without time zones.
#pragma once
#include <QtCore/QDate>
#include <QtCore/QStringView>
#include <optional>

namespace jet {

inline constexpr qint64 MsParJour = 86400000;
// Integer division rounded towards minus infinity.
qint64 FloorDiv(qint64 a, qint64 b);

// Date part and milliseconds after midnight of a day number.
struct TJourDecompose {
    QDate date;
    int ms = 0;
};
TJourDecompose DecomposerJour(double jour);
double ComposerJour(const QDate& date, qint64 msDepuisMinuit);

// Jet's reading of a two-digit year: 0-29 are 2000-2029, 30-99 are 1930-1999; others unchanged.
int AnSurDeuxChiffres(int an);
// DateSerial with Jet's roll-over: month 13 is January of the next year, day 0 the last day of
// the month before; years 0-29 are 2000-2029, 30-99 are 1930-1999. Empty outside 100-9999.
std::optional<double> DateSerialJet(qint64 an, qint64 mois, qint64 jour);
// TimeSerial: seconds rolled over into minutes, hours and days.
double TimeSerialJet(qint64 heures, qint64 minutes, qint64 secondes);

// A date written as text: "dd/mm/yyyy", "dd-mm-yyyy", "dd.mm.yyyy" (day first, as the firm's
// short date format), "yyyy-mm-dd", each optionally followed by "hh:nn[:ss]"; or a time alone. A
// year of four digits is that year, also below 100 (a day outside the dates a column holds, which
// its rule refuses); one of one or two digits is read as AnSurDeuxChiffres reads it.
std::optional<double> TexteEnJour(QStringView texte);
// The inside of a #...# literal of Jet SQL: month first ("#3/5/2024#" is 5 March), or ISO.
std::optional<double> LitteralDiesesEnJour(QStringView texte);

} // namespace jet
