// Function rights of the collaborators: profiles by firm and dossier, the special profiles, the
// firm without collaborators, and the client-access mode.
#include "environment/U_ContexteGestion.h"
#include "tests/environment/securite/FixtureSecurite.h"

namespace {

class Droits : public FixtureSecurite {
protected:
    void SetUp() override {
        FixtureSecurite::SetUp();
        for (const char* sql : {
                 "INSERT INTO FONCTION (FONC_CODE, FONC_LIB) VALUES ('TGED', 'Boutons GED')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) VALUES ('ALICE', '*', '', 'SAIS')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) VALUES ('ALICE', 'A', '', 'ADMI')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) VALUES ('BOB', '*', NULL, 'RIEN')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, SECU_CODE) VALUES ('CAROL', 'A', '0001', 'SAIS')",
             })
            executer(QString::fromUtf8(sql));
    }
    void TearDown() override {
        ContexteGestion() = TContexteGestion();
        FixtureSecurite::TearDown();
    }
};

// The dossier-independent profile: the firm's own row before the one for every firm; a row for a
// dossier only does not count.
TEST_F(Droits, CodeSecuriteSansTableEnMemoire) {
    ContexteGestion().EnregCabinet.CAB_CODE = QStringLiteral("A");
    ContexteGestion().Collaborateur = QStringLiteral("ALICE");
    struct Cas {
        const char* cabinet;
        const char* collaborateur;
        const char* attendu;
    };
    const Cas cas[] = {
        {"A", "ALICE", "ADMI"}, {"B", "ALICE", "SAIS"}, {"A", "alice", "ADMI"}, {"A", "BOB", "RIEN"},
        {"A", "CAROL", ""},     {"A", "ZOE", ""},       {" ", "", "ADMI"},      {"B", "", "SAIS"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(CodeSecuriteCollaborateur(QString::fromUtf8(c.cabinet), QString::fromUtf8(c.collaborateur)),
                  QString::fromUtf8(c.attendu))
            << c.cabinet << "/" << c.collaborateur;
}

TEST_F(Droits, LibelleEtMarqueur) {
    EXPECT_EQ(LibelleFonction(QStringLiteral("TGED")), QStringLiteral("Boutons GED"));
    EXPECT_EQ(LibelleFonction(QStringLiteral("XXXX")), QString());
    EXPECT_EQ(LibelleFonction(QString()), QString());
    executer(QStringLiteral("INSERT INTO CONTROLESECU (SOMME) VALUES ('1')"));
    executer(QStringLiteral("INSERT INTO CONTROLESECU (SOMME) VALUES ('2')"));
    ReinitialiserControleSecu(QStringLiteral("DB_C_COMMUN"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM CONTROLESECU")), QStringLiteral("1"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT SOMME FROM CONTROLESECU")), QStringLiteral("123456789"));
}

} // namespace
