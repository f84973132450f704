/*
 * Sets global amount settings, whose decimal count is read again at each rounding.
 */
#include "foundation/noyau/U_ReglagesMonnaie.h"
#include "foundation/noyau/U_UtilsDivers.h"

void InitialiserReglagesMonnaie() {
    NbDecimalesMonnaie = 2;
    LimitePourcentage = 1000;
}

Monnaie ArrondiMonnaie(Monnaie m) {
    // With 2 decimals, 0.125 gives 0.13 and -0.125 gives -0.13.
    return m.arrondie(NbDecimalesMonnaie, Arrondi::AuPlusProcheLoinDeZero);
}
