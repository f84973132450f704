/*
 * Holds one column of rows in memory, in storage chosen from the field type, and converts field
 * values to and from text and QVariant. The constructor picks the kind of storage; appending,
 * reading, writing and comparing then switch on it, with the row number indexing both that storage
 * and a bitmap of nulls. Appending or writing a value may first move a 32-bit column to 64 bits,
 * so the kind can change until the column is emptied. Text is compared through views that hold
 * either Latin-1 or UTF-16. Conversions from text follow the separators of FormatSettings() and
 * throw EDatabaseError on text they cannot read.
 */
#include "platform/dataset/ColonneMem.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "platform/Monnaie.h"
#include "platform/jet/JetComparaisons.h"
#include <QtCore/QDate>
#include <QtCore/QTime>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------------------------------------
// Case-insensitive compare: the Jet store's collation (case ignored, accents after the letters).

int ComparerTexteSansCasse(QStringView a, QStringView b) {
    return jet::ComparerTexteJet(a, b);
}

// Cuts the text to as many UTF-16 units as the prefix has, then asks the collation whether the two
// are equal. A text shorter than the prefix is refused before any comparison.
bool CommenceParSansCasse(QStringView texte, QStringView debut) {
    return texte.size() >= debut.size() && ComparerTexteSansCasse(texte.left(debut.size()), debut) == 0;
}

namespace {

// Reduces a library result, which may have any magnitude, to -1, 0 or 1, so that the comparisons
// below return the same three values whichever route they take.
int signe(int c) {
    return (c > 0) - (c < 0);
}

// n UTF-16 units narrowed to bytes; the result is the OR of all units (above 0xFF: not Latin-1,
// and the bytes written are then meaningless).
char16_t retrecir(char* d, const char16_t* c, qsizetype n) {
    qsizetype k = 0;
    char16_t ou = 0;
#if defined(__SSE2__)
    __m128i cumul = _mm_setzero_si128();
    // Whole groups of eight units go through SSE2 and the scalar loop below takes the rest, so
    // neither buffer is touched past n: with n = 10, one group covers units 0 to 7 and the scalar
    // loop units 8 and 9.
    for (; k + 8 <= n; k += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k));
        cumul = _mm_or_si128(cumul, x);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + k), _mm_packus_epi16(x, x));
    }
    // Folds the eight lanes of the running OR into one unit; the scalar tail then adds its own
    // units to it. A single unit above 0xFF anywhere leaves a high bit set, so one test on the
    // result covers the whole text.
    alignas(16) char16_t unites[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(unites), cumul);
    for (char16_t u : unites)
        ou |= u;
#endif
    for (; k < n; ++k) {
        ou |= c[k];
        d[k] = char(c[k]);
    }
    return ou;
}

// n Latin-1 bytes widened to UTF-16 units.
void elargir(char16_t* d, const char* c, qsizetype n) {
    qsizetype k = 0;
#if defined(__SSE2__)
    // Interleaving with zero bytes puts a zero above each Latin-1 byte, which on little-endian x86
    // is the UTF-16 unit of the same character.
    for (; k + 8 <= n; k += 8) {
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_unpacklo_epi8(x, _mm_setzero_si128()));
    }
#endif
    for (; k < n; ++k)
        d[k] = quint8(c[k]);
}

// Orders by code, then by length. memcmp compares bytes as unsigned, so 0xE9 sorts after 'z' just
// as it does in UTF-16, and the order does not depend on which form holds the text.
int comparerLatin1(QLatin1StringView a, QLatin1StringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    // The test on n keeps memcmp from being given the null pointer that an empty view may carry.
    const int c = n ? std::memcmp(a.data(), b.data(), size_t(n)) : 0;
    if (c != 0)
        return signe(c);
    return (a.size() > b.size()) - (a.size() < b.size());
}

// Latin-1 against UTF-16 unit by unit, then by length: the short codes of keys compare without a
// library call.
int comparerLatin1Utf16(QLatin1StringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype k = 0; k < n; ++k) {
        // The cast to quint8 matters where char is signed: without it 0xE9 would widen to 0xFFE9
        // and no longer equal the UTF-16 unit 0x00E9.
        const char16_t x = quint8(a.data()[k]), y = b.utf16()[k];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return (a.size() > b.size()) - (a.size() < b.size());
}

} // namespace

// Compares two stored texts without building strings when case counts; ignoring case needs the
// collation, which works on UTF-16, so both sides are then converted.
int ComparerVues(const TVueTexte& a, const TVueTexte& b, bool sansCasse) {
    if (a.estLatin1 && b.estLatin1 && !sansCasse)
        return comparerLatin1(a.latin1, b.latin1);
    if (!sansCasse) {
        // The comparison is asked from the UTF-16 side, with the operands swapped, so its sign is
        // turned round to give the order of a against b.
        if (a.estLatin1)
            return b.estLatin1 ? 0 : -signe(b.utf16.compare(a.latin1));
        return signe(b.estLatin1 ? a.utf16.compare(b.latin1) : a.utf16.compare(b.utf16));
    }
    return signe(ComparerTexteSansCasse(a.versQString(), b.versQString()));
}

int ComparerVueTexte(const TVueTexte& a, QStringView b, bool sansCasse) {
    // The temporary QString lives until the end of this full expression, so the view taken on it
    // stays valid during the call; kept in a local view, it would dangle.
    if (sansCasse)
        return signe(ComparerTexteSansCasse(a.estLatin1 ? QString(a.latin1) : a.utf16, b));
    return a.estLatin1 ? comparerLatin1Utf16(a.latin1, b) : signe(a.utf16.compare(b));
}

// Shortens the view, not the characters, to the prefix's length and compares what is left for
// equality. With "Dupont" and "Dup", the view becomes "Dup" and the result is true.
bool VueCommencePar(const TVueTexte& a, QStringView debut, bool sansCasse) {
    const qsizetype n = a.estLatin1 ? a.latin1.size() : a.utf16.size();
    if (n < debut.size())
        return false;
    TVueTexte gauche = a;
    if (a.estLatin1)
        gauche.latin1 = a.latin1.left(debut.size());
    else
        gauche.utf16 = a.utf16.left(debut.size());
    return ComparerVueTexte(gauche, debut, sansCasse) == 0;
}

// ---------------------------------------------------------------------------------------------

TColonneMem::TColonneMem(TFieldType type, int taille) : type_(type), taille_(taille) {
    switch (type) {
    // ftWord is kept in signed 32 bits along with the other small whole numbers; any of them may
    // later be widened by elargirSiBesoin().
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        genre_ = Entier32;
        break;
    case ftLargeint:
    // Currency is a whole count of ten-thousandths, so 1.25 is kept as 12500 and its comparisons
    // are exact.
    case ftCurrency:
        genre_ = Entier64;
        break;
    case ftBoolean:
        genre_ = Booleen;
        break;
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
        genre_ = Reel;
        break;
    case ftString:
    case ftWideString:
        // Short texts lie in fixed slots of one length byte plus taille bytes: a size of 10 takes
        // 11 bytes a row. The limit of 64 also keeps real lengths well away from 0xFF, the mark of
        // a text kept apart. A size of zero or less gets ordinary strings.
        genre_ = (taille > 0 && taille <= 64) ? TexteCourt : Texte;
        largeurCourt_ = taille + 1;
        break;
    case ftMemo:
    case ftWideMemo:
        genre_ = Texte;
        break;
    default:
        genre_ = Octets;
        break;
    }
}

void TColonneMem::reserver(size_t n) {
    // One 64-bit word holds the null flags of 64 rows, rounded up: 65 rows need 2 words.
    nuls_.reserve((n + 63) / 64);
    switch (genre_) {
    case Entier32:
        e32_.reserve(n);
        break;
    case Entier64:
        e64_.reserve(n);
        break;
    case Reel:
        reels_.reserve(n);
        break;
    case Booleen:
        bools_.reserve(n);
        break;
    case TexteCourt:
        courts_.reserve(n * size_t(largeurCourt_));
        break;
    case Texte:
        textes_.reserve(n);
        break;
    case Octets:
        octets_.reserve(n);
        break;
    }
}

// Appends a null row. Storage still gets a zero or empty element, because the row number must
// index the storage and the null bitmap alike.
void TColonneMem::ajouter() {
    size_t n = 0;
    switch (genre_) {
    case Entier32:
        n = e32_.size();
        e32_.push_back(0);
        break;
    case Entier64:
        n = e64_.size();
        e64_.push_back(0);
        break;
    case Reel:
        n = reels_.size();
        reels_.push_back(0);
        break;
    case Booleen:
        n = bools_.size();
        bools_.push_back(0);
        break;
    case TexteCourt:
        n = courts_.size() / size_t(largeurCourt_);
        // The zero fill makes the length byte 0, which reads back as an empty text.
        courts_.resize(courts_.size() + size_t(largeurCourt_), 0);
        break;
    case Texte:
        n = textes_.size();
        textes_.emplace_back();
        break;
    case Octets:
        n = octets_.size();
        octets_.emplace_back();
        break;
    }
    // n is the new row's number, taken before the push. A row that starts a group of 64 needs a
    // fresh word: row 64 opens word 1, and row 70 is bit 6 of that word.
    if ((n & 63) == 0)
        nuls_.push_back(0);
    nuls_[n >> 6] |= quint64(1) << (n & 63);
}

// Rebuilding from the declared type also undoes a widening: an integer column that had moved to 64
// bits starts again in 32.
void TColonneMem::vider() {
    *this = TColonneMem(type_, taille_);
}

// A whole number beyond 32 bits turns a column of 32-bit numbers into one of 64: the value is kept
// as it was given (the base decides whether its column holds it), and the columns that never see
// one keep their smaller storage.
void TColonneMem::elargirSiBesoin(const TValeurChamp& v) {
    // A null never widens, whatever its v.i holds, since it is stored as 0. A value of 3000000000
    // exceeds 2147483647 and does widen.
    if (genre_ != Entier32 || v.nul || (v.i >= INT32_MIN && v.i <= INT32_MAX))
        return;
    // Rows keep their numbers through the copy, so the null bitmap remains valid as it stands. The
    // kind changes last, once the 64-bit storage is filled.
    e64_.assign(e32_.begin(), e32_.end());
    e32_ = {};
    genre_ = Entier64;
}

void TColonneMem::ajouter(const TValeurChamp& v) {
    // Must come before the switch: it may change genre_, and the value would otherwise be cut to
    // 32 bits by the Entier32 case.
    elargirSiBesoin(v);
    size_t n = 0;
    switch (genre_) {
    case Entier32:
        n = e32_.size();
        e32_.push_back(v.nul ? 0 : qint32(v.i));
        break;
    case Entier64:
        n = e64_.size();
        e64_.push_back(v.nul ? 0 : v.i);
        break;
    case Reel:
        n = reels_.size();
        reels_.push_back(v.nul ? 0 : v.d);
        break;
    case Booleen:
        n = bools_.size();
        bools_.push_back(v.nul ? 0 : (v.i != 0));
        break;
    case TexteCourt:
        n = courts_.size() / size_t(largeurCourt_);
        courts_.resize(courts_.size() + size_t(largeurCourt_));
        ecrireCourt(quint32(n), v.s);
        break;
    case Texte:
        n = textes_.size();
        textes_.push_back(v.s);
        break;
    case Octets:
        n = octets_.size();
        octets_.push_back(v.b);
        break;
    }
    if ((n & 63) == 0)
        nuls_.push_back(0);
    if (v.nul)
        nuls_[n >> 6] |= quint64(1) << (n & 63);
}

// A short text into its slot: Latin-1 bytes after a length byte, or kept apart (length byte 0xFF).
void TColonneMem::ecrireCourt(quint32 s, const QString& texte) {
    char* p = courts_.data() + size_t(s) * size_t(largeurCourt_);
    // Text longer than the declared size is cut here, which also keeps the bytes written at p + 1
    // inside the slot.
    const qsizetype n = std::min<qsizetype>(texte.size(), taille_);
    const char16_t ou = retrecir(p + 1, reinterpret_cast<const char16_t*>(texte.constData()), n);
    // The bytes are already in the slot at this point. When a unit did not fit, they are left
    // there unused: the 0xFF mark sends readers to debords_, which holds the UTF-16 text under the
    // row number.
    if (ou <= 0xFF) {
        p[0] = char(quint8(n));
    } else {
        p[0] = char(0xFF);
        debords_.emplace(s, texte.left(n));
    }
}

QString TColonneMem::texteQString(quint32 s, QString& reutilise) const {
    if (genre_ != TexteCourt)
        return textes_[s];
    const char* p = courts_.data() + size_t(s) * size_t(largeurCourt_);
    const quint8 n = quint8(p[0]);
    if (n == 0xFF)
        return debords_.at(s);
    // The view has a non-null pointer and no length, which gives an empty string rather than a
    // null one.
    if (n == 0)
        return QString(QLatin1StringView(p + 1, qsizetype(0)));
    // The caller's buffer is refilled only when nobody else shares it and it is large enough. If a
    // string returned earlier is still held, the buffer counts as shared and a new one is made, so
    // the earlier result does not change under its holder.
    if (reutilise.isDetached() && reutilise.capacity() >= n)
        reutilise.resize(n);
    else
        reutilise = QString(n, Qt::Uninitialized);
    elargir(reinterpret_cast<char16_t*>(reutilise.data()), p + 1, n);
    return reutilise;
}

// Fills just the flag and the member that suits the storage; the other members of v keep whatever
// they held before the call.
void TColonneMem::lire(quint32 s, TValeurChamp& v) const {
    v.nul = estNul(s);
    switch (genre_) {
    case Entier32:
        v.i = e32_[s];
        break;
    case Entier64:
        v.i = e64_[s];
        break;
    case Booleen:
        v.i = bools_[s];
        break;
    case Reel:
        v.d = reels_[s];
        break;
    case TexteCourt:
    case Texte:
        v.s = texte(s).versQString();
        break;
    case Octets:
        v.b = octets_[s];
        break;
    }
}

void TColonneMem::ecrire(quint32 s, const TValeurChamp& v) {
    // As when appending, the widening comes first, so that the switch sees the kind of storage
    // that can hold the value.
    elargirSiBesoin(v);
    marquerNul(s, v.nul);
    switch (genre_) {
    case Entier32:
        e32_[s] = v.nul ? 0 : qint32(v.i);
        break;
    case Entier64:
        e64_[s] = v.nul ? 0 : v.i;
        break;
    case Booleen:
        bools_[s] = v.nul ? 0 : (v.i != 0);
        break;
    case Reel:
        reels_[s] = v.nul ? 0 : v.d;
        break;
    case TexteCourt:
        if (quint8(courts_[size_t(s) * size_t(largeurCourt_)]) == 0xFF) // the slot held a text kept apart
            debords_.erase(s);
        // emplace in ecrireCourt() leaves an existing entry alone, so without the erase above, a
        // second text kept apart for this row would be lost and the first one read back.
        ecrireCourt(s, v.s);
        break;
    case Texte:
        textes_[s] = v.s;
        break;
    case Octets:
        octets_[s] = v.b;
        break;
    }
}

namespace {

// A total order of reals: NaN after every number and equal only to NaN, so that a NaN key never
// matches a number in a search nor disturbs an index's order.
int comparerReels(double a, double b) {
    // NaN answers false to every ordering test, so the subtraction below would call it equal to
    // any number; it is settled here first.
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return int(na) - int(nb);
    return (a > b) - (a < b);
}

} // namespace

int TColonneMem::comparer(quint32 a, quint32 b, bool sansCasse) const {
    const bool na = estNul(a), nb = estNul(b);
    // Nulls come before all values and equal each other: with a null and b not, this gives 0 - 1 =
    // -1.
    if (na || nb)
        return nb - na;
    switch (genre_) {
    case Entier32:
    case Entier64:
    case Booleen: {
        const qint64 x = entier(a), y = entier(b);
        return (x > y) - (x < y);
    }
    case Reel:
        return comparerReels(reels_[a], reels_[b]);
    case TexteCourt:
    case Texte:
        return ComparerVues(texte(a), texte(b), sansCasse);
    case Octets:
        return signe(octets_[a].compare(octets_[b]));
    }
    return 0;
}

// Compares a row with a search value under the same order as comparer(), nulls first. The value
// must carry the member that matches the column's storage: v.i, v.d, v.s or v.b.
int TColonneMem::comparerValeur(quint32 s, const TValeurChamp& v, bool sansCasse, bool partiel) const {
    const bool ns = estNul(s);
    if (ns || v.nul)
        return int(v.nul) - int(ns);
    switch (genre_) {
    case Entier32:
    case Entier64:
    case Booleen: {
        const qint64 x = entier(s);
        return (x > v.i) - (x < v.i);
    }
    case Reel:
        return comparerReels(reels_[s], v.d);
    case TexteCourt:
    case Texte: {
        const TVueTexte t = texte(s);
        // A partial search counts any text starting with the value as equal: "Dupont" against
        // "Dup" gives 0. A text that does not start with it falls through to the full comparison,
        // so the result still tells on which side it lies.
        if (partiel && VueCommencePar(t, v.s, sansCasse))
            return 0;
        return ComparerVueTexte(t, v.s, sansCasse);
    }
    case Octets:
        return signe(octets_[s].compare(v.b));
    }
    return 0;
}

// An estimate from capacities, since reserved room is occupied too. For textes_ and octets_ it
// counts the string objects, not the characters they point to.
size_t TColonneMem::octetsUtilises() const {
    size_t n = nuls_.capacity() * 8 + e32_.capacity() * 4 + e64_.capacity() * 8 + reels_.capacity() * 8 +
               bools_.capacity() + courts_.capacity() + textes_.capacity() * sizeof(QString) +
               octets_.capacity() * sizeof(QByteArray);
    for (const auto& [s, t] : debords_)
        n += 48 + size_t(t.size()) * 2;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Conversions.

namespace {

QString texteMonnaie(qint64 dixMilliemes) {
    const bool negatif = dixMilliemes < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest 64-bit
    // value, whose signed negation would overflow.
    const quint64 a = negatif ? quint64(0) - quint64(dixMilliemes) : quint64(dixMilliemes);
    QString t = QString::number(a / 10000);
    quint64 frac = a % 10000;
    if (frac) {
        // Padding to four digits keeps the weight of the decimals: 5 ten-thousandths become "0005"
        // and so 0.0005. Trailing zeros then go, so 12500 gives "2500", then "25", for 1.25.
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        t += FormatSettings().DecimalSeparator + f;
    }
    return negatif ? u'-' + t : t;
}

bool lireMonnaie(QString texte, qint64& resultat) {
    // Thousand separators go before the decimal separator becomes a point. In the other order, a
    // locale that groups with points would lose its decimal mark.
    texte = texte.trimmed().remove(FormatSettings().ThousandSeparator).remove(u' ');
    texte.replace(FormatSettings().DecimalSeparator, u'.');
    bool negatif = false;
    // The sign is taken off and kept apart because the whole part cannot always carry it: in
    // "-0.5" that part is 0.
    if (texte.startsWith(u'-') || texte.startsWith(u'+')) {
        negatif = texte.startsWith(u'-');
        texte.remove(0, 1);
    }
    const qsizetype point = texte.indexOf(u'.');
    const QString entiere = point < 0 ? texte : texte.left(point);
    QString frac = point < 0 ? QString() : texte.mid(point + 1);
    // More than four decimals are refused rather than rounded; either side of the point may be
    // missing, but not both.
    if ((entiere.isEmpty() && frac.isEmpty()) || frac.size() > 4)
        return false;
    bool ok = true;
    const qint64 e = entiere.isEmpty() ? 0 : entiere.toLongLong(&ok);
    // The margin keeps e * 10000 + f within 64 bits: the largest whole part accepted is
    // 922337203685476. A negative e means a second sign, as in "--5".
    if (!ok || e < 0 || e > std::numeric_limits<qint64>::max() / 10000 - 1)
        return false;
    // Padding on the right turns decimals into ten-thousandths: for "1.5", "5" becomes 5000 and
    // the result is 10000 + 5000 = 15000.
    const qint64 f = frac.isEmpty() ? 0 : frac.leftJustified(4, u'0').toLongLong(&ok);
    if (!ok)
        return false;
    resultat = (e * 10000 + f) * (negatif ? -1 : 1);
    return true;
}

QString texteDate(double jour) {
    const QDate d = JourEnDate(jour);
    const QChar sep = FormatSettings().DateSeparator;
    // four digits at least, as "yyyy" writes them: a year below 100 must not read back as 19xx
    return QString::number(d.day()).rightJustified(2, u'0') + sep +
           QString::number(d.month()).rightJustified(2, u'0') + sep +
           QString::number(d.year()).rightJustified(4, u'0');
}

QString texteHeure(double jour) {
    // The time of day is the size of the fraction whatever the sign of the day, so both 1.25 and
    // -1.25 give 06:00:00. The modulo brings a fraction that rounds up to a full day back to 0,
    // keeping the hour below 24.
    const qint64 ms = qint64(std::llround(std::fabs(jour - std::trunc(jour)) * 86400000.0)) % 86400000;
    const QChar sep = FormatSettings().TimeSeparator;
    const qint64 s = ms / 1000;
    return QString::number(s / 3600).rightJustified(2, u'0') + sep +
           QString::number(s / 60 % 60).rightJustified(2, u'0') + sep +
           QString::number(s % 60).rightJustified(2, u'0');
}

bool lireDate(const QString& texte, TFieldType type, double& jour) {
    const QString t = texte.trimmed();
    const qsizetype blanc = t.indexOf(u' ');
    QString partieDate = blanc < 0 ? t : t.left(blanc);
    QString partieHeure = blanc < 0 ? QString() : t.mid(blanc + 1).trimmed();
    // A lone time is accepted for ftTime alone; for the other types a text without a blank is
    // taken as a date.
    if (type == ftTime && blanc < 0 && partieDate.contains(FormatSettings().TimeSeparator)) {
        partieHeure = partieDate;
        partieDate.clear();
    }
    jour = 0;
    if (!partieDate.isEmpty()) {
        const QStringList p = partieDate.split(FormatSettings().DateSeparator);
        if (p.size() != 3)
            return false;
        bool ok1, ok2, ok3;
        int a = p[2].toInt(&ok3);
        // The test is on the digits written, not on the number: "49" gives 2049 and "50" gives
        // 1950, while "0049" stays year 49.
        if (p[2].size() <= 2)
            a += a < 50 ? 2000 : 1900;
        const QDate d(a, p[1].toInt(&ok2), p[0].toInt(&ok1));
        if (!ok1 || !ok2 || !ok3 || !d.isValid())
            return false;
        jour = DateEnJour(d);
    }
    if (!partieHeure.isEmpty()) {
        const QStringList p = partieHeure.split(FormatSettings().TimeSeparator);
        if (p.size() < 2 || p.size() > 3)
            return false;
        bool ok1, ok2, ok3 = true;
        const int h = p[0].toInt(&ok1), m = p[1].toInt(&ok2), s = p.size() > 2 ? p[2].toInt(&ok3) : 0;
        if (!ok1 || !ok2 || !ok3 || h > 23 || m > 59 || s > 59)
            return false;
        const double f = (h * 3600 + m * 60 + s) / 86400.0;
        // Before day zero the time is subtracted, since the fraction's size is the time of day:
        // day -1 at 06:00 is -1.25, which texteHeure() reads back as 06:00:00.
        jour = jour < 0 ? jour - f : jour + f;
    }
    return true;
}

[[noreturn]] void valeurIncorrecte(const QString& texte, TGenreValeur genre) {
    throw EDatabaseError(TexteValeurIncorrecte(texte, genre));
}

} // namespace

TValeurChamp ValeurDepuisTexte(TFieldType type, const QString& texte) {
    TValeurChamp v;
    // Text is kept untrimmed, and an empty text is a value, not a null. For the types after
    // ftBlob, a blank text returns v as it was built.
    if (EstTypeTexte(type)) {
        v.nul = false;
        v.s = texte;
        return v;
    }
    if (type == ftBlob) {
        v.nul = false;
        // One character makes one byte, the inverse of the fromLatin1 in TexteDepuisValeur(), so
        // bytes turned into text there come back unchanged.
        v.b = texte.toLatin1();
        return v;
    }
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return v;
    v.nul = false;
    switch (type) {
    case ftBoolean: {
        static const QStringList vrais = {
            QStringLiteral("true"), QStringLiteral("vrai"), QStringLiteral("1"),
            QStringLiteral("-1"),   QStringLiteral("t"),    QStringLiteral("o"),
            QStringLiteral("oui"),  QStringLiteral("y"),    QStringLiteral("yes")};
        static const QStringList faux = {
            QStringLiteral("false"), QStringLiteral("faux"), QStringLiteral("0"), QStringLiteral("f"),
            QStringLiteral("n"),     QStringLiteral("non"),  QStringLiteral("no")};
        if (vrais.contains(t, Qt::CaseInsensitive))
            v.i = 1;
        else if (faux.contains(t, Qt::CaseInsensitive))
            v.i = 0;
        else
            valeurIncorrecte(texte, TGenreValeur::Booleenne);
        return v;
    }
    case ftCurrency:
        if (!lireMonnaie(t, v.i))
            valeurIncorrecte(texte, TGenreValeur::Monetaire);
        return v;
    case ftFloat: {
        QString n = t;
        n.remove(FormatSettings().ThousandSeparator).replace(FormatSettings().DecimalSeparator, u'.');
        bool ok = false;
        v.d = n.toDouble(&ok);
        if (!ok)
            valeurIncorrecte(texte, TGenreValeur::Numerique);
        return v;
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
        if (!lireDate(t, type, v.d))
            valeurIncorrecte(texte, TGenreValeur::Date);
        return v;
    default: {
        // Any 64-bit number: the base's column decides whether it holds it.
        bool ok = false;
        v.i = t.toLongLong(&ok);
        if (!ok)
            valeurIncorrecte(texte, TGenreValeur::Entiere);
        return v;
    }
    }
}

QString TexteDepuisValeur(TFieldType type, const TValeurChamp& v) {
    if (v.nul)
        return {};
    switch (type) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        return v.s;
    case ftBlob:
        return QString::fromLatin1(v.b);
    case ftBoolean:
        return v.i ? QStringLiteral("True") : QStringLiteral("False");
    case ftCurrency:
        return texteMonnaie(v.i);
    case ftFloat: {
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written as 0.3. The text may
        // therefore read back as a slightly different number.
        QString t = QString::number(v.d, 'g', 15);
        t.replace(u'.', FormatSettings().DecimalSeparator);
        return t;
    }
    case ftDate:
        return texteDate(v.d);
    case ftTime:
        return texteHeure(v.d);
    case ftDateTime:
        // A date at midnight is written without its time, and lireDate() reads such a text back as
        // the same whole day.
        return v.d == std::trunc(v.d) ? texteDate(v.d) : texteDate(v.d) + u' ' + texteHeure(v.d);
    default:
        return QString::number(v.i);
    }
}

TValeurChamp ValeurDepuisVariant(TFieldType type, const QVariant& var) {
    TValeurChamp v;
    if (!var.isValid() || var.isNull())
        return v;
    const int id = var.typeId();
    // Strings take the same route as typed text, with its separators, its treatment of blanks and
    // its exceptions.
    if (id == QMetaType::QString)
        return ValeurDepuisTexte(type, *static_cast<const QString*>(var.constData()));
    v.nul = false;
    if (EstTypeTexte(type)) {
        // A real bound for a text column is written as a float field would show it, with the
        // locale's decimal separator, not as QVariant would.
        if (id == QMetaType::Double)
            return ValeurDepuisTexte(type, TexteDepuisValeur(ftFloat, {false, 0, var.toDouble(), {}, {}}));
        v.s = var.toString();
    } else if (type == ftBlob) {
        v.b = var.toByteArray();
    } else if (type == ftCurrency) {
        // v.i must hold ten-thousandths, so numbers pass through Monnaie: a plain 5 stored as it
        // is would read as 0.0005. A real may carry decimals beyond the fourth, hence a rounding
        // rule for that branch.
        if (id == QMetaType::Double || id == QMetaType::Float)
            v.i = Monnaie::depuisDouble(var.toDouble(), Arrondi::AuPlusProchePair).dixMilliemes();
        else
            v.i = Monnaie::depuisUnitesBornees(var.toLongLong()).dixMilliemes();
    } else if (EstTypeEntier(type)) {
        if (type == ftBoolean)
            v.i = var.toBool() ? 1 : 0;
        else if (id == QMetaType::Double || id == QMetaType::Float)
            v.i = EntierArrondi(var.toDouble());
        else
            v.i = id == QMetaType::Int        ? *static_cast<const int*>(var.constData())
                  : id == QMetaType::LongLong ? *static_cast<const qlonglong*>(var.constData())
                                              : var.toLongLong();
    } else if (EstTypeReel(type)) {
        if (id == QMetaType::QDate)
            v.d = DateEnJour(var.toDate());
        else if (id == QMetaType::QDateTime)
            v.d = DateHeureEnJour(var.toDateTime());
        else if (id == QMetaType::QTime)
            v.d = var.toTime().msecsSinceStartOfDay() / 86400000.0;
        else
            v.d = var.toDouble();
    }
    return v;
}

QVariant VariantDepuisValeur(TFieldType type, const TValeurChamp& v) {
    if (v.nul)
        return {};
    switch (type) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        return v.s;
    case ftBlob:
        return v.b;
    case ftBoolean:
        return bool(v.i);
    case ftLargeint:
        return qlonglong(v.i);
    case ftCurrency:
        return Monnaie::depuisDixMilliemes(v.i).versDouble();
    case ftFloat:
        return v.d;
    case ftDate:
        return JourEnDate(v.d);
    case ftTime:
        // The modulo keeps the milliseconds below 86400000, the first value QTime does not accept.
        return QTime::fromMSecsSinceStartOfDay(
            int(std::llround(std::fabs(v.d - std::trunc(v.d)) * 86400000.0) % 86400000));
    case ftDateTime:
        return JourEnDateHeure(v.d);
    default: // a whole number beyond 32 bits stays whole
        // The variant's type depends on the value here, int or qlonglong, whereas ftLargeint gives
        // qlonglong for every value.
        return v.i >= INT32_MIN && v.i <= INT32_MAX ? QVariant(int(v.i)) : QVariant(qlonglong(v.i));
    }
}

qint64 EntierArrondi(double d) {
    // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(d); // ties to even, as Jet rounds a number into a whole one
    // 2^63 is the first value a 64-bit number cannot hold
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        valeurIncorrecte(QString::number(d, 'g', 17), TGenreValeur::Entiere);
    return qint64(r);
}
