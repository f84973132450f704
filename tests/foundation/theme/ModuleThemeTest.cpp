/*
 * Checks the theme module itself: how the dark choice is kept in the registry, which icons and
 * button glyphs are available, how the logo and user pictures are drawn, and what happens where
 * platform libraries are absent. AppliquerTheme drives most of it: it picks the style for the
 * application, stores the choice, switches the icon set and fills the global image referential.
 * The ThemeTest fixture supplies a private registry and an error log, so values can be planted and
 * log lines read back. Images are judged by single pixels chosen inside or outside the expected
 * shapes.
 */
#include "FixtureTheme.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_UtilsDiversImages.h"
#include "foundation/noyau/mdTHEMES.h"
#include "foundation/theme/U_ZuvUtilsStyle.h"
#include <QtGui/QPainter>

namespace {
// The module's "Sombre" value lives under this key; the tests both read it and write to it from
// outside.
const QString kCleTheme = QStringLiteral("Software\\TILGO-DREMU\\Theme");

// Number of pixels of an image that differ from a colour.
int pixelsDifferents(const QImage& image, QRgb couleur) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != couleur;
    return n;
}
} // namespace

TEST_F(ThemeTest, RegistreAllerRetour) {
    TDataModuleTheme* m = ObtenirDataModuleTheme();
    // No style enabled: nothing happens, nothing written.
    m->AppliquerTheme(tasCompta, true);
    EXPECT_FALSE(m->EstThemeActif());
    EXPECT_TRUE(LireRegistreIni(HKEY_CURRENT_USER, kCleTheme, QStringLiteral("Sombre")).isEmpty());

    ASSERT_TRUE(DefinirStyleActif(QStringLiteral("DareduDarera")));
    m->AppliquerTheme(tasCompta); // a missing value reads "False"
    EXPECT_FALSE(m->EstThemeSombre());
    // The application decides the style: DareduDarera was enabled, but applying the Compta theme
    // switches to "Compta".
    EXPECT_EQ(m->StyleEnCours()->Nom, QStringLiteral("Compta"));
    // A choice read from the registry is also written back, here as "0"; a dark choice is written
    // as "-1".
    EXPECT_EQ(LireRegistreIni(HKEY_CURRENT_USER, kCleTheme, QStringLiteral("Sombre")), QStringLiteral("0"));

    m->AppliquerTheme(tasCompta, true);
    EXPECT_EQ(LireRegistreIni(HKEY_CURRENT_USER, kCleTheme, QStringLiteral("Sombre")), QStringLiteral("-1"));
    // Sets the module to light first. The "-1" is then written behind its back, so the dark result
    // can only come from reading the registry again.
    m->AppliquerTheme(tasPaie, false);
    ASSERT_TRUE(
        EcrireRegistreIni(HKEY_CURRENT_USER, kCleTheme, QStringLiteral("Sombre"), QStringLiteral("-1")));
    m->AppliquerTheme(tasPaie);
    EXPECT_TRUE(m->EstThemeSombre());
    EXPECT_EQ(m->StyleEnCours()->Nom, QStringLiteral("Paie_Sombre"));
    EXPECT_EQ(m->ObtenirNomThemeApplication(), QStringLiteral("PAIE"));
    // The word "True" is accepted as well as the numeric form.
    ASSERT_TRUE(
        EcrireRegistreIni(HKEY_CURRENT_USER, kCleTheme, QStringLiteral("Sombre"), QStringLiteral("True")));
    m->AppliquerTheme(tasDareduDarera);
    EXPECT_TRUE(m->EstThemeSombre());
    EXPECT_EQ(m->StyleEnCours()->Nom, QStringLiteral("DareduDarera_Sombre"));
}

TEST_F(ThemeTest, IconesEtReferentiel) {
    TDataModuleTheme* m = ObtenirDataModuleTheme();
    // The sizes must agree with the referential, which holds the same 53 entries once a theme is
    // applied.
    ASSERT_EQ(TableLibellesIcones().size(), 53u);
    // Each labelled icon must exist in both sets, or a button would lose its glyph when the theme
    // changes.
    for (const auto& l : TableLibellesIcones()) {
        EXPECT_TRUE(m->SVGIconImageCollectionClair.Contient(l.Icone)) << l.Icone.toStdString();
        EXPECT_TRUE(m->SVGIconImageCollectionSombre.Contient(l.Icone)) << l.Icone.toStdString();
    }
    for (const char* nom :
         {"commun\\Tri_par_ordre_alphabetique_inverse", "LogoApp\\COMPTA", "LogoApp\\PAIE",
          "LogoApp\\DAREDUDARERA", "Compta\\Retirer_tout", "Commun\\Infobulle", "Compta\\Haut", "Compta\\Bas",
          "Commun\\Precedent", "Commun\\Suivant", "A_propos_de"})
        EXPECT_TRUE(m->SVGIconImageCollection.Contient(QString::fromUtf8(nom))) << nom;
    // An unknown name yields a null pixmap rather than an error.
    EXPECT_TRUE(m->SVGIconImageCollection.Bitmap(QStringLiteral("Commun\\Inconnu"), 20, 20).isNull());
    // Light set black, dark set white.
    const QImage clair = m->SVGIconImageCollection.Bitmap(QStringLiteral("commun/ajouter"), 24, 24).toImage();
    EXPECT_EQ(qGray(clair.pixel(12, 12)), 0);
    // Needed beside the grey test, because a fully transparent pixel also has a grey value of 0.
    EXPECT_GT(qAlpha(clair.pixel(12, 12)), 200);
    EXPECT_EQ(qAlpha(clair.pixel(1, 1)), 0);

    // Before any theme: no glyph.
    EXPECT_TRUE(ReferentielImageGlobal().TrouverImage(QStringLiteral("&Imprimer...")).isNull());
    appliquer(QStringLiteral("Compta"), tasCompta, true);
    EXPECT_EQ(ReferentielImageGlobal().Nombre(), 53);
    // The label is given as a button carries it, with its "&" and "...", and must still be found.
    const QPixmap glyphe = ReferentielImageGlobal().TrouverImage(QStringLiteral("&Imprimer..."));
    ASSERT_FALSE(glyphe.isNull());
    EXPECT_EQ(glyphe.size(), QSize(20, 20));
    EXPECT_FALSE(ReferentielImageGlobal().TrouverImage(QStringLiteral("Aperçu")).isNull());
    EXPECT_FALSE(ReferentielImageGlobal().TrouverImage(QStringLiteral("Suppr écr.")).isNull());
    // The whole label has to match: starting with a known word is not enough.
    EXPECT_TRUE(ReferentielImageGlobal().TrouverImage(QStringLiteral("Imprimer tout")).isNull());
    // The dark set is in force.
    const QImage sombre =
        m->SVGIconImageCollection.Bitmap(QStringLiteral("Commun\\Ajouter"), 24, 24).toImage();
    EXPECT_EQ(qGray(sombre.pixel(12, 12)), 255);
    // The list is indexed just below, so a wrong size has to stop the test.
    ASSERT_EQ(ListeImagesTri().size(), 2);
    EXPECT_EQ(ListeImagesTri()[0].size(), QSize(16, 16));
    EXPECT_NE(ListeImagesTri()[0].toImage(), ListeImagesTri()[1].toImage());
}

TEST_F(ThemeTest, LogoBlancSurFond) {
    TDataModuleTheme* m = ObtenirDataModuleTheme();
    m->AppliquerTheme(tasPaie, false); // no style: the theme name stays DAREDUDARERA
    EXPECT_EQ(m->ObtenirNomThemeApplication(), QStringLiteral("DAREDUDARERA"));
    QImage image(40, 40, QImage::Format_RGB32);
    // Green is neither the ground nor the logo colour, so it shows whatever was left unpainted.
    image.fill(Qt::green);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        m->DessinerLogoApp(p, QRect(4, 4, 32, 32), true, 0x800000); // navy ground
    }
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0));       // outside the rectangle
    EXPECT_EQ(image.pixel(20, 11), qRgb(255, 255, 255)); // inside the disc
    // 0x800000 has blue in its high byte, hence qRgb(0, 0, 128).
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 128));       // corner of the rectangle: the ground
    for (int y = 4; y < 36; ++y)
        for (int x = 4; x < 36; ++x) {
            // Navy and white each have equal red and green, and so does any blend along the
            // smoothed edges. Green showing through from behind would break the equality.
            const QRgb p = image.pixel(x, y);
            EXPECT_EQ(qRed(p), qGreen(p)) << x << "," << y; // white over navy: no other hue
        }
}

TEST_F(ThemeTest, ImageUtilisateur) {
    TDataModuleTheme* m = ObtenirDataModuleTheme();
    const struct {
        const char* prenom;
        const char* nom;
        const char* initiales;
    } cas[] = {{"", "martin", "MA"}, {"jeanne", "durand", "JD"}, {"", "x", "X"}, {"élise", "", "É"}};
    for (const auto& c : cas) {
        TZuvInfosUtilisateur infos;
        infos.Prenom = QString::fromUtf8(c.prenom);
        infos.Nom = QString::fromUtf8(c.nom);
        EXPECT_EQ(InitialesUtilisateur(infos), QString::fromUtf8(c.initiales)) << c.nom;
    }

    TZuvInfosUtilisateur u;
    u.Nom = QStringLiteral("martin");
    // The colours passed are the disc, the letters and the ground, in that order, then the text
    // size.
    const QImage initiales = m->ObtenirImageUtilisateur(u, 40, 40, 0xC07020, 0xFFFFFF, 0x00FF00, 16);
    EXPECT_EQ(initiales.size(), QSize(40, 40));
    EXPECT_EQ(initiales.pixel(0, 0), qRgb(0, 255, 0));         // corner: the ground
    EXPECT_EQ(initiales.pixel(20, 3), qRgb(0x20, 0x70, 0xC0)); // disc, above the text
    // The cut-out is the middle of the disc; more than 10 pixels of another colour there mean that
    // letters were drawn.
    EXPECT_GT(pixelsDifferents(initiales.copy(8, 12, 24, 16), qRgb(0x20, 0x70, 0xC0)), 10); // letters

    // An unreadable picture: a log line and the same initials.
    u.CheminImage = journal_.ecrire(QStringLiteral("photo.png"), "pas une image");
    const QImage secours = m->ObtenirImageUtilisateur(u, 40, 40, 0xC07020, 0xFFFFFF, 0x00FF00, 16);
    // Equality with the earlier image shows that a failed load leaves no trace in the drawing.
    EXPECT_EQ(secours, initiales);
    EXPECT_TRUE(journal().contains(
        QStringLiteral("Une erreur est survenue lors du chargement de l'image de l'utilisateur : ") +
        u.CheminImage));

    // A readable picture fills the disc.
    QImage rouge(10, 10, QImage::Format_RGB32);
    rouge.fill(Qt::red);
    u.CheminImage = journal_.fichier(QStringLiteral("rouge.png"));
    ASSERT_TRUE(rouge.save(u.CheminImage));
    const QImage photo = m->ObtenirImageUtilisateur(u, 40, 40, 0xC07020, 0xFFFFFF, 0x00FF00, 16);
    EXPECT_EQ(photo.pixel(20, 20), qRgb(255, 0, 0));
    // The picture is clipped to the disc, so the corner keeps the ground colour.
    EXPECT_EQ(photo.pixel(0, 0), qRgb(0, 255, 0));
}

TEST_F(ThemeTest, PlateformeSansBibliotheques) {
    ChargerUxTheme();
    // Loading was attempted just before, so a false answer means it failed quietly instead of
    // throwing.
    EXPECT_FALSE(UxThemeCharge());
    EXPECT_FALSE(EstThemeXPActif());
    EXPECT_NO_THROW(TDataModuleTheme::InitialiserSKIA());
    EXPECT_FALSE(ZuvUtilsStyle::EstParentAcrylic(nullptr));
    EXPECT_TRUE(ObtenirDataModuleTheme()->CollectionSegoeUIVariable().isEmpty());
    ASSERT_TRUE(EcrireRegistreIni(HKEY_CURRENT_USER,
                                  QStringLiteral("Software\\TILGO-DREMU\\Global\\Repertoires"),
                                  QStringLiteral("WinProgramme"), QStringLiteral("/opt/prog")));
    // The folder comes from the registry value planted just above.
    EXPECT_EQ(ObtenirRepertoireSkia(), QStringLiteral("/opt/prog"));
}

TEST_F(ThemeTest, FeuilleIconesEditeur) {
    QList<QPixmap> images;
    ZuvUtilsStyle::ChargerSVGWPList(images);
    ASSERT_EQ(images.size(), 210);
    EXPECT_EQ(images[0].size(), QSize(16, 16));
    EXPECT_EQ(WPIconesSombres, 0);
    appliquer(QStringLiteral("Compta"), tasCompta, true);
    // The list still holds the first 210 images; the same count afterwards shows that it is
    // replaced, not added to.
    ZuvUtilsStyle::ChargerSVGWPList(images);
    EXPECT_EQ(images.size(), 210);
    // The flag records which set was loaded last, 0 for light and 1 for dark.
    EXPECT_EQ(WPIconesSombres, 1);
}
