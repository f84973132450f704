// The short background sends of the dossier's web mirror (EnvoyerSurBaseWebEnArrierePlan of
// U_EcrituresWeb: the line order an entry save sends): the accounting data module waits for them
// before it closes the mirror (FermerDossierMySQL), the writer before its own transactions.
#pragma once

// Waits until every background send has ended.
void AttendreTachesMiroir();
