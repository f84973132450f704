/*
 * The registry is built on first call, so registrations made during static initialisation find it
 * ready.
 */
#include "foundation/noyau/U_Executer.h"

TRegistreClasses<TExecuter>& ClassesExecuter() {
    static TRegistreClasses<TExecuter> registre;
    return registre;
}

std::unique_ptr<TExecuter> CreerExecuter(const QString& NomClasse) {
    return ClassesExecuter().Creer(NomClasse);
}
