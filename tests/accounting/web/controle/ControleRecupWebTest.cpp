// The comparison of the integration control on the dossier and its web base (the private MariaDB
// server): exact totals, accounts present on one side only, the publication filters of both sides,
// the integration road that reads the web entries up to a code, and a failing query.
#include "tests/accounting/web/controle/FixtureControle.h"

#include <gtest/gtest.h>

namespace {

class ControleRecupWeb : public FixtureControle {
protected:
    void SetUp() override {
        FixtureControle::SetUp();
        TControleRecupWeb::PreparerTable(table);
    }
    TResultatControleRecupWeb comparer(int DerEcriture, int Mode = 0, double Date = 0) {
        return controle.Comparer(table, QStringLiteral("DB_D_COMPTA"),
                                 DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA, DerEcriture, Mode, Date);
    }
    TMemDataSet table;
    TControleRecupWeb controle;
};

TEST_F(ControleRecupWeb, IdenticalLedgersAgreeToTheCentAndOneSidedAccountsShow) {
    premiereEcriture();
    premiereCopieWeb();
    int total = -1, lues = 0;
    controle.SurNombreLignes = [&](int n) { total = n; };
    controle.SurLigneLue = [&] { ++lues; };
    TResultatControleRecupWeb r = comparer(0);
    EXPECT_TRUE(r.ControlOK);
    EXPECT_EQ(r.NbEcarts, 0);
    EXPECT_EQ(total, 6); // three accounts on each side
    EXPECT_EQ(lues, 6);
    EXPECT_EQ(totaux(r.Local), QStringLiteral("0.36|0.36|0"));
    EXPECT_EQ(totaux(r.Web), QStringLiteral("0.36|0.36|0"));
    EXPECT_EQ(totaux(r.Ecarts), QStringLiteral("0|0|0"));
    EXPECT_EQ(lignes(table), (QStringList{S("44566000|TVA déductible|0.06|0|0.06|0.06|0|0.06|0|0|0"),
                                          S("60700000|Achats de marchandises|0.3|0|0.3|0.3|0|0.3|0|0|0"),
                                          S("F000123|Fournisseur Martin|0|0.36|-0.36|0|0.36|-0.36|0|0|0")}));

    // Accounts only the dossier has: their totals are differences, the control still succeeds.
    ecritureLocale(2, kAvril, QDate(), {{"21540000", "5", "0"}, {"C000001", "0", "5"}});
    r = comparer(0);
    EXPECT_TRUE(r.ControlOK);
    EXPECT_EQ(r.NbEcarts, 0);
    EXPECT_EQ(totaux(r.Ecarts), QStringLiteral("5|5|0"));
    EXPECT_TRUE(lignes(table).contains(S("21540000|Matériel industriel|5|0|5|0|0|0|5|0|5")));
    EXPECT_TRUE(lignes(table).contains(S("C000001|Client Dupont|0|5|-5|0|0|0|0|5|-5")));

    // An account only the web has is a difference, even with nothing on it.
    ecritureWeb(102, 0, kAvril, QDate(), {{"70700000", "0", "0"}});
    r = comparer(0);
    EXPECT_FALSE(r.ControlOK);
    EXPECT_EQ(r.NbEcarts, 1);
    EXPECT_TRUE(lignes(table).contains(S("70700000|Ventes de marchandises|0|0|0|0|0|0|0|0|0")));
    // The table comes emptied each time, in account order, and its filter keeps the balance differences.
    EXPECT_EQ(table.RecordCount(), 6);
    table.SetFiltered(true);
    EXPECT_EQ(lignes(table).size(), 2);
}

TEST_F(ControleRecupWeb, AnAmountDifferenceFailsAndAnEmptyWebFailsSilently) {
    premiereEcriture();
    // Nothing on the web: every local account shows, nothing is counted, yet the control fails.
    TResultatControleRecupWeb r = comparer(0);
    EXPECT_FALSE(r.ControlOK);
    EXPECT_EQ(r.NbEcarts, 0);
    EXPECT_EQ(totaux(r.Web), QStringLiteral("0|0|0"));
    EXPECT_EQ(totaux(r.Ecarts), totaux(r.Local));

    ecritureWeb(101, 1, kMars, QDate(2025, 4, 1),
                {{"60700000", "0.31", "0"}, {"44566000", "0.06", "0"}, {"F000123", "0", "0.36"}});
    r = comparer(0);
    EXPECT_FALSE(r.ControlOK);
    EXPECT_EQ(r.NbEcarts, 1);
    EXPECT_EQ(totaux(r.Ecarts), QStringLiteral("-0.01|0|-0.01"));
    EXPECT_TRUE(
        lignes(table).contains(S("60700000|Achats de marchandises|0.3|0|0.3|0.31|0|0.31|-0.01|0|-0.01")));
}

// Three local entries under a value date of 30/04/2025: the first dated and validated before it,
// the second dated before it but not validated, the third dated and validated after it. The web
// holds copies of some of them, each with its local dates.
TEST_F(ControleRecupWeb, PublicationModesFilterBothSides) {
    const QDate validations[] = {QDate(2025, 4, 1), QDate(), QDate(2025, 6, 10)};
    const QDate dates[] = {kMars, kAvril, kJuin};
    const char* montants[] = {"10", "5", "7"};
    for (int e = 0; e < 3; ++e)
        ecritureLocale(e + 1, dates[e], validations[e],
                       {{"60700000", montants[e], "0"}, {"F000123", "0", montants[e]}});
    const double dateValeur = test::jourCompta(2025, 4, 30);
    const struct {
        int mode;
        std::initializer_list<int> web; // local entries copied on the web
        bool ok;
    } cas[] = {
        {0, {1}, false},    {0, {1, 2, 3}, true}, // everything on both sides
        {3, {1}, true},     {3, {1, 2, 3}, true}, // validated up to the date, on both sides
        {1, {1}, false},    {1, {1, 2}, true},    // dated up to the date
        {2, {1, 2}, true},  {4, {1, 2}, true},    {4, {1, 2, 3}, true},
        {2, {1, 3}, false}, {7, {1, 2}, false}, // an unknown mode filters nothing
    };
    for (const auto& c : cas) {
        viderWeb();
        for (int e : c.web)
            ecritureWeb(100 + e, e, dates[e - 1], validations[e - 1],
                        {{"60700000", montants[e - 1], "0"}, {"F000123", "0", montants[e - 1]}});
        const TResultatControleRecupWeb r = comparer(0, c.mode, dateValeur);
        EXPECT_EQ(r.ControlOK, c.ok) << "mode " << c.mode << ", " << c.web.size() << " web entries";
    }
    // Mode 3 with only the first entry published: the local side keeps that entry alone.
    viderWeb();
    ecritureWeb(101, 1, kMars, validations[0], {{"60700000", "10", "0"}, {"F000123", "0", "10"}});
    const TResultatControleRecupWeb r = comparer(0, 3, dateValeur);
    EXPECT_EQ(totaux(r.Local), QStringLiteral("10|10|0"));
}

// The integration gives the highest web entry it brought over: the web side then reads the entries
// up to that code that have a local copy, their lines on accounts missing from the web chart too.
TEST_F(ControleRecupWeb, IntegrationRoadReadsWebEntriesUpToTheLastCode) {
    premiereEcriture();
    ecritureLocale(2, kAvril, QDate(), {{"21540000", "5", "0"}, {"F000123", "0", "5"}});
    premiereCopieWeb(101);
    ecritureWeb(102, 2, kAvril, QDate(), {{"21540000", "5", "0"}, {"F000123", "0", "5"}});
    ecritureWeb(103, 0, kAvril, QDate(), {{"70700000", "0", "9"}, {"C000001", "9", "0"}}); // not integrated
    ecritureWeb(104, 3, kJuin, QDate(),
                {{"60700000", "1", "0"}, {"F000123", "0", "1"}}); // after the last code

    TResultatControleRecupWeb r = comparer(103);
    EXPECT_TRUE(r.ControlOK);
    EXPECT_EQ(r.NbEcarts, 0);
    EXPECT_EQ(totaux(r.Web), QStringLiteral("5.36|5.36|0"));
    // The web line of 21540000 has no web label: the local one stays.
    EXPECT_TRUE(lignes(table).contains(S("21540000|Matériel industriel|5|0|5|5|0|5|0|0|0")));

    r = comparer(104);
    EXPECT_FALSE(r.ControlOK);
    EXPECT_EQ(r.NbEcarts, 2);

    // The whole ledgers: 21540000 is not read on the web, 103 and 104 are.
    r = comparer(0);
    EXPECT_FALSE(r.ControlOK);
    EXPECT_EQ(r.NbEcarts, 4);
    EXPECT_TRUE(lignes(table).contains(S("21540000|Matériel industriel|5|0|5|0|0|0|5|0|5")));
}

TEST_F(ControleRecupWeb, AFailingQueryRaises) {
    premiereEcriture();
    // The web copy without its entry lines: the comparison's query fails.
    executerWeb(QStringLiteral("DROP TABLE LIGNE_ECRITURE"));
    EXPECT_ANY_THROW(comparer(0));
    EXPECT_ANY_THROW(comparer(10));
}

} // namespace
