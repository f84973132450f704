/*
 * Exercises the ribbon and its parts: object names, menu style, folding, page containers,
 * scrolling, buttons, drag and drop, and drawing. Most tests build the widgets by hand, send mouse
 * or drop events straight to them, and then read geometry, names or rendered pixels. Containers
 * hold the buttons and separators, and an action manager supplies the actions and pictures from
 * which buttons are made. The clock, the active style and the theme module are shared beyond a
 * single test, so the fixture resets them after each one.
 */
#include "foundation/fenetres/U_ZuvMenuBouton.h"
#include "foundation/fenetres/U_ZuvMenuRuban.h"
#include "foundation/theme/D_Theme.h"
#include "foundation/theme/U_StylesTheme.h"
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include "tests/support/RegistreTemporaire.h"
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

class RubanTest : public ::testing::Test {
protected:
    void TearDown() override {
        // A test may install a clock that reads one of its local variables; left in place, it
        // would be called after that variable is gone.
        TZuvMenuBouton::DefinirHorloge({});
        RetirerStyleActif();
        TDataModuleTheme::LibererInstance();
    }
    // A manager with one action whose small picture is 16 x 16 and large one 32 x 32.
    static std::unique_ptr<TZuvActionManager> gestionnaire() {
        // The caller owns the manager, and the action is its child, so both go together. Widgets
        // that point to the manager must not use it after that.
        auto g = std::make_unique<TZuvActionManager>();
        auto* a = new TActionZuvBouton(g.get());
        a->setObjectName(QStringLiteral("ActionZuvBoutonImprimer"));
        a->setText(QStringLiteral("Imprimer"));
        // Index 0 is the single entry of both picture lists, so one action serves small and large
        // buttons.
        a->ImageIndex = 0;
        QPixmap petit(16, 16), grand(32, 32);
        petit.fill(Qt::red);
        grand.fill(Qt::blue);
        g->Images = {QSize(16, 16), {QIcon(petit)}};
        g->LargeImages = {QSize(32, 32), {QIcon(grand)}};
        return g;
    }
    static QImage rendu(QWidget& w) {
        QImage img(w.size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // The window background is left out, so places the widget does not paint itself stay
        // transparent. The separator test depends on this.
        w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    }
    // 8-bit channels, as read back from an image
    static QColor couleurMenu(QPalette::ColorRole role) {
        // QColor keeps 16 bits per channel and compares them all, so without this rounding
        // equal-looking colours could differ from the pixels.
        return QColor(PaletteMenu().color(QPalette::Active, role).rgba());
    }

    // As a member it is set up before the test body and outlives TearDown, so it is still there
    // when the active style is removed.
    test::RegistreTemporaire registre_;
};

TEST_F(RubanTest, NomsLibresEtNomsDerives) {
    QWidget fiche;
    for (const char* n :
         {"ZuvMenuSeparateur", "zuvmenuseparateur1", "ZuvMenuSeparateur3", "ZuvMenuBoutonOuvrir"}) {
        auto* w = new QWidget(new QWidget(&fiche)); // names are searched below the owner at any depth
        w->setObjectName(QString::fromLatin1(n));
    }
    // The bare name, 1 (in lower case) and 3 are taken, so 2 is the first free number. Case does
    // not matter, and gaps are filled.
    EXPECT_EQ(TZuvMenuUtil::ObtenirNomSeparateur(&fiche), QStringLiteral("ZuvMenuSeparateur2"));
    // Nothing uses this name yet, so it gets no number.
    EXPECT_EQ(TZuvMenuUtil::ObtenirNomConteneurV(&fiche), QStringLiteral("ZuvMenuConteneurVertical"));
    // Without an owner there is nothing to search, and the base name comes back as it is.
    EXPECT_EQ(TZuvMenuUtil::ObtenirNom(nullptr, QStringLiteral("ZuvMenuSeparateur")),
              QStringLiteral("ZuvMenuSeparateur"));
    // This variant appends the number it is given, even 0, and does not look for a free one.
    EXPECT_EQ(TZuvMenuUtil::ObtenirNomConteneurH(0), QStringLiteral("ZuvMenuConteneurHorizontal0"));
    EXPECT_EQ(TZuvMenuUtil::ObtenirNomConteneurH(12), QStringLiteral("ZuvMenuConteneurHorizontal12"));

    // ActionZuvBouton is removed wherever it occurs, in any case, and ZuvMenuBouton goes in front.
    // Ouvrir gets a 1 because that button name is taken. In the last row, removing the inner match
    // joins the rest into ActionZuvBouton again, which stays: the text is scanned just once.
    const struct {
        const char* action;
        const char* bouton;
    } cas[] = {{"ActionZuvBoutonOuvrir", "ZuvMenuBoutonOuvrir1"},
               {"actionzuvboutonFermerACTIONZUVBOUTON", "ZuvMenuBoutonFermer"},
               {"Imprimer", "ZuvMenuBoutonImprimer"},
               {"ActionZuvBouton", "ZuvMenuBouton"},
               {"ActionZuvBoutoActionZuvBoutonn", "ZuvMenuBoutonActionZuvBouton"}};
    for (const auto& c : cas)
        EXPECT_EQ(TZuvMenuUtil::ObtenirNomBouton(&fiche, QString::fromLatin1(c.action)),
                  QString::fromLatin1(c.bouton))
            << c.action;
}

TEST_F(RubanTest, StyleMenuSuitLeStyleActif) {
    EXPECT_EQ(StyleMenu(), nullptr);
    // With no active style, the menu palette falls back to that of the application.
    EXPECT_EQ(PaletteMenu().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    ASSERT_TRUE(DefinirStyleActif(QStringLiteral("Compta")));
    ASSERT_NE(StyleMenu(), nullptr);
    // An ordinary style leads to its menu variant, whose name has _Menu appended.
    EXPECT_EQ(StyleMenu()->Nom, QStringLiteral("Compta_Menu"));
    ASSERT_TRUE(DefinirStyleActif(
        QStringLiteral("Paie_Sombre_Menu"))); // no QStringLiteral("_MENU") variant of a menu style: itself
    EXPECT_EQ(StyleMenu()->Nom, QStringLiteral("Paie_Sombre_Menu"));
}

TEST_F(RubanTest, ReplierPuisDeplierEchangeIcone) {
    TZuvMenuRuban r;
    r.addTab(new QWidget, QStringLiteral("Accueil"));
    r.resize(500, 120);
    r.show();
    EXPECT_EQ(r.height(), 120);
    // 0 means that no height has been saved; the first fold stores one.
    EXPECT_EQ(r.HeightOriginal(), 0);
    EXPECT_EQ(r.IconeRepli(), QStringLiteral("Compta\\Haut"));
    EXPECT_FALSE(r.VirtualImage()->pixmap().isNull());
    // The icon sits against the right edge, so its x is 500 - 18 = 482.
    EXPECT_EQ(r.VirtualImage()->geometry(), QRect(500 - 18, 5, 18, 18));

    // a click on the icon collapses to the tab row
    QMouseEvent clic(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(r.VirtualImage(), &clic);
    const int hauteurOnglets = r.tabBar()->sizeHint().height();
    EXPECT_EQ(r.height(), hauteurOnglets);
    // The full height is saved when folding, and unfolding restores it.
    EXPECT_EQ(r.HeightOriginal(), 120);
    EXPECT_EQ(r.IconeRepli(), QStringLiteral("Compta\\Bas"));
    EXPECT_FALSE(r.VirtualImage()->pixmap().isNull());

    // a double click on the ribbon expands it again
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&r, &dbl);
    EXPECT_EQ(r.height(), 120);
    EXPECT_EQ(r.IconeRepli(), QStringLiteral("Compta\\Haut"));
    // Two toggles from the open state must end where they began; the saved height must not be
    // overwritten with the folded one.
    r.BasculerRepli();
    r.BasculerRepli();
    EXPECT_EQ(r.height(), 120);
    EXPECT_EQ(r.HeightOriginal(), 120);
}

TEST_F(RubanTest, ConteneurDePageCreeALaDemande) {
    auto g = gestionnaire();
    TZuvMenuRuban r;
    // Assigned before the first page is shown, because the container created for a page takes over
    // the manager.
    r.ActionManager = g.get();
    auto* occupee = new QWidget;
    // A page that already has a child keeps it as its content, and no container is created for it.
    auto* propre = new QLabel(occupee);
    r.addTab(new QWidget, QStringLiteral("Accueil"));
    r.addTab(new QWidget, QStringLiteral("Dossier"));
    r.addTab(occupee, QStringLiteral("Outils"));
    r.resize(600, 120);
    r.show();

    // The first tab added becomes the current one, so showing the ribbon is enough to create this
    // container.
    auto* c0 = qobject_cast<TZuvMenuConteneurHorizontal*>(r.ConteneurPage());
    ASSERT_NE(c0, nullptr);
    EXPECT_EQ(c0->objectName(), QStringLiteral("ZuvMenuConteneurHorizontal0"));
    EXPECT_EQ(c0->ActionManager, g.get());
    EXPECT_EQ(c0->geometry(), r.currentWidget()->rect());   // fills the page
    EXPECT_EQ(r.widget(1)->findChild<QWidget*>(), nullptr); // not before the page is shown

    r.setCurrentIndex(1);
    ASSERT_NE(r.ConteneurPage(), nullptr);
    EXPECT_EQ(r.ConteneurPage()->objectName(), QStringLiteral("ZuvMenuConteneurHorizontal1"));
    r.setCurrentIndex(2);
    EXPECT_EQ(r.ConteneurPage(), propre);
    // Confirms that visiting the occupied page did not add a container next to the label.
    EXPECT_EQ(occupee->findChildren<TZuvMenuConteneur*>().size(), 0);
}

TEST_F(RubanTest, PanneauDeNavigationEtLimitesDeDefilement) {
    TZuvMenuRuban r;
    r.addTab(new QWidget, QStringLiteral("Accueil"));
    r.resize(400, 120);
    r.show();
    auto* page = qobject_cast<TZuvMenuConteneur*>(r.ConteneurPage());
    ASSERT_NE(page, nullptr);
    TZuvMenuConteneurHorizontal* groupes[3];
    // A reference to the pointer, so the loop fills the array itself.
    for (auto*& gr : groupes) {
        gr = new TZuvMenuConteneurHorizontal(page);
        auto* bloc = new QWidget;
        bloc->setFixedWidth(200);
        gr->Inserer(bloc);
        page->Inserer(gr);
        EXPECT_EQ(gr->width(), 200); // sized to its children
    }
    groupes[2]->hide(); // hidden groups do not count
    r.Disposer();
    // Two visible groups of 200 make 400, exactly the width of the ribbon. That still fits, so
    // there is no navigation panel.
    EXPECT_EQ(r.WidthBtn(), 400);
    EXPECT_FALSE(r.PanelNavig()->isVisible());
    EXPECT_EQ(page->geometry(), r.currentWidget()->rect());

    groupes[2]->show();
    r.Disposer();
    // The third group brings the total to 600, more than 400, and the panel appears: 30 wide, at
    // the right edge, over the full height.
    EXPECT_EQ(r.WidthBtn(), 600);
    EXPECT_TRUE(r.PanelNavig()->isVisible());
    EXPECT_EQ(r.PanelNavig()->geometry(), QRect(400 - 30, 0, 30, 120));
    // While scrolling is possible, the container no longer follows the page's rectangle; it is
    // made much wider, and moving its x does the scrolling.
    EXPECT_EQ(page->geometry(), QRect(0, 0, 2500, 85));

    r.DecalerGauche(); // already at the start
    EXPECT_EQ(page->x(), 0);
    // to the right while the left is above 180 - 600 = -420
    for (int attendu : {-95, -190, -285, -380, -475, -475}) {
        // A step is 95 pixels and the limit is checked before moving: -380 is still above -420, so
        // one more step goes to -475, and from there the position stays put.
        r.DecalerDroite();
        EXPECT_EQ(page->x(), attendu);
    }
    // The way back uses the same steps and stops at 0, so the start of the groups never moves away
    // from the left edge.
    for (int attendu : {-380, -285, -190, -95, 0, 0}) {
        r.DecalerGauche();
        EXPECT_EQ(page->x(), attendu);
    }

    // Scrolls first, so the check after the resize also shows that the offset is taken back once
    // 600 fits into 700.
    r.DecalerDroite();
    r.resize(700, 120); // wide enough again: the container fills the page
    EXPECT_FALSE(r.PanelNavig()->isVisible());
    EXPECT_EQ(page->geometry(), r.currentWidget()->rect());
}

TEST_F(RubanTest, ClicQuiFermeLeMenuNeRappuiePasLeBouton) {
    // A clock under the test's control, so the delay between clicks is exact and needs no waiting.
    qint64 maintenant = 5000;
    TZuvMenuBouton::DefinirHorloge([&] { return maintenant; });
    TZuvMenuBouton b;
    QMenu menu;
    menu.addAction(QStringLiteral("Option"));
    b.resize(80, 60);
    b.show();
    int clics = 0;
    QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clics; });
    // Both press and release are sent, since a button emits clicked on release.
    const auto cliquer = [&] {
        QMouseEvent appui(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&b, &appui);
        QApplication::sendEvent(&b, &relache);
    };

    cliquer(); // a push button: no menu, no time recorded
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(b.TickOuvertureMenu, 0);

    b.DropDownMenu = &menu;
    b.Style = bsSplitButton;
    cliquer();
    EXPECT_EQ(clics, 2);
    // Opening the menu records the time, and the next click is measured against it.
    EXPECT_EQ(b.TickOuvertureMenu, 5000);
    EXPECT_TRUE(menu.isVisible());
    // Stands for the menu being closed by the next click, which would otherwise open it again
    // straight away.
    menu.hide();

    // 99 after the menu opened, the click is dropped: no signal, no new time. At 101 it counts
    // again, so the two values enclose the limit.
    maintenant = 5099;
    cliquer();
    EXPECT_EQ(clics, 2);
    EXPECT_EQ(b.TickOuvertureMenu, 5000);

    maintenant = 5101;
    cliquer();
    EXPECT_EQ(clics, 3);
    EXPECT_EQ(b.TickOuvertureMenu, 5101);
    menu.hide();

    // a menu destroyed meanwhile is no longer popped up
    b.DropDownMenu = new QMenu;
    // The button holds a guarded pointer, so it notices the deletion. The click still counts, but
    // no menu opens and the recorded time stays at 5101.
    delete b.DropDownMenu.data();
    maintenant = 9000;
    cliquer();
    EXPECT_EQ(clics, 4);
    EXPECT_EQ(b.TickOuvertureMenu, 5101);
}

TEST_F(RubanTest, BoutonsCreesSelonLeConteneur) {
    auto g = gestionnaire();
    // The name is given in lower case on purpose: the lookup ignores case.
    QAction* act = g->TrouverAction(QStringLiteral("actionzuvboutonimprimer"));
    ASSERT_NE(act, nullptr);
    QWidget fiche;
    auto* ligne = new TZuvMenuConteneurHorizontal(&fiche);
    auto* colonne = new TZuvMenuConteneurVertical(&fiche);
    colonne->SetTitre(QStringLiteral("Édition"));
    colonne->resize(150, 85);
    // The title takes 16 pixels at the bottom, which are no longer available to the buttons.
    EXPECT_EQ(colonne->MargeBas(), 16);

    TZuvMenuBouton* v = TZuvMenuUtil::CreerBouton(colonne, act, g.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->objectName(), QStringLiteral("ZuvMenuBoutonImprimer"));
    EXPECT_EQ(v->defaultAction(), act);
    EXPECT_TRUE(v->WordWrap);
    // A vertical container stacks three buttons in what the title leaves: (85 - 16) / 3 = 23.
    EXPECT_EQ(v->height(), (85 - 16) / 3);
    EXPECT_EQ(v->ImageAlignment, iaLeft);
    EXPECT_EQ(v->ImageMargins, QMargins(5, 0, 0, 0));
    EXPECT_EQ(v->iconSize(), QSize(16, 16));
    // The picture starts after a fixed inset of 2 plus the left image margin of 5.
    EXPECT_EQ(v->RectImage().left(), 2 + 5);
    EXPECT_GT(v->RectTexte().left(), v->RectImage().right());

    auto* autre = new QWidget;
    ligne->Inserer(autre);
    const int largeurAvant = ligne->width();
    TZuvMenuBouton* h = TZuvMenuUtil::CreerBouton(ligne, act, g.get());
    ASSERT_NE(h, nullptr);
    // The vertical container already has a button with the plain name. The search covers the whole
    // form, not just this container, hence the 1.
    EXPECT_EQ(h->objectName(), QStringLiteral("ZuvMenuBoutonImprimer1"));
    EXPECT_EQ(h->ImageAlignment, iaTop);
    EXPECT_EQ(h->ImageMargins, QMargins(0, 10, 0, 0));
    // Horizontal containers use the large picture above the text, vertical ones the small picture
    // to its left.
    EXPECT_EQ(h->iconSize(), QSize(32, 32));
    h->resize(80, 80);
    EXPECT_EQ(h->RectImage().top(), 2 + 10);
    EXPECT_GT(h->RectTexte().top(), h->RectImage().bottom());
    // placed at the right end, the container grows with it
    auto* pile = qobject_cast<QBoxLayout*>(ligne->layout());
    EXPECT_EQ(pile->indexOf(h), pile->indexOf(autre) + 1);
    EXPECT_GT(ligne->width(), largeurAvant);
}

TEST_F(RubanTest, DeposerUneActionCreeSonBouton) {
    auto g = gestionnaire();
    QAction* act = g->TrouverAction(QStringLiteral("ActionZuvBoutonImprimer"));
    TZuvMenuConteneurHorizontal c(nullptr, g.get());
    c.resize(300, 85);
    const auto deposer = [&](QMimeData* donnees) {
        // Drag and drop events do not own their data, so it is held here until both events have
        // been handled.
        std::unique_ptr<QMimeData> d(donnees);
        QDragEnterEvent entree(QPoint(10, 10), Qt::CopyAction, d.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &entree);
        // The drop is sent even if the drag was refused, so the drop handler has to turn
        // unsuitable data away by itself.
        QDropEvent depot(QPointF(10, 10), Qt::CopyAction, d.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &depot);
        return entree.isAccepted();
    };
    auto* texte = new QMimeData;
    texte->setText(QStringLiteral("ActionZuvBoutonImprimer"));
    // The text is a valid action name, but plain text is refused: the format decides, not the
    // content.
    EXPECT_FALSE(deposer(texte));
    auto* inconnue = new QMimeData;
    inconnue->setData(TZuvMenuUtil::MimeListeActions, "ActionInconnue");
    // Entering checks just the format, so this is accepted. The name is looked up on the drop,
    // finds no action, and no button is created.
    EXPECT_TRUE(deposer(inconnue));
    EXPECT_TRUE(c.findChildren<TZuvMenuBouton*>().isEmpty());

    EXPECT_TRUE(deposer(TZuvMenuUtil::DonneesGlisserAction(act, true)));
    // Data made with either value of the flag must lead to a button.
    EXPECT_TRUE(deposer(TZuvMenuUtil::DonneesGlisserAction(act, false)));
    const auto boutons = c.findChildren<TZuvMenuBouton*>();
    ASSERT_EQ(boutons.size(), 2);
    EXPECT_EQ(boutons[0]->defaultAction(), act);
    // Dropping the same action twice is allowed; the second button gets the next free name.
    EXPECT_EQ(boutons[1]->objectName(), QStringLiteral("ZuvMenuBoutonImprimer1"));
}

TEST_F(RubanTest, SeparateurEtTitreDessines) {
    ASSERT_TRUE(DefinirStyleActif(QStringLiteral("Compta")));
    const QColor bordure = couleurMenu(QPalette::Mid);
    const QColor panneau = couleurMenu(QPalette::Window);
    EXPECT_EQ(panneau.rgb(),
              TrouverStyleTheme(QStringLiteral("Compta_Menu"))->Palette.color(QPalette::Window).rgb());

    TZuvMenuSeparateur s;
    EXPECT_EQ(s.width(), 5);
    s.resize(5, 40);
    const QImage is = rendu(s);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 5; ++x) {
            // The line is one pixel wide in the middle of the 5 columns and keeps 4 pixels clear
            // at each end: rows 4 to 36 of 40.
            const bool ligne = x == 2 && y >= 4 && y <= 36;
            EXPECT_EQ(is.pixelColor(x, y), ligne ? bordure : QColor(Qt::transparent)) << x << "," << y;
        }

    TZuvMenuConteneurHorizontal c;
    c.SetTitre(QStringLiteral("Édition"));
    auto* sep = new TZuvMenuSeparateur;
    auto* bloc = new QWidget;
    bloc->setFixedWidth(100);
    c.Inserer(sep);
    c.Inserer(bloc);
    c.resize(c.width(), 85);
    // The container is not shown, so the layout has to be run by hand before the separator's
    // position can be used.
    c.layout()->activate();
    const QImage ic = rendu(c);
    // the separator's line runs past the separator itself, 4 pixels short of the bottom
    for (int y = 4; y <= 81; ++y)
        EXPECT_EQ(ic.pixelColor(sep->x() + 2, y), bordure) << y;
    EXPECT_EQ(ic.pixelColor(sep->x() + 2, 83), panneau);
    // the title is drawn in the bottom 16 pixels only
    int texte = 0;
    for (int y = 0; y < 85; ++y)
        for (int x = 10; x < ic.width(); ++x)
            if (ic.pixelColor(x, y) != panneau) {
                // Rows from 69 on belong to the title. The scan starts at column 10 to leave the
                // separator's line out of it.
                EXPECT_GE(y, 85 - 16) << x << "," << y;
                ++texte;
            }
    EXPECT_GT(texte, 0);
}

TEST_F(RubanTest, OngletActifSouligne) {
    ASSERT_TRUE(DefinirStyleActif(QStringLiteral("Compta")));
    TZuvMenuRuban r;
    r.addTab(new QWidget, QStringLiteral("Accueil"));
    r.addTab(new QWidget, QStringLiteral("Dossier"));
    r.setCurrentIndex(1);
    r.resize(400, 120);
    r.show();
    const QImage img = rendu(r);
    // tabRect() is relative to the tab bar, while the image covers the whole ribbon, so the bar's
    // position is added.
    const QRect actif = r.tabBar()->tabRect(1).translated(r.tabBar()->pos());
    const QRect inactif = r.tabBar()->tabRect(0).translated(r.tabBar()->pos());
    const QColor accent = couleurMenu(QPalette::Highlight);
    // Sampled 3 pixels above the tab's lower edge, where the active tab has its accent line and
    // the other one does not.
    EXPECT_EQ(img.pixelColor(actif.center().x(), actif.bottom() - 3), accent);
    EXPECT_NE(img.pixelColor(inactif.center().x(), inactif.bottom() - 3), accent);
    QColor ligne = img.pixelColor(200, r.height() - 1);
    // The bottom row holds a dividing line, recognised by being darker than the window colour.
    EXPECT_LT(ligne.lightnessF(), couleurMenu(QPalette::Window).lightnessF());
}

// The acrylic look never applies on this platform; a ribbon that claims it shows the darkened fill.
class RubanAcrylique : public TZuvMenuRuban {
public:
    bool LAcrylic() const override { return true; }
};

TEST_F(RubanTest, AspectAcryliqueAssombrit) {
    ASSERT_TRUE(DefinirStyleActif(QStringLiteral("Compta")));
    TZuvMenuRuban ordinaire;
    ordinaire.Acrylic = true;
    // Asking for the look is not enough; the ribbon also has to report that it applies.
    EXPECT_FALSE(ordinaire.LAcrylic());

    RubanAcrylique r;
    r.addTab(new QWidget, QStringLiteral("Accueil"));
    r.resize(400, 120);
    r.show();
    auto* page = qobject_cast<TZuvMenuConteneur*>(r.ConteneurPage());
    ASSERT_NE(page, nullptr);
    auto* b = new TZuvMenuBouton;
    page->Inserer(b);
    // The button was given no setting of its own: it takes the look from the ribbon it now sits
    // in.
    EXPECT_TRUE(b->Acrylic());
    b->resize(60, 60);
    // Runs the menu colour through the same darkening function as the theme, then rounds to 8 bits
    // so that it can equal a pixel.
    const auto assombrie = [](QPalette::ColorRole role) {
        return QColor(
            CouleurEnQColor(ZuvUtilsTheme::ObtenirCouleurPourAcrylic(QColorEnCouleur(couleurMenu(role))))
                .rgba());
    };
    EXPECT_EQ(rendu(*b).pixelColor(1, 1), assombrie(QPalette::Button));
    EXPECT_EQ(rendu(r).pixelColor(5, r.tabBar()->height() / 2 + r.tabBar()->y()),
              assombrie(QPalette::Window));

    // A button outside a ribbon has nobody to take the look from and stays ordinary.
    TZuvMenuBouton seul;
    EXPECT_FALSE(seul.Acrylic());
}

} // namespace
