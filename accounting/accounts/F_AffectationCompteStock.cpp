/*
 * Shows the purchase accounts in an in-memory list, lets the user toggle ticks on them, and writes
 * to COMPTE_STOCK only what changed. ChargerFeuille runs Charger inside a wait window; Charger
 * stores the starting tick twice, in CPT_SELECT, which the user toggles, and in CPT_AFFECTER,
 * which stays as loaded. Valider runs Enregistrer, which compares the two fields row by row to
 * find the additions and the removals. The table's filter, rebuilt from the two boxes and the
 * root, decides which rows show. Hiding the dialog closes both tables, so a new showing has to go
 * through ChargerFeuille again.
 */
#include "accounting/accounts/F_AffectationCompteStock.h"

#include "accounting/accounts/U_BoutonsFiche.h"
#include "accounting/accounts/U_EditCompte.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "environment/donnees/D_BDDCompta.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TModeleDataSet.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace {
// Field names of the in-memory tables. CPT_CODE has two meanings: in the displayed list it is the
// purchase account, while in COMPTE_STOCK it is the stock account and STK_CPT_AFF is the purchase
// account. The filter and SQL texts below spell these names out, so a renamed constant must be
// changed there too.
const QString kSelect = QStringLiteral("CPT_SELECT");
const QString kCompteStock = QStringLiteral("CPT_CODE");
const QString kLibelleCompteStock = QStringLiteral("CPT_LIB");
const QString kAffectation = QStringLiteral("CPT_AFFECTATION");
const QString kAffecter = QStringLiteral("CPT_AFFECTER");
const QString kStkCptAff = QStringLiteral("STK_CPT_AFF");
// Accounts named by one DELETE statement before the next one starts.
constexpr int kComptesParRetrait = 150;

// The pixmap is filled with transparency first because a new QPixmap holds undefined pixels; the
// row's own background then shows around the tick.
QPixmap imageCoche() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter peintre(&p);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(QPen(QColor(0, 128, 0), 2.5));
    peintre.drawPolyline(QPolygonF{QPointF(3, 8), QPointF(7, 12), QPointF(13, 3)});
    return p;
}

// The first column of a ticked row: the cell cleared and the tick at its top left corner.
class TDelegueCoche : public QStyledItemDelegate {
public:
    // Keeps a reference to the dialog, not a copy: paint reads the dialog's table and its tick
    // image afresh for each cell, so a toggled row needs only a repaint.
    TDelegueCoche(TFormAffectationCompteStock& Fiche, QObject* Parent)
        : QStyledItemDelegate(Parent), fiche_(Fiche) {}
    void paint(QPainter* Peintre, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override {
        if (Index.column() != 0) {
            QStyledItemDelegate::paint(Peintre, Option, Index);
            return;
        }
        QStyleOptionViewItem o = Option;
        initStyleOption(&o, Index);
        o.text.clear();
        QStyledItemDelegate::paint(Peintre, o, QModelIndex());
        TMemDataSet& t = *fiche_.kbmMemTableAffectCompte;
        if (!t.Active() || fiche_.ImageList.isEmpty())
            return;
        // Model rows count from 0 and table positions from 1, so grid row 0 is position 1. The
        // value is read through the bookmark with no call that moves the current record, since
        // painting must not disturb the row the user is on.
        const TBookmark b = t.BookmarkALaPosition(Index.row() + 1);
        if (b.Valide() && t.ValeurEnregistrement(b, t.FieldByName(kSelect)).i != 0)
            Peintre->drawPixmap(Option.rect.topLeft(), fiche_.ImageList.first());
    }

private:
    TFormAffectationCompteStock& fiche_;
};

} // namespace

// The two boxes give four cases. With both ticked there is no condition on the assignment; with
// neither, only accounts that are unticked and assigned to no stock account remain. Since
// CPT_SELECT is the live tick, a row the user has just ticked leaves the list when the box for
// ticked accounts is off.
QString FiltreAffectationComptes(bool AfficherCoches, bool AfficherAffectes, const QString& CompteStock,
                                 const QString& Racine) {
    QString condition;
    if (AfficherCoches && !AfficherAffectes)
        condition = QStringLiteral("(CPT_AFFECTATION = '') OR (CPT_AFFECTATION LIKE %1)")
                        .arg(LitteralTexteSQL(u'*' + CompteStock + u'*'));
    else if (!AfficherCoches && AfficherAffectes)
        condition = QStringLiteral("(CPT_SELECT = False)");
    else if (!AfficherCoches && !AfficherAffectes)
        condition = QStringLiteral("(CPT_SELECT = False) AND (CPT_AFFECTATION = '')");
    const QString racine = Racine.trimmed();
    if (racine.isEmpty())
        return condition;
    const QString like = QStringLiteral("(CPT_CODE LIKE %1)").arg(LitteralTexteSQL(racine + u'*'));
    // The parentheses around the first condition matter because it may contain an OR. Without them
    // AND would bind first, and the root would limit only the right-hand part: every account with
    // an empty assignment would show whatever its number.
    return condition.isEmpty() ? like : QStringLiteral("(%1) AND %2").arg(condition, like);
}

// The statements come back as text and nothing is executed here; Enregistrer sends them inside its
// transaction block.
QStringList InstructionsRetraitComptesStock(const QString& CompteStock, const QStringList& Comptes) {
    QStringList instructions;
    QString liste;
    const auto retirer = [&] {
        instructions << QStringLiteral(
                            "DELETE FROM COMPTE_STOCK WHERE (CPT_CODE = %1) AND (STK_CPT_AFF IN (%2))")
                            .arg(LitteralTexteJet(CompteStock), liste);
    };
    for (int i = 0; i < Comptes.size(); ++i) {
        if (!liste.isEmpty())
            liste += u',';
        liste += LitteralTexteJet(Comptes.at(i));
        // The list goes on growing: the last statement names every account.
        if (i + 1 == kComptesParRetrait)
            retirer();
    }
    // An empty list gives no statement at all, which avoids an IN with nothing between its
    // parentheses.
    if (!Comptes.isEmpty())
        retirer();
    return instructions;
}

// Builds both tables, the grid and the two wait windows, but loads no data: the list's fields
// exist from here on, and the table itself is opened by Charger.
TFormAffectationCompteStock::TFormAffectationCompteStock(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormAffectationCompteStock"));

    kbmMemTableCOMPTE_STOCK = new TMemDataSet(this);
    kbmMemTableCOMPTE_STOCK->setObjectName(QStringLiteral("kbmMemTableCOMPTE_STOCK"));
    kbmMemTableAffectCompte = new TMemDataSet(this);
    kbmMemTableAffectCompte->setObjectName(QStringLiteral("kbmMemTableAffectCompte"));
    TMemDataSet& t = *kbmMemTableAffectCompte;
    TField* select = t.CreerChamp(kSelect, ftBoolean);
    select->SetDisplayLabel(QStringLiteral(" "));
    select->SetDisplayWidth(2);
    t.CreerChamp(kCompteStock, ftString, 13)->SetDisplayLabel(QStringLiteral("Compte"));
    t.CreerChamp(kLibelleCompteStock, ftString, 50)->SetDisplayLabel(QStringLiteral("Intitulé"));
    t.CreerChamp(kAffectation, ftString, 150)->SetDisplayLabel(QStringLiteral("Affectation"));
    // Holds the tick as it was loaded. It is hidden from the grid because it serves only as the
    // reference that Enregistrer compares CPT_SELECT with.
    t.CreerChamp(kAffecter, ftBoolean)->Visible = false;
    // Charger selects this index by name, and it is what sorts the list by account number, since
    // the query that fills the list has no ORDER BY.
    t.IndexDefs.push_back(TIndexDef{kCompteStock, kCompteStock, ixPrimary | ixUnique, {}});
    t.SetFilterOptions(foNoPartialCompare);
    ImageList << imageCoche();

    GroupBoxComptes = new QGroupBox(QStringLiteral(" Liste des comptes "), this);
    GroupBoxComptes->setObjectName(QStringLiteral("GroupBoxComptes"));
    DataSourceAffectCompte = new TModeleDataSet(kbmMemTableAffectCompte, this);
    DataSourceAffectCompte->setObjectName(QStringLiteral("DataSourceAffectCompte"));
    DBGridAffectCptStock = new TDBGrid(GroupBoxComptes);
    DBGridAffectCptStock->setObjectName(QStringLiteral("DBGridAffectCptStock"));
    DataSourceAffectCompte->AttacherVue(DBGridAffectCptStock);
    DBGridAffectCptStock->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridAffectCptStock->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridAffectCptStock->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The delegate draws from kbmMemTableAffectCompte and ImageList, so both are set up before it
    // is attached to the grid.
    DBGridAffectCptStock->setItemDelegate(new TDelegueCoche(*this, DBGridAffectCptStock));
    DBGridAffectCptStock->installEventFilter(this);
    connect(DBGridAffectCptStock, &QAbstractItemView::doubleClicked, this, [this] { Cocher(); });
    auto* lg = new QVBoxLayout(GroupBoxComptes);
    lg->addWidget(DBGridAffectCptStock);

    CheckBoxVisible = new QCheckBox(QStringLiteral("Afficher les comptes déjà cochés"), this);
    CheckBoxVisible->setObjectName(QStringLiteral("CheckBoxVisible"));
    CheckBoxCptAffect =
        new QCheckBox(QStringLiteral("Afficher les comptes comportant déjà une affectation"), this);
    CheckBoxCptAffect->setObjectName(QStringLiteral("CheckBoxCptAffect"));
    // The boxes are connected through clicked, which Qt emits for a user's action but not for
    // setChecked. ChargerFeuille can therefore reset them without filtering a table that is not
    // loaded yet.
    connect(CheckBoxVisible, &QCheckBox::clicked, this, [this] { AppliquerFiltre(); });
    connect(CheckBoxCptAffect, &QCheckBox::clicked, this, [this] { AppliquerFiltre(); });

    auto* labelFiltre = new QLabel(QStringLiteral("Filtre sur n° de compte"), this);
    EditRacineFiltre = new TEditRacine(this);
    EditRacineFiltre->setObjectName(QStringLiteral("EditRacineFiltre"));
    EditRacineFiltre->SetRechercheParLib(true);
    EditRacineFiltre->setToolTip(QStringLiteral("Recherche rapide d'un compte"));
    // Unlike clicked, textChanged also fires when the code changes the text. The clear in
    // hideEvent therefore reaches AppliquerFiltre, which returns at once because the table is
    // closed by then.
    connect(EditRacineFiltre, &QLineEdit::textChanged, this, [this] { AppliquerFiltre(); });
    BitBtnChercher = CreerBoutonFiche(this, "BitBtnChercher", QStringLiteral("&Chercher"));
    BitBtnOk = CreerBoutonFiche(this, "BitBtnOk", QStringLiteral("&Ok"));
    BitBtnOk->setDefault(true);
    BitBtnAnnuler = CreerBoutonFiche(this, "BitBtnAnnuler", QStringLiteral("A&nnuler"));

    ChoixEnregCompte = new TChoixEnreg(this);
    ChoixEnregCompte->setObjectName(QStringLiteral("ChoixEnregCompte"));
    // The chooser works on the list's own table, not on a copy, so it offers the rows that the
    // current filter lets through.
    ChoixEnregCompte->DataSource = kbmMemTableAffectCompte;
    ChoixEnregCompte->NomChamp = QStringLiteral("Numéro de compte");
    ChoixEnregCompte->ChampRech = kCompteStock;
    ChoixEnregCompte->Titre = QStringLiteral("Sélection du compte");
    ChoixEnregCompte->NbCar = 14;
    ChoixEnregCompte->TitreGrille = true;
    ChoixEnregCompte->Majuscule = ecNormal;
    ChoixEnregCompte->PremierCar = QLatin1Char(' ');

    AttenteChargementKbmMemTable = new TAttente(this);
    AttenteChargementKbmMemTable->setObjectName(QStringLiteral("AttenteChargementKbmMemTable"));
    AttenteChargementKbmMemTable->SetTitre(QStringLiteral("Patientez"));
    AttenteChargementKbmMemTable->SetTexte(QStringLiteral("Chargements des comptes..."));
    // The wait window calls this when ChargerFeuille executes it; Charger is not called directly,
    // because it reports its progress and texts to that window.
    AttenteChargementKbmMemTable->SurTraitement = [this](QObject*) { Charger(); };
    AttenteValidationAffect = new TAttente(this);
    AttenteValidationAffect->setObjectName(QStringLiteral("AttenteValidationAffect"));
    AttenteValidationAffect->SetTitre(QStringLiteral("Patientez"));
    AttenteValidationAffect->SetTexte(QStringLiteral("Traitement en cours..."));
    AttenteValidationAffect->SurTraitement = [this](QObject*) { Enregistrer(); };

    auto* l = new QVBoxLayout(this);
    l->addWidget(GroupBoxComptes, 1);
    l->addWidget(CheckBoxVisible);
    l->addWidget(CheckBoxCptAffect);
    auto* bas = new QHBoxLayout;
    bas->addWidget(labelFiltre);
    bas->addWidget(EditRacineFiltre);
    bas->addWidget(BitBtnChercher);
    bas->addStretch();
    bas->addWidget(BitBtnOk);
    bas->addWidget(BitBtnAnnuler);
    l->addLayout(bas);
    setFixedSize(640, 480);
    Cataloguer();

    connect(BitBtnChercher, &QPushButton::clicked, this, [this] { Chercher(); });
    connect(BitBtnOk, &QPushButton::clicked, this, [this] { Valider(); });
    connect(BitBtnAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFormAffectationCompteStock::~TFormAffectationCompteStock() = default;

void TFormAffectationCompteStock::AfficherFeuille(const QString& CptCode) {
    if (ChargerFeuille(CptCode))
        exec();
}

// The order counts here. Charger compares each assignment with CompteStock to set the ticks, and
// ends by applying the filter that reads the two boxes, so the boxes and CompteStock are set
// before the wait window runs.
bool TFormAffectationCompteStock::ChargerFeuille(const QString& CptCode) {
    CheckBoxVisible->setChecked(false);
    CheckBoxCptAffect->setChecked(false);
    CompteStock = CptCode;
    setWindowTitle(QStringLiteral("Affectation du compte de stock \"%1\"").arg(CptCode));
    AttenteChargementKbmMemTable->Executer();
    // This is true only when there is no purchase account at all. A filter that hides every row
    // does not count, because Charger switches the filter off in that case.
    if (kbmMemTableAffectCompte->IsEmpty()) {
        _MessageDlg(QStringLiteral("Aucun compte disponible pour l'affectation"), mtWarning, mbOK);
        return false;
    }
    // Puts back the filter Charger may have switched off. If every purchase account is already
    // assigned, the dialog opens on an empty list and the user can tick a box to see the accounts.
    kbmMemTableAffectCompte->SetFiltered(true);
    return true;
}

// Reads COMPTE_STOCK once into a local table, then filters that copy for each purchase account,
// which saves one query to the base per account.
void TFormAffectationCompteStock::Charger() {
    TAttente& attente = *AttenteChargementKbmMemTable;
    attente.SetPosition(0);
    attente.SetTexte(QStringLiteral("Chargement des comptes de stock..."));
    TMemDataSet& copie = *kbmMemTableCOMPTE_STOCK;
    {
        // The braces release this query as soon as its rows are copied, before the purchase
        // accounts are read.
        const auto q = CreerObjetRequete(kDCompta, QStringLiteral("SELECT * FROM COMPTE_STOCK"));
        // The copy may still carry the filter text of the last account of an earlier load, so it
        // is closed and its filter dropped first. The index definitions are cleared for the same
        // reason: otherwise each load would add another STK_CPT_AFF entry.
        copie.Close();
        copie.SetFiltered(false);
        copie.SetFilter(QString());
        copie.IndexDefs.clear();
        copie.IndexDefs.push_back(TIndexDef{kStkCptAff, kStkCptAff, 0, {}});
        copie.LoadFromDataSet(q.get(), cpStructure);
        copie.SetIndexName(kStkCptAff);
        copie.SetFilterOptions(foNoPartialCompare);
    }
    const auto achats = CreerObjetRequete(
        kDCompta,
        QStringLiteral(
            "SELECT CPT_CODE, CPT_LIB FROM COMPTE WHERE CPT_CODE LIKE '60*' AND CPT_CODE NOT LIKE '603*'"));
    attente.SetValeurMax(achats->RecordCount());
    TMemDataSet& t = *kbmMemTableAffectCompte;
    // The table is closed on the first showing and after each hide. If it is still open, its rows
    // are emptied below instead.
    if (!t.Active()) {
        t.Open();
        t.SetIndexName(kCompteStock);
    }
    // The previous display filter is switched off so that it plays no part while the rows are
    // emptied and appended again.
    t.SetFiltered(false);
    t.EmptyTable();
    int position = 0;
    for (; !achats->Eof(); achats->Next()) {
        const QString code = achats->Fields(0)->AsString();
        attente.SetTexte(QStringLiteral("Traitement du compte \"%1\"...").arg(code));
        // The account compared whole, whatever characters it holds.
        copie.SetFilter(QStringLiteral("STK_CPT_AFF = %1").arg(LitteralTexteSQL(code)));
        copie.SetFiltered(true);
        QStringList affectations;
        bool coche = false;
        // Gathers the stock accounts of one purchase account. If 601000 is assigned to 310000 and
        // 320000 and the dialog is open for 320000, the text holds both codes separated by a
        // semicolon and coche ends up true; once true, it stays true for the remaining rows.
        for (copie.First(); !copie.Eof(); copie.Next()) {
            const QString stock = copie.FieldByName(kCompteStock)->AsString();
            affectations << stock;
            coche = coche || stock == CompteStock;
        }
        copie.SetFiltered(false);
        t.Append();
        t.FieldByName(kSelect)->SetAsBoolean(coche);
        t.FieldByName(kCompteStock)->SetAsString(code);
        t.FieldByName(kLibelleCompteStock)->SetAsString(achats->Fields(1)->AsString());
        t.FieldByName(kAffectation)->SetAsString(affectations.join(u';'));
        // Starts equal to CPT_SELECT, so a list saved without any toggle produces no addition and
        // no removal.
        t.FieldByName(kAffecter)->SetAsBoolean(coche);
        t.Post();
        attente.SetPosition(++position);
    }
    AppliquerFiltre();
    // Empty here means that the filter hides every row or that there is no row. With the filter
    // off, ChargerFeuille can tell the two apart.
    if (t.IsEmpty())
        t.SetFiltered(false);
}

// Called by Charger, by both boxes and by each change of the root. An empty filter text means that
// all rows show, so filtering is switched off rather than given an empty expression.
void TFormAffectationCompteStock::AppliquerFiltre() {
    TMemDataSet& t = *kbmMemTableAffectCompte;
    if (!t.Active())
        return;
    const QString filtre = FiltreAffectationComptes(
        CheckBoxVisible->isChecked(), CheckBoxCptAffect->isChecked(), CompteStock, EditRacineFiltre->text());
    if (filtre.isEmpty())
        t.SetFiltered(false);
    else {
        t.SetFilter(filtre);
        t.SetFiltered(true);
    }
    DBGridAffectCptStock->viewport()->update();
}

// Reached by a double click and by the space key. Each row is inverted on its own, so a selection
// of one ticked and one unticked row swaps the two.
void TFormAffectationCompteStock::Cocher() {
    TMemDataSet& t = *kbmMemTableAffectCompte;
    if (!t.Active() || t.IsEmpty())
        return;
    // All bookmarks are taken before the first change. Under the default filter a row that becomes
    // ticked leaves the list and those below move up: with rows 2 and 3 selected, ticking row 2
    // would turn row 3 into row 2, and its old position would point at another account.
    QList<TBookmark> signets;
    for (const QModelIndex& i : DBGridAffectCptStock->selectionModel()->selectedRows())
        signets << t.BookmarkALaPosition(i.row() + 1);
    if (signets.isEmpty())
        signets << t.GetBookmark();
    TField* select = t.FieldByName(kSelect);
    for (const TBookmark b : std::as_const(signets)) {
        if (!t.BookmarkValid(b))
            continue;
        t.GotoBookmark(b);
        t.Edit();
        select->SetAsBoolean(!select->AsBoolean());
        t.Post();
    }
    // The toggled rows may have left the list, so a highlight kept by position could now cover
    // other accounts, which the next toggle would change.
    DBGridAffectCptStock->clearSelection();
    DBGridAffectCptStock->viewport()->update();
}

// The tick and assignment columns are hidden while the chooser is open, leaving the account and
// its label. The signal tells the attached views that the visible fields changed, so it is sent
// after hiding and again after restoring.
void TFormAffectationCompteStock::Chercher() {
    TMemDataSet& t = *kbmMemTableAffectCompte;
    TField* select = t.FieldByName(kSelect);
    TField* affectation = t.FieldByName(kAffectation);
    select->Visible = false;
    affectation->Visible = false;
    emit t.donneesChangees();
    ChoixEnregCompte->Executer();
    select->Visible = true;
    affectation->Visible = true;
    emit t.donneesChangees();
}

void TFormAffectationCompteStock::Valider() {
    try {
        AttenteValidationAffect->Executer();
    } catch (const EAbort&) {
        return; // the error was shown; the dialog stays open
    }
    done(mrOk);
}

void TFormAffectationCompteStock::Enregistrer() {
    TAttente& attente = *AttenteValidationAffect;
    TMemDataSet& t = *kbmMemTableAffectCompte;
    // The filter must be off before the scan: by default it hides ticked rows, so an account the
    // user has just ticked would be missed and never inserted.
    t.SetFiltered(false);
    QStringList ajouts, retraits;
    for (t.First(); !t.Eof(); t.Next()) {
        // Only a difference between the live tick and the loaded one counts. Ticked now but not at
        // load is an addition, the reverse a removal; a row toggled twice is back at its loaded
        // value and gives nothing.
        const bool coche = t.FieldByName(kSelect)->AsBoolean(),
                   affecte = t.FieldByName(kAffecter)->AsBoolean();
        if (coche && !affecte)
            ajouts << t.FieldByName(kCompteStock)->AsString();
        else if (!coche && affecte)
            retraits << t.FieldByName(kCompteStock)->AsString();
    }
    TZuvDataBase& base = DataModuleBDDCompta().DatabaseD_COMPTA;
    // Each block ends also on failure: the statements sent before a failing one stay written.
    const auto bloc = [&base](const std::function<void()>& Instructions) {
        TBlocTransactionnel transaction(base, false);
        try {
            Instructions();
        } catch (...) {
            // An exception raised by this commit is dropped so that the caller receives the first
            // error, the one that stopped the statements.
            try {
                transaction.Valider();
            } catch (const std::exception&) {
            }
            throw;
        }
        transaction.Valider();
    };
    attente.SetValeurMax(int(ajouts.size()));
    attente.SetPosition(0);
    // The additions have a block of their own, before the removals. If one fails, the exception
    // leaves this method and no removal is sent.
    bloc([&] {
        for (int i = 0; i < ajouts.size(); ++i) {
            attente.SetTexte(QStringLiteral("Traitement du compte \"%1\"...").arg(ajouts.at(i)));
            ExecuterSQL(kDCompta,
                        QStringLiteral("INSERT INTO COMPTE_STOCK (CPT_CODE, STK_CPT_AFF) VALUES (%1,%2)")
                            .arg(LitteralTexteJet(CompteStock), LitteralTexteJet(ajouts.at(i))));
            attente.SetPosition(i + 1);
        }
    });
    bloc([&] {
        for (const QString& sql : InstructionsRetraitComptesStock(CompteStock, retraits))
            ExecuterSQL(kDCompta, sql);
    });
}

// A spontaneous event comes from the window system, for example when the window is minimised; the
// list must survive that, so only a real hide closes the tables.
void TFormAffectationCompteStock::hideEvent(QHideEvent* e) {
    TFicheBDD::hideEvent(e);
    if (e->spontaneous())
        return;
    // The tables are closed before the root is cleared, because clearing it triggers
    // AppliquerFiltre, which does nothing on a closed table.
    kbmMemTableAffectCompte->Close();
    kbmMemTableCOMPTE_STOCK->Close();
    EditRacineFiltre->clear();
}

bool TFormAffectationCompteStock::eventFilter(QObject* o, QEvent* e) {
    if (o == DBGridAffectCptStock && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        // Returning true keeps the space key from the grid, whose own handling of it would
        // otherwise act on the selection.
        Cocher();
        return true;
    }
    return TFicheBDD::eventFilter(o, e);
}
