// Upgrade steps of the payroll variables when a year's rules change: the flags of the variables
// (social flat-rate levy, the levy it replaces from 2012, CRDS, paid-leave rules), the point value
// of the establishments, the employee of the bonus rows, the seniority date in the establishment,
// and two obsolete statement models. The firm's commons hold their variables by year and month
// (VARIABLE "VAR_", VAR_CAISSE "VARC_" per fund); a dossier base by period.
#pragma once
#include "foundation/noyau/U_Executer.h"

// 2010: the January levy flag of a fixed dossier variable spreads to all its periods.
class TMAJForfaitSociale2010 : public TExecuter {
public:
    void Executer() override;
};

// 2011: the establishments' point value as variable 23 at establishment level, in each period
// that lacks it.
class TMajValeurPoint : public TExecuter {
public:
    void Executer() override;
};

// The paid-leave rules of the rubriques by their charge type ("1" tenth, "2" upkeep, "3" both),
// while no variable has either rule.
class TMAJCocheCP : public TExecuter {
public:
    void Executer() override;
};

// 2012: the paid-leave rules and element 8 of period 1 copied to the later periods.
class TMajcoche10emeMaintien : public TExecuter {
public:
    void Executer() override;
};

// After 2011, the dossier's levy flag becomes the social flat-rate levy.
class TMAJSupprTCPP_D_PAIE : public TExecuter {
public:
    void Executer() override;
};

// The commons' levy rows carried into January 2012, then the flag moved from 2012 on.
class TMAJSupprTCPP_C_PAIE : public TExecuter {
public:
    void Executer() override;
};

// After 2011, CRDS on the dossier's variables of the provident, mutual and supplementary-pension
// rubriques.
class TMajD_PAIE_CRDS2012 : public TExecuter {
public:
    void Executer() override;
};

// The commons' rows without CRDS of those rubriques carried into January 2012, then CRDS set from
// 2012 on.
class TMajC_PAIE_CRDS2012 : public TExecuter {
public:
    void Executer() override;
};

// The employee of each bonus row, from its activity (empty when the activity is gone).
class TMajBonification : public TExecuter {
public:
    void Executer() override;
};

// The seniority date in the establishment, where empty, from the employee's entry date.
class TMajDateAncienneteEtablissement : public TExecuter {
public:
    void Executer() override;
};

// Deletes the two former detail models of the final pay statement from RepEtat; without it,
// deletes nothing and logs one line.
class TMajSupFdpage : public TExecuter {
public:
    void Executer() override;
};
