/*
 * Loads the pictures that sheets draw, paints them with or without their white pixels, and
 * converts small values. LImages calls charger on the first request for a name; charger picks the
 * format from the suffix, and profondeurSource then brings the decoded image back to the depth of
 * its source. That depth matters later, because DessinerBitmapTransparent refuses anything but
 * 8-bit paletted and 24-bit images. The cache and the report folder are process-wide, each behind
 * its own lock. DemarrerUtilsCDE must run before the environment is loaded for the report folder
 * to arrive through the hook.
 */
#include "editions/cde/U_UtilsCDE.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "foundation/echanges/U_Office.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "platform/rendu/Dessin.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <cmath>

namespace {

// Bits per pixel of a Windows bitmap file, 0 when the header cannot be read.
int bitsBmp(const QString& fichier) {
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray e = f.read(30);
    // The 14-byte file header is followed by an information header whose size tells its layout.
    // The 12-byte form ends at byte 26 with its depth at 24; the longer forms hold it at 28, so
    // they need all 30 bytes.
    if (e.size() < 26 || !e.startsWith("BM"))
        return 0;
    const auto* o = reinterpret_cast<const uchar*>(e.constData());
    const quint32 tailleEntete = qFromLittleEndian<quint32>(o + 14);
    if (tailleEntete == 12) // OS/2 header
        return qFromLittleEndian<quint16>(o + 24);
    return e.size() >= 30 ? qFromLittleEndian<quint16>(o + 28) : 0;
}

// The loaded picture at the depth of its source.
QImage profondeurSource(const QImage& image, const QByteArray& format, int bitsFichier) {
    // A grey JPEG also ends up 24-bit, so DessinerBitmapTransparent can take it.
    if (format == "jpeg")
        return image.convertToFormat(QImage::Format_RGB888);
    if (format == "png") {
        // One-bit PNGs are raised to an 8-bit palette here, whereas a one-bit bitmap stays one-bit
        // below.
        if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
            image.format() == QImage::Format_MonoLSB)
            return image.convertToFormat(QImage::Format_Indexed8);
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    }
    switch (bitsFichier) {
    case 1:
        return image.convertToFormat(QImage::Format_Mono);
    case 4:
    case 8:
        return image.convertToFormat(QImage::Format_Indexed8);
    case 16:
        return image.convertToFormat(QImage::Format_RGB16);
    case 24:
        return image.convertToFormat(QImage::Format_RGB888);
    default:
        // Reached for 32-bit bitmaps and for a depth of 0, when the header could not be read. An
        // image already at 32 bits is returned without conversion.
        return image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    }
}

QImage charger(const QString& fichier) {
    const QString extension = QFileInfo(fichier).suffix().toLower();
    const QByteArray format = extension == u"jpg" || extension == u"jpeg" ? QByteArrayLiteral("jpeg")
                              : extension == u"png"                       ? QByteArrayLiteral("png")
                                                                          : QByteArrayLiteral("bmp");
    QImageReader lecteur(fichier, format);
    lecteur.setDecideFormatFromContent(false);
    const QImage image = lecteur.read();
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Impossible de lire l'image \"%1\" !").arg(fichier));
    // The decoder may give a 24-bit bitmap back as a 32-bit image, so the stored depth is read
    // from the file itself.
    return profondeurSource(image, format, format == "bmp" ? bitsBmp(fichier) : 0);
}

std::mutex g_mutexRepEtat;
QString g_repEtat;

} // namespace

// =============================================================================================
// Picture cache

QImage TListeImages::LImages(const QString& Fichier) {
    // The lock stays held while the file is loaded, so two threads asking for the same new picture
    // load it once; the others wait meanwhile.
    const std::lock_guard verrou(mutex_);
    const qsizetype i = Index.indexOf(Fichier);
    if (i >= 0)
        return images_[static_cast<size_t>(i)];
    // An exception leaves here before either list has grown. Index and images_ must stay the same
    // length, since a position found in one is used in the other.
    QImage image = charger(Fichier);
    Index << Fichier;
    images_.push_back(image);
    return image;
}

void TListeImages::ToutSupprimer() {
    const std::lock_guard verrou(mutex_);
    // Pictures already handed out remain usable: QImage shares its pixels by reference count.
    Index.clear();
    images_.clear();
}

int TListeImages::Count() const {
    const std::lock_guard verrou(mutex_);
    return static_cast<int>(images_.size());
}

TListeImages& ListeImages() {
    static TListeImages liste;
    return liste;
}

// =============================================================================================
// Drawing

void DessinerBitmapTransparent(QPainter& Canvas, const QImage& Bitmap, const QRect& Rect) {
    const bool huitBits = Bitmap.format() == QImage::Format_Indexed8;
    // A null image has depth 0 and raises here too, whereas DessinerBitmapDIB ignores it.
    if (!huitBits && Bitmap.depth() != 24)
        throw EInvalidGraphic(QStringLiteral("Seuls les bitmaps 8bits et 24bits sont gérés !"));
    if (Bitmap.width() <= 0 || Bitmap.height() <= 0)
        return;
    const QList<QRgb> palette = huitBits ? Bitmap.colorTable() : QList<QRgb>();
    // Other 24-bit layouts are brought to red, green, blue byte order, which couleur relies on.
    const QImage pixels = huitBits ? Bitmap : Bitmap.convertToFormat(QImage::Format_RGB888);
    // Rect's right and bottom are exclusive, as the fill's.
    const double sx = double(Rect.width()) / Bitmap.width();
    const double sy = double(Rect.height()) / Bitmap.height();
    const auto couleur = [&](const uchar* ligne, int x) -> QRgb {
        if (huitBits) {
            const int index = ligne[x];
            // An index beyond the palette is drawn black; the alpha of palette entries is forced
            // to opaque.
            return index < palette.size() ? palette[index] | 0xFF000000u : qRgb(0, 0, 0);
        }
        return qRgb(ligne[3 * x], ligne[3 * x + 1], ligne[3 * x + 2]);
    };
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* ligne = pixels.constScanLine(y);
        const int haut = static_cast<int>(std::nearbyint(Rect.top() + y * sy));
        const int bas = static_cast<int>(std::nearbyint(haut + sy));
        for (int x = 0; x < pixels.width();) {
            const QRgb c = couleur(ligne, x);
            int n = 1;
            // Neighbouring pixels of one colour become a single rectangle. For a 100-pixel-wide
            // picture in a 200-pixel-wide Rect, sx is 2: a run of 5 pixels at x = 10 starts 20
            // pixels from the left edge and is 10 wide.
            while (x + n < pixels.width() && couleur(ligne, x + n) == c)
                ++n;
            if ((c & 0xFFFFFFu) != 0xFFFFFFu) {
                const int gauche = static_cast<int>(std::nearbyint(Rect.left() + x * sx));
                const int droite = gauche + static_cast<int>(ArrondirEntierProche(n * sx));
                // QRect built from two points includes both corners, hence the -1 on the exclusive
                // right and bottom.
                Canvas.fillRect(QRect(QPoint(gauche, haut), QPoint(droite - 1, bas - 1)), QColor(c));
            }
            x += n;
        }
    }
}

void DessinerBitmapDIB(QPainter& Canvas, const QImage& Bitmap, const QRect& Rect, bool Transparent) {
    if (Bitmap.isNull() || Rect.isEmpty())
        return;
    QImage image = Bitmap;
    if (Transparent) {
        // ARGB32 gives each pixel an alpha, so that 0 means fully transparent. The work is done on
        // a copy, leaving the caller's (often cached) picture intact.
        image = Bitmap.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Exact white alone is dropped: a pixel of value FEFEFE is still drawn.
            for (int x = 0; x < image.width(); ++x)
                if ((ligne[x] & 0xFFFFFFu) == 0xFFFFFFu)
                    ligne[x] = 0;
        }
    }
    Canvas.save();
    Canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    Canvas.drawImage(QRectF(Rect), image);
    Canvas.restore();
}

// =============================================================================================
// Conversions

int CmEnPixels(float x) {
    // An exact half goes to the even neighbour under the default rounding mode.
    return static_cast<int>(std::nearbyint(PixelsParPouceEcran * double(x) / 2.54));
}

QString SupprimerEspaces(const QString& Texte) {
    QString r;
    r.reserve(Texte.size());
    // Ordinary, no-break and narrow no-break spaces go, so "1 234,50" becomes "1234,50"; tabs are
    // kept.
    for (const QChar c : Texte)
        if (c != u' ' && c != QChar(0x00A0) && c != QChar(0x202F))
            r += c;
    return r.isEmpty() ? QStringLiteral("0") : r;
}

float DistancePoints(QPoint a, QPoint b) {
    // Widened before subtracting and squaring: a gap of 50,000 pixels squared is 2,500,000,000,
    // beyond a 32-bit int.
    const qint64 dx = qint64(a.x()) - b.x(), dy = qint64(a.y()) - b.y();
    return static_cast<float>(std::sqrt(double(dx * dx + dy * dy)));
}

bool PointsEgaux(QPoint a, QPoint b) {
    return a == b;
}

QString RaccourcirChemin(const QString& Chemin) {
    if (Chemin.size() <= 30)
        return Chemin;
    const qsizetype dernier = std::max(Chemin.lastIndexOf(u'\\'), Chemin.lastIndexOf(u'/'));
    if (dernier < 0)
        return Chemin;
    // The last component is kept whole, so a long file name can still give more than 30
    // characters.
    return Chemin.left(2) + Chemin[dernier] + QStringLiteral("...") + Chemin.mid(dernier);
}

// =============================================================================================
// Pictures of documents

QImage BitmapFichierOle(const QString& Fichier) {
    return ImagePremierePage(Fichier);
}

QImage CopierFeuilleExcelEnImage(const QString& Classeur, bool, QImage* Image) {
    QImage image = ImagePremierePage(Classeur);
    // Skipped when ImagePremierePage raises, so the caller's image then keeps its former content.
    if (Image)
        *Image = image;
    return image;
}

// =============================================================================================
// Report folder and start-up

QString RepEtatCDE() {
    const std::lock_guard verrou(g_mutexRepEtat);
    // The copy is made while the lock is held, so a concurrent DefinirRepEtatCDE cannot change the
    // text during it.
    return g_repEtat;
}

void DefinirRepEtatCDE(const QString& Repertoire) {
    const std::lock_guard verrou(g_mutexRepEtat);
    g_repEtat = Repertoire;
}

void DemarrerUtilsCDE() {
    CrochetsEnvironnement().RepertoireEtatsCharge = DefinirRepEtatCDE;
}

void ArreterUtilsCDE() {
    // The hook goes first, so that an environment load coming later cannot fill the folder again
    // after it has been emptied.
    CrochetsEnvironnement().RepertoireEtatsCharge = nullptr;
    ListeImages().ToutSupprimer();
    DefinirRepEtatCDE(QString());
}
