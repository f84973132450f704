/*
 * Ties the names of the upgrade steps to the classes that carry them out. One constant table gives
 * the names, their order and a base kind for each; a hash, filled on first use, maps a name to a
 * factory for its class. Registration walks the table, looks each name up in the hash and hands
 * the factory found to the ClassesExecuter registry, while a second walk lists the names that have
 * a factory. The exact spelling of the name is the only link between table and hash, so a step
 * takes effect here only when it stands in both.
 */
#include "upgrade/U_CatalogueEtapes.h"

#include "environment/donnees/D_BDDCompta.h"
#include "foundation/noyau/U_Executer.h"
#include "upgrade/compta/U_EtapesComptes.h"
#include "upgrade/compta/U_EtapesEcritures.h"
#include "upgrade/compta/U_EtapesTVA.h"
#include "upgrade/comptaweb/U_MajStructureComptaMySQL.h"
#include "upgrade/fiscal/U_EtapesDetail.h"
#include "upgrade/fiscal/U_EtapesExtraComptable.h"
#include "upgrade/fiscal/U_EtapesModeles.h"
#include "upgrade/fiscal/U_Recup2036.h"
#include "upgrade/fiscal/U_Recup2072.h"
#include "upgrade/paie/U_EtapesActivites.h"
#include "upgrade/paie/U_EtapesBulletins.h"
#include "upgrade/paie/U_EtapesCaisses.h"
#include "upgrade/paie/U_EtapesConventions.h"
#include "upgrade/paie/U_EtapesDeclarations.h"
#include "upgrade/paie/U_EtapesEffectifs.h"
#include "upgrade/paie/U_EtapesFichesParametres.h"
#include "upgrade/paie/U_EtapesListesPaie.h"
#include "upgrade/paie/U_EtapesRecalcul.h"
#include "upgrade/paie/U_EtapesRubriques.h"
#include "upgrade/paie/U_EtapesVariables.h"
#include "upgrade/paie/U_MajVaresk2011.h"
#include "upgrade/reference/U_EtapesCommun.h"
#include "upgrade/reference/U_EtapesMirf.h"
#include "upgrade/reference/U_EtapesRevision.h"
#include "upgrade/securite/U_EtapesMotsDePasse.h"
#include "upgrade/securite/U_EtapesSecurite.h"
#include "upgrade/securite/U_EtapesStructure.h"
#include "upgrade/securite/U_MajSecuCol10.h"

#include <QtCore/QHash>
#include <memory>

namespace {

// The order of the rows matters: it is the order in which CatalogueEtapes exposes the steps,
// registration visits them and EtapesConstruites lists them. The second column cannot be worked
// out from the name: TMajSecuriteFonctionQGEN is ExecuterDB while TMajSecuriteFonctionCIPC is
// Executer, and only the two TAjouterTuileParDefaut rows use AjouterTuileParDefaut. The functions
// below read only Nom, so the kind serves callers that go through the span. Names are
// case-sensitive keys, so TMAJCocheCP and TMajcoche10emeMaintien must keep their uneven capitals.
const TEtapeCatalogue Catalogue[] = {
    {"TCompacterDatabase", TBaseEtape::Executer},
    {"TMajCollaborateur", TBaseEtape::Executer},
    {"TTransfertLISTE_DOSSIERVersPARAMETRE", TBaseEtape::Executer},
    {"TNettoyerRepExe", TBaseEtape::Executer},
    {"TMajMDPCrypter", TBaseEtape::Executer},
    {"TModifFctRevAO", TBaseEtape::Executer},
    {"TRecupDateRappro", TBaseEtape::Executer},
    {"TMajRubCaisseALS_MO", TBaseEtape::Executer},
    {"TMajCdeOG56", TBaseEtape::Executer},
    {"TMajDadsCode", TBaseEtape::Executer},
    {"TMajDadsTaxeEtab", TBaseEtape::Executer},
    {"TMajDADSCodeC_PAIE", TBaseEtape::Executer},
    {"TMajCaisseDossier", TBaseEtape::Executer},
    {"TMajSupFdpage", TBaseEtape::Executer},
    {"TMajNettoyageDFS", TBaseEtape::Executer},
    {"TMAJForfaitSociale2010", TBaseEtape::Executer},
    {"TMajDateAncienneteEtablissement", TBaseEtape::Executer},
    {"TMaj2036DET", TBaseEtape::Executer},
    {"TMajMornayDossier", TBaseEtape::Executer},
    {"TMajRecup2072_2011", TBaseEtape::Executer},
    {"TMajVaresk2011", TBaseEtape::Executer},
    {"TMajRFSCI", TBaseEtape::Executer},
    {"TMaj2072DET", TBaseEtape::Executer},
    {"TMajValeurPoint", TBaseEtape::Executer},
    {"TMAJCocheCP", TBaseEtape::Executer},
    {"TMajTrfComptable", TBaseEtape::Executer},
    {"TMajBonification", TBaseEtape::Executer},
    {"TMajN4DSV01X06D_PAIE", TBaseEtape::Executer},
    {"TMajN4DSV01X06C_PAIE", TBaseEtape::Executer},
    {"TAjouterFonctionTGED", TBaseEtape::Executer},
    {"TMajCodeMasque", TBaseEtape::Executer},
    {"TMajSecuCol10", TBaseEtape::ExecuterDB},
    {"TMajStatutCategConv", TBaseEtape::Executer},
    {"TMAJSupprTCPP_C_PAIE", TBaseEtape::Executer},
    {"TMAJSupprTCPP_D_PAIE", TBaseEtape::Executer},
    {"TMajRecup2036_2012", TBaseEtape::Executer},
    {"TMajD_PAIE_CRDS2012", TBaseEtape::Executer},
    {"TMajC_PAIE_CRDS2012", TBaseEtape::Executer},
    {"TMajcoche10emeMaintien", TBaseEtape::Executer},
    {"TMajRecupDOS_NIV_REL", TBaseEtape::Executer},
    {"TMajParamOD", TBaseEtape::Executer},
    {"TTransfertRubrique", TBaseEtape::Executer},
    {"TTransfertRubriqueC_PAIE", TBaseEtape::Executer},
    {"TMajFormatIndice", TBaseEtape::Executer},
    {"TTransfertMDPDossierDansMDB", TBaseEtape::Executer},
    {"TMajCodeCab10Commun", TBaseEtape::ExecuterDB},
    {"TMajCodeCab10Compta", TBaseEtape::ExecuterDB},
    {"TMajCodeCab10Paie", TBaseEtape::ExecuterDB},
    {"TMajURSSAFDossier", TBaseEtape::Executer},
    {"TMajModel2013", TBaseEtape::Executer},
    {"TAjouterTuileParDefautD_Compta", TBaseEtape::AjouterTuileParDefaut},
    {"TAjouterTuileParDefautD_Paie", TBaseEtape::AjouterTuileParDefaut},
    {"TMajGrilleC_PAIE", TBaseEtape::Executer},
    {"TMajLgnGrilleDesc1", TBaseEtape::Executer},
    {"TMaj2902", TBaseEtape::Executer},
    {"TMajConvCollC_Paie", TBaseEtape::Executer},
    {"TMajConvCollD_Paie", TBaseEtape::Executer},
    {"TCorrigerEccode", TBaseEtape::ExecuterDB},
    {"TMajEffectifURSSAF", TBaseEtape::Executer},
    {"TMajModel2014", TBaseEtape::Executer},
    {"TMajCodeTVA2014", TBaseEtape::Executer},
    {"TMajCodeTVA201403", TBaseEtape::Executer},
    {"TMajOG_DET", TBaseEtape::Executer},
    {"TMajColOGCodeTVAExo", TBaseEtape::Executer},
    {"TMajCptAssocie", TBaseEtape::Executer},
    {"TMajRegroup", TBaseEtape::Executer},
    {"TMajSupprAlsMo", TBaseEtape::Executer},
    {"TMajModel2015", TBaseEtape::Executer},
    {"TMajFormatIndiceA15", TBaseEtape::Executer},
    {"TMajDADSUDSN", TBaseEtape::Executer},
    {"TMajCerfaTVADosReg", TBaseEtape::Executer},
    {"TMajACT_DATE_DEB_CONTRAT", TBaseEtape::Executer},
    {"TMaj7561", TBaseEtape::Executer},
    {"TMajUnite", TBaseEtape::Executer},
    {"TMajPenibilite", TBaseEtape::Executer},
    {"TMajLibelleDUCS", TBaseEtape::Executer},
    {"TMajModel2016", TBaseEtape::Executer},
    {"TMajAnaCpt", TBaseEtape::Executer},
    {"TMajRecup2069RCI_2016", TBaseEtape::Executer},
    {"TMajCompacterBase", TBaseEtape::ExecuterDB},
    {"TMajID_DSN", TBaseEtape::Executer},
    {"TMajModel042016", TBaseEtape::Executer},
    {"TMajAF2016", TBaseEtape::Executer},
    {"TMajLODEOM2016", TBaseEtape::Executer},
    {"TMajLODEOM2016SansAf", TBaseEtape::Executer},
    {"TNettoyageJFPerso", TBaseEtape::Executer},
    {"TNettoyageJFDossier", TBaseEtape::Executer},
    {"TMajCategorie", TBaseEtape::ExecuterDB},
    {"TMajDateGestionCaisses", TBaseEtape::Executer},
    {"TMajPlafond", TBaseEtape::ExecuterDB},
    {"TMaj2053DET", TBaseEtape::Executer},
    {"TMajTypeBase", TBaseEtape::Executer},
    {"TMajMirf", TBaseEtape::ExecuterDB},
    {"TMajMenuComplementaire", TBaseEtape::Executer},
    {"TMajCVAEInitMtGroupe", TBaseEtape::Executer},
    {"TMajReintegrationExeFP", TBaseEtape::Executer},
    {"TMaj2035A", TBaseEtape::Executer},
    {"TMajRecalculExoACCRE", TBaseEtape::Executer},
    {"TMajCICE2018", TBaseEtape::Executer},
    {"TMaj27772018", TBaseEtape::Executer},
    {"TMajMirfMySQL", TBaseEtape::ExecuterDB},
    {"TMajDatesContratsOC", TBaseEtape::ExecuterDB},
    {"TMajSuppChampsECR_HE_VERIF_PANIERE", TBaseEtape::ExecuterDB},
    {"TMajSauvegarderAOK", TBaseEtape::ExecuterDB},
    {"TMajChangeNomChamp2072C3_DET", TBaseEtape::ExecuterDB},
    {"TMajMotifAbsTolvi", TBaseEtape::ExecuterDB},
    {"TMajGestionMotsReserves_DET", TBaseEtape::ExecuterDB},
    {"TMajConversionInfosImmeubles", TBaseEtape::ExecuterDB},
    {"TMajCalculEffectifMoyen", TBaseEtape::ExecuterDB},
    {"TMaj2033B_DET2_1", TBaseEtape::ExecuterDB},
    {"TMajFussionAA", TBaseEtape::ExecuterDB},
    {"TMajVareskPerso", TBaseEtape::ExecuterDB},
    {"TMajTableArchivage", TBaseEtape::ExecuterDB},
    {"TMajSecuriteFonctionQGEN", TBaseEtape::ExecuterDB},
    {"TMajSeparationLBVaresk2019", TBaseEtape::ExecuterDB},
    {"TRecupLettrage5Caracteres", TBaseEtape::ExecuterDB},
    {"TMajTableInfosModele", TBaseEtape::ExecuterDB},
    {"TMaj7560", TBaseEtape::Executer},
    {"TRecupererRapprochementTVA", TBaseEtape::Executer},
    {"TMajSecuriteFonctionTDBQ", TBaseEtape::ExecuterDB},
    {"TMajHSDefiscalisee", TBaseEtape::Executer},
    {"TMajSecuriteFonctionCVAL", TBaseEtape::ExecuterDB},
    {"TMajMdpParamCompta", TBaseEtape::ExecuterDB},
    {"TMajMdpParamPaie", TBaseEtape::ExecuterDB},
    {"TMajVareskOct2019", TBaseEtape::ExecuterDB},
    {"TMajCptLibLet", TBaseEtape::ExecuterDB},
    {"TMajDateRevORITVADecaiss", TBaseEtape::ExecuterDB},
    {"TMajVareskDec2019", TBaseEtape::ExecuterDB},
    {"TMajTVS2020", TBaseEtape::ExecuterDB},
    {"TMajAbattVaresk2020", TBaseEtape::ExecuterDB},
    {"TMajReinitCpt6DAS2", TBaseEtape::ExecuterDB},
    {"TMajReguleCOVID", TBaseEtape::ExecuterDB},
    {"TMajRegulePlafondOC", TBaseEtape::ExecuterDB},
    {"TMajSecuriteFonctionCTIM", TBaseEtape::ExecuterDB},
    {"TMajConvStatut", TBaseEtape::ExecuterDB},
    {"TMajConvLibExtraStatutSocMembres", TBaseEtape::ExecuterDB},
    {"TMajReguleOC", TBaseEtape::ExecuterDB},
    {"TMajModel2021", TBaseEtape::Executer},
    {"TMajSecuriteFonctionsPlaquette", TBaseEtape::Executer},
    {"TMajCptChampLibre", TBaseEtape::ExecuterDB},
    {"TMajExoCovidEff2020", TBaseEtape::Executer},
    {"TMajPerExoCovid2021", TBaseEtape::Executer},
    {"TMajEditionExoCovidEff2020", TBaseEtape::Executer},
    {"TMajSecuriteFonctionCIPC", TBaseEtape::Executer},
    {"TMajRacineRefAGR", TBaseEtape::Executer},
    {"TMajRadioBoxTaxeAssujettissement", TBaseEtape::Executer},
    {"TMajDoublonDossierAnnuel", TBaseEtape::ExecuterDB},
    {"TMajCabinetReciprocite", TBaseEtape::ExecuterDB},
    {"TMajSupprFicZuv", TBaseEtape::ExecuterDB},
    {"TMajTVA2022Ca3", TBaseEtape::ExecuterDB},
    {"TMajMasseSalariale", TBaseEtape::ExecuterDB},
    {"TMajSupp2072C10", TBaseEtape::Executer},
    {"TMajTransfertCRCodeDetailCRPointage", TBaseEtape::Executer},
    {"TMajMenuComplementaireNivCommun", TBaseEtape::Executer},
    {"TMajVareskRemInfSmic", TBaseEtape::Executer},
};

using TFabrique = std::function<std::unique_ptr<TExecuter>()>;

// Turns a step class into a factory of one common type, so that classes with nothing in common but
// their base can share a single hash. T must derive from TExecuter and be constructible without
// arguments; otherwise the instantiation does not compile. Calling fabrique creates no step: it
// only returns the function that will. T is named solely as a template argument, so each class
// used below needs its full definition from one of the headers included above.
template <class T> TFabrique fabrique() {
    // Each call of the lambda makes a new T, so two runs of a step do not share an object, and the
    // unique_ptr passes ownership to the caller. The explicit conversion makes the lambda itself
    // return the base pointer. The object is then deleted through a TExecuter pointer, which
    // requires a virtual destructor in that base. The lambda captures nothing, so it can be copied
    // freely, as std::function demands, and stays valid however long the registry keeps it.
    return [] { return std::unique_ptr<TExecuter>(std::make_unique<T>()); };
}

// The steps built so far, by catalogue name.
const QHash<QString, TFabrique>& EtapesDisponibles() {
    // Built once, on the first call, and constant afterwards; the language guarantees that
    // concurrent first calls still initialise it only once. The compiler does not compare the
    // string with the template argument: a key paired with another class would build and then run
    // the wrong step under that name. A key must also match its row in Catalogue letter for
    // letter, since a misspelt one is simply not found and raises no error. The hash keeps one
    // factory per key, so a name belongs here once. The grouping by subject is for readers and has
    // no effect on order.
    static const QHash<QString, TFabrique> etapes = {
        {QStringLiteral("TTransfertRubrique"), fabrique<TTransfertRubrique>()},
        {QStringLiteral("TTransfertRubriqueC_PAIE"), fabrique<TTransfertRubriqueC_PAIE>()},
        {QStringLiteral("TModifFctRevAO"), fabrique<TModifFctRevAO>()},
        {QStringLiteral("TAjouterFonctionTGED"), fabrique<TAjouterFonctionTGED>()},
        {QStringLiteral("TMajCodeMasque"), fabrique<TMajCodeMasque>()},
        {QStringLiteral("TMajSecuCol10"), fabrique<TMajSecuCol10>()},
        {QStringLiteral("TCompacterDatabase"), fabrique<TCompacterDatabase>()},
        {QStringLiteral("TMajCompacterBase"), fabrique<TMajCompacterBase>()},
        {QStringLiteral("TMajSauvegarderAOK"), fabrique<TMajSauvegarderAOK>()},
        {QStringLiteral("TMajCodeCab10Commun"), fabrique<TMajCodeCab10Commun>()},
        {QStringLiteral("TMajCodeCab10Compta"), fabrique<TMajCodeCab10Compta>()},
        {QStringLiteral("TMajCodeCab10Paie"), fabrique<TMajCodeCab10Paie>()},
        {QStringLiteral("TMajMDPCrypter"), fabrique<TMajMDPCrypter>()},
        {QStringLiteral("TTransfertMDPDossierDansMDB"), fabrique<TTransfertMDPDossierDansMDB>()},
        {QStringLiteral("TMajMdpParamCompta"), fabrique<TMajMdpParamCompta>()},
        {QStringLiteral("TMajMdpParamPaie"), fabrique<TMajMdpParamPaie>()},
        {QStringLiteral("TAjouterTuileParDefautD_Compta"), fabrique<TAjouterTuileParDefautD_Compta>()},
        {QStringLiteral("TAjouterTuileParDefautD_Paie"), fabrique<TAjouterTuileParDefautD_Paie>()},
        {QStringLiteral("TMajMenuComplementaire"), fabrique<TMajMenuComplementaire>()},
        {QStringLiteral("TMajSecuriteFonctionQGEN"), fabrique<TMajSecuriteFonctionQGEN>()},
        {QStringLiteral("TMajSecuriteFonctionTDBQ"), fabrique<TMajSecuriteFonctionTDBQ>()},
        {QStringLiteral("TMajSecuriteFonctionCVAL"), fabrique<TMajSecuriteFonctionCVAL>()},
        {QStringLiteral("TMajSecuriteFonctionCTIM"), fabrique<TMajSecuriteFonctionCTIM>()},
        {QStringLiteral("TMajSecuriteFonctionsPlaquette"), fabrique<TMajSecuriteFonctionsPlaquette>()},
        {QStringLiteral("TMajSecuriteFonctionCIPC"), fabrique<TMajSecuriteFonctionCIPC>()},
        {QStringLiteral("TMajMenuComplementaireNivCommun"), fabrique<TMajMenuComplementaireNivCommun>()},
        // Tax-form steps (fiscal/): statement-model selections, detail files, EXTRA_COMPTABLE.
        {QStringLiteral("TMajModel2013"), fabrique<TMajModel2013>()},
        {QStringLiteral("TMajModel2014"), fabrique<TMajModel2014>()},
        {QStringLiteral("TMajModel2015"), fabrique<TMajModel2015>()},
        {QStringLiteral("TMajModel2016"), fabrique<TMajModel2016>()},
        {QStringLiteral("TMajModel042016"), fabrique<TMajModel042016>()},
        {QStringLiteral("TMajModel2021"), fabrique<TMajModel2021>()},
        {QStringLiteral("TMajTableInfosModele"), fabrique<TMajTableInfosModele>()},
        {QStringLiteral("TMaj2072DET"), fabrique<TMaj2072DET>()},
        {QStringLiteral("TMajCdeOG56"), fabrique<TMajCdeOG56>()},
        {QStringLiteral("TMajOG_DET"), fabrique<TMajOG_DET>()},
        {QStringLiteral("TMaj2053DET"), fabrique<TMaj2053DET>()},
        {QStringLiteral("TMaj2035A"), fabrique<TMaj2035A>()},
        {QStringLiteral("TMajChangeNomChamp2072C3_DET"), fabrique<TMajChangeNomChamp2072C3_DET>()},
        {QStringLiteral("TMajGestionMotsReserves_DET"), fabrique<TMajGestionMotsReserves_DET>()},
        {QStringLiteral("TMaj2033B_DET2_1"), fabrique<TMaj2033B_DET2_1>()},
        {QStringLiteral("TMajSupp2072C10"), fabrique<TMajSupp2072C10>()},
        {QStringLiteral("TMajFormatIndice"), fabrique<TMajFormatIndice>()},
        {QStringLiteral("TMajFormatIndiceA15"), fabrique<TMajFormatIndiceA15>()},
        {QStringLiteral("TMaj2902"), fabrique<TMaj2902>()},
        {QStringLiteral("TCorrigerEccode"), fabrique<TCorrigerEccode>()},
        {QStringLiteral("TMajConvLibExtraStatutSocMembres"), fabrique<TMajConvLibExtraStatutSocMembres>()},
        {QStringLiteral("TMajRecup2072_2011"), fabrique<TMajRecup2072_2011>()},
        {QStringLiteral("TMajRFSCI"), fabrique<TMajRFSCI>()},
        {QStringLiteral("TMaj2036DET"), fabrique<TMaj2036DET>()},
        {QStringLiteral("TMajRecup2036_2012"), fabrique<TMajRecup2036_2012>()},
        {QStringLiteral("TMajRecup2069RCI_2016"), fabrique<TMajRecup2069RCI_2016>()},
        // VAT (compta/): rate rows and accounts' return line codes, the review base's
        // reconciliation rows.
        {QStringLiteral("TRecupererRapprochementTVA"), fabrique<TRecupererRapprochementTVA>()},
        {QStringLiteral("TMajDateRevORITVADecaiss"), fabrique<TMajDateRevORITVADecaiss>()},
        {QStringLiteral("TMajCodeTVA2014"), fabrique<TMajCodeTVA2014>()},
        {QStringLiteral("TMajCodeTVA201403"), fabrique<TMajCodeTVA201403>()},
        {QStringLiteral("TMajTVA2022Ca3"), fabrique<TMajTVA2022Ca3>()},
        {QStringLiteral("TMajColOGCodeTVAExo"), fabrique<TMajColOGCodeTVAExo>()},
        {QStringLiteral("TMajCerfaTVADosReg"), fabrique<TMajCerfaTVADosReg>()},
        // Entries and lettering (compta/): parked lettering codes and labels, bank statements,
        // free-field accounts, web-basket marks, the archive row of key 0, quantity units.
        {QStringLiteral("TRecupLettrage5Caracteres"), fabrique<TRecupLettrage5Caracteres>()},
        {QStringLiteral("TMajCptLibLet"), fabrique<TMajCptLibLet>()},
        {QStringLiteral("TRecupDateRappro"), fabrique<TRecupDateRappro>()},
        {QStringLiteral("TMajCptChampLibre"), fabrique<TMajCptChampLibre>()},
        {QStringLiteral("TMajSuppChampsECR_HE_VERIF_PANIERE"),
         fabrique<TMajSuppChampsECR_HE_VERIF_PANIERE>()},
        {QStringLiteral("TMajTableArchivage"), fabrique<TMajTableArchivage>()},
        {QStringLiteral("TMajUnite"), fabrique<TMajUnite>()},
        // Account and dossier records (compta/): buildings' codes, analytic flags, associates,
        // relaunch levels, membership number, pointing details, groupings, print parameters,
        // reciprocal accounts' firm, dividends' levy rate.
        {QStringLiteral("TMajConversionInfosImmeubles"), fabrique<TMajConversionInfosImmeubles>()},
        {QStringLiteral("TMajAnaCpt"), fabrique<TMajAnaCpt>()},
        {QStringLiteral("TMajCptAssocie"), fabrique<TMajCptAssocie>()},
        {QStringLiteral("TMajRecupDOS_NIV_REL"), fabrique<TMajRecupDOS_NIV_REL>()},
        {QStringLiteral("TTransfertLISTE_DOSSIERVersPARAMETRE"),
         fabrique<TTransfertLISTE_DOSSIERVersPARAMETRE>()},
        {QStringLiteral("TMajTransfertCRCodeDetailCRPointage"),
         fabrique<TMajTransfertCRCodeDetailCRPointage>()},
        {QStringLiteral("TMajRegroup"), fabrique<TMajRegroup>()},
        {QStringLiteral("TMajDoublonDossierAnnuel"), fabrique<TMajDoublonDossierAnnuel>()},
        {QStringLiteral("TMajCabinetReciprocite"), fabrique<TMajCabinetReciprocite>()},
        {QStringLiteral("TMaj27772018"), fabrique<TMaj27772018>()},
        // Reference data (reference/): the dossiers' legal-status codes, the review base's resets
        // and flags, the CO2 ceilings.
        {QStringLiteral("TMajConvStatut"), fabrique<TMajConvStatut>()},
        {QStringLiteral("TMajReinitCpt6DAS2"), fabrique<TMajReinitCpt6DAS2>()},
        {QStringLiteral("TMajCVAEInitMtGroupe"), fabrique<TMajCVAEInitMtGroupe>()},
        {QStringLiteral("TMajTVS2020"), fabrique<TMajTVS2020>()},
        {QStringLiteral("TMajPlafond"), fabrique<TMajPlafond>()},
        // Reference data of the commons (reference/): collaborators' rights, account categories and
        // the agricultural plan, the word lists of MIRF and their web copy; obsolete files removed.
        {QStringLiteral("TMajCollaborateur"), fabrique<TMajCollaborateur>()},
        {QStringLiteral("TMajCategorie"), fabrique<TMajCategorie>()},
        {QStringLiteral("TMajRacineRefAGR"), fabrique<TMajRacineRefAGR>()},
        {QStringLiteral("TNettoyerRepExe"), fabrique<TNettoyerRepExe>()},
        {QStringLiteral("TMajSupprFicZuv"), fabrique<TMajSupprFicZuv>()},
        {QStringLiteral("TMajMirf"), fabrique<TMajMirf>()},
        {QStringLiteral("TMajMirfMySQL"), fabrique<TMajMirfMySQL>()},
        // Payroll periods and months (paie/): parameter-sheet dates and base types, the 2017
        // flat-rate tax rate, the CICE details.
        {QStringLiteral("TMajDateGestionCaisses"), fabrique<TMajDateGestionCaisses>()},
        {QStringLiteral("TMajDatesContratsOC"), fabrique<TMajDatesContratsOC>()},
        {QStringLiteral("TMajTypeBase"), fabrique<TMajTypeBase>()},
        {QStringLiteral("TMajReintegrationExeFP"), fabrique<TMajReintegrationExeFP>()},
        {QStringLiteral("TMajCICE2018"), fabrique<TMajCICE2018>()},
        // Payslip lines (paie/): the 2019 splits and the COVID exemptions; establishments'
        // headcount, payroll mass and tax liabilities.
        {QStringLiteral("TMajSeparationLBVaresk2019"), fabrique<TMajSeparationLBVaresk2019>()},
        {QStringLiteral("TMajExoCovidEff2020"), fabrique<TMajExoCovidEff2020>()},
        {QStringLiteral("TMajPerExoCovid2021"), fabrique<TMajPerExoCovid2021>()},
        {QStringLiteral("TMajCalculEffectifMoyen"), fabrique<TMajCalculEffectifMoyen>()},
        {QStringLiteral("TMajMasseSalariale"), fabrique<TMajMasseSalariale>()},
        {QStringLiteral("TMajRadioBoxTaxeAssujettissement"), fabrique<TMajRadioBoxTaxeAssujettissement>()},
        // Payroll declarations (paie/): members, ties to the firm's record, code conversions.
        {QStringLiteral("TMajDadsCode"), fabrique<TMajDadsCode>()},
        {QStringLiteral("TMajDADSCodeC_PAIE"), fabrique<TMajDADSCodeC_PAIE>()},
        {QStringLiteral("TMajNettoyageDFS"), fabrique<TMajNettoyageDFS>()},
        {QStringLiteral("TMajDadsTaxeEtab"), fabrique<TMajDadsTaxeEtab>()},
        {QStringLiteral("TMajN4DSV01X06D_PAIE"), fabrique<TMajN4DSV01X06D_PAIE>()},
        {QStringLiteral("TMajN4DSV01X06C_PAIE"), fabrique<TMajN4DSV01X06C_PAIE>()},
        {QStringLiteral("TMajStatutCategConv"), fabrique<TMajStatutCategConv>()},
        {QStringLiteral("TMajDADSUDSN"), fabrique<TMajDADSUDSN>()},
        // Payroll funds and returns (paie/): fund lines, returns, URSSAF offices and headcount,
        // return-posting accounts.
        {QStringLiteral("TMajRubCaisseALS_MO"), fabrique<TMajRubCaisseALS_MO>()},
        {QStringLiteral("TMajCaisseDossier"), fabrique<TMajCaisseDossier>()},
        {QStringLiteral("TMajSupprAlsMo"), fabrique<TMajSupprAlsMo>()},
        {QStringLiteral("TMajMornayDossier"), fabrique<TMajMornayDossier>()},
        {QStringLiteral("TMajURSSAFDossier"), fabrique<TMajURSSAFDossier>()},
        {QStringLiteral("TMajEffectifURSSAF"), fabrique<TMajEffectifURSSAF>()},
        {QStringLiteral("TMajTrfComptable"), fabrique<TMajTrfComptable>()},
        {QStringLiteral("TMajParamOD"), fabrique<TMajParamOD>()},
        // Payroll variables (paie/): levy, CRDS and paid-leave flags, point value, bonus rows,
        // seniority date, obsolete statement models.
        {QStringLiteral("TMAJForfaitSociale2010"), fabrique<TMAJForfaitSociale2010>()},
        {QStringLiteral("TMajValeurPoint"), fabrique<TMajValeurPoint>()},
        {QStringLiteral("TMAJCocheCP"), fabrique<TMAJCocheCP>()},
        {QStringLiteral("TMajcoche10emeMaintien"), fabrique<TMajcoche10emeMaintien>()},
        {QStringLiteral("TMAJSupprTCPP_D_PAIE"), fabrique<TMAJSupprTCPP_D_PAIE>()},
        {QStringLiteral("TMAJSupprTCPP_C_PAIE"), fabrique<TMAJSupprTCPP_C_PAIE>()},
        {QStringLiteral("TMajD_PAIE_CRDS2012"), fabrique<TMajD_PAIE_CRDS2012>()},
        {QStringLiteral("TMajC_PAIE_CRDS2012"), fabrique<TMajC_PAIE_CRDS2012>()},
        {QStringLiteral("TMajBonification"), fabrique<TMajBonification>()},
        {QStringLiteral("TMajDateAncienneteEtablissement"), fabrique<TMajDateAncienneteEtablissement>()},
        {QStringLiteral("TMajSupFdpage"), fabrique<TMajSupFdpage>()},
        // Collective agreements and grids (paie/): variable 33, lines and formulas, grids.
        {QStringLiteral("TMajConvCollD_Paie"), fabrique<TMajConvCollD_Paie>()},
        {QStringLiteral("TMajConvCollC_Paie"), fabrique<TMajConvCollC_Paie>()},
        {QStringLiteral("TMajGrilleC_PAIE"), fabrique<TMajGrilleC_PAIE>()},
        {QStringLiteral("TMajLgnGrilleDesc1"), fabrique<TMajLgnGrilleDesc1>()},
        // Activities, DSN identifiers, hardship rows and the web payroll's period parameters
        // (paie/U_EtapesActivites).
        {QStringLiteral("TMajACT_DATE_DEB_CONTRAT"), fabrique<TMajACT_DATE_DEB_CONTRAT>()},
        {QStringLiteral("TMajID_DSN"), fabrique<TMajID_DSN>()},
        {QStringLiteral("TMajPenibilite"), fabrique<TMajPenibilite>()},
        {QStringLiteral("TMajMotifAbsTolvi"), fabrique<TMajMotifAbsTolvi>()},
        // Public holidays, DUCS labels, pay plans and the 2019 retirement fund lines
        // (paie/U_EtapesListesPaie).
        {QStringLiteral("TNettoyageJFPerso"), fabrique<TNettoyageJFPerso>()},
        {QStringLiteral("TNettoyageJFDossier"), fabrique<TNettoyageJFDossier>()},
        {QStringLiteral("TMajLibelleDUCS"), fabrique<TMajLibelleDUCS>()},
        {QStringLiteral("TMajVareskPerso"), fabrique<TMajVareskPerso>()},
        {QStringLiteral("TMajFussionAA"), fabrique<TMajFussionAA>()},
        // Payroll recalculation queue (paie/): payslips queued in TMP_RECALCUL of DB_TEMP.
        {QStringLiteral("TMaj7561"), fabrique<TMaj7561>()},
        {QStringLiteral("TMajAF2016"), fabrique<TMajAF2016>()},
        {QStringLiteral("TMajLODEOM2016"), fabrique<TMajLODEOM2016>()},
        {QStringLiteral("TMajLODEOM2016SansAf"), fabrique<TMajLODEOM2016SansAf>()},
        {QStringLiteral("TMajRecalculExoACCRE"), fabrique<TMajRecalculExoACCRE>()},
        {QStringLiteral("TMaj7560"), fabrique<TMaj7560>()},
        {QStringLiteral("TMajHSDefiscalisee"), fabrique<TMajHSDefiscalisee>()},
        {QStringLiteral("TMajVareskOct2019"), fabrique<TMajVareskOct2019>()},
        {QStringLiteral("TMajVareskDec2019"), fabrique<TMajVareskDec2019>()},
        {QStringLiteral("TMajAbattVaresk2020"), fabrique<TMajAbattVaresk2020>()},
        {QStringLiteral("TMajReguleCOVID"), fabrique<TMajReguleCOVID>()},
        {QStringLiteral("TMajRegulePlafondOC"), fabrique<TMajRegulePlafondOC>()},
        {QStringLiteral("TMajReguleOC"), fabrique<TMajReguleOC>()},
        {QStringLiteral("TMajEditionExoCovidEff2020"), fabrique<TMajEditionExoCovidEff2020>()},
        {QStringLiteral("TMajVareskRemInfSmic"), fabrique<TMajVareskRemInfSmic>()},
        // The 2011 relief window (paie/U_MajVaresk2011).
        {QStringLiteral("TMajVaresk2011"), fabrique<TMajVaresk2011>()},
    };
    // The reference stays valid after the return because the hash is static, and successive calls
    // give the same object. Callers depend on that: registration takes an iterator from one call
    // and compares it with the end obtained from another, which would be meaningless if each call
    // returned its own copy. Returning a reference also avoids handing out a separate QHash object
    // for each lookup made in the loops below.
    return etapes;
}

} // namespace

// Gives read-only access to the whole table, including the base kinds and the rows for which the
// hash has no factory. A caller that wants only the steps that can be created has to use
// EtapesConstruites or ask the registry. The call depends on no earlier one: it neither registers
// anything nor causes the hash of factories to be filled, so it can come before
// EnregistrerEtapesMiseAJour.
std::span<const TEtapeCatalogue> CatalogueEtapes() {
    // The array converts to a span that takes its length from the array type, so adding or
    // removing a row needs no separate count to be kept up to date. The span copies no rows and
    // owns nothing; it stays usable for as long as the program runs because Catalogue has static
    // storage. This would no longer hold if the table became a local variable of the function.
    return Catalogue;
}

// Must run before code that expects to find these steps by name in ClassesExecuter. It stores
// factories only and calls none of them, so no step is created or executed at this point. Calling
// it again sets the MySQL structure hook once more, without a test, whereas the names go through
// the Existe check in the loop. The hook is set independently of the table: it has no row in
// Catalogue and does not depend on the lookups that follow.
void EnregistrerEtapesMiseAJour() {
    // The catch-up of a dossier's web accounting base, run by the accounting data module.
    DefinirMiseAJourStructureComptaMySQL(MettreAJourStructureComptaMySQL);
    // The walk goes over the table and not over the hash, for two reasons. QHash has no defined
    // iteration order, whereas the array gives the same registration order on each run. It also
    // makes the table the authority on which steps exist: a factory whose name has no row in
    // Catalogue is never reached here, so adding a class to the hash alone does not register it.
    for (const TEtapeCatalogue& e : Catalogue) {
        // The table holds plain names while both the hash and the registry are queried with a
        // QString, so the name is converted once and used for the lookup, the Existe test and the
        // registration. Latin-1 maps each byte to the character with the same code. The names in
        // the table are plain ASCII, so the result equals the QStringLiteral key: the row
        // TMajUnite gives the nine characters of the key TMajUnite.
        const QString nom = QString::fromLatin1(e.Nom);
        // constFind gives both answers in one lookup: whether the step has a factory and, if so,
        // where it is. With operator[] on a constant hash, an unknown name would yield an empty
        // std::function, which could be registered unnoticed and would throw
        // std::bad_function_call when invoked. The iterator refers to the static hash, which is
        // not modified after its construction, so it remains valid through the registration below.
        const auto it = EtapesDisponibles().constFind(nom);
        // The order of the two tests matters little for the result, but the first one protects the
        // dereference of the iterator, which is allowed only when it is not the end. A row without
        // a factory is passed over silently and the loop goes on with the next. A name for which
        // Existe answers true is also left alone, so a class already registered under it is not
        // replaced from here. For TCompacterDatabase, the hash has a key, so it is registered
        // unless the registry already knows it.
        if (it != EtapesDisponibles().cend() && !ClassesExecuter().Existe(nom))
            ClassesExecuter().Enregistrer(nom, *it);
    }
}

// Answers from the table and the hash alone, without asking ClassesExecuter. The result is
// therefore the same before and after EnregistrerEtapesMiseAJour, and it does not show whether
// another registration already holds one of the names. Despite the name, no step object is
// created: a step counts as built when it has a factory. Comparing this list with CatalogueEtapes
// shows which rows have none.
QStringList EtapesConstruites() {
    // Starts empty and stays so if no row has a factory; the caller then gets an empty list and
    // not an error.
    QStringList r;
    // Follows the table, so the names come out in catalogue order and not in the order in which
    // the hash is written. The hash literal begins with TTransfertRubrique, yet the list begins
    // with TCompacterDatabase, then TMajCollaborateur, the first two rows of the table, which both
    // have a key. Duplicates are not filtered: a name entered in two rows would appear twice here,
    // so each row of the table needs its own name.
    for (const TEtapeCatalogue& e : Catalogue)
        if (EtapesDisponibles().contains(QString::fromLatin1(e.Nom)))
            r << QString::fromLatin1(e.Nom);
    // The list is returned by value, so the caller may sort or change it without touching the
    // table or the hash. It is computed afresh on each call.
    return r;
}
