/*
 * Draws a horizontal and a vertical centimetre ruler for a QTextEdit and turns drags on the
 * horizontal one into paragraph formatting. A press asks MarqueEn which mark lies under the mouse
 * and keeps it in prise_; moves refresh position_ and dehors_, which paintEvent uses to preview
 * the change on a copy of the format. The document itself changes only on release, when Appliquer
 * merges the result into the selected paragraphs. Position reads prise_, so the mark has to be
 * chosen before a position is computed. Both rulers convert text distances to widget coordinates
 * through the editor's viewport, margin and scroll bar, and repaint when the cursor or the
 * scrolling moves.
 */
#include "editions/rtf/F_RegleRTF.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <algorithm>
#include <cmath>

namespace {

// Text units: the document's pixels at 96 per inch.
constexpr double PixelsParCmRegle = 96.0 / 2.54;
// Dragged marks stand on quarters of a centimetre.
constexpr double Pas = PixelsParCmRegle / 4;
// How near a mark a press must be to take it, in pixels.
constexpr double Prise = 5;
// How far off the ruler a tab stop goes.
constexpr double Arrachage = 10;

// Two points smaller with a floor of 6: 9 gives 7, 7 gives 6. A font sized in pixels reports -1
// here and also ends at 6.
QFont PetitePolice(QFont Police) {
    Police.setPointSizeF(std::max(6.0, Police.pointSizeF() - 2));
    return Police;
}

// Pointe and Base are y values, so their order gives the direction: Base 0 with Pointe 5 points
// down from the top edge, Base h with Pointe h - 5 points up from the foot.
void Triangle(QPainter& p, const QPalette& Palette, double x, double Pointe, double Base) {
    p.setBrush(Palette.highlight());
    p.drawPolygon(QPolygonF({QPointF(x - 4, Base), QPointF(x + 4, Base), QPointF(x, Pointe)}));
}

} // namespace

// ---- TRegleRTF

TRegleRTF::TRegleRTF(QTextEdit* RichText, QWidget* Parent) : QWidget(Parent), richText_(RichText) {
    setObjectName(QStringLiteral("Regle"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // update is overloaded; the empty qOverload picks the version without arguments, which suits
    // both signals whatever they carry.
    connect(RichText, &QTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    connect(RichText->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize TRegleRTF::sizeHint() const {
    return QSize(200, 20);
}

// Both origins are mapped to the window because ruler and viewport need not share a parent; they
// must sit in the same window. With the viewport 20 pixels right of the ruler, a margin of 4 and a
// scroll of 10, distance 0 falls at x = 14.
double TRegleRTF::XTexte(double Distance) const {
    const double marge = richText_->document()->documentMargin();
    return richText_->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x() +
           marge - richText_->horizontalScrollBar()->value() + Distance;
}

// The document margin counts on both sides: a text width of 600 with a margin of 4 leaves 592. A
// document without a set width reports -1, which becomes 0 here.
double TRegleRTF::LargeurTexte() const {
    return std::max(0.0, richText_->document()->textWidth() - 2 * richText_->document()->documentMargin());
}

void TRegleRTF::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().text().color());
    p.setFont(PetitePolice(font()));
    const double largeur = LargeurTexte();
    const int h = height();
    // One turn per half centimetre, about 18.9 pixels: a width of 592 gives turns 0 to 31, with
    // long ticks on even turns and the numbers 1 to 15. Zero gets a tick but no number.
    for (int demi = 0; demi * PixelsParCmRegle / 2 <= largeur; ++demi) {
        const double x = XTexte(demi * PixelsParCmRegle / 2);
        if (demi % 2 == 0) {
            p.drawLine(QPointF(x, h - 6), QPointF(x, h));
            if (demi > 0)
                p.drawText(QPointF(x - 4, h - 8), QString::number(demi / 2));
        } else {
            p.drawLine(QPointF(x, h - 3), QPointF(x, h));
        }
    }
    // A copy of the cursor paragraph's format: the preview below edits it without touching the
    // document.
    QTextBlockFormat f = richText_->textCursor().blockFormat();
    QList<QTextOption::Tab> tabulations = f.tabPositions();
    // The mark being dragged stands where the mouse put it.
    if (deplace_) {
        switch (prise_.marque) {
        case rmPremiereLigne:
            // The text indent is relative to the left margin, so it turns negative when the first
            // line starts further left than the rest.
            f.setTextIndent(position_ - f.leftMargin());
            break;
        case rmRetraitGauche:
            // The indent is computed before the margin is overwritten, since it needs the old one.
            // With margin 40 and indent 20, a drag to 60 gives indent 0, and the first line still
            // starts at 60.
            f.setTextIndent(f.leftMargin() + f.textIndent() - position_);
            f.setLeftMargin(position_);
            break;
        case rmRetraitDroit:
            f.setRightMargin(largeur - position_);
            break;
        case rmTabulation:
            // The index dates from the press; the check covers a cursor paragraph that has fewer
            // tab stops by now.
            if (prise_.tabulation >= 0 && prise_.tabulation < tabulations.size()) {
                if (dehors_)
                    tabulations.removeAt(prise_.tabulation);
                else
                    tabulations[prise_.tabulation].position = position_;
            }
            break;
        case rmAucune:
            break;
        }
    }
    for (const QTextOption::Tab& t : tabulations) {
        const double x = XTexte(t.position);
        p.drawLine(QPointF(x, h - 7), QPointF(x, h - 1));
        // The foot shows the type: to the right for a left tab, to the left for a right tab, both
        // ways for the other types.
        if (t.type != QTextOption::RightTab)
            p.drawLine(QPointF(x, h - 1), QPointF(x + 4, h - 1));
        if (t.type != QTextOption::LeftTab)
            p.drawLine(QPointF(x - 4, h - 1), QPointF(x, h - 1));
    }
    Triangle(p, palette(), XTexte(f.leftMargin() + f.textIndent()), 5, 0);
    Triangle(p, palette(), XTexte(f.leftMargin()), h - 5, h);
    Triangle(p, palette(), XTexte(largeur - f.rightMargin()), h - 5, h);
}

// The upper half answers only for the first line's mark, so it can be taken even when it stands
// right above the left indent's. In the lower half the order of the tests decides: an indent wins
// over a tab stop at the same place.
TRegleRTF::TPrise TRegleRTF::MarqueEn(const QPointF& Point) const {
    const QTextBlockFormat f = richText_->textCursor().blockFormat();
    const double x = Point.x();
    auto pres = [&](double distance) { return std::abs(XTexte(distance) - x) <= Prise; };
    if (Point.y() < height() / 2.0)
        return pres(f.leftMargin() + f.textIndent()) ? TPrise{rmPremiereLigne, -1} : TPrise{};
    if (pres(f.leftMargin()))
        return {rmRetraitGauche, -1};
    if (pres(LargeurTexte() - f.rightMargin()))
        return {rmRetraitDroit, -1};
    const QList<QTextOption::Tab> tabulations = f.tabPositions();
    for (int i = 0; i < tabulations.size(); ++i)
        if (pres(tabulations[i].position))
            return {rmTabulation, i};
    // A click on the foot within the text sets a new tab stop.
    if (x >= XTexte(0) && x <= XTexte(LargeurTexte()))
        return {rmTabulation, -1};
    return {};
}

// Expects prise_ to be set, as the grid and the limits depend on the mark. A raw distance of 50
// snaps to 47.2 (five quarters).
double TRegleRTF::Position(double X) const {
    const QTextBlockFormat f = richText_->textCursor().blockFormat();
    const double largeur = LargeurTexte();
    // The right indent counts from the text's right edge.
    const double brut = X - XTexte(0);
    // For the right indent the grid starts at the right edge: in a width of 592, a raw 500 leaves
    // 92, rounded to ten quarters or 94.5, hence 497.5.
    double d = prise_.marque == rmRetraitDroit ? largeur - std::round((largeur - brut) / Pas) * Pas
                                               : std::round(brut / Pas) * Pas;
    // A line keeps at least a centimetre between its indents.
    const double droite = largeur - f.rightMargin() - PixelsParCmRegle;
    switch (prise_.marque) {
    case rmPremiereLigne:
    case rmRetraitGauche:
        // This limit is applied after the snapping, so a mark stopped by it may stand off the
        // grid.
        d = std::min(d, droite);
        break;
    case rmRetraitDroit:
        // Measured from whichever starts further right, the first line or the other lines.
        d = std::max(d, std::max(f.leftMargin(), f.leftMargin() + f.textIndent()) + PixelsParCmRegle);
        break;
    default:
        break;
    }
    // The text's edges have the last word: in a text narrower than the centimetre kept above, the
    // mark stops at an edge.
    return std::clamp(d, 0.0, std::max(0.0, largeur));
}

// Starting from an empty prise_ makes the later move and release do nothing for another button or
// a read-only text.
void TRegleRTF::mousePressEvent(QMouseEvent* e) {
    prise_ = {};
    deplace_ = dehors_ = false;
    if (e->button() != Qt::LeftButton || richText_->isReadOnly())
        return;
    prise_ = MarqueEn(e->position());
    position_ = Position(e->position().x());
}

void TRegleRTF::mouseMoveEvent(QMouseEvent* e) {
    // A new tab stop is not dragged: it waits for the release, which sets it where the mouse is
    // then.
    if (prise_.marque == rmAucune || (prise_.marque == rmTabulation && prise_.tabulation < 0))
        return;
    deplace_ = true;
    position_ = Position(e->position().x());
    // Recomputed on each move, so a tab stop brought back onto the ruler is kept. At a height of
    // 20, it is off above -10 or below 30.
    dehors_ = prise_.marque == rmTabulation &&
              (e->position().y() < -Arrachage || e->position().y() > height() + Arrachage);
    update();
}

void TRegleRTF::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing another button during a drag skips Appliquer and drops the drag below.
    if (prise_.marque != rmAucune && e->button() == Qt::LeftButton) {
        if (prise_.marque == rmTabulation && prise_.tabulation < 0) {
            position_ = Position(e->position().x());
            Appliquer();
        } else if (deplace_) {
            Appliquer();
        }
    }
    prise_ = {};
    deplace_ = dehors_ = false;
    update();
}

// f starts empty and receives only the properties that change: mergeBlockFormat then leaves the
// other settings of each selected paragraph alone. The values are worked out from the cursor's
// paragraph and given to the whole selection, so a tab change gives those paragraphs its complete
// list of stops.
void TRegleRTF::Appliquer() {
    QTextCursor c = richText_->textCursor();
    const QTextBlockFormat actuel = c.blockFormat();
    QTextBlockFormat f;
    switch (prise_.marque) {
    case rmPremiereLigne:
        f.setTextIndent(position_ - actuel.leftMargin());
        break;
    case rmRetraitGauche:
        f.setLeftMargin(position_);
        f.setTextIndent(actuel.leftMargin() + actuel.textIndent() - position_);
        break;
    case rmRetraitDroit:
        f.setRightMargin(LargeurTexte() - position_);
        break;
    case rmTabulation: {
        QList<QTextOption::Tab> tabulations = actuel.tabPositions();
        QTextOption::Tab tabulation(position_, QTextOption::LeftTab);
        if (prise_.tabulation >= 0 && prise_.tabulation < tabulations.size()) {
            // Taken out of the list with its type kept, so a dragged right tab stays one. Off the
            // ruler it is simply not put back.
            tabulation = tabulations.takeAt(prise_.tabulation);
            tabulation.position = position_;
        }
        if (!dehors_) {
            // One stop at a position: the one dragged or set takes the place of one already there.
            tabulations.erase(std::remove_if(tabulations.begin(), tabulations.end(),
                                             [&](const QTextOption::Tab& t) {
                                                 return std::abs(t.position - position_) < 0.5;
                                             }),
                              tabulations.end());
            tabulations.append(tabulation);
        }
        std::sort(
            tabulations.begin(), tabulations.end(),
            [](const QTextOption::Tab& a, const QTextOption::Tab& b) { return a.position < b.position; });
        f.setTabPositions(tabulations);
        break;
    }
    case rmAucune:
        return;
    }
    c.mergeBlockFormat(f);
}

// ---- TRegleVerticaleRTF

TRegleVerticaleRTF::TRegleVerticaleRTF(QTextEdit* RichText, QWidget* Parent)
    : QWidget(Parent), richText_(RichText) {
    setObjectName(QStringLiteral("RegleVerticale"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(RichText, &QTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    connect(RichText->verticalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    // The height of the text follows its contents, so edits repaint this ruler even when the
    // cursor stays put.
    connect(RichText->document(), &QTextDocument::contentsChanged, this, qOverload<>(&QWidget::update));
}

QSize TRegleVerticaleRTF::sizeHint() const {
    return QSize(20, 200);
}

// The vertical counterpart of XTexte, under the same condition that both widgets share a window.
double TRegleVerticaleRTF::YTexte(double Distance) const {
    const double marge = richText_->document()->documentMargin();
    return richText_->viewport()->mapTo(window(), QPoint(0, 0)).y() - mapTo(window(), QPoint(0, 0)).y() +
           marge - richText_->verticalScrollBar()->value() + Distance;
}

void TRegleVerticaleRTF::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().text().color());
    p.setFont(PetitePolice(font()));
    QTextDocument* document = richText_->document();
    const double marge = document->documentMargin();
    const double hauteur = std::max(0.0, document->documentLayout()->documentSize().height() - 2 * marge);
    const int l = width();
    // The current paragraph's extent, as a band.
    const QRectF bloc = document->documentLayout()->blockBoundingRect(richText_->textCursor().block());
    if (bloc.isValid()) {
        // The block's rectangle already includes the document margin and YTexte adds it again,
        // hence the subtraction. The band is filled before the ticks so that they stay visible on
        // it.
        const double haut = YTexte(bloc.top() - marge), bas = YTexte(bloc.bottom() - marge);
        p.fillRect(QRectF(0, haut, l, bas - haut), palette().alternateBase());
    }
    for (int demi = 0; demi * PixelsParCmRegle / 2 <= hauteur; ++demi) {
        const double y = YTexte(demi * PixelsParCmRegle / 2);
        // Marks scrolled out of view are skipped, with a centimetre to spare so that a number cut
        // by the edge is still drawn.
        if (y < -PixelsParCmRegle || y > height() + PixelsParCmRegle)
            continue;
        if (demi % 2 == 0) {
            p.drawLine(QPointF(l - 6, y), QPointF(l, y));
            if (demi > 0)
                p.drawText(QPointF(1, y + 4), QString::number(demi / 2));
        } else {
            p.drawLine(QPointF(l - 3, y), QPointF(l, y));
        }
    }
}
