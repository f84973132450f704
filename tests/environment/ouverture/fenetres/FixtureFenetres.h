// Commons for the start-up windows: firms, collaborators and their profiles in C_COMMUN.MDB,
// reachable as DB_C_COMMUN; the central client's double installed; the last choices of the
// registry emptied; message boxes intercepted.
#pragma once
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/ouverture/U_FenetresCabinet.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/noyau/U_Test.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/GardeCrochets.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <functional>

// Prepares an isolated commons database and central client double for each test, then lets tests
// drive modal windows from inside their own event loop. SetUp points the global RepCommun at a
// test folder and creates the database there. Tests add rows through commun, while ouvrirCommun
// connects the application's own data module to the same file. TearDown empties the remembered
// choices and puts the saved directory back.
class FixtureFenetres : public FixtureCommuns {
protected:
    void SetUp() override {
        FixtureCommuns::SetUp();
        // Saved before the redirection, because RepCommun is global and a test or a window may
        // change it again before TearDown.
        repCommun = RepCommun;
        RepCommun = dossier.fichier(QStringLiteral("Commun"));
        QDir().mkpath(RepCommun);
        commun = std::make_unique<TJetStore>(test::creerBaseFamille(
            QStringLiteral("C_COMMUN"), RepCommun + QStringLiteral("/C_COMMUN.MDB"), repBase));
        sql("INSERT INTO VERSION (VER_NUM) VALUES (100)");
        EcrireDernierChoix(QStringLiteral("CabCode"), QString());
        EcrireDernierChoix(QStringLiteral("ColCode"), QString());
        YavClientSQLServeur = yav->Serveur;
        YavClientSqlBase = yav->Base;
        // The answer comes from cabinetsLies when the hook is called, so a test can fill the list
        // after SetUp. Firm B, stored with 'O', is not tied for this hook until its code is
        // listed.
        CrochetsYavClient().CabinetLieYavClient = [this](const QString& c) {
            return cabinetsLies.contains(c);
        };
    }
    void TearDown() override {
        OublierMotsDePasseVerifies();
        // A window closed with OK stores its choice, which would otherwise preselect a firm in the
        // next test.
        EcrireDernierChoix(QStringLiteral("CabCode"), QString());
        EcrireDernierChoix(QStringLiteral("ColCode"), QString());
        commun.reset();
        RepCommun = repCommun;
        FixtureCommuns::TearDown();
    }
    void sql(const char* texte) { commun->executer(QString::fromUtf8(texte)); }
    // A collaborator of the commons whose password is stored as the security unit stores it.
    void collaborateur(const char* code, const char* libelle, const char* motDePasse) {
        // The multi-argument arg substitutes in a single pass, so a percent sequence inside a
        // value is not replaced again.
        commun->executer(
            QStringLiteral("INSERT INTO COLLABORATEUR (COL_CODE, COL_LIB, COL_MDP) VALUES ('%1', '%2', '%3')")
                .arg(QString::fromLatin1(code), QString::fromUtf8(libelle),
                     EmpreinteMotDePasse(QString::fromUtf8(motDePasse))));
    }
    // Firms A, B (tied to the central client) and C.
    void cabinets() {
        for (const char* s :
             {"INSERT INTO CABINET (CAB_CODE, CAB_RS, CAB_YAV_CLIENT) VALUES ('A', 'Cabinet Alpha', 'N')",
              "INSERT INTO CABINET (CAB_CODE, CAB_RS, CAB_YAV_CLIENT) VALUES ('B', 'Cabinet Beta', 'O')",
              "INSERT INTO CABINET (CAB_CODE, CAB_RS, CAB_YAV_CLIENT) VALUES ('C', 'Cabinet Gamma', 'N')"})
            sql(s);
    }
    // Static, so the tests' lambdas can call it without capturing the fixture.
    static QStringList items(QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            r << c->itemText(i);
        return r;
    }
    void ouvrirCommun() {
        InitBDD(&DataModuleBDDCommun().DatabaseC_COMMUN, RepCommun + QStringLiteral("/C_COMMUN.MDB"), false);
    }
    // Runs a modal window; Action operates it once its event loop runs.
    template <class F>
    static int executerModal(F& fenetre, const std::function<int(F&)>& lancer,
                             const std::function<void(F&)>& action) {
        bool vu = false;
        // Queued before lancer, which blocks until the window closes.
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<F*>(QApplication::activeModalWidget());
            if (!f)
                return;
            vu = true;
            action(*f);
            // An action that only inspects the window leaves it open; without this reject, lancer
            // would not return.
            if (f->isVisible())
                f->reject();
        });
        const int r = lancer(fenetre);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function
        // returning a value.
        EXPECT_TRUE(vu) << "the window was not shown";
        return r;
    }

    std::unique_ptr<TJetStore> commun;
    QString repCommun;
    QStringList cabinetsLies;
    // Must stay declared before installation, whose initializer uses it.
    std::shared_ptr<test::DoubleYavClient> yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation{yav};
    test::GardeCrochets<TCrochetsYavClient> crochetsYav{CrochetsYavClient()};
    TInterceptionMessages messages{mrOk};
};
