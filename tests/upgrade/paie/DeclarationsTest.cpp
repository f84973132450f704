// Declaration data of the payroll bases: member lists, ties to the firm's record of generated
// declarations, fiscal and social lines, apprenticeship-tax rows and code conversions.
#include "tests/support/FixtureEtapesPaie.h"
#include "upgrade/U_CatalogueEtapes.h"
#include "upgrade/paie/U_EtapesDeclarations.h"

#include <set>

using namespace Qt::StringLiterals;

namespace {

class Declarations : public FixtureEtapesPaie {
protected:
    Declarations() : FixtureEtapesPaie({2009, 2010}) {}
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
        base = basePaie(2010);
        // The tests' own establishments, employees and activities in place of the generated ones.
        executer(base, {u"DELETE FROM ACTIVITE"_s, u"DELETE FROM ETABLISSEMENT"_s, u"DELETE FROM SALARIE"_s,
                        u"DELETE FROM EVENEMENT_ACTIVITE"_s, u"DELETE FROM SITUATION_PARTICULIERE"_s,
                        // A vintage before the monthly declaration: its employees have no identifier yet.
                        u"ALTER TABLE SALARIE DROP COLUMN SAL_ID_DSN"_s});
        // Two amounts in each table that a declaration dates.
        for (const char* t : {"OPS_ACTIVITE", "BONIFICATION", "MONTANT_ISOLE", "MONTANT_HONORAIRE"})
            executer(
                base,
                {u"INSERT INTO %1 (%2, DADS_CODE) VALUES (1, 0)"_s.arg(QLatin1String(t), cleMontant(t)),
                 u"INSERT INTO %1 (%2, DADS_CODE) VALUES (2, 7)"_s.arg(QLatin1String(t), cleMontant(t))});
        // Establishment E2 and activity 2 are kept out of declarations.
        executer(base,
                 {u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_DADSU_EXCLURE) VALUES ('E1', FALSE)"_s,
                  u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_DADSU_EXCLURE) VALUES ('E2', TRUE)"_s,
                  u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE, ACT_DADSU_EXCLURE) VALUES (1, 'E1', FALSE)"_s,
                  u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE, ACT_DADSU_EXCLURE) VALUES (2, 'E1', TRUE)"_s,
                  u"INSERT INTO ACTIVITE (ACT_CODE, ETA_CODE, ACT_DADSU_EXCLURE) VALUES (3, 'E2', FALSE)"_s,
                  u"INSERT INTO HONORAIRE (HN_CODE, HN_DADSU_EXCLURE) VALUES (7, FALSE)"_s});
    }
    // The member an amount belongs to: a fee recipient's amounts, or an activity's.
    static QString cleMontant(const char* table) {
        return qstrcmp(table, "MONTANT_HONORAIRE") == 0 ? u"HN_CODE"_s : u"ACT_CODE"_s;
    }
    QStringList membres(const char* table, const char* colonne) const {
        return lignes(base, u"SELECT DADS_CODE, %2 FROM %1 ORDER BY DADS_CODE, %2"_s.arg(
                                QLatin1String(table), QLatin1String(colonne)));
    }
    QString base;
};

// Declarations without members get the members not excluded; one with a single fee recipient
// keeps its lists; the last "D" declaration dates every amount; each declaration ties the firm's
// rows of its own folder and vintage, -1 for nature "04" and -2 for the others, and a firm "10"
// with dossier "001" (the same folder name read another way) is left alone.
TEST_F(Declarations, DadsCode) {
    executer(base, {u"INSERT INTO DADS_GENERATION VALUES (1, 'D', '01')"_s,
                    u"INSERT INTO DADS_GENERATION VALUES (2, 'X', '04')"_s,
                    u"INSERT INTO DADS_GENERATION VALUES (3, 'D', '02')"_s,
                    u"INSERT INTO DADS_GEN_HONORAIRE VALUES (2, 9)"_s});
    const QString cab = cabinet.codeCabinet, dos = codeDossier();
    ASSERT_EQ(cab.size(), 1);
    const struct {
        QString cab, dos;
        int millesime, marqueur, attendu;
    } rangs[] = {
        {cab, dos, 2010, -2, 1},     {cab, dos, 2010, -1, 2},        {cab, dos, 2009, -2, -2},
        {u"2"_s, dos, 2010, -1, -1}, {cab, u"0002"_s, 2010, -1, -1}, {cab + u'0', dos.mid(1), 2010, -2, -2},
        {cab, dos, 2010, 5, 5},
    };
    // The rows as "firm|dossier|vintage|code", in a fixed order.
    const auto generations = [&] {
        QStringList l =
            lignes(cPaie(), u"SELECT CAB_CODE, DOS_CODE, GD_MILLESIME, GD_DADS_CODE FROM GENERATION_DADSU"_s);
        l.sort();
        return l;
    };
    QStringList attendues;
    for (const auto& r : rangs) {
        executer(
            cPaie(),
            {u"INSERT INTO GENERATION_DADSU (CAB_CODE, DOS_CODE, GD_MILLESIME, GD_NAT_DECL, GD_DADS_CODE) "
             "VALUES ('%1', '%2', %3, '', %4)"_s.arg(r.cab, r.dos)
                 .arg(r.millesime)
                 .arg(r.marqueur)});
        attendues << u"%1|%2|%3|%4"_s.arg(r.cab, r.dos).arg(r.millesime).arg(r.attendu);
    }
    attendues.sort();

    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajDadsCode"_s, base));
        EXPECT_EQ(membres("DADS_GEN_ACTIVITE", "ACT_CODE"),
                  QStringList({u"1|1"_s, u"1|3"_s, u"3|1"_s, u"3|3"_s}));
        EXPECT_EQ(membres("DADS_GEN_ETABLISSEMENT", "ETA_CODE"), QStringList({u"1|E1"_s, u"3|E1"_s}));
        EXPECT_EQ(membres("DADS_GEN_HONORAIRE", "HN_CODE"), QStringList({u"1|7"_s, u"2|9"_s, u"3|7"_s}));
        for (const char* t : {"OPS_ACTIVITE", "BONIFICATION", "MONTANT_ISOLE", "MONTANT_HONORAIRE"})
            EXPECT_EQ(
                lignes(base, u"SELECT DADS_CODE FROM %1 ORDER BY %2"_s.arg(QLatin1String(t), cleMontant(t))),
                QStringList({u"3"_s, u"3"_s}))
                << t;
        EXPECT_EQ(generations(), attendues) << "passe " << passe;
    }
}

// Without the firm's payroll commons open, the step stops before writing anything.
TEST_F(Declarations, DadsCodeSansCommun) {
    executer(base, {u"INSERT INTO DADS_GENERATION VALUES (1, 'D', '01')"_s});
    DataModuleBDDPaie().DatabaseC_PAIE.Close();
    const QStringList version = lignes(base, u"SELECT MAX(VER_NUM) FROM VERSION"_s);
    try {
        executerEtape(u"TMajDadsCode"_s, base);
        ADD_FAILURE() << "pas d'exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(MessageException(e), u"La base DB_C_PAIE n'est pas ouverte !"_s);
    }
    // The upgrade stopped before the step's block, which a later opening runs.
    EXPECT_EQ(lignes(base, u"SELECT MAX(VER_NUM) FROM VERSION"_s), version);
    EXPECT_TRUE(membres("DADS_GEN_ACTIVITE", "ACT_CODE").isEmpty());
    EXPECT_EQ(lignes(base, u"SELECT DADS_CODE FROM OPS_ACTIVITE ORDER BY ACT_CODE"_s),
              QStringList({u"0"_s, u"7"_s}));
}

// The commons mark the rows not yet tied: -1 for the natures other than "04", -2 for "04".
TEST_F(Declarations, DadsCodeCommun) {
    // The table as it was before its code joined the key: a code could be left empty.
    {
        TJetStore s(cPaie());
        s.supprimerIndex(u"GENERATION_DADSU"_s, u"PrimaryKey"_s);
        s.modifierProprietesChamp(u"GENERATION_DADSU"_s, u"GD_DADS_CODE"_s, QString(), false, true);
    }
    // The vintage orders the rows.
    executer(cPaie(), {u"DELETE FROM GENERATION_DADSU"_s,
                       u"INSERT INTO GENERATION_DADSU VALUES ('C1', 'D1', 1, '04', NULL)"_s,
                       u"INSERT INTO GENERATION_DADSU VALUES ('C1', 'D1', 2, '01', NULL)"_s,
                       u"INSERT INTO GENERATION_DADSU VALUES ('C1', 'D1', 3, '04', 5)"_s,
                       u"INSERT INTO GENERATION_DADSU VALUES ('C1', 'D1', 4, '01', 6)"_s});
    ASSERT_TRUE(executerEtape(u"TMajDADSCodeC_PAIE"_s, cPaie()));
    EXPECT_EQ(lignes(cPaie(), u"SELECT GD_DADS_CODE FROM GENERATION_DADSU ORDER BY GD_MILLESIME"_s),
              QStringList({u"-2"_s, u"-1"_s, u"5"_s, u"6"_s}));
}

// Only the lines of activities whose establishment or the activity itself is not a member go.
TEST_F(Declarations, NettoyageDFS) {
    executer(base, {u"INSERT INTO DADS_GENERATION VALUES (1, 'D', '01')"_s,
                    u"INSERT INTO DADS_GENERATION VALUES (2, 'X', '01')"_s,
                    u"INSERT INTO DADS_GEN_ETABLISSEMENT VALUES (1, 'E1')"_s,
                    u"INSERT INTO DADS_GEN_ETABLISSEMENT VALUES (2, 'E1')"_s,
                    u"INSERT INTO DADS_GEN_ETABLISSEMENT VALUES (2, 'E2')"_s,
                    u"INSERT INTO DADS_GEN_ACTIVITE VALUES (1, 1)"_s,
                    u"INSERT INTO DADS_GEN_ACTIVITE VALUES (1, 3)"_s,
                    u"INSERT INTO DADS_GEN_ACTIVITE VALUES (2, 1)"_s,
                    u"INSERT INTO DADS_GEN_ACTIVITE VALUES (2, 3)"_s});
    for (int d = 1; d <= 2; ++d)
        for (int a = 1; a <= 3; ++a)
            executer(base, {u"INSERT INTO DADS_FISCALE_SOCIALE VALUES (%1, %2)"_s.arg(d).arg(a)});
    ASSERT_TRUE(executerEtape(u"TMajNettoyageDFS"_s, base));
    // Declaration 1 lists activity 3 but not its establishment E2.
    EXPECT_EQ(
        lignes(base, u"SELECT DADS_CODE, ACT_CODE FROM DADS_FISCALE_SOCIALE ORDER BY DADS_CODE, ACT_CODE"_s),
        QStringList({u"1|1"_s, u"2|1"_s, u"2|3"_s}));
}

// Declarations without tax rows get one per establishment, amounts with their decimals and a
// code holding a double quote stored as read; a declaration with rows keeps them alone.
TEST_F(Declarations, DadsTaxeEtab) {
    executer(
        base,
        {u"UPDATE ETABLISSEMENT SET ETA_CODE_TAXE_APP = 'T\"A', ETA_CODE_FMT_PROF = 'F1', ETA_TA_CHOIX = 2, "
         "ETA_FC_CHOIX = 1, ETA_TA_MTT = 1234.56, ETA_FC_CDD_MTT = 0.5, ETA_FC_MTT = 10 WHERE ETA_CODE = 'E1'"_s,
         u"INSERT INTO DADS_GENERATION VALUES (1, 'D', '01')"_s,
         u"INSERT INTO DADS_GENERATION VALUES (2, 'X', '01')"_s,
         u"INSERT INTO DADS_TAXE_ETABLISSEMENT (DADS_CODE, ETA_CODE) VALUES (2, 'E9')"_s});
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajDadsTaxeEtab"_s, base));
        EXPECT_EQ(lignes(base,
                         u"SELECT DADS_CODE, ETA_CODE, DTE_CODE_TAXE_APP, DTE_CODE_FMT_PROF, DTE_TA_CHOIX, "
                         "DTE_FC_CHOIX, DTE_TA_MTT, DTE_FC_CDD_MTT, DTE_FC_MTT FROM DADS_TAXE_ETABLISSEMENT "
                         "ORDER BY DADS_CODE, ETA_CODE"_s),
                  QStringList({u"1|E1|T\"A|F1|2|1|1234.56|0.5|10"_s, u"1|E2|||0|0|0|0|0"_s,
                               u"2|E9|<nul>|<nul>|<nul>|<nul>|<nul>|<nul>|<nul>"_s}));
    }
}

// The special situations: the 44 pairs as given, applied in order, each old code to a new one
// that no later pair catches; a code outside them stays.
TEST_F(Declarations, SituationsParticulieres) {
    std::set<QString> anciens;
    for (const TConversionCode& c : ConversionsSituationsParticulieres) {
        EXPECT_EQ(strlen(c.Ancien), 2u);
        EXPECT_EQ(strlen(c.Nouveau), 3u);
        anciens.insert(QLatin1String(c.Ancien));
    }
    EXPECT_EQ(anciens.size(), 44u);
    EXPECT_STREQ(ConversionsSituationsParticulieres[11].Ancien, "30");
    EXPECT_STREQ(ConversionsSituationsParticulieres[43].Nouveau, "206");

    const struct {
        const char *avant, *apres;
    } cas[] = {{"04", "110"}, {"30", "100"}, {"56", "413"},  {"63", "206"},
               {"50", "50"},  {"03", "03"},  {"110", "110"}, {"", ""}};
    for (int i = 0; i < int(std::size(cas)); ++i)
        executer(cPaie(),
                 {u"INSERT INTO PARAM_PERIODE (PAP_CODE, PAP_DADSU_CODE) VALUES ('%1', '%2')"_s.arg(i).arg(
                     QLatin1String(cas[i].avant))});
    ASSERT_TRUE(executerEtape(u"TMajN4DSV01X06C_PAIE"_s, cPaie()));
    const QStringList apres =
        lignes(cPaie(), u"SELECT PAP_DADSU_CODE FROM PARAM_PERIODE ORDER BY PAP_CODE"_s);
    ASSERT_EQ(apres.size(), qsizetype(std::size(cas)));
    for (int i = 0; i < int(std::size(cas)); ++i)
        EXPECT_EQ(apres[i], QLatin1String(cas[i].apres)) << cas[i].avant;
}

// The dossier's conversion: activity codes completed (a NULL compared as "= NULL" counts as
// empty), then the special situations of the three tables.
TEST_F(Declarations, N4DSDossier) {
    executer(
        base,
        {u"INSERT INTO PARAM_PERIODE (PAP_CODE, PAP_DADSU_CODE) VALUES ('P', '05')"_s,
         u"INSERT INTO EVENEMENT_ACTIVITE (ACT_CODE, PAP_DADSU_CODE) VALUES (1, '14')"_s,
         u"INSERT INTO SITUATION_PARTICULIERE (ACT_CODE, SP_TYPE) VALUES (1, '99')"_s,
         u"INSERT INTO SALARIE (SAL_CODE, SAL_NB_ENF) VALUES ('S1', NULL), ('S2', '02')"_s,
         u"UPDATE ACTIVITE SET ACT_STATUT_PROF = '34', ACT_CARACT_ACTIVITE = '01', ACT_TEF = '#', "
         "ACT_CP_CODE = '05', ACT_REG_BASE_OBLIG = '200', ACT_CONTRAT_TRAVAIL = '28' WHERE ACT_CODE = 1"_s,
         u"UPDATE ACTIVITE SET ACT_SITUATION_ADMIN = '', ACT_STATUT_PROF = '99', ACT_CARACT_ACTIVITE = '05', "
         "ACT_MOD_EX_TVL = '', ACT_TEF = '02', ACT_CP_CODE = '00', ACT_REG_RISQ_MALADIE = '100' "
         "WHERE ACT_CODE = 2"_s});
    ASSERT_TRUE(executerEtape(u"TMajN4DSV01X06D_PAIE"_s, base));
    EXPECT_EQ(
        lignes(base,
               u"SELECT ACT_SITUATION_ADMIN, ACT_MOD_EX_TVL, ACT_CARACT_ACTIVITE, ACT_INTITULE_CONTRAT_TVL, "
               "ACT_TEF, ACT_CP_CODE, ACT_REG_RISQ_MALADIE, ACT_REG_RISQ_ACC FROM ACTIVITE "
               "WHERE ACT_CODE <= 2 ORDER BY ACT_CODE"_s),
        QStringList({u"42|10|90|90|00|01|200|200"_s, u"10||05|<nul>|02|00|100|<nul>"_s}));
    EXPECT_EQ(lignes(base, u"SELECT SAL_NB_ENF FROM SALARIE ORDER BY SAL_CODE"_s),
              QStringList({u"99"_s, u"02"_s}));
    EXPECT_EQ(lignes(base, u"SELECT PAP_DADSU_CODE FROM PARAM_PERIODE"_s), QStringList({u"112"_s}));
    EXPECT_EQ(lignes(base, u"SELECT PAP_DADSU_CODE FROM EVENEMENT_ACTIVITE"_s), QStringList({u"203"_s}));
    EXPECT_EQ(lignes(base, u"SELECT SP_TYPE FROM SITUATION_PARTICULIERE"_s), QStringList({u"99"_s}));
}

// Status categories: the narrower rules first.
TEST_F(Declarations, StatutCategConv) {
    const struct {
        const char *categ, *maladie, *prof, *insee, *attendu;
    } cas[] = {
        {"01", "200", "12", "", "03"},  {"01", "200", "05", "", "04"},  {"01", "300", "12", "", "01"},
        {"02", "", "03", "100x", "05"}, {"02", "", "02", "100x", "06"}, {"02", "", "07", "100x", "07"},
        {"02", "", "03", "210x", "02"}, {"90", "", "", "", ""},         {"05", "", "", "", "05"},
    };
    executer(base, {u"DELETE FROM ACTIVITE"_s});
    for (int i = 0; i < int(std::size(cas)); ++i)
        executer(base,
                 {u"INSERT INTO ACTIVITE (ACT_CODE, ACT_STATUT_CATEG, ACT_REG_RISQ_MALADIE, ACT_STATUT_PROF, "
                  "ACT_INSEE) VALUES (%1, '%2', '%3', '%4', '%5')"_s.arg(i)
                      .arg(QLatin1String(cas[i].categ), QLatin1String(cas[i].maladie),
                           QLatin1String(cas[i].prof), QLatin1String(cas[i].insee))});
    ASSERT_TRUE(executerEtape(u"TMajStatutCategConv"_s, base));
    const QStringList apres = lignes(base, u"SELECT ACT_STATUT_CATEG FROM ACTIVITE ORDER BY ACT_CODE"_s);
    ASSERT_EQ(apres.size(), qsizetype(std::size(cas)));
    for (int i = 0; i < int(std::size(cas)); ++i)
        EXPECT_EQ(apres[i], QLatin1String(cas[i].attendu)) << i;
}

// Work-time codes and fixed-term reasons move to the monthly declaration's lists, once: with
// SAL_ID_DSN in SALARIE nothing changes.
TEST_F(Declarations, DADSUDSN) {
    const struct {
        const char* tef;
        int motif;
        const char* tefApres;
        int motifApres;
    } cas[] = {
        {"02", 1, "03", 2}, {"01", 2, "03", 1}, {"00", 3, "99", 11}, {"03", 4, "03", -1}, {"99", 5, "99", 5}};
    executer(base, {u"DELETE FROM ACTIVITE"_s});
    for (int i = 0; i < int(std::size(cas)); ++i)
        executer(base,
                 {u"INSERT INTO ACTIVITE (ACT_CODE, ACT_TEF, ACT_CDD_MOTIF) VALUES (%1, '%2', %3)"_s.arg(i)
                      .arg(QLatin1String(cas[i].tef))
                      .arg(cas[i].motif)});
    const QString requete = u"SELECT ACT_TEF, ACT_CDD_MOTIF FROM ACTIVITE ORDER BY ACT_CODE"_s;
    ASSERT_TRUE(executerEtape(u"TMajDADSUDSN"_s, base));
    QStringList attendu;
    for (const auto& c : cas)
        attendu << u"%1|%2"_s.arg(QLatin1String(c.tefApres)).arg(c.motifApres);
    EXPECT_EQ(lignes(base, requete), attendu);

    // The identifier back, as a base of the monthly declaration holds it.
    // hors-description: the column the set-up removed, added again as the later vintage adds it.
    executer(base, {u"ALTER TABLE SALARIE ADD COLUMN SAL_ID_DSN LONG"_s});
    ASSERT_TRUE(executerEtape(u"TMajDADSUDSN"_s, base));
    EXPECT_EQ(lignes(base, requete), attendu);
}

} // namespace
