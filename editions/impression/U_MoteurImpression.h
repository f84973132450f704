// The process-wide print objects of the editions and the small print engine through which the
// sheet engine sends its pages to a destination: the application printer with its margins, the
// PDF target that writes pages of either orientation with bookmarks, the wrapper through which
// rich text prints into the application printer, the engine's exception and the three routines
// that begin a document, start a page and end it on a destination.
#pragma once
#include "platform/Exception.h"
#include "platform/rendu/Impression.h"
#include "platform/rendu/ImpressionPDF.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <memory>

enum TDestinationImpression { diNeant, diImprimante, diFichiers, diFenModif, diPrevu, diEMF, diPDF };

enum TCodeErreur {
    ceOk,
    ceMauvaisFormat,
    ceOuvertureImpossible,
    ceLectureImpossible,
    ceEcritureImpossible,
    ceFichierEndommage,
    ceGenerationImpossible,
    ceRubriqueNonTrouvee,
    ceErreurCommentaires,
    ceErreurFormatCommentaires,
    ceRienAImprimer,
    ceNumEtatIncorrect,
    ceErreurFormatage,
    ceErreurBDD,
    ceCompressionImpossible,
    ceDecompressionImpossible,
    ceInteractionImpossible,
    ceQRNonMultiThread,
    ceAutreErreur
};

// Error of the print engine: its message is the code's French text around the given text.
class EMoteurImpression : public Exception {
public:
    EMoteurImpression(TCodeErreur Code, const QString& Texte);
    TCodeErreur CodeErreur() const { return FCodeErreur; }

private:
    TCodeErreur FCodeErreur;
};

// Message of a code with its text (the text is left out where the code's message has no place).
QString MessageMoteurImpression(TCodeErreur Code, const QString& Texte);

// The printable page in device pixels from the printable area's origin.
struct TInfosMargesImp {
    QRect Page;      // Left, Top, Right, Bottom
    int Largeur = 0; // Right - Left
    int Hauteur = 0; // Bottom - Top
    bool operator==(const TInfosMargesImp&) const = default;
};

// Page of a printer that keeps at least 6 mm from each edge of the sheet: no margin is added
// where the unprintable border is already wider.
TInfosMargesImp CalculerMargesImp(const TGeometrieImpression& Geometrie);

// The application printer.
class TImprimante : public TImprimanteSysteme {
public:
    using TImprimanteSysteme::BeginDoc;
    using TImprimanteSysteme::TImprimanteSysteme;
    // Aborts a running job, sets the orientation, computes the margins, then begins the job
    // titled NomSpool.
    void BeginDoc(TOrientationImpression Orientation, const QString& NomSpool);
    const TInfosMargesImp& InfosMargesImp() const { return FInfosMargesImp; }

private:
    TInfosMargesImp FInfosMargesImp;
};

// The PDF target: pages of a sheet (748 x 1078 screen pixels, portrait or landscape) inside a
// margin, and bookmarks. Created with the process's PDF owner password, the outline panel shown
// and the producer entry; flate compression unless the command line holds "/COMPRESSPDF-".
class TWPPDFPrinterOrientable : public TWPPDFPrinter {
public:
    TWPPDFPrinterOrientable();
    TOrientationImpression Orientation() const { return FOrientation; }
    void SetOrientation(TOrientationImpression Orientation) { FOrientation = Orientation; }
    int LargeurPageEnCours() const { return FLargeurPageEnCours; }
    int HauteurPageEnCours() const { return FHauteurPageEnCours; }
    int Marge() const { return FMarge; }
    // Starts a page of the current orientation.
    void DebutPage();
    // A bookmark at (1, 1) of the current page and a first-level outline entry pointing at it.
    void CreerSignet(const QString& Nom);

private:
    TOrientationImpression FOrientation = TOrientationImpression::poPortrait;
    int FLargeurPageEnCours = 0;
    int FHauteurPageEnCours = 0;
    int FMarge = 0;
};

// Routes rich-text printing into the application printer: a job it begins itself only when the
// printer is not printing already, else the pages go into the running job.
class TSpecialPrinterWrapper : public TWPPrinterWrapper {
public:
    void SetTitle(const QString& Titre) override;
    QString GetTitle() const override;
    QPainter* GetCanvas() override;
    int GetCopies() const override;
    // Ignored while the printer is printing.
    void SetCopies(int Nombre) override;
    void GetPrinter(QString& Device, QString& Driver, QString& Port) const override;
    void SetPrinter(const QString& Device) override;
    bool Printing() const override;
    int PageWidth() const override;
    int PageHeight() const override;
    TGeometrieImpression Geometrie() const override;
    bool Aborted() const override;
    void NewPage() override;
    void BeginDoc() override;
    void EndDoc() override;

    bool ImpressionSeparee = false; // this wrapper began the job itself
};

// The preview targets as the engine drives them: the editions' start-up makes the two
// TPrinterPrevu of U_PrinterPrevu these targets.
class TCiblePrevu {
public:
    virtual ~TCiblePrevu() = default;
    virtual void SetOrientation(TOrientationImpression Orientation) = 0;
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
};
// Replaces the shown and the silent preview target (null: none, the preview destinations then
// raise).
void DefinirCiblesPrevu(TCiblePrevu* Montree, TCiblePrevu* Silencieuse);

// The process-wide objects (valid between DemarrerMoteurImpression and ArreterMoteurImpression).
TImprimante& Imprimante();
TSpecialPrinterWrapper& SpecialPrinterWrapper();

// The given PDF target, or the default one ("defaut.pdf" of the private temporary folder).
TWPPDFPrinterOrientable& ImprimantePDF(TWPPDFPrinterOrientable* Pdf);

void DebutImpression(TDestinationImpression Destination, TOrientationImpression Orientation,
                     const QString& NomSpool, TWPPDFPrinterOrientable* Pdf);
void NouvellePageImpression(TDestinationImpression Destination, TWPPDFPrinterOrientable* Pdf);
void FinImpression(TDestinationImpression Destination, TWPPDFPrinterOrientable* Pdf);

// The rectangle moved by +20 (respectively -20) pixels on both axes: stored sheet positions to
// the design window and back.
void AjouterDecalageConception(const QRect& Source, QRect& Resultat);
void RetirerDecalageConception(const QRect& Source, QRect& Resultat);

// The engine's objects (the editions' start-up makes them, see U_EnregistrementEditions): creates
// the application printer (over Peripherique, or the system's printers), the default PDF target
// and the wrapper, makes the printer the process's current one and the wrapper the rich-text one,
// and gives the PDF password hook of the foundation to the default target. Runs after the
// foundation's start-up; a second call does nothing.
void DemarrerMoteurImpression(std::unique_ptr<TPeripheriqueImpression> Peripherique = nullptr);
// Removes the hook, puts the previous printer and wrapper back and frees the engine's objects.
void ArreterMoteurImpression();
// The engine's objects exist.
bool ImpressionDemarree();
// Raises the engine's error for an object asked outside the engine's life.
[[noreturn]] void ImpressionNonDemarree();
