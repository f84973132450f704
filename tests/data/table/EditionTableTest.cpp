/*
 * Edits, inserts and deletes rows through TZuvTable, then compares three things: the statements
 * the engine received, the rows in the store and the rows left in memory. The fixture stores two
 * clients, their dossiers and one piece, and its helper returns a table placed on C1 with the
 * journal emptied. Direct statements stand for changes made by someone else, and scripted errors
 * stand for refused writes. Later tests follow the key cache, key changes that cascade to child
 * rows, and a detail table that reads its rows as its master moves.
 */
#include "tests/data/table/BaseTest.h"

using test::BaseTest;
using test::TMoteur;

namespace {

class Edition : public BaseTest {
protected:
    void SetUp() override {
        BaseTest::SetUp();
        executer(QStringLiteral("INSERT INTO CLIENT VALUES ('C1', 'Un', 'Note', TRUE)"));
        executer(QStringLiteral("INSERT INTO CLIENT VALUES ('C2', 'Deux', NULL, FALSE)"));
        executer(QStringLiteral("INSERT INTO T_DOSSIER VALUES ('D1', 1, 'C1', 'Premier')"));
        executer(QStringLiteral("INSERT INTO T_DOSSIER VALUES ('D1', 2, 'C1', 'Second')"));
        executer(QStringLiteral("INSERT INTO T_DOSSIER VALUES ('D2', 1, 'C2', 'Autre')"));
        // The columns are named because PIE_ID is left out: it is a counter that the store fills
        // in.
        executer(QStringLiteral("INSERT INTO PIECE (DOS_CODE, DOS_NUM, PIE_LIB) VALUES ('D1', 1, 'P1')"));
        viderJournal();
    }
    // Returns an open table on row C1. The journal is emptied last, so the open and the search do
    // not show up in what a test expects of the edit that follows.
    std::unique_ptr<TZuvTable> clients(TZuvModeChargement mode = mcPartiel) {
        auto t = table(QStringLiteral("CLIENT"), mode);
        t->Open();
        // An ASSERT macro returns without a value and cannot be used in a function that returns
        // one, hence EXPECT here.
        EXPECT_TRUE(t->FindKey({QStringLiteral("C1")}));
        viderJournal();
        return t;
    }
    QString nom(TZuvTable& t) { return t.FieldByName(QStringLiteral("CLI_NOM"))->AsString(); }
};

using EditionP = test::SurChaqueMoteur<Edition>;

} // namespace

INSTANTIATE_TEST_SUITE_P(Table, EditionP, ::testing::Values(TMoteur::Enregistreur, TMoteur::Jet),
                         test::NomMoteur);

TEST_P(EditionP, EditionRelitLaDerniereVersionStockee) {
    auto t = clients();
    EXPECT_EQ(nom(*t), QStringLiteral("Un"));
    // Changes the stored row after the table has loaded it, so memory and store differ until Edit
    // reads it again.
    executer(QStringLiteral(
        "UPDATE CLIENT SET CLI_NOM='Changé ailleurs', CLI_NOTE='Autre note' WHERE CLI_CODE='C1'"));
    t->Edit();
    if (moteur) {
        // Edit fetches just the current row, a batch of one key, however many rows a normal fetch
        // would take.
        EXPECT_EQ(moteur->lots, (QList<QStringList>{{QStringLiteral("C1£¤")}}));
    }
    EXPECT_EQ(nom(*t), QStringLiteral("Changé ailleurs"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_NOTE"))->AsString(), QStringLiteral("Autre note"));
    t->Cancel();
    // Cancel returns to the values read by Edit, not to the older ones shown before it: the fresh
    // read becomes the row's unmodified state.
    EXPECT_EQ(nom(*t), QStringLiteral("Changé ailleurs"));
    EXPECT_FALSE(t->OperationInterneEnCours());

    // Without re-reading.
    executer(QStringLiteral("UPDATE CLIENT SET CLI_NOM='Encore' WHERE CLI_CODE='C1'"));
    // EditAsync skips the fetch, so 'Encore' stays unseen and the row keeps the values already in
    // memory.
    t->EditAsync();
    EXPECT_EQ(nom(*t), QStringLiteral("Changé ailleurs"));
    t->Cancel();

    // With the row gone from the store, the fetch made by Edit brings nothing back and the edit
    // must not start.
    executer(QStringLiteral("DELETE * FROM CLIENT WHERE CLI_CODE='C1'"));
    try {
        t->Edit();
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Enregistrement/Clé de la table \"CLIENT\" a été modifié/supprimé !"));
    }
    // The failed edit leaves the table browsing, with both internal marks lowered, so that it can
    // still be used.
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_FALSE(t->OperationInterneEnCours());
    EXPECT_FALSE(t->EnAlimentation);
}

TEST_P(EditionP, PostEnvoieLesChampsModifiesEchappes) {
    auto t = clients();
    t->Edit();
    // The value holds a quote and a semicolon. The quote must be doubled in the statement,
    // otherwise the text would end after the first letter and the rest would be read as SQL.
    t->FieldByName(QStringLiteral("CLI_NOM"))->SetAsString(QStringLiteral("l'Un; DROP TABLE CLIENT"));
    t->Post();
    if (moteur) {
        // Only the changed field is in the SET list, so values written elsewhere to the other
        // fields are not overwritten.
        EXPECT_EQ(moteur->requetes(QStringLiteral("uPDATE")),
                  QStringList{QStringLiteral(
                      "uPDATE [CLIENT] SET [CLI_NOM] = 'l''Un; DROP TABLE CLIENT' WHERE [CLI_CODE] = 'C1'")});
    }
    EXPECT_EQ(valeur(QStringLiteral("SELECT CLI_NOM FROM CLIENT WHERE CLI_CODE='C1'")).toString(),
              QStringLiteral("l'Un; DROP TABLE CLIENT"));
    // The list must be empty after a Post, or the next edit would send CLI_NOM again; the memo
    // case below relies on this.
    EXPECT_TRUE(t->ListeChampsModifies.isEmpty());

    // A memo changed alone is sent as modified.
    viderJournal();
    t->Edit();
    t->FieldByName(QStringLiteral("CLI_NOTE"))->SetAsString(QStringLiteral("Nouvelle note"));
    t->Post();
    EXPECT_EQ(valeur(QStringLiteral("SELECT CLI_NOTE FROM CLIENT WHERE CLI_CODE='C1'")).toString(),
              QStringLiteral("Nouvelle note"));
    if (moteur) {
        EXPECT_EQ(moteur->requetes(QStringLiteral("uPDATE")),
                  QStringList{QStringLiteral(
                      "uPDATE [CLIENT] SET [CLI_NOTE] = 'Nouvelle note' WHERE [CLI_CODE] = 'C1'")});
    }

    // Nothing changed: nothing sent.
    viderJournal();
    t->Edit();
    t->Post();
    if (moteur) {
        EXPECT_TRUE(moteur->requetes(QStringLiteral("uPDATE")).isEmpty());
    }
}

TEST_F(Edition, EcritureRefuseeLaisseLEnregistrementEnEdition) {
    auto t = clients(mcComplet);
    // Only updates fail: the select that Edit sends to read the row again still goes through.
    moteur->erreurs[QStringLiteral("uPDATE")] = QStringLiteral("verrou");
    t->Edit();
    t->FieldByName(QStringLiteral("CLI_NOM"))->SetAsString(QStringLiteral("Refusé"));
    EXPECT_THROW(t->Post(), TZuvDALException);
    // The record stays in edit state after a refused write, so the typed value is kept and the
    // user can retry or cancel.
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_FALSE(t->PostEnCours);
    t->Cancel();
    EXPECT_EQ(nom(*t), QStringLiteral("Un"));
    // The test engine throws before passing the statement to the store, so the stored value has
    // not moved either.
    EXPECT_EQ(valeur(QStringLiteral("SELECT CLI_NOM FROM CLIENT WHERE CLI_CODE='C1'")).toString(),
              QStringLiteral("Un"));

    moteur->erreurs.clear();
    moteur->erreurs[QStringLiteral("dELETE")] = QStringLiteral("verrou");
    EXPECT_THROW(t->Delete(), TZuvDALException);
    // The row leaves memory only once the engine has accepted the deletion.
    EXPECT_EQ(t->RecordCount(), 2);
}

TEST_P(EditionP, InsertionAvecCompteurAppelleLeMoteurAvantLaMemoire) {
    auto t = table(QStringLiteral("PIECE"), mcComplet);
    t->Open();
    // Starts at -1 so that a hook that did not run cannot pass for a count of zero or one.
    int lignesAuMomentDuMoteur = -1;
    if (moteur) {
        moteur->apresRequete = [&](const QString& r) {
            if (r.startsWith(QStringLiteral("iNSERT")))
                lignesAuMomentDuMoteur = t->RecordCount();
        };
    }
    t->Append();
    t->FieldByName(QStringLiteral("DOS_CODE"))->SetAsString(QStringLiteral("D2"));
    t->FieldByName(QStringLiteral("DOS_NUM"))->SetAsInteger(1);
    t->FieldByName(QStringLiteral("PIE_LIB"))->SetAsString(QStringLiteral("Nouvelle"));
    t->Post();
    if (moteur) {
        // Only P1 was in memory when the insert ran. The engine has to go first because the new
        // row needs the counter value the store gives it.
        EXPECT_EQ(lignesAuMomentDuMoteur, 1);
        // PIE_ID is absent from the column list, which leaves its value to the store.
        EXPECT_EQ(moteur->requetes(QStringLiteral("iNSERT")),
                  QStringList{QStringLiteral(
                      "iNSERT INTO [PIECE] ([DOS_CODE],[DOS_NUM],[PIE_LIB]) VALUES ('D2',1,'Nouvelle')")});
    }
    const qint64 id =
        valeur(QStringLiteral("SELECT PIE_ID FROM PIECE WHERE PIE_LIB='Nouvelle'")).toLongLong();
    // The counter is copied back into the posted row, and the search just below finds the row
    // under that key.
    EXPECT_EQ(t->FieldByName(QStringLiteral("PIE_ID"))->AsLargeInt(), id);
    EXPECT_EQ(t->RecordCount(), 2);
    ASSERT_TRUE(t->FindKey({id}));
}

// A Yes/No field left unset on a new row is written with its default (the store refuses Null
// there), and the row in memory says the same as the store.
TEST_P(EditionP, OuiNonNonRenseigneEcritSaValeurParDefaut) {
    auto t = clients();
    t->Append();
    t->FieldByName(QStringLiteral("CLI_CODE"))->SetAsString(QStringLiteral("C3"));
    t->Post();
    if (moteur) {
        // Fields left unset are sent as null, except the Yes/No field, which is sent as FALSE.
        EXPECT_EQ(moteur->requetes(QStringLiteral("iNSERT")).join(u'\n').toStdString(),
                  "iNSERT INTO [CLIENT] ([CLI_CODE],[CLI_NOM],[CLI_NOTE],[CLI_ACTIF]) VALUES "
                  "('C3',null,null,FALSE)");
    }
    EXPECT_EQ(valeur(QStringLiteral("SELECT CLI_ACTIF FROM CLIENT WHERE CLI_CODE = 'C3'")).toInt(), 0);
    EXPECT_FALSE(t->FieldByName(QStringLiteral("CLI_ACTIF"))->IsNull());
    EXPECT_FALSE(t->FieldByName(QStringLiteral("CLI_ACTIF"))->AsBoolean());
}

TEST_P(EditionP, LeCacheSuitLesEcritures) {
    auto t = clients();
    // The helper opens in partial mode, which puts the keys in the cache; without that entry the
    // test would follow nothing.
    ASSERT_TRUE(base.TableIndexEnCache(QStringLiteral("CLIENT")));
    t->Append();
    t->FieldByName(QStringLiteral("CLI_CODE"))->SetAsString(QStringLiteral("C3"));
    t->FieldByName(QStringLiteral("CLI_ACTIF"))->SetAsBoolean(true);
    t->Post();
    ASSERT_TRUE(t->FindKey({QStringLiteral("C1")}));
    t->Edit();
    t->FieldByName(QStringLiteral("CLI_CODE"))->SetAsString(QStringLiteral("C0"));
    t->Post();
    ASSERT_TRUE(t->FindKey({QStringLiteral("C2")}));
    t->Delete();
    TMemDataSet* cache = base.ObtenirTableIndexEnCache(QStringLiteral("CLIENT"));
    ASSERT_NE(cache, nullptr);
    QStringList cles;
    for (cache->First(); !cache->Eof(); cache->Next())
        cles << cache->FieldByName(QStringLiteral("CLI_CODE"))->AsString();
    // The cache began with C1 and C2. Adding C3, renaming C1 to C0 and deleting C2 leaves C0 and
    // C3, in key order.
    EXPECT_EQ(cles, (QStringList{QStringLiteral("C0"), QStringLiteral("C3")}));
    EXPECT_EQ(compter(QStringLiteral("CLIENT")), 2);
}

TEST_P(EditionP, ChangementDeCleEtDesAutresChampsAvecCascade) {
    InstallerIntegrite();
    auto t = table(QStringLiteral("T_DOSSIER"), mcPartiel);
    t->Open();
    ASSERT_TRUE(t->FindKey({QStringLiteral("D1"), 1}));
    viderJournal();
    t->Edit();
    t->FieldByName(QStringLiteral("DOS_CODE"))->SetAsString(QStringLiteral("D9"));
    t->FieldByName(QStringLiteral("DOS_LIB"))->SetAsString(QStringLiteral("Renommé"));
    t->Post();
    // The order matters: the key changes first, then the child rows follow, and the other fields
    // are written last with a WHERE on D9, since no row answers to the old key any more. All of it
    // sits between DEBUT and FIN, so it is kept or undone as a whole.
    const QStringList attendu{
        QStringLiteral("DEBUT"),
        QStringLiteral("UPDATE T_DOSSIER SET DOS_CODE='D9', DOS_NUM=1 WHERE (DOS_CODE='D1' AND DOS_NUM=1)"),
        QStringLiteral("UPDATE PIECE SET DOS_CODE='D9', DOS_NUM=1 WHERE (DOS_CODE='D1' AND DOS_NUM=1)"),
        QStringLiteral(
            "uPDATE [T_DOSSIER] SET [DOS_LIB] = 'Renommé' WHERE [DOS_CODE] = 'D9' AND [DOS_NUM] = 1"),
        QStringLiteral("FIN")};
    if (moteur) {
        // Cuts off what was sent before the block, such as the select made by Edit.
        EXPECT_EQ(moteur->journal.mid(moteur->journal.indexOf(QStringLiteral("DEBUT"))), attendu);
    }
    EXPECT_EQ(valeur(QStringLiteral("SELECT DOS_LIB FROM T_DOSSIER WHERE DOS_CODE='D9'")).toString(),
              QStringLiteral("Renommé"));
    EXPECT_EQ(compter(QStringLiteral("PIECE"), QStringLiteral("DOS_CODE='D9'")), 1);
    // Dossier (D1, 2) keeps its code: the cascade compares both key fields, not DOS_CODE alone.
    EXPECT_EQ(compter(QStringLiteral("T_DOSSIER"), QStringLiteral("DOS_CODE='D1'")), 1);
    EXPECT_EQ(t->FieldByName(QStringLiteral("DOS_CODE"))->AsString(), QStringLiteral("D9"));
}

TEST_P(EditionP, MaitreDetailLitLesLignesDuMaitreALaDemande) {
    auto maitre = table(QStringLiteral("CLIENT"), mcComplet);
    maitre->Open();
    auto detail = table(QStringLiteral("T_DOSSIER"), mcPartiel);
    detail->SetIndexFieldNames(QStringLiteral("CLI_CODE"));
    detail->SetMasterSource(maitre.get());
    detail->SetMasterFields(QStringLiteral("CLI_CODE"));
    // A linked detail holds only the rows of the masters visited so far, so its keys must not be
    // cached as if they were the whole table.
    EXPECT_FALSE(detail->SauvEnCache());
    viderJournal();
    detail->Open();
    EXPECT_EQ(detail->RecordCount(), 2);
    if (moteur) {
        EXPECT_EQ(moteur->requetes(QStringLiteral("sELECT")),
                  QStringList{QStringLiteral(
                      "sELECT DOS_CODE,DOS_NUM,CLI_CODE,DOS_LIB FROM [T_DOSSIER] WHERE [CLI_CODE] = 'C1'")});
    }
    // Moves the master to C2, whose single dossier is read at that moment.
    maitre->Next();
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->FieldByName(QStringLiteral("DOS_LIB"))->AsString(), QStringLiteral("Autre"));
    executer(QStringLiteral("INSERT INTO T_DOSSIER VALUES ('D8', 1, 'C1', 'Ailleurs')"));
    maitre->First();
    EXPECT_EQ(detail->RecordCount(), 2); // C1's rows were in memory: not read again

    // A new detail row takes the master's value.
    detail->Append();
    EXPECT_EQ(detail->FieldByName(QStringLiteral("CLI_CODE"))->AsString(), QStringLiteral("C1"));
    detail->FieldByName(QStringLiteral("DOS_CODE"))->SetAsString(QStringLiteral("D3"));
    detail->FieldByName(QStringLiteral("DOS_NUM"))->SetAsInteger(1);
    detail->Post();
    EXPECT_EQ(detail->RecordCount(), 3);
    EXPECT_EQ(detail->FieldByName(QStringLiteral("DOS_CODE"))->AsString(), QStringLiteral("D3"));
    // The store has four rows for C1, memory three: D8 was inserted behind the table's back after
    // C1's rows had been read.
    EXPECT_EQ(compter(QStringLiteral("T_DOSSIER"), QStringLiteral("CLI_CODE='C1'")), 4);

    // Detail reading switched off: the master's move only filters.
    detail->DesactiverChargementDetail = true;
    executer(QStringLiteral("INSERT INTO CLIENT VALUES ('C3', 'Trois', NULL, TRUE)"));
    executer(QStringLiteral("INSERT INTO T_DOSSIER VALUES ('D4', 1, 'C3', '')"));
    // The master was loaded before C3 existed and has to read its rows again before it can move
    // there.
    maitre->Refresh();
    ASSERT_TRUE(maitre->Locate(QStringLiteral("CLI_CODE"), QStringLiteral("C3")));
    // The store does hold D4 for C3, but with detail reading off nothing fetches it, and the
    // filter finds no match in memory.
    EXPECT_EQ(detail->RecordCount(), 0);
    EXPECT_THROW(detail->SetModeChargement(mcRecherche), TZuvDALException);
}
