// The program's start-up: it registers the coded upgrade steps (the firm's commons, opened with
// their version check, run a script naming catalogue steps through the real engine), and it
// installs every hook through which a layer reaches the code that answers it, the accounting and
// payroll libraries' among them. Hooks whose owner is not built into this program (GED, review
// tools) stay empty and are not listed.
#include "accounting/accounts/F_ModifCompte.h"
#include "accounting/accounts/U_EditCompteRegles.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "accounting/entries/U_CreationTableBalArcEcritures.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/analytique/F_SaisieAna.h"
#include "data/U_ZuvDataBase.h"
#include "editions/cde/U_FichierCDE.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/configuration/U_ConfigRep.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/D_BDDPlaq.h"
#include "environment/donnees/U_CreationTableBalArc.h"
#include "environment/donnees/U_CrochetsCopieWeb.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/miseajour/F_AProposDetailsConnexions.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/ouverture/U_ModuleCompta.h"
#include "environment/ouverture/U_OuvrirCabinet.h"
#include "environment/securite/U_ModuleCommuns.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "foundation/noyau/U_Executer.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "ged/U_UtilsGed.h"
#include "generateur/GenerateurCabinet.h"
#include "payroll/D_BDDPaie.h"
#include "payroll/U_ServicesPaie.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/EtapeNonConstruite.h"
#include "tests/support/Macros.h"
#include "verification/U_ProgrammeOmbrisel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <gtest/gtest.h>

TEST(Demarrage, EtapesDeMiseAJourEnregistrees) {
    EXPECT_FALSE(ClassesExecuter().Existe(QStringLiteral("TTransfertRubrique")));
    EXPECT_FALSE(CrochetsGestion().DateRevision);
    EXPECT_FALSE(CreationCompte());
    EXPECT_THROW(CreerCreationTableBalArc(), EGestion);
    EXPECT_FALSE(ClassesExecuter().Existe(QStringLiteral("TRecup2053Detail")));

    test::DossierTemporaire dossier;
    generateur::TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.nbDossiers = 1;
    options.referencesParColonne = 0;
    options.documentsNonReferences = 0;
    options.anomalies = false;
    const generateur::TCabinetGenere cabinet = generateur::GenererCabinet(options);
    const QString commun = cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB");
    int version = 0;
    {
        TJetStore s(commun);
        const TJetResultat r = s.requete(QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION"));
        version = r.lignes.value(0).value(0).toInt();
    }
    auto ecrire = [](const QString& chemin, const QString& texte) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(UnicodeVersAnsi(texte));
    };
    ecrire(cabinet.repBase + QStringLiteral("/donnees.ver"), QString());
    // Once every listed step is built, a name the catalogue does not know stands for one.
    QString inconnue = etapeNonConstruite();
    if (inconnue.isEmpty())
        inconnue = QStringLiteral("TMajEtapeAbsente");
    ecrire(cabinet.repBase + QStringLiteral("/DB_C_COMMUN.ver"),
           QStringLiteral("C_COMMUN=%1\r\n#%1\r\nEXE=TTransfertRubrique\r\nEXE=%2\r\n")
               .arg(version + 1)
               .arg(inconnue));

    // The payroll library's hooks are installed by the start-up alone.
    CrochetsBasesDossier() = {};
    CrochetsOuvertureCommuns().OuvrirCommunsPaie = {};
    CrochetsGestion().TitrePaie = {};
    CrochetsPaie().CreerGestJourFerie = {};
    CrochetsPaie().LibererObjetComDsn = {};
    CrochetsPaie().CreerModuleInfosVariables = {};
    CrochetsPaie().SynchroniserCaisses = {};
    CrochetsPaie().CopierBordereauDossier = {};
    CrochetsPaie().VersionCaisseReference = {};
    CrochetsPaie().MettreAJourReferences = {};
    CrochetsPaie().AjouterNouvellesLignesCaisse = {};

    // A wrong password ends the program once the commons are open and up to date.
    TInterceptionMessages messages(mrOk);
    test::GardeFouFenetres gardeFou;
    ExecuterProgrammeOmbrisel({QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration,
                               QStringLiteral("/CABINET=") + cabinet.codeCabinet,
                               QStringLiteral("/UTIL=ADMIN"), QStringLiteral("/MDPC=faux")});
    EXPECT_FALSE(gardeFou.Declenche());

    EXPECT_TRUE(ClassesExecuter().Existe(QStringLiteral("TTransfertRubrique")));
    // The themed caption reads the review date through the accounting library.
    ASSERT_TRUE(CrochetsGestion().DateRevision);
    auto* const* routine = CrochetsGestion().DateRevision.target<double (*)()>();
    ASSERT_NE(routine, nullptr);
    EXPECT_EQ(*routine, &ObtenirDateRevision);
    // A missing account typed in an account edit is created in the account window.
    EXPECT_TRUE(CreationCompte());
    // The accounting data module rebuilds the balance with the entries' engine.
    EXPECT_NE(dynamic_cast<TCreationTableBalArcEcritures*>(CreerCreationTableBalArc().get()), nullptr);
    LibererDataModuleBDDCompta(); // the engine reads the module's settings
    // The tax-form fillers are created by name, and the plaquette module reads grouping codes in
    // their generic form through the accounting library.
    EXPECT_TRUE(ClassesExecuter().Existe(QStringLiteral("TRecup2053Detail")));
    EXPECT_TRUE(ClassesExecuter().Existe(QStringLiteral("TValid2079CICE4")));
    QString regroupement = QStringLiteral("ACT°012");
    CodeRegroupementGenerique(regroupement);
    EXPECT_EQ(regroupement, QStringLiteral("ACT#"));
    const TCrochetsBasesDossier& paie = CrochetsBasesDossier();
    EXPECT_TRUE(paie.OuvrirDossierPaie && paie.FermerDossierPaie && paie.MillesimePaie);
    // The GED finds a payroll-only dossier's base and fiscal year through the payroll library:
    // its latest vintage, the social year of a vintage, the vintage the payroll module opens.
    ASSERT_TRUE(paie.DernierMillesimePaie && paie.AnneeSociale && paie.DefinirMillesimePaie);
    {
        const QString repPaie = RepPaie;
        RepPaie = dossier.fichier(QStringLiteral("paie"));
        for (const char* nom : {"D_PAIE2023.MDB", "D_PAIE2024.MDB", "D_PAIE_OLD.MDB"})
            dossier.ecrire(QStringLiteral("paie/1 0007/") + QLatin1String(nom), QByteArray());
        EXPECT_EQ(paie.DernierMillesimePaie(QStringLiteral("1 0007")), 2024);
        EXPECT_EQ(paie.DernierMillesimePaie(QStringLiteral("1 0008")), 0);
        RepPaie = repPaie;
        const TPeriode social = paie.AnneeSociale(12, 2024);
        EXPECT_EQ(JourEnDate(social.Deb), QDate(2024, 1, 1));
        EXPECT_EQ(JourEnDate(social.Fin), QDate(2024, 12, 31));
        paie.DefinirMillesimePaie(2024);
        EXPECT_EQ(paie.MillesimePaie(), 2024);
        // Document names of payroll editions read the bounds of the open vintage's periods.
        ASSERT_TRUE(paie.BornesPeriodePaie);
        EXPECT_EQ(JourEnDate(paie.BornesPeriodePaie(1).Deb), QDate(2024, 1, 1));
        EXPECT_EQ(JourEnDate(paie.BornesPeriodePaie(12).Fin), QDate(2024, 12, 31));
        LibererDataModuleBDDPaie();
    }
    EXPECT_TRUE(CrochetsOuvertureCommuns().OuvrirCommunsPaie);
    EXPECT_TRUE(CrochetsGestion().TitrePaie);
    EXPECT_TRUE(CrochetsPaie().CreerGestJourFerie && CrochetsPaie().LibererObjetComDsn &&
                CrochetsPaie().CreerModuleInfosVariables);
    EXPECT_TRUE(CrochetsPaie().SynchroniserCaisses && CrochetsPaie().CopierBordereauDossier &&
                CrochetsPaie().VersionCaisseReference && CrochetsPaie().AjouterNouvellesLignesCaisse);
    EXPECT_TRUE(CrochetsPaie().MettreAJourReferences);
    {
        TJetStore s(commun);
        EXPECT_EQ(
            s.requete(QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION")).lignes.value(0).value(0).toInt(),
            version + 1);
    }
    // The program's error log, in the private temporary folder (closed by the program's end).
    const QString prive = RepertoireTemporairePrive();
    QString journal;
    for (const QString& nom : EntreesSelonMasque(prive, QStringLiteral("erreurs_*.rpt"), false))
        journal += AnsiVersUnicode(test::lireFichier(JoindreChemin(prive, nom)));
    EXPECT_FALSE(journal.contains(QStringLiteral("\"TTransfertRubrique\""))) << journal.toStdString();
    EXPECT_TRUE(
        journal.contains(QStringLiteral("TraitementCmdExec : Classe non trouvée \"%1\"").arg(inconnue)))
        << journal.toStdString();

    ViderReglagesEnvironnement();
    ContexteGestion() = {};
    AppliEnCours = 0;
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    AnnulerFinApplication();
}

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
    const bool loadBalancingConnexions = bool(TFormAProposDetailsConnexions().LireModeLoadBalancing);
    const auto* routeModule = CrochetsCopieWeb().Route.target<decltype(&RouteDuModuleCompta)>();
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
        {"ouverture du dossier du guide de révision",
         dossier.OuvrirDossierGuideRev && dossier.FermerDossierGuideRev},
        {"connexion du collaborateur", bool(environnement.ConnecterCollaborateurViaYAV)},
        {"compte système des serveurs", CompteSystemeServeursDefini()},
        {"module des communs pour la sécurité et les ouvertures", CreationModuleCommunsDefinie()},
        {"module comptable pour les ouvertures", CreationModuleComptaDefinie()},
        {"environnement central", bool(environnement.EnvironnementCentral)},
        {"mode accès client", bool(yav.ModeAccesClient)},
        {"cabinet lié au client central", bool(yav.CabinetLieYavClient)},
        {"répartition de charge lue par le détail des connexions", loadBalancingConnexions},
        {"service du portail", bool(yav.ParametrerServicePortail)},
        {"collaborateur connecté par le client central",
         yav.ConnexionCollaborateurViaYav && yav.ConnecterCollaborateurViaYav},
        {"choix et dialogue de la configuration",
         CrochetsCommun().ChoisirConfiguration && CrochetsCommun().ExecuterConfiguration},
        {"paramètres du cabinet", compta.ParametreCabinet != nullptr},
        {"racines de référence", compta.RacinesReference != nullptr},
        {"résultat de l'exercice", compta.ResultatAJour && compta.MemoriserResultat},
        {"ligne d'écriture courante", compta.PeriodeLigneCourante != nullptr},
        {"base web du dossier", compta.BaseWebDossier != nullptr},
        {"rattrapage de la base web à l'ouverture du dossier", bool(CrochetsCopieWeb().MiseANiveau)},
        {"fermeture de la base web du dossier", bool(CrochetsCopieWeb().Fermeture)},
        {"écritures du module comptable hors d'une route de la base web",
         routeModule && *routeModule == &RouteDuModuleCompta},
        {"mise à niveau de la base web par chaque route", NiveauDesRoutesWeb()},
        {"fonctions du client web", bool(CrochetsSecurite().FonctionsAccesClient)},
        {"mise à niveau de la base web du dossier", MiseAJourStructureComptaMySQLDefinie()},
        {"intégration des données web", IntegrationDonneesWebDefinie()},
        {"code cabinet GED forcé", ForcerCodeCabinetGedCrochet != nullptr},
        {"communs comptables connectés", bool(CrochetsGestion().CommunsComptaConnectes)},
        {"date de révision", bool(CrochetsGestion().DateRevision)},
        {"fenêtre de saisie analytique", CrochetsSaisieEcriture().SaisieAnalytique == &SaisieAnalytiqueLigne},
        {"création d'un compte sur la base web du dossier",
         CrochetsSaisieEcriture().AjouterCompteWeb == &AjouterCompteWeb},
        {"programme GED", bool(CrochetsConfiguration().ProgrammeGed)},
        {"installation de la GED",
         CrochetsConfiguration().RepertoireInstallationGed && CrochetsConfiguration().GedInstallee},
        {"choix du programme GED de l'environnement", bool(environnement.DefinirProgrammeGED)},
        {"dossier des états des feuilles", bool(environnement.RepertoireEtatsCharge)},
        {"nom de la base commune des états", bool(CrochetsCommun().NomBaseCommuneEtats)},
        // (an empty message is not written to the log)
        {"erreurs de la couche de données déjà journalisées", ErreurJournalisee(TZuvDALException(QString()))},
    };
    for (const auto& c : crochets)
        EXPECT_TRUE(c.installe) << c.nom;
    // The plaquette module reads a sheet's tax-form code through the sheet loader.
    {
        test::DossierTemporaire dossier;
        TEnregHeader entete;
        entete._Commentaires = QStringLiteral("2050");
        const QString etat = dossier.fichier(QStringLiteral("bilan.cde"));
        EcrireFichierCDE(etat, entete, {});
        EXPECT_EQ(DataModuleBDDPlaq().CodeEtatTDFC(etat), QStringLiteral("2050"));
        LibererDataModuleBDDPlaq();
    }
    // The environment file's choice reaches the configuration through the GED library.
    for (int programme : {2, 0}) {
        environnement.DefinirProgrammeGED(programme);
        EXPECT_EQ(ProgrammeGedEnCours(), programme);
    }
    U_UtilsGed::OublierCachesGed();
    // A client company's rights are the web user's functions the accounting module loaded: none
    // before they are loaded.
    {
        QStringList fonctions;
        TMemDataSet& t = DataModuleBDDCompta().kbmMemTableFonctionAccesClient();
        EXPECT_FALSE(CrochetsSecurite().FonctionsAccesClient(fonctions));
        t.CreerChamp(QStringLiteral("FONC_CODE"), ftString, 50);
        t.Open();
        EXPECT_FALSE(CrochetsSecurite().FonctionsAccesClient(fonctions));
        for (const char* code : {"TGED", "TSVG "}) {
            t.Append();
            t.FieldByName(QStringLiteral("FONC_CODE"))->SetAsString(QString::fromLatin1(code));
            t.Post();
        }
        ASSERT_TRUE(CrochetsSecurite().FonctionsAccesClient(fonctions));
        EXPECT_EQ(fonctions, (QStringList{QStringLiteral("TGED"), QStringLiteral("TSVG")}));
    }
    // Security and the openings create the data modules on first use through what the modules
    // installed; the program's stop frees them and clears it.
    EXPECT_EQ(&ModuleCommuns(), static_cast<TModuleCommuns*>(&DataModuleBDDCommun()));
    EXPECT_EQ(&ModuleCompta(), static_cast<TModuleCompta*>(&DataModuleBDDCompta()));
    // A payroll module left by the run is freed by the program's stop, before the bases it holds.
    DataModuleBDDPaie();
    ArreterProgrammeOmbrisel();
    EXPECT_FALSE(DataModuleBDDPaieCree());
    EXPECT_FALSE(ModuleCommunsCree() || ModuleComptaCree());
    EXPECT_FALSE(CreationModuleCommunsDefinie() || CreationModuleComptaDefinie());
    EXPECT_FALSE(CompteSystemeServeursDefini());
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    AnnulerFinApplication();
}
