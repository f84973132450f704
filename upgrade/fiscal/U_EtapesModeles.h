// Upgrade steps of the dossier accounting base that follow the tax years in the statement models'
// page selections (U_SelectionsModeles.h): each opens its own connection "DB_MAJ_D_COMPTA" to the
// dossier base of Param. The management-centre pages of every model are rebuilt in one
// transaction, so that a failure leaves the models as they were.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

// Management-centre pages chosen by the dossier's profession (PR_CODE of DOSSIER in DB_C_COMMUN),
// the 2072 detail pages of 2013 renamed, refreshed and appended.
class TMajModel2013 : public TExecuter {
public:
    void Executer() override;
};

class TMajModel2014 : public TExecuter {
public:
    void Executer() override;
};

class TMajModel2015 : public TExecuter {
public:
    void Executer() override;
};

// Also cuts the SIRET and line-7 labels of the 2072 partners in EXTRA_COMPTABLE to 9 characters.
class TMajModel2016 : public TExecuter {
public:
    void Executer() override;
};

class TMajModel042016 : public TExecuter {
public:
    void Executer() override;
};

class TMajModel2021 : public TExecuter {
public:
    void Executer() override;
};

// A row stored with the key 0 gets a real key: deleted and inserted again in one transaction.
class TMajTableInfosModele : public TExecuterDB {
public:
    void Executer() override;
};

// The page codes of the management-centre block of a profession code; empty for any other code.
QStringList BlocCentreGestion(const QString& codeProfession);
