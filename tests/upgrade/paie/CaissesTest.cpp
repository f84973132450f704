// Fund lines, contribution returns, URSSAF offices and headcount, return-posting accounts.
#include "tests/support/FixtureEtapesPaie.h"
#include "upgrade/U_CatalogueEtapes.h"

using namespace Qt::StringLiterals;

namespace {

class Caisses : public FixtureEtapesPaie {
protected:
    Caisses() : FixtureEtapesPaie({2010, 2011}) {}
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
        base = basePaie(2011);
        executer(cPaie(), {u"DELETE FROM LIGNE_CAISSE"_s, u"DELETE FROM TYPE_BORDEREAU"_s});
        for (const QString& b : {basePaie(2010), base})
            executer(b, {u"DELETE FROM LIGNE_CAISSE"_s});
    }
    void lignesCommun(std::initializer_list<std::pair<const char*, int>> l) {
        for (const auto& [type, rubrique] : l)
            executer(cPaie(), {u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE) VALUES ('%1', %2)"_s
                                   .arg(QLatin1String(type))
                                   .arg(rubrique)});
    }
    void lignesDossier(const QString& b, std::initializer_list<std::tuple<const char*, int, const char*>> l) {
        for (const auto& [eta, rubrique, type] : l)
            executer(b, {u"INSERT INTO LIGNE_CAISSE (ETA_CODE, RUB_CODE, TB_CODE) VALUES ('%1', %2, '%3')"_s
                             .arg(QLatin1String(eta))
                             .arg(rubrique)
                             .arg(QLatin1String(type))});
    }
    QStringList lignesCaisse(const QString& b) const {
        return lignes(b,
                      u"SELECT ETA_CODE, RUB_CODE, TB_CODE FROM LIGNE_CAISSE ORDER BY ETA_CODE, RUB_CODE"_s);
    }
    QStringList bordereaux(const QString& b) const {
        return lignes(b, u"SELECT ETA_CODE, BDX_CODE, BDX_NUM_AGR, TB_CODE, BDX_LIB, BDX_TYPE, BDX_VILLE, "
                         u"BDX_TOTAUX, PREV_ID_DSN "
                         "FROM BORDEREAUX ORDER BY ETA_CODE, BDX_CODE"_s);
    }
    void bordereau(const QString& b, const char* eta, const char* code, const char* agrement,
                   const char* type, const char* libelle) {
        executer(
            b,
            {u"INSERT INTO BORDEREAUX (ETA_CODE, BDX_CODE, BDX_NUM_AGR, TB_CODE, BDX_LIB, BDX_TYPE, "
             u"BDX_VILLE, "
             "BDX_TOTAUX, PREV_ID_DSN) VALUES ('%1', '%2', '%3', '%4', '%5', 'X', 'Lille', TRUE, 42)"_s.arg(
                 QLatin1String(eta), QLatin1String(code), QLatin1String(agrement), QLatin1String(type),
                 QString::fromUtf8(libelle))});
    }
    QString base;
};

// The 2011 conversion: G023 becomes H023 outside "#DADSU" with a "MORNAY_RT" copy (every other
// field copied), G025 gets a "DO_PREV" copy under H025, the H023/H025 returns become provident
// ones; an establishment that already has "MORNAY_RT" gets a logged line and no second copy, but
// the fund lines still; the lines the commons no longer know go. A second run changes nothing.
TEST_F(Caisses, MornayDossier) {
    lignesCommun({{"#MORNAY_RT", 100}, {"#MORNAY_RT", 101}, {"#DO_PREV", 200}, {"URSSAF", 10}});
    lignesDossier(base, {{"E1", 10, "URSSAF"}, {"E1", 999, "URSSAF"}, {"E2", 100, "#MORNAY_RT"}});
    bordereau(base, "E1", "R1", "G023", "CAISSE", "Retraite A");
    bordereau(base, "E1", "R2", "G023", "#DADSU", "DADSU");
    bordereau(base, "E1", "P1", "G025", "CAISSE", "Prev \"B\"");
    bordereau(base, "E2", "R3", "G023", "CAISSE", "Ret E2");
    bordereau(base, "E2", "MORNAY_RT", "X023", "#MORNAY_RT", "Existant");
    const QStringList attendus = {
        u"E1|DO_PREV|H025|#DO_PREV|Prevoyance D&O IPRIAC/CARCEPT prévoyance|I|Lille|true|42"_s,
        u"E1|MORNAY_RT|G023|#MORNAY_RT|MORNAY retraite|X|Lille|true|42"_s,
        u"E1|P1|G025|CAISSE|Prev \"B\"|X|Lille|true|42"_s,
        u"E1|R1|H023|CAISSE|Prevoyance Retraite A|I|Lille|true|42"_s,
        u"E1|R2|G023|#DADSU|DADSU|X|Lille|true|42"_s,
        u"E2|MORNAY_RT|X023|#MORNAY_RT|Existant|X|Lille|true|42"_s,
        u"E2|R3|H023|CAISSE|Prevoyance Ret E2|I|Lille|true|42"_s,
    };
    const QStringList lignesAttendues = {u"E1|10|URSSAF"_s,      u"E1|100|#MORNAY_RT"_s,
                                         u"E1|101|#MORNAY_RT"_s, u"E1|200|#DO_PREV"_s,
                                         u"E2|100|#MORNAY_RT"_s, u"E2|101|#MORNAY_RT"_s};
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajMornayDossier"_s, base));
        EXPECT_EQ(bordereaux(base).join(u'\n').toStdString(), attendus.join(u'\n').toStdString()) << passe;
        EXPECT_EQ(lignesCaisse(base), lignesAttendues) << passe;
        EXPECT_EQ(journal().count(u"Le bordereau \"R3\" existe déjà pour l'etablissement \"E2\""_s), 1)
            << journal().toStdString();
    }
}

// Nothing at all when a return already has H025, nor on another vintage.
TEST_F(Caisses, MornayDejaFait) {
    lignesCommun({{"#MORNAY_RT", 100}});
    for (const QString& b : {base, basePaie(2010)}) {
        lignesDossier(b, {{"E1", 999, "URSSAF"}});
        bordereau(b, "E1", "R1", "G023", "CAISSE", "Retraite A");
        if (b == base)
            bordereau(b, "E1", "P1", "H025", "CAISSE", "Prev");
        const QStringList avant = bordereaux(b), lignesAvant = lignesCaisse(b);
        ASSERT_TRUE(executerEtape(u"TMajMornayDossier"_s, b));
        EXPECT_EQ(bordereaux(b), avant);
        EXPECT_EQ(lignesCaisse(b), lignesAvant);
    }
}

// Each establishment's "#URS_ALSMO" lines are rebuilt from the commons; E2, whose rubrique 301 is
// held by another fund type, fails, is logged, and E3 is still rebuilt.
TEST_F(Caisses, RubCaisseALS_MO) {
    lignesCommun({{"#URS_ALSMO", 300}, {"#URS_ALSMO", 301}, {"URSSAF", 10}});
    lignesDossier(base, {{"E1", 300, "#URS_ALSMO"},
                         {"E1", 302, "#URS_ALSMO"},
                         {"E1", 10, "URSSAF"},
                         {"E2", 305, "#URS_ALSMO"},
                         {"E2", 301, "URSSAF"},
                         {"E3", 300, "#URS_ALSMO"}});
    ASSERT_TRUE(executerEtape(u"TMajRubCaisseALS_MO"_s, base));
    EXPECT_EQ(lignesCaisse(base),
              QStringList({u"E1|10|URSSAF"_s, u"E1|300|#URS_ALSMO"_s, u"E1|301|#URS_ALSMO"_s,
                           u"E2|300|#URS_ALSMO"_s, u"E2|301|URSSAF"_s, u"E3|300|#URS_ALSMO"_s,
                           u"E3|301|#URS_ALSMO"_s}));
    // E2's refused insert, and no other.
    EXPECT_EQ(journal().count(u"doublons"_s), 1) << journal().toStdString();
}

// A "#" fund type's missing rubriques go only to the establishments that have lines of it, one
// logged line each; a rubrique the establishment holds under another type is not added again.
TEST_F(Caisses, CaisseDossier) {
    // "#" is a literal here, not the digit wildcard: "9Z" and "U#" are not fund types to complete.
    for (const char* t : {"#A", "#B", "URSSAF", "U#", "9Z"})
        executer(cPaie(), {u"INSERT INTO TYPE_BORDEREAU (TB_CODE) VALUES ('%1')"_s.arg(QLatin1String(t))});
    lignesCommun({{"#A", 1}, {"#A", 2}, {"#B", 3}, {"#B", 5}, {"URSSAF", 4}, {"U#", 6}, {"9Z", 9}});
    lignesDossier(base, {{"E1", 1, "#A"},
                         {"E1", 7, "U#"},
                         {"E1", 12, "9Z"},
                         {"E2", 3, "#B"},
                         {"E2", 5, "URSSAF"},
                         {"E3", 8, "URSSAF"}});
    ASSERT_TRUE(executerEtape(u"TMajCaisseDossier"_s, base));
    EXPECT_EQ(lignesCaisse(base), QStringList({u"E1|1|#A"_s, u"E1|2|#A"_s, u"E1|7|U#"_s, u"E1|12|9Z"_s,
                                               u"E2|3|#B"_s, u"E2|5|URSSAF"_s, u"E3|8|URSSAF"_s}));
    EXPECT_EQ(journal().count(u"Ajout de rubrique de caisse"_s), 1) << journal().toStdString();
    EXPECT_EQ(journal().count(u"Ajout de rubrique de caisse : E1, #A, 2"_s), 1);
}

class Urssaf : public FixtureEtapesPaie {
protected:
    Urssaf() : FixtureEtapesPaie({2014, 2015}) {}
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
    }
    QString effectif(int millesime) const {
        return lignes(basePaie(millesime), u"SELECT PAR_EFF_3112_URSSAF FROM PARAMETRE"_s).join(u',');
    }
    // An employee with one activity (dates as Jet literals, "0" for no leaving date).
    void salarie(int millesime, const char* code, const char* entree, const char* sortie,
                 bool nouveau = true) {
        if (nouveau)
            executer(basePaie(millesime),
                     {u"INSERT INTO SALARIE (SAL_CODE) VALUES ('%1')"_s.arg(QLatin1String(code))});
        executer(basePaie(millesime),
                 {u"INSERT INTO ACTIVITE (SAL_CODE, ACT_DATE_ENT, ACT_DATE_SOR) VALUES ('%1', %2, %3)"_s.arg(
                     QLatin1String(code), QLatin1String(entree), QLatin1String(sortie))});
    }
};

// Returns whose SIREN and NIC are a former SIRET of an office (two on two lines) take the office's
// identity, whatever their type among those read; a label holding a double quote is stored as read;
// a return that matches no former SIRET is left alone; a vintage up to 2012 is not touched.
TEST_F(Urssaf, URSSAFDossier) {
    executer(cPaieCD(),
             {u"INSERT INTO LISTE_URSSAF VALUES ('11111111100011', '22222222200022' & CHR(13) & CHR(10) & "
              "'33333333300033', 'URSSAF \"Nord\"', '1 rue A', 'BP 2', '59000', 'LILLE', 'NNE1')"_s,
              u"INSERT INTO LISTE_URSSAF VALUES ('44444444400044', '', 'Autre', '', '', '', '', '')"_s});
    const QString b = basePaie(2015);
    executer(b, {u"INSERT INTO BORDEREAUX (ETA_CODE, BDX_CODE, BDX_TYPE, BDX_SIREN, BDX_NIC, BDX_LIB) VALUES "
                 "('E1', 'U1', 'U', '222222222', '00022', 'Ancien')"_s,
                 u"INSERT INTO BORDEREAUX (ETA_CODE, BDX_CODE, BDX_TYPE, BDX_SIREN, BDX_NIC, BDX_LIB) VALUES "
                 "('E2', 'U2', 'U', '333333333', '00033', 'Ancien')"_s,
                 u"INSERT INTO BORDEREAUX (ETA_CODE, BDX_CODE, BDX_TYPE, BDX_SIREN, BDX_NIC, BDX_LIB) VALUES "
                 "('E2', 'I1', 'I', '222222222', '00022', 'Prev')"_s,
                 u"INSERT INTO BORDEREAUX (ETA_CODE, BDX_CODE, BDX_TYPE, BDX_SIREN, BDX_NIC, BDX_LIB) VALUES "
                 "('E1', 'U3', 'U', '999999999', '00099', 'Autre')"_s});
    // The same returns in a 2012 base stay as they are.
    const QString b2012 = QFileInfo(b).path() + u"/D_PAIE2012.MDB"_s;
    ASSERT_TRUE(QFile::copy(b, b2012));
    const QString avant = lignes(b2012, u"SELECT * FROM BORDEREAUX ORDER BY BDX_CODE"_s).join(u'\n');
    ASSERT_TRUE(executerEtape(u"TMajURSSAFDossier"_s, b2012));
    EXPECT_EQ(lignes(b2012, u"SELECT * FROM BORDEREAUX ORDER BY BDX_CODE"_s).join(u'\n'), avant);

    ASSERT_TRUE(executerEtape(u"TMajURSSAFDossier"_s, b));
    const QString nouveau = u"URSSAF \"Nord\"|1 rue A|BP 2|59000|LILLE|111111111|00011|NNE1"_s;
    EXPECT_EQ(lignes(b,
                     u"SELECT BDX_CODE, BDX_LIB, BDX_ADR1, BDX_ADR2, BDX_CP, BDX_VILLE, BDX_SIREN, BDX_NIC, "
                     "BDX_NUM_PAYEUR FROM BORDEREAUX ORDER BY BDX_CODE"_s),
              QStringList({u"I1|"_s + nouveau, u"U1|"_s + nouveau, u"U2|"_s + nouveau,
                           u"U3|Autre|<nul>|<nul>|<nul>|<nul>|999999999|00099|<nul>"_s}));
}

// The headcount at 31 December of the previous year: on the base itself with a shifted payroll,
// on the previous vintage without, 0 without that file; a value already there stays.
TEST_F(Urssaf, EffectifURSSAF) {
    // On the 2015 base: S1 twice (counted once), S2 left on 30 December, S3 on 31 December, S4
    // came in 2015; the 2014 base holds three employees present.
    salarie(2015, "S1", "#2014-03-01#", "0");
    salarie(2015, "S1", "#2014-06-01#", "0", false);
    salarie(2015, "S2", "#2014-01-01#", "#2014-12-30#");
    salarie(2015, "S3", "#2014-01-01#", "#2014-12-31#");
    salarie(2015, "S4", "#2015-01-02#", "0");
    for (const char* s : {"A", "B", "C"})
        salarie(2014, s, "#2010-01-01#", "0");
    salarie(2014, "D", "#2010-01-01#", "#2013-06-30#");

    const struct {
        bool decalage;
        const char* avant;
        const char* attendu;
    } cas[] = {{true, "NULL", "2"}, {false, "NULL", "3"}, {false, "7", "7"}};
    for (const auto& c : cas) {
        executer(basePaie(2015), {u"UPDATE PARAMETRE SET PAR_PAIE_DECAL = %1, PAR_EFF_3112_URSSAF = %2"_s.arg(
                                     c.decalage ? u"TRUE"_s : u"FALSE"_s, QLatin1String(c.avant))});
        ASSERT_TRUE(executerEtape(u"TMajEffectifURSSAF"_s, basePaie(2015)));
        EXPECT_EQ(effectif(2015), QLatin1String(c.attendu)) << c.decalage << " " << c.avant;
    }
    // No 2013 base beside the 2014 one.
    executer(basePaie(2014), {u"UPDATE PARAMETRE SET PAR_PAIE_DECAL = FALSE, PAR_EFF_3112_URSSAF = NULL"_s});
    ASSERT_TRUE(executerEtape(u"TMajEffectifURSSAF"_s, basePaie(2014)));
    EXPECT_EQ(effectif(2014), u"0"_s);
}

// From 2015 the "#URS_ALSMO" returns go to "URSSAF" and their fund lines go; 2014 keeps them.
TEST_F(Urssaf, SupprAlsMo) {
    for (int m : {2014, 2015})
        executer(basePaie(m),
                 {u"DELETE FROM LIGNE_CAISSE"_s,
                  u"INSERT INTO BORDEREAUX (ETA_CODE, BDX_CODE, TB_CODE) VALUES ('E1', 'B1', '#URS_ALSMO')"_s,
                  u"INSERT INTO LIGNE_CAISSE (ETA_CODE, RUB_CODE, TB_CODE) VALUES ('E1', 1, '#URS_ALSMO')"_s,
                  u"INSERT INTO LIGNE_CAISSE (ETA_CODE, RUB_CODE, TB_CODE) VALUES ('E1', 2, 'URSSAF')"_s});
    for (int m : {2014, 2015})
        ASSERT_TRUE(executerEtape(u"TMajSupprAlsMo"_s, basePaie(m)));
    EXPECT_EQ(lignes(basePaie(2014), u"SELECT TB_CODE FROM BORDEREAUX"_s), QStringList({u"#URS_ALSMO"_s}));
    EXPECT_EQ(lignes(basePaie(2014), u"SELECT RUB_CODE FROM LIGNE_CAISSE ORDER BY RUB_CODE"_s),
              QStringList({u"1"_s, u"2"_s}));
    EXPECT_EQ(lignes(basePaie(2015), u"SELECT TB_CODE FROM BORDEREAUX"_s), QStringList({u"URSSAF"_s}));
    EXPECT_EQ(lignes(basePaie(2015), u"SELECT RUB_CODE FROM LIGNE_CAISSE ORDER BY RUB_CODE"_s),
              QStringList({u"2"_s}));
}

class ComptesPaie : public FixtureEtapesPaie {
protected:
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
    }
    QStringList comptes() const {
        return lignes(
            cPaie(),
            u"SELECT RUB_CODE, POD_SAL_DEB, POD_SAL_CRE, POD_CHG_DEB, POD_CHG_CRE FROM PARAM_OD_DUCS "
            "ORDER BY RUB_CODE"_s);
    }
};

// Only pairs of empty accounts in the posted ranges become "#"; NULL is not empty here.
TEST_F(ComptesPaie, TrfComptable) {
    const struct {
        int rubrique;
        const char *avant, *apres;
    } cas[] = {
        {2009, "'', '', '', ''", "2009|||#|#"},
        {2010, "'', '', '', ''", "2010|#|#|#|#"},
        {2050, "'411', '', '', 'X'", "2050|411|||X"},
        {2060, "NULL, NULL, NULL, NULL", "2060|<nul>|<nul>|<nul>|<nul>"},
        {3000, "'', '', '', ''", "3000||||"},
        {5079, "'', '', '', ''", "5079|#|#|#|#"},
        {5080, "'', '', '', ''", "5080||||"},
        {5201, "'', '', '', ''", "5201||||"},
        {5221, "'', '', '', ''", "5221|||#|#"},
        {5224, "'', '', '', ''", "5224||||"},
        {9950, "'', '', '', ''", "9950|||#|#"},
        {9951, "'', '', '', ''", "9951|#|#|#|#"},
    };
    QStringList attendus;
    for (const auto& c : cas) {
        executer(cPaie(),
                 {u"INSERT INTO PARAM_OD_DUCS (RUB_CODE, POD_SAL_DEB, POD_SAL_CRE, POD_CHG_DEB, POD_CHG_CRE) "
                  "VALUES (%1, %2)"_s.arg(c.rubrique)
                      .arg(QLatin1String(c.avant))});
        attendus << QLatin1String(c.apres);
    }
    ASSERT_TRUE(executerEtape(u"TMajTrfComptable"_s, cPaie()));
    EXPECT_EQ(comptes(), attendus);
}

// Rows made for the rubriques of both commons at the ranges' bounds; an existing row keeps its
// accounts; a second run changes nothing.
TEST_F(ComptesPaie, ParamOD) {
    executer(cPaie(),
             {u"DELETE FROM RUBRIQUE"_s,
              u"INSERT INTO PARAM_OD_DUCS (RUB_CODE, POD_SAL_DEB, POD_SAL_CRE, POD_CHG_DEB, POD_CHG_CRE) "
              "VALUES (2050, '411', '421', '641', '431')"_s});
    executer(cPaieCD(), {u"DELETE FROM RUBRIQUE"_s});
    for (int r : {2009, 2010, 2100, 3000, 5079, 5080, 8999, 9950, 9951})
        executer(cPaie(), {u"INSERT INTO RUBRIQUE (RUB_CODE) VALUES (%1)"_s.arg(r)});
    for (int r : {2050, 5081, 8500, 9000})
        executer(cPaieCD(), {u"INSERT INTO RUBRIQUE (RUB_CODE) VALUES (%1)"_s.arg(r)});
    const QStringList attendus = {
        u"2009|<nul>|<nul>|#|#"_s, u"2010|#|#|#|#"_s,         u"2050|411|421|641|431"_s,
        u"5079|#|#|#|#"_s,         u"8500|<nul>|<nul>|#|#"_s, u"8999|<nul>|<nul>|#|#"_s,
        u"9000|#|#|#|#"_s,         u"9950|<nul>|<nul>|#|#"_s, u"9951|#|#|#|#"_s};
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajParamOD"_s, cPaie()));
        EXPECT_EQ(comptes(), attendus) << passe;
    }
}

} // namespace
