/*
 * Cuts, replaces and quotes texts, and turns numbers, amounts and dates into text and back.
 * Conversions that follow the process's conventions read FormatSettings at each call, while the
 * SQL variants fix the decimal point. Reading a float, an integer or a date comes in pairs: a
 * quiet function returns false and leaves its result untouched, and a second one built on it
 * raises EConvertError. Decimals are rounded on digits held as text, not by binary arithmetic. Day
 * numbers are split into date and time before a letter-driven formatter writes them.
 */
#include "foundation/texte/U_UtilsDiversTexte.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTime>
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/texte/U_ZuvException.h"
#include "foundation/texte/U_ZuvType.h"
#include "platform/CodePages.h"
#include "platform/CodecRTF.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"

namespace {
bool EstChiffre(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Delphi's Trim: every character up to the blank removed at both ends.
QString Rogner(const QString& t) {
    // Unlike QString::trimmed, this leaves a no-break space in place, since only codes up to 32
    // are cut.
    qsizetype debut = 0, fin = t.size();
    while (debut < fin && t[debut].unicode() <= ' ')
        ++debut;
    while (fin > debut && t[fin - 1].unicode() <= ' ')
        --fin;
    return t.mid(debut, fin - debut);
}
} // namespace

// =============================================================================================
// Cutting and replacing

void ExtraireElementChaine(QString& Texte, const QString& Separateur, QString& Element) {
    // Takes the text up to the first separator and leaves what follows it, so repeated calls walk
    // a list: "a;b;c" gives "a" and leaves "b;c". Without a match the whole text is taken and
    // Texte is emptied. An empty separator counts as no match, because indexOf would find it at 0
    // and the walk would never advance. Texte and Element must be two different variables.
    const qsizetype pos = Separateur.isEmpty() ? -1 : Texte.indexOf(Separateur);
    if (pos < 0) {
        Element = Texte;
        Texte.clear();
        return;
    }
    Element = Texte.left(pos);
    Texte.remove(0, pos + Separateur.size());
}

QString ExtraireElementChaine(QString& Texte, const QString& Separateur) {
    QString element;
    ExtraireElementChaine(Texte, Separateur, element);
    return element;
}

void ExtraireElement(QString& Texte, QChar Separateur, QString& Element) {
    ExtraireElementChaine(Texte, QString(Separateur), Element);
}

QString ExtraireElement(QString& Texte, QChar Separateur) {
    QString element;
    ExtraireElement(Texte, Separateur, element);
    return element;
}

// Returns the number of replacements. With Tous, a Nouveau longer than Ancien is applied in one
// pass, while one of equal or smaller length is applied until no Ancien is left, including those
// formed by earlier replacements.
int RemplacerChaine(QString& Texte, const QString& Ancien, const QString& Nouveau, bool Tous) {
    if (Ancien.isEmpty() || Ancien == Nouveau)
        return 0;
    if (!Tous) {
        const qsizetype pos = Texte.indexOf(Ancien);
        if (pos < 0)
            return 0;
        Texte.replace(pos, Ancien.size(), Nouveau);
        return 1;
    }
    if (Nouveau.size() > Ancien.size()) {
        // Starting again from the beginning would never end when Nouveau holds Ancien, and can grow
        // the text without end when a longer Nouveau builds new occurrences with its neighbours
        // ("ab" -> "bbaa" in "aab"): one forward pass gives the intended text.
        const int n = CompterOccurences(Texte, Ancien);
        Texte.replace(Ancien, Nouveau);
        return n;
    }
    // The text never grows here, and each search starts again at the beginning of the text. Nothing
    // before the last replacement can match except across its start, so the search resumes just
    // far enough back.
    int n = 0;
    qsizetype debut = 0;
    qsizetype pos;
    // Removing "ab" from "aabb": the match at 1 leaves "ab", the search goes back to 0 and finds
    // the pair just formed, so the text ends empty with a count of 2. Equal lengths end too: each
    // replacement then shifts the text the same way in character order, and texts of one length
    // are finite in number.
    while ((pos = Texte.indexOf(Ancien, debut)) >= 0) {
        Texte.replace(pos, Ancien.size(), Nouveau);
        ++n;
        debut = qMax<qsizetype>(0, pos - Ancien.size() + 1);
    }
    return n;
}

// Text put in is not searched again, unlike RemplacerChaine with Tous: removing "ab" from "aabb"
// leaves "ab" here. Without rfReplaceAll only the first match is replaced.
QString RemplacerTexte(const QString& Texte, const QString& Ancien, const QString& Nouveau, int Flags) {
    if (Ancien.isEmpty())
        return Texte;
    const Qt::CaseSensitivity casse = (Flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString r = Texte;
    if (Flags & rfReplaceAll)
        return r.replace(Ancien, Nouveau, casse);
    const qsizetype pos = r.indexOf(Ancien, 0, casse);
    if (pos >= 0)
        r.replace(pos, Ancien.size(), Nouveau);
    return r;
}

QString RemplacerHorsChaines(const QString& Texte, const QString& Ancien, const QString& Nouveau) {
    if (Ancien.isEmpty() || !Texte.contains(Ancien, Qt::CaseInsensitive))
        return Texte;
    QString r;
    r.reserve(Texte.size());
    QString segment;
    // Text outside literals gathers in segment and is replaced when a quote opens or the text
    // ends; literals are copied as they are. With "x" to "y", x='x' gives y='x'. A doubled quote
    // inside a literal closes it and opens it again at once, so it needs no case of its own, and
    // an unclosed literal runs to the end unchanged. Ancien must lie within one segment to match,
    // so it never does when it holds a quote.
    QChar guillemet; // null outside a literal
    for (const QChar c : Texte) {
        if (!guillemet.isNull()) {
            r += c;
            if (c == guillemet)
                guillemet = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            r += segment.replace(Ancien, Nouveau, Qt::CaseInsensitive);
            segment.clear();
            r += c;
            guillemet = c;
        } else {
            segment += c;
        }
    }
    r += segment.replace(Ancien, Nouveau, Qt::CaseInsensitive);
    return r;
}

// Each pattern works on the result of the one before, so the order of Motifs matters when a
// replacement can form a later pattern.
QString RemplacerListe(const QString& Texte, const QStringList& Motifs, const QString& Remplacement,
                       int Flags) {
    QString r = Texte;
    for (const QString& motif : Motifs)
        r = RemplacerTexte(r, motif, Remplacement, Flags);
    return r;
}

QString RemplacerListeHorsChaines(const QString& Texte, const QStringList& Motifs,
                                  const QString& Remplacement) {
    QString r = Texte;
    for (const QString& motif : Motifs)
        r = RemplacerHorsChaines(r, motif, Remplacement);
    return r;
}

QString RemplacerSautsDeLigne(const QString& Texte, const QString& Remplacement) {
    return RemplacerTexte(Texte, QStringLiteral("\r\n"), Remplacement, rfReplaceAll);
}

int CompterOccurences(const QString& Texte, const QString& SousChaine) {
    return ZuvChaine::CompterOccurences(Texte, SousChaine);
}

QString SupprimerTousEspaces(const QString& Texte) {
    QString r = Texte;
    r.remove(QLatin1Char(' '));
    r.remove(QChar(0x00A0));
    return r;
}

QString SupprimerAccents(const QString& Texte) {
    QString r = Texte;
    for (QChar& c : r) {
        switch (c.unicode()) {
        case u'à':
        case u'â':
        case u'ä':
            c = QLatin1Char('A');
            break;
        case u'é':
        case u'è':
        case u'ê':
        case u'ë':
            c = QLatin1Char('E');
            break;
        case u'î':
        case u'ï':
            c = QLatin1Char('I');
            break;
        case u'ô':
        case u'ö':
            c = QLatin1Char('O');
            break;
        case u'ù':
        case u'û':
        case u'ü':
            c = QLatin1Char('U');
            break;
        default:
            break;
        }
    }
    return r.toUpper();
}

QString RetirerZeroTerminal(const QString& Texte) {
    if (!Texte.isEmpty() && Texte.back().unicode() == 0)
        return Texte.left(Texte.size() - 1);
    return Texte;
}

QString AjouterFinLigne(const QString& Texte) {
    return RetirerZeroTerminal(Texte) + QLatin1String("\r\n");
}

bool EstTailleTexteAutorisee(const QString& Texte) {
    return Texte.size() <= 1000000;
}

// =============================================================================================
// RTF

QString RTFEnTexte(const QString& Texte) {
    if (Texte.isEmpty())
        return QString();
    if (!Texte.startsWith(QLatin1String("{\\rtf")))
        return Texte;
    // Only a text that begins exactly with the RTF marker comes here; anything else, even with a
    // blank before the marker, is returned as it is. The codec is given Windows-1252 bytes, and
    // the line feeds of its result are widened to CR LF.
    QString r = TexteDeRTF(UnicodeVersAnsi(Texte));
    // the codec already leaves the document's last paragraph mark out of its text
    r.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return r;
}

// The bytes are read as Latin-1, one character per byte; a name written as UTF-8 would come out
// with two characters for each accented letter.
QStringList NomsLatin1(std::initializer_list<const char*> Noms) {
    QStringList r;
    for (const char* n : Noms)
        r << QString::fromLatin1(n);
    return r;
}

// =============================================================================================
// Quoting and SQL literals

QString EntourerDeGuillemets(const QString& Texte) {
    // Inner quotes are doubled, so a"b gives "a""b"; EntreGuillemets adds the outer pair only and
    // suits text that is already escaped.
    QString r = Texte;
    r.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

bool ConvertirEnOEM(const QString& Source, QString& Destination) {
    // The OEM bytes are held in a QString by reading them as ANSI, so Destination carries bytes
    // rather than readable accents; ConvertirOEMEnChar takes the same route back.
    Destination = AnsiVersUnicode(UnicodeVersOem(Source));
    return true;
}

bool ConvertirOEMEnChar(const QString& Source, QString& Destination) {
    Destination = OemVersUnicode(UnicodeVersAnsi(Source));
    return true;
}

QString EntreGuillemets(const QString& Texte) {
    return QLatin1Char('"') + Texte + QLatin1Char('"');
}

QString ChaineOuGuillemetsVides(const QString& Texte) {
    return Texte.isEmpty() ? QStringLiteral("\"\"") : Texte;
}

QString EchapperChaineLikeJet(const QString& Texte) {
    // One pass over the characters: a text that already holds brackets or doubled quotes is
    // escaped exactly once.
    QString r;
    r.reserve(Texte.size() + 8);
    for (const QChar c : Texte) {
        switch (c.unicode()) {
        case u'"':
            r += QLatin1String("\"\"");
            break;
        case u'#':
        case u'*':
        case u'?':
            r += QLatin1Char('[') + c + QLatin1Char(']');
            break;
        default:
            r += c;
            break;
        }
    }
    return r;
}

QString EchapperChaineMySQL(const QString& Texte, const QString& Guillemet, bool PourLike) {
    // Stays null for any Guillemet other than a single or double quote, and then no quote is
    // escaped. The backslash always is, since MySQL takes it as its escape character; with
    // PourLike, "50%" becomes "50\%" so that the sign matches itself.
    QChar quote;
    if (Guillemet == QLatin1String("'") || Guillemet == QLatin1String("\""))
        quote = Guillemet[0];
    QString r;
    r.reserve(Texte.size() + 8);
    for (const QChar c : Texte) {
        if (c == QLatin1Char('\\') || (!quote.isNull() && c == quote) ||
            (PourLike && (c == QLatin1Char('%') || c == QLatin1Char('_'))))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

QString EntourerGuillemetsMySQL(const QString& Texte) {
    return EntreGuillemets(EchapperChaineMySQL(Texte, QStringLiteral("\""), false));
}

// =============================================================================================
// Numbers

namespace {
// The significant digits of |v| (15, or exact: the fewest that read back as v, at most 17) and
// the power of ten of the first one.
void ChiffresSignificatifs(double v, QString& chiffres, int& exposant, bool exact = false) {
    // d[.ddd]e±xx
    const QString s = QString::number(std::fabs(v), 'e', exact ? QLocale::FloatingPointShortest : 14);
    // 123.45 is written "1.23450000000000e+02", which gives the digits "123450000000000" and the
    // exponent 2.
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    chiffres = s.left(e).remove(QLatin1Char('.'));
    exposant = s.mid(e + 1).toInt();
}

QString NonFini(double v) {
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Drops trailing zeros, then places the separator by the exponent. 1234.5 has digits "12345" and
// exponent 3, so four digits go before the separator; 1200 has digits "12" and gets two zeros
// back. The exponent form is used from 1E15 up and below 0.00001.
QString TexteGeneral(double v, QChar separateur, bool exact = false) {
    if (!std::isfinite(v))
        return NonFini(v);
    if (v == 0)
        return QStringLiteral("0");
    QString chiffres;
    int exposant = 0;
    ChiffresSignificatifs(v, chiffres, exposant, exact);
    while (chiffres.size() > 1 && chiffres.endsWith(QLatin1Char('0')))
        chiffres.chop(1);
    QString r = v < 0 ? QStringLiteral("-") : QString();
    if (exposant >= 15 || exposant < -5) {
        r += chiffres[0];
        if (chiffres.size() > 1)
            r += separateur + chiffres.mid(1);
        return r + QLatin1Char('E') + QString::number(exposant);
    }
    if (exposant < 0)
        return r + QLatin1Char('0') + separateur + QString(-exposant - 1, QLatin1Char('0')) + chiffres;
    const int entiers = exposant + 1;
    if (chiffres.size() <= entiers)
        return r + chiffres + QString(entiers - chiffres.size(), QLatin1Char('0'));
    return r + chiffres.left(entiers) + separateur + chiffres.mid(entiers);
}

QString TexteMontant(Monnaie m, QChar separateur) {
    const qint64 v = m.dixMilliemes();
    // Negated in unsigned arithmetic, because the lowest qint64 has no positive counterpart.
    const quint64 a = v < 0 ? quint64(0) - quint64(v) : quint64(v);
    QString r = v < 0 ? QStringLiteral("-") : QString();
    r += QString::number(a / 10000);
    // The remainder needs its leading zeros back before the trailing ones go: 10500
    // ten-thousandths give 1 and 500, then "0500", then "05", so 1.05.
    QString dec = QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
    while (dec.endsWith(QLatin1Char('0')))
        dec.chop(1);
    if (!dec.isEmpty())
        r += separateur + dec;
    return r;
}

} // namespace

QString FlottantEnTexte(double Valeur) {
    return TexteGeneral(Valeur, FormatSettings().DecimalSeparator);
}

// Rounds half away from zero on the 15 significant digits, not on the binary value: 1.005 to two
// decimals has digits 1005 followed by zeros, the 5 after "100" rounds up, and the result is 1.01.
// Sizes from 1E15 up have no digits left for decimals and take the general form. Decimales is held
// between 0 and 18.
QString FlottantEnTexteFixe(double Valeur, int Decimales) {
    if (!std::isfinite(Valeur))
        return NonFini(Valeur);
    const QChar sep = FormatSettings().DecimalSeparator;
    Decimales = qBound(0, Decimales, 18);
    QString chiffres;
    int exposant = 0;
    if (Valeur == 0) {
        chiffres = QStringLiteral("0");
    } else {
        ChiffresSignificatifs(Valeur, chiffres, exposant);
        if (exposant >= 15)
            return FlottantEnTexte(Valeur);
    }
    int entiers = exposant + 1;
    // Below 1 the digits get leading zeros so that one stands before the separator: 0.05 has
    // exponent -2, so two zeros go in front and entiers becomes 1.
    if (entiers <= 0) {
        chiffres.prepend(QString(1 - entiers, QLatin1Char('0')));
        entiers = 1;
    }
    const qsizetype voulus = entiers + Decimales;
    if (chiffres.size() < voulus) {
        chiffres += QString(voulus - chiffres.size(), QLatin1Char('0'));
    } else if (chiffres.size() > voulus) {
        const bool monter = chiffres[voulus].unicode() >= '5';
        chiffres.truncate(voulus);
        if (monter) {
            // The carry runs left over nines: 9.996 to two decimals keeps "999", which becomes
            // "000"; with no digit left to raise, a 1 goes in front and entiers grows, giving
            // 10.00.
            qsizetype k = voulus - 1;
            while (k >= 0 && chiffres[k] == QLatin1Char('9'))
                chiffres[k--] = QLatin1Char('0');
            if (k >= 0) {
                chiffres[k] = QChar(chiffres[k].unicode() + 1);
            } else {
                chiffres.prepend(QLatin1Char('1'));
                ++entiers;
            }
        }
    }
    QString partieEntiere = chiffres.left(entiers);
    while (partieEntiere.size() > 1 && partieEntiere.startsWith(QLatin1Char('0')))
        partieEntiere.remove(0, 1);
    QString r = partieEntiere;
    if (Decimales > 0)
        r += sep + chiffres.mid(entiers);
    // A negative value that rounds to nothing is written without its sign: -0.001 to two decimals
    // gives 0.00.
    const bool nul =
        std::all_of(chiffres.cbegin(), chiffres.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    return (Valeur < 0 && !nul) ? QLatin1Char('-') + r : r;
}

QString MontantEnTexte(Monnaie Montant) {
    return TexteMontant(Montant, FormatSettings().DecimalSeparator);
}

QString MontantEnTexteSQL(Monnaie Montant) {
    return TexteMontant(Montant, QLatin1Char('.'));
}

QString FlottantEnTexteSQL(double Valeur) {
    return TexteGeneral(Valeur, QLatin1Char('.'));
}

QString FlottantEnTexteExact(double Valeur) {
    // Fifteen digits do not always read back as the same double: 0.1 + 0.2 is 0.3 in
    // FlottantEnTexte and 0.30000000000000004 here.
    return TexteGeneral(Valeur, FormatSettings().DecimalSeparator, true);
}

QString FlottantEnTexteSQLExact(double Valeur) {
    return TexteGeneral(Valeur, QLatin1Char('.'), true);
}

bool EssayerTexteEnFlottant(const QString& Texte, double& Valeur) {
    const auto v = NombreDepuisTexte(Texte);
    if (v)
        Valeur = *v;
    return v.has_value();
}

double TexteEnFlottant(const QString& Texte) {
    double v = 0;
    if (!EssayerTexteEnFlottant(Texte, v))
        throw EConvertError(QLatin1Char('\'') + Texte +
                            QStringLiteral("' n'est pas une valeur en virgule flottante correcte"));
    return v;
}

// Works on the digits as text so that the amount does not pass through a double. garder is how
// many digits make up the ten-thousandths: "12.34565" keeps "123456" and drops "5", an exact half,
// and 123456 is even, so it stays; "12.34575" keeps 123457, odd, and becomes 123458.
Monnaie TexteEnMontant(const QString& Texte) {
    const auto erreur = [&Texte]() {
        return EConvertError(QLatin1Char('\'') + Texte +
                             QStringLiteral("' n'est pas une valeur monétaire correcte"));
    };
    const auto nombre = LireNombreEcrit(Texte, FormatSettings().DecimalSeparator);
    if (!nombre)
        throw erreur();
    const TNombreEcrit& lu = *nombre;
    // Digits of the amount in ten-thousandths; the first digit dropped decides, ties to even.
    const int garder = lu.pointe + 4;
    QString entier = garder <= 0 ? QString() : lu.chiffres.left(garder);
    if (entier.size() < garder)
        entier += QString(garder - entier.size(), QLatin1Char('0'));
    // With a negative garder the number starts further right than the first dropped place, so
    // zeros are put before its digits; otherwise a 9 far down would be taken for that place and
    // round up.
    QString reste =
        garder >= lu.chiffres.size()
            ? QString()
            : (garder < 0 ? QString(-garder, QLatin1Char('0')) + lu.chiffres : lu.chiffres.mid(garder));
    while (entier.size() > 1 && entier.startsWith(QLatin1Char('0')))
        entier.remove(0, 1);
    if (entier.size() > 19)
        throw erreur();
    bool ok = true;
    quint64 v = entier.isEmpty() ? 0 : entier.toULongLong(&ok);
    if (!ok)
        throw erreur();
    if (!reste.isEmpty()) {
        const int premier = reste[0].unicode() - '0';
        const bool apres =
            std::any_of(reste.cbegin() + 1, reste.cend(), [](QChar c) { return c != QLatin1Char('0'); });
        if (premier > 5 || (premier == 5 && (apres || (v % 2) == 1)))
            ++v;
    }
    // Checked after rounding, since the increment can cross the limit. The largest qint64 itself
    // is refused, and a value that passes can be negated without overflow.
    if (v > quint64(std::numeric_limits<qint64>::max()) - 1)
        throw erreur();
    return Monnaie::depuisDixMilliemes(lu.negatif ? -qint64(v) : qint64(v));
}

Monnaie TexteVersMontant(const QString& Texte) {
    if (Rogner(Texte).isEmpty())
        return Monnaie();
    const TFormatSettings& fs = FormatSettings();
    QString t = Texte;
    // A point is accepted whatever the settings: with a decimal comma, "1 234.5" becomes "1234,5".
    // The separator test below keeps the decimal separator from being deleted when both settings
    // are the same character. An error raised by TexteEnMontant quotes this rewritten text, not
    // the one received.
    t.replace(QLatin1Char('.'), fs.DecimalSeparator);
    t.remove(QLatin1Char(' '));
    if (fs.ThousandSeparator != fs.DecimalSeparator)
        t.remove(fs.ThousandSeparator);
    return TexteEnMontant(t);
}

bool EstNumerique(const QString& Texte, bool AvecEspaces) {
    // Looks at characters only, not at how many separators there are or where they stand. A minus
    // is allowed in first place alone; a plus sign and an exponent are refused.
    // EssayerTexteEnFlottant tells whether the text converts.
    const QString t = Rogner(Texte);
    if (t.isEmpty() || t == QLatin1String("-"))
        return false;
    const QChar sep = FormatSettings().DecimalSeparator;
    for (qsizetype k = 0; k < t.size(); ++k) {
        const QChar c = t[k];
        if (EstChiffre(c) || c == sep)
            continue;
        if (k == 0 && c == QLatin1Char('-'))
            continue;
        if (AvecEspaces && k > 0 && c == QLatin1Char(' '))
            continue;
        return false;
    }
    return true;
}

bool EstNumeriqueAvecEspaces(const QString& Texte) {
    return EstNumerique(Texte, true);
}

bool EstVideOuNumerique(const QString& Texte) {
    return Rogner(Texte).isEmpty() || EstNumerique(Texte, false);
}

bool EstAlphanumeriqueMajuscule(const QString& Texte, bool AvecEspaces) {
    // Case is raised before the test, so lower-case letters pass as well; accented ones do not. An
    // empty text passes.
    const QString t = Texte.toUpper();
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (AvecEspaces && u == ' '))
            continue;
        return false;
    }
    return true;
}

bool EssayerTexteEnEntier(const QString& Texte, int& Valeur) {
    const QString t = Rogner(Texte);
    qsizetype i = 0;
    bool negatif = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negatif = t[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= t.size())
        return false;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        if (!EstChiffre(t[i]))
            return false;
        v = v * 10 + (t[i].unicode() - '0');
        // The bound is one above the largest int so that "-2147483648" gets through; the same
        // digits without the minus are refused after the loop. Testing at each digit keeps v far
        // from the qint64 limit however long the text.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negatif)
        v = -v;
    if (v > std::numeric_limits<int>::max())
        return false;
    Valeur = int(v);
    return true;
}

int TexteEnEntier(const QString& Texte) {
    int v = 0;
    if (!EssayerTexteEnEntier(Texte, v))
        throw EConvertError(QLatin1Char('\'') + Texte +
                            QStringLiteral("' n'est pas une valeur entière correcte"));
    return v;
}

int ChaineEnEntier(const QString& Texte) {
    // Only a truly empty text gives 0; one made of blanks reaches TexteEnEntier and raises.
    return Texte.isEmpty() ? 0 : TexteEnEntier(Texte);
}

QString BooleenEnTexte(bool Valeur) {
    return Valeur ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
}
QString BooleenEnTexteAnglais(bool Valeur) {
    return Valeur ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}
int BooleenVersEntier(bool Valeur) {
    return Valeur ? 1 : 0;
}
quint8 OrdinalBooleen(bool Valeur) {
    return quint8(Valeur ? 1 : 0) & 0x7F;
}
bool EntierEnBooleen(int Valeur) {
    // Only the low byte counts: 256 is false, 257 is true.
    return (Valeur & 0xFF) != 0;
}

int IndexDansTableau(const QString& Texte, const QStringList& Tableau, bool SensibleCasse) {
    const Qt::CaseSensitivity casse = SensibleCasse ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype i = 0; i < Tableau.size(); ++i)
        if (Tableau[i].compare(Texte, casse) == 0)
            return int(i);
    return -1;
}

// =============================================================================================
// Dates

namespace {
constexpr double kJourMax = 2958465.99999999; // 31/12/9999 23:59:59.999

// Date and time of a day number the platform's way (time after midnight even before 1899).
bool DecomposerJour(double jour, QDate& date, QTime& heure) {
    if (!std::isfinite(jour) || jour > kJourMax + 1 || jour < -693594)
        return false;
    // The whole part is cut toward zero and the fraction taken without its sign, so -1.25 is the
    // day before the origin at 06:00, not two days before at 18:00.
    qint64 jours = qint64(std::trunc(jour));
    qint64 ms = qint64(std::llround(std::fabs(jour - double(jours)) * 86400000.0));
    // A fraction just under one day can round to 24:00, which QTime cannot hold; it becomes
    // midnight of the next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++jours;
    }
    date = DateOrigineJours().addDays(jours);
    heure = QTime::fromMSecsSinceStartOfDay(int(ms));
    return date.isValid();
}

QString Deux(int v) {
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// Appends to r by reading runs of letters, in either case; a run's length picks the form, so the
// fifth day is 5 with "d" and 05 with "dd". Formats from the settings are expanded by calling this
// again with profondeur raised, and at depth 2 they are no longer expanded, so a settings format
// that names itself cannot recurse for ever.
void FormaterDans(QString& r, const QString& format, const QDate& d, const QTime& h, int profondeur) {
    const TFormatSettings& fs = FormatSettings();
    const qsizetype n = format.size();
    qsizetype i = 0;
    // Set by "h" and cleared by d, m, y, n, s and z: it makes an "m" that follows hours mean
    // minutes. In "dd/mm/yyyy hh:mm" the first "mm" is the month and the second the minutes,
    // because the colon between leaves the flag alone.
    bool apresHeure = false;
    // Moves i past the run and returns its length, so a case that calls it must not advance i
    // again.
    auto compter = [&](char16_t lettre) {
        qsizetype k = i;
        while (k < n && format[k].toLower().unicode() == lettre)
            ++k;
        const int c = int(k - i);
        i = k;
        return c;
    };
    while (i < n) {
        const QChar c = format[i];
        const char16_t l = c.toLower().unicode();
        switch (l) {
        case u'"':
        case u'\'': {
            const qsizetype fin = format.indexOf(c, i + 1);
            r += format.mid(i + 1, (fin < 0 ? n : fin) - i - 1);
            i = fin < 0 ? n : fin + 1;
            break;
        }
        case u'/':
            r += fs.DateSeparator;
            ++i;
            break;
        case u':':
            r += fs.TimeSeparator;
            ++i;
            break;
        case u'c':
            ++i;
            if (profondeur < 2) {
                FormaterDans(r, fs.ShortDateFormat, d, h, profondeur + 1);
                if (h.msecsSinceStartOfDay() != 0) {
                    r += QLatin1Char(' ');
                    FormaterDans(r, fs.LongTimeFormat, d, h, profondeur + 1);
                }
            }
            break;
        case u'd': {
            const int k = compter(u'd');
            const int jourSemaine = d.dayOfWeek() % 7; // Sunday first
            if (k == 1)
                r += QString::number(d.day());
            else if (k == 2)
                r += Deux(d.day());
            else if (k == 3)
                r += fs.ShortDayNames.value(jourSemaine);
            else if (k == 4)
                r += fs.LongDayNames.value(jourSemaine);
            else if (profondeur < 2)
                FormaterDans(r, k == 5 ? fs.ShortDateFormat : fs.LongDateFormat, d, h, profondeur + 1);
            apresHeure = false;
            break;
        }
        case u'm': {
            const int k = compter(u'm');
            if (apresHeure)
                r += k >= 2 ? Deux(h.minute()) : QString::number(h.minute());
            else if (k == 1)
                r += QString::number(d.month());
            else if (k == 2)
                r += Deux(d.month());
            else if (k == 3)
                r += fs.ShortMonthNames.value(d.month() - 1);
            else
                r += fs.LongMonthNames.value(d.month() - 1);
            apresHeure = false;
            break;
        }
        case u'y': {
            const int k = compter(u'y');
            r +=
                k <= 2 ? Deux(d.year() % 100) : QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            apresHeure = false;
            break;
        }
        case u'h': {
            const int k = compter(u'h');
            r += k >= 2 ? Deux(h.hour()) : QString::number(h.hour());
            apresHeure = true;
            break;
        }
        case u'n': {
            const int k = compter(u'n');
            r += k >= 2 ? Deux(h.minute()) : QString::number(h.minute());
            apresHeure = false;
            break;
        }
        case u's': {
            const int k = compter(u's');
            r += k >= 2 ? Deux(h.second()) : QString::number(h.second());
            apresHeure = false;
            break;
        }
        case u'z': {
            const int k = compter(u'z');
            r += k >= 2 ? QString::number(h.msec()).rightJustified(3, QLatin1Char('0'))
                        : QString::number(h.msec());
            apresHeure = false;
            break;
        }
        case u't': {
            const int k = compter(u't');
            if (profondeur < 2)
                FormaterDans(r, k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, d, h, profondeur + 1);
            break;
        }
        default:
            r += c;
            ++i;
            break;
        }
    }
}
} // namespace

QString FormaterDateHeure(const QString& Format, double DateHeure) {
    QDate d;
    QTime h;
    if (!DecomposerJour(DateHeure, d, h))
        return QString();
    QString r;
    FormaterDans(r, Format, d, h, 0);
    return r;
}

bool EssayerTexteEnDate(const QString& Texte, QDate& Date) {
    const TFormatSettings& fs = FormatSettings();
    const QStringList parties = Rogner(Texte).split(fs.DateSeparator);
    if (parties.size() < 2 || parties.size() > 3)
        return false;
    int valeurs[3] = {0, 0, 0};
    for (qsizetype k = 0; k < parties.size(); ++k) {
        const QString& p = parties[k];
        // At most four ASCII digits per part, so toInt cannot fail and a sign or inner blank is
        // refused.
        if (p.isEmpty() || p.size() > 4 || !std::all_of(p.cbegin(), p.cend(), EstChiffre))
            return false;
        valeurs[k] = p.toInt();
    }
    // Order of day, month and year from the short date format.
    const QString f = fs.ShortDateFormat.toLower();
    struct Position {
        char16_t lettre;
        qsizetype pos;
    };
    // Sorting the letters by their place in the short date format tells which part is which:
    // "dd/mm/yyyy" gives day, month, year. "03/05" is then 3 May of the current year, the year
    // being skipped when there are two parts.
    Position ordre[3] = {{u'd', f.indexOf(QLatin1Char('d'))},
                         {u'm', f.indexOf(QLatin1Char('m'))},
                         {u'y', f.indexOf(QLatin1Char('y'))}};
    std::sort(std::begin(ordre), std::end(ordre),
              [](const Position& a, const Position& b) { return a.pos < b.pos; });
    int jour = 0, mois = 0, annee = QDate::currentDate().year();
    bool anneeCourte = false;
    qsizetype k = 0;
    for (const Position& p : ordre) {
        if (p.lettre == u'y' && parties.size() == 2)
            continue;
        if (k >= parties.size())
            return false;
        if (p.lettre == u'd')
            jour = valeurs[k];
        else if (p.lettre == u'm')
            mois = valeurs[k];
        else {
            annee = valeurs[k];
            anneeCourte = parties[k].size() <= 2;
        }
        ++k;
    }
    if (anneeCourte) {
        // Two-digit years fall within the 50 years either side of the current year.
        const int base = QDate::currentDate().year() - 50;
        // In 2024 base is 1974: "80" becomes 1980, and "30" becomes 1930, below base, so 2030. The
        // window runs from 1974 to 2073.
        annee += base / 100 * 100;
        if (annee < base)
            annee += 100;
    }
    if (annee < 1 || !QDate::isValid(annee, mois, jour))
        return false;
    Date = QDate(annee, mois, jour);
    return true;
}

QDate TexteEnDate(const QString& Texte) {
    QDate d;
    if (!EssayerTexteEnDate(Texte, d))
        throw EConvertError(QLatin1Char('\'') + Texte + QStringLiteral("' n'est pas une date correcte"));
    return d;
}

bool EstDateValide(const QString& Texte) {
    QDate d;
    return EssayerTexteEnDate(Texte, d);
}

bool EstDateExistante(int Annee, int Mois, int Jour) {
    return Annee >= 1 && Annee <= 9999 && QDate::isValid(Annee, Mois, Jour);
}

double ChaineEnDateOuZero(const QString& Texte) {
    QDate d;
    return EssayerTexteEnDate(Texte, d) ? DateEnJour(d) : 0.0;
}

QString DateEnTexteOuVide(double Date) {
    // Written as a negation so that a NaN is caught as well. Zero, which ChaineEnDateOuZero
    // returns for unreadable text, comes out empty.
    if (!(Date > 0) || Date > kJourMax)
        return QString();
    return FormaterDateHeure(FormatSettings().ShortDateFormat, Date);
}

int NbJoursMois(int Mois, int Annee) {
    static const int jours[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Mois < 1 || Mois > 12)
        throw ERangeError(QStringLiteral("Erreur de vérification d'étendue"));
    if (Mois == 2 && QDate::isLeapYear(Annee))
        return 29;
    return jours[Mois - 1];
}

bool EstDernierJourMois(double Date) {
    QDate d;
    QTime h;
    if (!DecomposerJour(Date, d, h))
        return false;
    return d.day() == d.daysInMonth();
}

// =============================================================================================
// Keys

void FiltrerToucheCode(QChar& Touche, bool AvecDiese, bool AvecJokers) {
    // A refused key is replaced by character 0 in the caller's variable. Lower-case letters are
    // raised to capitals, accented ones are refused, and code 8, the backspace, passes so that
    // typing can still be corrected.
    const char16_t u = Touche.unicode();
    if (u >= 'a' && u <= 'z') {
        Touche = QChar(char16_t(u - 'a' + 'A'));
        return;
    }
    if (u == 8 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == '_')
        return;
    if (AvecDiese && u == '#')
        return;
    if (AvecJokers && (u == '*' || u == '-' || u == '?' || u == '[' || u == ']'))
        return;
    Touche = QChar(0);
}
