/*
 * Keeps track of the single commons module: its constructor registers the instance, its destructor
 * withdraws it, and the free functions reach it through one static holder. A creation function
 * must be installed before ModuleCommuns is called without a registered instance.
 */
#include "environment/securite/U_ModuleCommuns.h"

#include "data/U_ZuvTable.h"
#include "environment/gestion/U_InstanceModule.h"

namespace {

TInstanceModule<TModuleCommuns>& instanceCommuns() {
    static TInstanceModule<TModuleCommuns> i("module des communs non enregistré au démarrage");
    return i;
}

} // namespace

TModuleCommuns::TModuleCommuns() {
    instanceCommuns().Enregistrer(this);
}

TModuleCommuns::~TModuleCommuns() {
    instanceCommuns().Oublier(this);
}

TModuleCommuns& ModuleCommuns() {
    return instanceCommuns().Obtenir();
}

bool ModuleCommunsCree() {
    return instanceCommuns().Existe();
}

void DefinirCreationModuleCommuns(std::function<TModuleCommuns&()> creation) {
    instanceCommuns().Creation = std::move(creation);
}

bool CreationModuleCommunsDefinie() {
    return bool(instanceCommuns().Creation);
}
