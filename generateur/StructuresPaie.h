// The payroll families described: the payroll commons C_PAIECD (the maker's reference base) and
// C_PAIE (the firm's own), and a dossier's payroll base of one vintage D_PAIE.
#pragma once
#include "generateur/DescriptionBases.h"

#include <vector>

namespace generateur {

std::vector<TFamilleBase> FamillesPaie();

} // namespace generateur
