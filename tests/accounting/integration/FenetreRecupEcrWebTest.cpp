// The review window offscreen, driven through its components' names, on the web entries of
// FixtureRecupEcrWeb.
#include "FixtureRecupEcrWeb.h"

#include "accounting/entries/F_NoteEcr.h"
#include "accounting/entries/F_RecupEcrWeb.h"
#include "foundation/F_HintFenetre.h"
#include "foundation/U_Test.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the review window as a user would, while it is shown modally, and checks the widgets, the
// model, the messages and both databases. AfficherFeuille blocks until the window closes, so each
// scenario is queued beforehand on a timer that fires inside the modal loop. Widgets are found by
// object name, and answers to questions are queued before the click that asks them. A scenario
// that leaves the window open ends in a cancel, for which AfficherFeuille returns false; only a
// confirmed integration returns true.
QString S(const char* t) {
    return QString::fromUtf8(t);
}

// Runs Action on the first modal window of type W to show (the wait window of the loading comes
// first), then leaves it.
template <class W> void pendant(std::function<void(W*)> Action) {
    // Lives on the heap because this function returns before the window is even shown.
    auto* minuterie = new QTimer;
    minuterie->setInterval(5);
    // Both captures are by value, since the locals are gone when the timer fires.
    QObject::connect(minuterie, &QTimer::timeout, [minuterie, Action] {
        // The cast gives null when no modal window is up or when it is of another type, so the
        // timer just tries again 5 ms later.
        auto* f = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!f || !f->isVisible())
            return;
        // Stopped before Action, which may open further modal windows whose event loops would
        // otherwise fire this timer again. The deletion is deferred because the timer is still
        // emitting, and the captured Action has to last through the call.
        minuterie->stop();
        minuterie->deleteLater();
        Action(f);
    });
    minuterie->start();
}

// Runs Action on the review window; it is cancelled afterwards if Action left it open.
void pendantLaRevue(std::function<void(TFormRecupEcrWeb*)> Action) {
    pendant<TFormRecupEcrWeb>([Action](TFormRecupEcrWeb* f) {
        Action(f);
        // Also reached when an ASSERT fails in Action, as that returns from the lambda only;
        // without the cancel the modal loop would never end.
        if (f->isVisible())
            f->reject();
    });
}

template <class T> T* composant(QObject* f, const char* nom) {
    T* c = f->findChild<T*>(QLatin1String(nom));
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value; the failure
    // names the component.
    EXPECT_NE(c, nullptr) << nom;
    return c;
}

void cliquer(QObject* f, const char* nom) {
    // click() runs its handlers before returning, so results can be checked on the next line, but
    // it does nothing on a disabled button.
    composant<QPushButton>(f, nom)->click();
}
void declencher(QObject* f, const char* nom) {
    composant<QAction>(f, nom)->trigger();
}

// Puts the grid on the first line of an entry of the journal shown.
void courante(TFormRecupEcrWeb* f, int ecr) {
    // The model's lines and the grid's rows share the same index. Only the journal shown is
    // searched, so its tab has to be chosen first.
    const QList<TLigneEcrWeb>& lignes = f->Modele.Lignes();
    for (int r = 0; r < lignes.size(); ++r)
        if (lignes[r].ECR_CODE == ecr) {
            f->DBGridLignes->setCurrentIndex(f->DBGridLignes->model()->index(r, 1));
            // Clears the highlighted cells but leaves the current index, which is what designates
            // the entry.
            f->DBGridLignes->clearSelection();
            return;
        }
    ADD_FAILURE() << "entry " << ecr << " not shown";
}

// The space key on that entry.
void espaceSur(TFormRecupEcrWeb* f, int ecr) {
    courante(f, ecr);
    // Sent straight to the grid and handled at once, so it needs no keyboard focus and the event
    // can live on the stack.
    QKeyEvent espace(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(f->DBGridLignes, &espace);
}

void onglet(TFormRecupEcrWeb* f, const QString& journal) {
    auto* tabs = composant<QTabBar>(f, "TabBarJournaux");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == journal) {
            // Goes through the tab bar's own change signal, as a click on the tab would; choosing
            // the tab already current emits nothing.
            tabs->setCurrentIndex(i);
            return;
        }
    ADD_FAILURE() << "no tab " << journal.toStdString();
}

class FenetreRecupEcrWeb : public FixtureRecupEcrWeb {
protected:
    void SetUp() override {
        FixtureRecupEcrWeb::SetUp();
        if (HasFatalFailure())
            return;
        // Built after the base set-up has prepared the dossier and web data, but not shown, so a
        // test can still adjust its model.
        fenetre = std::make_unique<TFormRecupEcrWeb>();
    }
    void TearDown() override {
        // The window goes before the bases it was working on are taken down.
        fenetre.reset();
        FixtureRecupEcrWeb::TearDown();
    }
    std::unique_ptr<TFormRecupEcrWeb> fenetre;
};

TEST_F(FenetreRecupEcrWeb, TogglesAndJournalSelectionOnTheLinesGrid) {
    TInterceptionMessages messages;
    // Capturing by reference holds because AfficherFeuille, at the end of the test, runs this
    // before the locals disappear.
    pendantLaRevue([&](TFormRecupEcrWeb* f) {
        auto* tabs = composant<QTabBar>(f, "TabBarJournaux");
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("AC"));
        auto* pages = composant<QTabWidget>(f, "PageControl");
        EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabSheetEcritures"));
        // The page exists but its tab is hidden, so its presence alone would prove nothing.
        EXPECT_FALSE(pages->isTabVisible(pages->indexOf(composant<QWidget>(f, "TabSheetSupEcr"))));
        EXPECT_TRUE(composant<QLabel>(f, "LabelDesequilibre1")->isVisible());
        EXPECT_EQ(composant<QPlainTextEdit>(f, "MemoAutresOperations")->toPlainText(),
                  S(" - A l'intégration, une synchronisation du lettrage et du rapprochement bancaire sera "
                    "effectuée."));

        // The analytic panel shows the lines of the current line only when it has some.
        auto* ana = composant<QTableWidget>(f, "GridAnalytique");
        EXPECT_TRUE(composant<QWidget>(f, "PanelAnalytique")->isVisible());
        // Fatal, because the cells read next would be null pointers in a shorter table.
        ASSERT_EQ(ana->rowCount(), 2);
        EXPECT_EQ(ana->item(0, 0)->text(), QStringLiteral("A1"));
        EXPECT_EQ(ana->item(0, 1)->text(), S("(Aucun libellé)"));
        EXPECT_EQ(ana->item(0, 2)->text(), QStringLiteral("60,00"));

        // Entry 103 is unbalanced, so the key gives a message instead of selecting it. Moving
        // there also hides the analytic panel, as its line has no analytics.
        espaceSur(f, 103);
        EXPECT_FALSE(composant<QWidget>(f, "PanelAnalytique")->isVisible());
        EXPECT_EQ(messages.Textes(),
                  QStringList{S("Cette écriture est déséquilibrée, elle n'est pas intégrable.")});
        EXPECT_FALSE(f->Modele.EstSelectionnee(103));
        // Being unselected is not enough to show the task button: it stays hidden for 103 but
        // appears below for 101.
        EXPECT_FALSE(composant<QPushButton>(f, "BitBtnTache")->isVisible());
        // Entry 101 starts selected, so the first key press removes it and the second takes it
        // back; the task button follows the opposite state.
        espaceSur(f, 101);
        EXPECT_FALSE(f->Modele.EstSelectionnee(101));
        EXPECT_TRUE(composant<QPushButton>(f, "BitBtnTache")->isVisible());
        espaceSur(f, 101);
        EXPECT_TRUE(f->Modele.EstSelectionnee(101));
        EXPECT_FALSE(composant<QPushButton>(f, "BitBtnTache")->isVisible());

        // Without analytics the arrows move by entry.
        ASSERT_TRUE(f->Modele.DeplacerParEcriture);
        // Starting from 101, the keys lead to 102, 103 and back to 102, each time on the entry's
        // first line rather than on the next grid row.
        for (const auto& [touche, attendue] :
             {std::pair{Qt::Key_Down, 102}, {Qt::Key_Down, 103}, {Qt::Key_Up, 102}}) {
            QKeyEvent k(QEvent::KeyPress, touche, Qt::NoModifier);
            QApplication::sendEvent(f->DBGridLignes, &k);
            EXPECT_EQ(f->Modele.EcritureCourante(), attendue);
            EXPECT_TRUE(f->Modele.Lignes().at(f->DBGridLignes->currentIndex().row()).DebutEcr);
        }

        // Only the journal shown is emptied; the entries left belong to the other tabs.
        cliquer(f, "BitBtnDeselectJournal");
        EXPECT_EQ(liste(f->Modele.FListeEcr), QStringLiteral("301 302 303 401 402"));
        // Drops the earlier texts so that the count below concerns this click alone.
        messages.Vider();
        cliquer(f, "BitBtnSelectJournal");
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_TRUE(messages.Textes().first().startsWith(
            S("Toutes les écritures du journal ne sont pas intégrables. ")));
        // Of journal AC only 101 comes back, and at the end: the list keeps the order of
        // selection, not that of the codes.
        EXPECT_EQ(liste(f->Modele.FListeEcr), QStringLiteral("301 302 303 401 402 101"));

        onglet(f, QStringLiteral("BQB"));
        auto* bloque = composant<QLabel>(f, "LabelJournalBloque");
        EXPECT_TRUE(bloque->isVisible());
        EXPECT_EQ(bloque->toolTip(), QStringLiteral("Date de blocage du journal 31/03/2025"));
        // Unlike the journal button used above, this one empties the selection of all journals.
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
        // Entry 401 is in journal VT, and courante finds only entries of the journal shown.
        onglet(f, QStringLiteral("VT"));
        courante(f, 401);
        EXPECT_TRUE(composant<QAction>(f, "MenuVisualiserVarlo")->isEnabled());
        EXPECT_TRUE(composant<QAction>(f, "MenuVisualiserNote")->isEnabled());
        EXPECT_FALSE(composant<QAction>(f, "MenuSupprimerTache")->isEnabled());

        // Removing the basket link, then restoring it, each after its question.
        messages.AjouterReponse(mrNo);
        declencher(f, "MenuSupprimerLienVarlo");
        EXPECT_FALSE(f->Modele.LienVarloSupprime(401));
        messages.AjouterReponse(mrYes);
        declencher(f, "MenuSupprimerLienVarlo");
        EXPECT_TRUE(f->Modele.LienVarloSupprime(401));
        // The two actions replace each other in the menu, depending on whether the link is
        // removed.
        EXPECT_FALSE(composant<QAction>(f, "MenuSupprimerLienVarlo")->isVisible());
        EXPECT_TRUE(composant<QAction>(f, "MenuRetablirLienVarlo")->isVisible());
        messages.AjouterReponse(mrYes);
        declencher(f, "MenuRetablirLienVarlo");
        EXPECT_FALSE(f->Modele.LienVarloSupprime(401));
        // The removal question appears twice, once refused and once accepted. The parentheses
        // around the list keep its commas from splitting the macro's arguments.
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
        TFormHintFenetre* note = nullptr;
        // This window is not modal, as the trigger returned while it was open; it is therefore
        // looked up among the top-level widgets instead of through pendant.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<TFormHintFenetre*>(w); h && h->isVisible())
                note = h;
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->windowTitle(), S("Note d'écriture"));
        EXPECT_EQ(note->MemoHint->toPlainText(), S("Facture jointe\nà vérifier"));
        note->close();

        // A task written for the entry, then deleted on both bases.
        espaceSur(f, 401); // unselected: the task button shows
        ASSERT_TRUE(composant<QPushButton>(f, "BitBtnTache")->isVisible());
        // Prepared before the click, which opens a modal window over the review and returns only
        // once that one is closed.
        pendant<TFormNoteEcr>([](TFormNoteEcr* n) {
            EXPECT_EQ(n->windowTitle(), S("Note concernant l'écriture"));
            n->BitBtnOk->click();
        });
        cliquer(f, "BitBtnTache");
        EXPECT_TRUE(f->Modele.AvecTacheEcrite(401)) << messages.Textes().join(u'|').toStdString();
        // Having one row here is what makes the zero after the deletion meaningful.
        EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ECR_CODE = 401")),
                  QStringLiteral("1"));
        messages.Vider();
        // Selecting the entry again is where the user is told that a task goes with it.
        espaceSur(f, 401);
        EXPECT_EQ(messages.Textes(), QStringList{S("Une tâche est associée à cette écriture !")});
        ASSERT_TRUE(composant<QAction>(f, "MenuSupprimerTache")->isEnabled());
        messages.AjouterReponse(mrYes);
        declencher(f, "MenuSupprimerTache");
        EXPECT_FALSE(f->Modele.AvecTacheEcrite(401));
        // The task has to disappear from the dossier as well as from the web base.
        EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ECR_CODE = 401")),
                  QStringLiteral("0"));
        EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ECR_CODE = 401")),
                  QStringLiteral("0"));
    });
    EXPECT_FALSE(fenetre->AfficherFeuille());
}

TEST_F(FenetreRecupEcrWeb, ValidationRefusesThenAsksAndWritesTheWebTaskOnYes) {
    TInterceptionMessages messages;
    pendantLaRevue([&](TFormRecupEcrWeb* f) {
        // No filing plan for VT's basket documents: refused, the window stays open.
        cliquer(f, "BitBtnIntegrer");
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_TRUE(messages.Textes().first().startsWith(
            S("L'intégration des écritures de i-Ordane Vantor n'est pas réalisable.")));
        EXPECT_TRUE(f->isVisible());

        // Supplies the missing filing plan, so the next click gets past the first refusal and
        // reaches the one about BQB.
        ExecuterSQL(QStringLiteral("DB_C_COMMUN"),
                    QStringLiteral("INSERT INTO PLAN_CLASSEMENT (FONC_CODE, ARBOGED_CH, "
                                   "ARBOGED_ID, PC_MODE_AUTO) VALUES (\"CSAI\", \"Racine\", 12, TRUE)"));
        messages.Vider();
        cliquer(f, "BitBtnIntegrer");
        EXPECT_EQ(
            messages.Textes(),
            QStringList{S("Une ou plusieurs écritures ne peuvent pas etre intégrées sur le journal BQB.")});
        EXPECT_TRUE(f->isVisible());

        // Deselecting the blocked journal's entries lifts the second refusal and leaves 101, 401
        // and 402, the three counted in the summary.
        onglet(f, QStringLiteral("BQB"));
        cliquer(f, "BitBtnDeselectJournal");
        const QString resume =
            S("Cette opération va : \r\n- récupérer 3 écriture(s) sélectionnée(s)\r\n- récupérer les "
              "éventuelles opérations de rapprochement bancaire et de lettrage\r\n- récupérer les textes "
              "de relances\r\nEtes-vous sûr de vouloir continuer ?");
        messages.Vider();
        // Answering "No" leaves the window open and, as the count below shows, no web task has
        // been written yet.
        messages.AjouterReponse(mrNo);
        cliquer(f, "BitBtnIntegrer");
        EXPECT_EQ(messages.Textes(), QStringList{resume});
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(valeurWeb(QStringLiteral(
                      "SELECT COUNT(*) FROM TACHE WHERE ECR_CODE = 0 AND TA_CATEGORIE = 'Client'")),
                  QStringLiteral("0"));

        messages.AjouterReponse(mrYes);
        cliquer(f, "BitBtnIntegrer");
        // Closed by its own validation, so the helper has nothing to cancel and AfficherFeuille
        // can return true.
        EXPECT_FALSE(f->isVisible());
    });
    // The caller checks the reminder texts before showing the window.
    fenetre->SetRecupTextRelance(true);
    EXPECT_TRUE(fenetre->AfficherFeuille());
    EXPECT_TRUE(fenetre->RecupTextRelance());
    EXPECT_EQ(liste(fenetre->Modele.FListeEcr), QStringLiteral("101 401 402"));
    // The two columns come back joined by a bar. The task is filed under ECR_CODE 0 instead of an
    // entry's code, and is not finished.
    EXPECT_EQ(
        valeurWeb(
            QStringLiteral(
                "SELECT TA_SUJET, TA_TERMINE FROM TACHE WHERE ECR_CODE = 0 AND TA_CATEGORIE = 'Client'"))
            .toStdString(),
        "Dossier i-Ordane Vantor déséquilibré|False");
}

TEST_F(FenetreRecupEcrWeb, TheBankOnlyModeShowsTheBankPageAlone) {
    // The mode has to be set before the window is shown, as its pages are arranged according to
    // it.
    fenetre->Modele.FRecupIOrdane = risFennorUniquement;
    fenetre->Modele.NombreLotsReleves = 1; // as the batch loading leaves it
    pendantLaRevue([&](TFormRecupEcrWeb* f) {
        auto* pages = composant<QTabWidget>(f, "PageControl");
        QStringList visibles;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                visibles << pages->widget(i)->objectName();
        // Comparing the whole list proves both that the bank page is there and that the others are
        // hidden.
        EXPECT_EQ(visibles, QStringList{QStringLiteral("TabSheetZuvBanque")});
        EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabSheetZuvBanque"));
        EXPECT_FALSE(composant<QWidget>(f, "PanelBoutonsEcritures")->isVisible());
    });
    EXPECT_FALSE(fenetre->AfficherFeuille());
}

TEST_F(FenetreRecupEcrWeb, AFailingLoadIsShownOnceAndTheWindowIsNotShown) {
    // Without its lines table the web base cannot be loaded, which provokes the failure.
    executerWeb(QStringLiteral("DROP TABLE LIGNE_ECRITURE"));
    TInterceptionMessages messages;
    try {
        // No scenario is queued, since the call has to throw before the window opens; a normal
        // return is the failure reported next.
        fenetre->AfficherFeuille();
        ADD_FAILURE() << "no silent abort";
    } catch (const std::exception& e) {
        // The exception tells callers that the user has already been informed, so they do not show
        // the error a second time.
        EXPECT_TRUE(EstAbandonSilencieux(e));
    }
    EXPECT_FALSE(fenetre->isVisible());
    // One message in all: the loading reports the error and nothing repeats it on the way out.
    EXPECT_EQ(messages.Textes().size(), 1);
}

} // namespace
