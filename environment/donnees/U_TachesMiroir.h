// The short sends of other threads on the dossier's web mirror (the new line order of an entry's
// save, sent without keeping the save waiting). They share the mirror's connection: the accounting
// data module waits for them before it closes the mirror (FermerDossierMySQL), and so does a
// transaction of the mirror made on the GUI thread before it begins.
#pragma once

// Counts one send from its start to its end (from any thread).
class TTacheMiroir {
public:
    TTacheMiroir();
    ~TTacheMiroir();
    TTacheMiroir(const TTacheMiroir&) = delete;
    TTacheMiroir& operator=(const TTacheMiroir&) = delete;
};

// Waits until every send has ended.
void AttendreTachesMiroir();

// Whether the caller runs on the program's main thread (the one that waits for the others).
bool SurThreadPrincipal();
