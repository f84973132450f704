/*
 * Tests of a Windows-like registry kept in JSON files, one for each root. Most tests go through
 * Registre, which gives a handle on a root's file, then check both what the handle reads back and
 * the bytes on disk. Together they fix the rules callers rely on: names match without case but
 * keep their first spelling, the machine root refuses changes, unreadable data is not silently
 * lost, and two processes can write at once. The fixture gives each test its own folder, so no
 * state passes between tests through the files.
 */
#include "platform/Registre.h"
#include "tests/support/Dossiers.h"
#include "tests/support/RegistreTemporaire.h"
#include "tests/support/VariableEnvironnement.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Both roots moved to a temporary folder for the test.
class RegistreTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the roots are moved again each
    // time, before the test body opens them.
    test::RegistreTemporaire dossier;
};

const QString kCle = QStringLiteral("Software\\TILGO-DREMU\\Global");

TEST_F(RegistreTest, ValeursDeChaqueTypeRelues) {
    // Each entry aims at a limit of the storage: text that JSON must escape, both ends of the
    // 32-bit range, empty binary data, and a value with an empty name. The length 4 is given
    // because the binary data starts with a zero byte, where a plain C string would end.
    const QList<TValeurRegistre> ecrites = {
        TValeurRegistre::chaine(QStringLiteral("Tracer"), QStringLiteral("1")),
        TValeurRegistre::chaine(QStringLiteral("Accents"), QStringLiteral("é\"\\\r\n£¤")),
        TValeurRegistre::entier(QStringLiteral("Min"), INT32_MIN),
        TValeurRegistre::entier(QStringLiteral("Max"), INT32_MAX),
        TValeurRegistre::booleen(QStringLiteral("Vrai"), true),
        TValeurRegistre::booleen(QStringLiteral("Faux"), false),
        TValeurRegistre::binaire(QStringLiteral("Bin"), QByteArray("\x00\x01\xff\x80", 4)),
        TValeurRegistre::binaire(QStringLiteral("BinVide"), QByteArray()),
        TValeurRegistre::chaine(QString(), QStringLiteral("défaut")),
    };
    FichierRegistre hkcu = Registre(HKEY_CURRENT_USER);
    ASSERT_TRUE(hkcu.ecrireValeurs(kCle, ecrites));
    // List equality also checks the order, so values must come back in the order they were
    // written.
    EXPECT_EQ(hkcu.valeurs(kCle), ecrites);
    // These bits cover reading and writing by the group and by others; a single one left set makes
    // the check below fail.
    const QFileDevice::Permissions autres =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(hkcu.fichier()) & autres); // the user's own settings

    // A copy of the file under another name is read from disk, not from the cache.
    const QString copie = dossier.fichier(QStringLiteral("copie.json"));
    ASSERT_TRUE(QFile::copy(hkcu.fichier(), copie));
    const QList<TValeurRegistre> relues = FichierRegistre(copie).valeurs(kCle);
    EXPECT_EQ(relues, ecrites);
    // Types are compared on their own, so that the test does not depend on how far the equality of
    // TValeurRegistre looks at them.
    for (const TValeurRegistre& v : relues)
        EXPECT_EQ(v.type(), ecrites[relues.indexOf(v)].type()) << v.nom.toStdString();
}

TEST_F(RegistreTest, NomsSansRegardALaCasseEtOrdreDeCreation) {
    FichierRegistre r = Registre(HKEY_CURRENT_USER);
    // Paths accept outer separators, slashes or backslashes, and any case: this call and the third
    // one reach the same key, which keeps the spelling Zeta given first.
    ASSERT_TRUE(r.ecrireValeur(QStringLiteral("\\Software\\Zeta\\"),
                               TValeurRegistre::entier(QStringLiteral("B"), 1)));
    ASSERT_TRUE(
        r.ecrireValeur(QStringLiteral("software/alpha"), TValeurRegistre::entier(QStringLiteral("X"), 1)));
    ASSERT_TRUE(
        r.ecrireValeur(QStringLiteral("SOFTWARE\\ZETA"), TValeurRegistre::entier(QStringLiteral("a"), 2)));
    // Rewriting "b" keeps its place and spelling, and takes the new type.
    ASSERT_TRUE(r.ecrireValeur(QStringLiteral("Software\\Zeta"),
                               TValeurRegistre::chaine(QStringLiteral("b"), QStringLiteral("t"))));

    // The empty path stands for the root itself.
    EXPECT_EQ(r.sousCles(QString()), QStringList{QStringLiteral("Software")});
    // Creation order, not alphabetical order, which would put alpha first.
    EXPECT_EQ(r.sousCles(QStringLiteral("software")),
              (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha")}));
    const QList<TValeurRegistre> v = r.valeurs(QStringLiteral("sOftware\\zEta"));
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0], TValeurRegistre::chaine(QStringLiteral("B"), QStringLiteral("t")));
    EXPECT_EQ(v[1], TValeurRegistre::entier(QStringLiteral("a"), 2));
    EXPECT_EQ(r.valeur(QStringLiteral("software\\zeta"), QStringLiteral("A")),
              TValeurRegistre::entier(QStringLiteral("a"), 2));
    EXPECT_FALSE(r.valeur(QStringLiteral("software\\zeta"), QStringLiteral("absent")));
    EXPECT_FALSE(r.cleExiste(QStringLiteral("software\\beta")));
    EXPECT_TRUE(r.valeurs(QStringLiteral("software\\beta")).isEmpty());

    EXPECT_TRUE(r.supprimerValeur(QStringLiteral("SOFTWARE\\zeta"), QStringLiteral("B")));
    // The result tells whether something was removed, so deleting the same value again gives
    // false.
    EXPECT_FALSE(r.supprimerValeur(QStringLiteral("SOFTWARE\\zeta"), QStringLiteral("B")));
    EXPECT_TRUE(r.supprimerCle(QStringLiteral("software\\ZETA")));
    EXPECT_FALSE(r.cleExiste(QStringLiteral("Software\\Zeta")));
    EXPECT_TRUE(r.cleExiste(QStringLiteral("Software\\alpha")));
    EXPECT_FALSE(r.supprimerCle(QString())); // never the root
}

TEST_F(RegistreTest, MachineEnLectureSeule) {
    // The installation's file, as the installer (or a test) writes it.
    FichierRegistre installation(FichierRacineRegistre(HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(installation.ecrireValeur(
        QStringLiteral("SOFTWARE\\DareduDarera\\Production"),
        TValeurRegistre::chaine(QStringLiteral("RepExe"), QStringLiteral("/opt/x"))));
    const QByteArray avant = test::lireFichier(installation.fichier());

    FichierRegistre hklm = Registre(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(hklm.lectureSeule());
    EXPECT_EQ(hklm.valeur(QStringLiteral("software\\daredudarera\\production"), QStringLiteral("repexe")),
              TValeurRegistre::chaine(QStringLiteral("RepExe"), QStringLiteral("/opt/x")));
    EXPECT_FALSE(hklm.ecrireValeur(QStringLiteral("SOFTWARE\\DareduDarera"),
                                   TValeurRegistre::entier(QStringLiteral("N"), 1)));
    EXPECT_FALSE(
        hklm.supprimerValeur(QStringLiteral("SOFTWARE\\DareduDarera\\Production"), QStringLiteral("RepExe")));
    EXPECT_FALSE(hklm.supprimerCle(QStringLiteral("SOFTWARE")));
    EXPECT_TRUE(hklm.creerCle(QStringLiteral("SOFTWARE\\DareduDarera"))); // exists: opening works
    EXPECT_FALSE(hklm.creerCle(QStringLiteral("SOFTWARE\\Autre")));
    // Comparing the bytes shows that the refused calls left the file untouched.
    EXPECT_EQ(test::lireFichier(installation.fichier()), avant);
    // A refused write must not be diverted to the user's root either.
    EXPECT_FALSE(Registre(HKEY_CURRENT_USER).cleExiste(QStringLiteral("SOFTWARE")));
}

TEST_F(RegistreTest, FichierIlisibleJamaisEcrase) {
    // Valid JSON with the wrong shape: a key's name is a number. Unlike a bad value, which is set
    // aside alone, this makes the whole file unreadable, so reads find nothing and writes are
    // refused.
    const QByteArray abime = "{\"cles\": [ {\"nom\": 3} ]}";
    const QString f = dossier.ecrire(QStringLiteral("HKEY_CURRENT_USER.json"), abime);
    FichierRegistre r = Registre(HKEY_CURRENT_USER);
    EXPECT_FALSE(r.cleExiste(QStringLiteral("x")));
    EXPECT_FALSE(r.ecrireValeur(QStringLiteral("x"), TValeurRegistre::entier(QStringLiteral("n"), 1)));
    EXPECT_EQ(test::lireFichier(f), abime);
}

// Kept outside the test because the plain function below, installed as the reporting callback, has
// no other place to store what it receives.
QStringList signales;
void retenirSignalement(const QString& texte) {
    signales << texte;
}

// A value that cannot be read is left aside alone: the file's other values read as usual, the
// value reads as missing and is named once; writing another value keeps it in the file as it was
// written, writing or deleting a value of its name drops it.
TEST_F(RegistreTest, ValeurIllisibleLaisseeDeCoteSeule) {
    signales.clear();
    DefinirSignalementRegistre(retenirSignalement);
    // Three values cannot be read: Grand exceeds the 32-bit maximum of 2147483647, Inconnu has an
    // unknown type, and B holds characters outside the base 64 alphabet. Readable values stand on
    // both sides of them, to show that reading goes on.
    const QString f = dossier.ecrire(QStringLiteral("HKEY_CURRENT_USER.json"), R"({"cles": [
        {"nom": "Software", "cles": [{"nom": "S", "valeurs": [
          {"nom": "Avant", "type": "entier", "donnee": 7},
          {"nom": "Grand", "type": "entier", "donnee": 999999999999},
          {"nom": "Inconnu", "type": "date", "donnee": "2024-01-01"},
          {"nom": "Apres", "type": "chaine", "donnee": "1"}]},
          {"nom": "Voisine", "valeurs": [{"nom": "B", "type": "binaire", "donnee": "pas du base 64 !"},
                                          {"nom": "V", "type": "booleen", "donnee": true}]}]}]})");
    FichierRegistre r = Registre(HKEY_CURRENT_USER);
    const QString cle = QStringLiteral("Software\\S");
    EXPECT_EQ(r.valeurs(cle), (QList<TValeurRegistre>{
                                  TValeurRegistre::entier(QStringLiteral("Avant"), 7),
                                  TValeurRegistre::chaine(QStringLiteral("Apres"), QStringLiteral("1"))}));
    EXPECT_FALSE(r.valeur(cle, QStringLiteral("grand")));
    EXPECT_EQ(r.valeurs(QStringLiteral("Software\\Voisine")),
              QList<TValeurRegistre>{TValeurRegistre::booleen(QStringLiteral("V"), true)});
    // One report for each of Grand, Inconnu and B, although several reads have gone by. The
    // indexes used next need this size, hence the assertion.
    ASSERT_EQ(signales.size(), 3) << signales.join(u'\n').toStdString();
    // The value is quoted as compact JSON with its members sorted by name, so donnee comes first
    // although the file starts with nom.
    EXPECT_EQ(signales[0],
              QStringLiteral("Registre \"%1\" : valeur \"Grand\" de la clé "
                             "\"HKEY_CURRENT_USER\\Software\\S\" illisible "
                             "({\"donnee\":999999999999,\"nom\":\"Grand\",\"type\":\"entier\"}) : "
                             "elle est ignorée, sa valeur par défaut s'applique")
                  .arg(f));
    EXPECT_TRUE(signales[2].contains(
        QStringLiteral("valeur \"B\" de la clé \"HKEY_CURRENT_USER\\Software\\Voisine\"")));

    // Writes keep what they cannot read, and the file read again names nothing again.
    ASSERT_TRUE(r.ecrireValeur(cle, TValeurRegistre::entier(QStringLiteral("Nouveau"), 1)));
    EXPECT_TRUE(test::lireFichier(f).contains("999999999999"));
    EXPECT_TRUE(test::lireFichier(f).contains("pas du base 64 !"));
    // Avant, Apres and Nouveau; the two unreadable values stay in the file but are not counted.
    EXPECT_EQ(r.valeurs(cle).size(), 3);
    EXPECT_EQ(signales.size(), 3);
    ASSERT_TRUE(r.ecrireValeur(cle, TValeurRegistre::entier(QStringLiteral("GRAND"), 12)));
    EXPECT_EQ(r.valeur(cle, QStringLiteral("grand")), TValeurRegistre::entier(QStringLiteral("GRAND"), 12));
    EXPECT_FALSE(test::lireFichier(f).contains("999999999999"));
    // Deleting succeeds even though the value reads as missing, because its entry is still in the
    // file.
    EXPECT_TRUE(r.supprimerValeur(cle, QStringLiteral("inconnu")));
    EXPECT_FALSE(test::lireFichier(f).contains("2024-01-01"));
    DefinirSignalementRegistre(nullptr);
}

// Does not use the fixture, which would move the roots whose default place is checked here.
TEST(RegistreEmplacement, RacinesParDefautEtDeplacees) {
    test::VariableEnvironnement registre("OMBRISEL_REGISTRE", std::nullopt);
    test::VariableEnvironnement config("XDG_CONFIG_HOME", "/tmp/conf");
    EXPECT_EQ(FichierRacineRegistre(HKEY_CURRENT_USER),
              QStringLiteral("/tmp/conf/ombrisel/HKEY_CURRENT_USER.json"));
    EXPECT_TRUE(
        FichierRacineRegistre(HKEY_LOCAL_MACHINE).endsWith(QStringLiteral("/HKEY_LOCAL_MACHINE.json")));
    // This variable names the folder itself: no ombrisel subfolder is added, unlike under
    // XDG_CONFIG_HOME.
    qputenv("OMBRISEL_REGISTRE", "/a/b");
    EXPECT_EQ(FichierRacineRegistre(HKEY_LOCAL_MACHINE), QStringLiteral("/a/b/HKEY_LOCAL_MACHINE.json"));
}

// Two processes writing the same file at the same time lose none of each other's values.
TEST_F(RegistreTest, EcrituresConcurrentesDeDeuxProcessus) {
    const int n = 40;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // Distinct prefixes keep the two sets of names apart, so any missing value is a lost write and
    // not a replaced one.
    const QString prefixe = pid == 0 ? QStringLiteral("fils") : QStringLiteral("pere");
    FichierRegistre r = Registre(HKEY_CURRENT_USER);
    bool ok = true;
    // The write stands to the left of &&, so it still runs after an earlier failure.
    for (int i = 0; i < n; ++i)
        ok = r.ecrireValeur(kCle, TValeurRegistre::entier(prefixe + QString::number(i), i)) && ok;
    // The child must leave here: returning would run the fixture's destructor and the remaining
    // tests a second time. _exit skips destructors and passes the result on as the exit status.
    if (pid == 0)
        _exit(ok ? 0 : 1);
    int statut = 0;
    ASSERT_EQ(waitpid(pid, &statut, 0), pid);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
    // The child may have written after the parent's last write, so the parent's handle has to
    // notice changes made by others: 40 + 40 = 80 values.
    EXPECT_EQ(r.valeurs(kCle).size(), 2 * n);
}

} // namespace
