// Synchronisations of the web data integration: what the firm's client changed on the dossier's
// web base outside the entries themselves (tasks, third parties, lettering letters and bank
// reconciliation of integrated lines) is brought into the dossier's local accounting base. Each
// works on the current dossier's accounting data module (its local base and its web base); they
// add local rows or update them with the web values and delete nothing.
#pragma once

class TAttente;
class TFormProgressionRecupEcrWeb;

// The web tasks, but those that flag an unbalanced entry, added to or copied onto the local
// tasks of the same TA_CODE.
void SynchroniserTachesWeb();
// The web third parties matched to the local ones of their account (accounts and third parties
// added when missing), with the report of the additions and modifications shown when there is
// one. Attente, when given, is the wait window whose maximum and position follow the web third
// parties.
void SynchroniserTiersWeb(TAttente* Attente);
// The web letters of integrated lines given to the local lines that have none, a web group at a
// time and only when its lines, as the dossier base holds them, are on its account and, for a
// group total on the web, balance (else logged, nothing written for that group).
void SynchroniserLettrageWeb(TFormProgressionRecupEcrWeb& Progression);
// The web reconciliation dates of integrated lines (and of history lines when the dossier has a
// start of exercise 1) given to the local lines that have none, and the web reconciliation
// statements missing locally added with their lines tied by the dossier's reconciliation mode.
void SynchroniserRapprochementWeb(TFormProgressionRecupEcrWeb& Progression);
