/*
 * Shows the documents of the web basket in a list and the selected PDF beside it, with commands to
 * page, zoom, print, mail, save, delete, reserve and archive. AfficherFeuille starts a load that
 * fills the document cache, RemplirListe turns the cache into rows, and AfficherDocument fetches
 * the file of the selected row and hands it to the viewer. Two sources feed the cache: the portal
 * client in client-access mode, the TVarloYav service otherwise. The flag remplissage_ silences
 * the widgets' signals while they are refilled. Each row keeps its position in the cache, so the
 * rows must be rebuilt whenever the cache changes.
 */
#include "ged/F_VisuPanierePDF.h"

#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_UtilsDiversMail.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "ged/F_AjouterDocVarlo.h"
#include "ged/U_PaniereGED.h"
#include "platform/Plateforme.h"
#include "platform/rendu/DocumentPDF.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <limits>

namespace {

constexpr int RoleId = Qt::UserRole;
// Position of the document in the cache. It differs from the row number as soon as RemplirListe
// has skipped a document.
constexpr int RoleIndexCache = Qt::UserRole + 1;
constexpr int RoleCommente = Qt::UserRole + 2;
// Upper limit for both the zoom buttons and a typed percentage.
constexpr int ZoomMax = 500;
constexpr int PasDefilement = 10;
// Must stay in ascending order: Zoomer takes the first larger step or the last smaller one, and
// the first entry is where zooming out ends.
const int kPourcentages[] = {25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 300, 450, 500};

void NommerComposantPaniere(QObject* Objet, const char* Nom) {
    Objet->setObjectName(QLatin1String(Nom));
}

// The type belongs to the family shown: 1 purchases, 2 sales (family 4 of the portal), 99 all.
bool TypeDeLaFamille(int IdId, int Famille) {
    switch (IdId) {
    case 1:
        return Famille == 1;
    case 2:
        return Famille == 4;
    case 99:
        return true;
    default:
        return false;
    }
}

// Reads the state the client holds after its last call, so it has to be built before that client
// is used again.
QString Statut(const TWebServiceVarlo& w) {
    return w.Status() + u' ' + w.StatusTexte();
}

// Portal ids travel as 32-bit integers on some calls.
bool Id32(qint64 Id) {
    // 2147483647 passes, 2147483648 does not. The -1 that done() puts in FDocIDAVisu is refused
    // too.
    return Id >= 0 && Id <= std::numeric_limits<qint32>::max();
}

// Runs a command of the window: the silent abort is ignored, any other error shown.
void Commande(const std::function<void()>& Action) {
    // Most commands start in a Qt signal or event handler, and Qt does not support exceptions
    // leaving those. Hence the catch around the whole action.
    try {
        Action();
    } catch (const std::exception& e) {
        if (!EstAbandonSilencieux(e))
            _MessageDlg(TexteException(e), mtError, mbOK);
    }
}

// Rows of commented documents are filled and marked with the comment icon; the texts move right
// when the list holds at least one.
class TDessinListeDocuments : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The list is found through the delegate's parent, so the delegate must be created with
        // the list as parent. With another parent the cast gives null, the loop does not run and
        // the texts keep the small margin. The search runs again for every row painted and stops
        // at the first commented one.
        const auto* liste = qobject_cast<const QListWidget*>(parent());
        bool unCommentaire = false;
        for (int i = 0; liste && i < liste->count() && !unCommentaire; ++i)
            unCommentaire = liste->item(i)->data(RoleCommente).toBool();
        // The option received is constant and does not hold the row's text yet; initStyleOption
        // fills the copy from the index.
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const bool commente = index.data(RoleCommente).toBool();
        // The selection colour wins over the yellow of a commented row; the icon below is drawn in
        // both cases.
        if (commente && !(o.state & QStyle::State_Selected))
            p->fillRect(o.rect, QColor(255, 255, 200));
        else if (o.state & QStyle::State_Selected)
            p->fillRect(o.rect, o.palette.highlight());
        if (commente) {
            const QIcon icone = QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView);
            // The icon takes the 16 pixels by which the text is moved below.
            icone.paint(p, QRect(o.rect.left(), o.rect.top(), 16, o.rect.height()));
        }
        p->setPen(
            o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // The shift depends on the whole list and not on this row, so that the names stay aligned:
        // 16 for each row when one has a comment, otherwise 2.
        p->drawText(o.rect.adjusted(unCommentaire ? 16 : 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    o.text);
    }
};

} // namespace

QString TexteAideTouchesPaniere() {
    // These lines describe the cases of GestionTouches; a key changed there has to be changed here
    // as well.
    static const char* const lignes[] = {
        "Premier document: Ctrl + Début",
        "Document précédent: Ctrl + F7",
        "Document suivant: Ctrl + F8",
        "Dernier document: Ctrl + Fin",
        "Aller en haut de la première page: Ctrl + Page up",
        "Aller en bas de la dernière page: Ctrl + Page down",
        "Page précédente: Page Up",
        "Page suivante: Page down",
        "Zoom -: Ctrl + '-'",
        "Zoom +: Ctrl + '+'",
        "Déplacement à gauche dans le document: Ctrl + Flèche gauche",
        "Déplacement à droite dans le document: Ctrl + Flèche droite",
        "Déplacement en haut dans le document: Ctrl + Flèche haut",
        "Déplacement en bas dans le document: Ctrl + Flèche bas",
    };
    QString r;
    for (const char* l : lignes)
        r += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return r;
}

// The building order matters: the layout needs the left panel, the menu needs the list it is
// attached to, and the last step connects widgets made by all the others. No document is loaded
// here; that waits for AfficherFeuille.
TFormVisuPanierePDF::TFormVisuPanierePDF(QWidget* Owner)
    : TFicheBDD(Owner), ListeTypeDocument(std::make_unique<TListeTypeDocument>()),
      CacheListeDocument(std::make_unique<TCacheListeDocumentPaniere>()),
      documentPDF_(std::make_unique<TDocumentPDF>()) {
    setObjectName(QStringLiteral("FormVisuPanierePDF"));
    setWindowTitle(QStringLiteral("Panière"));
    ConstruireListe();
    ConstruireDisposition(ConstruireVisualisateur());
    ConstruireMenu();
    ConstruireAttentes();
    ConnecterCommandes();
    resize(1000, 700);
}

// The left panel: the type choice, the documents' list with its count and the add button, and
// the selected document's comment.
void TFormVisuPanierePDF::ConstruireListe() {
    PanelGauche = new QWidget(this);
    NommerComposantPaniere(PanelGauche, "PanelGauche");
    GroupBoxListe = new QGroupBox(QStringLiteral("Listes des doc. Varlo"), PanelGauche);
    NommerComposantPaniere(GroupBoxListe, "GroupBoxListe");
    ComboBoxTypeDoc = new QComboBox(GroupBoxListe);
    NommerComposantPaniere(ComboBoxTypeDoc, "ComboBoxTypeDoc");
    ListBoxDocuments = new QListWidget(GroupBoxListe);
    NommerComposantPaniere(ListBoxDocuments, "ListBoxDocuments");
    // The list is passed as parent because the delegate looks it up there when painting.
    ListBoxDocuments->setItemDelegate(new TDessinListeDocuments(ListBoxDocuments));
    // With this policy a right click only emits customContextMenuRequested, which ConstruireMenu
    // connects to the popup.
    ListBoxDocuments->setContextMenuPolicy(Qt::CustomContextMenu);
    LabelNbDoc = new QLabel(QStringLiteral("0 document à saisir"), GroupBoxListe);
    NommerComposantPaniere(LabelNbDoc, "LabelNbDoc");
    BitBtnAjouter = new QPushButton(QStringLiteral("&Ajouter..."), GroupBoxListe);
    NommerComposantPaniere(BitBtnAjouter, "BitBtnAjouter");
    auto* lListe = new QVBoxLayout(GroupBoxListe);
    lListe->addWidget(ComboBoxTypeDoc);
    lListe->addWidget(ListBoxDocuments, 1);
    lListe->addWidget(LabelNbDoc);
    lListe->addWidget(BitBtnAjouter);
    GroupBoxCommentaire = new QGroupBox(QStringLiteral("Commentaire"), PanelGauche);
    NommerComposantPaniere(GroupBoxCommentaire, "GroupBoxCommentaire");
    MemoCommentaire = new QPlainTextEdit(GroupBoxCommentaire);
    NommerComposantPaniere(MemoCommentaire, "MemoCommentaire");
    MemoCommentaire->setReadOnly(true);
    (new QVBoxLayout(GroupBoxCommentaire))->addWidget(MemoCommentaire);
    auto* lGauche = new QVBoxLayout(PanelGauche);
    lGauche->addWidget(GroupBoxListe, 3);
    lGauche->addWidget(GroupBoxCommentaire, 1);
}

// The right panel: the tool bar, the shown file's name and the PDF viewer.
QWidget* TFormVisuPanierePDF::ConstruireVisualisateur() {
    auto* droite = new QWidget(this);
    // The tool bar is built before the viewer exists. This works because its actions capture the
    // window and read WPViewPDFSelectionner only when they are triggered.
    ConstruireBarreOutils(droite);
    LabelNomFichierSelectionne = new QLabel(droite);
    NommerComposantPaniere(LabelNomFichierSelectionne, "LabelNomFichierSelectionne");
    WPViewPDFSelectionner = new TVisualisateurPDF(droite);
    NommerComposantPaniere(WPViewPDFSelectionner, "WPViewPDFSelectionner");
    auto* lDroite = new QVBoxLayout(droite);
    lDroite->addWidget(ToolBar);
    lDroite->addWidget(LabelNomFichierSelectionne);
    lDroite->addWidget(WPViewPDFSelectionner, 1);
    return droite;
}

// The tool bar: printing and mail, page moves, zooms, the page entry and count, the percentage
// and the keys' help.
void TFormVisuPanierePDF::ConstruireBarreOutils(QWidget* Parent) {
    ToolBar = new QToolBar(Parent);
    NommerComposantPaniere(ToolBar, "ToolBar");
    // Creates an action, names it and connects it through Commande, so that an error in any tool
    // bar command ends in a message box. The command is copied into the connection, since the
    // parameter is gone by the time of the click.
    auto action = [this](const char* nom, const char* texte, auto&& methode) {
        QAction* a = ToolBar->addAction(QString::fromUtf8(texte));
        a->setObjectName(QLatin1String(nom));
        a->setToolTip(QString::fromUtf8(texte));
        connect(a, &QAction::triggered, this, [methode] { Commande([methode] { methode(); }); });
        return a;
    };
    ActionImprimer = action("ActionImprimer", "Imprimer...", [this] { ImprimerDocument(); });
    ActionMail = action("ActionMail", "Envoyer par mail...", [this] { EnvoyerParMail(); });
    ToolBar->addSeparator();
    ActionPremierePage = action("ActionPremierePage", "Première page", [this] {
        if (AvecDocument()) {
            WPViewPDFSelectionner->AllerALaPage(0);
            AfficherPages();
        }
    });
    ActionPagePrecedente = action("ActionPagePrecedente", "Page précédente", [this] {
        if (AvecDocument())
            PagePrecedente();
    });
    ActionPageSuivante = action("ActionPageSuivante", "Page suivante", [this] {
        if (AvecDocument())
            PageSuivante();
    });
    ActionDernierePage = action("ActionDernierePage", "Dernière page", [this] {
        if (AvecDocument()) {
            // Pages are counted from 0 in the viewer: the last of 5 pages is page 4.
            WPViewPDFSelectionner->AllerALaPage(WPViewPDFSelectionner->PageCount() - 1);
            AfficherPages();
        }
    });
    ToolBar->addSeparator();
    // Wraps a zoom change: nothing without a selected document, and AfficherZoom afterwards so
    // that the percentage shown and the zoom kept for the next document follow the viewer.
    auto zoom = [this](auto&& appliquer) {
        return [this, appliquer] {
            if (!AvecDocument())
                return;
            appliquer();
            AfficherZoom();
        };
    };
    ActionAjusterPage = action("ActionAjusterPage", "Ajuster une page entiére à la fenêtre",
                               zoom([this] { WPViewPDFSelectionner->AjusterALaPage(); }));
    ActionAjusterLargeur = action("ActionAjusterLargeur", "Ajuster à la largeur de la fenêtre",
                                  zoom([this] { WPViewPDFSelectionner->AjusterALaLargeur(); }));
    ActionDeuxPages = action("ActionDeuxPages", "Deux pages", zoom([this] {
                                 // Two pages one above the other fill the view's height.
                                 TVisualisateurPDF* v = WPViewPDFSelectionner;
                                 v->setPageMode(QPdfView::PageMode::MultiPage);
                                 // The height in points, 72 to the inch, becomes pixels at the
                                 // view's resolution. A page of 842 points at 96 dpi is about
                                 // 1122.7 pixels; with a view of 800 and a spacing of 3, 80000 /
                                 // 2251.3 gives a zoom of 35.
                                 const double hauteur = documentPDF_->TaillePage(v->PageCourante()).height() *
                                                        v->logicalDpiY() / 72.0;
                                 // A page without height leaves the zoom as it is. The lower bound
                                 // of 1 keeps a very small view from giving a zoom of 0.
                                 if (hauteur > 0)
                                     v->SetZoom(std::max(1, int(v->viewport()->height() * 100 /
                                                                (2 * hauteur + 2 * v->pageSpacing()))));
                             }));
    // Zoomer checks for a document and refreshes the percentage itself, so these two actions do
    // without the wrapper.
    ActionZoomAvant = action("ActionZoomAvant", "Zoom avant", [this] { Zoomer(true); });
    ActionZoomArriere = action("ActionZoomArriere", "Zoom arrière", [this] { Zoomer(false); });
    ActionTailleReelle = action("ActionTailleReelle", "Taille réelle", zoom([this] {
                                    WPViewPDFSelectionner->setPageMode(QPdfView::PageMode::SinglePage);
                                    WPViewPDFSelectionner->SetZoom(100);
                                }));
    ToolBar->addSeparator();
    EditPageEnCour = new QLineEdit(QStringLiteral("0"), ToolBar);
    NommerComposantPaniere(EditPageEnCour, "EditPageEnCour");
    EditPageEnCour->setMaximumWidth(50);
    ToolBar->addWidget(EditPageEnCour);
    ToolBar->addWidget(new QLabel(QStringLiteral(" / "), ToolBar));
    LabelNbrPage = new QLabel(QStringLiteral("0"), ToolBar);
    NommerComposantPaniere(LabelNbrPage, "LabelNbrPage");
    ToolBar->addWidget(LabelNbrPage);
    ToolBar->addSeparator();
    ComboBoxPourcentage = new QComboBox(ToolBar);
    NommerComposantPaniere(ComboBoxPourcentage, "ComboBoxPourcentage");
    ComboBoxPourcentage->setEditable(true);
    // A typed percentage is applied but does not become a new entry of the choice.
    ComboBoxPourcentage->setInsertPolicy(QComboBox::NoInsert);
    for (int p : kPourcentages)
        ComboBoxPourcentage->addItem(QStringLiteral("%1 %").arg(p));
    // An empty text means that no zoom has been set yet. AfficherFeuille tests it to decide
    // whether to fit the first document to the window.
    ComboBoxPourcentage->setCurrentIndex(-1);
    ComboBoxPourcentage->setEditText(QString());
    ToolBar->addWidget(ComboBoxPourcentage);
    ImageAide = new QToolButton(ToolBar);
    NommerComposantPaniere(ImageAide, "ImageAide");
    ImageAide->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    ToolBar->addWidget(ImageAide);
    connect(ImageAide, &QToolButton::clicked, this, [this] { AfficherAide(); });
}

// The two panels side by side over the validation and closing buttons.
void TFormVisuPanierePDF::ConstruireDisposition(QWidget* Droite) {
    Splitter = new QSplitter(this);
    NommerComposantPaniere(Splitter, "Splitter");
    Splitter->addWidget(PanelGauche);
    Splitter->addWidget(Droite);
    // Index 1 is the viewer's side: it takes the extra width when the window grows.
    Splitter->setStretchFactor(1, 1);

    XPBitBtnValider = new QPushButton(QStringLiteral("&Valider"), this);
    NommerComposantPaniere(XPBitBtnValider, "XPBitBtnValider");
    XPBitBtnFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    NommerComposantPaniere(XPBitBtnFermer, "XPBitBtnFermer");
    // Both buttons go through done() of this class, which runs the closing callback and can refuse
    // to close.
    connect(XPBitBtnValider, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(XPBitBtnFermer, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(XPBitBtnValider);
    boutons->addWidget(XPBitBtnFermer);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Splitter, 1);
    l->addLayout(boutons);
}

// The list's context menu: reload, the portal, save as, delete.
void TFormVisuPanierePDF::ConstruireMenu() {
    PopupMenu = new QMenu(this);
    NommerComposantPaniere(PopupMenu, "PopupMenu");
    MenuRafraichir = PopupMenu->addAction(QStringLiteral("Rafraichir la liste des documents"));
    // The key handlers trigger this same action on F5, so the menu and the key share one reload.
    MenuRafraichir->setShortcut(Qt::Key_F5);
    PopupMenu->addSeparator();
    MenuVarlo = PopupMenu->addAction(QStringLiteral("Varlo"));
    MenuEnregistrerSous = PopupMenu->addAction(QStringLiteral("Enregister le document sous..."));
    MenuSupprimer = PopupMenu->addAction(QStringLiteral("Supprimer le document d'Varlo"));
    NommerComposantPaniere(MenuRafraichir, "MenuRafraichir");
    NommerComposantPaniere(MenuVarlo, "MenuVarlo");
    NommerComposantPaniere(MenuEnregistrerSous, "MenuEnregistrerSous");
    NommerComposantPaniere(MenuSupprimer, "MenuSupprimer");
    // The entries are enabled or greyed just before the menu opens, so they match the list and the
    // access mode at that moment.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] { MettreAJourMenu(); });
    connect(MenuRafraichir, &QAction::triggered, this, [this] {
        Commande([this] {
            // The same wait window also serves the first load, which reads the types as well. Its
            // work is therefore set again before each run; otherwise the previous one would be
            // repeated.
            AttenteChargerDocuments->SurTraitement = [this](QObject*) { ChargerListeDocuments(); };
            AttenteChargerDocuments->Executer();
        });
    });
    connect(MenuVarlo, &QAction::triggered, this, [this] { Commande([this] { Portail().OuvrirVarlo(); }); });
    connect(MenuEnregistrerSous, &QAction::triggered, this,
            [this] { Commande([this] { EnregistrerSous(); }); });
    connect(MenuSupprimer, &QAction::triggered, this, [this] { Commande([this] { SupprimerDocument(); }); });
    // For a scrolling widget Qt gives this position relative to the viewport, hence the conversion
    // from the viewport and not from the list.
    connect(ListBoxDocuments, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(ListBoxDocuments->viewport()->mapToGlobal(p)); });
}

// The save dialog and the two waits: the documents' list and the single document.
void TFormVisuPanierePDF::ConstruireAttentes() {
    SaveDialog = new QFileDialog(this);
    NommerComposantPaniere(SaveDialog, "SaveDialog");
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    SaveDialog->setDefaultSuffix(QStringLiteral("pdf"));
    // The replacement question is the window's own.
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog->setOption(QFileDialog::DontUseNativeDialog);

    // No work is attached here: each caller sets SurTraitement before running it. The
    // single-document wait below has one fixed task.
    AttenteChargerDocuments = new TAttente(this);
    NommerComposantPaniere(AttenteChargerDocuments, "AttenteChargerDocuments");
    AttenteChargerDocuments->SetTitre(QStringLiteral("Patientez"));
    AttenteChargerDocuments->SetTexte(QStringLiteral("Récupération des documents..."));
    AttenteChargerDocument = new TAttente(this);
    NommerComposantPaniere(AttenteChargerDocument, "AttenteChargerDocument");
    AttenteChargerDocument->SetTitre(QStringLiteral("Patientez"));
    AttenteChargerDocument->SetTexte(QStringLiteral("Récupération du document..."));
    AttenteChargerDocument->SurTraitement = [this](QObject*) { ChargerDocument(); };
}

// The list's and the percentage's commands, and the key filters of the list, the viewer and the
// two entries.
void TFormVisuPanierePDF::ConnecterCommandes() {
    // Clearing and refilling the choice changes its index too; without the flag each of those
    // steps would load the list.
    connect(ComboBoxTypeDoc, &QComboBox::currentIndexChanged, this, [this] {
        if (!remplissage_)
            Commande([this] { ChargerListeDocuments(); });
    });
    // Skipped during a refill, when the rows are incomplete; RechargerListeDocument shows the
    // document once at the end.
    connect(ListBoxDocuments, &QListWidget::currentRowChanged, this, [this] {
        if (!remplissage_)
            Commande([this] { AfficherDocument(); });
    });
    connect(BitBtnAjouter, &QPushButton::clicked, this, [this] { Commande([this] { AjouterDocuments(); }); });
    // Emitted when the user picks an entry, not when setEditText writes the current zoom, so
    // AfficherZoom does not come back here. Enter on a typed value is handled in eventFilter.
    connect(ComboBoxPourcentage, &QComboBox::activated, this,
            [this] { Commande([this] { AppliquerPourcentage(); }); });

    // The list and the viewer use arrow and page keys for their own scrolling. The filter sees
    // those keys first and lets GestionTouches take the ones it knows.
    ListBoxDocuments->installEventFilter(this);
    WPViewPDFSelectionner->installEventFilter(this);
    WPViewPDFSelectionner->viewport()->installEventFilter(this);
    ComboBoxPourcentage->lineEdit()->installEventFilter(this);
    EditPageEnCour->installEventFilter(this);
}

TFormVisuPanierePDF::~TFormVisuPanierePDF() {
    // The viewer (a child, destroyed after the members) must not keep the document.
    WPViewPDFSelectionner->SetDocumentPDF(nullptr);
    CacheListeDocument->SupprimerDocumentTemp();
}

// ---- Services

TWebServicePaniere& TFormVisuPanierePDF::Portail() {
    // A single client is created on first use and then shared, with the session values set again
    // at each request for it. Its status and received bytes belong to its latest call, so they
    // must be read before the next one.
    if (!webServicePaniere_)
        webServicePaniere_ = std::make_unique<TWebServicePaniere>();
    webServicePaniere_->SetCNX(ValeurParametre(QStringLiteral("/CNX=")));
    webServicePaniere_->SetUUID(ValeurParametre(QStringLiteral("/UUID=")));
    return *webServicePaniere_;
}

TVarloYav* TFormVisuPanierePDF::ServiceVarlo() {
    // The connection is opened on first need and kept. A failed attempt is reported and not
    // stored, so the next call tries again; callers must handle the null result.
    if (varloYav_)
        return varloYav_.get();
    auto v = std::make_unique<TVarloYav>();
    if (!v->Connecter()) {
        _MessageDlg(QStringLiteral("Impossible de se connecter à Varlo !"), mtError, mbOK);
        return nullptr;
    }
    // The company file's own code comes first. When it is empty or only blanks, the current file
    // code replaces it.
    const QString adrCode = ContexteGestion().EnregDossier.ADR_CODE.trimmed();
    v->DefinirCodeDossier(adrCode.isEmpty() ? CodeDossierCourant() : adrCode, QString());
    varloYav_ = std::move(v);
    return varloYav_.get();
}

// ---- Showing the window

void TFormVisuPanierePDF::AfficherFeuille(int TypeDocId, TCallBackFermerture CallBack, TModeAffichage Mode) {
    // The type and the mode are stored before any loading, because the loading methods read idId_
    // and mode_ to filter the types and the rows.
    FCallBackFermerture = std::move(CallBack);
    idId_ = TypeDocId;
    mode_ = Mode;
    XPBitBtnValider->setVisible(Mode == maAjouterLien);
    XPBitBtnFermer->setText(Mode == maAjouterLien ? QStringLiteral("&Annuler") : QStringLiteral("&Fermer"));
    PanelGauche->setVisible(Mode != maVisualiserDoc);
    BitBtnAjouter->setVisible(ModeAccesClientYav());
    // A window already on the screen is not loaded again; only its settings and title change.
    if (!isVisible()) {
        // This mode loads one document, the one whose id is in FDocIDAVisu, so the id has to be
        // set before the call. The other modes load the types and the list.
        if (Mode == maVisualiserDoc) {
            AttenteChargerDocument->Executer();
        } else {
            AttenteChargerDocuments->SurTraitement = [this](QObject*) { ChargerDocuments(); };
            AttenteChargerDocuments->Executer();
        }
    }
    // On the first display with a document the page is fitted to the window. Later the percentage
    // is no longer empty and the user's zoom is kept.
    if (ComboBoxPourcentage->currentText().isEmpty() && AvecDocument()) {
        WPViewPDFSelectionner->AjusterALaPage();
        AfficherZoom();
    }
    switch (TypeDocId) {
    case 1:
        setWindowTitle(QStringLiteral("Panière Achat"));
        break;
    case 2:
        setWindowTitle(QStringLiteral("Panière Vente"));
        break;
    case 4:
        setWindowTitle(QStringLiteral("Panière Opérations Diverses"));
        break;
    case 99:
        setWindowTitle(QStringLiteral("Panière"));
        break;
    default:
        break;
    }
    // The default mode returns at once and leaves the window open beside the others; the other
    // modes return only when the window is closed.
    if (Mode == maDefaut) {
        setModal(false);
        show();
    } else {
        exec();
    }
}

// ---- Loading

void TFormVisuPanierePDF::ChargerDocuments() {
    // The types come first because the list is requested for the type selected in the choice.
    ChargerTypes();
    ChargerListeDocuments();
}

void TFormVisuPanierePDF::ChargerTypes() {
    if (ModeAccesClientYav()) {
        TWebServicePaniere& p = Portail();
        try {
            p.GetTypesDocuments(*ListeTypeDocument);
        } catch (const std::exception&) {
            // An error with status 200 is not a refusal of the portal and goes up to the caller;
            // with another status the warning below reports it.
            if (p.Status() == u"200")
                throw;
        }
        if (p.Status() != u"200") {
            _MessageDlg(QStringLiteral("Impossible de charger la liste des documents! ") + Statut(p),
                        mtWarning, mbOK);
            // Leaves before the refill, so the choice keeps the types it showed before.
            return;
        }
    } else {
        // Emptied first: if the service can't be reached, no old type stays in the choice.
        ListeTypeDocument->Clear();
        if (TVarloYav* v = ServiceVarlo())
            v->RecupererTypesDocuments(*ListeTypeDocument);
    }
    // Keeps the index changes of the refill from starting a load. ChargerDocuments loads the list
    // once, afterwards.
    remplissage_ = true;
    ComboBoxTypeDoc->clear();
    for (int i = 0; i < ListeTypeDocument->Count(); ++i) {
        const TTypeDocument* t = ListeTypeDocument->Items(i);
        if (TypeDeLaFamille(idId_, t->Famille()))
            ComboBoxTypeDoc->addItem(t->Libelle(), t->IdId());
    }
    // Without a matching type the index is -1, and TypeDocEnCours then returns -1 as the type
    // asked for.
    ComboBoxTypeDoc->setCurrentIndex(ComboBoxTypeDoc->count() > 0 ? 0 : -1);
    remplissage_ = false;
}

void TFormVisuPanierePDF::ChargerListeDocuments() {
    // A negative type makes no request; the rows are simply rebuilt from what the cache holds.
    if (idId_ >= 0) {
        // The viewer lets go of its file before the temporary documents are removed.
        ViderVisualisateur();
        CacheListeDocument->SupprimerDocumentTemp();
        // Forgets the local paths, so that a document still in the cache is fetched again by
        // AfficherDocument and not looked for at its old place.
        for (int i = 0; i < Cache().ListeDocument().Count(); ++i)
            Cache().ListeDocument().Items(i)->CheminFic.clear();
        const int type = TypeDocEnCours();
        if (ModeAccesClientYav()) {
            TWebServicePaniere& p = Portail();
            try {
                p.GetDocuments(type, fdrTous, Cache().ListeDocument());
            } catch (const EAbort&) {
                // The abort passes on unchanged; otherwise the handler below would turn a silent
                // stop into a warning.
                throw;
            } catch (const std::exception&) {
                _MessageDlg(QStringLiteral("Impossible de charger la liste des documents! ") + Statut(p),
                            mtWarning, mbOK);
            }
        } else {
            try {
                if (TVarloYav* v = ServiceVarlo())
                    v->RecupererDocuments(type, false, Cache().ListeDocument());
            } catch (const std::exception&) {
            }
        }
    }
    // Runs after a failed request as well, so the list, the count and the viewer agree with the
    // cache.
    RechargerListeDocument();
}

// Rebuilds the rows from the cache without showing a document: the flag blocks the selection
// signal, and RechargerListeDocument calls AfficherDocument afterwards. Reserved documents are
// left out unless a single document was asked for, and only the PDF extension is kept, in upper or
// lower case.
void TFormVisuPanierePDF::RemplirListe() {
    const int precedent = ListBoxDocuments->currentRow();
    remplissage_ = true;
    ListBoxDocuments->clear();
    const TListeDocument& liste = Cache().ListeDocument();
    for (int i = 0; i < liste.Count(); ++i) {
        const TDocument* d = liste.Items(i);
        const bool unique = mode_ == maVisualiserDoc;
        if ((d->Reserve && !unique) || d->Extension().compare(QLatin1String("PDF"), Qt::CaseInsensitive) != 0)
            continue;
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(d->Nom(), d->Extension()));
        // For a single document the id asked for is kept and not the one of the entry, which may
        // have been built from an extracted file only.
        item->setData(RoleId, unique ? FDocIDAVisu : d->ID());
        // With three cached documents of which the second is reserved, rows 0 and 1 carry the
        // positions 0 and 2.
        item->setData(RoleIndexCache, i);
        item->setData(RoleCommente, !d->Commentaire().isEmpty());
        ListBoxDocuments->addItem(item);
    }
    const int n = ListBoxDocuments->count();
    // An empty list also closes the file shown and puts the page count and entry back to 0.
    if (n == 0) {
        WPViewPDFSelectionner->hide();
        ViderVisualisateur();
        LabelNbrPage->setText(QStringLiteral("0"));
        EditPageEnCour->setText(QStringLiteral("0"));
        LabelNbDoc->setText(QStringLiteral("0 document à saisir"));
        LabelNomFichierSelectionne->setText(QStringLiteral("Aucun document disponible"));
    } else {
        // Selects the row before the former one, kept inside the new list. From row 3 with 4
        // documents left, row 2 is selected; from row 0, or with no former row (-1), row 0.
        ListBoxDocuments->setCurrentRow(std::min(precedent < 1 ? 0 : precedent - 1, n - 1));
        WPViewPDFSelectionner->show();
        LabelNbDoc->setText(QStringLiteral("%1 document à saisir").arg(n));
    }
    remplissage_ = false;
}

void TFormVisuPanierePDF::RechargerListeDocument() {
    RemplirListe();
    AfficherDocument();
}

// Loads only the document FDocIDAVisu into an emptied cache. If the id is outside the 32-bit range
// or nothing comes back, the cache stays empty and the window says that no document is available.
void TFormVisuPanierePDF::ChargerDocument() {
    CacheListeDocument->SupprimerDocumentTemp();
    Cache().Effacer();
    if (ModeAccesClientYav()) {
        if (Id32(FDocIDAVisu))
            if (std::unique_ptr<TDocument> d = Portail().GetDocument(qint32(FDocIDAVisu)))
                Cache().ListeDocument().Add(std::move(d));
    } else if (CabinetLieYavClient()) {
        if (TVarloYav* v = ServiceVarlo()) {
            const QString f = v->ExtraireDocument(FDocIDAVisu);
            if (!f.isEmpty()) {
                auto d = std::make_unique<TDocument>(f);
                // With the path set, AfficherDocument opens this file directly and does not
                // extract it a second time.
                d->CheminFic = f;
                Cache().ListeDocument().Add(std::move(d));
            }
        }
    }
    RechargerListeDocument();
}

// Looks for the file in three steps: the local copy if it still exists, else a download in
// client-access mode, else an extraction by the service. The path is stored in the cached
// document, so selecting it again needs no new transfer.
void TFormVisuPanierePDF::AfficherDocument() {
    TDocument* d = DocumentSelectionne();
    if (!d) {
        ViderVisualisateur();
        MemoCommentaire->clear();
    } else {
        LabelNomFichierSelectionne->setText(d->Nom());
        MemoCommentaire->setPlainText(d->Commentaire());
        // The file is tested on disk as well, since a path can outlive its file; the document is
        // then fetched again.
        if (!d->CheminFic.isEmpty() && QFileInfo(d->CheminFic).isFile()) {
            AfficherFichier(d->CheminFic);
        } else if (ModeAccesClientYav()) {
            // Emptied before the download, so that a failure does not leave the previous
            // document's pages under the new name.
            ViderVisualisateur();
            TWebServicePaniere& p = Portail();
            QString nom;
            try {
                nom = p.DownloadDocument(d->ID());
            } catch (const std::exception&) {
                // Errors with status 200 or 400 go up to the caller with their own text. The
                // others are reported below with the status.
                if (p.Status() == u"200" || p.Status() == u"400")
                    throw;
            }
            if (p.Status() == u"200") {
                // Without a name from the portal the id serves: document 57 becomes "57.pdf".
                if (nom.isEmpty())
                    nom = QStringLiteral("%1.pdf").arg(d->ID());
                const QString dossier = RepertoireTemporairePrive();
                // The row number in front keeps two documents of the same name apart:
                // "facture.pdf" on row 2 is written as "2_facture.pdf".
                const QString chemin =
                    dossier + QStringLiteral("/%1_%2").arg(ListBoxDocuments->currentRow()).arg(nom);
                QFile f(chemin);
                const QByteArray octets = p.RetourOctets();
                // The folder is tested first, so nothing is opened when there is none. A write
                // shorter than the content counts as a failure, and the partial file is removed.
                if (dossier.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                    f.write(octets) != octets.size()) {
                    f.close();
                    QFile::remove(chemin);
                    _MessageDlg(QStringLiteral("Impossible d'enregistrer le document « %1 » !").arg(nom),
                                mtWarning, mbOK);
                } else {
                    f.close();
                    // Stored only once the file is completely written, so a failed download is
                    // tried again at the next selection.
                    d->CheminFic = chemin;
                    AfficherFichier(chemin);
                }
            } else if (p.Status() != u"400") {
                _MessageDlg(QStringLiteral("Impossible de charger le document! ") + Statut(p), mtWarning,
                            mbOK);
            }
        } else if (TVarloYav* v = ServiceVarlo()) {
            ViderVisualisateur();
            const QString f = v->ExtraireDocument(d->ID());
            if (!f.isEmpty()) {
                d->CheminFic = f;
                AfficherFichier(f);
            }
        }
    }
    // Reached with or without a document, unless an exception left earlier; whoever follows the
    // selection thus also learns that it became empty.
    AfficherPages();
    if (CallBackChangementDocument)
        CallBackChangementDocument();
}

void TFormVisuPanierePDF::AfficherFichier(const QString& Fichier) {
    try {
        // One TDocumentPDF is reused for all files, so the viewer is detached before it is opened
        // on another one and attached again only when that succeeded.
        WPViewPDFSelectionner->SetDocumentPDF(nullptr);
        documentPDF_->Ouvrir(Fichier);
        // The zoom is set once the document is attached. GarderZoom holds the last zoom chosen, so
        // it carries over from one document to the next; 0 means none yet.
        WPViewPDFSelectionner->SetDocumentPDF(documentPDF_.get());
        if (GarderZoom > 0)
            WPViewPDFSelectionner->SetZoom(GarderZoom);
    } catch (const EDocumentPDF& e) {
        // A file that can't be opened leaves an empty viewer. Only PDF errors are handled here;
        // others go up to the caller.
        ViderVisualisateur();
        _MessageDlg(e.Message(), mtWarning, mbOK);
    }
}

void TFormVisuPanierePDF::ViderVisualisateur() {
    // Detach first, then close: the viewer must not point to a document that is being closed.
    WPViewPDFSelectionner->SetDocumentPDF(nullptr);
    documentPDF_->Fermer();
}

void TFormVisuPanierePDF::AfficherPages() {
    const int n = WPViewPDFSelectionner->PageCount();
    LabelNbrPage->setText(QString::number(n));
    // The viewer counts from 0 and the user from 1: page 0 of 5 is shown as 1. Without pages the
    // entry shows 0.
    EditPageEnCour->setText(QString::number(n > 0 ? WPViewPDFSelectionner->PageCourante() + 1 : 0));
}

// Takes the zoom from the viewer and not from the command, because the fit commands compute it
// themselves.
void TFormVisuPanierePDF::AfficherZoom() {
    GarderZoom = WPViewPDFSelectionner->Zoom();
    ComboBoxPourcentage->setEditText(QStringLiteral("%1 %").arg(GarderZoom));
}

// An empty result means that no file is open; mail and save rely on it to do nothing.
QString TFormVisuPanierePDF::FichierAffiche() const {
    return documentPDF_->Ouvert() ? documentPDF_->Fichier() : QString();
}

// ---- Selection

TDocument* TFormVisuPanierePDF::DocumentSelectionne() const {
    // Goes through the stored cache position, never through the row number. The bounds are checked
    // because the cache may have shrunk since the rows were built. The pointer belongs to the
    // cache and must not be kept across a reload.
    const QListWidgetItem* item = ListBoxDocuments->currentItem();
    if (!item)
        return nullptr;
    const int i = item->data(RoleIndexCache).toInt();
    return i >= 0 && i < Cache().ListeDocument().Count() ? Cache().ListeDocument().Items(i) : nullptr;
}

bool TFormVisuPanierePDF::AvecDocument() const {
    return DocumentSelectionne() != nullptr;
}

// Reads the id kept in the row, which for a single document is the one asked for; -1 without a
// selection.
qint64 TFormVisuPanierePDF::DocIdSelectionne() const {
    const QListWidgetItem* item = ListBoxDocuments->currentItem();
    return item ? item->data(RoleId).toLongLong() : -1;
}

QString TFormVisuPanierePDF::NomDocEnCours() const {
    const TDocument* d = DocumentSelectionne();
    return d ? d->Nom() : QString();
}

QString TFormVisuPanierePDF::CommentaireDocEnCours() const {
    const TDocument* d = DocumentSelectionne();
    return d ? d->Commentaire() : QString();
}

int TFormVisuPanierePDF::TypeDocEnCours() const {
    return ComboBoxTypeDoc->currentIndex() < 0 ? -1 : ComboBoxTypeDoc->currentData().toInt();
}

// ---- Reservation and transfer

void TFormVisuPanierePDF::ReserverDoc(qint64 DocID) {
    // The reservation takes the same route as the loading: the portal in client-access mode, the
    // service for a linked firm. In neither case does anything happen.
    if (ModeAccesClientYav())
        Portail().ReserverDocument(DocID);
    else if (CabinetLieYavClient())
        if (TVarloYav* v = ServiceVarlo())
            v->ReserverDocument(DocID);
}

void TFormVisuPanierePDF::LibererDoc(qint64 DocID) {
    if (ModeAccesClientYav())
        Portail().LibererDocument(DocID);
    else if (CabinetLieYavClient())
        if (TVarloYav* v = ServiceVarlo())
            v->LibererDocument(DocID);
}

// Reserves the selected document, transfers it and releases it again if the transfer fails.
// Returns -1 without a selection, when the reservation is refused or when the id exceeds 32 bits;
// otherwise the transfer's own result.
int TFormVisuPanierePDF::Archiver(int ArbogedID, double DateDoc, const QString& Nom, bool ReChargerListeDoc) {
    const TDocument* d = DocumentSelectionne();
    if (!d)
        return -1;
    // Copied now, so that the steps below, releasing included, do not depend on the cached entry.
    const qint64 id = d->ID();
    TWebServicePaniere& p = Portail();
    if (!p.ReserverDocument(id))
        return -1;
    // The cache follows the portal, so the next RemplirListe leaves the document out.
    Cache().ChangerStatutDocument(id, tsdReserve);
    // A failed transfer never leaves the document reserved: it would vanish from the basket.
    auto liberer = [&] {
        // An error while releasing is dropped, so that it does not replace the transfer error
        // being reported. The cache is set back in either case.
        try {
            p.LibererDocument(id);
        } catch (const std::exception&) {
        }
        Cache().ChangerStatutDocument(id, tsdNonReserve);
    };
    int resultat = -1;
    if (!Id32(id)) {
        liberer();
        return -1;
    }
    try {
        resultat = p.TransfertDocumentEnGed(qint32(id), ArbogedID, DateDoc, Nom);
    } catch (...) {
        // Releases first, then passes the same exception on, whatever its type.
        liberer();
        throw;
    }
    // A transfer can also fail without an exception; any status but 200 releases the document.
    // After a success without a reload, the row stays visible until the next refill.
    if (p.Status() != u"200")
        liberer();
    else if (ReChargerListeDoc)
        RechargerListeDocument();
    return resultat;
}

// ---- Navigation

void TFormVisuPanierePDF::SelectionnerDocument(int Index) {
    // An index outside the list is ignored, so moving past the first or last document does nothing
    // and needs no test in the callers.
    if (Index < 0 || Index >= ListBoxDocuments->count() || Index == ListBoxDocuments->currentRow())
        return;
    ListBoxDocuments->setCurrentRow(Index); // shows it
}

// Without a current row the index is -1, so this selects row 0.
void TFormVisuPanierePDF::DocumentSuivant() {
    SelectionnerDocument(ListBoxDocuments->currentRow() + 1);
}
void TFormVisuPanierePDF::DocumentPrecedent() {
    SelectionnerDocument(ListBoxDocuments->currentRow() - 1);
}
void TFormVisuPanierePDF::PremierDocument() {
    SelectionnerDocument(0);
}
void TFormVisuPanierePDF::DernierDocument() {
    SelectionnerDocument(ListBoxDocuments->count() - 1);
}

void TFormVisuPanierePDF::PageSuivante() {
    WPViewPDFSelectionner->PageSuivante();
    AfficherPages();
}

void TFormVisuPanierePDF::PagePrecedente() {
    WPViewPDFSelectionner->PagePrecedente();
    AfficherPages();
}

void TFormVisuPanierePDF::HautDocument() {
    // Page first, position second: both are needed to reach the very top, since the first page may
    // already be current but scrolled down.
    WPViewPDFSelectionner->AllerALaPage(0);
    WPViewPDFSelectionner->SetPositionDefilement(QPoint(0, 0));
    AfficherPages();
}

void TFormVisuPanierePDF::BasDocument() {
    TVisualisateurPDF* v = WPViewPDFSelectionner;
    v->AllerALaPage(v->PageCount() - 1);
    // The scroll limits are read after the page change, because they can depend on the page shown.
    // The result is the bottom right corner.
    v->SetPositionDefilement(QPoint(v->horizontalScrollBar()->maximum(), v->verticalScrollBar()->maximum()));
    AfficherPages();
}

void TFormVisuPanierePDF::DefilerDe(int Dx, int Dy) {
    const QPoint p = WPViewPDFSelectionner->PositionDefilement();
    // Positions stop at 0: going up by 10 from 4 gives 0 and not -6. No upper limit is applied
    // here.
    WPViewPDFSelectionner->SetPositionDefilement(QPoint(std::max(0, p.x() + Dx), std::max(0, p.y() + Dy)));
}

void TFormVisuPanierePDF::HautDansDocument() {
    DefilerDe(0, -PasDefilement);
}
void TFormVisuPanierePDF::BasDansDocument() {
    DefilerDe(0, PasDefilement);
}
void TFormVisuPanierePDF::GaucheDansDocument() {
    DefilerDe(-PasDefilement, 0);
}
void TFormVisuPanierePDF::DroiteDansDocument() {
    DefilerDe(PasDefilement, 0);
}

// Moves to the neighbouring step of kPourcentages, even from a zoom between two steps: from 110,
// zooming in gives 125 and zooming out gives 100.
void TFormVisuPanierePDF::Zoomer(bool Plus) {
    if (!AvecDocument())
        return;
    const int actuel = WPViewPDFSelectionner->Zoom();
    // The value used when no further step exists: at 500 zooming in stays at 500, at 25 zooming
    // out stays at 25.
    int cible = Plus ? ZoomMax : kPourcentages[0];
    if (Plus) {
        for (int p : kPourcentages)
            if (p > actuel) {
                cible = p;
                break;
            }
    } else {
        // No break here: the table ascends, so the last value below the current zoom is the
        // nearest one.
        for (int p : kPourcentages)
            if (p < actuel)
                cible = p;
    }
    WPViewPDFSelectionner->SetZoom(std::min(cible, ZoomMax));
    AfficherZoom();
}

// Reads the digits at the start of the text, so "120 %" and "120" both give 120. A text that does
// not start with a digit changes nothing.
void TFormVisuPanierePDF::AppliquerPourcentage() {
    QString chiffres;
    for (QChar c : ComboBoxPourcentage->currentText()) {
        if (!c.isDigit())
            break;
        chiffres += c;
    }
    bool ok = false;
    // Six digits at most keep the number within an int: "1234567" is read as 123456 and then
    // limited to 500.
    int valeur = chiffres.left(6).toInt(&ok);
    if (!ok || valeur < 1)
        return;
    valeur = std::min(valeur, ZoomMax);
    ComboBoxPourcentage->setEditText(QStringLiteral("%1 %").arg(valeur));
    // Without a document the text is still put in its usual form, but no zoom is applied or kept.
    if (!AvecDocument())
        return;
    WPViewPDFSelectionner->SetZoom(valeur);
    GarderZoom = valeur;
}

void TFormVisuPanierePDF::AllerALaPageSaisie() {
    bool ok = false;
    const int page = EditPageEnCour->text().left(6).toInt(&ok);
    // The user counts from 1 and the viewer from 0: entering 3 goes to page 2 of the viewer.
    if (ok && AvecDocument())
        WPViewPDFSelectionner->AllerALaPage(page - 1);
    // Runs for unusable input too, which replaces it with the page really shown.
    AfficherPages();
}

// Returns true when the key was used, which stops it from reaching the widget that has the focus.
// Without a selected document no key is taken.
bool TFormVisuPanierePDF::GestionTouches(int Key, Qt::KeyboardModifiers Shift) {
    if (!AvecDocument())
        return false;
    // The keypad flag is set apart and removed, so that the keypad's arrows and page keys compare
    // like the others. Only the plus key looks at it.
    const bool pave = Shift.testFlag(Qt::KeypadModifier);
    const Qt::KeyboardModifiers m = Shift & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (m == Qt::NoModifier) {
        switch (Key) {
        case Qt::Key_PageDown:
            PageSuivante();
            return true;
        case Qt::Key_PageUp:
            PagePrecedente();
            return true;
        default:
            return false;
        }
    }
    // Ctrl must be the only modifier left: Ctrl + Shift + End, for example, is not taken.
    if (m != Qt::ControlModifier)
        return false;
    switch (Key) {
    case Qt::Key_Home:
        PremierDocument();
        return true;
    case Qt::Key_End:
        DernierDocument();
        return true;
    case Qt::Key_F7:
        DocumentPrecedent();
        return true;
    case Qt::Key_F8:
        DocumentSuivant();
        return true;
    case Qt::Key_PageUp:
        HautDocument();
        return true;
    case Qt::Key_PageDown:
        BasDocument();
        return true;
    case Qt::Key_Up:
        HautDansDocument();
        return true;
    case Qt::Key_Down:
        BasDansDocument();
        return true;
    case Qt::Key_Left:
        GaucheDansDocument();
        return true;
    case Qt::Key_Right:
        DroiteDansDocument();
        return true;
    case Qt::Key_Plus:
        // Only the keypad's plus zooms in; the other one is left to the focused widget.
        if (!pave)
            return false;
        Zoomer(true);
        return true;
    case Qt::Key_Minus:
        Zoomer(false);
        return true;
    // Taken without doing anything, so the focused widget does not receive it.
    case Qt::Key_Insert:
        return true;
    default:
        return false;
    }
}

// ---- Commands

void TFormVisuPanierePDF::ImprimerDocument() {
    // Both tests are needed: a document can be selected while its file could not be fetched or
    // opened.
    if (!AvecDocument() || !documentPDF_->Ouvert()) {
        _MessageDlg(QStringLiteral("Aucun document disponible"), mtInformation, mbOK);
        return;
    }
    QPrinter imprimante(QPrinter::HighResolution);
    QPrintDialog dialogue(&imprimante, this);
    dialogue.setObjectName(QStringLiteral("PrintDialog"));
    dialogue.setMinMax(1, documentPDF_->NombrePages());
    if (dialogue.exec() != QDialog::Accepted)
        return;
    int premiere = 0, derniere = documentPDF_->NombrePages() - 1;
    // The dialog counts from 1: pages 2 to 4 become 1 to 3. The end is limited to the last page of
    // the document.
    if (imprimante.printRange() == QPrinter::PageRange) {
        premiere = std::max(0, imprimante.fromPage() - 1);
        derniere = std::min(derniere, imprimante.toPage() - 1);
    }
    QPainter peintre(&imprimante);
    for (int i = premiere; i <= derniere; ++i) {
        // A new sheet is asked for before each page except the first, which avoids a blank sheet
        // at either end.
        if (i > premiere)
            imprimante.newPage();
        // The area is computed at the printer's own resolution, the unit in which the painter
        // draws on it.
        documentPDF_->DessinerPage(i, peintre,
                                   imprimante.pageLayout().paintRectPixels(imprimante.resolution()));
    }
}

void TFormVisuPanierePDF::EnvoyerParMail() {
    if (!AvecDocument() || FichierAffiche().isEmpty())
        return;
    // Only the path of the file shown is passed; the three texts stay empty.
    EnvoyerMailMAPI(QString(), QString(), QString(), FichierAffiche());
}

void TFormVisuPanierePDF::EnregistrerSous() {
    const QString source = FichierAffiche();
    if (!AvecDocument() || source.isEmpty())
        return;
    SaveDialog->selectFile(QFileInfo(source).fileName());
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
        return;
    const QString cible = SaveDialog->selectedFiles().constFirst();
    const QFileInfo infoCible(cible);
    // Saving the shown file onto itself: there is nothing to copy, and deleting it would lose it.
    if (infoCible.exists() && infoCible.canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
        _MessageDlg(QStringLiteral("Fichier enregistré avec succès !"), mtInformation, mbOK);
        return;
    }
    if (infoCible.exists()) {
        // The preselected answer is no, so pressing Enter does not overwrite the file.
        if (_MessageDlg(cible + QStringLiteral(" existe déjà. \r\nVoulez-vous le remplacer ?"),
                        mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
            return;
        // QFile::copy does not overwrite an existing file, so the old one has to go first.
        QFile::remove(cible);
    }
    if (QFile::copy(source, cible))
        _MessageDlg(QStringLiteral("Fichier enregistré avec succès !"), mtInformation, mbOK);
    else
        _MessageDlg(QStringLiteral("Erreur lors de l'enregistrement du fichier !"), mtError, mbOK);
}

void TFormVisuPanierePDF::SupprimerDocument() {
    const TDocument* d = DocumentSelectionne();
    if (!d)
        return;
    const qint64 id = d->ID();
    if (_MessageDlg(
            QStringLiteral("Êtes-vous sûr de vouloir supprimer définitivement le document « %1 » d'Varlo ?")
                .arg(d->Nom()),
            mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
        return;
    TWebServicePaniere& p = Portail();
    bool supprime = false;
    try {
        // An id beyond 32 bits is refused without calling the portal. An exception leaves supprime
        // false and ends in the same message as a refusal.
        supprime = Id32(id) && p.SupprimerDocumentVarlo(qint32(id));
    } catch (const std::exception&) {
    }
    // The list is read again from the source; the row is not merely taken away.
    if (supprime)
        ChargerListeDocuments();
    else
        _MessageDlg(QStringLiteral("Impossible de supprimer le document! ") + Statut(p), mtWarning, mbOK);
}

void TFormVisuPanierePDF::AjouterDocuments() {
    auto* fenetre = new TFormAjouterDocVarlo(this);
    // Set before exec so that done() can see the add window while it is open.
    FormAjouterDoc = fenetre;
    fenetre->exec();
    delete fenetre;
    // The reload does not depend on the window's result, because some files may have been
    // deposited before a failure.
    AttenteChargerDocuments->SurTraitement = [this](QObject*) { ChargerListeDocuments(); };
    AttenteChargerDocuments->Executer();
}

void TFormVisuPanierePDF::AfficherAide() {
    _MessageDlg(TexteAideTouchesPaniere(), mtInformation, mbOK);
}

void TFormVisuPanierePDF::MettreAJourMenu() {
    // Without a row there is nothing to save or delete. Opening the portal and deleting are
    // offered in client-access mode only, while saving is also possible for a linked firm.
    const bool documents = ListBoxDocuments->count() > 0;
    if (ModeAccesClientYav()) {
        MenuVarlo->setEnabled(true);
        MenuEnregistrerSous->setEnabled(documents);
        MenuSupprimer->setEnabled(documents);
    } else {
        MenuVarlo->setEnabled(false);
        MenuSupprimer->setEnabled(false);
        MenuEnregistrerSous->setEnabled(documents && CabinetLieYavClient());
    }
}

// ---- Events

void TFormVisuPanierePDF::keyPressEvent(QKeyEvent* e) {
    // F5 is handled before GestionTouches, which takes no key when no document is selected;
    // reloading must work with an empty list too.
    if (e->key() == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
        MenuRafraichir->trigger();
        return;
    }
    bool consomme = false;
    Commande([&] { consomme = GestionTouches(e->key(), e->modifiers()); });
    // Keys not used here keep their usual effect in the base class.
    if (!consomme)
        TFicheBDD::keyPressEvent(e);
}

bool TFormVisuPanierePDF::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return TFicheBDD::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool entree = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // The two entries are treated apart, before the document keys, so that editing a number does
    // not move pages or documents.
    if (o == ComboBoxPourcentage->lineEdit() || o == EditPageEnCour) {
        // Digits, backspace and Enter only.
        if (entree) {
            Commande([&] { o == EditPageEnCour ? AllerALaPageSaisie() : AppliquerPourcentage(); });
            return true;
        }
        const QString t = k->text();
        // Keys without text, such as the arrows, pass so that the cursor can move. A key that
        // produces another character is swallowed before the field sees it.
        if (!t.isEmpty() && k->key() != Qt::Key_Backspace && !(t.size() == 1 && t.at(0).isDigit()))
            return true;
        return TFicheBDD::eventFilter(o, e);
    }
    if (k->key() == Qt::Key_F5 && k->modifiers() == Qt::NoModifier) {
        MenuRafraichir->trigger();
        return true;
    }
    bool consomme = false;
    Commande([&] { consomme = GestionTouches(k->key(), k->modifiers()); });
    // Returning true stops the key here; false lets the list or the viewer handle it as usual.
    return consomme || TFicheBDD::eventFilter(o, e);
}

void TFormVisuPanierePDF::done(int Resultat) {
    // While the add window is open, closing is refused and that window is brought to the front.
    if (FormAjouterDoc && FormAjouterDoc->isVisible()) {
        FormAjouterDoc->raise();
        FormAjouterDoc->activateWindow();
        return;
    }
    // The single-document id is dropped at each closing, so it has to be set again before the next
    // display of that kind.
    FDocIDAVisu = -1;
    // Called before the base class closes the window, while its list and selection can still be
    // read.
    if (FCallBackFermerture)
        FCallBackFermerture(this);
    TFicheBDD::done(Resultat);
}
