/*
 * Maintains, for one account, its list of pre-tax accounts in AUTRE_COMPTE_HT, shown by frequency
 * of use or in an order set by the user. ChargerCompte prepares the labels and the frequency
 * total, renumbers the order, then opens the table filtered on the account; the calculated columns
 * depend on those first two. Each button writes to the base at once, through the table or by SQL
 * followed by a refresh, so closing the dialog has nothing left to save. A deletion or a reset is
 * also sent to the web base when replication applies.
 */
#include "accounting/accounts/F_AutreCompteHT.h"
#include "accounting/accounts/U_BoutonsFiche.h"
#include "accounting/accounts/U_CompteurHT.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "environment/donnees/D_BDDCompta.h"
#include "foundation/fenetres/U_AideEnLigne.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Monnaie.h"
#include "platform/dataset/TModeleDataSet.h"

#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Neither name is a column of AUTRE_COMPTE_HT: in that table both are calculated fields filled by
// CalculerChamps. CPT_LIB is a real column only in the COMPTE query used by the chooser.
const QString kPourcentage = QStringLiteral("Pourcentage");
const QString kLibelleCompteHT = QStringLiteral("CPT_LIB");
} // namespace

// Texts for the web base are quoted by TexteWeb, while statements for the dossier base use
// LitteralTexteJet; the two must not be swapped, as each goes with its own database.
QString RequeteSuppressionAutresComptesHTWeb(const QString& Compte) {
    return QStringLiteral("delete from autre_compte_ht where cpt_code = %1").arg(TexteWeb(Compte));
}

// Does not check whether the dossier is replicated: the caller decides that first, as
// Reinitialiser does with RepliquerSurBaseWeb.
void SupprimerAutresComptesHTWeb(const QString& Compte) {
    EnvoyerSurBaseWeb(QStringLiteral("Autres comptes hors taxe du compte %1").arg(Compte),
                      RequeteSuppressionAutresComptesHTWeb(Compte));
}

// Builds the controls, the filtered table and the chooser's query without opening either data set.
// ChargerCompte must run before the dialog has anything to show.
TFormAutreCompteHT::TFormAutreCompteHT(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormAutreCompteHT"));
    setWindowTitle(QStringLiteral("Multi hors-taxe pour la saisie comptable"));

    LabelCptCode = new QLabel(this);
    LabelCptCode->setObjectName(QStringLiteral("LabelCptCode"));
    QFont gras = LabelCptCode->font();
    gras.setBold(true);
    LabelCptCode->setFont(gras);
    LabelCptLib = new QLabel(this);
    LabelCptLib->setObjectName(QStringLiteral("LabelCptLib"));

    RadioGroupPresentationcomptes = new QGroupBox(QStringLiteral("Présenter les comptes hors taxe "), this);
    RadioGroupPresentationcomptes->setObjectName(QStringLiteral("RadioGroupPresentationcomptes"));
    RadioButtonFrequence =
        new QRadioButton(QStringLiteral("Par ordre de fréquence d'utilisation (mode automatique)"),
                         RadioGroupPresentationcomptes);
    RadioButtonManuel =
        new QRadioButton(QStringLiteral("Dans un ordre  défini par l'utilisateur (mode manuel) "),
                         RadioGroupPresentationcomptes);
    auto* lr = new QVBoxLayout(RadioGroupPresentationcomptes);
    lr->addWidget(RadioButtonFrequence);
    lr->addWidget(RadioButtonManuel);
    ContexteAutreCompteHT = new TContexte(this);
    ContexteAutreCompteHT->setObjectName(QStringLiteral("ContexteAutreCompteHT"));

    // The list of one account, opened by the dialog itself (tag -1).
    TableAutreCompteHT = new TZuvTable(this);
    TableAutreCompteHT->setObjectName(QStringLiteral("TableAutreCompteHT"));
    TableAutreCompteHT->setProperty("Tag", -1);
    TableAutreCompteHT->SetDatabaseName(kDCompta);
    TableAutreCompteHT->SetTableName(QStringLiteral("AUTRE_COMPTE_HT"));
    TableAutreCompteHT->CreerChamp(QStringLiteral("CPT_CODE"), ftString, 13);
    TField* achCpt = TableAutreCompteHT->CreerChamp(kAchCptCode, ftString, 13);
    TField* frequence = TableAutreCompteHT->CreerChamp(kAchFrequence, ftInteger);
    TField* ordre = TableAutreCompteHT->CreerChamp(kAchOrdre, ftInteger);
    // Grid columns in field order: account, label, percentage.
    TField* cptLib = TableAutreCompteHT->CreerChamp(kLibelleCompteHT, ftString, 50, fkCalculated);
    TField* pourcentage = TableAutreCompteHT->CreerChamp(kPourcentage, ftCurrency, 0, fkCalculated);
    TableAutreCompteHT->FieldByName(QStringLiteral("CPT_CODE"))->Visible = false;
    achCpt->SetDisplayLabel(QStringLiteral("Compte HT"));
    cptLib->SetDisplayLabel(QStringLiteral("Intitulé"));
    pourcentage->SetDisplayLabel(QStringLiteral("Fréquence (%)"));
    frequence->SetDisplayLabel(QStringLiteral("Fréquence"));
    frequence->Visible = false;
    ordre->SetDisplayLabel(QStringLiteral("Ordre"));
    ordre->Visible = false;
    // Filtering is switched on before any filter text exists. ChargerCompte sets the text before
    // it opens the table, so the rows of other accounts do not come into view.
    TableAutreCompteHT->SetFiltered(true);
    // Runs for the table's rows whenever their calculated fields are needed, and reads LstIntitule
    // and SommeFrequence; both must therefore be up to date before the table is opened or
    // refreshed.
    TableAutreCompteHT->OnCalcFields = [this](TMemDataSet*) { CalculerChamps(); };
    // The arrows depend on the current row, so they are re-evaluated each time the cursor moves.
    TableAutreCompteHT->AfterScroll = [this](TMemDataSet*) { EtatDeplacement(); };
    DataSourceAutreCompteHT = new TModeleDataSet(TableAutreCompteHT, this);
    DataSourceAutreCompteHT->setObjectName(QStringLiteral("DataSourceAutreCompteHT"));

    DBGridAutreCompteHT = new TDBGrid(this);
    DBGridAutreCompteHT->setObjectName(QStringLiteral("DBGridAutreCompteHT"));
    DBGridAutreCompteHT->setModel(DataSourceAutreCompteHT);
    DataSourceAutreCompteHT->AttacherVue(DBGridAutreCompteHT);
    DBGridAutreCompteHT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridAutreCompteHT->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridAutreCompteHT->installEventFilter(this);
    // Column numbers count visible fields only. CPT_CODE, the frequency and the order are hidden,
    // so 0 is the account, 1 its label and 2 the percentage; showing one of the hidden fields
    // would shift these widths.
    DBGridAutreCompteHT->setColumnWidth(0, 90);
    DBGridAutreCompteHT->setColumnWidth(1, 292);
    DBGridAutreCompteHT->setColumnWidth(2, 75);

    QueryCOMPTE_HT = new TZuvQuery(this);
    QueryCOMPTE_HT->setObjectName(QStringLiteral("QueryCOMPTE_HT"));
    QueryCOMPTE_HT->SetDatabaseName(kDCompta);
    TField* code = QueryCOMPTE_HT->CreerChamp(QStringLiteral("CPT_CODE"), ftString, 13);
    code->SetDisplayLabel(QStringLiteral("N° de compte"));
    code->SetDisplayWidth(16);
    TField* lib = QueryCOMPTE_HT->CreerChamp(kLibelleCompteHT, ftString, 50);
    lib->SetDisplayLabel(QStringLiteral("Libellé"));
    lib->SetDisplayWidth(38);
    // The chooser offers accounts beginning with 6 or 7 only. The text is just stored here;
    // Ajouter opens the query the first time it is needed.
    QueryCOMPTE_HT->SetSQL(QStringLiteral(
        "SELECT CPT_CODE, CPT_LIB FROM COMPTE WHERE CPT_CODE LIKE \"6*\" OR CPT_CODE LIKE  \"7*\";"));
    DataSourceCOMPTE_HT = new TModeleDataSet(QueryCOMPTE_HT, this);
    DataSourceCOMPTE_HT->setObjectName(QStringLiteral("DataSourceCOMPTE_HT"));
    ChoixEnregCOMPTE_HT = new TChoixEnreg(this);
    ChoixEnregCOMPTE_HT->setObjectName(QStringLiteral("ChoixEnregCOMPTE_HT"));
    ChoixEnregCOMPTE_HT->DataSource = QueryCOMPTE_HT;

    XPBitBtnHaut = CreerBoutonFiche(this, "XPBitBtnHaut", QStringLiteral("▲"));
    XPBitBtnBas = CreerBoutonFiche(this, "XPBitBtnBas", QStringLiteral("▼"));
    XPBitBtnHaut->setEnabled(false);
    XPBitBtnBas->setEnabled(false);
    XPBitBtnSupprimer =
        CreerBoutonFiche(this, "XPBitBtnSupprimer", QString(), QStringLiteral("Supprimer le compte HT"));
    XPBitBtnAjouter =
        CreerBoutonFiche(this, "XPBitBtnAjouter", QString(), QStringLiteral("Ajouter un compte HT"));
    XPBitBtnRaz = CreerBoutonFiche(this, "XPBitBtnRaz",
                                   QStringLiteral("Réinitialisation de la liste des comptes HT..."));
    XPBitBtnFermer = CreerBoutonFiche(this, "XPBitBtnFermer", QStringLiteral("&Fermer"));
    XPBitBtnFermer->setDefault(true);

    auto* l = new QVBoxLayout(this);
    auto* entete = new QHBoxLayout;
    entete->addWidget(LabelCptCode);
    entete->addWidget(LabelCptLib, 1);
    l->addLayout(entete);
    auto* mode = new QHBoxLayout;
    mode->addWidget(RadioGroupPresentationcomptes, 1);
    mode->addWidget(ContexteAutreCompteHT);
    l->addLayout(mode);
    auto* grille = new QHBoxLayout;
    grille->addWidget(DBGridAutreCompteHT, 1);
    auto* fleches = new QVBoxLayout;
    fleches->addWidget(XPBitBtnHaut);
    fleches->addWidget(XPBitBtnBas);
    fleches->addWidget(XPBitBtnAjouter);
    fleches->addWidget(XPBitBtnSupprimer);
    fleches->addStretch();
    grille->addLayout(fleches);
    l->addLayout(grille);
    auto* bas = new QHBoxLayout;
    bas->addWidget(XPBitBtnRaz);
    bas->addStretch();
    bas->addWidget(XPBitBtnFermer);
    l->addLayout(bas);
    setFixedSize(560, 400);
    Cataloguer();

    // One connection covers both radio buttons: they share a group box and exclude each other, so
    // this one toggles whichever is clicked. The signal also fires when the code sets the button,
    // hence the clicActif_ test, which ignores it while ChargerCompte is at work.
    connect(RadioButtonFrequence, &QRadioButton::toggled, this, [this] {
        if (!clicActif_)
            return;
        // Accounts are added by hand only in manual mode, so the button disappears in automatic
        // mode.
        XPBitBtnAjouter->setVisible(!CptHtAuto());
        ChoisirIndex();
    });
    connect(XPBitBtnHaut, &QPushButton::clicked, this, [this] { Deplacer(true); });
    connect(XPBitBtnBas, &QPushButton::clicked, this, [this] { Deplacer(false); });
    connect(XPBitBtnAjouter, &QPushButton::clicked, this, [this] { Ajouter(); });
    connect(XPBitBtnSupprimer, &QPushButton::clicked, this, [this] { SupprimerCompte(); });
    connect(XPBitBtnRaz, &QPushButton::clicked, this, [this] { Reinitialiser(); });
    connect(XPBitBtnFermer, &QPushButton::clicked, this, [this] { done(mrOk); });
}

TFormAutreCompteHT::~TFormAutreCompteHT() = default;

// The label is the only place where the account code is kept. Every filter and SQL statement reads
// it back from there, so the label must show the bare code, with no prefix or formatting.
QString TFormAutreCompteHT::Compte() const {
    return LabelCptCode->text();
}

// The mode is held by the radio button alone; the methods here save it nowhere, and it starts from
// the Auto value given at loading.
bool TFormAutreCompteHT::CptHtAuto() const {
    return RadioButtonFrequence->isChecked();
}

void TFormAutreCompteHT::AfficherFeuille(const QString& Compte, const QString& Libelle, bool Auto) {
    ChargerCompte(Compte, Libelle, Auto);
    exec();
}

// Prepares the dialog for one account. The steps follow a fixed order: label, pre-tax account
// names, frequency total, mode, renumbering, and only then the table.
void TFormAutreCompteHT::ChargerCompte(const QString& CompteAff, const QString& Libelle, bool Auto) {
    LabelCptCode->setText(CompteAff);
    LabelCptLib->setText(Libelle);
    // Compte() reads the label, so the key can be built only after the label has received the new
    // code.
    const QString cle = LitteralTexteJet(Compte());
    LstIntitule.clear();
    {
        // The RIGHT JOIN keeps each account of the list even when COMPTE has no row for it; an
        // inner join would drop it. The result becomes a code-to-label map, which saves
        // CalculerChamps a query per row.
        auto q = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT AUTRE_COMPTE_HT.ACH_CPT_CODE, COMPTE.CPT_LIB FROM COMPTE "
                                     "RIGHT JOIN AUTRE_COMPTE_HT ON COMPTE.CPT_CODE = "
                                     "AUTRE_COMPTE_HT.ACH_CPT_CODE WHERE AUTRE_COMPTE_HT.CPT_CODE=%1 "
                                     "ORDER BY ACH_CPT_CODE ")
                          .arg(cle));
        for (; !q->Eof(); q->Next())
            LstIntitule.insert(q->Fields(0)->AsString(), q->Fields(1)->AsString());
    }
    {
        // The total covers all rows of this account and is the divisor of the percentage column.
        auto q = CreerObjetRequete(
            kDCompta,
            QStringLiteral("SELECT SUM(ACH_FREQUENCE) as SOMME FROM AUTRE_COMPTE_HT WHERE CPT_CODE = %1")
                .arg(cle));
        SommeFrequence = q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
    }
    // Checking a radio button below may emit toggled. The handler would then choose an index on a
    // table that may still hold the previous account, so it is muted until the new table is ready.
    clicActif_ = false;
    (Auto ? RadioButtonFrequence : RadioButtonManuel)->setChecked(true);
    // Set explicitly because the handler is muted here, and because no signal is emitted at all
    // when the mode is the same as last time.
    XPBitBtnAjouter->setVisible(!Auto);
    // The manual order renumbered 1, 2, 3 ...; in automatic mode it becomes the frequency order.
    {
        auto q = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT ACH_ORDRE, ACH_CPT_CODE, CPT_CODE FROM AUTRE_COMPTE_HT WHERE "
                                     "CPT_CODE = %1 ORDER BY CPT_CODE, %2")
                          .arg(cle, Auto ? QStringLiteral("ACH_FREQUENCE DESC, ACH_CPT_CODE")
                                         : QStringLiteral("ACH_ORDRE, ACH_CPT_CODE")));
        // The codes are collected and the query released before any update, because the updates
        // change the very column that the manual mode sorts on.
        QStringList comptes;
        for (; !q->Eof(); q->Next())
            comptes << q->Fields(1)->AsString();
        q.reset();
        // Manual orders 2, 5 and 5 for accounts 601, 602 and 604 become 1, 2 and 3, the tie being
        // settled by account code. In automatic mode, frequencies 4, 9 and 4 give 602 order 1, 601
        // order 2 and 604 order 3. Distinct orders matter to Deplacer: exchanging two equal
        // numbers would move nothing.
        int ordre = 0;
        for (const QString& c : comptes)
            ExecuterSQL(kDCompta,
                        QStringLiteral("UPDATE AUTRE_COMPTE_HT SET ACH_ORDRE = %1 WHERE (CPT_CODE = %2) AND "
                                       "(ACH_CPT_CODE = %3)")
                            .arg(++ordre)
                            .arg(cle, LitteralTexteJet(c)));
    }
    // The table's indexes come from the base's structure: it takes its index once open.
    TableAutreCompteHT->Close();
    // The table is closed while its filter changes, and reopening it after the updates above makes
    // it read the new order numbers.
    TableAutreCompteHT->SetFilter(QStringLiteral("CPT_CODE = %1").arg(LitteralTexteSQL(Compte())));
    TableAutreCompteHT->Open();
    ChoisirIndex();
    TableAutreCompteHT->First();
    // Clicks on the mode are obeyed again only now that the table is open, on its index and at its
    // first row.
    clicActif_ = true;
    ContexteAutreCompteHT->setToolTip(QStringLiteral(
        "La liste des comptes HT est créé pour les dossiers utilisant la gestion automatique de la TVA, et "
        "uniquement en création d'écriture sur les journaux de type achat et vente en mode pièce.\r\nSi "
        "vous décochez cette option utiliser les flèches pour paramétrer l'ordre de présentation."));
    EtatBoutons();
    EtatDeplacement();
}

// Changing the mode only changes the index that sorts the rows; no order number is rewritten until
// the account is next loaded. Nothing happens while the table is closed or when the index is
// already the right one.
void TFormAutreCompteHT::ChoisirIndex() {
    const QString index = CptHtAuto() ? TGestionCompteurHT::IndexFrequence : TGestionCompteurHT::IndexOrdre;
    if (!TableAutreCompteHT->Active() || TableAutreCompteHT->IndexName() == index)
        return;
    TableAutreCompteHT->SetIndexName(index);
    // The current row may now be first or last in the new sort, and the arrows are for manual mode
    // only, so their state is worked out again.
    EtatDeplacement();
}

void TFormAutreCompteHT::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    EtatBoutons();
}

// The Delete key is swallowed before the grid sees it. A row can then be removed only through the
// button, which asks for confirmation and passes the deletion on to the web base.
bool TFormAutreCompteHT::eventFilter(QObject* o, QEvent* e) {
    if (o == DBGridAutreCompteHT && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete)
        return true;
    return TFicheBDD::eventFilter(o, e);
}

// Deleting and resetting need at least one row; the state is refreshed after loading, showing,
// adding, deleting and resetting.
void TFormAutreCompteHT::EtatBoutons() {
    const bool lignes = TableAutreCompteHT->Active() && NbEnregTable(*TableAutreCompteHT) > 0;
    XPBitBtnSupprimer->setEnabled(lignes);
    XPBitBtnRaz->setEnabled(lignes);
}

// The arrows stay off in automatic mode, where the rank follows from the frequency, and at the end
// of the list the cursor has reached. Deplacer makes its own check for a missing neighbour.
void TFormAutreCompteHT::EtatDeplacement() {
    const bool manuel = !CptHtAuto() && TableAutreCompteHT->Active();
    XPBitBtnHaut->setEnabled(manuel && !TableAutreCompteHT->Bof());
    XPBitBtnBas->setEnabled(manuel && !TableAutreCompteHT->Eof());
}

// Fills the two calculated columns of the current row. With a total of 8, a frequency of 3 gives 3
// * 100.0 / 8 = 37.5; the 100.0 forces floating-point division, where integers would lose the
// fraction.
void TFormAutreCompteHT::CalculerChamps() {
    TMemDataSet& t = *TableAutreCompteHT;
    Monnaie pourcentage;
    // Guards the division: an account whose pre-tax accounts have not been used yet has a total of
    // 0.
    if (SommeFrequence >= 1)
        pourcentage = Monnaie::depuisDouble(
            t.FieldByName(kAchFrequence)->AsInteger() * 100.0 / SommeFrequence, Arrondi::AuPlusProchePair);
    t.FieldByName(kPourcentage)->SetAsCurrency(pourcentage);
    t.FieldByName(kLibelleCompteHT)->SetAsString(LstIntitule.value(t.FieldByName(kAchCptCode)->AsString()));
}

// Moves an account one place by exchanging its order number with its neighbour's. If 601 has order
// 2 and 602 above it has order 1, moving 601 up writes 2 to 602 and 1 to 601; the other rows keep
// their numbers.
void TFormAutreCompteHT::Deplacer(bool VersLeHaut) {
    TMemDataSet& t = *TableAutreCompteHT;
    if (!t.Active() || t.IsEmpty())
        return;
    const int ordre = t.FieldByName(kAchOrdre)->AsInteger();
    const QString compte = t.FieldByName(kAchCptCode)->AsString();
    VersLeHaut ? t.Prior() : t.Next();
    const int ordreVoisin = t.FieldByName(kAchOrdre)->AsInteger();
    const QString voisin = t.FieldByName(kAchCptCode)->AsString();
    // Still on the same account after the step means there was no neighbour on that side, so there
    // is nothing to exchange.
    if (voisin == compte)
        return;
    // The cursor goes back to the account being moved before the refresh, so that it does not stay
    // on the neighbour.
    VersLeHaut ? t.Next() : t.Prior();
    const QString cle = LitteralTexteJet(Compte());
    // Both columns are in the condition because the same pre-tax account may be listed under
    // several accounts, each with its own order.
    const auto changer = [&](const QString& c, int o) {
        ExecuterSQL(kDCompta,
                    QStringLiteral(
                        "UPDATE AUTRE_COMPTE_HT SET ACH_ORDRE=%1 WHERE (ACH_CPT_CODE=%2) AND (CPT_CODE=%3) ")
                        .arg(o)
                        .arg(LitteralTexteJet(c), cle));
    };
    changer(voisin, ordre);
    changer(compte, ordreVoisin);
    // The updates went straight to the base by SQL, so the open table must be refreshed to show
    // the new order.
    RafraichirTables({TableAutreCompteHT});
    EtatDeplacement();
}

void TFormAutreCompteHT::Ajouter() {
    // The query is opened at the first use and left open for the following ones.
    if (!QueryCOMPTE_HT->Active())
        QueryCOMPTE_HT->Open();
    if (ChoixEnregCOMPTE_HT->Executer())
        AjouterCompte(QueryCOMPTE_HT->FieldByName(QStringLiteral("CPT_CODE"))->AsString(),
                      QueryCOMPTE_HT->FieldByName(kLibelleCompteHT)->AsString());
}

// Appends an account with frequency 0, so the total used for the percentages stays correct without
// being recomputed.
void TFormAutreCompteHT::AjouterCompte(const QString& Choisi, const QString& Libelle) {
    TZuvTable& t = *TableAutreCompteHT;
    // The new order is the highest one plus 1, not the number of rows, because deletions leave
    // gaps: with orders 1 and 3 left, the new account gets 4, whereas the row count plus 1 would
    // give a second 3.
    int ordre = 0;
    for (t.First(); !t.Eof(); t.Next())
        ordre = std::max(ordre, t.FieldByName(kAchOrdre)->AsInteger());
    // An account already in the list is not added twice; the method ends with no message.
    if (t.Locate(kAchCptCode, Choisi))
        return;
    AjouterEnreg(t, -1);
    // The link to the account is set by hand, since the filter only selects rows and does not fill
    // the field; without it the new row would not belong to this list.
    t.FieldByName(QStringLiteral("CPT_CODE"))->SetAsString(Compte());
    t.FieldByName(kAchCptCode)->SetAsString(Choisi);
    t.FieldByName(kAchFrequence)->SetAsInteger(0);
    t.FieldByName(kAchOrdre)->SetAsInteger(ordre + 1);
    // The label enters the map before the row is posted, so that the calculated label column can
    // find it.
    LstIntitule.insert(Choisi, Libelle);
    t.Post();
    EtatBoutons();
}

void TFormAutreCompteHT::SupprimerCompte() {
    TZuvTable& t = *TableAutreCompteHT;
    if (!t.Active() || t.IsEmpty()) {
        _MessageDlg(QStringLiteral("Aucun compte à supprimer"), mtInformation, mbOK);
        return;
    }
    // The code is read before the deletion, because afterwards the cursor is on another row, and
    // the web statement still needs it.
    const QString autre = t.FieldByName(kAchCptCode)->AsString();
    // A false result ends the method here, so the web base receives no deletion that was not made
    // locally. The gap left in the order numbers closes at the next ChargerCompte.
    if (!Supprimer(&t, QStringLiteral("Etes-vous sûr de vouloir supprimer le compte \"%1\" ?").arg(autre)))
        return;
    EtatBoutons();
    EtatDeplacement();
    if (RepliquerSurBaseWeb(true))
        EnvoyerSurBaseWeb(
            QStringLiteral("Autres comptes hors taxe du compte %1").arg(Compte()),
            QStringLiteral("delete from autre_compte_ht where (cpt_code=%1) and (ach_cpt_code=%2)")
                .arg(TexteWeb(Compte()), TexteWeb(autre)));
}

// Empties the whole list of the account. The replication test comes first because it decides both
// the wording of the question and, at the end, whether the web base is emptied as well.
void TFormAutreCompteHT::Reinitialiser() {
    TZuvTable& t = *TableAutreCompteHT;
    if (!t.Active() || t.IsEmpty()) {
        _MessageDlg(QStringLiteral("Aucun compte à supprimer"), mtInformation, mbOK);
        return;
    }
    const bool web = RepliquerSurBaseWeb(true);
    QString question =
        QStringLiteral("Etes-vous sûr de vouloir supprimer les comptes HT pour le compte \"%1\" ?")
            .arg(Compte());
    if (web)
        question +=
            QStringLiteral("\r\nCette opération sera également appliquée au dossier i-Ordane Vantor.");
    // The default answer is No, and anything other than Yes leaves both bases untouched.
    if (_MessageDlg(question, mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
        return;
    // The total goes to 0 along with the rows it summed, and before the refresh that may
    // recalculate the percentages.
    SommeFrequence = 0;
    ExecuterSQL(
        kDCompta,
        QStringLiteral("DELETE * FROM AUTRE_COMPTE_HT WHERE CPT_CODE = %1").arg(LitteralTexteJet(Compte())));
    RafraichirTables({TableAutreCompteHT});
    EtatBoutons();
    EtatDeplacement();
    // The web rows are deleted only after the local deletion has gone through: an exception there
    // leaves the method before this point.
    if (web)
        SupprimerAutresComptesHTWeb(Compte());
}
