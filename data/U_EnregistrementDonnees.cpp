/*
 * Hands the four engines and the data layer's hooks to the layers that use them, through
 * registration calls and function pointers.
 */
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/fenetres/F_AjoutEnreg.h"
#include "data/fenetres/U_FicheBDD.h"
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "foundation/noyau/U_Test.h"

void EnregistrerCoucheDonnees() {
    EnregistrerMoteurJet();
    EnregistrerMoteurMySQL();
    EnregistrerMoteurSQLite();
    EnregistrerMoteurWebService();
    DefinirExecuteurSQLMacro(ExecuterSQLMacroDonnees);
    DefinirSaisieCleAjout(SaisirCleAjoutEnreg);
    // The data layer's errors write themselves to the error log when made.
    CrochetErreurJournalisee() = [](const std::exception& e) {
        // The pointer cast gives null for other exceptions instead of throwing, and also accepts
        // classes derived from TZuvDALException.
        return dynamic_cast<const TZuvDALException*>(&e) != nullptr;
    };
}
