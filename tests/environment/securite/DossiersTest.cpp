// Dossier passwords: the check against the commons, the prompt, and the opening of a dossier base
// behind them.
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_ZuvTable.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/ouverture/U_LiaisonBaseDossier.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "tests/environment/securite/FixtureSecurite.h"
#include "tests/support/GardeCrochets.h"

#include <QtCore/QQueue>

namespace {

const QString kAvertissement = QStringLiteral("Mot de passe incorrect !  3 essais maximum !");

class Dossiers : public FixtureSecurite {
protected:
    void SetUp() override {
        FixtureSecurite::SetUp();
        // 0001 keeps the former scrambled form, 0002 has a hash, 0003 no password; firm "AB" has its
        // own 0001.
        executer(QStringLiteral("UPDATE DOSSIER SET DOS_MDP = ? WHERE DOS_CODE = '0002'"),
                 {EmpreinteMotDePasse(QStringLiteral("Dos2"))});
        executer(QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_MDP) VALUES ('AB', "
                                "'0001', 'Autre', ?)"),
                 {EmpreinteMotDePasse(QStringLiteral("Autre"))});
    }
    QString motDePasseStocke(const QString& cabinet, const QString& code) const {
        return valeur(QStringLiteral("SELECT DOS_MDP FROM DOSSIER WHERE CAB_CODE = ? AND DOS_CODE = ?"),
                      {cabinet, code});
    }
    // The message of the management error the call raises (empty when none).
    template <class F> static QString erreur(F&& f) {
        try {
            f();
        } catch (const EGestion& e) {
            return e.Message();
        }
        return QString();
    }
};

TEST_F(Dossiers, VerificationSelonLeDossier) {
    struct Cas {
        const char* cabinet;
        const char* dossier;
        const char* motDePasse;
        bool avecMotDePasse, accepte;
    };
    const Cas cas[] = {
        {"A", "0001", "abc", true, true},
        {"A", "0001", " ABC ", true, true}, // the box upper-cases what is typed
        {"A", "0001", "abd", true, false},
        {"A", "0002", "DOS2", true, true},
        {"A", "0002", "", true, false},
        {"A", "0003", "", false, true},
        {"A", "0003", "x", false, false},
        {"AB", "0001", "autre", true, true},
        {"AB", "0001", "Dos2", true, false},
    };
    for (const Cas& c : cas) {
        const QString cabinet = QString::fromUtf8(c.cabinet), dossier = QString::fromUtf8(c.dossier);
        SCOPED_TRACE(::testing::Message() << c.cabinet << c.dossier << " " << c.motDePasse);
        EXPECT_EQ(DossierAvecMotDePasse(cabinet, dossier), c.avecMotDePasse);
        EXPECT_EQ(VerifierMotDePasseDossier(cabinet, dossier, QString::fromUtf8(c.motDePasse)), c.accepte);
    }
    // The former scrambled value became a hash at its first successful check.
    EXPECT_TRUE(EstEmpreinteMotDePasse(motDePasseStocke(QStringLiteral("A"), QStringLiteral("0001"))));
    EXPECT_EQ(motDePasseStocke(QStringLiteral("A"), QStringLiteral("0003")), QString());
    EXPECT_EQ(erreur([] { MotDePasseDossier(QStringLiteral("A"), QStringLiteral("0009")); }),
              QStringLiteral("Dossier \"A0009\" non trouvé !"));
    EXPECT_EQ(erreur([] { DossierAvecMotDePasse(QStringLiteral("AB"), QStringLiteral("0009")); }),
              QStringLiteral("Dossier \"AB 0009\" non trouvé !"));
}

TEST_F(Dossiers, Saisie) {
    struct Cas {
        QStringList reponses; // a null text: Cancel
        bool resultat;
        int avertissements;
    };
    const Cas cas[] = {
        {{QStringLiteral("abc")}, true, 0}, // typed in lower case
        {{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("abc")}, true, 2},
        {{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("abc")}, false, 3},
        {{QStringLiteral("x"), QString()}, false, 1},
        {{QString()}, false, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.reponses.join(u',').toStdString());
        reponses = QQueue<QString>();
        for (const QString& r : c.reponses)
            reponses.enqueue(r);
        titres.clear();
        TInterceptionMessages messages;
        EXPECT_EQ(DemanderMotDePasseDossier(QStringLiteral("A"), QStringLiteral("0001")), c.resultat);
        EXPECT_EQ(messages.Textes(), QStringList(c.avertissements, kAvertissement));
        EXPECT_EQ(titres.size(), qMin(int(c.reponses.size()), 3));
    }
    EXPECT_EQ(titres.value(0), QStringLiteral("Dossier : \"0001\" Dossier 0001"));
    EXPECT_EQ(invites.value(0), QStringLiteral("Veuillez saisir le mot de passe du dossier"));
}

// ---- Opening a dossier base ----

class OuvertureDossierProtege : public Dossiers {
protected:
    void SetUp() override {
        Dossiers::SetUp();
        // The protected dossier's accounting base carries the Jet password; its other bases do not.
        repDossier = cabinet.repertoiresDossiers.at(0);
        repLibre = cabinet.repertoiresDossiers.at(2);
    }
    void TearDown() override {
        base.Close();
        base.SetMoteur(nullptr);
        Dossiers::TearDown();
    }
    bool ouvrir(const QString& cabinet, const QString& code, const QString& chemin) {
        base.Close();
        base.SetMoteur(nullptr);
        return InitBDDDossier(cabinet, code, &base, chemin, false);
    }
    QString repDossier, repLibre;
    TZuvDataBase base;
};

TEST_F(OuvertureDossierProtege, MotDePasseDemandeUneFois) {
    // Without a password: no question, the base opens without Jet password.
    EXPECT_TRUE(
        ouvrir(QStringLiteral("A"), QStringLiteral("0003"), repLibre + QStringLiteral("/D_COMPTA.MDB")));
    EXPECT_TRUE(base.Connected());
    EXPECT_TRUE(titres.isEmpty());
    // Refused: not opened.
    EXPECT_FALSE(
        ouvrir(QStringLiteral("A"), QStringLiteral("0001"), repDossier + QStringLiteral("/d_compta.mdb")));
    EXPECT_FALSE(base.Connected());
    // Given once (in lower case): the accounting base (its name in lower case) opens with the Jet
    // password, then the dossier's other bases open without asking again.
    reponses.enqueue(QStringLiteral("abc"));
    titres.clear();
    EXPECT_TRUE(
        ouvrir(QStringLiteral("A"), QStringLiteral("0001"), repDossier + QStringLiteral("/d_compta.mdb")));
    EXPECT_TRUE(base.Connected());
    EXPECT_TRUE(
        ouvrir(QStringLiteral("A"), QStringLiteral("0001"), repDossier + QStringLiteral("\\D_IMMO.MDB")));
    EXPECT_TRUE(base.Connected());
    EXPECT_EQ(titres.size(), 1);
    // The dossier password changed in the commons since: refused.
    executer(QStringLiteral("UPDATE DOSSIER SET DOS_MDP = ? WHERE CAB_CODE = 'A' AND DOS_CODE = '0001'"),
             {EmpreinteMotDePasse(QStringLiteral("nouveau"))});
    EXPECT_EQ(erreur([&] {
                  ouvrir(QStringLiteral("A"), QStringLiteral("0001"),
                         repDossier + QStringLiteral("/D_IMMO.MDB"));
              }),
              QStringLiteral("Erreur \"Sécurité Dossier\" : mot de passe invalide !"));
}

TEST_F(OuvertureDossierProtege, ErreursEtCommunsAbsents) {
    const QString chemin = repDossier + QStringLiteral("/D_IMMO.MDB");
    const QString prefixe = QStringLiteral("Erreur \"Sécurité Dossier\" : ");
    EXPECT_EQ(erreur([&] { ouvrir(QString(), QStringLiteral("0001"), chemin); }),
              prefixe + QStringLiteral("code cabinet non renseigné !"));
    EXPECT_EQ(erreur([&] { ouvrir(QStringLiteral("A"), QString(), chemin); }),
              prefixe + QStringLiteral("code dossier non renseigné !"));
    EXPECT_EQ(erreur([&] { ouvrir(QStringLiteral("A"), QStringLiteral("0009"), chemin); }),
              QStringLiteral("Dossier \"A0009\" non trouvé !"));
    const QString absents = prefixe + QStringLiteral("les communs ne sont pas ouverts !");
    // Commons configured but closed.
    DataModuleBDDCommun().DatabaseC_COMMUN.Close();
    EXPECT_EQ(erreur([&] {
                  ouvrir(QStringLiteral("A"), QStringLiteral("0003"),
                         repLibre + QStringLiteral("/D_COMPTA.MDB"));
              }),
              absents);
    // No commons at all: only the standalone upgrade may open, and never a protected dossier's base.
    LibererDataModuleBDDCommun();
    EXPECT_EQ(erreur([&] {
                  ouvrir(QStringLiteral("A"), QStringLiteral("0003"),
                         repLibre + QStringLiteral("/D_COMPTA.MDB"));
              }),
              absents);
    AjouterParametre(QStringLiteral("/MAJ_AUTONOME"));
    EXPECT_EQ(erreur([&] { ouvrir(QStringLiteral("A"), QStringLiteral("0001"), chemin); }), absents);
    EXPECT_FALSE(base.Connected());
    EXPECT_TRUE(
        ouvrir(QStringLiteral("A"), QStringLiteral("0003"), repLibre + QStringLiteral("/D_COMPTA.MDB")));
    EXPECT_TRUE(base.Connected());
    EXPECT_TRUE(titres.isEmpty());
}

// Through the dossier bases' opening: the password is asked once, DOS_MDP becomes a hash, and the
// copy of the former value in the dossier's base still matches it.
TEST_F(OuvertureDossierProtege, ParLOuvertureDesBasesDuDossier) {
    test::GardeCrochets crochets(CrochetsBasesDossier());
    InstallerSecurite();
    ContexteGestion().EnregCabinet.CAB_CODE = QStringLiteral("A");
    reponses.enqueue(QStringLiteral("ABC"));
    base.SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
    EXPECT_TRUE(OuvrirBaseDossier(QStringLiteral("A"), QStringLiteral("0001"), cabinet.repCompta,
                                  QStringLiteral("D_COMPTA.MDB"), base, false));
    EXPECT_TRUE(base.Connected());
    EXPECT_EQ(titres.size(), 1);
    EXPECT_TRUE(EstEmpreinteMotDePasse(motDePasseStocke(QStringLiteral("A"), QStringLiteral("0001"))));
    auto parametres = CreerObjetTable(QStringLiteral("DB_D_COMPTA"),
                                      NomTableParametre(QStringLiteral("DB_D_COMPTA")), QString(), mcComplet);
    TInterceptionMessages messages;
    EXPECT_TRUE(VerifierMDPDossierBDD(*parametres, QStringLiteral("0001")));
    EXPECT_TRUE(messages.Textes().isEmpty());
    parametres.reset();
    DefinirMotDePasseCollaborateurYav(nullptr);
}

// The company's own web access passes for the dossier the portal authenticated it for, and only
// for it; neither a firm collaborator in the web edition nor a switch passes without the password.
TEST_F(OuvertureDossierProtege, AccesClientSansSaisie) {
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    m.ModeAccesClient = true;
    AjouterParametre(QStringLiteral("/ACCES_COLLAB_DSTW"));
    const QString chemin = repDossier + QStringLiteral("/D_COMPTA.MDB");
    struct Cas {
        const char* dossierAccesClient;
        bool collaborateur;
        bool ouvert;
    };
    for (const Cas& c : {Cas{"0001", false, true}, Cas{"0002", false, false}, Cas{"", false, false},
                         Cas{"0001", true, false}}) {
        SCOPED_TRACE(::testing::Message() << c.dossierAccesClient << c.collaborateur);
        m.CodeDossierAccesClient = QString::fromUtf8(c.dossierAccesClient);
        m.AccesCollabComptaDastelWeb = c.collaborateur;
        titres.clear();
        EXPECT_EQ(ouvrir(QStringLiteral("A"), QStringLiteral("0001"), chemin), c.ouvert);
        EXPECT_EQ(base.Connected(), c.ouvert);
        EXPECT_EQ(titres.size(), c.ouvert ? 0 : 1); // refused at the prompt (no answer)
    }
    m.ModeAccesClient = false;
    m.AccesCollabComptaDastelWeb = false;
}

} // namespace
