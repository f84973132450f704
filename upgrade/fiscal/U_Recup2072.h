// The 2072 of real-estate companies in its 2011 layout: the partners, their addresses and the
// building lines carried from the former EXTRA_COMPTABLE codes into the new ones (the former rows
// stay; a new row is added only where its code is still absent), and the fiscal regime of an SCI
// dossier set in the commons from the new codes.
#pragma once
#include "foundation/noyau/U_Executer.h"

#include <QtCore/QString>

// The address of a partner: street type and name, then the repetition index, then the street
// number, each part joined by a blank, without empty parts.
QString AdressePartenaire(const QString& numero, const QString& indice, const QString& typeVoie,
                          const QString& nomVoie);

class TMajRecup2072_2011 : public TExecuter {
public:
    void Executer() override;
};

class TMajRFSCI : public TExecuter {
public:
    void Executer() override;
};
