// The rules of the account number edit controls, without a display or a base: the key filter with
// the 0/9 rewriting and the roots, the search statement, the list placement and the padding.
#include "accounting/accounts/U_EditCompteRegles.h"

#include <gtest/gtest.h>

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// One key press: the settings, the text, caret and selection before it, then the expected outcome.
// A refused key has nothing more to compare, so those rows carry "" and 0 as fillers; curseurApres
// counts only for a consumed key.
struct CasTouche {
    const char* nom;
    const char* cpt09;   // first character of CAB_CPT09, "" for none
    int longueur;        // working length
    const char* racines; // ";"-separated
    TCategorieComptes categories;
    bool rechercheParLib;
    const char* texte;
    // The selection is a number of characters starting at the caret: 0 and 3 on "401" select the
    // whole text.
    int curseur, selection;
    char16_t touche;
    TIssueTouche issue;
    const char* attendu; // the key accepted, or the text after a consumed key
    int curseurApres;    // caret after a consumed key
};

const TCategorieComptes toutes = TCategorieComptes::Toutes();
constexpr auto R = TIssueTouche::Refusee;
constexpr auto A = TIssueTouche::Acceptee;
constexpr auto C = TIssueTouche::Consommee;

class FiltreTouche : public testing::TestWithParam<CasTouche> {};

// Builds the rules afresh for each row and calls the filter once. The filter is handed the text
// and returns its result, so no control or focus is involved.
TEST_P(FiltreTouche, Resultat) {
    const CasTouche& c = GetParam();
    TReglesRacine regles;
    regles.LongueurTravail = c.longueur;
    regles.RechercheParLib = c.rechercheParLib;
    // A null QChar stands for no rewriting mode; the test on the first byte keeps "" from being
    // read as a mode character.
    regles.ValCpt0 = *c.cpt09 ? QChar::fromLatin1(*c.cpt09) : QChar();
    // Without SkipEmptyParts an empty string would split into one empty root instead of no root at
    // all.
    const QStringList racines = q(c.racines).split(u';', Qt::SkipEmptyParts);
    regles.Racines = NormaliserRacines(racines);
    // The first characters depend on the categories as well as the roots. That is why C is
    // accepted in ClientAvecRacines although neither 401 nor 411 begins with it.
    regles.PremiersCaracteres = PremiersCaracteresAutorises(racines, c.categories);
    const TResultatTouche r =
        FiltrerToucheRacine(regles, {q(c.texte), c.curseur, c.selection}, QChar(c.touche));
    // Must hold before going on, because the issue decides what the expected text means.
    ASSERT_EQ(r.Issue, c.issue);
    if (c.issue == A) {
        // An accepted key may differ from the typed one: c comes back as C, and 9 as F in mode C.
        EXPECT_EQ(QString(r.Touche), q(c.attendu));
    } else if (c.issue == C) {
        // For a consumed key the filter has built the new text itself, so the whole text and the
        // caret are compared. With mode 1, 0 typed in front of "4011" gives "C0" + "4011" and
        // leaves the caret at 2, behind the inserted pair.
        EXPECT_EQ(r.Saisie.Texte, q(c.attendu));
        EXPECT_EQ(r.Saisie.Curseur, c.curseurApres);
    }
}

// Modes 1 and 2 consume the key and write a letter plus the digit, while C and F only swap the key
// for a letter; the second mode of each pair exchanges the two letters. With a working length of
// 8, "40100000" takes no ninth digit unless a character is selected, yet a text starting with 0
// goes up to 12 characters and one starting with C up to 13. With the roots 401 and 411, "40"
// accepts 1 but not 2, and once a whole root is typed, as in "4011", the digits are free.
INSTANTIATE_TEST_SUITE_P(
    Cas, FiltreTouche,
    testing::Values(
        // 0/9 rewriting of the first key, by CAB_CPT09.
        CasTouche{"Mode1Zero", "1", 12, "", toutes, false, "", 0, 0, u'0', C, "C0", 2},
        CasTouche{"Mode1Neuf", "1", 12, "", toutes, false, "", 0, 0, u'9', C, "F9", 2},
        CasTouche{"Mode2Zero", "2", 12, "", toutes, false, "", 0, 0, u'0', C, "F0", 2},
        CasTouche{"Mode2Neuf", "2", 12, "", toutes, false, "", 0, 0, u'9', C, "C9", 2},
        CasTouche{"ModeCZero", "C", 12, "", toutes, false, "", 0, 0, u'0', A, "C", 0},
        CasTouche{"ModeCNeuf", "C", 12, "", toutes, false, "", 0, 0, u'9', A, "F", 0},
        CasTouche{"ModeFZero", "F", 12, "", toutes, false, "", 0, 0, u'0', A, "F", 0},
        CasTouche{"ModeFNeuf", "F", 12, "", toutes, false, "", 0, 0, u'9', A, "C", 0},
        CasTouche{"SansModeZero", "", 12, "", toutes, false, "", 0, 0, u'0', A, "0", 0},
        CasTouche{"SansModeNeuf", "", 12, "", toutes, false, "", 0, 0, u'9', A, "9", 0},
        CasTouche{"ZeroApresLeDebut", "1", 12, "", toutes, false, "40", 2, 0, u'0', A, "0", 0},
        // Put in front of the text only while it leaves room; typed over a selection, it replaces it.
        CasTouche{"PrefixeDevantLeTexte", "1", 12, "", toutes, false, "4011", 0, 0, u'0', C, "C04011", 2},
        CasTouche{"PrefixeTexteTropLong", "1", 12, "", toutes, false, "40110000000", 0, 0, u'0', R, "", 0},
        CasTouche{"PrefixeSurSelection", "1", 12, "", toutes, false, "401", 0, 3, u'0', C, "C0", 2},
        // Length limits with a working length of 8.
        CasTouche{"NeuviemeChiffreRefuse", "", 8, "", toutes, false, "40100000", 8, 0, u'1', R, "", 0},
        CasTouche{"HuitiemeChiffre", "", 8, "", toutes, false, "4010000", 7, 0, u'1', A, "1", 0},
        CasTouche{"RemplacementSousSelection", "", 8, "", toutes, false, "40100000", 7, 1, u'1', A, "1", 0},
        CasTouche{"ZeroJusquA12", "", 8, "", toutes, false, "04010000000", 11, 0, u'1', A, "1", 0},
        CasTouche{"ZeroAu13e", "", 8, "", toutes, false, "040100000000", 12, 0, u'1', R, "", 0},
        CasTouche{"ClientJusquA13", "", 8, "", toutes, false, "C40100000000", 12, 0, u'1', A, "1", 0},
        CasTouche{"ClientAu14e", "", 8, "", toutes, false, "C401000000000", 13, 0, u'1', R, "", 0},
        CasTouche{"RetourArriereToujours", "", 8, "", toutes, false, "40100000", 8, 0, u'\b', A, "\b", 0},
        CasTouche{"CtrlFRetire", "", 12, "", toutes, false, "401", 3, 0, u'\x06', R, "", 0},
        // Characters by position.
        CasTouche{"Minuscule", "", 12, "", toutes, false, "", 0, 0, u'c', A, "C", 0},
        CasTouche{"PremierInterdit", "", 12, "", toutes, false, "", 0, 0, u'X', R, "", 0},
        CasTouche{"LettreApresUnChiffre", "", 12, "", toutes, false, "4", 1, 0, u'A', R, "", 0},
        CasTouche{"ChiffreApresUnChiffre", "", 12, "", toutes, false, "4", 1, 0, u'1', A, "1", 0},
        CasTouche{"TiretApresC", "", 12, "", toutes, false, "C", 1, 0, u'-', R, "", 0},
        CasTouche{"SouligneApresC", "", 12, "", toutes, false, "C", 1, 0, u'_', A, "_", 0},
        CasTouche{"ToutApresZero", "", 12, "", toutes, false, "0", 1, 0, u'-', A, "-", 0},
        CasTouche{"LettreEnSuite", "", 12, "", toutes, false, "C1", 2, 0, u'x', A, "X", 0},
        CasTouche{"AccentEnSuite", "", 12, "", toutes, false, "C1", 2, 0, u'\u00e9', R, "", 0},
        // Label search.
        CasTouche{"PlusOuvreLaRecherche", "", 12, "", toutes, true, "401", 3, 0, u'+', C, "401+", 4},
        CasTouche{"PlusSansRecherche", "", 12, "", toutes, false, "401", 3, 0, u'+', R, "", 0},
        CasTouche{"EtoileSurVide", "", 12, "", toutes, false, "", 0, 0, u'*', C, "*", 1},
        CasTouche{"EtoileApresNumero", "", 12, "", toutes, false, "401", 3, 0, u'*', R, "", 0},
        CasTouche{"LibelleSansFiltre", "", 12, "", toutes, true, "401+", 4, 0, u'\u00e9', A, "\u00e9", 0},
        // Roots and categories.
        CasTouche{"RacinePremier", "", 12, "401;411", toutes, false, "", 0, 0, u'4', A, "4", 0},
        CasTouche{"HorsRacinePremier", "", 12, "401;411", toutes, false, "", 0, 0, u'5', R, "", 0},
        CasTouche{"HorsRacineSecond", "", 12, "401;411", toutes, false, "4", 1, 0, u'5', R, "", 0},
        CasTouche{"DansRacine", "", 12, "401;411", toutes, false, "40", 2, 0, u'1', A, "1", 0},
        CasTouche{"HorsRacineTroisieme", "", 12, "401;411", toutes, false, "40", 2, 0, u'2', R, "", 0},
        CasTouche{"AuDelaDeLaRacine", "", 12, "401;411", toutes, false, "4011", 4, 0, u'2', A, "2", 0},
        CasTouche{"ClientAvecRacines", "", 12, "401;411", toutes, false, "", 0, 0, u'C', A, "C", 0},
        CasTouche{"ClientsSeulsRefusentChiffre", "", 12, "", {ccClients}, false, "", 0, 0, u'4', R, "", 0},
        CasTouche{"ClientsSeulsRefusentF", "", 12, "", {ccClients}, false, "", 0, 0, u'F', R, "", 0},
        CasTouche{"ClientsSeulsAcceptentC", "", 12, "", {ccClients}, false, "", 0, 0, u'C', A, "C", 0}),
    [](const testing::TestParamInfo<CasTouche>& i) { return std::string(i.param.nom); });

TEST(PremiersCaracteres, RacinesNormaliseesEtCategories) {
    // Blanks around a root are trimmed, and empty roots and repeats are dropped, as is any root
    // already covered by a shorter one: 401 covers 4011 and 60 covers 6011, which leaves two.
    EXPECT_EQ(NormaliserRacines({q(" 4011"), q("401"), q(""), q("60"), q("401"), q("6011")}),
              QStringList({q("401"), q("60")}));
    // 401 and 411 share the 4, so the roots give 4 and 6, sorted although 60 comes first.
    // Suppliers add F; C is missing because customers are not among the categories.
    EXPECT_EQ(PremiersCaracteresAutorises({q("60"), q("401"), q("411")}, {ccGeneraux, ccFournisseurs}),
              QStringList({q("4"), q("6"), q("F")}));
    // Without roots the categories alone decide; twelve is what ten digits plus C and F come to.
    EXPECT_EQ(PremiersCaracteresAutorises({}, toutes).size(), 12);
    // A root opens nothing by itself: with no category even the 4 of 401 is left out.
    EXPECT_TRUE(PremiersCaracteresAutorises({q("401")}, {}).isEmpty());
}

// The position counts from 1, so 0 is free to mean that there is no label part. The first sign
// wins: in "*ab+c" the star at 1 hides the plus at 4.
TEST(PremiersCaracteres, PositionDuLibelle) {
    EXPECT_EQ(PosiCarIntitule(q("*ab+c")), 1);
    EXPECT_EQ(PosiCarIntitule(q("401+ab")), 4);
    EXPECT_EQ(PosiCarIntitule(q("401")), 0);
}

// The arguments of one search and the exact statement they must give.
struct CasRecherche {
    const char* nom;
    const char* racine;
    // Passed bare, without AND or parentheses; the function adds both.
    const char* where;
    // True lets the banned accounts through, so the statement then has no CPT_INTERDIT_SAISIE
    // condition.
    bool affCptInterdit;
    TCategorieComptes categories;
    const char* attendu; // empty: no statement
};

class Recherche : public testing::TestWithParam<CasRecherche> {};

// The comparison is exact, blanks included. Optional conditions that are left out still leave
// separating blanks, hence the three before ORDER BY in the plain cases; tidying the spacing in
// the function means changing these texts too.
TEST_P(Recherche, Instruction) {
    const CasRecherche& c = GetParam();
    EXPECT_EQ(InstructionRechercheComptes(q(c.racine), q(c.where), c.affCptInterdit, c.categories),
              q(c.attendu));
}

// A macro rather than a constant, because only adjacent literals are joined by the compiler. It
// holds the part common to every expected statement: at most 50 rows and no collective account.
#define DEBUT "SELECT TOP 50 CPT_CODE, CPT_LIB FROM COMPTE WHERE (CPT_COL = FALSE) AND "
// A sign alone gives no statement, but "401+" does, with an empty label pattern "**". In the LIKE
// pattern quotes are doubled and wildcards bracketed; in the ORDER BY comparison only the quotes
// are doubled, as * has no special meaning there. The length given to MID counts the typed
// characters, so l'a"b*c gives 7 whatever the escaping adds. All three categories together need no
// condition, whereas an empty set excludes all three.
INSTANTIATE_TEST_SUITE_P(
    Cas, Recherche,
    testing::Values(
        CasRecherche{"Numero", "401", "", true, toutes, DEBUT "(CPT_CODE LIKE \"401*\")   ORDER BY CPT_CODE"},
        CasRecherche{"Libelle", "+abc", "", true, toutes,
                     DEBUT "(CPT_LIB LIKE \"*abc*\")   ORDER BY (MID(CPT_LIB, 1, 3) <> \"abc\"), CPT_LIB"},
        CasRecherche{
            "NumeroEtLibelle", "401+ab", "", true, toutes,
            DEBUT "((CPT_CODE LIKE \"401*\") AND (CPT_LIB LIKE \"*ab*\"))   ORDER BY (MID(CPT_LIB, 1, 2) <> "
                  "\"ab\"), CPT_LIB"},
        CasRecherche{"NumeroEtLibelleVide", "401+", "", true, toutes,
                     DEBUT
                     "((CPT_CODE LIKE \"401*\") AND (CPT_LIB LIKE \"**\"))   ORDER BY (MID(CPT_LIB, 1, 0) <> "
                     "\"\"), CPT_LIB"},
        CasRecherche{"Etoile", "*x", "", true, toutes,
                     DEBUT "(CPT_LIB LIKE \"*x*\")   ORDER BY (MID(CPT_LIB, 1, 1) <> \"x\"), CPT_LIB"},
        CasRecherche{"PlusSeul", "+", "", true, toutes, ""},
        CasRecherche{"EtoileSeule", "*", "", true, toutes, ""},
        CasRecherche{"Vide", "", "", true, toutes, ""},
        CasRecherche{"RetourArriere", "\b", "", true, toutes, ""},
        // Typed quotes and wildcards stay inside their literal.
        CasRecherche{
            "LibelleGuillemetsEtEtoile", "+l'a\"b*c", "", true, toutes,
            DEBUT
            "(CPT_LIB LIKE \"*l'a\"\"b[*]c*\")   ORDER BY (MID(CPT_LIB, 1, 7) <> \"l'a\"\"b*c\"), CPT_LIB"},
        CasRecherche{"NumeroJokers", "40_[%\"", "", true, toutes,
                     DEBUT "(CPT_CODE LIKE \"40[_][[][%]\"\"*\")   ORDER BY CPT_CODE"},
        // Categories and extra conditions.
        CasRecherche{"AucuneCategorie",
                     "4",
                     "",
                     true,
                     {},
                     DEBUT
                     "(CPT_CODE LIKE \"4*\") AND (CPT_CATEG NOT IN ('G', 'C', 'F'))  ORDER BY CPT_CODE"},
        CasRecherche{"Generaux",
                     "4",
                     "",
                     true,
                     {ccGeneraux},
                     DEBUT "(CPT_CODE LIKE \"4*\") AND (CPT_CATEG IN ('G'))  ORDER BY CPT_CODE"},
        CasRecherche{"ClientsFournisseurs",
                     "4",
                     "",
                     true,
                     {ccClients, ccFournisseurs},
                     DEBUT "(CPT_CODE LIKE \"4*\") AND (CPT_CATEG IN ('C','F'))  ORDER BY CPT_CODE"},
        CasRecherche{"GenerauxFournisseurs",
                     "4",
                     "",
                     true,
                     {ccGeneraux, ccFournisseurs},
                     DEBUT "(CPT_CODE LIKE \"4*\") AND (CPT_CATEG IN ('G','F'))  ORDER BY CPT_CODE"},
        CasRecherche{"GenerauxClients",
                     "4",
                     "",
                     true,
                     {ccGeneraux, ccClients},
                     DEBUT "(CPT_CODE LIKE \"4*\") AND (CPT_CATEG IN ('G','C'))  ORDER BY CPT_CODE"},
        CasRecherche{"Clients",
                     "4",
                     "",
                     true,
                     {ccClients},
                     DEBUT "(CPT_CODE LIKE \"4*\") AND (CPT_CATEG IN ('C'))  ORDER BY CPT_CODE"},
        CasRecherche{"Fournisseurs",
                     "4",
                     "",
                     true,
                     {ccFournisseurs},
                     DEBUT "(CPT_CODE LIKE \"4*\") AND (CPT_CATEG IN ('F'))  ORDER BY CPT_CODE"},
        CasRecherche{
            "WhereEtInterdits", "4", "CPT_ACT = \"O\"", false, toutes,
            DEBUT "(CPT_CODE LIKE \"4*\")  AND (CPT_ACT = \"O\") AND (CPT_INTERDIT_SAISIE = FALSE) ORDER BY "
                  "CPT_CODE"},
        CasRecherche{"InterditsSeuls", "4", "", false, toutes,
                     DEBUT "(CPT_CODE LIKE \"4*\")   AND (CPT_INTERDIT_SAISIE = FALSE) ORDER BY CPT_CODE"}),
    [](const testing::TestParamInfo<CasRecherche>& i) { return std::string(i.param.nom); });
#undef DEBUT

// Rectangles are x, y, width, height, in the coordinates of the parent. largeur is the width the
// list asks for, before any scroll bar.
struct CasPlacement {
    const char* nom;
    QRect edit;
    int largeurParent, hauteurParent, nbElements, largeur;
    QRect attendu;
};

class Placement : public testing::TestWithParam<CasPlacement> {};

TEST_P(Placement, Rectangle) {
    const CasPlacement& c = GetParam();
    EXPECT_EQ(PlacerListe(c.edit, c.largeurParent, c.hauteurParent, c.nbElements, c.largeur), c.attendu);
}

// The heights fit 16 per item plus 2: 3 items give 50, and 15, the most shown, give 242. The list
// starts one pixel inside the bottom of the edit, at 100 + 20 - 1 = 119. With 15 items that leaves
// 300 - 119 = 181 below, room for 11 items or 178, and the scroll bar widens 325 to 345. A list
// too wide to start at the edit ends at its right edge, 300 + 90 - 325 = 65; in a parent of 200 it
// starts at 0 and is cut to 200.
INSTANTIATE_TEST_SUITE_P(
    Cas, Placement,
    testing::Values(CasPlacement{"Dessous", {10, 100, 90, 20}, 400, 300, 3, 325, {10, 119, 325, 50}},
                    CasPlacement{"Dessus", {10, 260, 90, 20}, 400, 300, 3, 325, {10, 208, 325, 50}},
                    // Not enough room either side: whole items in the larger space, with the scroll bar.
                    CasPlacement{"ReduitDessous", {10, 100, 90, 20}, 400, 300, 15, 325, {10, 119, 345, 178}},
                    CasPlacement{"ReduitDessus", {10, 150, 90, 20}, 400, 300, 15, 325, {10, 4, 345, 146}},
                    CasPlacement{"QuinzeAuPlus", {10, 0, 90, 20}, 400, 600, 40, 325, {10, 19, 345, 242}},
                    CasPlacement{"AligneADroite", {300, 100, 90, 20}, 400, 300, 3, 325, {65, 119, 325, 50}},
                    CasPlacement{"AligneSurLeParent", {10, 100, 90, 20}, 200, 300, 3, 325, {0, 119, 200, 50}},
                    CasPlacement{
                        "JamaisPlusEtroit", {10, 100, 380, 20}, 400, 300, 3, 325, {10, 119, 380, 50}}),
    [](const testing::TestParamInfo<CasPlacement>& i) { return std::string(i.param.nom); });

TEST(Placement, LargeursMesurees) {
    // A zero measure means nothing was measured and selects the default widths; it does not go
    // through the margin of 5 added below.
    const TLargeursListe defaut = LargeursListe(0, 0);
    EXPECT_EQ(defaut.Code, 100);
    EXPECT_EQ(defaut.Libelle, 220);
    EXPECT_EQ(defaut.Totale, 325);
    // Each measured column gains 5, and the total 5 more: 65 + 155 + 5 = 225. The defaults follow
    // the same sum, 100 + 220 + 5 = 325.
    const TLargeursListe mesure = LargeursListe(60, 150);
    EXPECT_EQ(mesure.Code, 65);
    EXPECT_EQ(mesure.Libelle, 155);
    EXPECT_EQ(mesure.Totale, 225);
}

// Zeros are added on the right up to the given length. A customer code, a lone digit and a text
// already longer than 8 come back unchanged, the last one not cut. Either flag can also switch the
// padding off: the first when false, the second when true.
TEST(Zeros, TexteComplete) {
    EXPECT_EQ(AjouterZerosTexte(q("4010"), 8, true, false), q("40100000"));
    EXPECT_EQ(AjouterZerosTexte(q("C4010"), 8, true, false), q("C4010"));
    EXPECT_EQ(AjouterZerosTexte(q("4"), 8, true, false), q("4"));
    EXPECT_EQ(AjouterZerosTexte(q("4010"), 8, true, true), q("4010"));
    EXPECT_EQ(AjouterZerosTexte(q("4010"), 8, false, false), q("4010"));
    EXPECT_EQ(AjouterZerosTexte(q("4010000012"), 8, true, false), q("4010000012"));
}

} // namespace
