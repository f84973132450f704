/*
 * Shows the web entries journal by journal, lets the user choose which to integrate, and closes
 * with mrOk once the checks and the confirmation have passed; the form itself integrates nothing.
 * The state shown (current, selected and unbalanced entries, deleted links, tasks) is held by
 * Modele; the grid's model and delegate read it at each paint, so a change to it has to be
 * followed by Rafraichir. AfficherFeuille prepares and loads the data, chooses the pages, then
 * runs the form. A change of tab goes through AfficherJournal, which loads the lines and resets
 * the grid, and then LigneCouranteChangee, which brings the analytic panel, buttons and menu into
 * line.
 */
#include "accounting/entries/F_RecupEcrWeb.h"

#include "accounting/entries/F_NoteEcr.h"
#include "foundation/F_Attente.h"
#include "foundation/F_HintFenetre.h"
#include "foundation/U_Test.h"
#include "foundation/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"

#include <QtCore/QAbstractTableModel>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// States of a row, in the role kRoleEtat.
enum : int { eSelectionnee = 1, eCourante = 2, eDesequilibree = 4, eDebutEcr = 8 };
// Carries the flags above combined in one integer, so the delegate gets an entry's whole state
// from a single call.
constexpr int kRoleEtat = Qt::UserRole + 1;
// Gives the entry's code whatever the column of the index, so the form can go from any cell to its
// entry.
constexpr int kRoleEcriture = Qt::UserRole + 2;

// The order here is the order on screen, and cNombre, kept last, is the number of columns.
enum Colonne {
    cIndicateur,
    cDate,
    cPiece,
    cCompte,
    cTva,
    cLibelle,
    cLettrage,
    cExt,
    cDebit,
    cCredit,
    cGed,
    cNote,
    cNombre
};

const QColor kCouleurSelection(0, 70, 140);
const QColor kCouleurCourante(51, 153, 255);
const QColor kCouleurDesequilibre(255, 170, 100);

QIcon icone(QStyle::StandardPixmap p) {
    return QApplication::style()->standardIcon(p);
}

// A zero amount gives an empty text, so a line with a debit leaves its credit cell blank instead
// of showing 0.
QString montant(Monnaie m) {
    return m == Monnaie() ? QString() : FlottantEnTexteFixe(m.versDouble(), 2);
}

} // namespace

// The lines of the journal shown, read from the review's model.
class TModeleLignesRecupEcrWeb : public QAbstractTableModel {
public:
    TModeleLignesRecupEcrWeb(TRecupEcrWeb& Modele, QObject* Parent)
        : QAbstractTableModel(Parent), m_(Modele) {}
    // To be called after the list behind Lignes() has been replaced: the number of rows may have
    // changed. The reset makes the view forget its current index and its selection, so the caller
    // has to set a current line again.
    void Recharger() {
        beginResetModel();
        endResetModel();
    }
    // For a change of state with the same rows: unlike Recharger it keeps the current index and
    // the selection. It covers the whole grid because one action can change the rows of several
    // entries. With no row there is no valid last index, hence the test.
    void Repeindre() {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, cNombre - 1));
    }
    int rowCount(const QModelIndex& p = {}) const override {
        // A valid parent is a cell of this flat table, and a cell has no rows beneath it.
        return p.isValid() ? 0 : int(m_.Lignes().size());
    }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : cNombre; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        // Indexed by Colonne: a column added to the enumeration needs its title here at the same
        // position.
        static const char* const titres[] = {"",         "Date", "Pièce", "Compte", "Code TVA", "Libellé",
                                             "Lettrage", "Ext.", "Débit", "Crédit", "G.",       "N."};
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromUtf8(titres[section]);
        return {};
    }
    QVariant data(const QModelIndex& i, int role) const override {
        // The row must exist in the list. An invalid QModelIndex answers data() with an empty
        // value without calling the model, so the form may query one, but a row number kept from a
        // previous journal must not be used.
        const TLigneEcrWeb& l = m_.Lignes().at(i.row());
        switch (role) {
        case Qt::DisplayRole:
            switch (i.column()) {
            case cDate:
                return l.LE_DATE.isValid() ? DateEnTexteOuVide(DateEnJour(l.LE_DATE)) : QString();
            case cPiece:
                return l.LE_PIECE;
            case cCompte:
                return l.CPT_CODE;
            case cTva:
                return l.TVA_CODE;
            case cLibelle:
                return l.LE_LIB;
            case cLettrage:
                return l.LE_LET_AFF;
            case cDebit:
                return montant(l.LE_DEB_PIV);
            case cCredit:
                return montant(l.LE_CRE_PIV);
            default:
                return {};
            }
        case Qt::DecorationRole:
            switch (i.column()) {
            case cIndicateur:
                // The task is tested before the selection: an entry that has both shows the
                // information icon, and its selection is then visible only through the row's
                // colour.
                if (m_.AvecTacheEcrite(l.ECR_CODE))
                    return icone(QStyle::SP_MessageBoxInformation);
                if (m_.EstSelectionnee(l.ECR_CODE))
                    return icone(QStyle::SP_DialogApplyButton);
                return {};
            case cExt:
                return l.ECR_EXT_AFF ? icone(QStyle::SP_ArrowRight) : QVariant();
            case cGed:
                if (l.TMP_GED != 2)
                    return {};
                // A deleted link still has an icon, a different one, so the row stays distinct
                // from an entry that never had a document and the user can see what may be
                // restored.
                return m_.LienVarloSupprime(l.ECR_CODE) ? icone(QStyle::SP_DialogDiscardButton)
                                                        : icone(QStyle::SP_FileIcon);
            case cNote:
                return l.ECR_NOTE.isEmpty() ? QVariant() : icone(QStyle::SP_FileDialogInfoView);
            default:
                return {};
            }
        case Qt::TextAlignmentRole:
            return i.column() == cDebit || i.column() == cCredit ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                 : QVariant();
        // The state belongs to the entry, so its lines share it, except for eDebutEcr, which is
        // set line by line. The first line of an entry both selected and current gives 8 + 1 + 2 =
        // 11; its next line, without the start flag, gives 3.
        case kRoleEtat: {
            int etat = l.DebutEcr ? eDebutEcr : 0;
            if (m_.EstSelectionnee(l.ECR_CODE))
                etat |= eSelectionnee;
            if (m_.EcritureCourante() == l.ECR_CODE)
                etat |= eCourante;
            if (m_.EstDesequilibree(l.ECR_CODE))
                etat |= eDesequilibree;
            return etat;
        }
        case kRoleEcriture:
            return l.ECR_CODE;
        default:
            return {};
        }
    }

private:
    TRecupEcrWeb& m_;
};

// Works in three layers: the background of the entry's state, the normal cell on top, then the
// line that separates entries. The order matters, as each layer would be covered by the one before
// it if they were swapped.
void TDelegueLignesRecupEcrWeb::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    QStyleOptionViewItem o(option);
    const int etat = index.data(kRoleEtat).toInt();
    // The entry's state, not the view's own selection, gives the colours.
    o.state &= ~QStyle::State_Selected;
    QColor fond, texte;
    // One colour wins when several states apply: current, then unbalanced, then selected. An
    // unbalanced entry that is current (2 + 4 = 6) is therefore painted in the current colour, and
    // turns orange again when the user moves off it.
    if (etat & eCourante) {
        fond = kCouleurCourante;
        texte = Qt::white;
    } else if (etat & eDesequilibree) {
        fond = kCouleurDesequilibre;
        texte = Qt::black;
    } else if (etat & eSelectionnee) {
        fond = kCouleurSelection;
        texte = Qt::white;
    }
    if (fond.isValid()) {
        painter->fillRect(o.rect, fond);
        // The Text colour is the one that counts because State_Selected was removed above; a
        // selected cell would be drawn with the highlighted text colour instead.
        o.palette.setColor(QPalette::Text, texte);
        o.backgroundBrush = fond;
    }
    QStyledItemDelegate::paint(painter, o, index);
    // Each cell draws its own piece of the top edge, and together they make a line across the row
    // above an entry's first line. The painter is shared with the cells that follow, so its pen is
    // restored.
    if (etat & eDebutEcr) {
        painter->save();
        painter->setPen(QPen(Qt::darkGray, 1));
        painter->drawLine(o.rect.topLeft(), o.rect.topRight());
        painter->restore();
    }
}

// Builds the widgets and the connections only; no data is loaded before AfficherFeuille. The order
// of construction counts in places: the grid needs its model before its selection model can be
// connected.
TFormRecupEcrWeb::TFormRecupEcrWeb(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormRecupEcrWeb"));
    setWindowTitle(QStringLiteral("Intégration des données i-Ordane Vantor"));
    RacineBaseRegistre = QStringLiteral("Software\\TILGO-DREMU\\Global\\Fenetres");
    const auto nommer = [](QObject* o, const char* nom) { o->setObjectName(QLatin1String(nom)); };

    AttenteChargement = new TAttente(this);
    nommer(AttenteChargement, "AttenteChargement");
    // Chargement runs when AfficherFeuille calls Executer on this object, and passes the same
    // object on to the loading of the review's model.
    AttenteChargement->SurTraitement = [this](QObject*) { Chargement(); };

    LabelDesequilibre1 = new QLabel(
        QStringLiteral("Présence d'écriture(s) déséquilibrée(s). Ces écritures ne seront pas intégrées."),
        this);
    nommer(LabelDesequilibre1, "LabelDesequilibre1");
    LabelDesequilibre2 = new QLabel(
        QStringLiteral(
            "A l'intégration le client va être prévenu qu'une analyse du dossier i-Ordane Vantor doit être "
            "effectuée."),
        this);
    nommer(LabelDesequilibre2, "LabelDesequilibre2");
    for (QLabel* l : {LabelDesequilibre1, LabelDesequilibre2})
        l->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));

    PageControl = new QTabWidget(this);
    nommer(PageControl, "PageControl");
    // The page is created without a parent because addTab gives it to the tab widget. The order of
    // these calls is also the order in which ActiverPremierePage looks for a page to open.
    const auto page = [&](const char* nom, const QString& titre) {
        auto* p = new QWidget;
        nommer(p, nom);
        PageControl->addTab(p, titre);
        return p;
    };
    TabSheetEcritures = page("TabSheetEcritures", QStringLiteral("Liste des journaux"));
    TabSheetModifCompte = page("TabSheetModifCompte", QStringLiteral("Modifications de compte"));
    TabSheetZuvBanque = page("TabSheetZuvBanque", QStringLiteral("ZuvBanque"));
    TabSheetSupEcr = page("TabSheetSupEcr", QStringLiteral("Suppression d'écriture"));
    TabSheetAutresOperations = page("TabSheetAutresOperations", QStringLiteral("Autres opérations"));

    // The entries page: journal tabs over the lines grid, the analytic panel and the buttons.
    LabelJournalBloque =
        new QLabel(QStringLiteral("Attention le journal en cours est bloqué !"), TabSheetEcritures);
    nommer(LabelJournalBloque, "LabelJournalBloque");
    LabelJournalBloque->setStyleSheet(QStringLiteral("color: #b00000"));
    LabelJournalBloque->hide();
    TabBarJournaux = new QTabBar(TabSheetEcritures);
    nommer(TabBarJournaux, "TabBarJournaux");
    TabBarJournaux->setExpanding(false);
    DBGridLignes = new TDBGrid(TabSheetEcritures);
    nommer(DBGridLignes, "DBGridLignes");
    modeleLignes_ = new TModeleLignesRecupEcrWeb(Modele, this);
    DBGridLignes->setModel(modeleLignes_);
    // A view does not take ownership of its delegate, so the grid is given as parent to have it
    // destroyed with the grid.
    DBGridLignes->setItemDelegate(new TDelegueLignesRecupEcrWeb(DBGridLignes));
    DBGridLignes->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view's selection only says which rows the user has picked for the next toggle. The
    // entries chosen for integration are a separate set, kept by Modele, and survive a reset of
    // the grid.
    DBGridLignes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridLignes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridLignes->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridLignes->verticalHeader()->hide();
    // The filter sees the keys before the grid does; otherwise the view would use Space and the
    // arrows for its own selection and navigation.
    DBGridLignes->installEventFilter(this);
    PanelAnalytique = new QWidget(TabSheetEcritures);
    nommer(PanelAnalytique, "PanelAnalytique");
    GridAnalytique = new QTableWidget(0, 3, PanelAnalytique);
    nommer(GridAnalytique, "GridAnalytique");
    GridAnalytique->setHorizontalHeaderLabels(
        {QStringLiteral("Section"), QStringLiteral("Libellé"), QStringLiteral("Montant")});
    GridAnalytique->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAnalytique->verticalHeader()->hide();
    (new QVBoxLayout(PanelAnalytique))->addWidget(GridAnalytique);
    PanelAnalytique->hide();

    PanelBoutonsEcritures = new QWidget(TabSheetEcritures);
    nommer(PanelBoutonsEcritures, "PanelBoutonsEcritures");
    const auto bouton = [&](const char* nom, const QString& texte) {
        auto* b = new QPushButton(texte, PanelBoutonsEcritures);
        nommer(b, nom);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        return b;
    };
    BitBtnSelectJournal = bouton("BitBtnSelectJournal", QStringLiteral("&Sélect. journal"));
    BitBtnDeselectJournal = bouton("BitBtnDeselectJournal", QStringLiteral("&Désélect. journal"));
    BitBtnDeselectTout = bouton("BitBtnDeselectTout", QStringLiteral("Désélect. &tout"));
    BitBtnTache = bouton("BitBtnTache", QStringLiteral("&Tâche client..."));
    auto* boutonsEcritures = new QHBoxLayout(PanelBoutonsEcritures);
    for (QPushButton* b : {BitBtnSelectJournal, BitBtnDeselectJournal, BitBtnDeselectTout, BitBtnTache})
        boutonsEcritures->addWidget(b);
    boutonsEcritures->addStretch();
    auto* ecritures = new QVBoxLayout(TabSheetEcritures);
    ecritures->addWidget(LabelJournalBloque);
    ecritures->addWidget(TabBarJournaux);
    // The 3 to 1 stretch applies while the analytic panel is visible; when it is hidden, the grid
    // takes the whole height.
    ecritures->addWidget(DBGridLignes, 3);
    ecritures->addWidget(PanelAnalytique, 1);
    ecritures->addWidget(PanelBoutonsEcritures);

    // The other operations.
    MemoAutresOperations = new QPlainTextEdit(TabSheetAutresOperations);
    nommer(MemoAutresOperations, "MemoAutresOperations");
    MemoAutresOperations->setReadOnly(true);
    PanelRelance = new QWidget(TabSheetAutresOperations);
    nommer(PanelRelance, "PanelRelance");
    CheckBoxRecupTextRelance =
        new QCheckBox(QStringLiteral("Récupérer les textes de relances"), PanelRelance);
    nommer(CheckBoxRecupTextRelance, "CheckBoxRecupTextRelance");
    (new QHBoxLayout(PanelRelance))->addWidget(CheckBoxRecupTextRelance);
    auto* autres = new QVBoxLayout(TabSheetAutresOperations);
    autres->addWidget(MemoAutresOperations);
    autres->addWidget(PanelRelance);

    BitBtnIntegrer = new QPushButton(QStringLiteral("&Intégrer"), this);
    nommer(BitBtnIntegrer, "BitBtnIntegrer");
    BitBtnIntegrer->setAutoDefault(false);
    BitBtnAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    nommer(BitBtnAnnuler, "BitBtnAnnuler");
    BitBtnAnnuler->setAutoDefault(false);
    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(BitBtnIntegrer);
    bas->addWidget(BitBtnAnnuler);
    auto* disposition = new QVBoxLayout(this);
    disposition->addWidget(LabelDesequilibre1);
    disposition->addWidget(LabelDesequilibre2);
    disposition->addWidget(PageControl);
    disposition->addLayout(bas);

    // The pop-up menu of the lines grid, for the current entry.
    PopupMenuLignes = new QMenu(this);
    nommer(PopupMenuLignes, "PopupMenuLignes");
    const auto action = [&](const char* nom, const QString& texte, const QKeySequence& raccourci) {
        QAction* a = PopupMenuLignes->addAction(texte);
        nommer(a, nom);
        if (!raccourci.isEmpty()) {
            a->setShortcut(raccourci);
            // The action is added to the grid as well as to the menu so that its shortcut works
            // while the menu is closed, and the widget context limits it to when the grid has the
            // focus.
            a->setShortcutContext(Qt::WidgetShortcut);
            DBGridLignes->addAction(a);
        }
        return a;
    };
    MenuVisualiserVarlo = action("MenuVisualiserVarlo", QStringLiteral("Visualiser le document Varlo"),
                                 QKeySequence(Qt::CTRL | Qt::Key_D));
    MenuSupprimerLienVarlo =
        action("MenuSupprimerLienVarlo", QStringLiteral("Supprimer le lien avec Varlo..."),
               QKeySequence(Qt::CTRL | Qt::Key_S));
    MenuRetablirLienVarlo =
        action("MenuRetablirLienVarlo", QStringLiteral("Rétablir le lien avec Varlo..."), {});
    MenuVisualiserNote = action("MenuVisualiserNote", QStringLiteral("Visualiser la note d'écriture..."), {});
    MenuSupprimerTache = action("MenuSupprimerTache", QStringLiteral("Supprimer la tâche associée..."), {});

    connect(TabBarJournaux, &QTabBar::currentChanged, this,
            [this](int i) { Commande([this, i] { AfficherJournal(i); }); });
    // The selection model is the one created by setModel above; giving the grid another model
    // would replace it and lose this connection. The signal follows rows, so moving between the
    // columns of one line does not read its analytic lines again.
    connect(DBGridLignes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { LigneCouranteChangee(); });
    connect(DBGridLignes, &QAbstractItemView::doubleClicked, this,
            [this] { Commande([this] { BasculerLignesSelectionnees(); }); });
    connect(DBGridLignes, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Kept in screen coordinates for VisualiserNote too, so that a note opened from the menu
        // appears where the menu was.
        positionNote_ = DBGridLignes->viewport()->mapToGlobal(p);
        // The actions must match the current entry before the menu is shown, since their
        // visibility decides which of the two link actions it offers.
        MajEtatEntree();
        PopupMenuLignes->popup(positionNote_);
    });
    connect(BitBtnSelectJournal, &QPushButton::clicked, this,
            [this] { Commande([this] { SelectionnerJournal(); }); });
    connect(BitBtnDeselectJournal, &QPushButton::clicked, this, [this] {
        Modele.DeselectionnerJournal();
        Rafraichir();
    });
    connect(BitBtnDeselectTout, &QPushButton::clicked, this, [this] {
        Modele.DeselectionnerTout();
        Rafraichir();
    });
    connect(BitBtnTache, &QPushButton::clicked, this, [this] { Commande([this] { OuvrirTache(); }); });
    connect(BitBtnIntegrer, &QPushButton::clicked, this, [this] { Commande([this] { Integrer(); }); });
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(MenuVisualiserVarlo, &QAction::triggered, this,
            [this] { Commande([this] { VisualiserDocumentVarlo(); }); });
    connect(MenuSupprimerLienVarlo, &QAction::triggered, this,
            [this] { Commande([this] { SupprimerLienVarlo(); }); });
    connect(MenuRetablirLienVarlo, &QAction::triggered, this,
            [this] { Commande([this] { RetablirLienVarlo(); }); });
    connect(MenuVisualiserNote, &QAction::triggered, this,
            [this] { Commande([this] { VisualiserNote(); }); });
    connect(MenuSupprimerTache, &QAction::triggered, this,
            [this] { Commande([this] { SupprimerTache(); }); });
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this] { PanelBoutonsEcritures->setVisible(PageControl->currentWidget() == TabSheetEcritures); });
    resize(900, 600);
}

TFormRecupEcrWeb::~TFormRecupEcrWeb() = default;

bool TFormRecupEcrWeb::RecupTextRelance() const {
    return CheckBoxRecupTextRelance->isChecked();
}

// Passing false also hides the panel, so the user is offered the choice only when the caller has
// ticked it beforehand. Integrer reads the box again for the summary, and the caller can read it
// through RecupTextRelance.
void TFormRecupEcrWeb::SetRecupTextRelance(bool Valeur) {
    CheckBoxRecupTextRelance->setChecked(Valeur);
    PanelRelance->setVisible(Valeur);
}

// The order is required: the pages are chosen from what the loading found, and a failed loading
// leaves by an exception, so the form is never shown. True means that Integrer closed it;
// cancelling gives false.
bool TFormRecupEcrWeb::AfficherFeuille() {
    Modele.Preparer();
    AttenteChargement->Executer(); // raises the silent abort after showing a failure
    AppliquerPages();
    return exec() == mrOk;
}

void TFormRecupEcrWeb::Chargement() {
    MemoAutresOperations->clear();
    MemoAutresOperations->setPlainText(Modele.TexteAutresOperations());
    {
        // Removing or adding tabs changes the current one, which would call AfficherJournal while
        // the journals are being replaced. The signals are therefore blocked here, and again after
        // the loading until the end of the method.
        const QSignalBlocker bloque(TabBarJournaux);
        while (TabBarJournaux->count() > 0)
            TabBarJournaux->removeTab(0);
    }
    Modele.Charger(AttenteChargement);
    const QSignalBlocker bloque(TabBarJournaux);
    for (const TJournalWeb& j : Modele.Journaux())
        TabBarJournaux->addTab(j.JNL_CODE);
    TabBarJournaux->setCurrentIndex(0);
    // Called by hand because the tab bar's signals are still blocked. Without any journal, index 0
    // is already out of range and the call just empties the display.
    AfficherJournal(0);
}

void TFormRecupEcrWeb::AppliquerPages() {
    // In this mode the entries and the other operations are hidden whatever they contain. With two
    // statement batches, for example, only the bank page is left; with none, no page is visible.
    const bool bancaireSeul = Modele.FRecupIOrdane == risFennorUniquement;
    // The pages of account changes, bank statements and deletions show what their own loading
    // found; none is loaded here.
    const bool releves = Modele.FRecupIOrdane != risSansFennor && Modele.NombreLotsReleves > 0;
    PageControl->setTabVisible(PageControl->indexOf(TabSheetEcritures),
                               !bancaireSeul && !Modele.Journaux().isEmpty());
    PageControl->setTabVisible(PageControl->indexOf(TabSheetModifCompte), false);
    PageControl->setTabVisible(PageControl->indexOf(TabSheetZuvBanque), releves);
    PageControl->setTabVisible(PageControl->indexOf(TabSheetSupEcr), false);
    PageControl->setTabVisible(PageControl->indexOf(TabSheetAutresOperations), !bancaireSeul);
    // Has to come after the visibility is set, since it looks for the first page still visible.
    ActiverPremierePage();
    // Both warnings depend on the same list that makes Integrer write the task about the
    // imbalance, so the user reads of it before confirming.
    const bool desequilibre = Modele.ListeEcrDesequilibree.Count() > 0;
    LabelDesequilibre1->setVisible(desequilibre);
    LabelDesequilibre2->setVisible(desequilibre);
}

void TFormRecupEcrWeb::ActiverPremierePage() {
    for (int i = 0; i < PageControl->count(); ++i)
        if (PageControl->isTabVisible(i)) {
            PageControl->setCurrentIndex(i);
            break;
        }
    // Set explicitly because currentChanged is not emitted when the page found was already the
    // current one.
    PanelBoutonsEcritures->setVisible(PageControl->currentWidget() == TabSheetEcritures);
}

// Every show event returns to the first visible page, so a page chosen earlier is not kept when
// the form is shown again.
void TFormRecupEcrWeb::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    ActiverPremierePage();
}

void TFormRecupEcrWeb::AfficherJournal(int Onglet) {
    // Cleared before the lines change, so that no entry of the previous journal remains the target
    // of the buttons and the menu.
    Modele.DefinirEcritureCourante(0);
    // The tab bar reports -1 when it has no tab left, and Chargement passes 0 even when there is
    // no journal; both end here with an empty display.
    if (Onglet < 0 || Onglet >= Modele.Journaux().size()) {
        modeleLignes_->Recharger();
        LabelJournalBloque->hide();
        MajEtatEntree();
        return;
    }
    Modele.ChargerLignes(Modele.Journaux().at(Onglet).JNL_CODE);
    const double blocage = Modele.DateBlocageJournalCourant();
    // A date of zero or less means that the journal is not blocked. The label only warns: the
    // refusal comes from ControleJournauxBloques at the integration.
    LabelJournalBloque->setVisible(blocage > 0);
    LabelJournalBloque->setToolTip(
        blocage > 0 ? QStringLiteral("Date de blocage du journal %1").arg(DateEnTexteOuVide(blocage))
                    : QString());
    modeleLignes_->Recharger();
    if (modeleLignes_->rowCount() > 0)
        DBGridLignes->setCurrentIndex(modeleLignes_->index(0, cDate));
    // For a journal without lines no row change is signalled, and this call is what empties the
    // analytic panel and updates the buttons. With lines, it repeats what setCurrentIndex has
    // already triggered.
    LigneCouranteChangee();
}

void TFormRecupEcrWeb::LigneCouranteChangee() {
    const QModelIndex i = DBGridLignes->currentIndex();
    // 0 stands for no current entry, here and in the methods that test EcritureCourante.
    const int ecr = i.isValid() ? i.data(kRoleEcriture).toInt() : 0;
    Modele.DefinirEcritureCourante(ecr);
    // The analytic lines of the current line, shown only when there are some.
    GridAnalytique->setRowCount(0);
    if (i.isValid()) {
        // Looked up by the line's code, not the entry's, so two lines of one entry can show
        // different analytic details.
        const QList<TLigneAnaWeb> ana = Modele.LignesAnalytiques(Modele.Lignes().at(i.row()).LE_CODE);
        for (const TLigneAnaWeb& a : ana) {
            const int r = GridAnalytique->rowCount();
            GridAnalytique->insertRow(r);
            QStringList section{a.ANA_N1};
            // Empty levels are left out so that no stray hyphen appears: levels "A", "" and "C"
            // give "A-C", and "A" alone stays "A".
            for (const QString& n : {a.ANA_N2, a.ANA_N3})
                if (!n.isEmpty())
                    section << n;
            GridAnalytique->setItem(r, 0, new QTableWidgetItem(section.join(u'-')));
            GridAnalytique->setItem(r, 1, new QTableWidgetItem(a.SEC_LIB));
            GridAnalytique->setItem(r, 2, new QTableWidgetItem(montant(a.ANA_MONTANT)));
        }
    }
    PanelAnalytique->setVisible(GridAnalytique->rowCount() > 0);
    Rafraichir();
}

// Derives the button and the menu from the current entry alone. Without one, or when its code is
// not in the journal shown, the line stays null: the task button is hidden and the actions are
// disabled.
void TFormRecupEcrWeb::MajEtatEntree() {
    const int ecr = Modele.EcritureCourante();
    const TLigneEcrWeb* ligne = nullptr;
    // The first line found stands for the whole entry: its document mark and its note decide for
    // the menu.
    for (const TLigneEcrWeb& l : Modele.Lignes())
        if (l.ECR_CODE == ecr) {
            ligne = &l;
            break;
        }
    // A client task is offered only for an entry that is balanced and not selected for
    // integration.
    BitBtnTache->setVisible(ligne && !Modele.EstDesequilibree(ecr) && !Modele.EstSelectionnee(ecr));
    const bool supprime = ligne && Modele.LienVarloSupprime(ecr);
    MenuVisualiserVarlo->setEnabled(ligne && ligne->TMP_GED == 2);
    // The two link actions replace each other in the menu: one is visible when the other is not.
    // With no entry, the deletion is the one shown, but disabled.
    MenuSupprimerLienVarlo->setVisible(!supprime);
    MenuSupprimerLienVarlo->setEnabled(ligne != nullptr);
    MenuRetablirLienVarlo->setVisible(supprime);
    MenuVisualiserNote->setEnabled(ligne && !ligne->ECR_NOTE.isEmpty());
    MenuSupprimerTache->setEnabled(ligne && Modele.AvecTacheEcrite(ecr));
}

// Enough when only the state of entries has changed; a change of the lines themselves needs
// Recharger.
void TFormRecupEcrWeb::Rafraichir() {
    modeleLignes_->Repeindre();
    MajEtatEntree();
}

void TFormRecupEcrWeb::Commande(const std::function<void()>& Action) {
    // Nothing may leave an event handler: the silent abort is ignored, any other error shown.
    try {
        Action();
    } catch (const std::exception& e) {
        if (!EstAbandonSilencieux(e))
            _MessageDlg(TexteException(e), mtError, mbOK);
    }
}

// The model's actions return a text that is empty when there is nothing to report, so callers pass
// it on without testing it.
void TFormRecupEcrWeb::Message(const QString& Texte) {
    if (!Texte.isEmpty())
        _MessageDlg(Texte, mtWarning, mbOK);
}

void TFormRecupEcrWeb::SelectionnerJournal() {
    const QString texte = Modele.SelectionnerJournal();
    // Done before the message, so that the grid already shows the result while the user reads it.
    Rafraichir();
    Message(texte);
}

void TFormRecupEcrWeb::BasculerLignesSelectionnees() {
    // Every entry of the rows picked, each once, else the current one.
    QList<int> ecritures;
    for (const QModelIndex& i : DBGridLignes->selectionModel()->selectedRows()) {
        const int ecr = i.data(kRoleEcriture).toInt();
        // Several rows often belong to one entry. Rows of entries 120, 120 and 121 give the list
        // 120, 121; without this test, 120 would be passed to Basculer twice.
        if (!ecritures.contains(ecr))
            ecritures.append(ecr);
    }
    if (ecritures.isEmpty() && Modele.EcritureCourante() != 0)
        ecritures.append(Modele.EcritureCourante());
    // Each entry gets its own message, and a text returned for one does not stop the following
    // ones.
    for (int ecr : ecritures) {
        const QString texte = Modele.Basculer(ecr);
        Rafraichir();
        Message(texte);
    }
}

void TFormRecupEcrWeb::OuvrirTache() {
    const int ecr = Modele.EcritureCourante();
    if (ecr == 0)
        return;
    TFormNoteEcr note(this);
    // The entry joins the list only if the note form was accepted, and not a second time when it
    // already has a task.
    if (note.AfficherFeuille(QStringLiteral("Note concernant l'écriture"), ecr, 0, {}, true) &&
        !Modele.AvecTacheEcrite(ecr))
        Modele.FListeEcrTache.Ajouter(ecr);
    Rafraichir();
}

void TFormRecupEcrWeb::VisualiserDocumentVarlo() {
    // Ctrl+D arrives without the menu having been opened, so the action's state is worked out
    // again before it is used as the condition.
    MajEtatEntree();
    if (MenuVisualiserVarlo->isEnabled())
        Message(Modele.VisualiserDocumentVarlo(Modele.EcritureCourante()));
}

// Shared path of the actions that need a confirmation: Etat is the test on the entry and Attendu
// the answer it must give. Deleting a link, for example, expects LienVarloSupprime to be false, so
// a link already deleted raises no question.
void TFormRecupEcrWeb::ConfirmerPuis(bool (TRecupEcrWeb::*Etat)(int) const, bool Attendu,
                                     const QString& Question, void (TRecupEcrWeb::*Action)(int)) {
    // Read once, so the action applies to the entry the question was about.
    const int ecr = Modele.EcritureCourante();
    if (ecr == 0 || (Modele.*Etat)(ecr) != Attendu)
        return;
    if (_MessageDlg(Question, mtConfirmation, mbYesNo, 0, mrNo) == mrYes)
        (Modele.*Action)(ecr);
    Rafraichir();
}

void TFormRecupEcrWeb::SupprimerLienVarlo() {
    ConfirmerPuis(
        &TRecupEcrWeb::LienVarloSupprime, false,
        QStringLiteral(
            "Supprimer le lien avec le document Varlo ? L'écriture sera intégrée sans le lien vers le "
            "document."),
        &TRecupEcrWeb::SupprimerLienVarlo);
}

void TFormRecupEcrWeb::RetablirLienVarlo() {
    ConfirmerPuis(&TRecupEcrWeb::LienVarloSupprime, true,
                  QStringLiteral("Rétablir le lien vers le document Varlo ? "),
                  &TRecupEcrWeb::RetablirLienVarlo);
}

void TFormRecupEcrWeb::VisualiserNote() {
    const int ecr = Modele.EcritureCourante();
    for (const TLigneEcrWeb& l : Modele.Lignes())
        if (l.ECR_CODE == ecr) {
            if (l.ECR_NOTE.isEmpty())
                return;
            // Uses the place of the last right click, or the grid's top left corner as long as
            // there has been none.
            const QPoint p = positionNote_.isNull() ? DBGridLignes->mapToGlobal(QPoint(0, 0)) : positionNote_;
            TFormHintFenetre* f =
                AfficherFenetreInformation(DBGridLignes, p.x(), p.y(), TRecupEcrWeb::TexteNote(l.ECR_NOTE),
                                           QStringLiteral("Note d'écriture"));
            if (f)
                f->setWindowTitle(QStringLiteral("Note d'écriture"));
            return;
        }
}

void TFormRecupEcrWeb::SupprimerTache() {
    ConfirmerPuis(&TRecupEcrWeb::AvecTacheEcrite, true,
                  QStringLiteral("Supprimer la tâche associée à l'écriture ? "),
                  &TRecupEcrWeb::SupprimerTache);
}

// The two controls come first and the second is not made if the first refuses, so the user gets
// one reason at a time and the form stays open to correct it.
void TFormRecupEcrWeb::Integrer() {
    QString refus = Modele.ControlePlanClassement();
    if (refus.isEmpty())
        refus = Modele.ControleJournauxBloques();
    if (!refus.isEmpty()) {
        _MessageDlg(refus, mtError, mbOK);
        return;
    }
    // Runs before the summary is built, and so also when the user then answers no.
    Modele.ListerSuppressionsNonConfirmees();
    if (_MessageDlg(Modele.TexteResume(RecupTextRelance()), mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
        return;
    // Written only after the user has agreed. If it raises, Commande shows the error and the form
    // stays open, because done is not reached.
    if (Modele.ListeEcrDesequilibree.Count() > 0)
        Modele.EcrireTacheDesequilibre();
    done(mrOk);
}

// Moves by whole entries and relies on the lines of an entry being consecutive. With entry codes
// 10, 10, 11, 11, 11, Down from row 1 goes to row 2, and Up from row 4 reaches row 1, then goes
// back to row 0, the first line of entry 10. On the first or last entry nothing moves.
void TFormRecupEcrWeb::DeplacerParEcriture(int Sens) {
    const QList<TLigneEcrWeb>& lignes = Modele.Lignes();
    const int courante = DBGridLignes->currentIndex().row();
    if (courante < 0)
        return;
    const int ecr = lignes.at(courante).ECR_CODE;
    int r = courante;
    if (Sens > 0) {
        while (r < lignes.size() && lignes.at(r).ECR_CODE == ecr)
            ++r;
        if (r >= lignes.size())
            return;
    } else {
        while (r >= 0 && lignes.at(r).ECR_CODE == ecr)
            --r;
        if (r < 0)
            return;
        // The first line of the previous entry.
        while (r > 0 && lignes.at(r - 1).ECR_CODE == lignes.at(r).ECR_CODE)
            --r;
    }
    // Keeps the column, and goes through the view so that the row change signal updates the
    // current entry.
    DBGridLignes->setCurrentIndex(modeleLignes_->index(r, qMax(0, DBGridLignes->currentIndex().column())));
}

bool TFormRecupEcrWeb::eventFilter(QObject* Objet, QEvent* Evenement) {
    if (Objet == DBGridLignes && Evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Evenement);
        // Only the bare key is taken; with a modifier, Space and the arrows keep the view's own
        // behaviour, such as extending the selection with Shift.
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
            Commande([this] { BasculerLignesSelectionnees(); });
            return true;
        }
        // Here DeplacerParEcriture is a setting of the review's model, not the form's method of
        // the same name. When it is on, the arrow is consumed even if there is no further entry,
        // so the grid does not fall back to moving line by line.
        if (Modele.DeplacerParEcriture && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) &&
            k->modifiers() == Qt::NoModifier) {
            DeplacerParEcriture(k->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return TFicheBDD::eventFilter(Objet, Evenement);
}
