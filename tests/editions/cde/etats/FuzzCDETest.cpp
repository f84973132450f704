// Sheet files damaged at random from valid ones (every record type of the current version, and
// an older file): reading may refuse them, never crash or let anything but the engine's error
// out. Each case has its own seed, so a failure names a case that can be replayed alone.
#include "Fixtures.h"
#include "Octets.h"
#include "editions/cde/U_FichierCDE.h"
#include "editions/impression/U_MoteurImpression.h"

#include <QtCore/QBuffer>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace test;

// A version-9 file: older header layout is only for 4 and below, older records for 9.
QByteArray ancienFichier() {
    QByteArray f = EncoderFichierCDE(TEnregHeader{}, {});
    f[4] = 9;
    Enreg dyna(453);
    dyna.a(16, chaine(255, "[X]")).a(322, chaine(128, "X")).a(451, octet(7));
    Enreg calcul(966);
    calcul.a(322, chaine(128, "C")).a(451, octet(2)).a(454, "[X]*2");
    return f + octet(teBande) + Enreg(25).a(20, octet(tbFDP)).octets() + octet(teDyna) + dyna.octets() +
           octet(teCalcul) + calcul.octets();
}

QByteArray muter(QByteArray f, std::mt19937& alea) {
    std::uniform_int_distribution<int> nature(0, 5), nombre(1, 8), valeur(0, 255);
    for (int n = nombre(alea); n > 0 && !f.isEmpty(); --n) {
        std::uniform_int_distribution<qsizetype> position(0, f.size() - 1);
        const qsizetype p = position(alea);
        switch (nature(alea)) {
        case 0:
            f[p] = char(valeur(alea));
            break; // any byte
        case 1:
            f[p] = char(std::array{0, 1, 255, 254}[valeur(alea) % 4]);
            break; // limits
        case 2:
            f.truncate(p);
            break;
        case 3:
            f.insert(p, QByteArray(nombre(alea), char(valeur(alea))));
            break;
        case 4:
            f.remove(p, nombre(alea));
            break;
        default:
            f[p] = char(valeur(alea) % 19);
            break; // a plausible type byte
        }
    }
    return f;
}

TEST(FichierCDEAleatoire, SeulesLesErreursDuMoteurSortent) {
    const QList<QByteArray> modeles = {EncoderFichierCDE(TEnregHeader{}, EnregsDeChaqueType()),
                                       ancienFichier()};
    int echecs = 0;
    for (unsigned graine = 1; graine <= 20000 && echecs < 10; ++graine) {
        std::mt19937 alea(graine);
        QBuffer b;
        b.setData(muter(modeles[graine % modeles.size()], alea));
        b.open(QIODevice::ReadOnly);
        try {
            const TFichierCDE f = LireFluxCDE(b, QStringLiteral("aleatoire.cde"));
            for (const TEnregComposant& r : f.Enregs)
                (void)EncoderEnregCDE(r); // what was read can be written again, or is refused cleanly
        } catch (const EMoteurImpression&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "seed " << graine << ": " << e.what();
            ++echecs;
        }
    }
}

} // namespace
