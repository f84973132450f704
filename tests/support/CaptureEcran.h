// The test display's screen as a user's screenshot tool reads it: "xwd -root" (package x11-apps),
// which reads the screen window by window, per colormap, as ImageMagick's import and remote-help
// tools do. Tests on a real display (tests/support/avec_xvfb.sh) check with it that a window is
// painted as the user gets it, not only in the program's own memory.
#pragma once
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace test {

// The whole screen; a null image when xwd is missing or fails (Erreur says why).
QImage CaptureEcran(QString* Erreur = nullptr);

// Colours of the area of an image (sampled every other pixel), at most Plafond counted.
int NombreCouleurs(const QImage& Image, const QRect& Zone, int Plafond = 64);

// Captures the screen until the area shows more than one colour (painted), processing the
// program's events in between, for at most Secondes; the number of colours of the last capture
// (0 when no capture could be made, Erreur then says why).
int CouleursPeintes(const QRect& Zone, QString* Erreur = nullptr, int Secondes = 10);

} // namespace test
