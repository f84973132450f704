// Integrity definitions of the firm's commons bases: which tables reference which, so that the
// data layer cascades deletions and key changes (see data/U_Relations.h). Each definition is
// created by the code that opens its base, right after the opening, when the base allows
// relation handling; it registers itself as the base's definition, which owns it from then on.
#pragma once
#include "data/U_Relations.h"

#include <vector>

// One node of a definition: its name (table, or table + "__2" for a second link), the nodes of
// the tables referencing it, and the referencing column when it is not named like the parent's
// key. Nodes come children first.
struct TNoeudIntegrite {
    const char* Nom;
    std::vector<const char*> Enfants;
    const char* ChampRenommeDetail = nullptr;
};

// A definition built from a list of nodes.
class TIntegritesDefinies : public TIntegritesBase {
public:
    TIntegritesDefinies(TZuvDataBase& base, const std::vector<TNoeudIntegrite>& noeuds);
};

// The firm's commons "DB_C_COMMUN".
class TIntegritesC_COMMUN : public TIntegritesDefinies {
public:
    explicit TIntegritesC_COMMUN(TZuvDataBase& base) : TIntegritesDefinies(base, Definition()) {}
    static const std::vector<TNoeudIntegrite>& Definition();
};
// The accounting commons "DB_C_COMPTA".
class TIntegritesC_COMPTA : public TIntegritesDefinies {
public:
    explicit TIntegritesC_COMPTA(TZuvDataBase& base) : TIntegritesDefinies(base, Definition()) {}
    static const std::vector<TNoeudIntegrite>& Definition();
};
// The personalised review-guide base.
class TIntegritesC_GRPERS : public TIntegritesDefinies {
public:
    explicit TIntegritesC_GRPERS(TZuvDataBase& base) : TIntegritesDefinies(base, Definition()) {}
    static const std::vector<TNoeudIntegrite>& Definition();
};
// The personalised plaquette base.
class TIntegritesC_PLAQPERS : public TIntegritesDefinies {
public:
    explicit TIntegritesC_PLAQPERS(TZuvDataBase& base) : TIntegritesDefinies(base, Definition()) {}
    static const std::vector<TNoeudIntegrite>& Definition();
};
