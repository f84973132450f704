// The note window on the accounting fixture with its web base (literals escaped by their authors,
// as the accounting module connects it), the mail double recording what would be sent.
//
// Batch 7 of the firm's accounting commons belongs to the dossier's bank account 30004 00550
// 00012345678 (named "BNP Agence Centre" in the commons); its local lines:
//   1 unassigned, a text full of quoting traps -> published
//   2 assigned to 512000                       -> not published
//   3 unassigned but not a bank-statement line -> not published
// Batch 8 has no unassigned line. TMP_ZUV holds two unassigned lines (one with a null account)
// and one assigned line.
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/entries/web/F_NoteEcr.h"
#include "data/U_AccesMoteur.h"
#include "data/U_ZuvTable.h"
#include "foundation/echanges/U_UtilsDiversMail.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/support/Textes.h"

#include <QtCore/QDate>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A text that every careless quoting breaks: both quotes, a backslash, a placeholder, brackets, a
// Jet function name and a line feed.
const QString kPiege = S("Il a dit \"voir [pièce] 50% %1\" \\ len(x) l'autre\nfin");

// Runs Action on the modal window once it shows; the window is cancelled afterwards if Action
// left it open.
void pendantLaNote(std::function<void(TFormNoteEcr*)> Action) {
    // The timer is queued before the window exists and fires only once the modal loop of
    // AfficherFeuille processes events. A test must therefore call pendantLaNote just before the
    // call that opens the window.
    QTimer::singleShot(0, [Action] {
        auto* f = qobject_cast<TFormNoteEcr*>(QApplication::activeModalWidget());
        // A fatal assertion returns from this lambda only: the test itself carries on and reports
        // the failure through its later checks.
        ASSERT_NE(f, nullptr);
        Action(f);
        // Without this, a window that Action left open would keep its modal loop running and the
        // test would never end.
        if (f->isVisible())
            f->reject();
    });
}

// Fixture that adds to the base one a bank account, two statement batches, three local lines and
// the temporary lines, then replaces the mail service with a recorder. The static helpers write or
// read one side at a time, so a test can compare the local base with the web base.
class NoteEcr : public FixtureBaseWeb {
protected:
    void SetUp() override {
        FixtureBaseWeb::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be tested here
        // before statements run on bases that may not be open.
        if (HasFatalFailure())
            return;
        fenetre = std::make_unique<TFormNoteEcr>();
        messagerie = std::make_shared<TMessagerieEnregistreuse>();
        // The service in place before is kept so that TearDown can put it back for the tests that
        // follow.
        ancienneMessagerie = DefinirMessagerie(messagerie);
        // Bank code, branch and account number are those of batches 7 and 8. The spaces around the
        // name are deliberate: the note is expected to start with "BNP Agence Centre," without
        // them.
        ExecuterSQL(
            QStringLiteral("DB_C_COMMUN"),
            QStringLiteral(
                "INSERT INTO BANQUE (BQE_CODE, CAB_CODE, DOS_CODE, BQE_LIB, BQE_DOM, BQE_ETAB, BQE_GUICHET, "
                "BQE_CPT) VALUES (1, %1, %2, \"Compte courant\", \" BNP Agence Centre \", \"30004\", "
                "\"00550\", \"00012345678\")")
                .arg(LitteralTexteJet(CodeCabinetCourant()), LitteralTexteJet(CodeDossierCourant())));
        // Emptied first so that the count is known: the empty account and the null one are both
        // unassigned, 512000 is not, which agrees with the "2 lignes" expected in the subject.
        ExecuterSQL(QStringLiteral("DB_TEMP"), QStringLiteral("DELETE FROM TMP_ZUV"));
        ExecuterSQL(QStringLiteral("DB_TEMP"),
                    QStringLiteral("INSERT INTO TMP_ZUV (TMP_CPT, TMP_NATM) VALUES (\"\", \"O\")"));
        ExecuterSQL(QStringLiteral("DB_TEMP"),
                    QStringLiteral("INSERT INTO TMP_ZUV (TMP_CPT, TMP_NATM) VALUES (NULL, \"O\")"));
        ExecuterSQL(QStringLiteral("DB_TEMP"),
                    QStringLiteral("INSERT INTO TMP_ZUV (TMP_CPT, TMP_NATM) VALUES (\"512000\", \"O\")"));
    }
    void TearDown() override {
        // The window goes first, while the mail double and the bases it may use are still there.
        fenetre.reset();
        // The recorder is null when SetUp stopped early. ancienneMessagerie was then never filled,
        // and restoring it would install a null service.
        if (messagerie)
            DefinirMessagerie(ancienneMessagerie);
        FixtureBaseWeb::TearDown();
    }
    void completerDossier(TJetStore& base) override {
        FixtureBaseWeb::completerDossier(base);
        // Operation codes are two characters long on the web copy.
        const struct {
            int code;
            const char* cpt;
            const char* natm;
        } lignes[] = {{1, "", "O"}, {2, "512000", "O"}, {3, "", "N"}};
        // Values are bound to the question marks, so kPiege enters the local base without any
        // quoting. Damage seen later on the web side then comes from the publishing. The amount
        // 125.5 has an exact binary form, which lets a test compare it with "=".
        for (const auto& l : lignes)
            base.executer(
                QStringLiteral(
                    "INSERT INTO ZUV_BANQUE_LIGNE (ZUV_LI_CODE, ZUV_CODE, ZUV_LI_CPT, ZUV_LI_NATM, "
                    "ZUV_LI_LIB, ZUV_LI_LIBCPLT, ZUV_LI_DAT, ZUV_LI_CRE, ZUV_LI_DEB, ZUV_LI_PIE, "
                    "ZUV_LI_NOTE, ZUV_LI_OPE, ZUV_LI_GED) VALUES (?, 7, ?, ?, ?, \"complément\", ?, "
                    "125.5, 0, \"P12\", ?, \"VI\", \"GED;42\")"),
                {l.code, QString::fromLatin1(l.cpt), QString::fromLatin1(l.natm),
                 QStringLiteral("Ligne %1").arg(l.code), test::jourCompta(2025, 3, 14), kPiege});
    }
    void completerCommun(TJetStore& commun) override {
        // Both batches share the account, the journal and the period, and differ only by code.
        // Only batch 7 gets lines in completerDossier.
        for (int lot : {7, 8})
            commun.executer(
                QStringLiteral(
                    "INSERT INTO ZUV_BANQUE (ZUV_CODE, CAB_CODE, DOS_CODE, ZUV_BQBAN, ZUV_BQGUI, "
                    "ZUV_BQCPT, ZUV_BQRIB, ZUV_IBAN, ZUV_SWIFT, ZUV_JNL, ZUV_PERD, ZUV_PERF) VALUES (?, "
                    "\"\", \"\", \"30004\", \"00550\", \"00012345678\", \"17\", "
                    "\"FR7630004005500001234567817\", \"BNPAFRPP\", \"BQ\", ?, ?)"),
                {lot, test::jourCompta(2025, 3, 1), test::jourCompta(2025, 3, 31)});
    }
    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        // Called after the setting, so that the statements creating the tables already run in that
        // mode.
        FixtureBaseWeb::creerTablesWeb();
    }

    static void emailDossier(const QString& adresse) {
        ExecuterSQL(
            QStringLiteral("DB_C_COMMUN"),
            QStringLiteral("UPDATE DOSSIER SET DOS_ADR_EMAIL = %1 WHERE CAB_CODE = %2 AND DOS_CODE = %3")
                .arg(LitteralTexteJet(adresse), LitteralTexteJet(CodeCabinetCourant()),
                     LitteralTexteJet(CodeDossierCourant())));
    }
    static void mailParDefaut(bool envoyer) {
        TZuvTable* t = DataModuleBDDCompta().TablePARAMETRE();
        t->Edit();
        t->FieldByName(QStringLiteral("PAR_MAIL_ZUV_BANQUE"))->SetAsBoolean(envoyer);
        t->Post();
    }
    // Reads the setting back with a query of its own instead of the table object used to write it,
    // so the value checked is the one stored.
    static bool mailParametre() {
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"),
                                   QStringLiteral("SELECT PAR_MAIL_ZUV_BANQUE FROM PARAMETRE_COMPTA"));
        return q->Fields(0)->AsBoolean();
    }
    // A local task as the integration leaves it, copied on the web base.
    static int tacheExistante(int ecr, int zuv, const QString& sujet, const QString& note, bool termine) {
        // The three-argument arg fills %1 to %3 in one pass, then each following arg takes the
        // lowest marker left, %4 and then %5. The subject and note given must hold no such marker
        // themselves, or the later calls would fill it.
        executerDossier(
            QStringLiteral(
                "INSERT INTO TACHE (TA_DATE_CREATION, TA_SUJET, TA_NOTE, TA_TERMINE, TA_AVANCEMENT, "
                "TA_CATEGORIE, ECR_CODE, ZUV_CODE) VALUES (#2025-02-03#, %1, %2, %3, 0, \"Client\", "
                "%4, %5)")
                .arg(LitteralTexteJet(sujet), LitteralTexteJet(note),
                     termine ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                .arg(ecr)
                .arg(zuv));
        // The insert gives no TA_CODE, so the new code is read back as the highest one.
        const int code = valeurDossier(QStringLiteral("SELECT MAX(TA_CODE) FROM TACHE")).toInt();
        // The web row takes the same code but other texts, so a test can tell whether the window
        // really rewrote it.
        executerWeb(
            QStringLiteral("INSERT INTO TACHE (TA_CODE, TA_SUJET, TA_NOTE, TA_TERMINE, ECR_CODE, ZUV_CODE, "
                           "TA_CATEGORIE) VALUES (%1, 'ancien', 'ancienne', %2, %3, %4, 'Client')")
                .arg(code)
                .arg(termine ? 1 : 0)
                .arg(ecr)
                .arg(zuv));
        return code;
    }
    // Subject, note, done (0 or 1), category, entry, batch and progress of a task, joined by "|".
    static QString tache(std::unique_ptr<TZuvQuery> q, bool avancement) {
        // A missing task gives an empty string, which differs from every expected text, instead of
        // reading fields without a record.
        if (q->IsEmpty())
            return QString();
        const auto texte = [&](const char* nom) { return q->FieldByName(QLatin1String(nom))->AsString(); };
        QStringList r{texte("TA_SUJET"),
                      texte("TA_NOTE"),
                      q->FieldByName(QStringLiteral("TA_TERMINE"))->AsBoolean() ? QStringLiteral("1")
                                                                                : QStringLiteral("0"),
                      texte("TA_CATEGORIE"),
                      texte("ECR_CODE"),
                      texte("ZUV_CODE")};
        // Asked for on the local side only: a local task has seven parts, as in "Ecriture
        // incorrecte||0|Client|41|0|0", and a web task the first six.
        if (avancement)
            r << texte("TA_AVANCEMENT");
        return r.join(u'|');
    }
    static QString tacheLocale(int code) {
        return tache(CreerObjetRequete(QStringLiteral("DB_D_COMPTA"),
                                       QStringLiteral("SELECT * FROM TACHE WHERE TA_CODE = %1").arg(code)),
                     true);
    }
    static QString tacheWeb(int code) {
        return tache(CreerObjetRequeteDAL(DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA,
                                          QStringLiteral("SELECT * FROM TACHE WHERE TA_CODE = %1").arg(code)),
                     false);
    }

    // One window serves the whole test, so successive calls of AfficherFeuille also check that
    // nothing remains from the call before.
    std::unique_ptr<TFormNoteEcr> fenetre;
    std::shared_ptr<TMessagerieEnregistreuse> messagerie;
    std::shared_ptr<TMessagerie> ancienneMessagerie;
};

TEST_F(NoteEcr, ANewEntryTaskIsWrittenOnBothBasesWithTheSameCodeAndItsTextsUnchanged) {
    // Starts at -1 so that a callback never called cannot pass for one that counted no task.
    int tachesAuRappel = -1;
    // The last argument, false, validates the note without showing the window, so no pendantLaNote
    // is needed here.
    fenetre->AfficherFeuille(
        QStringLiteral("Note concernant l'écriture"), 41, 0,
        [&] { tachesAuRappel = valeurDossier(QStringLiteral("SELECT COUNT(*) FROM TACHE")).toInt(); }, false);
    EXPECT_EQ(tachesAuRappel, 0); // the callback comes first
    EXPECT_EQ(fenetre->windowTitle(), S("Note concernant l'écriture"));
    EXPECT_EQ(fenetre->ComboBoxSujet->currentText(), QStringLiteral("Ecriture incorrecte"));
    const int code = fenetre->TaCode();
    ASSERT_GT(code, 0);
    // The two bars in a row are the empty note; the zeros after 41 are the batch and, locally, the
    // progress.
    EXPECT_EQ(tacheLocale(code), QStringLiteral("Ecriture incorrecte||0|Client|41|0|0"));
    EXPECT_EQ(tacheWeb(code), QStringLiteral("Ecriture incorrecte||0|Client|41|0"));
    // DATE drops the time of day and the comparison itself is selected, so a match reads as "1"
    // whatever the date format of the engine.
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT DATE(TA_DATE_CREATION) = '%1' FROM TACHE")
                            .arg(QDate::currentDate().toString(Qt::ISODate))),
              QStringLiteral("1"));

    // Opened again, the entry's task is found and rewritten with the texts as typed.
    pendantLaNote([&](TFormNoteEcr* f) {
        EXPECT_TRUE(f->CheckBoxTerminee->isVisible());
        f->ComboBoxSujet->setCurrentText(S("Numéro de \"pièce\" [incorrect]"));
        // The text holds %1, quotes, a backslash and a line feed: it comes back intact only if
        // both statements quote it correctly and no later substitution touches it.
        f->MemoNote->setPlainText(kPiege);
        f->BitBtnOk->click();
    });
    EXPECT_TRUE(fenetre->AfficherFeuille(QStringLiteral("Note"), 41, 0, {}, true));
    EXPECT_EQ(fenetre->TaCode(), code);
    // Still one task: the second validation updated the row instead of adding another.
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM TACHE")), QStringLiteral("1"));
    // Joined with + because kPiege contains %1, which arg would replace.
    EXPECT_EQ(tacheLocale(code),
              S("Numéro de \"pièce\" [incorrect]|") + kPiege + QStringLiteral("|0|Client|41|0|0"));
    EXPECT_EQ(tacheWeb(code),
              S("Numéro de \"pièce\" [incorrect]|") + kPiege + QStringLiteral("|0|Client|41|0"));
    EXPECT_TRUE(messagerie->Envois.isEmpty());
}

TEST_F(NoteEcr, AnExistingTaskShowsItsStateAndTheDoneBoxAsksWhetherToReopen) {
    // A done task stays done on No and is reopened on Yes. A task not done raises no question and
    // stays at 0.
    const struct {
        bool termine;
        QList<int> reponses; // to the reopen question (none when not asked)
        const char* attendu; // TA_TERMINE afterwards
    } cas[] = {{true, {mrNo}, "1"}, {true, {mrYes}, "0"}, {false, {}, "0"}};
    int ecr = 50;
    for (const auto& c : cas) {
        // first() is reached only for done tasks, which have a reply; the last case has an empty
        // list.
        SCOPED_TRACE(c.termine ? (c.reponses.first() == mrYes ? "Oui" : "Non") : "pas terminée");
        // Each case has an entry of its own, 51 to 53, so the window cannot find the task of the
        // case before.
        ++ecr;
        const int code = tacheExistante(ecr, 0, QStringLiteral("Plan comptable"),
                                        QStringLiteral("Compte 471 à solder"), c.termine);
        // Created inside the loop so that its messages are those of one case. The replies must be
        // queued before the window opens, since the question comes up during the modal call.
        TInterceptionMessages messages;
        for (int r : c.reponses)
            messages.AjouterReponse(r);
        pendantLaNote([&](TFormNoteEcr* f) {
            EXPECT_EQ(f->ComboBoxSujet->currentText(), QStringLiteral("Plan comptable"));
            EXPECT_EQ(f->MemoNote->toPlainText(), QStringLiteral("Compte 471 à solder"));
            EXPECT_TRUE(f->CheckBoxTerminee->isVisible());
            EXPECT_EQ(f->CheckBoxTerminee->isChecked(), c.termine);
            EXPECT_FALSE(f->CheckBoxEnvoiMail->isVisible());
            f->BitBtnOk->click();
        });
        EXPECT_TRUE(fenetre->AfficherFeuille(QStringLiteral("Note"), ecr, 0, {}, true));
        EXPECT_EQ(fenetre->TaCode(), code);
        // One message for each reply prepared, hence none at all for the task that was not done.
        EXPECT_EQ(messages.Messages().size(), c.reponses.size());
        if (!c.reponses.isEmpty()) {
            EXPECT_EQ(messages.Textes().first(),
                      S("Voulez-vous que le client soit informé à nouveau de votre remarque ?"));
        }
        EXPECT_EQ(tacheLocale(code).section(u'|', 2, 2), QLatin1String(c.attendu));
        // For the first case this reads "Plan comptable|Compte 471 à solder|1|Client|51|0": the
        // old web texts are gone although the user changed nothing.
        EXPECT_EQ(tacheWeb(code), QStringLiteral("Plan comptable|Compte 471 à solder|%1|Client|%2|0")
                                      .arg(QLatin1String(c.attendu))
                                      .arg(ecr));
    }
}

TEST_F(NoteEcr, ABatchWithoutDossierAddressOffersNoMail) {
    // An address made of spaces only has to count as no address.
    emailDossier(QStringLiteral("   "));
    mailParDefaut(true);
    pendantLaNote([&](TFormNoteEcr* f) {
        EXPECT_EQ(f->ComboBoxSujet->currentText(), S("2 lignes de relevés bancaires non affectées"));
        // The dates are the period of the batch and BQ is its journal, both from the commons.
        EXPECT_EQ(f->MemoNote->toPlainText(),
                  S("BNP Agence Centre, relevé du 01/03/2025 au 31/03/2025 sur journal BQ."));
        EXPECT_FALSE(f->CheckBoxTerminee->isVisible());
        EXPECT_TRUE(f->CheckBoxEnvoiMail->isVisible());
        // The box is shown but greyed, and unticked even though the setting asks for a mail.
        EXPECT_FALSE(f->CheckBoxEnvoiMail->isEnabled());
        EXPECT_FALSE(f->CheckBoxEnvoiMail->isChecked());
        f->BitBtnOk->click();
    });
    // Both an entry (12) and a batch (7) are given, to see which one the task is attached to.
    EXPECT_TRUE(fenetre->AfficherFeuille(QStringLiteral("Relevé"), 12, 7, {}, true));
    EXPECT_TRUE(messagerie->Envois.isEmpty());
    EXPECT_TRUE(mailParametre()); // the dossier's choice is kept for when it has an address
    // The task belongs to the batch, not to the entry given.
    EXPECT_EQ(tacheWeb(fenetre->TaCode()), S("2 lignes de relevés bancaires non affectées|BNP Agence Centre, "
                                             "relevé du 01/03/2025 au 31/03/2025 sur "
                                             "journal BQ.|0|Client|0|7"));
}

TEST_F(NoteEcr, ABatchWithDossierAddressSendsTheNoteAsTheDossierChose) {
    // The spaces around the address are expected to be gone from the recipient of the mail.
    emailDossier(QStringLiteral(" client@exemple.fr "));
    // A click inverts the box, which starts from the setting, so a mail goes out when exactly one
    // of the two is true.
    const struct {
        bool parametre; // PAR_MAIL_ZUV_BANQUE before
        bool clic;      // the user clicks the box
        int envois;
    } cas[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}, {false, true, 1}};
    for (const auto& c : cas) {
        SCOPED_TRACE(testing::Message() << c.parametre << c.clic);
        mailParDefaut(c.parametre);
        // The recorder is shared by the four cases; without this the counts would add up.
        messagerie->Envois.clear();
        pendantLaNote([&](TFormNoteEcr* f) {
            EXPECT_TRUE(f->CheckBoxEnvoiMail->isEnabled());
            EXPECT_EQ(f->CheckBoxEnvoiMail->isChecked(), c.parametre);
            if (c.clic)
                f->CheckBoxEnvoiMail->click();
            f->MemoNote->setPlainText(QStringLiteral("Merci d'affecter ces lignes."));
            f->BitBtnOk->click();
        });
        EXPECT_TRUE(fenetre->AfficherFeuille(QStringLiteral("Relevé"), 0, 7, {}, true));
        // On booleans, != is an exclusive or: the box as the user left it becomes the new setting.
        // Ticked then clicked gives false, and no mail.
        EXPECT_EQ(mailParametre(), c.parametre != c.clic);
        // Fatal, because first() below needs a mail in the list.
        ASSERT_EQ(messagerie->Envois.size(), c.envois);
        if (c.envois) {
            const TMessageMail& m = messagerie->Envois.first();
            EXPECT_EQ(m.Destinataires, QStringList{QStringLiteral("client@exemple.fr")});
            EXPECT_EQ(m.Sujet, S("2 lignes de relevés bancaires non affectées"));
            EXPECT_EQ(m.Corps, QStringLiteral("Merci d'affecter ces lignes."));
        }
    }
    // One task for the batch, found again each time.
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ZUV_CODE = 7")),
              QStringLiteral("1"));
    // The web base also keeps a single row after four validations, so the task was updated there
    // too.
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ZUV_CODE = 7")),
              QStringLiteral("1"));

    // Validated without the window, nothing is sent whatever the box said before.
    mailParDefaut(true);
    messagerie->Envois.clear();
    // The call returns false when no window is shown, even though the note is validated. The
    // address and the setting would both allow a mail here.
    EXPECT_FALSE(fenetre->AfficherFeuille(QStringLiteral("Relevé"), 0, 7, {}, false));
    EXPECT_TRUE(messagerie->Envois.isEmpty());
}

TEST_F(NoteEcr, TheBatchIsPublishedAgainOnTheWebOnlyWithItsUnassignedLines) {
    for (int lot : {7, 8})
        executerWeb(
            QStringLiteral(
                "INSERT INTO ZUV_BANQUE_INFO (ZUV_CODE, ZUV_LI_CODE, ZUV_LIB) VALUES (%1, 99, 'ancienne')")
                .arg(lot));
    // Only batch 8 starts with bank details, so the test covers both replacing a row and creating
    // one.
    executerWeb(QStringLiteral("INSERT INTO ZUV_BANQUE_RELEVE (ZUV_CODE, BQR_ETAB) VALUES (8, 'vieux')"));

    fenetre->AfficherFeuille(QStringLiteral("Relevé"), 0, 8, {}, false);
    // Batch 8 has no unassigned line: its web lines stay; its bank details are written again.
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT GROUP_CONCAT(ZUV_LI_CODE), GROUP_CONCAT(ZUV_LIB) FROM ZUV_BANQUE_INFO WHERE "
                  "ZUV_CODE = 8")),
              QStringLiteral("99|ancienne"));
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT COUNT(*), BQR_ETAB, BQR_GUICHET, BQR_IBAN, BQR_SWIFT, BQR_CPT, BQR_RIB FROM "
                  "ZUV_BANQUE_RELEVE WHERE ZUV_CODE = 8")),
              QStringLiteral("1|30004|00550|FR7630004005500001234567817|BNPAFRPP|00012345678|17"));
    // The task without the window keeps the batch subject.
    EXPECT_EQ(tacheLocale(fenetre->TaCode()).section(u'|', 0, 0),
              S("Lignes de relevés bancaires non affectés"));

    // Same call for the batch that has one line to publish.
    fenetre->AfficherFeuille(QStringLiteral("Relevé"), 0, 7, {}, false);
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT COUNT(*), ZUV_LI_CODE, ZUV_LIB, ZUV_LIBCPLT, DATE(ZUV_DATE) = '2025-03-14', "
                  "ZUV_PIECE, ZUV_CRE = 125.5, ZUV_DEB = 0, ZUV_LI_OPE, ZUV_LI_GED FROM ZUV_BANQUE_INFO "
                  "WHERE ZUV_CODE = 7")),
              S("1|1|Ligne 1|complément|1|P12|1|1|VI|GED;42"));
    // The note is read alone and compared whole, line feed included.
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT ZUV_NOTE FROM ZUV_BANQUE_INFO WHERE ZUV_CODE = 7")), kPiege);
    // One row for each batch: the old one of batch 8 was replaced, not doubled.
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ZUV_BANQUE_RELEVE")), QStringLiteral("2"));
}

// The web copy's failure is shown once the local task is written, which stays.
TEST_F(NoteEcr, AFailingWebStatementIsShownAfterTheLocalTaskWasWritten) {
    // Only the web table disappears, so the local write succeeds and the web statement that
    // follows fails.
    executerWeb(QStringLiteral("DROP TABLE TACHE"));
    // Must exist before the window opens, so that the error message is recorded instead of waiting
    // for a user.
    TInterceptionMessages messages;
    pendantLaNote([](TFormNoteEcr* f) { f->BitBtnOk->click(); });
    // The web failure has to end as a message, not as an exception reaching the caller.
    EXPECT_NO_THROW(fenetre->AfficherFeuille(QStringLiteral("Note"), 41, 0, {}, true));
    EXPECT_FALSE(fenetre->isVisible());
    ASSERT_EQ(messages.Textes().size(), 1);
    // Only the start is compared, since the text after it may vary with the failing statement.
    EXPECT_TRUE(messages.Textes()[0].startsWith(MessageEchecBaseWeb())) << messages.Textes()[0].toStdString();
    // The local task is not rolled back when the web copy fails.
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ECR_CODE = 41")),
              QStringLiteral("1"));
}

} // namespace
