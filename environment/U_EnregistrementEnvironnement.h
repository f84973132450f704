// The environment's start-up registration, called once from the program's start-up: the management
// layer's start-up, then what each room of the environment installs for the others (the firm's
// settings, security, the central client's firm link, the upgrade engine's components, the dossier
// bases' locations and the data modules).
#pragma once

// Runs the management layer's start-up (InitialiserUtilsGestion) and registers the environment's
// hooks and data modules.
void EnregistrerEnvironnement();
// Frees what EnregistrerEnvironnement made, the data modules first (while the data layer they use is
// still there), and ends with the management layer's finalisation.
void LibererEnvironnement();
