// Short background tasks on the dossier's web mirror (the line order an entry save sends): each
// runs once in a thread of its own; a failure goes to the error log. The accounting data module
// waits for them before it closes the mirror (FermerDossierMySQL).
#pragma once
#include <functional>

void LancerTacheMiroir(std::function<void()> Tache);
// Waits until every task started by LancerTacheMiroir has ended.
void AttendreTachesMiroir();
