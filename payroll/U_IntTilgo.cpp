/*
 * Cuts fields out of fixed-width text by adding up the widths that precede them; the lookup by
 * name finds the index and leaves the cutting to ExtraireChamp. Valeur is cleared first, so it
 * must not be the same object as Ligne.
 */
#include "payroll/U_IntTilgo.h"

#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"

void ExtraireChamp(const QString& Ligne, int Index, TChamps Champs, QString& Valeur, bool ConvertirOEM) {
    Valeur.clear();
    if (Index < 0 || qsizetype(Index) >= qsizetype(Champs.size()))
        throw ERangeError(QStringLiteral("Champ %1 hors de la description (%2 champs).")
                              .arg(Index)
                              .arg(qsizetype(Champs.size())));
    // With widths 1, 3 and 5, field 2 starts at offset 4.
    qsizetype debut = 0;
    for (int i = 0; i < Index; ++i)
        debut += Champs[size_t(i)].Taille;
    if (debut >= Ligne.size())
        return;
    QStringView texte = QStringView(Ligne).mid(debut, Champs[size_t(Index)].Taille);
    qsizetype fin = texte.size();
    // Control characters go with the blanks, since everything up to U+0020 is cut.
    while (fin > 0 && texte[fin - 1].unicode() <= u' ')
        --fin;
    Valeur = texte.left(fin).toString();
    if (ConvertirOEM && !Valeur.isEmpty()) {
        QString converti;
        ConvertirOEMEnChar(Valeur, converti);
        Valeur = converti;
    }
}

void ExtraireChampParNom(const QString& Ligne, const QString& Nom, TChamps Champs, QString& Valeur,
                         bool ConvertirOEM) {
    Valeur.clear();
    for (size_t i = 0; i < Champs.size(); ++i)
        if (Champs[i].Src == Nom) {
            ExtraireChamp(Ligne, int(i), Champs, Valeur, ConvertirOEM);
            return;
        }
}
