/*
 * Shows one prepared page of a report in a scrolling area, at a zoom, and repaints it when the
 * report announces that page. The geometry starts from the paper size: taillePage scales it,
 * ajusterBarres turns it into scroll ranges, and RectanglePage turns the bars' values back into
 * the page's place, where paintEvent replays the picture. A change of zoom, report or control size
 * therefore has to go through ajusterBarres, while a change of page needs only a repaint.
 */
#include "platform/rendu/ApercuRapport.h"

#include "platform/rendu/Rapport.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <cmath>

namespace {
// Grey border around the page, in pixels of the screen.
constexpr int MargePage = 10;
constexpr int PasDefilement = 20;
} // namespace

TQRPreview::TQRPreview(QWidget* Parent) : QAbstractScrollArea(Parent) {
    setObjectName(QStringLiteral("QRPreview"));
    viewport()->setBackgroundRole(QPalette::Dark);
    // paintEvent draws nothing outside the page, so the grey around it comes from this automatic
    // filling.
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(PasDefilement);
    horizontalScrollBar()->setSingleStep(PasDefilement);
}

TQRPreview::~TQRPreview() = default;

void TQRPreview::SetQuickRep(QuickRep* Rapport) {
    if (Rapport != rapport_) {
        rapport_ = Rapport;
        // Handlers installed for a report bound before do nothing once another is bound.
        const quint64 liaison = ++liaison_;
        if (Rapport) {
            // The report keeps the handler and may call it after the control is gone, hence the
            // guarded pointer.
            QPointer<TQRPreview> moi(this);
            auto precedent = std::move(Rapport->OnPageAvailable);
            Rapport->OnPageAvailable = [moi, Rapport, liaison, precedent = std::move(precedent)](int Numero) {
                if (precedent)
                    precedent(Numero);
                // The count tells two bindings of one report apart: after A, B, then A again, both
                // of A's handlers run in a chain, but the first holds 1 while liaison_ is 3, so a
                // page is announced once.
                if (moi && moi->rapport_ == Rapport && moi->liaison_ == liaison)
                    moi->pageDisponible(Numero);
            };
        }
    }
    pageNumber_ = 1;
    ajusterBarres();
    viewport()->update();
}

int TQRPreview::PageCount() const {
    return rapport_ ? rapport_->PageCount() : 0;
}

void TQRPreview::SetPageNumber(int Numero) {
    // Without pages the upper bound stays 1: std::clamp needs it not to be below the lower one.
    pageNumber_ = std::clamp(Numero, 1, std::max(1, PageCount()));
    viewport()->update();
}

void TQRPreview::SetZoom(int Pourcent) {
    zoom_ = std::max(1, Pourcent);
    ajusterBarres();
    viewport()->update();
}

void TQRPreview::ZoomToWidth() {
    // Without a report the size is invalid (width -1), so this test guards both the use of
    // rapport_ and the divisions below.
    const QSize page = taillePage();
    if (page.width() <= 0)
        return;
    const QSize papier = rapport_->TaillePapier();
    int largeur = viewport()->width() - 2 * MargePage;
    // A page taller than the visible area brings the vertical bar, which takes its width.
    const double hauteur = double(papier.height()) * largeur / papier.width() + 2 * MargePage;
    if (!verticalScrollBar()->isVisible() && hauteur > viewport()->height() &&
        verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        largeur -= verticalScrollBar()->sizeHint().width();
    // Rounded down so that the page does not outgrow the width: 965 pixels for a paper of 794 give
    // 121.5, hence 121 %.
    SetZoom(int(std::floor(double(largeur) * 100 / papier.width())));
}

void TQRPreview::DefilerVertical(int Pas) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + Pas * verticalScrollBar()->singleStep());
}

void TQRPreview::DefilerHorizontal(int Pas) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    Pas * horizontalScrollBar()->singleStep());
}

void TQRPreview::AllerEnHaut() {
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void TQRPreview::AllerEnBas() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QSize TQRPreview::taillePage() const {
    if (!rapport_)
        return {};
    const QSize papier = rapport_->TaillePapier();
    return {int(std::lround(papier.width() * zoom_ / 100.0)),
            int(std::lround(papier.height() * zoom_ / 100.0))};
}

QRect TQRPreview::RectanglePage() const {
    const QSize page = taillePage();
    // A page narrower than the visible area stands in its middle.
    const int libre = viewport()->width() - page.width() - 2 * MargePage;
    // In a view 1000 wide, a page of 794 leaves 186 free and starts at 10 + 93 = 103.
    const int x = libre > 0 ? MargePage + libre / 2 : MargePage - horizontalScrollBar()->value();
    return {QPoint(x, MargePage - verticalScrollBar()->value()), page};
}

void TQRPreview::ajusterBarres() {
    const QSize page = taillePage();
    const QSize vue = viewport()->size();
    verticalScrollBar()->setPageStep(vue.height());
    horizontalScrollBar()->setPageStep(vue.width());
    // A page of 1123 in a view of 700 scrolls by up to 443, which brings the lower border just
    // into sight.
    verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * MargePage - vue.height()));
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * MargePage - vue.width()));
}

void TQRPreview::pageDisponible(int Numero) {
    if (Numero == pageNumber_)
        viewport()->update();
    emit PageDisponible(Numero);
}

void TQRPreview::paintEvent(QPaintEvent*) {
    if (!rapport_)
        return;
    QPainter p(viewport());
    const QRect page = RectanglePage();
    p.fillRect(page, Qt::white);
    if (pageNumber_ > PageCount())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(page);
    // Moved before being scaled, so that the offset stays in screen pixels whatever the zoom.
    p.translate(page.topLeft());
    p.scale(zoom_ / 100.0, zoom_ / 100.0);
    p.drawPicture(0, 0, rapport_->QRPrinter().Page(pageNumber_));
}

void TQRPreview::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    ajusterBarres();
}

void TQRPreview::wheelEvent(QWheelEvent* e) {
    // Devices without pixel deltas give an angle instead, taken as pixels: a usual notch of 120
    // scrolls by 120.
    const int delta = e->pixelDelta().isNull() ? e->angleDelta().y() : e->pixelDelta().y();
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta);
    e->accept();
}

void TQRPreview::mousePressEvent(QMouseEvent* e) {
    emit ClicSouris(e->button());
    e->accept();
}
