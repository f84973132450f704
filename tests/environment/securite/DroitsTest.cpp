// Function rights of the collaborators on a generated firm: profiles by firm and dossier, the
// special profiles, a collaborator without profile, the firm without collaborators, and the
// client-access mode.
#include "foundation/fenetres/F_Attente.h"
#include "tests/environment/securite/FixtureSecurite.h"

namespace {

// Rights rows of the commons (the generated ones replaced):
//   ALICE: every firm COMP, firm A ADMI        BOB: every firm RIEN (dossier code Null)
//   CAROL: only dossier 0001 of A, COMP        DAVE: no row at all
//   ERIC: firm A COMP, dossier 0002 RIEN; in dossier 0003 the profile COMP evolves into ADMI
// COMP grants TGED and TSVG; RIEN is also listed with TGED, which must not count.
class Droits : public FixtureSecurite {
protected:
    void SetUp() override {
        FixtureSecurite::SetUp();
        for (const char* sql : {
                 "DELETE FROM DOSSIER_COLLABORATEUR_SECURITE",
                 "INSERT INTO COLLABORATEUR (COL_CODE, COL_LIB) VALUES ('DAVE', 'Dave')",
                 "INSERT INTO COLLABORATEUR (COL_CODE, COL_LIB) VALUES ('ERIC', 'Eric')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('ALICE', '*', '', 'COMP')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('ALICE', 'A', '', 'ADMI')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('BOB', '*', NULL, 'RIEN')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('CAROL', 'A', '0001', 'COMP')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('ERIC', 'A', '', 'COMP')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) "
                 "VALUES ('ERIC', 'A', '0002', 'RIEN')",
                 "INSERT INTO DOSSIER_SECU_EVOLUTION (CAB_CODE, DOS_CODE, SECU_CODE, DSE_SECU_EVO) VALUES "
                 "('A', '0003', 'COMP', 'ADMI')",
                 "INSERT INTO SECURITE_FONCTION (SECU_CODE, FONC_CODE) VALUES ('RIEN', 'TGED')",
             })
            executer(QString::fromUtf8(sql));
    }
    // Opens the commons for firm A as the firm opening does (tables, rights in memory).
    TDataModuleBDDCommun& ouvrir(const QString& collaborateur = QStringLiteral("ALICE")) {
        TDataModuleBDDCommun& m = DataModuleBDDCommun();
        TAttente attente;
        m.OuvrirCommunGeneral(QStringLiteral("A"), collaborateur, aCompta, &attente);
        return m;
    }
};

const QString kSansProfil =
    QStringLiteral("Erreur: collaborateur \"%1\" ne comporte pas de sécurité par défaut !");

// An answer: granted, refused, or the "no default profile" error.
enum TReponse { Oui, Non, SansProfil };

struct CasDroit {
    const char* collaborateur;
    const char* fonction;
    const char* dossier;
    const char* cabinet;
    TReponse attendu;
};

TReponse reponse(const CasDroit& c) {
    try {
        return AccesFonctionAutoriseCabinet(QString::fromUtf8(c.collaborateur), QString::fromUtf8(c.fonction),
                                            QString::fromUtf8(c.dossier), QString::fromUtf8(c.cabinet))
                   ? Oui
                   : Non;
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), kSansProfil.arg(QString::fromUtf8(c.collaborateur)));
        return SansProfil;
    }
}

void verifier(std::initializer_list<CasDroit> cas) {
    for (const CasDroit& c : cas)
        EXPECT_EQ(reponse(c), c.attendu)
            << c.collaborateur << " " << c.fonction << " dossier '" << c.dossier << "' cabinet " << c.cabinet;
}

TEST_F(Droits, ParProfilCabinetEtDossier) {
    ouvrir();
    EXPECT_EQ(DataModuleBDDCommun().NbCollaborateurs, 6);
    verifier({
        {"ALICE", "TRST", "", "A", Oui}, // ADMI for firm A, whatever SECURITE_FONCTION holds
        {"alice", "TRST", "", "A", Oui},
        {" ALICE ", "TRST", "", "A", Oui},
        {"ALICE", "TRST", "", "B", Non}, // COMP for every other firm
        {"ALICE", "TGED", "", "B", Oui},
        {"ALICE", "XXXX", "", "A", Non}, // unknown function
        {"BOB", "TGED", "", "A", Non},   // RIEN, even listed with the function
        {"BOB", "TGED", "0001", "A", Non},
        {"CAROL", "TGED", "0001", "A", Oui}, // her dossier's profile
        {"CAROL", "TRST", "0001", "A", Non},
        {"CAROL", "TGED", "", "A", SansProfil}, // no profile outside that dossier
        {"CAROL", "TGED", "0002", "A", SansProfil},
        {"DAVE", "TGED", "", "A", SansProfil}, // a collaborator without any profile
        {"ERIC", "TGED", "", "A", Oui},
        {"ERIC", "TRST", "", "A", Non},
        {"ERIC", "TGED", "0002", "A", Non}, // the dossier's own row first
        {"ERIC", "TRST", "0003", "A", Oui}, // the dossier's evolution of the profile
        {"ERIC", "TRST", "0001", "A", Non},
        {"", "TGED", "", "A", Non}, // collaborators exist: none given is refused
        {"ZOE", "TGED", "", "A", SansProfil},
    });
    // The current firm.
    EXPECT_TRUE(AccesFonctionAutorise(QStringLiteral("ALICE"), QStringLiteral("TRST")));
    EXPECT_TRUE(DroitProfil(QStringLiteral("COMP"), QStringLiteral("TSVG")));
    EXPECT_FALSE(DroitProfil(QStringLiteral("COMP"), QStringLiteral("TRST")));
}

// Without any collaborator every known function is granted, with or without a code.
TEST_F(Droits, CabinetSansCollaborateur) {
    executer(QStringLiteral("DELETE FROM COLLABORATEUR"));
    ouvrir(QString());
    EXPECT_EQ(DataModuleBDDCommun().NbCollaborateurs, 0);
    verifier({
        {"", "TGED", "", "A", Oui},
        {"", "TRST", "0001", "A", Oui},
        {"DAVE", "TRST", "", "A", Oui},
        {"", "XXXX", "", "A", Non},
    });
    // Commons not opened for a firm: nothing is known, nothing is granted.
    LibererDataModuleBDDCommun();
    EXPECT_FALSE(
        AccesFonctionAutoriseCabinet(QString(), QStringLiteral("TGED"), QString(), QStringLiteral("A")));
}

// The dossier-independent profile, from the memory table once the firm is open and from the
// commons before: the firm's own row before the one for every firm.
TEST_F(Droits, CodeSecurite) {
    ContexteGestion().EnregCabinet.CAB_CODE = QStringLiteral("A");
    ContexteGestion().Collaborateur = QStringLiteral("ALICE");
    struct Cas {
        const char* cabinet;
        const char* collaborateur;
        const char* attendu;
    };
    for (const bool memoire : {false, true}) {
        SCOPED_TRACE(memoire);
        if (memoire)
            ouvrir();
        for (const Cas& c : {Cas{"A", "ALICE", "ADMI"}, Cas{"B", "ALICE", "COMP"}, Cas{"A", "alice", "ADMI"},
                             Cas{"A", "BOB", "RIEN"}, Cas{"A", "CAROL", ""}, Cas{"A", "ZOE", ""},
                             Cas{" ", "", "ADMI"}, Cas{"B", "", "COMP"}})
            EXPECT_EQ(
                CodeSecuriteCollaborateur(QString::fromUtf8(c.cabinet), QString::fromUtf8(c.collaborateur)),
                QString::fromUtf8(c.attendu))
                << c.cabinet << "/" << c.collaborateur;
    }
}

// Client access: the installed functions open to client companies; a firm collaborator working
// through the web edition needs his own right, whatever the command line says.
TEST_F(Droits, AccesClient) {
    executer(QStringLiteral(
        "UPDATE INST_FONCTION SET FONC_ACCESCLIENT = TRUE WHERE FONC_CODE IN ('TSVG', 'CDDI')"));
    TDataModuleBDDCommun& m = ouvrir();
    m.ModeAccesClient = true;
    verifier({
        {"", "TGED", "", "A", Oui},
        {"", "TSVG", "", "A", Oui},
        {"", "TRST", "", "A", Non}, // not open to client companies
        {"", "XXXX", "", "A", Non},
        {"", "CDDI", "", "A", Non}, // only for a firm collaborator
    });
    AjouterParametre(QStringLiteral("/UUID=abc"));
    verifier({{"", "TSVG", "", "A", Non}, {"", "TGED", "", "A", Oui}});

    m.AccesCollabComptaDastelWeb = true;
    AjouterParametre(QStringLiteral("/ACCES_COLLAB_DSTW"));
    CrochetsSecurite().FonctionOutilRevision = [](const QString& f) { return f == u"TRST" || f == u"RCRQ"; };
    verifier({
        {"ALICE", "CDDI", "", "A", Oui},
        {"BOB", "CDDI", "", "A", Non}, // the switch never stands for the collaborator's right
        {"", "CDDI", "", "A", Non},
        {"ALICE", "TRST", "", "A", Oui}, // a review tool: the collaborator's right alone
        {"BOB", "TRST", "", "A", Non},
        {"ALICE", "RCRQ", "", "A", Non}, // not among them: not open to client companies
    });
    m.ModeAccesClient = false;
    m.AccesCollabComptaDastelWeb = false;
}

TEST_F(Droits, LibelleEtMarqueur) {
    EXPECT_EQ(LibelleFonction(QStringLiteral("TGED")), QStringLiteral("Accès à la GED"));
    EXPECT_EQ(LibelleFonction(QStringLiteral("XXXX")), QString());
    EXPECT_EQ(LibelleFonction(QString()), QString());
    executer(QStringLiteral("INSERT INTO CONTROLESECU (SOMME) VALUES ('1')"));
    ReinitialiserControleSecu(QStringLiteral("DB_C_COMMUN"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM CONTROLESECU")), QStringLiteral("1"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT SOMME FROM CONTROLESECU")), QStringLiteral("123456789"));
}

} // namespace
