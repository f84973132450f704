// Bringing the dossier's web copy level with the dossier base: the levelling of each kind of item
// the roads mark (U_MarquesWeb), made in a road's own send for its items (U_EcrituresWeb) and by the
// catch-up for all the dossier keeps behind.
//
// A levelling reads both bases when it is made, decides nothing from what the failed roads were
// doing and sets values rather than adding to them, so that the web copy converges whatever failed
// and however often, and a second run changes nothing. In this order: the renumberings of accounts
// (those an earlier version kept in the dossier's folder included; several that take each other's
// numbers in the order the web copy's accounts can go through from what it holds to what the
// dossier holds); the local copies of web entries whose web link is not known (U_CopiesWeb); then
// each entry (U_NiveauEcrituresWeb), account, lettering of an account (U_NiveauComptesWeb),
// bank-statement batch (its web rows taken off) and filed basket document (its web entry's link).
//
// The catch-up runs at the opening of the dossier (CrochetsCopieWeb().MiseANiveau) and before a
// road's statements when the web copy is behind: each item in a web transaction of its own,
// forgotten once sent unless another road marked it again meanwhile (its mark stands: it is
// levelled again, with what was marked since, and never marked anew here); an item that fails
// again stays kept, the others go on, unless the connection was lost or another workstation holds
// the writers' lock.
#pragma once
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct TRetardWeb;

// The web statements that bring Retards level, in the order of the catch-up: a road's send makes
// them for its items inside its own web transaction, under the writers' lock, after its own
// statements. A local copy of a web entry has none: it raises when the copy or the mark the road
// wrote is gone (VerifierCopieEcritureWeb), so that the road sends nothing. The web balance rows
// of their accounts take the web lines the dossier does not hold yet from one last statement, which
// reads those lines once for all of them (TNiveauBalancesWeb).
QStringList RequetesNiveauWeb(const QList<TRetardWeb>& Retards);

// The web copy's statements that take a bank-statement batch handled here off it (its lines,
// splits, statement, journal row and task): its levelling, and the recovery's own statements.
QStringList RequetesSuppressionReleveWeb(int Code);

// Brings the web copy level with the dossier base for what it has not taken (while the writer is
// installed); true when nothing is left behind by it: every item failed none of its levellings.
// What stays marked then is another road's, marked again elsewhere while the catch-up ran (that
// road levels it, or the next catch-up does), or a copy this process's road is linking. A failure
// is logged (false); while the web copy is not connected, or the writer not installed, nothing
// changes. On the GUI thread only (elsewhere: false).
bool RattraperBaseWeb();
// The cause the last catch-up met when it could not bring the web copy level (empty: none).
QString DerniereErreurRattrapageWeb();
// The warning that an integration of the data entered on the web waits because the web copy could
// not be brought level with the dossier, with that cause.
QString MessageIntegrationReportee();
// Grows at each catch-up run: what a road read of the web copy before it may have changed since.
int GenerationRattrapageWeb();

// How far the writer brings the web copy level beyond the roads' own statements once it is
// installed. Complete (the program): a road's send levels the items it marked, and a web copy
// behind is caught up at the opening and before a road's statements. Rattrapage: caught up, but a
// road's send levels nothing of its own (the tests of the roads' own statements).
enum class TMiseANiveauWeb { Rattrapage, Complete };
// Installs the writer (the accounting registration, EnregistrerComptabilite) into the accounting
// data module (CrochetsCopieWeb: the catch-up at a published dossier's opening; at the web copy's
// closing, what the sends of other threads left kept and the writers' lock tried again at once;
// the web entries whose local copies a web balance row leaves out).
// Until then, and once the module's hooks are cleared, the roads' statements go as they are and
// nothing is caught up.
void EnregistrerCopieWeb(TMiseANiveauWeb Mode = TMiseANiveauWeb::Complete);
// Whether the writer is installed, and whether a road's send levels its items.
bool CopieWebInstallee();
bool NiveauDesRoutesWeb();
