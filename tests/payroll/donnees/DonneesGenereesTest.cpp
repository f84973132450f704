// The generator's payroll working data read back through the payroll units' own roads: the
// dossier opened on its vintage, the variables cache's levels (general, fund, agreement,
// establishment, activity), the rubriques of the reference commons and the payslip lines query.
#include "tests/payroll/donnees/FixturePaie.h"

#include "data/U_ZuvQuery.h"
#include "generateur/DonneesPaie.h"
#include "payroll/D_BDDInfosVariables.h"
#include "platform/jet/JetStore.h"

#include <gtest/gtest.h>

namespace {

using V = generateur::TValeursPaieGenerees;

Monnaie montant(double v) {
    return Monnaie::depuisDouble(v, Arrondi::AuPlusProchePair);
}

class DonneesPaieGenerees : public FixturePaie {
protected:
    void SetUp() override {
        FixturePaie::SetUp();
        ouvrirCabinetPaie({2024, 2025}, aPaie, 1, true);
        RepCommun = cabinet.repCommun;
        TAttente attente;
        DataModuleBDDPaie().OuvrirCommun(&attente);
        ASSERT_TRUE(ouvrirDossierPaie(2025));
    }
    // The activity of an employee, as the dossier base numbered it.
    int activite(const char* salarie) {
        return TJetStore(baseMillesime(2025))
            .requete(QStringLiteral("SELECT ACT_CODE FROM ACTIVITE WHERE SAL_CODE = '%1'")
                         .arg(QLatin1String(salarie)))
            .lignes.value(0)
            .value(0)
            .toInt();
    }
};

TEST_F(DonneesPaieGenerees, NiveauxDesVariables) {
    TModuleInfosVariables m;
    EXPECT_EQ(m.LibelleRubrique(7100), QStringLiteral("Salaire de base"));
    EXPECT_EQ(m.LibelleRubrique(7400), QStringLiteral("Retraite complémentaire"));
    EXPECT_FALSE(m.EstRubriquePerso(7300));
    // The establishments' and activities' agreements.
    EXPECT_EQ(m.ListeInfosEta(), (QMap<QString, QString>{{QStringLiteral("0001"), QStringLiteral("GENCC")}}));
    const int premiere = activite("GEN001"), troisieme = activite("GEN003");
    EXPECT_EQ(m.ListeInfosAct().value(QString::number(troisieme)), QStringLiteral("GE02;"));
    EXPECT_EQ(m.ListeInfosAct().size(), 3);

    // Each level lays its own value over the one above: element 2 is the employee's rate,
    // element 5 the employer's.
    struct Cas {
        const char* nom;
        TInfosVariable infos;
        int element;
        double attendu;
    };
    const Cas cas[] = {
        {"général, taux salarial", m.InfosVariableGenerale(7300, 2025, 1), 1, V::TauxSalarialMaladie},
        {"général, taux patronal", m.InfosVariableGenerale(7300, 2025, 1), 4, V::TauxPatronalMaladie},
        {"la caisse de l'établissement",
         m.InfosVariableEtablissement(7300, 2025, 1, QStringLiteral("0001"), QString(), QString(), nullptr,
                                      false),
         4, V::TauxPatronalMaladieCaisse},
        {"sa caisse garde le taux salarial",
         m.InfosVariableEtablissement(7300, 2025, 1, QStringLiteral("0001"), QString(), QString(), nullptr,
                                      false),
         1, V::TauxSalarialMaladie},
        {"la convention de l'établissement",
         m.InfosVariableEtablissement(7400, 2025, 1, QStringLiteral("0001"), QString(), QString(), nullptr,
                                      false),
         1, V::TauxSalarialRetraite},
        {"établissement sans convention ni caisse",
         m.InfosVariableEtablissement(7400, 2025, 1, QStringLiteral("GE02"), QString(), QString(), nullptr,
                                      false),
         1, 4.01},
        {"la période suivante garde janvier", m.InfosVariableGenerale(7300, 2025, 3), 1,
         V::TauxSalarialMaladie},
        {"base de l'établissement", m.InfosVariableActivite(7100, 2025, 1, premiere), 0, V::HeuresMensuelles},
        {"taux de l'activité", m.InfosVariableActivite(7100, 2025, 1, premiere), 1, V::TauxHoraire},
        {"une autre activité n'a que la base", m.InfosVariableActivite(7100, 2025, 1, activite("GEN002")), 1,
         0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(c.infos.Montants[size_t(c.element)], montant(c.attendu));
    }
}

// The payslip lines of the dossier: three employees, three periods, three rubriques each, with
// their employee and establishment, amounts to the cent.
TEST_F(DonneesPaieGenerees, LignesDesBulletins) {
    TZuvQuery& q = DataModuleBDDPaie().QueryLIGNE_BULLETIN();
    q.Open();
    QMap<QString, int> parSalarie;
    QMap<int, Monnaie> parRubrique;
    for (q.First(); !q.Eof(); q.Next()) {
        ++parSalarie[q.FieldByName(QStringLiteral("SAL_CODE"))->AsString() + u'@' +
                     q.FieldByName(QStringLiteral("ETA_CODE"))->AsString()];
        parRubrique[q.FieldByName(QStringLiteral("RUB_CODE"))->AsInteger()] +=
            q.FieldByName(QStringLiteral("LB_MT_PIV_3"))->AsCurrency();
        EXPECT_EQ(q.FieldByName(QStringLiteral("PP_CODE"))->AsString(), QStringLiteral("G1"));
    }
    q.Close();
    const int n = 3 * V::NbPeriodes;
    EXPECT_EQ(parSalarie, (QMap<QString, int>{{QStringLiteral("GEN001@0001"), n},
                                              {QStringLiteral("GEN002@0001"), n},
                                              {QStringLiteral("GEN003@GE02"), n}}));
    EXPECT_EQ(parRubrique,
              (QMap<int, Monnaie>{
                  {7100, montant(2350.89 * n)}, {7300, montant(17.63 * n)}, {7400, montant(74.05 * n)}}));
}

} // namespace
