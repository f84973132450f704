/*
 * Error-list window that prints from a copy of the text with EnteteGestion switched on, so the
 * caller's text stays unchanged; BitBtnImprimerAvecGEDClick takes the ordinary print path.
 */
#include "foundation/fenetres/F_IntErreurs.h"

#include "foundation/noyau/U_ImpressionTexte.h"

TFormIntErreurs* FormIntErreurs = nullptr;

TFormIntErreurs::TFormIntErreurs(QWidget* Owner) : TFormErreurs(Owner) {
    setObjectName(QStringLiteral("FormIntErreurs"));
}

void TFormIntErreurs::BitBtnImprimerAvecGEDClick() {
    BitBtnImprimerClick();
}

void TFormIntErreurs::ImprimerListe(const TTexteAImprimer& Texte) {
    TTexteAImprimer avecEntete = Texte;
    avecEntete.EnteteGestion = true;
    ImprimerTexte(avecEntete);
}
