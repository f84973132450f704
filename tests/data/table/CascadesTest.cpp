/*
 * Checks how a delete or a key change on a parent row spreads to its child tables through the
 * integrity definition, and what happens when a statement fails or no definition is set. The
 * fixture fills the store, installs the definition, then empties the journal. Tests act through an
 * open table or directly on a node of the definition, then read the rows back through the store's
 * own connection. The journal of statements exists only on the recording engine, so tests run on
 * both engines compare it under a check of moteur.
 */
#include "tests/data/table/BaseTest.h"

using test::BaseTest;
using test::TMoteur;

namespace {

// Seed rows shared by the tests: C1 and C2 each own one dossier, one piece and one line, and three
// transfers cross them. The apostrophe in D'A makes each statement carrying that key depend on
// correct quoting.
class Cascades : public BaseTest {
protected:
    void SetUp() override {
        BaseTest::SetUp();
        executer(QStringLiteral("INSERT INTO CLIENT VALUES ('C1', 'Un', NULL, TRUE)"));
        executer(QStringLiteral("INSERT INTO CLIENT VALUES ('C2', 'Deux', NULL, TRUE)"));
        executer(QStringLiteral("INSERT INTO T_DOSSIER VALUES ('D''A', 1, 'C1', 'Premier')"));
        executer(QStringLiteral("INSERT INTO T_DOSSIER VALUES ('D''A', 2, 'C2', 'Autre client')"));
        // PIE_ID is a counter and is not given here; the LIGNE rows below point to pieces 1 and 2,
        // so these two inserts must stay first and in this order.
        executer(QStringLiteral("INSERT INTO PIECE (DOS_CODE, DOS_NUM, PIE_LIB) VALUES ('D''A', 1, 'P1')"));
        executer(QStringLiteral("INSERT INTO PIECE (DOS_CODE, DOS_NUM, PIE_LIB) VALUES ('D''A', 2, 'P2')"));
        executer(QStringLiteral("INSERT INTO LIGNE VALUES (1, 1, 10.5)"));
        executer(QStringLiteral("INSERT INTO LIGNE VALUES (2, 2, 3)"));
        executer(QStringLiteral("INSERT INTO TRANSFERT VALUES (1, 'C1', 'C2')"));
        executer(QStringLiteral("INSERT INTO TRANSFERT VALUES (2, 'C2', 'C1')"));
        executer(QStringLiteral("INSERT INTO TRANSFERT VALUES (3, 'C2', 'C2')"));
        InstallerIntegrite();
        viderJournal();
    }
    // Dereferences the definition unchecked: call it only while the base is open, since
    // RelationsIntegrites() is null after Close().
    TTableIntegrite& noeud(const char* nom) {
        return *base.RelationsIntegrites()->Noeud(QString::fromLatin1(nom));
    }

    // Every row of the tables, to compare states.
    QString etat() {
        // Rows come in the store's own order and NULL prints like an empty string, so two states
        // compare equal only if the row order is also unchanged.
        QString r;
        for (const char* t : {"CLIENT", "T_DOSSIER", "PIECE", "LIGNE", "TRANSFERT"}) {
            const TJetResultat res = store->requete(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
            for (const QVariantList& l : res.lignes) {
                QStringList v;
                for (const QVariant& x : l)
                    v << x.toString();
                r += QLatin1String(t) + u':' + v.join(u'|') + u'\n';
            }
        }
        return r;
    }
};

using CascadesP = test::SurChaqueMoteur<Cascades>;

} // namespace

INSTANTIATE_TEST_SUITE_P(Table, CascadesP, ::testing::Values(TMoteur::Enregistreur, TMoteur::Jet),
                         test::NomMoteur);

TEST_F(Cascades, DefinitionSurUneBaseOuverteSeulement) {
    TZuvDataBase fermee;
    // Braces are needed: with parentheses the statement would declare a variable named fermee
    // instead of building a definition on the closed base.
    EXPECT_THROW(TIntegritesBase{fermee}, TZuvDALException);
    EXPECT_EQ(noeud("T_DOSSIER").IndexTable(), QStringLiteral("DOS_CODE;DOS_NUM"));
    EXPECT_EQ(noeud("T_DOSSIER").TypeChamps(), (std::vector<TFieldType>{ftString, ftInteger}));
    EXPECT_EQ(noeud("TRANSFERT__2").NomTable(), QStringLiteral("TRANSFERT"));
    // PIECE is already in the definition, and a different letter case does not make it a new name.
    EXPECT_THROW(base.RelationsIntegrites()->AjouterRelation(QStringLiteral("piece"), {}), TZuvDALException);
    base.Close();
    EXPECT_EQ(base.RelationsIntegrites(), nullptr);
}

TEST_P(CascadesP, SuppressionDescendNiveauParNiveauEtFinitParLaLigne) {
    auto t = table(QStringLiteral("CLIENT"), mcComplet);
    t->Open();
    ASSERT_TRUE(t->FindKey({QStringLiteral("C1")}));
    // Opening and searching may send statements too; clearing here leaves the deletion alone in
    // the journal.
    viderJournal();
    t->Delete();
    if (moteur) {
        // Child keys are read on the way down, while the rows holding them still exist: C1 gives
        // dossier D'A/1, which gives piece 1. Deletes then run from the deepest table up to
        // CLIENT. LIGNE and TRANSFERT have no children, so no SELECT precedes their deletes. The
        // whole run sits between DEBUT and FIN.
        EXPECT_EQ(moteur->journal,
                  (QStringList{
                      QStringLiteral("DEBUT"),
                      QStringLiteral("SELECT DOS_CODE,DOS_NUM FROM T_DOSSIER WHERE (CLI_CODE='C1')"),
                      QStringLiteral("SELECT PIE_ID FROM PIECE WHERE (DOS_CODE='D''A' AND DOS_NUM=1)"),
                      QStringLiteral("DELETE * FROM LIGNE WHERE (PIE_ID=1)"),
                      QStringLiteral("DELETE * FROM PIECE WHERE (DOS_CODE='D''A' AND DOS_NUM=1)"),
                      QStringLiteral("DELETE * FROM T_DOSSIER WHERE (CLI_CODE='C1')"),
                      QStringLiteral("DELETE * FROM TRANSFERT WHERE (CLI_SOURCE='C1')"),
                      QStringLiteral("DELETE * FROM TRANSFERT WHERE (CLI_DEST='C1')"),
                      QStringLiteral("DELETE * FROM CLIENT WHERE (CLI_CODE='C1')"), QStringLiteral("FIN")}));
    }
    EXPECT_EQ(compter(QStringLiteral("CLIENT")), 1);
    EXPECT_EQ(compter(QStringLiteral("T_DOSSIER")), 1);
    EXPECT_EQ(compter(QStringLiteral("PIECE")), 1);
    EXPECT_EQ(compter(QStringLiteral("LIGNE")), 1);
    EXPECT_EQ(compter(QStringLiteral("TRANSFERT")), 1); // both links of C1 gone, C2->C2 stays
    EXPECT_EQ(t->RecordCount(), 1);
}

TEST_P(CascadesP, LesNiveauxIntermediairesPassentParLotsDe200) {
    // Numbers 3 to 452 add 450 dossiers to C2, each with one piece.
    for (int i = 3; i <= 452; ++i) {
        executer(QStringLiteral("INSERT INTO T_DOSSIER VALUES ('M', %1, 'C2', '')").arg(i));
        executer(
            QStringLiteral("INSERT INTO PIECE (DOS_CODE, DOS_NUM, PIE_LIB) VALUES ('M', %1, '')").arg(i));
    }
    viderJournal();
    noeud("CLIENT").Supprimer({QStringLiteral("C2")}, nullptr);
    EXPECT_EQ(compter(QStringLiteral("PIECE")), 1);
    EXPECT_EQ(compter(QStringLiteral("T_DOSSIER")), 1);
    if (!moteur)
        return;
    const QStringList pieces = moteur->requetes(QStringLiteral("DELETE * FROM PIECE"));
    ASSERT_EQ(pieces.size(), 3);
    // A batch of n keys is joined by n-1 OR, hence the +1.
    EXPECT_EQ(pieces[0].count(QStringLiteral(" OR ")) + 1, 200);
    EXPECT_EQ(pieces[1].count(QStringLiteral(" OR ")) + 1, 200);
    EXPECT_EQ(pieces[2].count(QStringLiteral(" OR ")) + 1, 51); // 450 + the dossier D'A/2
    const qsizetype dernierePiece = moteur->journal.indexOf(pieces[2]);
    // A missing T_DOSSIER statement gives index -1, which fails this comparison as well.
    EXPECT_LT(dernierePiece,
              moteur->journal.indexOf(QStringLiteral("DELETE * FROM T_DOSSIER WHERE (CLI_CODE='C2')")));
    EXPECT_EQ(moteur->journal.last(), QStringLiteral("DELETE * FROM CLIENT WHERE (CLI_CODE='C2')"));
}

TEST_P(CascadesP, ModificationDeCleAtteintLesEnfantsDirectsSeulement) {
    // A composite key travels as one string with its parts joined by £¤: D'A£¤1 becomes
    // DOS_CODE='D''A' AND DOS_NUM=1. Called directly on the node, the change opens no transaction
    // of its own, so the journal holds just the two updates, parent first.
    noeud("T_DOSSIER").Modifier(QStringLiteral("D'A£¤1"), QStringLiteral("D'B£¤7"), nullptr);
    if (moteur) {
        EXPECT_EQ(
            moteur->journal,
            (QStringList{
                QStringLiteral(
                    "UPDATE T_DOSSIER SET DOS_CODE='D''B', DOS_NUM=7 WHERE (DOS_CODE='D''A' AND DOS_NUM=1)"),
                QStringLiteral(
                    "UPDATE PIECE SET DOS_CODE='D''B', DOS_NUM=7 WHERE (DOS_CODE='D''A' AND DOS_NUM=1)")}));
    }
    EXPECT_EQ(compter(QStringLiteral("PIECE"), QStringLiteral("DOS_CODE='D''B' AND DOS_NUM=7")), 1);
    // LIGNE refers to PIE_ID, which the new dossier key leaves alone, so the cascade has no reason
    // to go further down.
    EXPECT_EQ(compter(QStringLiteral("LIGNE"), QStringLiteral("PIE_ID=1")), 1);

    const QString avant = etat();
    noeud("T_DOSSIER").Modifier(QStringLiteral("D'B£¤7"), QStringLiteral("D'B£¤7"), nullptr);
    EXPECT_EQ(etat(), avant);
    try {
        // One value for a key of two columns is refused.
        noeud("T_DOSSIER").Modifier(QStringLiteral("D'B£¤7"), QStringLiteral("D'C"), nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Modification impossible : le nombre de données diffèrent"));
    }
}

TEST_P(CascadesP, ValeursDeCleNeChangentJamaisLaRequete) {
    const QString hostile = QStringLiteral("1 OR 1=1");
    // LIG_ID is an integer column, so text that is not a number must raise an error instead of
    // reaching the WHERE clause.
    EXPECT_THROW(noeud("LIGNE").Supprimer({hostile}, nullptr), TZuvDALException);
    EXPECT_THROW(noeud("LIGNE").Modifier(QStringLiteral("1"), hostile, nullptr), TZuvDALException);
    EXPECT_EQ(compter(QStringLiteral("LIGNE")), 2);
    // In a text column the same kind of value is legal; quoted as a single literal it matches no
    // client, and nothing is deleted.
    noeud("CLIENT").Supprimer({QStringLiteral("x' OR 'a'='a")}, nullptr);
    EXPECT_EQ(compter(QStringLiteral("CLIENT")), 2);
    EXPECT_EQ(compter(QStringLiteral("TRANSFERT")), 3);
}

TEST_F(Cascades, EchecAuMilieuAnnuleToutLeBloc) {
    const QString avant = etat();
    // The failure comes after the deletes on LIGNE and PIECE have run, so an unchanged state
    // proves that they were rolled back.
    moteur->erreurs[QStringLiteral("DELETE * FROM T_DOSSIER")] = QStringLiteral("disque plein");
    auto t = table(QStringLiteral("CLIENT"), mcComplet);
    t->Open();
    ASSERT_TRUE(t->FindKey({QStringLiteral("C1")}));
    EXPECT_THROW(t->Delete(), TZuvDALException);
    EXPECT_EQ(moteur->journal.last(), QStringLiteral("ANNULER"));
    EXPECT_EQ(etat(), avant);
    // The open table must keep its row for C1 too, not just the store.
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_FALSE(moteur->BlocTransactionnelActif());
}

// The store may hold the same relations with its own cascades: both apply without conflict, and
// a cascade run again changes nothing more.
TEST_F(Cascades, RelationsDuMagasinEtCascadesDeLaCoucheSAccordent) {
    // Plays the store's own cascade from CLIENT to T_DOSSIER. Both tables name the column
    // CLI_CODE, so the condition or the SET clause can be reused as it stands. It writes through
    // the store connection, which keeps these statements out of the engine's journal and hook.
    moteur->apresRequete = [&](const QString& r) {
        static const QString sup = QStringLiteral("DELETE * FROM CLIENT WHERE "),
                             maj = QStringLiteral("UPDATE CLIENT SET CLI_CODE=");
        if (r.startsWith(sup)) {
            const QString cond = r.mid(sup.size());
            store->executer(QStringLiteral("DELETE * FROM T_DOSSIER WHERE ") + cond);
        } else if (r.startsWith(maj)) {
            QString enfant = r;
            store->executer(
                enfant.replace(QStringLiteral("UPDATE CLIENT"), QStringLiteral("UPDATE T_DOSSIER")));
        }
    };
    auto t = table(QStringLiteral("CLIENT"), mcComplet);
    t->Open();
    ASSERT_TRUE(t->FindKey({QStringLiteral("C1")}));
    t->Edit();
    t->FieldByName(QStringLiteral("CLI_CODE"))->SetAsString(QStringLiteral("C9"));
    t->FieldByName(QStringLiteral("CLI_NOM"))->SetAsString(QStringLiteral("Neuf"));
    t->Post();
    EXPECT_EQ(valeur(QStringLiteral("SELECT CLI_CODE FROM T_DOSSIER WHERE DOS_NUM=1")).toString(),
              QStringLiteral("C9"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT CLI_NOM FROM CLIENT WHERE CLI_CODE='C9'")).toString(),
              QStringLiteral("Neuf"));
    // Transfers 1 and 2 each name C1 once, on opposite sides, so both links must have followed the
    // key.
    EXPECT_EQ(compter(QStringLiteral("TRANSFERT"), QStringLiteral("CLI_SOURCE='C9' OR CLI_DEST='C9'")), 2);
    const QString apresModification = etat();
    // No row holds C1 any more, so the second run finds nothing to change.
    noeud("CLIENT").Modifier(QStringLiteral("C1"), QStringLiteral("C9"), nullptr);
    EXPECT_EQ(etat(), apresModification);

    t->Delete();
    const QString apresSuppression = etat();
    EXPECT_EQ(compter(QStringLiteral("T_DOSSIER"), QStringLiteral("CLI_CODE='C9'")), 0);
    EXPECT_EQ(compter(QStringLiteral("PIECE")), 1);
    noeud("CLIENT").Supprimer({QStringLiteral("C9")}, nullptr);
    EXPECT_EQ(etat(), apresSuppression);
}

TEST_P(CascadesP, SansDefinitionLeMoteurSupprimeEtModifieSeul) {
    // Without a definition the table sends single-row statements of its own and PIECE is left
    // untouched.
    base.SetRelationsIntegrites(nullptr);
    auto t = table(QStringLiteral("T_DOSSIER"), mcComplet);
    t->Open();
    ASSERT_TRUE(t->FindKey({QStringLiteral("D'A"), 1}));
    viderJournal();
    t->EditAsync();
    t->FieldByName(QStringLiteral("DOS_NUM"))->SetAsInteger(5);
    t->Post();
    t->Delete();
    if (moteur) {
        // The delete looks for DOS_NUM = 5: after Post the row is identified by its new key, not
        // by the one it was found with.
        EXPECT_EQ(
            moteur->journal,
            (QStringList{
                QStringLiteral(
                    "uPDATE [T_DOSSIER] SET [DOS_NUM] = 5 WHERE [DOS_CODE] = 'D''A' AND [DOS_NUM] = 1"),
                QStringLiteral("dELETE FROM [T_DOSSIER] WHERE [DOS_CODE] = 'D''A' AND [DOS_NUM] = 5")}));
    }
    EXPECT_EQ(compter(QStringLiteral("PIECE")), 2);
    EXPECT_EQ(compter(QStringLiteral("T_DOSSIER"), QStringLiteral("DOS_NUM=5 OR DOS_NUM=1")), 0);
}

TEST_P(CascadesP, LesTablesToucheesQuittentLeCache) {
    auto dossiers = table(QStringLiteral("T_DOSSIER"), mcPartiel);
    // Opening then closing the table leaves its index in the base's cache, the starting point this
    // test needs.
    dossiers->Open();
    dossiers->Close();
    ASSERT_TRUE(base.TableIndexEnCache(QStringLiteral("T_DOSSIER")));
    auto clients = table(QStringLiteral("CLIENT"), mcComplet);
    clients->Open();
    ASSERT_TRUE(clients->FindKey({QStringLiteral("C1")}));
    clients->Delete();
    // The cascade removed D'A/1 behind the cached index; kept, that index could still list the row
    // when the table is opened again.
    EXPECT_FALSE(base.TableIndexEnCache(QStringLiteral("T_DOSSIER")));
    dossiers->Open();
    EXPECT_EQ(dossiers->RecordCount(), 1);
}
