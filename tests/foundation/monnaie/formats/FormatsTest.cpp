/*
 * Checks how numbers are rounded and turned into display text: the integer and decimal rounding
 * routines, the amount type, and FormaterNombre and FormaterValeur for the field types, dates and
 * custom masks. The formatting depends on process-wide settings, so the fixture saves three of
 * them, sets known values and puts them back after each test. Most tests walk a local table of
 * input and expected text, and the messages name the input so that a failing row can be found.
 */
#include <gtest/gtest.h>

#include "tests/support/ImpressionQString.h"

#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "tests/foundation/texte/chaines/ReglagesFormat.h"
#include "tests/support/Textes.h"

namespace {
// Forced formats of the firm and the library's settings after start-up.
class FormatValeurTest : public ReglagesFormatTest {
protected:
    // The base class goes first, so that the values set here are not overwritten by its own setup.
    // The three globals are saved before they are changed.
    void SetUp() override {
        ReglagesFormatTest::SetUp();
        FormatSettings().CurrencyDecimals = 2;
        decimales_ = NbDecimalesMonnaie;
        limite_ = LimitePourcentage;
        sansCentimes_ = AffichageSansCentimes;
        NbDecimalesMonnaie = 2;
        LimitePourcentage = 1000;
        AffichageSansCentimes = false;
    }
    // Runs even after a fatal failure in the test body, so tests may change the globals freely.
    // The base class is undone last, in reverse order of SetUp.
    void TearDown() override {
        NbDecimalesMonnaie = decimales_;
        LimitePourcentage = limite_;
        AffichageSansCentimes = sansCentimes_;
        ReglagesFormatTest::TearDown();
    }

private:
    int decimales_ = 0, limite_ = 0;
    bool sansCentimes_ = false;
};
} // namespace

// Needs no fixture: the number of decimals is passed as an argument.
TEST(Arrondis, EntiersEtDecimales) {
    struct Cas {
        double v;
        qint64 entier;
        qint64 proche;
        qint64 superieur;
    };
    // The two nearest-integer routines differ in how close to a half still counts as a half:
    // 2.4999999999 gives 3 in both, 2.49999 gives 3 only with ArrondirEntierProche, 2.4999 gives 2
    // in both. ArrondirSuperieur goes up towards zero for negatives, -2.5 to -2. A value beyond
    // the 64-bit range is expected as the smallest qint64.
    const Cas cas[] = {
        {2.5, 3, 3, 3},
        {-2.5, -3, -3, -2},
        {2.4999999999, 3, 3, 3},
        {2.49999, 2, 3, 3},
        {2.4999, 2, 2, 3},
        {0.0, 0, 0, 0},
        {-0.4, 0, 0, 0},
        {7.0, 7, 7, 7},
        {3.5, 4, 4, 4},
        {-1e30, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min(),
         std::numeric_limits<qint64>::min()},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(ArrondirEntier(c.v), c.entier) << c.v;
        EXPECT_EQ(ArrondirEntierProche(c.v), c.proche) << c.v;
        EXPECT_EQ(ArrondirSuperieur(c.v), c.superieur) << c.v;
    }
    struct CasD {
        int n;
        double v;
        double attendu;
    };
    // 1.005 and 2.675 are stored as doubles slightly below the half, so plain scaling and rounding
    // could give 1.00 and 2.67; the expected values treat them as true halves.
    const CasD casD[] = {
        {2, 1.005, 1.01}, {2, -1.005, -1.01},   {2, 0.125, 0.13}, {2, 2.675, 2.68},
        {0, 2.5, 3},      {4, 1.23455, 1.2346}, {2, 12.0, 12.0},  {2, 1.004, 1.0},
    };
    for (const CasD& c : casD)
        EXPECT_DOUBLE_EQ(ArrondirDecimales(c.n, c.v), c.attendu) << c.n << " " << c.v;
}

TEST_F(FormatValeurTest, ArrondirMontant) {
    // The routine's own rule: halves away from zero at the currency decimals.
    EXPECT_EQ(ArrondirMontant(0.125).dixMilliemes(), 1300);
    // Amounts are counted in ten-thousandths: -0.125 becomes -0.13, that is -1300.
    EXPECT_EQ(ArrondirMontant(-0.125).dixMilliemes(), -1300);
    EXPECT_EQ(ArrondirMontant(2.675).dixMilliemes(), 26800);
    NbDecimalesMonnaie = 0;
    EXPECT_EQ(ArrondirMontant(2.5).dixMilliemes(), 30000);
    // Beyond four decimals the amount conversion is the platform's: ties to even.
    NbDecimalesMonnaie = 6;
    // 0.00005 is half a ten-thousandth and goes to the even 0; 0.00015 is one and a half and goes
    // to 2.
    EXPECT_EQ(ArrondirMontant(0.00005).dixMilliemes(), 0);
    EXPECT_EQ(ArrondirMontant(0.00015).dixMilliemes(), 2);
}

TEST_F(FormatValeurTest, ParType) {
    struct Cas {
        double v;
        TTypeChamp type;
        const char16_t* attendu;
    };
    // The zero test applies to the rounded value: 0.004 is blank for tcMonnetaireSansZero. 1500
    // exceeds the percentage limit of 1000 set in SetUp and shows N/S, while -1000 is still
    // printed. The Cpt types put negatives in parentheses and drop the sign.
    const Cas cas[] = {
        {1234567.891, tcMonnetaire, u"1 234 567,89"},
        {-1234567.891, tcMonnetaireCpt, u"(1 234 567,89)"},
        {1234567.891, tcMonnetaireCpt, u"1 234 567,89"},
        {0, tcMonnetaire, u"0,00"},
        {0, tcMonnetaireSansZero, u""},
        {0, tcMonnetaireSansZeroCpt, u""},
        {0.004, tcMonnetaireSansZero, u""},
        {0, tcAlphaNum, u"0"},
        {1234.5, tcAlphaNum, u"1 234,50"},
        {1500, tcPourcentage, u"N/S"},
        {-1000, tcPourcentage, u"-1 000,00"},
        {12.345, tcPourcentage, u"12,35"},
        {0, tcPourcentage, u""},
        {0.4, tcMonnetaireSansZeroEtCts, u""},
        {-0.4, tcMonnetaireSansZeroEtCtsCpt, u""},
        {1234.5, tcMonnetaireSansZeroEtCts, u"1 235"},
        {-1234.5, tcMonnetaireSansZeroEtCtsCpt, u"(1 235)"},
        {0, tcMonnetaireSansCts, u"0"},
        {-999.5, tcMonnetaireSansCtsCpt, u"(1 000)"},
        {1.23456, tc4Decimales, u"1,2346"},
        {0, tc4Decimales, u"0,0000"},
        {0, tc4DecimalesSansZeros, u""},
        {1234.123456, tc5Decimales, u"1 234,12346"},
        {0, tc5Decimales, u"0,00000"},
        {1.5, tcNumerique, u"1,5"},
        {2.0, tcNumerique, u"2"},
        {0, tcNumerique, u"0"},
        {1234567.125, tcNumerique, u"1234567,125"},
        {-0.1, tcNumerique, u"-0,1"},
        {999999999999.99, tcMonnetaire, u"999 999 999 999,99"}, // 15 characters: grouped
        {9999999999999.99, tcMonnetaire, u"9999999999999,99"},  // 16 characters: not grouped
        {-99999999999.99, tcMonnetaireCpt, u"(99 999 999 999,99)"},
        {1e20, tcMonnetaire, u"1E20"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(FormaterNombre(c.type, c.v), T(c.attendu)) << c.v << " type " << int(c.type);
}

TEST_F(FormatValeurTest, TextesParticuliers) {
    // This text gives an empty result for every type listed, even those that print zero as 0,00.
    for (TTypeChamp t :
         {tcAlphaNum, tcNumerique, tcMonnetaire, tcPourcentage, tcMonnetaireSansCtsCpt, tc5Decimales})
        EXPECT_EQ(FormaterValeur(QStringLiteral("#DPZ"), t), QString()) << int(t);
    // Empty text counts as zero for an amount.
    EXPECT_EQ(FormaterValeur(QString(), tcMonnetaire), QStringLiteral("0,00"));
    EXPECT_EQ(FormaterValeur(QStringLiteral("-12,5"), tcMonnetaireCpt), QStringLiteral("(12,50)"));
    // The whole text must be a number with the current separator: a point or a trailing letter is
    // refused, not cut off.
    for (const QString& mauvais : {QStringLiteral("abc"), QStringLiteral("1.5"), QStringLiteral("12,5x")}) {
        try {
            FormaterValeur(mauvais, tcMonnetaire);
            FAIL() << mauvais.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Paramètre incorrect dans le formatage de chaine !"));
        }
    }
    // Starts with old content to show that the overload replaces the string instead of appending.
    QString r = QStringLiteral("ancien");
    FormaterNombre(tcMonnetaire, r, 3.0);
    EXPECT_EQ(r, QStringLiteral("3,00"));
}

TEST_F(FormatValeurTest, SansCentimes) {
    AffichageSansCentimes = true;
    EXPECT_EQ(FormaterNombre(tcMonnetaire, 12.60), QStringLiteral("13"));
    EXPECT_EQ(FormaterNombre(tcMonnetaireCpt, -1234.5), QStringLiteral("(1 235)"));
    // 0.3 rounds to 0 without cents, and this type leaves zero blank.
    EXPECT_EQ(FormaterNombre(tcMonnetaireSansZero, 0.3), QString());
    EXPECT_EQ(FormaterNombre(tc4DecimalesSansZeros, 2.5), QStringLiteral("3"));
    EXPECT_EQ(FormaterNombre(tc4Decimales, 2.5), QStringLiteral("2,5000")); // not an amount type
    EXPECT_EQ(ValeurZero(tcMonnetaire), QStringLiteral("0"));
    AffichageSansCentimes = false;
    EXPECT_EQ(ValeurZero(tcMonnetaire), QStringLiteral("0,00"));
    EXPECT_EQ(ValeurZero(tcMonnetaireSansZero), QString());
    // The mapping does not look at the global switch, which is off at this point; types without a
    // cents-free form come back unchanged.
    EXPECT_EQ(TypeChampSansCentimes(tcMonnetaireSansZeroCpt), tcMonnetaireSansZeroEtCtsCpt);
    EXPECT_EQ(TypeChampSansCentimes(tcPourcentage), tcPourcentage);
}

TEST_F(FormatValeurTest, Dates) {
    const double jour = DateEnJour(QDate(2024, 3, 9));
    EXPECT_EQ(FormaterNombre(tcDate1, jour), QStringLiteral("09/03/24"));
    // Half a day is added to show that the time part does not affect the date.
    EXPECT_EQ(FormaterNombre(tcDate2, jour + 0.5), QStringLiteral("09/03/2024"));
    // Day 0 means "no date" and prints nothing.
    EXPECT_EQ(FormaterNombre(tcDate2, 0), QString());
    EXPECT_EQ(FormaterValeur(QString(), tcDate2), QString());
    // For this type the text must be a day number; a written date is accepted only with a custom
    // mask, as in MasquesPersonnalises.
    EXPECT_THROW(FormaterValeur(QStringLiteral("09/03/2024"), tcDate2), EConvertError);
    EXPECT_TRUE(EstTypeChampDate(tcDate1, QString()));
    EXPECT_TRUE(EstTypeChampDate(tcPersonnalise, QStringLiteral("jj/mm/aaaa")));
    // A leading @ stops the mask from counting as a date mask.
    EXPECT_FALSE(EstTypeChampDate(tcPersonnalise, QStringLiteral("@jj/mm/aaaa")));
    EXPECT_FALSE(EstTypeChampDate(tcPersonnalise, QStringLiteral("xx-xx")));
    EXPECT_FALSE(EstTypeChampDate(tcMonnetaire, QStringLiteral("jj/mm/aaaa")));
    EXPECT_TRUE(EstMasqueDate(QStringLiteral("dddd")));
}

TEST_F(FormatValeurTest, MasquesPersonnalises) {
    // QString::number keeps six significant digits by default, enough for a whole day count but
    // not for one with a time part.
    const QString jour = QString::number(DateEnJour(QDate(2024, 3, 9)));
    struct Cas {
        QString texte;
        const char16_t* attendu;
    };
    // The text carries value and mask separated by a semicolon. In a text mask each x takes the
    // next character, and a blank once they run out: 12 with xx-xx gives "12-" and two blanks. A
    // mask starting with @ returns the value unchanged.
    const Cas cas[] = {
        {jour + u";jj/mm/aaaa", u"09/03/2024"},
        {jour + u";aaaa-mm-jj", u"2024-03-09"},
        {jour + u";JJ.MM.AA", u"09.03.24"},
        {jour + u";dddd jj mmmm aaaa", u"samedi 09 mars 2024"},
        {jour + u";jj mmm", u"09 mars"},
        {QStringLiteral("09/03/2024;jj/mm/aaaa"), u"09/03/2024"}, // a date text is accepted
        {QStringLiteral("0;jj/mm/aaaa"), u""},
        {QStringLiteral(" ;jj/mm/aaaa"), u""},
        {QStringLiteral("Valeur;@abc"), u"Valeur"},
        {QStringLiteral("123456;xx-xx-xx"), u"12-34-56"},
        {QStringLiteral("12;xx-xx"), u"12-  "},
        {QStringLiteral("AB;x_x~x\"x"), u"A     B       "},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(FormaterValeur(c.texte, tcPersonnalise), T(c.attendu)) << c.texte.toStdString();
    // The text has the form of a date, but 31 February does not exist, so it is refused rather
    // than moved into March.
    EXPECT_THROW(FormaterValeur(QStringLiteral("31/02/2024;jj/mm/aaaa"), tcPersonnalise), EConvertError);
}
