// Public holidays of the firm's commons and of a dossier, DUCS labels, item 2561 of the pay plans,
// the 2019 retirement fund lines and variable 7951.
#include "foundation/texte/U_ZuvException.h"
#include "payroll/D_BDDPaie.h"
#include "payroll/U_EnregistrementPaie.h"
#include "tests/support/Dossiers.h"
#include "tests/support/FixtureEtapesPaie.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace {

class ListesPaie : public FixtureEtapesPaie {
protected:
    ListesPaie() : FixtureEtapesPaie({2018, 2019}) {}
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
    }
    static QString jourFerie(int annee, int mois, int jour, bool actif) {
        return u"INSERT INTO JOUR_FERIE (JF_ANNEE, JF_MOIS, JF_JOUR, JF_ACTIF) VALUES (%1, %2, %3, %4)"_s
            .arg(annee)
            .arg(mois)
            .arg(jour)
            .arg(actif ? u"TRUE"_s : u"FALSE"_s);
    }
    static QStringList joursFeries(const QString& base) {
        return lignes(
            base, u"SELECT JF_ANNEE, JF_MOIS, JF_JOUR FROM JOUR_FERIE ORDER BY JF_ANNEE, JF_MOIS, JF_JOUR"_s);
    }
    QStringList libellesDucs() const {
        return lignes(
            cPaie(),
            u"SELECT TB_CODE, LD_CODE, LD_LIB, LD_FORMAT, LD_PLAF, LD_DEPLAF, LD_VERSION_CAISSE FROM "
            "LIBELLE_DUCS ORDER BY TB_CODE, LD_CODE"_s);
    }
};

// The firm's active holidays that the reference holds every year go, whatever their own year;
// inactive ones, and days the reference holds only dated, stay.
TEST_F(ListesPaie, NettoyageJFPerso) {
    executer(cPaieCD(), {u"DELETE FROM JOUR_FERIE"_s,
                         u"INSERT INTO JOUR_FERIE (JF_ANNEE, JF_MOIS, JF_JOUR) VALUES (0, 5, 1)"_s,
                         u"INSERT INTO JOUR_FERIE (JF_ANNEE, JF_MOIS, JF_JOUR) VALUES (2016, 3, 28)"_s});
    executer(cPaie(), {u"DELETE FROM JOUR_FERIE"_s, jourFerie(2016, 5, 1, true), jourFerie(2017, 5, 1, false),
                       jourFerie(0, 5, 1, true), jourFerie(2016, 3, 28, true), jourFerie(0, 7, 14, true)});
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TNettoyageJFPerso"_s, cPaie())) << journal().toStdString();
        EXPECT_EQ(joursFeries(cPaie()), QStringList({u"0|7|14"_s, u"2016|3|28"_s, u"2017|5|1"_s})) << passe;
    }
}

// Dated holidays on Easter Monday, Ascension Thursday or Whit Monday of their own year go; the same
// day of another year and every-year rows stay.
TEST_F(ListesPaie, NettoyageJFDossier) {
    const QString b = basePaie(2019);
    executer(b, {u"DELETE FROM JOUR_FERIE"_s, jourFerie(2017, 4, 17, true), jourFerie(2018, 4, 17, true),
                 jourFerie(0, 4, 17, true), jourFerie(2017, 5, 25, false), jourFerie(2017, 6, 5, true),
                 jourFerie(2017, 5, 1, true)});
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TNettoyageJFDossier"_s, b)) << journal().toStdString();
        EXPECT_EQ(joursFeries(b), QStringList({u"0|4|17"_s, u"2017|5|1"_s, u"2018|4|17"_s})) << passe;
    }
    // A day that is no date of its year ends the step with the conversion error (called alone: an
    // upgrade logs the message and goes on).
    executer(b, {jourFerie(2017, 2, 30, true)});
    EXPECT_THROW(executerEtapeSeule(u"TNettoyageJFDossier"_s, b), EConvertError);
}

// The URSSAF and ASSEDIC labels are those of the reference, texts and flags as they are there;
// other fund types are not touched. A reload that fails leaves the former labels.
TEST_F(ListesPaie, LibelleDUCS) {
    executer(
        cPaieCD(),
        {u"DELETE FROM LIBELLE_DUCS"_s,
         u"INSERT INTO LIBELLE_DUCS VALUES ('URSSAF', 'U1', 'Réduction \"Fillon\"', '9.99', TRUE, FALSE, 3)"_s,
         u"INSERT INTO LIBELLE_DUCS VALUES ('ASSEDIC', 'A1', 'Chômage', 'X', FALSE, TRUE, 4)"_s,
         u"INSERT INTO LIBELLE_DUCS VALUES ('AGIRC', 'G1', 'Cadres', 'X', FALSE, FALSE, 5)"_s});
    executer(cPaie(), {u"DELETE FROM LIBELLE_DUCS"_s,
                       u"INSERT INTO LIBELLE_DUCS VALUES ('URSSAF', 'OLD', 'Ancien', 'X', FALSE, FALSE, 1)"_s,
                       u"INSERT INTO LIBELLE_DUCS VALUES ('AGIRC', 'G9', 'Propre', 'X', TRUE, TRUE, 1)"_s});
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajLibelleDUCS"_s, cPaie())) << journal().toStdString();
        EXPECT_EQ(libellesDucs(),
                  QStringList({u"AGIRC|G9|Propre|X|true|true|1"_s, u"ASSEDIC|A1|Chômage|X|false|true|4"_s,
                               u"URSSAF|U1|Réduction \"Fillon\"|9.99|true|false|3"_s}))
            << passe;
    }

    // The firm's table now refuses the reference's new label "U2": the labels reloaded before it
    // go back too.
    const QStringList avant = libellesDucs();
    executer(cPaieCD(),
             {u"INSERT INTO LIBELLE_DUCS VALUES ('URSSAF', 'U2', 'Nouveau', 'X', FALSE, FALSE, 6)"_s});
    ASSERT_EQ(test::erreurSQLite(cPaie(),
                                 "CREATE TRIGGER refus BEFORE INSERT ON LIBELLE_DUCS WHEN NEW.LD_CODE = 'U2' "
                                 "BEGIN SELECT RAISE(ABORT, 'refus'); END"),
              QString());
    ASSERT_EQ(libellesDucs(), avant);
    EXPECT_ANY_THROW(executerEtape(u"TMajLibelleDUCS"_s, cPaie()));
    EXPECT_EQ(libellesDucs(), avant);
}

// Item 2561 is added once to each plan that lacks it.
TEST_F(ListesPaie, VareskPerso) {
    executer(cPaie(), {u"DELETE FROM LIGNE_PLAN_PAIE"_s, u"DELETE FROM PLAN_PAIE"_s,
                       u"INSERT INTO PLAN_PAIE (PP_CODE) VALUES ('P1')"_s,
                       u"INSERT INTO PLAN_PAIE (PP_CODE) VALUES ('P\"')"_s,
                       u"INSERT INTO LIGNE_PLAN_PAIE (PP_CODE, RUB_CODE) VALUES ('P1', 100)"_s,
                       u"INSERT INTO LIGNE_PLAN_PAIE (PP_CODE, RUB_CODE) VALUES ('P1', 2561)"_s});
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajVareskPerso"_s, cPaie())) << journal().toStdString();
        EXPECT_EQ(
            lignes(cPaie(), u"SELECT PP_CODE, RUB_CODE FROM LIGNE_PLAN_PAIE ORDER BY PP_CODE, RUB_CODE"_s),
            QStringList({u"P\"|2561"_s, u"P1|100"_s, u"P1|2561"_s}))
            << passe;
    }
}

class FussionAA : public ListesPaie {
protected:
    void SetUp() override {
        // The payroll data module opens a dossier's vintage through the hooks payroll registers.
        EnregistrerPaie();
        ListesPaie::SetUp();
        base = basePaie(2019);
        // The general retirement items of the reference: 7001 to 7003.
        executer(
            cPaieCD(),
            {u"DELETE FROM LIGNE_CAISSE"_s,
             u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, LD_CODE) VALUES ('#RET_GEN', 7001, 'CEG')"_s,
             u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, LD_CODE) VALUES ('#RET_GEN', 7002, 'CET')"_s,
             u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, LD_CODE) VALUES ('#RET_GEN', 7003, 'COT_SUP')"_s,
             u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, LD_CODE) VALUES ('#RET_GEN', 7004, 'AUTRE')"_s,
             u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, LD_CODE) VALUES ('#RET_AUT', 7005, 'CEG')"_s});
        executer(base, {u"DELETE FROM ETABLISSEMENT"_s, u"DELETE FROM ACTIVITE"_s, u"DELETE FROM VARIABLE"_s,
                        u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_AVANC) VALUES ('E1', 'NNNNNNNNNNNN')"_s,
                        u"INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE, ETA_CODE) VALUES (901, 'S1', 'E1')"_s});
        // E1's lines name its fund type, E2's its return; E3 has two "R" returns, E4's one "R"
        // return is of another fund type; E1's "U" return does not count.
        const auto ligne = [](const char* eta, int rub, const char* bdx, const char* tb) {
            return u"INSERT INTO LIGNE_CAISSE (ETA_CODE, RUB_CODE, BDX_CODE, TB_CODE) VALUES ('%1', %2, '%3', '%4')"_s
                .arg(QLatin1String(eta), QString::number(rub), QLatin1String(bdx), QLatin1String(tb));
        };
        const auto retour = [](const char* eta, const char* bdx, const char* type, const char* tb) {
            return u"INSERT INTO BORDEREAUX (ETA_CODE, BDX_CODE, BDX_TYPE, TB_CODE) VALUES ('%1', '%2', '%3', '%4')"_s
                .arg(QLatin1String(eta), QLatin1String(bdx), QLatin1String(type), QLatin1String(tb));
        };
        executer(base,
                 {ligne("E1", 10, "R1", "AGIRC"), ligne("E1", 7002, "R1", "AGIRC"), ligne("E2", 20, "R2", ""),
                  ligne("E3", 30, "R3", "ARRCO"), ligne("E4", 40, "R4", "ARRCO"),
                  retour("E1", "R1", "R", "AGIRC"), retour("E1", "U1", "U", "URSSAF"),
                  retour("E2", "R2", "R", "AUTRE"), retour("E3", "R3", "R", "ARRCO"),
                  retour("E3", "R3B", "R", "ARRCO"), retour("E4", "R4", "R", "AGIRC")});
    }
    QStringList lignesCaisse() const {
        return lignes(
            base,
            u"SELECT ETA_CODE, RUB_CODE, BDX_CODE, TB_CODE FROM LIGNE_CAISSE ORDER BY ETA_CODE, RUB_CODE"_s);
    }
    static QString variable(const char* eta, int act, int code, const char* tauxSal, const char* tauxPat) {
        return u"INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_TX_SAL, VAR_TX_PAT) "
               u"VALUES ('%1', %2, %3, 1, "
               "%4, %5)"_s.arg(QLatin1String(eta), QString::number(act), QString::number(code),
                               QLatin1String(tauxSal), QLatin1String(tauxPat));
    }
    QString base;
};

// Without the 2018 base beside it, nothing at all.
TEST_F(FussionAA, SansBase2018) {
    ASSERT_TRUE(QFile::remove(basePaie(2018)));
    executer(base, {variable("E1", 901, 4400, "1", "2")});
    const QStringList avant = lignesCaisse();
    ASSERT_TRUE(executerEtape(u"TMajFussionAA"_s, base)) << journal().toStdString();
    EXPECT_EQ(lignesCaisse(), avant);
    EXPECT_EQ(lignes(base, u"SELECT COUNT(*) FROM VARIABLE WHERE VAR_CODE = 7951"_s), QStringList({u"0"_s}));
}

// The items go to E1 (fund type) and E2 (return), once; E3 and E4 get none. A second run adds
// nothing. The 2018 base is found without regard to case.
TEST_F(FussionAA, LignesCaisse) {
    ASSERT_TRUE(QFile::rename(basePaie(2018), QFileInfo(basePaie(2018)).path() + u"/d_paie2018.mdb"_s));
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajFussionAA"_s, base)) << journal().toStdString();
        EXPECT_EQ(lignesCaisse(),
                  QStringList({u"E1|10|R1|AGIRC"_s, u"E1|7001|R1|AGIRC"_s, u"E1|7002|R1|AGIRC"_s,
                               u"E1|7003|R1|AGIRC"_s, u"E2|20|R2|"_s, u"E2|7001|R2|"_s, u"E2|7002|R2|"_s,
                               u"E2|7003|R2|"_s, u"E3|30|R3|ARRCO"_s, u"E4|40|R4|ARRCO"_s}))
            << passe;
    }
}

// Variable 7951 of the first 4400-series variable's activity, when its rates differ (to the fourth
// decimal) from those of the 4300-series variable of the same establishment and activity or when
// there is none; the establishment of the activity when the variable has none (the writer
// refuses an unknown one). Only while the payroll data module has this base open.
TEST_F(FussionAA, Variable7951) {
    struct Cas {
        const char* nom;
        QStringList variables;
        int millesimeOuvert;
        bool ecrite;
    };
    const Cas cas[] = {
        {"taux égaux",
         {variable("E1", 901, 4400, "1.5", "2.25"), variable("E1", 901, 4300, "1.50001", "2.25"),
          variable("E1", 902, 4401, "9", "9")},
         2019,
         false},
        {"taux patronal différent",
         {variable("E1", 901, 4400, "1.5", "2.25"), variable("E1", 901, 4300, "1.5", "2.3")},
         2019,
         true},
        {"sans établissement",
         {variable("", 901, 4403, "1.5", "2.25"), variable("", 901, 4333, "1.6", "2.25")},
         2019,
         true},
        {"sans variable 4300",
         {variable("E1", 901, 4400, "1.5", "2.25"), variable("E1", 902, 4300, "1.5", "2.25")},
         2019,
         true},
        {"autre millésime ouvert", {variable("E1", 901, 4400, "1.5", "2.25")}, 2018, false},
    };
    for (const Cas& c : cas) {
        DataModuleBDDPaie().FermerDossier();
        executer(base, {u"DELETE FROM VARIABLE"_s});
        for (const QString& v : c.variables)
            executer(base, {v});
        DataModuleBDDPaie().SetMillesime(c.millesimeOuvert);
        ASSERT_TRUE(DataModuleBDDPaie().OuvrirDossier(codeDossier())) << journal().toStdString();
        const QString refus = u"la variable 7951 n'est pas écrite"_s;
        const qsizetype refusAvant = journal().count(refus);
        ASSERT_TRUE(executerEtape(u"TMajFussionAA"_s, base)) << c.nom << journal().toStdString();
        const QStringList ecrites = lignes(
            base, u"SELECT DISTINCT ETA_CODE, ACT_CODE, VAR_NAT FROM VARIABLE WHERE VAR_CODE = 7951"_s);
        // An activity's variable is stored without establishment.
        EXPECT_EQ(ecrites, c.ecrite ? QStringList({u"|901|F"_s}) : QStringList()) << c.nom;
        EXPECT_EQ(journal().count(refus) - refusAvant, c.millesimeOuvert != 2019 ? 1 : 0) << c.nom;
    }
}

} // namespace
