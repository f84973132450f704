// Sheet components under test: fixed text metrics (each character half the font's pixel height
// wide, a line as high as the font), a device that records what reaches its paint engine, and a
// print engine whose printer, PDF target and orientation the test chooses.
#pragma once
#include "editions/cde/U_ComposantCDE.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "platform/rendu/Dessin.h"
#include "tests/support/AppareilPeinture.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QList>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <gtest/gtest.h>

namespace test {

// Replaces text measuring, the paint device and the print engine with predictable versions, so
// tests can compare exact pixels. A component prints through MoteurFactice, which hands out the
// same painter whatever the destination; that painter draws on Enregistreur, whose
// MoteurEnregistreur turns drawing calls into Trace entries that tests filter by kind. Traces pile
// up until a test clears them. ComposantsTest ties the parts together and swaps the global text
// measure in and out around each test.
class MesureTaillePixels final : public TMesureTexte {
public:
    int LargeurTexte(const QFont& p, const QString& t) const override {
        // The product is halved, not the character width: 5 characters at 7 pixels give 35 / 2 =
        // 17. The font must be sized in pixels, because Qt returns -1 for pixelSize when it was
        // set in points.
        return int(t.size()) * p.pixelSize() / 2;
    }
    int HauteurTexte(const QFont& p) const override { return p.pixelSize(); }
};

struct Trace {
    enum Genre { Rect, Ligne, Chemin, Texte } genre;
    QRectF rect; // bounds; a text's position is its top-left corner
    // An invalid colour stands for no brush or no pen, so comparing with QColor() checks that
    // nothing was filled or outlined.
    QColor brosse, plume;
    QString texte;
    qreal largeurPlume = 0;
};

class MoteurEnregistreur : public QPaintEngine {
public:
    // With every feature declared, QPainter passes transforms and shapes on as they are instead of
    // emulating them, which is why this class applies the transform itself.
    MoteurEnregistreur() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Qt reports only what changed since the last call, flagged by the dirty bits, so the current
    // pen, brush and transform are kept here for the drawing calls, which do not carry them.
    void updateState(const QPaintEngineState& e) override {
        if (e.state() & DirtyBrush)
            brosse_ = e.brush().style() == Qt::NoBrush ? QColor() : e.brush().color();
        if (e.state() & DirtyPen) {
            plume_ = e.pen().style() == Qt::NoPen ? QColor() : e.pen().color();
            largeur_ = e.pen().widthF();
        }
        if (e.state() & DirtyTransform)
            transformation_ = e.transform();
    }
    void drawRects(const QRectF* r, int n) override {
        for (int i = 0; i < n; ++i)
            ajouter(Trace::Rect, transformation_.mapRect(r[i]));
    }
    void drawLines(const QLineF* l, int n) override {
        for (int i = 0; i < n; ++i)
            ajouter(Trace::Ligne, QRectF(transformation_.map(l[i].p1()), transformation_.map(l[i].p2())));
    }
    void drawPath(const QPainterPath& c) override {
        ajouter(Trace::Chemin, transformation_.map(c).boundingRect());
    }
    void drawPolygon(const QPointF* p, int n, PolygonDrawMode) override {
        // Polygons are filed under the same kind as paths, and only their bounding box is kept.
        ajouter(Trace::Chemin, transformation_.map(QPolygonF(QList<QPointF>(p, p + n))).boundingRect());
    }
    void drawTextItem(const QPointF& p, const QTextItem& t) override {
        // The item's position is its baseline: the top is one ascent above.
        const QPointF haut = transformation_.map(p - QPointF(0, t.ascent()));
        // The empty size means that a text trace has a usable position but no usable width or
        // height.
        traces.append({Trace::Texte, QRectF(haut, QSizeF()), brosse_, plume_, t.text(), largeur_});
    }
    // Pixmaps are dropped on purpose: drawing one leaves no trace to filter.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

    QList<Trace> traces;

private:
    void ajouter(Trace::Genre g, const QRectF& r) { traces.append({g, r, brosse_, plume_, {}, largeur_}); }
    QColor brosse_, plume_;
    qreal largeur_ = 0;
    QTransform transformation_;
};

class Enregistreur : public AppareilPeinture {
public:
    Enregistreur() : AppareilPeinture(moteur, QSize(2000, 2000)) {}
    MoteurEnregistreur moteur;
    QList<Trace> filtrer(Trace::Genre g) const {
        QList<Trace> r;
        for (const Trace& t : moteur.traces)
            if (t.genre == g)
                r.append(t);
        return r;
    }
};

// A print engine over one recording canvas for every destination.
class MoteurFactice : public IImpressionCDE {
public:
    // The painter is borrowed, so it must outlive this engine.
    explicit MoteurFactice(QPainter* canvas) : canvas_(canvas) {}
    QPainter* CanvasDestination(TDestinationImpression) override { return canvas_; }
    TWPPDFPrinterOrientable& ImprimantePDF() override { return pdf; }
    TInfosMargesImp InfosMargesImp() const override { return marges; }
    int ResolutionImprimante() const override { return resolution; }
    TOrientationImpression Orientation() const override { return orientation; }
    const TPoliceCDE* PoliceCommentaire() const override {
        // The pointer leads into the optional member and holds only until a test changes that
        // member; null means that no comment font is set.
        return policeCommentaire ? &*policeCommentaire : nullptr;
    }

    TWPPDFPrinterOrientable pdf;
    TInfosMargesImp marges;
    int resolution = 600;
    TOrientationImpression orientation = TOrientationImpression::poPortrait;
    std::optional<TPoliceCDE> policeCommentaire;

private:
    QPainter* canvas_;
};

// Fixed metrics, the recording canvas and its engine, a private error log.
class ComposantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The measure is shared by the whole program, so the earlier one is kept and TearDown puts
        // it back.
        precedente = DefinirMesureTexte(std::make_shared<MesureTaillePixels>());
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("composants.rpt"), true));
    }
    void TearDown() override {
        if (peintre.isActive())
            peintre.end();
        DefinirMesureTexte(precedente);
        FermerFichierErreurs();
    }
    QString journal() const { return AnsiVersUnicode(lireFichier(NomFichierErreurs())); }
    // Prints a component on the recording canvas through the engine.
    QRect imprimer(TCComposant& c, TDestinationImpression d = diPrevu) {
        // The component keeps this pointer after the call, so it must not print again once the
        // fixture is gone.
        c.ImpressionCDE = &moteur;
        // Starts null, and the test of the last line relies on it staying null when a component
        // decides not to print.
        QRect r;
        c.Imprime(d, r);
        return r;
    }

    DossierTemporaire dossier;
    // The declaration order matters: the painter opens on the device and the engine takes the
    // painter's address, so each must be built after the one it uses, and is destroyed before it.
    Enregistreur device;
    QPainter peintre{&device};
    MoteurFactice moteur{&peintre};
    std::shared_ptr<const TMesureTexte> precedente;
};

} // namespace test
