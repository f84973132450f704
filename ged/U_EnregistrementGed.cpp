/*
 * Fills the hook slots of the configuration and of the environment loading with lambdas over
 * U_UtilsGed, so the GED program and folder are looked up when a hook runs, not at registration.
 */
#include "ged/U_EnregistrementGed.h"

#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/configuration/U_ConfigRep.h"
#include "ged/U_UtilsGed.h"

void EnregistrerGed() {
    TCrochetsConfiguration& configuration = CrochetsConfiguration();
    configuration.ProgrammeGed = [] { return int(U_UtilsGed::ObtenirProgrammeGed(false)); };
    configuration.RepertoireInstallationGed = [] { return U_UtilsGed::RepertoireInstallationGed(true); };
    configuration.GedInstallee = [] { return U_UtilsGed::ProgrammeGedInstalle(); };
    CrochetsEnvironnement().DefinirProgrammeGED = [](int valeur) {
        U_UtilsGed::DefinirProgrammeGed(quint8(valeur));
    };
}
