// The sheet loader: turns a source into a band list and a component list plus the sheet's header.
// A source is a ".cde" sheet (plain or zipped), or an Excel workbook, a Word document or a PDF
// file, which become one page showing the document; a style file's anchored components may give
// their look (fonts, colours, pens and brushes) and their page background to the sheet.
//
// The loader never owns the lists it fills nor the components it puts there; what it does not
// keep is destroyed at once.
#pragma once
#include "editions/cde/U_ComposantCDE.h"

#include <QtCore/QString>
#include <optional>

class QIODevice;
class TListeBandes;
class TListeComposants;

// Kinds of sources, by file name (extensions compared in upper case; the first rule that matches).
enum TFormatEtat : quint8 { feInconnu, feCDE, feExcel, feWord, fePDF, feCmt, feQuickRep };
// feCDE: an extension beginning with ".CDE" (".CDEX" too); feExcel: ".XLS", ".XLSX", ".XLSM";
// feWord: ".DOC", ".DOCX"; fePDF: ".PDF"; feCmt: ".CMT"; feQuickRep: a name beginning with "*"
// (a report class).
TFormatEtat FormatFichierEtat(const QString& Fichier);
bool EstFichierCDE(const QString& Fichier);
bool EstFichierExcel(const QString& Fichier);
bool EstFichierWord(const QString& Fichier);
bool EstFichierPDF(const QString& Fichier);
bool EstFichierCMT(const QString& Fichier);
bool EstEtatQuickRep(const QString& Fichier);

// A print engine as the loader fills it: its lists, its source and style, and its header (the
// sheet printing's engine implements it).
class IImpressionCDEChargee : public IImpressionCDE {
public:
    virtual TListeComposants& Composants() = 0;
    virtual TListeBandes& Bandes() = 0;
    virtual QString FichierSource() const = 0;
    virtual QString FichierStyle() const = 0;
    virtual void SetHeader(const TEnregHeader& Header) = 0;
};

// A header whose every field is zero or empty.
TEnregHeader EnteteCDEVide();

class TChargerCDE {
public:
    TChargerCDE();

    QString Fichier;                        // the source
    QString FichierStyle;                   // empty: none
    TListeBandes* Bandes = nullptr;         // not owned
    TListeComposants* Composants = nullptr; // not owned
    const TEnregHeader& Header() const { return FHeader; }
    IImpressionCDEChargee* ImpressionCDE() const { return FImpressionCDE; }
    // The engine's lists, source and style become the loader's; each component read gets the
    // engine.
    void SetImpressionCDE(IImpressionCDEChargee* Moteur);

    // Loads the source into the lists: a missing source or style file raises
    // EMoteurImpression(ceOuvertureImpossible, <that file>) (a name beginning with "*" is not
    // tested); comment files, report classes and unknown kinds load nothing; a sheet takes the
    // style only when it has anchored components, an Excel, Word or PDF source whenever a style
    // is named. Then every band's children are rebuilt from the component list.
    void Charger();

    // Reads a sheet file (zipped or not) into the lists; true when none of its components carries
    // an anchor. Without ListeStyle the header becomes the loader's, bands go to the band list
    // (stacked again at each addition), components to the component list, except those anchored
    // as page background when a style file is named. With ListeStyle (reading a style file) the
    // header and the bands are dropped; page-background components go in front of the component
    // list, marked as style components (an OLE one only with a Document to show, which it
    // loads at fixed size), every other component goes to ListeStyle. The file is closed on every
    // path. A wrong magic raises ceMauvaisFormat, a damaged record ceFichierEndommage: the
    // components read before it stay in the lists.
    bool LireFichierCDE(const QString& NomFichier, TListeComposants* ListeStyle, const QString& Document);
    // Reads one component: its type byte, then its record. Any failure raises
    // EMoteurImpression(ceFichierEndommage) without file name.
    TCComposant* LireComposant(int Version, QIODevice& Flux);
    // An Excel, Word or PDF source: a zero header (record access, portrait), one page band, and
    // without style file one OLE component showing the whole document.
    void ChargerDocumentExterne();
    // Each anchored component takes the look of the first style component of the same anchor:
    // labels their font (the Top moved so that the text keeps its lower edge), background
    // colour and transparency; shapes their pen and brush (a rectangle rounded when the style's
    // is). Other pairs are left alone.
    void AppliquerStyle(const TListeComposants& ListeStyle);

private:
    TEnregHeader FHeader;
    IImpressionCDEChargee* FImpressionCDE = nullptr;
};

// Loads a source with its style into the lists and gives its header.
void ChargerFichierCDE(const QString& Fichier, TEnregHeader& Header, TListeBandes& Bandes,
                       const QString& FichierStyle, TListeComposants& Composants);
// Loads the engine's source and style into its lists and gives it the header.
void ChargerImpressionCDE(IImpressionCDEChargee& Moteur);
// The font of the style file's first label anchored as comment; none when it has none.
std::optional<TPoliceCDE> PoliceZoneCommentaire(const QString& FichierStyle);

// The name of the common base kept for the sheets (the commons opening sets it; the sheet
// engine does not read it).
QString NomBaseCommuneCDE();

// Start-up of the loader, from the editions' start-up: the plaquette module loads sheets through it
// and the commons opening reaches the common base name. The shut-down removes both.
void DemarrerChargeurCDE();
void ArreterChargeurCDE();
