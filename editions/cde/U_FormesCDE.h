// The shapes of the sheets: rectangles, rounded rectangles, ellipses, the four edge lines, the two
// diagonals, the four quarter arcs and the dotted line; the bottom line and the last line of a
// list's page.
#pragma once
#include "editions/cde/U_ComposantCDE.h"

// Pen of a shape. An inside-frame pen draws closed figures inside their rectangle.
enum TStylePlumeCDE : quint8 { spSolide, spInterieur, spAucun };
struct TPlumeCDE {
    TStylePlumeCDE Style = spInterieur;
    int Largeur = 1;
    quint32 Couleur = 0;
};

// Brush styles as stored: 0 solid, 1 clear, 2 to 7 hatchings.
enum TStyleBrosseCDE : quint8 {
    sbSolide,
    sbAucun,
    sbHorizontal,
    sbVertical,
    sbFDiagonale,
    sbBDiagonale,
    sbCroix,
    sbDiagCroix
};

class TCShape : public TCComposant {
public:
    TCShape();
    TTypeEnreg GetTypeEnreg() const override { return teShape; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    void Imprime(TDestinationImpression Destination, QRect& Rect) override;
    // Draws the shape into Rect (Right and Bottom the last pixels inside) with the rules of the
    // destination: pens made solid on the silent preview and PDF, halved and greyed on the
    // silent preview, scaled to the printer.
    virtual void Dessiner(QPainter& Canvas, const QRect& Rect, TDestinationImpression Destination);

    int Contour() const { return FContour; }
    // 0: no pen; another width: an inside-frame pen of that width.
    void SetContour(int Valeur);
    TCShapeType Shape() const { return FShape; }
    // The vertical lines force the width to 5, the horizontal ones and the dotted line the height.
    void SetShape(TCShapeType Valeur);
    TPlumeCDE Pen;
    TStyleBrosseCDE BrushStyle = sbAucun;
    // The brush colour is the component's Color.

protected:
    void Peindre(QPainter& Canvas) override;
    bool MarqueStyleVisible() const override;
    void CollerShape(const TEnregShape& e);
    void CopierShape(TEnregShape& e) const;

private:
    int FContour = 1;
    TCShapeType FShape = cstRectangle;
};

// The horizontal line at the bottom of its rectangle.
class TCHBLigne : public TCShape {
public:
    TCHBLigne();
};

// The last line of a list page: drawn only on the last detail line that fits on a page.
class TCLigneDer : public TCHBLigne {
public:
    TTypeEnreg GetTypeEnreg() const override { return teLigneDer; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    // In design display, or in a detail band when bottom + band height + HauteurBDP exceeds the
    // page height: printed as a shape. Otherwise nothing is drawn and Rect is empty.
    void Imprime(TDestinationImpression Destination, QRect& Rect) override;
    int HauteurBDP = 0; // height of the sheet's last band, set by the engine at loading

protected:
    void Peindre(QPainter& Canvas) override;
};
