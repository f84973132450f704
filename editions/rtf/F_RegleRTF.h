// The rulers of the formatted-text editor, in centimetres of the text (96 pixels to the inch).
//
// The horizontal ruler ("Regle") shows the current paragraph's indents (the first line's mark at
// the top, the left and right indents' at the foot) and its tab stops. Dragging a mark changes it
// for every paragraph of the selection, snapped to a quarter of a centimetre (the right indent
// from the text's right edge, the others from its left edge): the first-line mark
// moves the first line only, the left mark moves the left indent while the first line keeps its
// place, the right mark moves the right indent; a tab stop dragged moves, dragged off the ruler it
// goes; a click on the foot where there is no mark sets a left tab stop there. A read-only text
// changes nothing. Each change is one step of the text's undo.
//
// The vertical ruler ("RegleVerticale") shows the centimetres down the text and the current
// paragraph's extent, and follows the scrolling.
#pragma once
#include <QtWidgets/QWidget>

class QTextEdit;

class TRegleRTF : public QWidget {
    Q_OBJECT
public:
    explicit TRegleRTF(QTextEdit* RichText, QWidget* Parent = nullptr);
    QSize sizeHint() const override;
    // The ruler's x of a distance from the text's left edge (pixels of the text).
    double XTexte(double Distance) const;
    // The width of the text's lines (pixels of the text).
    double LargeurTexte() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    enum TMarque { rmAucune, rmPremiereLigne, rmRetraitGauche, rmRetraitDroit, rmTabulation };
    // What a press takes: a mark, a tab stop by its index (-1: a new one), or nothing.
    struct TPrise {
        TMarque marque = rmAucune;
        int tabulation = -1;
    };
    TPrise MarqueEn(const QPointF& Point) const;
    // The distance from the text's left edge of a ruler x, snapped and kept where the dragged mark
    // may stand.
    double Position(double X) const;
    void Appliquer();

    QTextEdit* richText_;
    TPrise prise_;
    double position_ = 0; // where the dragged mark stands, from the text's left edge
    bool deplace_ = false;
    bool dehors_ = false; // a tab stop dragged off the ruler
};

class TRegleVerticaleRTF : public QWidget {
    Q_OBJECT
public:
    explicit TRegleVerticaleRTF(QTextEdit* RichText, QWidget* Parent = nullptr);
    QSize sizeHint() const override;
    // The ruler's y of a distance from the text's top (pixels of the text).
    double YTexte(double Distance) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QTextEdit* richText_;
};
