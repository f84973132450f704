/*
 * Rewrites SQL text written in Jet's dialect so that MySQL/MariaDB or SQLite can run it, by
 * searching and replacing in the text without parsing it. Apart from three small lookups, the
 * public functions edit the caller's string in place and share no state. They mask the quoted
 * literals first, so that keywords, commas and brackets inside quotes are not taken for syntax. A
 * mask holds one flag per character and fits only the text it was built from, so an edit that
 * changes the length needs a new mask or the same cut in the old one. Several rewritings read
 * literals in Jet form, while the column aliasing reads them in MySQL form.
 */
#include "data/sql/U_AdaptationSQL.h"
#include "data/sql/U_OutilsTexteSQL.h"
#include <QtCore/QHash>
#include <algorithm>
#include <iterator>

using namespace OutilsTexteSQL;

// Opening parentheses are skipped together with the blanks around them, so "( (select a" gives
// "SELECT". The result is in upper case, ready to be compared with a keyword.
QString PremierMot(const QString& SQL) {
    QString Texte = RognerGauche(SQL);
    while (Texte.startsWith(u'('))
        Texte = RognerGauche(QStringView(Texte).mid(1));
    return PremierMotBrut(Texte).toUpper();
}

// Positions count from 1 and 0 means absent, hence the + 1 on Qt's index, whose -1 becomes 0. An
// empty Sous also gives 0, where indexOf would have found it at the start.
int PosSansCasse(const QString& Sous, const QString& Texte) {
    if (Sous.isEmpty())
        return 0;
    return static_cast<int>(Texte.indexOf(Sous, 0, Qt::CaseInsensitive)) + 1;
}

// Same convention as PosSansCasse: counted from 1, 0 when Mot occurs only inside literals or not
// at all. Callers that use the result as a QString index must allow for that offset.
int PosHorsGuillemets(const QString& Mot, const QString& Texte, TFormeLitteraux Forme) {
    const std::vector<bool> Masque = MasqueLitteraux(Texte, Forme);
    return static_cast<int>(ChercherHorsLitteraux(Texte, Mot, Masque)) + 1;
}

// Also trims both ends. Only the space character is reduced: tabs and line breaks stay, and so do
// the spaces inside a literal.
void SupprimerEspacesMultiples(QString& SQL, TFormeLitteraux Forme) {
    const QString Texte = Rogner(SQL);
    const std::vector<bool> Masque = MasqueLitteraux(Texte, Forme);
    QString Resultat;
    Resultat.reserve(Texte.size());
    for (qsizetype i = 0; i < Texte.size(); ++i) {
        const size_t k = static_cast<size_t>(i);
        // The comparison is with the source text, not with Resultat, so a run of any length leaves
        // its first space. Both characters must be outside literals, otherwise a space next to a
        // quoted text could be lost.
        if (i > 0 && Texte[i] == u' ' && !Masque[k] && Texte[i - 1] == u' ' && !Masque[k - 1])
            continue;
        Resultat += Texte[i];
    }
    SQL = Resultat;
}

// Only the text from the first WHERE on is converted, because in "UPDATE t SET a=NULL WHERE
// b=NULL" the first "=" is an assignment and must stay. A statement without WHERE still comes back
// trimmed, with its runs of spaces reduced.
void AdapterComparaisonNull(QString& SQL, TFormeLitteraux Forme) {
    SupprimerEspacesMultiples(SQL, Forme);
    SQL = BlancApresSautDeLigne(SQL, u"WHERE ", Forme);
    // Pos counts from 1 and designates the blank before WHERE, so as an index from 0 it falls on
    // the "W". In "SELECT a FROM t WHERE b=NULL" the blank has index 15 and Pos is 16: left(16) is
    // the head with its blank, mid(16) starts at "WHERE".
    const int Pos = PosHorsGuillemets(QStringLiteral(" WHERE "), SQL, Forme);
    if (Pos == 0)
        return;
    const QString Tete = Rogner(QStringView(SQL).left(Pos));
    QString Queue = SQL.mid(Pos);
    // Each operator needs just two spellings, with and without a space before NULL, because longer
    // runs of spaces were reduced at the start.
    Queue = RemplacerHorsLitteraux(Queue, u"<>NULL", u" IS NOT NULL", Forme);
    Queue = RemplacerHorsLitteraux(Queue, u"<> NULL", u" IS NOT NULL", Forme);
    // ">= NULL", "<= NULL" and "!= NULL" are not equality tests: left to the server.
    const auto Egalite = [&Queue](qsizetype Pos) {
        // Pos, which hides the outer one, is the index of the "=" in Queue. Queue is captured by
        // reference, so the second replacement tests the text left by the first. At index 0 there
        // is no character before to read.
        return Pos == 0 || (Queue[Pos - 1] != u'<' && Queue[Pos - 1] != u'>' && Queue[Pos - 1] != u'!');
    };
    Queue = RemplacerHorsLitteraux(Queue, u"=NULL", u" IS NULL", Forme, Qt::CaseInsensitive, true, Egalite);
    Queue = RemplacerHorsLitteraux(Queue, u"= NULL", u" IS NULL", Forme, Qt::CaseInsensitive, true, Egalite);
    SQL = Tete + u' ' + Queue;
}

// The character before Pos that is not a blank; a null character at the start.
static QChar PrecedentNonBlanc(const QString& Texte, qsizetype Pos) {
    // The decrement comes before the test, so the character at Pos itself is never looked at.
    while (--Pos >= 0)
        if (!EstBlanc(Texte[Pos]))
            return Texte[Pos];
    return {};
}

// Turns CONCAT(a, LEFT(b, 2), 'x,y') into (a& LEFT(b, 2)& 'x,y'). Each pass removes one CONCAT and
// converts its own commas. A CONCAT nested in another counts as a function call during the outer
// pass, keeps its commas, and is converted by a later pass. The loop ends when none is left
// outside literals.
void RemplacerConcat(QString& SQL) {
    for (;;) {
        std::vector<bool> Masque = MasqueLitteraux(SQL, TFormeLitteraux::Jet);
        const qsizetype Pos = ChercherHorsLitteraux(SQL, u"CONCAT(", Masque, 0, Qt::CaseInsensitive, true);
        if (Pos < 0)
            return;
        // Six characters are the word without its parenthesis, which stays to group the "&" chain.
        // The mask loses the same six entries so that it still matches SQL in the scan below.
        SQL.remove(Pos, 6);
        Masque.erase(Masque.begin() + Pos, Masque.begin() + Pos + 6);
        // Two depths are kept: ProfondeurConcat counts the CONCAT's own parenthesis and plain
        // groups inside it, ProfondeurAppel the parentheses from a nested function call inwards. A
        // closing parenthesis is charged to the call first, and the scan stops when the CONCAT's
        // own one closes.
        int ProfondeurConcat = 1, ProfondeurAppel = 0;
        for (qsizetype i = Pos + 1; i < SQL.size(); ++i) {
            if (Masque[static_cast<size_t>(i)])
                continue;
            const QChar C = SQL[i];
            if (C == u'(') {
                if (ProfondeurAppel > 0)
                    ++ProfondeurAppel;
                else if (EstCaractereNom(PrecedentNonBlanc(SQL, i)))
                    ProfondeurAppel = 1; // a function call: its commas are its own
                else
                    ++ProfondeurConcat;
            } else if (C == u')') {
                if (ProfondeurAppel > 0)
                    --ProfondeurAppel;
                else if (--ProfondeurConcat == 0)
                    break;
            } else if (C == u',' && ProfondeurAppel == 0) {
                // One character replaces another, so the length and the mask stay valid while the
                // scan goes on.
                SQL[i] = u'&';
            }
        }
    }
}

// The words that MariaDB reserves: a column or table of that name must be quoted.
static bool EstMotReserveMySQL(QStringView Nom) {
    // The table must stay sorted by character code and in upper case, since it is read by binary
    // search: a misplaced word could be missed. "_" sorts after the capital letters, so DOUBLE
    // comes before DO_DOMAIN_IDS, and digits sort before them, so INT8 comes before INTEGER.
    static const char16_t* const Mots[] = {
        u"ACCESSIBLE",
        u"ADD",
        u"ALL",
        u"ALTER",
        u"ANALYZE",
        u"AND",
        u"AS",
        u"ASC",
        u"ASENSITIVE",
        u"BEFORE",
        u"BETWEEN",
        u"BIGINT",
        u"BINARY",
        u"BLOB",
        u"BOTH",
        u"BY",
        u"CALL",
        u"CASCADE",
        u"CASE",
        u"CHANGE",
        u"CHAR",
        u"CHARACTER",
        u"CHECK",
        u"COLLATE",
        u"COLUMN",
        u"CONDITION",
        u"CONSTRAINT",
        u"CONTINUE",
        u"CONVERT",
        u"CREATE",
        u"CROSS",
        u"CURRENT_DATE",
        u"CURRENT_ROLE",
        u"CURRENT_TIME",
        u"CURRENT_TIMESTAMP",
        u"CURRENT_USER",
        u"CURSOR",
        u"DATABASES",
        u"DAY_HOUR",
        u"DAY_MICROSECOND",
        u"DAY_MINUTE",
        u"DAY_SECOND",
        u"DEC",
        u"DECIMAL",
        u"DECLARE",
        u"DEFAULT",
        u"DELAYED",
        u"DELETE",
        u"DELETE_DOMAIN_ID",
        u"DESC",
        u"DESCRIBE",
        u"DETERMINISTIC",
        u"DISTINCT",
        u"DISTINCTROW",
        u"DIV",
        u"DOUBLE",
        u"DO_DOMAIN_IDS",
        u"DROP",
        u"DUAL",
        u"EACH",
        u"ELSE",
        u"ELSEIF",
        u"ENCLOSED",
        u"ESCAPED",
        u"EXCEPT",
        u"EXISTS",
        u"EXIT",
        u"EXPLAIN",
        u"FALSE",
        u"FETCH",
        u"FLOAT",
        u"FLOAT4",
        u"FLOAT8",
        u"FOR",
        u"FORCE",
        u"FOREIGN",
        u"FROM",
        u"FULLTEXT",
        u"GRANT",
        u"GROUP",
        u"HAVING",
        u"HIGH_PRIORITY",
        u"HOUR_MICROSECOND",
        u"HOUR_MINUTE",
        u"HOUR_SECOND",
        u"IF",
        u"IGNORE",
        u"IGNORE_DOMAIN_IDS",
        u"IN",
        u"INDEX",
        u"INFILE",
        u"INNER",
        u"INOUT",
        u"INSENSITIVE",
        u"INSERT",
        u"INT",
        u"INT1",
        u"INT2",
        u"INT3",
        u"INT4",
        u"INT8",
        u"INTEGER",
        u"INTERSECT",
        u"INTERVAL",
        u"INTO",
        u"IS",
        u"ITERATE",
        u"JOIN",
        u"KEY",
        u"KEYS",
        u"KILL",
        u"LEADING",
        u"LEAVE",
        u"LEFT",
        u"LIKE",
        u"LIMIT",
        u"LINEAR",
        u"LINES",
        u"LOAD",
        u"LOCALTIME",
        u"LOCALTIMESTAMP",
        u"LOCK",
        u"LONG",
        u"LONGBLOB",
        u"LONGTEXT",
        u"LOOP",
        u"LOW_PRIORITY",
        u"MASTER_DEMOTE_TO_REPLICA",
        u"MASTER_DEMOTE_TO_SLAVE",
        u"MASTER_SSL_VERIFY_SERVER_CERT",
        u"MATCH",
        u"MAXVALUE",
        u"MEDIUMBLOB",
        u"MEDIUMINT",
        u"MEDIUMTEXT",
        u"MIDDLEINT",
        u"MINUTE_MICROSECOND",
        u"MINUTE_SECOND",
        u"MOD",
        u"MODIFIES",
        u"NATURAL",
        u"NOT",
        u"NO_WRITE_TO_BINLOG",
        u"NULL",
        u"NUMERIC",
        u"OFFSET",
        u"ON",
        u"OPTIMIZE",
        u"OPTIONALLY",
        u"OR",
        u"ORDER",
        u"OUT",
        u"OUTER",
        u"OUTFILE",
        u"OVER",
        u"PAGE_CHECKSUM",
        u"PARSE_VCOL_EXPR",
        u"PARTITION",
        u"PORTION",
        u"PRECISION",
        u"PRIMARY",
        u"PROCEDURE",
        u"PURGE",
        u"RANGE",
        u"READ",
        u"READS",
        u"READ_WRITE",
        u"REAL",
        u"RECURSIVE",
        u"REFERENCES",
        u"REF_SYSTEM_ID",
        u"REGEXP",
        u"RELEASE",
        u"RENAME",
        u"REPEAT",
        u"REPLACE",
        u"REQUIRE",
        u"RESIGNAL",
        u"RESTRICT",
        u"RETURN",
        u"RETURNING",
        u"REVOKE",
        u"RIGHT",
        u"RLIKE",
        u"ROWS",
        u"ROW_NUMBER",
        u"SCHEMAS",
        u"SECOND_MICROSECOND",
        u"SELECT",
        u"SENSITIVE",
        u"SEPARATOR",
        u"SET",
        u"SHOW",
        u"SIGNAL",
        u"SMALLINT",
        u"SPATIAL",
        u"SPECIFIC",
        u"SQL",
        u"SQLEXCEPTION",
        u"SQLSTATE",
        u"SQLWARNING",
        u"SQL_BIG_RESULT",
        u"SQL_CALC_FOUND_ROWS",
        u"SQL_SMALL_RESULT",
        u"SSL",
        u"STARTING",
        u"STATS_AUTO_RECALC",
        u"STATS_PERSISTENT",
        u"STATS_SAMPLE_PAGES",
        u"STRAIGHT_JOIN",
        u"TABLE",
        u"TERMINATED",
        u"THEN",
        u"TINYBLOB",
        u"TINYINT",
        u"TINYTEXT",
        u"TO",
        u"TRAILING",
        u"TRIGGER",
        u"TRUE",
        u"UNDO",
        u"UNION",
        u"UNIQUE",
        u"UNLOCK",
        u"UNSIGNED",
        u"UPDATE",
        u"USAGE",
        u"USE",
        u"USING",
        u"UTC_DATE",
        u"UTC_TIME",
        u"UTC_TIMESTAMP",
        u"VALUES",
        u"VARBINARY",
        u"VARCHAR",
        u"VARCHARACTER",
        u"VARYING",
        u"WHEN",
        u"WHERE",
        u"WHILE",
        u"WITH",
        u"WRITE",
        u"XOR",
        u"YEAR_MONTH",
        u"ZEROFILL",
    };
    const QString Majuscules = Nom.toString().toUpper();
    return std::binary_search(std::begin(Mots), std::end(Mots), Majuscules,
                              [](const auto& A, const auto& B) { return QStringView(A) < QStringView(B); });
}

// A name that MySQL reads without quotes: letters, digits and "_", not digits alone, not reserved.
static bool EstNomSimple(QStringView Nom) {
    // Stays true for an empty name, which is therefore not simple; RemplacerCrochets deals with
    // that case before it calls this.
    bool QueDesChiffres = true;
    for (const QChar C : Nom) {
        if (!EstCaractereNom(C))
            return false;
        if (!C.isDigit())
            QueDesChiffres = false;
    }
    return !QueDesChiffres && !EstMotReserveMySQL(Nom);
}

// Jet's bracketed names become bare names where MySQL can read them so, and backquoted names
// otherwise: [Nom] gives Nom, while [Prix HT], [2024] and [ORDER] get backquotes. Brackets inside
// literals are copied as they are, which keeps LIKE patterns whole.
void RemplacerCrochets(QString& SQL, TFormeLitteraux Forme) {
    if (!SQL.contains(u'['))
        return;
    const std::vector<bool> Masque = MasqueLitteraux(SQL, Forme);
    QString Resultat;
    Resultat.reserve(SQL.size());
    for (qsizetype i = 0; i < SQL.size(); ++i) {
        const QChar C = SQL[i];
        if (Masque[static_cast<size_t>(i)] || (C != u'[' && C != u']')) {
            Resultat += C;
            continue;
        }
        // A closing bracket met here has no opening one, since a complete pair is consumed below.
        // It is dropped.
        if (C == u']')
            continue;
        qsizetype Fin = i + 1;
        while (Fin < SQL.size() && (SQL[Fin] != u']' || Masque[static_cast<size_t>(Fin)]))
            ++Fin;
        // Without a closing bracket only the "[" is dropped; the text after it is copied by the
        // following turns.
        if (Fin >= SQL.size())
            continue;
        const QStringView Nom = QStringView(SQL).mid(i + 1, Fin - i - 1);
        // Empty brackets leave nothing, because an empty pair of backquotes is not a valid name. A
        // backquote inside a name is doubled, as MySQL requires.
        if (Nom.isEmpty() || EstNomSimple(Nom))
            Resultat += Nom;
        else
            Resultat += u'`' + Nom.toString().replace(u'`', QStringLiteral("``")) + u'`';
        // Resumes on the closing bracket, which the loop's increment then passes.
        i = Fin;
    }
    SQL = Resultat;
}

// Moves the row limit to the end of the statement: "SELECT TOP 10 a FROM t ORDER BY a" becomes
// "SELECT a FROM t LIMIT 10", or ends in "FETCH FIRST 10 ROWS WITH TIES" when GarderEgalites is
// set. Statements that start with INSERT INTO are left alone.
void RemplacerTopParLimit(QString& SQL, bool GarderEgalites) {
    if (RognerGauche(SQL).startsWith(u"INSERT INTO ", Qt::CaseInsensitive))
        return;
    SQL = BlancApresSautDeLigne(SQL, u"TOP ", TFormeLitteraux::Jet);
    const std::vector<bool> Masque = MasqueLitteraux(SQL, TFormeLitteraux::Jet);
    const qsizetype From = ChercherMotIsole(SQL, u"FROM", Masque);
    if (From < 0)
        return;
    // TOP is looked for only ahead of the first FROM, so one that comes later, as in a subquery of
    // the FROM clause, is not touched. The mask of the whole text serves here too, because the
    // shortened text starts at the same character.
    const qsizetype Top = ChercherMotIsole(QStringView(SQL).left(From + 1), u"TOP", Masque);
    if (Top < 0)
        return;
    // The 5 covers TOP and the blank on each side of it.
    const QString Apres = RognerGauche(QStringView(SQL).mid(Top + 5));
    const QString Jeton = PremierMotBrut(Apres);
    const QString Nombre = Jeton.section(u',', 0, 0);
    const QString Reste = RognerGauche(QStringView(Apres).mid(Jeton.size()));
    if (Nombre.isEmpty() || Reste.startsWith(u"PERCENT", Qt::CaseInsensitive))
        return; // TOP n PERCENT has no LIMIT form
    // With an ORDER BY, Jet also returns the rows tied with the last one.
    const bool Egalites = GarderEgalites && ChercherMotIsole(SQL, u"ORDER", Masque) > From;
    // Everything up to TOP is kept, then the text after the number, then the limit. WITH TIES is
    // written only when an ORDER follows the FROM, because the server refuses it without an ORDER
    // BY.
    SQL = QStringView(SQL).left(Top).toString() + u' ' + Reste +
          (Egalites ? QString(u" FETCH FIRST " + Nombre + u" ROWS WITH TIES") : QString(u" LIMIT " + Nombre));
}

namespace {

// One literal of a LIKE pattern: [Debut, Fin) of the text, quotes included.
struct Litteral {
    qsizetype Debut, Fin;
};

// The end of the operand that starts at i (a name, a parameter, a function call): nothing of it
// is converted.
qsizetype FinOperande(const QString& SQL, qsizetype i, const std::vector<bool>& Masque) {
    // Remembering the start serves two purposes: a parenthesis counts as a call only when a name
    // comes right before it, and a result equal to the start tells LireMotif that there is no
    // operand here.
    const qsizetype Debut = i;
    while (i < SQL.size()) {
        const QChar C = SQL[i];
        if (EstCaractereNom(C) || C == u'.' || C == u':' || C == u'@') {
            ++i;
        } else if (C == u'[') {
            // A bracketed name is skipped in one step, since it may hold blanks or signs that
            // would otherwise end the operand. Without its "]" the operand ends before the
            // bracket.
            const qsizetype Fin = SQL.indexOf(u']', i);
            if (Fin < 0)
                break;
            i = Fin + 1;
        } else {
            break;
        }
    }
    if (i > Debut && i < SQL.size() && SQL[i] == u'(') {
        // The whole argument list belongs to the operand, so in Left('a*', 1) the star is left
        // alone. If the parenthesis is never closed, the operand ends before it.
        const qsizetype Fermante = ParentheseFermante(SQL, i, Masque);
        return Fermante < 0 ? i : Fermante + 1;
    }
    return i;
}

// The pattern expression that starts at i: its literals, and its end. The expression is a chain of
// operands joined by "&" or "+": literals, parenthesised groups (every literal inside counts) and
// other operands (names, parameters, calls) whose text is not converted.
qsizetype LireMotif(const QString& SQL, qsizetype i, const std::vector<bool>& Masque,
                    std::vector<Litteral>& Litteraux) {
    // Fin moves only after a complete operand. A trailing "&", an unclosed literal or an unclosed
    // group therefore stays outside the returned range. The literals are recorded in text order,
    // without overlap and all before Fin, which AdapterLike needs to copy the text between them.
    qsizetype Fin = i;
    for (;;) {
        while (i < SQL.size() && EstBlanc(SQL[i]))
            ++i;
        if (i >= SQL.size())
            break;
        const QChar C = SQL[i];
        if (C == u'\'' || C == u'"') {
            // A doubled quote belongs to the literal ('O''BRIEN*').
            qsizetype k = i + 1;
            // Stops on a quote that is not followed by the same quote; a doubled one is stepped
            // over as a pair. For 'O''B*' at index 0, k goes 1, 2, 4, 5, 6 and the literal is [0,
            // 7).
            while (k < SQL.size() && !(SQL[k] == C && (k + 1 >= SQL.size() || SQL[k + 1] != C)))
                k += (SQL[k] == C) ? 2 : 1;
            if (k >= SQL.size())
                break; // literal not closed
            Litteraux.push_back({i, k + 1});
            i = k + 1;
        } else if (C == u'(') {
            const qsizetype Fermante = ParentheseFermante(SQL, i, Masque);
            if (Fermante < 0)
                break;
            // Each unbroken run of masked characters is one literal, whatever its depth in the
            // group.
            for (qsizetype k = i; k < Fermante; ++k) {
                if (!Masque[static_cast<size_t>(k)])
                    continue;
                qsizetype f = k;
                while (f < Fermante && Masque[static_cast<size_t>(f)])
                    ++f;
                Litteraux.push_back({k, f});
                k = f;
            }
            i = Fermante + 1;
        } else {
            const qsizetype FinOp = FinOperande(SQL, i, Masque);
            if (FinOp == i)
                break;
            i = FinOp;
        }
        Fin = i;
        // The look-ahead uses its own index, so that blanks after the last operand are not counted
        // in the pattern.
        qsizetype j = i;
        while (j < SQL.size() && EstBlanc(SQL[j]))
            ++j;
        if (j >= SQL.size() || (SQL[j] != u'&' && SQL[j] != u'+'))
            break;
        i = j + 1;
    }
    return Fin;
}

// An escaped Jet wildcard "[x]" at i of the literal.
bool EstJokerEchappe(QStringView Texte, qsizetype i) {
    // The length test comes first, so a "[" in the last two characters is never read past the end.
    return i + 2 < Texte.size() && Texte[i] == u'[' && Texte[i + 2] == u']' &&
           QStringView(u"*?#%_").contains(Texte[i + 1]);
}

bool ExigeEchappement(QStringView Texte) {
    // Only "%" and "_" matter, as they are the wildcards of SQLite's LIKE. An escaped "*", "?" or
    // "#" simply becomes the bare character.
    for (qsizetype i = 0; i < Texte.size(); ++i)
        if (EstJokerEchappe(Texte, i) && (Texte[i + 1] == u'%' || Texte[i + 1] == u'_'))
            return true;
    return false;
}

// A pattern literal (quotes included) converted for the target.
QString ConvertirLitteral(QStringView Texte, TCibleLike Cible, bool AvecEchappement) {
    // Order matters in the chain below: an escaped wildcard is recognised before the general
    // bracket and wildcard cases, otherwise its middle character would be converted. The literal
    // 'A[%]?*' gives 'A\%_%' for SQLite and 'A[%]_%' for Jet, and '50%' gives '50[%]' for Jet.
    const bool SansCrochets = Cible == TCibleLike::SQLite;
    QString Resultat;
    Resultat.reserve(Texte.size() + 4);
    for (qsizetype i = 0; i < Texte.size(); ++i) {
        const QChar C = Texte[i];
        if (EstJokerEchappe(Texte, i)) {
            const QChar Joker = Texte[i + 1];
            if (Cible == TCibleLike::Jet)
                Resultat += Texte.mid(i, 3);
            else if (Joker == u'%' || Joker == u'_')
                Resultat += QString(u'\\') + Joker;
            else
                Resultat += Joker;
            i += 2;
        } else if (C == u'[' && Cible == TCibleLike::Jet) {
            // A Jet character list keeps its content as written.
            const qsizetype Fin = Texte.indexOf(u']', i + 1);
            // A "[" without its "]" is an ordinary character; otherwise the list is copied whole,
            // so [A-C]* becomes [A-C]%.
            if (Fin < 0) {
                Resultat += C;
            } else {
                Resultat += Texte.mid(i, Fin + 1 - i);
                i = Fin;
            }
        } else if ((C == u'_' || C == u'%') && Cible == TCibleLike::Jet) {
            // Not a wildcard of Jet's own LIKE: kept a literal character on the store, whose LIKE
            // also reads the "%" and "_" this rewriting writes for "*" and "?".
            Resultat += u'[' + QString(C) + u']';
        } else if (C == u'*') {
            Resultat += u'%';
        } else if (C == u'?') {
            Resultat += u'_';
        } else if ((C == u'[' || C == u']') && SansCrochets) {
            continue;
        } else if (C == u'\\' && AvecEchappement) {
            // Once an ESCAPE clause makes the backslash special, a backslash of the text must be
            // doubled to stand for itself. Without that clause SQLite reads it as it is.
            Resultat += QStringLiteral("\\\\");
        } else {
            Resultat += C;
        }
    }
    return Resultat;
}

} // namespace

// Handles the LIKE patterns one after the other and converts only their literals; names, operators
// and calls between them are copied unchanged: LIKE 'a*' & x becomes LIKE 'a%' & x.
void AdapterLike(QString& SQL, TCibleLike Cible) {
    SQL = BlancApresSautDeLigne(SQL, u"LIKE ", TFormeLitteraux::Jet);
    qsizetype Depuis = 0;
    for (;;) {
        // Built again on each turn, because the previous replacement may have changed the length
        // of the text.
        const std::vector<bool> Masque = MasqueLitteraux(SQL, TFormeLitteraux::Jet);
        const qsizetype Pos = ChercherHorsLitteraux(SQL, u" LIKE ", Masque, Depuis);
        if (Pos < 0)
            return;
        qsizetype i = Pos + 6;
        while (i < SQL.size() && SQL[i].unicode() <= u' ')
            ++i;
        if (i >= SQL.size())
            return;
        // Stepping over the word makes LireMotif see a plain group instead of a call, so the
        // literals among the arguments are converted. The word itself stays in the text.
        if (QStringView(SQL).mid(i).startsWith(u"CONCAT", Qt::CaseInsensitive))
            i += 6;
        std::vector<Litteral> Litteraux;
        const qsizetype Fin = LireMotif(SQL, i, Masque, Litteraux);
        // SQLite has no escape character of its own: one is declared when a "%" or "_" must stay
        // a literal character.
        bool Echappement = false;
        // Decided over all the literals before any is converted: the ESCAPE clause covers the
        // whole pattern, so one literal that needs it changes how backslashes are written in the
        // others.
        if (Cible == TCibleLike::SQLite)
            for (const Litteral& L : Litteraux)
                Echappement = Echappement || ExigeEchappement(QStringView(SQL).mid(L.Debut, L.Fin - L.Debut));
        QString Motif;
        qsizetype Copie = i;
        for (const Litteral& L : Litteraux) {
            Motif += QStringView(SQL).mid(Copie, L.Debut - Copie);
            Motif += ConvertirLitteral(QStringView(SQL).mid(L.Debut, L.Fin - L.Debut), Cible, Echappement);
            Copie = L.Fin;
        }
        Motif += QStringView(SQL).mid(Copie, Fin - Copie);
        if (Echappement)
            Motif += QStringLiteral(" ESCAPE '\\'");
        SQL.replace(i, Fin - i, Motif);
        // The search resumes after the converted pattern, so a pattern is never converted twice;
        // for Jet a second pass would turn the new "%" into "[%]".
        Depuis = i + Motif.size();
    }
}

void AdapterLike(QString& SQL, bool SupprimerCrochets) {
    // This form reaches just two targets: true means SQLite, false means Jet.
    AdapterLike(SQL, SupprimerCrochets ? TCibleLike::SQLite : TCibleLike::Jet);
}

void AdapterRequeteGeneree(QString& Requete, TFormeLitteraux Forme) {
    AdapterComparaisonNull(Requete, Forme);
}

// Turns Jet's "DELETE * FROM t" into a DELETE without the star. A head such as "DELETE t.* FROM"
// names the table to delete from and is kept whole.
void RetirerEtoileDelete(QString& Requete) {
    if (PremierMotBrut(RognerGauche(Requete)).toUpper() != u"DELETE")
        return;
    Requete = BlancApresSautDeLigne(Requete, u"FROM ", TFormeLitteraux::Jet);
    const std::vector<bool> Masque = MasqueLitteraux(Requete, TFormeLitteraux::Jet);
    const qsizetype From = ChercherHorsLitteraux(Requete, u" FROM ", Masque);
    if (From < 0)
        return;
    // Only the text before FROM is searched for a star, so a multiplication in the WHERE clause is
    // not affected.
    QString Tete = Requete.left(From);
    if (Tete.contains(u'*') && !Tete.contains(u".*"))
        Requete = Tete.remove(u'*') + QStringView(Requete).mid(From);
}

// Gives an alias to qualified columns that share a name: "SELECT a.Id, b.Id, b.Nom FROM" becomes
// "SELECT a.Id AS 'a.Id', b.Id AS 'b.Id', b.Nom FROM". The first word is removed unchecked and
// SELECT is written back in its place, so the caller must pass a SELECT. Without a FROM, or
// without a dot in the column list, the request stays exactly as it was.
void AliaserColonnesHomonymes(QString& Requete) {
    QString Texte = Rogner(Requete);
    QString Parentheses;
    while (Texte.startsWith(u'(')) {
        Parentheses += u'(';
        Texte = Rogner(QStringView(Texte).mid(1));
    }
    Texte = Texte.mid(PremierMotBrut(Texte).size());
    const std::vector<bool> Masque = MasqueLitteraux(Texte, TFormeLitteraux::MySQL);
    const qsizetype From = ChercherMotIsole(Texte, u"FROM", Masque);
    if (From < 0)
        return;
    QString Liste = Rogner(QStringView(Texte).left(From));
    const QString Queue = Rogner(QStringView(Texte).mid(From));
    if (!Liste.contains(u'.'))
        return;
    // A leading DISTINCT or ALL belongs to the statement, not to the first column.
    QString Predicat;
    for (const QStringView Mot : {u"DISTINCTROW", u"DISTINCT", u"ALL"}) {
        const QString Premier = PremierMotBrut(Liste);
        if (Premier.compare(Mot, Qt::CaseInsensitive) == 0) {
            Predicat = Premier + u' ';
            Liste = Rogner(QStringView(Liste).mid(Premier.size()));
            break;
        }
    }

    // Items of the list at parenthesis depth 0: [Debut, Fin) of the trimmed item.
    struct Element {
        // The positions refer to Liste, which must not change between this scan and the
        // rebuilding. Texte becomes the alias as written; Nom, what follows the first dot in upper
        // case, serves to compare without regard to case.
        qsizetype Debut, Fin;
        QString Texte, Nom;
    };
    std::vector<Element> Notes;
    const std::vector<bool> MasqueListe = MasqueLitteraux(Liste, TFormeLitteraux::MySQL);
    int Profondeur = 0;
    qsizetype Debut = 0;
    // The extra turn at i equal to the size closes the last column, which no comma follows;
    // neither the mask nor the text is read on that turn.
    for (qsizetype i = 0; i <= Liste.size(); ++i) {
        if (i < Liste.size()) {
            if (MasqueListe[static_cast<size_t>(i)])
                continue;
            if (Liste[i] == u'(')
                ++Profondeur;
            else if (Liste[i] == u')')
                --Profondeur;
            if (Liste[i] != u',' || Profondeur != 0)
                continue;
        }
        qsizetype d = Debut, f = i;
        while (d < f && Liste[d].unicode() <= u' ')
            ++d;
        while (f > d && Liste[f - 1].unicode() <= u' ')
            --f;
        const QString Item = Liste.mid(d, f - d);
        // Calls, stars and columns that already have an alias are left out: they are neither
        // renamed nor counted as homonyms. The same holds for a column written without its table.
        if (Item.contains(u'.') && !Item.contains(u'(') && !Item.contains(u')') && !Item.contains(u'*') &&
            !Item.contains(u" AS ", Qt::CaseInsensitive))
            Notes.push_back({d, f, Item, Item.mid(Item.indexOf(u'.') + 1).toUpper()});
        Debut = i + 1;
    }
    QHash<QString, int> Occurrences;
    for (const Element& E : Notes)
        ++Occurrences[E.Nom];
    QString Nouvelle;
    qsizetype Copie = 0;
    for (const Element& E : Notes) {
        // Every column of a repeated name gets its alias, the first one included.
        if (Occurrences.value(E.Nom) < 2)
            continue;
        // Copies from the end of the previous aliased column to the end of this one, so commas,
        // blanks and the other columns pass through unchanged. A quote in the alias is doubled to
        // keep its literal closed.
        Nouvelle += QStringView(Liste).mid(Copie, E.Fin - Copie);
        Nouvelle += u" AS '" + QString(E.Texte).replace(u'\'', QStringLiteral("''")) + u'\'';
        Copie = E.Fin;
    }
    Nouvelle += QStringView(Liste).mid(Copie);
    // The parentheses set aside at the start and the DISTINCT or ALL are put back here. When no
    // name is repeated the list is the same, and only blanks around its parts may differ.
    Requete = Parentheses + u"SELECT " + Predicat + Nouvelle + u' ' + Queue;
}
