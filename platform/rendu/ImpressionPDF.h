// The PDF print target of the platform: pages drawn by Qt (QPdfWriter), each with its own size,
// then finished with qpdf: exact page sizes, first-level outlines from bookmarks, the outline
// panel opened, owner and user passwords, the producer entry, stream compression on or off, the
// creation and modification dates. The file is written beside its target and replaces it only
// when complete.
#pragma once
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <memory>

class QPainter;
class QPdfWriter;

// Encryption strength of a protected file.
enum class TChiffrementPDF { AES128, AES256 };

// What a protected file lets its reader do without the owner password.
struct TPermissionsPDF {
    bool Imprimer = true;
    bool ImpressionHauteQualite = true;
    bool Modifier = true;
    bool Copier = true;
    bool Annoter = true;
    bool RemplirFormulaires = true;
    bool Assembler = true;
    bool Accessibilite = true;
};

// An outline entry of the first level pointing at a position of a page (page from 0, position in
// points from the page's top-left corner).
struct TEntreeSommairePDF {
    QString Titre;
    int Page = 0;
    double X = 0;
    double Y = 0;
};

struct TOptionsFinitionPDF {
    QList<QSizeF> TaillesPages; // exact size of each page in points (empty: as drawn)
    QList<TEntreeSommairePDF> Sommaire;
    bool AfficherSommaire = false; // the reader opens with the outline panel shown
    QString MotDePasseProprietaire;
    QString MotDePasseUtilisateur;
    TChiffrementPDF Chiffrement = TChiffrementPDF::AES128;
    TPermissionsPDF Permissions;
    bool ModePDFA = false; // an archive file is never encrypted
    QString Producteur;
    bool Compresser = false; // flate-compress every stream, else leave every stream plain
    QDateTime DateCreation;  // invalid: now
};

// Rewrites the PDF Source as Cible with the options: a file is encrypted when it has an owner or
// a user password and is not an archive file. The result is written to a temporary file in
// Cible's folder which then replaces Cible; on failure Cible is left as it was and Exception is
// raised with a French message naming the file. Source may be Cible.
void FinaliserPDF(const QString& Source, const QString& Cible, const TOptionsFinitionPDF& Options);

// The PDF print target: BeginDoc, then StartPage / EndPage for each page, EndDoc. Canvas() draws
// on the current page in pixels of the page's resolution. Pages are drawn into a temporary file
// of the target's folder; EndDoc finishes it into Filename.
class TWPPDFPrinter {
public:
    TWPPDFPrinter();
    virtual ~TWPPDFPrinter();
    TWPPDFPrinter(const TWPPDFPrinter&) = delete;
    TWPPDFPrinter& operator=(const TWPPDFPrinter&) = delete;

    QString Filename;
    QString Title;
    // Finishing options; the page sizes and the outlines are filled by the pages and bookmarks.
    TOptionsFinitionPDF Options;

    // Starts a document; a document already started is abandoned first. Raises Exception when
    // Filename cannot be written.
    void BeginDoc();
    // Starts a page of that size in pixels at those resolutions (the page in progress ends).
    void StartPage(int Largeur, int Hauteur, int PixelsParPouceX, int PixelsParPouceY);
    void EndPage();
    // Ends the document and writes Filename.
    void EndDoc();
    // Abandons the document: nothing is written.
    void Abort();
    bool Printing() const { return enCours_; }
    bool PageEnCours() const { return pageEnCours_; }
    QPainter* Canvas();
    // Number of pages started in this document.
    int NombrePages() const { return int(Options.TaillesPages.size()); }
    // A bookmark at a position of the current page (pixels) and a first-level outline entry
    // titled Titre pointing at the bookmark named Signet (unknown names add nothing).
    void AjouterSignet(const QString& Nom, int X, int Y);
    void AjouterEntreeSommaire(const QString& Titre, const QString& Signet);

private:
    struct TSignet {
        QString Nom;
        TEntreeSommairePDF Position;
    };
    void liberer();

    bool enCours_ = false;
    bool pageEnCours_ = false;
    QString fichierDessin_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> canevas_;
    QList<TSignet> signets_;
    int resolution_ = 0; // pixels per inch of the drawing, set by the first page
};
