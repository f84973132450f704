#include "accounting/U_EnregistrementCompta.h"

#include "accounting/accounts/U_EditCompteRegles.h"
#include "accounting/entries/U_CreationTableBalArcEcritures.h"
#include "environment/gestion/U_UtilsGestion.h"

void EnregistrerComptabilite() {
    // The themed dossier caption shows the review date of the open dossier.
    CrochetsGestion().DateRevision = &ObtenirDateRevision;
    // The accounting data module rebuilds BALANCE with the entries' balance engine.
    DefinirCreationTableBalArc(&CreerMoteurBalanceEcritures);
}
