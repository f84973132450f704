/*
 * Checks what start-up and stop do to process-wide state: settings, trace mode, error log, sort
 * images and the translation of Qt's dialogs. Tests on the Demarrage fixture call
 * DemarrerUtilsDivers with switches, read the resulting globals or the log text, and rely on
 * ArreterUtilsDivers to undo the start, between runs and again in TearDown. Values written to the
 * registry must be there before the start that reads them. The other tests call their functions
 * directly, for executable names, installation keys, remote sessions and translations. The dialog
 * texts are read from newly built dialogs, so they show the translation loaded at that moment.
 */
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_DemarrageFondation.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Traduction.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/noyau/U_UtilsDiversImages.h"
#include "platform/CodePages.h"
#include "platform/Exception.h"
#include "platform/Registre.h"
#include "tests/support/Dossiers.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/RegistreTemporaire.h"
#include "tests/support/VariableEnvironnement.h"
#include <QtCore/QLocale>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Counts calls of the trace warning hook. It is global so that the lambda needs no capture, and
// SetUp resets it for each test.
int g_avertissements = 0;

class Demarrage : public ::testing::Test {
protected:
    void SetUp() override {
        g_avertissements = 0;
        crochets->AvertirModeTrace = [](const QString&) { ++g_avertissements; };
    }
    // Runs before the fixture's members are destroyed, so the stop still finds the registry and
    // hooks of the test. Several tests have already stopped by then: a second stop in a row must
    // be harmless.
    void TearDown() override { ArreterUtilsDivers(); }
    // ASSERT_TRUE leaves this helper only; the calling test goes on after a failed write.
    static void tracerRegistre(const QString& v) {
        ASSERT_TRUE(EcrireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\Global"),
                                      QStringLiteral("Tracer"), v));
    }
    test::RegistreTemporaire registre;
    // Declared after registre, so it is destroyed first.
    test::GardeCrochets<TCrochetsDemarrage> crochets{CrochetsDemarrage(), test::vides};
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
    // "/CRYPTER-" clears the lowest bit of the default: 0x1B becomes 0x1A and the other bits stay.
    EXPECT_EQ(OptionsCryptagePDF, 0x001A);
    // The two blanks after the arrow are the separator's own and the one put before each argument.
    EXPECT_TRUE(journal().contains(QStringLiteral("|Paramètres ->  /TRACER /CRYPTER-")));
    ArreterUtilsDivers();

    // The previous run had trace on, so this start also shows that the mode does not survive a
    // stop.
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
    // The second call throws even though it repeats the same value.
    EXPECT_THROW(DefinirModeApplicatif(1), Exception);
}

TEST(NomsExecutables, ComparesSansCasseNiExe) {
    EXPECT_TRUE(MemeNomExecutable(QStringLiteral("JoxPaie.EXE"), QStringLiteral("joxpaie")));
    // Folder, surrounding quotes, extension and case are dropped before comparing, but the rest
    // must match whole: "joxpaie2" is not "joxpaie".
    EXPECT_TRUE(MemeNomExecutable(QStringLiteral("/opt/bin/joxpaie"), QStringLiteral("\"joxpaie.exe\"")));
    EXPECT_FALSE(MemeNomExecutable(QStringLiteral("joxpaie2"), QStringLiteral("joxpaie.exe")));
}

namespace {

// Writes straight into the file that holds the HKEY_LOCAL_MACHINE root. The calling test keeps its
// RegistreTemporaire alive around these calls.
void ecrireHKLM(const QString& cle, const QString& nom, const QString& valeur) {
    FichierRegistre f(FichierRacineRegistre(HKEY_LOCAL_MACHINE), false);
    ASSERT_TRUE(f.ecrireValeur(cle, TValeurRegistre::chaine(nom, valeur)));
}

} // namespace

TEST(Installation, MSIXEtDossierDesExecutables) {
    test::RegistreTemporaire d;
    EXPECT_FALSE(EstInstallationMSIX());
    EXPECT_TRUE(RepertoireExecutablesProduit().isEmpty());
    ecrireHKLM(QStringLiteral("SOFTWARE\\DareduDarera"), QStringLiteral("MSIX"), QStringLiteral("OUI"));
    EXPECT_TRUE(EstInstallationMSIX());
    // The stored path is quoted and must come back without its quotes. The relative "./bin"
    // written over it afterwards gives an empty result.
    ecrireHKLM(QStringLiteral("SOFTWARE\\DareduDarera\\Production"), QStringLiteral("RepExe"),
               u'"' + d.chemin() + u'"');
    EXPECT_EQ(RepertoireExecutablesProduit(), d.chemin());
    ecrireHKLM(QStringLiteral("SOFTWARE\\DareduDarera\\Production"), QStringLiteral("RepExe"),
               QStringLiteral("./bin"));
    EXPECT_TRUE(RepertoireExecutablesProduit().isEmpty());
}

TEST(Installation, SessionDistante) {
    // For DISPLAY, a host name before the colon means remote, as in "poste12:10.0". A path before
    // it, as in "/tmp/launch:0", is still local, so looking for any text ahead of the colon would
    // not do.
    struct Cas {
        const char* variable;
        const char* valeur;
        bool distante;
    } cas[] = {
        {"DISPLAY", ":0", false},          {"DISPLAY", "/tmp/launch:0", false},
        {"DISPLAY", "poste12:10.0", true}, {"SSH_CONNECTION", "10.0.0.1 5000 10.0.0.2 22", true},
        {"XRDP_SESSION", "1", true},
    };
    const char* variables[] = {"DISPLAY", "SSH_CONNECTION", "SSH_CLIENT",
                               "SSH_TTY", "XRDP_SESSION",   "XRDP_SOCKET_PATH"};
    for (const auto& c : cas) {
        // The variables are first unset so that the session running the tests cannot decide the
        // result. A deque builds its elements in place and does not move them as it grows, unlike
        // a vector.
        std::deque<test::VariableEnvironnement> sansSession;
        for (const char* v : variables)
            sansSession.emplace_back(v, std::nullopt);
        // Created after the deque, so it overrides the unset variable for this case and is
        // destroyed before the deque's objects.
        const test::VariableEnvironnement variable(c.variable, QByteArray(c.valeur));
        EXPECT_EQ(EstSessionDistante(), c.distante) << c.variable << "=" << c.valeur;
    }
}

TEST_F(Demarrage, ImagesDeTriEtIcones) {
    DemarrerUtilsDivers({});
    ASSERT_EQ(ListeImagesTri().size(), 2);
    EXPECT_NE(ListeImagesTri()[0].toImage(), ListeImagesTri()[1].toImage());
    EXPECT_FALSE(IconeApplication().isNull());
    // A null pixmap must still give an icon of the requested size, opaque at its centre, instead
    // of an empty one.
    const QImage vide = CreerIconeDepuisBitmap(QPixmap(), 8, 6).pixmap(8, 6).toImage();
    EXPECT_EQ(vide.size(), QSize(8, 6));
    EXPECT_EQ(vide.pixelColor(4, 3).alpha(), 255);
    QPixmap rouge(2, 2);
    rouge.fill(Qt::red);
    EXPECT_EQ(CreerIconeDepuisBitmap(rouge, 16, 16).pixmap(16, 16).toImage().pixelColor(8, 8),
              QColor(Qt::red));
    ArreterUtilsDivers();
    // Pixmaps must not outlive the Qt application object, so the stop has to empty this list.
    EXPECT_TRUE(ListeImagesTri().isEmpty());
}

namespace {

// What Qt's own dialogs read: the print dialog's title and buttons, the save dialog's buttons and
// labels, the input dialog's buttons (the PDF password box).
QStringList textesDialoguesQt() {
    QStringList textes;
    const auto boutons = [&textes](QWidget& dialogue) {
        for (QDialogButtonBox* boite : dialogue.findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : boite->buttons())
                textes << b->text();
    };
    // The dialog keeps a pointer to the printer, so the printer is declared first and destroyed
    // last.
    QPrinter imprimante;
    QPrintDialog impression(&imprimante);
    textes << impression.windowTitle();
    boutons(impression);
    QFileDialog fichier;
    // Needed before the widgets are searched: a native dialog would not expose its buttons and
    // labels as Qt children.
    fichier.setOption(QFileDialog::DontUseNativeDialog);
    fichier.setAcceptMode(QFileDialog::AcceptSave);
    boutons(fichier);
    for (QLabel* l : fichier.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            textes << l->text();
    QInputDialog saisie;
    textes << saisie.okButtonText() << saisie.cancelButtonText();
    textes.sort();
    return textes;
}

QStringList trie(QStringList l) {
    l.sort();
    return l;
}

const QStringList dialoguesEnFrancais =
    trie({QStringLiteral("Imprimer"), QStringLiteral("Im&primer"), QStringLiteral("Annuler"),
          QStringLiteral("&Options >>"), QStringLiteral("&Enregistrer"), QStringLiteral("Annuler"),
          QStringLiteral("Voir dans :"), QStringLiteral("&Nom de fichier :"),
          QStringLiteral("Fichiers de type :"), QStringLiteral("OK"), QStringLiteral("Annuler")});
const QStringList dialoguesEnAnglais =
    trie({QStringLiteral("Print"), QStringLiteral("&Print"), QStringLiteral("Cancel"),
          QStringLiteral("&Options >>"), QStringLiteral("&Save"), QStringLiteral("Cancel"),
          QStringLiteral("Look in:"), QStringLiteral("File &name:"), QStringLiteral("Files of type:"),
          QStringLiteral("OK"), QStringLiteral("Cancel")});

} // namespace

// Qt's own dialogs speak the user's language, French when Qt has no translation for it (the C
// locale of a service, a language Qt does not speak); the stop gives Qt its own texts back.
TEST(TraductionQt, LangueDeLUtilisateur) {
    const struct {
        const char* langue;
        QString fichier;
        QString imprimer, annuler;
    } cas[] = {
        {"fr_FR", QStringLiteral("qtbase_fr"), QStringLiteral("Im&primer"), QStringLiteral("Annuler")},
        {"fr_CA", QStringLiteral("qtbase_fr"), QStringLiteral("Im&primer"), QStringLiteral("Annuler")},
        {"de_DE", QStringLiteral("qtbase_de"), QStringLiteral("&Drucken"), QStringLiteral("Abbrechen")},
        {"en_US", QStringLiteral("qtbase_en"), QStringLiteral("&Print"), QStringLiteral("Cancel")},
        {"C", QStringLiteral("qtbase_fr"), QStringLiteral("Im&primer"), QStringLiteral("Annuler")},
        {"br_FR", QStringLiteral("qtbase_fr"), QStringLiteral("Im&primer"), QStringLiteral("Annuler")},
    };
    // Nothing is released between rows, so each load must replace the one before: after de_DE, the
    // en_US row has to find "Cancel" and no longer "Abbrechen".
    for (const auto& c : cas) {
        SCOPED_TRACE(c.langue);
        EXPECT_EQ(ChargerTraductionQt(QLocale(QString::fromLatin1(c.langue))), c.fichier);
        const QStringList textes = textesDialoguesQt();
        EXPECT_TRUE(textes.contains(c.imprimer)) << textes.join(u'|').toStdString();
        // Three, because the print, save and input dialogs each have one cancel button.
        EXPECT_EQ(textes.count(c.annuler), 3) << textes.join(u'|').toStdString();
    }
    ChargerTraductionQt(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(textesDialoguesQt(), dialoguesEnFrancais);
    LibererTraductionQt();
    EXPECT_EQ(textesDialoguesQt(), dialoguesEnAnglais);
}

// Every program's start-up loads them for the user's language (this program runs once under the
// machine's locale, once under fr_FR).
TEST_F(Demarrage, DialoguesDeQtDansLaLangueDeLUtilisateur) {
    DemarrerUtilsDivers({});
    // Taken before the explicit load below; read later, it would compare that load with itself.
    const QStringList auDemarrage = textesDialoguesQt();
    const QLocale::Language langue = QLocale::system().language();
    // The literal list is known for French and for the C locale, which falls back to French. Under
    // another language, the comparison with an explicit load of the system locale does the
    // checking.
    if (langue == QLocale::French || langue == QLocale::C)
        EXPECT_EQ(auDemarrage, dialoguesEnFrancais);
    ChargerTraductionQt(QLocale::system());
    EXPECT_EQ(auDemarrage, textesDialoguesQt());
    // The stop must also remove the translation loaded explicitly above, not just the one from
    // start-up, for the English texts to return.
    ArreterUtilsDivers();
    EXPECT_EQ(textesDialoguesQt(), dialoguesEnAnglais);
}
