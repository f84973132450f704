// Payroll item transfers named by older script blocks: kept registered so that the scripts naming
// them run without error; they do nothing.
#pragma once
#include "foundation/noyau/U_Executer.h"

class TTransfertRubrique : public TExecuter {
public:
    void Executer() override {}
};

class TTransfertRubriqueC_PAIE : public TExecuter {
public:
    void Executer() override {}
};
