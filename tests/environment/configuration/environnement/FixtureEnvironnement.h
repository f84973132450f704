// Shared fixture: the central client double installed, a private registry, a clean command line
// and settings, the error log in a temporary folder, no hook installed.
#pragma once
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/configuration/U_Environnement.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "tests/support/Dossiers.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/RegistreTemporaire.h"

#include <gtest/gtest.h>
#include <memory>

// Gives each test the same starting point for process-wide state: singletons, command line,
// settings and management context are reset both before and after the test body. The members at
// the end are built before SetUp runs and destroyed after TearDown, so the temporary folder, the
// registry and the client double are still there during both resets. Tests put their data in
// through the helpers, then call code that reads the same globals. A derived fixture that
// overrides SetUp or TearDown has to call these versions too.
class FixtureEnvironnement : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("env.rpt"), true));
        ModeTrace = false;
        reinitialiser();
    }
    void TearDown() override {
        reinitialiser();
        FermerFichierErreurs();
    }
    void reinitialiser() {
        TEnvironnementZuv::LibererInstance();
        TZuvPaieYavClient::LibererInstance();
        TZuvWSVOVUzo::LiberationInstance();
        DefinirMotDePasseCollaborateurYav(nullptr);
        ReinitialiserEchecYavClientSignale();
        CollecterLigneDeCommande({});
        ViderReglagesEnvironnement();
        // Replaces the whole context at once, including the collaborator that
        // collaborateurCourant() stores in it.
        ContexteGestion() = TContexteGestion();
        AppliEnCours = 0;
    }
    static void ecrireRegistre(const QString& section, const QString& nom, const QString& valeur) {
        // ASSERT_TRUE returns from this helper only: a failed write marks the test as failed, but
        // the caller goes on.
        ASSERT_TRUE(EcrireRegistreIni(
            HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\Global\\") + section, nom, valeur));
    }
    // The collaborator "ADM" (password "secret") of the double, logged in as the current one.
    void collaborateurCourant() {
        yav->AjouterCollaborateur(QStringLiteral("ADM"), QStringLiteral("Admin"), QStringLiteral("secret"));
        ContexteGestion().Collaborateur = QStringLiteral("ADM");
        DefinirMotDePasseCollaborateurYav(
            [] { return CrypterMotDePasse(QStringLiteral("secret"), CleMotDePasse()); });
        YavClientSQLServeur = yav->Serveur;
        YavClientSqlBase = yav->Base;
    }

    test::DossierTemporaire dossier;
    test::RegistreTemporaire registre;
    std::shared_ptr<test::DoubleYavClient> yav = std::make_shared<test::DoubleYavClient>();
    // Takes the double as its argument, so yav must stay declared above it: members are built in
    // declaration order.
    test::InstallationYavClient installation{yav};
    test::GardeCrochets<TCrochetsYavClient> crochetsYav{CrochetsYavClient(), test::vides};
    test::GardeCrochets<TCrochetsEnvironnement> crochetsEnvironnement{CrochetsEnvironnement(), test::vides};
};
