// Registration of the GED library at the program's start-up: the configuration and the
// environment loading reach the GED program choice and its install folder through their hooks.
#pragma once

// Installs the hooks ProgrammeGed, RepertoireInstallationGed and GedInstallee of the
// configuration and DefinirProgrammeGED of the environment loading. Called once, before the firm
// opens.
void EnregistrerGed();
