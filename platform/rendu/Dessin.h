// Drawing services of the platform that the print and sheet code relies on: the screen's
// resolution, the integer scaling of the Windows API and text measurement.
#pragma once
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <memory>

class QFont;
class QPaintDevice;
class QPainter;
class QPicture;

// Pixels per inch of the screen, the unit of every sheet and print position: fixed at 96 so that
// pages and their positions never depend on the display the program runs on.
constexpr int PixelsParPouceEcran = 96;

// The scale Qt applies on Appareil to lengths it holds independently of devices: the replay of
// a QPicture and the fixed lengths of a text layout (margins, indents) are scaled by the device's
// resolution over the application's own one.
qreal EchelleQt(const QPaintDevice& Appareil);

// Draws a page recorded in pixels at PixelsParPouceEcran so that one of its pixels covers
// EchelleX × EchelleY units of the painter's current coordinates (1 × 1: drawn as recorded,
// whatever the device's resolution), Qt's own replay scale taken back.
void DessinerPageEcran(QPainter& Peintre, const QPicture& Page, qreal EchelleX, qreal EchelleY);

// Nombre × Numerateur ÷ Denominateur computed on 64 bits and rounded to the nearest integer,
// halves away from zero; -1 when Denominateur is 0 or the result does not fit in 32 bits.
int MulDiv(int Nombre, int Numerateur, int Denominateur);

// Text measurement in pixels at PixelsParPouceEcran. The default measures with the font's
// metrics; tests install fixed metrics so that positions do not depend on the installed fonts.
class TMesureTexte {
public:
    virtual ~TMesureTexte() = default;
    virtual int LargeurTexte(const QFont& Police, const QString& Texte) const = 0;
    // Height of one line (ascent + descent).
    virtual int HauteurTexte(const QFont& Police) const = 0;
};

const TMesureTexte& MesureTexte();
// Installs a measurement (null puts the default back); returns the previous one.
std::shared_ptr<const TMesureTexte> DefinirMesureTexte(std::shared_ptr<const TMesureTexte> Mesure);
