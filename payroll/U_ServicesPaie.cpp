#include "payroll/U_ServicesPaie.h"

namespace {
std::unique_ptr<TModuleInfosVariables> infosVariables;
}

QString TModuleInfosVariables::TrouverBDDRubrique(int RubCode) {
    return EstRubriquePerso(RubCode) ? QStringLiteral("DB_C_PAIE") : QStringLiteral("DB_C_PAIECD");
}

TCrochetsPaie& CrochetsPaie() {
    static TCrochetsPaie crochets;
    return crochets;
}

TModuleInfosVariables* ModuleInfosVariables() {
    return infosVariables.get();
}

TModuleInfosVariables& ObtenirModuleInfosVariables() {
    if (!infosVariables) {
        const auto& creer = CrochetsPaie().CreerModuleInfosVariables;
        infosVariables = creer ? creer() : std::make_unique<TModuleInfosVariables>();
    }
    return *infosVariables;
}

void LibererModuleInfosVariables() {
    infosVariables.reset();
}
