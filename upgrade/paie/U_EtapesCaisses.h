// Upgrade steps of the payroll data that ties rubriques to the social funds and to the
// contribution returns: the fund lines of a dossier's establishments (LIGNE_CAISSE), its returns
// (BORDEREAUX), the URSSAF offices' new identities, the headcount declared to the URSSAF and the
// posting accounts of the returns (PARAM_OD_DUCS of the firm's commons). The reference lines of
// each fund type come from the firm's commons open in the application ("DB_C_PAIE"), the URSSAF
// offices from the reference commons ("DB_C_PAIECD").
#pragma once
#include "foundation/noyau/U_Executer.h"

// Rebuilds each establishment's lines of the fund type "#URS_ALSMO" from the commons; a failure for
// one establishment is logged and the next one follows.
class TMajRubCaisseALS_MO : public TExecuter {
public:
    void Executer() override;
};

// Adds to each establishment that has lines of a "#" fund type the commons' rubriques of that type
// it lacks, one error-log line per line added.
class TMajCaisseDossier : public TExecuter {
public:
    void Executer() override;
};

// From 2015, the returns of "#URS_ALSMO" go to "URSSAF" and its fund lines are deleted.
class TMajSupprAlsMo : public TExecuter {
public:
    void Executer() override;
};

// The 2011 conversion of the supplementary-pension and provident returns: G023 becomes H023 with a
// "MORNAY_RT" copy under G023, G025 gets a "DO_PREV" copy under H025, each with the fund lines of
// its new fund type; done once (an H023 or H025 return stops it).
class TMajMornayDossier : public TExecuter {
public:
    void Executer() override;
};

// After 2012, the URSSAF returns whose SIREN and NIC are an office's former SIRET take the office's
// new identity, label and address.
class TMajURSSAFDossier : public TExecuter {
public:
    void Executer() override;
};

// After 2012, the headcount at 31 December of the previous year, written where it is still NULL:
// counted on the base itself for a shifted payroll, else on the previous vintage's base (0 without).
class TMajEffectifURSSAF : public TExecuter {
public:
    void Executer() override;
};

// The commons' return-posting accounts left empty in pairs become "#" (no posting).
class TMajTrfComptable : public TExecuter {
public:
    void Executer() override;
};

// Creates the missing return-posting rows of the rubriques of both commons and sets the empty
// accounts of the posted ranges to "#".
class TMajParamOD : public TExecuter {
public:
    void Executer() override;
};
