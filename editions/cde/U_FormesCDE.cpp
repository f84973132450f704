/*
 * Moves sheet shapes between their stored records and live components, and draws them on the
 * window, the previews, the PDF and the printer. Window painting and printing both end in
 * Dessiner, where the destination decides how a copy of the pen is adjusted before the figure is
 * drawn. The last-line class reuses this path but first decides whether its line is due on the
 * page.
 */
#include "editions/cde/U_FormesCDE.h"

#include "editions/cde/U_BandesCDE.h"

#include <QtGui/QPainter>
#include <cmath>

namespace {

Qt::BrushStyle styleBrosse(TStyleBrosseCDE s) {
    switch (s) {
    case sbSolide:
        return Qt::SolidPattern;
    case sbAucun:
        return Qt::NoBrush;
    case sbHorizontal:
        return Qt::HorPattern;
    case sbVertical:
        return Qt::VerPattern;
    case sbFDiagonale:
        return Qt::FDiagPattern;
    case sbBDiagonale:
        return Qt::BDiagPattern;
    case sbCroix:
        return Qt::CrossPattern;
    case sbDiagCroix:
        return Qt::DiagCrossPattern;
    }
    return Qt::NoBrush;
}

} // namespace

TCShape::TCShape() {
    Color = 0xFFFFFF;
    SetBounds(0, 0, 80, 80);
}

void TCShape::SetContour(int Valeur) {
    FContour = Valeur;
    if (Valeur == 0) {
        Pen.Style = spAucun;
    } else {
        Pen.Style = spInterieur;
        Pen.Largeur = Valeur;
    }
}

void TCShape::SetShape(TCShapeType Valeur) {
    FShape = Valeur;
    switch (Valeur) {
    case cstVGLigne:
    case cstVDLigne:
        SetWidth(5);
        break;
    case cstHHLigne:
    case cstHBLigne:
    case cstPoints:
        SetHeight(5);
        break;
    default:
        break;
    }
}

void TCShape::CollerShape(const TEnregShape& e) {
    // SetContour resets the pen's style and width. FShape is then assigned directly, without
    // SetShape, so the frame comes from the record and no side of 5 is forced.
    SetContour(e.EpaisseurTrait);
    FShape = TCShapeType(e.Forme);
    CollerCadre(e.Cadre);
    Color = e.CouleurFond;
    BrushStyle = TStyleBrosseCDE(e.StyleBrosse);
    Pen.Couleur = e.CouleurTrait;
    AncreStyle = TEltStyle(e.Style);
}

void TCShape::CopierShape(TEnregShape& e) const {
    e.EpaisseurTrait = FContour;
    e.Forme = FShape;
    e.Cadre = CopierCadre();
    e.CouleurFond = Color;
    e.StyleBrosse = BrushStyle;
    e.CouleurTrait = Pen.Couleur;
    e.Style = AncreStyle;
}

TEnregComposant TCShape::Copier() const {
    TEnregShape e;
    CopierShape(e);
    return e;
}

void TCShape::Coller(const TEnregComposant& Enreg) {
    CollerShape(std::get<TEnregShape>(Enreg));
}

void TCShape::Peindre(QPainter& Canvas) {
    // The far corner is Width() and Height(), one pixel past the last one, so that r - l in
    // Dessiner is the full width. The right and bottom edge lines step back by one in the window
    // for this reason.
    Dessiner(Canvas, QRect(QPoint(0, 0), QPoint(Width(), Height())), diFenModif);
}

bool TCShape::MarqueStyleVisible() const {
    return Width() > 5 && Height() > 5;
}

void TCShape::Imprime(TDestinationImpression Destination, QRect& Rect) {
    // The engine passes an empty rectangle, so the base call has to come before Dessiner reads
    // Rect.
    TCComposant::Imprime(Destination, Rect);
    Dessiner(CanvasDestination(Destination), Rect, Destination);
}

void TCShape::Dessiner(QPainter& Canvas, const QRect& Rect, TDestinationImpression Destination) {
    TPlumeCDE plume = Pen;
    if ((Destination == diNeant || Destination == diPDF) && plume.Style == spInterieur)
        plume.Style = spSolide;
    if (Destination == diNeant) {
        // A width of 1 becomes 0, which Qt draws as a one-pixel line. Pure black alone turns grey;
        // other colours are kept.
        plume.Largeur /= 2;
        if (plume.Couleur == 0)
            plume.Couleur = 0x808080;
    }
    double s = 1;
    if (Destination == diImprimante) {
        const bool paysage = OrientationImpression() == TOrientationImpression::poLandscape;
        // With a printable height of 6468 in portrait, s is 6 and a pen of 3 becomes 3 * 6 / 2 =
        // 9. Pens under 2 are not scaled.
        s = double(MargesImprimante().Hauteur) / (paysage ? 748 : 1078);
        if (plume.Largeur < 2) {
            if (ResolutionImprimante() >= 301)
                plume.Largeur = 2;
        } else {
            plume.Largeur = int(std::lround(plume.Largeur * s / 2));
        }
    }
    const int l = Rect.left(), t = Rect.top(), r = Rect.right(), b = Rect.bottom();
    Canvas.save();
    QPen pen(CouleurCDE(plume.Couleur));
    pen.setWidth(plume.Largeur);
    pen.setStyle(plume.Style == spAucun ? Qt::NoPen : Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    Canvas.setPen(pen);
    Canvas.setBrush(QBrush(CouleurCDE(Color), styleBrosse(BrushStyle)));
    // Closed figures of an inside-frame pen stay inside their rectangle.
    QRectF figure(l, t, r - l, b - t);
    // Qt centres the stroke on the outline, so half the pen width comes off each side: a pen of 4
    // moves the figure in by 2.
    if (plume.Style == spInterieur && plume.Largeur > 1)
        figure.adjust(plume.Largeur / 2.0, plume.Largeur / 2.0, -plume.Largeur / 2.0, -plume.Largeur / 2.0);
    const bool fenetre = Destination == diFenModif;
    switch (FShape) {
    case cstRectangle:
        Canvas.drawRect(figure);
        break;
    case cstRoundRect: {
        const double coin = std::lround(16 * s) / 2.0;
        Canvas.drawRoundedRect(figure, coin, coin);
        break;
    }
    case cstEllipse:
        Canvas.drawEllipse(figure);
        break;
    case cstVGLigne:
        Canvas.drawLine(l, t, l, b);
        break;
    case cstVDLigne:
        Canvas.drawLine(fenetre ? r - 1 : r, t, fenetre ? r - 1 : r, b);
        break;
    case cstHHLigne:
        Canvas.drawLine(l, t, r, t);
        break;
    case cstHBLigne:
        Canvas.drawLine(l, fenetre ? b - 1 : b, r, fenetre ? b - 1 : b);
        break;
    case cstGDLigne:
        Canvas.drawLine(l, t, r, b);
        break;
    case cstDGLigne:
        Canvas.drawLine(r, t, l, b);
        break;
    case cstHGArc:
        Canvas.drawArc(figure, 90 * 16, 90 * 16);
        break;
    case cstHDArc:
        Canvas.drawArc(figure, 0, 90 * 16);
        break;
    case cstBDArc:
        Canvas.drawArc(figure, 270 * 16, 90 * 16);
        break;
    case cstBGArc:
        Canvas.drawArc(figure, 180 * 16, 90 * 16);
        break;
    case cstPoints: {
        // The minimum of 1 keeps the loop moving when the silent preview has halved a pen of 1 to
        // 0. Each dot is followed by a blank of three dots: with d = 1 over 10 pixels they fall at
        // 0, 4 and 8.
        const int d = std::max(1, int(std::lround(plume.Largeur * s)));
        for (int x = l; x + d < r; x += 4 * d)
            Canvas.fillRect(QRect(x, b - d, d, d), CouleurCDE(plume.Couleur));
        break;
    }
    }
    Canvas.restore();
}

TCHBLigne::TCHBLigne() {
    SetShape(cstHBLigne);
}

TEnregComposant TCLigneDer::Copier() const {
    TEnregLigneDer e;
    CopierShape(e);
    return e;
}

void TCLigneDer::Coller(const TEnregComposant& Enreg) {
    CollerShape(std::get<TEnregLigneDer>(Enreg));
}

void TCLigneDer::Peindre(QPainter& Canvas) {
    if (ModeConception())
        TCShape::Peindre(Canvas);
}

void TCLigneDer::Imprime(TDestinationImpression Destination, QRect& Rect) {
    bool imprimer = ModeConception();
    if (!imprimer) {
        const TCBande* bande = BandeMere();
        const TOrientationImpression o =
            ImpressionCDE ? ImpressionCDE->Orientation() : TOrientationImpression::poPortrait;
        // Bottom() is a place on the page, because the engine moves the component before printing
        // it. On a page of 1000 with a band of 30 and a last band of 80, a bottom of 900 gives
        // 1010 and prints, while 870 gives 980 and does not.
        imprimer = bande && bande->TypeBande() == tbDetail &&
                   Bottom() + bande->Height() + HauteurBDP > HauteurPageCDE(o);
    }
    if (imprimer)
        TCShape::Imprime(Destination, Rect);
    else
        Rect = QRect();
}
