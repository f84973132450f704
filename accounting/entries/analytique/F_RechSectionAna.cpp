/*
 * Builds the controls both search windows share, then the tree window for dependent levels.
 * AfficherFeuille stores the codes, calls Preparer to read the sections and fill the controls, and
 * runs the window modally; Valider writes N1 to N3 before closing with mrOk. In the tree window
 * edits and tree drive each other: typing selects a node, choosing a node rewrites the edits. Two
 * flags stop the echo, selectionParSaisie_ on the way to the tree and remplissage_ on the way to
 * the edits.
 */
#include "accounting/entries/analytique/F_RechSectionAna.h"

#include "accounting/entries/analytique/U_EditListe.h"
#include "data/U_NomsBases.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Exception.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

QPushButton* bouton(QWidget* Parent, const char* Nom, const QString& Texte) {
    auto* b = new QPushButton(Texte, Parent);
    b->setObjectName(QLatin1String(Nom));
    // A focused button that is autoDefault would take Enter; without it Enter stays with BitBtnOK,
    // the default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---- Shared base

TFicheRechSectionAna::TFicheRechSectionAna(QWidget* Owner) : TFicheBDD(Owner) {
    TEditListe** edits[] = {&EditListeN1, &EditListeN2, &EditListeN3};
    QLabel** labels[] = {&LabelN1, &LabelN2, &LabelN3};
    for (int n = 1; n <= 3; ++n) {
        auto* e = new TEditListe(this);
        e->setObjectName(QStringLiteral("EditListeN%1").arg(n));
        // The level number, read back by the tree window's eventFilter to know which list to
        // refill.
        e->setProperty("Tag", n);
        *edits[n - 1] = e;
        auto* l = new QLabel(QStringLiteral("Niveau %1").arg(n), this);
        l->setObjectName(QStringLiteral("LabelN%1").arg(n));
        l->setBuddy(e);
        *labels[n - 1] = l;
        // remplissage_ is tested when the text changes, so PlacerCodes can silence all three edits
        // for the time of its call.
        connect(e, &QLineEdit::textChanged, this, [this, n] {
            if (!remplissage_)
                EditChange(n);
        });
    }
    BitBtnEffacer = bouton(this, "BitBtnEffacer", QStringLiteral("Effacer"));
    BitBtnOK = bouton(this, "BitBtnOK", QStringLiteral("&OK"));
    BitBtnOK->setDefault(true);
    BitBtnAnnuler = bouton(this, "BitBtnAnnuler", QStringLiteral("&Annuler"));
    connect(BitBtnEffacer, &QPushButton::clicked, this, [this] { Effacer(); });
    connect(BitBtnOK, &QPushButton::clicked, this, [this] { Valider(); });
    connect(BitBtnAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFicheRechSectionAna::~TFicheRechSectionAna() = default;

void TFicheRechSectionAna::SetDatabaseName(const QString& Nom) {
    databaseName_ = Nom.trimmed().isEmpty() ? kDCompta : Nom;
}

TEditListe* TFicheRechSectionAna::EditNiveau(int Niveau) const {
    switch (Niveau) {
    case 1:
        return EditListeN1;
    case 2:
        return EditListeN2;
    case 3:
        return EditListeN3;
    default:
        throw Exception(QStringLiteral("Le niveau d'analytique n'est pas correct."));
    }
}

QLabel* TFicheRechSectionAna::LabelNiveau(int Niveau) const {
    switch (Niveau) {
    case 1:
        return LabelN1;
    case 2:
        return LabelN2;
    case 3:
        return LabelN3;
    default:
        throw Exception(QStringLiteral("Le niveau d'analytique n'est pas correct."));
    }
}

bool TFicheRechSectionAna::AfficherFeuille(const QString& Niveau1, const QString& Niveau2,
                                           const QString& Niveau3, bool SelectDetail,
                                           const QString& NomDataBase) {
    N1 = Niveau1;
    N2 = Niveau2;
    N3 = Niveau3;
    Detail = SelectDetail;
    SetDatabaseName(NomDataBase);
    Preparer();
    return exec() == mrOk;
}

void TFicheRechSectionAna::AfficherNiveaux() {
    EditListeN2->setVisible(nbNiveauAna_ > 1);
    LabelN2->setVisible(nbNiveauAna_ > 1);
    EditListeN3->setVisible(nbNiveauAna_ == 3);
    LabelN3->setVisible(nbNiveauAna_ == 3);
}

void TFicheRechSectionAna::RemplirCodes(int Niveau, const QStringList& Codes) {
    EditNiveau(Niveau)->SetListeCode(TListeTextes(Codes));
}

void TFicheRechSectionAna::PlacerCodes(const QString& C1, const QString& C2, const QString& C3,
                                       bool SansNotification) {
    // The former value is put back rather than false, so a call made while the edits are already
    // silent does not end that silence.
    const bool avant = remplissage_;
    remplissage_ = SansNotification;
    EditListeN1->SetText(C1);
    EditListeN2->SetText(C2);
    EditListeN3->SetText(C3);
    remplissage_ = avant;
}

void TFicheRechSectionAna::OuvrirListeNiveau1() {
    EditListeN1->setFocus(Qt::OtherFocusReason);
    EditListeN1->AfficherListe();
}

void TFicheRechSectionAna::Effacer() {
    // With notification, so that each window's selection follows the emptied edits.
    PlacerCodes(QString(), QString(), QString(), false);
    OuvrirListeNiveau1();
}

void TFicheRechSectionAna::showEvent(QShowEvent* e) {
    // Only for a show asked for by the program: a window restored from its minimised state keeps
    // its place. The move comes before the list is opened below.
    if (!e->spontaneous() && !CentrerSurFenetre && screen())
        move(screen()->availableGeometry().center() - rect().center());
    TFicheBDD::showEvent(e);
    if (!e->spontaneous() && (ListeNiveau1ToujoursOuverte || QString(N1 + N2 + N3).trimmed().isEmpty()))
        OuvrirListeNiveau1();
}

// ---- Hierarchical window

TFormRechSectionAna::TFormRechSectionAna(QWidget* Owner) : TFicheRechSectionAna(Owner) {
    setObjectName(QStringLiteral("FormRechSectionAna"));
    setWindowTitle(QStringLiteral("Recherche de section analytique"));
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    // A selected node in white on the highlight colour, whatever its level's colour.
    QPalette p = TreeView->palette();
    p.setColor(QPalette::HighlightedText, Qt::white);
    // The selection keeps its active colour while the focus is in an edit, where the tree would
    // otherwise show it in the inactive one.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    TreeView->setPalette(p);
    BitBtnDevelopper = bouton(this, "BitBtnDevelopper", QStringLiteral("&Développer (+)"));
    BitBtnReplier = bouton(this, "BitBtnReplier", QStringLiteral("&Replier (-)"));

    auto* l = new QVBoxLayout(this);
    auto* codes = new QHBoxLayout;
    for (int n = 1; n <= 3; ++n) {
        codes->addWidget(LabelNiveau(n));
        codes->addWidget(EditNiveau(n));
    }
    codes->addWidget(BitBtnEffacer);
    l->addLayout(codes);
    l->addWidget(TreeView, 1);
    auto* bas = new QHBoxLayout;
    bas->addWidget(BitBtnDevelopper);
    bas->addWidget(BitBtnReplier);
    bas->addStretch();
    bas->addWidget(BitBtnOK);
    bas->addWidget(BitBtnAnnuler);
    l->addLayout(bas);
    setFixedSize(560, 480);

    for (int n = 1; n <= 3; ++n)
        EditNiveau(n)->installEventFilter(this);
    TreeView->installEventFilter(this);
    // Level 3 needs no exit handler: there is no lower level to clear.
    EditListeN1->OnExit = [this](QObject*) { quitterNiveau(1); };
    EditListeN2->OnExit = [this](QObject*) { quitterNiveau(2); };
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* e) { noeudChoisi(e); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { Valider(); });
    connect(BitBtnDevelopper, &QPushButton::clicked, TreeView, &QTreeWidget::expandAll);
    connect(BitBtnReplier, &QPushButton::clicked, TreeView, &QTreeWidget::collapseAll);
}

TFormRechSectionAna::~TFormRechSectionAna() = default;

// The order matters: the level count decides the controls and the tree, and the tree must exist
// before the codes are placed.
void TFormRechSectionAna::Preparer() {
    source_ = std::make_unique<TSourceSectionsAna>(DatabaseName());
    nbNiveauAna_ = NombreNiveauxAnalytiquesBase(DatabaseName());
    AfficherNiveaux();
    if (nbNiveauAna_ >= 1)
        construireArbre();
    // With notification: each text set runs EditChange, which selects the matching node in the
    // tree just built.
    PlacerCodes(N1, N2, N3, false);
    // Done after the codes are placed, because the lookup is given the texts of edits 1 and 2.
    for (int n = 1; n <= 3; ++n)
        remplirCodesNiveau(n);
}

void TFormRechSectionAna::construireArbre() {
    TreeView->clear();
    // clear() has deleted the items, so the pointers to them go too. elements_ and noeuds_ share
    // the same indexes.
    elements_.clear();
    noeuds_ = ConstruireArbreSectionsAna(source_->Sections(), nbNiveauAna_);
    static const QColor couleurs[] = {Qt::black, QColor(0, 0, 255), QColor(0, 128, 0)};
    for (int i = 0; i < noeuds_.size(); ++i) {
        const TNoeudSectionAna& n = noeuds_.at(i);
        // A parent must come before its children in noeuds_: a node with Parent 0 is hung under
        // elements_[0], which has to be there already.
        auto* e = n.Parent < 0 ? new QTreeWidgetItem(TreeView) : new QTreeWidgetItem(elements_.at(n.Parent));
        e->setText(0, n.Texte);
        e->setData(0, Qt::UserRole, i);
        // Niveau runs from 1 to 3: level 1 is black, level 2 blue, level 3 green.
        e->setForeground(0, couleurs[n.Niveau - 1]);
        elements_.append(e);
    }
}

void TFormRechSectionAna::remplirCodesNiveau(int Niveau) {
    if (!source_)
        return;
    RemplirCodes(Niveau, source_->CodesNiveauHierarchique(Niveau, EditListeN1->text(), EditListeN2->text()));
}

int TFormRechSectionAna::NoeudSelectionne() const {
    QTreeWidgetItem* e = TreeView->currentItem();
    // An item can be current without being selected; it then counts as no choice.
    return e && e->isSelected() ? e->data(0, Qt::UserRole).toInt() : -1;
}

void TFormRechSectionAna::SelectionnerNoeud(int Index) {
    if (Index < 0) {
        TreeView->setCurrentItem(nullptr);
        TreeView->clearSelection();
        return;
    }
    TreeView->setCurrentItem(elements_.at(Index));
    TreeView->scrollToItem(elements_.at(Index));
}

void TFormRechSectionAna::EditChange(int) {
    // The node follows the codes typed; the edits keep what is being typed.
    selectionParSaisie_ = true;
    // setCurrentItem calls noeudChoisi before it returns; without the flag, the node's full codes
    // would replace the few characters typed so far.
    SelectionnerNoeud(
        NoeudSelonCodesSaisis(noeuds_, EditListeN1->text(), EditListeN2->text(), EditListeN3->text()));
    selectionParSaisie_ = false;
}

void TFormRechSectionAna::noeudChoisi(QTreeWidgetItem* Element) {
    // Element is null when the selection is cleared; the edits then keep their texts.
    if (selectionParSaisie_ || !Element)
        return;
    const TCleSectionAna c = CodesNoeudSectionAna(noeuds_, Element->data(0, Qt::UserRole).toInt());
    // Silent, since the texts change one by one: going from A/B to C/D, the edits hold C/B for a
    // moment, and EditChange would move the selection to match that.
    PlacerCodes(c.N1, c.N2, c.N3, true);
}

// Drops the lower codes when the combination in the edits does not exist: leaving level 1 clears
// levels 2 and 3, leaving level 2 clears level 3 only. SetText notifies here, so the tree
// selection follows. Nothing is done before Preparer has run or while the window is hidden.
void TFormRechSectionAna::quitterNiveau(int Niveau) {
    if (!source_ || !isVisible())
        return;
    if (source_->CombinaisonExiste(Niveau, EditListeN1->text(), EditListeN2->text(), EditListeN3->text()))
        return;
    if (Niveau == 1)
        EditListeN2->SetText(QString());
    EditListeN3->SetText(QString());
}

void TFormRechSectionAna::Valider() {
    const int i = NoeudSelectionne();
    // Without a selected node OK ends as Cancel, and the caller's codes stay as they were.
    if (i < 0) {
        done(mrCancel);
        return;
    }
    // With Detail, a node above the last level is refused and the window stays open: with three
    // levels, a node of level 2 is not enough.
    if (Detail && noeuds_.at(i).Niveau < nbNiveauAna_) {
        _MessageDlg(QStringLiteral("Vous devez sélectionner le niveau le plus fin !"), mtWarning, mbOK);
        return;
    }
    // The codes come from the node, not from the edits, which may hold only the beginning of a
    // code.
    const TCleSectionAna c = CodesNoeudSectionAna(noeuds_, i);
    N1 = c.N1;
    N2 = c.N2;
    N3 = c.N3;
    done(mrOk);
}

// Compares the text produced rather than the key, so the main keyboard and the numeric pad both
// work. True means the key is used up.
bool TFormRechSectionAna::toucheArbre(QKeyEvent* e) {
    if (e->text() == QStringLiteral("+")) {
        TreeView->expandAll();
        return true;
    }
    if (e->text() == QStringLiteral("-")) {
        TreeView->collapseAll();
        return true;
    }
    return false;
}

bool TFormRechSectionAna::eventFilter(QObject* o, QEvent* e) {
    // Seen before the edits and the tree handle the key: "+" and "-" act on the whole tree and are
    // not typed into a code.
    if (e->type() == QEvent::KeyPress && toucheArbre(static_cast<QKeyEvent*>(e)))
        return true;
    // The codes of the levels above may have changed since the last visit, so the list is read
    // again on entry. The event itself goes on to the edit.
    if (e->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<TEditListe*>(o))
            remplirCodesNiveau(edit->property("Tag").toInt());
    return TFicheRechSectionAna::eventFilter(o, e);
}

void TFormRechSectionAna::keyPressEvent(QKeyEvent* e) {
    // Catches the keys that the other controls, such as the buttons, leave to the window.
    if (toucheArbre(e))
        return;
    TFicheRechSectionAna::keyPressEvent(e);
}

// ---- Caller's component

bool TComposantRechSectionAna::ExecuterFenetre(TFicheRechSectionAna& Fenetre) {
    if (!Fenetre.AfficherFeuille(N1, N2, N3, Detail, DatabaseName))
        return false;
    N1 = Fenetre.N1;
    N2 = Fenetre.N2;
    N3 = Fenetre.N3;
    return true;
}

bool TRechSectionAna::Executer() {
    TFormRechSectionAna fenetre;
    return ExecuterFenetre(fenetre);
}
