// The amounts' settings of the process (NbDecimalesMonnaie and LimitePourcentage of U_UtilsDivers):
// set by the program's start-up, and by the test programs' main with the same routine.
#pragma once

// 2 currency decimals, percentages up to 1000.
void InitialiserReglagesMonnaie();
