#include "accounting/accounts/F_ModifCompte.h"

#include "accounting/accounts/F_AffectationCompteStock.h"
#include "accounting/accounts/F_AutreCompteHT.h"
#include "accounting/accounts/F_GestionRegroupementPC.h"
#include "accounting/accounts/F_Unite.h"
#include "accounting/accounts/U_BoutonsFiche.h"
#include "accounting/accounts/U_EditCompte.h"
#include "accounting/accounts/U_LiaisonChamps.h"
#include "accounting/accounts/U_ModifCompteRegles.h"
#include "accounting/entries/U_Analytique.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_UtilsTVA.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_EcrituresWeb.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/securite/U_Securite.h"
#include "foundation/F_Attente.h"
#include "foundation/U_CreerFiches.h"
#include "foundation/U_JournalErreurs.h"
#include "foundation/U_Test.h"
#include "foundation/U_UtilsDiversTexte.h"
#include "platform/Plateforme.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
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

#include <map>

namespace {

const QString kCompta = QStringLiteral("DB_D_COMPTA");
const QString kComptaCabinet = QStringLiteral("DB_C_COMPTA");
const QString kCommun = QStringLiteral("DB_C_COMMUN");
const QString kOui = QStringLiteral("O");
const QString kNon = QStringLiteral("N");

// The entry-mask picker window created on first use and kept for the process.
TFormChoixEnreg* g_FormMasques = nullptr;
// The groupings window shared by the account windows.
TFormGestionRegroupementPC* g_FormRegroupement = nullptr;

// Display of one field of a lookup dataset: a label (none: hidden) and a width.
struct TSpecChamp {
    const char* Nom;
    const char16_t* Libelle;
    int Largeur;
};
std::map<const QObject*, std::vector<TSpecChamp>>& specsChamps() {
    static std::map<const QObject*, std::vector<TSpecChamp>> specs;
    return specs;
}

TZuvTable* creerTable(QObject* owner, const char* nom, const QString& base, const char* table,
                      std::vector<TSpecChamp> champs) {
    auto* t = new TZuvTable(owner);
    t->setObjectName(QLatin1String(nom));
    t->SetDatabaseName(base);
    t->SetTableName(QLatin1String(table));
    t->setProperty("Tag", -1); // opened on first need
    specsChamps()[t] = std::move(champs);
    return t;
}

// A column of a parameter table of the data module; null when the table or the column is missing.
QVariant parametre(TZuvTable* table, const char* colonne) {
    if (!table || !table->Active() || table->IsEmpty())
        return {};
    const TField* f = table->FindField(QLatin1String(colonne));
    return f ? f->Value() : QVariant();
}
bool parametreDossier(const char* colonne) {
    return parametre(DataModuleBDDCompta().TablePARAMETRE(), colonne).toBool();
}
QVariant parametreSaisie(const char* colonne) {
    return parametre(DataModuleBDDCompta().TablePARAMETRE_SAISIE(), colonne);
}

// A single-quoted SQL text (quotes doubled).
QString litteralApostrophes(const QString& texte) {
    return u'\'' + QString(texte).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QGroupBox* groupeOuiNon(QWidget* parent, const char* nom, const QString& titre, QRadioButton*& oui, QRadioButton*& non,
                        QButtonGroup*& groupe) {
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

// Runs a command of a control: an error shown once, never crossing the event loop.
void commande(const std::function<void()>& f) {
    std::exception_ptr etrangere;
    ExecuterTacheFenetre(f, {}, etrangere);
}

QTableWidget* grilleUnites(QWidget* parent, const char* nom) {
    auto* g = new QTableWidget(0, 3, parent);
    g->setObjectName(QLatin1String(nom));
    g->setHorizontalHeaderLabels({QString(), QStringLiteral("Unité"), QStringLiteral("Libellé")});
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    return g;
}

// A new account's Yes/No columns start false: the dossier base refuses them empty, and the
// record may come from a bare append (the account-number check adds it with its number alone).
void booleensNouveauCompte(TMemDataSet& Table) {
    if (Table.State() != dsInsert)
        return;
    for (int i = 0; i < Table.FieldCount(); ++i)
        if (TField* f = Table.Fields(i); f->DataType() == ftBoolean && !f->Calcule() && f->IsNull())
            f->SetAsBoolean(false);
}

} // namespace

// ---- TModifCompte

TModifCompte::TModifCompte(QObject* Owner) : QObject(Owner) {}

void TModifCompte::SetFicheModifMasques(TFormChoixEnreg* Fiche) {
    ficheModifMasques_ = Fiche && AccesFonctionAutorise(CodeCollaborateurCourant(), QStringLiteral("CETY"),
                                                        CodeDossierCourant())
                             ? Fiche
                             : nullptr;
}

bool TModifCompte::Executer() {
    if (!TableCompte)
        return false;
    if (EstModeMacro()) {
        ModeEdition(*TableCompte);
        booleensNouveauCompte(*TableCompte);
        TableCompte->FieldByName(QStringLiteral("CPT_LETTRABLE"))->SetAsString(LettrableParDefaut(CptCode));
        return true;
    }
    std::unique_ptr<TFormModifCompte> f(new TFormModifCompte(nullptr));
    f->SetTableCompte(TableCompte);
    f->ModifNum = ModifNum;
    f->FicheModifMasques = ficheModifMasques_;
    if (CentrerSurForm) {
        f->CentrerSurFenetre = CentrerSurForm;
    } else if (QScreen* ecran = QGuiApplication::primaryScreen()) {
        QRect r = f->frameGeometry();
        r.moveCenter(ecran->availableGeometry().center());
        f->move(r.topLeft());
    }
    const bool ok = f->exec() == mrOk;
    if (ok)
        CptCode = f->Numero();
    return ok;
}

// ---- TFormModifCompte: construction

TFormModifCompte::TFormModifCompte(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormModifCompte"));
    setWindowTitle(QStringLiteral("Création de compte"));

    Liaison = new TLiaisonChamps(this);
    Liaison->setObjectName(QStringLiteral("Liaison"));
    Liaison->ApresEcriture = [this](TField* c) { champModifie(c); };
    ChoixEnreg = new TChoixEnreg(this);
    ChoixEnreg->setObjectName(QStringLiteral("ChoixEnreg"));

    // Lookup datasets.
    QueryTVA = new TZuvQuery(this);
    QueryTVA->setObjectName(QStringLiteral("QueryTVA"));
    QueryTVA->SetDatabaseName(kCompta);
    QueryTVA->SetSQL(QStringLiteral("SELECT DISTINCT TVA_CODE, TVA_LIB FROM TVA"));
    specsChamps()[QueryTVA] = {{"TVA_CODE", u"Code TVA", 16}, {"TVA_LIB", u"Libellé", 32}};
    TableBUDGET_SECTION = creerTable(this, "TableBUDGET_SECTION", kCompta, "BUDGET_SECTION",
                                     {{"BS_CODE", u"Code", 16}, {"BS_LIB", u"Libellé", 38}, {"BR_CODE", u"Clé de répartition", 25}});
    TableCLE_REPARTITION =
        creerTable(this, "TableCLE_REPARTITION", kCompta, "CLE_REPARTITION", {{"CR_CODE", u"Code", 16}, {"CR_LIB", u"Libellé", 38}});
    TableCollectif = creerTable(this, "TableCollectif", kCompta, "COMPTE",
                                {{"CPT_CODE", u"N° de compte", 16}, {"CPT_LIB", u"Libellé", 38}});
    TableCollectif->ReadOnly = true;
    TableCollectif->SetFilter(FiltreCollectifs());
    TableCollectif->OnFilterRecord = [this](TMemDataSet* ds, bool& accepte) {
        accepte = CollectifPropose(ds->FieldByName(QStringLiteral("CPT_CODE"))->AsString(), valeur(QStringLiteral("CPT_CODE")));
    };
    TableCOMPTE_HT = creerTable(this, "TableCOMPTE_HT", kCompta, "COMPTE",
                                {{"CPT_CODE", u"Numéro", 16}, {"CPT_LIB", u"Libellé", 36}, {"TVA_CODE", u"Code TVA du HT", 25}});
    TableEcritureType =
        creerTable(this, "TableEcritureType", kCompta, "ECRITURE_TYPE", {{"ET_CODE", u"ET_CODE", 6}, {"ET_LIB", u"Libellé", 120}});
    TableEcritureType->SetFilter(QStringLiteral("ET_MASQUE_SAISIE=-1"));
    TableEcritureType->SetFiltered(true);
    TablePARITES = creerTable(this, "TablePARITES", kCommun, "PARITES",
                              {{"PARITES_CODE", u"Code", 1}, {"PARITES_LIB", u"Libellé", 0}, {"PARITES_ISO", u"Code ISO", 0}});
    TablePLAN_ECHEANCIER = creerTable(this, "TablePLAN_ECHEANCIER", kComptaCabinet, "PLAN_ECHEANCIER",
                                      {{"PEC_CODE", u"Code", 10}, {"PEC_LIB", u"Libellé", 0}});
    TableREGROUPEMENT = creerTable(this, "TableREGROUPEMENT", kCompta, "REGROUPEMENT",
                                   {{"REG_CODE", u"Regroupement", 50}, {"REG_LIBELLE", u"Libellé", 80}});
    TableTVA = creerTable(this, "TableTVA", kCompta, "TVA",
                          {{"TVA_CODE", u"Code", 16}, {"TVA_LIB", u"Libellé", 28}, {"TVA_TAUX", u"Taux", 0}});
    TableCLT_MT_FORCE = creerTable(this, "TableCLT_MT_FORCE", kCompta, "CLT_MT_FORCE", {{"CMF_CPT", u"Code", 13}});
    TableFOURN_MT_FORCE = creerTable(this, "TableFOURN_MT_FORCE", kCompta, "FOURN_MT_FORCE", {{"FMF_CPT", u"Code", 13}});

    // The number, the label, the commands.
    EditCompte = new TEditCompte(this);
    EditCompte->setObjectName(QStringLiteral("EditCompte"));
    EditCompte->SetAffListeDeroulante(false);
    EditCompte->SetRechercheParLib(false);
    EditCompte->SetAffCptInterdit(false);
    EditCompte->OnExit = [this](QObject*) { commande([this] { QuitterNumero(); }); };
    EditCompte->installEventFilter(this);
    DBEditCPT_LIB = edition(this, "DBEditCPT_LIB");
    DBEditCPT_LIB->setMaxLength(50);
    DBEditCPT_LIB->installEventFilter(this);
    BitBtnOK = CreerBoutonFiche(this, "BitBtnOK", QStringLiteral("&OK"));
    BitBtnAnnuler = CreerBoutonFiche(this, "BitBtnAnnuler", QStringLiteral("A&nnuler"));
    connect(BitBtnOK, &QPushButton::clicked, this, [this] { commande([this] { Valider(); }); });
    connect(BitBtnAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    connect(EditCompte, &QLineEdit::textChanged, this, [this] { rafraichirOK(); });
    connect(DBEditCPT_LIB, &QLineEdit::textChanged, this, [this] { rafraichirOK(); });
    DBNavigatorCOMPTE = new QWidget(this);
    DBNavigatorCOMPTE->setObjectName(QStringLiteral("DBNavigatorCOMPTE"));
    {
        auto* ln = new QHBoxLayout(DBNavigatorCOMPTE);
        ln->setContentsMargins(0, 0, 0, 0);
        for (const auto& [texte, sens] : {std::pair{"|<", -2}, {"<", -1}, {">", 1}, {">|", 2}}) {
            auto* b = new QPushButton(QString::fromLatin1(texte), DBNavigatorCOMPTE);
            ln->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, sens = sens] { commande([this, sens] { Naviguer(sens); }); });
        }
    }

    PageControlCompte = new QTabWidget(this);
    PageControlCompte->setObjectName(QStringLiteral("PageControlCompte"));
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

void TFormModifCompte::construireOngletCompte() {
    QWidget* o = TabSheetCompte;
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
    DBEditCPT_ASSIMILE->setMaxLength(12);
    DBEditCPT_ASSIMILE->installEventFilter(this);
    DBEditCPT_REGROUP_EC = edition(o, "DBEditCPT_REGROUP_EC");
    DBEditCPT_REGROUP_EC->installEventFilter(this);
    LabelRegroupement = new QLabel(o);
    LabelRegroupement->setObjectName(QStringLiteral("LabelRegroupement"));
    XPBitBtnRegroupement = CreerBoutonFiche(o, "XPBitBtnRegroupement", QStringLiteral("..."));
    XPBitBtnGestionRegroupement = CreerBoutonFiche(o, "XPBitBtnGestionRegroupement", QStringLiteral("Gestion..."));
    DBComboBoxJnlCentr = new QComboBox(o);
    DBComboBoxJnlCentr->setObjectName(QStringLiteral("DBComboBoxJnlCentr"));
    DBComboBoxJnlCentr->addItems({QStringLiteral("Tous"), QStringLiteral("Aucun"), QStringLiteral("Achats"),
                                  QStringLiteral("Ventes"), QStringLiteral("Trésorerie"), QStringLiteral("Op. diverses")});
    RadioGroupLettrable = groupeOuiNon(o, "RadioGroupLettrable", QStringLiteral("Lettrable"), RadioButtonLettrableOui,
                                       RadioButtonLettrableNon, GroupeLettrable);
    CheckBoxLetNonRAN = caseACocher(o, "CheckBoxLetNonRAN", QStringLiteral("Ne pas conserver le détail RAN"));
    DBCheckBoxInterditSaisie = caseACocher(o, "DBCheckBoxInterditSaisie", QStringLiteral("Interdire la saisie sur ce compte"));
    DBCheckBoxDAS2 = caseACocher(o, "DBCheckBoxDAS2", QStringLiteral("Compte pour la DAS2"));
    LabelAideDAS2 = new QLabel(o);
    LabelAideDAS2->setObjectName(QStringLiteral("LabelAideDAS2"));

    const auto groupeCode = [o](QGroupBox*& g, const char* nom, const QString& titre, QLineEdit*& e, const char* nomEdit,
                                TXPBitBtn*& choix, const char* nomChoix, TXPBitBtn*& aucun, const char* nomAucun,
                                const QString& texteAucun) {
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
    groupeCode(GroupBoxCollectif, "GroupBoxCollectif", QStringLiteral("Collectif"), DBEditCPT_CPT_COL, "DBEditCPT_CPT_COL",
               XPBitBtnCollectif, "XPBitBtnCollectif", XPBitBtnAucunCollectif, "XPBitBtnAucunCollectif",
               QStringLiteral("&Aucun"));
    groupeCode(GroupBoxPlanEcheancier, "GroupBoxPlanEcheancier", QStringLiteral("Plan échéancier"), DBEditCPT_PEC_CODE,
               "DBEditCPT_PEC_CODE", XPBitBtnPlanEcheancier, "XPBitBtnPlanEcheancier", XPBitBtnAucunPlanEcheancier,
               "XPBitBtnAucunPlanEcheancier", QStringLiteral("&Aucun"));
    LabelPlanEcheancier = new QLabel(GroupBoxPlanEcheancier);
    LabelPlanEcheancier->setObjectName(QStringLiteral("LabelPlanEcheancier"));
    static_cast<QGridLayout*>(GroupBoxPlanEcheancier->layout())->addWidget(LabelPlanEcheancier, 1, 0, 1, 3);
    groupeCode(GroupBoxDevise, "GroupBoxDevise", QStringLiteral("Devise"), DBEditCPT_MON, "DBEditCPT_MON", XPBitBtnDevise,
               "XPBitBtnDevise", XPBitBtnAucuneDevise, "XPBitBtnAucuneDevise", QStringLiteral("&Aucune"));
    groupeCode(GroupBoxMasque, "GroupBoxMasque", QStringLiteral("Masque de saisie associé"), EditMasque, "EditMasque",
               XPBitBtnMasque, "XPBitBtnMasque", XPBitBtnAucunMasque, "XPBitBtnAucunMasque", QStringLiteral("&Aucun"));
    XPBitBtnAffectationStock = CreerBoutonFiche(o, "XPBitBtnAffectationStock", QStringLiteral("Affectation stock ..."));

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

    Liaison->Lier(DBEditCPT_LIB, QStringLiteral("CPT_LIB"));
    Liaison->Lier(DBEditCPT_LIB1, QStringLiteral("CPT_LIB1"));
    Liaison->Lier(DBEditCPT_LIB2, QStringLiteral("CPT_LIB2"));
    Liaison->Lier(DBEditCPT_ASSIMILE, QStringLiteral("CPT_ASSIMILE"));
    Liaison->Lier(DBEditCPT_REGROUP_EC, QStringLiteral("CPT_REGROUP_EC"));
    Liaison->Lier(DBComboBoxJnlCentr, QStringLiteral("CPT_JNL_CENTR"),
                  {QStringLiteral("*"), QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("V"), QStringLiteral("T"),
                   QStringLiteral("O")});
    Liaison->Lier(GroupeLettrable, QStringLiteral("CPT_LETTRABLE"), {kOui, kNon});
    Liaison->Lier(CheckBoxLetNonRAN, QStringLiteral("CPT_LET_NON_RAN"));
    Liaison->Lier(DBCheckBoxInterditSaisie, QStringLiteral("CPT_INTERDIT_SAISIE"));
    Liaison->Lier(DBCheckBoxDAS2, QStringLiteral("CPT_DAS2"));
    Liaison->Lier(DBEditCPT_CPT_COL, QStringLiteral("CPT_CPT_COL"));
    Liaison->Lier(DBEditCPT_PEC_CODE, QStringLiteral("CPT_PEC_CODE"));
    Liaison->Lier(DBEditCPT_MON, QStringLiteral("CPT_MON"));

    connect(XPBitBtnRegroupement, &QPushButton::clicked, this, [this] { commande([this] { ChoisirRegroupement(); }); });
    connect(XPBitBtnGestionRegroupement, &QPushButton::clicked, this, [this] { commande([this] { GestionRegroupements(); }); });
    connect(XPBitBtnCollectif, &QPushButton::clicked, this, [this] { commande([this] { ChoisirCollectif(); }); });
    connect(XPBitBtnAucunCollectif, &QPushButton::clicked, this, [this] { commande([this] { AucunCollectif(); }); });
    connect(XPBitBtnPlanEcheancier, &QPushButton::clicked, this, [this] { commande([this] { ChoisirPlanEcheancier(); }); });
    connect(XPBitBtnAucunPlanEcheancier, &QPushButton::clicked, this, [this] { commande([this] { AucunPlanEcheancier(); }); });
    connect(XPBitBtnDevise, &QPushButton::clicked, this, [this] { commande([this] { ChoisirDevise(); }); });
    connect(XPBitBtnAucuneDevise, &QPushButton::clicked, this, [this] { commande([this] { AucuneDevise(); }); });
    connect(XPBitBtnMasque, &QPushButton::clicked, this, [this] { commande([this] { ChoisirMasque(); }); });
    connect(XPBitBtnAucunMasque, &QPushButton::clicked, this, [this] { commande([this] { AucunMasque(); }); });
    connect(XPBitBtnAffectationStock, &QPushButton::clicked, this, [this] { commande([this] { AffectationStock(); }); });
}

void TFormModifCompte::construireOngletTVA() {
    // Placed by hand: the groups move with the account.
    QWidget* o = TabSheetTVA;
    GroupBoxCompteHT = new QGroupBox(QStringLiteral("Compte hors taxe associé"), o);
    GroupBoxCompteHT->setObjectName(QStringLiteral("GroupBoxCompteHT"));
    GroupBoxCompteHT->setGeometry(8, 8, 225, 56);
    EditCompteHT = new TEditCompte(GroupBoxCompteHT);
    EditCompteHT->setObjectName(QStringLiteral("EditCompteHT"));
    EditCompteHT->SetRechercheParLib(false);
    EditCompteHT->SetAffListeDeroulante(true);
    EditCompteHT->setGeometry(8, 22, 120, 22);
    EditCompteHT->OnExit = [this](QObject*) { commande([this] { QuitterCompteHT(); }); };
    XPBitBtnCompteHT = CreerBoutonFiche(GroupBoxCompteHT, "XPBitBtnCompteHT", QStringLiteral("..."));
    XPBitBtnCompteHT->setGeometry(132, 22, 30, 22);
    XPBitBtnMultiHT = CreerBoutonFiche(GroupBoxCompteHT, "XPBitBtnMultiHT", QStringLiteral("+"));
    XPBitBtnMultiHT->setGeometry(166, 22, 30, 22);
    GroupBoxCodeTVA = new QGroupBox(QStringLiteral("Code TVA"), o);
    GroupBoxCodeTVA->setObjectName(QStringLiteral("GroupBoxCodeTVA"));
    GroupBoxCodeTVA->setGeometry(8, 8, 225, 56);
    EditCodeTVA = edition(GroupBoxCodeTVA, "EditCodeTVA");
    EditCodeTVA->setGeometry(8, 22, 120, 22);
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
    CheckBoxAutoliquidation = caseACocher(o, "CheckBoxAutoliquidation", QStringLiteral("Autoliquidation (intra-communautaire,...)"));
    CheckBoxAutoliquidation->setGeometry(8, 224, 300, 22);

    Liaison->Lier(DBComboBoxCA3, QStringLiteral("CPT_CA3"));
    Liaison->Lier(DBComboBoxCA12, QStringLiteral("CPT_CA12"));
    Liaison->Lier(GroupeTypeTVA, QStringLiteral("CPT_TYPE_TVA"), {QStringLiteral("D"), QStringLiteral("E")});
    Liaison->Lier(CheckBoxAutoliquidation, QStringLiteral("CPT_INTRA_COMM"));
    connect(XPBitBtnCompteHT, &QPushButton::clicked, this, [this] { commande([this] { ChoisirCompteHT(); }); });
    connect(XPBitBtnMultiHT, &QPushButton::clicked, this, [this] { commande([this] { AutresComptesHT(); }); });
    connect(XPBitBtnCodeTVA, &QPushButton::clicked, this, [this] { commande([this] { ChoisirCodeTVA(); }); });
}

void TFormModifCompte::construireAutresOnglets() {
    // "Analytique/Budgétaire"
    {
        QWidget* o = TabSheetAnalytique;
        GroupBoxAnalytique = new QGroupBox(o);
        GroupBoxAnalytique->setObjectName(QStringLiteral("GroupBoxAnalytique"));
        CheckBoxGestionAnalytique = caseACocher(GroupBoxAnalytique, "CheckBoxGestionAnalytique", QStringLiteral("Gestion analytique"));
        DBEditCR_CODE = edition(GroupBoxAnalytique, "DBEditCR_CODE", true);
        XPBitBtnCleRepartition = CreerBoutonFiche(GroupBoxAnalytique, "XPBitBtnCleRepartition", QStringLiteral("..."));
        XPBitBtnAucuneCle = CreerBoutonFiche(GroupBoxAnalytique, "XPBitBtnAucuneCle", QStringLiteral("&Aucune &clé"));
        auto* la = new QGridLayout(GroupBoxAnalytique);
        la->addWidget(CheckBoxGestionAnalytique, 0, 0, 1, 3);
        la->addWidget(DBEditCR_CODE, 1, 0);
        la->addWidget(XPBitBtnCleRepartition, 1, 1);
        la->addWidget(XPBitBtnAucuneCle, 1, 2);
        GroupBoxBudget = new QGroupBox(QStringLiteral("Section budgétaire"), o);
        GroupBoxBudget->setObjectName(QStringLiteral("GroupBoxBudget"));
        DBEditBS_CODE = edition(GroupBoxBudget, "DBEditBS_CODE", true);
        XPBitBtnBudget = CreerBoutonFiche(GroupBoxBudget, "XPBitBtnBudget", QStringLiteral("..."));
        XPBitBtnAucunBudget = CreerBoutonFiche(GroupBoxBudget, "XPBitBtnAucunBudget", QStringLiteral("&Aucun &budget"));
        auto* lb = new QHBoxLayout(GroupBoxBudget);
        lb->addWidget(DBEditBS_CODE);
        lb->addWidget(XPBitBtnBudget);
        lb->addWidget(XPBitBtnAucunBudget);
        auto* l = new QVBoxLayout(o);
        l->addWidget(GroupBoxAnalytique);
        l->addWidget(GroupBoxBudget);
        l->addStretch();
        Liaison->Lier(DBEditCR_CODE, QStringLiteral("CR_CODE"));
        Liaison->Lier(DBEditBS_CODE, QStringLiteral("BS_CODE"));
        connect(CheckBoxGestionAnalytique, &QCheckBox::clicked, this,
                [this](bool c) { commande([this, c] { ChangerGestionAnalytique(c); }); });
        connect(XPBitBtnCleRepartition, &QPushButton::clicked, this, [this] { commande([this] { ChoisirCleRepartition(); }); });
        connect(XPBitBtnAucuneCle, &QPushButton::clicked, this, [this] { commande([this] { AucuneCle(); }); });
        connect(XPBitBtnBudget, &QPushButton::clicked, this, [this] { commande([this] { ChoisirBudget(); }); });
        connect(XPBitBtnAucunBudget, &QPushButton::clicked, this, [this] { commande([this] { AucunBudget(); }); });
    }
    // "Relance client"
    {
        QWidget* o = TabSheetRelance;
        ComboBoxNiveauRelance = new QComboBox(o);
        ComboBoxNiveauRelance->setObjectName(QStringLiteral("ComboBoxNiveauRelance"));
        ComboBoxNiveauRelance->setEditable(true);
        ComboBoxNiveauRelance->setInsertPolicy(QComboBox::NoInsert);
        ComboBoxNiveauRelance->addItems(NiveauxRelance());
        ComboBoxNiveauRelance->lineEdit()->installEventFilter(this);
        ComboBoxNiveauRelance->installEventFilter(this);
        DBEditCPT_SEUIL_REL = edition(o, "DBEditCPT_SEUIL_REL");
        DBEditCPT_SEUIL_REL->setMaxLength(15);
        auto* l = new QGridLayout(o);
        l->addWidget(new QLabel(QStringLiteral("Prochain niveau de relances"), o), 0, 0);
        l->addWidget(ComboBoxNiveauRelance, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Relances au dessus de "), o), 1, 0);
        l->addWidget(DBEditCPT_SEUIL_REL, 1, 1);
        l->setRowStretch(2, 1);
        Liaison->Lier(DBEditCPT_SEUIL_REL, QStringLiteral("CPT_SEUIL_REL"));
    }
    // "Quantité"
    {
        QWidget* o = TabSheetQuantite;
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
        XPBitBtnGestionUnites = CreerBoutonFiche(o, "XPBitBtnGestionUnites", QStringLiteral("Gestion des unités..."));
        auto* l = new QGridLayout(o);
        l->addWidget(RadioGroupQuantite, 0, 0, 1, 2);
        l->addWidget(LabelUnites, 1, 0, 1, 2);
        l->addWidget(LabelQuantite1, 2, 0);
        l->addWidget(LabelQuantite2, 2, 1);
        l->addWidget(StringGridQuantite1, 3, 0);
        l->addWidget(StringGridQuantite2, 3, 1);
        l->addWidget(XPBitBtnGestionUnites, 4, 0);
        connect(groupe, &QButtonGroup::idClicked, this, [this](int id) {
            ModificationUnite = true;
            commande([this, id] { ChangerGestionQuantites(id == 0); });
        });
        for (int g = 1; g <= 2; ++g) {
            QTableWidget* grille = g == 1 ? StringGridQuantite1 : StringGridQuantite2;
            grille->installEventFilter(this);
            connect(grille, &QTableWidget::cellDoubleClicked, this, [this, g, grille](int ligne, int) {
                QTableWidgetItem* i = grille->item(ligne, 0);
                if (i && grille->item(ligne, 1))
                    commande([this, g, ligne, i] { CocherUnite(g, ligne, i->text() != u"Y"); });
            });
        }
        connect(XPBitBtnGestionUnites, &QPushButton::clicked, this, [this] { commande([this] { GererUnites(); }); });
    }
    // "Poste"
    {
        QWidget* o = TabSheetPoste;
        DBEditCPT_POSTE_LIB = edition(o, "DBEditCPT_POSTE_LIB");
        DBEditCPT_POSTE_LIB->setMaxLength(50);
        DBMemoCPT_POSTE_NOTE = new QPlainTextEdit(o);
        DBMemoCPT_POSTE_NOTE->setObjectName(QStringLiteral("DBMemoCPT_POSTE_NOTE"));
        auto* l = new QGridLayout(o);
        l->addWidget(new QLabel(QStringLiteral("Libellé simplifié"), o), 0, 0);
        l->addWidget(DBEditCPT_POSTE_LIB, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Note explicative"), o), 1, 0);
        l->addWidget(DBMemoCPT_POSTE_NOTE, 1, 1);
        Liaison->Lier(DBEditCPT_POSTE_LIB, QStringLiteral("CPT_POSTE_LIB"));
        Liaison->Lier(DBMemoCPT_POSTE_NOTE, QStringLiteral("CPT_POSTE_NOTE"));
    }
    // "Champs libres"
    {
        QWidget* o = TabSheetChampsLibres;
        QButtonGroup* groupe = nullptr;
        RadioGroupCompteConcerne = groupeOuiNon(o, "RadioGroupCompteConcerne", QStringLiteral("Compte concerné"),
                                                RadioButtonConcerneOui, RadioButtonConcerneNon, groupe);
        CheckBoxChampLibre1 = caseACocher(o, "CheckBoxChampLibre1", QStringLiteral("Champ libre 1"));
        CheckBoxChampLibre2 = caseACocher(o, "CheckBoxChampLibre2", QStringLiteral("Champ libre 2"));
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
        connect(groupe, &QButtonGroup::idClicked, this,
                [this](int id) { commande([this, id] { ChangerCompteConcerne(id == 0); }); });
        connect(CheckBoxChampLibre1, &QCheckBox::clicked, this,
                [this](bool c) { commande([this, c] { ChangerChampLibre(1, c); }); });
        connect(CheckBoxChampLibre2, &QCheckBox::clicked, this,
                [this](bool c) { commande([this, c] { ChangerChampLibre(2, c); }); });
    }
}

TFormModifCompte::~TFormModifCompte() {
    for (QObject* o : std::initializer_list<QObject*>{QueryTVA, TableBUDGET_SECTION, TableCLE_REPARTITION, TableCollectif,
                                                      TableCOMPTE_HT, TableEcritureType, TablePARITES, TablePLAN_ECHEANCIER,
                                                      TableREGROUPEMENT, TableTVA, TableCLT_MT_FORCE, TableFOURN_MT_FORCE})
        specsChamps().erase(o);
}

// ---- Table access

void TFormModifCompte::SetTableCompte(TZuvTable* Table) {
    tableCompte_ = Table;
    Liaison->SetDataSet(Table);
}

bool TFormModifCompte::Creation() const { return tableCompte_ && creation_; }

QString TFormModifCompte::Numero() const { return EditCompte->text().trimmed(); }

QString TFormModifCompte::valeur(const QString& Champ) const {
    if (!tableCompte_ || !tableCompte_->Active())
        return QString();
    const TField* f = tableCompte_->FindField(Champ);
    return f ? f->AsString() : QString();
}

bool TFormModifCompte::booleen(const QString& Champ) const {
    const TField* f = tableCompte_ && tableCompte_->Active() ? tableCompte_->FindField(Champ) : nullptr;
    return f && f->AsBoolean();
}

bool TFormModifCompte::aColonne(const QString& Champ) const {
    return tableCompte_ && tableCompte_->FindField(Champ) != nullptr;
}

void TFormModifCompte::ecrire(const QString& Champ, const QString& Valeur) {
    if (TField* f = definir(Champ, Valeur))
        champModifie(f);
}

TField* TFormModifCompte::definir(const QString& Champ, const QString& Valeur) {
    TField* f = tableCompte_ ? tableCompte_->FindField(Champ) : nullptr;
    if (!f || f->AsString() == Valeur)
        return nullptr;
    ::ModeEdition(*tableCompte_);
    if (Valeur.isEmpty() && f->DataType() != ftString && f->DataType() != ftWideString && !f->IsBlob())
        f->Clear();
    else
        f->SetAsString(Valeur);
    return f;
}

void TFormModifCompte::ecrireBooleen(const QString& Champ, bool Valeur) {
    TField* f = tableCompte_ ? tableCompte_->FindField(Champ) : nullptr;
    if (!f || (!f->IsNull() && f->AsBoolean() == Valeur))
        return;
    ::ModeEdition(*tableCompte_);
    f->SetAsBoolean(Valeur);
    champModifie(f);
}

void TFormModifCompte::champModifie(TField* Champ) {
    const QString& nom = Champ->FieldName();
    if (nom == u"CPT_INTRA_COMM") {
        rafraichirTVA();
    } else if (nom == u"CPT_NIV_REL" || nom == u"CPT_SEUIL_REL") {
        rafraichirRelance();
        if (PageControlCompte->isTabVisible(PageControlCompte->indexOf(TabSheetRelance)))
            PageControlCompte->setCurrentWidget(TabSheetRelance);
    } else if (nom == u"CPT_LETTRABLE") {
        if (Champ->AsString() == kNon && !valeur(QStringLiteral("CPT_DER_LET")).isEmpty()) {
            _MessageDlg(QStringLiteral("Opération impossible : des écritures de ce compte sont lettrées !"), mtWarning, mbOK);
            Champ->SetAsString(kOui);
        }
        rafraichirRAN();
    } else if (nom == u"CPT_INTERDIT_SAISIE" || nom == u"CPT_DAS2") {
        if (nom == u"CPT_INTERDIT_SAISIE" && Champ->AsBoolean()) {
            ecrire(QStringLiteral("CPT_POSTE_LIB"), QString());
            ecrire(QStringLiteral("CPT_POSTE_NOTE"), QString());
        }
        rafraichirPoste();
    } else if (nom == u"CPT_REGROUP_EC") {
        rafraichirRegroupement();
    }
    if (!Creation() && tableCompte_)
        setWindowTitle(QStringLiteral("Modification du compte n° ") + valeur(QStringLiteral("CPT_CODE")));
    Liaison->Afficher();
}

// ---- Lookups

TZuvDataSet* TFormModifCompte::Ouvert(TZuvDataSet* DataSet) {
    if (DataSet->Active())
        return DataSet;
    DataSet->Open();
    const auto s = specsChamps().find(DataSet);
    if (s == specsChamps().end())
        return DataSet;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* f = DataSet->Fields(i);
        f->Visible = false;
        for (const TSpecChamp& c : s->second)
            if (f->FieldName().compare(QLatin1String(c.Nom), Qt::CaseInsensitive) == 0) {
                f->Visible = true;
                f->SetDisplayLabel(QString::fromUtf16(c.Libelle));
                if (c.Largeur > 0)
                    f->SetDisplayWidth(c.Largeur);
            }
    }
    return DataSet;
}

namespace {
TMemDataSet& memoire(std::unique_ptr<TMemDataSet>& m, QObject* owner, const char* nom, const QString& base,
                     const QString& sql, const char* index, const char* champ) {
    if (m)
        return *m;
    m = std::make_unique<TMemDataSet>();
    m->setObjectName(QLatin1String(nom));
    auto q = CreerObjetRequete(base, sql);
    if (q->Active())
        m->LoadFromDataSet(q.get(), cpStructure);
    if (!m->Active()) {
        // The source could not be read: an empty table of the expected key.
        m->CreerChamp(QLatin1String(champ), ftString, 13);
        m->Open();
    }
    m->AddIndex(QLatin1String(index), QLatin1String(champ));
    m->SetIndexName(QLatin1String(index));
    Q_UNUSED(owner);
    return *m;
}
} // namespace

TMemDataSet& TFormModifCompte::PlansEcheancier() {
    return memoire(plans_, this, "kbmMemTablePlanEcheancier", kComptaCabinet,
                   QStringLiteral("SELECT PEC_CODE, PEC_LIB FROM PLAN_ECHEANCIER"), "IndexPEC_CODE", "PEC_CODE");
}

TMemDataSet& TFormModifCompte::NbAutresComptesHT() {
    return memoire(nbHT_, this, "kbmMemTableNbCompteHT", kCompta,
                   QStringLiteral("SELECT CPT_CODE, COUNT(ACH_CPT_CODE) AS NB_CPT FROM AUTRE_COMPTE_HT GROUP BY CPT_CODE"),
                   "IndexCPT_CODE", "CPT_CODE");
}

TMemDataSet& TFormModifCompte::Unites() {
    return memoire(unites_, this, "kbmMemTableUnite", kCompta, QStringLiteral("SELECT UN_CODE, UN_LIB FROM UNITE"),
                   "IndexUN_CODE", "UN_CODE");
}

// ---- Opening and refresh

void TFormModifCompte::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    if (!ouvert_) {
        ouvert_ = true;
        // An opening that fails ends the window as cancelled once its error is shown: a half
        // built window would offer tabs and an OK that save nothing. The end is queued: the
        // modal loop has not started yet.
        std::exception_ptr etrangere;
        if (!ExecuterTacheFenetre([this] { Ouvrir(); }, {}, etrangere))
            QMetaObject::invokeMethod(this, [this] { done(mrCancel); }, Qt::QueuedConnection);
    }
}

void TFormModifCompte::Ouvrir() {
    if (!tableCompte_)
        return;
    creation_ = tableCompte_->State() == dsInsert;
    plans_.reset();
    nbHT_.reset();
    unites_.reset();
    FaireMajCptHtAuto = false;
    GestionECR_TYPE = aColonne(QStringLiteral("CPT_ECR_TYPE"));
    GroupBoxDevise->setVisible(DossierMultiDevise());
    ChargerRacinesParamTVA(RacinesTTC, RacinesInvestissement, RacinesAchatsFranchise);
    GestionBudget = BudgetSaisi();
    SupprimerChampsLibres = false;

    if (Creation())
        ModifNum = true;
    EditCompte->SetRechercheInc(!Creation());
    EditCompte->setText(valeur(QStringLiteral("CPT_CODE")).trimmed());
    EditCompte->setEnabled(ModifNum);
    if (!ModifNum || !Numero().isEmpty())
        DBEditCPT_LIB->setFocus();
    else
        EditCompte->setFocus();

    if (Creation() && !Numero().isEmpty() && valeur(QStringLiteral("CPT_LIB")).isEmpty() && !EstNumeroTiers(Numero()))
        ecrire(QStringLiteral("CPT_LIB"), LibelleReferenceCompte(Numero()));

    if (Creation()) {
        setWindowTitle(QStringLiteral("Création de compte"));
        booleensNouveauCompte(*tableCompte_);
        defautsNouveauCompte();
        CptHtAuto = true;
        DBNavigatorCOMPTE->hide();
    } else {
        setWindowTitle(QStringLiteral("Modification du compte n° ") + valeur(QStringLiteral("CPT_CODE")));
        auto q = CreerObjetRequete(kCompta, QStringLiteral("SELECT CPT_HT_AUTO FROM COMPTE WHERE CPT_CODE = %1")
                                                .arg(LitteralTexteJet(valeur(QStringLiteral("CPT_CODE")))));
        CptHtAuto = q->Active() && q->RecordCount() == 1 ? q->Fields(0)->AsBoolean() : true;
        DBNavigatorCOMPTE->show();
    }
    RafraichirTout(false);
    XPBitBtnMultiHT->setVisible(GestionMultiHT());
    RadicalOrigine = valeur(QStringLiteral("CPT_ASSIMILE"));
    rafraichirRAN();
}

void TFormModifCompte::defautsNouveauCompte() {
    const QString numero = Numero();
    ecrire(QStringLiteral("CPT_LETTRABLE"), LettrableParDefaut(numero));
    ecrire(QStringLiteral("CPT_TYPE_TVA"), TypeTVAParDefaut(numero, EncaissementTVADossier()));
}

void TFormModifCompte::RafraichirTout(bool GarderOrigine) {
    if (!tableCompte_)
        return;
    Origine.CptCodeNum = valeur(QStringLiteral("CPT_CODE"));
    Origine.CptCateg = valeur(QStringLiteral("CPT_CATEG"));
    Origine.CptLib = valeur(QStringLiteral("CPT_LIB"));
    Origine.CptLettrable = valeur(QStringLiteral("CPT_LETTRABLE"));
    Origine.CptJnlCentr = valeur(QStringLiteral("CPT_JNL_CENTR"));
    Origine.CptAct = valeur(QStringLiteral("CPT_ACT"));
    Origine.CptRegroupEC = valeur(QStringLiteral("CPT_REGROUP_EC"));
    Origine.CptTvaCode = valeur(QStringLiteral("TVA_CODE"));
    Origine.CptCompteRef = valeur(QStringLiteral("CPT_COMPTE_REF"));
    Origine.CptEcrType = valeur(QStringLiteral("CPT_ECR_TYPE"));
    Origine.CptPosteLib = valeur(QStringLiteral("CPT_POSTE_LIB"));
    Origine.CptPosteNote = valeur(QStringLiteral("CPT_POSTE_NOTE"));
    Origine.CptAna = valeur(QStringLiteral("CPT_ANA"));
    Origine.CrCode = valeur(QStringLiteral("CR_CODE"));
    Origine.CptTypeTVA = valeur(QStringLiteral("CPT_TYPE_TVA"));
    Origine.CptInterditSaisie = booleen(QStringLiteral("CPT_INTERDIT_SAISIE"));
    Origine.CptIntraComm = booleen(QStringLiteral("CPT_INTRA_COMM"));
    Origine.CptChampLibre1 = booleen(QStringLiteral("CPT_CH_LIBRE1"));
    Origine.CptChampLibre2 = booleen(QStringLiteral("CPT_CH_LIBRE2"));
    if (!GarderOrigine)
        UniteCharge = false;

    EditCompteHT->setText(valeur(QStringLiteral("CPT_COMPTE_REF")));
    EditCodeTVA->setText(valeur(QStringLiteral("TVA_CODE")));
    const int niveau = valeur(QStringLiteral("CPT_NIV_REL")).toInt();
    ComboBoxNiveauRelance->setCurrentIndex(niveau >= 1 && niveau <= 10 ? niveau - 1 : 0);
    Liaison->Afficher();

    GroupBoxLangues->setVisible(aColonne(QStringLiteral("CPT_LIB1")));
    rafraichirAnalytique();
    rafraichirRelance();
    rafraichirTVA();
    rafraichirQuantite();
    rafraichirAssimile();
    rafraichirChampsLibres();
    rafraichirPlanEcheancier();
    rafraichirRegroupement();
    if (!GarderOrigine) {
        ModificationUnite = false;
        CompteOrigine = Numero();
    }
    rafraichirPoste();
    rafraichirDAS2();
    CompteStockEnCours = EstCompteStock(Numero());
    XPBitBtnAffectationStock->setVisible(CompteStockEnCours);
    LabelUnites->setText(LibelleSelectionUnites(Numero()));
    rafraichirOK();
}

void TFormModifCompte::afficherOnglet(QWidget* Onglet, bool Visible) {
    PageControlCompte->setTabVisible(PageControlCompte->indexOf(Onglet), Visible);
}

void TFormModifCompte::rafraichirAnalytique() {
    const QString numero = Creation() ? Numero() : valeur(QStringLiteral("CPT_CODE"));
    const bool analytique = AnalytiqueActive() && CompteAnalytiquePossible(numero);
    GroupBoxAnalytique->setVisible(analytique);
    if (analytique && Creation())
        ecrire(QStringLiteral("CPT_ANA"), kOui);
    const bool coche = valeur(QStringLiteral("CPT_ANA")) == kOui;
    CheckBoxGestionAnalytique->setChecked(coche);
    for (QWidget* w : {static_cast<QWidget*>(DBEditCR_CODE), static_cast<QWidget*>(XPBitBtnCleRepartition),
                       static_cast<QWidget*>(XPBitBtnAucuneCle)})
        w->setEnabled(coche);
    CompteAnalytique = analytique && coche;
    const bool budget = AfficherBudget(Numero(), GestionBudget,
                                       GestionBudget && AccesFonctionAutorise(CodeCollaborateurCourant(), QStringLiteral("CBGT"),
                                                                              CodeDossierCourant()));
    GroupBoxBudget->setVisible(budget);
    afficherOnglet(TabSheetAnalytique, budget || analytique);
}

void TFormModifCompte::rafraichirRelance() {
    afficherOnglet(TabSheetRelance, AfficherRelanceClient(Numero(), parametreDossier("PAR_REL_DOSSIER")));
    const int niveau = valeur(QStringLiteral("CPT_NIV_REL")).toInt();
    if (niveau >= 1 && niveau <= 10)
        ComboBoxNiveauRelance->setCurrentIndex(niveau - 1);
}

void TFormModifCompte::rafraichirTVA() {
    const TAffichageTVA a =
        AffichageTVA(*tableCompte_, Numero(), TRacinesTVA{RacinesTTC, RacinesInvestissement, RacinesAchatsFranchise});
    afficherOnglet(TabSheetTVA, a.Onglet);
    GroupBoxCompteHT->setVisible(a.CompteHT);
    if (a.CompteHT) {
        const QString code = valeur(QStringLiteral("CPT_CODE"));
        const QString filtre = FiltreComptesHT(code, RacinesTTC);
        if (TableCOMPTE_HT->Filter() != filtre)
            TableCOMPTE_HT->SetFilter(filtre);
        TableCOMPTE_HT->SetFiltered(true);
        EditCompteHT->WhereQueryCompte = WhereQueryCompteHT(code, RacinesTTC);
        rafraichirBoutonMultiHT();
    }
    GroupBoxCodeTVA->setVisible(a.CodeTVA);
    GroupBoxCodeTVA->move(a.GaucheCodeTVA, GroupBoxCodeTVA->y());
    DBComboBoxCA3->setVisible(a.CA3);
    LabelCA3->setVisible(a.CA3);
    DBComboBoxCA12->setVisible(a.CA12);
    LabelCA12->setVisible(a.CA12);
    GroupBoxReferences->setVisible(a.References);
    GroupBoxTypeTVA->move(a.GaucheTypeTVA, GroupBoxReferences->y());
    CheckBoxAutoliquidation->setVisible(a.Autoliquidation);
    // The entry mask of customers and suppliers.
    const bool masque = GestionECR_TYPE && EstNumeroTiers(Numero());
    GroupBoxMasque->setVisible(masque);
    if (masque) {
        const QString code = valeur(QStringLiteral("CPT_ECR_TYPE"));
        QString lib;
        bool trouve = false;
        if (!code.isEmpty()) {
            const QVariant v = Ouvert(TableEcritureType)->Lookup(QStringLiteral("ET_CODE"), code, QStringLiteral("ET_LIB"));
            trouve = v.isValid();
            lib = v.toString();
        }
        EditMasque->setText(LibelleMasqueSaisie(code, trouve, lib));
    }
    XPBitBtnAucunMasque->setEnabled(!EditMasque->text().isEmpty());
}

void TFormModifCompte::rafraichirBoutonMultiHT() {
    TMemDataSet& nb = NbAutresComptesHT();
    const QVariant n = nb.Lookup(QStringLiteral("CPT_CODE"), valeur(QStringLiteral("CPT_CODE")), QStringLiteral("NB_CPT"));
    const TAspectMultiHT a = AspectMultiHT(n.isValid() ? n.toInt() : 0);
    QFont f = XPBitBtnMultiHT->font();
    f.setBold(a.Gras);
    XPBitBtnMultiHT->setFont(f);
    XPBitBtnMultiHT->setToolTip(a.Bulle);
}

void TFormModifCompte::rafraichirQuantite() {
    afficherOnglet(TabSheetQuantite, AfficherQuantite(Numero(), GestionQuantites()));
    const bool oui = valeur(QStringLiteral("CPT_QTE")) == kOui;
    (oui ? RadioButtonQuantiteOui : RadioButtonQuantiteNon)->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(StringGridQuantite1), static_cast<QWidget*>(StringGridQuantite2),
                       static_cast<QWidget*>(LabelQuantite1), static_cast<QWidget*>(LabelQuantite2),
                       static_cast<QWidget*>(LabelUnites), static_cast<QWidget*>(XPBitBtnGestionUnites)})
        w->setVisible(oui);
    if (oui && !UniteCharge)
        chargerUnites();
}

void TFormModifCompte::rafraichirAssimile() {
    const bool visible = !EstNumeroTiers(Numero());
    DBEditCPT_ASSIMILE->setVisible(visible);
    LabelAssimile->setVisible(visible);
    if (!visible && !valeur(QStringLiteral("CPT_ASSIMILE")).isEmpty())
        ecrire(QStringLiteral("CPT_ASSIMILE"), QString());
}

void TFormModifCompte::rafraichirChampsLibres() {
    const QString numero = Numero();
    const bool gestion1 = parametreSaisie("PS_CHAMP_LIBRE1_GESTION").toBool();
    const bool gestion2 = parametreSaisie("PS_CHAMP_LIBRE2_GESTION").toBool();
    const bool type1 = CompteDeTypesChampLibre(numero, parametreSaisie("PS_CHAMP_LIBRE1_TYPE_CPT").toString());
    const bool type2 = CompteDeTypesChampLibre(numero, parametreSaisie("PS_CHAMP_LIBRE2_TYPE_CPT").toString());
    afficherOnglet(TabSheetChampsLibres, !numero.isEmpty() && gestion1 && (type1 || type2));
    const auto nature = [](const QVariant& v) {
        const QString n = v.toString();
        return n == u"T"   ? QStringLiteral("Nature du champ : Texte")
               : n == u"M" ? QStringLiteral("Nature du champ : Montant")
                           : QString();
    };
    LabelNature1->setText(nature(parametreSaisie("PS_CHAMP_LIBRE1_NATURE")));
    LabelNature2->setText(nature(parametreSaisie("PS_CHAMP_LIBRE2_NATURE")));
    CheckBoxChampLibre1->setEnabled(type1);
    CheckBoxChampLibre2->setEnabled(gestion2);
    CheckBoxChampLibre2->setVisible(gestion2);
    LabelNature2->setVisible(gestion2);
    const bool c1 = booleen(QStringLiteral("CPT_CH_LIBRE1"));
    const bool c2 = booleen(QStringLiteral("CPT_CH_LIBRE2"));
    const QSignalBlocker b1(CheckBoxChampLibre1), b2(CheckBoxChampLibre2);
    CheckBoxChampLibre1->setChecked(c1);
    CheckBoxChampLibre2->setChecked(c2);
    (c1 || c2 ? RadioButtonConcerneOui : RadioButtonConcerneNon)->setChecked(true);
}

void TFormModifCompte::rafraichirPlanEcheancier() {
    const bool visible = AfficherPlanEcheancier(Numero(), GestionEcheances());
    GroupBoxPlanEcheancier->setVisible(visible);
    const QString code = valeur(QStringLiteral("CPT_PEC_CODE"));
    QString lib;
    if (visible && !code.isEmpty())
        lib = PlansEcheancier().Lookup(QStringLiteral("PEC_CODE"), code, QStringLiteral("PEC_LIB")).toString();
    LabelPlanEcheancier->setText(lib);
}

void TFormModifCompte::rafraichirRegroupement() {
    const QString code = valeur(QStringLiteral("CPT_REGROUP_EC"));
    LabelRegroupement->setText(
        code.isEmpty()
            ? QString()
            : Ouvert(TableREGROUPEMENT)->Lookup(QStringLiteral("REG_CODE"), code, QStringLiteral("REG_LIBELLE")).toString());
}

void TFormModifCompte::rafraichirPoste() {
    bool visible = false;
    const QString numero = Numero();
    if (!DataModuleBDDCommun().ModeAccesClient && aColonne(QStringLiteral("CPT_POSTE_LIB")) &&
        aColonne(QStringLiteral("CPT_POSTE_NOTE")) && !numero.isEmpty() && !EstNumeroTiers(numero) &&
        !booleen(QStringLiteral("CPT_INTERDIT_SAISIE"))) {
        if (!categoriesChargees_) {
            categoriesChargees_ = true;
            auto q = CreerObjetRequete(kComptaCabinet, QStringLiteral("SELECT CAT_RACINES FROM CATEGORIE WHERE PR_CODE = %1")
                                                           .arg(litteralApostrophes(CodePlanReferenceDossier())));
            if (q->Active())
                for (q->First(); !q->Eof(); q->Next())
                    racinesCategories_ << q->Fields(0)->AsString();
        }
        visible = CompteDansRacinesCategories(numero, racinesCategories_);
    }
    afficherOnglet(TabSheetPoste, visible);
}

void TFormModifCompte::rafraichirDAS2() {
    const bool das2 = AfficherDAS2(Numero(), parametreDossier("PAR_DEPENSES_RECETTES"));
    DBCheckBoxDAS2->setVisible(das2);
    LabelAideDAS2->setVisible(das2);
}

void TFormModifCompte::rafraichirRAN() {
    CheckBoxLetNonRAN->setVisible(
        AfficherNePasConserverRAN(valeur(QStringLiteral("CPT_LETTRABLE")) == kOui, valeur(QStringLiteral("CPT_CODE"))));
    Liaison->Afficher();
}

void TFormModifCompte::rafraichirOK() {
    BitBtnOK->setEnabled(!Numero().isEmpty() && !DBEditCPT_LIB->text().trimmed().isEmpty());
}

// ---- Handlers

bool TFormModifCompte::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (o == EditCompte)
            EntrerNumero();
        else if (o == DBEditCPT_LIB)
            commande([this] { EntrerLibelle(); });
    } else if (e->type() == QEvent::FocusOut) {
        if (o == DBEditCPT_ASSIMILE)
            commande([this] { QuitterAssimile(); });
        else if (o == EditCodeTVA)
            commande([this] { QuitterCodeTVA(); });
        else if (o == ComboBoxNiveauRelance || o == ComboBoxNiveauRelance->lineEdit()) {
            if (!ComboBoxNiveauRelance->hasFocus())
                commande([this] { QuitterNiveauRelance(); });
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        if (o == EditCompte && t == u"*" && EditCompte->text().isEmpty())
            return true;
        // Space moves to the next unit.
        if ((o == StringGridQuantite1 || o == StringGridQuantite2) && k->key() == Qt::Key_Space) {
            auto* g = static_cast<QTableWidget*>(o);
            if (g->currentRow() + 1 < g->rowCount())
                g->setCurrentCell(g->currentRow() + 1, g->currentColumn() < 0 ? 0 : g->currentColumn());
            return true;
        }
        if (o == DBEditCPT_ASSIMILE && !t.isEmpty() && t[0].isPrint() && !t[0].isDigit())
            return true;
        if (o == DBEditCPT_REGROUP_EC && !t.isEmpty() && t[0].isPrint()) {
            const QChar c = ToucheCodeRegroupement(t[0]);
            if (!c.isNull())
                DBEditCPT_REGROUP_EC->insert(QString(c));
            return true;
        }
        if (o == EditCodeTVA && !t.isEmpty() && t[0].isLower()) {
            EditCodeTVA->insert(t.toUpper());
            return true;
        }
        if (o == ComboBoxNiveauRelance->lineEdit() && !t.isEmpty() && t[0].isPrint() && !t[0].isDigit() && t != u".") {
            ComboBoxNiveauRelance->setCurrentIndex(ComboBoxNiveauRelance->count() - 1);
            return true;
        }
    }
    return TFicheBDD::eventFilter(o, e);
}

void TFormModifCompte::EntrerNumero() { CodeCptEntre = Numero(); }

void TFormModifCompte::QuitterNumero() {
    const QString numero = Numero();
    if (numero == CodeCptEntre)
        return;
    if (!Creation()) {
        const auto montantForce = [this](TZuvTable* t, const char* champ) {
            return Ouvert(t)->Locate(QLatin1String(champ), CodeCptEntre);
        };
        QString message;
        if (EstNumeroClient(CodeCptEntre) && montantForce(TableCLT_MT_FORCE, "CMF_CPT"))
            message = QStringLiteral("Le compte client a un (des) montant(s) forcé(s) de renseigné(s). \r\nPour modifier "
                                     "le compte, vous devez supprimer ces montants dans les prélèvements clients !");
        else if (EstNumeroFournisseur(CodeCptEntre) && montantForce(TableFOURN_MT_FORCE, "FMF_CPT"))
            message = QStringLiteral("Le compte fournisseur a un (des) montant(s) forcé(s) de renseigné(s). \r\nPour "
                                     "modifier le compte, vous devez supprimer ces montants dans les règlements fournisseurs !");
        if (!message.isEmpty()) {
            EditCompte->setText(CodeCptEntre);
            EditCompte->setFocus();
            _MessageDlg(message, mtWarning, mbOK);
            rafraichirRAN();
            return;
        }
    }
    if (Creation()) {
        ecrire(QStringLiteral("CPT_CODE"), numero);
        defautsNouveauCompte();
        if (ParametreCabinet(QStringLiteral("CAB_CTRL_CPT")).toBool() && !CompteDansRacinesReference(numero, true))
            _MessageDlg(QStringLiteral("Le compte ne fait pas partie du plan de référence !"), mtWarning, mbOK);
        if (valeur(QStringLiteral("CPT_LIB")).isEmpty() && !EstNumeroTiers(numero))
            ecrire(QStringLiteral("CPT_LIB"), LibelleReferenceCompte(numero));
    }
    if (!AfficherPlanEcheancier(numero, GestionEcheances())) {
        ecrire(QStringLiteral("CPT_PEC_CODE"), QString());
        LabelPlanEcheancier->clear();
    }
    RafraichirTout(true);
    QWidget* courant = PageControlCompte->currentWidget();
    if (!courant || !PageControlCompte->isTabVisible(PageControlCompte->indexOf(courant)))
        PageControlCompte->setCurrentWidget(TabSheetCompte);
    rafraichirRAN();
    CodeCptEntre = numero;
}

void TFormModifCompte::EntrerLibelle() {
    if (Creation() && EstNumeroTiers(Numero()) && valeur(QStringLiteral("CPT_LIB")).isEmpty())
        ecrire(QStringLiteral("CPT_LIB"), Numero().mid(1));
}

void TFormModifCompte::QuitterAssimile() {
    const QString radical = DBEditCPT_ASSIMILE->text().trimmed();
    if (radical.isEmpty() || radical == RadicalOrigine)
        return;
    // A root of the plan still goes through the compatibility check of the save.
    if (CompteDansRacinesReference(radical, false)) {
        ControlerRadicalAssimile();
        return;
    }
    _MessageDlg(QStringLiteral("Le radical assimilé ne fait pas partie du plan de référence !"), mtWarning, mbOK);
    DBEditCPT_ASSIMILE->setFocus();
}

void TFormModifCompte::QuitterCodeTVA() {
    const QString code = EditCodeTVA->text().trimmed();
    EditCodeTVA->setText(code);
    if (!code.isEmpty() && !Ouvert(TableTVA)->Locate(QStringLiteral("TVA_CODE"), code)) {
        _MessageDlg(QStringLiteral("Le code TVA n'existe pas !"), mtWarning, mbOK);
        EditCodeTVA->setFocus();
        return;
    }
    ecrire(QStringLiteral("TVA_CODE"), code);
}

void TFormModifCompte::QuitterCompteHT() {
    const QString compte = valeur(QStringLiteral("CPT_CODE"));
    const QString ht = EditCompteHT->text().trimmed();
    if ((EstNumeroClient(compte) && EstComptePrestationVente(ht)) || (EstNumeroFournisseur(compte) && EstComptePrestationAchat(ht)))
        ecrire(QStringLiteral("CPT_TYPE_TVA"), QStringLiteral("E"));
}

void TFormModifCompte::ChoisirLettrable(bool Oui) { (Oui ? RadioButtonLettrableOui : RadioButtonLettrableNon)->click(); }

void TFormModifCompte::ChangerGestionAnalytique(bool Coche) {
    if (Coche) {
        ecrire(QStringLiteral("CPT_ANA"), kOui);
    } else if (!Creation() && CompteAnalytique &&
               _MessageDlg(QStringLiteral("ATTENTION ! Vous venez de retirer un compte de la gestion analytique\r\nCette "
                                          "opération va supprimer toute la saisie analytique sur ce compte.\r\nVoulez vous "
                                          "continuer ?"),
                           mtConfirmation, mbYesNo, 0, mrNo) != mrYes) {
        CheckBoxGestionAnalytique->setChecked(true);
        ecrire(QStringLiteral("CPT_ANA"), kOui);
    } else {
        ecrire(QStringLiteral("CPT_ANA"), kNon);
        ecrire(QStringLiteral("CR_CODE"), QString());
    }
    const bool coche = CheckBoxGestionAnalytique->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(DBEditCR_CODE), static_cast<QWidget*>(XPBitBtnCleRepartition),
                       static_cast<QWidget*>(XPBitBtnAucuneCle)})
        w->setEnabled(coche);
}

// ---- Quantities and units

void TFormModifCompte::chargerUnites() {
    const QSignalBlocker b1(StringGridQuantite1), b2(StringGridQuantite2);
    StringGridQuantite1->setRowCount(0);
    StringGridQuantite2->setRowCount(0);
    TMemDataSet& u = Unites();
    if (u.IsEmpty()) {
        StringGridQuantite1->setRowCount(1);
        StringGridQuantite1->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Aucune unité disponible.")));
        UniteCharge = true;
        return;
    }
    QStringList choix1, choix2;
    auto q = CreerObjetRequete(kCompta, QStringLiteral("SELECT UN_CODE, UC_NUM_QTE FROM UNITE_COMPTE WHERE CPT_CODE = %1")
                                            .arg(LitteralTexteJet(valeur(QStringLiteral("CPT_CODE")))));
    if (q->Active())
        for (q->First(); !q->Eof(); q->Next())
            (q->FieldByName(QStringLiteral("UC_NUM_QTE"))->AsInteger() == 1 ? choix1 : choix2)
                << q->FieldByName(QStringLiteral("UN_CODE"))->AsString().trimmed();
    for (QTableWidget* g : {StringGridQuantite1, StringGridQuantite2}) {
        const QStringList& choix = g == StringGridQuantite1 ? choix1 : choix2;
        for (u.First(); !u.Eof(); u.Next()) {
            const QString code = u.FieldByName(QStringLiteral("UN_CODE"))->AsString().trimmed();
            const int r = g->rowCount();
            g->insertRow(r);
            g->setItem(r, 0, new QTableWidgetItem(choix.contains(code) ? QStringLiteral("Y") : QStringLiteral("N")));
            g->setItem(r, 1, new QTableWidgetItem(code));
            g->setItem(r, 2, new QTableWidgetItem(u.FieldByName(QStringLiteral("UN_LIB"))->AsString()));
        }
    }
    UniteCharge = true;
}

QStringList TFormModifCompte::UnitesCochees(int Grille) const {
    QStringList r;
    const QTableWidget* g = Grille == 1 ? StringGridQuantite1 : StringGridQuantite2;
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->item(i, 0) && g->item(i, 0)->text() == u"Y" && g->item(i, 1))
            r << g->item(i, 1)->text();
    return r;
}

void TFormModifCompte::cocherGrille(QTableWidget* Grille, const QStringList& Codes) {
    for (int i = 0; i < Grille->rowCount(); ++i)
        if (Grille->item(i, 0) && Grille->item(i, 1))
            Grille->item(i, 0)->setText(Codes.contains(Grille->item(i, 1)->text()) ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TFormModifCompte::ChangerGestionQuantites(bool Oui) {
    ModificationUnite = true;
    ecrire(QStringLiteral("CPT_QTE"), Oui ? kOui : kNon);
    (Oui ? RadioButtonQuantiteOui : RadioButtonQuantiteNon)->setChecked(true);
    if (!Oui) {
        cocherGrille(StringGridQuantite1, {});
        cocherGrille(StringGridQuantite2, {});
    }
    rafraichirQuantite();
}

void TFormModifCompte::CocherUnite(int Grille, int Ligne, bool Coche) {
    QTableWidget* g = Grille == 1 ? StringGridQuantite1 : StringGridQuantite2;
    QTableWidget* autre = Grille == 1 ? StringGridQuantite2 : StringGridQuantite1;
    if (Ligne < 0 || Ligne >= g->rowCount() || !g->item(Ligne, 0) || !g->item(Ligne, 1))
        return;
    ModificationUnite = true;
    if (!Coche) {
        g->item(Ligne, 0)->setText(QStringLiteral("N"));
        return;
    }
    const QString code = g->item(Ligne, 1)->text();
    if (UnitesCochees(Grille == 1 ? 2 : 1).contains(code)) {
        Q_UNUSED(autre);
        _MessageDlg(QStringLiteral("Impossible de sélectionner la même unité pour les deux quantités !"), mtWarning, mbOK);
        return;
    }
    if (CompteStockEnCours && !UnitesCochees(Grille).isEmpty()) {
        _MessageDlg(QStringLiteral("Pour les comptes stock, il n'est possible de sélectionner aucune ou qu'une seule unité par "
                                   "quantité."),
                    mtWarning, mbOK);
        return;
    }
    g->item(Ligne, 0)->setText(QStringLiteral("Y"));
}

void TFormModifCompte::GererUnites() {
    const QStringList cochees = UnitesCochees(1);
    {
        TFormUnite f(this);
        f.exec();
    }
    unites_.reset();
    chargerUnites();
    cocherGrille(StringGridQuantite1, cochees);
}

// ---- Free fields

void TFormModifCompte::ChangerCompteConcerne(bool Oui) {
    const bool actif = valeur(QStringLiteral("CPT_ACT")) == kOui;
    const auto colonnes = [this](bool v) {
        if (CheckBoxChampLibre1->isEnabled())
            ecrireBooleen(QStringLiteral("CPT_CH_LIBRE1"), v);
        if (CheckBoxChampLibre2->isEnabled())
            ecrireBooleen(QStringLiteral("CPT_CH_LIBRE2"), v);
    };
    if (Oui) {
        colonnes(true);
        SupprimerChampsLibres = false;
    } else if (!actif) {
        colonnes(false);
        SupprimerChampsLibres = false;
    } else if (_MessageDlg(QStringLiteral("ATTENTION ! Vous allez désactiver la gestion des champs libres pour ce compte. "
                                          "\r\nCette opération va entraîner la suppression toute la saisie des champs libres "
                                          "sur ce compte.\r\nVoulez-vous continuer ?"),
                           mtConfirmation, mbYesNo, 0, mrNo) == mrYes) {
        colonnes(false);
        SupprimerChampsLibres = true;
    }
    rafraichirChampsLibres();
}

void TFormModifCompte::ChangerChampLibre(int NumeroChamp, bool Coche) {
    QCheckBox* c = NumeroChamp == 1 ? CheckBoxChampLibre1 : CheckBoxChampLibre2;
    if (!Coche && valeur(QStringLiteral("CPT_ACT")) == kOui) {
        if (_MessageDlg(QStringLiteral("ATTENTION ! Vous allez désactiver la gestion du champ libre %1 pour ce compte. \r\nCette "
                                       "opération va entraîner la suppression toute la saisie dans le champ libre %1 sur ce "
                                       "compte.\r\nVoulez-vous continuer ?")
                            .arg(NumeroChamp),
                        mtConfirmation, mbYesNo, 0, mrNo) == mrYes) {
            SupprimerChampsLibres = true;
        } else {
            const QSignalBlocker b(c);
            c->setChecked(true);
        }
    } else {
        const QSignalBlocker b(c);
        c->setChecked(Coche);
    }
    ecrireBooleen(QStringLiteral("CPT_CH_LIBRE1"), CheckBoxChampLibre1->isChecked());
    ecrireBooleen(QStringLiteral("CPT_CH_LIBRE2"), CheckBoxChampLibre2->isChecked());
    if (!CheckBoxChampLibre1->isChecked() && !CheckBoxChampLibre2->isChecked()) {
        const QSignalBlocker b(RadioButtonConcerneNon);
        RadioButtonConcerneNon->setChecked(true);
    }
}

// ---- Reminders

void TFormModifCompte::QuitterNiveauRelance() {
    const int niveau = valeur(QStringLiteral("CPT_NIV_REL")).toInt();
    const QString texte = ComboBoxNiveauRelance->currentText();
    const int index = ComboBoxNiveauRelance->findText(texte);
    // A text that is no level is refused even while the account has no level yet (0), which the
    // comparison alone would let through.
    if (index < 0) {
        _MessageDlg(QStringLiteral("Niveau \"%1\" incorrect").arg(texte), mtWarning, mbOK);
        ComboBoxNiveauRelance->setCurrentIndex(0);
        return;
    }
    if (niveau == index + 1)
        return;
    ecrire(QStringLiteral("CPT_NIV_REL"), QString::number(index + 1));
}

// ---- OK, closing, moving

void TFormModifCompte::Valider() {
    BitBtnOK->setFocus();
    if (!tableCompte_)
        return;
    const int r = ValiderCompte();
    if (r == 1)
        done(mrOk);
    else if (r == 2)
        done(mrCancel);
}

bool TFormModifCompte::validerAvantDeplacement() {
    if (!tableCompte_)
        return false;
    const int r = ValiderCompte();
    if (r == 2)
        done(mrCancel);
    return r == 1;
}

void TFormModifCompte::done(int r) {
    if (tableCompte_) {
        if (r != mrOk && (tableCompte_->State() == dsEdit || tableCompte_->State() == dsInsert))
            tableCompte_->Cancel();
        std::exception_ptr etrangere;
        ExecuterTacheFenetre([this] { RafraichirTables({tableCompte_.data()}); }, {}, etrangere);
    }
    TableCOMPTE_HT->Close();
    TFicheBDD::done(r);
}

void TFormModifCompte::Naviguer(int Sens) {
    if (!tableCompte_ || !validerAvantDeplacement())
        return;
    switch (Sens) {
    case -2: tableCompte_->First(); break;
    case -1: tableCompte_->Prior(); break;
    case 1: tableCompte_->Next(); break;
    default: tableCompte_->Last(); break;
    }
    EditCompte->setText(valeur(QStringLiteral("CPT_CODE")).trimmed());
    RadicalOrigine = valeur(QStringLiteral("CPT_ASSIMILE"));
    RafraichirTout(false);
    rafraichirRAN();
    setWindowTitle(QStringLiteral("Modification du compte n° ") + valeur(QStringLiteral("CPT_CODE")));
}

void TFormModifCompte::keyPressEvent(QKeyEvent* e) {
    if (!Creation() && (e->key() == Qt::Key_F7 || e->key() == Qt::Key_F8)) {
        const bool maj = e->modifiers() & Qt::ShiftModifier;
        const int sens = e->key() == Qt::Key_F7 ? (maj ? -2 : -1) : (maj ? 2 : 1);
        commande([this, sens] { Naviguer(sens); });
        return;
    }
    TFicheBDD::keyPressEvent(e);
}

// ---- Sub-dialogs

void TFormModifCompte::AutresComptesHT() {
    if (!validerAvantDeplacement())
        return;
    {
        TFormAutreCompteHT f(this);
        f.AfficherFeuille(valeur(QStringLiteral("CPT_CODE")), valeur(QStringLiteral("CPT_LIB")), CptHtAuto);
        CptHtAuto = f.CptHtAuto();
    }
    nbHT_.reset();
    rafraichirBoutonMultiHT();
    FaireMajCptHtAuto = true;
}

void TFormModifCompte::AffectationStock() {
    TFormAffectationCompteStock f(this);
    f.AfficherFeuille(Numero());
}

void TFormModifCompte::GestionRegroupements() { gererRegroupements(QString()); }

void TFormModifCompte::gererRegroupements(const QString& CodeAjout) {
    FabriqueFiches().CreerFiche<TFormGestionRegroupementPC>(g_FormRegroupement);
    g_FormRegroupement->SetCodeAjout(CodeAjout);
    g_FormRegroupement->exec();
    // The groupings as the window left them: the label and the next check see a created code.
    TableREGROUPEMENT->Close();
    Ouvert(TableREGROUPEMENT);
    rafraichirRegroupement();
}

// ---- Pickers

bool TFormModifCompte::choisir(TMemDataSet* Source, const QString& NomChamp, bool Majuscule, bool PremierEnreg) {
    ChoixEnreg->DataSource = Source;
    ChoixEnreg->NomChamp = NomChamp;
    ChoixEnreg->Titre = QStringLiteral("Sélection");
    ChoixEnreg->Majuscule = Majuscule ? ecUpperCase : ecNormal;
    ChoixEnreg->PremierEnreg = PremierEnreg;
    return ChoixEnreg->Executer();
}

bool TFormModifCompte::ChoisirCollectif() {
    TZuvDataSet* t = Ouvert(TableCollectif);
    t->SetFiltered(true);
    if (!choisir(t, QStringLiteral("N° de collectif"), true, true))
        return false;
    if (!Numero().isEmpty())
        ecrire(QStringLiteral("CPT_CPT_COL"), t->FieldByName(QStringLiteral("CPT_CODE"))->AsString());
    return true;
}

bool TFormModifCompte::ChoisirCleRepartition() {
    TZuvDataSet* t = Ouvert(TableCLE_REPARTITION);
    if (!choisir(t, QStringLiteral("Code clé de répartition"), true, true))
        return false;
    ecrire(QStringLiteral("CR_CODE"), t->FieldByName(QStringLiteral("CR_CODE"))->AsString());
    return true;
}

bool TFormModifCompte::ChoisirBudget() {
    TZuvDataSet* t = Ouvert(TableBUDGET_SECTION);
    if (!choisir(t, QStringLiteral("N° de collectif"), true, true))
        return false;
    ecrire(QStringLiteral("BS_CODE"), t->FieldByName(QStringLiteral("BS_CODE"))->AsString());
    return true;
}

bool TFormModifCompte::ChoisirPlanEcheancier() {
    TZuvDataSet* t = Ouvert(TablePLAN_ECHEANCIER);
    if (!choisir(t, QStringLiteral("Code"), true, true))
        return false;
    if (!Numero().isEmpty()) {
        ecrire(QStringLiteral("CPT_PEC_CODE"), t->FieldByName(QStringLiteral("PEC_CODE"))->AsString());
        LabelPlanEcheancier->setText(t->FieldByName(QStringLiteral("PEC_LIB"))->AsString());
    }
    return true;
}

bool TFormModifCompte::ChoisirDevise() {
    TZuvDataSet* t = Ouvert(TablePARITES);
    if (!choisir(t, QStringLiteral("Code"), true, true))
        return false;
    if (!Numero().isEmpty())
        ecrire(QStringLiteral("CPT_MON"), t->FieldByName(QStringLiteral("PARITES_CODE"))->AsString());
    return true;
}

bool TFormModifCompte::ChoisirRegroupement() {
    TZuvDataSet* t = Ouvert(TableREGROUPEMENT);
    if (!choisir(t, QString(), false, true))
        return false;
    ecrire(QStringLiteral("CPT_REGROUP_EC"), t->FieldByName(QStringLiteral("REG_CODE"))->AsString());
    rafraichirRegroupement();
    return true;
}

bool TFormModifCompte::ChoisirCodeTVA() {
    if (QueryTVA->Active())
        QueryTVA->Close();
    TZuvDataSet* q = Ouvert(QueryTVA);
    const QString tape = EditCodeTVA->text().trimmed();
    if (!tape.isEmpty())
        q->Locate(QStringLiteral("TVA_CODE"), tape);
    if (!choisir(q, QStringLiteral("Code de TVA"), true, false))
        return false;
    const QString code = q->FieldByName(QStringLiteral("TVA_CODE"))->AsString();
    EditCodeTVA->setText(code);
    ecrire(QStringLiteral("TVA_CODE"), code);
    return true;
}

bool TFormModifCompte::ChoisirCompteHT() {
    TZuvDataSet* t = Ouvert(TableCOMPTE_HT);
    t->SetFiltered(!t->Filter().isEmpty());
    const QString tape = EditCompteHT->text().trimmed();
    if (!tape.isEmpty())
        t->Locate(QStringLiteral("CPT_CODE"), tape);
    if (!choisir(t, QStringLiteral("Numéro de compte"), true, false))
        return false;
    EditCompteHT->setText(t->FieldByName(QStringLiteral("CPT_CODE"))->AsString());
    return true;
}

bool TFormModifCompte::ChoisirMasque() {
    const QString code = valeur(QStringLiteral("CPT_ECR_TYPE"));
    TZuvDataSet* t = Ouvert(TableEcritureType);
    t->SetFiltered(true);
    if (!code.isEmpty() && !t->Locate(QStringLiteral("ET_CODE"), code))
        throw EGestion(QStringLiteral("Compte \"%1\" non trouvé !").arg(code));
    if (Ouvert(TableTVA)->IsEmpty()) {
        _MessageDlg(QStringLiteral("Il n'existe aucun code de TVA de paramétré sur le dossier !"), mtWarning, mbOK);
        return false;
    }
    TFormChoixEnreg* f = FicheModifMasques;
    if (!f) {
        FabriqueFiches().CreerFiche<TFormChoixEnreg>(g_FormMasques);
        f = g_FormMasques;
        connect(f->DBGrid, &QAbstractItemView::doubleClicked, f->BitBtnOK, &QPushButton::click, Qt::UniqueConnection);
    }
    f->setWindowTitle(QStringLiteral("Choix du masque de saisie"));
    f->BitBtnAnnuler->setText(QStringLiteral("A&nnuler"));
    f->BitBtnOK->setVisible(true);
    f->SetDataSetSource(t);
    const bool choisi = f->exec() == QDialog::Accepted;
    f->SetDataSetSource(nullptr); // the kept window outlives this one's table
    if (!choisi)
        return false;
    ecrire(QStringLiteral("CPT_ECR_TYPE"), t->FieldByName(QStringLiteral("ET_CODE"))->AsString());
    EditMasque->setText(t->FieldByName(QStringLiteral("ET_LIB"))->AsString());
    XPBitBtnAucunMasque->setEnabled(!EditMasque->text().isEmpty());
    return true;
}

void TFormModifCompte::AucunCollectif() { ecrire(QStringLiteral("CPT_CPT_COL"), QString()); }
void TFormModifCompte::AucuneCle() { ecrire(QStringLiteral("CR_CODE"), QString()); }
void TFormModifCompte::AucunBudget() { ecrire(QStringLiteral("BS_CODE"), QString()); }
void TFormModifCompte::AucunPlanEcheancier() {
    if (Numero().isEmpty())
        return;
    ecrire(QStringLiteral("CPT_PEC_CODE"), QString());
    LabelPlanEcheancier->clear();
}
void TFormModifCompte::AucuneDevise() { ecrire(QStringLiteral("CPT_MON"), QString()); }
void TFormModifCompte::AucunMasque() {
    ecrire(QStringLiteral("CPT_ECR_TYPE"), QString());
    EditMasque->clear();
    XPBitBtnAucunMasque->setEnabled(false);
}

// ---- Validation and save

namespace {

// The web copy's tables whose CPT_CODE follows a renumbered account, in the order they are moved.
const char* const kTablesCompteWeb[] = {
    "COMPTE",         "ARCHIVAGE", "ARCHIVAGE_NOTES",      "AUTRE_COMPTE_HT",
    "AVANCEMENT",     "BALANCE",   "HISTO_LIGNE_ECRITURE", "LIGNE_BORDEREAU",
    "LIGNE_ECRITURE", "TIERS"};

// A double-quoted literal of the web copy's statements.
QString web(const QString& texte) {
    return TexteWeb(texte);
}
QString zeroUn(bool valeur) {
    return valeur ? QStringLiteral("1") : QStringLiteral("0");
}
QString categorie(const QString& numero) {
    return EstNumeroClient(numero)        ? QStringLiteral("C")
           : EstNumeroFournisseur(numero) ? QStringLiteral("F")
                                          : QStringLiteral("G");
}
bool booleenChamp(TMemDataSet& d, const char* nom) {
    const TField* f = d.FindField(QLatin1String(nom));
    return f && f->AsBoolean();
}
QString texteChamp(TMemDataSet& d, const char* nom) {
    const TField* f = d.FindField(QLatin1String(nom));
    return f ? f->AsString() : QString();
}
// The dataset has both "Poste" columns (the web copy then receives them).
bool aPoste(TMemDataSet& d) {
    return d.FindField(QStringLiteral("CPT_POSTE_LIB")) && d.FindField(QStringLiteral("CPT_POSTE_NOTE"));
}

} // namespace

namespace {

// The web row of the account Cle takes the values of the current record of Comptes.
QString requeteCompteWeb(TMemDataSet& Comptes, const QString& Cle) {
    QString poste;
    if (aPoste(Comptes))
        poste = QStringLiteral(", CPT_POSTE_LIB = %1, CPT_POSTE_NOTE = %2 ")
                    .arg(web(texteChamp(Comptes, "CPT_POSTE_LIB")),
                         web(RetirerZeroTerminal(texteChamp(Comptes, "CPT_POSTE_NOTE"))));
    return QStringLiteral("UPDATE COMPTE SET CPT_CATEG = %1, CPT_LIB = %2, CPT_LETTRABLE = %3, "
                          "CPT_JNL_CENTR = %4, CPT_ACT = %5, CPT_REGROUP_EC = %6, TVA_CODE = %7, "
                          "CPT_COMPTE_REF = %8, CPT_ECR_TYPE = %9, CPT_HT_AUTO = %10, "
                          "CPT_INTERDIT_SAISIE = %11, CPT_ANA = %12, CR_CODE = %13, "
                          "CPT_INTRA_COMM = %14 %15 WHERE (CPT_CODE = %16)")
        .arg(web(texteChamp(Comptes, "CPT_CATEG")), web(texteChamp(Comptes, "CPT_LIB")),
             web(texteChamp(Comptes, "CPT_LETTRABLE")), web(texteChamp(Comptes, "CPT_JNL_CENTR")),
             web(texteChamp(Comptes, "CPT_ACT")), web(texteChamp(Comptes, "CPT_REGROUP_EC")),
             web(texteChamp(Comptes, "TVA_CODE")), web(texteChamp(Comptes, "CPT_COMPTE_REF")),
             web(texteChamp(Comptes, "CPT_ECR_TYPE")), zeroUn(booleenChamp(Comptes, "CPT_HT_AUTO")),
             zeroUn(booleenChamp(Comptes, "CPT_INTERDIT_SAISIE")), web(texteChamp(Comptes, "CPT_ANA")),
             web(texteChamp(Comptes, "CR_CODE")), zeroUn(booleenChamp(Comptes, "CPT_INTRA_COMM")), poste,
             web(Cle));
}

// The statements that carry an account's number from Ancien to Nouveau on the web copy.
QStringList requetesRenumerotationWeb(const QString& Ancien, const QString& Nouveau) {
    QStringList r;
    for (const char* table : kTablesCompteWeb)
        r << QStringLiteral("UPDATE %1 SET CPT_CODE = %2 WHERE CPT_CODE = %3")
                 .arg(QLatin1String(table), web(Nouveau), web(Ancien));
    return r;
}

// The renumberings the web copy refused, kept until the web copy takes them: one "old;new" line
// each, in their order.
using TRenumerotationsWeb = QList<std::pair<QString, QString>>;
const QString kRenumerotationsWeb = QStringLiteral("RENUMWEB.TXT");

TRenumerotationsWeb renumerotationsWebEnAttente() {
    TRenumerotationsWeb r;
    for (const QString& ligne : LireListeWebDossier(kRenumerotationsWeb)) {
        const QStringList p = ligne.split(u';');
        if (p.size() == 2 && !p[0].isEmpty() && !p[1].isEmpty())
            r.append({p[0], p[1]});
    }
    return r;
}

void ecrireRenumerotationsWeb(const TRenumerotationsWeb& Liste) {
    QStringList lignes;
    for (const auto& [ancien, nouveau] : Liste)
        lignes << ancien + u';' + nouveau;
    EcrireListeWebDossier(kRenumerotationsWeb, lignes);
}

// A renumbering the web copy did not take, kept for the next save. Its own failure is shown: the
// local save stands.
void noterRenumerotationWeb(const QString& Ancien, const QString& Nouveau) {
    try {
        TRenumerotationsWeb liste = renumerotationsWebEnAttente();
        const std::pair<QString, QString> renumerotation{Ancien, Nouveau};
        if (!liste.isEmpty() && liste.last() == renumerotation)
            return; // the same window saved again
        liste.append(renumerotation);
        ecrireRenumerotationsWeb(liste);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        EcrireLigneErreur(QStringLiteral("Renumérotation web du compte %1 en %2 : %3")
                              .arg(Ancien, Nouveau, MessageException(e)));
        _MessageDlg(TexteException(e), mtError, mbOK);
    }
}

// Sends the renumberings kept for the web copy, in their order and in one transaction, before any
// other statement about accounts: the web copy then holds every account under its local number.
// The web balance row of a new number is set from the dossier's totals (an entry may have created
// it in the meantime). Answers how many were sent, -1 when the web copy refused them (shown; they
// stay kept).
int envoyerRenumerotationsWebEnAttente() {
    const TRenumerotationsWeb liste = renumerotationsWebEnAttente();
    if (liste.isEmpty())
        return 0;
    TEcrituresWeb ecritures(QStringLiteral("Renumérotation des comptes"),
                            QStringLiteral("Erreur lors de la mise à jour du compte web !"));
    TZuvTable* comptes = DataModuleBDDCompta().TableCOMPTE();
    for (const auto& [ancien, nouveau] : liste) {
        ecritures.Ajouter(QStringLiteral("DELETE FROM BALANCE WHERE CPT_CODE = %1").arg(web(nouveau)));
        ecritures.Ajouter(requetesRenumerotationWeb(ancien, nouveau));
        ecritures.Ajouter(DataModuleBDDCompta().RequetesBalanceMySQL(nouveau));
        // The values of the refused save too (the next one may find nothing changed).
        if (comptes->Locate(QStringLiteral("CPT_CODE"), nouveau))
            ecritures.Ajouter(requeteCompteWeb(*comptes, nouveau));
    }
    if (!ecritures.Envoyer())
        return -1;
    // Those sent leave the list; a renumbering another workstation added since stays.
    TRenumerotationsWeb reste = renumerotationsWebEnAttente();
    if (reste.mid(0, liste.size()) == liste)
        reste.remove(0, liste.size());
    ecrireRenumerotationsWeb(reste);
    return int(liste.size());
}

} // namespace

void AjouterCompteWeb(TZuvDataSet& DataSet, const QString& CptCode) {
    if (!DataSet.Locate(QStringLiteral("CPT_CODE"), CptCode))
        throw EGestion(QStringLiteral("Ajout de compte web: Compte \"%1\" non trouvé !").arg(CptCode));
    // A kept renumbering goes first: it may bring the account there under its number.
    const int renumerotations = envoyerRenumerotationsWebEnAttente();
    if (renumerotations < 0 ||
        (renumerotations > 0 && EnregExisteDAL(BaseWebDossierConnectee(), QStringLiteral("COMPTE"),
                                               QStringLiteral("CPT_CODE"), CptCode)))
        return;
    TEcrituresWeb ecritures(QStringLiteral("Ajout du compte %1").arg(CptCode),
                            QStringLiteral("Erreur lors de l'ajout du compte web !"));
    {
        QString colonnes, valeurs;
        if (aPoste(DataSet)) {
            colonnes = QStringLiteral(", CPT_POSTE_LIB, CPT_POSTE_NOTE");
            valeurs = QStringLiteral(", %1, %2 ")
                          .arg(web(texteChamp(DataSet, "CPT_POSTE_LIB")),
                               web(RetirerZeroTerminal(texteChamp(DataSet, "CPT_POSTE_NOTE"))));
        }
        ecritures.Ajouter(
            QStringLiteral(
                "INSERT INTO COMPTE (CPT_CODE, CPT_CATEG, CPT_LIB, CPT_LETTRABLE, CPT_JNL_CENTR, CPT_COL, "
                "CPT_ACT, TVA_CODE, CPT_COMPTE_REF, CPT_ECR_TYPE, CPT_HT_AUTO, CPT_ANA, CR_CODE, "
                "CPT_INTRA_COMM %1) VALUES (%2, %3, %4, %5, %6, 0, \"N\", %7, %8, %9, %10, %11, %12, %13 "
                "%14)")
                .arg(colonnes, web(texteChamp(DataSet, "CPT_CODE")), web(texteChamp(DataSet, "CPT_CATEG")),
                     web(texteChamp(DataSet, "CPT_LIB")), web(texteChamp(DataSet, "CPT_LETTRABLE")),
                     web(texteChamp(DataSet, "CPT_JNL_CENTR")), web(texteChamp(DataSet, "TVA_CODE")),
                     web(texteChamp(DataSet, "CPT_COMPTE_REF")), web(texteChamp(DataSet, "CPT_ECR_TYPE")),
                     zeroUn(booleenChamp(DataSet, "CPT_HT_AUTO")), web(texteChamp(DataSet, "CPT_ANA")),
                     web(texteChamp(DataSet, "CR_CODE")), zeroUn(booleenChamp(DataSet, "CPT_INTRA_COMM")),
                     valeurs));
    }
    ecritures.Envoyer();
}

void TFormModifCompte::RenumeroterCompteWeb(TEcrituresWeb& Web, const QString& Ancien, const QString& Nouveau) {
    Web.Ajouter(requetesRenumerotationWeb(Ancien, Nouveau));
}

void TFormModifCompte::CopierAutresComptesHTWeb(TEcrituresWeb& Web, const QString& Compte) {
    auto q = CreerObjetRequete(
        kCompta, QStringLiteral("SELECT ACH_CPT_CODE, ACH_FREQUENCE, ACH_ORDRE FROM AUTRE_COMPTE_HT "
                                "WHERE CPT_CODE=%1 ")
                     .arg(LitteralTexteJet(Compte)));
    if (q->IsEmpty())
        return;
    Web.Ajouter(RequeteSuppressionAutresComptesHTWeb(Compte));
    for (q->First(); !q->Eof(); q->Next())
        Web.Ajouter(
            QStringLiteral("insert into autre_compte_ht (cpt_code, ach_cpt_code, ach_frequence, ach_ordre) "
                           "values (%1, %2, %3, %4)")
                .arg(web(Compte), web(q->Fields(0)->AsString()), QString::number(q->Fields(1)->AsInteger()),
                     QString::number(q->Fields(2)->AsInteger())));
}

void TFormModifCompte::montrer(TFocusValidationCompte Focus) {
    using F = TFocusValidationCompte;
    const bool tva = Focus == F::CodeTVA || Focus == F::CompteHT;
    PageControlCompte->setCurrentWidget(tva ? TabSheetTVA : TabSheetCompte);
    switch (Focus) {
    case F::Assimile:
        DBEditCPT_ASSIMILE->setFocus();
        break;
    case F::Numero:
        EditCompte->setFocus();
        break;
    case F::CodeTVA:
        EditCodeTVA->setFocus();
        break;
    case F::CompteHT:
        EditCompteHT->setFocus();
        break;
    case F::Collectif:
        DBEditCPT_CPT_COL->setFocus();
        break;
    case F::Regroupement:
        DBEditCPT_REGROUP_EC->setFocus();
        break;
    }
}

int TFormModifCompte::ControlerRadicalAssimile() {
    const QString radical = DBEditCPT_ASSIMILE->text();
    const int r = ::ControlerRadicalAssimile(Numero(), radical, RadicalOrigine, [](const QString& question) {
        return _MessageDlg(question, mtConfirmation, mbYesNo) == mrYes;
    });
    if (r == 0) {
        ecrire(QStringLiteral("CPT_ASSIMILE"), QString());
        DBEditCPT_ASSIMILE->clear();
        DBEditCPT_ASSIMILE->setFocus();
    }
    return r;
}

int TFormModifCompte::ValiderCompte() {
    class Services : public TServicesValidationCompte {
    public:
        explicit Services(TFormModifCompte& f) : f_(f) {}
        int ControlerRadicalAssimile() override { return f_.ControlerRadicalAssimile(); }
        bool DansPlanReference(const QString& Compte) override {
            return CompteDansRacinesReference(Compte, false);
        }
        bool CodeTVAExiste(const QString& Code) override {
            return f_.Ouvert(f_.TableTVA)->Locate(QStringLiteral("TVA_CODE"), Code);
        }
        bool CompteAvecLignesBloquees(const QString& CptCode) override {
            return CompteADesLignesValidees(CptCode) || CompteADesLignesHistorisees(CptCode);
        }
        bool RegroupementExiste(const QString& Code) override {
            return f_.Ouvert(f_.TableREGROUPEMENT)->Locate(QStringLiteral("REG_CODE"), Code);
        }
        void CreerRegroupement(const QString& Code) override { f_.gererRegroupements(Code); }
        void Avertir(const QString& Texte) override { _MessageDlg(Texte, mtWarning, mbOK); }
        bool Question(const QString& Texte) override {
            return _MessageDlg(Texte, mtConfirmation, mbYesNo) == mrYes;
        }
        void Montrer(TFocusValidationCompte Focus) override { f_.montrer(Focus); }
        int Enregistrer() override { return f_.EnregistrerCompte(); }

    private:
        TFormModifCompte& f_;
    } services(*this);

    TSaisieValidationCompte s;
    s.Numero = Numero();
    s.CptCode = valeur(QStringLiteral("CPT_CODE"));
    s.Assimile = valeur(QStringLiteral("CPT_ASSIMILE"));
    s.CodeTVA = EditCodeTVA->text();
    s.Collectif = valeur(QStringLiteral("CPT_CPT_COL"));
    s.Regroupement = valeur(QStringLiteral("CPT_REGROUP_EC"));
    s.PosteLib = DBEditCPT_POSTE_LIB->text();
    s.PlanReference = CodePlanReferenceDossier();
    s.NumeroCorrect = EditCompte->NumeroCorrect();
    s.ControleCabinet = ParametreCabinet(QStringLiteral("CAB_CTRL_CPT")).toBool();
    s.CodeTVAActif = EditCodeTVA->isEnabled();
    const auto visible = [this](QWidget* onglet) {
        return PageControlCompte->isTabVisible(PageControlCompte->indexOf(onglet));
    };
    s.OngletsTVAPosteVisibles = visible(TabSheetTVA) && visible(TabSheetPoste);
    s.GroupeCompteHTVisible = !GroupBoxCompteHT->isHidden();
    s.GroupeCodeTVAVisible = !GroupBoxCodeTVA->isHidden();
    return ::ValiderCompte(s, services);
}

int TFormModifCompte::EnregistrerCompte() {
    const QString numero = Numero();
    TZuvTable& t = *tableCompte_;
    TZuvTable* comptes = DataModuleBDDCompta().TableCOMPTE();
    bool creation = false;
    int resultat = 1;
    try {
        // Derived columns.
        definir(QStringLiteral("CPT_CODE"), numero);
        definir(QStringLiteral("CPT_CATEG"), categorie(numero));
        definir(QStringLiteral("CPT_COMPTE_REF"),
                ColonneCompteNonApplicable(t, 2, RacinesTTC, RacinesInvestissement, RacinesAchatsFranchise,
                                           numero)
                    ? QString()
                    : EditCompteHT->text().trimmed());
        definir(QStringLiteral("TVA_CODE"),
                ColonneCompteNonApplicable(t, 4, RacinesTTC, RacinesInvestissement, RacinesAchatsFranchise,
                                           numero)
                    ? QString()
                    : EditCodeTVA->text().trimmed());
        // The post; a new number is carried to the dependent tables by the base's cascade.
        creation = t.State() == dsInsert;
        if (t.State() == dsEdit || t.State() == dsInsert)
            t.Post();
        if (FaireMajCptHtAuto)
            ExecuterSQL(kCompta, QStringLiteral("UPDATE COMPTE SET CPT_HT_AUTO = %1 WHERE CPT_CODE=%2")
                                     .arg(CptHtAuto ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                                          LitteralTexteJet(numero)));
        bool change = false;
        if (!creation) {
            const auto differe = [this](const char* champ, const QString& origine) {
                return valeur(QLatin1String(champ)) != origine;
            };
            const auto differeBool = [this](const char* champ, bool origine) {
                return booleen(QLatin1String(champ)) != origine;
            };
            change =
                FaireMajCptHtAuto || differe("CPT_CATEG", Origine.CptCateg) ||
                differe("CPT_LIB", Origine.CptLib) || differe("CPT_LETTRABLE", Origine.CptLettrable) ||
                differe("CPT_JNL_CENTR", Origine.CptJnlCentr) || differe("CPT_ACT", Origine.CptAct) ||
                differe("CPT_REGROUP_EC", Origine.CptRegroupEC) || differe("TVA_CODE", Origine.CptTvaCode) ||
                differe("CPT_COMPTE_REF", Origine.CptCompteRef) ||
                differeBool("CPT_INTERDIT_SAISIE", Origine.CptInterditSaisie) ||
                differe("CPT_ANA", Origine.CptAna) || differe("CR_CODE", Origine.CrCode) ||
                differeBool("CPT_INTRA_COMM", Origine.CptIntraComm) ||
                differe("CPT_TYPE_TVA", Origine.CptTypeTVA) ||
                (aColonne(QStringLiteral("CPT_ECR_TYPE")) && differe("CPT_ECR_TYPE", Origine.CptEcrType)) ||
                (aColonne(QStringLiteral("CPT_POSTE_LIB")) &&
                 differe("CPT_POSTE_LIB", Origine.CptPosteLib)) ||
                (aColonne(QStringLiteral("CPT_POSTE_NOTE")) &&
                 differe("CPT_POSTE_NOTE", Origine.CptPosteNote)) ||
                differeBool("CPT_CH_LIBRE1", Origine.CptChampLibre1) ||
                differeBool("CPT_CH_LIBRE2", Origine.CptChampLibre2);
        }
        const bool renumerote = numero != Origine.CptCodeNum;
        if (renumerote || change || creation)
            RafraichirTables({comptes});
        if (RepliquerSurBaseWeb(true)) {
            // The local save stands whatever happens on the web copy: its errors are shown only. The
            // account's statements go as one transaction.
            TEcrituresWeb ecritures(QStringLiteral("Compte %1").arg(numero),
                                    QStringLiteral("Erreur lors de la mise à jour du compte web !"));
            // A renumbering the web copy does not take is kept and sent before the next statement
            // about accounts (the next save no longer knows the old number).
            bool renumerotationEnvoyee = !renumerote;
            try {
                // The renumberings kept from earlier saves first; while the web copy refuses them,
                // this save sends nothing after them.
                const bool webEnRetard = envoyerRenumerotationsWebEnAttente() < 0;
                if (!webEnRetard && !creation) {
                    if (!comptes->Locate(QStringLiteral("CPT_CODE"), numero))
                        throw EGestion(
                            QStringLiteral("Synchro web : Compte \"%1\" non trouvé !").arg(numero));
                    if (!renumerote && !EnregExisteDAL(BaseWebDossierConnectee(), QStringLiteral("COMPTE"),
                                                       QStringLiteral("CPT_CODE"), numero)) {
                        // The web copy lacks the account (its creation there was refused): the
                        // save puts it there now.
                        AjouterCompteWeb(*comptes, numero);
                    } else if (change || renumerote) {
                        // The account's row and its number in the other tables move together.
                        ecritures.Ajouter(requeteCompteWeb(*comptes, Origine.CptCodeNum));
                        if (renumerote)
                            RenumeroterCompteWeb(ecritures, Origine.CptCodeNum, numero);
                    }
                } else if (webEnRetard) {
                    // Nothing more: a creation goes there with the next save of the account.
                } else if (EnregExisteDAL(BaseWebDossierConnectee(), QStringLiteral("COMPTE"),
                                          QStringLiteral("CPT_CODE"), numero)) {
                    _MessageDlg(QStringLiteral("Synchro web : Le Compte \"%1\" existe déjà!").arg(numero),
                                mtWarning, mbOK);
                } else {
                    AjouterCompteWeb(*comptes, numero);
                }
                if (!webEnRetard && comptes->Locate(QStringLiteral("CPT_CODE"), numero) &&
                    !booleenChamp(*comptes, "CPT_HT_AUTO"))
                    CopierAutresComptesHTWeb(ecritures, numero);
                if (!webEnRetard && ecritures.Envoyer())
                    renumerotationEnvoyee = true;
            } catch (const std::exception& e) {
                _MessageDlg(QStringLiteral("Erreur lors de la mise à jour du compte web !\r\n\r\n") +
                                TexteException(e),
                            mtError, mbOK);
            }
            if (!renumerotationEnvoyee)
                noterRenumerotationWeb(Origine.CptCodeNum, numero);
        }
    } catch (const std::exception& e) {
        if (valeur(QStringLiteral("CPT_LIB")).trimmed().isEmpty()) {
            _MessageDlg(QStringLiteral("Le compte doit avoir un intitulé !"), mtWarning, mbOK);
            resultat = 0;
        } else if (EnregExiste(kCompta, QStringLiteral("COMPTE"), QStringLiteral("CPT_CODE"), numero)) {
            _MessageDlg(QStringLiteral("Le compte indiqué existe déjà !"), mtWarning, mbOK);
            resultat = 0;
        } else {
            _MessageDlg(TexteException(e), mtError, mbOK);
            resultat = 2;
        }
    }
    // Follow-up steps, only for an account that was saved.
    if (resultat != 1)
        return resultat;
    if (!creation && categorie(CompteOrigine) != categorie(numero) &&
        EnregExiste(kCompta, QStringLiteral("BALANCE"), QStringLiteral("CPT_CODE"), numero))
        ExecuterSQL(kCompta, QStringLiteral("UPDATE BALANCE SET CPT_CATEG = %1 WHERE CPT_CODE = %2")
                                 .arg(LitteralTexteJet(categorie(numero)), LitteralTexteJet(numero)));
    if (categorie(numero) == u"G" && ModificationUnite)
        enregistrerUnites(numero);
    if (!creation && numero != Origine.CptCodeNum)
        RafraichirTables({DataModuleBDDCompta().TableLIGNE_ECRITURE(), DataModuleBDDCompta().TableARCHIVAGE(),
                          DataModuleBDDCompta().TableARCHIVAGE_NOTES()});
    if (CompteAnalytiquePossible(numero) && CompteAnalytique && !CheckBoxGestionAnalytique->isChecked() &&
        Origine.CptAna == kOui)
        supprimerAnalytique(numero);
    if (SupprimerChampsLibres)
        viderChampsLibres(numero);
    return resultat;
}

void TFormModifCompte::enregistrerUnites(const QString& Numero) {
    ExecuterSQL(
        kCompta,
        QStringLiteral("DELETE * FROM UNITE_COMPTE WHERE CPT_CODE = %1").arg(LitteralTexteJet(Numero)));
    if (!RadioButtonQuantiteOui->isChecked() || Unites().IsEmpty())
        return;
    const auto coche = [](QTableWidget* g, int i) {
        return g->item(i, 0) && g->item(i, 0)->text() == u"Y" && g->item(i, 1);
    };
    const int lignes = std::max(StringGridQuantite1->rowCount(), StringGridQuantite2->rowCount());
    for (int i = 0; i < lignes; ++i)
        for (int grille : {1, 2}) {
            QTableWidget* g = grille == 1 ? StringGridQuantite1 : StringGridQuantite2;
            if (i < g->rowCount() && coche(g, i))
                ExecuterSQL(
                    kCompta,
                    QStringLiteral(
                        "INSERT INTO UNITE_COMPTE (CPT_CODE, UN_CODE, UC_NUM_QTE) VALUES (%1, %2, %3)")
                        .arg(LitteralTexteJet(Numero), LitteralTexteJet(g->item(i, 1)->text()),
                             QString::number(grille)));
        }
}

void TFormModifCompte::supprimerAnalytique(const QString& Numero) {
    TAttente attente(this);
    attente.SetTitre(QStringLiteral("Patientez"));
    attente.SetTexte(QStringLiteral("Suppression de l'anlaytique sur le compte %1").arg(Numero));
    attente.SurTraitement = [&Numero](QObject*) {
        ExecuterSQL(
            kCompta,
            QStringLiteral("DELETE ANALYTIQUE.* FROM LIGNE_ECRITURE INNER JOIN ANALYTIQUE ON "
                           "LIGNE_ECRITURE.LE_CODE = ANALYTIQUE.LE_CODE WHERE LIGNE_ECRITURE.CPT_CODE =%1")
                .arg(LitteralTexteJet(Numero)));
        if (RepliquerSurBaseWeb(true))
            EnvoyerSurBaseWeb(
                QStringLiteral("Analytique du compte %1").arg(Numero),
                QStringLiteral(
                    "delete analytique from ligne_ecriture inner join analytique on "
                    "ligne_ecriture.le_code = analytique.le_code where (ligne_ecriture.cpt_code = %1)")
                    .arg(web(Numero)));
    };
    attente.Executer();
}

void TFormModifCompte::viderChampsLibres(const QString& Numero) {
    TBlocTransactionnel bloc(DataModuleBDDCompta().DatabaseD_COMPTA);
    for (int n : {1, 2}) {
        if ((n == 1 ? CheckBoxChampLibre1 : CheckBoxChampLibre2)->isChecked())
            continue;
        ExecuterSQL(
            kCompta,
            QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_CHAMP_LIBRE%1 = \"\" WHERE LE_CHAMP_LIBRE%1 <> \"\" "
                           "AND CPT_CODE = %2")
                .arg(n)
                .arg(LitteralTexteJet(Numero)));
        ExecuterSQL(kCompta, QStringLiteral("UPDATE HISTO_LIGNE_ECRITURE SET HLE_CHAMP_LIBRE%1 = \"\" WHERE "
                                            "HLE_CHAMP_LIBRE%1 <> \"\" AND CPT_CODE = %2")
                                 .arg(n)
                                 .arg(LitteralTexteJet(Numero)));
    }
    bloc.Valider();
}
