#include "environment/donnees/D_BDDGuideRev.h"

#include "data/U_ZuvTable.h"
#include "environment/donnees/U_RelationsCommuns.h"
#include "environment/donnees/U_RelationsComptaVantor.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/ouverture/U_BasesApplis.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "platform/Chemins.h"

#include <QtCore/QFileInfo>

namespace {

const QString kGRCD = QStringLiteral("DB_C_GRCD");
const QString kGRPERS = QStringLiteral("DB_C_GRPERS");
const QString kPrimaryKey = QStringLiteral("PrimaryKey");

std::unique_ptr<TDataModuleBDDGuideRev> instance;

QStringList noms(std::initializer_list<const char*> l) {
    QStringList r;
    for (const char* n : l)
        r << QString::fromLatin1(n);
    return r;
}

} // namespace

TDataModuleBDDGuideRev::TDataModuleBDDGuideRev() {
    DatabaseC_GRCD.Name = QStringLiteral("DatabaseC_GRCD");
    DatabaseC_GRCD.SetDatabaseName(kGRCD);
    DatabaseC_GRCD.CreerMoteur(ClasseMoteur(TGenreMoteur::SQLite));
    DatabaseD_REVISION.Name = QStringLiteral("DatabaseD_REVISION");
    DatabaseD_REVISION.SetDatabaseName(QStringLiteral("DB_D_REVISION"));
    DatabaseD_REVISION.TablesChargeesEnComplet = noms(
        {"AFFECT_RESULTAT", "AFFECT_RESULTAT_DET", "AGIOS_PARAM", "AR_PARAM", "CALCUL_IMPOT", "CB_PARAM_COMPTE",
         "CB_PARAM_ECR", "CET_CVAE", "CET_DEGREV_TEMP", "CET_PARAM", "CET_PLAF_VA", "CET_REDUC_ACT", "CHARGE_PARAM_COMPTE",
         "CREANCE_PARAM_COMPTE", "CSS_PARAM", "CTRL_CAISSE_PARAM", "DAS2_PARAM", "DEBLOCAGE", "EFFORT_CONSTRUCTION",
         "EMPRUNT_PARAM_COMPTE", "EMPRUNT_PARAM_ECR", "FAC_NATURE_ECRITURE_VERS2", "FAC_PARAM_COMPTE", "FC_PARAM",
         "FORMATION_CONTINUE", "FRAISFI_PARAM", "GENERATION", "ICC_CAPSOC", "ICC_GESINT", "ICC_PARAM", "IMPOT_SOCIETE",
         "LOC_FI_PARAM_COMPTE", "LOC_FI_PARAM_ECR", "PARAM_CHARG_SOCIALES", "PARAM_CHARGES_REM", "PARAM_TVA",
         "PEC_PARAM", "PEC_TAUX", "POSTE_ANALYSE", "PROVCP_CPT", "RAP_DADS", "RAP_DADS_FIN_EXERCICE", "RAP_DADS_JUSTIF",
         "RAP_DADS_PARAM", "REM_A_PAYER_CPT", "RTTCOMP_CPT", "STOCK_PARAM", "TA_PARAM", "TA_TAUX", "TC_PARAM",
         "TEC_PARAM", "TF_PARAM", "TP_PARAM", "TS_ETABLISSEMENT", "TS_PARAM", "TVTS_CALCULE", "TVTS_PARAM", "VERSION",
         "VMP_PARAM"});
    DatabaseC_GRPERS.Name = QStringLiteral("DatabaseC_GRPERS");
    DatabaseC_GRPERS.SetDatabaseName(kGRPERS);
    DatabaseC_GRPERS.TablesChargeesEnComplet = noms({"CHAPITRE", "VERSION"});
    DatabaseC_REVISION.Name = QStringLiteral("DatabaseC_REVISION");
    DatabaseC_REVISION.SetDatabaseName(QStringLiteral("DB_C_REVISION"));
    DatabaseC_REVISION.TablesChargeesEnComplet = noms(
        {"AGIOS_PARAM", "AR_PARAM", "CALCUL_IMPOT", "CB_PARAM_COMPTE", "CET_PARAM", "CET_TAXE_ADD",
         "CHARGE_PARAM_COMPTE", "CREANCE_MOTIF", "CREANCE_PARAM_COMPTE", "CSS_PARAM", "CSS_TAUX", "CTRL_CAISSE_PARAM",
         "EMPRUNT_PARAM_COMPTE", "FAC_PARAM_COMPTE", "FC_PARAM", "FRAISFI_PARAM", "ICC_PARAM", "ICC_TAUXDEDMAX",
         "LOC_FI_PARAM_COMPTE", "PARAM_TARIF_TVTS", "PARAM_TVA", "PEC_PARAM", "PROVCP_CPT", "RAP_DADS_PARAM",
         "REM_A_PAYER_CPT", "RTTCOMP_CPT", "TA_PARAM", "TC_PARAM", "TF_PARAM", "TP_PARAM", "TS_PARAM", "TVTS_PARAM",
         "VERSION", "VMP_PARAM"});

    TableChapitreCD = NouvelleTableAppli(kGRCD, QStringLiteral("CHAPITRE"), kPrimaryKey);
    TableChapitrePERS = NouvelleTableAppli(kGRPERS, QStringLiteral("CHAPITRE"), kPrimaryKey);
    TableLettreCD = NouvelleTableAppli(kGRCD, QStringLiteral("LETTRE"), kPrimaryKey);
    TableLettrePERS = NouvelleTableAppli(kGRPERS, QStringLiteral("LETTRE"), kPrimaryKey);
    TableQuestionLettreCD = NouvelleTableAppli(kGRCD, QStringLiteral("QUESTION_LETTRE"), QStringLiteral("ChaQueKey"));
    TableQuestionLettrePERS = NouvelleTableAppli(kGRPERS, QStringLiteral("QUESTION_LETTRE"), QStringLiteral("ChaQueKey"));
    TableQuestionCD = NouvelleTableAppli(kGRCD, QStringLiteral("QUESTION"), kPrimaryKey);
    TableQuestionPERS = NouvelleTableAppli(kGRPERS, QStringLiteral("QUESTION"), kPrimaryKey);
    TableDESTINATAIRE_NOTE = NouvelleTableAppli(QStringLiteral("DB_C_COMPTA"), QStringLiteral("DESTINATAIRE_NOTE"), kPrimaryKey);
    TZuvTable* t[] = {TableChapitreCD.get(),       TableChapitrePERS.get(),       TableLettreCD.get(),
                      TableLettrePERS.get(),       TableQuestionLettreCD.get(),   TableQuestionLettrePERS.get(),
                      TableQuestionCD.get(),       TableQuestionPERS.get(),       TableDESTINATAIRE_NOTE.get()};
    std::copy(std::begin(t), std::end(t), std::begin(tables_));
}

TDataModuleBDDGuideRev::~TDataModuleBDDGuideRev() = default;

void TDataModuleBDDGuideRev::OuvrirCommun() {
    const QString grcd = TrouverFichierSansCasse(RepertoireBase(), QStringLiteral("C_GRCD.DB"));
    const QString repCommun = CheminUnix(RepCommun);
    if (QFileInfo(grcd).isFile() || !SansServeurCommuns()) {
        InitBDD(&DatabaseC_GRCD, grcd, false);
        MoteurBaseCommunAppli(DatabaseC_GRPERS, QStringLiteral("C_GRPERS"));
        InitBDDAvecMiseAJour(&DatabaseC_GRPERS, repCommun + QStringLiteral("/C_GRPERS.MDB"));
        if (DatabaseC_GRPERS.AutoriserGestionRelations())
            TIntegritesBase::Installer<TIntegritesC_GRPERS>(DatabaseC_GRPERS);
    }
    MoteurBaseCommunAppli(DatabaseC_REVISION, QStringLiteral("C_REVISION"));
    InitBDDAvecMiseAJour(&DatabaseC_REVISION, repCommun + QStringLiteral("/C_REVISION.MDB"));
    for (TZuvTable* t : tables_)
        OuvrirTableAppli(*t, QStringLiteral("TDataModuleBDDGuideRev.OuvrirCommun"), true);
}

void TDataModuleBDDGuideRev::FermerCommun() {
    DatabaseC_GRCD.Close();
    DatabaseC_GRPERS.Close();
    DatabaseC_REVISION.Close();
}

void TDataModuleBDDGuideRev::OuvrirDossier(bool /*VerifierReparerCompacterSiBesoin*/) {
    OuvrirBaseDossierAppli(DatabaseD_REVISION, QStringLiteral("D_REVISION.MDB"), aORI);
    if (DatabaseD_REVISION.AutoriserGestionRelations())
        TIntegritesBase::Installer<TIntegritesD_REVISION>(DatabaseD_REVISION);
}

void TDataModuleBDDGuideRev::FermerDossier() {
    if (DossierOuvert())
        DatabaseD_REVISION.Close();
}

void TDataModuleBDDGuideRev::RafraichirLesTables() {
    for (TZuvTable* t : tables_)
        // A table whose reading is still deferred reads the current rows at its first access.
        if (t->Active() && t->TableChargee())
            t->Refresh();
}

TDataModuleBDDGuideRev& DataModuleBDDGuideRev() {
    if (!instance)
        instance = std::make_unique<TDataModuleBDDGuideRev>();
    return *instance;
}

void LibererDataModuleBDDGuideRev() { instance.reset(); }

void EnregistrerDataModuleBDDGuideRev() {
    CrochetsOuvertureCommuns().OuvrirCommunsORI = [] { DataModuleBDDGuideRev().OuvrirCommun(); };
    TCrochetsBasesDossier& c = CrochetsBasesDossier();
    c.OuvrirDossierGuideRev = [](const QString&, bool verifier) { DataModuleBDDGuideRev().OuvrirDossier(verifier); };
    c.FermerDossierGuideRev = [] { DataModuleBDDGuideRev().FermerDossier(); };
}
