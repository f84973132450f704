/*
 * Counts, cuts, pads, folds and re-encodes texts, turns argument elements and variants into text,
 * and fills printf-like formats. Formater is the centre: it walks the format once, takes arguments
 * from a TVarRec list through a moving position, and uses small helpers that accept or refuse the
 * kind each type letter needs. The padding of numeric codes and EZuvException::CreateFmt both go
 * through it. Text failures in ZuvChaine and ZuvVarRec are raised as EZuvException, a bad format
 * or argument as EConvertError.
 */
#include "foundation/texte/U_ZuvType.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QStringDecoder>

#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvWPChaine.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"

namespace {
const QString kZuvChaine = QStringLiteral("ZuvChaine");

// Gives the operation name put at the head of an error, such as "ZuvChaine.Gauche()".
QString Origine(const QString& classe, const char* methode) {
    return classe + QLatin1Char('.') + QLatin1String(methode) + QLatin1String("()");
}
} // namespace

// ---------------------------------------------------------------------------------------------
// ZuvChaine

int ZuvChaine::CompterOccurences(const QString& Chaine, const QString& SousChaine) {
    // An empty search text matches at every position and would never advance pos, so the loop
    // below would not end.
    if (SousChaine.isEmpty())
        return 0;
    int n = 0;
    qsizetype pos = Chaine.indexOf(SousChaine);
    while (pos >= 0) {
        ++n;
        // Resuming after the whole match keeps occurrences apart: "aa" is counted twice in "aaaa",
        // not three times.
        pos = Chaine.indexOf(SousChaine, pos + SousChaine.size());
    }
    return n;
}

bool ZuvChaine::PossedeOccurence(const QString& Chaine, const QString& SousChaine) {
    return CompterOccurences(Chaine, SousChaine) > 0;
}

QString ZuvChaine::Gauche(const QString& Chaine, int NbCars) {
    // Zero passes and gives an empty text. Without this check a negative count would make left()
    // return the whole text.
    if (NbCars < 0)
        throw EZuvException(Origine(kZuvChaine, "Gauche"),
                            QStringLiteral("Le nombre de caractères ne peut être nul ou négatif"));
    return Chaine.left(NbCars);
}

QString ZuvChaine::Droite(const QString& Chaine, int NbCars) {
    if (NbCars < 0)
        throw EZuvException(Origine(kZuvChaine, "Droite"),
                            QStringLiteral("Le nombre de caractères ne peut être nul ou négatif"));
    return Chaine.right(NbCars);
}

QString ZuvChaine::ConvertirCodeNumSurNDigits(int Code, int NbDigits) {
    // -1 stands for "no code" and never reaches the format; the overload taking a text reaches
    // this test too, so "-1" also gives an empty text.
    if (Code == -1)
        return QString();
    // The "*" consumes NbDigits first, then "d" consumes Code, so the order of the two arguments
    // matters. Code 7 on 2 digits gives "07"; 123 on 2 digits stays "123", since nothing is cut.
    return Formater(QStringLiteral("%.*d"), {NbDigits, Code});
}

QString ZuvChaine::ConvertirCodeNumSurNDigits(const QString& Code, int NbDigits) {
    int valeur = 0;
    if (!EssayerTexteEnEntier(Code, valeur))
        throw EZuvException(Origine(kZuvChaine, "ConvertirCodeNumSurNDigits"),
                            QStringLiteral("Le code donné \"") + Code +
                                QStringLiteral("\" doit être de type numérique pour être traité"),
                            0);
    return ConvertirCodeNumSurNDigits(valeur, NbDigits);
}

QString ZuvChaine::ConvertirCodeNumSur2Digits(int Code) {
    return ConvertirCodeNumSurNDigits(Code, 2);
}
QString ZuvChaine::ConvertirCodeNumSur2Digits(const QString& Code) {
    return ConvertirCodeNumSurNDigits(Code, 2);
}

// Works on Unicode values, not Windows-1252 bytes, which is why "Œ" is tested as 338 and "Ÿ" as
// 376. Characters without a case here are copied unchanged. The result can be longer than the
// input, because ligatures become two letters.
QString ZuvChaine::ConvertirCaracteresEtendus(const QString& Chaine) {
    QString r;
    r.reserve(Chaine.size());
    for (const QChar c : Chaine) {
        const char16_t u = c.unicode();
        const char* plie = nullptr;
        if (u >= 192 && u <= 197)
            plie = "A";
        else if (u == 198)
            plie = "AE";
        else if (u == 199)
            plie = "C";
        else if (u >= 200 && u <= 203)
            plie = "E";
        else if (u >= 204 && u <= 207)
            plie = "I";
        else if (u == 208)
            plie = "D";
        else if (u == 209)
            plie = "N";
        else if ((u >= 210 && u <= 214) || u == 216)
            plie = "O";
        else if (u >= 217 && u <= 220)
            plie = "U";
        else if (u == 221 || u == 376)
            plie = "Y";
        else if (u >= 224 && u <= 229)
            plie = "a";
        else if (u == 230)
            plie = "ae";
        else if (u == 231)
            plie = "c";
        else if (u >= 232 && u <= 235)
            plie = "e";
        else if (u >= 236 && u <= 239)
            plie = "i";
        else if (u == 241)
            plie = "n";
        else if ((u >= 242 && u <= 246) || u == 248)
            plie = "o";
        else if (u >= 249 && u <= 252)
            plie = "u";
        else if (u == 253 || u == 255)
            plie = "y";
        else if (u == 338)
            plie = "OE";
        else if (u == 339)
            plie = "oe";
        else if (u == 352)
            plie = "S";
        else if (u == 353)
            plie = "s";
        if (plie)
            r += QLatin1String(plie);
        else
            r += c;
    }
    return r;
}

QString ZuvChaine::SupprimerEspaces(const QString& Chaine) {
    QString r = Chaine;
    r.remove(QLatin1Char(' '));
    return r;
}

void ZuvChaine::ConvertirListeOEMEnChar(QStringList& ListeOEM) {
    // The whole text of the list (lines ended by CR LF) converted in one go, then split again.
    if (ListeOEM.isEmpty())
        return;
    QString texte = ListeOEM.join(QLatin1String("\r\n"));
    QString converti;
    ConvertirOEMEnChar(texte, converti);
    // Relies on the conversion leaving CR LF in place, as these pairs are what restores the
    // entries.
    ListeOEM = converti.split(QLatin1String("\r\n"));
}

void ZuvChaine::ConvertirEnShortString(const QString& Chaine, TShortString& Resultat) {
    try {
        TZuvWPChaine::ConvertirEnShortString(Chaine, Resultat);
    } catch (const EZuvWPTailleChaineException& e) {
        // Callers get the same exception class as from the other operations, with this method as
        // origin. The size check comes before any write, so Resultat keeps its former content.
        throw EZuvException(Origine(kZuvChaine, "ConvertirEnShortString"), e.Message(), 0);
    }
}

QString ZuvChaine::ConvertirUTF8EnString(const QString& Ligne) {
    // The UTF-8 byte order mark EF BB BF as it looks once read as Windows-1252 characters.
    static const QString bom = QStringLiteral("ï»¿");
    const QString ligne = Ligne.startsWith(bom) ? Ligne.mid(bom.size()) : Ligne;
    // Goes back to the original bytes before decoding them properly: "Ã©" becomes C3 A9, which
    // decodes to "é".
    const QByteArray octets = UnicodeVersAnsi(ligne);
    // Stateless makes a sequence cut off at the end of the line an error, instead of being held
    // for a next call.
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and the conversion to QString is what runs it. The type must
    // stay QString here, otherwise hasError() would be read before any decoding.
    QString r = decodeur.decode(octets);
    if (decodeur.hasError())
        return QString();
    return r;
}

// ---------------------------------------------------------------------------------------------
// ZuvVarRec

namespace {
// Merges the lambdas into one overloaded callable for std::visit. A kind added to TVarRec::Valeur
// needs its own lambda in the visit below, or it may fail to compile or convert silently to
// another kind.
template <class... F> struct Visiteur : F... { using F::operator()...; };
template <class... F> Visiteur(F...) -> Visiteur<F...>;
} // namespace

// A plain bool gives "VRAI" or "FAUX", whereas a bool held in a QVariant goes through
// ConvertirVariantEnChaine and gives "True" or "False".
QString ZuvVarRec::ConvertirEnChaine(const TVarRec& Value) {
    return std::visit(Visiteur{
                          [](int v) { return QString::number(v); },
                          [](qint64 v) { return QString::number(v); },
                          [](bool v) { return v ? QStringLiteral("VRAI") : QStringLiteral("FAUX"); },
                          [](QChar v) { return QString(v); },
                          [](const QString& v) { return v; },
                          [](double v) { return FlottantEnTexte(v); },
                          [](Monnaie v) { return MontantEnTexte(v); },
                          [](const QVariant& v) { return ConvertirVariantEnChaine(v); },
                          [](TVarRec::Pointeur) -> QString {
                              // This lambda only throws, yet it declares a QString result because
                              // std::visit requires the same return type for every kind.
                              throw EZuvException(
                                  Origine(QStringLiteral("ZuvVarRec"), "ConvertirEnChaine"),
                                  QStringLiteral("Type de paramêtre pour l'array de constantes non géré !"));
                          },
                      },
                      Value.valeur());
}

QString ConvertirVariantEnChaine(const QVariant& Valeur) {
    if (Valeur.isNull() || !Valeur.isValid())
        return QString();
    switch (Valeur.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double:
        return FlottantEnTexte(Valeur.toDouble());
    case QMetaType::Bool:
        return Valeur.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return FormaterDateHeure(QStringLiteral("c"), DateEnJour(Valeur.toDate()));
    case QMetaType::QDateTime:
        return FormaterDateHeure(QStringLiteral("c"), DateHeureEnJour(Valeur.toDateTime()));
    default:
        break;
    }
    // Monnaie is not a built-in Qt type and its type id is only known at run time, so it cannot be
    // a case label above.
    if (Valeur.metaType() == QMetaType::fromType<Monnaie>())
        return MontantEnTexte(Valeur.value<Monnaie>());
    return Valeur.toString();
}

// ---------------------------------------------------------------------------------------------
// Formater

namespace {
// Since it never returns, callers can go on after a failed check as if the argument were valid;
// the "p" case relies on this before using its pointer.
[[noreturn]] void ErreurFormat(const QString& format) {
    throw EConvertError(QStringLiteral("Le format '") + format +
                        QStringLiteral("' est incorrect ou incompatible avec l'argument"));
}

// Only the int and qint64 kinds pass. A bool, a character, or a QVariant holding an integer is
// refused, and v is then left unchanged.
bool EstEntier(const TVarRec& a, qint64& v) {
    if (const int* i = std::get_if<int>(&a.valeur())) {
        v = *i;
        return true;
    }
    if (const qint64* i = std::get_if<qint64>(&a.valeur())) {
        v = *i;
        return true;
    }
    return false;
}

// Plain integers are refused, so "%f" needs 3.0 and not 3. A QVariant passes when it converts to a
// number and does not hold a text: an integer variant is accepted, the text "12" is not.
bool EstFlottant(const TVarRec& a, double& v) {
    if (const double* d = std::get_if<double>(&a.valeur())) {
        v = *d;
        return true;
    }
    if (const Monnaie* m = std::get_if<Monnaie>(&a.valeur())) {
        v = m->versDouble();
        return true;
    }
    if (const QVariant* q = std::get_if<QVariant>(&a.valeur())) {
        bool ok = false;
        v = q->toDouble(&ok);
        return ok && q->typeId() != QMetaType::QString;
    }
    return false;
}

// Groups the integer part of a number text with the settings' thousands separator.
QString Grouper(const QString& texte) {
    const QChar dec = FormatSettings().DecimalSeparator;
    qsizetype fin = texte.indexOf(dec);
    if (fin < 0)
        fin = texte.size();
    qsizetype debut = (!texte.isEmpty() && texte[0] == QLatin1Char('-')) ? 1 : 0;
    QString r = texte;
    // Going from right to left keeps the remaining positions valid after each insertion. With a
    // comma as decimal separator and a blank for thousands, "-1234567,89" has fin 8, gets blanks
    // at 5 then 2, and becomes "-1 234 567,89". Stopping at debut avoids a separator right after
    // the sign, as in "-123".
    for (qsizetype p = fin - 3; p > debut; p -= 3)
        r.insert(p, FormatSettings().ThousandSeparator);
    return r;
}

// The precision counts all significant digits, so one less goes after the separator: 1500 with
// precision 4 gives "1.500e+03", then "1,500E+003" when the decimal separator is a comma.
QString ScientifiqueDelphi(double v, int precision) {
    // d,dddE+ddd with at least three exponent digits, as the platform writes "%e".
    QString s = QString::number(v, 'e', qMax(0, precision - 1));
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    QString mantisse = s.left(e);
    QString exposant = s.mid(e + 1);
    const QChar signe = exposant[0];
    exposant = exposant.mid(1);
    while (exposant.size() < 3)
        exposant.prepend(QLatin1Char('0'));
    mantisse.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return mantisse + QLatin1Char('E') + signe + exposant;
}
} // namespace

QString Formater(const QString& Format, TArrayOfConst Args) {
    return Formater(Format, QList<TVarRec>(Args));
}

QString Formater(const QString& Format, const QList<TVarRec>& Args) {
    QString r;
    qsizetype i = 0;
    qsizetype argSuivant = 0;
    const qsizetype n = Format.size();
    // A width or precision: digits, or "*" for the next argument.
    auto lireNombre = [&](int& valeur) {
        // Reads at i and moves i past what it used; without digits the value is 0 and i stays. The
        // limit of 100000 is tested at each digit, so the int cannot overflow. A negative "*"
        // value passes: as a width it pads nothing, as a precision it counts as absent.
        valeur = 0;
        if (i < n && Format[i] == QLatin1Char('*')) {
            qint64 v = 0;
            if (argSuivant >= Args.size() || !EstEntier(Args[argSuivant], v) || v > 100000)
                ErreurFormat(Format);
            ++argSuivant;
            ++i;
            valeur = int(v);
            return;
        }
        while (i < n && Format[i].unicode() >= '0' && Format[i].unicode() <= '9') {
            valeur = valeur * 10 + (Format[i].unicode() - '0');
            if (valeur > 100000)
                ErreurFormat(Format);
            ++i;
        }
    };
    while (i < n) {
        const QChar c = Format[i];
        if (c != QLatin1Char('%')) {
            r += c;
            ++i;
            continue;
        }
        ++i;
        if (i < n && Format[i] == QLatin1Char('%')) {
            r += QLatin1Char('%');
            ++i;
            continue;
        }
        // [index:][-][width][.precision]type
        qsizetype k = i;
        // Digits may be an index or a width, so k looks ahead and i moves only if ":" follows. In
        // "%2:5d" 2 is the index and 5 the width; in "%5d" the digits are read again as the width.
        int index = 0;
        while (k < n && Format[k].unicode() >= '0' && Format[k].unicode() <= '9' && index <= 100000)
            index = index * 10 + (Format[k++].unicode() - '0');
        if (k > i && k < n && Format[k] == QLatin1Char(':')) {
            // The index counts from zero and moves the shared position, so later items continue
            // from there: "%1:s %s" takes arguments 1 and 2.
            argSuivant = index;
            i = k + 1;
        }
        bool gauche = false;
        if (i < n && Format[i] == QLatin1Char('-')) {
            gauche = true;
            ++i;
        }
        int largeur = 0;
        lireNombre(largeur);
        int precision = -1;
        if (i < n && Format[i] == QLatin1Char('.')) {
            ++i;
            lireNombre(precision);
        }
        if (i >= n)
            ErreurFormat(Format);
        const char16_t type = Format[i].toLower().unicode();
        ++i;
        if (argSuivant >= Args.size())
            ErreurFormat(Format);
        // Taken after width and precision, so any "*" arguments come before the value in the list.
        const TVarRec& arg = Args[argSuivant++];
        QString t;
        qint64 entier = 0;
        double flottant = 0;
        switch (type) {
        case u'd':
        case u'u':
            if (!EstEntier(arg, entier))
                ErreurFormat(Format);
            // Keeps the low 32 bits: -1 is written 4294967295.
            if (type == u'u' && entier < 0)
                entier = qint64(quint32(entier));
            // The sign is left out until the zeros are in place, so -5 with precision 3 gives
            // "-005".
            t = QString::number(entier < 0 ? -entier : entier);
            if (precision > 0)
                t = t.rightJustified(precision, QLatin1Char('0'));
            if (entier < 0)
                t.prepend(QLatin1Char('-'));
            break;
        case u'x':
            if (!EstEntier(arg, entier))
                ErreurFormat(Format);
            // A negative value is written on 32 bits, -1 giving "FFFFFFFF", while a positive one
            // keeps its full 64 bits.
            t = QString::number(entier < 0 ? quint64(quint32(entier)) : quint64(entier), 16).toUpper();
            if (precision > 0)
                t = t.rightJustified(precision, QLatin1Char('0'));
            break;
        case u's':
            if (std::holds_alternative<TVarRec::Pointeur>(arg.valeur()))
                ErreurFormat(Format);
            // Numbers, amounts and booleans are refused by "%s" unless they come inside a
            // QVariant.
            if (!std::holds_alternative<QString>(arg.valeur()) &&
                !std::holds_alternative<QChar>(arg.valeur()) &&
                !std::holds_alternative<QVariant>(arg.valeur()))
                ErreurFormat(Format);
            t = ZuvVarRec::ConvertirEnChaine(arg);
            // For texts the precision is a maximum length: "%.3s" cuts "abcdef" to "abc", and
            // without a precision nothing is cut.
            if (precision >= 0)
                t.truncate(precision);
            break;
        case u'f':
        case u'n':
        case u'm':
            if (!EstFlottant(arg, flottant))
                ErreurFormat(Format);
            // Without a precision, "m" takes the number of decimals from the settings, while "f"
            // and "n" use 2.
            t = FlottantEnTexteFixe(
                flottant, precision < 0 ? (type == u'm' ? FormatSettings().CurrencyDecimals : 2) : precision);
            if (type != u'f')
                t = Grouper(t);
            if (type == u'm')
                t += QLatin1Char(' ') + FormatSettings().CurrencyString;
            break;
        case u'e':
            if (!EstFlottant(arg, flottant))
                ErreurFormat(Format);
            t = ScientifiqueDelphi(flottant, precision < 0 ? 15 : precision);
            break;
        case u'g':
            if (!EstFlottant(arg, flottant))
                ErreurFormat(Format);
            // A precision given with "g" is read but has no effect.
            t = FlottantEnTexte(flottant);
            break;
        case u'p': {
            const auto* p = std::get_if<TVarRec::Pointeur>(&arg.valeur());
            if (!p)
                ErreurFormat(Format);
            t = QString::number(quintptr(p->adresse), 16).toUpper().rightJustified(16, QLatin1Char('0'));
            break;
        }
        default:
            ErreurFormat(Format);
        }
        // The width is a minimum: a longer text is kept whole, and "%-6s" puts the blanks after
        // the text.
        if (t.size() < largeur)
            t = gauche ? t.leftJustified(largeur, QLatin1Char(' '))
                       : t.rightJustified(largeur, QLatin1Char(' '));
        r += t;
    }
    return r;
}

// Defined here because it needs the full TVarRec type, which the exception header only declares.
// The details are filled first, so a wrong format raises EConvertError and no EZuvException is
// built.
EZuvException EZuvException::CreateFmt(const QString& Fonction, const QString& Details, TArrayOfConst Args,
                                       quint16 Code) {
    return EZuvException(Fonction, Formater(Details, Args), Code);
}
