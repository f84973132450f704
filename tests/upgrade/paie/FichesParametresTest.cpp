// Periods and months of a payroll vintage: the three conversions as tables, the evolution dates of
// the parameter sheets, the base type copied to the variables, the flat-rate tax rate of 2017 and
// the CICE details' vintage and shift.
#include "environment/gestion/U_TypesGestion.h"
#include "payroll/U_PeriodesDePaie.h"
#include "platform/DateJour.h"
#include "tests/support/EnregistrementPaieTest.h"
#include "upgrade/U_CatalogueEtapes.h"
#include "upgrade/paie/U_EtapesFichesParametres.h"

#include <QtCore/QFile>

using namespace Qt::StringLiterals;

namespace {

QString jourTexte(int a, int m, int j) {
    return QString::number(DateEnJour(QDate(a, m, j)));
}

struct CasConversion {
    const char* nom;
    bool decale;
    int entree;
    int mois, annee; // period to month and year (vintage 2019); 0: no month
    int periode;     // the entry read as a month, to a period
    int mois2017;    // the entry read as a period of 2017, to a month
};

const CasConversion kConversions[] = {
    {"Janvier", false, 1, 1, 2019, 1, 1},       {"Decembre", false, 12, 12, 2019, 12, 12},
    {"Zero", false, 0, 0, 2019, 0, 0},          {"DecaleUn", true, 1, 12, 2018, 2, 12},
    {"DecaleDeux", true, 2, 1, 2019, 3, 1},     {"DecaleTrois", true, 3, 2, 2019, 4, 2},
    {"DecaleDouze", true, 12, 11, 2019, 1, 11}, {"DecaleZero", true, 0, -1, 2019, 1, 12},
};

class Conversions : public ::testing::TestWithParam<CasConversion> {};

TEST_P(Conversions, PeriodesEtMois) {
    const CasConversion& c = GetParam();
    int mois = 0, annee = 0;
    MoisAnneePeriode(c.entree, 2019, c.decale, mois, annee);
    EXPECT_EQ(mois, c.mois);
    EXPECT_EQ(annee, c.annee);
    if (c.entree >= 1) {
        EXPECT_EQ(PeriodeDuMois(c.entree, c.decale), c.periode);
    }
    EXPECT_EQ(MoisPeriode2017(c.entree, c.decale), c.mois2017);
    // The bounds of a period that gives no month are refused.
    if (c.mois < 1) {
        EXPECT_THROW(BornesPeriode(c.entree, 2019, c.decale), EGestion);
    } else {
        EXPECT_EQ(BornesPeriode(c.entree, 2019, c.decale).Deb, DateEnJour(QDate(c.annee, c.mois, 1)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Conversions, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.nom); });

class FichesParametres : public FixtureEtapesPaieEnregistree {
protected:
    FichesParametres() : FixtureEtapesPaieEnregistree({2017, 2018, 2019, 2020}) {}

    void decaler(int m, bool decale) {
        executer(basePaie(m),
                 {u"UPDATE PARAMETRE SET PAR_PAIE_DECAL = %1"_s.arg(decale ? u"TRUE"_s : u"FALSE"_s)});
    }
    // One evolution of item FPR_ID; dates as Jet ("NULL" for none).
    void evolution(int m, int fpr, int debut, int fin, const QString& dateDebut = u"NULL"_s,
                   const QString& dateFin = u"NULL"_s, const QString& taux = u"NULL"_s) {
        executer(basePaie(m),
                 {u"INSERT INTO FICHE_PARAM_EVO (FPR_ID, FPE_PERIODE_DEBUT, FPE_PERIODE_FIN, FPE_DATE_DEBUT, "
                  "FPE_DATE_FIN, FPE_TAUX_FORF_SOC) VALUES (%1, %2, %3, %4, %5, %6)"_s.arg(fpr)
                      .arg(debut)
                      .arg(fin)
                      .arg(dateDebut, dateFin, taux)});
    }
    // A parameter sheet for activity ACT of establishment E1 with one item.
    void fiche(int m, int fp, int act, int fpr, int rubrique, const char* typeBase, int excedent = 0) {
        executer(basePaie(m), {u"INSERT INTO FICHE_PARAM VALUES (%1)"_s.arg(fp),
                               u"INSERT INTO FICHE_PARAM_ACTIVITE VALUES (%1, %2)"_s.arg(fp).arg(act),
                               u"INSERT INTO FICHE_PARAM_RUBRIQUE (FPR_ID, FP_ID, FPR_RUB_CODE, "
                               u"FPR_TYPE_BASE, FPR_EXCEDENT_RETPREV) "
                               "VALUES (%1, %2, %3, '%4', %5)"_s.arg(fpr)
                                   .arg(fp)
                                   .arg(rubrique)
                                   .arg(QString::fromLatin1(typeBase).replace(u'\'', u"''"_s))
                                   .arg(excedent)});
    }
    QStringList dates(int m) const {
        return lignes(basePaie(m),
                      u"SELECT FPE_ID, FPE_DATE_DEBUT, FPE_DATE_FIN FROM FICHE_PARAM_EVO ORDER BY FPE_ID"_s);
    }
};

// The dates of the evolutions from their periods, without and with the shift, an open end giving
// the date 0; the rows written are those of the base given, never those of the vintage the
// payroll data module has open. A period that gives no month ends the step, the rows before it
// written.
TEST_F(FichesParametres, DateGestionCaisses) {
    for (int m : {2019, 2020}) {
        evolution(m, 1, 1, 3, jourTexte(2000, 1, 1), jourTexte(2000, 1, 1));
        evolution(m, 1, 4, 0);
        evolution(m, 1, 12, 12);
    }
    decaler(2019, false);
    decaler(2020, true);
    DataModuleBDDPaie().SetMillesime(2020);
    ASSERT_TRUE(DataModuleBDDPaie().OuvrirDossier(codeDossier())) << journal().toStdString();
    const QStringList ouvert = dates(2020);

    ASSERT_TRUE(executerEtape(u"TMajDateGestionCaisses"_s, basePaie(2019)));
    EXPECT_EQ(dates(2019), QStringList({u"1|%1|%2"_s.arg(jourTexte(2019, 1, 1), jourTexte(2019, 3, 1)),
                                        u"2|%1|0"_s.arg(jourTexte(2019, 4, 1)),
                                        u"3|%1|%1"_s.arg(jourTexte(2019, 12, 1))}));
    decaler(2019, true);
    ASSERT_TRUE(executerEtape(u"TMajDateGestionCaisses"_s, basePaie(2019)));
    EXPECT_EQ(dates(2019), QStringList({u"1|%1|%2"_s.arg(jourTexte(2018, 12, 1), jourTexte(2019, 2, 1)),
                                        u"2|%1|0"_s.arg(jourTexte(2019, 3, 1)),
                                        u"3|%1|%1"_s.arg(jourTexte(2019, 11, 1))}));
    EXPECT_EQ(dates(2020), ouvert);

    decaler(2019, false);
    executer(basePaie(2019), {u"UPDATE FICHE_PARAM_EVO SET FPE_PERIODE_FIN = 13 WHERE FPE_ID = 2"_s});
    EXPECT_THROW(executerEtape(u"TMajDateGestionCaisses"_s, basePaie(2019)), EGestion);
    EXPECT_EQ(dates(2019).first(), u"1|%1|%2"_s.arg(jourTexte(2019, 1, 1), jourTexte(2019, 3, 1)));
}

// Dates moved to the first day of their month; a first day, the date 0 and no date stay.
TEST_F(FichesParametres, DatesContratsOC) {
    const int m = 2018;
    evolution(m, 1, 1, 1, u"#2018-03-15#"_s, u"#2018-03-01#"_s);
    evolution(m, 1, 1, 1, u"0"_s, u"#2018-12-31#"_s);
    evolution(m, 1, 1, 1, u"#2018-01-01#"_s, u"NULL"_s);
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajDatesContratsOC"_s, basePaie(m)));
        EXPECT_EQ(dates(m), QStringList({u"1|%1|%1"_s.arg(jourTexte(2018, 3, 1)),
                                         u"2|0|%1"_s.arg(jourTexte(2018, 12, 1)),
                                         u"3|%1|<nul>"_s.arg(jourTexte(2018, 1, 1))}));
    }
}

// The base type of each item goes to the variables "P" of its activity, item and periods; a
// shifted evolution from 10 December to 10 March covers periods 1 to 4, one from March to
// December (periods 4 to 1) selects nothing; an item without base type changes nothing.
TEST_F(FichesParametres, TypeBase) {
    const int m = 2019;
    decaler(m, true);
    executer(basePaie(m), {u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE) VALUES (1, 'E1')"_s,
                           u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE) VALUES (2, 'E1')"_s});
    fiche(m, 1, 1, 10, 700, "A'");
    evolution(m, 10, 1, 4, u"#2018-12-10#"_s, u"#2019-03-10#"_s);
    fiche(m, 2, 2, 20, 700, "B");
    evolution(m, 20, 4, 1, u"#2019-03-01#"_s, u"#2019-12-01#"_s);
    fiche(m, 3, 2, 30, 800, "");
    evolution(m, 30, 1, 0, u"#2018-12-01#"_s, u"0"_s);
    for (int act : {1, 2})
        for (int rub : {700, 800})
            for (int p = 1; p <= 6; ++p)
                executer(basePaie(m),
                         {u"INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_ORIGINE, "
                          "VAR_TYPE_BASE) VALUES ('', %1, %2, %3, '%4', 'X')"_s.arg(act)
                              .arg(rub)
                              .arg(p)
                              .arg(p == 2 ? u"S"_s : u"P"_s)});
    ASSERT_TRUE(executerEtape(u"TMajTypeBase"_s, basePaie(m)));
    EXPECT_EQ(
        lignes(basePaie(m),
               u"SELECT ACT_CODE, VAR_CODE, VAR_PERIODE FROM VARIABLE WHERE VAR_TYPE_BASE <> 'X' ORDER BY "
               "ACT_CODE, VAR_CODE, VAR_PERIODE"_s),
        QStringList({u"1|700|1"_s, u"1|700|3"_s, u"1|700|4"_s}));
    EXPECT_EQ(
        lignes(basePaie(m), u"SELECT DISTINCT VAR_TYPE_BASE FROM VARIABLE WHERE VAR_TYPE_BASE <> 'X'"_s),
        QStringList({u"A'"_s}));
}

// 2017: the rate of the variables' last period goes to the evolution in force in that month
// (shifted: period 5 is April), once: a rate already set stays, an evolution outside the month
// and an item without the excess flag get nothing. Any other vintage is left alone.
TEST_F(FichesParametres, ReintegrationExeFP) {
    const int m = 2017;
    decaler(m, true);
    fiche(m, 1, 1, 10, 700, "", 1);
    evolution(m, 10, 1, 3, u"#2016-12-01#"_s, u"#2017-02-28#"_s);
    evolution(m, 10, 4, 0, u"#2017-03-01#"_s, u"0"_s);
    evolution(m, 10, 4, 0, u"#2017-04-30#"_s, u"NULL"_s, u"9.5"_s);
    fiche(m, 2, 1, 20, 701, "", 0);
    evolution(m, 20, 1, 0, u"#2016-12-01#"_s, u"0"_s);
    for (int p : {2, 5})
        for (int rub : {700, 701})
            executer(basePaie(m),
                     {u"INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_ORIGINE, "
                      "VAR_EXCEDENT_RETPREV, VAR_ELT_9) VALUES ('', 1, %1, %2, 'P', 1, 8.25)"_s.arg(rub)
                          .arg(p)});
    const QString taux = u"SELECT FPE_ID, FPE_TAUX_FORF_SOC FROM FICHE_PARAM_EVO ORDER BY FPE_ID"_s;
    const QStringList attendu({u"1|<nul>"_s, u"2|8.25"_s, u"3|9.5"_s, u"4|<nul>"_s});

    // The same base under the name of 2016: nothing happens.
    const QString base2016 = repDossierPaie + u"/D_PAIE2016.MDB"_s;
    ASSERT_TRUE(QFile::copy(basePaie(m), base2016));
    ASSERT_TRUE(executerEtape(u"TMajReintegrationExeFP"_s, base2016));
    EXPECT_EQ(lignes(base2016, taux), QStringList({u"1|<nul>"_s, u"2|<nul>"_s, u"3|9.5"_s, u"4|<nul>"_s}));

    ASSERT_TRUE(executerEtape(u"TMajReintegrationExeFP"_s, basePaie(m)));
    EXPECT_EQ(lignes(basePaie(m), taux), attendu);
    // Another rate later: the evolution already set keeps its own.
    executer(basePaie(m), {u"UPDATE VARIABLE SET VAR_ELT_9 = 7"_s});
    ASSERT_TRUE(executerEtape(u"TMajReintegrationExeFP"_s, basePaie(m)));
    EXPECT_EQ(lignes(basePaie(m), taux), attendu);
}

// Details without vintage get the base's; in a shifted 2018 dossier period 1 becomes period 12 of
// 2017 and periods 2 to 12 become 1 to 11, once.
TEST_F(FichesParametres, CICE2018) {
    const int m = 2018;
    decaler(m, true);
    for (int p = 1; p <= 12; ++p)
        executer(basePaie(m), {u"INSERT INTO CICE_DETAIL (CD_MILLESIME, CD_PERIODE) VALUES (%1, %2)"_s
                                   .arg(p == 1   ? u"NULL"_s
                                        : p == 2 ? u"0"_s
                                                 : u"2018"_s)
                                   .arg(p)});
    QStringList attendu;
    attendu << u"1|2017|12"_s;
    for (int p = 2; p <= 12; ++p)
        attendu << u"%1|2018|%2"_s.arg(p).arg(p - 1);
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajCICE2018"_s, basePaie(m)));
        EXPECT_EQ(
            lignes(basePaie(m), u"SELECT CD_ID, CD_MILLESIME, CD_PERIODE FROM CICE_DETAIL ORDER BY CD_ID"_s),
            attendu);
    }
    // Not shifted: the vintage only.
    decaler(2019, false);
    executer(basePaie(2019), {u"INSERT INTO CICE_DETAIL (CD_MILLESIME, CD_PERIODE) VALUES (0, 1)"_s});
    ASSERT_TRUE(executerEtape(u"TMajCICE2018"_s, basePaie(2019)));
    EXPECT_EQ(lignes(basePaie(2019), u"SELECT CD_MILLESIME, CD_PERIODE FROM CICE_DETAIL"_s),
              QStringList({u"2019|1"_s}));
}

} // namespace
