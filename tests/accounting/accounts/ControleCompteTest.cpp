// The account check on the fixture dossier: one-digit entries, the 0/9 rewriting, the number
// form, the reference chart, the journal's forbidden roots, existence with creation, the entry ban
// and the review supervision.
#include "FixtureComptes.h"

#include "accounting/accounts/U_EditCompteRegles.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "tests/support/GardeCrochets.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kSupervise = "Ce compte est supervisé !";

// The cases are filled by position and may stop after the message, the remaining members taking
// their defaults. A new member therefore belongs at the end with a default, or the values of the
// existing cases would shift.
struct CasControle {
    const char* nom;
    const char* texte;
    // An empty journal leaves out the rules tied to a journal: "0401" becomes C0401 with journal
    // AC, but is only padded to 04010000 without one.
    const char* journal;
    // A date of 0 stands for no date, and supervision is then not checked.
    double date;
    const char* attendu; // text after the check
    bool resultat;
    const char* message;            // "" when none
    bool controleReference = false; // CAB_CTRL_CPT
    char cpt09 = '1';
    const char* sup = ""; // supervisors of 60700000 for the exercise and the next one
    const char* supNP1 = "";
    bool saisieSupervisee = false; // PAR_SAISIE_SUPERV "O"
    bool revisionSuivante = false; // review date 31/03/2026 instead of 30/06/2025
    bool droitSupervision = false; // the collaborator holds "RSUP" (from then on)
};

class ControleCompte : public FixtureComptes {
protected:
    void SetUp() override {
        // The base class prepares the dossier that the table is opened on, so it comes first;
        // TearDown goes the other way and releases the table before the dossier.
        FixtureComptes::SetUp();
        // The caller's table: every account, collectives included.
        comptes = CreerObjetTable(QStringLiteral("DB_D_COMPTA"), QStringLiteral("COMPTE"), QString(), true,
                                  mcComplet);
    }
    void TearDown() override {
        comptes.reset();
        FixtureComptes::TearDown();
    }

    bool controler(QString& texte, const CasControle& c, bool creation = false) {
        TParamsControleCompte p;
        // With a length of 8 and trailing zeros, "607" is completed to 60700000. The text is both
        // input and output, so the caller sees the completed or rewritten number in it.
        p.LongueurTravail = 8;
        p.ZerosTerminaux = true;
        p.ValCpt0 = QChar::fromLatin1(c.cpt09);
        return ControlerNumeroCompte(texte, p, *comptes, QString::fromLatin1(c.journal), creation, nullptr,
                                     c.date);
    }

    std::unique_ptr<TZuvTable> comptes;
    test::GardeCrochets<TCreationCompte> creation{CreationCompte()};
    test::GardeCrochets<TCrochetsParametresCompta> crochetsCompta{CrochetsParametresCompta()};
};

TEST_F(ControleCompte, Cas) {
    using test::jourCompta;
    // One date for each period that supervision distinguishes: before the review date of
    // 30/06/2025, after it but within the exercise, and in the next exercise.
    const double mai = jourCompta(2025, 5, 15), juillet = jourCompta(2025, 7, 15),
                 janvier = jourCompta(2026, 1, 15);
    // The chart of reference roots of the dossier, for the reference check.
    CrochetsParametresCompta().RacinesReference = [] {
        // 707 is not among the roots, so 70700000 is refused when the reference check is on, while
        // 607 is accepted.
        return QStringList({QStringLiteral("401"), QStringLiteral("411"), QStringLiteral("607")});
    };
    // The expected text also fixes the order of the checks. A forbidden root is refused before
    // completion, so "44566" stays as typed, whereas a collective is refused after it, so "41"
    // comes back as 41000000. A single digit is first looked up as a frequent account, then as an
    // account of its class: "4" gives 41100000, "6" gives 60600000 and "8" finds neither.
    const CasControle cas[] = {
        {"Vide", "", "AC", 0, "", true, ""},
        {"LibelleNettoye", "+607", "", 0, "60700000", true, ""},
        {"CompteFrequent", "4", "AC", 0, "41100000", true, ""},
        {"CompteDeClasse", "6", "AC", 0, "60600000", true, ""},
        {"NiFrequentNiClasse", "8", "AC", 0, "8", false,
         "Compte fréquent n°8 non renseigné et aucun compte de classe 8 trouvé!"},
        {"JournalInconnu", "6", "ZZ", 0, "6", false, "Numéro de compte comptable incorrect !"},
        {"Reecriture09", "0401", "AC", 0, "C0401", true, ""},
        {"Reecriture09SansJournal", "0401", "", 0, "04010000", true, ""},
        {"Incorrect", "X12", "", 0, "X12", false, "Numéro de compte comptable incorrect !"},
        {"HorsPlanDeReference", "70700000", "", 0, "70700000", false,
         "Compte \"70700000\" non présent dans le plan de référence \"%1\" !", true},
        {"DansPlanDeReference", "607", "", 0, "60700000", true, "", true},
        {"RacineInterdite", "44566", "AC", 0, "44566", false, "Racine de compte interdite !"},
        {"RacineAutreJournal", "44566", "VT", 0, "44566000", true, ""},
        {"Collectif", "41", "", 0, "41000000", false, "Impossible de saisir un collectif !"},
        {"SaisieInterdite", "408", "", 0, "40800000", false, "La saisie sur ce compte est interdite !"},
        // Supervision: only up to the review date (30/06/2025).
        {"SuperviseAvantRevision", "607", "", mai, "60700000", false, kSupervise, false, '1', "SUP"},
        {"SuperviseApresRevision", "607", "", juillet, "60700000", true, "", false, '1', "SUP"},
        {"SuperviseSansDate", "607", "", 0, "60700000", true, "", false, '1', "SUP"},
        {"SuperviseExerciceSuivantSeul", "607", "", mai, "60700000", false, kSupervise, false, '1', "",
         "SUP"},
        {"NonSupervise", "607", "", mai, "60700000", true, ""},
        {"SaisieSupervisee", "607", "", mai, "60700000", true, "", false, '1', "SUP", "", true},
        // After the exercise end (review date moved into the next exercise): only its supervisor.
        {"ApresExerciceSuperviseurN", "607", "", janvier, "60700000", true, "", false, '1', "SUP", "", false,
         true},
        {"ApresExerciceSuperviseurN1", "607", "", janvier, "60700000", false, kSupervise, false, '1', "",
         "SUP", false, true},
        {"DroitDeSupervision", "607", "", mai, "60700000", true, "", false, '1', "SUP", "SUP", false, false,
         true},
    };
    // The code of the chart comes from the dossier, so the expected message holds a %1 that is
    // replaced when it is compared.
    const QString reference = CodePlanReferenceDossier();
    for (const CasControle& c : cas) {
        SCOPED_TRACE(c.nom);
        // Supervisors are cleared on all rows before one account receives its own, so that no case
        // inherits them from the previous one.
        executerDossier(QStringLiteral("UPDATE BALANCE SET COL_CODE_SUP = \"\", COL_CODE_SUP_NP1 = \"\""));
        executerDossier(
            QStringLiteral(
                "UPDATE BALANCE SET COL_CODE_SUP = \"%1\", COL_CODE_SUP_NP1 = \"%2\" WHERE CPT_CODE "
                "= \"60700000\"")
                .arg(QString::fromLatin1(c.sup), QString::fromLatin1(c.supNP1)));
        // With the review date at 31/03/2026, 15/01/2026 still falls before it. The two cases
        // after the exercise end thus depend only on which supervisor is set: the current one no
        // longer blocks, the next one does.
        executerDossier(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_SAISIE_SUPERV = \"%1\", PAR_REV_DATE = %2")
                .arg(c.saisieSupervisee ? QStringLiteral("O") : QStringLiteral("N"))
                .arg(c.revisionSuivante ? QStringLiteral("DATESERIAL(2026, 3, 31)")
                                        : QStringLiteral("DATESERIAL(2025, 6, 30)")));
        executerCommun(QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_CTRL_CPT = %1")
                           .arg(c.controleReference ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
        // The updates above go straight to the base, so the table already open on the parameters
        // has to be refreshed before the check reads it.
        rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
        // The raw balance has no key to come back to: read again from the start.
        DataModuleBDDCompta().TableBALANCEBrute()->Close();
        DataModuleBDDCompta().TableBALANCEBrute()->Open();
        // The function row is not taken out again, so the case that uses it has to stay last: a
        // refusal for supervision placed after it would no longer occur.
        if (c.droitSupervision) {
            // ADMIN's profile grants every known function.
            TMemDataSet& fonctions = DataModuleBDDCommun().kbmMemTableFONCTION;
            fonctions.Append();
            fonctions.FieldByName(QStringLiteral("FONC_CODE"))->SetAsString(QStringLiteral("RSUP"));
            fonctions.Post();
        }
        TInterceptionMessages messages(mrOk);
        QString texte = QString::fromUtf8(c.texte);
        EXPECT_EQ(controler(texte, c), c.resultat);
        EXPECT_EQ(texte, QString::fromUtf8(c.attendu));
        // A case without a message expects an empty list, which also catches an unexpected message
        // on an accepted number.
        EXPECT_EQ(messages.Textes(),
                  *c.message
                      ? QStringList({QString::fromUtf8(c.message).replace(QStringLiteral("%1"), reference)})
                      : QStringList());
        // An accepted number that the table does not hold is left as a pending insert. It is
        // cancelled so that the next case starts from a table in browse state.
        if (comptes->State() == dsInsert)
            comptes->Cancel();
    }
}

// A missing account: left added to the caller's table when creation is not allowed, else created
// through the account window, which may be cancelled.
TEST_F(ControleCompte, Creation) {
    // No journal and no date: only the form of the number and the existence of the account matter
    // here.
    const CasControle c{"", "", "", 0, "", true, ""};
    TInterceptionMessages messages(mrOk);

    QString texte = QStringLiteral("622");
    // The check succeeds although the account is missing. The row is prepared with its code but
    // not posted, which leaves completing or cancelling it to the caller.
    EXPECT_TRUE(controler(texte, c, false));
    EXPECT_EQ(texte, QStringLiteral("62200000"));
    ASSERT_EQ(comptes->State(), dsInsert);
    EXPECT_EQ(comptes->FieldByName(QStringLiteral("CPT_CODE"))->AsString(), texte);
    // Without this the next check would start on a table still in insert state.
    comptes->Cancel();

    // No account window available: nothing created.
    CreationCompte() = nullptr;
    texte = QStringLiteral("622");
    EXPECT_FALSE(controler(texte, c, true));
    // When creation is asked for but fails, the pending row is dropped by the check itself, unlike
    // in the first case.
    EXPECT_EQ(comptes->State(), dsBrowse);

    int appels = 0;
    // The window receives the table with the completed code already in place: 62200000, not the
    // typed 622. Returning false stands for a cancelled window.
    CreationCompte() = [&appels](TZuvTable& table, QWidget*, QString&) {
        ++appels;
        EXPECT_EQ(table.FieldByName(QStringLiteral("CPT_CODE"))->AsString(), QStringLiteral("62200000"));
        return false;
    };
    EXPECT_FALSE(controler(texte, c, true));
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(comptes->State(), dsBrowse);
    EXPECT_FALSE(comptes->FindKey({QVariant(QStringLiteral("62200000"))}));

    // The window may change the code before posting. It reports the final one through its last
    // parameter, and the edited text must follow it, so "622" ends as 62260000 and not 62200000.
    CreationCompte() = [](TZuvTable& table, QWidget*, QString& code) {
        table.FieldByName(QStringLiteral("CPT_LIB"))->SetAsString(QStringLiteral("Honoraires"));
        table.FieldByName(QStringLiteral("CPT_CODE"))->SetAsString(QStringLiteral("62260000"));
        table.Post();
        code = QStringLiteral("62260000");
        return true;
    };
    texte = QStringLiteral("622");
    EXPECT_TRUE(controler(texte, c, true));
    EXPECT_EQ(texte, QStringLiteral("62260000"));
    // Read from the base and not from the table, to show that the posted row was really stored.
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"62260000\"")),
              QStringLiteral("Honoraires"));
    // Neither the missing window nor the cancelled one shows a message; the caller learns of the
    // refusal from the result alone.
    EXPECT_TRUE(messages.Textes().isEmpty());
}

} // namespace
