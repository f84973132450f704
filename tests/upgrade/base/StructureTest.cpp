// The structure and data routines of the step base on a Jet base: the widening of a code column
// done the way the firm-code steps do it, run twice.
#include "FixtureBase.h"

using namespace test_etapes;

namespace {

// Widens CAB_CODE in three tables: relations and keys off, the column renamed and made again,
// its values copied back, keys and the relation on again.
void elargirCodeCabinet(TExecuterDB& e) {
    const QString dcs = QStringLiteral("DOSSIER_COLLABORATEUR_SECURITE");
    e.ControleSecu();
    e.SupprimerRelations(QStringLiteral("CABINET"), QStringLiteral("DOSSIER"));
    e.SupprimerIndex(QStringLiteral("CABINET"), QStringLiteral("PrimaryKey"));
    e.SupprimerIndex(QStringLiteral("CABINET"), QStringLiteral("CODE_CAB"));
    e.SupprimerIndex(QStringLiteral("DOSSIER"), QStringLiteral("PrimaryKey"));
    for (const QString& t : {QStringLiteral("CABINET"), QStringLiteral("DOSSIER"), dcs})
        e.RenommerChamp(t, QStringLiteral("CAB_CODE"), QStringLiteral("CAB_CODE_1"));
    e.AjouterChamp(QStringLiteral("CABINET"), QStringLiteral("CAB_CODE"), 10,
                   TExecuterDB::PasDeValeurParDefaut, false, false);
    e.AjouterChamp(QStringLiteral("DOSSIER"), QStringLiteral("CAB_CODE"), 10,
                   TExecuterDB::PasDeValeurParDefaut, false, false);
    e.AjouterChamp(dcs, QStringLiteral("CAB_CODE"), 10, QStringLiteral("1"), false, true);
    // Already there: nothing changes, neither its size nor its rules.
    e.AjouterChamp(QStringLiteral("CABINET"), QStringLiteral("CAB_RS"), 10, QStringLiteral("1"), false, true);
    for (const QString& t : {QStringLiteral("CABINET"), QStringLiteral("DOSSIER"), dcs})
        e.RemplacerNull(t, QStringLiteral("CAB_CODE_1"), QStringLiteral("CAB_CODE"));
    e.AjouterIndex(QStringLiteral("CABINET"), QStringLiteral("PrimaryKey"), QStringLiteral("CAB_CODE"), true);
    e.AjouterIndex(QStringLiteral("CABINET"), QStringLiteral("CODE_CAB"), QStringLiteral("CAB_CODE"), false);
    e.AjouterIndex(QStringLiteral("DOSSIER"), QStringLiteral("PrimaryKey"),
                   QStringLiteral("CAB_CODE,DOS_CODE"), true);
    e.AjouterIndex(dcs, QStringLiteral("CAB_CODE"), QStringLiteral("CAB_CODE"), false);
    e.AjouterRelation(QStringLiteral("CABINETDOSSIER"), QStringLiteral("CABINET"), QStringLiteral("DOSSIER"),
                      QStringLiteral("CAB_CODE"), QStringLiteral("CAB_CODE"));
    // Missing tables: silently nothing.
    e.AjouterChamp(QStringLiteral("ABSENTE"), QStringLiteral("X"), 5, QString(), true, false);
    e.AjouterIndex(QStringLiteral("ABSENTE"), QStringLiteral("X"), QStringLiteral("X"), false);
    e.AjouterRelation(QStringLiteral("R"), QStringLiteral("CABINET"), QStringLiteral("ABSENTE"),
                      QStringLiteral("A"), QStringLiteral("B"));
    e.RemplacerNull(QStringLiteral("ABSENTE"), QStringLiteral("1"), QStringLiteral("X"));
}

TChampDAO champ(const TTableDefDAO& t, const QString& nom) {
    const int i = TExecuterDB::IndexChamp(t, nom);
    return i < 0 ? TChampDAO{} : t.Fields().at(i);
}

} // namespace

TEST_F(FixtureBase, ElargissementDUnCodeDeuxFois) {
    for (int passage = 1; passage <= 2; ++passage) {
        SCOPED_TRACE(passage);
        executer([](TEtapeCorps& e) { elargirCodeCabinet(e); });

        TDatabaseDAO db(base, QString());
        const TTableDefDAO cabinet = db.TableDef(QStringLiteral("CABINET"));
        const TTableDefDAO dossierT = db.TableDef(QStringLiteral("DOSSIER"));
        const TTableDefDAO dcs = db.TableDef(QStringLiteral("DOSSIER_COLLABORATEUR_SECURITE"));
        struct Cas {
            const TTableDefDAO* table;
            QString champ;
            int taille;
            QString defaut;
            bool requis, videAutorise;
        };
        // The default marker leaves none; "1" is set; a field already there keeps what it had.
        const QList<Cas> cas = {
            {&cabinet, QStringLiteral("CAB_CODE"), 10, QString(), true, false}, // required as primary key
            {&dossierT, QStringLiteral("CAB_CODE"), 10, QString(), true, false},
            {&dcs, QStringLiteral("CAB_CODE"), 10, QStringLiteral("1"), true, false},
            {&cabinet, QStringLiteral("CAB_RS"), 50, QString(), false, true},
            {&cabinet, QStringLiteral("CAB_CODE_1"), 4, QString(), false, true},
        };
        for (const Cas& c : cas) {
            SCOPED_TRACE(QString(c.table->Name() + u'.' + c.champ).toStdString());
            const TChampDAO f = champ(*c.table, c.champ);
            EXPECT_EQ(f.Name, c.champ);
            EXPECT_EQ(f.Type, TTypeJet::Texte);
            EXPECT_EQ(f.Size, c.taille);
            EXPECT_EQ(f.DefaultValue, c.defaut);
            EXPECT_EQ(f.Required, c.requis);
            EXPECT_EQ(f.AllowZeroLength, c.videAutorise);
        }
        const TIndexDAO cle =
            dossierT.Indexes().at(TExecuterDB::IndexIndex(dossierT, QStringLiteral("PrimaryKey")));
        EXPECT_TRUE(cle.Primary);
        ASSERT_EQ(cle.Fields.size(), 2);
        EXPECT_EQ(cle.Fields[0].Name, QStringLiteral("CAB_CODE"));
        EXPECT_EQ(cle.Fields[1].Name, QStringLiteral("DOS_CODE"));
        EXPECT_GE(TExecuterDB::IndexIndex(cabinet, QStringLiteral("CODE_CAB")), 0);
        EXPECT_FALSE(
            cabinet.Indexes().at(TExecuterDB::IndexIndex(cabinet, QStringLiteral("CODE_CAB"))).Primary);

        // Both relations from CABINET to DOSSIER went, the new one cascades; the other way stays.
        QStringList relations;
        for (const TRelationDAO& r : db.Relations())
            relations << r.Name + u':' + r.Table + u'>' + r.ForeignTable + u':' +
                             QString::number(r.Attributes) + u':' + r.Fields.value(0).Name + u'=' +
                             r.Fields.value(0).ForeignName;
        EXPECT_EQ(relations,
                  QStringList(
                      {QStringLiteral("CABINETDOSSIER:CABINET>DOSSIER:4352:CAB_CODE=CAB_CODE"),
                       QStringLiteral(
                           "DOSSIERCABINET:DOSSIER>CABINET:2:CAB_CODE_1=CAB_CODE_1")})) // follows the rename
            << relations.join(u' ').toStdString();
        db.Close();

        // Every row got its old code back, the rights rows too (not the default "1").
        EXPECT_EQ(
            lignes(base,
                   QStringLiteral("SELECT CAB_CODE, CAB_CODE_1 FROM DOSSIER ORDER BY CAB_CODE, DOS_CODE")),
            QStringList({QStringLiteral("C1|C1"), QStringLiteral("C22|C22"), QStringLiteral("C22|C22")}));
        EXPECT_EQ(lignes(base, QStringLiteral(
                                   "SELECT CAB_CODE FROM DOSSIER_COLLABORATEUR_SECURITE ORDER BY DOS_CODE")),
                  QStringList({QStringLiteral("C1"), QStringLiteral("C22")}));
        EXPECT_EQ(lignes(base, QStringLiteral("SELECT SOMME FROM CONTROLESECU")),
                  QStringList{QStringLiteral("123456789")});
    }
    // The new rules hold: a rights row gets the default, a dossier needs its firm, a longer code
    // fits, a firm's new code reaches its dossiers.
    TJetStore s(base);
    s.executer(QStringLiteral(
        "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, DOS_CODE) VALUES (\"X\", \"9\")"));
    EXPECT_EQ(lignes(base, QStringLiteral(
                               "SELECT CAB_CODE FROM DOSSIER_COLLABORATEUR_SECURITE WHERE COL_CODE = \"X\"")),
              QStringList{QStringLiteral("1")});
    EXPECT_THROW(s.executer(QStringLiteral(
                     "INSERT INTO DOSSIER (CAB_CODE, CAB_CODE_1, DOS_CODE) VALUES (\"ZZ\", \"Z\", \"1\")")),
                 EJetStore);
    s.executer(QStringLiteral("UPDATE CABINET SET CAB_CODE = \"CABINET_10\" WHERE CAB_CODE = \"C22\""));
    EXPECT_EQ(lignes(base, QStringLiteral("SELECT COUNT(*) FROM DOSSIER WHERE CAB_CODE = \"CABINET_10\"")),
              QStringList{QStringLiteral("2")});
}

// Statements sent through the step's DAO database read "= NULL" as a null test, as the engine's
// script lines do; a null replaced by a literal.
TEST_F(FixtureBase, RemplacerNullAtteintChaqueLigneNulle) {
    {
        TJetStore s(base);
        s.executer(QStringLiteral("UPDATE CABINET SET CAB_RS = NULL WHERE CAB_CODE = \"C1\""));
        s.executer(QStringLiteral("INSERT INTO CABINET (CAB_CODE) VALUES (\"C3\")"));
    }
    executer([](TEtapeCorps& e) {
        e.RemplacerNull(QStringLiteral("CABINET"), QStringLiteral("\"sans nom\""), QStringLiteral("CAB_RS"));
    });
    EXPECT_EQ(
        lignes(base, QStringLiteral("SELECT CAB_RS FROM CABINET ORDER BY CAB_CODE")),
        QStringList({QStringLiteral("sans nom"), QStringLiteral("Second"), QStringLiteral("sans nom")}));
}

// Lookups by name, whatever the case; -1 for what is not there.
TEST_F(FixtureBase, Recherches) {
    executer([](TEtapeCorps& e) {
        const int table = e.IndexTable(QStringLiteral("dossier"));
        ASSERT_GE(table, 0);
        EXPECT_EQ(e.DB->DAO().TableDefs().at(table), QStringLiteral("DOSSIER"));
        EXPECT_EQ(e.IndexTable(QStringLiteral("ABSENTE")), -1);
        EXPECT_TRUE(e.TableExiste(QStringLiteral("Controlesecu")));
        EXPECT_GE(e.IndexRelation(QStringLiteral("cabinetdossier2")), 0);
        EXPECT_EQ(e.IndexRelation(QStringLiteral("ABSENTE")), -1);
        const TTableDefDAO t = e.DB->DAO().TableDef(QStringLiteral("CABINET"));
        EXPECT_EQ(TExecuterDB::IndexChamp(t, QStringLiteral("cab_rs")), 1);
        EXPECT_EQ(t.Indexes().at(TExecuterDB::IndexIndex(t, QStringLiteral("primarykey"))).Name,
                  QStringLiteral("PrimaryKey"));
        EXPECT_EQ(TExecuterDB::IndexIndex(t, QStringLiteral("ABSENT")), -1);
        // A closed database is an error, never a silent success, for what was read from it too.
        TTableDefDAO lue = e.DB->DAO().TableDef(QStringLiteral("CABINET"));
        TRecordsetDAO r = e.DB->DAO().OpenRecordset(QStringLiteral("SELECT CAB_CODE FROM CABINET"));
        e.DB->DAO().Close();
        EXPECT_THROW(e.IndexTable(QStringLiteral("CABINET")), Exception);
        EXPECT_THROW(lue.RefreshFields(), EJetStore);
        EXPECT_THROW(r.FindFirst(QStringLiteral("CAB_CODE = \"C1\"")), EJetStore);
        e.DB = nullptr;
        EXPECT_THROW(
            e.AjouterChamp(QStringLiteral("CABINET"), QStringLiteral("Y"), 1, QString(), true, false),
            EGestion);
    });
}

// The record sets of the DAO face: moves, fields by name and position, FindFirst on a Jet
// condition; and a protected base opened with the connect text.
TEST_F(FixtureBase, RecordsetsEtOuverture) {
    TJetStore::creer(dossier.fichier(QStringLiteral("A0001/P.MDB")), QStringLiteral("se;cret"))
        .executer(QStringLiteral("CREATE TABLE T (A TEXT(5))"));
    EXPECT_THROW(OpenDatabase(dossier.fichier(QStringLiteral("A0001/P.MDB"))), EJetStore);
    EXPECT_NO_THROW(OpenDatabase(dossier.fichier(QStringLiteral("A0001/P.MDB")),
                                 QStringLiteral("MS ACCESS;PWD=se;cret")));

    TDatabaseDAO db(base, QString());
    TRecordsetDAO r = db.OpenRecordset(
        QStringLiteral("SELECT CAB_CODE, DOS_CODE FROM DOSSIER ORDER BY CAB_CODE, DOS_CODE"));
    QStringList vus;
    for (r.MoveFirst(); !r.Eof(); r.MoveNext())
        vus << r.Fields(0).toString() + u'/' + r.Fields(QStringLiteral("dos_code")).toString();
    EXPECT_EQ(vus, QStringList(
                       {QStringLiteral("C1/0001"), QStringLiteral("C22/0001"), QStringLiteral("C22/0002")}));
    EXPECT_THROW(r.Fields(0), EJetStore);
    r.FindFirst(QStringLiteral("CAB_CODE = \"c22\" AND DOS_CODE = \"0002\""));
    EXPECT_FALSE(r.NoMatch());
    EXPECT_EQ(r.Fields(1).toString(), QStringLiteral("0002"));
    r.FindFirst(QStringLiteral("DOS_CODE = \"9999\""));
    EXPECT_TRUE(r.NoMatch());
    EXPECT_EQ(r.Fields(1).toString(), QStringLiteral("0002"));
}
