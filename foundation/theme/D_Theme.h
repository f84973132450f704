// The theme module: which theme is in force, the application's SVG icon collections (light and
// dark sets) and the switch of the whole application's style.
#pragma once
#include "foundation/theme/U_StylesTheme.h"
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <vector>

class QPainter;

enum TAppStyle { tasDareduDarera, tasCompta, tasPaie };

// Title of the styled windows' caption area; MettreAJourTitreDossier sets it when a styled theme
// is active.
extern QString TitreTheme;

struct TZuvInfosUtilisateur {
    QString Prenom;
    QString Nom;
    QString Email;
    QString Titre;
    QString CheminImage; // the user's picture file
    QString CodeCollaborateur;
    QString LibelleConfigEnCours;
};

// A set of SVG icons by folder-like name ("Commun\Ajouter"), matched without regard to case;
// "\" and "/" both separate folders.
class TCollectionSVG {
public:
    // The set of the resource folder (":/theme/icones/clair").
    void Charger(const QString& dossierRessource);
    bool Contient(const QString& Nom) const;
    int Nombre() const { return int(icones_.size()); }
    // The drawing of that name; empty when unknown.
    QByteArray Svg(const QString& Nom) const;
    // Renders the icon into Rect (nothing for an unknown name).
    void Dessiner(QPainter& Peintre, const QString& Nom, const QRectF& Rect) const;
    // The icon at that size on a transparent ground (a null pixmap for an unknown name).
    QPixmap Bitmap(const QString& Nom, int Largeur, int Hauteur) const;

private:
    QHash<QString, QByteArray> icones_; // key: lower-case name with "/"
};

// One row of the caption-to-icon table.
struct TLibelleIcone {
    QString Libelle;
    QString Icone;
};
// The 53 rows of the button captions' icons.
const std::vector<TLibelleIcone>& TableLibellesIcones();

class TDataModuleTheme : public QObject {
public:
    static TDataModuleTheme* ObtenirInstance();
    static void LibererInstance();

    // Loads the native drawing library of the icon collections: nothing to load here (Qt's SVG
    // renderer draws them), never raises.
    static void InitialiserSKIA();

    TCollectionSVG SVGIconImageCollection;       // the set in force (light until a dark theme)
    TCollectionSVG SVGIconImageCollectionSombre; // the dark set
    TCollectionSVG SVGIconImageCollectionClair;  // copy of the light set
    TAppStyle AppStyleEnCours = tasDareduDarera;
    bool StyleHookApplique = false;

    const TStyleTheme* StyleEnCours() const { return styleEnCours_; }
    bool EstThemeSombre() const { return estThemeSombre_; }
    // A style is enabled and was applied by AppliquerTheme.
    bool EstThemeActif() const;
    // The embedded font of the acrylic elements: none on this platform (empty family).
    QString CollectionSegoeUIVariable() const { return QString(); }

    // Switches the application to the style of AppStyle (dark variant when Sombre), records the
    // choice in the registry and reloads icons, button glyphs, sort glyphs and CouleursCD.
    // Nothing happens unless a style is enabled.
    void AppliquerTheme(TAppStyle AppStyle, bool Sombre);
    // Same, the dark choice read from the registry (HKCU "Software\TILGO-DREMU\Theme", "Sombre").
    void AppliquerTheme(TAppStyle AppStyle);
    // The application's logo ("LogoApp\" + theme name) at the rectangle's size, every shape white,
    // over CouleurFond, at the rectangle's top-left corner.
    void DessinerLogoApp(QPainter& ACanvas, const QRect& ClientRect, bool Proportionnel,
                         TCouleur CouleurFond) const;
    // "COMPTA", "PAIE" or "DAREDUDARERA".
    QString ObtenirNomThemeApplication() const;
    // A W x H picture of the user: the picture file clipped to a disc, or the initials on a disc of
    // CouleurRond when there is no picture or it cannot be read (logged).
    QImage ObtenirImageUtilisateur(const TZuvInfosUtilisateur& InfosUtil, int W, int H, TCouleur CouleurRond,
                                   TCouleur CouleurTexte, TCouleur CouleurFond, int TailleText) const;

private:
    TDataModuleTheme();
    const TStyleTheme* styleEnCours_ = nullptr;
    bool estThemeSombre_ = false;
};

TDataModuleTheme* ObtenirDataModuleTheme();

// Initials of a user: first letter of the first name and of the name, or the first two letters of
// the name without first name; upper case.
QString InitialesUtilisateur(const TZuvInfosUtilisateur& InfosUtil);

// Folder searched for the native drawing library "sk4d.dll": the program's folder when the file is
// there, else HKLM "SOFTWARE\DareduDarera\Production" "RepExe", else HKCU
// "Software\TILGO-DREMU\Global\Repertoires" "WinProgramme".
QString ObtenirRepertoireSkia();
