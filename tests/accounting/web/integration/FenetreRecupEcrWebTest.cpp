// The review window offscreen, driven through its components' names, on the web entries of
// FixtureRecupEcrWeb.
#include "FixtureRecupEcrWeb.h"

#include "accounting/entries/web/F_NoteEcr.h"
#include "accounting/entries/web/F_RecupEcrWeb.h"
#include "data/U_ZuvTable.h"
#include "foundation/fenetres/F_HintFenetre.h"
#include "foundation/noyau/U_Test.h"
#include "tests/support/Textes.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs Action on the first modal window of type W to show (the wait window of the loading comes
// first), then leaves it.
template <class W> void pendant(std::function<void(W*)> Action) {
    // The timer has no parent and deletes itself once it has found its window. It must be started
    // before the call that shows that window, because that call blocks in its own event loop, and
    // this loop is what delivers the timeouts.
    auto* minuterie = new QTimer;
    minuterie->setInterval(5);
    QObject::connect(minuterie, &QTimer::timeout, [minuterie, Action] {
        // The cast gives null both when nothing is modal and when the modal window is of another
        // type, such as the wait window. That tick then does nothing and the next one, 5 ms later,
        // looks again.
        auto* f = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!f || !f->isVisible())
            return;
        // Stopped before Action runs, because Action can open a modal window of its own. A timer
        // still running would fire in that nested loop and could start Action a second time.
        // deleteLater is used since the timer is still emitting its signal here.
        minuterie->stop();
        minuterie->deleteLater();
        Action(f);
    });
    minuterie->start();
}

// Runs Action on the review window; it is cancelled afterwards if Action left it open.
void pendantLaRevue(std::function<void(TFormRecupEcrWeb*)> Action) {
    // An ASSERT that fails inside Action returns from Action alone, so the reject below still runs
    // and the blocked AfficherFeuille can return. This is also why tests that leave the window
    // open expect false from it.
    pendant<TFormRecupEcrWeb>([Action](TFormRecupEcrWeb* f) {
        Action(f);
        if (f->isVisible())
            f->reject();
    });
}

// Finds a descendant at any depth by its object name and type. A missing one is recorded as a
// non-fatal failure and null is returned, since a fatal ASSERT cannot be used in a function that
// returns a value.
template <class T> T* composantRecup(QObject* f, const char* nom) {
    T* c = f->findChild<T*>(QLatin1String(nom));
    EXPECT_NE(c, nullptr) << nom;
    return c;
}

// The click runs the connected slots before it returns. Replies to the questions it raises must
// therefore be queued beforehand, and its effects can be checked on the next line.
void cliquer(QObject* f, const char* nom) {
    composantRecup<QPushButton>(f, nom)->click();
}
// Fires the menu action directly, without opening the popup menu. As with cliquer, the replies
// have to be queued first.
void declencher(QObject* f, const char* nom) {
    composantRecup<QAction>(f, nom)->trigger();
}

// Puts the grid on the first line of an entry of the journal shown.
void courante(TFormRecupEcrWeb* f, int ecr) {
    // A position in this list is used as the grid row, so the search covers the lines of the
    // journal shown and no others. Call onglet first for an entry of another journal.
    const QList<TLigneEcrWeb>& lignes = f->Modele.Lignes();
    for (int r = 0; r < lignes.size(); ++r)
        if (lignes[r].ECR_CODE == ecr) {
            // The loop stops at the first match, which is the first line of the entry when it has
            // several.
            f->DBGridLignes->setCurrentIndex(f->DBGridLignes->model()->index(r, 1));
            // Moving the current index can also select cells. Clearing the selection leaves the
            // current index in place, so the next key acts on this entry alone.
            f->DBGridLignes->clearSelection();
            return;
        }
    // The failure is not fatal: the test goes on with the line that was current before.
    ADD_FAILURE() << "entry " << ecr << " not shown";
}

// The space key on that entry.
void espaceSur(TFormRecupEcrWeb* f, int ecr) {
    courante(f, ecr);
    // sendEvent delivers the event at once and does not take ownership, so it can live on the
    // stack and the model can be read as soon as this returns.
    QKeyEvent espace(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(f->DBGridLignes, &espace);
}

// Changes journal by the text of its tab, so the tests do not depend on tab order. A name that is
// not found is a non-fatal failure and leaves the current tab as it was.
void onglet(TFormRecupEcrWeb* f, const QString& journal) {
    auto* tabs = composantRecup<QTabBar>(f, "TabBarJournaux");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == journal) {
            tabs->setCurrentIndex(i);
            return;
        }
    ADD_FAILURE() << "no tab " << journal.toStdString();
}

// The review window over the web base of a fixture.
template <class Fixture> class AvecFenetre : public Fixture {
protected:
    void SetUp() override {
        // A fatal failure in the fixture's SetUp returns from that function only. It has to be
        // tested here, otherwise the window would be built over a base that is not ready.
        Fixture::SetUp();
        if (this->HasFatalFailure())
            return;
        fenetre = std::make_unique<TFormRecupEcrWeb>();
    }
    void TearDown() override {
        // The window goes first, in the reverse order of SetUp, so that it is destroyed while what
        // the fixture prepared still exists.
        fenetre.reset();
        Fixture::TearDown();
    }
    // Stays null when the fixture's SetUp failed. It is built but not shown: each test sets what
    // it needs on it, then calls AfficherFeuille.
    std::unique_ptr<TFormRecupEcrWeb> fenetre;
};
using FenetreRecupEcrWeb = AvecFenetre<FixtureRecupEcrWeb>;
using FenetreSuppressionsRecupEcrWeb = AvecFenetre<FixtureSuppressionsRecupEcrWeb>;
using FenetreRelevesRecupEcrWeb = AvecFenetre<FixtureRelevesRecupEcrWeb>;
using FenetreModifsCompteRecupEcrWeb = AvecFenetre<FixtureModifsCompteRecupEcrWeb>;

TEST_F(FenetreRecupEcrWeb, TogglesAndJournalSelectionOnTheLinesGrid) {
    TInterceptionMessages messages;
    // This only arms the timer. The checks run later, inside the AfficherFeuille call at the end
    // of the test, so the locals captured by reference are still alive then.
    pendantLaRevue([&](TFormRecupEcrWeb* f) {
        auto* tabs = composantRecup<QTabBar>(f, "TabBarJournaux");
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("AC"));
        auto* pages = composantRecup<QTabWidget>(f, "PageControl");
        EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabSheetEcritures"));
        EXPECT_FALSE(pages->isTabVisible(pages->indexOf(composantRecup<QWidget>(f, "TabSheetSupEcr"))));
        EXPECT_TRUE(composantRecup<QLabel>(f, "LabelDesequilibre1")->isVisible());
        EXPECT_EQ(composantRecup<QPlainTextEdit>(f, "MemoAutresOperations")->toPlainText(),
                  S(" - A l'intégration, une synchronisation du lettrage et du rapprochement bancaire sera "
                    "effectuée."));

        // The analytic panel shows the lines of the current line only when it has some.
        auto* ana = composantRecup<QTableWidget>(f, "GridAnalytique");
        EXPECT_TRUE(composantRecup<QWidget>(f, "PanelAnalytique")->isVisible());
        // Fatal, because the cells read below would be null pointers if the rows were missing.
        ASSERT_EQ(ana->rowCount(), 2);
        EXPECT_EQ(ana->item(0, 0)->text(), QStringLiteral("A1"));
        EXPECT_EQ(ana->item(0, 1)->text(), S("(Aucun libellé)"));
        EXPECT_EQ(ana->item(0, 2)->text(), QStringLiteral("60,00"));

        // Entry 103 is refused: the message explains why and the selection does not change. Moving
        // to it also hides the analytic panel, as its line has no analytics.
        espaceSur(f, 103);
        EXPECT_FALSE(composantRecup<QWidget>(f, "PanelAnalytique")->isVisible());
        EXPECT_EQ(messages.Textes(),
                  QStringList{S("Cette écriture est déséquilibrée, elle n'est pas intégrable.")});
        EXPECT_FALSE(f->Modele.EstSelectionnee(103));
        // 103 is not selected either, yet the button stays hidden, so being unselected is not
        // enough to show it. Entry 101 below gives the opposite case.
        EXPECT_FALSE(composantRecup<QPushButton>(f, "BitBtnTache")->isVisible());
        // 101 starts out selected: the first space takes it out and shows the task button, the
        // second puts it back and hides the button.
        espaceSur(f, 101);
        EXPECT_FALSE(f->Modele.EstSelectionnee(101));
        EXPECT_TRUE(composantRecup<QPushButton>(f, "BitBtnTache")->isVisible());
        espaceSur(f, 101);
        EXPECT_TRUE(f->Modele.EstSelectionnee(101));
        EXPECT_FALSE(composantRecup<QPushButton>(f, "BitBtnTache")->isVisible());

        // Without analytics the arrows move by entry.
        ASSERT_TRUE(f->Modele.DeplacerParEcriture);
        // The walk starts on 101, left current by the last space key: down to 102, down to 103,
        // then up to 102. The first element is spelled std::pair so that the type of the whole
        // list can be deduced.
        for (const auto& [touche, attendue] :
             {std::pair{Qt::Key_Down, 102}, {Qt::Key_Down, 103}, {Qt::Key_Up, 102}}) {
            QKeyEvent k(QEvent::KeyPress, touche, Qt::NoModifier);
            QApplication::sendEvent(f->DBGridLignes, &k);
            EXPECT_EQ(f->Modele.EcritureCourante(), attendue);
            // The grid must land on the first line of the entry, and not merely on one of its
            // lines.
            EXPECT_TRUE(f->Modele.Lignes().at(f->DBGridLignes->currentIndex().row()).DebutEcr);
        }

        // Only the entries of AC leave the list; those of the other journals stay selected.
        cliquer(f, "BitBtnDeselectJournal");
        EXPECT_EQ(liste(f->Modele.FListeEcr), QStringLiteral("301 302 303 401 402"));
        messages.Vider();
        // The messages were emptied just before, so the single one counted here comes from this
        // click. It warns that the journal could not be selected in full.
        cliquer(f, "BitBtnSelectJournal");
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_TRUE(messages.Textes().first().startsWith(
            S("Toutes les écritures du journal ne sont pas intégrables. ")));
        // 101 is the only entry of AC to come back, and it is added at the end. The expected text
        // depends on the order of selection, not on the order of the codes.
        EXPECT_EQ(liste(f->Modele.FListeEcr), QStringLiteral("301 302 303 401 402 101"));

        onglet(f, QStringLiteral("BQB"));
        auto* bloque = composantRecup<QLabel>(f, "LabelJournalBloque");
        EXPECT_TRUE(bloque->isVisible());
        EXPECT_EQ(bloque->toolTip(), QStringLiteral("Date de blocage du journal 31/03/2025"));
        // Unlike the journal button, this one empties the selection across all journals, although
        // BQB is the one shown.
        cliquer(f, "BitBtnDeselectTout");
        EXPECT_EQ(f->Modele.FListeEcr.Count(), 0);
        onglet(f, QStringLiteral("AC"));
        EXPECT_FALSE(bloque->isVisible());
    });
    EXPECT_FALSE(fenetre->AfficherFeuille());
}

TEST_F(FenetreRecupEcrWeb, PopupMenuActionsOnTheCurrentEntry) {
    TInterceptionMessages messages;
    pendantLaRevue([&](TFormRecupEcrWeb* f) {
        // 401 belongs to VT, and courante can only find entries of the journal shown, so the tab
        // must change first.
        onglet(f, QStringLiteral("VT"));
        courante(f, 401);
        EXPECT_TRUE(composantRecup<QAction>(f, "MenuVisualiserVarlo")->isEnabled());
        EXPECT_TRUE(composantRecup<QAction>(f, "MenuVisualiserNote")->isEnabled());
        EXPECT_FALSE(composantRecup<QAction>(f, "MenuSupprimerTache")->isEnabled());

        // Removing the basket link, then restoring it, each after its question.
        messages.AjouterReponse(mrNo);
        // The No queued above leaves the link in place; the second attempt, answered Yes, removes
        // it.
        declencher(f, "MenuSupprimerLienVarlo");
        EXPECT_FALSE(f->Modele.LienVarloSupprime(401));
        messages.AjouterReponse(mrYes);
        declencher(f, "MenuSupprimerLienVarlo");
        EXPECT_TRUE(f->Modele.LienVarloSupprime(401));
        // The two actions replace each other in the menu: once the link is removed, only the one
        // that restores it is visible.
        EXPECT_FALSE(composantRecup<QAction>(f, "MenuSupprimerLienVarlo")->isVisible());
        EXPECT_TRUE(composantRecup<QAction>(f, "MenuRetablirLienVarlo")->isVisible());
        messages.AjouterReponse(mrYes);
        declencher(f, "MenuRetablirLienVarlo");
        EXPECT_FALSE(f->Modele.LienVarloSupprime(401));
        // The removal question appears twice, once for the No and once for the Yes. The list is
        // compared whole, so an extra message after any of the three actions would fail the test.
        EXPECT_EQ(
            messages.Textes(),
            (QStringList{
                S("Supprimer le lien avec le document Varlo ? L'écriture sera intégrée sans le lien vers le "
                  "document."),
                S("Supprimer le lien avec le document Varlo ? L'écriture sera intégrée sans le lien vers le "
                  "document."),
                S("Rétablir le lien vers le document Varlo ? ")}));

        // The note, cut and trimmed line by line, in the information window.
        declencher(f, "MenuVisualiserNote");
        // The note window does not block: the trigger has already returned while it is still open.
        // It is therefore looked for among the visible top-level windows instead of through
        // pendant.
        TFormHintFenetre* note = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<TFormHintFenetre*>(w); h && h->isVisible())
                note = h;
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->windowTitle(), S("Note d'écriture"));
        EXPECT_EQ(note->MemoHint->toPlainText(), S("Facture jointe\nà vérifier"));
        note->close();

        // A task written for the entry, then deleted on both bases.
        espaceSur(f, 401); // unselected: the task button shows
        ASSERT_TRUE(composantRecup<QPushButton>(f, "BitBtnTache")->isVisible());
        // Armed before the click, because the task window runs its own modal loop inside cliquer.
        // Pressing OK from the callback is what lets that click return.
        pendant<TFormNoteEcr>([](TFormNoteEcr* n) {
            EXPECT_EQ(n->windowTitle(), S("Note concernant l'écriture"));
            n->BitBtnOk->click();
        });
        cliquer(f, "BitBtnTache");
        // The intercepted messages are printed on failure, as they may tell why the task was not
        // written.
        EXPECT_TRUE(f->Modele.AvecTacheEcrite(401)) << messages.Textes().join(u'|').toStdString();
        EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ECR_CODE = 401")),
                  QStringLiteral("1"));
        messages.Vider();
        // The entry was left unselected, so this space selects it again, and the task it now has
        // triggers the warning.
        espaceSur(f, 401);
        EXPECT_EQ(messages.Textes(), QStringList{S("Une tâche est associée à cette écriture !")});
        // The same action was disabled at the start of the test, when 401 had no task.
        ASSERT_TRUE(composantRecup<QAction>(f, "MenuSupprimerTache")->isEnabled());
        messages.AjouterReponse(mrYes);
        declencher(f, "MenuSupprimerTache");
        EXPECT_FALSE(f->Modele.AvecTacheEcrite(401));
        // Both bases are queried, since a deletion made on only one of them would leave the task
        // in the other.
        EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ECR_CODE = 401")),
                  QStringLiteral("0"));
        EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ECR_CODE = 401")),
                  QStringLiteral("0"));
    });
    EXPECT_FALSE(fenetre->AfficherFeuille());
}

TEST_F(FenetreRecupEcrWeb, ValidationRefusesThenAsksAndWritesTheWebTaskOnYes) {
    TInterceptionMessages messages;
    // Four presses of the same button follow one path: refused for the filing plan, refused for
    // journal BQB, answered No, then answered Yes. Each step removes the obstacle met by the
    // previous one.
    pendantLaRevue([&](TFormRecupEcrWeb* f) {
        // No filing plan for VT's basket documents: refused, the window stays open.
        cliquer(f, "BitBtnIntegrer");
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_TRUE(messages.Textes().first().startsWith(
            S("L'intégration des écritures de i-Ordane Vantor n'est pas réalisable.")));
        EXPECT_TRUE(f->isVisible());

        // This row lifts the first refusal, so the next press gets as far as the check on the
        // journals.
        ExecuterSQL(QStringLiteral("DB_C_COMMUN"),
                    QStringLiteral("INSERT INTO PLAN_CLASSEMENT (FONC_CODE, ARBOGED_CH, "
                                   "ARBOGED_ID, PC_MODE_AUTO) VALUES (\"CSAI\", \"Racine\", 12, TRUE)"));
        messages.Vider();
        cliquer(f, "BitBtnIntegrer");
        EXPECT_EQ(
            messages.Textes(),
            QStringList{S("Une ou plusieurs écritures ne peuvent pas etre intégrées sur le journal BQB.")});
        EXPECT_TRUE(f->isVisible());

        onglet(f, QStringLiteral("BQB"));
        // Taking the entries of BQB out of the selection lifts the second refusal. 101, 401 and
        // 402 remain, which gives the 3 in the question below.
        cliquer(f, "BitBtnDeselectJournal");
        const QString resume =
            S("Cette opération va : \r\n- récupérer 3 écriture(s) sélectionnée(s)\r\n- récupérer les "
              "éventuelles opérations de rapprochement bancaire et de lettrage\r\n- récupérer les textes "
              "de relances\r\nEtes-vous sûr de vouloir continuer ?");
        messages.Vider();
        messages.AjouterReponse(mrNo);
        cliquer(f, "BitBtnIntegrer");
        EXPECT_EQ(messages.Textes(), QStringList{resume});
        EXPECT_TRUE(f->isVisible());
        // Answering No must leave the web base untouched: the task is not there yet.
        EXPECT_EQ(valeurWeb(QStringLiteral(
                      "SELECT COUNT(*) FROM TACHE WHERE ECR_CODE = 0 AND TA_CATEGORIE = 'Client'")),
                  QStringLiteral("0"));

        messages.AjouterReponse(mrYes);
        // Accepted, the window closes by itself, so pendantLaRevue has nothing to reject and
        // AfficherFeuille returns true.
        cliquer(f, "BitBtnIntegrer");
        EXPECT_FALSE(f->isVisible());
    });
    // The caller checks the reminder texts before showing the window.
    fenetre->SetRecupTextRelance(true);
    EXPECT_TRUE(fenetre->AfficherFeuille());
    EXPECT_TRUE(fenetre->RecupTextRelance());
    EXPECT_EQ(liste(fenetre->Modele.FListeEcr), QStringLiteral("101 401 402"));
    // valeurWeb joins the columns of the row with a bar, so one comparison covers both the subject
    // and the unfinished state. The task has ECR_CODE 0, as it is tied to no entry.
    EXPECT_EQ(
        valeurWeb(
            QStringLiteral(
                "SELECT TA_SUJET, TA_TERMINE FROM TACHE WHERE ECR_CODE = 0 AND TA_CATEGORIE = 'Client'"))
            .toStdString(),
        "Dossier i-Ordane Vantor déséquilibré|False");
}

TEST_F(FenetreRecupEcrWeb, AFailingLoadIsShownOnceAndTheWindowIsNotShown) {
    // The web copy without its entry lines: the load fails.
    executerWeb(QStringLiteral("DROP TABLE LIGNE_ECRITURE"));
    TInterceptionMessages messages;
    try {
        // No callback is armed for this test, because the call is expected to throw before the
        // window is shown.
        fenetre->AfficherFeuille();
        ADD_FAILURE() << "no silent abort";
    } catch (const std::exception& e) {
        // The exception must be of the silent kind, whose cause has already been shown to the
        // user. With the single message counted below, this checks that the error is not reported
        // twice.
        EXPECT_TRUE(EstAbandonSilencieux(e));
    }
    EXPECT_FALSE(fenetre->isVisible());
    EXPECT_EQ(messages.Textes().size(), 1);
}

} // namespace

namespace {

// Puts the deletions grid on the first line of an entry.
void suppressionCourante(TFormRecupEcrWeb* f, int ecr) {
    // LignesSupEcr holds one entry code per grid row. An entry with two lines appears twice, and
    // indexOf gives the first of them, or -1 when the entry is missing.
    const int r = int(f->Modele.LignesSupEcr().indexOf(ecr));
    ASSERT_GE(r, 0) << ecr;
    f->DBGridSupEcr->setCurrentIndex(f->DBGridSupEcr->model()->index(r, 1));
}

void toucheRecup(QWidget* w, int cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
    // Only the space key carries a text, as it would when typed; the arrows and Delete have none.
    QKeyEvent e(QEvent::KeyPress, cle, modificateurs, cle == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(w, &e);
}

TEST_F(FenetreSuppressionsRecupEcrWeb, DeletionsPageTogglesRefusesAndHints) {
    TInterceptionMessages messages;
    pendantLaRevue([&](TFormRecupEcrWeb* f) {
        auto* pages = composantRecup<QTabWidget>(f, "PageControl");
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(composantRecup<QWidget>(f, "TabSheetSupEcr"))));
        auto* grille = composantRecup<TDBGrid>(f, "DBGridSupEcr");
        QStringList titres;
        // The titles are joined into one text, so a single comparison checks their number, their
        // order and their wording.
        for (int c = 0; c < grille->model()->columnCount(); ++c)
            titres << grille->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titres.join(u'|'),
                  S("Journal|Date|Pièce|Compte|Code TVA|Libellé|Lettrage|Ext.|G.|Débit|Crédit"));

        // A refused entry: space is silent, a double click tells why; never confirmed.
        suppressionCourante(f, 501);
        EXPECT_EQ(grille->toolTip(),
                  S("Ecriture non supprimable. Ecriture validée par l'édition définitive !\r\n"
                    "La suppression sera annulée dans i-Ordane Vantor."));
        toucheRecup(grille, Qt::Key_Space);
        EXPECT_TRUE(messages.Textes().isEmpty());
        // The signal is emitted directly instead of simulating mouse events. The connected slots
        // run before the next line.
        emit grille->doubleClicked(grille->currentIndex());
        EXPECT_EQ(messages.Textes(),
                  QStringList{
                      S("Vous ne pouvez pas selectionner cette écriture car sa suppression est interdite.\r\n"
                        "Ecriture validée par l'édition définitive !")});
        EXPECT_FALSE(f->Modele.SuppressionConfirmee(501));

        // Code 0 is confirmed at loading; space unconfirms it, a double click confirms it again.
        suppressionCourante(f, 506);
        EXPECT_TRUE(f->Modele.SuppressionConfirmee(506));
        EXPECT_EQ(grille->toolTip(), S("Cette écriture sera supprimée de Comptabilité Vantor."));
        toucheRecup(grille, Qt::Key_Space);
        EXPECT_FALSE(f->Modele.SuppressionConfirmee(506));
        EXPECT_EQ(grille->toolTip(), S("La suppression sera annulée dans i-Ordane Vantor."));
        emit grille->doubleClicked(grille->currentIndex());
        EXPECT_TRUE(f->Modele.SuppressionConfirmee(506));

        // Arrows move by entry (506 has two lines); Shift+Delete removes nothing.
        toucheRecup(grille, Qt::Key_Down);
        // 506 has two lines, so going down from its first line must skip the second and reach 507.
        EXPECT_EQ(f->Modele.LignesSupEcr().at(grille->currentIndex().row()), 507);
        toucheRecup(grille, Qt::Key_Up);
        // Going up must return to the first line of 506, not to its second, which is the nearer
        // one.
        EXPECT_EQ(grille->currentIndex().row(), int(f->Modele.LignesSupEcr().indexOf(506)));
        toucheRecup(grille, Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(grille->model()->rowCount(), 8);
    });
    EXPECT_FALSE(fenetre->AfficherFeuille());
}

} // namespace

namespace {

TEST_F(FenetreRelevesRecupEcrWeb, TheBankOnlyModeShowsTheBankPageAlone) {
    // The mode must be set before AfficherFeuille, since the pages to show are settled by the time
    // the callback runs.
    fenetre->Modele.FRecupIOrdane = risFennorUniquement;
    pendantLaRevue([&](TFormRecupEcrWeb* f) {
        auto* pages = composantRecup<QTabWidget>(f, "PageControl");
        QStringList visibles;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                visibles << pages->widget(i)->objectName();
        EXPECT_EQ(visibles, QStringList{QStringLiteral("TabSheetZuvBanque")});
        EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabSheetZuvBanque"));
        EXPECT_FALSE(composantRecup<QWidget>(f, "PanelBoutonsEcritures")->isVisible());
    });
    EXPECT_FALSE(fenetre->AfficherFeuille());
}

TEST_F(FenetreRelevesRecupEcrWeb, BankPageEditsOnlySplitRowsAndPlainLinesThenRetransmits) {
    TInterceptionMessages messages;
    pendantLaRevue([&](TFormRecupEcrWeb* f) {
        auto* pages = composantRecup<QTabWidget>(f, "PageControl");
        auto* page = composantRecup<QWidget>(f, "TabSheetZuvBanque");
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(page)));
        auto* grille = composantRecup<TDBGrid>(f, "DBGridZuvBanque");
        QAbstractItemModel* m = grille->model();
        ASSERT_EQ(m->rowCount(), 7);
        constexpr int compte = 6;
        // Heading, plain line, split line's own row, split row.
        const bool editable[] = {false, true, false, true, true, false, true};
        // Row 2, the split line itself, is read-only in the account column, while its split rows 3
        // and 4 can be edited. The flag is reduced to a bool so that it compares with the table.
        for (int r = 0; r < 7; ++r)
            EXPECT_EQ(bool(m->flags(m->index(r, compte)) & Qt::ItemIsEditable), editable[r]) << r;
        EXPECT_EQ(m->index(2, 3).data().toString(), QStringLiteral("100,00"));

        // A typed account is checked against the local chart; a refused one changes nothing.
        const QModelIndex ventile = m->index(3, compte);
        // Opening the editor through the view creates the delegate's line edit as a descendant of
        // the grid, which is how it can be found by name.
        grille->setCurrentIndex(ventile);
        grille->edit(ventile);
        auto* edit = composantRecup<QLineEdit>(grille, "EditCompteZuv");
        // composantRecup reports a missing component without stopping, so this fatal check is
        // needed before the pointer is used.
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("99999999"));
        // Calls the delegate as the view would on committing the edit, without relying on focus or
        // the Enter key. The same editor then serves for the second attempt.
        grille->itemDelegate()->setModelData(edit, m, ventile);
        EXPECT_EQ(ventile.data().toString(), QStringLiteral("60700000"));
        EXPECT_EQ(messages.Textes(), QStringList{S("Compte non créé !")});
        edit->setText(QStringLiteral("21540000"));
        grille->itemDelegate()->setModelData(edit, m, ventile);
        EXPECT_EQ(ventile.data().toString(), QStringLiteral("21540000"));
        TZuvTable& tmp = *f->Modele.TableTmpZuv;
        // Finding the record by its new account shows that the edit reached the temporary table
        // and not just the grid. Locate also makes it the current record, which FieldByName then
        // reads.
        ASSERT_TRUE(tmp.Locate(QStringLiteral("ZUV_CPT"), QStringLiteral("21540000")));
        EXPECT_EQ(tmp.FieldByName(QStringLiteral("ZUV_LIB"))->AsString(), QStringLiteral("Marchandises"));

        // "Retransmettre": No keeps everything, Yes hides the page.
        messages.Vider();
        messages.AjouterReponse(mrNo);
        cliquer(f, "BitBtnRetransmettre");
        EXPECT_EQ(
            messages.Textes(),
            QStringList{S("Êtes-vous sur de vouloir annuler la récupération et retransmettre la demande ?")});
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(page)));
        messages.AjouterReponse(mrYes);
        cliquer(f, "BitBtnRetransmettre");
        EXPECT_FALSE(pages->isTabVisible(pages->indexOf(page)));
        // Besides hiding the page, the Yes leaves no statement batch in the model.
        EXPECT_EQ(f->Modele.NombreLotsReleves, 0);
    });
    EXPECT_FALSE(fenetre->AfficherFeuille());
}

} // namespace

namespace {

TEST_F(FenetreModifsCompteRecupEcrWeb, TreeExcludesAndKeepsGroupsAndPanelShowsClientChanges) {
    TInterceptionMessages messages;
    pendantLaRevue([&](TFormRecupEcrWeb* f) {
        auto* pages = composantRecup<QTabWidget>(f, "PageControl");
        auto* page = composantRecup<QWidget>(f, "TabSheetModifCompte");
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(page)));
        pages->setCurrentWidget(page);
        auto* arbre = composantRecup<QTreeWidget>(f, "TreeViewModifCompte");
        ASSERT_EQ(arbre->topLevelItemCount(), 1);
        QTreeWidgetItem* groupe = arbre->topLevelItem(0);
        // The group is current from the start, so the actions on a whole group below apply to it
        // without choosing it first.
        EXPECT_EQ(arbre->currentItem(), groupe);
        ASSERT_EQ(groupe->childCount(), 3);
        EXPECT_EQ(groupe->child(0)->text(0), S("Compte : \"60700000\""));

        // A whole group, after its question: No changes nothing.
        messages.AjouterReponse(mrNo);
        declencher(f, "MenuExclureTout");
        // FListeRef holds the references that are kept, so it goes from 3 to 0 when the group is
        // excluded and back to 3 when it is taken again.
        EXPECT_EQ(f->Modele.FListeRef.size(), 3);
        messages.AjouterReponse(mrYes);
        declencher(f, "MenuExclureTout");
        EXPECT_TRUE(f->Modele.FListeRef.isEmpty());
        EXPECT_EQ(messages.Textes().last(), S("Etes-vous sûr de vouloir exclure toutes ces opérations ?"));
        messages.AjouterReponse(mrYes);
        declencher(f, "MenuRecupererTout");
        EXPECT_EQ(f->Modele.FListeRef.size(), 3);

        // One operation, and the web account with the values the client changed.
        arbre->setCurrentItem(groupe->child(0));
        // No reply is queued for this one, unlike for the actions on a whole group.
        declencher(f, "MenuExclure");
        EXPECT_FALSE(f->Modele.ReferenceGardee(S("C§60700000")));
        EXPECT_TRUE(composantRecup<QWidget>(f, "PanelCompte")->isVisible());
        auto* grille = composantRecup<QTableWidget>(f, "GridCompteWeb");
        ASSERT_EQ(grille->rowCount(), 7);
        EXPECT_EQ(grille->item(1, 1)->text(), S("Achats modifiés"));
        // The colours are compared with each other and not with fixed values: the changed row 1
        // must differ from row 0, while rows 0 and 2 share the same colour.
        EXPECT_NE(grille->item(1, 1)->foreground().color(), grille->item(0, 1)->foreground().color());
        EXPECT_EQ(grille->item(0, 1)->foreground().color(), grille->item(2, 1)->foreground().color());
        // A removal ("S") has no account panel.
        arbre->setCurrentItem(groupe->child(2));
        EXPECT_FALSE(composantRecup<QWidget>(f, "PanelCompte")->isVisible());
    });
    EXPECT_FALSE(fenetre->AfficherFeuille());
}

} // namespace
