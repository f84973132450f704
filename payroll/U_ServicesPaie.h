// What the payroll data module calls of the payroll units built beside it: the contribution
// funds, the reference-data update, the DSN component, the public-holiday calendar and the
// variables cache. Each unit installs its part from the payroll registration; a part not
// installed does nothing (the opening of the commons and of a dossier then skips that work).
#pragma once
#include "platform/Exception.h"

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

// Failures of the public-holiday calendar (U_GestJourFerie), also raised by the data module when
// a dossier opens or closes without a calendar.
class EGestJourFerie : public Exception {
public:
    using Exception::Exception;
};

// What the data module calls of the public-holiday calendar (TGestJourFerie, U_GestJourFerie). The
// data module creates it when the payroll commons open and frees it when they close; this base
// knows no holiday.
class TCalendrierJoursFeries {
public:
    virtual ~TCalendrierJoursFeries() = default;
    virtual void ChargerListeDossier() {}
    virtual void DechargerListeDossier() {}
};

// What the payroll units ask of the variables and rubriques cache (TModuleInfosVariables,
// D_BDDInfosVariables), created on first use. This base holds nothing:
// no rubrique is personal, none has families or a label, every rubrique belongs to the reference
// commons.
class TCacheRubriquesPaie {
public:
    virtual ~TCacheRubriquesPaie() = default;
    virtual bool EstRubriquePerso(int /*RubCode*/) { return false; }
    // "DB_C_PAIE" for a personal rubrique, else "DB_C_PAIECD".
    virtual QString TrouverBDDRubrique(int RubCode);
    // Trimmed RUB_LIB of the rubrique; empty when unknown.
    virtual QString LibelleRubrique(int /*RubCode*/) { return QString(); }
    virtual QString FamillesRubrique(int /*RubCode*/) { return QString(); }
    // An empty list matches every rubrique.
    virtual bool RubriqueEstDansFamilles(int /*RubCode*/, const QString& Familles) {
        return Familles.trimmed().isEmpty();
    }
    virtual QString ListeRubriquesFamilles(const QString& /*Familles*/) { return QString(); }
    virtual void FermerDossier() {}
    virtual void ReinitialiserVariableFormule() {}
    virtual void ParamConvEnCache(bool /*Valeur*/) {}
};

struct TCrochetsPaie {
    // Contribution funds: the synchronisation run when the commons open, the copy of a commons
    // statement into the dossier, the reference version of the fund lines (none: the dossier's
    // fund lines are left as they are) and the addition of the new fund lines to the dossier.
    std::function<void()> SynchroniserCaisses;
    std::function<void(const QString& BdxCode)> CopierBordereauDossier;
    std::function<std::optional<int>()> VersionCaisseReference;
    std::function<void()> AjouterNouvellesLignesCaisse;
    // The payroll reference-data update of the commons (with its report).
    std::function<void(bool AvecRapport)> MettreAJourReferences;
    // Release of the DSN component when a payroll dossier closes.
    std::function<void()> LibererObjetComDsn;
    // Makers of the holiday calendar and of the variables cache (empty: the base classes).
    std::function<std::unique_ptr<TCalendrierJoursFeries>()> CreerGestJourFerie;
    std::function<std::unique_ptr<TCacheRubriquesPaie>()> CreerModuleInfosVariables;
};
TCrochetsPaie& CrochetsPaie();

// The variables cache: ModuleInfosVariables() is null while none exists; ObtenirModuleInfosVariables
// creates it on first use; LibererModuleInfosVariables frees it.
TCacheRubriquesPaie* ModuleInfosVariables();
TCacheRubriquesPaie& ObtenirModuleInfosVariables();
void LibererModuleInfosVariables();
