/*
 * Maps theme colours between their light and dark forms through one table of pairs, and keeps
 * CouleursCD as the working copy of the column in force. Activating a style does not touch that
 * copy, so AffecterCouleur has to run after each change of style. AdapterCouleurTheme and
 * EstCouleurCD ask for the active style at every call and can disagree with CouleursCD until then.
 */
#include "foundation/theme/U_GestionCouleurs.h"

namespace {

struct Paire {
    TCouleur clair, sombre;
};
// Row n, counted from 1, sits at index n - 1. No colour occurs twice within a column, so a search
// by colour finds one row at most. Rows 5 to 8 and row 10 hold the same value on both sides.
constexpr std::array<Paire, 12> kTable = {{{0xD7D7D7, 0x3E3E3E},
                                           {0xF2F2F2, 0x535353},
                                           {0x80FFFF, 0xFFDCB9},
                                           {0x8080FF, 0x8D80E4},
                                           {0xBFD3AD, 0xBFD3AD},
                                           {0xFFD3AD, 0xFFD3AD},
                                           {0xFFCCE3, 0xFFCCE3},
                                           {0x80AAFF, 0x80AAFF},
                                           {0xF6F6F6, 0x575757},
                                           {0x84F2FB, 0x84F2FB},
                                           {0xE8E8E8, 0x4B4B4B},
                                           {0xC8C8C8, 0x323232}}};

std::array<TCouleur, 13> colonneClaire() {
    std::array<TCouleur, 13> c{};
    for (size_t i = 0; i < kTable.size(); ++i)
        c[i + 1] = kTable[i].clair;
    return c;
}

} // namespace

std::array<TCouleur, 13> CouleursCD = colonneClaire();

TCouleur TGestionCouleur::CouleurClaire(int i) {
    return i >= 1 && i <= 12 ? kTable[size_t(i - 1)].clair : clNone;
}
TCouleur TGestionCouleur::CouleurSombre(int i) {
    return i >= 1 && i <= 12 ? kTable[size_t(i - 1)].sombre : clNone;
}

bool TGestionCouleur::StyleSombreEnVigueur() {
    const TStyleTheme* s = StyleActif();
    return s && (s->Nom == QStringLiteral("Compta_Sombre") || s->Nom == QStringLiteral("Compta_Sombre_Menu"));
}

void TGestionCouleur::AffecterCouleur() {
    const bool sombre = StyleSombreEnVigueur();
    for (size_t i = 0; i < kTable.size(); ++i)
        CouleursCD[i + 1] = sombre ? kTable[i].sombre : kTable[i].clair;
}

// Searches only the column opposite to the style in force. Under the dark style 0xF2F2F2 becomes
// 0x535353, and passing 0x535353 again returns it as it is, so repeated calls do no harm.
TCouleur TGestionCouleur::AdapterCouleurTheme(TCouleur CouleurOrigine) {
    const bool sombre = StyleSombreEnVigueur();
    for (const Paire& p : kTable) {
        if (sombre && p.clair == CouleurOrigine)
            return p.sombre;
        if (!sombre && p.sombre == CouleurOrigine)
            return p.clair;
    }
    return CouleurOrigine;
}

bool TGestionCouleur::EstCouleurCD(TCouleur CouleurATester) {
    const bool sombre = StyleSombreEnVigueur();
    for (const Paire& p : kTable)
        if ((sombre ? p.sombre : p.clair) == CouleurATester)
            return true;
    return false;
}

TCouleur TGestionCouleur::CouleurMiseEnEvidence() {
    return CouleursCD[3];
}
