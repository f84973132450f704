#include "foundation/noyau/mdTHEMES.h"

namespace {
bool g_charge = false;
}

void ChargerUxTheme() {
    // There is no theme library to load on this platform: the flag stays false and every entry
    // point stays absent.
    g_charge = false;
}

bool UxThemeCharge() {
    return g_charge;
}

// Needs the loaded library and a themed desktop, which this platform never has.
bool EstThemeXPActif() {
    return false;
}

void LibererUxTheme() {
    g_charge = false;
}
