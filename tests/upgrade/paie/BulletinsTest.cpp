// Payslip lines rewritten by upgrade steps: the 2019 splits of lines 2561 and 4995, the COVID
// exemption lines of 2020 and the COVID months of 2021 in variable 2988.
#include "tests/support/EnregistrementPaieTest.h"
#include "upgrade/U_CatalogueEtapes.h"
#include "upgrade/paie/U_EtapesBulletins.h"

using namespace Qt::StringLiterals;

namespace {

Monnaie m(qint64 dixMilliemes) {
    return Monnaie::depuisDixMilliemes(dixMilliemes);
}

// Rate in percent of an amount, to the ten-thousandth, ties to even.
TEST(PourcentageMonnaie, Arrondi) {
    const struct {
        Monnaie base, taux, attendu;
    } cas[] = {
        {m(15000000), m(40000), m(600000)},               // 1500.00 × 4 % = 60.00
        {m(10001), m(500000), m(5000)},                   // 0.50005: tie, to the even 0.5000
        {m(10003), m(500000), m(5002)},                   // 0.50015: tie, to the even 0.5002
        {m(-10003), m(500000), m(-5002)},                 // the same below zero
        {m(12345), m(33333), m(411)},                     // 0.04114...: down
        {m(1000000000000), m(1234567), m(1234567000000)}, // large amounts stay exact
    };
    for (const auto& c : cas)
        EXPECT_EQ(PourcentageMonnaie(c.base, c.taux), c.attendu)
            << c.base.dixMilliemes() << " " << c.taux.dixMilliemes();
}

class Bulletins : public FixtureEtapesPaieEnregistree {
protected:
    Bulletins() : FixtureEtapesPaieEnregistree({2019, 2020, 2021, 2022}) {}

    // A payslip of an activity and period.
    void bulletin(int annee, int code, int periode, int act = 1) {
        executer(basePaie(annee),
                 {u"INSERT INTO BULLETIN (BUL_CODE, ACT_CODE, BUL_PERIODE) VALUES (%1, %2, %3)"_s.arg(code)
                      .arg(act)
                      .arg(periode)});
    }
    // A line with amounts 1 to 7 as SQL.
    void ligne(int annee, int bul, int rub, const QString& montants) {
        executer(
            basePaie(annee),
            {u"INSERT INTO LIGNE_BULLETIN (BUL_CODE, RUB_CODE, LB_LIB, LB_MT_1, LB_MT_2, LB_MT_3, LB_MT_4, "
             "LB_MT_5, LB_MT_6, LB_MT_7) VALUES (%1, %2, 'L', %3)"_s.arg(bul)
                 .arg(rub)
                 .arg(montants)});
    }
    QStringList lignesBulletins(int annee,
                                const QString& colonnes = u"LB_MT_1, LB_MT_2, LB_MT_3, LB_MT_6"_s) const {
        return lignes(
            basePaie(annee),
            u"SELECT BUL_CODE, RUB_CODE, LB_LIB, %1 FROM LIGNE_BULLETIN ORDER BY BUL_CODE, RUB_CODE, "
            "LB_CODE"_s.arg(colonnes));
    }
};

// The two examples split to their exact amounts; a payslip of period 0 and a line without its
// reference line stay; a second run changes nothing.
TEST_F(Bulletins, SeparationVaresk2019) {
    const int a = 2019;
    bulletin(a, 1, 3);
    ligne(a, 1, 2561, u"0, 0, 0, 0, 0, 250, 0"_s);
    ligne(a, 1, 7460, u"0, 0, 0, 0, 0, 0, 40"_s);
    bulletin(a, 2, 3);
    ligne(a, 2, 4995, u"1500, 10, -150, 0, 0, 0, 0"_s);
    ligne(a, 2, 7461, u"3, 0, 1, 0, 0, 0, 0"_s);
    bulletin(a, 3, 0);
    ligne(a, 3, 2561, u"0, 0, 0, 0, 0, 250, 0"_s);
    ligne(a, 3, 7460, u"0, 0, 0, 0, 0, 0, 40"_s);
    bulletin(a, 4, 3);
    ligne(a, 4, 2561, u"0, 0, 0, 0, 0, 250, 0"_s);
    const QStringList attendu({u"1|2561|Réduction Varesk URSSAF|0|0|0|210"_s,
                               u"1|2563|Réduction Varesk retraite|<nul>|<nul>|<nul>|40"_s,
                               u"1|7460|L|0|0|0|0"_s, u"2|4995|Exonération apprenti URSSAF|1500|6|-90|0"_s,
                               u"2|4997|Exonération apprenti retraite|1500|4|-60|<nul>"_s,
                               u"2|7461|L|3|0|1|0"_s, u"3|2561|L|0|0|0|250"_s, u"3|7460|L|0|0|0|0"_s,
                               u"4|2561|L|0|0|0|250"_s});
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajSeparationLBVaresk2019"_s, basePaie(a)));
        EXPECT_EQ(lignesBulletins(a), attendu);
    }
    // Another vintage is left alone.
    ligne(2020, 1, 2561, u"0, 0, 0, 0, 0, 250, 0"_s);
    bulletin(2020, 1, 3);
    ligne(2020, 1, 7460, u"0, 0, 0, 0, 0, 0, 40"_s);
    const QStringList avant = lignesBulletins(2020);
    ASSERT_TRUE(executerEtape(u"TMajSeparationLBVaresk2019"_s, basePaie(2020)));
    EXPECT_EQ(lignesBulletins(2020), avant);
}

// A new line that cannot be written leaves its payslip as it was, the payslips before it split.
TEST_F(Bulletins, SeparationInterrompue) {
    const int a = 2019;
    for (int bul : {1, 2}) {
        bulletin(a, bul, 3);
        ligne(a, bul, 2561, u"0, 0, 0, 0, 0, 250, 0"_s);
        ligne(a, bul, 7460, u"0, 0, 0, 0, 0, 0, 40"_s);
    }
    // An empty 2563 line does not mark payslip 2 as split, but a second one is refused: the base
    // is given a unique index on the payslip's items, which the layout does not have, to make the
    // new line fail.
    ligne(a, 2, 2563, u"0, 0, 0, 0, 0, 0, 0"_s);
    executer(basePaie(a), {u"CREATE UNIQUE INDEX BUL_RUB ON LIGNE_BULLETIN (BUL_CODE, RUB_CODE)"_s});
    EXPECT_ANY_THROW(executerEtape(u"TMajSeparationLBVaresk2019"_s, basePaie(a)));
    EXPECT_EQ(lignesBulletins(a, u"LB_MT_6"_s),
              QStringList({u"1|2561|Réduction Varesk URSSAF|210"_s, u"1|2563|Réduction Varesk retraite|40"_s,
                           u"1|7460|L|0"_s, u"2|2561|L|250"_s, u"2|2563|L|0"_s, u"2|7460|L|0"_s}));
}

// Each computed item gives its exemption line with minus the payslip's amounts; a payslip that
// already has that exemption gets nothing; a second run adds nothing.
TEST_F(Bulletins, ExoCovidEff2020) {
    const int a = 2020;
    bulletin(a, 1, 4);
    ligne(a, 1, 7098, u"100, 0, 0, 0, 0, 0, 0"_s);
    ligne(a, 1, 7098, u"0, 20, 3.4, 0.05, 0, 0, 0"_s);
    bulletin(a, 2, 4);
    ligne(a, 2, 7098, u"10, 0, 0, 0, 0, 0, 0"_s);
    ligne(a, 2, 2998, u"0, 0, 0, 0, 0, -10, 0"_s);
    ligne(a, 2, 7099, u"0, 0, 0, 0, 5, 0, 0"_s);
    ligne(a, 2, 7089, u"2, 0, 0, 0, 0, 0, 0"_s);
    ligne(a, 2, 7089, u"0, 0, 0, 0.5, 0, 0, 0"_s);
    const QStringList attendu({u"1|2998|Exonération COVID 2|-123.45"_s, u"1|7098|L|0"_s, u"1|7098|L|0"_s,
                               u"2|2989|Exonération COVID 3|-2.5"_s, u"2|2998|L|-10"_s,
                               u"2|2999|Exonération COVID 1|-5"_s, u"2|7089|L|0"_s, u"2|7089|L|0"_s,
                               u"2|7098|L|0"_s, u"2|7099|L|0"_s});
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajExoCovidEff2020"_s, basePaie(a)));
        EXPECT_EQ(lignesBulletins(a, u"LB_MT_6"_s), attendu);
    }
}

// Per establishment and period, the first and last of the four months with an amount of item
// 7088 (0 and 0 without any) go to variable 2988, updated where it exists; the establishments'
// settings are cleared. Only the base given is written, whichever vintage the payroll data module
// has open; an establishment already cleared is left out.
TEST_F(Bulletins, PerExoCovid2021) {
    for (int a : {2021, 2022}) {
        executer(
            basePaie(a),
            {u"DELETE FROM ETABLISSEMENT"_s,
             u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_EXO_COVID_DEB, ETA_EXO_COVID_FIN) VALUES ('E1', 1, 4)"_s,
             u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_EXO_COVID_DEB, ETA_EXO_COVID_FIN) VALUES ('E\"2', 2, 3)"_s,
             u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_EXO_COVID_DEB, ETA_EXO_COVID_FIN) VALUES ('E3', -1, -1)"_s,
             u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE) VALUES (1, 'E1')"_s,
             u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE) VALUES (2, 'E\"2')"_s,
             u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE) VALUES (3, 'E3')"_s,
             u"INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_ELT_9, VAR_ELT_10) "
             "VALUES ('E1', 0, 2988, 6, 9, 9)"_s});
        bulletin(a, 1, 5, 1);
        ligne(a, 1, 7088, u"0, 10, 0, 5, 0, 0, 0"_s);
        bulletin(a, 2, 6, 1);
        ligne(a, 2, 7088, u"0, 0, 7, 0, 0, 0, 0"_s);
        bulletin(a, 3, 5, 2);
        ligne(a, 3, 7088, u"1, 0, 0, 0, 0.5, 0, 0"_s);
        ligne(a, 3, 7088, u"0, 0, 0, 0, -0.5, 0, 0"_s);
        bulletin(a, 4, 5, 3);
        ligne(a, 4, 7088, u"1, 0, 0, 0, 0, 0, 0"_s);
    }
    const auto etat = [this](int a) {
        return lignes(
                   basePaie(a),
                   u"SELECT ETA_CODE, VAR_PERIODE, VAR_ELT_9, VAR_ELT_10 FROM VARIABLE WHERE VAR_CODE = 2988 "
                   "ORDER BY ETA_CODE, VAR_PERIODE"_s) +
               lignes(
                   basePaie(a),
                   u"SELECT ETA_CODE, ETA_EXO_COVID_DEB, ETA_EXO_COVID_FIN FROM ETABLISSEMENT ORDER BY ETA_CODE"_s);
    };
    DataModuleBDDPaie().SetMillesime(2022);
    ASSERT_TRUE(DataModuleBDDPaie().OuvrirDossier(codeDossier())) << journal().toStdString();
    const QStringList ouvert = etat(2022);

    ASSERT_TRUE(executerEtape(u"TMajPerExoCovid2021"_s, basePaie(2021)));
    EXPECT_EQ(etat(2021), QStringList({u"E\"2|5|1|1"_s, u"E1|5|2|3"_s, u"E1|6|0|0"_s, u"E\"2|-1|-1"_s,
                                       u"E1|-1|-1"_s, u"E3|-1|-1"_s}));
    EXPECT_EQ(etat(2022), ouvert);
}

} // namespace
