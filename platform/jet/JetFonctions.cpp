/*
 * Gives an SQLite connection the Jet functions that translated statements call: text, conversion,
 * number, date and FORMAT functions, plus exact aggregates. SQLite hands a scalar function its raw
 * values; the function reads them through helpers such as Texte, Entier, Nombre and Jour, then
 * sets one result or one error on the context and returns. Dates travel as doubles, whole days
 * plus a fraction for the time, and are split into a date and milliseconds when a part is needed.
 * The aggregates keep their running state in the memory SQLite reserves for each group, filled by
 * a step function and read by a final one. EnregistrerFonctionsJet registers the comparisons
 * first, then the table of functions, and stops at the first failure.
 */
#include "platform/jet/JetFonctions.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "platform/jet/JetArguments.h"
#include "platform/jet/JetComparaisons.h"
#include "platform/jet/JetDates.h"
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace jet {

// ---------------------------------------------------------------------------------------------
// Decimal rounding on the shortest decimal text of a double
// ---------------------------------------------------------------------------------------------
namespace {

// Rounds on the decimal digits a reader would see rather than on the binary value. 2.675 is stored
// slightly below 2.675, yet its shortest text has the digits 2675, so two decimals meet a true tie
// and give 2.68. With pair, a tie goes to the even digit (2.665 gives 2.66); without it, a tie
// goes away from zero (2.67).
double ArrondiDecimal(double valeur, int decimales, bool pair) {
    // Infinities and NaN have no digits or exponent to cut up, and zero has nothing to round, so
    // they leave before the text is parsed.
    if (!std::isfinite(valeur) || valeur == 0)
        return valeur;
    char buf[64];
    // The scientific form without a precision is the shortest text that reads back as the same
    // double. It takes about 24 characters at most, so the buffer is large enough.
    const auto res = std::to_chars(buf, buf + sizeof buf, valeur, std::chars_format::scientific);
    std::string s(buf, res.ptr);
    const bool negatif = s[0] == '-';
    // The sign is set aside so that the digits can be handled as a magnitude; it is put back on
    // each return path below.
    if (negatif)
        s.erase(0, 1);
    const auto e = s.find('e');
    // The exponent is written with its sign, as in e+00, which stoi accepts.
    const int exposant = std::stoi(s.substr(e + 1));
    std::string chiffres = s.substr(0, e);
    chiffres.erase(std::remove(chiffres.begin(), chiffres.end(), '.'), chiffres.end());
    // value = 0.chiffres * 10^(exposant + 1)
    const int garder = exposant + 1 + decimales; // digits kept
    // The number has no more decimals than asked for, so the original double goes back untouched
    // instead of being rebuilt from text.
    if (garder >= int(chiffres.size()))
        return valeur;
    // Even the first digit dropped is a zero ahead of the number's digits: 0.004 to one decimal
    // has exponent -3 and keeps -1 digits. When garder is exactly 0 the first digit still decides,
    // so that case goes on.
    if (garder < 0)
        return negatif ? -0.0 : 0.0;
    const int suivant = chiffres[garder] - '0';
    // Tells a true tie from a value just above it: 2.5 is a tie at zero decimals, 2.51 is not. The
    // search may start at the end of the text, where it finds nothing.
    const bool resteNonNul = chiffres.find_first_not_of('0', size_t(garder) + 1) != std::string::npos;
    std::string tete = chiffres.substr(0, size_t(garder));
    bool monter;
    if (suivant > 5 || (suivant == 5 && resteNonNul))
        monter = true;
    else if (suivant < 5)
        monter = false;
    else
        monter = !pair || (!tete.empty() && ((tete.back() - '0') % 2 == 1));
    int expo = exposant + 1;
    if (monter) {
        // Carries the increment to the left through the nines. 9.99 to one decimal keeps 99, which
        // becomes 00.
        int i = int(tete.size()) - 1;
        while (i >= 0 && tete[size_t(i)] == '9') {
            tete[size_t(i)] = '0';
            --i;
        }
        // The carry went past the first digit, or no digit was kept. A new leading 1 moves the
        // decimal point by one, hence the exponent: 9.99 becomes 0.100e2, that is 10, and 0.06 to
        // one decimal becomes 0.1e0.
        if (i < 0) {
            tete.insert(tete.begin(), '1');
            ++expo;
        } else {
            ++tete[size_t(i)];
        }
    }
    // No digit was kept and nothing was carried: 0.5 to zero decimals with pair ends here as 0.
    if (tete.empty())
        return negatif ? -0.0 : 0.0;
    // Parsing the rounded decimal gives the double nearest to it, where multiplying or dividing by
    // a power of ten could add an error of its own. from_chars ignores the locale, so the point is
    // read as such.
    const std::string texte = "0." + tete + "e" + std::to_string(expo);
    double r = 0;
    std::from_chars(texte.data(), texte.data() + texte.size(), r);
    return negatif ? -r : r;
}

// ---------------------------------------------------------------------------------------------
// Text functions
// ---------------------------------------------------------------------------------------------
JET_FONCTION(FnLeft) {
    (void)argc;
    // Only the text goes through the Null test; a count that Entier cannot read, or a negative
    // one, is an argument error.
    NUL_SI_NUL(0);
    const auto n = Entier(argv[1]);
    if (!n || *n < 0)
        return ErreurArgument(ctx);
    // The count is capped before it is narrowed to int, so a huge count means the whole text
    // instead of wrapping round to another number.
    ResultatTexte(ctx, Texte(argv[0]).left(int(std::min<qint64>(*n, INT_MAX))));
}

JET_FONCTION(FnRight) {
    (void)argc;
    NUL_SI_NUL(0);
    const auto n = Entier(argv[1]);
    if (!n || *n < 0)
        return ErreurArgument(ctx);
    // Same cap as in FnLeft; a count longer than the text gives the whole text.
    ResultatTexte(ctx, Texte(argv[0]).right(int(std::min<qint64>(*n, INT_MAX))));
}

// Start positions count from 1. "Bonjour" from 4 for 2 characters gives "jo"; without a length the
// rest of the text is taken.
JET_FONCTION(FnMid) {
    NUL_SI_NUL(0);
    const auto debut = Entier(argv[1]);
    if (!debut || *debut < 1)
        return ErreurArgument(ctx);
    const QString t = Texte(argv[0]);
    qint64 longueur = t.size();
    if (argc > 2) {
        const auto l = Entier(argv[2]);
        if (!l || *l < 0)
            return ErreurArgument(ctx);
        longueur = *l;
    }
    // A start past the end is not an error but gives a zero-length text. The test also ensures
    // that the start fits an int in the call below.
    if (*debut > t.size())
        return ResultatTexte(ctx, QString());
    // A length above the text's own size changes nothing, so it is capped there, which keeps the
    // narrowing to int exact.
    ResultatTexte(ctx, t.mid(int(*debut - 1), int(std::min<qint64>(longueur, t.size()))));
}

JET_FONCTION(FnLen) {
    (void)argc;
    NUL_SI_NUL(0);
    // Measures the text form of the value, so a number is measured as Texte writes it. The size is
    // in UTF-16 units: a character outside the basic plane counts as two.
    sqlite3_result_int64(ctx, Texte(argv[0]).size());
}

JET_FONCTION(FnInstr) {
    // InStr([debut,] texte, cherche [, comparaison]); text comparison unless 0 is given.
    int i = 0;
    qint64 debut = 1;
    // From three arguments on, the first one is the start and the two texts move one place to the
    // right; i is the index of the text searched.
    if (argc >= 3) {
        NUL_SI_NUL(0);
        const auto d = Entier(argv[0]);
        if (!d || *d < 1)
            return ErreurArgument(ctx);
        debut = *d;
        i = 1;
    }
    NUL_SI_NUL(i);
    NUL_SI_NUL(i + 1);
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    if (argc == 4 && Entier(argv[3]).value_or(1) == 0)
        cs = Qt::CaseSensitive;
    const QString t = Texte(argv[i]);
    const QString c = Texte(argv[i + 1]);
    // Tested before the empty search text, so a start past the end gives 0 even when nothing is
    // searched for. An empty text also ends here, since the start is at least 1.
    if (debut > t.size())
        return sqlite3_result_int64(ctx, 0);
    if (c.isEmpty())
        return sqlite3_result_int64(ctx, debut);
    // indexOf counts from 0 and gives -1 when nothing is found; adding 1 turns this into a
    // position from 1 and into 0 for no match.
    sqlite3_result_int64(ctx, t.indexOf(c, int(debut - 1), cs) + 1);
}

JET_FONCTION(FnUCase) {
    (void)argc;
    NUL_SI_NUL(0);
    ResultatTexte(ctx, Texte(argv[0]).toUpper());
}

JET_FONCTION(FnLCase) {
    (void)argc;
    NUL_SI_NUL(0);
    ResultatTexte(ctx, Texte(argv[0]).toLower());
}

// Removes the plain space only; tabs, line breaks and no-break spaces stay, which trimmed() would
// remove. On a text made of blanks alone the first loop run brings the two bounds together and the
// other stops there, so the result is empty.
QString RognerEspaces(const QString& t, bool gauche, bool droite) {
    qsizetype d = 0, f = t.size();
    if (gauche)
        while (d < f && t[d] == u' ')
            ++d;
    if (droite)
        while (f > d && t[f - 1] == u' ')
            --f;
    return t.mid(d, f - d);
}

JET_FONCTION(FnTrim) {
    (void)argc;
    NUL_SI_NUL(0);
    ResultatTexte(ctx, RognerEspaces(Texte(argv[0]), true, true));
}
JET_FONCTION(FnLTrim) {
    (void)argc;
    NUL_SI_NUL(0);
    ResultatTexte(ctx, RognerEspaces(Texte(argv[0]), true, false));
}
JET_FONCTION(FnRTrim) {
    (void)argc;
    NUL_SI_NUL(0);
    ResultatTexte(ctx, RognerEspaces(Texte(argv[0]), false, true));
}

JET_FONCTION(FnSpace) {
    (void)argc;
    NUL_SI_NUL(0);
    const auto n = Entier(argv[0]);
    // The upper bound limits the memory that one call in a statement can ask for; FnString applies
    // the same one.
    if (!n || *n < 0 || *n > 65535)
        return ErreurArgument(ctx);
    ResultatTexte(ctx, QString(int(*n), u' '));
}

JET_FONCTION(FnString) {
    (void)argc;
    NUL_SI_NUL(0);
    NUL_SI_NUL(1);
    const auto n = Entier(argv[0]);
    if (!n || *n < 0 || *n > 65535)
        return ErreurArgument(ctx);
    QChar c;
    // The repeated character comes from the first letter of a text, or else from a character code.
    // The type of the value decides, so the text "65" repeats "6" while the number 65 repeats "A".
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const QString t = Texte(argv[1]);
        if (t.isEmpty())
            return ErreurArgument(ctx);
        c = t[0];
    } else {
        const auto code = Entier(argv[1]);
        if (!code)
            return ErreurArgument(ctx);
        // The code is reduced to its low byte, so 321 gives the same character as 65. FnChr
        // refuses such a code instead.
        const char octet = char(*code & 0xFF);
        c = AnsiVersUnicode(QByteArrayView(&octet, 1)).at(0);
    }
    ResultatTexte(ctx, QString(int(*n), c));
}

JET_FONCTION(FnChr) {
    (void)argc;
    NUL_SI_NUL(0);
    const auto code = Entier(argv[0]);
    if (!code || *code < 0 || *code > 255)
        return ErreurArgument(ctx);
    // The code is a byte of the ANSI code page, not a Unicode number, so the character goes
    // through the same conversion as in FnString.
    const char octet = char(*code);
    ResultatTexte(ctx, AnsiVersUnicode(QByteArrayView(&octet, 1)));
}

JET_FONCTION(FnAsc) {
    (void)argc;
    NUL_SI_NUL(0);
    const QString t = Texte(argv[0]);
    if (t.isEmpty())
        return ErreurArgument(ctx);
    // Inverse of FnChr: the first character is converted to its ANSI byte. Going through uchar
    // keeps codes above 127 positive, and 63 stands in when the conversion gives no byte.
    const QByteArray a = UnicodeVersAnsi(QStringView(t).left(1));
    sqlite3_result_int(ctx, a.isEmpty() ? 63 : int(uchar(a[0])));
}

// Val: the leading number of a text, blanks ignored, "." as decimal point, &H and &O prefixes.
JET_FONCTION(FnVal) {
    (void)argc;
    if (EstNul(argv[0]))
        return ErreurArgument(ctx);
    // A value that is already a number needs no parsing and goes back with its own type.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_value(ctx, argv[0]);
    QString t = Texte(argv[0]);
    t.remove(u' ');
    t.remove(u'\t');
    t.remove(u'\n');
    t.remove(u'\r');
    // A prefix with any other letter after the ampersand falls through to the decimal reading,
    // finds no digit there and gives 0.
    if (t.startsWith(u'&') && t.size() > 1) {
        const QChar b = t[1].toUpper();
        const int base = b == u'H' ? 16 : b == u'O' ? 8 : 0;
        if (base) {
            qsizetype i = 2;
            qint64 v = 0;
            while (i < t.size()) {
                // Decimal digits first, then the letters A to F as 10 to 15, and -1 for the rest.
                // The base test below then stops at the first sign that does not belong: &H1F
                // gives 31, and &O18 stops at the 8 and gives 1.
                const int c = QChar(t[i]).digitValue() >= 0 ? t[i].digitValue()
                              : (t[i].toUpper() >= u'A' && t[i].toUpper() <= u'F')
                                  ? t[i].toUpper().unicode() - 'A' + 10
                                  : -1;
                if (c < 0 || c >= base)
                    break;
                v = v * base + c;
                ++i;
            }
            return sqlite3_result_double(ctx, double(v));
        }
    }
    qsizetype i = 0;
    QString n;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        n += t[i++];
    bool point = false;
    // A second point ends the number, so "1.2.3" gives 1.2.
    while (i < t.size() && (t[i].isDigit() || (t[i] == u'.' && !point))) {
        point = point || t[i] == u'.';
        n += t[i++];
    }
    if (i + 1 < t.size() && (t[i] == u'e' || t[i] == u'E' || t[i] == u'd' || t[i] == u'D')) {
        qsizetype j = i + 1;
        QString e = QStringLiteral("e");
        if (t[j] == u'-' || t[j] == u'+')
            e += t[j++];
        if (j < t.size() && t[j].isDigit()) {
            while (j < t.size() && t[j].isDigit())
                e += t[j++];
            n += e;
        }
    }
    bool ok = false;
    const double d = n.toDouble(&ok);
    // A text with no leading number, such as "abc" or "-", gives 0 and no error.
    sqlite3_result_double(ctx, ok ? d : 0.0);
}

// Str: a number with "." and a leading blank for positive values.
JET_FONCTION(FnStr) {
    (void)argc;
    NUL_SI_NUL(0);
    const auto n = Nombre(argv[0]);
    if (!n)
        return ErreurArgument(ctx);
    // Whole numbers below 1e15 are exact in a double and are written in full through qint64; the
    // others get up to 15 significant digits. QString::number writes a point whatever the regional
    // settings.
    QString s = (*n == std::trunc(*n) && std::fabs(*n) < 1e15) ? QString::number(qint64(*n))
                                                               : QString::number(*n, 'g', 15);
    // Zero takes the blank as well. The blank holds the place of the sign: 5 gives " 5" and -5
    // gives "-5".
    if (*n >= 0)
        s.prepend(u' ');
    ResultatTexte(ctx, s);
}

JET_FONCTION(FnCStr) {
    (void)argc;
    if (EstNul(argv[0]))
        return Erreur(ctx, QStringLiteral("Utilisation incorrecte de Null"));
    ResultatTexte(ctx, Texte(argv[0]));
}

// ---------------------------------------------------------------------------------------------
// Conversions and numbers
// ---------------------------------------------------------------------------------------------
std::optional<double> ArgConversion(sqlite3_context* ctx, sqlite3_value* v, bool date = false);

// Shared by CLng and CInt. When ArgConversion returns nothing it has already set the error on the
// context, so the caller must only return.
void ConvertirEntier(sqlite3_context* ctx, sqlite3_value* v, qint64 min, qint64 max) {
    const auto n = ArgConversion(ctx, v);
    if (!n)
        return;
    // In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4. The
    // range is tested after rounding, so CInt accepts 32767.4 but refuses 32767.5, which becomes
    // 32768.
    const double r = std::nearbyint(*n);
    if (r < double(min) || r > double(max))
        return Erreur(ctx, QStringLiteral("Dépassement de capacité"));
    sqlite3_result_int64(ctx, qint64(r));
}

JET_FONCTION(FnCLng) {
    (void)argc;
    ConvertirEntier(ctx, argv[0], -2147483648LL, 2147483647LL);
}
JET_FONCTION(FnCInt) {
    (void)argc;
    ConvertirEntier(ctx, argv[0], -32768, 32767);
}

// Conversion argument: Null is refused (Jet's "invalid use of Null"), a non-number too.
std::optional<double> ArgConversion(sqlite3_context* ctx, sqlite3_value* v, bool date) {
    // Null is tested ahead of the reading so that it gets its own message rather than the one for
    // a wrong type.
    if (EstNul(v)) {
        Erreur(ctx, QStringLiteral("Utilisation incorrecte de Null"));
        return std::nullopt;
    }
    auto n = date ? Jour(v) : Nombre(v);
    if (!n)
        Erreur(ctx, QStringLiteral("Type incompatible"));
    return n;
}

// Numeric argument of a function that gives Null for Null.
std::optional<double> ArgNombre(sqlite3_context* ctx, sqlite3_value* v) {
    // Differs from ArgConversion only on Null, which here becomes the function's result. In both
    // cases an empty return means that the context already holds the answer.
    if (EstNul(v)) {
        sqlite3_result_null(ctx);
        return std::nullopt;
    }
    auto n = Nombre(v);
    if (!n)
        Erreur(ctx, QStringLiteral("Type incompatible"));
    return n;
}

JET_FONCTION(FnCDbl) {
    (void)argc;
    if (const auto n = ArgConversion(ctx, argv[0]))
        sqlite3_result_double(ctx, *n);
}

JET_FONCTION(FnCCur) {
    (void)argc;
    // A currency amount has four decimals, with ties to the even digit: 1.00015 gives 1.0002 and
    // 1.00005 gives 1.
    if (const auto n = ArgConversion(ctx, argv[0]))
        sqlite3_result_double(ctx, ArrondiDecimal(*n, 4, true));
}

JET_FONCTION(FnCDate) {
    (void)argc;
    if (const auto j = ArgConversion(ctx, argv[0], true))
        sqlite3_result_double(ctx, *j);
}

// jet_nombre_colonne(value, table, column, Jet type): what a number column of the store keeps of a
// value written into it. A text (SQLite has taken those written in its own form already) is read
// as the firm writes a number; any other text, a zero-length one included, is refused with Jet's
// "Type incompatible" naming the column, as a broken rule of the table (the statement writes
// nothing). Any other value is kept as it is.
void RefuserTexteColonne(sqlite3_context* ctx, const QString& texte, sqlite3_value** argv) {
    // The four texts go into one arg call, which replaces all the markers in a single pass; with
    // chained calls, a "%2" typed inside the value would be replaced in turn.
    Erreur(ctx,
           QStringLiteral("Type incompatible : la valeur \"%1\" n'est pas un nombre pour le champ \"%2\" "
                          "(%3) de la table \"%4\".")
               .arg(texte, Texte(argv[2]), Texte(argv[3]), Texte(argv[1])));
    // Must come after the message: setting an error text in SQLite also resets the code to
    // SQLITE_ERROR. The constraint code makes the failure look like one raised by a rule of the
    // table.
    sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_TRIGGER);
}

JET_FONCTION(FnNombreColonne) {
    (void)argc;
    // SQLite applies no reading here: the test is on the type the value arrives with, so integers,
    // reals, blobs and Null pass through unchanged.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_value(ctx, argv[0]);
    const QString t = Texte(argv[0]);
    const auto n = NombreDepuisTexte(t);
    if (!n)
        return RefuserTexteColonne(ctx, t, argv);
    // A whole number is stored as an integer. The bound lies just under the largest 64-bit value,
    // about 9.22e18, so the cast cannot overflow; anything larger stays a double.
    if (*n == std::trunc(*n) && std::fabs(*n) < 9.2e18)
        return sqlite3_result_int64(ctx, qint64(*n));
    sqlite3_result_double(ctx, *n);
}

// jet_ouinon_colonne(value, table, column, Jet type): what a Yes/No column of the store keeps of a
// text written into it: True (-1) or False (0) for the words Jet reads as Booleans (True/False,
// Vrai/Faux, Yes/No, Oui/Non, On/Off, case and blanks around aside) and for a number written as
// the firm writes one (0 is False, any other True); any other text, a zero-length one included,
// is refused as by jet_nombre_colonne. Any other value is kept as it is (the column's own rule
// makes a number -1 or 0).
JET_FONCTION(FnOuiNonColonne) {
    (void)argc;
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_value(ctx, argv[0]);
    const QString t = Texte(argv[0]);
    // The trimmed text serves only to compare the words; the number reading and the refusal
    // message below get the text as it was written.
    const QString mot = t.trimmed();
    for (const char* vrai : {"True", "Vrai", "Yes", "Oui", "On"})
        if (mot.compare(QLatin1String(vrai), Qt::CaseInsensitive) == 0)
            return sqlite3_result_int(ctx, -1);
    for (const char* faux : {"False", "Faux", "No", "Non", "Off"})
        if (mot.compare(QLatin1String(faux), Qt::CaseInsensitive) == 0)
            return sqlite3_result_int(ctx, 0);
    // The words are tried first, and a number is the last chance before the refusal. Any value
    // other than zero, 0.5 for instance, becomes -1.
    const auto n = NombreDepuisTexte(t);
    if (!n)
        return RefuserTexteColonne(ctx, t, argv);
    sqlite3_result_int(ctx, *n == 0 ? 0 : -1);
}

// Int (towards minus infinity) and Fix (towards zero)
template <double (*Operation)(double)> JET_FONCTION(FnPartieEntiere) {
    (void)argc;
    // An integer has no fraction to remove. Returning it directly keeps its type and all 64 bits,
    // since a double holds whole numbers exactly only up to 2^53.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_value(ctx, argv[0]);
    if (const auto n = ArgNombre(ctx, argv[0]))
        sqlite3_result_double(ctx, Operation(*n));
}

// Given to FnPartieEntiere as its Operation, this makes Int: -2.5 gives -3.
double Plancher(double d) {
    return std::floor(d);
}
// Given to FnPartieEntiere as its Operation, this makes Fix: -2.5 gives -2.
double Tronque(double d) {
    return std::trunc(d);
}

JET_FONCTION(FnSgn) {
    (void)argc;
    if (const auto n = ArgNombre(ctx, argv[0]))
        sqlite3_result_int(ctx, *n > 0 ? 1 : *n < 0 ? -1 : 0);
}

// Nz: the value, else the replacement, else a zero-length text (as Nz answers in a query).
JET_FONCTION(FnNz) {
    // The value goes back with its own type, not as text, and so does the replacement. A
    // replacement that is itself Null is returned as Null.
    if (!EstNul(argv[0]))
        return sqlite3_result_value(ctx, argv[0]);
    if (argc > 1)
        return sqlite3_result_value(ctx, argv[1]);
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

JET_FONCTION(FnIsNull) {
    (void)argc;
    // Jet's True is -1, so the result can be compared with the content of a Yes/No column.
    sqlite3_result_int(ctx, EstNul(argv[0]) ? -1 : 0);
}

JET_FONCTION(FnRound) {
    NUL_SI_NUL(0);
    qint64 decimales = 0;
    if (argc > 1) {
        // The number of decimals must lie between 0 and 22; without the argument the rounding is
        // to a whole number.
        const auto d = Entier(argv[1]);
        if (!d || *d < 0 || *d > 22)
            return ErreurArgument(ctx);
        decimales = *d;
    }
    const auto n = Nombre(argv[0]);
    if (!n)
        return Erreur(ctx, QStringLiteral("Type incompatible"));
    // Ties go to the even digit: Round(2.5) gives 2 and Round(3.5) gives 4.
    const double r = ArrondiDecimal(*n, int(decimales), true);
    // An integer has no decimals to round, so it goes back as it came, with its type.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_value(ctx, argv[0]);
    sqlite3_result_double(ctx, r);
}

// a \ b and a MOD b: both operands rounded to whole numbers first (half to even), as Jet does;
// the quotient goes towards zero and the remainder takes the dividend's sign (-7 MOD 2 is -1).
template <bool Reste> JET_FONCTION(FnOperationEntiere) {
    (void)argc;
    NUL_SI_NUL(0);
    NUL_SI_NUL(1);
    const auto a = Entier(argv[0]), b = Entier(argv[1]);
    if (!a || !b)
        return Erreur(ctx, QStringLiteral("Type incompatible"));
    // Must come before any division: an integer division by zero is undefined in C++ and can stop
    // the whole process, where a real one would give infinity.
    if (*b == 0)
        return Erreur(ctx, QStringLiteral("Division par zéro"));
    if (*b == -1) // the one quotient a 64-bit number may not hold
        return *a == std::numeric_limits<qint64>::min() && !Reste
                   ? Erreur(ctx, QStringLiteral("Dépassement de capacité"))
                   : sqlite3_result_int64(ctx, Reste ? 0 : -*a);
    sqlite3_result_int64(ctx, Reste ? *a % *b : *a / *b);
}

// a & b & ...: Null counts as a zero-length text; all Null gives Null.
JET_FONCTION(FnConcat) {
    QString r;
    // Tells a row of Nulls from a row of zero-length texts, which both leave r empty; the first
    // gives Null and the second a zero-length text.
    bool toutNul = true;
    for (int i = 0; i < argc; ++i) {
        if (EstNul(argv[i]))
            continue;
        toutNul = false;
        r += Texte(argv[i]);
    }
    if (toutNul)
        return sqlite3_result_null(ctx);
    ResultatTexte(ctx, r);
}

// a + b when a text is involved: concatenation, Null propagates.
JET_FONCTION(FnPlus) {
    (void)argc;
    NUL_SI_NUL(0);
    NUL_SI_NUL(1);
    const bool t0 = sqlite3_value_type(argv[0]) == SQLITE_TEXT;
    const bool t1 = sqlite3_value_type(argv[1]) == SQLITE_TEXT;
    // Only two texts are concatenated. A text beside a number is read as a number and added, and a
    // text that Nombre cannot read is a type error.
    if (t0 && t1)
        return ResultatTexte(ctx, Texte(argv[0]) + Texte(argv[1]));
    const auto a = Nombre(argv[0]), b = Nombre(argv[1]);
    if (!a || !b)
        return Erreur(ctx, QStringLiteral("Type incompatible"));
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) + sqlite3_value_int64(argv[1]));
    sqlite3_result_double(ctx, *a + *b);
}

// ---------------------------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------------------------
double Maintenant() {
    return DateHeureEnJour(QDateTime::currentDateTime());
}

JET_FONCTION(FnNow) {
    ARGS_INUTILISES;
    sqlite3_result_double(ctx, Maintenant());
}
JET_FONCTION(FnDate) {
    ARGS_INUTILISES;
    sqlite3_result_double(ctx, DateEnJour(QDate::currentDate()));
}
JET_FONCTION(FnTime) {
    ARGS_INUTILISES;
    // The time alone is the elapsed fraction of the day with no whole days: noon gives 0.5.
    sqlite3_result_double(ctx, QTime::currentTime().msecsSinceStartOfDay() / double(MsParJour));
}

// Date part of an argument; false after reporting the error (or Null) to SQLite.
bool DatePartie(sqlite3_context* ctx, sqlite3_value* v, TJourDecompose& d) {
    // On false, the context already holds Null or an error and d is unchanged, so callers return
    // at once without setting a result of their own.
    if (EstNul(v)) {
        sqlite3_result_null(ctx);
        return false;
    }
    const auto j = Jour(v);
    if (!j) {
        Erreur(ctx, QStringLiteral("Type incompatible"));
        return false;
    }
    d = DecomposerJour(*j);
    return true;
}

// Position of a date in a week that begins on premier, where 1 is Sunday and 7 Saturday; premier
// must be in that range. A Sunday in a week that begins on Monday (2) gives (1 - 2 + 7) % 7 + 1 =
// 7.
int JourSemaine(const QDate& d, int premier) {
    // Qt numbers Monday 1 to Sunday 7; the modulo brings Sunday to 0 before the shift.
    const int dimancheUn = d.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    return (dimancheUn - premier + 7) % 7 + 1;
}

// One body serves seven functions: Quoi picks the part, from 0 for the year to 6 for the day of
// the week. The numbers must match the instances listed in the registration table.
template <int Quoi> JET_FONCTION(FnPartieDate) {
    TJourDecompose d;
    if (!DatePartie(ctx, argv[0], d))
        return;
    int r = 0;
    switch (Quoi) {
    case 0:
        r = d.date.year();
        break;
    case 1:
        r = d.date.month();
        break;
    case 2:
        r = d.date.day();
        break;
    case 3:
        // ms counts from midnight, so an integer division gives the hour; minutes and seconds also
        // need the modulo to drop the larger units.
        r = d.ms / 3600000;
        break;
    case 4:
        r = d.ms / 60000 % 60;
        break;
    case 5:
        r = d.ms / 1000 % 60;
        break;
    case 6: {
        int premier = 1;
        if (argc > 1 && !EstNul(argv[1]))
            premier = int(Entier(argv[1]).value_or(1));
        // A first day outside 1 to 7 is replaced with Sunday instead of being refused; JourSemaine
        // relies on that range.
        if (premier < 1 || premier > 7)
            premier = 1;
        r = JourSemaine(d.date, premier);
        break;
    }
    }
    sqlite3_result_int(ctx, r);
}

JET_FONCTION(FnDateSerial) {
    (void)argc;
    for (int i = 0; i < 3; ++i)
        NUL_SI_NUL(i);
    const auto a = Entier(argv[0]), m = Entier(argv[1]), j = Entier(argv[2]);
    if (!a || !m || !j)
        return ErreurArgument(ctx);
    ResultatJour(ctx, DateSerialJet(*a, *m, *j));
}

JET_FONCTION(FnTimeSerial) {
    (void)argc;
    for (int i = 0; i < 3; ++i)
        NUL_SI_NUL(i);
    const auto h = Entier(argv[0]), m = Entier(argv[1]), s = Entier(argv[2]);
    if (!h || !m || !s)
        return ErreurArgument(ctx);
    sqlite3_result_double(ctx, TimeSerialJet(*h, *m, *s));
}

// a ^ b: Jet's power operator
JET_FONCTION(FnPuissance) {
    (void)argc;
    NUL_SI_NUL(0);
    NUL_SI_NUL(1);
    const auto a = Nombre(argv[0]), b = Nombre(argv[1]);
    if (!a || !b)
        return ErreurArgument(ctx);
    const double r = std::pow(*a, *b);
    // Covers the powers with no finite real result: 0 ^ -1 is infinite, (-8) ^ 0.5 is not a
    // number, and 10 ^ 400 is too large for a double.
    if (!std::isfinite(r))
        return ErreurArgument(ctx);
    sqlite3_result_double(ctx, r);
}

// DateValue and TimeValue: the date part and the time part of a date
template <bool PartieHeure> JET_FONCTION(FnPartieValeurDate) {
    (void)argc;
    NUL_SI_NUL(0);
    const auto j = Jour(argv[0]);
    if (!j)
        return Erreur(ctx, QStringLiteral("Type incompatible"));
    // A day number before day zero still carries its time as a distance from the whole day, hence
    // the absolute value: -1.25 splits into the date -1 and the time 0.25, which is six in the
    // morning.
    sqlite3_result_double(ctx, PartieHeure ? std::fabs(*j - std::trunc(*j)) : std::trunc(*j));
}

enum class TIntervalle {
    Annee,
    Trimestre,
    Mois,
    JourAnnee,
    Jour,
    JourSemaine,
    Semaine,
    Heure,
    Minute,
    Seconde,
    Inconnu
};

// Case and blanks around the code are ignored. Minutes are "n" because "m" means months, and "y"
// is the day of the year while "yyyy" is the year. A caller must test for Inconnu before it uses
// the result.
TIntervalle LireIntervalle(sqlite3_value* v) {
    const QString t = Texte(v).trimmed().toLower();
    if (t == u"yyyy")
        return TIntervalle::Annee;
    if (t == u"q")
        return TIntervalle::Trimestre;
    if (t == u"m")
        return TIntervalle::Mois;
    if (t == u"y")
        return TIntervalle::JourAnnee;
    if (t == u"d")
        return TIntervalle::Jour;
    if (t == u"w")
        return TIntervalle::JourSemaine;
    if (t == u"ww")
        return TIntervalle::Semaine;
    if (t == u"h")
        return TIntervalle::Heure;
    if (t == u"n")
        return TIntervalle::Minute;
    if (t == u"s")
        return TIntervalle::Seconde;
    return TIntervalle::Inconnu;
}

JET_FONCTION(FnDateAdd) {
    (void)argc;
    NUL_SI_NUL(1);
    NUL_SI_NUL(2);
    const TIntervalle iv = LireIntervalle(argv[0]);
    const auto n = Entier(argv[1]);
    TJourDecompose d;
    if (iv == TIntervalle::Inconnu || !n)
        return ErreurArgument(ctx);
    // The interval and the count have been checked by now, so a wrong interval is reported ahead
    // of an unreadable date.
    if (!DatePartie(ctx, argv[2], d))
        return;
    QDate date = d.date;
    qint64 ms = d.ms;
    switch (iv) {
    case TIntervalle::Annee:
        // Years and quarters are added as months. When the target month is too short, addMonths
        // takes its last day: 31 January plus one month gives the last day of February.
        date = date.addMonths(int(*n * 12));
        break;
    case TIntervalle::Trimestre:
        date = date.addMonths(int(*n * 3));
        break;
    case TIntervalle::Mois:
        date = date.addMonths(int(*n));
        break;
    // The three day codes mean the same thing here: each adds plain calendar days. "w" does not
    // skip any day of the week.
    case TIntervalle::JourAnnee:
    case TIntervalle::Jour:
    case TIntervalle::JourSemaine:
        date = date.addDays(*n);
        break;
    case TIntervalle::Semaine:
        date = date.addDays(*n * 7);
        break;
    case TIntervalle::Heure:
        // The time may leave the range of one day, above or below, and is not brought back here:
        // the date stays as it was and ComposerJour receives both.
        ms += *n * 3600000;
        break;
    case TIntervalle::Minute:
        ms += *n * 60000;
        break;
    case TIntervalle::Seconde:
        ms += *n * 1000;
        break;
    case TIntervalle::Inconnu:
        break;
    }
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return ErreurArgument(ctx);
    sqlite3_result_double(ctx, ComposerJour(date, ms));
}

// Optional first day of the week at index i, shared by DateDiff and DatePart. An absent, Null or
// unreadable argument, or one outside 1 to 7, means Sunday.
int PremierJourSemaine(int argc, sqlite3_value** argv, int i) {
    int premier = 1;
    if (argc > i && !EstNul(argv[i]))
        premier = int(Entier(argv[i]).value_or(1));
    return (premier < 1 || premier > 7) ? 1 : premier;
}

JET_FONCTION(FnDateDiff) {
    NUL_SI_NUL(1);
    NUL_SI_NUL(2);
    const TIntervalle iv = LireIntervalle(argv[0]);
    if (iv == TIntervalle::Inconnu)
        return ErreurArgument(ctx);
    TJourDecompose a, b;
    if (!DatePartie(ctx, argv[1], a) || !DatePartie(ctx, argv[2], b))
        return;
    // Day numbers make the date differences plain subtractions. The result is positive when the
    // second date is the later one.
    const qint64 ja = a.date.toJulianDay(), jb = b.date.toJulianDay();
    qint64 r = 0;
    switch (iv) {
    case TIntervalle::Annee:
        // Years, quarters and months count the boundaries crossed, not the time elapsed: from 31
        // December to 1 January is one year, one quarter and one month.
        r = b.date.year() - a.date.year();
        break;
    case TIntervalle::Trimestre:
        r = (b.date.year() * 4 + (b.date.month() - 1) / 3) - (a.date.year() * 4 + (a.date.month() - 1) / 3);
        break;
    case TIntervalle::Mois:
        r = (b.date.year() * 12 + b.date.month()) - (a.date.year() * 12 + a.date.month());
        break;
    case TIntervalle::JourAnnee:
    case TIntervalle::Jour:
        r = jb - ja;
        break;
    case TIntervalle::JourSemaine:
        // Whole periods of seven days, cut towards zero: 13 days give 1 and -13 days give -1. The
        // "ww" case below counts week starts instead.
        r = (jb - ja) / 7;
        break;
    case TIntervalle::Semaine: {
        // weeks crossed: count of first days of week between the two dates
        const int premier = PremierJourSemaine(argc, argv, 3);
        // Julian day 0 was a Monday; shift so that weeks begin on the chosen day (1 = Sunday)
        const qint64 decalage = (premier + 5) % 7; // Sunday -> 6, Monday -> 0
        // Each date gets the number of its week and the two are subtracted. With Sunday as first
        // day, Saturday is day 5 and Sunday day 6: FloorDiv(0, 7) - FloorDiv(-1, 7) is 0 - (-1) =
        // 1 week. The division must round down for this, since one towards zero would put both
        // days in week 0.
        r = FloorDiv(jb - decalage, 7) - FloorDiv(ja - decalage, 7);
        break;
    }
    case TIntervalle::Heure:
        // Both moments are turned into a count of full hours before the subtraction, so from 10:59
        // to 11:00 is one hour. Minutes and seconds work the same way, and the 64-bit day numbers
        // leave room for the products.
        r = (jb * 24 + b.ms / 3600000) - (ja * 24 + a.ms / 3600000);
        break;
    case TIntervalle::Minute:
        r = (jb * 1440 + b.ms / 60000) - (ja * 1440 + a.ms / 60000);
        break;
    case TIntervalle::Seconde:
        r = (jb * 86400 + b.ms / 1000) - (ja * 86400 + a.ms / 1000);
        break;
    case TIntervalle::Inconnu:
        break;
    }
    sqlite3_result_int64(ctx, r);
}

// Week 1 is the one that holds 1 January, however short it is. If that day is a Saturday and weeks
// begin on Sunday, the shift is 6: 1 January gives (0 + 6) / 7 + 1 = 1 and 2 January gives (1 + 6)
// / 7 + 1 = 2.
int SemaineAnnee(const QDate& d, int premier) {
    const QDate jan1(d.year(), 1, 1);
    const int decalage = JourSemaine(jan1, premier) - 1; // days of week 1 before 1 January
    return (d.dayOfYear() - 1 + decalage) / 7 + 1;
}

JET_FONCTION(FnDatePart) {
    NUL_SI_NUL(1);
    const TIntervalle iv = LireIntervalle(argv[0]);
    if (iv == TIntervalle::Inconnu)
        return ErreurArgument(ctx);
    TJourDecompose d;
    if (!DatePartie(ctx, argv[1], d))
        return;
    const int premier = PremierJourSemaine(argc, argv, 2);
    int r = 0;
    switch (iv) {
    case TIntervalle::Annee:
        r = d.date.year();
        break;
    case TIntervalle::Trimestre:
        // The integer division groups the months by three: March gives 2 / 3 + 1 = 1 and April
        // gives 3 / 3 + 1 = 2.
        r = (d.date.month() - 1) / 3 + 1;
        break;
    case TIntervalle::Mois:
        r = d.date.month();
        break;
    case TIntervalle::JourAnnee:
        r = d.date.dayOfYear();
        break;
    case TIntervalle::Jour:
        r = d.date.day();
        break;
    case TIntervalle::JourSemaine:
        // The same calculation as jet_weekday, with the same numbering from the chosen first day.
        r = JourSemaine(d.date, premier);
        break;
    case TIntervalle::Semaine:
        r = SemaineAnnee(d.date, premier);
        break;
    case TIntervalle::Heure:
        r = d.ms / 3600000;
        break;
    case TIntervalle::Minute:
        r = d.ms / 60000 % 60;
        break;
    case TIntervalle::Seconde:
        r = d.ms / 1000 % 60;
        break;
    case TIntervalle::Inconnu:
        break;
    }
    sqlite3_result_int(ctx, r);
}

// ---------------------------------------------------------------------------------------------
// FORMAT
// ---------------------------------------------------------------------------------------------
QString DeuxChiffres(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Walks the pattern by runs of the same letter, in either case, and the length of the run picks
// the form: "d" gives 7, "dd" gives 07, and longer runs give names or a complete date. Signs with
// no meaning of their own are copied.
QString FormaterDateMotif(const TJourDecompose& d, const QString& motif) {
    const TFormatSettings& fs = FormatSettings();
    const int h = d.ms / 3600000, mn = d.ms / 60000 % 60, s = d.ms / 1000 % 60;
    QString r;
    bool apresHeure = false; // an "m" right after an hour is a minute
    const qsizetype n = motif.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = motif[i];
        const QChar cl = c.toLower();
        qsizetype k = i;
        while (k < n && motif[k].toLower() == cl)
            ++k;
        const qsizetype nb = k - i;
        // Text between quotes is copied without its quotes; if the closing quote is absent, the
        // rest of the pattern is literal. This branch and the next move i themselves and skip the
        // advance at the end of the loop.
        if (c == u'"') {
            const qsizetype f = motif.indexOf(u'"', i + 1);
            r += motif.mid(i + 1, (f < 0 ? n : f) - i - 1);
            i = f < 0 ? n : f + 1;
            continue;
        }
        // The character after a backslash is copied as it is. A backslash at the very end has
        // nothing to protect and is written out.
        if (c == u'\\' && i + 1 < n) {
            r += motif[i + 1];
            i += 2;
            continue;
        }
        // Qt numbers Sunday 7, and the modulo turns it into 0 because the lists of day names begin
        // with Sunday. Five letters and more expand the regional short or long date through a
        // nested call.
        if (cl == u'd') {
            if (nb == 1)
                r += QString::number(d.date.day());
            else if (nb == 2)
                r += DeuxChiffres(d.date.day());
            else if (nb == 3)
                r += fs.ShortDayNames.value(d.date.dayOfWeek() % 7);
            else if (nb == 4)
                r += fs.LongDayNames.value(d.date.dayOfWeek() % 7);
            else if (nb == 5)
                r += FormaterDateMotif(d, fs.ShortDateFormat);
            else
                r += FormaterDateMotif(d, fs.LongDateFormat);
            apresHeure = false;
        } else if (cl == u'm') {
            // minutes after an hour, or before seconds
            qsizetype suite = k;
            // Skips separators up to the next letter, so that the "m" in "m:ss" is seen to stand
            // before seconds.
            while (suite < n && !motif[suite].isLetter())
                ++suite;
            const bool avantSecondes = suite < n && motif[suite].toLower() == u's';
            // "hh:mm" and "mm:ss" give minutes, while "dd/mm" gives the month. Three letters or
            // more are a month name even after an hour.
            if ((apresHeure || avantSecondes) && nb <= 2) {
                r += nb == 1 ? QString::number(mn) : DeuxChiffres(mn);
            } else if (nb == 1)
                r += QString::number(d.date.month());
            else if (nb == 2)
                r += DeuxChiffres(d.date.month());
            else if (nb == 3)
                r += fs.ShortMonthNames.value(d.date.month() - 1);
            else
                r += fs.LongMonthNames.value(d.date.month() - 1);
            apresHeure = false;
        } else if (cl == u'y') {
            // One letter is the day of the year, two or three give the year on two digits, and
            // four or more give it on at least four.
            if (nb == 1)
                r += QString::number(d.date.dayOfYear());
            else if (nb <= 3)
                r += DeuxChiffres(d.date.year() % 100);
            else
                r += QString::number(d.date.year()).rightJustified(4, u'0');
            apresHeure = false;
        } else if (cl == u'h') {
            r += nb == 1 ? QString::number(h) : DeuxChiffres(h);
            // Separators do not reset this flag, so it is still set when the "m" of "h:m" is
            // reached; a later date or time letter other than h clears it.
            apresHeure = true;
        } else if (cl == u'n') {
            r += nb == 1 ? QString::number(mn) : DeuxChiffres(mn);
            apresHeure = false;
        } else if (cl == u's') {
            r += nb == 1 ? QString::number(s) : DeuxChiffres(s);
            apresHeure = false;
        } else if (cl == u'q') {
            r += QString::number((d.date.month() - 1) / 3 + 1);
        } else if (cl == u'w') {
            // Both forms take Sunday as the first day of the week, since a pattern has no way to
            // name another one.
            r += QString::number(nb == 1 ? JourSemaine(d.date, 1) : SemaineAnnee(d.date, 1));
        } else if (c == u'/') {
            // The slash and the colon stand for the regional separators, repeated as often as in
            // the pattern.
            r += QString(nb, fs.DateSeparator);
        } else if (c == u':') {
            r += QString(nb, fs.TimeSeparator);
        } else {
            r += motif.mid(i, nb);
        }
        i = k;
    }
    return r;
}

// Writes only the parts that carry something: 0.5 gives a time alone, 2 a date alone and 2.5 both
// with a blank between them. Zero has neither part and is written as a date, so the result is not
// empty.
QString FormaterDateGenerale(double jour) {
    const TFormatSettings& fs = FormatSettings();
    const TJourDecompose d = DecomposerJour(jour);
    const bool aDate = std::trunc(jour) != 0;
    const bool aHeure = d.ms != 0;
    QString r;
    if (aDate || !aHeure)
        r = FormaterDateMotif(d, fs.ShortDateFormat);
    if (aHeure) {
        if (!r.isEmpty())
            r += u' ';
        r += FormaterDateMotif(d, fs.LongTimeFormat);
    }
    return r;
}

// Cuts the chosen section of the pattern into a prefix, a body made of placeholders and a suffix,
// then writes the number from the body. With "#,##0.00", 1234.5 is rounded to two decimals, gets
// one thousands separator and keeps its final zero.
QString FormaterNombre(double v, const QString& motifComplet) {
    const TFormatSettings& fs = FormatSettings();
    // sections: positive;negative;zero
    const QStringList sections = motifComplet.split(u';');
    QString motif = sections.value(0);
    bool signeDansMotif = false;
    // A negative section brings its own mark, so the automatic minus is turned off: -3.5 with
    // "0.00;(0.00)" gives "(3.50)". When that section is empty, the first one is used and the
    // minus comes back.
    if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        motif = sections[1];
        signeDansMotif = true;
    } else if (v == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        motif = sections[2];
    }
    // placeholders
    qsizetype premier = -1, dernier = -1;
    // Finds the first and the last placeholder; what lies between them is the body.
    for (qsizetype i = 0; i < motif.size(); ++i)
        if (motif[i] == u'0' || motif[i] == u'#' || motif[i] == u'.' || motif[i] == u',') {
            if (premier < 0)
                premier = i;
            dernier = i;
        }
    // A section without placeholders is a fixed text and replaces the number altogether.
    if (premier < 0)
        return motif;
    const QString prefixe = motif.left(premier).remove(u'"').remove(u'\\');
    const QString suffixe = motif.mid(dernier + 1).remove(u'"').remove(u'\\');
    const QString corps = motif.mid(premier, dernier - premier + 1);
    const qsizetype point = corps.indexOf(u'.');
    const QString partEnt = point < 0 ? corps : corps.left(point);
    const QString partDec = point < 0 ? QString() : corps.mid(point + 1);
    // A comma anywhere before the point asks for groups of three; where it stands in the body does
    // not matter.
    const bool milliers = partEnt.contains(u',');
    const int minEnt = int(partEnt.count(u'0'));
    const int minDec = int(partDec.count(u'0'));
    // The zeros are decimals that must be shown, and the # signs are decimals shown only if
    // needed: "0.0#" writes one or two.
    const int maxDec = int(partDec.count(u'0') + partDec.count(u'#'));
    double x = std::fabs(v);
    // The percent sign stays in the prefix or suffix and is written out; here it only scales the
    // number, so 0.125 with "0.0%" gives 12.5 and its sign.
    if (prefixe.contains(u'%') || suffixe.contains(u'%'))
        x *= 100;
    // Ties go up here, not to the even digit as in Round: 2.665 with "0.00" gives 2.67. Rounding
    // before the text conversion also makes that conversion work on the decimal digits rather than
    // on the binary value.
    x = ArrondiDecimal(x, maxDec, false);
    QString t = QString::number(x, 'f', maxDec);
    QString ent = t.section(u'.', 0, 0);
    QString dec = t.section(u'.', 1, 1);
    // Removes only the zeros that came from # placeholders; those asked for by a 0 stay.
    while (dec.size() > minDec && dec.endsWith(u'0'))
        dec.chop(1);
    // With no 0 before the point, a zero whole part is left out: 0.5 with "#.##" is written as the
    // separator and 5.
    if (ent == u"0" && minEnt == 0)
        ent.clear();
    while (ent.size() < minEnt)
        ent.prepend(u'0');
    if (milliers) {
        // Going from right to left keeps the positions still to come valid after an insertion.
        // With seven digits the separators go in at 4 and then at 1.
        for (qsizetype i = ent.size() - 3; i > 0; i -= 3)
            ent.insert(i, fs.ThousandSeparator);
    }
    QString r = ent;
    if (!dec.isEmpty())
        r += fs.DecimalSeparator + dec;
    // The test uses the rounded value, so -0.001 with "0.00" is written without a minus.
    const bool negatif = v < 0 && x != 0 && !signeDansMotif;
    return (negatif ? QStringLiteral("-") : QString()) + prefixe + r + suffixe;
}

// The first meaningful sign outside quotes and escapes decides: a date letter makes the pattern a
// date, and a 0 or # makes it a number. "dd/mm/yy" is a date, while "0.00" is a number whatever
// text follows it. A pattern with neither is not a date.
bool MotifDate(const QString& motif) {
    bool dansChaine = false;
    for (qsizetype i = 0; i < motif.size(); ++i) {
        const QChar c = motif[i];
        if (c == u'"')
            dansChaine = !dansChaine;
        else if (dansChaine)
            continue;
        else if (c == u'\\')
            ++i;
        else if (QStringLiteral("dmyhnswq").contains(c.toLower()))
            return true;
        else if (c == u'0' || c == u'#')
            return false;
    }
    return false;
}

// Without a pattern, or with a Null one, the value comes back as its text. A date pattern has the
// value read by Jour and another pattern has it read by Nombre; a value that the reader chosen
// cannot convert also comes back as its text, not as an error.
JET_FONCTION(FnFormat) {
    NUL_SI_NUL(0);
    const QString motif = argc > 1 && !EstNul(argv[1]) ? Texte(argv[1]) : QString();
    const QString nomme = motif.trimmed().toLower();
    const TFormatSettings& fs = FormatSettings();
    if (motif.isEmpty())
        return ResultatTexte(ctx, Texte(argv[0]));
    if (nomme == u"general date" || nomme == u"short date" || nomme == u"long date" ||
        nomme == u"short time" || nomme == u"long time" || nomme == u"medium date" || MotifDate(motif)) {
        const auto j = Jour(argv[0]);
        if (!j)
            return ResultatTexte(ctx, Texte(argv[0]));
        const TJourDecompose d = DecomposerJour(*j);
        QString r;
        if (nomme == u"general date")
            r = FormaterDateGenerale(*j);
        else if (nomme == u"short date")
            r = FormaterDateMotif(d, fs.ShortDateFormat);
        else if (nomme == u"long date")
            r = FormaterDateMotif(d, fs.LongDateFormat);
        else if (nomme == u"medium date")
            r = FormaterDateMotif(d, QStringLiteral("dd-mmm-yy"));
        else if (nomme == u"short time")
            r = FormaterDateMotif(d, fs.ShortTimeFormat);
        else if (nomme == u"long time")
            r = FormaterDateMotif(d, fs.LongTimeFormat);
        else
            r = FormaterDateMotif(d, motif);
        return ResultatTexte(ctx, r);
    }
    const auto n = Nombre(argv[0]);
    if (!n)
        return ResultatTexte(ctx, Texte(argv[0]));
    QString m = motif;
    if (nomme == u"fixed")
        m = QStringLiteral("0.00");
    else if (nomme == u"standard")
        m = QStringLiteral("#,##0.00");
    else if (nomme == u"percent")
        m = QStringLiteral("0.00%");
    else if (nomme == u"currency")
        m = QStringLiteral("#,##0.00 ") + fs.CurrencyString;
    else if (nomme == u"general number")
        return ResultatTexte(ctx, TexteNombre(*n));
    else if (nomme == u"yes/no")
        return ResultatTexte(ctx, *n != 0 ? QStringLiteral("Oui") : QStringLiteral("Non"));
    else if (nomme == u"true/false")
        return ResultatTexte(ctx, *n != 0 ? QStringLiteral("Vrai") : QStringLiteral("Faux"));
    else if (nomme == u"on/off")
        return ResultatTexte(ctx, *n != 0 ? QStringLiteral("Actif") : QStringLiteral("Inactif"));
    ResultatTexte(ctx, FormaterNombre(*n, m));
}

// ---------------------------------------------------------------------------------------------
// Aggregates: exact SUM and AVG, FIRST, LAST
// ---------------------------------------------------------------------------------------------
// SQLite's aggregate memory is 8-byte aligned: the 128-bit total is kept as two halves.
struct TSomme {
    // No constructor runs on this structure: SQLite hands out the memory filled with zeros, and
    // all fields at zero must mean an empty sum. A new field has to respect that too.
    quint64 dmBas, dmHaut; // integers and values with at most four decimals, in ten-thousandths
    double reste;          // other values
    qint64 nombre;
    // Set by the first value that is not an integer; it makes jet_sum answer with a real even when
    // the total is whole.
    bool reel;
    bool resteUtilise;

    // The halves are joined as unsigned numbers, so the shift stays defined when the total is
    // negative; the final cast restores the sign.
    __int128 dixMilliemes() const { return __int128((unsigned __int128)(dmHaut) << 64 | dmBas); }
    void ajouter(__int128 v) {
        const auto t = (unsigned __int128)(dixMilliemes() + v);
        dmBas = quint64(t);
        dmHaut = quint64(t >> 64);
    }
};

// The value in ten-thousandths when its decimal form has at most four decimals.
bool EnDixMilliemes(double v, __int128& dm) {
    // Written as a negation so that NaN is refused too. The bound keeps the scaled value under
    // 1e14, well inside a qint64 and inside the whole numbers a double holds exactly.
    if (!(std::fabs(v) < 1e10))
        return false;
    const double m = v * 10000.0;
    const double r = std::nearbyint(m);
    // The margin absorbs the binary error of the product and of earlier calculations, and no more.
    // 0.1 scales to 1000 and is taken; 0.00001 scales to 0.1, too far from 0, and goes to the
    // other total.
    if (std::fabs(m - r) > 1e-7 + std::fabs(r) * 1e-14)
        return false;
    dm = __int128(qint64(r));
    return true;
}

// Step shared by SUM and AVG. Decimal amounts are added as integers, so three times 0.1 totals
// 3000 ten-thousandths, exactly 0.3, where doubles would give 0.30000000000000004.
void SommePas(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    auto* s = static_cast<TSomme*>(sqlite3_aggregate_context(ctx, sizeof(TSomme)));
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    // Null rows are neither added nor counted, so they do not lower an average.
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        // The widening comes before the product: a 64-bit integer times 10000 may need more than
        // 64 bits.
        s->ajouter(__int128(sqlite3_value_int64(v)) * 10000);
        break;
    default: {
        s->reel = true;
        // Texts are read as numbers here; one that Nombre cannot read adds 0 and is still counted.
        const double d =
            sqlite3_value_type(v) == SQLITE_FLOAT ? sqlite3_value_double(v) : Nombre(v).value_or(0.0);
        __int128 dm;
        if (EnDixMilliemes(d, dm)) {
            s->ajouter(dm);
        } else {
            s->reste += d;
            s->resteUtilise = true;
        }
    }
    }
    ++s->nombre;
}

double ValeurSomme(const TSomme& s) {
    // Without other values the division of the exact total is the only rounding step.
    if (!s.resteUtilise)
        return double(s.dixMilliemes()) / 10000.0;
    return double((long double)(s.dixMilliemes()) / 10000.0L + s.reste);
}

void SommeFin(sqlite3_context* ctx) {
    // A size of 0 asks for the existing memory without reserving any: the pointer is null when no
    // step has run for the group. A group of Nulls has memory but a count of 0. Both give Null.
    auto* s = static_cast<TSomme*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->nombre == 0)
        return sqlite3_result_null(ctx);
    if (!s->reel) {
        // Only integers went in, so the division leaves no remainder. A total beyond 64 bits falls
        // through to the real result instead of raising an error.
        const __int128 e = s->dixMilliemes() / 10000;
        if (e >= std::numeric_limits<qint64>::min() && e <= std::numeric_limits<qint64>::max())
            return sqlite3_result_int64(ctx, qint64(e));
    }
    sqlite3_result_double(ctx, ValeurSomme(*s));
}

void MoyenneFin(sqlite3_context* ctx) {
    auto* s = static_cast<TSomme*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->nombre == 0)
        return sqlite3_result_null(ctx);
    // When the exact total divides evenly, the average is calculated in integers: 1 and 2 total
    // 30000, and 30000 / 2 = 15000 gives 1.5. Otherwise the division is done on doubles.
    if (!s->resteUtilise && s->dixMilliemes() % s->nombre == 0)
        return sqlite3_result_double(ctx, double(s->dixMilliemes() / s->nombre) / 10000.0);
    sqlite3_result_double(ctx, ValeurSomme(*s) / double(s->nombre));
}

struct TPremier {
    // A copy owned by this structure, because the values passed to a step are valid only during
    // that call. It must be freed when it is replaced and at the end.
    sqlite3_value* valeur;
    // Kept apart from the pointer so that the first row counts as seen whatever its value: a Null
    // in the first row is the answer of FIRST.
    bool vu;
};

// FIRST keeps the copy made on the first row, and LAST replaces it on each row. First and last
// refer to the order in which SQLite delivers the rows.
template <bool Dernier> void PremierPas(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    auto* p = static_cast<TPremier*>(sqlite3_aggregate_context(ctx, sizeof(TPremier)));
    if (!p)
        return sqlite3_result_error_nomem(ctx);
    if (p->vu && !Dernier)
        return;
    if (p->valeur)
        sqlite3_value_free(p->valeur);
    p->valeur = sqlite3_value_dup(argv[0]);
    p->vu = true;
}

void PremierFin(sqlite3_context* ctx) {
    auto* p = static_cast<TPremier*>(sqlite3_aggregate_context(ctx, 0));
    if (!p || !p->valeur)
        return sqlite3_result_null(ctx);
    // The result is set before the copy is freed because SQLite takes its own copy in that call.
    // SQLite releases the group's memory itself but knows nothing of what the pointer refers to,
    // hence the explicit free.
    sqlite3_result_value(ctx, p->valeur);
    sqlite3_value_free(p->valeur);
    p->valeur = nullptr;
}

struct TDefinition {
    const char* nom;
    // -1 accepts any number of arguments. For the other values SQLite checks the count before the
    // call, so a function can read its declared arguments without testing argc.
    int nbArgs;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    // True only if the same arguments give the same answer, which lets SQLite calculate a constant
    // call once. The functions that read the clock must have false.
    bool deterministe;
};

} // namespace

// ---------------------------------------------------------------------------------------------
double ArrondiPair(double valeur, int decimales) {
    // Gives other units the rounding used by CCur and Round, with ties to the even digit.
    return ArrondiDecimal(valeur, decimales, true);
}

// Turns off SQLite's memory statistics for the whole process, once, whatever the number of threads
// calling. SQLite accepts this setting only before it is initialised, so the call must come before
// the first connection is opened; the return code is not looked at.
void PreparerBibliothequeSQLite() {
    static std::once_flag une;
    std::call_once(une, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// Functions belong to one connection, so this is needed for each one opened. If the comparisons
// fail, their code is returned and nothing else is registered.
int EnregistrerFonctionsJet(sqlite3* db) {
    const int rc = EnregistrerComparaisonsJet(db);
    return rc == SQLITE_OK ? EnregistrerFonctionsAppeleesJet(db) : rc;
}

int EnregistrerFonctionsAppeleesJet(sqlite3* db) {
    // A name listed several times has one entry for each number of arguments, and SQLite picks the
    // entry by that number. The functions with optional arguments then look at argc.
    static const TDefinition definitions[] = {
        {"jet_left", 2, FnLeft, true},
        {"jet_right", 2, FnRight, true},
        {"jet_mid", 2, FnMid, true},
        {"jet_mid", 3, FnMid, true},
        {"jet_len", 1, FnLen, true},
        {"jet_instr", 2, FnInstr, true},
        {"jet_instr", 3, FnInstr, true},
        {"jet_instr", 4, FnInstr, true},
        {"jet_ucase", 1, FnUCase, true},
        {"jet_lcase", 1, FnLCase, true},
        {"jet_trim", 1, FnTrim, true},
        {"jet_ltrim", 1, FnLTrim, true},
        {"jet_rtrim", 1, FnRTrim, true},
        {"jet_space", 1, FnSpace, true},
        {"jet_string", 2, FnString, true},
        {"jet_chr", 1, FnChr, true},
        {"jet_asc", 1, FnAsc, true},
        {"jet_val", 1, FnVal, true},
        {"jet_str", 1, FnStr, true},
        {"jet_cstr", 1, FnCStr, true},
        {"jet_clng", 1, FnCLng, true},
        {"jet_cint", 1, FnCInt, true},
        {"jet_cdbl", 1, FnCDbl, true},
        {"jet_ccur", 1, FnCCur, true},
        {"jet_cdate", 1, FnCDate, true},
        {"jet_cvdate", 1, FnCDate, true},
        {"jet_nombre_colonne", 4, FnNombreColonne, true},
        {"jet_ouinon_colonne", 4, FnOuiNonColonne, true},
        {"jet_int", 1, FnPartieEntiere<Plancher>, true},
        {"jet_fix", 1, FnPartieEntiere<Tronque>, true},
        {"jet_sgn", 1, FnSgn, true},
        {"jet_nz", 1, FnNz, true},
        {"jet_nz", 2, FnNz, true},
        {"jet_isnull", 1, FnIsNull, true},
        {"jet_puissance", 2, FnPuissance, true},
        {"jet_round", 1, FnRound, true},
        {"jet_round", 2, FnRound, true},
        {"jet_format", 1, FnFormat, true},
        {"jet_format", 2, FnFormat, true},
        {"jet_now", 0, FnNow, false},
        {"jet_date", 0, FnDate, false},
        {"jet_time", 0, FnTime, false},
        {"jet_year", 1, FnPartieDate<0>, true},
        {"jet_month", 1, FnPartieDate<1>, true},
        {"jet_day", 1, FnPartieDate<2>, true},
        {"jet_hour", 1, FnPartieDate<3>, true},
        {"jet_minute", 1, FnPartieDate<4>, true},
        {"jet_second", 1, FnPartieDate<5>, true},
        {"jet_weekday", 1, FnPartieDate<6>, true},
        {"jet_weekday", 2, FnPartieDate<6>, true},
        {"jet_dateserial", 3, FnDateSerial, true},
        {"jet_timeserial", 3, FnTimeSerial, true},
        {"jet_datevalue", 1, FnPartieValeurDate<false>, true},
        {"jet_timevalue", 1, FnPartieValeurDate<true>, true},
        {"jet_dateadd", 3, FnDateAdd, true},
        {"jet_datediff", 3, FnDateDiff, true},
        {"jet_datediff", 4, FnDateDiff, true},
        {"jet_datediff", 5, FnDateDiff, true},
        {"jet_datepart", 2, FnDatePart, true},
        {"jet_datepart", 3, FnDatePart, true},
        {"jet_datepart", 4, FnDatePart, true},
        {"jet_idiv", 2, FnOperationEntiere<false>, true},
        {"jet_mod", 2, FnOperationEntiere<true>, true},
        {"jet_concat", -1, FnConcat, true},
        {"jet_plus", 2, FnPlus, true},
    };
    int rc = SQLITE_OK;
    for (const auto& d : definitions) {
        // Stops at the first failure and returns its code. A failure of the last entry leaves the
        // loop normally and is caught by the tests on rc that follow.
        if (rc != SQLITE_OK)
            return rc;
        const int drapeaux = SQLITE_UTF8 | (d.deterministe ? SQLITE_DETERMINISTIC : 0);
        rc = sqlite3_create_function(db, d.nom, d.nbArgs, drapeaux, nullptr, d.fn, nullptr, nullptr);
    }
    // An aggregate has no plain function but a step and a final one. SUM and AVG share the step
    // and its TSomme, and differ only in how the total is read at the end.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "jet_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                     SommePas, SommeFin);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "jet_avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                     SommePas, MoyenneFin);
    // FIRST and LAST share TPremier and PremierFin. They are registered without the deterministic
    // flag, their answer being tied to the order of the rows.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, PremierPas<false>,
                                     PremierFin);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, PremierPas<true>,
                                     PremierFin);
    return rc;
}

} // namespace jet
