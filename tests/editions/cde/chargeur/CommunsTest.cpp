// The loader registered by the print unit's start-up, on a generated firm: the commons opening
// gives it the common base's name, and the plaquette module reads a sheet's tax-form code through
// it; the print unit's stop removes both.
#include "tests/environment/securite/FixtureSecurite.h"

#include "editions/U_EnregistrementEditions.h"
#include "editions/cde/U_ChargerCDE.h"
#include "editions/cde/U_FichierCDE.h"
#include "editions/impression/U_MoteurImpression.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDPlaq.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "tests/editions/cde/etats/Fixtures.h"

namespace {

// Runs one scenario on the environment that FixtureSecurite builds: open the general commons, read
// codes back from sheets written on the spot, then stop the print unit. SetUp starts printing only
// once the base fixture is ready, and TearDown unwinds in the opposite order, so the plaquette
// module is released before the print unit stops. AppliEnCours is global, so it is saved and put
// back to keep a change made here from reaching the next test.
class ChargeurCommuns : public FixtureSecurite {
protected:
    void SetUp() override {
        FixtureSecurite::SetUp();
        appli = AppliEnCours;
        DemarrerImpression();
    }
    void TearDown() override {
        LibererDataModuleBDDPlaq();
        ArreterImpression();
        AppliEnCours = appli;
        FixtureSecurite::TearDown();
    }
    TAppli appli = 0;
};

TEST_F(ChargeurCommuns, NomDeLaBaseCommuneEtCodeTDFC) {
    // The name has to be empty first, so that the later comparison proves the opening set it.
    EXPECT_TRUE(NomBaseCommuneCDE().isEmpty());
    TAttente attente;
    DataModuleBDDCommun().OuvrirCommunGeneral(QStringLiteral("A"), QStringLiteral("ALICE"), aCompta,
                                              &attente);
    EXPECT_EQ(NomBaseCommuneCDE(), QStringLiteral("DB_C_COMMUN"));

    TEnregHeader h;
    h._Commentaires = QStringLiteral("2050-SD");
    const QList<TEnregComposant> enregs = {test::bande(), test::label<TEnregLabel>(QStringLiteral("Actif")),
                                           test::calcul(QStringLiteral("TOTAL"), QStringLiteral("[A]+[B]"))};
    const QString plat = dossier.fichier(QStringLiteral("2050.cde"));
    const QString zippe = dossier.fichier(QStringLiteral("2051.cde"));
    EcrireFichierCDE(plat, h, enregs);
    h._Commentaires = QStringLiteral("2051");
    EcrireFichierCDE(zippe, h, enregs, {true, false});
    TDataModuleBDDPlaq& plaquette = DataModuleBDDPlaq();
    EXPECT_EQ(plaquette.CodeEtatTDFC(plat), QStringLiteral("2050-SD"));
    EXPECT_EQ(plaquette.CodeEtatTDFC(zippe), QStringLiteral("2051"));
    try {
        // The copy is the valid sheet less its last three bytes: its start is intact, so the error
        // has to come from the shortened end.
        plaquette.CodeEtatTDFC(
            dossier.ecrire(QStringLiteral("abime.cde"), test::lireFichier(plat).chopped(3)));
        ADD_FAILURE() << "a damaged sheet was read";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceFichierEndommage);
    }

    ArreterImpression();
    EXPECT_TRUE(NomBaseCommuneCDE().isEmpty());
    EXPECT_FALSE(bool(CrochetsCommun().NomBaseCommuneEtats));
    // The module object is the one that read the same file above; only the stop of the print unit
    // has changed the outcome.
    EXPECT_THROW(plaquette.CodeEtatTDFC(plat), EGestion);
    // TearDown stops the print unit again, so it is restarted here to give that stop a running
    // unit.
    DemarrerImpression();
}

} // namespace
