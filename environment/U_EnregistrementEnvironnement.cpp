#include "environment/U_EnregistrementEnvironnement.h"

#include "environment/configuration/U_Environnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/D_BDDGuideRev.h"
#include "environment/donnees/D_BDDImmo.h"
#include "environment/donnees/D_BDDPlaq.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/miseajour/F_AProposDetailsConnexions.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_Semaphore.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/ouverture/U_ModuleCompta.h"
#include "environment/securite/U_ModuleCommuns.h"
#include "environment/securite/U_Securite.h"
#include "environment/securite/U_Utilisateur.h"
#include "environment/yavclient/U_DialogueYavClient.h"

void EnregistrerEnvironnement() {
    InitialiserUtilsGestion();
    InstallerParametresCompta();
    InstallerEnvironnementZuv();
    InstallerSecurite();
    if (!CrochetsYavClient().CabinetLieYavClient)
        CrochetsYavClient().CabinetLieYavClient = CabinetLieYavClientCommuns;
    AvertissementStructureAffiche = false;
    // The upgrade engine opens its own components as every base is opened.
    EnregistrerOuvertureInitBDD();
    // The upgrade shows who is still in a common base it could not take.
    EnregistrerFenetreDetailsConnexions(&EstModeLoadBalancing);
    // Where a dossier's base is and the schema it has on a server, for every opening.
    EnregistrerBasesDossier();
    // The data modules answer the firm and dossier openings, the central client and the accounting
    // parameters.
    EnregistrerDataModuleBDDCommun();
    EnregistrerDataModuleBDDCompta();
    EnregistrerDataModuleBDDImmo();
    EnregistrerDataModuleBDDGuideRev();
    EnregistrerDataModuleBDDPlaq();
    TSemaphore::Create();
}

void LibererEnvironnement() {
    // Freed with the process's statics the data modules would outlive the lists their tables are
    // registered in.
    LibererDataModuleBDDImmo();
    LibererDataModuleBDDGuideRev();
    LibererDataModuleBDDPlaq();
    LibererDataModuleBDDCompta();
    LibererDataModuleBDDCommun();
    // Security and the openings can no longer create them.
    DefinirCreationModuleCompta({});
    DefinirCreationModuleCommuns({});
    TEnvironnementZuv::LibererInstance();
    TZuvPaieYavClient::LibererInstance();
    TZuvWSVOVUzo::LiberationInstance();
    FinaliserUtilsGestion();
}
