/*
 * Writes a PDF in two stages: Qt draws the pages into a work file beside the target, then qpdf
 * rewrites it with exact page boxes, outline, metadata and optional encryption. The second stage
 * writes another temporary file and renames it over the target, so a failure before that leaves
 * the earlier target as it was. The calls run BeginDoc, then StartPage and EndPage for each page,
 * then EndDoc. Page sizes and outline entries gather in Options along the way. Bookmarks need an
 * open page, and an outline entry needs its bookmark to exist already.
 */
#include "platform/rendu/ImpressionPDF.h"

#include "platform/Exception.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
// qpdf's smart pointers are std::shared_ptr (the transition its headers ask to choose).
#define POINTERHOLDER_TRANSITION 4
#include <cstdio>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

namespace {
std::string Utf8(const QString& texte) {
    return texte.toStdString();
}
std::string NomFichierSysteme(const QString& chemin) {
    return QFile::encodeName(chemin).toStdString();
}

// "D:yyyyMMddHHmmss+HH'mm'" of a date.
std::string DatePDF(const QDateTime& date) {
    // The offset in whole minutes, its sign set apart because division and remainder would carry
    // it into both numbers. An offset of -12600 seconds gives -210, then 210, written -03'30'.
    const int decalage = date.offsetFromUtc() / 60;
    const int absolu = decalage < 0 ? -decalage : decalage;
    const QString texte = QStringLiteral("D:") + date.toString(QStringLiteral("yyyyMMddHHmmss")) +
                          (decalage < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                          QStringLiteral("%1'%2'")
                              .arg(absolu / 60, 2, 10, QLatin1Char('0'))
                              .arg(absolu % 60, 2, 10, QLatin1Char('0'));
    return Utf8(texte);
}

[[noreturn]] void EchecEcriture(const QString& fichier) {
    throw Exception(
        QStringLiteral("Ecriture du fichier PDF impossible (%1) !").arg(QDir::toNativeSeparators(fichier)));
}

// Builds a flat outline: siblings chained by /Prev and /Next under one root, in the order of the
// options.
void AjouterSommaire(QPDF& pdf, const std::vector<QPDFPageObjectHelper>& pages,
                     const TOptionsFinitionPDF& options) {
    QPDFObjectHandle racine = pdf.getRoot();
    // Created first because the entries name it as their parent, but tied to the document's root
    // only at the end, when at least one entry was kept.
    QPDFObjectHandle sommaire = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    sommaire.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    QPDFObjectHandle precedent;
    int nombre = 0;
    for (const TEntreeSommairePDF& e : options.Sommaire) {
        // An entry pointing outside the document is dropped, and the chain simply continues with
        // the next one.
        if (e.Page < 0 || e.Page >= int(pages.size()))
            continue;
        QPDFObjectHandle page = pages[size_t(e.Page)].getObjectHandle();
        // Entries measure Y down from the top, PDF up from the bottom: on a page 842 high, Y = 100
        // becomes 742.
        const double hauteur = page.getKey("/MediaBox").getArrayAsRectangle().ury;
        QPDFObjectHandle destination = QPDFObjectHandle::newArray();
        destination.appendItem(page);
        destination.appendItem(QPDFObjectHandle::newName("/XYZ"));
        destination.appendItem(QPDFObjectHandle::newReal(e.X, 2));
        destination.appendItem(QPDFObjectHandle::newReal(hauteur - e.Y, 2));
        // A null zoom makes the reader keep its current magnification.
        destination.appendItem(QPDFObjectHandle::newNull());
        QPDFObjectHandle entree = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        entree.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(Utf8(e.Titre)));
        entree.replaceKey("/Parent", sommaire);
        entree.replaceKey("/Dest", destination);
        // From the second kept entry on, both neighbours are linked; the first becomes the root's
        // /First.
        if (precedent.isInitialized()) {
            entree.replaceKey("/Prev", precedent);
            precedent.replaceKey("/Next", entree);
        } else {
            sommaire.replaceKey("/First", entree);
        }
        precedent = entree;
        ++nombre;
    }
    if (nombre == 0)
        return;
    sommaire.replaceKey("/Last", precedent);
    sommaire.replaceKey("/Count", QPDFObjectHandle::newInteger(nombre));
    racine.replaceKey("/Outlines", sommaire);
}

void Chiffrer(QPDFWriter& ecrivain, const TOptionsFinitionPDF& o) {
    const TPermissionsPDF& p = o.Permissions;
    // Imprimer decides first: without it printing is denied, whatever ImpressionHauteQualite says.
    const qpdf_r3_print_e impression =
        !p.Imprimer ? qpdf_r3p_none : (p.ImpressionHauteQualite ? qpdf_r3p_full : qpdf_r3p_low);
    const std::string utilisateur = Utf8(o.MotDePasseUtilisateur);
    const std::string proprietaire = Utf8(o.MotDePasseProprietaire);
    // AES256 selects revision 6 of the standard handler, and any other choice revision 4 with AES.
    // The true arguments at the end ask for encrypted metadata and, in the second call, for AES.
    if (o.Chiffrement == TChiffrementPDF::AES256)
        ecrivain.setR6EncryptionParameters(utilisateur.c_str(), proprietaire.c_str(), p.Accessibilite,
                                           p.Copier, p.Assembler, p.Annoter, p.RemplirFormulaires, p.Modifier,
                                           impression, true);
    else
        ecrivain.setR4EncryptionParametersInsecure(utilisateur.c_str(), proprietaire.c_str(), p.Accessibilite,
                                                   p.Copier, p.Assembler, p.Annoter, p.RemplirFormulaires,
                                                   p.Modifier, impression, true, true);
}
} // namespace

void FinaliserPDF(const QString& Source, const QString& Cible, const TOptionsFinitionPDF& Options) {
    // Placed in the target's folder so that the final rename stays within one file system.
    QTemporaryFile temporaire(QFileInfo(Cible).absolutePath() + QStringLiteral("/.pdfXXXXXX"));
    // Kept on until the rename has succeeded, so the early exits delete the partial file.
    temporaire.setAutoRemove(true);
    if (!temporaire.open())
        EchecEcriture(Cible);
    // Just the name is needed from here on: qpdf opens the file by itself.
    temporaire.close();
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(NomFichierSysteme(Source).c_str());
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        // Stops at the shorter of the two lists; pages without a recorded size keep the box they
        // have.
        for (size_t i = 0; i < pages.size() && i < size_t(Options.TaillesPages.size()); ++i) {
            const QSizeF taille = Options.TaillesPages.at(qsizetype(i));
            QPDFObjectHandle page = pages[i].getObjectHandle();
            const auto boite = QPDFObjectHandle::newFromRectangle(
                QPDFObjectHandle::Rectangle(0, 0, taille.width(), taille.height()));
            page.replaceKey("/MediaBox", boite);
            if (page.hasKey("/CropBox"))
                page.replaceKey("/CropBox", boite);
        }
        // Must follow the new page boxes, because the outline takes the page height from
        // /MediaBox.
        AjouterSommaire(pdf, pages, Options);
        if (Options.AfficherSommaire)
            pdf.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));

        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle infos = trailer.getKey("/Info");
        // A source without an information dictionary gets a new one, so that the entries below
        // have a place.
        if (!infos.isDictionary()) {
            infos = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", infos);
        }
        if (!Options.Producteur.isEmpty())
            infos.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(Utf8(Options.Producteur)));
        // An unset creation date means now; the modification date receives the same value.
        const QDateTime date =
            Options.DateCreation.isValid() ? Options.DateCreation : QDateTime::currentDateTime();
        infos.replaceKey("/CreationDate", QPDFObjectHandle::newString(DatePDF(date)));
        infos.replaceKey("/ModDate", QPDFObjectHandle::newString(DatePDF(date)));

        // The writer keeps the name's pointer until it writes.
        const std::string nomTemporaire = NomFichierSysteme(temporaire.fileName());
        QPDFWriter ecrivain(pdf, nomTemporaire.c_str());
        ecrivain.setCompressStreams(Options.Compresser);
        // Lets qpdf decode general-purpose filters such as Flate, so that turning compression off
        // really gives plain streams; image formats such as JPEG are left as they are.
        ecrivain.setDecodeLevel(qpdf_dl_generalized);
        // Object streams would pack objects together, so they are turned off with compression to
        // leave the objects directly readable.
        if (!Options.Compresser)
            ecrivain.setObjectStreamMode(qpdf_o_disable);
        // One password is enough to ask for encryption, but PDF/A mode takes precedence because
        // that standard forbids it.
        const bool protege =
            !Options.MotDePasseProprietaire.isEmpty() || !Options.MotDePasseUtilisateur.isEmpty();
        if (protege && !Options.ModePDFA)
            Chiffrer(ecrivain, Options);
        ecrivain.write();
    } catch (const std::exception&) {
        // Failures from qpdf are reported as one write error naming the target.
        EchecEcriture(Cible);
    }
    // The complete file replaces the target in one step.
    if (std::rename(NomFichierSysteme(temporaire.fileName()).c_str(), NomFichierSysteme(Cible).c_str()) != 0)
        EchecEcriture(Cible);
    // The file now bears the target's name, so there is nothing left to remove under the temporary
    // one.
    temporaire.setAutoRemove(false);
}

// =============================================================================================

TWPPDFPrinter::TWPPDFPrinter() = default;

TWPPDFPrinter::~TWPPDFPrinter() {
    liberer();
}

// Returns the printer to its idle state from any stage, and can be repeated. The painter ends
// before its writer is destroyed, and the work file is removed once both are gone.
void TWPPDFPrinter::liberer() {
    if (canevas_ && canevas_->isActive())
        canevas_->end();
    canevas_.reset();
    writer_.reset();
    if (!fichierDessin_.isEmpty())
        QFile::remove(fichierDessin_);
    fichierDessin_.clear();
    enCours_ = false;
    pageEnCours_ = false;
}

void TWPPDFPrinter::BeginDoc() {
    // A document left open is discarded, not finished.
    if (enCours_)
        Abort();
    if (Filename.isEmpty())
        EchecEcriture(Filename);
    QTemporaryFile dessin(QFileInfo(Filename).absolutePath() + QStringLiteral("/.pdfXXXXXX"));
    // The local object ends with this function while the file must last until liberer removes it.
    dessin.setAutoRemove(false);
    if (!dessin.open())
        EchecEcriture(Filename);
    fichierDessin_ = dessin.fileName();
    dessin.close();
    writer_ = std::make_unique<QPdfWriter>(fichierDessin_);
    writer_->setTitle(Title);
    if (Options.ModePDFA)
        writer_->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    // These two lists belong to one document and are refilled as it is drawn; the other options
    // keep the caller's values.
    Options.TaillesPages.clear();
    Options.Sommaire.clear();
    signets_.clear();
    // Zero means not chosen yet: the first StartPage fixes it.
    resolution_ = 0;
    enCours_ = true;
}

void TWPPDFPrinter::StartPage(int Largeur, int Hauteur, int PixelsParPouceX, int PixelsParPouceY) {
    if (!enCours_)
        return;
    // Qt draws a whole document at one resolution: the first page's horizontal one.
    if (resolution_ == 0) {
        resolution_ = PixelsParPouceX > 0 ? PixelsParPouceX : 72;
        writer_->setResolution(resolution_);
    }
    // The size in points uses each axis's own resolution, with 72 in place of a value that is not
    // positive: 2480 pixels at 300 per inch give 595.2 points.
    const QSizeF points(Largeur * 72.0 / (PixelsParPouceX > 0 ? PixelsParPouceX : 72),
                        Hauteur * 72.0 / (PixelsParPouceY > 0 ? PixelsParPouceY : 72));
    // The layout applies to the page about to start, so it is set before begin() or newPage().
    // Portrait leaves width and height as given, and a landscape page is simply wider than it is
    // high.
    writer_->setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                       QPageLayout::Portrait, QMarginsF()));
    // Starting the painter opens the first page, so it waits for the first StartPage; newPage()
    // serves the later ones.
    if (!canevas_) {
        canevas_ = std::make_unique<QPainter>();
        if (!canevas_->begin(writer_.get())) {
            const QString fichier = Filename;
            Abort();
            EchecEcriture(fichier);
        }
    } else {
        writer_->newPage();
    }
    // One size per started page, in page order, which is how FinaliserPDF matches them.
    Options.TaillesPages.append(points);
    pageEnCours_ = true;
}

// Just withdraws the canvas. The painter stays active, since the next page begins in StartPage.
void TWPPDFPrinter::EndPage() {
    pageEnCours_ = false;
}

QPainter* TWPPDFPrinter::Canvas() {
    return pageEnCours_ ? canevas_.get() : nullptr;
}

void TWPPDFPrinter::EndDoc() {
    if (!enCours_)
        return;
    // The painter is created by StartPage, so its absence means that no page was started.
    if (!canevas_) {
        // Not a page drawn: no file.
        const QString fichier = Filename;
        Abort();
        throw Exception(QStringLiteral("Aucune page à écrire dans le fichier PDF (%1) !")
                            .arg(QDir::toNativeSeparators(fichier)));
    }
    // The painter and then the writer are closed here so that the work file is complete before
    // FinaliserPDF reads it.
    canevas_->end();
    canevas_.reset();
    writer_.reset();
    try {
        FinaliserPDF(fichierDessin_, Filename, Options);
    } catch (...) {
        // The work file is removed on failure too, and the original exception goes on to the
        // caller.
        liberer();
        throw;
    }
    liberer();
}

void TWPPDFPrinter::Abort() {
    liberer();
}

void TWPPDFPrinter::AjouterSignet(const QString& Nom, int X, int Y) {
    if (!pageEnCours_)
        return;
    // Pixels to points at the document's resolution: at 300 per inch, 300 pixels become 72 points.
    // The division is defined because an open page implies that StartPage has set resolution_. Y
    // still counts from the top; AjouterSommaire turns it over.
    const double echelle = 72.0 / resolution_;
    signets_.append({Nom, {Nom, NombrePages() - 1, X * echelle, Y * echelle}});
}

// The first bookmark of that name wins, and an unknown name adds nothing. The position is copied,
// so several entries with different titles can share one bookmark.
void TWPPDFPrinter::AjouterEntreeSommaire(const QString& Titre, const QString& Signet) {
    for (const TSignet& s : std::as_const(signets_))
        if (s.Nom == Signet) {
            TEntreeSommairePDF e = s.Position;
            e.Titre = Titre;
            Options.Sommaire.append(e);
            return;
        }
}
