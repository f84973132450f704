// Collaborator and profile codes widened to ten characters in the firm's commons, inside a backup
// frame of its own: the base is copied beside itself (".savscript") and compacted, the old code
// columns are renamed "_4" and new ones of ten characters take their values, keys, indexes and
// cascading relations are rebuilt on them, the dossiers' security evolutions have their two
// profile codes widened where they stand, and the administrator's code becomes "ADMIN". Any
// failure puts the copy back and raises EErreurMajSecuCol10, which stops the upgrade. When the
// base's folder is not one a setting names (U_EtapeMiseAJour.h), no file is copied or compacted:
// the change is made in one transaction of the base, whole or not at all, and one line is logged.
// On a server the code columns (the evolutions' included) are widened to ten characters where
// they stand, then the rights check row and the administrator's code are written, through the
// engine's component; a failure there stops the upgrade too.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"

class TZuvDataBase;

class TMajSecuCol10 : public TExecuterDB {
public:
    void Executer() override;

private:
    void Modifier();
    void ElargirServeur();
    void ElargirEvolutions();
    void Administrateur(TZuvDataBase& base);
};
