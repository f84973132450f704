// The recalculation-queue steps: each step's payslips and formula on its vintage, the queue shared
// by the steps of a run, the built formulas, the variable pass and the COVID relief periods.
#include "FixtureRecalcul.h"

#include "upgrade/paie/U_EtapesRecalcul.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString kVaresk2019 =
    u"B9[7562]:= B9[7562]\r\nB9[2561]:= B9[2561]\r\nB9[2571]:= B9[2571]\r\nB4[7563]:= B4[7563]"_s;
const QString kCovid =
    u"B0[7631]:= B0[7631]\r\nB0[7632]:= B0[7632]\r\nB0[7633]:= B0[7633]\r\nB0[7634]:= B0[7634]\r\nB0[7635]:= "
    u"B0[7635]\r\n"
    "B0[7636]:= B0[7636]\r\nB0[7637]:= B0[7637]\r\nB0[7638]:= B0[7638]\r\nB0[7639]:= B0[7639]\r\nB0[7640]:= B0[7640]"_s;

class FileRecalcul : public FixtureRecalcul {
protected:
    // Two establishments, an activity of 2016 with a LODEOM variable and one of 2017, and payslips
    // that each step picks differently.
    void SetUp() override {
        FixtureRecalcul::SetUp();
        activite(1, "E1", "DATESERIAL(2016, 5, 1)");
        activite(2, "E2", "DATESERIAL(2017, 3, 1)");
        executer(basePaie(2020),
                 {u"INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_BASE_SAL) "
                  "VALUES ('E1', 1, 2560, 1, 100)"_s});
        bulletin(1, 1, 1, {u"7561:LB_MT_6=5"_s});
        bulletin(2, 1, 2, {u"7561:LB_MT_6=5"_s, u"2515"_s});
        bulletin(3, 1, 3, {u"2120"_s});
        bulletin(4, 1, 0, {u"2122"_s, u"2260"_s});
        bulletin(5, 2, 4, {u"550"_s, u"2462"_s, u"2260"_s});
        bulletin(6, 2, 10, {u"2561"_s, u"7561:LB_MT_6=1"_s, u"153:LB_MT_3=2"_s, u"4996"_s});
        bulletin(7, 2, 11, {u"2571"_s, u"7563:LB_MT_4=0"_s, u"7561:LB_MT_6=1"_s, u"5030"_s, u"5030"_s});
        bulletin(8, 2, 1, {u"1829:LB_MT_3=3"_s, u"110"_s, u"7561:LB_MT_6=1"_s});
        bulletin(9, 1, 5, {u"153:LB_MT_3=0"_s, u"7561:LB_MT_6=1"_s, u"2264"_s});
        bulletin(10, 2, 0, {u"2264"_s});
        executer(cPaieCD(), {u"INSERT INTO FAMILLE_RUBRIQUE VALUES (300, 'TYPCAISSE', 'PREVOYANCE')"_s,
                             u"INSERT INTO FAMILLE_RUBRIQUE VALUES (302, 'TYPCAISSE', 'URSSAF')"_s,
                             u"INSERT INTO FAMILLE_RUBRIQUE VALUES (301, 'AUTRE', 'MUTUELLE')"_s,
                             u"INSERT INTO FAMILLE_RUBRIQUE VALUES (301, 'TYPCAISSE', 'MUTUELLE')"_s});
    }
    // The payslips queued (sorted) and the distinct formulas.
    void resultat(QStringList& bulletins, QStringList& formules, QSet<QString>& millesimes) {
        QStringList toutes;
        for (const QString& l :
             file(&toutes, u"SELECT BUL_CODE, MILLESIME, RUB_RECALCULER FROM TMP_RECALCUL ORDER BY "
                           "REC_IDX"_s)) {
            bulletins << l.section(u'|', 0, 0);
            millesimes << l.section(u'|', 1, 1);
        }
        std::sort(bulletins.begin(), bulletins.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        for (const QString& f : toutes)
            if (!formules.contains(f))
                formules << f;
    }
};

struct CasEtape {
    const char* Nom;
    int Annee;
    QStringList Bulletins;
    QString Formule;
};

// Each step on a base of its year queues its payslips with its formula and its vintage; on a base
// of another year (a file that does not even exist, for the steps the engine does not open a
// database for) it opens nothing and queues nothing.
TEST_F(FileRecalcul, EachStepQueuesItsPayslips) {
    const QList<CasEtape> cas = {
        {"TMaj7561",
         2015,
         {u"2"_s, u"3"_s, u"5"_s},
         u"B0[7561]:= B0[7561]\r\nB7[7515]:= B6[2515]\r\nB8[7515]:= B6[2462]\r\nB9[7515]:= "
         u"B6[2513]\r\nB10[7515]:= "
         "B6[2517]\r\nB6[7515]:= B6[2480]\r\nB5[7515]:= B6[2473]\r\nB4[7515]:= B6[2474]\r\nB3[7515]:= "
         "B6[2475]\r\n"
         "B2[7515]:= B6[2476]\r\nB1[7515]:= B6[2463]"_s},
        {"TMajAF2016", 2016, {u"3"_s}, u"B0[7561]:= B0[7561]\r\nB4[7562]:= B4[7562]"_s},
        {"TMajLODEOM2016",
         2016,
         {u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"9"_s},
         u"B0[7462]:= B0[7462]\r\nB0[7561]:= B0[7561]\r\nB4[7562]:= B4[7562]"_s},
        {"TMajLODEOM2016SansAf", 2016, {u"5"_s}, u"B0[7462]:= B0[7462]"_s},
        {"TMajRecalculExoACCRE", 2017, {u"5"_s, u"10"_s}, u"B0[7515]:= B0[7515]"_s},
        {"TMaj7560", 2019, {u"6"_s}, u"B0[7560]:= B0[7560]"_s},
        {"TMajHSDefiscalisee", 2019, {u"6"_s}, u"B7[4996]:= B7[4996]\r\nB8[4996]:= B8[4996]"_s},
        {"TMajVareskOct2019", 2019, {u"6"_s, u"7"_s}, kVaresk2019},
        {"TMajVareskDec2019", 2019, {u"7"_s}, kVaresk2019},
        {"TMajAbattVaresk2020",
         2020,
         {u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s},
         u"B7[868]:= B7[868]\r\nB7[872]:= B7[872]\r\nB7[873]:= B7[873]\r\nB7[861]:= B7[861]\r\nB7[862]:= "
         u"B7[862]\r\n"
         "B7[863]:= B7[863]\r\nB7[864]:= B7[864]\r\nB7[866]:= B7[866]\r\nB7[867]:= B7[867]\r\nB10[7567]:= "
         "B10[7567]\r\n"
         "B1[7562]:= B1[7562]\r\nB8[7567]:= B8[7567]\r\nB7[2020]:= B7[2020]\r\nB7[9050]:= B7[9050]"_s},
        // Two lines of item 5030: the payslip is queued twice.
        {"TMajReguleCOVID", 2020, {u"7"_s, u"7"_s}, kCovid},
        {"TMajRegulePlafondOC", 2020, {u"7"_s, u"7"_s}, u"B8[300]:= B8[300]\r\nB8[301]:= B8[301]\r\n"_s},
        // Each fund item's two lines, then the six fixed ones.
        {"TMajReguleOC",
         2021,
         {u"8"_s},
         u"B10[300]:= B1[300]\r\nB8[300]:= B8[300]\r\nB10[301]:= B1[301]\r\nB8[301]:= B8[301]\r\n"
         "B7[7010]:= B7[7010]\r\nB7[7012]:= B7[7012]\r\nB8[7010]:= B8[7010]\r\nB8[7012]:= B8[7012]\r\n"
         "B10[7010]:= B10[7010]\r\nB10[7012]:= B10[7012]\r\n"_s},
        {"TMajVareskRemInfSmic", 2022, {u"8"_s}, u"B6[7561]:= B6[7561]"_s},
    };
    ASSERT_EQ(cas.size() + 1, EtapesRecalcul().size());
    for (const CasEtape& c : cas) {
        const QString nom = QString::fromLatin1(c.Nom);
        DetruireTableTemp(u"DB_TEMP"_s, u"TMP_RECALCUL"_s);
        // Another vintage, whose base a step of its own connection does not even open (called alone
        // on a missing file); a step on the engine's DAO database is given an open one.
        const bool dao = dynamic_cast<TExecuterDB*>(CreerExecuter(nom).get()) != nullptr;
        ASSERT_TRUE(dao ? executerEtape(nom, base(c.Annee + 1))
                        : executerEtapeSeule(nom, cheminBase(c.Annee + 50)))
            << c.Nom;
        EXPECT_FALSE(fileExiste()) << c.Nom;

        ASSERT_TRUE(executerEtape(nom, base(c.Annee))) << c.Nom;
        QStringList bulletins, formules;
        QSet<QString> millesimes;
        resultat(bulletins, formules, millesimes);
        EXPECT_EQ(bulletins, c.Bulletins) << c.Nom;
        EXPECT_EQ(formules, QStringList{c.Formule}) << c.Nom;
        EXPECT_EQ(millesimes, QSet<QString>{QString::number(c.Annee)}) << c.Nom;
    }
}

// Steps of one run share the queue: each appends after the rows already there, whatever its
// creation mode, and a payslip picked by two steps has a row under each formula.
TEST_F(FileRecalcul, StepsOfARunAppendInOrder) {
    for (const char* nom : {"TMajAF2016", "TMajLODEOM2016", "TMajLODEOM2016SansAf"})
        ASSERT_TRUE(executerEtape(QString::fromLatin1(nom), base(2016))) << nom;
    QStringList formules;
    const QStringList lignes = file(&formules);
    ASSERT_EQ(lignes.size(), 7);
    EXPECT_EQ(lignes.first(), u"3|3|1|E1|2016|0"_s);
    const QString af = u"B0[7561]:= B0[7561]\r\nB4[7562]:= B4[7562]"_s, sansAf = u"B0[7462]:= B0[7462]"_s;
    EXPECT_EQ(formules.first(), af);
    EXPECT_EQ(formules.last(), sansAf);
    EXPECT_EQ(lignes.last(), u"5|4|2|E2|2016|0"_s);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(formules[i], u"B0[7462]:= B0[7462]\r\nB0[7561]:= B0[7561]\r\nB4[7562]:= B4[7562]"_s) << i;
    EXPECT_EQ(lignes.filter(QRegularExpression(u"^3\\|"_s)).size(), 2);

    // Two steps created unconditionally: the second appends too (it used to fail on CREATE).
    ASSERT_TRUE(executerEtape(u"TMaj7560"_s, base(2019)));
    ASSERT_TRUE(executerEtape(u"TMajHSDefiscalisee"_s, base(2019)));
    const QStringList apres = file();
    ASSERT_EQ(apres.size(), 9);
    EXPECT_EQ(apres.mid(7), QStringList({u"6|10|2|E2|2019|0"_s, u"6|10|2|E2|2019|0"_s}));

    // The queued dates are the payslip's.
    const QStringList dates =
        file(nullptr, u"SELECT BUL_DEB, BUL_FIN, BUL_DATE_REGL, REC_IDX FROM TMP_RECALCUL WHERE "
                      "MILLESIME = 2019"_s);
    EXPECT_EQ(dates.first(), u"01/10/2020|28/10/2020|30/10/2020"_s);
}

// A step created only when its selection has rows makes no queue without a matching payslip.
TEST_F(FileRecalcul, NoRowsNoQueue) {
    executer(basePaie(2020), {u"DELETE FROM LIGNE_BULLETIN WHERE RUB_CODE IN (2561, 2571)"_s});
    ASSERT_TRUE(executerEtape(u"TMajVareskOct2019"_s, base(2019)));
    EXPECT_FALSE(fileExiste());
}

// The variable pass adds, once, the fund-item variables of the periods before each
// establishment's next period (read from the upgraded base); an existing variable stays; an
// establishment whose twelve months are closed gets none. Labels go in as literals.
TEST_F(FileRecalcul, RegulePlafondOCAddsMissingVariables) {
    // The generated VARIABLE, whose key holds ETA_CODE: activity rows go in with an empty one.
    executer(
        basePaie(2020),
        {u"UPDATE ETABLISSEMENT SET ETA_AVANC = 'FFV' WHERE ETA_CODE = 'E1'"_s,
         u"UPDATE ETABLISSEMENT SET ETA_AVANC = 'FFFFFFFFFFFF' WHERE ETA_CODE = 'E2'"_s,
         u"INSERT INTO FICHE_PARAM_RUBRIQUE (FPR_ID, FPR_RUB_CODE, FPR_BASE_COTIS, FPR_CRDS, FPR_FORF_SOC, "
         "FPR_TYPE_BASE, FPR_EXCEDENT_RETPREV, FPR_LIB_RUB) VALUES (1, 900, 2, TRUE, FALSE, '3', 1, "
         "'Prévoyance \"cadre\"')"_s,
         u"INSERT INTO FICHE_PARAM_EVO (FPR_ID, FPE_TAUX_FORF_SOC, FPE_DATE_DEBUT, FPE_DATE_FIN) VALUES (1, "
         u"8, "
         "DATESERIAL(2020, 1, 1), NULL)"_s,
         u"INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_LIB) VALUES ('', 1, 900, 2, 'gardée')"_s});
    bulletin(21, 1, 1, {u"900:LB_MT_2=1.5,LB_MT_5=2.25"_s, u"900:LB_MT_2=9"_s});
    bulletin(22, 1, 2, {u"900:LB_MT_2=3"_s});
    bulletin(23, 1, 3, {u"900:LB_MT_2=4"_s});
    bulletin(24, 1, 4, {u"900:LB_MT_2=5"_s});
    bulletin(25, 2, 5, {u"900:LB_MT_2=6"_s});
    const QString sql =
        u"SELECT ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_NAT, VAR_CRDS, VAR_FORF_SOC, VAR_TX_SAL, VAR_TX_PAT, "
        "VAR_ORIGINE, VAR_ELT_9, VAR_EXCEDENT_RETPREV, VAR_TYPE_BASE, VAR_LIB, VAR_BASE_COTIS FROM VARIABLE "
        "WHERE VAR_CODE = 900 ORDER BY VAR_PERIODE"_s;
    const QStringList attendu = {
        u"1|900|1|F|true|false|1.5|2.25|P|8|1|3|Prévoyance \"cadre\"|2"_s,
        u"1|900|2|<nul>|false|false|<nul>|<nul>|<nul>|<nul>|<nul>|<nul>|gardée|<nul>"_s,
        u"1|900|3|F|true|false|4|<nul>|P|8|1|3|Prévoyance \"cadre\"|2"_s,
    };
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajRegulePlafondOC"_s, base(2020))) << passe;
        EXPECT_EQ(lignes(basePaie(2020), sql), attendu) << passe;
    }
}

struct CasCovid {
    int PerExo, JuinSept, OctDec;
    bool Zero7099, Zero7098, Zero7089;
    const char* Condition;
    bool Retenu;
};

// The period list by the three settings and the items whose lines add up to zero.
TEST(PeriodesExoCovid, ListBySettings) {
    const CasCovid cas[] = {
        {1, 2, -1, true, true, false, "(BUL_PERIODE IN (2, 3, 4, 5, 6, 7, 8))", true},
        {0, -1, -1, true, false, false, "(BUL_PERIODE IN (2, 3, 4))", true},
        {2, 4, 3, true, true, true, "(BUL_PERIODE IN (5, 9, 12))", true},
        {-1, 0, 2, false, true, true, "(BUL_PERIODE IN (6, 10, 11, 12))", true},
        {-1, -1, 1, true, true, true, "(BUL_PERIODE IN (10, 11))", true},
        // A setting out of its choices adds neither periods nor a separator.
        {0, 7, 0, true, true, true, "(BUL_PERIODE IN (2, 3, 4, 10))", true},
        {-1, -1, -1, true, true, true, "(BUL_PERIODE IN ())", false},
        {0, -1, -1, false, false, false, "(BUL_PERIODE IN ())", true},
        {-1, 3, -1, false, false, false, "(BUL_PERIODE IN ())", false},
    };
    for (const CasCovid& c : cas) {
        const TPeriodesExoCovid p =
            PeriodesExoCovid(c.PerExo, c.JuinSept, c.OctDec, c.Zero7099, c.Zero7098, c.Zero7089);
        EXPECT_EQ(p.Condition, QLatin1String(c.Condition)) << c.Condition;
        EXPECT_EQ(p.Retenu, c.Retenu) << c.Condition;
    }
}

// Settings (1, 2, -1) with 7099 and 7098 summing to zero queue the payslips of periods 2 to 8,
// each with the formula of its period, leaving out the excluded pay types; an establishment
// whose list stays empty is skipped, and the others are still queued.
TEST_F(FileRecalcul, CovidReliefByEstablishment) {
    executer(basePaie(2020),
             {u"DELETE FROM LIGNE_BULLETIN"_s, u"DELETE FROM BULLETIN"_s,
              u"UPDATE ETABLISSEMENT SET ETA_PER_EXO_COVID_19 = 1, ETA_EXO_COVID_19_JUIN_SEPT = 2 WHERE "
              "ETA_CODE = 'E1'"_s,
              u"UPDATE ETABLISSEMENT SET ETA_PER_EXO_COVID_19 = 0 WHERE ETA_CODE = 'E2'"_s});
    bulletin(
        30, 1, 3,
        {u"7099:LB_MT_7=5,LB_MT_10=0"_s, u"7099:LB_MT_7=-5,LB_MT_10=0"_s, u"7099:LB_MT_7=8,LB_MT_10=1"_s});
    bulletin(31, 1, 7, {u"7098:LB_MT_7=0,LB_MT_10=0"_s});
    for (int periode : {1, 2, 5, 6, 8, 9, 12})
        bulletin(31 + periode, 1, periode);
    bulletin(50, 1, 4, {}, "D1");
    bulletin(51, 2, 3, {u"7099:LB_MT_7=4,LB_MT_10=0"_s});
    ASSERT_TRUE(executerEtape(u"TMajEditionExoCovidEff2020"_s, base(2020)));
    QStringList formules;
    QStringList periodes;
    for (const QString& l : file(&formules))
        periodes << l.section(u'|', 1, 1);
    std::sort(periodes.begin(), periodes.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(periodes, QStringList({u"2"_s, u"3"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s}));
    const QStringList lignesQueue = file();
    for (int i = 0; i < lignesQueue.size(); ++i)
        EXPECT_EQ(formules[i], FormuleExoCovid(lignesQueue[i].section(u'|', 1, 1).toInt()))
            << lignesQueue[i].toStdString();
    EXPECT_EQ(FormuleExoCovid(7), u"B7[7098]:= B7[7098]\r\nB8[7098]:= B8[7098]\r\nB9[7098]:= B9[7098]"_s);
    EXPECT_EQ(FormuleExoCovid(3), u"B7[7099]:= B7[7099]\r\nB8[7099]:= B8[7099]\r\nB9[7099]:= B9[7099]"_s);
    EXPECT_EQ(FormuleExoCovid(11), u"B7[7089]:= B7[7089]\r\nB8[7089]:= B8[7089]\r\nB9[7089]:= B9[7089]"_s);
}

} // namespace
