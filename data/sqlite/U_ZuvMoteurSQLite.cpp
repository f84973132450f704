/*
 * Runs a dataset layer's statements on an SQLite file and turns the stored values into typed
 * dataset fields. ExecuterSQL adapts the SQL where the dataset calls for it and branches on its
 * first word. A SELECT is left in sqlCourante_, from which AlimenterDataSet feeds chargerLignes;
 * the other accepted statements go to executerTexte. A statement that changes a table's structure
 * puts the table in ListeTablesModifie, which Rafraichir later empties by reading fields and
 * indexes again. Connexion opens the shared connection on first need, and TAppel holds the lock
 * and decides when it closes. generation_ tells a reference dataset that its prepared statement
 * belongs to an earlier connection.
 */
#include "data/sqlite/U_ZuvMoteurSQLite.h"
#include "data/U_BlancsFinaux.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataSet.h"
#include "data/sql/U_AdaptationSQL.h"
#include "data/sql/U_OutilsTexteSQL.h"
#include "data/sqlite/U_DialecteSQLite.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_ZuvException.h"
#include "foundation/texte/U_ZuvType.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "platform/Plateforme.h"
#include "platform/dataset/ColonneMem.h"
#include "platform/jet/JetFonctions.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

QString RepertoireLibrairieSQLite;

using namespace OutilsTexteSQL;

namespace {

// With a connection the text is the detailed message of its last failed call, so this must run
// before another call on that connection replaces it. Without one, only the general text of the
// code is available.
[[noreturn]] void erreurSQLite(sqlite3* db, int code) {
    throw ESQLite(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code)), code);
}

// A prepared statement, finalized with the object.
class TCurseur {
public:
    // Compiles the first statement of the text; the tail pointer is null, so what follows the
    // first ";" is ignored. Texts holding several statements go through executerTexte. The length
    // passed is that of the UTF-8 bytes, not of the QString.
    TCurseur(sqlite3* db, const QString& sql) : db_(db) {
        const QByteArray texte = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, texte.constData(), int(texte.size()), &s_, nullptr);
        // An exception here skips the destructor, but nothing leaks: SQLite leaves s_ null when
        // the preparation fails.
        if (rc != SQLITE_OK)
            erreurSQLite(db, rc);
        // For empty text or comments alone SQLite reports success with a null statement, which
        // could not be stepped; it becomes an error here.
        if (!s_)
            throw ESQLite(QStringLiteral("not an SQL statement"), SQLITE_MISUSE);
    }
    ~TCurseur() { sqlite3_finalize(s_); }
    // A copy would finalize the same statement twice.
    TCurseur(const TCurseur&) = delete;
    TCurseur& operator=(const TCurseur&) = delete;

    // Parameters are numbered from 1, while the column numbers of nom, texte and typeDeclare start
    // at 0. SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because t is gone when
    // the method returns.
    void lier(int i, const QString& texte) {
        const QByteArray t = texte.toUtf8();
        sqlite3_bind_text(s_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    void lier(int i, qint64 n) { sqlite3_bind_int64(s_, i, n); }
    // Moves to the next row; false at the end. Errors raise.
    bool suivante() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            erreurSQLite(db_, rc);
        return false;
    }
    int colonnes() const { return sqlite3_column_count(s_); }
    QString nom(int i) const { return QString::fromUtf8(sqlite3_column_name(s_, i)); }
    // SQLite gives a null pointer for a computed column, hence an empty string here, which the
    // free function typeDeclare answers with ftUnknown.
    QString typeDeclare(int i) const { return QString::fromUtf8(sqlite3_column_decltype(s_, i)); }
    QString texte(int i) const {
        // The text is asked for before its length, since fetching it may convert the value and
        // change the byte count. The pointer lasts only until the next step, so the characters are
        // copied. A NULL gives a null QString, distinct from an empty one.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(s_, i)) : QString();
    }
    sqlite3_stmt* instruction() const { return s_; }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

// A column's value as SQLite stores it: qint64, double, QString, QByteArray or null.
QVariant valeurBrute(sqlite3_stmt* s, int i) {
    // The storage type belongs to the value, not to the column: two rows may differ in the same
    // column. It is read before the value is fetched, because a conversion by SQLite would make it
    // unreliable.
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(s, i)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(s, i)));
    }
    // A NULL comes out as an invalid QVariant, which valeurPourChamp tests first.
    default:
        return QVariant();
    }
}

// The row is copied out of the statement, so it stays usable after the next step or the end of the
// cursor.
std::vector<QVariant> lireLigne(sqlite3_stmt* s) {
    const int n = sqlite3_column_count(s);
    std::vector<QVariant> ligne(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        ligne[size_t(i)] = valeurBrute(s, i);
    return ligne;
}

// Field type of a declared column type (the size of strings in taille); ftUnknown when the column
// declares none. Types that name none of these follow SQLite's affinity rules.
TFieldType typeDeclare(const QString& declare, int& taille) {
    // Example: "varchar (50)" gives the name VARCHAR and n = 50, so ftString with taille 50.
    // "DECIMAL(10,2)" reads n = 10 but gives ftFloat, and taille stays 0 because it is filled for
    // strings alone.
    taille = 0;
    QString t = declare.simplified().toUpper();
    if (t.isEmpty())
        return ftUnknown;
    int n = 0;
    if (const qsizetype p = t.indexOf(u'('); p >= 0) {
        // Keeps the first number between the parentheses; text that is no number gives 0, as if no
        // size had been declared.
        n = t.mid(p + 1).section(u')', 0, 0).section(u',', 0, 0).trimmed().toInt();
        t = t.left(p).trimmed();
    }
    static const struct {
        const char16_t* nom;
        TFieldType type;
    } types[] = {
        {u"VARCHAR", ftString},
        {u"NVARCHAR", ftString},
        {u"CHAR", ftString},
        {u"NCHAR", ftString},
        {u"VARCHAR2", ftString},
        {u"CHARACTER", ftString},
        {u"CHARACTER VARYING", ftString},
        {u"STRING", ftString},
        {u"TEXT", ftString},
        {u"MEMO", ftWideMemo},
        {u"LONGTEXT", ftWideMemo},
        {u"MEDIUMTEXT", ftWideMemo},
        {u"NTEXT", ftWideMemo},
        {u"CLOB", ftWideMemo},
        {u"LONGCHAR", ftWideMemo},
        {u"SMALLINT", ftSmallint},
        {u"INT2", ftSmallint},
        {u"INTEGER", ftInteger},
        {u"INT", ftInteger},
        {u"LONG", ftInteger},
        {u"COUNTER", ftInteger},
        {u"AUTOINC", ftInteger},
        {u"MEDIUMINT", ftInteger},
        {u"INT4", ftInteger},
        {u"BIGINT", ftLargeint},
        {u"INT8", ftLargeint},
        {u"LARGEINT", ftLargeint},
        {u"BYTES", ftWord},
        {u"BYTE", ftWord},
        {u"TINYINT", ftWord},
        {u"WORD", ftWord},
        {u"BIT", ftBoolean},
        {u"BOOLEAN", ftBoolean},
        {u"BOOL", ftBoolean},
        {u"YESNO", ftBoolean},
        {u"LOGICAL", ftBoolean},
        {u"FLOAT", ftFloat},
        {u"REAL", ftFloat},
        {u"DOUBLE", ftFloat},
        {u"DOUBLE PRECISION", ftFloat},
        {u"SINGLE", ftFloat},
        {u"NUMERIC", ftFloat},
        {u"DECIMAL", ftFloat},
        {u"NUMBER", ftFloat},
        {u"CURRENCY", ftCurrency},
        {u"MONEY", ftCurrency},
        {u"DATETIME", ftDateTime},
        {u"DATE", ftDateTime},
        {u"TIMESTAMP", ftDateTime},
        {u"TIME", ftDateTime},
        {u"SMALLDATETIME", ftDateTime},
        {u"BLOB", ftBlob},
        {u"BINARY", ftBlob},
        {u"VARBINARY", ftBlob},
        {u"LONGBINARY", ftBlob},
        {u"IMAGE", ftBlob},
        {u"GRAPHIC", ftBlob},
    };
    TFieldType type = ftUnknown;
    for (const auto& d : types)
        if (t == QStringView(d.nom)) {
            type = d.type;
            break;
        }
    // The order of the tests matters, as in SQLite, where INT wins over the others. "UNSIGNED BIG
    // INT" is not in the table and becomes ftInteger; "TINYTEXT" becomes ftString, then a memo
    // since it has no size; a name matching nothing becomes ftFloat.
    if (type == ftUnknown) {
        // SQLite's affinity rules.
        if (t.contains(u"INT"))
            type = ftInteger;
        else if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT"))
            type = ftString;
        else if (t.contains(u"BLOB"))
            type = ftBlob;
        else
            type = ftFloat;
    }
    // A string type without a length cannot size a string field, so it becomes a memo: TEXT and a
    // bare VARCHAR give ftWideMemo, VARCHAR(50) gives ftString of 50.
    if (type == ftString) {
        if (n <= 0)
            return ftWideMemo;
        taille = n;
    }
    return type;
}

// Field type of a column without declared type, from its first value. A text in the form
// DATETIME() gives ("yyyy-mm-dd hh:mm:ss": a date the statement computed) is a date.
TFieldType typeValeur(const QVariant& v) {
    static const QRegularExpression dateCalculee(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    // Works from one sample value, so the caller must accept that later rows may hold something
    // else. A null sample gives a memo, a field type to which valeurPourChamp can bring numbers
    // and texts alike.
    switch (v.typeId()) {
    case QMetaType::QString:
        return dateCalculee.match(v.toString()).hasMatch() ? ftDateTime : ftWideMemo;
    case QMetaType::LongLong: {
        // SQLite integers have 64 bits: 3000000000 exceeds INT32_MAX and gives ftLargeint, 12
        // gives ftInteger.
        const qint64 n = v.toLongLong();
        return n >= INT32_MIN && n <= INT32_MAX ? ftInteger : ftLargeint;
    }
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftWideMemo;
    }
}

// Day number of a date-time text as SQLite writes them ("yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss",
// "hh:mm:ss", with or without seconds and fractions); false when the text is none of them.
bool lireDateSQLite(const QString& texte, double& jour) {
    // Date and time are both optional in the pattern. A time is accepted at the start of the text
    // or after a blank or "T" that follows the date, so "14:30", "2024-01-02" and
    // "2024-01-02T14:30:05.250" all match.
    static const QRegularExpression motif(
        QStringLiteral("^\\s*(?:(\\d{4})-(\\d{1,2})-(\\d{1,2}))?(?:(?:^\\s*|[ "
                       "T])(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?)?\\s*$"));
    const QRegularExpressionMatch m = motif.match(texte);
    // Since both parts are optional, blank text matches too; it is refused here because it carries
    // neither a date nor an hour.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(4).isEmpty()))
        return false;
    double date = 0;
    if (!m.captured(1).isEmpty()) {
        // The pattern checks digits only; 2024-02-30 matches it and is refused by QDate.
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid())
            return false;
        date = DateEnJour(d);
    }
    double fraction = 0;
    if (!m.captured(4).isEmpty()) {
        const int h = m.captured(4).toInt(), mn = m.captured(5).toInt(), s = m.captured(6).toInt();
        if (h > 23 || mn > 59 || s > 59)
            return false;
        // Whole seconds and the fraction are summed in milliseconds, then divided by the length of
        // a day. Example: "12:00:00.5" gives 43200000 + 500 = 43200500 ms, or about 0.5000058 day.
        // Absent groups count as 0.
        const double ms = (h * 3600 + mn * 60 + s) * 1000.0 +
                          std::round(QString(u"0." + m.captured(7)).toDouble() * 1000.0);
        fraction = ms / 86400000.0;
    }
    // Before 30/12/1899 the time still counts forward from the day's midnight.
    jour = date < 0 ? date - fraction : date + fraction;
    return true;
}

// A stored value made the value of a dataset field of its type (texts trimmed as values read
// from a base are); conversion errors raise.
QVariant valeurPourChamp(const QVariant& brut, const TZuvDataSet&, const TField& f) {
    // A NULL stays null whatever the field type, so the conversions below always have a value to
    // work on.
    if (!brut.isValid() || brut.isNull())
        return QVariant();
    const int id = brut.typeId();
    const bool texte = id == QMetaType::QString;
    const TFieldType type = f.DataType();
    switch (type) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo: {
        // Fifteen significant digits hide the binary tail of a double: 0.30000000000000004 is
        // shown as 0.3.
        QString s = id == QMetaType::QByteArray ? QString::fromUtf8(brut.toByteArray())
                    : id == QMetaType::Double   ? QString::number(brut.toDouble(), 'g', 15)
                                                : brut.toString();
        return BlancsFinauxRetires(f) ? SansBlancsFinaux(s) : s;
    }
    case ftBlob:
        return texte ? brut.toString().toUtf8() : brut.toByteArray();
    case ftBoolean:
        // Text goes through the shared text conversion. A number is true as soon as it differs
        // from zero, so both -1 and 1 read as true.
        if (texte)
            return ValeurDepuisTexte(ftBoolean, brut.toString()).i != 0;
        return brut.toDouble() != 0;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        // SQLite lets a column declared as a number hold text, so text has to be expected here;
        // values stored as numbers pass through unchanged.
        if (!texte)
            return brut;
        bool ok = false;
        const QString t = brut.toString().trimmed();
        // The whole number is tried first, to keep the 64 bits that a double could not hold. "12"
        // returns 12 as an integer; "12.5" fails the first test and returns the double 12.5, left
        // to ValeurDepuisVariant; "abc" raises.
        if (const qint64 n = t.toLongLong(&ok); ok)
            return n;
        if (const double d = t.toDouble(&ok); ok)
            return d;
        throw EConvertError(TexteValeurIncorrecte(brut.toString(), TGenreValeur::Entiere));
    }
    case ftFloat:
    case ftCurrency: {
        if (!texte)
            return brut;
        bool ok = false;
        if (const double d = brut.toString().trimmed().toDouble(&ok); ok)
            return d;
        throw EConvertError(TexteValeurIncorrecte(brut.toString(), TGenreValeur::Numerique));
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        // A value stored as a number is already a day number and needs no parsing.
        if (!texte)
            return brut.toDouble();
        const QString t = brut.toString();
        // Blank text in a date column counts as no date, not as a conversion error.
        if (t.trimmed().isEmpty())
            return QVariant();
        double jour = 0;
        bool ok = false;
        if (const double d = t.trimmed().toDouble(&ok); ok)
            return d;
        if (!lireDateSQLite(t, jour))
            throw EConvertError(TexteValeurIncorrecte(t, TGenreValeur::Date));
        return jour;
    }
    default:
        return brut;
    }
}

// The text of a day number in the form the engine writes dates ("yyyy-mm-dd hh:mm:ss").
QString texteDateSQLite(double jour) {
    // Counterpart of lireDateSQLite. The time is the distance to the truncated day, whatever the
    // sign: 1.25 and -1.25 both give 06:00:00, in keeping with the way lireDateSQLite subtracts
    // the time from a negative day.
    const QDate d = JourEnDate(jour);
    const double fraction = std::fabs(jour - std::trunc(jour));
    // The cap keeps a fraction that rounds up to 86400000 ms from giving an invalid QTime; such a
    // value is written 23:59:59. Milliseconds are dropped from the text.
    const int ms = int(std::min(86399999.0, std::round(fraction * 86400000.0)));
    const QTime h = QTime::fromMSecsSinceStartOfDay(ms);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(h.hour(), 2, 10, QLatin1Char('0'))
        .arg(h.minute(), 2, 10, QLatin1Char('0'))
        .arg(h.second(), 2, 10, QLatin1Char('0'));
}

// ASCII letters, digits and underscore, not starting with a digit. A name with a blank or an
// accent fails and gets quoted by identifiant, and makes ObtenirDataSetReference number its
// parameters.
bool estIdentifiant(const QString& nom) {
    static const QRegularExpression motif(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return motif.match(nom).hasMatch();
}

// A name between brackets (between double quotes when it holds a closing bracket).
QString citer(const QString& nom) {
    // Between brackets SQLite has no way to write a closing bracket, so such a name goes between
    // double quotes with its own quotes doubled: a]"b becomes "a]""b".
    if (!nom.contains(u']'))
        return u'[' + nom + u']';
    return u'"' + QString(nom).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A name as a statement writes it: plain when it is a plain word, else quoted.
QString identifiant(const QString& nom) {
    return estIdentifiant(nom) ? nom : citer(nom);
}

// A name without its quotes ([x], "x", `x`).
QString sansGuillemets(const QString& nom) {
    const QString t = nom.trimmed();
    // The length test keeps a lone quote character from being taken as both the opening and the
    // closing one.
    if (t.size() >= 2 && ((t.front() == u'[' && t.back() == u']') ||
                          (t.front() == u'"' && t.back() == u'"') || (t.front() == u'`' && t.back() == u'`')))
        return t.mid(1, t.size() - 2);
    return t;
}

// Line breaks and tabs made blanks, trimmed.
QString texteSurUneLigne(const QString& sql) {
    QString t = sql;
    // The pair CR LF is replaced first so that it gives one blank and not two. Callers compare the
    // result with prefixes such as "CREATE UNIQUE INDEX", where the words are one blank apart.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(u'\r', u' ')
        .replace(u'\n', u' ')
        .replace(u'\t', u' ');
    return Rogner(t);
}

// The words of a statement's head, up to the first "(" (quoted names kept whole).
QStringList motsDeTete(const QString& sql) {
    // Example: CREATE TABLE [My Table](A INT) gives CREATE, TABLE and [My Table]. The quotes stay
    // on the word, so callers pass it through sansGuillemets.
    QStringList mots;
    QString mot;
    QChar fin;
    for (const QChar c : sql) {
        // fin holds the closing quote awaited. While it is set, blanks, parentheses and semicolons
        // belong to the word; otherwise the parenthesis or semicolon ends the reading.
        if (!fin.isNull()) {
            mot += c;
            if (c == fin)
                fin = QChar();
            continue;
        }
        if (c == u'(' || c == u';')
            break;
        if (c.isSpace()) {
            if (!mot.isEmpty())
                mots << mot;
            mot.clear();
            continue;
        }
        if (c == u'[')
            fin = u']';
        else if (c == u'"' || c == u'`')
            fin = c;
        mot += c;
    }
    if (!mot.isEmpty())
        mots << mot;
    return mots;
}

// The word after Mot among the head words (IF [NOT] EXISTS skipped); empty when absent.
QString motApres(const QStringList& mots, const char16_t* Mot) {
    // Stops before the last word, since a match there would have no word after it.
    for (int i = 0; i + 1 < mots.size(); ++i) {
        if (mots[i].compare(QStringView(Mot), Qt::CaseInsensitive) != 0)
            continue;
        int j = i + 1;
        // Example: in DROP TABLE IF EXISTS T, j goes from IF (2) to EXISTS (3) to T (4). In CREATE
        // TABLE IF NOT EXISTS T the extra step over NOT leads to T at 5. A truncated statement
        // leaves j past the end, which the return tests.
        if (mots[j].compare(u"IF", Qt::CaseInsensitive) == 0) {
            ++j;
            if (j < mots.size() && mots[j].compare(u"NOT", Qt::CaseInsensitive) == 0)
                ++j;
            ++j; // EXISTS
        }
        return j < mots.size() ? mots[j] : QString();
    }
    return QString();
}

// The table a CREATE, DROP or ALTER statement works on: the name after TABLE, else after ON (an
// index); empty when it names none.
QString tableTouchee(const QString& sql) {
    const QStringList mots = motsDeTete(sql);
    // TABLE comes first because it settles CREATE, DROP and ALTER TABLE; DROP INDEX I ON T has no
    // such word and is settled by ON.
    QString table = motApres(mots, u"TABLE");
    if (table.isEmpty())
        table = motApres(mots, u"ON");
    return sansGuillemets(table);
}

// Columns of an index or key column list "A, B DESC": the names joined by ";" and their sort
// codes ("C;" ascending, "D;" descending).
void lireColonnes(const QString& liste, QString& colonnes, QString& tri) {
    // Example: "[A], B DESC" gives colonnes "A;B" and tri "C;D;". The two lists run in parallel,
    // but only tri ends with a semicolon.
    QStringList noms;
    tri.clear();
    for (QString element : ArgumentsAppel(liste, TFormeLitteraux::Jet)) {
        // Taken out so that a DESC standing before it becomes the last word, the one tested below.
        element.remove(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive);
        const QStringList mots = motsDeTete(element.simplified());
        if (mots.isEmpty())
            continue;
        noms << sansGuillemets(mots.first());
        tri += mots.size() > 1 && mots.last().compare(u"DESC", Qt::CaseInsensitive) == 0
                   ? QStringLiteral("D;")
                   : QStringLiteral("C;");
    }
    colonnes = noms.join(u';');
}

// Text between the "(" at Ouvrante and its closing parenthesis; the rest of the text when none.
QString entreParentheses(const QString& texte, qsizetype ouvrante) {
    const qsizetype fermante =
        ParentheseFermante(texte, ouvrante, MasqueLitteraux(texte, TFormeLitteraux::Jet));
    return fermante < 0 ? texte.mid(ouvrante + 1) : texte.mid(ouvrante + 1, fermante - ouvrante - 1);
}

// Platform name of a field type, for messages.
QString nomTypePlateforme(TFieldType t) {
    // Indexed by the value of the enumeration, so the names must stay in the order in which
    // TFieldType declares its members.
    static const char* const noms[] = {"Unknown", "String",   "WideString", "SmallInt", "Integer", "Word",
                                       "Boolean", "Float",    "Currency",   "Date",     "Time",    "DateTime",
                                       "AutoInc", "LargeInt", "Memo",       "WideMemo", "Blob"};
    return QString::fromLatin1(noms[t]);
}

// Column type CreerTable declares for a field type.
QString typeSQLite(TFieldType t, int taille) {
    // The declared names are chosen so that typeDeclare can read them back: BYTES gives ftWord,
    // BIT gives ftBoolean, TEXT gives a memo. Types without a case here, such as ftBlob,
    // ftCurrency and ftTime, raise an exception that names the type.
    switch (t) {
    case ftString:
        return QStringLiteral("VARCHAR(%1)").arg(taille);
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
    case ftAutoInc:
    case ftLargeint:
        return QStringLiteral("INTEGER");
    case ftWord:
        return QStringLiteral("BYTES");
    case ftBoolean:
        return QStringLiteral("BIT");
    case ftFloat:
        return QStringLiteral("FLOAT");
    case ftMemo:
    case ftWideMemo:
        return QStringLiteral("TEXT");
    case ftDate:
    case ftDateTime:
        return QStringLiteral("DATETIME");
    default:
        throw TZuvDALException(QStringLiteral("%1 n'est pas un DataType connue !").arg(nomTypePlateforme(t)));
    }
}

// Binds a key value, given as the text of the key list, in the type of its field.
void lierCle(sqlite3_stmt* s, int indice, const TField* f, const QString& texte) {
    // A key column that the dataset does not have is compared as text.
    const TFieldType type = f ? f->DataType() : ftString;
    const QByteArray utf8 = texte.toUtf8();
    auto lierTexte = [&] {
        sqlite3_bind_text(s, indice, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    if (type == ftBoolean) {
        // TRUE is written 1 on this engine (the dialect's boolean literals).
        sqlite3_bind_int(s, indice, texte.toUpper() == QStringLiteral("VRAI") ? 1 : 0);
        return;
    }
    // Empty text cannot be converted to a number or a date, so it is bound as it is whatever the
    // type.
    if (EstTypeTexte(type) || type == ftBlob || texte.trimmed().isEmpty()) {
        lierTexte();
        return;
    }
    try {
        // The bound type must match what the column stores for "=" to find the row. A currency is
        // held as a scaled integer and is divided back to a real; a date is bound in the text form
        // of texteDateSQLite. The temporary bytes of that text survive because SQLITE_TRANSIENT
        // copies them before the call returns.
        const TValeurChamp v = ValeurDepuisTexte(type, texte);
        if (type == ftCurrency)
            sqlite3_bind_double(s, indice, double(v.i) / Monnaie::Echelle);
        else if (type == ftDate || type == ftDateTime || type == ftTime)
            sqlite3_bind_text(s, indice, texteDateSQLite(v.d).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        else if (EstTypeEntier(type))
            sqlite3_bind_int64(s, indice, v.i);
        else
            sqlite3_bind_double(s, indice, v.d);
    } catch (const std::exception&) {
        lierTexte(); // compared as written
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The engine's calls: the statement lock held for the whole call; the connection closed at the end
// of the outermost call when one of the calls asked for it and ConserverConnexion is false.

class TZuvMoteurSQLite::TAppel {
public:
    // m_ and verrou_ are initialized before the body runs, so the counter is changed under the
    // lock. A request to close is remembered in fermerALaFin_ and not acted on here: the call
    // asking for it may be nested in one that still needs the connection.
    TAppel(TZuvMoteurSQLite& m, bool fermer) : m_(m), verrou_(m.scTransaction_) {
        ++m_.profondeur_;
        if (fermer)
            m_.fermerALaFin_ = true;
    }
    ~TAppel() {
        // Example: ExecuterSQLInsert (depth 1) calls ExecuterSQL (depth 2), which asks for
        // closing. At its end the depth is 1 and nothing closes, so the outer call can still read
        // the new rowid; at 0 the connection goes. During a transaction block the request stays
        // pending, as closing would lose the transaction. The lock is released after this body.
        if (--m_.profondeur_ == 0 && m_.fermerALaFin_ && !m_.BlocTransactionnelActif()) {
            m_.fermerALaFin_ = false;
            if (!m_.ConserverConnexion)
                m_.FermerConnexion();
        }
    }
    TAppel(const TAppel&) = delete;
    TAppel& operator=(const TAppel&) = delete;

private:
    TZuvMoteurSQLite& m_;
    std::lock_guard<std::recursive_mutex> verrou_;
};

TDataSetReferenceSQLite::~TDataSetReferenceSQLite() {
    // Finalizing a null statement does nothing. For a connection already given to
    // sqlite3_close_v2, the end of its last statement is what really frees it.
    sqlite3_finalize(instruction_);
}

TZuvMoteurSQLite::TZuvMoteurSQLite() : TZuvMoteurFichier(ClasseMoteur(TGenreMoteur::SQLite)) {
    // Number of keys read by one call of RecupererEnregistrements. ObtenirDataSetReference writes
    // as many groups and parameters, and the reading indexes them with this same value, so it must
    // not grow between the two.
    NbEnregLecture = 50;
}

TZuvMoteurSQLite::~TZuvMoteurSQLite() {
    FermerConnexion();
    // The database object may have been given another engine since; its link is cleared only if it
    // still points to this one.
    if (ZuvDataBaseReliee && ZuvDataBaseReliee->Moteur() == this)
        ZuvDataBaseReliee->SetMoteur(nullptr);
}

void EnregistrerMoteurSQLite() {
    EnregistrerClasseMoteur(TGenreMoteur::SQLite, [] { return std::make_unique<TZuvMoteurSQLite>(); });
}

void TZuvMoteurSQLite::ParametrerCreation(const QString& cheminBase, const QString& mdp,
                                          const QString& nomBase, const QString&, const QString&) {
    SetSource(cheminBase);
    MotDePasse = mdp;
    NomBaseDeDonnees = nomBase;
}

// The new file is not opened here. Closing the old connection is enough, since the next call to
// Connexion opens the new path; a wrong path is therefore reported at that moment, not here.
void TZuvMoteurSQLite::SetSource(const QString& source) {
    std::lock_guard verrou(scTransaction_);
    source_ = source;
    FermerConnexion();
}

// Returns the one shared connection, opening it when there is none. The engine owns it: a caller
// must not close it, nor keep the pointer beyond the call in which it was obtained, as TAppel may
// close it.
sqlite3* TZuvMoteurSQLite::Connexion() {
    std::lock_guard verrou(scTransaction_);
    if (db_)
        return db_;
    const QString chemin = QString(source_).replace(u'\\', u'/');
    sqlite3* db = nullptr;
    jet::PreparerBibliothequeSQLite();
    // Opened without SQLITE_OPEN_CREATE: a missing file is an error and does not give a new empty
    // base.
    const int rc =
        sqlite3_open_v2(QFile::encodeName(chemin).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite usually hands back a connection even when the opening fails. It carries the message,
    // which is copied before the connection is closed.
    if (rc != SQLITE_OK) {
        const QString message =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw ESQLite(QStringLiteral("%1 (%2)").arg(message, chemin), rc);
    }
    // The callers' Jet SQL writes its literals between double quotes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
    // With both settings on, a name between double quotes that matches no column is read as a
    // string, in queries as well as in definitions.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);
    // Another process writing the file is waited for, up to the engine's time-out.
    sqlite3_busy_timeout(db, MillisecondesTimeOut(TimeOut()));
    // Stored only once the connection is configured, so a failed opening leaves db_ null and the
    // next call tries again. The new generation_ makes RecupererEnregistrements prepare its
    // statements again.
    db_ = db;
    ++generation_;
    return db_;
}

// With no open connection there is nothing to do, because Connexion applies the current time-out
// when it opens.
void TZuvMoteurSQLite::AppliquerTimeOut(int millisecondes) {
    std::lock_guard verrou(scTransaction_);
    if (db_)
        sqlite3_busy_timeout(db_, millisecondes);
}

void TZuvMoteurSQLite::OuvrirConnexion() {
    Connexion();
}

void TZuvMoteurSQLite::FermerConnexion() {
    std::lock_guard verrou(scTransaction_);
    if (!db_)
        return;
    // Statements still prepared by reference datasets keep the connection until they go.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void TZuvMoteurSQLite::DebutBlocTransactionnel() {
    TAppel appel(*this, false);
    // The block is marked active before BEGIN and unmarked if BEGIN fails. IMMEDIATE takes the
    // write lock at once, so a file held by another writer is reported here and not at the first
    // write of the block.
    ActiverBlocTransactionnel();
    try {
        executerTexte(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        DesactiverBlocTransactionnel();
        throw;
    }
}

void TZuvMoteurSQLite::FinBlocTransactionnel() {
    TAppel appel(*this, true);
    // Declared after appel, hence destroyed before it: the block is no longer active when the
    // destructor of TAppel decides whether to close the connection.
    const auto fin = qScopeGuard([this] { DesactiverBlocTransactionnel(); });
    // Autocommit on means that no transaction is open, for instance because SQLite already rolled
    // it back after an error. COMMIT would then fail, so there is nothing to do.
    if (!db_ || sqlite3_get_autocommit(db_))
        return;
    try {
        executerTexte(QStringLiteral("COMMIT"));
    } catch (...) {
        // A COMMIT that fails, for instance on a busy file, can leave the transaction open. It is
        // rolled back so that the next statements do not run inside it, and the first error is the
        // one passed on.
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void TZuvMoteurSQLite::AnnulerBlocTransactionnel() noexcept {
    // Takes the lock without a TAppel, so this call does not close the connection. The result of
    // ROLLBACK is ignored because the method must not throw.
    std::lock_guard verrou(scTransaction_);
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    DesactiverBlocTransactionnel();
}

void TZuvMoteurSQLite::AdapterRequete(QString& requete) {
    AdapterRequeteSQLite(requete);
    DialecteSQLite::Adapter(requete);
    // Columns of two tables that share a name both come back, as on the other engines.
    if (PremierMot(requete) == u"SELECT")
        AliaserColonnesHomonymes(requete);
}

// The "::" selects the free function of the same name; without it the method would call itself
// without end. TOP is turned into LIMIT last, on text the dialect chain has already rewritten.
void TZuvMoteurSQLite::AdapterRequeteGeneree(QString& requete) {
    ::AdapterRequeteGeneree(requete);
    DialecteSQLite::Adapter(requete);
    RemplacerTopParLimit(requete);
}

QString TZuvMoteurSQLite::ValeurDateHeure(double dateHeure, int annee, int mois, int jour) {
    VerifierDateAdmise(dateHeure);
    // Same rounding and same cap as texteDateSQLite, so that a literal and a bound key give the
    // same text for the same instant.
    const double fraction = std::fabs(dateHeure - std::trunc(dateHeure));
    const QTime t =
        QTime::fromMSecsSinceStartOfDay(int(std::min(86399999.0, std::round(fraction * 86400000.0))));
    const bool sansHeure = t.hour() == 0 && t.minute() == 0 && t.second() == 0;
    auto deux = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString heure = deux(t.hour()) + u':' + deux(t.minute()) + u':' + deux(t.second());
    // A date of 0/0/0 means a time alone: 0.75 gives DATETIME('18:00:00') and midnight gives 0.
    // With 2024, 1, 2 the same fraction gives DATETIME('2024-01-02 18:00:00').
    if (annee == 0 && mois == 0 && jour == 0)
        return sansHeure ? QStringLiteral("0") : QStringLiteral("DATETIME('%1')").arg(heure);
    return QStringLiteral("DATETIME('%1-%2-%3 %4')")
        .arg(annee, 4, 10, QLatin1Char('0'))
        .arg(deux(mois), deux(jour), heure);
}

// ---------------------------------------------------------------------------------------------
// Statements

void TZuvMoteurSQLite::executerTexte(const QString& sql) {
    // Runs the statements of the text one after the other and discards the rows they return. When
    // one fails, those before it have already taken effect, so a sequence that must be all or
    // nothing goes through dansUnePointDeSauvegarde.
    std::lock_guard verrou(scTransaction_);
    sqlite3* db = Connexion();
    const QByteArray texte = sql.toUtf8();
    const char* p = texte.constData();
    const char* const fin = p + texte.size();
    // Stays at -1 when the text holds no statement or when its first one fails.
    lignesAffectees_ = -1;
    while (p < fin) {
        sqlite3_stmt* s = nullptr;
        const char* reste = nullptr;
        // Positions and lengths are counted in UTF-8 bytes. reste points into texte, just after
        // the statement prepared, which is why texte has to live as long as the loop.
        const int rc = sqlite3_prepare_v2(db, p, int(fin - p), &s, &reste);
        if (rc != SQLITE_OK)
            erreurSQLite(db, rc);
        if (!s)
            break; // blanks or comments only
        p = reste;
        int pas;
        // Stepped to the end even when rows come back, since a statement abandoned midway would
        // not be complete.
        while ((pas = sqlite3_step(s)) == SQLITE_ROW) {
        }
        // Finalized before the error is raised, so that no statement is left holding a lock on the
        // file. The message remains available, as finalizing reports the same failure on the
        // connection.
        sqlite3_finalize(s);
        if (pas != SQLITE_DONE)
            erreurSQLite(db, pas);
        lignesAffectees_ = sqlite3_changes(db);
    }
}

template <class F> void TZuvMoteurSQLite::dansUnePointDeSauvegarde(F&& action) {
    // A savepoint can be opened inside a transaction block, where BEGIN would be refused; outside
    // one it acts as a transaction of its own. Since names may repeat, a nested use refers to the
    // innermost savepoint.
    executerTexte(QStringLiteral("SAVEPOINT zuv_moteur_sqlite"));
    try {
        action();
    } catch (...) {
        try {
            // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE has to follow.
            executerTexte(QStringLiteral("ROLLBACK TO zuv_moteur_sqlite; RELEASE zuv_moteur_sqlite"));
        } catch (const std::exception& e) {
            // A failure of the rollback is only logged: the exception that reaches the caller is
            // the one raised by the action.
            EcrireLigneErreur(QStringLiteral("TZuvMoteurSQLite : ") + MessageException(e));
        }
        throw;
    }
    executerTexte(QStringLiteral("RELEASE zuv_moteur_sqlite"));
}

void TZuvMoteurSQLite::EnvoyerRequete(const QString& requete) {
    TAppel appel(*this, false);
    executerTexte(requete);
}

void TZuvMoteurSQLite::marquerTableModifiee(const QString& table) {
    // Names are kept in upper case, so one table written in two ways is listed once. An empty name
    // is ignored.
    const QString t = table.toUpper();
    if (t.isEmpty() || ListeTablesModifie.contains(t))
        return;
    if (ZuvDataBaseReliee)
        ZuvDataBaseReliee->RafraichirBaseDeDonnees = true;
    ListeTablesModifie.append(t);
    ListeTablesModifie.sort();
}

void TZuvMoteurSQLite::oublierTable(const QString& table) {
    // A dropped table must leave the waiting list, or Rafraichir would try to read a table that no
    // longer exists. The cached indexes and structures go with it.
    ListeTablesModifie.removeAll(table.toUpper());
    if (ZuvDataBaseReliee) {
        ZuvDataBaseReliee->SupprimerTableIndexEnCache(table);
        ZuvDataBaseReliee->SupprimerStructureTable(table.toUpper());
        ZuvDataBaseReliee->SupprimerStructureIndex(table.toUpper());
    }
}

// Returns the statement to execute. Example: CREATE INDEX I ON Clients (Nom) gives CREATE INDEX
// CLIENTS_I ON Clients (Nom), because SQLite wants index names unique in the whole base and not
// per table. An empty result means that the work is already done, by rebuilding the table.
QString TZuvMoteurSQLite::creerIndex(const QString& sql) {
    const QString texte = texteSurUneLigne(sql);
    const bool unique = texte.startsWith(QStringLiteral("CREATE UNIQUE INDEX"), Qt::CaseInsensitive);
    const QString prefixe = unique ? QStringLiteral("CREATE UNIQUE INDEX") : QStringLiteral("CREATE INDEX");
    QString reste = Rogner(QStringView(texte).mid(prefixe.size()));
    QString siAbsent;
    if (reste.startsWith(QStringLiteral("IF NOT EXISTS "), Qt::CaseInsensitive)) {
        siAbsent = QStringLiteral(" IF NOT EXISTS");
        // 14 is the length of "IF NOT EXISTS " with its final blank.
        reste = Rogner(QStringView(reste).mid(14));
    }
    const QStringList mots = motsDeTete(reste);
    if (mots.isEmpty())
        return sql;
    const QString nom = sansGuillemets(mots.first());
    // What follows the index name, such as "ON T (A)". It has no word TABLE, so tableTouchee takes
    // the one after ON.
    const QString queue = Rogner(QStringView(reste).mid(mots.first().size()));
    const QString table = tableTouchee(queue);
    const qsizetype ouvrante = queue.indexOf(u'(');
    if (!queue.startsWith(QStringLiteral("ON"), Qt::CaseInsensitive) || table.isEmpty() || ouvrante < 0)
        return sql; // SQLite reports what is wrong
    // SQLite cannot add a primary key to an existing table, so the table is made again with the
    // key in its definition.
    if (texte.contains(QStringLiteral("WITH PRIMARY"), Qt::CaseInsensitive)) {
        reconstruireAvecClePrimaire(table, nom, entreParentheses(queue, ouvrante));
        return QString();
    }
    return prefixe + siAbsent + u' ' + identifiant(table.toUpper() + u'_' + nom) + u' ' + queue;
}

void TZuvMoteurSQLite::reconstruireAvecClePrimaire(const QString& table, const QString& nomIndex,
                                                   const QString& colonnes) {
    sqlite3* db = Connexion();
    const QString nonVide =
        QStringLiteral("Impossible de créer la clé primaire sur une table non vide ou avec d'autres indexes");
    // Dropping the table would lose its rows, so it has to be empty. This cursor, like the two in
    // the blocks below, is finalized before the DROP, which SQLite refuses while a statement is
    // still reading.
    if (TCurseur q(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(citer(table))); q.suivante())
        throw TZuvDALException(nonVide);
    // The table's other indexes and triggers, made again on the new table.
    QString autres;
    {
        // Indexes whose sql is NULL are those SQLite makes by itself for UNIQUE constraints; they
        // come back with the table's definition.
        TCurseur q(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE "
                                      "AND type IN ('index', 'trigger') AND sql IS NOT NULL"));
        q.lier(1, table);
        while (q.suivante())
            if (const QString s = Rogner(q.texte(0)); !s.isEmpty())
                autres += s + u';';
    }
    QString definition;
    {
        TCurseur q(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE "
                                      "AND type = 'table'"));
        q.lier(1, table);
        if (q.suivante())
            definition = Rogner(q.texte(0));
    }
    // A table has one primary key at most. The words are looked for anywhere in the definition,
    // with runs of blanks reduced so that "PRIMARY   KEY" is found as well.
    if (definition.isEmpty() || texteSurUneLigne(definition)
                                    .simplified()
                                    .contains(QStringLiteral("PRIMARY KEY"), Qt::CaseInsensitive))
        throw TZuvDALException(QStringLiteral("Impossible de créer l'index primaire"));
    // The constraint is inserted in place of the last parenthesis. A definition that ends
    // otherwise, such as one with WITHOUT ROWID, cannot take it that way and is refused.
    if (!definition.endsWith(u')'))
        throw TZuvDALException(nonVide);
    definition.chop(1);
    definition += QStringLiteral(", CONSTRAINT \"%1\" PRIMARY KEY(%2));")
                      .arg(QString(nomIndex).replace(u'"', QStringLiteral("\"\"")), colonnes);
    // One transaction: a failure leaves the table as it was.
    dansUnePointDeSauvegarde([&] {
        // The new table takes the same name, so the old one goes first; the indexes and triggers
        // come last, since they need the new table.
        executerTexte(QStringLiteral("DROP TABLE ") + citer(table));
        executerTexte(definition + autres);
    });
}

void TZuvMoteurSQLite::ExecuterSQL(TZuvDataSet* ds, const QString& requete, bool creerChampsPersistants,
                                   bool forcerAdapterRequete, bool, bool) {
    TAppel appel(*this, true);
    Tracer(QStringLiteral("TZuvMoteurSQLite.ExecuterSQL"), requete);
    const QString mot = PremierMot(requete);
    QString sql = requete;
    // A table dataset or a modifiable query goes through as written unless the adaptation is
    // forced. The kind of statement was read from the text before adaptation.
    if ((ds && !ds->EstTable() && !ds->RequeteModifiable()) || forcerAdapterRequete)
        AdapterRequete(sql);
    if (ModeTrace) {
        QString t = sql;
        while (!t.isEmpty() && t.back().isSpace())
            t.chop(1);
        Tracer(QStringLiteral("TZuvMoteurSQLite.ExecuterSQL (adaptée au moteur)"), t);
    }
    const QString tableDataSet = ds ? ds->NomTable(true) : QString();
    if (mot == u"SELECT") {
        if (!ds)
            throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
        // AlimenterDataSet takes the text from this member, so it must be set before the call
        // below. A SELECT without a dataset has nowhere to put its rows and raises.
        sqlCourante_ = sql;
        AlimenterDataSetSansEvenements(*ds, creerChampsPersistants);
    } else if (mot == u"UPDATE" || mot == u"DELETE") {
        executerTexte(sql);
    } else if (mot == u"INSERT") {
        executerTexte(sql);
        // The new number is written back into the row being edited. It is skipped when the dataset
        // is closed, when it is neither inserting nor editing, or when ChampAutoIncForce is set.
        if (ds && !ds->ChampAutoInc.isEmpty() && ds->Active() && !ds->ChampAutoIncForce &&
            (ds->State() == dsInsert || ds->State() == dsEdit)) {
            if (TField* f = ds->FindField(ds->ChampAutoInc))
                EcrireValeurCompteur(*f, nouvelAutoInc(tableDataSet, f->FieldName()));
        }
    } else if (mot == u"CREATE" || mot == u"DROP" || mot == u"ALTER") {
        // The table the statement names (the dataset's when it names none).
        QString table = tableTouchee(requete);
        // The name was read from the statement as received, because the adapted DROP INDEX no
        // longer says ON T.
        if (table.isEmpty())
            table = tableDataSet;
        const QString texte = Rogner(sql);
        if (mot == u"DROP" && sql.contains(QStringLiteral(" TABLE "), Qt::CaseInsensitive)) {
            // The table the statement names is dropped, whatever dataset it is sent through.
            executerTexte(sql);
            oublierTable(table);
            return;
        }
        if (texte.startsWith(QStringLiteral("CREATE INDEX"), Qt::CaseInsensitive) ||
            texte.startsWith(QStringLiteral("CREATE UNIQUE INDEX"), Qt::CaseInsensitive)) {
            sql = creerIndex(texte);
        } else if (mot == u"DROP" && !table.isEmpty()) {
            // DROP INDEX I ON T drops the index as this engine stores it ("T_I").
            const QString index = sansGuillemets(motApres(motsDeTete(requete), u"INDEX"));
            // Example: DROP INDEX I ON Clients looks for CLIENTS_I. If it is found, its stored
            // name is dropped; otherwise the adapted statement runs with the name as given. The
            // cursor ends with this branch, before the DROP runs.
            TCurseur q(Connexion(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                                   "AND name = ?1 COLLATE NOCASE"));
            q.lier(1, table.toUpper() + u'_' + index);
            if (!index.isEmpty() && q.suivante())
                sql = QStringLiteral("DROP INDEX ") + citer(q.texte(0));
        }
        // Empty when creerIndex has already rebuilt the table with its primary key. The table is
        // marked as changed in that case too.
        if (!sql.isEmpty())
            executerTexte(sql);
        marquerTableModifiee(table);
    } else {
        throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
    }
}

qint64 TZuvMoteurSQLite::nouvelAutoInc(const QString& table, const QString& champ) {
    std::lock_guard verrou(scTransaction_);
    sqlite3* db = Connexion();
    // SQLite keeps this number per connection and the next insertion replaces it, so it has to be
    // read under the lock of the insertion and before the connection closes.
    const qint64 ligne = sqlite3_last_insert_rowid(db);
    // A comma means a list of tables, in which the field's row cannot be looked up; the rowid is
    // then the answer.
    if (table.isEmpty() || champ.isEmpty() || table.contains(u','))
        return ligne;
    // The field's value in the row just inserted (the rowid itself when the field is its alias).
    TCurseur q(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(citer(champ), citer(table)));
    q.lier(1, ligne);
    // If the row is not found or the field holds something other than an integer, the rowid is
    // returned instead.
    if (q.suivante() && sqlite3_column_type(q.instruction(), 0) == SQLITE_INTEGER)
        return sqlite3_column_int64(q.instruction(), 0);
    return ligne;
}

qint64 TZuvMoteurSQLite::ExecuterSQLInsert(TZuvDataSet* ds, const QString& requete, bool renvoyerAutoInc) {
    // Passes false, but the nested ExecuterSQL asks for closing; that waits for the end of this
    // call, after nouvelAutoInc has read its value.
    TAppel appel(*this, false);
    Tracer(QStringLiteral("TZuvMoteurSQLite.ExecuterSQLInsert"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    ExecuterSQL(ds, sql, false, false, false, false);
    // -1 stands for "not asked for", when the caller does not want the new number.
    if (!renvoyerAutoInc)
        return -1;
    // Read under the same lock, on the same connection, before it may close.
    const QString table = ds ? ds->NomTable(true) : QString();
    const QString champ =
        ZuvDataBaseReliee && !table.isEmpty() ? ZuvDataBaseReliee->ObtenirChampAutoInc(table) : QString();
    return nouvelAutoInc(table, champ);
}

void TZuvMoteurSQLite::ViderTable(const QString& table) {
    TAppel appel(*this, false);
    executerTexte(QStringLiteral("DELETE FROM ") + citer(table));
}

// ---------------------------------------------------------------------------------------------
// Tables

bool TZuvMoteurSQLite::BaseDeDonneesExiste(const QString& nomBase) {
    return QFileInfo(QString(nomBase).replace(u'\\', u'/')).isFile();
}

void TZuvMoteurSQLite::ObtenirListeTables(QStringList& liste) {
    TAppel appel(*this, false);
    liste.clear();
    // The underscore is a wildcard for LIKE, hence the escape: "sqlite_sequence" is left out,
    // while a user table named "sqlitedata" is listed.
    TCurseur q(Connexion(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (q.suivante())
        liste << q.texte(0);
}

bool TZuvMoteurSQLite::TableExiste(const QString& table) {
    TAppel appel(*this, false);
    // SQLite ignores case in table names, but a plain comparison on sqlite_master does not; NOCASE
    // brings the two into line.
    TCurseur q(
        Connexion(),
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    q.lier(1, table);
    return q.suivante();
}

void TZuvMoteurSQLite::CreerTable(bool ajouterIndex, TZuvDataSet& source, TZuvDataSet& destination) {
    TAppel appel(*this, true);
    Tracer(QStringLiteral("TZuvMoteurSQLite.CreerTable"));
    const QString table = destination.NomTable(false);
    QStringList colonnes;
    // The field definitions are preferred; the fields themselves serve only when there are none. A
    // field type unknown to typeSQLite raises before anything is created.
    if (!source.FieldDefs.empty()) {
        for (const TFieldDef& d : source.FieldDefs)
            colonnes << citer(d.Name) + u' ' + typeSQLite(d.DataType, d.Size);
    } else {
        for (int i = 0; i < source.FieldCount(); ++i) {
            const TField* f = source.Fields(i);
            colonnes << citer(f->FieldName()) + u' ' + typeSQLite(f->DataType(), f->Size());
        }
    }
    if (colonnes.isEmpty())
        throw TZuvDALException(
            QStringLiteral("Aucun champ n'a été indiqué pour la création de la table \"%1\" !").arg(table));
    if (TableExiste(table))
        throw TZuvDALException(QStringLiteral("Table: \"%1\" existe déjà !").arg(table));
    // Turns a key list such as "A; B" into "[A],[B]".
    auto champs = [](const QString& liste) {
        QStringList noms;
        for (const QString& c : liste.split(u';', Qt::SkipEmptyParts))
            noms << citer(c.trimmed());
        return noms.join(u',');
    };
    QString cle;
    QStringList index;
    if (ajouterIndex) {
        for (const TIndexDef& ix : source.IndexDefs) {
            // The primary key goes into CREATE TABLE itself. Only the first one found is used; a
            // further index marked primary is skipped and does not become an ordinary index.
            if (ix.Options & ixPrimary) {
                if (cle.isEmpty())
                    cle = QStringLiteral(", CONSTRAINT \"%1\" PRIMARY KEY (%2)")
                              .arg(QString(ix.Name).replace(u'"', QStringLiteral("\"\"")), champs(ix.Fields));
                continue;
            }
            // Same "TABLE_INDEX" naming as creerIndex; lireIndex takes the prefix off again and
            // ExecuterSQL relies on it for DROP INDEX.
            index << QStringLiteral("%1 %2 ON %3 (%4)")
                         .arg(ix.Options & ixUnique ? QStringLiteral("CREATE UNIQUE INDEX")
                                                    : QStringLiteral("CREATE INDEX"),
                              citer(table.toUpper() + u'_' + ix.Name), citer(table), champs(ix.Fields));
        }
    }
    QString creation = QStringLiteral("CREATE TABLE %1 (%2%3);").arg(citer(table), colonnes.join(u','), cle);
    // The TEXT of a memo becomes a VARCHAR without length here, which typeDeclare still reads back
    // as a memo.
    DialecteSQLite::AdapterTypesColonnes(creation);
    // The table and its indexes together: a refused index leaves no table behind.
    dansUnePointDeSauvegarde([&] {
        executerTexte(creation);
        for (const QString& i : index)
            executerTexte(i);
    });
    marquerTableModifiee(table);
}

void TZuvMoteurSQLite::DetruireTable(TZuvDataSet& ds) {
    TAppel appel(*this, true);
    Tracer(QStringLiteral("TZuvMoteurSQLite.DetruireTable"));
    const QString table = ds.NomTable(false);
    // Destroying a table that does not exist is accepted and does nothing.
    if (!TableExiste(table))
        return;
    executerTexte(QStringLiteral("DROP TABLE ") + citer(table));
    oublierTable(table);
}

void TZuvMoteurSQLite::Rafraichir() {
    TAppel appel(*this, false);
    // An open connection is replaced by a new one, which also changes generation_: reference
    // datasets will prepare their statements again.
    if (db_) {
        FermerConnexion();
        Connexion();
    }
    while (!ListeTablesModifie.isEmpty()) {
        const QString table = ListeTablesModifie.first();
        if (ZuvDataBaseReliee) {
            sqlite3* db = Connexion();
            // Fields: declared types (the first row's value for a column without one); the
            // rowid's alias is the auto-increment field.
            ZuvDataBaseReliee->SupprimerStructureTable(table);
            struct Colonne {
                QString nom, type;
                int cle;
            };
            std::vector<Colonne> colonnes;
            {
                TCurseur q(db, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1)"));
                q.lier(1, table);
                while (q.suivante())
                    colonnes.push_back({q.texte(0), q.texte(1), sqlite3_column_int(q.instruction(), 2)});
            }
            const auto nbCles =
                std::count_if(colonnes.begin(), colonnes.end(), [](const Colonne& c) { return c.cle > 0; });
            // Filled with nulls, so in an empty table a column without declared type becomes a
            // memo.
            std::vector<QVariant> valeurs(colonnes.size());
            if (!colonnes.empty()) {
                // valeurs[i] is matched with colonnes[i] by position: this relies on SELECT *
                // giving the columns in the order of table_info.
                TCurseur premiere(db, QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(citer(table)));
                if (premiere.suivante())
                    valeurs = lireLigne(premiere.instruction());
            }
            for (size_t i = 0; i < colonnes.size(); ++i) {
                int taille = 0;
                TFieldType type = typeDeclare(colonnes[i].type, taille);
                if (type == ftUnknown)
                    type = typeValeur(i < valeurs.size() ? valeurs[i] : QVariant());
                // SQLite makes a column the alias of the rowid, and so numbers it, when it is the
                // whole key and its type is exactly INTEGER. "Id INTEGER PRIMARY KEY" gives
                // ftAutoInc; "Id INT PRIMARY KEY" or a key of two columns does not.
                if (nbCles == 1 && colonnes[i].cle > 0 &&
                    colonnes[i].type.compare(u"INTEGER", Qt::CaseInsensitive) == 0)
                    type = ftAutoInc;
                else if (type == ftCurrency)
                    type = ftFloat; // the structure has no currency type
                else if (type == ftBlob)
                    continue; // nor a binary one
                ZuvDataBaseReliee->AjouterStructureTable(table, colonnes[i].nom.toUpper(), taille, type, true,
                                                         false);
            }
            lireIndex(table);
        }
        // Removed once the table has been read, so that an exception leaves it in the list for the
        // next refresh.
        ListeTablesModifie.removeFirst();
    }
    if (ZuvDataBaseReliee) {
        ZuvDataBaseReliee->RafraichirBaseDeDonnees = false;
        ZuvDataBaseReliee->FermerDataSetsRelies();
    }
}

void TZuvMoteurSQLite::lireIndex(const QString& table) {
    ZuvDataBaseReliee->SupprimerStructureIndex(table);
    // Returns the table's own row and those of its indexes. An index SQLite made by itself has no
    // sql, hence no parenthesis, and is passed over below.
    TCurseur q(Connexion(), QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                           "WHERE tbl_name = ?1 COLLATE NOCASE"));
    q.lier(1, table);
    const QString prefixe = table.toUpper() + u'_';
    while (q.suivante()) {
        const QString genre = q.texte(0);
        const QString sql = texteSurUneLigne(q.texte(3));
        const qsizetype ouvrante = sql.indexOf(u'(');
        if (ouvrante < 0)
            continue;
        QString colonnes, tri;
        if (genre == u"index") {
            QString prop;
            if (sql.startsWith(QStringLiteral("CREATE UNIQUE INDEX"), Qt::CaseInsensitive))
                prop = QStringLiteral("U");
            else if (sql.startsWith(QStringLiteral("CREATE INDEX"), Qt::CaseInsensitive))
                prop = QStringLiteral("D");
            else
                continue;
            // The name this engine stored, without its table prefix.
            QString nom = q.texte(1);
            // Example: CLIENTS_I on the table Clients becomes I. A name without the prefix is kept
            // whole.
            if (const qsizetype p = nom.indexOf(prefixe, 0, Qt::CaseInsensitive); p >= 0)
                nom = nom.mid(p + prefixe.size());
            lireColonnes(entreParentheses(sql, ouvrante), colonnes, tri);
            ZuvDataBaseReliee->AjouterStructureIndex(table, nom, prop, tri, colonnes);
        } else if (genre == u"table") {
            // The primary key: a table constraint "[CONSTRAINT name] PRIMARY KEY (...)" or a
            // column declared "... PRIMARY KEY".
            for (const QString& element :
                 ArgumentsAppel(entreParentheses(sql, ouvrante), TFormeLitteraux::Jet)) {
                // One element of the table's definition: a column or a constraint. Elements that
                // do not mention PRIMARY KEY are passed over.
                const QString simple = element.simplified();
                const qsizetype pk = simple.indexOf(QStringLiteral("PRIMARY KEY"), 0, Qt::CaseInsensitive);
                if (pk < 0)
                    continue;
                const QStringList mots = motsDeTete(simple);
                QString nom;
                // Example: CONSTRAINT "I" PRIMARY KEY (A) gives the words CONSTRAINT, "I",
                // PRIMARY, KEY, hence the name I. Without that word the key is called PrimaryKey.
                for (int i = 0; nom.isEmpty() && i + 1 < mots.size(); ++i)
                    if (mots[i].compare(u"CONSTRAINT", Qt::CaseInsensitive) == 0)
                        nom = sansGuillemets(mots[i + 1]);
                if (nom.isEmpty())
                    nom = QStringLiteral("PrimaryKey");
                // Tells a table constraint, which lists its columns after the words, from a column
                // declaration, which starts with the column's own name.
                const bool contrainte = mots.first().compare(u"CONSTRAINT", Qt::CaseInsensitive) == 0 ||
                                        mots.first().compare(u"PRIMARY", Qt::CaseInsensitive) == 0;
                if (contrainte) {
                    const qsizetype o = simple.indexOf(u'(', pk);
                    if (o < 0)
                        continue;
                    lireColonnes(entreParentheses(simple, o), colonnes, tri);
                } else {
                    // 11 is the length of "PRIMARY KEY". Example: "Id INTEGER PRIMARY KEY DESC"
                    // passes "Id DESC" to lireColonnes, which gives the column Id with the sort
                    // code "D;".
                    const QString suite = simple.mid(pk + 11).simplified();
                    lireColonnes(mots.first() + (suite.startsWith(QStringLiteral("DESC"), Qt::CaseInsensitive)
                                                     ? QStringLiteral(" DESC")
                                                     : QString()),
                                 colonnes, tri);
                }
                ZuvDataBaseReliee->AjouterStructureIndex(table, nom, QStringLiteral("P"), tri, colonnes);
                // A table has only one primary key, so the other elements need not be examined.
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Rows

int TZuvMoteurSQLite::chargerLignes(TZuvDataSet& ds, const QString& sql, bool creerChampsPersistants,
                                    int maxLignes) {
    // Loads the result into the dataset and returns the number of rows added. A negative maxLignes
    // means no limit: rows are then copied as they are read. Otherwise exceeding the limit raises
    // before the dataset is touched.
    TAppel appel(*this, false);
    QElapsedTimer chrono;
    chrono.start();
    TCurseur q(Connexion(), sql);
    // The first step comes before the fields are created, because typeValeur needs a sample row;
    // an error in the query also shows while the dataset is still unchanged.
    bool ligne = q.suivante();
    if (ModeTrace)
        Tracer(QStringLiteral("TZuvMoteurSQLite.CreerSQLiteAlimentation (tps ouverture TLiteQuery)"),
               FormaterDuree(chrono.elapsed()));
    // A bounded load reads its rows before copying any.
    std::vector<std::vector<QVariant>> tampon;
    if (maxLignes >= 0) {
        for (; ligne; ligne = q.suivante()) {
            tampon.push_back(lireLigne(q.instruction()));
            // With a limit of 1, a second row is enough to raise; the rest of the result is not
            // read.
            if (int(tampon.size()) > maxLignes)
                throw TZuvDALException(QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
        }
        // No row: the dataset is not even opened.
        if (tampon.empty())
            return 0;
    }
    const int nbColonnes = q.colonnes();
    // An unbounded result without rows gets a row of nulls of the right width, since the loop
    // below reads a sample for any column without declared type.
    std::vector<QVariant> courante =
        maxLignes >= 0 ? tampon.front()
                       : (ligne ? lireLigne(q.instruction()) : std::vector<QVariant>(size_t(nbColonnes)));

    TZuvDataBase* base = ds.DataBase() ? ds.DataBase() : ZuvDataBaseReliee;
    if (creerChampsPersistants && !ds.Active()) {
        for (int i = 0; i < nbColonnes; ++i) {
            const QString nom = q.nom(i);
            // Fields already present keep their definition. This also stops a second column of the
            // same name from creating a second field.
            if (ds.FindField(nom))
                continue;
            int taille = 0;
            TFieldType type = typeDeclare(q.typeDeclare(i), taille);
            if (type == ftUnknown)
                type = typeValeur(courante[size_t(i)]);
            // NOT NULL as the column's table declares it.
            int nonNul = 0, cle = 0, autoInc = 0;
            // Both names are null for a computed column, which is then not marked as required.
            // SQLite offers these functions only when built with its column metadata option.
            const char* tableOrigine = sqlite3_column_table_name(q.instruction(), i);
            const char* colonneOrigine = sqlite3_column_origin_name(q.instruction(), i);
            if (tableOrigine && colonneOrigine)
                sqlite3_table_column_metadata(Connexion(), sqlite3_column_database_name(q.instruction(), i),
                                              tableOrigine, colonneOrigine, nullptr, nullptr, &nonNul, &cle,
                                              &autoInc);
            // A key column is not marked required: an INTEGER PRIMARY KEY left null gets its
            // number from SQLite. Memos and binary fields are not marked either.
            const bool requis = nonNul && !cle && type != ftWideMemo && type != ftBlob;
            if (base) {
                base->CreerChamp(ds, type, nom, nom, taille, true, requis);
            } else {
                // Without a database object to create the field, a string longer than 255 becomes
                // a memo of size 0: VARCHAR(300) gives ftWideMemo, VARCHAR(255) stays a string.
                const bool memo = type == ftString && taille > 255;
                ds.CreerChamp(nom, memo ? ftWideMemo : type, memo ? 0 : taille)->Required = requis;
            }
        }
    }
    if (!ds.Active())
        ds.Open();

    // Each dataset field takes the value of the result column of the same name.
    std::vector<std::pair<TField*, int>> mappage;
    for (int k = 0; k < std::min(ds.FieldCount(), 1024); ++k) {
        TField* f = ds.Fields(k);
        // Fields that hold no stored data, such as calculated ones, take nothing from the result.
        if (f->FieldKind() != fkData)
            continue;
        // The first column with the field's name is the one used, and the column numbers are found
        // once instead of for each row.
        for (int i = 0; i < nbColonnes; ++i)
            if (f->FieldName().compare(q.nom(i), Qt::CaseInsensitive) == 0) {
                mappage.emplace_back(f, i);
                break;
            }
    }
    ds.DisableControls();
    // The guard turns the controls on again even when a conversion raises in the middle of the
    // loading.
    const auto affichage = qScopeGuard([&ds] { ds.EnableControls(); });
    int lignes = 0;
    size_t rang = 0;
    // One loop for both modes: with a limit the rows come from tampon, otherwise from the cursor.
    // The row copied into courante above served as a sample only; here reading starts again at the
    // first one.
    while (maxLignes >= 0 ? rang < tampon.size() : ligne) {
        if (maxLignes >= 0)
            courante = std::move(tampon[rang++]);
        ds.Append();
        for (const auto& [f, i] : mappage) {
            try {
                f->EcrireValeur(
                    ValeurDepuisVariant(f->DataType(), valeurPourChamp(courante[size_t(i)], ds, *f)));
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                // Drops the row being filled; the rows posted before it stay in the dataset. The
                // new exception names the column and keeps the original message. EAbort goes
                // through unwrapped.
                ds.Cancel();
                throw TZuvDALException(QStringLiteral("Erreur de conversion pour le champ \"%1\"\r\n%2")
                                           .arg(q.nom(i), MessageException(e)));
            }
        }
        ds.Post();
        ++lignes;
        // The statement is stepped only in unbounded mode, and the row is read only if there is
        // one: at the end of the result the columns hold no values.
        if (maxLignes < 0 && (ligne = q.suivante()))
            courante = lireLigne(q.instruction());
    }
    return lignes;
}

void TZuvMoteurSQLite::AlimenterDataSet(TZuvDataSet& ds, bool creerChampsPersistants) {
    // Works on a copy, so that sqlCourante_ keeps the text that ExecuterSQL stored.
    QString sql = sqlCourante_;
    AdapterRequeteGeneree(sql);
    chargerLignes(ds, sql, creerChampsPersistants);
}

void TZuvMoteurSQLite::RenseignerTableDetail(TZuvDataSet& ds, const QString& champsCle,
                                             const QVariantList& valeursCle) {
    // ChargerDetail prepares the query; the function given to it loads the rows without a limit
    // and without creating fields.
    ChargerDetail(ds, champsCle, valeursCle,
                  [this](TZuvDataSet& d, const QString& sql) { chargerLignes(d, sql, false); });
}

bool TZuvMoteurSQLite::ChargerEnregistrement(TZuvDataSet& ds, const QString& champsIndex,
                                             const QVariantList& valeurs) {
    TAppel appel(*this, false);
    const QStringList champs = champsIndex.split(u';', Qt::SkipEmptyParts);
    QStringList conditions;
    for (int i = 0; i < champs.size(); ++i) {
        const TField* f = ds.FieldByName(champs[i].trimmed());
        // A list of values shorter than the list of fields gives a null value here, not an access
        // beyond its end.
        const QVariant v = valeurs.value(i);
        QString texte;
        // A date may arrive as a day number in a double. It is turned into date text first,
        // because ValeurChamp expects text from which to write the literal.
        if ((f->DataType() == ftDate || f->DataType() == ftDateTime) && v.typeId() == QMetaType::Double) {
            TValeurChamp jour;
            jour.nul = false;
            jour.d = v.toDouble();
            texte = TexteDepuisValeur(ftDateTime, jour);
        } else {
            texte = ConvertirVariantEnChaine(v);
        }
        conditions << QStringLiteral("%1=%2").arg(NomChampMotReserve(f->FieldName()),
                                                  ValeurChamp(*f, texte, true));
    }
    QString sql = RequeteSelect(ds, QString(), false) + QStringLiteral(" WHERE ") +
                  conditions.join(QStringLiteral(" AND "));
    AdapterRequeteGeneree(sql);
    // True when exactly one row was loaded, false when none matches; several matching rows raise
    // in chargerLignes.
    return chargerLignes(ds, sql, false, 1) == 1;
}

std::unique_ptr<TDataSetReference>
TZuvMoteurSQLite::ObtenirDataSetReference(TZuvDataSet& ds, const QString& champsClePrimaire) {
    // Prepares one statement able to fetch NbEnregLecture rows by key, for repeated use by
    // RecupererEnregistrements. With the key A;B and 50 rows it is (A=:A1 AND B=:B1) OR (A=:A2 AND
    // B=:B2) and so on, 100 parameters in all.
    TAppel appel(*this, false);
    auto ref = std::make_unique<TDataSetReferenceSQLite>();
    for (const QString& c : champsClePrimaire.split(u';', Qt::SkipEmptyParts))
        ref->ChampsCle << c.trimmed();
    // Parameters ":<field><n>"; where two of them would be the same (fields A and A1) or a field
    // is not a plain name, ":P<k>_<n>".
    auto noms = [&](bool numerotes) {
        // The order matters: for the row n and the key field k, both counted from 0, the parameter
        // is at n * number of key fields + k. The groups below and RecupererEnregistrements use
        // this formula.
        QStringList liste;
        for (int n = 1; n <= NbEnregLecture; ++n)
            for (int k = 0; k < ref->ChampsCle.size(); ++k)
                liste << (numerotes ? QStringLiteral("P%1_%2").arg(k + 1).arg(n)
                                    : ref->ChampsCle[k] + QString::number(n));
        return liste;
    };
    ref->Parametres = noms(false);
    QStringList enMajuscules;
    for (const QString& p : ref->Parametres)
        enMajuscules << p.toUpper();
    // With the fields A and A1, row 11 of the first and row 1 of the second would both be named
    // A11. Losing a name on removing duplicates reveals this, and case differences are ignored in
    // the comparison.
    enMajuscules.removeDuplicates();
    if (enMajuscules.size() != ref->Parametres.size() ||
        !std::all_of(ref->ChampsCle.begin(), ref->ChampsCle.end(), estIdentifiant))
        ref->Parametres = noms(true);
    QStringList groupes;
    for (int n = 0; n < NbEnregLecture; ++n) {
        QStringList termes;
        for (int k = 0; k < ref->ChampsCle.size(); ++k)
            termes << QStringLiteral("%1=:%2").arg(identifiant(ref->ChampsCle[k]),
                                                   ref->Parametres[n * ref->ChampsCle.size() + k]);
        groupes << u'(' + termes.join(QStringLiteral(" AND ")) + u')';
    }
    ref->SQL = RequeteSelect(ds, QString(), false) + QStringLiteral(" WHERE ") +
               groupes.join(QStringLiteral(" OR "));
    AdapterRequeteGeneree(ref->SQL);
    // Prepared now, so that a wrong statement is reported at once.
    const QByteArray texte = ref->SQL.toUtf8();
    sqlite3* db = Connexion();
    const int rc = sqlite3_prepare_v2(db, texte.constData(), int(texte.size()), &ref->instruction_, nullptr);
    if (rc != SQLITE_OK)
        erreurSQLite(db, rc);
    // Records the connection the statement belongs to, so that RecupererEnregistrements can tell
    // when it has been replaced.
    ref->generation_ = generation_;
    return ref;
}

void TZuvMoteurSQLite::RecupererEnregistrements(TZuvDataSet& ds, TDataSetReference* reference, const QString&,
                                                const QStringList& valeurClesPrimaires) {
    auto* ref = dynamic_cast<TDataSetReferenceSQLite*>(reference);
    // A reference made by another kind of engine is ignored.
    if (!ref)
        return;
    TAppel appel(*this, false);
    // The rows of the previous read go first, so that a failure does not leave them looking like
    // the answer to the new keys.
    ref->Lignes.clear();
    ref->Courante = 0;
    try {
        sqlite3* db = Connexion();
        if (!ref->instruction_ || ref->generation_ != generation_) {
            // The connection was opened again since the statement was prepared.
            sqlite3_finalize(ref->instruction_);
            ref->instruction_ = nullptr;
            const QByteArray texte = ref->SQL.toUtf8();
            const int rc =
                sqlite3_prepare_v2(db, texte.constData(), int(texte.size()), &ref->instruction_, nullptr);
            if (rc != SQLITE_OK)
                erreurSQLite(db, rc);
            ref->generation_ = generation_;
        }
        sqlite3_stmt* s = ref->instruction_;
        // SQLite refuses to bind on a statement in progress, hence the reset. Clearing the
        // bindings sets the parameters to NULL, and a comparison with NULL is never true: with 3
        // keys given, the groups 4 to 50 match nothing.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        // Ends the reading on the way out, which releases the lock on the file while the statement
        // stays prepared for the next call.
        const auto reinitialisation = qScopeGuard([s] { sqlite3_reset(s); });
        const int nbCles = int(ref->ChampsCle.size());
        // Keys beyond NbEnregLecture are not read by this call, as the statement has no parameters
        // for them.
        const int nb = int(std::min<qsizetype>(valeurClesPrimaires.size(), NbEnregLecture));
        for (int n = 0; n < nb; ++n) {
            // One entry holds the values of one row's key, in the order of ChampsCle. A missing
            // part is bound as empty text.
            const QStringList parties = valeurClesPrimaires[n].split(kSeparateurValeurs);
            for (int k = 0; k < nbCles; ++k) {
                // SQLite includes the colon in the name of a parameter. An index of 0 means that
                // the statement has no such parameter, and it is passed over.
                const QByteArray nom = (u':' + ref->Parametres[n * nbCles + k]).toUtf8();
                if (const int indice = sqlite3_bind_parameter_index(s, nom.constData()); indice > 0)
                    lierCle(s, indice, ds.FindField(ref->ChampsCle[k]), parties.value(k));
            }
        }
        // Columns named after the first step, where SQLite has prepared the statement again for a
        // structure changed since.
        int rc = sqlite3_step(s);
        ref->Champs.clear();
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            ref->Champs << QString::fromUtf8(sqlite3_column_name(s, i));
        for (; rc == SQLITE_ROW; rc = sqlite3_step(s))
            ref->Lignes.push_back(lireLigne(s));
        if (rc != SQLITE_DONE)
            erreurSQLite(db, rc);
    } catch (const ESQLite&) {
        // Rows already read are dropped, so a partial result is never kept. The SQLite error is
        // reported through ErreurLectureTable with the statement and the table; exceptions of
        // other kinds pass through.
        ref->Lignes.clear();
        ErreurLectureTable(ref->SQL, ds.NomTable(false));
    }
}

QVariant TZuvMoteurSQLite::ObtenirValeurChamp(TZuvDataSet& ds, TDataSetReference* reference,
                                              int noZuvDataSetChamp, int noDataSetChamp) {
    auto* ref = dynamic_cast<TDataSetReferenceSQLite*>(reference);
    // Past the last row, or with a column or field number out of range, the answer is a null value
    // and not an error.
    if (!ref || ref->Eof() || noDataSetChamp < 0 || noDataSetChamp >= ref->FieldCount() ||
        noZuvDataSetChamp < 0 || noZuvDataSetChamp >= ds.FieldCount())
        return {};
    const std::vector<QVariant>& ligne = ref->Lignes[size_t(ref->Courante)];
    // The two numbers are independent: noDataSetChamp picks the value in the result row,
    // noZuvDataSetChamp the dataset field whose type governs the conversion. A conversion error
    // reaches the caller.
    return valeurPourChamp(ligne[size_t(noDataSetChamp)], ds, *ds.Fields(noZuvDataSetChamp));
}
