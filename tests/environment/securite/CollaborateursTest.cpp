// Collaborators' passwords checked against the commons, and the copy of a collaborator logged in
// through the central client.
#include "environment/yavclient/U_DialogueYavClient.h"
#include "environment/yavclient/U_DialogueYavClientType.h"
#include "tests/environment/securite/FixtureSecurite.h"
#include "tests/support/DoubleYavClient.h"

namespace {

class Collaborateurs : public FixtureSecurite {
protected:
    void SetUp() override {
        FixtureSecurite::SetUp();
        // BOB's password is already a hash; ADMIN's is in the ordinary scrambled form.
        executer(QStringLiteral("UPDATE COLLABORATEUR SET COL_MDP = ? WHERE COL_CODE = 'BOB'"),
                 {EmpreinteMotDePasse(QStringLiteral("MotDePasse"))});
        executer(QStringLiteral("UPDATE COLLABORATEUR SET COL_MDP = ? WHERE COL_CODE = 'ADMIN'"),
                 {brouille(QStringLiteral("adm"))});
        carol = motDePasseStocke(QStringLiteral("CAROL"));
    }
    void TearDown() override {
        DefinirMotDePasseCollaborateurYav(nullptr);
        FixtureSecurite::TearDown();
    }
    QString motDePasseStocke(const QString& code) const {
        return valeur(QStringLiteral("SELECT COL_MDP FROM COLLABORATEUR WHERE COL_CODE = ?"), {code});
    }
    QString carol;
};

struct CasConnexion {
    const char* code;
    const char* motDePasse;
    bool attendu;
};

TEST_F(Collaborateurs, VerificationLocale) {
    const CasConnexion cas[] = {
        {"ALICE", "Secret", true},
        {"alice", " sECRET ", true}, // codes and passwords without regard to
                                     // case and blanks
        {"ALICE", "Secrets", false},
        {"ALICE", "", false},
        {"BOB", "motdepasse", true},
        {"BOB", "Secret", false},
        {"CAROL", "", true},
        {"CAROL", "x", false},
        {"ZOE", "", false},      // unknown while collaborators exist
        {"ADMIN", "adm", false}, // the administrator needs the administrator form
        {"admin", "adm", false},
        {"A\" OR \"\"=\"", "", false}, // a code never changes the statement
    };
    for (const CasConnexion& c : cas)
        EXPECT_EQ(VerifierMotDePasseCollaborateur(QString::fromUtf8(c.code), QString::fromUtf8(c.motDePasse)),
                  c.attendu)
            << c.code << " / " << c.motDePasse;
    // ALICE's former value became a hash at her first successful check, and the marker changed;
    // refused checks left the others as they were.
    EXPECT_TRUE(EstEmpreinteMotDePasse(motDePasseStocke(QStringLiteral("ALICE"))));
    EXPECT_EQ(valeur(QStringLiteral("SELECT SOMME FROM CONTROLESECU")), QStringLiteral("123456789"));
    EXPECT_EQ(motDePasseStocke(QStringLiteral("ADMIN")), brouille(QStringLiteral("adm")));
    EXPECT_EQ(motDePasseStocke(QStringLiteral("CAROL")), carol);

    // In the administrator form the administrator logs in, and stays able to once it is a hash.
    executer(QStringLiteral("UPDATE COLLABORATEUR SET COL_MDP = ? WHERE COL_CODE = 'ADMIN'"),
             {brouille(QStringLiteral("adm"), true)});
    for (int fois = 0; fois < 2; ++fois)
        EXPECT_TRUE(VerifierMotDePasseCollaborateur(QStringLiteral("ADMIN"), QStringLiteral("ADM")));
    EXPECT_TRUE(EstEmpreinteMotDePasse(motDePasseStocke(QStringLiteral("ADMIN"))));
}

TEST_F(Collaborateurs, SansCollaborateurOuSansTable) {
    executer(QStringLiteral("DELETE FROM COLLABORATEUR"));
    EXPECT_TRUE(VerifierMotDePasseCollaborateur(QStringLiteral("QUICONQUE"), QStringLiteral("x")));
    // A read that fails never counts as "no collaborator".
    executer(QStringLiteral("DROP TABLE COLLABORATEUR"));
    EXPECT_ANY_THROW(VerifierMotDePasseCollaborateur(QStringLiteral("QUICONQUE"), QStringLiteral("x")));
}

// The central client gets the current collaborator's password in the scrambled form: the stored
// one while it is in that form, the one given at the check once it is a hash.
TEST_F(Collaborateurs, MotDePasseDuCollaborateurCourant) {
    InstallerSecurite();
    ContexteGestion().Collaborateur = QStringLiteral("ALICE");
    EXPECT_EQ(MotDePasseCollaborateurCourant(), brouille(QStringLiteral("Secret")));
    ASSERT_TRUE(VerifierMotDePasseCollaborateur(QStringLiteral("ALICE"), QStringLiteral("Secret")));
    EXPECT_EQ(MotDePasseCollaborateurYav(), QStringLiteral("Secret"));
    ContexteGestion().Collaborateur = QStringLiteral("BOB");
    EXPECT_EQ(MotDePasseCollaborateurCourant(), QString());
    // Logged in through the central client: the scrambled password of the command line.
    AjouterParametre(QStringLiteral("/UTIL=bob"));
    AjouterParametre(QStringLiteral("/PASSCRYPTE=") + brouille(QStringLiteral("MotDePasse")));
    EXPECT_EQ(MotDePasseCollaborateurYav(), QStringLiteral("MotDePasse"));
    // Client access: the client-access password.
    DataModuleBDDCommun().ModeAccesClient = true;
    DataModuleBDDCommun().MDPAccesClient = brouille(QStringLiteral("Client"));
    EXPECT_EQ(MotDePasseCollaborateurYav(), QStringLiteral("Client"));
    DataModuleBDDCommun().ModeAccesClient = false;
    ContexteGestion().Collaborateur = QStringLiteral("ZOE");
    EXPECT_EQ(MotDePasseCollaborateurCourant(), QString());
}

// ---- Copy of a central collaborator ----

class CopieCollaborateur : public Collaborateurs {
protected:
    QStringList droits(const QString& code) const {
        QStringList r;
        for (const QVariantList& l :
             TJetStore(fichierCommun())
                 .requete(QStringLiteral(
                              "SELECT CAB_CODE, DOS_CODE, SECU_CODE FROM DOSSIER_COLLABORATEUR_SECURITE "
                              "WHERE COL_CODE = ? ORDER BY CAB_CODE"),
                          {code})
                 .lignes)
            r << l[0].toString() + u'|' + l[1].toString() + u'|' + l[2].toString();
        return r;
    }
    bool marqueur() const { return valeur(QStringLiteral("SELECT SOMME FROM CONTROLESECU")) == u"123456789"; }
    static TCollaborateurCentral central(const char* code, const char* profil, QStringList securites = {}) {
        return {QString::fromUtf8(code), QStringLiteral(" Dupont "), QStringLiteral("Jean "),
                QString::fromUtf8(profil), securites};
    }
};

TEST_F(CopieCollaborateur, NouveauCollaborateur) {
    struct Cas {
        TCollaborateurCentral collab;
        QStringList droitsAttendus;
    };
    const Cas cas[] = {
        {central("NEW1", "COMP"), {QStringLiteral("A||COMP")}},
        {central("NEW2", "", {QStringLiteral("ADMIN")}),
         {QStringLiteral("A||ADMI")}},                          // the only central security
        {central("NEW3", "XXXX"), {QStringLiteral("A||RIEN")}}, // unknown profile
        {central("NEW4", "", {QStringLiteral("COMP"), QStringLiteral("ADMI")}), {QStringLiteral("A||RIEN")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.collab.Code.toStdString());
        executer(QStringLiteral("DELETE FROM CONTROLESECU"));
        MettreAJourCollaborateurLocal(c.collab, QStringLiteral("Pw-1"), QStringLiteral("A"));
        EXPECT_EQ(
            valeur(QStringLiteral("SELECT COL_LIB FROM COLLABORATEUR WHERE COL_CODE = ?"), {c.collab.Code}),
            QStringLiteral("Dupont Jean"));
        EXPECT_TRUE(VerifierMotDePasseStocke(QStringLiteral("Pw-1"), motDePasseStocke(c.collab.Code)));
        EXPECT_EQ(droits(c.collab.Code), c.droitsAttendus);
        EXPECT_TRUE(marqueur());
    }
    EXPECT_THROW(
        {
            try {
                MettreAJourCollaborateurLocal(central("#ACCES_CLI", "COMP"), QStringLiteral("x"),
                                              QStringLiteral("A"));
            } catch (const EGestion& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Code collaborateur non autorisé !"));
                throw;
            }
        },
        EGestion);
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM COLLABORATEUR WHERE COL_CODE = '#ACCES_CLI'")),
              QStringLiteral("0"));
}

TEST_F(CopieCollaborateur, CollaborateurExistant) {
    executer(QStringLiteral("UPDATE COLLABORATEUR SET COL_LIB = 'Dupont Jean' WHERE COL_CODE = 'BOB'"));
    executer(QStringLiteral(
        "UPDATE DOSSIER_COLLABORATEUR_SECURITE SET SECU_CODE = 'COMP' WHERE COL_CODE = 'BOB'"));
    // Same password, label and profile: nothing is written.
    executer(QStringLiteral("DELETE FROM CONTROLESECU"));
    const QString avant = motDePasseStocke(QStringLiteral("BOB"));
    MettreAJourCollaborateurLocal(central("BOB", "COMP"), QStringLiteral("motdepasse"), QStringLiteral("A"));
    EXPECT_EQ(motDePasseStocke(QStringLiteral("BOB")), avant);
    EXPECT_FALSE(marqueur());
    // Another password and another profile are written.
    MettreAJourCollaborateurLocal(central("BOB", "ADMI"), QStringLiteral("Nouveau"), QStringLiteral("A"));
    EXPECT_TRUE(VerifierMotDePasseStocke(QStringLiteral("nouveau"), motDePasseStocke(QStringLiteral("BOB"))));
    EXPECT_EQ(droits(QStringLiteral("BOB")), QStringList{QStringLiteral("A||ADMI")});
    EXPECT_TRUE(marqueur());
    // A profile for every firm is moved to this firm when it changes.
    executer(
        QStringLiteral("UPDATE DOSSIER_COLLABORATEUR_SECURITE SET CAB_CODE = '*' WHERE COL_CODE = 'BOB'"));
    MettreAJourCollaborateurLocal(central("BOB", "COMP"), QStringLiteral("Nouveau"), QStringLiteral("B"));
    EXPECT_EQ(droits(QStringLiteral("BOB")), QStringList{QStringLiteral("B||COMP")});
    // ALICE's former scrambled value is replaced by a hash even with the same password.
    MettreAJourCollaborateurLocal(central("ALICE", ""), QStringLiteral("Secret"), QStringLiteral("A"));
    EXPECT_TRUE(EstEmpreinteMotDePasse(motDePasseStocke(QStringLiteral("ALICE"))));
    EXPECT_EQ(droits(QStringLiteral("ALICE")), QStringList{QStringLiteral("A||COMP")});
}

TEST_F(CopieCollaborateur, RefuseEnAccesClient) {
    DataModuleBDDCommun().ModeAccesClient = true;
    EXPECT_THROW(
        MettreAJourCollaborateurLocal(central("NEW", "COMP"), QStringLiteral("x"), QStringLiteral("A")),
        EGestion);
    DataModuleBDDCommun().ModeAccesClient = false;
}

// ---- Login through the central client ----

class ViaYav : public CopieCollaborateur {
protected:
    void SetUp() override {
        CopieCollaborateur::SetUp();
        yav->AjouterCollaborateur(QStringLiteral("DAVE"), QStringLiteral("Martin"),
                                  QStringLiteral("Central-1"));
        YavClientSQLServeur = yav->Serveur;
        YavClientSqlBase = yav->Base;
        ReinitialiserEchecYavClientSignale();
    }
    std::shared_ptr<test::DoubleYavClient> yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation{yav};
};

TEST_F(ViaYav, ConnexionEtCopie) {
    EXPECT_FALSE(
        AuthentifierCollaborateurViaYav(QStringLiteral("DAVE"), QStringLiteral("faux"), QStringLiteral("A")));
    ASSERT_TRUE(AuthentifierCollaborateurViaYav(QStringLiteral("DAVE"), QStringLiteral("Central-1"),
                                                QStringLiteral("A")));
    ASSERT_EQ(yav->Appels(QStringLiteral("Connexion.Connect")).size(), 2u);
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.Connect")).back().Arguments.mid(2),
              (QStringList{yav->Serveur, yav->Base}));
    // Without a central profile the new collaborator gets "RIEN" for the firm.
    EXPECT_TRUE(
        VerifierMotDePasseStocke(QStringLiteral("Central-1"), motDePasseStocke(QStringLiteral("DAVE"))));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COL_LIB FROM COLLABORATEUR WHERE COL_CODE = 'DAVE'")),
              QStringLiteral("Martin"));
    EXPECT_EQ(droits(QStringLiteral("DAVE")), QStringList{QStringLiteral("A||RIEN")});
    ContexteGestion().Collaborateur = QStringLiteral("DAVE");
    EXPECT_EQ(DecrypterMotDePasse(MotDePasseCollaborateurCourant(), CleMotDePasse()),
              QStringLiteral("Central-1"));
}

TEST_F(ViaYav, ServeurInjoignable) {
    yav->MySqlAccessible = false;
    try {
        AuthentifierCollaborateurViaYav(QStringLiteral("DAVE"), QStringLiteral("Central-1"),
                                        QStringLiteral("A"));
        ADD_FAILURE();
    } catch (const EConnexionYav& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Impossible de se connecter à MySql"));
    }
    yav->MySqlAccessible = true;
    yav->ServiceAbsent(QStringLiteral("Connexion"));
    EXPECT_THROW(AuthentifierCollaborateurViaYav(QStringLiteral("DAVE"), QStringLiteral("Central-1"),
                                                 QStringLiteral("A")),
                 EConnexionYav);
}

} // namespace
