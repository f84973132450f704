// The generated dossier's working data as the program reads it: the BALANCE rows the generator
// writes are those the accounting data module's own rebuild computes from the generated entries
// (simulation entry left out, next exercise apart, amounts in cents at the program's currency
// settings), and its entries balance.
#include "tests/accounting/support/FixtureCompta.h"

#include "accounting/U_EnregistrementCompta.h"
#include "environment/donnees/U_CreationTableBalArc.h"
#include "generateur/DonneesCabinet.h"

#include <gtest/gtest.h>

namespace {

class DonneesGenerees : public FixtureDossierCompta {
protected:
    DonneesGenerees() { donneesDeTravail = true; }
    // The generated dossier as it is.
    void completerDossier(TJetStore&) override {}

    // The rows with an amount, "<account>|<debit N>|<credit N>|<debit N+1>|<credit N+1>" in cents.
    static QStringList balance() {
        return lignesDossier(QStringLiteral("SELECT CPT_CODE, CLNG(BAL_DEB_N * 100), CLNG(BAL_CRE_N * 100), "
                                            "CLNG(BAL_DEB_NP1 * 100), CLNG(BAL_CRE_NP1 * 100) "
                                            "FROM BALANCE WHERE (BAL_DEB_N <> 0) OR (BAL_CRE_N <> 0) OR "
                                            "(BAL_DEB_NP1 <> 0) OR (BAL_CRE_NP1 <> 0) "
                                            "ORDER BY CPT_CODE"));
    }
};

TEST_F(DonneesGenerees, LaBalanceEcriteEstCelleQueLeProgrammeRecalcule) {
    const QStringList generee = generateur::BalanceGeneree(2025);
    ASSERT_FALSE(generee.isEmpty());
    EXPECT_EQ(balance(), generee);

    EnregistrerComptabilite();
    TInterceptionMessages messages;
    DataModuleBDDCompta().CreerBalance();
    DefinirCreationTableBalArc(nullptr);
    EXPECT_EQ(balance(), generee);

    // Every entry balances; the simulation entry is there, outside the balance.
    EXPECT_EQ(lignesDossier(QStringLiteral("SELECT ECR_CODE FROM LIGNE_ECRITURE GROUP BY ECR_CODE "
                                           "HAVING SUM(LE_DEB_PIV) <> SUM(LE_CRE_PIV)")),
              QStringList());
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_REF LIKE \"SIMU_*\"")),
              QStringLiteral("1"));
}

} // namespace
