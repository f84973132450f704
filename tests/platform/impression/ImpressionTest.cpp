// Drawing helpers and print devices of the platform: the Windows scaling routine, the geometry a
// page layout gives, text measurement that tests can fix, and the current printer object.
#include "platform/Dessin.h"
#include "platform/Impression.h"

#include <QtGui/QFont>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <gtest/gtest.h>
#include <climits>

namespace {

struct CasMulDiv {
    int nombre, numerateur, denominateur, attendu;
};

class MulDivTest : public ::testing::TestWithParam<CasMulDiv> {};

TEST_P(MulDivTest, ArrondiAuPlusProcheEtLimites) {
    const CasMulDiv& c = GetParam();
    EXPECT_EQ(MulDiv(c.nombre, c.numerateur, c.denominateur), c.attendu)
        << c.nombre << " * " << c.numerateur << " / " << c.denominateur;
}

INSTANTIATE_TEST_SUITE_P(Cas, MulDivTest,
                         ::testing::Values(CasMulDiv{748, 600, 96, 4675},   // exact
                                           CasMulDiv{5, 1, 2, 3},           // half away from zero
                                           CasMulDiv{-5, 1, 2, -3},
                                           CasMulDiv{5, -1, 2, -3},
                                           CasMulDiv{5, 1, -2, -3},
                                           CasMulDiv{-5, -1, -2, -3},
                                           CasMulDiv{7, 1, 3, 2},           // 2.33 down
                                           CasMulDiv{8, 1, 3, 3},           // 2.67 up
                                           CasMulDiv{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, // 64-bit product
                                           CasMulDiv{INT_MAX, 2, 1, -1},    // overflow
                                           CasMulDiv{12, 3, 0, -1}));        // division by zero

// A sheet of 600 x 800 points with borders of 10, 20, 30 and 40 points (left, top, right, bottom).
QPageLayout MiseEnPage(QPageLayout::Orientation orientation) {
    return QPageLayout(QPageSize(QSizeF(600, 800), QPageSize::Point, QString(), QPageSize::ExactMatch), orientation,
                       QMarginsF(10, 20, 30, 40), QPageLayout::Point);
}

TEST(GeometrieImpression, DepuisLaMiseEnPageSurChaqueAxe) {
    // 144 pixels per inch across, 72 down: each axis converts with its own resolution.
    TGeometrieImpression attendu{1200, 800, 20, 20, 144, 72, 1120, 740};
    EXPECT_EQ(GeometrieDepuisMiseEnPage(MiseEnPage(QPageLayout::Portrait), 144, 72), attendu);
    // Landscape: the sheet turned, the margins taken in the landscape page.
    const TGeometrieImpression paysage = GeometrieDepuisMiseEnPage(MiseEnPage(QPageLayout::Landscape), 72, 72);
    EXPECT_EQ(paysage, (TGeometrieImpression{800, 600, 10, 20, 72, 72, 760, 540}));
}

class MesureFixe final : public TMesureTexte {
public:
    int LargeurTexte(const QFont&, const QString& texte) const override { return int(texte.size()) * 7; }
    int HauteurTexte(const QFont&) const override { return 13; }
};

TEST(MesureTexte, UneMesureInstalleeRemplaceCelleDesPolices) {
    const QFont police(QStringLiteral("Liberation Sans"), 10);
    const int naturelle = MesureTexte().LargeurTexte(police, QStringLiteral("Bilan"));
    EXPECT_GT(naturelle, 0);
    // 10 points at 96 pixels per inch: a line of about 13 to 17 pixels, whatever the display.
    EXPECT_GE(MesureTexte().HauteurTexte(police), 12);
    EXPECT_LE(MesureTexte().HauteurTexte(police), 18);

    const auto precedente = DefinirMesureTexte(std::make_shared<MesureFixe>());
    EXPECT_EQ(MesureTexte().LargeurTexte(police, QStringLiteral("Bilan")), 35);
    EXPECT_EQ(MesureTexte().HauteurTexte(police), 13);
    DefinirMesureTexte(precedente);
    EXPECT_EQ(MesureTexte().LargeurTexte(police, QStringLiteral("Bilan")), naturelle);
}

TEST(ImprimanteCourante, UnObjetInstalleRemplaceCeluiDeLaPlateformeJusquaSonRetrait) {
    TImprimanteSysteme& propre = ImprimanteCourante();
    TImprimanteSysteme autre;
    EXPECT_EQ(DefinirImprimanteCourante(&autre), nullptr);
    EXPECT_EQ(&ImprimanteCourante(), &autre);
    EXPECT_EQ(DefinirImprimanteCourante(nullptr), &autre);
    EXPECT_EQ(&ImprimanteCourante(), &propre);
}

} // namespace
