/*
 * Holds the accounting side of a dossier: the connections to the firm's commons (C_COMPTA) and to
 * the dossier's base (D_COMPTA), with the table objects kept in tables_. The constructor builds
 * the tables closed; OuvrirCommun opens the commons, then OuvrirDossier chooses the engine, opens
 * the base and its tables, and checks that base and dossier match. MAJParametres derives the
 * earlier year ends that TBalanceAnterieure uses to read and cache archived balances. Worker
 * threads register the tables they use, and access by index waits for them. Other units reach the
 * module, created on first demand, through installed hooks.
 */
#include "environment/donnees/D_BDDCompta.h"
#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_ZuvDataBase.h"
#include "environment/donnees/U_SynchroDocuments.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/U_RelationsComptaVantor.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/miseajour/U_EmplacementBase.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_Semaphore.h"
#include "environment/ouverture/U_BasesApplis.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/ouverture/U_LiaisonBaseDossier.h"
#include "environment/securite/U_Securite.h"
#include "environment/securite/U_Utilisateur.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"

#include <QtCore/QDate>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>
#include <stdexcept>

namespace {

// Null until DataModuleBDDCompta() is first called and again after LibererDataModuleBDDCompta().
// Code that must not create the module as a side effect tests this pointer instead of calling the
// accessor.
std::unique_ptr<TDataModuleBDDCompta> g_moduleCompta;

// Returns a closed table. An index given as a list of fields, such as "ECR_CODE;LE_ORDRE", or as
// one of the two single columns tested below, is set at once. A structure index such as "N1_N2_N3"
// is only noted in the property "indexOuverture", which ouvrirTableDossier reads after opening.
// The primary index needs neither.
std::unique_ptr<TZuvTable> nouvelleTable(const QString& base, const QString& table, const QString& index,
                                         TZuvModeChargement mode = mcPartiel) {
    auto t = std::make_unique<TZuvTable>();
    t->SetDatabaseName(base);
    t->SetTableName(table);
    // Named indexes of the structure are known to the table once it is open: the primary index
    // is its default one, the others are chosen when the table is opened (ouvrirTableDossier).
    if (index.contains(u';') || !index.compare(QStringLiteral("CYC_CODE")) ||
        !index.compare(QStringLiteral("LET_CODE")))
        t->SetIndexFieldNames(index);
    else if (index != kIndexClePrimaire)
        t->setProperty("indexOuverture", index);
    t->SetModeChargement(mode);
    return t;
}

// For tables that may still be open from an earlier opening: their rows are read again without
// replacing the object, so pointers and master links to it stay valid.
void rafraichirOuOuvrir(TZuvTable* t) {
    if (t->Active())
        t->Refresh();
    else
        t->Open();
}

// The existence test comes first, so the commons module is reached only once it has been created.
bool communConnecte() {
    return DataModuleBDDCommunCree() && DataModuleBDDCommun().DatabaseC_COMMUN.Connected();
}

// Installed as ParametreDossierCrochet. It goes through the accessor, so it creates the module
// when there is none, and the closed parameter table then leads to the exception rather than to a
// default value.
QVariant parametreDossier(const QString& colonne) {
    TZuvTable* t = DataModuleBDDCompta().TablePARAMETRE();
    if (!t->Active())
        throw EGestion(QStringLiteral("Aucun dossier ouvert !"));
    // Dates travel as day numbers, as the dossier's date routines read them.
    TField* f = t->FieldByName(colonne);
    // A null date becomes 0.0 and not a null variant, so date arithmetic on the result always has
    // a number to work on.
    if (f->DataType() == ftDateTime || f->DataType() == ftDate)
        return f->IsNull() ? QVariant(0.0) : QVariant(f->AsDateTime());
    return f->Value();
}

// A column of the firm's row of the firm parameters (commons of the accounting open).
QVariant parametreCabinet(const QString& colonne) {
    // Reads the pointer directly, so that asking for a firm parameter does not create the module.
    // A missing module, a closed table and an absent firm row end in the same exception, which
    // names the column asked for.
    TZuvTable* t = g_moduleCompta ? g_moduleCompta->TableCABINET_PARAMETRE() : nullptr;
    if (!t || !t->Active() || !t->FindKey({QVariant(CodeCabinetCourant())}, false))
        throw EGestion(QStringLiteral("Paramètres du cabinet (%1) non disponible !").arg(colonne));
    return t->FieldByName(colonne)->Value();
}

} // namespace

// A replaceable function: charger() asks it in which currency the k-th previous year was kept. By
// default it answers with MonnaieExercice(k), and an assignment here changes the conversion of the
// archived amounts without touching the cache class.
std::function<QChar(int)> MonnaieExerciceAnterieur = [](int k) { return MonnaieExercice(k); };

// Reads the archives the first time an account is asked for and answers from the cache afterwards.
// The result is a copy, so the caller can keep it when MAJParametres empties the cache.
TAnteriorite TBalanceAnterieure::AnterioriteCompte(const QString& CptCode) {
    auto it = comptes_.find(CptCode);
    return it != comptes_.end() ? it->second : charger(CptCode);
}

// Builds the amounts of up to four previous years, each at the year end and at the matching review
// date, then stores them. An account with no archive is stored too, with zeros, so it is not
// searched again at the next request.
const TAnteriorite& TBalanceAnterieure::charger(const QString& CptCode) {
    // Value-initialised because a month without an archive row writes nothing: the amounts must
    // already be zero.
    TAnteriorite r{};
    TZuvTable* archives = module_.TableARCHIVAGE();
    const QChar monnaie = MonnaieDossierCourant();
    // Cumulated debit and credit of the account at the end of a month, in the dossier's currency.
    auto lire = [&](const TMoisAnneeJour& date, int k, Monnaie& deb, Monnaie& cre, Monnaie& solde) {
        // The key values follow the order of the index MOIS_ANNEE_CPT (month, year, account) set
        // on the archive table when the dossier opens. Under another index the same three values
        // would not find the row.
        if (!archives->FindKey({QVariant(int(date.Mois)), QVariant(int(date.Annee)), QVariant(CptCode)},
                               false))
            return;
        deb = archives->FieldByName(QStringLiteral("ARC_DEB_CUM"))->AsCurrency();
        cre = archives->FieldByName(QStringLiteral("ARC_CRE_CUM"))->AsCurrency();
        // The archive keeps amounts in the currency of its own year. They are converted only when
        // that differs from the dossier's, so that amounts of several years can be compared.
        if (MonnaieExerciceAnterieur(k) != monnaie) {
            deb = ConvertirEuroFranc(monnaie, deb);
            cre = ConvertirEuroFranc(monnaie, cre);
        }
        // Taken after the conversion, so that the balance equals the difference of the two amounts
        // returned, whatever the rounding of each.
        solde = deb - cre;
    };
    // Years count from 1 (the latest closed one) while the array counts from 0, hence k - 1. The
    // second bound avoids asking for year ends that the dossier does not have.
    for (int k = 1; k <= 4 && k <= module_.NbAnneesAnterieures(); ++k) {
        TAnneeAnterieure& a = r[size_t(k - 1)];
        lire(module_.LNMoins(k), k, a.BAL_DEB, a.BAL_CRE, a.BAL_SOLDE);
        // The review date of year k is read with the same k, so both sets of amounts go through
        // the same currency test.
        lire(module_.LNMoinsRev(k), k, a.BAL_DEB_REV, a.BAL_CRE_REV, a.BAL_SOLDE_REV);
    }
    // The reference returned is to the entry in the cache, not to the local r, which ends with the
    // call.
    return comptes_[CptCode] = r;
}

// Turns the stored year ends into month, year and day, and moves the review date back by one year
// per step. With year ends 31/12/2023 and 31/12/2022, then 0, and a review date of 30/06/2024,
// NMoins starts with 12/2023 and 12/2022, NMoinsRev with 30/06/2023 and 30/06/2022, and
// NbAnneesAnterieures is 2.
TExercicesAnterieurs CalculerExercicesAnterieurs(const std::array<double, 9>& finsExercices,
                                                 double dateRevision) {
    TExercicesAnterieurs r;
    const QDate rev = JourEnDate(dateRevision);
    for (int i = 1; i <= 9; ++i) {
        // Year ends are expected without gaps, latest first: the first 0 ends the list, and a date
        // stored after it is ignored.
        const double fin = finsExercices[size_t(i - 1)];
        if (fin == 0)
            break;
        const QDate f = JourEnDate(fin);
        r.NMoins[size_t(i - 1)] = {quint16(f.month()), quint16(f.year()), quint16(f.day())};
        // Up to nine year ends are kept, but the count stops at 4, the number of years that
        // TBalanceAnterieure reads. Six stored year ends therefore fill six entries and give a
        // count of 4.
        if (r.NbAnneesAnterieures < 4)
            ++r.NbAnneesAnterieures;
        // Without a valid review date the year ends are still filled and counted, and the
        // NMoinsRev entries are left as they were initialised.
        if (rev.isValid()) {
            // Counted back from the year of the review date, not from the year end of the same
            // rank, so the two lists can differ when a financial year did not last twelve months.
            const int y = rev.year() - i;
            int d = rev.day();
            // The last day of a month stays the last day: 28/02/2025 moved back one year gives
            // 29/02/2024. A day that is not the last keeps its number: 28/02/2024 gives
            // 28/02/2023.
            if (d == rev.daysInMonth())
                d = QDate(y, rev.month(), 1).daysInMonth();
            else
                d = std::min(d, QDate(y, rev.month(), 1).daysInMonth());
            r.NMoinsRev[size_t(i - 1)] = {quint16(rev.month()), quint16(y), quint16(d)};
        }
    }
    return r;
}

// Prepares the waiting windows, the names of the two bases, the table objects and the hooks. No
// table is opened here, as the engines are chosen only in OuvrirCommun and OuvrirDossier.
TDataModuleBDDCompta::TDataModuleBDDCompta() {
    auto attente = [this](const QString& nom, const QString& titre,
                          void (TDataModuleBDDCompta::*tache)(TAttente&)) {
        auto a = std::make_unique<TAttente>();
        a->setObjectName(nom);
        a->SetTitre(titre);
        a->SetTexte(QStringLiteral("Traitement en cours..."));
        TAttente* brut = a.get();
        // The window's own address is captured raw: moving the unique_ptr into its member does not
        // move the object, so the address stays good for as long as the window can call the task.
        // The module is captured too and owns the window.
        a->SurTraitement = [this, brut, tache](QObject*) { (this->*tache)(*brut); };
        return a;
    };
    const QString patientez = QStringLiteral("Patientez...");
    attenteCreerBalance_ = attente(QStringLiteral("AttenteCreerBalance"), patientez,
                                   &TDataModuleBDDCompta::AttenteCreerBalanceSurTraitement);
    attenteMAJCycle_ = attente(QStringLiteral("AttenteMAJCycle"), QStringLiteral("Mise à jour des cycles..."),
                               &TDataModuleBDDCompta::AttenteMAJCycleSurTraitement);
    attenteRecadrer_ = attente(QStringLiteral("AttenteRecadrerCompteActDesact"), patientez,
                               &TDataModuleBDDCompta::AttenteRecadrerCompteActDesactSurTraitement);
    attenteRecadrer_->SetTexte(QStringLiteral("Vérification de l'activation des comptes..."));
    fonctionsAccesClient_ = std::make_unique<TMemDataSet>();
    fonctionsAccesClient_->setObjectName(QStringLiteral("kbmMemTableFonctionAccesClient"));
    attenteOuvrirDossier_ = attente(QStringLiteral("AttenteOuvrirDossier"), patientez,
                                    &TDataModuleBDDCompta::AttenteOuvrirDossierSurTraitement);
    attenteOuvrirDossier_->SetTexte(QStringLiteral("Ouverture du dossier..."));
    // A starting value only: AttenteOuvrirDossierSurTraitement sets its own maximum when it runs.
    attenteOuvrirDossier_->SetValeurMax(11);
    attenteOuvrirCommun_ = attente(QStringLiteral("AttenteOuvrirCommun"), patientez,
                                   &TDataModuleBDDCompta::AttenteOuvrirCommunSurTraitement);
    attenteOuvrirCommun_->SetTexte(QStringLiteral("Ouverture des communs (Comptabilité Vantor)..."));
    DatabaseD_COMPTA.SetDatabaseName(kDCompta);
    installerVerrouBalance();
    // Given by table name for the whole connection, apart from the loading mode passed to
    // nouvelleTable for a single object: JOURNAL is listed here although its object below is built
    // with the default mode.
    DatabaseD_COMPTA.TablesChargeesEnComplet = {QStringLiteral("ZUV_BANQUE_PARAM"),
                                                QStringLiteral("AUTRE_COMPTE_HT"),
                                                QStringLiteral("AVANCEMENT"),
                                                QStringLiteral("BI_PTS_SENSIBLES"),
                                                QStringLiteral("BORDEREAU"),
                                                QStringLiteral("BUDGET_REPARTITION"),
                                                QStringLiteral("BUDGET_SECTION"),
                                                QStringLiteral("CLE_REPARTITION"),
                                                QStringLiteral("CLT_MT_FORCE"),
                                                QStringLiteral("CLT_MT_FORCE_ECHEANCE"),
                                                QStringLiteral("COMMENTAIRE_RAPP"),
                                                QStringLiteral("DETAIL_SOC_MEMBRE"),
                                                QStringLiteral("DUS_TVA"),
                                                QStringLiteral("ECRITURE_TYPE"),
                                                QStringLiteral("FONCTION_QUOREL"),
                                                QStringLiteral("INTERFACE"),
                                                QStringLiteral("INTERFACE_BALANCE"),
                                                QStringLiteral("INTERFACE_ECRITURE"),
                                                QStringLiteral("JOURNAL"),
                                                QStringLiteral("LETTRE"),
                                                QStringLiteral("LIGNE_REPARTITION"),
                                                QStringLiteral("LIGNE_TYPE"),
                                                QStringLiteral("MODELE"),
                                                QStringLiteral("NOTE_CONTROLE_BAL"),
                                                QStringLiteral("NOTES_CYCLE"),
                                                QStringLiteral("PARAM_FEUILLE_SAISIE"),
                                                QStringLiteral("PARAMETRE_COMPTA"),
                                                QStringLiteral("ROF"),
                                                QStringLiteral("SAUVEINFOS"),
                                                QStringLiteral("SECTION_ANA"),
                                                QStringLiteral("SECTION_ANA_REV"),
                                                QStringLiteral("TACHE"),
                                                QStringLiteral("TVA"),
                                                QStringLiteral("UNITE"),
                                                QStringLiteral("VALIDATION"),
                                                QStringLiteral("VERSION"),
                                                QStringLiteral("NOTES_TIERS")};
    DatabaseC_COMPTA.SetDatabaseName(kCCompta);
    DatabaseC_COMPTA.TablesChargeesEnComplet = {QStringLiteral("ZUV_BANQUE_INTERFACE"),
                                                QStringLiteral("ZUV_BANQUE_LIB"),
                                                QStringLiteral("CABINET_PARAMETRE"),
                                                QStringLiteral("CYCLE"),
                                                QStringLiteral("CYCLE_ORI"),
                                                QStringLiteral("DESTINATAIRE"),
                                                QStringLiteral("DESTINATAIRE_NOTE"),
                                                QStringLiteral("DOCUMENT_CYCLE"),
                                                QStringLiteral("ECRITURE_TYPE"),
                                                QStringLiteral("INT_IMMO"),
                                                QStringLiteral("INT_IMMO_DETAIL"),
                                                QStringLiteral("INTERFACE"),
                                                QStringLiteral("INTERFACE_BALANCE"),
                                                QStringLiteral("INTERFACE_ECRITURE"),
                                                QStringLiteral("LIGNE_PLAN_ECHEANCIER"),
                                                QStringLiteral("LIGNE_TYPE"),
                                                QStringLiteral("MISSION"),
                                                QStringLiteral("PARAMETRAGE"),
                                                QStringLiteral("PLAFOND_CO2"),
                                                QStringLiteral("PLAN_ECHEANCIER"),
                                                QStringLiteral("RACINE_CYCLE"),
                                                QStringLiteral("VERSION")};

    // The slots are addressed by the it... constants, and several may stand on the same physical
    // table, each with its own filter, index and current row.
    auto& t = tables_;
    t[itCOMPTE] = nouvelleTable(kDCompta, QStringLiteral("COMPTE"), kIndexClePrimaire);
    // COMPTE is split between two objects by CPT_COL: this one shows the non-collective accounts
    // and itCOLLECTIF the collective ones. Dropping this filter would also change
    // nbCompteSansCol_, which counts the rows of this object.
    t[itCOMPTE]->SetFilter(QStringLiteral("CPT_COL =  'False'"));
    t[itCOMPTE]->SetFiltered(true);
    t[itCOLLECTIF] = nouvelleTable(kDCompta, QStringLiteral("COMPTE"), kIndexClePrimaire, mcComplet);
    t[itCOLLECTIF]->SetFilter(QStringLiteral("CPT_COL =  'True'"));
    t[itCOLLECTIF]->SetFiltered(true);
    t[itBALANCE] = nouvelleTable(kDCompta, QStringLiteral("BALANCE"), kIndexClePrimaire);
    t[itBALANCEBrute] = nouvelleTable(kDCompta, QStringLiteral("BALANCE"), kIndexClePrimaire);
    // The index matches the month, year and account key searched by TBalanceAnterieure::charger.
    // Being a structure index, it takes effect when ouvrirTableDossier has opened the table.
    t[itARCHIVAGE] =
        nouvelleTable(kDCompta, QStringLiteral("ARCHIVAGE"), QStringLiteral("MOIS_ANNEE_CPT"), mcComplet);
    t[itPARAMETRE] = nouvelleTable(kDCompta, QStringLiteral("PARAMETRE_COMPTA"), kIndexClePrimaire);
    t[itPARAMETRE_SAISIE] =
        nouvelleTable(kDCompta, QStringLiteral("PARAMETRE_SAISIE"), kIndexClePrimaire, mcComplet);
    t[itTVA] = nouvelleTable(kDCompta, QStringLiteral("TVA"), kIndexClePrimaire);
    t[itJOURNAL] = nouvelleTable(kDCompta, QStringLiteral("JOURNAL"), kIndexClePrimaire);
    t[itEXTRA_COMPTABLE] = nouvelleTable(kDCompta, QStringLiteral("EXTRA_COMPTABLE"), kIndexClePrimaire);
    definirChampsExtraComptable(*t[itEXTRA_COMPTABLE]);
    t[itPARAMETRAGE] = nouvelleTable(kCCompta, QStringLiteral("PARAMETRAGE"), kIndexClePrimaire);
    t[itCABINET_PARAMETRE] = nouvelleTable(kCCompta, QStringLiteral("CABINET_PARAMETRE"), kIndexClePrimaire);
    t[itLETTRE] = nouvelleTable(kDCompta, QStringLiteral("LETTRE"), QStringLiteral("LET_CODE"));
    // Rows whose LET_CODE is 10 or more do not appear through this object: 9 is visible, 10 is
    // not.
    t[itLETTRE]->SetFilter(QStringLiteral("LET_CODE < 10"));
    t[itLETTRE]->SetFiltered(true);
    t[itECRITURE] = nouvelleTable(kDCompta, QStringLiteral("ECRITURE"), kIndexClePrimaire);
    t[itLIGNE_ECRITURE] =
        nouvelleTable(kDCompta, QStringLiteral("LIGNE_ECRITURE"), QStringLiteral("ECR_CODE;LE_ORDRE"));
    // Detail of the entries table: it shows the lines whose ECR_CODE is that of the current entry.
    // The index must therefore begin with ECR_CODE; LE_ORDRE then sorts the lines within the
    // entry.
    t[itLIGNE_ECRITURE]->SetMasterFields(QStringLiteral("ECR_CODE"));
    t[itLIGNE_ECRITURE]->SetMasterSource(t[itECRITURE].get());
    t[itCYCLE] = nouvelleTable(kCCompta, QStringLiteral("CYCLE"), kIndexClePrimaire);
    t[itRACINE_CYCLE] = nouvelleTable(kCCompta, QStringLiteral("RACINE_CYCLE"), QStringLiteral("CYC_CODE"));
    t[itRACINE_CYCLE]->SetMasterFields(QStringLiteral("CYC_CODE"));
    // The link holds a raw pointer to the cycle table, so that slot has to be filled before this
    // line and must outlive the detail table.
    t[itRACINE_CYCLE]->SetMasterSource(t[itCYCLE].get());
    t[itSECTION_ANA] = nouvelleTable(kDCompta, QStringLiteral("SECTION_ANA"), QStringLiteral("N1_N2_N3"));
    t[itSECTION_ANA_REV] =
        nouvelleTable(kDCompta, QStringLiteral("SECTION_ANA_REV"), QStringLiteral("N1_N2_N3"));
    t[itARCHIVAGE_NOTES] = nouvelleTable(kDCompta, QStringLiteral("ARCHIVAGE_NOTES"), kIndexClePrimaire);
    t[itNOTES_CYCLE] = nouvelleTable(kDCompta, QStringLiteral("NOTES_CYCLE"), kIndexClePrimaire);
    t[itCOMPTE_DEREVISE] = nouvelleTable(kDCompta, QStringLiteral("COMPTE_DEREVISE"), kIndexClePrimaire);
    t[itNOTES_TIERS] = nouvelleTable(kDCompta, QStringLiteral("NOTES_TIERS"), kIndexClePrimaire);

    // The count of non-collective accounts follows the account table.
    TZuvTable* compte = t[itCOMPTE].get();
    // Opening and refreshing take the count afresh from the filtered table; between the two,
    // insertions and deletions move it by one, which avoids a full count after each change.
    auto recompter = [this](TMemDataSet* ds) { nbCompteSansCol_ = ds->RecordCount(); };
    compte->AfterOpen = recompter;
    compte->AfterRefresh = recompter;
    compte->AfterInsert = [this](TMemDataSet*) { ++nbCompteSansCol_; };
    compte->AfterDelete = [this](TMemDataSet*) { --nbCompteSansCol_; };
    ParametreDossierCrochet = &parametreDossier;
    CrochetsParametresCompta().ParametreCabinet = &parametreCabinet;
    CrochetsParametresCompta().BaseWebDossier = &BaseWebDossier;
}

// Each hook is withdrawn only if it still points to the function installed by this unit, so a
// replacement set by other code survives the module.
TDataModuleBDDCompta::~TDataModuleBDDCompta() {
    if (ParametreDossierCrochet == &parametreDossier)
        ParametreDossierCrochet = nullptr;
    TCrochetsParametresCompta& crochets = CrochetsParametresCompta();
    if (crochets.ParametreCabinet == &parametreCabinet)
        crochets.ParametreCabinet = nullptr;
    if (crochets.BaseWebDossier == &BaseWebDossier)
        crochets.BaseWebDossier = nullptr;
    // Detail tables go before their masters.
    tables_[itLIGNE_ECRITURE].reset();
    // Same reason as for the entry lines: the detail holds a raw pointer to the cycle table and
    // must be gone before the loop below destroys it.
    tables_[itRACINE_CYCLE].reset();
    // The two slots already emptied are met again here, where resetting an empty pointer does
    // nothing.
    for (auto& t : tables_)
        t.reset();
}

// ---- Tables and their registry

void TDataModuleBDDCompta::attendreTableLibre(TZuvTable* table) {
    // Looks in the registry every 10 ms until no other thread holds the table, and raises EGestion
    // when DelaiAttenteTableMs has run out. An empty slot has nothing to wait for.
    if (!table)
        return;
    QDeadlineTimer limite(DelaiAttenteTableMs);
    for (;;) {
        {
            // The inner block ends the lock before the sleep. Kept during the sleep, it would hold
            // up RetirerUtilisationTableDansThread, the very call being waited for.
            QMutexLocker verrou(&scTablesDansThread_);
            auto it = tablesDansThread_.find(table);
            // A thread is not held up by its own registration; otherwise a worker using its
            // registered table through the accessors would wait for itself until the time limit.
            if (it == tablesDansThread_.end() || it->second == QThread::currentThreadId())
                return;
        }
        // Tested after the registry, so a table that is free is returned even if the limit has
        // just passed.
        if (limite.hasExpired())
            throw EGestion(QStringLiteral("La table %1 est toujours utilisée par un autre traitement !")
                               .arg(table->TableName()));
        QThread::msleep(10);
    }
}

// The module keeps ownership of the table returned. The wait reserves nothing: a thread that needs
// the table for a longer task registers it with TUtilisationTableDansThread.
TZuvTable* TDataModuleBDDCompta::GetTableParIndex(int Index) {
    if (Index < 0 || Index >= NbTablesCompta)
        throw EGestion(QStringLiteral("La table demandée n'est pas gérée : %1").arg(Index));
    attendreTableLibre(tables_[size_t(Index)].get());
    return tables_[size_t(Index)].get();
}

// Destroys the table that was in the slot, once no other thread has it registered. Pointers taken
// earlier from GetTableParIndex for this slot are then invalid and must be asked for again, as
// must the master links that used them.
void TDataModuleBDDCompta::SetTableParIndex(int Index, std::unique_ptr<TZuvTable> Table) {
    if (Index < 0 || Index >= NbTablesCompta)
        throw EGestion(QStringLiteral("La table demandée n'est pas gérée : %1").arg(Index));
    attendreTableLibre(tables_[size_t(Index)].get());
    tables_[size_t(Index)] = std::move(Table);
}

// try_emplace keeps an existing entry, so the first thread to register a table remains its holder
// until the entry is removed.
void TDataModuleBDDCompta::AjouterUtilisationTableDansThread(TZuvTable* Table) {
    QMutexLocker verrou(&scTablesDansThread_);
    tablesDansThread_.try_emplace(Table, QThread::currentThreadId());
}

// The registry has one entry per table and no count of uses, so a single removal frees the table
// for the threads waiting in attendreTableLibre. Removing a table that is not registered does
// nothing.
void TDataModuleBDDCompta::RetirerUtilisationTableDansThread(TZuvTable* Table) {
    QMutexLocker verrou(&scTablesDansThread_);
    tablesDansThread_.erase(Table);
}

// Ties the registration to a scope. It must be created in the thread that does the work, because
// the registry notes the current thread, and the module must outlive it.
TUtilisationTableDansThread::TUtilisationTableDansThread(TDataModuleBDDCompta& module, TZuvTable* table)
    : module_(module), table_(table) {
    module_.AjouterUtilisationTableDansThread(table_);
}

// Also runs when an exception leaves the scope, so a failed task does not leave the table blocked
// for other threads.
TUtilisationTableDansThread::~TUtilisationTableDansThread() {
    module_.RetirerUtilisationTableDansThread(table_);
}

// The index starts at 1 for the latest closed year and goes up to 9, beyond the four counted by
// NbAnneesAnterieures. Callers that need a real year end compare with that count first, as
// charger() does.
TMoisAnneeJour TDataModuleBDDCompta::LNMoins(int Index) const {
    if (Index < 1 || Index > 9)
        throw std::out_of_range("LNMoins");
    return exercices_.NMoins[size_t(Index - 1)];
}

// Same numbering as LNMoins, so that one index gives the year end and the review date of the same
// previous year.
TMoisAnneeJour TDataModuleBDDCompta::LNMoinsRev(int Index) const {
    if (Index < 1 || Index > 9)
        throw std::out_of_range("LNMoinsRev");
    return exercices_.NMoinsRev[size_t(Index - 1)];
}

// ---- Services

bool TDataModuleBDDCompta::DossierAvecCompteActif() {
    // Queries the base by table name and not through the table objects, so their split on CPT_COL
    // does not apply: an active collective account is enough.
    return EnregExiste(kDCompta, QStringLiteral("COMPTE"), QStringLiteral("CPT_ACT"), QStringLiteral("O"));
}

// The search moves the current row of the shared journal table, which a caller walking through
// that table must take into account. An unknown journal raises an exception instead of giving 0.
int TDataModuleBDDCompta::ArbogedIdJournal(const QString& JnlCode) {
    TZuvTable* j = TableJOURNAL();
    if (!j->FindKey({QVariant(JnlCode)}, false))
        throw EGestion(QStringLiteral("Journal \"%1\" introuvable !").arg(JnlCode));
    return j->FieldByName(QStringLiteral("ARBOGED_ID"))->AsInteger();
}

// Chooses the firm column by nature: 1 reads ARBOGED_ID_AC and 2 reads ARBOGED_ID_VE. Other
// natures have no such column and give -1 before the firm's row is even searched, so they need no
// open commons.
int TDataModuleBDDCompta::ArbogedIDNature(int NatureJnl) {
    if (NatureJnl != 1 && NatureJnl != 2)
        return -1;
    TZuvTable* cab = TableCABINET_PARAMETRE();
    const QString code = CodeCabinetCourant();
    if (!cab->FindKey({QVariant(code)}, false))
        throw EGestion(QStringLiteral("Cabinet \"%1\" introuvable !").arg(code));
    return cab
        ->FieldByName(QStringLiteral("ARBOGED_ID") +
                      (NatureJnl == 1 ? QStringLiteral("_AC") : QStringLiteral("_VE")))
        ->AsInteger();
}

// Goes from the journal to its nature, then to the firm's number through the other overload. An
// unknown journal raises an exception, while a known one whose nature is neither 1 nor 2 gives -1.
int TDataModuleBDDCompta::ArbogedIDNature(const QString& JnlCode) {
    TZuvTable* j = TableJOURNAL();
    if (!j->FindKey({QVariant(JnlCode)}, false))
        throw EGestion(QStringLiteral("Journal \"%1\" introuvable !").arg(JnlCode));
    return ArbogedIDNature(j->FieldByName(QStringLiteral("JNL_NATURE"))->AsInteger());
}

// ---- Commons

void TDataModuleBDDCompta::OuvrirCommun(bool GestionAttente) {
    // Both branches run the same task; the first shows the waiting window around it, the second
    // calls it directly.
    if (GestionAttente)
        attenteOuvrirCommun_->Executer();
    else
        AttenteOuvrirCommunSurTraitement(*attenteOuvrirCommun_);
}

// The order matters: the old connection is closed, the engine created, the structure brought up to
// date, and only then are tables opened. They would otherwise be opened on a structure that may
// still change.
void TDataModuleBDDCompta::AttenteOuvrirCommunSurTraitement(TAttente&) {
    // The engine of the commons address, on the commons' connection when they are there; on a
    // server the version table is VERSION_COMPTA, beside the commons' own.
    DatabaseC_COMPTA.Close();
    const TTypeMoteurZuv classe = ObtenirTypeMoteur(AdrSrvDonnees);
    if (DataModuleBDDCommunCree())
        DatabaseC_COMPTA.CreerMoteurReference(classe, DataModuleBDDCommun().DatabaseC_COMMUN, true);
    else
        DatabaseC_COMPTA.CreerMoteur(classe);
    // Asked for after the engine is created, since the name of the version table depends on it,
    // and before InitBDDAvecMiseAJour runs on the base.
    DatabaseC_COMPTA.NomTableVersion = NomTableVersionAppli(DatabaseC_COMPTA, QStringLiteral("C_COMPTA"));
    InitBDDAvecMiseAJour(&DatabaseC_COMPTA, RepCommun + QStringLiteral("/C_COMPTA.MDB"));
    if (DatabaseC_COMPTA.AutoriserGestionRelations())
        TIntegritesBase::Installer<TIntegritesC_COMPTA>(DatabaseC_COMPTA);
    // Opened first because AffectationORICycles walks through it and RACINE_CYCLE is its detail
    // table.
    TableCYCLE()->Open();
    AffectationORICycles();
    TableRACINE_CYCLE()->Open();
    TablePARAMETRAGE()->Open();

    TZuvTable* cab = TableCABINET_PARAMETRE();
    const QString code = CodeCabinetCourant();
    // An earlier opening leaves its filter on the firm code. It is lifted so that the search and
    // the possible insertion below work on the whole table, then set again for the current firm.
    cab->SetFiltered(false);
    cab->Open();
    // A firm met for the first time gets a row holding its code alone, so that the later searches
    // in parametreCabinet and ArbogedIDNature find one.
    if (!cab->FindKey({QVariant(code)}, false)) {
        cab->Append();
        cab->FieldByName(QStringLiteral("CAB_CODE"))->SetAsString(code);
        cab->Post();
    }
    // The filter is a plain literal of the firm code.
    cab->SetFilter(QStringLiteral("CAB_CODE = %1").arg(LitteralTexteSQL(code)));
    cab->SetFiltered(true);
}

// Rebuilds the table of review tools from the firm's cycles: defaults first, then the fallback to
// the cycle of the other accounts, then the choices stored in CYCLE_ORI. Each stage overwrites the
// previous one, so their order decides the result.
void TDataModuleBDDCompta::AffectationORICycles() {
    TZuvTable* cycles = TableCYCLE();
    QString tous;
    cycleAutres_.clear();
    cycles->First();
    while (!cycles->Eof()) {
        tous += cycles->FieldByName(QStringLiteral("CYC_CODE"))->AsString();
        // The first cycle flagged CYC_AUTRES wins, and later flagged ones are ignored. Without
        // any, the code "K" is used below.
        if (cycleAutres_.isEmpty() && cycles->FieldByName(QStringLiteral("CYC_AUTRES"))->AsBoolean())
            cycleAutres_ = cycles->FieldByName(QStringLiteral("CYC_CODE"))->AsString();
        cycles->Next();
    }
    if (cycleAutres_.isEmpty())
        cycleAutres_ = QStringLiteral("K");

    // Each review tool covers its default cycles, all in the cycle of the other accounts when the
    // firm's cycles are not the standard ones; the firm's own choices per tool come last.
    std::vector<TEnregORI>& ori = TableORI();
    ori = TableORIParDefaut();
    // Compares the cycle codes joined in the order read from the table. One cycle added, removed
    // or renamed is enough to drop the default cycles of every tool.
    if (tous != u"123ABCDEFGHIJKLMN")
        for (TEnregORI& e : ori)
            e.Cycles = cycleAutres_;
    if (!DatabaseC_COMPTA.StructureTableExiste(QStringLiteral("CYCLE_ORI")))
        return;
    auto choix = CreerObjetTable(kCCompta, QStringLiteral("CYCLE_ORI"), QString(), true, mcPartiel);
    choix->SetIndexName(kIndexClePrimaire);
    // Replaces the whole string of cycles of a tool instead of adding to it. A code that matches
    // no tool changes nothing.
    auto appliquer = [&](int code, const QString& cycles) {
        for (TEnregORI& e : ori)
            if (e.Code == code)
                e.Cycles = cycles;
    };
    int code = 0;
    QString suite;
    for (choix->First(); !choix->Eof(); choix->Next()) {
        const int c = choix->FieldByName(QStringLiteral("ORI_CODE"))->AsInteger();
        // A change of tool closes the group being gathered. Rows (1, A), (1, B), (3, C) apply "AB"
        // to tool 1 on reaching the third row. This relies on the primary index keeping the rows
        // of one tool together; split rows would leave the last group alone in force.
        if (!suite.isEmpty() && c != code) {
            appliquer(code, suite);
            suite.clear();
        }
        code = c;
        suite += choix->FieldByName(QStringLiteral("CYC_CODE"))->AsString();
    }
    // The loop applies a group only when the next one begins, so the last one, "C" for tool 3 in
    // the example above, is applied here.
    if (!suite.isEmpty())
        appliquer(code, suite);
}

void TDataModuleBDDCompta::FermerCommun() {
    DatabaseC_COMPTA.Close();
    MySQLDatabaseDB_C_COMPTA.Close();
}

// ---- Dossier

void TDataModuleBDDCompta::ouvrirTableDossier(TZuvTable* table) {
    // Opens one table of the dossier and translates failures. Outside ModeMasque a failure raises
    // EGestion with the table's name and stops the opening; in ModeMasque it is only traced, and
    // the caller goes on with the next table.
    Tracer(QStringLiteral("TDataModuleBDDCompta.AttenteOuvrirDossierSurTraitement"),
           QStringLiteral("Ouverture table \"%1\"").arg(table->TableName()));
    try {
        preparerChampsTable(table);
        table->FastOpen();
        // Left there by nouvelleTable for the structure indexes; tables on the primary index or on
        // a list of fields have no such property and skip this step.
        const QString index = table->property("indexOuverture").toString();
        if (!index.isEmpty())
            table->SetIndexName(index);
    } catch (const EAbort&) {
        // A deliberate abort goes up unchanged, without an error message and without marking the
        // dossier as invalid.
        throw;
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        Tracer(QStringLiteral("TDataModuleBDDCompta.AttenteOuvrirDossierSurTraitement"), message);
        // Set before the exception, so the state is right in both modes. In ModeMasque it is the
        // sign, apart from the trace, that a table did not open.
        dossierValide_ = false;
        if (!ModeMasque)
            throw EGestion(QStringLiteral("Un problème est survenu lors de l'ouverture de la table %1 %2 %3")
                               .arg(table->TableName(), QStringLiteral("\r\n"), message));
    }
}

// Creates the parameter table afresh, as its name depends on the base just opened, then opens it.
// When that fails and several rows exist, rows with other codes are deleted and the opening is
// tried once more.
void TDataModuleBDDCompta::ouvrirParametre() {
    const QString nom = NomTableParametre(kDCompta);
    SetTableParIndex(itPARAMETRE, CreerObjetTable(kDCompta, nom, QString(), false, mcPartiel));
    TZuvTable* t = TablePARAMETRE();
    try {
        t->Open();
    } catch (const std::exception&) {
        t->Close();
        // Only duplicates on the key are repaired; any other failure is the caller's.
        const QStringList codes = [&] {
            // Read by a separate query, because the table object has just failed to open.
            QStringList r;
            auto q = CreerObjetRequete(kDCompta, QStringLiteral("SELECT PAR_CODE FROM %1").arg(nom));
            for (q->First(); !q->Eof(); q->Next())
                r << q->FieldByName(QStringLiteral("PAR_CODE"))->AsString();
            return r;
        }();
        // With one row or none, extra rows cannot be the cause, so the original exception of the
        // opening goes on to the caller.
        if (codes.size() <= 1)
            throw;
        EcrireLigneErreur(QStringLiteral("%1 : %2 lignes, seule la ligne %3 est conservée.")
                              .arg(nom)
                              .arg(codes.size())
                              .arg(codes.first()));
        // Rows with codes 1 and 2, read in that order, leave the row of code 1. The query has no
        // ORDER BY, so the first code is the one the engine returns first.
        ExecuterSQL(
            kDCompta,
            QStringLiteral("DELETE FROM %1 WHERE (PAR_CODE <> %2)").arg(nom).arg(codes.first().toInt()));
        // Outside any further protection: a second failure goes to the caller, so the repair is
        // not repeated.
        t->Open();
    }
}

void TDataModuleBDDCompta::MAJParametres() {
    // Emptied whatever the parameters hold, so that no amount of another dossier stays.
    balanceAnterieure_.ToutSupprimer();
    // The previous years are cleared along with the cached balances computed from them. They stay
    // empty if the parameter table has no row.
    exercices_ = {};
    Tracer(QStringLiteral("TDataModuleBDDCompta.MAJParametres"),
           QStringLiteral("Ouverture table \"PARAMETRE_COMPTA\""));
    TZuvTable* p = TablePARAMETRE();
    rafraichirOuOuvrir(p);
    if (!p->IsEmpty()) {
        p->First();
        TField* rev = p->FieldByName(QStringLiteral("PAR_REV_DATE"));
        // A review date from before the current financial year is moved to its end. For a year
        // from 01/01/2024 to 31/12/2024, a stored 31/12/2023 becomes 31/12/2024, while a date
        // within the year is kept.
        if (rev->AsDateTime() < DateDebutExerciceCourant()) {
            p->Edit();
            rev->SetAsDateTime(DateFinExerciceCourant());
            p->Post();
        }
        std::array<double, 9> fins{};
        for (int i = 1; i <= 9; ++i) {
            // A column that the structure lacks and a null date both give 0, on which
            // CalculerExercicesAnterieurs stops counting the previous years.
            TField* f = p->FindField(QStringLiteral("PAR_FIN_EX%1").arg(i));
            fins[size_t(i - 1)] = f && !f->IsNull() ? f->AsDateTime() : 0;
        }
        // Done after the correction of the review date, since the dates of the previous years are
        // derived from it.
        exercices_ = CalculerExercicesAnterieurs(fins, rev->AsDateTime());
    } else {
        // The single parameter row is created when missing, with the end of the financial year as
        // review date. No year ends are read in this case, so the dossier has no previous years.
        p->Append();
        p->FieldByName(QStringLiteral("PAR_REV_DATE"))->SetAsDateTime(DateFinExerciceCourant());
        p->Post();
    }
    // When the column is absent the setting keeps its present value, which FermerDossier has put
    // back to false.
    if (TField* cts = p->FindField(QStringLiteral("PAR_RETIRER_CTS")))
        AffichageSansCentimes = cts->AsBoolean();
    LierBaseAuDossier(*p, CodeDossierCourant());
    Tracer(QStringLiteral("TDataModuleBDDCompta.MAJParametres"),
           QStringLiteral("Ouverture table Paramètres saisies"));
    TZuvTable* s = TablePARAMETRE_SAISIE();
    rafraichirOuOuvrir(s);
    // Guarantees a row in the entry parameters, so that code reading or editing the current row
    // has one.
    if (s->IsEmpty()) {
        s->Append();
        s->Post();
    }
}

// Task of the waiting window started by OuvrirDossier, with the base already connected. The
// parameters come first, as the later steps read them to decide on the cycles, the analytical
// tables and the title.
void TDataModuleBDDCompta::AttenteOuvrirDossierSurTraitement(TAttente& Attente) {
    Attente.SetPosition(0);
    Attente.SetTexte(QStringLiteral("Ouverture du dossier..."));
    // The result kept in memory belongs to the previous dossier. Without this line the
    // ResultatAJour hook could hand it out for the new one.
    ResultatAJour = false;
    // Assumed valid here; a failing ouvrirTableDossier can then turn it to false. Setting it after
    // the openings would hide those failures.
    dossierValide_ = true;
    // This call leaves the new parameter table open, so MAJParametres refreshes it instead of
    // opening it.
    ouvrirParametre();
    MAJParametres();
    Attente.SetValeurMax(12);
    // The bar moves before the table opens. Without a text, the previous label stays on display,
    // which lets several tables share one.
    auto ouvrir = [&](TZuvTable* table, const QString& texte = QString()) {
        if (!texte.isEmpty())
            Attente.SetTexte(texte);
        Attente.SetPosition(Attente.Position() + 1);
        ouvrirTableDossier(table);
    };
    ouvrir(TableCOMPTE(), QStringLiteral("Comptes..."));
    ouvrir(TableCOLLECTIF(), QStringLiteral("Collectifs..."));
    ouvrir(TableARCHIVAGE(), QStringLiteral("Archivage..."));
    ouvrir(TableBALANCEBrute(), QStringLiteral("Balance..."));
    for (int i : {itBALANCE, itCOMPTE_DEREVISE, itARCHIVAGE_NOTES, itNOTES_CYCLE, itTVA, itNOTES_TIERS})
        ouvrir(GetTableParIndex(i));
    // Given a new object at each opening, and the accessor is called again afterwards because the
    // previous pointer ended with the replacement.
    SetTableParIndex(itEXTRA_COMPTABLE,
                     nouvelleTable(kDCompta, QStringLiteral("EXTRA_COMPTABLE"), kIndexClePrimaire));
    ouvrir(TableEXTRA_COMPTABLE());
    ouvrir(TableJOURNAL(), QStringLiteral("Journaux..."));
    // The entry lines follow the new entries table.
    tables_[itLIGNE_ECRITURE].reset();
    // Destroys the entries table of the previous opening. The lines table held a raw pointer to it
    // as master, which is why it is emptied first.
    SetTableParIndex(itECRITURE, nouvelleTable(kDCompta, QStringLiteral("ECRITURE"), kIndexClePrimaire));
    ouvrir(TableECRITURE());
    auto lignes =
        nouvelleTable(kDCompta, QStringLiteral("LIGNE_ECRITURE"), QStringLiteral("ECR_CODE;LE_ORDRE"));
    lignes->SetMasterFields(QStringLiteral("ECR_CODE"));
    // Attached to the entries table created just above, and before opening, so the lines are tied
    // to the current entry from the start.
    lignes->SetMasterSource(TableECRITURE());
    SetTableParIndex(itLIGNE_ECRITURE, std::move(lignes));
    ouvrir(TableLIGNE_ECRITURE());
    // The comparison of cycle versions needs the firm's settings, so it is skipped when the
    // dossier is opened without the commons.
    if (DatabaseC_COMPTA.Connected()) {
        TZuvTable* prm = TablePARAMETRAGE();
        rafraichirOuOuvrir(prm);
        // A blank row is added so that a version can be read in the comparison below.
        if (prm->IsEmpty()) {
            prm->Append();
            prm->Post();
        }
        // The firm changed its cycles since the dossier's balance was classified.
        TField* version = TablePARAMETRE()->FindField(QStringLiteral("PAR_VER_CYCLE"));
        // With version 3 noted in the dossier and 4 in the commons, the balance is classified
        // again; equal versions skip this work. Dossiers whose structure lacks the column are left
        // alone.
        if (version && version->AsInteger() != prm->FieldByName(QStringLiteral("PAR_VER_CYCLE"))->AsInteger())
            MAJCycleBalance();
    }
    // The analytical tables are created and opened only from the first analytical level on. With
    // level 0 or no such column they are not opened here.
    if (TField* ana = TablePARAMETRE()->FindField(QStringLiteral("PAR_NIV_ANA"));
        ana && ana->AsInteger() > 0) {
        Attente.SetValeurMax(13);
        SetTableParIndex(itSECTION_ANA,
                         nouvelleTable(kDCompta, QStringLiteral("SECTION_ANA"), QStringLiteral("N1_N2_N3")));
        ouvrir(TableSECTION_ANA(), QStringLiteral("Analytique..."));
        SetTableParIndex(itSECTION_ANA_REV, nouvelleTable(kDCompta, QStringLiteral("SECTION_ANA_REV"),
                                                          QStringLiteral("N1_N2_N3")));
        ouvrir(TableSECTION_ANA_REV());
    }
    // Kept as the reference with which FermerDossier later recognises a change of the observation.
    if (communConnecte())
        dosObs_ = lireObservationDossier();
    // A missing column counts as "not in euros", so the currency is then added to the title as
    // well. Without a main window there is nothing to mark.
    TField* pasEnEuro = TablePARAMETRE()->FindField(QStringLiteral("PAR_PASEXPRIM_EURO"));
    if (FenetrePrincipale && !(pasEnEuro && pasEnEuro->AsBoolean()))
        FenetrePrincipale->setWindowTitle(FenetrePrincipale->windowTitle() +
                                          QStringLiteral(" (dossier exprimé en ") +
                                          NomMonnaie(MonnaieDossierCourant()) + u')');
}

// Returns true when the base is open, linked to this dossier and accepted by the later checks. A
// standard exception raised on the way is logged with the dossier code and turned into false, so
// callers must test the result.
bool TDataModuleBDDCompta::OuvrirDossier(const QString& DosCode, bool Script, bool LeverErreurSiPasOuvert,
                                         bool OuvrirDossierQuorel) {
    bool ouvert = false;
    parQuorel_ = false;
    try {
        // Where the dossier's bases live (its files or the dossiers server), resolved once: its
        // engine, then the opening with the dossier password check.
        const TEmplacementDossier dossier = EmplacementDossier(RepCompta, CodeCabinetCourant(), DosCode);
        const TEmplacementBase base = dossier.Base(kFichierDCompta);
        // Locks taken for the previous dossier are released, then its base closed, before the
        // engine is replaced: the order frees them while the old connection still exists.
        TSemaphore::Create().LibererTout();
        DatabaseD_COMPTA.Close();
        DatabaseD_COMPTA.CreerMoteur(base.Classe);
        DatabaseD_COMPTA.NomTableVersion = NomTableVersionAppli(DatabaseD_COMPTA, QStringLiteral("D_COMPTA"));
        // Two conditions, because the opening may report success without leaving a live
        // connection; the steps that follow need one.
        ouvert = OuvrirBaseDossier(dossier, base, DatabaseD_COMPTA, Script) && DatabaseD_COMPTA.Connected();
        if (ouvert) {
            // The relations are installed before the tables are opened and modified by the task
            // below, and only on engines that allow them.
            if (DatabaseD_COMPTA.AutoriserGestionRelations())
                TIntegritesBase::Installer<TIntegritesD_COMPTA>(DatabaseD_COMPTA);
            if (communConnecte())
                MettreAJourApplisDossier(CodeCabinetCourant(), DosCode, aCompta);
            attenteOuvrirDossier_->Executer();
            TConnexionDossier::ConnecterUtilisateur();
            // A one-time request to blank PAR_CABDOS, carried out before the link between base and
            // dossier is verified below. The flag is lowered after the row is posted, so a failed
            // write leaves the request standing.
            if (RazParCabDos) {
                TZuvTable* p = TablePARAMETRE();
                p->Edit();
                p->FieldByName(QStringLiteral("PAR_CABDOS"))->SetAsString(QString());
                p->Post();
                RazParCabDos = false;
            }
            // Rows naming the collaborator that a holder who died left behind on this dossier (a
            // crash) go.
            TSemaphore::Create().SupprimerSemaphoreCollaborateur();
            // The base must belong to this dossier, and its password to the dossier's.
            ouvert = VerifierLiaisonBaseDossier(*TablePARAMETRE(), DosCode) &&
                     (!communConnecte() || VerifierMDPDossierBDD(*TablePARAMETRE(), DosCode));
            // The checks above read the parameter table, hence their place after the openings. A
            // refusal gives false, and the remaining steps are skipped.
            if (ouvert) {
                if (communConnecte())
                    ChargerModeReglBqDossier();
                if (MonnaieDossierCourant() == u'F')
                    _MessageDlg(QStringLiteral("ATTENTION : ce dossier est paramétré en Francs. "),
                                mtInformation, mbOK);
                ouvert = ouvrirMiroirALOuverture(OuvrirDossierQuorel);
                // With the web copy connected, whose balance rows the rebuild levels.
                if (ouvert)
                    recalculerBalanceSiDemande();
            }
        } else if (LeverErreurSiPasOuvert) {
            throw EGestion(QStringLiteral("Impossible d'ouvrir le dossier !"));
        }
        // A dossier on the data service: the folder's working files are brought in step.
        if (ouvert) {
            if (TZuvDAL* ws = DatabaseD_COMPTA.Moteur();
                AccesMoteur::EstDuGenre(ws, TGenreMoteur::WebService)) {
                // Created once and kept for later openings until FermerDossier has synchronised
                // successfully, so changes not yet sent are not lost with the object.
                if (!synchroDocuments_)
                    synchroDocuments_ = std::make_unique<TSynchroDocuments>(
                        QStringList{QStringLiteral("det"), QStringLiteral("cmt")}, nullptr);
                // Always the base's engine of this opening: the one of an earlier opening went
                // with the engine it was replaced by.
                synchroDocuments_->MoteurWS = ws;
                // Creates the missing parent folders too and accepts a folder that already exists.
                // The synchronisation below works in it.
                QDir().mkpath(dossier.Repertoire);
                synchroDocuments_->OuvertureDossier(dossier.Repertoire);
            }
        }
        Tracer(QStringLiteral("TDataModuleBDDCompta.OuvrirDossier"),
               QStringLiteral("ParQuorel = ") +
                   (parQuorel_ ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    } catch (const std::exception& e) {
        // An exception can come after the base was opened successfully, so the value is put back
        // to false. The base is not closed here; the next opening closes it before choosing its
        // engine.
        ouvert = false;
        EcrireLigneErreur(QStringLiteral("Une erreur est survenue lors de l'ouverture du dossier : \r\n") +
                          TexteClasseException(e) + QStringLiteral(" (dossier %1)").arg(DosCode));
    }
    return ouvert;
}

// Keeps the first character of the BQE_REGL of the dossier's bank. The value 'R' remains when the
// dossier has no bank (BQE_CODE 0), when the bank is not found and when the column is empty.
void TDataModuleBDDCompta::ChargerModeReglBqDossier() {
    modeReglBqDossier_ = u'R';
    auto q = CreerObjetRequete(
        kCCommun,
        QStringLiteral(
            "SELECT BANQUE.BQE_REGL FROM DOSSIER INNER JOIN BANQUE ON DOSSIER.BQE_CODE = BANQUE.BQE_CODE "
            "WHERE (DOSSIER.CAB_CODE = %1) and (DOSSIER.DOS_CODE = %2) AND (DOSSIER.BQE_CODE <> 0) ")
            .arg(LitteralTexteJet(CodeCabinetCourant()), LitteralTexteJet(CodeDossierCourant())));
    if (!q->IsEmpty()) {
        const QString regl = q->FieldByName(QStringLiteral("BQE_REGL"))->AsString();
        if (!regl.isEmpty())
            modeReglBqDossier_ = regl.at(0);
    }
}

// Used at opening and at closing, so that both readings are cleaned the same way and can be
// compared. A dossier missing from the commons raises an exception.
QString TDataModuleBDDCompta::lireObservationDossier() {
    auto q = CreerObjetRequete(
        kCCommun, QStringLiteral("SELECT DOS_OBS FROM DOSSIER WHERE (CAB_CODE = %1) AND (DOS_CODE = %2)")
                      .arg(LitteralTexteJet(CodeCabinetCourant()), LitteralTexteJet(CodeDossierCourant())));
    if (q->IsEmpty())
        throw EGestion(
            QStringLiteral("Dossier \"%1%2\" non trouvé !").arg(CodeCabinetCourant(), CodeDossierCourant()));
    QString obs = q->FieldByName(QStringLiteral("DOS_OBS"))->AsString();
    // One final null character, if present, is dropped. Left in, it would pass into the text
    // compared with dosObs_ and into the SQL literal written by FermerDossier.
    if (obs.endsWith(QChar(0)))
        obs.chop(1);
    return obs;
}

// Synchronises documents and observation while the connections are still there, then releases the
// locks, disconnects the user and closes the base. An exception in the first two steps leaves the
// dossier open, so the closing can be started again.
void TDataModuleBDDCompta::FermerDossier() {
    if (synchroDocuments_) {
        // A failed synchronisation stops the closing and keeps the object: closing again sends
        // the changes then, instead of leaving them to be replaced at the next opening.
        synchroDocuments_->FermetureDossier();
        synchroDocuments_.reset();
    }
    // On a replica of the commons, a change of the dossier's observation also reaches the
    // commons it was copied from.
    if (DatabaseD_COMPTA.Connected() && EstCommunReplique() && communConnecte()) {
        const QString obs = lireObservationDossier();
        // Written only when the text differs from the one read at opening, which avoids an update
        // of the original commons at each closing.
        if (obs != dosObs_)
            ExecuterSQLCommunEtOrigine(
                kCCommun,
                QStringLiteral("UPDATE DOSSIER SET DOS_OBS = %1 WHERE CAB_CODE = %2 AND DOS_CODE = %3")
                    .arg(LitteralTexteJet(obs), LitteralTexteJet(CodeCabinetCourant()),
                         LitteralTexteJet(CodeDossierCourant())),
                true);
    }
    // Put back to its default because MAJParametres changes it only when the next dossier has the
    // column.
    AffichageSansCentimes = false;
    // The locks this process holds on the dossier go with it.
    TSemaphore::Create().LibererTout();
    // The user is disconnected before the base is closed, while the dossier's connection is still
    // usable. Nothing is done for a dossier that was never connected, which makes a second call
    // harmless for this step.
    if (DatabaseD_COMPTA.Connected()) {
        TConnexionDossier::DeConnecterUtilisateur();
        DatabaseD_COMPTA.Close();
    }
    FermerDossierMySQL();
}

namespace {

// The openings reach the module through its bases and openings (U_ModuleCompta); installed at
// start-up and with the module, cleared by the environment's stop.
void installerCreationModuleCompta() {
    // Installs a function, not an instance: the module is created when an opening first asks for
    // it, and again if it has been freed in the meantime.
    DefinirCreationModuleCompta([]() -> TModuleCompta& { return DataModuleBDDCompta(); });
}

} // namespace

// On MySQL the rows read stay locked until the transaction ends, so the caller needs one open and
// should keep it short. The clause is appended as it is, so the text must be a SELECT that can
// take it at the end, without a closing semicolon. Other engines receive the query unchanged.
std::unique_ptr<TZuvQuery> RequeteVerrouillee(const QString& SQL) {
    if (AccesMoteur::DialecteMySQL(DataModuleBDDCompta().DatabaseD_COMPTA.Moteur()))
        return CreerObjetRequete(kDCompta, SQL + QStringLiteral(" FOR UPDATE"));
    return CreerObjetRequete(kDCompta, SQL);
}

TDataModuleBDDCompta& DataModuleBDDCompta() {
    if (!g_moduleCompta) {
        // The pointer is filled only when the constructor has finished. Code run by the
        // constructor must therefore not call this accessor, which would still find it null and
        // start another construction.
        g_moduleCompta = std::make_unique<TDataModuleBDDCompta>();
        installerCreationModuleCompta();
    }
    return *g_moduleCompta;
}

// The module's destructor withdraws its hooks. A later call to DataModuleBDDCompta() builds a new,
// closed module, so references kept from before must not be used again.
void LibererDataModuleBDDCompta() {
    g_moduleCompta.reset();
}

// Called at start-up to connect the other units without creating the module. The hooks that only
// ask for information test g_moduleCompta and answer "nothing" when it is null; opening the
// commons is what creates it.
void EnregistrerDataModuleBDDCompta() {
    installerCreationModuleCompta();
    CrochetsOuvertureCommuns().OuvrirCommunsCompta = [] { DataModuleBDDCompta().OuvrirCommun(); };
    CrochetsGestion().CommunsComptaConnectes = [] {
        return g_moduleCompta && g_moduleCompta->DatabaseC_COMPTA.Connected();
    };
    // A client company's rights: the web user's functions, loaded from the dossier's web base when
    // it was opened in client-access mode.
    CrochetsSecurite().FonctionsAccesClient = [](QStringList& fonctions) {
        // False means that no list of functions is available, either because there is no module or
        // because the table is closed or empty. In that case the caller's list is left untouched.
        if (!g_moduleCompta)
            return false;
        TMemDataSet& t = g_moduleCompta->kbmMemTableFonctionAccesClient();
        if (!t.Active() || t.IsEmpty())
            return false;
        // Codes are added to the caller's list without emptying it, and trimmed so that padding
        // spaces do not spoil a comparison.
        for (t.First(); !t.Eof(); t.Next())
            fonctions << t.FieldByName(QStringLiteral("FONC_CODE"))->AsString().trimmed();
        return true;
    };
    TCrochetsParametresCompta& p = CrochetsParametresCompta();
    // The constructor sets these two again, since the destructor of an earlier module clears them;
    // here they are available before the first module exists.
    p.ParametreCabinet = &parametreCabinet;
    p.BaseWebDossier = &BaseWebDossier;
    // Gives the stored result only if it is up to date and was computed on the same set of
    // columns. A result stored for the review columns is refused to a caller asking for the
    // others, who then has to compute it.
    p.ResultatAJour = [](bool colonnesRevision, Monnaie& resultat) {
        if (!g_moduleCompta || !g_moduleCompta->ResultatAJour ||
            g_moduleCompta->ResultatRevision != colonnesRevision)
            return false;
        resultat = g_moduleCompta->Resultat;
        return true;
    };
    // There is room for a single result: storing one for the review columns replaces the one for
    // the other columns. Without a module the value is dropped.
    p.MemoriserResultat = [](bool colonnesRevision, Monnaie resultat) {
        if (!g_moduleCompta)
            return;
        g_moduleCompta->Resultat = resultat;
        g_moduleCompta->ResultatRevision = colonnesRevision;
        g_moduleCompta->ResultatAJour = true;
    };
    // The current line of the module's entry tables, when it is that line.
    p.PeriodeLigneCourante = [](int leCode, QChar& monnaie, int& mois, int& annee) {
        // Answers from the rows already in memory and returns false when they do not fit, leaving
        // the three outputs unchanged so that the caller can look elsewhere.
        if (!g_moduleCompta)
            return false;
        TZuvTable* ligne = g_moduleCompta->TableLIGNE_ECRITURE();
        TZuvTable* ecriture = g_moduleCompta->TableECRITURE();
        // Both tables must be open and not empty before their fields are read. The line must be
        // the one asked for, and its ECR_CODE must be that of the current entry: otherwise the
        // currency and period would be those of another entry.
        if (!ligne->Active() || ligne->IsEmpty() || !ecriture->Active() || ecriture->IsEmpty() ||
            ligne->FieldByName(QStringLiteral("LE_CODE"))->AsInteger() != leCode ||
            ligne->FieldByName(QStringLiteral("ECR_CODE"))->AsInteger() !=
                ecriture->FieldByName(QStringLiteral("ECR_CODE"))->AsInteger())
            return false;
        const QString m = ecriture->FieldByName(QStringLiteral("ECR_MON"))->AsString();
        // An empty currency gives a null character, which the caller can tell apart from a real
        // currency code.
        monnaie = m.isEmpty() ? QChar() : m.at(0);
        mois = ecriture->FieldByName(QStringLiteral("ECR_MOIS"))->AsInteger();
        annee = ecriture->FieldByName(QStringLiteral("ECR_ANNEE"))->AsInteger();
        return true;
    };
}
