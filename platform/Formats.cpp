/*
 * Holds the shared format settings, words the refusal of a text that is no proper value, and reads
 * numbers. NombreDepuisTexte passes the shared decimal separator to LireNombreEcrit, which splits
 * the text into sign, digits and point position, then turns these parts into a double. A change to
 * the settings therefore affects the next number read.
 */
#include "platform/Formats.h"
#include <cmath>

TFormatSettings::TFormatSettings() {
    LongMonthNames = {QStringLiteral("janvier"), QStringLiteral("février"),  QStringLiteral("mars"),
                      QStringLiteral("avril"),   QStringLiteral("mai"),      QStringLiteral("juin"),
                      QStringLiteral("juillet"), QStringLiteral("août"),     QStringLiteral("septembre"),
                      QStringLiteral("octobre"), QStringLiteral("novembre"), QStringLiteral("décembre")};
    ShortMonthNames = {QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                       QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
                       QStringLiteral("juil."), QStringLiteral("août"),  QStringLiteral("sept."),
                       QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.")};
    LongDayNames = {QStringLiteral("dimanche"), QStringLiteral("lundi"), QStringLiteral("mardi"),
                    QStringLiteral("mercredi"), QStringLiteral("jeudi"), QStringLiteral("vendredi"),
                    QStringLiteral("samedi")};
    ShortDayNames = {QStringLiteral("dim."), QStringLiteral("lun."), QStringLiteral("mar."),
                     QStringLiteral("mer."), QStringLiteral("jeu."), QStringLiteral("ven."),
                     QStringLiteral("sam.")};
}

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

QString TexteValeurIncorrecte(const QString& texte, TGenreValeur genre) {
    switch (genre) {
    case TGenreValeur::Entiere:
        return QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(texte);
    case TGenreValeur::Numerique:
        return QStringLiteral("'%1' n'est pas une valeur numérique correcte").arg(texte);
    case TGenreValeur::Monetaire:
        return QStringLiteral("'%1' n'est pas une valeur monétaire correcte").arg(texte);
    case TGenreValeur::Booleenne:
        return QStringLiteral("'%1' n'est pas une valeur booléenne correcte").arg(texte);
    case TGenreValeur::Date:
        return QStringLiteral("'%1' n'est pas une date correcte").arg(texte);
    }
    return QString();
}

namespace {
// Accepts ASCII digits only: the exponent is computed by subtracting '0', which would go wrong
// with the digits of other scripts.
bool EstChiffre(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}
} // namespace

std::optional<TNombreEcrit> LireNombreEcrit(QStringView texte, QChar separateurDecimal) {
    qsizetype i = 0, n = texte.size();
    while (i < n && texte[i].unicode() <= ' ')
        ++i;
    while (n > i && texte[n - 1].unicode() <= ' ')
        --n;
    TNombreEcrit lu;
    if (i < n && (texte[i] == u'-' || texte[i] == u'+')) {
        lu.negatif = texte[i] == u'-';
        ++i;
    }
    bool unChiffre = false;
    int entiers = 0;
    while (i < n && EstChiffre(texte[i])) {
        lu.chiffres += texte[i++];
        ++entiers;
        unChiffre = true;
    }
    if (i < n && texte[i] == separateurDecimal) {
        ++i;
        while (i < n && EstChiffre(texte[i])) {
            lu.chiffres += texte[i++];
            unChiffre = true;
        }
    }
    // One digit on either side of the separator is enough, so "5," and ",5" are numbers while ","
    // and an empty text are not.
    if (!unChiffre)
        return std::nullopt;
    qint64 exposant = 0;
    if (i < n && (texte[i] == u'E' || texte[i] == u'e')) {
        ++i;
        bool neg = false;
        if (i < n && (texte[i] == u'-' || texte[i] == u'+')) {
            neg = texte[i] == u'-';
            ++i;
        }
        if (i >= n || !EstChiffre(texte[i]))
            return std::nullopt;
        while (i < n && EstChiffre(texte[i])) {
            exposant = exposant * 10 + (texte[i++].unicode() - '0');
            // Stops the sum long before it could overflow, however many digits follow.
            if (exposant > 100000)
                return std::nullopt;
        }
        if (neg)
            exposant = -exposant;
    }
    if (i != n)
        return std::nullopt;
    // Drops zeros of the integer part only, moving the point with them: "007,5" goes from "0075"
    // with 3 integer digits to "75" with 1. Zeros after the separator carry value and stay, as
    // does the last digit of a plain "0".
    while (lu.chiffres.size() > 1 && lu.chiffres.startsWith(u'0') && entiers > 0) {
        lu.chiffres.remove(0, 1);
        --entiers;
    }
    // For "-1,5E3" the digits are "15" and the point position is 1 + 3 = 4, which
    // NombreDepuisTexte rewrites as -0.15e4, that is -1500.
    lu.pointe = int(entiers + exposant);
    return lu;
}

std::optional<double> NombreDepuisTexte(QStringView texte) {
    const auto lu = LireNombreEcrit(texte, FormatSettings().DecimalSeparator);
    if (!lu)
        return std::nullopt;
    // Rewritten in the C form and read without any locale.
    const QString c = (lu->negatif ? QStringLiteral("-0.") : QStringLiteral("0.")) + lu->chiffres + u'e' +
                      QString::number(lu->pointe);
    bool ok = false;
    const double v = c.toDouble(&ok);
    // A number too large for a double, such as 1E400, is refused here instead of becoming
    // infinity.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}
