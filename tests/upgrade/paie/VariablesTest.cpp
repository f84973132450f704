// Payroll variables: the commons' rows carried into January 2012 (levy and CRDS), the flags, point
// value, paid-leave rules, bonus rows and seniority dates of the dossier bases, obsolete models.
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "foundation/texte/U_ZuvException.h"
#include "payroll/U_EnregistrementPaie.h"
#include "payroll/U_ServicesPaie.h"
#include "platform/DateJour.h"
#include "tests/support/EnregistrementPaieTest.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Qt's warnings on texts while one lives (a text built with an argument missing).
class AvertissementsQtVariables {
public:
    AvertissementsQtVariables() : avant_(qInstallMessageHandler(&AvertissementsQtVariables::noter)) {
        liste().clear();
    }
    ~AvertissementsQtVariables() { qInstallMessageHandler(avant_); }
    AvertissementsQtVariables(const AvertissementsQtVariables&) = delete;
    AvertissementsQtVariables& operator=(const AvertissementsQtVariables&) = delete;
    static QStringList& liste() {
        static QStringList l;
        return l;
    }

private:
    static void noter(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg && message.startsWith(QStringLiteral("QString::")))
            liste() << message;
    }
    QtMessageHandler avant_;
};

class VariablesCommun : public FixtureEtapesPaie {
protected:
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
        executer(cPaie(),
                 {u"DELETE FROM VARIABLE"_s, u"DELETE FROM VAR_CAISSE"_s, u"DELETE FROM FAMILLE_RUBRIQUE"_s});
        executer(cPaieCD(), {u"DELETE FROM FAMILLE_RUBRIQUE"_s});
    }
    // Code, year, month, then the values given, e.g. "VAR_TCPP, VAR_LIB" and "TRUE, 'Oct'".
    void variable(int code, int annee, int mois, const QString& colonnes = QString(),
                  const QString& valeurs = QString()) {
        executer(cPaie(),
                 {u"INSERT INTO VARIABLE (VAR_CODE, VAR_ANNEE, VAR_MOIS%1) VALUES (%2, %3, %4%5)"_s.arg(
                     colonnes.isEmpty() ? QString() : QString(u", "_s + colonnes), QString::number(code),
                     QString::number(annee), QString::number(mois),
                     valeurs.isEmpty() ? QString() : QString(u", "_s + valeurs))});
    }
    void caisse(const char* fonds, int code, int annee, int mois, const QString& colonnes,
                const QString& valeurs) {
        executer(
            cPaie(),
            {u"INSERT INTO VAR_CAISSE (TB_CODE, VARC_CODE, VARC_ANNEE, VARC_MOIS, %1) VALUES ('%2', %3, %4, "
             "%5, %6)"_s.arg(colonnes, QLatin1String(fonds), QString::number(code), QString::number(annee),
                             QString::number(mois), valeurs)});
    }
    // Code|year|month|label|salary base|levy|flat-rate levy|CRDS.
    QStringList variables() const {
        return lignes(cPaie(),
                      u"SELECT VAR_CODE, VAR_ANNEE, VAR_MOIS, VAR_LIB, VAR_BASE_SAL, VAR_TCPP, VAR_FORF_SOC, "
                      "VAR_CRDS FROM VARIABLE ORDER BY VAR_CODE, VAR_ANNEE, VAR_MOIS"_s);
    }
    // Fund|code|year|month|employer rate|levy|flat-rate levy|CRDS.
    QStringList caisses() const {
        return lignes(
            cPaie(),
            u"SELECT TB_CODE, VARC_CODE, VARC_ANNEE, VARC_MOIS, VARC_TX_PAT, VARC_TCPP, VARC_FORF_SOC, "
            "VARC_CRDS FROM VAR_CAISSE ORDER BY TB_CODE, VARC_CODE, VARC_ANNEE, VARC_MOIS"_s);
    }
};

// Each code whose last row before 2012 has the levy and which has no January 2012 row gets a
// January copy (every value kept), and from 2012 on the levy becomes the flat-rate levy; the
// earlier rows keep the levy. A fund's variable is carried per fund: another fund's January row of
// the same code does not stop it. A second run adds nothing.
TEST_F(VariablesCommun, LevyCarriedIntoJanuary2012) {
    variable(100, 2011, 3, u"VAR_TCPP, VAR_LIB"_s, u"TRUE, 'Mars'"_s);
    variable(100, 2011, 10, u"VAR_TCPP, VAR_LIB, VAR_BASE_SAL, VAR_CRDS"_s, u"TRUE, 'Oct', 1.5, TRUE"_s);
    // Its last row has no levy: nothing carried.
    variable(101, 2010, 5, u"VAR_TCPP"_s, u"TRUE"_s);
    variable(101, 2011, 11, u"VAR_TCPP"_s, u"FALSE"_s);
    // Already has January 2012: only the flag moves.
    variable(102, 2011, 12, u"VAR_TCPP"_s, u"TRUE"_s);
    variable(102, 2012, 1, u"VAR_TCPP"_s, u"TRUE"_s);
    variable(103, 2013, 4, u"VAR_TCPP"_s, u"TRUE"_s);
    caisse("F1", 200, 2011, 10, u"VARC_TCPP, VARC_TX_PAT"_s, u"TRUE, 2.25"_s);
    caisse("F2", 200, 2011, 11, u"VARC_TCPP, VARC_TX_PAT"_s, u"TRUE, 3"_s);
    caisse("F2", 200, 2012, 1, u"VARC_TCPP, VARC_TX_PAT"_s, u"FALSE, 4"_s);
    for (int passe = 0; passe < 2; ++passe) {
        {
            AvertissementsQtVariables avertissements;
            ASSERT_TRUE(executerEtape(u"TMAJSupprTCPP_C_PAIE"_s, cPaie())) << passe;
            EXPECT_EQ(AvertissementsQtVariables::liste(), QStringList())
                << passe; // every statement built whole
        }
        EXPECT_EQ(variables(), QStringList({
                                   u"100|2011|3|Mars|<nul>|true|false|false"_s,
                                   u"100|2011|10|Oct|1.5|true|false|true"_s,
                                   u"100|2012|1|Oct|1.5|false|true|true"_s,
                                   u"101|2010|5|<nul>|<nul>|true|false|false"_s,
                                   u"101|2011|11|<nul>|<nul>|false|false|false"_s,
                                   u"102|2011|12|<nul>|<nul>|true|false|false"_s,
                                   u"102|2012|1|<nul>|<nul>|false|true|false"_s,
                                   u"103|2013|4|<nul>|<nul>|false|true|false"_s,
                               }))
            << passe;
        EXPECT_EQ(caisses(), QStringList({
                                 u"F1|200|2011|10|2.25|true|false|false"_s,
                                 u"F1|200|2012|1|2.25|false|true|false"_s,
                                 u"F2|200|2011|11|3|true|false|false"_s,
                                 u"F2|200|2012|1|4|false|false|false"_s,
                             }))
            << passe;
    }
}

// The provident, mutual and supplementary-pension rubriques of either commons (a code in both
// counted once) are carried into January 2012 without CRDS, then get CRDS from 2012 on; other
// rubriques are left alone. Without any such rubrique nothing changes at all.
TEST_F(VariablesCommun, CrdsCarriedIntoJanuary2012) {
    variable(300, 2011, 12, u"VAR_CRDS, VAR_TCPP"_s, u"FALSE, TRUE"_s);
    variable(301, 2011, 6, u"VAR_CRDS"_s, u"FALSE"_s);
    variable(301, 2013, 1, u"VAR_CRDS"_s, u"FALSE"_s);
    variable(302, 2011, 12, u"VAR_CRDS"_s, u"FALSE"_s);
    variable(302, 2013, 1, u"VAR_CRDS"_s, u"FALSE"_s);
    caisse("F1", 301, 2011, 9, u"VARC_CRDS"_s, u"FALSE"_s);
    caisse("F1", 302, 2011, 9, u"VARC_CRDS"_s, u"FALSE"_s);

    const QStringList avant = variables(), caissesAvant = caisses();
    ASSERT_TRUE(executerEtape(u"TMajC_PAIE_CRDS2012"_s, cPaie()));
    EXPECT_EQ(variables(), avant);
    EXPECT_EQ(caisses(), caissesAvant);

    executer(cPaieCD(), {u"INSERT INTO FAMILLE_RUBRIQUE VALUES (300, 'TYPCAISSE', 'PREVOYANCE')"_s,
                         u"INSERT INTO FAMILLE_RUBRIQUE VALUES (302, 'TYPCAISSE', 'URSSAF')"_s,
                         u"INSERT INTO FAMILLE_RUBRIQUE VALUES (302, 'AUTRE', 'MUTUELLE')"_s});
    executer(cPaie(), {u"INSERT INTO FAMILLE_RUBRIQUE VALUES (301, 'TYPCAISSE', 'MUTUELLE')"_s,
                       u"INSERT INTO FAMILLE_RUBRIQUE VALUES (300, 'TYPCAISSE', 'RETRAITE_SUP')"_s});
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajC_PAIE_CRDS2012"_s, cPaie()));
        EXPECT_EQ(variables(), QStringList({
                                   u"300|2011|12|<nul>|<nul>|true|false|false"_s,
                                   u"300|2012|1|<nul>|<nul>|true|false|true"_s,
                                   u"301|2011|6|<nul>|<nul>|false|false|false"_s,
                                   u"301|2012|1|<nul>|<nul>|false|false|true"_s,
                                   u"301|2013|1|<nul>|<nul>|false|false|true"_s,
                                   u"302|2011|12|<nul>|<nul>|false|false|false"_s,
                                   u"302|2013|1|<nul>|<nul>|false|false|false"_s,
                               }))
            << passe;
        EXPECT_EQ(caisses(), QStringList({
                                 u"F1|301|2011|9|<nul>|false|false|false"_s,
                                 u"F1|301|2012|1|<nul>|false|false|true"_s,
                                 u"F1|302|2011|9|<nul>|false|false|false"_s,
                             }))
            << passe;
    }
}

class VariablesDossier : public FixtureEtapesPaieEnregistree {
protected:
    VariablesDossier() : FixtureEtapesPaieEnregistree({2010, 2011, 2012}) {}
    // Values of the given columns of VARIABLE, ordered by code, establishment, activity and period.
    QStringList variables(int millesime, const QString& colonnes) const {
        return lignes(basePaie(millesime),
                      u"SELECT VAR_CODE, ETA_CODE, VAR_PERIODE, %1 FROM VARIABLE ORDER BY VAR_CODE, "
                      "ETA_CODE, ACT_CODE, VAR_PERIODE"_s.arg(colonnes));
    }
    void variable(int millesime, const QString& colonnes, const QString& valeurs) {
        executer(basePaie(millesime), {u"INSERT INTO VARIABLE (%1) VALUES (%2)"_s.arg(colonnes, valeurs)});
    }
};

// The vintage steps act only on their own vintage (the file name's, whatever its case); one that
// reads a year from a name without one fails with the conversion error.
TEST_F(VariablesDossier, VintageSteps) {
    const QString colonnes = u"ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_NAT, VAR_FORF_SOC, VAR_TCPP"_s;
    for (int m : {2010, 2011, 2012}) {
        variable(m, colonnes, u"'E1', 0, 50, 1, 'F', TRUE, TRUE"_s);
        variable(m, colonnes, u"'E1', 0, 50, 2, 'F', FALSE, FALSE"_s);
        // Not a fixed value.
        variable(m, colonnes, u"'E1', 0, 50, 3, 'V', FALSE, FALSE"_s);
        // Another establishment.
        variable(m, colonnes, u"'E2', 0, 50, 2, 'F', FALSE, FALSE"_s);
    }
    const QString lues = u"VAR_NAT, VAR_FORF_SOC, VAR_TCPP"_s;
    const QStringList initial = variables(2010, lues);
    const QString minuscules = QFileInfo(basePaie(2010)).path() + u"/d_paie2010.mdb"_s;
    ASSERT_TRUE(QFile::rename(basePaie(2010), minuscules));
    ASSERT_TRUE(executerEtape(u"TMAJForfaitSociale2010"_s, minuscules));
    ASSERT_TRUE(QFile::rename(minuscules, basePaie(2010)));
    ASSERT_TRUE(executerEtape(u"TMAJForfaitSociale2010"_s, basePaie(2011)));
    EXPECT_EQ(variables(2010, lues), QStringList({u"50|E1|1|F|true|true"_s, u"50|E1|2|F|true|false"_s,
                                                  u"50|E1|3|V|false|false"_s, u"50|E2|2|F|false|false"_s}));
    EXPECT_EQ(variables(2011, lues), initial);

    // After 2011 the levy becomes the flat-rate levy.
    ASSERT_TRUE(executerEtape(u"TMAJSupprTCPP_D_PAIE"_s, basePaie(2011)));
    ASSERT_TRUE(executerEtape(u"TMAJSupprTCPP_D_PAIE"_s, basePaie(2012)));
    EXPECT_EQ(variables(2011, lues), initial);
    EXPECT_EQ(variables(2012, lues), QStringList({u"50|E1|1|F|true|false"_s, u"50|E1|2|F|false|false"_s,
                                                  u"50|E1|3|V|false|false"_s, u"50|E2|2|F|false|false"_s}));

    // A base whose name gives no vintage: the conversion error of the step called alone.
    const QString sansMillesime = QFileInfo(basePaie(2012)).path() + u"/D_PAIE_OLD.MDB"_s;
    ASSERT_TRUE(QFile::copy(basePaie(2012), sansMillesime));
    for (const QString& etape :
         {u"TMAJSupprTCPP_D_PAIE"_s, u"TMajcoche10emeMaintien"_s, u"TMajD_PAIE_CRDS2012"_s})
        EXPECT_THROW(executerEtapeSeule(etape, sansMillesime), EConvertError) << etape.toStdString();
}

// Variable 23 at establishment level gets the point value in each period it lacks, on the 2011
// base only; an existing period keeps its value.
TEST_F(VariablesDossier, ValeurPoint) {
    for (int m : {2011, 2012})
        executer(basePaie(m),
                 {u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_VAL_PT) VALUES ('E1', 4.85)"_s,
                  u"INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_NAT, VAR_TX_SAL) "
                  "VALUES ('E1', 0, 23, 3, 'F', 9)"_s});
    ASSERT_TRUE(executerEtape(u"TMajValeurPoint"_s, basePaie(2012)));
    EXPECT_EQ(variables(2012, u"VAR_TX_SAL"_s), QStringList({u"23|E1|3|9"_s}));
    ASSERT_TRUE(executerEtape(u"TMajValeurPoint"_s, basePaie(2011)));
    QStringList attendus;
    for (int p = 1; p <= 12; ++p)
        attendus << u"23|E1|%1|%2|F|0"_s.arg(p).arg(p == 3 ? u"9"_s : u"4.85"_s);
    EXPECT_EQ(variables(2011, u"VAR_TX_SAL, VAR_NAT, ACT_CODE"_s), attendus);
}

// The paid-leave rules by charge type of the reference rubriques, while no variable has either
// rule; then period 1's rules and element 8 spread to the later periods on the 2012 base.
TEST_F(VariablesDossier, PaidLeaveRules) {
    executer(cPaieCD(), {u"DELETE FROM RUBRIQUE"_s});
    struct Cas {
        int code;
        const char* type;
        const char* attendu; // tenth|upkeep|element 8
    };
    const Cas cas[] = {{11, "1", "true|false|100"},
                       {12, "2", "false|true|100"},
                       {13, "3", "true|true|100"},
                       {14, "4", "false|false|<nul>"},
                       {15, "", "false|false|<nul>"}};
    for (const Cas& c : cas) {
        executer(cPaieCD(),
                 {u"INSERT INTO RUBRIQUE (RUB_CODE, RUB_TYPE_CHARGE) VALUES (%1, '%2')"_s.arg(c.code).arg(
                     QLatin1String(c.type))});
        for (int m : {2011, 2012})
            variable(m, u"ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE"_s, u"'E1', 0, %1, 1"_s.arg(c.code));
    }
    // One rule already set on the 2012 base: nothing changes there.
    executer(basePaie(2012),
             {u"UPDATE VARIABLE SET VAR_REGLE_MAINTIEN = TRUE, VAR_ELT_8 = 12.5 WHERE VAR_CODE = 14"_s});
    const QString regles = u"VAR_REGLE_DIXIEME, VAR_REGLE_MAINTIEN, VAR_ELT_8"_s;
    const QStringList avant2012 = variables(2012, regles);
    ASSERT_TRUE(executerEtape(u"TMAJCocheCP"_s, basePaie(2011)));
    ASSERT_TRUE(executerEtape(u"TMAJCocheCP"_s, basePaie(2012)));
    QStringList attendus;
    for (const Cas& c : cas)
        attendus << u"%1|E1|1|%2"_s.arg(c.code).arg(QLatin1String(c.attendu));
    EXPECT_EQ(variables(2011, regles), attendus);
    EXPECT_EQ(variables(2012, regles), avant2012);

    // 2012: the rules of period 1 go to the later periods of the same variable, establishment and
    // activity, whatever those held.
    executer(basePaie(2012), {u"UPDATE VARIABLE SET VAR_REGLE_DIXIEME = TRUE WHERE VAR_CODE = 14"_s});
    for (int m : {2011, 2012}) {
        const QString colonnes =
            u"ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_REGLE_MAINTIEN, VAR_ELT_8"_s;
        variable(m, colonnes, u"'E1', 0, 14, 2, FALSE, 1"_s);
        variable(m, colonnes, u"'E1', 0, 14, 3, TRUE, NULL"_s);
        variable(m, colonnes, u"'E1', 7, 14, 2, FALSE, 1"_s);
        variable(m, colonnes, u"'E2', 0, 14, 2, FALSE, 1"_s);
    }
    const QStringList avant2011 = variables(2011, regles);
    ASSERT_TRUE(executerEtape(u"TMajcoche10emeMaintien"_s, basePaie(2011)));
    ASSERT_TRUE(executerEtape(u"TMajcoche10emeMaintien"_s, basePaie(2012)));
    EXPECT_EQ(variables(2011, regles), avant2011);
    EXPECT_EQ(lignes(basePaie(2012),
                     u"SELECT ETA_CODE, ACT_CODE, VAR_PERIODE, "_s + regles +
                         u" FROM VARIABLE WHERE VAR_CODE = 14 ORDER BY ETA_CODE, ACT_CODE, VAR_PERIODE"_s),
              QStringList({u"E1|0|1|true|true|12.5"_s, u"E1|0|2|true|true|12.5"_s, u"E1|0|3|true|true|12.5"_s,
                           u"E1|7|2|false|false|1"_s, u"E2|0|2|false|false|1"_s}));
}

// After 2011, CRDS on the variables of the provident, mutual and supplementary-pension rubriques
// (families of either commons).
TEST_F(VariablesDossier, CrdsDossier) {
    executer(cPaieCD(), {u"DELETE FROM FAMILLE_RUBRIQUE"_s,
                         u"INSERT INTO FAMILLE_RUBRIQUE VALUES (300, 'TYPCAISSE', 'PREVOYANCE')"_s,
                         u"INSERT INTO FAMILLE_RUBRIQUE VALUES (302, 'TYPCAISSE', 'URSSAF')"_s});
    executer(cPaie(), {u"DELETE FROM FAMILLE_RUBRIQUE"_s,
                       u"INSERT INTO FAMILLE_RUBRIQUE VALUES (301, 'TYPCAISSE', 'RETRAITE_SUP')"_s});
    LibererModuleInfosVariables();
    for (int m : {2011, 2012})
        for (int code : {300, 301, 302})
            for (int periode : {1, 2})
                variable(m, u"ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_CRDS"_s,
                         u"'E1', 0, %1, %2, FALSE"_s.arg(code).arg(periode));
    ASSERT_TRUE(executerEtape(u"TMajD_PAIE_CRDS2012"_s, basePaie(2011)));
    ASSERT_TRUE(executerEtape(u"TMajD_PAIE_CRDS2012"_s, basePaie(2012)));
    EXPECT_EQ(lignes(basePaie(2011), u"SELECT DISTINCT VAR_CRDS FROM VARIABLE"_s), QStringList({u"false"_s}));
    EXPECT_EQ(lignes(basePaie(2012),
                     u"SELECT VAR_CODE, COUNT(*) FROM VARIABLE WHERE VAR_CRDS = TRUE GROUP BY VAR_CODE"_s),
              QStringList({u"300|2"_s, u"301|2"_s}));
}

// Each bonus row takes its activity's employee, the empty text when the activity is gone.
TEST_F(VariablesDossier, Bonification) {
    const QString b = basePaie(2011);
    executer(b, {u"INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE) VALUES (1, 'S1')"_s,
                 u"INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE) VALUES (2, 'S''2')"_s,
                 u"INSERT INTO BONIFICATION (ACT_CODE, SAL_CODE) VALUES (1, 'X')"_s,
                 u"INSERT INTO BONIFICATION (ACT_CODE, SAL_CODE) VALUES (2, NULL)"_s,
                 u"INSERT INTO BONIFICATION (ACT_CODE, SAL_CODE) VALUES (9, 'Y')"_s});
    ASSERT_TRUE(executerEtape(u"TMajBonification"_s, b));
    EXPECT_EQ(lignes(b, u"SELECT ACT_CODE, SAL_CODE FROM BONIFICATION ORDER BY ACT_CODE"_s),
              QStringList({u"1|S1"_s, u"2|S'2"_s, u"9|"_s}));
}

// The seniority date in the establishment is written where empty, from the employee's entry date
// (the zero date without one), into the base the step is given only, even while the payroll data
// module has the next vintage open.
TEST_F(VariablesDossier, DateAncienneteEtablissement) {
    for (int m : {2011, 2012})
        executer(
            basePaie(m),
            {u"INSERT INTO SALARIE (SAL_CODE, SAL_DATE_ENT) VALUES ('S1', #2005-03-15#), ('S2', NULL)"_s,
             u"INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE) VALUES (1, 'S1')"_s,
             u"INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE) VALUES (2, 'S2')"_s,
             u"INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE, ACT_DATE_ENT_ETAB) VALUES (3, 'S1', #2010-01-04#)"_s});
    DataModuleBDDPaie().SetMillesime(2012);
    ASSERT_TRUE(DataModuleBDDPaie().OuvrirDossier(codeDossier())) << journal().toStdString();
    const QString dates = u"SELECT ACT_CODE, ACT_DATE_ENT_ETAB FROM ACTIVITE ORDER BY ACT_CODE"_s;
    const QStringList avant = lignes(basePaie(2012), dates);
    ASSERT_TRUE(executerEtape(u"TMajDateAncienneteEtablissement"_s, basePaie(2011)));
    const auto jour = [](int a, int m, int j) { return QString::number(DateEnJour(QDate(a, m, j))); };
    EXPECT_EQ(lignes(basePaie(2011), dates),
              QStringList({u"1|"_s + jour(2005, 3, 15), u"2|0"_s, u"3|"_s + jour(2010, 1, 4)}));
    EXPECT_EQ(lignes(basePaie(2012), dates), avant);
}

// The two former models of the final pay statement are deleted (found without regard to case);
// missing ones are no error. The step works on no base: here the line of the payroll commons' script.
TEST_F(VariablesDossier, SupFdpage) {
    struct Restaurer {
        QString ancien;
        ~Restaurer() { RepEtat = ancien; }
    } restaurer{RepEtat};
    RepEtat = dossier.fichier(u"Etats"_s);
    const QString rep = RepEtat + u"/paie/Solde_Tout_Compte"_s;
    ASSERT_TRUE(QDir().mkpath(rep));
    for (const char* nom : {"SOLDE_TOUT_COMPTE_DETAIL.CMT", "Solde_Tout_Compte_Detail2.cmt"}) {
        QFile f(rep + u'/' + QLatin1String(nom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajSupFdpage"_s, cPaie()));
        EXPECT_EQ(QDir(rep).entryList(QDir::Files), QStringList({u"Solde_Tout_Compte_Detail2.cmt"_s}));
    }
}

} // namespace
