/*
 * Creates or modifies one account row of the caller's table in a modal window.
 * TModifCompte::Executer prepares that window, whose first showEvent runs Ouvrir, which loads the
 * options and ends in RafraichirTout. A changed value goes through ecrire or ecrireBooleen into
 * the row, then through champModifie, which refreshes the parts depending on that column. The
 * rafraichir methods choose the visible tabs and groups from the account number, the row and the
 * dossier options. OK and the moves to another account both pass through ValiderCompte, whose
 * rules call EnregistrerCompte back to save. Numero() is the typed number, which can differ from
 * CPT_CODE until the save.
 */
#include "accounting/accounts/F_ModifCompte.h"

#include "accounting/accounts/F_GestionRegroupementPC.h"
#include "accounting/accounts/F_Unite.h"
#include "accounting/accounts/U_Analytique.h"
#include "accounting/accounts/U_EditCompte.h"
#include "accounting/accounts/U_EditCompteRegles.h"
#include "accounting/accounts/U_LiaisonChamps.h"
#include "accounting/accounts/U_ModifCompteRegles.h"
#include "accounting/accounts/U_UtilsTVA.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/theme/mdBUTTONS.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

namespace {
const QString kOui = QStringLiteral("O");
const QString kNon = QStringLiteral("N");

// A column of a parameter table of the data module; null when the table or the column is missing.
QVariant valeurParametre(TZuvTable* table, const char* colonne) {
    // A closed or empty table gives an invalid QVariant, which the readers turn into false or an
    // empty text: a parameter that cannot be read counts as an option switched off.
    if (!table || !table->Active() || table->IsEmpty())
        return {};
    const TField* f = table->FindField(QLatin1String(colonne));
    return f ? f->Value() : QVariant();
}
bool optionDossier(const char* colonne) {
    return valeurParametre(DataModuleBDDCompta().TablePARAMETRE(), colonne).toBool();
}
QVariant parametreSaisie(const char* colonne) {
    return valeurParametre(DataModuleBDDCompta().TablePARAMETRE_SAISIE(), colonne);
}

// A new account's Yes/No columns start false: the dossier base refuses them empty, and the
// record may come from a bare append (the account-number check adds it with its number alone).
void booleensNouveauCompte(TMemDataSet& Table) {
    // Only a row being inserted is filled; an existing account keeps its empty values.
    if (Table.State() != dsInsert)
        return;
    // Calculated fields are skipped because they are not stored, and a value already set is kept.
    for (int i = 0; i < Table.FieldCount(); ++i)
        if (TField* f = Table.Fields(i); f->DataType() == ftBoolean && !f->Calcule() && f->IsNull())
            f->SetAsBoolean(false);
}

} // namespace

// ---- TModifCompte

TModifCompte::TModifCompte(QObject* Owner) : QObject(Owner) {}

// The right is checked here, once, for the current user and dossier. Without it the pointer stays
// null, and Executer passes that null on to the window.
void TModifCompte::SetFicheModifMasques(TFormChoixEnreg* Fiche) {
    ficheModifMasques_ = Fiche && AccesFonctionAutorise(CodeCollaborateurCourant(), QStringLiteral("CETY"),
                                                        CodeDossierCourant())
                             ? Fiche
                             : nullptr;
}

// Without a table nothing is done and the result is false. In macro mode no window is shown: the
// row receives its defaults, is left unposted for the caller, and the result is true. Otherwise
// the result is true only when the window ended with OK.
bool TModifCompte::Executer() {
    if (!TableCompte)
        return false;
    if (EstModeMacro()) {
        // The row must be in an edit state before a field is set. The Boolean defaults that follow
        // act only if that state is an insertion.
        ModeEdition(*TableCompte);
        booleensNouveauCompte(*TableCompte);
        TableCompte->FieldByName(QStringLiteral("CPT_LETTRABLE"))->SetAsString(LettrableParDefaut(CptCode));
        return true;
    }
    std::unique_ptr<TFormModifCompte> f(new TFormModifCompte(nullptr));
    f->SetTableCompte(TableCompte);
    f->ModifNum = ModifNum;
    f->FicheModifMasques = ficheModifMasques_;
    // Without a window to centre on, the position is worked out here from the primary screen; with
    // no screen at all, the window keeps its default place.
    if (CentrerSurForm) {
        f->CentrerSurFenetre = CentrerSurForm;
    } else if (QScreen* ecran = QGuiApplication::primaryScreen()) {
        // Centred at its own size (the screen keeps it inside when it is shown).
        f->adjustSize();
        QRect r = f->frameGeometry();
        r.moveCenter(ecran->availableGeometry().center());
        f->move(r.topLeft());
    }
    const bool ok = f->exec() == mrOk;
    // The number is copied while the window still exists, since it is destroyed on return. After a
    // cancel CptCode keeps its former value.
    if (ok)
        CptCode = f->Numero();
    return ok;
}

TFormModifCompte::~TFormModifCompte() = default;

// Work started by an event goes through ExecuterTacheFenetre, because Qt does not support an
// exception leaving an event handler.
void TFormModifCompte::commande(const std::function<void()>& f) {
    std::exception_ptr etrangere;
    ExecuterTacheFenetre(f, {}, etrangere);
}

// ---- Table access

void TFormModifCompte::SetTableCompte(TZuvTable* Table) {
    // Both must point to the same table: the window writes through tableCompte_, and Liaison shows
    // the result in the bound controls.
    tableCompte_ = Table;
    Liaison->SetDataSet(Table);
}

// The answer comes from the row's state as Ouvrir saw it, not from its present state, so it holds
// even after the row has been posted or put in edit again.
bool TFormModifCompte::Creation() const {
    return tableCompte_ && creation_;
}

QString TFormModifCompte::Numero() const {
    return EditCompte->text().trimmed();
}

// A missing table, a closed one or an unknown column gives an empty text, so optional columns can
// be read without a test beforehand.
QString TFormModifCompte::valeur(const QString& Champ) const {
    if (!tableCompte_ || !tableCompte_->Active())
        return QString();
    const TField* f = tableCompte_->FindField(Champ);
    return f ? f->AsString() : QString();
}

// A column that does not exist reads as false.
bool TFormModifCompte::booleen(const QString& Champ) const {
    const TField* f = tableCompte_ && tableCompte_->Active() ? tableCompte_->FindField(Champ) : nullptr;
    return f && f->AsBoolean();
}

// Used for columns that some bases lack, such as CPT_ECR_TYPE or CPT_LIB1: the matching group or
// tab is then hidden.
bool TFormModifCompte::aColonne(const QString& Champ) const {
    return tableCompte_ && tableCompte_->FindField(Champ) != nullptr;
}

// The dependent parts are refreshed only when definir hands back a field. champModifie may call
// this method again for other columns, so a new branch there must not write back, through here,
// the column it reacts to.
void TFormModifCompte::ecrire(const QString& Champ, const QString& Valeur) {
    if (TField* f = definir(Champ, Valeur))
        champModifie(f);
}

TField* TFormModifCompte::definir(const QString& Champ, const QString& Valeur) {
    return tableCompte_ ? DefinirColonneCompte(*tableCompte_, Champ, Valeur) : nullptr;
}

void TFormModifCompte::ecrireBooleen(const QString& Champ, bool Valeur) {
    TField* f = tableCompte_ ? tableCompte_->FindField(Champ) : nullptr;
    // An equal value returns before the row is put in edit, so showing or confirming it does not
    // make the row pending. An empty column is not equal to false: null with Valeur false is
    // written, false with Valeur false is not.
    if (!f || (!f->IsNull() && f->AsBoolean() == Valeur))
        return;
    ::ModeEdition(*tableCompte_);
    f->SetAsBoolean(Valeur);
    champModifie(f);
}

// Dispatches on the column name. A column without a branch only updates the title, outside
// creation, and the bound controls.
void TFormModifCompte::champModifie(TField* Champ) {
    const QString& nom = Champ->FieldName();
    if (nom == u"CPT_INTRA_COMM") {
        rafraichirTVA();
    } else if (nom == u"CPT_NIV_REL" || nom == u"CPT_SEUIL_REL") {
        rafraichirRelance();
        // The reminder tab is brought to the front only if rafraichirRelance has just left it
        // visible.
        if (PageControlCompte->isTabVisible(PageControlCompte->indexOf(TabSheetRelance)))
            PageControlCompte->setCurrentWidget(TabSheetRelance);
    } else if (nom == u"CPT_LETTRABLE") {
        // An account with a value in CPT_DER_LET cannot become "N". The "O" is put back directly
        // on the field, without another pass through ecrire, and the refresh below shows it again
        // in the controls.
        if (Champ->AsString() == kNon && !valeur(QStringLiteral("CPT_DER_LET")).isEmpty()) {
            _MessageDlg(QStringLiteral("Opération impossible : des écritures de ce compte sont lettrées !"),
                        mtWarning, mbOK);
            Champ->SetAsString(kOui);
        }
        rafraichirRAN();
    } else if (nom == u"CPT_INTERDIT_SAISIE" || nom == u"CPT_DAS2") {
        // Forbidding entry also empties the two CPT_POSTE columns. Both calls come back into
        // champModifie, which has no branch for these names, so the recursion stops there.
        // rafraichirPoste then hides their tab.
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
    // Lookup tables are opened at their first use. One that is already open is returned untouched,
    // so the display settings below are applied only at the opening.
    if (DataSet->Active())
        return DataSet;
    DataSet->Open();
    const auto s = specsChamps_.find(DataSet);
    // A dataset without an entry in specsChamps_ keeps its fields as they are.
    if (s == specsChamps_.end())
        return DataSet;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* f = DataSet->Fields(i);
        // Hidden first, then shown again if the specification names it: a column that is not
        // listed stays out of the choice lists. Names are compared without regard to case, and a
        // width of 0 keeps the field's own width.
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
// Builds an in-memory copy of a query at the first call and keeps it in m. Later calls return the
// same copy, so changes in the base are seen only after the caller has reset the pointer.
TMemDataSet& memoire(std::unique_ptr<TMemDataSet>& m, QObject* owner, const char* nom, const QString& base,
                     const QString& sql, const char* index, const char* champ) {
    if (m)
        return *m;
    m = std::make_unique<TMemDataSet>();
    m->setObjectName(QLatin1String(nom));
    auto q = CreerObjetRequete(base, sql);
    if (q->Active())
        m->LoadFromDataSet(q.get(), cpStructure);
    // Callers can then search or walk the table without testing whether the read succeeded; they
    // simply find no row.
    if (!m->Active()) {
        // The source could not be read: an empty table of the expected key.
        m->CreerChamp(QLatin1String(champ), ftString, 13);
        m->Open();
    }
    // The index is also selected as the current order, so a walk such as the one in chargerUnites
    // follows the key.
    m->AddIndex(QLatin1String(index), QLatin1String(champ));
    m->SetIndexName(QLatin1String(index));
    Q_UNUSED(owner);
    return *m;
}
} // namespace

TMemDataSet& TFormModifCompte::PlansEcheancier() {
    return memoire(plans_, this, "kbmMemTablePlanEcheancier", kCCompta,
                   QStringLiteral("SELECT PEC_CODE, PEC_LIB FROM PLAN_ECHEANCIER"), "IndexPEC_CODE",
                   "PEC_CODE");
}

// An account with no further HT account has no row here, rather than a row with 0;
// rafraichirBoutonMultiHT turns the missing row into 0.
TMemDataSet& TFormModifCompte::NbAutresComptesHT() {
    return memoire(
        nbHT_, this, "kbmMemTableNbCompteHT", kDCompta,
        QStringLiteral(
            "SELECT CPT_CODE, COUNT(ACH_CPT_CODE) AS NB_CPT FROM AUTRE_COMPTE_HT GROUP BY CPT_CODE"),
        "IndexCPT_CODE", "CPT_CODE");
}

TMemDataSet& TFormModifCompte::Unites() {
    return memoire(unites_, this, "kbmMemTableUnite", kDCompta,
                   QStringLiteral("SELECT UN_CODE, UN_LIB FROM UNITE"), "IndexUN_CODE", "UN_CODE");
}

// ---- Opening and refresh

void TFormModifCompte::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    // Qt can send a show event more than once, for example after the window was hidden. Opening
    // again would overwrite what the user has typed.
    if (!ouvert_) {
        ouvert_ = true;
        // An opening that fails ends the window as cancelled once its error is shown: a half
        // built window would offer tabs and an OK that save nothing. The end is queued: the
        // modal loop has not started yet.
        std::exception_ptr etrangere;
        if (!ExecuterTacheFenetre([this] { Ouvrir(); }, {}, etrangere))
            QMetaObject::invokeMethod(
                this, [this] { done(mrCancel); }, Qt::QueuedConnection);
    }
}

// Loads the state for the current row. The order matters: creation_, the TVA roots and
// GestionBudget must be set before RafraichirTout, whose refresh methods read them.
void TFormModifCompte::Ouvrir() {
    if (!tableCompte_)
        return;
    creation_ = tableCompte_->State() == dsInsert;
    // The cached copies are dropped so that this opening reads the base again.
    plans_.reset();
    nbHT_.reset();
    unites_.reset();
    FaireMajCptHtAuto = false;
    GestionECR_TYPE = aColonne(QStringLiteral("CPT_ECR_TYPE"));
    GroupBoxDevise->setVisible(DossierMultiDevise());
    ChargerRacinesParamTVA(RacinesTTC, RacinesInvestissement, RacinesAchatsFranchise);
    GestionBudget = BudgetSaisi();
    SupprimerChampsLibres = false;

    // A new account needs its number typed, whatever the caller asked for.
    if (Creation())
        ModifNum = true;
    EditCompte->SetRechercheInc(!Creation());
    // The text is set before the focus, so that EntrerNumero, run when the box receives the focus,
    // notes the row's number and not an empty one.
    EditCompte->setText(valeur(QStringLiteral("CPT_CODE")).trimmed());
    EditCompte->setEnabled(ModifNum);
    // The focus goes to the label when the number is fixed or already known, otherwise to the
    // number.
    if (!ModifNum || !Numero().isEmpty())
        DBEditCPT_LIB->setFocus();
    else
        EditCompte->setFocus();

    // The label of the reference plan is proposed only if none is given. Third-party accounts are
    // left out, as EntrerLibelle derives theirs from the number.
    if (Creation() && !Numero().isEmpty() && valeur(QStringLiteral("CPT_LIB")).isEmpty() &&
        !EstNumeroTiers(Numero()))
        ecrire(QStringLiteral("CPT_LIB"), LibelleReferenceCompte(Numero()));

    if (Creation()) {
        setWindowTitle(QStringLiteral("Création de compte"));
        booleensNouveauCompte(*tableCompte_);
        defautsNouveauCompte();
        CptHtAuto = true;
        DBNavigatorCOMPTE->hide();
    } else {
        setWindowTitle(QStringLiteral("Modification du compte n° ") + valeur(QStringLiteral("CPT_CODE")));
        // The flag is read from the base by a query of its own, not from the row. If that does not
        // give exactly one record, true is used, as for a new account.
        auto q =
            CreerObjetRequete(kDCompta, QStringLiteral("SELECT CPT_HT_AUTO FROM COMPTE WHERE CPT_CODE = %1")
                                            .arg(LitteralTexteJet(valeur(QStringLiteral("CPT_CODE")))));
        CptHtAuto = q->Active() && q->RecordCount() == 1 ? q->Fields(0)->AsBoolean() : true;
        DBNavigatorCOMPTE->show();
    }
    RafraichirTout(false);
    XPBitBtnMultiHT->setVisible(GestionMultiHT());
    // Taken after RafraichirTout, which empties the root of a third-party account. QuitterAssimile
    // and ControlerRadicalAssimile compare the typed root with this value.
    RadicalOrigine = valeur(QStringLiteral("CPT_ASSIMILE"));
    rafraichirRAN();
}

// Runs at the opening and again each time the number of a new account changes, so a choice already
// made in these two columns is replaced by the default of the new number.
void TFormModifCompte::defautsNouveauCompte() {
    const QString numero = Numero();
    ecrire(QStringLiteral("CPT_LETTRABLE"), LettrableParDefaut(numero));
    ecrire(QStringLiteral("CPT_TYPE_TVA"), TypeTVAParDefaut(numero, EncaissementTVADossier()));
}

// Reloads the controls from the row and recomputes what is visible. GarderOrigine is true after a
// mere change of number: CompteOrigine and the unit ticks not yet saved are then kept. With false
// the row counts as newly loaded.
void TFormModifCompte::RafraichirTout(bool GarderOrigine) {
    if (!tableCompte_)
        return;
    // This copy is taken before the refresh methods below, because some of them write to the row:
    // CPT_ANA in creation, CPT_ASSIMILE for a third-party account. EnregistrerCompte hands it to
    // the save.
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
    // Must come before rafraichirQuantite, which reloads the units, and so replaces the ticks,
    // only while this flag is false.
    if (!GarderOrigine)
        UniteCharge = false;

    EditCompteHT->setText(valeur(QStringLiteral("CPT_COMPTE_REF")));
    EditCodeTVA->setText(valeur(QStringLiteral("TVA_CODE")));
    // Levels 1 to 10 are entries 0 to 9 of the list: level 3 selects index 2. An empty column
    // converts to 0 and, like a value out of range, shows the first entry without writing it.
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
    // CompteOrigine stays at the number the account was loaded with, so that the save can tell a
    // renumbering: it receives both this value and the typed number.
    if (!GarderOrigine) {
        ModificationUnite = false;
        CompteOrigine = Numero();
    }
    rafraichirPoste();
    rafraichirDAS2();
    // While this is set, CocherUnite accepts only one unit per quantity.
    CompteStockEnCours = EstCompteStock(Numero());
    XPBitBtnAffectationStock->setVisible(CompteStockEnCours);
    LabelUnites->setText(LibelleSelectionUnites(Numero()));
    rafraichirOK();
}

// The tab is hidden, not removed, so indexOf still finds it and it can be shown again later.
void TFormModifCompte::afficherOnglet(QWidget* Onglet, bool Visible) {
    PageControlCompte->setTabVisible(PageControlCompte->indexOf(Onglet), Visible);
}

void TFormModifCompte::rafraichirAnalytique() {
    // In creation the typed number decides; for an existing account, the stored one.
    const QString numero = Creation() ? Numero() : valeur(QStringLiteral("CPT_CODE"));
    const bool analytique = AnalytiqueActive() && CompteAnalytiquePossible(numero);
    GroupBoxAnalytique->setVisible(analytique);
    // A new account that can be analytic starts with the option on. As this runs at each full
    // refresh, changing the number of a new account switches it on again.
    if (analytique && Creation())
        ecrire(QStringLiteral("CPT_ANA"), kOui);
    const bool coche = valeur(QStringLiteral("CPT_ANA")) == kOui;
    CheckBoxGestionAnalytique->setChecked(coche);
    for (QWidget* w : {static_cast<QWidget*>(DBEditCR_CODE), static_cast<QWidget*>(XPBitBtnCleRepartition),
                       static_cast<QWidget*>(XPBitBtnAucuneCle)})
        w->setEnabled(coche);
    // Holds the state found at this refresh and does not follow the check box afterwards.
    // ChangerGestionAnalytique relies on it to know whether existing entries are at stake.
    CompteAnalytique = analytique && coche;
    // The user's right is looked up only if budgets are managed. The budget group and the analytic
    // group share one tab, which stays visible as long as one of them is shown.
    const bool budget =
        AfficherBudget(Numero(), GestionBudget,
                       GestionBudget && AccesFonctionAutorise(CodeCollaborateurCourant(),
                                                              QStringLiteral("CBGT"), CodeDossierCourant()));
    GroupBoxBudget->setVisible(budget);
    afficherOnglet(TabSheetAnalytique, budget || analytique);
}

void TFormModifCompte::rafraichirRelance() {
    afficherOnglet(TabSheetRelance, AfficherRelanceClient(Numero(), optionDossier("PAR_REL_DOSSIER")));
    const int niveau = valeur(QStringLiteral("CPT_NIV_REL")).toInt();
    // A level outside 1 to 10 leaves the list where it stands.
    if (niveau >= 1 && niveau <= 10)
        ComboBoxNiveauRelance->setCurrentIndex(niveau - 1);
}

// AffichageTVA decides from the row, the number and the three root lists; this method only applies
// its answer to the controls. It needs a table, since the pointer is used without a test.
void TFormModifCompte::rafraichirTVA() {
    const TAffichageTVA a = AffichageTVA(
        *tableCompte_, Numero(), TRacinesTVA{RacinesTTC, RacinesInvestissement, RacinesAchatsFranchise});
    afficherOnglet(TabSheetTVA, a.Onglet);
    GroupBoxCompteHT->setVisible(a.CompteHT);
    if (a.CompteHT) {
        const QString code = valeur(QStringLiteral("CPT_CODE"));
        // The table of HT accounts and the edit box are restricted from the same account and
        // roots. The filter is assigned only when its text has changed, because this method runs
        // again at each TVA refresh.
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
            const QVariant v =
                Ouvert(TableEcritureType)->Lookup(QStringLiteral("ET_CODE"), code, QStringLiteral("ET_LIB"));
            // An invalid lookup result means that the code has no row. It is passed on separately
            // from the label, so that an unknown code can be told from a mask with an empty label.
            trouve = v.isValid();
            lib = v.toString();
        }
        EditMasque->setText(LibelleMasqueSaisie(code, trouve, lib));
    }
    XPBitBtnAucunMasque->setEnabled(!EditMasque->text().isEmpty());
}

void TFormModifCompte::rafraichirBoutonMultiHT() {
    TMemDataSet& nb = NbAutresComptesHT();
    // The count comes from the cached table; an account without a row there counts as 0.
    const QVariant n =
        nb.Lookup(QStringLiteral("CPT_CODE"), valeur(QStringLiteral("CPT_CODE")), QStringLiteral("NB_CPT"));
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
    // The units are loaded when quantities are first shown, not at the opening. Once loaded they
    // are not read again here, which keeps ticks that are not yet saved.
    if (oui && !UniteCharge)
        chargerUnites();
}

void TFormModifCompte::rafraichirAssimile() {
    const bool visible = !EstNumeroTiers(Numero());
    DBEditCPT_ASSIMILE->setVisible(visible);
    LabelAssimile->setVisible(visible);
    // A third-party account has no assimilated root: a value left from a former number is removed
    // from the row, not just hidden.
    if (!visible && !valeur(QStringLiteral("CPT_ASSIMILE")).isEmpty())
        ecrire(QStringLiteral("CPT_ASSIMILE"), QString());
}

void TFormModifCompte::rafraichirChampsLibres() {
    const QString numero = Numero();
    const bool gestion1 = parametreSaisie("PS_CHAMP_LIBRE1_GESTION").toBool();
    const bool gestion2 = parametreSaisie("PS_CHAMP_LIBRE2_GESTION").toBool();
    const bool type1 =
        CompteDeTypesChampLibre(numero, parametreSaisie("PS_CHAMP_LIBRE1_TYPE_CPT").toString());
    const bool type2 =
        CompteDeTypesChampLibre(numero, parametreSaisie("PS_CHAMP_LIBRE2_TYPE_CPT").toString());
    afficherOnglet(TabSheetChampsLibres, !numero.isEmpty() && gestion1 && (type1 || type2));
    // Natures other than "T" and "M" leave the label empty.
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
    // Without the blockers, the signals sent while the boxes are set from the row could be taken
    // for a choice of the user. One ticked field is enough for the "concerned" button to show yes.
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
    // The plans are read only when the group is visible and a code is set; otherwise the label is
    // cleared.
    if (visible && !code.isEmpty())
        lib =
            PlansEcheancier().Lookup(QStringLiteral("PEC_CODE"), code, QStringLiteral("PEC_LIB")).toString();
    LabelPlanEcheancier->setText(lib);
}

void TFormModifCompte::rafraichirRegroupement() {
    const QString code = valeur(QStringLiteral("CPT_REGROUP_EC"));
    // An empty code does not open the groupings table. A code that is not found gives an invalid
    // value, hence an empty label.
    LabelRegroupement->setText(
        code.isEmpty() ? QString()
                       : Ouvert(TableREGROUPEMENT)
                             ->Lookup(QStringLiteral("REG_CODE"), code, QStringLiteral("REG_LIBELLE"))
                             .toString());
}

void TFormModifCompte::rafraichirPoste() {
    bool visible = false;
    const QString numero = Numero();
    // The tab needs both columns, a number that is not a third party's, an account open to entry
    // and an access mode other than the client one. The roots are read only once these cheaper
    // tests have passed.
    if (!DataModuleBDDCommun().ModeAccesClient && aColonne(QStringLiteral("CPT_POSTE_LIB")) &&
        aColonne(QStringLiteral("CPT_POSTE_NOTE")) && !numero.isEmpty() && !EstNumeroTiers(numero) &&
        !booleen(QStringLiteral("CPT_INTERDIT_SAISIE"))) {
        if (!categoriesChargees_) {
            // Set before the query, so the roots are asked for once per window even when they
            // cannot be read, and not again at each refresh.
            categoriesChargees_ = true;
            auto q = CreerObjetRequete(kCCompta,
                                       QStringLiteral("SELECT CAT_RACINES FROM CATEGORIE WHERE PR_CODE = %1")
                                           .arg(LitteralTexteSQL(CodePlanReferenceDossier())));
            if (q->Active())
                for (q->First(); !q->Eof(); q->Next())
                    racinesCategories_ << q->Fields(0)->AsString();
        }
        visible = CompteDansRacinesCategories(numero, racinesCategories_);
    }
    afficherOnglet(TabSheetPoste, visible);
}

void TFormModifCompte::rafraichirDAS2() {
    const bool das2 = AfficherDAS2(Numero(), optionDossier("PAR_DEPENSES_RECETTES"));
    DBCheckBoxDAS2->setVisible(das2);
    LabelAideDAS2->setVisible(das2);
}

void TFormModifCompte::rafraichirRAN() {
    // Both values come from the row, not from the typed number, so the box follows the lettering
    // choice as soon as it is written.
    CheckBoxLetNonRAN->setVisible(AfficherNePasConserverRAN(valeur(QStringLiteral("CPT_LETTRABLE")) == kOui,
                                                            valeur(QStringLiteral("CPT_CODE"))));
    Liaison->Afficher();
}

void TFormModifCompte::rafraichirOK() {
    // A number or a label made only of blanks keeps OK disabled.
    BitBtnOK->setEnabled(!Numero().isEmpty() && !DBEditCPT_LIB->text().trimmed().isEmpty());
}

// ---- Handlers

bool TFormModifCompte::eventFilter(QObject* o, QEvent* e) {
    // Hooks the focus and key events of the edit controls. Returning true swallows a key; the
    // focus cases do their work and still let the event go on to the control.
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
            // The focus can pass between the list and its own edit box. The level is checked only
            // once the list as a whole has lost it.
            if (!ComboBoxNiveauRelance->hasFocus())
                commande([this] { QuitterNiveauRelance(); });
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        // A "*" typed in an empty number box is swallowed; after other text it passes.
        if (o == EditCompte && t == u"*" && EditCompte->text().isEmpty())
            return true;
        // Space moves to the next unit.
        if ((o == StringGridQuantite1 || o == StringGridQuantite2) && k->key() == Qt::Key_Space) {
            auto* g = static_cast<QTableWidget*>(o);
            // On the last unit the selection stays put, but the key is still swallowed. With no
            // current column, column 0 is taken.
            if (g->currentRow() + 1 < g->rowCount())
                g->setCurrentCell(g->currentRow() + 1, g->currentColumn() < 0 ? 0 : g->currentColumn());
            return true;
        }
        // Only digits get through. Editing keys such as Backspace carry no printable text and are
        // not concerned.
        if (o == DBEditCPT_ASSIMILE && !t.isEmpty() && t[0].isPrint() && !t[0].isDigit())
            return true;
        if (o == DBEditCPT_REGROUP_EC && !t.isEmpty() && t[0].isPrint()) {
            // The filtered character is inserted by hand and the original key swallowed in both
            // cases: "a" gives "A", a blank gives "_", and "-" inserts nothing.
            const QChar c = ToucheCodeRegroupement(t[0]);
            if (!c.isNull())
                DBEditCPT_REGROUP_EC->insert(QString(c));
            return true;
        }
        // A lower-case letter is replaced by its capital; other keys follow their normal path.
        if (o == EditCodeTVA && !t.isEmpty() && t[0].isLower()) {
            EditCodeTVA->insert(t.toUpper());
            return true;
        }
        // A printable character other than a digit or a dot selects the last entry of the list
        // instead of being typed.
        if (o == ComboBoxNiveauRelance->lineEdit() && !t.isEmpty() && t[0].isPrint() && !t[0].isDigit() &&
            t != u".") {
            ComboBoxNiveauRelance->setCurrentIndex(ComboBoxNiveauRelance->count() - 1);
            return true;
        }
    }
    return TFicheBDD::eventFilter(o, e);
}

void TFormModifCompte::EntrerNumero() {
    // The reference for QuitterNumero, which does nothing as long as the number is still this one.
    CodeCptEntre = Numero();
}

// Applies a changed number. An existing account with forced amounts gets its old number back.
// Otherwise a new account has its row and defaults rewritten, while an existing one keeps its
// CPT_CODE until the save; the window is then refreshed for the new number.
void TFormModifCompte::QuitterNumero() {
    const QString numero = Numero();
    if (numero == CodeCptEntre)
        return;
    if (!Creation()) {
        const auto montantForce = [this](TZuvTable* t, const char* champ) {
            // The search uses the old number, under which the forced amounts are recorded.
            return Ouvert(t)->Locate(QLatin1String(champ), CodeCptEntre);
        };
        QString message;
        if (EstNumeroClient(CodeCptEntre) && montantForce(TableCLT_MT_FORCE, "CMF_CPT"))
            message = QStringLiteral(
                "Le compte client a un (des) montant(s) forcé(s) de renseigné(s). \r\nPour modifier "
                "le compte, vous devez supprimer ces montants dans les prélèvements clients !");
        else if (EstNumeroFournisseur(CodeCptEntre) && montantForce(TableFOURN_MT_FORCE, "FMF_CPT"))
            message = QStringLiteral(
                "Le compte fournisseur a un (des) montant(s) forcé(s) de renseigné(s). \r\nPour "
                "modifier le compte, vous devez supprimer ces montants dans les règlements fournisseurs !");
        if (!message.isEmpty()) {
            // The old number is put back before the message is shown: the box takes the focus, and
            // a further call of this method would then find the number unchanged and return at
            // once.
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
        // This is only a warning: a number outside the reference plan is kept.
        if (ParametreCabinet(QStringLiteral("CAB_CTRL_CPT")).toBool() &&
            !CompteDansRacinesReference(numero, true))
            _MessageDlg(QStringLiteral("Le compte ne fait pas partie du plan de référence !"), mtWarning,
                        mbOK);
        if (valeur(QStringLiteral("CPT_LIB")).isEmpty() && !EstNumeroTiers(numero))
            ecrire(QStringLiteral("CPT_LIB"), LibelleReferenceCompte(numero));
    }
    if (!AfficherPlanEcheancier(numero, GestionEcheances())) {
        // The new number cannot have a payment plan, so the code is removed from the row as well;
        // its group is hidden and the user could no longer clear it.
        ecrire(QStringLiteral("CPT_PEC_CODE"), QString());
        LabelPlanEcheancier->clear();
    }
    RafraichirTout(true);
    // The new number may have hidden the tab in front; the account tab then takes its place.
    QWidget* courant = PageControlCompte->currentWidget();
    if (!courant || !PageControlCompte->isTabVisible(PageControlCompte->indexOf(courant)))
        PageControlCompte->setCurrentWidget(TabSheetCompte);
    rafraichirRAN();
    // Leaving the box again without a change then does nothing.
    CodeCptEntre = numero;
}

void TFormModifCompte::EntrerLibelle() {
    if (Creation() && EstNumeroTiers(Numero()) && valeur(QStringLiteral("CPT_LIB")).isEmpty())
        ecrire(QStringLiteral("CPT_LIB"), Numero().mid(1));
}

void TFormModifCompte::QuitterAssimile() {
    const QString radical = DBEditCPT_ASSIMILE->text().trimmed();
    // An empty root or the one already recorded needs no check.
    if (radical.isEmpty() || radical == RadicalOrigine)
        return;
    // A root of the plan still goes through the compatibility check of the save.
    if (CompteDansRacinesReference(radical, false)) {
        ControlerRadicalAssimile();
        return;
    }
    _MessageDlg(QStringLiteral("Le radical assimilé ne fait pas partie du plan de référence !"), mtWarning,
                mbOK);
    // The typed root stays in the box so that it can be corrected.
    DBEditCPT_ASSIMILE->setFocus();
}

void TFormModifCompte::QuitterCodeTVA() {
    const QString code = EditCodeTVA->text().trimmed();
    EditCodeTVA->setText(code);
    // An unknown code is not written: the row keeps its former one and the focus returns to the
    // box. An empty code is accepted and clears the column.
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
    // Only a customer with a sales service account, or a supplier with a purchase service account,
    // changes the TVA type; other pairs leave it as it is.
    if ((EstNumeroClient(compte) && EstComptePrestationVente(ht)) ||
        (EstNumeroFournisseur(compte) && EstComptePrestationAchat(ht)))
        ecrire(QStringLiteral("CPT_TYPE_TVA"), QStringLiteral("E"));
}

// click() is used rather than setChecked because it also emits clicked, so the choice follows the
// same path as a click of the user.
void TFormModifCompte::ChoisirLettrable(bool Oui) {
    (Oui ? RadioButtonLettrableOui : RadioButtonLettrableNon)->click();
}

// Unticking asks for confirmation only on an existing account that was analytic at the last
// refresh. Accepting it also clears the distribution key. Nothing is deleted at this point:
// EnregistrerCompte passes the former state and the box to the save.
void TFormModifCompte::ChangerGestionAnalytique(bool Coche) {
    if (Coche) {
        ecrire(QStringLiteral("CPT_ANA"), kOui);
    } else if (!Creation() && CompteAnalytique &&
               _MessageDlg(
                   QStringLiteral(
                       "ATTENTION ! Vous venez de retirer un compte de la gestion analytique\r\nCette "
                       "opération va supprimer toute la saisie analytique sur ce compte.\r\nVoulez vous "
                       "continuer ?"),
                   mtConfirmation, mbYesNo, 0, mrNo) != mrYes) {
        CheckBoxGestionAnalytique->setChecked(true);
        ecrire(QStringLiteral("CPT_ANA"), kOui);
    } else {
        ecrire(QStringLiteral("CPT_ANA"), kNon);
        ecrire(QStringLiteral("CR_CODE"), QString());
    }
    // The box is read again instead of using Coche, since a refusal has just ticked it back.
    const bool coche = CheckBoxGestionAnalytique->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(DBEditCR_CODE), static_cast<QWidget*>(XPBitBtnCleRepartition),
                       static_cast<QWidget*>(XPBitBtnAucuneCle)})
        w->setEnabled(coche);
}

// ---- Quantities and units

void TFormModifCompte::chargerUnites() {
    // Filling the grids changes cells; the blockers keep those changes from being taken for ticks
    // of the user.
    const QSignalBlocker b1(StringGridQuantite1), b2(StringGridQuantite2);
    StringGridQuantite1->setRowCount(0);
    StringGridQuantite2->setRowCount(0);
    TMemDataSet& u = Unites();
    if (u.IsEmpty()) {
        StringGridQuantite1->setRowCount(1);
        // This message row has no item in column 0. CocherUnite, UnitesCochees and cocherGrille
        // test for that item and so pass over it.
        StringGridQuantite1->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Aucune unité disponible.")));
        UniteCharge = true;
        return;
    }
    QStringList choix1, choix2;
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT UN_CODE, UC_NUM_QTE FROM UNITE_COMPTE WHERE CPT_CODE = %1")
                      .arg(LitteralTexteJet(valeur(QStringLiteral("CPT_CODE")))));
    // A unit recorded with number 1 belongs to the first grid, one with another number to the
    // second. Codes are trimmed here and below so that the comparison holds.
    if (q->Active())
        for (q->First(); !q->Eof(); q->Next())
            (q->FieldByName(QStringLiteral("UC_NUM_QTE"))->AsInteger() == 1 ? choix1 : choix2)
                << q->FieldByName(QStringLiteral("UN_CODE"))->AsString().trimmed();
    // Both grids receive the same units in the same order: "Y" or "N" in column 0, the code in
    // column 1, the label in column 2.
    for (QTableWidget* g : {StringGridQuantite1, StringGridQuantite2}) {
        const QStringList& choix = g == StringGridQuantite1 ? choix1 : choix2;
        for (u.First(); !u.Eof(); u.Next()) {
            const QString code = u.FieldByName(QStringLiteral("UN_CODE"))->AsString().trimmed();
            const int r = g->rowCount();
            g->insertRow(r);
            g->setItem(
                r, 0, new QTableWidgetItem(choix.contains(code) ? QStringLiteral("Y") : QStringLiteral("N")));
            g->setItem(r, 1, new QTableWidgetItem(code));
            g->setItem(r, 2, new QTableWidgetItem(u.FieldByName(QStringLiteral("UN_LIB"))->AsString()));
        }
    }
    UniteCharge = true;
}

// Gives the ticked codes in grid order. A Grille other than 1 means the second grid.
QStringList TFormModifCompte::UnitesCochees(int Grille) const {
    QStringList r;
    const QTableWidget* g = Grille == 1 ? StringGridQuantite1 : StringGridQuantite2;
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->item(i, 0) && g->item(i, 0)->text() == u"Y" && g->item(i, 1))
            r << g->item(i, 1)->text();
    return r;
}

// The list replaces the ticks instead of adding to them: a code that is not in it is unticked, so
// an empty list clears the grid.
void TFormModifCompte::cocherGrille(QTableWidget* Grille, const QStringList& Codes) {
    for (int i = 0; i < Grille->rowCount(); ++i)
        if (Grille->item(i, 0) && Grille->item(i, 1))
            Grille->item(i, 0)->setText(Codes.contains(Grille->item(i, 1)->text()) ? QStringLiteral("Y")
                                                                                   : QStringLiteral("N"));
}

void TFormModifCompte::ChangerGestionQuantites(bool Oui) {
    // Tells the save that the units of this account have to be considered, even if the choice is
    // later reversed.
    ModificationUnite = true;
    ecrire(QStringLiteral("CPT_QTE"), Oui ? kOui : kNon);
    (Oui ? RadioButtonQuantiteOui : RadioButtonQuantiteNon)->setChecked(true);
    if (!Oui) {
        cocherGrille(StringGridQuantite1, {});
        cocherGrille(StringGridQuantite2, {});
    }
    // Comes last because it reads CPT_QTE: when "Oui" is chosen for the first time, this is what
    // loads the units.
    rafraichirQuantite();
}

void TFormModifCompte::CocherUnite(int Grille, int Ligne, bool Coche) {
    QTableWidget* g = Grille == 1 ? StringGridQuantite1 : StringGridQuantite2;
    QTableWidget* autre = Grille == 1 ? StringGridQuantite2 : StringGridQuantite1;
    // A row out of range, or the message row of an empty unit list, is ignored.
    if (Ligne < 0 || Ligne >= g->rowCount() || !g->item(Ligne, 0) || !g->item(Ligne, 1))
        return;
    ModificationUnite = true;
    // Removing a tick cannot break the rules below, so it is accepted without further checks.
    if (!Coche) {
        g->item(Ligne, 0)->setText(QStringLiteral("N"));
        return;
    }
    const QString code = g->item(Ligne, 1)->text();
    // A unit serves one quantity only: ticked in the first grid, it is refused in the second, and
    // the other way round.
    if (UnitesCochees(Grille == 1 ? 2 : 1).contains(code)) {
        Q_UNUSED(autre);
        _MessageDlg(QStringLiteral("Impossible de sélectionner la même unité pour les deux quantités !"),
                    mtWarning, mbOK);
        return;
    }
    // A stock account takes at most one unit per grid; the ticked one must be unticked before
    // another is chosen.
    if (CompteStockEnCours && !UnitesCochees(Grille).isEmpty()) {
        _MessageDlg(
            QStringLiteral(
                "Pour les comptes stock, il n'est possible de sélectionner aucune ou qu'une seule unité par "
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
    // Units may have been added, renamed or removed in the window just closed, so the cached copy
    // is dropped before the grids are filled again.
    unites_.reset();
    chargerUnites();
    cocherGrille(StringGridQuantite1, cochees);
}

// ---- Free fields

void TFormModifCompte::ChangerCompteConcerne(bool Oui) {
    const bool actif = valeur(QStringLiteral("CPT_ACT")) == kOui;
    // Only an enabled box has its column written, so a field that does not apply to this account
    // keeps its value.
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
    } else if (_MessageDlg(
                   QStringLiteral(
                       "ATTENTION ! Vous allez désactiver la gestion des champs libres pour ce compte. "
                       "\r\nCette opération va entraîner la suppression toute la saisie des champs libres "
                       "sur ce compte.\r\nVoulez-vous continuer ?"),
                   mtConfirmation, mbYesNo, 0, mrNo) == mrYes) {
        colonnes(false);
        // The deletion itself is left to the save, which receives this flag; cancelling the window
        // leaves the entries in place.
        SupprimerChampsLibres = true;
    }
    // After a refusal nothing was written, and this refresh puts the buttons back from the
    // columns.
    rafraichirChampsLibres();
}

void TFormModifCompte::ChangerChampLibre(int NumeroChamp, bool Coche) {
    QCheckBox* c = NumeroChamp == 1 ? CheckBoxChampLibre1 : CheckBoxChampLibre2;
    // Only unticking a field of an account whose CPT_ACT is "O" needs a confirmation, because
    // entries may be lost.
    if (!Coche && valeur(QStringLiteral("CPT_ACT")) == kOui) {
        if (_MessageDlg(
                QStringLiteral(
                    "ATTENTION ! Vous allez désactiver la gestion du champ libre %1 pour ce compte. "
                    "\r\nCette "
                    "opération va entraîner la suppression toute la saisie dans le champ libre %1 sur ce "
                    "compte.\r\nVoulez-vous continuer ?")
                    .arg(NumeroChamp),
                mtConfirmation, mbYesNo, 0, mrNo) == mrYes) {
            SupprimerChampsLibres = true;
        } else {
            // The tick is put back silently, or it would be handled as a new change.
            const QSignalBlocker b(c);
            c->setChecked(true);
        }
    } else {
        const QSignalBlocker b(c);
        c->setChecked(Coche);
    }
    // Both columns are written from the boxes, whichever one changed; ecrireBooleen skips a column
    // that already holds the value.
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
    // An unchanged level is not written: the row would be put in edit and champModifie would bring
    // the reminder tab to the front. Entry index 2 stands for level 3.
    if (niveau == index + 1)
        return;
    ecrire(QStringLiteral("CPT_NIV_REL"), QString::number(index + 1));
}

// ---- OK, closing, moving

void TFormModifCompte::Valider() {
    // Moving the focus first makes the control being edited run its leaving handler, so its last
    // value is in the row before the checks. Validating from the keyboard would not otherwise move
    // it.
    BitBtnOK->setFocus();
    if (!tableCompte_)
        return;
    // Result 1 closes the window as accepted and 2 as cancelled; with another value the window
    // stays open for correction.
    const int r = ValiderCompte();
    if (r == 1)
        done(mrOk);
    else if (r == 2)
        done(mrCancel);
}

// Gives true only when the save succeeded. Result 2 closes the window here, and the false result
// then stops the caller from moving in the table.
bool TFormModifCompte::validerAvantDeplacement() {
    if (!tableCompte_)
        return false;
    const int r = ValiderCompte();
    if (r == 2)
        done(mrCancel);
    return r == 1;
}

// The common end of the window, for OK as well as for cancelling.
void TFormModifCompte::done(int r) {
    if (tableCompte_) {
        // A row still pending is given up unless the window ends with OK, so the caller's table is
        // not left in edit.
        if (r != mrOk && (tableCompte_->State() == dsEdit || tableCompte_->State() == dsInsert))
            tableCompte_->Cancel();
        std::exception_ptr etrangere;
        // Run as a guarded task, so that a failing refresh does not keep the window from closing.
        ExecuterTacheFenetre([this] { RafraichirTables({tableCompte_.data()}); }, {}, etrangere);
    }
    TableCOMPTE_HT->Close();
    TFicheBDD::done(r);
}

void TFormModifCompte::Naviguer(int Sens) {
    // The current account is checked and saved before the move. A refusal leaves the table on the
    // same row.
    if (!tableCompte_ || !validerAvantDeplacement())
        return;
    switch (Sens) {
    case -2:
        tableCompte_->First();
        break;
    case -1:
        tableCompte_->Prior();
        break;
    case 1:
        tableCompte_->Next();
        break;
    default:
        tableCompte_->Last();
        break;
    }
    // The typed number must be replaced before RafraichirTout, whose rules read Numero(). Passing
    // false then takes the new row as origin and reloads its units.
    EditCompte->setText(valeur(QStringLiteral("CPT_CODE")).trimmed());
    RadicalOrigine = valeur(QStringLiteral("CPT_ASSIMILE"));
    RafraichirTout(false);
    rafraichirRAN();
    setWindowTitle(QStringLiteral("Modification du compte n° ") + valeur(QStringLiteral("CPT_CODE")));
}

void TFormModifCompte::keyPressEvent(QKeyEvent* e) {
    if (!Creation() && (e->key() == Qt::Key_F7 || e->key() == Qt::Key_F8)) {
        const bool maj = e->modifiers() & Qt::ShiftModifier;
        // F7 gives -1 (previous) and F8 gives 1 (next); with Shift they give -2 (first) and 2,
        // which Naviguer treats as last. In creation the keys go to the base window.
        const int sens = e->key() == Qt::Key_F7 ? (maj ? -2 : -1) : (maj ? 2 : 1);
        commande([this, sens] { Naviguer(sens); });
        return;
    }
    TFicheBDD::keyPressEvent(e);
}

// ---- Validation and save

void TFormModifCompte::montrer(TFocusValidationCompte Focus) {
    using F = TFocusValidationCompte;
    // The TVA code and the HT account are on the TVA tab, the other targets on the account tab.
    // The tab comes to the front first so that the control receiving the focus can be seen.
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
    // The global function holds the rules and asks its questions through the lambda. On 0 the root
    // is cleared in the row and in the box, and the focus returns there; the result goes back to
    // the validation.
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

// Collects the entry into a plain structure and lets the global ValiderCompte apply the rules. The
// local Services class is its only way back to the window: messages, lookups, focus and the save.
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
            // Validated lines and archived lines both count as blocked; one kind is enough.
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
        // The save is called from within the rules, when they reach that point, and not after
        // ValiderCompte has returned.
        TResultatSauvegardeCompte Enregistrer() override { return f_.EnregistrerCompte(); }

    private:
        TFormModifCompte& f_;
    } services(*this);

    // The number, the TVA code and the CPT_POSTE_LIB label come from the controls, the other
    // account values from the row. The structure is a snapshot: what the services change during
    // the checks does not alter it.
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
    // isHidden is used because isVisible would also be false for a group whose tab is merely not
    // in front; only the choice made by rafraichirTVA counts here.
    s.GroupeCompteHTVisible = !GroupBoxCompteHT->isHidden();
    s.GroupeCodeTVAVisible = !GroupBoxCodeTVA->isHidden();
    return int(::ValiderCompte(s, services));
}

// Gathers the typed values, the state before editing and the flags set by the handlers, then hands
// them to SauvegarderCompte with the table. A message that comes back is shown here, and the
// result returns to the validation rules.
TResultatSauvegardeCompte TFormModifCompte::EnregistrerCompte() {
    TSaisieSauvegardeCompte s;
    s.Numero = Numero();
    s.CompteHT = EditCompteHT->text().trimmed();
    s.CodeTVA = EditCodeTVA->text().trimmed();
    s.RacinesTTC = RacinesTTC;
    s.RacinesInvestissement = RacinesInvestissement;
    s.RacinesAchatsFranchise = RacinesAchatsFranchise;
    s.Origine = Origine;
    s.CompteOrigine = CompteOrigine;
    s.FaireMajCptHtAuto = FaireMajCptHtAuto;
    s.CptHtAuto = CptHtAuto;
    s.ModificationUnite = ModificationUnite;
    // The list of units is filled only if they were touched, quantities are on and units exist.
    // After a switch to "Non" the flag is thus set with an empty list.
    if (ModificationUnite && RadioButtonQuantiteOui->isChecked() && !Unites().IsEmpty())
        s.Unites = unitesEnregistrees();
    s.CompteAnalytique = CompteAnalytique;
    s.GestionAnalytique = CheckBoxGestionAnalytique->isChecked();
    s.SupprimerChampsLibres = SupprimerChampsLibres;
    s.ChampLibre1 = CheckBoxChampLibre1->isChecked();
    s.ChampLibre2 = CheckBoxChampLibre2->isChecked();
    const TIssueSauvegardeCompte issue = SauvegarderCompte(*tableCompte_, s, this);
    // A refusal is shown as a warning, another outcome with a message as an error.
    if (!issue.Message.isEmpty())
        _MessageDlg(issue.Message, issue.Resultat == TResultatSauvegardeCompte::Refuse ? mtWarning : mtError,
                    mbOK);
    return issue.Resultat;
}

// Returns pairs of unit code and quantity number, row by row. With "KG" ticked in row 0 of the
// first grid and "L" in row 1 of the second, the result is (KG, 1), (L, 2).
QList<std::pair<QString, int>> TFormModifCompte::unitesEnregistrees() const {
    QList<std::pair<QString, int>> r;
    const auto coche = [](QTableWidget* g, int i) {
        return g->item(i, 0) && g->item(i, 0)->text() == u"Y" && g->item(i, 1);
    };
    // The grids can differ in length: with no unit available, the first has its message row and
    // the second none. The longer one sets the limit, and the row is tested again for each grid.
    const int lignes = std::max(StringGridQuantite1->rowCount(), StringGridQuantite2->rowCount());
    for (int i = 0; i < lignes; ++i)
        for (int grille : {1, 2}) {
            QTableWidget* g = grille == 1 ? StringGridQuantite1 : StringGridQuantite2;
            if (i < g->rowCount() && coche(g, i))
                r.append({g->item(i, 1)->text(), grille});
        }
    return r;
}
