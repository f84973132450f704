/*
 * Gives the web synchronisation steps empty bodies, so a call returns at once and changes nothing.
 */
#include "accounting/entries/U_SynchroWeb.h"

#include "accounting/entries/F_ProgressionRecupEcrWeb.h"
#include "foundation/F_Attente.h"

void SynchroniserTachesWeb() {}

void SynchroniserTiersWeb(TAttente*) {}

void SynchroniserLettrageWeb(TFormProgressionRecupEcrWeb&) {}

void SynchroniserRapprochementWeb(TFormProgressionRecupEcrWeb&) {}
