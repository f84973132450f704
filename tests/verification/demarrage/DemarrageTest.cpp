// The program's own start-up installs every hook through which a layer reaches the code that
// answers it. Hooks whose owner is not built into this program (payroll, GED, review tools)
// stay empty and are not listed.
#include "data/U_ZuvDataBase.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/U_LigneCommande.h"
#include "foundation/U_Test.h"
#include "platform/Plateforme.h"
#include "verification/U_ProgrammeOmbrisel.h"
#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

namespace {

bool moteurEnregistre(TGenreMoteur genre) {
    const TClasseMoteur* classe = ClasseMoteur(genre);
    return classe && classe->creer;
}

} // namespace

TEST(Demarrage, InstallsEveryHookTheProgramReliesOn) {
    TInterceptionMessages boites;
    DemarrerProgrammeOmbrisel({});
    const TCrochetsOuvertureCommuns& communs = CrochetsOuvertureCommuns();
    const TCrochetsBasesDossier& dossier = CrochetsBasesDossier();
    const TCrochetsEnvironnement& environnement = CrochetsEnvironnement();
    const TCrochetsYavClient& yav = CrochetsYavClient();
    const TCrochetsParametresCompta& compta = CrochetsParametresCompta();
    const struct {
        const char* nom;
        bool installe;
    } crochets[] = {
        {"moteur Jet", moteurEnregistre(TGenreMoteur::Jet)},
        {"moteur MySQL", moteurEnregistre(TGenreMoteur::MySQL)},
        {"moteur SQLite", moteurEnregistre(TGenreMoteur::SQLite)},
        {"moteur du service de données", moteurEnregistre(TGenreMoteur::WebService)},
        {"ouverture des communs", bool(communs.OuvrirCommuns)},
        {"ouverture des communs comptables", bool(communs.OuvrirCommunsCompta)},
        {"ouverture des communs de la plaquette", bool(communs.OuvrirCommunsPlaquette)},
        {"ouverture des communs du guide de révision", bool(communs.OuvrirCommunsORI)},
        {"ouverture du dossier des immobilisations", dossier.OuvrirDossierImmo && dossier.FermerDossierImmo},
        {"ouverture du dossier du guide de révision", dossier.OuvrirDossierGuideRev && dossier.FermerDossierGuideRev},
        {"connexion du collaborateur", bool(environnement.ConnecterCollaborateurViaYAV)},
        {"environnement central", bool(environnement.EnvironnementCentral)},
        {"mode accès client", bool(yav.ModeAccesClient)},
        {"cabinet lié au client central", bool(yav.CabinetLieYavClient)},
        {"service du portail", bool(yav.ParametrerServicePortail)},
        {"collaborateur connecté par le client central", yav.ConnexionCollaborateurViaYav && yav.ConnecterCollaborateurViaYav},
        {"choix et dialogue de la configuration",
         CrochetsCommun().ChoisirConfiguration && CrochetsCommun().ExecuterConfiguration},
        {"paramètres du cabinet", compta.ParametreCabinet != nullptr},
        {"racines de référence", compta.RacinesReference != nullptr},
        {"résultat de l'exercice", compta.ResultatAJour && compta.MemoriserResultat},
        {"ligne d'écriture courante", compta.PeriodeLigneCourante != nullptr},
        {"base web du dossier", compta.BaseWebDossier != nullptr},
        {"code cabinet GED forcé", ForcerCodeCabinetGedCrochet != nullptr},
        {"communs comptables connectés", bool(CrochetsGestion().CommunsComptaConnectes)},
        {"date de révision", bool(CrochetsGestion().DateRevision)},
    };
    for (const auto& c : crochets)
        EXPECT_TRUE(c.installe) << c.nom;
    ArreterProgrammeOmbrisel();
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    AnnulerFinApplication();
}
