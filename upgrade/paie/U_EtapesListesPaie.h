// Upgrade steps that align payroll reference lists with the maker's reference commons or with a
// change of the rules: the public holidays of the firm's commons and of a dossier base, the URSSAF
// and ASSEDIC labels of the contribution-return layout, pay item 2561 in the firm's pay plans, and
// the fund lines of the general retirement items of 2019 with the flag variable 7951.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

// Deletes the firm's active holidays that the reference commons hold as every-year holidays.
class TNettoyageJFPerso : public TExecuter {
public:
    void Executer() override;
};

// Deletes the dossier's dated holidays that fall on Easter Monday, Ascension Thursday or Whit
// Monday of their year (the calendar adds those itself); a day that is no date of its year ends
// the step.
class TNettoyageJFDossier : public TExecuter {
public:
    void Executer() override;
};

// Reloads the URSSAF and ASSEDIC rows of LIBELLE_DUCS of the firm's commons from the reference
// commons, in one transaction.
class TMajLibelleDUCS : public TExecuter {
public:
    void Executer() override;
};

// Adds pay item 2561 to the firm's pay plans that lack it.
class TMajVareskPerso : public TExecuterDB {
public:
    void Executer() override;
};

// 2019, when the 2018 base exists beside it: the general retirement items added to the funds of
// the establishments' single "R" return, and variable 7951 set when the rates of the 4400 series
// differ from those of the 4300 series.
class TMajFussionAA : public TExecuterDB {
public:
    void Executer() override;
};
