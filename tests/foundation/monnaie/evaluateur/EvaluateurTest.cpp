/*
 * Runs TEvaluateur on short formulas and checks what comes out: the value, the Variables list, the
 * stop state, the error text with its category, the events and the debug trace. Two tables drive
 * two parameterised suites, one for formulas that give a result and one for formulas that must
 * fail; a plain fixture then covers what a single run cannot show, such as reuse of one evaluator
 * and callbacks. Each test puts a SeparateurDecimal in place before it evaluates, because numbers
 * are read and written with the global decimal separator. Calculer has to run before the checks,
 * since Variables, TraitementStopper and ListeMessages hold what the last run left.
 */
#include "Contexte.h"
#include "foundation/monnaie/U_Evaluateur.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "tests/support/Dossiers.h"
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// ---- The language's edge cases ------------------------------------------------------------------

using Lignes = std::vector<const char*>;

// Keeps the order of the rows, which matters because the resulting list is compared entry by entry
// with Variables. An empty Lignes gives an empty list, a real expectation and not "unchecked".
QStringList liste(const Lignes& lignes) {
    QStringList r;
    for (const char* l : lignes)
        r << QString::fromUtf8(l);
    return r;
}

// The rows fill this aggregate by position, so a new field belongs at the end with a default
// value. To reach a late field a row must spell out the ones before it: DivisionParZeroIgnoree
// passes std::nullopt for variablesApres just to set ignorerDivParZero.
struct CasEvaluation {
    // Doubles as the GoogleTest name of the case, so it must be unique in the table and made of
    // ASCII letters, digits or underscores.
    const char* nom;
    const char* formule;
    // Becomes a QLatin1Char, so only a single-byte Latin-1 character works here.
    char separateur;
    Lignes variablesAvant;
    // Compared with a tolerance of a few units in the last place only. A result cut to six
    // decimals must therefore be written that way: 0.333333 for 1/3, not 1.0/3.
    double attendu;
    // Expected Variables after the run; not checked when absent.
    std::optional<Lignes> variablesApres = std::nullopt;
    bool ignorerDivParZero = false;
    // Checked for every row, unlike variablesApres; the default demands that the formula ran
    // without meeting a stop.
    bool stoppe = false;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name on
// failure; without it the report would show the raw bytes of the struct.
void PrintTo(const CasEvaluation& c, std::ostream* os) {
    *os << c.nom;
}

// The expected messages contain accented letters ("Division par zéro !"), so the literals have to
// be decoded as UTF-8 and not as Latin-1.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// Comparisons share the level of "*" and go left to right: 1<2*3 is (1<2)*3 = 3. A leading minus
// acts after the tight operators, so -5 @MIN 0 is -(5 @MIN 0) = -5, whereas A @MIN 0 with A=-5
// compares the value itself and gives 0. Logic results count only when they equal 1: 2 @OU 0 is 2
// and so yields 0. With A at 10^15, A+1 is expected to stay 1e15: the added 1 is lost.
const CasEvaluation casEvaluation[] = {
    // Precedence: one level for every tight operator, above "+" and "-".
    {"PrioriteMultiplication", "2+3*4", ',', {}, 14},
    {"ParenthesesExplicites", "(2+3)*4", ',', {}, 20},
    {"SoustractionsAGauche", "10-2-3", ',', {}, 5},
    {"MoinsUnaireApresOperateur", "2*-3", ',', {}, -6},
    {"DoubleMoins", "5--3", ',', {}, 8},
    {"SerresMemeNiveau", "1<2*3", ',', {}, 3},
    {"MoinsDevantUnGroupe", "-(2+3)*2", ',', {}, -10},
    {"DivisionParUnNegatif", "2/-4", ',', {}, -0.5},
    {"PrefixeDansUneExpression", "2*@ABS(-3)+1", ',', {}, 7},
    {"PrefixesImbriques", "@NON(@NON(1))", ',', {}, 1},
    {"EgalInitialIgnore", "=2+2", ',', {}, 4},
    {"FormuleVide", "", ',', {}, 0},
    {"BlancsEtRetoursLigne", " 2 +\n 3 ", ',', {}, 5},
    // @MIN is the floor (larger side) and @MAX the ceiling (smaller side).
    {"MinDonneLePlusGrand", "5 @MIN 0", ',', {}, 5},
    {"MinDansLautreSens", "0 @MIN 5", ',', {}, 5},
    {"MaxDonneLePlusPetit", "150 @MAX 100", ',', {}, 100},
    {"MoinsInitialApresLesSerres", "-5 @MIN 0", ',', {}, -5},
    {"VariableNegativeDansLeMin", "A @MIN 0", ',', {"A=-5"}, 0},
    // Prefix functions and rounding.
    {"AbsVirgule", "@ABS(-2,5)", ',', {}, 2.5},
    {"AbsPoint", "@abs(-2.5)", '.', {}, 2.5},
    {"ArrondiSuperieur", "@ARE(2,1)", ',', {}, 3},
    {"ArrondiSuperieurNegatif", "@ARE(-2,1)", ',', {}, -1},
    {"ArrondiQuatreDecimales", "@ART(1,234567)", ',', {}, 1.2346},
    {"ArrondiEntierDemiLoinDeZero", "@ARR(2,5)+@ARR(-2,5)*10", ',', {}, 3 - 30},
    {"Troncature", "@TRONQ(-2,7)", ',', {}, -2},
    {"ArrondiMonnaie", "@ARM(1,005)", ',', {}, 1.01},
    {"Logarithme", "@LN(1)", ',', {}, 0},
    {"NonDeZero", "@NON(0)", ',', {}, 1},
    {"NonDeUn", "@NON(1)", ',', {}, 0},
    // Comparisons and logic (1 when the bitwise result equals 1).
    {"Comparaisons", "(2>=2)+(1<=0)+(1<>2)+(2=2)+(3>1)", ',', {}, 4},
    {"EtBinaire", "(3 @ET 1)+(2 @ET 1)", ',', {}, 1},
    {"OuEtXou", "(1 @OU 0)+(2 @OU 0)+(1 @XOU 1)+(1 @XOU 0)", ',', {}, 2},
    // Every group is written back with 6 decimals.
    {"UnTiers", "1/3", ',', {}, 0.333333},
    {"UnTiersStocke", "X:=1/3", ',', {}, 0.333333, Lignes{"X=0,333333000000000"}},
    {"DivisionParZeroIgnoree", "1/0", ',', {}, 0, std::nullopt, true},
    {"VariableAuDelaDe10Puissance15", "A+1", ',', {"A=1000000000000000"}, 1e15},
    {"VariableEnFormeExposant", "A*2", ',', {"A=1,5E3"}, 3000},
    // Statements, variables, labels, stop.
    {"AffectationsVirgule", "X:=2;Y:=X*3", ',', {}, 6, Lignes{"X=2,000000000000000", "Y=6,000000000000000"}},
    {"AffectationsPoint", "X:=2;Y:=X*3", '.', {}, 6, Lignes{"X=2.000000000000000", "Y=6.000000000000000"}},
    {"NomsSansDistinctionDeCasse", "x:=2;X*3", ',', {}, 6, Lignes{"X=2,000000000000000"}},
    {"VariableRemplacee", "A:=A+1", ',', {"a=1"}, 2, Lignes{"A=2,000000000000000"}},
    {"SautVersEtiquette", "@VAS @@FIN;X:=1;\n@@FIN\nY:=2", ',', {}, 2, Lignes{"Y=2,000000000000000"}},
    {"EtiquetteMotEntier",
     "@VAS @@FIN;X:=1;\n@@FIN2\nY:=2;\n@@FIN\nZ:=3",
     ',',
     {},
     3,
     Lignes{"Z=3,000000000000000"}},
    {"SautConditionnelEnExpression",
     "(A>0)*(@@FIN);X:=1;\n@@FIN\nY:=2",
     ',',
     {"A=1"},
     2,
     Lignes{"A=1", "Y=2,000000000000000"}},
    {"Stop", "@@STOP;X:=1", ',', {}, 0, Lignes{}, false, true},
    {"SautVersStop", "X:=1;@VAS @@STOP;Y:=2", ',', {}, 1, Lignes{"X=1,000000000000000"}, false, true},
    {"CommentairesEtLignesEtiquettes",
     "// commentaire\nX:=1;\n@@INUTILE\n{ bloc\nsur deux lignes }Y:=2;{ sans fin",
     ',',
     {},
     2,
     Lignes{"X=1,000000000000000", "Y=2,000000000000000"}},
    {"NomEntreCrochets", "[A-B;C]:=3;[a-b;c]*2", ',', {}, 6, Lignes{"[A-B;C]=3,000000000000000"}},
    // Conditions.
    {"SiAlorsVrai",
     "R:=@SI A>0 @ALORS 1 @SINON 2 @FSI",
     ',',
     {"A=1"},
     1,
     Lignes{"A=1", "R=1,000000000000000"}},
    {"SiSinonFaux",
     "R:=@SI A>0 @ALORS 1 @SINON 2 @FSI",
     ',',
     {"A=0"},
     2,
     Lignes{"A=0", "R=2,000000000000000"}},
    {"SiSansSinonFaux", "R:=@SI A>0 @ALORS 1 @FSI", ',', {"A=0"}, 0, Lignes{"A=0", "R=0,000000000000000"}},
    {"SiImbrique",
     "R:=@SI A>0 @ALORS @SI1 B>0 @ALORS1 1 @SINON1 2 @FSI1 @SINON 3 @FSI",
     ',',
     {"A=1", "B=0"},
     2},
    {"SiEnExpression", "1+@SI0 A>0 @ALORS0 2 @FSI", ',', {"A=1"}, 3},
    {"SiAvecStopDansLaBranche",
     "@SI A>0 @ALORS @@STOP @FSI;X:=1",
     ',',
     {"A=1"},
     1,
     Lignes{"A=1"},
     false,
     true},
    {"SiSansStopQuandFaux",
     "@SI A>0 @ALORS @@STOP @FSI;X:=1",
     ',',
     {"A=0"},
     1,
     Lignes{"A=0", "X=1,000000000000000"}},
    {"SiEtiquetteDansLaBranche",
     "@SI A>0 @ALORS @@FIN @FSI;X:=1;\n@@FIN\nY:=2",
     ',',
     {"A=1"},
     2,
     Lignes{"A=1", "Y=2,000000000000000"}},
    {"VariablesDeLaConditionNonRecopiees",
     "R:=@SI A>0 @ALORS X:=5 @FSI",
     ',',
     {"A=1"},
     5,
     Lignes{"A=1", "R=5,000000000000000"}},
    // Statement words only in upper case at the start; keywords of expressions in any case.
    {"MotsClesEnMinusculesDansUneExpression", "x:=7;@abs(2-x)+1 @min 0", ',', {}, 6},
    {"StopEnMinusculesEstUneEtiquette", "@@stop;X:=1", ',', {}, 0, Lignes{}},
};

// Holds no state of its own; everything a case needs comes from its row.
class Evaluation : public ::testing::TestWithParam<CasEvaluation> {};

TEST_P(Evaluation, Resultat) {
    const CasEvaluation& c = GetParam();
    // Must be a named object: a temporary would restore the settings at the end of this statement,
    // before the evaluator runs. It also fixes the currency decimals at 2, in line with the 1,01
    // expected from @ARM(1,005).
    test::SeparateurDecimal separateur{QLatin1Char(c.separateur)};
    TEvaluateur ev;
    ev.Formule = u8(c.formule);
    // Replaces the whole list, so a row with no starting variables begins with an empty memory.
    ev.Variables = liste(c.variablesAvant);
    ev.IgnorerDivParZero = c.ignorerDivParZero;
    EXPECT_DOUBLE_EQ(ev.Calculer(), c.attendu);
    // Tests whether the optional is filled, not whether the list has entries. The Stop row gives
    // Lignes{} and so requires that X was not assigned, while a row without the field skips the
    // check.
    if (c.variablesApres) {
        EXPECT_EQ(ev.Variables, liste(*c.variablesApres));
    }
    // Read after Calculer because the flag describes the run that has just ended. A stop is no
    // error: the run still returns a value, as in SautVersStop, which gives 1 from X:=1.
    EXPECT_EQ(ev.TraitementStopper(), c.stoppe);
}

// The lambda replaces the default numeric suffix, so a case can be run alone as
// Langage/Evaluation.Resultat/UnTiers and keeps its name when rows are inserted.
INSTANTIATE_TEST_SUITE_P(Langage, Evaluation, ::testing::ValuesIn(casEvaluation),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---- Failures: exact message and category --------------------------------------------------------

struct CasEchec {
    const char* nom;
    const char* formule;
    Lignes variables;
    // Checked apart from the text, since different reasons share a category: an unknown label and
    // an incomplete condition are both OperationInvalide.
    TCategorieEvaluateur categorie;
    // The whole text must match, blanks included. It starts with the failing statement, not the
    // whole formula: "@VAS @@NULLEPART;X:=1" reports only the part before the semicolon. CR LF and
    // the reason follow; the "Erreur de syntaxe" texts of category ArgumentInvalide also have a
    // blank before the CR LF.
    const char* message;
    bool ignorerDivParZero = false;
    char separateur = ',';
};

void PrintTo(const CasEchec& c, std::ostream* os) {
    *os << c.nom;
}

using C = TCategorieEvaluateur;

// Names are quoted in upper case and without blanks, hence "@SIA" for "@si A". Exponent form is
// accepted in a variable's value but not in the text of a calculation: 1000000000*1000000 gives
// 10^15, which is put back as "1E15" and then cannot be read for the +1. Statement words in lower
// case are not recognised and end up as unknown names.
const CasEchec casEchec[] = {
    {"OperateurSansOperande", "2+", {}, C::ArgumentInvalide, "2+ \r\nErreur de syntaxe \"+\" !"},
    // A tight operator without its left operand is refused, never read as 0.
    {"OperateurSerreApresUnOperateur",
     "[A]+*3",
     {"A=1"},
     C::ArgumentInvalide,
     "[A]+*3 \r\nErreur de syntaxe \"*3\" !"},
    {"OperateurSerreEnTete", "<5", {}, C::ArgumentInvalide, "<5 \r\nErreur de syntaxe \"<5\" !"},
    {"OperateurSerreEnDebutDeGroupe",
     "2+(/4)",
     {},
     C::ArgumentInvalide,
     "2+(/4) \r\nErreur de syntaxe \"/4)\" !"},
    {"ParentheseFermanteSeule", "1)", {}, C::ArgumentInvalide, "1) \r\nErreur de syntaxe \"1)\" !"},
    {"EtiquetteSansMultiplication", "1+(@@X)", {}, C::Conversion, "1+(@@X)\r\nErreur de syntaxe (+@@X) !"},
    {"NomInconnu", "foo+1", {}, C::Conversion, "foo+1\r\nEvaluation de \"FOO\" impossible"},
    {"SeparateurEtranger", "1.5*2", {}, C::Conversion, "1.5*2\r\nEvaluation de \"1.5\" impossible"},
    {"SeparateurEtrangerPoint",
     "1,5*2",
     {},
     C::Conversion,
     "1,5*2\r\nEvaluation de \"1,5\" impossible",
     false,
     '.'},
    {"VariableNonNumerique", "A+1", {"A=abc"}, C::Conversion, "A+1\r\nEvaluation de \"A\" impossible"},
    {"GroupeDe10Puissance15",
     "1000000000*1000000+1",
     {},
     C::Conversion,
     "1000000000*1000000+1\r\nEvaluation de \"1E15\" impossible"},
    {"DivisionParZero", "X:=1/0", {}, C::DivisionParZero, "X:=1/0\r\nDivision par zéro !"},
    // The child evaluator of a condition does not inherit IgnorerDivParZero.
    {"DivisionParZeroDansUneCondition",
     "@SI A>0 @ALORS 1/0 @FSI",
     {"A=1"},
     C::DivisionParZero,
     "1/0\r\nDivision par zéro !",
     true},
    {"LogarithmeDeZero", "@LN(0)", {}, C::Depassement, "@LN(0)\r\nOpération entrainant un calcul d'infini !"},
    {"SommeInfinie", "A+A", {"A=1E308"}, C::Depassement, "A+A\r\nOpération entrainant un calcul d'infini !"},
    {"StructureSiIncomplete",
     "1+@SI1 A @FSI1",
     {},
     C::OperationInvalide,
     "1+@SI1 A @FSI1\r\nStructure @SI1 @ALORS1 @FSI1 incorrecte !"},
    {"AffectationEtSaut",
     "X:=@VAS @@FIN;\nY:=1;\n@@FIN",
     {},
     C::OperationInvalide,
     "X:=@VAS @@FIN\r\nImpossible d'assigner une variable (\"X\") lorsqu'il y a une utilisation d'étiquette "
     "!"},
    {"EtiquetteIntrouvable",
     "@VAS @@NULLEPART;X:=1",
     {},
     C::OperationInvalide,
     "@VAS @@NULLEPART\r\nEtiquette \"@@NULLEPART\" non trouvée !"},
    // Jumps go forward, and the rest loses its leading line breaks before the search.
    {"EtiquetteEnArriere",
     "X:=1;\n@@HAUT\nY:=2;@VAS @@HAUT",
     {},
     C::OperationInvalide,
     "@VAS @@HAUT\r\nEtiquette \"@@HAUT\" non trouvée !"},
    {"EtiquetteJusteApresLeSaut",
     "@VAS @@FIN;\n@@FIN\nX:=1",
     {},
     C::OperationInvalide,
     "@VAS @@FIN\r\nEtiquette \"@@FIN\" non trouvée !"},
    {"SiEnMinuscules",
     "@si A>0 @alors 1 @fsi",
     {"A=1"},
     C::Conversion,
     "@si A>0 @alors 1 @fsi\r\nEvaluation de \"@SIA\" impossible"},
    // The first ":=" names the variable, even inside a condition.
    {"AffectationDansUneConditionSansVariable",
     "@SI A>0 @ALORS X:=5 @FSI",
     {"A=1"},
     C::Conversion,
     "@SI A>0 @ALORS X:=5 @FSI\r\nEvaluation de \"5@FSI\" impossible"},
    {"VasEnMinuscules",
     "@vas @@FIN;\n@@FIN",
     {},
     C::Conversion,
     "@vas @@FIN\r\nEvaluation de \"@VAS@@FIN\" impossible"},
};

// A type separate from Evaluation, because the parameter type belongs to the fixture and the
// failing rows have other fields.
class Echec : public ::testing::TestWithParam<CasEchec> {};

TEST_P(Echec, MessageEtCategorie) {
    const CasEchec& c = GetParam();
    test::SeparateurDecimal separateur{QLatin1Char(c.separateur)};
    TEvaluateur ev;
    ev.Formule = u8(c.formule);
    ev.Variables = liste(c.variables);
    ev.IgnorerDivParZero = c.ignorerDivParZero;
    // A try block instead of EXPECT_THROW, because the message and the category of the caught
    // object are both examined.
    try {
        ev.Calculer();
        // Reached only when Calculer returns normally; without it a formula that wrongly evaluates
        // would pass in silence.
        ADD_FAILURE() << "no exception";
    } catch (const EEvaluateur& e) {
        // Both checks are non-fatal, so a wrong text does not hide a wrong category.
        EXPECT_EQ(e.Message(), u8(c.message));
        EXPECT_EQ(e.Categorie(), c.categorie);
    }
}

// The prefix Langage can be used again because the full name also contains the fixture, here
// Langage/Echec.
INSTANTIATE_TEST_SUITE_P(Langage, Echec, ::testing::ValuesIn(casEchec),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---- Behaviour around the table --------------------------------------------------------------

class Evaluateur : public ::testing::Test {
protected:
    // Declared before ev, so it is built first and destroyed last: the evaluator lives entirely
    // under the comma setting. GoogleTest creates a new fixture for each test, so no variable or
    // callback passes from one test to the next.
    test::SeparateurDecimal separateur{u','};
    TEvaluateur ev;
};

// One evaluator goes through four runs to show what carries over: the default formula, a run that
// stops, a normal run and one that fails midway.
TEST_F(Evaluateur, DefautsEtReutilisation) {
    EXPECT_EQ(ev.Formule, QStringLiteral("0"));
    EXPECT_FALSE(ev.IgnorerDivParZero);
    EXPECT_FALSE(ev.Debug);
    EXPECT_EQ(ev.Calculer(), 0);

    // Variables are the memory between runs; the stop state and the messages are not.
    ev.Formule = QStringLiteral("N:=N+1;@@STOP");
    // N needs a starting value because the formula reads it before assigning it; an unknown name
    // would end in a conversion error.
    ev.Variables = QStringList{QStringLiteral("N=0")};
    EXPECT_EQ(ev.Calculer(), 1);
    EXPECT_TRUE(ev.TraitementStopper());
    ev.Formule = QStringLiteral("N:=N+1");
    // Variables is not set again: the run reads back the N=1 written by the previous one and adds
    // 1.
    EXPECT_EQ(ev.Calculer(), 2);
    EXPECT_FALSE(ev.TraitementStopper());
    // Still a single entry, so the assignment replaced N's line instead of adding a second one.
    EXPECT_EQ(ev.Variables, QStringList{QStringLiteral("N=2,000000000000000")});

    // Assignments done before a failure stay.
    ev.Formule = QStringLiteral("N:=5;N:=1/0;N:=7");
    EXPECT_THROW(ev.Calculer(), EEvaluateur);
    // 5 is the value from the first statement: the division threw before N was written again, and
    // N:=7 was never reached.
    EXPECT_EQ(ev.Variables, QStringList{QStringLiteral("N=5,000000000000000")});
}

TEST_F(Evaluateur, EvenementsDeConversion) {
    QStringList demandes;
    ev.Formule = QStringLiteral("foo+\"Compte (401)\"*2");
    // Called for each operand that is neither a number nor a variable; the returned value takes
    // its place. Here 40 + 10*2 = 60. The callbacks refer to locals of the test body while ev
    // belongs to the fixture and outlives them, so nothing may evaluate after the body ends.
    ev.SurErreurConversion = [&](const QString& v) {
        demandes << v;
        return v == QStringLiteral("FOO") ? 40.0 : 10.0;
    };
    EXPECT_EQ(ev.Calculer(), 60); // quoted text keeps its case and parentheses, not its blanks
    // The order counts: the operand of "*" is asked for before FOO, although it stands later in
    // the formula.
    EXPECT_EQ(demandes, (QStringList{QStringLiteral("\"Compte(401)\""), QStringLiteral("FOO")}));

    // With both events set, both are asked and the second one's value wins.
    TEvaluateur* emetteur = nullptr;
    // The first event is still set and would answer 40 for FOO, so a result of 1 can only come
    // from this one.
    ev.SurErreurConversionEval = [&](TEvaluateur& sender, const QString&) {
        emetteur = &sender;
        return 1.0;
    };
    ev.Formule = QStringLiteral("FOO");
    EXPECT_EQ(ev.Calculer(), 1);
    EXPECT_EQ(emetteur, &ev);

    // A variable comes before the events.
    ev.Variables = QStringList{QStringLiteral("FOO=3")};
    // Both events are still set and would give 1; the 3 shows that the variable was used.
    EXPECT_EQ(ev.Calculer(), 3);
}

TEST_F(Evaluateur, ExceptionDUnEvenement) {
    ev.Formule = QStringLiteral("1+BAR");
    // An exception that is not an evaluator error must come out as EEvaluateur with category
    // Conversion.
    ev.SurErreurConversion = [](const QString&) -> double { throw std::runtime_error("refus"); };
    try {
        ev.Calculer();
        ADD_FAILURE() << "no exception";
    } catch (const EEvaluateur& e) {
        // The event's own text comes first, then the statement, then the evaluator's reason, each
        // on its own line.
        EXPECT_EQ(e.Message(), QStringLiteral("refus\r\n1+BAR\r\nEvaluation de \"BAR\" impossible"));
        EXPECT_EQ(e.Categorie(), TCategorieEvaluateur::Conversion);
    }
    // An evaluator error keeps its category; the silent abort passes untouched.
    ev.SurErreurConversion = [](const QString&) -> double {
        throw EEvaluateur(TCategorieEvaluateur::Depassement, QStringLiteral("trop"));
    };
    try {
        ev.Calculer();
        ADD_FAILURE() << "no exception";
    } catch (const EEvaluateur& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("trop\r\n1+BAR\r\nEvaluation de \"BAR\" impossible"));
        EXPECT_EQ(e.Categorie(), TCategorieEvaluateur::Depassement);
    }
    // EAbort must reach the caller as it is, neither wrapped in EEvaluateur nor given a message.
    ev.SurErreurConversion = [](const QString&) -> double { throw EAbort(); };
    EXPECT_THROW(ev.Calculer(), EAbort);
}

TEST_F(Evaluateur, AffectationVue_ParLEvenement) {
    QStringList vues;
    // valeur is passed by reference, so what is left in it is what gets stored.
    ev.SurAffectationVariable = [&](const QString& nom, double& valeur) {
        vues << nom;
        valeur *= 10;
        return true;
    };
    ev.Variables = QStringList{QStringLiteral("A=1")};
    // Traced through: X gets 2*10 = 20; the condition holds, Z gets 3*10 = 30, and that value goes
    // on to R, which gets 30*10 = 300.
    ev.Formule = QStringLiteral("X:=2;R:=@SI A>0 @ALORS Z:=3 @FSI");
    // The event may change the value, which is also the statement's value; it sees the
    // assignments of a condition's body too, which are not copied back.
    EXPECT_EQ(ev.Calculer(), 300);
    // Z comes before R because the condition's body is evaluated before the assignment that
    // receives its value.
    EXPECT_EQ(vues, (QStringList{QStringLiteral("X"), QStringLiteral("Z"), QStringLiteral("R")}));
    EXPECT_EQ(ev.Variables, (QStringList{QStringLiteral("A=1"), QStringLiteral("X=20,000000000000000"),
                                         QStringLiteral("R=300,000000000000000")}));
}

TEST_F(Evaluateur, TraceDeDebogage) {
    ev.Debug = true;
    // One formula covers the kinds of trace entry: plain assignments, a condition that fails, one
    // that holds, and one that jumps. Z:=1 is jumped over and must leave no line. The last
    // statement gives Y+1 = 6+1 = 7.
    ev.Formule = QStringLiteral("X:=2;\n"
                                "Y:=X*3;\n"
                                "@SI X>5 @ALORS 9 @FSI;\n"
                                "@SI X=2 @ALORS 5 @FSI;\n"
                                "@SI Y>5 @ALORS @@FIN @FSI;\n"
                                "Z:=1;\n"
                                "@@FIN\n"
                                "R:=Y+1");
    EXPECT_EQ(ev.Calculer(), 7);
    // Each executed statement gives an empty line, the statement after "* ", the variables it read
    // with their values, and a "Résultat" line; the jump adds a line for the label where the run
    // resumes.
    const QStringList attendu = {
        QString(),
        QStringLiteral("* X:=2"),
        QStringLiteral("Résultat : X := 2"),
        QString(),
        QStringLiteral("* Y:=X*3"),
        QStringLiteral("X = 2"),
        QStringLiteral("Résultat : Y := 6"),
        QString(),
        QStringLiteral("* @SI X>5 @ALORS 9 @FSI"),
        QStringLiteral("X = 2"),
        QStringLiteral("Résultat : La condition n'est pas vérifiée"),
        QString(),
        QStringLiteral("* @SI X=2 @ALORS 5 @FSI"),
        QStringLiteral("X = 2"),
        QStringLiteral("Résultat : La condition est vérifiée"),
        QString(),
        QStringLiteral("* @SI Y>5 @ALORS @@FIN @FSI"),
        QStringLiteral("Y = 6"),
        QStringLiteral("Résultat : Déplacement vers l'étiquette \"@@FIN\""),
        QStringLiteral("Reprise sur l'étiquette \"@@FIN\""),
        QString(),
        QStringLiteral("* R:=Y+1"),
        QStringLiteral("Y = 6"),
        QStringLiteral("Résultat : R := 7"),
    };
    // One message may itself contain several lines, so the list is joined and split again; the
    // comparison then does not depend on how lines are grouped into entries.
    const QStringList lignes = ev.ListeMessages.join(QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
    // Fatal on purpose: the loop below indexes both lists up to attendu.size() and would read past
    // the end of a shorter trace.
    ASSERT_EQ(lignes.size(), attendu.size()) << ev.ListeMessages.join(QStringLiteral("|")).toStdString();
    for (qsizetype i = 0; i < attendu.size(); ++i)
        EXPECT_EQ(lignes[i], attendu[i]) << "line " << i;

    // The next run starts a new trace; without Debug nothing is traced.
    ev.Debug = false;
    ev.Calculer();
    EXPECT_TRUE(ev.ListeMessages.isEmpty());
}

TEST_F(Evaluateur, ErreurDeSyntaxeJournalisee) {
    test::DossierTemporaire dossier;
    // The error log has to be open before the evaluation, as the entry is written while Calculer
    // fails.
    ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("journal.rpt"), true));
    ev.Formule = QStringLiteral("X:=2*");
    EXPECT_THROW(ev.Calculer(), EEvaluateur);
    // The log holds ANSI bytes, so it is converted before the search. The file name is asked for
    // while the log is still open.
    const QString journal = AnsiVersUnicode(test::lireFichier(NomFichierErreurs()));
    // The log is shared by the process, so it is closed here, before dossier goes out of scope.
    FermerFichierErreurs();
    // Searches for a fragment, so other text in the log does no harm. The entry names the faulty
    // element, the expression to the right of ":=" and the full statement.
    EXPECT_TRUE(journal.contains(
        QStringLiteral("TEvaluateur.RetirerEltStx : Erreur de syntaxe \"*\" = 2* (\"X:=2*\")")))
        << journal.toStdString();
}

} // namespace
