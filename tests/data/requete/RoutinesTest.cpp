/*
 * Drives the free SQL routines, which take a database name or a data access object, and checks
 * what reaches the engine and what comes back to the caller. Most tests share a fixture whose
 * scripted engine keeps the calls it receives in appels, answers from resultats, and fails when a
 * statement holds the echecSi text. A test therefore sets up the engine first, calls the routine,
 * then compares the recorded calls, the log lines or the exception. Clearing appels just before a
 * call lets a later check on its size or content speak for that call alone. The Jet escape rules
 * and the field sizes are tested without the fixture, the sizes on a real Jet file.
 */
#include "MoteurScriptable.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDAL.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"

using test::BaseScriptable;

// The open error must reach the caller unchanged after the routine has logged the database name
// with the SQL, then the message.
TEST_F(BaseScriptable, CreerObjetRequeteJournaliseLEchecDOuverture) {
    moteur->echecSi = QStringLiteral("ECRITURE");
    const QString sql = QStringLiteral("SELECT * FROM ECRITURE");
    try {
        CreerObjetRequete(QStringLiteral("DB_C_COMMUN"), sql);
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), moteur->messageEchec);
    }
    // The engine's error logs itself when created, then the routine's two lines.
    EXPECT_EQ(lignesJournal(),
              (QStringList{moteur->messageEchec, QStringLiteral("DB_C_COMMUN SELECT * FROM ECRITURE"),
                           moteur->messageEchec}));
    // The query destroyed by the failure must have left the database's list of linked datasets, or
    // the list would keep a pointer to a dead object.
    EXPECT_TRUE(base.ZuvDataSetsRelies().isEmpty());

    // With false as last argument the query is prepared but left closed, and parameter checking
    // stays on for the caller.
    auto q = CreerObjetRequete(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT * FROM DOSSIER"), false);
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(q->ParamCheck());
}

TEST_F(BaseScriptable, ExecuterSQL) {
    // The colon sits inside a quoted literal, so ':X' must arrive as text and not be taken for a
    // parameter.
    ExecuterSQL(QStringLiteral("DB_C_COMMUN"), QStringLiteral("DELETE * FROM ECRITURE WHERE DOS_CODE = ':X'"),
                true);
    EXPECT_EQ(moteur->appels,
              QStringList{QStringLiteral("ExecuterSQL - DELETE * FROM ECRITURE WHERE DOS_CODE = ':X'")});
    EXPECT_TRUE(moteur->dernierForcerSynchrone);

    // From here both a statement and a SELECT on DOSSIER fail, and neither failure may leave a
    // dataset linked to the database.
    moteur->echecSi = QStringLiteral("DOSSIER");
    EXPECT_THROW(
        ExecuterSQL(QStringLiteral("DB_C_COMMUN"), QStringLiteral("UPDATE DOSSIER SET DOS_RS = 'a'")),
        TZuvDALException);
    EXPECT_THROW(ExecuterSQL(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT * FROM DOSSIER")),
                 TZuvDALException);
    EXPECT_TRUE(base.ZuvDataSetsRelies().isEmpty());
}

// The last argument picks the path: with true the SQL is prepared and loses its brackets, without
// it the text goes to the engine exactly as written, under the call name Envoyer.
TEST_F(BaseScriptable, ExecuterSQLDALVaDroitAuMoteur) {
    ExecuterSQLDAL(base, QStringLiteral("DELETE * FROM [ECRITURE]"), true);
    ExecuterSQLDAL(base, QStringLiteral("DELETE * FROM [ECRITURE]"));
    // Fatal on purpose, since the next lines index the list and would run past its end if a call
    // were absent.
    ASSERT_EQ(moteur->appels.size(), 2);
    EXPECT_FALSE(moteur->appels[0].contains(u'['));
    EXPECT_EQ(moteur->appels[1], QStringLiteral("Envoyer DELETE * FROM [ECRITURE]"));
}

TEST_F(BaseScriptable, ExecuterSQLInsert) {
    const QString message =
        QStringLiteral("ExecuterSQLInsert: Requête ne correspond pas à une requête d'insertion !");
    // The second text is the word INSERT with nothing but blanks around it, which is not enough to
    // pass for an insertion.
    for (const QString& sql :
         {QStringLiteral("UPDATE ECRITURE SET ECR_LIB = 'a'"), QStringLiteral("  INSERT  ")}) {
        try {
            ExecuterSQLInsert(QStringLiteral("DB_C_COMMUN"), sql, true);
            ADD_FAILURE() << sql.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    // The check on the statement comes before any call to the engine, so a refused text has no
    // effect on the data.
    EXPECT_TRUE(moteur->appels.isEmpty());
    // The leading blank is dropped and the keyword is matched whatever its case, yet the SQL keeps
    // its lower-case "insert". The 42 is the counter handed back by the scripted engine.
    EXPECT_EQ(ExecuterSQLInsert(QStringLiteral("DB_C_COMMUN"),
                                QStringLiteral(" insert INTO ECRITURE (DOS_CODE) VALUES (':A')"), true),
              42);
    EXPECT_EQ(moteur->appels,
              QStringList{QStringLiteral("Insert insert INTO ECRITURE (DOS_CODE) VALUES (':A')")});
}

// A text value is wrapped in double quotes with each inner quote doubled, so x" stays part of the
// literal as x"" and the OR that follows never becomes a condition. The colon in 1:Y must also
// survive as plain text.
TEST_F(BaseScriptable, LireValeurChampEchappeLaValeur) {
    QString r = QStringLiteral("ancien");
    LireValeurChamp(QStringLiteral("DB_C_COMMUN"), QStringLiteral("DOSSIER"), QStringLiteral("DOS_CODE"),
                    QStringLiteral("x\" OR \"1\"=\"1:Y"), QStringLiteral("DOS_RS"), r);
    EXPECT_EQ(
        moteur->appels.last(),
        QStringLiteral(
            "ExecuterSQL C SELECT DOS_RS FROM [DOSSIER] WHERE (DOS_CODE = \"x\"\" OR \"\"1\"\"=\"\"1:Y\")"));
    EXPECT_EQ(r, QStringLiteral("0001")); // the engine's first column of the first row

    // Without a scripted result the query returns no row. The text variable must then be emptied
    // rather than keep its previous "0001".
    moteur->resultats.clear();
    LireValeurChampCleEntier(QStringLiteral("DB_C_COMMUN"), QStringLiteral("ECRITURE"),
                             QStringLiteral("ECR_NUM"), 7, QStringLiteral("ECR_LIB"), r);
    EXPECT_EQ(r, QString());
    EXPECT_EQ(moteur->appels.last(),
              QStringLiteral("ExecuterSQL C SELECT ECR_LIB FROM [ECRITURE] WHERE (ECR_NUM = 7)"));
    // The integer form gives 0 when no row is found, so a caller cannot tell an absent record from
    // a stored 0. The DAL variant also writes the table name without brackets.
    EXPECT_EQ(LireValeurChampEntierDAL(base, QStringLiteral("ECRITURE"), QStringLiteral("ECR_NUM"), 7,
                                       QStringLiteral("ECR_NUM")),
              0);
    EXPECT_EQ(moteur->appels.last(),
              QStringLiteral("ExecuterSQL C SELECT ECR_NUM FROM ECRITURE WHERE (ECR_NUM = 7)"));

    // A scripted result holds the text to look for in the SQL, the column names, their types and
    // the rows. A query with "ECR_NUM = 8" thus reads 12.
    moteur->resultats.push_back(
        {QStringLiteral("ECR_NUM = 8"), {QStringLiteral("ECR_NUM")}, {ftInteger}, {{12}}});
    EXPECT_EQ(LireValeurChampEntier(QStringLiteral("DB_C_COMMUN"), QStringLiteral("ECRITURE"),
                                    QStringLiteral("ECR_NUM"), 8, QStringLiteral("ECR_NUM")),
              12);
}

// Existence is decided by whether TOP 1 returns a row, so the selected constant does not matter:
// the variants taking a database name select 'TRUE' in quotes, the DAL ones a bare TRUE.
TEST_F(BaseScriptable, EnregExiste) {
    EXPECT_TRUE(EnregExiste(QStringLiteral("DB_C_COMMUN"), QStringLiteral("DOSSIER"),
                            QStringLiteral("DOS_RS"), QStringLiteral("L'Épicerie \"Chez Léa\"")));
    EXPECT_EQ(moteur->appels.last(), QStringLiteral("ExecuterSQL C SELECT TOP 1 'TRUE' FROM [DOSSIER] WHERE "
                                                    "(DOS_RS = \"L'Épicerie \"\"Chez Léa\"\"\")"));
    EXPECT_FALSE(EnregExisteNumDAL(base, QStringLiteral("ECRITURE"), QStringLiteral("ECR_NUM"), 3));
    EXPECT_EQ(moteur->appels.last(),
              QStringLiteral("ExecuterSQL C SELECT TOP 1 TRUE FROM ECRITURE WHERE (ECR_NUM = 3)"));
    EXPECT_FALSE(
        EnregExisteDAL(base, QStringLiteral("ECRITURE"), QStringLiteral("DOS_CODE"), QStringLiteral("a:b")));
    EXPECT_EQ(moteur->appels.last(),
              QStringLiteral("ExecuterSQL C SELECT TOP 1 TRUE FROM ECRITURE WHERE (DOS_CODE = \"a:b\")"));
    // An engine failure must be raised, because answering false would make the caller believe the
    // record is absent.
    moteur->echecSi = QStringLiteral("TOP 1");
    EXPECT_THROW(EnregExisteCondition(QStringLiteral("DB_C_COMMUN"), QStringLiteral("ECRITURE"),
                                      QStringLiteral("WHERE ECR_NUM > 3")),
                 TZuvDALException);
}

TEST_F(BaseScriptable, TableExisteInterrogeLeCatalogue) {
    moteur->tables = QStringList{QStringLiteral("DOSSIER"), QStringLiteral("TMP_X")};
    // An engine may answer for one table directly or only supply its whole list of tables. Both
    // paths must give the same answers and the same errors.
    for (bool directe : {true, false}) {
        moteur->questionDirecte = directe;
        // The previous pass ends with a catalogue failure set, which would break the first lookup
        // of this one.
        moteur->echecCatalogue.clear();
        moteur->appels.clear();
        EXPECT_TRUE(TableExiste(QStringLiteral("db_c_commun"), QStringLiteral("tmp_x")));
        // The name is compared as a whole, so quotes and SQL inside it only make a table that does
        // not exist.
        EXPECT_FALSE(
            TableExiste(QStringLiteral("DB_C_COMMUN"), QStringLiteral("ABSENTE'; DROP TABLE DOSSIER")));
        EXPECT_TRUE(TableMySQLExiste(base, QStringLiteral("DOSSIER")));
        EXPECT_EQ(moteur->appels.last(),
                  directe ? QStringLiteral("TableExiste DOSSIER") : QStringLiteral("ObtenirListeTables"));
        // A lost connection is an error, not an absent table.
        moteur->echecCatalogue = QStringLiteral("Connexion au serveur perdue");
        try {
            TableExiste(QStringLiteral("DB_C_COMMUN"), QStringLiteral("DOSSIER"));
            ADD_FAILURE();
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(), moteur->echecCatalogue);
        }
    }
    // An unknown database name is an error of its own, raised even though the table name exists in
    // the other database.
    try {
        TableExiste(QStringLiteral("DB_AUTRE"), QStringLiteral("DOSSIER"));
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Aucun moteur d'assigné pour la base de données \"DB_AUTRE\" !"));
    }
    // A data access object with no catalogue support of its own. The message names
    // ObtenirListeTables although TableExiste was called, which shows that the lookup falls back
    // on the list when there is no direct answer.
    struct SansCatalogue : TZuvDAL {
        SansCatalogue() : TZuvDAL(ClasseMoteur(TGenreMoteur::SQLite)) {}
    } sansCatalogue;
    try {
        sansCatalogue.TableExiste(QStringLiteral("DOSSIER"));
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("\"ObtenirListeTables\" - n'est pas géré par le moteur \"TZuvMoteurSQLite\" !"));
    }
}

// Brackets around *, ? or # protect them in a LIKE pattern but would be stored as they are in a
// value. They are removed from an INSERT as a whole and from the part of an UPDATE before its
// WHERE, so 'x[#]y' becomes 'x#y' while LIKE 'z[*]' stays. An UPDATE with two WHERE words comes
// back untouched, even the '[?]' of its SET. A SELECT is never concerned, nor a star without
// brackets.
TEST(EchappementsJet, InsertEtUpdate) {
    struct Cas {
        QString sql;
        bool contient;
        QString retire;
    } cas[] = {
        {QStringLiteral("  UPDATE T SET A = 'x[#]y' WHERE B LIKE 'z[*]'"), true,
         QStringLiteral("UPDATE T SET A = 'x#y' WHERE B LIKE 'z[*]'")},
        {QStringLiteral("UPDATE T SET A = '[?]' WHERE B = 1 AND C IN (SELECT C FROM U WHERE D LIKE '[*]')"),
         true,
         QStringLiteral("UPDATE T SET A = '[?]' WHERE B = 1 AND C IN (SELECT C FROM U WHERE D LIKE '[*]')")},
        {QStringLiteral("update T set A = '[*][?]'"), true, QStringLiteral("update T set A = '*?'")},
        {QStringLiteral("INSERT INTO T VALUES ('[#]', 'where [*]')"), true,
         QStringLiteral("INSERT INTO T VALUES ('#', 'where *')")},
        {QStringLiteral("SELECT * FROM T WHERE A LIKE '[*]'"), false, QString()},
        {QStringLiteral("INSERT INTO T VALUES ('*')"), false, QString()},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(ContientEchappementsJet(c.sql), c.contient) << c.sql.toStdString();
        // The result is compared only where an escape was detected, as the other cases define no
        // expected text.
        if (c.contient) {
            EXPECT_EQ(RetirerEchappementsJet(c.sql), c.retire);
        }
    }
    // Month and day are written without a leading zero.
    EXPECT_EQ(FormaterDateMySQL(QDate(2023, 2, 1)), QStringLiteral("DATE('2023-2-1')"));
}

// The same rule seen from the public routine: the stored value loses its brackets, the pattern
// after WHERE keeps them.
TEST_F(BaseScriptable, CreerObjetRequeteRetireLesEchappementsAvantLeWhere) {
    ExecuterSQL(QStringLiteral("DB_C_COMMUN"),
                QStringLiteral("UPDATE ECRITURE SET ECR_LIB = 'n[#]1' WHERE ECR_LIB LIKE 'a[*]'"));
    EXPECT_EQ(moteur->appels.last(),
              QStringLiteral("ExecuterSQL - UPDATE ECRITURE SET ECR_LIB = 'n#1' WHERE ECR_LIB LIKE 'a[*]'"));
}

TEST_F(BaseScriptable, NbEnregEtNbEnregRequete) {
    // The scripted count is 5 while DOSSIER holds 2 rows, so the number returned tells which
    // source was used.
    moteur->resultats.push_back(
        {QStringLiteral("COUNT(*)"), {QStringLiteral("NB_ENREG")}, {ftInteger}, {{5}}});
    auto dossiers =
        CreerObjetRequete(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT * FROM [DOSSIER]"));
    auto ecritures =
        CreerObjetRequete(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT * FROM [ECRITURE]"));
    base.AjouterTableIndexEnCache(*dossiers, {QStringLiteral("DOS_CODE")}, QStringLiteral("DOS_CODE"));
    base.AjouterTableIndexEnCache(*ecritures, {QStringLiteral("X")}, QStringLiteral("X")); // cached, empty
    // Opening the two queries has recorded calls; without this the next check for silence would
    // fail.
    moteur->appels.clear();
    EXPECT_EQ(NbEnreg(QStringLiteral("DB_C_COMMUN"), QStringLiteral("dossier")), 2);
    EXPECT_TRUE(moteur->appels.isEmpty());
    // A cached table without rows is not taken as a count of zero: the engine is asked, and its 5
    // wins.
    EXPECT_EQ(NbEnreg(QStringLiteral("DB_C_COMMUN"), QStringLiteral("ECRITURE")), 5);
    EXPECT_EQ(moteur->appels,
              QStringList{QStringLiteral("ExecuterSQL C SELECT COUNT(*) AS NB_ENREG FROM [ECRITURE]")});
    // Here the answer is the number of rows the query itself returns, with or without an alias
    // after the table.
    EXPECT_EQ(NbEnregRequete(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT * FROM [DOSSIER] D")), 2);
    EXPECT_EQ(NbEnregRequeteDAL(base, QStringLiteral("SELECT * FROM [DOSSIER]")), 2);
}

TEST_F(BaseScriptable, EditionEtRafraichissement) {
    auto q = CreerObjetRequete(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT * FROM [DOSSIER]"));
    // The cursor is put on 0002 so that the two refreshes differ: given a key field the query
    // comes back to that record, given none it restarts on 0001.
    q->Last();
    RafraichirRequete(*q, QStringLiteral("DOS_CODE"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("DOS_CODE"))->AsString(), QStringLiteral("0002"));
    RafraichirRequete(*q);
    EXPECT_EQ(q->FieldByName(QStringLiteral("DOS_CODE"))->AsString(), QStringLiteral("0001"));

    // A closed query in the list is opened, not skipped.
    q->Close();
    RafraichirTables({q.get()});
    EXPECT_TRUE(q->Active());
    moteur->appels.clear();
    // Moves to 0002 again. Two refreshes must cost one engine call each and both must keep that
    // position.
    q->Next();
    RafraichirTables({q.get()});
    RafraichirTablesMySQL({q.get()});
    EXPECT_EQ(moteur->appels.size(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("DOS_CODE"))->AsString(), QStringLiteral("0002"));
    // A plain memory dataset has no engine behind it, so it is refused with an exception.
    TMemDataSet autre;
    EXPECT_THROW(RafraichirTablesMySQL({&autre}), Exception);

    // A query of memo fields only cannot find its record again: closed and opened instead.
    moteur->resultats.insert(
        moteur->resultats.begin(),
        {QStringLiteral("DOS_OBS"), {QStringLiteral("DOS_OBS")}, {ftMemo}, {{QStringLiteral("a")}}});
    // Its SQL also names DOSSIER, which is why the memo result was put at the head of the scripted
    // list, before the one for the whole table.
    auto memos =
        CreerObjetRequete(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT DOS_OBS FROM [DOSSIER]"));
    moteur->appels.clear();
    RafraichirTables({memos.get()});
    EXPECT_TRUE(memos->Active());
    EXPECT_EQ(memos->FieldByName(QStringLiteral("DOS_OBS"))->AsString(), QStringLiteral("a"));
    EXPECT_EQ(moteur->appels.size(), 1);
    EXPECT_TRUE(journal().contains(QStringLiteral("Rafraichissement impossible!")));

    ModeEdition(*q);
    EXPECT_EQ(q->State(), dsEdit);
    SupprimerEnreg(*q); // editing: the record is deleted in memory
    EXPECT_EQ(q->RecordCount(), 1);
    // With no filter active and a position of -1 the record is added at the end, and the query is
    // left in insertion.
    AjouterEnreg(*q, -1);
    EXPECT_EQ(q->State(), dsInsert);
    SupprimerEnreg(*q); // inserting: cancelled
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(q->RecordCount(), 1);
}

TEST_F(BaseScriptable, ValiderEnregJournaliseLEchec) {
    auto q = CreerObjetRequete(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT * FROM [DOSSIER]"));
    // Makes Post write through the engine, without which the scripted write failure would not be
    // met.
    q->SetRequestLive(true);
    moteur->echecEcriture = QStringLiteral("Enregistrement verrouillé par un autre utilisateur");
    q->Append();
    q->FieldByName(QStringLiteral("DOS_CODE"))->SetAsString(QStringLiteral("0003"));
    EXPECT_THROW(ValiderEnreg(*q), TZuvDALException);
    const QStringList lignes = lignesJournal();
    EXPECT_EQ(lignes.mid(lignes.size() - 3),
              (QStringList{moteur->echecEcriture, QStringLiteral("ValiderEnreg | DOSSIER"),
                           moteur->echecEcriture}));
    // The failed validation leaves the new record pending with its 0003, so a second attempt
    // succeeds without typing it again and brings the 2 rows to 3.
    moteur->echecEcriture.clear();
    ValiderEnreg(*q);
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(moteur->appels.last(), QStringLiteral("Ajouter"));
}

TEST(TailleChampDAO, TaillesDesChampsDUnFichierJet) {
    test::DossierTemporaire dossier;
    const QString chemin = dossier.fichier(QStringLiteral("D_COMPTA.MDB"));
    // Closed at once, since TailleChampDAO is given a path and opens the file by itself.
    test::creerBaseFamille(QStringLiteral("D_COMPTA"), chemin).fermer();
    // A text, a long and an amount.
    EXPECT_EQ(TailleChampDAO(chemin, QStringLiteral("ligne_ecriture"), QStringLiteral("LE_LIB")), 50);
    EXPECT_EQ(TailleChampDAO(chemin, QStringLiteral("LIGNE_ECRITURE"), QStringLiteral("le_folio")), 4);
    EXPECT_EQ(TailleChampDAO(chemin, QStringLiteral("LIGNE_ECRITURE"), QStringLiteral("LE_DEB_PIV")), 8);
    EXPECT_THROW(TailleChampDAO(chemin, QStringLiteral("LIGNE_ECRITURE"), QStringLiteral("ABSENT")),
                 Exception);
    EXPECT_THROW(TailleChampDAO(chemin, QStringLiteral("ABSENTE"), QStringLiteral("LE_LIB")), std::exception);
}

TEST_F(BaseScriptable, LigneSQLDeLaMacro) {
    // Removes the current executor and keeps it. The macro line can then only work through the one
    // that EnregistrerCoucheDonnees installs.
    const TExecuteurSQLMacro avant = DefinirExecuteurSQLMacro({});
    EnregistrerCoucheDonnees();
    EXPECT_TRUE(ExecuterSQLMacro(QStringLiteral("DB_C_COMMUN"), QStringLiteral("DELETE * FROM ECRITURE")));
    EXPECT_EQ(moteur->appels.last(), QStringLiteral("ExecuterSQL - DELETE * FROM ECRITURE"));
    moteur->echecSi = QStringLiteral("ECRITURE");
    EXPECT_THROW(ExecuterSQLMacro(QStringLiteral("DB_C_COMMUN"), QStringLiteral("DELETE * FROM ECRITURE")),
                 TZuvDALException);
    // The executor is shared by the whole program, so it is put back for the tests that follow.
    DefinirExecuteurSQLMacro(avant);
}

TEST_F(BaseScriptable, AjouterEnregInsereOuAjoute) {
    auto q = CreerObjetRequete(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT * FROM [DOSSIER]"));
    // Every row passes this filter: only the fact that filtering is on may change where a record
    // is added.
    q->SetFilter(QStringLiteral("DOS_CODE <> 'x'"));
    q->SetFiltered(true);
    // Adds a record from the first row and returns the code then found in first place: the new
    // code means it was inserted at the cursor, the former one that it was appended.
    auto ajouter = [&](int position, const char* code) {
        q->First();
        AjouterEnreg(*q, position);
        q->FieldByName(QStringLiteral("DOS_CODE"))->SetAsString(QString::fromLatin1(code));
        q->Post();
        q->First();
        return q->FieldByName(QStringLiteral("DOS_CODE"))->AsString();
    };
    EXPECT_EQ(ajouter(-1, "0009"), QStringLiteral("0001")); // filtered, not empty: appended
    EXPECT_EQ(ajouter(0, "0000"), QStringLiteral("0000"));  // filtered, position 0: at the cursor
    q->SetFiltered(false);
    EXPECT_EQ(ajouter(0, "0008"), QStringLiteral("0000")); // neither filtered nor detail: appended
}
