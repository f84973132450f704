// The banded report engine of the editions: a report (QuickRep) made of bands (page header, page
// footer, detail band over a dataset, strings band, child bands) that hold printable controls
// (label, expression, shape, system data, data-bound text, picture). Preparing a report lays its
// bands out page by page into recorded pages (QPicture, whole sheet, 96-dpi pixels), which then
// print onto a print device or into a PDF at the paper size, or feed an export filter with every
// text drawn.
//
// Units: control and band geometry in screen pixels (PixelsParPouceEcran); margins in
// millimetres; custom paper in tenths of a millimetre. Text is measured through MesureTexte(), so
// that tests lay out with fixed metrics. Main thread only.
//
// Ownership: the report owns its bands, a band its controls. Handlers are plain callables; a
// handler that raises ends the preparation, which then leaves no page behind.
#pragma once
#include "platform/rendu/Impression.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPicture;
class QPrinter;
class TMemDataSet;
class TWPPDFPrinter;
class QuickRep;
class TQRCustomBand;

// The lines a text control prints: the text's own lines, each broken at blanks into lines of at
// most Largeur pixels when WordWrap is set (a word wider than that is cut at characters).
QStringList LignesTexteRapport(const QFont& Police, const QString& Texte, int Largeur, bool WordWrap);
// The same with the width of each line.
void DecouperLignes(const QFont& Police, const QString& Texte, int Largeur, bool WordWrap,
                    QStringList& Lignes, QList<int>& Largeurs);

// ---------------------------------------------------------------------------------------------
// Controls

class TQRPrintable;
// Before-print handler of a control: PrintIt false leaves the control out of this band.
using TQRControlBeforePrint = std::function<void(TQRPrintable& Sender, bool& PrintIt)>;

// Base of the printable controls: a rectangle of its band in pixels, a font, a colour and an
// alignment. A control prints when it is enabled, visible and its handler lets it.
class TQRPrintable {
public:
    TQRPrintable();
    virtual ~TQRPrintable();
    TQRPrintable(const TQRPrintable&) = delete;
    TQRPrintable& operator=(const TQRPrintable&) = delete;

    QString Name;
    int Left = 0;
    int Top = 0;
    int Width = 65;
    int Height = 17;
    QFont Font;
    QColor Color = Qt::black; // colour of the text, or of the pen of a shape
    bool Enabled = true;
    bool Visible = true;

    // Horizontal alignment of the text in the control.
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment Alignment) { alignment_ = Alignment; }

    TQRCustomBand* Parent() const { return parent_; }
    QuickRep* Report() const;
    // Draws the control after the others of its band.
    void BringToFront();

    bool HasBeforePrint() const { return bool(beforePrint_); }
    void SetBeforePrint(TQRControlBeforePrint Handler) { beforePrint_ = std::move(Handler); }
    const TQRControlBeforePrint& BeforePrint() const { return beforePrint_; }

private:
    friend class TQRCustomBand;
    TQRCustomBand* parent_ = nullptr;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    TQRControlBeforePrint beforePrint_;
};

// A control that prints text. AutoSize gives a one-line text its measured width (keeping the
// right edge of a right-aligned text and the centre of a centred one); WordWrap breaks the text
// into lines of the control's width; AutoStretch lets the control grow downwards to hold all
// its lines, and its band with it.
class TQRCustomLabel : public TQRPrintable {
public:
    bool AutoSize = true;
    bool AutoStretch = false;
    bool WordWrap = false;
    // The text the control prints now.
    virtual QString TexteImprime() const = 0;
};

class TQRLabel : public TQRCustomLabel {
public:
    QString Caption() const { return caption_; }
    void SetCaption(const QString& Caption) { caption_ = Caption; }
    QString TexteImprime() const override { return caption_; }

private:
    QString caption_;
};

// An expression: the name of a strings band of the report gives that band's current line; a text
// between single quotes gives the text; anything else prints as it is written.
class TQRExpr : public TQRCustomLabel {
public:
    QString Expression;
    QString TexteImprime() const override;
};

enum TQRSysDataType { qrsDate, qrsTime, qrsDateTime, qrsPageNumber };

// System data: Text followed by the date or time of the preparation, or the page number.
class TQRSysData : public TQRCustomLabel {
public:
    TQRSysDataType Data = qrsDate;
    QString Text;
    QString TexteImprime() const override;
};

// The display text of a field of a dataset's current record (empty without dataset, when it is
// closed or the field is unknown).
class TQRDBText : public TQRCustomLabel {
public:
    TMemDataSet* DataSet = nullptr;
    QString DataField;
    QString TexteImprime() const override;
};

enum TQRShapeType { qrsRectangle, qrsHorLine, qrsVertLine };

// A shape: a rectangle of the control, or a line across its middle.
class TQRShape : public TQRPrintable {
public:
    TQRShapeType Shape = qrsRectangle;
    int PenWidth = 1;
    QColor BrushColor; // invalid: not filled
};

// A picture drawn at the control's size (Stretch) or at its own size from the corner.
class TQRImage : public TQRPrintable {
public:
    QImage Picture;
    bool Stretch = false;
};

// ---------------------------------------------------------------------------------------------
// Bands

enum TQRBandType { rbPageHeader, rbDetail, rbPageFooter, rbChild, rbStrings };

// Edges of a band's frame.
struct TQRFrame {
    bool DrawTop = false;
    bool DrawBottom = false;
    bool DrawLeft = false;
    bool DrawRight = false;
    QColor Color = Qt::black;
    int Width = 1;
};

using TQRBandBeforePrint = std::function<void(TQRCustomBand& Sender, bool& PrintBand)>;
using TQRBandAfterPrint = std::function<void(TQRCustomBand& Sender, bool BandPrinted)>;

class TQRChildBand;

// A band: the full width between the margins, Height pixels at least. Its before-print handler
// may skip it (its child with it); its after-print handler runs after it, BandPrinted telling
// whether it went on the page, and may ask the report for a new page (QuickRep::NewPage).
class TQRCustomBand {
public:
    TQRCustomBand(TQRBandType Type, const QString& Name);
    virtual ~TQRCustomBand();
    TQRCustomBand(const TQRCustomBand&) = delete;
    TQRCustomBand& operator=(const TQRCustomBand&) = delete;

    QString Name;
    // Place of the band on the report's design (pixels from its top); the layout does not use it.
    int Top = 0;
    int Height = 40;
    bool Enabled = true;
    TQRFrame Frame;

    TQRBandType BandType() const { return type_; }
    QuickRep* ParentReport() const { return report_; }

    // Adds a control of kind T named Name; the band owns it.
    template <class T> T* Ajouter(const QString& Name) {
        auto controle = std::make_unique<T>();
        controle->Name = Name;
        return static_cast<T*>(Ajouter(std::move(controle)));
    }
    TQRPrintable* Ajouter(std::unique_ptr<TQRPrintable> Controle);
    const std::vector<std::unique_ptr<TQRPrintable>>& Controles() const { return controles_; }

    // The child band printed right after this one (null: none).
    TQRChildBand* ChildBand() const { return child_; }

    bool HasBeforePrint() const { return bool(beforePrint_); }
    void SetBeforePrint(TQRBandBeforePrint Handler) { beforePrint_ = std::move(Handler); }
    const TQRBandBeforePrint& BeforePrint() const { return beforePrint_; }
    void SetAfterPrint(TQRBandAfterPrint Handler) { afterPrint_ = std::move(Handler); }
    const TQRBandAfterPrint& AfterPrint() const { return afterPrint_; }

private:
    friend class QuickRep;
    friend class TQRChildBand;
    friend class TQRPrintable;
    TQRBandType type_;
    QuickRep* report_ = nullptr;
    TQRChildBand* child_ = nullptr;
    std::vector<std::unique_ptr<TQRPrintable>> controles_;
    TQRBandBeforePrint beforePrint_;
    TQRBandAfterPrint afterPrint_;
};

// Page header, page footer or detail band.
class TQRBand : public TQRCustomBand {
public:
    TQRBand(TQRBandType Type, const QString& Name) : TQRCustomBand(Type, Name) {}
};

class TQRChildBand : public TQRCustomBand {
public:
    explicit TQRChildBand(const QString& Name) : TQRCustomBand(rbChild, Name) {}
    TQRCustomBand* ParentBand() const { return parentBand_; }

private:
    friend class QuickRep;
    TQRCustomBand* parentBand_ = nullptr;
};

// One band per line of Items, printed after the detail bands (its master is the report). Index is
// the line being printed (-1 outside printing); Item() is that line.
class TQRStringsBand : public TQRCustomBand {
public:
    explicit TQRStringsBand(const QString& Name) : TQRCustomBand(rbStrings, Name) {}
    QStringList Items;
    int Index() const { return index_; }
    QString Item() const { return index_ >= 0 && index_ < Items.size() ? Items.at(index_) : QString(); }

private:
    friend class QuickRep;
    int index_ = -1;
};

// ---------------------------------------------------------------------------------------------
// Export filters

// Receives every text of the prepared pages: Start, then for each page NewPage, the page's texts
// in drawing order and EndPage, then Finish. Positions and sizes in screen pixels from the
// sheet's top-left corner; X, Y is the top-left corner of the drawn text.
class TQRExportFilter {
public:
    explicit TQRExportFilter(const QString& FileName = QString()) : FileName(FileName) {}
    virtual ~TQRExportFilter() = default;
    QString FileName;
    virtual void Start(int PaperWidth, int PaperHeight, const QFont& Font) = 0;
    virtual void NewPage() = 0;
    virtual void TextOut(double X, double Y, const QFont& Font, const QColor& BGColor,
                         Qt::Alignment Alignment, const QString& Text) = 0;
    virtual void EndPage() = 0;
    virtual void Finish() = 0;
};

// ---------------------------------------------------------------------------------------------
// Report

enum TQRPaperSize { A4, Custom };

struct TQRPage {
    TQRPaperSize PaperSize = A4;
    int Width = 2100;  // tenths of a millimetre (Custom), portrait
    int Length = 2970; // tenths of a millimetre (Custom), portrait
    TOrientationImpression Orientation = TOrientationImpression::poPortrait;
    double LeftMargin = 10; // millimetres
    double RightMargin = 10;
    double TopMargin = 10;
    double BottomMargin = 10;
};

struct TQROptions {
    bool FirstPageHeader = true; // page header on the first page
    bool LastPageFooter = true;  // page footer on the last page
};

// The prepared pages and the report's own printer settings: printer index, copies, first and
// last page to print (0: from the first, to the last), and a printer object for the settings
// copied from another printer, made on first use.
class TQRPrinter {
public:
    TQRPrinter();
    ~TQRPrinter();
    TQRPrinter(const TQRPrinter&) = delete;
    TQRPrinter& operator=(const TQRPrinter&) = delete;

    int PageCount() const;
    // Page n, from 1.
    const QPicture& Page(int Numero) const;
    // Frees the pages.
    void Cleanup();

    int PrinterIndex = -1;
    int Copies = 1;
    int FirstPage = 0;
    int LastPage = 0;
    // The printer object of the report's settings, made when missing.
    QPrinter& Imprimante();
    bool ImprimantePreparee() const { return bool(imprimante_); }

private:
    friend class QuickRep;
    std::vector<QPicture> pages_;
    std::unique_ptr<QPrinter> imprimante_;
};

class QuickRep {
public:
    explicit QuickRep(const QString& Name = QStringLiteral("QuickRep1"));
    ~QuickRep();
    QuickRep(const QuickRep&) = delete;
    QuickRep& operator=(const QuickRep&) = delete;

    QString Name;
    QString ReportTitle;
    TQRPage Page;
    TQROptions Options;
    bool PrintIfEmpty = true;
    // Records of the detail bands (null: the detail bands do not print).
    TMemDataSet* DataSet = nullptr;
    // Default font of the report, given to the export filters.
    QFont Font;

    // Adds a band (page header, detail or page footer); the report owns it.
    TQRBand* AjouterBande(TQRBandType Type, const QString& Name);
    TQRStringsBand* AjouterStringsBand(const QString& Name);
    TQRChildBand* AjouterEnfant(TQRCustomBand& Parent, const QString& Name);
    const std::vector<std::unique_ptr<TQRCustomBand>>& Bandes() const { return bandes_; }

    // Controls of every band, in band order.
    QList<TQRPrintable*> Controles() const;
    // Controls whose name begins with Prefixe (case ignored).
    QList<TQRPrintable*> ControlesCommencantPar(const QString& Prefixe) const;
    template <class T> QList<T*> ControlesDeType() const {
        QList<T*> resultat;
        for (TQRPrintable* c : Controles())
            if (auto* t = dynamic_cast<T*>(c))
                resultat.append(t);
        return resultat;
    }
    TQRCustomBand* ChercherBande(const QString& Name) const;

    // Paper and margins in screen pixels.
    QSize TaillePapier() const;
    QRect ZoneImprimable() const;

    // Before-print handler of the report, run at the start of each preparation (PrintReport false
    // prepares nothing); after-print handler, run after each printing or PDF.
    std::function<void(QuickRep& Sender, bool& PrintReport)> BeforePrint;
    std::function<void(QuickRep& Sender)> AfterPrint;
    // Notifications during preparation: a page is complete (its number), progress in percent.
    std::function<void(int PageNumber)> OnPageAvailable;
    std::function<void(int Percent)> OnProgress;

    // Lays the report out into pages; the previous pages are freed first. When a handler raises,
    // the pages are freed and the exception goes on. A handler that prepares the report again
    // raises Exception.
    void Prepare();
    bool Prepared() const { return prepare_; }
    TQRPrinter& QRPrinter() { return printer_; }
    const TQRPrinter& QRPrinter() const { return printer_; }
    int PageCount() const { return printer_.PageCount(); }
    // Number of the page being prepared.
    int PageNumber() const { return pageNumber_; }
    // Date and time of the current preparation.
    QDateTime DateImpression() const { return dateImpression_; }

    // Starts a new page before the next band (from an after-print handler).
    void NewPage();

    // Prints the prepared pages (prepares them first when needed) onto Imprimante: the report's
    // printer index when set, its first and last page, its copies (made by the device when it
    // takes them, else drawn one after the other), the report's orientation and title. A failure
    // aborts the job and goes on.
    void Print(TImprimanteSysteme& Imprimante);
    // Onto the report's printer: into its PDF file when it prints to PDF, else onto the current
    // printer object.
    void Print();
    // Writes the prepared pages (preparing them when needed) into a PDF file, each page at the
    // paper's size.
    void ExportPDF(const QString& Fichier);
    // Adds the prepared pages (preparing them when needed) to a started PDF document, each page
    // at the paper's size, as the preview shows it.
    void EcrirePagesPDF(TWPPDFPrinter& Pdf);
    // Prepares the report again with the filter fed with every text.
    void ExportToFilter(TQRExportFilter& Filtre);

    // The strings band being printed (for expressions naming it).
    TQRStringsBand* StringsBandCourante(const QString& Nom) const;

private:
    struct TPreparation;
    TQRCustomBand* ajouter(std::unique_ptr<TQRCustomBand> Bande);
    void preparer(TQRExportFilter* Filtre);

    std::vector<std::unique_ptr<TQRCustomBand>> bandes_;
    TQRPrinter printer_;
    bool prepare_ = false;
    bool enPreparation_ = false;
    bool nouvellePageDemandee_ = false;
    int pageNumber_ = 0;
    QDateTime dateImpression_;
    friend struct TPreparation;
};
