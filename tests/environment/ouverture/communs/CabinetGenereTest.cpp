// A firm built by the demo firm generator opens through the commons opening, its dossier record
// loads, and its PDF protection follows the firm.
#include "data/U_EnregistrementDonnees.h"
#include "generateur/GenerateurCabinet.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvTable.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Plateforme.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Generates a firm in a temporary folder, then opens its commons as collaborator JD through the
// configuration file that the generator returns. The options filled in SetUp steer the generation
// and also supply expected values. The opening works on process-wide state, so SetUp keeps a copy
// of the management context and of the PDF password, and TearDown puts them back once the module
// is released. The dossier records are then loaded one after the other through the same open
// module.
class CabinetGenere : public ::testing::Test {
protected:
    void SetUp() override {
        EnregistrerCoucheDonnees();
        // The command line is cut down to the program path here and again in TearDown, so the
        // /FICHIERCONFIG parameter added by the test does not reach the next one.
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("cabinet.rpt"), true));
        contexte = ContexteGestion();
        motDePassePDF = MotDePassePDF;
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        // No firm password is set alongside this flag, which is why the test expects the default
        // password.
        options.protegerPdf = true;
        options.collaborateurs.push_back({QStringLiteral("JD"), QStringLiteral("jd"), QStringLiteral("ADMI"),
                                          QStringLiteral("Jean Dupont")});
    }
    void TearDown() override {
        // The module goes first, so nothing it does while closing can alter the globals after they
        // are restored below.
        LibererDataModuleBDDCommun();
        ViderReglagesEnvironnement();
        ContexteGestion() = contexte;
        MotDePassePDF = motDePassePDF;
        AppliEnCours = 0;
        FermerFichierErreurs();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        AnnulerFinApplication();
    }
    test::DossierTemporaire dossier;
    generateur::TOptionsCabinet options;
    TContexteGestion contexte;
    QString motDePassePDF;
};

TEST_F(CabinetGenere, OuvertParLOuvertureDesCommuns) {
    const generateur::TCabinetGenere c = generateur::GenererCabinet(options);
    // OuvrirCommunGeneral receives no path, so the configuration file has to be on the command
    // line before the opening.
    AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + c.fichierConfiguration);
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    TAttente attente;
    m.OuvrirCommunGeneral(c.codeCabinet, QStringLiteral("JD"), aCompta, &attente);

    EXPECT_TRUE(m.CommunValide);
    EXPECT_TRUE(m.DatabaseTEMP.Connected());
    EXPECT_EQ(m.EnregCabinet().CAB_CODE, c.codeCabinet);
    EXPECT_EQ(m.EnregCabinet().CAB_TYPE, u'E');
    EXPECT_EQ(m.EnregCabinet().CAB_RS, options.raisonSociale);
    // The fixture adds JD alone; the other collaborator counted comes with the generator or its
    // default options.
    EXPECT_EQ(m.NbCollaborateurs, 2);
    EXPECT_TRUE(m.TableDOSSIER->Active());
    EXPECT_EQ(m.TableDOSSIER_COLLABORATEUR_SECURITE->IndexName(), QStringLiteral("COL_CAB_DOS"));
    // The key is collaborator, firm, dossier. The empty third value looks for a right that names
    // no particular dossier.
    EXPECT_TRUE(m.kbmMemTableDOSSIER_COLLABORATEUR_SECURITE.FindKey(
        {QStringLiteral("JD"), c.codeCabinet, QString()}));
    EXPECT_GT(m.kbmMemTableFONCTION.RecordCount(), 0);
    EXPECT_EQ(m.kbmMemTableSECURITE_FONCTION.IndexName(), QStringLiteral("PrimaryKey"));
    // A protected firm without password of its own takes the installation's default.
    EXPECT_EQ(MotDePassePDF, MotDePassePDFParDefaut());

    // Each InitialiserDossier replaces the record of the previous dossier, without a reset in
    // between.
    for (const QString& code : c.codesDossiers) {
        SCOPED_TRACE(code.toStdString());
        m.InitialiserDossier(code);
        EXPECT_EQ(CodeDossierCourant(), code);
        EXPECT_GT(m.EnregDossier().DOS_FIN_EX0, m.EnregDossier().DOS_DEB_EX0);
        EXPECT_FALSE(m.EnregDossier().DOS_MON_EX0.isNull());
        // Compared with the table rather than a fixed number, because the count depends on the
        // plan of each generated dossier.
        EXPECT_EQ(m.NbRacineReference, m.kbmMemTableRACINE_REFERENCE.RecordCount());
    }
    m.ReinitialiserDossier();
    EXPECT_FALSE(DossierOuvert());
}

} // namespace
