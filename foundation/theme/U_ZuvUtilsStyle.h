// Colour arithmetic of the themes (class methods only).
#pragma once
#include "foundation/theme/U_StylesTheme.h"
#include <QtCore/QList>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>

class QObject;

// Dark-icon switch of the rich-text editor's icon sheet (1 dark, 0 light), set by
// ZuvUtilsStyle::ChargerSVGWPList.
extern int WPIconesSombres;

class ZuvUtilsStyle {
public:
    // Shifts each of the low three bytes by Delta (clamped to 0..255), Nombre times (at least
    // once); the high byte is kept and a system colour is not resolved first.
    static TCouleur DecalerCouleur(TCouleur Couleur, qint16 Delta, qint16 Nombre = 1);
    // Red, green and blue all 128 or more (system colours resolved first).
    static bool EstCouleurClaire(TCouleur Couleur);
    // Shifted NivProf times by -10 when the colour is light, else by +10.
    static TCouleur DeterminerCouleurAlternative(TCouleur Couleur, qint16 NivProf = 1);
    static TCouleur EclaircirCouleur(TCouleur Couleur, qint16 Delta);
    static TCouleur AssombrirCouleur(TCouleur Couleur, qint16 Delta);
    // Each channel c becomes 255 - c (system colours resolved first).
    static TCouleur ObtenirNegatifCouleur(TCouleur Couleur);
    static bool EstCouleurBleu(TCouleur Couleur);
    static bool EstCouleurRouge(TCouleur Couleur);
    static bool EstCouleurVert(TCouleur Couleur);
    static TCouleur ObtenirCouleurBleuClair();  // 0xFF5B5B
    static TCouleur ObtenirCouleurRougeClair(); // 0x4646FF
    static TCouleur ObtenirCouleurVertClair();  // EclaircirCouleur(0x008000, 120)
    // A colour of the current style's palette (of the application's palette without style).
    static TCouleur ExtraireCouleurDeTheme(QPalette::ColorRole Detail);
    // The control's form uses the acrylic look of the styled-form pack: never on this platform.
    static bool EstParentAcrylic(const QObject* Composant);
    // The rich-text editor's icons: the sheet "WP_LISTE_SVG_SOMBRE" (dark theme) or
    // "WP_LISTE_SVG_CLAIR" cut into 10 columns and 21 rows (210 images, row by row).
    static void ChargerSVGWPList(QList<QPixmap>& WPImageList);
};
