// The progress windows of the web data integration: each runs its task once on its first
// activation, closes by itself when the task ends, refuses to close while it runs, and reports a
// failing task as its own rules say (the three-bar window stays open, the two-bar window reports
// it once when it closes).
#include "accounting/entries/web/F_DoubleBarreProgression.h"
#include "accounting/entries/web/F_ProgressionRecupEcrWeb.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Plateforme.h"
#include "tests/support/Textes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <gtest/gtest.h>

#include <functional>

namespace {

// What a message box does to the window beneath it: takes the activation away and gives it back.
void reactiver(QWidget* fenetre) {
    QEvent desactivation(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(fenetre, &desactivation);
    QEvent activation(QEvent::WindowActivate);
    QCoreApplication::sendEvent(fenetre, &activation);
}

// Asks the window to close in every way a user can (close button, Escape); the window's answer
// comes with the next pumping of the message queue.
void demanderFermeture(QWidget* fenetre) {
    QTimer::singleShot(0, fenetre, [fenetre] {
        fenetre->close();
        QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(fenetre, &echap);
    });
}

// One of the two windows driven the same way: its task, a setter that pumps, the run, the window.
struct Progression {
    const char* nom;
    std::function<void(std::function<void()>)> definirTache;
    std::function<void(int)> avancer;
    std::function<void()> executer;
    QWidget* fenetre;
};

class Fenetres : public ::testing::Test {
protected:
    TFormProgressionRecupEcrWeb troisBarres;
    TDoubleBarreProgression deuxBarres;

    std::vector<Progression> progressions() {
        return {
            {"trois barres",
             [this](std::function<void()> t) { troisBarres.SurTraitement = [t](QObject*) { t(); }; },
             [this](int p) { troisBarres.SetPositionBarreEcritures(p); }, [this] { troisBarres.Executer(); },
             &troisBarres},
            {"deux barres",
             [this](std::function<void()> t) { deuxBarres.SurTraitement = [t](QObject*) { t(); }; },
             [this](int p) { deuxBarres.SetPositionBarreHaut(p); }, [this] { deuxBarres.Executer(); },
             deuxBarres.Fenetre()},
        };
    }
};

TEST_F(Fenetres, ATaskRunsOnceAndTheWindowClosesWhenItEnds) {
    for (const Progression& p : progressions()) {
        SCOPED_TRACE(p.nom);
        TInterceptionMessages messages;
        int executions = 0;
        bool visiblePendantTache = false;
        p.definirTache([&] {
            ++executions;
            visiblePendantTache = p.fenetre->isVisible();
            // A message box of the task, and the activation it gives back, run nothing again.
            _MessageDlg(QStringLiteral("Question de la tâche"), mtConfirmation, mbYesNo);
            reactiver(p.fenetre);
        });
        p.executer();
        EXPECT_EQ(executions, 1);
        EXPECT_TRUE(visiblePendantTache);
        EXPECT_FALSE(p.fenetre->isVisible());
        EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Question de la tâche")});

        // Shown again, the window runs its task once more.
        p.definirTache([&] { ++executions; });
        p.executer();
        EXPECT_EQ(executions, 2);
        EXPECT_FALSE(p.fenetre->isVisible());
    }
}

TEST_F(Fenetres, CloseRequestsAreIgnoredWhileTheTaskRuns) {
    for (const Progression& p : progressions()) {
        SCOPED_TRACE(p.nom);
        bool ouverteApresDemande = false;
        p.definirTache([&] {
            demanderFermeture(p.fenetre);
            p.avancer(1); // pumps the queue: the requests arrive now
            ouverteApresDemande = p.fenetre->isVisible();
        });
        p.executer();
        EXPECT_TRUE(ouverteApresDemande);
        EXPECT_FALSE(p.fenetre->isVisible());
    }
}

TEST_F(Fenetres, AnExceptionOutsideTheFamilyReachesTheCallerOnceTheWindowClosed) {
    for (const Progression& p : progressions()) {
        SCOPED_TRACE(p.nom);
        TInterceptionMessages messages;
        p.definirTache([] { throw 42; });
        EXPECT_THROW(p.executer(), int);
        EXPECT_FALSE(p.fenetre->isVisible());
        EXPECT_TRUE(messages.Messages().isEmpty());
    }
}

TEST_F(Fenetres, AFailingTaskLeavesTheThreeBarWindowOpenUntilTheUserClosesIt) {
    TInterceptionMessages messages;
    int executions = 0;
    bool ouverteApresErreur = false;
    troisBarres.SurTraitement = [&](QObject* emetteur) {
        EXPECT_EQ(emetteur, &troisBarres);
        ++executions;
        // Runs once the failed activation has ended.
        QTimer::singleShot(0, &troisBarres, [&] {
            ouverteApresErreur = troisBarres.isVisible();
            reactiver(&troisBarres);
            troisBarres.close();
        });
        throw EGestion(QStringLiteral("Intégration impossible !"));
    };
    troisBarres.Executer();
    EXPECT_TRUE(ouverteApresErreur);
    EXPECT_EQ(executions, 1);
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Intégration impossible !")});
}

TEST_F(Fenetres, AFailingTaskOfTheTwoBarWindowIsReportedOnceWhenItCloses) {
    TInterceptionMessages messages;
    int etapes = 0;
    deuxBarres.SurTraitement = [&](QObject* emetteur) {
        EXPECT_EQ(emetteur, &deuxBarres);
        ++etapes;
        deuxBarres.SetPositionBarreHaut(1);
        // Nothing is shown while the task runs.
        EXPECT_TRUE(messages.Messages().isEmpty());
        throw EGestion(QStringLiteral("Relevé illisible !"));
    };
    deuxBarres.Executer();
    EXPECT_EQ(etapes, 1);
    EXPECT_FALSE(deuxBarres.Fenetre()->isVisible());
    EXPECT_EQ(deuxBarres.Fenetre()->Erreur(), QStringLiteral("Relevé illisible !"));
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Relevé illisible !")});

    // A task that succeeds clears the error and shows nothing.
    messages.Vider();
    deuxBarres.SurTraitement = [](QObject*) {};
    deuxBarres.Executer();
    EXPECT_TRUE(deuxBarres.Fenetre()->Erreur().isEmpty());
    EXPECT_TRUE(messages.Messages().isEmpty());

    // The silent abort stays silent.
    deuxBarres.SurTraitement = [](QObject*) { Abort(); };
    deuxBarres.Executer();
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Fenetres, TheSettersReachTheBarsAndLabels) {
    EXPECT_EQ(troisBarres.LabelEcritures->text(), S("Intégration des écritures..."));
    EXPECT_EQ(troisBarres.LabelSynchroLettrage->text(), S("Synchronisation du lettrage..."));
    EXPECT_EQ(troisBarres.LabelSynchroRapp->text(), S("Synchronisation du rapprochement bancaire..."));
    EXPECT_EQ(troisBarres.windowTitle(),
              S("Intégration des données d'i-Ordane Vantor dans Comptabilité Vantor"));
    for (QProgressBar* b : {troisBarres.AdvProgressBarEcritures, troisBarres.AdvProgressBarLettrage,
                            troisBarres.AdvProgressBarRapp})
        EXPECT_EQ(b->value(), 0) << b->objectName().toStdString();
    EXPECT_EQ(troisBarres.MaxBarreEcritures(), 0);
    EXPECT_EQ(troisBarres.PositionBarreLet(), 0);

    troisBarres.SetMaxBarreEcritures(10);
    troisBarres.SetPositionBarreEcritures(4);
    troisBarres.SetMaxBarreLet(3);
    troisBarres.SetPositionBarreLet(3);
    troisBarres.SetMaxBarreRapp(8);
    troisBarres.SetPositionBarreRapp(2);
    troisBarres.SetIntituleLettrage(QStringLiteral("Lettrage 512000"));
    troisBarres.SetIntituleRapp(QStringLiteral("Rapprochement 512000"));
    const struct {
        QProgressBar* barre;
        int maximum, position;
    } attendus[] = {{troisBarres.AdvProgressBarEcritures, 10, 4},
                    {troisBarres.AdvProgressBarLettrage, 3, 3},
                    {troisBarres.AdvProgressBarRapp, 8, 2}};
    for (const auto& a : attendus) {
        EXPECT_EQ(a.barre->maximum(), a.maximum) << a.barre->objectName().toStdString();
        EXPECT_EQ(a.barre->value(), a.position) << a.barre->objectName().toStdString();
    }
    EXPECT_EQ(troisBarres.LabelSynchroLettrage->text(), QStringLiteral("Lettrage 512000"));
    EXPECT_EQ(troisBarres.IntituleRapp(), QStringLiteral("Rapprochement 512000"));
    EXPECT_EQ(troisBarres.LabelSynchroRapp->text(), QStringLiteral("Rapprochement 512000"));

    TFormDoubleBarreProgression* f = deuxBarres.Fenetre();
    EXPECT_EQ(deuxBarres.Titre(), S("Fenêtre de double barre de progression"));
    EXPECT_TRUE(f->LabelHaut->text().isEmpty());
    deuxBarres.SetTitre(QStringLiteral("Récupération des relevés"));
    deuxBarres.SetIntituleHaut(QStringLiteral("Lot 3"));
    deuxBarres.SetIntituleBas(QStringLiteral("Ligne 7"));
    deuxBarres.SetMaxBarreHaut(5);
    deuxBarres.SetPositionBarreHaut(2);
    deuxBarres.SetMaxBarreBas(20);
    deuxBarres.SetPositionBarreBas(7);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Récupération des relevés"));
    EXPECT_EQ(f->LabelHaut->text(), QStringLiteral("Lot 3"));
    EXPECT_EQ(f->LabelBas->text(), QStringLiteral("Ligne 7"));
    EXPECT_EQ(f->ProgressBarreHaut->maximum(), 5);
    EXPECT_EQ(f->ProgressBarreHaut->value(), 2);
    EXPECT_EQ(f->ProgressBarreBas->maximum(), 20);
    EXPECT_EQ(f->ProgressBarreBas->value(), 7);
    EXPECT_EQ(deuxBarres.PositionBarreBas(), 7);
    EXPECT_EQ(f->PositionBarreBas(), 7);

    deuxBarres.SetVisible(true);
    EXPECT_TRUE(f->isVisible());
    deuxBarres.SetVisible(false);
    EXPECT_FALSE(f->isVisible());
}

TEST(ProgressionAccesClient, TheThreeBarCaptionNamesTheClientProduct) {
    EnregistrerDataModuleBDDCommun();
    DataModuleBDDCommun().ModeAccesClient = true;
    {
        TFormProgressionRecupEcrWeb f;
        EXPECT_EQ(f.windowTitle(),
                  S("Intégration des données d'i-Ordane Vantor dans Comptabilité Dastel Web"));
    }
    LibererDataModuleBDDCommun();
}

} // namespace
