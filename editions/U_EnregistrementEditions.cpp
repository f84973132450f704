#include "editions/U_EnregistrementEditions.h"

#include "editions/F_PrevisuGen.h"
#include "editions/U_AppelEditeurDestNote.h"
#include "editions/U_ChargerCDE.h"
#include "editions/U_IntegrationQR.h"
#include "editions/U_MoteurImpression.h"
#include "editions/U_PrinterPrevu.h"
#include "editions/U_UtilsCDE.h"

namespace {
int demarragesEditions = 0;
} // namespace

void DemarrerImpression(std::unique_ptr<TPeripheriqueImpression> Peripherique) {
    if (demarragesEditions++ > 0)
        return;
    // Database windows preview their reports through the preview window of the editions.
    EnregistrerPrevisuFiche();
    DemarrerUtilsCDE();
    DemarrerChargeurCDE();
    CreerAppelEditeurDestNote();
    DemarrerMoteurImpression(std::move(Peripherique));
    CreerCiblesPrevu();
}

void ArreterImpression() {
    if (demarragesEditions == 0 || --demarragesEditions > 0)
        return;
    LibererAppelEditeurDestNote();
    // The registered report objects go with the editions (their forms before the application).
    ListeIntegrationQR().Vider();
    ArreterChargeurCDE();
    ArreterUtilsCDE();
    ArreterMoteurImpression();
    LibererCiblesPrevu();
}
