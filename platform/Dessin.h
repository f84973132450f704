// Drawing services of the platform that the print and sheet code relies on: the screen's
// resolution, the integer scaling of the Windows API and text measurement.
#pragma once
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <memory>

class QFont;

// Pixels per inch of the screen, the unit of every sheet and print position: fixed at 96 so that
// pages and their positions never depend on the display the program runs on.
constexpr int PixelsParPouceEcran = 96;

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
