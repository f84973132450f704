// The routines on the Jet engine over a real Jet-store file.
#include "MoteurScriptable.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "platform/jet/JetStore.h"

namespace {

class RequetesJet : public ::testing::Test {
protected:
    void SetUp() override {
        InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("j.rpt"), true);
        EnregistrerMoteurJet();
        dossier.ecrire(QStringLiteral("DB_D_COMPTA.STRUCT"),
                       QByteArray("#STRUCTURE VERSION: 1\r\n"
                                  "DOSSIER;DOS_NUM;AUTOINC;;N;N;\r\n"
                                  "DOSSIER;DOS_CODE;VARCHAR;20;N;O;\r\n"
                                  "DOSSIER;DOS_RS;VARCHAR;60;O;N;\r\n"
                                  "#INDEX\r\nDOSSIER;PK_DOSSIER;P;DOS_CODE;A\r\n#TABLES\r\nDOSSIER\r\n"));
        const QString chemin = dossier.fichier(QStringLiteral("D_COMPTA.MDB"));
        TJetStore store = TJetStore::creer(chemin);
        store.executer(QStringLiteral("CREATE TABLE DOSSIER (DOS_NUM COUNTER, DOS_CODE TEXT(20), DOS_RS TEXT(60), "
                                      "CONSTRAINT PK PRIMARY KEY (DOS_CODE))"));
        store.executer(QStringLiteral("INSERT INTO DOSSIER (DOS_CODE, DOS_RS) VALUES (?, ?)"),
                       {QStringLiteral("O\"Neil:1"), QStringLiteral("L'Épicerie")});
        store.executer(QStringLiteral("INSERT INTO DOSSIER (DOS_CODE, DOS_RS) VALUES ('0002', 'Dupont')"));
        store.fermer();
        base = CreerDataBase(chemin, QStringLiteral("DB_D_COMPTA"), true, QString(), dossier.chemin(), QString());
    }
    void TearDown() override {
        base.reset();
        FermerFichierErreurs();
    }
    test::DossierTemporaire dossier;
    std::unique_ptr<TZuvDataBase> base;
};

} // namespace

TEST_F(RequetesJet, ValeursAvecGuillemetsEtDeuxPoints) {
    const QString nom = QStringLiteral("DB_D_COMPTA");
    QString r;
    LireValeurChamp(nom, QStringLiteral("DOSSIER"), QStringLiteral("DOS_CODE"), QStringLiteral("O\"Neil:1"),
                    QStringLiteral("DOS_RS"), r);
    EXPECT_EQ(r, QStringLiteral("L'Épicerie"));
    LireValeurChamp(nom, QStringLiteral("DOSSIER"), QStringLiteral("DOS_CODE"), QStringLiteral("x\" OR \"1\"=\"1"),
                    QStringLiteral("DOS_RS"), r);
    EXPECT_EQ(r, QString());
    EXPECT_TRUE(EnregExiste(nom, QStringLiteral("DOSSIER"), QStringLiteral("DOS_RS"), QStringLiteral("L'Épicerie")));
    EXPECT_FALSE(EnregExiste(nom, QStringLiteral("DOSSIER"), QStringLiteral("DOS_RS"), QStringLiteral("L'")));

    auto q = CreerObjetRequete(nom, QStringLiteral("SELECT DOS_RS FROM DOSSIER WHERE DOS_CODE = :CODE OR DOS_RS = :RS"),
                               false);
    q->ParamByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("O\"Neil:1"));
    q->ParamByName(QStringLiteral("RS"))->SetAsString(QStringLiteral("Dupont' OR 'a'='a"));
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(NbEnreg(nom, QStringLiteral("DOSSIER")), 2);
}

TEST_F(RequetesJet, TablesEtInstructions) {
    const QString nom = QStringLiteral("DB_D_COMPTA");
    EXPECT_TRUE(TableExiste(nom, QStringLiteral("dossier")));
    EXPECT_FALSE(TableExiste(nom, QStringLiteral("PARAMETRE_COMPTA")));
    EXPECT_EQ(ExecuterSQLInsert(nom, QStringLiteral("INSERT INTO DOSSIER (DOS_CODE, DOS_RS) VALUES ('0003', 'a')"), true), 3);
    ExecuterSQL(nom, QStringLiteral("UPDATE DOSSIER SET DOS_RS = 'b:c' WHERE DOS_CODE = '0003'"));
    QString r;
    LireValeurChampCleEntier(nom, QStringLiteral("DOSSIER"), QStringLiteral("DOS_NUM"), 3, QStringLiteral("DOS_RS"), r);
    EXPECT_EQ(r, QStringLiteral("b:c"));

    // A statement on a missing table fails with the engine's error; a failed opening is logged.
    EXPECT_THROW(ExecuterSQL(nom, QStringLiteral("DELETE * FROM TMP_ABSENTE")), std::exception);
    try {
        CreerObjetRequete(nom, QStringLiteral("SELECT * FROM TMP_ABSENTE"));
        FAIL();
    } catch (const std::exception& e) {
        const QString journal = AnsiVersUnicode(test::lireFichier(NomFichierErreurs()));
        EXPECT_TRUE(journal.contains(QStringLiteral(" DB_D_COMPTA SELECT * FROM TMP_ABSENTE\r\n")));
        EXPECT_TRUE(journal.contains(MessageException(e)));
    }
}

TEST_F(RequetesJet, TablesCreeesParNom) {
    const QString nom = QStringLiteral("DB_D_COMPTA");
    auto t = CreerObjetTable(nom, QStringLiteral("DOSSIER"), QString(), mcComplet);
    EXPECT_TRUE(t->Active());
    EXPECT_EQ(NbEnregTable(*t), 2);
    EXPECT_FALSE(TableVide(*t));
    t->Close();
    EXPECT_EQ(NbEnregTable(*t), 2); // closed: counted by the base

    auto partielle = CreerObjetTable(nom, QStringLiteral("DOSSIER"), QString(), {QStringLiteral("DOS_RS")}, true,
                                     mcComplet);
    EXPECT_TRUE(partielle->FindField(QStringLiteral("DOS_RS")));
    EXPECT_FALSE(partielle->FindField(QStringLiteral("DOS_NUM")));
    auto fermee = CreerObjetTable(nom, QStringLiteral("DOSSIER"), QString(), false, mcPartiel, true);
    EXPECT_FALSE(fermee->Active());
    EXPECT_TRUE(fermee->VolumeImportant);
    EXPECT_THROW(CreerObjetTable(QStringLiteral("DB_ABSENTE"), QStringLiteral("DOSSIER"), QString(),
                                 {QStringLiteral("DOS_RS")}, false, mcComplet),
                 TZuvDALException);

    ExecuterSQL(nom, QStringLiteral("DELETE * FROM DOSSIER"));
    auto vide = CreerObjetTable(nom, QStringLiteral("DOSSIER"), QString(), mcComplet);
    EXPECT_TRUE(TableVide(*vide));
}
