// The catch-up of a dossier's web copy (U_EcrituresWeb): what the roads kept as not taken by the
// web copy is brought level there from the dossier base as it is now. It reads both bases, decides
// nothing from what the failed roads were doing and sets values rather than adding to them, so
// that it converges whatever failed and however often, and a second run changes nothing.
//
// In this order: the renumberings of accounts (those an earlier version kept in the dossier's
// folder included; several that take each other's numbers in the order the web copy's accounts
// can go through from what it holds to what the dossier holds); the local copies of web entries
// whose web link is not known (settled from the web copy under its writers' lock: they stand when
// the web entry carries their code, else they are taken back with their balance amounts; a copy
// this process is integrating is left to its road); then each entry (its header, lines with their
// analytic rows and due dates, the web lines the dossier no longer has, the web balances of every
// account of its lines here and there, an account the dossier no longer has taken off; deleted
// there when gone here), account (its row and balance, taken off there when the dossier no longer
// has it), lettering of an account (the lettering columns of the account's web lines that differ,
// its last code), bank-statement batch (its web rows taken off) and filed basket document (its web
// entry's link). Each item goes in a web transaction of its own and is forgotten once sent, unless
// another road marked it again meanwhile: it is then marked anew and levelled again, with what
// was marked since.
#pragma once
#include <QtCore/QList>
#include <QtCore/QStringList>

struct TRetardWeb;

// The web statements that bring Retard level (the entries layer's part of the catch-up). A local
// copy of a web entry has none: in a road's send (under the writers' lock) it raises when the copy
// or the mark the road wrote is gone, so that the road sends nothing.
QStringList RequetesRattrapageWeb(const TRetardWeb& Retard);
// The same for a road's items, in the order of the catch-up (installed by EnregistrerComptabilite
// as the levelling of DefinirRattrapageWeb).
QStringList RequetesNiveauWeb(const QList<TRetardWeb>& Retards);
// The catch-up itself (DefinirRattrapageWeb): every item tried; the first failure raised at the
// end (the items that failed stay kept).
void RattraperBaseWebDossier();

// How far the writer brings the web copy level beyond the roads' own statements once it is
// installed. Complete (the program): a road's send levels the items it marked, and a web copy
// behind is caught up at the opening and before a road's statements. Rattrapage: caught up, but a
// road's send levels nothing of its own (the tests of the roads' own statements).
enum class TMiseANiveauWeb { Rattrapage, Complete };
// Installs the writer (called by the accounting registration, EnregistrerComptabilite): its catch-up
// and levelling, and its answers to the accounting data module (CrochetsCopieWeb: the catch-up at
// a published dossier's opening, FermetureBaseWebDossier at the web copy's closing). Until then,
// and once the module's hooks are cleared, the roads' statements go as they are and nothing is
// caught up.
void EnregistrerCopieWeb(TMiseANiveauWeb Mode = TMiseANiveauWeb::Complete);
