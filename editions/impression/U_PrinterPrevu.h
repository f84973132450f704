// The preview print target: the target of the previews and of page-by-page picture files.
//
// Recording mode (BeginDoc without viewer): the caller draws each page on Canvas() (a picture
// recorder of LargeurPage x HauteurPage pixels at 96 per inch, the origin at the page's corner);
// every finished page is kept in memory. Viewer mode (BeginDoc with a PDF viewer): the pages are
// those of the viewer's document, each turned into a picture when it is selected, the orientation
// following the page's shape. A preview window moves through PageNumber and hears of each move
// through SurChangementDePage, whose handler may still draw on the page through Canvas().
//
// States: mpReady -> BeginDoc -> mpBusy -> NewPage* -> EndDoc -> mpFinished -> (CleanUp, the
// next BeginDoc or destruction) -> mpReady. Calls made in the wrong state do nothing.
//
// Pages are saved as SVG files (the platform has no enhanced metafiles): SauverEtatEMF writes
// <base>_pg<n>.svg for each page. The clipboard receives the page as PNG and SVG.
#pragma once
#include "editions/impression/U_MoteurImpression.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <vector>

class QByteArray;
class QPainter;
class QPicture;
class TVisualisateurPDF;

enum TPrinterPrevuStatus { mpReady, mpBusy, mpFinished };

class TPrinterPrevu : public TCiblePrevu {
public:
    TPrinterPrevu();
    ~TPrinterPrevu() override;
    TPrinterPrevu(const TPrinterPrevu&) = delete;
    TPrinterPrevu& operator=(const TPrinterPrevu&) = delete;

    // Portrait: 748 x 1078 pixels, landscape 1078 x 748; both wastes 5 mm (19 pixels at 96 per
    // inch); the totals add twice the waste.
    TOrientationImpression Orientation() const { return orientation_; }
    void SetOrientation(TOrientationImpression Orientation) override;
    bool Canceled() const { return cancel_; }
    // The painter of the page being recorded, or of the page a page-change handler may draw
    // on; null otherwise.
    QPainter* Canvas() const { return canvas_; }
    int LeftWaste = 0;
    int TopWaste = 0;
    int TotalLargeurPage = 0;
    int TotalHauteurPage = 0;
    // Shows the preview (see Preview).
    std::function<void()> OnPreview;
    // Called after each change of page (also when the number asked was out of range).
    std::function<void(TPrinterPrevu& Sender)> SurChangementDePage;
    // The page selected by PageNumber; null before the first selection.
    const QPicture* Page() const { return page_; }
    int HauteurPage() const { return hauteurPage_; }
    int LargeurPage() const { return largeurPage_; }
    int PageCount() const { return pageCount_; }
    TPrinterPrevuStatus Status() const { return status_; }
    int Resolution() const { return resolution_; }
    int PageNumber() const { return pageNumber_; }
    // Selects page Numero of a finished document (1..PageCount; other numbers keep the page),
    // then tells SurChangementDePage.
    void SetPageNumber(int Numero);

    // Begins a document: recording without viewer, else over the viewer's document. A finished
    // document is cleaned up first; a document being recorded is left alone (the call does
    // nothing). Clears SurChangementDePage and the cancel request.
    void BeginDoc() override { BeginDoc(nullptr); }
    void BeginDoc(TVisualisateurPDF* VisualisateurPDF);
    void NewPage() override;
    void EndDoc() override;
    // Frees the pages of a finished document.
    void CleanUp();

    // Writes the selected page as an SVG file of that name; a file that cannot be written raises
    // EInOutError. Nothing without a page.
    void SauverPageEMF(const QString& NomFichier);
    // Writes every page under NomFichier + "_pg" + n + ".svg" and selects the page that was
    // selected again; nothing for a document without pages.
    void SauverEtatEMF(const QString& NomFichier);
    // The selected page on the clipboard as PNG and SVG.
    void CopierPageDansClipBoard();
    // Calls OnPreview; without it shows "Aucun écran de prévisualisation n'a été défini !".
    void Preview();
    void Cancel() { cancel_ = true; }

private:
    void commencerPage();
    void fermerPage();
    QByteArray svgPage() const;

    QPainter* canvas_ = nullptr;
    std::unique_ptr<QPainter> peintre_;
    std::unique_ptr<QPicture> metaFile_; // being recorded, or the page taken from the viewer
    QPicture* page_ = nullptr;
    std::vector<std::unique_ptr<QPicture>> metaList_;
    // A viewer freed while its document is shown leaves the pages empty.
    QPointer<TVisualisateurPDF> wpView_;
    bool modeVisualisateur_ = false;
    int pageCount_ = 0;
    int hauteurPage_ = 0;
    int largeurPage_ = 0;
    int pageNumber_ = 0;
    int resolution_ = 96;
    bool cancel_ = false;
    TPrinterPrevuStatus status_ = mpReady;
    TOrientationImpression orientation_ = TOrientationImpression::poPortrait;
};

// The process-wide targets, made by the editions' start-up: the shown one (diPrevu, diEMF) and
// the silent one (diNeant). Raise EMoteurImpression outside their life.
TPrinterPrevu& PrinterPrevu();
TPrinterPrevu& PrinterPrevuNeant();
// Makes the two targets and gives them to the engine (the shown one first); a second call does
// nothing. The release takes them back from the engine and frees them.
void CreerCiblesPrevu();
void LibererCiblesPrevu();
