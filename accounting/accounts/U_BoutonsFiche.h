// A named button of the account windows, with its caption and hint.
#pragma once
#include "foundation/theme/mdBUTTONS.h"

inline TXPBitBtn* CreerBoutonFiche(QWidget* Parent, const char* Nom, const QString& Texte,
                                   const QString& Bulle = QString()) {
    auto* b = new TXPBitBtn(Parent);
    b->setObjectName(QLatin1String(Nom));
    b->setText(Texte);
    b->setToolTip(Bulle);
    return b;
}
