// The review of the web entries without its window, on the web entries of FixtureRecupEcrWeb.
#include "FixtureRecupEcrWeb.h"

#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/noyau/U_Test.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/Textes.h"
#include <QtCore/QDate>

#include <gtest/gtest.h>

namespace {

// Drives a TRecupEcrWeb model without a window and checks its lists, the messages it returns and
// the rows it changes in the databases. Setup prepares and loads the model, so a test starts with
// journals already listed and a default selection in FListeEcr. Tests then change that selection
// by journal, by toggle or by replacing it, and the filing plan, locked journal and summary checks
// answer for the result. An empty text means that nothing is refused. State outside the model,
// such as the client access mode or the document opener, is put back by the test that changes it.
const QString kPlanIncomplet =
    S("L'intégration des écritures de i-Ordane Vantor n'est pas réalisable. \r\nLes écritures sélectionnées "
      "comportent "
      "des documents Varlo et le paramétrage des plans de classements n'est pas complet. \r\n\r\n");

// GoogleTest builds a new fixture object for each test, so a selection or task list changed in one
// test does not reach the next through modele.
class RecupEcrWeb : public FixtureRecupEcrWeb {
protected:
    void SetUp() override {
        FixtureRecupEcrWeb::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this test the
        // model would be loaded on a half-prepared base.
        if (HasFatalFailure())
            return;
        modele.Preparer();
        // Fills the journals, the held-back lists and the default selection that the first test
        // reads without any other call.
        modele.Charger();
    }
    // Only these entries selected.
    void selectionner(std::initializer_list<int> ecritures) {
        // Loading has already selected entries, so they are cleared first. The given order is
        // kept, and an empty list leaves nothing selected.
        modele.DeselectionnerTout();
        for (int e : ecritures)
            modele.FListeEcr.Ajouter(e);
    }

    TRecupEcrWeb modele;
};

TEST_F(RecupEcrWeb, LoadingHoldsBackTaskedEntriesAndSelectsOnlyBalancedEligibleOnes) {
    QStringList journaux;
    // Code and type are joined by a colon, so "AC:" is a journal with an empty type and "VT:P" one
    // of type P.
    for (const TJournalWeb& j : modele.Journaux())
        journaux << j.JNL_CODE + u':' + j.JNL_TYPE;
    // TK holds only an entry with an open task: no tab.
    EXPECT_EQ(journaux.join(u' '), QStringLiteral("AC: BQB: VT:P"));
    EXPECT_EQ(liste(modele.ListeTache), QStringLiteral("104 201"));
    EXPECT_EQ(liste(modele.ListeEcrDesequilibree), QStringLiteral("103"));
    // 102 and 105 are missing here without being listed as unbalanced: the length of their
    // accounts excludes them, as the toggle test shows.
    EXPECT_EQ(liste(modele.FListeEcr), QStringLiteral("101 301 302 303 401 402"));

    // The first journal is shown, without the held-back entry.
    EXPECT_EQ(modele.JournalCourant(), QStringLiteral("AC"));
    // Only the tasked entry leaves the display. 102, 103 and 105 stay visible although they cannot
    // be selected.
    EXPECT_EQ(modele.EcrituresJournal(), (QList<int>{101, 102, 103, 105}));
    const TLigneEcrWeb& l = modele.Lignes().first();
    EXPECT_EQ(l.LE_DATE, QDate(2025, 1, 15));
    // DebutEcr marks the first line of an entry. The second row continues 101, so it is false
    // there.
    EXPECT_TRUE(l.DebutEcr);
    EXPECT_FALSE(modele.Lignes()[1].DebutEcr);
    EXPECT_EQ(l.LE_DEB_PIV, test::euros("100"));
    // One for each of the four entries displayed, not one for each line.
    EXPECT_EQ(modele.ListeRuptureTrait.Count(), 4);

    // Basket references count only in a "P" journal; the lock date is the local journal's.
    modele.ChargerLignes(QStringLiteral("VT"));
    EXPECT_EQ(modele.Lignes().first().TMP_GED, 2);
    modele.ChargerLignes(QStringLiteral("BQB"));
    EXPECT_EQ(modele.DateBlocageJournalCourant(), test::jourCompta(2025, 3, 31));
    EXPECT_TRUE(modele.Lignes().first().ECR_EXT_AFF);
    // A journal left out at loading is an error when its lines are asked for, not an empty list.
    EXPECT_EQ(test::messageEGestion([&] { modele.ChargerLignes(QStringLiteral("TK")); }),
              S("Code journal \"TK\" non trouvé lors de l'intégration !"));
}

TEST_F(RecupEcrWeb, SelectionByJournalAndTogglesRefuseWhatCannotBeIntegrated) {
    modele.ChargerLignes(QStringLiteral("AC"));
    // Works on the journal last loaded, here AC: only 101 goes, and the entries of the other
    // journals stay selected.
    modele.DeselectionnerJournal();
    EXPECT_EQ(liste(modele.FListeEcr), QStringLiteral("301 302 303 401 402"));
    // Client and supplier accounts and texts that are not numbers are not measured.
    EXPECT_EQ(
        modele.SelectionnerJournal(),
        S("Toutes les écritures du journal ne sont pas intégrables. La longueur des comptes suivants est "
          "incorrecte ! \r\n607000\r\n6070\r\n4456600"));
    // The list keeps the order of addition, so 101, removed and then selected again, is now last.
    EXPECT_EQ(liste(modele.FListeEcr), QStringLiteral("301 302 303 401 402 101"));

    // The cases share one model and run in order, so each expected selection starts from the one
    // before. A refusal leaves it unchanged; the two toggles of 101 remove it, then add it back at
    // the end.
    const struct {
        int ecr;
        const char* message;
        const char* selection; // FListeEcr afterwards
    } cas[] = {
        {103, "Cette écriture est déséquilibrée, elle n'est pas intégrable.", "301 302 303 401 402 101"},
        {102, "Cette écriture n'est pas intégrable. La longueur du comptes \"607000\" est incorrecte !",
         "301 302 303 401 402 101"},
        {105,
         "Cette écriture n'est pas intégrable. La longueur des comptes suivants est incorrecte ! "
         "\r\n6070\r\n4456600",
         "301 302 303 401 402 101"},
        {101, "", "301 302 303 401 402"},
        {101, "", "301 302 303 401 402 101"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ecr);
        // The returned text is the reason for a refusal and is empty when the toggle took place.
        EXPECT_EQ(modele.Basculer(c.ecr), S(c.message));
        EXPECT_EQ(liste(modele.FListeEcr), QLatin1String(c.selection));
    }

    // An entry given a task here is neither selected by the journal nor by hand.
    modele.Basculer(101);
    // Stands for a task written during the review. 101 was deselected just before, so the calls
    // below show that nothing brings it back.
    modele.FListeEcrTache.Ajouter(101);
    modele.SelectionnerJournal();
    EXPECT_FALSE(modele.EstSelectionnee(101));
    EXPECT_EQ(modele.Basculer(101), S("Une tâche est associée à cette écriture !"));
    EXPECT_FALSE(modele.EstSelectionnee(101));
    // Unlike DeselectionnerJournal, this also clears the entries of journals that are not
    // displayed.
    modele.DeselectionnerTout();
    EXPECT_EQ(modele.FListeEcr.Count(), 0);
}

TEST_F(RecupEcrWeb, TheFilingPlanCheckAcceptsAJournalFolderOrTheAutomaticEntryPlan) {
    const QString sansPlan =
        kPlanIncomplet + S("Avant de pouvoir réaliser cette opération vous devez configurer les plans de "
                           "classements \r\n - soit au "
                           "niveau des journaux (Menu Fichier->Journaux->onglet GedVantor), \r\n - soit au "
                           "niveau de la fonction "
                           "\"CSAI, saisie d'écriture\" (Menu Fichier->Paramétrage->GedVantor->Fonctions)");
    // A plan passes only with both a folder and automatic filing: "12, FALSE" lacks the second and
    // "-1, TRUE" the first. Client access changes the advice given, not the refusal.
    const struct {
        const char* nom;
        const char* plan; // folder and automatic filing of the "CSAI" plan, none when empty
        bool accesClient;
        bool lienSupprime;
        QString attendu;
    } cas[] = {
        {"sans plan", "", false, false, sansPlan},
        {"accès client", "", true, false,
         kPlanIncomplet + S("Veuillez contactez votre cabinet pour configurer les plans de classements !")},
        {"plan manuel", "12, FALSE", false, false, sansPlan},
        {"plan automatique sans dossier", "-1, TRUE", false, false, sansPlan},
        {"plan automatique", "12, TRUE", false, false, QString()},
        {"lien supprimé", "", false, true, QString()},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // The plan row outlives a case in the database, so it is removed first; otherwise "12,
        // TRUE" would still answer for the case that follows it.
        ExecuterSQL(QStringLiteral("DB_C_COMMUN"),
                    QStringLiteral("DELETE FROM PLAN_CLASSEMENT WHERE FONC_CODE = \"CSAI\""));
        // The text holds two SQL values: "12, TRUE" gives ARBOGED_ID 12 and PC_MODE_AUTO TRUE. An
        // empty text inserts no row.
        if (*c.plan)
            ExecuterSQL(
                QStringLiteral("DB_C_COMMUN"),
                QStringLiteral(
                    "INSERT INTO PLAN_CLASSEMENT (FONC_CODE, ARBOGED_CH, ARBOGED_ID, PC_MODE_AUTO) VALUES "
                    "(\"CSAI\", \"Racine\", %1)")
                    .arg(QLatin1String(c.plan)));
        DataModuleBDDCommun().ModeAccesClient = c.accesClient;
        // 401 carries the basket document and 101 does not, so 401 alone makes a plan necessary.
        selectionner({101, 401});
        // With its link removed, 401 has no document left to file, and the check passes without a
        // plan.
        if (c.lienSupprime)
            modele.SupprimerLienVarlo(401);
        EXPECT_EQ(modele.ControlePlanClassement(), c.attendu);
        // The model is kept from case to case, so a removed link would otherwise still hide the
        // document of 401.
        modele.RetablirLienVarlo(401);
        // Entries without a basket document never need a plan.
        selectionner({101, 301});
        EXPECT_EQ(modele.ControlePlanClassement(), QString());
    }
    // The flag belongs to the shared data module, not to modele, and would carry over into later
    // tests. A failed EXPECT does not leave the test, so this line is still reached.
    DataModuleBDDCommun().ModeAccesClient = false;
}

TEST_F(RecupEcrWeb, EverySelectedEntryOfALockedPeriodRefusesItsJournal) {
    // AC locked on the web up to 15/01/2025 as well: 101 is dated on that day.
    executerWeb(QStringLiteral("UPDATE JOURNAL SET JNL_DATE_BLOQ = '2025-01-15' WHERE JNL_CODE = 'AC'"));
    // A journal is named once however many of its entries are locked, as with 301 and 302. Two
    // journals bring the plural text, and an empty selection refuses nothing.
    const struct {
        std::initializer_list<int> selection;
        const char* attendu;
    } cas[] = {
        {{301}, "Une ou plusieurs écritures ne peuvent pas etre intégrées sur le journal BQB."},
        {{302}, "Une ou plusieurs écritures ne peuvent pas etre intégrées sur le journal BQB."},
        {{301, 302}, "Une ou plusieurs écritures ne peuvent pas etre intégrées sur le journal BQB."},
        {{101, 302, 303},
         "Une ou plusieurs écritures ne peuvent pas etre intégrées sur les journaux suivant: AC BQB."},
        {{303, 401}, ""},
        {{}, ""},
    };
    for (const auto& c : cas) {
        selectionner(c.selection);
        SCOPED_TRACE(liste(modele.FListeEcr).toStdString());
        EXPECT_EQ(modele.ControleJournauxBloques(), S(c.attendu));
    }
}

TEST_F(RecupEcrWeb, TheSummaryListsWhatTheModeTakes) {
    const QString debut = S("Cette opération va : \r\n");
    const QString fin = S("Etes-vous sûr de vouloir continuer ?");
    // The six entries are the default selection made in SetUp, which this test never changes.
    const QString ecritures = S("- récupérer 6 écriture(s) sélectionnée(s)\r\n");
    const QString releves = S("- récupérer l'affectation des relevés de banques\r\n");
    const QString comptes = S("- récupérer les modifications de comptes sélectionnées\r\n");
    const QString lettrage =
        S("- récupérer les éventuelles opérations de rapprochement bancaire et de lettrage\r\n");
    const QString relances = S("- récupérer les textes de relances\r\n");
    // The first two cases separate singular from plural wording. The last two set data that their
    // mode must leave out: risSansFennor ignores the two batches, and risFennorUniquement keeps
    // only the bank statement line.
    const struct {
        TRecupIOrdane mode;
        int lots;
        bool references, textes;
        std::initializer_list<int> confirmees, listees;
        QString attendu;
    } cas[] = {
        {risToutesLesEcritures,
         2,
         true,
         true,
         {11},
         {11, 12},
         ecritures + releves + comptes + lettrage + relances + S("- supprimer 1 écriture\r\n") +
             S("- annulation de 1 suppression d'écriture dans i-Ordane Vantor\r\n")},
        {risToutesLesEcritures,
         0,
         false,
         false,
         {11, 12},
         {11, 12, 13, 14},
         ecritures + lettrage + S("- supprimer 2 écritures\r\n") +
             S("- annulation de 2 suppressions d'écritures dans i-Ordane Vantor\r\n")},
        {risSansFennor, 2, false, false, {}, {}, ecritures + lettrage},
        {risFennorUniquement, 2, true, true, {11}, {11, 12}, releves},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(int(c.mode));
        modele.FRecupIOrdane = c.mode;
        modele.NombreLotsReleves = c.lots;
        // The line on account changes depends on this list having content.
        modele.FListeRef = c.references ? QStringList{QStringLiteral("C§401000")} : QStringList();
        // Both deletion lists keep their content between cases, so without clearing them the
        // counts would add up.
        modele.FListeSupEcrCoche.ToutSupprimer();
        modele.ListeSupEcr.ToutSupprimer();
        for (int e : c.confirmees)
            modele.FListeSupEcrCoche.Ajouter(e);
        for (int e : c.listees)
            modele.ListeSupEcr.Ajouter(e);
        // Must follow the filling of both lists, since it works out the listed deletions that were
        // not confirmed: 11 and 12 listed with 11 confirmed leaves one to cancel.
        modele.ListerSuppressionsNonConfirmees();
        EXPECT_EQ(modele.TexteResume(c.textes), debut + c.attendu + fin);
    }
}

TEST_F(RecupEcrWeb, BasketLinksNotesAndTasksOfTheReview) {
    // The basket document: extracted by the portal client and handed to the opener.
    static QStringList ouverts;
    // The opener lambda captures nothing, so it can only reach a static list, and a static keeps
    // its content if the test is repeated in the same process.
    ouverts.clear();
    DefinirOuvreurDocument([](const QString& document, const QString&) {
        ouverts << document;
        return true;
    });
    auto yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation{yav};
    test::GardeCrochets crochets(CrochetsYavClient());
    crochets->ModeAccesClient = [] { return false; };
    crochets->CabinetLieYavClient = [](const QString&) { return true; };
    // The space in the file name checks that the path reaches the opener whole.
    yav->ProgrammerResultat(QStringLiteral("Varlo.getDocument"),
                            QStringLiteral("/tmp/prive/facture 555.pdf"));
    modele.ChargerLignes(QStringLiteral("VT"));
    {
        // A refused connection is shown and the client is not kept.
        TInterceptionMessages boites;
        // The refusal goes to a message box and not into the returned text, hence the interception
        // limited to this block.
        yav->ProgrammerResultat(QStringLiteral("Varlo.Connect"), false);
        EXPECT_EQ(modele.VisualiserDocumentVarlo(401), QString());
        EXPECT_EQ(boites.Textes(), QStringList{QStringLiteral("Impossible de se connecter a Varlo !")});
        EXPECT_TRUE(ouverts.isEmpty());
    }
    // The refused client was dropped, so the next request connects again and now succeeds.
    yav->ProgrammerResultat(QStringLiteral("Varlo.Connect"), true);
    EXPECT_EQ(modele.VisualiserDocumentVarlo(401), QString());
    EXPECT_EQ(ouverts, QStringList{QStringLiteral("/tmp/prive/facture 555.pdf")});
    // Fatal because the next line reads the first call. A count of one also shows that the refused
    // connection asked for no document.
    ASSERT_EQ(yav->Appels(QStringLiteral("Varlo.getDocument")).size(), 1u);
    EXPECT_EQ(yav->Appels(QStringLiteral("Varlo.getDocument")).front().Arguments.first(),
              QStringLiteral("555"));
    // A reference that is not a number is refused with a text, and the opener is not called.
    EXPECT_EQ(modele.VisualiserDocumentVarlo(402),
              S("La référence Varlo de cette écriture n'est pas valide ! \"abc\""));
    EXPECT_EQ(ouverts.size(), 1);
    // One refused connection and one accepted; the request for 402 adds none.
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Varlo.Connect")), 2); // then one client for the review
    modele.LibererVarlo();
    // The opener is set outside the test, so it is removed here rather than left for later tests.
    DefinirOuvreurDocument(nullptr);

    // Removing a link twice keeps one entry; restoring it forgets it.
    modele.SupprimerLienVarlo(401);
    modele.SupprimerLienVarlo(401);
    EXPECT_EQ(liste(modele.FListeSupVarlo), QStringLiteral("401"));
    modele.RetablirLienVarlo(401);
    EXPECT_EQ(modele.FListeSupVarlo.Count(), 0);

    // The lines are still those of VT, loaded above, so this is the note of its first entry.
    EXPECT_EQ(TRecupEcrWeb::TexteNote(modele.Lignes().first().ECR_NOTE), S("Facture jointe\nà vérifier"));

    // A task written during the review is deleted on both bases.
    executerDossier(QStringLiteral(
        "INSERT INTO TACHE (TA_SUJET, TA_TERMINE, ECR_CODE, ZUV_CODE) VALUES (\"Revoir\", FALSE, "
        "401, 0)"));
    executerWeb(QStringLiteral(
        "INSERT INTO TACHE (TA_SUJET, TA_TERMINE, ECR_CODE, ZUV_CODE) VALUES ('Revoir', 0, 401, 0)"));
    // The rows were inserted directly, so the model is told of the task by hand.
    modele.FListeEcrTache.Ajouter(401);
    modele.SupprimerTache(401);
    EXPECT_FALSE(modele.AvecTacheEcrite(401));
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ECR_CODE = 401")),
              QStringLiteral("0"));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ECR_CODE = 401")),
              QStringLiteral("0"));
    // The tasks of other entries remain: the deletion is limited to 401.
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM TACHE")), QStringLiteral("4"));
}

TEST_F(RecupEcrWeb, OtherOperationsAndTheWebTaskForUnbalancedEntries) {
    const QString synchro =
        S(" - A l'intégration, une synchronisation du lettrage et du rapprochement bancaire sera effectuée.");
    EXPECT_EQ(modele.TexteAutresOperations(), synchro);
    // CLET is inserted twice but gives one line, so the text tells which kinds of operation exist,
    // not how many. The rows arrive after loading and are still seen.
    executerWeb(
        QStringLiteral("INSERT INTO SYNCHRO_ENREG (SE_FONC_CODE) VALUES ('CRBQ'), ('CLET'), ('CLET')"));
    EXPECT_EQ(modele.TexteAutresOperations(), S(" - Des opérations de rapprochement bancaire ont été "
                                                "effectuées sous Quorel.\r\n - Des opérations de "
                                                "lettrage ont été effectuées sous Quorel.\r\n") +
                                                  synchro);

    modele.EcrireTacheDesequilibre();
    // The columns come back joined by a bar. ECR_CODE 0 ties the task to no entry, and the final 1
    // is the result of comparing its creation date with today.
    EXPECT_EQ(
        valeurWeb(QStringLiteral(
                      "SELECT TA_SUJET, TA_NOTE, TA_TERMINE, ECR_CODE, TA_CATEGORIE, DATE(TA_DATE_CREATION) "
                      "= '%1' FROM TACHE WHERE TA_SUJET LIKE 'Dossier%'")
                      .arg(QDate::currentDate().toString(Qt::ISODate)))
            .toStdString(),
        "Dossier i-Ordane Vantor déséquilibré|Une analyse du dossier doit être effectuée.|False|0|Client|1");
}

} // namespace
