// The account window's save with the web copy's server stopped at each of its statements
// (FixturePanneWeb): an account created, an account with a line renumbered; an account's balance
// updated outside the writer's roads.
#include "accounting/copieweb/U_MarquesWeb.h"
#include "tests/accounting/panneweb/CasComptesWeb.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using namespace cas_comptes_web;

class PanneComptes : public FixturePanneWeb, public ::testing::WithParamInterface<TCasPanne> {};

TEST_P(PanneComptes, LaRouteResteEntiereEtLaCopieWebLaRattrape) {
    eprouver(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes, PanneComptes,
                         ::testing::Values(kCreation, kRenumerotation, kBalanceHorsRoute),
                         [](const ::testing::TestParamInfo<TCasPanne>& i) {
                             return std::string(i.param.nom);
                         });

// Renumberings that take each other's numbers (a number given back, two accounts swapped through
// a third), saved while the web copy's server is down: the next opening puts the web copy's
// accounts, the account of each line and the balances where the dossier holds them, whatever
// order the renumberings are read in. The first ones may have reached the web copy already, their
// marks left (a process ended between its web commit and the marks' removal).
struct TCycle {
    const char* nom;
    QStringList comptes;                         // created first, each with an entry line
    QList<QPair<QString, QString>> renumerotees; // then renumbered in this order
    int prises = 0;                              // how many of them the web copy took
};
void PrintTo(const TCycle& Cycle, std::ostream* os) {
    *os << Cycle.nom;
}

class RenumerotationsEnCycle : public FixturePanneWeb, public ::testing::WithParamInterface<TCycle> {};

TEST_P(RenumerotationsEnCycle, LaCopieWebSuitLeDossier) {
    const TCycle& c = GetParam();
    const char* const montants[] = {"10", "20", "30"};
    for (qsizetype i = 0; i < c.comptes.size(); ++i) {
        sauvegarder(QString(), c.comptes[i], QStringLiteral("Compte %1").arg(c.comptes[i]));
        FixturePanneWeb::saisir(
            {{c.comptes[i], montants[i], "0"}, {QStringLiteral("C000001"), "0", montants[i]}});
    }
    AttendreTachesMiroir();
    ASSERT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    for (qsizetype i = 0; i < c.renumerotees.size(); ++i) {
        const auto& [ancien, nouveau] = c.renumerotees[i];
        if (i == c.prises)
            relais().Arreter();
        TInterceptionMessages messages;
        sauvegarder(ancien, nouveau, QStringLiteral("Compte %1 devenu %2").arg(ancien, nouveau));
        AttendreTachesMiroir();
        if (i < c.prises)
            NoterRetardsWeb({{TGenreRetardWeb::Renumerotation, ancien, nouveau}}, QStringLiteral("Essai"));
    }
    ASSERT_TRUE(BaseWebEnRetard());
    relais().Redemarrer();
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
}

const QString kA = QStringLiteral("62660100"), kB = QStringLiteral("62660500"),
              kC = QStringLiteral("62660900");
INSTANTIATE_TEST_SUITE_P(
    Cycles, RenumerotationsEnCycle,
    ::testing::Values(TCycle{"RenduVersLeHaut", {kA}, {{kA, kC}, {kC, kA}}},
                      TCycle{"RenduVersLeBas", {kC}, {{kC, kA}, {kA, kC}}},
                      TCycle{"Echange", {kA, kB}, {{kA, kC}, {kB, kA}, {kC, kB}}},
                      TCycle{"EchangeInverse", {kC, kB}, {{kC, kA}, {kB, kC}, {kA, kB}}},
                      TCycle{"Chaine", {kC}, {{kC, kB}, {kB, kA}}},
                      TCycle{"RenduDontLAllerEstPris", {kA}, {{kA, kC}, {kC, kA}}, 1},
                      TCycle{"EchangeDontLePremierEstPris", {kA, kB}, {{kA, kC}, {kB, kA}, {kC, kB}}, 1}),
    [](const ::testing::TestParamInfo<TCycle>& i) { return std::string(i.param.nom); });

} // namespace
