#include "payroll/U_ServicesPaie.h"

namespace {
std::unique_ptr<TCacheRubriquesPaie> infosVariables;
}

QString TCacheRubriquesPaie::TrouverBDDRubrique(int RubCode) {
    return EstRubriquePerso(RubCode) ? QStringLiteral("DB_C_PAIE") : QStringLiteral("DB_C_PAIECD");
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
        const auto& creer = CrochetsPaie().CreerModuleInfosVariables;
        infosVariables = creer ? creer() : std::make_unique<TCacheRubriquesPaie>();
    }
    return *infosVariables;
}

void LibererModuleInfosVariables() {
    infosVariables.reset();
}
