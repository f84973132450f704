// Collective-agreement data: the periods of presence of an activity in a vintage, variable 33 of the
// dossier's activities with variable 2551 moved into it, the commons' lines and formulas, grids and
// grid bounds.
#include "platform/DateJour.h"
#include "tests/support/FixtureEtapesPaie.h"
#include "upgrade/U_CatalogueEtapes.h"
#include "upgrade/paie/U_EtapesConventions.h"

using namespace Qt::StringLiterals;

namespace {

double jourDate(int a, int m, int j) {
    return DateEnJour(QDate(a, m, j));
}

struct CasPresence {
    const char* nom;
    bool decale;
    double entree, sortie;
    TPeriodesPresence attendu;
};

// Vintage 2013, without and with the shift (period 1 is then December 2012); times of day do not
// count.
const CasPresence kCasPresence[] = {
    {"MarsASeptembre", false, jourDate(2013, 3, 15), jourDate(2013, 9, 20), {3, 9}},
    {"SortiAvant", false, jourDate(2010, 1, 1), jourDate(2012, 12, 31), {1, -1}},
    {"SansSortie", false, jourDate(2010, 1, 1), 0, {1, 12}},
    {"SansDates", false, 0, 0, {1, 12}},
    {"EntreApres", false, jourDate(2014, 1, 2), 0, {-1, 12}},
    {"DernierJour", false, jourDate(2013, 12, 31) + 0.75, jourDate(2013, 12, 31) + 0.5, {12, 12}},
    {"SortiPremierJour", false, jourDate(2012, 6, 1), jourDate(2013, 1, 1), {1, 1}},
    {"SortiAnneeSuivante", false, jourDate(2013, 5, 1), jourDate(2014, 2, 1), {5, 12}},
    {"DecaleMarsASeptembre", true, jourDate(2013, 3, 15), jourDate(2013, 9, 20), {4, 10}},
    {"DecaleSorti31Decembre", true, jourDate(2010, 1, 1), jourDate(2012, 12, 31), {1, 1}},
    {"DecaleSortiNovembre", true, jourDate(2010, 1, 1), jourDate(2012, 11, 30), {1, -1}},
    {"DecaleEntreDecembre", true, jourDate(2012, 12, 15), 0, {1, 12}},
    {"DecaleEntreNovembre", true, jourDate(2013, 11, 30), jourDate(2013, 12, 20), {12, 12}},
    {"DecaleEntreDecembreSuivant", true, jourDate(2013, 12, 1), 0, {-1, 12}},
};

class Presence : public ::testing::TestWithParam<CasPresence> {};

TEST_P(Presence, Periodes) {
    const CasPresence& c = GetParam();
    const TPeriodesPresence p = PeriodesPresence(2013, c.decale, c.entree, c.sortie);
    EXPECT_EQ(p.Premiere, c.attendu.Premiere);
    EXPECT_EQ(p.Derniere, c.attendu.Derniere);
}

INSTANTIATE_TEST_SUITE_P(Millesime2013, Presence, ::testing::ValuesIn(kCasPresence),
                         [](const auto& info) { return std::string(info.param.nom); });

class ConventionDossier : public FixtureEtapesPaie {
protected:
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
    }
    // An activity: code, seniority code, monthly and hourly hours (SQL), dates (Jet, "0" for
    // none), pay type.
    void activite(int m, int code, int anc, const char* mens, const char* hor, const char* entree,
                  const char* sortie, const char* type = "") {
        executer(basePaie(m),
                 {u"INSERT INTO ACTIVITE (ACT_CODE, ACT_ANC_CODE, ACT_HRES_MENS, ACT_HRES_HOR, ACT_DATE_ENT, "
                  "ACT_DATE_SOR, ACT_REM_TYPE) VALUES (%1, %2, %3, %4, %5, %6, '%7')"_s.arg(
                      QString::number(code), QString::number(anc), QLatin1String(mens), QLatin1String(hor),
                      QLatin1String(entree), QLatin1String(sortie), QLatin1String(type))});
    }
    // A variable row at activity level unless an establishment is given; amounts as SQL.
    void variable(int m, int act, int code, int periode, const QString& montants, const char* eta = "") {
        executer(basePaie(m),
                 {u"INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_NAT, VAR_BASE_SAL, "
                  "VAR_TX_SAL, VAR_MT_SAL, VAR_BASE_PAT, VAR_TX_PAT, VAR_MT_PAT) VALUES ('%1', %2, %3, %4, "
                  "'F', %5)"_s.arg(QLatin1String(eta), QString::number(act), QString::number(code),
                                   QString::number(periode), montants)});
    }
    // Activity|periods of variable 33 "first-last" with each run of equal values once:
    // "first-last:nature|six amounts".
    QStringList variables33(int m) const {
        QStringList r;
        QString cle, valeurs;
        int premiere = 0, derniere = 0;
        const auto clore = [&] {
            if (!cle.isEmpty())
                r << u"%1|%2-%3:%4"_s.arg(cle).arg(premiere).arg(derniere).arg(valeurs);
        };
        for (const QString& l :
             lignes(basePaie(m), u"SELECT ETA_CODE, ACT_CODE, VAR_PERIODE, VAR_NAT, VAR_BASE_SAL, "
                                 "VAR_TX_SAL, VAR_MT_SAL, VAR_BASE_PAT, VAR_TX_PAT, VAR_MT_PAT FROM "
                                 "VARIABLE WHERE VAR_CODE = 33 ORDER BY ACT_CODE, VAR_PERIODE"_s)) {
            const QStringList v = l.split(u'|');
            const QString c = v[0] + u'/' + v[1], val = v.mid(3).join(u'|');
            const int p = v[2].toInt();
            if (c == cle && val == valeurs && p == derniere + 1) {
                derniere = p;
                continue;
            }
            clore();
            cle = c;
            valeurs = val;
            premiere = derniere = p;
        }
        clore();
        return r;
    }
    QStringList typesPaie(int m) const {
        return lignes(basePaie(m), u"SELECT ACT_CODE, ACT_REM_TYPE FROM ACTIVITE ORDER BY ACT_CODE"_s);
    }
};

// Variable 33 from the working hours over the periods of presence, the employer base and rate of
// variable 2551 moved into it, the pay types; activities that already had variable 33 and
// activities of a seniority code are left alone. A second run changes nothing.
TEST_F(ConventionDossier, ConvCollD) {
    const int m = 2013;
    activite(m, 1, 0, "151.67", "0", "#2013-03-15#", "#2013-09-20#", "30");
    activite(m, 2, 0, "151.67", "20", "#2010-01-01#", "0");
    activite(m, 3, 0, "151.67", "NULL", "#2010-01-01#", "#2012-12-31#");
    activite(m, 4, 0, "NULL", "NULL", "#2013-02-10#", "0");
    activite(m, 5, 1, "151.67", "0", "#2010-01-01#", "0");
    activite(m, 6, 0, "151.67", "0", "#2010-01-01#", "0");
    activite(m, 7, 0, "0", "35", "#2013-01-01#", "0");
    variable(m, 6, 33, 5, u"1, 2, 3, 4, 5, 6"_s);
    // Moved and deleted (only employer values); moved and kept, its employer values emptied.
    variable(m, 2, 2551, 1, u"NULL, NULL, NULL, 100, 2, NULL"_s);
    variable(m, 2, 2551, 2, u"NULL, NULL, 50, 0, 3, NULL"_s);
    // First row without employer base: pay type "21".
    variable(m, 7, 2551, 4, u"NULL, NULL, NULL, NULL, 1.5, NULL"_s);
    // Left alone: an activity that had variable 33, a row without employer values, one of an
    // establishment.
    variable(m, 6, 2551, 5, u"NULL, NULL, NULL, 7, 8, NULL"_s);
    variable(m, 1, 2551, 3, u"1, NULL, NULL, 0, 0, NULL"_s);
    variable(m, 1, 2551, 4, u"NULL, NULL, NULL, 9, 9, NULL"_s, "E1");

    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajConvCollD_Paie"_s, basePaie(m)));
        EXPECT_EQ(variables33(m), QStringList({
                                      u"/1|3-9:F|151.67|0|0|0|0|0"_s,
                                      u"/2|1-1:F|0|0|2|0|0|100"_s,
                                      u"/2|2-2:F|0|0|3|0|0|0"_s,
                                      u"/2|3-12:F|0|20|0|0|0|0"_s,
                                      u"/4|2-12:F|0|<nul>|0|0|0|0"_s,
                                      u"/6|5-5:F|1|2|3|4|5|6"_s,
                                      u"/7|1-3:F|0|35|0|0|0|0"_s,
                                      u"/7|4-4:F|0|0|1.5|0|0|<nul>"_s,
                                      u"/7|5-12:F|0|35|0|0|0|0"_s,
                                  }))
            << passe;
        EXPECT_EQ(
            lignes(basePaie(m),
                   u"SELECT ETA_CODE, ACT_CODE, VAR_PERIODE, VAR_BASE_SAL, VAR_TX_SAL, VAR_MT_SAL, "
                   "VAR_BASE_PAT, VAR_TX_PAT, VAR_MT_PAT FROM VARIABLE WHERE VAR_CODE = 2551 ORDER BY "
                   "ACT_CODE, VAR_PERIODE"_s),
            QStringList({u"|1|3|1|<nul>|<nul>|0|0|<nul>"_s, u"E1|1|4|<nul>|<nul>|<nul>|9|9|<nul>"_s,
                         u"|2|2|<nul>|<nul>|50|<nul>|<nul>|<nul>"_s, u"|6|5|<nul>|<nul>|<nul>|7|8|<nul>"_s}))
            << passe;
        EXPECT_EQ(typesPaie(m),
                  QStringList({u"1|30"_s, u"2|20"_s, u"3|10"_s, u"4|10"_s, u"5|10"_s, u"6|10"_s, u"7|21"_s}))
            << passe;
    }
}

// With the shifted payroll read from the base's parameters, period 1 is December of the year before.
TEST_F(ConventionDossier, ConvCollDDecale) {
    const int m = 2014;
    executer(basePaie(m), {u"UPDATE PARAMETRE SET PAR_PAIE_DECAL = TRUE"_s});
    ASSERT_EQ(lignes(basePaie(m), u"SELECT PAR_PAIE_DECAL FROM PARAMETRE"_s), QStringList({u"true"_s}));
    activite(m, 1, 0, "151.67", "0", "#2014-03-15#", "#2014-09-20#");
    activite(m, 2, 0, "0", "20", "#2010-01-01#", "#2013-12-31#");
    ASSERT_TRUE(executerEtape(u"TMajConvCollD_Paie"_s, basePaie(m)));
    EXPECT_EQ(variables33(m), QStringList({u"/1|4-10:F|151.67|0|0|0|0|0"_s, u"/2|1-1:F|0|20|0|0|0|0"_s}));
}

class ConventionCommun : public FixtureEtapesPaie {
protected:
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
        executer(cPaie(), {u"DELETE FROM LIGNE_RUBRIQUE"_s, u"DELETE FROM RUBRIQUE"_s,
                           u"DELETE FROM LIGNE_GRILLE"_s, u"DELETE FROM GRILLE"_s});
    }
};

// Elements 4 and 5 of variable 2551 become elements 6 and 3 of variable 33, in the three
// references of the rubrique lines and in the formulas (every occurrence); other natures,
// elements, codes and spellings stay. A second run changes nothing.
TEST_F(ConventionCommun, ConvCollC) {
    executer(
        cPaie(),
        {u"INSERT INTO LIGNE_RUBRIQUE (RUB_CODE, LR_ORDRE, LR_F1, LR_R1, LR_E1, LR_F2, LR_R2, LR_E2, LR_F3, "
         "LR_R3, LR_E3) VALUES (1, 1, 'V', 2551, 4, 'V', 2551, 5, 'V', 2551, 4)"_s,
         u"INSERT INTO LIGNE_RUBRIQUE (RUB_CODE, LR_ORDRE, LR_F1, LR_R1, LR_E1, LR_F2, LR_R2, LR_E2, LR_F3, "
         "LR_R3, LR_E3) VALUES (1, 2, 'R', 2551, 4, 'V', 2551, 2, 'V', 2552, 5)"_s,
         u"INSERT INTO RUBRIQUE (RUB_CODE, RUB_FORMULE) VALUES (1, 'V4[2551]+V5[2551]*V4[2551]')"_s,
         u"INSERT INTO RUBRIQUE (RUB_CODE, RUB_FORMULE) VALUES (2, 'V5[2551]')"_s,
         u"INSERT INTO RUBRIQUE (RUB_CODE, RUB_FORMULE) VALUES (3, 'V4[25510]+v4[2551]+V6[2551]')"_s,
         u"INSERT INTO RUBRIQUE (RUB_CODE, RUB_FORMULE) VALUES (4, NULL)"_s});
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajConvCollC_Paie"_s, cPaie()));
        EXPECT_EQ(lignes(cPaie(),
                         u"SELECT LR_F1, LR_R1, LR_E1, LR_F2, LR_R2, LR_E2, LR_F3, LR_R3, LR_E3 FROM "
                         "LIGNE_RUBRIQUE ORDER BY LR_ORDRE"_s),
                  QStringList({u"V|33|6|V|33|3|V|33|6"_s, u"R|2551|4|V|2551|2|V|2552|5"_s}))
            << passe;
        EXPECT_EQ(lignes(cPaie(), u"SELECT RUB_CODE, RUB_FORMULE FROM RUBRIQUE ORDER BY RUB_CODE"_s),
                  QStringList({u"1|V6[33]+V3[33]*V6[33]"_s, u"2|V3[33]"_s, u"3|V4[25510]+v4[2551]+V6[2551]"_s,
                               u"4|<nul>"_s}))
            << passe;
    }
}

// The firm's grids that the reference commons hold are deleted, the others kept.
TEST_F(ConventionCommun, GrilleC_PAIE) {
    executer(cPaieCD(), {u"DELETE FROM GRILLE"_s, u"INSERT INTO GRILLE (GRI_CODE) VALUES ('G1')"_s,
                         u"INSERT INTO GRILLE (GRI_CODE) VALUES ('G\"3')"_s});
    executer(cPaie(), {u"INSERT INTO GRILLE (GRI_CODE) VALUES ('G1')"_s,
                       u"INSERT INTO GRILLE (GRI_CODE) VALUES ('G2')"_s,
                       u"INSERT INTO GRILLE (GRI_CODE) VALUES ('G\"3')"_s});
    ASSERT_TRUE(executerEtape(u"TMajGrilleC_PAIE"_s, cPaie()));
    EXPECT_EQ(lignes(cPaie(), u"SELECT GRI_CODE FROM GRILLE"_s), QStringList({u"G2"_s}));
}

// Seniority-in-months and age bounds go down by one where they are a non-zero number; other
// references, texts, 0 and empty bounds stay; every grid is marked, and the mark stops a second
// run, even for a grid added since.
TEST_F(ConventionCommun, LgnGrilleDesc1) {
    executer(
        cPaie(),
        {u"INSERT INTO GRILLE (GRI_CODE, GRI_REF_VAL_E1, GRI_REF_VAL_E2) VALUES ('GA', 'MOISANCIEN', 'AGE')"_s,
         u"INSERT INTO GRILLE (GRI_CODE, GRI_REF_VAL_E1, GRI_REF_VAL_E2) VALUES ('GB', 'COEF', 'MOISANCIEN')"_s});
    const auto ligne = [&](const char* grille, const char* e1, const char* e2) {
        executer(cPaie(),
                 {u"INSERT INTO LIGNE_GRILLE (GRI_CODE, LGR_VAL_E1, LGR_VAL_E2) VALUES ('%1', %2, %3)"_s.arg(
                     QLatin1String(grille), QLatin1String(e1), QLatin1String(e2))});
    };
    ligne("GA", "'12'", "'18'");
    ligne("GA", "'0'", "''");
    ligne("GA", "'abc'", "NULL");
    ligne("GA", "'1,2,3'", "'-4'");
    ligne("GB", "'12'", "'6'");
    const QString lues = u"SELECT GRI_CODE, LGR_VAL_E1, LGR_VAL_E2 FROM LIGNE_GRILLE ORDER BY LGR_CODE"_s;
    const QStringList attendus = {u"GA|11|17"_s, u"GA|0|"_s, u"GA|abc|<nul>"_s, u"GA|1,2,3|-5"_s,
                                  u"GB|12|5"_s};
    ASSERT_TRUE(executerEtape(u"TMajLgnGrilleDesc1"_s, cPaie()));
    EXPECT_EQ(lignes(cPaie(), lues), attendus);
    EXPECT_EQ(lignes(cPaie(), u"SELECT GRI_CODE, GRI_TYPE_SORTIE FROM GRILLE ORDER BY GRI_CODE"_s),
              QStringList({u"GA|255"_s, u"GB|255"_s}));

    executer(cPaie(), {u"INSERT INTO GRILLE (GRI_CODE, GRI_REF_VAL_E1) VALUES ('GC', 'MOISANCIEN')"_s});
    ligne("GC", "'30'", "NULL");
    ASSERT_TRUE(executerEtape(u"TMajLgnGrilleDesc1"_s, cPaie()));
    EXPECT_EQ(lignes(cPaie(), lues), attendus + QStringList({u"GC|30|<nul>"_s}));
}

} // namespace
