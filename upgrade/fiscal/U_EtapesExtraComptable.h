// Upgrade steps that change the form of the codes and values of EXTRA_COMPTABLE (the values
// entered on tax forms, key EC_CODE and EC_MOIS) in the dossier accounting base: three-digit copy
// numbers after "°" in the codes and the names of the dossier's detail files, the 2902 pages in
// the numbered layout, the code column widened to 32 characters, and the legal-status codes of
// the member companies of a group.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

// The text with "0" inserted right after its first "°"; unchanged without "°".
QString ElargirIndice(const QString& texte);

// Copy numbers widened once (the marker row "VERSION#164" and the codes commit together), in the
// codes and in the names of the dossier's detail files; when the dossier's folder is not one a
// setting names (U_EtapeMiseAJour.h), no file is renamed and one line is logged.
class TMajFormatIndice : public TExecuter {
public:
    void Executer() override;
};

class TMajFormatIndiceA15 : public TExecuter {
public:
    void Executer() override;
};

class TMaj2902 : public TExecuter {
public:
    void Executer() override;
};

// EC_CODE widened to 32 characters through the engine's DAO database; the key rebuilt on it.
class TCorrigerEccode : public TExecuterDB {
public:
    void Executer() override;
};

class TMajConvLibExtraStatutSocMembres : public TExecuterDB {
public:
    void Executer() override;
};
