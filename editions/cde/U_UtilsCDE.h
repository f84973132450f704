// Toolbox of the sheet engine: the process-wide picture cache, two ways of drawing a picture into
// a rectangle, pictures of documents and workbooks, and small conversions on texts, points and
// lengths.
//
// Pictures are QImage (usable off the GUI thread: sheets print from worker threads) and keep the
// depth of their source: a BMP as stored (8-bit paletted, 24-bit...), JPEG 24-bit, PNG 8-bit when
// paletted, 24-bit without alpha, 32-bit with alpha.
#pragma once
#include "platform/Exception.h"
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <mutex>
#include <vector>

class QPainter;

// A picture that cannot be read or drawn.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// Cache of pictures by file name (compared with regard to case: another spelling loads the file
// again). Nothing leaves it except through ToutSupprimer. Guarded by a lock.
class TListeImages {
public:
    // The picture of the file, loaded on first use by its extension (".jpg"/".jpeg" JPEG, ".png"
    // PNG, anything else a Windows bitmap). A file that cannot be read raises EInvalidGraphic and
    // nothing is kept. The same file name gives the same picture (same cacheKey()).
    QImage LImages(const QString& Fichier);
    QImage Images(const QString& Fichier) { return LImages(Fichier); }
    void ToutSupprimer();
    int Count() const;

private:
    mutable std::mutex mutex_;
    QStringList Index;
    std::vector<QImage> images_;
};
// The process-wide cache.
TListeImages& ListeImages();

// Draws the picture scaled into Rect, run of pixels by run of pixels, leaving white out (pictures
// marked transparent on the printer, so that white prints as paper). Only 8-bit paletted and 24-bit
// pictures: others raise EInvalidGraphic "Seuls les bitmaps 8bits et 24bits sont gérés !".
void DessinerBitmapTransparent(QPainter& Canvas, const QImage& Bitmap, const QRect& Rect);
// Stretches the whole picture into Rect (nearest pixel); with Transparent, white pixels leave the
// destination as it was (the rule that also holds on PDF and printer devices).
void DessinerBitmapDIB(QPainter& Canvas, const QImage& Bitmap, const QRect& Rect, bool Transparent);

// Length in centimetres as screen pixels, rounded (1 cm is 38 pixels).
int CmEnPixels(float x);
// The text without blanks (spaces, no-break spaces); "0" when nothing is left.
QString SupprimerEspaces(const QString& Texte);
float DistancePoints(QPoint a, QPoint b);
bool PointsEgaux(QPoint a, QPoint b);
// Short form of a long path for window titles: up to 30 characters unchanged; otherwise the first
// two characters, the last separator ("\" or "/", whichever comes last), "..." and the tail from
// that separator on: C:\Users\Compta\Documents\Etats\bilan.cde gives C:\...\bilan.cde. A long
// text without separator comes back unchanged.
QString RaccourcirChemin(const QString& Chemin);

// Picture of the first page of a document (any document the office layer converts, or a PDF).
// Raises EOffice or EDocumentPDF.
QImage BitmapFichierOle(const QString& Fichier);
// Picture of a workbook's sheet: the first page of the workbook converted to PDF, which prints
// the used range of its sheet. Given Image receives it too. No clipboard is used.
QImage CopierFeuilleExcelEnImage(const QString& Classeur, bool PlageUtilisee, QImage* Image = nullptr);

// The sheet engine's copy of the report folder: empty at start-up, set when the environment is
// loaded from the registry or a central record (not from an environment file).
QString RepEtatCDE();
void DefinirRepEtatCDE(const QString& Repertoire);

// Start-up and shut-down of the sheet utilities (called by the editions' start-up): the report folder
// hook of the environment loading; shut-down empties the cache and the copy.
void DemarrerUtilsCDE();
void ArreterUtilsCDE();
