// The entry checks on the accounting fixture's dossier: exercise 2025, final edition 31/01/2025,
// journal BQB locked up to 31/03/2025, AC purchases, VT sales, BQ treasury, OD other.
#include "MoteurTest.h"
#include "tests/accounting/support/FixtureCompta.h"

#include "environment/gestion/U_TypesGestion.h"

#include <gtest/gtest.h>

namespace {

using test::jourCompta;

// The end of N+1 is a plain date rule.
TEST(FinExerciceNp1, FinDeFevrier) {
    // The rule keeps the end of the month, not the day number: 28/02/2023 gives 29/02/2024, and
    // 29/02/2024 gives 28/02/2025. Adding a year to the date would get the first of these wrong.
    const struct {
        QDate fin, attendue;
    } cas[] = {{{2024, 2, 29}, {2025, 2, 28}},
               {{2023, 2, 28}, {2024, 2, 29}},
               {{2025, 2, 28}, {2026, 2, 28}},
               {{2025, 12, 31}, {2026, 12, 31}},
               {{2025, 6, 30}, {2026, 6, 30}}};
    for (const auto& c : cas)
        EXPECT_EQ(JourEnDate(FinExerciceNp1(DateEnJour(c.fin))), c.attendue)
            << c.fin.toString().toStdString();
    // Zero stands for no date and must stay zero, not become a day one year later.
    EXPECT_EQ(FinExerciceNp1(0), 0);
}

// Gives the tests a shared engine whose refusals are recorded in order. A test can then check both
// the code returned and whether the error method was called at all.
class Controles : public FixtureDossierCompta {
protected:
    // Codes handed to the error method, left as they are.
    void SetUp() override {
        FixtureDossierCompta::SetUp();
        // The recorder does not change the code, so the engine keeps its refusal. Setting a method
        // also replaces the default one, which would open a dialog.
        moteur.SetMethodeErreurEcriture([this](TErreurEcriture& e) { vus.push_back(e); });
    }
    TMoteurTest moteur;
    std::vector<TErreurEcriture> vus;
};

// First hit wins, in the order: no such date, locked journal, before the exercise, final edition,
// after N+1, in N+1.
TEST_F(Controles, RegleDesDates) {
    // Rows are paired to show the order and the bounds. 15/12/2024 breaks two rules on BQB and the
    // lock wins, while on AC the same date is before the exercise. Both limits are inclusive:
    // 31/03 is locked and 01/04 is not, 31/01 is closed and 01/02 is open. An empty journal name
    // skips the lock but not the other rules, and edition set to false lifts the final edition.
    const struct {
        int j, m, a;
        const char* journal;
        bool edition;
        TErreurEcriture attendu;
    } cas[] = {
        {30, 2, 2025, "BQB", true, eeDateIncorrecte},
        {0, 5, 2025, "", true, eeDateIncorrecte},
        {15, 12, 2024, "BQB", true, eeJournalBloque},
        {31, 3, 2025, "BQB", true, eeJournalBloque},
        {1, 4, 2025, "BQB", true, eeOk},
        {15, 12, 2024, "AC", true, eeInfDateDebEx},
        {15, 1, 2025, "AC", true, eeInfDateEdDef},
        {31, 1, 2025, "", true, eeInfDateEdDef},
        {15, 1, 2025, "AC", false, eeOk},
        {1, 2, 2025, "AC", true, eeOk},
        {1, 1, 2027, "AC", true, eeSupNp1},
        {31, 12, 2026, "AC", true, eeSupN},
        {1, 1, 2026, "", true, eeSupN},
        {31, 12, 2025, "AC", true, eeOk},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ControleDateEcriture(c.j, c.m, c.a, c.edition, QString::fromLatin1(c.journal)), c.attendu)
            << c.j << "/" << c.m << "/" << c.a << " " << c.journal;
    // An unknown journal raises instead of giving a code. The date is valid, so the journal is the
    // sole cause.
    EXPECT_EQ(test::messageEGestion([] { ControleDateEcriture(1, 5, 2025, true, QStringLiteral("ZZ")); }),
              QStringLiteral("Journal \"ZZ\" non trouvé !"));
}

// The engine's date check records the N+1 warning and never goes to the error method; without
// checks it answers 0.
TEST_F(Controles, ControlerDate) {
    EXPECT_EQ(moteur.ControlerDate(15, 3, 2025, QStringLiteral("AC")), eeOk);
    EXPECT_FALSE(moteur.AvertissementNp1Donne());
    // The N+1 code is returned to the caller and the warning is noted in the engine, but the
    // recorder stays empty: it is up to the caller to ask the question.
    EXPECT_EQ(moteur.ControlerDate(15, 3, 2026, QStringLiteral("AC")), eeSupN);
    EXPECT_TRUE(moteur.AvertissementNp1Donne());
    EXPECT_TRUE(vus.empty());
    moteur.SetControles(false);
    // This date does not exist and its journal has a lock, yet with the checks off neither is
    // looked at.
    EXPECT_EQ(moteur.ControlerDate(30, 2, 2025, QStringLiteral("BQB")), eeOk);
}

// Journal natures against the account kind: by letter and by 41/40, except codes 4 and 6 (letter
// only); collective and unknown accounts first.
TEST_F(Controles, ControlerLigneParNatureDeJournal) {
    // Each case is a single line with one side filled. The contrasts matter: on AC a debit is
    // refused for F000123 but passes for 40100000, and on VT a credit is refused for C000001 but
    // passes for 41100000, because those two rules look at the letter alone. On BQ both forms are
    // refused. OD has no rule of this kind.
    const struct {
        const char* journal;
        const char* compte;
        const char* debit;
        const char* credit;
        TErreurEcriture attendu;
    } cas[] = {
        {"AC", "41100000", "100", "", eeJnlACptC},
        {"AC", "C000001", "", "100", eeJnlACptC},
        {"AC", "F000123", "100", "", eeJnlAFournCre0},
        {"AC", "F000123", "", "100", eeOk},
        {"AC", "40100000", "100", "", eeOk},
        {"AC", "60700000", "100", "", eeOk},
        {"VT", "F000123", "", "100", eeJnlVCptF},
        {"VT", "40100000", "100", "", eeJnlVCptF},
        {"VT", "C000001", "", "100", eeJnlVCltDeb0},
        {"VT", "C000001", "100", "", eeOk},
        {"VT", "41100000", "", "100", eeOk},
        {"BQ", "C000001", "100", "", eeJnlTCltCre0},
        {"BQ", "41100000", "100", "", eeJnlTCltCre0},
        {"BQ", "C000001", "", "100", eeOk},
        {"BQ", "F000123", "", "100", eeJnlTFournDeb0},
        {"BQ", "40100000", "", "100", eeJnlTFournDeb0},
        {"BQ", "F000123", "100", "", eeOk},
        {"OD", "C000001", "", "100", eeOk},
        {"AC", "401", "100", "", eeColInterdit},
        {"AC", "99999999", "100", "", eeCptCodeNonTrouve},
    };
    for (const auto& c : cas) {
        // The engine and its recorder serve the whole table, so codes from the previous case must
        // be dropped before counting.
        vus.clear();
        // May 2025 lies after both the final edition and the lock, and inside the exercise, so no
        // date rule can hide the account rule under test.
        moteur.entete(2025, 5, QString::fromLatin1(c.journal));
        const TErreurEcriture r = moteur.ControlerLigne(TMoteurTest::ligneSeule(c.compte, c.debit, c.credit));
        EXPECT_EQ(r, c.attendu) << c.journal << " " << c.compte;
        // A refusal has been through the error method; an acceptance has not.
        EXPECT_EQ(vus.size(), c.attendu == eeOk ? 0u : 1u) << c.journal << " " << c.compte;
    }
}

// The line's date in the entry's period with its journal; the N+1 question is never asked for a
// line; a missing journal raises.
TEST_F(Controles, ControlerLigneDateEtJournal) {
    moteur.entete(2025, 3, QStringLiteral("BQB"));
    // March 2025 falls entirely within the lock on BQB, so the refusal does not depend on the
    // line's day.
    EXPECT_EQ(moteur.ControlerLigne(TMoteurTest::ligneSeule("51200000", "10", "")), eeJournalBloque);
    moteur.entete(2026, 3, QStringLiteral("OD"));
    // The date is in N+1, but the line is accepted and the engine just remembers the warning.
    // ControlerDate returns eeSupN in the same situation.
    EXPECT_EQ(moteur.ControlerLigne(TMoteurTest::ligneSeule("51200000", "10", "")), eeOk);
    EXPECT_TRUE(moteur.AvertissementNp1Donne());
    moteur.entete(2025, 5, QStringLiteral("ZZ"));
    EXPECT_EQ(
        test::messageEGestion([&] { moteur.ControlerLigne(TMoteurTest::ligneSeule("51200000", "10", "")); }),
        QStringLiteral("Journal \"ZZ\" non trouvé !"));
    // One code in total: neither the N+1 date nor the missing journal went through the error
    // method, the latter having raised an exception.
    EXPECT_EQ(vus, std::vector<TErreurEcriture>{eeJournalBloque});
    moteur.SetControles(false);
    moteur.entete(2025, 5, QStringLiteral("AC"));
    // With the checks on, this collective account is refused with eeColInterdit, as in the table
    // of the previous test.
    EXPECT_EQ(moteur.ControlerLigne(TMoteurTest::ligneSeule("401", "10", "")), eeOk);
}

// Checks of a whole entry: not empty, debit equal to credit, and VAT not above the amount before
// tax. The VAT rule applies to the AC and VT journals; the same lines pass on BQ.
TEST_F(Controles, ControlerEcriture) {
    // One hundredth of difference is enough to refuse an entry. VAT equal to the net amount passes
    // (20 and 20), and so does VAT with no net line at all. Account 21540000 counts as a net
    // amount as well as 60 and 70. In the last row, 0.10 + 0.20 must equal 0.30 exactly, which
    // binary floating point would miss.
    const struct {
        const char* journal;
        std::vector<std::array<const char*, 3>> lignes;
        TErreurEcriture attendu;
    } cas[] = {
        {"AC", {}, eeEcritureVierge},
        {"AC", {{"60700000", "100.01", ""}, {"F000123", "", "100.00"}}, eeDebDifCre},
        {"AC", {{"44566000", "30", ""}, {"60700000", "20", ""}, {"F000123", "", "50"}}, eeTVASupHT},
        {"VT", {{"44571000", "", "30"}, {"70700000", "", "20"}, {"C000001", "50", ""}}, eeTVASupHT},
        {"BQ", {{"44566000", "30", ""}, {"60700000", "20", ""}, {"F000123", "", "50"}}, eeOk},
        {"AC", {{"44566000", "20", ""}, {"60700000", "20", ""}, {"F000123", "", "40"}}, eeOk},
        {"AC", {{"44566000", "30", ""}, {"F000123", "", "30"}}, eeOk},
        {"AC", {{"44566000", "30", ""}, {"21540000", "", "20"}, {"F000123", "", "10"}}, eeTVASupHT},
        {"OD", {{"60700000", "0.10", ""}, {"60700000", "0.20", ""}, {"51200000", "", "0.30"}}, eeOk},
    };
    for (const auto& c : cas) {
        // A new engine for each case, since lines pile up in the entry and would upset the totals
        // of the next one.
        TMoteurTest m;
        std::vector<TErreurEcriture> refus;
        m.SetMethodeErreurEcriture([&](TErreurEcriture& e) { refus.push_back(e); });
        m.entete(2025, 5, QString::fromLatin1(c.journal));
        for (const auto& [compte, debit, credit] : c.lignes)
            m.ligne(compte, debit, credit);
        EXPECT_EQ(m.ControlerEcriture(), c.attendu) << c.journal << " " << c.lignes.size();
        // A refused entry is reported once: the first rule broken ends the check.
        EXPECT_EQ(refus.size(), c.attendu == eeOk ? 0u : 1u);
    }
    // The entry balances, so the unknown journal is its one problem. The message ends in
    // "trouvée", unlike the one for a line, so the two texts are not interchangeable.
    moteur.entete(2025, 5, QStringLiteral("ZZ"));
    moteur.ligne("60700000", "10", "");
    moteur.ligne("51200000", "", "10");
    EXPECT_EQ(test::messageEGestion([&] { moteur.ControlerEcriture(); }),
              QStringLiteral("Journal \"ZZ\" non trouvée !"));
    moteur.SetControles(false);
    // This second credit makes 20 against a debit of 10, on a journal that still does not exist.
    // With the checks off, the entry passes and nothing is raised.
    moteur.ligne("51200000", "", "10");
    EXPECT_EQ(moteur.ControlerEcriture(), eeOk);
}

// The checks made before every write of a line raise, with the checks on or off.
TEST_F(Controles, ControlesBloquantsDUneLigne) {
    // Year and month are passed beside the line, which holds just the day. An empty message means
    // that nothing was raised. SaisieMasque lifts the ban on a line with no amount, but not the
    // one on a line with both a debit and a credit.
    const struct {
        int annee, mois, jour;
        const char* debit;
        const char* credit;
        bool masque;
        const char* message;
    } cas[] = {
        {2025, 2, 30, "10", "", false, "Date incorrecte (30/02/2025) !"},
        {2024, 12, 31, "10", "", false,
         "La date d'une écriture ne peut être inférieure à l'exercice en cours !"},
        {2025, 5, 15, "", "", false, "Impossible d'enregistrer une ligne sans débit ni crédit !"},
        {2025, 5, 15, "", "", true, ""},
        {2025, 5, 15, "10", "10", true, "Impossible d'enregistrer une ligne avec débit et crédit !"},
        {2025, 5, 15, "10", "", false, ""},
    };
    for (const bool controles : {true, false}) {
        moteur.SetControles(controles);
        for (const auto& c : cas) {
            // The engine keeps this setting from one case to the next, so it is set again for each
            // row, false included.
            moteur.SaisieMasque = c.masque;
            TLigneEcriture l = TMoteurTest::ligneSeule("60700000", c.debit, c.credit, c.jour);
            EXPECT_EQ(test::messageEGestion([&] { moteur.ControlerLigneAvantEcriture(l, c.annee, c.mois); }),
                      QString::fromUtf8(c.message))
                << c.annee << "-" << c.mois << "-" << c.jour;
        }
    }
}

// An entry never straddles the exercise end: the first cached line's date (its day brought back
// to the month's end) and the new line's date lie on the same side.
TEST_F(Controles, EcritureAChevalSurNEtNp1) {
    const QString cheval = QStringLiteral("Impossible de créer une écriture à cheval sur N et N+1 !");
    moteur.entete(2025, 12, QStringLiteral("OD"));
    // The first line fixes the side: 31/12/2025 is the last day of N. A new line on 05/01/2026
    // crosses over and raises, while one on 05/12/2025 does not.
    moteur.ligne("60700000", "10", "", 31);
    EXPECT_EQ(test::messageEGestion([&] {
                  moteur.ControlerLigneAvantEcriture(TMoteurTest::ligneSeule("51200000", "", "10", 5), 2026,
                                                     1);
              }),
              cheval);
    EXPECT_EQ(test::messageEGestion([&] {
                  moteur.ControlerLigneAvantEcriture(TMoteurTest::ligneSeule("51200000", "", "10", 5), 2025,
                                                     12);
              }),
              QString());
    // A first line of day 31 in a month of 30 days counts as the 30th.
    TMoteurTest novembre;
    // A second engine is needed because the first already holds a December 2025 line. Day 31 of
    // November becomes 30/11/2026, which is in N+1: a line on 05/12/2026 is on the same side and
    // passes, but one on 05/12/2025 is in N and raises.
    novembre.entete(2026, 11, QStringLiteral("OD"));
    novembre.ligne("60700000", "10", "", 31);
    EXPECT_EQ(test::messageEGestion([&] {
                  novembre.ControlerLigneAvantEcriture(TMoteurTest::ligneSeule("51200000", "", "10", 5), 2026,
                                                       12);
              }),
              QString());
    EXPECT_EQ(test::messageEGestion([&] {
                  novembre.ControlerLigneAvantEcriture(TMoteurTest::ligneSeule("51200000", "", "10", 5), 2025,
                                                       12);
              }),
              cheval);
}

// The default method: the confirmable codes ask Yes/No and Yes clears them; the others show their
// text with OK and stay; 16 and 21 show nothing.
TEST_F(Controles, MethodeParDefaut) {
    TGenererEcriture m;
    // The answer is the button simulated by the test, and apres is the code left once the method
    // has run. Yes clears a confirmable code and No keeps it, while OK on the others changes
    // nothing. A null text marks the codes that open no message, eeOk among them.
    const struct {
        TErreurEcriture code;
        int reponse;
        TErreurEcriture apres;
        TMsgDlgType type;
        TMsgDlgButtons boutons;
        const char* texte;
    } cas[] = {
        {eeJnlACptC, mrYes, eeOk, mtWarning, mbYesNo,
         "Compte client dans un journal d'achat ! Etes-vous sûr ?"},
        {eeJnlACptC, mrNo, eeJnlACptC, mtWarning, mbYesNo,
         "Compte client dans un journal d'achat ! Etes-vous sûr ?"},
        {eeJnlTFournDeb0, mrYes, eeOk, mtWarning, mbYesNo,
         "Journal de trésorerie avec débit du compte fournisseur à 0 ! Etes-vous sûr ?"},
        {eeTVASupHT, mrNo, eeTVASupHT, mtWarning, mbYesNo, "TVA supérieure au hors taxe ! Etes-vous sûr ?"},
        {eeSupN, mrYes, eeOk, mtWarning, mbYesNo, "Passage d'écriture en N+1 ! Etes-vous sûr ?"},
        {eeFichier, mrOk, eeFichier, mtError, mbOK, "Erreur lors de l'écriture sur disque !"},
        {eeDebDifCre, mrOk, eeDebDifCre, mtWarning, mbOK, "Débit différent du crédit !"},
        {eeCptSurpervise, mrOk, eeCptSurpervise, mtWarning, mbOK,
         "Compte supervisé mais collaborateur non superviseur!"},
        {eeEcritureInexistante, mrOk, eeEcritureInexistante, mtWarning, mbOK, nullptr},
        {eeEcritureVerrouillee, mrOk, eeEcritureVerrouillee, mtWarning, mbOK, nullptr},
        {eeOk, mrOk, eeOk, mtWarning, mbOK, nullptr},
    };
    for (const auto& c : cas) {
        // Built anew for each case, so that its list holds the messages of this case alone.
        TInterceptionMessages messages(c.reponse);
        // The method receives the code by reference and may clear it, so it works on a copy and
        // the table keeps its value.
        TErreurEcriture code = c.code;
        m.MethodeErreurEcritureDefaut(code);
        EXPECT_EQ(code, c.apres) << int(c.code);
        if (!c.texte) {
            EXPECT_TRUE(messages.Messages().isEmpty()) << int(c.code);
            continue;
        }
        // ASSERT protects the reads of the first message below, which would go out of range on an
        // empty list.
        ASSERT_EQ(messages.Messages().size(), 1) << int(c.code);
        EXPECT_EQ(messages.Messages()[0].Texte, QString::fromUtf8(c.texte));
        EXPECT_EQ(messages.Messages()[0].Type, c.type) << int(c.code);
        EXPECT_EQ(messages.Messages()[0].Boutons, c.boutons) << int(c.code);
    }
}

// Without a method of its own the engine asks through the default one; a caller's method that
// clears the code lets the line through.
TEST_F(Controles, MethodeDeLAppelant) {
    // The fixture's engine already has a recorder set in SetUp, so a new one is needed to reach
    // the default method.
    TMoteurTest m;
    m.entete(2025, 5, QStringLiteral("AC"));
    {
        // The block ends this interception before the next one begins with another answer.
        TInterceptionMessages messages(mrYes);
        EXPECT_EQ(m.ControlerLigne(TMoteurTest::ligneSeule("C000001", "10", "")), eeOk);
        EXPECT_EQ(messages.Textes(),
                  QStringList{QStringLiteral("Compte client dans un journal d'achat ! Etes-vous sûr ?")});
    }
    {
        TInterceptionMessages messages(mrNo);
        // With No the code is not cleared, and ControlerLigne returns it as the refusal.
        EXPECT_EQ(m.ControlerLigne(TMoteurTest::ligneSeule("C000001", "10", "")), eeJnlACptC);
    }
    int appels = 0;
    m.SetMethodeErreurEcriture([&](TErreurEcriture& e) {
        ++appels;
        e = eeOk;
    });
    // The interception would answer No, so an eeOk result can come only from the caller's method.
    // The empty message list confirms that the default method was not asked as well.
    TInterceptionMessages messages(mrNo);
    EXPECT_EQ(m.ControlerLigne(TMoteurTest::ligneSeule("C000001", "10", "")), eeOk);
    EXPECT_EQ(appels, 1);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

} // namespace
