/*
 * Holds the payroll bases and the tables read from them: the firm's commons (C_PAIE), the
 * reference commons (C_PAIECD), and a dossier's base for the current vintage with up to four
 * earlier ones and the next. The constructor binds tables to bases by name without opening them.
 * OuvrirCommun must come first, as it connects the commons and builds the public-holiday calendar
 * that OuvrirDossier needs to finish. The finders then return these same shared tables, moved to
 * the row asked for. Closing runs in the reverse order, FermerDossier before FermerCommun. Callers
 * share one instance, built by DataModuleBDDPaie() on first use.
 */
#include "payroll/D_BDDPaie.h"
#include "data/U_NomsBases.h"
#include "payroll/U_ConstantesPaie.h"
#include "payroll/U_Paie.h"
#include "payroll/U_ServicesPaie.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_EmplacementBase.h"
#include "environment/miseajour/U_GardeMiseAJour.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/ouverture/U_LiaisonBaseDossier.h"
#include "environment/securite/U_Securite.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"

#include <QtCore/QFileInfo>

namespace {

// Default index argument of nouvelleTable, which treats it as "nothing to set".
const QString kPrimaryKey = QStringLiteral("PrimaryKey");

// Null until DataModuleBDDPaie() is first called, and again after LibererDataModuleBDDPaie(). The
// pointer owns the module, so references handed out earlier end with it.
std::unique_ptr<TDataModuleBDDPaie> instance;

// Each row gives type and name, then the size for text fields and, for dates, an edit mask. A
// date's size of 0 just holds the place before the mask. CreerChampsTable turns the rows into
// fields of the parameter table.
constexpr TDefinitionChamp kChampsPARAMETRE[] = {
    {ftAutoInc, "PAR_CODE"},
    {ftString, "PAR_SIREN", 9},
    {ftString, "PAR_NIC", 4},
    {ftString, "PAR_ADRESSE", 30},
    {ftString, "PAR_NUM_VOIE", 4},
    {ftString, "PAR_NAT_VOIE", 6},
    {ftString, "PAR_POSTAL", 5},
    {ftString, "PAR_BUREAU", 30},
    {ftBoolean, "PAR_PAIE_DECAL"},
    {ftString, "PAR_TDS", 1},
    {ftString, "PAR_CDTDS", 30},
    {ftBoolean, "PAR_CLOTURE"},
    {ftString, "PAR_TYPE_DECL", 2},
    {ftString, "PAR_NATURE_DECL", 2},
    {ftSmallint, "PAR_NUM_FRACT"},
    {ftSmallint, "PAR_TOTAL_FRACT"},
    {ftString, "PAR_SIEGE_NIC", 5},
    {ftString, "PAR_SIEGE_NUM_VOIE", 4},
    {ftString, "PAR_SIEGE_NAT_VOIE", 30},
    {ftString, "PAR_SIEGE_CPLT", 30},
    {ftString, "PAR_SIEGE_HAMEAU", 32},
    {ftString, "PAR_SIEGE_POSTAL", 5},
    {ftString, "PAR_SIEGE_BUREAU", 30},
    {ftString, "PAR_SIEGE_PAYS", 2},
    {ftString, "PAR_DEP_NIC", 5},
    {ftString, "PAR_DEP_RS", 32},
    {ftString, "PAR_DEP_NUM_VOIE", 4},
    {ftString, "PAR_DEP_NAT_VOIE", 30},
    {ftString, "PAR_DEP_CPLT", 30},
    {ftString, "PAR_DEP_HAMEAU", 32},
    {ftString, "PAR_DEP_POSTAL", 5},
    {ftString, "PAR_DEP_BUREAU", 30},
    {ftString, "PAR_DEP_PAYS", 2},
    {ftString, "PAR_MEDIA_CRE", 2},
    {ftString, "PAR_IND_CRE", 100},
    {ftString, "PAR_DEST_PT_RET", 2},
    {ftString, "PAR_TRI_PT_RET", 2},
    {ftSmallint, "PAR_GROUPE"},
    {ftBoolean, "PAR_AVANCE_DADSU"},
    {ftString, "PAR_NUM_MSA", 13},
    {ftBoolean, "PAR_DADSU_RECUPERER"},
    {ftBoolean, "PAR_DADSU_RECALCUL"},
    {ftBoolean, "PAR_PASSAGE_DADSU"},
    {ftString, "JNL_CODE", 4},
    {ftString, "PAR_TRI_PT_RET_2", 2},
    {ftString, "PAR_DECALAGE_PAIE", 2},
    {ftString, "PAR_MOD_BUL", 50},
    {ftInteger, "PAR_ORDRE_BUL"},
    {ftBoolean, "PAR_ED_FRS"},
    {ftString, "PAR_MODELE_QUALIF", 48},
    {ftDateTime, "PAR_DIF_DATE", 0, "!99/99/0000;1; "},
    {ftFloat, "PAR_DIF_MT"},
    {ftBoolean, "PAR_DIF_ANNUEL"},
    {ftMemo, "PAR_EXCL_RUB"},
    {ftString, "PAR_CIVILITE_CRE", 2},
    {ftString, "PAR_NOMPERS_CRE", 80},
    {ftString, "PAR_NUM_ANSP", 15},
    {ftString, "PAR_NUM_ADH_CONGES_SPEC", 10},
    {ftString, "PAR_NUM_LICENCE_SPEC", 9},
    {ftString, "PAR_NUM_LABEL_PREST_SPEC", 3},
    {ftBoolean, "PAR_ASSEDIC_URSSAF"},
    {ftInteger, "PAR_VERSION_BASE_TOLVI"},
    {ftInteger, "PAR_VERSION_CAISSE"},
    {ftInteger, "PAR_DIF_MOIS"},
    {ftString, "PAR_SIEGE_DISTRI_ETRANGER", 50},
    {ftString, "PAR_SIEGE_IDENT_DEST", 50},
    {ftString, "PAR_DEP_DISTRI_ETRANGER", 50},
    {ftString, "PAR_DEP_IDENT_DEST", 50},
    {ftString, "PAR_CABDOS", 41},
    {ftInteger, "PAR_EFF_3112_URSSAF"},
    {ftMemo, "PAR_TXT_MAIL"},
    {ftBoolean, "PAR_BUL_ECL"},
    {ftBoolean, "PAR_SEPA_CONFIDENTIEL"},
    {ftString, "PAR_DEPT_MSA", 2},
    {ftString, "PAR_OBJET", 100},
    {ftBoolean, "PAR_REDEMPTION"},
    {ftString, "PAR_TAB_BORD", 255},
    {ftFloat, "PAR_CPF_MT"},
    {ftFloat, "PAR_CPF_MT_120"},
    {ftDateTime, "PAR_CPF_DATE", 0, "!99/99/0000;1; "},
    {ftInteger, "PAR_DSN_PHASE"},
    {ftBoolean, "PAR_RUB_POD"},
    {ftBoolean, "PAR_PAIE_DECAL_FISCAL"},
    {ftDateTime, "PAR_DATE_PREMIERE_EMBAUCHE", 0, "!99/99/0000;1; "},
    {ftString, "PAR_MOD_BUL_CLARIFIE", 50},
    {ftBoolean, "PAR_MODELE_CLARIFIE"},
    {ftBoolean, "PAR_MODELE_DETAIL"},
    {ftBoolean, "PAR_TOLVI_INTEG_ENCOURS"},
    {ftString, "PAR_JDC_COMPTE", 32},
    {ftString, "PAR_JDC_MDP", 50},
    {ftString, "PAR_NE_NOM", 64},
    {ftString, "PAR_NE_PRENOM", 29},
    {ftBoolean, "PAR_NE_TEST"},
    {ftInteger, "PAR_NE_REGIME"},
    {ftString, "PAR_NE_MDP", 61},
    {ftInteger, "PAR_REGUL_LODEOM"},
    {ftBoolean, "PAR_RECALCUL_DECROISSANT"},
    {ftInteger, "PAR_EFFECTIF"},
    {ftFloat, "PAR_MASSE_SALARIALE_M1"},
};
// Stops the build when a row is lost or doubled. Adding or removing a field means changing this
// number too.
static_assert(std::size(kChampsPARAMETRE) == 99);

// The rows stand in the same order as the columns of the SELECT in QueryLIGNE_BULLETIN(). A column
// added to one belongs in the other, at the same place.
constexpr TDefinitionChamp kChampsLIGNE_BULLETIN[] = {
    {ftString, "BUL_MONNAIE", 1}, {ftAutoInc, "BUL_CODE"},  {ftSmallint, "BUL_PERIODE"},
    {ftAutoInc, "ACT_CODE"},      {ftInteger, "BUL_GRP"},   {ftInteger, "BUL_REG"},
    {ftInteger, "RUB_CODE"},      {ftAutoInc, "LB_CODE"},   {ftString, "SAL_CODE", 6},
    {ftString, "ETA_CODE", 4},    {ftString, "PP_CODE", 2}, {ftString, "LB_LIB", 32},
    {ftFloat, "LB_MT_1"},         {ftFloat, "LB_MT_2"},     {ftFloat, "LB_MT_3"},
    {ftFloat, "LB_MT_4"},         {ftFloat, "LB_MT_5"},     {ftFloat, "LB_MT_6"},
    {ftFloat, "LB_MT_7"},         {ftFloat, "LB_MT_8"},     {ftFloat, "LB_MT_9"},
    {ftFloat, "LB_MT_10"},
};

// Returns a closed table, owned by the caller. An index other than the primary one is not applied
// here: it is left on the object as the property "indexOuverture", which ouvrirTable reads later.
// For instance, the reference LIGNE_GRILLE carries "LIGNES_DATE" from the constructor until the
// commons open.
std::unique_ptr<TZuvTable> nouvelleTable(const QString& base, const QString& table,
                                         const QString& index = kPrimaryKey) {
    auto t = std::make_unique<TZuvTable>();
    t->SetDatabaseName(base);
    t->SetTableName(table);
    // The primary index is a table's default one; another is known once the table is open.
    if (!index.isEmpty() && index != kPrimaryKey)
        t->setProperty("indexOuverture", index);
    return t;
}

// Counterpart of nouvelleTable: a table opened by another route keeps its default order, because
// nothing else reads "indexOuverture".
void ouvrirTable(TZuvTable* t) {
    t->FastOpen();
    // A table without the property yields an invalid QVariant, whose text is empty, so its default
    // index stays in place.
    const QString index = t->property("indexOuverture").toString();
    if (!index.isEmpty())
        t->SetIndexName(index);
}

// The table positioned on the key, or null.
TZuvTable* trouver(TZuvTable* table, const QVariant& cle) {
    // The tests run from left to right, so a null pointer or a closed table gives null before any
    // search is tried. A successful search moves the cursor of the shared table: read the fields
    // needed before looking up another code in the same table.
    return table && table->Active() && table->FindKey(QVariantList{cle}, false) ? table : nullptr;
}

// The firm's own table when it holds the code, else the reference one when it does.
TZuvTable* persoPuisReference(TZuvTable* perso, TZuvTable* reference, const QVariant& code) {
    // The firm's row hides a reference row with the same code. When it is found, the reference
    // table is not searched and its cursor does not move.
    if (TZuvTable* t = trouver(perso, code))
        return t;
    return trouver(reference, code);
}

// The payroll base of a vintage in the dossier's payroll folder (found without regard to case).
TEmplacementBase baseMillesime(const TEmplacementDossier& dossier, int annee) {
    // The year is put straight into the name: 2023 gives D_PAIE2023.MDB.
    return dossier.Base(QStringLiteral("D_PAIE%1.MDB").arg(annee));
}

// Reads the first column of the first row. An empty result gives 0, so a base whose VERSION table
// has no row ranks below any positive version.
int premierEntier(const QString& base, const QString& sql) {
    auto q = CreerObjetRequete(base, sql);
    return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
}

} // namespace

// The span points at a constant array that lives as long as the program, so callers may keep it.
std::span<const TDefinitionChamp> DefinitionsChampsPARAMETRE() {
    return kChampsPARAMETRE;
}

// Prepares the objects without opening a table. The database names set here are the link between
// bases and tables: a table created with kDPaie belongs to the base that bears that name, so both
// sides must use the same constant.
TDataModuleBDDPaie::TDataModuleBDDPaie() {
    attenteOuvrirCommun_ = std::make_unique<TAttente>();
    attenteOuvrirCommun_->setObjectName(QStringLiteral("AttenteOuvrirCommun"));
    attenteOuvrirCommun_->SetTitre(QStringLiteral("Patientez..."));
    attenteOuvrirCommun_->SetTexte(QStringLiteral("Ouverture des communs (Salaire Vantor)..."));
    // Leads to the same method as the direct call in OuvrirCommun, so the opening steps are
    // written once for both ways in.
    attenteOuvrirCommun_->SurTraitement = [this](QObject*) {
        AttenteOuvrirCommunSurTraitement(*attenteOuvrirCommun_);
    };

    DatabaseC_PAIE.SetDatabaseName(kCPaie);
    DatabaseC_PAIE.TablesChargeesEnComplet = {QStringLiteral("VERSION_CAISSE"),
                                              QStringLiteral("VERSION_SOCIALE")};
    DatabaseD_PAIE.SetDatabaseName(kDPaie);
    TZuvDataBase* nm[] = {&DatabaseD_PAIE_NM1, &DatabaseD_PAIE_NM2, &DatabaseD_PAIE_NM3, &DatabaseD_PAIE_NM4};
    // The array counts from 0 and the bases from 1: n = 3 names nm[2], which is
    // DatabaseD_PAIE_NM3, "DB_D_PAIE_NM3".
    for (int n = 1; n <= 4; ++n)
        nm[n - 1]->SetDatabaseName(QStringLiteral("DB_D_PAIE_NM%1").arg(n));
    DatabaseC_PAIECD.SetDatabaseName(kCPaieCD);
    DatabaseC_PAIECD.TablesChargeesEnComplet = {QStringLiteral("VERSION_CAISSE")};
    DatabaseD_PAIE_NP1.SetDatabaseName(kDPaieNP1);

    // Several table names occur twice, such as VARIABLE in the dossier and in the firm's commons.
    // The itp index is what tells them apart, so its suffix must agree with the base given on the
    // same line.
    auto& t = tables_;
    t[itpPARAMETRE] = nouvelleTable(kDPaie, QStringLiteral("PARAMETRE"));
    t[itpPARAMETRE]->setObjectName(QStringLiteral("TablePARAMETRE"));
    CreerChampsTable(t[itpPARAMETRE].get(), kChampsPARAMETRE);
    t[itpVARIABLEDossier] = nouvelleTable(kDPaie, QStringLiteral("VARIABLE"));
    t[itpVARIABLECommun] = nouvelleTable(kCPaie, QStringLiteral("VARIABLE"));
    t[itpLIGNE_CAISSEDossier] = nouvelleTable(kDPaie, QStringLiteral("LIGNE_CAISSE"));
    t[itpCONV_COLCD] = nouvelleTable(kCPaieCD, QStringLiteral("CONV_COL"));
    t[itpCONV_COLPers] = nouvelleTable(kCPaie, QStringLiteral("CONV_COL"));
    t[itpLIBELLEDossier] = nouvelleTable(kDPaie, QStringLiteral("LIBELLE"));
    t[itpLIBELLECommun] = nouvelleTable(kCPaie, QStringLiteral("LIBELLE"));
    t[itpRUBRIQUECD] = nouvelleTable(kCPaieCD, QStringLiteral("RUBRIQUE"));
    t[itpRUBRIQUEPers] = nouvelleTable(kCPaie, QStringLiteral("RUBRIQUE"));
    t[itpPLAN_PAIECD] = nouvelleTable(kCPaieCD, QStringLiteral("PLAN_PAIE"));
    t[itpPLAN_PAIEPers] = nouvelleTable(kCPaie, QStringLiteral("PLAN_PAIE"));
    t[itpGRILLEPerso] = nouvelleTable(kCPaie, QStringLiteral("GRILLE"));
    t[itpGRILLECD] = nouvelleTable(kCPaieCD, QStringLiteral("GRILLE"));
    // No index is recorded for this entry: the opening of the commons replaces the whole object
    // and sets the index itself.
    t[itpLIGNE_GRILLEPerso] = nouvelleTable(kCPaie, QStringLiteral("LIGNE_GRILLE"), QString());
    t[itpLIGNE_GRILLECD] =
        nouvelleTable(kCPaieCD, QStringLiteral("LIGNE_GRILLE"), QStringLiteral("LIGNES_DATE"));
    t[itpLIBELLE_DUCS] = nouvelleTable(kCPaie, QStringLiteral("LIBELLE_DUCS"));
    t[itpLIGNE_CAISSECommun] = nouvelleTable(kCPaie, QStringLiteral("LIGNE_CAISSE"));
    t[itpTYPE_BORDEREAU] = nouvelleTable(kCPaie, QStringLiteral("TYPE_BORDEREAU"));
    t[itpVAR_CAISSE] = nouvelleTable(kCPaie, QStringLiteral("VAR_CAISSE"));

    // The query gets its stored columns first, then ten calculated ones, LB_MT_PIV_1 to
    // LB_MT_PIV_10, which the SQL does not supply and chargerMontantsPivot fills.
    queryLIGNE_BULLETIN_ = std::make_unique<TZuvQuery>();
    TZuvQuery& q = *queryLIGNE_BULLETIN_;
    q.setObjectName(QStringLiteral("QueryLIGNE_BULLETIN"));
    q.SetDatabaseName(kDPaie);
    for (const TDefinitionChamp& d : kChampsLIGNE_BULLETIN)
        q.CreerChamp(QString::fromLatin1(d.Nom), d.Champ, d.Taille);
    for (int i = 1; i <= 10; ++i)
        q.CreerChamp(QStringLiteral("LB_MT_PIV_%1").arg(i), ftCurrency, 0, fkCalculated);
    // The handler keeps a pointer to this module, and the destructor frees the query while the
    // module's members still exist.
    q.OnCalcFields = [this](TMemDataSet* ds) { chargerMontantsPivot(ds); };

    // The engine of C_PAIECD is chosen once, here. That of C_PAIE depends on the server in use and
    // is chosen again at each opening of the commons.
    DatabaseC_PAIECD.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet));
}

TZuvQuery& TDataModuleBDDPaie::QueryLIGNE_BULLETIN() {
    // The statement is given on first use: the tables it joins are known once the dossier base is.
    TZuvQuery& q = *queryLIGNE_BULLETIN_;
    // An empty statement marks the first use. If a caller has put another statement in its place,
    // that one is kept.
    if (q.SQL().isEmpty())
        q.SetSQL(
            QStringLiteral("SELECT BUL_MONNAIE, BULLETIN.BUL_CODE, BUL_PERIODE, ACTIVITE.ACT_CODE, BUL_GRP, "
                           "BUL_REG, RUB_CODE, LB_CODE, "
                           "SAL_CODE, ETA_CODE, PP_CODE, LB_LIB, LB_MT_1, LB_MT_2, LB_MT_3, LB_MT_4, "
                           "LB_MT_5, LB_MT_6, LB_MT_7, LB_MT_8, "
                           "LB_MT_9, LB_MT_10 FROM (ACTIVITE INNER JOIN BULLETIN ON ACTIVITE.ACT_CODE = "
                           "BULLETIN.ACT_CODE) INNER JOIN "
                           "LIGNE_BULLETIN ON BULLETIN.BUL_CODE = LIGNE_BULLETIN.BUL_CODE ORDER BY "
                           "BULLETIN.BUL_CODE, RUB_CODE"));
    return q;
}

// Members are destroyed after this body has run, so freeing the query and the tables here makes
// them go before the databases they are bound to.
TDataModuleBDDPaie::~TDataModuleBDDPaie() {
    queryLIGNE_BULLETIN_.reset();
    for (auto& t : tables_)
        t.reset();
}

// Adds one field per definition, in the order given. A null table raises EZuvException before
// anything is created.
void TDataModuleBDDPaie::CreerChampsTable(TZuvTable* Table, std::span<const TDefinitionChamp> Definitions) {
    if (!Table)
        throw EZuvException(QStringLiteral("TDataModuleBDDPaie.CreerChampsTable()"),
                            QStringLiteral("La table donnée doit être instanciée"));
    for (const TDefinitionChamp& d : Definitions) {
        TField* f = Table->CreerChamp(QString::fromLatin1(d.Nom), d.Champ, d.Taille);
        // The first character is read directly, so Masque must point to a text, even an empty one,
        // and not be null. An empty text means that the field gets no mask.
        if (*d.Masque)
            f->EditMask = QString::fromLatin1(d.Masque);
    }
}

// The ten amounts of a payslip line in the other currency when the payslip's currency is not the
// query's target; otherwise the amounts themselves.
void TDataModuleBDDPaie::chargerMontantsPivot(TMemDataSet* ds) {
    // The target comes from the query's "Tag" property: 0 or no property gives E, another number
    // gives F. With Tag at 0, a payslip in F is converted to E, while one already in E has its
    // amounts copied as they are.
    const QChar cible = queryLIGNE_BULLETIN_->property("Tag").toInt() != 0 ? u'F' : u'E';
    const QString monnaie = ds->FieldByName(QStringLiteral("BUL_MONNAIE"))->AsString();
    std::array<Monnaie, 10> montants{};
    for (int i = 0; i < 10; ++i)
        montants[size_t(i)] = ds->FieldByName(QStringLiteral("LB_MT_%1").arg(i + 1))->AsCurrency();
    // The ten amounts are converted in place in a single call, together with the RUB_CODE of the
    // line. A blank currency equals neither letter, so such a line goes through the conversion as
    // well.
    if (monnaie != QString(cible))
        ConvertirMontantsLigneBulletin(ds->FieldByName(QStringLiteral("RUB_CODE"))->AsInteger(), montants,
                                       cible);
    for (int i = 0; i < 10; ++i)
        ds->FieldByName(QStringLiteral("LB_MT_PIV_%1").arg(i + 1))->SetAsCurrency(montants[size_t(i)]);
}

// ---- Properties

QString TDataModuleBDDPaie::EtaCodeDossierEnCours() {
    // The result is worked out on first read and kept, which spares a query on later reads. It
    // belongs to one dossier, so it has to be cleared when the dossier changes.
    if (etaCodeDossierEnCours_.isEmpty()) {
        const QString code = CodeDossierCourant();
        // A code of more than four characters is longer than ETA_CODE allows and gives "#DOS"
        // without a query. A shorter one, say "AB12", gives "#DOS" if ETABLISSEMENT holds that
        // row, and otherwise stays "AB12".
        const bool dos = code.size() > 4 || EnregExiste(kDPaie, QStringLiteral("ETABLISSEMENT"),
                                                        QStringLiteral("ETA_CODE"), QStringLiteral("#DOS"));
        etaCodeDossierEnCours_ = dos ? QStringLiteral("#DOS") : code;
    }
    return etaCodeDossierEnCours_;
}

// Accepts an empty text only, which makes the next read compute the code again. Any other value
// raises an exception, so the code can't be forced from outside.
void TDataModuleBDDPaie::SetEtaCodeDossierEnCours(const QString& Valeur) {
    if (!Valeur.isEmpty())
        throw Exception(
            QStringLiteral("La propriété \"EtaCodeDossierEnCours\" ne peut être que réinitialisée !"));
    etaCodeDossierEnCours_.clear();
}

QString TDataModuleBDDPaie::NomTableParametre() const {
    // The leading :: is needed: without it the name would mean this method, which takes no
    // argument.
    return ::NomTableParametre(kDPaie);
}

// ---- Commons

void TDataModuleBDDPaie::OuvrirCommun(TAttente* AttenteOuverture) {
    // A caller that already shows a waiting window passes it, and its text follows the steps.
    // Without one, the module's own window runs the work.
    if (AttenteOuverture)
        AttenteOuvrirCommunSurTraitement(*AttenteOuverture);
    else
        attenteOuvrirCommun_->Executer();
}

// The order matters: the engine of C_PAIE is chosen before the base is opened, the synchronisation
// runs before the tables are opened so that they start from what it wrote, and the calendar is
// built last.
void TDataModuleBDDPaie::AttenteOuvrirCommunSurTraitement(TAttente& Attente) {
    DatabaseC_PAIE.Close();
    // On a commons server that holds the payroll commons, C_PAIE shares the commons' connection.
    if (CommunsSurServeurSQL() && TableExiste(kCCommun, QStringLiteral("VERSION_CAISSE")))
        DatabaseC_PAIE.CreerMoteurReference(ObtenirTypeMoteur(AdrSrvDonnees.trimmed()),
                                            DataModuleBDDCommun().DatabaseC_COMMUN, true);
    else
        DatabaseC_PAIE.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet));
    // The synchronisation of the funds and the reference update run under the markers
    // "C_PAIE.MAJ" (locked while they run) and "C_PAIE.UTL" (who runs them). A marker found at the
    // opening and left by a process that ended is removed and this opening skips them (it is
    // looked for before the upgrade check of C_PAIE, whose guard removes such a marker too); a
    // marker held elsewhere ends the program after telling who works.
    const QString base = TrouverFichierSansCasse(CheminUnix(RepCommun), kFichierCPaie);
    const bool marqueurTrouve = QFileInfo::exists(FichierCompagnonBase(base, QStringLiteral(".MAJ")));
    InitBDD(&DatabaseC_PAIECD, RepCommun + QStringLiteral("/C_PAIECD.MDB"), false);
    InitBDDAvecMiseAJour(&DatabaseC_PAIE, RepCommun + QStringLiteral("/C_PAIE.MDB"));
    // The second test catches a marker laid down while the two bases were being opened. In both
    // cases the synchronisation is skipped, but the program ends only if the marker is still held.
    if (marqueurTrouve || QFileInfo::exists(FichierCompagnonBase(base, QStringLiteral(".MAJ")))) {
        if (VerifierMajEnCours(base) == TEtatMajEnCours::Occupee)
            TerminerApplication();
    } else {
        TMarqueursMiseAJour marqueurs;
        // The markers are taken for the length of this block, so both hooks must stay inside it.
        // If they can't be taken and the base is no longer busy on the second look, the opening
        // carries on without synchronising.
        if (!marqueurs.Prendre(base, UtilisateurMiseAJour())) {
            // Another workstation took them in the meantime.
            if (VerifierMajEnCours(base) == TEtatMajEnCours::Occupee)
                TerminerApplication();
        } else {
            const TCrochetsPaie& c = CrochetsPaie();
            // Hooks are optional, and an unset one is passed over. The funds are synchronised
            // whenever the markers are held, whereas the reference update also needs ExecuterMaj.
            if (c.SynchroniserCaisses)
                c.SynchroniserCaisses();
            if (ExecuterMaj && c.MettreAJourReferences)
                c.MettreAJourReferences(true);
        }
    }

    ouvrirTable(TableLIBELLECommun());
    TableVARIABLECommun()->SetModeChargement(mcComplet);
    ouvrirTable(TableVARIABLECommun());
    // LIBELLE_DUCS and TYPE_BORDEREAU are created by the constructor but are not in this list, so
    // code that needs them has to open them first.
    for (TIndexTablePaie i :
         {itpVAR_CAISSE, itpRUBRIQUECD, itpRUBRIQUEPers, itpPLAN_PAIECD, itpPLAN_PAIEPers, itpCONV_COLCD,
          itpCONV_COLPers, itpGRILLECD, itpGRILLEPerso, itpLIGNE_CAISSECommun, itpLIGNE_GRILLECD})
        ouvrirTable(Table(i));
    // The firm's grid lines are read again on their dates' index.
    tables_[itpLIGNE_GRILLEPerso] =
        CreerObjetTable(kCPaie, QStringLiteral("LIGNE_GRILLE"), QString(), true, mcPartiel);
    // This table does not pass through ouvrirTable, so its index is set by hand. The assignment
    // above destroys the table built earlier: a pointer to it taken before the commons were opened
    // must not be used again.
    TableLIGNE_GRILLEPerso()->SetIndexName(QStringLiteral("LIGNES_DATE"));
    Attente.SetTexte(QStringLiteral("Chargement du paramétrage des rubriques..."));
    const TCrochetsPaie& c = CrochetsPaie();
    gestJourFerie_ =
        c.CreerGestJourFerie ? c.CreerGestJourFerie() : std::make_unique<TCalendrierJoursFeries>();
    // Matters when the commons are reopened under an open dossier: the new calendar starts without
    // the dossier's own days, which OuvrirDossier had loaded into the previous one.
    if (DatabaseD_PAIE.Connected())
        gestJourFerie_->ChargerListeDossier();
}

// The rubrique cache and the calendar go before the bases close. Call FermerDossier first: with
// the calendar gone it would still close the dossier, but end with an exception.
void TDataModuleBDDPaie::FermerCommun() {
    LibererModuleInfosVariables();
    gestJourFerie_.reset();
    DatabaseC_PAIE.Close();
    DatabaseC_PAIECD.Close();
}

// ---- Dossier

TZuvDataBase& TDataModuleBDDPaie::ObtenirDataBaseNM(int N) {
    // N is the distance in years from the current vintage. With 2024 open, 3 stands for the base
    // of 2021. Values outside 1 to 4 raise EGestion.
    switch (N) {
    case 1:
        return DatabaseD_PAIE_NM1;
    case 2:
        return DatabaseD_PAIE_NM2;
    case 3:
        return DatabaseD_PAIE_NM3;
    case 4:
        return DatabaseD_PAIE_NM4;
    default:
        throw EGestion(QStringLiteral("Base de données \"DB_D_PAIE_NM%1\" introuvable !").arg(N));
    }
}

TZuvDataBase& TDataModuleBDDPaie::ObtenirDataBase(TBasePaie Base) {
    // There is no default case, so a compiler that checks switches on enumerations can point out a
    // new base left out here. A value outside the enumeration reaches the exception at the end.
    switch (Base) {
    case bpCPaieCD:
        return DatabaseC_PAIECD;
    case bpCPaie:
        return DatabaseC_PAIE;
    case bpDPaieNM4:
        return DatabaseD_PAIE_NM4;
    case bpDPaieNM3:
        return DatabaseD_PAIE_NM3;
    case bpDPaieNM2:
        return DatabaseD_PAIE_NM2;
    case bpDPaieNM1:
        return DatabaseD_PAIE_NM1;
    case bpDPaie:
        return DatabaseD_PAIE;
    case bpDPaieNP1:
        return DatabaseD_PAIE_NP1;
    }
    throw Exception(QStringLiteral("TDataModuleBDDPaie.ObtenirVersionBase: Base de donnée inconnue !"));
}

int TDataModuleBDDPaie::ObtenirVersionBase(int BasePaie) {
    // The number is checked before it is cast to TBasePaie. The test relies on bpCPaieCD being the
    // first value of the enumeration and bpDPaieNP1 the last, so a new base has to go between
    // them.
    if (BasePaie < bpCPaieCD || BasePaie > bpDPaieNP1)
        throw Exception(QStringLiteral("TDataModuleBDDPaie.ObtenirVersionBase: Base de donnée inconnue !"));
    TZuvDataBase& b = ObtenirDataBase(TBasePaie(BasePaie));
    // A closed base gives -1, which callers can tell from the 0 of an open base whose VERSION
    // table is empty.
    if (!b.Connected())
        return -1;
    return premierEntier(b.DatabaseName(), QStringLiteral("SELECT VER_NUM FROM VERSION"));
}

bool TDataModuleBDDPaie::BaseDPaieConnecte(const QString& Base) const {
    // The list holds the dossier's bases alone: the name of a commons base gives false even while
    // that base is connected.
    const TZuvDataBase* bases[] = {&DatabaseD_PAIE,     &DatabaseD_PAIE_NM1, &DatabaseD_PAIE_NM2,
                                   &DatabaseD_PAIE_NM3, &DatabaseD_PAIE_NM4, &DatabaseD_PAIE_NP1};
    for (const TZuvDataBase* b : bases)
        if (Base.compare(b->DatabaseName(), Qt::CaseInsensitive) == 0)
            return b->Connected();
    return false;
}

bool TDataModuleBDDPaie::VerifierVersionDossierPaie() {
    // Stays 0 when the update script is not found, so the check then passes for a version of 0 or
    // more.
    int attendue = 0;
    const QString script = FichierScriptMiseAJour(QStringLiteral("D_PAIE"));
    if (QFileInfo::exists(script))
        attendue = TMiseAJourBase::DerniereVersion(script, QStringLiteral("D_PAIE"));
    const int version = premierEntier(kDPaie, QStringLiteral("SELECT VER_NUM FROM VERSION"));
    // A newer base is accepted as well as an equal one. With 41 in the base and 43 in the script,
    // the dossier is closed, the message shows both numbers and the result is false.
    if (version >= attendue)
        return true;
    DataModuleBDDPaie().FermerDossier();
    _MessageDlg(
        QStringLiteral("Récupération impossible ! \r\n") +
            QStringLiteral(
                "Votre version de base de données de paie (%1) est differente de celle attendue (%2).")
                .arg(version)
                .arg(attendue) +
            QStringLiteral("\r\n") +
            QStringLiteral("Avant cette opération le dossier de paie doit être à jour. ") +
            QStringLiteral("Merci de l’ouvrir au préalable dans SalaireVantor."),
        mtInformation, mbOK);
    return false;
}

// Opens the dossier's parameter table on its one row: surplus rows are deleted (their codes
// written to the error log), a missing row is added.
void TDataModuleBDDPaie::ouvrirParametre(const QString& DosCode) {
    TZuvTable* p = TablePARAMETRE();
    // The table name is asked for again at each opening, and the table is closed before it takes
    // that name.
    p->Close();
    const QString nom = NomTableParametre();
    p->SetTableName(nom);
    p->Open();
    if (p->RecordCount() > 1) {
        p->First();
        // The first row in the table's current order is the one kept. With codes 3, 7 and 9, row 3
        // stays and "7, 9" goes to the log. The codes are gathered before the DELETE, since they
        // can't be read after it.
        const int garde = p->FieldByName(QStringLiteral("PAR_CODE"))->AsInteger();
        QStringList retires;
        for (p->Next(); !p->Eof(); p->Next())
            retires << p->FieldByName(QStringLiteral("PAR_CODE"))->AsString();
        ExecuterSQL(kDPaie, QStringLiteral("DELETE FROM %1 WHERE PAR_CODE <> %2").arg(nom).arg(garde));
        EcrireLigneErreur(QStringLiteral("Dossier de paie %1 (%2) : lignes de %3 supprimées (PAR_CODE %4), "
                                         "seule la ligne %5 est conservée.")
                              .arg(DosCode)
                              .arg(millesime_)
                              .arg(nom, retires.join(QStringLiteral(", ")))
                              .arg(garde));
        // The rows were deleted by a separate SQL statement, so the table is reopened to read what
        // is left.
        p->Close();
        p->Open();
    } else if (p->IsEmpty()) {
        AjouterEnreg(*p, -1);
        p->Post();
    }
    // From here on the cursor rests on the single row, which lets OuvrirDossier read its fields
    // without testing for an empty table.
    p->First();
}

// Returns false when the base can't be opened, when its version is too old for the accounting
// application, or when the link or password check refuses it. LeverErreurSiPasOuvert turns only
// the first case into an exception. millesime_ has to hold the vintage by the time the
// neighbouring bases are opened.
bool TDataModuleBDDPaie::OuvrirDossier(const QString& DosCode, bool Script, bool LeverErreurSiPasOuvert,
                                       bool /*VerifierReparerCompacterSiBesoin*/) {
    const QString cabinet = CodeCabinetCourant();
    // The dossier's payroll folder and where its bases live, resolved once for the vintage and its
    // neighbours.
    const TEmplacementDossier dossier = EmplacementDossier(RepPaie, cabinet, DosCode);
    DatabaseD_PAIE.Close();
    const TEmplacementBase base = dossier.Base(FichierBaseDossier(QStringLiteral("D_PAIE")));
    // The engine follows from where the base lives, so the location has to be worked out before
    // the engine is created.
    DatabaseD_PAIE.CreerMoteur(base.Classe);
    if (!OuvrirBaseDossier(dossier, base, DatabaseD_PAIE, Script) || !DatabaseD_PAIE.Connected()) {
        DetruireTableTemp(kTemp, QStringLiteral("TMP_RECALCUL"));
        if (LeverErreurSiPasOuvert)
            throw EGestion(QStringLiteral("Impossible d'ouvrir le dossier !"));
        return false;
    }
    // The cached establishment code may come from the previous dossier. It is cleared once the new
    // base is connected, so that the next read queries the right one.
    SetEtaCodeDossierEnCours(QString());
    MettreAJourApplisDossier(cabinet, DosCode, aPaie);

    // Closes the neighbour before looking for its file, so a vintage missing from this dossier
    // leaves the base closed and not still open on the previous dossier. A missing file is a
    // normal case and raises nothing.
    auto ouvrirVoisine = [&](TZuvDataBase& db, int annee) {
        db.Close();
        const TEmplacementBase base = baseMillesime(dossier, annee);
        if (!QFileInfo(base.Chemin).isFile())
            return;
        // The neighbour takes the structure file of the current base, as it is the same kind of
        // base under another vintage. It is connected only if its initialisation succeeds.
        db.SetNomFichierStruct(DatabaseD_PAIE.NomFichierStruct());
        if (InitBDDDossier(base, &db, Script))
            db.SetConnected(true);
    };
    // With millesime_ at 2024, the loop tries 2023, 2022, 2021 and 2020, and the line after it
    // tries 2025.
    for (int n = 1; n <= 4; ++n)
        ouvrirVoisine(ObtenirDataBaseNM(n), millesime_ - n);
    ouvrirVoisine(DatabaseD_PAIE_NP1, millesime_ + 1);

    // The version is checked only when the aCompta bit is set in AppliEnCours. On refusal the
    // check has already closed the dossier, so there is nothing left to undo here.
    if ((AppliEnCours & aCompta) && !VerifierVersionDossierPaie())
        return false;

    ouvrirParametre(DosCode);
    TZuvTable& parametre = *TablePARAMETRE();
    LierBaseAuDossier(parametre, DosCode);
    // Both checks work on the parameter row, which is why ouvrirParametre comes first. The
    // password is not asked about when the link is refused.
    const bool resultat =
        VerifierLiaisonBaseDossier(parametre, DosCode) && VerifierMDPDossierBDD(parametre, DosCode);
    if (!resultat)
        return false;

    for (TIndexTablePaie i : {itpLIBELLEDossier, itpVARIABLEDossier, itpLIGNE_CAISSEDossier})
        ouvrirTable(Table(i));
    MettreAJourEtablissementsDossier();
    const TCrochetsPaie& c = CrochetsPaie();
    if (c.CopierBordereauDossier) {
        // The codes are copied to a list first, so the walk through the query is over before a
        // hook begins its own work on the bases.
        QStringList bordereaux;
        auto q = CreerObjetRequete(kCPaie, QStringLiteral("SELECT BDX_CODE FROM BORDEREAUX"));
        for (q->First(); !q->Eof(); q->Next())
            bordereaux << q->FieldByName(QStringLiteral("BDX_CODE"))->AsString();
        for (const QString& b : bordereaux)
            c.CopierBordereauDossier(b);
    }
    if (c.VersionCaisseReference) {
        // An empty optional means there is no reference to compare with. The test is for a
        // difference, not for a lower number: 12 stored against 14 triggers the addition, and so
        // would 15.
        if (const std::optional<int> reference = c.VersionCaisseReference();
            reference &&
            parametre.FieldByName(QStringLiteral("PAR_VERSION_CAISSE"))->AsInteger() != *reference) {
            // The lines are added before the new number is stored. If adding them raises an
            // exception, the old number remains and the next opening tries again.
            if (c.AjouterNouvellesLignesCaisse)
                c.AjouterNouvellesLignesCaisse();
            ExecuterSQL(kDPaie, QStringLiteral("UPDATE %1 SET PAR_VERSION_CAISSE = %2")
                                    .arg(NomTableParametre())
                                    .arg(*reference));
        }
    }
    if (TCacheRubriquesPaie* cache = ModuleInfosVariables())
        cache->ParamConvEnCache(true);
    // The calendar is created by the opening of the commons and dropped by FermerCommun, so it is
    // missing here if the dossier is opened outside that span.
    if (!gestJourFerie_)
        throw EGestJourFerie(
            QStringLiteral("La classe des jours fériés n'est pas instanciée empêchant le chargement des "
                           "jours fériés au niveau dossier"));
    gestJourFerie_->ChargerListeDossier();
    return true;
}

void TDataModuleBDDPaie::FermerDossier() {
    // Makes a second call harmless: with D_PAIE already closed, nothing is released twice and no
    // calendar is asked for.
    if (!DatabaseD_PAIE.Connected())
        return;
    // The missing calendar is noted here and reported after the block. Throwing on the spot would
    // skip the release of the DSN object and the reset of the formula variables.
    bool sansCalendrier = false;
    {
        // The bases close whatever the closing steps raise.
        struct TFermeture {
            // The destructor runs at the end of the block, on the normal path as well as when a
            // step throws. It is therefore the last to act, and the steps below still find the
            // bases connected. Close must not let an exception out of it, because a throwing
            // destructor ends the program.
            TDataModuleBDDPaie& m;
            ~TFermeture() {
                m.millesime_ = 0;
                for (TZuvDataBase* b : {&m.DatabaseD_PAIE, &m.DatabaseD_PAIE_NP1, &m.DatabaseD_PAIE_NM1,
                                        &m.DatabaseD_PAIE_NM2, &m.DatabaseD_PAIE_NM3, &m.DatabaseD_PAIE_NM4})
                    b->Close();
            }
        } fermeture{*this};
        if (TCacheRubriquesPaie* cache = ModuleInfosVariables())
            cache->FermerDossier();
        if (gestJourFerie_)
            gestJourFerie_->DechargerListeDossier();
        else
            sansCalendrier = true;
        if (CrochetsPaie().LibererObjetComDsn)
            CrochetsPaie().LibererObjetComDsn();
        if (TCacheRubriquesPaie* cache = ModuleInfosVariables())
            cache->ReinitialiserVariableFormule();
    }
    if (sansCalendrier)
        throw EGestJourFerie(
            QStringLiteral("La classe des jours fériés n'est pas instanciée pour décharger les jours "
                           "fériés au niveau dossier alors qu'ils ont été ouverts !"));
}

// ETA_AVANC holds one letter per month, and the result is the first month whose letter is neither
// F nor V. "FFV" gives 4 and an empty text gives 1. Twelve finished months give 12, or 13 when
// AppelTolvi is true.
int TDataModuleBDDPaie::TrouverPeriodeEnCoursDossier(bool AppelTolvi) {
    QString avancement;
    {
        auto q = CreerObjetRequete(
            kDPaie, QStringLiteral("SELECT ETA_AVANC FROM ETABLISSEMENT WHERE (ETA_CODE = \"#DOS\") "
                                   "OR (ETA_CODE = %1)")
                        .arg(LitteralTexteJet(CodeDossierCourant())));
        // With neither the "#DOS" row nor the dossier's own code present, the first establishment
        // returned serves instead. If there is none at all, the text stays empty and the period is
        // 1.
        if (q->IsEmpty())
            q = CreerObjetRequete(kDPaie, QStringLiteral("SELECT ETA_AVANC FROM ETABLISSEMENT "));
        if (!q->IsEmpty())
            avancement = q->FieldByName(QStringLiteral("ETA_AVANC"))->AsString();
    }
    const int limite = AppelTolvi ? 13 : 12;
    int periode = 1;
    // A letter past the end of the text reads as a month not done.
    while (periode < limite && periode <= avancement.size() &&
           (avancement.at(periode - 1) == u'F' || avancement.at(periode - 1) == u'V'))
        ++periode;
    return periode;
}

// ---- Finders

TZuvTable* TDataModuleBDDPaie::TrouverTableRubrique(int RubCode) {
    // A personal rubrique is looked for in the firm's commons only, any other in the reference.
    if (ObtenirModuleInfosVariables().EstRubriquePerso(RubCode))
        return trouver(TableRUBRIQUEPers(), RubCode);
    // The kind of rubrique decides the table, with no second try: a code absent from the table
    // chosen gives null even if the other one holds it.
    return trouver(TableRUBRIQUECD(), RubCode);
}

TZuvTable* TDataModuleBDDPaie::TrouverTableConvCol(const QString& CCCode) {
    return persoPuisReference(TableCONV_COLPers(), TableCONV_COLCD(), CCCode);
}

TZuvTable* TDataModuleBDDPaie::TrouverTablePlanPaie(const QString& PpCode) {
    return persoPuisReference(TablePLAN_PAIEPers(), TablePLAN_PAIECD(), PpCode);
}

TZuvTable* TDataModuleBDDPaie::TrouverTableGrille(const QString& GriCode) {
    return persoPuisReference(TableGRILLEPerso(), TableGRILLECD(), GriCode);
}

TZuvTable* TDataModuleBDDPaie::TrouverTableLignesGrille(const QString& GriCode) {
    // The header row decides which lines table is returned, so the lines come from the same base
    // as their grid. The lines table itself is not positioned: the caller still has to search it
    // for the grid. Null means that neither base knows the code.
    if (trouver(TableGRILLEPerso(), GriCode))
        return TableLIGNE_GRILLEPerso();
    if (trouver(TableGRILLECD(), GriCode))
        return TableLIGNE_GRILLECD();
    return nullptr;
}

QString TDataModuleBDDPaie::TrouverBDDConvCol(const QString& CCCode) {
    // The reference base is also the answer when neither table holds the code, so the name
    // returned does not prove that the agreement exists.
    return trouver(TableCONV_COLPers(), CCCode) ? kCPaie : kCPaieCD;
}

QString TDataModuleBDDPaie::TrouverBDDGrille(const QString& GriCode) {
    // Same rule as for the agreements: kCPaieCD may mean "not found in the firm's table" and no
    // more.
    return trouver(TableGRILLEPerso(), GriCode) ? kCPaie : kCPaieCD;
}

// ---- Instance

TDataModuleBDDPaie& DataModuleBDDPaie() {
    // After a release, the next call builds a fresh module whose tables are closed, so the commons
    // have to be opened again.
    if (!instance)
        instance = std::make_unique<TDataModuleBDDPaie>();
    return *instance;
}

bool DataModuleBDDPaieCree() {
    // Lets a caller ask whether the module exists without creating it, which DataModuleBDDPaie()
    // would do.
    return bool(instance);
}

void LibererDataModuleBDDPaie() {
    // The rubrique cache is released while the module still exists, in the same order as in
    // FermerCommun.
    LibererModuleInfosVariables();
    instance.reset();
}
