/*
 * Turns the texts the MySQL client library returns for a result into the values of a dataset.
 * TypeChamp picks a field type from a column's description, and Convertir reads each value by that
 * type, refusing a malformed number or date with an error that quotes it. TLecteurLignes supplies
 * the rows, either fetched directly or, in parallel mode, by a thread that packs them into blocks
 * on a bounded queue guarded by m_ and cv_. TLigne reads single columns of the current row, with a
 * quick path for integers.
 */
#include "data/mysql/U_CurseurMySQL.h"
#include "data/U_BlancsFinaux.h"
#include "data/U_ZuvDataBase.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "platform/Monnaie.h"
#include <QtCore/QDate>
#include <algorithm>
#include <charconv>

namespace CurseurMySQL {

namespace {

[[noreturn]] void erreurValeur(const char* p, unsigned long n, TGenreValeur genre) {
    throw Exception(TexteValeurIncorrecte(QString::fromUtf8(p, qsizetype(n)), genre));
}

} // namespace

// The whole text must be a number: "12.5" stops both parses at the point and raises. A leading "+"
// is skipped because std::from_chars does not accept one.
qint64 LireEntier(const char* p, unsigned long n) {
    qint64 v = 0;
    const char* fin = p + n;
    const char* debut = (n > 0 && *p == '+') ? p + 1 : p;
    auto [ptr, ec] = std::from_chars(debut, fin, v);
    if (ec != std::errc() || ptr != fin || n == 0) {
        // An unsigned 64-bit value above the signed range keeps its bits.
        quint64 u = 0;
        auto [ptr2, ec2] = std::from_chars(debut, fin, u);
        if (ec2 != std::errc() || ptr2 != fin || n == 0)
            erreurValeur(p, n, TGenreValeur::Entiere);
        // For example 18446744073709551615 overflows the signed parse, passes the unsigned one and
        // comes back as -1.
        v = qint64(u);
    }
    return v;
}

double LireReel(const char* p, unsigned long n) {
    double v = 0;
    const char* fin = p + n;
    const char* debut = (n > 0 && *p == '+') ? p + 1 : p;
    auto [ptr, ec] = std::from_chars(debut, fin, v);
    if (ec != std::errc() || ptr != fin || n == 0)
        erreurValeur(p, n, TGenreValeur::Numerique);
    return v;
}

namespace {

// Decimal text to ten-thousandths, exactly (digits beyond the fourth rounded half away from zero).
qint64 lireMonnaie(const char* p, unsigned long n) {
    unsigned long i = 0;
    bool negatif = false;
    if (i < n && (p[i] == '-' || p[i] == '+'))
        negatif = p[i++] == '-';
    quint64 entier = 0;
    int chiffres = 0, decimales = 0;
    quint64 fraction = 0;
    bool arrondir = false;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++chiffres) {
        entier = entier * 10 + quint64(p[i] - '0');
        // Checked at each digit, so entier stays at or below 922337203685477: neither the next
        // multiplication by 10 nor the final one by 10000 can overflow 64 bits.
        if (entier > quint64(INT64_MAX) / 10000)
            erreurValeur(p, n, TGenreValeur::Monetaire);
    }
    if (i < n && p[i] == '.') {
        for (++i; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++chiffres) {
            if (decimales < 4) {
                fraction = fraction * 10 + (p[i] - '0');
                ++decimales;
            } else if (decimales++ == 4) {
                // Only the fifth decimal decides the rounding: 12.34567 keeps 3456, the 7 sets
                // arrondir, and the result is 123457. Later digits are just consumed.
                arrondir = p[i] >= '5';
            }
        }
    }
    // Text left over or no digit at all: "1.5e3" stops at the "e" and becomes 1500, while an empty
    // text is refused by LireReel.
    if (i != n || chiffres == 0) {
        // Scientific notation and other forms: through a double.
        const double d = LireReel(p, n);
        return Monnaie::depuisDouble(d, Arrondi::AuPlusProcheLoinDeZero).dixMilliemes();
    }
    // Pads the fraction to four digits: 12.5 has fraction 5, multiplied three times into 5000,
    // giving 125000. The min is needed because decimales goes on counting past 4.
    for (int k = std::min(decimales, 4); k < 4; ++k)
        fraction *= 10;
    // Every count of ten-thousandths a 64-bit integer holds, but the largest, which stands for an
    // empty amount (the amounts of ±922337203685477,5806 at most).
    const quint64 v = entier * 10000 + fraction + (arrondir ? 1 : 0);
    if (v >= quint64(INT64_MAX) + (negatif ? 1 : 0))
        erreurValeur(p, n, TGenreValeur::Monetaire);
    return negatif ? -qint64(v) : qint64(v);
}

// Reads digits and leaves p on the first character after them; at least one is required. The
// exception carries no text because LireDateHeure replaces it with one quoting the whole value.
int lireNombre(const char*& p, const char* fin) {
    int v = 0;
    bool un = false;
    while (p < fin && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        un = true;
    }
    if (!un)
        throw Exception(QString());
    return v;
}

// "hh:mm:ss[.ffffff]" as a fraction of a day (negative and long durations allowed).
double lireHeure(const char* p, const char* fin) {
    bool negatif = false;
    if (p < fin && *p == '-') {
        negatif = true;
        ++p;
    }
    const int h = lireNombre(p, fin);
    int m = 0, s = 0;
    double f = 0;
    if (p < fin && *p == ':') {
        ++p;
        m = lireNombre(p, fin);
        if (p < fin && *p == ':') {
            ++p;
            s = lireNombre(p, fin);
        }
    }
    if (p < fin && *p == '.') {
        const char* debut = p;
        ++p;
        while (p < fin && *p >= '0' && *p <= '9')
            ++p;
        // The slice starts at the point itself, so ".25" is read as 0.25 second; a point without
        // digits is refused by LireReel.
        f = LireReel(debut, static_cast<unsigned long>(p - debut));
    }
    if (p != fin)
        throw Exception(QString());
    const double jour = (h * 3600.0 + m * 60.0 + s + f) / 86400.0;
    return negatif ? -jour : jour;
}

} // namespace

// A date text of the server ("yyyy-mm-dd[ hh:mm:ss]", "hh:mm:ss") as a day number: a zero date
// gives its time alone (0 without time).
double LireDateHeure(const char* p, unsigned long n) {
    const char* fin = p + n;
    const char* blanc = std::find(p, fin, ' ');
    const char* tiret = std::find(p, blanc, '-');
    try {
        // A time has no "-" before the first blank, or only a leading one as its sign, as in
        // "-01:00:00".
        if (tiret == blanc || (tiret == p && std::find(p + 1, blanc, '-') == blanc))
            return lireHeure(p, fin); // a time alone
        const char* q = p;
        const int a = lireNombre(q, blanc);
        if (q >= blanc || *q++ != '-')
            throw Exception(QString());
        const int b = lireNombre(q, blanc);
        if (q >= blanc || *q++ != '-')
            throw Exception(QString());
        const int c = lireNombre(q, blanc);
        if (q != blanc)
            throw Exception(QString());
        // The first "-" at position 3 or less: day-month-year, else year-month-day.
        const bool jourDAbord = (tiret - p) + 1 <= 3;
        // "05-03-2024" has its first "-" in third place and reads as 5 March; "2024-03-05" has it
        // in fifth place and gives the same day.
        const int jour = jourDAbord ? a : c, mois = b, annee = jourDAbord ? c : a;
        const double heure = blanc < fin ? lireHeure(blanc + 1, fin) : 0.0;
        // Must come before the validity check, which would refuse a zero date: "0000-00-00
        // 06:00:00" gives 0.25. A partly zero date such as "2024-00-00" still raises.
        if (jour == 0 && mois == 0 && annee == 0)
            return heure;
        const QDate date(annee, mois, jour);
        if (!date.isValid())
            throw Exception(QString());
        const double j = DateEnJour(date);
        // The time is counted away from zero on a negative day number: day -5 at 06:00 is -5.25,
        // not -4.75.
        return j >= 0 ? j + heure : j - heure;
    } catch (const Exception&) {
        // Whichever step failed, the caller gets one date error quoting the full text.
        erreurValeur(p, n, TGenreValeur::Date);
    }
}

// BIT is left out because its values arrive as raw bytes, not digits; TypeChamp handles it apart.
bool TypeEntier(enum_field_types t) {
    switch (t) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return true;
    default:
        return false;
    }
}
bool TypeDate(enum_field_types t) {
    return t == MYSQL_TYPE_DATE || t == MYSQL_TYPE_NEWDATE || t == MYSQL_TYPE_DATETIME ||
           t == MYSQL_TYPE_TIMESTAMP || t == MYSQL_TYPE_TIME;
}
namespace {

bool typeBlob(enum_field_types t) {
    return t == MYSQL_TYPE_TINY_BLOB || t == MYSQL_TYPE_MEDIUM_BLOB || t == MYSQL_TYPE_LONG_BLOB ||
           t == MYSQL_TYPE_BLOB;
}

} // namespace

// The dataset field type of a result column.
TFieldType TypeChamp(const MYSQL_FIELD& c, TZuvDataBase* base, int& taille) {
    // Only a text column gets a size; every other type leaves it at 0.
    taille = 0;
    const QString nom = QString::fromUtf8(c.name);
    if (TypeEntier(c.type) || c.type == MYSQL_TYPE_BIT) {
        if ((c.type == MYSQL_TYPE_BIT && c.length == 1) || (base && base->ChampBoolean(nom)))
            return ftBoolean;
        // An unsigned INT goes up to 4294967295, beyond a signed 32-bit integer, hence the larger
        // type.
        if (c.type == MYSQL_TYPE_LONGLONG || c.type == MYSQL_TYPE_BIT ||
            (c.type == MYSQL_TYPE_LONG && (c.flags & UNSIGNED_FLAG)))
            return ftLargeint;
        return ftInteger;
    }
    switch (c.type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return c.decimals <= 4 ? ftCurrency : ftFloat; // amounts stay exact
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return ftFloat;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return ftDateTime;
    case MYSQL_TYPE_TIME:
        return ftTime;
    default:
        break;
    }
    // TEXT columns arrive with the blob types too, so the character set is what separates bytes
    // from text.
    const bool binaire = c.charsetnr == 63;
    if (typeBlob(c.type) || c.type == MYSQL_TYPE_JSON || c.type == MYSQL_TYPE_GEOMETRY)
        return binaire ? ftBlob : ftWideMemo;
    if (binaire)
        return ftBlob;
    unsigned maxOctets = 1;
    if (const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(c.charsetnr))
        maxOctets = std::max(1u, cs->char_maxlen);
    // The length is in bytes: a VARCHAR(50) in a character set of up to 4 bytes reports 200 and
    // gives 50. An unknown character set counts one byte per character.
    taille = int(c.length / maxOctets);
    return taille == 0 ? ftWideMemo : ftString;
}

// For a value that is not NULL: nul is cleared first and p is read. The field type decides which
// member is filled: i for integers, booleans and amounts in ten-thousandths, d for reals and
// dates, b for bytes, s for text.
void Convertir(const char* p, unsigned long n, const TColonne& c, TValeurChamp& v) {
    v.nul = false;
    switch (c.type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        v.i = LireEntier(p, n);
        break;
    case ftBoolean:
        v.i = LireEntier(p, n) != 0 ? 1 : 0;
        break;
    case ftFloat:
        v.d = LireReel(p, n);
        break;
    case ftCurrency:
        v.i = lireMonnaie(p, n);
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
        v.d = LireDateHeure(p, n);
        break;
    case ftBlob:
        v.b = QByteArray(p, qsizetype(n));
        break;
    default:
        v.s = QString::fromUtf8(p, qsizetype(n));
        if (c.rogner)
            v.s = SansBlancsFinaux(v.s);
        break;
    }
}

// Makes a BIT value readable by LireEntier: the bytes come most significant first, so 01 02
// becomes "258".
QByteArray TexteBit(const char* p, unsigned long n) {
    quint64 v = 0;
    for (unsigned long i = 0; i < n; ++i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return QByteArray::number(v);
}

TLecteurLignes::TLecteurLignes(MYSQL_RES* r, unsigned nbColonnes, bool parallele)
    : r_(r), nb_(nbColonnes), valeurs_(nbColonnes), longueurs_(nbColonnes) {
    // Started once the members are initialised, since the thread uses them. From then on it alone
    // fetches from r_, and it must be joined before this object goes away.
    if (parallele)
        fil_ = std::thread([this] { lire(); });
}

bool TLecteurLignes::Suivante() {
    if (!fil_.joinable() && !courant_) {
        // The values point into the library's row and last until the next fetch. A null row means
        // the end of the result or a read error alike.
        MYSQL_ROW ligne = mysql_fetch_row(r_);
        if (!ligne)
            return false;
        const unsigned long* l = mysql_fetch_lengths(r_);
        for (unsigned i = 0; i < nb_; ++i) {
            valeurs_[i] = ligne[i];
            longueurs_[i] = l[i];
        }
        return true;
    }
    if (!courant_ || ++ligne_ >= courant_->lignes) {
        std::unique_lock verrou(m_);
        // Waiting blocks are served before fin_ counts, so rows read ahead of a failure are still
        // delivered before bad_alloc is raised.
        cv_.wait(verrou, [this] { return !file_.empty() || fin_; });
        if (file_.empty()) {
            courant_.reset();
            if (echecMemoire_)
                throw std::bad_alloc();
            return false;
        }
        // Frees the previous block, and with it the bytes earlier values pointed to.
        courant_ = std::move(file_.front());
        file_.pop_front();
        ligne_ = 0;
        verrou.unlock();
        cv_.notify_all();
    }
    // Entries are stored row by row: with 3 columns, row 2, column 1 is entry 7.
    const size_t base = size_t(ligne_) * nb_;
    for (unsigned i = 0; i < nb_; ++i) {
        const qint64 position = courant_->positions[base + i];
        valeurs_[i] = position < 0 ? nullptr : courant_->octets.data() + position;
        longueurs_[i] = courant_->longueurs[base + i];
    }
    return true;
}

// The thread looks at arret_ only once its block is filled or the rows end, so the join can last
// that long. A second call does nothing.
void TLecteurLignes::Arreter() {
    if (!fil_.joinable())
        return;
    {
        std::lock_guard verrou(m_);
        arret_ = true;
    }
    cv_.notify_all();
    fil_.join();
}

void TLecteurLignes::lire() {
    try {
        for (;;) {
            auto bloc = std::make_unique<Bloc>();
            bloc->octets.reserve(64 * 1024);
            bloc->positions.reserve(size_t(kLignesParBloc) * nb_);
            bloc->longueurs.reserve(size_t(kLignesParBloc) * nb_);
            bool fini = false;
            while (bloc->lignes < kLignesParBloc) {
                MYSQL_ROW ligne = mysql_fetch_row(r_);
                if (!ligne) {
                    fini = true;
                    break;
                }
                const unsigned long* l = mysql_fetch_lengths(r_);
                for (unsigned i = 0; i < nb_; ++i) {
                    if (ligne[i]) {
                        // An offset rather than a pointer, because octets may move as it grows. An
                        // empty text keeps an offset, which tells it from NULL's -1.
                        bloc->positions.push_back(qint64(bloc->octets.size()));
                        bloc->octets.insert(bloc->octets.end(), ligne[i], ligne[i] + l[i]);
                    } else {
                        bloc->positions.push_back(-1);
                    }
                    bloc->longueurs.push_back(ligne[i] ? l[i] : 0);
                }
                ++bloc->lignes;
            }
            std::unique_lock verrou(m_);
            // Bounds the memory when rows arrive faster than they are used.
            cv_.wait(verrou, [this] { return file_.size() < kBlocsEnAttente || arret_; });
            if (arret_)
                return;
            // A row count that is a multiple of kLignesParBloc ends on an empty block; it is not
            // queued because Suivante reads row 0 of any block it takes.
            if (bloc->lignes > 0)
                file_.push_back(std::move(bloc));
            fin_ = fini;
            verrou.unlock();
            cv_.notify_all();
            if (fini)
                return;
        }
    } catch (...) {
        // An exception leaving the thread would end the process, so it is noted for Suivante to
        // raise. The lock taken in the try block was released on the way here.
        std::lock_guard verrou(m_);
        echecMemoire_ = true;
        fin_ = true;
    }
    cv_.notify_all();
}

// The view points into the row without copying, so it lasts no longer than the row. Callers test
// for NULL first.
QByteArrayView TLigne::octets(int i) const {
    const QByteArrayView v(ligne[i], qsizetype(longueurs[i]));
    return rogner[size_t(i)] ? SansBlancsFinaux(v) : v;
}

QString TLigne::Texte(int i) const {
    return ligne[i] ? QString::fromUtf8(octets(i)) : QString();
}

// Unlike Texte, keeps the trailing blanks even on a column marked rogner.
QString TLigne::TexteStocke(int i) const {
    return ligne[i] ? QString::fromUtf8(ligne[i], qsizetype(longueurs[i])) : QString();
}

bool TLigne::Utf8(int i, QByteArrayView& valeur) const {
    if (!ligne[i])
        return false;
    valeur = octets(i);
    return true;
}

bool TLigne::Entier(int i, qint64& v) const {
    // Plain digits convert straight from the row; anything else as its text would.
    const char* debut = ligne[i];
    const char* fin = debut ? debut + longueurs[i] : nullptr;
    if (debut && debut != fin && *debut != '+' && *debut != ' ') {
        // up to 18 digits (the usual case) cannot overflow: read in one pass
        const bool negatif = *debut == '-';
        const char* c = debut + negatif;
        if (c != fin && fin - c <= 18) {
            quint64 u = 0;
            // Characters below "0" wrap to large unsigned values, so a single comparison rejects
            // everything but digits.
            for (; c != fin && unsigned(*c - '0') <= 9; ++c)
                u = u * 10 + unsigned(*c - '0');
            if (c == fin) {
                v = negatif ? -qint64(u) : qint64(u);
                return true;
            }
        }
        // Takes longer numbers, with overflow detected; what it refuses, like NULL, goes to the
        // base class.
        long long n = 0;
        const auto [p, erreur] = std::from_chars(debut, fin, n);
        if (erreur == std::errc() && p == fin) {
            v = n;
            return true;
        }
    }
    return TLigneLue::Entier(i, v);
}

} // namespace CurseurMySQL
