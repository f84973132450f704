// Integrity definitions of the dossier bases (accounting, fixed assets, review).
#pragma once
#include "environment/donnees/U_RelationsCommuns.h"

// The dossier accounting base "DB_D_COMPTA".
class TIntegritesD_COMPTA : public TIntegritesDefinies {
public:
    explicit TIntegritesD_COMPTA(TZuvDataBase& base) : TIntegritesDefinies(base, Definition()) {}
    static const std::vector<TNoeudIntegrite>& Definition();
};
// The dossier fixed-asset base "DB_D_IMMO".
class TIntegritesD_IMMO : public TIntegritesDefinies {
public:
    explicit TIntegritesD_IMMO(TZuvDataBase& base) : TIntegritesDefinies(base, Definition()) {}
    static const std::vector<TNoeudIntegrite>& Definition();
};
// The dossier review base "DB_D_REVISION".
class TIntegritesD_REVISION : public TIntegritesDefinies {
public:
    explicit TIntegritesD_REVISION(TZuvDataBase& base) : TIntegritesDefinies(base, Definition()) {}
    static const std::vector<TNoeudIntegrite>& Definition();
};
