/*
 * Sets the shared monetary settings: two decimals, percentage limit 1000.
 */
#include "foundation/U_ReglagesMonnaie.h"
#include "foundation/U_UtilsDivers.h"

void InitialiserReglagesMonnaie() {
    NbDecimalesMonnaie = 2;
    LimitePourcentage = 1000;
}
