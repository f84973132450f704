// Upgrade steps of a payroll dossier base's activities and employees: the contract start date of
// the activities (carried over from the activity a new one continues), the DSN identifiers copied
// from the previous vintage's base, the hardship rows tied to each activity of their employee, and
// the period parameters of the web payroll. The vintage these steps reason on is the upgraded
// base's own (the data module may have another vintage open while it upgrades an older one).
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

// The contract start date of the activities without one: the start date of the activity of the
// same employee, in an establishment of the same SIREN and NIC, that ended the day before (on this
// base, or on the previous vintage's for a 31 December), unless the new one started for reason
// "001" or "089" or the former one ended for an excluded reason; else its own entry date.
class TMajACT_DATE_DEB_CONTRAT : public TExecuter {
public:
    void Executer() override;
};

// The DSN identifiers of establishments, employees, activities, workplaces and returns, copied
// from the previous vintage's base where they are still 0.
class TMajID_DSN : public TExecuter {
public:
    void Executer() override;
};

// Each hardship row entered for an employee (activity 0) tied to the employee's activity, every
// further activity given its own row, and the rows dated from the activity.
class TMajPenibilite : public TExecuter {
public:
    void Executer() override;
};

// The active period parameters of the firm's commons and of the dossier added to the dossier's
// list for the web payroll.
class TMajMotifAbsTolvi : public TExecuterDB {
public:
    void Executer() override;
};
