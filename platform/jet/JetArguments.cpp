/*
 * Converts SQLite values to Jet's numbers, dates and text, and hands results or errors back to
 * SQLite. Nombre and Jour try the same two text readers in opposite orders, and Entier builds on
 * Nombre. An empty optional stands for both NULL and unreadable input, so a caller that must tell
 * them apart checks EstNul first.
 */
#include "platform/jet/JetArguments.h"
#include "platform/Formats.h"
#include "platform/jet/JetDates.h"
#include <cmath>
#include <sqlite3.h>

namespace jet {

bool EstNul(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

namespace {

std::optional<double> LireNombreTexte(QStringView t) {
    QString s = t.trimmed().toString();
    if (s.isEmpty())
        return std::nullopt;
    s.remove(u' ');
    s.remove(QChar(0xA0));
    s.replace(u',', u'.');
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok)
        return d;
    return std::nullopt;
}

} // namespace

// A number: integers and reals as they are; a text read as a number, else as a date.
std::optional<double> Nombre(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_NULL:
        return std::nullopt;
    default: {
        const QString t = Texte(v);
        if (auto n = LireNombreTexte(t))
            return n;
        return TexteEnJour(t);
    }
    }
}

// A date: a text is read as a date first (so "05/03/2024" is not a division).
std::optional<double> Jour(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QString t = Texte(v);
        if (auto j = TexteEnJour(t))
            return j;
        return LireNombreTexte(t);
    }
    return Nombre(v);
}

QString TexteNombre(double d) {
    // Whole values below 1e15 go through qint64 to avoid an exponent: 2.0 gives "2", whereas 1e15
    // falls through and gives "1E+15".
    if (d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    QString s = QString::number(d, 'g', 15);
    s.replace(u'.', FormatSettings().DecimalSeparator);
    s.replace(QStringLiteral("e+"), QStringLiteral("E+"));
    s.replace(QStringLiteral("e-"), QStringLiteral("E-"));
    return s;
}

QString Texte(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return TexteNombre(sqlite3_value_double(v));
    case SQLITE_NULL:
        return QString();
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    }
}

void ResultatTexte(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because u is destroyed on return.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void Erreur(sqlite3_context* ctx, const QString& message) {
    const QByteArray u = message.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

void ErreurArgument(sqlite3_context* ctx) {
    Erreur(ctx, QStringLiteral("Appel de procédure ou argument incorrect."));
}

// Integer argument (rounded half to even, as Jet converts); empty for NULL.
std::optional<qint64> Entier(sqlite3_value* v) {
    // Returned directly, since a detour through double would lose digits beyond 2^53.
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    auto n = Nombre(v);
    // The bound sits just under 2^63, about 9.22e18, past which the cast to qint64 is undefined.
    if (!n || !std::isfinite(*n) || std::fabs(*n) > 9.2e18)
        return std::nullopt;
    // So 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(*n)); // the default rounding mode is to nearest, ties to even
}

void ResultatJour(sqlite3_context* ctx, std::optional<double> j) {
    // An empty day raises an error rather than returning NULL, so a NULL argument has to be
    // handled before this call.
    if (j)
        sqlite3_result_double(ctx, *j);
    else
        ErreurArgument(ctx);
}

} // namespace jet
