/*
 * Two libraries share the work: Qt PDF loads, measures and renders the pages, while qpdf reads the
 * file a second time just for the /Rotate entries. Ouvrir() must succeed before the page calls,
 * since they pass through verifierIndex(), which throws on a closed document. Failures reach the
 * caller as EDocumentPDF with a French message. The viewer borrows a TDocumentPDF, gives its inner
 * QPdfDocument to QPdfView and asks it for the page count whenever it moves.
 */
#include "platform/rendu/DocumentPDF.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfPageNavigator>
#include <QtWidgets/QScrollBar>
#include <cmath>
// qpdf's smart pointers are std::shared_ptr (the transition its headers ask to choose).
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>

namespace {
[[noreturn]] void Illisible(const QString& Fichier) {
    throw EDocumentPDF(QStringLiteral("Impossible de lire le fichier PDF \"%1\" !").arg(Fichier));
}

// The /Rotate of each page (inherited from the page tree), brought into 0..270.
QList<int> LireRotations(const QString& Fichier) {
    QList<int> rotations;
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(Fichier).toStdString().c_str());
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle r = page.getAttribute("/Rotate", false);
        // A missing or non-integer entry counts as 0.
        const long long degres = r.isInteger() ? r.getIntValue() : 0;
        // The added 360 makes negative angles positive and the division drops to a quarter turn:
        // -90 gives 270, 450 gives 90, 100 gives 90.
        rotations << int(((degres % 360) + 360) % 360 / 90 * 90);
    }
    return rotations;
}
} // namespace

TDocumentPDF::TDocumentPDF() : document_(std::make_unique<QPdfDocument>()) {}

// Defined here because the unique_ptr needs the complete QPdfDocument type to delete it.
TDocumentPDF::~TDocumentPDF() = default;

void TDocumentPDF::Ouvrir(const QString& Fichier) {
    Fermer();
    if (!QFileInfo(Fichier).isFile())
        Illisible(Fichier);
    if (document_->load(Fichier) != QPdfDocument::Error::None || document_->pageCount() <= 0) {
        // A file that loads with no page would otherwise stay Ready, and Ouvert() would answer
        // true after the exception.
        document_->close();
        Illisible(Fichier);
    }
    // Rotations are a supplement: when qpdf fails on a file that Qt has loaded, the document still
    // opens and Rotation() answers 0.
    try {
        rotations_ = LireRotations(Fichier);
    } catch (const std::exception&) {
        rotations_.clear();
    }
    // Set last, so a failed opening leaves the name empty, as Fermer() put it.
    fichier_ = Fichier;
}

void TDocumentPDF::Fermer() {
    document_->close();
    fichier_.clear();
    rotations_.clear();
}

bool TDocumentPDF::Ouvert() const {
    return document_->status() == QPdfDocument::Status::Ready;
}

int TDocumentPDF::NombrePages() const {
    return Ouvert() ? document_->pageCount() : 0;
}

// A closed document counts 0 pages, so each index is refused. The message numbers pages from 1:
// index 0 is reported as page 1.
void TDocumentPDF::verifierIndex(int Index) const {
    if (Index < 0 || Index >= NombrePages())
        throw EDocumentPDF(
            QStringLiteral("La page %1 du fichier PDF \"%2\" n'existe pas !").arg(Index + 1).arg(fichier_));
}

QSizeF TDocumentPDF::TaillePage(int Index) const {
    verifierIndex(Index);
    return document_->pagePointSize(Index);
}

// A page of 595 x 842 points at 96 pixels per inch gives 793 x 1123.
QSize TDocumentPDF::TaillePagePixels(int Index, double PixelsParPouce) const {
    const QSizeF points = TaillePage(Index);
    return {int(std::lround(points.width() * PixelsParPouce / 72)),
            int(std::lround(points.height() * PixelsParPouce / 72))};
}

int TDocumentPDF::Rotation(int Index) const {
    verifierIndex(Index);
    return Index < rotations_.size() ? rotations_.at(Index) : 0;
}

QImage TDocumentPDF::ImagePage(int Index, double PixelsParPouce) const {
    const QSize taille = TaillePagePixels(Index, PixelsParPouce);
    QImage image = document_->render(Index, taille);
    if (image.isNull())
        Illisible(fichier_);
    // The page on white, whatever its own background.
    QImage blanc(image.size(), QImage::Format_RGB32);
    blanc.fill(Qt::white);
    QPainter p(&blanc);
    p.drawImage(0, 0, image);
    return blanc;
}

// A target of 100 x 200 under a painter scaled by 3 is rendered at 300 x 600, then drawn back into
// the 100 x 200 rectangle, which keeps the detail. Each side is at least 1 pixel.
void TDocumentPDF::DessinerPage(int Index, QPainter& Peintre, const QRectF& Cible) const {
    verifierIndex(Index);
    // The rectangle's size on the device gives the resolution of the rendering.
    const QRectF surDevice = Peintre.transform().mapRect(Cible);
    const QSize taille(std::max(1, int(std::lround(surDevice.width()))),
                       std::max(1, int(std::lround(surDevice.height()))));
    const QImage image = document_->render(Index, taille);
    if (image.isNull())
        Illisible(fichier_);
    Peintre.drawImage(Cible, image);
}

// ---------------------------------------------------------------------------------------------

TVisualisateurPDF::TVisualisateurPDF(QWidget* Parent) : QPdfView(Parent) {
    setObjectName(QStringLiteral("VisualisateurPDF"));
    setPageMode(PageMode::SinglePage);
}

// The pointer is kept without ownership, so Document must outlive its use here; null detaches it.
// document_ is set first because AllerALaPage() reads the page count through it.
void TVisualisateurPDF::SetDocumentPDF(TDocumentPDF* Document) {
    document_ = Document;
    setDocument(Document ? &Document->Document() : nullptr);
    if (Document && Document->NombrePages() > 0)
        AllerALaPage(0);
}

int TVisualisateurPDF::PageCount() const {
    return document_ ? document_->NombrePages() : 0;
}

int TVisualisateurPDF::PageCourante() const {
    return pageNavigator()->currentPage();
}

void TVisualisateurPDF::AllerALaPage(int Index) {
    // With no page the upper bound below would be -1, which std::clamp does not allow.
    if (PageCount() == 0)
        return;
    // Clamping keeps PageSuivante() on the last page: with 5 pages, index 5 becomes 4. The current
    // zoom is passed on so that the move leaves it alone.
    pageNavigator()->jump(std::clamp(Index, 0, PageCount() - 1), QPointF(), pageNavigator()->currentZoom());
}

int TVisualisateurPDF::Zoom() const {
    return int(std::lround(zoomFactor() * 100));
}

void TVisualisateurPDF::SetZoom(int Pourcent) {
    // The factor takes effect in custom mode, so a fit mode has to be left first. A percentage of
    // 0 or less becomes 1.
    setZoomMode(ZoomMode::Custom);
    setZoomFactor(std::max(1, Pourcent) / 100.0);
}

void TVisualisateurPDF::AjusterALaPage() {
    setZoomMode(ZoomMode::FitInView);
}

void TVisualisateurPDF::AjusterALaLargeur() {
    setZoomMode(ZoomMode::FitToWidth);
}

QPoint TVisualisateurPDF::PositionDefilement() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Scroll bars cut a value to their current range, so restore the page and zoom before the
// position.
void TVisualisateurPDF::SetPositionDefilement(const QPoint& Position) {
    horizontalScrollBar()->setValue(Position.x());
    verticalScrollBar()->setValue(Position.y());
}
