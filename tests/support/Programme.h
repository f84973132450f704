// What a run of the program leaves in the process (settings, opening hooks, management context,
// running application, command line, requested end), undone for the next test. Header only: the
// tests that run the program link the environment themselves.
#pragma once
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/ouverture/U_OuvrirCabinet.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "platform/Plateforme.h"

#include <QtCore/QCoreApplication>

namespace test {

inline void OublierProgramme() {
    ViderReglagesEnvironnement();
    CrochetsOuvrirCabinet() = {};
    ContexteGestion() = {};
    AppliEnCours = 0;
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    AnnulerFinApplication();
}

} // namespace test
