// The test's own registry: an empty temporary folder that holds both root files (through
// OMBRISEL_REGISTRE) while the object lives, removed with it; the registry the test program had
// before is back afterwards. The folder serves the test's other files too.
//
//   test::RegistreTemporaire registre;                  // as a fixture's member or a test's local
//   EcrireRegistreIni(HKEY_CURRENT_USER, ...);          // lands in registre.chemin()
#pragma once
#include "tests/support/Dossiers.h"
#include "tests/support/VariableEnvironnement.h"

#include <QtCore/QFile>

namespace test {

class RegistreTemporaire : public DossierTemporaire {
public:
    RegistreTemporaire() : variable_("OMBRISEL_REGISTRE", QFile::encodeName(chemin())) {}

private:
    VariableEnvironnement variable_;
};

} // namespace test
