// Jet functions and operators, each case run as "SELECT <expression> FROM UN" on a store file.
#include "FixtureJet.h"
#include <cmath>

namespace {

// Runs Jet expressions, failing expressions and LIKE patterns against a store file and compares
// the outcome with tables of cases. A case goes from its table through the suite instantiation
// into a parameterized test, which builds one SELECT on the table UN around it. The expected
// QVariant carries its kind: null, text or number picks the comparison made. The error cases share
// that wrapping and ask for an EJetStore. The LIKE cases are bound as parameters instead, and a
// last test writes its patterns as literals inside the statement.
struct CasExpression {
    const char* nom;
    const char* expression;
    QVariant attendu; // QString, a number, or null
};

// GoogleTest finds this overload through the argument's type and prints the case's name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const CasExpression& c, std::ostream* os) {
    *os << c.nom;
}

// Builds an expected text; the literals hold accented letters, so they are decoded as UTF-8 before
// being compared with what the store returns.
QVariant T(const char* s) {
    return QVariant(QString::fromUtf8(s));
}
QVariant N(double d) {
    return QVariant(d);
}
// A default QVariant is the expected Null. It has to stay above the table: objects of one source
// file are initialised in the order they are defined, and the table copies it.
const QVariant Nul;

const CasExpression casExpressions[] = {
    // text
    {"Left", "LEFT(\"Abcdef\", 2)", T("Ab")},
    {"Right", "RIGHT(\"Abcdef\", 3)", T("def")},
    {"Mid3", "MID(\"Abcdef\", 2, 3)", T("bcd")},
    {"Mid2", "Mid(\"Abcdef\", 3)", T("cdef")},
    {"MidAuDela", "MID(\"Abc\", 5, 2)", T("")},
    {"Len", "LEN(\"Abc\")", N(3)},
    {"LenNull", "LEN(NULL)", Nul},
    {"InstrTexte", "INSTR(\"abcABC\", \"C\")", N(3)},
    {"InstrDebut", "INSTR(4, \"abcABC\", \"c\")", N(6)},
    {"InstrBinaire", "INSTR(1, \"abcABC\", \"c\", 0)", N(3)},
    {"InstrAbsent", "INSTR(\"abc\", \"z\")", N(0)},
    {"UCase", "UCASE(\"élan\")", T("ÉLAN")},
    {"LCase", "LCase(\"ÉLAN\")", T("élan")},
    {"Trim", "TRIM(\"  a b  \")", T("a b")},
    {"LTrim", "LTRIM(\"  a  \")", T("a  ")},
    {"RTrim", "RTRIM(\"  a  \")", T("  a")},
    {"Space", "SPACE(3) & \"|\"", T("   |")},
    {"StringTexte", "STRING(3, \"xy\")", T("xxx")},
    {"StringCode", "STRING(2, 65)", T("AA")},
    {"Chr", "CHR(128)", T("€")},
    {"Val", "VAL(\" 12.5abc\")", N(12.5)},
    {"ValBlancs", "VAL(\"1 2 3\")", N(123)},
    {"ValHexa", "VAL(\"&H1F\")", N(31)},
    {"ValRien", "VAL(\"abc\")", N(0)},
    {"StrPositif", "STR(5)", T(" 5")},
    {"StrNegatif", "STR(-1.5)", T("-1.5")},
    {"CStrDecimale", "CSTR(1.5)", T("1,5")},
    // conversions and numbers
    {"CLngPair", "CLNG(2.5)", N(2)},
    {"CLngImpair", "CLNG(3.5)", N(4)},
    {"CIntNegatif", "CINT(-2.5)", N(-2)},
    {"CDblTexte", "CDBL(\"1,25\")", N(1.25)},
    {"CCurPairHaut", "CCUR(1.23455)", N(1.2346)},
    {"CCurPairBas", "CCUR(1.23445)", N(1.2344)},
    {"CDateTexte", "CDATE(\"05/03/2024\")", N(45356)},
    {"Int", "INT(-1.5)", N(-2)},
    {"Fix", "FIX(-1.5)", N(-1)},
    {"Sgn", "SGN(-3)", N(-1)},
    {"NzRemplace", "NZ(NULL, 5)", N(5)},
    {"NzValeur", "NZ(7, 5)", N(7)},
    {"NzSansRemplacement", "NZ(NULL)", T("")},
    {"IsNullVrai", "ISNULL(NULL)", N(-1)},
    {"IsNullFaux", "ISNULL(1)", N(0)},
    {"RoundPairBas", "ROUND(2.5)", N(2)},
    {"RoundPairHaut", "ROUND(3.5)", N(4)},
    {"RoundCentimesBas", "ROUND(0.125, 2)", N(0.12)},
    {"RoundCentimesHaut", "ROUND(0.135, 2)", N(0.14)},
    {"RoundDecimal", "ROUND(2.675, 2)", N(2.68)},
    {"RoundNegatif", "ROUND(-2.5)", N(-2)},
    {"Iif", "IIF(1 > 2, \"a\", \"b\")", T("b")},
    {"Mod", "7 MOD 3", N(1)},
    {"ModArrondi", "5.5 MOD 2", N(0)},
    {"DivisionEntiere", "7 \\ 2", N(3)},
    {"DivisionEntiereNegative", "-7 \\ 2", N(-3)},
    {"DivisionEntiereArrondie", "7.6 \\ 2", N(4)},
    {"ConcatNullNombre", "\"a\" & NULL & 1.5", T("a1,5")},
    {"ConcatToutNull", "NULL & NULL", Nul},
    {"ConcatFonction", "CONCAT(\"a\", NULL, 2)", T("a2")},
    {"ConcatPriorite", "\"n=\" & 1 + 2", T("n=3")},
    {"PlusTextes", "\"a\" + \"b\"", T("ab")},
    {"PlusTexteNull", "\"a\" + NULL", Nul},
    {"PlusNombres", "1 + 2", N(3)},
    {"Vrai", "TRUE", N(-1)},
    {"Faux", "FALSE", N(0)},
    {"LitteralQuoteDouble", "\"l'an \"\"2024\"\"\"", T("l'an \"2024\"")},
    // dates: day numbers since 30/12/1899
    {"Maintenant", "DATEDIFF(\"d\", DATE(), NOW()) + INT(TIME()) + IIF(NOW() > #1/1/2024#, 0, 1)", N(0)},
    {"DateSerial", "DATESERIAL(2024, 3, 5)", N(45356)},
    {"DateSerialMoisDeborde", "DATESERIAL(2024, 14, 1)", N(45689)},
    {"DateSerialJourZero", "DATESERIAL(2024, 3, 0)", N(45351)},
    {"DateSerialJourNegatif", "DATESERIAL(2024, 1, -1)", N(45290)},
    {"DateSerialAnDeuxChiffres", "DATESERIAL(24, 1, 1)", N(45292)},
    {"TimeSerial", "TIMESERIAL(14, 5, 0)", N((14 * 3600 + 5 * 60) / 86400.0)},
    {"TimeSerialDeborde", "TIMESERIAL(25, 0, 0)", N(1 + 1 / 24.0)},
    {"DieseMoisEnPremier", "#3/5/2024#", N(45356)},
    {"DieseIso", "#2024-03-05#", N(45356)},
    {"DieseHeure", "#3/5/2024 12:00:00#", N(45356.5)},
    {"Annee", "YEAR(#3/5/2024#)", N(2024)},
    {"MoisDiese", "MONTH(#3/5/2024#)", N(3)},
    {"JourDiese", "DAY(#3/5/2024#)", N(5)},
    {"MoisTexteJourEnPremier", "MONTH(\"05/03/2024\")", N(3)},
    {"Heure", "HOUR(#3/5/2024 14:05:09#)", N(14)},
    {"Minute", "MINUTE(#3/5/2024 14:05:09#)", N(5)},
    {"Seconde", "SECOND(#3/5/2024 14:05:09#)", N(9)},
    {"JourSemaineDimanche", "WEEKDAY(#3/5/2024#)", N(3)},
    {"JourSemaineLundi", "WEEKDAY(#3/5/2024#, 2)", N(2)},
    {"DateValue", "DATEVALUE(\"25/12/2020\")", N(44190)},
    {"DateValueHeure", "DATEVALUE(\"25-12-2020 10:00:00\")", N(44190)},
    {"DateAddMoisFin", "DATEADD(\"m\", 1, #1/31/2024#)", N(45351)},
    {"DateAddJour", "DATEADD(\"d\", -1, #3/1/2024#)", N(45351)},
    {"DateAddHeures", "DATEADD(\"h\", 36, #3/5/2024#)", N(45357.5)},
    {"DateAddAn", "DATEADD(\"yyyy\", 1, #2/29/2024#)", N(45716)},
    {"DateDiffJours", "DATEDIFF(\"d\", #3/1/2024#, #3/5/2024#)", N(4)},
    {"DateDiffMois", "DATEDIFF(\"m\", #1/31/2024#, #2/1/2024#)", N(1)},
    {"DateDiffAns", "DATEDIFF(\"yyyy\", #12/31/2023#, #1/1/2024#)", N(1)},
    {"DateDiffHeuresTexte", "DATEDIFF(\"h\", \"05/03/2024 10:59:00\", \"05/03/2024 11:00:00\")", N(1)},
    {"DateDiffSecondesNegatif", "DATEDIFF(\"s\", #3/5/2024 10:00:10#, #3/5/2024 10:00:00#)", N(-10)},
    {"DateDiffSemaines", "DATEDIFF(\"ww\", #3/2/2024#, #3/3/2024#)", N(1)},
    {"DatePartTrimestre", "DATEPART(\"q\", #5/15/2024#)", N(2)},
    {"DatePartJourAnnee", "DATEPART(\"y\", #2/1/2024#)", N(32)},
    {"DatePartSemaine1", "DATEPART(\"ww\", #1/6/2024#)", N(1)},
    {"DatePartSemaine2", "DATEPART(\"ww\", #1/7/2024#)", N(2)},
    // FORMAT with the patterns the system writes
    {"FormatDateHeure", "FORMAT(#3/5/2024 14:05:09#, \"dd/mm/yyyy hh:mm:ss\")", T("05/03/2024 14:05:09")},
    {"FormatDateTexte", "FORMAT(\"05/03/2024 14:05:09\", \"dd/mm/yyyy hh:mm:ss\")", T("05/03/2024 14:05:09")},
    {"FormatMoisLong", "FORMAT(#3/5/2024#, \"mmmm yyyy\")", T("mars 2024")},
    {"FormatHeureNn", "FORMAT(#3/5/2024 08:07:00#, \"hh:nn\")", T("08:07")},
    {"FormatMilliers", "FORMAT(1234.5, \"#,##0.00\")", T("1 234,50")},
    {"FormatZeros", "FORMAT(5, \"0000\")", T("0005")},
    {"FormatNegatif", "FORMAT(-1234.567, \"0.00\")", T("-1234,57")},
    {"FormatDieses", "FORMAT(1.5, \"#.##\")", T("1,5")},
    {"FormatNull", "FORMAT(NULL, \"0\")", Nul},
};

class FonctionsJet : public BaseJetTest, public ::testing::WithParamInterface<CasExpression> {};

// One instance runs per row of the table, on a fixture of its own. The expression is pasted into
// the statement as it stands, so it goes through the same reading of quotes, # dates and operators
// as a program's SQL.
TEST_P(FonctionsJet, DonneLeResultatDeJet) {
    const CasExpression& c = GetParam();
    const QVariant v =
        valeur(QStringLiteral("SELECT ") + QString::fromUtf8(c.expression) + QStringLiteral(" AS R FROM UN"));
    // Null is looked at first because it has no type to choose between the two other branches.
    if (c.attendu.isNull()) {
        EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
    } else if (c.attendu.typeId() == QMetaType::QString) {
        // The type is checked as well as the text: a number would convert to the same characters
        // and hide a function that returns the wrong kind, such as 5 in place of " 5".
        EXPECT_EQ(v.typeId(), QMetaType::QString);
        EXPECT_EQ(v.toString(), c.attendu.toString());
    } else {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A text such as "3" also converts to a double, so a successful conversion is not enough:
        // the result must not be a QString.
        EXPECT_TRUE(ok && v.typeId() != QMetaType::QString) << v.toString().toStdString();
        // The tolerance absorbs binary rounding, as in 14:05 stored as 50700/86400 of a day. One
        // second is about 0.0000116 of a day, far above 1e-9, so a time wrong by a second still
        // fails.
        EXPECT_NEAR(d, c.attendu.toDouble(), 1e-9) << v.toString().toStdString();
    }
}

// The case name becomes the end of the test's name, so it must be unique in the table and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cas, FonctionsJet, ::testing::ValuesIn(casExpressions),
                         [](const auto& info) { return std::string(info.param.nom); });

struct CasErreur {
    const char* nom;
    const char* expression;
};
void PrintTo(const CasErreur& c, std::ostream* os) {
    *os << c.nom;
}

// Expressions that must raise an error and not yield a Null or a wrapped number. CINT(40000)
// passes the 16-bit limit of 32767, MID counts positions from 1 so 0 is refused, and CLNG(NULL)
// fails although LEN(NULL) in the table above gives Null.
const CasErreur casErreurs[] = {
    {"DivisionParZero", "1 \\ 0"},
    {"QuotientDepasse", "(-9223372036854775807 - 1) \\ -1"}, // the one quotient no 64-bit number holds
    {"CIntDepasse", "CINT(40000)"},
    {"DateSerialHorsLimites", "DATESERIAL(10000, 1, 1)"},
    {"IntervalleInconnu", "DATEADD(\"x\", 1, #1/1/2024#)"},
    {"MidDebutZero", "MID(\"abc\", 0, 1)"},
    {"CLngDeNull", "CLNG(NULL)"},
};

class ErreursFonctionsJet : public BaseJetTest, public ::testing::WithParamInterface<CasErreur> {};

TEST_P(ErreursFonctionsJet, EchouentCommeJet) {
    // The throw may come from reading the statement or from computing the row; the test asks for
    // the exception type alone, not its category or message.
    EXPECT_THROW(store().requete(QStringLiteral("SELECT ") + QString::fromUtf8(GetParam().expression) +
                                 QStringLiteral(" FROM UN")),
                 EJetStore);
}

INSTANTIATE_TEST_SUITE_P(Cas, ErreursFonctionsJet, ::testing::ValuesIn(casErreurs),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------------------------------------
struct CasLike {
    const char* texte;
    const char* motif;
    bool correspond;
};
// These cases have no name, so a failure is identified by the text and pattern printed here.
void PrintTo(const CasLike& c, std::ostream* os) {
    *os << c.texte << " LIKE " << c.motif;
}

const CasLike casLike[] = {
    {"ABCDEF", "abc*", true},
    {"ABCDEF", "*DEF", true},
    {"ABCDEF", "*cd*", true},
    {"ABCDEF", "ABC", false},
    {"ABC", "?BC", true},
    {"ABC", "??", false},
    {"A1C", "A#C", true},
    {"ABC", "A#C", false},
    {"BBC", "[A-C]BC", true},
    {"DBC", "[A-C]BC", false},
    {"ABC", "[!A]BC", false},
    {"XBC", "[!A]BC", true},
    {"ABCDEF", "%cd%", true},
    {"ABC", "_BC", true},
    {"*x", "[*]x", true},
    {"ax", "[*]x", false},
    {"#AC@poste", "[#]AC@*", true},
    {"1AC@poste", "[#]AC@*", false},
    {"50%", "50[%]", true},
    {"500", "50[%]", false},
    {"élan", "ÉL*", true},
    {"elan", "él*", false},
    {"", "*", true},
    {"a*b", "a[*]b", true},
    {"C2072SA1_I01_P2", "C2072SA1[_]I__[_]P2*", true},
    {"C2072SA1_I01XP2", "C2072SA1[_]I__[_]P2*", false},
};

class LikeJet : public BaseJetTest, public ::testing::WithParamInterface<CasLike> {};

TEST_P(LikeJet, SuitLesJokersDeJet) {
    const CasLike& c = GetParam();
    // Text and pattern are bound values, so no quoting or translation of literals interferes. UN
    // holds one row, which makes the count 1 on a match and 0 otherwise.
    const qint64 n = store()
                         .requete(QStringLiteral("SELECT COUNT(*) FROM UN WHERE ? LIKE ?"),
                                  {QString::fromUtf8(c.texte), QString::fromUtf8(c.motif)})
                         .lignes[0][0]
                         .toLongLong();
    EXPECT_EQ(n, c.correspond ? 1 : 0);
}

// No name generator here: the texts hold characters a test name may not contain, so the cases are
// numbered.
INSTANTIATE_TEST_SUITE_P(Cas, LikeJet, ::testing::ValuesIn(casLike));

TEST_F(BaseJetTest, LikeLitteralDansLInstruction) {
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES (\"#AC@dupont\")"));
    store().executer(QStringLiteral("INSERT INTO T_ECRITURE (LE_COMPTE) VALUES (\"XAC@dupont\")"));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE LIKE \"[#]AC@*\"")), 1);
    // Both rows contain "ac@" once case is ignored, so NOT LIKE leaves none.
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE NOT LIKE '*ac@*'")), 0);
    // A bracket left open makes the pattern invalid: the statement fails instead of quietly
    // matching nothing.
    EXPECT_THROW(store().requete(QStringLiteral("SELECT COUNT(*) FROM T_ECRITURE WHERE LE_COMPTE LIKE '[a'")),
                 EJetStore);
}

} // namespace
