// The base of the sheet components: model objects (not widgets) that paint into any QPainter, in
// the design and entry windows through their views, and print on any destination of the print
// engine, from worker threads too. Each writes and reads its fixed record of the sheet file.
//
// Positions are design-window pixels (the stored positions moved by the design offset, see
// AjouterDecalageConception); a portrait page is 748 x 1078 of them. Colours are kept as the
// sheet file stores them (0x00BBGGRR). A font's character height is its pixel size (the
// platform's negative font height, made positive).
#pragma once
#include "editions/cde/U_FichierCDE.h"
#include "editions/impression/U_MoteurImpression.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QIODevice;
class QPainter;
class TCBande;

// What a component needs of the print engine that loaded it (the sheet printing's engine
// implements it; tests use a fake).
class IImpressionCDE {
public:
    virtual ~IImpressionCDE() = default;
    // The canvas of a destination (the engine's own PDF target's for diPDF when it has one).
    virtual QPainter* CanvasDestination(TDestinationImpression Destination) = 0;
    // The PDF target the engine prints on (its own, or the default one).
    virtual TWPPDFPrinterOrientable& ImprimantePDF() = 0;
    // Printable area of the application printer, in device pixels, and its resolution.
    virtual TInfosMargesImp InfosMargesImp() const = 0;
    virtual int ResolutionImprimante() const = 0;
    // Orientation of the sheet being printed.
    virtual TOrientationImpression Orientation() const = 0;
    // The comment font of the sheet's style file; null without style file.
    virtual const TPoliceCDE* PoliceCommentaire() const { return nullptr; }
};

// Page height of the sheets in design pixels: 748 in landscape, 1078 in portrait.
int HauteurPageCDE(TOrientationImpression Orientation);

// The sheet file's colour (0x00BBGGRR) and back.
QColor CouleurCDE(quint32 Couleur);
quint32 CouleurDepuisQColor(const QColor& Couleur);
// A sheet file's font block and back (points at 96 pixels per inch).
QFont PoliceDepuisCDE(const TPoliceCDE& Police);
TPoliceCDE PoliceVersCDE(const QFont& Police, quint32 Couleur);

// The canvas of a destination from the process-wide targets: diNeant the silent preview target,
// diImprimante the application printer, diPrevu and diEMF the preview target, diPDF the default
// PDF target. Any other destination, or a target with no page running, raises
// EMoteurImpression(ceAutreErreur, "Canvas non défini pour cette destination !").
QPainter& CanvasDestination(TDestinationImpression Destination);

// The tag drawn on a component anchored to a style element in design display: "(fdp)" ...
// "(comm)"; empty for esAucun.
QString TexteMarqueStyle(TEltStyle Ancre);

// The label record every new label starts from: "#VIDE", transparent, auto-size, white
// background, left aligned, no anchor, "Times New Roman" 8 points, no style, black.
const TEnregLabel& EnregLabelDefaut();

// The pictures folder of the sheets (set when the environment is loaded; empty by default).
QString RepertoireImagesCDE();
void DefinirRepertoireImagesCDE(const QString& Repertoire);

class TCComposant {
public:
    TCComposant();
    virtual ~TCComposant();
    TCComposant(const TCComposant&) = delete;
    TCComposant& operator=(const TCComposant&) = delete;

    // ---- Bounds (Width and Height exclusive, as BoundsRect) ----
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Right() const { return FLeft + FWidth; } // first pixel after the component
    int Bottom() const { return FTop + FHeight; }
    QRect BoundsRect() const { return QRect(FLeft, FTop, FWidth, FHeight); }
    virtual void SetBounds(int Left, int Top, int Width, int Height);
    void SetBoundsRect(const QRect& Rect) { SetBounds(Rect.left(), Rect.top(), Rect.width(), Rect.height()); }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }

    // ---- What the platform's label carries ----
    bool Visible = true;
    QString Caption;
    QFont Font;
    quint32 FontColor = 0;
    quint32 Color = 0xFFFFFF; // background
    bool Transparent = false;
    bool AutoSize = false;
    quint8 Alignment = 0; // 0 left, 1 right, 2 centred

    // ---- Sheet state ----
    bool ModeConception() const { return FModeConception; }
    virtual void SetModeConception(bool Valeur) { FModeConception = Valeur; }
    TEltStyle AncreStyle = esAucun;
    TCBande* BandeMere() const { return GetBandeMere(); }
    virtual TCBande* GetBandeMere() const { return FBandeMere; }
    virtual void SetBandeMere(TCBande* Bande) { FBandeMere = Bande; }
    IImpressionCDE* ImpressionCDE = nullptr; // the engine it was loaded for, not owned
    int NumeroDePageLocal = 0;
    int Tag2 = 0;
    bool ComposantStyle = false; // comes from a style file

    // ---- Record ----
    TTypeEnreg TypeEnreg() const { return GetTypeEnreg(); }
    virtual TTypeEnreg GetTypeEnreg() const = 0;
    int TailleEnreg() const { return GetTailleEnreg(); }
    virtual int GetTailleEnreg() const;
    virtual TEnregComposant Copier() const = 0;
    virtual void Coller(const TEnregComposant& Enreg) = 0;
    // Reads the component's record of a file of that version (older layouts converted): versions
    // outside 4 to 13 raise EMoteurImpression(ceMauvaisFormat); a width or height below 5 becomes
    // 5; then ConvertirDonnees.
    void Lire(int Version, QIODevice& Fichier);
    // Writes the type byte and the record.
    void Ecrire(QIODevice& Fichier) const;
    // For versions 4 to 12: true when the component read its older record itself.
    virtual bool ConvertirFormat(int Version, QIODevice& Fichier);
    virtual void ConvertirDonnees(int Version);

    // ---- Painting and printing ----
    // Paints the component in its own coordinates (0, 0 at its top-left corner), then the style tag.
    void Paint(QPainter& Canvas);
    // Rect receives the component's rectangle on the destination (Right and Bottom the last pixels
    // inside, mapped onto the printer's printable area, moved by the PDF margin); descendants call
    // it first and then draw.
    virtual void Imprime(TDestinationImpression Destination, QRect& Rect);
    // The engine's canvas of the destination, else the process-wide one.
    QPainter& CanvasDestination(TDestinationImpression Destination);

    // The caption wrapped to Largeur for that destination: paragraphs (CR LF) wrapped each on its
    // own, a line broken after its last blank once it reaches the count of characters that fit;
    // a line without blank is not broken. Unchanged on diNeant and for an empty text.
    QString CouperLignes(TDestinationImpression Destination, int Largeur, const QFont& Police) const;
    // The font made smaller or larger, one pixel of height at a time, until the caption's longest
    // line fits Largeur + 2 (captions of more than 3 characters; others keep the font).
    QFont AjusterPoliceLargeur(int Largeur, QFont Police) const;

protected:
    // Screen painting of the class, in the component's coordinates.
    virtual void Peindre(QPainter& Canvas);
    // Whether Paint adds the style tag (in design display, with an anchor).
    virtual bool MarqueStyleVisible() const { return true; }
    void DessinerMarqueStyle(QPainter& Canvas);
    // Printable area and resolution of the application printer and the sheet's orientation:
    // the engine's, else the process-wide printer's.
    TInfosMargesImp MargesImprimante() const;
    int ResolutionImprimante() const;
    TOrientationImpression OrientationImpression() const;
    // A font as it prints on a destination: sizes are screen pixels, and the printer draws in
    // its own pixels, so there a font grows by the printer's resolution over the screen's.
    QFont PoliceImpression(TDestinationImpression Destination, QFont Police) const;
    // Bounds from a stored frame (moved by the design offset) and back.
    void CollerCadre(const TCadreCDE& Cadre);
    TCadreCDE CopierCadre() const;

private:
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FModeConception = false;
    TCBande* FBandeMere = nullptr;
};

// Draws a line of text with its top-left corner at (x, y), without clipping.
void TextOutCDE(QPainter& Canvas, int x, int y, const QString& Texte);
