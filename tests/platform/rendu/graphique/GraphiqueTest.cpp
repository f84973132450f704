// The chart painter: drawn on a device that records what reaches its paint engine (rectangles,
// paths, polygons, lines and texts with the brush and pen of the moment), and the layout's pie
// angles; then drawn into an image from another thread.
#include "platform/rendu/Graphique.h"
#include "tests/support/AppareilPeinture.h"

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <gtest/gtest.h>
#include <thread>

namespace {

// One drawing call as the engine received it, with coordinates already in device space. An invalid
// QColor in brosse or plume means that nothing was filled or outlined.
struct Trace {
    enum Genre { Rect, Chemin, Polygone, Polyligne, Texte } genre;
    QRectF rect; // bounds of what was drawn
    QColor brosse, plume;
    QString texte;
    // Set for polygons and polylines; rectangles, paths and texts leave it at 0.
    int points = 0;
};

class MoteurEnregistreur : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating what the engine lacks, so transforms
    // arrive as state and each draw method has to map its own coordinates.
    MoteurEnregistreur() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Qt passes just the state that changed, flagged as dirty, so brush, pen and transform are
    // kept in members until the next change. Reading a field whose flag is not set would be wrong.
    void updateState(const QPaintEngineState& e) override {
        if (e.state() & DirtyBrush)
            brosse_ = e.brush().style() == Qt::NoBrush ? QColor() : e.brush().color();
        if (e.state() & DirtyPen)
            plume_ = e.pen().style() == Qt::NoPen ? QColor() : e.pen().color();
        if (e.state() & DirtyTransform)
            transformation_ = e.transform();
    }
    // A batch of n rectangles gives n traces, so the tests can count bars however the painter
    // groups them.
    void drawRects(const QRectF* r, int n) override {
        for (int i = 0; i < n; ++i)
            ajouter(Trace::Rect, transformation_.mapRect(r[i]));
    }
    void drawPath(const QPainterPath& c) override {
        ajouter(Trace::Chemin, transformation_.map(c).boundingRect());
    }
    // The mode separates an open line from a filled shape; every mode other than PolylineMode is
    // recorded as Polygone.
    void drawPolygon(const QPointF* p, int n, PolygonDrawMode mode) override {
        const QPolygonF poly = transformation_.map(QPolygonF(QList<QPointF>(p, p + n)));
        ajouter(mode == PolylineMode ? Trace::Polyligne : Trace::Polygone, poly.boundingRect(), n);
    }
    // A text keeps its mapped origin with an empty size, so its rect gives a position and no
    // extent.
    void drawTextItem(const QPointF& p, const QTextItem& t) override {
        Trace tr{Trace::Texte, QRectF(transformation_.map(p), QSizeF()), brosse_, plume_, t.text(), 0};
        traces.append(tr);
    }
    // Pure virtual in QPaintEngine, so it must exist; pixmaps leave no trace.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

    QList<Trace> traces;

private:
    void ajouter(Trace::Genre g, const QRectF& r, int points = 0) {
        traces.append({g, r, brosse_, plume_, {}, points});
    }
    QColor brosse_, plume_;
    QTransform transformation_;
};

// The engine is declared before the device that refers to it, and so outlives both device and
// painter. The painter is ended before the traces are read.
QList<Trace> dessiner(const TGraphique& g, const QRectF& rect = QRectF(0, 0, 800, 600)) {
    MoteurEnregistreur moteur;
    test::AppareilPeinture appareil(moteur, QSize(800, 600));
    QPainter p(&appareil);
    DessinerGraphique(p, rect, g);
    p.end();
    return moteur.traces;
}

// Paint order is kept, which lets the tests use an index as a category number. The brush must
// match exactly.
QList<Trace> filtrer(const QList<Trace>& t, Trace::Genre genre, const QColor& brosse) {
    QList<Trace> r;
    for (const Trace& x : t)
        if (x.genre == genre && x.brosse == brosse)
            r.append(x);
    return r;
}

QStringList textes(const QList<Trace>& t) {
    QStringList r;
    for (const Trace& x : t)
        if (x.genre == Trace::Texte)
            r << x.texte;
    return r;
}

// Builds a series whose points take their labels in turn from four months: a fifth value would be
// "Jan" again. An empty list gives a series without points.
TSerieGraphique serie(const QString& nom, TTypeSerieGraphique type, QColor couleur, QList<double> valeurs,
                      bool marques = false) {
    TSerieGraphique s{nom, type, couleur, marques, {}};
    const char* libelles[] = {"Jan", "Fév", "Mar", "Avr"};
    for (int i = 0; i < valeurs.size(); ++i)
        s.Points.append({QString::fromUtf8(libelles[i % 4]), valeurs[i]});
    return s;
}

// Distinct colours, because the tests recognise a series in the traces by its brush.
const QColor rouge(200, 0, 0), bleu(0, 0, 200), vert(0, 150, 0);

TEST(Graphique, BarresCoteACoteProportionnellesEtLegende) {
    TGraphique g;
    g.Titre = QStringLiteral("Chiffre d'affaires");
    g.CouleurPanneau = QColor(240, 240, 240);
    g.CouleurFond = QColor(250, 250, 230);
    g.Series = {serie(QStringLiteral("Ventes"), TTypeSerieGraphique::Barres, rouge, {10, 20, 40}, true),
                serie(QStringLiteral("Achats"), TTypeSerieGraphique::Barres, bleu, {5, 0, 30})};
    const QList<Trace> t = dessiner(g);

    // the panel over the whole rectangle, then the back colour inside it
    ASSERT_GE(t.size(), 2);
    EXPECT_EQ(t[0].brosse, g.CouleurPanneau);
    EXPECT_EQ(t[0].rect, QRectF(0, 0, 800, 600));
    EXPECT_EQ(t[1].brosse, g.CouleurFond);
    EXPECT_TRUE(QRectF(0, 0, 800, 600).contains(t[1].rect));

    // The legend square carries its series' colour, so it comes out of the same filter as the
    // bars, at index 3 once they are drawn.
    const QList<Trace> ventes = filtrer(t, Trace::Rect, rouge), achats = filtrer(t, Trace::Rect, bleu);
    ASSERT_EQ(ventes.size(), 4); // three bars and the legend's square
    ASSERT_EQ(achats.size(), 4);
    // Stops at 3 to leave out the legend square, which does not stand on the zero line.
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(ventes[i].rect.bottom(), ventes[0].rect.bottom()) << "bars stand on the zero line";
        // The small allowance lets neighbouring bars share an edge.
        EXPECT_LT(ventes[i].rect.right(), achats[i].rect.left() + 0.01) << "series side by side";
        if (i > 0) {
            EXPECT_GT(ventes[i].rect.left(), achats[i - 1].rect.right()) << "categories in order";
        }
    }
    // Both series share one scale: with 10 as the unit, 20 is twice as high, 40 four times, and 30
    // of the other series three times.
    EXPECT_NEAR(ventes[1].rect.height(), 2 * ventes[0].rect.height(), 0.01);
    EXPECT_NEAR(ventes[2].rect.height(), 4 * ventes[0].rect.height(), 0.01);
    EXPECT_NEAR(achats[2].rect.height(), 3 * ventes[0].rect.height(), 0.01);
    // A zero value still yields a rectangle, of no height, which is why the count above stays at
    // 4.
    EXPECT_NEAR(achats[1].rect.height(), 0, 0.01);

    // legend squares on the right of the bars, title, names, value marks of the marked series only
    EXPECT_GT(ventes[3].rect.left(), achats[2].rect.right());
    EXPECT_LT(ventes[3].rect.top(), achats[3].rect.top());
    const QStringList ecrits = textes(t);
    for (const char* attendu :
         {"Chiffre d'affaires", "Ventes", "Achats", "Jan", "Fév", "Mar", "10", "20", "40", "0"})
        EXPECT_TRUE(ecrits.contains(QString::fromUtf8(attendu))) << attendu;
    // The search covers all the texts, axis labels included, so a graduation reading 5 or 30 would
    // fail here too.
    EXPECT_FALSE(ecrits.contains(QStringLiteral("5")));
    EXPECT_FALSE(ecrits.contains(QStringLiteral("30")));

    g.Legende = false;
    const QStringList sansLegende = textes(dessiner(g));
    EXPECT_FALSE(sansLegende.contains(QStringLiteral("Ventes")));
    EXPECT_EQ(filtrer(dessiner(g), Trace::Rect, rouge).size(), 3);
}

TEST(Graphique, ValeursNegativesEtProfondeur3D) {
    TGraphique g;
    g.Legende = false;
    g.Series = {serie(QStringLiteral("Résultat"), TTypeSerieGraphique::Barres, rouge, {10, -10})};
    const QList<Trace> plat = dessiner(g);
    // Index 0 is the bar for 10, which rises from the zero line; index 1 is the bar for -10, which
    // hangs from it.
    const QList<Trace> barres = filtrer(plat, Trace::Rect, rouge);
    ASSERT_EQ(barres.size(), 2);
    EXPECT_NEAR(barres[0].rect.bottom(), barres[1].rect.top(), 0.01); // both from the zero line
    EXPECT_NEAR(barres[0].rect.height(), barres[1].rect.height(), 0.01);
    for (const Trace& x : plat)
        EXPECT_NE(x.genre, Trace::Polygone);

    g.Profondeur3D = 50;
    const TDispositionGraphique d = DisposerGraphique(g, QRectF(0, 0, 800, 600));
    ASSERT_EQ(d.Barres.size(), 2);
    EXPECT_GT(d.Profondeur, 0);
    g.Profondeur3D = 100;
    // Depth is proportional to the setting: going from 50 to 100 doubles it.
    EXPECT_DOUBLE_EQ(DisposerGraphique(g, QRectF(0, 0, 800, 600)).Profondeur, 2 * d.Profondeur);
    g.Profondeur3D = 50;
    int faces = 0;
    // Faces are told from other polygons by their shade: a lighter or darker tone of the series'
    // colour. These factors must agree with the painter's. Two bars with two faces each give 4.
    for (const Trace& x : dessiner(g))
        faces +=
            x.genre == Trace::Polygone && (x.brosse == rouge.lighter(120) || x.brosse == rouge.darker(130));
    EXPECT_EQ(faces, 4); // top and side of each bar
}

TEST(Graphique, SecteursAngles) {
    TGraphique g;
    g.Series = {serie(QStringLiteral("Parts"), TTypeSerieGraphique::Secteurs, vert, {1, 1, 2}, true)};
    const TDispositionGraphique d = DisposerGraphique(g, QRectF(0, 0, 800, 600));
    ASSERT_EQ(d.Secteurs.size(), 3);
    // Angles are in sixteenths of a degree, as in QPainter::drawPie: 0 is at three o'clock and
    // negative spans run clockwise. Of a total of 4, the values 1, 1 and 2 take 90, 90 and 180
    // degrees, starting at the top: 90, then 0, then -90.
    const int debuts[] = {90 * 16, 0, -90 * 16}, etendues[] = {-90 * 16, -90 * 16, -180 * 16};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.Secteurs[i].Debut, debuts[i]);
        EXPECT_EQ(d.Secteurs[i].Etendue, etendues[i]);
        // Slices take palette colours by index; the series' own green is not used.
        EXPECT_EQ(d.Secteurs[i].Couleur, CouleurPaletteGraphique(i));
        // The pie stays round although the chart area is wider than it is high.
        EXPECT_DOUBLE_EQ(d.Secteurs[i].Cercle.width(), d.Secteurs[i].Cercle.height());
    }
    // thirds close the circle exactly; negative values count by size; all zero: nothing
    g.Series = {serie(QStringLiteral("Tiers"), TTypeSerieGraphique::Secteurs, vert, {1, 1, -1})};
    // With sizes 1, 1 and 1, a third is 5760 / 3 = 1920 sixteenths, and the spans must add up to a
    // full clockwise turn.
    int total = 0;
    for (const auto& s : DisposerGraphique(g, QRectF(0, 0, 800, 600)).Secteurs)
        total += s.Etendue;
    EXPECT_EQ(total, -360 * 16);
    g.Series = {serie(QStringLiteral("Vide"), TTypeSerieGraphique::Secteurs, vert, {0, 0})};
    EXPECT_TRUE(DisposerGraphique(g, QRectF(0, 0, 800, 600)).Secteurs.isEmpty());

    // drawn as one path per slice in the palette's colours, inside the plot area
    g.Series = {serie(QStringLiteral("Parts"), TTypeSerieGraphique::Secteurs, vert, {1, 1, 2}, true)};
    // The series is again the one d was laid out from, so d.Trace can be compared with this
    // drawing.
    const QList<Trace> t = dessiner(g);
    for (int i = 0; i < 3; ++i) {
        const QList<Trace> tranche = filtrer(t, Trace::Chemin, CouleurPaletteGraphique(i));
        ASSERT_EQ(tranche.size(), 1) << i;
        // One pixel of slack on each side of the plot area.
        EXPECT_TRUE(d.Trace.adjusted(-1, -1, 1, 1).contains(tranche[0].rect));
    }
    EXPECT_TRUE(textes(t).contains(QStringLiteral("2")));
}

TEST(Graphique, LignesEtMelange) {
    TGraphique g;
    g.Series = {serie(QStringLiteral("Marge"), TTypeSerieGraphique::Lignes, bleu, {3, 1, 2}),
                serie(QStringLiteral("Ventes"), TTypeSerieGraphique::Barres, rouge, {2, 2, 2}),
                serie(QStringLiteral("Parts"), TTypeSerieGraphique::Secteurs, vert, {1, 3})};
    const TDispositionGraphique d = DisposerGraphique(g, QRectF(0, 0, 800, 600));
    ASSERT_EQ(d.Lignes.size(), 1);
    const QPolygonF& l = d.Lignes[0].Points;
    ASSERT_EQ(l.size(), 3);
    // y grows downwards, so the larger value has the smaller y.
    EXPECT_LT(l[0].y(), l[2].y()); // 3 above 2 above 1
    EXPECT_LT(l[2].y(), l[1].y());
    // There is a single bar series, so the index in Barres is also the category. The tolerance is
    // one bar width.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(l[i].x(), d.Barres[i].Rect.center().x(),
                    d.Barres[i].Rect.width()); // at the category's centre
    // the pie has its own cell, left of the shared one
    ASSERT_EQ(d.Secteurs.size(), 2);
    EXPECT_LT(d.Secteurs[0].Cercle.right(), d.Axes.left());

    bool polyligne = false;
    // QPaintEngine's default drawLines sends each line as a two-point polyline, so axis lines can
    // land here as well; the blue pen picks out the series.
    for (const Trace& x : dessiner(g))
        if (x.genre == Trace::Polyligne && x.plume == bleu) {
            polyligne = true;
            EXPECT_EQ(x.points, 3);
        }
    EXPECT_TRUE(polyligne);
}

// Covers a default chart, a bar series without points, a pie with an invalid colour and a large
// depth, in rectangles that are empty, tiny or offset. The drawings must not throw; their content
// is not compared.
TEST(Graphique, CasLimitesSansPlantage) {
    TGraphique vide;
    EXPECT_NO_THROW(dessiner(vide));
    TGraphique g;
    g.Titre = QStringLiteral("Titre");
    g.Profondeur3D = 500;
    g.Series = {serie(QStringLiteral("A"), TTypeSerieGraphique::Barres, rouge, {}),
                serie(QStringLiteral("B"), TTypeSerieGraphique::Secteurs, QColor(), {1})};
    for (const QRectF& r : {QRectF(0, 0, 0, 0), QRectF(0, 0, 10, 10), QRectF(5, 5, 800, 600)})
        EXPECT_NO_THROW(dessiner(g, r));
    // Thousands are grouped with a narrow no-break space (U+202F) and the decimal mark is a comma.
    EXPECT_EQ(TexteMarqueGraphique(1234.5), QStringLiteral("1\u202f234,5"));
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(TexteMarqueGraphique(-0.0001), QStringLiteral("0"));
}

TEST(Graphique, DessineDansUneImageDepuisUnAutreFil) {
    TGraphique g;
    g.Legende = false;
    g.Series = {serie(QStringLiteral("Ventes"), TTypeSerieGraphique::Barres, rouge, {10})};
    // Left unfilled on purpose for the checks below: the white corner has to come from the chart's
    // own background.
    QImage image(400, 300, QImage::Format_ARGB32);
    // A QImage, unlike a QPixmap, may be painted outside the GUI thread. The lambda holds
    // references to image and g, and its painter ends with it.
    std::thread fil([&] {
        QPainter p(&image);
        DessinerGraphique(p, QRectF(0, 0, 400, 300), g);
    });
    // Must come before the image is read, since the thread writes to it until then.
    fil.join();
    // Laid out for the image itself, the device that was painted on, so that the bar's rectangle
    // matches the pixels.
    const TDispositionGraphique d = DisposerGraphique(g, QRectF(0, 0, 400, 300), &image);
    ASSERT_EQ(d.Barres.size(), 1);
    // The centre is clear of the bar's edges, where an outline or smoothing could change the
    // colour.
    EXPECT_EQ(image.pixelColor(d.Barres[0].Rect.center().toPoint()), rouge);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
}

} // namespace
