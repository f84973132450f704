// The batch move between datasets of the Jet engine over a Jet-store file.
#include "BaseJet.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvBatchMove.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"

namespace {

// Moves the three rows of SRC, read by one query in SRC_CODE order, into a destination that each
// test chooses. The batch move keeps plain pointers to datasets owned by the fixture or the test.
class BatchMove : public test::BaseJet {
protected:
    QByteArray Structure() const override {
        // COMPTEUR repeats two field names of SRC, so rows can be paired without mappings, while
        // CIBLE shares none and needs them. LARGE has a primary key of six fields, for the limit
        // on the number of fields.
        return "SRC;SRC_CODE;VARCHAR;10;N;O;\r\n"
               "SRC;SRC_NOM;VARCHAR;40;O;N;\r\n"
               "SRC;SRC_NOMBRE;VARCHAR;5;O;N;\r\n"
               "SRC;SRC_DATE;DATETIME;;O;N;\r\n"
               "CIBLE;CIB_CODE;VARCHAR;10;N;O;\r\n"
               "CIBLE;CIB_NOM;VARCHAR;40;O;N;\r\n"
               "CIBLE;CIB_NUM;INTEGER;;O;N;\r\n"
               "CIBLE;CIB_TEXTE;VARCHAR;30;O;N;\r\n"
               "COMPTEUR;NUM;AUTOINC;;N;O;\r\n"
               "COMPTEUR;SRC_CODE;VARCHAR;10;O;N;\r\n"
               "COMPTEUR;SRC_NOM;VARCHAR;40;O;N;\r\n"
               "LARGE;K1;INTEGER;;N;O;\r\nLARGE;K2;INTEGER;;N;O;\r\nLARGE;K3;INTEGER;;N;O;\r\n"
               "LARGE;K4;INTEGER;;N;O;\r\nLARGE;K5;INTEGER;;N;O;\r\nLARGE;K6;INTEGER;;N;O;\r\n"
               "LARGE;V;VARCHAR;10;O;N;\r\n"
               "#INDEX\r\n"
               "SRC;PK_SRC;P;SRC_CODE;A\r\n"
               "CIBLE;PK_CIBLE;P;CIB_CODE;A\r\n"
               "COMPTEUR;PK_COMPTEUR;P;NUM;A\r\n"
               "LARGE;PK_LARGE;P;K1;A;K2;A;K3;A;K4;A;K5;A;K6;A\r\n"
               "#TABLES\r\nSRC\r\nCIBLE\r\nCOMPTEUR\r\nLARGE\r\n";
    }
    QStringList Creation() const override {
        // S2 is in both SRC and CIBLE and collides on append; Z9 is in CIBLE alone and shows
        // whether rows without a source are left as they are. The SRC_NOMBRE of S3 is not a
        // number, for the conversion to integer.
        return {
            QStringLiteral("CREATE TABLE SRC (SRC_CODE TEXT(10), SRC_NOM TEXT(40), SRC_NOMBRE TEXT(5), "
                           "SRC_DATE DATETIME, CONSTRAINT PK PRIMARY KEY (SRC_CODE))"),
            QStringLiteral("INSERT INTO SRC VALUES ('S1', 'Un', '11', #2024-03-05#)"),
            QStringLiteral("INSERT INTO SRC VALUES ('S2', 'Deux', '22', NULL)"),
            QStringLiteral("INSERT INTO SRC VALUES ('S3', 'Trois', 'x', NULL)"),
            QStringLiteral("CREATE TABLE CIBLE (CIB_CODE TEXT(10), CIB_NOM TEXT(40), CIB_NUM INTEGER, "
                           "CIB_TEXTE TEXT(30), CONSTRAINT PK PRIMARY KEY (CIB_CODE))"),
            QStringLiteral("INSERT INTO CIBLE VALUES ('S2', 'Ancien', 0, NULL)"),
            QStringLiteral("INSERT INTO CIBLE VALUES ('Z9', 'Autre', 9, NULL)"),
            QStringLiteral("CREATE TABLE COMPTEUR (NUM COUNTER, SRC_CODE TEXT(10), SRC_NOM TEXT(40), "
                           "CONSTRAINT PK PRIMARY KEY (NUM))"),
            QStringLiteral("CREATE TABLE LARGE (K1 INTEGER, K2 INTEGER, K3 INTEGER, K4 INTEGER, K5 INTEGER, "
                           "K6 INTEGER, V TEXT(10), CONSTRAINT PK PRIMARY KEY (K1, K2, K3, K4, K5, K6))"),
            QStringLiteral("INSERT INTO LARGE VALUES (1, 2, 3, 4, 5, 6, 'a')")};
    }
    void SetUp() override {
        // The logical base must exist before a query can be made on it by name.
        BaseJet::SetUp();
        source = CreerObjetRequete(nom, QStringLiteral("SELECT * FROM SRC ORDER BY SRC_CODE"), false);
        // The object names matter: expected messages start with "QuerySource" and the log line
        // quotes "BatchMoveTest".
        source->setObjectName(QStringLiteral("QuerySource"));
        bm.setObjectName(QStringLiteral("BatchMoveTest"));
        bm.SetSource(source.get());
    }
    // The table on its primary index, closed.
    std::unique_ptr<TZuvTable> Table(const QString& table) {
        auto t = CreerObjetTable(nom, table, QString(), true, mcComplet);
        // Index names come from the structure file (PK_CIBLE, PK_LARGE and so on), not from the
        // constraint, which is named PK in each CREATE TABLE. The update modes look rows up
        // through this index.
        t->SetIndexName(QStringLiteral("PK_") + table);
        t->Close();
        return t;
    }
    // Declared before bm, so the batch move is destroyed before the query it points to.
    std::unique_ptr<TZuvQuery> source;
    TZuvBatchMove bm;
};

// Each entry is destination=source. The lower-case src_nom shows that letter case does not count
// in field names. The last two pairs join fields of different types: text to integer and date to
// text.
const QStringList kMappages{QStringLiteral("CIB_CODE=SRC_CODE"), QStringLiteral("CIB_NOM=src_nom"),
                            QStringLiteral("CIB_NUM=SRC_NOMBRE"), QStringLiteral("CIB_TEXTE=SRC_DATE")};

} // namespace

TEST_F(BatchMove, ParametresEtMappagesRefuses) {
    auto cible = Table(QStringLiteral("CIBLE"));
    struct Cas {
        TZuvDataSet *source, *destination;
        QStringList mappages;
        TZuvBatchMode mode;
        QString message;
    };
    auto large = Table(QStringLiteral("LARGE"));
    // In order: the same dataset on both sides, no source, an unknown destination field after a
    // valid pair, an unknown source field, and an update that maps all six key fields of LARGE.
    // Both unknown-field messages begin with the name of the source, whichever side is wrong.
    const Cas cas[] = {
        {source.get(), source.get(), {}, batAppend, QStringLiteral("Paramètres du batch incorrects !")},
        {nullptr, cible.get(), {}, batAppend, QStringLiteral("Paramètres du batch incorrects !")},
        {source.get(),
         cible.get(),
         {QStringLiteral("CIB_CODE=SRC_CODE"), QStringLiteral("CIB_ABSENT=SRC_NOM")},
         batAppend,
         QStringLiteral(
             "QuerySource: Mappage du BatchMove n'est pas correct. Champ \"CIB_ABSENT\" non trouvé.")},
        {source.get(),
         cible.get(),
         {QStringLiteral("CIB_CODE=SRC_ABSENT")},
         batUpdate,
         QStringLiteral(
             "QuerySource: Mappage du BatchMove n'est pas correct. Champ \"SRC_ABSENT\" non trouvé.")},
        {source.get(),
         large.get(),
         {QStringLiteral("K1=SRC_NOMBRE"), QStringLiteral("K2=SRC_NOMBRE"), QStringLiteral("K3=SRC_NOMBRE"),
          QStringLiteral("K4=SRC_NOMBRE"), QStringLiteral("K5=SRC_NOMBRE"), QStringLiteral("K6=SRC_NOMBRE")},
         batUpdate,
         QStringLiteral("La copie d'enregistrement contient trop de champs !")},
    };
    // The same batch move serves all the cases, so each pass sets the source, destination,
    // mappings and mode again.
    for (const Cas& c : cas) {
        bm.SetSource(c.source);
        bm.SetDestination(c.destination);
        bm.SetMappings(c.mappages);
        bm.Mode = c.mode;
        try {
            bm.Execute();
            ADD_FAILURE() << c.message.toStdString();
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Datasets closed before the run are closed again.
        EXPECT_FALSE(source->Active());
        EXPECT_FALSE(cible->Active());
        // A refused run must not leave the source with its controls disabled, or attached views
        // would stop following it.
        EXPECT_FALSE(source->ControlsDisabled());
    }
    // A destination freed is forgotten.
    large.reset();
    // The last case left LARGE as the destination, so this checks that freeing the table clears
    // the pointer instead of leaving it dangling.
    EXPECT_EQ(bm.Destination(), nullptr);
}

TEST_F(BatchMove, AjoutAvecMappagesConversionsEtLignesEnEchec) {
    auto cible = Table(QStringLiteral("CIBLE"));
    bm.SetDestination(cible.get());
    bm.SetMappings(kMappages);
    // The mode is left at its default, which appends: S1 and S3 are added, and S2 meets the key
    // already in CIBLE.
    bm.Execute();
    // S2 exists already: its row fails, is noted and logged, and the copy goes on.
    EXPECT_EQ(bm.NbProbleme(), 1);
    ASSERT_EQ(bm.Erreurs().size(), 1);
    EXPECT_TRUE(LignesJournal().join(u'\n').contains(bm.Erreurs()[0])) << bm.Erreurs()[0].toStdString();
    EXPECT_FALSE(cible->Active());
    // Text into an integer field is copied (a text that is not a number gives 0); a date into a
    // text field is skipped without a conversion event.
    EXPECT_EQ(
        Lire(QStringLiteral("SELECT CIB_CODE, CIB_NOM, CIB_NUM, CIB_TEXTE FROM CIBLE ORDER BY CIB_CODE")),
        QStringLiteral("S1|Un|11|,S2|Ancien|0|,S3|Trois|0|,Z9|Autre|9|"));

    // With a conversion event: the date is written as the event says; the other rows are refused.
    ExecuterSQL(nom, QStringLiteral("DELETE * FROM CIBLE WHERE CIB_CODE = 'S1'"));
    int appels = 0;
    // Called for a mapped pair whose types differ. The handler may rewrite valeur, or set ignorer
    // to leave the field out; here the integer pair passes unchanged, the date of S1 gets a
    // prefix, and the empty dates of S2 and S3 are skipped.
    bm.SurGestionConversionChamp = [&](TField* s, TField* d, QString& valeur, bool& ignorer) {
        ++appels;
        EXPECT_FALSE(ignorer);
        if (s->DataType() == ftDateTime && d->DataType() == ftString && !valeur.isEmpty())
            valeur = QStringLiteral("le ") + valeur;
        else if (s->DataType() == ftDateTime)
            ignorer = true;
    };
    // S1 was deleted and can be added again, while S2 and S3 are still in CIBLE and fail on the
    // key. The count of problems is not reset by a new run, hence 1 + 2 = 3.
    bm.Execute();
    EXPECT_EQ(bm.NbProbleme(), 3); // the earlier line stays, S2 and S3 fail
    // Two pairs for three rows make six calls, so the event also runs for the two rows that are
    // then refused.
    EXPECT_EQ(appels, 6);          // CIB_NUM and CIB_TEXTE of each row
    EXPECT_EQ(Lire(QStringLiteral("SELECT CIB_TEXTE FROM CIBLE WHERE CIB_CODE = 'S1'")),
              QStringLiteral("le 05/03/2024"));
}

TEST_F(BatchMove, AjoutDansUneTableACompteurLaRouvre) {
    auto compteur = Table(QStringLiteral("COMPTEUR"));
    // The destination is open before the run here, and must be open again after it; the other
    // tests pass a closed table, which ends closed.
    compteur->Open();
    bm.SetDestination(compteur.get());
    bm.BarreProgression = true; // the transfer runs in the wait window
    // SRC_CODE and SRC_NOM are paired by name. NUM has no source field, so the engine numbers the
    // rows 1 to 3 in the order of the query, which makes S3 the last.
    bm.Execute();               // same-named fields, no mappings
    EXPECT_EQ(bm.NbProbleme(), 0);
    ASSERT_TRUE(compteur->Active());
    EXPECT_EQ(compteur->RecordCount(), 3);
    compteur->Last();
    // Reopened: the counter values given by the base are read.
    EXPECT_EQ(compteur->FieldByName(QStringLiteral("NUM"))->AsInteger(), 3);
    EXPECT_EQ(compteur->FieldByName(QStringLiteral("SRC_NOM"))->AsString(), QStringLiteral("Trois"));
}

TEST_F(BatchMove, MiseAJourParLIndex) {
    struct Cas {
        TZuvBatchMode mode;
        QString attendu;
    };
    // A source row without a match in CIBLE is passed over by batUpdate, with no error counted,
    // and inserted by batAppendUpdate. S2 is overwritten in both modes and Z9 stays as it was.
    const Cas cas[] = {
        {batUpdate, QStringLiteral("S2|Deux|22,Z9|Autre|9")},
        {batAppendUpdate, QStringLiteral("S1|Un|11,S2|Deux|22,S3|Trois|0,Z9|Autre|9")},
    };
    for (const Cas& c : cas) {
        // Brings CIBLE back to Z9 and the old S2, since the previous pass changed it.
        ExecuterSQL(nom, QStringLiteral("DELETE * FROM CIBLE WHERE CIB_CODE <> 'Z9'"));
        ExecuterSQL(nom, QStringLiteral("INSERT INTO CIBLE VALUES ('S2', 'Ancien', 0, NULL)"));
        auto cible = Table(QStringLiteral("CIBLE"));
        bm.SetDestination(cible.get());
        bm.SetMappings(kMappages);
        // Errors add up from run to run; clearing them makes the zero below speak for this pass
        // alone.
        bm.SetErreurs({});
        bm.Mode = c.mode;
        bm.Execute();
        EXPECT_EQ(bm.NbProbleme(), 0) << bm.Erreurs().join(u'\n').toStdString();
        EXPECT_EQ(Lire(QStringLiteral("SELECT CIB_CODE, CIB_NOM, CIB_NUM FROM CIBLE ORDER BY CIB_CODE")),
                  c.attendu);
    }

    // A key field left out of the mappings stops the run before any row.
    auto cible = Table(QStringLiteral("CIBLE"));
    bm.SetDestination(cible.get());
    bm.SetMappings({QStringLiteral("CIB_NOM=SRC_NOM")});
    bm.Mode = batUpdate;
    ExecuterSQL(nom, QStringLiteral("UPDATE CIBLE SET CIB_NOM = 'inchangé'"));
    // CIB_CODE, the one field of the index, is not mapped, so no row could be looked up. Unlike an
    // unknown field name, this throws nothing: the run ends and the reason goes to the log.
    bm.Execute();
    // A single distinct value shows that no row was written; a changed one would add a second
    // value after a comma.
    EXPECT_EQ(Lire(QStringLiteral("SELECT DISTINCT CIB_NOM FROM CIBLE")), QStringLiteral("inchangé"));
    EXPECT_TRUE(LignesJournal().contains(QStringLiteral(
        "TZuvBatchMove \"BatchMoveTest\" stoppé car un champ de l'index est non présent dans le mapping !")));
}

TEST_F(BatchMove, CopieEtVidage) {
    // The new table has no key yet: a live query receives the rows.
    auto copie = CreerObjetRequete(nom, QStringLiteral("SELECT * FROM COPIE"), false);
    // COPIE does not exist when this query is made; the batCopy run creates it, so the query must
    // not be opened earlier.
    copie->SetRequestLive(true);
    bm.SetDestination(copie.get());
    bm.Mode = batCopy;
    bm.Execute();
    EXPECT_EQ(bm.NbProbleme(), 0) << bm.Erreurs().join(u'\n').toStdString();
    // The x of S3 survives because the copied field stays text, where the integer field of CIBLE
    // turned it into 0.
    EXPECT_EQ(Lire(QStringLiteral("SELECT SRC_CODE, SRC_NOMBRE FROM COPIE ORDER BY SRC_CODE")),
              QStringLiteral("S1|11,S2|22,S3|x"));

    // The table's own batch move empties it.
    auto cible = Table(QStringLiteral("CIBLE"));
    // The rows of the source do not limit what is deleted: Z9, which SRC does not have, goes too.
    cible->BatchMove(*source, batDelete);
    EXPECT_EQ(Lire(QStringLiteral("SELECT COUNT(*) FROM CIBLE")), QStringLiteral("0"));
    EXPECT_FALSE(cible->Active());
}
