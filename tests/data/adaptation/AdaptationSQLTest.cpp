// Rewriting steps shared by the engines: text helpers, NULL comparisons, CONCAT, brackets, TOP,
// LIKE patterns, the engine-level adaptations and the aliasing of MySQL results.
#include "CasReecriture.h"
#include "data/jet/U_DialecteJet.h"
#include "data/mysql/U_DialecteMySQL.h"
#include "data/sql/U_AdaptationSQL.h"
#include "data/sqlite/U_DialecteSQLite.h"
#include "platform/Exception.h"

namespace {

// PremierMot skips leading blanks and opening parentheses, however they are mixed, and returns the
// first word in upper case. So "( ( Select A FROM T))" gives "SELECT", as the parenthesised UNION
// does, and a line break ends the word just as a blank would.
TEST(TexteSQL, PremierMot) {
    const struct {
        // UTF-16 literals ended by a null, which is what QString::fromUtf16 needs when it is given
        // no length.
        const char16_t* Texte;
        const char16_t* Attendu;
    } Cas[] = {
        {u"  select * FROM T", u"SELECT"},
        {u"((SELECT A FROM T) UNION (SELECT B FROM U))", u"SELECT"},
        {u"( ( Select A FROM T))", u"SELECT"},
        {u"SELECT\r\nA FROM T", u"SELECT"},
        {u"SHOW TABLES", u"SHOW"},
    };
    // The cases share one assertion, so the source text is streamed into the failure message to
    // tell which one broke.
    for (const auto& C : Cas)
        EXPECT_EQ(PremierMot(QString::fromUtf16(C.Texte)), QString::fromUtf16(C.Attendu))
            << QString::fromUtf16(C.Texte).toStdString();
}

// Positions count from 1, and 0 means not found, so a caller must not use the result directly as a
// QString index.
TEST(TexteSQL, PositionsSansCasseEtHorsGuillemets) {
    // The match ignores case: "SELECT " takes positions 1 to 7, A is at 8, the blank at 9, and
    // FROM starts at 10.
    EXPECT_EQ(PosSansCasse(QStringLiteral("from"), QStringLiteral("SELECT A FROM T")), 10);
    EXPECT_EQ(PosSansCasse(QStringLiteral("WHERE"), QStringLiteral("SELECT A FROM T")), 0);
    // The " WHERE " inside the literal, at 9, is passed over. The match at 24 is the blank before
    // the real WHERE, because the searched text starts with a blank; the keyword itself starts one
    // further on, at 25.
    EXPECT_EQ(
        PosHorsGuillemets(QStringLiteral(" where "), QStringLiteral("SELECT ' WHERE ' FROM T WHERE A=1")),
        24);
    // Double quotes delimit a literal as single quotes do, so nothing is found here.
    EXPECT_EQ(PosHorsGuillemets(QStringLiteral(" WHERE "), QStringLiteral("SELECT \" WHERE \" FROM T")), 0);
    // A doubled quote closes and reopens the literal: the word stays inside.
    EXPECT_EQ(PosHorsGuillemets(QStringLiteral("X"), QStringLiteral("'a''X'")), 0);
    // In the MySQL form a backslash escapes the quote that follows it.
    EXPECT_EQ(PosHorsGuillemets(QStringLiteral(" WHERE "), QStringLiteral("'a\\' WHERE ' WHERE B"),
                                TFormeLitteraux::MySQL),
              13);
    // The same text in the default form: the backslash is an ordinary character, the literal
    // closes at position 4, and the first WHERE counts as outside, with its blank at 5. Choosing
    // the wrong form therefore moves the match from 13 to 5.
    EXPECT_EQ(PosHorsGuillemets(QStringLiteral(" WHERE "), QStringLiteral("'a\\' WHERE ' WHERE B")), 5);
}

// These wrappers fix the extra arguments so that each routine has the void(QString&) signature
// that the case table and the routine array need. In the MySQL form, 'it\'s  ok' is one literal
// and keeps its two blanks; read in the other form it would close after the backslash, and the
// blanks would be collapsed.
void EspacesMySQL(QString& S) {
    SupprimerEspacesMultiples(S, TFormeLitteraux::MySQL);
}
// Without the MySQL form, a backslash before a quote does not hold the literal open: after 'C:\'
// the run of blanks is reduced to one, while 'x  y' further on stays intact. Blanks at both ends
// of the statement are removed.
void EspacesJet(QString& S) {
    SupprimerEspacesMultiples(S);
}
// The escaped quote keeps " WHERE y = NULL" inside the literal 'x\' WHERE y = NULL', so only the
// comparison on `B` after the real WHERE is rewritten.
void NullMySQL(QString& S) {
    AdapterComparaisonNull(S, TFormeLitteraux::MySQL);
}
// Only = and <> against the whole word NULL, after a WHERE outside literals, are rewritten: SET A
// = NULL stays an assignment, and >= NULL and NULLIF are left alone. The replacement brings its
// own leading blank, so "A = NULL" becomes "A  IS NULL" with two blanks but "A<>NULL" becomes "A
// IS NOT NULL" with one. Runs of blanks are collapsed even when there is no WHERE.
void NullJet(QString& S) {
    AdapterComparaisonNull(S);
}
// Brackets are dropped around a plain name and become backticks where the bare name would not
// parse: [Nom Client] has a blank, [123] is a number, and [ORDER] is a reserved word, whereas
// [ORDRE] is not. Brackets inside a literal, as in 'a[1]', are data and stay.
void CrochetsJet(QString& S) {
    RemplacerCrochets(S);
}
// Only literals belonging to a LIKE operand change, even when concatenated or nested in a call; Z
// = '*' stays. * becomes % and ? becomes _, while a % or _ already in the text is bracketed so
// that it does not turn into a wildcard: '50%[_]' gives '50[%][_]'.
void LikeJet(QString& S) {
    AdapterLike(S, TCibleLike::Jet);
}
// A bracketed wildcard loses its brackets, and % or _ taken literally gets a backslash, which
// needs an ESCAPE clause after the whole operand. '50[%]*' becomes '50\%%' ESCAPE '\'. Backslashes
// already present are doubled only when that clause is added: 'C:\[_]*' gives 'C:\\\_%', but
// 'C:\*' gives 'C:\%' with no clause.
void LikeSQLite(QString& S) {
    AdapterLike(S, TCibleLike::SQLite);
}
// Literal % and _ are escaped with a backslash as for SQLite, but no ESCAPE clause is added, since
// the backslash is MySQL's default LIKE escape.
void LikeMySQL(QString& S) {
    AdapterLike(S, TCibleLike::MySQL);
}
// The boolean form of AdapterLike: true turns '[*]A*' into '*A%', without brackets.
void LikeSansCrochets(QString& S) {
    AdapterLike(S, true);
}
// With false the brackets stay, giving '[*]A%' as the Jet target does.
void LikeAvecCrochets(QString& S) {
    AdapterLike(S, false);
}
// Both flags on. The case chains several steps: brackets go, 'L''*' becomes 'L''%', TRUE becomes
// 1, the final semicolon disappears, and the two CODE columns get aliases while A.NOM, being
// unique, gets none.
void MySQLComplet(QString& S) {
    AdapterRequeteMySQL(S, true, true);
}
// The last argument governs escaping: 'C:\' becomes 'C:\\', since MySQL would otherwise read the
// closing quote as escaped. The apostrophe in "a'b" gets a backslash, but the doubled quote of
// 'it''s' is kept.
void MySQLEchappementSeul(QString& S) {
    AdapterRequeteMySQL(S, false, true);
}
// With escaping off, a text whose backslashes are already doubled must come through unchanged;
// doubling them again would alter the stored value. Brackets are still removed.
void MySQLSansEchappement(QString& S) {
    AdapterRequeteMySQL(S, true, false);
}
// Here the NULL comparison is rewritten but the brackets stay, and the lower-case first letter of
// dELETE comes back as it was.
void Generee(QString& S) {
    AdapterRequeteGeneree(S);
}

// The fixture holds no state: each row of the table brings its own input and expected text, so the
// cases do not depend on their order.
class Reecriture : public testing::TestWithParam<CasReecriture> {};
TEST_P(Reecriture, DonneLeTexteAttendu) {
    VerifierReecriture(GetParam());
}

// Expected texts are compared with their exact blanks, so a change of spacing breaks a row. CONCAT
// turns only its own commas into &: the one in LEFT(B, 2) stays. TOP n moves to a final LIMIT n
// only for the statement's leading SELECT; a subquery, an INSERT ... SELECT, a PERCENT or a
// missing FROM leaves it in place. Aliasing compares column names without case, so a.code and
// b.CODE clash, and it rebuilds the select list even when nothing clashes, which trims the blanks
// around it.
const CasReecriture CasEtapes[] = {
    // Blanks
    {"EspacesMultiples", EspacesJet, u"  SELECT  A,   B FROM  T  ", u"SELECT A, B FROM T"},
    {"EspacesDansLitteral", EspacesJet, u"SELECT 'a  b'  FROM \"c  d\"", u"SELECT 'a  b' FROM \"c  d\""},
    {"EspacesApresAntislashJet", EspacesJet, uR"(UPDATE T SET P = 'C:\'  ,  L = 'x  y')",
     uR"(UPDATE T SET P = 'C:\' , L = 'x  y')"},
    {"EspacesApresAntislashMySQL", EspacesMySQL, uR"(UPDATE T SET L = 'it\'s  ok'  WHERE A=1)",
     uR"(UPDATE T SET L = 'it\'s  ok' WHERE A=1)"},

    // Comparisons with NULL
    {"NullEgal", NullJet, u"SELECT * FROM T WHERE A = NULL", u"SELECT * FROM T WHERE A  IS NULL"},
    {"NullDifferentColle", NullJet, u"SELECT * FROM T WHERE A<>NULL AND B =null",
     u"SELECT * FROM T WHERE A IS NOT NULL AND B  IS NULL"},
    {"NullSetIntact", NullJet, u"UPDATE T SET A = NULL WHERE B <> NULL",
     u"UPDATE T SET A = NULL WHERE B  IS NOT NULL"},
    {"NullDansLitteral", NullJet, u"SELECT * FROM T WHERE A = '= NULL' AND B=\"<>NULL\"",
     u"SELECT * FROM T WHERE A = '= NULL' AND B=\"<>NULL\""},
    {"NullSansWhere", NullJet, u"SELECT  A = NULL FROM T", u"SELECT A = NULL FROM T"},
    {"NullWhereDansLitteral", NullJet, u"SELECT ' WHERE A = NULL' AS X FROM T WHERE A = NULL",
     u"SELECT ' WHERE A = NULL' AS X FROM T WHERE A  IS NULL"},
    {"NullWhereEnDebutDeLigne", NullJet, u"SELECT * FROM T\r\nWHERE A = NULL",
     u"SELECT * FROM T WHERE A  IS NULL"},
    {"NullNullIf", NullJet, u"SELECT * FROM T WHERE A = NULLIF(B, 0) OR C = NULLE",
     u"SELECT * FROM T WHERE A = NULLIF(B, 0) OR C = NULLE"},
    {"NullSupEgal", NullJet, u"SELECT * FROM T WHERE A >= NULL", u"SELECT * FROM T WHERE A >= NULL"},
    {"NullAntislashJet", NullJet, uR"(uPDATE [T] SET [P] = 'C:\'  WHERE [B] = NULL)",
     uR"(uPDATE [T] SET [P] = 'C:\' WHERE [B]  IS NULL)"},
    {"NullAntislashMySQL", NullMySQL, uR"(uPDATE `T` SET `A` = 'x\' WHERE y = NULL' WHERE `B` = NULL)",
     uR"(uPDATE `T` SET `A` = 'x\' WHERE y = NULL' WHERE `B`  IS NULL)"},
    {"GenereeNull", Generee, u"dELETE FROM [T] WHERE [A] = NULL", u"dELETE FROM [T] WHERE [A]  IS NULL"},

    // CONCAT
    {"ConcatAppelImbrique", RemplacerConcat, u"SELECT CONCAT(A, LEFT(B, 2), 'x,y') FROM T",
     u"SELECT (A& LEFT(B, 2)& 'x,y') FROM T"},
    {"ConcatDansConcat", RemplacerConcat, u"SELECT CONCAT(A, CONCAT(B, C)) FROM T",
     u"SELECT (A& (B& C)) FROM T"},
    {"ConcatParentheses", RemplacerConcat, u"SELECT concat(A,(B),C) FROM T", u"SELECT (A&(B)&C) FROM T"},
    {"ConcatAppelAvecBlanc", RemplacerConcat, u"SELECT CONCAT(A, LEFT (B, 2)) FROM T",
     u"SELECT (A& LEFT (B, 2)) FROM T"},
    {"ConcatDansLitteral", RemplacerConcat, u"SELECT 'CONCAT(a,b)', CONCAT(A, ')') FROM T",
     u"SELECT 'CONCAT(a,b)', (A& ')') FROM T"},
    {"ConcatGroupConcat", RemplacerConcat, u"SELECT GROUP_CONCAT(A, ',') FROM T",
     u"SELECT GROUP_CONCAT(A, ',') FROM T"},

    // Square brackets
    {"CrochetsNoms", CrochetsJet, u"SELECT [T].[CODE], [A] FROM [T] WHERE X = 'a[1]'",
     u"SELECT T.CODE, A FROM T WHERE X = 'a[1]'"},
    {"CrochetsNomAvecBlanc", CrochetsJet, u"SELECT [Nom Client], [123] FROM [T]",
     u"SELECT `Nom Client`, `123` FROM T"},
    {"CrochetsMotsReserves", CrochetsJet, u"SELECT [ORDER], [Key], [CODE], [ORDRE] FROM [GROUP]",
     u"SELECT `ORDER`, `Key`, CODE, ORDRE FROM `GROUP`"},
    {"CrochetsAntislash", CrochetsJet, uR"(UPDATE [T] SET [P] = 'C:\', [Q] = 'a[1]')",
     uR"(UPDATE T SET P = 'C:\', Q = 'a[1]')"},
    {"CrochetsAbsents", CrochetsJet, u"SELECT \"a]\" FROM T", u"SELECT \"a]\" FROM T"},

    // TOP n
    {"Top", RemplacerTopParLimit, u"SELECT TOP 5 A, B FROM T ORDER BY A",
     u"SELECT A, B FROM T ORDER BY A LIMIT 5"},
    {"TopInsert", RemplacerTopParLimit, u"INSERT INTO X SELECT TOP 5 A FROM T",
     u"INSERT INTO X SELECT TOP 5 A FROM T"},
    {"TopDistinct", RemplacerTopParLimit, u"SELECT DISTINCT TOP 3 A FROM T",
     u"SELECT DISTINCT A FROM T LIMIT 3"},
    {"TopMinuscules", RemplacerTopParLimit, u"select top 2 * from t", u"select * from t LIMIT 2"},
    {"TopSousRequete", RemplacerTopParLimit, u"SELECT A FROM T WHERE B IN (SELECT TOP 1 B FROM U)",
     u"SELECT A FROM T WHERE B IN (SELECT TOP 1 B FROM U)"},
    {"TopSansFrom", RemplacerTopParLimit, u"SELECT TOP 1 1", u"SELECT TOP 1 1"},
    {"TopDansLitteral", RemplacerTopParLimit, u"SELECT ' TOP 5 ' FROM T", u"SELECT ' TOP 5 ' FROM T"},
    {"TopPourcentage", RemplacerTopParLimit, u"SELECT TOP 10 PERCENT A FROM T",
     u"SELECT TOP 10 PERCENT A FROM T"},

    // LIKE patterns
    {"LikeEtoile", LikeJet, u"SELECT * FROM T WHERE X LIKE 'AB*'", u"SELECT * FROM T WHERE X LIKE 'AB%'"},
    {"LikeJokerEchappeJet", LikeJet, u"X LIKE '[*]A*' OR Y LIKE 'A?[#]B[a-c]'",
     u"X LIKE '[*]A%' OR Y LIKE 'A_[#]B[a-c]'"},
    {"LikeSouligneEtPourcentLitterauxJet", LikeJet,
     u"X LIKE \"SELECTION=C2072SA1_I??_P2*\" OR Y LIKE '50%[_]'",
     u"X LIKE \"SELECTION=C2072SA1[_]I__[_]P2%\" OR Y LIKE '50[%][_]'"},
    {"LikeChampOuParametre", LikeJet, u"X LIKE Y OR X LIKE :P", u"X LIKE Y OR X LIKE :P"},
    {"LikeConcatenation", LikeJet, u"X LIKE '*' & Y & '*' AND Z = '*'", u"X LIKE '%' & Y & '%' AND Z = '*'"},
    {"LikeParentheses", LikeJet, u"X LIKE (UCASE('a*') & Y) AND Z = 'b*'",
     u"X LIKE (UCASE('a%') & Y) AND Z = 'b*'"},
    {"LikeConcat", LikeJet, u"X LIKE CONCAT('A*', Y)", u"X LIKE CONCAT('A%', Y)"},
    {"LikeGuillemetDouble", LikeJet, u"X LIKE 'O''B*' AND Y LIKE \"a\"\"?\"",
     u"X LIKE 'O''B%' AND Y LIKE \"a\"\"_\""},
    {"LikeDansLitteral", LikeJet, u"X = ' LIKE ''*'' ' AND Y not like 'A*'",
     u"X = ' LIKE ''*'' ' AND Y not like 'A%'"},
    {"LikeEnDebutDeLigne", LikeJet, u"WHERE X\r\nLIKE 'A*'", u"WHERE X\r\n LIKE 'A%'"},
    {"LikeSQLite", LikeSQLite, u"X LIKE '[*]A*' AND Y LIKE '[a-c]?'", u"X LIKE '*A%' AND Y LIKE 'a-c_'"},
    {"LikeSQLitePourcent", LikeSQLite, u"X LIKE '50[%]*' AND Y = 1",
     uR"(X LIKE '50\%%' ESCAPE '\' AND Y = 1)"},
    {"LikeSQLiteAntislash", LikeSQLite, uR"(X LIKE 'C:\[_]*' OR X LIKE 'C:\*')",
     uR"(X LIKE 'C:\\\_%' ESCAPE '\' OR X LIKE 'C:\%')"},
    {"LikeSQLiteParentheses", LikeSQLite, u"X LIKE ('[_]' & Y)", uR"(X LIKE ('\_' & Y) ESCAPE '\')"},
    {"LikeMySQL", LikeMySQL, u"X LIKE '[*]A*' AND Y LIKE '50[%][_]?[a-c]'",
     uR"(X LIKE '*A%' AND Y LIKE '50\%\__[a-c]')"},
    {"LikeFormeBooleenneSQLite", LikeSansCrochets, u"X LIKE '[*]A*'", u"X LIKE '*A%'"},
    {"LikeFormeBooleenneJet", LikeAvecCrochets, u"X LIKE '[*]A*'", u"X LIKE '[*]A%'"},

    // Engine-level adaptations
    {"RequeteJet", AdapterRequeteJet, u"SELECT CONCAT(A, 'x*') FROM T WHERE B LIKE 'A*' AND C = NULL",
     u"SELECT (A& 'x*') FROM T WHERE B LIKE 'A%' AND C  IS NULL"},
    {"RequeteSQLite", AdapterRequeteSQLite, u"SELECT * FROM T WHERE B LIKE '[*]*' AND C <> NULL",
     u"SELECT * FROM T WHERE B LIKE '*%' AND C  IS NOT NULL"},
    {"RequeteMySQL", MySQLComplet,
     u"SELECT [A].[CODE], [B].[CODE], [A].[NOM] FROM [A], [B] WHERE [A].[NOM] LIKE 'L''*' AND [B].[X] = "
     u"TRUE;",
     u"SELECT A.CODE AS 'A.CODE', B.CODE AS 'B.CODE', A.NOM FROM A, B WHERE A.NOM LIKE 'L''%' AND B.X = 1"},
    {"RequeteMySQLEchappement", MySQLEchappementSeul, uR"(INSERT INTO T VALUES ('C:\', 'it''s', "a'b"))",
     uR"(INSERT INTO T VALUES ('C:\\', 'it''s', "a\'b"))"},
    {"RequeteMySQLSansEchappement", MySQLSansEchappement, uR"(SELECT * FROM [T] WHERE [P] = 'C:\\')",
     uR"(SELECT * FROM T WHERE P = 'C:\\')"},

    // Aliasing of qualified columns that share a name
    {"AliasDoublons", AliaserColonnesHomonymes, u"SELECT A.CODE, B.CODE, A.NOM FROM A, B",
     u"SELECT A.CODE AS 'A.CODE', B.CODE AS 'B.CODE', A.NOM FROM A, B"},
    {"AliasSansPoint", AliaserColonnesHomonymes, u"SELECT  CODE  FROM A", u"SELECT  CODE  FROM A"},
    {"AliasReconstruit", AliaserColonnesHomonymes, u"SELECT  A.CODE,  A.NOM  FROM A",
     u"SELECT A.CODE,  A.NOM FROM A"},
    {"AliasDistinct", AliaserColonnesHomonymes, u"SELECT DISTINCT A.CODE, B.code FROM A, B",
     u"SELECT DISTINCT A.CODE AS 'A.CODE', B.code AS 'B.code' FROM A, B"},
    {"AliasFonctionsEtAs", AliaserColonnesHomonymes,
     u"SELECT MAX(A.CODE), B.CODE, C.CODE, D.CODE AS X FROM A, B, C, D",
     u"SELECT MAX(A.CODE), B.CODE AS 'B.CODE', C.CODE AS 'C.CODE', D.CODE AS X FROM A, B, C, D"},
    {"AliasParenthesesEnTete", AliaserColonnesHomonymes, u"(SELECT A.CODE, B.CODE FROM A, B)",
     u"(SELECT A.CODE AS 'A.CODE', B.CODE AS 'B.CODE' FROM A, B)"},
    {"AliasSousRequete", AliaserColonnesHomonymes,
     u"SELECT A.CODE, (SELECT MAX(X) FROM U) AS M, B.CODE FROM A, B",
     u"SELECT A.CODE AS 'A.CODE', (SELECT MAX(X) FROM U) AS M, B.CODE AS 'B.CODE' FROM A, B"},
    {"AliasLitteralAvecVirgule", AliaserColonnesHomonymes, u"SELECT 'x,A.CODE', B.CODE FROM A, B",
     u"SELECT 'x,A.CODE', B.CODE FROM A, B"},
    {"AliasFromEnDebutDeLigne", AliaserColonnesHomonymes, u"select a.code, b.CODE\r\nfrom a, b",
     u"SELECT a.code AS 'a.code', b.CODE AS 'b.CODE' from a, b"},
};
// A new row in the table is enough to add a test. The last argument builds the test names, which
// GoogleTest requires to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Etapes, Reecriture, testing::ValuesIn(CasEtapes), NomDuCas);

// Cut or unbalanced statements: every rewriting ends, without reading outside the text; the only
// error allowed is the system's own.
TEST(TexteSQL, TextesIncomplets) {
    // The array takes only functions that rewrite a QString in place. DialecteSQLite::Adapter,
    // AdapterRequeteGenereeMySQL and Jet2MySQL::GererCaractereEchappement have no row of their own
    // in the table above, so here they are only run, with no check of their output.
    void (*const Routines[])(QString&) = {
        EspacesJet,
        EspacesMySQL,
        NullJet,
        NullMySQL,
        RemplacerConcat,
        CrochetsJet,
        RemplacerTopParLimit,
        LikeJet,
        LikeSQLite,
        LikeMySQL,
        MySQLComplet,
        AliaserColonnesHomonymes,
        DialecteSQLite::Adapter,
        AdapterRequeteGenereeMySQL,
        Jet2MySQL::GererCaractereEchappement,
    };
    // Each unfinished text stops where a scanner would look for more: a closing quote, parenthesis
    // or bracket, an operand, or a missing date argument. SELECT 'a\' WHERE ' = NULL depends on
    // the form: for MySQL the literal closes before the =, otherwise it closes after the backslash
    // and the last quote opens one that never ends.
    const char16_t* const Textes[] = {
        u"",
        u" ",
        u"'",
        u"\"",
        u"\\",
        u"(",
        u")",
        u"[",
        u"]",
        u"SELECT CONCAT(",
        u"SELECT CONCAT(A, (B",
        u"X LIKE '",
        u"X LIKE (",
        u"X LIKE '[",
        u"X LIKE ",
        u"X LIKE 'a' &",
        u"SELECT TOP",
        u"SELECT TOP  FROM T",
        u"D = DATESERIAL(",
        u"D = DATESERIAL(1,2",
        u"D = DATEVALUE('1/2",
        u"MID(",
        u"SELECT A.B, C.B FROM",
        u"DELETE * FROM",
        u"WHERE A = NULL",
        u"CREATE TABLE T (A LONG",
        u"SELECT 'a\\' WHERE ' = NULL",
        u"SELECT MAX(DATESERIAL(1,2,3 FROM T",
        u"DROP INDEX ON",
        u"TRUE, FALSE, = TRUE",
    };
    // Every routine meets every text, whether or not it concerns it: 15 routines by 30 texts, so
    // 450 runs. Nothing is asserted on the results; a failure shows as another type of exception,
    // a crash or a run that never ends.
    for (const auto Routine : Routines)
        for (const char16_t* Texte : Textes) {
            // The string is rebuilt for each run because the routines modify it in place; a shared
            // one would hand the next routine an already rewritten text.
            QString Requete = QString::fromUtf16(Texte);
            try {
                // After an Exception the text may be half rewritten; it is dropped and the loop
                // goes on with the next one.
                Routine(Requete);
            } catch (const Exception&) {
            }
        }
}

} // namespace
