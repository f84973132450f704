// The firm selection window over the central client's double: companies and firms filtered by the
// collaborator's rights, the preselection, the mapping of a company to its firm with the switch of
// configuration, and the choice with the collaborator authenticated again for the chosen firm.
#include "FixtureFenetres.h"
#include "environment/ouverture/F_SelectionCabinet.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_Cryptage.h"
#include "tests/support/GardeCrochets.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

namespace {

TZuvSociete societe(const char* code, const char* nom) {
    TZuvSociete s;
    s.Code = QString::fromLatin1(code);
    s.Nom = QString::fromUtf8(nom);
    return s;
}

class SelectionCabinet : public FixtureFenetres {
protected:
    void SetUp() override {
        FixtureFenetres::SetUp();
        cabinets();
        for (const char* s : {
                 "INSERT INTO CABINET (CAB_CODE, CAB_RS, CAB_YAV_CLIENT) VALUES ('D', 'Cabinet Delta', 'N')",
                 // ALICE: company S1 (whose accounting firm is A) and firm A, B; C and S3 say "RIEN";
                 // no row for S2 nor D; a dossier row for D does not count.
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('ALICE', 'S1', '', 'ADMI')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('ALICE', 'A', '', 'ADMI')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('ALICE', 'B', '', 'SAIS')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('ALICE', 'C', '', 'RIEN')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('ALICE', 'S3', '', 'RIEN')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('ALICE', 'D', 'D1', 'ADMI')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('BOB', 'D', '', 'ADMI')",
             })
            sql(s);
        ouvrirCommun();
        yav->AjouterCollaborateur(QStringLiteral("ALICE"), QStringLiteral("Alice"), QStringLiteral("Secret"));
        yav->Societes = {societe("S1", "Société Un"), societe("S2", "Société Deux"),
                         societe("S3", "Société Trois")};
        yav->Environnements = {
            {QStringLiteral("3"),
             QStringLiteral("Env 3"),
             {},
             {},
             QStringLiteral("A"),
             QStringLiteral("PA"),
             {}},
            {QStringLiteral("4"), QStringLiteral("Env 4"), {}, {}, QString(), QString(), {}}};
        yav->EnvironnementDesSocietes = {{QStringLiteral("S1"), QStringLiteral("3")},
                                         {QStringLiteral("S2"), QStringLiteral("4")}};
        ContexteGestion().Collaborateur = QStringLiteral("ALICE");
        AjouterParametre(QStringLiteral("/UTIL=ALICE"));
        AjouterParametre(QStringLiteral("/PASSCRYPTE=") +
                         CrypterMotDePasse(QStringLiteral("Secret"), CleMotDePasse()));
        CrochetsSelectionCabinet().ReconnecterCommuns = [this] { ++reconnexions; };
    }
    // The window filled for ALICE without being shown.
    std::unique_ptr<TFormSelectionCabinet> fenetre() {
        auto f = std::make_unique<TFormSelectionCabinet>();
        f->FCodeCol = QStringLiteral("ALICE");
        f->OuvrirTables();
        f->RemplirListe();
        return f;
    }

    int reconnexions = 0;
    test::GardeCrochets<TCrochetsSelectionCabinet> crochetsSelection{CrochetsSelectionCabinet(), test::vides};
};

TEST_F(SelectionCabinet, SocietesEtCabinetsAutorisesUneSeuleFois) {
    auto f = fenetre();
    // A is offered through S1; C and S3 say "RIEN"; S2 and D have no firm profile.
    EXPECT_EQ(items(f->ComboBoxCabinet),
              (QStringList{QStringLiteral("S1 Société Un"), QStringLiteral("B Cabinet Beta")}));
    EXPECT_EQ(f->ComboBoxCabinet->currentIndex(), 0);
    EXPECT_TRUE(f->BitBtnOk->isEnabled());
    const std::vector<test::AppelYav> connexions = yav->Appels(QStringLiteral("Connexion.Connect"));
    ASSERT_EQ(connexions.size(), 1u);
    EXPECT_EQ(connexions[0].Arguments.mid(0, 2),
              (QStringList{QStringLiteral("ALICE"), QStringLiteral("Secret")}));
}

TEST_F(SelectionCabinet, PreselectionDuDernierCabinetSIlEstEncoreOffert) {
    const std::pair<const char*, int> cas[] = {{"b", 1}, {"S1", 0}, {"C", 0}, {"ZZ", 0}};
    for (const auto& [code, attendu] : cas) {
        EcrireDernierChoix(QStringLiteral("CabCode"), QString::fromLatin1(code));
        EXPECT_EQ(fenetre()->ComboBoxCabinet->currentIndex(), attendu) << code;
    }
}

TEST_F(SelectionCabinet, SansClientCentralRienNEstOffert) {
    yav->InjecterErreur(QStringLiteral("Connexion.Connect"), QStringLiteral("refus"));
    auto f = fenetre();
    EXPECT_EQ(f->ComboBoxCabinet->count(), 0);
    EXPECT_FALSE(f->BitBtnOk->isEnabled());
    EXPECT_TRUE(f->GetCabinet().isEmpty());
}

// A firm of the commons tied to the central client is its own code; a company becomes the
// accounting firm of its environment, whose configuration is taken unless one is forced.
TEST_F(SelectionCabinet, CabinetDuChoix) {
    auto f = fenetre();
    f->ComboBoxCabinet->setCurrentIndex(1);
    EXPECT_EQ(f->GetCabinet(), QStringLiteral("B"));
    EXPECT_EQ(reconnexions, 0);
    f->ComboBoxCabinet->setCurrentIndex(0);
    RepCommun = QStringLiteral("/ailleurs");
    EXPECT_EQ(f->GetCabinet(), QStringLiteral("A"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CONFIG:"), u':'), QStringLiteral("3"));
    EXPECT_EQ(reconnexions, 1);
    EXPECT_TRUE(RepCommun.isEmpty());
    // "/CONFIG:" is now given: no second switch.
    EXPECT_EQ(f->GetCabinet(), QStringLiteral("A"));
    EXPECT_EQ(reconnexions, 1);
}

TEST_F(SelectionCabinet, SocieteSansCabinetDansSonEnvironnementGardeSonCode) {
    sql("INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) VALUES "
        "('ALICE', 'S2', '', 'SAIS')");
    auto f = fenetre();
    ASSERT_EQ(f->ComboBoxCabinet->itemText(1), QStringLiteral("S2 Société Deux"));
    f->ComboBoxCabinet->setCurrentIndex(1);
    EXPECT_EQ(f->GetCabinet(), QStringLiteral("S2"));
    EXPECT_EQ(reconnexions, 0);
}

TEST_F(SelectionCabinet, OKRetientLeCabinet) {
    TFormSelectionCabinet fenetre;
    fenetre.FCodeCol = QStringLiteral("ALICE");
    const int r = executerModal<TFormSelectionCabinet>(
        fenetre, [](TFormSelectionCabinet& f) { return f.Executer(); },
        [](TFormSelectionCabinet& f) {
            f.ComboBoxCabinet->setCurrentIndex(1);
            f.BitBtnOk->click();
        });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(LireDernierChoix(QStringLiteral("CabCode")), QStringLiteral("B"));
}

// The choice: the rights filter holds also with a single firm, and the collaborator must be
// accepted again by the central client for the chosen firm.
TEST_F(SelectionCabinet, ChoixAvecNouvelleAuthentificationCentrale) {
    sql("DELETE FROM CABINET WHERE CAB_CODE <> 'B'");
    sql("INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) VALUES ('BOB', "
        "'B', '', 'ADMI')");
    yav->Societes.clear();
    QString cabinet;
    // One firm, offered: chosen without showing the window. BOB is unknown to the central client.
    EXPECT_FALSE(SelectionnerCabinetViaYav(QStringLiteral("BOB"), cabinet));
    EXPECT_TRUE(cabinet.isEmpty());
    EXPECT_EQ(
        messages.Textes(),
        QStringList{QStringLiteral("Mot de passe incorrect ou l'utilisateur n'existe pas dans YavClient !")});
    yav->EffacerAppels();
    EXPECT_TRUE(SelectionnerCabinetViaYav(QStringLiteral("ALICE"), cabinet));
    EXPECT_EQ(cabinet, QStringLiteral("B"));
    // The list, then the firm's authentication, with the password as it was given.
    const std::vector<test::AppelYav> connexions = yav->Appels(QStringLiteral("Connexion.Connect"));
    ASSERT_EQ(connexions.size(), 2u);
    EXPECT_EQ(connexions[1].Arguments.mid(0, 2),
              (QStringList{QStringLiteral("ALICE"), QStringLiteral("Secret")}));

    // One firm on which ALICE has no right: the window shows it empty and can only be cancelled.
    sql("UPDATE DOSSIER_COLLABORATEUR_SECURITE SET SECU_CODE = 'RIEN' WHERE CAB_CODE = 'B'");
    TFormSelectionCabinet f;
    f.FCodeCol = QStringLiteral("ALICE");
    const int r = executerModal<TFormSelectionCabinet>(
        f, [](TFormSelectionCabinet& x) { return x.Executer(); },
        [](TFormSelectionCabinet& x) {
            EXPECT_EQ(x.ComboBoxCabinet->count(), 0);
            EXPECT_FALSE(x.BitBtnOk->isEnabled());
            x.BitBtnAnnuler->click();
        });
    EXPECT_EQ(r, mrCancel);
    EXPECT_TRUE(f.GetCabinet().isEmpty());
}

} // namespace
