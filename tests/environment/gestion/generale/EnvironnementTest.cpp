/*
 * Exercises the loading of the environment settings from each source: a configuration file named
 * on the command line, an enciphered file, the registry with its SQL file, and the central client.
 * A test prepares one source in a temporary folder, the registry or the hooks, calls the loader,
 * then reads the global settings it filled. Those settings, the command line and AppliEnCours are
 * shared by the whole process, so the fixture clears them before and after each test.
 */
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_DialogueYavClientType.h"
#include "foundation/fenetres/U_AideEnLigne.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "tests/support/Dossiers.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/RegistreTemporaire.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <gtest/gtest.h>

namespace {

class Environnement : public ::testing::Test {
protected:
    void SetUp() override {
        CollecterLigneDeCommande({});
        ViderReglagesEnvironnement();
        AppliEnCours = 0;
    }
    void TearDown() override {
        ViderReglagesEnvironnement();
        CollecterLigneDeCommande({});
        AppliEnCours = 0;
    }
    static void registreRep(const QString& nom, const QString& valeur) {
        ASSERT_TRUE(EcrireRegistreIni(
            HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\Global\\Repertoires"), nom, valeur));
    }
    test::DossierTemporaire dossier;
    test::RegistreTemporaire registre;
    test::GardeCrochets<TCrochetsEnvironnement> crochets{CrochetsEnvironnement(), test::vides};
};

} // namespace

TEST(CheminsRelatifs, RegleDuDossierDuProgramme) {
    const QString prog = QCoreApplication::applicationDirPath();
    const QString parent = QFileInfo(prog).absolutePath();
    // Windows separators are accepted and come out as forward slashes.
    EXPECT_EQ(ResoudreCheminRelatif(QStringLiteral(".\\Dossiers")), prog + QStringLiteral("/Dossiers"));
    EXPECT_EQ(ResoudreCheminRelatif(QStringLiteral("../Dossiers")), parent + QStringLiteral("/Dossiers"));
    // A lone "." keeps a trailing slash while ".." gives the parent without one, so callers that
    // append a name must allow for both forms.
    EXPECT_EQ(ResoudreCheminRelatif(QStringLiteral(".")), prog + u'/');
    EXPECT_EQ(ResoudreCheminRelatif(QStringLiteral("..")), parent);
    // Only paths starting with a dot are resolved; a bare name, like an empty one, comes back
    // unchanged.
    EXPECT_EQ(ResoudreCheminRelatif(QStringLiteral("Dossiers")), QStringLiteral("Dossiers"));
    EXPECT_EQ(ResoudreCheminRelatif(QString()), QString());
}

TEST_F(Environnement, FichierEnClairNommeSurLaLigneDeCommande) {
    // The spaces around the first path and the CRLF endings are part of the test: the values must
    // come out trimmed.
    const QString f = dossier.ecrire(
        QStringLiteral("firme.cfg"),
        "RepCommun= /srv/communs \r\nRepCompta=/srv/compta\r\nAdrSrvDonnees=https://h/x?cnx=ABC\r\n"
        "ProgGED=aucun\r\nAcces=dastel\r\n");
    CollecterLigneDeCommande({QStringLiteral("/FICHIERCONFIG=") + f, QStringLiteral("/UUID=U1")});
    // Starts at -1 so that the 0 expected for "aucun" can only have come from the hook.
    int ged = -1;
    // A lambda without captures can still use a static variable, so this pointer gives the hook a
    // way to the local ged.
    static int* gedVu;
    gedVu = &ged;
    CrochetsEnvironnement().DefinirProgrammeGED = [](int g) { *gedVu = g; };
    ChargerParametrageCommun();
    EXPECT_EQ(RepCommun, QStringLiteral("/srv/communs"));
    EXPECT_EQ(RepCompta, QStringLiteral("/srv/compta"));
    EXPECT_EQ(ged, 0);
    EXPECT_TRUE(AccesDastel);
    EXPECT_FALSE(RepTemporaire.isEmpty()); // the system temporary folder
    // The cnx parameter in the server address becomes readable as if it had been given on the
    // command line.
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CNX="), u'=', u' '), QStringLiteral("ABC"));
    // In the other direction, the UUID from the command line is appended to the address, with "&"
    // because it already has a query.
    EXPECT_EQ(AdrSrvDonnees, QStringLiteral("https://h/x?cnx=ABC&UUID=U1"));
    EXPECT_EQ(AdrSrvDossiers, AdrSrvDonnees); // only the commons server given
}

// The help objects are made on the program folder's files when they are there.
TEST_F(Environnement, AidesDuDossierDuProgramme) {
    dossier.ecrire(QStringLiteral("JOXAide.cor"), "FicheClients=x;clients.htm\r\n");
    dossier.ecrire(QStringLiteral("JOXAide.ctx"), "#EDITNOM\r\nLe nom du client.\r\n");
    // RepProgramme directs the search for the two help files to the temporary folder instead of
    // the real program folder.
    const QString f = dossier.ecrire(QStringLiteral("firme.cfg"),
                                     (QStringLiteral("RepProgramme=") + dossier.chemin()).toUtf8());
    CollecterLigneDeCommande({QStringLiteral("/FICHIERCONFIG=") + f});
    // Declared before the load, so the global help objects are released even when an ASSERT leaves
    // the test early.
    const auto liberer = qScopeGuard(LibererAidesGlobales);
    ChargerParametrageCommun();
    ASSERT_NE(AideEnLigneGlobale, nullptr);
    EXPECT_EQ(AideEnLigneGlobale->Fichier(), dossier.chemin() + QStringLiteral("/JOXAide.cor"));
    EXPECT_TRUE(AideEnLigneGlobale->AideDispo());
    ASSERT_NE(AideContextuelleGlobale, nullptr);
    EXPECT_EQ(AideContextuelleGlobale->Texte(QStringLiteral("EDITNOM")), QStringLiteral("Le nom du client."));
}

TEST_F(Environnement, FichierAutoConfigChiffreLigneParLigne) {
    InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("j.rpt"), true);
    // One enciphered line and one plain line in the same file: read as an enciphered file, only
    // the first may count.
    const QByteArray contenu =
        (CryptageAES::Encrypter(CleFichierAutoConfig(), QStringLiteral("RepCompta=/srv/a")) +
         QStringLiteral("\r\nRepEtat=/non/chiffre\r\n"))
            .toLatin1();
    LireFichierConfiguration(dossier.ecrire(QStringLiteral("autoconfig.zuv"), contenu));
    EXPECT_EQ(RepCompta, QStringLiteral("/srv/a"));
    EXPECT_TRUE(RepEtat.isEmpty()); // a line that does not decipher is never used
    FermerFichierErreurs();
    // Under another name the same lines are read as plain text.
    ViderReglagesEnvironnement();
    // The file name decides how lines are read. With the same bytes under this name the results
    // are reversed: RepEtat is taken, and the enciphered line sets nothing.
    LireFichierConfiguration(dossier.ecrire(QStringLiteral("autre.cfg"), contenu));
    EXPECT_EQ(RepEtat, QStringLiteral("/non/chiffre"));
    EXPECT_TRUE(RepCompta.isEmpty());
}

TEST_F(Environnement, RegistreEtEnvironnementSQL) {
    registreRep(QStringLiteral("Libelle"), QStringLiteral("Cabinet"));
    registreRep(QStringLiteral("WinCommun"), dossier.chemin());
    // Only the path is registered; the folder is not made here, so its existence later tells
    // whether the loader created it.
    registreRep(QStringLiteral("WinCompta"), dossier.chemin() + QStringLiteral("/compta"));
    // This file lies in the commons folder named by WinCommun. It gives the commons server alone,
    // and the dossiers' address takes the same value.
    dossier.ecrire(QStringLiteral("EnvironnementSQL.zuv"), "WinAdrSrvDonnees=srv-communs:3306\r\n");
    EXPECT_TRUE(ConfigurationRegistreExiste());
    ChargerParametrageCommun();
    EXPECT_EQ(LibelleEnvironnement, QStringLiteral("Cabinet"));
    EXPECT_EQ(AdrSrvDonnees, QStringLiteral("srv-communs:3306"));
    EXPECT_EQ(AdrSrvDossiers, QStringLiteral("srv-communs:3306"));
    // Folders are not created when the commons are on a server.
    EXPECT_FALSE(QFileInfo::exists(dossier.chemin() + QStringLiteral("/compta")));

    // A payroll-only run takes no server address.
    ViderReglagesEnvironnement();
    AppliEnCours = aPaie;
    ChargerParametrageCommun();
    EXPECT_TRUE(AdrSrvDonnees.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dossier.chemin() + QStringLiteral("/compta"))); // commons in files: created
}

TEST_F(Environnement, EnvironnementCentral) {
    // The central route is set up with four things: a server, a base, a /CONFIG number and a
    // connection hook that returns true.
    YavClientSQLServeur = QStringLiteral("central:3306");
    YavClientSqlBase = QStringLiteral("yav");
    CollecterLigneDeCommande({QStringLiteral("/CONFIG:3")});
    // Static so that the captureless hook below can write to it.
    static QString numeroDemande;
    CrochetsEnvironnement().ConnecterCollaborateurViaYAV = [] { return true; };
    CrochetsEnvironnement().EnvironnementCentral = [](const QString& n) -> std::optional<TZuvEnvironnement> {
        numeroDemande = n;
        TZuvEnvironnement e;
        e.JsonConfig = QStringLiteral("{}");
        e.Libelle = QStringLiteral("Central");
        e.WinCompta = QStringLiteral("/central/compta");
        e.SrvSQLCommuns = QStringLiteral("srv:3307");
        e.VerifierMiseAJour = QStringLiteral("0");
        return e;
    };
    ChargerParametrageCommun();
    // The number after /CONFIG: reaches the hook as text.
    EXPECT_EQ(numeroDemande, QStringLiteral("3"));
    EXPECT_EQ(LibelleEnvironnement, QStringLiteral("Central"));
    EXPECT_EQ(RepCompta, QStringLiteral("/central/compta"));
    // The central record gives only a commons server, and the dossiers use it too, as with the
    // other sources.
    EXPECT_EQ(AdrSrvDossiers, QStringLiteral("srv:3307"));
}
