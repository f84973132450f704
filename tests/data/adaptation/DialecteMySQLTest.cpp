// Jet-to-MySQL rewriting: the full transformation, the escaping of literals, DELETE *, dates.
#include "CasReecriture.h"
#include "data/mysql/U_DialecteMySQL.h"
#include "data/sql/U_AdaptationSQL.h"
#include "platform/Exception.h"

namespace {

// Exposes the date step on its own under the void(QString&) signature that CasReecriture::Routine
// requires, so the table can check its output before the rest of Transformer alters it.
void DateSerialJet(QString& S) {
    Jet2MySQL::RemplacerDateSerial(S);
}

// Stateless fixture: each table entry becomes a separate test, so one failing rewrite does not
// hide the others. The comparison covers the whole text, which makes blanks significant: `A =
// NULL` is expected as `A  IS NULL`, with two spaces.
class Jet2MySQLReecriture : public testing::TestWithParam<CasReecriture> {};
TEST_P(Jet2MySQLReecriture, DonneLeTexteAttendu) {
    VerifierReecriture(GetParam());
}

// Literals must come through with their keywords intact, which is why many inputs repeat a
// function name inside quotes. Numeric dates are resolved to a real day before being written:
// DATESERIAL(2024,3,0) is the day before 1 March, so 2024-2-29, and month 13 of 2023 is 2024-1-1.
// Years 0 to 29 gain 2000 and 30 to 99 gain 1900, so 30 gives 1930. When an argument is not a
// number, the same rules are emitted as SQL: MAKEDATE gives 1 January, then month - 1 and day - 1
// are added as intervals.
const CasReecriture CasJet2MySQL[] = {
    // Transformer
    {"PointVirguleFinal", Jet2MySQL::Transformer, u"  SELECT * FROM T;  ", u"SELECT * FROM T"},
    {"Vide", Jet2MySQL::Transformer, u"   ", u""},
    {"DeleteEtoile", Jet2MySQL::Transformer, u"DELETE * FROM [T] WHERE [A]=1", u"DELETE FROM T WHERE A=1"},
    {"Iif", Jet2MySQL::Transformer, u"SELECT IIF(A > 0, 'iif(', B), xiif(C) FROM T",
     u"SELECT if(A > 0, 'iif(', B), xiif(C) FROM T"},
    {"LenSelect", Jet2MySQL::Transformer, u"SELECT LEN(A), 'LEN(' FROM T",
     u"SELECT LENGTH(A), 'LEN(' FROM T"},
    {"LenUpdate", Jet2MySQL::Transformer, u"UPDATE T SET B = len(A)", u"UPDATE T SET B = LENGTH(A)"},
    {"TopEtFaux", Jet2MySQL::Transformer, u"SELECT TOP 5 [A] FROM [T] WHERE [B] = FALSE",
     u"SELECT A FROM T WHERE B = 0 LIMIT 5"},
    {"BooleensHorsLitteraux", Jet2MySQL::Transformer,
     u"SELECT * FROM T WHERE X =TRUE AND Y = 'X = TRUE' AND Z = TRUEVAL",
     u"SELECT * FROM T WHERE X = 1 AND Y = 'X = TRUE' AND Z = TRUEVAL"},
    {"NullEtLike", Jet2MySQL::Transformer, u"SELECT * FROM T WHERE A = NULL AND B LIKE '[%]*'",
     uR"(SELECT * FROM T WHERE A  IS NULL AND B LIKE '\%%')"},
    {"DateSerial", Jet2MySQL::Transformer, u"SELECT * FROM T WHERE D = DATESERIAL(2020,1,5)",
     u"SELECT * FROM T WHERE D = DATE('2020-1-5')"},
    {"TimeSerial", Jet2MySQL::Transformer, u"SELECT * FROM T WHERE H = TIMESERIAL(14,5,0)",
     u"SELECT * FROM T WHERE H = CAST('0000-00-00 14:05:00' AS DATETIME)"},
    {"DateSurDeuxChiffres", Jet2MySQL::Transformer, u"SELECT * FROM T WHERE D = DATESERIAL(30,1,1)",
     u"SELECT * FROM T WHERE D = DATE('1930-1-1')"},
    {"DateSerialDansLitteral", Jet2MySQL::Transformer,
     u"SELECT 'DATESERIAL(1,2,3)', \"TIMESERIAL(H+1,0,0)\" FROM T",
     u"SELECT 'DATESERIAL(1,2,3)', \"TIMESERIAL(H+1,0,0)\" FROM T"},

    // RemplacerDateSerial
    {"DateNulle", DateSerialJet, u"D = DATESERIAL(1899,12,30)", u"D = DATE('0000-00-00')"},
    {"DateNonNumerique", DateSerialJet, u"D = DateSerial(Y, 1,1)",
     u"D = DATE_ADD(DATE_ADD(MAKEDATE(CASE WHEN (Y) BETWEEN 0 AND 29 THEN (Y) + 2000 WHEN (Y) BETWEEN 30 AND "
     u"99 "
     u"THEN (Y) + 1900 ELSE (Y) END, 1), INTERVAL (1) - 1 MONTH), INTERVAL (1) - 1 DAY)"},
    {"DateAppelsImbriques", DateSerialJet, u"D = DATESERIAL(YEAR(X), MONTH(X) + 1, 0)",
     u"D = DATE_ADD(DATE_ADD(MAKEDATE(CASE WHEN (YEAR(X)) BETWEEN 0 AND 29 THEN (YEAR(X)) + 2000 WHEN "
     u"(YEAR(X)) "
     u"BETWEEN 30 AND 99 THEN (YEAR(X)) + 1900 ELSE (YEAR(X)) END, 1), INTERVAL (MONTH(X) + 1) - 1 MONTH), "
     u"INTERVAL (0) - 1 DAY)"},
    {"DateMax", DateSerialJet, u"SELECT MAX(DATESERIAL(2020,1,5)) FROM T",
     u"SELECT DATE(MAX(DATE('2020-1-5'))) FROM T"},
    {"DateValueGuillemets", DateSerialJet, u"D = DATEVALUE(\"25/12/2020\") OR D = DATEVALUE(' 1/2/2021 ')",
     u"D = DATE('2020-12-25') OR D = DATE('2021-2-1')"},
    {"DateValueSansLitteral", DateSerialJet, u"D = DATEVALUE(X)", u"D = DATEVALUE(X)"},
    {"DateJourZero", DateSerialJet, u"D = DATESERIAL(2024,3,0)", u"D = DATE('2024-2-29')"},
    {"DateMoisTreize", DateSerialJet, u"D = DATESERIAL(2023,13,1)", u"D = DATE('2024-1-1')"},

    // RetirerEtoileDelete
    {"EtoileDelete", RetirerEtoileDelete, u"DELETE * FROM T WHERE A=1", u"DELETE  FROM T WHERE A=1"},
    {"EtoileQualifiee", RetirerEtoileDelete, u"DELETE T.* FROM T", u"DELETE T.* FROM T"},
    {"EtoileSelect", RetirerEtoileDelete, u"SELECT * FROM T", u"SELECT * FROM T"},
    {"EtoileSautDeLigne", RetirerEtoileDelete, u"delete *\r\nFROM T", u"delete \r\n FROM T"},
    {"EtoileDansCondition", RetirerEtoileDelete, u"DELETE FROM T WHERE A = '*'",
     u"DELETE FROM T WHERE A = '*'"},

    // GererCaractereEchappement
    {"EchappementQuotes", Jet2MySQL::GererCaractereEchappement, uR"(VALUES ('it''s', "a\b", 'say "hi"'))",
     uR"(VALUES ('it''s', "a\\b", 'say \"hi\"'))"},
    {"EchappementControles", Jet2MySQL::GererCaractereEchappement, u"VALUES ('a\tb\nc\rd')",
     uR"(VALUES ('a\tb\nc\rd'))"},
    // Statements the layer generated, values already escaped for MySQL
    {"GenereeValeursEchappees", AdapterRequeteGenereeMySQL,
     uR"( uPDATE `T` SET `L` = 'l\'entreprise', `D` = DATESERIAL(2020,1,5), `B` = TRUE WHERE `K` = 'x\' = TRUE' AND `Z` = NULL)",
     uR"(uPDATE `T` SET `L` = 'l\'entreprise', `D` = DATE('2020-1-5'), `B` = 1 WHERE `K` = 'x\' = TRUE' AND `Z`  IS NULL)"},
    {"GenereeCrochets", AdapterRequeteGenereeMySQL, u"sELECT [A] FROM [T] WHERE [A] = 'a[1]' AND [B]=FALSE",
     u"sELECT A FROM T WHERE A = 'a[1]' AND B= 0"},
    {"EchappementLitteralOuvert", Jet2MySQL::GererCaractereEchappement, uR"(VALUES ('C:\)",
     uR"(VALUES ('C:\)"},
};
// NomDuCas turns Nom into the test name, so a new entry needs a unique name made of letters,
// digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Jet2MySQL, Jet2MySQLReecriture, testing::ValuesIn(CasJet2MySQL), NomDuCas);

// Kept out of the table because its entries are read by QString::fromUtf16 up to the first zero,
// which would cut the statement at the very character under test.
TEST(Jet2MySQL, EchappementDuCaractereNul) {
    QString Requete = QStringLiteral("VALUES ('a") + QChar(u'\0') + QStringLiteral("b')");
    Jet2MySQL::GererCaractereEchappement(Requete);
    // The expected text holds a backslash followed by the digit 0, two characters in place of the
    // single NUL.
    EXPECT_EQ(Requete, QStringLiteral("VALUES ('a\\0b')"));
}

// Statements sent to a MySQL component are transformed by the query routines and again by the
// engine: a second pass changes nothing but doubled blanks.
TEST(Jet2MySQL, SecondePasseSansEffet) {
    // The first statement combines TOP, brackets, IIF, LEN, LIKE, both NULL comparisons, dates and
    // a boolean; the second covers DELETE * and DATEVALUE. A new rewriting rule should be added
    // here too, since its output must not match its own input form.
    for (const char16_t* Texte :
         {u"SELECT TOP 3 [Nom Client], IIF(LEN(A) > 2, 'x', 'y') FROM [T] WHERE B LIKE '[%]?*' AND C = NULL "
          u"AND D = DATESERIAL(2024,3,0) AND E = TIMESERIAL(1,2,3) AND F <> NULL AND G = TRUE",
          u"DELETE * FROM [T] WHERE [A] = DATEVALUE('1/2/2024')"}) {
        QString Une = QString::fromUtf16(Texte);
        Jet2MySQL::Transformer(Une);
        // The copy keeps the first result in Une, so the two passes can be compared afterwards.
        QString Deux = Une;
        Jet2MySQL::Transformer(Deux);
        // Only the first result is squeezed. A pass can leave doubled blanks, as in `A  IS NULL`,
        // and the next one is expected to reduce them, so Deux is compared exactly as Transformer
        // left it.
        SupprimerEspacesMultiples(Une);
        EXPECT_EQ(Deux.toStdString(), Une.toStdString());
    }
}

// An empty argument and a missing one both have to raise the same message. VerifierErreur also
// fails if the call returns normally, so a silently accepted statement is caught.
TEST(Jet2MySQL, TimeSerialIncomplet) {
    for (const char16_t* Texte : {u"SELECT TIMESERIAL(1,,0) FROM T", u"SELECT TIMESERIAL(1,2) FROM T"})
        VerifierErreur<Exception>(Jet2MySQL::Transformer, Texte,
                                  u"Utilisation d'opérateurs dans la fonction TimeSerial non géré !");
}

} // namespace
