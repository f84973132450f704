// The amounts' settings of the process (NbDecimalesMonnaie and LimitePourcentage of U_UtilsDivers):
// set by the program's start-up, and by the test programs' main with the same routine.
#pragma once
#include "platform/Monnaie.h"

// 2 currency decimals, percentages up to 1000.
void InitialiserReglagesMonnaie();
// An amount rounded to the currency's decimals (NbDecimalesMonnaie), halves away from zero.
Monnaie ArrondiMonnaie(Monnaie m);
