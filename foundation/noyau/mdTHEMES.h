// The Windows visual-theme library of the XP-look controls. Linux has none: loading leaves the
// "loaded" flag false, so the XP-look controls always take their plain drawing.
#pragma once

// Run once by the library start-up (unless "/THEME-"): looks for the theme library.
void ChargerUxTheme();
// The theme library was loaded.
bool UxThemeCharge();
// XP themes are in force: the library is loaded, no style (or the system one) is enabled and the
// desktop is themed. Always false here.
bool EstThemeXPActif();
// Releases the library (end of the process).
void LibererUxTheme();
