// The process-wide review-guide data module: the standard guide "DB_C_GRCD" (SQLite file of the
// Base folder), the firm's personalised guide "DB_C_GRPERS" and review parameters
// "DB_C_REVISION" of the commons, and the dossier's review base "DB_D_REVISION".
#pragma once
#include "data/U_ZuvDataBase.h"

#include <memory>

class TZuvTable;

class TDataModuleBDDGuideRev {
public:
    TDataModuleBDDGuideRev();
    ~TDataModuleBDDGuideRev();
    TDataModuleBDDGuideRev(const TDataModuleBDDGuideRev&) = delete;
    TDataModuleBDDGuideRev& operator=(const TDataModuleBDDGuideRev&) = delete;

    TZuvDataBase DatabaseC_GRCD;     // "DB_C_GRCD", SQLite
    TZuvDataBase DatabaseD_REVISION; // "DB_D_REVISION"
    TZuvDataBase DatabaseC_GRPERS;   // "DB_C_GRPERS"
    TZuvDataBase DatabaseC_REVISION; // "DB_C_REVISION"
    std::unique_ptr<TZuvTable> TableChapitreCD, TableChapitrePERS, TableLettreCD, TableLettrePERS,
        TableQuestionLettreCD, TableQuestionLettrePERS, TableQuestionCD, TableQuestionPERS,
        TableDESTINATAIRE_NOTE;

    // The guides (when "C_GRCD.DB" is in the Base folder or the commons are on a server), the
    // firm's review parameters, then every table of the module not yet open. Errors propagate.
    void OuvrirCommun();
    void FermerCommun();
    // Opens the dossier's "D_REVISION.MDB" beside the accounting base; no table is opened.
    void OuvrirDossier(bool VerifierReparerCompacterSiBesoin = false);
    void FermerDossier();
    // Reads every table of the module again.
    void RafraichirLesTables();

private:
    TZuvTable* tables_[9];
};

// The instance, created on first use.
TDataModuleBDDGuideRev& DataModuleBDDGuideRev();
// Frees the instance (end of the process, tests).
void LibererDataModuleBDDGuideRev();
// Makes the firm and dossier openings open the review bases through this module.
void EnregistrerDataModuleBDDGuideRev();
