/*
 * Draws print jobs and hands them to CUPS, and prints rich text page by page. The device paints a
 * job into a temporary PDF shaped like the chosen printer's page; EndDoc submits that file, while
 * Abort just deletes it. Two process-wide slots hold a current printer object and a current
 * wrapper, with built-in defaults when a slot is null. Rich text goes through the wrapper, which
 * by default forwards to the current printer object, which forwards to its device. An active
 * painter is what marks a job as running, so the canvas exists between BeginDoc and EndDoc or
 * Abort.
 */
#include "platform/rendu/Impression.h"

#include "platform/CodecRTF.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "platform/rendu/Dessin.h"

#include <cups/cups.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextLayout>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <algorithm>
#include <cmath>

// Rounds the page's edges one by one. For instance, a 595 point wide sheet at 600 pixels per inch
// gives 595 * 600 / 72 = 4958.33, stored as 4958.
TGeometrieImpression GeometrieDepuisMiseEnPage(const QPageLayout& MiseEnPage, int PixelsParPouceX,
                                               int PixelsParPouceY) {
    // Points to device pixels on each axis (QPageLayout's own pixel rectangles use one resolution).
    const auto x = [&](qreal points) { return int(std::lround(points * PixelsParPouceX / 72.0)); };
    const auto y = [&](qreal points) { return int(std::lround(points * PixelsParPouceY / 72.0)); };
    const QRectF page = MiseEnPage.fullRect(QPageLayout::Point);
    const QRectF imprimable = MiseEnPage.paintRect(QPageLayout::Point);
    TGeometrieImpression g;
    g.LargeurPhysique = x(page.width());
    g.HauteurPhysique = y(page.height());
    g.DecalageX = x(imprimable.left());
    g.DecalageY = y(imprimable.top());
    g.PixelsParPouceX = PixelsParPouceX;
    g.PixelsParPouceY = PixelsParPouceY;
    // The size is the difference of two rounded edges, so offset plus size falls exactly on the
    // rounded far edge. At 600 pixels per inch, edges at 12 and 583 points become 100 and 4858,
    // hence a width of 4758.
    g.LargeurImprimable = x(imprimable.right()) - g.DecalageX;
    g.HauteurImprimable = y(imprimable.bottom()) - g.DecalageY;
    return g;
}

// =============================================================================================
// System printers

namespace {
QPageLayout::Orientation OrientationQt(TOrientationImpression o) {
    return o == TOrientationImpression::poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}
} // namespace

// The name stays empty when the system has no printer at all; construction still succeeds, and
// BeginDoc is where that state is refused.
TPeripheriqueImprimante::TPeripheriqueImprimante()
    : imprimante_(std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution)) {
    if (imprimante_->printerName().isEmpty()) {
        // No default printer: the first one, when there is any.
        const QStringList noms = QPrinterInfo::availablePrinterNames();
        if (!noms.isEmpty())
            imprimante_->setPrinterName(noms.first());
    }
}

// A job still open is dropped rather than sent, which also deletes its work file.
TPeripheriqueImprimante::~TPeripheriqueImprimante() {
    if (Printing())
        Abort();
}

namespace {
[[noreturn]] void ImpressionImpossible(const QString& imprimante, const QString& detail = QString()) {
    QString message = QStringLiteral("Impression impossible sur l'imprimante \"%1\" !").arg(imprimante);
    if (!detail.isEmpty())
        message += QStringLiteral(" (") + detail + QLatin1Char(')');
    throw Exception(message);
}
} // namespace

// Prepares the work file, then the PDF writer on it, then the painter. canevas_ is filled last, so
// a failure at an earlier step leaves Printing() false.
void TPeripheriqueImprimante::BeginDoc(TOrientationImpression Orientation, const QString& Titre) {
    if (Printing())
        throw Exception(QStringLiteral("Une impression est déjà en cours !"));
    // Cleared before the checks below, so Aborted() forgets the previous job even when this one
    // cannot start.
    abandonne_ = false;
    const QString nom = imprimante_->printerName();
    // A QPrinter set to write PDF has no native queue to receive the job, so it is refused like a
    // missing name.
    if (nom.isEmpty() || imprimante_->outputFormat() != QPrinter::NativeFormat)
        throw Exception(QStringLiteral("Aucune imprimante n'est installée !"));
    imprimante_->setPageOrientation(OrientationQt(Orientation));
    imprimante_->setDocName(Titre);
    const QString dossier = RepertoireTemporairePrive();
    QTemporaryFile fichier((dossier.isEmpty() ? QDir::tempPath() : dossier) +
                           QStringLiteral("/impressionXXXXXX.pdf"));
    // The QTemporaryFile object dies with this function, but its file must last until the job
    // ends; terminerTravail deletes it instead.
    fichier.setAutoRemove(false);
    if (!fichier.open())
        ImpressionImpossible(nom);
    // Recorded before the painter starts, so that terminerTravail can find the file if begin()
    // fails.
    fichierTravail_ = fichier.fileName();
    fichier.close();
    titre_ = Titre;
    // The printer's page, margins and resolution: the canvas is the one the printer would give.
    travail_ = std::make_unique<QPdfWriter>(fichierTravail_);
    travail_->setResolution(imprimante_->resolution());
    travail_->setPageLayout(imprimante_->pageLayout());
    travail_->setTitle(Titre);
    auto canevas = std::make_unique<QPainter>();
    // Resolution and page layout are set above because begin() opens the first page with them.
    if (!canevas->begin(travail_.get())) {
        terminerTravail();
        ImpressionImpossible(nom);
    }
    canevas_ = std::move(canevas);
}

// Common end of a job, whether sent, aborted or failed at its start. The painter goes before the
// writer it paints on, and the file goes last, once nothing writes to it. Each step tolerates a
// part that is absent or already ended, as after EndDoc has closed the painter.
void TPeripheriqueImprimante::terminerTravail() {
    if (canevas_ && canevas_->isActive())
        canevas_->end();
    canevas_.reset();
    travail_.reset();
    if (!fichierTravail_.isEmpty())
        QFile::remove(fichierTravail_);
    fichierTravail_.clear();
}

// Outside a job this does nothing; a page refused by the PDF writer raises the exception.
void TPeripheriqueImprimante::NewPage() {
    if (Printing() && !travail_->newPage())
        ImpressionImpossible(imprimante_->printerName());
}

void TPeripheriqueImprimante::EndDoc() {
    if (!Printing())
        return;
    // Ending the painter completes the PDF, which must happen before CUPS reads the file. From
    // here on Printing() is false, so later steps must not rely on it.
    canevas_->end();
    const QString nom = imprimante_->printerName();
    // The document goes to the queue as it is: the printer's filters turn the PDF into its language.
    cups_option_t* options = nullptr;
    // The work file holds one copy, so the count travels as a job option. cupsAddOption may
    // reallocate the array and returns its new size, hence the address of options and the
    // reassigned count.
    int nbOptions = 0;
    nbOptions = cupsAddOption("copies", QByteArray::number(imprimante_->copyCount()).constData(), nbOptions,
                              &options);
    // The result is the job number, or 0 on failure. CUPS has received the file's contents when
    // the call returns, so the file can be deleted afterwards.
    const int travail =
        cupsPrintFile(nom.toUtf8().constData(), QFile::encodeName(fichierTravail_).constData(),
                      titre_.toUtf8().constData(), nbOptions, options);
    cupsFreeOptions(nbOptions, options);
    // The CUPS error text is copied before the clean-up, and the clean-up runs before the
    // exception, so a refused job leaves no file behind.
    const QString detail = travail == 0 ? QString::fromUtf8(cupsLastErrorString()) : QString();
    terminerTravail();
    if (travail == 0)
        ImpressionImpossible(nom, detail);
}

// The flag is raised just for a job that was running; calling this outside a job leaves Aborted()
// unchanged.
void TPeripheriqueImprimante::Abort() {
    if (!Printing())
        return;
    abandonne_ = true;
    terminerTravail();
}

// Derived from the painter instead of a separate flag, so ending the painter is enough to end the
// job's running state.
bool TPeripheriqueImprimante::Printing() const {
    return canevas_ && canevas_->isActive();
}

QPainter* TPeripheriqueImprimante::Canvas() {
    return Printing() ? canevas_.get() : nullptr;
}

// Turns a copy of the layout, so asking for another orientation does not change the printer's own
// setting.
TGeometrieImpression TPeripheriqueImprimante::Geometrie(TOrientationImpression Orientation) const {
    QPageLayout mise = imprimante_->pageLayout();
    mise.setOrientation(OrientationQt(Orientation));
    return GeometrieDepuisMiseEnPage(mise, imprimante_->resolution(), imprimante_->resolution());
}

QStringList TPeripheriqueImprimante::Imprimantes() const {
    return QPrinterInfo::availablePrinterNames();
}

// Gives -1 when the chosen name is not in the list, for example when there is no printer.
int TPeripheriqueImprimante::IndexImprimante() const {
    return int(Imprimantes().indexOf(imprimante_->printerName()));
}

// Refused during a job: the work file has this printer's page and resolution, and EndDoc reads the
// printer's name only when sending. An index outside the list is ignored.
void TPeripheriqueImprimante::DefinirIndexImprimante(int Index) {
    const QStringList noms = Imprimantes();
    if (Index >= 0 && Index < noms.size() && !Printing())
        imprimante_->setPrinterName(noms.at(Index));
}

int TPeripheriqueImprimante::Copies() const {
    return imprimante_->copyCount();
}

// Counts below 1 are ignored, as are changes during a job, since EndDoc reads the count when it
// sends.
void TPeripheriqueImprimante::DefinirCopies(int Nombre) {
    if (Nombre >= 1 && !Printing())
        imprimante_->setCopyCount(Nombre);
}

QString TPeripheriqueImprimante::Device() const {
    return imprimante_->printerName();
}

// The make and model serve as the driver's name, and the location serves as the port below.
QString TPeripheriqueImprimante::Driver() const {
    return QPrinterInfo::printerInfo(imprimante_->printerName()).makeAndModel();
}

QString TPeripheriqueImprimante::Port() const {
    return QPrinterInfo::printerInfo(imprimante_->printerName()).location();
}

// =============================================================================================
// The platform's printer object

TImprimanteSysteme::TImprimanteSysteme(std::unique_ptr<TPeripheriqueImpression> Peripherique)
    : peripherique_(Peripherique ? std::move(Peripherique) : std::make_unique<TPeripheriqueImprimante>()) {}

TImprimanteSysteme::~TImprimanteSysteme() = default;

void TImprimanteSysteme::GetPrinter(QString& Device, QString& Driver, QString& Port) const {
    Device = peripherique_->Device();
    Driver = peripherique_->Driver();
    Port = peripherique_->Port();
}

void TImprimanteSysteme::SetPrinter(const QString& Device) {
    const int index = int(peripherique_->Imprimantes().indexOf(Device));
    if (index >= 0)
        peripherique_->DefinirIndexImprimante(index);
}

// The device receives title and orientation as they stand now. A later SetTitle is not passed on
// to the running job, whereas PageWidth and PageHeight follow a new orientation at once.
void TImprimanteSysteme::BeginDoc() {
    peripherique_->BeginDoc(orientation_, titre_);
}

namespace {
// Returns the slot itself by reference, so the getter and the setter share one pointer,
// initialised on first use whatever the order of static construction.
TImprimanteSysteme*& ImprimanteInstallee() {
    static TImprimanteSysteme* imprimante = nullptr;
    return imprimante;
}
} // namespace

TImprimanteSysteme& ImprimanteCourante() {
    if (TImprimanteSysteme* p = ImprimanteInstallee())
        return *p;
    static TImprimanteSysteme propre;
    return propre;
}

// The slot does not own the object: the caller keeps it alive while installed, and can pass the
// returned pointer back to restore the earlier state.
TImprimanteSysteme* DefinirImprimanteCourante(TImprimanteSysteme* Imprimante) {
    TImprimanteSysteme* precedente = ImprimanteInstallee();
    ImprimanteInstallee() = Imprimante;
    return precedente;
}

// =============================================================================================
// Rich-text printing

TGeometrieImpression TWPPrinterWrapper::Geometrie() const {
    // Offsets and resolution stay 0: the page begins at the sheet's corner, and no resolution is
    // known here.
    TGeometrieImpression g;
    g.LargeurPhysique = g.LargeurImprimable = PageWidth();
    g.HauteurPhysique = g.HauteurImprimable = PageHeight();
    return g;
}

namespace {
// Holds no printer of its own. Each call asks ImprimanteCourante() again, so a printer object
// installed later is used from the next call on.
class TWrapperDefaut final : public TWPPrinterWrapper {
public:
    void SetTitle(const QString& Titre) override { ImprimanteCourante().SetTitle(Titre); }
    QString GetTitle() const override { return ImprimanteCourante().Title(); }
    QPainter* GetCanvas() override { return ImprimanteCourante().Canvas(); }
    int GetCopies() const override { return ImprimanteCourante().Copies(); }
    void SetCopies(int Nombre) override { ImprimanteCourante().SetCopies(Nombre); }
    void GetPrinter(QString& Device, QString& Driver, QString& Port) const override {
        ImprimanteCourante().GetPrinter(Device, Driver, Port);
    }
    void SetPrinter(const QString& Device) override { ImprimanteCourante().SetPrinter(Device); }
    bool Printing() const override { return ImprimanteCourante().Printing(); }
    int PageWidth() const override { return ImprimanteCourante().PageWidth(); }
    int PageHeight() const override { return ImprimanteCourante().PageHeight(); }
    TGeometrieImpression Geometrie() const override { return ImprimanteCourante().Geometrie(); }
    bool Aborted() const override { return ImprimanteCourante().Aborted(); }
    void NewPage() override { ImprimanteCourante().NewPage(); }
    void BeginDoc() override { ImprimanteCourante().BeginDoc(); }
    void EndDoc() override { ImprimanteCourante().EndDoc(); }
};

TWPPrinterWrapper*& WrapperInstalle() {
    static TWPPrinterWrapper* wrapper = nullptr;
    return wrapper;
}
} // namespace

TWPPrinterWrapper& WrapperImpression() {
    if (TWPPrinterWrapper* w = WrapperInstalle())
        return *w;
    static TWrapperDefaut defaut;
    return defaut;
}

// As with the printer object, the pointer is borrowed, and passing null brings TWrapperDefaut
// back.
TWPPrinterWrapper* DefinirWrapperImpression(TWPPrinterWrapper* Wrapper) {
    TWPPrinterWrapper* precedent = WrapperInstalle();
    WrapperInstalle() = Wrapper;
    return precedent;
}

void RemplirChampsPages(QTextDocument& Document) {
    // One replacement to make. They are gathered first and applied after the walk, because editing
    // the text would upset the block and fragment iterators.
    struct Champ {
        int debut, longueur;
        QString texte;
        QTextCharFormat format;
    };
    // Three readings at most: a number one digit longer moves a line at most once more.
    for (int lecture = 0; lecture < 3; ++lecture) {
        // Without a page height there are no pages to number, and the division below would have no
        // meaning.
        const qreal hauteur = Document.pageSize().height();
        if (hauteur <= 0)
            return;
        const int pages = std::max(1, Document.pageCount());
        QAbstractTextDocumentLayout* mise = Document.documentLayout();
        QList<Champ> champs;
        for (QTextBlock bloc = Document.begin(); bloc.isValid(); bloc = bloc.next()) {
            for (auto it = bloc.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const QTextCharFormat format = f.charFormat();
                const QString nom = format.property(ProprieteChampRTF).toString();
                if (nom.isEmpty() || format.property(ProprieteTexteMasque).toBool())
                    continue;
                int valeur = pages;
                if (nom == QLatin1String("PAGE")) {
                    // The middle of the field's line: the layout never lets a line cross a page.
                    qreal y = mise->blockBoundingRect(bloc).top();
                    if (const QTextLayout* l = bloc.layout()) {
                        // Fragment positions count from the document's start, while the layout
                        // expects them from the block's start.
                        const QTextLine ligne = l->lineForTextPosition(f.position() - bloc.position());
                        if (ligne.isValid())
                            y += ligne.y() + ligne.height() / 2;
                    }
                    // Pages are stacked vertically in layout coordinates: with a height of 1000, y
                    // = 2350 gives int(2.35) + 1 = page 3. The clamp keeps the result between 1
                    // and the page count.
                    valeur = std::clamp(int(y / hauteur) + 1, 1, pages);
                } else if (nom != QLatin1String("NUMPAGES")) {
                    continue;
                }
                const QString texte = QString::number(valeur);
                // Fields already showing the right value are skipped, so a pass that finds nothing
                // to change ends the loop.
                if (f.text() != texte)
                    champs.append({f.position(), f.length(), texte, format});
            }
        }
        if (champs.isEmpty())
            return;
        // The edit block groups the replacements, so the layout is updated once for the set.
        QTextCursor c(&Document);
        c.beginEditBlock();
        // From the end, so that the positions read stay right.
        for (auto it = champs.crbegin(); it != champs.crend(); ++it) {
            c.setPosition(it->debut);
            c.setPosition(it->debut + it->longueur, QTextCursor::KeepAnchor);
            // The format carries the field's name, so putting it back lets the next pass recognise
            // the field.
            c.insertText(it->texte, it->format);
        }
        c.endEditBlock();
    }
}

void ImprimerTexteRiche(const QTextDocument& Document, TWPPrinterWrapper& Wrapper,
                        const QMarginsF& MargesMm) {
    Wrapper.BeginDoc();
    QPainter* canevas = Wrapper.GetCanvas();
    // The job has just been opened, so it is closed before leaving without a page.
    if (!canevas) {
        Wrapper.EndDoc();
        return;
    }
    // The text laid out as the preview lays it out, in the application's pixels, on pages of the
    // wrapper's size or, with margins, of the whole sheet; then drawn scaled to the device, the
    // sheet's corner where the printer puts it.
    std::unique_ptr<QTextDocument> copie(Document.clone());
    // Device pixels per layout pixel. With a value of 6.25, a printable width of 4800 device
    // pixels becomes a page 768 wide.
    const qreal echelle = EchelleQt(*canevas->device());
    QSizeF page = QSizeF(Wrapper.PageWidth(), Wrapper.PageHeight()) / echelle;
    QPointF coin;
    if (!MargesMm.isNull()) {
        const TGeometrieImpression g = Wrapper.Geometrie();
        page = QSizeF(g.LargeurPhysique, g.HauteurPhysique) / echelle;
        coin = QPointF(g.DecalageX, g.DecalageY) / echelle;
        // Layout pixels per millimetre: 600 dots per inch with a scale of 6.25 gives 96 / 25.4,
        // about 3.78.
        const qreal parMm = canevas->device()->logicalDpiY() / echelle / 25.4;
        // Takes the larger of the wanted margin and the unprintable border. At that scale, 5 mm is
        // about 18.9 but a border of 150 device pixels is 24, so 24 is used; a negative border
        // counts as 0.
        const auto marge = [&](qreal mm, int bord) {
            return std::max(mm * parMm, std::max(0, bord) / echelle);
        };
        QTextFrameFormat cadre = copie->rootFrame()->frameFormat();
        cadre.setLeftMargin(marge(MargesMm.left(), g.DecalageX));
        // The right border is what the sheet has left after the left offset and the printable
        // width: 4958 - 4758 - 100 = 100.
        cadre.setRightMargin(marge(MargesMm.right(), g.LargeurPhysique - g.LargeurImprimable - g.DecalageX));
        cadre.setTopMargin(marge(MargesMm.top(), g.DecalageY));
        cadre.setBottomMargin(
            marge(MargesMm.bottom(), g.HauteurPhysique - g.HauteurImprimable - g.DecalageY));
        copie->rootFrame()->setFrameFormat(cadre);
    }
    // The page size comes before the fields, since RemplirChampsPages returns at once without one,
    // and the pages are counted after it because longer numbers can move lines.
    copie->setPageSize(page);
    RemplirChampsPages(*copie);
    const int pages = std::max(1, copie->pageCount());
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            Wrapper.NewPage();
        // The canvas is asked for again on each page, because an abort between pages takes it
        // away; the loop then leaves without EndDoc.
        QPainter* p = Wrapper.GetCanvas();
        if (!p || Wrapper.Aborted())
            return;
        p->save();
        // Page i occupies its own band of the tall layout: with a height of 1000, i = 2 covers
        // 2000 to 3000.
        const QRectF zone(0, i * page.height(), page.width(), page.height());
        // Points are shifted first and scaled second. With a scale of 6.25, a corner offset of 16
        // and a page height of 1000, y = 1100 on the second page becomes (1100 - 16 - 1000) * 6.25
        // = 525 device pixels.
        p->scale(echelle, echelle);
        p->translate(-coin.x(), -coin.y() - zone.top());
        // Set after the transform, so the band is read in layout coordinates and neighbouring
        // pages stay out.
        p->setClipRect(zone);
        QAbstractTextDocumentLayout::PaintContext contexte;
        contexte.clip = zone;
        copie->documentLayout()->draw(p, contexte);
        // Without this, the scale and shift would pile up on the next page.
        p->restore();
    }
    Wrapper.EndDoc();
}
