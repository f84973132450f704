/*
 * Gives access to a dossier's fixed-asset base and keeps the smallest and largest values of its
 * main columns in FMasquesImmo. The constructor declares tables and fields without opening them;
 * OuvrirDossier then opens the base, the tables, the bounds and the account list in that order.
 * Events on TableIMMOBILISATIONS keep the number bounds current as assets are added or deleted,
 * and fall back on ChargementMasque when a bound itself disappears. The accounts come from the
 * accounting base through QueryCOMPTE_IMMO and are copied into an indexed memory table after each
 * opening or refresh of the query. The dossier hooks reach all this through a single shared
 * instance.
 */
#include "environment/donnees/D_BDDImmo.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/U_RelationsComptaVantor.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/ouverture/U_BasesApplis.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

#include <QtCore/QScopeGuard>
#include <span>

namespace {
const QString kTraceOuvrirDossier = QStringLiteral("TDataModuleBDDImmo.OuvrirDossier");
// In this mask syntax 9 is an optional digit and 0 a required one: day and month may be left blank
// but the four digits of the year may not. The 1 keeps the slashes in the stored text and the
// underscore marks the blanks.
const QString kMasqueDate = QStringLiteral("!99/99/0000;1;_");

std::unique_ptr<TDataModuleBDDImmo> g_moduleImmo;

// A persistent field: name, type, size; a label makes it visible unless it is hidden.
struct TChampPersistant {
    const char* nom;
    // The type also decides the input mask: creerChamps gives kMasqueDate to each ftDateTime
    // field.
    TFieldType type;
    int taille = 0;
    // Read as UTF-8 because of the accents, whereas nom is read as Latin-1.
    const char* libelle = nullptr;
    // Only matters for a field that has a label, in a list created with visiblesParDefaut false.
    // IM_CPT_VIR uses it to carry the caption "Compte Orig." while staying hidden.
    bool cache = false;
};

// The asset fields, in their order. The three last currency fields are calculated by the screens.
const TChampPersistant kChampsImmobilisations[] = {
    {"IM_NUM", ftString, 6, "Numéro"},
    {"IM_LIB", ftString, 30, "Libellé"},
    {"IM_NPCI", ftString, 12, "Compte"},
    {"IM_NPCA", ftString, 12},
    {"IM_NPCD", ftString, 12},
    {"IM_NPCC", ftString, 12},
    {"IM_REG", ftString, 20},
    {"IM_SEC", ftString, 20},
    {"IM_CODETP", ftBoolean},
    {"IM_FOUR", ftString, 30},
    {"IM_DATE", ftDateTime},
    {"IM_VAL", ftCurrency},
    {"IM_VAL_OR", ftCurrency},
    {"IM_TVA", ftCurrency},
    {"IM_ECO_DATE", ftDateTime},
    {"IM_ECO_MODE", ftString, 1},
    {"IM_ECO_DUR", ftCurrency},
    {"IM_ECO_COEFF", ftCurrency},
    {"IM_ECO_TAUX", ftCurrency},
    {"IM_ECO_BASE", ftCurrency},
    {"IM_ECO_AMPRA", ftCurrency},
    {"IM_FIS_DATE", ftDateTime},
    {"IM_FIS_MODE", ftString, 1},
    {"IM_FIS_DUR", ftCurrency},
    {"IM_FIS_BASE", ftCurrency},
    {"IM_FIS_AMPRA", ftCurrency},
    {"IM_FIS_COEFF", ftCurrency},
    {"IM_FIS_TAUX", ftCurrency},
    {"IM_MTMINI", ftCurrency},
    {"IM_CODEAMOR", ftBoolean},
    {"IM_MONNAIE", ftString, 1},
    {"IM_COL_TP_1003", ftString, 1},
    {"IM_NEG", ftBoolean},
    {"IM_CPT_VIR", ftString, 12, "Compte Orig.", true},
    {"IM_PREV", ftBoolean},
    {"IM_30PCTS", ftBoolean},
    {"IM_VEH_PART", ftBoolean},
    {"IM_VEH_DATE", ftDateTime},
    {"IM_DAA_ID", ftInteger},
    {"IM_STRUCT", ftString, 6, "Structure"},
    {"IM_VENALE", ftCurrency},
    {"IM_STRUCT_TYPE", ftBoolean},
    {"IM_NOTES", ftMemo},
    {"IM_USAGE", ftCurrency},
    {"IM_NPCDEP", ftString, 13},
    {"IM_UO_ECO", ftString, 8},
    {"IM_TOTAL_UO_ECO", ftCurrency},
    {"IM_ANNUEL_UO_ECO", ftCurrency},
    {"IM_UO_FIS", ftString, 8},
    {"IM_TOTAL_UO_FIS", ftCurrency},
    {"IM_ANNUEL_UO_FIS", ftCurrency},
    {"IM_UO_AUTO_ECO", ftBoolean},
    {"IM_UO_AUTO_FIS", ftBoolean},
    {"IM_AMPRA_DEPREC_ECO", ftCurrency},
    {"IM_AMPRA_DEPREC_FIS", ftCurrency},
    {"IM_PRAT_UO_ECO", ftCurrency},
    {"IM_PRAT_UO_FIS", ftCurrency},
    {"IM_DECOMP_DATE", ftDateTime},
    {"IM_DECOMP_BASE_ORIG", ftCurrency},
    {"IM_DECOMP_AMPRA_ORIG", ftCurrency},
    {"IM_DECOMP_AMPRA_DEPREC_ORIG", ftCurrency},
    {"IM_DECOMP_AMPRA", ftCurrency},
    {"IM_DECOMP_AMPRA_DEPREC", ftCurrency},
    {"IM_DECOMP_MODE", ftString, 1},
    {"IM_DECOMP_DUREE", ftCurrency},
    {"IM_DECOMP_COEFF", ftCurrency},
    {"IM_DECOMP_TAUX", ftCurrency},
    {"IM_DECOMP_METHODE", ftString, 1},
    {"IM_DECOMP_FIS", ftBoolean},
    {"IM_DECOMP_BASE_ORIG_FIS", ftCurrency},
    {"IM_DECOMP_AMPRA_ORIG_FIS", ftCurrency},
    {"IM_DECOMP_AMPRA_DEPREC_ORIG_FIS", ftCurrency},
    {"IM_DECOMP_AMPRA_FIS", ftCurrency},
    {"IM_DECOMP_AMPRA_DEPREC_FIS", ftCurrency},
    {"IM_DECOMP_MODE_FIS", ftString, 1},
    {"IM_DECOMP_DUREE_FIS", ftCurrency},
    {"IM_DECOMP_COEFF_FIS", ftCurrency},
    {"IM_DECOMP_TAUX_FIS", ftCurrency},
    {"IM_RESIDUELLE", ftCurrency},
    {"IM_DED_VR_FIS", ftBoolean},
    {"TVTS_CODE", ftInteger},
    {"IM_CO2", ftInteger},
    {"IM_SOUMIS_TVS", ftBoolean},
    {"IM_CALC", ftBoolean},
    {"IM_DEGREV_INVEST", ftBoolean},
    {"IM_QTE", ftCurrency},
    {"SEC_N1", ftString, 20},
    {"SEC_N2", ftString, 20},
    {"SEC_N3", ftString, 20},
    {"CR_CODE", ftString, 16},
    {"IM_ANNOTATIONS_INV", ftMemo},
    {"DOC_INCLUS_DA", ftBoolean},
    {"IM_SURAMORT_40PCT", ftBoolean},
    {"IM_AMPRA_SURAMORT_40PCT", ftCurrency},
    {"IM_VEH_EXCE", ftString, 1},
    {"IM_INTIT_ORIG_INT", ftInteger},
    {"IM_MTDOT_FIS", ftCurrency},
    {"IM_SURAMORT_TX", ftInteger},
    {"IM_ECO_VNC", ftCurrency},
    {"IM_FIS_VNC", ftCurrency},
    {"IM_ACTUELLE", ftCurrency},
    {"IM_TVA_CODE", ftString, 16},
};
// Matched by name in creerChamps, whatever dataset is being built. An entry must be spelled
// exactly as in the field list; otherwise the field is created as fkData and is expected to be a
// real column of the table.
const char* const kChampsCalcules[] = {"IM_ECO_VNC", "IM_FIS_VNC", "IM_ACTUELLE"};

const TChampPersistant kChampsParams[] = {
    {"PA_COD_JOUR", ftString, 4}, {"PA_DI", ftString, 12}, {"PA_DC", ftString, 12}, {"PA_CI", ftString, 12},
    {"PA_CC", ftString, 12},      {"PA_AD", ftString, 12}, {"PA_DD", ftString, 12}, {"PA_DATE", ftDateTime},
    {"PA_CLOTURE", ftBoolean},    {"PA_MR", ftString, 12}, {"PA_DR", ftString, 12},
};

// Creates the fields in list order, to be called before the dataset is opened. With
// visiblesParDefaut false the label decides: IM_NUM has one and is shown, IM_NPCA has none and is
// hidden, IM_CPT_VIR has one but is hidden by its flag. With true every field is shown, so
// PA_CLOTURE is visible although it has no label.
void creerChamps(TMemDataSet& ds, std::span<const TChampPersistant> champs, bool visiblesParDefaut) {
    for (const TChampPersistant& c : champs) {
        const QString nom = QString::fromLatin1(c.nom);
        bool calcule = false;
        for (const char* n : kChampsCalcules)
            calcule = calcule || qstrcmp(n, c.nom) == 0;
        TField* f = ds.CreerChamp(nom, c.type, c.taille, calcule ? fkCalculated : fkData);
        if (c.libelle)
            f->SetDisplayLabel(QString::fromUtf8(c.libelle));
        f->Visible = visiblesParDefaut || (c.libelle && !c.cache);
        if (c.type == ftDateTime)
            f->EditMask = kMasqueDate;
    }
}

// Binds the table to kDImmo, the name the constructor gives to DatabaseD_IMMO, and orders it by
// primary key. The table is read in full unless another mode is passed, as for PARAMS.
std::unique_ptr<TZuvTable> tableImmo(const QString& nom, TZuvModeChargement mode = mcComplet) {
    return NouvelleTableAppli(kDImmo, nom, kIndexClePrimaire, mode);
}

// Turns both null and zero into an empty text. Zero needs the test because as a date it is
// 30/12/1899, which would otherwise appear as a real bound. A value of 45292 gives 01/01/2024.
QString texteDate(TField* f) {
    const double d = f->IsNull() ? 0 : f->AsDateTime();
    return d == 0 ? QString() : FormaterDateHeure(QStringLiteral("dd/mm/yyyy"), d);
}

} // namespace

TDataModuleBDDImmo::TDataModuleBDDImmo() {
    DatabaseD_IMMO.Name = QStringLiteral("DatabaseD_IMMO");
    DatabaseD_IMMO.SetDatabaseName(kDImmo);
    DatabaseD_IMMO.TablesChargeesEnComplet = {QStringLiteral("PARAMS"), QStringLiteral("PLAFOND_VEH_PART"),
                                              QStringLiteral("REGROUPEMENT_IMMO"), QStringLiteral("SECTION"),
                                              QStringLiteral("VERSION")};

    TableIMMOBILISATIONS = tableImmo(QStringLiteral("IMMOBILISATIONS"));
    creerChamps(*TableIMMOBILISATIONS, kChampsImmobilisations, false);
    TableCESSIONS = tableImmo(QStringLiteral("CESSION"));
    TableIMMO_MANUELLES = tableImmo(QStringLiteral("IMMO_MANUELLES"));
    TableIMMO_MANUELLES_FIS = tableImmo(QStringLiteral("IMMO_MANUELLES_FIS"));
    TablePLAFOND_VEH_PART = tableImmo(QStringLiteral("PLAFOND_VEH_PART"));
    TableARCHIVAGE_IMMO = tableImmo(QStringLiteral("ARCHIVAGE_IMMO"));
    // Makes the archive a detail of the assets: it follows the IM_NUM of the current asset row. It
    // keeps a plain pointer to its master, which is why the destructor releases it first and why
    // TableIMMOBILISATIONS must not be replaced while it lives.
    TableARCHIVAGE_IMMO->SetMasterFields(QStringLiteral("IM_NUM"));
    TableARCHIVAGE_IMMO->SetMasterSource(TableIMMOBILISATIONS.get());
    TablePARAMS = tableImmo(QStringLiteral("PARAMS"), mcPartiel);
    creerChamps(*TablePARAMS, kChampsParams, true);
    // Has to come after creerChamps, which creates PA_DATE and has just given it kMasqueDate. The
    // replacement mask makes the digits of day and month required too.
    TablePARAMS->FieldByName(QStringLiteral("PA_DATE"))->EditMask = QStringLiteral("!00/00/0000;1;_");
    TableSECTION = tableImmo(QStringLiteral("SECTION"));
    creerChamps(*TableSECTION,
                std::initializer_list<TChampPersistant>{{"CODE_SEC", ftString, 20, "Section"},
                                                        {"LIB_SEC", ftString, 50, "Libellé"}},
                true);
    TableREGROUPEMENT_IMMO = tableImmo(QStringLiteral("REGROUPEMENT_IMMO"));
    creerChamps(*TableREGROUPEMENT_IMMO,
                std::initializer_list<TChampPersistant>{{"CODE_REG", ftString, 20, "Regroupement"},
                                                        {"LIB_REG", ftString, 50, "Libellé"}},
                true);

    QueryCOMPTE_IMMO = std::make_unique<TZuvQuery>();
    QueryCOMPTE_IMMO->SetDatabaseName(kDCompta);
    // The star is the Access wildcard for any run of characters, so account 2154 is selected and
    // 401 is not. The query runs on the accounting base and not on DatabaseD_IMMO.
    QueryCOMPTE_IMMO->SetSQL(
        QStringLiteral("SELECT CPT_CODE, CPT_LIB FROM COMPTE WHERE CPT_CODE LIKE  \"2*\""));
    creerChamps(*QueryCOMPTE_IMMO,
                std::initializer_list<TChampPersistant>{{"CPT_CODE", ftString, 13, "Numéro"},
                                                        {"CPT_LIB", ftString, 30, "Libellé"}},
                true);
    // Both events are needed: a refresh does not go through AfterOpen, and without the second
    // handler the memory table would keep the accounts of the last opening.
    QueryCOMPTE_IMMO->AfterOpen = [this](TMemDataSet*) { chargerComptes(); };
    QueryCOMPTE_IMMO->AfterRefresh = [this](TMemDataSet*) { chargerComptes(); };
    kbmMemTableCOMPTE_IMMO.setObjectName(QStringLiteral("kbmMemTableCOMPTE_IMMO"));

    BrancherEvenementImmo();
}

TDataModuleBDDImmo::~TDataModuleBDDImmo() {
    // The detail goes before its master.
    TableARCHIVAGE_IMMO.reset();
}

// Built afresh at each call because OuvrirDossier replaces the TablePARAMS object; a list kept
// across an opening would hold a freed pointer. The assets come before their detail
// TableARCHIVAGE_IMMO, so the loops in Rafraichir and ToutValider handle the master first. A table
// left out here is skipped by both.
QList<TZuvTable*> TDataModuleBDDImmo::tables() const {
    return {TableIMMOBILISATIONS.get(),   TableSECTION.get(),
            TableREGROUPEMENT_IMMO.get(), TablePARAMS.get(),
            TableCESSIONS.get(),          TableIMMO_MANUELLES.get(),
            TableARCHIVAGE_IMMO.get(),    TableIMMO_MANUELLES_FIS.get(),
            TablePLAFOND_VEH_PART.get()};
}

// Replaces the whole content of the memory table with the rows of the query, fields included, so
// that the accounts can be searched by CPT_CODE without going back to the base.
void TDataModuleBDDImmo::chargerComptes() {
    kbmMemTableCOMPTE_IMMO.Close();
    kbmMemTableCOMPTE_IMMO.LoadFromDataSet(QueryCOMPTE_IMMO.get(), cpStructure);
    bool indexe = false;
    for (const TIndexDef& i : kbmMemTableCOMPTE_IMMO.IndexDefs)
        indexe = indexe || i.Name == kIndexClePrimaire;
    // The index is added on the first load only if the copy brought none, and an index that
    // outlived an earlier load is kept: adding a second one under the same name would clash.
    if (!indexe)
        kbmMemTableCOMPTE_IMMO.AddIndex(kIndexClePrimaire, QStringLiteral("CPT_CODE"), ixPrimary);
    kbmMemTableCOMPTE_IMMO.SetIndexName(kIndexClePrimaire);
}

void TDataModuleBDDImmo::BrancherEvenementImmo() {
    TZuvTable& t = *TableIMMOBILISATIONS;
    // The number has to be read before the deletion, while the row is still there. Only the loss
    // of a bound calls for a new search: with bounds 000001 and 000120, deleting 000050 changes
    // neither, while deleting 000120 sets RechargerMasque.
    t.BeforeDelete = [this](TMemDataSet* ds) {
        const QString num = ds->FieldByName(QStringLiteral("IM_NUM"))->AsString();
        RechargerMasque = num == FMasquesImmo.NumMax || num == FMasquesImmo.NumMin;
    };
    // The search waits until the row is gone, or the query would find the deleted number again.
    // ChargementMasque clears the flag itself.
    t.AfterDelete = [this](TMemDataSet*) {
        if (RechargerMasque)
            ChargementMasque();
    };
    // The number of a new asset is known once it is posted, not when the insertion starts.
    t.BeforePost = [this](TMemDataSet* ds) { insertionEnCours_ = ds->State() == dsInsert; };
    // By now the dataset has left dsInsert, so the flag taken in BeforePost is the only sign that
    // the row is new; a plain edit returns at once. Only NumMin and NumMax are updated here, and
    // the other bounds keep their values until the next ChargementMasque.
    t.AfterPost = [this](TMemDataSet* ds) {
        if (!insertionEnCours_)
            return;
        insertionEnCours_ = false;
        const QString num = ds->FieldByName(QStringLiteral("IM_NUM"))->AsString();
        TMasquesImmo& m = FMasquesImmo;
        // Both bounds empty means that no asset was known, so the first one becomes minimum and
        // maximum at once. Without this case it would only pass the maximum test and leave NumMin
        // empty.
        if (m.NumMax.isEmpty() && m.NumMin.isEmpty()) {
            m.NumMin = m.NumMax = num;
        } else if (num.compare(m.NumMax) > 0) {
            // The comparison is on text, character by character: 000120 comes after 000099, but an
            // unpadded 99 would come after 120. This matches IM_NUM being a string field.
            m.NumMax = num;
        } else if (num.compare(m.NumMin) < 0) {
            m.NumMin = num;
        }
    };
}

void TDataModuleBDDImmo::ChargementMasque() {
    // Clears the flag on every way out, including an exception from the query, so a failed search
    // does not make the next unrelated deletion run another one.
    const auto remettre = qScopeGuard([this] { RechargerMasque = false; });
    // One pass over the table brings back all ten bounds. Aggregates without grouping return one
    // row even when the table is empty, with nulls in it; the texts then come out empty, which is
    // the state AfterPost recognises as a first asset.
    auto q = CreerObjetRequete(
        kDImmo,
        QStringLiteral(
            "SELECT MIN(IM_NUM) AS NUM_MIN, MAX(IM_NUM) AS NUM_MAX, MIN(IM_NPCI) AS NPCI_MIN, "
            "MAX(IM_NPCI) AS NPCI_MAX, MIN(IM_SEC) AS SEC_MIN, MAX(IM_SEC) AS SEC_MAX, MIN(IM_REG) AS "
            "REG_MIN, MAX(IM_REG) AS REG_MAX, MAX(IM_DATE) AS DATE_MAX, MIN(IM_DATE) AS DATE_MIN FROM "
            "IMMOBILISATIONS"));
    auto texte = [&](const char* champ) { return q->FieldByName(QString::fromLatin1(champ))->AsString(); };
    TMasquesImmo& m = FMasquesImmo;
    m.NumMin = texte("NUM_MIN");
    m.NumMax = texte("NUM_MAX");
    m.NpciMin = texte("NPCI_MIN");
    m.NpciMax = texte("NPCI_MAX");
    m.SecMin = texte("SEC_MIN");
    m.SecMax = texte("SEC_MAX");
    m.RegMin = texte("REG_MIN");
    m.RegMax = texte("REG_MAX");
    m.DateMax = texteDate(q->FieldByName(QStringLiteral("DATE_MAX")));
    m.DateMin = texteDate(q->FieldByName(QStringLiteral("DATE_MIN")));
}

void TDataModuleBDDImmo::OuvrirDossier(bool /*VerifierReparerCompacterSiBesoin*/) {
    OuvrirBaseDossierAppli(DatabaseD_IMMO, kFichierDImmo, aImmo);
    if (DatabaseD_IMMO.AutoriserGestionRelations())
        TIntegritesBase::Installer<TIntegritesD_IMMO>(DatabaseD_IMMO);

    // The assets are opened here, ahead of the second group, because TableARCHIVAGE_IMMO in that
    // group is their detail.
    for (TZuvTable* t : {TableSECTION.get(), TableREGROUPEMENT_IMMO.get(), TableIMMOBILISATIONS.get()})
        OuvrirTableAppli(*t, kTraceOuvrirDossier, false);
    ChargementMasque();
    for (TZuvTable* t : {TableIMMO_MANUELLES.get(), TableIMMO_MANUELLES_FIS.get(),
                         TablePLAFOND_VEH_PART.get(), TableARCHIVAGE_IMMO.get(), TableCESSIONS.get()})
        OuvrirTableAppli(*t, kTraceOuvrirDossier, false);

    // Assigning the new object destroys the previous PARAMS table, so a pointer or reference taken
    // before a dossier opening must not be used after it. Read TablePARAMS again instead.
    TablePARAMS = CreerObjetTable(kDImmo, QStringLiteral("PARAMS"), QString(), false, mcPartiel);
    Tracer(kTraceOuvrirDossier, QStringLiteral("Ouverture table \"PARAMS\""));
    TablePARAMS->Open();
    // Guarantees that PARAMS has a row to read and edit. A new base receives one blank row; at
    // later openings the table is no longer empty and nothing is added.
    if (TablePARAMS->IsEmpty()) {
        TablePARAMS->Append();
        TablePARAMS->Post();
    }

    // Opening a query that is already open does nothing, so without the Close a second dossier
    // would keep the accounts of the first. The Open fires AfterOpen, which reloads the memory
    // table, and it needs the accounting base to be available.
    QueryCOMPTE_IMMO->Close();
    QueryCOMPTE_IMMO->Open();
}

// Closes the asset base only. The account query reads another base and is not touched, and the
// memory table keeps its copy until the next chargerComptes.
void TDataModuleBDDImmo::FermerDossier() {
    if (DossierOuvert())
        DatabaseD_IMMO.Close();
}

void TDataModuleBDDImmo::Rafraichir() {
    for (TZuvTable* t : tables())
        // A table whose reading is still deferred reads the current rows at its first access.
        if (t->Active() && t->TableChargee())
            t->Refresh();
    // Recomputes every bound from the base, which also picks up changes that did not pass through
    // the events of TableIMMOBILISATIONS. The account list is not part of this refresh.
    ChargementMasque();
}

// Posts pending edits and insertions; tables in any other state are left alone. Posting a new
// asset goes through the BeforePost and AfterPost handlers, so the number bounds follow. If a Post
// throws, the tables after it in the list remain unposted.
void TDataModuleBDDImmo::ToutValider() {
    for (TZuvTable* t : tables())
        if (t->State() == dsEdit || t->State() == dsInsert)
            t->Post();
}

int TDataModuleBDDImmo::NBImmo() {
    return NbEnregTable(*TableIMMOBILISATIONS);
}
int TDataModuleBDDImmo::NBManuelle() {
    return NbEnregTable(*TableIMMO_MANUELLES);
}
int TDataModuleBDDImmo::NBManuelleFis() {
    return NbEnregTable(*TableIMMO_MANUELLES_FIS);
}

TDataModuleBDDImmo& DataModuleBDDImmo() {
    if (!g_moduleImmo)
        g_moduleImmo = std::make_unique<TDataModuleBDDImmo>();
    return *g_moduleImmo;
}

// Ends the life of the tables and of the event handlers that captured the module. No reference
// from DataModuleBDDImmo() may be used afterwards; the next call starts again with a module whose
// dossier is not open.
void LibererDataModuleBDDImmo() {
    g_moduleImmo.reset();
}

// Fills only the asset entries of the shared hook object, so it can be called before or after the
// registration of other modules. Taking that object by reference matters: hooks set on a copy
// would never be called.
void EnregistrerDataModuleBDDImmo() {
    TCrochetsBasesDossier& c = CrochetsBasesDossier();
    c.OuvrirDossierImmo = [](const QString&, bool verifier) { DataModuleBDDImmo().OuvrirDossier(verifier); };
    c.FermerDossierImmo = [] { DataModuleBDDImmo().FermerDossier(); };
}
