/*
 * Converts between dates, written dates and Jet day numbers, whose whole part counts days from
 * 30/12/1899 and whose fraction is the time. Text goes through one regular expression into a
 * checked QDate plus milliseconds; numeric parts are first rolled over with FloorDiv. ComposerJour
 * and DecomposerJour are inverses and share one convention with the text reader: on a negative day
 * the time is subtracted, so -1.25 is 29/12/1899 at 06:00. Unreadable or out-of-range input gives
 * an empty optional.
 */
#include "platform/jet/JetDates.h"
#include "platform/DateJour.h"
#include <QtCore/QRegularExpression>
#include <cmath>

namespace jet {

int AnSurDeuxChiffres(int an) {
    if (an >= 0 && an <= 29)
        return an + 2000;
    if (an >= 30 && an <= 99)
        return an + 1900;
    return an;
}

// b must not be zero. C++ division truncates towards zero, so an inexact quotient of operands with
// opposite signs is lowered by one: -1 / 12 gives 0, then -1.
qint64 FloorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

namespace {

std::optional<qint64> LireHeure(QStringView h, QStringView n, QStringView s, QStringView ampm) {
    bool ok1 = false, ok2 = true, ok3 = true;
    int hh = h.toInt(&ok1);
    int nn = n.isEmpty() ? 0 : n.toInt(&ok2);
    int ss = s.isEmpty() ? 0 : s.toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || nn > 59 || ss > 59)
        return std::nullopt;
    if (!ampm.isEmpty()) {
        if (hh < 1 || hh > 12)
            return std::nullopt;
        // The modulo makes 12 AM hour 0 and 12 PM hour 12; 3 PM is 3 + 12 = 15.
        const bool pm = ampm.front().toUpper() == u'P';
        hh = hh % 12 + (pm ? 12 : 0);
    }
    if (hh > 23)
        return std::nullopt;
    return (qint64(hh) * 3600 + nn * 60 + ss) * 1000;
}

// date part (day, month, year positions decided by the caller) and optional time part.
std::optional<double> LireDateHeure(QStringView texte, bool moisEnPremier) {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{1,4})[/\-.](\d{1,2})[/\-.](\d{1,4}))?\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const auto m = re.match(texte);
    // Both parts are optional in the pattern, so blank text matches it too and is refused here.
    if (!m.hasMatch() || (!m.hasCaptured(1) && !m.hasCaptured(4)))
        return std::nullopt;
    double jour = 0;
    if (m.hasCaptured(1)) {
        const QStringView a = m.capturedView(1), b = m.capturedView(2), c = m.capturedView(3);
        int an, mois, j;
        // A year written with four digits is that year ("0099" is 99, a day no date column holds),
        // one of one or two digits is read in Jet's window.
        if (a.size() == 4) { // ISO: year first
            an = a.toInt();
            mois = b.toInt();
            j = c.toInt();
        } else {
            if (c.size() == 3)
                return std::nullopt;
            an = c.size() == 4 ? c.toInt() : AnSurDeuxChiffres(c.toInt());
            mois = moisEnPremier ? a.toInt() : b.toInt();
            j = moisEnPremier ? b.toInt() : a.toInt();
        }
        const QDate d(an, mois, j);
        if (!d.isValid())
            return std::nullopt;
        jour = DateEnJour(d);
    }
    if (m.hasCaptured(4)) {
        const auto ms = LireHeure(m.capturedView(4), m.capturedView(5), m.capturedView(6), m.capturedView(7));
        if (!ms)
            return std::nullopt;
        // The time moves away from zero on negative days: day -1 at 06:00 is -1.25, not -0.75.
        jour = jour >= 0 ? jour + double(*ms) / MsParJour : jour - double(*ms) / MsParJour;
    }
    return jour;
}
} // namespace

TJourDecompose DecomposerJour(double jour) {
    TJourDecompose r;
    if (!std::isfinite(jour))
        jour = 0;
    const double entier = std::trunc(jour);
    qint64 ms = std::llround(std::fabs(jour - entier) * double(MsParJour));
    qint64 jours = qint64(entier);
    // Rounding can reach a full day: 0.9999999999 gives 86400000 ms, which becomes midnight of the
    // next day. Adding one is right for negative days too, since the time runs forward there.
    if (ms >= MsParJour) {
        ms -= MsParJour;
        jours += 1;
    }
    r.date = DateOrigineJours().addDays(jours);
    r.ms = int(ms);
    return r;
}

double ComposerJour(const QDate& date, qint64 msDepuisMinuit) {
    // A negative time borrows from the date: -1 ms is the day before with 86399999 ms left, so the
    // remainder stays within 0 to MsParJour - 1.
    const qint64 jours = FloorDiv(msDepuisMinuit, MsParJour);
    const qint64 reste = msDepuisMinuit - jours * MsParJour;
    const double j = double(DateOrigineJours().daysTo(date.addDays(jours)));
    const double f = double(reste) / MsParJour;
    return j >= 0 ? j + f : j - f;
}

std::optional<double> DateSerialJet(qint64 an, qint64 mois, qint64 jour) {
    if (an >= 0 && an <= 99)
        an = AnSurDeuxChiffres(int(an));
    // Months are counted from zero so that any month rolls over: 2024, month 13 is 24300, giving
    // year 2025, month 1; month 0 gives December 2023.
    const qint64 totalMois = an * 12 + (mois - 1);
    const qint64 a = FloorDiv(totalMois, 12);
    const qint64 m = totalMois - a * 12 + 1;
    if (a < 100 || a > 9999 || std::llabs(jour) > 4000000)
        return std::nullopt;
    const QDate d = QDate(int(a), int(m), 1).addDays(jour - 1);
    // The day offset can carry a valid month across the limits, so the year is checked again:
    // 31/12/9999 plus one day is refused.
    if (d.year() < 100 || d.year() > 9999)
        return std::nullopt;
    return DateEnJour(d);
}

double TimeSerialJet(qint64 heures, qint64 minutes, qint64 secondes) {
    const qint64 total = heures * 3600 + minutes * 60 + secondes;
    return ComposerJour(DateOrigineJours(), total * 1000);
}

std::optional<double> TexteEnJour(QStringView texte) {
    return LireDateHeure(texte, false);
}

std::optional<double> LitteralDiesesEnJour(QStringView texte) {
    return LireDateHeure(texte, true);
}

} // namespace jet
