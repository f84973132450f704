// Steps of the stored passwords: the collaborators' passwords brought to the ordinary scrambled
// form (hashes left as they are), and each dossier's password copied into its own bases, which
// then take the dossier bases' Jet password.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

class TMajMDPCrypter : public TExecuter {
public:
    void Executer() override;
};

// For every dossier with a password in the commons (Param): its accounting base and every payroll
// vintage receive the password in PAR_MDP, then the Jet password. The bases are those of the
// accounting (RepCompta) and payroll (RepPaie) folders: when a folder the dossiers need is not
// set, no base is changed and one line is logged.
class TTransfertMDPDossierDansMDB : public TExecuter {
public:
    void Executer() override;
};

// PAR_MDP of a dossier base (Param) filled with its dossier's password when empty.
class TMajMdpParam : public TExecuterDB {
protected:
    void Transferer(const QString& nomLogique);
};
class TMajMdpParamCompta : public TMajMdpParam {
public:
    void Executer() override;
};
class TMajMdpParamPaie : public TMajMdpParam {
public:
    void Executer() override;
};
