/*
 * Both ends of a translation from Jet SQL to SQLite SQL. Decouper cuts the statement into flat
 * tokens and raises on text it can't read; it builds no nesting. Once tokens sit in items, nested
 * by parentheses, the Est... tests recognise them and a level can be split at its commas and
 * joined again. Emettre then walks the tree and writes the text, and most differences of spelling
 * between the two dialects (names, TRUE, "/", dates) are settled only there. Nothing is shared
 * between calls but two constant word sets, so everything before emission sees tokens close to how
 * they were written.
 */
#include "platform/jet/JetJetons.h"
#include "platform/jet/JetComparaisons.h"
#include "platform/jet/JetDates.h"
#include "platform/jet/JetErreur.h"
#include "platform/jet/JetSqlite.h"
#include <QtCore/QStringList>

namespace jet {

// Does not return, so a caller may raise in a branch that gives no value. The error carries the
// whole statement, not only the piece that could not be read.
[[noreturn]] void ErreurSyntaxe(const QString& message, const QString& jet) {
    throw EJetStore(TCategorieJet::Syntaxe, message, 0, jet);
}

namespace {

// Letters are those of Unicode, so an accented name is one word. A digit can't begin a word: "2a"
// is cut into the number 2 and the word a.
bool DebutMot(QChar c) {
    return c.isLetter() || c == u'_';
}
// The "$" is taken after the first character, so that Left$ stays one word.
bool SuiteMot(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

// One pass from left to right: at the top of the loop, i is on the first character not yet
// consumed, and each branch must move it forward or raise, or the loop would not end.
QList<Jeton> Decouper(const QString& s) {
    QList<Jeton> r;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Entered with i on the opening mark, left with i just after the closing one. The marks are
    // not in the value returned.
    auto lireDelimite = [&](QChar fin, const QString& messageNonFerme) {
        QString v;
        ++i;
        for (;;) {
            if (i >= n)
                ErreurSyntaxe(messageNonFerme, s);
            if (s[i] == fin) {
                // A doubled closing mark stands for one character of the value: 'l''an' gives
                // l'an. Brackets have no such escape: the first "]" ends the name.
                if (fin != u']' && i + 1 < n && s[i + 1] == fin) {
                    v += fin;
                    i += 2;
                    continue;
                }
                ++i;
                return v;
            }
            v += s[i++];
        }
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'[') {
            r.append({TJeton::Nom,
                      lireDelimite(u']', QStringLiteral("Crochet fermant manquant dans l'instruction SQL.")),
                      0});
        } else if (c == u'`') {
            r.append({TJeton::Nom,
                      lireDelimite(u'`', QStringLiteral("Nom non fermé dans l'instruction SQL.")), 0});
        } else if (c == u'\'' || c == u'"') {
            r.append({TJeton::Chaine,
                      lireDelimite(c, QStringLiteral("Chaîne non fermée dans l'instruction SQL.")), 0});
        } else if (c == u'#') {
            const qsizetype f = s.indexOf(u'#', i + 1);
            const auto j =
                f > i ? jet::LitteralDiesesEnJour(QStringView(s).mid(i + 1, f - i - 1)) : std::nullopt;
            if (!j)
                ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans la date de l'instruction SQL."), s);
            // The text keeps its # marks; the value to use is the day number in jour, which is
            // what emission writes.
            r.append({TJeton::Date, s.mid(i, f - i + 1), *j});
            i = f + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            // A number never includes a sign: -5 is the operator "-" then the number 5. For .5 the
            // first loop reads nothing and the point is taken next.
            const qsizetype d = i;
            while (i < n && s[i].isDigit())
                ++i;
            if (i < n && s[i] == u'.') {
                ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                // k looks ahead without moving i, so the "e" joins the number only if a digit
                // follows, after a sign or not. 1e-3 is one token, while 2em gives 2 and the word
                // em.
                qsizetype k = i + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    i = k;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            r.append({TJeton::Nombre, s.mid(d, i - d), 0});
        } else if (DebutMot(c)) {
            const qsizetype d = i;
            while (i < n && SuiteMot(s[i]))
                ++i;
            r.append({TJeton::Mot, s.mid(d, i - d), 0});
        } else if (c == u'?') {
            r.append({TJeton::Param, QStringLiteral("?"), 0});
            ++i;
        } else if ((c == u':' || c == u'@') && i + 1 < n && SuiteMot(s[i + 1])) {
            // Both prefixes come out as a colon: @p1 and :p1 give the same parameter, ":p1". A
            // prefix with no word character after it falls to the operators below and raises.
            const qsizetype d = i++;
            while (i < n && SuiteMot(s[i]))
                ++i;
            r.append({TJeton::Param, u':' + s.mid(d + 1, i - d - 1), 0});
        } else {
            static const QStringList doubles = {QStringLiteral("<>"), QStringLiteral("<="),
                                                QStringLiteral(">="), QStringLiteral("!="),
                                                QStringLiteral("||")};
            QString op(c);
            // The pairs are tried before single characters, or "<=" would become "<" and "=". A
            // single "|" is not among the simple operators and raises, though "||" is accepted.
            if (i + 1 < n && doubles.contains(s.mid(i, 2)))
                op = s.mid(i, 2);
            static const QString simples = QStringLiteral("=<>+-*/\\&(),.;!%^");
            if (op.size() == 1 && !simples.contains(c))
                ErreurSyntaxe(QStringLiteral("Caractère non valide dans l'instruction SQL : %1").arg(c), s);
            r.append({TJeton::Op, op, 0});
            i += op.size();
        }
    }
    return r;
}
// Built once, at the first call. The lookup is exact, so a word must be upper-cased before it is
// searched.
const QSet<QString>& MotsCles() {
    static const QSet<QString> m = {
        QStringLiteral("SELECT"),     QStringLiteral("FROM"),        QStringLiteral("WHERE"),
        QStringLiteral("AND"),        QStringLiteral("OR"),          QStringLiteral("NOT"),
        QStringLiteral("IN"),         QStringLiteral("EXISTS"),      QStringLiteral("ON"),
        QStringLiteral("AS"),         QStringLiteral("JOIN"),        QStringLiteral("INNER"),
        QStringLiteral("LEFT"),       QStringLiteral("RIGHT"),       QStringLiteral("OUTER"),
        QStringLiteral("GROUP"),      QStringLiteral("ORDER"),       QStringLiteral("BY"),
        QStringLiteral("HAVING"),     QStringLiteral("UNION"),       QStringLiteral("ALL"),
        QStringLiteral("DISTINCT"),   QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"),
        QStringLiteral("INSERT"),     QStringLiteral("INTO"),        QStringLiteral("VALUES"),
        QStringLiteral("UPDATE"),     QStringLiteral("SET"),         QStringLiteral("DELETE"),
        QStringLiteral("LIKE"),       QStringLiteral("IS"),          QStringLiteral("NULL"),
        QStringLiteral("BETWEEN"),    QStringLiteral("CASE"),        QStringLiteral("WHEN"),
        QStringLiteral("THEN"),       QStringLiteral("ELSE"),        QStringLiteral("END"),
        QStringLiteral("ASC"),        QStringLiteral("DESC"),        QStringLiteral("MOD"),
        QStringLiteral("CREATE"),     QStringLiteral("TABLE"),       QStringLiteral("INDEX"),
        QStringLiteral("DROP"),       QStringLiteral("ALTER"),       QStringLiteral("XOR"),
        QStringLiteral("ESCAPE"),     QStringLiteral("LIMIT"),       QStringLiteral("WITH"),
        QStringLiteral("TRUE"),       QStringLiteral("FALSE"),       QStringLiteral("PERCENT"),
        QStringLiteral("KEY"),        QStringLiteral("PRIMARY"),     QStringLiteral("UNIQUE"),
        QStringLiteral("CONSTRAINT"), QStringLiteral("FOREIGN"),     QStringLiteral("REFERENCES"),
        QStringLiteral("DEFAULT"),    QStringLiteral("CHECK")};
    return m;
}

// LEFT, RIGHT and ASC are in MotsCles too, so the word alone does not tell a function from a
// keyword. Names stand here without "$", which Decouper leaves in the word.
const QSet<QString>& FonctionsJet() {
    static const QSet<QString> f = {
        QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),      QStringLiteral("MID"),
        QStringLiteral("LEN"),       QStringLiteral("INSTR"),      QStringLiteral("UCASE"),
        QStringLiteral("LCASE"),     QStringLiteral("TRIM"),       QStringLiteral("LTRIM"),
        QStringLiteral("RTRIM"),     QStringLiteral("SPACE"),      QStringLiteral("STRING"),
        QStringLiteral("CHR"),       QStringLiteral("ASC"),        QStringLiteral("VAL"),
        QStringLiteral("STR"),       QStringLiteral("CSTR"),       QStringLiteral("CLNG"),
        QStringLiteral("CINT"),      QStringLiteral("CDBL"),       QStringLiteral("CCUR"),
        QStringLiteral("CDATE"),     QStringLiteral("CVDATE"),     QStringLiteral("INT"),
        QStringLiteral("FIX"),       QStringLiteral("SGN"),        QStringLiteral("NZ"),
        QStringLiteral("ISNULL"),    QStringLiteral("ROUND"),      QStringLiteral("FORMAT"),
        QStringLiteral("NOW"),       QStringLiteral("DATE"),       QStringLiteral("TIME"),
        QStringLiteral("YEAR"),      QStringLiteral("MONTH"),      QStringLiteral("DAY"),
        QStringLiteral("HOUR"),      QStringLiteral("MINUTE"),     QStringLiteral("SECOND"),
        QStringLiteral("WEEKDAY"),   QStringLiteral("DATESERIAL"), QStringLiteral("TIMESERIAL"),
        QStringLiteral("DATEVALUE"), QStringLiteral("TIMEVALUE"),  QStringLiteral("DATEADD"),
        QStringLiteral("DATEDIFF"),  QStringLiteral("DATEPART"),   QStringLiteral("SUM"),
        QStringLiteral("AVG"),       QStringLiteral("FIRST"),      QStringLiteral("LAST")};
    return f;
}

// Ignores case, but only a bare word matches: [From] is a name, not the keyword FROM.
bool EstMot(const Item& it, const char* mot) {
    return it.genre == Item::Simple && it.jeton.type == TJeton::Mot &&
           it.jeton.texte.compare(QLatin1String(mot), Qt::CaseInsensitive) == 0;
}
// Compares the operator as written: "!=" and "<>" are still two different texts at this stage.
bool EstOp(const Item& it, const char* op) {
    return it.genre == Item::Simple && it.jeton.type == TJeton::Op && it.jeton.texte == QLatin1String(op);
}
bool EstChaine(const Item& it) {
    return it.genre == Item::Simple && it.jeton.type == TJeton::Chaine;
}

// Emettre writes this text untouched, so it must already be valid SQLite, names and literals
// quoted. Its Jet type stays unknown unless the caller sets it.
Item Brut(const QString& texte) {
    Item it;
    it.genre = Item::Brut;
    it.nomAppel = texte;
    return it;
}
// Commas inside a group or a call lie in its children and do not split. There is always at least
// one part: an empty level gives one empty part, and "a," gives a and an empty part.
QList<QList<Item>> SeparerVirgules(const QList<Item>& items) {
    QList<QList<Item>> r(1);
    for (const Item& it : items) {
        if (EstOp(it, ","))
            r.append(QList<Item>());
        else
            r.last().append(it);
    }
    return r;
}

// The reverse of SeparerVirgules: a comma goes between parts, empty ones included, so that
// splitting and joining again gives the same level.
QList<Item> JoindreVirgules(const QList<QList<Item>>& parties) {
    QList<Item> r;
    Jeton v{TJeton::Op, QStringLiteral(","), 0};
    for (qsizetype i = 0; i < parties.size(); ++i) {
        if (i > 0) {
            // A new item is Simple by default, so setting its token is enough to make it the comma
            // that EstOp recognises.
            Item it;
            it.jeton = v;
            r.append(it);
        }
        r.append(parties[i]);
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Items emitted as SQLite text
// ---------------------------------------------------------------------------------------------
namespace {

// 17 significant digits are enough for a double to be read back as the same value, so a time
// within a day is not shifted. A whole day comes out without a decimal point, as 45000.
QString NombreSql(double d) {
    return QString::number(d, 'g', 17);
}

QString EmettreJeton(const Jeton& j) {
    switch (j.type) {
    case TJeton::Nom:
        return NomSqlite(j.texte);
    // Jet compares every text without regard to case, also texts that functions return: the
    // literal brings the collation to any comparison it takes part in.
    case TJeton::Chaine:
        return LitteralSqlite(j.texte) + QStringLiteral(" COLLATE ") + QLatin1String(jet::NomCollation);
    case TJeton::Date:
        return NombreSql(j.jour);
    case TJeton::Mot: {
        // The upper-cased copy serves only the tests; any other word leaves as it was written,
        // unquoted. A name in brackets never gets here, so a column called [True] stays a column.
        const QString m = j.texte.toUpper();
        if (m == u"TRUE")
            return QStringLiteral("-1");
        if (m == u"FALSE")
            return QStringLiteral("0");
        if (m == u"DISTINCTROW")
            return QStringLiteral("DISTINCT");
        return j.texte;
    }
    case TJeton::Op:
        if (j.texte == u"!=")
            return QStringLiteral("<>");
        // Jet divides as reals whatever its operands: the left one is made real ("*" and "/" bind
        // alike from the left in SQLite, so "a * b / c" stays "(a * b) / c"). A zero divisor gives
        // Null, as the server firms' queries give it.
        if (j.texte == u"/")
            return QStringLiteral("* 1.0 /");
        return j.texte;
    case TJeton::Param:
        // The collation goes with the parameter so that a text bound to it compares as a literal
        // in its place would.
        return j.texte + QStringLiteral(" COLLATE ") + QLatin1String(jet::NomCollation);
    case TJeton::Nombre:
        return j.texte;
    }
    return j.texte;
}

} // namespace

// Recurses with the list version below, one level of parentheses at a time. A call is written
// under nomAppel; the Jet name and the name as written are not used here.
QString Emettre(const Item& it) {
    switch (it.genre) {
    case Item::Simple:
        return EmettreJeton(it.jeton);
    case Item::Groupe:
        return u'(' + Emettre(it.enfants) + u')';
    case Item::Appel:
        return it.nomAppel + u'(' + Emettre(it.enfants) + u')';
    case Item::Brut:
        return it.nomAppel;
    case Item::Qualifie: {
        QStringList p;
        // The star must stay bare, since quoted it would name a column: t.* gives "t".*, and t.[a
        // b] gives "t"."a b".
        for (const Jeton& j : it.parties)
            p << (j.type == TJeton::Op ? j.texte : NomSqlite(j.texte));
        return p.join(u'.');
    }
    }
    return QString();
}

QString Emettre(const QList<Item>& items) {
    QString r;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString t = Emettre(items[i]);
        // The blank keeps neighbouring words apart, and keeps two minus signs in a row from
        // forming "--", which starts a comment in SQLite. None is put before a comma: a, b.
        if (i > 0 && !EstOp(items[i], ",") && !EstOp(items[i - 1], "("))
            r += u' ';
        r += t;
    }
    return r;
}

} // namespace jet
