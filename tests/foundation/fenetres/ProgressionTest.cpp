/*
 * Exercises the progress sheet, which calls SurIncrementationValeur once per step, from 1 to its
 * maximum, with a progress window open. The maximum and the callback are set first; Executer then
 * runs the whole loop before it returns or throws. Fenetre() is null again after a completed run,
 * so the tests examine the window and act on it from inside the callback. Annuler and Erreur tell
 * afterwards whether the run was cancelled or failed.
 */
#include "foundation/fenetres/Progression.h"
#include "Outils.h"
#include "foundation/fenetres/F_Progression.h"
#include "platform/Plateforme.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

TEST(Progression, UnAppelParPasDeUnAMaxi) {
    TInterceptionMessages interception;
    TFeuilleProgression feuille;
    feuille.SetTexte(QStringLiteral("Copie"));
    feuille.SetValeurMaxi(5);
    QList<int> valeurs;
    feuille.SurIncrementationValeur = [&](QObject* sender) {
        EXPECT_EQ(sender, &feuille);
        TFormProgression* f = feuille.Fenetre();
        // Inside a lambda, ASSERT leaves only this call of the callback, not the test; it protects
        // the dereferences that follow.
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Patientez..."));
        EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("LabelInfos"))->text(), QStringLiteral("Copie"));
        EXPECT_FALSE(f->findChild<QFrame*>(QStringLiteral("PanelAnnuler"))->isVisible());
        auto* barre = f->findChild<QProgressBar*>(QStringLiteral("AdvProgressBar"));
        EXPECT_EQ(barre->maximum(), 5);
        // The bar has already moved when the callback runs: both sides read 1 on the first call
        // and 5 on the last.
        EXPECT_EQ(barre->value(), feuille.Valeur());
        valeurs.append(feuille.Valeur());
    };
    feuille.Executer();
    EXPECT_EQ(valeurs, QList<int>({1, 2, 3, 4, 5}));
    EXPECT_FALSE(feuille.Annuler());
    EXPECT_FALSE(feuille.Erreur());
    EXPECT_EQ(feuille.Fenetre(), nullptr);
    EXPECT_TRUE(interception.Messages().isEmpty());
}

TEST(Progression, SansMaximumRienNeSAffiche) {
    TFeuilleProgression feuille;
    bool appele = false;
    feuille.SurIncrementationValeur = [&](QObject*) { appele = true; };
    // The maximum was left unset, so there is no step to run and the callback is not reached.
    feuille.Executer();
    EXPECT_FALSE(appele);
}

// Cancel (button or Escape) stops after the current step; without the button Escape does nothing.
TEST(Progression, AnnulationParBoutonOuEchap) {
    struct Cas {
        const char* nom;
        bool bouton;
        bool parEchap;
        QList<int> attendu;
        bool annule;
    };
    // The action takes place during step 2 of 4. When it cancels, step 2 still completes and step
    // 3 does not start, hence {1, 2}; when Escape is ignored the run goes on to {1, 2, 3, 4} and
    // Annuler stays false.
    const Cas cas[] = {
        {"bouton", true, false, {1, 2}, true},
        {"echap", true, true, {1, 2}, true},
        {"echap sans bouton", false, true, {1, 2, 3, 4}, false},
    };
    for (const auto& c : cas) {
        TFeuilleProgression feuille;
        feuille.SetValeurMaxi(4);
        feuille.SetBoutonAnnuler(c.bouton);
        QList<int> valeurs;
        feuille.SurIncrementationValeur = [&](QObject*) {
            valeurs.append(feuille.Valeur());
            if (feuille.Valeur() != 2)
                return;
            if (c.parEchap)
                test::Touche(feuille.Fenetre(), Qt::Key_Escape);
            else
                feuille.Fenetre()->findChild<QPushButton*>(QStringLiteral("BitBtnAnnuler"))->click();
        };
        feuille.Executer();
        EXPECT_EQ(valeurs, c.attendu) << c.nom;
        EXPECT_EQ(feuille.Annuler(), c.annule) << c.nom;
    }
}

// A failing step ends the loop; the failure is shown once (unless it is the silent abort) and is
// never reported as success: Erreur reads true and Executer aborts silently.
TEST(Progression, UnPasEnEchecNEstPasUnSucces) {
    struct Cas {
        const char* nom;
        std::function<void()> echec;
        int nbMessages;
    };
    // Both cases fail in step 3 of 5, so the values stop at {1, 2, 3}. They differ only in the
    // number of boxes expected.
    const Cas cas[] = {
        {"exception", [] { throw std::runtime_error("Écriture impossible"); }, 1},
        {"abandon", [] { Abort(); }, 0},
    };
    for (const auto& c : cas) {
        TInterceptionMessages interception;
        TFeuilleProgression feuille;
        feuille.SetValeurMaxi(5);
        QList<int> valeurs;
        feuille.SurIncrementationValeur = [&](QObject*) {
            valeurs.append(feuille.Valeur());
            if (feuille.Valeur() == 3)
                c.echec();
        };
        // Whatever the step threw, the caller receives EAbort. The text of the runtime_error
        // reaches the user through the box and not through the exception.
        EXPECT_THROW(feuille.Executer(), EAbort) << c.nom;
        EXPECT_TRUE(feuille.Erreur()) << c.nom;
        EXPECT_EQ(valeurs, QList<int>({1, 2, 3})) << c.nom;
        ASSERT_EQ(interception.Messages().size(), c.nbMessages) << c.nom;
        if (c.nbMessages) {
            EXPECT_EQ(interception.Messages()[0].Texte, QStringLiteral("Écriture impossible"));
            EXPECT_EQ(interception.Messages()[0].Type, mtError);
        }
    }
    // The next successful run clears the flag.
    TFeuilleProgression feuille;
    feuille.SetValeurMaxi(1);
    // No callback is set here: Executer accepts that and goes through its single step.
    feuille.Executer();
    EXPECT_FALSE(feuille.Erreur());
}
