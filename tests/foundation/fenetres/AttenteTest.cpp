#include "Outils.h"
#include "foundation/fenetres/F_Attente.h"
#include "platform/Plateforme.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <gtest/gtest.h>

TEST(Attente, SansTraitementRienNeSAffiche) {
    TInterceptionMessages interception;
    TAttente attente;
    EXPECT_NO_THROW(attente.Executer());
    EXPECT_EQ(attente.Fenetre(), nullptr);
    EXPECT_TRUE(interception.Messages().isEmpty());
}

namespace {

// What the wait window shows as it goes, and how often its text was painted.
struct TObservationAttente : QObject {
    QString texte;
    int position = -1, maximum = -1, peintures = 0;
    bool barreVisible = false;
    // Follows the window of a running task.
    void suivre(TFormAttente* f) {
        f->installEventFilter(this);
        f->LabelAttente->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* f = qobject_cast<TFormAttente*>(o);
        if (f && e->type() == QEvent::Hide) {
            texte = f->LabelAttente->text();
            position = f->AdvProgressBar->value();
            maximum = f->AdvProgressBar->maximum();
            barreVisible = f->AdvProgressBar->isVisibleTo(f);
        } else if (!f && e->type() == QEvent::Paint) {
            ++peintures;
        }
        return false;
    }
};

} // namespace

// The task runs once inside the shown window, which shows the properties as the task last set
// them when it closes.
TEST(Attente, TraitementDansLaFenetreEtProgression) {
    TInterceptionMessages interception;
    TAttente attente;
    attente.SetTitre(QStringLiteral("Vérification"));
    TObservationAttente vu;
    int appels = 0;
    attente.SurTraitement = [&](QObject* sender) {
        ++appels;
        EXPECT_EQ(sender, &attente);
        TFormAttente* f = attente.Fenetre();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->isModal());
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Vérification"));
        auto* label = f->findChild<QLabel*>(QStringLiteral("LabelAttente"));
        auto* barre = f->findChild<QProgressBar*>(QStringLiteral("AdvProgressBar"));
        ASSERT_TRUE(label && barre);
        vu.suivre(f);
        if (appels > 1) {
            EXPECT_EQ(label->text(), QStringLiteral("Dossier 4")) << "the properties stay between runs";
            return;
        }
        EXPECT_EQ(label->text(), QStringLiteral("Traitement en cours..."));
        EXPECT_FALSE(barre->isVisible()) << "no bar while ValeurMax is 0";
        attente.SetValeurMax(10);
        EXPECT_TRUE(barre->isVisible());
        EXPECT_EQ(barre->maximum(), 10);
        attente.SetPosition(4);
        attente.SetTexte(QStringLiteral("Dossier 4"));
        attente.Rafraichir();
        attente.Rafraichir();
    };
    EXPECT_NO_THROW(attente.Executer());
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(vu.texte, QStringLiteral("Dossier 4"));
    EXPECT_EQ(vu.position, 4);
    EXPECT_EQ(vu.maximum, 10);
    EXPECT_TRUE(vu.barreVisible);
    EXPECT_EQ(attente.Fenetre(), nullptr);
    EXPECT_TRUE(interception.Messages().isEmpty());
    // A second run gets a new window.
    EXPECT_NO_THROW(attente.Executer());
    EXPECT_EQ(appels, 2);
}

// A task reporting its progress thousands of times gets its window painted a few times, not at
// each call, and the window shows its last text and position when it closes.
TEST(Attente, ProgressionRapidePeinteParIntervalles) {
    TAttente attente;
    attente.SetValeurMax(20000);
    TObservationAttente vu;
    attente.SurTraitement = [&](QObject*) {
        vu.suivre(attente.Fenetre());
        for (int i = 1; i <= 20000; ++i) {
            attente.SetTexte(QStringLiteral("Dossier %1").arg(i));
            attente.SetPosition(i);
            attente.Rafraichir();
        }
    };
    attente.Executer();
    EXPECT_EQ(vu.texte, QStringLiteral("Dossier 20000"));
    EXPECT_EQ(vu.position, 20000);
    EXPECT_LT(vu.peintures, 200) << "the text was painted at every call";
}

// A failing task: its error is shown once (error, OK) and Executer aborts silently; a silent abort
// inside the task shows nothing and aborts too; a task that calls Executer of its own component
// gets the self-call error.
TEST(Attente, EchecsDuTraitement) {
    struct Cas {
        const char* nom;
        std::function<void(TAttente&)> tache;
        const char* message; // nullptr: no message
    };
    const Cas cas[] = {
        {"exception", [](TAttente&) { throw std::runtime_error("Base introuvable"); }, "Base introuvable"},
        {"abandon", [](TAttente&) { Abort(); }, nullptr},
        {"appel a soi-meme", [](TAttente& a) { a.Executer(); },
         "TAttente.Executer() : AttenteTest s'appelle lui-même"},
    };
    for (const auto& c : cas) {
        TInterceptionMessages interception;
        TAttente attente;
        attente.setObjectName(QStringLiteral("AttenteTest"));
        int appels = 0;
        attente.SurTraitement = [&](QObject*) {
            ++appels;
            c.tache(attente);
        };
        EXPECT_THROW(attente.Executer(), EAbort) << c.nom;
        EXPECT_EQ(appels, 1) << c.nom;
        EXPECT_EQ(attente.Fenetre(), nullptr) << c.nom;
        if (c.message) {
            ASSERT_EQ(interception.Messages().size(), 1) << c.nom;
            EXPECT_EQ(interception.Messages()[0].Texte, QString::fromUtf8(c.message));
            EXPECT_EQ(interception.Messages()[0].Type, mtError);
            EXPECT_EQ(interception.Messages()[0].Boutons, TMsgDlgButtons(mbOK));
        } else {
            EXPECT_TRUE(interception.Messages().isEmpty()) << c.nom;
        }
    }
}

// Something that is not an exception of the family cannot cross the event loop: Executer raises
// it again once the window is gone.
TEST(Attente, ObjetEtrangerRepasseAuxAppelant) {
    TInterceptionMessages interception;
    TAttente attente;
    attente.SurTraitement = [](QObject*) { throw 42; };
    EXPECT_THROW(attente.Executer(), int);
    EXPECT_EQ(attente.Fenetre(), nullptr);
    EXPECT_TRUE(interception.Messages().isEmpty());
}

// Escape does not close the window under the task.
TEST(Attente, EchapNeFermePasLaFenetre) {
    TAttente attente;
    bool encoreVisible = false;
    attente.SurTraitement = [&](QObject*) {
        test::Touche(attente.Fenetre(), Qt::Key_Escape);
        attente.Rafraichir();
        encoreVisible = attente.Fenetre()->isVisible();
    };
    attente.Executer();
    EXPECT_TRUE(encoreVisible);
}

TEST(Attente, ProprietaireObligatoire) {
    EXPECT_THROW(TFormAttente(nullptr), std::runtime_error);
}
