/*
 * Sets up four review databases and nine tables in one shared object, then opens, refreshes and
 * closes them on request. The constructor gives each base its name and load settings and ties each
 * table to a base by that base's name, so the bases have to be opened before the tables. Control
 * normally arrives through the hooks set in EnregistrerDataModuleBDDGuideRev: the commons opening
 * runs OuvrirCommun, which opens the shared bases and then the tables, while the dossier hooks
 * open and close DatabaseD_REVISION alone. The raw pointers in tables_ let the open and refresh
 * loops treat all the tables alike, while the unique_ptr members keep ownership.
 */
#include "environment/donnees/D_BDDGuideRev.h"

#include "data/U_NomsBases.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/U_RelationsCommuns.h"
#include "environment/donnees/U_RelationsComptaVantor.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/ouverture/U_BasesApplis.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Chemins.h"

#include <QtCore/QFileInfo>

namespace {

// Holds the only owning pointer to the module. It stays null until DataModuleBDDGuideRev() is
// first called and becomes null again after LibererDataModuleBDDGuideRev().
std::unique_ptr<TDataModuleBDDGuideRev> g_moduleGuideRev;

} // namespace

TDataModuleBDDGuideRev::TDataModuleBDDGuideRev() {
    DatabaseC_GRCD.Name = QStringLiteral("DatabaseC_GRCD");
    DatabaseC_GRCD.SetDatabaseName(kCGrCD);
    // This is the only base whose engine is fixed here, because the guide is a SQLite file
    // wherever it is installed. The bases of the commons get theirs in OuvrirCommun, just before
    // they are opened.
    DatabaseC_GRCD.CreerMoteur(ClasseMoteur(TGenreMoteur::SQLite));
    DatabaseD_REVISION.Name = QStringLiteral("DatabaseD_REVISION");
    DatabaseD_REVISION.SetDatabaseName(kDRevision);
    // The names belong to the base and not to this module: none of the tables listed for
    // DatabaseD_REVISION has a table member here, yet the setting is placed on the base object for
    // whoever reads them through it. It is filled in before OuvrirDossier opens the base.
    DatabaseD_REVISION.TablesChargeesEnComplet = NomsLatin1({"AFFECT_RESULTAT",
                                                             "AFFECT_RESULTAT_DET",
                                                             "AGIOS_PARAM",
                                                             "AR_PARAM",
                                                             "CALCUL_IMPOT",
                                                             "CB_PARAM_COMPTE",
                                                             "CB_PARAM_ECR",
                                                             "CET_CVAE",
                                                             "CET_DEGREV_TEMP",
                                                             "CET_PARAM",
                                                             "CET_PLAF_VA",
                                                             "CET_REDUC_ACT",
                                                             "CHARGE_PARAM_COMPTE",
                                                             "CREANCE_PARAM_COMPTE",
                                                             "CSS_PARAM",
                                                             "CTRL_CAISSE_PARAM",
                                                             "DAS2_PARAM",
                                                             "DEBLOCAGE",
                                                             "EFFORT_CONSTRUCTION",
                                                             "EMPRUNT_PARAM_COMPTE",
                                                             "EMPRUNT_PARAM_ECR",
                                                             "FAC_NATURE_ECRITURE_VERS2",
                                                             "FAC_PARAM_COMPTE",
                                                             "FC_PARAM",
                                                             "FORMATION_CONTINUE",
                                                             "FRAISFI_PARAM",
                                                             "GENERATION",
                                                             "ICC_CAPSOC",
                                                             "ICC_GESINT",
                                                             "ICC_PARAM",
                                                             "IMPOT_SOCIETE",
                                                             "LOC_FI_PARAM_COMPTE",
                                                             "LOC_FI_PARAM_ECR",
                                                             "PARAM_CHARG_SOCIALES",
                                                             "PARAM_CHARGES_REM",
                                                             "PARAM_TVA",
                                                             "PEC_PARAM",
                                                             "PEC_TAUX",
                                                             "POSTE_ANALYSE",
                                                             "PROVCP_CPT",
                                                             "RAP_DADS",
                                                             "RAP_DADS_FIN_EXERCICE",
                                                             "RAP_DADS_JUSTIF",
                                                             "RAP_DADS_PARAM",
                                                             "REM_A_PAYER_CPT",
                                                             "RTTCOMP_CPT",
                                                             "STOCK_PARAM",
                                                             "TA_PARAM",
                                                             "TA_TAUX",
                                                             "TC_PARAM",
                                                             "TEC_PARAM",
                                                             "TF_PARAM",
                                                             "TP_PARAM",
                                                             "TS_ETABLISSEMENT",
                                                             "TS_PARAM",
                                                             "TVTS_CALCULE",
                                                             "TVTS_PARAM",
                                                             "VERSION",
                                                             "VMP_PARAM"});
    DatabaseC_GRPERS.Name = QStringLiteral("DatabaseC_GRPERS");
    DatabaseC_GRPERS.SetDatabaseName(kCGrPers);
    // Of the four guide tables opened from this base, only CHAPITRE is listed; LETTRE, QUESTION
    // and QUESTION_LETTRE are left out. DatabaseC_GRCD gets no list at all.
    DatabaseC_GRPERS.TablesChargeesEnComplet = NomsLatin1({"CHAPITRE", "VERSION"});
    DatabaseC_REVISION.Name = QStringLiteral("DatabaseC_REVISION");
    DatabaseC_REVISION.SetDatabaseName(kCRevision);
    // Kept apart from the DatabaseD_REVISION list because a name counts only for the base that
    // carries it. Many names occur in both, such as PARAM_TVA, but CET_TAXE_ADD, CREANCE_MOTIF,
    // CSS_TAUX, ICC_TAUXDEDMAX and PARAM_TARIF_TVTS are listed only here, while TA_TAUX and
    // PEC_TAUX are listed only for the dossier base. A table added to both bases therefore needs
    // an entry in each list.
    DatabaseC_REVISION.TablesChargeesEnComplet = NomsLatin1({"AGIOS_PARAM",
                                                             "AR_PARAM",
                                                             "CALCUL_IMPOT",
                                                             "CB_PARAM_COMPTE",
                                                             "CET_PARAM",
                                                             "CET_TAXE_ADD",
                                                             "CHARGE_PARAM_COMPTE",
                                                             "CREANCE_MOTIF",
                                                             "CREANCE_PARAM_COMPTE",
                                                             "CSS_PARAM",
                                                             "CSS_TAUX",
                                                             "CTRL_CAISSE_PARAM",
                                                             "EMPRUNT_PARAM_COMPTE",
                                                             "FAC_PARAM_COMPTE",
                                                             "FC_PARAM",
                                                             "FRAISFI_PARAM",
                                                             "ICC_PARAM",
                                                             "ICC_TAUXDEDMAX",
                                                             "LOC_FI_PARAM_COMPTE",
                                                             "PARAM_TARIF_TVTS",
                                                             "PARAM_TVA",
                                                             "PEC_PARAM",
                                                             "PROVCP_CPT",
                                                             "RAP_DADS_PARAM",
                                                             "REM_A_PAYER_CPT",
                                                             "RTTCOMP_CPT",
                                                             "TA_PARAM",
                                                             "TC_PARAM",
                                                             "TF_PARAM",
                                                             "TP_PARAM",
                                                             "TS_PARAM",
                                                             "TVTS_PARAM",
                                                             "VERSION",
                                                             "VMP_PARAM"});

    // The guide tables come in pairs with the same table name and index, one read from kCGrCD and
    // one from kCGrPers. Only the base name tells the two apart, so a change of index on one side
    // has to be made on the other if both are to be walked in the same order.
    TableChapitreCD = NouvelleTableAppli(kCGrCD, QStringLiteral("CHAPITRE"), kIndexClePrimaire);
    TableChapitrePERS = NouvelleTableAppli(kCGrPers, QStringLiteral("CHAPITRE"), kIndexClePrimaire);
    TableLettreCD = NouvelleTableAppli(kCGrCD, QStringLiteral("LETTRE"), kIndexClePrimaire);
    TableLettrePERS = NouvelleTableAppli(kCGrPers, QStringLiteral("LETTRE"), kIndexClePrimaire);
    // Both QUESTION_LETTRE tables are ordered by the index ChaQueKey, where the other tables of
    // the module use the primary key. Code that searches them by key has to supply the fields of
    // that index.
    TableQuestionLettreCD =
        NouvelleTableAppli(kCGrCD, QStringLiteral("QUESTION_LETTRE"), QStringLiteral("ChaQueKey"));
    TableQuestionLettrePERS =
        NouvelleTableAppli(kCGrPers, QStringLiteral("QUESTION_LETTRE"), QStringLiteral("ChaQueKey"));
    TableQuestionCD = NouvelleTableAppli(kCGrCD, QStringLiteral("QUESTION"), kIndexClePrimaire);
    TableQuestionPERS = NouvelleTableAppli(kCGrPers, QStringLiteral("QUESTION"), kIndexClePrimaire);
    // The one table that reads from kCCompta, a base this module neither owns nor opens. That base
    // has to be available by the time OuvrirCommun reaches its table loop.
    TableDESTINATAIRE_NOTE =
        NouvelleTableAppli(kCCompta, QStringLiteral("DESTINATAIRE_NOTE"), kIndexClePrimaire);
    // A table missing from this list is neither opened by OuvrirCommun nor refreshed by
    // RafraichirLesTables. The list and the nine slots of tables_ have to grow together, since
    // std::copy does not check the size of its target. The entries are plain copies of the
    // pointers: giving one of the unique_ptr members a new table later would leave its slot
    // pointing at the freed one.
    TZuvTable* t[] = {TableChapitreCD.get(), TableChapitrePERS.get(),     TableLettreCD.get(),
                      TableLettrePERS.get(), TableQuestionLettreCD.get(), TableQuestionLettrePERS.get(),
                      TableQuestionCD.get(), TableQuestionPERS.get(),     TableDESTINATAIRE_NOTE.get()};
    std::copy(std::begin(t), std::end(t), std::begin(tables_));
}

// Defined here and not in the header, where TZuvTable is only forward-declared: destroying a
// unique_ptr needs the complete type. The members go in reverse order of declaration, so the
// tables are destroyed before the databases.
TDataModuleBDDGuideRev::~TDataModuleBDDGuideRev() = default;

void TDataModuleBDDGuideRev::OuvrirCommun() {
    // The path is looked up first because it serves twice, as the test for the guide's presence
    // and as the path to open. A missing file makes isFile() false.
    const QString grcd = TrouverFichierSansCasse(RepertoireBase(), kFichierCGrCD);
    const QString repCommun = CheminUnix(RepCommun);
    // The two guides are opened together or not at all. With the file present the server test is
    // not even evaluated; with the file absent, the block still runs when SansServeurCommuns() is
    // false. When the file is absent and SansServeurCommuns() is true, both guides are skipped and
    // the work goes on with DatabaseC_REVISION, which does not depend on this test.
    if (QFileInfo(grcd).isFile() || !SansServeurCommuns()) {
        InitBDD(&DatabaseC_GRCD, grcd, false);
        // The engine is settled before the base is opened on the next line, since the constructor
        // left this base without one. DatabaseC_REVISION follows the same order below.
        MoteurBaseCommunAppli(DatabaseC_GRPERS, QStringLiteral("C_GRPERS"));
        InitBDDAvecMiseAJour(&DatabaseC_GRPERS, repCommun + QStringLiteral("/C_GRPERS.MDB"));
        // The integrity rules are attached only when the base accepts relation management, and
        // before the tables are opened below, so that they are in place before any row is changed
        // through them. DatabaseC_REVISION has no such step.
        if (DatabaseC_GRPERS.AutoriserGestionRelations())
            TIntegritesBase::Installer<TIntegritesC_GRPERS>(DatabaseC_GRPERS);
    }
    MoteurBaseCommunAppli(DatabaseC_REVISION, QStringLiteral("C_REVISION"));
    InitBDDAvecMiseAJour(&DatabaseC_REVISION, repCommun + QStringLiteral("/C_REVISION.MDB"));
    // Runs last because the tables find their base by name. An error in one opening leaves the
    // loop, so the tables after it in tables_ stay as they were.
    for (TZuvTable* t : tables_)
        OuvrirTableAppli(*t, QStringLiteral("TDataModuleBDDGuideRev.OuvrirCommun"), true);
}

// Closes the three bases of the commons opening and leaves DatabaseD_REVISION to FermerDossier, as
// a dossier has its own opening and closing. The base behind TableDESTINATAIRE_NOTE is not a
// member, so it is not closed here.
void TDataModuleBDDGuideRev::FermerCommun() {
    DatabaseC_GRCD.Close();
    DatabaseC_GRPERS.Close();
    DatabaseC_REVISION.Close();
}

void TDataModuleBDDGuideRev::OuvrirDossier(bool /*VerifierReparerCompacterSiBesoin*/) {
    OuvrirBaseDossierAppli(DatabaseD_REVISION, kFichierDRevision, aORI);
    if (DatabaseD_REVISION.AutoriserGestionRelations())
        TIntegritesBase::Installer<TIntegritesD_REVISION>(DatabaseD_REVISION);
}

void TDataModuleBDDGuideRev::FermerDossier() {
    if (DossierOuvert())
        DatabaseD_REVISION.Close();
}

// Inactive tables are passed over, so this never opens anything and can be called before
// OuvrirCommun.
void TDataModuleBDDGuideRev::RafraichirLesTables() {
    for (TZuvTable* t : tables_)
        // A table whose reading is still deferred reads the current rows at its first access.
        if (t->Active() && t->TableChargee())
            t->Refresh();
}

TDataModuleBDDGuideRev& DataModuleBDDGuideRev() {
    if (!g_moduleGuideRev)
        g_moduleGuideRev = std::make_unique<TDataModuleBDDGuideRev>();
    return *g_moduleGuideRev;
}

// References obtained earlier from DataModuleBDDGuideRev() dangle after this call. Asking for the
// module again builds a fresh one whose bases and tables are not open, so OuvrirCommun has to run
// again before its tables are used.
void LibererDataModuleBDDGuideRev() {
    g_moduleGuideRev.reset();
}

// Registering does not build the module: the lambdas capture nothing and ask for the instance when
// they run, so they also stay valid after LibererDataModuleBDDGuideRev(). It has to be called
// before the first firm or dossier opening. No hook is set for FermerCommun, which callers have to
// invoke themselves.
void EnregistrerDataModuleBDDGuideRev() {
    CrochetsOuvertureCommuns().OuvrirCommunsORI = [] { DataModuleBDDGuideRev().OuvrirCommun(); };
    TCrochetsBasesDossier& c = CrochetsBasesDossier();
    c.OuvrirDossierGuideRev = [](const QString&, bool verifier) {
        DataModuleBDDGuideRev().OuvrirDossier(verifier);
    };
    c.FermerDossierGuideRev = [] { DataModuleBDDGuideRev().FermerDossier(); };
}
