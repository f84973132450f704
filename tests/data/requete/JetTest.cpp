// The routines on the Jet engine over a real Jet-store file.
#include "MoteurScriptable.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"

namespace {

// Googletest builds a new fixture object for each test and SetUp creates the store again, so one
// test can empty DOSSIER while the others still count on its two rows.
class RequetesJet : public ::testing::Test {
protected:
    void SetUp() override {
        InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("j.rpt"), true);
        EnregistrerMoteurJet();
        // The firm's commons with two dossiers, its structure file beside it.
        const QString chemin = dossier.fichier(QStringLiteral("C_COMMUN.MDB"));
        TJetStore store = test::creerBaseFamille(QStringLiteral("C_COMMUN"), chemin, dossier.chemin());
        // This dossier gathers the awkward characters: a double quote and a colon in the code, an
        // apostrophe in the name. They go in as bound values, so the insertion does not depend on
        // the quoting that the tests check.
        store.executer(QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS) VALUES ('1', ?, ?)"),
                       {QStringLiteral("O\"Neil:1"), QStringLiteral("L'Épicerie")});
        store.executer(QStringLiteral(
            "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS) VALUES ('1', '0002', 'Dupont')"));
        // Closed before CreerDataBase opens the same file, so the store and the base do not hold
        // it together.
        store.fermer();
        base = CreerDataBase(chemin, QStringLiteral("DB_C_COMMUN"), true, QString(), dossier.chemin(),
                             QString());
    }
    void TearDown() override {
        // Released by hand because members are destroyed only after TearDown: otherwise the base
        // would outlive the error log closed next.
        base.reset();
        FermerFichierErreurs();
    }
    test::DossierTemporaire dossier;
    std::unique_ptr<TZuvDataBase> base;
};

} // namespace

TEST_F(RequetesJet, ValeursAvecGuillemetsEtDeuxPoints) {
    const QString nom = QStringLiteral("DB_C_COMMUN");
    QString r;
    // The key must reach the engine as one literal, its quote escaped and its ":1" not taken for a
    // parameter.
    LireValeurChamp(nom, QStringLiteral("DOSSIER"), QStringLiteral("DOS_CODE"), QStringLiteral("O\"Neil:1"),
                    QStringLiteral("DOS_RS"), r);
    EXPECT_EQ(r, QStringLiteral("L'Épicerie"));
    // If its quotes ended the literal, this value would make the condition true for both rows.
    // Taken whole it matches no code, and r, which still held the previous name, must come back
    // empty.
    LireValeurChamp(nom, QStringLiteral("DOSSIER"), QStringLiteral("DOS_CODE"),
                    QStringLiteral("x\" OR \"1\"=\"1"), QStringLiteral("DOS_RS"), r);
    EXPECT_EQ(r, QString());
    EXPECT_TRUE(
        EnregExiste(nom, QStringLiteral("DOSSIER"), QStringLiteral("DOS_RS"), QStringLiteral("L'Épicerie")));
    // The comparison is on the whole value: the first two characters of "L'Épicerie" are not
    // enough, and the lone apostrophe must not unbalance the statement.
    EXPECT_FALSE(EnregExiste(nom, QStringLiteral("DOSSIER"), QStringLiteral("DOS_RS"), QStringLiteral("L'")));

    // The last argument, false, leaves the query closed, so its parameters can be filled before
    // Open.
    auto q = CreerObjetRequete(
        nom, QStringLiteral("SELECT DOS_RS FROM DOSSIER WHERE DOS_CODE = :CODE OR DOS_RS = :RS"), false);
    q->ParamByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("O\"Neil:1"));
    q->ParamByName(QStringLiteral("RS"))->SetAsString(QStringLiteral("Dupont' OR 'a'='a"));
    q->Open();
    // Only the CODE branch matches. Had the apostrophes in RS closed the literal, both rows would
    // have come back.
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(NbEnreg(nom, QStringLiteral("DOSSIER")), 2);
}

TEST_F(RequetesJet, TablesEtInstructions) {
    const QString nom = QStringLiteral("DB_C_COMMUN");
    // The table was created as DOSSIER: the lookup ignores case.
    EXPECT_TRUE(TableExiste(nom, QStringLiteral("dossier")));
    EXPECT_FALSE(TableExiste(nom, QStringLiteral("PARAMETRE_COMPTA")));
    // The counter of the row inserted, after two others.
    for (const char* libelle : {"un", "deux"})
        ExecuterSQL(
            nom, QStringLiteral("INSERT INTO IDENTITE (IDT_NOM) VALUES ('%1')").arg(QLatin1String(libelle)));
    EXPECT_EQ(ExecuterSQLInsert(nom, QStringLiteral("INSERT INTO IDENTITE (IDT_NOM) VALUES ('a')"), true), 3);
    // Row 3 is the one just inserted. The colon in 'b:c' lies inside a literal and must be stored
    // as text.
    ExecuterSQL(nom, QStringLiteral("UPDATE IDENTITE SET IDT_NOM = 'b:c' WHERE IDT_CODE = 3"));
    QString r;
    LireValeurChampCleEntier(nom, QStringLiteral("IDENTITE"), QStringLiteral("IDT_CODE"), 3,
                             QStringLiteral("IDT_NOM"), r);
    EXPECT_EQ(r, QStringLiteral("b:c"));

    // A statement on a missing table fails with the engine's error; a failed opening is logged.
    EXPECT_THROW(ExecuterSQL(nom, QStringLiteral("DELETE * FROM TMP_ABSENTE")), std::exception);
    try {
        // No third argument here, so the query is opened as it is created and the missing table
        // raises at once.
        CreerObjetRequete(nom, QStringLiteral("SELECT * FROM TMP_ABSENTE"));
        FAIL();
    } catch (const std::exception& e) {
        // The log is in the ANSI code page, so it is converted before being compared with Unicode
        // text.
        const QString journal = AnsiVersUnicode(test::lireFichier(NomFichierErreurs()));
        EXPECT_TRUE(journal.contains(QStringLiteral(" DB_C_COMMUN SELECT * FROM TMP_ABSENTE\r\n")));
        EXPECT_TRUE(journal.contains(MessageException(e)));
    }
}

TEST_F(RequetesJet, TablesCreeesParNom) {
    const QString nom = QStringLiteral("DB_C_COMMUN");
    auto t = CreerObjetTable(nom, QStringLiteral("DOSSIER"), QString(), mcComplet);
    EXPECT_TRUE(t->Active());
    EXPECT_EQ(NbEnregTable(*t), 2);
    EXPECT_FALSE(TableVide(*t));
    t->Close();
    EXPECT_EQ(NbEnregTable(*t), 2); // closed: counted by the base

    auto partielle = CreerObjetTable(nom, QStringLiteral("DOSSIER"), QString(), {QStringLiteral("DOS_RS")},
                                     true, mcComplet);
    // The field list limits what the table holds: DOS_APPLI was not asked for, so it cannot be
    // found.
    EXPECT_TRUE(partielle->FindField(QStringLiteral("DOS_RS")));
    EXPECT_FALSE(partielle->FindField(QStringLiteral("DOS_APPLI")));
    // The first flag, false, keeps the table closed; the last one ends up in VolumeImportant.
    auto fermee = CreerObjetTable(nom, QStringLiteral("DOSSIER"), QString(), false, mcPartiel, true);
    EXPECT_FALSE(fermee->Active());
    EXPECT_TRUE(fermee->VolumeImportant);
    // An unknown base is refused at creation, even though false asks for no opening.
    EXPECT_THROW(CreerObjetTable(QStringLiteral("DB_ABSENTE"), QStringLiteral("DOSSIER"), QString(),
                                 {QStringLiteral("DOS_RS")}, false, mcComplet),
                 TZuvDALException);

    ExecuterSQL(nom, QStringLiteral("DELETE * FROM DOSSIER"));
    // Created after the deletion, so it reads the emptied table.
    auto vide = CreerObjetTable(nom, QStringLiteral("DOSSIER"), QString(), mcComplet);
    EXPECT_TRUE(TableVide(*vide));
}
