// The firm and collaborator window driven through its components: lists, preselection from the
// registry, the password checks (local, central, central unreachable) and the three-attempt rule.
#include "FixtureFenetres.h"
#include "environment/ouverture/F_OuvrirCabinet.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

class OuvrirCabinet : public FixtureFenetres {
protected:
    void SetUp() override {
        FixtureFenetres::SetUp();
        cabinets();
        for (const char* s : {
                 // Alice on A, Bob on every firm, Carol without profile on B and C, Dave only for a dossier.
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('ALICE', 'A', '', 'ADMI')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('BOB', '*', '', 'SAIS')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('CAROL', 'B', '', '')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('CAROL', 'C', '', '')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('DAVE', 'A', 'D1', 'ADMI')",
             })
            sql(s);
        collaborateur("ALICE", "Alice Martin", "Secret");
        collaborateur("BOB", "Bob Durand", "bob");
        collaborateur("CAROL", "Carol Petit", "carol");
        collaborateur("DAVE", "Dave Roux", "dave");
        ouvrirCommun();
    }
    static void choisirCabinet(TFormOuvrirCabinet& f, int index) {
        f.ComboBoxCabinet->setCurrentIndex(index);
        emit f.ComboBoxCabinet->activated(index);
    }
    int executer(TFormOuvrirCabinet& f, const std::function<void(TFormOuvrirCabinet&)>& action) {
        return executerModal<TFormOuvrirCabinet>(
            f, [](TFormOuvrirCabinet& x) { return x.Executer(); }, action);
    }
};

TEST_F(OuvrirCabinet, ListesEtPreselectionDepuisLeRegistre) {
    EcrireDernierChoix(QStringLiteral("CabCode"), QStringLiteral("b"));
    EcrireDernierChoix(QStringLiteral("ColCode"), QStringLiteral("carol"));
    TFormOuvrirCabinet fenetre;
    executer(fenetre, [](TFormOuvrirCabinet& f) {
        EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("ComboBoxCabinet")), f.ComboBoxCabinet);
        EXPECT_EQ(items(f.ComboBoxCabinet),
                  (QStringList{QStringLiteral("A Cabinet Alpha"), QStringLiteral("B Cabinet Beta"),
                               QStringLiteral("C Cabinet Gamma")}));
        // B from "b"; Carol has no profile on B, so the first collaborator is kept.
        EXPECT_EQ(f.GetCabinet(), QStringLiteral("B"));
        EXPECT_EQ(items(f.ComboBoxCollaborateur), QStringList{QStringLiteral("BOB Bob Durand")});
        choisirCabinet(f, 0);
        // Dave's row is for a dossier only: not a firm profile.
        EXPECT_EQ(items(f.ComboBoxCollaborateur),
                  (QStringList{QStringLiteral("ALICE Alice Martin"), QStringLiteral("BOB Bob Durand")}));
        EXPECT_EQ(f.GetCollaborateur(), QStringLiteral("ALICE"));
    });
}

TEST_F(OuvrirCabinet, CollaborateurDuRegistrePreselectionne) {
    EcrireDernierChoix(QStringLiteral("CabCode"), QStringLiteral("A"));
    EcrireDernierChoix(QStringLiteral("ColCode"), QStringLiteral("bob"));
    TFormOuvrirCabinet fenetre;
    executer(fenetre, [](TFormOuvrirCabinet& f) { EXPECT_EQ(f.GetCollaborateur(), QStringLiteral("BOB")); });
}

// Wrong passwords keep the window open with the password emptied; a right one closes it with OK
// and keeps the choice.
TEST_F(OuvrirCabinet, DeuxRefusPuisLeBonMotDePasse) {
    TFormOuvrirCabinet fenetre;
    const int r = executer(fenetre, [](TFormOuvrirCabinet& f) {
        for (const char* mdp : {"faux", "Secre"}) {
            f.EditMDP->setText(QString::fromLatin1(mdp));
            f.BitBtnOk->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.EditMDP->text().isEmpty());
        }
        EXPECT_EQ(f.NbEssais, 2);
        f.EditMDP->setText(QStringLiteral("Secret"));
        f.BitBtnOk->click();
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(messages.Textes(), (QStringList{QStringLiteral("Mot de passe incorrect !"),
                                              QStringLiteral("Mot de passe incorrect !")}));
    EXPECT_EQ(LireDernierChoix(QStringLiteral("CabCode")), QStringLiteral("A"));
    EXPECT_EQ(LireDernierChoix(QStringLiteral("ColCode")), QStringLiteral("ALICE"));
}

TEST_F(OuvrirCabinet, TroisiemeRefusFermeAvecAnnuler) {
    TFormOuvrirCabinet fenetre;
    const int r = executer(fenetre, [](TFormOuvrirCabinet& f) {
        for (int i = 0; i < 3; ++i) {
            f.EditMDP->setText(QStringLiteral("faux"));
            f.BitBtnOk->click();
        }
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(
        messages.Textes(),
        (QStringList{QStringLiteral("Mot de passe incorrect !"), QStringLiteral("Mot de passe incorrect !"),
                     QStringLiteral("Mot de passe incorrect ! 3 essais maximum !")}));
    EXPECT_TRUE(LireDernierChoix(QStringLiteral("CabCode")).isEmpty());
}

// A firm tied to the central client: its answer decides, on the password as typed (its case
// kept); when it cannot be reached the commons decide.
TEST_F(OuvrirCabinet, CabinetLieAuClientCentral) {
    cabinetsLies = {QStringLiteral("A")};
    yav->AjouterCollaborateur(QStringLiteral("ALICE"), QStringLiteral("Alice"), QStringLiteral("Central"));
    TFormOuvrirCabinet fenetre;
    const int r = executer(fenetre, [](TFormOuvrirCabinet& f) {
        for (const char* mdp : {"Secret", "CENTRAL", "Central"}) {
            f.EditMDP->setText(QString::fromLatin1(mdp));
            f.BitBtnOk->click();
        }
    });
    EXPECT_EQ(r, mrOk);
    const QString refus =
        QStringLiteral("Mot de passe incorrect ou l'utilisateur n'existe pas dans YavClient !");
    EXPECT_EQ(messages.Textes(), (QStringList{refus, refus}));
    const std::vector<test::AppelYav> connexions = yav->Appels(QStringLiteral("Connexion.Connect"));
    ASSERT_EQ(connexions.size(), 3u);
    EXPECT_EQ(connexions[2].Arguments.mid(0, 2),
              (QStringList{QStringLiteral("ALICE"), QStringLiteral("Central")}));

    // Central SQL server down: the commons decide, on the password the central login copied there.
    messages.Vider();
    yav->MySqlAccessible = false;
    TFormOuvrirCabinet autre;
    const int r2 = executer(autre, [](TFormOuvrirCabinet& f) {
        f.EditMDP->setText(QStringLiteral("Secret"));
        f.BitBtnOk->click();
        EXPECT_TRUE(f.isVisible());
        f.EditMDP->setText(QStringLiteral("Central"));
        f.BitBtnOk->click();
    });
    EXPECT_EQ(r2, mrOk);
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Mot de passe incorrect !")});
}

// No collaborator with a firm profile on C: the choice is accepted without any password.
TEST_F(OuvrirCabinet, SansCollaborateurAccepteSansMotDePasse) {
    EcrireDernierChoix(QStringLiteral("CabCode"), QStringLiteral("C"));
    sql("DELETE FROM DOSSIER_COLLABORATEUR_SECURITE WHERE COL_CODE = 'BOB'");
    TFormOuvrirCabinet fenetre;
    const int r = executer(fenetre, [](TFormOuvrirCabinet& f) {
        EXPECT_EQ(f.ComboBoxCollaborateur->count(), 0);
        EXPECT_TRUE(f.GetCollaborateur().isEmpty());
        f.BitBtnOk->click();
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_EQ(LireDernierChoix(QStringLiteral("CabCode")), QStringLiteral("C"));
}

TEST_F(OuvrirCabinet, ChoixAccepteOuAnnule) {
    for (const bool accepter : {false, true}) {
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<TFormOuvrirCabinet*>(QApplication::activeModalWidget());
            ASSERT_TRUE(f);
            choisirCabinet(*f, 1);
            if (!accepter) {
                f->BitBtnAnnuler->click();
                return;
            }
            f->EditMDP->setText(QStringLiteral("bob"));
            f->BitBtnOk->click();
        });
        QString cabinet, collaborateur;
        EXPECT_EQ(ChoisirCabinetEtCollaborateur(cabinet, collaborateur), accepter);
        EXPECT_EQ(cabinet, accepter ? QStringLiteral("B") : QString());
        EXPECT_EQ(collaborateur, accepter ? QStringLiteral("BOB") : QString());
        EXPECT_EQ(LireDernierChoix(QStringLiteral("CabCode")), accepter ? QStringLiteral("B") : QString());
    }
}

// One firm and no collaborator at all: nothing to ask.
TEST_F(OuvrirCabinet, UnSeulCabinetSansCollaborateurAccepteSansAfficher) {
    sql("DELETE FROM CABINET WHERE CAB_CODE <> 'B'");
    sql("DELETE FROM DOSSIER_COLLABORATEUR_SECURITE");
    sql("DELETE FROM COLLABORATEUR");
    TFormOuvrirCabinet f;
    EXPECT_EQ(f.Executer(), mrOk);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.GetCabinet(), QStringLiteral("B"));
    EXPECT_TRUE(f.GetCollaborateur().isEmpty());
}

// The caption names the running module and its version, unless the version is all zeros.
TEST_F(OuvrirCabinet, TitreAvecLaVersionDuModule) {
    const QString version = QCoreApplication::applicationVersion();
    AppliEnCours = aPaie; // a module with a display name
    const std::pair<const char*, const char*> cas[] = {
        {"5.2.1.7", "Salaire Vantor version 5.2.1.7"},
        {"0.0.0.0", "Choix cabinet et utilisateur"},
    };
    for (const auto& [numeros, titre] : cas) {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(numeros));
        TFormOuvrirCabinet fenetre;
        const QString attendu = QString::fromUtf8(titre);
        executer(fenetre, [&](TFormOuvrirCabinet& f) { EXPECT_EQ(f.windowTitle(), attendu); });
    }
    QCoreApplication::setApplicationVersion(version);
}

} // namespace
