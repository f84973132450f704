// Zip archives, read back by an independent reader (unzip, installed by scripts/setup) and by our
// own extraction. Hostile archives are built here byte by byte.
#include "foundation/echanges/U_Zip.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Exception.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using test::DossierTemporaire;
using test::lireFichier;

// The code -1 stands for a program that could not be started, took too long or ended abnormally;
// tests that expect 0 then fail without a special case.
struct Resultat {
    int code = -1;
    QString sortie;
};

Resultat executer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // names flagged UTF-8 shown as such
    p.setProcessEnvironment(env);
    // Error output is merged with normal output, so a single text holds whatever the program had
    // to say.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programme, arguments);
    // Closing its input at once means that a program which reads from it meets the end of the data
    // instead of waiting for an answer.
    p.closeWriteChannel();
    // Also false when the program could not be started. The limit is one minute, after which the
    // default result is returned and the process object ends the program as it is destroyed.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Skipping returns from the current function, so this has to stand directly in the body of a test;
// inside a helper it would leave the helper alone and the test would go on. It expands to a bare
// "if", so no "else" should follow it.
#define EXIGER_UNZIP()                                                                                       \
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())                                   \
    GTEST_SKIP() << "unzip absent (scripts/setup l'installe)"

// Names of the archive's entries as unzip lists them.
QStringList nomsUnzip(const QString& archive) {
    // The option prints one name per line. Skipping empty parts drops the one after the last line
    // end, so the list has as many elements as the archive has entries.
    const Resultat r = executer(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    return r.sortie.split(u'\n', Qt::SkipEmptyParts);
}

// A zip file of stored (uncompressed) entries, for names our writer would never produce.
QByteArray archiveBrute(const QList<std::pair<QByteArray, QByteArray>>& entrees) {
    // Zip numbers are little-endian whatever the machine, hence the conversion before the raw
    // bytes are appended.
    auto u16 = [](QByteArray& b, quint16 v) {
        v = qToLittleEndian(v);
        b.append(reinterpret_cast<const char*>(&v), 2);
    };
    auto u32 = [](QByteArray& b, quint32 v) {
        v = qToLittleEndian(v);
        b.append(reinterpret_cast<const char*>(&v), 4);
    };
    QByteArray donnees, central;
    for (const auto& [nom, contenu] : entrees) {
        // The checksum is the true one, so a correct reader accepts the content. Tests that want a
        // damaged entry change the bytes after the archive is built.
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(contenu.constData()), uInt(contenu.size())));
        // Taken before anything is appended for this entry: it is the offset of its local header,
        // which the central directory has to repeat exactly for a reader to find the entry.
        const quint32 position = quint32(donnees.size());
        // Local header, in the fixed order of the format. The signature goes out as 50 4B 03 04,
        // so the file starts with "PK". The flags and the method that follow the version are zero:
        // no encryption, content stored as it is.
        u32(donnees, 0x04034b50);
        u16(donnees, 20);
        u16(donnees, 0);
        u16(donnees, 0);
        u16(donnees, 0);
        // A packed date, with the day in the low five bits and the month just above: 0x21 is 32 +
        // 1, month 1 and day 1. Zero would name no real day.
        u16(donnees, 0x21);
        u32(donnees, crc);
        // The compressed and the original size are equal because the content is stored.
        u32(donnees, quint32(contenu.size()));
        u32(donnees, quint32(contenu.size()));
        u16(donnees, quint16(nom.size()));
        // No extra field, so the content begins right after the name. The test on altered content
        // counts on this to find its first byte.
        u16(donnees, 0);
        donnees += nom + contenu;
        // The central record repeats the checksum, sizes and name of the local header. The two
        // must agree, and the name is written here without any check, which is what lets the tests
        // use names that point elsewhere.
        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 20);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0x21);
        u32(central, crc);
        u32(central, quint32(contenu.size()));
        u32(central, quint32(contenu.size()));
        u16(central, quint16(nom.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        // Last fixed field of the record, followed by the name.
        u32(central, position);
        central += nom;
    }
    QByteArray fin;
    // End record. The number of entries appears twice, for this volume and for the whole archive,
    // which are the same here; then come the size of the central directory and its offset, equal
    // to the size of the data since it follows directly.
    u32(fin, 0x06054b50);
    u16(fin, 0);
    u16(fin, 0);
    // Counts are held on 16 bits and sizes on 32, without Zip64 records, which is ample for the
    // few short entries the tests ask for.
    u16(fin, quint16(entrees.size()));
    u16(fin, quint16(entrees.size()));
    u32(fin, quint32(central.size()));
    u32(fin, quint32(donnees.size()));
    u16(fin, 0);
    return donnees + central + fin;
}

// Gives each test a temporary folder of its own with a small tree under "src". Archives and
// extracted files go in the same folder, beside the sources, so nothing is shared between tests.
class Zip : public ::testing::Test {
protected:
    DossierTemporaire dossier;
    // Files to archive, below <folder>/src.
    QString src(const QString& relatif) const { return dossier.fichier(QStringLiteral("src/") + relatif); }
    void SetUp() override {
        dossier.ecrire(QStringLiteral("src/a.txt"), "premier fichier\n");
        // This one is 200,003 bytes long and highly repetitive, with a different ending, so a copy
        // cut short would not compare equal. It is also the one file in a subfolder, which the
        // tests on stored paths rely on.
        dossier.ecrire(QStringLiteral("src/sous/b.txt"), QByteArray(200000, 'b') + "fin");
        dossier.ecrire(QStringLiteral("src/été.txt"), "accents");
        dossier.ecrire(QStringLiteral("src/vide.log"), QByteArray());
    }
    // The order matters: "a.txt" comes first and is therefore the entry that the functions dealing
    // with the first file must find. The empty log file is left out.
    QStringList lesTrois() const {
        return {src(QStringLiteral("a.txt")), src(QStringLiteral("sous/b.txt")),
                src(QStringLiteral("été.txt"))};
    }
};

TEST_F(Zip, ExtensionEtNom) {
    EXPECT_EQ(ZuvZip::GetZipExtension(), QStringLiteral(".zip"));
    EXPECT_EQ(ZuvZip::AjouterExtensionZip(QStringLiteral("/x/sauve")), QStringLiteral("/x/sauve.zip"));
}

TEST_F(Zip, AllerRetourSansMotDePasseLuParUnzip) {
    EXIGER_UNZIP();
    const QString archive = dossier.fichier(QStringLiteral("a.zip"));
    // The base folder and the last argument work together: names are stored relative to "src", so
    // the second file keeps "sous/" in front of its name.
    ASSERT_TRUE(ZuvZip::ArchiverFichiers(archive, lesTrois(), QString(), QStringLiteral("Sauvegarde"),
                                         dossier.fichier(QStringLiteral("src")), true));
    EXPECT_TRUE(ZuvZip::EstFichierZip(archive));
    EXPECT_EQ(nomsUnzip(archive), (QStringList{QStringLiteral("a.txt"), QStringLiteral("sous/b.txt"),
                                               QStringLiteral("été.txt")}));
    // Makes unzip read the entries and compare their checksums without writing files, so the
    // archive is judged by a reader that shares no code with the one tested further down.
    EXPECT_EQ(executer(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive}).code, 0);
    EXPECT_TRUE(
        executer(QStringLiteral("unzip"), {QStringLiteral("-z"), archive}).sortie.contains(u"Sauvegarde"));
    const QString sortie = dossier.fichier(QStringLiteral("unzip"));
    ASSERT_EQ(
        executer(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), sortie}).code,
        0);
    EXPECT_EQ(lireFichier(sortie + QStringLiteral("/sous/b.txt")),
              lireFichier(src(QStringLiteral("sous/b.txt"))));

    // Our own extraction, with the stored folders.
    const QString nous = dossier.fichier(QStringLiteral("nous/profond"));
    TInterceptionMessages messages;
    ASSERT_TRUE(ZuvZip::ExtraireArchive(archive, nous, QString(), true));
    EXPECT_TRUE(messages.Textes().isEmpty());
    for (const QString& f :
         {QStringLiteral("a.txt"), QStringLiteral("sous/b.txt"), QStringLiteral("été.txt")})
        EXPECT_EQ(lireFichier(nous + u'/' + f), lireFichier(src(f))) << f.toStdString();
    EXPECT_EQ(ZuvZip::RetournerNomFichierDansZip(archive), QStringLiteral("a.txt"));
}

TEST_F(Zip, MotDePasseChiffreLesEntrees) {
    EXIGER_UNZIP();
    const QString archive = dossier.fichier(QStringLiteral("p.zip"));
    // No base folder and no stored folders, so the entry of the subfolder is simply "b.txt", the
    // name looked for after the extraction.
    ASSERT_TRUE(ZuvZip::ArchiverFichiers(archive, lesTrois(), QStringLiteral("Mot2Passe"), QString(),
                                         QString(), false));

    const QString bon = dossier.fichier(QStringLiteral("bon"));
    EXPECT_EQ(
        executer(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-P"),
                                           QStringLiteral("Mot2Passe"), archive, QStringLiteral("-d"), bon})
            .code,
        0);
    EXPECT_EQ(lireFichier(bon + QStringLiteral("/b.txt")), lireFichier(src(QStringLiteral("sous/b.txt"))));
    // The independent reader refuses the archive without the right password.
    const QString mauvais = dossier.fichier(QStringLiteral("mauvais"));
    // The listing of an encrypted archive stays readable without a password; it is the extraction
    // that has to fail, with a non-zero code.
    EXPECT_NE(
        executer(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-P"),
                                           QStringLiteral("autre"), archive, QStringLiteral("-d"), mauvais})
            .code,
        0);
    EXPECT_FALSE(QFileInfo::exists(mauvais + QStringLiteral("/a.txt")));
    EXPECT_TRUE(
        executer(QStringLiteral("unzip"), {QStringLiteral("-Zv"), archive}).sortie.contains(u"encrypted"));

    // The password is compared with regard to case, and an empty one does not pass for an
    // encrypted archive.
    EXPECT_TRUE(ZuvZip::TesterMotDePasseZip(archive, QStringLiteral("Mot2Passe")));
    EXPECT_FALSE(ZuvZip::TesterMotDePasseZip(archive, QStringLiteral("mot2passe")));
    EXPECT_FALSE(ZuvZip::TesterMotDePasseZip(archive, QString()));

    TInterceptionMessages messages;
    const QString nous = dossier.fichier(QStringLiteral("nous"));
    // Three entries are encrypted but one warning is expected: the extraction stops at the first
    // refusal and does not repeat the message for the others.
    EXPECT_FALSE(ZuvZip::ExtraireArchive(archive, nous, QStringLiteral("faux"), false));
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Mot de passe de l'archive incorrect !")});
    EXPECT_EQ(messages.Messages().value(0).Type, mtWarning);
    EXPECT_TRUE(QDir(nous).isEmpty());
    // The collector gathers messages until it is emptied, so each comparison below would otherwise
    // also see those of the previous attempt.
    messages.Vider();
    EXPECT_FALSE(ZuvZip::ExtraireArchive(archive, nous, QString(), false)); // no password at all
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Mot de passe de l'archive incorrect !")});
    EXPECT_FALSE(QFileInfo::exists(nous + QStringLiteral("/a.txt")));
    messages.Vider();
    // The target folder is the one used by the two refused attempts, which shows that they left
    // nothing to hinder a correct one.
    ASSERT_TRUE(ZuvZip::ExtraireArchive(archive, nous, QStringLiteral("Mot2Passe"), false));
    EXPECT_EQ(lireFichier(nous + QStringLiteral("/été.txt")), QByteArray("accents"));
}

// Accents count: the same word with "e" for "é" is refused, so letters are not reduced to their
// plain form before use. The euro sign is there because it has no place in Latin-1.
TEST_F(Zip, MotDePasseAccentueEnWindows1252) {
    const QString archive = dossier.fichier(QStringLiteral("p.zip"));
    ASSERT_TRUE(ZuvZip::ArchiverFichier(archive, src(QStringLiteral("a.txt")), QStringLiteral("clé€"),
                                        QString(), QString(), false));
    EXPECT_TRUE(ZuvZip::TesterMotDePasseZip(archive, QStringLiteral("clé€")));
    EXPECT_FALSE(ZuvZip::TesterMotDePasseZip(archive, QStringLiteral("cle€")));
}

// The folders are stored in the archive and dropped on extraction: "sous/b.txt" lands as "b.txt".
// Listing folders as well as files proves that no empty "sous" is created.
TEST_F(Zip, SansArborescenceLesFichiersSontAplatis) {
    const QString archive = dossier.fichier(QStringLiteral("a.zip"));
    ASSERT_TRUE(ZuvZip::ArchiverFichiers(archive, lesTrois(), QString(), QString(),
                                         dossier.fichier(QStringLiteral("src")), true));
    const QString cible = dossier.fichier(QStringLiteral("plat"));
    TInterceptionMessages messages;
    ASSERT_TRUE(ZuvZip::ExtraireArchive(archive, cible, QString(), false));
    EXPECT_EQ(QDir(cible).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("été.txt")}));
    EXPECT_EQ(lireFichier(cible + QStringLiteral("/b.txt")), lireFichier(src(QStringLiteral("sous/b.txt"))));
}

TEST_F(Zip, PremierFichierSeulSansMessage) {
    const QString archive = dossier.fichier(QStringLiteral("a.zip"));
    ASSERT_TRUE(ZuvZip::ArchiverFichiers(archive, lesTrois(), QString(), QString(),
                                         dossier.fichier(QStringLiteral("src")), true));
    TInterceptionMessages messages;
    // The target is a full file name, unrelated to the name of the entry: the content of "a.txt"
    // must arrive as "seul.cde", and its folder is created beforehand.
    const QString cible = dossier.fichier(QStringLiteral("un/seul.cde"));
    QDir().mkpath(dossier.fichier(QStringLiteral("un")));
    ASSERT_TRUE(ZuvZip::ExtrairePremierFichier(archive, cible));
    EXPECT_EQ(lireFichier(cible), "premier fichier\n");
    // The folder holds this single file, so no intermediate file is left and the two other entries
    // were not extracted.
    EXPECT_EQ(QDir(dossier.fichier(QStringLiteral("un"))).entryList(QDir::Files),
              QStringList{QStringLiteral("seul.cde")});

    // Failures leave nothing behind and show nothing.
    const QString chiffree = dossier.fichier(QStringLiteral("c.zip"));
    ASSERT_TRUE(ZuvZip::ArchiverFichier(chiffree, src(QStringLiteral("a.txt")), QStringLiteral("secret"),
                                        QString(), QString(), false));
    // The directory of an archive is at its end, so keeping the first 60 bytes removes it
    // altogether.
    const QString tronquee = dossier.ecrire(QStringLiteral("t.zip"), lireFichier(archive).left(60));
    // The one entry is a folder, so the archive is valid yet has no first file to extract.
    const QString vide = dossier.ecrire(QStringLiteral("v.zip"), archiveBrute({{"dossier/", QByteArray()}}));
    for (const QString& a : {chiffree, tronquee, vide, dossier.fichier(QStringLiteral("absente.zip"))}) {
        EXPECT_FALSE(ZuvZip::ExtrairePremierFichier(a, dossier.fichier(QStringLiteral("x.cde"))))
            << a.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dossier.fichier(QStringLiteral("x.cde")))) << a.toStdString();
    }
    EXPECT_TRUE(messages.Textes().isEmpty());
}

// Shows which name is stored for a file according to the base folder and to the choice of keeping
// folders. A file that is not below the base folder is stored from the root, as if no base had
// been given.
TEST_F(Zip, CheminsStockes) {
    EXIGER_UNZIP();
    const QString b = src(QStringLiteral("sous/b.txt"));
    QString depuisRacine = QFileInfo(b).absoluteFilePath();
    // Stored names do not start with "/": "/tmp/d/src/sous/b.txt" is expected as
    // "tmp/d/src/sous/b.txt".
    depuisRacine.remove(0, 1);
    const struct {
        const char* cas;
        QString cheminRelatif;
        bool archiverRepertoire;
        QString attendu;
    } cas[] = {
        {"relatif au dossier donné", dossier.fichier(QStringLiteral("src")), true,
         QStringLiteral("sous/b.txt")},
        {"dossier donné avec \\ final",
         QDir::toNativeSeparators(dossier.fichier(QStringLiteral("src"))) + u'\\', true,
         QStringLiteral("sous/b.txt")},
        {"sans dossier : depuis la racine", QString(), true, depuisRacine},
        {"fichier hors du dossier donné", dossier.fichier(QStringLiteral("ailleurs")), true, depuisRacine},
        {"sans les répertoires", dossier.fichier(QStringLiteral("src")), false, QStringLiteral("b.txt")},
    };
    for (const auto& c : cas) {
        // The same path serves all the cases, so a new archive must replace the former one; if
        // entries were added to it, the list of names would grow beyond one.
        const QString archive = dossier.fichier(QStringLiteral("c.zip"));
        ASSERT_TRUE(
            ZuvZip::ArchiverFichier(archive, b, QString(), QString(), c.cheminRelatif, c.archiverRepertoire));
        EXPECT_EQ(nomsUnzip(archive), QStringList{c.attendu}) << c.cas;
        // The name returned is without its folders, whatever path was stored.
        EXPECT_EQ(ZuvZip::RetournerNomFichierDansZip(archive), QStringLiteral("b.txt")) << c.cas;
    }
}

TEST_F(Zip, MasquesExclusionsEtProgression) {
    EXIGER_UNZIP();
    // The archive is created in the folder that the mask covers, so it exists by the time it is
    // filled and could otherwise pick itself up.
    const QString archive = dossier.fichier(QStringLiteral("src/m.zip")); // inside the archived folder
    QList<double> global;
    QStringList fichiers;
    ASSERT_TRUE(ZuvZip::ArchiverFichiers(
        archive, {dossier.fichier(QStringLiteral("src")) + QStringLiteral("\\*.*")}, QString(), QString(),
        QString(), false, {QStringLiteral("*.LOG")}, [&](double p) { global << p; },
        [&](const QString& f, double p) {
            if (p == 100.0)
                fichiers << QFileInfo(f).fileName();
        }));
    // No recursion, exclusions without regard to case, the archive itself left out.
    EXPECT_EQ(nomsUnzip(archive), (QStringList{QStringLiteral("a.txt"), QStringLiteral("été.txt")}));
    // A file is noted when its progress reaches 100, so this list gives the files completed, in
    // order, and each appears once.
    EXPECT_EQ(fichiers, (QStringList{QStringLiteral("a.txt"), QStringLiteral("été.txt")}));
    ASSERT_FALSE(global.isEmpty());
    EXPECT_EQ(global.last(), 100.0);
    // Equal values in a row are accepted, a step backwards is not, so a progress bar fed with
    // these values does not move back.
    EXPECT_TRUE(std::is_sorted(global.cbegin(), global.cend()));
}

TEST_F(Zip, EchecsDeCreation) {
    // In the second row a valid file comes before the missing one: a single bad file makes the
    // whole call fail, it is not skipped.
    const struct {
        const char* cas;
        QString archive;
        QStringList fichiers;
        QString message;
    } cas[] = {
        {"dossier de l'archive absent",
         dossier.fichier(QStringLiteral("src")) + QStringLiteral("/absent/x.zip"),
         {src(QStringLiteral("a.txt"))},
         QStringLiteral("Création de l'archive zip impossible !")},
        {"fichier absent",
         dossier.fichier(QStringLiteral("x.zip")),
         {src(QStringLiteral("a.txt")), src(QStringLiteral("absent.txt"))},
         QStringLiteral("Compression du fichier impossible !")},
        {"un dossier n'est pas un fichier",
         dossier.fichier(QStringLiteral("x.zip")),
         {dossier.fichier(QStringLiteral("src/sous"))},
         QStringLiteral("Compression du fichier impossible !")},
    };
    for (const auto& c : cas) {
        try {
            ZuvZip::ArchiverFichiers(c.archive, c.fichiers, QString(), QString(), QString(), false);
            ADD_FAILURE() << c.cas;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << c.cas;
        }
    }
}

// An archive without entries is valid. Having nothing encrypted to try a password on, it accepts
// whatever password is given, even an empty one, and extracting it succeeds without a message.
TEST_F(Zip, ArchiveSansEntree) {
    const QString archive = dossier.fichier(QStringLiteral("vide.zip"));
    ASSERT_TRUE(ZuvZip::ArchiverFichiers(archive, {}, QStringLiteral("secret"), QString(), QString(), false));
    TInterceptionMessages messages;
    EXPECT_TRUE(ZuvZip::EstFichierZip(archive));
    EXPECT_TRUE(ZuvZip::TesterMotDePasseZip(archive, QStringLiteral("n'importe")));
    EXPECT_TRUE(ZuvZip::TesterMotDePasseZip(archive, QString()));
    EXPECT_EQ(ZuvZip::RetournerNomFichierDansZip(archive), QString());
    EXPECT_TRUE(ZuvZip::ExtraireArchive(archive, dossier.fichier(QStringLiteral("x")),
                                        QStringLiteral("secret"), true));
    EXPECT_TRUE(messages.Textes().isEmpty());
}

// The quick check looks at the two letters "PK" at the start, with regard to case, and not at the
// structure: a text that begins that way passes, and it is the functions that open the archive
// which refuse it.
TEST_F(Zip, FichiersQuiNeSontPasDesArchives) {
    const QString pk = dossier.ecrire(QStringLiteral("pk.zip"), "PK n'importe quoi");
    const QString autre = dossier.ecrire(QStringLiteral("autre.zip"), "Pk");
    const QString court = dossier.ecrire(QStringLiteral("court.zip"), "P");
    const QString absent = dossier.fichier(QStringLiteral("absent.zip"));
    EXPECT_TRUE(ZuvZip::EstFichierZip(pk));
    EXPECT_FALSE(ZuvZip::EstFichierZip(autre));
    EXPECT_FALSE(ZuvZip::EstFichierZip(court));
    // A missing file raises here, whereas the password test and the two name functions below
    // answer false or an empty text.
    EXPECT_THROW(ZuvZip::EstFichierZip(absent), EInOutError);

    TInterceptionMessages messages;
    EXPECT_FALSE(ZuvZip::TesterMotDePasseZip(pk, QString()));
    EXPECT_FALSE(ZuvZip::TesterMotDePasseZip(absent, QString()));
    EXPECT_EQ(ZuvZip::RetournerNomFichierDansZip(absent), QString());
    EXPECT_EQ(ZuvZip::LireNomFichierDansZip(absent), QString());
    // the reading routines' form raises what the other one shows
    try {
        ZuvZip::LireNomFichierDansZip(pk);
        ADD_FAILURE() << "no error";
    } catch (const EZipInvalide& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le fichier \"%1\" n'est pas une archive !").arg(pk));
    }
    // The calls above stay silent. From here on, each of the five calls shows exactly one message,
    // and the list at the end follows their order.
    EXPECT_TRUE(messages.Textes().isEmpty());

    const QString cible = dossier.fichier(QStringLiteral("cible"));
    EXPECT_EQ(ZuvZip::RetournerNomFichierDansZip(pk), QString());
    EXPECT_FALSE(ZuvZip::ExtraireArchive(pk, cible, QString(), true));
    EXPECT_FALSE(ZuvZip::ExtraireArchive(absent, cible, QString(), true));
    // An ordinary file stands where a folder would be needed, so the subfolder cannot be created.
    // The message is about the folder although the archive is invalid too: the target is prepared
    // before the archive is opened.
    const QString bloque = dossier.ecrire(QStringLiteral("fichier"), "x");
    EXPECT_FALSE(ZuvZip::ExtraireArchive(pk, bloque + QStringLiteral("/sous"), QString(), true));
    EXPECT_FALSE(ZuvZip::ExtraireArchiveEnMemoire(pk, nullptr, QString()));
    EXPECT_EQ(
        messages.Textes(),
        (QStringList{
            QStringLiteral("Le fichier \"%1\" n'est pas une archive !").arg(pk),
            QStringLiteral("Le fichier \"%1\" n'est pas une archive !").arg(pk),
            QStringLiteral("Le fichier de compression \"%1\" n'existe pas !").arg(absent),
            QStringLiteral("Impossible de créer le répertoire de décompression \"%1/sous\" !").arg(bloque),
            QStringLiteral("Code non pris en charge !")}));
}

TEST_F(Zip, ArchiveHostileRefuseeSansRienEcrire) {
    const QByteArray noms[] = {"../evil.txt", "a/../../evil.txt", "..\\evil.txt", "/tmp/ombrisel-evil.txt",
                               "\\evil.txt",  "C:\\evil.txt",     "../dossier/"};
    // Dropping the folders would bring these names back inside the target, yet they are refused in
    // that mode too.
    for (bool arborescence : {true, false}) {
        for (const QByteArray& nom : noms) {
            DossierTemporaire d;
            // The harmless entry comes first. Since the target must remain empty, the names have
            // to be examined before the first file is written.
            const QString archive =
                d.ecrire(QStringLiteral("h.zip"), archiveBrute({{"ok.txt", "sain"}, {nom, "malveillant"}}));
            // Two levels deep, so that climbing out stays within the temporary folder where it can
            // be seen: "../evil.txt" from "a/b" would land in "a/evil.txt".
            const QString cible = d.fichier(QStringLiteral("a/b"));
            TInterceptionMessages messages;
            EXPECT_FALSE(ZuvZip::ExtraireArchive(archive, cible, QString(), arborescence)) << nom.constData();
            EXPECT_EQ(messages.Textes(),
                      QStringList{QStringLiteral(
                                      "L'élément \"%1\" de l'archive sort du répertoire de décompression !")
                                      .arg(QString::fromLatin1(nom))})
                << nom.constData();
            EXPECT_TRUE(QDir(cible).isEmpty()) << nom.constData();
            EXPECT_FALSE(QFileInfo::exists(d.fichier(QStringLiteral("a/evil.txt"))));
            EXPECT_FALSE(QFileInfo::exists(d.fichier(QStringLiteral("evil.txt"))));
            EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/ombrisel-evil.txt")));
        }
    }
}

// What counts is where a name ends up, not whether it contains "..": "x/../ok.txt" comes down to
// "ok.txt" and "./y/z.txt" to "y/z.txt", both inside the target and accepted.
TEST_F(Zip, NomsQuiRestentDansLeDossierEtLiensSymboliques) {
    for (const QByteArray& parLeLien : {QByteArray("lien/dedans.txt"), QByteArray("lien/sous/dedans.txt")}) {
        DossierTemporaire d;
        const QString archive =
            d.ecrire(QStringLiteral("n.zip"),
                     archiveBrute({{"x/../ok.txt", "1"}, {"./y/z.txt", "2"}, {parLeLien, "3"}}));
        const QString cible = d.fichier(QStringLiteral("cible"));
        const QString ailleurs = d.fichier(QStringLiteral("ailleurs"));
        QDir().mkpath(cible);
        QDir().mkpath(ailleurs);
        // The link sits in the target before the extraction and leads out of it. The name of the
        // third entry looks harmless, so it takes a look at the disk to see where it goes.
        ASSERT_TRUE(QFile::link(ailleurs, cible + QStringLiteral("/lien")));
        TInterceptionMessages messages;
        EXPECT_FALSE(ZuvZip::ExtraireArchive(archive, cible, QString(), true));
        EXPECT_EQ(
            messages.Textes(),
            QStringList{QStringLiteral("L'élément \"%1\" de l'archive sort du répertoire de décompression !")
                            .arg(QString::fromLatin1(parLeLien))});
        EXPECT_TRUE(QDir(ailleurs).isEmpty()) << parLeLien.constData();
        // Unlike names that are wrong by themselves, this one is found out when its turn comes, so
        // the two entries before it are already written and stay.
        EXPECT_EQ(lireFichier(cible + QStringLiteral("/ok.txt")), QByteArray("1"));
        EXPECT_EQ(lireFichier(cible + QStringLiteral("/y/z.txt")), QByteArray("2"));
    }
}

} // namespace

namespace {

// An entry of more than 4 GiB needs Zip64 records. Slow (it deflates 4 GiB): run on demand with
// --gtest_also_run_disabled_tests.
TEST_F(Zip, DISABLED_FichierDePlusDe4GioEnZip64) {
    EXIGER_UNZIP();
    const QString gros = dossier.fichier(QStringLiteral("gros.bin"));
    {
        // The inner block closes the file before it is archived.
        QFile f(gros);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize((qint64(1) << 32) + 12345)); // sparse: costs no disk space
    }
    const QString archive = dossier.fichier(QStringLiteral("gros.zip"));
    ASSERT_TRUE(
        ZuvZip::ArchiverFichier(archive, gros, QStringLiteral("Mot2Passe"), QString(), QString(), false));
    EXPECT_EQ(executer(QStringLiteral("unzip"),
                       {QStringLiteral("-tq"), QStringLiteral("-P"), QStringLiteral("Mot2Passe"), archive})
                  .code,
              0);
    EXPECT_TRUE(ZuvZip::TesterMotDePasseZip(archive, QStringLiteral("Mot2Passe")));
    const QString cible = dossier.fichier(QStringLiteral("extrait"));
    QFile::remove(gros);
    TInterceptionMessages messages;
    ASSERT_TRUE(ZuvZip::ExtraireArchive(archive, cible, QStringLiteral("Mot2Passe"), false));
    // The size is 4,294,967,296 + 12,345 bytes. Held on 32 bits it would wrap around to 12,345,
    // which is what a reader or writer without Zip64 would find here.
    EXPECT_EQ(QFileInfo(cible + QStringLiteral("/gros.bin")).size(), (qint64(1) << 32) + 12345);
}

} // namespace

namespace {

// The size and the structure remain right, so the checksum alone can reveal the change.
TEST_F(Zip, ContenuAltereRefuseEtFichierRetire) {
    QByteArray octets = archiveBrute({{"bon.txt", "intact"}, {"abime.txt", "contenu"}});
    // The first match is in the local header, since the central directory comes at the end. The
    // name has nine letters and no extra field follows it, so adding 9 gives the "c" of "contenu",
    // which becomes "Kontenu".
    const qsizetype debut = octets.indexOf("abime.txt") + 9; // first byte of its content
    octets[debut] = 'K';
    const QString archive = dossier.ecrire(QStringLiteral("abime.zip"), octets);
    const QString cible = dossier.fichier(QStringLiteral("cible"));
    TInterceptionMessages messages;
    EXPECT_FALSE(ZuvZip::ExtraireArchive(archive, cible, QString(), true));
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Extraction du fichier \"abime.txt\" impossible !")});
    // The entry before the damaged one is kept; the damaged file itself is removed, so no wrong
    // content remains under its name.
    EXPECT_EQ(lireFichier(cible + QStringLiteral("/bon.txt")), QByteArray("intact"));
    EXPECT_FALSE(QFileInfo::exists(cible + QStringLiteral("/abime.txt")));
}

} // namespace
