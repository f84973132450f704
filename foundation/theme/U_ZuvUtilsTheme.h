// Theme-aware colours of grids, amounts and backgrounds, and the adaptation of a form's
// components to the theme (class methods only). Without an active theme every routine gives the
// plain colours.
#pragma once
#include "foundation/theme/U_StylesTheme.h"
#include <QtCore/QRect>
#include <QtCore/QStringList>

class QObject;
class QPainter;
class QAbstractItemView;

enum TZuvTypeTheme { attDefaut, attClair, attSombre };
enum TZuvTypeCellule { atcNormal, atcAlternatif, atcFixe, atcSelection };
enum TZuvFondComposant { afcPanel, afcEdit };

class ZuvUtilsTheme {
public:
    // Grid text colour in the theme's colours, font colour of every column and banded rows.
    static void InitialiserGrille(QAbstractItemView* Grille);
    static TCouleur ObtenirCouleurTexteGrille(TZuvTypeCellule TypeCellule, TCouleur CouleurDefaut);
    static TCouleur ObtenirCouleurFondCellule(TZuvTypeCellule TypeCellule, TCouleur CouleurDefaut,
                                              TZuvTypeTheme Theme = attDefaut);
    static TCouleur ObtenirCouleurMontantPositif();
    static TCouleur ObtenirCouleurMontantNegatif();
    // A text colour readable on the background (the given colour without theme).
    static TCouleur ObtenirCouleurTexteAuto(TCouleur CouleurDuFond, TCouleur CouleurDuTexte);
    static TCouleur ObtenirCouleurFond(TCouleur Couleur, TZuvFondComposant ComposantFond);
    static TCouleur ObtenirCouleurPourAcrylic(TCouleur Couleur);
    static void DessinerElementAcrylic(QPainter& Peintre, TCouleur Couleur, const QRect& Rectangle);
    // Adapts one component to the theme: labels' amount colours, open-file dialogs' filters, the
    // amount controls (by class name and their "Montant" property). Others are left alone.
    static void AdapterComposantsAuTheme(QObject* Components);

    // The open-file filter "Texte|*.txt|Tous|*.*" with each mask repeated in its description
    // ("Texte (*.txt)|*.txt|Tous (*.*)|*.*"); a filter holding "(" is returned unchanged.
    static QString ReconstruireFiltre(const QString& Filtre);
    // The same filter as Qt name filters ("Texte (*.txt)", "Tous (*.*)").
    static QStringList FiltreEnNomsQt(const QString& Filtre);
};
