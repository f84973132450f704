/*
 * Opens TZuvTable on a CLIENT table of 120 rows in full, partial and search mode, and checks what
 * is read at open, what is read later and which errors come out. The fixture fills the store and
 * empties the journal, so a test sees only the statements it causes. The TEST_P cases run once per
 * engine and check statements only where moteur is set, while the TEST_F cases that script errors
 * or answers use moteur directly. Key caching, deferred opening, key searches and filters are
 * covered by what they leave in memory compared with the store.
 */
#include "tests/data/table/BaseTest.h"

using test::BaseTest;
using test::TMoteur;

namespace {

class Chargement : public BaseTest {
protected:
    void SetUp() override {
        BaseTest::SetUp();
        // Row 7 becomes 'C007', 'Nom 7', 'Note 7', TRUE; even numbers get FALSE. The code is
        // padded to three digits so that text order and numeric order agree, while the name is
        // not, which IndexAjouteSurIndexFieldNames depends on.
        for (int i = 1; i <= 120; ++i)
            executer(QStringLiteral("INSERT INTO CLIENT VALUES ('C%1', 'Nom %2', 'Note %2', %3)")
                         .arg(i, 3, 10, QChar(u'0'))
                         .arg(i)
                         .arg(i % 2 ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
        // Tests that expect an empty journal, or a given first statement, need the setup to leave
        // nothing in it.
        viderJournal();
    }
};

using ChargementP = test::SurChaqueMoteur<Chargement>;

} // namespace

// Each TEST_P below runs twice, once per engine, with NomMoteur supplying the test name suffix.
INSTANTIATE_TEST_SUITE_P(Table, ChargementP, ::testing::Values(TMoteur::Enregistreur, TMoteur::Jet),
                         test::NomMoteur);

TEST_P(ChargementP, OuvertureLitCeQueLeModeDemande) {
    // The expected statement is compared with journal.value(0), which gives an empty string when
    // nothing was sent, so the search mode case needs no branch of its own.
    const struct {
        TZuvModeChargement mode;
        const char* lectureOuverture; // statement read at open ("" for none)
        int lignesOuvertes;
    } cas[] = {{mcComplet, "sELECT CLI_CODE,CLI_NOM,CLI_NOTE,CLI_ACTIF FROM [CLIENT]", 120},
               {mcPartiel, "sELECT CLI_CODE FROM [CLIENT]", 120},
               {mcRecherche, "", 0}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.lectureOuverture);
        // The keys cached by an earlier pass would let the partial mode open without its key
        // statement, so the cache entry goes before each open.
        base.SupprimerTableIndexEnCache(QStringLiteral("CLIENT"));
        viderJournal();
        auto t = table(QStringLiteral("CLIENT"), c.mode);
        t->Open();
        // Loaded means that the opening read is over, even in search mode where it brings no row.
        // FastOpen is the case where an active table is not loaded yet.
        EXPECT_TRUE(t->TableChargee());
        if (moteur) {
            EXPECT_EQ(moteur->journal.value(0), QString::fromUtf8(c.lectureOuverture));
        }
        // The count has to be checked before FindKey, because in search mode a successful find
        // adds its row to memory.
        EXPECT_EQ(t->RecordCount(), c.lignesOuvertes);
        // Every mode finds a row by key with all its values.
        ASSERT_TRUE(t->FindKey({QStringLiteral("C042")}));
        EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_NOM"))->AsString(), QStringLiteral("Nom 42"));
        EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_NOTE"))->AsString(), QStringLiteral("Note 42"));
        // 42 is even, so SetUp stored FALSE.
        EXPECT_FALSE(t->FieldByName(QStringLiteral("CLI_ACTIF"))->AsBoolean());
    }
}

TEST_P(ChargementP, PartielLitLesAutresChampsParLotsAPartirDuCurseur) {
    // With 50 rows per fetch, 120 rows take three fetches of 50, 50 and 20 keys.
    base.Moteur()->NbEnregLecture = 50;
    auto t = table(QStringLiteral("CLIENT"), mcPartiel);
    t->Open();
    QStringList noms;
    // Opening read the keys only. Reading CLI_NOM on a row whose other fields are not loaded
    // fetches a batch starting at that row, so this loop triggers fetches at rows 1, 51 and 101.
    for (t->First(); !t->Eof(); t->Next())
        noms << t->FieldByName(QStringLiteral("CLI_NOM"))->AsString();
    ASSERT_EQ(noms.size(), 120);
    EXPECT_EQ(noms.value(0), QStringLiteral("Nom 1"));
    EXPECT_EQ(noms.value(119), QStringLiteral("Nom 120"));
    if (moteur) {
        ASSERT_EQ(moteur->lots.size(), 3);
        EXPECT_EQ(moteur->lots[0].size(), 50);
        EXPECT_EQ(moteur->lots[1].size(), 50);
        EXPECT_EQ(moteur->lots[2].size(), 20);
        // The key reaches the engine as text with a closing marker after the value, not as the
        // bare stored code.
        EXPECT_EQ(moteur->lots[0].first(), QStringLiteral("C001£¤"));
    }
    // The nearest key in memory; a grid reading rows in order from the end fetches backwards
    // from the row it reads.
    ASSERT_TRUE(t->FindNearest({QStringLiteral("C0505")}));
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_CODE"))->AsString(), QStringLiteral("C051"));
    // Going back over loaded rows reads nothing more.
    t->First();
    // The loop read only CLI_NOM, yet CLI_NOTE is in memory too: a batch brings the other fields
    // of its rows together.
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_NOTE"))->AsString(), QStringLiteral("Note 1"));
    if (moteur) {
        EXPECT_EQ(moteur->lots.size(), 3);
    }
}

TEST_F(Chargement, PartielRefuseUneLigneQueLeMoteurNAPasEteDemandee) {
    auto t = table(QStringLiteral("CLIENT"), mcPartiel);
    t->Open();
    // Only the answer is altered, not the store. The table has to compare the key it gets back
    // with the one it asked for, otherwise the values of one row would land on another.
    moteur->falsifierLot = [](TJetResultat& r) { r.lignes[0][0] = QStringLiteral("ZZZ"); };
    try {
        (void)t->FieldByName(QStringLiteral("CLI_NOM"))->AsString();
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Données incorrectes renvoyées par le moteur  !"));
    }
}

TEST_P(ChargementP, TablesLuesEnCompletEtTableSansCle) {
    executer(QStringLiteral("INSERT INTO VERSION VALUES (7)"));
    auto v = table(QStringLiteral("VERSION"), mcPartiel);
    v->Open();
    // Partial mode was requested, but the open switched this table to full mode, so the mode has
    // to be read again after Open rather than assumed.
    EXPECT_EQ(v->ModeChargement(), mcComplet);
    EXPECT_EQ(v->FieldByName(QStringLiteral("VER_NUM"))->AsInteger(), 7);

    auto j = table(QStringLiteral("T_JOURNAL"), mcPartiel);
    try {
        j->Open();
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Pas de clé primaire trouvée dans la table: \"T_JOURNAL\" !"));
    }
    // The refused open must leave the table closed and out of its filling state, since the same
    // object is opened again below.
    EXPECT_FALSE(j->Active());
    EXPECT_FALSE(j->EnAlimentation);
    // Filtered before opening: the whole table is read, and a table without key opens.
    j->SetFilter(QStringLiteral("JOU_TEXTE = 'x'"));
    j->SetFiltered(true);
    j->Open();
    EXPECT_EQ(j->ModeChargement(), mcComplet);
}

TEST_F(Chargement, ErreursDOuverture) {
    struct Cas {
        QString base, table, message;
    } cas[] = {
        {QString(), QStringLiteral("CLIENT"), QStringLiteral("Connexion manquante !")},
        {QStringLiteral("DB_TEST"), QString(),
         QStringLiteral("La propriété \"TableName\" n'a pas été renseignée !")},
        {QStringLiteral("DB_AUTRE"), QStringLiteral("CLIENT"),
         QStringLiteral("Base de données \"DB_AUTRE\" inconnue !")},
    };
    for (const Cas& c : cas) {
        // The table is built by hand rather than with the fixture's helper, so that the database
        // name can be empty or unknown.
        TZuvTable t;
        t.SetDatabaseName(c.base);
        t.SetTableName(c.table);
        try {
            t.Open();
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // The internal operation mark has to be released on the error path as well.
        EXPECT_FALSE(t.OperationInterneEnCours());
    }
}

TEST_F(Chargement, EchecDeLectureLaisseLaTableFermeeEtPropre) {
    // The text matches any statement reading from CLIENT, so the key read made by Open fails.
    moteur->erreurs[QStringLiteral("FROM [CLIENT]")] = QStringLiteral("réseau coupé");
    auto t = table(QStringLiteral("CLIENT"), mcPartiel);
    EXPECT_THROW(t->Open(), TZuvDALException);
    EXPECT_FALSE(t->Active());
    EXPECT_FALSE(t->EnAlimentation);
    EXPECT_FALSE(t->ControlsDisabled());
    EXPECT_FALSE(t->OperationInterneEnCours());
    // A failed key read must not leave an entry in the cache, or the next open would take its keys
    // from it.
    EXPECT_FALSE(base.TableIndexEnCache(QStringLiteral("CLIENT")));
    moteur->erreurs.clear();
    // The same object opens normally once the error is gone, which shows that the failure left no
    // state behind.
    t->Open();
    EXPECT_EQ(t->RecordCount(), 120);

    // A fetch of the other fields that fails reports the engine's error.
    moteur->erreurs[QStringLiteral("CLI_NOTE")] = QStringLiteral("réseau coupé");
    try {
        (void)t->FieldByName(QStringLiteral("CLI_NOM"))->AsString();
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("réseau coupé"));
    }
}

TEST_F(Chargement, TableTemporaireDUneFenetreAncree) {
    QObject fenetre;
    // The hook is static, hence shared by all tables, and it captures a local window. It is reset
    // at the end of the test so that later tests do not call it with a dead reference.
    TZuvTable::EstFenetreAncree = [&](QObject* p) { return p == &fenetre; };
    base.Close();
    base.SetDatabaseName(QStringLiteral("DB_TEMP"));
    base.SetNomFichierStruct(QStringLiteral("DB_TEST.STRUCT"));
    {
        // Only the first table is given the window; the second one opens the same way and must
        // stay out of the list.
        TZuvTable t(&fenetre), autre;
        for (TZuvTable* x : {&t, &autre}) {
            x->SetDatabaseName(QStringLiteral("DB_TEMP"));
            x->SetTableName(QStringLiteral("CLIENT"));
            x->Open();
        }
        EXPECT_EQ(TZuvTable::TablesAncrees(), QList<TZuvTable*>{&t});
        t.Close();
        // Closing the table does not take it off the docked tables: this call finds it and opens
        // it again.
        TZuvTable::OuvrirTablesAncrees();
        EXPECT_TRUE(t.Active());
    }
    // Both tables were destroyed with the block, and a destroyed table must leave the static list,
    // which would otherwise hold a dangling pointer.
    EXPECT_TRUE(TZuvTable::TablesAncrees().isEmpty());
    TZuvTable::EstFenetreAncree = nullptr;
}

TEST_P(ChargementP, RechercheCleEtIndex) {
    executer(QStringLiteral("INSERT INTO T_DOSSIER VALUES ('D1', 1, 'C001', 'Un')"));
    executer(QStringLiteral("INSERT INTO T_DOSSIER VALUES ('D1', 2, 'C001', 'Deux')"));
    auto t = table(QStringLiteral("T_DOSSIER"), mcComplet);
    t->Open();
    // One value on a two-field key: a search on the first field.
    ASSERT_TRUE(t->FindKey({QStringLiteral("D1")}));
    // Two rows share D1; the search lands on the first one in key order.
    EXPECT_EQ(t->FieldByName(QStringLiteral("DOS_NUM"))->AsInteger(), 1);
    ASSERT_TRUE(t->FindKey({QStringLiteral("D1"), 2}));
    EXPECT_EQ(t->FieldByName(QStringLiteral("DOS_LIB"))->AsString(), QStringLiteral("Deux"));
    try {
        // The key has two fields, so a third value is an error and not a failed search.
        t->FindKey({QStringLiteral("D1"), 2, 3});
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La recherche d'enregistrement contient trop de champs !"));
    }
    // The current row already matching a unique key: no move, only after-scroll.
    int defilements = 0;
    t->AfterScroll = [&](TMemDataSet*) { ++defilements; };
    EXPECT_TRUE(t->FindKey({QStringLiteral("D1"), 2}));
    EXPECT_EQ(defilements, 1);
    // Every key field is compared: the same first field does not keep the current row.
    ASSERT_TRUE(t->FindKey({QStringLiteral("D1"), 1}));
    EXPECT_EQ(t->FieldByName(QStringLiteral("DOS_LIB"))->AsString(), QStringLiteral("Un"));
    // The current row's key changed: its old key is no longer found, its new one is, in place.
    t->Edit();
    t->FieldByName(QStringLiteral("DOS_NUM"))->SetAsInteger(7);
    t->Post();
    // Row (D1, 1) became (D1, 7) in memory when it was posted, so the old key must be gone from
    // the index too.
    EXPECT_FALSE(t->FindKey({QStringLiteral("D1"), 1}));
    // The finds above also raised the event, so the count starts again from zero.
    defilements = 0;
    int avantDefilement = 0;
    t->BeforeScroll = [&](TMemDataSet*) { ++avantDefilement; };
    EXPECT_TRUE(t->FindKey({QStringLiteral("D1"), 7}));
    EXPECT_EQ(defilements, 1);
    // BeforeScroll stays silent because the cursor does not move; AfterScroll alone tells
    // listeners that the search ended.
    EXPECT_EQ(avantDefilement, 0);
    EXPECT_EQ(t->FieldByName(QStringLiteral("DOS_LIB"))->AsString(), QStringLiteral("Un"));
    EXPECT_FALSE(t->FindKey({QStringLiteral("D9"), 1}));
    // Added by someone else: found once the table is read again.
    executer(QStringLiteral("INSERT INTO T_DOSSIER VALUES ('D9', 1, 'C002', 'Neuf')"));
    // The second argument decides whether a miss may read the table again. With false the answer
    // comes from memory, which does not know D9 yet.
    EXPECT_FALSE(t->FindKey(QVariantList{QStringLiteral("D9"), 1}, false));
    EXPECT_TRUE(t->FindKey(QVariantList{QStringLiteral("D9"), 1}, true));
    EXPECT_EQ(t->FieldByName(QStringLiteral("DOS_LIB"))->AsString(), QStringLiteral("Neuf"));
    t->Close();
    // On a closed table a search throws, so that it cannot be mistaken for a key not found.
    EXPECT_THROW(t->FindKey({QStringLiteral("D1")}), TZuvDALException);
}

TEST_F(Chargement, IndexAjouteSurIndexFieldNames) {
    auto t = table(QStringLiteral("CLIENT"), mcComplet);
    // The name INDEX_ZUV is taken beforehand, so the index added for CLI_NOM has to get the
    // suffixed name INDEX_ZUV_1.
    t->IndexDefs.push_back({QStringLiteral("INDEX_ZUV"), QStringLiteral("CLI_ACTIF"), 0, {}});
    t->SetIndexFieldNames(QStringLiteral("CLI_NOM"));
    t->Open();
    const auto it = std::find_if(t->IndexDefs.begin(), t->IndexDefs.end(),
                                 [](const TIndexDef& d) { return d.Name == QStringLiteral("INDEX_ZUV_1"); });
    ASSERT_NE(it, t->IndexDefs.end());
    EXPECT_EQ(it->Fields, QStringLiteral("CLI_NOM"));
    t->First();
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_NOM"))->AsString(), QStringLiteral("Nom 1"));
    t->Next();
    // The index orders names as text: 'Nom 1' is followed by 'Nom 10', not by 'Nom 2'.
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_NOM"))->AsString(), QStringLiteral("Nom 10"));
}

TEST_P(ChargementP, ModeRechercheLitUneCleALaFois) {
    auto t = table(QStringLiteral("CLIENT"), mcRecherche);
    EXPECT_FALSE(t->SauvEnCache());
    t->Open();
    // Nothing is loaded in this mode, so moving through rows is refused until AutoriserModif is
    // set further down.
    try {
        t->Next();
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Opération non autorisée avec le mode de chargement \"Recherche\" !"));
    }
    ASSERT_TRUE(t->FindKey({QStringLiteral("C007")}));
    ASSERT_TRUE(t->FindKey({QStringLiteral("C008")}));
    // The store changes behind the table's back; still getting 'Nom 7' afterwards proves that the
    // row came from memory.
    executer(QStringLiteral("UPDATE CLIENT SET CLI_NOM='Changé' WHERE CLI_CODE='C007'"));
    ASSERT_TRUE(t->FindKey({QStringLiteral("C007")})); // in memory now: not read again
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_NOM"))->AsString(), QStringLiteral("Nom 7"));
    EXPECT_FALSE(t->FindKey({QStringLiteral("INCONNU")}));
    // C007 and C008 are held once each: finding C007 again adds nothing, and neither does the
    // unknown key.
    EXPECT_EQ(t->RecordCount(), 2);
    t->AutoriserModif = true;
    t->First();
    t->Next();
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_CODE"))->AsString(), QStringLiteral("C008"));
    // Search mode holds only the keys already looked up, so neither a key cache nor a master link
    // is accepted with it.
    EXPECT_THROW(t->SetSauvEnCache(true), TZuvDALException);
    TZuvTable maitre;
    EXPECT_THROW(t->SetMasterSource(&maitre), TZuvDALException);
}

TEST_P(ChargementP, CacheDesClesEntreDeuxOuvertures) {
    auto t = table(QStringLiteral("CLIENT"), mcPartiel);
    t->Open();
    EXPECT_TRUE(base.TableIndexEnCache(QStringLiteral("CLIENT")));
    t->Close();
    viderJournal();
    executer(QStringLiteral("DELETE * FROM CLIENT WHERE CLI_CODE='C001'")); // the keys come from the cache
    t->Open();
    if (moteur) {
        EXPECT_TRUE(moteur->requetes(QStringLiteral("sELECT CLI_CODE FROM")).isEmpty());
    }
    // The store now holds 119 rows, but the count follows the 120 cached keys, including the
    // deleted C001.
    EXPECT_EQ(t->RecordCount(), 120);
    ASSERT_TRUE(t->FindKey({QStringLiteral("C120")}));
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_NOM"))->AsString(), QStringLiteral("Nom 120"));

    // A DB_TEMP base never caches.
    t.reset();
    base.Close();
    base.SetDatabaseName(QStringLiteral("DB_TEMP"));
    base.SetNomFichierStruct(QStringLiteral("DB_TEST.STRUCT"));
    base.Open();
    TZuvTable temp;
    temp.SetDatabaseName(QStringLiteral("DB_TEMP"));
    temp.SetTableName(QStringLiteral("CLIENT"));
    temp.Open();
    EXPECT_FALSE(temp.SauvEnCache());
    EXPECT_FALSE(base.TableIndexEnCache(QStringLiteral("CLIENT")));
}

TEST_P(ChargementP, FastOpenDiffereLaLectureAuPremierAcces) {
    auto t = table(QStringLiteral("CLIENT"), mcPartiel);
    t->ReadOnly = true; // lifted while rows are read, kept afterwards
    t->FastOpen();
    EXPECT_TRUE(t->Active());
    // The table counts as active although no statement has been sent; the RecordCount call below
    // is the first access and triggers the read.
    EXPECT_FALSE(t->TableChargee());
    if (moteur) {
        EXPECT_TRUE(moteur->journal.isEmpty());
    }
    EXPECT_EQ(t->RecordCount(), 120);
    EXPECT_TRUE(t->TableChargee());
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_CODE"))->AsString(), QStringLiteral("C001"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_NOM"))->AsString(), QStringLiteral("Nom 1"));
    EXPECT_TRUE(t->ReadOnly);
    // Filling the rows needed the read-only state lifted; this shows that it applies again to the
    // user's edits.
    EXPECT_THROW(t->Edit(), std::exception);
}

// A row added before the first access joins the rows read then, once.
TEST_P(ChargementP, FastOpenLitLesLignesAvantUnAjout) {
    auto t = table(QStringLiteral("CLIENT"), mcPartiel);
    t->FastOpen();
    t->Append();
    t->FieldByName(QStringLiteral("CLI_CODE"))->SetAsString(QStringLiteral("C999"));
    t->FieldByName(QStringLiteral("CLI_NOM"))->SetAsString(QStringLiteral("Nouveau"));
    t->FieldByName(QStringLiteral("CLI_ACTIF"))->SetAsBoolean(true);
    t->Post();
    // 120 stored rows plus the new one. Had the rows been read after the Post, C999 would have
    // come back from the store as well and been counted twice.
    EXPECT_EQ(t->RecordCount(), 121);
    ASSERT_TRUE(t->FindKey({QStringLiteral("C001")}));
    ASSERT_TRUE(t->FindKey({QStringLiteral("C999")}));
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_NOM"))->AsString(), QStringLiteral("Nouveau"));
}

TEST_P(ChargementP, PartielFiltreOuRechercheHorsIndex) {
    auto t = table(QStringLiteral("CLIENT"), mcPartiel);
    t->Open();
    EXPECT_TRUE(t->Locate(QStringLiteral("CLI_CODE"), QStringLiteral("C005")));
    EXPECT_FALSE(t->Locate(QStringLiteral("CLI_CODE"), QStringLiteral("X")));
    try {
        // A partial table has only its keys in memory, so a search on another field throws instead
        // of answering false, which would wrongly mean that no row matches.
        t->Locate(QStringLiteral("CLI_NOM"), QStringLiteral("personne"));
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Recherche effectuée sur un champ qui n'est pas un index !"));
    }
    // Filtering an open partial table reads it whole first.
    t->SetFilter(QStringLiteral("CLI_NOM = 'Nom 7'"));
    t->SetFiltered(true);
    // The filter tests CLI_NOM, which is not in memory for each row in partial mode, so the table
    // changes to full mode and stays in it.
    EXPECT_EQ(t->ModeChargement(), mcComplet);
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->FieldByName(QStringLiteral("CLI_CODE"))->AsString(), QStringLiteral("C007"));
}
