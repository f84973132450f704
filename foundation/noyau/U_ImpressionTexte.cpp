/*
 * Keeps one process-wide text-printing callback and hands each text to it, or warns the user when
 * none is installed.
 */
#include "foundation/noyau/U_ImpressionTexte.h"

#include "foundation/noyau/U_Test.h"

namespace {
// Built on first call, so even another file's static initialiser finds the slot constructed.
TImprimeurTexte& imprimeur() {
    static TImprimeurTexte courant;
    return courant;
}
} // namespace

TImprimeurTexte DefinirImprimeurTexte(TImprimeurTexte Imprimeur) {
    // The move leaves the slot's content unspecified until the next assignment sets it.
    TImprimeurTexte precedent = std::move(imprimeur());
    imprimeur() = std::move(Imprimeur);
    return precedent;
}

bool ImpressionTexteDisponible() {
    return static_cast<bool>(imprimeur());
}

QString MessageImpressionIndisponible() {
    return QStringLiteral("L'impression n'est pas encore disponible dans cette version du programme.");
}

bool ImprimerTexte(const TTexteAImprimer& Texte) {
    if (!imprimeur()) {
        _MessageDlg(MessageImpressionIndisponible(), mtWarning, mbOK);
        return false;
    }
    // A copy, so that an implementation that replaces itself does not pull the rug.
    const TImprimeurTexte courant = imprimeur();
    courant(Texte);
    return true;
}
