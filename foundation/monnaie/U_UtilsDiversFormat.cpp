/*
 * Rounds doubles and turns number or date texts into the text a field displays. Display goes
 * through FormaterValeur, which swaps the type for its integer variant when AffichageSansCentimes
 * is on, then Formater picks the mask, date, plain number or amount handling. FormaterNombre joins
 * the same path after writing its double as text. Number texts must use the decimal separator that
 * FormatSettings() holds at the time of the call.
 */
#include "foundation/monnaie/U_UtilsDiversFormat.h"

#include <QtCore/QDate>
#include <cmath>
#include <limits>

#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "platform/Plateforme.h"

// =============================================================================================
// Rounding

namespace {
// Converting an out-of-range double to an integer is undefined in C++, so NaN gives 0 and the ends
// are clamped. The upper literal rounds to 2^63, one more than qint64 can hold, hence >=.
qint64 Saturer(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}
} // namespace

qint64 ArrondirEntier(double Valeur) {
    // Works on the absolute value so that halves move away from zero: 2.5 gives 3 and -2.5 gives
    // -3. The 1e-8 margin catches halves that binary storage leaves slightly short, such as
    // 0.49999999999999.
    const double a = std::fabs(Valeur);
    double entier = std::floor(a);
    if (a - entier >= 0.5 - 1e-8)
        entier += 1;
    return Saturer(Valeur < 0 ? -entier : entier);
}

qint64 ArrondirEntierProche(double Valeur) {
    const double a = std::fabs(Valeur);
    double entier = std::floor(a);
    // The fraction is first rounded to four decimals: 0.49996 becomes 5000 and goes up, 0.4999
    // stays at 4999 and goes down.
    if (std::round((a - entier) * 10000.0) >= 5000.0)
        entier += 1;
    return Saturer(Valeur < 0 ? -entier : entier);
}

qint64 ArrondirSuperieur(double Valeur) {
    return Saturer(std::ceil(Valeur));
}

double ArrondirDecimales(int NbDecimales, double Valeur) {
    if (!std::isfinite(Valeur) || Valeur == std::trunc(Valeur))
        return Valeur;
    const double puissance = std::pow(10.0, NbDecimales);
    // Only the fraction is scaled, so a large integer part neither loses digits nor saturates.
    // With 2 decimals, 1.005 splits into 1 and about 0.4999999 after scaling, which ArrondirEntier
    // takes as a half, giving 1.01.
    const double entier = std::trunc(Valeur);
    return entier + double(ArrondirEntier((Valeur - entier) * puissance)) / puissance;
}

Monnaie ArrondirMontant(double Valeur) {
    return Monnaie::depuisDouble(ArrondirDecimales(NbDecimalesMonnaie, Valeur), Arrondi::AuPlusProchePair);
}

// =============================================================================================
// Field types

namespace {
bool EstTypeEntier(TTypeChamp t) {
    return t == tcMonnetaireSansZeroEtCts || t == tcMonnetaireSansCts || t == tcMonnetaireSansZeroEtCtsCpt ||
           t == tcMonnetaireSansCtsCpt;
}

bool EstTypeComptable(TTypeChamp t) {
    return t == tcMonnetaireCpt || t == tcMonnetaireSansZeroEtCtsCpt || t == tcMonnetaireSansZeroCpt ||
           t == tcMonnetaireSansCtsCpt;
}

int Decimales(TTypeChamp t) {
    switch (t) {
    case tc4Decimales:
    case tc4DecimalesSansZeros:
        return 4;
    case tc5Decimales:
        return 5;
    default:
        // The count shown comes from the format settings, whereas ArrondirMontant rounds with
        // NbDecimalesMonnaie.
        return EstTypeEntier(t) ? 0 : FormatSettings().CurrencyDecimals;
    }
}

QString ZeroAvecDecimales(int d) {
    return d > 0 ? QLatin1Char('0') + FormatSettings().DecimalSeparator + QString(d, QLatin1Char('0'))
                 : QStringLiteral("0");
}

QString ZeroDuType(TTypeChamp t) {
    switch (t) {
    case tcAlphaNum:
    case tcNumerique:
    case tcMonnetaireSansCts:
    case tcMonnetaireSansCtsCpt:
        return QStringLiteral("0");
    case tcMonnetaire:
    case tcMonnetaireCpt:
    case tc4Decimales:
    case tc5Decimales:
        return ZeroAvecDecimales(Decimales(t));
    default:
        // Percentages, dates, masks and the "SansZero" types show a zero as blank.
        return QString();
    }
}

// A blank before every group of three digits of the integer part that has a digit in front of it.
QString GrouperMilliers(const QString& texte) {
    qsizetype fin = texte.indexOf(FormatSettings().DecimalSeparator);
    if (fin < 0)
        fin = texte.size();
    qsizetype debut = fin;
    // Stops at the first non-digit, so a minus sign is not counted as a digit and "-123" gets no
    // blank after its sign.
    while (debut > 0 && texte[debut - 1].unicode() >= '0' && texte[debut - 1].unicode() <= '9')
        --debut;
    QString r = texte;
    // Goes from right to left so that an insertion does not shift the positions still to come:
    // "-1234567,5" becomes "-1 234 567,5".
    for (qsizetype p = fin - 3; p > debut; p -= 3)
        r.insert(p, QLatin1Char(' '));
    return r;
}

// Value of a date field: a day number, or (masks only) a date text.
double LireDate(const QString& valeur, bool texteAccepte) {
    double v = 0;
    // The number reading comes first; a date text is tried only when that fails.
    if (EssayerTexteEnFlottant(valeur, v))
        return v;
    QDate d;
    if (texteAccepte && EssayerTexteEnDate(valeur, d))
        return DateEnJour(d);
    throw EConvertError(QStringLiteral("Format de date incorrect !"));
}

QString FormaterMasque(const QString& texte) {
    QString valeur = texte;
    // Also cuts valeur down to the part before the first ";", so it must run before valeur is
    // tested or read. Without a ";" the mask is empty and so is the final text.
    const QString masqueBrut = [&valeur]() {
        const qsizetype pos = valeur.indexOf(QLatin1Char(';'));
        if (pos < 0)
            return QString();
        const QString m = valeur.mid(pos + 1);
        valeur.truncate(pos);
        return m;
    }();
    if (valeur.trimmed().isEmpty())
        return QString();
    QString masque = masqueBrut.toLower();
    if (masque.startsWith(QLatin1Char('@')))
        return valeur;
    if (EstMasqueDate(masque)) {
        const double jour = LireDate(valeur, true);
        if (jour == 0)
            return QString();
        const QDate d = JourEnDate(jour);
        if (!d.isValid() || d.year() > 9999)
            throw EConvertError(QStringLiteral("Format de date incorrect !"));
        const QString jj = QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
        const QString mm = QString::number(d.month()).rightJustified(2, QLatin1Char('0'));
        QString aaaa = QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
        // Exactly two "a" in the whole mask select the short year, 2024 giving "24".
        if (masque.count(QLatin1Char('a')) == 2)
            aaaa = aaaa.right(2);
        // Month names are kept as they are; every other letter j, m, a takes the next digit.
        masque.replace(QLatin1String("mmmm"), QString(QChar(1)));
        // Must follow the "mmmm" replacement, otherwise the first three letters of "mmmm" would be
        // taken here.
        masque.replace(QLatin1String("mmm"), QString(QChar(2)));
        // Each letter has its own counter, so 5 March 2024 with "jj/mm/aaaa" gives "05/03/2024".
        int ij = 0, im = 0, ia = 0;
        for (QChar& c : masque) {
            if (c == QLatin1Char('j'))
                c = jj[ij++ % 2];
            else if (c == QLatin1Char('m'))
                c = mm[im++ % 2];
            else if (c == QLatin1Char('a'))
                c = aaaa[ia++ % aaaa.size()];
        }
        masque.replace(QChar(1), QLatin1String("mmmm"));
        masque.replace(QChar(2), QLatin1String("mmm"));
        return FormaterDateHeure(masque, std::floor(jour));
    }
    // Expanded before the value is inserted, so the same characters coming from the value stay as
    // they are.
    masque.replace(QLatin1Char('"'), QLatin1String("  "));
    masque.replace(QLatin1Char('~'), QLatin1String("   "));
    masque.replace(QLatin1Char('_'), QLatin1String("     "));
    // Each "x" takes the next character of the value, then blanks once it runs out; surplus
    // characters are dropped. "1234" with "xx-xx" gives "12-34".
    qsizetype suivant = 0;
    for (QChar& c : masque) {
        if (c == QLatin1Char('x'))
            c = suivant < valeur.size() ? valeur[suivant++] : QLatin1Char(' ');
    }
    return masque;
}

QString Formater(const QString& texte, TTypeChamp type) {
    if (type == tcPersonnalise)
        return FormaterMasque(texte);
    if (type == tcDate1 || type == tcDate2) {
        if (texte.trimmed().isEmpty())
            return QString();
        const double jour = LireDate(texte, false);
        if (jour == 0)
            return QString();
        const QString r = FormaterDateHeure(
            type == tcDate1 ? QStringLiteral("dd/mm/yy") : QStringLiteral("dd/mm/yyyy"), jour);
        if (r.isEmpty())
            throw EConvertError(QStringLiteral("Format de date incorrect !"));
        return r;
    }
    // Tested before any conversion, because this marker is not a number.
    if (texte == QLatin1String("#DPZ"))
        return QString();
    const QChar sep = FormatSettings().DecimalSeparator;
    if (type == tcNumerique) {
        const double v = texte.trimmed().isEmpty() ? 0.0 : TexteEnFlottant(texte);
        if (v == 0)
            return QStringLiteral("0");
        QString r = FlottantEnTexteFixe(v, 15);
        // Strips the padding, "2,500000000000000" becoming "2,5". A text with an exponent is left
        // alone, since its last zeros may belong to the exponent.
        if (r.contains(sep) && !r.contains(QLatin1Char('E'))) {
            while (r.endsWith(QLatin1Char('0')))
                r.chop(1);
            if (r.endsWith(sep))
                r.chop(1);
        }
        return r;
    }
    const int d = Decimales(type);
    double v = 0;
    QString r;
    // Only a text of length zero counts as zero here; blanks go to TexteEnFlottant, unlike in the
    // tcNumerique branch.
    if (!texte.isEmpty()) {
        v = ArrondirDecimales(d, TexteEnFlottant(texte));
        r = FlottantEnTexteFixe(v, d);
    }
    // Tests the rounded value: with two decimals, 0.004 is already 0 and takes the zero text of
    // its type.
    if (v == 0 ||
        ((type == tcMonnetaireSansZeroEtCts || type == tcMonnetaireSansZeroEtCtsCpt) && v > -0.5 && v < 0.5))
        return ZeroDuType(type);
    if (type == tcPourcentage && std::fabs(v) > LimitePourcentage)
        return QStringLiteral("N/S");
    if (EstTypeEntier(type)) {
        r = QString::number(ArrondirEntier(v));
    } else if (type != tcAlphaNum && d > 0 && !r.contains(QLatin1Char('E'))) {
        const qsizetype pos = r.indexOf(sep);
        if (pos < 0)
            r += sep + QString(d, QLatin1Char('0'));
        else if (r.size() - pos - 1 < d)
            r += QString(d - (r.size() - pos - 1), QLatin1Char('0'));
    }
    // The length includes sign and decimals; longer texts stay ungrouped.
    if (r.size() <= 15)
        r = GrouperMilliers(r);
    // Comes after grouping, so "-1 234,50" becomes "(1 234,50)".
    if (EstTypeComptable(type) && v < 0)
        r = QLatin1Char('(') + r.remove(QLatin1Char('-')) + QLatin1Char(')');
    return r;
}
} // namespace

TTypeChamp TypeChampSansCentimes(TTypeChamp TypeChamp) {
    switch (TypeChamp) {
    case tcMonnetaire:
        return tcMonnetaireSansCts;
    case tcMonnetaireSansZero:
    case tc4DecimalesSansZeros:
        return tcMonnetaireSansZeroEtCts;
    case tcMonnetaireCpt:
        return tcMonnetaireSansCtsCpt;
    case tcMonnetaireSansZeroCpt:
        return tcMonnetaireSansZeroEtCtsCpt;
    default:
        // Types without a counterpart keep their decimals, tc4Decimales and tc5Decimales included,
        // and types already mapped are unchanged.
        return TypeChamp;
    }
}

QString ValeurZero(TTypeChamp TypeChamp) {
    return ZeroDuType(AffichageSansCentimes ? TypeChampSansCentimes(TypeChamp) : TypeChamp);
}

void FormaterValeur(const QString& Texte, TTypeChamp TypeChamp, QString& Resultat) {
    if (AffichageSansCentimes)
        TypeChamp = TypeChampSansCentimes(TypeChamp);
    try {
        // Resultat keeps its former content when Formater throws.
        Resultat = Formater(Texte, TypeChamp);
    } catch (const EAbort&) {
        // EAbort passes through unchanged; the handler below replaces other messages, the date
        // ones included.
        throw;
    } catch (const std::exception&) {
        throw EConvertError(QStringLiteral("Paramètre incorrect dans le formatage de chaine !"));
    }
}

QString FormaterValeur(const QString& Texte, TTypeChamp TypeChamp) {
    QString r;
    FormaterValeur(Texte, TypeChamp, r);
    return r;
}

void FormaterNombre(TTypeChamp TypeChamp, QString& Resultat, double Valeur) {
    FormaterValeur(FlottantEnTexteFixe(Valeur, 15), TypeChamp, Resultat);
}

QString FormaterNombre(TTypeChamp TypeChamp, double Valeur) {
    QString r;
    FormaterNombre(TypeChamp, r, Valeur);
    return r;
}

bool EstMasqueDate(const QString& Masque) {
    const QString m = Masque.toLower();
    if (m.startsWith(QLatin1Char('@')))
        return false;
    return m.contains(QLatin1Char('a')) || m.contains(QLatin1Char('m')) || m.contains(QLatin1Char('j')) ||
           m.contains(QLatin1String("dddd"));
}

// Masque matters only for tcPersonnalise and must be the mask alone, because letters of a value
// placed before ";" would be tested too.
bool EstTypeChampDate(TTypeChamp TypeChamp, const QString& Masque) {
    return TypeChamp == tcDate1 || TypeChamp == tcDate2 ||
           (TypeChamp == tcPersonnalise && EstMasqueDate(Masque));
}
