// Upgrade steps that reset or flag data of a dossier's review base (D_REVISION), each through its
// own connection "DB_MAJ_D_REVISION" to the base in Param, and the step that adds the CO2
// depreciation ceilings to the firm's accounting commons (DB_C_COMPTA).
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

// Zeroes the fee-declaration detail amounts that come from entries (LE_CODE or HLE_CODE set) of
// the third parties booked on an expense account (class 6) of the dossier's D_COMPTA, unless
// their DAS2 row is marked "C". One transactional block: a failure leaves every amount as it was.
class TMajReinitCpt6DAS2 : public TExecuterDB {
public:
    void Executer() override;
};

// Zeroes the group turnover amounts of the previous years that the closing year of the dossier's
// current exercise (DOSSIER in DB_C_COMMUN) no longer covers: none up to 2015, N1 from 2016, N2
// from 2017 and N3 from 2018.
class TMajCVAEInitMtGroupe : public TExecuter {
public:
    void Executer() override;
};

// Flags as WLTP the private cars and vans first registered from 1 January 2020.
class TMajTVS2020 : public TExecuterDB {
public:
    void Executer() override;
};

// Adds to PLAFOND_CO2 of DB_C_COMPTA each ceiling of 2017 to 2021 it does not hold yet (date,
// threshold and amount compared); rows already there are never changed.
class TMajPlafond : public TExecuterDB {
public:
    void Executer() override;
};

struct TPlafondCO2 {
    int Millesime;
    int TauxCO2;
    int Montant;
};
// The ceilings TMajPlafond adds, in their order; each applies from 1 January of its vintage.
extern const TPlafondCO2 PlafondsCO2[20];
