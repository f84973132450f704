/*
 * Checks how TZuvDataBase turns a .STRUCT text file into table, field and index descriptions, and
 * how data sets are built from them. Tests write a file into a temporary folder, set the database
 * name and folder, call ChargerStructure, then query the component. That order matters, because
 * the name and folder are what lead to the file. Later tests take the same descriptions into
 * fields, index definitions, a table cache and edit tracking on DataSetTable. Others cover the
 * muting of events during a load, SQLite date reading, and how components share one file's
 * structure or read it again after a change.
 */
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "tests/data/support/JeuxDeDonnees.h"
#include "tests/support/Dossiers.h"
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

using test::DataSetTable;

// Field lines hold table, field, type, size, two O/N flags and a default; index lines hold table,
// index name, P or U, then pairs of field and A or D. The irregular entries serve particular
// tests: the lower-case DOS_RS line checks upper-casing, DOS_SORTI has a different type in each
// table, and the primary key lists CAB_CODE before DOS_CODE, the reverse of the field lines.
// Changing one of these breaks expectations further down.
const char* const kStructureFichier = "#STRUCTURE VERSION: 12\r\n"
                                      "DOSSIER;DOS_CODE;VARCHAR;10;N;O;\r\n"
                                      "DOSSIER;CAB_CODE;VARCHAR;5;N;O;\r\n"
                                      "dossier;dos_rs;varchar;60;o;n;Abc\r\n"
                                      "DOSSIER;DOS_SORTI;BOOLEAN;;N;N;vrai\r\n"
                                      "DOSSIER;DOS_AUTO;AUTOINC;;N;N;\r\n"
                                      "DOSSIER;DOS_OBS;MEMO;;O;N;\"\"\r\n"
                                      "ECRITURE;ECR_CODE;INTEGER;;N;O;\r\n"
                                      "ECRITURE;ECR_GED;VARCHAR;50;O;N;NULL\r\n"
                                      "ECRITURE;DOS_SORTI;INTEGER;;N;N;\r\n"
                                      "#INDEX\r\n"
                                      "DOSSIER;PK_DOSSIER;P;CAB_CODE;A;DOS_CODE;D\r\n"
                                      "DOSSIER;IDX_RS;U;DOS_RS;A\r\n"
                                      "ECRITURE;PK_ECRITURE;P;ECR_CODE;A\r\n"
                                      "#TABLES\r\n"
                                      "DOSSIER\r\n"
                                      "ECRITURE\r\n";

// Gives each test its own folder and a freshly loaded base, so a test may drop tables or indexes
// without touching the others.
class Structure : public ::testing::Test {
protected:
    void SetUp() override {
        // Written in lower case although the database name is in upper case, so on a
        // case-sensitive file system the lookup has to ignore case.
        dossier.ecrire(QStringLiteral("db_c_commun.struct"), QByteArray(kStructureFichier));
        base.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
        // The folder ends with a slash here and without one in the plain TESTs; both forms must
        // lead to the file.
        base.SetRepertoireStructure(dossier.chemin() + u'/');
        base.ChargerStructure();
    }
    // Declared before base, hence destroyed after it: the folder object outlives the component
    // that reads from it.
    test::DossierTemporaire dossier;
    TZuvDataBase base;
};

} // namespace

// A header without a number gives version 0, whereas a missing header or a number that can't be
// read gives -1. The space after the colon is optional, and with two headers the last one wins, so
// 3 followed by 5 gives 5.
TEST(StructureFichier, Versions) {
    struct Cas {
        const char* contenu;
        int version;
    } cas[] = {
        {"#STRUCTURE\nT;C;VARCHAR;1;N;N;\n", 0},
        {"T;C;VARCHAR;1;N;N;\n", -1},
        {"#STRUCTURE VERSION: douze\n", -1},
        {"#STRUCTURE VERSION:3\n#STRUCTURE VERSION: 5\n", 5},
    };
    for (const auto& c : cas) {
        test::DossierTemporaire d;
        d.ecrire(QStringLiteral("DB_X.STRUCT"), QByteArray(c.contenu));
        TZuvDataBase b;
        b.SetDatabaseName(QStringLiteral("DB_X"));
        b.SetRepertoireStructure(d.chemin());
        b.ChargerStructure();
        EXPECT_EQ(b.NumVersionFichierStruct(), c.version) << c.contenu;
    }
}

// A structure name that lacks the DB_ prefix still finds the prefixed file, and a missing file is
// an ordinary case that raises no exception.
TEST(StructureFichier, NomCompleteParDBEtFichierAbsent) {
    test::DossierTemporaire d;
    d.ecrire(QStringLiteral("DB_C_COMMUN.STRUCT"), "#STRUCTURE VERSION: 4\n");
    TZuvDataBase b;
    b.SetDatabaseName(QStringLiteral("C_COMMUN"));
    b.SetRepertoireStructure(d.chemin());
    b.SetNomFichierStruct(QStringLiteral("C_COMMUN.STRUCT"));
    b.ChargerStructure();
    EXPECT_EQ(b.NumVersionFichierStruct(), 4);
    // The component keeps the completed name: C_COMMUN.STRUCT was set, and the name of the file
    // actually found is read back.
    EXPECT_EQ(b.NomFichierStruct(), QStringLiteral("DB_C_COMMUN.STRUCT"));

    TZuvDataBase absente;
    absente.SetDatabaseName(QStringLiteral("DB_ABSENTE"));
    absente.SetRepertoireStructure(d.chemin());
    // Must not throw. Version -1 is how a caller learns that nothing was loaded, the same value as
    // for a file without a header.
    absente.ChargerStructure();
    EXPECT_EQ(absente.NumVersionFichierStruct(), -1);
    // Lookups answer as for undescribed fields.
    EXPECT_TRUE(absente.ChaineVideAutorisee(QStringLiteral("T"), QStringLiteral("C")));
    EXPECT_TRUE(absente.NullInterdit(QStringLiteral("T"), QStringLiteral("C")));
    EXPECT_TRUE(absente.ObtenirChampsClePrimaire(QStringLiteral("T")).isEmpty());
    EXPECT_TRUE(absente.ObtenirChampAutoInc(QStringLiteral("T")).isEmpty());
}

TEST_F(Structure, LignesEtRecherches) {
    EXPECT_EQ(base.NumVersionFichierStruct(), 12);
    EXPECT_EQ(base.ListeTables, (QStringList{QStringLiteral("DOSSIER"), QStringLiteral("ECRITURE")}));
    EXPECT_TRUE(base.StructureTableExiste(QStringLiteral("dossier")));
    EXPECT_FALSE(base.StructureTableExiste(QStringLiteral("ABSENTE")));
    // The field comes first and the table second here, the reverse of the calls below such as
    // ChaineVideAutorisee. Both are strings, so the compiler won't catch a swap.
    EXPECT_TRUE(base.StructureChampExiste(QStringLiteral("dos_rs"), QStringLiteral("Dossier")));
    // Upper-cased columns but the default, kept as written.
    EXPECT_FALSE(base.ChaineVideAutorisee(QStringLiteral("DOSSIER"), QStringLiteral("DOS_CODE")));
    EXPECT_TRUE(base.ChaineVideAutorisee(QStringLiteral("DOSSIER"), QStringLiteral("DOS_RS")));
    EXPECT_FALSE(base.NullInterdit(QStringLiteral("DOSSIER"), QStringLiteral("DOS_RS")));
    EXPECT_EQ(base.ObtenirTypeChamp(QStringLiteral("DOSSIER"), QStringLiteral("DOS_SORTI")), ftBoolean);
    EXPECT_EQ(base.ObtenirTypeChamp(QStringLiteral("DOSSIER"), QStringLiteral("DOS_OBS")), ftWideMemo);
    // An unknown field has no type to fall back on, so this lookup throws where NullInterdit and
    // ChaineVideAutorisee give a default answer.
    EXPECT_THROW(base.ObtenirTypeChamp(QStringLiteral("DOSSIER"), QStringLiteral("ABSENT")),
                 TZuvDALException);
    // The static overload translates a type name from the file without needing a loaded structure,
    // and refuses a name it doesn't know.
    EXPECT_THROW(TZuvDataBase::ObtenirTypeChamp(QStringLiteral("CURRENCY")), TZuvDALException);
    EXPECT_EQ(base.ObtenirChampAutoInc(QStringLiteral("DOSSIER")), QStringLiteral("DOS_AUTO"));
    EXPECT_EQ(base.ObtenirIndexClePrimaire(QStringLiteral("DOSSIER")), QStringLiteral("PK_DOSSIER"));
    // The order comes from the index line, not from the field lines, where DOS_CODE stands first.
    // Key values passed elsewhere in these tests follow this order.
    EXPECT_EQ(base.ObtenirChampsClePrimaire(QStringLiteral("DOSSIER")), QStringLiteral("CAB_CODE;DOS_CODE"));
    EXPECT_TRUE(base.ExisteIndexUnique(QStringLiteral("DOSSIER")));
    // ECRITURE has a P index and no U index: a primary key doesn't count as a unique index here.
    EXPECT_FALSE(base.ExisteIndexUnique(QStringLiteral("ECRITURE")));
    // Whole names only: CODE is not part of the key DOS_CODE.
    EXPECT_TRUE(base.ChampClePrimaire(QStringLiteral("DOSSIER"), QStringLiteral("dos_code")));
    EXPECT_FALSE(base.ChampClePrimaire(QStringLiteral("DOSSIER"), QStringLiteral("CODE")));
}

// ChampBoolean takes a field name without a table, so its answer has to hold for the whole
// structure. The error log is opened first because the conflict is reported there and not by an
// exception.
TEST_F(Structure, ChampBooleenDeTypesDifferents) {
    InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("j.rpt"), true);
    EXPECT_FALSE(base.ChampBoolean(QStringLiteral("DOS_SORTI")));
    EXPECT_FALSE(base.ChampBoolean(QStringLiteral("ABSENT")));
    // The log is read back as ANSI bytes and converted before the comparison, since the message
    // holds an accented letter.
    EXPECT_TRUE(AnsiVersUnicode(test::lireFichier(NomFichierErreurs()))
                    .contains(QStringLiteral("Champ \"DOS_SORTI\" peut être de plusieurs types !")));
    FermerFichierErreurs();
    // With ECRITURE gone, DOS_SORTI is BOOLEAN wherever it is still described, so the answer turns
    // to true. The earlier false must not be remembered across a change of structure.
    base.SupprimerStructureTable(QStringLiteral("ECRITURE"));
    EXPECT_TRUE(base.ChampBoolean(QStringLiteral("DOS_SORTI")));
}

TEST_F(Structure, ChampsEtIndexDUnDataSet) {
    DataSetTable ds(QStringLiteral("DOSSIER"));
    base.CreerChampsPersistantsTable(ds);
    // DOSSIER has six field lines, and the fields are created in file order: index 0 is DOS_CODE
    // and index 2 is DOS_RS with its size of 60.
    ASSERT_EQ(ds.FieldCount(), 6);
    EXPECT_EQ(ds.Fields(0)->FieldName(), QStringLiteral("DOS_CODE"));
    EXPECT_EQ(ds.Fields(2)->Size(), 60);
    base.AjouterIndex(ds, QStringLiteral("DOSSIER"), true);
    ASSERT_EQ(ds.IndexDefs.size(), 2u);
    EXPECT_EQ(ds.IndexDefs[0].Fields, QStringLiteral("CAB_CODE;DOS_CODE"));
    // Fields lists the whole key, while DescFields repeats just the part marked D in the file.
    EXPECT_EQ(ds.IndexDefs[0].DescFields, QStringLiteral("DOS_CODE"));
    EXPECT_TRUE(ds.IndexDefs[0].Options & ixPrimary);
    EXPECT_TRUE(ds.IndexDefs[1].Options & ixUnique);
    base.AjouterValeursParDefaut(ds);
    // Defaults are translated on the way in: vrai becomes True, Abc stays as written, a pair of
    // quotes becomes an empty expression, and an empty column becomes the text NULL. The last two
    // must stay distinct, as one means empty text and the other no value.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOS_SORTI"))->DefaultExpression, QStringLiteral("True"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOS_RS"))->DefaultExpression, QStringLiteral("Abc"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOS_OBS"))->DefaultExpression, QString());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOS_CODE"))->DefaultExpression, QStringLiteral("NULL"));
    EXPECT_NO_THROW(base.AttribuerTailleChamps(ds));
    {
        // Differs from its base only in AutoTailleChamp, which decides what happens when a field's
        // size disagrees with the structure: 20 here against 60 in the file. A plain table is
        // refused, this one is resized.
        struct TableAuto : DataSetTable {
            using DataSetTable::DataSetTable;
            bool AutoTailleChamp() const override { return true; }
        };
        DataSetTable fixe(QStringLiteral("DOSSIER"));
        TableAuto ajustee(QStringLiteral("DOSSIER"));
        // The cast gives both list elements the same pointer type, without which the braced list
        // can't be deduced.
        for (DataSetTable* d : {&fixe, static_cast<DataSetTable*>(&ajustee)})
            d->CreerChamp(QStringLiteral("DOS_RS"), ftString, 20);
        try {
            base.AttribuerTailleChamps(fixe);
            // Records the failure without leaving the test, so the resizing case below still runs.
            ADD_FAILURE();
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Champ persistant \"DOS_RS\" a une taille incorrecte !"));
        }
        base.AttribuerTailleChamps(ajustee);
        EXPECT_EQ(ajustee.FieldByName(QStringLiteral("DOS_RS"))->Size(), 60);
    }
    // Gathers the fields of the primary index, then those of the unique index, into one list.
    EXPECT_EQ(
        base.ObtenirListeCleUnique(ds),
        (QStringList{QStringLiteral("CAB_CODE"), QStringLiteral("DOS_CODE"), QStringLiteral("DOS_RS")}));

    DataSetTable partiel(QStringLiteral("DOSSIER"));
    base.CreerChampsPersistantsTable(partiel, {QStringLiteral("DOS_RS")});
    // Only DOS_RS was created, so both key fields are missing and get added, which makes three.
    // They are hidden because they serve to identify the row, not to be shown.
    base.AjouterChampsClePrimaireInvisible(partiel, QStringLiteral("DOSSIER"));
    ASSERT_EQ(partiel.FieldCount(), 3);
    EXPECT_FALSE(partiel.FieldByName(QStringLiteral("CAB_CODE"))->Visible);
    // A requested field that the structure doesn't describe is an error and isn't skipped
    // silently.
    EXPECT_THROW(base.CreerChampsPersistantsTable(partiel, {QStringLiteral("INCONNU")}), TZuvDALException);
    EXPECT_THROW(base.AjouterChampsClePrimaireInvisible(partiel, QStringLiteral("ABSENTE")),
                 TZuvDALException);
    DataSetTable inconnue(QStringLiteral("ABSENTE"));
    EXPECT_THROW(base.CreerChampsPersistantsTable(inconnue), TZuvDALException);
}

TEST_F(Structure, CacheDeTables) {
    DataSetTable ds(QStringLiteral("DOSSIER"));
    base.CreerChampsPersistantsTable(ds);
    ds.Open();
    // Values follow the field order of the file, so DOS_CODE comes before CAB_CODE. The cache
    // calls below take key values in index order instead, hence A before 0001.
    ds.AppendRecord({QStringLiteral("0001"), QStringLiteral("A"), QStringLiteral("UN"), true, 1, QString()});
    ds.AppendRecord(
        {QStringLiteral("0002"), QStringLiteral("A"), QStringLiteral("DEUX"), false, 2, QString()});
    // The second argument names the fields to cache and the third the index that later lookups
    // search by. DOS_RS is not in the key but must be listed, as its cached value is read below.
    base.AjouterTableIndexEnCache(
        ds, {QStringLiteral("CAB_CODE"), QStringLiteral("DOS_CODE"), QStringLiteral("DOS_RS")},
        QStringLiteral("CAB_CODE;DOS_CODE"));
    ASSERT_TRUE(base.TableIndexEnCache(QStringLiteral("dossier")));
    EXPECT_NO_THROW(base.VerifierEnregCacheExiste(QStringLiteral("DOSSIER"),
                                                  {QStringLiteral("A"), QStringLiteral("0002")}));
    // Moves to the row 0002, because ModifierEnregTableEnCache takes the new values from the data
    // set's current row.
    ds.Last();
    ds.Edit();
    ds.FieldByName(QStringLiteral("DOS_RS"))->SetAsString(QStringLiteral("DEUX BIS"));
    ds.Post();
    base.ModifierEnregTableEnCache(ds, {QStringLiteral("A"), QStringLiteral("0002")});
    // No search is made before reading, so the cached table has to be standing on the row that was
    // just changed.
    EXPECT_EQ(base.ObtenirTableIndexEnCache(QStringLiteral("DOSSIER"))
                  ->FieldByName(QStringLiteral("DOS_RS"))
                  ->AsString(),
              QStringLiteral("DEUX BIS"));
    base.SupprimerEnregTableEnCache(QStringLiteral("DOSSIER"), {QStringLiteral("A"), QStringLiteral("0001")});
    try {
        base.VerifierEnregCacheExiste(QStringLiteral("DOSSIER"),
                                      {QStringLiteral("A"), QStringLiteral("0001")});
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Enregistrement introuvable dans la table \"DOSSIER\" du cache !")));
    }
    // Five values against a key of two fields must raise an exception, not match on the first two.
    EXPECT_THROW(
        base.VerifierEnregCacheExiste(QStringLiteral("DOSSIER"), QStringList(5, QStringLiteral("x"))),
        TZuvDALException);
    // Takes a comma-separated list: spaces and case are ignored, and AUTRE, which was never
    // cached, does no harm.
    base.SupprimerTableIndexEnCache(QStringLiteral("AUTRE, dossier"));
    EXPECT_FALSE(base.TableIndexEnCache(QStringLiteral("DOSSIER")));
    // The star stands for any table name, so DOSSIER is refused without being listed.
    base.TablesPasMettreEnCache = {QStringLiteral("*")};
    EXPECT_FALSE(base.AutoriserCache(QStringLiteral("DOSSIER")));
}

TEST_F(Structure, EditionEnregistreChampsEtAnciennesCles) {
    DataSetTable ds(QStringLiteral("DOSSIER"));
    // Names the key fields whose old values are kept during an edit. The added CODE field below is
    // there because its name is a part of both DOS_CODE and CAB_CODE, so a search by substring
    // would wrongly take it for a key field.
    ds.ChampsClePrimaire = QStringLiteral("CAB_CODE;DOS_CODE");
    base.CreerChampsPersistantsTable(ds);
    ds.CreerChamp(QStringLiteral("CODE"), ftString, 10);
    ds.Open();
    ds.Append();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOS_RS"))->AsString(), QString()); // empty text, not null
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("DOS_RS"))->IsNull());
    ds.FieldByName(QStringLiteral("DOS_CODE"))->SetAsString(QStringLiteral("0001"));
    ds.FieldByName(QStringLiteral("CAB_CODE"))->SetAsString(QStringLiteral("A"));
    ds.Post();
    EXPECT_TRUE(ds.ListeChampsModifies.isEmpty()); // only edits are recorded
    ds.Edit();
    // Captured when the edit starts, in the order of ChampsClePrimaire and not in field order, so
    // the original row can still be found after its key changes.
    EXPECT_EQ(ds.AnciennesValeurClePrimaire, (QStringList{QStringLiteral("A"), QStringLiteral("0001")}));
    ds.FieldByName(QStringLiteral("DOS_CODE"))->SetAsString(QStringLiteral("0002"));
    ds.FieldByName(QStringLiteral("DOS_CODE"))->SetAsString(QStringLiteral("0003"));
    ds.FieldByName(QStringLiteral("DOS_RS"))->SetAsString(QStringLiteral("X"));
    ds.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("Y"));
    // DOS_CODE was set twice but appears once, and the names are sorted: the assignments were made
    // in the order DOS_CODE, DOS_RS, CODE.
    EXPECT_EQ(ds.ListeChampsModifies,
              (QStringList{QStringLiteral("CODE"), QStringLiteral("DOS_CODE"), QStringLiteral("DOS_RS")}));
    // One pair holding the value before the edit; CODE is not a key field.
    EXPECT_EQ(ds.ListeChampsClePrimaireModifies, QStringList{QStringLiteral("DOS_CODE=0001")});
    // Cancelling drops both lists, otherwise the next edit would start with changes that were
    // never kept.
    ds.Cancel();
    EXPECT_TRUE(ds.ListeChampsModifies.isEmpty());
    EXPECT_TRUE(ds.ListeChampsClePrimaireModifies.isEmpty());
}

TEST_F(Structure, EvenementsMisEnSourdineEtFiltre) {
    DataSetTable ds(QStringLiteral("DOSSIER"));
    base.CreerChampsPersistantsTable(ds);
    int avant = 0, nouveau = 0;
    ds.BeforePost = [&](TMemDataSet*) { ++avant; };
    ds.FieldByName(QStringLiteral("DOS_RS"))->OnChange = [](TField*) {};
    // The handlers are moved out into the returned object, those of the data set and those of its
    // fields alike, and the originals are left empty until they are given back.
    auto sauvegarde = ds.DesactiverEvenements();
    EXPECT_FALSE(ds.BeforePost);
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("DOS_RS"))->OnChange);
    ds.AfterPost = [&](TMemDataSet*) { ++nouveau; }; // assigned meanwhile: kept
    // Hands the saved handlers back and gives up the saved object. AfterPost was empty when saved,
    // and that empty slot must not overwrite the handler set since.
    ds.ReactiverEvenements(std::move(sauvegarde));
    EXPECT_TRUE(ds.BeforePost);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("DOS_RS"))->OnChange);
    ds.Open();
    // Appending posts the row, so one call runs both the restored handler and the one assigned in
    // between, once each.
    ds.AppendRecord({QStringLiteral("1"), QStringLiteral("A")});
    EXPECT_EQ(avant, 1);
    EXPECT_EQ(nouveau, 1);
    // The filter's length limit is inclusive: 6500 characters pass and 6501 throw.
    EXPECT_NO_THROW(ds.SetFilter(QString(6500, u' ')));
    EXPECT_THROW(ds.SetFilter(QString(6501, u' ')), Exception);
    ds.Close();
    // Counting the rows of a closed data set is an error, not zero.
    EXPECT_THROW(ds.RecordCount(), TZuvDALException);
}

namespace {

// Engine that feeds two rows, or fails after one.
struct MoteurAlimentation : TZuvDAL {
    // Set between two loads to make the second one stop after its first row.
    bool echec = false;
    MoteurAlimentation() : TZuvDAL(ClasseMoteur(TGenreMoteur::Jet)) {}
    // The rows come in descending order of code, 0009 then 0001, so a test can tell index order
    // from insertion order.
    void AlimenterDataSet(TZuvDataSet& ds, bool) override {
        ds.AppendRecord({QStringLiteral("0009"), QStringLiteral("A")});
        if (echec)
            throw TZuvDALException(QStringLiteral("lecture impossible"));
        ds.AppendRecord({QStringLiteral("0001"), QStringLiteral("A")});
    }
    // Goes through the base class wrapper, which mutes events and then calls the override above,
    // so the tests exercise the wrapper and not just the feeding.
    void Charger(TZuvDataSet& ds) { AlimenterDataSetSansEvenements(ds, false); }
};

} // namespace

TEST_F(Structure, AlimentationSansEvenementsRestaureTout) {
    DataSetTable ds(QStringLiteral("DOSSIER"));
    base.CreerChampsPersistantsTable(ds);
    ds.IndexDefs.push_back({QStringLiteral("Code"), QStringLiteral("DOS_CODE"), 0, {}});
    ds.Open();
    ds.SetIndexName(QStringLiteral("Code"));
    // Set before loading: the wrapper has to lift it to append rows, then put it back.
    ds.ReadOnly = true;
    int postes = 0;
    ds.AfterPost = [&](TMemDataSet*) { ++postes; };
    MoteurAlimentation m;
    m.Charger(ds);
    EXPECT_EQ(postes, 0);
    EXPECT_TRUE(ds.ReadOnly);
    EXPECT_FALSE(ds.EnAlimentation);
    EXPECT_EQ(ds.RecordCount(), 2);
    // The load leaves the cursor on the first row of the active index. 0009 was appended first,
    // yet 0001 is read.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DOS_CODE"))->AsString(),
              QStringLiteral("0001")); // index order, first row
    m.echec = true;
    // The exception must reach the caller, but only after the read-only flag, the handlers and
    // EnAlimentation are back in their earlier state.
    EXPECT_THROW(m.Charger(ds), TZuvDALException);
    EXPECT_TRUE(ds.ReadOnly);
    EXPECT_TRUE(ds.AfterPost);
    EXPECT_FALSE(ds.EnAlimentation);
    ds.ReadOnly = false;
    // Proves that the restored handler really runs: the count was 0 through both loads and goes to
    // 1 with this ordinary append.
    ds.AppendRecord({QStringLiteral("0005"), QStringLiteral("B")});
    EXPECT_EQ(postes, 1);
}

TEST(ChampsSQLite, DatesLuesDuTexteEtDesEntiers) {
    struct MoteurSQLite : TZuvDAL {
        MoteurSQLite() : TZuvDAL(ClasseMoteur(TGenreMoteur::SQLite)) {}
    };
    TZuvDataBase base;
    auto* m = new MoteurSQLite;
    // The base takes ownership of the engine, and it is attached before CreerChamp is called
    // below.
    base.AdopterMoteur(std::unique_ptr<TZuvDAL>(m));
    DataSetTable ds(QStringLiteral("T"));
    base.CreerChamp(ds, ftWideMemo, QStringLiteral("D"), QStringLiteral("D"), 0, true, false);
    base.CreerChamp(ds, ftInteger, QStringLiteral("N"), QStringLiteral("N"), 0, true, false);
    ds.Open();
    ds.AppendRecord({QStringLiteral("2024-03-05 10:00:00"), 0});
    // The text carries 10:00:00 but the result equals the bare day, so the time part is dropped.
    EXPECT_EQ(ds.Fields(0)->AsDateTime(), DateEnJour(QDate(2024, 3, 5)));
    // A zero integer reads as date zero, while the 7 in the next row is refused with a message
    // naming the field type.
    EXPECT_EQ(ds.Fields(1)->AsDateTime(), 0.0);
    ds.AppendRecord({QString(), 7});
    // Empty text reads as 0 and doesn't raise a conversion error. The append has moved the cursor,
    // so this is the second row.
    EXPECT_EQ(ds.Fields(0)->AsInteger(), 0);
    try {
        ds.Fields(1)->AsDateTime();
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Impossible de lire un champ Integer au format Date"));
    }
}

TEST(StructureFichier, FichierRemplaceRelu) {
    // A structure file replaced by another of the same size is read anew, by this component and
    // by another one on the same file.
    test::DossierTemporaire d;
    d.ecrire(QStringLiteral("DB_D_COMPTA.STRUCT"), "#STRUCTURE VERSION: 4\nT;A;VARCHAR;1;N;N;\n#TABLES\nT\n");
    TZuvDataBase b;
    b.SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
    b.SetRepertoireStructure(d.chemin());
    b.ChargerStructure();
    EXPECT_EQ(b.NumVersionFichierStruct(), 4);
    EXPECT_TRUE(b.StructureChampExiste(QStringLiteral("A"), QStringLiteral("T")));
    // One character is swapped for another each time (4 to 5, T to U, A to B), so the length is
    // unchanged and size alone can't reveal the new content.
    d.ecrire(QStringLiteral("DB_D_COMPTA.STRUCT"), "#STRUCTURE VERSION: 5\nU;B;VARCHAR;1;N;N;\n#TABLES\nU\n");
    TZuvDataBase autre;
    autre.SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
    autre.SetRepertoireStructure(d.chemin());
    for (TZuvDataBase* c : {&b, &autre}) {
        // Without this, b would still hold T from its first load; once cleared, the check below
        // shows what this load put in.
        c->ListeTables.clear();
        c->ChargerStructure();
        EXPECT_EQ(c->NumVersionFichierStruct(), 5);
        EXPECT_FALSE(c->StructureChampExiste(QStringLiteral("A"), QStringLiteral("T")));
        EXPECT_TRUE(c->StructureChampExiste(QStringLiteral("B"), QStringLiteral("U")));
        EXPECT_EQ(c->ListeTables, QStringList{QStringLiteral("U")});
    }
}

TEST(StructureFichier, FichierAncienRemplaceRelu) {
    // A structure file older than the process is read once; replaced by another of the same size
    // whose times are old too, it is read anew.
    test::DossierTemporaire d;
    const QString chemin = d.chemin() + QStringLiteral("/DB_D_IMMO.STRUCT");
    // Writes the file, then sets its modification time back by the given number of hours, in that
    // order because writing would renew the time. The assertions inside work because the lambda
    // returns nothing, and a failing one leaves the lambda, not the test.
    auto ecrire = [&](const char* contenu, int heures) {
        d.ecrire(QStringLiteral("DB_D_IMMO.STRUCT"), contenu);
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * heures),
                                  QFileDevice::FileModificationTime));
    };
    ecrire("#STRUCTURE VERSION: 4\nT;A;VARCHAR;1;N;N;\n#TABLES\nT\n", 3);
    // A new component is made on each pass, so the second load can't lean on anything the first
    // component holds.
    for (int fois = 0; fois < 2; ++fois) {
        TZuvDataBase b;
        b.SetDatabaseName(QStringLiteral("DB_D_IMMO"));
        b.SetRepertoireStructure(d.chemin());
        b.ChargerStructure();
        EXPECT_EQ(b.NumVersionFichierStruct(), 4);
        EXPECT_TRUE(b.StructureChampExiste(QStringLiteral("A"), QStringLiteral("T")));
    }
    // Two hours old instead of three: the time is still well in the past and the size is the same,
    // so the changed modification time has to be noticed.
    ecrire("#STRUCTURE VERSION: 5\nU;B;VARCHAR;1;N;N;\n#TABLES\nU\n", 2);
    TZuvDataBase b;
    b.SetDatabaseName(QStringLiteral("DB_D_IMMO"));
    b.SetRepertoireStructure(d.chemin());
    b.ChargerStructure();
    EXPECT_EQ(b.NumVersionFichierStruct(), 5);
    EXPECT_TRUE(b.StructureChampExiste(QStringLiteral("B"), QStringLiteral("U")));
    EXPECT_EQ(b.ListeTables, QStringList{QStringLiteral("U")});
}

TEST(StructureFichier, PartageeEntreLesBasesQuiLaNomment) {
    // Every component naming the same unchanged file shares one structure; a component changing
    // its own leaves the others' as read, and a file changed on disk is read again with its keys.
    test::DossierTemporaire d;
    d.ecrire(
        QStringLiteral("DB_D_COMPTA.STRUCT"),
        "#STRUCTURE VERSION: 4\nT;A;VARCHAR;5;N;N;\nT;B;INTEGER;;N;N;\n#INDEX\nT;PK_T;P;A;A\n#TABLES\nT\n");
    std::unique_ptr<TZuvDataBase> bases[3];
    for (auto& b : bases) {
        b = std::make_unique<TZuvDataBase>();
        b->SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
        b->SetRepertoireStructure(d.chemin());
        b->ChargerStructure();
    }
    TZuvDataBase &a = *bases[0], &b = *bases[1], &c = *bases[2];
    // Compares the structures themselves and not their contents, as equal contents would also
    // result from three separate reads.
    EXPECT_TRUE(a.StructurePartagee() == b.StructurePartagee() &&
                b.StructurePartagee() == c.StructurePartagee());
    EXPECT_EQ(a.ObtenirChampsClePrimaire(QStringLiteral("t")), QStringLiteral("A"));

    b.AjouterStructureTable(QStringLiteral("U"), QStringLiteral("C"), 8, ftString, true, false);
    // Directions and field names are passed as two lists, where the file alternates them in pairs.
    b.AjouterStructureIndex(QStringLiteral("U"), QStringLiteral("PK_U"), QStringLiteral("P"),
                            QStringLiteral("A;"), QStringLiteral("C"));
    // b and c both depart from the shared structure here, one by adding and one by removing. Each
    // must work on its own copy, or the checks on a below would fail.
    c.SupprimerStructureIndex(QStringLiteral("T"));
    EXPECT_TRUE(b.StructureChampExiste(QStringLiteral("C"), QStringLiteral("U")));
    EXPECT_EQ(b.ObtenirChampsClePrimaire(QStringLiteral("U")), QStringLiteral("C"));
    EXPECT_EQ(c.ObtenirChampsClePrimaire(QStringLiteral("T")), QString());
    EXPECT_FALSE(a.StructureChampExiste(QStringLiteral("C"), QStringLiteral("U")));
    EXPECT_EQ(a.ObtenirChampsClePrimaire(QStringLiteral("T")), QStringLiteral("A"));
    // The tables a caller reads follow the component's own structure.
    TMemDataSet& ts = b.TableStruct();
    EXPECT_TRUE(
        ts.Locate(QStringLiteral("TABLE;CHAMP"), QVariantList{QStringLiteral("U"), QStringLiteral("C")}));
    // Still the two field lines of the file, A and B; the field added through b must not appear.
    EXPECT_EQ(a.TableStruct().RecordCount(), 2);

    // Another opening finds the file's structure again, shared with a.
    b.Close();
    // No ChargerStructure after Close: the next query loads the structure on its own. b's added
    // table is lost, since it was never written to the file.
    EXPECT_TRUE(b.StructurePartagee() == a.StructurePartagee());
    EXPECT_FALSE(b.StructureChampExiste(QStringLiteral("C"), QStringLiteral("U")));

    d.ecrire(
        QStringLiteral("DB_D_COMPTA.STRUCT"),
        "#STRUCTURE VERSION: 5\nT;A;VARCHAR;5;N;N;\nT;B;INTEGER;;N;N;\n#INDEX\nT;PK_T;P;B;A\n#TABLES\nT\n");
    // Both are closed so that their next query looks at the file again. The rewritten file moves
    // the key from A to B, which shows that the indexes are renewed along with the version.
    a.Close();
    b.Close();
    EXPECT_EQ(a.ObtenirChampsClePrimaire(QStringLiteral("T")), QStringLiteral("B"));
    EXPECT_TRUE(a.StructurePartagee() == b.StructurePartagee());
    EXPECT_EQ(b.NumVersionFichierStruct(), 5);
}
