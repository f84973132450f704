/*
 * A scroll area that asks for its content's natural size but accepts a minimum height of about six
 * text lines, so a layout can shorten the page and let it scroll. ContenuDefilant installs one in
 * a page and returns the empty content widget.
 */
#include "foundation/fenetres/U_ZoneDefilante.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {
// Lines of text a shortened page still shows.
constexpr int LignesMinimum = 6;
} // namespace

TZoneDefilante::TZoneDefilante(QWidget* Parent) : QScrollArea(Parent) {
    // The content follows the area's size, so its layout still stretches with the window.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize TZoneDefilante::sizeHint() const {
    const int bord = 2 * frameWidth();
    const QSize contenu = widget() ? widget()->sizeHint() : QSize();
    return QSize(contenu.width() + bord, contenu.height() + bord);
}

QSize TZoneDefilante::minimumSizeHint() const {
    const int bord = 2 * frameWidth();
    const QSize contenu = widget() ? widget()->minimumSizeHint() : QSize();
    // Room for the vertical bar, which shows when the page is made shorter.
    const int largeur = std::max(contenu.width(), 0) + verticalScrollBar()->sizeHint().width() + bord;
    const int hauteur =
        std::min(std::max(contenu.height(), 0), LignesMinimum * fontMetrics().height()) + bord;
    return QSize(largeur, hauteur);
}

QWidget* ContenuDefilant(QWidget* Page) {
    auto* zone = new TZoneDefilante(Page);
    zone->setObjectName(Page->objectName() + QStringLiteral("Defilante"));
    auto* contenu = new QWidget(zone);
    contenu->setObjectName(Page->objectName() + QStringLiteral("Contenu"));
    zone->setWidget(contenu);
    // Page must not have a layout yet, since Qt refuses a second one.
    auto* disposition = new QVBoxLayout(Page);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(zone);
    return contenu;
}
