// Ten-character collaborator and profile codes on the firm's commons of four-character codes (the
// dossiers' security evolutions widened where they stand): codes kept, keys and cascading
// relations on the new columns, nothing more on a second run, the file restored byte for byte
// when a table is missing, and the administrator cases.
#include "upgrade/securite/U_MajSecuCol10.h"

#include "FixtureBaseJet.h"
#include "data/U_EnregistrementDonnees.h"

namespace {

class SecuCol10 : public FixtureBaseJet {
protected:
    // The step reads and writes the administrator's row through the data layer.
    void SetUp() override { EnregistrerCoucheDonnees(); }
    // The firm's commons as the older programs left them: collaborator and profile codes of four
    // characters (the dossiers' security evolutions too), an index of their own on the profiles'
    // functions, and the two cascading relations below.
    void creer(std::initializer_list<const char*> collaborateurs, bool avecSecurite = true) {
        creerBaseFamille("C_COMMUN",
                         {"ALTER TABLE COLLABORATEUR ALTER COLUMN COL_CODE TEXT(4)",
                          "ALTER TABLE DOSSIER_COLLABORATEUR_SECURITE ALTER COLUMN COL_CODE TEXT(4)",
                          "ALTER TABLE SECURITE ALTER COLUMN SECU_CODE TEXT(4)",
                          "ALTER TABLE SECURITE_FONCTION ALTER COLUMN SECU_CODE TEXT(4)",
                          "ALTER TABLE DOSSIER_COLLABORATEUR_SECURITE ALTER COLUMN SECU_CODE TEXT(4)",
                          "ALTER TABLE DOSSIER_SECU_EVOLUTION ALTER COLUMN SECU_CODE TEXT(4)",
                          "ALTER TABLE DOSSIER_SECU_EVOLUTION ALTER COLUMN DSE_SECU_EVO TEXT(4)",
                          "CREATE INDEX SECU_CODE ON SECURITE_FONCTION (SECU_CODE)",
                          "INSERT INTO DOSSIER_SECU_EVOLUTION VALUES (\"1\", \"0001\", \"COMP\", \"RIEN\")",
                          "INSERT INTO CONTROLESECU VALUES (\"ancien\")",
                          "INSERT INTO SECURITE VALUES (\"COMP\", \"Comptable\")",
                          "INSERT INTO SECURITE_FONCTION VALUES (\"COMP\", \"QGEN\")",
                          "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, "
                          "SECU_CODE) VALUES (\"JD\", "
                          "\"1\", \"0001\", \"COMP\")"});
        {
            TJetStore s(base());
            for (const char* c : collaborateurs)
                s.executer(QStringLiteral("INSERT INTO COLLABORATEUR (COL_CODE, CAB_CODE, COL_MDP) VALUES ") +
                           texte(c));
        }
        auto dao = OuvrirBaseDAO(base(), QString());
        dao->CreerRelationCascade(QStringLiteral("SECURITESECURITE_FONCTION"), QStringLiteral("SECURITE"),
                                  QStringLiteral("SECURITE_FONCTION"),
                                  {{QStringLiteral("SECU_CODE"), QStringLiteral("SECU_CODE")}});
        dao->CreerRelationCascade(QStringLiteral("COLLABORATEURDOSSIER_COLLABORATEUR_SECURITE"),
                                  QStringLiteral("COLLABORATEUR"),
                                  QStringLiteral("DOSSIER_COLLABORATEUR_SECURITE"),
                                  {{QStringLiteral("COL_CODE"), QStringLiteral("COL_CODE")}});
        if (!avecSecurite) {
            dao->DAO().Close();
            TJetStore s(base());
            s.executer(QStringLiteral("DROP TABLE SECURITE_FONCTION"));
            s.executer(QStringLiteral("DROP TABLE SECURITE"));
        }
    }
    void executer() { FixtureBaseJet::executer<TMajSecuCol10>(); }
    QString structure() {
        return FixtureBaseJet::structure({"COLLABORATEUR", "SECURITE", "SECURITE_FONCTION",
                                          "DOSSIER_COLLABORATEUR_SECURITE", "DOSSIER_SECU_EVOLUTION"});
    }
};

TEST_F(SecuCol10, CodesDeDixCaracteresEtSecondPassage) {
    creer({"(\"ADMI\", \"1\", \"x\")", "(\"JD\", \"1\", NULL)"});
    executer();
    EXPECT_FALSE(QFile::exists(dossier.fichier(QStringLiteral("C_COMMUN.savscript"))));
    const QString s = structure();
    for (const char* attendu :
         {"COLLABORATEUR.COL_CODE(10)", "COLLABORATEUR.COL_CODE_4(4)", "SECURITE.SECU_CODE(10)",
          "SECURITE_FONCTION.SECU_CODE(10)", "DOSSIER_COLLABORATEUR_SECURITE.SECU_CODE(10)",
          "DOSSIER_SECU_EVOLUTION.SECU_CODE(10)", "DOSSIER_SECU_EVOLUTION.DSE_SECU_EVO(10)",
          "DOSSIER_SECU_EVOLUTION index PrimaryKey (CAB_CODE,DOS_CODE,SECU_CODE)",
          "COLLABORATEUR index PrimaryKey primaire (COL_CODE)",
          "SECURITE_FONCTION index PrimaryKey primaire (SECU_CODE,FONC_CODE)",
          "DOSSIER_COLLABORATEUR_SECURITE index COL_CAB_DOS (COL_CODE,CAB_CODE,DOS_CODE)",
          "relation SECURITESECURITE_FONCTION SECURITE>SECURITE_FONCTION SECU_CODE 4352",
          "relation SECURITEDOSSIER_COLLABORATEUR_SECURITE SECURITE>DOSSIER_COLLABORATEUR_SECURITE "
          "SECU_CODE 4352"})
        EXPECT_TRUE(s.contains(texte(attendu))) << attendu << "\n" << s.toStdString();
    // Codes kept in the new columns; ADMI became ADMIN; the control row rewritten.
    EXPECT_EQ(lignes(QStringLiteral("SELECT COL_CODE, COL_CODE_4 FROM COLLABORATEUR ORDER BY COL_CODE")),
              QStringLiteral("ADMIN|ADMI JD|JD"));
    EXPECT_EQ(lignes(QStringLiteral("SELECT COL_CODE, SECU_CODE FROM DOSSIER_COLLABORATEUR_SECURITE")),
              QStringLiteral("JD|COMP"));
    EXPECT_EQ(lignes(QStringLiteral("SELECT SOMME FROM CONTROLESECU")), QStringLiteral("123456789"));
    // The evolutions keep their codes where they stand, and take a profile of ten characters.
    EXPECT_EQ(lignes(QStringLiteral("SELECT SECU_CODE, DSE_SECU_EVO FROM DOSSIER_SECU_EVOLUTION")),
              QStringLiteral("COMP|RIEN"));
    {
        TJetStore b(base());
        b.executer(QStringLiteral("INSERT INTO DOSSIER_SECU_EVOLUTION VALUES (\"1\", \"0002\", "
                                  "\"COMPTABLE1\", \"REVISEUR01\")"));
    }
    // A second run finds everything in place and only fills null codes.
    {
        TJetStore b(base());
        b.executer(QStringLiteral(
            "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE_4, CAB_CODE, DOS_CODE, SECU_CODE_4) "
            "VALUES (\"JD\", \"1\", \"0002\", \"COMP\")"));
    }
    const QString avant = structure();
    executer();
    EXPECT_EQ(structure(), avant);
    EXPECT_EQ(lignes(QStringLiteral(
                  "SELECT DOS_CODE, COL_CODE, SECU_CODE FROM DOSSIER_COLLABORATEUR_SECURITE ORDER BY "
                  "DOS_CODE")),
              QStringLiteral("0001|JD|COMP 0002|JD|COMP"));
    EXPECT_EQ(lignes(QStringLiteral("SELECT COL_CODE FROM COLLABORATEUR ORDER BY COL_CODE")),
              QStringLiteral("ADMIN JD"));
    // The relations cascade on the new codes.
    {
        TJetStore b(base());
        b.executer(
            QStringLiteral("UPDATE SECURITE SET SECU_CODE = \"COMPTABLE1\" WHERE SECU_CODE = \"COMP\""));
    }
    EXPECT_EQ(lignes(QStringLiteral("SELECT SECU_CODE FROM SECURITE_FONCTION")),
              QStringLiteral("COMPTABLE1"));
    EXPECT_EQ(lignes(QStringLiteral("SELECT SECU_CODE FROM DOSSIER_COLLABORATEUR_SECURITE")),
              QStringLiteral("COMPTABLE1 COMPTABLE1"));
    EXPECT_EQ(lignes(QStringLiteral(
                  "SELECT DOS_CODE, SECU_CODE, DSE_SECU_EVO FROM DOSSIER_SECU_EVOLUTION ORDER BY DOS_CODE")),
              QStringLiteral("0001|COMP|RIEN 0002|COMPTABLE1|REVISEUR01"));
}

// A missing table: the base comes back byte for byte and the error stops the upgrade.
TEST_F(SecuCol10, TableManquanteRestaureLaBase) {
    creer({"(\"JD\", \"1\", NULL)"}, false);
    QFile f(base());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    f.close();
    try {
        executer();
        ADD_FAILURE();
    } catch (const EErreurMajSecuCol10& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral(
            "TMajSecuCol10: Erreur lors de la mise à jour des champs collaborateur et sécurité. \r\n")))
            << e.Message().toStdString();
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), octets);
    EXPECT_TRUE(QFile::exists(dossier.fichier(QStringLiteral("C_COMMUN.savscript"))));
}

// The administrator's code and password, on a base already widened.
TEST_F(SecuCol10, Administrateur) {
    creer({"(\"JD\", \"1\", NULL)"});
    executer();
    const struct {
        std::vector<const char*> collaborateurs;
        const char* attendu; // "code|password" of the ADMI and ADMIN rows
    } cas[] = {
        // The collaborator who becomes ADMIN gets his password in the form the administrator's
        // login accepts.
        {{"(\"ADMI\", \"1\", \"secret\")"}, "ADMIN|$564046574051"},
        {{"(\"ADMI\", \"1\", \"a\")", "(\"ADMIN\", \"1\", NULL)"}, "ADMI|a ADMIN|"},
        {{"(\"ADMIN\", \"1\", NULL)"}, "ADMIN|"},
        {{"(\"ADMIN\", \"1\", \"mot\"\"de\\passe\")"}, "ADMIN|mot\"de\\passe"},
        {{"(\"ADMIN\", \"1\", \" fin  \")"}, "ADMIN| fin  "},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.attendu);
        {
            TJetStore b(base());
            b.executer(QStringLiteral("DELETE FROM COLLABORATEUR WHERE COL_CODE <> \"JD\""));
            for (const char* l : c.collaborateurs)
                b.executer(QStringLiteral("INSERT INTO COLLABORATEUR (COL_CODE_4, COL_CODE, CAB_CODE, "
                                          "COL_MDP) VALUES (\"X\", ") +
                           texte(l).mid(1));
        }
        executer();
        EXPECT_EQ(lignes(QStringLiteral(
                      "SELECT COL_CODE, COL_MDP FROM COLLABORATEUR WHERE COL_CODE <> \"JD\" ORDER BY "
                      "COL_CODE")),
                  texte(c.attendu));
    }
}

} // namespace
