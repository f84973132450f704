// Upgrade steps of the word lists of MIRF in the firm's accounting commons: their first loading
// from the files "MIRF_<type>" of the program folder, and their copy to the firm's web base.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"

// The word types, in the order they are loaded.
extern const char* const TypesMirf[7];

// Loads, into an empty MIRF of DB_C_COMPTA, the words of each type's file (Windows-1252, found
// without regard to case, its lines sorted without regard to case); a word already there for its
// type is not added twice, a missing file is passed over. A MIRF holding any row is left alone.
// The files are those of the program folder (RepProgramme): without it nothing is read and one
// line is logged.
class TMajMirf : public TExecuterDB {
public:
    void Executer() override;
};

// Rebuilds the web base's table mirf from MIRF of the base being upgraded, for a firm tied to the
// central database.
class TMajMirfMySQL : public TExecuterDB {
public:
    void Executer() override;
};
