// The lock predicates: journal lock date, collaborator lock, validation, supervision, and the
// accounts with validated or archived lines.
#include "accounting/accounts/U_EditCompteRegles.h"
#include "accounting/entries/U_GenEcr.h"
#include "tests/accounting/support/FixtureCompta.h"

#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/securite/U_Securite.h"

#include <gtest/gtest.h>

namespace {

using test::jourCompta;

// Checks the predicates that forbid changing an entry, each against rows that isolate one cause:
// journal date, blocking, validation or supervision of an account. The fixture writes entries,
// lines and archived rows by SQL, and the tests then call the predicates by entry number, journal
// or account code. Most predicates take a flag that decides whether a refusal also shows a
// message, so the tests check both the answer and the intercepted texts. Supervision marks and
// parameters changed during a test need a refresh of the module's table before the next call.
class Verrous : public FixtureDossierCompta {
protected:
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        // Entries: 1 blocked without name, 2 blocked by DUPONT, 3 free, 4 validated by DUPONT,
        // 5 validated without name; 6 of May 2025 and 7 of July 2025 on 60700000 and 51200000;
        // 8 of March 2026 on 60700000.
        const struct {
            // validee is a date held as a number, with 0 for an entry that is not validated.
            // collaborateur names who validated; a blocking collaborator goes in bloque, where
            // "#PAS" stands for a block without a name.
            int code, annee, mois;
            const char* bloque;
            double validee;
            const char* collaborateur;
        } ecritures[] = {{1, 2025, 5, "#PAS", 0, ""},
                         {2, 2025, 5, "DUPONT", 0, ""},
                         {3, 2025, 5, "", 0, ""},
                         {4, 2025, 5, "", jourCompta(2025, 6, 1), "DUPONT"},
                         {5, 2025, 5, "", jourCompta(2025, 6, 1), ""},
                         {6, 2025, 5, "", 0, ""},
                         {7, 2025, 7, "", 0, ""},
                         {8, 2026, 3, "", 0, ""}};
        for (const auto& e : ecritures)
            base.executer(
                QStringLiteral(
                    "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, "
                    "ECR_COL_BLOQUE, ECR_DATE_VAL, ECR_COL_VAL) VALUES (?, ?, ?, \"E\", \"OD\", ?, ?, ?)"),
                {e.code, e.annee, e.mois, QString::fromLatin1(e.bloque), e.validee,
                 QString::fromLatin1(e.collaborateur)});
        // Entries 1, 2, 3 and 5 get no line, since their tests only look at the header. 51200000
        // appears on entry 6 alone, which keeps it free of validated lines.
        const std::pair<int, const char*> lignes[] = {
            {4, "60700000"}, {6, "60700000"}, {6, "51200000"}, {7, "60700000"}, {8, "60700000"}};
        // The order number runs on across entries instead of restarting: entry 4 gets 0, entry 6
        // gets 1 and 2, entry 7 gets 3 and entry 8 gets 4.
        int ordre = 0;
        for (const auto& [ecr, compte] : lignes)
            base.executer(
                QStringLiteral(
                    "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_ORG, "
                    "LE_CRE_ORG, LE_DEB_PIV, LE_CRE_PIV) VALUES (?, ?, 15, ?, 100, 0, 100, 0.01)"),
                {ecr, ordre++, QString::fromLatin1(compte)});
        // The archived account 70700000 has no line among the live entries above, so the archive
        // check cannot succeed by reading the live lines.
        base.executer(QStringLiteral(
            "INSERT INTO HISTO_ECRITURE (HE_CODE, JNL_CODE, HE_ANNEE, HE_MOIS) VALUES (1, \"OD\", "
            "2024, 5)"));
        base.executer(
            QStringLiteral("INSERT INTO HISTO_LIGNE_ECRITURE (HE_CODE, CPT_CODE) VALUES (1, \"70700000\")"));
    }
    // Review marks of supervision on an account's balance row.
    static void superviser(const char* compte, const char* n, const char* np1) {
        // Both marks are written on each call, so passing "" clears a mark left by an earlier
        // call.
        executerDossier(
            QStringLiteral(
                "UPDATE BALANCE SET COL_CODE_SUP = \"%1\", COL_CODE_SUP_NP1 = \"%2\" WHERE CPT_CODE = "
                "\"%3\"")
                .arg(QString::fromLatin1(n), QString::fromLatin1(np1), QString::fromLatin1(compte)));
        // The UPDATE bypasses the module's balance table, which has to be refreshed to show the
        // new marks.
        rafraichir({&TDataModuleBDDCompta::TableBALANCEBrute});
    }
};

TEST_F(Verrous, JournalBloque) {
    // A journal without a lock date answers 0, not an error.
    EXPECT_EQ(DateBlocageJournal(QStringLiteral("BQB")), jourCompta(2025, 3, 31));
    EXPECT_EQ(DateBlocageJournal(QStringLiteral("AC")), 0);
    const struct {
        const char* journal;
        // The operation selects the first word of the message: 0 for entry, 1 for modification, 2
        // for deletion. The lock date itself is included: 31/03/2025 is refused and 01/04/2025
        // passes.
        int operation;
        QDate date;
        const char* message; // nullptr: not locked
    } cas[] = {
        {"BQB", 0, {2025, 3, 31}, "Saisie impossible !\r\nJournal bloqué jusqu'au 31/03/2025."},
        {"BQB", 1, {2025, 1, 1}, "Modification impossible !\r\nJournal bloqué jusqu'au 31/03/2025."},
        {"BQB", 2, {2024, 12, 31}, "Suppression impossible !\r\nJournal bloqué jusqu'au 31/03/2025."},
        {"BQB", 0, {2025, 4, 1}, nullptr},
        {"AC", 0, {2025, 1, 1}, nullptr},
    };
    for (const auto& c : cas) {
        // A new interceptor per case keeps the messages of the previous case out of the
        // comparison.
        TInterceptionMessages messages;
        EXPECT_EQ(JournalBloque(QString::fromLatin1(c.journal), c.operation, true, DateEnJour(c.date)),
                  c.message != nullptr)
            << c.journal << c.operation;
        EXPECT_EQ(messages.Textes(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    }
    TInterceptionMessages silence;
    EXPECT_TRUE(JournalBloque(QStringLiteral("BQB"), 0, false, jourCompta(2025, 2, 1)));
    EXPECT_TRUE(silence.Messages().isEmpty());
    // An unknown journal raises even with messages turned off and a date of 0; it is not taken for
    // an unlocked one.
    EXPECT_EQ(test::messageEGestion([] { JournalBloque(QStringLiteral("ZZ"), 0, false, 0); }),
              QStringLiteral("Journal \"ZZ\" non trouvé !"));
    EXPECT_EQ(test::messageEGestion([] { DateBlocageJournal(QStringLiteral("Z\"Z")); }),
              QStringLiteral("Journal \"Z\"Z\" non trouvé !"));
}

TEST_F(Verrous, EcritureBloqueeEtValidee) {
    const struct {
        int ecriture;
        bool bloquee, validee;
        const char* message;
    } cas[] = {
        {1, true, false, "Vous ne pouvez pas modifier ou supprimer cette écriture car elle a été bloquée !"},
        {2, true, false,
         "Vous ne pouvez pas modifier ou supprimer cette écriture car elle a été bloquée par le "
         "collaborateur DUPONT !"},
        {3, false, false, nullptr},
        {4, false, true,
         "Vous ne pouvez pas modifier ou supprimer cette écriture car elle a été validée par le "
         "collaborateur DUPONT !"},
        {5, false, true, "Vous ne pouvez pas modifier ou supprimer cette écriture car elle a été validée !"},
    };
    for (const auto& c : cas) {
        TInterceptionMessages messages;
        // No entry is both blocked and validated, so calling the two predicates in turn yields one
        // message at most.
        EXPECT_EQ(EcritureBloquee(c.ecriture, true), c.bloquee) << c.ecriture;
        EXPECT_EQ(EcritureValidee(c.ecriture, true), c.validee) << c.ecriture;
        EXPECT_EQ(messages.Textes(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
            << c.ecriture;
        // With the flag off the answers stay the same and nothing is shown, which is why the
        // message count is still at most 1 afterwards.
        EXPECT_EQ(EcritureBloquee(c.ecriture, false) || EcritureValidee(c.ecriture, false),
                  c.bloquee || c.validee);
        EXPECT_LE(messages.Messages().size(), 1);
    }
    // The output string starts non-empty and holds DUPONT before the second call, so a free entry
    // must clear it rather than leave it untouched.
    QString collaborateur = QStringLiteral("x");
    CollaborateurBlocageEcriture(2, collaborateur);
    EXPECT_EQ(collaborateur, QStringLiteral("DUPONT"));
    CollaborateurBlocageEcriture(3, collaborateur);
    EXPECT_TRUE(collaborateur.isEmpty());
    // A missing entry raises an error in all three predicates instead of passing for an unlocked
    // one.
    for (const auto& f : std::vector<std::function<void()>>{[] { EcritureBloquee(999, true); },
                                                            [] { EcritureValidee(999, true); },
                                                            [] { CompteSuperviseDansEcriture(999, true); }})
        EXPECT_EQ(test::messageEGestion(f), QStringLiteral("Ecriture 999 non trouvée !"));
}

// A supervised account locks the entries of the months up to the review date (30/06/2025): in N by
// either mark, in N+1 by the N+1 mark only; the supervisor and the supervised entry mode pass.
TEST_F(Verrous, CompteSupervise) {
    const QString texte = QStringLiteral(
        "Vous ne pouvez pas modifier ou supprimer cette écriture car un compte a été supervisé !");
    {
        TInterceptionMessages messages;
        EXPECT_FALSE(CompteSuperviseDansEcriture(6, true));
        superviser("60700000", "", "SUP");
        EXPECT_TRUE(CompteSuperviseDansEcriture(6, true));
        EXPECT_EQ(messages.Textes(), QStringList{texte});
        // This call moves the mark from N+1 to N, and entry 6 of May 2025 stays locked under
        // either.
        superviser("60700000", "SUP", "");
        EXPECT_TRUE(CompteSuperviseDansEcriture(6, false));
        // July is after the review date.
        EXPECT_FALSE(CompteSuperviseDansEcriture(7, true));
        // Only the first locked call adds a text: the second runs with messages off, and the July
        // entry is not locked.
        EXPECT_EQ(messages.Messages().size(), 1);
    }
    // In N+1 (review date moved to 30/06/2026) only the N+1 mark counts.
    executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_REV_DATE = #06/30/2026#"));
    rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
    // The N mark set at the end of the block above still stands, yet it does not lock entry 8 of
    // March 2026.
    EXPECT_FALSE(CompteSuperviseDansEcriture(8, false));
    superviser("60700000", "", "SUP");
    EXPECT_TRUE(CompteSuperviseDansEcriture(8, false));
    // Supervised entry: the dossier defers to the firm ("C"), which says "O".
    ExecuterSQL(QStringLiteral("DB_C_COMPTA"),
                QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_SAISIE_SUPERV = \"O\""));
    rafraichir({&TDataModuleBDDCompta::TableCABINET_PARAMETRE});
    // Stops the test here if the parameter did not take effect, because the two answers below
    // depend on it.
    ASSERT_TRUE(SaisieSupervisee());
    EXPECT_FALSE(CompteSuperviseDansEcriture(8, false));
    EXPECT_FALSE(CompteSuperviseDansEcriture(6, false));
    ExecuterSQL(QStringLiteral("DB_C_COMPTA"),
                QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_SAISIE_SUPERV = \"N\""));
    rafraichir({&TDataModuleBDDCompta::TableCABINET_PARAMETRE});
    // The lock must return once the firm's parameter is back to "N"; otherwise the last check
    // could pass without the supervision right playing a part.
    EXPECT_TRUE(CompteSuperviseDansEcriture(8, false));
    // The holder of the supervision right: ADMIN's profile grants every known function.
    TMemDataSet& fonctions = DataModuleBDDCommun().kbmMemTableFONCTION;
    // Until this row exists RSUP is not a known function, so the same collaborator was refused in
    // the calls above.
    fonctions.Append();
    fonctions.FieldByName(QStringLiteral("FONC_CODE"))->SetAsString(QStringLiteral("RSUP"));
    fonctions.Post();
    ASSERT_TRUE(
        AccesFonctionAutorise(CodeCollaborateurCourant(), QStringLiteral("RSUP"), CodeDossierCourant()));
    EXPECT_FALSE(CompteSuperviseDansEcriture(8, false));
}

TEST_F(Verrous, ComptesAvecLignesValideesOuHistorisees) {
    EXPECT_TRUE(CompteADesLignesValidees(QStringLiteral("60700000")));  // entry 4
    EXPECT_FALSE(CompteADesLignesValidees(QStringLiteral("51200000"))); // entry 6 only
    EXPECT_TRUE(CompteADesLignesHistorisees(QStringLiteral("70700000")));
    // 60700000 has live lines, one of them validated, but none in the archive.
    EXPECT_FALSE(CompteADesLignesHistorisees(QStringLiteral("60700000")));
    // A code is a value, never a part of the statement.
    EXPECT_FALSE(CompteADesLignesValidees(QStringLiteral("x\") OR (1 = 1) OR (\"")));
    // Were the text pasted into the statement, its condition would hold for every row and, with an
    // archived line present, the answer would turn true.
    EXPECT_FALSE(CompteADesLignesHistorisees(QStringLiteral("x\") OR (1 = 1) OR (\"")));
}

// The pivot balance of the row the module's line table stands on.
TEST_F(Verrous, SoldePivotDeLaLigneCourante) {
    // The engine has no cached line here, so the amounts come from the module's current row. That
    // row has a pivot debit of 100 and a pivot credit of 0.01, giving 99.99, or 999900
    // ten-thousandths. The original credit is 0, so a balance taken from the original amounts
    // would give 100 instead.
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    ASSERT_TRUE(m.TableECRITURE()->FindKey({QVariant(4)}, false));
    m.TableLIGNE_ECRITURE()->First();
    TGenererEcriture moteur;
    EXPECT_EQ(moteur.ObtenirSoldePivot(), Monnaie::depuisDixMilliemes(999900));
}

} // namespace
