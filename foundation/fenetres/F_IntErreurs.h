// Report window of the verification tool and other management tasks: the error-list window whose
// printout carries the header of the current firm and dossier.
#pragma once
#include "foundation/fenetres/F_Erreurs.h"

class TFormIntErreurs : public TFormErreurs {
    Q_OBJECT
public:
    explicit TFormIntErreurs(QWidget* Owner = nullptr);

public Q_SLOTS:
    void BitBtnImprimerAvecGEDClick();

protected:
    void ImprimerListe(const TTexteAImprimer& Texte) override;
};

// The process-wide report window of the management tasks, created on demand through the form
// factory (CreerFiche) and freed with the factory's other forms.
extern TFormIntErreurs* FormIntErreurs;
