// The SQLite engine on real SQLite base files, as the database component creates it for ".DB".
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "data/U_ZuvTable.h"
#include "data/sqlite/U_ZuvMoteurSQLite.h"
#include "platform/DateJour.h"
#include "tests/data/support/JeuxDeDonnees.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"
#include <QtCore/QDateTime>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {

using test::DataSetRequete;
using test::DataSetTable;

// A second connection to the file, as another program sees it.
class ConnexionBrute {
public:
    // Creates the file when it is absent, which the engine refuses to do, so this connection has
    // to be opened before the engine's.
    explicit ConnexionBrute(const QString& chemin) {
        sqlite3_open_v2(chemin.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        // Waits up to ten seconds for a lock held by the engine. Without it a write made at the
        // same moment would fail at once as busy.
        sqlite3_busy_timeout(db, 10000);
    }
    ~ConnexionBrute() { sqlite3_close(db); }
    // A fatal assertion here only leaves this helper: the calling test is marked as failed but
    // goes on.
    void executer(const char* sql) {
        char* erreur = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &erreur), SQLITE_OK)
            << sql << " : " << (erreur ? erreur : "");
        sqlite3_free(erreur);
    }
    // The rows of a query: columns joined by "|", rows by ",".
    QString lire(const QString& sql) {
        // A query that cannot be prepared gives an empty string, the same as a query without rows,
        // so the failure is reported separately.
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << " : " << sqlite3_errmsg(db);
            return {};
        }
        QStringList lignes;
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList valeurs;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                // SQLite returns a null pointer for an SQL NULL, shown as the word NULL to keep it
                // apart from an empty text. The bytes last only until the next step, hence the
                // immediate copy.
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                valeurs << (t ? QString::fromUtf8(t) : QStringLiteral("NULL"));
            }
            lignes << valeurs.join(u'|');
        }
        // A statement left open would keep its read lock on the file and make sqlite3_close refuse
        // to close the connection.
        sqlite3_finalize(s);
        return lignes.join(u',');
    }
    sqlite3* db = nullptr;
};

// Gives each test a new file seen from two sides: brute writes and reads it directly with SQLite,
// while base and moteur go through the code under test. Checking a write through brute proves that
// it reached the file and not just the engine's memory.
class MoteurSQLite : public ::testing::Test {
protected:
    // Runs once, before the first SetUp, because creating a database relies on what the data layer
    // registers.
    static void SetUpTestSuite() { EnregistrerCoucheDonnees(); }

    void SetUp() override {
        chemin = dossier.fichier(QStringLiteral("Base/C_GRCD.DB"));
        // Must come before CreerDataBase, as the engine expects an existing file.
        brute = std::make_unique<ConnexionBrute>(chemin);
        brute->executer("CREATE TABLE T_ECRITURE (A INTEGER, B VARCHAR(10), C TEXT)");
        brute->executer("CREATE TABLE T_RUBRIQUE (CODE VARCHAR(10), NUM INTEGER, LIB VARCHAR(40), ACTIF BIT, "
                        "D DATETIME, MT FLOAT, CONSTRAINT \"PK\" PRIMARY KEY(CODE, NUM))");
        // The rows are chosen for their edge cases: trailing blanks, a text made of one blank, a
        // NULL amount, and a date stored as the integer 0 instead of a text. R1 appears twice, so
        // CODE alone does not identify a record.
        brute->executer("INSERT INTO T_RUBRIQUE VALUES ('R1', 1, 'Un  ', 1, '2024-03-05 00:00:00', 1.5)");
        brute->executer("INSERT INTO T_RUBRIQUE VALUES ('R1', 2, ' ', 0, '2024-03-05 14:05:09', NULL)");
        brute->executer("INSERT INTO T_RUBRIQUE VALUES ('R2', 1, 'Deux', 1, 0, 2)");
        brute->executer(
            "CREATE TABLE COMPTEUR (ID INTEGER, LIB VARCHAR(20), CONSTRAINT \"PK\" PRIMARY KEY(ID))");
        base = CreerDataBase(chemin, QStringLiteral("DB_GRCD"), true, QString(), dossier.chemin(), QString());
        // The cast both checks that the extension led to the SQLite engine and gives access to its
        // own members. If it fails, SetUp stops and the test body is not run.
        moteur = dynamic_cast<TZuvMoteurSQLite*>(base->Moteur());
        ASSERT_NE(moteur, nullptr);
    }

    // Reads the structure of the tables made outside the engine, as after a change of theirs.
    void rafraichir(const QStringList& tables) {
        // The engine notes only the tables changed through its own statements. Those made by brute
        // have to be named here, or Rafraichir would leave their structure unread.
        moteur->ListeTablesModifie << tables;
        moteur->Rafraichir();
    }
    // The index rows of the structure for a table: "INDEX|PROP|CHAMPS|TRI", sorted.
    QStringList index(const QString& table) {
        // Walks the structure dataset itself, so its cursor is left at the end.
        QStringList lignes;
        TMemDataSet& t = base->TableIndex();
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(QStringLiteral("TABLE"))->AsString() == table)
                lignes << QStringList{t.FieldByName(QStringLiteral("INDEX"))->AsString(),
                                      t.FieldByName(QStringLiteral("PROP"))->AsString(),
                                      t.FieldByName(QStringLiteral("CHAMPS"))->AsString(),
                                      t.FieldByName(QStringLiteral("TRI"))->AsString()}
                              .join(u'|');
        // Sorting frees the comparisons from the order in which the structure was read.
        lignes.sort();
        return lignes;
    }
    // For statements whose rows are not wanted. Tests that read rows call the engine directly with
    // true as the first flag.
    void executer(TZuvDataSet* ds, const QString& sql) {
        moteur->ExecuterSQL(ds, sql, false, false, false, false);
    }
    // SQLite keeps the text of each CREATE TABLE, so this shows exactly what the engine sent. The
    // result is empty when no table has that name, and the comparison is case-sensitive.
    QString sqlTable(const QString& table) {
        return brute->lire(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(table));
    }
    // Whether another thread can take the engine's statement lock now.
    bool verrouLibre() {
        // The attempt is made from another thread because the one that holds a lock may be able to
        // take it again, which would hide a lock left behind. Joining before the return guarantees
        // that the result has been written.
        bool libre = false;
        std::thread([&] {
            libre = moteur->SCTransactionSQLiteEnCours().try_lock();
            if (libre)
                moteur->SCTransactionSQLiteEnCours().unlock();
        }).join();
        return libre;
    }

    // Members are destroyed in reverse order: the engine's database goes first, then the raw
    // connection, and the folder object outlives both.
    test::DossierTemporaire dossier;
    QString chemin;
    std::unique_ptr<ConnexionBrute> brute;
    std::unique_ptr<TZuvDataBase> base;
    TZuvMoteurSQLite* moteur = nullptr;
};

} // namespace

TEST_F(MoteurSQLite, ChoisiPourLesFichiersDB) {
    EXPECT_EQ(moteur->NomMoteur(), QStringLiteral("SQLite"));
    EXPECT_EQ(moteur->Source(), chemin);
    EXPECT_TRUE(moteur->Connecte());
    EXPECT_TRUE(moteur->BaseDeDonneesExiste(chemin));
    QStringList tables;
    moteur->ObtenirListeTables(tables);
    EXPECT_EQ(tables, (QStringList{QStringLiteral("COMPTEUR"), QStringLiteral("T_ECRITURE"),
                                   QStringLiteral("T_RUBRIQUE")}));
    // Table names are found whatever their case.
    EXPECT_TRUE(moteur->TableExiste(QStringLiteral("t_rubrique")));
    try {
        // A call this engine does not offer raises an error that names both the call and the
        // engine, instead of doing nothing.
        moteur->Executer(QStringLiteral("SELECT 1"));
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("\"Executer\" - n'est pas géré par le moteur \"TZuvMoteurSQLite\" !"));
    }
    // A missing file is not created.
    auto absente = CreerDataBase(dossier.fichier(QStringLiteral("Base/C_PLAQCD.DB")),
                                 QStringLiteral("DB_PLAQ"), false, QString(), dossier.chemin(), QString());
    EXPECT_THROW(absente->Open(), ESQLite);
    EXPECT_FALSE(QFileInfo::exists(dossier.fichier(QStringLiteral("Base/C_PLAQCD.DB"))));
}

// SQLite stores values loosely, so the field type is taken from the type declared for the column.
// X and Y declare none: theirs comes from the first row, where 12 makes an integer and 'texte' a
// memo.
TEST_F(MoteurSQLite, ChargementDesTypesDeclares) {
    brute->executer(
        "CREATE TABLE TYPES (T VARCHAR(10), M TEXT, N INTEGER, G BIGINT, W BYTES, O BIT, F FLOAT, "
        "C CURRENCY, D DATETIME, X, Y)");
    brute->executer("INSERT INTO TYPES VALUES ('ab  ', 'memo  ', 7, 5000000000, 3, 1, 2.5, '12.34', "
                    "'2020-12-25 10:30:00', 12, 'texte')");
    brute->executer("INSERT INTO TYPES VALUES (NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL, 0, NULL, 3)");
    DataSetRequete q;
    q.SetDataBase(base.get());
    // The order matters: the row with values must come first, since it decides the type of the
    // undeclared columns.
    moteur->ExecuterSQL(&q, QStringLiteral("SELECT * FROM TYPES ORDER BY rowid"), true, false, false, false);
    ASSERT_EQ(q.RecordCount(), 2);
    // A null text marks the fields whose string form is not compared; their values are checked
    // below with the typed getters. A VARCHAR loses its trailing blanks, a TEXT column keeps them.
    const struct {
        const char* champ;
        TFieldType type;
        const char* texte;
    } attendus[] = {
        {"T", ftString, "ab"},           {"M", ftWideMemo, "memo  "}, {"N", ftInteger, "7"},
        {"G", ftLargeint, "5000000000"}, {"W", ftWord, "3"},          {"O", ftBoolean, nullptr},
        {"F", ftFloat, nullptr},         {"C", ftCurrency, nullptr},  {"D", ftDateTime, nullptr},
        {"X", ftInteger, "12"},          {"Y", ftWideMemo, "texte"},
    };
    q.First();
    for (const auto& a : attendus) {
        const TField* f = q.FieldByName(QString::fromLatin1(a.champ));
        EXPECT_EQ(f->DataType(), a.type) << a.champ;
        if (a.texte) {
            EXPECT_EQ(f->AsString(), QString::fromLatin1(a.texte)) << a.champ;
        }
    }
    EXPECT_EQ(q.FieldByName(QStringLiteral("T"))->Size(), 10);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("O"))->AsBoolean());
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("F"))->AsFloat(), 2.5);
    // Amounts are counted in ten-thousandths: the text '12.34' becomes 123400, without rounding.
    EXPECT_EQ(q.FieldByName(QStringLiteral("C"))->AsCurrency().dixMilliemes(), 123400);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("D"))->AsDateTime(),
                     DateHeureEnJour(QDateTime(QDate(2020, 12, 25), QTime(10, 30))));
    q.Next();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("T"))->IsNull());
    // A stored 0 is the zero date, unlike the NULL of the column T. On the next line the integer 3
    // is read as text because the first row made Y a memo.
    EXPECT_EQ(q.FieldByName(QStringLiteral("D"))->AsDateTime(), 0.0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Y"))->AsString(), QStringLiteral("3"));
    // A text that is no date is a conversion error naming the column.
    brute->executer("INSERT INTO TYPES (D) VALUES ('demain')");
    // The bad date was added as a third row. A new dataset reads column D alone, so the name in
    // the message can only come from there.
    DataSetRequete r;
    r.SetDataBase(base.get());
    try {
        moteur->ExecuterSQL(&r, QStringLiteral("SELECT D FROM TYPES"), true, false, false, false);
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erreur de conversion pour le champ \"D\"\r\n")))
            << e.Message().toStdString();
    }
}

// SQLite wants index names that are unique in the whole file, while callers name them per table.
// The engine therefore stores TABLE_NAME and removes the prefix when it reads the structure back:
// IDX1 on T_ECRITURE is kept as T_ECRITURE_IDX1. The prefix takes the table's real case even when
// the statement says t_ecriture.
TEST_F(MoteurSQLite, IndexNommesParTableEtRelus) {
    // The expected row gives the index name, then U for unique, D for duplicates allowed or P for
    // primary, then the fields, then one letter per field: C for ascending, D for descending. The
    // third statement also covers line breaks and tabs between words.
    const struct {
        const char* sql;
        const char* stocke; // name in the file
        const char* relu;   // structure row
    } cas[] = {
        {"CREATE INDEX IDX1 ON T_ECRITURE (A, B)", "T_ECRITURE_IDX1", "IDX1|D|A;B|C;C;"},
        {"CREATE UNIQUE INDEX IDX2 ON T_ECRITURE ([B] DESC)", "T_ECRITURE_IDX2", "IDX2|U|B|D;"},
        {"create index\r\n\tIDX3 on t_ecriture (C)", "T_ECRITURE_IDX3", "IDX3|D|C|C;"},
    };
    for (const auto& c : cas)
        executer(nullptr, QString::fromLatin1(c.sql));
    // Three statements on one table leave a single entry, written in the table's own case.
    EXPECT_EQ(moteur->ListeTablesModifie, QStringList{QStringLiteral("T_ECRITURE")});
    EXPECT_TRUE(base->RafraichirBaseDeDonnees);
    for (const auto& c : cas)
        EXPECT_EQ(brute->lire(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1'")
                                  .arg(QLatin1String(c.stocke))),
                  QStringLiteral("1"))
            << c.sql;
    // Rereading the listed tables empties the list and lowers the flag. Until then the structure
    // in memory does not show the new indexes.
    moteur->Rafraichir();
    EXPECT_FALSE(base->RafraichirBaseDeDonnees);
    EXPECT_TRUE(moteur->ListeTablesModifie.isEmpty());
    QStringList attendu;
    for (const auto& c : cas)
        attendu << QString::fromLatin1(c.relu);
    EXPECT_EQ(index(QStringLiteral("T_ECRITURE")), attendu);
    EXPECT_TRUE(base->StructureChampExiste(QStringLiteral("B"), QStringLiteral("T_ECRITURE")));

    // Dropped through the name callers know.
    executer(nullptr, QStringLiteral("DROP INDEX IDX1 ON T_ECRITURE"));
    moteur->Rafraichir();
    // The expected rows are in sorted order, so the first is the dropped IDX1.
    attendu.removeFirst();
    EXPECT_EQ(index(QStringLiteral("T_ECRITURE")), attendu);

    // Keys declared by a constraint or on a column.
    brute->executer("CREATE TABLE CLE_COLONNE (K INTEGER PRIMARY KEY AUTOINCREMENT, V TEXT)");
    rafraichir({QStringLiteral("T_RUBRIQUE"), QStringLiteral("CLE_COLONNE")});
    EXPECT_EQ(index(QStringLiteral("T_RUBRIQUE")), QStringList{QStringLiteral("PK|P|CODE;NUM|C;C;")});
    EXPECT_EQ(index(QStringLiteral("CLE_COLONNE")), QStringList{QStringLiteral("PrimaryKey|P|K|C;")});
    EXPECT_EQ(base->ObtenirChampAutoInc(QStringLiteral("CLE_COLONNE")), QStringLiteral("K"));
}

// SQLite cannot add a primary key to an existing table, so the engine builds the table again with
// the constraint in its text. The other indexes disappear with the old table and have to be
// created again, which is why IDX1 is made first and looked for afterwards.
TEST_F(MoteurSQLite, ClePrimaireParReconstruction) {
    executer(nullptr, QStringLiteral("CREATE INDEX IDX1 ON T_ECRITURE (B)"));
    executer(nullptr, QStringLiteral("CREATE INDEX PK ON T_ECRITURE (A, B) WITH PRIMARY"));
    EXPECT_EQ(sqlTable(QStringLiteral("T_ECRITURE")),
              QStringLiteral("CREATE TABLE T_ECRITURE (A INTEGER, B VARCHAR(10), C TEXT, CONSTRAINT \"PK\" "
                             "PRIMARY KEY(A, B))"));
    moteur->Rafraichir();
    EXPECT_EQ(index(QStringLiteral("T_ECRITURE")),
              (QStringList{QStringLiteral("IDX1|D|B|C;"), QStringLiteral("PK|P|A;B|C;C;")}));

    // A table with rows, a table with a key, and a failure after the checks: the table stays.
    brute->executer("CREATE TABLE PLEINE (A INTEGER, B TEXT)");
    brute->executer("INSERT INTO PLEINE VALUES (1, 'x')");
    brute->executer("CREATE TABLE VIDE (A INTEGER, B TEXT)");
    brute->executer("CREATE INDEX VIDE_IB ON VIDE (B)");
    // A null message means that the refusal comes from SQLite itself. The field NOPE passes the
    // engine's own checks and fails only during the rebuild, when there is work to undo.
    const struct {
        const char* sql;
        const char* table;
        const char* message;
    } refus[] = {
        {"CREATE INDEX PK ON PLEINE (A) WITH PRIMARY", "PLEINE",
         "Impossible de créer la clé primaire sur une table non vide ou avec d'autres indexes"},
        {"CREATE INDEX PK2 ON COMPTEUR (LIB) WITH PRIMARY", "COMPTEUR",
         "Impossible de créer l'index primaire"},
        {"CREATE INDEX PK ON VIDE (NOPE) WITH PRIMARY", "VIDE", nullptr},
    };
    for (const auto& r : refus) {
        const QString table = QString::fromLatin1(r.table);
        // Structure and rows are both kept beforehand, because a rebuild that stops halfway could
        // lose either one.
        const QString avant = sqlTable(table);
        const QString lignes = brute->lire(QStringLiteral("SELECT * FROM ") + table);
        try {
            executer(nullptr, QString::fromLatin1(r.sql));
            ADD_FAILURE() << r.sql;
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(r.message)) << r.sql;
        } catch (const ESQLite& e) {
            EXPECT_EQ(r.message, nullptr) << e.what();
        }
        EXPECT_EQ(sqlTable(table), avant) << r.sql;
        EXPECT_EQ(brute->lire(QStringLiteral("SELECT * FROM ") + table), lignes) << r.sql;
    }
    // The index of VIDE must still be there, and alone: the failed rebuild leaves no extra one
    // behind.
    EXPECT_EQ(brute->lire(QStringLiteral(
                  "SELECT name FROM sqlite_master WHERE tbl_name = 'VIDE' AND type = 'index'")),
              QStringLiteral("VIDE_IB"));
}

TEST_F(MoteurSQLite, ParcoursParUnDataSet) {
    // An engine without a cursor of its own reads the rows through a query dataset.
    QStringList lignes;
    // The function is called once per row, in the order of the query. Only the second row has a
    // NULL amount, hence the single N.
    moteur->ParcourirRequete(
        QStringLiteral("SELECT CODE, NUM, MT FROM T_RUBRIQUE ORDER BY CODE, NUM"), [&](const TLigneLue& l) {
            lignes << l.Texte(0) + u'|' + l.Texte(1) + u'|' + (l.EstNul(2) ? u'N' : u'V');
        });
    EXPECT_EQ(lignes,
              (QStringList{QStringLiteral("R1|1|V"), QStringLiteral("R1|2|N"), QStringLiteral("R2|1|V")}));
}

TEST_F(MoteurSQLite, LitterauxDeDates) {
    const QDate mars(2024, 3, 5);
    // The value is a day number counted from 30 December 1899, passed together with its year,
    // month and day. Exactly 0 is written as the number 0, and a value below one day as a time
    // alone: 8:00 gives DATETIME('08:00:00').
    const struct {
        double valeur;
        int annee, mois, jour;
        const char* attendu;
    } cas[] = {
        {DateEnJour(mars), 2024, 3, 5, "DATETIME('2024-03-05 00:00:00')"},
        {DateHeureEnJour(QDateTime(mars, QTime(14, 5, 9))), 2024, 3, 5, "DATETIME('2024-03-05 14:05:09')"},
        {0, 0, 0, 0, "0"},
        {DateHeureEnJour(QDateTime(QDate(1899, 12, 30), QTime(8, 0, 0))), 0, 0, 0, "DATETIME('08:00:00')"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(moteur->ValeurDateHeure(c.valeur, c.annee, c.mois, c.jour), QString::fromLatin1(c.attendu));

    // Written by the generated statements and read back as the same day numbers.
    rafraichir({QStringLiteral("T_RUBRIQUE")});
    // The structure has just been read for T_RUBRIQUE, which the engine did not create; the
    // generated INSERT needs its fields.
    TZuvTable t;
    t.SetDatabaseName(QStringLiteral("DB_GRCD"));
    t.SetTableName(QStringLiteral("T_RUBRIQUE"));
    t.Open();
    const double avecHeure = DateHeureEnJour(QDateTime(QDate(2023, 1, 31), QTime(23, 59, 58)));
    // A leap day without a time, a time close to midnight and the zero date.
    const double jours[] = {DateEnJour(QDate(2024, 2, 29)), avecHeure, 0};
    for (int i = 0; i < 3; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("DATES"));
        t.FieldByName(QStringLiteral("NUM"))->SetAsInteger(i);
        t.FieldByName(QStringLiteral("D"))->SetAsDateTime(jours[i]);
        t.FieldByName(QStringLiteral("ACTIF"))->SetAsBoolean(i == 1);
        t.Post();
    }
    // In the file the dates are texts, except the zero date, which is the number 0. The boolean is
    // stored as 0 or 1.
    EXPECT_EQ(
        brute->lire(QStringLiteral("SELECT D, ACTIF FROM T_RUBRIQUE WHERE CODE = 'DATES' ORDER BY NUM")),
        QStringLiteral("2024-02-29 00:00:00|0,2023-01-31 23:59:58|1,0|0"));
    DataSetRequete q;
    q.SetDataBase(base.get());
    moteur->ExecuterSQL(&q, QStringLiteral("SELECT D FROM T_RUBRIQUE WHERE CODE = \"DATES\" ORDER BY NUM"),
                        true, false, false, false);
    ASSERT_EQ(q.RecordCount(), 3);
    // NUM was filled with the loop index, so the rows come back in the order of the array.
    for (const double j : jours) {
        EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("D"))->AsDateTime(), j);
        q.Next();
    }
}

TEST_F(MoteurSQLite, RequeteDeReferenceEtLectureParCles) {
    rafraichir({QStringLiteral("T_RUBRIQUE")});
    DataSetTable t(QStringLiteral("T_RUBRIQUE"));
    t.SetDataBase(base.get());
    base->CreerChampsPersistantsTable(t);
    // To be set before the reference query is asked for, since its SQL holds one group of
    // parameters per record read at a time: two here, numbered 1 and 2.
    moteur->NbEnregLecture = 2;
    auto ref = moteur->ObtenirDataSetReference(t, QStringLiteral("CODE;NUM"));
    auto* reference = dynamic_cast<TDataSetReferenceSQLite*>(ref.get());
    ASSERT_NE(reference, nullptr);
    EXPECT_TRUE(reference->SQL.endsWith(
        QStringLiteral(" WHERE (CODE=:CODE1 AND NUM=:NUM1) OR (CODE=:CODE2 AND NUM=:NUM2)")))
        << reference->SQL.toStdString();
    // Each key is a single text, its values joined by a separator in the order of the field list:
    // R1 with 2, then R2 with 1.
    moteur->RecupererEnregistrements(t, ref.get(), QStringLiteral("CODE;NUM"),
                                     {QStringLiteral("R1£¤2"), QStringLiteral("R2£¤1")});
    QStringList lus;
    // The table and the reference query each number their fields in their own way. A value needs
    // both positions, the second being looked up by column name for each row.
    const int lib = t.FieldByName(QStringLiteral("LIB"))->Index();
    const int d = t.FieldByName(QStringLiteral("D"))->Index();
    for (ref->First(); !ref->Eof(); ref->Next()) {
        int kLib = -1, kD = -1;
        for (int k = 0; k < ref->FieldCount(); ++k) {
            if (ref->FieldName(k) == u"LIB")
                kLib = k;
            if (ref->FieldName(k) == u"D")
                kD = k;
        }
        lus << moteur->ObtenirValeurChamp(t, ref.get(), lib, kLib).toString() + u'|' +
                   QString::number(moteur->ObtenirValeurChamp(t, ref.get(), d, kD).toDouble(), 'f', 4);
    }
    // The query has no ORDER BY, so rows may come in any order.
    lus.sort();
    const double quatorzeHeures = DateHeureEnJour(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9)));
    // The text made of one blank keeps it, and the date stored as 0 reads as zero.
    EXPECT_EQ(lus, (QStringList{QStringLiteral(" |") + QString::number(quatorzeHeures, 'f', 4),
                                QStringLiteral("Deux|0.0000")}));

    // Key fields whose parameter names would meet (A1 of round 1, A of round 11).
    brute->executer("CREATE TABLE DOUBLE_CLE (A VARCHAR(5), A1 VARCHAR(5), V INTEGER, CONSTRAINT PK PRIMARY "
                    "KEY (A, A1))");
    brute->executer("INSERT INTO DOUBLE_CLE VALUES ('x', 'y', 1), ('x1', 'y', 2)");
    rafraichir({QStringLiteral("DOUBLE_CLE")});
    moteur->NbEnregLecture = 11;
    DataSetTable dc(QStringLiteral("DOUBLE_CLE"));
    dc.SetDataBase(base.get());
    base->CreerChampsPersistantsTable(dc);
    auto ref2 = moteur->ObtenirDataSetReference(dc, QStringLiteral("A;A1"));
    QStringList cles;
    for (int i = 0; i < 10; ++i)
        cles << QStringLiteral("absent£¤%1").arg(i);
    // The only key that exists is put last, in round 11. If the name were just the field followed
    // by the round, A in round 11 and A1 in round 1 would both be :A11, one value would replace
    // the other and the count below would not be 1.
    cles << QStringLiteral("x£¤y");
    moteur->RecupererEnregistrements(dc, ref2.get(), QStringLiteral("A;A1"), cles);
    int n = 0;
    for (ref2->First(); !ref2->Eof(); ref2->Next())
        ++n;
    EXPECT_EQ(n, 1);

    // One record by its index fields.
    DataSetTable un(QStringLiteral("T_RUBRIQUE"));
    un.SetDataBase(base.get());
    base->CreerChampsPersistantsTable(un);
    // Returns true and fills the dataset when one row matches, with LIB trimmed from 'Un  ' to
    // "Un". No match gives false.
    EXPECT_TRUE(moteur->ChargerEnregistrement(un, QStringLiteral("CODE;NUM"), {QStringLiteral("R1"), 1}));
    EXPECT_EQ(un.FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("Un"));
    EXPECT_FALSE(moteur->ChargerEnregistrement(un, QStringLiteral("CODE;NUM"), {QStringLiteral("R9"), 1}));
    try {
        // CODE alone finds the two rows of R1. Taking either one would be arbitrary, so it is an
        // error.
        moteur->ChargerEnregistrement(un, QStringLiteral("CODE"), {QStringLiteral("R1")});
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    }
    EXPECT_EQ(moteur->NbEnregFindKey(un), 1);
}

// In partial loading, records are fetched by key when they are needed. Editing and deleting after
// a FindKey must still write the right row of the file.
TEST_F(MoteurSQLite, TableEnChargementPartielEcritEtRelit) {
    rafraichir({QStringLiteral("T_RUBRIQUE"), QStringLiteral("COMPTEUR")});
    TZuvTable t;
    t.SetDatabaseName(QStringLiteral("DB_GRCD"));
    t.SetTableName(QStringLiteral("T_RUBRIQUE"));
    t.SetModeChargement(mcPartiel);
    t.Open();
    ASSERT_TRUE(t.FindKey({QStringLiteral("R1"), 1}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("Un"));
    t.Edit();
    // A quote, an & and the word TRUE are all things the SQL rewriting looks for. Inside a value
    // they must reach the file unchanged.
    t.FieldByName(QStringLiteral("LIB"))->SetAsString(QStringLiteral("L'un & l'autre = TRUE"));
    t.FieldByName(QStringLiteral("ACTIF"))->SetAsBoolean(false);
    t.Post();
    ASSERT_TRUE(t.FindKey({QStringLiteral("R2"), 1}));
    t.Delete();
    // R2 is gone, the first row has its new values, and the row that was never loaded is as SetUp
    // wrote it.
    EXPECT_EQ(brute->lire(QStringLiteral("SELECT CODE, NUM, LIB, ACTIF FROM T_RUBRIQUE ORDER BY CODE, NUM")),
              QStringLiteral("R1|1|L'un & l'autre = TRUE|0,R1|2| |0"));

    // The counter comes back into the record.
    TZuvTable c;
    c.SetDatabaseName(QStringLiteral("DB_GRCD"));
    c.SetTableName(QStringLiteral("COMPTEUR"));
    // An INTEGER column that is the whole primary key is numbered by SQLite itself, so the engine
    // treats ID as a counter although nothing in the table says so.
    c.Open();
    EXPECT_EQ(c.ChampAutoInc, QStringLiteral("ID"));
    for (const char* lib : {"premier", "second"}) {
        c.Append();
        c.FieldByName(QStringLiteral("LIB"))->SetAsString(QString::fromLatin1(lib));
        c.Post();
    }
    // The record was posted without an ID. The 2 shows that the value given by SQLite was copied
    // into the current record.
    EXPECT_EQ(c.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_EQ(brute->lire(QStringLiteral("SELECT ID, LIB FROM COMPTEUR ORDER BY ID")),
              QStringLiteral("1|premier,2|second"));
}

// ExecuterSQL accepts only the kinds of statement it knows and refuses the rest before touching
// the file, as the version still at 0 shows. EnvoyerRequete sends any text as it is.
TEST_F(MoteurSQLite, OrdresReconnus) {
    try {
        executer(nullptr, QStringLiteral("PRAGMA user_version = 7"));
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ordre SQL non reconnu !"));
    }
    EXPECT_EQ(brute->lire(QStringLiteral("PRAGMA user_version")), QStringLiteral("0"));
    moteur->EnvoyerRequete(QStringLiteral("PRAGMA user_version = 7"));
    EXPECT_EQ(brute->lire(QStringLiteral("PRAGMA user_version")), QStringLiteral("7"));

    // A query's Jet SQL is rewritten for SQLite; statements of a table dataset are not.
    DataSetRequete q(QStringLiteral("T_RUBRIQUE"));
    q.SetDataBase(base.get());
    // MID, & and TRUE are Jet forms with another spelling in SQLite. MID("abcdef", 2, 3) is "bcd",
    // to which "!" is added, on the two active rows whose NUM is 1.
    executer(&q,
             QStringLiteral(
                 "UPDATE T_RUBRIQUE SET LIB = MID(\"abcdef\", 2, 3) & \"!\" WHERE ACTIF = TRUE AND NUM = 1"));
    EXPECT_EQ(brute->lire(QStringLiteral("SELECT LIB FROM T_RUBRIQUE WHERE NUM = 1 ORDER BY CODE")),
              QStringLiteral("bcd!,bcd!"));
    DataSetTable t(QStringLiteral("T_RUBRIQUE"));
    t.SetDataBase(base.get());
    // The same MID sent through a table dataset is not translated, and SQLite rejects it as an
    // unknown function.
    EXPECT_THROW(executer(&t, QStringLiteral("UPDATE T_RUBRIQUE SET LIB = MID(\"abcdef\", 2, 3)")), ESQLite);
}

// The engine holds one lock while a statement runs. If an exception left it taken, the next
// statement from another thread would wait forever, so each stage that can fail is tried in turn.
TEST_F(MoteurSQLite, VerrouLibereApresChaqueEchec) {
    DataSetRequete requete;
    requete.SetDataBase(base.get());
    DataSetTable table(QStringLiteral("T_RUBRIQUE"));
    table.SetDataBase(base.get());
    const struct {
        const char* cas;
        std::function<void()> appel;
    } echecs[] = {
        {"réécriture", [&] { executer(&requete, QStringLiteral("SELECT MID(LIB, 2) FROM T_RUBRIQUE")); }},
        {"chargement", [&] { executer(&requete, QStringLiteral("SELECT * FROM ABSENTE")); }},
        {"clé primaire",
         [&] { executer(nullptr, QStringLiteral("CREATE INDEX PK ON T_RUBRIQUE (CODE) WITH PRIMARY")); }},
        {"ordre inconnu", [&] { executer(nullptr, QStringLiteral("VACUUM")); }},
        {"ordre refusé", [&] { executer(&table, QStringLiteral("UPDATE ABSENTE SET A = 1")); }},
        {"clés",
         [&] {
             // The reference query is built while the table still exists, so the failure happens
             // when the keys are read and not during preparation.
             auto ref = moteur->ObtenirDataSetReference(table, QStringLiteral("CODE"));
             // Because it removes a table that earlier entries use, this case has to stay last.
             brute->executer("DROP TABLE T_RUBRIQUE");
             moteur->RecupererEnregistrements(table, ref.get(), QStringLiteral("CODE"),
                                              {QStringLiteral("R1")});
         }},
    };
    for (const auto& e : echecs) {
        EXPECT_ANY_THROW(e.appel()) << e.cas;
        EXPECT_TRUE(verrouLibre()) << e.cas;
        // The engine must also still work after the failure. T_ECRITURE is used because no case
        // drops it.
        EXPECT_NO_THROW(executer(&table, QStringLiteral("UPDATE T_ECRITURE SET A = 1"))) << e.cas;
    }
}

TEST_F(MoteurSQLite, CompteurLuSurLaConnexionDuMoteur) {
    // Sets the highest key at 100, so that an insertion with key 5 tells the two readings apart:
    // the last row inserted gives 5, the highest key would give 100.
    brute->executer("INSERT INTO COMPTEUR (ID, LIB) VALUES (100, 'haut')");
    DataSetRequete q(QStringLiteral("COMPTEUR"));
    q.SetDataBase(base.get());
    // A key given below the highest one: the row inserted, not the highest key.
    EXPECT_EQ(moteur->ExecuterSQLInsert(
                  &q, QStringLiteral("INSERT INTO COMPTEUR (ID, LIB) VALUES (5, \"bas\")"), true),
              5);
    // When the counter is not asked for, the answer is -1 and not a value that could pass for a
    // key.
    EXPECT_EQ(
        moteur->ExecuterSQLInsert(&q, QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES (\"x\")"), false),
        -1);
    // Read before a connection that is not kept closes.
    moteur->ConserverConnexion = false;
    // SQLite remembers the last inserted key per connection, so it is lost once the connection
    // closes. Getting 7 while the engine ends up disconnected proves the order.
    EXPECT_EQ(moteur->ExecuterSQLInsert(
                  &q, QStringLiteral("INSERT INTO COMPTEUR (ID, LIB) VALUES (7, \"y\")"), true),
              7);
    EXPECT_FALSE(moteur->Connecte());
    moteur->ConserverConnexion = true;

    // Another program inserts at the same time: each value is the row this engine inserted.
    std::atomic<bool> fin{false};
    // Uses its own connection, created inside the thread, and inserts rows in the same table so
    // that the numbers of the two writers are mixed.
    std::thread autre([&] {
        ConnexionBrute c(chemin);
        while (!fin) {
            c.executer("INSERT INTO COMPTEUR (LIB) VALUES ('autre')");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    QList<qint64> valeurs;
    // The values are only collected while the other writer runs; comparing them is left until it
    // has stopped.
    for (int i = 0; i < 50; ++i)
        valeurs << moteur->ExecuterSQLInsert(
            &q, QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES (\"moteur %1\")").arg(i), true);
    // The thread must be stopped and joined before any fatal assertion: leaving the test with a
    // running thread object would end the whole program.
    fin = true;
    autre.join();
    // Each label carries the loop index, so a key that belonged to the other writer or to another
    // round would show a different text.
    for (int i = 0; i < valeurs.size(); ++i)
        ASSERT_EQ(brute->lire(QStringLiteral("SELECT LIB FROM COMPTEUR WHERE ID = %1").arg(valeurs[i])),
                  QStringLiteral("moteur %1").arg(i));
}

TEST_F(MoteurSQLite, CreationDeTable) {
    DataSetRequete monnaie(QStringLiteral("NOUVELLE"));
    // Creation has no SQLite type for an amount and says so, although a column declared CURRENCY
    // can be read.
    monnaie.CreerChamp(QStringLiteral("M"), ftCurrency);
    try {
        moteur->CreerTable(false, monnaie, monnaie);
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Currency n'est pas un DataType connue !"));
    }
    // A table without any field is refused as well.
    DataSetRequete vide(QStringLiteral("NOUVELLE"));
    EXPECT_THROW(moteur->CreerTable(false, vide, vide), TZuvDALException);

    // The fields cover the type mapping: a word becomes BYTES, a date DATETIME, a wide memo TEXT
    // and a counter INTEGER. ID is not the key here, so the constraint names CODE and N only.
    DataSetRequete source(QStringLiteral("NOUVELLE"));
    source.FieldDefs = {{QStringLiteral("CODE"), ftString, 10}, {QStringLiteral("N"), ftWord},
                        {QStringLiteral("ACTIF"), ftBoolean},   {QStringLiteral("NOTE"), ftWideMemo},
                        {QStringLiteral("D"), ftDate},          {QStringLiteral("ID"), ftAutoInc}};
    // The primary key goes into the CREATE TABLE text, while the other index needs a statement of
    // its own and gets the table prefix.
    source.IndexDefs = {{QStringLiteral("PK"), QStringLiteral("CODE;N"), ixPrimary, QString()},
                        {QStringLiteral("IDX"), QStringLiteral("D"), 0, QString()}};
    moteur->CreerTable(true, source, source);
    EXPECT_EQ(
        sqlTable(QStringLiteral("NOUVELLE")),
        QStringLiteral(
            "CREATE TABLE [NOUVELLE] ([CODE] VARCHAR(10),[N] BYTES,[ACTIF] BIT,[NOTE] TEXT,[D] DATETIME,"
            "[ID] INTEGER, CONSTRAINT \"PK\" PRIMARY KEY ([CODE],[N]))"));
    // SQLite adds an automatic index for the key, which has no SQL text. The condition leaves it
    // out, so only the requested index remains.
    EXPECT_EQ(brute->lire(QStringLiteral(
                  "SELECT name FROM sqlite_master WHERE tbl_name = 'NOUVELLE' AND sql IS NOT NULL "
                  "AND type = 'index'")),
              QStringLiteral("NOUVELLE_IDX"));
    try {
        moteur->CreerTable(false, source, source);
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Table: \"NOUVELLE\" existe déjà !"));
    }
    moteur->Rafraichir();
    // The structure gives BYTES as a small integer, whereas loading a query on such a column gives
    // a word.
    EXPECT_EQ(base->ObtenirTypeChamp(QStringLiteral("NOUVELLE"), QStringLiteral("N")), ftSmallint);
    EXPECT_EQ(index(QStringLiteral("NOUVELLE")),
              (QStringList{QStringLiteral("IDX|D|D|C;"), QStringLiteral("PK|P|CODE;N|C;C;")}));
}

TEST_F(MoteurSQLite, DropTableSupprimeLaTableNommee) {
    // Sent without a dataset, so the Jet types LONG and DATE stay in the file as written.
    executer(nullptr, QStringLiteral("CREATE TABLE X (A LONG, D DATE)"));
    EXPECT_EQ(sqlTable(QStringLiteral("X")),
              QStringLiteral("CREATE TABLE X (A LONG, D DATE)")); // not a query: as written
    EXPECT_TRUE(moteur->ListeTablesModifie.contains(QStringLiteral("X")));
    // This dataset stands for T_ECRITURE while the statement names X. The table to drop must be
    // read from the SQL, or the wrong one would be lost.
    DataSetTable y(QStringLiteral("T_ECRITURE"));
    y.SetDataBase(base.get());
    executer(&y, QStringLiteral("DROP TABLE X"));
    QStringList tables;
    moteur->ObtenirListeTables(tables);
    EXPECT_EQ(tables, (QStringList{QStringLiteral("COMPTEUR"), QStringLiteral("T_ECRITURE"),
                                   QStringLiteral("T_RUBRIQUE")}));
    // Creating X had put it in the list. Left there, the next refresh would look for the structure
    // of a table that no longer exists.
    EXPECT_FALSE(moteur->ListeTablesModifie.contains(QStringLiteral("X")));

    // Through a query, the Jet types are rewritten; DetruireTable drops the dataset's table.
    DataSetRequete q(QStringLiteral("Y"));
    q.SetDataBase(base.get());
    executer(&q, QStringLiteral("CREATE TABLE Y (A LONG, D DATE, M MEMO)"));
    EXPECT_EQ(sqlTable(QStringLiteral("Y")),
              QStringLiteral("CREATE TABLE Y (A INTEGER, D DATETIME, M TEXT)"));
    // The name comes from the dataset this time. Calling it twice shows that an absent table is
    // accepted.
    moteur->DetruireTable(q);
    moteur->DetruireTable(q); // absent: no error
    EXPECT_EQ(sqlTable(QStringLiteral("Y")), QString());
}

// Runs the routines that take a database name against the real engine, so name lookup, translation
// from Jet SQL and loading are checked together.
TEST_F(MoteurSQLite, RoutinesDeRequetesSurLaBase) {
    ExecuterSQL(QStringLiteral("DB_GRCD"),
                QStringLiteral("UPDATE T_RUBRIQUE SET LIB = \"x\" & LIB WHERE CODE = \"R2\""));
    // The Jet wildcard * has to be translated for the pattern to find "xDeux", the only row
    // starting with x after the update, and TRUE has to match the stored 1.
    auto q = CreerObjetRequete(
        QStringLiteral("DB_GRCD"),
        QStringLiteral("SELECT CODE, LIB, D FROM T_RUBRIQUE WHERE LIB LIKE \"x*\" AND ACTIF = TRUE"));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("xDeux"));
    // The value of this row is the integer 0, yet the field is a date because the column is
    // declared DATETIME.
    EXPECT_EQ(q->FieldByName(QStringLiteral("D"))->DataType(), ftDateTime);
    // COMPTEUR was made by brute, so its structure is read before the insertion asks for its
    // counter. The table is empty, hence the first value 1.
    rafraichir({QStringLiteral("COMPTEUR")});
    EXPECT_EQ(ExecuterSQLInsert(QStringLiteral("DB_GRCD"),
                                QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES (\"z\")"), true),
              1);
    EXPECT_TRUE(TableExiste(QStringLiteral("DB_GRCD"), QStringLiteral("Compteur")));
    EXPECT_FALSE(TableExiste(QStringLiteral("DB_GRCD"), QStringLiteral("ABSENTE")));
}
