/*
 * Gives a line edit a drop-down list of code/label pairs that follows what is typed. A changed
 * text fires textChanged, then AfficherListe asks regles_ for the matching rows, fills the list
 * and places it; a click, Enter or an arrow goes through choisir, which binds the pair and writes
 * its text. Typing alone binds nothing: that takes a pick, SetText or SetCode. sansListe_ is
 * raised around texts set by code so that they do not reopen the list, and lignes_ must match the
 * rows on display, since it turns a row back into a pair.
 */
#include "accounting/entries/analytique/U_EditListe.h"

#include "foundation/fenetres/U_UtilsDiversFenetres.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Exception.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStyledItemDelegate>

#include <algorithm>

namespace {

// Focus changes that do not leave the control (another window or a menu took it for a while).

// The list's parent: the owner, or the owner's own parent when the owner is a plain frame, so
// that the list may pass the frame's edges.
QWidget* parentListe(QWidget* Proprietaire) {
    // The comparison is exact: a class derived from QFrame with its own meta-object, such as
    // QLabel, stays the list's parent.
    if (Proprietaire->metaObject() == &QFrame::staticMetaObject && Proprietaire->parentWidget())
        return Proprietaire->parentWidget();
    return Proprietaire;
}

QWidget* proprietaireWidget(QObject* Owner) {
    auto* w = qobject_cast<QWidget*>(Owner);
    if (!w)
        throw Exception(QStringLiteral("Le parent doit être un \"TWinControl\" !"));
    return w;
}

// Only paint is replaced, so the row height still comes from QStyledItemDelegate. The handler
// receives the drop-down row, which IndexListeComplete turns into an index in the codes.
class DessinLigne : public QStyledItemDelegate {
public:
    DessinLigne(TDrawItemEvent Dessin, QObject* Parent)
        : QStyledItemDelegate(Parent), dessin_(std::move(Dessin)) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        dessin_(p, o, i.row());
    }

private:
    TDrawItemEvent dessin_;
};

constexpr int kLongueurLibre = 32767;

} // namespace

TEditListe::TEditListe(QObject* Owner) : QLineEdit(proprietaireWidget(Owner)) {
    setToolTip(QStringLiteral("F4 pour ouvrir ou fermer la liste"));
    auto* l = new QListWidget(parentListe(parentWidget()));
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setFocusPolicy(Qt::NoFocus);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setUniformItemSizes(true);
    l->setTextElideMode(Qt::ElideNone);
    l->setGeometry(0, 0, width(), 20);
    l->hide();
    liste_ = l;
    // The order matters: choisir needs lignes_, which FermerListe empties, and setFocus may run
    // focusInEvent, which can open the list again, so closing comes last.
    connect(l, &QListWidget::itemClicked, this, [this](QListWidgetItem* Element) {
        choisir(liste_->row(Element));
        selectAll();
        setFocus(Qt::MouseFocusReason);
        FermerListe();
    });
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& Nom) { liste_->setObjectName(Nom + QStringLiteral("_Liste")); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!sansListe_)
            AfficherListe();
    });
}

TEditListe::~TEditListe() {
    // The list is a child of the owner, not of this edit, so it must be deleted here; the QPointer
    // is already null if the owner destroyed it first.
    delete liste_.data();
}

void TEditListe::SetMaxCarCode(int Valeur) {
    regles_.MaxCarCode = Valeur;
    setMaxLength(Valeur > 0 ? Valeur : kLongueurLibre);
}

void TEditListe::SetSurListBoxOnDrawItem(TDrawItemEvent Handler) {
    if (Handler)
        liste_->setItemDelegate(new DessinLigne(std::move(Handler), liste_));
    else
        liste_->setItemDelegate(new QStyledItemDelegate(liste_));
}

void TEditListe::SetText(const QString& Valeur) {
    if (text() != Valeur) {
        sansListe_ = true;
        setText(Valeur);
        sansListe_ = false;
    }
    // Done even when the text is unchanged, because a typed text may be on show without its pair
    // being bound.
    regles_.LierTexte(Valeur);
}

void TEditListe::SetCode(const QString& Valeur) {
    bool trouve = false;
    const QString texte = regles_.LierCode(Valeur, trouve);
    if (!trouve) {
        // LierCode leaves the previous pair bound when the code is unknown; emptying through
        // SetText unbinds it as well.
        SetText(QString());
        return;
    }
    sansListe_ = true;
    setText(texte);
    sansListe_ = false;
}

bool TEditListe::listeOuverte() const {
    return liste_ && liste_->isVisible();
}

void TEditListe::AfficherListe() {
    if (regles_.ListeCode().Count() == 0)
        return;
    // Must come before Lignes: entering or leaving the label search sorts the pairs again and
    // rebuilds the display list.
    const bool parLibelle = regles_.ChoisirModeRecherche(text());
    if (regles_.AfficherCode()) {
        // A label search needs more room than a code: with MaxCarCode at 6, "*fournis" would be
        // cut to "*fourn".
        setMaxLength(parLibelle || regles_.MaxCarCode <= 0 ? kLongueurLibre : regles_.MaxCarCode);
        if (parLibelle && text() == QStringLiteral("*"))
            setCursorPosition(1);
    }
    QFont police(font().family());
    police.setPointSizeF(font().pointSizeF());
    liste_->setFont(police);
    liste_->clear();
    lignes_ = regles_.Lignes(text());
    const QFontMetrics mesure(police);
    largeurLigne_ = 0;
    for (const QString& t : std::as_const(lignes_.Textes)) {
        liste_->addItem(t);
        largeurLigne_ = std::max(largeurLigne_, mesure.horizontalAdvance(t));
    }
    liste_->setCurrentRow(lignes_.Selection);
    if (lignes_.Selection < 0)
        liste_->clearSelection();
    if (lignes_.Textes.isEmpty()) {
        liste_->hide();
        return;
    }
    QWidget* parent = liste_->parentWidget();
    TPlacementListe p;
    // Through the screen: a layout may have moved the edit under another widget than the owner.
    p.Edit = QRect(parent->mapFromGlobal(mapToGlobal(QPoint(0, 0))), size());
    p.LargeurParent = parent->contentsRect().width();
    p.HauteurParent = parent->contentsRect().height();
    p.HauteurElement = std::max(1, liste_->sizeHintForRow(0));
    p.NbLignes = int(lignes_.Textes.size());
    // At least as wide as the edit: for an edit of 120 and a widest text of 150, the list takes
    // 182.
    p.Largeur = std::max(width(), largeurLigne_ + 32);
    p.PositionnementAuto = regles_.PositionnementAutoListe;
    liste_->setGeometry(PlacerListeEdit(p));
    liste_->show();
    liste_->raise();
    if (lignes_.Selection >= 0)
        liste_->scrollToItem(liste_->item(lignes_.Selection));
}

void TEditListe::FermerListe() {
    if (!liste_)
        return;
    liste_->hide();
    liste_->clear();
    lignes_ = TLignesListe();
}

int TEditListe::IndexListeComplete(int Index) const {
    return Index >= 0 && Index < lignes_.Index.Count() ? lignes_.Index[Index] : -1;
}

bool TEditListe::ListBoxFocused() const {
    return liste_ && liste_->hasFocus();
}

void TEditListe::choisir(int Ligne) {
    // The rules bind the pair by its row before the text changes; the list is held back so that
    // moving with the arrows does not filter the rows on the text just picked.
    const QString texte = regles_.ChoisirLigne(lignes_, Ligne);
    sansListe_ = true;
    setText(texte);
    sansListe_ = false;
}

void TEditListe::changerLigne(int Ligne) {
    liste_->setCurrentRow(Ligne);
    choisir(Ligne);
}

bool TEditListe::traiterToucheListe(QKeyEvent* e) {
    const int ligne = liste_->currentRow();
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // With the filter the current row wins, and no current row (-1) empties the text and
        // unbinds the pair. Without it, the text typed must begin a row; otherwise text and
        // binding stay as they are.
        if (regles_.Filtrer) {
            choisir(ligne);
        } else {
            const int meilleure = MeilleureCorrespondance(lignes_.Textes, ligne, text());
            if (meilleure >= 0)
                choisir(meilleure);
        }
        FermerListe();
        return true;
    }
    case Qt::Key_Up:
        if (ligne <= 0)
            FermerListe();
        else
            changerLigne(ligne - 1);
        return true;
    case Qt::Key_Down:
        // With no row selected ligne is -1, so Down goes to row 0; on the last row the key is
        // swallowed and nothing moves.
        if (ligne + 1 < liste_->count())
            changerLigne(ligne + 1);
        return true;
    case Qt::Key_F4:
        FermerListe();
        return true;
    default:
        return false;
    }
}

bool TEditListe::traiterCaractere(QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty() || !t.at(0).isPrint() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QChar c = t.at(0);
    if (!regles_.AfficherCode()) {
        if (OnKeyPress)
            OnKeyPress(this, c);
        if (!c.isNull())
            insert(QString(c));
        return true;
    }
    // Where the character will land, a selection being replaced: "*" typed over a fully selected
    // "601" lands at 0 and starts a label search, while after "60" it is treated as a code
    // character.
    const int debut = hasSelectedText() ? selectionStart() : cursorPosition();
    const bool libelle = regles_.RechercheParLib() && ((c == u'*' && debut == 0) || text().startsWith(u'*'));
    if (!libelle)
        FiltrerToucheCode(c, false, regles_.AutoriserMeta);
    if (!c.isNull())
        insert(QString(c));
    return true;
}

void TEditListe::keyPressEvent(QKeyEvent* e) {
    if (!(e->modifiers() & Qt::ShiftModifier)) {
        // Erasing a fully selected text must leave the reopened list without a pre-selected row,
        // so that Enter then keeps the field empty instead of picking the first pair. Other keys
        // pressed without Shift turn the pre-selection back on.
        const bool toutSelectionne = hasSelectedText() && selectedText() == text();
        regles_.PreSelectionAuto =
            !((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && toutSelectionne);
        if (listeOuverte() && traiterToucheListe(e)) {
            e->accept();
            return;
        }
        if (!listeOuverte() && (e->key() == Qt::Key_Down || e->key() == Qt::Key_F4)) {
            // Emptying the text first shows all the pairs, not just those matching the present
            // text. If it was already empty no change is signalled, hence the second test.
            if (regles_.Filtrer)
                clear(); // the change opens the list
            if (!listeOuverte())
                AfficherListe();
            e->accept();
            return;
        }
    }
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (traiterCaractere(e)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TEditListe::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (text().isEmpty() || !regles_.Filtrer)
        AfficherListe();
}

void TEditListe::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (!SortieFocusReelle(e) || ListBoxFocused())
        return;
    FermerListe();
    if (OnExit)
        OnExit(this);
}

void TEditListe::resizeEvent(QResizeEvent* e) {
    QLineEdit::resizeEvent(e);
    if (liste_)
        liste_->resize(largeurLigne_ + 32 >= width() ? largeurLigne_ + 32 : width(), liste_->height());
}

bool TEditListe::ExecuterActionMacro(const QString& Action, const QString& Texte) {
    if (Action.compare(u"SAISIR", Qt::CaseInsensitive) != 0)
        return false;
    // A leading "+" appends: "+1" on "60" gives "601". Any other text replaces the current one.
    SetText(Texte.startsWith(u'+') ? text() + Texte.mid(1) : Texte);
    return true;
}
