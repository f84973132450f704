#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/fenetres/F_AjoutEnreg.h"
#include "data/fenetres/U_FicheBDD.h"
#include "foundation/U_Test.h"

void EnregistrerCoucheDonnees() {
    EnregistrerMoteurJet();
    EnregistrerMoteurMySQL();
    EnregistrerMoteurSQLite();
    EnregistrerMoteurWebService();
    DefinirExecuteurSQLMacro(ExecuterSQLMacroDonnees);
    DefinirSaisieCleAjout(SaisirCleAjoutEnreg);
}
