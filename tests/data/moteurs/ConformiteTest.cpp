// The engine conformance suite: the same Jet-dialect statements, through the layer's routines, on
// every engine (Jet store, SQLite, MariaDB, remote data service), with the same results.
#include "data/U_AccesMoteur.h"
#include "data/U_BlocImmediat.h"
#include "data/U_Relations.h"
#include "data/U_UniteTravail.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ValeursDonnees.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "foundation/noyau/U_GardeFenetres.h"
#include "platform/DateJour.h"
#include "platform/Monnaie.h"
#include "tests/data/moteurs/FixtureConformite.h"
#include "tests/support/ImpressionQString.h"
#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

using namespace conformite;

class Conformite : public BaseConformite, public testing::WithParamInterface<TMoteurTeste> {
protected:
    void SetUp() override { ouvrir(GetParam()); }
};

} // namespace

TEST_P(Conformite, ValeursLuesParFluxCommeParJeu) {
    ctx->structure(
        QStringLiteral(
            "CREATE TABLE VALEURS (ID INTEGER, T VARCHAR(20), G BIGINT, D DATETIME, R DOUBLE, B %1)")
            .arg(ctx->typeOctets()));
    executer(QStringLiteral("INSERT INTO VALEURS (ID, T, G, D, R) VALUES (1, 'abc  ', 5000000000, %1, 2.5)")
                 .arg(date(2024, 3, 5, QTime(14, 5, 9))));
    executer(QStringLiteral("INSERT INTO VALEURS (ID, T, G, D, R) VALUES (2, ' ', NULL, %1, NULL)")
                 .arg(date(2024, 2, 29)));
    executer(
        QStringLiteral("INSERT INTO VALEURS (ID, T, G, D, R) VALUES (3, NULL, -5000000000, NULL, -0.25)"));
    ctx->ecrireOctets(QStringLiteral("VALEURS"), QStringLiteral("B"), 1,
                      QByteArray("\x01\xFF"
                                 "ab",
                                 4));

    const QString sql = QStringLiteral("SELECT ID, T, G, D, R FROM VALEURS ORDER BY ID");
    // Final blanks dropped, a lone blank kept; whole numbers past 32 bits whole; dates as days.
    EXPECT_EQ(lire(sql), QStringLiteral("1|abc|5000000000|05/03/2024 14:05:09|2,5,"
                                        "2| |NULL|29/02/2024|NULL,"
                                        "3|NULL|-5000000000|NULL|-0,25"));
    // Streamed, the same rows: the same nulls, texts and whole numbers (dates and reals come as
    // the engine writes them, and are not compared as texts).
    const QList<QStringList> attendu = jeu(sql);
    int n = 0;
    ctx->dal().ParcourirRequete(sql, [&](const TLigneLue& l) {
        ASSERT_LT(n, attendu.size());
        ASSERT_EQ(l.NbColonnes(), 5);
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(l.EstNul(c), attendu[n][c] == u"NULL") << "ligne " << n << " colonne " << c;
        for (int c : {0, 1, 2}) {
            if (!l.EstNul(c)) {
                EXPECT_EQ(l.Texte(c), attendu[n][c]) << "ligne " << n << " colonne " << c;
            }
        }
        qint64 g = 0;
        EXPECT_EQ(l.Entier(2, g), !l.EstNul(2));
        if (!l.EstNul(2)) {
            EXPECT_EQ(QString::number(g), attendu[n][2]);
        }
        ++n;
    });
    EXPECT_EQ(n, 3);
    // Bytes come back as they were written.
    if (!ctx->octets)
        return;
    auto q = CreerObjetRequete(nom(), QStringLiteral("SELECT B FROM VALEURS ORDER BY ID"));
    EXPECT_EQ(q->Fields(0)->AsBytes(), QByteArray("\x01\xFF"
                                                  "ab",
                                                  4));
    q->Next();
    EXPECT_TRUE(q->Fields(0)->IsNull());
}

TEST_P(Conformite, LignesAffectees) {
    ctx->structure(QStringLiteral("CREATE TABLE T (ID INTEGER, N INTEGER)"));
    for (int i = 1; i <= 4; ++i)
        executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (%1, %2)").arg(i).arg(i % 2));
    const struct {
        const char* sql;
        int lignes;
    } cas[] = {
        {"UPDATE T SET N = N + 10 WHERE N = 1", 2},
        {"UPDATE T SET N = 5 WHERE ID = 99", 0},
        {"INSERT INTO T (ID, N) VALUES (5, 0)", 1},
        {"DELETE * FROM T WHERE N = 0", 3},
        {"DELETE FROM T", 2},
    };
    for (const auto& c : cas)
        EXPECT_EQ(modifier(QString::fromLatin1(c.sql)), c.lignes) << c.sql;
}

TEST_P(Conformite, StructureCreeeEtDetruite) {
    ctx->structure(QStringLiteral("CREATE TABLE CLIENT (CODE VARCHAR(10), NOM VARCHAR(40))"));
    ctx->structure(QStringLiteral("CREATE UNIQUE INDEX IX_CODE ON CLIENT (CODE)"));
    EXPECT_TRUE(TableExiste(nom(), QStringLiteral("client")));
    executer(QStringLiteral("INSERT INTO CLIENT (CODE, NOM) VALUES ('A1', 'Un')"));
    // refused when it runs, or at the next request of an engine that queues its writes
    EXPECT_ANY_THROW({
        executer(QStringLiteral("INSERT INTO CLIENT (CODE, NOM) VALUES ('A1', 'Deux')"));
        lire(QStringLiteral("SELECT CODE FROM CLIENT"));
    });
    EXPECT_EQ(lire(QStringLiteral("SELECT CODE, NOM FROM CLIENT")), QStringLiteral("A1|Un"));
    ctx->structure(QStringLiteral("DROP TABLE CLIENT"));
    EXPECT_FALSE(TableExiste(nom(), QStringLiteral("CLIENT")));
}

TEST_P(Conformite, CompteurJamaisReutilise) {
    ctx->structure(QStringLiteral("CREATE TABLE COMPTEUR (%1, LIB VARCHAR(20))")
                       .arg(ctx->colonneCompteur(QStringLiteral("NUM"))));
    const QString inserer = QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES ('%1')");
    EXPECT_EQ(ExecuterSQLInsert(nom(), inserer.arg(QStringLiteral("un")), true), 1);
    EXPECT_EQ(ExecuterSQLInsert(nom(), inserer.arg(QStringLiteral("deux")), true), 2);
    executer(QStringLiteral("DELETE FROM COMPTEUR WHERE NUM = 2"));
    EXPECT_EQ(ExecuterSQLInsert(nom(), inserer.arg(QStringLiteral("trois")), true), 3);
    EXPECT_EQ(lire(QStringLiteral("SELECT NUM, LIB FROM COMPTEUR ORDER BY NUM")),
              QStringLiteral("1|un,3|trois"));
}

// A table made closed with an index of the structure: the opening makes that index current.
TEST_P(Conformite, TableCreeeFermeeAvecSonIndex) {
    ctx->structure(QStringLiteral("CREATE TABLE COMPTEUR (%1, LIB VARCHAR(20))")
                       .arg(ctx->colonneCompteur(QStringLiteral("NUM"))));
    for (const char* lib : {"b", "a", "c"})
        ExecuterSQLInsert(
            nom(), QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES ('%1')").arg(QLatin1String(lib)), true);
    std::unique_ptr<TZuvTable> t =
        CreerObjetTable(nom(), QStringLiteral("COMPTEUR"), QStringLiteral("PK"), false, mcComplet);
    ASSERT_FALSE(t->Active());
    t->Open();
    EXPECT_EQ(t->IndexName(), QStringLiteral("PK"));
    ASSERT_TRUE(t->FindKey({QVariant(2)}));
    EXPECT_EQ(t->FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("a"));
    t->Close();
    t->Open();
    EXPECT_TRUE(t->FindKey({QVariant(3)}));
}

TEST_P(Conformite, BlocTransactionnelToutOuRien) {
    ctx->structure(QStringLiteral("CREATE TABLE T (ID INTEGER, N INTEGER)"));
    ctx->structure(QStringLiteral("CREATE UNIQUE INDEX IX_ID ON T (ID)"));
    executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (1, 0)"));
    const QString avant = QStringLiteral("1|0");
    { // abandoned: nothing stays
        TBlocTransactionnel bloc(ctx->base());
        executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (2, 0)"));
        executer(QStringLiteral("UPDATE T SET N = 7 WHERE ID = 1"));
    }
    EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), avant);
    // a statement of the block fails (when it runs or when the block is sent): nothing stays
    EXPECT_ANY_THROW({
        TBlocTransactionnel bloc(ctx->base());
        executer(QStringLiteral("UPDATE T SET N = 7 WHERE ID = 1"));
        executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (1, 0)"));
        bloc.Valider();
    });
    EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), avant);
    { // committed: everything stays
        TBlocTransactionnel bloc(ctx->base());
        executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (2, 0)"));
        executer(QStringLiteral("UPDATE T SET N = 7 WHERE ID = 1"));
        bloc.Valider();
    }
    EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), QStringLiteral("1|7,2|0"));
}

// Inside a transactional block each write's changed rows are told once the engine knows them (at
// once, or when the batch carrying it returns), in order, beyond the batches of the engines that
// send a block in batches; a refused statement is never told, those before it are, and nothing of
// that block stays. The data service's queue cannot tell (-1).
TEST_P(Conformite, LignesAffecteesDansUnBloc) {
    ctx->structure(QStringLiteral("CREATE TABLE T (ID INTEGER, N INTEGER)"));
    ctx->structure(QStringLiteral("CREATE UNIQUE INDEX IX_ID ON T (ID)"));
    for (int i = 1; i <= 4; ++i)
        executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (%1, 0)").arg(i));
    QList<int> recus, attendus;
    auto compter = [&](const QString& sql, int lignes) {
        ctx->dal().ExecuterSQLCompte(sql, [&recus](int n) { recus << n; });
        attendus << (ctx->compteParExecuter ? -1 : lignes);
    };
    {
        TBlocTransactionnel bloc(ctx->base());
        for (int k = 0; k < 650; ++k) {
            if (k % 2 == 0)
                compter(QStringLiteral("UPDATE T SET N = N + 1 WHERE ID IN (1, 3)"), 2);
            else
                compter(QStringLiteral("UPDATE T SET N = 5 WHERE ID = 99"),
                        0); // the same value twice: nothing left
        }
        compter(QStringLiteral("DELETE * FROM T WHERE ID = 2"), 1);
        bloc.Valider();
    }
    EXPECT_EQ(recus, attendus);
    EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), QStringLiteral("1|325,3|325,4|0"));

    recus.clear();
    attendus.clear();
    EXPECT_ANY_THROW({
        TBlocTransactionnel bloc(ctx->base());
        compter(QStringLiteral("UPDATE T SET N = 7 WHERE ID = 1"), 1);
        ctx->dal().ExecuterSQLCompte(QStringLiteral("INSERT INTO T (ID, N) VALUES (1, 0)"),
                                     [&recus](int n) { recus << n; });
        ctx->dal().ExecuterSQLCompte(QStringLiteral("UPDATE T SET N = 8 WHERE ID = 3"),
                                     [&recus](int n) { recus << n; });
        bloc.Valider();
    });
    if (ctx->compteParExecuter)
        attendus = {-1, -1, -1}; // told at once, before the service answers the block
    EXPECT_EQ(recus, attendus);
    EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), QStringLiteral("1|325,3|325,4|0"));
}

// A grouped reading changes no answer: its readings give the rows, a write or a transactional
// block inside it applies as outside, and its end leaves the base to the next statements.
TEST_P(Conformite, LectureGroupeeSansEffetSurLesReponses) {
    ctx->structure(QStringLiteral("CREATE TABLE T (ID INTEGER, N INTEGER)"));
    executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (1, 0)"));
    {
        AccesMoteur::TLectureGroupee lecture(ctx->dal());
        EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T")), QStringLiteral("1|0"));
        executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (2, 0)"));
        EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), QStringLiteral("1|0,2|0"));
        {
            TBlocTransactionnel bloc(ctx->base());
            executer(QStringLiteral("UPDATE T SET N = 9 WHERE ID = 1"));
        }
        {
            TBlocTransactionnel bloc(ctx->base());
            executer(QStringLiteral("UPDATE T SET N = 5 WHERE ID = 2"));
            bloc.Valider();
        }
        EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), QStringLiteral("1|0,2|5"));
    }
    {
        TBlocTransactionnel bloc(ctx->base());
        executer(QStringLiteral("UPDATE T SET N = 6 WHERE ID = 1"));
        bloc.Valider();
    }
    EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), QStringLiteral("1|6,2|5"));
}

// Inside an immediate block a read sees the block's writes (a row updated twice keeps both
// changes); abandoned, nothing stays. The data service sends its queue at the block's end.
TEST_P(Conformite, BlocImmediatLitSesEcritures) {
    if (!ctx->blocImmediat)
        GTEST_SKIP() << "le service de données envoie le bloc à sa fin";
    ctx->structure(QStringLiteral("CREATE TABLE T (ID INTEGER, N INTEGER)"));
    executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (1, 0)"));
    {
        TBlocTransactionnelImmediat bloc(ctx->base());
        for (int i = 0; i < 2; ++i) {
            const int n = lire(QStringLiteral("SELECT N FROM T WHERE ID = 1")).toInt();
            executer(QStringLiteral("UPDATE T SET N = %1 WHERE ID = 1").arg(n + 5));
        }
        executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (2, 0)"));
        EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), QStringLiteral("1|10,2|0"));
    }
    EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), QStringLiteral("1|0"));
    {
        TBlocTransactionnelImmediat bloc(ctx->base());
        executer(QStringLiteral("UPDATE T SET N = 3 WHERE ID = 1"));
        bloc.Valider();
    }
    EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), QStringLiteral("1|3"));
}

// Inside an immediate block the statements run at once: a new row's counter is read there.
TEST_P(Conformite, BlocImmediatDonneSesCompteurs) {
    if (!ctx->blocImmediat)
        GTEST_SKIP() << "le service de données envoie le bloc à sa fin";
    ctx->structure(QStringLiteral("CREATE TABLE COMPTEUR (%1, LIB VARCHAR(20))")
                       .arg(ctx->colonneCompteur(QStringLiteral("NUM"))));
    const QString inserer = QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES ('%1')");
    {
        TBlocTransactionnelImmediat bloc(ctx->base());
        EXPECT_EQ(ExecuterSQLInsert(nom(), inserer.arg(QStringLiteral("un")), true), 1);
        EXPECT_EQ(ExecuterSQLInsert(nom(), inserer.arg(QStringLiteral("deux")), true), 2);
        bloc.Valider();
    }
    {
        TBlocTransactionnelImmediat bloc(ctx->base());
        EXPECT_GT(ExecuterSQLInsert(nom(), inserer.arg(QStringLiteral("abandon")), true), 2);
    }
    EXPECT_EQ(lire(QStringLiteral("SELECT NUM, LIB FROM COMPTEUR ORDER BY NUM")),
              QStringLiteral("1|un,2|deux"));
}

// A road's unit of work: inside an open block it joins it, and a joined unit that ends without
// committing (a failure, a refusal) condemns the block, whose end then raises and keeps nothing; a
// joined unit that wrote nothing and says so leaves it to commit. What waits for the commit runs
// after it, with no transaction open on this thread, or not at all when the block rolls back. A
// block collects its statements (the marks of a road wait for its end) only on MySQL outside an
// immediate block, and on the data service.
TEST_P(Conformite, UniteDeTravailJointeOuProprietaire) {
    ctx->structure(QStringLiteral("CREATE TABLE T (ID INTEGER, N INTEGER)"));
    executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (1, 0)"));
    QStringList vus;
    const auto apres = [&vus](const char* Quoi) {
        return [&vus, Quoi] { vus << QString::fromUtf8(Quoi) + u'|' + TransactionsOuvertes(); };
    };
    // A joined part that failed: nothing of the owner's work is kept, nothing waits for it.
    EXPECT_ANY_THROW({
        TUniteTravail proprietaire(ctx->base());
        EXPECT_TRUE(proprietaire.Proprietaire());
        EXPECT_EQ(TransactionsOuvertes(), nom());
        EXPECT_EQ(AccesMoteur::BlocEnAttente(ctx->base().Moteur()), !ctx->blocImmediat);
        executer(QStringLiteral("UPDATE T SET N = 1 WHERE ID = 1"));
        proprietaire.ApresValidation(apres("annulée"));
        try {
            TUniteTravail jointe(ctx->base());
            EXPECT_FALSE(jointe.Proprietaire());
            executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (2, 0)"));
            throw std::runtime_error("refus");
        } catch (const std::runtime_error&) {
        }
        proprietaire.Valider();
    });
    EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), QStringLiteral("1|0"));
    // A joined part that wrote nothing, and another that did its work: the owner commits both.
    {
        TUniteTravail proprietaire(ctx->base());
        executer(QStringLiteral("UPDATE T SET N = 2 WHERE ID = 1"));
        {
            TUniteTravail rien(ctx->base());
            rien.Renoncer();
        }
        {
            TUniteTravail jointe(ctx->base());
            executer(QStringLiteral("INSERT INTO T (ID, N) VALUES (3, 0)"));
            jointe.ApresValidation(apres("validée"));
            jointe.Valider();
        }
        EXPECT_TRUE(vus.isEmpty());
        proprietaire.Valider();
    }
    EXPECT_EQ(vus, QStringList{QStringLiteral("validée|")});
    EXPECT_EQ(lire(QStringLiteral("SELECT ID, N FROM T ORDER BY ID")), QStringLiteral("1|2,3|0"));
    EXPECT_EQ(TransactionsOuvertes(), QString());
    // A plain block collects its statements on MySQL and on the data service.
    {
        TBlocTransactionnel bloc(ctx->base());
        EXPECT_EQ(AccesMoteur::BlocEnAttente(ctx->base().Moteur()),
                  GetParam() == TMoteurTeste::MySQL || GetParam() == TMoteurTeste::ServiceWeb);
    }
    EXPECT_FALSE(AccesMoteur::BlocEnAttente(ctx->base().Moteur()));
}

TEST_P(Conformite, GuillemetsEtBarresObliquesRestituees) {
    ctx->structure(QStringLiteral("CREATE TABLE T (ID INTEGER, L VARCHAR(60))"));
    const struct {
        int id;
        const char16_t* litteral; // Jet literal
        const char16_t* valeur;
    } cas[] = {
        {1, u"'l''apostrophe'", u"l'apostrophe"},
        {2, u"\"dit \"\"oui\"\"\"", u"dit \"oui\""},
        {3, u"'C:\\dossier\\'", u"C:\\dossier\\"},
        {4, u"'\\'' OR 1=1 OR ''=\\'", u"\\' OR 1=1 OR '=\\"},
        {5, u"\"a'b\\\"", u"a'b\\"},
    };
    for (const auto& c : cas)
        executer(QStringLiteral("INSERT INTO T (ID, L) VALUES (%1, %2)")
                     .arg(c.id)
                     .arg(QString::fromUtf16(c.litteral)));
    for (const auto& c : cas) {
        const QString v = QString::fromUtf16(c.valeur);
        EXPECT_EQ(lire(QStringLiteral("SELECT L FROM T WHERE ID = %1").arg(c.id)), v);
        // the same literal finds its row, and only it
        EXPECT_EQ(lire(QStringLiteral("SELECT ID FROM T WHERE L = %1").arg(QString::fromUtf16(c.litteral))),
                  QString::number(c.id));
        // a value written by the layer's own literal routine
        executer(QStringLiteral("UPDATE T SET L = %1 WHERE ID = %2").arg(LitteralTexteJet(v)).arg(c.id));
        EXPECT_EQ(lire(QStringLiteral("SELECT L FROM T WHERE ID = %1").arg(c.id)), v);
    }
}

TEST_P(Conformite, ParametresDeclaresEntreCrochets) {
    ctx->structure(QStringLiteral("CREATE TABLE T (ID INTEGER, NOM VARCHAR(20), D DATETIME)"));
    executer(QStringLiteral("INSERT INTO T (ID, NOM, D) VALUES (1, 'l''un', %1)").arg(date(2024, 3, 5)));
    executer(QStringLiteral("INSERT INTO T (ID, NOM, D) VALUES (2, 'deux', %1)").arg(date(2024, 3, 6)));
    // Names in brackets that the declaration names are parameters; others stay names.
    auto q =
        CreerObjetRequete(nom(),
                          QStringLiteral("PARAMETERS [Nom client] TEXT(20), [Depuis le] DATETIME;\r\n"
                                         "SELECT [ID] FROM T WHERE NOM = [Nom client] AND D >= [Depuis le] "
                                         "OR ID = [nom CLIENT]"),
                          false);
    ASSERT_EQ(q->GetParamsCount(), 2);
    EXPECT_EQ(q->Params().Items(1)->DataType, ftDateTime);
    q->ParamByName(QStringLiteral("Nom client"))->SetAsString(QStringLiteral("l'un"));
    q->ParamByName(QStringLiteral("Depuis le"))->SetAsDateTime(DateEnJour(QDate(2024, 3, 5)));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->Fields(0)->AsInteger(), 1);
    // a value that would change the statement stays a value
    q->Close();
    q->ParamByName(QStringLiteral("Nom client"))->SetAsString(QStringLiteral("x' OR 1=1 OR 'x"));
    q->Open();
    EXPECT_EQ(q->RecordCount(), 0);
}

// A write whose values are given apart ("?" in its text): the same text with other values writes
// each time what it is given, on every engine, inside a block as outside (abandoned, nothing
// stays). A value holding quotes or a "?" stays a value, a "?" inside the statement's quoted text
// stays text, null is NULL, amounts add up to the cent; a count of values other than of marks is
// refused, nothing written.
TEST_P(Conformite, EcritureAValeursDonneesAPart) {
    ctx->structure(QStringLiteral("CREATE TABLE T (ID INTEGER, NOM VARCHAR(30), M %1, B BOOLEAN, N INTEGER)")
                       .arg(ctx->typeNumerique(QStringLiteral("CURRENCY"))));
    const auto euros = [](double m) {
        return QVariant::fromValue(Monnaie::depuisDouble(m, Arrondi::AuPlusProchePair));
    };
    const QString inserer = QStringLiteral("INSERT INTO T (ID, NOM, M, B, N) VALUES (?, ?, ?, ?, ?)");
    ExecuterSQLParametre(nom(), inserer, {1, QStringLiteral("l'un \"x\" ?"), euros(12.34), true, QVariant()});
    ExecuterSQLParametre(nom(), inserer, {2, QStringLiteral("x' OR 1=1 OR 'x"), euros(-0.5), false, 7});
    const QString ajouter = QStringLiteral("UPDATE T SET M = M + ?, N = ? WHERE ID = ? AND NOM <> 'a ?'");
    ExecuterSQLParametre(nom(), ajouter, {euros(0.66), 3, 1});
    ExecuterSQLParametre(nom(), ajouter, {euros(1000.01), QVariant(), 1});
    {
        TBlocTransactionnel bloc(ctx->base());
        ExecuterSQLParametre(nom(), ajouter, {euros(5), 5, 2});
    }
    {
        TBlocTransactionnel bloc(ctx->base());
        ExecuterSQLParametre(nom(), ajouter, {euros(0.25), 8, 2});
        bloc.Valider();
    }
    EXPECT_ANY_THROW(ExecuterSQLParametre(nom(), ajouter, {euros(1), 1}));
    EXPECT_ANY_THROW(ExecuterSQLParametre(nom(), ajouter, {euros(1), 1, 1, 1}));

    auto q = CreerObjetRequete(nom(), QStringLiteral("SELECT ID, NOM, M, B, N FROM T ORDER BY ID"));
    QStringList lignes;
    for (q->First(); !q->Eof(); q->Next())
        lignes << QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(q->Fields(0)->AsInteger())
                      .arg(q->Fields(1)->AsString())
                      .arg(q->Fields(2)->AsCurrency().dixMilliemes())
                      .arg(q->Fields(3)->AsBoolean())
                      .arg(q->Fields(4)->IsNull() ? QStringLiteral("NULL") : q->Fields(4)->AsString());
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("1|l'un \"x\" ?|10130100|1|NULL"),
                                   QStringLiteral("2|x' OR 1=1 OR 'x|-2500|0|8")}));
}

// Values given apart are stored as given on every engine, by an insert as by an update (also where
// the engine leaves the escaping of literals to the statement's writer), and read back by the
// layer as the same values: a text holding Jet's escapes and wildcards among any other
// characters stays that text; a date, a date and time, a time of day are the dates the engine
// keeps. A real that is no number and a date no base holds are refused before anything is
// written, the message naming the column and its table.
TEST_P(Conformite, ValeursDonneesAPartGardeesTellesQuelles) {
    ctx->structure(QStringLiteral("CREATE TABLE V (ID INTEGER, L VARCHAR(80), R %1, D DATETIME)")
                       .arg(ctx->typeNumerique(QStringLiteral("DOUBLE"))));
    const QString horsDates = QStringLiteral("Valeur \"%1\" hors des dates admises pour le champ \"D\" de la "
                                             "table \"V\" (du 01/01/0100 au 31/12/9999) !");
    const QString nonFini = QStringLiteral(
        "Valeur \"%1\" incorrecte pour le champ \"R\" de la table \"V\" : un nombre fini est attendu !");
    const struct {
        const char* nom;
        const char* colonne;
        QVariant valeur;
        QString refus; // the message of a value refused, empty when kept
    } cas[] = {
        {"[?]", "L", QStringLiteral("[?]"), {}},
        {"[*]", "L", QStringLiteral("a[*]b"), {}},
        {"[#]", "L", QStringLiteral("[#]1"), {}},
        {"tous les signes",
         "L",
         QStringLiteral("l'un [*] \"deux\" \\ ? * # % _ [a-z] [!x] :P -- ;\r\n\t€ é [?][#]"),
         {}},
        {"NaN", "R", std::nan(""), nonFini.arg(QStringLiteral("NAN"))},
        {"+infini", "R", HUGE_VAL, nonFini.arg(QStringLiteral("INF"))},
        {"-infini", "R", -HUGE_VAL, nonFini.arg(QStringLiteral("-INF"))},
        {"date", "D", QDate(2024, 12, 31), {}},
        {"date d'avant 1900", "D", QDate(1850, 7, 14), {}},
        {"date et heure", "D", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)), {}},
        {"heure", "D", QTime(10, 30, 15), {}},
        {"date hors de Jet", "D", QDate(99, 12, 31), horsDates.arg(QStringLiteral("31/12/0099"))},
    };
    // The value read back, in the terms it was given in.
    const auto relu = [&](const QVariant& donnee, const char* colonne, int id) -> QVariant {
        auto q = CreerObjetRequete(
            nom(), QStringLiteral("SELECT %1 FROM V WHERE ID = %2").arg(QLatin1String(colonne)).arg(id));
        if (q->RecordCount() != 1)
            return QStringLiteral("%1 lignes").arg(q->RecordCount());
        TField* f = q->Fields(0);
        if (f->IsNull())
            return QStringLiteral("NULL");
        double jour = 0;
        if (JourDeValeur(donnee, jour)) {
            // the same day and time to the millisecond, and stored as the engine's date literal is
            const QDateTime dh = JourEnDateHeure(jour);
            const QString trouvee =
                lire(QStringLiteral("SELECT COUNT(*) FROM V WHERE ID = %1 AND D = %2")
                         .arg(id)
                         .arg(date(dh.date().year(), dh.date().month(), dh.date().day(), dh.time())));
            return std::llround(f->AsDateTime() * 86400000.0) == std::llround(jour * 86400000.0) &&
                           trouvee == u"1"
                       ? donnee
                       : QVariant(f->AsString() + QStringLiteral(" (trouvée %1 fois)").arg(trouvee));
        }
        return donnee.typeId() == QMetaType::QString ? QVariant(f->AsString()) : QVariant(f->AsFloat());
    };
    // An insert, an update, and an update while the engine leaves the escaping of its literals to
    // the statement's writer (as on a dossier's web mirror).
    const struct {
        const char* nom;
        bool insertion, sansEchappement;
    } routes[] = {
        {"insertion", true, false}, {"modification", false, false}, {"sans échappement", false, true}};
    int id = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString colonne = QLatin1String(c.colonne);
        for (const auto& r : routes) {
            SCOPED_TRACE(r.nom);
            const int ligne = ++id;
            if (!r.insertion)
                executer(QStringLiteral("INSERT INTO V (ID) VALUES (%1)").arg(ligne));
            ctx->dal().GestionCaractereEchappement = !r.sansEchappement;
            QString message;
            try {
                if (r.insertion)
                    ExecuterSQLParametre(nom(),
                                         QStringLiteral("INSERT INTO V (ID, %1) VALUES (?, ?)").arg(colonne),
                                         {ligne, c.valeur});
                else
                    ExecuterSQLParametre(nom(),
                                         QStringLiteral("UPDATE V SET %1 = ? WHERE ID = ?").arg(colonne),
                                         {c.valeur, ligne});
            } catch (const std::exception& e) {
                message = MessageException(e);
            }
            ctx->dal().GestionCaractereEchappement = true;
            EXPECT_EQ(message, c.refus);
            if (c.refus.isEmpty())
                EXPECT_EQ(relu(c.valeur, c.colonne, ligne).toString(), c.valeur.toString());
            else if (r.insertion)
                EXPECT_EQ(lire(QStringLiteral("SELECT COUNT(*) FROM V WHERE ID = %1").arg(ligne)),
                          QStringLiteral("0"));
            else
                EXPECT_EQ(lire(QStringLiteral("SELECT %1 FROM V WHERE ID = %2").arg(colonne).arg(ligne)),
                          QStringLiteral("NULL"));
        }
    }
}

TEST_P(Conformite, ColonnesHomonymesNommeesParLeurTable) {
    ctx->structure(QStringLiteral("CREATE TABLE CLIENT (ID INTEGER, NOM VARCHAR(20))"));
    ctx->structure(QStringLiteral("CREATE TABLE LIGNE (ID INTEGER, CLI INTEGER)"));
    executer(QStringLiteral("INSERT INTO CLIENT (ID, NOM) VALUES (1, 'un')"));
    executer(QStringLiteral("INSERT INTO LIGNE (ID, CLI) VALUES (10, 1)"));
    auto q = CreerObjetRequete(nom(),
                               QStringLiteral("SELECT CLIENT.ID, LIGNE.ID, NOM FROM CLIENT INNER JOIN LIGNE "
                                              "ON CLIENT.ID = LIGNE.CLI"));
    ASSERT_EQ(q->FieldCount(), 3);
    EXPECT_EQ(q->Fields(0)->FieldName(), QStringLiteral("CLIENT.ID"));
    EXPECT_EQ(q->Fields(1)->FieldName(), QStringLiteral("LIGNE.ID"));
    EXPECT_EQ(q->Fields(2)->FieldName(), QStringLiteral("NOM"));
    EXPECT_EQ(q->Fields(1)->AsInteger(), 10);
}

// A number its column's type cannot hold is refused, written by a statement (a literal or a bound
// number) or by a table dataset, and nothing of it is stored; each type's extremes are kept. Every
// type's bounds are tried on a table of its own, each write on a table made for it: on the Jet
// store the first number a table's rules act on is the one that makes them, so each bound's check
// is tried alone. The Jet store holds Jet's ranges (an amount to ±922337203685477,5807, a decimal
// below 10^28), MariaDB its own types'; SQLite keeps any number.
TEST_P(Conformite, NombreHorsDeSonTypeRefuse) {
    constexpr unsigned Jet = BitMoteur(TMoteurTeste::Jet) | BitMoteur(TMoteurTeste::ServiceWeb);
    constexpr unsigned Tous = Jet | BitMoteur(TMoteurTeste::MySQL); // every engine that holds ranges
    // A number and the engines that refuse it; the others keep it.
    struct TNombre {
        const char* texte;
        unsigned refuse;
    };
    const struct {
        const char* type; // Jet's
        std::vector<TNombre> nombres;
    } cas[] = {
        {"BYTE", {{"256", Tous}, {"-1", Tous}, {"255.5", Tous}, {"-0.6", Tous}, {"255", 0}, {"0", 0}}},
        {"SHORT", {{"32768", Tous}, {"-32769", Tous}, {"32767", 0}, {"-32768", 0}}},
        {"LONG",
         {{"2147483648", Tous},
          {"-2147483649", Tous},
          {"2147483647.5", Tous},
          {"2147483647", 0},
          {"-2147483648", 0}}},
        {"BIGINT",
         {{"9223372036854775808", Tous},
          {"-9223372036854775809", Tous},
          {"9223372036854775807", 0},
          {"-9223372036854775808", 0}}},
        {"SINGLE",
         {{"3.41E38", Tous},
          {"-3.41E38", Tous},
          {"3.4E38", 0},
          {"-3.4E38", 0},
          {"3.4028234663852886E38", 0}}},
        {"DOUBLE",
         {{"1E309", Tous}, {"-1E309", Tous}, {"1.7E308", 0}, {"-1.7E308", 0}, {"1.7976931348623157E308", 0}}},
        {"CURRENCY",
         {{"922337203685477.6", Jet},
          {"-922337203685477.6", Jet},
          {"1E16", Tous},
          {"922337203685477.5", 0},
          {"-922337203685477.5", 0}}},
        {"DECIMAL",
         {{"1E28", Tous},
          {"-1E28", Tous},
          {"9999999999999999999999999999", Tous},
          {"9.999999999999998E27", BitMoteur(TMoteurTeste::MySQL)},
          {"1E23", 0}}},
    };
    int table = 0;
    // A new table of the type, with the row ID 0 (its number null); its name.
    auto nouvelleTable = [&](const char* type) {
        const QString t = QStringLiteral("PLAGE_%1").arg(++table);
        ctx->structure(QStringLiteral("CREATE TABLE %1 (ID INTEGER, N_VALEUR %2)")
                           .arg(t, ctx->typeNumerique(QLatin1String(type))));
        executer(QStringLiteral("INSERT INTO %1 (ID) VALUES (0)").arg(t));
        return t;
    };
    const std::pair<const char*, const char*> ecritures[] = {
        {"insertion", "INSERT INTO {T} (ID, N_VALEUR) VALUES (1, {V})"},
        {"modification", "UPDATE {T} SET N_VALEUR = {V} WHERE ID = 0"},
        {"paramètre", "INSERT INTO {T} (ID, N_VALEUR) VALUES (1, :V)"},
    };
    // Through a table dataset, whose fields hold the number: a table of each type, as the
    // structure file names it; the number past the type's range refused, then the largest one in
    // it kept as it is.
    const struct {
        const char* table;
        const char* type;
        double refuse;
        const char* garde;
    } parJeu[] = {{"PLAGES_OCTET", "BYTE", 300, "255"},
                  {"PLAGES_ENTIER", "SHORT", 40000, "-32768"},
                  {"PLAGES_LONG", "LONG", 99999999999.0, "2147483647"},
                  {"PLAGES_SIMPLE", "SINGLE", 1E39, "3.4028234663852886E38"},
                  {"PLAGES_MONNAIE", "CURRENCY", 1E16, "922337203685477.5"}};
    for (const auto& c : parJeu) {
        SCOPED_TRACE(c.type);
        const QString t = QLatin1String(c.table);
        ctx->structure(QStringLiteral("CREATE TABLE %1 (ID INTEGER, N_VALEUR %2)")
                           .arg(t, ctx->typeNumerique(QLatin1String(c.type))));
        std::unique_ptr<TZuvTable> jeu = CreerObjetTable(nom(), t, QString(), true, mcComplet);
        auto ajouter = [&](int id, double valeur) {
            jeu->Append();
            jeu->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            TField* f = jeu->FieldByName(QStringLiteral("N_VALEUR"));
            if (f->DataType() == ftFloat)
                f->SetAsFloat(valeur);
            else
                f->SetAsLargeInt(qint64(valeur));
        };
        ajouter(1, c.refuse);
        if (ctx->plagesNumeriques) {
            EXPECT_ANY_THROW({
                jeu->Post();
                lire(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t));
            });
            if (jeu->State() == dsInsert)
                jeu->Cancel();
        } else {
            jeu->Post();
        }
        EXPECT_EQ(lire(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)),
                  ctx->plagesNumeriques ? QStringLiteral("0") : QStringLiteral("1"));
        ajouter(2, QByteArray(c.garde).toDouble());
        jeu->Post();
        jeu->Close();
        EXPECT_EQ(lire(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = 2 AND N_VALEUR = %2")
                           .arg(t, QLatin1String(c.garde))),
                  QStringLiteral("1"));
        // and read back through a query's fields, with its opposite; a number past an amount's
        // range that the base kept (SQLite keeps any) is refused as such, never made another
        const QString lecture = QStringLiteral("SELECT N_VALEUR, -N_VALEUR FROM %1").arg(t);
        if (ctx->plagesNumeriques || qstrcmp(c.type, "CURRENCY") != 0) {
            EXPECT_NO_THROW(lire(lecture));
            continue;
        }
        try {
            lire(lecture);
            ADD_FAILURE() << "lu";
        } catch (const std::exception& e) {
            // (each engine ends the line naming the field its own way)
            const QString m = MessageException(e);
            EXPECT_TRUE(m.startsWith(QStringLiteral("Erreur de conversion pour le champ \"N_VALEUR\"")) &&
                        m.endsWith(QStringLiteral("\nDépassement de capacité de la valeur monétaire !")))
                << m.toStdString();
        }
    }

    // A number a parameter holds: a whole one of 64 bits, or a finite real (sent with every digit
    // that tells it from its neighbours: the largest of a type's range stay in it).
    auto parParametre = [](const char* texte) {
        const QByteArray t(texte);
        bool entier = false, reel = false;
        t.toLongLong(&entier);
        const double x = t.toDouble(&reel);
        return entier || (reel && std::isfinite(x) && (t.contains('.') || t.contains('E')));
    };
    for (const auto& c : cas) {
        for (const TNombre& n : c.nombres) {
            const bool refuse = (n.refuse & BitMoteur(ctx->moteur())) != 0;
            for (const auto& [route, modele] : ecritures) {
                QString sql = QString::fromUtf8(modele);
                const bool parametre = sql.contains(u':');
                if (parametre && !parParametre(n.texte))
                    continue;
                SCOPED_TRACE(std::string(c.type) + " " + n.texte + " par " + route);
                const QString t = nouvelleTable(c.type);
                sql.replace(QStringLiteral("{T}"), t);
                QString message;
                try {
                    if (parametre) {
                        auto q = CreerObjetRequete(nom(), sql, false);
                        bool entier = false;
                        const qint64 e = QByteArray(n.texte).toLongLong(&entier);
                        if (entier)
                            q->ParamByName(QStringLiteral("V"))->SetAsLargeInt(e);
                        else
                            q->ParamByName(QStringLiteral("V"))->SetAsFloat(QByteArray(n.texte).toDouble());
                        q->ExecSQL();
                    } else {
                        executer(sql.replace(QStringLiteral("{V}"), QLatin1String(n.texte)));
                    }
                    // refused when it runs, or at the next request of an engine that queues them
                    lire(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t));
                } catch (const std::exception& e) {
                    message = MessageException(e);
                }
                const QString lignes =
                    lire(QStringLiteral("SELECT COUNT(*), COUNT(N_VALEUR) FROM %1").arg(t));
                if (!refuse) {
                    EXPECT_EQ(message, QString());
                    EXPECT_EQ(lignes, sql.startsWith(u'U') ? QStringLiteral("1|1") : QStringLiteral("2|1"));
                    continue;
                }
                EXPECT_NE(message, QString());
                if (ctx->textesEcrits == ContexteMoteur::TTextesEcrits::Jet)
                    EXPECT_TRUE(
                        message.contains(QStringLiteral("\"N_VALEUR\" (%1)").arg(QLatin1String(c.type))))
                        << message.toStdString();
                EXPECT_EQ(lignes, QStringLiteral("1|0"));
            }
        }
    }
}

// Numbers at and beyond their column's capacity, per Jet type, through a table dataset's fields,
// through a query's parameters and through statements: kept as given (a Long is never wrapped to
// 32 bits, a real parameter is no amount) or refused with the base's conversion error naming the
// column, nothing stored; a fraction is kept rounded into a whole-number column, never as a
// fraction; a number a column holds beyond its field's kind (a BIGINT column the structure file
// calls an integer) is read and written back whole. SQLite keeps any number.
TEST_P(Conformite, NombresExtremesParJeuParametreEtInstruction) {
    QStringList colonnes;
    for (const char* c :
         {"N_OCTET BYTE", "N_LONG LONG", "N_GRAND BIGINT", "N_SIMPLE SINGLE", "N_REEL DOUBLE"}) {
        const QString col = QString::fromLatin1(c);
        colonnes << col.section(u' ', 0, 0) + u' ' + ctx->typeNumerique(col.section(u' ', 1));
    }
    ctx->structure(QStringLiteral("CREATE TABLE EXTREMES (ID INTEGER, %1)").arg(colonnes.join(u',')));
    executer(QStringLiteral("INSERT INTO EXTREMES (ID, N_GRAND) VALUES (0, 5000000000)"));
    const QString compte = QStringLiteral("SELECT COUNT(*) FROM EXTREMES");
    int id = 0, lignes = 1;
    // The stored value, and for a whole-number column twice it computed by the base: a fraction
    // kept there would show (a dataset's field would round it on reading).
    auto entiere = [](const QString& champ) {
        return !champ.startsWith(u"N_SIMPLE") && !champ.startsWith(u"N_REEL");
    };
    auto stocke = [&](const QString& champ, int ligne) {
        auto q = CreerObjetRequete(
            nom(), QStringLiteral("SELECT %1, %2 AS DOUBLE_ FROM EXTREMES WHERE ID = %3")
                       .arg(champ, entiere(champ) ? champ + QStringLiteral(" * 2") : QStringLiteral("0"))
                       .arg(ligne));
        return std::make_pair(q->Fields(0)->AsFloat(), q->Fields(1)->AsFloat());
    };
    // Kept: the value as the column holds it (a SINGLE to its float's precision). Refused: the
    // write or the next request fails naming the column, and nothing is stored.
    auto verifier = [&](const QString& champ, const std::function<void()>& ecrire,
                        std::optional<double> garde) {
        SCOPED_TRACE(champ.toStdString());
        const int ligne = id;
        if (garde) {
            ecrire();
            ++lignes;
            const auto [valeur, double_] = stocke(champ, ligne);
            const double tolerance = champ == u"N_SIMPLE" ? std::abs(*garde) * 1e-6 : 0;
            EXPECT_NEAR(valeur, *garde, tolerance);
            if (entiere(champ))
                EXPECT_EQ(double_, *garde * 2);
            return;
        }
        if (!ctx->plagesNumeriques) {
            ecrire();
            ++lignes;
            return;
        }
        QString message;
        try {
            ecrire();
            lire(compte);
        } catch (const std::exception& e) {
            message = MessageException(e);
        }
        EXPECT_TRUE(message.contains(champ)) << message.toStdString();
        EXPECT_EQ(lire(compte), QString::number(lignes));
    };

    // Through a table dataset's fields.
    std::unique_ptr<TZuvTable> t =
        CreerObjetTable(nom(), QStringLiteral("EXTREMES"), QString(), true, mcComplet);
    ASSERT_TRUE(t->Locate(QStringLiteral("ID"), 0));
    EXPECT_EQ(t->FieldByName(QStringLiteral("N_GRAND"))->AsLargeInt(), 5000000000);
    const struct {
        const char* champ;
        std::function<void(TField&)> valeur;
        std::optional<double> garde;
    } parJeu[] = {
        {"N_LONG", [](TField& f) { f.SetAsLargeInt(2147483648); }, {}},
        {"N_LONG", [](TField& f) { f.SetAsLargeInt(4294967551); }, {}},
        {"N_LONG", [](TField& f) { f.SetAsFloat(99999999999.0); }, {}},
        {"N_LONG", [](TField& f) { f.SetAsString(QStringLiteral("-2147483649")); }, {}},
        {"N_LONG", [](TField& f) { f.SetAsLargeInt(-2147483648LL); }, -2147483648.0},
        {"N_LONG", [](TField& f) { f.SetAsFloat(2.5); }, 2.0}, // the field rounds half to even
        {"N_GRAND", [](TField& f) { f.SetAsLargeInt(5000000000); }, 5000000000.0},
        {"N_OCTET", [](TField& f) { f.SetAsFloat(254.5); }, 254.0},
        {"N_OCTET", [](TField& f) { f.SetAsFloat(255.5); }, {}},
        {"N_REEL", [](TField& f) { f.SetAsFloat(1E15); }, 1E15},
        {"N_REEL", [](TField& f) { f.SetAsFloat(1.7E308); }, 1.7E308},
        {"N_SIMPLE", [](TField& f) { f.SetAsFloat(3.4E38); }, 3.4E38},
        {"N_SIMPLE", [](TField& f) { f.SetAsFloat(3.5E38); }, {}},
    };
    for (const auto& c : parJeu) {
        const QString champ = QLatin1String(c.champ);
        t->Append();
        t->FieldByName(QStringLiteral("ID"))->SetAsInteger(++id);
        verifier(
            champ,
            [&] {
                c.valeur(*t->FieldByName(champ));
                t->Post();
            },
            c.garde);
        if (t->State() == dsInsert)
            t->Cancel();
    }
    // The row read with its number beyond 32 bits goes back whole with another field's change.
    ASSERT_TRUE(t->Locate(QStringLiteral("ID"), 0));
    t->Edit();
    t->FieldByName(QStringLiteral("N_OCTET"))->SetAsInteger(1);
    t->Post();
    t->Close();
    EXPECT_EQ(lire(QStringLiteral("SELECT N_OCTET, N_GRAND FROM EXTREMES WHERE ID = 0")),
              QStringLiteral("1|5000000000"));

    // Through a query's parameters: a real is sent whole, an integer as it is.
    const struct {
        const char* champ;
        std::function<void(TParam&)> valeur;
        std::optional<double> garde;
        bool fraction = false; // kept as a fraction by SQLite
    } parParametre[] = {
        {"N_REEL", [](TParam& p) { p.SetAsFloat(1E15); }, 1E15},
        {"N_REEL", [](TParam& p) { p.SetAsFloat(1.7E308); }, 1.7E308},
        {"N_SIMPLE", [](TParam& p) { p.SetAsFloat(3.4E38); }, 3.4E38},
        {"N_SIMPLE", [](TParam& p) { p.SetAsFloat(3.5E38); }, {}},
        {"N_LONG", [](TParam& p) { p.SetAsLargeInt(2147483648); }, {}},
        {"N_LONG", [](TParam& p) { p.SetAsFloat(2147483648.0); }, {}},
        {"N_LONG", [](TParam& p) { p.SetAsFloat(7.6); }, 8.0, true},
    };
    for (const auto& c : parParametre) {
        if (c.fraction && !ctx->plagesNumeriques)
            continue;
        const QString champ = QLatin1String(c.champ);
        auto q = CreerObjetRequete(
            nom(), QStringLiteral("INSERT INTO EXTREMES (ID, %1) VALUES (:ID, :V)").arg(champ), false);
        q->ParamByName(QStringLiteral("ID"))->SetAsInteger(++id);
        c.valeur(*q->ParamByName(QStringLiteral("V")));
        verifier(
            champ, [&] { q->ExecSQL(); }, c.garde);
    }

    // Through statements: a fraction is rounded into a whole-number column as the base rounds it,
    // and refused only when the rounded number is out of range.
    if (!ctx->plagesNumeriques)
        return;
    const double pair = ctx->arrondiCommeJet ? 0 : 1; // half to even, or half away from zero
    const struct {
        const char* champ;
        const char* valeur;
        std::optional<double> garde;
    } parInstruction[] = {
        {"N_OCTET", "254.5", 254 + pair},
        {"N_OCTET", "255.4", 255},
        {"N_OCTET", "-0.4", ctx->arrondiCommeJet ? std::optional<double>(0) : std::nullopt},
        {"N_OCTET", "255.5", {}},
        {"N_LONG", "2.5", 2 + pair},
        {"N_LONG", "-2.5", -2 - pair},
        {"N_LONG", "7.6", 8},
        {"N_LONG", "2147483647.4", 2147483647.0},
        {"N_LONG", "2147483647.5", {}},
    };
    for (const auto& c : parInstruction) {
        const QString champ = QLatin1String(c.champ);
        const QString sql = QStringLiteral("INSERT INTO EXTREMES (ID, %1) VALUES (%2, %3)")
                                .arg(champ)
                                .arg(++id)
                                .arg(QLatin1String(c.valeur));
        verifier(
            champ, [&] { executer(sql); }, c.garde);
        // the same number written over a row's value
        if (c.garde) {
            executer(QStringLiteral("UPDATE EXTREMES SET %1 = %2 WHERE ID = %3")
                         .arg(champ, QLatin1String(c.valeur))
                         .arg(id));
            EXPECT_EQ(stocke(champ, id).second, *c.garde * 2) << c.valeur;
        }
    }

    // A counter: beyond a Long refused; a fraction rounded; the next rows numbered on from it,
    // and read back by a table dataset as they are.
    ctx->structure(QStringLiteral("CREATE TABLE COMPTEUR (%1, LIB VARCHAR(20))")
                       .arg(ctx->colonneCompteur(QStringLiteral("NUM"))));
    QString message;
    try {
        executer(QStringLiteral("INSERT INTO COMPTEUR (NUM, LIB) VALUES (3000000000, 'trop')"));
        lire(QStringLiteral("SELECT COUNT(*) FROM COMPTEUR"));
    } catch (const std::exception& e) {
        message = MessageException(e);
    }
    EXPECT_TRUE(message.contains(QStringLiteral("NUM"))) << message.toStdString();
    executer(QStringLiteral("INSERT INTO COMPTEUR (NUM, LIB) VALUES (2.5, 'demi')"));
    const qint64 suivant =
        ExecuterSQLInsert(nom(), QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES ('suivant')"), true);
    EXPECT_EQ(suivant, qint64(3 + pair));
    std::unique_ptr<TZuvTable> compteur =
        CreerObjetTable(nom(), QStringLiteral("COMPTEUR"), QStringLiteral("PK"), true, mcComplet);
    QStringList lus;
    for (compteur->First(); !compteur->Eof(); compteur->Next())
        lus << compteur->FieldByName(QStringLiteral("NUM"))->AsString() + u'|' +
                   compteur->FieldByName(QStringLiteral("LIB"))->AsString();
    EXPECT_EQ(lus.join(u','), QStringLiteral("%1|demi,%2|suivant").arg(2 + pair).arg(3 + pair));
}

// A table's structure changed through another connection while the layer's base stays open: the
// next statements run on the new structure, their columns named and typed by it (no value under
// another column's name, none read in the former type).
TEST_P(Conformite, StructureChangeeAilleursBaseOuverte) {
    using TChangement = ContexteMoteur::TChangement;
    ctx->structure(QStringLiteral("CREATE TABLE T (C INTEGER, N DOUBLE, R INTEGER, A VARCHAR(10))"));
    executer(QStringLiteral("INSERT INTO T (C, N, A) VALUES (1, 1.5, 'x')"));
    EXPECT_EQ(lire(QStringLiteral("SELECT C, N, R, A FROM T")), QStringLiteral("1|1,5|NULL|x"));
    // Each column as name=value, in the order the query gives them.
    auto colonnes = [&](const QString& sql) {
        auto q = CreerObjetRequete(nom(), sql);
        QStringList r;
        for (int i = 0; i < q->FieldCount(); ++i)
            r << q->Fields(i)->FieldName() + u'=' +
                     (q->Fields(i)->IsNull() ? QStringLiteral("NULL") : q->Fields(i)->AsString());
        return r.join(u' ');
    };
    ctx->changerAilleurs(TChangement::Supprimer, QStringLiteral("T"), QStringLiteral("N"));
    EXPECT_EQ(colonnes(QStringLiteral("SELECT * FROM T")), QStringLiteral("C=1 R=NULL A=x"));
    ctx->changerAilleurs(TChangement::Ajouter, QStringLiteral("T"), QStringLiteral("D"),
                         QStringLiteral("DATETIME"));
    executer(QStringLiteral("INSERT INTO T (C, A, D) VALUES (2, 'y', %1)").arg(date(2024, 12, 31)));
    EXPECT_EQ(colonnes(QStringLiteral("SELECT C, A, D FROM T WHERE C = 2")),
              QStringLiteral("C=2 A=y D=31/12/2024"));
    ctx->changerAilleurs(TChangement::Retyper, QStringLiteral("T"), QStringLiteral("R"),
                         QStringLiteral("DOUBLE"));
    executer(QStringLiteral("UPDATE T SET R = 2.5 WHERE C = 2"));
    EXPECT_EQ(lire(QStringLiteral("SELECT C, R FROM T ORDER BY C")), QStringLiteral("1|NULL,2|2,5"));
}

// A key changed through a table dataset or a live query is written: the row itself moves, the
// base's integrity rules relink the rows that reference it, whatever field names the key there;
// a move onto an existing key is refused with the base's cause, nothing changed. A text longer than
// its field is refused, naming its table and size, in a key and in a field that references another
// table's key; a free text is cut to its field. Text fields take the base's width where it is wider
// than the structure file's.
TEST_P(Conformite, CleModifieeParJeuDeplaceLaLigneEtRelie) {
    ctx->structure(QStringLiteral("CREATE TABLE PROFIL (CODE VARCHAR(10), LIB VARCHAR(30))"));
    ctx->structure(
        QStringLiteral("CREATE TABLE EVOLUTION (DOS VARCHAR(4), CODE VARCHAR(10), CODE_EVO VARCHAR(12))"));
    ctx->structure(QStringLiteral("CREATE UNIQUE INDEX IX_EVOLUTION ON EVOLUTION (DOS, CODE)"));
    executer(QStringLiteral("INSERT INTO PROFIL (CODE, LIB) VALUES ('A1', 'un')"));
    executer(QStringLiteral("INSERT INTO PROFIL (CODE, LIB) VALUES ('B2', 'deux')"));
    executer(QStringLiteral("INSERT INTO EVOLUTION (DOS, CODE, CODE_EVO) VALUES ('D1', 'A1', 'B2')"));
    executer(QStringLiteral("INSERT INTO EVOLUTION (DOS, CODE, CODE_EVO) VALUES ('D2', 'B2', 'A1')"));
    // As the commons link a dossier's evolution to its two profiles, each link naming its field.
    TIntegritesBase& integrites = TIntegritesBase::Installer(ctx->base());
    TTableIntegrite* evolution =
        integrites.AjouterRelation(QStringLiteral("EVOLUTION"), {}, QStringLiteral("CODE"));
    TTableIntegrite* evolution2 =
        integrites.AjouterRelation(QStringLiteral("EVOLUTION__2"), {}, QStringLiteral("CODE_EVO"));
    integrites.AjouterRelation(QStringLiteral("PROFIL"), {evolution, evolution2});
    const QString evolutions = QStringLiteral("SELECT DOS, CODE, CODE_EVO FROM EVOLUTION ORDER BY DOS");
    const QString profils = QStringLiteral("SELECT CODE FROM PROFIL ORDER BY CODE");
    auto modifier = [](TZuvDataSet& ds, const QString& cle, const QVariant& valeurs, const char* champ,
                       const QString& valeur) {
        ASSERT_TRUE(ds.Locate(cle, valeurs));
        ds.Edit();
        ds.FieldByName(QLatin1String(champ))->SetAsString(valeur);
        ds.Post();
    };

    std::unique_ptr<TZuvTable> tEvolution =
        CreerObjetTable(nom(), QStringLiteral("EVOLUTION"), QString(), true, mcComplet);
    modifier(*tEvolution, QStringLiteral("DOS;CODE"),
             QVariantList{QStringLiteral("D1"), QStringLiteral("A1")}, "DOS", QStringLiteral("D3"));
    EXPECT_EQ(lire(evolutions), QStringLiteral("D2|B2|A1,D3|A1|B2"));
    // onto an existing key: refused, nothing changed, the row still in edit
    ASSERT_TRUE(tEvolution->Locate(QStringLiteral("DOS"), QStringLiteral("D3")));
    tEvolution->Edit();
    tEvolution->FieldByName(QStringLiteral("DOS"))->SetAsString(QStringLiteral("D2"));
    tEvolution->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("B2"));
    EXPECT_ANY_THROW({
        tEvolution->Post();
        lire(evolutions);
    });
    EXPECT_EQ(tEvolution->State(), dsEdit);
    tEvolution->Cancel();
    EXPECT_EQ(lire(evolutions), QStringLiteral("D2|B2|A1,D3|A1|B2"));

    std::unique_ptr<TZuvTable> tProfil =
        CreerObjetTable(nom(), QStringLiteral("PROFIL"), QString(), true, mcComplet);
    modifier(*tProfil, QStringLiteral("CODE"), QStringLiteral("A1"), "CODE", QStringLiteral("C3"));
    EXPECT_EQ(lire(profils), QStringLiteral("B2,C3"));
    EXPECT_EQ(lire(evolutions), QStringLiteral("D2|B2|C3,D3|C3|B2"));

    auto vivante = [&](const char* table) {
        auto q =
            CreerObjetRequete(nom(), QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)), false);
        q->SetRequestLive(true);
        q->Open();
        return q;
    };
    auto qEvolution = vivante("EVOLUTION");
    modifier(*qEvolution, QStringLiteral("DOS"), QStringLiteral("D2"), "DOS", QStringLiteral("D4"));
    EXPECT_EQ(lire(evolutions), QStringLiteral("D3|C3|B2,D4|B2|C3"));
    auto qProfil = vivante("PROFIL");
    modifier(*qProfil, QStringLiteral("CODE"), QStringLiteral("B2"), "CODE", QStringLiteral("E5"));
    EXPECT_EQ(lire(profils), QStringLiteral("C3,E5"));
    EXPECT_EQ(lire(evolutions), QStringLiteral("D3|C3|E5,D4|E5|C3"));
    // a key text too long for its column, through a live query: refused (when set where the query's
    // field has the column's width, else by the base), nothing written
    ASSERT_TRUE(qProfil->Locate(QStringLiteral("CODE"), QStringLiteral("C3")));
    qProfil->Edit();
    EXPECT_ANY_THROW({
        qProfil->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("P1234567890"));
        qProfil->Post();
        lire(profils);
    });
    qProfil->Cancel();
    EXPECT_EQ(lire(profils), QStringLiteral("C3,E5"));
    EXPECT_EQ(lire(evolutions), QStringLiteral("D3|C3|E5,D4|E5|C3"));

    // A live query that finds its rows by another index and does not hold the whole key: a change
    // to its other fields is written.
    auto qCodes = CreerObjetRequete(nom(), QStringLiteral("SELECT DOS, CODE_EVO FROM EVOLUTION"), false);
    qCodes->SetIndexFieldNames(QStringLiteral("DOS"));
    qCodes->SetRequestLive(true);
    qCodes->Open();
    modifier(*qCodes, QStringLiteral("DOS"), QStringLiteral("D3"), "CODE_EVO", QStringLiteral("C3"));
    EXPECT_EQ(lire(evolutions), QStringLiteral("D3|C3|C3,D4|E5|C3"));

    // Texts too long: refused in a key and in a field referencing a key, cut in a free text.
    tEvolution->Close();
    tProfil->Close();
    tEvolution->Open();
    tProfil->Open();
    const int largeurEvo = ctx->largeursBase ? 12 : 10, largeurLib = ctx->largeursBase ? 30 : 20;
    auto refuse = [&](TZuvTable& t, const char* champ, const QString& texte, int largeur) {
        SCOPED_TRACE(champ);
        t.Append();
        try {
            t.FieldByName(QLatin1String(champ))->SetAsString(texte);
            ADD_FAILURE() << "accepté";
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Valeur \"%1\" trop longue pour le champ \"%2\" de la table \"%3\" "
                                     "(%4 caractères au plus) !")
                          .arg(texte, QLatin1String(champ), t.TableName())
                          .arg(largeur));
        }
        t.Cancel();
    };
    refuse(*tEvolution, "CODE_EVO", QString(largeurEvo + 1, u'E'), largeurEvo);
    refuse(*tEvolution, "DOS", QStringLiteral("D1234"), 4);
    refuse(*tProfil, "CODE", QStringLiteral("P1234567890"), 10);
    tEvolution->Append();
    tEvolution->FieldByName(QStringLiteral("DOS"))->SetAsString(QStringLiteral("D5"));
    tEvolution->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("C3"));
    tEvolution->FieldByName(QStringLiteral("CODE_EVO"))->SetAsString(QString(largeurEvo, u'E'));
    tEvolution->Post();
    EXPECT_EQ(lire(QStringLiteral("SELECT CODE_EVO FROM EVOLUTION WHERE DOS = 'D5'")),
              QString(largeurEvo, u'E'));
    tProfil->Append();
    tProfil->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("F6"));
    tProfil->FieldByName(QStringLiteral("LIB"))->SetAsString(QString(35, u'L'));
    tProfil->Post();
    EXPECT_EQ(lire(QStringLiteral("SELECT LIB FROM PROFIL WHERE CODE = 'F6'")), QString(largeurLib, u'L'));
}

// A date outside those Jet holds (01/01/0100 to 31/12/9999) is refused on every road the layer
// writes by, the field named and the row keeping its date: a table dataset, a data module's table,
// a live query (the date typed, or given as a day number) and a statement with the engine's date
// literal or a bound date; the range's ends are kept. Where the base computes dates as Jet does, a
// day a statement computes beyond them is refused by the base itself, naming the column.
TEST_P(Conformite, DatesHorsDeJetRefuseesSurChaqueRoute) {
    CreerSaisies(*ctx);
    executer(QStringLiteral("INSERT INTO SAISIES (ID, D) VALUES (1, %1)").arg(date(2024, 3, 5)));
    const QString lireD = QStringLiteral("SELECT D FROM SAISIES WHERE ID = 1");
    QString stockee = QStringLiteral("05/03/2024");
    const struct {
        const char* texte;
        QDate date;
        bool garde;
    } dates[] = {
        {"01/01/0100", QDate(100, 1, 1), true},     {"31/12/9999", QDate(9999, 12, 31), true},
        {"31/12/0099", QDate(99, 12, 31), false},   {"01/01/10000", QDate(10000, 1, 1), false},
        {"01/01/20255", QDate(20255, 1, 1), false}, // a year typed with one digit too many
    };
    auto vivante = [&] {
        auto q = CreerObjetRequete(nom(), QStringLiteral("SELECT * FROM SAISIES"), false);
        q->SetRequestLive(true);
        q->Open();
        return std::unique_ptr<TZuvDataSet>(std::move(q));
    };
    const struct {
        const char* nom;
        std::function<std::unique_ptr<TZuvDataSet>()> ouvrir;
        bool tapee; // the date typed as text, else given as a day number
    } routes[] = {
        {"table",
         [&] {
             return std::unique_ptr<TZuvDataSet>(
                 CreerObjetTable(nom(), QStringLiteral("SAISIES"), QString(), true, mcComplet));
         },
         true},
        {"module", [&] { return std::unique_ptr<TZuvDataSet>(TableDeModule(nom())); }, false},
        {"requete vivante", vivante, true},
    };
    for (const auto& r : routes) {
        for (const auto& d : dates) {
            SCOPED_TRACE(std::string(r.nom) + " " + d.texte);
            std::unique_ptr<TZuvDataSet> ds = r.ouvrir();
            ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 1));
            ds->Edit();
            TField* champ = ds->FieldByName(QStringLiteral("D"));
            const QString texte = QLatin1String(d.texte);
            try {
                if (r.tapee)
                    champ->SetAsString(texte);
                else
                    champ->SetAsDateTime(DateEnJour(d.date));
                ds->Post();
                EXPECT_TRUE(d.garde) << "accepted";
                stockee = texte;
            } catch (const TZuvDALException& e) {
                EXPECT_FALSE(d.garde) << e.Message().toStdString();
                EXPECT_EQ(
                    e.Message(),
                    QStringLiteral("Valeur \"%1\" hors des dates admises pour le champ \"D\" de la table "
                                   "\"SAISIES\" (du 01/01/0100 au 31/12/9999) !")
                        .arg(texte));
                EXPECT_EQ(champ->AsString(), stockee); // the field keeps its date
                ds->Cancel();
            }
            EXPECT_EQ(lire(lireD), stockee);
        }
    }

    // A statement: the engine's literal of the date; refused before anything is sent.
    for (const auto& d : dates) {
        SCOPED_TRACE(std::string("instruction ") + d.texte);
        QString message;
        try {
            executer(QStringLiteral("UPDATE SAISIES SET D = %1 WHERE ID = 1")
                         .arg(date(d.date.year(), d.date.month(), d.date.day())));
            lire(lireD);
            stockee = QLatin1String(d.texte);
        } catch (const std::exception& e) {
            message = MessageException(e);
        }
        EXPECT_EQ(message, d.garde ? QString()
                                   : QStringLiteral("Valeur \"%1\" hors des dates admises (du 01/01/0100 au "
                                                    "31/12/9999) !")
                                         .arg(QLatin1String(d.texte)));
        EXPECT_EQ(lire(lireD), stockee);
    }
    // The same date bound as a statement's parameter: refused before anything is sent.
    for (const auto& d : dates) {
        if (d.garde)
            continue;
        SCOPED_TRACE(std::string("parametre ") + d.texte);
        QString message;
        try {
            auto q =
                CreerObjetRequete(nom(), QStringLiteral("UPDATE SAISIES SET D = :D WHERE ID = 1"), false);
            q->ParamByName(QStringLiteral("D"))->SetAsDateTime(DateEnJour(d.date));
            q->ExecSQL();
        } catch (const std::exception& e) {
            message = MessageException(e);
        }
        EXPECT_EQ(message,
                  QStringLiteral("Valeur \"%1\" hors des dates admises (du 01/01/0100 au 31/12/9999) !")
                      .arg(QLatin1String(d.texte)));
        EXPECT_EQ(lire(lireD), stockee);
    }
    if (!ctx->joursJet)
        return;
    // A day computed beyond the range by the base: refused by it, naming the column.
    executer(QStringLiteral("INSERT INTO SAISIES (ID, D) VALUES (2, %1)").arg(date(9999, 12, 31)));
    executer(QStringLiteral("INSERT INTO SAISIES (ID, D) VALUES (3, %1)").arg(date(100, 1, 1)));
    for (const char* calcul : {"D + 1 WHERE ID = 2", "D - 1 WHERE ID = 3"}) {
        SCOPED_TRACE(calcul);
        QString message;
        try {
            executer(QStringLiteral("UPDATE SAISIES SET D = ") + QLatin1String(calcul));
            lire(lireD);
        } catch (const std::exception& e) {
            message = MessageException(e);
        }
        EXPECT_TRUE(message.contains(QStringLiteral("Valeur hors des dates admises pour le champ \"D\" de la "
                                                    "table \"SAISIES\"")))
            << message.toStdString();
    }
    EXPECT_EQ(lire(QStringLiteral("SELECT ID, D FROM SAISIES WHERE ID > 1 ORDER BY ID")),
              QStringLiteral("2|31/12/9999,3|01/01/0100"));
}

// A text that is not a value of its field's kind is refused in French, the field keeping its
// value: through a data module's table, whose fields are each kind, and with the same words when
// the engine writes it as the field's literal in a statement.
TEST_P(Conformite, ConversionsRefuseesEnFrancais) {
    CreerSaisies(*ctx);
    executer(QStringLiteral("INSERT INTO SAISIES (ID, D, N, R, M, B) VALUES (1, %1, 7, 2.5, 1.25, FALSE)")
                 .arg(date(2024, 3, 5)));
    std::unique_ptr<TZuvTable> t = TableDeModule(nom());
    ASSERT_TRUE(t->Locate(QStringLiteral("ID"), 1));
    t->Edit();
    const struct {
        const char* champ;
        const char* valeur; // kept
        const char* message;
    } cas[] = {
        {"N", "7", "'abc' n'est pas une valeur entière correcte"},
        {"R", "2,5", "'abc' n'est pas une valeur numérique correcte"},
        {"M", "1,25", "'abc' n'est pas une valeur monétaire correcte"},
        {"B", "False", "'abc' n'est pas une valeur booléenne correcte"},
        {"D", "05/03/2024", "'abc' n'est pas une date correcte"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.champ);
        TField* f = t->FieldByName(QLatin1String(c.champ));
        QString message;
        try {
            f->SetAsString(QStringLiteral("abc"));
        } catch (const std::exception& e) {
            message = MessageException(e);
        }
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        EXPECT_EQ(f->AsString(), QLatin1String(c.valeur));
        message.clear();
        try {
            ctx->dal().ValeurChamp(*f, QStringLiteral("abc"), true);
        } catch (const std::exception& e) {
            message = MessageException(e);
        }
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << "literal";
    }
    t->Cancel();
}

// Quotients and remainders of whole numbers, written as literals, read from integer columns and
// bound as integer parameters: on a Jet base as Jet gives them ("/" divides as reals, "\" is the
// quotient towards zero, MOD takes the dividend's sign); MariaDB and SQLite keep their own. A zero
// divisor gives Null with "/" everywhere, and is refused with "\" and MOD.
TEST_P(Conformite, QuotientsEtRestesSelonLeMoteur) {
    using TArithmetique = ContexteMoteur::TArithmetique;
    ctx->structure(QStringLiteral("CREATE TABLE OPERANDES (ID INTEGER, A INTEGER, B INTEGER)"));
    const struct {
        int a;
        const char* operateur;
        int b;
        const char *jet, *mysql, *sqlite; // null: refused
    } cas[] = {
        {7, "/", 2, "3,5", "3,5", "3"},          {1, "/", 3, "0,333333333333333", "0,3333", "0"},
        {-7, "/", 2, "-3,5", "-3,5", "-3"},      {7, "\\", 2, "3", nullptr, nullptr},
        {-7, "MOD", 2, "-1", "-1", nullptr},     {7, "/", 0, "NULL", "NULL", "NULL"},
        {7, "\\", 0, nullptr, nullptr, nullptr},
    };
    int id = 0;
    for (const auto& c : cas)
        executer(QStringLiteral("INSERT INTO OPERANDES (ID, A, B) VALUES (%1, %2, %3)")
                     .arg(++id)
                     .arg(c.a)
                     .arg(c.b));
    id = 0;
    for (const auto& c : cas) {
        ++id;
        const char* attendu = ctx->arithmetique == TArithmetique::Jet     ? c.jet
                              : ctx->arithmetique == TArithmetique::MySQL ? c.mysql
                                                                          : c.sqlite;
        const QString op = QLatin1String(c.operateur);
        const QString ou = QStringLiteral(" FROM OPERANDES WHERE ID = %1").arg(id);
        const struct {
            const char* nom;
            std::function<QString()> valeur;
        } formes[] = {
            {"litteraux",
             [&] { return lire(QStringLiteral("SELECT %1 %2 %3").arg(c.a).arg(op).arg(c.b) + ou); }},
            {"colonnes", [&] { return lire(QStringLiteral("SELECT A %1 B").arg(op) + ou); }},
            {"parametres",
             [&] {
                 auto q = CreerObjetRequete(nom(), QStringLiteral("SELECT :A %1 :B").arg(op) + ou, false);
                 q->ParamByName(QStringLiteral("A"))->SetAsInteger(c.a);
                 q->ParamByName(QStringLiteral("B"))->SetAsInteger(c.b);
                 q->Open();
                 return q->Fields(0)->IsNull() ? QStringLiteral("NULL") : q->Fields(0)->AsString();
             }},
        };
        for (const auto& f : formes) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 (%4)")
                             .arg(c.a)
                             .arg(op)
                             .arg(c.b)
                             .arg(QLatin1String(f.nom))
                             .toStdString());
            if (attendu)
                EXPECT_EQ(f.valeur(), QLatin1String(attendu));
            else if (ctx->lecturesRefuseesDites)
                EXPECT_ANY_THROW(f.valeur());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Moteurs, Conformite,
                         testing::Values(TMoteurTeste::Jet, TMoteurTeste::SQLite, TMoteurTeste::MySQL,
                                         TMoteurTeste::ServiceWeb),
                         NomParametre);

// ---- Jet dialect: the same statement gives the same rows on every engine that a case names.
namespace {

struct CasDialecte {
    const char* nom;
    unsigned moteurs;
    const char16_t* ordre;   // run first (may be null)
    const char16_t* requete; // its rows are compared
    const char16_t* attendu;
    bool trier = false; // rows in any order (ties of an ORDER BY)
};

constexpr unsigned Jet = BitMoteur(TMoteurTeste::Jet) | BitMoteur(TMoteurTeste::ServiceWeb);
constexpr unsigned SQLite = BitMoteur(TMoteurTeste::SQLite);
constexpr unsigned MySQL = BitMoteur(TMoteurTeste::MySQL);

const CasDialecte kCasDialecte[] = {
    {"MiseAJourJointeSecondeTable", Jet | SQLite | MySQL,
     u"UPDATE CLIENT INNER JOIN LIGNE ON CLIENT.ID = LIGNE.CLI SET LIGNE.ORDRE = CLIENT.ID * 10 WHERE "
     u"CLIENT.NOM = 'durand'",
     u"SELECT ID, ORDRE FROM LIGNE ORDER BY ID", u"10|10,11|10,12|0,13|0,14|0"},
    {"MiseAJourJointeImbriquee", Jet | SQLite | MySQL,
     u"UPDATE CLIENT INNER JOIN (LIGNE INNER JOIN T_COMPTE ON LIGNE.CLI = T_COMPTE.CLI) ON CLIENT.ID = "
     u"LIGNE.CLI "
     u"SET T_COMPTE.SOLDE = LIGNE.QTE WHERE LIGNE.ID = 12",
     u"SELECT ID, SOLDE FROM T_COMPTE ORDER BY ID", u"100|0,101|5"},
    {"MiseAJourJointePremiereTable", Jet | SQLite | MySQL,
     u"UPDATE CLIENT INNER JOIN LIGNE ON CLIENT.ID = LIGNE.CLI SET CLIENT.CP = 'X' WHERE LIGNE.QTE = 1",
     u"SELECT ID FROM CLIENT WHERE CP = 'X'", u"3"},
    {"InSansCasseSurUneFonction", Jet | MySQL, nullptr,
     u"SELECT ID FROM CLIENT WHERE LEFT(NOM, 1) IN ('D', 'b') ORDER BY ID", u"1,2,4"},
    {"TopAvecEgalites", Jet | MySQL, nullptr, u"SELECT TOP 2 QTE, CLI FROM LIGNE ORDER BY QTE DESC",
     u"5|1,5|2,5|4", true},
    {"TopGroupeEgalites", Jet | MySQL, nullptr,
     u"SELECT TOP 2 CLI, SUM(QTE) AS N FROM LIGNE GROUP BY CLI ORDER BY SUM(QTE) DESC", u"1|8,2|5,4|5", true},
    {"TopDistinct", Jet, nullptr, u"SELECT DISTINCT TOP 2 QTE FROM LIGNE ORDER BY QTE DESC", u"5,3"},
    {"TopSansOrdre", Jet | SQLite | MySQL, nullptr, u"SELECT TOP 2 ID FROM CLIENT", u"1,2", true},
    {"TopPourcent", Jet, nullptr, u"SELECT TOP 50 PERCENT ID FROM LIGNE ORDER BY ID", u"10,11,12"},
    {"TopPourcentEgalites", Jet, nullptr, u"SELECT TOP 20 PERCENT QTE FROM LIGNE ORDER BY QTE DESC",
     u"5,5,5"},
    {"Puissance", Jet, nullptr, u"SELECT (-5)^3, 3^3^3, 2^-1, 2*3^2 FROM CLIENT WHERE ID = 1",
     u"-125|19683|0,5|18"},
    {"ConcatenationAvecNull", Jet | SQLite, nullptr,
     u"SELECT 'a' & NULL & 'b', NOM & CP, CP & '-' & NOM FROM CLIENT WHERE ID = 2", u"ab|Bernard|-Bernard"},
    {"ColonnesHomonymesDeDeuxTables", Jet | SQLite | MySQL, nullptr,
     u"SELECT CLIENT.ID, LIGNE.ID FROM CLIENT INNER JOIN LIGNE ON CLIENT.ID = LIGNE.CLI WHERE LIGNE.ID = 12",
     u"2|12"},
    {"DateSerialSurDesExpressions", Jet | SQLite | MySQL, nullptr,
     u"SELECT DATESERIAL(ID + 2023, ID * 6 + 1, 0), DATESERIAL(ID + 27, 1, 1), DATESERIAL(30, 1, 1), "
     u"DATESERIAL(29, 14, 1) "
     u"FROM CLIENT WHERE ID = 2",
     u"31/12/2025|01/01/2029|01/01/1930|01/02/2030"},
    {"TimeSerialHeureDuJourZero", Jet | SQLite | MySQL, nullptr,
     u"SELECT TIMESERIAL(9, 30, 0), TIMESERIAL(ID + 8, 0, 5) FROM CLIENT WHERE ID = 1",
     u"30/12/1899 09:30:00|30/12/1899 09:00:05"},
    {"TimeSerialComparees", Jet | SQLite | MySQL, nullptr,
     u"SELECT ID FROM CLIENT WHERE TIMESERIAL(9, 0, 0) < TIMESERIAL(10, 0, 0) AND TIMESERIAL(ID + 8, 0, 0) < "
     u"TIMESERIAL(10, 0, 0) ORDER BY ID",
     u"1"},
    {"TimeSerialSurUneExpression", Jet | SQLite | MySQL, nullptr,
     u"SELECT TIMESERIAL(12 - 6, -15, 0) AS v FROM UN", u"30/12/1899 05:45:00"},
    {"TimeSerialSeule", Jet | SQLite | MySQL, nullptr, u"SELECT TIMESERIAL(14, 5, 0) AS v FROM UN",
     u"30/12/1899 14:05:00"},
    {"TimeSerialEcriteEtRelue", Jet | SQLite | MySQL,
     u"UPDATE CLIENT SET NE = TIMESERIAL(14, 5, 0) WHERE ID = 3", u"SELECT NE FROM CLIENT WHERE ID = 3",
     u"30/12/1899 14:05:00"},
    {"ConcatenationDeDeuxNull", Jet | SQLite, nullptr, u"SELECT NULL & NULL AS v FROM UN", u"NULL"},
    // "*" and "/" bind tighter than "\", "\" tighter than MOD, MOD tighter than "+" and "-"; the
    // operands of "\" and MOD are rounded half to even first.
    {"QuotientsEntiersApresProduits", Jet, nullptr,
     u"SELECT 2 * 7 \\ 4, 7 \\ 2 * 3, 7 MOD 4 * 2, 10 - 7 MOD 4, 7.5 \\ 2, 6.5 MOD 4, -7 \\ 2 MOD 2, ID * 7 "
     u"/ 2 * 2 "
     u"FROM UN",
     u"3|1|7|7|4|2|-1|7"},
};

class DialecteParCas : public BaseConformite,
                       public testing::WithParamInterface<std::tuple<TMoteurTeste, CasDialecte>> {
protected:
    void preparer(TMoteurTeste moteur) {
        ouvrir(moteur);
        if (!ctx)
            return;
        ctx->structure(
            QStringLiteral("CREATE TABLE CLIENT (ID INTEGER, NOM VARCHAR(20), CP VARCHAR(5), NE DATETIME)"));
        ctx->structure(QStringLiteral("CREATE TABLE UN (ID INTEGER)"));
        ctx->structure(
            QStringLiteral("CREATE TABLE LIGNE (ID INTEGER, CLI INTEGER, QTE INTEGER, ORDRE INTEGER)"));
        ctx->structure(QStringLiteral("CREATE TABLE T_COMPTE (ID INTEGER, CLI INTEGER, SOLDE INTEGER)"));
        for (const char* v :
             {"1, 'durand', '75001'", "2, 'Bernard', NULL", "3, 'martin', '69000'", "4, 'Dupont', '13000'"})
            executer(QStringLiteral("INSERT INTO CLIENT (ID, NOM, CP) VALUES (%1)").arg(QLatin1String(v)));
        for (const char* v : {"10, 1, 5", "11, 1, 3", "12, 2, 5", "13, 3, 1", "14, 4, 5"})
            executer(QStringLiteral("INSERT INTO LIGNE (ID, CLI, QTE, ORDRE) VALUES (%1, 0)")
                         .arg(QLatin1String(v)));
        executer(QStringLiteral("INSERT INTO UN (ID) VALUES (1)"));
        for (const char* v : {"100, 1", "101, 2"})
            executer(
                QStringLiteral("INSERT INTO T_COMPTE (ID, CLI, SOLDE) VALUES (%1, 0)").arg(QLatin1String(v)));
    }
};

} // namespace

TEST_P(DialecteParCas, MemesLignes) {
    const auto& [moteur, cas] = GetParam();
    preparer(moteur);
    if (!ctx)
        GTEST_SKIP();
    if (cas.ordre)
        executer(QString::fromUtf16(cas.ordre));
    QList<QStringList> lignes = jeu(QString::fromUtf16(cas.requete));
    if (cas.trier)
        std::sort(lignes.begin(), lignes.end());
    EXPECT_EQ(TexteLignes(lignes), QString::fromUtf16(cas.attendu));
}

// Each case on each engine it names.
std::vector<std::tuple<TMoteurTeste, CasDialecte>> CasParMoteur() {
    std::vector<std::tuple<TMoteurTeste, CasDialecte>> r;
    for (const CasDialecte& c : kCasDialecte)
        for (TMoteurTeste m :
             {TMoteurTeste::Jet, TMoteurTeste::SQLite, TMoteurTeste::MySQL, TMoteurTeste::ServiceWeb})
            if (c.moteurs & BitMoteur(m))
                r.emplace_back(m, c);
    return r;
}

INSTANTIATE_TEST_SUITE_P(Moteurs, DialecteParCas, testing::ValuesIn(CasParMoteur()),
                         [](const testing::TestParamInfo<std::tuple<TMoteurTeste, CasDialecte>>& info) {
                             return std::string(std::get<1>(info.param).nom) + '_' +
                                    NomMoteurTeste(std::get<0>(info.param));
                         });
