// The program's start-up: the print unit starts after the foundation (its printer is the
// process's current one, the foundation's PDF password hook reaches its default PDF target, the
// preview targets exist, database windows reach the report preview, text lists print through the
// text-list reports, the review notes have their window caller) and stops with the program.
#include "data/fenetres/U_PrevisuFiche.h"
#include "editions/cde/U_IntegrationQR.h"
#include "editions/impression/U_MoteurImpression.h"
#include "editions/impression/U_PrinterPrevu.h"
#include "editions/rtf/U_AppelEditeurDestNote.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/ouverture/U_OuvrirCabinet.h"
#include "foundation/noyau/U_ImpressionTexte.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/Plateforme.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Macros.h"
#include "tests/support/Programme.h"
#include "verification/U_ProgrammeOmbrisel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

class TEtatDuProgramme : public TIntegrationQR {
    Q_OBJECT
public:
    using TIntegrationQR::TIntegrationQR;
    ::QuickRep* QuickRep() override { return nullptr; }
    void Preparer() override {}
};

TEST(DemarrageProgramme, LImpressionDemarreApresLaFondationEtSArreteAvecLeProgramme) {
    test::DossierTemporaire dossier;
    generateur::TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.nbDossiers = 1;
    const generateur::TCabinetGenere cabinet = generateur::GenererCabinet(options);

    // Without "/CABINET=" the firm and collaborator window comes: the state of the started
    // program is looked at there, and the refusal ends the program (with a failure status: the
    // firm was not opened).
    bool vu = false;
    QPointer<TIntegrationQR> etat;
    CrochetsOuvrirCabinet().ChoixCabinetCollaborateur = [&](QString&, QString&) {
        vu = true;
        // A report object the program registers belongs to the process-wide list.
        etat = new TEtatDuProgramme(QStringLiteral("Etat du programme"), true);
        EXPECT_EQ(ListeIntegrationQR().TrouverIQR(QStringLiteral("TEtatDuProgramme")), etat.data());
        EXPECT_TRUE(ImpressionDemarree());
        TImprimanteSysteme* courante = DefinirImprimanteCourante(nullptr);
        EXPECT_EQ(courante, static_cast<TImprimanteSysteme*>(&Imprimante()));
        DefinirImprimanteCourante(courante);
        EXPECT_EQ(&WrapperImpression(), static_cast<TWPPrinterWrapper*>(&SpecialPrinterWrapper()));
        EXPECT_EQ(ImprimantePDF(nullptr).Filename, RepTempSysteme + QStringLiteral("defaut.pdf"));
        // The foundation's default password was there before the target was made.
        EXPECT_FALSE(ImprimantePDF(nullptr).Options.MotDePasseProprietaire.isEmpty());
        EXPECT_TRUE(bool(CrochetsPDF().MotDePasseChange));
        // The two preview targets: the shown one and the silent one.
        EXPECT_NE(&PrinterPrevu(), &PrinterPrevuNeant());
        EXPECT_EQ(PrinterPrevu().Status(), mpReady);
        // Database windows preview their reports through the editions' preview window.
        EXPECT_TRUE(bool(FabriquePrevisuFiche()));
        // Error lists and the other text lists print through the editions' text-list reports.
        EXPECT_TRUE(ImpressionTexteDisponible());
        // The review notes open through the editions' window caller.
        EXPECT_NE(AppelEditeurDestNote(), nullptr);
        return false;
    };
    TInterceptionMessages boites;
    test::GardeFouFenetres gardeFou;
    EXPECT_EQ(ExecuterProgrammeOmbrisel({QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration}),
              1);
    EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer";
    EXPECT_TRUE(vu);
    EXPECT_FALSE(ImpressionDemarree());
    EXPECT_FALSE(bool(CrochetsPDF().MotDePasseChange));
    EXPECT_THROW(PrinterPrevu(), EMoteurImpression);
    EXPECT_FALSE(ImpressionTexteDisponible());
    EXPECT_EQ(AppelEditeurDestNote(), nullptr);
    EXPECT_TRUE(etat.isNull());
    EXPECT_EQ(ListeIntegrationQR().Count(), 0);

    LibererDataModuleBDDCommun();
    test::OublierProgramme();
}

} // namespace

#include "ImpressionAuDemarrageTest.moc"
