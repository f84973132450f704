// Upgrade steps that bring reference data of the firm's commons (C_COMMUN, the accounting commons
// being upgraded) up to date, and those that remove obsolete files of the program and commons
// folders.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"

// Legal-status codes: former, new. No former code is also a new one, so the order of the
// pairs never chains two conversions.
extern const char* const ConversionsStatut[45][2];

// Converts the legal-status codes of the dossiers (DOSSIER.STA_CODE) in one transactional
// block: a failing statement leaves every code as it was.
class TMajConvStatut : public TExecuterDB {
public:
    void Executer() override;
};

// Gives the collaborators' dossier rights that have no firm code the firm code of their
// collaborator; a right whose firm code is set is left alone.
class TMajCollaborateur : public TExecuter {
public:
    void Executer() override;
};

// Brings CATEGORIE of the base being upgraded in line with the section "@CATEGORIE" of the data
// script: each category's roots are checked against the reference roots of its plan (a root
// that begins with none of them is logged and dropped), an absent category is added, a present
// one with roots gets the script's roots, one present with none is left alone. Then, for a firm
// tied to the central database, the web base's table categorie is rebuilt from CATEGORIE.
class TMajCategorie : public TExecuterDB {
public:
    void Executer() override;
};

// The agricultural reference plan "AGR" of the commons: 43 labels renamed where the user kept the
// former one, 18 obsolete roots deleted, 34 roots added; in one transactional block, and a
// second run changes nothing.
class TMajRacineRefAGR : public TExecuter {
public:
    void Executer() override;
};

// Deletes the 41 obsolete module files of the program folder (RepProgramme); each one that cannot
// be deleted (missing included) is logged with its full path. Without a program folder it deletes
// nothing and logs one line (the rule of U_EtapeMiseAJour.h).
class TNettoyerRepExe : public TExecuter {
public:
    void Executer() override;
};

// Deletes the two obsolete files of the commons folder (RepCommun), silently; without a commons
// folder it deletes nothing and logs one line.
class TMajSupprFicZuv : public TExecuterDB {
public:
    void Executer() override;
};

struct TLibelleRacineAGR {
    const char* Racine;
    const char* Ancien;
    const char* Nouveau;
};
struct TRacineAGR {
    const char* Racine;
    const char* Libelle;
};
extern const TLibelleRacineAGR LibellesRacinesAGR[43];
extern const char* const RacinesSupprimeesAGR[18];
extern const TRacineAGR RacinesAjouteesAGR[34];
extern const char* const FichiersObsoletesProgramme[41];
