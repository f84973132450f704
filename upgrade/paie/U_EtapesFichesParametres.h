// Upgrade steps of a payroll dossier base that convert between payroll periods and calendar
// months: the dates of the parameter-sheet evolutions, the base type of the parameter-sheet items
// copied to the payroll variables, the social flat-rate tax rate of 2017, the vintage and periods
// of the CICE details. Each step works on the base it is given through its own "DB_MAJ_D_PAIE",
// whichever vintage the payroll data module has open.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

#include <QtCore/QString>

// PAR_PAIE_DECAL of the first row of the parameter table of a logical base (false without a row).
bool PaieDecaleeBase(const QString& NomLogique);

// The month (of 2017) a period of 2017 falls in: period p, or in a shifted payroll 12 for period 1
// (or less) and p-1 for the others.
int MoisPeriode2017(int Periode, bool Decale);

// The dates of every parameter-sheet evolution from its periods: the first day of the month of
// its start period, and of its end period unless that is 0 (open end: the date 0).
class TMajDateGestionCaisses : public TExecuter {
public:
    void Executer() override;
};

// The start and end dates of the parameter-sheet evolutions moved to the first day of their month.
class TMajDatesContratsOC : public TExecuterDB {
public:
    void Executer() override;
};

// The base type of each parameter-sheet item copied to the activity's payroll variables ("P") of
// the periods its evolution covers.
class TMajTypeBase : public TExecuter {
public:
    void Executer() override;
};

// 2017 bases: the social flat-rate tax rate of the variables over the retirement and provident
// excess set on the evolution in force in the month of their last period, where none is set.
class TMajReintegrationExeFP : public TExecuter {
public:
    void Executer() override;
};

// The CICE details get the base's vintage where they have none; in a shifted payroll their periods
// move back by one month (period 1 becoming period 12 of the previous vintage), once.
class TMajCICE2018 : public TExecuter {
public:
    void Executer() override;
};
