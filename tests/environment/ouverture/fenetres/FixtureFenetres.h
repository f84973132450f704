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
#include "foundation/U_Test.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/environment/donnees/compta/BaseDecrite.h"
#include "tests/support/DoubleYavClient.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <functional>

class FixtureFenetres : public FixtureCommuns {
protected:
    void SetUp() override {
        FixtureCommuns::SetUp();
        repCommun = RepCommun;
        RepCommun = dossier.fichier(QStringLiteral("Commun"));
        QDir().mkpath(RepCommun);
        auto cols = [](std::initializer_list<const char*> l) {
            QStringList r;
            for (const char* c : l)
                r << QString::fromLatin1(c);
            return r;
        };
        commun = std::make_unique<TJetStore>(test::creerBaseDecrite(
            RepCommun + QStringLiteral("/C_COMMUN.MDB"), repBase + QStringLiteral("/DB_C_COMMUN.STRUCT"),
            {{QStringLiteral("VERSION"), cols({"VER_NUM:INTEGER"}), {}},
             {QStringLiteral("CABINET"), cols({"CAB_CODE:VARCHAR:10", "CAB_RS:VARCHAR:50", "CAB_YAV_CLIENT:VARCHAR:1"}),
              cols({"CAB_CODE"})},
             {QStringLiteral("COLLABORATEUR"), cols({"COL_CODE:VARCHAR:10", "COL_LIB:VARCHAR:100", "COL_MDP:VARCHAR:50"}),
              cols({"COL_CODE"})},
             {QStringLiteral("DOSSIER_COLLABORATEUR_SECURITE"),
              cols({"COL_CODE:VARCHAR:10", "CAB_CODE:VARCHAR:10", "DOS_CODE:VARCHAR:10", "SECU_CODE:VARCHAR:4"}), {},
              cols({"COL_CAB_DOS=COL_CODE;CAB_CODE;DOS_CODE"})},
             {QStringLiteral("SECURITE"), cols({"SECU_CODE:VARCHAR:4"}), cols({"SECU_CODE"})},
             {QStringLiteral("CONTROLESECU"), cols({"SOMME:VARCHAR:20"}), {}}}));
        sql("INSERT INTO VERSION VALUES (100)");
        EcrireDernierChoix(QStringLiteral("CabCode"), QString());
        EcrireDernierChoix(QStringLiteral("ColCode"), QString());
        YavClientSQLServeur = yav->Serveur;
        YavClientSqlBase = yav->Base;
        CrochetsYavClient().CabinetLieYavClient = [this](const QString& c) { return cabinetsLies.contains(c); };
    }
    void TearDown() override {
        CrochetsYavClient().CabinetLieYavClient = {};
        OublierMotsDePasseVerifies();
        EcrireDernierChoix(QStringLiteral("CabCode"), QString());
        EcrireDernierChoix(QStringLiteral("ColCode"), QString());
        commun.reset();
        RepCommun = repCommun;
        FixtureCommuns::TearDown();
    }
    void sql(const char* texte) { commun->executer(QString::fromUtf8(texte)); }
    // A collaborator of the commons whose password is stored as the security unit stores it.
    void collaborateur(const char* code, const char* libelle, const char* motDePasse) {
        commun->executer(QStringLiteral("INSERT INTO COLLABORATEUR VALUES ('%1', '%2', '%3')")
                             .arg(QString::fromLatin1(code), QString::fromUtf8(libelle),
                                  EmpreinteMotDePasse(QString::fromUtf8(motDePasse))));
    }
    // Firms A, B (tied to the central client) and C.
    void cabinets() {
        for (const char* s : {"INSERT INTO CABINET VALUES ('A', 'Cabinet Alpha', 'N')",
                              "INSERT INTO CABINET VALUES ('B', 'Cabinet Beta', 'O')",
                              "INSERT INTO CABINET VALUES ('C', 'Cabinet Gamma', 'N')"})
            sql(s);
    }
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
    static int executerModal(F& fenetre, const std::function<int(F&)>& lancer, const std::function<void(F&)>& action) {
        bool vu = false;
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<F*>(QApplication::activeModalWidget());
            if (!f)
                return;
            vu = true;
            action(*f);
            if (f->isVisible())
                f->reject();
        });
        const int r = lancer(fenetre);
        EXPECT_TRUE(vu) << "the window was not shown";
        return r;
    }

    std::unique_ptr<TJetStore> commun;
    QString repCommun;
    QStringList cabinetsLies;
    std::shared_ptr<test::DoubleYavClient> yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation{yav};
    TInterceptionMessages messages{mrOk};
};
