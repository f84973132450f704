/*
 * Shifts, inverts and classifies colours channel by channel, and loads the rich-text editor's icon
 * sheet for the current theme. The colour functions keep no state and work on $BBGGRR values;
 * lightening, darkening and alternate shades all go through DecalerCouleur. ChargerSVGWPList does
 * have lasting effects: it sets WPIconesSombres and replaces the caller's list.
 */
#include "foundation/theme/U_ZuvUtilsStyle.h"
#include "foundation/theme/D_Theme.h"
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

int WPIconesSombres = 0;

namespace {
constexpr TCouleur kBleuClair = 0xFF5B5B;
constexpr TCouleur kRougeClair = 0x4646FF;

int canal(TCouleur c, int decalage) {
    return (quint32(c) >> decalage) & 0xFF;
}
} // namespace

TCouleur ZuvUtilsStyle::DecalerCouleur(TCouleur Couleur, qint16 Delta, qint16 Nombre) {
    quint32 c = quint32(Couleur);
    const int fois = Nombre < 1 ? 1 : Nombre;
    for (int n = 0; n < fois; ++n) {
        quint32 r = c & 0xFF000000u;
        // Each byte is clamped on its own at every pass, so a channel that reaches 0 or 255 stays
        // there while the others go on moving.
        for (int d : {0, 8, 16})
            r |= quint32(std::clamp(int((c >> d) & 0xFF) + Delta, 0, 255)) << d;
        c = r;
    }
    return TCouleur(c);
}

// One channel below 128 is enough to make a colour dark: pure red 0x0000FF and pure blue 0xFF0000
// are both dark here.
bool ZuvUtilsStyle::EstCouleurClaire(TCouleur Couleur) {
    const TCouleur c = ColorToRGB(Couleur);
    return canal(c, 0) >= 128 && canal(c, 8) >= 128 && canal(c, 16) >= 128;
}

// White becomes 0xF5F5F5 and 0x262626 becomes 0x303030, so the shade stays near the original yet
// visible in either theme.
TCouleur ZuvUtilsStyle::DeterminerCouleurAlternative(TCouleur Couleur, qint16 NivProf) {
    return DecalerCouleur(Couleur, EstCouleurClaire(Couleur) ? -10 : 10, NivProf);
}

TCouleur ZuvUtilsStyle::EclaircirCouleur(TCouleur Couleur, qint16 Delta) {
    return DecalerCouleur(Couleur, Delta);
}
TCouleur ZuvUtilsStyle::AssombrirCouleur(TCouleur Couleur, qint16 Delta) {
    return DecalerCouleur(Couleur, qint16(-Delta));
}

TCouleur ZuvUtilsStyle::ObtenirNegatifCouleur(TCouleur Couleur) {
    const TCouleur c = ColorToRGB(Couleur);
    return (255 - canal(c, 0)) | ((255 - canal(c, 8)) << 8) | ((255 - canal(c, 16)) << 16);
}

bool ZuvUtilsStyle::EstCouleurBleu(TCouleur Couleur) {
    return Couleur == 0xFF0000 || Couleur == kBleuClair || Couleur == 0x800000;
}
bool ZuvUtilsStyle::EstCouleurRouge(TCouleur Couleur) {
    return Couleur == 0x0000FF || Couleur == kRougeClair || Couleur == 0x000080;
}
bool ZuvUtilsStyle::EstCouleurVert(TCouleur Couleur) {
    return Couleur == 0x008000 || Couleur == ObtenirCouleurVertClair();
}
TCouleur ZuvUtilsStyle::ObtenirCouleurBleuClair() {
    return kBleuClair;
}
TCouleur ZuvUtilsStyle::ObtenirCouleurRougeClair() {
    return kRougeClair;
}
TCouleur ZuvUtilsStyle::ObtenirCouleurVertClair() {
    // 0 + 120 is 0x78 and 128 + 120 is 0xF8, which gives 0x78F878.
    return EclaircirCouleur(0x008000, 120);
}

TCouleur ZuvUtilsStyle::ExtraireCouleurDeTheme(QPalette::ColorRole Detail) {
    if (const TStyleTheme* s = ObtenirDataModuleTheme()->StyleEnCours())
        return s->Couleur(Detail);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QColorEnCouleur(QGuiApplication::palette().color(Detail));
    return clNone;
}

bool ZuvUtilsStyle::EstParentAcrylic(const QObject*) {
    return false;
}

void ZuvUtilsStyle::ChargerSVGWPList(QList<QPixmap>& WPImageList) {
    ObtenirDataModuleTheme(); // makes sure the resources are registered
    const bool sombre = ObtenirDataModuleTheme()->EstThemeSombre();
    WPIconesSombres = sombre ? 1 : 0;
    // Cleared before the sheet is read, so a sheet that cannot be opened or parsed leaves an empty
    // list and no icons of the former theme.
    WPImageList.clear();
    QFile f(sombre ? QStringLiteral(":/theme/WP_LISTE_SVG_SOMBRE.svg")
                   : QStringLiteral(":/theme/WP_LISTE_SVG_CLAIR.svg"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QSvgRenderer rendu(f.readAll());
    if (!rendu.isValid())
        return;
    constexpr int colonnes = 10, lignes = 21;
    const QSize taille = rendu.defaultSize();
    QImage feuille(taille, QImage::Format_ARGB32_Premultiplied);
    feuille.fill(Qt::transparent);
    {
        // The painter must be destroyed, and so finish drawing, before the image is copied from.
        QPainter p(&feuille);
        rendu.render(&p);
    }
    const int l = taille.width() / colonnes, h = taille.height() / lignes;
    // The icon at row r and column c ends up at index r * 10 + c.
    for (int r = 0; r < lignes; ++r)
        for (int c = 0; c < colonnes; ++c)
            WPImageList << QPixmap::fromImage(feuille.copy(c * l, r * h, l, h));
}
