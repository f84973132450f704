// Upgrade steps that keep the VAT data of a dossier in line with new editions of the VAT returns:
// the rate rows of TVA and the accounts' CA3 line codes of the accounting base (through the
// step's own "DB_MAJ_D_COMPTA"), and the VAT reconciliation rows of the review base (through
// "DB_MAJ_D_REVISION", the dossier dates read from the D_COMPTA beside it as "DB_MAJ_COMPTA").
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

// Moves the rows of the earlier layout RAPPROCHEMENT_TVA_OLD into RAPPROCHEMENT_TVA under the
// firm's reconciliation code (0 when the firm's list has no such line), skipping a code already
// there; a closing line ("D") is dated with the end of exercise 1, any other with the review date.
class TRecupererRapprochementTVA : public TExecuter {
public:
    void Executer() override;
};

// Adds the reconciliation codes 29 to 50 the review base lacks, then dates the undated lines the
// firm marks deductible ("D" in RT_COL_DED): closing lines with the end of exercise 1 (when set),
// the others with the review date. A date already set is never changed.
class TMajDateRevORITVADecaiss : public TExecuterDB {
public:
    void Executer() override;
};

// CA3 and CA12 line codes of the rates of 2014; the CA12 codes follow the dossier's regime (read
// from DOSSIER of the commons for the upgraded base's folder, trimmed): "AST" and "ADT" or other.
class TMajCodeTVA2014 : public TExecuter {
public:
    void Executer() override;
};

// The same codes set again on the rates that have a collected-VAT account.
class TMajCodeTVA201403 : public TExecuter {
public:
    void Executer() override;
};

// CA3 line codes of the 2022 edition: two on the rates, seventeen on the accounts, applied
// together in one transactional block of the step's connection.
class TMajTVA2022Ca3 : public TExecuterDB {
public:
    void Executer() override;
};

// The exempt column of the OGBIC03 form renamed from "[6] Exo" to "[8] Exo".
class TMajColOGCodeTVAExo : public TExecuter {
public:
    void Executer() override;
};

// The dossier's regime (trimmed) written into the VAT return forms that have none.
class TMajCerfaTVADosReg : public TExecuter {
public:
    void Executer() override;
};

struct TCodeCA3 {
    const char* Ancien;
    const char* Nouveau;
};
// The accounts' CA3 line codes of the 2022 edition, in the order TMajTVA2022Ca3 applies them.
extern const TCodeCA3 CodesCA3Comptes2022[17];
