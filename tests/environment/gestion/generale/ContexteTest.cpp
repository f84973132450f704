/*
 * Checks what is derived from the global management context: folder names, the dossier's display
 * name, its code for the GED, currency names and the group flags. Tests fill the context through
 * ouvrir or directly, then call functions that read it. Because the context and settings are
 * global, TearDown resets both after each test.
 */
#include "environment/gestion/U_ContexteGestion.h"
#include "tests/support/GardeCrochets.h"
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>

namespace {

class Contexte : public ::testing::Test {
protected:
    void TearDown() override {
        ContexteGestion() = TContexteGestion();
        ViderReglagesEnvironnement();
    }
    static void ouvrir(const QString& cab, const QString& dos) {
        ContexteGestion().EnregCabinet.CAB_CODE = cab;
        ContexteGestion().EnregDossier.DOS_CODE = dos;
    }
    test::GardeCrochets<decltype(ForcerCodeCabinetGedCrochet)> forcerCodeCabinetGed{
        ForcerCodeCabinetGedCrochet, test::vides};
};

} // namespace

TEST_F(Contexte, NomsDeRepertoiresDeDossiers) {
    // A one-letter firm code is joined directly to the dossier code, a two-letter one is separated
    // by a space: "A0001" but "AB 0001". Each name is then split again and must give back both
    // codes.
    struct Cas {
        QString cab, dos, nom;
    } cas[] = {
        {QStringLiteral("A"), QStringLiteral("0001"), QStringLiteral("A0001")},
        {QStringLiteral("AB"), QStringLiteral("0001"), QStringLiteral("AB 0001")},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(NomRepertoireDossier(c.cab, c.dos), c.nom);
        QString cab, dos;
        ASSERT_TRUE(DecomposerNomRepertoireDossier(c.nom, cab, dos));
        EXPECT_EQ(cab, c.cab);
        EXPECT_EQ(dos, c.dos);
    }
    // The outputs start with text so that the test can tell a cleared value from an untouched one:
    // a blank name returns false and empties both.
    QString cab = QStringLiteral("x"), dos = QStringLiteral("y");
    EXPECT_FALSE(DecomposerNomRepertoireDossier(QStringLiteral("  "), cab, dos));
    EXPECT_TRUE(cab.isEmpty() && dos.isEmpty());
}

TEST_F(Contexte, RepertoireDuDossierCourantEtAppData) {
    ouvrir(QStringLiteral("A"), QStringLiteral("0042"));
    RepCompta = QStringLiteral("/srv/compta");
    EXPECT_EQ(RepertoireDossierCourant(), QStringLiteral("/srv/compta/A0042"));
    // The %APPDATA% prefix is replaced by Qt's generic configuration folder, and the rest of the
    // path follows it.
    RepCompta = QStringLiteral("%APPDATA%/Vantor");
    const QString attendu = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                            QStringLiteral("/Vantor/A0042");
    EXPECT_EQ(RepertoireDossierCourant(), attendu);
}

TEST_F(Contexte, NomsDuDossier) {
    EXPECT_EQ(NomDossierCourant(), QString());
    ouvrir(QStringLiteral("A"), QStringLiteral("1"));
    TEnregDossier& d = ContexteGestion().EnregDossier;
    // The stray spaces are deliberate: each part is trimmed before being joined with a single
    // space.
    d.DOS_TITRE = QStringLiteral(" M. ");
    d.DOS_RS = QStringLiteral("DUPONT ");
    d.DOS_PRENOM = QStringLiteral("Jean");
    EXPECT_EQ(NomDossierCourant(), QStringLiteral("M. DUPONT Jean"));
    EXPECT_EQ(TitreDossierCourant(), QStringLiteral("M."));
    // The first name is still "Jean" at this point, so its absence below comes from the DOS_MORALE
    // flag.
    d.DOS_MORALE = true;
    d.DOS_TITRE.clear();
    EXPECT_EQ(NomDossierCourant(), QStringLiteral("DUPONT"));
    EXPECT_EQ(NomCompletDossierCourant(), QStringLiteral("DUPONT"));
}

TEST_F(Contexte, CodeDuDossierPourLaGed) {
    // Three steps in rising priority: the plain dossier code, then firm and dossier when the hook
    // returns true, then ADR_CODE, which wins even with the hook still in place.
    ouvrir(QStringLiteral("AB"), QStringLiteral("0042"));
    EXPECT_EQ(CodeDossierGed(), QStringLiteral("0042"));
    ForcerCodeCabinetGedCrochet = [](const QString&, const QString&) { return true; };
    EXPECT_EQ(CodeDossierGed(), QStringLiteral("AB 0042"));
    ContexteGestion().EnregDossier.ADR_CODE = QStringLiteral("C0042");
    EXPECT_EQ(CodeDossierGed(), QStringLiteral("C0042"));
}

TEST_F(Contexte, MonnaiesEtGroupes) {
    EXPECT_EQ(NomMonnaie(u'E'), QStringLiteral("euros"));
    EXPECT_EQ(NomMonnaie(u'F'), QStringLiteral("francs"));
    // A letter with no known currency gives "?" rather than an error.
    EXPECT_EQ(NomMonnaie(u'D'), QStringLiteral("?"));
    TEnregDossier& d = ContexteGestion().EnregDossier;
    d.DOS_GRP_TYPE = u'F';
    EXPECT_TRUE(EstDossierFilleIntegre());
    // The type alone is not enough: this flag takes the dossier out of the integrated ones
    // although it stays of type F.
    d.DOS_GRP_NON_INTEGRE_FISC = true;
    EXPECT_FALSE(EstDossierFilleIntegre());
    EXPECT_FALSE(EstDossierMereIntegre());
}
