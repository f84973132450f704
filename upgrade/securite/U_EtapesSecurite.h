// Steps that keep the firm's commons in line with the programs: new function codes granted to the
// security profiles that hold a related one, a function code renamed, the default document-name
// masks; and the steps of the dossier's home tiles and of the complementary menus. The commons
// steps open C_COMMUN of RepCommun under a logical name of their own; codes, labels and masks go
// into the statements as escaped literals.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

#include <QtCore/QStringList>
#include <span>
#include <vector>

// Grants each code of Codes, in order, to every profile other than "ADMI" and "RIEN" that holds
// Source and lacks it. EnBloc: the inserts are sent in one transactional block.
void AjouterFonctionsAuxProfils(const QString& Source, const QStringList& Codes, bool EnBloc);

class TMajSecuriteFonctionQGEN : public TExecuterDB {
public:
    void Executer() override;
};
class TMajSecuriteFonctionsPlaquette : public TExecuter {
public:
    void Executer() override;
};
class TMajSecuriteFonctionTDBQ : public TExecuterDB {
public:
    void Executer() override;
};
class TMajSecuriteFonctionCVAL : public TExecuterDB {
public:
    void Executer() override;
};
class TMajSecuriteFonctionCIPC : public TExecuter {
public:
    void Executer() override;
};
class TMajSecuriteFonctionCTIM : public TExecuterDB {
public:
    void Executer() override;
};

// Every profile other than "ADMI" and "RIEN" gets "TGED".
class TAjouterFonctionTGED : public TExecuter {
public:
    void Executer() override;
};

// "EASS" becomes "CASS" (deleted when "CASS" is already there).
class TModifFctRevAO : public TExecuter {
public:
    void Executer() override;
};

struct TMasqueDocumentDefaut {
    const char* Code;
    const char* Masque;
};
// The default document-name masks, by function code, in writing order.
std::span<const TMasqueDocumentDefaut> MasquesDocuments();

// Writes the default masks of the functions present in FONCTION into PLAN_CLASSEMENT.
class TMajCodeMasque : public TExecuter {
public:
    void Executer() override;
};

// Default tiles of a dossier base (Param) that has none.
class TAjouterTuileParDefaut : public TExecuter {
public:
    void AjouterTuiles(const QStringList& Actions);
};
class TAjouterTuileParDefautD_Compta : public TAjouterTuileParDefaut {
public:
    void Executer() override;
};
class TAjouterTuileParDefautD_Paie : public TAjouterTuileParDefaut {
public:
    void Executer() override;
};

// The complementary-menu files moved from the programs folder (RepProgramme) to the commons folder
// (RepCommun); without either folder nothing is moved and one line is logged.
class TMajMenuComplementaire : public TExecuter {
public:
    void Executer() override;
};

// One entry of a complementary-menu file.
struct TEntreeMenu {
    int Ordre = 0;
    QString Libelle, Commande;
    bool Actif = true;
};
// The entries of a file's lines, in the blocks they are sent in: blank lines skipped (they take
// no order number), "#" for an inactive entry, double quotes removed, label and command on either
// side of the first "="; one block up to the entry of line index 1000, then one block an entry.
std::vector<std::vector<TEntreeMenu>> LotsMenu(const QStringList& Lignes);

// The complementary menus of the commons folder's files imported into an empty
// MENU_COMPLEMENTAIRE of the commons; without a commons folder nothing is read and one line is
// logged.
class TMajMenuComplementaireNivCommun : public TExecuter {
public:
    void Executer() override;
};
