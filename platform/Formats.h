// The process-wide format settings: every conversion of a date, time or number to or from text
// reads this one object. The C and Qt locales are never changed, so SQL literals and parsing stay
// locale-free.
#pragma once
#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>
#include <optional>

struct TFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u' ';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString CurrencyString = QStringLiteral("€");
    int CurrencyDecimals = 2;
    QStringList ShortMonthNames, LongMonthNames; // 12 names, January first
    QStringList ShortDayNames, LongDayNames;     // 7 names, Sunday first
    TFormatSettings();
};

// The one instance, read and changed on the main thread (start-up forces the firm's formats).
TFormatSettings& FormatSettings();

// The kinds of value a text is read as, each named by the message of a text that is none.
enum class TGenreValeur { Entiere, Numerique, Monetaire, Booleenne, Date };
// "'abc' n'est pas une valeur entière correcte": the one wording of a conversion's refusal, for the
// memory datasets, the data layer and its engines.
QString TexteValeurIncorrecte(const QString& texte, TGenreValeur genre);

// A number as the firm writes it: blanks (and control characters) around it, a sign, digits, the
// decimal separator and digits, an exponent ("-1,5E3"); no thousands separator. Its decimal digits
// (leading zeros of no meaning dropped), the position of the point among them and its sign.
struct TNombreEcrit {
    bool negatif = false;
    QString chiffres;
    int pointe = 0; // digits before the point (may be negative or beyond the digits)
};
std::optional<TNombreEcrit> LireNombreEcrit(QStringView texte, QChar separateurDecimal);
// The number a text writes with the firm's decimal separator, as every conversion of a text into a
// number reads it (the layer's fields and literals, the Jet store's number columns); empty when the
// text writes none, or one no double holds.
std::optional<double> NombreDepuisTexte(QStringView texte);
