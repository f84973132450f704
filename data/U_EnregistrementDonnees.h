// The data layer's start-up registration, called once from the program's start-up.
#pragma once

// Registers the engines built into the program (Jet store, MySQL, SQLite, the remote data service)
// and what the data layer provides to the layers below it: the macro script's SQL line and the key
// dialog of the database windows.
void EnregistrerCoucheDonnees();
