// Start-up registration of the accounting library: installs its routines into the hooks the lower
// layers offer. Called once by the program's start-up.
#pragma once

void EnregistrerComptabilite();
