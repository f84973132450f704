// The firm and collaborator window driven through its components: lists, preselection from the
// registry, the password checks (local, central, central unreachable) and the three-attempt rule.
#include "environment/F_OuvrirCabinet.h"
#include "FixtureFenetres.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

// Tests run the window modally through executer. Checks on the open window sit inside the action,
// while checks on the result, the messages and the registry come after it returns.
class OuvrirCabinet : public FixtureFenetres {
protected:
    void SetUp() override {
        FixtureFenetres::SetUp();
        cabinets();
        for (const char* s : {
                 "INSERT INTO COLLABORATEUR VALUES ('ALICE', 'Alice Martin', '')",
                 "INSERT INTO COLLABORATEUR VALUES ('BOB', 'Bob Durand', '')",
                 "INSERT INTO COLLABORATEUR VALUES ('CAROL', 'Carol Petit', '')",
                 "INSERT INTO COLLABORATEUR VALUES ('DAVE', 'Dave Roux', '')",
                 // Alice on A, Bob on every firm, Carol without profile on B and C, Dave only for a dossier.
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE VALUES ('ALICE', 'A', '', 'ADMI')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE VALUES ('BOB', '*', '', 'SAIS')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE VALUES ('CAROL', 'B', '', '')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE VALUES ('CAROL', 'C', '', '')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE VALUES ('DAVE', 'A', 'D1', 'ADMI')",
             })
            sql(s);
        // The rows above are written before the commons are opened. Only Alice and Bob get a
        // password here, and the tests rely on its case: "Secret" is accepted for Alice, "SECRET"
        // is not.
        ouvrirCommun();
        motsDePasse = {{QStringLiteral("ALICE"), QStringLiteral("Secret")}, {QStringLiteral("BOB"), QStringLiteral("bob")}};
    }
    // Qt emits activated only for a choice made by the user, so setting the index in code is not
    // enough; the signal is sent by hand to run the window's reaction to a new firm.
    static void choisirCabinet(TFormOuvrirCabinet& f, int index) {
        f.ComboBoxCabinet->setCurrentIndex(index);
        emit f.ComboBoxCabinet->activated(index);
    }
    // Returns the modal result of Executer, with the action carried out while the window is open.
    int executer(TFormOuvrirCabinet& f, const std::function<void(TFormOuvrirCabinet&)>& action) {
        return executerModal<TFormOuvrirCabinet>(f, [](TFormOuvrirCabinet& x) { return x.Executer(); }, action);
    }
};

TEST_F(OuvrirCabinet, ListesEtPreselectionDepuisLeRegistre) {
    // Both codes are stored in lower case while the tables hold upper case, so finding "B" from
    // "b" shows that the match ignores case.
    EcrireDernierChoix(QStringLiteral("CabCode"), QStringLiteral("b"));
    EcrireDernierChoix(QStringLiteral("ColCode"), QStringLiteral("carol"));
    TFormOuvrirCabinet fenetre;
    executer(fenetre, [](TFormOuvrirCabinet& f) {
        // The component must also be reachable by its object name, not only through the member.
        EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("ComboBoxCabinet")), f.ComboBoxCabinet);
        EXPECT_EQ(items(f.ComboBoxCabinet),
                  (QStringList{QStringLiteral("A Cabinet Alpha"), QStringLiteral("B Cabinet Beta"),
                               QStringLiteral("C Cabinet Gamma")}));
        // B from "b"; Carol has no profile on B, so the first collaborator is kept.
        EXPECT_EQ(f.GetCabinet(), QStringLiteral("B"));
        // Bob is listed on B through his "*" row, which holds for every firm. Carol does have a
        // row on B, but its empty profile keeps her out.
        EXPECT_EQ(items(f.ComboBoxCollaborateur), QStringList{QStringLiteral("BOB Bob Durand")});
        choisirCabinet(f, 0);
        // Dave's row is for a dossier only: not a firm profile.
        EXPECT_EQ(items(f.ComboBoxCollaborateur),
                  (QStringList{QStringLiteral("ALICE Alice Martin"), QStringLiteral("BOB Bob Durand")}));
        // Changing the firm rebuilds the list and selects its first entry, here Alice.
        EXPECT_EQ(f.GetCollaborateur(), QStringLiteral("ALICE"));
    });
}

TEST_F(OuvrirCabinet, CollaborateurDuRegistrePreselectionne) {
    EcrireDernierChoix(QStringLiteral("CabCode"), QStringLiteral("A"));
    EcrireDernierChoix(QStringLiteral("ColCode"), QStringLiteral("bob"));
    TFormOuvrirCabinet fenetre;
    // Bob comes second on firm A, after Alice, so getting him proves that the registry made the
    // choice and not the default to the first entry.
    executer(fenetre, [](TFormOuvrirCabinet& f) { EXPECT_EQ(f.GetCollaborateur(), QStringLiteral("BOB")); });
}

// Wrong passwords keep the window open with the password emptied; a right one (typed with its
// case) closes it with OK and keeps the choice.
TEST_F(OuvrirCabinet, DeuxRefusPuisLeBonMotDePasse) {
    TFormOuvrirCabinet fenetre;
    const int r = executer(fenetre, [](TFormOuvrirCabinet& f) {
        // The second try differs from the right password by its case alone, and must be refused
        // like the first.
        for (const char* mdp : {"faux", "SECRET"}) {
            f.EditMDP->setText(QString::fromLatin1(mdp));
            f.BitBtnOk->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.EditMDP->text().isEmpty());
        }
        // Two refusals are counted and the limit is three, so one more try is still open and the
        // right password can succeed.
        EXPECT_EQ(f.NbEssais, 2);
        f.EditMDP->setText(QStringLiteral("Secret"));
        f.BitBtnOk->click();
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(messages.Textes(), (QStringList{QStringLiteral("Mot de passe incorrect !"), QStringLiteral("Mot de passe incorrect !")}));
    // Each click leads to one local check, in order, with the text as typed. The field is emptied
    // only after a refusal.
    EXPECT_EQ(controlesLocaux, (QStringList{QStringLiteral("ALICE/faux"), QStringLiteral("ALICE/SECRET"),
                                            QStringLiteral("ALICE/Secret")}));
    // The registry started without a choice, so these values can only come from the accepted
    // window.
    EXPECT_EQ(LireDernierChoix(QStringLiteral("CabCode")), QStringLiteral("A"));
    EXPECT_EQ(LireDernierChoix(QStringLiteral("ColCode")), QStringLiteral("ALICE"));
}

TEST_F(OuvrirCabinet, TroisiemeRefusFermeAvecAnnuler) {
    TFormOuvrirCabinet fenetre;
    const int r = executer(fenetre, [](TFormOuvrirCabinet& f) {
        // The window closes by itself on the third refusal; the action never presses Cancel.
        for (int i = 0; i < 3; ++i) {
            f.EditMDP->setText(QStringLiteral("faux"));
            f.BitBtnOk->click();
        }
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(r, mrCancel);
    // The last refusal has its own text announcing the limit, in place of the ordinary message and
    // not in addition to it.
    EXPECT_EQ(messages.Textes(), (QStringList{QStringLiteral("Mot de passe incorrect !"), QStringLiteral("Mot de passe incorrect !"),
                                              QStringLiteral("Mot de passe incorrect ! 3 essais maximum !")}));
    // A window closed by refusals leaves no trace of the firm in the registry.
    EXPECT_TRUE(LireDernierChoix(QStringLiteral("CabCode")).isEmpty());
}

// A firm tied to the central client: its answer decides; when it cannot be reached the commons do.
TEST_F(OuvrirCabinet, CabinetLieAuClientCentral) {
    // Firm A is the one selected on opening, with Alice as its first collaborator, so both tries
    // below go through the central check first.
    cabinetsLies = {QStringLiteral("A")};
    QStringList centraux;
    bool joignable = true;
    CrochetsConnexionCabinet().AuthentifierCollaborateurViaYav = [&](const QString& c, const QString& m,
                                                                     const QString& cab) {
        // The exception leaves before the call is recorded, so centraux holds only the calls that
        // got an answer.
        if (!joignable)
            throw EConnexionYav(QStringLiteral("Impossible de se connecter à MySql"));
        centraux << c + u'/' + m + u'/' + cab;
        return m == QStringLiteral("Central");
    };
    TFormOuvrirCabinet fenetre;
    const int r = executer(fenetre, [&](TFormOuvrirCabinet& f) {
        // "Secret" is right locally but the central client accepts only "Central". The refusal
        // here shows that a central "no" is final and does not fall back on the local password.
        f.EditMDP->setText(QStringLiteral("Secret"));
        f.BitBtnOk->click();
        EXPECT_TRUE(f.isVisible());
        // The same password is typed again with the central client out of reach. This time the
        // commons decide, and they accept it.
        joignable = false;
        f.EditMDP->setText(QStringLiteral("Secret"));
        f.BitBtnOk->click();
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(centraux, QStringList{QStringLiteral("ALICE/Secret/A")});
    // A single local check is expected, the one from the second try; the first was settled
    // centrally.
    EXPECT_EQ(controlesLocaux, QStringList{QStringLiteral("ALICE/Secret")});
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Mot de passe incorrect ou l'utilisateur n'existe pas dans YavClient !")});
}

// No collaborator with a firm profile on C: the choice is accepted without any password.
TEST_F(OuvrirCabinet, SansCollaborateurAccepteSansMotDePasse) {
    EcrireDernierChoix(QStringLiteral("CabCode"), QStringLiteral("C"));
    // On C there remain Bob, through "*", and Carol, whose profile is empty. Removing Bob's row
    // therefore leaves the list with nobody.
    sql("DELETE FROM DOSSIER_COLLABORATEUR_SECURITE WHERE COL_CODE = 'BOB'");
    TFormOuvrirCabinet fenetre;
    const int r = executer(fenetre, [](TFormOuvrirCabinet& f) {
        EXPECT_EQ(f.ComboBoxCollaborateur->count(), 0);
        EXPECT_TRUE(f.GetCollaborateur().isEmpty());
        f.BitBtnOk->click();
    });
    EXPECT_EQ(r, mrOk);
    // The password check is skipped altogether, not called with an empty code.
    EXPECT_TRUE(controlesLocaux.isEmpty());
    EXPECT_EQ(LireDernierChoix(QStringLiteral("CabCode")), QStringLiteral("C"));
}

TEST_F(OuvrirCabinet, ChoixAccepteOuAnnule) {
    // Cancelling has to come first: it must leave the registry empty, which could not be checked
    // once the accepted run had written "B".
    for (const bool accepter : {false, true}) {
        // ChoisirCabinetEtCollaborateur creates its window itself and blocks until it closes. The
        // timer is queued beforehand, fires in the modal event loop and finds the window as the
        // active modal widget.
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<TFormOuvrirCabinet*>(QApplication::activeModalWidget());
            ASSERT_TRUE(f);
            // Index 1 is firm B, where Bob is the only one listed; hence his password below.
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
        // On Cancel both output strings stay empty, and the caller learns of it from the false
        // result.
        EXPECT_EQ(cabinet, accepter ? QStringLiteral("B") : QString());
        EXPECT_EQ(collaborateur, accepter ? QStringLiteral("BOB") : QString());
        EXPECT_EQ(LireDernierChoix(QStringLiteral("CabCode")), accepter ? QStringLiteral("B") : QString());
    }
}

// One firm and no collaborator at all: nothing to ask.
TEST_F(OuvrirCabinet, UnSeulCabinetSansCollaborateurAccepteSansAfficher) {
    // Keeps B as the only firm. The two deletions after it empty the collaborators, and both
    // conditions together let the window accept without being shown.
    sql("DELETE FROM CABINET WHERE CAB_CODE <> 'B'");
    sql("DELETE FROM DOSSIER_COLLABORATEUR_SECURITE");
    sql("DELETE FROM COLLABORATEUR");
    TFormOuvrirCabinet f;
    // Executer is called directly, without the modal helper, because no window opens in which an
    // action could run.
    EXPECT_EQ(f.Executer(), mrOk);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.GetCabinet(), QStringLiteral("B"));
    EXPECT_TRUE(f.GetCollaborateur().isEmpty());
}

} // namespace
