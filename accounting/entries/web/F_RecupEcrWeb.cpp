/*
 * Lets the user review what a client entered on the web before it is integrated, with a page for
 * each kind of data: entries by journal, account changes, bank statements, deletions and other
 * operations. Modele holds the data and the user's decisions; the grids draw from it, and the
 * commands change it and then repaint. AfficherFeuille prepares Modele, runs Chargement under the
 * waiting window, chooses the visible pages and opens the dialog, which answers true once Integrer
 * has accepted. Selection, task, imbalance and document link are kept per entry (ECR_CODE), not
 * per line, so the lines of one entry change together.
 */
#include "accounting/entries/web/F_RecupEcrWeb.h"

#include "accounting/accounts/U_EditCompte.h"
#include "accounting/entries/web/F_NoteEcr.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fenetres/F_HintFenetre.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "ged/F_VisuPanierePDF.h"
#include "ged/U_UtilsGed.h"
#include "platform/DateJour.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/dataset/TModeleDataSet.h"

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
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// States of a row, in the role kRoleEtat.
enum : int { eSelectionnee = 1, eCourante = 2, eDesequilibree = 4, eDebutEcr = 8 };
// Carries the state bits added together, so one call tells the delegate everything. The first line
// of an entry that is both selected and current gives 1 + 2 + 8 = 11.
constexpr int kRoleEtat = Qt::UserRole + 1;
// Gives the entry's code from whichever cell is asked, so callers holding an index need not know
// the column.
constexpr int kRoleEcriture = Qt::UserRole + 2;

// The order is that of the titles in headerData, and cNombre is the column count. A column added
// here needs its title at the same place there, or headerData reads past the end of its array.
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
const QColor kCouleurSuppressionInterdite(255, 220, 120);
const QColor kCouleurModifClient(200, 0, 0);
// Set on the child nodes of the account changes tree. A group node has no such data, so reading it
// there gives an empty string.
constexpr int kRoleReference = Qt::UserRole + 3;

QIcon icone(QStyle::StandardPixmap p) {
    return QApplication::style()->standardIcon(p);
}

void nommer(QObject* o, const char* nom) {
    o->setObjectName(QLatin1String(nom));
}

// A zero amount gives an empty cell, so a line with a debit alone shows nothing under credit.
// Other amounts are written with two decimals.
QString montant(Monnaie m) {
    return m == Monnaie() ? QString() : FlottantEnTexteFixe(m.versDouble(), 2);
}

} // namespace

// The lines of the journal shown, read from the review's model.
class TModeleLignesRecupEcrWeb : public QAbstractTableModel {
public:
    TModeleLignesRecupEcrWeb(TRecupEcrWeb& Modele, QObject* Parent)
        : QAbstractTableModel(Parent), m_(Modele) {}
    // The model keeps no copy of the lines, so a bare reset is enough to have the view ask for
    // them again. The reset drops the view's current index and selection; the caller has to set a
    // current line again.
    void Recharger() {
        beginResetModel();
        endResetModel();
    }
    // Redraws without a reset, so the current line and the picked rows stay. The whole grid is
    // announced as changed because a command on one entry touches several lines. The test avoids
    // building an index for row -1 when the journal is empty.
    void Repeindre() {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, cNombre - 1));
    }
    int rowCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : int(m_.Lignes().size());
    }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : cNombre; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char* const titres[] = {"",         "Date", "Pièce", "Compte", "Code TVA", "Libellé",
                                             "Lettrage", "Ext.", "Débit", "Crédit", "G.",       "N."};
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromUtf8(titres[section]);
        return {};
    }
    QVariant data(const QModelIndex& i, int role) const override {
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
                // The task icon comes before the selection mark: an entry that has both shows the
                // task.
                if (m_.AvecTacheEcrite(l.ECR_CODE))
                    return icone(QStyle::SP_MessageBoxInformation);
                if (m_.EstSelectionnee(l.ECR_CODE))
                    return icone(QStyle::SP_DialogApplyButton);
                return {};
            case cExt:
                return l.ECR_EXT_AFF ? icone(QStyle::SP_ArrowRight) : QVariant();
            case cGed:
                // A document icon appears for the value 2 alone, the same test that enables the
                // viewing command in MajEtatEntree. When the user has removed the link, the
                // discard icon replaces the file icon, so the line still tells that a document
                // exists.
                if (l.TMP_GED != 2)
                    return {};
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
        // The bits are independent of each other and no priority is applied here; the delegate
        // decides which one gives the colour.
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

// One colour is chosen per line, in this order: current entry, imbalance, selection. A selected
// entry that is also current is therefore drawn as current, and its selection remains visible
// through the indicator column. A line with none of the three keeps the grid's normal look.
void TDelegueLignesRecupEcrWeb::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    QStyleOptionViewItem o(option);
    const int etat = index.data(kRoleEtat).toInt();
    // The entry's state, not the view's own selection, gives the colours.
    o.state &= ~QStyle::State_Selected;
    QColor fond, texte;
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
    // The background is filled before the base class draws, so that the text and the icon come on
    // top of it. The text colour has to travel through the palette because the base class does the
    // writing.
    if (fond.isValid()) {
        painter->fillRect(o.rect, fond);
        o.palette.setColor(QPalette::Text, texte);
        o.backgroundBrush = fond;
    }
    QStyledItemDelegate::paint(painter, o, index);
    // Drawn last, or the cell's own painting would cover it. The rule sits on the first line of an
    // entry, which separates it from the one above. The painter is shared with the other cells, so
    // its pen is restored.
    if (etat & eDebutEcr) {
        painter->save();
        painter->setPen(QPen(Qt::darkGray, 1));
        painter->drawLine(o.rect.topLeft(), o.rect.topRight());
        painter->restore();
    }
}

// The rows of TMP_RECUP_ZUV_BANQUE as read after its filling; the account of a row that is not a
// split line's own is edited here and written back.
enum ColonneZuv { zDate, zPiece, zLibelle, zDepense, zRecette, zLibCplt, zCompte, zDocument, zNombre };
// A copy of one row of the table. A ZUV_LI_CODE of 0 marks a heading; rows with the same non-zero
// code belong to the same bank line. TMP_ZUV_CODE is the key by which setData finds the row in the
// table again.
struct TLigneZuv {
    int TMP_ZUV_CODE = 0, ZUV_LI_CODE = 0;
    double ZUV_DATE = 0;
    QString ZUV_PIECE, ZUV_LIB, ZUV_LIBCPLT, ZUV_NOTE, ZUV_CPT, ZUV_LI_GED;
    Monnaie ZUV_DEB, ZUV_CRE;
    bool ZUV_VENTILE = false;
    bool entete() const { return ZUV_LI_CODE == 0; }
};

// Unlike the model of the entry lines, this one keeps its own copy of the rows, because the
// delegate and the document command read them by position. An edit must therefore reach both the
// table and the copy.
class TModeleZuvBanque : public QAbstractTableModel {
public:
    TModeleZuvBanque(TRecupEcrWeb& Modele, QObject* Parent) : QAbstractTableModel(Parent), m_(Modele) {}
    // The reading is done between the two reset calls, since the row count changes meanwhile.
    // Without a table the list is just emptied. A null date is stored as 0, which data shows as an
    // empty cell.
    void Recharger() {
        beginResetModel();
        lignes_.clear();
        if (TZuvTable* t = m_.TableTmpZuv.get()) {
            for (t->First(); !t->Eof(); t->Next()) {
                const auto f = [t](const char* nom) { return t->FieldByName(QLatin1String(nom)); };
                TLigneZuv l;
                l.TMP_ZUV_CODE = f("TMP_ZUV_CODE")->AsInteger();
                l.ZUV_LI_CODE = f("ZUV_LI_CODE")->AsInteger();
                l.ZUV_DATE = f("ZUV_DATE")->IsNull() ? 0 : f("ZUV_DATE")->AsDateTime();
                l.ZUV_PIECE = f("ZUV_PIECE")->AsString();
                l.ZUV_LIB = f("ZUV_LIB")->AsString();
                l.ZUV_LIBCPLT = f("ZUV_LIBCPLT")->AsString();
                l.ZUV_NOTE = f("ZUV_NOTE")->AsString();
                l.ZUV_CPT = f("ZUV_CPT")->AsString();
                l.ZUV_LI_GED = f("ZUV_LI_GED")->AsString();
                l.ZUV_DEB = TRecupEcrWeb::MontantTmpZuv(*t, QStringLiteral("ZUV_DEB"));
                l.ZUV_CRE = TRecupEcrWeb::MontantTmpZuv(*t, QStringLiteral("ZUV_CRE"));
                l.ZUV_VENTILE = f("ZUV_VENTILE")->AsBoolean();
                lignes_.append(l);
            }
        }
        endResetModel();
    }
    const QList<TLigneZuv>& Lignes() const { return lignes_; }
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(lignes_.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : zNombre; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char* const titres[] = {
            "Date", "Piece", "Libellé", "Dépense", "Recette", "Libellé complémentaire", "Compte", "P"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromUtf8(titres[section]);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        const TLigneZuv& l = lignes_.at(i.row());
        // Only the account of a plain line or of a split row can change; never a heading's.
        if (i.column() == zCompte && !l.ZUV_VENTILE && !l.entete())
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& i, int role) const override {
        const TLigneZuv& l = lignes_.at(i.row());
        // The edit role gives the same text as the display role, and setEditorData relies on it to
        // fill the account editor with the present account.
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            switch (i.column()) {
            case zDate:
                return l.ZUV_DATE > 0 ? DateEnTexteOuVide(l.ZUV_DATE) : QString();
            case zPiece:
                return l.ZUV_PIECE;
            case zLibelle:
                return l.ZUV_LIB;
            case zDepense:
                return montant(l.ZUV_DEB);
            case zRecette:
                return montant(l.ZUV_CRE);
            case zLibCplt:
                return l.ZUV_LIBCPLT;
            case zCompte:
                return l.ZUV_CPT;
            default:
                return {};
            }
        }
        if (role == Qt::ToolTipRole && i.column() == zLibCplt)
            return l.ZUV_LIBCPLT;
        if (role == Qt::ToolTipRole && i.column() == zLibelle && !l.ZUV_NOTE.isEmpty())
            return l.ZUV_NOTE;
        if (role == Qt::DecorationRole && i.column() == zDocument) {
            // The basket reference is tested before the GED link, in the same order as
            // OuvrirDocumentZuv, so the icon announces what a double click will open. A reference
            // of neither kind leaves the cell empty.
            if (EstReferencePaniere(l.ZUV_LI_GED))
                return icone(QStyle::SP_FileIcon);
            if (U_UtilsGed::EstLienGED(l.ZUV_LI_GED))
                return icone(QStyle::SP_FileDialogContentsView);
        }
        if (role == Qt::TextAlignmentRole && (i.column() == zDepense || i.column() == zRecette))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // Writes an account typed in the grid. The editable flag is tested again, so a heading or a
    // split line's own row is refused however the call arrives. The table is written before the
    // copy: if the row isn't found or the writing raises an error, the copy keeps the old account
    // and the grid goes on showing it.
    bool setData(const QModelIndex& i, const QVariant& valeur, int role) override {
        if (role != Qt::EditRole || !(flags(i) & Qt::ItemIsEditable))
            return false;
        TLigneZuv& l = lignes_[i.row()];
        TZuvTable& t = *m_.TableTmpZuv;
        if (!t.Locate(QStringLiteral("TMP_ZUV_CODE"), l.TMP_ZUV_CODE))
            return false;
        t.Edit();
        t.FieldByName(QStringLiteral("ZUV_CPT"))->SetAsString(valeur.toString());
        t.Post();
        l.ZUV_CPT = valeur.toString();
        emit dataChanged(i, i);
        return true;
    }

private:
    TRecupEcrWeb& m_;
    QList<TLigneZuv> lignes_;
};

// The bank statements grid: headings in the highlight colour, the amounts of a split line's own
// row in green, a grey rule between bank lines, and the account editor checked against the
// local chart.
class TDelegueZuvBanque : public QStyledItemDelegate {
public:
    TDelegueZuvBanque(const TModeleZuvBanque& Modele, QObject* Parent)
        : QStyledItemDelegate(Parent), m_(Modele) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        const TLigneZuv& l = m_.Lignes().at(index.row());
        if (l.entete()) {
            const QColor fond = option.palette.color(QPalette::Highlight);
            painter->fillRect(o.rect, fond);
            o.palette.setColor(QPalette::Text, Qt::white);
            o.backgroundBrush = fond;
        } else if (l.ZUV_VENTILE && (index.column() == zDepense || index.column() == zRecette))
            o.palette.setColor(QPalette::Text, QColor(0, 128, 0));
        QStyledItemDelegate::paint(painter, o, index);
        const int r = index.row();
        if (r > 0 && m_.Lignes().at(r - 1).ZUV_LI_CODE != l.ZUV_LI_CODE) {
            painter->save();
            painter->setPen(QPen(Qt::lightGray, 1));
            painter->drawLine(o.rect.topLeft(), o.rect.topRight());
            painter->restore();
        }
    }
    // setEditorData and setModelData cast the editor to TEditCompte without a test, so another
    // kind of editor created here would need both of them changed.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new TEditCompte(parent);
        e->setObjectName(QStringLiteral("EditCompteZuv"));
        e->SetCptExistant(true);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<TEditCompte*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* e = static_cast<TEditCompte*>(editor);
        // A typed account must exist in the local chart; a refused one leaves the row as it was.
        // The check runs on a table of its own: an unknown account would be left there as a
        // pending record, never in the data module's chart.
        if (!e->text().isEmpty()) {
            // An empty text skips the check and is written as it is, which lets the user clear an
            // account.
            auto comptes = CreerObjetTable(kDCompta, QStringLiteral("COMPTE"), QString(), mcComplet);
            if (!e->ControlerCompte(*comptes, QString(), false, false, e->window(), 0))
                return;
            // ControlerCompte can accept an account and still leave the table inserting, which
            // marks the account as a new one. The insertion is cancelled before the message, so
            // nothing is added to the chart, and the row is not written.
            if (comptes->State() == dsInsert) {
                comptes->Cancel();
                _MessageDlg(TexteErreurEcriture(18), mtWarning, mbOK);
                return;
            }
        }
        model->setData(index, e->text(), Qt::EditRole);
    }

private:
    const TModeleZuvBanque& m_;
};

// Draws the cell through the style instead of the base class's paint, because the text and the
// icon are altered after initStyleOption has read them from the model. Calling initStyleOption
// later would overwrite these changes. The colours follow the current deletion, then the confirmed
// ones, then those with a suppression code.
void TDelegueSupEcrRecupEcrWeb::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    o.state &= ~QStyle::State_Selected;
    const QList<int>& lignes = modele_.LignesSupEcr();
    const int r = index.row();
    // LignesSupEcr gives the entry of each grid row by position. A row outside the list gets 0,
    // which stands for no entry.
    const int ecr = r >= 0 && r < lignes.size() ? lignes.at(r) : 0;
    const QModelIndex courant = grille_->currentIndex();
    const int ecrCourante = courant.isValid() && courant.row() < lignes.size() ? lignes.at(courant.row()) : 0;
    QColor fond, texte;
    // The test against 0 is needed because both codes are 0 when neither row is in the list, and
    // the row would then pass for the current one. Comparing entries and not rows colours the
    // other lines of the current entry as well.
    if (ecr != 0 && ecr == ecrCourante) {
        fond = kCouleurCourante;
        texte = Qt::white;
    } else if (modele_.SuppressionConfirmee(ecr)) {
        fond = kCouleurSelection;
        texte = Qt::white;
    } else if (modele_.CodeSuppression(ecr) != 0) {
        fond = kCouleurSuppressionInterdite;
        texte = Qt::black;
    }
    if (fond.isValid()) {
        painter->fillRect(o.rect, fond);
        o.palette.setColor(QPalette::Text, texte);
        o.backgroundBrush = fond;
    }
    // Ext. and G. show an icon; a confirmed deletion shows its own on the journal column.
    const QString titre = index.model()->headerData(index.column(), Qt::Horizontal).toString();
    // The columns are recognised by their header text, so a renamed header would lose its icon and
    // show its raw value. That value is just a marker: when it isn't empty, the icon takes its
    // place.
    if (titre == u"Ext." || titre == u"G.") {
        const bool marque = !o.text.isEmpty();
        o.text.clear();
        if (marque) {
            o.icon = icone(titre == u"G." ? QStyle::SP_FileIcon : QStyle::SP_ArrowRight);
            o.features |= QStyleOptionViewItem::HasDecoration;
        }
    } else if (index.column() == 0 && modele_.SuppressionConfirmee(ecr)) {
        o.icon = icone(QStyle::SP_TrashIcon);
        o.features |= QStyleOptionViewItem::HasDecoration;
    }
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    // A rule opens each group of rows of the same entry, the first row of the grid included.
    if (r >= 0 && r < lignes.size() && (r == 0 || lignes.at(r - 1) != ecr)) {
        painter->save();
        painter->setPen(QPen(Qt::darkGray, 1));
        painter->drawLine(o.rect.topLeft(), o.rect.topRight());
        painter->restore();
    }
}

TFormRecupEcrWeb* FormRecupEcrWeb = nullptr;

// The order of the calls matters. construirePages creates the tabs that the page builders use as
// parents, construireBas lays out the widgets made before it, and construireMenuLignes attaches
// its shortcuts to the lines grid. connecterCommandes comes last because it needs the controls and
// the grids' models to be in place, and so that nothing done during construction starts a command.
TFormRecupEcrWeb::TFormRecupEcrWeb(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormRecupEcrWeb"));
    setWindowTitle(QStringLiteral("Intégration des données i-Ordane Vantor"));
    RacineBaseRegistre = QStringLiteral("Software\\TILGO-DREMU\\Global\\Fenetres");
    construirePages();
    construirePageEcritures();
    construirePageModifCompte();
    construirePageZuvBanque();
    construirePageSuppressions();
    construirePageAutresOperations();
    construireBas();
    construireMenuLignes();
    connecterCommandes();
    resize(900, 600);
}

// The loading task, the imbalance warnings and the five pages.
void TFormRecupEcrWeb::construirePages() {
    AttenteChargement = new TAttente(this);
    nommer(AttenteChargement, "AttenteChargement");
    // This only stores the loading; it runs when AfficherFeuille calls Executer.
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
    // AppliquerPages shows or hides both warnings together, depending on whether
    // ListeEcrDesequilibree holds anything.
    for (QLabel* l : {LabelDesequilibre1, LabelDesequilibre2})
        l->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));

    PageControl = new QTabWidget(this);
    nommer(PageControl, "PageControl");
    // The order of the calls below is the order of the tabs, and so decides which page
    // ActiverPremierePage opens first.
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
}

// The entries page: journal tabs over the lines grid, the analytic panel and the buttons.
void TFormRecupEcrWeb::construirePageEcritures() {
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
    // A view doesn't take ownership of its delegate, so the grid is given as parent to have the
    // delegate deleted with it.
    DBGridLignes->setItemDelegate(new TDelegueLignesRecupEcrWeb(DBGridLignes));
    DBGridLignes->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be picked to be toggled in one go. This selection of the view only says
    // which entries a command acts on; the entries chosen for integration are kept in Modele, and
    // the delegate hides the view's own highlight so the two are not confused.
    DBGridLignes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridLignes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridLignes->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridLignes->verticalHeader()->hide();
    // The filter sees the keys before the grid does, which lets Space and the arrows work on
    // entries in eventFilter.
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
        // In a dialog a push button is an automatic default, so Enter pressed in a grid could
        // click it. Switching this off leaves Enter without a button to start.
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
    ecritures->addWidget(DBGridLignes, 3);
    ecritures->addWidget(PanelAnalytique, 1);
    ecritures->addWidget(PanelBoutonsEcritures);
}

// The account changes: the tree of the operations and the web account of the current one.
void TFormRecupEcrWeb::construirePageModifCompte() {
    TreeViewModifCompte = new QTreeWidget(TabSheetModifCompte);
    nommer(TreeViewModifCompte, "TreeViewModifCompte");
    TreeViewModifCompte->setHeaderHidden(true);
    TreeViewModifCompte->setContextMenuPolicy(Qt::CustomContextMenu);
    PanelCompte = new QWidget(TabSheetModifCompte);
    nommer(PanelCompte, "PanelCompte");
    GridCompteWeb = new QTableWidget(0, 2, PanelCompte);
    nommer(GridCompteWeb, "GridCompteWeb");
    GridCompteWeb->horizontalHeader()->hide();
    GridCompteWeb->verticalHeader()->hide();
    GridCompteWeb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LabelLegendeModif = new QLabel(QStringLiteral("Donnée modifiée par le client"), PanelCompte);
    nommer(LabelLegendeModif, "LabelLegendeModif");
    // Uses the colour that NoeudModifCompteChange gives to the modified values, so the legend
    // follows it if the constant changes.
    LabelLegendeModif->setStyleSheet(QStringLiteral("color: %1").arg(kCouleurModifClient.name()));
    auto* panelCompte = new QVBoxLayout(PanelCompte);
    panelCompte->addWidget(GridCompteWeb);
    panelCompte->addWidget(LabelLegendeModif);
    PanelCompte->hide();
    auto* modifCompte = new QHBoxLayout(TabSheetModifCompte);
    modifCompte->addWidget(TreeViewModifCompte, 1);
    modifCompte->addWidget(PanelCompte, 1);
    PopupMenuModifCompte = new QMenu(this);
    nommer(PopupMenuModifCompte, "PopupMenuModifCompte");
    // The four commands are created visible; NoeudModifCompteChange then keeps the pair that fits
    // a group or a single operation.
    const auto actionModif = [&](const char* nom, const QString& texte) {
        QAction* a = PopupMenuModifCompte->addAction(texte);
        nommer(a, nom);
        return a;
    };
    MenuRecupererTout = actionModif("MenuRecupererTout", QStringLiteral("Récupérer toutes ces opérations"));
    MenuExclureTout = actionModif("MenuExclureTout", QStringLiteral("Exclure toutes ces opérations"));
    MenuRecuperer = actionModif("MenuRecuperer", QStringLiteral("Récupérer cette opération"));
    MenuExclure = actionModif("MenuExclure", QStringLiteral("Exclure cette opération"));
}

// The bank statements of the listed batches.
void TFormRecupEcrWeb::construirePageZuvBanque() {
    DBGridZuvBanque = new TDBGrid(TabSheetZuvBanque);
    nommer(DBGridZuvBanque, "DBGridZuvBanque");
    modeleZuv_ = new TModeleZuvBanque(Modele, this);
    DBGridZuvBanque->setModel(modeleZuv_);
    DBGridZuvBanque->setItemDelegate(new TDelegueZuvBanque(*modeleZuv_, DBGridZuvBanque));
    // These triggers cover the whole grid, but the model's flags open an editor on the account
    // column alone. A double click on the document column is thus free to open the document.
    DBGridZuvBanque->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
    DBGridZuvBanque->verticalHeader()->hide();
    BitBtnRetransmettre = new QPushButton(QStringLiteral("Retransmettre"), TabSheetZuvBanque);
    nommer(BitBtnRetransmettre, "BitBtnRetransmettre");
    BitBtnRetransmettre->setAutoDefault(false);
    auto* zuv = new QVBoxLayout(TabSheetZuvBanque);
    zuv->addWidget(DBGridZuvBanque);
    auto* zuvBoutons = new QHBoxLayout;
    zuvBoutons->addStretch();
    zuvBoutons->addWidget(BitBtnRetransmettre);
    zuv->addLayout(zuvBoutons);
}

// The deletions asked by the client.
void TFormRecupEcrWeb::construirePageSuppressions() {
    DBGridSupEcr = new TDBGrid(TabSheetSupEcr);
    nommer(DBGridSupEcr, "DBGridSupEcr");
    // The grid keeps the pointer to the memory table as it is now. The table must therefore exist
    // when the window is built, and a loading must refill it rather than replace it.
    DataSourceSupEcr = new TModeleDataSet(Modele.kbmMemTableSupEcr.get(), this);
    DBGridSupEcr->setModel(DataSourceSupEcr);
    DataSourceSupEcr->AttacherVue(DBGridSupEcr);
    DBGridSupEcr->setItemDelegate(new TDelegueSupEcrRecupEcrWeb(Modele, DBGridSupEcr, DBGridSupEcr));
    DBGridSupEcr->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridSupEcr->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridSupEcr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridSupEcr->verticalHeader()->hide();
    DBGridSupEcr->installEventFilter(this);
    (new QVBoxLayout(TabSheetSupEcr))->addWidget(DBGridSupEcr);
}

// The other operations.
void TFormRecupEcrWeb::construirePageAutresOperations() {
    MemoAutresOperations = new QPlainTextEdit(TabSheetAutresOperations);
    nommer(MemoAutresOperations, "MemoAutresOperations");
    MemoAutresOperations->setReadOnly(true);
    PanelRelance = new QWidget(TabSheetAutresOperations);
    nommer(PanelRelance, "PanelRelance");
    // Its panel is shown or hidden by SetRecupTextRelance.
    CheckBoxRecupTextRelance =
        new QCheckBox(QStringLiteral("Récupérer les textes de relances"), PanelRelance);
    nommer(CheckBoxRecupTextRelance, "CheckBoxRecupTextRelance");
    (new QHBoxLayout(PanelRelance))->addWidget(CheckBoxRecupTextRelance);
    auto* autres = new QVBoxLayout(TabSheetAutresOperations);
    autres->addWidget(MemoAutresOperations);
    autres->addWidget(PanelRelance);
}

// The window's buttons under the pages, and its layout.
void TFormRecupEcrWeb::construireBas() {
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
}

// The pop-up menu of the lines grid, for the current entry (its shortcuts on the grid).
void TFormRecupEcrWeb::construireMenuLignes() {
    PopupMenuLignes = new QMenu(this);
    nommer(PopupMenuLignes, "PopupMenuLignes");
    const auto action = [&](const char* nom, const QString& texte, const QKeySequence& raccourci) {
        QAction* a = PopupMenuLignes->addAction(texte);
        nommer(a, nom);
        // An action in a closed menu would not answer its keys in the grid, so one with a shortcut
        // is also added to the grid itself. The widget context limits the shortcut to the moments
        // when the grid has the focus. An action without a shortcut stays in the menu alone.
        if (!raccourci.isEmpty()) {
            a->setShortcut(raccourci);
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
}

// The controls' signals to their commands.
void TFormRecupEcrWeb::connecterCommandes() {
    // Chargement blocks this signal while it rebuilds the tabs, otherwise the journals would be
    // loaded while the tabs are being removed or added.
    connect(TabBarJournaux, &QTabBar::currentChanged, this,
            [this](int i) { Commande([this, i] { AfficherJournal(i); }); });
    // The selection model is created by setModel, so this connection has to come after it; a model
    // set later would bring a new selection model that is not connected.
    connect(DBGridLignes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { LigneCouranteChangee(); });
    connect(DBGridLignes, &QAbstractItemView::doubleClicked, this,
            [this] { Commande([this] { BasculerLignesSelectionnees(); }); });
    // The point is kept in screen coordinates because VisualiserNote opens the note at the same
    // place. The menu's commands are brought up to date before it shows.
    connect(DBGridLignes, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        positionNote_ = DBGridLignes->viewport()->mapToGlobal(p);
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
    connect(TreeViewModifCompte, &QTreeWidget::currentItemChanged, this,
            [this] { Commande([this] { NoeudModifCompteChange(); }); });
    // The menu is adapted to the current node again just before it opens, so the commands offered
    // are those of that node.
    connect(TreeViewModifCompte, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        NoeudModifCompteChange();
        PopupMenuModifCompte->popup(TreeViewModifCompte->viewport()->mapToGlobal(p));
    });
    // The group command and the single one share a slot: RecupererOperations looks at the current
    // node to know whether it acts on one operation or on a whole group.
    for (QAction* a : {MenuRecupererTout, MenuRecuperer})
        connect(a, &QAction::triggered, this, [this] { Commande([this] { RecupererOperations(true); }); });
    for (QAction* a : {MenuExclureTout, MenuExclure})
        connect(a, &QAction::triggered, this, [this] { Commande([this] { RecupererOperations(false); }); });
    connect(BitBtnRetransmettre, &QPushButton::clicked, this,
            [this] { Commande([this] { Retransmettre(); }); });
    connect(DBGridZuvBanque, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.column() == zDocument)
            Commande([this, i] { OuvrirDocumentZuv(i.row()); });
    });
    connect(DBGridSupEcr->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { SuppressionCouranteChangee(); });
    connect(DBGridSupEcr, &QAbstractItemView::doubleClicked, this,
            [this] { Commande([this] { BasculerSuppression(true); }); });
    // The buttons act on the entries grid, so they disappear with its page.
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this] { PanelBoutonsEcritures->setVisible(PageControl->currentWidget() == TabSheetEcritures); });
}

TFormRecupEcrWeb::~TFormRecupEcrWeb() = default;

bool TFormRecupEcrWeb::RecupTextRelance() const {
    return CheckBoxRecupTextRelance->isChecked();
}

// Sets the box and also decides whether the user sees it. With false the panel is hidden, so the
// box can't be ticked by hand and RecupTextRelance stays false up to the integration.
void TFormRecupEcrWeb::SetRecupTextRelance(bool Valeur) {
    CheckBoxRecupTextRelance->setChecked(Valeur);
    PanelRelance->setVisible(Valeur);
}

// Modele is prepared and the temporary bank table created before the loading, whose last steps
// read them. The pages are chosen after it, from what it found. When the loading fails, the
// exception leaves from here and the dialog never opens. The result is true only when the dialog
// was closed with mrOk, which Integrer does.
bool TFormRecupEcrWeb::AfficherFeuille() {
    Modele.Preparer();
    Modele.CreerTableTmpZuv();
    AttenteChargement->Executer(); // raises the silent abort after showing a failure
    AppliquerPages();
    return exec() == mrOk;
}

// Runs under the waiting window and fills the pages from Modele. The widgets are filled after
// Charger, except the text of the other operations, which is read before it.
void TFormRecupEcrWeb::Chargement() {
    MemoAutresOperations->clear();
    MemoAutresOperations->setPlainText(Modele.TexteAutresOperations());
    {
        // Removing the tabs one by one changes the current tab several times, and the signal would
        // load a journal at each change.
        const QSignalBlocker bloque(TabBarJournaux);
        while (TabBarJournaux->count() > 0)
            TabBarJournaux->removeTab(0);
    }
    Modele.Charger(AttenteChargement);
    // This second block lasts until the end of the method, so adding the tabs loads nothing
    // either. The first journal is then shown by a direct call. When there is no journal, that
    // call falls outside the list and leaves the page without a current entry.
    const QSignalBlocker bloque(TabBarJournaux);
    for (const TJournalWeb& j : Modele.Journaux())
        TabBarJournaux->addTab(j.JNL_CODE);
    TabBarJournaux->setCurrentIndex(0);
    AfficherJournal(0);
    RemplirArbreModifCompte();
    modeleZuv_->Recharger();
    if (Modele.kbmMemTableSupEcr->RecordCount() > 0) {
        Modele.kbmMemTableSupEcr->First();
        DBGridSupEcr->setCurrentIndex(DataSourceSupEcr->index(0, 0));
    }
    SuppressionCouranteChangee();
}

// Gives the entry of the current row of the deletions grid, or 0 when there is no current row;
// callers take 0 as nothing to do. It relies on LignesSupEcr having the same order as the grid.
int TFormRecupEcrWeb::suppressionCourante() const {
    const int r = DBGridSupEcr->currentIndex().row();
    return r >= 0 && r < Modele.LignesSupEcr().size() ? Modele.LignesSupEcr().at(r) : 0;
}

// The whole grid is redrawn because the delegate colours the other rows of the current entry too,
// while a move of the cursor by itself refreshes just the rows it leaves and reaches.
void TFormRecupEcrWeb::SuppressionCouranteChangee() {
    const int ecr = suppressionCourante();
    DBGridSupEcr->setToolTip(ecr != 0 ? Modele.TexteIndicationSuppression(ecr) : QString());
    DBGridSupEcr->viewport()->update();
}

// Builds two levels: the groups, and under them their operations with the reference as hidden
// data. The signals are blocked while nodes are deleted and created, so the panel isn't refreshed
// from a half-built tree; the last call refreshes it once, even when the tree is empty.
void TFormRecupEcrWeb::RemplirArbreModifCompte() {
    const QSignalBlocker bloque(TreeViewModifCompte);
    TreeViewModifCompte->clear();
    for (const TGroupeModifCompte& g : Modele.GroupesModifCompte) {
        auto* haut = new QTreeWidgetItem(TreeViewModifCompte, {g.Libelle});
        for (const QString& ref : g.References) {
            auto* n =
                new QTreeWidgetItem(haut, {QStringLiteral("Compte : \"") + CompteReference(ref) + u'"'});
            n->setData(0, kRoleReference, ref);
        }
        haut->setExpanded(true);
    }
    MajImagesModifCompte();
    if (TreeViewModifCompte->topLevelItemCount() > 0)
        TreeViewModifCompte->setCurrentItem(TreeViewModifCompte->topLevelItem(0));
    NoeudModifCompteChange();
}

// Shows which operations are kept. A group gets the tick when its operations are all kept, the
// cross when none is, and the question mark in between: with 2 kept out of 3 it shows the question
// mark. Must be called after a change to the kept references, since the icons don't follow Modele
// by themselves.
void TFormRecupEcrWeb::MajImagesModifCompte() {
    for (int i = 0; i < TreeViewModifCompte->topLevelItemCount(); ++i) {
        QTreeWidgetItem* haut = TreeViewModifCompte->topLevelItem(i);
        int gardees = 0;
        for (int j = 0; j < haut->childCount(); ++j) {
            QTreeWidgetItem* n = haut->child(j);
            const bool gardee = Modele.ReferenceGardee(n->data(0, kRoleReference).toString());
            gardees += gardee;
            n->setIcon(0, icone(gardee ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton));
        }
        haut->setIcon(0, icone(gardees == haut->childCount() ? QStyle::SP_DialogApplyButton
                               : gardees == 0                ? QStyle::SP_DialogCancelButton
                                                             : QStyle::SP_DialogHelpButton));
    }
}

// Adapts the menu and the panel to the current node. A group offers the two commands on the whole
// group, an operation the two single ones, and no node hides all four.
void TFormRecupEcrWeb::NoeudModifCompteChange() {
    QTreeWidgetItem* n = TreeViewModifCompte->currentItem();
    const bool enfant = n && n->parent();
    MenuRecupererTout->setVisible(n && !enfant);
    MenuExclureTout->setVisible(n && !enfant);
    MenuRecuperer->setVisible(enfant);
    MenuExclure->setVisible(enfant);
    const QString ref = enfant ? n->data(0, kRoleReference).toString() : QString();
    GridCompteWeb->setRowCount(0);
    // Only a reference starting with C has account values to show. For other references, and for a
    // group, whose reference is empty, the grid stays without rows and the panel is hidden.
    if (ref.startsWith(u'C')) {
        for (const TValeurCompteWeb& v : Modele.ValeursCompteWeb(CompteReference(ref))) {
            const int r = GridCompteWeb->rowCount();
            GridCompteWeb->insertRow(r);
            GridCompteWeb->setItem(r, 0, new QTableWidgetItem(v.Titre));
            auto* valeur = new QTableWidgetItem(v.Valeur);
            if (v.Modifiee)
                valeur->setForeground(kCouleurModifClient);
            GridCompteWeb->setItem(r, 1, valeur);
        }
    }
    PanelCompte->setVisible(GridCompteWeb->rowCount() > 0);
}

// Keeps or excludes operations. On a single operation it acts at once; on a group it asks first,
// then goes through the children, because the group node carries no reference of its own. Refusing
// the question changes nothing.
void TFormRecupEcrWeb::RecupererOperations(bool Garder) {
    QTreeWidgetItem* n = TreeViewModifCompte->currentItem();
    if (!n)
        return;
    QList<QTreeWidgetItem*> noeuds;
    if (n->parent())
        noeuds.append(n);
    else {
        const QString question =
            Garder ? QStringLiteral("Etes-vous sûr de vouloir récupérer toutes ces opérations ?")
                   : QStringLiteral("Etes-vous sûr de vouloir exclure toutes ces opérations ?");
        if (_MessageDlg(question, mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
            return;
        for (int i = 0; i < n->childCount(); ++i)
            noeuds.append(n->child(i));
    }
    for (QTreeWidgetItem* c : noeuds) {
        const QString ref = c->data(0, kRoleReference).toString();
        Garder ? Modele.GarderReference(ref) : Modele.ExclureReference(ref);
    }
    MajImagesModifCompte();
}

// The page is hidden after Modele has done its part: if that raises an error, the statements
// remain on screen. The tab shown is then chosen again, since the one that was open has gone.
void TFormRecupEcrWeb::Retransmettre() {
    if (_MessageDlg(
            QStringLiteral("Êtes-vous sur de vouloir annuler la récupération et retransmettre la demande ?"),
            mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
        return;
    Modele.Retransmettre();
    PageControl->setTabVisible(PageControl->indexOf(TabSheetZuvBanque), false);
    ActiverPremierePage();
}

// Opens the document of a bank row according to the kind of its reference: the basket viewer or
// the GED. Any other reference, an empty one included, does nothing. The row is checked because it
// comes from a view index while the rows are read from the model's copy.
void TFormRecupEcrWeb::OuvrirDocumentZuv(int Ligne) {
    if (Ligne < 0 || Ligne >= modeleZuv_->Lignes().size())
        return;
    const QString reference = modeleZuv_->Lignes().at(Ligne).ZUV_LI_GED;
    if (EstReferencePaniere(reference)) {
        TFormVisuPanierePDF visu(this);
        visu.SetDocIDAVisu(NumeroReferencePaniere(reference));
        visu.AfficherFeuille(99, nullptr, maVisualiserDoc);
    } else if (U_UtilsGed::EstLienGED(reference))
        U_UtilsGed::OuvrirDocumentGED(U_UtilsGed::DaaIdLienGED(reference));
}

// Explicite tells the two ways in apart: a double click passes true, the Space key false. The grid
// is refreshed before the message, so the user reads a refusal with the real state behind it; an
// empty text shows no message.
void TFormRecupEcrWeb::BasculerSuppression(bool Explicite) {
    const int ecr = suppressionCourante();
    if (ecr == 0)
        return;
    const QString refus = Modele.BasculerSuppression(ecr, Explicite);
    SuppressionCouranteChangee();
    Message(refus);
}

// Moves the cursor to the next or previous entry instead of the next row. With the entries 5, 5,
// 7, 7, 9, going down from the second row reaches the third, and going up from the fourth reaches
// the first. At either end the cursor stays where it is.
void TFormRecupEcrWeb::DeplacerSuppression(int Sens) {
    const QList<int>& lignes = Modele.LignesSupEcr();
    int r = DBGridSupEcr->currentIndex().row();
    if (r < 0 || r >= lignes.size())
        return;
    const int ecr = lignes.at(r);
    if (Sens > 0) {
        while (r < lignes.size() && lignes.at(r) == ecr)
            ++r;
        if (r >= lignes.size())
            return;
    } else {
        while (r >= 0 && lignes.at(r) == ecr)
            --r;
        if (r < 0)
            return;
        // The loop above stopped on the last row of the previous entry; this one goes back to its
        // first row, so that moving up and moving down land on the same rows.
        while (r > 0 && lignes.at(r - 1) == lignes.at(r))
            --r;
    }
    DBGridSupEcr->setCurrentIndex(DataSourceSupEcr->index(r, qMax(0, DBGridSupEcr->currentIndex().column())));
}

// Chooses the pages after the loading. With risFennorUniquement the statements page is the only
// one that can appear; with risSansFennor it is the one left out. The other pages also need
// something to show.
void TFormRecupEcrWeb::AppliquerPages() {
    const bool bancaireSeul = Modele.FRecupIOrdane == risFennorUniquement;
    // The pages of account changes, bank statements and deletions show what their own loading
    // found; none is loaded here.
    const bool releves = Modele.FRecupIOrdane != risSansFennor && Modele.NombreLotsReleves > 0;
    PageControl->setTabVisible(PageControl->indexOf(TabSheetEcritures),
                               !bancaireSeul && !Modele.Journaux().isEmpty());
    PageControl->setTabVisible(PageControl->indexOf(TabSheetModifCompte),
                               !bancaireSeul && Modele.ModificationsComptes);
    PageControl->setTabVisible(PageControl->indexOf(TabSheetZuvBanque), releves);
    PageControl->setTabVisible(PageControl->indexOf(TabSheetSupEcr),
                               !bancaireSeul && Modele.SuppressionsListees);
    // This page depends on the mode alone, not on what was found, so outside the bank-only mode
    // the window has at least one page to open.
    PageControl->setTabVisible(PageControl->indexOf(TabSheetAutresOperations), !bancaireSeul);
    ActiverPremierePage();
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
    // Repeated here because the tab signal isn't sent when the first visible page was already the
    // current one. With no visible page at all, the current tab is left alone.
    PanelBoutonsEcritures->setVisible(PageControl->currentWidget() == TabSheetEcritures);
}

// Returns to the first visible page whenever a show event arrives, whatever tab was current
// before.
void TFormRecupEcrWeb::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    ActiverPremierePage();
}

// Shows the journal of one tab. The current entry is reset first because it belongs to the journal
// being left.
void TFormRecupEcrWeb::AfficherJournal(int Onglet) {
    Modele.DefinirEcritureCourante(0);
    // Covers both -1, which a tab bar without tabs reports, and the 0 that Chargement passes when
    // no journal was found.
    if (Onglet < 0 || Onglet >= Modele.Journaux().size()) {
        modeleLignes_->Recharger();
        LabelJournalBloque->hide();
        MajEtatEntree();
        return;
    }
    Modele.ChargerLignes(Modele.Journaux().at(Onglet).JNL_CODE);
    // A positive date means the journal is blocked, and the date goes into the label's hint. This
    // is just a warning: the refusal comes from the check that Integrer makes.
    const double blocage = Modele.DateBlocageJournalCourant();
    LabelJournalBloque->setVisible(blocage > 0);
    LabelJournalBloque->setToolTip(
        blocage > 0 ? QStringLiteral("Date de blocage du journal %1").arg(DateEnTexteOuVide(blocage))
                    : QString());
    modeleLignes_->Recharger();
    if (modeleLignes_->rowCount() > 0)
        DBGridLignes->setCurrentIndex(modeleLignes_->index(0, cDate));
    // Called directly because a journal without lines moves no cursor and so sends no signal,
    // while the analytic panel and the buttons must still be emptied.
    LigneCouranteChangee();
}

// Follows the cursor. The current entry is given to Modele before the refresh, since the colours
// and the buttons are worked out from it. The analytic amounts belong to the line (LE_CODE), so
// they change even when the cursor moves within one entry.
void TFormRecupEcrWeb::LigneCouranteChangee() {
    const QModelIndex i = DBGridLignes->currentIndex();
    const int ecr = i.isValid() ? i.data(kRoleEcriture).toInt() : 0;
    Modele.DefinirEcritureCourante(ecr);
    // The analytic lines of the current line, shown only when there are some.
    GridAnalytique->setRowCount(0);
    if (i.isValid()) {
        const QList<TLigneAnaWeb> ana = Modele.LignesAnalytiques(Modele.Lignes().at(i.row()).LE_CODE);
        for (const TLigneAnaWeb& a : ana) {
            const int r = GridAnalytique->rowCount();
            GridAnalytique->insertRow(r);
            // The first part of the section is taken as it is and the others are added when they
            // aren't empty: A10, nothing and B2 give A10-B2, without a double dash.
            QStringList section{a.ANA_N1};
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

// Sets the task button and the menu from the current entry. The first line with its code stands
// for the whole entry: its document mark and note are the ones tested. When no line matches, the
// pointer stays null and the tests that start with it fail.
void TFormRecupEcrWeb::MajEtatEntree() {
    const int ecr = Modele.EcritureCourante();
    const TLigneEcrWeb* ligne = nullptr;
    for (const TLigneEcrWeb& l : Modele.Lignes())
        if (l.ECR_CODE == ecr) {
            ligne = &l;
            break;
        }
    // A task can be written for an entry that is neither selected for integration nor out of
    // balance; for the others the button is hidden.
    BitBtnTache->setVisible(ligne && !Modele.EstDesequilibree(ecr) && !Modele.EstSelectionnee(ecr));
    const bool supprime = ligne && Modele.LienVarloSupprime(ecr);
    MenuVisualiserVarlo->setEnabled(ligne && ligne->TMP_GED == 2);
    // Exactly one of the two link commands is visible. Without a current entry it is the removal,
    // shown disabled, so the menu keeps its shape.
    MenuSupprimerLienVarlo->setVisible(!supprime);
    MenuSupprimerLienVarlo->setEnabled(ligne != nullptr);
    MenuRetablirLienVarlo->setVisible(supprime);
    MenuVisualiserNote->setEnabled(ligne && !ligne->ECR_NOTE.isEmpty());
    MenuSupprimerTache->setEnabled(ligne && Modele.AvecTacheEcrite(ecr));
}

// Modele sends no signal when a decision changes, so a command that alters it has to call this for
// the grid, the button and the menu to follow.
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

void TFormRecupEcrWeb::Message(const QString& Texte) {
    if (!Texte.isEmpty())
        _MessageDlg(Texte, mtWarning, mbOK);
}

// The text is kept until the grid has been redrawn: the message box is modal, and the user should
// see the new selection behind it.
void TFormRecupEcrWeb::SelectionnerJournal() {
    const QString texte = Modele.SelectionnerJournal();
    Rafraichir();
    Message(texte);
}

void TFormRecupEcrWeb::BasculerLignesSelectionnees() {
    // Every entry of the rows picked, each once, else the current one.
    QList<int> ecritures;
    // An entry usually has several lines, and a row index comes for each one picked. Without the
    // test on the list, an entry with two picked lines would be toggled twice and end as it began.
    for (const QModelIndex& i : DBGridLignes->selectionModel()->selectedRows()) {
        const int ecr = i.data(kRoleEcriture).toInt();
        if (!ecritures.contains(ecr))
            ecritures.append(ecr);
    }
    // The fallback serves the Space key when no row is picked but Modele still has a current
    // entry.
    if (ecritures.isEmpty() && Modele.EcritureCourante() != 0)
        ecritures.append(Modele.EcritureCourante());
    // The entries are toggled one after the other, each with its own message, so a text returned
    // for one doesn't stop the following ones.
    for (int ecr : ecritures) {
        const QString texte = Modele.Basculer(ecr);
        Rafraichir();
        Message(texte);
    }
}

// Opens the note window in entry mode, the batch code being 0, with no callback to run first.
// Nothing happens without a current entry.
void TFormRecupEcrWeb::OuvrirTache() {
    const int ecr = Modele.EcritureCourante();
    if (ecr == 0)
        return;
    TFormNoteEcr note(this);
    // The entry joins the list once the note was closed by its OK button. The second test keeps it
    // from being listed twice when a task is written again for the same entry.
    if (note.AfficherFeuille(QStringLiteral("Note concernant l'écriture"), ecr, 0, {}, true) &&
        !Modele.AvecTacheEcrite(ecr))
        Modele.FListeEcrTache.Ajouter(ecr);
    Rafraichir();
}

// The command can come from its shortcut without the menu having been opened, so the state is
// worked out again and tested here before the document is asked for.
void TFormRecupEcrWeb::VisualiserDocumentVarlo() {
    MajEtatEntree();
    if (MenuVisualiserVarlo->isEnabled())
        Message(Modele.VisualiserDocumentVarlo(Modele.EcritureCourante()));
}

// Shared path of the three commands that need a confirmation. Etat must give Attendu for the
// current entry before the question is put: a removal started by its shortcut on an entry whose
// link is already removed does nothing. The default answer is No. Action runs after a yes, and the
// grid is refreshed in both cases.
void TFormRecupEcrWeb::ConfirmerPuis(bool (TRecupEcrWeb::*Etat)(int) const, bool Attendu,
                                     const QString& Question, void (TRecupEcrWeb::*Action)(int)) {
    const int ecr = Modele.EcritureCourante();
    if (ecr == 0 || (Modele.*Etat)(ecr) != Attendu)
        return;
    if (_MessageDlg(Question, mtConfirmation, mbYesNo, 0, mrNo) == mrYes)
        (Modele.*Action)(ecr);
    Rafraichir();
}

// The expected state is false: the command applies while the link is still there.
// RetablirLienVarlo uses the same test with true.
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

// Takes the note from the first line of the current entry and stops there, as the other lines of
// the entry would only open it again.
void TFormRecupEcrWeb::VisualiserNote() {
    const int ecr = Modele.EcritureCourante();
    for (const TLigneEcrWeb& l : Modele.Lignes())
        if (l.ECR_CODE == ecr) {
            if (l.ECR_NOTE.isEmpty())
                return;
            // The note opens where the menu was last asked for. Before a first right click the
            // point is null, and the grid's top left corner is used instead.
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

// Checks and confirms, but integrates nothing itself: closing with mrOk makes AfficherFeuille
// return true, and the caller goes on from there. The second check runs when the first found
// nothing, so one refusal is shown at a time, and the window then stays open. The unconfirmed
// deletions are listed before the summary is built. The task about the imbalance is written only
// after the user's yes, so that declining leaves no trace of it.
void TFormRecupEcrWeb::Integrer() {
    QString refus = Modele.ControlePlanClassement();
    if (refus.isEmpty())
        refus = Modele.ControleJournauxBloques();
    if (!refus.isEmpty()) {
        _MessageDlg(refus, mtError, mbOK);
        return;
    }
    Modele.ListerSuppressionsNonConfirmees();
    if (_MessageDlg(Modele.TexteResume(RecupTextRelance()), mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
        return;
    if (Modele.ListeEcrDesequilibree.Count() > 0)
        Modele.EcrireTacheDesequilibre();
    done(mrOk);
}

// Does for the lines grid what DeplacerSuppression does for the deletions. It walks along the
// ECR_CODE values from the current line, so it needs the lines of an entry to follow each other in
// the list. Setting the index then triggers LigneCouranteChangee, which makes the reached entry
// the current one.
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
    // The cursor keeps its column, and the lower bound of 0 guards against an index without one.
    DBGridLignes->setCurrentIndex(modeleLignes_->index(r, qMax(0, DBGridLignes->currentIndex().column())));
}

// Gives the two grids their keyboard commands. Returning true consumes the key, so the grid
// doesn't also move or select by itself; keys not handled here go on to the base class.
bool TFormRecupEcrWeb::eventFilter(QObject* Objet, QEvent* Evenement) {
    if (Objet == DBGridLignes && Evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Evenement);
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
            Commande([this] { BasculerLignesSelectionnees(); });
            return true;
        }
        // Moving by entry is an option of Modele; without it the arrows move line by line as
        // usual. Requiring no modifier leaves Shift with an arrow to the grid, which uses it to
        // extend the picked rows.
        if (Modele.DeplacerParEcriture && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) &&
            k->modifiers() == Qt::NoModifier) {
            DeplacerParEcriture(k->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    if (Objet == DBGridSupEcr && Evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Evenement);
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
            Commande([this] { BasculerSuppression(false); });
            return true;
        }
        // In the deletions grid the arrows move by entry whatever the option says, because a
        // deletion is confirmed for an entry as a whole.
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && k->modifiers() == Qt::NoModifier) {
            DeplacerSuppression(k->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        // The key combination is swallowed here and has no effect on the list; a deletion is
        // toggled by Space or a double click.
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::ShiftModifier)
            return true;
    }
    return TFicheBDD::eventFilter(Objet, Evenement);
}
