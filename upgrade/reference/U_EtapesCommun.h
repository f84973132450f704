// Upgrade steps that bring reference data of the firm's commons (C_COMMUN) up to date.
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
