// The integration of the data entered on the web with the web copy's server stopped at each of its
// statements (FixturePanneWeb): a bank-statement batch the client assigned, an entry the client
// entered. Each is taken whole or not at all; a batch or an entry not taken stays listed on the web
// copy for a later run (the test then takes it off, so that each run of the road meets the same
// rows); one taken is never taken twice. The entry's road also with its process killed at each of
// its statements (the server frozen there), around the web commit of its links, and with another
// workstation's catch-up running while its links wait to be sent.
#include "tests/accounting/panneweb/CasComptesWeb.h"
#include "tests/accounting/panneweb/CasIntegrationWeb.h"

#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "accounting/entries/web/U_IntegrationEcrWeb.h"
#include "accounting/entries/web/U_RecupEcrWeb.h"
#include "data/U_AccesMoteur.h"
#include "tests/support/ObservateurRapports.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// The web entry EcrWeb selected in the review and integrated (without the run's final rebuild of
// the balance); the run's error lines.
QStringList integrer(int EcrWeb) {
    TRecupEcrWeb revue;
    revue.FListeEcr.Ajouter(EcrWeb);
    ObservateurRapports rapports;
    TIntegrationEcrWeb integration(revue);
    try {
        integration.IntegrerEcritures();
    } catch (const std::exception& e) {
        // The web entries could not be read: nothing was written.
        return {QString::fromUtf8(e.what())};
    }
    return integration.Erreurs();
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
        integrer(f.ecr);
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

// The dossier's balance rebuilt first, as the entry's road rebuilds it (the rows of accounts without
// movement dropped, on the web copy too): each run of the road meets the same rows. The web side
// keeps the rows of the accounts its entries use.
void reconstruireBalance() {
    DataModuleBDDCompta().CreerBalance();
    AttendreTachesMiroir();
    for (const char* compte : {"60700000", "70700000"})
        FixturePanneWeb::executerWebDirect(
            QStringLiteral(
                "INSERT INTO BALANCE (CPT_CODE, CPT_CATEG, CYC_CODE, BAL_DEB_N, BAL_CRE_N, BAL_DEB_NP1, "
                "BAL_CRE_NP1) SELECT '%1', 'G', '', 0, 0, 0, 0 FROM DUAL WHERE NOT EXISTS (SELECT * "
                "FROM BALANCE WHERE CPT_CODE = '%1')")
                .arg(QLatin1String(compte)));
}

TEST_P(PanneIntegration, LaRouteResteEntiereEtLaCopieWebLaRattrape) {
    if (GetParam().nom == kEcritureWeb.nom)
        reconstruireBalance();
    eprouver(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes, PanneIntegration,
                         ::testing::Values(cas_integration_web::kReleve, kEcritureWeb),
                         [](const ::testing::TestParamInfo<TCasPanne>& i) {
                             return std::string(i.param.nom);
                         });

// The entry's road on a web copy whose server freezes, or with another workstation at work.
class FixtureIntegration : public FixturePanneWeb {
protected:
    // The web copy's ledger against the dossier's: the entries and accounts as the integration
    // leaves them, and the balances, which the web side keeps with its entries (equal once every
    // web entry is copied).
    static void comparerBases(bool Balances) {
        EXPECT_EQ(enLignes(grandLivre(true), kEcritureWeb), enLignes(grandLivre(false), kEcritureWeb));
        if (!Balances)
            return;
        const auto balances = [](bool Web) {
            return grandLivre(Web).filter(QRegularExpression(QStringLiteral("^B ")));
        };
        EXPECT_EQ(enLignes(balances(true)), enLignes(balances(false)));
    }

    // The case's web entry, entered on the web; the dossier's balances before its integration.
    QMap<QString, QString> preparerEntree() {
        ++passage;
        kEcritureWeb.preparer(*this);
        AttendreTachesMiroir();
        return soldes();
    }

    // The entry integrated once: the web entry linked to a local entry that exists, nothing behind,
    // both bases equal, balances included; a second opening changes nothing.
    void verifierCopieUnique() {
        EXPECT_EQ(entreesDuWeb() - ecr2, 1);
        const QString lien =
            web(QStringLiteral("SELECT ECR_CODE_MDB FROM ECRITURE WHERE ECR_CODE = %1").arg(ecr)).value(0);
        EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_CODE = %1 AND "
                                              "ECR_STATUT = 5")
                                   .arg(lien)),
                  QStringLiteral("1"))
            << "lien " << lien.toStdString();
        EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
        comparerBases(true);
        const QStringList copie = grandLivre(true), dossier = grandLivre(false);
        rouvrir();
        EXPECT_EQ(enLignes(grandLivre(true)), enLignes(copie));
        EXPECT_EQ(enLignes(grandLivre(false)), enLignes(dossier));
    }
};

// The entry's road frozen at each of its statements, its process killed (FixturePanneWeb): the next
// opening settles its copy.
class GelIntegration : public FixtureIntegration {};

TEST_F(GelIntegration, LeProgrammeTueLOuvertureRegleLaCopie) {
    reconstruireBalance();
    eprouverGel(kEcritureWeb);
}

// The web copy behind when the entry's links leave (another workstation's mark on an account): the
// road's catch-up levels that account and leaves the road's own copy, whose links then go.
class DeuxPostesIntegration : public FixtureIntegration {};

TEST_F(DeuxPostesIntegration, UneAutreMarqueLaisseLaCopieASaRoute) {
    preparerEntree();
    ASSERT_FALSE(HasFatalFailure());
    NoterRetardsWeb({{TGenreRetardWeb::Compte, QStringLiteral("60700000")}}, QStringLiteral("Autre poste"));
    ASSERT_TRUE(BaseWebEnRetard());
    EXPECT_EQ(integrer(ecr), QStringList());
    verifierCopieUnique();
}

// The other workstation renumbers an account (the server healthy); the client then enters an entry
// on the new number on the web. This one, opened before (its chart in memory still shows the
// former number), integrates the entry: the account is taken from the dossier base, never copied
// a second time; the line lands on it and the entry is copied once.
TEST_F(DeuxPostesIntegration, UnCompteRenumeroteAilleursEstPrisDeLaBase) {
    const QString ancien = QStringLiteral("60700000"), nouveau = QStringLiteral("60700900");
    const int statut = autrePoste([&] {
        TInterceptionMessages messages;
        cas_comptes_web::sauvegarder(ancien, nouveau, QStringLiteral("Achats"));
        return !BaseWebEnRetard() && messages.Textes().isEmpty() ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    preparerEntree();
    ASSERT_FALSE(HasFatalFailure());
    executerWebDirect(QStringLiteral("UPDATE LIGNE_ECRITURE SET CPT_CODE = '%1' WHERE ECR_CODE = %2 AND "
                                     "CPT_CODE = '%3'")
                          .arg(nouveau)
                          .arg(ecr)
                          .arg(ancien));
    executerWebDirect(
        QStringLiteral("UPDATE BALANCE SET BAL_DEB_N = BAL_DEB_N + 10 WHERE CPT_CODE = '%1'").arg(nouveau));
    EXPECT_EQ(integrer(ecr), QStringList());
    EXPECT_EQ(local(QStringLiteral(
                  "SELECT LE_CODE FROM LIGNE_ECRITURE WHERE CPT_CODE NOT IN (SELECT CPT_CODE FROM COMPTE)")),
              QStringList());
    verifierCopieUnique();
}

// The process killed with the web transaction of the copy's links at its COMMIT: held before the
// server (the copy committed here, the web entry not linked), or taken by the server with its answer
// held (both committed). The next opening keeps the copy whose link the web holds and takes back
// the other, its balance amounts with it; a later run then copies the entry once.
struct TArretLien {
    const char* nom;
    bool commitPris;
};
void PrintTo(const TArretLien& Arret, std::ostream* os) {
    *os << Arret.nom;
}

class CopieTuee : public FixtureIntegration, public ::testing::WithParamInterface<TArretLien> {};

TEST_P(CopieTuee, LOuvertureRegleLaCopieEtSaBalance) {
    const QMap<QString, QString> avant = preparerEntree();
    ASSERT_FALSE(HasFatalFailure());
    relais().OublierRequetes();
    relais().GelerALaRequete(QStringLiteral("COMMIT"), GetParam().commitPris);
    const bool gele = tuerAuGel([this] { integrer(ecr); });
    ASSERT_TRUE(gele) << relais().Requetes().join(u'\n').toStdString();
    // Killed after its local commit.
    EXPECT_EQ(entreesDuWeb() - ecr2, 1);
    relais().GelerALaRequete(QString());
    relais().Redemarrer();
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(entreesDuWeb() - ecr2, GetParam().commitPris ? 1 : 0);
    verifierEquilibre(avant, soldes());
    comparerBases(GetParam().commitPris);
    // A later run copies what the web still lists, without the run's own rebuild of the balance.
    EXPECT_EQ(integrer(ecr), QStringList());
    verifierCopieUnique();
}

INSTANTIATE_TEST_SUITE_P(Commit, CopieTuee,
                         ::testing::Values(TArretLien{"AvantLeServeur", false},
                                           TArretLien{"ReponsePerdue", true}),
                         [](const ::testing::TestParamInfo<TArretLien>& i) {
                             return std::string(i.param.nom);
                         });

// Two workstations: this one integrates the entry, its links waiting on the network before the web
// copy's writers' lock (its statement held before the server, this connection alone); meanwhile the
// other one opens its catch-up, which finds the copy marked and the web entry not linked and takes
// the copy back. This one's send then finds its copy gone and sends nothing: the entry stays listed
// on the web, the run lists the failure, and a later run copies it once.
TEST_F(DeuxPostesIntegration, LAutrePosteRepriseLaCopieAvantSonLien) {
    const QMap<QString, QString> avant = preparerEntree();
    ASSERT_FALSE(HasFatalFailure());
    QStringList erreurs;
    const TDeuxPostes postes = deuxPostes(
        [] {
            TInterceptionMessages messages(mrNo);
            return RattraperBaseWeb() && messages.Textes().isEmpty() ? 0 : 1;
        },
        QStringLiteral("GET_LOCK"), 1, [&] { erreurs = integrer(ecr); });
    EXPECT_TRUE(postes.retenue);
    ASSERT_TRUE(WIFEXITED(postes.statut)) << postes.statut;
    EXPECT_EQ(WEXITSTATUS(postes.statut), 0);
    ASSERT_EQ(erreurs.size(), 1) << erreurs.join(u'\n').toStdString();
    EXPECT_TRUE(erreurs[0].contains(QStringLiteral("reprise entre-temps par un autre poste")))
        << erreurs[0].toStdString();
    EXPECT_EQ(entreesDuWeb() - ecr2, 0);
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    verifierEquilibre(avant, soldes());
    comparerBases(false);

    EXPECT_EQ(integrer(ecr), QStringList());
    verifierCopieUnique();
}

} // namespace
