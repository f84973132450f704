/*
 * Keeps track of the accounting module's instance: its constructor registers it, its destructor
 * withdraws it, and the free functions fetch it, test for it or set the function that creates it.
 */
#include "environment/ouverture/U_ModuleCompta.h"

#include "environment/gestion/U_InstanceModule.h"

namespace {

TInstanceModule<TModuleCompta>& instanceCompta() {
    // Built on the first call, so it is ready whichever static initialiser uses it first.
    static TInstanceModule<TModuleCompta> i("module comptable non enregistré au démarrage");
    return i;
}

} // namespace

TModuleCompta::TModuleCompta() {
    instanceCompta().Enregistrer(this);
}

TModuleCompta::~TModuleCompta() {
    instanceCompta().Oublier(this);
}

TModuleCompta& ModuleCompta() {
    return instanceCompta().Obtenir();
}

bool ModuleComptaCree() {
    return instanceCompta().Existe();
}

void DefinirCreationModuleCompta(std::function<TModuleCompta&()> creation) {
    instanceCompta().Creation = std::move(creation);
}

bool CreationModuleComptaDefinie() {
    return bool(instanceCompta().Creation);
}
