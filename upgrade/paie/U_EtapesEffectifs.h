// Upgrade steps of the figures and flags kept on a payroll dossier base's parameter row and
// establishments: the year-end URSSAF headcount of 2019, the payroll mass of January 2022 and the
// training and apprenticeship taxes each establishment is liable to. Each works on the base it is
// given through its own "DB_MAJ_D_PAIE".
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

// 2019, when the dossier has a 2018 base: the URSSAF headcount at 31 December set to -1 (to be
// computed again), at every run.
class TMajCalculEffectifMoyen : public TExecuterDB {
public:
    void Executer() override;
};

// 2022, when January is the last closed month of every establishment: the payroll mass of the
// first period (six pay items of the activities present on its first day, provided one of them
// is on a contract "04" or "05"; else 0).
class TMajMasseSalariale : public TExecuterDB {
public:
    void Executer() override;
};

// While no establishment is liable to all four taxes: every liability cleared, then set from the
// tax items (4920, 4921, 4922, 4945) of each establishment's payslips.
class TMajRadioBoxTaxeAssujettissement : public TExecuter {
public:
    void Executer() override;
};
