#include "editions/U_EnregistrementEditions.h"

#include "editions/cde/U_ChargerCDE.h"
#include "editions/cde/U_IntegrationQR.h"
#include "editions/cde/U_UtilsCDE.h"
#include "editions/impression/F_PrevisuGen.h"
#include "editions/impression/U_MoteurImpression.h"
#include "editions/impression/U_PrinterPrevu.h"
#include "editions/rtf/U_AppelEditeurDestNote.h"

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
