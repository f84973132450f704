/*
 * Gives the page code its arithmetic and text measurement: rounded integer scaling, Qt's
 * resolution ratio, the replay of a recorded page at a chosen size, and a measurement that can be
 * replaced. MesureTexte returns the one installed through DefinirMesureTexte, or else a default
 * built at first need. The installed one is shared by the whole process, and a reference to it
 * holds only while someone owns the object.
 */
#include "platform/rendu/Dessin.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

int MulDiv(int Nombre, int Numerateur, int Denominateur) {
    if (Denominateur == 0)
        return -1;
    const qint64 produit = qint64(Nombre) * qint64(Numerateur);
    // The sign is set aside and the division done on magnitudes, which sends halves away from
    // zero: -5 × 1 ÷ 2 gives 2 remainder 1, then 3, hence -3.
    const bool negatif = (produit < 0) != (Denominateur < 0);
    const quint64 p = quint64(produit < 0 ? -produit : produit);
    const quint64 d = quint64(std::llabs(qint64(Denominateur)));
    quint64 q = p / d;
    if ((p % d) * 2 >= d)
        ++q;
    // The least 32-bit integer is refused too, its magnitude being one past the maximum. A
    // returned -1 may also be a true result.
    if (q > quint64(std::numeric_limits<int>::max()))
        return -1;
    return negatif ? -int(q) : int(q);
}

qreal EchelleQt(const QPaintDevice& Appareil) {
    // A picture's resolution is the application's own one.
    const int resolutionQt = QPicture().logicalDpiY();
    return resolutionQt > 0 && Appareil.logicalDpiY() > 0 ? qreal(Appareil.logicalDpiY()) / resolutionQt
                                                          : 1.0;
}

void DessinerPageEcran(QPainter& Peintre, const QPicture& Page, qreal EchelleX, qreal EchelleY) {
    // The replay scales each axis by the device's resolution over the picture's.
    qreal rejeuX = 1.0, rejeuY = 1.0;
    if (const QPaintDevice* appareil = Peintre.device()) {
        if (appareil->logicalDpiX() > 0 && Page.logicalDpiX() > 0)
            rejeuX = qreal(appareil->logicalDpiX()) / Page.logicalDpiX();
        if (appareil->logicalDpiY() > 0 && Page.logicalDpiY() > 0)
            rejeuY = qreal(appareil->logicalDpiY()) / Page.logicalDpiY();
    }
    Peintre.save();
    // Dividing by the replay scale cancels it: a picture at 96 dpi replayed at 600 dpi grows 6.25
    // times, so a scale of 2 is set as 0.32.
    Peintre.scale(EchelleX / rejeuX, EchelleY / rejeuY);
    Peintre.drawPicture(0, 0, Page);
    Peintre.restore();
}

namespace {
// Font metrics on a device of PixelsParPouceEcran, so that point sizes give screen pixels.
class TMesureTexteDefaut final : public TMesureTexte {
public:
    TMesureTexteDefaut() : appareil_(1, 1, QImage::Format_ARGB32) {
        const int ppm = int(std::lround(PixelsParPouceEcran / 0.0254));
        appareil_.setDotsPerMeterX(ppm);
        appareil_.setDotsPerMeterY(ppm);
    }
    int LargeurTexte(const QFont& Police, const QString& Texte) const override {
        return int(std::lround(Metriques(Police).horizontalAdvance(Texte)));
    }
    int HauteurTexte(const QFont& Police) const override {
        return int(std::lround(Metriques(Police).height()));
    }

private:
    // The metrics of the last font measured on this thread: a report measures line after line
    // in one font, and making the metrics costs far more than measuring.
    const QFontMetricsF& Metriques(const QFont& Police) const {
        thread_local QFont derniere;
        thread_local std::optional<QFontMetricsF> metriques;
        // Font equality does not look at which properties were set explicitly, so the masks are
        // compared as well.
        if (!metriques || !(derniere == Police) || derniere.resolveMask() != Police.resolveMask()) {
            derniere = Police;
            metriques.emplace(Police, &appareil_);
        }
        return *metriques;
    }
    QImage appareil_;
};

std::shared_ptr<const TMesureTexte>& MesureInstallee() {
    static std::shared_ptr<const TMesureTexte> mesure;
    return mesure;
}
} // namespace

const TMesureTexte& MesureTexte() {
    if (const auto& m = MesureInstallee())
        return *m;
    static const TMesureTexteDefaut defaut;
    return defaut;
}

std::shared_ptr<const TMesureTexte> DefinirMesureTexte(std::shared_ptr<const TMesureTexte> Mesure) {
    // The old pointer is moved out before the new one comes in, so the caller becomes an owner of
    // the previous measurement and can install it again.
    auto precedente = std::move(MesureInstallee());
    MesureInstallee() = std::move(Mesure);
    return precedente;
}
