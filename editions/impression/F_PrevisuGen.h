// The preview window of the reports ("Prévisualisation"): one report, or a list of reports read
// as numbered documents, shown page by page with zoom; copies the report as tab-separated text or
// a page as an image; exports the text to a file; and, through the print-choice dialog, prints,
// writes a PDF, mails it, files it in the GED and seals it. ExporterQuickRepEnPDF writes a report
// to a PDF without showing anything. TGestionBoutonPrevGen lets a database window add up to five
// buttons of its own to the preview.
//
// The reports belong to their forms: the window never frees them, and a report must outlive the
// window (the database window's preview lets go of its report when the database window goes).
#pragma once
#include "data/fenetres/U_PrevisuFiche.h"
#include "foundation/fenetres/U_UtilsDiversFenetres.h"
#include "foundation/macros/U_FicheMacro.h"
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QIcon>
#include <array>
#include <functional>

class QAction;
class QImage;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;
class TAttente;
class TFormChoixImpression;
class TQRPreview;
class TWPPDFPrinter;
class TGestionBoutonPrevGen;

class TFormPrevisuGen : public TFicheMacro {
    Q_OBJECT
public:
    explicit TFormPrevisuGen(QWidget* Owner = nullptr);
    ~TFormPrevisuGen() override;

    // GED filing handler; the dialog's GED choices are enabled exactly when one is given.
    const TSurGEDClickEvnt& SurGEDClick() const { return FSurGEDClick; }
    void SetSurGEDClick(TSurGEDClickEvnt Gestionnaire);
    // Mail handler (none: the mail goes through the system's mail client).
    TSurMailClickEvnt SurMailClick;
    TSurAvantImprimerEtat SurAvantImprimerEtat;
    QString AdresseEMailDest;

    // The report shown and printed; the window's caption is its title ("Prévisualisation" when
    // the title is empty).
    QuickRep* QuickRepActif() const { return FQuickRepActif; }
    void SetQuickRepActif(QuickRep* Rapport);
    // The documents of a multi-report preview (empty for one report), filled before showing.
    QList<QuickRep*>& ListeQuickReports() { return FListeQuickReports; }
    // Index of the report shown in the list, from 0 (-1 before the first selection). Selecting
    // prepares the report (in the wait window) and shows its page 1, or its last page when going
    // back.
    int NumeroEtat() const { return FNumeroEtat; }
    void SetNumeroEtat(int Numero);
    int NbPages() const { return FNbPages; }
    TFormChoixImpression* FormChoixImpression() const { return FFormChoixImpression; }
    // User buttons 1 to 5 (other indexes raise Exception).
    bool Boutons(int Index) const;
    void SetBoutons(int Index, bool Visible);
    // Lets go of the reports without touching them (their owner is going).
    void OublierRapports();

    // Navigation.
    void Premier();
    void Precedent();
    void Suivant();
    void Dernier();
    // Shows page p when p <= NbPages.
    void AllerPage(int Page);
    int PageCourante() const;
    // Validation of the page and document edits.
    void ValiderEditPage();
    void ValiderEditDoc();

    // Zoom.
    void ZoomAutomatique();
    void ZoomMinimum();
    void ZoomMaximum();
    void ZoomAvant();
    void ZoomArriere();
    void ClicPage(Qt::MouseButton Bouton);

    // Copies and export.
    void CopierTexte();
    void CopierImagePage();
    void ExporterFichierTexte(const QString& Fichier);

    // The print button: the print-choice dialog, then its outputs in order.
    void Imprimer();
    // Writes the report (every report of the list) to the PDF file Fichier. GestMotDePasse asks
    // for a user password (cancelled: false, nothing written); Certifier seals the file (the
    // result is the sealing's); GererOuvrirPDF opens the file when the dialog asks it.
    bool ExportQuickRepFichierPDF(const QString& Fichier, bool GestMotDePasse, bool Certifier,
                                  bool GererOuvrirPDF);

    void Fermer();

    // Components.
    QLabel* PanelTitre = nullptr;
    QToolButton* ToolButtonPremier = nullptr;
    QToolButton* ToolButtonPrecedent = nullptr;
    QToolButton* ToolButtonSuivant = nullptr;
    QToolButton* ToolButtonDernier = nullptr;
    QWidget* PanelUtil = nullptr;
    QToolBar* ToolBarUtil = nullptr;
    std::array<QToolButton*, 5> ToolButtonUtil{};
    QToolButton* ToolButtonAjustement = nullptr;
    QToolButton* ToolButtonZoom = nullptr;
    QToolButton* ToolButtonCopier = nullptr;
    QToolButton* ToolButtonImprimer = nullptr;
    QToolButton* ToolButtonFermer = nullptr;
    QLineEdit* EditPage = nullptr;
    QLabel* StaticTextNbPages = nullptr;
    QLineEdit* EditDoc = nullptr;
    QLabel* StaticTextNbDoc = nullptr;
    TQRPreview* QRPreview = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    TAttente* AttentePreparerEtat = nullptr;

protected:
    void FormActivate() override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void preparerActif();
    void pageDisponible(int Numero);
    void progression(int Pourcent);
    void etatChargement();
    void imprimerEtats(bool Plage, int De, int A);
    void imprimerRapport(QuickRep& Rapport, int De, int A);
    void exporterPDF(bool Certifier);
    void envoyerMail(bool Certifier);
    void classerGED(TEnsembleChoixUtilImpression Choix, bool Certifier);
    void ecrirePages(TWPPDFPrinter& Pdf, QuickRep& Rapport);
    QString texteExporte(const QString& Fichier);
    bool valeurEdit(QLineEdit* Edit, int& Valeur);
    void placer();

    std::array<bool, 5> FBoutons{};
    int FNbPages = 0;
    int FNumeroEtat = -1;
    QuickRep* FQuickRepActif = nullptr;
    QList<QuickRep*> FListeQuickReports;
    TSurGEDClickEvnt FSurGEDClick;
    TFormChoixImpression* FFormChoixImpression = nullptr;
    TFormMultiEcrans FFormMultiEcrans;
    bool macroLancee_ = false;
    bool annule_ = false;
};

// Subject and body of an edition sent by e-mail (the body with today's date and time).
QString SujetMailEdition();
QString CorpsMailEdition();

// Writes Rapport to the PDF file Fichier through a preview window that is never shown.
bool ExporterQuickRepEnPDF(QuickRep& Rapport, const QString& Fichier);

// Up to five buttons a database window adds to its preview: button i shows when its handler is
// set, with its hint.
class TGestionBoutonPrevGen : public QObject {
    Q_OBJECT
public:
    explicit TGestionBoutonPrevGen(QObject* Owner = nullptr);
    std::array<std::function<void(QObject* Sender)>, 5> SurClickBouton;
    std::array<QString, 5> HintBouton;
    // Icons of the buttons (an empty list or one shorter than five leaves the others without).
    QList<QIcon> Images;
    virtual void AffilierPrev(TFormPrevisuGen* FormPrevisu);
};

// Installs the preview of the database windows (the editions' start-up registration).
void EnregistrerPrevisuFiche();
