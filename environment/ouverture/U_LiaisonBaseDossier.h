// The tie between a dossier's own bases (accounting, payroll) and its row in the commons: the
// scrambled firm and dossier codes in PAR_CABDOS and the dossier's scrambled password in PAR_MDP
// of the base's parameter table.
#pragma once
#include <QtCore/QString>

class TZuvTable;

// Ties the base to the current firm and the dossier: an empty PAR_CABDOS of the current row
// receives the scrambled firm code + DosCode and the row is posted. A filled column is never
// changed.
void LierBaseAuDossier(TZuvTable& TablePARAMETRE, const QString& DosCode);

// True when PAR_CABDOS is empty or reads back as the current firm code + DosCode; otherwise the
// "Sécurité Dossier" warning is shown and the answer is false (the caller closes the dossier).
bool VerifierLiaisonBaseDossier(TZuvTable& TablePARAMETRE, const QString& DosCode);

// True when the dossier's password in the commons (DOS_MDP) and PAR_MDP of the base hold the same
// password (no password on either side is a match; a base without PAR_MDP has none). Otherwise,
// and whenever the check itself fails, the "Sécurité Dossier" warning is shown and the answer is
// false.
bool VerifierMDPDossierBDD(TZuvTable& TablePARAMETRE, const QString& DosCode);

// Writes NouveauMDP (stored form) into PAR_MDP of the parameter table of a dossier's Jet file,
// opened with the dossier bases' Jet password when AncienMDP is not empty: into a new row of an
// empty table, else over the stored value when it equals AncienMDP. A base without the column
// gets it (TEXT(41)) and the value without comparison. True when written; every failure gives
// false.
bool TransfererMDPDossierDansBDD(const QString& FichierMDB, const QString& AncienMDP,
                                 const QString& NouveauMDP);

// Writes NouveauMDP (stored form) into PAR_MDP of the parameter table of the dossier's schema
// "compta_<dossier>" on the dossiers server (the column added when missing), with the system
// account. Failures raise.
void TransfererMDPDossierDansBaseMariaDB(const QString& CodeDossier, const QString& NouveauMDP);
