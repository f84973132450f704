// The account and dossier record repairs on the dossier's D_COMPTA, with the firm's commons.
#include "FixtureCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "tests/support/AnciennesStructures.h"
#include "upgrade/compta/U_EtapesComptes.h"

using namespace Qt::StringLiterals;

TEST(ReglesComptes, DrapeauAnalytique) {
    const struct {
        const char* code;
        bool ana6, ana7, ana12345;
        const char* attendu;
    } cas[] = {{"6010", true, false, false, "O"}, {"4010", true, false, false, "N"},
               {"C001", true, false, false, "N"}, {"9000", true, true, true, "N"},
               {"7060", true, false, false, "N"}, {"7060", false, true, false, "O"},
               {"F001", false, false, true, "O"}, {"8000", false, false, true, "O"},
               {"1010", false, false, true, "O"}, {"6010", false, true, true, "N"},
               {"c001", false, false, true, "N"}};
    for (const auto& c : cas)
        EXPECT_EQ(DrapeauAnalytique(QString::fromLatin1(c.code), c.ana6, c.ana7, c.ana12345),
                  QString::fromLatin1(c.attendu))
            << c.code << c.ana6 << c.ana7 << c.ana12345;
}

TEST(ReglesComptes, CompteAssocie) {
    EXPECT_EQ(CompteAssocie(8), u"45700000"_s);
    EXPECT_EQ(CompteAssocie(4), u"4570"_s);
    for (int n : {3, 2, 0, -1})
        EXPECT_EQ(CompteAssocie(n), u"457"_s) << n;
}

namespace {

// The dossier's D_COMPTA at these steps' version blocks: its parameters still in PARAMETRE (the
// former name of PARAMETRE_COMPTA), without analytics, account length, relaunch list or number.
class Comptes : public FixtureCompta {
protected:
    void SetUp() override {
        FixtureCompta::SetUp();
        ancien::parametreCompta(compta);
        executer(compta, {"UPDATE PARAMETRE SET PAR_ANA6 = FALSE, PAR_ANA7 = FALSE, PAR_ANA12345 = FALSE, "
                          "PAR_LONG_CPT = 0, "
                          "PAR_REL_DOSSIER = FALSE, PAR_NUMADH = ''",
                          "DELETE FROM COMPTE"});
    }
    void parametre(const QString& affectation) {
        TJetStore(compta).executer(u"UPDATE PARAMETRE SET "_s + affectation);
    }
    QString communCompta() const { return cabinet.repCommun + u"/C_COMPTA.MDB"_s; }
};

// Each group takes the code of its first true box; a group without one keeps its column.
TEST_F(Comptes, ConversionInfosImmeubles) {
    TJetStore s(compta);
    s.executer(u"DELETE FROM IMMEUBLE"_s); // buildings of this case's own, in place of the generated ones
    for (int code : {1, 2, 3})
        s.executer(u"INSERT INTO IMMEUBLE (IMM_CODE, IMM_DEDUCTION_SPE, IMM_DEDUCTION_AMORT, IMM_NATURE_A, "
                   u"IMM_NATURE_B) "
                   "VALUES (%1, 'x', 'x', 'x', 'x')"_s.arg(code));
    s.executer(
        u"UPDATE IMMEUBLE SET IMM_BA = TRUE, IMM_SZ = TRUE, IMM_SEC = TRUE, IMM_NBA = TRUE WHERE IMM_CODE = 1"_s);
    s.executer(
        u"UPDATE IMMEUBLE SET IMM_BN = TRUE, IMM_BA = TRUE, IMM_BON = TRUE, IMM_URB = TRUE, IMM_AUT = TRUE, "
        "IMM_BAT = TRUE, IMM_NBA = TRUE WHERE IMM_CODE = 3"_s);
    ASSERT_TRUE(etape("TMajConversionInfosImmeubles", compta));
    EXPECT_EQ(
        lignes(compta,
               "SELECT IMM_CODE, IMM_DEDUCTION_SPE, IMM_DEDUCTION_AMORT, IMM_NATURE_A, IMM_NATURE_B, IMM_BA "
               "FROM IMMEUBLE ORDER BY IMM_CODE"),
        QStringList({u"1:1:x:AU:NB:true"_s, u"2:x:x:x:x:false"_s, u"3:9:6:U:B:true"_s}));
}

// Accounts without a flag get the one of their class; one that has a flag keeps it; an account
// with an empty code is skipped and logged instead of ending the step.
TEST_F(Comptes, AnaCpt) {
    parametre(u"PAR_ANA6 = TRUE"_s);
    executer(compta, {"INSERT INTO COMPTE (CPT_CODE, CPT_ANA) VALUES ('6010', '')",
                      "INSERT INTO COMPTE (CPT_CODE, CPT_ANA) VALUES ('4010', NULL)",
                      "INSERT INTO COMPTE (CPT_CODE, CPT_ANA) VALUES ('C001', '')",
                      "INSERT INTO COMPTE (CPT_CODE, CPT_ANA) VALUES ('9000', '')",
                      "INSERT INTO COMPTE (CPT_CODE, CPT_ANA) VALUES ('4020', 'O')",
                      "INSERT INTO COMPTE (CPT_CODE, CPT_ANA) VALUES ('', '')"});
    ASSERT_TRUE(etape("TMajAnaCpt", compta));
    EXPECT_EQ(lignes(compta, "SELECT CPT_CODE, CPT_ANA FROM COMPTE ORDER BY CPT_CODE"),
              QStringList({u":"_s, u"4010:N"_s, u"4020:O"_s, u"6010:O"_s, u"9000:N"_s, u"C001:N"_s}));
    EXPECT_TRUE(journal().contains(u"TMajAnaCpt : compte sans numéro ignoré"_s));
}

// The associates' account after the dossier's length, else the firm's, else none; an account
// already set stays.
TEST_F(Comptes, CptAssocie) {
    const struct {
        int dossier, cabinet;
        const char* attendu;
    } cas[] = {{8, 6, "45700000"}, {0, 6, "457000"}, {0, 0, "457"}, {3, 10, "457"}};
    for (const auto& c : cas) {
        executer(compta, {"DELETE FROM ASSOCIE", "INSERT INTO ASSOCIE VALUES (1, NULL)",
                          "INSERT INTO ASSOCIE VALUES (2, '')", "INSERT INTO ASSOCIE VALUES (3, '455100')"});
        parametre(u"PAR_LONG_CPT = %1"_s.arg(c.dossier));
        ExecuterSQL(u"DB_C_COMPTA"_s, u"DELETE FROM CABINET_PARAMETRE"_s);
        ExecuterSQL(u"DB_C_COMPTA"_s,
                    u"INSERT INTO CABINET_PARAMETRE (CAB_CODE, CAB_LONG_CPT) VALUES (%1, %2)"_s
                        .arg(LitteralTexteJet(cabinet.codeCabinet))
                        .arg(c.cabinet));
        ASSERT_TRUE(etape("TMajCptAssocie", compta));
        const QString a = QString::fromLatin1(c.attendu);
        EXPECT_EQ(lignes(compta, "SELECT ASS_NUM_CPT FROM ASSOCIE ORDER BY ASS_CODE"),
                  QStringList({a, a, u"455100"_s}))
            << c.dossier << " " << c.cabinet;
    }
}

// Customer accounts take the level of the firm's dossier of the same account; without the switch
// the commons are not even opened.
TEST_F(Comptes, RecupNiveauRelance) {
    ExecuterSQL(u"DB_C_COMMUN"_s,
                u"UPDATE DOSSIER SET CPT_CODE = 'C001', DOS_NIV_REL = 3 WHERE DOS_CODE = %1"_s.arg(
                    LitteralTexteJet(codeDossier())));
    executer(compta, {"INSERT INTO COMPTE (CPT_CODE, CPT_CATEG, CPT_NIV_REL) VALUES ('C001', 'C', 1)",
                      "INSERT INTO COMPTE (CPT_CODE, CPT_CATEG, CPT_NIV_REL) VALUES ('C002', 'C', 1)"});
    const char* sql = "SELECT CPT_CODE, CPT_NIV_REL FROM COMPTE ORDER BY CPT_CODE";
    const QString repCommun = RepCommun;
    RepCommun = dossier.fichier(u"absent"_s);
    EXPECT_NO_THROW(etape("TMajRecupDOS_NIV_REL", compta));
    parametre(u"PAR_REL_DOSSIER = TRUE"_s);
    EXPECT_ANY_THROW(etape("TMajRecupDOS_NIV_REL", compta));
    RepCommun = repCommun;
    EXPECT_EQ(lignes(compta, sql), QStringList({u"C001:1"_s, u"C002:1"_s}));
    ASSERT_TRUE(etape("TMajRecupDOS_NIV_REL", compta));
    EXPECT_EQ(lignes(compta, sql), QStringList({u"C001:3"_s, u"C002:1"_s}));
}

// The membership number of the dossier's "OGA" recipient in the firm's list, unless the dossier
// has one.
TEST_F(Comptes, NumeroAdherent) {
    TJetStore c(communCompta());
    c.executer(u"INSERT INTO DESTINATAIRE (DEST_CODE, DEST_TYPE) VALUES ('EC1', 'EC')"_s);
    c.executer(u"INSERT INTO DESTINATAIRE (DEST_CODE, DEST_TYPE) VALUES ('OG1', 'OGA')"_s);
    for (const auto& [destinataire, dossierListe, numero] : {std::tuple{"EC1", codeDossier(), "E-9"},
                                                             {"OG1", codeDossier(), "A-1'23"},
                                                             {"OG1", u"AUTRE"_s, "Z"}})
        c.executer(u"INSERT INTO LISTE_DOSSIER VALUES (?, ?, ?, ?)"_s,
                   {QString::fromLatin1(destinataire), dossierListe, cabinet.codeCabinet,
                    QString::fromLatin1(numero)});
    parametre(u"PAR_NUMADH = 'X-1'"_s);
    ASSERT_TRUE(etape("TTransfertLISTE_DOSSIERVersPARAMETRE", compta));
    EXPECT_EQ(lignes(compta, "SELECT PAR_NUMADH FROM PARAMETRE"), QStringList{u"X-1"_s});
    parametre(u"PAR_NUMADH = ''"_s);
    ASSERT_TRUE(etape("TTransfertLISTE_DOSSIERVersPARAMETRE", compta));
    EXPECT_EQ(lignes(compta, "SELECT PAR_NUMADH FROM PARAMETRE"), QStringList{u"A-1'23"_s});
}

// Pointing details take the first number read for their code (a code without reciprocal account
// keeps its own); reciprocal accounts without a firm take the upgraded base's.
TEST_F(Comptes, ComptesReciproques) {
    executer(compta, {"DELETE FROM COMPTE_RECIPROQUE", "DELETE FROM DETAIL_CR_POINTAGE",
                      "INSERT INTO COMPTE_RECIPROQUE (CR_CODE, CR_NUM, CR_CAB_PARA) VALUES (1, 10, NULL)",
                      "INSERT INTO COMPTE_RECIPROQUE (CR_CODE, CR_NUM, CR_CAB_PARA) VALUES (1, 11, '')",
                      "INSERT INTO COMPTE_RECIPROQUE (CR_CODE, CR_NUM, CR_CAB_PARA) VALUES (3, 30, 'XX')",
                      "INSERT INTO DETAIL_CR_POINTAGE VALUES (1, 1, 0)",
                      "INSERT INTO DETAIL_CR_POINTAGE VALUES (2, 1, 0)",
                      "INSERT INTO DETAIL_CR_POINTAGE VALUES (3, 2, 7)",
                      "INSERT INTO DETAIL_CR_POINTAGE VALUES (4, 3, 0)"});
    ASSERT_TRUE(etape("TMajTransfertCRCodeDetailCRPointage", compta));
    ASSERT_TRUE(etape("TMajCabinetReciprocite", compta));
    EXPECT_EQ(lignes(compta, "SELECT DCP_CODE, CR_NUM FROM DETAIL_CR_POINTAGE ORDER BY DCP_CODE"),
              QStringList({u"1:10"_s, u"2:10"_s, u"3:7"_s, u"4:30"_s}));
    EXPECT_EQ(lignes(compta, "SELECT CR_CAB_PARA FROM COMPTE_RECIPROQUE ORDER BY CR_ID"),
              QStringList({cabinet.codeCabinet, cabinet.codeCabinet, u"XX"_s}));
}

// Groupings completed, print parameters over 125 characters removed, the levy rate of dividends
// paid from 2018.
TEST_F(Comptes, Complements) {
    executer(compta,
             {"DELETE FROM REGROUPEMENT", "INSERT INTO REGROUPEMENT VALUES ('R1', 'Premier')",
              "INSERT INTO COMPTE (CPT_CODE, CPT_REGROUP_EC) VALUES ('401', 'R1')",
              "INSERT INTO COMPTE (CPT_CODE, CPT_REGROUP_EC) VALUES ('411', 'R2')", "DELETE FROM DIVIDENDE",
              "INSERT INTO DIVIDENDE (DIV_CODE, DIV_PRVT_SOCIAUX, DIV_PAIEMENT) VALUES "
              "(1, 15.5, DATESERIAL(2017, 12, 31)), (2, 15.5, DATESERIAL(2018, 1, 1))"});
    TJetStore(compta).executer(u"INSERT INTO PARAM_EDITION_DA VALUES (1, ?)"_s, {QString(125, u'a')});
    TJetStore(compta).executer(u"INSERT INTO PARAM_EDITION_DA VALUES (2, ?)"_s, {QString(126, u'b')});
    for (const char* nom : {"TMajRegroup", "TMajDoublonDossierAnnuel", "TMaj27772018"})
        ASSERT_TRUE(etape(nom, compta)) << nom;
    EXPECT_EQ(lignes(compta, "SELECT REG_CODE FROM REGROUPEMENT ORDER BY REG_CODE"),
              QStringList({u"R1"_s, u"R2"_s}));
    EXPECT_EQ(lignes(compta, "SELECT PED_CODE FROM PARAM_EDITION_DA"), QStringList{u"1"_s});
    EXPECT_EQ(lignes(compta, "SELECT DIV_CODE, DIV_PRVT_SOCIAUX FROM DIVIDENDE ORDER BY DIV_CODE"),
              QStringList({u"1:15.5"_s, u"2:17.2"_s}));
}

} // namespace
