// The VAT steps: rate rows and accounts' return line codes of D_COMPTA, and the reconciliation
// rows of D_REVISION dated from the dossier's parameters.
#include "FixtureCompta.h"
#include "foundation/noyau/U_Test.h"
#include "tests/support/AnciennesStructures.h"
#include "upgrade/compta/U_EtapesTVA.h"

using namespace Qt::StringLiterals;

namespace {

class TVA : public FixtureCompta {
protected:
    void SetUp() override {
        FixtureCompta::SetUp();
        // The former management-centre column of the rate rows, which the steps still read.
        ancien::colonneTvaOgbic03(compta);
        // Room for a regime stored with blanks around it.
        TJetStore(cabinet.repCommun + u"/C_COMMUN.MDB"_s)
            .executer(u"ALTER TABLE DOSSIER ALTER COLUMN DOS_REG TEXT(10)"_s);
    }
    // Rate rows: code, rate, collected-VAT account, CA3 code, CA12 code.
    void tauxDeBase() {
        executer(compta, {"DELETE FROM TVA",
                          "INSERT INTO TVA (TVA_DATE_VALIDITE, TVA_CODE, TVA_TAUX, TVA_CPT_COLLECTEE, "
                          "TVA_CA3_COL, TVA_CA12_COL) "
                          "VALUES (0, 1, 19.6, '44571', '08', '05')",
                          "INSERT INTO TVA (TVA_DATE_VALIDITE, TVA_CODE, TVA_TAUX, TVA_CPT_COLLECTEE, "
                          "TVA_CA3_COL, TVA_CA12_COL) "
                          "VALUES (0, 2, 20, '44571', '08', '05')",
                          "INSERT INTO TVA (TVA_DATE_VALIDITE, TVA_CODE, TVA_TAUX, TVA_CPT_COLLECTEE, "
                          "TVA_CA3_COL, TVA_CA12_COL) "
                          "VALUES (0, 3, 7, '', '9B', '6B')",
                          "INSERT INTO TVA (TVA_DATE_VALIDITE, TVA_CODE, TVA_TAUX, TVA_CPT_COLLECTEE, "
                          "TVA_CA3_COL, TVA_CA12_COL) "
                          "VALUES (0, 4, 10, '', '08', '6B')",
                          "INSERT INTO TVA (TVA_DATE_VALIDITE, TVA_CODE, TVA_TAUX, TVA_CPT_COLLECTEE, "
                          "TVA_CA3_COL, TVA_CA12_COL) "
                          "VALUES (0, 5, 10, '44572', 'xx', '5B')",
                          "INSERT INTO TVA (TVA_DATE_VALIDITE, TVA_CODE, TVA_TAUX, TVA_CPT_COLLECTEE, "
                          "TVA_CA3_COL, TVA_CA12_COL) "
                          "VALUES (0, 6, 5.5, '44573', '', '04')"});
    }
    QStringList codesTVA() {
        return lignes(compta, "SELECT TVA_CA3_COL, TVA_CA12_COL FROM TVA ORDER BY TVA_CODE");
    }
    // The rates' CA3 codes, then "account:code" of the accounts.
    QStringList codesCA3() {
        return lignes(compta, "SELECT TVA_CA3_COL FROM TVA ORDER BY TVA_CODE") +
               lignes(compta, "SELECT CPT_CODE, CPT_CA3 FROM COMPTE ORDER BY CPT_CODE");
    }
};

// Each step on the same six rates, by regime: the rate literal must meet the stored rate exactly
// (19.6 and 5.5 included), the 2014 codes move only from their old code, the 2014-03 codes only on
// rates with a collected-VAT account; the regime is trimmed.
TEST_F(TVA, CodesParRegime) {
    const struct {
        const char* etape;
        const char* regime;
        QStringList attendu; // CA3:CA12 of rates 1 to 6
    } cas[] = {
        {"TMajCodeTVA2014", " AST ", {u"13:05"_s, u"08:04"_s, u"13:6B"_s, u"08:6B"_s, u"xx:5A"_s, u":5C"_s}},
        {"TMajCodeTVA2014", "BIC", {u"13:05"_s, u"08:5A"_s, u"13:6B"_s, u"08:6C"_s, u"xx:5B"_s, u":04"_s}},
        {"TMajCodeTVA2014", "ADT", {u"13:05"_s, u"08:04"_s, u"13:6B"_s, u"08:6B"_s, u"xx:5A"_s, u":5C"_s}},
        {"TMajCodeTVA201403", "AST", {u"08:05"_s, u"08:04"_s, u"9B:6B"_s, u"08:6B"_s, u"9B:5A"_s, u":5C"_s}},
        {"TMajCodeTVA201403", "BIC", {u"08:05"_s, u"08:5A"_s, u"9B:6B"_s, u"08:6B"_s, u"9B:6C"_s, u":04"_s}},
    };
    for (const auto& c : cas) {
        tauxDeBase();
        definirDossier(u"DOS_REG"_s, QString::fromLatin1(c.regime));
        ASSERT_TRUE(etape(c.etape, compta)) << c.etape << c.regime;
        EXPECT_EQ(codesTVA(), c.attendu) << c.etape << " [" << c.regime << "]";
    }
}

// The 2022 codes: the accounts' "5A" becomes "E3" while a rate's "5A" stays; a statement that
// fails (a code the unique index refuses) leaves none of the nineteen applied.
TEST_F(TVA, CA3De2022) {
    executer(compta,
             {"DELETE FROM TVA",
              "INSERT INTO TVA (TVA_DATE_VALIDITE, TVA_CODE, TVA_TAUX, TVA_CA3_COL) VALUES (0, 1, 20, '5A')",
              "INSERT INTO TVA (TVA_DATE_VALIDITE, TVA_CODE, TVA_TAUX, TVA_CA3_COL) VALUES (0, 2, 10, '8A')",
              "INSERT INTO TVA (TVA_DATE_VALIDITE, TVA_CODE, TVA_TAUX, TVA_CA3_COL) VALUES (0, 3, 5.5, '9C')",
              "DELETE FROM COMPTE", "INSERT INTO COMPTE (CPT_CODE, CPT_CA3) VALUES ('44571', '5A')",
              "INSERT INTO COMPTE (CPT_CODE, CPT_CA3) VALUES ('706', '01')",
              "INSERT INTO COMPTE (CPT_CODE, CPT_CA3) VALUES ('707', '7B')",
              "INSERT INTO COMPTE (CPT_CODE, CPT_CA3) VALUES ('708', 'ZZ')"});
    ASSERT_TRUE(etape("TMajTVA2022Ca3", compta));
    EXPECT_EQ(codesCA3(),
              QStringList({u"5A"_s, u"P1"_s, u"P2"_s, u"44571:E3"_s, u"706:A1"_s, u"707:F8"_s, u"708:ZZ"_s}));

    executer(compta, {"UPDATE TVA SET TVA_CA3_COL = '8A' WHERE TVA_CODE = 2",
                      "UPDATE TVA SET TVA_CA3_COL = '9C' WHERE TVA_CODE = 3",
                      "UPDATE COMPTE SET CPT_CA3 = '5A' WHERE CPT_CODE = '44571'",
                      "UPDATE COMPTE SET CPT_CA3 = '01' WHERE CPT_CODE = '706'",
                      "UPDATE COMPTE SET CPT_CA3 = '7B' WHERE CPT_CODE = '707'",
                      "UPDATE COMPTE SET CPT_CA3 = 'A1' WHERE CPT_CODE = '708'",
                      "CREATE UNIQUE INDEX CA3_UNIQUE ON COMPTE (CPT_CA3)"});
    EXPECT_ANY_THROW(etape("TMajTVA2022Ca3", compta));
    EXPECT_EQ(codesCA3(),
              QStringList({u"5A"_s, u"8A"_s, u"9C"_s, u"44571:5A"_s, u"706:01"_s, u"707:7B"_s, u"708:A1"_s}));
}

// The exempt column relabelled; the forms without a regime take the dossier's, trimmed.
TEST_F(TVA, ColonneOGEtRegimeCerfa) {
    executer(compta,
             {"DELETE FROM TVA",
              "INSERT INTO TVA (TVA_DATE_VALIDITE, TVA_CODE, TVA_COL_OGBIC03) VALUES (0, 1, '[6] Exo')",
              "INSERT INTO TVA (TVA_DATE_VALIDITE, TVA_CODE, TVA_COL_OGBIC03) VALUES (0, 2, '[6] Autre')",
              "INSERT INTO CERFA_TVA (CT_DOS_REG) VALUES (NULL)",
              "INSERT INTO CERFA_TVA (CT_DOS_REG) VALUES ('')",
              "INSERT INTO CERFA_TVA (CT_DOS_REG) VALUES ('RSI')"});
    definirDossier(u"DOS_REG"_s, u" BIC "_s);
    ASSERT_TRUE(etape("TMajColOGCodeTVAExo", compta));
    ASSERT_TRUE(etape("TMajCerfaTVADosReg", compta));
    EXPECT_EQ(lignes(compta, "SELECT TVA_COL_OGBIC03 FROM TVA ORDER BY TVA_CODE"),
              QStringList({u"[8] Exo"_s, u"[6] Autre"_s}));
    EXPECT_EQ(lignes(compta, "SELECT CT_DOS_REG FROM CERFA_TVA ORDER BY CT_CODE"),
              QStringList({u"BIC"_s, u"BIC"_s, u"RSI"_s}));
}

// The review base's reconciliation rows, the firm's list of lines in the review commons and the
// dossier's dates: end of exercise 1 on 31/12/2019, review on 15/03/2020.
class RapprochementTVA : public FixtureCompta {
protected:
    void SetUp() override {
        FixtureCompta::SetUp();
        // The former reconciliation table, which the recovery step reads.
        ancien::rapprochementTvaAncien(revision);
        executer(compta, {"DELETE FROM PARAMETRE_COMPTA",
                          "INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_FIN_EX1, PAR_REV_DATE) VALUES (1, "
                          "DATESERIAL(2019, 12, 31), DATESERIAL(2020, 3, 15))"});
        DataModuleBDDGuideRev().OuvrirCommun();
    }
    void lignesCabinet(std::initializer_list<const char*> valeurs) {
        TJetStore s(cabinet.repCommun + u"/C_REVISION.MDB"_s);
        for (const char* v : valeurs)
            s.executer(
                u"INSERT INTO RAPPROCHEMENT_TVA (RT_CODE, RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, "
                "RT_COL_DED) VALUES (%1)"_s.arg(QString::fromUtf8(v)));
    }
    // "code:date" of the dossier's rows, the date as yyyymmdd (empty when none).
    QStringList rapprochements() {
        return lignes(
            revision,
            "SELECT RT_CODE, IIF(RT_DATE_REVISION IS NULL, '', YEAR(RT_DATE_REVISION) * 10000 + "
            "MONTH(RT_DATE_REVISION) * 100 + DAY(RT_DATE_REVISION)) FROM RAPPROCHEMENT_TVA ORDER BY RT_CODE");
    }
};

// Old rows moved under the firm's codes: a closing line dated with the end of exercise 1, another
// with the review date, an unmatched one under code 0 (a second unmatched one then skipped), a
// code the dossier holds already skipped; amounts copied column for column. A rerun adds nothing.
TEST_F(RapprochementTVA, Recuperer) {
    lignesCabinet({"12, 'A', 'T', 'D', '+', ''", "13, 'A', 'T', 'F', '+', ''", "14, 'A', 'U', 'F', '+', ''"});
    executer(revision,
             {"INSERT INTO RAPPROCHEMENT_TVA (RT_CODE, RT_DATE_REVISION) VALUES (13, DATESERIAL(2018, 1, 1))",
              "INSERT INTO RAPPROCHEMENT_TVA_OLD (RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_TX1, "
              "RT_TX20) VALUES ('A', 'T', 'D', '+', 1.5, 20.25)",
              "INSERT INTO RAPPROCHEMENT_TVA_OLD (RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_TX1) "
              "VALUES ('A', 'T', 'F', '+', 7)",
              "INSERT INTO RAPPROCHEMENT_TVA_OLD (RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_TX2) "
              "VALUES ('A', 'U', 'F', '+', -3.25)",
              "INSERT INTO RAPPROCHEMENT_TVA_OLD (RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_TX1) "
              "VALUES ('\"B', 'X', 'F', '-', 8)",
              "INSERT INTO RAPPROCHEMENT_TVA_OLD (RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_TX1) "
              "VALUES ('C', 'Y', 'D', '-', 9)"});
    const QStringList attendu = {u"0:20200315"_s, u"12:20191231"_s, u"13:20180101"_s, u"14:20200315"_s};
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(etape("TRecupererRapprochementTVA", revision));
        EXPECT_EQ(rapprochements(), attendu) << passage;
    }
    EXPECT_EQ(
        lignes(revision, "SELECT RT_CODE, RT_TX1, RT_TX2, RT_TX20 FROM RAPPROCHEMENT_TVA ORDER BY RT_CODE"),
        QStringList({u"0:8::"_s, u"12:1.5::20.25"_s, u"13:::"_s, u"14::-3.25:"_s}));
}

// The codes 29 to 50 the dossier lacks are added (22 on a dossier without them, none when it holds
// them all); the undated lines the firm marks deductible get the end of exercise 1 (closing lines,
// only when that date is set) or the review date; a date already set stays.
TEST_F(RapprochementTVA, DatesDesLignesDeductibles) {
    lignesCabinet({"29, 'A', 'T', 'D', '+', 'D'", "30, 'A', 'T', 'F', '+', 'D'", "31, 'A', 'T', 'D', '+', ''",
                   "5, 'A', 'T', 'F', '-', 'D'", "60, 'A', 'T', 'F', '-', 'D'"});
    const struct {
        const char* nom;
        const char* finEx1;
        bool tousPresents;
        QStringList attendu; // codes 5, 29, 30, 31, 60
    } cas[] = {
        {"dossier sans codes",
         "DATESERIAL(2019, 12, 31)",
         false,
         {u"5:20200315"_s, u"29:20191231"_s, u"30:20200315"_s, u"31:"_s, u"60:20170101"_s}},
        {"codes tous présents",
         "DATESERIAL(2019, 12, 31)",
         true,
         {u"5:20200315"_s, u"29:20191231"_s, u"30:20200315"_s, u"31:"_s, u"60:20170101"_s}},
        {"exercice 1 sans date",
         "NULL",
         false,
         {u"5:20200315"_s, u"29:"_s, u"30:20200315"_s, u"31:"_s, u"60:20170101"_s}},
    };
    for (const auto& c : cas) {
        TJetStore s(revision);
        s.executer(u"DELETE FROM RAPPROCHEMENT_TVA"_s);
        s.executer(u"INSERT INTO RAPPROCHEMENT_TVA (RT_CODE) VALUES (5)"_s);
        s.executer(
            u"INSERT INTO RAPPROCHEMENT_TVA (RT_CODE, RT_DATE_REVISION) VALUES (60, DATESERIAL(2017, 1, 1))"_s);
        if (c.tousPresents)
            for (int code = 29; code <= 50; ++code)
                s.executer(u"INSERT INTO RAPPROCHEMENT_TVA (RT_CODE) VALUES (%1)"_s.arg(code));
        TJetStore(compta).executer(
            u"UPDATE PARAMETRE_COMPTA SET PAR_FIN_EX1 = %1"_s.arg(QString::fromLatin1(c.finEx1)));
        ASSERT_TRUE(etape("TMajDateRevORITVADecaiss", revision)) << c.nom;
        QStringList obtenu = rapprochements();
        EXPECT_EQ(obtenu.size(), 24) << c.nom;
        obtenu.removeIf([](const QString& l) {
            const int code = l.section(u':', 0, 0).toInt();
            return code > 31 && code < 60;
        });
        EXPECT_EQ(obtenu, c.attendu) << c.nom;
    }
}

// Dates that cannot be read (no PAR_FIN_EX1 in the parameters) are shown in a box and end either
// step before it writes anything.
TEST_F(RapprochementTVA, DatesIlliblesNeRienEcrire) {
    lignesCabinet({"29, 'A', 'T', 'F', '+', 'D'", "12, 'A', 'T', 'D', '+', ''"});
    executer(revision,
             {"INSERT INTO RAPPROCHEMENT_TVA_OLD (RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE) VALUES "
              "('A', 'T', 'D', '+')"});
    // A dossier base whose parameters lack the end of the first exercise.
    executer(compta, {"ALTER TABLE PARAMETRE_COMPTA DROP COLUMN PAR_FIN_EX1"});
    for (const char* nom : {"TRecupererRapprochementTVA", "TMajDateRevORITVADecaiss"}) {
        TInterceptionMessages boites;
        EXPECT_ANY_THROW(etape(nom, revision)) << nom;
        EXPECT_EQ(boites.Messages().size(), 1) << nom;
        EXPECT_TRUE(rapprochements().isEmpty()) << nom;
    }
}

} // namespace
