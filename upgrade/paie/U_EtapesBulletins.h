// Upgrade steps that rewrite computed payslip lines of a payroll dossier base, or the variables
// drawn from them, without recomputing the payslips: the split of two 2019 lines into their
// URSSAF and retirement parts, the COVID exemption lines of 2020 and the COVID months of 2021.
// Each works on the base it is given through its own "DB_MAJ_D_PAIE".
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"
#include "platform/Monnaie.h"

// Base × Taux / 100 to the ten-thousandth, ties to even, computed without loss.
Monnaie PourcentageMonnaie(Monnaie Base, Monnaie Taux);

// 2019: the contribution relief line 2561 keeps its URSSAF part and a line 2563 takes the
// retirement part (element 7 of line 7460); the apprentice exemption line 4995 likewise with a
// line 4997 (elements 1 and 3 of line 7461). The edit and the new line of a payslip go together.
class TMajSeparationLBVaresk2019 : public TExecuterDB {
public:
    void Executer() override;
};

// 2020: the COVID exemption lines 2999, 2998 and 2989 added, with minus the amounts of the computed
// items 7099, 7098 and 7089, to the payslips that have none of that item.
class TMajExoCovidEff2020 : public TExecuter {
public:
    void Executer() override;
};

// 2021: the first and last months (January to April) with an amount of item 7088 per establishment
// and period, stored in variable 2988; the establishments' COVID period settings cleared.
class TMajPerExoCovid2021 : public TExecuter {
public:
    void Executer() override;
};
