/*
 * Works out the value of a payroll variable for a month by laying levels over each other: the
 * rubrique, the firm's general row, the fund, the agreement, then the dossier's establishment and
 * activity rows. TModuleInfosVariables is the entry point; it keeps the merged rubriques and
 * plans, and one TDataModuleInfosVariables per month with the rows in force. Each level starts
 * from the result of the one before, so the order of calls decides which value wins. Dossier rows
 * come from the month's cache or, without it, from shared tables pointed for a moment at the
 * vintage's base.
 */
#include "payroll/D_BDDInfosVariables.h"
#include "data/U_NomsBases.h"
#include "payroll/D_BDDPaie.h"
#include "payroll/U_ConstantesPaie.h"
#include "payroll/U_Paie.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "platform/Chemins.h"
#include "platform/Exception.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QFileInfo>
#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A field gives a value when it shows one: a number always shows digits, a text may be empty.
bool valeurDonnee(const TField* f) {
    if (f->IsNull())
        return false;
    switch (f->DataType()) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
    case ftBlob:
        return !f->AsString().isEmpty();
    default:
        // A stored 0 counts as given, so a level can force an amount to zero over an inherited
        // value.
        return true;
    }
}

} // namespace

// Fields of a dataset found once by their names, for rows read again and again. Until found (and
// for a name the dataset lacks) a field is looked up at each read, so that a missing one raises the
// dataset's usual error where it is read. Outside the unit's anonymous namespace: the modules'
// field sets, of classes every unit may name, hold them.
namespace InfosVariablesInterne {
template <size_t N> class ChampsNommes {
public:
    using Noms = std::array<QString, N>;
    // Keeps pointers to the dataset and to the name array, not copies, so both must outlive this
    // object.
    ChampsNommes(const TMemDataSet& ds, const Noms& noms) : ds_(&ds), noms_(&noms) {}
    // After a load of the dataset (before one, a load may drop the fields: oublier).
    void trouver() {
        for (size_t k = 0; k < N; ++k)
            champs_[k] = ds_->FindField((*noms_)[k]);
    }
    // Must run before the dataset is closed or its fields are replaced, or the kept pointers could
    // refer to fields that no longer exist. Reads go by name again until the next trouver.
    void oublier() { champs_.fill(nullptr); }
    TField* operator[](size_t k) const {
        TField* f = champs_[k];
        return f ? f : ds_->FieldByName((*noms_)[k]);
    }

private:
    const TMemDataSet* ds_;
    const Noms* noms_;
    std::array<TField*, N> champs_{};
};
} // namespace InfosVariablesInterne

namespace {

using InfosVariablesInterne::ChampsNommes;

// The names of elements 1 to 6 under one prefix ("VAR_", "VARC_", "VC_"), then the given ones.
template <size_t N>
std::array<QString, 6 + N> nomsElementsPuis(const QString& prefixe, const char* const (&autres)[N]) {
    // This order is the index of each element in Montants and ZeroNull: BASE_SAL is 0 and MT_PAT
    // is 5. The caller's own names follow from index 6, where the enums below start.
    static const char* const kElements[] = {"BASE_SAL", "TX_SAL", "MT_SAL", "BASE_PAT", "TX_PAT", "MT_PAT"};
    std::array<QString, 6 + N> noms;
    for (size_t k = 0; k < 6; ++k)
        noms[k] = prefixe + QString::fromLatin1(kElements[k]);
    for (size_t k = 0; k < N; ++k)
        noms[6 + k] = QString::fromLatin1(autres[k]);
    return noms;
}

// Elements 1 to 6 (the first six fields) given on the current row (a non-empty value) replace the
// inherited ones.
template <size_t N> void lireElements(const ChampsNommes<N>& champs, TInfosVariable& infos) {
    // The elements come first in every field set, so one function serves the general, fund and
    // agreement rows. An empty field keeps the inherited amount; a filled one also clears
    // ZeroNull, which is true for an element without an amount.
    for (size_t k = 0; k < 6; ++k)
        if (TField* f = champs[k]; valeurDonnee(f)) {
            infos.Montants[k] = f->AsCurrency();
            infos.ZeroNull[k] = false;
        }
}

// The general values, the fund values and the agreement values: elements, then flags.
enum { gExcedent = 6, gLib, gNat, gCrds, gTcpp, gForfSoc, gForfSoc16 };
// Fields are read by index, so these names must stand in the order of the enum above:
// VAR_EXCEDENT_RETPREV comes right after the six elements, at 6, and VAR_FORF_SOC_16 ends the list
// at 12.
const auto kChampsGen = nomsElementsPuis(u"VAR_"_s, {"VAR_EXCEDENT_RETPREV", "VAR_LIB", "VAR_NAT", "VAR_CRDS",
                                                     "VAR_TCPP", "VAR_FORF_SOC", "VAR_FORF_SOC_16"});
enum { cCrds = 6, cTcpp, cForfSoc, cExcedent };
const auto kChampsCaisse =
    nomsElementsPuis(u"VARC_"_s, {"VARC_CRDS", "VARC_TCPP", "VARC_FORF_SOC", "VARC_EXCEDENT_RETPREV"});
enum { vcCrds = 6 };
const auto kChampsConvention = nomsElementsPuis(u"VC_"_s, {"VC_CRDS"});

// A dossier row: its ten amounts, six grids and two lists, then the rest.
enum {
    // Indexes 0 to 9 are the amounts, 10 to 15 the grids of elements 1 to 6, 16 and 17 the lists
    // of elements 1 and 2. Within a group the offset is the element's index: dGrilles + 2 is the
    // grid of element 3.
    dGrilles = 10,
    dListes = 16,
    dNat = 18,
    dLib,
    dLibMemo,
    dCrds,
    dTcpp,
    dForfSoc,
    dForfSoc16,
    dExcedent,
    dRegleDixieme,
    dRegleMaintien,
    dDateRatDeb,
    dDateRatFin,
    dDateVersOrigine,
    dCodePopulation,
    dCodeOption,
    dTypeBase,
    dBaseCotis,
    dNbrJoursPss,
    dIdPas,
    dNombre
};
const auto kChampsDossier = nomsElementsPuis(u"VAR_"_s, {"VAR_ELT_7",
                                                         "VAR_ELT_8",
                                                         "VAR_ELT_9",
                                                         "VAR_ELT_10",
                                                         "GRI_BASE_SAL",
                                                         "GRI_TX_SAL",
                                                         "GRI_MT_SAL",
                                                         "GRI_BASE_PAT",
                                                         "GRI_TX_PAT",
                                                         "GRI_MT_PAT",
                                                         "VAR_BASE_SAL_RUB_SELECT",
                                                         "VAR_TX_SAL_RUB_SELECT",
                                                         "VAR_NAT",
                                                         "VAR_LIB",
                                                         "VAR_LIB_MEMO",
                                                         "VAR_CRDS",
                                                         "VAR_TCPP",
                                                         "VAR_FORF_SOC",
                                                         "VAR_FORF_SOC_16",
                                                         "VAR_EXCEDENT_RETPREV",
                                                         "VAR_REGLE_DIXIEME",
                                                         "VAR_REGLE_MAINTIEN",
                                                         "VAR_DATE_RAT_DEB",
                                                         "VAR_DATE_RAT_FIN",
                                                         "VAR_DATE_VERS_ORIGINE",
                                                         "VAR_CODE_POPULATION",
                                                         "VAR_CODE_OPTION",
                                                         "VAR_TYPE_BASE",
                                                         "VAR_BASE_COTIS",
                                                         "VAR_NBR_JOURS_PSS",
                                                         "VAR_ID_PAS"});
// Catches a name added without its enum value, or the reverse: 6 elements and 31 given names make
// 37. It cannot see two names swapped, so both lists must be kept in the same order by hand.
static_assert(std::tuple_size_v<decltype(kChampsDossier)> == dNombre);

enum { rTypeCharge, rSaiType, rLib };
const std::array<QString, 3> kChampsRubrique = {u"RUB_TYPE_CHARGE"_s, u"RUB_SAI_TYPE"_s, u"RUB_LIB"_s};

// Drops one closing zero character, then the blanks at both ends. The zero character goes first
// because it would otherwise shield the blanks before it from trimmed().
QString sansZeroFinal(QString texte) {
    if (texte.endsWith(QChar(0)))
        texte.chop(1);
    return texte.trimmed();
}

// Pads with zeros on the left: 42 gives 0042. The list of the firm's rubriques is filled and
// searched with this one form.
QString code4(int code) {
    return QStringLiteral("%1").arg(code, 4, 10, QChar(u'0'));
}

// Makes the index current, adding it when the dataset has none of that name.
void indexerSiManquant(TMemDataSet& cible, const QString& index, const QString& champs,
                       TIndexOptions options) {
    // Names are compared without regard to case. An index already defined under the name is kept
    // with its own fields and only made current.
    if (std::none_of(cible.IndexDefs.begin(), cible.IndexDefs.end(),
                     [&](const TIndexDef& d) { return d.Name.compare(index, Qt::CaseInsensitive) == 0; }))
        cible.AddIndex(index, champs, options);
    cible.SetIndexName(index);
}

// Replaces the dataset by the rows and structure of a query, with an index made when missing.
void chargerRequete(TMemDataSet& cible, const QString& base, const QString& sql, const QString& index,
                    const QString& champs, TIndexOptions options) {
    // The columns are those of the SELECT. As the fields may be replaced by the load, a
    // ChampsNommes on this dataset has to find them again afterwards.
    auto q = CreerObjetRequete(base, sql);
    cible.LoadFromDataSet(q.get(), cpStructure);
    indexerSiManquant(cible, index, champs, options);
}

// Loads a cache file, refusing one that is not in the expected format with its name.
void chargerCache(TMemDataSet& cible, const QString& fichier, const QString& index) {
    // Old fields and index definitions go first, so that what the dataset has afterwards comes
    // from the file alone.
    cible.Close();
    cible.SupprimerChamps();
    cible.IndexDefs.clear();
    // The index is chosen inside the try too, so a database error from either step ends in the
    // same message naming the file.
    try {
        cible.LoadFromFile(fichier);
        cible.SetIndexName(index);
    } catch (const EDatabaseError& e) {
        throw Exception(
            QStringLiteral("Le fichier des rubriques \"%1\" n'est pas dans le format attendu (%2)")
                .arg(fichier, e.Message()));
    }
}

// Copies the columns of the query's current row that the dataset has, but the one excluded.
void copierColonnes(TMemDataSet& cible, TMemDataSet& source, const QString& saufChamp = QString()) {
    // Columns are paired by name, not by position, and a source column the target lacks is
    // skipped. The target must already be in Edit or Append, and Post is left to the caller.
    for (int k = 0; k < source.FieldCount(); ++k) {
        const TField* s = source.Fields(k);
        if (s->FieldName().compare(saufChamp, Qt::CaseInsensitive) == 0)
            continue;
        if (TField* c = cible.FindField(s->FieldName()))
            c->SetValue(s->Value());
    }
}

// Deletes every record of the dataset whose RUB_CODE is the code.
void supprimerRubrique(TMemDataSet& ds, int code) {
    // Searches again from scratch after each Delete until Locate finds nothing, so several records
    // of one code all go and an absent code is no error.
    while (ds.Locate(QStringLiteral("RUB_CODE"), code))
        ds.Delete();
}

} // namespace

struct TModuleInfosVariables::Champs {
    ChampsNommes<3> rubrique;
};

// One field set per dataset of the month. The two agreement sets share their names but not their
// fields, as the same columns are loaded from two bases into two datasets.
struct TDataModuleInfosVariables::Champs {
    ChampsNommes<std::tuple_size_v<decltype(kChampsGen)>> gen;
    ChampsNommes<std::tuple_size_v<decltype(kChampsCaisse)>> caisse;
    ChampsNommes<std::tuple_size_v<decltype(kChampsConvention)>> conventionCommun, conventionPerso;
    ChampsNommes<dNombre> dossier;
};

TModuleInfosVariables::TModuleInfosVariables()
    : rubriques_(std::make_unique<TMemDataSet>()), lignes_(std::make_unique<TMemDataSet>()),
      appartenances_(std::make_unique<TMemDataSet>()), familles_(std::make_unique<TMemDataSet>()),
      lignesPlans_(std::make_unique<TMemDataSet>()) {
    // Has to exist before ChargerRubriques runs, since that method makes the set forget its fields
    // and find them again.
    champs_ = std::make_unique<Champs>(Champs{{*rubriques_, kChampsRubrique}});
    paramConvPerso_ =
        CreerObjetTable(kCPaie, QStringLiteral("PARAMETRE_CONVENTIONNEL"), QString(), true, mcComplet);
    paramConvCommun_ =
        CreerObjetTable(kCPaieCD, QStringLiteral("PARAMETRE_CONVENTIONNEL"), QString(), true, mcComplet);
    typeBordereau_ = CreerObjetTable(kCPaie, QStringLiteral("TYPE_BORDEREAU"), QString(), true, mcComplet);
    ChargerRubriques();
    // Takes effect only if a dossier is already open; otherwise the cache stays off and the
    // lookups query the dossier.
    ParamConvEnCache(true);
}

// Rebuilds the agreement codes of the dossier's establishments and activities from nothing at each
// call. With B false or no dossier open the maps stay empty and paramConvEnCache_ is false, which
// sends the establishment and activity lookups to a query instead. While the cache is on, a code
// changed in the dossier is seen only after another call.
void TModuleInfosVariables::ParamConvEnCache(bool B) {
    infosEta_.clear();
    infosAct_.clear();
    activites_.clear();
    paramConvEnCache_ = B && DossierOuvert();
    if (!paramConvEnCache_)
        return;
    const QString dossier = kDPaie;
    // Establishments without an agreement are left out: a search for them in the map gives an
    // empty text, which means the same.
    auto eta = CreerObjetRequete(
        dossier, QStringLiteral("SELECT ETA_CODE, PC_CODE FROM ETABLISSEMENT WHERE (PC_CODE <> \"\")"));
    for (eta->First(); !eta->Eof(); eta->Next())
        infosEta_.insert(eta->FieldByName(QStringLiteral("ETA_CODE"))->AsString(),
                         eta->FieldByName(QStringLiteral("PC_CODE"))->AsString());
    auto act = CreerObjetRequete(dossier, QStringLiteral("SELECT ACT_CODE, ETA_CODE, PC_CODE FROM ACTIVITE"));
    for (act->First(); !act->Eof(); act->Next())
        infosAct_.insert(act->FieldByName(QStringLiteral("ACT_CODE"))->AsString(),
                         act->FieldByName(QStringLiteral("ETA_CODE"))->AsString() + u';' +
                             act->FieldByName(QStringLiteral("PC_CODE"))->AsString());
    // Keeps the activities a second time by number, for activiteEnCache. Only a text that is the
    // plain form of its number passes: "7" is kept under 7, while "07" is not, because
    // QString::number(7) differs from it.
    for (auto it = infosAct_.cbegin(); it != infosAct_.cend(); ++it) {
        bool nombre = false;
        const int code = it.key().toInt(&nombre);
        // The stored text is the establishment, a semicolon and the agreement: section 0 gives the
        // first, and everything after the first semicolon the second.
        if (nombre && QString::number(code) == it.key())
            activites_[code] = {it.value().section(u';', 0, 0), it.value().section(u';', 1)};
    }
}

// An unknown activity gives the shared empty pair, so the caller reads two empty codes. A returned
// reference must not be kept across ParamConvEnCache, which empties the map.
const std::pair<QString, QString>& TModuleInfosVariables::activiteEnCache(int Activite) const {
    static const std::pair<QString, QString> kAucune;
    const auto it = activites_.find(Activite);
    return it == activites_.end() ? kAucune : it->second;
}

// moduleCourant reads varDossierEnCache_ for the months it creates later, and the loop brings the
// months already loaded to the same state. Each module tests for itself whether a dossier is open,
// so B can be passed on as it is.
void TModuleInfosVariables::InfosActEnCache(bool B) {
    varDossierEnCache_ = B && DossierOuvert();
    for (auto& [cle, module] : modules_)
        module->InfosActEnCache(B);
}

TModuleInfosVariables::~TModuleInfosVariables() = default;

// Loads in layers: reference rubriques and their lines from the cache files of the common folder,
// memberships from the reference base, then the firm's rubriques over them. A firm's rubrique
// overwrites the record of the same code or is added as a new one. The plan lines come last.
void TModuleInfosVariables::ChargerRubriques() {
    plansPerso_.clear();
    {
        auto q = CreerObjetRequete(kCPaie, QStringLiteral("SELECT PP_CODE FROM PLAN_PAIE"));
        for (q->First(); !q->Eof(); q->Next())
            plansPerso_ << q->FieldByName(QStringLiteral("PP_CODE"))->AsString();
    }
    // EstPlanPaiePerso does a binary search, so the list has to be sorted the way QString
    // compares.
    plansPerso_.sort();
    plansPerso_.removeDuplicates();

    const QString dossier = CheminUnix(RepCommun);
    const QString fichierRubriques = dossier + QStringLiteral("/CacheRUBRIQUE.ZUV");
    // Comes before the close and the reload. If the load then throws, the set stays empty and
    // holds no pointer to an old field.
    champs_->rubrique.oublier();
    rubriques_->Close();
    if (!QFileInfo::exists(fichierRubriques))
        throw Exception(
            QStringLiteral("Le fichier contenant les rubriques \"%1\" est inexistant ou introuvable")
                .arg(fichierRubriques));
    chargerCache(*rubriques_, fichierRubriques, QStringLiteral("PrimaryKey"));
    champs_->rubrique.trouver();
    chargerCache(*lignes_, dossier + QStringLiteral("/CacheLIGNE_RUBRIQUE.ZUV"), QStringLiteral("RUB_ORDRE"));

    const QString appartenances =
        QStringLiteral("SELECT RUB_CODE, FAM_CODE, FR_VALEUR FROM FAMILLE_RUBRIQUE");
    // The index must keep RUB_CODE first: FamillesRubrique reads the rows in this order and stops
    // at the first greater code.
    chargerRequete(*appartenances_, kCPaieCD, appartenances, QStringLiteral("PrimaryKey"),
                   QStringLiteral("RUB_CODE;FAM_CODE"), 0);

    // The firm's own rubriques over the reference ones: their lines and formula replace the
    // reference ones when they have any, their memberships always do.
    rubriquesPerso_.clear();
    auto perso = CreerObjetRequete(
        kCPaie, QStringLiteral("SELECT RUB_CODE, RUB_CONTEXTE, RUB_IMPRIMER, RUB_IMPRIMER_GRAS, RUB_LIB, "
                               "RUB_MOTS_CLES, RUB_TYPE_CHARGE, RUB_FORMULE, RUB_SAI_TYPE, RUB_SAI_BASE_SAL, "
                               "RUB_SAI_TAUX_SAL, RUB_SAI_MT_SAL, RUB_SAI_BASE_PAT, RUB_SAI_TAUX_PAT, "
                               "RUB_SAI_MT_PAT FROM RUBRIQUE ORDER BY RUB_CODE"));
    for (perso->First(); !perso->Eof(); perso->Next()) {
        const int code = perso->FieldByName(QStringLiteral("RUB_CODE"))->AsInteger();
        rubriquesPerso_ << code4(code);
        // Edit keeps the fields the firm's row does not have, while Append starts a new record.
        // Either way the record stays open until the Post near the end of the loop.
        if (rubriques_->FindKey({code}))
            rubriques_->Edit();
        else
            rubriques_->Append();
        // The formula is held back because it goes together with the lines, which are decided on
        // below.
        copierColonnes(*rubriques_, *perso, QStringLiteral("RUB_FORMULE"));
        auto lignes = CreerObjetRequete(
            kCPaie,
            QStringLiteral("SELECT RUB_CODE, LR_ORDRE, LR_OPE, LR_F1, LR_R1, LR_E1, LR_F2, LR_R2, LR_E2, "
                           "LR_F3, LR_R3, LR_E3, LR_NOTE FROM LIGNE_RUBRIQUE WHERE (RUB_CODE = %1) "
                           "ORDER BY RUB_CODE, LR_ORDRE")
                .arg(code));
        const QString formule = perso->FieldByName(QStringLiteral("RUB_FORMULE"))->AsString();
        // Lines and formula are replaced as a pair. If the firm gives either one, the other comes
        // from the firm too, even when empty: a firm formula without lines deletes the reference
        // lines. If it gives neither, both reference parts stay.
        if (!lignes->IsEmpty() || !formule.trimmed().isEmpty()) {
            rubriques_->FieldByName(QStringLiteral("RUB_FORMULE"))->SetAsString(formule);
            supprimerRubrique(*lignes_, code);
            for (lignes->First(); !lignes->Eof(); lignes->Next()) {
                lignes_->Append();
                copierColonnes(*lignes_, *lignes);
                lignes_->Post();
            }
        }
        rubriques_->Post();
        // The reference memberships have to go before the firm's are appended after the loop; in
        // the other order this would delete the firm's rows as well.
        supprimerRubrique(*appartenances_, code);
    }
    rubriquesPerso_.sort();
    rubriquesPerso_.removeDuplicates();
    {
        auto q = CreerObjetRequete(kCPaie, appartenances);
        for (q->First(); !q->Eof(); q->Next()) {
            appartenances_->Append();
            copierColonnes(*appartenances_, *q);
            appartenances_->Post();
        }
    }
    chargerRequete(*familles_, kCPaieCD, QStringLiteral("SELECT FAM_CODE, FAM_VALEUR FROM FAMILLE"),
                   QStringLiteral("PrimaryKey"), QStringLiteral("FAM_CODE"), ixPrimary | ixUnique);
    // The plan lines kept are those of the vintage that is current at the time of this call.
    chargerLignesPlans(MillesimePaieEnCours());
}

// The payroll-plan lines valid in the vintage: the firm's plans, then the reference plans the firm
// has no line of under the same code. A blank (zero or empty) bound does not limit a line.
void TModuleInfosVariables::chargerLignesPlans(int Millesime) {
    // For 2024 a line is kept if it starts by 31 December 2024 and ends no earlier than 1 January
    // 2024, so one that covers only part of the year counts. PP_MIL_VAL is compared as text, hence
    // the vintage is passed a second time as a quoted literal.
    const QString sql =
        QStringLiteral("SELECT L.PP_CODE, RUB_CODE FROM LIGNE_PLAN_PAIE L INNER JOIN PLAN_PAIE P ON "
                       "L.PP_CODE = P.PP_CODE WHERE ((PP_MIL_VAL >= %2) OR (PP_MIL_VAL IS NULL) OR "
                       "(PP_MIL_VAL = \"\")) AND ((LPP_PER_DEB_VAL <= DATESERIAL(%1, 12, 31)) OR "
                       "(LPP_PER_DEB_VAL = 0) OR (LPP_PER_DEB_VAL IS NULL)) AND ((LPP_PER_FIN_VAL >= "
                       "DATESERIAL(%1, 01, 01)) OR (LPP_PER_FIN_VAL = 0) OR (LPP_PER_FIN_VAL IS NULL))")
            .arg(QString::number(Millesime), LitteralTexteJet(QString::number(Millesime)));
    const QString code = QStringLiteral("PP_CODE");
    chargerRequete(*lignesPlans_, kCPaie, sql, code, code, 0);
    // Collected before any reference line is appended: a test against the growing dataset would
    // drop the second and later lines of each reference plan.
    QStringList plansDuCabinet;
    for (lignesPlans_->First(); !lignesPlans_->Eof(); lignesPlans_->Next())
        plansDuCabinet << lignesPlans_->FieldByName(code)->AsString();
    auto reference = CreerObjetRequete(kCPaieCD, sql);
    for (reference->First(); !reference->Eof(); reference->Next()) {
        const QString plan = reference->FieldByName(code)->AsString();
        // The choice is made per plan, not per line: one valid line of the firm hides all the
        // reference lines of that plan.
        if (plansDuCabinet.contains(plan))
            continue;
        lignesPlans_->Append();
        lignesPlans_->FieldByName(code)->SetAsString(plan);
        lignesPlans_->FieldByName(QStringLiteral("RUB_CODE"))
            ->SetValue(reference->FieldByName(QStringLiteral("RUB_CODE"))->Value());
        lignesPlans_->Post();
    }
    // Not unique: a plan may hold a rubrique on more than one line.
    indexerSiManquant(*lignesPlans_, QStringLiteral("PrimaryKey"), QStringLiteral("PP_CODE;RUB_CODE"), 0);
}

// ---- Rubriques

bool TModuleInfosVariables::TrouverRubrique(int RubCode) {
    // On success this leaves rubriques_ on the row found, and the methods below read their fields
    // from there. It needs the index on RUB_CODE to be current, and anything that moves the
    // dataset between search and reading gives another rubrique's data.
    return rubriques_->FindKey({RubCode});
}

// The bottom level of the chain. An unknown code gives a default TInfosVariable, which the later
// levels can still fill.
TInfosVariable TModuleInfosVariables::InfosRubrique(int CodeVar) {
    TInfosVariable infos;
    if (!TrouverRubrique(CodeVar))
        return infos;
    const auto& champs = champs_->rubrique;
    const QString type = champs[rTypeCharge]->AsString();
    // Type 3 sets both rules, type 1 only the first and type 2 only the second. Either rule starts
    // element 8 (index 7) at 100, which VAR_ELT_8 of a dossier row can replace.
    infos.RegleDixieme = type == u"3" || type == u"1";
    infos.RegleMaintien = type == u"3" || type == u"2";
    if (infos.RegleDixieme || infos.RegleMaintien) {
        infos.Montants[7] = Monnaie::depuisUnites(100);
        infos.ZeroNull[7] = false;
    }
    const QString nature = champs[rSaiType]->AsString().trimmed();
    if (!nature.isEmpty())
        infos.VarNat = nature.at(0);
    infos.VarLib = champs[rLib]->AsString().trimmed();
    return infos;
}

QString TModuleInfosVariables::LibelleRubrique(int RubCode) {
    return TrouverRubrique(RubCode) ? rubriques_->FieldByName(QStringLiteral("RUB_LIB"))->AsString().trimmed()
                                    : QString();
}

QString TModuleInfosVariables::FormuleRubrique(int RubCode) {
    return TrouverRubrique(RubCode)
               ? sansZeroFinal(rubriques_->FieldByName(QStringLiteral("RUB_FORMULE"))->AsString())
               : QString();
}

TSAIVar TModuleInfosVariables::SAIRubrique(int RubCode) {
    TSAIVar s;
    if (!TrouverRubrique(RubCode))
        return s;
    auto drapeau = [this](const char* champ) {
        return rubriques_->FieldByName(QString::fromLatin1(champ))->AsBoolean();
    };
    s.FixeTemp = rubriques_->FieldByName(QStringLiteral("RUB_SAI_TYPE"))->AsString();
    s.BaseSal = drapeau("RUB_SAI_BASE_SAL");
    s.TxSal = drapeau("RUB_SAI_TAUX_SAL");
    s.MtSal = drapeau("RUB_SAI_MT_SAL");
    s.BasePat = drapeau("RUB_SAI_BASE_PAT");
    s.TxPat = drapeau("RUB_SAI_TAUX_PAT");
    s.MtPat = drapeau("RUB_SAI_MT_PAT");
    return s;
}

// Gives the memberships as quoted pairs such as "A=1","B=2", the form in which
// RubriqueEstDansFamilles searches them. It moves the current row of appartenances_.
QString TModuleInfosVariables::FamillesRubrique(int RubCode) {
    QStringList l;
    for (appartenances_->First(); !appartenances_->Eof(); appartenances_->Next()) {
        const int code = appartenances_->FieldByName(QStringLiteral("RUB_CODE"))->AsInteger();
        // The rows are sorted by RUB_CODE, so no match can follow a greater code.
        if (code > RubCode)
            break;
        if (code == RubCode)
            l << QStringLiteral("\"%1=%2\"")
                     .arg(appartenances_->FieldByName(QStringLiteral("FAM_CODE"))->AsString().trimmed(),
                          appartenances_->FieldByName(QStringLiteral("FR_VALEUR"))->AsString().trimmed());
    }
    return l.join(u',');
}

// Every criterion must be met, and an empty list accepts any rubrique. With the memberships
// "A=1","B=2" the list A=1,B=* passes: the first is searched with both its quotes and the comma,
// the second only up to the equals sign. The opening quote keeps A from matching at the end of a
// longer name such as XA.
bool TModuleInfosVariables::RubriqueEstDansFamilles(int RubCode, const QString& Familles) {
    QString liste = Familles;
    liste.remove(u' ');
    if (liste.isEmpty())
        return true;
    // The added comma gives the last pair the same ending as the others; without it an exact
    // criterion on the last family would fail.
    QString texte = FamillesRubrique(RubCode) + u',';
    for (const QString& element : liste.split(u',')) {
        // "FAM=*" matches any value of the family.
        const QString cherche = element.endsWith(u'*') ? QString(u'"' + element.chopped(1))
                                                       : QString(u'"' + element + QStringLiteral("\","));
        if (!texte.contains(cherche))
            return false;
        texte.remove(cherche);
    }
    return true;
}

// Reads the codes first and tests them afterwards, so the test cannot disturb the walk through
// rubriques_. The result looks like 10;20, and the dataset is left at its end.
QString TModuleInfosVariables::ListeRubriquesFamilles(const QString& Familles) {
    QList<int> codes;
    for (rubriques_->First(); !rubriques_->Eof(); rubriques_->Next())
        codes << rubriques_->FieldByName(QStringLiteral("RUB_CODE"))->AsInteger();
    QStringList l;
    for (int code : codes)
        if (RubriqueEstDansFamilles(code, Familles))
            l << QString::number(code);
    return l.join(u';');
}

// The values come from the reference base alone, unlike the memberships, which include the firm's.
// An unknown family gives an empty text.
QString TModuleInfosVariables::ValeursFamille(const QString& Famille) {
    return familles_->FindKey({Famille})
               ? sansZeroFinal(familles_->FieldByName(QStringLiteral("FAM_VALEUR"))->AsString())
               : QString();
}

// The list is sorted as text, so the code is searched in the same four-digit form in which
// ChargerRubriques stored it.
bool TModuleInfosVariables::EstRubriquePerso(int RubCode) {
    return std::binary_search(rubriquesPerso_.begin(), rubriquesPerso_.end(), code4(RubCode));
}

bool TModuleInfosVariables::EstPlanPaiePerso(const QString& PpCode) const {
    return std::binary_search(plansPerso_.begin(), plansPerso_.end(), PpCode);
}

// A plan of the firm hides the reference plan of the same code. Any other code, known or not,
// answers with the reference base.
QString TModuleInfosVariables::TrouverBDDPlanPaie(const QString& PpCode) const {
    return EstPlanPaiePerso(PpCode) ? kCPaie : kCPaieCD;
}

// ---- Period modules

TDataModuleInfosVariables::TDataModuleInfosVariables(TModuleInfosVariables&, int An, int Mo, bool EnCache)
    : annee_(An), mois_(Mo), variablesGen_(std::make_unique<TMemDataSet>()),
      variablesCaisse_(std::make_unique<TMemDataSet>()), conventionCommun_(std::make_unique<TMemDataSet>()),
      conventionPerso_(std::make_unique<TMemDataSet>()), variablesDossier_(std::make_unique<TMemDataSet>()),
      champs_(std::make_unique<Champs>(Champs{{*variablesGen_, kChampsGen},
                                              {*variablesCaisse_, kChampsCaisse},
                                              {*conventionCommun_, kChampsConvention},
                                              {*conventionPerso_, kChampsConvention},
                                              {*variablesDossier_, kChampsDossier}})) {
    // The inner SELECT finds for each code the latest date that is not after the month asked, and
    // only the row of that date is kept. With rows of January 2023, January 2024 and July 2024,
    // March 2024 gives the one of January 2024. The unique index on VAR_CODE relies on a code
    // having one row per month.
    chargerRequete(
        *variablesGen_, kCPaie,
        QStringLiteral(
            "SELECT * FROM VARIABLE VARGEN WHERE (DATESERIAL(VARGEN.VAR_ANNEE, VARGEN.VAR_MOIS, 1) "
            "IN (SELECT MAX(DATESERIAL(VAR_ANNEE, VAR_MOIS, 1)) FROM VARIABLE WHERE (VAR_CODE = "
            "VARGEN.VAR_CODE) AND (DATESERIAL(VAR_ANNEE, VAR_MOIS, 1) <= DATESERIAL(%1, %2, 1))))")
            .arg(An)
            .arg(Mo),
        QStringLiteral("PrimaryKey"), QStringLiteral("VAR_CODE"), ixPrimary | ixUnique);
    // The same choice, made for each pair of fund and variable: an older row of one fund stays in
    // force even when another fund has a newer one.
    chargerRequete(
        *variablesCaisse_, kCPaie,
        QStringLiteral("SELECT * FROM VAR_CAISSE VCAI WHERE (DATESERIAL(VCAI.VARC_ANNEE, VCAI.VARC_MOIS, 1) "
                       "IN (SELECT MAX(DATESERIAL(VARC_ANNEE, VARC_MOIS, 1)) FROM VAR_CAISSE WHERE "
                       "(VARC_CODE = VCAI.VARC_CODE) AND (TB_CODE = VCAI.TB_CODE) AND "
                       "(DATESERIAL(VARC_ANNEE, VARC_MOIS, 1) <= DATESERIAL(%1, %2, 1))))")
            .arg(An)
            .arg(Mo),
        QStringLiteral("PrimaryKey"), QStringLiteral("TB_CODE;VARC_CODE"), ixPrimary | ixUnique);
    // One text serves both agreement bases. The latest date is chosen per agreement, fund and
    // variable, so the row with an empty fund and the row of a given fund age separately;
    // InfosVariableConventionnelle reads both.
    const QString convention =
        QStringLiteral(
            "SELECT * FROM VARIABLE_CONVENTIONNELLE VCONV WHERE (DATESERIAL(VCONV.VC_ANNEE, VCONV.VC_MOIS, "
            "1) "
            "IN (SELECT MAX(DATESERIAL(VC_ANNEE, VC_MOIS, 1)) FROM VARIABLE_CONVENTIONNELLE WHERE "
            "(VC_CODE = VCONV.VC_CODE) AND (PC_CODE = VCONV.PC_CODE) AND (TB_CODE = VCONV.TB_CODE) AND "
            "(DATESERIAL(VC_ANNEE, VC_MOIS, 1) <= DATESERIAL(%1, %2, 1))))")
            .arg(An)
            .arg(Mo);
    chargerRequete(*conventionCommun_, kCPaieCD, convention, QStringLiteral("PrimaryKey"),
                   QStringLiteral("PC_CODE;TB_CODE;VC_CODE"), ixPrimary | ixUnique);
    chargerRequete(*conventionPerso_, kCPaie, convention, QStringLiteral("PrimaryKey"),
                   QStringLiteral("PC_CODE;TB_CODE;VC_CODE"), ixPrimary | ixUnique);
    // Comes after the loads, as each of them may replace the fields. The dossier set is found by
    // InfosActEnCache, right after its own load.
    champs_->gen.trouver();
    champs_->caisse.trouver();
    champs_->conventionCommun.trouver();
    champs_->conventionPerso.trouver();
    InfosActEnCache(EnCache);
}

TDataModuleInfosVariables::~TDataModuleInfosVariables() = default;

// Keeps this month's dossier rows in memory, or drops them. An early return leaves the dataset
// closed, and lireLigneDossier takes a closed dataset as having no row.
void TDataModuleInfosVariables::InfosActEnCache(bool B) {
    champs_->dossier.oublier();
    variablesDossier_->Close();
    if (!B || !DossierOuvert())
        return;
    TZuvDataBase* base = nullptr;
    try {
        base = &BaseDeDonneesMillesime(annee_, true);
    } catch (const EGestion&) {
        return; // a vintage the open dossier does not manage has no rows to keep
    }
    if (!base->Connected())
        return;
    auto q = CreerObjetRequeteDAL(
        *base, QStringLiteral("SELECT * FROM VARIABLE WHERE (VAR_PERIODE = %1)").arg(mois_));
    // Only this month's rows are loaded, so the index needs no period, whereas the search in the
    // table itself has it as a fourth key part.
    variablesDossier_->LoadFromDataSet(q.get(), cpStructure);
    indexerSiManquant(*variablesDossier_, QStringLiteral("PrimaryKey"),
                      QStringLiteral("ETA_CODE;ACT_CODE;VAR_CODE"), ixPrimary | ixUnique);
    champs_->dossier.trouver();
}

// The shortcut pointer is cleared along with the map because it points to a module the map owns.
// References returned earlier by moduleCourant are dead after this call.
void TModuleInfosVariables::Init() {
    moduleEC_ = nullptr;
    modules_.clear();
}

// Returns the month's module, loading it with its queries on first use; a repeated request for the
// last month used skips the map. Modules are held by pointer, so a returned reference stays valid
// when other months are added, until Init.
TDataModuleInfosVariables& TModuleInfosVariables::moduleCourant(int Annee, int Mois) {
    if (moduleEC_ && moduleEC_->Annee() == Annee && moduleEC_->Mois() == Mois)
        return *moduleEC_;
    // The month is padded with a blank to two places and the year to four, so March 2024 gives a
    // blank followed by 32024.
    const QString cle = QStringLiteral("%1%2").arg(Mois, 2).arg(Annee, 4);
    auto& module = modules_[cle];
    // If the constructor throws, an empty entry stays in the map and the next call tries again;
    // moduleEC_ is set only after success.
    if (!module)
        module = std::make_unique<TDataModuleInfosVariables>(*this, Annee, Mois, varDossierEnCache_);
    moduleEC_ = module.get();
    return *module;
}

// Starts from the rubrique and lays the firm's row in force over it. The flags are taken from that
// row as they are, while label, nature and amounts replace the inherited ones only when filled.
// The code is set at the end even if nothing was found.
TInfosVariable TModuleInfosVariables::InfosVariableGenerale(int CodeVar, int Millesime, int Periode) {
    TInfosVariable infos = InfosRubrique(CodeVar);
    TDataModuleInfosVariables& module = moduleCourant(Millesime, Periode);
    TMemDataSet& gen = module.kbmMemTableVARIABLE_GEN();
    if (gen.FindKey({CodeVar})) {
        const auto& champs = module.ChampsLus().gen;
        infos.VarExcedentRetPrev = champs[gExcedent]->AsInteger();
        if (const QString libelle = champs[gLib]->AsString(); !libelle.isEmpty())
            infos.VarLib = libelle.trimmed();
        if (const QString nature = champs[gNat]->AsString().trimmed(); !nature.isEmpty())
            infos.VarNat = nature.at(0);
        infos.CRDS = champs[gCrds]->AsBoolean();
        infos.TCPP = champs[gTcpp]->AsBoolean();
        infos.ForfaitSocial = champs[gForfSoc]->AsBoolean();
        infos.ForfaitSocial16 = champs[gForfSoc16]->AsBoolean();
        lireElements(champs, infos);
    }
    // A label from the common label table wins over those of the rubrique and of the variable's
    // row. A table that is absent or closed is passed over without error.
    if (TZuvTable* libelles = DataModuleBDDPaie().TableLIBELLECommun();
        libelles && libelles->Active() && libelles->FindKey({QStringLiteral("B"), CodeVar})) {
        const QString libelle = libelles->FieldByName(QStringLiteral("LIB_LIB"))->AsString().trimmed();
        if (!libelle.isEmpty())
            infos.VarLib = libelle;
    }
    infos.VarCode = CodeVar;
    return infos;
}

TInfosVariable TModuleInfosVariables::InfosVariableCaisse(int CodeVar, int Millesime, int Periode,
                                                          const QString& TbCode) {
    if (!typeBordereau_->Active())
        typeBordereau_->Open();
    // Checked before any value is read: an unknown fund raises EGestion, while an empty code is
    // allowed and gives the general value.
    if (!TbCode.isEmpty() && !typeBordereau_->FindKey({TbCode}))
        throw EGestion(QStringLiteral("La caisse \"%1\" n'existe pas !").arg(TbCode));
    TInfosVariable infos = InfosVariableGenerale(CodeVar, Millesime, Periode);
    if (TbCode.isEmpty())
        return infos;
    TDataModuleInfosVariables& module = moduleCourant(Millesime, Periode);
    TMemDataSet& caisse = module.kbmMemTableVAR_CAISSE();
    if (caisse.FindKey({TbCode, CodeVar})) {
        const auto& champs = module.ChampsLus().caisse;
        // The fund row replaces these flags whatever the general row said. It has no field for
        // ForfaitSocial16, which keeps the general value.
        infos.CRDS = champs[cCrds]->AsBoolean();
        infos.TCPP = champs[cTcpp]->AsBoolean();
        infos.ForfaitSocial = champs[cForfSoc]->AsBoolean();
        infos.VarExcedentRetPrev = champs[cExcedent]->AsInteger();
        lireElements(champs, infos);
    }
    if (TZuvTable* lignes = DataModuleBDDPaie().TableLIGNE_CAISSECommun();
        lignes && lignes->Active() && lignes->FindKey({TbCode, CodeVar})) {
        const QString libelle = lignes->FieldByName(QStringLiteral("PODC_LIB"))->AsString().trimmed();
        if (!libelle.isEmpty())
            infos.VarLib = libelle;
    }
    return infos;
}

// Chooses the base of the agreement, then lays three values over each other: the general or fund
// value, the agreement's row without a fund, and the agreement's row for the fund. The last one
// found wins. An agreement found in neither base raises EGestion.
TInfosVariable TModuleInfosVariables::InfosVariableConventionnelle(int CodeVar, int Millesime, int Periode,
                                                                   const QString& ParamConv,
                                                                   const QString& TbCode) {
    for (TZuvTable* t : {paramConvPerso_.get(), paramConvCommun_.get()})
        if (!t->Active())
            t->Open();
    TDataModuleInfosVariables& module = moduleCourant(Millesime, Periode);
    const auto& champs = module.ChampsLus();
    // Both rows are first set to come from the firm's base. If only the reference base knows the
    // agreement, the row without a fund is read there, but the row for the fund still comes from
    // the firm's base unless the fund's code starts with #.
    TMemDataSet* accord = &module.kbmMemTableVAR_CONV_PERSO();
    const auto* champsAccord = &champs.conventionPerso;
    TMemDataSet* caisse = accord;
    const auto* champsCaisse = champsAccord;
    if (!paramConvPerso_->FindKey({ParamConv})) {
        if (!paramConvCommun_->FindKey({ParamConv}))
            throw EGestion(QStringLiteral("Le paramètre conventionnel \"%1\" n'existe pas !").arg(ParamConv));
        accord = &module.kbmMemTableVAR_CONV_COMMUN();
        champsAccord = &champs.conventionCommun;
        if (TbCode.startsWith(u'#')) {
            caisse = accord;
            champsCaisse = champsAccord;
        }
    }
    // Must come before the two calls of lire, since it replaces infos as a whole.
    TInfosVariable infos = TbCode.isEmpty() ? InfosVariableGenerale(CodeVar, Millesime, Periode)
                                            : InfosVariableCaisse(CodeVar, Millesime, Periode, TbCode);
    auto lire = [&](TMemDataSet& ds, const auto& champsDs, const QString& fonds) {
        if (!ds.FindKey({ParamConv, fonds, CodeVar}))
            return;
        // An agreement row changes only this flag and the amounts; the label, the nature and the
        // other flags stay those of the level below.
        infos.CRDS = champsDs[vcCrds]->AsBoolean();
        lireElements(champsDs, infos);
    };
    lire(*accord, *champsAccord, QString());
    if (!TbCode.isEmpty())
        lire(*caisse, *champsCaisse, TbCode);
    return infos;
}

// ---- Establishment and activity levels

namespace {

// Points dossier tables at another vintage's base for the time of a lookup and points them back
// when it ends, also when it fails. A table already on that base is left as it is.
class PointageTablesDossier {
public:
    explicit PointageTablesDossier(QString base) : base_(std::move(base)) {}
    PointageTablesDossier(const PointageTablesDossier&) = delete;
    PointageTablesDossier& operator=(const PointageTablesDossier&) = delete;
    ~PointageTablesDossier() {
        for (auto it = anciennes_.rbegin(); it != anciennes_.rend(); ++it) {
            // Each table has its own try, so one that cannot be reopened does not keep the others
            // from being restored, and the failure does not leave the destructor, which would end
            // the program.
            try {
                it->table->Close();
                it->table->SetDatabaseName(it->base);
                if (it->active)
                    it->table->Open();
            } catch (const Exception&) {
                // left closed on its own base: the next use reopens it
            }
        }
    }
    void pointer(TZuvTable* table) {
        if (!table)
            return;
        // A table already on the base is neither recorded nor opened, so it may still be closed:
        // that is why the lookups test Active() before they search.
        if (const QString base = table->DatabaseName();
            base == base_ || base.compare(base_, Qt::CaseInsensitive) == 0)
            return;
        // Recorded before the table is changed, so that the destructor also restores a table whose
        // Open fails just below.
        anciennes_.push_back({table, table->DatabaseName(), table->Active()});
        table->Close();
        table->SetDatabaseName(base_);
        table->Open();
    }

private:
    struct Ancienne {
        TZuvTable* table;
        QString base;
        bool active;
    };
    QString base_;
    std::vector<Ancienne> anciennes_;
};

// Lays a dossier row over the inherited value: within the row an amount wins over a grid and a
// grid over a list of rubriques.
void lireVariableDossier(const ChampsNommes<dNombre>& champ, TInfosVariable& infos) {
    // The nature, the label and the memo are taken only when filled, so an empty one leaves the
    // inherited text in place.
    if (const QString nature = champ[dNat]->AsString().trimmed(); !nature.isEmpty())
        infos.VarNat = nature.at(0);
    if (const QString libelle = champ[dLib]->AsString();
        !libelle.trimmed().isEmpty() || libelle == QStringLiteral(" "))
        infos.VarLib = libelle; // a one-blank label hides the inherited one
    if (const QString memo = sansZeroFinal(champ[dLibMemo]->AsString()); !memo.isEmpty())
        infos.VarLibMemo = memo;
    // From here to VarIdPas the fields are copied whether filled or not: once a dossier row
    // exists, its flags, dates and codes replace the inherited ones outright.
    infos.CRDS = champ[dCrds]->AsBoolean();
    infos.TCPP = champ[dTcpp]->AsBoolean();
    infos.ForfaitSocial = champ[dForfSoc]->AsBoolean();
    infos.ForfaitSocial16 = champ[dForfSoc16]->AsBoolean();
    infos.VarExcedentRetPrev = champ[dExcedent]->AsInteger();
    infos.RegleDixieme = champ[dRegleDixieme]->AsBoolean();
    infos.RegleMaintien = champ[dRegleMaintien]->AsBoolean();
    infos.VarDateRatDeb = champ[dDateRatDeb]->AsDateTime();
    infos.VarDateRatFin = champ[dDateRatFin]->AsDateTime();
    infos.VarDateVersOrigine = champ[dDateVersOrigine]->AsDateTime();
    infos.VarCodePopulation = champ[dCodePopulation]->AsString();
    infos.VarCodeOption = champ[dCodeOption]->AsString();
    infos.VarTypeBase = champ[dTypeBase]->AsString();
    infos.BaseCotis = champ[dBaseCotis]->AsInteger();
    infos.VarNbrJoursPss = champ[dNbrJoursPss]->AsInteger();
    infos.VarIdPas = champ[dIdPas]->AsString();

    // Resets the amount of an element that a list or a grid takes over, so that an inherited
    // amount does not stay beside the new source.
    auto donne = [&](size_t k) {
        infos.Montants[k] = Monnaie();
        infos.ZeroNull[k] = true;
    };
    // The three loops run from the weakest source to the strongest, each clearing the others for
    // its element. If the row holds a list, a grid and the amount 5 for element 1, the grid
    // removes the list and the amount then removes the grid. An element for which the row gives
    // nothing keeps its inherited source.
    for (size_t k = 0; k < infos.RubsTot.size(); ++k)
        if (const QString liste = champ[dListes + k]->AsString(); !liste.isEmpty()) {
            infos.RubsTot[k] = liste;
            infos.GriCode[k].clear();
            donne(k);
        }
    for (size_t k = 0; k < infos.GriCode.size(); ++k)
        if (const QString grille = champ[dGrilles + k]->AsString(); !grille.isEmpty()) {
            infos.GriCode[k] = grille;
            if (k < infos.RubsTot.size())
                infos.RubsTot[k].clear();
            donne(k);
        }
    // Goes over ten elements, while only the first six have a grid and the first two a list, hence
    // the size tests. A stored 0 counts as an amount and clears an inherited grid or list too.
    for (size_t k = 0; k < size_t(dGrilles); ++k)
        if (TField* f = champ[k]; valeurDonnee(f)) {
            infos.Montants[k] = f->AsCurrency();
            infos.ZeroNull[k] = false;
            if (k < infos.RubsTot.size())
                infos.RubsTot[k].clear();
            if (k < infos.GriCode.size())
                infos.GriCode[k].clear();
        }
}

// Points the dossier tables the levels read at the vintage's base (the variables' table only
// without the period's cache) until the guard goes.
void pointerTablesDossier(PointageTablesDossier& pointage, bool enCache) {
    // With the month's cache the variables' table is left alone, since lireLigneDossier then reads
    // the cache only. Fund lines and labels have no cache here and are needed in both cases.
    TDataModuleBDDPaie& paie = DataModuleBDDPaie();
    if (!enCache)
        pointage.pointer(paie.TableVARIABLEDossier());
    pointage.pointer(paie.TableLIGNE_CAISSEDossier());
    pointage.pointer(paie.TableLIBELLEDossier());
}

// What a level answers when the vintage's base is not connected: the code and its label.
TInfosVariable codeEtLibelle(int CodeVar, const QString& EtabCode) {
    TInfosVariable infos;
    infos.VarCode = CodeVar;
    LibelleVariable(CodeVar, u'B', EtabCode, infos.VarLib);
    return infos;
}

// The dossier's base of the vintage; EGestion with the message when no dossier is open.
TZuvDataBase& baseDossier(int Millesime, const char* messageSansDossier) {
    if (!DossierOuvert())
        throw EGestion(QString::fromUtf8(messageSansDossier));
    return BaseDeDonneesMillesime(Millesime, true);
}

} // namespace

void TModuleInfosVariables::lireLigneDossier(TInfosVariable& infos, const QString& EtabCode, int Activite,
                                             int CodeVar, int Millesime, int Periode) {
    // A row is keyed either by an establishment with activity 0 or by an activity with an empty
    // establishment, and the callers pass one of these two forms. With the cache on, a row it
    // lacks ends the search: the table is not asked.
    if (varDossierEnCache_) {
        TDataModuleInfosVariables& module = moduleCourant(Millesime, Periode);
        TMemDataSet& dossier = module.kbmMemTableVARIABLE_DOSSIER();
        if (dossier.Active() && dossier.FindKey({EtabCode, Activite, CodeVar}))
            lireVariableDossier(module.ChampsLus().dossier, infos);
        return;
    }
    TZuvTable* table = DataModuleBDDPaie().TableVARIABLEDossier();
    // This field set is temporary and never calls trouver, so each field is looked up by name in
    // the table, which FindKey has just placed on the row.
    if (table && table->Active() && table->FindKey({EtabCode, Activite, CodeVar, Periode}))
        lireVariableDossier(ChampsNommes<dNombre>(*table, kChampsDossier), infos);
}

void TModuleInfosVariables::niveauEtablissement(TInfosVariable& infos, int CodeVar, int Millesime,
                                                int Periode, const QString& EtabCode,
                                                const QString& ParamConv, const QStringList* VariablesNivEtab,
                                                bool NiveauSuperieur) {
    // Finds the fund attached to the variable: the establishment's own line first, then the line
    // with an empty establishment. With neither, or with the table closed, fonds stays empty.
    QString fonds;
    if (TZuvTable* lignes = DataModuleBDDPaie().TableLIGNE_CAISSEDossier(); lignes && lignes->Active()) {
        if (lignes->FindKey({EtabCode, CodeVar}) || lignes->FindKey({QString(), CodeVar}))
            fonds = lignes->FieldByName(QStringLiteral("TB_CODE"))->AsString();
    }
    // One call gives the whole inherited value: the agreement lookup already includes the fund and
    // general levels, and the fund lookup the general one.
    if (!ParamConv.isEmpty())
        infos = InfosVariableConventionnelle(CodeVar, Millesime, Periode, ParamConv, fonds);
    else if (!fonds.isEmpty())
        infos = InfosVariableCaisse(CodeVar, Millesime, Periode, fonds);
    else
        infos = InfosVariableGenerale(CodeVar, Millesime, Periode);
    // Stops before the dossier's own row when only the higher level is wanted, or when a list of
    // variables for this level is given and lacks the code. A null list sets no limit.
    if (NiveauSuperieur || (VariablesNivEtab && !VariablesNivEtab->contains(QString::number(CodeVar))))
        return;
    lireLigneDossier(infos, EtabCode, 0, CodeVar, Millesime, Periode);
    if (TZuvTable* libelles = DataModuleBDDPaie().TableLIBELLEDossier(); libelles && libelles->Active()) {
        // Read after the row, so this label wins over the row's own. The establishment's label is
        // preferred to the one with an empty establishment.
        if (libelles->FindKey({EtabCode, QStringLiteral("B"), CodeVar}) ||
            libelles->FindKey({QString(), QStringLiteral("B"), CodeVar})) {
            const QString libelle = libelles->FieldByName(QStringLiteral("LIB_LIB"))->AsString().trimmed();
            if (!libelle.isEmpty())
                infos.VarLib = libelle;
        }
    }
}

TInfosVariable TModuleInfosVariables::InfosVariableEtablissement(int CodeVar, int Millesime, int Periode,
                                                                 const QString& EtabCode,
                                                                 const QString& ParamConv, const QString&,
                                                                 const QStringList* VariablesNivEtab,
                                                                 bool NiveauSuperieur) {
    // Makes the month current first: the lookups that follow reuse it, and if its load fails no
    // table has been moved yet.
    moduleCourant(Millesime, Periode);
    TZuvDataBase& base =
        baseDossier(Millesime, "Variables d'établissement indisponibles sans dossier ouvert !");
    TInfosVariable infos;
    if (!base.Connected())
        return codeEtLibelle(CodeVar, EtabCode);
    // Has to live until the last lookup of the method, because its destructor points the shared
    // tables back. It exists before the first table is moved, so a failure halfway is undone too.
    PointageTablesDossier pointage(base.DatabaseName());
    pointerTablesDossier(pointage, varDossierEnCache_);
    QString accord = ParamConv;
    if (accord.isEmpty()) {
        if (paramConvEnCache_) {
            // An establishment missing from the cache gives an empty agreement, the same answer as
            // a query that returns no row.
            accord = infosEta_.value(EtabCode);
        } else {
            auto q = CreerObjetRequete(
                kDPaie, QStringLiteral("SELECT PC_CODE FROM ETABLISSEMENT WHERE (ETA_CODE = %1)")
                            .arg(LitteralTexteJet(EtabCode)));
            if (!q->Eof())
                accord = q->FieldByName(QStringLiteral("PC_CODE"))->AsString();
        }
    }
    niveauEtablissement(infos, CodeVar, Millesime, Periode, EtabCode, accord, VariablesNivEtab,
                        NiveauSuperieur);
    return infos;
}

TInfosVariable TModuleInfosVariables::InfosVariableActivite(int CodeVar, int Millesime, int Periode,
                                                            int Activite, const QStringList* VariablesNivEtab,
                                                            const QStringList* VariablesNivAct,
                                                            bool NiveauSuperieur) {
    moduleCourant(Millesime, Periode);
    TZuvDataBase& base = baseDossier(Millesime, "Variables d'activités indisponibles sans dossier ouvert !");
    TInfosVariable infos;
    if (!base.Connected())
        return codeEtLibelle(CodeVar, QString());
    PointageTablesDossier pointage(base.DatabaseName());
    pointerTablesDossier(pointage, varDossierEnCache_);
    QString etablissement, accord;
    // With the cache or the query, an unknown activity leaves both codes empty, and the lookup
    // goes on with the fund or general value.
    if (paramConvEnCache_) {
        std::tie(etablissement, accord) = activiteEnCache(Activite);
    } else {
        auto q = CreerObjetRequete(
            kDPaie,
            QStringLiteral("SELECT ETA_CODE, PC_CODE FROM ACTIVITE WHERE (ACT_CODE = %1)").arg(Activite));
        if (!q->Eof()) {
            etablissement = q->FieldByName(QStringLiteral("ETA_CODE"))->AsString();
            accord = q->FieldByName(QStringLiteral("PC_CODE"))->AsString();
        }
    }
    // Passes false whatever NiveauSuperieur is: for an activity the higher level is the
    // establishment with its dossier row included.
    niveauEtablissement(infos, CodeVar, Millesime, Periode, etablissement, accord, VariablesNivEtab, false);
    // The activity's row comes last and so wins over the establishment's. A null list again sets
    // no limit.
    if (!NiveauSuperieur && (!VariablesNivAct || VariablesNivAct->contains(QString::number(CodeVar))))
        lireLigneDossier(infos, QString(), Activite, CodeVar, Millesime, Periode);
    return infos;
}

// ---- Establishment formulas and memories

void TModuleInfosVariables::calculerFormules(const QString& EtaCode) {
    // The formulas of one establishment are kept at a time and shared by the three methods below,
    // so asking for all three in turn runs one query.
    if (EtaCode == etabCodeEnCours_)
        return;
    etabCodeEnCours_ = EtaCode;
    // Starting from 0 keeps a formula valid when it gets no term: rubriques 12 and 40 give 0 +
    // F3[12] + F3[40].
    formuleSalaireRetablit_ = formuleEltNonAffAbs_ = formuleBaseMinCot_ = QStringLiteral("0");
    auto q = CreerObjetRequete(
        kDPaie,
        QStringLiteral(
            "SELECT RUB_CODE, VBE_SAL_RET, VBE_ELEM_NON_AFFECT, VBE_BASE_MIN_COT FROM VARIABLE_BRUT_ETAB "
            "WHERE (ETA_CODE = %1) AND ((VBE_SAL_RET = TRUE) OR (VBE_ELEM_NON_AFFECT = TRUE) OR "
            "(VBE_BASE_MIN_COT = TRUE))")
            .arg(LitteralTexteJet(EtaCode)));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString terme =
            QStringLiteral(" + F3[%1]").arg(q->FieldByName(QStringLiteral("RUB_CODE"))->AsInteger());
        // A rubrique enters at most one of the first two formulas, the first having priority. The
        // third is tested apart, so the same rubrique may also appear there.
        if (q->FieldByName(QStringLiteral("VBE_SAL_RET"))->AsBoolean())
            formuleSalaireRetablit_ += terme;
        else if (q->FieldByName(QStringLiteral("VBE_ELEM_NON_AFFECT"))->AsBoolean())
            formuleEltNonAffAbs_ += terme;
        if (q->FieldByName(QStringLiteral("VBE_BASE_MIN_COT"))->AsBoolean())
            formuleBaseMinCot_ += terme;
    }
}

QString TModuleInfosVariables::RetournerFormuleSalaireRetablit(const QString& EtaCode) {
    calculerFormules(EtaCode);
    return formuleSalaireRetablit_;
}

QString TModuleInfosVariables::RetournerFormuleEltNonAffAbs(const QString& EtaCode) {
    calculerFormules(EtaCode);
    return formuleEltNonAffAbs_;
}

QString TModuleInfosVariables::RetournerFormuleBaseMinCot(const QString& EtaCode) {
    calculerFormules(EtaCode);
    return formuleBaseMinCot_;
}

void TModuleInfosVariables::FermerDossier() {
    // Turning the caches off empties the agreement maps and closes the dossier rows of each loaded
    // month. The months themselves stay, as their other rows come from the firm's and the
    // reference bases, not from the dossier.
    ParamConvEnCache(false);
    InfosActEnCache(false);
    formuleSalaireRetablit_ = formuleEltNonAffAbs_ = formuleBaseMinCot_ = QStringLiteral("0");
    ReinitialiserVariableFormule();
}

// Loads all the numbers at the first request and answers from the map afterwards. The number is
// returned as text, and an unknown name gives an empty one.
QString TModuleInfosVariables::GetNumMemoire(const QString& NomMemoire) {
    if (memoires_.isEmpty()) {
        auto q = CreerObjetRequete(kCPaieCD, QStringLiteral("SELECT MEM_CODE, MEM_NUM FROM MEMOIRE"));
        for (q->First(); !q->Eof(); q->Next())
            memoires_.insert(q->FieldByName(QStringLiteral("MEM_CODE"))->AsString(),
                             QString::number(q->FieldByName(QStringLiteral("MEM_NUM"))->AsInteger()));
    }
    return memoires_.value(NomMemoire);
}
