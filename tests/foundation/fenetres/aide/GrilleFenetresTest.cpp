/*
 * Checks helpers for grids, cells and forms: sort markers in headers, amounts and texts in cells,
 * focus order, task bar height, screen placement and amount labels. The painting tests draw on a
 * white image and then count the pixels that differ from a colour or find the columns that hold
 * ink, so they need no reference picture. The other tests compare return values, focus, geometry
 * and palette colours. The sort pictures are set through a free function, so the header fixture
 * installs them before each test and clears them afterwards.
 */
#include "foundation/fenetres/U_UtilsDiversFenetres.h"
#include "foundation/noyau/U_UtilsDiversImages.h"
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

QImage Toile(int l, int h) {
    // A format without transparency, so pixels read back compare equal to opaque colours such as
    // Qt::white.
    QImage image(l, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Pixels of the rectangle that differ from the colour.
int PixelsDifferents(const QImage& image, const QRect& r, QColor couleur) {
    int n = 0;
    // QRect::bottom() and right() are inclusive (a height of 24 from 0 ends at 23), hence the <=.
    // The rectangle must lie inside the image.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y) != couleur;
    return n;
}

// Leftmost and rightmost columns holding a pixel other than the colour (-1 when none).
std::pair<int, int> EtendueEncre(const QImage& image, QColor fond) {
    int gauche = -1, droite = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != fond) {
                // Columns are scanned from left to right: the first one with ink fixes the left
                // end, and each later one overwrites the right end. One differing pixel settles a
                // column, so the rest of it is skipped.
                if (gauche < 0)
                    gauche = x;
                droite = x;
                break;
            }
    return {gauche, droite};
}

TEST(MarqueurTri, LegendeDonneMarqueurEtTitre) {
    // A trailing > gives 0, a trailing < gives 1 and no marker gives -1. The title comes back
    // without the marker and without the space before it, and a lone marker leaves an empty title.
    const struct {
        const char16_t* legende;
        int marqueur;
        const char16_t* titre;
    } cas[] = {{u"Nom >", 0, u"Nom"}, {u"Nom<", 1, u"Nom"}, {u"Nom", -1, u"Nom"}, {u">", 0, u""}};
    for (const auto& c : cas) {
        QString titre;
        EXPECT_EQ(MarqueurTriTitre(QString::fromUtf16(c.legende), titre), c.marqueur)
            << QString::fromUtf16(c.legende).toStdString();
        EXPECT_EQ(titre, QString::fromUtf16(c.titre));
    }
}

class TitreGrille : public ::testing::Test {
protected:
    void SetUp() override {
        modele.setHorizontalHeaderLabels({QStringLiteral("Nom >"), QStringLiteral("Nom")});
        grille.setModel(&modele);
        grille.resize(400, 200);
        grille.horizontalHeader()->resizeSection(0, 150);
        grille.horizontalHeader()->resizeSection(1, 150);
        grille.horizontalHeader()->setFixedHeight(24);
        // 8 x 8 makes 64 red pixels, the number the drawing test counts. Both entries get the same
        // picture.
        QPixmap marqueur(8, 8);
        marqueur.fill(Qt::red);
        DefinirImagesTri({marqueur, marqueur});
    }
    // The pictures live outside the fixture, so without this reset they would still be set for the
    // tests that follow.
    void TearDown() override { DefinirImagesTri({}); }
    QImage Dessiner(int colonne) {
        // As wide as the grid and as high as its header, so column positions can be used directly
        // as image coordinates.
        QImage image = Toile(400, 24);
        QPainter p(&image);
        MarquerTriColonne(p, &grille, colonne, false);
        return image;
    }
    QStandardItemModel modele;
    QTableView grille;
};

TEST_F(TitreGrille, TitreMarqueDessineSansLeMarqueurAvecLImage) {
    const QImage image = Dessiner(0);
    int rouges = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 150; ++x)
            rouges += image.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_EQ(rouges, 64); // the ascending marker, once
    // More than the 64 marker pixels must differ from white, which shows that the title text was
    // drawn as well.
    EXPECT_GT(PixelsDifferents(image, QRect(0, 0, 150, 24), Qt::white), 64);
    // Nothing may spill over into the second column or the empty space after it.
    EXPECT_EQ(PixelsDifferents(image, QRect(150, 0, 250, 24), Qt::white), 0);
}

TEST_F(TitreGrille, TitreSansMarqueurNeDessineRien) {
    EXPECT_EQ(PixelsDifferents(Dessiner(1), QRect(0, 0, 400, 24), Qt::white), 0);
}

TEST_F(TitreGrille, TitreTropEtroitNeDessineRien) {
    // 20 pixels cannot hold both the title and the marker, and then neither is drawn.
    grille.horizontalHeader()->resizeSection(0, 20);
    EXPECT_EQ(PixelsDifferents(Dessiner(0), QRect(0, 0, 400, 24), Qt::white), 0);
}

TEST(MontantCellule, ZeroSansAfficherZeroLaisseLaCelluleVide) {
    const QRect cellule(0, 0, 120, 20);
    for (bool afficherZero : {false, true}) {
        QImage image = Toile(120, 20);
        QPainter p(&image);
        // The brush gives the background of the cell. Yellow differs from the white canvas, so the
        // test also notices a cell that was not filled.
        p.setBrush(QColor(Qt::yellow));
        DessinerMontantCellule(p, cellule, QStringLiteral("0"), afficherZero, tcMonnetaire, 2);
        // Painting must be finished before the pixels are read back.
        p.end();
        // Zero here means that the whole cell is yellow: background painted, no text. With
        // afficherZero set, the digits add other pixels.
        const int encre = PixelsDifferents(image, cellule, Qt::yellow);
        if (afficherZero) {
            EXPECT_GT(encre, 0);
        } else {
            EXPECT_EQ(encre, 0);
        }
    }
}

TEST(MontantCellule, DecalageDepuisLeBordDroit) {
    // A swap of the arguments would move the text: the offset is measured from the right edge
    // (and from the top).
    auto droite = [](int decalage) {
        QImage image = Toile(200, 60);
        QPainter p(&image);
        p.setBrush(QColor(Qt::white));
        DessinerMontantCellule(p, QRect(0, 0, 200, 60), QStringLiteral("12,5"), false, tcMonnetaire,
                               decalage);
        p.end();
        // The text is right-aligned, so the last column with ink shows where the offset has put
        // it.
        return EtendueEncre(image, Qt::white).second;
    };
    const int a = droite(2), b = droite(30);
    // -1 would mean that nothing was drawn, and the distances below would have no meaning.
    ASSERT_GE(a, 0);
    // Raising the offset from 2 to 30 must move the text 28 pixels to the left; one pixel is
    // allowed for glyph rendering.
    EXPECT_NEAR(a - b, 28, 1);
    EXPECT_GT(a, 190);
}

TEST(TexteCellule, AlignementsEtDecoupage) {
    // Alignment 0 is left, 1 is right and 2 is centred, as the expectations below show.
    auto etendue = [](int alignement, const QString& texte) {
        QImage image = Toile(100, 20);
        QPainter p(&image);
        p.setBrush(QColor(Qt::white));
        DessinerTexteCellule(p, QRect(0, 0, 100, 20), texte, false, alignement, clBlack, true);
        p.end();
        return EtendueEncre(image, Qt::white);
    };
    const auto gauche = etendue(0, QStringLiteral("Abc")), droite = etendue(1, QStringLiteral("Abc")),
               centre = etendue(2, QStringLiteral("Abc"));
    EXPECT_LE(gauche.first, 4);
    EXPECT_GE(droite.second, 94);
    // Compares the two margins: the left one is the first inked column, the right one is 99 minus
    // the last. They may differ by 2, since glyphs do not fill their advance width evenly.
    EXPECT_NEAR(centre.first, 100 - 1 - centre.second, 2);
    // Too wide to centre: from the left, clipped to the cell.
    const auto large = etendue(2, QString(60, u'W'));
    EXPECT_LE(large.first, 4);
    // 99 is the last column of the cell, so the text runs right up to the edge.
    EXPECT_EQ(large.second, 99);
}

TEST(ControleSuivant, BoucleEtSauteCeQuiNePrendPasLeFocus) {
    QWidget fiche;
    auto* a = new QLineEdit(&fiche);
    auto* inactif = new QLineEdit(&fiche);
    inactif->setEnabled(false);
    auto* b = new QLineEdit(&fiche);
    auto* sansTab = new QPushButton(&fiche);
    // Click focus alone keeps the button out of keyboard traversal, so it has to be skipped just
    // like the disabled and the hidden field.
    sansTab->setFocusPolicy(Qt::ClickFocus);
    auto* cache = new QLineEdit(&fiche);
    cache->hide();
    auto* c = new QPushButton(&fiche);
    fiche.show();

    // Each call moves the focus as well as returning the control, and the next call starts from
    // there, so the order of these checks matters. Of the six children, a, b and c qualify.
    EXPECT_EQ(ObtenirControleSuivant(&fiche, true), a); // no focus yet: the first
    EXPECT_EQ(fiche.focusWidget(), a);
    EXPECT_EQ(ObtenirControleSuivant(&fiche, true), b);
    EXPECT_EQ(ObtenirControleSuivant(&fiche, true), c);
    EXPECT_EQ(ObtenirControleSuivant(&fiche, true), a); // wraps around
    EXPECT_EQ(ObtenirControleSuivant(&fiche, false), c);
    EXPECT_EQ(ObtenirControleSuivant(&fiche, false), b);
}

TEST(BarreTaches, HauteurSelonLesGeometries) {
    const QRect ecran(0, 0, 1920, 1080);
    // A bar at the top or bottom gives the missing height, for example 1080 - 1040 = 40. Side bars
    // 60 and 50 wide both give 30, so their width plays no part. Equal rectangles give -1.
    const struct {
        QRect disponible;
        int hauteur;
    } cas[] = {
        {QRect(0, 0, 1920, 1080), -1},  // no bar
        {QRect(0, 0, 1920, 1040), 40},  // at the bottom
        {QRect(0, 48, 1920, 1032), 48}, // at the top
        {QRect(60, 0, 1860, 1080), 30}, // on the left: as high as the screen
        {QRect(0, 0, 1870, 1080), 30},  // on the right
    };
    for (const auto& c : cas)
        EXPECT_EQ(HauteurBarreTaches(ecran, c.disponible), c.hauteur);
}

TEST(EcranActif, FormePlaceeSurLEcran) {
    TFormMultiEcrans infos;
    // Without a form there is nothing to place, and the structure must stay marked as not filled
    // in.
    PositionnerSurEcranActif(nullptr, infos);
    EXPECT_FALSE(infos.Valorise);
    QWidget fiche;
    PositionnerSurEcranActif(&fiche, infos);
    ASSERT_TRUE(infos.Valorise);
    // The recorded values must match the geometry the form really has after the call.
    EXPECT_EQ(fiche.geometry(), QRect(infos.Left, infos.Top, infos.Width, infos.Height));
    EXPECT_GT(infos.Width, 0);
}

} // namespace

namespace {

TEST(MontantStatique, TexteEtCouleurSelonLeMontant) {
    QLabel texte;
    // With the flag off, a zero amount uses the format that hides zeros; with it on, the plain
    // money format.
    AfficherMontantStatique(&texte, false, Monnaie::depuisDixMilliemes(0));
    EXPECT_EQ(texte.text(), FormaterNombre(tcMonnetaireSansZero, 0.0));
    AfficherMontantStatique(&texte, true, Monnaie::depuisDixMilliemes(0));
    EXPECT_EQ(texte.text(), FormaterNombre(tcMonnetaire, 0.0));
    // Zero takes the colour of positive amounts.
    EXPECT_EQ(texte.palette().color(QPalette::WindowText),
              CouleurEnQColor(ZuvUtilsTheme::ObtenirCouleurMontantPositif()));
    // Amounts are given in ten-thousandths: -12500 stands for -1.25.
    AfficherMontantStatique(&texte, true, Monnaie::depuisDixMilliemes(-12500));
    EXPECT_EQ(texte.text(), FormaterNombre(tcMonnetaire, -1.25));
    EXPECT_EQ(texte.palette().color(QPalette::WindowText),
              CouleurEnQColor(ZuvUtilsTheme::ObtenirCouleurMontantNegatif()));
}

} // namespace
