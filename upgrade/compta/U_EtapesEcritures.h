// Upgrade steps that repair or complete the entry data of a dossier's accounting base around the
// structural changes of its upgrade script: lettering codes and account labels parked in
// temporary columns, the bank statements reconciled lines refer to, the accounts whose lines use
// free fields, the web-basket check marks, the archive row of key 0 and the quantity units. All
// but TMajSuppChampsECR_HE_VERIF_PANIERE (the engine's DAO database) work through the step's own
// "DB_MAJ_D_COMPTA".
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

#include <functional>

// Copies the parked lettering codes back (TMP_LE_LET, TMP_HLE_LET, TMP_CPT_DER_LET) into entry
// lines, history lines and accounts, each table only when none of its rows holds a code yet. A
// readiness probe of the parked column comes first: up to three attempts, a wait after each
// failure, and the step goes on after the third.
class TRecupLettrage5Caracteres : public TExecuterDB {
public:
    void Executer() override;
    // The wait after a failed probe, in milliseconds (the thread sleeps by default).
    std::function<void(int)> Attendre;
};

// Account labels restored from TMP_CPT_LIB (trimmed) where empty; when the base was at version 347
// and the script of D_COMPTA ends at 348, the parked lettering codes are restored where empty too.
// "Fichier script de mise à jour corrompu !" when the script has no "D_COMPTA=" line.
class TMajCptLibLet : public TExecuterDB {
public:
    void Executer() override;
};

// Creates, with a zero balance, the bank statements (journal, date) that reconciled entry lines
// refer to: every reconciliation date of the current exercises, and those of closed exercises
// later than the end of exercise 1.
class TRecupDateRappro : public TExecuter {
public:
    void Executer() override;
};

// Marks the accounts whose lines use the free fields (CPT_CH_LIBRE1, CPT_CH_LIBRE2), by batches of
// 150 codes, when free fields are managed; a closed exercise's line counts only when its second
// field is set.
class TMajCptChampLibre : public TExecuterDB {
public:
    void Executer() override;
};

// Moves the web-basket check marks ("O" or "N") of entries and history entries into their status
// (6) and check columns, where those columns exist; removes nothing. Through the engine's DAO
// database only: on a base upgraded on MySQL it fails at once.
class TMajSuppChampsECR_HE_VERIF_PANIERE : public TExecuterDB {
public:
    void Executer() override;
};

// Gives the archive row stored with key 0 a key of the base: deleted and inserted again with its
// values, both in one transaction so that the row is never lost.
class TMajTableArchivage : public TExecuterDB {
public:
    void Executer() override;
};

// Creates the quantity units the entry lines use and UNITE lacks (compared without regard to
// case): code upper-cased, label lower-cased, no decimals, bounds 0 to 999999.
class TMajUnite : public TExecuter {
public:
    void Executer() override;
};

// The statements made of Modele ("... IN (%1)") for the codes, each a quoted literal, by batches
// of Taille codes in their order (a last shorter batch for the rest); none for no code.
QStringList InstructionsParLots(const QString& Modele, const QStringList& Codes, int Taille);
