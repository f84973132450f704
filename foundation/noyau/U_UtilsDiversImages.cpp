/*
 * Draws the sort markers and the application icon in code and keeps them in two globals that the
 * accessors return by reference. The start-up routine fills them once a graphical application
 * object exists, the theme module may then replace the markers, and the release routine empties
 * them. Icon creation from a bitmap is independent of that state.
 */
#include "foundation/noyau/U_UtilsDiversImages.h"
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtGui/QPolygon>

namespace {

QList<QPixmap> g_imagesTri;
QIcon g_icone;

// A 16 x 16 triangle pointing up (ascending) or down (descending).
QPixmap marqueurTri(bool descendant) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter peintre(&p);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(QColor(0x40, 0x40, 0x40));
    // Vertical coordinates grow downwards, so the tip at y = 11 points down and the tip at y = 5
    // points up.
    const QPolygon triangle = descendant ? QPolygon({QPoint(3, 5), QPoint(13, 5), QPoint(8, 11)})
                                         : QPolygon({QPoint(3, 11), QPoint(13, 11), QPoint(8, 5)});
    peintre.drawPolygon(triangle);
    return p;
}

QIcon iconeProgramme() {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter peintre(&p);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setBrush(QColor(0x1F, 0x5F, 0xA8));
    peintre.setPen(Qt::NoPen);
    peintre.drawRoundedRect(2, 2, 28, 28, 6, 6);
    peintre.setPen(QPen(Qt::white, 3));
    peintre.drawLine(9, 17, 14, 22);
    peintre.drawLine(14, 22, 23, 10);
    return QIcon(p);
}

} // namespace

const QList<QPixmap>& ListeImagesTri() {
    return g_imagesTri;
}
const QIcon& IconeApplication() {
    return g_icone;
}
void DefinirImagesTri(const QList<QPixmap>& Images) {
    g_imagesTri = Images;
}

void CreerImagesDemarrage() {
    // The cast also gives null when there is no application object at all.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return; // no pictures without a graphical application object
    g_imagesTri = {marqueurTri(false), marqueurTri(true)};
    g_icone = iconeProgramme();
}

void LibererImagesDemarrage() {
    // Pixmaps must not outlive the graphical application object; left in these globals, they would
    // be destroyed only at process exit.
    g_imagesTri.clear();
    g_icone = QIcon();
}

QIcon CreerIconeDepuisBitmap(const QPixmap& source, int largeur, int hauteur) {
    // A pixmap of zero width or height is null and cannot be painted, so each side is at least 1.
    QPixmap image(qMax(1, largeur), qMax(1, hauteur));
    if (source.isNull() || source.width() == 0 || source.height() == 0) {
        image.fill(QGuiApplication::palette().color(QPalette::Button));
    } else {
        // The black base shows through transparent parts of the source, which keeps the result
        // opaque. The painter ends with this block, before the icon takes the pixmap.
        image.fill(Qt::black);
        QPainter peintre(&image);
        peintre.drawPixmap(image.rect(), source);
    }
    return QIcon(image);
}
