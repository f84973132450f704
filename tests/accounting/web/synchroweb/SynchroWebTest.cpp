// The web synchronisations of tasks, third parties, lettering letters and bank reconciliation,
// on the accounting fixture's dossier and its web base. The dossier gets the third-party and
// reconciliation-statement tables and the statement column of its lines through the data layer,
// so that its structure knows them.
#include "accounting/entries/web/F_ProgressionRecupEcrWeb.h"
#include "accounting/entries/web/U_SynchroWeb.h"
#include "data/U_AccesMoteur.h"
#include "foundation/fenetres/F_Attente.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/support/ObservateurRapports.h"
#include "tests/support/Textes.h"

#include <gtest/gtest.h>

namespace {

class SynchroWeb : public FixtureBaseWeb {
protected:
    void creerTablesWeb() override {
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        FixtureBaseWeb::creerTablesWeb();
    }
    void web(const QString& sql) { executerSchemaWeb(sql); }
    // A local entry of a journal with its lines (code, account, letter, letter +1, reconciliation
    // date as a Jet expression, amounts).
    struct Ligne {
        int code;
        const char* compte;
        const char* lettre; // nullptr for null
        bool lettreP1;
        const char* rapp; // Jet expression
        const char* debit = "10";
        const char* credit = "0";
    };
    static void ecritureLocale(int ecrCode, const char* jnl, std::initializer_list<Ligne> lignes) {
        executerDossier(
            QStringLiteral("INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE) VALUES "
                           "(%1, 2025, 3, \"E\", \"%2\")")
                .arg(ecrCode)
                .arg(QLatin1String(jnl)));
        int ordre = 0;
        for (const Ligne& l : lignes)
            executerDossier(
                QStringLiteral("INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, "
                               "LE_LIB, LE_DEB_PIV, LE_CRE_PIV, LE_LET, LE_LETP1, LE_RAPP) VALUES (%1, %2, "
                               "%3, 5, \"%4\", \"Ligne\", %5, %6, %7, %8, %9)")
                    .arg(l.code)
                    .arg(ecrCode)
                    .arg(++ordre)
                    .arg(QLatin1String(l.compte), QLatin1String(l.debit), QLatin1String(l.credit),
                         l.lettre ? u'"' + QLatin1String(l.lettre) + u'"' : QStringLiteral("NULL"),
                         l.lettreP1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                         QLatin1String(l.rapp)));
    }
    static void historiqueLocal(int heCode, const char* jnl, int hleCode, const char* compte,
                                const char* rapp) {
        executerDossier(
            QStringLiteral("INSERT INTO HISTO_ECRITURE (HE_CODE, JNL_CODE, HE_ANNEE, HE_MOIS) VALUES (%1, "
                           "\"%2\", 2024, 3)")
                .arg(heCode)
                .arg(QLatin1String(jnl)));
        executerDossier(
            QStringLiteral("INSERT INTO HISTO_LIGNE_ECRITURE (HLE_CODE, HE_CODE, CPT_CODE, HLE_JOUR, "
                           "HLE_RAPP) VALUES (%1, %2, \"%3\", 5, %4)")
                .arg(hleCode)
                .arg(heCode)
                .arg(QLatin1String(compte), QLatin1String(rapp)));
    }
    // The dossier's exercise 1 gets a start date or loses it.
    static void definirExercice1(bool avecDebut) {
        executerDossier(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_DEB_EX1 = %1")
                .arg(avecDebut ? QStringLiteral("DATESERIAL(2024, 1, 1)") : QStringLiteral("NULL")));
        rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
    }
};

// Tasks: those that flag an unbalanced entry stay on the web, the others are added with their web
// code and entry or copied onto the local task of their code, always of category "Client"; a
// local task the web lacks is kept.
TEST_F(SynchroWeb, Taches) {
    executerDossier(S("INSERT INTO TACHE (TA_CODE, TA_SUJET, TA_NOTE, TA_TERMINE, TA_AVANCEMENT, ECR_CODE, "
                      "TA_CATEGORIE) VALUES (904, \"Ancien\", \"Note\", FALSE, 10, 5, \"Cabinet\")"));
    executerDossier(
        S("INSERT INTO TACHE (TA_CODE, TA_SUJET, TA_TERMINE, TA_CATEGORIE) VALUES (905, \"Locale\", "
          "FALSE, \"Cabinet\")"));
    web(S("INSERT INTO $.TACHE (TA_CODE, TA_SUJET, TA_NOTE, TA_TERMINE, TA_AVANCEMENT, ECR_CODE, ZUV_CODE, "
          "TA_DATE_CREATION) VALUES "
          "(901, 'Ecriture déséquilibrée', 'Cette écriture est déséquilibrée et doit être contrôlée.', 0, 0, "
          "31, 0, "
          "'2025-03-01'), "
          "(902, 'Ecriture déséquilibrée', 'Autre note', 0, 0, 32, 0, '2025-03-01'), "
          "(903, 'Relance', NULL, 1, 50, 77, 0, '2025-03-02 10:30:00'), "
          "(904, 'Nouveau', 'Note   ', 0, 10, 5, 0, NULL)"));

    SynchroniserTachesWeb();

    EXPECT_EQ(lignesDossier(
                  S("SELECT TA_CODE, TA_SUJET, TA_NOTE, TA_TERMINE, TA_AVANCEMENT, ECR_CODE, TA_CATEGORIE, "
                    "TA_DATE_CREATION FROM TACHE WHERE TA_CODE >= 900 ORDER BY TA_CODE")),
              QStringList({S("903|Relance||True|50|77|Client|02/03/2025 10:30:00"),
                           S("904|Nouveau|Note|False|10|5|Client|"), S("905|Locale||False|||Cabinet|")}));
}

// Lettering: a web letter goes to the local line only when it has none (empty or null), with its
// "+1" flag; a local letter is kept even when the web one differs; a pair already known changes
// nothing. (The web's groups are partial ones of one line.)
TEST_F(SynchroWeb, Lettrage) {
    ecritureLocale(1006, "OD",
                   {{1021, "60700000", "AB", false, "NULL"},
                    {1022, "60700000", "", false, "NULL"},
                    {1023, "60700000", nullptr, false, "NULL"},
                    {1024, "60700000", "IJ", true, "NULL"},
                    {1025, "60700000", "", false, "NULL"}});
    web(S(
        "INSERT INTO $.LIGNE_ECRITURE (ECR_CODE, LE_CODE_MDB, CPT_CODE, LE_LET, LE_LETP1, LE_LET_PARTIEL) "
        "VALUES (1, 1021, '60700000', 'CD', 1, 1), (1, 1022, '60700000', 'EF', 1, 1), (1, 1023, '60700000', "
        "'GH', 0, 1), (1, 1024, '60700000', 'IJ', 0, 1), (1, 0, '60700000', 'ZZ', 1, 1), (1, 1025, "
        "'60700000', '', 1, 1)"));
    TFormProgressionRecupEcrWeb progression;

    SynchroniserLettrageWeb(progression);

    EXPECT_EQ(
        lignesDossier(S("SELECT LE_CODE, LE_LET, LE_LETP1 FROM LIGNE_ECRITURE WHERE ECR_CODE = 1006 ORDER BY "
                        "LE_CODE")),
        QStringList({S("1021|AB|False"), S("1022|EF|True"), S("1023|GH|False"), S("1024|IJ|True"),
                     S("1025||False")}));
    EXPECT_EQ(progression.IntituleLettrage(), S("Récupération du lettrage..."));
    EXPECT_EQ(progression.MaxBarreLet(), 4);
    EXPECT_EQ(progression.PositionBarreLet(), 4);
}

// A web group's letter goes to its local lines as the dossier base holds them: each on the group's
// account, a group total on the web balanced here (its lines already lettered here counted), else
// none of its lines takes it and the refusal is logged; a partial group need not balance and its
// lines are lettered partially.
TEST_F(SynchroWeb, LettrageJugeSurLesLignesLocales) {
    ecritureLocale(1007, "OD",
                   {{1031, "C000001", "", false, "NULL", "10", "0"}, // A: balanced
                    {1032, "C000001", "", false, "NULL", "0", "10"},
                    {1033, "C000001", "", false, "NULL", "10", "0"}, // B: 11 against 10 here
                    {1034, "C000001", "", false, "NULL", "0", "11"},
                    {1035, "C000001", "", false, "NULL", "10", "0"}, // C: a line moved to F000123 here
                    {1036, "F000123", "", false, "NULL", "0", "10"},
                    {1037, "C000001", "", false, "NULL", "10", "0"},  // D: partial on the web
                    {1038, "C000001", "E", false, "NULL", "10", "0"}, // E: one line lettered here
                    {1039, "C000001", "", false, "NULL", "0", "10"}});
    web(S(
        "INSERT INTO $.LIGNE_ECRITURE (ECR_CODE, LE_CODE_MDB, CPT_CODE, LE_LET, LE_LETP1, LE_LET_PARTIEL) "
        "VALUES (1, 1031, 'C000001', 'A', 0, 0), (1, 1032, 'C000001', 'A', 0, 0), (1, 1033, 'C000001', 'B', "
        "0, 0), (1, 1034, 'C000001', 'B', 0, 0), (1, 1035, 'C000001', 'C', 0, 0), (1, 1036, 'C000001', 'C', "
        "0, 0), (1, 1037, 'C000001', 'D', 1, 1), (1, 1038, 'C000001', 'E', 0, 0), (1, 1039, 'C000001', 'E', "
        "0, 0)"));
    TFormProgressionRecupEcrWeb progression;

    SynchroniserLettrageWeb(progression);

    EXPECT_EQ(lignesDossier(S("SELECT LE_CODE, LE_LET, LE_LET_PARTIEL, LE_LETP1 FROM LIGNE_ECRITURE WHERE "
                              "ECR_CODE = 1007 ORDER BY LE_CODE")),
              QStringList({S("1031|A|False|False"), S("1032|A|False|False"), S("1033||False|False"),
                           S("1034||False|False"), S("1035||False|False"), S("1036||False|False"),
                           S("1037|D|True|True"), S("1038|E|False|False"), S("1039|E|False|False")}));
    const QString log = journal();
    EXPECT_TRUE(log.contains(
        S("Lettrage B du compte C000001 de la base web non repris : ses lignes ne sont pas soldées (écart "
          "de -1,00) !")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(
        S("Lettrage C du compte C000001 de la base web non repris : la ligne 1036 est sur le compte "
          "F000123 !")))
        << log.toStdString();
}

// Reconciliation dates: a web date goes to the local line whose date is not set (0 or null); a
// local date is kept; the history lines, keyed by the web HLE_CODE, only once exercise 1 has a
// start.
TEST_F(SynchroWeb, DatesRapprochement) {
    ecritureLocale(1005, "OD",
                   {{1011, "60700000", "", false, "NULL"},
                    {1012, "60700000", "", false, "DATESERIAL(1899, 12, 30)"},
                    {1013, "60700000", "", false, "DATESERIAL(2025, 2, 1)"},
                    {1014, "60700000", "", false, "DATESERIAL(2025, 3, 5)"},
                    {1015, "60700000", "", false, "NULL"}});
    historiqueLocal(1001, "AC", 1011, "60700000", "NULL");
    web(S("INSERT INTO $.LIGNE_ECRITURE (ECR_CODE, LE_CODE_MDB, LE_RAPP) VALUES (1, 1011, '2025-03-05'), "
          "(1, 1012, '2025-03-05'), (1, 1013, '2025-03-05'), (1, 1014, '2025-03-05'), (1, 1015, NULL), "
          "(1, 0, '2025-03-05')"));
    web(S("INSERT INTO $.HISTO_LIGNE_ECRITURE (HLE_CODE, HE_CODE, CPT_CODE, HLE_RAPP) VALUES (1011, 1, "
          "'60700000', "
          "'2025-04-01')"));
    const auto dates = [] {
        return lignesDossier(
                   S("SELECT LE_CODE, LE_RAPP FROM LIGNE_ECRITURE WHERE ECR_CODE = 1005 ORDER BY LE_CODE")) +
               lignesDossier(S("SELECT HLE_CODE, HLE_RAPP FROM HISTO_LIGNE_ECRITURE WHERE HLE_CODE = 1011"));
    };
    TFormProgressionRecupEcrWeb progression;

    definirExercice1(false);
    SynchroniserRapprochementWeb(progression);
    EXPECT_EQ(dates(), QStringList({S("1011|05/03/2025"), S("1012|05/03/2025"), S("1013|01/02/2025"),
                                    S("1014|05/03/2025"), S("1015|"), S("1011|")}));

    definirExercice1(true);
    SynchroniserRapprochementWeb(progression);
    EXPECT_EQ(dates().last(), S("1011|01/04/2025"));
    EXPECT_EQ(progression.IntituleRapp(), S("Récupération des relevés de rapprochement bancaire..."));
}

// Reconciliation statements: a web statement that the dossier lacks for its account or journal
// and date is added with its balance, and the lines reconciled on its date are tied to it by the
// dossier's mode (0 by account, 1 by journal, 2 the bank journal's counterparts and the bank
// account elsewhere), the history lines only once exercise 1 has a start. A statement the
// dossier has already and one in progress add and tie nothing.
TEST_F(SynchroWeb, RelevesParMode) {
    executerDossier(S("UPDATE JOURNAL SET JNL_CF0 = \"51200000\", JNL_TYPE = \"B\" WHERE JNL_CODE = \"BQ\""));
    executerDossier(S("INSERT INTO JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE, ARBOGED_ID) VALUES (\"RAN\", \"A "
                      "nouveaux\", 0, 0)"));
    const char* d5 = "DATESERIAL(2025, 3, 5)";
    ecritureLocale(1001, "BQ",
                   {{1001, "51200000", "", false, d5},
                    {1002, "60700000", "", false, d5},
                    {1007, "51200000", "", false, "DATESERIAL(2025, 3, 7)"}});
    ecritureLocale(1002, "OD", {{1003, "51200000", "", false, d5}});
    ecritureLocale(
        1003, "AC",
        {{1004, "51200000", "", false, d5}, {1005, "51200000", "", false, "DATESERIAL(2025, 3, 6)"}});
    ecritureLocale(1004, "RAN", {{1006, "51200000", "", false, d5}});
    historiqueLocal(1001, "AC", 1001, "51200000", d5);
    historiqueLocal(1002, "BQ", 1002, "60700000", d5);

    const struct {
        int mode;
        const char* rapp; // PAR_RAPP_BQ
        const char* code; // account or journal of the statements
        bool historique;
        const char* liees; // lines tied to the new statement
    } cas[] = {
        {0, "C", "51200000", true, "1001 1003 1004 1006 H1001"},
        {1, "J", "BQ", true, "1001 1002 H1002"},
        {2, "M", "51200000", true, "1002 1003 1004 H1001 H1002"},
        {0, "C", "51200000", false, "1001 1003 1004 1006"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.mode);
        executerDossier(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_RAPP_BQ = \"%1\"").arg(QLatin1String(c.rapp)));
        definirExercice1(c.historique);
        executerDossier(S("UPDATE LIGNE_ECRITURE SET RBQ_CODE = 0"));
        executerDossier(S("UPDATE HISTO_LIGNE_ECRITURE SET RBQ_CODE = 0"));
        executerDossier(S("DELETE * FROM RELEVE_BQ"));
        executerDossier(
            QStringLiteral("INSERT INTO RELEVE_BQ (RBQ_CODE, JNL_CPT_CODE, RBQ_DATE, RBQ_SOLDE, RBQ_ENCOURS) "
                           "VALUES (50, \"%1\", DATESERIAL(2025, 3, 6), 99, FALSE)")
                .arg(QLatin1String(c.code)));
        web(S("DELETE FROM $.RELEVE_BQ"));
        web(QStringLiteral(
                "INSERT INTO $.RELEVE_BQ (JNL_CPT_CODE, RBQ_DATE, RBQ_SOLDE, RBQ_ENCOURS) VALUES "
                "('%1', '2025-03-05', 1234.56, 0), ('%1', '2025-03-06', 98, 0), ('%1', '2025-03-07', 5, 1)")
                .arg(QLatin1String(c.code)));
        TFormProgressionRecupEcrWeb progression;

        SynchroniserRapprochementWeb(progression);

        const QStringList releves = lignesDossier(
            S("SELECT RBQ_CODE, JNL_CPT_CODE, RBQ_DATE, RBQ_SOLDE FROM RELEVE_BQ ORDER BY RBQ_CODE"));
        ASSERT_EQ(releves.size(), 2);
        EXPECT_EQ(releves[1].section(u'|', 1),
                  QStringLiteral("%1|05/03/2025|1234,56").arg(QLatin1String(c.code)));
        EXPECT_EQ(releves[0].section(u'|', 0, 0), S("50"));
        const QString nouveau = releves[1].section(u'|', 0, 0);
        QStringList liees = lignesDossier(
            QStringLiteral("SELECT LE_CODE FROM LIGNE_ECRITURE WHERE RBQ_CODE = %1 ORDER BY LE_CODE")
                .arg(nouveau));
        for (const QString& h : lignesDossier(
                 QStringLiteral(
                     "SELECT HLE_CODE FROM HISTO_LIGNE_ECRITURE WHERE RBQ_CODE = %1 ORDER BY HLE_CODE")
                     .arg(nouveau)))
            liees << u'H' + h;
        EXPECT_EQ(liees.join(u' '), QLatin1String(c.liees));
        EXPECT_EQ(lignesDossier(S("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE RBQ_CODE = 50")),
                  QStringList(S("0")));
        EXPECT_EQ(progression.MaxBarreRapp(), 2);
    }
}

// A failing read of the web base raises out of the lettering and reconciliation synchronisations
// (the integration task reports it).
TEST_F(SynchroWeb, EchecsLeves) {
    web(S("DROP TABLE $.LIGNE_ECRITURE"));
    TFormProgressionRecupEcrWeb progression;
    EXPECT_ANY_THROW(SynchroniserLettrageWeb(progression));
    EXPECT_ANY_THROW(SynchroniserRapprochementWeb(progression));
}

// Third parties: the web ones of an account are matched to the local ones of that account in the
// index order, one each; a web one left over is added (with its account, from the web chart or
// from its name, when the dossier lacks it) and counted as added only; a match that differs
// beyond final blanks is copied and counted as modified. The report heads its lines with the
// counts and shows; a second run finds nothing to report.
TEST_F(SynchroWeb, Tiers) {
    executerDossier(
        S("INSERT INTO TIERS (TIER_CODE, CPT_CODE, TIER_RS, TIER_TEL) VALUES (1, \"F000123\", \"Martin\", "
          "\"0100\")"));
    executerDossier(
        S("INSERT INTO TIERS (TIER_CODE, CPT_CODE, TIER_RS, TIER_TEL) VALUES (2, \"F000123\", \"Martin SA  "
          "\", \"0200\")"));
    web(S(
        "INSERT INTO $.COMPTE (CPT_CODE, CPT_LIB, CPT_LETTRABLE, CPT_JNL_CENTR, CPT_INTERDIT_SAISIE) VALUES "
        "('F000999', 'Fournisseur Durand', 'O', 'AC', 1)"));
    web(S("INSERT INTO $.TIERS (TIER_CODE, CPT_CODE, TIER_RS, TIER_TEL, TIER_PAYS) VALUES "
          "(11, 'F000123', 'Martin', '0101', ''), (12, 'F000123', 'Martin SA', '0200', ''), "
          "(13, 'F000123', 'Martin Bis', '0300', 'FR'), (14, 'F000999', 'Durand', '', ''), "
          "(15, 'C000777', 'Client Neuf', '', '')"));
    TAttente attente;
    ObservateurRapports rapports;

    SynchroniserTiersWeb(&attente);

    ASSERT_EQ(rapports.vus.size(), 1);
    EXPECT_EQ(rapports.vus[0].titre, S("Contrôle de la synchronisation des tiers"));
    EXPECT_EQ(rapports.vus[0].lignes,
              QStringList({S("Compte rendu de la synchronisation des tiers:"), QString(),
                           S("3 tiers ajouté(s)"), S("1 tiers modifié(s)"), QString(),
                           S("Ajout du tiers \"Client Neuf\" pour le compte \"C000777\""),
                           S("Modification du tiers \"Martin\" pour le compte \"F000123\""),
                           S("Ajout du tiers \"Martin Bis\" pour le compte \"F000123\""),
                           S("Ajout du tiers \"Durand\" pour le compte \"F000999\"")}));
    EXPECT_EQ(
        lignesDossier(S("SELECT CPT_CODE, TIER_RS, TIER_TEL, TIER_PAYS FROM TIERS ORDER BY TIER_CODE")),
        QStringList({S("F000123|Martin|0101|"), S("F000123|Martin SA|0200|"), S("C000777|Client Neuf||"),
                     S("F000123|Martin Bis|0300|FR"), S("F000999|Durand||")}));
    EXPECT_EQ(lignesDossier(
                  S("SELECT CPT_CODE, CPT_LIB, CPT_CATEG, CPT_LETTRABLE, CPT_JNL_CENTR, CPT_INTERDIT_SAISIE "
                    "FROM COMPTE WHERE CPT_CODE IN (\"C000777\", \"F000999\") ORDER BY CPT_CODE")),
              // an account made from the name alone leaves its Yes/No column at its default, never Null
              QStringList({S("C000777|Client Neuf|C|||False"), S("F000999|Fournisseur Durand|F|O|AC|True")}));
    EXPECT_EQ(attente.ValeurMax(), 5);
    EXPECT_EQ(attente.Position(), 5);

    SynchroniserTiersWeb(nullptr);
    EXPECT_EQ(rapports.vus.size(), 1);
    EXPECT_EQ(lignesDossier(S("SELECT COUNT(*) FROM TIERS")), QStringList(S("5")));
}

} // namespace
