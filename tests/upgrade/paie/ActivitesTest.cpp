// Contract start dates, DSN identifiers from the previous vintage, hardship rows tied to
// activities, the web payroll's period parameters.
#include "data/U_UtilsDiversRequetes.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/securite/F_SaisieMotDePasse.h"
#include "environment/securite/U_Securite.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/DateJour.h"
#include "tests/support/FixtureEtapesPaie.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QDate>

using namespace Qt::StringLiterals;

namespace {

QString jour(int a, int m, int j) {
    return QString::number(DateEnJour(QDate(a, m, j)));
}
QString date(int a, int m, int j) {
    return u"#%1-%2-%3#"_s.arg(a).arg(m).arg(j);
}

class Activites : public FixtureEtapesPaie {
protected:
    Activites() : FixtureEtapesPaie({2015, 2016}) {}
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
        // The tests' own establishments, employees, activities and workplaces in place of the
        // generated ones.
        for (int m : {2015, 2016})
            executer(
                basePaie(m),
                {u"DELETE FROM ACTIVITE"_s, u"DELETE FROM SALARIE"_s, u"DELETE FROM LIEU_TRAVAIL"_s,
                 u"DELETE FROM ETABLISSEMENT"_s,
                 // E1 and E2 share their SIREN and NIC, E3 has another NIC.
                 u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_SIREN, ETA_NIC, ETA_ID_DSN) VALUES ('E1', '111111111', '00011', 0)"_s,
                 u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_SIREN, ETA_NIC, ETA_ID_DSN) VALUES ('E2', '111111111', '00011', 0)"_s,
                 u"INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_SIREN, ETA_NIC, ETA_ID_DSN) VALUES ('E3', '111111111', '00022', 0)"_s});
    }

    struct Activite {
        int code;
        const char* salarie;
        const char* etablissement;
        QString entree, sortie; // Jet date literals, "0" for none
        const char* motifDebut;
        const char* motifFin;
        QString contrat;
        int idDsn;
        const char* situation;
        int ancienne; // ACT_ANC_CODE
    };
    static void activites(const QString& base, std::initializer_list<Activite> l) {
        for (const Activite& a : l)
            executer(base,
                     {u"INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE, ETA_CODE, ACT_DATE_ENT, ACT_DATE_SOR, "
                      "ACT_MOTIF_DEBUT, ACT_MOTIF_FIN, ACT_DATE_DEB_CONTRAT, ACT_ANC_CODE, ACT_ID_DSN, "
                      "ACT_SITUATION_ADMIN) VALUES (%1, '%2', '%3', %4, %5, '%6', '%7', %8, %9, %10, '%11')"_s
                          .arg(a.code)
                          .arg(QLatin1String(a.salarie), QLatin1String(a.etablissement), a.entree, a.sortie,
                               QLatin1String(a.motifDebut), QLatin1String(a.motifFin), a.contrat)
                          .arg(a.ancienne)
                          .arg(a.idDsn)
                          .arg(QLatin1String(a.situation))});
    }
};

// Each case is one employee: a predecessor (odd code) and the activity that follows it (even
// code), which starts on 1 March 2016 the day after the predecessor ended.
TEST_F(Activites, DateDebutContrat) {
    const QString b = basePaie(2016), fev = date(2016, 2, 29), mars = date(2016, 3, 1);
    activites(
        b, {
               // Already set: untouched, and a reference for no one.
               {2, "S0", "E1", mars, u"0"_s, "002", "", date(2010, 1, 1), 1, "01", 0},
               // Started for reason 001 or 089: its own entry date whatever precedes it.
               {11, "S1", "E1", date(2015, 1, 5), fev, "002", "011", date(2014, 5, 1), 7, "01", 1},
               {12, "S1", "E1", mars, u"0"_s, "001", "", u"0"_s, 0, "", 0},
               {21, "S2", "E1", date(2015, 1, 5), fev, "002", "011", date(2014, 5, 1), 7, "01", 1},
               {22, "S2", "E1", mars, u"0"_s, "089", "", u"0"_s, 0, "", 0},
               // The predecessor's contract date, across establishments of the same SIREN and NIC.
               {31, "S3", "E1", date(2015, 1, 5), fev, "002", "011", date(2014, 5, 1), 7, "01", 1},
               {32, "S3", "E2", mars, u"0"_s, "002", "", u"0"_s, 0, "", 0},
               // A predecessor without contract date (not processed itself): its entry date.
               {41, "S4", "E1", date(2015, 1, 5), fev, "002", "011", u"0"_s, 7, "01", 1},
               {42, "S4", "E1", mars, u"0"_s, "002", "", u"0"_s, 0, "", 0},
               // Ended for an excluded reason, in situation "42", without DSN identifier, or in an
               // establishment of another NIC: its own entry date.
               {51, "S5", "E1", date(2015, 1, 5), fev, "002", "008", date(2014, 5, 1), 7, "01", 1},
               {52, "S5", "E1", mars, u"0"_s, "002", "", u"0"_s, 0, "", 0},
               {61, "S6", "E1", date(2015, 1, 5), fev, "002", "138", date(2014, 5, 1), 7, "01", 1},
               {62, "S6", "E1", mars, u"0"_s, "002", "", u"0"_s, 0, "", 0},
               {71, "S7", "E1", date(2015, 1, 5), fev, "002", "011", date(2014, 5, 1), 7, "42", 1},
               {72, "S7", "E1", mars, u"0"_s, "002", "", u"0"_s, 0, "", 0},
               {81, "S8", "E1", date(2015, 1, 5), fev, "002", "011", date(2014, 5, 1), 0, "01", 1},
               {82, "S8", "E1", mars, u"0"_s, "002", "", u"0"_s, 0, "", 0},
               {91, "S9", "E3", date(2015, 1, 5), fev, "002", "011", date(2014, 5, 1), 7, "01", 1},
               {92, "S9", "E1", mars, u"0"_s, "002", "", u"0"_s, 0, "", 0},
               // A chain: each one written before the next looks it up, all get the first one's entry.
               {101, "SC", "E1", date(2016, 1, 4), date(2016, 1, 31), "001", "011", u"0"_s, 5, "01", 0},
               {102, "SC", "E1", date(2016, 2, 1), fev, "002", "011", u"0"_s, 5, "01", 0},
               {103, "SC", "E1", mars, u"0"_s, "002", "", u"0"_s, 0, "", 0},
               // Entered on 1 January: the predecessor ended on 31 December in the previous vintage's base.
               {111, "SP", "E1", date(2016, 1, 1), u"0"_s, "002", "", u"0"_s, 0, "", 0},
           });
    activites(basePaie(2015), {{7, "SP", "E2", date(2015, 2, 1), date(2015, 12, 31), "002", "011",
                                date(2013, 2, 1), 3, "01", 0}});
    // Every excluded end reason: the following activity gets its own entry date.
    const char* const ruptures[] = {"010", "012", "018", "096", "134", "136"};
    QStringList attendusRuptures;
    for (int i = 0; i < 6; ++i) {
        const QByteArray salarie = "R" + QByteArray::number(i);
        activites(b, {{201 + 2 * i, salarie.constData(), "E1", date(2015, 1, 5), fev, "002", ruptures[i],
                       date(2014, 5, 1), 7, "01", 1},
                      {202 + 2 * i, salarie.constData(), "E1", mars, u"0"_s, "002", "", u"0"_s, 0, "", 0}});
        attendusRuptures << u"%1|%2"_s.arg(202 + 2 * i).arg(jour(2016, 3, 1));
    }

    ASSERT_TRUE(executerEtape(u"TMajACT_DATE_DEB_CONTRAT"_s, b)) << journal().toStdString();
    const QString propre = jour(2016, 3, 1), contratA = jour(2014, 5, 1);
    EXPECT_EQ(
        lignes(
            b,
            u"SELECT ACT_CODE, ACT_DATE_DEB_CONTRAT FROM ACTIVITE WHERE ACT_ANC_CODE = 0 ORDER BY ACT_CODE"_s),
        QStringList({u"2|"_s + jour(2010, 1, 1), u"12|"_s + propre, u"22|"_s + propre, u"32|"_s + contratA,
                     u"42|"_s + jour(2015, 1, 5), u"52|"_s + propre, u"62|"_s + propre, u"72|"_s + propre,
                     u"82|"_s + propre, u"92|"_s + propre, u"101|"_s + jour(2016, 1, 4),
                     u"102|"_s + jour(2016, 1, 4), u"103|"_s + jour(2016, 1, 4),
                     u"111|"_s + jour(2013, 2, 1)}) +
            attendusRuptures);
    // The processed activities only; the previous vintage is read, never written.
    EXPECT_EQ(
        lignes(b, u"SELECT COUNT(*) FROM ACTIVITE WHERE ACT_ANC_CODE = 1 AND ACT_DATE_DEB_CONTRAT = 0"_s),
        QStringList({u"1"_s}));
    EXPECT_EQ(lignes(basePaie(2015), u"SELECT ACT_DATE_DEB_CONTRAT FROM ACTIVITE"_s),
              QStringList({jour(2013, 2, 1)}));
}

// Without the previous vintage's file, an activity entered on 1 January gets its own entry date.
TEST_F(Activites, DateDebutContratSansMillesimePrecedent) {
    const QString b = basePaie(2015);
    activites(b, {{1, "S1", "E1", date(2015, 1, 1), u"0"_s, "002", "", u"0"_s, 0, "", 0}});
    ASSERT_TRUE(executerEtape(u"TMajACT_DATE_DEB_CONTRAT"_s, b)) << journal().toStdString();
    EXPECT_EQ(lignes(b, u"SELECT ACT_DATE_DEB_CONTRAT FROM ACTIVITE"_s), QStringList({jour(2015, 1, 1)}));
}

// The five identifiers are copied where they are 0: establishments by code, employees by code and
// birth date, activities by employee, establishment and entry date (not by code), workplaces and
// returns by their keys. The date 0 matches the date 0 only, not an empty date.
TEST_F(Activites, IdDSN) {
    const QString b = basePaie(2016), nm1 = basePaie(2015);
    executer(nm1,
             {u"UPDATE ETABLISSEMENT SET ETA_ID_DSN = 11 WHERE ETA_CODE = 'E1'"_s,
              u"UPDATE ETABLISSEMENT SET ETA_ID_DSN = 33 WHERE ETA_CODE = 'E3'"_s,
              u"INSERT INTO SALARIE (SAL_CODE, SAL_DATE_NAISS, SAL_ID_DSN) VALUES ('S1', #1980-05-04#, 21), "
              "('S2', #1980-05-04#, 22), ('S3', 0, 23), ('S4', 0, 24)"_s,
              u"INSERT INTO LIEU_TRAVAIL (LT_CODE, LT_ID_DSN) VALUES (1, 41)"_s,
              u"INSERT INTO BORDEREAUX (ETA_CODE, BDX_CODE, PREV_ID_DSN) VALUES ('E1', 'B\"1', 51)"_s});
    executer(b,
             {u"UPDATE ETABLISSEMENT SET ETA_ID_DSN = 99 WHERE ETA_CODE = 'E3'"_s,
              u"INSERT INTO SALARIE (SAL_CODE, SAL_DATE_NAISS, SAL_ID_DSN) VALUES ('S1', #1980-05-04#, 0), "
              "('S2', #1981-05-04#, 0), ('S3', 0, 0), ('S4', NULL, 0)"_s,
              u"INSERT INTO LIEU_TRAVAIL (LT_CODE, LT_ID_DSN) VALUES (1, 0), (2, 0)"_s,
              u"INSERT INTO BORDEREAUX (ETA_CODE, BDX_CODE, PREV_ID_DSN) VALUES ('E1', 'B\"1', 0)"_s});
    activites(nm1, {{7, "S1", "E1", date(2015, 2, 1), u"0"_s, "", "", u"0"_s, 31, "", 0},
                    {8, "S1", "E1", date(2015, 6, 1), u"0"_s, "", "", u"0"_s, 32, "", 0}});
    activites(b, {{1, "S1", "E1", date(2015, 2, 1), u"0"_s, "", "", u"0"_s, 0, "", 0},
                  {2, "S1", "E1", date(2015, 7, 1), u"0"_s, "", "", u"0"_s, 0, "", 0}});

    ASSERT_TRUE(executerEtape(u"TMajID_DSN"_s, b)) << journal().toStdString();
    EXPECT_EQ(lignes(b, u"SELECT ETA_CODE, ETA_ID_DSN FROM ETABLISSEMENT ORDER BY ETA_CODE"_s),
              QStringList({u"E1|11"_s, u"E2|0"_s, u"E3|99"_s}));
    EXPECT_EQ(lignes(b, u"SELECT SAL_CODE, SAL_ID_DSN FROM SALARIE ORDER BY SAL_CODE"_s),
              QStringList({u"S1|21"_s, u"S2|0"_s, u"S3|23"_s, u"S4|0"_s}));
    EXPECT_EQ(lignes(b, u"SELECT ACT_CODE, ACT_ID_DSN FROM ACTIVITE ORDER BY ACT_CODE"_s),
              QStringList({u"1|31"_s, u"2|0"_s}));
    EXPECT_EQ(lignes(b, u"SELECT LT_CODE, LT_ID_DSN FROM LIEU_TRAVAIL ORDER BY LT_CODE"_s),
              QStringList({u"1|41"_s, u"2|0"_s}));
    EXPECT_EQ(lignes(b, u"SELECT PREV_ID_DSN FROM BORDEREAUX"_s), QStringList({u"51"_s}));

    // Without a previous vintage's file (none before 2015), nothing changes.
    const QString identifiants = u"SELECT ETA_CODE, ETA_ID_DSN FROM ETABLISSEMENT ORDER BY ETA_CODE"_s;
    const QStringList avant = lignes(nm1, identifiants);
    ASSERT_TRUE(executerEtape(u"TMajID_DSN"_s, nm1));
    EXPECT_EQ(lignes(nm1, identifiants), avant);
}

// The row entered for an employee goes to the employee's activity, a second activity gets a row
// of its own; each row is dated from the later of its activity's entry and 1 January of the
// base's vintage to its exit (0 without). A second run changes nothing.
TEST_F(Activites, Penibilite) {
    const QString b = basePaie(2016);
    activites(b, {{1, "S1", "E1", date(2015, 6, 1), u"0"_s, "", "", u"0"_s, 0, "", 0},
                  {3, "S3", "E1", date(2014, 1, 1), u"0"_s, "", "", u"0"_s, 0, "", 0},
                  {4, "S3", "E1", date(2016, 5, 2), date(2016, 6, 30), "", "", u"0"_s, 0, "", 0}});
    executer(
        b,
        {u"INSERT INTO PENIBILITE (PEN_CODE, PEN_LIBELLE, TMP_SAL_CODE, ACT_CODE) VALUES ('P1', 'Bruit', 'S1', 0)"_s,
         u"INSERT INTO PENIBILITE (PEN_CODE, PEN_LIBELLE, TMP_SAL_CODE, ACT_CODE) VALUES ('P2', 'Nuit \"n\"', 'S3', 0)"_s,
         // No activity: stays as entered.
         u"INSERT INTO PENIBILITE (PEN_CODE, PEN_LIBELLE, TMP_SAL_CODE, ACT_CODE) VALUES ('P1', 'Bruit', 'S9', 0)"_s});
    const QStringList attendus = {
        u"P1|Bruit|S1|1|"_s + jour(2016, 1, 1) + u"|0"_s,
        u"P1|Bruit|S9|0|<nul>|<nul>"_s,
        u"P2|Nuit \"n\"|S3|3|"_s + jour(2016, 1, 1) + u"|0"_s,
        u"P2|Nuit \"n\"|S3|4|"_s + jour(2016, 5, 2) + u"|"_s + jour(2016, 6, 30),
    };
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajPenibilite"_s, b)) << journal().toStdString();
        EXPECT_EQ(
            lignes(b,
                   u"SELECT PEN_CODE, PEN_LIBELLE, TMP_SAL_CODE, ACT_CODE, PEN_DATE_DEBUT, PEN_DATE_FIN FROM "
                   "PENIBILITE ORDER BY PEN_CODE, TMP_SAL_CODE, ACT_CODE"_s),
            attendus)
            << passe;
    }
}

// The active codes of the commons, then of the dossier, that the web payroll's list lacks; a code
// active in both is added once, inactive ones never.
TEST_F(Activites, MotifAbsTolvi) {
    const QString b = basePaie(2016);
    executer(cPaie(), {u"INSERT INTO PARAM_PERIODE (PAP_CODE, PAP_ACTIF) VALUES ('A', TRUE)"_s,
                       u"INSERT INTO PARAM_PERIODE (PAP_CODE, PAP_ACTIF) VALUES ('B', FALSE)"_s,
                       u"INSERT INTO PARAM_PERIODE (PAP_CODE, PAP_ACTIF) VALUES ('C', TRUE)"_s});
    executer(b, {u"INSERT INTO PARAM_PERIODE (PAP_CODE, PAP_ACTIF) VALUES ('C', TRUE)"_s,
                 u"INSERT INTO PARAM_PERIODE (PAP_CODE, PAP_ACTIF) VALUES ('D', TRUE)"_s,
                 u"INSERT INTO PARAM_PERIODE (PAP_CODE, PAP_ACTIF) VALUES ('E', FALSE)"_s,
                 u"INSERT INTO PARAM_PERIODE_TOLVI VALUES ('D')"_s});
    for (int passe = 0; passe < 2; ++passe) {
        ASSERT_TRUE(executerEtape(u"TMajMotifAbsTolvi"_s, b)) << journal().toStdString();
        EXPECT_EQ(lignes(b, u"SELECT PAP_CODE FROM PARAM_PERIODE_TOLVI ORDER BY PAP_CODE"_s),
                  QStringList({u"A"_s, u"C"_s, u"D"_s}))
            << passe;
    }
}

// A dossier connection refused (the dossier's password not given) ends the step with its own
// text, before anything is written.
TEST_F(Activites, MotifAbsTolviConnexionRefusee) {
    const QString b = basePaie(2016);
    executer(cPaie(), {u"INSERT INTO PARAM_PERIODE (PAP_CODE, PAP_ACTIF) VALUES ('A', TRUE)"_s});
    ExecuterSQL(u"DB_C_COMMUN"_s, u"UPDATE DOSSIER SET DOS_MDP = \"%1\" WHERE DOS_CODE = \"%2\""_s.arg(
                                      CrypterMotDePasse(u"SECRET"_s, CleMotDePasse()), codeDossier()));
    OublierMotsDePasseDossiers();
    const TSaisieMotDePasse precedente =
        DefinirSaisieMotDePasse([](const QString&, const QString&, QString&) { return false; });
    QString message;
    try {
        executerEtape(u"TMajMotifAbsTolvi"_s, b);
    } catch (const EGestion& e) {
        message = e.Message();
    }
    DefinirSaisieMotDePasse(precedente);
    EXPECT_EQ(message,
              u"TMajMotifAbsTolvi.Execute() : Erreur de connexion à la base dossier \"%1\""_s.arg(b));
    EXPECT_TRUE(lignes(b, u"SELECT PAP_CODE FROM PARAM_PERIODE_TOLVI"_s).isEmpty());
}

} // namespace
