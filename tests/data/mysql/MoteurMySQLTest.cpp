// The MySQL engine against the private MariaDB server (latin1 server, utf8mb4 client).
#include "data/U_AccesMoteur.h"
#include "data/U_BlocImmediat.h"
#include "data/U_LigneLue.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "data/mysql/U_ConnexionMySQL.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "platform/Registre.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mysql.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

struct DataSetTest : TZuvDataSet {
    QString table;
    bool table_ = false;
    DataSetTest(QString t, bool estTable) : table(std::move(t)), table_(estTable) {
        SetDatabaseName(QStringLiteral("DB_COMPTA"));
    }
    QString NomTable(bool) const override { return table; }
    bool EstTable() const override { return table_; }
};

const char* const kStructureMySQL = "#STRUCTURE VERSION: 1\n"
                                    "CONV;ID;INTEGER;;N;O;\n"
                                    "CONV;ACTIF;BOOLEAN;;N;N;\n"
                                    "TEXTE;ID;INTEGER;;N;O;\n"
                                    "TEXTE;LIB;VARCHAR;100;O;N;\n"
                                    "COMPTEUR;NUM;AUTOINC;;N;O;\n"
                                    "COMPTEUR;LIB;VARCHAR;20;O;N;\n"
                                    "#INDEX\n"
                                    "TEXTE;PK;P;ID;A\n"
                                    "COMPTEUR;PK;P;NUM;A\n";

QString schema() {
    return QStringLiteral("test_data_mysql_%1").arg(QCoreApplication::applicationPid());
}

class MoteurMySQL : public testing::Test {
protected:
    static void SetUpTestSuite() { EnregistrerMoteurMySQL(); }

    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        dossier.ecrire(QStringLiteral("DB_COMPTA.STRUCT"), QByteArray(kStructureMySQL));
        base.SetDatabaseName(QStringLiteral("DB_COMPTA"));
        base.SetRepertoireStructure(dossier.chemin());
        const test::ServeurMariaDB s = test::serveurMariaDB();
        // As the component creates a MySQL engine from an address "host:port" and a base name.
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                         s.motDePasse, schema() + QStringLiteral(".MDB"), QString(), s.utilisateur);
        moteur = dynamic_cast<TZuvMoteurMySQL*>(base.Moteur());
        ASSERT_NE(moteur, nullptr);
        ASSERT_EQ(moteur->NomBaseDeDonnees(), schema());
        ASSERT_EQ(moteur->Port(), s.port);
        // Statements run by Executer have no default schema: names are qualified.
        const QString S = schema() + u'.';
        moteur->Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
        moteur->Executer(QStringLiteral("CREATE DATABASE ") + schema());
        moteur->Executer(
            QStringLiteral("CREATE TABLE %1CONV (ID INT PRIMARY KEY, LIB VARCHAR(20), MONTANT DECIMAL(10,2), "
                           "D DATETIME, D0 DATETIME, J DATE, J0 DATE, ACTIF TINYINT, R DOUBLE, "
                           "NUL VARCHAR(5), UN VARCHAR(1))")
                .arg(S));
        moteur->Executer(
            QStringLiteral("CREATE TABLE %1TEXTE (ID INT PRIMARY KEY, LIB VARCHAR(100)) ENGINE=InnoDB")
                .arg(S));
        moteur->Executer(
            QStringLiteral("CREATE TABLE %1COMPTEUR (NUM INT AUTO_INCREMENT PRIMARY KEY, LIB VARCHAR(20))")
                .arg(S));
        base.Open();
    }
    // Another client ends the engine's session on the server, as a restart or a network cut does.
    void terminerSession() {
        const QString id =
            AccesMoteur::LignesServeur(*moteur, QStringLiteral("SELECT CONNECTION_ID()")).value(0).value(0);
        const test::ServeurMariaDB s = test::serveurMariaDB();
        MYSQL* autre = mysql_init(nullptr);
        const auto fermer = qScopeGuard([autre] { mysql_close(autre); });
        ASSERT_TRUE(mysql_real_connect(autre, s.hote.toUtf8().constData(), s.utilisateur.toUtf8().constData(),
                                       s.motDePasse.toUtf8().constData(), nullptr, unsigned(s.port), nullptr,
                                       0));
        const QByteArray kill = "KILL CONNECTION " + id.toLatin1();
        EXPECT_EQ(mysql_real_query(autre, kill.constData(), static_cast<unsigned long>(kill.size())), 0)
            << mysql_error(autre);
    }
    void TearDown() override {
        if (!moteur)
            return;
        try {
            moteur->AnnulerBlocTransactionnel();
            base.Close();
            moteur->Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }

    // The rows of a statement run on the engine: fields joined by "|", rows by ",".
    QString Lire(const QString& sql) {
        QStringList lignes;
        moteur->Executer(sql, lignes);
        return lignes.join(u',').replace(QStringLiteral("£¤"), QStringLiteral("|"));
    }
    int Compter(const QString& table) {
        return Lire(QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(schema(), table)).toInt();
    }
    // Rows of TEXTE as another session sees them.
    int CompterAilleurs() {
        const test::ServeurMariaDB s = test::serveurMariaDB();
        TZuvDataBase autre;
        autre.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                          s.motDePasse, schema() + QStringLiteral(".MDB"), QString(), s.utilisateur);
        QStringList n;
        autre.Moteur()->Executer(QStringLiteral("SELECT COUNT(*) FROM %1.TEXTE").arg(schema()), n);
        return n.value(0).toInt();
    }

    test::DossierTemporaire dossier;
    TZuvDataBase base;
    TZuvMoteurMySQL* moteur = nullptr;
};

TEST_F(MoteurMySQL, ChargementEtConversionDesTypes) {
    moteur->EnvoyerRequete(u"INSERT INTO CONV VALUES (1, 'abc   ', 12.50, '2020-12-25 10:30:00', "
                           u"'0000-00-00 00:00:00', '2024-03-05', '0000-00-00', 1, 2.25, NULL, ' ')"_qs);
    DataSetTest ds(QStringLiteral("CONV"), false);
    moteur->ExecuterSQL(&ds, QStringLiteral("SELECT * FROM CONV"), true, false, false, false);
    ASSERT_TRUE(ds.Active());
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->DataType(), ftInteger);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("ID"))->Required);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("LIB"))->Size(), 20);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("abc")); // right-trimmed
    EXPECT_EQ(ds.FieldByName(QStringLiteral("UN"))->AsString(), QStringLiteral(" ")); // one character: kept
    EXPECT_EQ(ds.FieldByName(QStringLiteral("MONTANT"))->DataType(), ftCurrency);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("MONTANT"))->AsCurrency().dixMilliemes(), 125000);
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("D"))->AsDateTime(),
                     DateHeureEnJour(QDateTime(QDate(2020, 12, 25), QTime(10, 30))));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("D0"))->AsDateTime(), 0.0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("J"))->AsDateTime(), DateEnJour(QDate(2024, 3, 5)));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("J0"))->AsDateTime(), 0.0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ACTIF"))->DataType(),
              ftBoolean); // known as Boolean by the structure
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("ACTIF"))->AsBoolean());
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("R"))->AsFloat(), 2.25);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("NUL"))->IsNull());

    // Fields made by the caller take the text by their own type; a text that does not fit raises.
    DataSetTest propre(QStringLiteral("CONV"), false);
    propre.CreerChamp(QStringLiteral("MONTANT"), ftFloat);
    propre.CreerChamp(QStringLiteral("D"), ftDateTime);
    moteur->ExecuterSQL(&propre, QStringLiteral("SELECT MONTANT, D, LIB FROM CONV"), false, false, false,
                        false);
    EXPECT_DOUBLE_EQ(propre.FieldByName(QStringLiteral("MONTANT"))->AsFloat(), 12.5);
    EXPECT_EQ(propre.FieldCount(), 2);
    DataSetTest faux(QStringLiteral("CONV"), false);
    faux.CreerChamp(QStringLiteral("LIB"), ftInteger);
    try {
        moteur->ExecuterSQL(&faux, QStringLiteral("SELECT LIB FROM CONV"), false, false, false, false);
        ADD_FAILURE() << "conversion accepted";
    } catch (const TZuvDALException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erreur de conversion pour le champ \"LIB\"\n")))
            << e.Message().toStdString();
    }
}

TEST_F(MoteurMySQL, TexteRestitueTelQuel) {
    const QStringList textes{u"l'apostrophe"_qs,   u"C:\\dossier\\"_qs, u"\"guillemets\" et ''"_qs,
                             u"éàçùœ€ ÿ ü"_qs,     u"\\' \\\\ '\\"_qs,  u"tab\tfin"_qs,
                             u"50% de _remise_"_qs};
    DataSetTest table(QStringLiteral("TEXTE"), true);
    base.CreerChampsPersistantsTable(table);
    table.Open();
    for (int i = 0; i < textes.size(); ++i) {
        // Generated statement (values escaped by the layer) and caller's Jet SQL (quotes doubled).
        moteur->Ajouter(table, {i, textes[i]});
        moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (%1, '%2')")
                                   .arg(100 + i)
                                   .arg(QString(textes[i]).replace(u'\'', QStringLiteral("''"))));
    }
    // A row added through a query dataset: the generated statement is not rewritten a second time.
    DataSetTest requete(QStringLiteral("TEXTE"), false);
    base.CreerChampsPersistantsTable(requete);
    requete.Open();
    moteur->Ajouter(requete, {201, textes[1]});
    DataSetTest lecture(QStringLiteral("TEXTE"), false);
    moteur->ExecuterSQL(&lecture, QStringLiteral("SELECT ID, LIB FROM TEXTE ORDER BY ID"), true, false, false,
                        false);
    ASSERT_EQ(lecture.RecordCount(), 2 * textes.size() + 1);
    for (lecture.First(); !lecture.Eof(); lecture.Next()) {
        const int id = lecture.FieldByName(QStringLiteral("ID"))->AsInteger();
        EXPECT_EQ(lecture.FieldByName(QStringLiteral("LIB"))->AsString(), textes[id % 100]) << id;
    }
    // Stored in latin1 by the server, and found again by value.
    EXPECT_EQ(
        Lire(QStringLiteral("SELECT LENGTH(LIB), CHAR_LENGTH(LIB) FROM %1.TEXTE WHERE ID = 3").arg(schema())),
        QStringLiteral("10|10"));
    DataSetTest un(QStringLiteral("TEXTE"), true);
    base.CreerChampsPersistantsTable(un);
    un.Open();
    EXPECT_TRUE(moteur->ChargerEnregistrement(un, QStringLiteral("LIB;ID"), {textes[4], 104}));
    EXPECT_EQ(un.FieldByName(QStringLiteral("LIB"))->AsString(), textes[4]);
    EXPECT_FALSE(moteur->ChargerEnregistrement(un, QStringLiteral("LIB"), {u"absent"_qs}));
    try {
        moteur->ChargerEnregistrement(un, QStringLiteral("LIB"), {textes[4]});
        ADD_FAILURE() << "two rows accepted";
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    }
}

TEST_F(MoteurMySQL, ParcoursEnFluxSansDataSet) {
    // Rows read one at a time from the server give the texts a dataset would hold (accents
    // included) and the nulls; a statement error is raised.
    moteur->EnvoyerRequete(
        QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (1, 'éà ''x'''), (2, NULL), (3, 'z')"));
    QStringList lignes;
    moteur->ParcourirRequete(
        QStringLiteral("SELECT ID, LIB FROM TEXTE ORDER BY ID"), [&](const TLigneLue& l) {
            ASSERT_EQ(l.NbColonnes(), 2);
            lignes << l.Texte(0) + u'|' + (l.EstNul(1) ? QStringLiteral("NULL") : l.Texte(1));
        });
    EXPECT_EQ(lignes, (QStringList{u"1|éà 'x'"_qs, u"2|NULL"_qs, u"3|z"_qs}));
    EXPECT_THROW(moteur->ParcourirRequete(QStringLiteral("SELECT X FROM ABSENTE"), [](const TLigneLue&) {}),
                 TZuvDALException);
    // The connection is usable again afterwards.
    EXPECT_EQ(Compter(QStringLiteral("TEXTE")), 3);
}

// Texts read row by row follow the final-blank rule of a load: each value is the one a query
// dataset holds (final blanks gone from text columns, a lone blank kept, memos whole), its bytes
// too; the value as stored stays readable.
TEST_F(MoteurMySQL, ParcoursEtChargementMemesTextes) {
    moteur->Executer(QStringLiteral("ALTER TABLE %1.TEXTE ADD M TEXT").arg(schema()));
    moteur->EnvoyerRequete(
        QStringLiteral("INSERT INTO TEXTE (ID, LIB, M) VALUES (1, '0001 ', 'm  '), (2, ' ', ' '), "
                       "(3, '  ', NULL), (4, 'x\t\n', 'y ')"));
    const QString sql = QStringLiteral("SELECT ID, LIB, M FROM TEXTE ORDER BY ID");
    DataSetTest charge(QStringLiteral("TEXTE"), false);
    moteur->ExecuterSQL(&charge, sql, true, false, false, false);
    QStringList lus, stockes;
    charge.First();
    moteur->ParcourirRequete(sql, [&](const TLigneLue& l) {
        for (int c = 1; c < 3; ++c) {
            EXPECT_EQ(l.Texte(c), charge.Fields(c)->AsString()) << l.Texte(0).toStdString() << " " << c;
            QByteArrayView octets;
            if (l.Utf8(c, octets)) {
                EXPECT_EQ(octets.toByteArray(), l.Texte(c).toUtf8());
            }
        }
        lus << l.Texte(1) + u'|' + l.Texte(2);
        stockes << l.TexteStocke(1);
        charge.Next();
    });
    EXPECT_EQ(lus, (QStringList{u"0001|m  "_qs, u" | "_qs, u"|"_qs, u"x|y "_qs}));
    EXPECT_EQ(stockes, (QStringList{u"0001 "_qs, u" "_qs, u"  "_qs, u"x\t\n"_qs}));
}

TEST_F(MoteurMySQL, NombresEtOctetsLusCommeLeursTextes) {
    // A value read as a whole number is the number its text gives, and its bytes are its text's;
    // nulls give neither.
    moteur->EnvoyerRequete(
        QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (1, ' 12 '), (2, '-0042'), (3, NULL), "
                       "(4, '+4'), (5, '9223372036854775807'), (6, '9223372036854775808'), "
                       "(7, 'é1'), (8, ''), (9, '-'), (10, '999999999999999999'), "
                       "(11, '-9223372036854775808')"));
    int lignes = 0, entiers = 0;
    moteur->ParcourirRequete(QStringLiteral("SELECT ID, LIB FROM TEXTE ORDER BY ID"),
                             [&](const TLigneLue& l) {
                                 ++lignes;
                                 for (int c = 0; c < 2; ++c) {
                                     bool ok = false;
                                     const qint64 attendu = l.Texte(c).trimmed().toLongLong(&ok);
                                     qint64 v = 0;
                                     EXPECT_EQ(l.Entier(c, v), ok) << "ligne " << lignes << " colonne " << c;
                                     if (ok && v == attendu)
                                         ++entiers;
                                     QByteArrayView octets;
                                     EXPECT_EQ(l.Utf8(c, octets), !l.EstNul(c));
                                     if (!l.EstNul(c)) {
                                         EXPECT_EQ(octets.toByteArray(), l.Texte(c).toUtf8());
                                     }
                                 }
                             });
    EXPECT_EQ(lignes, 11);
    EXPECT_EQ(entiers, 11 + 6); // every ID; " 12 ", "-0042", "+4", 18 nines, the largest and smallest numbers
}

TEST_F(MoteurMySQL, BlocEnvoyeParLotsDeTroisCents) {
    base.DebutBlocTransactionnel();
    for (int i = 1; i <= 301; ++i) {
        moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (%1, 'ligne')").arg(i));
        if (i == 299) {
            EXPECT_EQ(Compter(QStringLiteral("TEXTE")), 0);
        }
    }
    EXPECT_EQ(moteur->ListeTransactions().size(), 1);
    EXPECT_EQ(Compter(QStringLiteral("TEXTE")), 300);
    base.FinBlocTransactionnel();
    EXPECT_EQ(Compter(QStringLiteral("TEXTE")), 301);
    EXPECT_FALSE(moteur->BlocTransactionnelActif());
    EXPECT_TRUE(moteur->ListeTransactions().isEmpty());
}

// Statements whose count is asked travel in the same batches: the first 300 are told when the
// 300th is collected (their batch went, answered with one count each), the last at the end.
TEST_F(MoteurMySQL, BlocCompteParLot) {
    QList<int> recus;
    base.DebutBlocTransactionnel();
    for (int i = 1; i <= 301; ++i) {
        moteur->ExecuterSQLCompte(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (%1, 'ligne')").arg(i),
                                  [&recus](int n) { recus << n; });
        if (i == 299) {
            EXPECT_TRUE(recus.isEmpty());
        }
    }
    EXPECT_EQ(recus.size(), 300);
    base.FinBlocTransactionnel();
    EXPECT_EQ(recus, QList<int>(301, 1));
}

// A block of more than one batch is one server transaction: what the first batch sent is seen
// by no other session before the end, and a failure after it (a statement, or the session lost)
// leaves none of the block.
TEST_F(MoteurMySQL, BlocDePlusieursLotsToutOuRien) {
    const struct {
        const char* cas;
        std::function<void()> apresPremierLot;
        const char* message;
    } cas[] = {
        {"ordre refusé",
         [&] { moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (1, 'doublon')")); },
         "Ordre n°1 : INSERT INTO TEXTE (ID, LIB) VALUES (1, 'doublon');"},
        {"session perdue", [&] { moteur->Rafraichir(); },
         "La connexion au serveur de données a été interrompue pendant le bloc"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        base.DebutBlocTransactionnel();
        for (int i = 1; i <= TZuvMoteurMySQL::NbOrdresParLot; ++i)
            moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (%1, 'ligne')").arg(i));
        EXPECT_TRUE(moteur->ListeTransactions().isEmpty()); // the first batch went
        EXPECT_EQ(CompterAilleurs(), 0);
        c.apresPremierLot();
        try {
            base.FinBlocTransactionnel();
            ADD_FAILURE() << "the block was accepted";
        } catch (const TZuvDALException& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
        EXPECT_FALSE(moteur->BlocTransactionnelActif());
        EXPECT_EQ(CompterAilleurs(), 0);
        EXPECT_EQ(Compter(QStringLiteral("TEXTE")), 0);
    }
    // The same block without failure: all of it, once its end commits it.
    base.DebutBlocTransactionnel();
    for (int i = 1; i <= TZuvMoteurMySQL::NbOrdresParLot; ++i)
        moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (%1, 'ligne')").arg(i));
    base.FinBlocTransactionnel();
    EXPECT_EQ(CompterAilleurs(), TZuvMoteurMySQL::NbOrdresParLot);
}

// An immediate block runs each statement at once inside the transaction it opened: its reads see
// its writes (counter values too), no other session sees them before the end; a failing write, or
// the session lost, rolls the whole block back and no later statement runs outside it.
TEST_F(MoteurMySQL, BlocImmediat) {
    auto lireBloc = [&] {
        DataSetTest ds(QStringLiteral("TEXTE"), false);
        moteur->ExecuterSQL(&ds, QStringLiteral("SELECT ID, LIB FROM TEXTE ORDER BY ID"), true, false, false,
                            false);
        QStringList r;
        for (ds.First(); !ds.Eof(); ds.Next())
            r << ds.Fields(0)->AsString() + u'|' + ds.Fields(1)->AsString();
        return r.join(u',');
    };
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (7, 'existant')"));

    { // committed: seen inside at once, elsewhere only after the end
        TBlocTransactionnelImmediat bloc(base);
        moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (1, 'un')"));
        moteur->ExecuterSQL(nullptr, QStringLiteral("UPDATE TEXTE SET LIB = CONCAT(LIB, '+') WHERE ID = 1"),
                            false, false, false, false);
        moteur->ExecuterSQL(nullptr, QStringLiteral("UPDATE TEXTE SET LIB = CONCAT(LIB, '+') WHERE ID = 1"),
                            false, false, false, false);
        EXPECT_TRUE(moteur->ListeTransactions().isEmpty());
        EXPECT_EQ(lireBloc(), QStringLiteral("1|un++,7|existant"));
        EXPECT_EQ(moteur->ExecuterSQLInsert(nullptr,
                                            QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES ('a')"), true),
                  1);
        EXPECT_EQ(CompterAilleurs(), 1);
        bloc.Valider();
    }
    EXPECT_EQ(CompterAilleurs(), 2);
    EXPECT_EQ(moteur->MySQLDataBase().SessionTransaction, 0);

    const struct {
        const char* cas;
        std::function<void()> echec;
        const char* message;
    } cas[] = {
        {"ordre refusé",
         [&] { moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (7, 'doublon')")); },
         "Duplicate entry"},
        {"session perdue",
         [&] {
             moteur->MySQLDataBase().Deconnecter();
             moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (4, 'quatre')"));
         },
         "La connexion au serveur de données a été interrompue pendant le bloc"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        TBlocTransactionnelImmediat bloc(base);
        moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (3, 'trois')"));
        try {
            c.echec();
            ADD_FAILURE() << "the failure went unnoticed";
        } catch (const TZuvDALException& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
        // Nothing of the block stays, and what follows in it is refused, not run on its own.
        EXPECT_THROW(moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (5, 'cinq')")),
                     TZuvDALException);
        EXPECT_THROW(bloc.Valider(), TZuvDALException);
        EXPECT_FALSE(moteur->BlocTransactionnelActif());
        EXPECT_EQ(Lire(QStringLiteral("SELECT ID FROM %1.TEXTE ORDER BY ID").arg(schema())),
                  QStringLiteral("1,7"));
    }
}

TEST_F(MoteurMySQL, OrdreEnEchecDansUnLot) {
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (7, 'existant')"));
    base.DebutBlocTransactionnel();
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (1, 'un')"));
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (7, 'doublon')"));
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (3, 'trois')"));
    try {
        base.FinBlocTransactionnel();
        ADD_FAILURE() << "failing batch accepted";
    } catch (const TZuvDALException& e) {
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("Ordre n°2 : INSERT INTO TEXTE (ID, LIB) VALUES (7, 'doublon');")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Les ordres 2 à 3 du lot n'ont pas été exécutés")));
    }
    EXPECT_FALSE(moteur->BlocTransactionnelActif());
    // The batch ran in one transaction: nothing of it stays, and the connection still works.
    EXPECT_EQ(Lire(QStringLiteral("SELECT ID FROM %1.TEXTE ORDER BY ID").arg(schema())), QStringLiteral("7"));
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (8, 'après')"));
    EXPECT_EQ(Compter(QStringLiteral("TEXTE")), 2);
}

TEST_F(MoteurMySQL, FermetureAvecOrdresNonEnvoyes) {
    moteur->DebutBlocTransactionnel();
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (1, 'un')"));
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (2, 'deux')"));
    try {
        moteur->FermerConnexion();
        ADD_FAILURE() << "statements lost silently";
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("DB_COMPTA - 2 transactions n'ont pas été envoyées au serveur de données !"));
    }
    moteur->AnnulerBlocTransactionnel();
    EXPECT_EQ(Compter(QStringLiteral("TEXTE")), 0);
}

TEST_F(MoteurMySQL, OrdresRefusesEtTables) {
    DataSetTest ds(QStringLiteral("TEXTE"), true);
    try {
        moteur->ExecuterSQL(&ds, QStringLiteral("CREATE TABLE X (A INT)"), false, false, false, false);
        ADD_FAILURE() << "CREATE accepted";
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ordre SQL non reconnu !"));
    }
    EXPECT_THROW(moteur->CreerTable(false, ds, ds), TZuvDALException);
    QStringList tables;
    moteur->ObtenirListeTables(tables);
    tables.sort();
    EXPECT_EQ(tables, (QStringList{u"compteur"_qs, u"conv"_qs, u"texte"_qs}));
    // A DROP TABLE drops the dataset's table, whatever the statement names.
    moteur->ExecuterSQL(&ds, QStringLiteral("DROP TABLE CONV"), false, false, false, false);
    tables.clear();
    moteur->ObtenirListeTables(tables);
    EXPECT_FALSE(tables.contains(u"texte"_qs));
    EXPECT_TRUE(tables.contains(u"conv"_qs));
    moteur->ViderTable(QStringLiteral("COMPTEUR"));
    EXPECT_TRUE(moteur->BaseDeDonneesExiste(schema()));
    EXPECT_FALSE(moteur->BaseDeDonneesExiste(QStringLiteral("inexistante")));
    // Names compare for equality: "_" and "%" match nothing else.
    EXPECT_FALSE(moteur->BaseDeDonneesExiste(QStringLiteral("test_data_mysql%")));
    EXPECT_FALSE(moteur->BaseDeDonneesExiste(schema().replace(u'_', u'\\') + u"' OR ''='"_qs));
}

TEST_F(MoteurMySQL, AutoIncrementDeLaConnexion) {
    EXPECT_EQ(
        moteur->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES ('a')"), true),
        1);
    EXPECT_EQ(
        moteur->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES ('b')"), true),
        2);
    EXPECT_EQ(
        moteur->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES ('c')"), false),
        -1);
    // The statement is rewritten once, whatever the dataset: the backslash is stored as written.
    DataSetTest requete(QStringLiteral("COMPTEUR"), false);
    EXPECT_EQ(moteur->ExecuterSQLInsert(&requete,
                                        QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES ('C:\\d')"), true),
              4);
    EXPECT_EQ(Lire(QStringLiteral("SELECT LIB FROM %1.COMPTEUR WHERE NUM = 4").arg(schema())),
              QStringLiteral("C:\\d"));
    moteur->EnvoyerRequete(QStringLiteral("DELETE FROM COMPTEUR WHERE NUM = 4"));
    // A row added through the dataset takes the server's value.
    DataSetTest table(QStringLiteral("COMPTEUR"), true);
    base.CreerChampsPersistantsTable(table);
    table.Open();
    ASSERT_EQ(table.ChampAutoInc, QStringLiteral("NUM"));
    table.Append();
    table.FieldByName(QStringLiteral("LIB"))->SetAsString(QStringLiteral("d"));
    moteur->Ajouter(table, {QVariant(), u"d"_qs});
    EXPECT_EQ(table.FieldByName(QStringLiteral("NUM"))->AsInteger(), 5);
    table.Cancel();
    base.DebutBlocTransactionnel();
    EXPECT_THROW(
        moteur->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO COMPTEUR (LIB) VALUES ('e')"), true),
        TZuvDALException);
    base.AnnulerBlocTransactionnel();
}

TEST_F(MoteurMySQL, ReconnexionApresFermetureParLeServeur) {
    // Another client ends the engine's connection.
    ASSERT_NO_FATAL_FAILURE(terminerSession());
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (1, 'après')"));
    EXPECT_EQ(moteur->MySQLDataBase().NbReconnexions(), 1);
    DataSetTest lecture(QStringLiteral("TEXTE"), false);
    moteur->ExecuterSQL(&lecture, QStringLiteral("SELECT LIB FROM TEXTE"), true, false, false, false);
    EXPECT_EQ(lecture.FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("après"));
    // The server's idle time-out: the next read reconnects.
    moteur->EnvoyerRequete(QStringLiteral("SET SESSION wait_timeout = 1"));
    QThread::sleep(2);
    lecture.Close();
    moteur->ExecuterSQL(&lecture, QStringLiteral("SELECT LIB FROM TEXTE"), false, false, false, false);
    EXPECT_EQ(lecture.RecordCount(), 1);
    EXPECT_EQ(moteur->MySQLDataBase().NbReconnexions(), 2);
}

// A named lock of the server binds the session that holds it: once the server ended that session
// (a restart, a network cut, an idle time-out past), no statement of the holder runs on a new one,
// a read no more than a write or a block's begin: each raises, in French, that the work under the
// lock was not saved. Once the lock was given back, the next statement opens a new session. The
// sessions' sockets are not inherited by a program the process starts.
struct TCasSessionVerrou {
    const char* nom;
    std::function<void(TZuvDataBase&, TZuvMoteurMySQL&)> ordre;
};
void PrintTo(const TCasSessionVerrou& Cas, std::ostream* os) {
    *os << Cas.nom;
}

class SessionDuVerrou : public MoteurMySQL, public testing::WithParamInterface<TCasSessionVerrou> {};

TEST_P(SessionDuVerrou, PerdueElleFinitLaRouteSansNouvelleSession) {
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (1, 'avant')"));
    int session = 0;
    AccesMoteur::TJetonSession jeton;
    ASSERT_TRUE(AccesMoteur::PrendreVerrouServeur(*moteur, QStringLiteral("ombrisel-test-session"), 0,
                                                  session, 0, &jeton));
    const int fd = static_cast<int>(mysql_get_socket(moteur->MySQLDataBase().Brut()));
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    ASSERT_NO_FATAL_FAILURE(terminerSession());
    const int connexions = moteur->MySQLDataBase().NbConnexions();
    try {
        GetParam().ordre(base, *moteur);
        ADD_FAILURE() << "the statement ran on a new session";
    } catch (const TZuvDALException& e) {
        EXPECT_TRUE(MessageException(e).contains(QStringLiteral("n'a pas été enregistré")) &&
                    MessageException(e).contains(QStringLiteral("recommence")))
            << MessageException(e).toStdString();
        EXPECT_FALSE(MessageException(e).contains(QStringLiteral("server"), Qt::CaseInsensitive))
            << MessageException(e).toStdString();
    }
    if (base.Moteur()->BlocTransactionnelActif())
        base.AnnulerBlocTransactionnel();
    EXPECT_EQ(moteur->MySQLDataBase().NbConnexions(), connexions);
    AccesMoteur::LibererVerrouServeur(jeton, QStringLiteral("ombrisel-test-session"), session);
    // Given back, the lock no longer binds: the next statement reconnects, and nothing was written.
    DataSetTest lecture(QStringLiteral("TEXTE"), false);
    moteur->ExecuterSQL(&lecture, QStringLiteral("SELECT LIB FROM TEXTE ORDER BY ID"), true, false, false,
                        false);
    EXPECT_EQ(lecture.RecordCount(), 1);
    EXPECT_EQ(lecture.FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("avant"));
    EXPECT_FALSE(AccesMoteur::EntretenirSessionServeur(jeton, session));
}

INSTANTIATE_TEST_SUITE_P(
    Ordres, SessionDuVerrou,
    testing::Values(
        TCasSessionVerrou{"Lecture",
                          [](TZuvDataBase&, TZuvMoteurMySQL& m) {
                              DataSetTest ds(QStringLiteral("TEXTE"), false);
                              m.ExecuterSQL(&ds, QStringLiteral("SELECT LIB FROM TEXTE"), true, false, false,
                                            false);
                          }},
        TCasSessionVerrou{"Ecriture",
                          [](TZuvDataBase&, TZuvMoteurMySQL& m) {
                              m.EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (2, 'x')"));
                          }},
        TCasSessionVerrou{"BlocImmediat",
                          [](TZuvDataBase& b, TZuvMoteurMySQL& m) {
                              TBlocTransactionnelImmediat bloc(b);
                              m.EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (2, 'x')"));
                              bloc.Valider();
                          }},
        TCasSessionVerrou{"BlocCollecte",
                          [](TZuvDataBase& b, TZuvMoteurMySQL& m) {
                              b.DebutBlocTransactionnel();
                              m.EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (2, 'x')"));
                              b.FinBlocTransactionnel();
                          }},
        TCasSessionVerrou{
            "SansSchema",
            [](TZuvDataBase&, TZuvMoteurMySQL& m) {
                m.Executer(QStringLiteral("INSERT INTO %1.TEXTE (ID, LIB) VALUES (2, 'x')").arg(schema()));
            }}),
    [](const testing::TestParamInfo<TCasSessionVerrou>& i) { return std::string(i.param.nom); });

// Inside a block, once its session is lost (the statement that found it failed, the connection
// dropped), a statement run without the engine's schema does not open a new session either: it
// would commit alone, outside the block (an entry's header without its lines).
TEST_F(MoteurMySQL, BlocSessionPerdueRienHorsDuBloc) {
    TBlocTransactionnelImmediat bloc(base);
    moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (1, 'bloc')"));
    ASSERT_NO_FATAL_FAILURE(terminerSession());
    DataSetTest ds(QStringLiteral("TEXTE"), false);
    EXPECT_THROW(moteur->ExecuterSQL(&ds, QStringLiteral("SELECT LIB FROM TEXTE"), true, false, false, false),
                 TZuvDALException);
    EXPECT_THROW(
        moteur->Executer(QStringLiteral("INSERT INTO %1.TEXTE (ID, LIB) VALUES (2, 'seul')").arg(schema())),
        TZuvDALException);
    EXPECT_THROW(bloc.Valider(), TZuvDALException);
    DataSetTest lecture(QStringLiteral("TEXTE"), false);
    moteur->ExecuterSQL(&lecture, QStringLiteral("SELECT LIB FROM TEXTE"), true, false, false, false);
    EXPECT_EQ(lecture.RecordCount(), 0);
}

// A plain block (its writes collected, its reads outside any transaction) that only reads takes
// none of its owner's lock; its first write takes it, once, before the write reaches the server,
// and the block's end gives it back. An immediate block, whose transaction is open from its begin
// (its reads may lock rows), takes it at its begin.
TEST_F(MoteurMySQL, LeVerrouDuBlocAttendSaPremiereEcriture) {
    int pris = 0, rendus = 0;
    base.AvantBloc = [&] { ++pris; };
    base.ApresBloc = [&] { ++rendus; };
    const auto remettre = qScopeGuard([&] {
        base.AvantBloc = nullptr;
        base.ApresBloc = nullptr;
    });
    for (const bool immediat : {false, true}) {
        pris = rendus = 0;
        {
            std::optional<TBlocTransactionnelImmediat> bloc;
            if (immediat)
                bloc.emplace(base);
            else
                base.DebutBlocTransactionnel();
            DataSetTest ds(QStringLiteral("TEXTE"), false);
            moteur->ExecuterSQL(&ds, QStringLiteral("SELECT LIB FROM TEXTE"), true, false, false, false);
            EXPECT_EQ(pris, immediat ? 1 : 0);
            moteur->EnvoyerRequete(QStringLiteral("DELETE FROM TEXTE WHERE ID = 9"));
            moteur->EnvoyerRequete(QStringLiteral("DELETE FROM TEXTE WHERE ID = 8"));
            EXPECT_EQ(pris, 1);
            if (immediat)
                bloc->Valider();
            else
                base.FinBlocTransactionnel();
        }
        EXPECT_EQ(rendus, 1) << (immediat ? "immédiat" : "collecté");
        // A block that only read gives nothing back.
        base.DebutBlocTransactionnel();
        base.FinBlocTransactionnel();
        EXPECT_EQ(pris, 1);
        EXPECT_EQ(rendus, 1);
    }
}

TEST_F(MoteurMySQL, ConnexionPartageeEtSynchronisation) {
    // A second component on a companion schema shares the first engine's connection object.
    const QString compagnon = schema() + QStringLiteral("_synchro");
    moteur->Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + compagnon);
    moteur->Executer(QStringLiteral("CREATE DATABASE ") + compagnon);
    moteur->Executer(
        QStringLiteral("CREATE TABLE %1.TEXTE (ID INT PRIMARY KEY, LIB VARCHAR(100))").arg(compagnon));
    TZuvDataBase synchro;
    synchro.SetDatabaseName(QStringLiteral("DB_SYNCHRO"));
    synchro.SetNomFichierStruct(QStringLiteral("DB_COMPTA.STRUCT"));
    synchro.SetRepertoireStructure(dossier.chemin());
    synchro.CreerMoteurReference(ClasseMoteur(TGenreMoteur::MySQL), base, true);
    auto* second = dynamic_cast<TZuvMoteurMySQL*>(synchro.Moteur());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(&second->MySQLDataBase(), &moteur->MySQLDataBase());
    EXPECT_EQ(&VerrouConnexionMySQL(&second->MySQLDataBase()),
              &VerrouConnexionMySQL(&moteur->MySQLDataBase()));
    // Another schema: its own connection object; the shared one keeps its schema.
    TConnexionMySQL* partagee = &moteur->MySQLDataBase();
    second->SetNomBaseDeDonnees(compagnon);
    EXPECT_NE(&second->MySQLDataBase(), partagee);
    EXPECT_EQ(&moteur->MySQLDataBase(), partagee);
    EXPECT_EQ(partagee->DatabaseName, schema());
    synchro.Open();

    DataSetTest table(QStringLiteral("TEXTE"), true);
    base.CreerChampsPersistantsTable(table);
    table.Open();
    moteur->ZuvDatabaseSynchro = &synchro;
    moteur->DebutBlocSynchronisation();
    moteur->Ajouter(table, {1, u"copie"_qs});
    moteur->ExecuterSQL(&table, QStringLiteral("UPDATE TEXTE SET LIB = 'l''été' WHERE ID = 1"), false, true,
                        false, false);
    EXPECT_EQ(second->ListeTransactions().size(), 2); // collected in the companion's block
    moteur->FinBlocSynchronisation();
    EXPECT_EQ(Lire(QStringLiteral("SELECT ID, LIB FROM %1.TEXTE").arg(compagnon)), QStringLiteral("1|l'été"));
    EXPECT_EQ(Lire(QStringLiteral("SELECT ID, LIB FROM %1.TEXTE").arg(schema())), QStringLiteral("1|l'été"));
    synchro.Close();
    moteur->Executer(QStringLiteral("DROP DATABASE ") + compagnon);
}

TEST_F(MoteurMySQL, EnregistrementsParCle) {
    for (int i = 1; i <= 4; ++i)
        moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (%1, 'n%1   ')").arg(i));
    DataSetTest table(QStringLiteral("TEXTE"), true);
    base.CreerChampsPersistantsTable(table);
    table.Open();
    auto ref = moteur->ObtenirDataSetReference(table, QStringLiteral("ID"));
    moteur->RecupererEnregistrements(table, ref.get(), QStringLiteral("ID"), {u"2"_qs, u"4"_qs, u"9"_qs});
    auto* lignes = dynamic_cast<TDataSetReferenceMySQL*>(ref.get());
    ASSERT_NE(lignes, nullptr);
    ASSERT_EQ(lignes->RecordCount(), 2);
    const int champLib = table.FieldByName(QStringLiteral("LIB"))->Index();
    QStringList vus;
    for (lignes->First(); !lignes->Eof(); lignes->Next())
        vus << moteur->ObtenirValeurChamp(table, ref.get(), champLib, lignes->IndexChamp(u"LIB"_qs))
                   .toString();
    vus.sort();
    EXPECT_EQ(vus, (QStringList{u"n2"_qs, u"n4"_qs}));
    // Detail rows appended to the dataset.
    moteur->RenseignerTableDetail(table, QStringLiteral("ID"), {3});
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("n3"));
}

TEST_F(MoteurMySQL, ConnexionRefuseeEtCompteDeLignes) {
    for (int i = 1; i <= 3; ++i)
        moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (%1, 'x')").arg(i));
    EXPECT_EQ(moteur->Executer(QStringLiteral("UPDATE %1.TEXTE SET LIB = 'y' WHERE ID >= 2").arg(schema())),
              2);
    EXPECT_EQ(moteur->Executer(QStringLiteral("SELECT * FROM %1.TEXTE").arg(schema())), 3);
    // A wrong password is reported when the base opens, with the server's message.
    const test::ServeurMariaDB s = test::serveurMariaDB();
    TZuvDataBase autre;
    autre.SetDatabaseName(QStringLiteral("DB_AUTRE"));
    autre.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                      QStringLiteral("faux"), schema(), QString(), s.utilisateur);
    try {
        autre.Open();
        ADD_FAILURE() << "wrong password accepted";
    } catch (const TZuvDALException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Access denied"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(autre.Connected());
}

TEST_F(MoteurMySQL, ConnexionPartageeEntreDeuxThreads) {
    for (int i = 1; i <= 200; ++i)
        moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (%1, 'ligne %1')").arg(i));
    TZuvMoteurMySQL autre;
    autre.PartagerConnexion(*moteur);
    ASSERT_EQ(&autre.MySQLDataBase(), &moteur->MySQLDataBase());
    // Both engines load at once on the one connection: the shared lock keeps the exchanges apart.
    auto charger = [](TZuvMoteurMySQL* m, int* erreurs) {
        for (int k = 0; k < 20; ++k) {
            try {
                DataSetTest ds(QStringLiteral("TEXTE"), false);
                m->ExecuterSQL(&ds, QStringLiteral("SELECT ID, LIB FROM TEXTE"), true, false, false, false);
                if (ds.RecordCount() != 200)
                    ++*erreurs;
            } catch (...) {
                ++*erreurs;
            }
        }
    };
    int erreurs1 = 0, erreurs2 = 0;
    std::thread t1(charger, moteur, &erreurs1), t2(charger, &autre, &erreurs2);
    t1.join();
    t2.join();
    EXPECT_EQ(erreurs1 + erreurs2, 0);
}

// A unit of work open on the engine's connection: another engine of the same schema, server and
// account works in it (its own blocks savepoints of it: a committed one stays with the unit, an
// abandoned one goes), streams its rows read whole; a change of structure commits what the unit
// did so far, the unit told first, and the unit goes on in a new transaction; a unit not
// committed leaves none of what followed. Once the unit is closed the other engine works on its
// own connection again.
TEST_F(MoteurMySQL, UniteDeTravailPartagee) {
    const test::ServeurMariaDB s = test::serveurMariaDB();
    TZuvDataBase autre;
    autre.SetDatabaseName(QStringLiteral("DB_AUTRE"));
    autre.SetRepertoireStructure(dossier.chemin());
    autre.SetNomFichierStruct(QStringLiteral("DB_COMPTA"));
    autre.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                      s.motDePasse, schema() + QStringLiteral(".MDB"), QString(), s.utilisateur);
    auto* m2 = dynamic_cast<TZuvMoteurMySQL*>(autre.Moteur());
    ASSERT_NE(m2, nullptr);
    const QString S = schema() + u'.';
    auto lignes = [&] {
        QStringList l;
        moteur->Executer(QStringLiteral("SELECT ID FROM %1TEXTE ORDER BY ID").arg(S), l);
        return l;
    };
    int validations = 0;
    {
        TUniteMySQL unite(moteur->ConnexionPartagee());
        unite.AvantValidationImplicite = [&] { ++validations; };
        EXPECT_EQ(&m2->MySQLDataBase(), &moteur->MySQLDataBase());
        moteur->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (1, 'unité')"));
        {
            TBlocTransactionnel bloc(autre);
            m2->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (2, 'bloc validé')"));
            bloc.Valider();
        }
        {
            TBlocTransactionnelImmediat bloc(autre);
            m2->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (3, 'bloc abandonné')"));
        }
        // The other engine sees the unit's rows, read whole while it writes.
        QStringList vus;
        m2->ParcourirRequete(QStringLiteral("SELECT ID FROM TEXTE ORDER BY ID"), [&](const TLigneLue& l) {
            vus << l.Texte(0);
            m2->EnvoyerRequete(QStringLiteral("UPDATE TEXTE SET LIB = 'lu' WHERE ID = %1").arg(l.Texte(0)));
        });
        EXPECT_EQ(vus, QStringList({QStringLiteral("1"), QStringLiteral("2")}));
        m2->EnvoyerRequete(QStringLiteral("CREATE TABLE IF NOT EXISTS STRUCTURE (X INT) ENGINE=InnoDB"));
        EXPECT_EQ(validations, 1);
        moteur->EnvoyerRequete(
            QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (4, 'après la structure')"));
        EXPECT_EQ(unite.Generation(), 1);
    } // not committed
    EXPECT_EQ(lignes(), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_NE(&m2->MySQLDataBase(), &moteur->MySQLDataBase());
    m2->EnvoyerRequete(QStringLiteral("INSERT INTO TEXTE (ID, LIB) VALUES (5, 'seul')"));
    EXPECT_EQ(lignes().size(), 3);
    autre.Close();
}

TEST(MoteurMySQLSansServeur, ParametresDeCreation) {
    TZuvMoteurMySQL m;
    EXPECT_EQ(m.Port(), 3306);
    m.ParametrerCreation(u"serveur:3307"_qs, u"secret"_qs, u"C:\\Bases\\C_COMMUN.MDB"_qs, QString(),
                         u"compta"_qs);
    EXPECT_EQ(m.Host(), u"serveur"_qs);
    EXPECT_EQ(m.Port(), 3307);
    EXPECT_EQ(m.NomBaseDeDonnees(), u"C_COMMUN"_qs);
    EXPECT_EQ(m.NomUtilisateur(), u"compta"_qs);
    EXPECT_EQ(m.MotDePasse(), u"secret"_qs);
    m.ParametrerCreation(u"autre:abc"_qs, QString(), u"web_dossier"_qs, QString(), QString());
    EXPECT_EQ(m.Host(), u"autre"_qs);
    EXPECT_EQ(m.Port(), 3307); // a port that is not a number is ignored
    EXPECT_EQ(m.NomBaseDeDonnees(), u"web_dossier"_qs);
}

TEST(MoteurMySQLSansServeur, ValeurDateHeure) {
    TZuvMoteurMySQL m;
    EXPECT_EQ(m.ValeurDateHeure(DateEnJour(QDate(2024, 3, 5)), 2024, 3, 5),
              QStringLiteral("TIMESTAMP('2024-3-5 0:0:0')"));
    EXPECT_EQ(m.ValeurDateHeure(DateHeureEnJour(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7))), 2024, 3, 5),
              QStringLiteral("TIMESTAMP('2024-3-5 9:8:7')"));
    EXPECT_EQ(m.ValeurDateHeure(0, 0, 0, 0), QStringLiteral("DATE(0-0-0)"));
    EXPECT_EQ(m.ValeurDateHeure(0.5, 0, 0, 0), QStringLiteral("'0-0-0 12:0:0'"));
    EXPECT_EQ(m.NomMoteur(), QStringLiteral("MySQL"));
    QString sql = QStringLiteral("SELECT * FROM [T] WHERE A =TRUE AND B = FALSE");
    m.AdapterRequeteGeneree(sql);
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM T WHERE A = 1 AND B = 0"));
}

} // namespace

namespace {

const QString kCleDelais = QStringLiteral("Software\\TILGO-DREMU\\Global\\ServeursSQL");

} // namespace

// The bounds of the exchanges with a server, from the user's settings: whole seconds from 1 to a
// day, else the default; a value refused is named once in the error log with what it holds, the
// other bounds keep theirs. A value the registry file cannot hold (beyond 32 bits) is left aside
// alone by the registry, which names it: the bound takes its default, the others are read.
TEST(MoteurMySQLSansServeur, DelaisDesReglages) {
    test::DossierTemporaire dossier;
    ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("delais.rpt"), true));
    const auto fin = qScopeGuard([] { FermerFichierErreurs(); });
    const auto journal = [] { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); };
    const QString refus =
        QStringLiteral("Registre : valeur DelaiLecture de la clé "
                       "HKEY_CURRENT_USER\\Software\\TILGO-DREMU\\Global\\ServeursSQL refusée (%1 ; "
                       "un nombre de secondes de 1 à 86400 est attendu) : sa valeur par défaut, "
                       "600 s, s'applique");
    struct TCas {
        const char* nom;
        std::optional<TValeurRegistre> lecture;
        unsigned attendu;
        QString refuse; // what the log line names; empty: no line
    };
    const TCas cas[] = {
        {"absent", std::nullopt, 600, {}},
        {"entier", TValeurRegistre::entier(u"DelaiLecture"_qs, 45), 45, {}},
        {"texte", TValeurRegistre::chaine(u"DelaiLecture"_qs, u" 90 "_qs), 90, {}},
        {"zero", TValeurRegistre::entier(u"DelaiLecture"_qs, 0), 600, u"0"_qs},
        {"negatif", TValeurRegistre::entier(u"DelaiLecture"_qs, -5), 600, u"-5"_qs},
        {"plus d'un jour", TValeurRegistre::entier(u"DelaiLecture"_qs, 86401), 600, u"86401"_qs},
        {"pas un nombre", TValeurRegistre::chaine(u"DelaiLecture"_qs, u"dix"_qs), 600, u"\"dix\""_qs},
        {"booleen", TValeurRegistre::booleen(u"DelaiLecture"_qs, true), 600, u"booléen"_qs},
    };
    FichierRegistre registre = Registre(HKEY_CURRENT_USER);
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.nom);
        registre.supprimerCle(kCleDelais);
        if (c.lecture)
            ASSERT_TRUE(registre.ecrireValeur(kCleDelais, *c.lecture));
        const qsizetype avant = journal().count(QStringLiteral("Registre : "));
        for (int connexion = 0; connexion < 2; ++connexion) { // read at each connection, named once
            const TDelaisServeur d = DelaisServeur();
            EXPECT_EQ(d.Lecture, c.attendu);
            EXPECT_EQ(d.Connexion, 30u);
            EXPECT_EQ(d.Ecriture, 60u);
        }
        const QString j = journal();
        EXPECT_EQ(j.count(QStringLiteral("Registre : ")) - avant, c.refuse.isEmpty() ? 0 : 1)
            << j.toStdString();
        if (!c.refuse.isEmpty())
            EXPECT_TRUE(j.contains(refus.arg(c.refuse))) << j.toStdString();
    }

    // The registry file written by hand: a connection bound of 7 s beside a read bound that no
    // 32-bit integer holds.
    QFile f(registre.fichier());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(R"({"format": "ombrisel-registre", "version": 1, "cles": [{"nom": "Software", "cles": [
        {"nom": "TILGO-DREMU", "cles": [{"nom": "Global", "cles": [{"nom": "ServeursSQL", "valeurs": [
          {"nom": "DelaiConnexion", "type": "entier", "donnee": 7},
          {"nom": "DelaiLecture", "type": "entier", "donnee": 999999999999}]}]}]}]}]})");
    f.close();
    const TDelaisServeur d = DelaisServeur();
    EXPECT_EQ(d.Connexion, 7u);
    EXPECT_EQ(d.Lecture, 600u);
    EXPECT_EQ(d.Ecriture, 60u);
    registre.supprimerCle(kCleDelais);
}

// A server that takes the connection but never answers (stopped): the connection fails once its
// bound is reached, instead of waiting without limit.
TEST(MoteurMySQLSansServeur, ServeurMuetDansLesDelais) {
    const int ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(ecoute, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    ASSERT_EQ(::bind(ecoute, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(ecoute, 4), 0);
    ::getsockname(ecoute, reinterpret_cast<sockaddr*>(&a), &l);
    FichierRegistre registre = Registre(HKEY_CURRENT_USER);
    ASSERT_TRUE(registre.ecrireValeur(kCleDelais, TValeurRegistre::entier(u"DelaiConnexion"_qs, 1)));
    TConnexionMySQL c;
    c.Host = u"127.0.0.1"_qs;
    c.Port = ntohs(a.sin_port);
    c.UserName = u"personne"_qs;
    EXPECT_THROW(c.Connecter(), TZuvDALException);
    EXPECT_FALSE(c.Connected());
    registre.supprimerCle(kCleDelais);
    ::close(ecoute);
}
