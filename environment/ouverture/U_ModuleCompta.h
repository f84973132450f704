// The accounting data module as the openings see it: the dossier's and the commons' bases, and
// their opening and closing. The data module (environment/donnees/D_BDDCompta) is this state; it
// installs its creation at start-up.
#pragma once
#include "data/U_ZuvDataBase.h"

#include <QtCore/QString>
#include <functional>

class TModuleCompta {
public:
    TModuleCompta(const TModuleCompta&) = delete;
    TModuleCompta& operator=(const TModuleCompta&) = delete;
    virtual ~TModuleCompta();

    TZuvDataBase DatabaseD_COMPTA; // "DB_D_COMPTA"
    TZuvDataBase DatabaseC_COMPTA; // "DB_C_COMPTA"

    // Opens the accounting commons ("C_COMPTA.MDB" of the commons folder, with its upgrade); in
    // its wait window with GestionAttente.
    virtual void OuvrirCommun(bool GestionAttente = false) = 0;
    virtual void FermerCommun() = 0;
    // Opens the dossier's accounting base; false when it cannot be opened.
    virtual bool OuvrirDossier(const QString& DosCode, bool Script = false,
                               bool LeverErreurSiPasOuvert = false, bool OuvrirDossierQuorel = true) = 0;
    virtual void FermerDossier() = 0;

protected:
    // The instance becomes the one ModuleCompta answers until it is destroyed.
    TModuleCompta();
};

// The instance; created on first use through the creation the data module installed at start-up
// (std::logic_error when nothing was installed: a start-up fault).
TModuleCompta& ModuleCompta();
// Whether the instance exists (without creating it).
bool ModuleComptaCree();
// The creation of the instance, installed by the accounting data module at start-up (and at its
// creation), cleared by the environment's stop; the instance freed, the next use creates another.
void DefinirCreationModuleCompta(std::function<TModuleCompta&()> creation);
bool CreationModuleComptaDefinie();
