/*
 * Lets the user split one accounting line over analytic sections, in a modal window with the
 * line's header, a row editor, a grid of recorded rows and the balance left. The rows and the
 * rules live in saisie_ and its Regles; the widgets only mirror them. An action therefore reads
 * the editor into Regles, calls the engine, then redraws the editor or the grid from the result.
 * Preparer must load a line before the window is shown, and closing goes through done, which may
 * refuse. User actions mostly run inside executer, so that an exception can be kept and rethrown
 * once the window has closed.
 */
#include "accounting/entries/analytique/F_SaisieAna.h"

#include "accounting/accounts/U_Analytique.h"
#include "accounting/accounts/U_EditCompte.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/analytique/F_RechSectionAna.h"
#include "accounting/entries/analytique/F_RechSectionAnaNonHierarchique.h"
#include "accounting/entries/analytique/U_EditListe.h"
#include "data/U_NomsBases.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fenetres/U_UtilsDiversFenetres.h"
#include "foundation/monnaie/U_EditMonnaie.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/theme/U_GestionCouleurs.h"
#include "platform/Exception.h"
#include "platform/Formats.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace {

// Model columns, in the order in which afficherGrille appends the items of a row. The three levels
// must stay first: the code of level n is reached as item n - 1.
enum TColonne {
    colN1,
    colN2,
    colN3,
    colLib,
    colPourc,
    colQte,
    colQte2,
    colMontant,
    colMontantPiv,
    nbColonnes
};

// Names the object and returns it with its own type, so that a widget can be created, named and
// stored in a single expression.
template <class T> T* avecNom(T* Composant, const char* Nom) {
    Composant->setObjectName(QLatin1String(Nom));
    return Composant;
}

// A read-only amount also refuses the focus, so Tab and focusNextChild go past it to the next
// field that can be typed in.
TEditMonnaie* editMonnaie(QWidget* Parent, const char* Nom, bool QuatreDecimales, bool LectureSeule) {
    auto* e = avecNom(new TEditMonnaie(Parent), Nom);
    e->QuatreDecimales = QuatreDecimales;
    e->SetVideAZero(true);
    e->setReadOnly(LectureSeule);
    if (LectureSeule)
        e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QLineEdit* editLecture(QWidget* Parent, const char* Nom) {
    auto* e = avecNom(new QLineEdit(Parent), Nom);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QPushButton* boutonAide(QWidget* Parent, const char* Nom, const QString& Texte, const QString& Aide) {
    auto* b = avecNom(new QPushButton(Texte, Parent), Nom);
    // Qt makes the push buttons of a dialog auto-default, which lets Enter press one of them;
    // Enter has its own meaning in each field here.
    b->setAutoDefault(false);
    b->setToolTip(Aide);
    return b;
}

// Changes only the Base role, on a copy of the widget's palette, so the text and selection colours
// are kept.
void colorer(QWidget* w, const QColor& fond) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, fond);
    w->setPalette(p);
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; both count.
bool toucheEntree(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Display text of an amount: zero gives an empty string. The delegate paints the number columns
// from kRoleNombre and not from this text.
QString texteNombre(TTypeChamp Type, Monnaie m) {
    return m == Monnaie() ? QString() : FormaterNombre(Type, m.versDouble());
}

// The number of a drawn column, as DessinerMontantCellule reads it (the settings' separator).
constexpr int kRoleNombre = Qt::UserRole + 1;
// QString::number writes a point whatever the locale, and it is the only one in the text, so the
// replacement touches nothing else: 1234.5 becomes "1234,5000" when the separator is a comma.
QString texteBrut(Monnaie m) {
    return QString::number(m.versDouble(), 'f', 4).replace(u'.', FormatSettings().DecimalSeparator);
}

// The drawn columns: percentage and amounts as amounts, quantities with four decimals, in the
// theme's amount colours, zeros left blank.
class TDelegueMontants : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const QVariant nombre = i.data(kRoleNombre);
        // Only the five number columns carry kRoleNombre; the level codes and the label take the
        // standard drawing, with their own font and colours.
        if (!nombre.isValid()) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        // The brush set below is undone by restore, so it does not leak into the next cell painted
        // with the same painter.
        p->save();
        const bool choisi = o.state & QStyle::State_Selected;
        p->setBrush(choisi ? CouleurEnQColor(clHighlight) : o.palette.base().color());
        p->fillRect(o.rect, p->brush());
        const TTypeChamp type = i.column() == colQte || i.column() == colQte2 ? tc4Decimales : tcMonnetaire;
        DessinerMontantCellule(*p, o.rect, nombre.toString(), false, type, 2);
        p->restore();
    }
};

} // namespace

TFormSaisieAna::TFormSaisieAna(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormSaisieAna"));
    setWindowTitle(QStringLiteral("Saisie analytique"));
    construire();
}

TFormSaisieAna::~TFormSaisieAna() = default;

void TFormSaisieAna::construire() {
    // Line header.
    EditNbJour = editLecture(this, "EditNbJour");
    EditPiece = editLecture(this, "EditPiece");
    EditCompte = avecNom(new TEditCompte(this), "EditCompte");
    EditCompte->setReadOnly(true);
    EditCompte->setFocusPolicy(Qt::NoFocus);
    EditLibEcr = editLecture(this, "EditLibEcr");
    EditMonnaieDeb = editMonnaie(this, "EditMonnaieDeb", false, true);
    EditMonnaieCre = editMonnaie(this, "EditMonnaieCre", false, true);
    EditMonnaieQteGlobale = editMonnaie(this, "EditMonnaieQteGlobale", true, true);
    StaticTextUnite = avecNom(new QLabel(this), "StaticTextUnite");
    // A QLabel has no click signal; the filter catches the mouse release on the unit labels and
    // opens the section search.
    StaticTextUnite->installEventFilter(this);
    EditMonnaieQte2Globale = editMonnaie(this, "EditMonnaieQte2Globale", true, true);
    StaticTextUnite2 = avecNom(new QLabel(this), "StaticTextUnite2");
    StaticTextUnite2->installEventFilter(this);

    // Row editor.
    TEditListe** edits[] = {&EditListeN1, &EditListeN2, &EditListeN3};
    // Addresses of the members, so that one loop can create the three levels and still fill the
    // named fields.
    QLabel** libelles[] = {&StaticTextN1, &StaticTextN2, &StaticTextN3};
    for (int n = 1; n <= 3; ++n) {
        auto* e = new TEditListe(this);
        e->setObjectName(QStringLiteral("EditListeN%1").arg(n));
        e->setProperty("Tag", n);
        e->installEventFilter(this);
        *edits[n - 1] = e;
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("StaticTextN%1").arg(n));
        // With a buddy, a mnemonic in the label's text moves the focus to the edit of that level.
        l->setBuddy(e);
        *libelles[n - 1] = l;
    }
    EditLibAna = editLecture(this, "EditLibAna");
    EditMonnaieMt = editMonnaie(this, "EditMonnaieMt", false, false);
    EditMonnaiePourc = editMonnaie(this, "EditMonnaiePourc", false, false);
    EditMonnaieQte = editMonnaie(this, "EditMonnaieQte", true, false);
    EditMonnaieQte2 = editMonnaie(this, "EditMonnaieQte2", true, false);
    EditMonnaieMtEuro = editMonnaie(this, "EditMonnaieMtEuro", false, true);
    LabelMtEuro = avecNom(new QLabel(QStringLiteral("Montant Euros"), this), "LabelMtEuro");
    for (TEditMonnaie* e : {EditMonnaieMt, EditMonnaiePourc, EditMonnaieQte, EditMonnaieQte2})
        e->installEventFilter(this);
    // Follows each change of the text, typed or set by code, so the pivot amount stays in step
    // while the user is still typing.
    connect(EditMonnaieMt, &QLineEdit::textChanged, this, [this] { montantChange(); });

    // Rows.
    DBGridAnalytique = avecNom(new TDBGrid(this), "DBGridAnalytique");
    modele_ = new QStandardItemModel(0, nbColonnes, this);
    modele_->setHorizontalHeaderLabels(
        {QStringLiteral("Niv. 1"), QStringLiteral("Niv. 2"), QStringLiteral("Niv. 3"),
         QStringLiteral("Libellé"), QStringLiteral("%"), QStringLiteral("Qte. 1"), QStringLiteral("Qte. 2"),
         QStringLiteral("Montant"), QStringLiteral("Montant Euros")});
    DBGridAnalytique->setModel(modele_);
    // A view does not take ownership of its delegate; the grid as parent is what deletes it.
    DBGridAnalytique->setItemDelegate(new TDelegueMontants(DBGridAnalytique));
    // Cells are not edited in place: a row is changed by bringing it back into the editor with
    // modifierLigne.
    DBGridAnalytique->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridAnalytique->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridAnalytique->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridAnalytique->horizontalHeader()->setSectionResizeMode(colLib, QHeaderView::Stretch);
    DBGridAnalytique->installEventFilter(this);
    DBGridAnalytique->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenuGrille = avecNom(new QMenu(this), "PopupMenuGrille");
    Modifier1 = avecNom(PopupMenuGrille->addAction(QStringLiteral("&Modifier")), "Modifier1");
    Modifier1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    Supprimer1 = avecNom(PopupMenuGrille->addAction(QStringLiteral("&Supprimer")), "Supprimer1");
    Supprimer1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The actions are added to the window as well as to the menu, so that their shortcuts work
    // while the menu is closed.
    for (QAction* a : {Modifier1, Supprimer1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    // The work is wrapped in executer because an exception must not travel through Qt's signal
    // delivery.
    connect(Modifier1, &QAction::triggered, this, [this] { executer([this] { modifierLigne(); }); });
    connect(Supprimer1, &QAction::triggered, this, [this] { executer([this] { supprimerLigne(); }); });
    connect(DBGridAnalytique, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupMenuGrille->popup(DBGridAnalytique->viewport()->mapToGlobal(p));
    });
    connect(DBGridAnalytique, &QAbstractItemView::doubleClicked, this,
            [this] { executer([this] { modifierLigne(); }); });
    StaticTextSolde = avecNom(new QLabel(this), "StaticTextSolde");

    BitBtnValider = boutonAide(
        this, "BitBtnValider", QStringLiteral("&Valider (+)"),
        QStringLiteral("Valide l'écriture ou ferme la fenêtre (la touche \"+\" ou Maj et Entrée)"));
    BitBtnRechSection = boutonAide(this, "BitBtnRechSection", QStringLiteral("&Rech. section..."),
                                   QStringLiteral("Recherche une section (F6)"));
    BitBtnCleRepart = boutonAide(this, "BitBtnCleRepart", QStringLiteral("&Clé repart..."),
                                 QStringLiteral("Choix d'une clé de répartition (F3)"));
    // Goes through the overridden done, so the window stays open when the rules refuse the
    // closing.
    connect(BitBtnValider, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BitBtnRechSection, &QPushButton::clicked, this,
            [this] { executer([this] { rechercherSection(); }); });
    connect(BitBtnCleRepart, &QPushButton::clicked, this, [this] { executer([this] { choisirCle(); }); });

    TableCLE_REPARTITION = avecNom(new TZuvTable(this), "TableCLE_REPARTITION");
    TableCLE_REPARTITION->SetDatabaseName(kDCompta);
    TableCLE_REPARTITION->SetTableName(QStringLiteral("CLE_REPARTITION"));
    TableCLE_REPARTITION->setProperty("Tag", -1); // opened on activation
    ChoixEnregCle = avecNom(new TChoixEnreg(this), "ChoixEnregCle");
    ChoixEnregCle->Titre = QStringLiteral("Sélection d'une clé de répartition");
    ChoixEnregCle->NomChamp = QStringLiteral("Code");
    ChoixEnregCle->ChampRech = QStringLiteral("CR_CODE");
    ChoixEnregCle->Majuscule = ecUpperCase;
    ChoixEnregCle->DataSource = TableCLE_REPARTITION;
    RechSectionAna = avecNom(new TRechSectionAna(this), "RechSectionAna");
    RechSectionAnaNonHierarchique =
        avecNom(new TRechSectionAnaNonHierarchique(this), "RechSectionAnaNonHierarchique");
    AttenteMajAnalytiqueQuorel = avecNom(new TAttente(this), "AttenteMajAnalytiqueQuorel");

    // Layout.
    auto* entete = new QGridLayout;
    // Each pair takes one column, the caption in row 0 and the field in row 1. Column 3, stretched
    // here and in the editor below, is the "Libellé" column of both.
    int c = 0;
    for (auto [libelle, w] :
         std::initializer_list<std::pair<const char*, QWidget*>>{{"Jour", EditNbJour},
                                                                 {"Pièce", EditPiece},
                                                                 {"Compte", EditCompte},
                                                                 {"Libellé", EditLibEcr},
                                                                 {"Débit", EditMonnaieDeb},
                                                                 {"Crédit", EditMonnaieCre},
                                                                 {"Qte. 1", EditMonnaieQteGlobale},
                                                                 {"", StaticTextUnite},
                                                                 {"Qte. 2", EditMonnaieQte2Globale},
                                                                 {"", StaticTextUnite2}}) {
        entete->addWidget(new QLabel(QString::fromUtf8(libelle), this), 0, c);
        entete->addWidget(w, 1, c++);
    }
    entete->setColumnStretch(3, 1);
    auto* editeur = new QGridLayout;
    c = 0;
    for (auto [l, w] : std::initializer_list<std::pair<QLabel*, QWidget*>>{
             {StaticTextN1, EditListeN1},
             {StaticTextN2, EditListeN2},
             {StaticTextN3, EditListeN3},
             {new QLabel(QStringLiteral("Libellé"), this), EditLibAna},
             {new QLabel(QStringLiteral("Montant"), this), EditMonnaieMt},
             {new QLabel(QStringLiteral("%"), this), EditMonnaiePourc},
             {new QLabel(QStringLiteral("Qte. 1"), this), EditMonnaieQte},
             {new QLabel(QStringLiteral("Qte. 2"), this), EditMonnaieQte2},
             {LabelMtEuro, EditMonnaieMtEuro}}) {
        editeur->addWidget(l, 0, c);
        editeur->addWidget(w, 1, c++);
    }
    editeur->setColumnStretch(3, 1);
    auto* bas = new QHBoxLayout;
    bas->addWidget(BitBtnRechSection);
    bas->addWidget(BitBtnCleRepart);
    bas->addStretch();
    bas->addWidget(new QLabel(QStringLiteral("Solde"), this));
    bas->addWidget(StaticTextSolde);
    bas->addWidget(BitBtnValider);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(entete);
    principal->addLayout(editeur);
    principal->addWidget(DBGridAnalytique, 1);
    principal->addLayout(bas);
    resize(964, 480);
}

// Levels count from 1 to 3. Another value throws, so loops and callers must stay in that range.
TEditListe* TFormSaisieAna::EditNiveau(int Niveau) const {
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

// Runs an action of the window. An exception handed back in the local pointer is stored in
// etrangere_ for AfficherFeuille to rethrow; only the first is kept, so a later one cannot hide
// the cause.
void TFormSaisieAna::executer(const std::function<void()>& Tache) {
    std::exception_ptr etrangere;
    ExecuterTacheFenetre(Tache, {}, etrangere);
    if (etrangere && !etrangere_)
        etrangere_ = etrangere;
}

// ---- Showing a line

void TFormSaisieAna::Preparer(int NumLgnEcr, int NumEcr) {
    // -1 means that the entry table need not be positioned. Otherwise a failed search is tried
    // once more after a refresh, since the entry may have been written after the table was read.
    // The exception leaves before the line is loaded.
    if (NumEcr != -1) {
        TZuvTable* ecritures = DataModuleBDDCompta().TableECRITURE();
        if (!ecritures->Locate(QStringLiteral("ECR_CODE"), QVariant(NumEcr))) {
            ecritures->Refresh();
            if (!ecritures->Locate(QStringLiteral("ECR_CODE"), QVariant(NumEcr)))
                throw EGestion(QStringLiteral("Ecriture \"%1\" non trouvée !").arg(NumEcr));
        }
    }
    // Must come first: the amounts proposed below are taken from the balances of the line just
    // loaded.
    SetLeCode(NumLgnEcr);
    // The amount left proposed: with no row yet 100 % and the whole quantities, otherwise 0 %
    // and no quantity.
    TReglesSaisieAna& r = saisie_.Regles;
    // For example, a line of 1000 with 600 already split proposes 400 and 0 %; with no row yet it
    // proposes 1000 and 100 %.
    r.Montant = r.MtDepart = r.FSolde;
    if (saisie_.Lignes().isEmpty()) {
        r.Pourcentage = r.PourcentageMontant(r.FSolde);
        r.Qte = r.QteDepart = r.SoldeQte;
        r.Qte2 = r.QteDepart2 = r.SoldeQte2;
    } else {
        r.Pourcentage = r.Qte = r.QteDepart = r.Qte2 = r.QteDepart2 = Monnaie();
    }
    saisie_.ChaineRev.clear();
    placerSections(QString(), QString(), QString());
    // The same window can be shown again for another line, so an edit mode left from the previous
    // showing is ended and the grid enabled again.
    modeEdition(false);
    afficherEditeur();
    // Lets FormActivate do its opening work once for this showing.
    activationFaite_ = false;
}

// Shows the window modally for a line. Errors of Preparer reach the caller directly; those kept by
// executer during the showing are rethrown after it closes. True means mrOk, which is also the
// result of leaving through reject.
bool TFormSaisieAna::AfficherFeuille(int NumLgnEcr, int NumEcr) {
    Preparer(NumLgnEcr, NumEcr);
    etrangere_ = nullptr;
    const int resultat = exec();
    // exchange empties the field before the throw, so the next showing does not find the old
    // exception.
    if (etrangere_)
        std::rethrow_exception(std::exchange(etrangere_, nullptr));
    return resultat == mrOk;
}

// Loads the line into the engine, then redraws the whole window from it. The editor's amounts are
// not proposed here; Preparer does that afterwards.
void TFormSaisieAna::SetLeCode(int Valeur) {
    saisie_.Charger(Valeur);
    afficherLigne();
}

void TFormSaisieAna::afficherLigne() {
    const TReglesSaisieAna& r = saisie_.Regles;
    // The day takes at least two digits: 5 is shown as "05".
    EditNbJour->setText(QString::asprintf("%.2d", saisie_.Jour));
    EditPiece->setText(saisie_.Piece);
    EditCompte->setText(saisie_.Compte);
    EditLibEcr->setText(saisie_.LibEcr);
    EditMonnaieDeb->SetMontant(r.Ligne.Debit);
    EditMonnaieCre->SetMontant(r.Ligne.Credit);
    const QColor emphase = CouleurEnQColor(TGestionCouleur::CouleurMiseEnEvidence());
    const QColor fenetre = palette().color(QPalette::Base);
    // The side that carries the amount stands out in the emphasis colour; a zero side goes back to
    // the normal background, which matters when the previous line was on the other side.
    colorer(EditMonnaieDeb, r.Ligne.Debit != Monnaie() ? emphase : fenetre);
    colorer(EditMonnaieCre, r.Ligne.Credit != Monnaie() ? emphase : fenetre);
    EditMonnaieQteGlobale->SetMontant(r.Ligne.Qte);
    EditMonnaieQte2Globale->SetMontant(r.Ligne.Qte2);
    StaticTextUnite->setText(saisie_.UnCode);
    StaticTextUnite2->setText(saisie_.UnCode2);

    // Levels: labels, enabled edits (a disabled one silver) and the grid's level columns.
    const QColor argent = CouleurEnQColor(clSilver);
    // With two levels, edits 1 and 2 are enabled and edit 3 is disabled and silver. modeEdition
    // skips disabled edits, so the silver stays.
    for (int n = 1; n <= 3; ++n) {
        EditNiveau(n)->setEnabled(n <= saisie_.NbNiveaux);
        colorer(EditNiveau(n), n <= saisie_.NbNiveaux ? fenetre : argent);
    }
    StaticTextN1->setText(LibelleNiveauAnalytique(1));
    StaticTextN2->setText(LibelleNiveauAnalytique(2));
    StaticTextN3->setText(LibelleNiveauAnalytique(3));

    const bool quantites = r.Ligne.Quantites;
    for (QWidget* w :
         std::initializer_list<QWidget*>{EditMonnaieQteGlobale, StaticTextUnite, EditMonnaieQte2Globale,
                                         StaticTextUnite2, EditMonnaieQte, EditMonnaieQte2})
        w->setVisible(quantites);
    // Visibility depends on whether the line handles quantities at all, enabling on whether this
    // quantity is non-zero: there is nothing to split when the line's own quantity is zero.
    EditMonnaieQte->setEnabled(r.Ligne.Qte != Monnaie());
    EditMonnaieQte2->setEnabled(r.Ligne.Qte2 != Monnaie());
    const bool devise = saisie_.MonnaieDifferente();
    EditMonnaieMtEuro->setVisible(devise);
    LabelMtEuro->setVisible(devise);
    DBGridAnalytique->setColumnHidden(colQte, !quantites);
    DBGridAnalytique->setColumnHidden(colQte2, !quantites);
    DBGridAnalytique->setColumnHidden(colMontantPiv, !devise);
    // The width follows the optional columns: 964 with neither, 1040 with the pivot amount, 1100
    // with quantities, 1150 with both. The height chosen by the user is kept.
    resize(devise ? (quantites ? 1150 : 1040) : (quantites ? 1100 : 964), height());

    // Only level 1 is filled now. The lists of levels 2 and 3 depend on the codes typed before
    // them and are filled when their edits get the focus.
    remplirCodes(1);
    afficherGrille();
    EditListeN1->setFocus();
}

// Rebuilds all the rows from the engine, then the balance. The previous selection is lost and the
// first row becomes the current one.
void TFormSaisieAna::afficherGrille() {
    modele_->removeRows(0, modele_->rowCount());
    const QColor argent = CouleurEnQColor(clSilver);
    const QColor gris = CouleurEnQColor(0x808080);
    QFont gras = DBGridAnalytique->font();
    gras.setBold(true);
    const QList<TLigneAnalytiqueSaisie> lignes = saisie_.Lignes();
    for (const TLigneAnalytiqueSaisie& l : lignes) {
        const Monnaie montant = saisie_.MontantLigne(l);
        // Signed from the side of the line: on a debit line, a row of 50 in credit gives -50. A
        // row on the line's own side is positive.
        const Monnaie pivot = saisie_.Regles.Ligne.AuDebit() ? l.DebPiv - l.CrePiv : l.CrePiv - l.DebPiv;
        const Monnaie pourcentage = saisie_.Regles.PourcentageMontant(montant);
        QList<QStandardItem*> rang;
        // Four texts, then five numbers: this order must match TColonne, or a value would appear
        // under another column's title.
        for (const QString& t : {l.N1, l.N2, l.N3, l.SecLib})
            rang << new QStandardItem(t);
        for (auto [type, valeur] :
             std::initializer_list<std::pair<TTypeChamp, Monnaie>>{{tcMonnetaire, pourcentage},
                                                                   {tc4Decimales, l.Qte},
                                                                   {tc4Decimales, l.Qte2},
                                                                   {tcMonnetaire, montant},
                                                                   {tcMonnetaire, pivot}}) {
            auto* item = new QStandardItem(texteNombre(type, valeur));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The unrounded number goes beside the display text; its presence is also what tells
            // the delegate to draw the cell as an amount.
            item->setData(texteBrut(valeur), kRoleNombre);
            rang << item;
        }
        for (int c = colN1; c <= colN3; ++c)
            rang[c]->setFont(gras);
        rang[colLib]->setForeground(gris);
        // Greys the levels the line's dossier does not use. Level 1 is left out of the test
        // because it is not greyed here.
        for (int n = 2; n <= 3; ++n)
            if (n > saisie_.NbNiveaux)
                rang[n - 1]->setBackground(argent);
        // The row's identity is stored on its first item, where anaCodeSelectionne reads it.
        // kRoleNombre is the next role number, so the two do not collide.
        rang[0]->setData(l.AnaCode, Qt::UserRole);
        modele_->appendRow(rang);
    }
    // Selecting also sets the current index, on which modifying and deleting rely.
    if (!lignes.isEmpty())
        DBGridAnalytique->selectRow(0);
    AfficherMontantStatique(StaticTextSolde, true, saisie_.Regles.FSolde);
}

// Reloads the list of one level, given the codes now typed in levels 1 and 2. Codes and labels are
// added in step, so the same position in both lists means the same section.
void TFormSaisieAna::remplirCodes(int Niveau) {
    TListeTextes codes, libelles;
    for (const auto& [code, libelle] :
         saisie_.CodesNiveau(Niveau, EditListeN1->text().trimmed(), EditListeN2->text().trimmed())) {
        codes.Ajouter(code);
        libelles.Ajouter(libelle);
    }
    EditNiveau(Niveau)->SetListeCode(codes);
    EditNiveau(Niveau)->SetListeLibelle(libelles);
}

void TFormSaisieAna::placerSections(const QString& N1, const QString& N2, const QString& N3) {
    EditListeN1->setText(N1);
    EditListeN2->setText(N2);
    EditListeN3->setText(N3);
    // The label described the previous codes. A caller that knows the new one must set it after
    // this call, as modifierLigne does.
    EditLibAna->clear();
}

// ---- The editor's fields

void TFormSaisieAna::afficherEditeur() {
    const TReglesSaisieAna& r = saisie_.Regles;
    EditMonnaieMt->SetMontant(r.Montant);
    EditMonnaiePourc->SetMontant(r.Pourcentage);
    EditMonnaieQte->SetMontant(r.Qte);
    EditMonnaieQte2->SetMontant(r.Qte2);
    // Called directly because setting an identical text emits no textChanged: the pivot amount
    // would otherwise keep the value of an earlier line.
    montantChange();
    AfficherMontantStatique(StaticTextSolde, true, r.FSolde);
}

// Validates the four edits, then copies the percentage and the quantities into Regles. The amount
// is not copied: validerLigne passes it to the engine itself, and entreeMontant replaces it with
// the calculated one.
void TFormSaisieAna::lireEditeur() {
    for (TEditMonnaie* e : {EditMonnaieMt, EditMonnaiePourc, EditMonnaieQte, EditMonnaieQte2})
        e->Valider();
    TReglesSaisieAna& r = saisie_.Regles;
    r.Pourcentage = EditMonnaiePourc->Montant();
    r.Qte = EditMonnaieQte->Montant();
    r.Qte2 = EditMonnaieQte2->Montant();
}

// Shows the pivot value of the amount being typed, when the line's currency differs. A text that
// cannot be converted yet gives zero, shown blank, instead of letting an exception out of the
// signal.
void TFormSaisieAna::montantChange() {
    if (!saisie_.MonnaieDifferente())
        return;
    try {
        EditMonnaieMtEuro->SetMontant(saisie_.MontantPivot(EditMonnaieMt->MontantEnCoursSaisie()));
    } catch (const std::exception&) {
        EditMonnaieMtEuro->SetMontant(Monnaie());
    }
}

// Starts a new row: the rules first work out what to propose, then the sections are emptied and
// the editor shows the proposal. Callers pass false when the focus must stay where it is.
void TFormSaisieAna::preparerLigne(bool Focus) {
    saisie_.Regles.PreparerLigne();
    placerSections(QString(), QString(), QString());
    afficherEditeur();
    if (Focus)
        EditListeN1->setFocus();
}

// Marks the editor while a stored row is being changed. The grid is disabled meanwhile, so another
// row cannot be picked there before this one is validated.
void TFormSaisieAna::modeEdition(bool Actif) {
    const QColor fond =
        Actif ? CouleurEnQColor(TGestionCouleur::CouleurMiseEnEvidence()) : palette().color(QPalette::Base);
    for (QWidget* w : std::initializer_list<QWidget*>{EditListeN1, EditListeN2, EditListeN3, EditMonnaieMt,
                                                      EditMonnaiePourc, EditMonnaieQte, EditMonnaieQte2})
        if (w->isEnabled())
            colorer(w, fond);
    DBGridAnalytique->setEnabled(!Actif);
}

// Entering the amount: the sections checked (and created on request), then the amount from the
// percentage.
void TFormSaisieAna::entreeMontant() {
    lireEditeur();
    TReglesSaisieAna& r = saisie_.Regles;
    // With a zero amount the sections are not checked, so the user can pass through the field
    // without having chosen any.
    if (EditMonnaieMt->Montant() != Monnaie()) {
        // The check may open a window, and its closing can give the focus back to the amount. The
        // flag stops the event filter from starting a second check; the guard lowers it on the
        // early return and on an exception too.
        verification_ = true;
        const auto fin = qScopeGuard([this] { verification_ = false; });
        const TVerificationSections v = saisie_.VerifierSections(
            EditListeN1->text().trimmed(), EditListeN2->text().trimmed(), EditListeN3->text().trimmed());
        // A positive level is the one to correct: its edit takes the focus back and the amount is
        // not recalculated.
        if (v.NiveauFocus > 0) {
            EditNiveau(v.NiveauFocus)->setFocus();
            return;
        }
        EditLibAna->setText(v.Libelle);
    }
    r.PourcentageSaisi(false);
    EditMonnaieMt->SetMontant(r.Montant);
    montantChange();
}

void TFormSaisieAna::validerLigne() {
    lireEditeur();
    TRefusAna refus;
    const bool enregistre =
        saisie_.ValiderLigne(EditListeN1->text().trimmed(), EditListeN2->text().trimmed(),
                             EditListeN3->text().trimmed(), EditMonnaieMt->Montant(), refus);
    // Done before the outcome is tested, so the editor shows the values the engine left in Regles,
    // whether the row was accepted or refused.
    afficherEditeur();
    if (refus) {
        // The focus goes to the field that caused the refusal; any cause other than the two
        // quantities leads to the amount.
        _MessageDlg(refus.Message, mtInformation, mbOK);
        (refus.Champ == caQte    ? EditMonnaieQte
         : refus.Champ == caQte2 ? EditMonnaieQte2
                                 : EditMonnaieMt)
            ->setFocus();
        return;
    }
    // Neither refused nor recorded: the sections typed and the edit mode are left as they are, so
    // the user can go on.
    if (!enregistre)
        return;
    modeEdition(false);
    afficherGrille();
    placerSections(QString(), QString(), QString());
    // While something is left to split, the focus returns to level 1 for the next row; at zero it
    // goes to the validate button, ready to close.
    if (saisie_.Regles.FSolde != Monnaie())
        EditListeN1->setFocus();
    else
        BitBtnValider->setFocus();
}

// Code of the current row, or -1 when there is none. It is read from column 0, whichever column
// was clicked.
int TFormSaisieAna::anaCodeSelectionne() const {
    const QModelIndex i = DBGridAnalytique->currentIndex();
    if (!i.isValid())
        return -1;
    return modele_->item(i.row(), 0)->data(Qt::UserRole).toInt();
}

// Brings the current row back into the editor. Nothing changes on screen when the grid is empty or
// the engine does not accept the request.
void TFormSaisieAna::modifierLigne() {
    TLigneAnalytiqueSaisie l;
    if (modele_->rowCount() == 0 || !saisie_.ModifierLigne(anaCodeSelectionne(), &l))
        return;
    placerSections(l.N1, l.N2, l.N3);
    // A hierarchical row has one stored label. With independent levels the label is built from the
    // three codes.
    EditLibAna->setText(saisie_.Hierarchique ? l.SecLib
                                             : LibelleSectionAna(l.N1, l.N2, l.N3, QString(), false));
    afficherEditeur();
    modeEdition(true);
    verification_ = true; // the sections of a stored row are not checked again
    EditMonnaieMt->setFocus();
    // The flag can be lowered at once because setFocus delivers its FocusIn event before it
    // returns.
    verification_ = false;
}

// After a deletion the balance has changed, so the editor is shown again with what the rules now
// hold, and the sections are emptied.
void TFormSaisieAna::supprimerLigne() {
    if (modele_->rowCount() == 0 || !saisie_.SupprimerLigne(anaCodeSelectionne()))
        return;
    afficherGrille();
    placerSections(QString(), QString(), QString());
    afficherEditeur();
}

// Opens the search window that suits the dossier. The codes typed go in and the chosen ones come
// back through the common base class; a cancelled search leaves the edits untouched.
void TFormSaisieAna::rechercherSection() {
    TComposantRechSectionAna* rech = saisie_.Hierarchique
                                         ? static_cast<TComposantRechSectionAna*>(RechSectionAna)
                                         : RechSectionAnaNonHierarchique;
    rech->N1 = EditListeN1->text().trimmed();
    rech->N2 = EditListeN2->text().trimmed();
    rech->N3 = EditListeN3->text().trimmed();
    rech->Detail = true;
    const bool ok =
        saisie_.Hierarchique ? RechSectionAna->Executer() : RechSectionAnaNonHierarchique->Executer();
    if (!ok)
        return;
    EditListeN1->setText(rech->N1);
    EditListeN2->setText(rech->N2);
    EditListeN3->setText(rech->N3);
    // Entering the amount runs entreeMontant, which checks the chosen codes and fills in the
    // label.
    EditMonnaieMt->setFocus();
}

void TFormSaisieAna::choisirCle() {
    if (!TableCLE_REPARTITION->Active())
        TableCLE_REPARTITION->Open();
    if (ChoixEnregCle->Executer())
        AppliquerCleRepartition(TableCLE_REPARTITION->FieldByName(QStringLiteral("CR_CODE"))->AsString());
}

// Splits the line with a distribution key. The editor is read first because the engine works from
// the values in Regles. When it returns true, the window closes at once, unless done refuses.
void TFormSaisieAna::AppliquerCleRepartition(const QString& CrCode) {
    lireEditeur();
    const bool automatique = saisie_.AppliquerCleRepartition(CrCode);
    afficherGrille();
    preparerLigne(false);
    if (automatique)
        done(mrOk);
}

void TFormSaisieAna::FormActivate() {
    // A window is activated again each time it gets the focus back, for instance after a message.
    // The flag is raised before the work, so a window opened by that work does not start it again.
    if (activationFaite_)
        return;
    activationFaite_ = true;
    executer([this] {
        if (TableCLE_REPARTITION->Active())
            TableCLE_REPARTITION->Refresh();
        else
            TableCLE_REPARTITION->Open();
        // A line already fully split gets neither a new proposal nor the account's default key.
        if (saisie_.Regles.FSolde == Monnaie())
            return;
        preparerLigne(false);
        const QString cle = saisie_.CleDefautCompte();
        if (!cle.isEmpty())
            AppliquerCleRepartition(cle);
    });
}

// ---- Closing

void TFormSaisieAna::RecopierAnalytiqueWeb() {
    if (!RepliquerSurBaseWeb())
        return;
    // The task receives a copy of the code and does not touch the window. The leading :: picks the
    // free function, as this method has the same name.
    const int leCode = LeCode();
    AttenteMajAnalytiqueQuorel->SurTraitement = [leCode](QObject*) { ::RecopierAnalytiqueWeb(leCode); };
    AttenteMajAnalytiqueQuorel->Executer();
}

// Common exit for the button, the "+" key, a key that closes the window and reject. The window
// closes only when RefusFermeture returns an empty text; otherwise the text is shown and the user
// stays in the entry.
void TFormSaisieAna::done(int r) {
    // The web copy is brought up to date at every attempt (its failure was shown by the wait
    // window; the local rows stand).
    executer([this] { RecopierAnalytiqueWeb(); });
    const QString refus = saisie_.Regles.RefusFermeture();
    if (!refus.isEmpty()) {
        _MessageDlg(refus, mtWarning, mbOK);
        return;
    }
    TFicheBDD::done(r);
}

// Escape and the title bar's close box arrive here. They are handled as OK, so they meet the same
// closing check and cannot leave a split the rules refuse.
void TFormSaisieAna::reject() {
    done(mrOk);
}

// ---- Keys

void TFormSaisieAna::recalculer(void (TReglesSaisieAna::*Calcul)(bool), bool Sortie) {
    executer([this, Calcul, Sortie] {
        lireEditeur();
        (saisie_.Regles.*Calcul)(Sortie);
        afficherEditeur();
    });
}

// "+" validates the window only while none of these three fields is in its ModeOp state; otherwise
// the character is left to the field.
bool TFormSaisieAna::touchePlus() const {
    return !EditMonnaiePourc->ModeOp() && !EditMonnaieMt->ModeOp() && !EditMonnaieQte->ModeOp();
}

// Handles keys, focus changes and clicks of the watched widgets. Returning true keeps the event
// from the widget; the focus cases run their work and then fall through, so the widget still gets
// the event.
bool TFormSaisieAna::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F2) {
            DBGridAnalytique->setFocus();
            return true;
        }
        // Compares the text and not the key, so the "+" of the main keyboard and that of the
        // keypad both work.
        if (k->text() == QStringLiteral("+") && touchePlus()) {
            BitBtnValider->click();
            return true;
        }
        auto* section = qobject_cast<TEditListe*>(o);
        if (section && (section == EditListeN1 || section == EditListeN2 || section == EditListeN3)) {
            // While the list of codes is open, Enter is left to it, to pick a code.
            const bool listeOuverte = section->ListBox() && section->ListBox()->isVisible();
            if (k->key() == Qt::Key_F6) {
                executer([this] { rechercherSection(); });
                return true;
            }
            if (k->key() == Qt::Key_F7 || k->key() == Qt::Key_F3) {
                executer([this] { choisirCle(); });
                return true;
            }
            // Shift and Enter validates the window. Enter alone moves on: after the last level the
            // read-only label is skipped and the amount is reached, which starts the check of the
            // sections.
            if (toucheEntree(k) && !listeOuverte) {
                if (k->modifiers() & Qt::ShiftModifier)
                    BitBtnValider->click();
                else
                    focusNextChild();
                return true;
            }
        } else if (o == EditMonnaieMt && toucheEntree(k)) {
            // Enter in the amount records the row; in the percentage and the first quantity it
            // only recalculates.
            executer([this] { validerLigne(); });
            return true;
        } else if ((o == EditMonnaiePourc || o == EditMonnaieQte) && toucheEntree(k)) {
            recalculer(o == EditMonnaiePourc ? &TReglesSaisieAna::PourcentageSaisi
                                             : &TReglesSaisieAna::QuantiteSaisie,
                       false);
            return true;
        } else if (o == EditMonnaieQte2 && toucheEntree(k)) {
            // The second quantity takes part in no calculation here; Enter just settles what was
            // typed.
            EditMonnaieQte2->Valider();
            return true;
        } else if (o == DBGridAnalytique && (toucheEntree(k) || k->key() == Qt::Key_Space)) {
            executer([this] { modifierLigne(); });
            return true;
        }
    } else if (e->type() == QEvent::FocusIn && o == EditMonnaieMt) {
        // A focus that comes back with the window or after a popup menu is not a new entry into
        // the field, so the sections are not checked again.
        const auto raison = static_cast<QFocusEvent*>(e)->reason();
        if (!verification_ && raison != Qt::ActiveWindowFocusReason && raison != Qt::PopupFocusReason)
            executer([this] { entreeMontant(); });
    } else if (e->type() == QEvent::FocusIn && (o == EditListeN2 || o == EditListeN3)) {
        // Filled at each entry, because the codes of the levels above may have changed since the
        // last one.
        const int niveau = o == EditListeN2 ? 2 : 3;
        executer([this, niveau] { remplirCodes(niveau); });
    } else if (e->type() == QEvent::FocusOut && (o == EditMonnaiePourc || o == EditMonnaieQte)) {
        // Leaving for another window or a popup menu does not count as finishing the field, so the
        // percentage or quantity is not recalculated then.
        const auto raison = static_cast<QFocusEvent*>(e)->reason();
        if (raison != Qt::ActiveWindowFocusReason && raison != Qt::PopupFocusReason)
            recalculer(o == EditMonnaiePourc ? &TReglesSaisieAna::PourcentageSaisi
                                             : &TReglesSaisieAna::QuantiteSaisie,
                       true);
    } else if (e->type() == QEvent::MouseButtonRelease && (o == StaticTextUnite || o == StaticTextUnite2)) {
        executer([this] { rechercherSection(); });
        return true;
    }
    return TFicheBDD::eventFilter(o, e);
}

// Serves F2 and "+" when the focus is on a widget the filter does not watch, such as a button: Qt
// passes a key the widget ignores up to the window.
void TFormSaisieAna::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        DBGridAnalytique->setFocus();
        return;
    }
    if (e->text() == QStringLiteral("+") && touchePlus()) {
        BitBtnValider->click();
        return;
    }
    TFicheBDD::keyPressEvent(e);
}

// ---- The entry engine's window

TFormSaisieAna& FormSaisieAna() {
    // One window for the whole program, held in a static pointer that CreerFiche receives by
    // variable and fills in. Since it is shared, Preparer has to reset its state for each line.
    static TFormSaisieAna* fiche = nullptr;
    FabriqueFiches().CreerFiche<TFormSaisieAna>(fiche);
    return *fiche;
}

// -1 leaves the entry table where it stands. The result is not used, but an exception kept during
// the entry still reaches the caller.
void SaisieAnalytiqueLigne(int LeCode) {
    FormSaisieAna().AfficherFeuille(LeCode, -1);
}
