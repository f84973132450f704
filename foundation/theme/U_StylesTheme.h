// The application styles the theme module can switch on, and the colour values of the library.
// A style is a named palette; "the active style is enabled" means that one was applied
// (DefinirStyleActif). Colours are 24-bit values in blue-green-red byte order ($BBGGRR); a set
// high byte marks a system colour (its low byte is the system colour's index).
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPalette>

using TCouleur = int;

constexpr TCouleur clNone = 0x1FFFFFFF;
constexpr TCouleur clBlack = 0x000000;
constexpr TCouleur clWhite = 0xFFFFFF;
constexpr TCouleur clSilver = 0xC0C0C0;
constexpr TCouleur clSystemColor = static_cast<TCouleur>(0xFF000000u);
constexpr TCouleur clWindow = clSystemColor | 5;
constexpr TCouleur clWindowText = clSystemColor | 8;
constexpr TCouleur clHighlight = clSystemColor | 13;
constexpr TCouleur clHighlightText = clSystemColor | 14;
constexpr TCouleur clBtnFace = clSystemColor | 15;
constexpr TCouleur clGrayText = clSystemColor | 17;

// True for a system colour (high byte set).
bool EstCouleurSysteme(TCouleur Couleur);
// The RGB value of a colour: a system colour is resolved through the application's palette
// (fixed defaults without a graphical application); clNone stays clNone.
TCouleur ColorToRGB(TCouleur Couleur);
// Conversions where drawing starts (system colours resolved).
QColor CouleurEnQColor(TCouleur Couleur);
TCouleur QColorEnCouleur(const QColor& Couleur);

// One style: its name and its colours.
struct TStyleTheme {
    QString Nom;
    QPalette Palette;
    bool Sombre = false;
    // A colour of the style's palette.
    TCouleur Couleur(QPalette::ColorRole Role, QPalette::ColorGroup Groupe = QPalette::Active) const;
};

// The twelve style names, as the styles report them ("DareduDarera", ..., "Paie_Sombre_Menu").
const QStringList& NomsStylesTheme();
// The style of that name (ignoring case), or null.
const TStyleTheme* TrouverStyleTheme(const QString& Nom);
// Makes the named style the active one and gives its palette to the application; false (and
// nothing changes) when no style has that name.
bool DefinirStyleActif(const QString& Nom);
// No style enabled any more; the application gets back its palette of before the first style.
void RetirerStyleActif();
// The enabled style, or null when none was applied.
const TStyleTheme* StyleActif();
