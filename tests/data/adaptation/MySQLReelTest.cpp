// Jet-dialect statements rewritten for MySQL and run on the private MariaDB server.
#include "data/mysql/U_DialecteMySQL.h"
#include "data/sql/U_AdaptationSQL.h"
#include "tests/support/Serveur.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <mysql.h>

namespace {

// Each test builds a private schema on the server and drops it at the end, so the statements can
// modify data freely.
class MySQLReel : public testing::Test {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        const test::ServeurMariaDB S = test::serveurMariaDB();
        Connexion = mysql_init(nullptr);
        // Has to be set between mysql_init and the connection. It matches the UTF-8 conversions
        // made on statements, column names and values.
        mysql_options(Connexion, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // Named buffers keep the converted texts alive while the connection call reads their raw
        // pointers.
        const QByteArray Hote = S.hote.toUtf8(), Utilisateur = S.utilisateur.toUtf8(),
                         MotDePasse = S.motDePasse.toUtf8(), Socket = S.socket.toUtf8();
        // A socket takes precedence: the host is then null, otherwise the socket is null and host
        // and port are used. No database is selected because the schema does not exist yet.
        ASSERT_TRUE(mysql_real_connect(Connexion, S.socket.isEmpty() ? Hote.constData() : nullptr,
                                       Utilisateur.constData(), MotDePasse.constData(), nullptr,
                                       static_cast<unsigned>(S.port),
                                       S.socket.isEmpty() ? nullptr : Socket.constData(), 0))
            << mysql_error(Connexion);
        // The process id separates test programs running at the same time on one server. Ids get
        // reused, so a schema left by an interrupted run is dropped before creation.
        Schema = QStringLiteral("adaptation_sql_%1").arg(QCoreApplication::applicationPid()).toUtf8();
        Brut("DROP DATABASE IF EXISTS " + Schema);
        Brut("CREATE DATABASE " + Schema);
        Brut("USE " + Schema);
        Brut("CREATE TABLE T (ID INT, NOM VARCHAR(40), ACTIF TINYINT, D DATE, N INT)");
        // ORDER is a reserved word, needed to check bracketed names; its default of 7 shows up
        // without being inserted.
        Brut("CREATE TABLE U (ID INT, NOM VARCHAR(40), `ORDER` INT DEFAULT 7)");
        Executer(uR"(INSERT INTO T VALUES (1, '50% net', TRUE, DATESERIAL(2024,3,5), 0))");
        Executer(uR"(INSERT INTO T VALUES (2, '50 francs', FALSE, DATESERIAL(2024,2,29), 0))");
        Executer(uR"(INSERT INTO T VALUES (3, 'l''a*b_c', TRUE, NULL, 0))");
        // The final backslash would escape the closing quote in MySQL if the adaptation did not
        // double it.
        Executer(uR"(INSERT INTO T VALUES (4, 'C:\dossier\', FALSE, NULL, 0))");
        Executer(uR"(INSERT INTO U (ID, NOM) VALUES (1, "dit ""oui"""))");
    }
    void TearDown() override {
        // Connexion is still null if SetUp ended before mysql_init.
        if (!Connexion)
            return;
        Brut("DROP DATABASE IF EXISTS " + Schema);
        mysql_close(Connexion);
    }

    // Sends SQL as it is, without any rewriting, for the schema commands; Executer adds the Jet
    // adaptation in front.
    void Brut(const QByteArray& Requete) {
        EXPECT_EQ(
            mysql_real_query(Connexion, Requete.constData(), static_cast<unsigned long>(Requete.size())), 0)
            << Requete.toStdString() << " : " << mysql_error(Connexion);
    }
    static QByteArray Adapter(const char16_t* Jet) {
        QString Requete = QString::fromUtf16(Jet);
        AdapterRequeteMySQL(Requete, true, true);
        return Requete.toUtf8();
    }
    void Executer(const char16_t* Jet) { Brut(Adapter(Jet)); }
    // The rows of a query: columns joined by "|", rows by ","; the column names in Colonnes.
    QString Lire(const char16_t* Jet, QStringList* Colonnes = nullptr) {
        const QByteArray Requete = Adapter(Jet);
        if (mysql_real_query(Connexion, Requete.constData(), static_cast<unsigned long>(Requete.size())) !=
            0) {
            ADD_FAILURE() << Requete.toStdString() << " : " << mysql_error(Connexion);
            return {};
        }
        // Fetches the complete result to the client, which leaves the connection free for the next
        // statement.
        MYSQL_RES* Resultat = mysql_store_result(Connexion);
        if (!Resultat)
            return {};
        const unsigned NbColonnes = mysql_num_fields(Resultat);
        if (Colonnes) {
            // The field array belongs to the result, so names are copied before it is freed.
            const MYSQL_FIELD* Champs = mysql_fetch_fields(Resultat);
            for (unsigned i = 0; i < NbColonnes; ++i)
                *Colonnes << QString::fromUtf8(Champs[i].name);
        }
        QStringList Lignes;
        while (MYSQL_ROW Ligne = mysql_fetch_row(Resultat)) {
            QStringList Valeurs;
            for (unsigned i = 0; i < NbColonnes; ++i)
                Valeurs << (Ligne[i] ? QString::fromUtf8(Ligne[i]) : QStringLiteral("NULL"));
            Lignes << Valeurs.join(u'|');
        }
        mysql_free_result(Resultat);
        return Lignes.join(u',');
    }

    MYSQL* Connexion = nullptr;
    QByteArray Schema;
};

TEST_F(MySQLReel, LitterauxEchappes) {
    EXPECT_EQ(Lire(u"SELECT NOM FROM T WHERE ID IN (3, 4) ORDER BY ID"),
              QStringLiteral("l'a*b_c,C:\\dossier\\"));
    EXPECT_EQ(Lire(u"SELECT NOM, [ORDER] FROM [U]"), QStringLiteral("dit \"oui\"|7"));
    // The second condition is true only if text in single and double quotes comes out identical,
    // so an IIF rewrite inside either one alone would lose row 4.
    EXPECT_EQ(Lire(uR"(SELECT ID FROM T WHERE NOM = 'C:\dossier\' AND 'iif(' = "iif(")"),
              QStringLiteral("4"));
}

TEST_F(MySQLReel, MotifsLike) {
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE NOM LIKE '50*' ORDER BY ID"), QStringLiteral("1,2"));
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE NOM LIKE '50[%]*'"), QStringLiteral("1"));
    // The doubled quote stands for the apostrophe in "l'a*b_c"; the final `?` takes the c.
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE NOM LIKE 'l''a[*]b[_]?'"), QStringLiteral("3"));
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE [NOM] LIKE CONCAT('*', 'franc', '*')"), QStringLiteral("2"));
}

TEST_F(MySQLReel, FonctionsEtClauses) {
    // The limit must land after ORDER BY and the final semicolon must not get in its way.
    EXPECT_EQ(Lire(u"SELECT TOP 2 ID, IIF(ACTIF = TRUE, 'o', 'n') FROM [T] ORDER BY ID;"),
              QStringLiteral("1|o,2|n"));
    // DATEVALUE reads the day first: 05/03/2024 is 5 March, row 1. Read as 3 May it would match
    // nothing.
    EXPECT_EQ(
        Lire(u"SELECT ID FROM T WHERE D = DATESERIAL(2024,3,0) OR D = DATEVALUE('05/03/2024') ORDER BY ID"),
        QStringLiteral("1,2"));
    EXPECT_EQ(Lire(u"SELECT ID FROM T WHERE D = NULL AND ACTIF = FALSE"), QStringLiteral("4"));
    // Day 0 of the following month gives the end of the current one. For row 1 this is 1 April
    // minus one day, 31 March; the arguments are expressions, so the server does the computation.
    EXPECT_EQ(Lire(u"SELECT ID, DATESERIAL(YEAR(D), MONTH(D) + 1, 0) FROM T WHERE D <> NULL ORDER BY ID"),
              QStringLiteral("1|2024-03-31,2|2024-02-29"));
    Executer(u"UPDATE T SET N = LEN(NOM) WHERE ID = 2");
    // '50 francs' has nine characters, the space included.
    EXPECT_EQ(Lire(u"SELECT N FROM T WHERE ID = 2"), QStringLiteral("9"));
    Executer(u"DELETE * FROM T WHERE ID = 4");
    // One of four rows is gone, and the star of COUNT(*) must survive the rewriting.
    EXPECT_EQ(Lire(u"SELECT COUNT(*) FROM T"), QStringLiteral("3"));
}

TEST_F(MySQLReel, ColonnesHomonymesNommeesParLeurTable) {
    QStringList Colonnes;
    // U has a single row, so the product with T limited to ID 2 returns exactly one line.
    EXPECT_EQ(Lire(u"SELECT T.ID, U.ID, U.NOM FROM T, U WHERE T.ID = 2", &Colonnes),
              QStringLiteral("2|1|dit \"oui\""));
    // The two ID columns would otherwise share a name, so each is labelled with its table; NOM is
    // selected once and keeps its short name. The extra parentheses stop the macro from splitting
    // the list at its commas.
    EXPECT_EQ(Colonnes, (QStringList{QStringLiteral("T.ID"), QStringLiteral("U.ID"), QStringLiteral("NOM")}));
}

} // namespace
