// Drawing helpers and print devices of the platform: the Windows scaling routine, the geometry a
// page layout gives, text measurement that tests can fix, the current printer object, and the
// page fields of a printed text.
#include "platform/rendu/Impression.h"
#include "platform/CodecRTF.h"
#include "platform/rendu/Dessin.h"
#include "tests/platform/support/MesureTexteFixe.h"

#include <QtGui/QFont>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextTable>
#include <climits>
#include <gtest/gtest.h>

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
                         ::testing::Values(CasMulDiv{748, 600, 96, 4675}, // exact
                                           CasMulDiv{5, 1, 2, 3},         // half away from zero
                                           CasMulDiv{-5, 1, 2, -3}, CasMulDiv{5, -1, 2, -3},
                                           CasMulDiv{5, 1, -2, -3}, CasMulDiv{-5, -1, -2, -3},
                                           CasMulDiv{7, 1, 3, 2},                         // 2.33 down
                                           CasMulDiv{8, 1, 3, 3},                         // 2.67 up
                                           CasMulDiv{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, // 64-bit product
                                           CasMulDiv{INT_MAX, 2, 1, -1},                  // overflow
                                           CasMulDiv{12, 3, 0, -1}));                     // division by zero

// A sheet of 600 x 800 points with borders of 10, 20, 30 and 40 points (left, top, right, bottom).
QPageLayout MiseEnPage(QPageLayout::Orientation orientation) {
    return QPageLayout(QPageSize(QSizeF(600, 800), QPageSize::Point, QString(), QPageSize::ExactMatch),
                       orientation, QMarginsF(10, 20, 30, 40), QPageLayout::Point);
}

TEST(GeometrieImpression, DepuisLaMiseEnPageSurChaqueAxe) {
    // 144 pixels per inch across, 72 down: each axis converts with its own resolution.
    TGeometrieImpression attendu{1200, 800, 20, 20, 144, 72, 1120, 740};
    EXPECT_EQ(GeometrieDepuisMiseEnPage(MiseEnPage(QPageLayout::Portrait), 144, 72), attendu);
    // Landscape: the sheet turned, the margins taken in the landscape page.
    const TGeometrieImpression paysage =
        GeometrieDepuisMiseEnPage(MiseEnPage(QPageLayout::Landscape), 72, 72);
    EXPECT_EQ(paysage, (TGeometrieImpression{800, 600, 10, 20, 72, 72, 760, 540}));
}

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

// Twelve paragraphs, each on a page of its own, holding "p " + page number + "/" + page count,
// then a table on the last page whose cell holds a page number and a hidden page field.
TEST(ChampsPages, NumeroDeLaPageDeChaqueChampEtNombreDePages) {
    QTextDocument doc;
    QTextCursor c(&doc);
    auto champ = [&](const char* nom, bool masque = false) {
        QTextCharFormat f;
        f.setProperty(ProprieteChampRTF, QString::fromLatin1(nom));
        if (masque)
            f.setProperty(ProprieteTexteMasque, true);
        c.insertText(QStringLiteral("?"), f);
        c.setCharFormat(QTextCharFormat());
    };
    QStringList attendu;
    for (int i = 1; i <= 12; ++i) {
        if (i > 1) {
            QTextBlockFormat saut;
            saut.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.insertBlock(saut);
        }
        c.insertText(QStringLiteral("p "));
        champ("PAGE");
        c.insertText(QStringLiteral("/"));
        champ("NUMPAGES");
        attendu.append(QStringLiteral("p %1/12").arg(i));
    }
    c.insertTable(1, 1);
    champ("PAGE");
    champ("PAGE", true); // hidden: left as it is
    attendu.append(QStringLiteral("12?"));
    attendu.append(QString());
    const QString avant = doc.toPlainText();

    RemplirChampsPages(doc); // no page size: nothing to fill
    EXPECT_EQ(doc.toPlainText(), avant);

    doc.setPageSize(QSizeF(400, 300));
    RemplirChampsPages(doc);
    EXPECT_EQ(doc.toPlainText().split(u'\n'), attendu);
    // the fields stay fields, with their new text
    const QTextCursor neuf = doc.find(QStringLiteral("10"));
    ASSERT_FALSE(neuf.isNull());
    EXPECT_EQ(neuf.charFormat().property(ProprieteChampRTF).toString(), QStringLiteral("PAGE"));
}

} // namespace
