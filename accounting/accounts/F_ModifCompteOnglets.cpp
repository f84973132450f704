// The account window's construction: its lookup datasets, then its tabs and their controls, each
// bound to its column of the account table and to its command.
#include "accounting/accounts/F_ModifCompte.h"
#include "data/U_NomsBases.h"

#include "accounting/accounts/U_BoutonsFiche.h"
#include "accounting/accounts/U_EditCompte.h"
#include "accounting/accounts/U_LiaisonChamps.h"
#include "accounting/accounts/U_ModifCompteRegles.h"
#include "accounting/accounts/U_UtilsTVA.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "foundation/fenetres/U_ZoneDefilante.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Builds a titled Oui/Non pair and hands the two radio buttons and their group back through
// references to pointers. The ids carry the meaning: Oui is 0 and Non is 1, so the click handlers
// below test id == 0 for "yes", and the value list bound to GroupeLettrable follows the same
// order. The group is a child of the box, so it lives as long as the box even where the caller
// keeps no lasting pointer to it.
QGroupBox* groupeOuiNon(QWidget* parent, const char* nom, const QString& titre, QRadioButton*& oui,
                        QRadioButton*& non, QButtonGroup*& groupe) {
    auto* g = new QGroupBox(titre, parent);
    g->setObjectName(QLatin1String(nom));
    oui = new QRadioButton(QStringLiteral("Oui"), g);
    non = new QRadioButton(QStringLiteral("Non"), g);
    auto* l = new QHBoxLayout(g);
    l->addWidget(oui);
    l->addWidget(non);
    groupe = new QButtonGroup(g);
    groupe->addButton(oui, 0);
    groupe->addButton(non, 1);
    return g;
}

// The object name is the same text as the member name. With lectureSeule the user can't type, but
// code can still set the text, which suits the codes picked through a chooser button.
QLineEdit* edition(QWidget* parent, const char* nom, bool lectureSeule = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nom));
    e->setReadOnly(lectureSeule);
    return e;
}

QCheckBox* caseACocher(QWidget* parent, const char* nom, const QString& texte) {
    auto* c = new QCheckBox(texte, parent);
    c->setObjectName(QLatin1String(nom));
    return c;
}

// Starts with no rows and three columns: an unnamed mark column, the unit and its label. The mark
// is the text "Y" in column 0, which the double-click handler of the quantity tab reads to decide
// between checking and unchecking.
QTableWidget* grilleUnites(QWidget* parent, const char* nom) {
    auto* g = new QTableWidget(0, 3, parent);
    g->setObjectName(QLatin1String(nom));
    g->setHorizontalHeaderLabels({QString(), QStringLiteral("Unité"), QStringLiteral("Libellé")});
    // Typing into cells is off, so the mark changes through CocherUnite and not by direct entry
    // that would bypass it.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    return g;
}

} // namespace

// Prepares a lookup table without opening it. The form is its parent and so destroys it. The names
// are read as Latin-1, so they must stay within that character set.
TZuvTable* TFormModifCompte::creerTable(const char* nom, const QString& base, const char* table,
                                        std::vector<TSpecChamp> champs) {
    auto* t = new TZuvTable(this);
    t->setObjectName(QLatin1String(nom));
    t->SetDatabaseName(base);
    t->SetTableName(QLatin1String(table));
    t->setProperty("Tag", -1); // opened on first need
    // The column descriptions are filed under the dataset's address, so a lookup needs the same
    // dataset object and not merely another one on the same table. The vector is moved, since
    // champs is not used again.
    specsChamps_[t] = std::move(champs);
    return t;
}

// The order of construction matters. Liaison must exist before the tab builders call Lier on it,
// DBEditCPT_LIB must exist before construireOngletCompte binds it, and the pages must exist before
// the builders fill them. The overall layout comes last, when the widgets it arranges have been
// created.
TFormModifCompte::TFormModifCompte(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormModifCompte"));
    setWindowTitle(QStringLiteral("Création de compte"));

    Liaison = new TLiaisonChamps(this);
    Liaison->setObjectName(QStringLiteral("Liaison"));
    // Routes the field passed by the binder to champModifie. It is installed before the first Lier
    // call, so no binding is made while the callback is still unset.
    Liaison->ApresEcriture = [this](TField* c) { champModifie(c); };
    ChoixEnreg = new TChoixEnreg(this);
    ChoixEnreg->setObjectName(QStringLiteral("ChoixEnreg"));

    // Lookup datasets.
    QueryTVA = new TZuvQuery(this);
    // Set up by hand because creerTable handles whole tables and this is an SQL query. Its columns
    // must still be registered in specsChamps_, as creerTable does for the others.
    QueryTVA->setObjectName(QStringLiteral("QueryTVA"));
    QueryTVA->SetDatabaseName(kDCompta);
    // DISTINCT works on the pair of columns: two rows with the same code and label merge into one,
    // but one code with two different labels still gives two rows.
    QueryTVA->SetSQL(QStringLiteral("SELECT DISTINCT TVA_CODE, TVA_LIB FROM TVA"));
    specsChamps_[QueryTVA] = {{"TVA_CODE", u"Code TVA", 16}, {"TVA_LIB", u"Libellé", 32}};
    TableBUDGET_SECTION = creerTable(
        "TableBUDGET_SECTION", kDCompta, "BUDGET_SECTION",
        {{"BS_CODE", u"Code", 16}, {"BS_LIB", u"Libellé", 38}, {"BR_CODE", u"Clé de répartition", 25}});
    TableCLE_REPARTITION = creerTable("TableCLE_REPARTITION", kDCompta, "CLE_REPARTITION",
                                      {{"CR_CODE", u"Code", 16}, {"CR_LIB", u"Libellé", 38}});
    // Reads COMPTE, the same table TableCOMPTE_HT uses further down, through a separate dataset
    // with its own columns and filter, so restricting one list leaves the other alone.
    TableCollectif = creerTable("TableCollectif", kDCompta, "COMPTE",
                                {{"CPT_CODE", u"N° de compte", 16}, {"CPT_LIB", u"Libellé", 38}});
    // Rows are offered for choice here, and read-only mode keeps this dataset from changing
    // accounts.
    TableCollectif->ReadOnly = true;
    TableCollectif->SetFilter(FiltreCollectifs());
    // Adds a test per record that the filter text can't express, because it depends on the account
    // being edited. The account number is read through valeur when the callback runs and is not
    // captured at construction, so the answer follows the current account.
    TableCollectif->OnFilterRecord = [this](TMemDataSet* ds, bool& accepte) {
        accepte = CollectifPropose(ds->FieldByName(QStringLiteral("CPT_CODE"))->AsString(),
                                   valeur(QStringLiteral("CPT_CODE")));
    };
    // Carries TVA_CODE beside the number and label, so the VAT code of a pre-tax account can be
    // read from the row itself.
    TableCOMPTE_HT = creerTable(
        "TableCOMPTE_HT", kDCompta, "COMPTE",
        {{"CPT_CODE", u"Numéro", 16}, {"CPT_LIB", u"Libellé", 36}, {"TVA_CODE", u"Code TVA du HT", 25}});
    TableEcritureType = creerTable("TableEcritureType", kDCompta, "ECRITURE_TYPE",
                                   {{"ET_CODE", u"ET_CODE", 6}, {"ET_LIB", u"Libellé", 120}});
    TableEcritureType->SetFilter(QStringLiteral("ET_MASQUE_SAISIE=-1"));
    // The filter text takes effect once filtering is switched on. Rows whose ET_MASQUE_SAISIE is
    // anything but -1 are then left out of the list.
    TableEcritureType->SetFiltered(true);
    // Not every lookup lives in the same database: this one is in kCCommun and the next in
    // kCCompta, while the others here use kDCompta. A table moved to the wrong constant would be
    // looked for in the wrong place.
    TablePARITES = creerTable(
        "TablePARITES", kCCommun, "PARITES",
        {{"PARITES_CODE", u"Code", 1}, {"PARITES_LIB", u"Libellé", 0}, {"PARITES_ISO", u"Code ISO", 0}});
    TablePLAN_ECHEANCIER = creerTable("TablePLAN_ECHEANCIER", kCCompta, "PLAN_ECHEANCIER",
                                      {{"PEC_CODE", u"Code", 10}, {"PEC_LIB", u"Libellé", 0}});
    TableREGROUPEMENT = creerTable("TableREGROUPEMENT", kDCompta, "REGROUPEMENT",
                                   {{"REG_CODE", u"Regroupement", 50}, {"REG_LIBELLE", u"Libellé", 80}});
    TableTVA = creerTable("TableTVA", kDCompta, "TVA",
                          {{"TVA_CODE", u"Code", 16}, {"TVA_LIB", u"Libellé", 28}, {"TVA_TAUX", u"Taux", 0}});
    TableCLT_MT_FORCE = creerTable("TableCLT_MT_FORCE", kDCompta, "CLT_MT_FORCE", {{"CMF_CPT", u"Code", 13}});
    TableFOURN_MT_FORCE =
        creerTable("TableFOURN_MT_FORCE", kDCompta, "FOURN_MT_FORCE", {{"FMF_CPT", u"Code", 13}});

    // The number, the label, the commands.
    EditCompte = new TEditCompte(this);
    EditCompte->setObjectName(QStringLiteral("EditCompte"));
    // The drop-down setting is off for the account's own number and on for EditCompteHT, which
    // picks an existing account.
    EditCompte->SetAffListeDeroulante(false);
    EditCompte->SetRechercheParLib(false);
    EditCompte->SetAffCptInterdit(false);
    // Leaving the field runs QuitterNumero through commande, the wrapper that the buttons and
    // grids of this window also use to start their work. A new action should take the same route.
    EditCompte->OnExit = [this](QObject*) { commande([this] { QuitterNumero(); }); };
    // The form sees this field's events before the field does and can swallow them in its
    // eventFilter. Widgets without this call don't reach that code.
    EditCompte->installEventFilter(this);
    DBEditCPT_LIB = edition(this, "DBEditCPT_LIB");
    // QLineEdit applies the limit to text set by code as well as to typing, so a stored label
    // longer than 50 characters would be shown cut. Keep the limit in step with the column.
    DBEditCPT_LIB->setMaxLength(50);
    DBEditCPT_LIB->installEventFilter(this);
    BitBtnOK = CreerBoutonFiche(this, "BitBtnOK", QStringLiteral("&OK"));
    BitBtnAnnuler = CreerBoutonFiche(this, "BitBtnAnnuler", QStringLiteral("A&nnuler"));
    connect(BitBtnOK, &QPushButton::clicked, this, [this] { commande([this] { Valider(); }); });
    // Cancelling calls reject() directly, without passing through commande or Valider.
    connect(BitBtnAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    // textChanged fires for text set by code as well as for typing, so the state of the OK button
    // is also refreshed when the program fills the number or the label.
    connect(EditCompte, &QLineEdit::textChanged, this, [this] { rafraichirOK(); });
    connect(DBEditCPT_LIB, &QLineEdit::textChanged, this, [this] { rafraichirOK(); });
    DBNavigatorCOMPTE = new QWidget(this);
    DBNavigatorCOMPTE->setObjectName(QStringLiteral("DBNavigatorCOMPTE"));
    {
        auto* ln = new QHBoxLayout(DBNavigatorCOMPTE);
        ln->setContentsMargins(0, 0, 0, 0);
        // The first entry spells out std::pair and so fixes the element type, a C string with an
        // int; the bare braces after it convert to that type. The sign gives the direction and 2
        // the far end: "<" leads to Naviguer(-1) and ">|" to Naviguer(2).
        for (const auto& [texte, sens] : {std::pair{"|<", -2}, {"<", -1}, {">", 1}, {">|", 2}}) {
            auto* b = new QPushButton(QString::fromLatin1(texte), DBNavigatorCOMPTE);
            ln->addWidget(b);
            // sens is copied under its own name because it is a structured binding that refers
            // into a temporary list, and the list is gone when the button is clicked.
            connect(b, &QPushButton::clicked, this,
                    [this, sens = sens] { commande([this, sens] { Naviguer(sens); }); });
        }
    }

    PageControlCompte = new QTabWidget(this);
    PageControlCompte->setObjectName(QStringLiteral("PageControlCompte"));
    // Creates a page, stores it in the member passed by reference and appends it. The order of the
    // calls is therefore the order of the tabs: "Compte" gets index 0 and "Champs libres" index 6.
    const auto onglet = [this](QWidget*& w, const char* nom, const QString& titre) {
        w = new QWidget(PageControlCompte);
        w->setObjectName(QLatin1String(nom));
        PageControlCompte->addTab(w, titre);
    };
    onglet(TabSheetCompte, "TabSheetCompte", QStringLiteral("Compte"));
    onglet(TabSheetTVA, "TabSheetTVA", QStringLiteral("TVA"));
    onglet(TabSheetAnalytique, "TabSheetAnalytique", QStringLiteral("Analytique/Budgétaire"));
    onglet(TabSheetRelance, "TabSheetRelance", QStringLiteral("Relance client"));
    onglet(TabSheetQuantite, "TabSheetQuantite", QStringLiteral("Quantité"));
    onglet(TabSheetPoste, "TabSheetPoste", QStringLiteral("Poste"));
    onglet(TabSheetChampsLibres, "TabSheetChampsLibres", QStringLiteral("Champs libres"));
    construireOngletCompte();
    construireOngletTVA();
    construireAutresOnglets();

    // The number and the navigator share the first row, and the label spans the two columns
    // beneath them. The stretch of 1 on the tab widget gives it the spare height, so the header
    // and the button row keep their natural size.
    auto* l = new QVBoxLayout(this);
    auto* haut = new QGridLayout;
    haut->addWidget(new QLabel(QStringLiteral("Compte"), this), 0, 0);
    haut->addWidget(EditCompte, 0, 1);
    haut->addWidget(new QLabel(QStringLiteral("Libellé"), this), 1, 0);
    haut->addWidget(DBEditCPT_LIB, 1, 1, 1, 2);
    haut->addWidget(DBNavigatorCOMPTE, 0, 2);
    l->addLayout(haut);
    l->addWidget(PageControlCompte, 1);
    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(BitBtnOK);
    bas->addWidget(BitBtnAnnuler);
    l->addLayout(bas);
}

// Creates the controls first, then places them on a four-column grid, then binds them to their
// columns and connects the buttons. The bindings include DBEditCPT_LIB, which sits above the tabs
// and was made by the constructor.
void TFormModifCompte::construireOngletCompte() {
    QWidget* o = ContenuDefilant(TabSheetCompte);
    GroupBoxLangues = new QGroupBox(o);
    GroupBoxLangues->setObjectName(QStringLiteral("GroupBoxLangues"));
    DBEditCPT_LIB1 = edition(GroupBoxLangues, "DBEditCPT_LIB1");
    DBEditCPT_LIB2 = edition(GroupBoxLangues, "DBEditCPT_LIB2");
    {
        auto* l = new QGridLayout(GroupBoxLangues);
        l->addWidget(new QLabel(QStringLiteral("Langue 1"), GroupBoxLangues), 0, 0);
        l->addWidget(DBEditCPT_LIB1, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Langue 2"), GroupBoxLangues), 1, 0);
        l->addWidget(DBEditCPT_LIB2, 1, 1);
    }
    LabelAssimile = new QLabel(QStringLiteral("Radical de substitution pour la liasse/plaquette :"), o);
    LabelAssimile->setObjectName(QStringLiteral("LabelAssimile"));
    DBEditCPT_ASSIMILE = edition(o, "DBEditCPT_ASSIMILE");
    // Typing stops at 12 characters, and text loaded by code is cut at the same length.
    DBEditCPT_ASSIMILE->setMaxLength(12);
    DBEditCPT_ASSIMILE->installEventFilter(this);
    DBEditCPT_REGROUP_EC = edition(o, "DBEditCPT_REGROUP_EC");
    DBEditCPT_REGROUP_EC->installEventFilter(this);
    // Has no text at this point. It has row 3 of the grid to itself, under the regrouping code, so
    // filling it later doesn't disturb the code and its buttons.
    LabelRegroupement = new QLabel(o);
    LabelRegroupement->setObjectName(QStringLiteral("LabelRegroupement"));
    XPBitBtnRegroupement = CreerBoutonFiche(o, "XPBitBtnRegroupement", QStringLiteral("..."));
    XPBitBtnGestionRegroupement =
        CreerBoutonFiche(o, "XPBitBtnGestionRegroupement", QStringLiteral("Gestion..."));
    DBComboBoxJnlCentr = new QComboBox(o);
    DBComboBoxJnlCentr->setObjectName(QStringLiteral("DBComboBoxJnlCentr"));
    // The position of each caption counts, because the codes bound to CPT_JNL_CENTR further down
    // are listed in the same order. Inserting, removing or sorting an entry here requires the same
    // change there, otherwise the captions and the stored codes drift apart.
    DBComboBoxJnlCentr->addItems({QStringLiteral("Tous"), QStringLiteral("Aucun"), QStringLiteral("Achats"),
                                  QStringLiteral("Ventes"), QStringLiteral("Trésorerie"),
                                  QStringLiteral("Op. diverses")});
    RadioGroupLettrable = groupeOuiNon(o, "RadioGroupLettrable", QStringLiteral("Lettrable"),
                                       RadioButtonLettrableOui, RadioButtonLettrableNon, GroupeLettrable);
    CheckBoxLetNonRAN = caseACocher(o, "CheckBoxLetNonRAN", QStringLiteral("Ne pas conserver le détail RAN"));
    DBCheckBoxInterditSaisie =
        caseACocher(o, "DBCheckBoxInterditSaisie", QStringLiteral("Interdire la saisie sur ce compte"));
    DBCheckBoxDAS2 = caseACocher(o, "DBCheckBoxDAS2", QStringLiteral("Compte pour la DAS2"));
    LabelAideDAS2 = new QLabel(o);
    LabelAideDAS2->setObjectName(QStringLiteral("LabelAideDAS2"));

    // Builds one "code plus two buttons" box and fills the caller's members through references:
    // the code, a button to choose it and a button to clear it. The code is read-only, so the user
    // changes it through the buttons. The three widgets take row 0 of a grid, which leaves row 1
    // free for an extra line such as the instalment plan's label.
    const auto groupeCode = [o](QGroupBox*& g, const char* nom, const QString& titre, QLineEdit*& e,
                                const char* nomEdit, TXPBitBtn*& choix, const char* nomChoix,
                                TXPBitBtn*& aucun, const char* nomAucun, const QString& texteAucun) {
        g = new QGroupBox(titre, o);
        g->setObjectName(QLatin1String(nom));
        e = edition(g, nomEdit, true);
        choix = CreerBoutonFiche(g, nomChoix, QStringLiteral("..."));
        aucun = CreerBoutonFiche(g, nomAucun, texteAucun);
        auto* l = new QGridLayout(g);
        l->addWidget(e, 0, 0);
        l->addWidget(choix, 0, 1);
        l->addWidget(aucun, 0, 2);
    };
    groupeCode(GroupBoxCollectif, "GroupBoxCollectif", QStringLiteral("Collectif"), DBEditCPT_CPT_COL,
               "DBEditCPT_CPT_COL", XPBitBtnCollectif, "XPBitBtnCollectif", XPBitBtnAucunCollectif,
               "XPBitBtnAucunCollectif", QStringLiteral("&Aucun"));
    groupeCode(GroupBoxPlanEcheancier, "GroupBoxPlanEcheancier", QStringLiteral("Plan échéancier"),
               DBEditCPT_PEC_CODE, "DBEditCPT_PEC_CODE", XPBitBtnPlanEcheancier, "XPBitBtnPlanEcheancier",
               XPBitBtnAucunPlanEcheancier, "XPBitBtnAucunPlanEcheancier", QStringLiteral("&Aucun"));
    LabelPlanEcheancier = new QLabel(GroupBoxPlanEcheancier);
    LabelPlanEcheancier->setObjectName(QStringLiteral("LabelPlanEcheancier"));
    // layout() returns a plain QLayout, and the cast is valid because groupeCode installs a
    // QGridLayout. If that lambda changes to another kind of layout, this line must change too.
    // The label goes to row 1 and spans the three columns used above it.
    static_cast<QGridLayout*>(GroupBoxPlanEcheancier->layout())->addWidget(LabelPlanEcheancier, 1, 0, 1, 3);
    // The caption of the clearing button is a parameter because it must agree in gender with the
    // title: "Aucune" for Devise, "Aucun" for the other groups.
    groupeCode(GroupBoxDevise, "GroupBoxDevise", QStringLiteral("Devise"), DBEditCPT_MON, "DBEditCPT_MON",
               XPBitBtnDevise, "XPBitBtnDevise", XPBitBtnAucuneDevise, "XPBitBtnAucuneDevise",
               QStringLiteral("&Aucune"));
    // Unlike the other three groups made by groupeCode, this one gets no Lier call below, so
    // EditMasque doesn't follow a column by itself. Code must set its text.
    groupeCode(GroupBoxMasque, "GroupBoxMasque", QStringLiteral("Masque de saisie associé"), EditMasque,
               "EditMasque", XPBitBtnMasque, "XPBitBtnMasque", XPBitBtnAucunMasque, "XPBitBtnAucunMasque",
               QStringLiteral("&Aucun"));
    XPBitBtnAffectationStock =
        CreerBoutonFiche(o, "XPBitBtnAffectationStock", QStringLiteral("Affectation stock ..."));

    auto* l = new QGridLayout(o);
    l->addWidget(GroupBoxLangues, 0, 0, 1, 4);
    l->addWidget(LabelAssimile, 1, 0, 1, 2);
    l->addWidget(DBEditCPT_ASSIMILE, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("Regroupement"), o), 2, 0);
    l->addWidget(DBEditCPT_REGROUP_EC, 2, 1);
    l->addWidget(XPBitBtnRegroupement, 2, 2);
    l->addWidget(XPBitBtnGestionRegroupement, 2, 3);
    l->addWidget(LabelRegroupement, 3, 1, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("Journal de centralisation"), o), 4, 0);
    l->addWidget(DBComboBoxJnlCentr, 4, 1);
    l->addWidget(RadioGroupLettrable, 5, 0, 1, 2);
    l->addWidget(CheckBoxLetNonRAN, 5, 2, 1, 2);
    l->addWidget(DBCheckBoxInterditSaisie, 6, 0, 1, 2);
    l->addWidget(DBCheckBoxDAS2, 6, 2);
    l->addWidget(LabelAideDAS2, 6, 3);
    l->addWidget(GroupBoxCollectif, 7, 0, 1, 2);
    l->addWidget(GroupBoxPlanEcheancier, 7, 2, 1, 2);
    l->addWidget(GroupBoxDevise, 8, 0, 1, 2);
    l->addWidget(GroupBoxMasque, 8, 2, 1, 2);
    l->addWidget(XPBitBtnAffectationStock, 9, 0);

    // From here on, controls are tied to columns by name. A misspelt column would not be caught by
    // the compiler, since the names are plain strings.
    Liaison->Lier(DBEditCPT_LIB, QStringLiteral("CPT_LIB"));
    Liaison->Lier(DBEditCPT_LIB1, QStringLiteral("CPT_LIB1"));
    Liaison->Lier(DBEditCPT_LIB2, QStringLiteral("CPT_LIB2"));
    Liaison->Lier(DBEditCPT_ASSIMILE, QStringLiteral("CPT_ASSIMILE"));
    Liaison->Lier(DBEditCPT_REGROUP_EC, QStringLiteral("CPT_REGROUP_EC"));
    // Pairs the six captions of the list with six stored codes by position: "Tous" with *, "Aucun"
    // with R, "Achats" with A, and so on to "Op. diverses" with O.
    Liaison->Lier(DBComboBoxJnlCentr, QStringLiteral("CPT_JNL_CENTR"),
                  {QStringLiteral("*"), QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("V"),
                   QStringLiteral("T"), QStringLiteral("O")});
    // The values follow the button ids set in groupeOuiNon: id 0, Oui, goes with "O" and id 1,
    // Non, with "N".
    Liaison->Lier(GroupeLettrable, QStringLiteral("CPT_LETTRABLE"),
                  {QStringLiteral("O"), QStringLiteral("N")});
    Liaison->Lier(CheckBoxLetNonRAN, QStringLiteral("CPT_LET_NON_RAN"));
    Liaison->Lier(DBCheckBoxInterditSaisie, QStringLiteral("CPT_INTERDIT_SAISIE"));
    Liaison->Lier(DBCheckBoxDAS2, QStringLiteral("CPT_DAS2"));
    Liaison->Lier(DBEditCPT_CPT_COL, QStringLiteral("CPT_CPT_COL"));
    Liaison->Lier(DBEditCPT_PEC_CODE, QStringLiteral("CPT_PEC_CODE"));
    Liaison->Lier(DBEditCPT_MON, QStringLiteral("CPT_MON"));

    // The form is passed as the context object, so Qt drops the connection when the form is
    // destroyed and the lambda can't run on a dead this.
    connect(XPBitBtnRegroupement, &QPushButton::clicked, this,
            [this] { commande([this] { ChoisirRegroupement(); }); });
    connect(XPBitBtnGestionRegroupement, &QPushButton::clicked, this,
            [this] { commande([this] { GestionRegroupements(); }); });
    connect(XPBitBtnCollectif, &QPushButton::clicked, this,
            [this] { commande([this] { ChoisirCollectif(); }); });
    connect(XPBitBtnAucunCollectif, &QPushButton::clicked, this,
            [this] { commande([this] { AucunCollectif(); }); });
    connect(XPBitBtnPlanEcheancier, &QPushButton::clicked, this,
            [this] { commande([this] { ChoisirPlanEcheancier(); }); });
    connect(XPBitBtnAucunPlanEcheancier, &QPushButton::clicked, this,
            [this] { commande([this] { AucunPlanEcheancier(); }); });
    connect(XPBitBtnDevise, &QPushButton::clicked, this, [this] { commande([this] { ChoisirDevise(); }); });
    connect(XPBitBtnAucuneDevise, &QPushButton::clicked, this,
            [this] { commande([this] { AucuneDevise(); }); });
    connect(XPBitBtnMasque, &QPushButton::clicked, this, [this] { commande([this] { ChoisirMasque(); }); });
    connect(XPBitBtnAucunMasque, &QPushButton::clicked, this,
            [this] { commande([this] { AucunMasque(); }); });
    connect(XPBitBtnAffectationStock, &QPushButton::clicked, this,
            [this] { commande([this] { AffectationStock(); }); });
}

// Uses fixed coordinates and no layout, because a layout would put the groups back in place
// whenever it ran. The stack is spaced by 8 pixels: the first slot ends at 8 + 56 = 64, the
// references start at 72 and end at 152, the VAT type runs from 160 to 216, and the check box
// starts at 224. A change of height must be carried down by hand.
void TFormModifCompte::construireOngletTVA() {
    // Placed by hand: the groups move with the account.
    QWidget* o = TabSheetTVA;
    GroupBoxCompteHT = new QGroupBox(QStringLiteral("Compte hors taxe associé"), o);
    GroupBoxCompteHT->setObjectName(QStringLiteral("GroupBoxCompteHT"));
    GroupBoxCompteHT->setGeometry(8, 8, 225, 56);
    // Not bound with Lier: a typed account is handled by QuitterCompteHT when the field is left,
    // and a chosen one by ChoisirCompteHT.
    EditCompteHT = new TEditCompte(GroupBoxCompteHT);
    EditCompteHT->setObjectName(QStringLiteral("EditCompteHT"));
    EditCompteHT->SetRechercheParLib(false);
    EditCompteHT->SetAffListeDeroulante(true);
    EditCompteHT->setGeometry(8, 22, 120, 22);
    EditCompteHT->OnExit = [this](QObject*) { commande([this] { QuitterCompteHT(); }); };
    XPBitBtnCompteHT = CreerBoutonFiche(GroupBoxCompteHT, "XPBitBtnCompteHT", QStringLiteral("..."));
    XPBitBtnCompteHT->setGeometry(132, 22, 30, 22);
    XPBitBtnMultiHT = CreerBoutonFiche(GroupBoxCompteHT, "XPBitBtnMultiHT", QStringLiteral("+"));
    // Follows the fixed row: the number ends at 8 + 120 = 128, the first button runs from 132 to
    // 162, and this one from 166 to 196, inside the group's width of 225.
    XPBitBtnMultiHT->setGeometry(166, 22, 30, 22);
    GroupBoxCodeTVA = new QGroupBox(QStringLiteral("Code TVA"), o);
    GroupBoxCodeTVA->setObjectName(QStringLiteral("GroupBoxCodeTVA"));
    // Starts on exactly the same rectangle as GroupBoxCompteHT. With both visible and unmoved,
    // this one, created later, would cover the other, so code that shows them must choose one or
    // move one.
    GroupBoxCodeTVA->setGeometry(8, 8, 225, 56);
    EditCodeTVA = edition(GroupBoxCodeTVA, "EditCodeTVA");
    EditCodeTVA->setGeometry(8, 22, 120, 22);
    // This is a plain QLineEdit, without the OnExit hook used on EditCompteHT, so the form watches
    // it through its event filter. It has no Lier binding either.
    EditCodeTVA->installEventFilter(this);
    XPBitBtnCodeTVA = CreerBoutonFiche(GroupBoxCodeTVA, "XPBitBtnCodeTVA", QStringLiteral("..."));
    XPBitBtnCodeTVA->setGeometry(132, 22, 30, 22);
    GroupBoxReferences = new QGroupBox(QStringLiteral("Références déclarations"), o);
    GroupBoxReferences->setObjectName(QStringLiteral("GroupBoxReferences"));
    GroupBoxReferences->setGeometry(8, 72, 225, 80);
    LabelCA3 = new QLabel(QStringLiteral("CA3"), GroupBoxReferences);
    LabelCA3->setObjectName(QStringLiteral("LabelCA3"));
    LabelCA3->setGeometry(8, 22, 40, 22);
    DBComboBoxCA3 = new QComboBox(GroupBoxReferences);
    DBComboBoxCA3->setObjectName(QStringLiteral("DBComboBoxCA3"));
    DBComboBoxCA3->setEditable(true);
    // The list is one zero-terminated UTF-16 string with semicolons between the codes. split keeps
    // empty parts, so a doubled or trailing semicolon would add a blank entry. The box is
    // editable, so a value outside the list can still be entered.
    DBComboBoxCA3->addItems(QString::fromUtf16(CodesLignesCA3).split(u';'));
    DBComboBoxCA3->setGeometry(52, 22, 80, 22);
    LabelCA12 = new QLabel(QStringLiteral("CA12"), GroupBoxReferences);
    LabelCA12->setObjectName(QStringLiteral("LabelCA12"));
    LabelCA12->setGeometry(8, 50, 40, 22);
    DBComboBoxCA12 = new QComboBox(GroupBoxReferences);
    DBComboBoxCA12->setObjectName(QStringLiteral("DBComboBoxCA12"));
    DBComboBoxCA12->setEditable(true);
    DBComboBoxCA12->addItems(QString::fromUtf16(CodesLignesCA12).split(u';'));
    DBComboBoxCA12->setGeometry(52, 50, 80, 22);
    GroupBoxTypeTVA = new QGroupBox(QStringLiteral("Type de TVA"), o);
    GroupBoxTypeTVA->setObjectName(QStringLiteral("GroupBoxTypeTVA"));
    GroupBoxTypeTVA->setGeometry(8, 160, 225, 56);
    {
        // The two buttons are kept in no member. Other code reaches them through GroupeTypeTVA by
        // id or through their object names, so neither should be changed on its own.
        auto* d = new QRadioButton(QStringLiteral("(D)ébit"), GroupBoxTypeTVA);
        d->setObjectName(QStringLiteral("RadioButtonDebit"));
        d->setGeometry(8, 22, 100, 22);
        auto* e = new QRadioButton(QStringLiteral("(E)ncaissement"), GroupBoxTypeTVA);
        e->setObjectName(QStringLiteral("RadioButtonEncaissement"));
        e->setGeometry(110, 22, 110, 22);
        GroupeTypeTVA = new QButtonGroup(GroupBoxTypeTVA);
        GroupeTypeTVA->addButton(d, 0);
        GroupeTypeTVA->addButton(e, 1);
    }
    CheckBoxAutoliquidation = caseACocher(o, "CheckBoxAutoliquidation",
                                          QStringLiteral("Autoliquidation (intra-communautaire,...)"));
    CheckBoxAutoliquidation->setGeometry(8, 224, 300, 22);

    Liaison->Lier(DBComboBoxCA3, QStringLiteral("CPT_CA3"));
    Liaison->Lier(DBComboBoxCA12, QStringLiteral("CPT_CA12"));
    // Id 0, the debit button, goes with "D" and id 1, the collection button, with "E", the same
    // letters the captions put in brackets.
    Liaison->Lier(GroupeTypeTVA, QStringLiteral("CPT_TYPE_TVA"), {QStringLiteral("D"), QStringLiteral("E")});
    Liaison->Lier(CheckBoxAutoliquidation, QStringLiteral("CPT_INTRA_COMM"));
    connect(XPBitBtnCompteHT, &QPushButton::clicked, this,
            [this] { commande([this] { ChoisirCompteHT(); }); });
    connect(XPBitBtnMultiHT, &QPushButton::clicked, this,
            [this] { commande([this] { AutresComptesHT(); }); });
    connect(XPBitBtnCodeTVA, &QPushButton::clicked, this, [this] { commande([this] { ChoisirCodeTVA(); }); });
}

// Fills the five remaining pages. Each has its own block, so the short names o, l and groupe can
// be reused without one page's widgets ending up on another.
void TFormModifCompte::construireAutresOnglets() {
    // "Analytique/Budgétaire"
    {
        QWidget* o = ContenuDefilant(TabSheetAnalytique);
        GroupBoxAnalytique = new QGroupBox(o);
        GroupBoxAnalytique->setObjectName(QStringLiteral("GroupBoxAnalytique"));
        CheckBoxGestionAnalytique = caseACocher(GroupBoxAnalytique, "CheckBoxGestionAnalytique",
                                                QStringLiteral("Gestion analytique"));
        // Read-only, so the key is changed through the two buttons beside it. DBEditBS_CODE below
        // works the same way.
        DBEditCR_CODE = edition(GroupBoxAnalytique, "DBEditCR_CODE", true);
        XPBitBtnCleRepartition =
            CreerBoutonFiche(GroupBoxAnalytique, "XPBitBtnCleRepartition", QStringLiteral("..."));
        XPBitBtnAucuneCle =
            CreerBoutonFiche(GroupBoxAnalytique, "XPBitBtnAucuneCle", QStringLiteral("&Aucune &clé"));
        auto* la = new QGridLayout(GroupBoxAnalytique);
        la->addWidget(CheckBoxGestionAnalytique, 0, 0, 1, 3);
        la->addWidget(DBEditCR_CODE, 1, 0);
        la->addWidget(XPBitBtnCleRepartition, 1, 1);
        la->addWidget(XPBitBtnAucuneCle, 1, 2);
        GroupBoxBudget = new QGroupBox(QStringLiteral("Section budgétaire"), o);
        GroupBoxBudget->setObjectName(QStringLiteral("GroupBoxBudget"));
        DBEditBS_CODE = edition(GroupBoxBudget, "DBEditBS_CODE", true);
        XPBitBtnBudget = CreerBoutonFiche(GroupBoxBudget, "XPBitBtnBudget", QStringLiteral("..."));
        XPBitBtnAucunBudget =
            CreerBoutonFiche(GroupBoxBudget, "XPBitBtnAucunBudget", QStringLiteral("&Aucun &budget"));
        auto* lb = new QHBoxLayout(GroupBoxBudget);
        lb->addWidget(DBEditBS_CODE);
        lb->addWidget(XPBitBtnBudget);
        lb->addWidget(XPBitBtnAucunBudget);
        auto* l = new QVBoxLayout(o);
        l->addWidget(GroupBoxAnalytique);
        l->addWidget(GroupBoxBudget);
        l->addStretch();
        // These two account columns carry no CPT_ prefix, unlike the others bound in this file.
        // CR_CODE has the same name as the code column of TableCLE_REPARTITION, and BS_CODE as
        // that of TableBUDGET_SECTION.
        Liaison->Lier(DBEditCR_CODE, QStringLiteral("CR_CODE"));
        Liaison->Lier(DBEditBS_CODE, QStringLiteral("BS_CODE"));
        // clicked fires on a user action and not on setChecked, so showing an account's state in
        // the box doesn't run ChangerGestionAnalytique. The box has no Lier binding, so this
        // handler is what carries a click further. The new state is copied into the inner lambda.
        connect(CheckBoxGestionAnalytique, &QCheckBox::clicked, this,
                [this](bool c) { commande([this, c] { ChangerGestionAnalytique(c); }); });
        connect(XPBitBtnCleRepartition, &QPushButton::clicked, this,
                [this] { commande([this] { ChoisirCleRepartition(); }); });
        connect(XPBitBtnAucuneCle, &QPushButton::clicked, this,
                [this] { commande([this] { AucuneCle(); }); });
        connect(XPBitBtnBudget, &QPushButton::clicked, this,
                [this] { commande([this] { ChoisirBudget(); }); });
        connect(XPBitBtnAucunBudget, &QPushButton::clicked, this,
                [this] { commande([this] { AucunBudget(); }); });
    }
    // "Relance client"
    {
        QWidget* o = ContenuDefilant(TabSheetRelance);
        ComboBoxNiveauRelance = new QComboBox(o);
        ComboBoxNiveauRelance->setObjectName(QStringLiteral("ComboBoxNiveauRelance"));
        // Must come before the call to lineEdit() below, which returns null while the box is not
        // editable.
        ComboBoxNiveauRelance->setEditable(true);
        // By default an editable box adds typed text to its list when Enter is pressed. NoInsert
        // keeps the list to the levels given by NiveauxRelance().
        ComboBoxNiveauRelance->setInsertPolicy(QComboBox::NoInsert);
        ComboBoxNiveauRelance->addItems(NiveauxRelance());
        // An editable box is two widgets, the box and its inner line edit, and Qt delivers events
        // to each separately. Both are watched so that the form misses neither.
        ComboBoxNiveauRelance->lineEdit()->installEventFilter(this);
        ComboBoxNiveauRelance->installEventFilter(this);
        DBEditCPT_SEUIL_REL = edition(o, "DBEditCPT_SEUIL_REL");
        DBEditCPT_SEUIL_REL->setMaxLength(15);
        auto* l = new QGridLayout(o);
        l->addWidget(new QLabel(QStringLiteral("Prochain niveau de relances"), o), 0, 0);
        l->addWidget(ComboBoxNiveauRelance, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Relances au dessus de "), o), 1, 0);
        l->addWidget(DBEditCPT_SEUIL_REL, 1, 1);
        // Row 2 is empty and takes the spare height, which keeps the two fields together at the
        // top of the page.
        l->setRowStretch(2, 1);
        Liaison->Lier(DBEditCPT_SEUIL_REL, QStringLiteral("CPT_SEUIL_REL"));
    }
    // "Quantité"
    {
        QWidget* o = ContenuDefilant(TabSheetQuantite);
        // A local pointer is enough: it serves for the connection below, and the group itself
        // belongs to the box returned by groupeOuiNon.
        QButtonGroup* groupe = nullptr;
        RadioGroupQuantite = groupeOuiNon(o, "RadioGroupQuantite", QStringLiteral("Gestion des quantités"),
                                          RadioButtonQuantiteOui, RadioButtonQuantiteNon, groupe);
        LabelUnites = new QLabel(o);
        LabelUnites->setObjectName(QStringLiteral("LabelUnites"));
        LabelQuantite1 = new QLabel(QStringLiteral("Quantité 1"), o);
        LabelQuantite1->setObjectName(QStringLiteral("LabelQuantite1"));
        LabelQuantite2 = new QLabel(QStringLiteral("Quantité 2"), o);
        LabelQuantite2->setObjectName(QStringLiteral("LabelQuantite2"));
        StringGridQuantite1 = grilleUnites(o, "StringGridQuantite1");
        StringGridQuantite2 = grilleUnites(o, "StringGridQuantite2");
        XPBitBtnGestionUnites =
            CreerBoutonFiche(o, "XPBitBtnGestionUnites", QStringLiteral("Gestion des unités..."));
        auto* l = new QGridLayout(o);
        l->addWidget(RadioGroupQuantite, 0, 0, 1, 2);
        l->addWidget(LabelUnites, 1, 0, 1, 2);
        l->addWidget(LabelQuantite1, 2, 0);
        l->addWidget(LabelQuantite2, 2, 1);
        l->addWidget(StringGridQuantite1, 3, 0);
        l->addWidget(StringGridQuantite2, 3, 1);
        l->addWidget(XPBitBtnGestionUnites, 4, 0);
        connect(groupe, &QButtonGroup::idClicked, this, [this](int id) {
            // Raised outside and before the command, so it is already set when
            // ChangerGestionQuantites starts, and it is not undone here if that command stops
            // early.
            ModificationUnite = true;
            // Turns the button id into a yes/no: Oui has id 0 and passes true, Non has id 1 and
            // passes false.
            commande([this, id] { ChangerGestionQuantites(id == 0); });
        });
        // g is the number CocherUnite uses to tell the two grids apart, 1 or 2. Both g and grille
        // are captured by value, because the loop variables no longer exist when the user
        // double-clicks.
        for (int g = 1; g <= 2; ++g) {
            QTableWidget* grille = g == 1 ? StringGridQuantite1 : StringGridQuantite2;
            grille->installEventFilter(this);
            connect(grille, &QTableWidget::cellDoubleClicked, this, [this, g, grille](int ligne, int) {
                // item() returns null for a cell that was never filled, so both the mark and the
                // unit are checked before use and an incomplete row ignores the double-click. The
                // clicked column is not looked at: a double-click anywhere on the row counts.
                QTableWidgetItem* i = grille->item(ligne, 0);
                if (i && grille->item(ligne, 1))
                    commande([this, g, ligne, i] { CocherUnite(g, ligne, i->text() != u"Y"); });
            });
        }
        connect(XPBitBtnGestionUnites, &QPushButton::clicked, this,
                [this] { commande([this] { GererUnites(); }); });
    }
    // "Poste"
    {
        QWidget* o = ContenuDefilant(TabSheetPoste);
        DBEditCPT_POSTE_LIB = edition(o, "DBEditCPT_POSTE_LIB");
        // The simplified label has the same 50-character limit as the main label, and it also cuts
        // text set by code.
        DBEditCPT_POSTE_LIB->setMaxLength(50);
        DBMemoCPT_POSTE_NOTE = new QPlainTextEdit(o);
        DBMemoCPT_POSTE_NOTE->setObjectName(QStringLiteral("DBMemoCPT_POSTE_NOTE"));
        auto* l = new QGridLayout(o);
        l->addWidget(new QLabel(QStringLiteral("Libellé simplifié"), o), 0, 0);
        l->addWidget(DBEditCPT_POSTE_LIB, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Note explicative"), o), 1, 0);
        l->addWidget(DBMemoCPT_POSTE_NOTE, 1, 1);
        Liaison->Lier(DBEditCPT_POSTE_LIB, QStringLiteral("CPT_POSTE_LIB"));
        // The note is a multi-line editor but is bound by column name like the single-line fields,
        // so it needs no command of its own.
        Liaison->Lier(DBMemoCPT_POSTE_NOTE, QStringLiteral("CPT_POSTE_NOTE"));
    }
    // "Champs libres"
    {
        // Nothing on this page is bound with Lier. The Oui/Non choice and the two check boxes act
        // through ChangerCompteConcerne and ChangerChampLibre, so code that loads an account has
        // to set their state itself.
        QWidget* o = ContenuDefilant(TabSheetChampsLibres);
        QButtonGroup* groupe = nullptr;
        RadioGroupCompteConcerne =
            groupeOuiNon(o, "RadioGroupCompteConcerne", QStringLiteral("Compte concerné"),
                         RadioButtonConcerneOui, RadioButtonConcerneNon, groupe);
        CheckBoxChampLibre1 = caseACocher(o, "CheckBoxChampLibre1", QStringLiteral("Champ libre 1"));
        CheckBoxChampLibre2 = caseACocher(o, "CheckBoxChampLibre2", QStringLiteral("Champ libre 2"));
        // The two nature labels start without text, each on the row of its own check box.
        LabelNature1 = new QLabel(o);
        LabelNature1->setObjectName(QStringLiteral("LabelNature1"));
        LabelNature2 = new QLabel(o);
        LabelNature2->setObjectName(QStringLiteral("LabelNature2"));
        auto* l = new QGridLayout(o);
        l->addWidget(RadioGroupCompteConcerne, 0, 0, 1, 2);
        l->addWidget(CheckBoxChampLibre1, 1, 0);
        l->addWidget(LabelNature1, 1, 1);
        l->addWidget(CheckBoxChampLibre2, 2, 0);
        l->addWidget(LabelNature2, 2, 1);
        l->setRowStretch(3, 1);
        // idClicked reports user clicks and not setChecked calls, so setting the buttons from code
        // doesn't start the command. Id 0, Oui, passes true.
        connect(groupe, &QButtonGroup::idClicked, this,
                [this](int id) { commande([this, id] { ChangerCompteConcerne(id == 0); }); });
        // The first argument is the number of the free field, 1 here and 2 in the next connection,
        // so both boxes share one method. Swapping the numbers would make each box act on the
        // other's field.
        connect(CheckBoxChampLibre1, &QCheckBox::clicked, this,
                [this](bool c) { commande([this, c] { ChangerChampLibre(1, c); }); });
        connect(CheckBoxChampLibre2, &QCheckBox::clicked, this,
                [this](bool c) { commande([this, c] { ChangerChampLibre(2, c); }); });
    }
}
