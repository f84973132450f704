// The payroll registration made as the program's start-up makes it (the data module's vintage for
// the dossier opening, the rubriques' families read from the commons), for the tests that open a
// payroll dossier; the hooks it replaces are put back when the object goes.
#pragma once
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "payroll/U_EnregistrementPaie.h"
#include "payroll/U_ServicesPaie.h"
#include "tests/support/FixtureEtapesPaie.h"
#include "tests/support/GardeCrochets.h"
#include "upgrade/U_CatalogueEtapes.h"

class TEnregistrementPaieTest {
public:
    TEnregistrementPaieTest() { EnregistrerPaie(); }

private:
    test::GardeCrochets<TCrochetsPaie> crochetsPaie{CrochetsPaie()};
    test::GardeCrochets<TCrochetsBasesDossier> crochetsDossier{CrochetsBasesDossier()};
    test::GardeCrochets<TCrochetsOuvertureCommuns> crochetsCommuns{CrochetsOuvertureCommuns()};
    test::GardeCrochets<TCrochetsGestion> crochetsGestion{CrochetsGestion()};
};

// The payroll steps' firm with the payroll registered as at start-up and the steps registered, for
// the tests that open a payroll dossier beside the bases the steps upgrade.
class FixtureEtapesPaieEnregistree : public FixtureEtapesPaie {
protected:
    explicit FixtureEtapesPaieEnregistree(QList<int> millesimes) : FixtureEtapesPaie(std::move(millesimes)) {}
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
    }
    void TearDown() override {
        LibererModuleInfosVariables();
        FixtureEtapesPaie::TearDown();
    }

private:
    TEnregistrementPaieTest enregistrementPaie;
};
