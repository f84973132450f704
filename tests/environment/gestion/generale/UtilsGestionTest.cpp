/*
 * Checks the start-up formats and delete key, the application display names and the main window's
 * caption. These functions read and write process-wide values such as FormatSettings,
 * AppliEnCours, FenetrePrincipale and the context, so each test sets what it needs and TearDown
 * puts the defaults back.
 */
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/VariableEnvironnement.h"
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {

class UtilsGestion : public ::testing::Test {
protected:
    void TearDown() override {
        ContexteGestion() = TContexteGestion();
        FenetrePrincipale = nullptr;
        AppliEnCours = 0;
        FormatSettings() = TFormatSettings();
    }
    test::GardeCrochets<TCrochetsGestion> crochets{CrochetsGestion(), test::vides};
};

} // namespace

TEST_F(UtilsGestion, StartUpForcesFormatsAndHotKey) {
    TInterceptionMessages boites;
    // Both formats start with values other than the expected ones, so the checks below prove that
    // initialisation replaced them.
    FormatSettings().DecimalSeparator = u'.';
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    {
        // With an SSH session in the environment the delete key becomes F12. Once the variable is
        // removed, a second initialisation must choose again.
        test::VariableEnvironnement ssh("SSH_CONNECTION", "1.2.3.4 1 5.6.7.8 22");
        InitialiserUtilsGestion();
        EXPECT_EQ(ToucheSuppression, int(Qt::Key_F12));
        qunsetenv("SSH_CONNECTION");
        InitialiserUtilsGestion();
    }
    // The tests may themselves run over SSH; F2 can be expected only when these two variables are
    // absent as well.
    if (qEnvironmentVariableIsEmpty("SSH_CLIENT") && qEnvironmentVariableIsEmpty("SSH_TTY")) {
        EXPECT_EQ(ToucheSuppression, int(Qt::Key_F2));
    }
    EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
    EXPECT_EQ(FormatSettings().ThousandSeparator, u' ');
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_TRUE(FormatSettings().CurrencyString.isEmpty());
    FinaliserUtilsGestion();
}

TEST_F(UtilsGestion, DisplayNames) {
    // The names are matched whatever their case, and with or without ".exe".
    EXPECT_EQ(NomApplication(QStringLiteral("JoxPaie.exe")), QStringLiteral("Salaire Vantor"));
    EXPECT_EQ(NomApplication(QStringLiteral("joxediteur")), QStringLiteral("Editeur d'états"));
    // An unknown program gives an empty name while no application is set; with AppliEnCours on
    // payroll, the same kind of name falls back to the payroll title.
    EXPECT_EQ(NomApplication(QStringLiteral("dazadoroz.exe")), QString());
    AppliEnCours = aPaie;
    EXPECT_EQ(NomApplication(QStringLiteral("inconnu.exe")), QStringLiteral("Salaire Vantor"));
    EXPECT_THROW(RepertoireLibrairie(4), EGestion);
}

TEST_F(UtilsGestion, WindowCaptionFollowsTheDossier) {
    // The test program has no display name of its own: give the module one through payroll.
    AppliEnCours = aPaie;
    QWidget fenetre;
    // The window is local to this test, so TearDown sets the global pointer back to null.
    FenetrePrincipale = &fenetre;
    MettreAJourTitreDossier();
    EXPECT_EQ(fenetre.windowTitle(), QStringLiteral("Salaire Vantor - Aucun dossier ouvert"));
    EXPECT_EQ(TitreApplication(), QStringLiteral("Aucun dossier ouvert"));

    TContexteGestion& c = ContexteGestion();
    c.EnregCabinet.CAB_CODE = QStringLiteral("A");
    c.EnregDossier.DOS_CODE = QStringLiteral("0042");
    c.EnregDossier.DOS_RS = QStringLiteral("DUPONT");
    c.EnregDossier.DOS_MORALE = true;
    c.EnregDossier.DOS_MON_EX0 = u'E';
    c.EnregDossier.DOS_DEB_EX0 = DateEnJour(QDate(2026, 1, 1));
    c.EnregDossier.DOS_FIN_EX0 = DateEnJour(QDate(2026, 12, 31));
    MettreAJourTitreDossier();
    EXPECT_EQ(fenetre.windowTitle(), QStringLiteral("Salaire Vantor - A 0042 DUPONT - Exercice du 01/01/2026 "
                                                    "au 31/12/2026 (dossier exprimé en euros)"));
    // When this hook returns true the currency note disappears from the caption; the rest stays
    // the same.
    CrochetsGestion().CommunsComptaConnectes = [] { return true; };
    MettreAJourTitreDossier();
    EXPECT_EQ(fenetre.windowTitle(),
              QStringLiteral("Salaire Vantor - A 0042 DUPONT - Exercice du 01/01/2026 au 31/12/2026"));
    // TitreApplication holds only the dossier part, without the application name or the exercise.
    EXPECT_EQ(TitreApplication(), QStringLiteral("A 0042 DUPONT"));
}
