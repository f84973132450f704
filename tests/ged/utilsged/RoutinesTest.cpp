// The GED routines: the program choice from an environment file and from the registry, the
// install folder, the installation check, the filing plans, the archive flags, the right "TGED"
// and the learning of the filing plans.
#include "FixtureGed.h"
#include "environment/configuration/F_Configuration.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/configuration/U_ConfigRep.h"
#include "foundation/fenetres/F_Attente.h"
#include "ged/U_EnregistrementGed.h"
#include "platform/Registre.h"
#include "tests/environment/securite/FixtureSecurite.h"
#include "tests/support/GardeCrochets.h"
#include <QtWidgets/QLineEdit>

// The GED utilities' names are seen by this file's code alone: in a unity unit a directive at
// file scope would make them meet the client library's document classes in the headers that
// follow.
namespace test_routines {
using namespace U_UtilsGed;

namespace {

// The hooks of the GED library installed as the program's start-up installs them.
class CrochetsGed {
public:
    CrochetsGed() { EnregistrerGed(); }

private:
    test::GardeCrochets<TCrochetsConfiguration> configuration_{CrochetsConfiguration()};
    test::GardeCrochets<TCrochetsEnvironnement> environnement_{CrochetsEnvironnement()};
};

class RoutinesGed : public FixtureGed {};

// "ProgGED" of an environment file: the product line's GED when empty or named, none for
// "AUCUN"; an unknown value sets nothing and the configuration's reading, which asks the GED
// library again, answers without recursing.
TEST_F(RoutinesGed, ProgrammeDuFichierEnvironnement) {
    CrochetsGed crochets;
    const QString fichier = dossier.fichier(QStringLiteral("env.cfg"));
    AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + fichier);
    const struct {
        const char* valeur;
        int attendu;
    } cas[] = {{"GEDVANTOR", 2}, {"", 2}, {"aucun", 0}, {"XYZ", 0}};
    for (const auto& c : cas) {
        OublierCachesGed();
        dossier.ecrire(QStringLiteral("env.cfg"),
                       "RepTemporaire=" + temp.toUtf8() + "\r\nProgGED=" + c.valeur + "\r\n");
        LireFichierConfiguration(fichier);
        EXPECT_EQ(ObtenirProgrammeGed(false), c.attendu) << c.valeur;
        EXPECT_EQ(ProgrammeGedEnCours(), c.attendu) << c.valeur;
        // With a configuration file, asking to read again keeps the file's choice.
        EXPECT_EQ(ObtenirProgrammeGed(true), c.attendu) << c.valeur;
    }
}

TEST_F(RoutinesGed, ProgrammeDuRegistre) {
    CrochetsGed crochets;
    const QString cle = QStringLiteral("Software\\TILGO-DREMU\\Global\\Repertoires");
    auto ecrire = [&](const char* v) {
        Registre(HKEY_CURRENT_USER)
            .ecrireValeur(cle, TValeurRegistre::chaine(QStringLiteral("Programme GED"), QLatin1String(v)));
    };
    ecrire("2");
    EXPECT_EQ(ObtenirProgrammeGed(false), 2);
    ecrire("0");
    EXPECT_EQ(ObtenirProgrammeGed(false), 2); // cached
    EXPECT_EQ(ObtenirProgrammeGed(true), 0);
    // The client access always has the GED of the portal.
    CrochetsYavClient().ModeAccesClient = [] { return true; };
    EXPECT_EQ(ObtenirProgrammeGed(false), 2);
    Registre(HKEY_CURRENT_USER).supprimerCle(cle);
}

TEST_F(RoutinesGed, RepertoireDInstallation) {
    const struct {
        const char* nom;
        bool ini;
        const char* parametre;
        QString attendu;
    } cas[] = {
        {"ini", true, nullptr, bin},
        {"ini et paramètre", true, "/REPEXEGED=/opt/ged", QStringLiteral("/opt/ged")},
        {"paramètre sans ini", false, "/REPEXEGED=/opt/ged", QString()},
        {"ni l'un ni l'autre", false, nullptr, QString()},
    };
    for (const auto& c : cas) {
        QStringList arguments{QCoreApplication::applicationFilePath()};
        if (c.parametre)
            arguments << QString::fromUtf8(c.parametre);
        CollecterLigneDeCommande(arguments);
        if (c.ini)
            ecrireIni("[DOVIVADUZIR]\r\nREPEXE=" + bin.toUtf8() + "\r\n");
        else
            QFile::remove(dossier.fichier(QStringLiteral("data/DareduDarera/NYLVESKEL.INI")));
        EXPECT_EQ(RepertoireInstallationGed(true), c.attendu) << c.nom;
    }
    // Cached until asked again.
    ecrireIni("[DOVIVADUZIR]\r\nREPEXE=/ailleurs\r\n");
    EXPECT_EQ(RepertoireInstallationGed(false), QString());
    EXPECT_EQ(RepertoireInstallationGed(true), QStringLiteral("/ailleurs"));
}

TEST_F(RoutinesGed, VerificationDeLInstallation) {
    const QString absent = dossier.fichier(QStringLiteral("vide"));
    QDir().mkpath(absent);
    const struct {
        const char* nom;
        QByteArray ini;
        bool attendu;
        QString message;
    } cas[] = {
        {"installé", "[DOVIVADUZIR]\r\nREPEXE=" + bin.toUtf8() + "\r\n", true, {}},
        {"programme absent", "[DOVIVADUZIR]\r\nREPEXE=" + absent.toUtf8() + "\r\n", false,
         QStringLiteral("Le fichier exécutable de GedVantor est introuvable: \"%1/ZIRER.EXE\"\n"
                        "Veuillez vérifier l'installation de GedVantor.")
             .arg(absent)},
        {"dossier non défini", "[DOVIVADUZIR]\r\n", false,
         QStringLiteral("Le répertoire d'installation de GedVantor n'est pas défini.\n"
                        "Le fichier exécutable de GedVantor est introuvable: \"ZIRER.EXE\"\n"
                        "Veuillez vérifier l'installation de GedVantor.")},
    };
    for (const auto& c : cas) {
        ecrireIni(c.ini);
        boites.Vider();
        EXPECT_EQ(VerifierInstallationGed(), c.attendu) << c.nom;
        EXPECT_EQ(ProgrammeGedInstalle(), c.attendu) << c.nom;
        EXPECT_EQ(boites.Textes(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.nom;
    }
}

TEST_F(RoutinesGed, LibellesEtChoixDArchivage) {
    EXPECT_EQ(FormaterLibellePlanClassement(QStringLiteral("Racine\tClients\\Paie")),
              QStringLiteral("Racine->Clients->Paie"));
    EXPECT_EQ(FormaterLibellePlanClassement(QStringLiteral("a\\\\b\t")), QStringLiteral("a->->b->"));

    const struct {
        quint8 drapeaux;
        bool planAuto, auto_, autreDossier;
    } cas[] = {
        {0x30, false, true, false}, {0x10, false, true, false},  {0x20, true, false, false},
        {0x00, true, true, false},  {0x00, false, false, false}, {0x80, false, false, true},
        {0xA0, true, false, true},
    };
    for (const auto& c : cas) {
        const TChoixArchivage r = ChoixArchivage(c.drapeaux, c.planAuto);
        EXPECT_EQ(r.Auto, c.auto_) << int(c.drapeaux) << c.planAuto;
        EXPECT_EQ(r.DansAutreDossier, c.autreDossier) << int(c.drapeaux) << c.planAuto;
    }
}

// The configuration window shows the folder of the installation the client ini names.
TEST_F(RoutinesGed, FenetreDeConfiguration) {
    CrochetsGed crochets;
    TFormConfiguration form;
    form.show();
    auto* chemin = form.findChild<QLineEdit*>(QStringLiteral("EditGedVantorChemin"));
    ASSERT_TRUE(chemin);
    EXPECT_EQ(chemin->text(), bin);
    EXPECT_TRUE(GedInstallee());
    form.reject();
}

// On the generated firm: ALICE holds "TGED" (profile COMP), BOB does not (profile RIEN).
class RoutinesCabinet : public FixtureSecurite {
protected:
    void SetUp() override {
        FixtureSecurite::SetUp();
        OublierCachesGed();
    }
    void TearDown() override {
        OublierCachesGed();
        FixtureSecurite::TearDown();
    }
    void ouvrir(const QString& collaborateur) {
        TAttente attente;
        DataModuleBDDCommun().OuvrirCommunGeneral(QStringLiteral("A"), collaborateur, aCompta, &attente);
        ContexteGestion().Collaborateur = collaborateur;
        ContexteGestion().EnregDossier.DOS_CODE = QStringLiteral("0002");
    }
    QString plan(const QString& code) const {
        return valeur(
            QStringLiteral("SELECT ARBOGED_CH & '|' & ARBOGED_ID & '|' & PC_MODE_AUTO FROM PLAN_CLASSEMENT "
                           "WHERE FONC_CODE = ?"),
            {code});
    }
};

TEST_F(RoutinesCabinet, DroitTGEDEtProgramme) {
    const struct {
        const char* collaborateur;
        quint8 programme;
        bool attendu;
    } cas[] = {{"ALICE", 2, true}, {"BOB", 2, false}, {"ALICE", 0, false}};
    for (const auto& c : cas) {
        ouvrir(QString::fromLatin1(c.collaborateur));
        DefinirProgrammeGed(c.programme);
        EXPECT_EQ(GedUtilisable(), c.attendu) << c.collaborateur << int(c.programme);
    }
    // Without the right nothing is archived and nothing reaches the GED.
    ouvrir(QStringLiteral("BOB"));
    DefinirProgrammeGed(2);
    EXPECT_EQ(ArchiverDocumentsPlanClassement(QStringLiteral("TGED"), {QStringLiteral("/tmp/x.pdf;X")}, 0x10,
                                              tegN, -1, 0),
              -1);
    EXPECT_EQ(ArchiverDocumentsDansGED(QStringLiteral("TGED"), {QStringLiteral("/tmp/x.pdf;X")}, 0, 0), -1);
    EXPECT_FALSE(QFileInfo::exists(RepertoireTemporaireEffectif() + QStringLiteral("/Demande.xml")));
}

TEST_F(RoutinesCabinet, LecturePlanDeClassement) {
    ouvrir(QStringLiteral("ALICE"));
    executer(QStringLiteral("INSERT INTO PLAN_CLASSEMENT (FONC_CODE, ARBOGED_CH, ARBOGED_ID, PC_MODE_AUTO) "
                            "VALUES ('TSVG', 'Racine\tClients\\Sauvegardes', 14, TRUE)"));
    const struct {
        const char* code;
        const char* libelle;
        int id;
        bool modeAuto;
    } cas[] = {
        {"TGED", "Comptabilité", 1, false},
        {"TSVG", "Racine->Clients->Sauvegardes", 14, true},
        {"ABSE", "", -1, false},
        {"T\"'G", "", -1, false},
    };
    for (const auto& c : cas) {
        QString libelle = QStringLiteral("x");
        int id = 0;
        bool modeAuto = true;
        LirePlanClassement(QString::fromUtf8(c.code), libelle, id, modeAuto);
        EXPECT_EQ(libelle, QString::fromUtf8(c.libelle)) << c.code;
        EXPECT_EQ(id, c.id) << c.code;
        EXPECT_EQ(modeAuto, c.modeAuto) << c.code;
        EXPECT_EQ(ArbogedIdPlanClassement(QString::fromUtf8(c.code)), c.id) << c.code;
        EXPECT_EQ(ModeAutoPlanClassement(QString::fromUtf8(c.code)), c.modeAuto) << c.code;
    }
}

// A successful filing teaches the plan: a known function gets its row; the folder is learnt only
// when the firm learns automatically and the plan has no path yet.
TEST_F(RoutinesCabinet, ApprentissageDuPlan) {
    const struct {
        const char* nom;
        const char* code;
        bool apprentissage;
        const char* attendu;
    } cas[] = {
        {"fonction sans plan", "TSVG", false, "||0"},
        {"apprentissage", "TSVG", true, "Racine\tAppris|21|-1"},
        {"plan déjà rempli", "TGED", true, "Comptabilité|1|0"},
        {"fonction inconnue", "ZZZZ", true, "<aucune ligne>"},
    };
    for (const auto& c : cas) {
        executer(QStringLiteral("DELETE FROM PLAN_CLASSEMENT WHERE FONC_CODE <> 'TGED'"));
        executer(QStringLiteral("UPDATE CABINET SET CAB_GED_APPRENT_AUTO = ?"), {c.apprentissage});
        ouvrir(QStringLiteral("ALICE"));
        ApprendrePlanClassement(QString::fromLatin1(c.code), QStringLiteral("Racine\tAppris"), 21);
        EXPECT_EQ(plan(QString::fromLatin1(c.code)), QString::fromUtf8(c.attendu)) << c.nom;
        LibererDataModuleBDDCommun();
        DataModuleBDDCommun().InitialiserCommun();
    }
}

} // namespace

} // namespace test_routines
