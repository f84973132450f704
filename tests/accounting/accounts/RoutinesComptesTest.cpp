// The account routines of the open dossier (length, padding, review date and the caption that
// shows it) and the search statement run on the dossier base.
#include "FixtureComptes.h"

#include "accounting/U_EnregistrementCompta.h"
#include "accounting/accounts/U_EditCompteRegles.h"
#include "environment/donnees/U_CreationTableBalArc.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "tests/support/GardeCrochets.h"

#include <gtest/gtest.h>

namespace {

class RoutinesComptes : public FixtureComptes {};

TEST_F(RoutinesComptes, LongueurEtZeros) {
    const struct {
        const char* nom;
        const char* parametres; // statement on the dossier parameters
        int cabinet;            // CAB_LONG_CPT
        int longueur;
    } cas[] = {{"Dossier", "UPDATE PARAMETRE_COMPTA SET PAR_LONG_CPT = 8", 10, 8},
               {"Cabinet", "UPDATE PARAMETRE_COMPTA SET PAR_LONG_CPT = 0", 10, 10},
               {"AucuneLongueur", "UPDATE PARAMETRE_COMPTA SET PAR_LONG_CPT = Null", -3, -1},
               {"SansParametres", "DELETE * FROM PARAMETRE_COMPTA", 10, 12}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        executerDossier(QString::fromLatin1(c.parametres));
        rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
        executerCommun(QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_LONG_CPT = %1").arg(c.cabinet));
        EXPECT_EQ(ObtenirLongueurCompte(), c.longueur);
        const QString attendu = c.longueur == -1 ? QStringLiteral("4010")
                                                 : QStringLiteral("4010") + QString(c.longueur - 4, u'0');
        EXPECT_EQ(AjouterZerosCompte(QStringLiteral("4010")), attendu);
        // Not shortened, and the category is not looked at.
        EXPECT_EQ(AjouterZerosCompte(QStringLiteral("4010000000001")), QStringLiteral("4010000000001"));
    }
    EXPECT_EQ(AjouterZerosCompte(QStringLiteral("C12")), QStringLiteral("C12000000000"));
    FermerDossierGeneral(aCompta);
    EXPECT_EQ(ObtenirLongueurCompte(), -1);
    EXPECT_EQ(AjouterZerosCompte(QStringLiteral("4010")), QStringLiteral("4010"));
}

TEST_F(RoutinesComptes, DateDeRevisionEtTitre) {
    EXPECT_EQ(ObtenirDateRevision(), test::jourCompta(2025, 6, 30));

    test::GardeCrochets crochets(CrochetsGestion());
    EnregistrerComptabilite();
    // The test program has no display name of its own: the module gets one through payroll.
    const TAppli appli = AppliEnCours;
    AppliEnCours = aPaie;
    QString titre;
    CrochetsGestion().CommunsComptaConnectes = [] { return true; };
    CrochetsGestion().ThemeStyleActif = [] { return true; };
    CrochetsGestion().DefinirTitreTheme = [&titre](const QString& t) { titre = t; };
    MettreAJourTitreDossier();
    AppliEnCours = appli;
    EXPECT_TRUE(titre.endsWith(QStringLiteral(" (Révision au 30/06/2025)"))) << titre.toStdString();

    FermerDossierGeneral(aCompta);
    EXPECT_EQ(ObtenirDateRevision(), 0.0);
    // The other tests of this program run without the balance engine the registration installs.
    DefinirCreationTableBalArc(nullptr);
}

// The statement runs on the dossier base as built: typed quotes and wildcards find themselves,
// labels beginning with the typed text come first.
TEST_F(RoutinesComptes, RechercheSurLaBase) {
    auto codes = [](const QString& racine, TCategorieComptes categories = TCategorieComptes::Toutes(),
                    bool interdits = true) {
        QStringList r;
        const QString sql = InstructionRechercheComptes(racine, QString(), interdits, categories);
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"), sql);
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
        return r;
    };
    EXPECT_EQ(codes(QStringLiteral("411")),
              QStringList({QStringLiteral("41100000"), QStringLiteral("41100001")}));
    // "Marchandises en stock", then "Achats de marchandises", "Fournisseur Martin", "Ventes de ...".
    EXPECT_EQ(codes(QStringLiteral("+mar")),
              QStringList({QStringLiteral("37000000"), QStringLiteral("60700000"), QStringLiteral("F000123"),
                           QStringLiteral("70700000")}));
    EXPECT_EQ(codes(QStringLiteral("60+mar")), QStringList({QStringLiteral("60700000")}));
    EXPECT_EQ(codes(QStringLiteral("+\"export")), QStringList({QStringLiteral("41100001")}));
    EXPECT_TRUE(codes(QStringLiteral("+x*t")).isEmpty());
    EXPECT_TRUE(codes(QStringLiteral("4_1")).isEmpty());
    EXPECT_TRUE(codes(QStringLiteral("+[")).isEmpty());
    EXPECT_EQ(codes(QStringLiteral("C"), {ccClients}), QStringList({QStringLiteral("C000002")}));
    EXPECT_FALSE(codes(QStringLiteral("408")).isEmpty());
    EXPECT_TRUE(codes(QStringLiteral("408"), TCategorieComptes::Toutes(), false).isEmpty());
    // The collective is never offered.
    EXPECT_EQ(codes(QStringLiteral("410")), QStringList());
}

} // namespace
