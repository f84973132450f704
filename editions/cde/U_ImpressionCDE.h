// The sheet print engine: loads a sheet, attaches its data source, evaluates its live fields and
// prints it page by page on one destination (silent preview with its thumbnail, printer, per-page
// sheet files, preview, page pictures or PDF). Page sheets print one page per record, one page for
// the current record or as many pages as their comment needs; list sheets print a page header,
// detail lines with break groups and running totals, a filler down to the page footer and the
// comment file after the list. Stamps print on every page. One sheet prints at a time in the
// whole process.
#pragma once
#include "editions/cde/U_BandesCDE.h"
#include "editions/cde/U_CalculCDE.h"
#include "editions/cde/U_ChargerCDE.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QRectF;
class TCCommentaire;
class TDocumentPDF;
class TFeuilleProgression;
class TIntegrationQR;
class TPrinterPrevu;
class TVisualisateurPDF;
class TZuvDataSet;
struct TQRPageListCDE;

enum TExecutionMacro : quint8 { emJamais, emImpression, emInteraction, emToujours };

class TImpressionCDE;
using TImprimerBandeEvnt = std::function<void(TCBande* Bande)>;
using TImpressionCDEEvnt = std::function<void(TImpressionCDE* ICDE)>;

// The progress of a print without window: its maximum, position and visibility, and a callback
// told of every change (worker threads included: it must not touch widgets of another thread).
class TBarreProgressionCDE {
public:
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    bool Visible() const { return FVisible; }
    void SetMax(int Valeur);
    void SetPosition(int Valeur);
    void SetVisible(bool Valeur);
    void Avancer() { SetPosition(FPosition + 1); }
    std::function<void(const TBarreProgressionCDE& Barre)> SurChangement;

private:
    int FMax = 100, FPosition = 0;
    bool FVisible = false;
};

// Writer of the per-page sheet files of the file destinations: base name + page number + ".cde",
// each holding the printed sheet's header and the records of the components printed on the page.
class TIVFImprimante {
public:
    int NbPages = -1;
    QString NomFichier;
    QString FichierSource; // the source named in each page's header
    TEnregHeader Header;
    // Keeps the base name and header and opens page 1.
    void DebutDocument(const QString& NomBase, const TEnregHeader& Entete);
    // Writes the current page and opens the next.
    void NouvellePage();
    // One component's record on the current page, at its current position.
    void Imprimer(const TCComposant& Composant);
    // Writes the current page; a page fails with EMoteurImpression (ceEcritureImpossible).
    void FinDocument();

private:
    void EcrirePage();
    QList<TEnregComposant> FEnregs;
    bool FOuvert = false;
};

class TImpressionCDE : public QObject, public IImpressionCDEChargee {
    Q_OBJECT
public:
    explicit TImpressionCDE(QObject* Owner = nullptr);
    ~TImpressionCDE() override;

    // ---- Published properties ----
    int NbPagesAvant = 0;
    QString FichierSource() const override { return FFichierSource; }
    // Keeps the first value as FichierSourceOrigine.
    void SetFichierSource(const QString& Valeur);
    TDestinationImpression DestImp = diPDF;
    QString Portee() const { return FPortee; }
    // Rebuilds the text of the engine's list query (PreparerRequete).
    void SetPortee(const QString& Valeur);
    TBarreProgressionCDE* BarreDeProgression = nullptr; // not owned
    TMemDataSet* Donnees() const;
    void SetDonnees(TMemDataSet* Valeur);
    QString FichierDestination;
    bool MultiThread = false; // true at creation with an owner
    QString FichierStyle() const override { return FFichierStyle; }
    void SetFichierStyle(const QString& Valeur) { FFichierStyle = Valeur; }
    quint8 TailleEtiq = 1;
    TTypeChampsVivants TypeChampsVivants = tcvOrigine;
    QString FichierMacro, Macro, MacroForcerCalculExcel;
    TExecutionMacro ExecutionMacro = emToujours;
    bool UtiliseCDEIndex = false;
    std::optional<TOptionsFinitionPDF> PDFModes; // given to the engine's own PDF printer
    quint8 Langue = 0;
    TComposantEvnt SurEvaluerDynas;
    TSurErreurConversionEvnt SurRefsNonTrouvees;
    TComposantEvnt SurEvaluerCommentaires;
    TImprimerBandeEvnt SurImprimerBande;
    TImpressionCDEEvnt SurApresChargement;
    TImpressionCDEEvnt SurInitialiserSourceDeDonnees;

    // ---- Public properties ----
    int NbPages = 0;
    int NbPagesReel = 0;
    int NumPageEnCoursImpression = 0;
    const TEnregHeader& Header() const { return FHeader; }
    void SetHeader(const TEnregHeader& Header) override { FHeader = Header; }
    QString FichierSourceOrigine() const { return FFichierSourceOrigine; }
    QString FichierExcelEnPdf;
    // A page sheet: no band, or a first band of kind tbFDP.
    bool FDP() const;
    int NbChampsModifiables() const { return NbRubriques(ntModif); }
    int NbChampsInteractifs() const { return NbRubriques(ntInter); }
    bool Accessible() const { return NbChampsModifiables() > 0 || NbChampsInteractifs() > 0; }
    TListeComposants& Composants() override { return FComposants; }
    TListeComposants& ComposantsVivants() { return FComposantsVivants; }
    TListeComposants& ComposantsOle() { return FComposantsOle; }
    TListeBandes& Bandes() override { return FBandes; }
    // Start and end band of each break level, in pairs.
    const QList<TCBande*>& ListeRuptures() const { return FListeRuptures; }
    int HauteurPageOrg() const { return FHeader._Orientation == 1 ? 748 : 1078; }
    int LargeurPageOrg() const { return FHeader._Orientation == 1 ? 1078 : 748; }
    bool EtatVide = false;
    bool GestionAutoPagination = true;
    bool GestionSpool = true;
    TFormatEtat FormatEtat() const { return FormatFichierEtat(FFichierSource); }
    TFormatEtat FormatEtatImpression() const { return FormatEtat(); }
    const std::optional<TPoliceCDE>& FontZoneCommentaire() const { return FFontZoneCommentaire; }
    const QImage& BitMapEtiquette() const { return FBitMapEtiquette; }
    bool Termine() const { return FTermine.load(); }
    TWPPDFPrinterOrientable* WPPDFPrinterInterne() const { return FPDFInterne.get(); }
    TImpressionCDEEvnt SurInteraction;
    QString ContexteTraduction;
    // The filler band of a list sheet (null otherwise).
    TCBande* BandeRemplissage() const { return FRemplissage.get(); }

    // ---- Loading ----
    // Loads the source (the sheet, its comment page, its break pairs and its filler band).
    void Charger();
    bool EtatCharge() const { return FBandes.NbComposants() > 0; }
    // Frees the break list and the filler band, empties the component lists and destroys the
    // bands with their components.
    void Reinitialiser();

    // ---- Data source ----
    void InitialiserSourceDeDonnees();
    // The data source; none raises EMoteurImpression(ceErreurBDD).
    TMemDataSet& VerifierSourceDeDonnees();
    // The lines of the list query built from the header, Portee and the break fields. Break
    // fields and the table must be plain identifiers; the values are written as Jet literals.
    QStringList PreparerRequete() const;

    // ---- Printing ----
    // Loads when needed, attaches the data source and prints without progress sheet.
    void Executer();
    // Prints the loaded sheet under the process-wide print lock.
    void Imprimer(TFeuilleProgression* Progression = nullptr, const QString& Texte = QString());

    // ---- Outside sources ----
    // Opens the PDF source once (again when the source names another file) and gives the
    // header the orientation of its first page: landscape when at least as wide as high.
    void CreerPrevisualisateurPDF();
    void LibererPrevisualisateurPDF();
    // The PDF source being read (null before CreerPrevisualisateurPDF).
    TDocumentPDF* PrevisualisateurPDF() const { return FDocumentPDF.get(); }
    // Turns an Excel source into a PDF of the temporary folder (FichierExcelEnPdf), once per
    // source: a copy of the workbook goes through the office layer. Workbook macros are never
    // run: each one asked is logged as not supported. A failure leaves FichierExcelEnPdf empty.
    void ConvertirExcelEnPdf();
    // The preview's page change while it shows a PDF source: the stamps, then the anchored
    // style components of that page.
    void SurChangementPagePDF(TPrinterPrevu& Prevu);
    // Every OLE component reloads its source.
    void RafraichirLiensOLE();
    // The report object of a report-class source ("*" + class name + "|" + parameter): the
    // registered object of that class, else one made from the class registered by name and
    // owned by the engine (EClassNotFound "TImpressionCDE.IQR : Classe non trouvée "<class>" !"
    // when none). Its Param becomes the parameter. Resolved again when the source names another
    // class.
    TIntegrationQR* IQR();

    // ---- Components ----
    void AffilierComposant(TCComposant* Composant);
    void AffilierTampon(TCTampon* Tampon, bool ArrierePlan);
    void RetirerComposant(TCComposant* Composant);
    void ModifierFichierCommentaire(const QString& Fichier) { FHeader._FichierCom = Fichier; }
    void ModifierCheminCommentaire(const QString& Chemin) { FHeader._CheminCom = Chemin; }
    void ModifierAccesBDD(const QString& Alias, const QString& Table) {
        FHeader._Alias = Alias;
        FHeader._Table = Table;
    }

    // ---- What the components need of their engine ----
    QPainter* CanvasDestination(TDestinationImpression Destination) override;
    TWPPDFPrinterOrientable& ImprimantePDF() override;
    TInfosMargesImp InfosMargesImp() const override;
    int ResolutionImprimante() const override;
    TOrientationImpression Orientation() const override;
    const TPoliceCDE* PoliceCommentaire() const override {
        return FFontZoneCommentaire ? &*FFontZoneCommentaire : nullptr;
    }

private:
    int NbRubriques(TNiveauTab Niveau) const;
    void ChargerCDE();
    void ConstruireRuptures();
    void ImprimerCDE();
    // Without title, the printer's job and the PDF take no name (outside sources).
    void DebutDocument(bool AvecTitre = true);
    void FinDocument();
    void NouvellePageEtat(bool AvecTampons);
    void ImprimerTampons();
    void ImprimerEtatPage();
    void ImprimerEtatDetail();
    bool ImprimerBande(int y, TCBande* Bande, bool Fusion);
    void ImprimerBandeEnPage(TCBande* Bande);
    void ImprimerRemplissage();
    void ImprimerRupture(int Niveau);
    void ImprimerCommentaire();
    void ImprimerComposant(TCComposant& Composant);
    void EvaluerEnfants(TCBande& Bande, bool Fusion);
    QString CleRupture(int Niveau);
    bool AjouteUnite() const;
    void CreerEtiquette();
    TCCommentaire* CommentairePage() const;
    void Progresser();
    void LibererDonneesPropres();
    void ImprimerPDF(const QString& Texte);
    void ImprimerPagesPDF(const QString& Texte);
    void ImprimerExcel();
    void ImprimerWord();
    void ImprimerComposantsStyle(int Page);
    void ExecuterMacroXLS(bool Interaction);
    void ForcerCalculExcel();
    void ChargerQuickRep();
    void ImprimerQuickRep();
    // The canvas of the destination's current page and that page's rectangle (null: none).
    QPainter* CanvasPage(QRectF& Page);
    TCComposant* OleAncre() const;
    bool SourceExcelEnPdf() const;

    QString FFichierSource, FFichierSourceOrigine, FFichierStyle, FPortee;
    QPointer<TMemDataSet> FDonnees;
    TEnregHeader FHeader;
    TListeComposants FComposants, FComposantsVivants, FComposantsOle;
    TListeBandes FBandes;
    QList<TCBande*> FListeRuptures;
    int FNumBandeDetail = -1;
    std::unique_ptr<TCBande> FRemplissage;
    std::optional<TPoliceCDE> FFontZoneCommentaire;
    QImage FBitMapEtiquette;
    std::atomic<bool> FTermine{true};
    std::unique_ptr<TWPPDFPrinterOrientable> FPDFInterne;
    std::unique_ptr<TDocumentPDF> FDocumentPDF;
    std::unique_ptr<TVisualisateurPDF> FVisualisateurPDF;
    bool FSurPrevuPDF = false;     // the preview's page change is the engine's
    QString FSourceExcelConvertie; // the source FichierExcelEnPdf was made from
    QString FFichierWordEnPdf, FSourceWordConvertie;
    // The report object of a report-class source: registered (not owned) or the engine's own.
    QPointer<TIntegrationQR> FIQR;
    std::unique_ptr<TIntegrationQR> FIQRPropre;
    QString FClasseIQR;
    std::unique_ptr<TQRPageListCDE> FPagesQR;
    TIVFImprimante FIVF;
    TFeuilleProgression* FProgression = nullptr;
    int FY = 0; // position on the current page while a list prints
};
