/*
 * Shows prepared reports on screen, one or a list of several, and turns them into outputs:
 * printer, PDF file, e-mail, GED filing, clipboard or text file. FQuickRepActif is the report in
 * view; when FListeQuickReports is filled, SetNumeroEtat selects from it, prepares the report and
 * sets FNbPages, which bounds page moves. Imprimer asks the print-choice dialog what to produce,
 * then runs the chosen outputs in turn; e-mail, PDF and GED all go through
 * ExportQuickRepFichierPDF. A report must be prepared before it is printed or exported. The end of
 * the file binds the five custom buttons and registers the factory that opens this window for a
 * TFicheBDD.
 */
#include "editions/impression/F_PrevisuGen.h"

#include "data/fenetres/U_FicheBDD.h"
#include "editions/impression/F_ChoixImpression.h"
#include "editions/impression/U_ExportTexte.h"
#include "editions/impression/U_MoteurImpression.h"
#include "foundation/echanges/U_UtilsDiversMail.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "ged/U_SignVantor.h"
#include "platform/CodePages.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "platform/rendu/ApercuRapport.h"
#include "platform/rendu/Dessin.h"
#include "platform/rendu/Impression.h"
#include "platform/rendu/ImpressionPDF.h"
#include "platform/rendu/Rapport.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtGui/QWheelEvent>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSizePolicy>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Zoom runs from 30 to 200 in steps of 10; 100 is the value set each time a report of the list is
// selected.
constexpr int ZoomMin = 30;
constexpr int ZoomMax = 200;
constexpr int PasZoom = 10;

const QString TitreDefaut = QStringLiteral("Prévisualisation");

// The object name matters beyond display: it is what findChild and scripts can use to reach a
// widget, so it is given at creation together with the text. The bar owns the button.
QToolButton* bouton(QToolBar* Barre, const QString& Nom, const QString& Texte, const QString& Bulle) {
    auto* b = new QToolButton(Barre);
    b->setObjectName(Nom);
    b->setText(Texte);
    b->setToolTip(Bulle);
    Barre->addWidget(b);
    return b;
}

QAction* action(QMenu* Menu, const QString& Nom, const QString& Texte) {
    QAction* a = Menu->addAction(Texte);
    a->setObjectName(Nom);
    return a;
}

// Private files of the user: read and write for the owner only.
void rendrePrive(const QString& Fichier) {
    // A file that does not exist is passed over, so callers need not know whether the export
    // really wrote one.
    if (QFile::exists(Fichier))
        QFile::setPermissions(Fichier, QFile::ReadOwner | QFile::WriteOwner);
}

// Encryption of a generated file: with a user password always (128 bits, no archive mode), else
// as the firm's settings say.
void reglerProtection(TOptionsFinitionPDF& Options, const QString& MotDePasseUtilisateur) {
    // A typed password forces ppCrypterFichier on top of the firm's options, which are otherwise
    // kept as they are. The cast is needed because the | of two quint16 gives an int.
    const quint16 options =
        MotDePasseUtilisateur.isEmpty() ? OptionsCryptagePDF : quint16(OptionsCryptagePDF | ppCrypterFichier);
    Options.MotDePasseUtilisateur = MotDePasseUtilisateur;
    // Each permission is one bit of the options, so the restrictions stay the firm's even when the
    // user typed a password. High-quality printing is the exception: it needs ppImprimer set and
    // ppImpressionBasseQualite clear.
    Options.Permissions.Imprimer = options & ppImprimer;
    Options.Permissions.ImpressionHauteQualite =
        (options & ppImprimer) && !(options & ppImpressionBasseQualite);
    Options.Permissions.Modifier = options & ppModifier;
    Options.Permissions.Copier = options & ppCopier;
    Options.Permissions.Annoter = options & ppFormulaires;
    Options.Permissions.RemplirFormulaires = options & ppRemplissageChamps;
    Options.Permissions.Assembler = options & ppAssemblage;
    Options.Permissions.Accessibilite = options & ppAccessibilite;
    if (!MotDePasseUtilisateur.isEmpty()) {
        // PDF/A does not allow encryption, so the archive mode gives way as soon as there is a
        // password.
        Options.ModePDFA = false;
        Options.Chiffrement = TChiffrementPDF::AES128;
    } else {
        Options.ModePDFA = ModePDFA != TModePDFA::Aucun;
        Options.Chiffrement = NiveauSecuritePDF == TNiveauSecuritePDF::AES256 ? TChiffrementPDF::AES256
                                                                              : TChiffrementPDF::AES128;
        // In this branch the user password is already empty; clearing the owner password too
        // leaves the file with no password at all when the settings do not ask for encryption.
        if (!(options & ppCrypterFichier))
            Options.MotDePasseProprietaire.clear();
    }
}

// The PDF password, typed in a masked entry; never traced nor kept. Scripts and message handlers
// answer it as the system's input dialog.
bool saisirMotDePasse(QString& MotDePasse) {
    const QString titre = QStringLiteral("Mot de passe du fichier PDF");
    const QString invite = QStringLiteral("Mot de passe (vide = pas de mot de passe) :");
    // The setter gives back the handler it replaces, and that is the way used here to learn
    // whether one is installed: put an empty one in, keep the old one, put it back at once.
    // Nothing that could show a message may come between the two calls.
    const TGestionnaireMessages gestionnaire = DefinirGestionnaireMessages({});
    DefinirGestionnaireMessages(gestionnaire);
    if (EstModeMacro() || gestionnaire)
        return _InputQuery(titre, invite, MotDePasse);
    // On Cancel, MotDePasse keeps its value and the result is false. OK on an empty entry gives
    // true with an empty password, which means a file without one, so callers must test the result
    // and not the text.
    bool ok = false;
    const QString texte = QInputDialog::getText(QApplication::activeWindow(), titre, invite,
                                                QLineEdit::Password, QString(), &ok);
    if (ok)
        MotDePasse = texte;
    return ok;
}

} // namespace

// =============================================================================================

TFormPrevisuGen::TFormPrevisuGen(QWidget* Owner) : TFicheMacro(Owner) {
    // The widgets are built first, then the signals and event filters are connected, and the
    // print-choice dialog comes last, since SetSurGEDClick at the end needs it to exist. Qt
    // ownership runs through the parents, so nothing built here is deleted by hand.
    setObjectName(QStringLiteral("FormPrevisuGen"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(TitreDefaut);

    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->setSpacing(0);
    PanelTitre = new QLabel(TitreDefaut, this);
    PanelTitre->setObjectName(QStringLiteral("PanelTitre"));
    racine->addWidget(PanelTitre);

    auto* ligne = new QHBoxLayout();
    racine->addLayout(ligne);
    auto* barre = new QToolBar(this);
    barre->setObjectName(QStringLiteral("ToolBarNavigation"));
    ligne->addWidget(barre);
    ToolButtonPremier = bouton(barre, QStringLiteral("ToolButtonPremier"), QStringLiteral("|<"),
                               QStringLiteral("Premier (Shift + F7)"));
    ToolButtonPrecedent = bouton(barre, QStringLiteral("ToolButtonPrecedent"), QStringLiteral("<"),
                                 QStringLiteral("Précédent (F7)"));
    ToolButtonSuivant = bouton(barre, QStringLiteral("ToolButtonSuivant"), QStringLiteral(">"),
                               QStringLiteral("Suivant (F8)"));
    ToolButtonDernier = bouton(barre, QStringLiteral("ToolButtonDernier"), QStringLiteral(">|"),
                               QStringLiteral("Dernier (Shift + F8)"));

    // Holds the five buttons an edition may add. They start hidden without text or icon;
    // TGestionBoutonPrevGen::AffilierPrev dresses them and SetBoutons shows them and sizes this
    // panel.
    PanelUtil = new QWidget(this);
    PanelUtil->setObjectName(QStringLiteral("PanelUtil"));
    auto* couche = new QHBoxLayout(PanelUtil);
    couche->setContentsMargins(0, 0, 0, 0);
    ToolBarUtil = new QToolBar(PanelUtil);
    ToolBarUtil->setObjectName(QStringLiteral("ToolBarUtil"));
    couche->addWidget(ToolBarUtil);
    for (int i = 0; i < 5; ++i) {
        ToolButtonUtil[i] =
            bouton(ToolBarUtil, QStringLiteral("ToolButtonUtil%1").arg(i + 1), QString(), QString());
        ToolButtonUtil[i]->setVisible(false);
    }
    ligne->addWidget(PanelUtil);

    auto* outils = new QToolBar(this);
    outils->setObjectName(QStringLiteral("ToolBarOutils"));
    ligne->addWidget(outils);
    ToolButtonAjustement =
        bouton(outils, QStringLiteral("ToolButtonAjustement"), QStringLiteral("Ajustement"), QString());
    auto* menuAjustement = new QMenu(ToolButtonAjustement);
    connect(action(menuAjustement, QStringLiteral("MenuAutomatique"), QStringLiteral("&Automatique")),
            &QAction::triggered, this, [this] { ZoomAutomatique(); });
    connect(action(menuAjustement, QStringLiteral("MenuMinimum"), QStringLiteral("&Minimum")),
            &QAction::triggered, this, [this] { ZoomMinimum(); });
    connect(action(menuAjustement, QStringLiteral("MenuMaximum"), QStringLiteral("&Maximum")),
            &QAction::triggered, this, [this] { ZoomMaximum(); });
    ToolButtonAjustement->setMenu(menuAjustement);
    ToolButtonAjustement->setPopupMode(QToolButton::InstantPopup);

    ToolButtonZoom = bouton(outils, QStringLiteral("ToolButtonZoom"), QStringLiteral("Zoom"), QString());
    auto* menuZoom = new QMenu(ToolButtonZoom);
    connect(action(menuZoom, QStringLiteral("MenuZoomAvant"), QStringLiteral("Zoom a&vant (+)")),
            &QAction::triggered, this, [this] { ZoomAvant(); });
    connect(action(menuZoom, QStringLiteral("MenuZoomArriere"), QStringLiteral("Zoom a&rrière (-)")),
            &QAction::triggered, this, [this] { ZoomArriere(); });
    ToolButtonZoom->setMenu(menuZoom);
    ToolButtonZoom->setPopupMode(QToolButton::InstantPopup);

    ToolButtonCopier =
        bouton(outils, QStringLiteral("ToolButtonCopier"), QStringLiteral("Copier"), QString());
    auto* menuCopier = new QMenu(ToolButtonCopier);
    connect(action(menuCopier, QStringLiteral("MenuCopierTexte"),
                   QStringLiteral("Copier dans le presse-papier...")),
            &QAction::triggered, this, [this] { CopierTexte(); });
    connect(
        action(menuCopier, QStringLiteral("MenuCopierImage"), QStringLiteral("Copier l'image de la page...")),
        &QAction::triggered, this, [this] { CopierImagePage(); });
    // A name typed without an extension gets .txt: "liste" becomes "liste.txt", while "liste.csv"
    // is kept. An empty name means the user cancelled.
    connect(action(menuCopier, QStringLiteral("MenuExporterTexte"),
                   QStringLiteral("Exporter dans un fichier texte...")),
            &QAction::triggered, this, [this] {
                const QString fichier = QFileDialog::getSaveFileName(this, QString(), QString(),
                                                                     QStringLiteral("Fichier Texte (*.txt)"));
                if (fichier.isEmpty())
                    return;
                ExporterFichierTexte(QFileInfo(fichier).suffix().isEmpty() ? fichier + QStringLiteral(".txt")
                                                                           : fichier);
            });
    ToolButtonCopier->setMenu(menuCopier);
    // Unlike the two menus before it, this button acts on its own: a click on its body copies the
    // text at once and only its arrow opens the menu.
    ToolButtonCopier->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ToolButtonCopier, &QToolButton::clicked, this, [this] { CopierTexte(); });

    ToolButtonImprimer = bouton(outils, QStringLiteral("ToolButtonImprimer"), QStringLiteral("Imprimer"),
                                QStringLiteral("Imprimer (Ctrl+P)"));
    ToolButtonFermer = bouton(outils, QStringLiteral("ToolButtonFermer"), QStringLiteral("Fermer"),
                              QStringLiteral("Fermer (Esc)"));

    auto* documents = new QWidget(this);
    documents->setObjectName(QStringLiteral("PanelDocument"));
    auto* couchedoc = new QHBoxLayout(documents);
    couchedoc->addWidget(new QLabel(QStringLiteral("Page"), documents));
    // Four characters bound the entry to 9999; ValiderEditPage then brings the number within the
    // real page count.
    EditPage = new QLineEdit(QStringLiteral("1"), documents);
    EditPage->setObjectName(QStringLiteral("EditPage"));
    EditPage->setMaxLength(4);
    couchedoc->addWidget(EditPage);
    couchedoc->addWidget(new QLabel(QStringLiteral("/"), documents));
    StaticTextNbPages = new QLabel(QStringLiteral("0"), documents);
    StaticTextNbPages->setObjectName(QStringLiteral("StaticTextNbPages"));
    couchedoc->addWidget(StaticTextNbPages);
    couchedoc->addWidget(new QLabel(QStringLiteral("Document"), documents));
    EditDoc = new QLineEdit(QStringLiteral("1"), documents);
    EditDoc->setObjectName(QStringLiteral("EditDoc"));
    EditDoc->setMaxLength(4);
    couchedoc->addWidget(EditDoc);
    couchedoc->addWidget(new QLabel(QStringLiteral("/"), documents));
    StaticTextNbDoc = new QLabel(QStringLiteral("1"), documents);
    StaticTextNbDoc->setObjectName(QStringLiteral("StaticTextNbDoc"));
    couchedoc->addWidget(StaticTextNbDoc);
    ligne->addWidget(documents);
    ligne->addStretch();
    // Every tool button stays in view on a screen 800 pixels wide: the bars keep their width (a
    // narrower bar would fold its last buttons into a menu) and the page and document numbers,
    // of four digits at most, take only their room.
    for (QToolBar* b : {barre, outils})
        b->setSizePolicy(QSizePolicy::Fixed, b->sizePolicy().verticalPolicy());
    for (QLineEdit* e : {EditPage, EditDoc})
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                         2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);

    QRPreview = new TQRPreview(this);
    QRPreview->setObjectName(QStringLiteral("QRPreview"));
    QRPreview->SetZoom(100);
    racine->addWidget(QRPreview, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusPanel0 = new QLabel(StatusBar);
    StatusPanel1 = new QLabel(StatusBar);
    StatusBar->addWidget(StatusPanel0);
    StatusBar->addWidget(StatusPanel1, 1);
    racine->addWidget(StatusBar);

    // Reused for each preparation; SetNumeroEtat replaces its text with the number of the report
    // and preparerActif gives it the work to do.
    AttentePreparerEtat = new TAttente(this);
    AttentePreparerEtat->setObjectName(QStringLiteral("AttentePreparerEtat"));
    AttentePreparerEtat->SetTitre(QStringLiteral("Patientez..."));
    AttentePreparerEtat->SetTexte(QStringLiteral("Préparation de l'édition..."));

    connect(ToolButtonPremier, &QToolButton::clicked, this, [this] { Premier(); });
    connect(ToolButtonPrecedent, &QToolButton::clicked, this, [this] { Precedent(); });
    connect(ToolButtonSuivant, &QToolButton::clicked, this, [this] { Suivant(); });
    connect(ToolButtonDernier, &QToolButton::clicked, this, [this] { Dernier(); });
    connect(ToolButtonImprimer, &QToolButton::clicked, this, [this] { Imprimer(); });
    connect(ToolButtonFermer, &QToolButton::clicked, this, [this] { Fermer(); });
    connect(EditPage, &QLineEdit::editingFinished, this, [this] { ValiderEditPage(); });
    connect(EditDoc, &QLineEdit::editingFinished, this, [this] { ValiderEditDoc(); });
    // The preview tells which page has become available, and pageDisponible takes that number as
    // the new page count.
    connect(QRPreview, &TQRPreview::PageDisponible, this, [this](int n) { pageDisponible(n); });
    connect(QRPreview, &TQRPreview::ClicSouris, this, [this](Qt::MouseButton b) { ClicPage(b); });
    // The keyboard commands of the window are caught on the two number fields, one of which
    // FormActivate gives the focus. The wheel is caught on the viewport, because a scroll area
    // receives its wheel events there and not on itself.
    EditPage->installEventFilter(this);
    EditDoc->installEventFilter(this);
    QRPreview->viewport()->installEventFilter(this);

    // Any failure while the dialog is built is reported as a printer initialisation error, with
    // the first message inside it. EAbort goes through unchanged, as it carries no message for the
    // user.
    try {
        FFormChoixImpression = new TFormChoixImpression(this);
        FFormChoixImpression->setObjectName(QStringLiteral("FormChoixImpression"));
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Erreur lors de l'initialisation de l'imprimante (%1) !")
                            .arg(MessageException(e)));
    }
    // Both calls set a starting state: no custom button, which narrows the panel to 30 * (0 - 1) +
    // 38 = 8 pixels, and no GED handler, which greys the GED choices.
    SetBoutons(1, false);
    SetSurGEDClick({});
}

TFormPrevisuGen::~TFormPrevisuGen() {
    // The preview is a child widget and is destroyed only after this body. It drops the report
    // here, as the report belongs to someone else and may have another life than the window.
    QRPreview->SetQuickRep(nullptr);
}

void TFormPrevisuGen::SetSurGEDClick(TSurGEDClickEvnt Gestionnaire) {
    // Filing in the GED is offered only when a handler can receive the file. The three widgets of
    // the dialog are found by object name: if one is renamed there, it is silently skipped here
    // and keeps its state.
    FSurGEDClick = std::move(Gestionnaire);
    const bool actif = bool(FSurGEDClick);
    for (const char* nom : {"CheckBoxGed", "RadioButtonGedAuto", "RadioButtonGedManuel"})
        if (auto* w = FFormChoixImpression->findChild<QWidget*>(QString::fromLatin1(nom)))
            w->setEnabled(actif);
}

void TFormPrevisuGen::SetQuickRepActif(QuickRep* Rapport) {
    // Only changes the selection and the titles. It neither prepares the report nor hands it to
    // QRPreview, which callers do themselves. A null report or an empty title brings back the
    // default title.
    FQuickRepActif = Rapport;
    const QString titre = Rapport ? Rapport->ReportTitle : QString();
    setWindowTitle(titre.isEmpty() ? TitreDefaut : titre);
    PanelTitre->setText(windowTitle());
}

void TFormPrevisuGen::OublierRapports() {
    // To be called when the reports are about to disappear. The preview lets go first, then the
    // pointers are dropped without deleting anything. With FNbPages at 0, AllerPage refuses page 1
    // and above.
    QRPreview->SetQuickRep(nullptr);
    FQuickRepActif = nullptr;
    FListeQuickReports.clear();
    FNbPages = 0;
}

bool TFormPrevisuGen::Boutons(int Index) const {
    // Buttons are numbered 1 to 5 for callers and 0 to 4 in the arrays, hence the - 1.
    if (Index < 1 || Index > 5)
        throw Exception(QStringLiteral("Indice de bouton hors limites (%1) !").arg(Index));
    return FBoutons[Index - 1];
}

void TFormPrevisuGen::SetBoutons(int Index, bool Visible) {
    if (Index < 1 || Index > 5)
        throw Exception(QStringLiteral("Indice de bouton hors limites (%1) !").arg(Index));
    FBoutons[Index - 1] = Visible;
    ToolButtonUtil[Index - 1]->setVisible(Visible);
    // The panel's width follows the number of visible buttons, not their positions: 38 pixels for
    // one, 30 more for each other one, so three give 30 * 2 + 38 = 98.
    const int nombre = int(std::count(FBoutons.begin(), FBoutons.end(), true));
    PanelUtil->setFixedWidth(30 * (nombre - 1) + 38);
}

// ---- Selection and pages

void TFormPrevisuGen::preparerActif() {
    // The active report must not be null. It is held in a local so that the callbacks and the
    // guard work on the same report even if the selection changes meanwhile.
    QuickRep* rapport = FQuickRepActif;
    rapport->OnProgress = [this](int p) { progression(p); };
    // The progress callback captures this window. The guard removes it even when Prepare throws,
    // so the report never keeps a call into a window that may be gone.
    const auto fin = qScopeGuard([rapport] { rapport->OnProgress = nullptr; });
    AttentePreparerEtat->SurTraitement = [rapport](QObject*) { rapport->Prepare(); };
    AttentePreparerEtat->Executer();
}

void TFormPrevisuGen::SetNumeroEtat(int Numero) {
    // Selecting the report already in view does nothing, so it is neither prepared again nor
    // announced again. A caller that needs a full reload first sets FNumeroEtat to -1, as
    // showEvent does.
    if (Numero == FNumeroEtat)
        return;
    // The direction decides the page shown at the end: going back from report 3 to report 2 opens
    // its last page, going forward opens page 1, so Precedent and Suivant read the list as one run
    // of pages. It must be worked out before FNumeroEtat changes.
    const bool enArriere = Numero < FNumeroEtat;
    FNumeroEtat = Numero;
    // A number outside the list is remembered but selects nothing. This lets
    // ExportQuickRepFichierPDF put back a former -1 without harm.
    if (Numero < 0 || Numero >= FListeQuickReports.size())
        return;
    EditDoc->setText(QString::number(Numero + 1));
    SetQuickRepActif(FListeQuickReports.at(Numero));
    // The handler runs after the selection and before the preparation, so what it changes in the
    // report is taken into the pages.
    if (SurAvantImprimerEtat)
        SurAvantImprimerEtat(Numero, FQuickRepActif);
    AttentePreparerEtat->SetTexte(QStringLiteral("Préparation de l'état n°%1...").arg(Numero + 1));
    preparerActif();
    // The count is read once the report is prepared and before AllerPage, which ignores pages
    // beyond FNbPages: with the former report's count, a longer report could not be opened at its
    // last page.
    FNbPages = FQuickRepActif->PageCount();
    StaticTextNbPages->setText(QString::number(FNbPages));
    QRPreview->SetQuickRep(FQuickRepActif);
    QRPreview->SetZoom(100);
    AllerPage(enArriere ? FNbPages : 1);
    etatChargement();
}

void TFormPrevisuGen::pageDisponible(int Numero) {
    // The number of the latest page available serves as the count, so the user can move through
    // the pages there are so far.
    FNbPages = Numero;
    StaticTextNbPages->setText(QString::number(FNbPages));
}

void TFormPrevisuGen::progression(int Pourcent) {
    // Printing and copying are closed while the report loads; etatChargement opens them again once
    // it is prepared.
    ToolButtonImprimer->setEnabled(false);
    ToolButtonCopier->setEnabled(false);
    StatusPanel0->setText(QString::number(Pourcent) + QStringLiteral("%"));
    StatusPanel1->setText(QStringLiteral("Chargement de l'édition ..."));
}

// The report is loaded: the buttons come back and a deferred macro runs now.
void TFormPrevisuGen::etatChargement() {
    // Callable at any moment: as long as the report is missing or not prepared, nothing changes.
    if (!FQuickRepActif || !FQuickRepActif->Prepared())
        return;
    ToolButtonImprimer->setEnabled(true);
    ToolButtonCopier->setEnabled(true);
    StatusPanel0->clear();
    StatusPanel1->clear();
    // macroLancee_ is set before the timer starts, so later loads, such as a change of report, do
    // not run the macro again. The zero delay puts it off until control returns to the event loop,
    // after the window has finished showing. A hidden window, as used for a direct export, starts
    // none.
    if (!GererMacros && !macroLancee_ && isVisible()) {
        macroLancee_ = true;
        QTimer::singleShot(0, this, [this] { ExecuterMacro(); });
    }
}

int TFormPrevisuGen::PageCourante() const {
    return QRPreview->PageNumber();
}

void TFormPrevisuGen::AllerPage(int Page) {
    // Pages past the end are ignored without a message. The field then shows the page number the
    // preview really took, not the one asked for.
    if (Page > FNbPages)
        return;
    QRPreview->SetPageNumber(Page);
    EditPage->setText(QString::number(QRPreview->PageNumber()));
    QRPreview->viewport()->update();
}

void TFormPrevisuGen::Precedent() {
    // At page 1 the move goes on into the previous report, which SetNumeroEtat opens at its last
    // page. On the first report, or without a list, nothing happens.
    if (PageCourante() > 1)
        AllerPage(PageCourante() - 1);
    else if (!FListeQuickReports.isEmpty() && FNumeroEtat > 0)
        SetNumeroEtat(FNumeroEtat - 1);
}

void TFormPrevisuGen::Suivant() {
    // The mirror of Precedent: past the last page, the next report of the list opens at page 1.
    if (PageCourante() < FNbPages)
        AllerPage(PageCourante() + 1);
    else if (!FListeQuickReports.isEmpty() && FNumeroEtat < FListeQuickReports.size() - 1)
        SetNumeroEtat(FNumeroEtat + 1);
}

void TFormPrevisuGen::Premier() {
    // Coming back from a later report, SetNumeroEtat(0) lands on the last page of the first one,
    // hence the second step to page 1.
    if (!FListeQuickReports.isEmpty())
        SetNumeroEtat(0);
    if (PageCourante() != 1)
        AllerPage(1);
}

void TFormPrevisuGen::Dernier() {
    // Moving forward, SetNumeroEtat opens the last report at page 1; the second step then goes to
    // its last page, using the FNbPages just updated.
    if (!FListeQuickReports.isEmpty())
        SetNumeroEtat(int(FListeQuickReports.size()) - 1);
    if (PageCourante() != FNbPages)
        AllerPage(FNbPages);
}

bool TFormPrevisuGen::valeurEdit(QLineEdit* Edit, int& Valeur) {
    bool ok = false;
    Valeur = Edit->text().trimmed().toInt(&ok);
    if (!ok) {
        // On text that is not an integer the field is put back to 1 before the message shows, so
        // it holds a valid number if it is validated again meanwhile. The false result tells the
        // caller to leave the view as it is.
        Edit->setText(QStringLiteral("1"));
        _MessageDlg(QStringLiteral("Entier incorrect !"), mtWarning, mbOK);
    }
    return ok;
}

void TFormPrevisuGen::ValiderEditPage() {
    int page = 0;
    if (!valeurEdit(EditPage, page))
        return;
    // With 12 pages, 0 gives 1 and 50 gives 12. The outer max keeps the result at 1 when FNbPages
    // is 0, and AllerPage then ignores it.
    page = std::max(1, std::min(page, FNbPages));
    AllerPage(page);
}

void TFormPrevisuGen::ValiderEditDoc() {
    if (FListeQuickReports.isEmpty())
        return;
    int document = 0;
    if (!valeurEdit(EditDoc, document))
        return;
    // Numbers are 1-based in the field and 0-based in the list. The corrected number is written
    // back here because SetNumeroEtat returns before touching the field when that report is
    // already in view.
    document = std::max(1, std::min(document, int(FListeQuickReports.size())));
    EditDoc->setText(QString::number(document));
    SetNumeroEtat(document - 1);
}

// ---- Zoom

void TFormPrevisuGen::ZoomAutomatique() {
    QRPreview->ZoomToWidth();
}
void TFormPrevisuGen::ZoomMinimum() {
    QRPreview->SetZoom(ZoomMin);
}
void TFormPrevisuGen::ZoomMaximum() {
    QRPreview->SetZoom(ZoomMax);
}

void TFormPrevisuGen::ZoomAvant() {
    if (QRPreview->Zoom() < ZoomMax)
        QRPreview->SetZoom(QRPreview->Zoom() + PasZoom);
}

void TFormPrevisuGen::ZoomArriere() {
    if (QRPreview->Zoom() > ZoomMin)
        QRPreview->SetZoom(QRPreview->Zoom() - PasZoom);
}

void TFormPrevisuGen::ClicPage(Qt::MouseButton Bouton) {
    // The zoom is brought back into 30..200 before the step, since fitting to the width may have
    // left it elsewhere: from 250, a right click gives 200 - 10 = 190. Buttons other than left and
    // right do nothing.
    const int zoom = std::clamp(QRPreview->Zoom(), ZoomMin, ZoomMax);
    if (Bouton == Qt::LeftButton)
        QRPreview->SetZoom(zoom + PasZoom);
    else if (Bouton == Qt::RightButton)
        QRPreview->SetZoom(zoom - PasZoom);
}

// ---- Showing, keys, closing

void TFormPrevisuGen::placer() {
    PositionnerSurEcranActif(this, FFormMultiEcrans);
}

void TFormPrevisuGen::showEvent(QShowEvent* e) {
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. They must not reload the reports nor lose the page being read.
    if (!e->spontaneous()) {
        if (!FListeQuickReports.isEmpty()) {
            StaticTextNbDoc->setText(QString::number(FListeQuickReports.size()));
            // A window shown again may still hold 0 here; -1 makes sure SetNumeroEtat(0) does the
            // full selection instead of returning at once.
            FNumeroEtat = -1;
            SetNumeroEtat(0);
        } else {
            StaticTextNbDoc->setText(QStringLiteral("1"));
            EditDoc->setText(QStringLiteral("1"));
            if (FQuickRepActif) {
                // A single report is expected to be prepared by whoever opens the window; only its
                // page count is read, ahead of AllerPage(1), which depends on it.
                FNbPages = FQuickRepActif->PageCount();
                StaticTextNbPages->setText(QString::number(FNbPages));
                QRPreview->SetQuickRep(FQuickRepActif);
            }
        }
        EditDoc->setEnabled(!FListeQuickReports.isEmpty());
        AllerPage(1);
        placer();
    }
    TFicheMacro::showEvent(e);
    etatChargement();
}

void TFormPrevisuGen::FormActivate() {
    placer();
    // EditDoc is enabled only with a list of reports. One of the two fields must have the focus,
    // because the keyboard commands pass through their event filter.
    if (EditDoc->isEnabled())
        EditDoc->setFocus();
    else
        EditPage->setFocus();
}

void TFormPrevisuGen::closeEvent(QCloseEvent* e) {
    // The preview drops the report before its printer is cleaned up, so it is not left on pages
    // being released. After OublierRapports the pointer is null and the cleanup is skipped.
    QRPreview->SetQuickRep(nullptr);
    if (FQuickRepActif)
        FQuickRepActif->QRPrinter().Cleanup();
    TFicheMacro::closeEvent(e);
}

void TFormPrevisuGen::Fermer() {
    // While a macro runs the window ends by a posted modal result instead of a direct close.
    if (EnExecutionMacro())
        PosterResultatModal(mrOk);
    else
        close();
}

bool TFormPrevisuGen::eventFilter(QObject* o, QEvent* e) {
    // The wheel moves the vertical bar by the raw angle: one notch away from the user is usually
    // +120, so the view goes up by 120. Returning true keeps the preview from scrolling a second
    // time.
    if (o == QRPreview->viewport() && e->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(e);
        QScrollBar* barre = QRPreview->verticalScrollBar();
        barre->setValue(barre->value() - w->angleDelta().y());
        return true;
    }
    // From here on only key presses in the two number fields are handled. True means the key is
    // consumed; false lets the field have it.
    if ((o != EditPage && o != EditDoc) || e->type() != QEvent::KeyPress)
        return TFicheMacro::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool maj = k->modifiers() & Qt::ShiftModifier;
    switch (k->key()) {
    case Qt::Key_PageUp:
        QRPreview->DefilerVertical(-4);
        return true;
    case Qt::Key_PageDown:
        QRPreview->DefilerVertical(4);
        return true;
    case Qt::Key_Home:
        QRPreview->AllerEnHaut();
        return true;
    case Qt::Key_End:
        QRPreview->AllerEnBas();
        return true;
    case Qt::Key_Up:
        QRPreview->DefilerVertical(-1);
        return true;
    case Qt::Key_Down:
        QRPreview->DefilerVertical(1);
        return true;
    case Qt::Key_Left:
        QRPreview->DefilerHorizontal(-1);
        return true;
    case Qt::Key_Right:
        QRPreview->DefilerHorizontal(1);
        return true;
    case Qt::Key_F7:
        maj ? Premier() : Precedent();
        return true;
    case Qt::Key_F8:
        maj ? Dernier() : Suivant();
        return true;
    // Return is handled here and consumed, so the field does not also emit editingFinished for it
    // and validate twice.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        o == EditPage ? ValiderEditPage() : ValiderEditDoc();
        return true;
    case Qt::Key_Escape:
        // Goes through the button rather than Fermer itself, so a disabled button also disables
        // Escape.
        ToolButtonFermer->click();
        return true;
    case Qt::Key_Backspace:
        return false;
    default:
        break;
    }
    // The shortcut is consumed even when the button is disabled during loading; otherwise the
    // letter would go on to the tests below.
    if (k->key() == Qt::Key_P && (k->modifiers() & Qt::ControlModifier)) {
        if (ToolButtonImprimer->isEnabled())
            Imprimer();
        return true;
    }
    // The signs are tested by the text of the key, so the main keyboard and the keypad work alike
    // whatever the layout.
    const QString texte = k->text();
    if (texte == QLatin1String("+")) {
        ZoomAvant();
        return true;
    }
    if (texte == QLatin1String("-")) {
        ZoomArriere();
        return true;
    }
    if (texte.size() == 1 && texte.at(0).isDigit())
        return false;
    // Other characters are dropped; keys without text (Tab, Delete...) keep their use.
    return !texte.isEmpty() && texte.at(0).isPrint();
}

// ---- Copies and text export

QString TFormPrevisuGen::texteExporte(const QString& Fichier) {
    {
        // The inner block ends the filter's life before the file is read back, so the reading does
        // not meet a file still held by the export.
        TTexteExportFilter filtre(Fichier);
        FQuickRepActif->ExportToFilter(filtre);
    }
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Impossible de lire le fichier \"%1\" !").arg(QDir::toNativeSeparators(Fichier)));
    QString texte = AnsiVersUnicode(f.readAll());
    // The semicolon separators become tabs, which spreadsheets paste into separate cells:
    // "Nom;Total" gives two columns. The replacement covers the whole text, including a semicolon
    // inside a value.
    texte.replace(QLatin1Char(';'), QLatin1Char('\t'));
    return texte;
}

void TFormPrevisuGen::CopierTexte() {
    if (!FQuickRepActif)
        return;
    // The temporary folder is joined without a separator, so RepTempSysteme has to end with one.
    // The file has a fixed name and is replaced at each copy.
    const QString fichier = RepTempSysteme + QStringLiteral("export.csv");
    const QString texte = texteExporte(fichier);
    rendrePrive(fichier);
    QGuiApplication::clipboard()->setText(texte);
}

void TFormPrevisuGen::CopierImagePage() {
    // Page() is asked only for a number from 1 to PageCount(), which also covers a report without
    // pages.
    if (!FQuickRepActif || PageCourante() < 1 || PageCourante() > FQuickRepActif->PageCount())
        return;
    const QPicture& page = FQuickRepActif->QRPrinter().Page(PageCourante());
    QImage image(FQuickRepActif->TaillePapier(), QImage::Format_RGB32);
    // A new QImage has undefined contents, so the white paper must be painted before the page is
    // drawn on it.
    image.fill(Qt::white);
    {
        // The painter must be finished before the image is handed to the clipboard, hence the
        // block.
        QPainter p(&image);
        DessinerPageEcran(p, page, 1, 1);
    }
    QGuiApplication::clipboard()->setImage(image);
}

void TFormPrevisuGen::ExporterFichierTexte(const QString& Fichier) {
    if (!FQuickRepActif)
        return;
    // The chosen file is written twice: first by the export filter with semicolons, then again
    // below with tabs, in the ANSI code page.
    const QString texte = texteExporte(Fichier);
    QFile f(Fichier);
    const QByteArray octets = UnicodeVersAnsi(texte);
    // A short write or a failed flush, as on a full disk, counts as a failure like a refused
    // opening, so the success message shows only when all bytes went out.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size() || !f.flush())
        throw Exception(
            QStringLiteral("Impossible d'écrire le fichier \"%1\" !").arg(QDir::toNativeSeparators(Fichier)));
    f.close();
    _MessageDlg(QStringLiteral("Export terminé !"), mtInformation, mbOK);
}

// ---- Printing

void TFormPrevisuGen::Imprimer() {
    if (!FQuickRepActif)
        return;
    if (!FQuickRepActif->Prepared()) {
        _MessageDlg(QStringLiteral("Impression impossible, l'édition est en cours de chargement !"),
                    mtWarning, mbOK);
        return;
    }
    // Kept in a local because exporting a list moves FQuickRepActif. The guard must restore the
    // title of the report that was renamed, on every way out, exceptions included.
    QuickRep* rapport = FQuickRepActif;
    const QString titre = rapport->ReportTitle;
    const auto restauration = qScopeGuard([rapport, titre] { rapport->ReportTitle = titre; });
    FFormChoixImpression->SetNomDocument(titre);
    FFormChoixImpression->SetEmailDossier(AdresseEMailDest);
    QPrintDialog* dialogue = FFormChoixImpression->PrintDialog();
    QPrinter* imprimante = dialogue->printer();
    // The printer object outlives one request, so a page range chosen last time is cleared before
    // the dialog opens.
    imprimante->setPrintRange(QPrinter::AllPages);
    // A range is offered only for a single report or the first of the list, because imprimerEtats
    // applies it to the first one.
    const bool pagesPossibles = FListeQuickReports.isEmpty() || FNumeroEtat <= 0;
    dialogue->setOption(QAbstractPrintDialog::PrintPageRange, pagesPossibles);
    if (pagesPossibles) {
        dialogue->setMinMax(1, std::max(1, FNbPages));
        imprimante->setFromTo(1, std::max(1, FNbPages));
    }
    FFormChoixImpression->exec();
    // The name typed in the dialog becomes the report's title for the time of the request: the
    // PDF's title and the name of the mailed file are taken from it.
    rapport->ReportTitle = FFormChoixImpression->NomDocument();
    const TEnsembleChoixUtilImpression choix = FFormChoixImpression->ChoixUtilImpression();
    // The set of choices tells whether the user cancelled; the result of exec() is not used.
    if (choix == EnsembleChoix(cuiAucun))
        return;
    const bool certifier = FFormChoixImpression->Certifier();
    if (choix & EnsembleChoix(cuiImprimer)) {
        // Without a range, 0 and 0 are passed, which stand for the whole report.
        const bool plage = pagesPossibles && imprimante->printRange() == QPrinter::PageRange;
        imprimerEtats(plage, plage ? imprimante->fromPage() : 0, plage ? imprimante->toPage() : 0);
    }
    // A password question the user cancelled ends the request.
    annule_ = false;
    if (choix & EnsembleChoix(cuiEMail))
        envoyerMail(certifier);
    if (!annule_ && (choix & EnsembleChoix(cuiPDF)))
        exporterPDF(certifier);
    // The handler receives the whole set, so any of the three GED choices is enough to start the
    // filing. Refusing to replace an existing PDF does not set annule_, so filing still goes ahead
    // after it.
    if (!annule_ &&
        (choix & (EnsembleChoix(cuiGEDAuto) | EnsembleChoix(cuiGEDManuelle) | EnsembleChoix(cuiGEDParam))))
        classerGED(choix, certifier);
}

void TFormPrevisuGen::imprimerRapport(QuickRep& Rapport, int De, int A) {
    // The range is set on the report's own printer at each call, so that one left by an earlier
    // print does not remain.
    Rapport.QRPrinter().FirstPage = De;
    Rapport.QRPrinter().LastPage = A;
    // The platform printer's settings: its printer and its copies.
    TImprimanteSysteme& imprimante = ImprimanteCourante();
    Rapport.QRPrinter().PrinterIndex = imprimante.PrinterIndex();
    Rapport.QRPrinter().Copies = imprimante.Copies();
    Rapport.Print(imprimante);
}

void TFormPrevisuGen::imprimerEtats(bool Plage, int De, int A) {
    try {
        if (FListeQuickReports.isEmpty()) {
            imprimerRapport(*FQuickRepActif, De, A);
            return;
        }
        for (int i = 0; i < FListeQuickReports.size(); ++i) {
            QuickRep* rapport = FListeQuickReports.at(i);
            const QString titre = rapport->ReportTitle;
            // The guard lives for one turn of the loop: each report gets its own title back before
            // the next one starts, even if the handler or the printing throws.
            const auto restauration = qScopeGuard([rapport, titre] { rapport->ReportTitle = titre; });
            // Reports of a list are told apart by their rank: "Facture" as second of three prints
            // as "Facture (2)".
            if (FListeQuickReports.size() > 1)
                rapport->ReportTitle = QStringLiteral("%1 (%2)").arg(titre).arg(i + 1);
            if (SurAvantImprimerEtat)
                SurAvantImprimerEtat(i, rapport);
            if (i == 0 && Plage)
                imprimerRapport(*rapport, De, A);
            else
                imprimerRapport(*rapport, 0, 0);
            // A page range concerns the first report alone: asking for pages 2 to 3 prints these
            // two pages and none of the following reports.
            if (Plage)
                break;
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The user is told here, then the exception goes on, so that Imprimer does not carry on
        // with the e-mail, the PDF and the GED after a failed print.
        _MessageDlg(QStringLiteral("Erreur lors de l'impression : \"%1\"").arg(MessageException(e)), mtError,
                    mbOK);
        throw;
    }
}

void TFormPrevisuGen::exporterPDF(bool Certifier) {
    const QString titre = FQuickRepActif->ReportTitle;
    QString fichier;
    // The line number is noted before the parameter is read, because it is needed afterwards to
    // find that same line as it was typed.
    const int ligne = LigneMacro;
    if (LireParametreMacro(QStringLiteral("IMPRIMERPDF"), fichier)) {
        // The file name as typed in the script: file names keep their case here.
        QString mot, reste;
        DecouperLigneMacro(LigneMacroSaisie(ligne), mot, reste);
        // Only the part before the first semicolon is the file name: "sortie/#TITREETAT.pdf;x"
        // gives "sortie/#TITREETAT.pdf".
        const auto pointVirgule = reste.indexOf(QLatin1Char(';'));
        fichier = (pointVirgule < 0 ? reste : reste.left(pointVirgule)).trimmed();
        QString titreFichier = titre;
        // A slash in the title would be taken for a folder: "Devis 3/4" becomes "Devis 3-4" before
        // it replaces #TITREETAT.
        titreFichier.replace(QLatin1Char('/'), QLatin1Char('-'));
        fichier.replace(QStringLiteral("#TITREETAT"), titreFichier, Qt::CaseInsensitive);
        // A script gets no password question, no question about replacing the file and no opening
        // afterwards.
        ExportQuickRepFichierPDF(fichier, false, Certifier, false);
        return;
    }
    const QFileInfo chemin(FFormChoixImpression->CheminNomDuPDF().trimmed());
    QString dossier = chemin.path();
    // path() may end with a slash at the root of a drive. For "C:/a.pdf" it gives "C:/", cut to
    // "C:", and the join below then yields "C:/a.pdf" with a single slash.
    while (dossier.size() > 1 && dossier.endsWith(QLatin1Char('/')))
        dossier.chop(1);
    // Only the file name is cleaned; the folder needs characters such as the drive's colon.
    fichier = dossier + QLatin1Char('/') + SupprimerCaracteresInterdits(chemin.fileName());
    if (QFile::exists(fichier) &&
        _MessageDlg(QStringLiteral("Le fichier \"%1\" existe déjà !\r\nVoulez-vous le remplacer ?")
                        .arg(QDir::toNativeSeparators(fichier)),
                    mtConfirmation, mbYesNo) != mrYes)
        return;
    ExportQuickRepFichierPDF(fichier, true, Certifier, true);
}

void TFormPrevisuGen::envoyerMail(bool Certifier) {
    const QString nom = SupprimerCaracteresInterdits(FQuickRepActif->ReportTitle);
    // The attachment is named after the title, with a fixed name when nothing is left of it after
    // cleaning.
    const QString fichier =
        RepTempSysteme + (nom.isEmpty() ? QStringLiteral("EMail.pdf") : nom + QStringLiteral(".pdf"));
    // False covers a cancelled password, which also sets annule_ for Imprimer, and a failed
    // sealing; in both cases no mail goes out.
    if (!ExportQuickRepFichierPDF(fichier, true, Certifier, false))
        return;
    rendrePrive(fichier);
    // A handler set by the edition takes the place of the MAPI sending, and the file is then in
    // its hands.
    if (SurMailClick) {
        SurMailClick(this, AdresseEMailDest, fichier);
        return;
    }
    EnvoyerMailMAPI(AdresseEMailDest, SujetMailEdition(), CorpsMailEdition(), fichier);
}

QString SujetMailEdition() {
    return QStringLiteral("Transfert d'une édition par e-mail");
}

QString CorpsMailEdition() {
    // The clock is read once, so that the date and the time agree even around midnight. In the
    // formats, MM is the month and mm the minutes.
    const QDateTime maintenant = QDateTime::currentDateTime();
    return QStringLiteral("Edition générée le %1 à %2.")
        .arg(maintenant.toString(QStringLiteral("dd/MM/yyyy")),
             maintenant.toString(QStringLiteral("HH:mm:ss")));
}

void TFormPrevisuGen::classerGED(TEnsembleChoixUtilImpression Choix, bool Certifier) {
    const QString fichier = RepTempSysteme + QStringLiteral("GED.PDF");
    // No password is asked for a file meant for the GED. If sealing fails the file is not passed
    // on.
    if (!ExportQuickRepFichierPDF(fichier, false, Certifier, false))
        return;
    rendrePrive(fichier);
    if (FSurGEDClick)
        FSurGEDClick(this, fichier, Choix, Certifier);
}

// ---- PDF

void TFormPrevisuGen::ecrirePages(TWPPDFPrinter& Pdf, QuickRep& Rapport) {
    // AfterPrint, when set, is called here once the pages of the report are written, so it runs
    // for each report of a list export.
    Rapport.EcrirePagesPDF(Pdf);
    if (Rapport.AfterPrint)
        Rapport.AfterPrint(Rapport);
}

bool TFormPrevisuGen::ExportQuickRepFichierPDF(const QString& Fichier, bool GestMotDePasse, bool Certifier,
                                               bool GererOuvrirPDF) {
    // Returns false when there is no report, when the password question is cancelled or when
    // sealing fails. Errors while the pages are written are thrown instead, so callers must expect
    // both.
    if (!FQuickRepActif)
        return false;
    QString motDePasse;
    if (GestMotDePasse) {
        if (!saisirMotDePasse(motDePasse)) {
            annule_ = true;
            return false;
        }
        // A password made only of spaces becomes empty and so counts as none.
        motDePasse = motDePasse.trimmed();
    }
    TWPPDFPrinterOrientable pdf;
    // The protection, the name and the title are all set before BeginDoc. The title is read now
    // because the loop below changes the active report.
    reglerProtection(pdf.Options, motDePasse);
    pdf.Filename = Fichier;
    pdf.Title = FQuickRepActif->ReportTitle;
    pdf.Options.DateCreation = QDateTime::currentDateTime();
    pdf.BeginDoc();
    try {
        if (!FListeQuickReports.isEmpty()) {
            const int ancien = FNumeroEtat;
            for (int i = 0; i < FListeQuickReports.size(); ++i) {
                // Selecting each report prepares it and calls SurAvantImprimerEtat, as on screen;
                // the one already in view is used as it stands. All reports go into the same PDF,
                // in list order.
                SetNumeroEtat(i);
                ecrirePages(pdf, *FQuickRepActif);
            }
            // Puts the user back on the report in view before the export, once the loop has ended
            // on the last one.
            SetNumeroEtat(ancien);
        } else {
            ecrirePages(pdf, *FQuickRepActif);
        }
        pdf.EndDoc();
    } catch (...) {
        // Whatever was thrown, the unfinished document is abandoned before the exception goes on.
        pdf.Abort();
        throw;
    }
    bool resultat = true;
    // Sealing works on the finished file, so it comes after EndDoc. The typed password is passed
    // along because the file may be encrypted with it.
    if (Certifier) {
        try {
            resultat = CertifierDocument(Fichier, MotDePassePDF, motDePasse);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // A sealing error is shown here and becomes a false result; the PDF already written is
            // not removed.
            _MessageDlg(MessageException(e), mtError, mbOK);
            resultat = false;
        }
    }
    // Opening comes last, so the viewer does not hold the file while it is being sealed.
    if (GererOuvrirPDF && FFormChoixImpression->OuvrirPDF())
        OuvrirDocument(Fichier, QString(), true);
    return resultat;
}

bool ExporterQuickRepEnPDF(QuickRep& Rapport, const QString& Fichier) {
    // The window is never shown; it only lends its export. The list stays empty, so
    // ExportQuickRepFichierPDF takes the single-report way, which does not prepare the report:
    // hence the Prepare call here. The report stays the caller's, and errors are thrown to it.
    TFormPrevisuGen fenetre;
    Rapport.Prepare();
    fenetre.SetQuickRepActif(&Rapport);
    fenetre.QRPreview->SetQuickRep(&Rapport);
    return fenetre.ExportQuickRepFichierPDF(Fichier, false, false, false);
}

// =============================================================================================

TGestionBoutonPrevGen::TGestionBoutonPrevGen(QObject* Owner) : QObject(Owner) {}

void TGestionBoutonPrevGen::AffilierPrev(TFormPrevisuGen* FormPrevisu) {
    for (int i = 0; i < 5; ++i) {
        QToolButton* b = FormPrevisu->ToolButtonUtil[i];
        // The image list may hold fewer than five icons; the buttons beyond it keep the icon they
        // have.
        if (i < Images.size())
            b->setIcon(Images.at(i));
        FormPrevisu->SetBoutons(i + 1, bool(SurClickBouton[i]));
        // Every earlier receiver of the click is removed first, so binding the same window again
        // does not run a handler twice.
        QObject::disconnect(b, &QToolButton::clicked, nullptr, nullptr);
        if (SurClickBouton[i])
            QObject::connect(b, &QToolButton::clicked, b, [h = SurClickBouton[i], b] { h(b); });
        b->setToolTip(HintBouton[i].trimmed().isEmpty() ? QString() : HintBouton[i]);
    }
}

// =============================================================================================

void EnregistrerPrevisuFiche() {
    // Registers the factory by which a TFicheBDD opens its preview without depending on this
    // window's code. It must run once before the first preview is asked for.
    DefinirFabriquePrevisuFiche([](TFicheBDD& Fiche) -> TFormPrevisuGen* {
        auto* fenetre = new TFormPrevisuGen();
        // The window deletes itself when closed, so the pointer returned is valid only until then.
        fenetre->setAttribute(Qt::WA_DeleteOnClose);
        // With this off, the macro waits for etatChargement, which runs it once the report is
        // loaded and the window visible.
        fenetre->GererMacros = false;
        fenetre->SetSurGEDClick(Fiche.SurGEDClick);
        fenetre->SurMailClick = Fiche.SurMailClick;
        if (!Fiche.QuickRep->Prepared())
            Fiche.QuickRep->Prepare();
        fenetre->SetQuickRepActif(Fiche.QuickRep);
        fenetre->QRPreview->SetQuickRep(Fiche.QuickRep);
        // The report goes with its window: the preview lets go of it then.
        QObject::connect(&Fiche, &QObject::destroyed, fenetre, [fenetre] {
            // Must come before close(): closeEvent would otherwise call the printer of a report
            // that is disappearing.
            fenetre->OublierRapports();
            fenetre->close();
        });
        if (Fiche.GestionBoutonPrev)
            Fiche.GestionBoutonPrev->AffilierPrev(fenetre);
        // Called before show(), so what it sets, such as a list of reports, is in place when
        // showEvent chooses between the list and the single report.
        if (Fiche.SurPrevisualiser)
            Fiche.SurPrevisualiser(&Fiche, fenetre);
        // The modality has to be set before the window is shown to take effect. Even then show()
        // returns at once: the other windows are blocked, not the caller.
        if (Fiche.PrevisualisationModale)
            fenetre->setWindowModality(Qt::ApplicationModal);
        fenetre->show();
        return fenetre;
    });
}
