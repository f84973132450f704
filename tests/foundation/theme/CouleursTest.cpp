/*
 * Checks the colour arithmetic, the dialog filter rewriting, the table of light and dark colours,
 * and the colours the theme answers with and without a dark theme. The calculation tests need no
 * state. The others depend on the active style, on the CouleursCD table and on the theme module,
 * all shared by the process, which is why they run on the ThemeTest fixture that resets them
 * afterwards. A style being active is not enough for the theme answers to change: AppliquerTheme
 * has to have been called over it. TCouleur values read as blue, green, red from the high byte
 * down.
 */
#include "FixtureTheme.h"
#include "foundation/theme/U_ZuvUtilsStyle.h"
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include <QtWidgets/QApplication>

namespace {

// One row of a calculation table. The result is computed while the table is built, so the loop
// only compares, and the name identifies the row that fails.
struct CasCalcul {
    const char* nom;
    TCouleur obtenu;
    TCouleur attendu;
};

} // namespace

TEST(CouleursCalcul, Decalages) {
    // Channels shift separately and stop at their bounds: 0xF0 + 40 gives 0xFF and 0x10 - 40 gives
    // 0. The alternative colour moves by 10 per step, down from a light colour (0xFF - 30 = 0xE1)
    // and up from a dark one (0x20 + 10 = 0x2A). In 0x10F080 shifted by 20, only the middle
    // channel is capped: 0x24, 0xFF, 0x94.
    const CasCalcul cas[] = {
        {"eclaircir sature", ZuvUtilsStyle::EclaircirCouleur(0xF0F0F0, 40), 0xFFFFFF},
        {"assombrir sature", ZuvUtilsStyle::AssombrirCouleur(0x101010, 40), 0x000000},
        {"alternative claire x3", ZuvUtilsStyle::DeterminerCouleurAlternative(0xFFFFFF, 3), 0xE1E1E1},
        {"alternative sombre", ZuvUtilsStyle::DeterminerCouleurAlternative(0x202020), 0x2A2A2A},
        // one channel below 128: the colour is not light, so it goes up
        {"alternative test une fois", ZuvUtilsStyle::DeterminerCouleurAlternative(0x80807F, 2), 0x949493},
        {"canaux separes", ZuvUtilsStyle::DecalerCouleur(0x10F080, 20), 0x24FF94},
        {"octet haut garde", ZuvUtilsStyle::DecalerCouleur(TCouleur(0xFF000005u), 10), TCouleur(0xFF0A0A0Fu)},
        {"nombre nul = une fois", ZuvUtilsStyle::DecalerCouleur(0x000000, 5, 0), 0x050505},
        {"vert clair", ZuvUtilsStyle::ObtenirCouleurVertClair(), 0x78F878},
        {"negatif", ZuvUtilsStyle::ObtenirNegatifCouleur(0x102030), 0xEFDFCF},
        {"acrylique clair", ZuvUtilsTheme::ObtenirCouleurPourAcrylic(0x808080), 0x444444},
    };
    for (const auto& c : cas)
        EXPECT_EQ(c.obtenu, c.attendu) << c.nom << std::hex << " obtenu 0x" << c.obtenu;
    // The limit is 128 in each channel: a single one at 127 is enough for the colour not to be
    // light.
    EXPECT_TRUE(ZuvUtilsStyle::EstCouleurClaire(0x808080));
    EXPECT_FALSE(ZuvUtilsStyle::EstCouleurClaire(0x80807F));
    EXPECT_TRUE(ZuvUtilsStyle::EstCouleurBleu(0xFF5B5B));
    EXPECT_TRUE(ZuvUtilsStyle::EstCouleurRouge(0x000080));
    // One unit below pure red is no longer red although 0x000080 is, so the test does not go by
    // hue alone.
    EXPECT_FALSE(ZuvUtilsStyle::EstCouleurRouge(0x0000FE));
    EXPECT_TRUE(ZuvUtilsStyle::EstCouleurVert(0x78F878));
}

TEST(CouleursCalcul, FiltreDialogue) {
    // The pattern is added to a label that lacks one. In the third row a single label with
    // parentheses leaves the whole filter as it was, including "Tous", which has none.
    const struct {
        const char* filtre;
        const char* attendu;
    } cas[] = {
        {"Texte|*.txt|Tous|*.*", "Texte (*.txt)|*.txt|Tous (*.*)|*.*"},
        {"Images (*.bmp)|*.bmp", "Images (*.bmp)|*.bmp"},
        {"Tous|*.*|Vieux (ancien)|*.old", "Tous|*.*|Vieux (ancien)|*.old"},
        {"Bases|*.mdb;*.db", "Bases (*.mdb;*.db)|*.mdb;*.db"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ZuvUtilsTheme::ReconstruireFiltre(QString::fromUtf8(c.filtre)),
                  QString::fromUtf8(c.attendu))
            << c.filtre;
    // Keeps the labels and drops the separate patterns, and turns the ";" inside the parentheses
    // into the space that Qt expects between patterns.
    EXPECT_EQ(
        ZuvUtilsTheme::FiltreEnNomsQt(QStringLiteral("Texte (*.txt)|*.txt|Bases (*.mdb;*.db)|*.mdb;*.db")),
        QStringList({QStringLiteral("Texte (*.txt)"), QStringLiteral("Bases (*.mdb *.db)")}));
}

// The table's light and dark columns, by style.
TEST_F(ThemeTest, TableClaireSombre) {
    // Only the dark Compta styles select the dark column, whatever the case of the name;
    // Paie_Sombre is a dark style that keeps the light one.
    const struct {
        const char* style; // null: no style
        bool sombre;
    } cas[] = {{nullptr, false},
               {"Compta_Sombre", true},
               {"compta_sombre_menu", true},
               {"Paie_Sombre", false},
               {"Compta", false}};
    for (const auto& c : cas) {
        // Starts each row without a style, so that the null row is not run with the one left by an
        // earlier row.
        RetirerStyleActif();
        if (c.style) {
            ASSERT_TRUE(DefinirStyleActif(QString::fromUtf8(c.style)));
        }
        // Refills the table for the style now in force; the expectations below read it directly.
        TGestionCouleur::AffecterCouleur();
        const char* nom = c.style ? c.style : "aucun";
        // Entries are numbered from 1 to 12, so index 0 is not checked.
        for (int i = 1; i <= 12; ++i)
            EXPECT_EQ(CouleursCD[size_t(i)],
                      c.sombre ? TGestionCouleur::CouleurSombre(i) : TGestionCouleur::CouleurClaire(i))
                << nom << " entree " << i;
        EXPECT_EQ(CouleursCD[1], c.sombre ? 0x3E3E3E : 0xD7D7D7) << nom;
        EXPECT_EQ(TGestionCouleur::CouleurMiseEnEvidence(), c.sombre ? 0xFFDCB9 : 0x80FFFF) << nom;
        // both ways, and a colour of both columns or of none
        EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(0xD7D7D7), c.sombre ? 0x3E3E3E : 0xD7D7D7) << nom;
        // Adapting also works backwards: a dark-column colour returns to its light counterpart
        // when the light column is in force.
        EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(0x3E3E3E), c.sombre ? 0x3E3E3E : 0xD7D7D7) << nom;
        EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(0xBFD3AD), 0xBFD3AD) << nom;
        EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(0x123456), 0x123456) << nom;
        // Membership is judged against the column in force alone, so 0x535353 belongs under the
        // dark one and 0xF2F2F2 under the light one.
        EXPECT_EQ(TGestionCouleur::EstCouleurCD(0x535353), c.sombre) << nom;
        EXPECT_EQ(TGestionCouleur::EstCouleurCD(0xF2F2F2), !c.sombre) << nom;
    }
    EXPECT_FALSE(DefinirStyleActif(QStringLiteral("Inconnu")));
    // The application's palette follows the style and comes back when no style is left.
    RetirerStyleActif();
    // Taken with no style active, as the reference for the return at the end.
    const QColor base = QApplication::palette().color(QPalette::Base);
    ASSERT_TRUE(DefinirStyleActif(QStringLiteral("Paie_Sombre")));
    // Enabling a second style over the first must not make the first one's palette the one to
    // restore.
    ASSERT_TRUE(DefinirStyleActif(QStringLiteral("Compta_Sombre")));
    EXPECT_EQ(QColorEnCouleur(QApplication::palette().color(QPalette::Base)),
              StyleActif()->Couleur(QPalette::Base));
    EXPECT_EQ(ColorToRGB(clWindow), StyleActif()->Couleur(QPalette::Base)); // system colours follow it
    RetirerStyleActif();
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), base);
    EXPECT_EQ(StyleActif(), nullptr);
    EXPECT_EQ(NomsStylesTheme().size(), 12);
}

TEST_F(ThemeTest, SansThemeReponsesParDefaut) {
    TDataModuleTheme* m = ObtenirDataModuleTheme();
    EXPECT_FALSE(m->EstThemeActif());
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurMontantPositif(), 0xFF0000);
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurMontantNegatif(), 0x0000FF);
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurFond(0x123456, afcPanel), 0x123456);
    // White on white stays as asked: without a theme, text is not corrected for readability.
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurTexteAuto(0xFFFFFF, 0xFFFFFF), 0xFFFFFF);
    // clNone asks for the default of the cell type, which is black for a normal cell, white for a
    // selected one and still clNone for an alternate one. A real colour is returned as given.
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, clNone), clBlack);
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurTexteGrille(atcSelection, clNone), clWhite);
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurTexteGrille(atcAlternatif, clNone), clNone);
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurTexteGrille(atcFixe, 0x112233), 0x112233);
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurFondCellule(atcNormal, 0x445566), 0x445566);
    // a style enabled but no theme applied over it: still no theme
    ASSERT_TRUE(DefinirStyleActif(QStringLiteral("Compta")));
    EXPECT_FALSE(m->EstThemeActif());
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurFond(0x123456, afcEdit), 0x123456);
}

TEST_F(ThemeTest, CouleursAvecThemeSombre) {
    TDataModuleTheme* m = appliquer(QStringLiteral("Compta"), tasCompta, true);
    // Stops the test before StyleEnCours() is dereferenced if no theme is active.
    ASSERT_TRUE(m->EstThemeActif());
    ASSERT_EQ(m->StyleEnCours()->Nom, QStringLiteral("Compta_Sombre"));
    const TStyleTheme& s = *m->StyleEnCours();
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurMontantPositif(), 0xFF5B5B);
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurMontantNegatif(), 0x4646FF);
    // dark text on a dark ground: red and blue kinds become the light ones, others their negative
    const struct {
        // Text that already contrasts with its ground is kept. The rule works both ways: light
        // text on a light ground is negated too, 0xFF - 0xE0 = 0x1F.
        TCouleur fond, texte, attendu;
    } cas[] = {{0x202020, 0x0000FF, 0x4646FF}, {0x202020, 0x800000, 0xFF5B5B}, {0x202020, 0x008000, 0x78F878},
               {0x202020, 0x303030, 0xCFCFCF}, {0x202020, 0xFFFFFF, 0xFFFFFF}, {0xFFFFFF, 0x000000, 0x000000},
               {0xF0F0F0, 0xE0E0E0, 0x1F1F1F}};
    for (const auto& c : cas)
        EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurTexteAuto(c.fond, c.texte), c.attendu) << std::hex << c.texte;
    // With no text colour given, the answer is the style's window text.
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurTexteAuto(0x202020, clNone), s.Couleur(QPalette::WindowText));
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurFond(0x3E3E3E, afcPanel), 0x3E3E3E); // entry of the dark column
    // A colour outside the table gives way to the style's, and the kind of control decides which:
    // the window colour for a panel, the base colour for an edit.
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurFond(0x123456, afcPanel), s.Couleur(QPalette::Window));
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurFond(0x123456, afcEdit), s.Couleur(QPalette::Base));
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, clNone), s.Couleur(QPalette::Text));
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurFondCellule(atcAlternatif, clNone),
              ZuvUtilsStyle::DeterminerCouleurAlternative(s.Couleur(QPalette::Base)));
    // attClair asks for the light variant, so the answer comes from "Compta" even though
    // "Compta_Sombre" is in force.
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurFondCellule(atcNormal, clNone, attClair),
              TrouverStyleTheme(QStringLiteral("Compta"))->Couleur(QPalette::Base));
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurFondCellule(atcSelection, clNone), clHighlight);
    // 0x80 - 35 = 0x5D, a smaller step than the 60 taken off without a theme, which gives 0x44.
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurPourAcrylic(0x808080), 0x5D5D5D);
    EXPECT_EQ(CouleursCD[1], 0x3E3E3E);
}

TEST_F(ThemeTest, PaieSombreGardeLaColonneClaire) {
    TDataModuleTheme* m = appliquer(QStringLiteral("Paie"), tasPaie, true);
    EXPECT_EQ(m->StyleEnCours()->Nom, QStringLiteral("Paie_Sombre"));
    // The dark choice and the colour table are separate: the module reports a dark theme while the
    // table stays on its light column, and light-column colours are not adapted.
    EXPECT_TRUE(m->EstThemeSombre());
    EXPECT_EQ(CouleursCD[1], 0xD7D7D7);
    EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(0xD7D7D7), 0xD7D7D7);
    EXPECT_EQ(ZuvUtilsTheme::ObtenirCouleurMontantPositif(), 0xFF5B5B); // the amounts follow the dark choice
}
