// Registration of the editions library at the program's start-up: the print engine with its
// preview targets, the sheet loader and utilities, the database windows' report preview and the
// review notes' window caller.
#pragma once
#include "platform/rendu/Impression.h"

#include <memory>

// Start-up of the editions (counted: the first call works). Runs after the foundation's
// start-up: installs the database windows' report preview, the sheet utilities' and the sheet
// loader's hooks, makes the review notes' window caller, then starts the print engine (over
// Peripherique, or the system's printers) and gives it the shown and the silent preview target.
void DemarrerImpression(std::unique_ptr<TPeripheriqueImpression> Peripherique = nullptr);
// Shut-down (the last call works): frees the notes' caller with its windows and the registered
// report objects, removes the sheet hooks, stops the print engine and frees the preview targets.
void ArreterImpression();
