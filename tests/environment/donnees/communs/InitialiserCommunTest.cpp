// Connection of the commons of a firm on the Jet store: configuration file, temporary base,
// commons base, command-line parameters, and the configuration-number check.
#include "data/U_UtilsDiversRequetes.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/U_RelationsCommuns.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_Test.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/GardeCrochets.h"

#include <QtCore/QFileInfo>

namespace {

// Opens and closes the commons of a firm built on disk, with a C_COMMUN base and a configuration
// file named on the command line. Parameters are read by InitialiserCommun and Parametrer, so a
// test adds them first, calls the module, then checks connections, settings and files. The
// registry test throws away the configuration file's parameter to reach the numbered
// configurations. TearDown releases the module before it empties the settings the configuration
// loaded.
class Initialisation : public FixtureCommuns {
protected:
    void SetUp() override {
        FixtureCommuns::SetUp();
        repCommun = dossier.fichier(QStringLiteral("Commun"));
        QDir().mkpath(repCommun);
        test::creerBaseFamille(QStringLiteral("C_COMMUN"), repCommun + QStringLiteral("/C_COMMUN.MDB"))
            .executer(QStringLiteral("INSERT INTO VERSION (VER_NUM) VALUES (100)"));
        // RepTemporaire is written with the value the base fixture has just set, so loading the
        // configuration keeps the folder that `baseTemp` uses for the expected paths.
        config = dossier.ecrire(
            QStringLiteral("firme.cfg"),
            (QStringLiteral("RepCommun=%1\r\nRepTemporaire=%2\r\n").arg(repCommun, RepTemporaire)).toUtf8());
        AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + config);
    }
    void TearDown() override {
        // The base TearDown makes this call again, so releasing a module already released has to
        // be accepted.
        LibererDataModuleBDDCommun();
        // The private folder is held across the clearing of the settings and put back, so the base
        // TearDown starts from the same value as during the test.
        const QString temporaire = RepTemporaire;
        ViderReglagesEnvironnement();
        RepTemporaire = temporaire;
        FixtureCommuns::TearDown();
    }
    QString repCommun, config;
    // As a member, the guard is built before SetUp and destroyed after TearDown, so it covers the
    // release of the module too.
    test::GardeCrochets<TCrochetsCommun> crochets{CrochetsCommun(), test::vides};
};

TEST_F(Initialisation, CommunsSurLeStoreJet) {
    // The same value goes to two parameters to show that the change to upper case touches
    // "/DOSSIER=" and not "/AUTRE=".
    AjouterParametre(QStringLiteral("/DOSSIER=ab12"));
    AjouterParametre(QStringLiteral("/AUTRE=ab12"));
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    m.InitialiserCommun();
    EXPECT_EQ(RepCommun, repCommun);
    EXPECT_TRUE(m.DatabaseC_COMMUN.Connected());
    EXPECT_TRUE(m.DatabaseTEMP.Connected());
    // The private folder starts empty, so number 0 is free.
    EXPECT_EQ(m.ObtenirFicBaseTemp(), baseTemp(0));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/DOSSIER=")), QStringLiteral("AB12"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/AUTRE=")), QStringLiteral("ab12"));
    EXPECT_FALSE(m.ModeAccesClient);
    EXPECT_NE(dynamic_cast<TIntegritesC_COMMUN*>(m.DatabaseC_COMMUN.RelationsIntegrites()), nullptr);
    // The commons answer through their logical name.
    EXPECT_TRUE(TableExiste(QStringLiteral("DB_C_COMMUN"), QStringLiteral("UTILISATEUR")));
    // Asked before and after the insertion. The row is written through another store while the
    // module has the base open, so the second answer must come from a new reading and not from a
    // remembered result.
    EXPECT_FALSE(m.AdminExiste());
    TJetStore(repCommun + QStringLiteral("/C_COMMUN.MDB"))
        .executer(QStringLiteral("INSERT INTO COLLABORATEUR (COL_CODE) VALUES ('admin')"));
    EXPECT_TRUE(m.AdminExiste());
}

// "/URLIORDANE" turns the client-access mode on.
TEST_F(Initialisation, AccesClientParLaLigneDeCommande) {
    AjouterParametre(QStringLiteral("/URLIORDANE=https://portail"));
    // Parametrer alone settles the mode; no base has to be opened.
    DataModuleBDDCommun().Parametrer();
    EXPECT_TRUE(DataModuleBDDCommun().ModeAccesClient);
}

// With a registry configuration, a "/CONFIG:" that is not a number, or names no configuration,
// ends the program with its message.
TEST_F(Initialisation, NumeroDeConfiguration) {
    // Starts again from a bare command line, without the "/FICHIERCONFIG=" added by SetUp. That
    // also drops "/REPBASE=", which is why it is set again next.
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
    EcrireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\Global\\Repertoires"),
                      QStringLiteral("Libelle"), QStringLiteral("Cabinet"));
    struct Cas {
        const char* config;
        const char* message;
    };
    for (const Cas& c : {Cas{"/CONFIG:x", "Le numéro de configuration indiqué est incorrect (\"x\") !"},
                         Cas{"/CONFIG:7", "La configuration n°7 n'existe pas !!!"}}) {
        SCOPED_TRACE(c.config);
        // Clears the request left by the previous case, which would otherwise satisfy the last
        // check of this one.
        AnnulerFinApplication();
        // The prefix "/CONFIG:" is 8 characters long, so mid(8) keeps the value: "/CONFIG:x" gives
        // "x".
        ModifierParametre(QStringLiteral("/CONFIG:"), QString::fromUtf8(c.config).mid(8),
                          QStringLiteral(":"));
        TInterceptionMessages messages;
        EXPECT_THROW(DataModuleBDDCommun().Parametrer(), EAbort);
        EXPECT_EQ(messages.Textes(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(FinApplicationDemandee());
    }
    // The fixture's TearDown does not touch this registry entry, so the label is emptied here.
    EcrireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\Global\\Repertoires"),
                      QStringLiteral("Libelle"), QString());
}

} // namespace

namespace {

// Closing the commons removes the temporary base file, unless it is to be kept.
TEST_F(Initialisation, FermetureDesCommuns) {
    // The order matters: "/NONRAZTEMP" stays on the command line once added, so the round without
    // it comes first. The second round also shows that the commons can be opened again after a
    // close.
    for (const bool garder : {false, true}) {
        SCOPED_TRACE(garder);
        if (garder)
            AjouterParametre(QStringLiteral("/NONRAZTEMP"));
        TDataModuleBDDCommun& m = DataModuleBDDCommun();
        m.InitialiserCommun();
        // A value other than 0, so that the check after closing proves a reset.
        AppliEnCours = aCompta;
        // Kept before closing, because the module forgets the path in FermerCommun.
        const QString fichier = m.ObtenirFicBaseTemp();
        ASSERT_TRUE(QFileInfo::exists(fichier));
        m.FermerCommun();
        EXPECT_FALSE(m.DatabaseC_COMMUN.Connected());
        EXPECT_FALSE(m.DatabaseTEMP.Connected());
        // `garder` is itself the expected answer: the file is gone in the first round and still
        // there in the second.
        EXPECT_EQ(QFileInfo::exists(fichier), garder);
        EXPECT_EQ(AppliEnCours, 0);
        EXPECT_TRUE(m.ObtenirFicBaseTemp().isEmpty());
    }
}

} // namespace
