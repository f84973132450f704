// MD5 digests of texts and files.
#include "foundation/fichiers/U_ZuvHachage.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The MD5 digest of zero bytes. It is expected for an empty text, for an empty file and for a file
// that exists but cannot be read.
const QString kVide = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

TEST(Hachage, Textes) {
    const struct {
        QString texte;
        QString attendu;
    } cas[] = {
        {QStringLiteral("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72")},
        {QString(), kVide},
        {QStringLiteral("The quick brown fox jumps over the lazy dog"),
         QStringLiteral("9e107d9d372bb6826bd81d3542a419d6")},
        {QStringLiteral("é"), QStringLiteral("66ddcd97cfdeabb2f6fb8a999b4bc76f")}, // UTF-8 bytes C3 A9
    };
    for (const auto& c : cas)
        EXPECT_EQ(ZuvHachage::MD5(c.texte), c.attendu) << c.texte.toStdString();
}

// A missing file and a folder give an empty text, not a digest, which keeps them apart from an
// empty file.
TEST(Hachage, Fichiers) {
    test::DossierTemporaire d;
    // Larger than one read block, not a multiple of 64 bytes.
    QByteArray gros;
    // The conversion to char keeps the low eight bits, so the values run through a pattern that
    // repeats after 256 bytes. With 300,000 bytes, 32 remain after the last full group of 64, so
    // the final padding is exercised too.
    for (int i = 0; i < 300000; ++i)
        gros += char(i * 7);
    const QString grosFichier = d.ecrire(QStringLiteral("gros.bin"), gros);
    // The large file's digest computed independently of the routine under test.
    const QString grosAttendu =
        QString::fromLatin1(QCryptographicHash::hash(gros, QCryptographicHash::Md5).toHex());
    const struct {
        const char* cas;
        QString fichier;
        QString attendu;
    } cas[] = {
        {"abc", d.ecrire(QStringLiteral("abc.txt"), "abc"),
         QStringLiteral("900150983cd24fb0d6963f7d28e17f72")},
        {"fichier vide", d.ecrire(QStringLiteral("vide.txt"), QByteArray()), kVide},
        {"fichier absent", d.fichier(QStringLiteral("absent.txt")), QString()},
        {"un dossier n'est pas un fichier", d.chemin(), QString()},
        {"plusieurs blocs", grosFichier, grosAttendu},
    };
    for (const auto& c : cas)
        EXPECT_EQ(MD5Fichier(c.fichier), c.attendu) << c.cas;
}

TEST(Hachage, FichierIlisibleDonneLeCondenseDeRien) {
    // Root reads files whatever their permissions, so the file below would not be unreadable and
    // the check would fail for a reason outside the code.
    if (geteuid() == 0)
        GTEST_SKIP() << "root lit tous les fichiers";
    test::DossierTemporaire d;
    const QString f = d.ecrire(QStringLiteral("secret.txt"), "contenu");
    QFile::setPermissions(f, QFileDevice::Permissions());
    // Unlike a missing file, this one exists, so the result is the digest of nothing read: the
    // same value as for an empty file.
    EXPECT_EQ(MD5Fichier(f), kVide);
}

} // namespace
