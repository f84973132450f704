// The balance engine of the journal entries as the accounting data module sees it: periods and
// account ranges in, debit and credit of each account by period out. The entries layer registers
// its engine with DefinirCreationTableBalArc; until then none is available.
#pragma once
#include "environment/gestion/U_DatesExercice.h"
#include "environment/gestion/U_TypesGestion.h"

#include <functional>
#include <memory>

class TCreationTableBalArc {
public:
    virtual ~TCreationTableBalArc() = default;

    bool SimulANouveauNp1 = false;
    bool IgnorerBalanceArchiveeSurN = false;
    bool ForcerCalculBalance = false;
    TPeriodes Periodes{};
    TFourchettes Fourchettes{};
    QChar MonnaieBal = u'N';
    bool CollectifsG = false;
    bool CollectifsCF = false;
    bool DetailCF = false;

    // Computes the amounts of every account of the ranges into TableMemBalArc.
    virtual void Executer() = 0;
    TTableMemBalArc& TableMemBalArc() { return table_; }

protected:
    TTableMemBalArc table_;
};

using TFabriqueCreationTableBalArc = std::function<std::unique_ptr<TCreationTableBalArc>()>;
void DefinirCreationTableBalArc(TFabriqueCreationTableBalArc Fabrique);
// A new engine; EGestion when none is registered.
std::unique_ptr<TCreationTableBalArc> CreerCreationTableBalArc();

// Every account: customers "C" to "Czzzzzzzzzzzz", suppliers "F" to "Fzzzzzzzzzzzz", general
// accounts "1" to "999999999999".
void FourchettesTousComptes(TFourchettes& Fourchettes);
