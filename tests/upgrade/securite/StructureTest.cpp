// The firm code widened to ten characters in its three base families, and the compaction steps
// with their ".AOK" copy and ".SAVZUV" archive.
#include "upgrade/securite/U_EtapesStructure.h"

#include "FixtureBaseJet.h"

#include <QThread>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

namespace {

class Structure : public FixtureBaseJet {};

// The commons: codes kept in the new columns, keys and the cascading relation rebuilt on them,
// the backup deleted; a second run changes no structure and fills only the null codes.
TEST_F(Structure, CodeCabinetDesCommunsDeuxFois) {
    // The firm's commons of the programs whose firm codes had one character.
    creerBaseFamille("C_COMMUN", {"ALTER TABLE CABINET ALTER COLUMN CAB_CODE TEXT(1)",
                                  "ALTER TABLE DOSSIER ALTER COLUMN CAB_CODE TEXT(1)",
                                  "ALTER TABLE BANQUE ALTER COLUMN CAB_CODE TEXT(1)",
                                  "ALTER TABLE DOSSIER_COLLABORATEUR_SECURITE ALTER COLUMN CAB_CODE TEXT(1)",
                                  "INSERT INTO CABINET (CAB_CODE, CAB_RS) VALUES (\"1\", \"Cabinet\")",
                                  "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE) VALUES (\"1\", \"0042\")",
                                  "INSERT INTO BANQUE (BQE_CODE, CAB_CODE) VALUES (1, \"1\")",
                                  "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, "
                                  "SECU_CODE) VALUES (\"JD\", "
                                  "\"1\", \"0042\", \"COMP\")"});
    executer<TMajCodeCab10Commun>();
    EXPECT_FALSE(QFile::exists(dossier.fichier(QStringLiteral("C_COMMUN.savscript"))));
    const QString s = structure({"CABINET", "DOSSIER", "BANQUE", "DOSSIER_COLLABORATEUR_SECURITE"});
    for (const char* attendu :
         {"CABINET.CAB_CODE(10)", "CABINET.CAB_CODE_1(1)", "DOSSIER.CAB_CODE(10)", "BANQUE.CAB_CODE(10)",
          "DOSSIER_COLLABORATEUR_SECURITE.CAB_CODE(10)", "CABINET index PrimaryKey primaire (CAB_CODE)",
          "DOSSIER index PrimaryKey primaire (CAB_CODE,DOS_CODE)",
          "DOSSIER_COLLABORATEUR_SECURITE index COL_CAB_DOS (COL_CODE,CAB_CODE,DOS_CODE)",
          "relation CABINETDOSSIER CABINET>DOSSIER CAB_CODE 4352"})
        EXPECT_TRUE(s.contains(texte(attendu))) << attendu << "\n" << s.toStdString();
    EXPECT_EQ(lignes(QStringLiteral("SELECT CAB_CODE, DOS_CODE FROM DOSSIER")), QStringLiteral("1|0042"));
    EXPECT_EQ(lignes(QStringLiteral("SELECT SOMME FROM CONTROLESECU")), QStringLiteral("123456789"));

    {
        TJetStore b(base());
        b.executer(QStringLiteral("INSERT INTO BANQUE (BQE_CODE, CAB_CODE_1) VALUES (2, \"7\")"));
        b.executer(QStringLiteral("UPDATE CABINET SET CAB_CODE = \"CAB10\" WHERE CAB_CODE = \"1\""));
    }
    // The relation cascades the longer code.
    EXPECT_EQ(lignes(QStringLiteral("SELECT CAB_CODE FROM DOSSIER")), QStringLiteral("CAB10"));
    executer<TMajCodeCab10Commun>();
    EXPECT_EQ(structure({"CABINET", "DOSSIER", "BANQUE", "DOSSIER_COLLABORATEUR_SECURITE"}), s);
    EXPECT_EQ(lignes(QStringLiteral("SELECT BQE_CODE, CAB_CODE FROM BANQUE ORDER BY BQE_CODE")),
              QStringLiteral("1|1 2|7"));
    EXPECT_FALSE(QFile::exists(dossier.fichier(QStringLiteral("C_COMMUN.savscript"))));
}

// The payroll commons without GENERATION_DADSU: the other tables are widened.
TEST_F(Structure, CodeCabinetDeLaPaieSansGenerationDADSU) {
    // The payroll commons of one-character firm codes, from before the DADS-U declarations' table.
    creerBaseFamille("C_PAIE", {"DROP TABLE GENERATION_DADSU",
                                "ALTER TABLE CABINET_PARAMETRE ALTER COLUMN CAB_CODE TEXT(1)",
                                "ALTER TABLE CONTACT_EMETTEUR ALTER COLUMN CAB_CODE TEXT(1)",
                                "INSERT INTO CABINET_PARAMETRE (CAB_CODE) VALUES (\"1\")",
                                "INSERT INTO CONTACT_EMETTEUR (CAB_CODE) VALUES (\"1\")"});
    executer<TMajCodeCab10Paie>();
    const QString s = structure({"CABINET_PARAMETRE", "CONTACT_EMETTEUR"});
    for (const char* attendu :
         {"CABINET_PARAMETRE.CAB_CODE(10)", "CABINET_PARAMETRE.CAB_CODE_1(1)",
          "CONTACT_EMETTEUR.CAB_CODE(10)", "CABINET_PARAMETRE index PrimaryKey primaire (CAB_CODE)",
          "CONTACT_EMETTEUR index CAB_CODE (CAB_CODE)"})
        EXPECT_TRUE(s.contains(texte(attendu))) << attendu << "\n" << s.toStdString();
    EXPECT_EQ(lignes(QStringLiteral("SELECT CAB_CODE FROM CONTACT_EMETTEUR")), QStringLiteral("1"));
    EXPECT_EQ(lignes(QStringLiteral("SELECT CAB_CODE FROM CABINET_PARAMETRE")), QStringLiteral("1"));
}

// A failure inside the change (a key refused on repeated codes) puts the file back as it was.
TEST_F(Structure, EchecRestaureLaBase) {
    // The accounting commons of one-character firm codes, from before the tele-declarations'
    // table, whose firm parameters lost their key and hold the same code twice.
    creerBaseFamille("C_COMPTA", {"DROP TABLE GEN_EDI_TDFC", "DROP INDEX PrimaryKey ON CABINET_PARAMETRE",
                                  "ALTER TABLE CABINET_PARAMETRE ALTER COLUMN CAB_CODE TEXT(1)",
                                  "ALTER TABLE ZUV_BANQUE ALTER COLUMN CAB_CODE TEXT(1)",
                                  "INSERT INTO CABINET_PARAMETRE (CAB_CODE, CAB_LA0) VALUES (\"1\", \"a\")",
                                  "INSERT INTO CABINET_PARAMETRE (CAB_CODE, CAB_LA0) VALUES (\"1\", \"b\")"});
    const QByteArray avant = octets(base());
    try {
        executer<TMajCodeCab10Compta>();
        ADD_FAILURE();
    } catch (const EExecuterDB& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("créeraient des doublons")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(octets(base()), avant);
}

// The compaction keeps a copy ".AOK" of the base as it was; the archive ".SAVZUV" is made once
// from it, and never replaced.
TEST_F(Structure, CopieAOKEtArchiveSAVZUV) {
    // Any base will do: one table of the test's own, none of the firm's.
    creerBase({"CREATE TABLE T (A INTEGER)", "INSERT INTO T VALUES (1)"});
    const QString aok = dossier.fichier(QStringLiteral("C_COMMUN.AOK"));
    const QString savzuv = dossier.fichier(QStringLiteral("C_COMMUN.SAVZUV"));
    executer<TMajSauvegarderAOK>(); // no copy yet: nothing
    EXPECT_FALSE(QFile::exists(savzuv));

    const auto lignesAOK = [&] {
        TJetStore copie(aok);
        QStringList r;
        for (const QVariantList& l : copie.requete(QStringLiteral("SELECT A FROM T ORDER BY A")).lignes)
            r << l.value(0).toString();
        return r.join(u' ');
    };
    executer<TMajCompacterBase>(false);
    EXPECT_EQ(lignesAOK(), QStringLiteral("1"));
    EXPECT_EQ(lignes(QStringLiteral("SELECT A FROM T")), QStringLiteral("1"));
    const QByteArray avant = octets(aok);

    executer<TMajSauvegarderAOK>();
    ASSERT_TRUE(QFile::exists(savzuv));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), savzuv});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.readAllStandardOutput(), avant);

    const QByteArray archive = octets(savzuv);
    QThread::msleep(1100);
    {
        TJetStore b(base());
        b.executer(QStringLiteral("INSERT INTO T VALUES (2)"));
    }
    executer<TMajCompacterBase>(false); // a newer copy
    executer<TMajSauvegarderAOK>();
    EXPECT_EQ(octets(savzuv), archive);
    EXPECT_EQ(lignesAOK(), QStringLiteral("1 2"));
}

} // namespace
