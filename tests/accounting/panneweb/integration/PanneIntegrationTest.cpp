// The integration of the data entered on the web with the web copy's server stopped at each of its
// statements (FixturePanneWeb): a bank-statement batch the client assigned, an entry the client
// entered. Each is taken whole or not at all; a batch or an entry not taken stays listed on the web
// copy for a later run (the test then takes it off, so that each run of the road meets the same
// rows); one taken is never taken twice.
#include "tests/accounting/panneweb/CasIntegrationWeb.h"

#include "accounting/entries/web/U_IntegrationEcrWeb.h"
#include "accounting/entries/web/U_RecupEcrWeb.h"
#include "tests/support/ObservateurRapports.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

int entreesDuWeb() {
    return FixturePanneWeb::valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_STATUT = 5"))
        .toInt();
}

// The web balance as the web side keeps it with its entry: Signe 1 adds it, -1 takes it away.
void balanceWeb(int Signe) {
    FixturePanneWeb::executerWebDirect(
        QStringLiteral("UPDATE BALANCE SET BAL_DEB_N = BAL_DEB_N + %1 WHERE CPT_CODE = '60700000'")
            .arg(10 * Signe));
    FixturePanneWeb::executerWebDirect(
        QStringLiteral("UPDATE BALANCE SET BAL_CRE_N = BAL_CRE_N + %1 WHERE CPT_CODE = '70700000'")
            .arg(10 * Signe));
}

// An entry the client entered on the web, selected in the review and integrated; the run then
// rebuilds the balance.
const TCasPanne kEcritureWeb{
    "EcritureWeb",
    [](FixturePanneWeb& f) {
        FixturePanneWeb::executerWebDirect(
            QStringLiteral("INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_MON, ECR_EXT, ECR_REF, JNL_CODE, "
                           "ECR_GED, ECR_CODE_MDB) "
                           "VALUES (2025, 5, 'E', 0, 'WEB%1', 'OD', '', 0)")
                .arg(f.passage));
        f.ecr = FixturePanneWeb::web(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE")).value(0).toInt();
        FixturePanneWeb::executerWebDirect(
            QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, LE_PIECE, CPT_CODE, "
                           "LE_LIB, LE_LET, LE_LETP1, "
                           "LE_DEB_PIV, LE_CRE_PIV, LE_DEB_ORG, LE_CRE_ORG) VALUES (%1, 0, 12, 'W', "
                           "'60700000', 'Web', '', 0, "
                           "10, 0, 10, 0), (%1, 1, 12, 'W', '70700000', 'Web', '', 0, 0, 10, 0, 10)")
                .arg(f.ecr));
        balanceWeb(1);
        f.ecr2 = entreesDuWeb();
    },
    [](FixturePanneWeb& f) {
        TRecupEcrWeb revue;
        revue.FListeEcr.Ajouter(f.ecr);
        ObservateurRapports rapports;
        try {
            TIntegrationEcrWeb(revue).IntegrerEcritures();
        } catch (const std::exception&) {
            // The web entries could not be read: nothing was written.
        }
        DataModuleBDDCompta().CreerBalance();
        for (const QString& e :
             FixturePanneWeb::local(QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_REF = '' AND "
                                                   "ECR_STATUT = 5")))
            f.toucher(TGenreRetardWeb::Ecriture, e);
    },
    // Copied once, or not at all.
    [](FixturePanneWeb& f) {
        const int copies = entreesDuWeb() - f.ecr2;
        EXPECT_GE(copies, 0);
        EXPECT_LE(copies, 1);
    },
    [](FixturePanneWeb& f) {
        const bool copiee = entreesDuWeb() > f.ecr2;
        const QString marque =
            FixturePanneWeb::web(
                QStringLiteral("SELECT IFNULL(ECR_CODE_MDB, 0) FROM ECRITURE WHERE ECR_CODE = %1").arg(f.ecr))
                .value(0);
        if (copiee) {
            EXPECT_EQ(marque, FixturePanneWeb::valeurLocale(
                                  QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE WHERE ECR_STATUT = 5")));
        } else {
            EXPECT_EQ(marque, QStringLiteral("0"));
            FixturePanneWeb::executerWebDirect(
                QStringLiteral("DELETE FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(f.ecr));
            FixturePanneWeb::executerWebDirect(
                QStringLiteral("DELETE FROM ECRITURE WHERE ECR_CODE = %1").arg(f.ecr));
            balanceWeb(-1);
        }
    },
    true};

class PanneIntegration : public FixturePanneWeb, public ::testing::WithParamInterface<TCasPanne> {};

TEST_P(PanneIntegration, LaRouteResteEntiereEtLaCopieWebLaRattrape) {
    eprouver(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes, PanneIntegration,
                         ::testing::Values(cas_integration_web::kReleve, kEcritureWeb),
                         [](const ::testing::TestParamInfo<TCasPanne>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace
