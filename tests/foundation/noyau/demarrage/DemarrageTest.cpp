#include "foundation/noyau/U_DemarrageFondation.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/fichiers/U_Registre.h"
#include "platform/Registre.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/noyau/U_UtilsDiversImages.h"
#include "platform/Exception.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include <gtest/gtest.h>

namespace {

int g_avertissements = 0;

class Demarrage : public ::testing::Test {
protected:
    void SetUp() override {
        g_avertissements = 0;
        registrePrecedent = qgetenv("OMBRISEL_REGISTRE");
        qputenv("OMBRISEL_REGISTRE", registre.chemin().toLocal8Bit());
        auto& c = CrochetsDemarrage();
        c.AvertirModeTrace = [](const QString&) { ++g_avertissements; };
    }
    void TearDown() override {
        ArreterUtilsDivers();
        CrochetsDemarrage() = TCrochetsDemarrage();
        qputenv("OMBRISEL_REGISTRE", registrePrecedent);
    }
    static void tracerRegistre(const QString& v) {
        ASSERT_TRUE(EcrireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\Global"),
                                      QStringLiteral("Tracer"), v));
    }
    test::DossierTemporaire registre;
    QByteArray registrePrecedent;
    static QString journal() { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
};

} // namespace

TEST_F(Demarrage, ReglagesParDefaut) {
    NbDecimalesMonnaie = 0; // the test main has set them already: start-up must set them itself
    LimitePourcentage = 0;
    DemarrerUtilsDivers({});
    EXPECT_EQ(NbDecimalesMonnaie, 2);
    EXPECT_EQ(LimitePourcentage, 1000);
    EXPECT_EQ(OptionsCryptagePDF, 0x001B);
    EXPECT_EQ(MotDePassePDF, QStringLiteral("KTRW"));
    EXPECT_FALSE(ModeTrace);
    EXPECT_EQ(CouleurFiches, 0);
    EXPECT_TRUE(RepTempSysteme.endsWith(u'/'));
    EXPECT_TRUE(NomFichierErreurs().startsWith(RepTempSysteme));
    EXPECT_TRUE(NomFichierErreurs().endsWith(QStringLiteral(".rpt")));
    EXPECT_TRUE(journal().contains(QStringLiteral("Compilé avec les directives suivantes : DAL")));
    EXPECT_EQ(g_avertissements, 0);
}

TEST_F(Demarrage, TraceParSwitchOuRegistre) {
    DemarrerUtilsDivers({QStringLiteral("/TRACER"), QStringLiteral("/CRYPTER-")});
    EXPECT_TRUE(ModeTrace);
    EXPECT_EQ(g_avertissements, 1);
    EXPECT_EQ(OptionsCryptagePDF, 0x001A);
    EXPECT_TRUE(journal().contains(QStringLiteral("|Paramètres ->  /TRACER /CRYPTER-")));
    ArreterUtilsDivers();

    tracerRegistre(QStringLiteral("1 "));
    DemarrerUtilsDivers({});
    EXPECT_FALSE(ModeTrace); // only exactly "1"
    ArreterUtilsDivers();
    tracerRegistre(QStringLiteral("1"));
    DemarrerUtilsDivers({});
    EXPECT_TRUE(ModeTrace);
}

TEST_F(Demarrage, CouleurDesFiches) {
    struct Cas {
        QStringList args;
        int couleur;
    } cas[] = {
        {{QStringLiteral("/COULEUR=255")}, 255},
        {{QStringLiteral("/COULEUR")}, 0},
        {{QStringLiteral("/COULEUR=rouge")}, 0}, // ignored with a log line, start-up goes on
    };
    for (const auto& c : cas) {
        DemarrerUtilsDivers(c.args);
        EXPECT_EQ(CouleurFiches, c.couleur) << c.args.join(u' ').toStdString();
        ArreterUtilsDivers();
    }
}

TEST_F(Demarrage, ModeApplicatifUneSeuleFois) {
    DemarrerUtilsDivers({});
    DefinirModeApplicatif(1);
    EXPECT_EQ(ModeApplicatif, 1);
    EXPECT_THROW(DefinirModeApplicatif(1), Exception);
}

TEST(NomsExecutables, ComparesSansCasseNiExe) {
    EXPECT_TRUE(MemeNomExecutable(QStringLiteral("JoxPaie.EXE"), QStringLiteral("joxpaie")));
    EXPECT_TRUE(MemeNomExecutable(QStringLiteral("/opt/bin/joxpaie"), QStringLiteral("\"joxpaie.exe\"")));
    EXPECT_FALSE(MemeNomExecutable(QStringLiteral("joxpaie2"), QStringLiteral("joxpaie.exe")));
}

namespace {

void ecrireHKLM(const QString& cle, const QString& nom, const QString& valeur) {
    FichierRegistre f(FichierRacineRegistre(HKEY_LOCAL_MACHINE), false);
    ASSERT_TRUE(f.ecrireValeur(cle, TValeurRegistre::chaine(nom, valeur)));
}

} // namespace

TEST(Installation, MSIXEtDossierDesExecutables) {
    test::DossierTemporaire d;
    const QByteArray precedent = qgetenv("OMBRISEL_REGISTRE");
    qputenv("OMBRISEL_REGISTRE", d.chemin().toLocal8Bit());
    EXPECT_FALSE(EstInstallationMSIX());
    EXPECT_TRUE(RepertoireExecutablesProduit().isEmpty());
    ecrireHKLM(QStringLiteral("SOFTWARE\\DareduDarera"), QStringLiteral("MSIX"), QStringLiteral("OUI"));
    EXPECT_TRUE(EstInstallationMSIX());
    ecrireHKLM(QStringLiteral("SOFTWARE\\DareduDarera\\Production"), QStringLiteral("RepExe"),
               u'"' + d.chemin() + u'"');
    EXPECT_EQ(RepertoireExecutablesProduit(), d.chemin());
    ecrireHKLM(QStringLiteral("SOFTWARE\\DareduDarera\\Production"), QStringLiteral("RepExe"), QStringLiteral("./bin"));
    EXPECT_TRUE(RepertoireExecutablesProduit().isEmpty());
    qputenv("OMBRISEL_REGISTRE", precedent);
}

TEST(Installation, SessionDistante) {
    struct Cas {
        const char* variable;
        const char* valeur;
        bool distante;
    } cas[] = {
        {"DISPLAY", ":0", false},
        {"DISPLAY", "/tmp/launch:0", false},
        {"DISPLAY", "poste12:10.0", true},
        {"SSH_CONNECTION", "10.0.0.1 5000 10.0.0.2 22", true},
        {"XRDP_SESSION", "1", true},
    };
    const char* variables[] = {"DISPLAY", "SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "XRDP_SESSION", "XRDP_SOCKET_PATH"};
    QList<QByteArray> sauvegarde;
    for (const char* v : variables)
        sauvegarde << qgetenv(v);
    for (const auto& c : cas) {
        for (const char* v : variables)
            qunsetenv(v);
        qputenv(c.variable, c.valeur);
        EXPECT_EQ(EstSessionDistante(), c.distante) << c.variable << "=" << c.valeur;
    }
    for (int i = 0; i < int(std::size(variables)); ++i)
        if (!sauvegarde[i].isEmpty())
            qputenv(variables[i], sauvegarde[i]);
        else
            qunsetenv(variables[i]);
}

TEST_F(Demarrage, ImagesDeTriEtIcones) {
    DemarrerUtilsDivers({});
    ASSERT_EQ(ListeImagesTri().size(), 2);
    EXPECT_NE(ListeImagesTri()[0].toImage(), ListeImagesTri()[1].toImage());
    EXPECT_FALSE(IconeApplication().isNull());
    const QImage vide = CreerIconeDepuisBitmap(QPixmap(), 8, 6).pixmap(8, 6).toImage();
    EXPECT_EQ(vide.size(), QSize(8, 6));
    EXPECT_EQ(vide.pixelColor(4, 3).alpha(), 255);
    QPixmap rouge(2, 2);
    rouge.fill(Qt::red);
    EXPECT_EQ(CreerIconeDepuisBitmap(rouge, 16, 16).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    ArreterUtilsDivers();
    EXPECT_TRUE(ListeImagesTri().isEmpty());
}
