// Upgrade steps that fill new columns of a dossier's accounting base from data found elsewhere
// (the firm's commons, the dossier's parameters, other tables of the dossier) or convert old
// encodings, each through the step's own "DB_MAJ_D_COMPTA": buildings' check boxes become codes,
// accounts get their analytic flag and relaunch level, associates their account, reciprocal
// accounts their firm, pointing details their number; grouping codes completed, oversized print
// parameters removed, the management-centre membership number copied, the dividends' levy rate.
// The firm and dossier codes are those of the upgraded base's folder.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

// Each building's check boxes turned into the codes of the four target columns: per target the
// code of the first true box in the group's order; a group without a true box leaves its column.
class TMajConversionInfosImmeubles : public TExecuterDB {
public:
    void Executer() override;
};

// The analytic flag ("O" or "N") of the accounts without one, after the first character of the
// code and the dossier's analytic parameters; an account with an empty code is skipped and logged.
class TMajAnaCpt : public TExecuter {
public:
    void Executer() override;
};

// The associates without an account get "457" padded with "0" to the account length (the
// dossier's, else the firm's in DB_C_COMPTA, else none).
class TMajCptAssocie : public TExecuter {
public:
    void Executer() override;
};

// The customer accounts take the relaunch level of the firm's dossier they stand for (DOSSIER of
// the commons, by account), when the dossier's levels come from the firm's list.
class TMajRecupDOS_NIV_REL : public TExecuter {
public:
    void Executer() override;
};

// The dossier's management-centre membership number, when it has none, from the firm's dossier
// list (LISTE_DOSSIER of C_COMPTA, recipient of type "OGA").
class TTransfertLISTE_DOSSIERVersPARAMETRE : public TExecuter {
public:
    void Executer() override;
};

// The pointing details take the number of their reciprocal account (the first read for a code),
// in one transactional block.
class TMajTransfertCRCodeDetailCRPointage : public TExecuter {
public:
    void Executer() override;
};

// A REGROUPEMENT row for every grouping code of the accounts that has none.
class TMajRegroup : public TExecuter {
public:
    void Executer() override;
};

// The print parameters whose name is longer than 125 characters are deleted.
class TMajDoublonDossierAnnuel : public TExecuterDB {
public:
    void Executer() override;
};

// The reciprocal accounts without a firm code take the firm's.
class TMajCabinetReciprocite : public TExecuterDB {
public:
    void Executer() override;
};

// The social levy rate of the dividends paid from 2018 set to 17.2.
class TMaj27772018 : public TExecuter {
public:
    void Executer() override;
};

// One check box of IMMEUBLE and the code it stands for.
struct TCaseImmeuble {
    const char* Colonne;
    const char* Code;
};
// The code columns of IMMEUBLE with their check boxes, in the order they are walked.
struct TGroupeImmeuble {
    const char* Cible;
    const TCaseImmeuble* Cases;
    int NbCases;
};
extern const TGroupeImmeuble GroupesImmeuble[4];

// The analytic flag of an account code (not empty) after the dossier's parameters: "1" to "5",
// "8", "C", "F" follow the other classes' parameter, "6" and "7" their own, anything else "N".
QString DrapeauAnalytique(const QString& Code, bool Ana6, bool Ana7, bool Ana12345);
// "457" padded with "0" to Longueur characters; "457" for a length of 3 or less (or none: 0).
QString CompteAssocie(int Longueur);
