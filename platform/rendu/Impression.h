// Print devices of the platform: one destination over a QPainter canvas (a system printer
// reached through CUPS, or any other device a test puts in its place), the platform's printer
// object with the process's current one, and the printer wrapper through which rich text prints.
#pragma once
#include <QtCore/QMargins>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class QPageLayout;
class QPainter;
class QPdfWriter;
class QPrinter;
class QTextDocument;

enum class TOrientationImpression { poPortrait, poLandscape };

// Geometry of a printer's page in device pixels, as the printer reports it: the whole sheet, the
// offset of its printable area from the sheet's top-left corner, the resolution and the size of
// the printable area.
struct TGeometrieImpression {
    int LargeurPhysique = 0;
    int HauteurPhysique = 0;
    int DecalageX = 0;
    int DecalageY = 0;
    int PixelsParPouceX = 0;
    int PixelsParPouceY = 0;
    int LargeurImprimable = 0;
    int HauteurImprimable = 0;
    bool operator==(const TGeometrieImpression&) const = default;
};

// The geometry of a page layout at a resolution: the layout's full page is the sheet and its
// margins are the unprintable border.
TGeometrieImpression GeometrieDepuisMiseEnPage(const QPageLayout& MiseEnPage, int PixelsParPouceX,
                                               int PixelsParPouceY);

// A destination of print jobs. Between BeginDoc and EndDoc (or Abort) Canvas() draws on the
// current page in device pixels, the origin at the printable area's corner.
class TPeripheriqueImpression {
public:
    virtual ~TPeripheriqueImpression() = default;
    virtual void BeginDoc(TOrientationImpression Orientation, const QString& Titre) = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Ends the running job without output.
    virtual void Abort() = 0;
    virtual bool Printing() const = 0;
    // True when the last job was aborted (until the next BeginDoc).
    virtual bool Aborted() const = 0;
    // The running job's canvas; null outside a job.
    virtual QPainter* Canvas() = 0;
    virtual TGeometrieImpression Geometrie(TOrientationImpression Orientation) const = 0;
    // Choice of printer; a device without a choice has none of its own, one copy.
    virtual QStringList Imprimantes() const { return {}; }
    virtual int IndexImprimante() const { return -1; }
    virtual void DefinirIndexImprimante(int) {}
    virtual int Copies() const { return 1; }
    virtual void DefinirCopies(int) {}
    // Device, driver and port of the chosen printer.
    virtual QString Device() const { return {}; }
    virtual QString Driver() const { return {}; }
    virtual QString Port() const { return {}; }
};

// The system's printers through Qt and CUPS (the server CUPS_SERVER names, else the local one):
// the default printer at creation. A job is drawn into a PDF file of the private temporary folder
// with the printer's page and margins, and given to CUPS at EndDoc, so that an aborted job never
// reaches the printer. A job that cannot start or be sent (no printer, printer refused) raises
// Exception with a French message naming the printer.
class TPeripheriqueImprimante final : public TPeripheriqueImpression {
public:
    TPeripheriqueImprimante();
    ~TPeripheriqueImprimante() override;
    void BeginDoc(TOrientationImpression Orientation, const QString& Titre) override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override;
    bool Aborted() const override { return abandonne_; }
    QPainter* Canvas() override;
    TGeometrieImpression Geometrie(TOrientationImpression Orientation) const override;
    QStringList Imprimantes() const override;
    int IndexImprimante() const override;
    void DefinirIndexImprimante(int Index) override;
    int Copies() const override;
    void DefinirCopies(int Nombre) override;
    QString Device() const override;
    QString Driver() const override;
    QString Port() const override;
    QPrinter& Imprimante() { return *imprimante_; }

private:
    void terminerTravail();
    std::unique_ptr<QPrinter> imprimante_;
    std::unique_ptr<QPdfWriter> travail_;
    std::unique_ptr<QPainter> canevas_;
    QString fichierTravail_, titre_;
    bool abandonne_ = false;
};

// The platform's printer object: title, orientation and copies of the next job over a device.
class TImprimanteSysteme {
public:
    // Without a device, the system's printers.
    explicit TImprimanteSysteme(std::unique_ptr<TPeripheriqueImpression> Peripherique = nullptr);
    virtual ~TImprimanteSysteme();
    TImprimanteSysteme(const TImprimanteSysteme&) = delete;
    TImprimanteSysteme& operator=(const TImprimanteSysteme&) = delete;

    QString Title() const { return titre_; }
    void SetTitle(const QString& Titre) { titre_ = Titre; }
    TOrientationImpression Orientation() const { return orientation_; }
    void SetOrientation(TOrientationImpression Orientation) { orientation_ = Orientation; }
    int Copies() const { return peripherique_->Copies(); }
    void SetCopies(int Nombre) { peripherique_->DefinirCopies(Nombre); }
    QStringList Printers() const { return peripherique_->Imprimantes(); }
    int PrinterIndex() const { return peripherique_->IndexImprimante(); }
    void SetPrinterIndex(int Index) { peripherique_->DefinirIndexImprimante(Index); }
    // Device, driver and port of the chosen printer; SetPrinter chooses the printer whose name is
    // Device (unknown names change nothing).
    void GetPrinter(QString& Device, QString& Driver, QString& Port) const;
    void SetPrinter(const QString& Device);

    void BeginDoc();
    void NewPage() { peripherique_->NewPage(); }
    void EndDoc() { peripherique_->EndDoc(); }
    void Abort() { peripherique_->Abort(); }
    bool Printing() const { return peripherique_->Printing(); }
    bool Aborted() const { return peripherique_->Aborted(); }
    QPainter* Canvas() { return peripherique_->Canvas(); }
    // Printable area of the current orientation, device pixels.
    int PageWidth() const { return Geometrie().LargeurImprimable; }
    int PageHeight() const { return Geometrie().HauteurImprimable; }
    TGeometrieImpression Geometrie() const { return peripherique_->Geometrie(orientation_); }
    TPeripheriqueImpression& Peripherique() { return *peripherique_; }

private:
    std::unique_ptr<TPeripheriqueImpression> peripherique_;
    QString titre_;
    TOrientationImpression orientation_ = TOrientationImpression::poPortrait;
};

// The process's current printer object: the platform's own, created on first use, until a unit
// installs its own. DefinirImprimanteCourante returns the previous one (null for the platform's
// own); null puts the platform's own back.
TImprimanteSysteme& ImprimanteCourante();
TImprimanteSysteme* DefinirImprimanteCourante(TImprimanteSysteme* Imprimante);

// The printer wrapper of rich-text printing: every operation goes to a printer the owner
// chooses. The default wrapper runs on the current printer object.
class TWPPrinterWrapper {
public:
    virtual ~TWPPrinterWrapper() = default;
    virtual void SetTitle(const QString& Titre) = 0;
    virtual QString GetTitle() const = 0;
    virtual QPainter* GetCanvas() = 0;
    virtual int GetCopies() const = 0;
    virtual void SetCopies(int Nombre) = 0;
    virtual void GetPrinter(QString& Device, QString& Driver, QString& Port) const = 0;
    virtual void SetPrinter(const QString& Device) = 0;
    virtual bool Printing() const = 0;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // The sheet around the page and the page's offset on it (device pixels). By default the page
    // is the whole sheet.
    virtual TGeometrieImpression Geometrie() const;
    virtual bool Aborted() const = 0;
    virtual void NewPage() = 0;
    virtual void BeginDoc() = 0;
    virtual void EndDoc() = 0;
};

// The installed wrapper; DefinirWrapperImpression returns the previous one (null: the default).
TWPPrinterWrapper& WrapperImpression();
TWPPrinterWrapper* DefinirWrapperImpression(TWPPrinterWrapper* Wrapper);

// Fills the page-number and page-count fields (the codec's ProprieteChampRTF, "PAGE" and
// "NUMPAGES") of a document laid out on pages (its page size set): each page-number field shows
// the page its line stands on, each page-count field the number of pages. Hidden fields are left
// alone. Filling can move lines (a longer number), so the layout is read again until it holds.
void RemplirChampsPages(QTextDocument& Document);

// Prints a rich text through a wrapper: BeginDoc, the text laid out on the wrapper's page and
// drawn page by page (NewPage between two pages), EndDoc. Nothing else opens a job. The page-number
// and page-count fields show their page's values (RemplirChampsPages). Margins in millimetres,
// when given, are measured from the sheet's edges, as the preview shows them, and are never
// narrower than the sheet's unprintable border; without them the text fills the wrapper's page.
void ImprimerTexteRiche(const QTextDocument& Document, TWPPrinterWrapper& Wrapper,
                        const QMarginsF& MargesMm = QMarginsF());
