// Building an entry: the header and its date rule, lines written with their balance changes,
// changes of lines (reconciliation, lettering, voucher numbers), insertion and removal, the export
// mode, pivot amounts, account creation and the counterpart lines.
#include "tests/accounting/support/FixtureCompta.h"

#include "accounting/entries/U_GenEcr.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "tests/support/GardeCrochets.h"

#include <gtest/gtest.h>

namespace {

using test::euros;
using test::jourCompta;
using test::messageEGestion;
using test::montantTexte;

// Turns a table's UTF-8 literals into the QStringList that the recorded calls or lines are
// compared with. An empty vector gives an empty list, which is how a case states that nothing at
// all may happen.
QStringList textes(const std::vector<const char*>& v) {
    QStringList r;
    for (const char* t : v)
        r << QString::fromUtf8(t);
    return r;
}

// Records the balance calls: "account debit credit dd/mm/yyyy", "REV ..." for GererDerevision.
class BalanceEnregistreeSaisie final : public IBalanceEcriture {
public:
    // Calls in the order they arrived, both kinds in the same list. Tests clear it between two
    // steps, so a whole-list comparison proves the exact calls of one step, their order and the
    // absence of others.
    QStringList appels;
    void MAJBalance(const QString& CptCode, Monnaie Debit, Monnaie Credit, double DateEcr, bool, bool,
                    bool ActiverCompte, bool) override {
        // A failed expectation here does not stop the recording, so the call still shows up in the
        // list that the test compares.
        EXPECT_TRUE(ActiverCompte);
        appels << ligne(CptCode, Debit, Credit, DateEcr);
    }
    // Reached when the engine runs with SetMAJBalance(false). The "REV " prefix keeps these calls
    // apart from the MAJBalance ones, so a test also sees if the wrong road was taken.
    void GererDerevision(const QString& CptCode, Monnaie Debit, Monnaie Credit, double DateEcr,
                         bool) override {
        appels << QStringLiteral("REV ") + ligne(CptCode, Debit, Credit, DateEcr);
    }
    // Amounts keep their sign: a line taken out of the balance appears as a negative on its own
    // side, such as "60700000 -100.00 0.00 20/03/2025", never as an amount on the other side.
    static QString ligne(const QString& c, Monnaie d, Monnaie cr, double date) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(c, montantTexte(d), montantTexte(cr),
                 JourEnDate(date).toString(QStringLiteral("dd/MM/yyyy")));
    }
};

// Review date moved to 15/03/2025 so that a month can straddle it; C000001 lettrable.
class Saisie : public FixtureDossierCompta {
protected:
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        // No final edition date is left in the way of the periods used by the tests; the test of
        // the header's date rule sets its own values.
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_REV_DATE = ?, PAR_ED_DEF = NULL"),
                      {jourCompta(2025, 3, 15)});
        // Without a WHERE clause the update reaches every account present at this point, and the
        // empty CPT_DER_LET makes lettering start from no previous code.
        base.executer(QStringLiteral("UPDATE COMPTE SET CPT_LETTRABLE = \"O\", CPT_DER_LET = \"\""));
    }
    void SetUp() override {
        FixtureDossierCompta::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be asked for
        // here before an engine is built on a dossier that may not be ready.
        if (HasFatalFailure())
            return;
        moteur = std::make_unique<TGenererEcriture>();
        // The engine works with the address of the fixture's own recorder, so the recorder must
        // outlive it: it is declared before the engine and TearDown destroys the engine first.
        moteur->SetBalance(&balance);
        moteur->SetAnalytique(false);
        // The N+1 question answered yes; every other refusal kept and recorded.
        moteur->SetMethodeErreurEcriture([this](TErreurEcriture& e) {
            // Noted before the answer is changed, so an accepted eeSupN is in the list as well.
            // The parameter is a reference: writing eeOk into it is what lets the engine go on,
            // and leaving it alone upholds the refusal.
            erreurs << int(e);
            if (e == eeSupN)
                e = eeOk;
        });
    }
    void TearDown() override {
        // The engine goes while the dossier is still set up; only then does the base fixture take
        // the dossier down. The reset is harmless when SetUp stopped before creating an engine.
        moteur.reset();
        FixtureDossierCompta::TearDown();
    }
    // Short form of AjouterLigne with the arguments the tests vary; rapp ends up in LE_RAPP (0 for
    // none) and let in LE_LET. The result is the engine's error code, while the hard checks raise
    // instead, so those calls are wrapped in messageEGestion.
    TErreurEcriture ligne(int jour, const char* compte, const char* debit, const char* credit,
                          const QString& piece = QString(), double rapp = 0, const QString& let = QString()) {
        // The cast to quint8 keeps an impossible day such as 32 intact, so it is the engine's own
        // date check that meets it.
        return moteur->AjouterLigne(quint8(jour), piece, QString(), QStringLiteral("Libellé"), let, false,
                                    rapp, 0, euros(debit), euros(credit), QString::fromLatin1(compte), 0, 0,
                                    0, 0, u'R', QString(), Monnaie(), QString(), QString(), QString(), 1.0, 0,
                                    QString(), false, QString(), QString(), Monnaie(), QString(), 0,
                                    QString());
    }
    // The columns of the first row of a query on the dossier base, joined by "|"; numbers with ".".
    static QString rang(const QString& sql) {
        // The loop condition also tests for an empty result, so a query without rows gives an
        // empty text instead of reading a missing record. The comma replacement applies to text
        // columns too, not just to decimals.
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"), sql);
        QStringList r;
        for (int i = 0; !q->IsEmpty() && i < q->FieldCount(); ++i)
            r << q->Fields(i)->AsString().replace(u',', u'.');
        return r.join(u'|');
    }
    // The column names go into the SELECT as they are, so a comma-separated list works and comes
    // back joined by "|". A line that does not exist reads as an empty text, exactly like an empty
    // single column.
    static QString colonne(int leCode, const char* cols) {
        return rang(QStringLiteral("SELECT %1 FROM LIGNE_ECRITURE WHERE LE_CODE = %2")
                        .arg(QLatin1String(cols))
                        .arg(leCode));
    }
    // Reads the date as a number so that it compares directly with jourCompta and with 0, free of
    // any date format. Unlike rang it does not test for an empty result: the line must exist.
    static double dateColonne(int leCode, const char* col) {
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"),
                                   QStringLiteral("SELECT %1 FROM LIGNE_ECRITURE WHERE LE_CODE = %2")
                                       .arg(QLatin1String(col))
                                       .arg(leCode));
        return q->Fields(0)->AsDateTime();
    }
    // Counts the rows stored in the base, as opposed to GetNbLignes, which gives the engine's
    // cached lines. Tests compare both to show that the two stay in step.
    static int nbLignesBase(int ecrCode) {
        return valeurDossier(
                   QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecrCode))
            .toInt();
    }

    BalanceEnregistreeSaisie balance;
    std::unique_ptr<TGenererEcriture> moteur;
    // Error codes as the engine raised them, before the handler's answer. Nothing empties the list
    // between steps, so a test that looks at it clears it first.
    QList<int> erreurs;
};

// Every case starts from a debit of 100 on 60700000 dated 20/03/2025. A change that keeps account,
// side and review period sends one call with the difference; otherwise the old amount is taken out
// and the new one put in. Moving the day from 20 to 10 crosses the review date of 15/03, so 100
// leaves at the old date and returns at the new one although the amount is unchanged.
TEST_F(Saisie, UneLigneChangeeNeDeplaceQueSaDifference) {
    struct Cas {
        const char* nom;
        std::function<TErreurEcriture(TGenererEcriture&)> changer;
        std::vector<const char*> attendus;
    } cas[] = {
        {"libellé seul",
         [](TGenererEcriture& m) { return m.ModifierLibelleLigne(0, QStringLiteral("Autre")); },
         {}},
        {"montant, même compte et même côté",
         [](TGenererEcriture& m) {
             // Same account and same side: 150 - 100 gives a single call of 50, with no withdrawal
             // of the old 100.
             return m.ModifierLigne(0, 20, QString(), QStringLiteral("L"), euros("150"), Monnaie(),
                                    QStringLiteral("60700000"), QString(), Monnaie(), QString(), QString(),
                                    Monnaie(), QString());
         },
         {"60700000 50.00 0.00 20/03/2025"}},
        {"compte changé",
         [](TGenererEcriture& m) {
             // The difference cannot be netted across two accounts, so the amount of -100 on the
             // old account comes first and +100 on the new one second; the order is part of the
             // expectation.
             return m.ModifierLigne(0, 20, QString(), QStringLiteral("L"), euros("100"), Monnaie(),
                                    QStringLiteral("21540000"), QString(), Monnaie(), QString(), QString(),
                                    Monnaie(), QString());
         },
         {"60700000 -100.00 0.00 20/03/2025", "21540000 100.00 0.00 20/03/2025"}},
        {"jour passant la date de révision",
         [](TGenererEcriture& m) { return m.ModifierJourLigne(0, 10); },
         {"60700000 -100.00 0.00 20/03/2025", "60700000 100.00 0.00 10/03/2025"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Starting a new entry empties the engine's lines, so index 0 in the change is the line
        // added just below and not one from the previous case.
        ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
        ASSERT_EQ(ligne(20, "60700000", "100", "0"), eeOk);
        EXPECT_EQ(balance.appels, QStringList{QStringLiteral("60700000 100.00 0.00 20/03/2025")});
        // The whole amount of the new line has just been checked; clearing here leaves only the
        // calls of the change itself for the next comparison.
        balance.appels.clear();
        ASSERT_EQ(c.changer(*moteur), eeOk);
        EXPECT_EQ(balance.appels, textes(c.attendus));
        balance.appels.clear();
    }
    // Without MAJBalance the review marks follow the same amounts.
    moteur->SetMAJBalance(false);
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_EQ(ligne(20, "70700000", "0", "30"), eeOk);
    // The comparison is on the whole list, so it also proves that MAJBalance was not called for
    // this line.
    EXPECT_EQ(balance.appels, QStringList{QStringLiteral("REV 70700000 0.00 30.00 20/03/2025")});
}

// Two lines dated 31/01/2025 follow their header to another period. When calls are due, all the
// lines leave at the old date before any of them enters at the new one: 60700000 and 70700000 out,
// then both in. For April the entering date is 30/04, while January 2026 keeps the 31st.
TEST_F(Saisie, LeDeplacementDeLEnteteSortPuisRentreChaqueLigne) {
    struct Cas {
        int annee, mois;
        std::vector<const char*> attendus;
    } cas[] = {
        {2025, 3, {}}, // January to March, both before the review date
        {2025,
         4,
         {"60700000 -100.00 0.00 31/01/2025", "70700000 0.00 -100.00 31/01/2025",
          "60700000 100.00 0.00 30/04/2025", "70700000 0.00 100.00 30/04/2025"}},
        {2026,
         1,
         {"60700000 -100.00 0.00 31/01/2025", "70700000 0.00 -100.00 31/01/2025",
          "60700000 100.00 0.00 31/01/2026", "70700000 0.00 100.00 31/01/2026"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.mois);
        ASSERT_EQ(moteur->_InitEcriture(2025, 1, u'E', QStringLiteral("OD")), eeOk);
        ASSERT_EQ(ligne(31, "60700000", "100", "0"), eeOk);
        ASSERT_EQ(ligne(31, "70700000", "0", "100"), eeOk);
        // The two additions recorded their own calls; dropping them leaves the list with nothing
        // but the header's move.
        balance.appels.clear();
        // 31 beyond April's last day: the rows are brought back to the 30th.
        ASSERT_EQ(moteur->ModifierEcriture(c.annee, quint8(c.mois), QStringLiteral("OD"), false,
                                           QStringLiteral("R")),
                  eeOk);
        EXPECT_EQ(balance.appels, textes(c.attendus));
        const TEcriture e = moteur->GetEcriture();
        // The month is read from the base and the reference from the engine's header, so the
        // change is checked as stored on one side and as cached on the other.
        EXPECT_EQ(valeurDossier(
                      QStringLiteral("SELECT ECR_MOIS FROM ECRITURE WHERE ECR_CODE = %1").arg(e.ECR_CODE)),
                  QString::number(c.mois));
        EXPECT_EQ(e.ECR_REF, QStringLiteral("R"));
        balance.appels.clear();
    }
    // A missing header is reported as such.
    executerDossier(QStringLiteral("DELETE FROM LIGNE_ECRITURE"));
    executerDossier(QStringLiteral("DELETE FROM ECRITURE"));
    // The deletions were made by SQL, outside the open table objects; without the refresh those
    // could still find the old header and the error would not appear.
    rafraichir({&TDataModuleBDDCompta::TableECRITURE, &TDataModuleBDDCompta::TableLIGNE_ECRITURE});
    // The engine still holds the code of the deleted header, and that code is the one named in the
    // message it raises.
    const int code = moteur->GetEcriture().ECR_CODE;
    EXPECT_EQ(
        messageEGestion([&] { moteur->ModifierEcriture(2026, 1, QStringLiteral("OD"), false, QString()); }),
        QStringLiteral("Ecriture %1 non trouvée !").arg(code));
}

// A month is accepted when its last day lies past the final edition. With the edition on 15/02,
// February passes because the 28th is later; with the edition on 28/02 its last day is no longer
// past it, and January fails the same way against 31/01.
TEST_F(Saisie, LaDateDeLEnteteReessaieLeDernierJourDuMois) {
    // A final edition on 15/02/2025: February straddles it.
    struct Cas {
        int mois;
        const char* edition;
        TErreurEcriture attendu;
    } cas[] = {{1, "2025-01-31", eeInfDateEdDef}, {2, "2025-02-15", eeOk}, {2, "2025-02-28", eeInfDateEdDef}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.mois);
        // The #...# form is Jet's date literal; written year first, the date cannot have its day
        // and month swapped.
        executerDossier(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_ED_DEF = #%1#").arg(QLatin1String(c.edition)));
        rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
        // The handler appends to the same list in each case, so an earlier refusal would otherwise
        // be taken for one of this case.
        erreurs.clear();
        EXPECT_EQ(moteur->_InitEcriture(2025, quint8(c.mois), u'E', QStringLiteral("OD")), c.attendu);
        EXPECT_EQ(erreurs.isEmpty(), c.attendu == eeOk);
        // Guards front(), which must not be called on an empty list: if the expectation above has
        // failed, the test goes on and reports instead of crashing.
        if (!erreurs.isEmpty()) {
            EXPECT_EQ(erreurs.front(), int(c.attendu));
        }
    }
    // A header moved into a locked journal's period is refused before any write.
    ASSERT_EQ(moteur->_InitEcriture(2025, 4, u'E', QStringLiteral("OD")), eeOk);
    // The edition date of the last case, 28/02/2025, is still in force, but April and March both
    // end after it. The expected refusal therefore comes from the journal BQB and not from the
    // date rule.
    const int code = moteur->GetEcriture().ECR_CODE;
    EXPECT_EQ(moteur->ModifierEcriture(2025, 3, QStringLiteral("BQB"), false, QString()), eeJournalBloque);
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT JNL_CODE FROM ECRITURE WHERE ECR_CODE = %1").arg(code)),
              QStringLiteral("OD"));
}

TEST_F(Saisie, UneLigneEcriteEnBaseEtEnCache) {
    // Both switches are needed for an unknown account to be created on the fly without a window;
    // the creation is then reported in the list whose address is given to ListMsgGen.
    moteur->CreerCompte = true;
    moteur->GenCompteAuto = true;
    QStringList messages;
    moteur->ListMsgGen = &messages;
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    const int ecr = moteur->GetEcriture().ECR_CODE;
    // Opening the entry already stores its header: the current collaborator is in both columns and
    // the status is 0 before any line exists.
    EXPECT_EQ(
        rang(QStringLiteral("SELECT ECR_COL_ORG, ECR_COL_SAI, ECR_STATUT FROM ECRITURE WHERE ECR_CODE = %1")
                 .arg(ecr)),
        QStringList({CodeCollaborateurCourant(), CodeCollaborateurCourant(), QStringLiteral("0")})
            .join(u'|'));
    int appelsAvantValidation = 0;
    // Counts the calls of the hook that precedes the writing of a line; one line written must give
    // exactly one call.
    moteur->SetSurAvantValiderLIGNE_ECRITURE([&](TGenererEcriture&) { ++appelsAvantValidation; });
    // Two normalisations in one call: 10.005 is rounded up to 10.01, and " 411abc " is trimmed and
    // upper-cased to 411ABC before the account is looked up and created.
    ASSERT_EQ(moteur->_AjouterLigne(15, QStringLiteral("P1"), QString(), QString(), euros("10.005"),
                                    Monnaie(), QStringLiteral(" 411abc ")),
              eeOk);
    const TLigneEcriture l = moteur->LLignes(0);
    EXPECT_EQ(l.CPT_CODE, QStringLiteral("411ABC"));
    EXPECT_EQ(montantTexte(l.LE_DEB_ORG), QStringLiteral("10.01"));
    // A positive code shows that the base numbered the line and that the cache learned it; lines
    // kept only in export mode carry -3 instead.
    EXPECT_GT(l.LE_CODE, 0);
    // Stripping ".0000" makes whole amounts independent of the four decimals a money column may
    // show; 10.01 is not affected.
    EXPECT_EQ(
        colonne(l.LE_CODE, "CPT_CODE, LE_DEB_PIV, LE_ORDRE").replace(QStringLiteral(".0000"), QString()),
        QStringLiteral("411ABC|10.01|0"));
    EXPECT_EQ(appelsAvantValidation, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Compte Créé: [411ABC] Compte 411ABC")});

    // The hard checks raise and write nothing.
    struct Cas {
        int jour;
        const char *debit, *credit;
        const char* message;
    } cas[] = {{15, "1", "1", "Impossible d'enregistrer une ligne avec débit et crédit !"},
               {15, "0", "0", "Impossible d'enregistrer une ligne sans débit ni crédit !"},
               {32, "1", "0", "Date incorrecte (32/03/2025) !"}};
    // These cases raise an exception, whose text messageEGestion returns, instead of giving back
    // an error code. The day 32 is quoted as typed, "32/03/2025".
    for (const Cas& c : cas)
        EXPECT_EQ(messageEGestion([&] { ligne(c.jour, "60700000", c.debit, c.credit); }),
                  QString::fromUtf8(c.message));
    // A refused check: nothing written, nothing cached.
    moteur->CreerCompte = false;
    // With creation switched off, an unknown account is an ordinary refusal returned as a code.
    // The counts that follow also cover the three raised cases above: just the first line is in
    // the cache and in the base.
    EXPECT_EQ(ligne(15, "99999999", "1", "0"), eeCptCodeNonTrouve);
    EXPECT_EQ(moteur->GetNbLignes(), 1);
    EXPECT_EQ(nbLignesBase(ecr), 1);
}

// The franc is divided by 6.55957: 655.957 gives 100.00, and 100 gives 15.2449, stored as 15.24.
// For U the line's rate multiplies, 10 x 2.5 = 25.00. For E the amount is already in the pivot
// currency, so the rate of 2.5 is ignored and 1 is written.
TEST_F(Saisie, MontantsPivot) {
    // Franc at the fixed rate, another currency at the line's rate (date irrelevant then).
    struct Cas {
        QChar monnaie;
        const char* montant;
        double taux;
        const char* attendu;
        const char* tauxEcrit;
    } cas[] = {{u'F', "655.957", 1.0, "100.00", "1"},
               {u'F', "100", 1.0, "15.24", "1"},
               {u'U', "10", 2.5, "25.00", "2.5"},
               {u'E', "10", 2.5, "10.00", "1"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.montant);
        ASSERT_EQ(moteur->_InitEcriture(2025, 3, c.monnaie, QStringLiteral("OD")), eeOk);
        ASSERT_EQ(moteur->_AjouterLigne(15, QString(), QString(), QString(), euros(c.montant), Monnaie(),
                                        QStringLiteral("60700000"), QString(), c.taux),
                  eeOk);
        const int le = moteur->LLignes(0).LE_CODE;
        // Reformatted to two decimals since the column's text may carry more; the rate is likewise
        // compared as a number, so "1" and "1.0" count as equal.
        EXPECT_EQ(QString::number(colonne(le, "LE_DEB_PIV").toDouble(), 'f', 2), QLatin1String(c.attendu));
        EXPECT_DOUBLE_EQ(colonne(le, "LE_TAUX").toDouble(), QString::fromLatin1(c.tauxEcrit).toDouble());
    }
}

TEST_F(Saisie, LeModeExportNEcritRien) {
    // Set before _InitEcriture, as the mode must already hold when the header is created: a
    // non-empty FichierIN keeps header and lines in the cache, each with the code -3.
    moteur->FichierIN = QStringLiteral("export.in");
    // Taken as a reference because the dossier may already hold entries; the test compares with
    // this count rather than with zero.
    const QString avant = valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"));
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    EXPECT_EQ(moteur->GetEcriture().ECR_CODE, -3);
    ASSERT_EQ(ligne(15, "60700000", "100", "0"), eeOk);
    ASSERT_EQ(ligne(15, "70700000", "0", "100"), eeOk);
    EXPECT_EQ(moteur->LLignes(1).LE_CODE, -3);
    // Still checked.
    EXPECT_EQ(ligne(15, "99999999", "1", "0"), eeCptCodeNonTrouve);
    EXPECT_EQ(moteur->GetNbLignes(), 2);
    // Removal must work on a line that has no row in the base. The empty list of balance calls at
    // the end covers this step as well as the additions.
    moteur->SupprimerEnregLigne(0);
    EXPECT_EQ(moteur->GetNbLignes(), 1);
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), avant);
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = -3")),
              QStringLiteral("0"));
    EXPECT_TRUE(balance.appels.isEmpty());
}

// Inserting at index 1 among lines ordered 0, 1, 2 moves the former 1 and 2 to 2 and 3. The order
// must be renumbered in the cache and in the base alike, without gap or duplicate.
TEST_F(Saisie, InsertionEtSuppressionDeLignes) {
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_EQ(ligne(15, "60700000", "100", "0"), eeOk);
    ASSERT_EQ(ligne(15, "70700000", "0", "60"), eeOk);
    ASSERT_EQ(ligne(15, "70700000", "0", "40"), eeOk);
    TLigneEcriture n = moteur->LLignes(1);
    // The new line starts as a copy of a stored one, so its identity has to be undone: -1 marks it
    // as not yet stored, otherwise it would carry the code of the line it was copied from. Its
    // analytic list is dropped for the same reason.
    n.LE_CODE = -1;
    n.LE_ORDRE = 1;
    n.LE_CRE_ORG = euros("5");
    n.ListeAnalytique.reset();
    ASSERT_EQ(moteur->InsererEnregLigne(1, n), eeOk);
    for (int i = 0; i < 4; ++i) {
        const TLigneEcriture l = moteur->LLignes(i);
        EXPECT_EQ(l.LE_ORDRE, i);
        EXPECT_EQ(colonne(l.LE_CODE, "LE_ORDRE"), QString::number(i));
    }
    // A removed line leaves the balance and the base.
    const int ecr = moteur->GetEcriture().ECR_CODE;
    // Drops the calls of the three additions and of the insertion, so that just the removal of the
    // inserted credit of 5 is compared.
    balance.appels.clear();
    moteur->SupprimerEnregLigne(1);
    EXPECT_EQ(balance.appels, QStringList{QStringLiteral("70700000 0.00 -5.00 15/03/2025")});
    EXPECT_EQ(nbLignesBase(ecr), 3);
    EXPECT_EQ(moteur->GetNbLignes(), 3);
}

// Three changes of growing effect: a label leaves lettering and reconciliation alone, an amount
// (100 to 90) clears the reconciliation date, and an account change breaks the lettering of the
// whole group AA.
TEST_F(Saisie, ModifierUneLigneRapprocheeOuLettree) {
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_EQ(ligne(15, "C000001", "100", "0", QString(), jourCompta(2025, 3, 31), QStringLiteral("AA")),
              eeOk);
    ASSERT_EQ(ligne(15, "70700000", "0", "100", QString(), jourCompta(2025, 3, 31)), eeOk);
    // Another line of the same group, outside the entry.
    executerDossier(
        QStringLiteral(
            "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_PIV, LE_CRE_PIV, "
            "LE_LET, LE_LET_PARTIEL, LE_LETP1, LE_DATE_LET) VALUES (%1, 9, 1, \"C000001\", 0, 100, "
            "\"AA\", FALSE, FALSE, 0)")
            .arg(moteur->GetEcriture().ECR_CODE));
    // The row was inserted by SQL behind the engine's back; its code is the highest one, being the
    // latest. The engine's cache does not know this line.
    const int autre = valeurDossier(QStringLiteral("SELECT MAX(LE_CODE) FROM LIGNE_ECRITURE")).toInt();
    rafraichir({&TDataModuleBDDCompta::TableLIGNE_ECRITURE});
    const int le0 = moteur->LLignes(0).LE_CODE, le1 = moteur->LLignes(1).LE_CODE;

    // A label change keeps lettering and reconciliation.
    ASSERT_EQ(moteur->ModifierLibelleLigne(0, QStringLiteral("Nouveau")), eeOk);
    EXPECT_EQ(moteur->LLignes(0).LE_LET, QStringLiteral("AA"));
    EXPECT_EQ(colonne(le0, "LE_LET"), QStringLiteral("AA"));
    EXPECT_EQ(dateColonne(le0, "LE_RAPP"), jourCompta(2025, 3, 31));

    // An amount change clears the reconciliation, in the cache and in the base.
    ASSERT_EQ(moteur->ModifierLigne(1, 15, QString(), QStringLiteral("L"), Monnaie(), euros("90"),
                                    QStringLiteral("70700000"), QString(), Monnaie(), QString(), QString(),
                                    Monnaie(), QString()),
              eeOk);
    EXPECT_EQ(moteur->LLignes(1).LE_RAPP, 0);
    EXPECT_EQ(dateColonne(le1, "LE_RAPP"), 0);

    // An account change unletters the whole group after the write.
    ASSERT_EQ(moteur->ModifierLigne(0, 15, QString(), QStringLiteral("L"), euros("100"), Monnaie(),
                                    QStringLiteral("60700000"), QString(), Monnaie(), QString(), QString(),
                                    Monnaie(), QString()),
              eeOk);
    // The line drops its letters in the cache and in the base, and so does the other member of AA.
    // As that one is not among the engine's cached lines, its lettering must have been undone from
    // the base.
    EXPECT_TRUE(moteur->LLignes(0).LE_LET.isEmpty());
    EXPECT_EQ(colonne(le0, "LE_LET"), QString());
    EXPECT_EQ(colonne(autre, "LE_LET"), QString());
}

// The caller letters a line of the entry otherwise itself (no code, or the code of another group):
// the line leaves its group, which is unlettered whole when total; a partial group only loses the
// line when it is left unlettered.
TEST_F(Saisie, UneLigneLettreeAutrementQuitteSonGroupe) {
    const struct {
        const char* nom;
        bool partiel;        // the line's group AA (with two lines outside the entry) is partial
        const char* code;    // the line's code given by the caller
        const char* restent; // the code the group's other lines keep
    } cas[] = {{"total, sans code", false, "", ""},
               {"total, autre groupe", false, "BB", ""},
               {"partiel, sans code", true, "", "AA"}};
    // Rows of earlier cases stay in the base. The two total cases leave no line lettered AA behind
    // them, so each case begins with an AA group made of its own rows; a new case placed after the
    // partial one would find that group's leftovers.
    for (const auto& c : cas) {
        ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
        ASSERT_EQ(ligne(15, "C000001", "100", "0", QString(), 0, QStringLiteral("AA")), eeOk);
        ASSERT_EQ(ligne(15, "70700000", "0", "100"), eeOk);
        const int ecr = moteur->GetEcriture().ECR_CODE;
        // The helper adds the line as not partial, so the flag is set by hand in both places: here
        // in the base, then in the cache through ModifierEnregLigneCache. If they differed, the
        // engine would judge the group from a state that does not exist.
        executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET_PARTIEL = %1 WHERE ECR_CODE = %2")
                            .arg(c.partiel ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                            .arg(ecr));
        TLigneEcriture l = moteur->LLignes(0);
        l.LE_LET_PARTIEL = c.partiel;
        moteur->ModifierEnregLigneCache(0, l);
        QList<int> autres;
        // Two companions for the line's own group and one member of BB. The last must keep its
        // code in every case, including the one where the line moves to BB.
        for (const char* let : {"AA", "AA", "BB"}) {
            executerDossier(
                QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, "
                               "LE_DEB_PIV, LE_CRE_PIV, LE_LET, LE_LET_PARTIEL, LE_LETP1, "
                               "LE_DATE_LET) VALUES (%1, 9, 1, \"C000001\", 0, 50, \"%2\", %3, "
                               "FALSE, 0)")
                    .arg(ecr)
                    .arg(QLatin1String(let))
                    .arg(c.partiel ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
            autres << valeurDossier(QStringLiteral("SELECT MAX(LE_CODE) FROM LIGNE_ECRITURE")).toInt();
        }
        // Only the local copy changes; the cache still says AA. ModifierEnregLigne can thus
        // compare the old code with the new one and see that the line leaves its group.
        l.LE_LET = QString::fromLatin1(c.code);
        ASSERT_EQ(moteur->ModifierEnregLigne(0, l), eeOk) << c.nom;
        EXPECT_EQ(colonne(l.LE_CODE, "LE_LET"), QString::fromLatin1(c.code)) << c.nom;
        EXPECT_EQ(colonne(autres[0], "LE_LET"), QString::fromLatin1(c.restent)) << c.nom;
        EXPECT_EQ(colonne(autres[1], "LE_LET"), QString::fromLatin1(c.restent)) << c.nom;
        EXPECT_EQ(colonne(autres[2], "LE_LET"), QStringLiteral("BB")) << c.nom;
        EXPECT_EQ(moteur->LLignes(0).LE_LET, QString::fromLatin1(c.code)) << c.nom;
    }
}

// The voucher holds the journal code padded with spaces, "2503-OD  -0001". After the header moves
// to BQ, the next change of each line rewrites that part alone: "2503-BQ  -0001", with padding and
// number kept.
TEST_F(Saisie, LesPiecesPrennentLeNouveauJournal) {
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_EQ(ligne(15, "60700000", "100", "0", QStringLiteral("2503-OD  -0001")), eeOk);
    ASSERT_EQ(ligne(15, "70700000", "0", "100", QStringLiteral("2503-OD  -0002")), eeOk);
    ASSERT_EQ(moteur->ModifierEcriture(2025, 3, QStringLiteral("BQ"), false, QString()), eeOk);
    // The engine remembers the journal the entry came from; the old code is needed to recognise
    // the vouchers that were numbered under it.
    EXPECT_EQ(moteur->JnlOrg(), QStringLiteral("OD"));
    // Starts after the header change, so the message is expected from the line changes. It also
    // answers the box with OK, without which the test would wait for a user.
    TInterceptionMessages messages(mrOk);
    // Two passes over two lines make four changes, of which the first alone may show the message.
    for (int passage = 0; passage < 2; ++passage)
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(moteur->ModifierLibelleLigne(i, QStringLiteral("Banque")), eeOk);
    EXPECT_EQ(moteur->LLignes(0).LE_PIECE, QStringLiteral("2503-BQ  -0001"));
    EXPECT_EQ(colonne(moteur->LLignes(1).LE_CODE, "LE_PIECE"), QStringLiteral("2503-BQ  -0002"));
    // Once for the run of changes; the second run found nothing more to renumber.
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral(
                  "Des numéros de pièces formatés avec l'ancien code de journal vont être modifiés")});
}

// The counterpart line takes the total on the opposite side: 100 without VAT, 100 + 20 = 120 when
// a VAT account and amount are given, in which case the VAT line stands between the two others.
TEST_F(Saisie, Contrepartie) {
    struct Cas {
        const char* tva;
        std::vector<const char*> attendu; // account debit credit of each cached line
    } cas[] = {{"", {"60700000 100.00 0.00", "F000123 0.00 100.00"}},
               {"44566000", {"60700000 100.00 0.00", "44566000 20.00 0.00", "F000123 0.00 120.00"}}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.tva);
        ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
        // An empty VAT account means no VAT line; the amount passed is then zero too, so account
        // and amount stay consistent.
        const bool avecTva = *c.tva != 0;
        ASSERT_EQ(moteur->Contrepartie(15, QStringLiteral("P"), QString(), QStringLiteral("Achat"),
                                       euros("100"), Monnaie(), QStringLiteral("60700000"),
                                       QStringLiteral("F000123"), QLatin1String(c.tva), QString(), QString(),
                                       QString(), QStringLiteral("TVA"), avecTva ? euros("20") : Monnaie(),
                                       Monnaie()),
                  eeOk);
        QStringList lignes;
        for (int i = 0; i < moteur->GetNbLignes(); ++i) {
            const TLigneEcriture l = moteur->LLignes(i);
            EXPECT_EQ(l.LE_REGL, u'R');
            lignes << QStringLiteral("%1 %2 %3")
                          .arg(l.CPT_CODE, montantTexte(l.LE_DEB_ORG), montantTexte(l.LE_CRE_ORG));
        }
        EXPECT_EQ(lignes, textes(c.attendu));
    }
    // The first refused line ends it.
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    // The unknown account is that of the first line, so neither it nor the counterpart on F000123
    // may be left in the cache: a half-written pair would be unbalanced.
    EXPECT_EQ(moteur->Contrepartie(15, QString(), QString(), QString(), euros("1"), Monnaie(),
                                   QStringLiteral("99999999"), QStringLiteral("F000123"), QString(),
                                   QString(), QString(), QString(), QString(), Monnaie(), Monnaie()),
              eeCptCodeNonTrouve);
    EXPECT_EQ(moteur->GetNbLignes(), 0);
}

TEST_F(Saisie, LaBalanceDuDossierSuitLesLignes) {
    moteur->SetBalance(nullptr); // the accounting data module's
    // Reads year N of the account's balance row as "debit|credit". A missing row would read as an
    // empty text, so "0|0" further down means that the row stays with its totals brought back to
    // zero.
    const auto solde = [](const char* compte) {
        return rang(QStringLiteral("SELECT BAL_DEB_N, BAL_CRE_N FROM BALANCE WHERE CPT_CODE = \"%1\"")
                        .arg(QLatin1String(compte)))
            .replace(QStringLiteral(".0000"), QString());
    };
    ASSERT_EQ(moteur->_InitEcriture(2025, 5, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_EQ(ligne(15, "60700000", "100", "0"), eeOk);
    EXPECT_EQ(solde("60700000"), QStringLiteral("100|0"));
    // Account and amount change together: the old account gives back the 100 it had received, not
    // the new 150, and the new account takes the full 150.
    ASSERT_EQ(moteur->ModifierLigne(0, 15, QString(), QStringLiteral("L"), euros("150"), Monnaie(),
                                    QStringLiteral("21540000"), QString(), Monnaie(), QString(), QString(),
                                    Monnaie(), QString()),
              eeOk);
    EXPECT_EQ(solde("60700000"), QStringLiteral("0|0"));
    EXPECT_EQ(solde("21540000"), QStringLiteral("150|0"));
    moteur->SupprimerEnregLigne(0);
    EXPECT_EQ(solde("21540000"), QStringLiteral("0|0"));
}

// A debit and a credit of 100 on the same account make a balanced pair. Both are lettered through
// the engine, then every lettering of the entry is undone in one call.
TEST_F(Saisie, LettrerEtDelettrerLesLignesDeLEcriture) {
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    ASSERT_EQ(ligne(15, "C000001", "100", "0"), eeOk);
    ASSERT_EQ(ligne(15, "C000001", "0", "100"), eeOk);
    const int le0 = moteur->LLignes(0).LE_CODE, le1 = moteur->LLignes(1).LE_CODE;
    const QString code = moteur->AjouterLettrage(
        QStringLiteral("C000001"), {{le0, jourCompta(2025, 3, 31)}, {le1, jourCompta(2025, 3, 31)}},
        QString(), false);
    // Checked first because an empty code would equal the empty letter columns and make the next
    // two expectations pass without any lettering.
    EXPECT_FALSE(code.isEmpty());
    EXPECT_EQ(colonne(le0, "LE_LET"), code);
    EXPECT_EQ(colonne(le1, "LE_LET"), code);
    // The cache learns the lettering from its caller, as a load would.
    for (int i = 0; i < 2; ++i) {
        TLigneEcriture l = moteur->LLignes(i);
        l.LE_LET = code;
        moteur->ModifierEnregLigneCache(i, l);
    }
    moteur->SupprimerTousLesLettrages();
    // Cache and base are both read: clearing one alone would bring the letters back at the next
    // load or the next write of the line.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(moteur->LLignes(i).LE_LET.isEmpty());
        EXPECT_EQ(colonne(moteur->LLignes(i).LE_CODE, "LE_LET"), QString());
    }
}

// Analytics kept on three levels; 60700000 analytic without automatic key.
class SaisieAnalytique : public Saisie {
protected:
    void completerDossier(TJetStore& base) override {
        Saisie::completerDossier(base);
        base.executer(QStringLiteral(
            "UPDATE PARAMETRE_COMPTA SET PAR_NIV_ANA = 3, PAR_ANA12345 = TRUE, PAR_ANA6 = TRUE, "
            "PAR_ANA7 = TRUE"));
        // Only this account is marked analytic here; the parameters above open analytics for the
        // dossier, and the account's own flag makes its lines ask for a split.
        base.executer(QStringLiteral("UPDATE COMPTE SET CPT_ANA = \"O\" WHERE CPT_CODE = \"60700000\""));
    }
    static QString nbAnalytique(int le) {
        return valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ANALYTIQUE WHERE LE_CODE = %1").arg(le));
    }
};

// The same account is used twice with different switches. With only AfficherSaisieAna set and no
// window available, the line is stored without a split and without a message; with SaisieAnaAuto
// it falls back on the key '#ANA', writes one analytic row and says so.
TEST_F(SaisieAnalytique, CleParDefautOuFenetreAbsente) {
    // Undoes the fixture's SetAnalytique(false), without which neither line would look for a
    // split.
    moteur->SetAnalytique(true);
    QStringList messages;
    moteur->ListMsgGen = &messages;
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    // Without the analytic window the line is written without analytic rows.
    moteur->AfficherSaisieAna = true;
    ASSERT_EQ(ligne(15, "60700000", "40", "0"), eeOk);
    EXPECT_EQ(nbAnalytique(moteur->LLignes(0).LE_CODE), QStringLiteral("0"));
    EXPECT_TRUE(messages.isEmpty());
    // With SaisieAnaAuto the default key takes the whole amount.
    moteur->SaisieAnaAuto = true;
    ASSERT_EQ(ligne(15, "60700000", "60", "0"), eeOk);
    EXPECT_EQ(nbAnalytique(moteur->LLignes(1).LE_CODE), QStringLiteral("1"));
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Aucune clé de répartition automatique trouvé pour le compte "
                                         "'60700000', utilisation de la clé par défaut '#ANA'")});
}

// The two parameters are set opposite to each other so that their effect shows in CPT_TYPE_TVA: a
// customer account such as C0042 is expected with E, a supplier such as F0042 with D.
class CreationCompte : public Saisie {
protected:
    void completerDossier(TJetStore& base) override {
        Saisie::completerDossier(base);
        base.executer(QStringLiteral(
            "UPDATE PARAMETRE_COMPTA SET PAR_SAISIE_ENC_CLIENT = TRUE, PAR_SAISIE_ENC_FOURN = FALSE"));
    }
    // Gives category, VAT type, lettering flag and label joined by "|", or an empty text when the
    // account was not created.
    static QString compte(const char* code) {
        return rang(
            QStringLiteral(
                "SELECT CPT_CATEG, CPT_TYPE_TVA, CPT_LETTRABLE, CPT_LIB FROM COMPTE WHERE CPT_CODE = \"%1\"")
                .arg(QLatin1String(code)));
    }
};

// The account's properties are derived from its code: a leading C or F gives that category and a
// numeric code gives G. Among the numeric ones, 401100 can be lettered while 512000 and 706000
// cannot. The label comes from the line's, trimmed of its spaces.
TEST_F(CreationCompte, CategorieTvaEtLettrage) {
    moteur->CreerCompte = true;
    moteur->GenCompteAuto = true;
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    struct Cas {
        const char* code;
        const char* attendu;
    } cas[] = {{"401100", "G|D|O|Fournisseur"},
               {"512000", "G|D|N|Fournisseur"},
               {"C0042", "C|E|O|Fournisseur"},
               {"F0042", "F|D|O|Fournisseur"},
               {"706000", "G|E|N|Fournisseur"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(moteur->_AjouterLigne(15, QString(), QString(), QStringLiteral(" Fournisseur "), euros("1"),
                                        Monnaie(), QLatin1String(c.code)),
                  eeOk);
        EXPECT_EQ(compte(c.code), QLatin1String(c.attendu));
    }
}

// Stands in for the account window: odd calls refuse, even calls accept. The first call writes
// "Validé 0" and returns false, the second writes "Validé 1" and returns true. The counter is
// static and not reset, so any further use of this function shifts the labels.
bool fenetreRefuseUneFois(TZuvTable& t, bool modifNum) {
    static int appels = 0;
    EXPECT_FALSE(modifNum);
    // Post ends the edit, so the engine must put the table back into edit or insert before showing
    // the window again; this check would catch a second call on a table that is merely open.
    EXPECT_TRUE(t.State() == dsEdit || t.State() == dsInsert);
    t.FieldByName(QStringLiteral("CPT_LIB"))->SetAsString(QStringLiteral("Validé %1").arg(appels));
    // The record is posted even when the answer is a refusal, so on the second call the account
    // already exists in the table.
    t.Post();
    return ++appels % 2 == 0;
}

// GenCompteAuto is left unset, so creation goes through the window hook. The engine may not go on
// with an account that was not validated: it shows a message and opens the window again until the
// answer is true.
TEST_F(CreationCompte, LaFenetreDuCompteJusquALaValidation) {
    moteur->CreerCompte = true;
    ASSERT_EQ(moteur->_InitEcriture(2025, 3, u'E', QStringLiteral("OD")), eeOk);
    test::GardeCrochets crochets(CrochetsSaisieEcriture());
    crochets->ModifCompte = &fenetreRefuseUneFois;
    TInterceptionMessages messages(mrOk);
    const TErreurEcriture r = moteur->_AjouterLigne(15, QString(), QString(), QString(), euros("1"),
                                                    Monnaie(), QStringLiteral("62600000"));
    ASSERT_EQ(r, eeOk);
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Vous devez impérativement valider le compte !")});
    // The label "Validé 1" comes from the second call, which proves that the window was shown
    // again and that its last input was kept.
    EXPECT_EQ(compte("62600000"), QStringLiteral("G|E|N|Validé 1"));
}

} // namespace
