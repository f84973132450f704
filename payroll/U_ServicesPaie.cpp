/*
 * Holds the process-wide table of payroll hooks and the one variables cache, built by the
 * installed maker on first request and again on the next request after a release.
 */
#include "payroll/U_ServicesPaie.h"

#include "data/U_NomsBases.h"

namespace {
std::unique_ptr<TCacheRubriquesPaie> infosVariables;
}

QString TCacheRubriquesPaie::TrouverBDDRubrique(int RubCode) {
    return EstRubriquePerso(RubCode) ? kCPaie : kCPaieCD;
}

TCrochetsPaie& CrochetsPaie() {
    static TCrochetsPaie crochets;
    return crochets;
}

TCacheRubriquesPaie* ModuleInfosVariables() {
    return infosVariables.get();
}

TCacheRubriquesPaie& ObtenirModuleInfosVariables() {
    if (!infosVariables) {
        // A maker installed once the cache exists has no effect until that cache is released.
        const auto& creer = CrochetsPaie().CreerModuleInfosVariables;
        infosVariables = creer ? creer() : std::make_unique<TCacheRubriquesPaie>();
    }
    return *infosVariables;
}

void LibererModuleInfosVariables() {
    infosVariables.reset();
}
