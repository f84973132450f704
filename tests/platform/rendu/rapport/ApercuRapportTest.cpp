// The preview control over a prepared report: pages that appear while the report is prepared,
// page moves kept inside the report, zoom and fit to width, scrolling by steps, to the ends and by
// the wheel, and clicks told to the window around it.
#include "platform/rendu/ApercuRapport.h"
#include "FixtureRapport.h"

#include <QtCore/QList>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

namespace {

class Apercu : public FixtureRapport {
protected:
    void SetUp() override {
        FixtureRapport::SetUp();
        lignes->Items = Lignes(25); // three pages
        // A mark that stands further right on each page, whatever the fonts draw.
        auto* marque = pied->Ajouter<TQRShape>(QStringLiteral("QRShapeMarque"));
        marque->Top = 5;
        marque->Width = 20;
        marque->Height = 20;
        marque->BrushColor = Qt::black;
        marque->SetBeforePrint([this](TQRPrintable& c, bool&) { c.Left = 30 * rapport.PageNumber(); });
        apercu.resize(300, 250);
        apercu.show();
    }
    QImage vue() { return apercu.viewport()->grab().toImage(); }
    TQRPreview apercu;
};

TEST_F(Apercu, SuitLesPagesDisponiblesSansOublierLeGestionnaireDuRapport) {
    QList<int> duRapport, annoncees;
    rapport.OnPageAvailable = [&](int n) { duRapport << n; };
    QObject::connect(&apercu, &TQRPreview::PageDisponible, [&](int n) { annoncees << n; });
    apercu.SetQuickRep(&rapport);
    apercu.SetQuickRep(&rapport); // bound twice: heard once
    rapport.Prepare();
    EXPECT_EQ(duRapport, (QList<int>{1, 2, 3}));
    EXPECT_EQ(annoncees, (QList<int>{1, 2, 3}));
    EXPECT_EQ(apercu.PageCount(), 3);

    // Bound to another report, it no longer hears the first one.
    QuickRep autre;
    apercu.SetQuickRep(&autre);
    annoncees.clear();
    rapport.Prepare();
    EXPECT_TRUE(annoncees.isEmpty());
    EXPECT_EQ(duRapport.size(), 6);
    EXPECT_EQ(apercu.PageCount(), 0);
}

TEST_F(Apercu, LesPagesRestentDansLEtat) {
    rapport.Prepare();
    apercu.SetQuickRep(&rapport);
    EXPECT_EQ(apercu.PageNumber(), 1);
    const struct { int demandee, montree; } cas[] = {{2, 2}, {3, 3}, {4, 3}, {0, 1}, {-5, 1}, {2, 2}};
    QList<QImage> images;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.demandee);
        apercu.SetPageNumber(c.demandee);
        EXPECT_EQ(apercu.PageNumber(), c.montree);
    }
    // Each page shows its own drawing; the same page shows the same one again.
    apercu.DefilerVertical(10);
    for (int page : {1, 2, 3, 1}) {
        apercu.SetPageNumber(page);
        images << vue();
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_EQ(images[0], images[3]);
}

TEST_F(Apercu, ZoomEtAjustementALaLargeur) {
    rapport.Prepare();
    apercu.SetQuickRep(&rapport);
    // The sheet is 378 pixels square.
    const struct {
        int zoom, attendu, cote;
    } cas[] = {{100, 100, 378}, {200, 200, 756}, {30, 30, 113}, {0, 1, 4}, {-20, 1, 4}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.zoom);
        apercu.SetZoom(c.zoom);
        EXPECT_EQ(apercu.Zoom(), c.attendu);
        EXPECT_EQ(apercu.RectanglePage().size(), QSize(c.cote, c.cote));
    }
    // At 50 % the page stands in the middle of the wider view.
    apercu.SetZoom(50);
    const QRect page = apercu.RectanglePage();
    EXPECT_NEAR(page.center().x(), apercu.viewport()->width() / 2, 1);
    const QImage image = vue();
    EXPECT_EQ(image.pixelColor(page.left() + 2, page.top() + 2), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(2, 2), QColor(Qt::white));

    // Fit to width: the page fills the visible width, its vertical bar taken into account.
    apercu.ZoomToWidth();
    QApplication::processEvents();
    const int largeur = apercu.viewport()->width();
    EXPECT_LE(apercu.RectanglePage().width() + 20, largeur);
    EXPECT_GE(apercu.RectanglePage().width() + 20, largeur - 4);
    EXPECT_EQ(apercu.horizontalScrollBar()->maximum(), 0);
}

TEST_F(Apercu, DefilementParPasAuxExtremitesEtALaMolette) {
    rapport.Prepare();
    apercu.SetQuickRep(&rapport);
    apercu.SetZoom(200);
    QApplication::processEvents();
    QScrollBar* barre = apercu.verticalScrollBar();
    const int pas = barre->singleStep();
    ASSERT_GT(pas, 0);
    // The page and its border, less what the view shows.
    EXPECT_EQ(barre->maximum(), 756 + 20 - apercu.viewport()->height());
    apercu.DefilerVertical(2);
    EXPECT_EQ(barre->value(), 2 * pas);
    apercu.DefilerVertical(-1);
    EXPECT_EQ(barre->value(), pas);
    apercu.AllerEnBas();
    EXPECT_EQ(barre->value(), barre->maximum());
    apercu.AllerEnHaut();
    EXPECT_EQ(barre->value(), 0);
    apercu.DefilerHorizontal(1);
    EXPECT_EQ(apercu.horizontalScrollBar()->value(), apercu.horizontalScrollBar()->singleStep());
    // Scrolled down, the page's corner goes up.
    apercu.DefilerVertical(1);
    EXPECT_EQ(apercu.RectanglePage().top(), 10 - pas);
    apercu.AllerEnHaut();

    // The wheel scrolls by its delta.
    const QPointF point(50, 50);
    QWheelEvent molette(point, apercu.viewport()->mapToGlobal(point), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(apercu.viewport(), &molette);
    EXPECT_EQ(barre->value(), 120);
}

TEST_F(Apercu, UnClicEstAnnonceAvecSonBouton) {
    rapport.Prepare();
    apercu.SetQuickRep(&rapport);
    QList<Qt::MouseButton> clics;
    QObject::connect(&apercu, &TQRPreview::ClicSouris, [&](Qt::MouseButton b) { clics << b; });
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        const QPointF point(60, 60);
        QMouseEvent clic(QEvent::MouseButtonPress, point, apercu.viewport()->mapToGlobal(point), b, b,
                         Qt::NoModifier);
        QApplication::sendEvent(apercu.viewport(), &clic);
    }
    EXPECT_EQ(clics, (QList<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton}));
}

} // namespace
