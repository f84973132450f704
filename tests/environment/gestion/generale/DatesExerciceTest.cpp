/*
 * Tests date arithmetic and the exercise functions built on it. The plain Dates tests use only
 * their arguments, while the DatesExercice fixture supplies the current exercise through the
 * global context and the other parameters through a hook reading g_parametres. A test changes that
 * map or calls exercice, then checks the resulting dates, period codes, currencies and labels.
 */
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_DatesExercice.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "tests/support/GardeCrochets.h"
#include <QtCore/QMap>
#include <gtest/gtest.h>

namespace {

// Dates are day numbers held in a double; the fraction, as in the + 0.5 cases below, is the time
// of day.
double j(int a, int m, int d) {
    return DateEnJour(QDate(a, m, d));
}

// Kept at namespace scope so that the hook's lambda can read it without a capture. Asking for a
// name that is not in it throws.
QMap<QString, QVariant> g_parametres;

class DatesExercice : public ::testing::Test {
protected:
    void SetUp() override {
        g_parametres.clear();
        ParametreDossierCrochet = [](const QString& c) -> QVariant {
            if (!g_parametres.contains(c))
                throw Exception(QStringLiteral("Champ '%1' non trouvé.").arg(c));
            return g_parametres.value(c);
        };
        // The nine numbered exercises must all exist, since the hook throws on a missing name; a
        // date of 0.0 stands for no exercise. PAR_REV_DATE is not filled here, so a test that
        // needs it sets it first.
        for (int i = 1; i <= 9; ++i) {
            g_parametres[QStringLiteral("PAR_DEB_EX%1").arg(i)] = 0.0;
            g_parametres[QStringLiteral("PAR_FIN_EX%1").arg(i)] = 0.0;
            g_parametres[QStringLiteral("PAR_MON_EX%1").arg(i)] = QString();
        }
        exercice(j(2023, 7, 1), j(2024, 6, 30));
        ContexteGestion().EnregDossier.DOS_CODE = QStringLiteral("1");
        ContexteGestion().EnregDossier.DOS_MON_EX0 = u'E';
    }
    void TearDown() override { ContexteGestion() = TContexteGestion(); }
    static void exercice(double deb, double fin) {
        ContexteGestion().EnregDossier.DOS_DEB_EX0 = deb;
        ContexteGestion().EnregDossier.DOS_FIN_EX0 = fin;
    }
    test::GardeCrochets<decltype(ParametreDossierCrochet)> crochet{ParametreDossierCrochet, test::vides};
};

} // namespace

TEST(Dates, MoisEtAnnees) {
    struct Cas {
        int mois;
        double date, attendu;
    } cas[] = {
        {1, j(2023, 1, 31), j(2023, 2, 28)},  {1, j(2023, 2, 28), j(2023, 3, 31)}, // month end kept
        {1, j(2023, 1, 15), j(2023, 2, 15)},  {12, j(2023, 2, 28), j(2024, 2, 29)},
        {-1, j(2024, 3, 31), j(2024, 2, 29)}, {0, j(2024, 3, 31) + 0.5, j(2024, 3, 31) + 0.5},
    };
    for (const auto& c : cas)
        EXPECT_EQ(AjouterMois(c.mois, c.date), c.attendu) << c.mois << " " << c.date;
    // The result is the last day of the year begun on the given date, so 01/01 gives 31/12 and not
    // the next 01/01.
    EXPECT_EQ(DatePlusUnAn(true, j(2023, 1, 1)), j(2023, 12, 31));
    // The time of day is dropped: 31/12 at 0.75 plus one day is 01/01 at 0.0, whereas AjouterMois
    // with 0 months keeps it.
    EXPECT_EQ(AjouterJours(1, j(2023, 12, 31) + 0.75), j(2024, 1, 1));
}

TEST(Dates, Comptes360Et30) {
    // Twelve months of 30 days, both ends counted, make 360. A final 31st is not brought back to
    // 30 and adds one, yet two equal dates give 0.
    EXPECT_EQ(NombreJoursBase360(j(2023, 1, 1), j(2023, 12, 30)), 360);
    EXPECT_EQ(NombreJoursBase360(j(2023, 1, 1), j(2023, 12, 31)), 361);
    EXPECT_EQ(NombreJoursBase360(j(2023, 5, 5), j(2023, 5, 5)), 0);
    EXPECT_EQ(NombreMois(j(2023, 1, 1), j(2023, 12, 30)), 12);
    EXPECT_EQ(NombreMois(j(2023, 1, 1), j(2023, 12, 31)), 12);
    // Month ends count as day 30, even in February. The next case adds 16 days for January, 30 for
    // February and 30 for March, hence 76.
    EXPECT_EQ(NombreJours30(j(2023, 2, 1), j(2023, 2, 28)), 30);
    EXPECT_EQ(NombreJours30(j(2023, 1, 15), j(2023, 3, 31)), 76);
    EXPECT_THROW(NombreJours30(j(2023, 3, 1), j(2023, 2, 1)), Exception);
}

TEST_F(DatesExercice, ExercicesDecales) {
    EXPECT_EQ(DebutExerciceDecale(2), j(2025, 7, 1));
    EXPECT_EQ(DebutExerciceDecale(0), j(2023, 7, 1));
    EXPECT_EQ(DateFinExerciceDecalee(1), j(2025, 6, 30));
    // An exercise of 18 months starting mid-month: the day after its end, moved by N - 1 years.
    exercice(j(2023, 1, 15), j(2024, 6, 30));
    // Adding one year to the start would give 15/01/2024, still inside the current exercise.
    EXPECT_EQ(DebutExerciceDecale(1), j(2024, 7, 1));
    EXPECT_EQ(DebutExerciceDecale(3), j(2026, 7, 1));
}

TEST_F(DatesExercice, SituationDesPeriodes) {
    // Exercise 1 is the one just before the current exercise, and the period codes below depend on
    // both.
    g_parametres[QStringLiteral("PAR_DEB_EX1")] = j(2022, 7, 1);
    g_parametres[QStringLiteral("PAR_FIN_EX1")] = j(2023, 6, 30);
    // Code 0 is the exact current exercise, 1 the same start with an earlier end, 2 a later start
    // inside it. Codes 3 and 4 are the partial and the full previous exercise, 5 an older period
    // and 6 a later one.
    struct Cas {
        TPeriode p;
        int attendu;
    } cas[] = {
        {{j(2023, 7, 1), j(2024, 6, 30)}, 0}, {{j(2023, 7, 1), j(2024, 6, 29)}, 1},
        {{j(2023, 8, 1), j(2024, 6, 29)}, 2}, {{j(2022, 7, 1), j(2023, 5, 31)}, 3},
        {{j(2022, 7, 1), j(2023, 6, 30)}, 4}, {{j(2021, 1, 1), j(2021, 12, 31)}, 5},
        {{j(2024, 7, 1), j(2025, 6, 30)}, 6},
    };
    for (const auto& c : cas)
        EXPECT_EQ(SituerPeriodeExercice(c.p), c.attendu) << c.p.Deb;
    // Number 12 lies beyond the stored exercises: the start function answers 0.0 while the end
    // function throws.
    EXPECT_EQ(DateDebutExercice(12), 0.0);
    EXPECT_THROW(DateFinExercice(12), Exception);
}

TEST_F(DatesExercice, MonnaiesEtLibelles) {
    // The date's exercise decides the currency: June 2000 falls in exercise 1, kept in francs, and
    // August 2023 in the current one, whose currency is DOS_MON_EX0.
    g_parametres[QStringLiteral("PAR_DEB_EX1")] = j(2000, 1, 1);
    g_parametres[QStringLiteral("PAR_FIN_EX1")] = j(2000, 12, 31);
    g_parametres[QStringLiteral("PAR_MON_EX1")] = QStringLiteral("F");
    EXPECT_EQ(MonnaieDate(j(2000, 6, 1)), u'F');
    EXPECT_EQ(MonnaieDate(j(2023, 8, 1)), u'E');
    // A revision date equal to the exercise's end gives "Exercice"; an earlier one gives
    // "Situation", ending on that date.
    g_parametres[QStringLiteral("PAR_REV_DATE")] = j(2024, 6, 30);
    EXPECT_EQ(LibelleExerciceSituation(), QStringLiteral("Exercice du 01/07/2023 au 30/06/2024"));
    EXPECT_FALSE(EstRevisionSituation());
    g_parametres[QStringLiteral("PAR_REV_DATE")] = j(2024, 3, 31);
    EXPECT_EQ(LibelleExerciceSituation(), QStringLiteral("Situation du 01/07/2023 au 31/03/2024"));
    EXPECT_TRUE(EstRevisionSituation());
    // Past the end of the exercise, the situation starts on the day after it, 01/07/2024, instead
    // of at the current start.
    g_parametres[QStringLiteral("PAR_REV_DATE")] = j(2024, 9, 30);
    EXPECT_TRUE(RevisionApresFinExercice());
    EXPECT_EQ(LibelleExerciceSituation(), QStringLiteral("Situation du 01/07/2024 au 30/09/2024"));
}
