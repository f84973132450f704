/*
 * Checks the themed widgets: how a button fits its label and glyph, how a tool bar releases
 * grouped buttons, which colours edits, lists and labels receive, and how the grid delegate paints
 * a cell. Tests that need a theme run on the ThemeTest fixture, whose appliquer() enables a style
 * and applies the application theme over it; several compare results before and after that call.
 * Drawing is verified by painting into images and reading pixels back. Colours written as TCouleur
 * hold blue in the high byte and red in the low one, the reverse of the QColor argument order. The
 * generated include at the end serves the Q_OBJECT classes declared here.
 */
#include "FixtureTheme.h"
#include "foundation/fenetres/mdCONTROLS.h"
#include "foundation/theme/U_CrochetsStyle.h"
#include "foundation/theme/U_ZuvUtilsStyle.h"
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include <QtGui/QActionGroup>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

TEST(BoutonXP, DispositionDuLibelle) {
    const QFontMetrics m(QApplication::font());
    const QString libelle = QStringLiteral("Rechercher...");
    // The width at which everything just fits: the text, a 20-pixel glyph, and 4 + 4 + 10 pixels
    // of spacing and margins.
    const int large = m.horizontalAdvance(libelle) + 20 + 4 + 4 + 10;
    // Taking 20 pixels away costs the label its "..." and narrows the spacing from 4 to 2, but
    // without a glyph the same width is enough. At 10 pixels the label still only loses the "...",
    // it is not cut further.
    const struct {
        int largeur, glyphe;
        const char* texte;
        int espacement;
    } cas[] = {{large, 20, "Rechercher...", 4},
               {large - 20, 20, "Rechercher", 2},
               {large - 20, 0, "Rechercher...", 4},
               {10, 0, "Rechercher", 2}};
    for (const auto& c : cas) {
        const TDispositionBouton d = DisposerBouton(libelle, m, c.largeur, c.glyphe);
        EXPECT_EQ(d.Texte, QString::fromUtf8(c.texte)) << c.largeur << " " << c.glyphe;
        EXPECT_EQ(d.Espacement, c.espacement) << c.largeur << " " << c.glyphe;
    }
    // A label without "..." has nothing to give up and stays whole even at 5 pixels.
    EXPECT_EQ(DisposerBouton(QStringLiteral("Fermer"), m, 5, 20).Texte, QStringLiteral("Fermer"));

    // One opaque pixel and one fully transparent one, to check that greying leaves the
    // transparency alone.
    QImage glyphe(2, 1, QImage::Format_ARGB32);
    glyphe.setPixel(0, 0, qRgba(30, 60, 90, 255));
    glyphe.setPixel(1, 0, qRgba(255, 0, 0, 0));
    const QImage gris = GlypheGrise(glyphe);
    // 60 is the mean (30 + 60 + 90) / 3; the weights of Qt's qGray would give 54.
    EXPECT_EQ(gris.pixel(0, 0), qRgba(60, 60, 60, 255));
    EXPECT_EQ(qAlpha(gris.pixel(1, 0)), 0);
}

TEST_F(ThemeTest, BoutonXPGlyphe) {
    TXPBitBtn bouton;
    bouton.setText(QStringLiteral("&Rechercher..."));
    bouton.resize(400, 30);
    EXPECT_TRUE(bouton.ImageAuto());
    EXPECT_TRUE(bouton.GlypheEnCours().isNull()); // empty referential, no glyph of its own
    // The button's own glyph is 12 pixels wide and those of the referential 20, so the size alone
    // tells which one is in use.
    QPixmap propre(12, 12);
    propre.fill(Qt::blue);
    bouton.SetCustomGlyph(propre);
    EXPECT_EQ(bouton.GlypheEnCours().size(), QSize(12, 12));

    appliquer(QStringLiteral("Compta"), tasCompta, false);
    // With ImageAuto on, the image found from the label takes precedence over the button's own
    // glyph, which comes back once ImageAuto is turned off.
    EXPECT_EQ(bouton.GlypheEnCours().size(), QSize(20, 20)); // from the referential
    EXPECT_EQ(bouton.TexteDessine(), QStringLiteral("&Rechercher..."));
    // Leaves room for the bare word and 10 pixels, too little for the "..." as well. The "&" of
    // the keyboard shortcut must survive the shortening.
    bouton.resize(bouton.fontMetrics().horizontalAdvance(QStringLiteral("Rechercher")) + 10, 30);
    EXPECT_EQ(bouton.TexteDessine(), QStringLiteral("&Rechercher"));
    bouton.SetImageAuto(false);
    EXPECT_EQ(bouton.GlypheEnCours().size(), QSize(12, 12));
    // Drawn through Qt's button, enabled and disabled.
    bouton.setEnabled(false);
    // The image starts fully transparent, so a centre pixel other than 0 proves that something was
    // painted there.
    QImage rendu(bouton.size(), QImage::Format_ARGB32);
    rendu.fill(Qt::transparent);
    bouton.render(&rendu);
    EXPECT_NE(rendu.pixel(rendu.width() / 2, rendu.height() / 2), 0u);
}

namespace {
// Simulates a left click at the widget's centre. sendEvent delivers at once, so the caller can
// check the new state right after. The release carries no pressed button, since the state it
// reports is the one after the event.
void cliquer(QWidget* w) {
    const QPointF centre = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(centre);
    QMouseEvent appui(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &appui);
    QMouseEvent relache(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &relache);
}
} // namespace

TEST(BarreXP, BoutonsGroupesTousRelevables) {
    TXPToolBar barre;
    // A QActionGroup is exclusive by default, and Qt then refuses to uncheck the checked action by
    // a click. The tool bar has to allow it while still keeping at most one action down.
    QActionGroup groupe(&barre);
    QAction* gras = barre.addAction(QStringLiteral("Gras"));
    QAction* italique = barre.addAction(QStringLiteral("Italique"));
    for (QAction* a : {gras, italique}) {
        a->setCheckable(true);
        groupe.addAction(a);
    }
    barre.show();
    auto* boutonGras = qobject_cast<QToolButton*>(barre.widgetForAction(gras));
    auto* boutonItalique = qobject_cast<QToolButton*>(barre.widgetForAction(italique));
    // Both pointers are dereferenced by the clicks below, so the test stops here if a cast fails.
    ASSERT_TRUE(boutonGras && boutonItalique);
    EXPECT_EQ(barre.BoutonActif(), nullptr);

    cliquer(boutonGras);
    EXPECT_TRUE(gras->isChecked());
    EXPECT_EQ(barre.BoutonActif(), boutonGras);
    cliquer(boutonItalique);
    EXPECT_FALSE(gras->isChecked());
    EXPECT_TRUE(italique->isChecked());
    cliquer(boutonItalique); // the last one down goes up
    EXPECT_FALSE(italique->isChecked());
    EXPECT_FALSE(gras->isChecked());
    // The active button is the last one clicked, even though that click left it up.
    EXPECT_EQ(barre.BoutonActif(), boutonItalique);
}

TEST_F(ThemeTest, ReglesDesCrochets) {
    const TStyleTheme& s = *TrouverStyleTheme(QStringLiteral("Compta_Sombre"));
    const TCouleur edit = s.Couleur(QPalette::Base), texte = s.Couleur(QPalette::Text);
    const TCouleur editInactif = s.Couleur(QPalette::Base, QPalette::Disabled);
    const TCouleur texteInactif = s.Couleur(QPalette::Text, QPalette::Disabled);
    // With the second argument false the caller's two colours pass through unchanged; with true
    // the style's take their place, in the enabled or disabled variant that the last flag selects.
    EXPECT_EQ(CouleursCrochetEdit(s, false, 0x00FFFF, 0x0000FF, true),
              (TCouleursCrochet{0x00FFFF, 0x0000FF}));
    EXPECT_EQ(CouleursCrochetEdit(s, true, 0, 0x0000FF, true), (TCouleursCrochet{edit, texte}));
    EXPECT_EQ(CouleursCrochetEdit(s, true, 0, 0x0000FF, false),
              (TCouleursCrochet{editInactif, texteInactif}));
    // For this class name a disabled edit takes the style's disabled ground but keeps its own text
    // colour, so a red amount stays red.
    EXPECT_EQ(CouleursCrochetEdit(s, true, 0, 0x0000FF, false, QStringLiteral("TDBEditMonnaie")),
              (TCouleursCrochet{editInactif, 0x0000FF}));
    EXPECT_EQ(CouleursCrochetMemo(s, true, 0, 0, true), (TCouleursCrochet{edit, texte}));
    EXPECT_TRUE(EstControleCouleurSysteme(clWindow));
    EXPECT_FALSE(EstControleCouleurSysteme(0x0000FF));

    // Until here the style was only looked up. The text rule needs an active theme to correct a
    // colour: 0x303030 on 0x202020 becomes its negative, 0xFF - 0x30 = 0xCF in each channel.
    appliquer(QStringLiteral("Compta"), tasCompta, true); // the theme is active for the text rules
    // list view: a dark custom ground turns dark text readable
    EXPECT_EQ(CouleursCrochetListView(s, false, 0x202020, 0x303030, true),
              (TCouleursCrochet{0x202020, 0xCFCFCF}));
    EXPECT_EQ(CouleursCrochetListView(s, true, 0, 0x0000FF, false),
              (TCouleursCrochet{editInactif, texteInactif}));
    // static text: amounts in the theme's colours, a light-column ground adapted
    EXPECT_EQ(CouleursCrochetStaticText(s, 0xD7D7D7, 0xFF0000, false),
              (TCouleursCrochet{0x3E3E3E, 0xFF5B5B}));
    // With the last argument true the style's window colour replaces the given ground, while dark
    // red text still becomes the light red of amounts.
    EXPECT_EQ(CouleursCrochetStaticText(s, 0xD7D7D7, 0x000080, true),
              (TCouleursCrochet{s.Couleur(QPalette::Window), 0x4646FF}));

    // Through palettes: a plain line edit takes the style's colours.
    QLineEdit ligne;
    QPalette p = ligne.palette();
    p.setColor(QPalette::Base, Qt::yellow);
    // The yellow ground is set before the hooks are applied, which is what marks it as a custom
    // colour.
    ligne.setPalette(p);
    AppliquerCrochetsStyle(&ligne);
    EXPECT_EQ(ligne.palette().color(QPalette::Base), QColor(Qt::yellow)); // custom colour kept
    QLineEdit plain;
    AppliquerCrochetsStyle(&plain);
    EXPECT_EQ(QColorEnCouleur(plain.palette().color(QPalette::Base)), edit);
    plain.show();
    // By now the palette holds colours written by the hooks themselves; they must not be mistaken
    // for custom ones when the state changes.
    plain.setEnabled(false); // recomputed with the disabled colours, still as a default-coloured edit
    EXPECT_EQ(QColorEnCouleur(plain.palette().color(QPalette::Disabled, QPalette::Base)), editInactif);
    EXPECT_EQ(QColorEnCouleur(plain.palette().color(QPalette::Disabled, QPalette::Text)), texteInactif);
    // A window shown gets the logo as its icon.
    QWidget fenetre;
    // Nothing but show() is called on this window, so the icon has to come from what was already
    // in place.
    fenetre.show();
    EXPECT_FALSE(fenetre.windowIcon().isNull());
}

TEST_F(ThemeTest, AdapterComposants) {
    QLabel bleu, noir;
    QPalette p = bleu.palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255)); // 0xFF0000: a blue amount
    bleu.setPalette(p);
    // setPalette stored a copy, so reusing p for the second label does not change the first.
    p.setColor(QPalette::WindowText, Qt::black);
    noir.setPalette(p);
    QFileDialog dialogue;
    // The filter travels as a dynamic property made of label and pattern pairs separated by "|",
    // not through QFileDialog's own filter list.
    dialogue.setProperty("Filter", QStringLiteral("Texte|*.txt|Tous|*.*"));

    appliquer(QStringLiteral("Compta"), tasCompta, true);
    // The null entry checks that an absent component is simply passed over.
    for (QObject* o : std::initializer_list<QObject*>{&bleu, &noir, &dialogue, nullptr})
        ZuvUtilsTheme::AdapterComposantsAuTheme(o);
    EXPECT_EQ(QColorEnCouleur(bleu.palette().color(QPalette::WindowText)), 0xFF5B5B);
    // Black is not an amount colour and stays black, even under the dark theme.
    EXPECT_EQ(QColorEnCouleur(noir.palette().color(QPalette::WindowText)), clBlack);
    EXPECT_EQ(dialogue.property("Filter").toString(), QStringLiteral("Texte (*.txt)|*.txt|Tous (*.*)|*.*"));
    EXPECT_EQ(dialogue.nameFilters(),
              QStringList({QStringLiteral("Texte (*.txt)"), QStringLiteral("Tous (*.*)")}));
}

namespace {
// Stand-ins of the amount controls, known to the theme only by class name and "Montant".
class TEditMonnaie : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double Montant MEMBER Montant)
public:
    // MEMBER exposes the field to QObject::property("Montant") without accessors, so its value can
    // be read without knowing the class.
    double Montant = 0;
};
// Q_OBJECT is what gives the class its own meta-object name; without it className() would answer
// "QLabel".
class TLabelMonnaie : public QLabel {
    Q_OBJECT
};
} // namespace

TEST_F(ThemeTest, AdapterMontantsParNomDeClasse) {
    // positif keeps the default amount of 0, so the test also settles that zero takes the positive
    // colour.
    TEditMonnaie positif, negatif;
    negatif.Montant = -5;
    TLabelMonnaie etiquette;
    QPalette p = etiquette.palette();
    p.setColor(QPalette::Window, QColor(0xD7, 0xD7, 0xD7)); // entry 1 of the light column
    etiquette.setPalette(p);
    for (QObject* o : std::initializer_list<QObject*>{&positif, &negatif, &etiquette})
        ZuvUtilsTheme::AdapterComposantsAuTheme(o); // no theme: plain amount colours
    EXPECT_EQ(QColorEnCouleur(positif.palette().color(QPalette::Text)), 0xFF0000);
    EXPECT_EQ(QColorEnCouleur(negatif.palette().color(QPalette::Text)), 0x0000FF);

    TDataModuleTheme* m = appliquer(QStringLiteral("Compta"), tasCompta, true);
    // The second pass starts from the colours left by the first one, as happens when a theme is
    // switched on over controls already adapted.
    for (QObject* o : std::initializer_list<QObject*>{&positif, &negatif, &etiquette})
        ZuvUtilsTheme::AdapterComposantsAuTheme(o);
    EXPECT_EQ(QColorEnCouleur(positif.palette().color(QPalette::Text)), 0xFF5B5B);
    EXPECT_EQ(QColorEnCouleur(negatif.palette().color(QPalette::Text)), 0x4646FF);
    EXPECT_EQ(QColorEnCouleur(positif.palette().color(QPalette::Base)),
              m->StyleEnCours()->Couleur(QPalette::Base));
    EXPECT_EQ(QColorEnCouleur(etiquette.palette().color(QPalette::Window)),
              m->StyleEnCours()->Couleur(QPalette::Base));
}

TEST_F(ThemeTest, GrilleDessineeHorsEcran) {
    QStandardItemModel modele(3, 3);
    for (int r = 0; r < 3; ++r) {
        // Column 0 gets no items: the delegate treats it as the indicator column. setItem hands
        // each item over to the model.
        modele.setItem(r, 1, new QStandardItem(QStringLiteral("Texte")));
        auto* montant = new QStandardItem(QStringLiteral("12,50"));
        montant->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        modele.setItem(r, 2, montant);
    }
    modele.item(2, 1)->setBackground(QColor(0xD7, 0xD7, 0xD7)); // light-column colour
    QTableView vue;
    vue.setModel(&modele);
    // setItemDelegate does not take ownership, so the view is made the delegate's parent to have
    // it deleted with the view.
    auto* delegue = new TDelegueGrilleBDD(&vue);
    vue.setItemDelegate(delegue);
    vue.resize(400, 200);
    vue.show();
    // Makes row 1 current, which is the row whose indicator must show a marker.
    vue.setCurrentIndex(modele.index(1, 1));

    // Paints one cell into an 80 by 20 image of its own. The magenta fill would show wherever the
    // delegate leaves a pixel unpainted.
    const auto dessiner = [&](int ligne, int colonne, bool selection) {
        QStyleOptionViewItem o;
        o.initFrom(&vue);
        o.widget = &vue;
        o.rect = QRect(0, 0, 80, 20);
        // Replaces the state copied from the view, so that its focus or real selection cannot
        // influence the result.
        o.state = QStyle::State_Enabled | (selection ? QStyle::State_Selected : QStyle::State_None);
        o.font = vue.font();
        QImage image(80, 20, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter p(&image);
        delegue->paint(&p, o, modele.index(ligne, colonne));
        return image;
    };
    const QColor base = vue.palette().color(QPalette::Base);
    const QColor texte = vue.palette().color(QPalette::Text);
    // left-aligned text starts 3 pixels from the left, right-aligned ends 3 pixels from the right
    const auto colonnesEncrees = [&](const QImage& image, const QColor& fond) {
        int premiere = -1, derniere = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != fond) {
                    if (premiere < 0)
                        premiere = x;
                    derniere = x;
                }
        return std::pair(premiere, derniere);
    };
    const QImage gauche = dessiner(0, 1, false);
    EXPECT_EQ(gauche.pixelColor(0, 0), base);
    auto [g1, g2] = colonnesEncrees(gauche, base);
    EXPECT_GE(g1, 2); // a glyph's antialiased edge may reach one pixel left of its origin
    EXPECT_LE(g1, 5);
    const QImage droite = dessiner(0, 2, false);
    auto [d1, d2] = colonnesEncrees(droite, base);
    // The last inked column must lie from 74 to 76: the text ends 3 pixels before 80, with up to 3
    // more allowed for blank space inside the last glyph.
    EXPECT_GE(d2, 80 - 3 - 3);
    EXPECT_LT(d2, 80 - 3);
    // Right: 80 - 30 - 3 = 47. The next line mirrors left alignment to the right in a shifted
    // cell, 10 + 80 - 30 - 3 = 57 and 5 + 2 = 7. Centred: (80 - 30) / 2 = 25.
    EXPECT_EQ(PositionTexteCellule(QRect(0, 0, 80, 20), 30, Qt::AlignRight, false), QPoint(47, 2));
    EXPECT_EQ(PositionTexteCellule(QRect(10, 5, 80, 20), 30, Qt::AlignLeft, true), QPoint(57, 7));
    EXPECT_EQ(PositionTexteCellule(QRect(0, 0, 80, 20), 30, Qt::AlignHCenter, false), QPoint(25, 2));
    (void)texte;

    // highlighted cell: the highlight colour
    const QImage surlignee = dessiner(0, 1, true);
    EXPECT_EQ(surlignee.pixelColor(0, 0), vue.palette().color(QPalette::Active, QPalette::Highlight));
    // indicator column: fixed colour, a marker on the current row only
    const QImage indicateurCourant = dessiner(1, 0, false);
    const QImage indicateurAutre = dessiner(0, 0, false);
    const QColor fixe = vue.palette().color(QPalette::Button);
    EXPECT_EQ(indicateurAutre.pixelColor(0, 0), fixe);
    // -1 means no pixel differs from the fixed colour, so a row that is not current has no marker.
    EXPECT_EQ(colonnesEncrees(indicateurAutre, fixe).first, -1);
    EXPECT_NE(colonnesEncrees(indicateurCourant, fixe).first, -1);
    EXPECT_EQ(delegue->LigneSelectionnee(), 1);

    // dark Compta theme: a light-column ground is drawn in its dark colour
    TDataModuleTheme* m = appliquer(QStringLiteral("Compta"), tasCompta, true);
    EXPECT_EQ(dessiner(2, 1, false).pixelColor(0, 0), QColor(0x3E, 0x3E, 0x3E));

    // A missing grid must be tolerated.
    ZuvUtilsTheme::InitialiserGrille(nullptr);
    ZuvUtilsTheme::InitialiserGrille(&vue);
    const TCouleur grille = m->StyleEnCours()->Couleur(QPalette::Base);
    EXPECT_TRUE(vue.alternatingRowColors());
    EXPECT_EQ(QColorEnCouleur(vue.palette().color(QPalette::Base)), grille);
    // The alternate row colour is derived from the grid's ground rather than taken from the style.
    EXPECT_EQ(QColorEnCouleur(vue.palette().color(QPalette::AlternateBase)),
              ZuvUtilsStyle::DeterminerCouleurAlternative(grille));
    EXPECT_EQ(QColorEnCouleur(vue.palette().color(QPalette::Text)),
              m->StyleEnCours()->Couleur(QPalette::Text));
}

#include "ControlesTest.moc"
