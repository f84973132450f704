// A paint device of a fixed size at 96 pixels per inch whose painting goes to an engine the test
// gives (a recording engine, to see what reaches it).
//
//   MoteurEnregistreur moteur;                       // a test's QPaintEngine
//   test::AppareilPeinture appareil(moteur, QSize(800, 600));
//   QPainter p(&appareil);
#pragma once
#include <QtCore/QSize>
#include <QtGui/QPaintDevice>
#include <climits>

namespace test {

class AppareilPeinture : public QPaintDevice {
public:
    // The engine must outlive the device's painters.
    AppareilPeinture(QPaintEngine& moteur, QSize taille) : moteur_(&moteur), taille_(taille) {}
    QPaintEngine* paintEngine() const override { return moteur_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return taille_.width();
        case PdmHeight:
            return taille_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmWidthMM:
            return taille_.width() * 254 / 960;
        case PdmHeightMM:
            return taille_.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        }
        return 0;
    }

private:
    QPaintEngine* moteur_;
    QSize taille_;
};

} // namespace test
