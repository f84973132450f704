// Pictures the library prepares at start-up: the grid titles' sort markers and the application
// icon, and the routine that makes an icon from a bitmap.
#pragma once
#include <QtCore/QList>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

// Sort markers of grid titles: index 0 ascending ("TRI_AZ"), index 1 descending ("TRI_ZA").
// Empty before start-up.
const QList<QPixmap>& ListeImagesTri();
// Replaces the sort markers (the theme module gives its own).
void DefinirImagesTri(const QList<QPixmap>& Images);
// The application's icon ("MF").
const QIcon& IconeApplication();
// Creates the two start-up pictures (library start-up) and frees them (finalisation).
void CreerImagesDemarrage();
void LibererImagesDemarrage();

// An icon of the given size whose picture is the source stretched to it, or a plain button-face
// surface when the source is missing, empty or of zero width or height; fully opaque.
QIcon CreerIconeDepuisBitmap(const QPixmap& source, int largeur, int hauteur);
