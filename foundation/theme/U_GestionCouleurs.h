// The theme's colour table: twelve light/dark colour pairs and the twelve current colours
// CouleursCD that windows paint with.
#pragma once
#include "foundation/theme/U_StylesTheme.h"
#include <array>

// Current colours, indexed 1 to 12 (index 0 is not used); the light column until a dark style
// is applied.
extern std::array<TCouleur, 13> CouleursCD;

class TGestionCouleur {
public:
    // Row i (1 to 12) of the table.
    static TCouleur CouleurClaire(int i);
    static TCouleur CouleurSombre(int i);
    // The dark style is in force: the enabled style is "Compta_Sombre" or "Compta_Sombre_Menu"
    // (exact case); no other dark style counts.
    static bool StyleSombreEnVigueur();
    // Fills CouleursCD from the dark column when the dark style is in force, else from the light.
    static void AffecterCouleur();
    // Dark style in force: a light-column colour becomes its row's dark colour; otherwise a
    // dark-column colour becomes its row's light colour. Other colours are returned unchanged.
    static TCouleur AdapterCouleurTheme(TCouleur CouleurOrigine);
    // The colour is an entry of the column in force.
    static bool EstCouleurCD(TCouleur CouleurATester);
    // Emphasis colour of grid columns and fields that must stand out (the analytic windows'
    // search column and debit/credit fields): entry 3 of the current colours.
    static TCouleur CouleurMiseEnEvidence();
};
