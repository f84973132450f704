// The statement batch: grouping on a recording engine, then the real engines (Jet store, MariaDB).
#include "BaseJet.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "generateur/StructuresCabinet.h"
#include "tests/support/Serveur.h"
#include <QtCore/QCoreApplication>

namespace {

// Records the texts it is sent; a text holding echecSi fails.
struct MoteurLot : TZuvDAL {
    // Declares itself a MySQL engine, which is what makes the batch rewrite Jet syntax before
    // sending.
    MoteurLot() : TZuvDAL(ClasseMoteur(TGenreMoteur::MySQL)) {}
    QStringList envois;
    QString echecSi;
    // The failure comes before the recording, so envois lists accepted texts only.
    void EnvoyerRequete(const QString& requete) override {
        if (!echecSi.isEmpty() && requete.contains(echecSi))
            throw TZuvDALException(QStringLiteral("échec du lot"));
        envois << requete;
    }
};

class Lot : public ::testing::Test {
protected:
    Lot() {
        moteur = new MoteurLot;
        // The base owns the engine from here on; moteur is a plain pointer kept to inspect it,
        // valid as long as the base keeps that engine.
        base.AdopterMoteur(std::unique_ptr<TZuvDAL>(moteur));
    }
    TZuvDataBase base;
    MoteurLot* moteur;
};

// Jet syntax with brackets and DELETE *, so a rewritten statement can be told from one sent as
// given.
QString Ordre(int i) {
    return QStringLiteral("DELETE * FROM [T] WHERE [N] = %1").arg(i);
}

} // namespace

TEST_F(Lot, GroupesDeMaxRequetes) {
    TTransaction t(base);
    EXPECT_EQ(t.MaxRequetes(), 1000);
    EXPECT_TRUE(t.CompatibiliteJET);
    t.Valider(); // nothing to send
    EXPECT_TRUE(moteur->envois.isEmpty());

    // 999 statements stay one below the limit, so nothing may leave yet.
    for (int i = 1; i < 1000; ++i)
        t.ExecuterSQL(Ordre(i));
    EXPECT_TRUE(moteur->envois.isEmpty());
    t.ExecuterSQL(Ordre(1000)); // the 1000th sends all at once
    ASSERT_EQ(moteur->envois.size(), 1);
    EXPECT_TRUE(t.Requetes().isEmpty());
    EXPECT_EQ(moteur->envois[0].count(QStringLiteral("WHERE N = ")), 1000)
        << moteur->envois[0].left(80).toStdString(); // rewritten for MySQL

    // Groups of MaxRequetes, each statement ended by one ";" and nothing else between them.
    moteur->envois.clear();
    // With a limit of 10 the five statements wait. Lowering it to 2 sends nothing by itself;
    // Valider then cuts the list into groups of 2, 2 and 1.
    t.SetMaxRequetes(10);
    // Without the rewriting, the texts sent can be compared directly with Ordre(i).
    t.CompatibiliteJET = false;
    // The third statement brings its own semicolon and must still end with just one.
    for (int i = 1; i <= 5; ++i)
        t.ExecuterSQL(i == 3 ? Ordre(i) + u';' : Ordre(i));
    t.SetMaxRequetes(2);
    t.Valider();
    EXPECT_EQ(moteur->envois, (QStringList{Ordre(1) + u';' + Ordre(2) + u';',
                                           Ordre(3) + u';' + Ordre(4) + u';', Ordre(5) + u';'}));
    EXPECT_TRUE(t.Requetes().isEmpty());
}

TEST_F(Lot, Annuler) {
    TTransaction t(base);
    struct Cas {
        int aPartirDe;
        int restent;
    };
    // Annuler(n) keeps the first n statements and drops the rest. With five waiting, 2 leaves
    // Ordre(1) and Ordre(2), while 5 or 9 removes nothing.
    for (const Cas c : {Cas{0, 0}, Cas{2, 2}, Cas{4, 4}, Cas{5, 5}, Cas{9, 5}}) {
        t.Annuler(0);
        for (int i = 1; i <= 5; ++i)
            t.ExecuterSQL(Ordre(i));
        t.Annuler(c.aPartirDe);
        ASSERT_EQ(t.Requetes().size(), c.restent) << c.aPartirDe;
        // last() must not be called on an empty list, which is what Annuler(0) leaves.
        if (c.restent) {
            EXPECT_EQ(t.Requetes().last(), Ordre(c.restent));
        }
    }
}

TEST_F(Lot, UnGroupeEnEchecNEstPasRenvoyeAvecLesPrecedents) {
    TTransaction t(base);
    t.SetMaxRequetes(100);
    t.CompatibiliteJET = false;
    for (int i = 1; i <= 7; ++i)
        t.ExecuterSQL(Ordre(i));
    // Lowered once all seven are waiting, which makes the groups 1 to 3, 4 to 6, and 7. Ordre(5)
    // then fails the second group after the first has gone.
    t.SetMaxRequetes(3);
    moteur->echecSi = Ordre(5);
    EXPECT_THROW(t.Valider(), TZuvDALException);
    EXPECT_EQ(moteur->envois.size(), 1);
    // The sent group left the list; the failing group and the next stay for a second attempt.
    EXPECT_EQ(t.Requetes(), (QStringList{Ordre(4), Ordre(5), Ordre(6), Ordre(7)}));
    // The second attempt starts at Ordre(4). The first group appears once in envois, so its
    // statements are not run twice.
    moteur->echecSi.clear();
    t.Valider();
    EXPECT_EQ(moteur->envois,
              (QStringList{Ordre(1) + u';' + Ordre(2) + u';' + Ordre(3) + u';',
                           Ordre(4) + u';' + Ordre(5) + u';' + Ordre(6) + u';', Ordre(7) + u';'}));
}

// ---- On the MariaDB server

namespace {

// The process number keeps test runs going on at the same time on one server out of each other's
// schema.
QString Schema() {
    return QStringLiteral("test_data_utilitaires_%1").arg(QCoreApplication::applicationPid());
}

class LotMySQL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnregistrerMoteurMySQL(); }
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("j.rpt"), true);
        base.SetDatabaseName(QStringLiteral("DB_WEB"));
        base.SetRepertoireStructure(dossier.chemin());
        const test::ServeurMariaDB s = test::serveurMariaDB();
        // The base is named like a Jet file; the engine works in the schema of that name without
        // its extension, the one created just below.
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                         s.motDePasse, Schema() + QStringLiteral(".MDB"), QString(), s.utilisateur);
        moteur = base.Moteur();
        // The engine takes statements before the base is opened, which lets the schema be made
        // first. The drop clears what an interrupted run with the same process number may have
        // left.
        moteur->Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + Schema());
        moteur->Executer(QStringLiteral("CREATE DATABASE ") + Schema());
        // The account categories of the firm's accounting commons, as on the server.
        for (const generateur::TTableStructure& t :
             generateur::FamilleBase(QStringLiteral("C_COMPTA")).tables)
            if (qstrcmp(t.nom, "CATEGORIE") == 0)
                moteur->Executer(generateur::CreationTableMySQL(t, Schema()));
        base.Open();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp stopped early. A null engine means nothing was
        // created, so there is nothing to drop or close.
        if (!moteur)
            return;
        // The base is closed before its schema is dropped, and the engine it owns is still usable
        // for the drop.
        base.Close();
        moteur->Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + Schema());
        FermerFichierErreurs();
    }
    // The statement must hold %1 where the schema name goes. It runs directly on the engine, past
    // the batch, so it shows what the server holds; the engine's field separator is replaced by
    // "|".
    QString Lire(const QString& sql) {
        QStringList lignes;
        moteur->Executer(sql.arg(Schema()), lignes);
        return lignes.join(u',').replace(QStringLiteral("£¤"), QStringLiteral("|"));
    }
    test::DossierTemporaire dossier;
    TZuvDataBase base;
    TZuvDAL* moteur = nullptr;
};

} // namespace

TEST_F(LotMySQL, GroupesEnvoyesEnUneRequete) {
    TTransaction t(base);
    t.SetMaxRequetes(4);
    t.ExecuterSQL(QStringLiteral("DELETE * FROM CATEGORIE"));
    // Each label tests the quoting inside a group: a semicolon within a literal must not end the
    // statement, and a final backslash must be escaped or MySQL would take the closing quote as
    // part of the text.
    const QStringList libelles{QStringLiteral("L'apostrophe; et point-virgule"),
                               QStringLiteral("C:\\dossier\\"), QStringLiteral("\"guillemets\""),
                               QStringLiteral("Élan")};
    for (int i = 0; i < libelles.size(); ++i)
        t.ExecuterSQL(QStringLiteral("INSERT INTO [CATEGORIE] ([CAT_CODE], [CAT_LIB]) VALUES (%1, %2)")
                          .arg(i + 1)
                          .arg(ValeurSQL(ftString, libelles[i])));
    // The fourth statement sent the first group; the fifth waits.
    EXPECT_EQ(t.Requetes().size(), 1);
    // The first group was the DELETE and three inserts, hence three rows; the fourth label is
    // still in the batch.
    EXPECT_EQ(Lire(QStringLiteral("SELECT COUNT(*) FROM %1.CATEGORIE")), QStringLiteral("3"));
    t.Valider();
    EXPECT_EQ(Lire(QStringLiteral("SELECT CAT_LIB FROM %1.CATEGORIE ORDER BY CAT_CODE")),
              libelles.join(u','));
}

TEST_F(LotMySQL, GroupeEnEchecAnnuleEtJournalise) {
    TTransaction t(base);
    t.SetMaxRequetes(100);
    for (int i = 1; i <= 3; ++i)
        t.ExecuterSQL(QStringLiteral("INSERT INTO CATEGORIE (CAT_CODE, CAT_LIB) VALUES (%1, 'a')").arg(i));
    // These three rows are committed on their own, so the rollback of the next group must leave
    // them.
    t.Valider();
    t.ExecuterSQL(QStringLiteral("INSERT INTO CATEGORIE (CAT_CODE, CAT_LIB) VALUES (4, 'b')"));
    t.ExecuterSQL(QStringLiteral("INSERT INTO CATEGORIE (CAT_CODE, CAT_LIB) VALUES (2, 'doublon')"));
    t.ExecuterSQL(QStringLiteral("INSERT INTO CATEGORIE (CAT_CODE, CAT_LIB) VALUES (5, 'c')"));
    try {
        t.Valider();
        FAIL() << "duplicate key accepted";
    } catch (const TZuvDALException& e) {
        // Statements are numbered from 1 within the group: the insert of key 2 comes second, after
        // that of key 4. The text quoted includes the semicolon added by the batch.
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("Ordre n°2 : INSERT INTO CATEGORIE (CAT_CODE, CAT_LIB) VALUES (2, 'doublon');")))
            << e.Message().toStdString();
    }
    // The whole group was rolled back, it stays to be sent again, and the error is in the log.
    EXPECT_EQ(Lire(QStringLiteral("SELECT COUNT(*) FROM %1.CATEGORIE")), QStringLiteral("3"));
    // Key 4 had been accepted before the duplicate, yet the count above is 3 and not 4, and its
    // statement is kept with the other two.
    EXPECT_EQ(t.Requetes().size(), 3);
    EXPECT_TRUE(AnsiVersUnicode(test::lireFichier(NomFichierErreurs())).contains(QStringLiteral("doublon")));
    // Keeps the insert of key 4 and drops the duplicate with the one after it, so the next Valider
    // can succeed.
    t.Annuler(1);
    t.Valider();
    EXPECT_EQ(Lire(QStringLiteral("SELECT CAT_CODE FROM %1.CATEGORIE ORDER BY CAT_CODE")),
              QStringLiteral("1,2,3,4"));
}

// The Jet store runs one statement per request: a group of several is refused whole and stays in
// the batch; with MaxRequetes 1 every statement runs.
using test::BaseJet;

TEST_F(BaseJet, LotSurLeMoteurJet) {
    TTransaction t(*base);
    t.ExecuterSQL(QStringLiteral("DELETE * FROM CLIENT WHERE CLI_CODE = 'C1'"));
    t.ExecuterSQL(QStringLiteral("DELETE * FROM CLIENT WHERE CLI_CODE = 'C2'"));
    try {
        t.Valider();
        ADD_FAILURE() << "group of two accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Caractères trouvés après la fin de l'instruction SQL.");
    }
    // Neither DELETE took effect, not even the first: the store still has its three rows.
    EXPECT_EQ(t.Requetes().size(), 2);
    EXPECT_EQ(Lire(QStringLiteral("SELECT COUNT(*) FROM CLIENT")), QStringLiteral("3"));

    t.Annuler(0);
    // With a limit of 1, ExecuterSQL sends each statement at once and Valider is not needed. The
    // semicolon inside 'x;y' is part of the value and does not end the statement.
    t.SetMaxRequetes(1);
    t.ExecuterSQL(QStringLiteral("DELETE * FROM CLIENT WHERE CLI_CODE = 'C1'"));
    t.ExecuterSQL(QStringLiteral("UPDATE CLIENT SET CLI_NOM = 'x;y' WHERE CLI_CODE = 'C2'"));
    EXPECT_TRUE(t.Requetes().isEmpty());
    // Eight characters cover the whole C2 row and the start of the next, and stop before the name
    // of C3, which contains a line break.
    EXPECT_EQ(Lire(QStringLiteral("SELECT CLI_CODE, CLI_NOM FROM CLIENT ORDER BY CLI_CODE")).left(8),
              QStringLiteral("C2|x;y,C"));
}

// A compound statement is not a group: it goes to the server whole.
TEST_F(LotMySQL, InstructionComposeeEnvoyeeEntiere) {
    // Sent directly to the engine, not through a batch. Cutting the text at its first semicolon
    // would leave a procedure without its END, which the server would refuse; the procedure is
    // created but not called.
    moteur->EnvoyerRequete(
        QStringLiteral("CREATE PROCEDURE p_vider() BEGIN DELETE FROM CATEGORIE; "
                       "INSERT INTO CATEGORIE (CAT_CODE, CAT_LIB) VALUES (9, 'p;q'); END"));
    EXPECT_EQ(Lire(QStringLiteral(
                  "SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1'")),
              QStringLiteral("p_vider"));
}
