// Upgrade steps of the payroll data the collective agreements use: variable 33 of each activity
// (working hours per period, and the employer values of variable 2551 moved into it) in a dossier
// base, the rubrique lines and formulas that named variable 2551 in the firm's commons, the firm's
// copies of reference grids, and the seniority and age bounds of the grid lines.
#pragma once
#include "foundation/noyau/U_Executer.h"

// First and last payroll periods (1 to 12) of an activity's presence in a vintage, -1 for none.
// The vintage runs from 1 January to 31 December, or with a shifted payroll from 1 December of the
// year before to 30 November (period 1 is then December). Dates are day numbers, 0 for none: no
// leaving date means present to the end.
struct TPeriodesPresence {
    int Premiere = -1;
    int Derniere = -1;
    bool operator==(const TPeriodesPresence&) const = default;
};
TPeriodesPresence PeriodesPresence(int Millesime, bool Decale, double DateEntree, double DateSortie);

// Every activity gets variable 33 for its periods of the vintage (hours per month, or per hour),
// the employer base and rate of variable 2551 become amounts of variable 33, and the activities'
// pay type is set where empty ("20"/"21" from variable 2551, else "10"). Activities that already
// have variable 33 are left alone.
class TMajConvCollD_Paie : public TExecuter {
public:
    void Executer() override;
};

// Rubrique lines and formulas: element 4 of variable 2551 becomes element 6 of variable 33, and
// element 5 becomes element 3.
class TMajConvCollC_Paie : public TExecuter {
public:
    void Executer() override;
};

// The firm's grids that the reference commons now hold are deleted.
class TMajGrilleC_PAIE : public TExecuter {
public:
    void Executer() override;
};

// Once per commons: the numeric seniority-in-months and age bounds of the grid lines go down by
// one, and every grid is marked converted (GRI_TYPE_SORTIE 255).
class TMajLgnGrilleDesc1 : public TExecuter {
public:
    void Executer() override;
};
