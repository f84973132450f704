// Deleting and reversing a stored entry of the dossier base "DB_D_COMPTA", by plain routines
// rather than through a loaded engine: the locks are checked (final edition, supervision, journal
// lock, collaborator lock, validation), the lines go with their lettering, analytic rows and
// balance amounts, a copy of each line is kept in ECRITURE_SUPPRIMEE, then the header goes and
// the deletion is repeated on the web copy. A validated entry, or one on a locked journal, may be
// reversed instead: the opposite entry is booked through the entry engine.
#pragma once
#include "foundation/texte/U_UtilsGestionGeneral.h" // TErreurEcriture

#include <QtCore/QString>
#include <functional>

// Called for each line deleted: number of lines, position from 1.
using TProgressionSuppression = std::function<void(int Total, int Position)>;

// eeOk when the entry was deleted or reversed (or for a negative code); eeFichier when deleting
// its lines failed (nothing of it changed); eeInfDateEdDef, eeCptSurpervise, eeJournalBloque,
// eeEcritureBloquee, eeEcritureValidee (reversal declined); eeEcritureInexistante for a missing
// entry, and for a header without lines, which is deleted. A refused reversal gives its own code.
// Forcer skips the journal lock, the collaborator lock and the validation; Confirmer asks before
// reversing a validated entry (without it the entry is reversed at its own date); ProposerExtourne
// offers, on a locked journal, the reversal at the first day of the next month; RazControleOrigine
// clears the review-generation marks of the entry's origin (once the entry is gone). The header,
// every line the base holds for the entry at that moment (one another workstation added included)
// and their balances go in one local transaction, or nothing; a header another workstation deleted
// meanwhile raises EGestion "Ecriture %d non trouvée !".
TErreurEcriture SupprimerEcriture(int EcrCode, bool Forcer, bool Confirmer,
                                  const TProgressionSuppression& Progression, bool MAJBalance,
                                  bool ProposerExtourne, bool RazControleOrigine);

// The local deletion of the entry's lines in one transaction of "DB_D_COMPTA": unlettering (with
// Delettrer), analytic rows, balance amounts (MAJBalance; else the de-reviewed accounts), history
// rows, the links of other rows to the entry (..._VAL_ECR), the line rows. The web copy follows
// after the commit (balances, then the lines with their due dates and analytic rows). True on
// failure: everything local is rolled back, the data module's tables are read again and the
// error goes to the error log.
bool SupprimerLignesEcriture(int EcrCode, bool Delettrer, bool MAJBalance,
                             const TProgressionSuppression& Progression);

// Books the reversing entry of EcrCode (reference "EXT-" + its reference, amounts exchanged, rate
// 1.0, payment method 'R') at DateExtourne (0: the entry's own period and first line's day), then
// gives the reversed entry the reference "EXT-" + its reference. A refused start, line or save
// cancels the reversing entry, leaves the reversed one as it was and gives the refusal's code; a
// failure of the reversed entry's new reference cancels it too and passes the exception on. A
// reference that "EXT-" would make too long for ECR_REF is refused with a warning before anything
// is written (eeFichier).
TErreurEcriture ExtournerEcriture(int EcrCode, double DateExtourne);

// With the review-generation application running, Confirmer and a reference holding "ORI": the
// generation and visa marks of the reference's origin (TableORI) for the entry's period (N when
// the entry is not after the exercise end) are cleared in the dossier's review base.
void ReinitialiserControleOrigine(const QString& Reference, double DateEcriture, bool Confirmer);

// True unless writes are replicated to the web copy, the entry is there and the web side did not
// ask for its deletion.
bool IgnorerSynchroWebEcriture(int EcrCode);
