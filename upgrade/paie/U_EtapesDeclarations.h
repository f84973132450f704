// Upgrade steps of the annual and monthly social declarations' data: the membership lists of the
// declarations generated in a payroll dossier base (D_PAIE<year>), their ties to the firm's record
// of generated declarations (GENERATION_DADSU of C_PAIE), and the conversions of activity,
// employee and period codes to newer code lists. Dossier bases are opened through the step's own
// "DB_MAJ_D_PAIE", the commons through "DB_MAJ_C_PAIE"; the firm's commons already open in the
// application are reached as "DB_C_PAIE".
#pragma once
#include "foundation/noyau/U_Executer.h"

class QString;

// Declarations without any member get every activity, establishment and fee recipient not
// excluded; the declaration meant for the dossier's amounts ("D") gives its code to every amount
// row; each declaration takes the firm's GENERATION_DADSU rows of its folder and vintage still
// marked -1 (nature "04") or -2 (other natures).
class TMajDadsCode : public TExecuter {
public:
    void Executer() override;
};

// Marks the firm's GENERATION_DADSU rows not yet tied to a dossier declaration: -1 for the natures
// other than "04", -2 for "04".
class TMajDADSCodeC_PAIE : public TExecuter {
public:
    void Executer() override;
};

// Deletes the fiscal and social lines of each declaration for the activities it does not count
// (their establishment or the activity itself is not a member).
class TMajNettoyageDFS : public TExecuter {
public:
    void Executer() override;
};

// Declarations without apprenticeship-tax rows get one per establishment, copied from it.
class TMajDadsTaxeEtab : public TExecuter {
public:
    void Executer() override;
};

// The dossier's activity codes completed to the newer declaration's lists, then the special
// situations converted in the period parameters, activity events and special situations.
class TMajN4DSV01X06D_PAIE : public TExecuter {
public:
    void Executer() override;
};

// The special situations converted in the firm's period parameters.
class TMajN4DSV01X06C_PAIE : public TExecuter {
public:
    void Executer() override;
};

// Activity status categories converted to the newer list.
class TMajStatutCategConv : public TExecuter {
public:
    void Executer() override;
};

// Activity codes moved to the monthly declaration's lists; done once, until SALARIE has SAL_ID_DSN.
class TMajDADSUDSN : public TExecuter {
public:
    void Executer() override;
};

struct TConversionCode {
    const char* Ancien;
    const char* Nouveau;
};
// The special-situation codes and their newer values, in the order they are applied.
extern const TConversionCode ConversionsSituationsParticulieres[44];
