#include "accounting/U_EnregistrementCompta.h"

#include "accounting/accounts/U_EditCompteRegles.h"
#include "environment/U_UtilsGestion.h"

void EnregistrerComptabilite() {
    // The themed dossier caption shows the review date of the open dossier.
    CrochetsGestion().DateRevision = &ObtenirDateRevision;
}
