/*
 * Takes a picture of the whole X screen by running the xwd program and decoding its dump into a
 * QImage, then judges whether an area has been painted by counting its distinct colours. The
 * waiting function repeats capture and count, letting the application handle its events in
 * between, until a second colour appears or the time runs out. A failed capture travels as a null
 * image with a message in the optional error string.
 */
#include "tests/support/CaptureEcran.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QtEndian>

namespace test {

namespace {

// The XWD file header: 25 unsigned 32-bit fields, most significant byte first.
enum ChampXwd {
    // The order is the file's own: a value is the field's index, so Largeur, the fifth, is read at
    // byte 16.
    TailleEntete,
    Version,
    FormatImage,
    Profondeur,
    Largeur,
    Hauteur,
    Decalage,
    OrdreOctets,
    UniteBitmap,
    OrdreBits,
    Remplissage,
    BitsParPixel,
    OctetsParLigne,
    ClasseVisuel,
    MasqueRouge,
    MasqueVert,
    MasqueBleu,
    BitsParRVB,
    EntreesTable,
    NombreCouleursTable,
    // Counts the unnamed fields after index 19 too, which makes the smallest header 100 bytes.
    NombreChamps = 25
};

// Does no bounds check: the caller must first have made sure that the 25 fields are present.
quint32 champ(const QByteArray& Fichier, int Index) {
    return qFromBigEndian<quint32>(Fichier.constData() + 4 * Index);
}

QImage lireXwd(const QByteArray& Fichier, QString& Erreur) {
    if (Fichier.size() < 4 * NombreChamps) {
        Erreur = QStringLiteral("capture xwd tronquée");
        return {};
    }
    const quint32 largeur = champ(Fichier, Largeur), hauteur = champ(Fichier, Hauteur);
    const quint32 parLigne = champ(Fichier, OctetsParLigne);
    // 32 bits a pixel when the screen is read at once, 24 when it is read window by window.
    const quint32 octetsParPixel = champ(Fichier, BitsParPixel) / 8;
    // With these masks alone accepted, an assembled pixel already has the layout of QRgb and needs
    // no shifting of its channels.
    if (champ(Fichier, FormatImage) != 2 || (octetsParPixel != 4 && octetsParPixel != 3) ||
        champ(Fichier, BitsParPixel) % 8 != 0 || champ(Fichier, MasqueRouge) != 0xFF0000 ||
        champ(Fichier, MasqueVert) != 0xFF00 || champ(Fichier, MasqueBleu) != 0xFF) {
        Erreur = QStringLiteral("capture xwd dans un format non lu (pixels de %1 bits)")
                     .arg(champ(Fichier, BitsParPixel));
        return {};
    }
    // The pixels follow the header and a colour table of 12 bytes an entry: a 107-byte header with
    // 256 colours puts them at 107 + 3072 = 3179.
    const qint64 debut =
        qint64(champ(Fichier, TailleEntete)) + 12 * qint64(champ(Fichier, NombreCouleursTable));
    if (Fichier.size() < debut + qint64(parLigne) * hauteur || parLigne < octetsParPixel * largeur) {
        Erreur = QStringLiteral("capture xwd tronquée");
        return {};
    }
    const bool poidsFaibleDabord = champ(Fichier, OrdreOctets) == 0;
    QImage image(int(largeur), int(hauteur), QImage::Format_RGB32);
    for (quint32 y = 0; y < hauteur; ++y) {
        // Rows advance by the file's stride, which may include padding: five 24-bit pixels take 15
        // bytes but can occupy 16.
        const char* ligne = Fichier.constData() + debut + qint64(y) * parLigne;
        auto* sortie = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < largeur; ++x) {
            const auto* octets = reinterpret_cast<const uchar*>(ligne + octetsParPixel * x);
            // Bytes 10 20 30 (hexadecimal) give 0x302010 when the least significant comes first,
            // 0x102030 otherwise.
            quint32 pixel = 0;
            for (quint32 i = 0; i < octetsParPixel; ++i)
                pixel |= quint32(octets[poidsFaibleDabord ? i : octetsParPixel - 1 - i]) << (8 * i);
            // Drops the unused fourth byte of a 32-bit pixel and makes the result opaque.
            sortie[x] = 0xFF000000u | (pixel & 0xFFFFFFu);
        }
    }
    return image;
}

} // namespace

QImage CaptureEcran(QString* Erreur) {
    QString erreur;
    QProcess xwd;
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    QImage image;
    if (!xwd.waitForStarted(10000))
        erreur = QStringLiteral("xwd ne démarre pas (paquet x11-apps, installé par scripts/setup)");
    else if (!xwd.waitForFinished(30000) || xwd.exitStatus() != QProcess::NormalExit || xwd.exitCode() != 0)
        erreur = QStringLiteral("xwd a échoué : ") + QString::fromLocal8Bit(xwd.readAllStandardError());
    else
        image = lireXwd(xwd.readAllStandardOutput(), erreur);
    // Also assigned on success, which clears a message left by an earlier call.
    if (Erreur)
        *Erreur = erreur;
    return image;
}

// Looks at every second pixel of every second row, so a 100 by 40 area costs 1000 reads and a
// one-pixel line can be missed. An area outside the image gives 0.
int NombreCouleurs(const QImage& Image, const QRect& Zone, int Plafond) {
    const QRect dedans = Zone.intersected(Image.rect());
    QSet<QRgb> couleurs;
    for (int y = dedans.top(); y <= dedans.bottom(); y += 2)
        for (int x = dedans.left(); x <= dedans.right(); x += 2) {
            couleurs.insert(Image.pixel(x, y));
            if (couleurs.size() >= Plafond)
                return int(couleurs.size());
        }
    return int(couleurs.size());
}

// Returns 0 at once when the capture fails, and 1 when the area is still uniform at the deadline.
// The deadline is tested after a capture, so at least one is made.
int CouleursPeintes(const QRect& Zone, QString* Erreur, int Secondes) {
    QDeadlineTimer limite(Secondes * 1000);
    int couleurs = 0;
    for (;;) {
        // This loop holds the thread, so the application's own windows could not paint without it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QImage ecran = CaptureEcran(Erreur);
        if (ecran.isNull())
            return 0;
        couleurs = NombreCouleurs(ecran, Zone);
        if (couleurs > 1 || limite.hasExpired())
            return couleurs;
        QThread::msleep(100);
    }
}

} // namespace test
