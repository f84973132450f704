// SQLite dialect chain: the rewritten texts, the errors, and the statements run on SQLite itself.
#include "CasReecriture.h"
#include "data/sql/U_AdaptationSQL.h"
#include "data/sqlite/U_DialecteSQLite.h"
#include "platform/Exception.h"
#include <QtCore/QStringList>
#include <sqlite3.h>

namespace {

// Compares text only, without opening a database; SQLiteReel further down checks that such
// statements also execute and select the right rows.
class DialecteSQLiteReecriture : public testing::TestWithParam<CasReecriture> {};
TEST_P(DialecteSQLiteReecriture, DonneLeTexteAttendu) {
    VerifierReecriture(GetParam());
}

// For `&`, each operand is wrapped in IFNULL because `||` yields NULL as soon as one side is NULL.
// If no operand is a literal or number, a CASE on COALESCE keeps the result NULL when they are all
// NULL; with a literal, as in `A & '-' & B`, that cannot happen and the CASE is omitted. Times are
// placed on 1899-12-30; TIMESERIAL(25,0,0) exceeds a clock time, so it becomes an offset of 25 *
// 3600 = 90000 seconds. Type words change only as whole words in column definitions: DATE_CREA and
// the DATE column of an UPDATE stay.
const CasReecriture CasSQLite[] = {
    // Column types
    {"TypesCreate", DialecteSQLite::Adapter,
     u"CREATE TABLE T (A COUNTER, B TEXT(20), C MEMO, D DATE, E LONG)",
     u"CREATE TABLE T (A INTEGER, B VARCHAR(20), C TEXT, D DATETIME, E INTEGER)"},
    {"TypesAlter", DialecteSQLite::Adapter, u"ALTER TABLE T ADD COLUMN X long",
     u"ALTER TABLE T ADD COLUMN X INTEGER"},
    {"TypesTexteSuivi", DialecteSQLite::Adapter,
     u"CREATE TABLE T (A TEXT, B TEXT (10), C LONGTEXT, D BYTE DEFAULT 0, E TEXT)",
     u"CREATE TABLE T (A TEXT, B VARCHAR (10), C TEXT, D INTEGER DEFAULT 0, E TEXT)"},
    {"TypesMotsPlusLongs", DialecteSQLite::Adapter, u"CREATE TABLE T (A DATETIME, B BYTES, C AUTOINC)",
     u"CREATE TABLE T (A DATETIME, B BYTES, C INTEGER)"},
    {"TypesEnDebutDeLigne", DialecteSQLite::Adapter, u"CREATE TABLE T (\r\nDATEFIN DATE,\r\nN LONG)",
     u"CREATE TABLE T (\r\n DATEFIN DATETIME,\r\nN INTEGER)"},
    {"TypesNomsEnDebutDeLigne", DialecteSQLite::Adapter,
     u"CREATE TABLE T (\r\nDATE_CREA DATE,\r\nLONGUEUR LONG,\r\nMEMOIRE MEMO)",
     u"CREATE TABLE T (\r\n DATE_CREA DATETIME,\r\n LONGUEUR INTEGER,\r\n MEMOIRE TEXT)"},
    {"TypesDansLitteral", DialecteSQLite::Adapter, u"CREATE TABLE T (A TEXT(10) DEFAULT ' LONG,')",
     u"CREATE TABLE T (A VARCHAR(10) DEFAULT ' LONG,')"},
    {"TypesUpdateIntact", DialecteSQLite::Adapter, u"UPDATE T SET DATE = 1 WHERE LONG = 2",
     u"UPDATE T SET DATE = 1 WHERE LONG = 2"},
    {"TypesIndexIntact", DialecteSQLite::Adapter, u"CREATE INDEX I ON T (A, DATE)",
     u"CREATE INDEX I ON T (A, DATE)"},

    // Dates
    {"DateSerial", DialecteSQLite::Adapter, u"SELECT * FROM T WHERE D = DATESERIAL(2024,3,5)",
     u"SELECT * FROM T WHERE D = DATETIME('2024-03-05 00:00:00')"},
    {"DateValue", DialecteSQLite::Adapter, u"SELECT * FROM T WHERE D = DATEVALUE(\"25/12/2020\")",
     u"SELECT * FROM T WHERE D = DATETIME('2020-12-25 00:00:00')"},
    {"DateJourZero", DialecteSQLite::Adapter, u"D = DATESERIAL(2024,3,0)",
     u"D = DATETIME('2024-02-29 00:00:00')"},
    {"DateDansLitteral", DialecteSQLite::Adapter, u"D = 'DATESERIAL(Y,1,1)'", u"D = 'DATESERIAL(Y,1,1)'"},
    {"TimeSerial", DialecteSQLite::Adapter, u"H = TIMESERIAL(14,5,0)",
     u"H = DATETIME('1899-12-30 14:05:00')"},
    {"TimeSerialAuDelaDuJour", DialecteSQLite::Adapter, u"H = TIMESERIAL(25,0,0)",
     u"H = DATETIME('1899-12-30', '90000 seconds')"},
    {"DateSurDeuxChiffres", DialecteSQLite::Adapter, u"D = DATESERIAL(30,1,1) OR D = DATESERIAL(29,12,31)",
     u"D = DATETIME('1930-01-01 00:00:00') OR D = DATETIME('2029-12-31 00:00:00')"},

    // MID
    {"Mid", DialecteSQLite::Adapter, u"SELECT MID(NOM,1,3) FROM T", u"SELECT SUBSTR(NOM,1,3) FROM T"},
    {"MidImbrique", DialecteSQLite::Adapter, u"SELECT mid(NOM, INSTR(NOM,'-') + 1, 2), AMID(X) FROM T",
     u"SELECT SUBSTR(NOM,INSTR(NOM,'-') + 1,2), AMID(X) FROM T"},
    {"MidDansMid", DialecteSQLite::Adapter, u"SELECT MID(MID(A,1,5),2,3) FROM T",
     u"SELECT SUBSTR(SUBSTR(A,1,5),2,3) FROM T"},
    {"MidDansLitteral", DialecteSQLite::Adapter, u"SELECT MID('MID(x,1)', 1, 2) FROM T",
     u"SELECT SUBSTR('MID(x,1)',1,2) FROM T"},

    // Concatenation
    {"Esperluette", DialecteSQLite::Adapter, u"SELECT 'A' & NOM, 'a&b' FROM T",
     u"SELECT IFNULL('A', '') || IFNULL(NOM, ''), 'a&b' FROM T"},
    {"EsperluetteApresAntislash", DialecteSQLite::Adapter, uR"(SELECT 'C:\' & NOM FROM T)",
     uR"(SELECT IFNULL('C:\', '') || IFNULL(NOM, '') FROM T)"},
    {"EsperluetteSansLitteral", DialecteSQLite::Adapter, u"SELECT A & B.C & F(D) AS V, NULL & NULL FROM T",
     u"SELECT CASE WHEN COALESCE(A, B.C, F(D)) IS NULL THEN NULL ELSE IFNULL(A, '') || IFNULL(B.C, '') || "
     u"IFNULL(F(D), '') END AS V, CASE WHEN COALESCE(NULL, NULL) IS NULL THEN NULL ELSE IFNULL(NULL, '') || "
     u"IFNULL(NULL, '') END FROM T"},
    {"EsperluetteAvecLitteralOuNombre", DialecteSQLite::Adapter, u"SELECT A & '-' & B, A & 1 FROM T",
     u"SELECT IFNULL(A, '') || IFNULL('-', '') || IFNULL(B, ''), IFNULL(A, '') || IFNULL(1, '') FROM T"},
    {"Concat", DialecteSQLite::Adapter, u"SELECT CONCAT(A, B) FROM T",
     u"SELECT (CASE WHEN COALESCE(A, B) IS NULL THEN NULL ELSE IFNULL(A, '') || IFNULL(B, '') END) FROM T"},

    // DELETE *, DROP INDEX
    {"DeleteEtoile", DialecteSQLite::Adapter, u"DELETE * FROM T", u"DELETE  FROM T"},
    {"DropIndex", DialecteSQLite::Adapter, u"DROP INDEX IDX ON T", u"DROP INDEX IDX"},
    {"DropIndexSansTable", DialecteSQLite::Adapter, u"DROP INDEX IDX", u"DROP INDEX IDX"},

    // Booleans
    {"BooleenEgal", DialecteSQLite::Adapter, u"UPDATE T SET A = TRUE WHERE B = 'x = TRUE' AND C=false",
     u"UPDATE T SET A = 1 WHERE B = 'x = TRUE' AND C= 0"},
    {"BooleenValeurs", DialecteSQLite::Adapter, u"INSERT INTO T VALUES (TRUE, 3, FALSE)",
     u"INSERT INTO T VALUES (1 , 3, 0)"},
    {"BooleenMotsPlusLongs", DialecteSQLite::Adapter, u"SELECT ISTRUE, A FROM T WHERE A = TRUENAME",
     u"SELECT ISTRUE, A FROM T WHERE A = TRUENAME"},
};
// The array is copied by ValuesIn, but the copies still point to the same string literals, which
// last for the whole program.
INSTANTIATE_TEST_SUITE_P(DialecteSQLite, DialecteSQLiteReecriture, testing::ValuesIn(CasSQLite), NomDuCas);

// Forms with no faithful SQLite equivalent must stop with an error instead of producing a
// statement that does something else.
TEST(DialecteSQLite, FormesNonTraduites) {
    // The routine is the same for every entry, so only the statement and its message are listed.
    // They cover a missing or empty argument, a year of 99999, an UPDATE over an outer join, a SET
    // that touches both A and B, and an INNER JOIN without its ON clause.
    const struct {
        const char16_t* Requete;
        const char16_t* Message;
    } Cas[] = {
        {u"SELECT DATESERIAL(Y,1) FROM T",
         u"Utilisation d'opérateurs dans la fonction DateSerial non géré !"},
        {u"SELECT DATESERIAL(99999,1,1) FROM T",
         u"Utilisation d'opérateurs dans la fonction DateSerial non géré !"},
        {u"SELECT TIMESERIAL(H,,0) FROM T",
         u"Utilisation d'opérateurs dans la fonction TimeSerial non géré !"},
        {u"SELECT MID(NOM,2) FROM T", u"Utilisation de la fonction MID sans paramètre non géré !"},
        {u"UPDATE A LEFT JOIN B ON A.K = B.K SET B.X = 1", u"UPDATE avec jointure externe non géré !"},
        {u"UPDATE A INNER JOIN B ON A.K = B.K SET A.X = 1, B.Y = 2",
         u"UPDATE de champs de plusieurs tables d'une jointure non géré !"},
        {u"UPDATE A INNER JOIN B SET B.X = 1", u"Erreur de syntaxe dans l'opération JOIN."},
        {u"SELECT MID(NOM,,2) FROM T", u"Utilisation de la fonction MID sans paramètre non géré !"},
    };
    // A wrong message or a missing error is recorded without stopping the loop, so the remaining
    // forms are still checked.
    for (const auto& C : Cas)
        VerifierErreur<Exception>(DialecteSQLite::Adapter, C.Requete, C.Message);
}

// The rewritten statements run on SQLite and give Jet's answers.
class SQLiteReel : public testing::Test {
protected:
    // Each test gets its own in-memory database, so changes cannot leak between tests. The rows
    // are chosen to tell patterns apart: 1 and 2 share the prefix 50 but only 1 has a percent
    // sign, while 3 contains a real star and underscore and has no date.
    void SetUp() override {
        // A fatal assertion leaves SetUp at once and the test body is skipped, so no statement
        // runs on a failed connection.
        ASSERT_EQ(sqlite3_open(":memory:", &Base), SQLITE_OK);
        Executer(u"CREATE TABLE T (ID COUNTER, NOM TEXT(40), ACTIF BYTE, D DATE)");
        // The date is stored as the text produced by DATETIME, '2024-03-05 00:00:00'. Later
        // equality tests work because dates in queries are rewritten to exactly the same format.
        Executer(u"INSERT INTO T (ID, NOM, ACTIF, D) VALUES (1, '50% net', TRUE, DATESERIAL(2024,3,5))");
        Executer(u"INSERT INTO T (ID, NOM, ACTIF, D) VALUES (2, '50 francs', FALSE, DATESERIAL(2024,2,29))");
        Executer(u"INSERT INTO T (ID, NOM, ACTIF, D) VALUES (3, 'a*b_c', TRUE, NULL)");
    }
    // Runs even when SetUp failed; closing a null handle does nothing.
    void TearDown() override { sqlite3_close(Base); }

    // Rewrites the statement as the SQLite engine does, then runs it.
    static QString Adapter(const char16_t* Jet) {
        QString Requete = QString::fromUtf16(Jet);
        // The order matters: this adaptation comes first, then the dialect rewriting. The table
        // above calls the second step alone, so LIKE patterns and comparisons with NULL are
        // exercised only through this helper.
        AdapterRequeteSQLite(Requete);
        DialecteSQLite::Adapter(Requete);
        return Requete;
    }
    void Executer(const char16_t* Jet) {
        const QString Requete = Adapter(Jet);
        char* Erreur = nullptr;
        // The temporary UTF-8 buffer lives until the end of the full expression, long enough for
        // sqlite3_exec to read it.
        EXPECT_EQ(sqlite3_exec(Base, Requete.toUtf8().constData(), nullptr, nullptr, &Erreur), SQLITE_OK)
            << Requete.toStdString() << " : " << (Erreur ? Erreur : "");
        // SQLite allocates the message, so it has to be released with its own function; after a
        // success the pointer is null and the call has no effect.
        sqlite3_free(Erreur);
    }
    // The first column of every row, joined by ",".
    QString Lire(const char16_t* Jet) {
        const QString Requete = Adapter(Jet);
        sqlite3_stmt* Instruction = nullptr;
        const QByteArray Texte = Requete.toUtf8();
        // ASSERT macros cannot be used in a function that returns a value, hence the recorded
        // failure and the empty result. On error SQLite sets the statement to null, so there is
        // nothing to finalize.
        if (sqlite3_prepare_v2(Base, Texte.constData(), -1, &Instruction, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << Requete.toStdString() << " : " << sqlite3_errmsg(Base);
            return {};
        }
        QStringList Valeurs;
        while (sqlite3_step(Instruction) == SQLITE_ROW) {
            const auto* Valeur = sqlite3_column_text(Instruction, 0);
            // SQLite returns a null pointer for an SQL NULL. Other text is copied immediately
            // because the buffer is only valid until the next step.
            Valeurs << (Valeur ? QString::fromUtf8(reinterpret_cast<const char*>(Valeur))
                               : QStringLiteral("NULL"));
        }
        // Must happen before TearDown, as sqlite3_close refuses to close a connection that still
        // has an open statement.
        sqlite3_finalize(Instruction);
        return Valeurs.join(u',');
    }
    sqlite3* Base = nullptr;
};

TEST_F(SQLiteReel, MotifsLike) {
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE NOM LIKE '50*' ORDER BY ID"), QStringLiteral("1,2"));
    // Brackets make the percent sign an ordinary character, which excludes '50 francs'.
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE NOM LIKE '50[%]*'"), QStringLiteral("1"));
    // Reads 'a*b_c' piece by piece: `?` takes the a, then come a literal star, b, a literal
    // underscore and c.
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE NOM LIKE '?[*]b[_]c'"), QStringLiteral("3"));
    // The pattern is assembled from pieces, so the stars must be translated in each literal and
    // not only in a single one after LIKE.
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE NOM LIKE '*' & 'franc' & '*'"), QStringLiteral("2"));
}

TEST_F(SQLiteReel, DatesBooleensEtConcatenation) {
    // Day 0 of March 2024 is 29 February, the date of row 2.
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE D = DATESERIAL(2024,3,0)"), QStringLiteral("2"));
    // Rows 1 and 3 are active, but only 1 has a date. Left as written, `<> NULL` would be true for
    // no row.
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE ACTIF = TRUE AND D <> NULL"), QStringLiteral("1"));
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE D = NULL"), QStringLiteral("3"));
    EXPECT_EQ(Lire(u"SELECT TIMESERIAL(14,5,0)"), QStringLiteral("1899-12-30 14:05:00"));
    // The first two characters of 'a*b_c' are 'a*', and CONCAT converts the number 3 to text,
    // giving 'x3'.
    EXPECT_EQ(Lire(u"SELECT MID(NOM,1,2) & '|' & CONCAT('x', ID) FROM T WHERE ID = 3"),
              QStringLiteral("a*|x3"));
}

} // namespace
