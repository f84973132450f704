/*
 * Checks how an in-memory dataset selects its records through a filter text, a callback or both.
 * Five fixed rows are loaded into a fresh dataset for each test that needs records, so no state
 * passes from one test to another. The table-driven part sets one expression, walks the view with
 * First, Next and Eof, and compares the codes met with a literal list. The other tests cover texts
 * refused by SetFilter, the cursor after a post or a delete in a filtered view, and comparisons
 * that ignore case.
 */
#include "platform/DateJour.h"
#include "platform/dataset/TMemDataSet.h"
#include <gtest/gtest.h>

namespace {

// Five accounts: code, label, collective flag, balance, date, optional note.
void remplir(TMemDataSet& ds) {
    // AppendRecord takes its values by position, so the rows below depend on this order of
    // creation.
    ds.CreerChamp(QStringLiteral("CPT_CODE"), ftString, 13);
    ds.CreerChamp(QStringLiteral("CPT_LIB"), ftString, 30);
    ds.CreerChamp(QStringLiteral("CPT_COL"), ftBoolean);
    ds.CreerChamp(QStringLiteral("SOLDE"), ftCurrency);
    ds.CreerChamp(QStringLiteral("LET_CODE"), ftInteger);
    ds.CreerChamp(QStringLiteral("DATE_CRE"), ftDate);
    ds.CreerChamp(QStringLiteral("NOTE"), ftString, 10);
    ds.Open();
    const double d1 = DateEnJour(QDate(2024, 1, 15)), d2 = DateEnJour(QDate(2024, 6, 30));
    ds.AppendRecord(
        {QStringLiteral("401000"), QStringLiteral("Fournisseurs"), true, 1250.5, 3, d1, QStringLiteral("x")});
    // QVariant() leaves NOTE null, whereas QString() on the next row stores an empty text: IS NULL
    // finds 411000 alone.
    ds.AppendRecord({QStringLiteral("411000"), QStringLiteral("Clients"), true, -20.0, 12, d2, QVariant()});
    ds.AppendRecord({QStringLiteral("607100"), QStringLiteral("Achats d'été"), false, 0.0, 7, d1, QString()});
    ds.AppendRecord(
        {QStringLiteral("706000"), QStringLiteral("Ventes"), false, 99.99, 15, d2, QStringLiteral("y")});
    // The only null date is here, and the label starts like "Clients" but in lower case, which the
    // case tests rely on.
    ds.AppendRecord({QStringLiteral("4886"), QStringLiteral("clients douteux"), false, 5.0, 9, QVariant(),
                     QStringLiteral("x")});
}

// nom becomes part of a test name, so it must be unique in the table and hold only ASCII letters,
// digits and underscores.
struct CasFiltre {
    const char* nom;
    const char16_t* filtre;
    TFilterOptions options;
    const char* codes; // accepted accounts, in order, "," separated
};

class Filtre : public ::testing::TestWithParam<CasFiltre> {};

TEST_P(Filtre, Expression) {
    const CasFiltre& c = GetParam();
    TMemDataSet ds;
    remplir(ds);
    ds.SetFilterOptions(c.options);
    ds.SetFilter(QString::fromUtf16(c.filtre));
    ds.SetFiltered(true);
    QStringList codes;
    // No index is set, so the codes come out in insertion order.
    for (ds.First(); !ds.Eof(); ds.Next())
        codes << ds.FieldByName(QStringLiteral("CPT_CODE"))->AsString();
    EXPECT_EQ(codes.join(u','), QString::fromLatin1(c.codes));
    // RecordCount must count the filtered view, not the five stored rows.
    EXPECT_EQ(ds.RecordCount(), codes.size());
}

// Some expected lists settle a rule. AND binds tighter than OR: in priorite_and_or, 411000 has
// LET_CODE 12 but a true flag, so only LET_CODE = 3 lets a row pass. '01/03/2024' is read day
// first, as 1 March; read as 3 January it would let 15 January through. A null passes neither <>
// nor NOT IN, so 411000 is missing from texte_vide and not_in_textes. A final star means a prefix,
// unless foNoPartialCompare makes it an ordinary character.
const CasFiltre cas[] = {
    {"entier_inferieur", u"LET_CODE < 10", 0, "401000,607100,4886"},
    {"booleen_texte_deux_blancs", u"CPT_COL =  'False'", 0, "607100,706000,4886"},
    {"booleen_litteral", u"CPT_COL = TRUE", 0, "401000,411000"},
    {"booleen_francais", u"(CPT_COL = FAUX) AND (SOLDE > 0)", 0, "706000,4886"},
    {"booleen_seul", u"NOT CPT_COL", 0, "607100,706000,4886"},
    {"egal_negatif", u"SOLDE=-20", 0, "411000"},
    {"monnaie_decimale", u"SOLDE >= 99.99", 0, "401000,706000"},
    {"parentheses_et_ou", u"(CPT_COL = 'True') AND (CPT_CODE <> '40') AND (CPT_CODE <> '411000')", 0,
     "401000"},
    {"debut_etoile", u"((CPT_CODE = '6*') OR (CPT_CODE = '4886*'))", 0, "607100,4886"},
    {"etoile_sans_partiel", u"CPT_CODE = '6*'", foNoPartialCompare, ""},
    {"different_etoile", u"CPT_CODE <> '4*'", 0, "607100,706000"},
    {"texte_guillemets_doubles", u"CPT_LIB = \"Ventes\"", 0, "706000"},
    {"apostrophe_doublee", u"CPT_LIB = 'Achats d''été'", 0, "607100"},
    {"casse_ignoree", u"CPT_LIB = 'CLIENTS'", foCaseInsensitive, "411000"},
    {"casse_respectee", u"CPT_LIB = 'CLIENTS'", 0, ""},
    {"casse_etoile", u"CPT_LIB = 'CLI*'", foCaseInsensitive, "411000,4886"},
    {"texte_vide", u"NOTE <> ''", 0, "401000,706000,4886"},
    {"nul", u"NOTE IS NULL", 0, "411000"},
    {"non_nul", u"NOTE IS NOT NULL", 0, "401000,607100,706000,4886"},
    {"egal_null", u"DATE_CRE = NULL", 0, "4886"},
    {"date_texte", u"DATE_CRE > '01/03/2024'", 0, "411000,706000"},
    {"like", u"CPT_LIB LIKE '%ent%'", 0, "411000,706000,4886"},
    {"like_joker", u"CPT_CODE LIKE '4_1*'", 0, "401000,411000"},
    {"not_like", u"CPT_CODE NOT LIKE '4%'", 0, "607100,706000"},
    {"in", u"LET_CODE IN (3, 15, 99)", 0, "401000,706000"},
    {"not_in_textes", u"NOTE NOT IN ('x', 'y')", 0, "607100"},
    {"priorite_and_or", u"LET_CODE = 3 OR LET_CODE = 12 AND CPT_COL = FALSE", 0, "401000"},
    {"champ_crochets", u"[LET_CODE] >= 12", 0, "411000,706000"},
    {"deux_champs", u"LET_CODE > SOLDE", 0, "411000,607100,4886"},
    {"vide", u"", 0, "401000,411000,607100,706000,4886"},
};

INSTANTIATE_TEST_SUITE_P(Cas, Filtre, ::testing::ValuesIn(cas),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(FiltreErreurs, SyntaxeChampInconnuEtLongueur) {
    TMemDataSet ds;
    remplir(ds);
    for (const char16_t* mauvais :
         {u"CPT_CODE = 'abc", u"(LET_CODE = 1", u"LET_CODE = = 1", u"AND LET_CODE = 1", u"LET_CODE # 1"}) {
        // Filtering is still off here, so the error must come from SetFilter itself and not from
        // the first record tested.
        EXPECT_THROW(ds.SetFilter(QString::fromUtf16(mauvais)), EDatabaseError)
            << QString::fromUtf16(mauvais).toStdString();
    }
    EXPECT_THROW(ds.SetFilter(QStringLiteral("INCONNU = 1")), EDatabaseError);
    // A constant that cannot become an integer is an error, not a condition that matches no row.
    EXPECT_THROW(ds.SetFilter(QStringLiteral("LET_CODE = 'douze'")), EDatabaseError);

    // 6,500 characters are accepted, 6,501 refused.
    QString texte = QStringLiteral("LET_CODE = 3");
    // The expression has 12 characters, so 6,488 blanks are added; they count towards the length
    // but do not change the result.
    texte += QString(6500 - texte.size(), u' ');
    ASSERT_EQ(texte.size(), 6500);
    ds.SetFilter(texte);
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 1);
    try {
        ds.SetFilter(texte + u' ');
        FAIL();
    } catch (const EDatabaseError&) {
        // This handler must stay ahead of the one for the base class, which would otherwise catch
        // dataset errors too.
        FAIL() << "the limit is the base exception, not a dataset error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Le taille du filtre dépasse la limite (6500 caractères max) !"));
    }
    EXPECT_EQ(ds.Filter(), texte); // the refused text did not replace the filter
}

TEST(FiltreRappel, OnFilterRecordEtFiltreTexteEnsemble) {
    TMemDataSet ds;
    remplir(ds);
    int appels = 0;
    // While the callback runs, the fields read the candidate record, not the current one.
    ds.OnFilterRecord = [&](TMemDataSet* d, bool& accepte) {
        ++appels;
        EXPECT_EQ(d->State(), dsFilter);
        accepte = d->FieldByName(QStringLiteral("CPT_LIB"))->AsString().contains(u'e');
    };
    ds.SetFiltered(true);
    // "Achats d'été" has é but no plain e, so it is the one row refused.
    EXPECT_EQ(ds.RecordCount(), 4);
    // One call for each stored row: reading RecordCount does not run the callback again.
    EXPECT_EQ(appels, 5);
    ds.SetFilter(QStringLiteral("CPT_COL = TRUE"));
    EXPECT_EQ(ds.RecordCount(), 2); // both must accept
    // A posted change that leaves the view moves the cursor to the next record.
    ds.SetFilter(QString());
    // The cursor is on 401000; its new label has no e, so posting takes it out of the view.
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("CPT_LIB"))->SetAsString(QStringLiteral("XXX"));
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CPT_CODE"))->AsString(), QStringLiteral("411000"));
    // Deleting in a filtered view: the next visible record becomes current.
    const int avant = appels;
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(appels, avant); // the view was not filtered again
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CPT_CODE"))->AsString(), QStringLiteral("706000"));
    // The last visible record has no successor, so deleting it brings the cursor back to the one
    // before.
    ds.Last();
    ds.Delete();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CPT_CODE"))->AsString(), QStringLiteral("706000"));
}

} // namespace

namespace {

// Case-insensitive compares follow the Jet store: case ignored, accents kept.
TEST(FiltreCasse, RegleDuMagasinJet) {
    EXPECT_EQ(ComparerTexteSansCasse(u"Élan", u"élan"), 0);
    EXPECT_NE(ComparerTexteSansCasse(u"élan", u"elan"), 0);
    // The order is alphabetical: by code point, é (U+00E9) would come after f (U+0066).
    EXPECT_LT(ComparerTexteSansCasse(u"élan", u"f"), 0);
    EXPECT_TRUE(CommenceParSansCasse(u"Clients douteux", u"CLI"));
    TMemDataSet ds;
    remplir(ds);
    // Locate must apply the same rule as the two functions above.
    EXPECT_TRUE(ds.Locate(QStringLiteral("CPT_LIB"), QStringLiteral("ACHATS D'ÉTÉ"), loCaseInsensitive));
    EXPECT_FALSE(ds.Locate(QStringLiteral("CPT_LIB"), QStringLiteral("achats d'ete"), loCaseInsensitive));
}

} // namespace
