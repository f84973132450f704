/*
 * Keeps a printed document in memory, one QPicture per page, or takes its pages from a PDF viewer,
 * then lets a page be chosen, saved or copied. BeginDoc, NewPage and EndDoc take status_ from
 * mpReady through mpBusy to mpFinished, and CleanUp brings it back. EndDoc selects page 1 through
 * SetPageNumber; page_ is then the page that saving and copying work on. CreerCiblesPrevu makes
 * the shown and the silent target and registers them with the print engine.
 */
#include "editions/impression/U_PrinterPrevu.h"

#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_Test.h"
#include "platform/rendu/DocumentPDF.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QScopeGuard>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtSvg/QSvgGenerator>
#include <cmath>

namespace {
// Resolution at which a viewed PDF page is kept in its picture.
constexpr double ResolutionPagePDF = 300;
} // namespace

TPrinterPrevu::TPrinterPrevu() {
    SetOrientation(TOrientationImpression::poPortrait);
}

TPrinterPrevu::~TPrinterPrevu() {
    if (status_ == mpFinished)
        CleanUp();
}

void TPrinterPrevu::SetOrientation(TOrientationImpression Orientation) {
    orientation_ = Orientation;
    const bool portrait = Orientation == TOrientationImpression::poPortrait;
    largeurPage_ = portrait ? 748 : 1078;
    hauteurPage_ = portrait ? 1078 : 748;
    // 5 mm.
    const int perte = int(std::lround(resolution_ * 0.19685039370078740));
    // The waste is a border around the sheet, in pixels. At 96 pixels per inch 5 mm make 19, so a
    // portrait page of 748 by 1078 takes 786 by 1116 in all.
    LeftWaste = TopWaste = perte;
    TotalHauteurPage = hauteurPage_ + 2 * perte;
    TotalLargeurPage = largeurPage_ + 2 * perte;
}

void TPrinterPrevu::commencerPage() {
    metaFile_ = std::make_unique<QPicture>();
    metaFile_->setBoundingRect(QRect(0, 0, largeurPage_, hauteurPage_));
    peintre_ = std::make_unique<QPainter>(metaFile_.get());
    canvas_ = peintre_.get();
}

// The painter is ended and freed before its picture moves into the list, since a QPicture must
// outlive the painter recording into it.
void TPrinterPrevu::fermerPage() {
    canvas_ = nullptr;
    if (peintre_)
        peintre_->end();
    peintre_.reset();
    if (metaFile_) {
        // The page keeps its size, whatever was drawn on it.
        metaFile_->setBoundingRect(QRect(0, 0, largeurPage_, hauteurPage_));
        metaList_.push_back(std::move(metaFile_));
    }
}

void TPrinterPrevu::BeginDoc(TVisualisateurPDF* VisualisateurPDF) {
    // The handler lasts for one document: it has to be set after BeginDoc, and it is dropped even
    // when the call then returns because a document is still being recorded.
    SurChangementDePage = nullptr;
    if (status_ == mpFinished) {
        metaFile_.reset();
        CleanUp();
    }
    if (status_ != mpReady)
        return;
    cancel_ = false;
    wpView_ = VisualisateurPDF;
    modeVisualisateur_ = VisualisateurPDF != nullptr;
    if (!modeVisualisateur_)
        commencerPage();
    status_ = mpBusy;
    pageNumber_ = 1;
    pageCount_ = modeVisualisateur_ ? VisualisateurPDF->PageCount() : 1;
}

void TPrinterPrevu::NewPage() {
    if (status_ != mpBusy)
        return;
    if (!modeVisualisateur_) {
        fermerPage();
        commencerPage();
    }
    ++pageCount_;
}

void TPrinterPrevu::EndDoc() {
    if (status_ != mpBusy)
        return;
    if (!modeVisualisateur_)
        fermerPage();
    // SetPageNumber selects a page only in the finished state, so the state changes first.
    status_ = mpFinished;
    SetPageNumber(1);
}

void TPrinterPrevu::CleanUp() {
    if (status_ != mpFinished)
        return;
    metaList_.clear();
    page_ = nullptr;
    metaFile_.reset();
    wpView_ = nullptr;
    modeVisualisateur_ = false;
    pageCount_ = 0;
    status_ = mpReady;
}

// A number out of range, or a call before EndDoc, leaves the current page as it is, yet the
// handler is still called.
void TPrinterPrevu::SetPageNumber(int Numero) {
    if (status_ == mpFinished && Numero >= 1 && Numero <= pageCount_) {
        pageNumber_ = Numero;
        if (modeVisualisateur_) {
            metaFile_.reset();
            page_ = nullptr;
            if (TDocumentPDF* document = wpView_ ? wpView_->DocumentPDF() : nullptr;
                document && document->Ouvert()) {
                // The document counts its pages from 0, hence Numero - 1. Each page sets its own
                // orientation, a square one counting as landscape.
                const QSize taille = document->TaillePagePixels(Numero - 1, resolution_);
                SetOrientation(taille.width() >= taille.height() ? TOrientationImpression::poLandscape
                                                                 : TOrientationImpression::poPortrait);
                auto image = std::make_unique<QPicture>();
                {
                    QPainter p(image.get());
                    // The image is rendered at ResolutionPagePDF but drawn into the page's size at
                    // resolution_, so it can keep more detail than that size shows.
                    p.drawImage(QRectF(QPointF(0, 0), QSizeF(taille)),
                                document->ImagePage(Numero - 1, ResolutionPagePDF));
                }
                image->setBoundingRect(QRect(QPoint(0, 0), taille));
                metaFile_ = std::move(image);
                page_ = metaFile_.get();
            }
        } else if (size_t(Numero) <= metaList_.size()) {
            page_ = metaList_[size_t(Numero - 1)].get();
        }
    }
    if (!SurChangementDePage)
        return;
    // The page is played into a new recording that the handler may still draw on.
    if (status_ == mpFinished && page_ && !canvas_) {
        // Painting on a QPicture starts its recording afresh, so the page is replayed into a new
        // one, the handler draws over it through canvas_, and the result replaces the page: what
        // the handler draws becomes part of it.
        QPicture nouvelle;
        nouvelle.setBoundingRect(page_->boundingRect());
        {
            QPainter p(&nouvelle);
            p.drawPicture(0, 0, *page_);
            canvas_ = &p;
            // Clears canvas_ even when the handler raises; it would otherwise point at a painter
            // that no longer exists.
            const auto fin = qScopeGuard([this] { canvas_ = nullptr; });
            SurChangementDePage(*this);
        }
        const QRect cadre = page_->boundingRect();
        *page_ = nouvelle;
        page_->setBoundingRect(cadre);
        return;
    }
    SurChangementDePage(*this);
}

QByteArray TPrinterPrevu::svgPage() const {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    const QRect cadre = page_->boundingRect();
    QSvgGenerator svg;
    svg.setOutputDevice(&tampon);
    svg.setSize(cadre.size());
    svg.setViewBox(QRect(QPoint(0, 0), cadre.size()));
    svg.setResolution(resolution_);
    QPainter p(&svg);
    p.drawPicture(0, 0, *page_);
    // QSvgGenerator writes its document when painting ends, so octets is complete only after this.
    p.end();
    return octets;
}

// Writes SVG, whatever the name says. The page is rendered before the file is opened and
// truncated, and the flush is tested because a write error may show only then.
void TPrinterPrevu::SauverPageEMF(const QString& NomFichier) {
    if (!page_)
        return;
    const QByteArray svg = svgPage();
    QFile f(NomFichier);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(svg) != svg.size() || !f.flush())
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier \"%1\" !").arg(NomFichier));
}

void TPrinterPrevu::SauverEtatEMF(const QString& NomFichier) {
    const int courante = pageNumber_;
    // Puts the selected page back even when a file cannot be written. With NomFichier "etat" and
    // two pages the files are etat_pg1.svg and etat_pg2.svg.
    const auto retour = qScopeGuard([&] {
        if (pageCount_ > 0)
            SetPageNumber(courante);
    });
    for (int i = 1; i <= pageCount_; ++i) {
        SetPageNumber(i);
        SauverPageEMF(NomFichier + QStringLiteral("_pg") + QString::number(i) + QStringLiteral(".svg"));
    }
}

void TPrinterPrevu::CopierPageDansClipBoard() {
    if (!page_)
        return;
    const QRect cadre = page_->boundingRect();
    QImage image(cadre.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the recording may leave parts of the page
    // unpainted.
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.drawPicture(0, 0, *page_);
    }
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    auto* donnees = new QMimeData();
    donnees->setData(QStringLiteral("image/png"), png);
    donnees->setData(QStringLiteral("image/svg+xml"), svgPage());
    donnees->setImageData(image);
    // The clipboard takes ownership of donnees, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(donnees);
}

void TPrinterPrevu::Preview() {
    if (OnPreview)
        OnPreview();
    else
        _MessageDlg(QStringLiteral("Aucun écran de prévisualisation n'a été défini !"), mtError, mbOK);
}

// =============================================================================================
// Process-wide targets

namespace {
struct TCiblesPrevu {
    std::unique_ptr<TPrinterPrevu> montree;
    std::unique_ptr<TPrinterPrevu> silencieuse;
};

TCiblesPrevu& ciblesPrevu() {
    static TCiblesPrevu cibles;
    return cibles;
}
} // namespace

TPrinterPrevu& PrinterPrevu() {
    if (!ciblesPrevu().montree)
        ImpressionNonDemarree();
    return *ciblesPrevu().montree;
}

TPrinterPrevu& PrinterPrevuNeant() {
    if (!ciblesPrevu().silencieuse)
        ImpressionNonDemarree();
    return *ciblesPrevu().silencieuse;
}

void CreerCiblesPrevu() {
    TCiblesPrevu& c = ciblesPrevu();
    if (c.montree)
        return;
    c.montree = std::make_unique<TPrinterPrevu>();
    c.silencieuse = std::make_unique<TPrinterPrevu>();
    DefinirCiblesPrevu(c.montree.get(), c.silencieuse.get());
}

void LibererCiblesPrevu() {
    TCiblesPrevu& c = ciblesPrevu();
    // The engine's pointers are withdrawn before the targets are freed; from then on the preview
    // destinations raise.
    DefinirCiblesPrevu(nullptr, nullptr);
    c.silencieuse.reset();
    c.montree.reset();
}
