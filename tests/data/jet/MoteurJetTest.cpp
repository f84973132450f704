/*
 * Exercises the Jet engine layer on a database file made anew for each fixture test in a temporary
 * folder. The fixture writes three ECRITURE rows directly through TJetStore, then opens the same
 * file as a TZuvDataBase, so that statements, datasets, counters and structure changes go through
 * the engine taken from that base. Tests check the values returned and, after a refusal, often
 * count the rows again to show that nothing was written. The last tests without the fixture cover
 * opening in a missing folder and ending the program, where global hooks have to be put back.
 */
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "data/jet/U_ZuvMoteurJet.h"
#include "foundation/noyau/U_Test.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/data/support/JeuxDeDonnees.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include <gtest/gtest.h>

namespace {

using test::DataSetRequete;
using test::DataSetTable;

class MoteurJet : public ::testing::Test {
protected:
    // The inserts leave ECR_CODE out, so the counter numbers the rows 1 to 3 in this order. Tests
    // rely on it: they sort by ECR_CODE, load key 3 to find "GED;14" and expect 4 for the next
    // row. The trailing blanks of the first ECR_GED and the lone blank of the second are test data
    // too.
    void SetUp() override {
        EnregistrerMoteurJet();
        chemin = dossier.fichier(QStringLiteral("A0001/D_COMPTA.MDB"));
        TJetStore store = test::creerBaseFamille(QStringLiteral("D_COMPTA"), chemin);
        store.executer(
            QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_GED) VALUES (\"VT\", \"GED;12  \")"));
        store.executer(QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_GED) VALUES (\"AC\", \" \")"));
        store.executer(
            QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_GED) VALUES (\"AC\", \"GED;14\")"));
        // The direct store is finished before CreerDataBase opens the same file; from here on the
        // tests reach the rows through base.
        store.fermer();
        base =
            CreerDataBase(chemin, QStringLiteral("D_COMPTA"), true, QString(), dossier.chemin(), QString());
    }
    // The cast is unchecked: it holds because SetUp registers the Jet engine and opens an .MDB
    // file with it. The reference is usable as long as base lives.
    TZuvMoteurJet& moteur() { return *static_cast<TZuvMoteurJet*>(base->Moteur()); }
    // The clause is appended as it is after a trailing space, so it has to bring its own WHERE
    // keyword; an empty one counts the whole table.
    int compter(const QString& where = QString()) {
        DataSetRequete q;
        q.SetDataBase(base.get());
        moteur().ExecuterSQL(&q, QStringLiteral("SELECT COUNT(*) AS N FROM ECRITURE ") + where, true, false,
                             false, false);
        return q.Fields(0)->AsInteger();
    }
    // Members are destroyed in reverse order, so base goes before the temporary folder holding its
    // file. Keep dossier declared first.
    test::DossierTemporaire dossier;
    QString chemin;
    std::unique_ptr<TZuvDataBase> base;
};

} // namespace

TEST_F(MoteurJet, LectureAvecCreationDesChampsEtEspacesFinaux) {
    DataSetRequete q;
    q.SetDataBase(base.get());
    // The blanks before SELECT belong to the case: the statement must still be recognised as a
    // selection. Sorting by ECR_CODE makes First and Next meet the rows in insertion order.
    moteur().ExecuterSQL(&q, QStringLiteral("  SELECT JNL_CODE, ECR_GED FROM ECRITURE ORDER BY ECR_CODE"),
                         true, false, false, false);
    ASSERT_EQ(q.RecordCount(), 3);
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("ECR_GED"))->AsString(), QStringLiteral("GED;12"));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("ECR_GED"))->AsString(), QStringLiteral(" ")); // one blank stays
    // With its third argument false the call still rejects a statement of an unknown kind, and
    // Executer rejects a selection: each entry point raises rather than run what it does not
    // handle.
    EXPECT_THROW(moteur().ExecuterSQL(&q, QStringLiteral("PRAGMA x"), false, false, false, false),
                 TZuvDALException);
    EXPECT_THROW(moteur().Executer(QStringLiteral("SELECT 1")), TZuvDALException);
}

TEST_F(MoteurJet, ParcoursSansDataSetCommeLaLecture) {
    // Rows read one at a time give the texts a dataset would hold (final blanks dropped, a lone
    // blank kept), nulls as empty texts; only selections are accepted.
    QStringList lignes;
    moteur().ParcourirRequete(
        QStringLiteral("SELECT JNL_CODE, ECR_GED, ECR_DATE_SAI FROM ECRITURE ORDER BY ECR_CODE"),
        [&](const TLigneLue& l) {
            // A fatal assertion leaves this callback only, not the test. The row is then missing
            // from lignes, and the comparison after the reading fails as well.
            ASSERT_EQ(l.NbColonnes(), 3);
            lignes << l.Texte(0) + u'|' + l.Texte(1) + u'|' + (l.EstNul(2) ? u'N' : u'V');
            // the bytes, when given, are the text's own
            for (int i = 0; i < 3; ++i)
                if (QByteArrayView octets; l.Utf8(i, octets)) {
                    EXPECT_EQ(QString::fromUtf8(octets), l.Texte(i)) << i;
                }
        });
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("VT|GED;12|N"), QStringLiteral("AC| |N"),
                                   QStringLiteral("AC|GED;14|N")}));
    EXPECT_THROW(moteur().ParcourirRequete(QStringLiteral("DELETE FROM ECRITURE"), [](const TLigneLue&) {}),
                 TZuvDALException);
    // The refused DELETE must not have run first: all three rows are still there.
    EXPECT_EQ(compter(), 3);
}

TEST_F(MoteurJet, NombresLusCommeLeursTextes) {
    // A value read as a whole number is the number its text gives; texts, amounts, yes/no, reals
    // and nulls answer as their texts convert.
    {
        // The inner scope ends this second store before the table is read through base, which was
        // already open when NOMBRES was created.
        TJetStore s(chemin);
        s.executer(QStringLiteral(
            "CREATE TABLE NOMBRES (ID LONG, N LONG, T TEXT(20), M CURRENCY, B YESNO, R DOUBLE)"));
        for (const char* valeurs :
             {"1, 5, \" 12 \", 3, TRUE, 2.5", "2, -7, \"abc\", 0.5, FALSE, 4",
              "3, NULL, NULL, NULL, FALSE, NULL", "4, 2147483647, \"-0\", 100000, TRUE, -3"})
            s.executer(QStringLiteral("INSERT INTO NOMBRES VALUES (%1)").arg(QString::fromLatin1(valeurs)));
    }
    int lignes = 0, entiers = 0;
    moteur().ParcourirRequete(QStringLiteral("SELECT N, T, M, B, R FROM NOMBRES ORDER BY ID"),
                              [&](const TLigneLue& l) {
                                  ++lignes;
                                  for (int c = 0; c < l.NbColonnes(); ++c) {
                                      bool ok = false;
                                      // The text is trimmed so that " 12" converts. Texts such as
                                      // "abc", "2.5" or an empty one for a null leave ok false.
                                      const qint64 attendu = l.Texte(c).trimmed().toLongLong(&ok);
                                      qint64 v = 0;
                                      // Failure is compared as well as success: for 100000 in M
                                      // the text is "1e+05", which does not convert, so Entier has
                                      // to return false too.
                                      EXPECT_EQ(l.Entier(c, v), ok) << "ligne " << lignes << " colonne " << c;
                                      // Counts a value when both readings succeed and agree: three
                                      // in N, two in T, one in M, none in B and two in R make the
                                      // 8 expected below.
                                      if (ok && v == attendu)
                                          ++entiers;
                                  }
                              });
    EXPECT_EQ(lignes, 4);
    // N but in the row of nulls, " 12", "-0", the amount 3 and the reals 4 and -3 (an amount of
    // 100000 reads "1e+05", as its text does)
    EXPECT_EQ(entiers, 8);
}

TEST_F(MoteurJet, ConnexionPartageeParFichier) {
    auto autre =
        CreerDataBase(chemin, QStringLiteral("D_COMPTA_BIS"), true, QString(), dossier.chemin(), QString());
    EXPECT_EQ(TZuvMoteurJet::BasesReliees(chemin),
              (QStringList{QStringLiteral("D_COMPTA"), QStringLiteral("D_COMPTA_BIS")}));
    // Closing one of two bases on the same file takes its name off the list but leaves the other
    // able to read. The list is empty once the second is closed.
    base->Close();
    EXPECT_EQ(TZuvMoteurJet::BasesReliees(chemin), QStringList{QStringLiteral("D_COMPTA_BIS")});
    DataSetRequete q;
    q.SetDataBase(autre.get());
    autre->Moteur()->ExecuterSQL(&q, QStringLiteral("SELECT * FROM ECRITURE"), true, false, false, false);
    EXPECT_EQ(q.RecordCount(), 3);
    q.Close();
    autre->Close();
    EXPECT_TRUE(TZuvMoteurJet::BasesReliees(chemin).isEmpty());
}

TEST_F(MoteurJet, TailleDesChampsTexte) {
    struct Cas {
        const char* sql;
        bool refuse;
    } cas[] = {
        {"CREATE TABLE T1 (A TEXT, B LONG)", true},
        {"CREATE TABLE T2 (A TEXT(50), B LONG, CONSTRAINT PK PRIMARY KEY (A))", false},
        {"CREATE UNIQUE INDEX IX_B ON T2 (B DESC)", false},
        {"ALTER TABLE T2 ADD COLUMN C TEXT", true},
    };
    // The cases run in order on one database: the index and the ALTER both name T2, which the
    // second case creates.
    for (const auto& c : cas) {
        if (c.refuse) {
            try {
                moteur().ExecuterSQL(nullptr, QString::fromLatin1(c.sql), false, false, false, false);
                // Reached when nothing was thrown. It records the failure without leaving the
                // loop, so the remaining cases still run.
                ADD_FAILURE() << c.sql;
            } catch (const TZuvDALException& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Il faut indiquer la taille du champ TEXT. Requete: ") +
                                           QString::fromLatin1(c.sql));
            }
        } else {
            EXPECT_NO_THROW(
                moteur().ExecuterSQL(nullptr, QString::fromLatin1(c.sql), false, false, false, false));
        }
    }
    // The structure statements leave T2 listed as changed and base asking for a refresh, so both
    // are checked before Rafraichir. After it, the column, the key and the index are known and the
    // request is cleared.
    EXPECT_TRUE(moteur().ListeTablesModifie.contains(QStringLiteral("T2")));
    EXPECT_TRUE(base->RafraichirBaseDeDonnees);
    moteur().Rafraichir();
    EXPECT_TRUE(base->StructureChampExiste(QStringLiteral("A"), QStringLiteral("T2")));
    EXPECT_EQ(base->ObtenirChampsClePrimaire(QStringLiteral("T2")), QStringLiteral("A"));
    EXPECT_TRUE(base->ExisteIndexUnique(QStringLiteral("T2")));
    EXPECT_FALSE(base->RafraichirBaseDeDonnees);
}

TEST_F(MoteurJet, DropTableSupprimeLaTableNommee) {
    QStringList avant;
    moteur().ObtenirListeTables(avant);
    moteur().ExecuterSQL(nullptr, QStringLiteral("CREATE TABLE X (A LONG)"), false, false, false, false);
    // The dataset passed along is bound to ECRITURE while the statement names X. The table dropped
    // must be the statement's; comparing the full lists also shows that X is gone and no other
    // table was lost.
    DataSetTable y(QStringLiteral("ECRITURE"));
    y.SetDataBase(base.get());
    moteur().ExecuterSQL(&y, QStringLiteral("DROP TABLE X"), false, false, false, false);
    QStringList tables;
    moteur().ObtenirListeTables(tables);
    EXPECT_TRUE(tables.contains(QStringLiteral("ECRITURE")));
    EXPECT_EQ(tables, avant);
}

TEST_F(MoteurJet, CompteurLuSurLaMemeConnexion) {
    DataSetRequete q(QStringLiteral("ECRITURE"));
    q.SetDataBase(base.get());
    const qint64 n = moteur().ExecuterSQLInsert(
        &q, QStringLiteral("INSERT INTO ECRITURE (JNL_CODE) VALUES (\"OD\")"), true);
    // Three rows come from SetUp, so the counter gives 4. With the last argument false the row is
    // inserted but -1 is returned in place of its number.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(moteur().ExecuterSQLInsert(
                  &q, QStringLiteral("INSERT INTO ECRITURE (JNL_CODE) VALUES (\"OD\")"), false),
              -1);
    // Between DebutBlocTransactionnel and FinBlocTransactionnel, asking for the new number raises
    // an exception. A caller that needs it has to insert outside such a block.
    base->DebutBlocTransactionnel();
    EXPECT_THROW(moteur().ExecuterSQLInsert(
                     &q, QStringLiteral("INSERT INTO ECRITURE (JNL_CODE) VALUES (\"OD\")"), true),
                 TZuvDALException);
    base->FinBlocTransactionnel();
}

TEST_F(MoteurJet, ChargementDUnEnregistrementParCle) {
    DataSetTable t(QStringLiteral("ECRITURE"));
    t.SetDataBase(base.get());
    // The table is never opened here, so its fields are created by hand before a record is loaded
    // into them.
    for (const char* c : {"ECR_CODE", "JNL_CODE", "ECR_GED"})
        t.CreerChamp(QString::fromLatin1(c), QString::fromLatin1(c) == u"ECR_CODE" ? ftInteger : ftString,
                     50);
    EXPECT_TRUE(moteur().ChargerEnregistrement(t, QStringLiteral("ECR_CODE"), {3}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("ECR_GED"))->AsString(), QStringLiteral("GED;14"));
    EXPECT_FALSE(moteur().ChargerEnregistrement(t, QStringLiteral("ECR_CODE"), {99}));
    try {
        // Two rows hold "AC", so this key is ambiguous and raises; a key with no row, such as 99
        // above, just returns false.
        moteur().ChargerEnregistrement(t, QStringLiteral("JNL_CODE"), {QStringLiteral("AC")});
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    }
    auto ref = moteur().ObtenirDataSetReference(t, QStringLiteral("ECR_CODE"));
    // The keys are given as texts although ECR_CODE is an integer. Keys 1 and 3 exist, so ref ends
    // up with two rows.
    moteur().RecupererEnregistrements(t, ref.get(), QStringLiteral("ECR_CODE"),
                                      {QStringLiteral("1"), QStringLiteral("3")});
    int n = 0;
    for (ref->First(); !ref->Eof(); ref->Next())
        ++n;
    EXPECT_EQ(n, 2);
}

TEST_F(MoteurJet, LitterauxDeDatesEtCreationDeTable) {
    // The form depends on the day number: a whole day gives DATESERIAL, zero gives "0", and a day
    // with a time gives a quoted day-month-year text. The time can come only from the first
    // argument, since the others hold just year, month and day.
    EXPECT_EQ(moteur().ValeurDateHeure(DateEnJour(QDate(2024, 3, 5)), 2024, 3, 5),
              QStringLiteral("DATESERIAL(2024,3,5)"));
    EXPECT_EQ(moteur().ValeurDateHeure(0, 0, 0, 0), QStringLiteral("0"));
    EXPECT_EQ(
        moteur().ValeurDateHeure(DateHeureEnJour(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9))), 2024, 3, 5),
        QStringLiteral("'05-03-2024 14:05:09'"));
    DataSetRequete source(QStringLiteral("NOUVELLE"));
    source.CreerChamp(QStringLiteral("M"), ftCurrency);
    try {
        // This refusal must leave no table behind: NOUVELLE is created below under the same name,
        // and creating an existing table raises.
        moteur().CreerTable(false, source, source);
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Currency n'est pas un DataType connue !"));
    }
    DataSetRequete bonne(QStringLiteral("NOUVELLE"));
    bonne.CreerChamp(QStringLiteral("A"), ftString, 20);
    bonne.CreerChamp(QStringLiteral("B"), ftInteger);
    moteur().CreerTable(false, bonne, bonne);
    EXPECT_THROW(moteur().CreerTable(false, bonne, bonne), TZuvDALException); // exists already
    EXPECT_EQ(moteur().NbEnregFindKey(bonne), 1);
}

TEST(MoteurJetSansDossier, RepertoireAbsentSignale) {
    EnregistrerMoteurJet();
    test::DossierTemporaire d;
    // The third argument is false here, so the base is made without being opened and the missing
    // folder is reported by Open.
    auto base = CreerDataBase(d.chemin() + QStringLiteral("/absent/D_COMPTA.MDB"), QStringLiteral("D_COMPTA"),
                              false, QString(), d.chemin(), QString());
    try {
        base->Open();
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Le répertoire \""))) << e.Message().toStdString();
    }
    EXPECT_FALSE(base->Connected());
}

TEST(InstallateurAccess, AbsentTermineLeProgramme) {
    TInterceptionMessages boites(mrNo);
    int code = -1;
    // The replacement below captures nothing, so it reaches the local code through this static
    // pointer.
    static int* codeVu = nullptr;
    codeVu = &code;
    auto precedent = TerminerProcessusJet;
    TerminerProcessusJet = [](int c) { *codeVu = c; };
    InstallerMoteurAccess(true);
    // Put back before the test ends; otherwise a later call would write through codeVu to a
    // variable that no longer exists.
    TerminerProcessusJet = precedent;
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(FinApplicationDemandee());
    // The request to end the application outlives this test, so it is withdrawn for the tests that
    // follow in the same process.
    AnnulerFinApplication();
    ASSERT_EQ(boites.Messages().size(), 1);
    EXPECT_TRUE(boites.Textes()[0].endsWith(QStringLiteral("Désirez-vous continuer ?")));
}

// The macro script's SQL instruction with thousands of nested parentheses: the statement is
// refused with the store's error and changes nothing; the process goes on.
TEST_F(MoteurJet, LigneSQLDeMacroTropImbriquee) {
    const QString profonde = QStringLiteral("UPDATE ECRITURE SET JNL_CODE = ") +
                             QStringLiteral("(").repeated(3000) + QStringLiteral("\"X\"") +
                             QStringLiteral(")").repeated(3000);
    // The routine finds the base by the name given to it in SetUp, not through the fixture's
    // pointer.
    EXPECT_THROW(ExecuterSQLMacroDonnees(QStringLiteral("D_COMPTA"), profonde), std::exception);
    // No row took "X" and none disappeared; these counts also show that the connection still
    // answers after the error.
    EXPECT_EQ(compter(QStringLiteral("WHERE JNL_CODE = \"X\"")), 0);
    EXPECT_EQ(compter(), 3);
}
