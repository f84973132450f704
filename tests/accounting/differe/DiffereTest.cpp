// Deferred updates of the entry engine: the statement queues and their runners on the dossier base
// and on the web base, the analytic marks of the accounts, and the review marks an entry takes away.
#include "tests/accounting/entries/MoteurTest.h"
#include "tests/accounting/support/FixtureCompta.h"

#include "data/U_ZuvTable.h"

#include <QtCore/QDate>
#include <QtCore/QVariant>
#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using test::euros;
using test::jourCompta;
using test::messageEGestion;

// One entry of May 2025 with two lines (60700000 and the generated 41100000) in the dossier base.
template <class Base> class FixtureDiffere : public Base {
protected:
    // Builds on the base fixture's dossier. The two line inserts take ECR_CODE with a SELECT from
    // ECRITURE, so the generated key need not be known, but they write one line per row of that
    // table: a second entry here would receive both lines as well.
    void completerDossier(TJetStore& base) override {
        Base::completerDossier(base);
        base.executer(QStringLiteral("UPDATE COMPTE SET CPT_ANA = \"N\" WHERE CPT_CODE = \"41100000\""));
        base.executer(QStringLiteral(
            "INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, ECR_REF) VALUES (2025, 5, "
            "\"E\", \"OD\", \"R1\")"));
        base.executer(QStringLiteral(
            "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_LIB, LE_DEB_ORG, "
            "LE_CRE_ORG) SELECT ECR_CODE, 0, 12, \"60700000\", \"Achat\", 100, 0 FROM ECRITURE"));
        base.executer(QStringLiteral(
            "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_LIB, LE_DEB_ORG, "
            "LE_CRE_ORG) SELECT ECR_CODE, 1, 12, \"41100000\", \"Client\", 0, 100 FROM ECRITURE"));
    }
    // Reads back the keys the base assigned, which every test uses to aim its statements. The
    // early return matters because a fatal failure in Base::SetUp only returns from that function;
    // without it the queries would run on a dossier that was not set up.
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        ecr = Base::valeurDossier(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE")).toInt();
        le607 = Base::valeurDossier(
                    QStringLiteral("SELECT LE_CODE FROM LIGNE_ECRITURE WHERE CPT_CODE = \"60700000\""))
                    .toInt();
        le411 = Base::valeurDossier(
                    QStringLiteral("SELECT LE_CODE FROM LIGNE_ECRITURE WHERE CPT_CODE = \"41100000\""))
                    .toInt();
    }
    // Takes the text after SET, such as "PAR_ANA12345 = FALSE". The statement goes straight to the
    // base, so the module's TablePARAMETRE is refreshed afterwards for code that reads the
    // parameter through it.
    static void parametre(const QString& affectation) {
        Base::executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET ") + affectation);
        Base::rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
    }
    // The columns of the first row of a query on the dossier base, joined by "|" (UTF-8, for
    // readable failures).
    static std::string rang(const QString& sql) {
        // The emptiness test sits in the loop condition, so no row gives "" while a row of three
        // empty columns gives "||". With several columns, a missing row cannot pass for an empty
        // one.
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"), sql);
        QStringList r;
        for (int i = 0; !q->IsEmpty() && i < q->FieldCount(); ++i)
            r << q->Fields(i)->AsString();
        return r.join(u'|').toStdString();
    }
    static std::string s(const QString& t) { return t.toStdString(); }

    // Engine shared by the steps of one test. Tests that go through several cases create a local
    // TMoteurTest instead, so that queues and cached lines do not carry over from one case to the
    // next.
    TMoteurTest moteur;
    int ecr = 0, le607 = 0, le411 = 0;
};

using Differe = FixtureDiffere<FixtureDossierCompta>;
class DiffereWeb : public FixtureDiffere<FixtureBaseWeb> {
protected:
    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        // Called once the setting is off, so whatever this sends through moteurWeb already runs
        // under the same literal rules as the tests' own statements.
        FixtureDiffere<FixtureBaseWeb>::creerTablesWeb();
    }
};

// Every queue filled, nothing sent before its runner; each runner sends its own; texts are stored
// as typed, quotes included.
TEST_F(Differe, FilesEnvoyeesParLeursExecutants) {
    // Each odd character has a use: the double quotes would end a Jet literal, %1 would be
    // replaced by a later QString::arg, and * ? # are Jet pattern characters. All must come back
    // unchanged.
    const QString note = QStringLiteral("Voir la facture \"F12\" d'avril; 100 %1 *?#");
    const QString url = QStringLiteral("https://exemple.fr/doc?id=\"5\"&t=1");
    // The last argument decides whether a web statement is queued too. With false only the local
    // queue grows, which the two isEmpty checks below confirm.
    moteur.AjouterUrlEcriture(url, ecr, false);
    moteur.AjouterUrlLigneEcriture(QStringLiteral("https://exemple.fr/l"), le607, false);
    moteur.AjouterNoteEcriture(note, ecr);
    moteur.AjouterNoteLigneEcriture(QStringLiteral("Ligne \"a\""), le411);
    moteur.AjouterGEDEcriture(QStringLiteral("GED;12"), ecr, false);
    moteur.AjouterGEDLigneEcriture(QStringLiteral("GED;13"), le607, false);
    // After the entry code and the number 77 come three dates as year, month, day, then three
    // texts. They land in order in the VAL, SAI and ORG columns: 30/06/2025 with VAL", 12/05/2025
    // with SAI, 01/07/2025 with ORG.
    moteur.AjouterInfosEcriture(ecr, 77, 2025, 6, 30, 2025, 5, 12, 2025, 7, 1, QStringLiteral("VAL\""),
                                QStringLiteral("SAI"), QStringLiteral("ORG"));
    EXPECT_TRUE(moteur.ListeUpdateURLMySQL.isEmpty());
    EXPECT_TRUE(moteur.ListeUpdateGEDMySQL.isEmpty());

    const QString colonnesEcr =
        QStringLiteral("SELECT ECR_URL, ECR_NOTE, ECR_GED, ECR_COL_VAL, ECR_COL_SAI, ECR_NUM_FEC, "
                       "ECR_DATE_VAL, ECR_DATE_SAI, ECR_COL_ORG, ECR_DATE_ORG FROM ECRITURE WHERE "
                       "ECR_CODE = %1")
            .arg(ecr);
    // %1 stays open here and is filled at each use, with le607 or le411, since the two lines
    // receive different texts.
    const QString colonnesLe =
        QStringLiteral("SELECT LE_URL, LE_NOTE, LE_GED FROM LIGNE_ECRITURE WHERE LE_CODE = %1");
    // Ten empty columns joined give nine bars: the row exists and no queued statement has reached
    // it yet.
    EXPECT_EQ(rang(colonnesEcr), "|||||||||");

    // Each runner is followed by a read of the whole row, so a runner that also sent another queue
    // would show up as a column filled too early. Here only ECR_URL may change, leaving nine bars
    // after it.
    moteur.ValiderUrls();
    EXPECT_EQ(rang(colonnesEcr), s(url + QStringLiteral("|||||||||")));
    EXPECT_EQ(rang(colonnesLe.arg(le607)), "https://exemple.fr/l||");
    moteur.ValiderNotes();
    EXPECT_EQ(rang(colonnesEcr), s(url + u'|' + note + QStringLiteral("||||||||")));
    EXPECT_EQ(rang(colonnesLe.arg(le411)), "|Ligne \"a\"|");
    // Only the line's link is checked at this step; the entry's GED;12 is checked with the final
    // row below.
    moteur.ValiderLiensGED();
    EXPECT_EQ(rang(colonnesLe.arg(le607)), "https://exemple.fr/l||GED;13");
    moteur.ValiderInfosEcriture();
    // The values follow the column order of colonnesEcr, where ECR_COL_ORG comes before
    // ECR_DATE_ORG while the other two pairs are split: both texts, the number 77, then both
    // dates.
    EXPECT_EQ(
        rang(colonnesEcr),
        s(url + u'|' + note + QStringLiteral("|GED;12|VAL\"|SAI|77|30/06/2025|12/05/2025|ORG|01/07/2025")));
}

// The VAT shares of a cached line: one row per share in its table; the queue is never emptied, so
// a second run inserts every share again.
TEST_F(Differe, RepartitionTVA) {
    moteur.entete(2025, 5, QStringLiteral("OD"));
    // The cached line is given the code of a line already in the base. The shares take their
    // LE_CODE from it, which is why le607 is expected in both tables below.
    moteur.ligne("60700000", "100", "").LE_CODE = le607;
    // The first argument is the index of the cached line, not its LE_CODE. The second picks the
    // table: tedEncaissement goes to LIGNE_TVA_ENCAISSEMENT, tedDecaissement to
    // LIGNE_TVA_DECAISSEMENT.
    moteur.AjouterRepartTVA(0, tedEncaissement, QStringLiteral("OP\"1"), QStringLiteral("1"), euros("12.34"),
                            jourCompta(2025, 5, 12));
    moteur.AjouterRepartTVA(0, tedDecaissement, QStringLiteral("OP2"), QStringLiteral("2"), euros("-0.5"),
                            jourCompta(2024, 12, 31));
    // Only index 0 exists, so index 1 is refused when the share is added rather than when it is
    // written. The size of 2 checked next shows the refused call left nothing in the queue.
    EXPECT_THROW(moteur.AjouterRepartTVA(1, tedEncaissement, QString(), QString(), Monnaie(), 0),
                 std::out_of_range);
    EXPECT_EQ(moteur.ListeRepartTVA.size(), 2);
    moteur.ValiderRepartTVA();
    EXPECT_EQ(rang(QStringLiteral(
                  "SELECT LTE_OP, TVA_CODE, LTE_MT, LE_CODE, LTE_DATE_TAUX FROM LIGNE_TVA_ENCAISSEMENT")),
              s(QStringLiteral("OP\"1|1|12,34|%1|12/05/2025").arg(le607)));
    EXPECT_EQ(rang(QStringLiteral(
                  "SELECT LTD_OP, TVA_CODE, LTD_MT, LE_CODE, LTD_DATE_TAUX FROM LIGNE_TVA_DECAISSEMENT")),
              s(QStringLiteral("OP2|2|-0,5|%1|31/12/2024").arg(le607)));
    // Each table held one row after the first run and holds two after this one, so a caller
    // wanting one row per share must run a filled queue once.
    moteur.ValiderRepartTVA();
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_TVA_ENCAISSEMENT")),
              QStringLiteral("2"));
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_TVA_DECAISSEMENT")),
              QStringLiteral("2"));
}

// A failing statement raises; the statements before it stay applied and every one stays queued.
TEST_F(Differe, EchecDUneInstruction) {
    moteur.AjouterNoteEcriture(QStringLiteral("avant"), ecr);
    // Pushed straight into the queue, between two valid notes, to place a statement that is bound
    // to fail in second position.
    moteur.ListeUpdateNote << QStringLiteral("UPDATE TABLE_ABSENTE SET X = 1");
    moteur.AjouterNoteLigneEcriture(QStringLiteral("après"), le607);
    EXPECT_ANY_THROW(moteur.ValiderNotes());
    // The first note is in the base although the run raised, so the runner does not undo what it
    // has already sent.
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT ECR_NOTE FROM ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
              QStringLiteral("avant"));
    // The third statement was valid, but its column is still empty: the run stops at the first
    // failure instead of skipping it.
    EXPECT_EQ(
        valeurDossier(QStringLiteral("SELECT LE_NOTE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(le607)),
        QString());
    // The applied statement is still queued with the other two, so running the queue again would
    // send it a second time.
    EXPECT_EQ(moteur.ListeUpdateNote.size(), 3);
}

// The accounts of the lines that received analytic lines become analytic; a class 1 to 5
// account turns the dossier's PAR_ANA12345 on; a line recorded without account is resolved
// through its row.
TEST_F(Differe, ParametrageAnalytique) {
    // The map goes from line code to account, and an empty account means it must be looked up by
    // that code. An expected "" stands for CPT_ANA left NULL, and par12345 is the expected state
    // of PAR_ANA12345.
    const struct Cas {
        const char* nom;
        std::map<int, QString> lignes;
        const char* ana607;
        const char* ana411;
        bool par12345;
    } cas[] = {
        {"aucune ligne", {}, "", "N", false},
        {"charge seule", {{1, QStringLiteral("60700000")}, {2, QStringLiteral("99999999")}}, "O", "N", false},
        {"ligne sans compte", {{1, QStringLiteral("60700000")}, {le411, QString()}}, "O", "O", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The accounts start from different states, NULL and "N", so the last case shows both
        // becoming "O". Resetting them on each pass keeps a case from inheriting the marks of the
        // one before.
        executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_ANA = NULL WHERE CPT_CODE = \"60700000\""));
        executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_ANA = \"N\" WHERE CPT_CODE = \"41100000\""));
        rafraichir({&TDataModuleBDDCompta::TableCOMPTE});
        parametre(QStringLiteral("PAR_ANA12345 = FALSE"));
        TMoteurTest m;
        // The list is set by hand, which tests the update alone without recording analytic lines
        // first.
        m.ListeCompteLigneAna = c.lignes;
        m.MAJParametrageAnalytique();
        // Brings the module's table in line with the base, since PAR_ANA12345 is read through it
        // below while CPT_ANA is read by query.
        rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
        EXPECT_EQ(valeurDossier(QStringLiteral("SELECT CPT_ANA FROM COMPTE WHERE CPT_CODE = \"60700000\"")),
                  QString::fromLatin1(c.ana607));
        EXPECT_EQ(valeurDossier(QStringLiteral("SELECT CPT_ANA FROM COMPTE WHERE CPT_CODE = \"41100000\"")),
                  QString::fromLatin1(c.ana411));
        EXPECT_EQ(
            DataModuleBDDCompta().TablePARAMETRE()->FieldByName(QStringLiteral("PAR_ANA12345"))->AsBoolean(),
            c.par12345);
    }
}

// The review marks of the balance rows an entry's lines take away, by review date and line date
// (exercise 2025). Marks: BAL_REV|COL_CODE_REV|COL_CODE_SUP then the same for N+1.
TEST_F(Differe, VisasRevisionDesComptes) {
    const QString marque = QStringLiteral("O|REV|SUP|O|R1|S1");
    const QString sansN = QStringLiteral("N|||O|R1|S1");
    const QString sansNp1 = QStringLiteral("O|REV|SUP|N||");
    const QString sansRien = QStringLiteral("N|||N||");
    // Unmarked (visa "N", no supervisor) whatever its other columns: never touched.
    const QString nonMarque = QStringLiteral("N|GARDE||N|GARDE1|");
    // The values are constants; selecting them from PARAMETRE_COMPTA only sets how many rows are
    // added, one for each row of that table.
    executerDossier(QStringLiteral(
        "INSERT INTO BALANCE (CPT_CODE, CPT_CATEG) SELECT \"12000000\", \"G\" FROM PARAMETRE_COMPTA"));
    executerDossier(QStringLiteral(
        "INSERT INTO BALANCE (CPT_CODE, CPT_CATEG) SELECT \"10100000\", \"G\" FROM PARAMETRE_COMPTA"));
    // Expects exactly six fields separated by bars, in the order the constants above use. The
    // seven values go through a single arg call, so a value containing a % sequence would not be
    // expanded again.
    const auto marquer = [](const char* compte, const QString& m) {
        const QStringList v = m.split(u'|');
        executerDossier(
            QStringLiteral(
                "UPDATE BALANCE SET BAL_REV = \"%1\", COL_CODE_REV = \"%2\", COL_CODE_SUP = \"%3\", "
                "BAL_REV_NP1 = \"%4\", COL_CODE_REV_NP1 = \"%5\", COL_CODE_SUP_NP1 = \"%6\" WHERE "
                "CPT_CODE = \"%7\"")
                .arg(v[0], v[1], v[2], v[3], v[4], v[5], QString::fromLatin1(compte)));
    };
    // Reads the base itself, not the module's table. There is no test for an empty result as in
    // rang, so the account must have a balance row.
    const auto marques = [](const char* compte) {
        auto q = CreerObjetRequete(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("SELECT BAL_REV, COL_CODE_REV, COL_CODE_SUP, BAL_REV_NP1, COL_CODE_REV_NP1, "
                           "COL_CODE_SUP_NP1 FROM BALANCE WHERE CPT_CODE = \"%1\"")
                .arg(QString::fromLatin1(compte)));
        QStringList r;
        for (int i = 0; i < q->FieldCount(); ++i)
            r << q->Fields(i)->AsString();
        return r.join(u'|').toStdString();
    };
    // Three positions around the end of exercise 2025: a review reaching into N+1, one in the
    // middle of N, and one on its last day.
    const double apresFin = jourCompta(2026, 3, 31), situation = jourCompta(2025, 6, 30),
                 fin = jourCompta(2025, 12, 31);
    // Every account marked (70700000 unmarked) as the module reads them, and the review date.
    const auto preparer = [&](double revision) {
        // Puts back all marks before each case, since the previous one may have cleared some.
        for (const char* compte : {"60700000", "21540000", "12000000", "10100000"})
            marquer(compte, marque);
        marquer("70700000", nonMarque);
        // Must follow the direct updates: the module's rows would otherwise still show the marks
        // of the previous case.
        RafraichirTables({DataModuleBDDCompta().TableBALANCEBrute()});
        const QDate r = JourEnDate(revision);
        // The date is passed as three numbers through DATESERIAL, which avoids depending on the
        // day and month order of a date literal.
        parametre(QStringLiteral("PAR_REV_DATE = DATESERIAL(%1, %2, %3)")
                      .arg(r.year())
                      .arg(r.month())
                      .arg(r.day()));
    };
    // With a review in N+1, a charge of N also costs 12000000 its N+1 marks, and a balance sheet
    // account of N loses both sides. With a review inside N or on its last day, only the N marks
    // go. The unmarked 70700000 leaves 12000000 alone even though its line is in N.
    const struct Cas {
        const char* nom;
        double revision;
        const char* compte;
        int annee, mois;
        QString attendu;   // the line's account
        QString attendu12; // 12000000 (10100000 and 70700000 never change)
    } cas[] = {
        {"charge de N, révision en N+1", apresFin, "60700000", 2025, 5, sansN, sansNp1},
        {"charge de N+1 avant la révision", apresFin, "60700000", 2026, 2, sansNp1, marque},
        {"charge après la date de révision", apresFin, "60700000", 2026, 4, marque, marque},
        {"bilan de N, révision en N+1", apresFin, "21540000", 2025, 5, sansRien, marque},
        {"compte non marqué", apresFin, "70700000", 2025, 5, nonMarque, marque},
        {"situation, avant la révision", situation, "60700000", 2025, 5, sansN, marque},
        {"situation, après la révision", situation, "60700000", 2025, 8, marque, marque},
        {"exercice entier", fin, "60700000", 2025, 11, sansN, marque},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        preparer(c.revision);
        TMoteurTest m;
        m.entete(c.annee, c.mois, QStringLiteral("OD"));
        // Day 15 completes the header's year and month: 15/02/2026 falls before the review of
        // 31/03/2026 and clears marks, while 15/04/2026 falls after it and clears none.
        m.ligne(c.compte, "10", "", 15);
        m.MajVisasRevCompte();
        EXPECT_EQ(marques(c.compte), s(c.attendu));
        // When 70700000 is the case's own account it has just been checked against attendu, so the
        // check is not repeated.
        if (qstrcmp(c.compte, "70700000") != 0) {
            EXPECT_EQ(marques("70700000"), s(nonMarque));
        }
        EXPECT_EQ(marques("12000000"), s(c.attendu12));
        EXPECT_EQ(marques("10100000"), s(marque));
    }

    TMoteurTest m;
    m.entete(2025, 5, QStringLiteral("OD"));
    m.ligne("60700000", "10", "");
    m.ligne("99999999", "", "10");
    // The known account on the first line does not prevent the error: an account without a balance
    // row stops the update with this message.
    EXPECT_EQ(messageEGestion([&] { m.MajVisasRevCompte(); }),
              QStringLiteral("Compte \"99999999\" non trouvé !"));

    // Entries of several lines, an account on more than one: each account loses what any of its
    // lines takes away, whatever their order, and the data module's balance rows show what the
    // base holds for the entry's accounts. Lines: account and day.
    const auto marquesModule = [](const char* compte) {
        // Reads the same six columns as marques, but from the module's table. If the key is not
        // found the result is "", which no expected value equals, so a missing row fails the
        // comparison.
        TZuvTable* b = DataModuleBDDCompta().TableBALANCEBrute();
        QStringList r;
        if (b->FindKey({QVariant(QString::fromLatin1(compte))}, false))
            for (const char* c : {"BAL_REV", "COL_CODE_REV", "COL_CODE_SUP", "BAL_REV_NP1",
                                  "COL_CODE_REV_NP1", "COL_CODE_SUP_NP1"})
                r << b->FieldByName(QString::fromLatin1(c))->AsString();
        return r.join(u'|').toStdString();
    };
    // attendus may name accounts that are not on any line, to check side effects on them or their
    // absence. An empty refus means no message is expected.
    const struct Entree {
        const char* nom;
        double revision;
        int annee, mois;
        std::vector<std::pair<const char*, int>> lignes;
        std::vector<std::pair<const char*, QString>> attendus;
        QString refus;
    } entrees[] = {
        {"N+1, un compte avant et après la date de révision",
         jourCompta(2026, 3, 15),
         2026,
         3,
         {{"21540000", 10}, {"60700000", 20}, {"21540000", 20}, {"70700000", 1}, {"10100000", 10}},
         {{"21540000", sansNp1},
          {"60700000", marque},
          {"70700000", nonMarque},
          {"10100000", sansNp1},
          {"12000000", marque}},
         {}},
        {"N, une charge entre deux lignes de bilan",
         apresFin,
         2025,
         5,
         {{"21540000", 3}, {"60700000", 4}, {"21540000", 5}, {"60700000", 6}},
         {{"21540000", sansRien}, {"60700000", sansN}, {"12000000", sansNp1}, {"10100000", marque}},
         {}},
        {"compte inconnu : les lignes d'avant écrites",
         apresFin,
         2025,
         5,
         {{"21540000", 3}, {"60700000", 4}, {"99999999", 5}, {"10100000", 6}},
         {{"21540000", sansRien}, {"60700000", sansN}, {"12000000", sansNp1}, {"10100000", marque}},
         QStringLiteral("Compte \"99999999\" non trouvé !")},
    };
    for (const Entree& e : entrees) {
        SCOPED_TRACE(e.nom);
        preparer(e.revision);
        TMoteurTest m;
        m.entete(e.annee, e.mois, QStringLiteral("OD"));
        for (const auto& [compte, jour] : e.lignes)
            m.ligne(compte, "10", "", jour);
        // In the last case the unknown account is third: the first two lines have taken effect,
        // including the one on 12000000, while 10100000 on the fourth line keeps its marks.
        EXPECT_EQ(messageEGestion([&] { m.MajVisasRevCompte(); }), e.refus);
        for (const auto& a : e.attendus) {
            EXPECT_EQ(marques(a.first), s(a.second)) << a.first;
            // The module's table is compared only for accounts found on the entry's lines. For
            // 12000000, changed through a charge line, the test checks the base alone.
            if (std::any_of(e.lignes.begin(), e.lignes.end(),
                            [&](const auto& l) { return qstrcmp(l.first, a.first) == 0; })) {
                EXPECT_EQ(marquesModule(a.first), s(a.second)) << a.first;
            }
        }
    }
}

// With SynchroTessald the web statements go to the web base while writes are replicated there,
// on the row carrying the local code; published in the mode without replication they are queued
// and never sent.
TEST_F(DiffereWeb, FilesWeb) {
    // ECR_CODE_MDB holds the local entry code and is what ties the two rows together; the web
    // statements below must find the row through it, whatever key the web base gave it.
    executerWeb(
        QStringLiteral("INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_CODE_MDB) VALUES (2025, 5, %1)")
            .arg(ecr));
    executerWeb(QStringLiteral(
                    "INSERT INTO LIGNE_ECRITURE (LE_JOUR, CPT_CODE, LE_CODE_MDB) VALUES (12, '60700000', %1)")
                    .arg(le607));
    // Mixes a backslash with both kinds of quotes, since the two bases do not escape literals
    // alike. The same text must come back from each.
    const QString url = QStringLiteral("https://exemple.fr/a\\b?\"x\"&y='z'");
    // With true the statement is queued twice, once for each base, and a single call of the runner
    // sends both.
    moteur.AjouterUrlEcriture(url, ecr, true);
    moteur.AjouterUrlLigneEcriture(QStringLiteral("https://exemple.fr/l"), le607, true);
    moteur.AjouterGEDEcriture(QStringLiteral("GED;12"), ecr, true);
    moteur.AjouterGEDLigneEcriture(QStringLiteral("GED;13"), le607, true);
    moteur.ValiderUrls();
    moteur.ValiderLiensGED();
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT ECR_URL, ECR_GED FROM ECRITURE WHERE ECR_CODE_MDB = %1").arg(ecr)),
        url + QStringLiteral("|GED;12"));
    EXPECT_EQ(
        valeurWeb(
            QStringLiteral("SELECT LE_URL, LE_GED FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = %1").arg(le607)),
        QStringLiteral("https://exemple.fr/l|GED;13"));
    EXPECT_EQ(rang(QStringLiteral("SELECT ECR_URL, ECR_GED FROM ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
              s(url + QStringLiteral("|GED;12")));

    // From here the parameter turns replication off. A new engine is used so that the sizes of 1
    // below count only the statements added after the change.
    parametre(QStringLiteral("PAR_MODE_PUBLICATION_TESSALD = 1"));
    TMoteurTest m;
    m.AjouterUrlEcriture(QStringLiteral("autre"), ecr, true);
    m.AjouterGEDEcriture(QStringLiteral("GED;99"), ecr, true);
    EXPECT_EQ(m.ListeUpdateURLMySQL.size(), 1);
    EXPECT_EQ(m.ListeUpdateGEDMySQL.size(), 1);
    m.ValiderUrls();
    m.ValiderLiensGED();
    // The web row still holds the values of the first part, although the runners were called with
    // a statement waiting in each web queue.
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT ECR_URL, ECR_GED FROM ECRITURE WHERE ECR_CODE_MDB = %1").arg(ecr)),
        url + QStringLiteral("|GED;12"));
    // The local statements went out as usual, so the mode holds back only the web side.
    EXPECT_EQ(rang(QStringLiteral("SELECT ECR_URL, ECR_GED FROM ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
              "autre|GED;99");
}

} // namespace
