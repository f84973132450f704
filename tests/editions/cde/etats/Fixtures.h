// Sheets shared by the sheet file tests: one record of every type with distinct values in every
// field, and the bytes of a sheet holding them all.
#pragma once
#include "editions/cde/U_FichierCDE.h"

namespace test {

inline TCadreCDE cadre() {
    return {10, 20, 300, 45};
}
inline TPoliceCDE police() {
    return {5, QStringLiteral("Arial"), 10, 0x00112233};
}

template <class T> T label(const QString& libelle) {
    T r;
    r.Cadre = cadre();
    r.Libelle = libelle;
    r.Transparent = true;
    r.AutoTaille = true;
    r.CouleurFond = 0x00AABBCC;
    r.Police = police();
    r.Alignement = 2;
    r.Style = esTexte2;
    return r;
}

template <class T> T dyna(const QString& code) {
    T r = label<T>(QStringLiteral("[") + code + QStringLiteral("]"));
    r.Code = code;
    r.TypeChamp = tcMonnetaireCpt;
    r.FormatPerso = QStringLiteral("# ##0,00");
    r.Niveau = ntModif;
    return r;
}

template <class T> T shape() {
    T r;
    r.Cadre = cadre();
    r.StyleBrosse = 3;
    r.EpaisseurTrait = 2;
    r.CouleurFond = 0x000000FF;
    r.Forme = cstEllipse;
    r.CouleurTrait = 0xFF000005;
    r.Style = esForme2;
    return r;
}

inline TEnregBande bande(quint8 type = tbDetail) {
    TEnregBande r;
    r.Cadre = {0, 0, 748, 200};
    r.Couleur = 0x00FFFFFF;
    r.TypeBande = type;
    r.CodeEnreg = 7;
    r.Nom = QStringLiteral("Détail");
    return r;
}

inline TEnregCalcul calcul(const QString& code, const QString& formule) {
    TEnregCalcul r = dyna<TEnregCalcul>(code);
    r.TypeCalcul = tcSomme;
    r.Formule = formule;
    return r;
}

// One record of each of the 17 types, in type order.
QList<TEnregComposant> EnregsDeChaqueType();

} // namespace test
