#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/noyau/U_Test.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

// When started by these tests with OMBRISEL_TEST_ECHO set, the test program itself is the child:
// it writes its working folder and its arguments (NUL-separated) to that file and ends with the
// code OMBRISEL_TEST_CODE, before any test runs.
const bool g_enfant = [] {
    const char* sortie = std::getenv("OMBRISEL_TEST_ECHO");
    if (!sortie)
        return false;
    QFile cmd(QStringLiteral("/proc/self/cmdline"));
    QByteArray arguments;
    if (cmd.open(QIODevice::ReadOnly))
        arguments = cmd.readAll();
    const QString fichier = QString::fromLocal8Bit(sortie);
    QFile f(fichier + QStringLiteral(".part"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QDir::currentPath().toLocal8Bit() + '\n');
        f.write(arguments.mid(arguments.indexOf('\0') + 1)); // without the program
        f.close();
        QFile::remove(fichier);
        f.rename(fichier); // complete when it appears
    }
    const char* code = std::getenv("OMBRISEL_TEST_CODE");
    _exit(code ? std::atoi(code) : 0);
}();

QString moiMeme() {
    return QCoreApplication::applicationFilePath();
}

// Runs the test program as a child and reads back what it saw.
class ProcessusTest : public ::testing::Test {
protected:
    void SetUp() override {
        sortie = dossier.fichier(QStringLiteral("sortie.txt"));
        qputenv("OMBRISEL_TEST_ECHO", sortie.toLocal8Bit());
        documents.clear();
        DefinirOuvreurDocument([](const QString& d, const QString& dossier) {
            documents << d + u'|' + dossier;
            return true;
        });
    }
    void TearDown() override {
        qunsetenv("OMBRISEL_TEST_ECHO");
        qunsetenv("OMBRISEL_TEST_CODE");
        DefinirOuvreurDocument(nullptr);
    }
    // Working folder of the child, then its arguments.
    QStringList vu() const {
        const QByteArray b = test::lireFichier(sortie);
        if (b.isEmpty())
            return {};
        const qsizetype nl = b.indexOf('\n');
        QStringList r{QString::fromLocal8Bit(b.left(nl))};
        for (const QByteArray& a : b.mid(nl + 1).split('\0'))
            r << QString::fromLocal8Bit(a);
        r.removeLast(); // after the final NUL
        return r;
    }
    test::DossierTemporaire dossier;
    QString sortie;
    TInterceptionMessages boites;
    static inline QStringList documents;
};

TEST(DecouperLigneCommande, RegleDesGuillemets) {
    struct Cas {
        const char* ligne;
        std::vector<const char*> attendu;
    };
    const Cas cas[] = {
        {R"("C:\Program Files\x.exe" -a "b c")", {R"(C:\Program Files\x.exe)", "-a", "b c"}},
        {"prog a  \t b ", {"prog", "a", "b"}},
        {R"(prog "a ""q"" b")", {"prog", R"(a "q" b)"}},
        {R"(prog a\"b c\\d)", {"prog", R"(a"b)", R"(c\\d)"}},
        {R"(prog "c:\dir\\" x)", {"prog", R"(c:\dir\)", "x"}},
        {R"(prog "" a"b c"d)", {"prog", "", "ab cd"}},
        {R"(prog \\\"x)", {"prog", R"(\"x)"}},
        {R"("prog sans fin)", {"prog sans fin"}},
        {R"("prog"a b)", {"prog", "a", "b"}},
    };
    for (const Cas& c : cas) {
        QStringList attendu;
        for (const char* a : c.attendu)
            attendu << QString::fromUtf8(a);
        EXPECT_EQ(DecouperLigneCommande(QString::fromUtf8(c.ligne)), attendu) << c.ligne;
    }
}

TEST_F(ProcessusTest, ArgumentsAvecBlancsEtGuillemetsSansShell) {
    qputenv("OMBRISEL_TEST_CODE", "7");
    const QString temoin = dossier.fichier(QStringLiteral("injecte"));
    const QString commande = u'"' + moiMeme() + QStringLiteral(R"(" "a b" "dit ""bonjour""" ; touch )") +
                             temoin + QStringLiteral(R"( $(touch )") + temoin + QStringLiteral(R"() * é)");
    int code = 0;
    ASSERT_TRUE(ExecWinAttendreCode(commande, code));
    EXPECT_EQ(code, 7);
    const QStringList args = vu().mid(1);
    EXPECT_EQ(args,
              (QStringList{QStringLiteral("a b"), QStringLiteral(R"(dit "bonjour")"), QStringLiteral(";"),
                           QStringLiteral("touch"), temoin, QStringLiteral("$(touch"), temoin + u')',
                           QStringLiteral("*"), QStringLiteral("é")}));
    EXPECT_FALSE(QFileInfo::exists(temoin));

    // Without quotes around the program, a ".exe" name, a handle kept and waited for: the test
    // program through a link of the test's folder, its own path may hold blanks (a checkout's).
    const QString lien = dossier.fichier(QStringLiteral("programme"));
    ASSERT_TRUE(QFile::link(moiMeme(), lien));
    ASSERT_FALSE(lien.contains(u' ')) << lien.toStdString();
    const THandle h = ExecWin(lien + QStringLiteral(".EXE x"), true, SW_HIDE, false);
    ASSERT_GT(h, 0);
    EXPECT_EQ(AttendreProcessus(h), 7);
    EXPECT_EQ(vu().mid(1), QStringList{QStringLiteral("x")});
    EXPECT_EQ(ExecWin(lien), 0); // handle closed: 0, the process is reaped in the background
}

// The child gets the working folder asked for ("\\" accepted); this process keeps its own.
TEST_F(ProcessusTest, DossierDeTravail) {
    const QString avant = QDir::currentPath();
    const QString travail = QFileInfo(dossier.fichier(QStringLiteral("travail/x"))).path();
    QDir().mkpath(travail);
    int code = -1;
    ASSERT_TRUE(ExecWinAttendreCode(CiterArgument(moiMeme()), code, false, SW_SHOWNORMAL,
                                    QString(travail).replace(u'/', u'\\')));
    EXPECT_EQ(vu().value(0), travail);
    EXPECT_EQ(QDir::currentPath(), avant);
    // A folder that does not exist: nothing starts.
    EXPECT_FALSE(ExecWinAttendreCode(CiterArgument(moiMeme()), code, false, SW_SHOWNORMAL,
                                     travail + QStringLiteral("/absent")));
    EXPECT_EQ(code, -1);
}

// Quoted arguments split back to the same text, whatever backslashes and double quotes they hold.
TEST(CiterArgument, DecoupeALIdentique) {
    const QString cas[] = {QString(),
                           QStringLiteral("simple"),
                           QStringLiteral("a b"),
                           QStringLiteral(R"(dit "oui")"),
                           QStringLiteral(R"(C:\dossier\)"),
                           QStringLiteral(R"(\"x\\)"),
                           QStringLiteral("é\t;$(x)")};
    for (const QString& c : cas)
        EXPECT_EQ(DecouperArguments(CiterArgument(c)), QStringList{c}) << c.toStdString();
    EXPECT_EQ(CiterArgument(QStringLiteral("ABC")), QStringLiteral("\"ABC\""));
}

TEST_F(ProcessusTest, ProgrammeAbsent) {
    const QString absent = dossier.fichier(QStringLiteral("absent prog"));
    int code = 5;
    try {
        ExecWinAttendreCode(u'"' + absent + QStringLiteral("\" -x"), code);
        ADD_FAILURE() << "no exception";
    } catch (const EProgrammeNonTrouve& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Programme \"%1\" non trouvé !").arg(absent));
    }
    EXPECT_FALSE(ExecWinAttendreCode(u'"' + absent + u'"', code, false));
    EXPECT_EQ(code, -1);
    EXPECT_EQ(ExecWin(absent, false, SW_SHOWNORMAL, false), 0);
    ExecWinAttendre(absent, false); // nothing to wait for
}

TEST_F(ProcessusTest, CommandeShell) {
    qputenv("OMBRISEL_TEST_CODE", "3");
    EXPECT_TRUE(
        ExecuterCommandeShell(moiMeme(), QStringLiteral("/passive \"/quiet x\""), {.Messages = true}));
    EXPECT_EQ(vu().mid(1), (QStringList{QStringLiteral("/passive"), QStringLiteral("/quiet x")}));
    EXPECT_FALSE(ExecuterCommandeShell(moiMeme(), QString(), {.Elever = true, .Messages = true}));
    EXPECT_FALSE(
        ExecuterCommandeShell(dossier.fichier(QStringLiteral("absent.exe")), QString(), {.Messages = true}));
    const QString doc = dossier.ecrire(QStringLiteral("lettre.pdf"), "%PDF");
    EXPECT_TRUE(ExecuterCommandeShell(u'"' + doc + u'"', QString()));
    const QString echec = QStringLiteral("Erreur à l'exécution de la commande !");
    EXPECT_EQ(boites.Textes(),
              (QStringList{QStringLiteral("La commande été exécutée avec succès !"), echec, echec}));
    ASSERT_EQ(boites.Messages().size(), 3);
    EXPECT_EQ(boites.Messages()[0].Type, mtInformation);
    EXPECT_EQ(boites.Messages()[1].Type, mtWarning);
    EXPECT_EQ(documents, QStringList{doc + u'|'});
}

TEST_F(ProcessusTest, OuvrirDocument) {
    const QString absent = dossier.fichier(QStringLiteral("absent.pdf"));
    EXPECT_FALSE(OuvrirDocument(absent, QStringLiteral("-p"), true));
    EXPECT_EQ(boites.Textes(), QStringList{absent + QStringLiteral(" -p introuvable !")});
    EXPECT_EQ(boites.Messages().value(0).Type, mtWarning);

    const QString doc = dossier.ecrire(QStringLiteral("sous dossier/note.txt"), "x");
    EXPECT_TRUE(
        OuvrirDocument(dossier.chemin() + QStringLiteral("\\sous dossier\\note.txt"), QString(), true));
    EXPECT_TRUE(OuvrirDocument(QStringLiteral("https://exemple.fr/a?b=1"), QString(), false));
    EXPECT_EQ(documents, (QStringList{doc + u'|' + dossier.chemin() + QStringLiteral("/sous dossier"),
                                      QStringLiteral("https://exemple.fr/a?b=1|")}));

    // A program is started in its own folder with its parameters.
    const QString copie = dossier.fichier(QStringLiteral("bin/lanceur"));
    ASSERT_TRUE(QFile::link(moiMeme(), copie));
    ASSERT_TRUE(OuvrirDocument(copie, QStringLiteral("\"-DAA_ID=12\" x"), true));
    for (int i = 0; i < 1000 && vu().isEmpty(); ++i)
        usleep(10000);
    EXPECT_EQ(vu(), (QStringList{dossier.chemin() + QStringLiteral("/bin"), QStringLiteral("-DAA_ID=12"),
                                 QStringLiteral("x")}));
}

// A script that starts a child of its own and waits for it: the time-out must end both.
TEST_F(ProcessusTest, AttenteLimiteeTermineLeGroupe) {
    const QString script = dossier.ecrire(
        QStringLiteral("long.sh"), "#!/bin/sh\necho \"en cours $1\"\nsleep 30 &\necho $! > \"$2\"\nwait\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString enfant = dossier.fichier(QStringLiteral("enfant.pid"));
    const QString journal = dossier.fichier(QStringLiteral("journal.txt"));
    int code = 0;
    QElapsedTimer chrono;
    chrono.start();
    EXPECT_EQ(ExecWinAttendreDelai(CiterArgument(script) + QStringLiteral(" lot ") + CiterArgument(enfant),
                                   1000, code, true, QString(), journal),
              TFinProcessus::DelaiDepasse);
    EXPECT_LT(chrono.elapsed(), 5000);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(test::lireFichier(journal), QByteArray("en cours lot\n"));
    // The script's own child is gone too (at most a zombie waiting for its new parent).
    const QByteArray pid = test::lireFichier(enfant).trimmed();
    ASSERT_FALSE(pid.isEmpty());
    for (int i = 0; i < 200; ++i) {
        const QByteArray etat =
            test::lireFichier(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
        if (etat.isEmpty() || etat.contains(") Z "))
            break;
        usleep(10000);
        if (i == 199)
            ADD_FAILURE() << "child still running: " << etat.constData();
    }

    // A program that ends in time gives its code; a missing one does not start.
    qputenv("OMBRISEL_TEST_CODE", "3");
    EXPECT_EQ(ExecWinAttendreDelai(CiterArgument(moiMeme()) + QStringLiteral(" a"), 20000, code),
              TFinProcessus::Termine);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(vu().mid(1), QStringList{QStringLiteral("a")});
    EXPECT_EQ(
        ExecWinAttendreDelai(CiterArgument(dossier.fichier(QStringLiteral("absent"))), 1000, code, false),
        TFinProcessus::NonDemarre);
    EXPECT_EQ(code, -1);
}

} // namespace
