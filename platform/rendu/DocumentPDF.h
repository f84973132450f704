// Reading PDF files: a document opened from a file gives its page count, each page's size as it
// shows (its rotation applied) and its rotation, draws a page into a rectangle of any painter at
// the target's resolution, and renders a page to an image. The viewer widget shows a document
// with page moves, zoom, fit to page and fit to width and keeps its scroll positions.
// Pages are numbered from 0 here.
#pragma once
#include "platform/Exception.h"

#include <QtCore/QList>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtPdfWidgets/QPdfView>
#include <memory>

class QPainter;
class QPdfDocument;
class QRectF;

// A PDF file that cannot be read: "Impossible de lire le fichier PDF "<file>" !".
class EDocumentPDF : public Exception {
public:
    using Exception::Exception;
};

class TDocumentPDF {
public:
    TDocumentPDF();
    ~TDocumentPDF();
    TDocumentPDF(const TDocumentPDF&) = delete;
    TDocumentPDF& operator=(const TDocumentPDF&) = delete;

    // Opens the file (the previous document is closed first); raises EDocumentPDF naming it when
    // it is missing, damaged, protected by a password or has no page.
    void Ouvrir(const QString& Fichier);
    void Fermer();
    bool Ouvert() const;
    QString Fichier() const { return fichier_; }

    int NombrePages() const;
    // Size in points (1/72 inch) as the page shows, its rotation applied.
    QSizeF TaillePage(int Index) const;
    // Size in pixels at a resolution, rounded.
    QSize TaillePagePixels(int Index, double PixelsParPouce) const;
    // Rotation of the page: 0, 90, 180 or 270 degrees clockwise.
    int Rotation(int Index) const;
    // Draws page Index into Cible (in the painter's coordinates), rendered at the resolution
    // the painter's device has (its pixels per inch), the page stretched to the rectangle.
    void DessinerPage(int Index, QPainter& Peintre, const QRectF& Cible) const;
    // The page rendered at a resolution on white.
    QImage ImagePage(int Index, double PixelsParPouce) const;

    QPdfDocument& Document() { return *document_; }

private:
    void verifierIndex(int Index) const;
    std::unique_ptr<QPdfDocument> document_;
    QString fichier_;
    QList<int> rotations_;
};

// The viewer of a document: one page at a time or all pages in a column, zoom in percent, fit to
// the page or to the width. The document stays its owner's.
class TVisualisateurPDF : public QPdfView {
    Q_OBJECT
public:
    explicit TVisualisateurPDF(QWidget* Parent = nullptr);

    void SetDocumentPDF(TDocumentPDF* Document);
    TDocumentPDF* DocumentPDF() const { return document_; }

    int PageCount() const;
    // Page shown, from 0; moves are brought into the document's pages.
    int PageCourante() const;
    void AllerALaPage(int Index);
    void PageSuivante() { AllerALaPage(PageCourante() + 1); }
    void PagePrecedente() { AllerALaPage(PageCourante() - 1); }

    // Zoom in percent (custom zoom); the fit modes follow the view's size.
    int Zoom() const;
    void SetZoom(int Pourcent);
    void AjusterALaPage();
    void AjusterALaLargeur();

    // Scroll positions of the bars.
    QPoint PositionDefilement() const;
    void SetPositionDefilement(const QPoint& Position);

private:
    TDocumentPDF* document_ = nullptr;
};
