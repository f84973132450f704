/*
 * Checks the picture cache, the drawing of bitmaps whose white is left out, small conversions and
 * the copy of the report folder. The cache tests write encoded pictures to a temporary folder and
 * load them through ListeImages(), one cache for the whole process that is emptied after each
 * test. The drawing tests record on a QPicture and replay it over red, so a column that was not
 * painted shows up red. The report folder test works on process-wide settings and depends on its
 * order: DemarrerUtilsCDE() comes before the readings and ArreterUtilsCDE() after them.
 */
#include "editions/cde/U_UtilsCDE.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_DialogueYavClientType.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "tests/support/Dossiers.h"
#include "tests/support/RegistreTemporaire.h"
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Encodes in memory so that a test can write the bytes under a name whose extension does not match
// them. A failed encoding is reported but does not stop the test.
QByteArray encoder(const QImage& image, const char* format) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&b, format));
    return b.data();
}

// Every pixel holds index 1, the colour (10, 20, 30). An indexed picture is needed to see whether
// loading keeps 8 bits.
QImage palette8() {
    QImage i(4, 3, QImage::Format_Indexed8);
    i.setColorTable({qRgb(255, 255, 255), qRgb(10, 20, 30), qRgb(200, 0, 0)});
    i.fill(1);
    return i;
}

class ImagesCDE : public ::testing::Test {
protected:
    // The cache outlives the test, and pictures left in it would upset the counts of the next one.
    void TearDown() override { ListeImages().ToutSupprimer(); }
    test::DossierTemporaire dossier;
};

TEST_F(ImagesCDE, CacheParNomExact) {
    QImage rgb(5, 4, QImage::Format_RGB32);
    rgb.fill(Qt::green);
    const QString png = dossier.ecrire(QStringLiteral("Logo.png"), encoder(rgb, "PNG"));
    // Same bytes under a name that differs by case alone: a separate entry can then come only from
    // the exact comparison of names.
    const QString autreCasse = dossier.ecrire(QStringLiteral("LOGO.png"), encoder(rgb, "PNG"));
    TListeImages& cache = ListeImages();
    const QImage a = cache.LImages(png);
    // The cache key identifies the pixel data of a QImage, so equal keys mean the stored picture
    // was handed out and the file was not decoded again.
    EXPECT_EQ(cache.Images(png).cacheKey(), a.cacheKey());
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_NE(cache.LImages(autreCasse).cacheKey(), a.cacheKey());
    EXPECT_EQ(cache.Count(), 2);
    // A file that cannot be read: an error, nothing kept, and the next call tries again.
    const QString absent = dossier.fichier(QStringLiteral("absent.bmp"));
    EXPECT_THROW(cache.LImages(absent), EInvalidGraphic);
    EXPECT_EQ(cache.Count(), 2);
    // The file appears under the name that has just failed; loading it now shows that the failure
    // was not remembered.
    dossier.ecrire(QStringLiteral("absent.bmp"), encoder(rgb, "BMP"));
    EXPECT_EQ(cache.LImages(absent).size(), QSize(5, 4));
    cache.ToutSupprimer();
    EXPECT_EQ(cache.Count(), 0);
    // The test still holds the first picture, but the emptied cache has to decode the file again,
    // which gives new pixel data and so a new key.
    EXPECT_NE(cache.LImages(png).cacheKey(), a.cacheKey());
}

// Sheets print from worker threads: each file is loaded once whoever asks first.
TEST_F(ImagesCDE, CachePartageEntreThreads) {
    QImage rgb(3, 3, QImage::Format_RGB32);
    rgb.fill(Qt::gray);
    QStringList fichiers;
    for (int i = 0; i < 4; ++i)
        fichiers << dossier.ecrire(QStringLiteral("img%1.png").arg(i), encoder(rgb, "PNG"));
    // One list for each of the 8 threads, so they write without a lock. The outer vector is not
    // resized while they run, which keeps the captured references valid.
    std::vector<std::vector<qint64>> cles(8);
    std::vector<std::thread> threads;
    for (auto& c : cles)
        threads.emplace_back([&fichiers, &c] {
            // 50 rounds over 4 files give 200 keys for each thread, in the same order.
            for (int tour = 0; tour < 50; ++tour)
                for (const QString& f : fichiers)
                    c.push_back(ListeImages().LImages(f).cacheKey());
        });
    for (auto& t : threads)
        t.join();
    // 1600 requests have left 4 entries. The lists compared below must also be identical: a file
    // decoded twice by two threads would give one of them another key.
    EXPECT_EQ(ListeImages().Count(), 4);
    for (const auto& c : cles)
        EXPECT_EQ(c, cles[0]);
}

// The extension chooses the decoder; the picture keeps its source's depth.
TEST_F(ImagesCDE, DecodeurEtProfondeur) {
    QImage rgb(6, 2, QImage::Format_RGB32);
    rgb.fill(Qt::blue);
    QImage alpha(6, 2, QImage::Format_ARGB32);
    alpha.fill(qRgba(0, 0, 255, 128));
    // Opaque pictures come back in 24 bits although their source is RGB32 in memory, palettes stay
    // indexed and a PNG with alpha keeps 32 bits. The case of the extension does not count, and a
    // name without extension is read as a BMP.
    const struct {
        const char* nom;
        QByteArray contenu;
        QImage::Format format;
    } cas[] = {
        {"photo.JPG", encoder(rgb, "JPEG"), QImage::Format_RGB888},
        {"photo2.jpeg", encoder(rgb, "JPEG"), QImage::Format_RGB888},
        {"plan.bmp", encoder(palette8(), "BMP"), QImage::Format_Indexed8},
        {"plan24.BMP", encoder(rgb, "BMP"), QImage::Format_RGB888},
        {"sans extension", encoder(rgb, "BMP"), QImage::Format_RGB888},
        {"icone.png", encoder(palette8(), "PNG"), QImage::Format_Indexed8},
        {"fond.png", encoder(rgb, "PNG"), QImage::Format_RGB888},
        {"voile.Png", encoder(alpha, "PNG"), QImage::Format_ARGB32},
    };
    for (const auto& c : cas) {
        const QImage i = ListeImages().LImages(dossier.ecrire(QString::fromUtf8(c.nom), c.contenu));
        EXPECT_EQ(i.format(), c.format) << c.nom;
    }
    // A PNG named as a JPEG is read as a JPEG, and fails.
    EXPECT_THROW(ListeImages().LImages(dossier.ecrire(QStringLiteral("faux.jpg"), encoder(rgb, "PNG"))),
                 EInvalidGraphic);
}

// Plays what was drawn on a recording device over a red background.
QImage rejouer(const QPicture& enregistrement, QSize taille) {
    QImage r(taille, QImage::Format_RGB32);
    r.fill(Qt::red);
    QPainter p(&r);
    p.drawPicture(0, 0, enregistrement);
    return r;
}

// Columns [debut, fin) of row y all of colour c.
bool colonnes(const QImage& i, int y, int debut, int fin, QRgb c) {
    // The replayed picture is RGB32, whose pixels read back with full alpha, so the same alpha is
    // forced on the expected colour. An empty range gives true.
    for (int x = debut; x < fin; ++x)
        if (i.pixel(x, y) != (c | 0xFF000000u))
            return false;
    return true;
}

TEST(DessinCDE, TransparentLaisseLeBlanc) {
    // Two pixels over 20 columns: the white one covers columns 0 to 9 and the black one 10 to 19.
    QImage deux(2, 1, QImage::Format_RGB888);
    deux.setPixel(0, 0, qRgb(255, 255, 255));
    deux.setPixel(1, 0, qRgb(0, 0, 0));
    QPicture enregistrement;
    {
        QPainter p(&enregistrement);
        DessinerBitmapTransparent(p, deux, QRect(0, 0, 20, 10));
    }
    // The recording's bounds begin at column 10, so the white half was not drawn at all, not even
    // in a transparent colour. The painter has to be closed before this is read, hence the block
    // above.
    EXPECT_EQ(enregistrement.boundingRect(), QRect(10, 0, 10, 10));
    const QImage r = rejouer(enregistrement, QSize(20, 10));
    for (int y = 0; y < 10; ++y)
        EXPECT_TRUE(colonnes(r, y, 0, 10, qRgb(255, 0, 0)) && colonnes(r, y, 10, 20, qRgb(0, 0, 0))) << y;

    // 8-bit: colours from the palette; 3 pixels over 10 columns: runs placed by rounding.
    QImage huit(3, 1, QImage::Format_Indexed8);
    huit.setColorTable({qRgb(255, 255, 255), qRgb(10, 20, 30)});
    // The indices 1, 0, 1 are stretched to 10 columns from x = 5. Their edges fall at 0, 3.33,
    // 6.67 and 10, rounded to 0, 3, 7 and 10, so the runs are columns 5 to 7, 8 to 11 and 12 to
    // 14.
    huit.setPixel(0, 0, 1);
    huit.setPixel(1, 0, 0);
    huit.setPixel(2, 0, 1);
    QPicture e8;
    {
        QPainter p(&e8);
        DessinerBitmapTransparent(p, huit, QRect(5, 2, 10, 4));
    }
    const QImage r8 = rejouer(e8, QSize(20, 8));
    EXPECT_TRUE(colonnes(r8, 3, 5, 8, qRgb(10, 20, 30)));
    EXPECT_TRUE(colonnes(r8, 3, 8, 12, qRgb(255, 0, 0)));
    EXPECT_TRUE(colonnes(r8, 3, 12, 15, qRgb(10, 20, 30)));
    // The target covers rows 2 to 5; the rows just above and below it must still be red.
    EXPECT_TRUE(colonnes(r8, 1, 0, 20, qRgb(255, 0, 0)) && colonnes(r8, 6, 0, 20, qRgb(255, 0, 0)));
}

TEST(DessinCDE, SeulsHuitEtVingtQuatreBits) {
    QPicture e;
    QPainter p(&e);
    // These formats have 32, 32, 1 and 16 bits. RGB32 is refused although it has no alpha: the
    // depth decides.
    for (const QImage::Format f :
         {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_Mono, QImage::Format_RGB16}) {
        QImage i(2, 2, f);
        try {
            DessinerBitmapTransparent(p, i, QRect(0, 0, 4, 4));
            // Reached when no exception was thrown, which the test counts as a failure.
            ADD_FAILURE() << "format " << f;
        } catch (const EInvalidGraphic& x) {
            EXPECT_EQ(x.Message(), QStringLiteral("Seuls les bitmaps 8bits et 24bits sont gérés !"));
        }
    }
}

TEST(DessinCDE, EtirementBlancTransparent) {
    QImage deux(2, 1, QImage::Format_RGB888);
    deux.setPixel(0, 0, qRgb(255, 255, 255));
    deux.setPixel(1, 0, qRgb(0, 0, 255));
    // With transparent set, the white pixel lets the red background show; without it, white is
    // painted like the other colours.
    for (const bool transparent : {true, false}) {
        QPicture e;
        {
            QPainter p(&e);
            DessinerBitmapDIB(p, deux, QRect(0, 0, 20, 10), transparent);
        }
        const QImage r = rejouer(e, QSize(20, 10));
        EXPECT_TRUE(colonnes(r, 5, 0, 10, transparent ? qRgb(255, 0, 0) : qRgb(255, 255, 255)))
            << transparent;
        EXPECT_TRUE(colonnes(r, 5, 10, 20, qRgb(0, 0, 255))) << transparent;
    }
}

TEST(ConversionsCDE, LongueursTextesPoints) {
    // 1 cm at 96 pixels per inch is 96 / 2.54 = 37.8, rounded to 38.
    EXPECT_EQ(CmEnPixels(1), 38);
    EXPECT_EQ(CmEnPixels(2.54f), 96);
    EXPECT_EQ(CmEnPixels(0), 0);
    EXPECT_FLOAT_EQ(DistancePoints({1, 1}, {4, 5}), 5.0f);
    // The differences are 80000 and 60000. The square of the first is 6.4 thousand million, beyond
    // a 32-bit integer, while the root of the sum is exactly 100000.
    EXPECT_FLOAT_EQ(DistancePoints({-40000, 0}, {40000, 60000}), 100000.0f); // no 32-bit overflow
    EXPECT_TRUE(PointsEgaux({3, -2}, {3, -2}));
    EXPECT_FALSE(PointsEgaux({3, -2}, {-2, 3}));

    // Ordinary, no-break and narrow no-break spaces all go, inside the text as well as at its
    // ends. A text left with nothing becomes "0", so the result can be read as a number.
    const struct {
        QString texte, attendu;
    } espaces[] = {
        {QStringLiteral("1 234 567,89"), QStringLiteral("1234567,89")},
        {QStringLiteral("1\u00A0234\u202F000"), QStringLiteral("1234000")},
        {QStringLiteral(" 12 "), QStringLiteral("12")},
        {QString(), QStringLiteral("0")},
        {QStringLiteral("   "), QStringLiteral("0")},
    };
    for (const auto& c : espaces)
        EXPECT_EQ(SupprimerEspaces(c.texte), c.attendu) << c.texte.toStdString();

    // Up to 30 characters a path is left alone; the 31 of liasse_245.cde trigger the cut. What
    // remains is the first two characters, "..." and the file name, joined by the separator that
    // stands before the name. That is why /home gives /h and the mixed network path gives slashes.
    // Without a separator, even a long name is kept whole.
    const struct {
        QString chemin, attendu;
    } chemins[] = {
        {QStringLiteral("C:\\Users\\Compta\\Documents\\Etats\\bilan.cde"),
         QStringLiteral("C:\\...\\bilan.cde")},
        {QStringLiteral("C:\\Etats\\Modeles\\liasse_24.cde"),
         QStringLiteral("C:\\Etats\\Modeles\\liasse_24.cde")}, // 30
        {QStringLiteral("C:\\Etats\\Modeles\\liasse_245.cde"), QStringLiteral("C:\\...\\liasse_245.cde")},
        {QStringLiteral("/home/compta/documents/etats/bilan.cde"), QStringLiteral("/h/.../bilan.cde")},
        {QStringLiteral("\\\\serveur\\partage/etats/annee 2024/bilan.cde"),
         QStringLiteral("\\\\/.../bilan.cde")},
        {QStringLiteral("un_nom_de_fichier_sans_aucun_separateur.cde"),
         QStringLiteral("un_nom_de_fichier_sans_aucun_separateur.cde")},
    };
    for (const auto& c : chemins)
        EXPECT_EQ(RaccourcirChemin(c.chemin), c.attendu) << c.chemin.toStdString();
}

// The report folder copy follows the registry and central readers, not an environment file.
TEST(RepertoireEtats, CopieSuitLeRegistreEtLeCentral) {
    // The registry values are written to a temporary registry that has to be in place before the
    // first access below.
    test::RegistreTemporaire registre;
    test::DossierTemporaire dossier;
    CollecterLigneDeCommande({});
    ViderReglagesEnvironnement();
    // Must come before the registry is read: it sets up the hook through which the copy learns of
    // a new report folder.
    DemarrerUtilsCDE();
    ASSERT_TRUE(EcrireRegistreIni(HKEY_CURRENT_USER,
                                  QStringLiteral("Software\\TILGO-DREMU\\Global\\Repertoires"),
                                  QStringLiteral("WinEtats"), QStringLiteral("/srv/etats")));
    LireRegistreRepertoires();
    EXPECT_EQ(RepEtatCDE(), QStringLiteral("/srv/etats"));

    ViderReglagesEnvironnement();
    // The configuration file changes RepEtat but not the copy, which still holds the registry's
    // folder. It has also survived the reset of the settings just before.
    LireFichierConfiguration(dossier.ecrire(QStringLiteral("poste.cfg"), "RepEtat=/autre/etats\r\n"));
    EXPECT_EQ(RepEtat, QStringLiteral("/autre/etats"));
    EXPECT_EQ(RepEtatCDE(), QStringLiteral("/srv/etats"));

    ViderReglagesEnvironnement();
    TZuvEnvironnement central;
    central.WinEtats = QStringLiteral("/central/etats");
    // The central settings replace the value that came from the registry.
    AppliquerEnvironnement(central);
    EXPECT_EQ(RepEtatCDE(), QStringLiteral("/central/etats"));

    ArreterUtilsCDE();
    EXPECT_EQ(RepEtatCDE(), QString());
    // Stopping both empties the copy and removes the hook, so later readings no longer reach it.
    EXPECT_FALSE(CrochetsEnvironnement().RepertoireEtatsCharge);
    ViderReglagesEnvironnement();
}

} // namespace
