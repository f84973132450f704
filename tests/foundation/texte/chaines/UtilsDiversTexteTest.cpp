/*
 * Pins the text helpers: splitting and replacing, escaping for SQL, code pages, numbers, amounts,
 * dates, key filtering and RTF. Most tests run a table of inputs and expected results through one
 * function. Those on numbers and dates use a fixture that sets the process's format settings
 * before each test and restores them afterwards, so a test may change a separator or a date format
 * freely. The expected texts with a decimal comma or a dd/mm/yyyy date hold under those settings.
 */
#include <gtest/gtest.h>

#include "tests/support/ImpressionQString.h"

#include <QtGui/QTextCursor>
#include <QtWidgets/QTextEdit>
#include <clocale>

#include "ReglagesFormat.h"
#include "foundation/fenetres/U_UtilsDiversRichEdit.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "tests/support/Textes.h"

TEST(ExtraireElement, CoupeAuPremierSeparateur) {
    QString texte = QStringLiteral("a;b;c");
    QString element;
    // The source text is consumed: it keeps what follows the separator, so repeated calls walk
    // through the elements.
    ExtraireElement(texte, u';', element);
    EXPECT_EQ(element, QStringLiteral("a"));
    EXPECT_EQ(texte, QStringLiteral("b;c"));

    texte = QStringLiteral("abc");
    // Without a separator the whole text is the element and nothing remains.
    ExtraireElement(texte, u';', element);
    EXPECT_EQ(element, QStringLiteral("abc"));
    EXPECT_TRUE(texte.isEmpty());

    texte = QStringLiteral(";x;");
    // A leading separator gives an empty element. The result alone does not tell this from an
    // exhausted text.
    EXPECT_EQ(ExtraireElement(texte, u';'), QString());
    EXPECT_EQ(ExtraireElement(texte, u';'), QStringLiteral("x"));
    EXPECT_EQ(texte, QString());

    texte = QStringLiteral("un£¤deux£¤trois");
    // The separator here is the two characters together, removed as one unit.
    ExtraireElementChaine(texte, QStringLiteral("£¤"), element);
    EXPECT_EQ(element, QStringLiteral("un"));
    EXPECT_EQ(texte, QStringLiteral("deux£¤trois"));
}

// When the new text is no longer than the old one, the search restarts after each replacement:
// "aab" becomes "ab", then "b", which counts 2. With "ab" to "ba", "abab" goes through "baab" and
// "baba" to "bbaa", which counts 3. A longer new text gets a single pass, or a replacement that
// contains the searched text would go on for ever.
TEST(RemplacerChaine, Cas) {
    struct Cas {
        const char16_t* texte;
        const char16_t* ancien;
        const char16_t* nouveau;
        bool tous;
        const char16_t* attendu;
        int n;
    };
    const Cas cas[] = {
        {u"a  b", u" ", u" ", true, u"a  b", 0},      // Ancien = Nouveau
        {u"x    y", u"  ", u" ", true, u"x y", 3},    // a run of four blanks collapses
        {u"x    y", u"  ", u" ", false, u"x   y", 1}, // only the first
        {u"l1\r\nl2\r\n", u"\r\n", u";", true, u"l1;l2;", 2},
        {u"a\"b\"", u"\"", u"\"\"", true, u"a\"\"b\"\"", 2}, // Nouveau holds Ancien: one pass, no hang
        {u"##", u"#", u"[#]", true, u"[#][#]", 2},
        {u"abc", u"", u"x", true, u"abc", 0}, // empty Ancien
        {u"", u"a", u"b", true, u"", 0},
        {u"aXbxc", u"x", u"-", true, u"aXb-c", 1},   // case-sensitive
        {u"aab", u"ab", u"b", true, u"b", 2},        // restart finds the new occurrence
        {u"abab", u"ab", u"ba", true, u"bbaa", 3},   // same length: restart too
        {u"aab", u"ab", u"bbaa", true, u"abbaa", 1}, // longer: one pass, the text cannot grow without end
    };
    for (const Cas& c : cas) {
        QString texte = T(c.texte);
        EXPECT_EQ(RemplacerChaine(texte, T(c.ancien), T(c.nouveau), c.tous), c.n) << T(c.texte).toStdString();
        EXPECT_EQ(texte, T(c.attendu)) << T(c.texte).toStdString();
    }
}

// The search ignores case but skips what stands between single or double quotes. A literal ends at
// the same kind of quote that opened it, and one left open runs to the end of the text.
TEST(RemplacerHorsChaines, IgnoreLesLitterauxEtLaCasse) {
    struct Cas {
        const char16_t* texte;
        const char16_t* attendu;
    };
    const Cas cas[] = {
        {u"SELECT now() FROM T", u"SELECT NOW() FROM T"},
        {u"a = \"now()\" AND now()", u"a = \"now()\" AND NOW()"},
        {u"a = 'now()' + Now()", u"a = 'now()' + NOW()"},
        {u"\"it\"\"s now()\" now()", u"\"it\"\"s now()\" NOW()"}, // doubled quote reopens the literal
        {u"\"a 'now()' b\" now()", u"\"a 'now()' b\" NOW()"},     // other quote inside a literal
        {u"'jamais fermé now()", u"'jamais fermé now()"},
        {u"rien", u"rien"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(RemplacerHorsChaines(T(c.texte), QStringLiteral("now()"), QStringLiteral("NOW()")),
                  T(c.attendu));
    // Each listed text is replaced outside literals, so both outer "&" and the "d" become "+",
    // while the "&" between quotes stays.
    EXPECT_EQ(RemplacerListeHorsChaines(QStringLiteral("a & 'b & c' & d"),
                                        {QStringLiteral("&"), QStringLiteral("d")}, QStringLiteral("+")),
              QStringLiteral("a + 'b & c' + +"));
}

TEST(Textes, PetitesRoutines) {
    // Only the pair \r\n counts as a line break here; the lone \n is kept.
    EXPECT_EQ(RemplacerSautsDeLigne(QStringLiteral("a\r\nb\nc\r\n"), QStringLiteral(" ")),
              QStringLiteral("a b\nc "));
    // Letter case is ignored, so "X" goes too: "aXbxc" becomes "a-b-c" and then "a---c".
    EXPECT_EQ(RemplacerListe(QStringLiteral("aXbxc"), {QStringLiteral("x"), QStringLiteral("b")},
                             QStringLiteral("-"), rfReplaceAll | rfIgnoreCase),
              QStringLiteral("a---c"));
    // The no-break space U+00A0 is removed like an ordinary blank.
    EXPECT_EQ(SupprimerTousEspaces(QStringLiteral(" 1\u00a0234 ,5 ")), QStringLiteral("1234,5"));
    // The result is also in capitals. The cedilla and the ligature are kept and merely
    // capitalised.
    EXPECT_EQ(SupprimerAccents(QStringLiteral("àâäéèêëîïôöùûü ç œ")), QStringLiteral("AAAEEEEIIOOUUU Ç Œ"));
    EXPECT_EQ(RetirerZeroTerminal(QStringLiteral("ab") + QChar(0)), QStringLiteral("ab"));
    EXPECT_EQ(RetirerZeroTerminal(QString()), QString());
    // A final zero character is dropped before the line end is added, so it does not end up inside
    // the text.
    EXPECT_EQ(AjouterFinLigne(QStringLiteral("ab") + QChar(0)), QStringLiteral("ab\r\n"));
    // The limit is inclusive: 1000000 characters pass, one more does not.
    EXPECT_TRUE(EstTailleTexteAutorisee(QString(1000000, u'a')));
    EXPECT_FALSE(EstTailleTexteAutorisee(QString(1000001, u'a')));
    // This one doubles the inner quotes, whereas EntreGuillemets below adds the outer pair and
    // leaves the content as it is.
    EXPECT_EQ(EntourerDeGuillemets(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(EntreGuillemets(QStringLiteral("a\"b")), QStringLiteral("\"a\"b\""));
    EXPECT_EQ(ChaineOuGuillemetsVides(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(ChaineOuGuillemetsVides(QStringLiteral("x")), QStringLiteral("x"));
    // The last argument asks for an exact match of case. The index starts at 0, and -1 means not
    // found.
    EXPECT_EQ(IndexDansTableau(QStringLiteral("B"), {QStringLiteral("a"), QStringLiteral("b")}, false), 1);
    EXPECT_EQ(IndexDansTableau(QStringLiteral("B"), {QStringLiteral("a"), QStringLiteral("b")}, true), -1);
    EXPECT_EQ(BooleenEnTexte(true), QStringLiteral("VRAI"));
    EXPECT_EQ(BooleenEnTexteAnglais(false), QStringLiteral("FALSE"));
    EXPECT_EQ(BooleenVersEntier(true), 1);
    // The low byte alone decides: 0x101 ends in 01 and is true, 0x100 ends in 00 and is false.
    EXPECT_TRUE(EntierEnBooleen(0x101));
    EXPECT_FALSE(EntierEnBooleen(0x100));
    // Small letters are accepted, and so is an empty text. The last argument lets blanks through,
    // but not accented letters.
    EXPECT_TRUE(EstAlphanumeriqueMajuscule(QStringLiteral("ab12"), false));
    EXPECT_TRUE(EstAlphanumeriqueMajuscule(QString(), false));
    EXPECT_FALSE(EstAlphanumeriqueMajuscule(QStringLiteral("a b"), false));
    EXPECT_TRUE(EstAlphanumeriqueMajuscule(QStringLiteral("a b"), true));
    EXPECT_FALSE(EstAlphanumeriqueMajuscule(QStringLiteral("é"), true));
}

// Reverse of the Jet escaping, as the query layer applies it to stored values.
static QString RestaurerJet(QString t) {
    t.replace(QLatin1String("[#]"), QLatin1String("#"));
    t.replace(QLatin1String("[*]"), QLatin1String("*"));
    t.replace(QLatin1String("[?]"), QLatin1String("?"));
    // The replacement does not look again at what it has just written, so four quotes come back as
    // two and not as one.
    t.replace(QLatin1String("\"\""), QLatin1String("\""));
    return t;
}

TEST(EchapperChaineLikeJet, CasEtAllerRetour) {
    // Quotes are doubled and each wildcard is put between brackets. The colon has no special role
    // and passes unchanged.
    EXPECT_EQ(EchapperChaineLikeJet(QStringLiteral("a\"b#c:d*e?")), QStringLiteral("a\"\"b[#]c:d[*]e[?]"));
    // Values that hold ":", the old marker or doubled quotes survive a round trip unchanged.
    const QString valeurs[] = {QStringLiteral("Réunion : 10:30"),
                               QStringLiteral("a£¤b"),
                               QStringLiteral("\"\"déjà\"\""),
                               QStringLiteral("[#]"),
                               QString(),
                               QStringLiteral("€ œ ? * #")};
    for (const QString& v : valeurs)
        EXPECT_EQ(RestaurerJet(EchapperChaineLikeJet(v)), v) << v.toStdString();
}

TEST(EchapperChaineMySQL, Cas) {
    // The backslash is doubled, and of the two quotes only the one named in the second argument is
    // escaped, since the other cannot end the literal.
    EXPECT_EQ(EchapperChaineMySQL(QStringLiteral("a\\b'c\"d"), QStringLiteral("'"), false),
              QStringLiteral("a\\\\b\\'c\"d"));
    EXPECT_EQ(EchapperChaineMySQL(QStringLiteral("a'c\"d"), QStringLiteral("\""), false),
              QStringLiteral("a'c\\\"d"));
    // With the last argument true, the LIKE wildcards % and _ are escaped too, so that they match
    // themselves.
    EXPECT_EQ(EchapperChaineMySQL(QStringLiteral("50%_x"), QString(), true), QStringLiteral("50\\%\\_x"));
    EXPECT_EQ(EchapperChaineMySQL(QStringLiteral("50%_x"), QString(), false), QStringLiteral("50%_x"));
    // A final backslash must be doubled, or it would escape the closing quote and leave the
    // literal open.
    EXPECT_EQ(EntourerGuillemetsMySQL(QStringLiteral("l'\"a\\")), QStringLiteral("\"l'\\\"a\\\\\""));
}

TEST(CodesPages, OemAllerRetour) {
    const QString texte = QStringLiteral("Élève à l'école, 12 €");
    QString oem, retour;
    EXPECT_TRUE(ConvertirEnOEM(texte, oem));
    // The converted text holds each OEM byte as one ANSI character, so turning it into ANSI bytes
    // gives the raw OEM bytes back. A character missing from the code page becomes "?" and the
    // call still returns true.
    EXPECT_EQ(UnicodeVersAnsi(oem), UnicodeVersOem(QStringLiteral("Élève à l'école, 12 ")) + QByteArray("?"));
    EXPECT_TRUE(ConvertirOEMEnChar(oem, retour));
    EXPECT_EQ(retour, QStringLiteral("Élève à l'école, 12 ?")); // "€" does not exist in CP850
}

class NombresTest : public ReglagesFormatTest {};

// Blanks at both ends are accepted by both functions, but blanks inside, as in "1 000" or "- 1",
// by the second one alone. The sign must come first and be followed by a digit, and full-width
// digits are refused.
TEST_F(NombresTest, EstNumerique) {
    struct Cas {
        const char16_t* texte;
        bool sansEspaces;
        bool avecEspaces;
    };
    const Cas cas[] = {
        {u"-", false, false},    {u"-1,5", true, true},   {u"1 000", false, true}, {u"", false, false},
        {u"  12  ", true, true}, {u"1.5", false, false},  {u"1-", false, false},   {u"- 1", false, true},
        {u"1,2,3", true, true},  {u"１２", false, false},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(EstNumerique(T(c.texte), false), c.sansEspaces) << T(c.texte).toStdString();
        EXPECT_EQ(EstNumeriqueAvecEspaces(T(c.texte)), c.avecEspaces) << T(c.texte).toStdString();
    }
    EXPECT_TRUE(EstVideOuNumerique(QStringLiteral("  ")));
    EXPECT_FALSE(EstVideOuNumerique(QStringLiteral("a")));
}

TEST_F(NombresTest, TexteVersMontant) {
    struct Cas {
        const char16_t* texte;
        // Amounts are whole numbers of ten-thousandths, so "12.5" is 125000. An exact half goes to
        // the even neighbour: 0,00005 gives 0 and 0,00015 gives 2, while 0,000051 is above the
        // half and gives 1.
        qint64 dixMilliemes;
    };
    const Cas cas[] = {
        {u"", 0},          {u"   ", 0},           {u"12", 120000},
        {u"12.5", 125000}, {u"12,5", 125000},     {u"1 234,56", 12345600},
        {u"-0,0001", -1},  {u"0,00005", 0},       {u"0,00015", 2},
        {u"0,000051", 1},  {u"1\u00a0000", -999}, {u"+7", 70000},
    };
    for (const Cas& c : cas) {
        // -999 marks a text that must be refused. It is not an amount, so no real case may use it.
        if (c.dixMilliemes == -999) {
            EXPECT_THROW(TexteVersMontant(T(c.texte)), EConvertError);
            continue;
        }
        EXPECT_EQ(TexteVersMontant(T(c.texte)).dixMilliemes(), c.dixMilliemes) << T(c.texte).toStdString();
    }
    EXPECT_THROW(TexteVersMontant(QStringLiteral("abc")), EConvertError);
    EXPECT_THROW(TexteVersMontant(QStringLiteral("99999999999999999999")), EConvertError);
    // One unit below the largest 64-bit integer. A double has too few digits to carry this value,
    // so the last ones show that the reading stays exact.
    EXPECT_EQ(TexteVersMontant(QStringLiteral("922337203685477,5806")).dixMilliemes(), 9223372036854775806LL);
}

// The general and SQL texts differ by their decimal separator. The fixed form rounds the shortest
// decimal digits: 1.005 is stored slightly below that value, and rounding the stored number would
// give 1,00. A result that rounds to zero loses its minus sign, and 1E20 keeps its exponent.
TEST_F(NombresTest, TextesDesFlottants) {
    struct Cas {
        double v;
        const char16_t* general;
        const char16_t* sql;
        const char16_t* fixe2;
    };
    const Cas cas[] = {
        {0, u"0", u"0", u"0,00"},
        {1.5, u"1,5", u"1.5", u"1,50"},
        {-1234567.891, u"-1234567,891", u"-1234567.891", u"-1234567,89"},
        {0.1 + 0.2, u"0,3", u"0.3", u"0,30"},
        {123.456, u"123,456", u"123.456", u"123,46"},
        {1.005, u"1,005", u"1.005", u"1,01"}, // decimal digits rounded, not the binary value
        {0.0001, u"0,0001", u"0.0001", u"0,00"},
        {1e-7, u"1E-7", u"1E-7", u"0,00"},
        {1e20, u"1E20", u"1E20", u"1E20"},
        {-0.001, u"-0,001", u"-0.001", u"0,00"},
        {999.999, u"999,999", u"999.999", u"1000,00"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(FlottantEnTexte(c.v), T(c.general)) << c.v;
        EXPECT_EQ(FlottantEnTexteSQL(c.v), T(c.sql)) << c.v;
        EXPECT_EQ(FlottantEnTexteFixe(c.v, 2), T(c.fixe2)) << c.v;
    }
    // The added places are zeros, not the digits of the stored binary value, which would end in 3.
    EXPECT_EQ(FlottantEnTexteFixe(123.456, 15), QStringLiteral("123,456000000000000"));
    // Every digit that tells the number from its neighbours, as few as read back as it.
    const struct {
        double v;
        const char16_t* exact;
    } exacts[] = {{0.1 + 0.2, u"0.30000000000000004"},
                  {922337203685477.5, u"922337203685477.5"},
                  {-9.999999999999997e27, u"-9.999999999999997E27"},
                  {1e28, u"1E28"},
                  {1.7976931348623157e308, u"1.7976931348623157E308"},
                  {-0.001, u"-0.001"},
                  {1e-7, u"1E-7"},
                  {0, u"0"}};
    for (const auto& c : exacts) {
        EXPECT_EQ(FlottantEnTexteSQLExact(c.v), T(c.exact)) << c.v;
        // Same digits as the SQL form, with the comma of the settings in place of the point.
        EXPECT_EQ(FlottantEnTexteExact(c.v), T(c.exact).replace(u'.', u',')) << c.v;
    }
    EXPECT_EQ(MontantEnTexteSQL(Monnaie::depuisDixMilliemes(-12345678)), QStringLiteral("-1234.5678"));
    // Decimals that are zero are not written: 120000 ten-thousandths give "12".
    EXPECT_EQ(MontantEnTexteSQL(Monnaie::depuisDixMilliemes(120000)), QStringLiteral("12"));
    EXPECT_EQ(MontantEnTexte(Monnaie::depuisDixMilliemes(125000)), QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(TexteEnFlottant(QStringLiteral(" -1,5E3 ")), -1500);
    // The decimal separator must be the one of the settings, here a comma, whereas
    // TexteVersMontant takes the point as well.
    EXPECT_THROW(TexteEnFlottant(QStringLiteral("1.5")), EConvertError);
    EXPECT_THROW(TexteEnFlottant(QStringLiteral("inf")), EConvertError);
}

TEST_F(NombresTest, ChaineEnEntier) {
    // An empty text counts as 0, but a text made of blanks is refused below.
    EXPECT_EQ(ChaineEnEntier(QString()), 0);
    // Written as a subtraction because 2147483648 does not fit an int, so the direct literal would
    // have a wider type.
    EXPECT_EQ(ChaineEnEntier(QStringLiteral("-2147483648")), -2147483647 - 1);
    EXPECT_EQ(ChaineEnEntier(QStringLiteral(" 42 ")), 42);
    EXPECT_THROW(ChaineEnEntier(QStringLiteral("2147483648")), EConvertError);
    EXPECT_THROW(ChaineEnEntier(QStringLiteral("12a")), EConvertError);
    EXPECT_THROW(ChaineEnEntier(QStringLiteral(" ")), EConvertError);
}

TEST_F(NombresTest, IgnoreLaLocaleC) {
    const char* ancienne = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later call to setlocale may overwrite the string it returned.
    const std::string sauvegarde = ancienne ? ancienne : "C";
    // On failure the C locale is left unchanged, so the skipped test has nothing to restore.
    if (!std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "locale fr_FR.UTF-8 absente";
    EXPECT_EQ(FlottantEnTexteSQL(1234.5), QStringLiteral("1234.5"));
    EXPECT_DOUBLE_EQ(TexteEnFlottant(QStringLiteral("1234,5")), 1234.5);
    // The C locale now uses a comma, so a point in the result proves that the format settings
    // alone decide.
    FormatSettings().DecimalSeparator = u'.';
    EXPECT_EQ(FlottantEnTexte(2.25), QStringLiteral("2.25"));
    EXPECT_DOUBLE_EQ(TexteEnFlottant(QStringLiteral("2.25")), 2.25);
    // The C locale belongs to the whole process. A failed EXPECT does not leave the function, so
    // this restore still runs after one.
    std::setlocale(LC_ALL, sauvegarde.c_str());
}

class DatesTest : public ReglagesFormatTest {};

TEST_F(DatesTest, LectureDesDates) {
    struct Cas {
        const char16_t* texte;
        int a, m, j;
    }; // a = 0: invalid
    // A date without a year, such as "01/02", takes the current one.
    const int annee = QDate::currentDate().year();
    // Day and month may have one digit and outer blanks are ignored, but the separator must be the
    // one of the settings and a fourth part is refused.
    const Cas cas[] = {
        {u"29/02/2024", 2024, 2, 29},  {u"29/02/2023", 0, 0, 0},   {u"31/12/9999", 9999, 12, 31},
        {u"01/01/0001", 1, 1, 1},      {u"32/01/2024", 0, 0, 0},   {u"1/2/2024", 2024, 2, 1},
        {u" 01/02/2024 ", 2024, 2, 1}, {u"01-02-2024", 0, 0, 0},   {u"", 0, 0, 0},
        {u"01/02", annee, 2, 1},       {u"01/02/2024/1", 0, 0, 0}, {u"aa/02/2024", 0, 0, 0},
        {u"00/00/0000", 0, 0, 0},
    };
    for (const Cas& c : cas) {
        QDate d;
        const bool ok = EssayerTexteEnDate(T(c.texte), d);
        EXPECT_EQ(ok, c.a != 0) << T(c.texte).toStdString();
        EXPECT_EQ(EstDateValide(T(c.texte)), c.a != 0);
        if (ok) {
            EXPECT_EQ(d, QDate(c.a, c.m, c.j)) << T(c.texte).toStdString();
        }
    }
    // Two-digit years: within fifty years of today.
    QDate d;
    // Builds 1 January of next year with two digits: in 2024 the text is "01/01/25", which must be
    // read as 2025.
    ASSERT_TRUE(
        EssayerTexteEnDate(QString::number(annee % 100 + 1).rightJustified(2, u'0').prepend(u"01/01/"), d));
    EXPECT_EQ(d.year(), annee + 1);
    // Dates are numbers of days counted from 30/12/1899, so the next day is 1. A text that is no
    // date gives 0.
    EXPECT_EQ(ChaineEnDateOuZero(QStringLiteral("31/12/1899")), 1.0);
    EXPECT_EQ(ChaineEnDateOuZero(QStringLiteral("pas une date")), 0.0);
    EXPECT_THROW(TexteEnDate(QStringLiteral("31/02/2024")), EConvertError);
    // Another short date format changes the order.
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    FormatSettings().DateSeparator = u'-';
    ASSERT_TRUE(EssayerTexteEnDate(QStringLiteral("2024-03-09"), d));
    EXPECT_EQ(d, QDate(2024, 3, 9));
}

TEST_F(DatesTest, EcritureDesDates) {
    const double jour = DateEnJour(QDate(2024, 3, 9));
    EXPECT_EQ(DateEnTexteOuVide(jour), QStringLiteral("09/03/2024"));
    // The fraction is the time of day, 0.75 being 18:00, and does not change the date.
    EXPECT_EQ(DateEnTexteOuVide(jour + 0.75), QStringLiteral("09/03/2024"));
    // Day 0, negative days and days after 31/12/9999 give an empty text.
    EXPECT_EQ(DateEnTexteOuVide(0), QString());
    EXPECT_EQ(DateEnTexteOuVide(-5), QString());
    EXPECT_EQ(DateEnTexteOuVide(DateEnJour(QDate(9999, 12, 31))), QStringLiteral("31/12/9999"));
    EXPECT_EQ(DateEnTexteOuVide(DateEnJour(QDate(9999, 12, 31)) + 1), QString());
    // Half a day plus one second, 1/86400 of a day, gives 12:00:01. The names of day and month are
    // in French.
    EXPECT_EQ(FormaterDateHeure(QStringLiteral("dddd d mmmm yyyy, hh:nn:ss.zzz"), jour + 0.5 + 1.0 / 86400),
              QStringLiteral("samedi 9 mars 2024, 12:00:01.000"));
    // "mm" means minutes right after the hours and the month elsewhere. The text between quotes is
    // copied as it is.
    EXPECT_EQ(FormaterDateHeure(QStringLiteral("hh:mm 'le' dd/mm/yy"), jour + 0.25),
              QStringLiteral("06:00 le 09/03/24"));
    EXPECT_EQ(FormaterDateHeure(QStringLiteral("ddddd"), 0), QStringLiteral("30/12/1899"));
    // Before day 0 the fraction is still the time after midnight.
    EXPECT_EQ(FormaterDateHeure(QStringLiteral("c"), -1.25), QStringLiteral("29/12/1899 06:00:00"));
    FormatSettings().DateSeparator = u'.';
    // The "/" of the date format stands for the separator of the settings, so the format itself
    // need not change.
    EXPECT_EQ(DateEnTexteOuVide(jour), QStringLiteral("09.03.2024"));
}

TEST_F(DatesTest, MoisEtJours) {
    // A century year is a leap year only when it divides by 400: 2000 has a 29 February, 2100 does
    // not.
    EXPECT_EQ(NbJoursMois(2, 2024), 29);
    EXPECT_EQ(NbJoursMois(2, 2100), 28);
    EXPECT_EQ(NbJoursMois(2, 2000), 29);
    const int attendus[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(NbJoursMois(m, 2023), attendus[m - 1]) << m;
    EXPECT_THROW(NbJoursMois(0, 2024), ERangeError);
    EXPECT_THROW(NbJoursMois(13, 2024), ERangeError);
    EXPECT_TRUE(EstDateExistante(2024, 2, 29));
    EXPECT_FALSE(EstDateExistante(2023, 2, 29));
    EXPECT_FALSE(EstDateExistante(2023, 13, 1));
    // The time of day is ignored: 0.9 still belongs to the 29th.
    EXPECT_TRUE(EstDernierJourMois(DateEnJour(QDate(2024, 2, 29)) + 0.9));
    EXPECT_FALSE(EstDernierJourMois(DateEnJour(QDate(2024, 2, 28))));
    // The last supported date must be answered too, although no valid day follows it.
    EXPECT_TRUE(EstDernierJourMois(DateEnJour(QDate(9999, 12, 31))));
}

TEST(FiltrerToucheCode, Cas) {
    struct Cas {
        char16_t touche;
        bool diese;
        bool jokers;
        // 0 means that the key is swallowed. Small letters become capitals, and code 8, the
        // backspace, passes so that the user can still erase.
        char16_t attendu;
    };
    const Cas cas[] = {
        {u'a', false, false, u'A'}, {u'Z', false, false, u'Z'}, {u'5', false, false, u'5'},
        {u'_', false, false, u'_'}, {8, false, false, 8},       {u'#', false, false, 0},
        {u'#', true, false, u'#'},  {u'*', false, false, 0},    {u'*', false, true, u'*'},
        {u'[', false, true, u'['},  {u'é', true, true, 0},      {u' ', true, true, 0},
    };
    for (const Cas& c : cas) {
        QChar t(c.touche);
        // The key is changed in place, as a key press handler expects.
        FiltrerToucheCode(t, c.diese, c.jokers);
        EXPECT_EQ(t.unicode(), c.attendu) << int(c.touche);
    }
}

TEST(RTFEnTexte, TexteBrut) {
    EXPECT_EQ(RTFEnTexte(QString()), QString());
    // A text without an RTF header comes back untouched.
    EXPECT_EQ(RTFEnTexte(QStringLiteral("pas du RTF")), QStringLiteral("pas du RTF"));
    const QString rtf =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl "
                       ";\\red255\\green0\\blue0;}\r\n"
                       "{\\*\\generator Riched20;}\\viewkind4\\uc1\\pard\\f0\\fs20 Cher client,\\par\r\n"
                       "Montant : 12 \\'80, \\'9cuvre \\b gras\\b0\\tab fin \\{x\\}\\par\r\n"
                       "\\u8364?\\u-3913?x\\par\r\n}");
    EXPECT_EQ(RTFEnTexte(rtf),
              QStringLiteral("Cher client,\r\nMontant : 12 €, œuvre gras\tfin {x}\r\n€\uF0B7x"));
}

TEST(ChargerTexteRichEdit, AfficheLeTexte) {
    QTextEdit editeur;
    ChargerTexteRichEdit(QStringLiteral("{\\rtf1 Bonjour\\par le monde}"), &editeur);
    EXPECT_EQ(editeur.toPlainText(), QStringLiteral("Bonjour\nle monde"));
    ChargerTexteRichEdit(QStringLiteral("ligne"), &editeur);
    // A plain text is shown with a line end after it, unlike the RTF above.
    EXPECT_EQ(editeur.toPlainText(), QStringLiteral("ligne\n"));
}

TEST(ChargerTexteRichEdit, AfficheLaMiseEnForme) {
    QTextEdit editeur;
    ChargerTexteRichEdit(QStringLiteral("{\\rtf1 un {\\b gras} mot}"), &editeur);
    ASSERT_EQ(editeur.toPlainText(), QStringLiteral("un gras mot"));
    QTextCursor curseur(editeur.document());
    // A cursor reports the format of the character just before it: position 1 looks at the "u" of
    // "un", position 5 at the "r" of "gras".
    curseur.setPosition(1);
    EXPECT_FALSE(curseur.charFormat().font().bold());
    curseur.setPosition(5);
    EXPECT_TRUE(curseur.charFormat().font().bold());
    // A plain text that looks like markup stays as it is.
    ChargerTexteRichEdit(QStringLiteral("<b>x</b>"), &editeur);
    EXPECT_EQ(editeur.toPlainText(), QStringLiteral("<b>x</b>\n"));
    curseur = QTextCursor(editeur.document());
    // Position 2 is just after the "b" of the tag, which must be shown as an ordinary letter,
    // without the bold of the previous content.
    curseur.setPosition(2);
    EXPECT_FALSE(curseur.charFormat().font().bold());
}
