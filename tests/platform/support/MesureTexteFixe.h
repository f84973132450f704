// Text metrics of the drawing tests that do not depend on the machine's fonts: a fixed width a
// character and a fixed height a line (7 and 13 pixels unless told).
#pragma once
#include "platform/rendu/Dessin.h"

class MesureFixe final : public TMesureTexte {
public:
    explicit MesureFixe(int largeurCaractere = 7, int hauteurLigne = 13)
        : largeurCaractere_(largeurCaractere), hauteurLigne_(hauteurLigne) {}
    int LargeurTexte(const QFont&, const QString& texte) const override {
        return int(texte.size()) * largeurCaractere_;
    }
    int HauteurTexte(const QFont&) const override { return hauteurLigne_; }

private:
    int largeurCaractere_;
    int hauteurLigne_;
};
