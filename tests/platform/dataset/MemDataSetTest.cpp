/*
 * Exercises the in-memory dataset from the outside: field values, record states and events,
 * navigation, bookmarks, indexes, filters, streams, copies, on-demand loading and the Qt table
 * model. Most tests share a fixture that builds a fresh, open dataset of eight fields, so counters
 * and rows start from nothing in each of them; the others build their own structure. Data goes in
 * through Append, Insert or Edit, then the field setters, then Post, and comes back through the
 * field getters of the current record. Many checks therefore depend on where the cursor was left
 * by the previous step, and moving one line can change what the following ones read.
 */
#include "platform/DateJour.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/dataset/TModeleDataSet.h"
#include "tests/support/Dossiers.h"
#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtWidgets/QTableView>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// A dataset with one field of each kind the system uses.
class MemDataSet : public ::testing::Test {
protected:
    // Runs before each test body. The fields are created before Open, and their order matters: it
    // gives the column numbers used by the model test, with ID at 0 and CODE at 1.
    void SetUp() override {
        ds.setObjectName(QStringLiteral("TableTest"));
        id = ds.CreerChamp(QStringLiteral("ID"), ftAutoInc);
        code = ds.CreerChamp(QStringLiteral("CODE"), ftString, 10);
        num = ds.CreerChamp(QStringLiteral("NUM"), ftInteger);
        grand = ds.CreerChamp(QStringLiteral("GRAND"), ftLargeint);
        montant = ds.CreerChamp(QStringLiteral("MONTANT"), ftCurrency);
        date = ds.CreerChamp(QStringLiteral("DATE"), ftDate);
        actif = ds.CreerChamp(QStringLiteral("ACTIF"), ftBoolean);
        note = ds.CreerChamp(QStringLiteral("NOTE"), ftMemo);
        ds.Open();
    }
    // Adds a row at the end and leaves the cursor on it, which lets callers read the ID given by
    // Post straight away. Fields other than ID, CODE and NUM stay null.
    void ajouter(const QString& c, int n) {
        ds.Append();
        code->SetAsString(c);
        num->SetAsInteger(n);
        ds.Post();
    }
    // Walks the rows in the current view and order. It moves the cursor: after the call the
    // dataset is at Eof, still positioned on the last row, so a caller that needs its old position
    // must save it first.
    QStringList codes() {
        QStringList l;
        for (ds.First(); !ds.Eof(); ds.Next())
            l << code->AsString();
        return l;
    }

    TMemDataSet ds;
    // Not initialised here: the pointers are filled by SetUp.
    TField *id, *code, *num, *grand, *montant, *date, *actif, *note;
};

// Each event appends its name followed by the numeric state at the moment it fires, so one string
// list checks both the order of the events and when the state changes.
TEST_F(MemDataSet, EtatsEtEvenementsDansLOrdre) {
    QStringList journal;
    // Builds a handler for one event name. The journal is captured by reference and the name as a
    // plain pointer, which holds because string literals are passed.
    auto noter = [&](const char* nom) {
        return [&journal, nom](TMemDataSet* d) {
            journal << QString::fromLatin1(nom) + QString::number(d->State());
        };
    };
    ds.BeforeInsert = noter("BeforeInsert");
    ds.AfterInsert = noter("AfterInsert");
    // Not journaled, hence absent from the expected list. It runs during Append, before the caller
    // writes anything.
    ds.OnNewRecord = [&](TMemDataSet*) { num->SetAsInteger(7); };
    ds.BeforePost = noter("BeforePost");
    ds.AfterPost = noter("AfterPost");
    ds.BeforeEdit = noter("BeforeEdit");
    ds.AfterEdit = noter("AfterEdit");
    ds.BeforeCancel = noter("BeforeCancel");
    ds.AfterCancel = noter("AfterCancel");
    ds.BeforeDelete = noter("BeforeDelete");
    ds.AfterDelete = noter("AfterDelete");

    ds.Append();
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(num->AsInteger(), 7); // OnNewRecord
    EXPECT_FALSE(ds.Modified());    // values of OnNewRecord do not count as changes
    code->SetAsString(QStringLiteral("A"));
    EXPECT_TRUE(ds.Modified());
    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 1);

    ds.Edit();
    code->SetAsString(QStringLiteral("B"));
    // Cancel drops the edit buffer, so CODE reads the posted A again and not B.
    ds.Cancel();
    EXPECT_EQ(code->AsString(), QStringLiteral("A"));

    // Deletes the only row; an empty dataset is at both ends at once.
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof() && ds.Bof());
    // The digits are 1 for browse, 2 for edit and 3 for insert. Before-events see the state being
    // left and after-events the state reached: BeforePost still shows 3, AfterPost already shows
    // 1.
    const QStringList attendu = {QStringLiteral("BeforeInsert1"), QStringLiteral("AfterInsert3"),
                                 QStringLiteral("BeforePost3"),   QStringLiteral("AfterPost1"),
                                 QStringLiteral("BeforeEdit1"),   QStringLiteral("AfterEdit2"),
                                 QStringLiteral("BeforeCancel2"), QStringLiteral("AfterCancel1"),
                                 QStringLiteral("BeforeDelete1"), QStringLiteral("AfterDelete1")};
    EXPECT_EQ(journal, attendu);
}

// The steps build on one another: a refused Post leaves its record pending, and the next step
// either posts or cancels that same record.
TEST_F(MemDataSet, ErreursDEtat) {
    EXPECT_THROW(ds.Edit(), EDatabaseError);                              // empty
    EXPECT_THROW(code->SetAsString(QStringLiteral("X")), EDatabaseError); // browse
    ds.Post();                                                            // nothing to post
    code->Required = true;
    ds.Append();
    // CODE is required and still null. The failure keeps the dataset in insert state, so the Post
    // with the retry handler below works on this very record.
    EXPECT_THROW(ds.Post(), EDatabaseError);
    // OnPostError may fix the record and ask for another try.
    ds.OnPostError = [&](TMemDataSet*, const EDatabaseError&, TDataAction& action) {
        // The first try fails on the null CODE, this write fills it, and daRetry makes Post start
        // again, this time with success.
        code->SetAsString(QStringLiteral("FIXE"));
        action = daRetry;
    };
    ds.Post();
    EXPECT_EQ(code->AsString(), QStringLiteral("FIXE"));
    // daAbort turns the error into the silent abort.
    ds.OnPostError = [](TMemDataSet*, const EDatabaseError&, TDataAction& action) { action = daAbort; };
    ds.Append();
    EXPECT_THROW(ds.Post(), EAbort);
    // Leaves the insert state and comes back to the FIXE row. Having a row matters below: Delete
    // must fail because of ReadOnly and not for lack of a record, and the later Edit needs one.
    ds.Cancel();
    ds.OnPostError = nullptr;
    ds.ReadOnly = true;
    EXPECT_THROW(ds.Append(), EDatabaseError);
    EXPECT_THROW(ds.Delete(), EDatabaseError);
    ds.ReadOnly = false;
    // A read-only field does not prevent Edit on the record; only the write to that field is
    // refused.
    code->ReadOnly = true;
    ds.Edit();
    EXPECT_THROW(code->SetAsString(QStringLiteral("Y")), EDatabaseError);
    ds.Cancel();
    ds.Close();
    EXPECT_THROW(ds.First(), EDatabaseError);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("INCONNU")), EDatabaseError);
}

TEST_F(MemDataSet, NavigationEtInsertionAvantLeCourant) {
    ajouter(QStringLiteral("A"), 1);
    ajouter(QStringLiteral("C"), 3);
    ds.First();
    EXPECT_TRUE(ds.Bof());
    ds.Next();
    EXPECT_EQ(ds.RecNo(), 2);
    // The cursor is on C, at position 2, so the new row takes position 2 and C moves to 3. After
    // Post the cursor stays on the inserted row.
    ds.Insert(); // before C
    code->SetAsString(QStringLiteral("B"));
    ds.Post();
    EXPECT_EQ(code->AsString(), QStringLiteral("B"));
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(code->AsString(), QStringLiteral("C")); // Eof stays on the last record
    // Moving past the end again changes nothing and raises nothing.
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    // From row 3, two Prior calls reach row 1 with Bof still false. Bof becomes true on the third,
    // which finds no row to move to; First, in contrast, sets it at once.
    ds.Last();
    ds.Prior();
    ds.Prior();
    EXPECT_FALSE(ds.Bof());
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    // MoveBy returns the number of rows really moved: from row 1 to row 3 gives 2.
    EXPECT_EQ(ds.MoveBy(2), 2);
    EXPECT_EQ(code->AsString(), QStringLiteral("C"));
    ds.SetRecNo(2);
    ds.Delete(); // the cursor takes the next record
    EXPECT_EQ(code->AsString(), QStringLiteral("C"));
    ds.Delete(); // last one: the cursor takes the new last record
    EXPECT_EQ(code->AsString(), QStringLiteral("A"));
    EXPECT_FALSE(ds.Eof());
}

// Bookmarks are taken first, then rows are deleted, renamed, inserted and reordered by an index;
// each bookmark must still lead to its own record, not to a position.
TEST_F(MemDataSet, SignetsSurviventAuxModifications) {
    for (int k = 0; k < 5; ++k)
        ajouter(QStringLiteral("R%1").arg(k), k);
    // RecNo counts from 1 while the names count from 0, so position 3 holds R2 and position 5
    // holds R4.
    ds.SetRecNo(3);
    const TBookmark r2 = ds.GetBookmark();
    ds.SetRecNo(5);
    const TBookmark r4 = ds.GetBookmark();
    ds.First();
    ds.Delete(); // R0
    ds.Edit();
    code->SetAsString(QStringLiteral("Z")); // R1
    ds.Post();
    // Goes before the row just renamed Z, giving N, Z, R2, R3, R4. The index on CODE then orders
    // them N, R2, R3, R4, Z.
    ds.Insert();
    code->SetAsString(QStringLiteral("N"));
    ds.Post();
    ds.AddIndex(QStringLiteral("PAR_CODE"), QStringLiteral("CODE"));
    ds.SetIndexName(QStringLiteral("PAR_CODE"));
    ds.GotoBookmark(r2);
    EXPECT_EQ(code->AsString(), QStringLiteral("R2"));
    // Posting a change while an index is active must keep the record's identity: r2 is used again
    // below to read the 99.
    ds.Edit();
    num->SetAsInteger(99);
    ds.Post();
    ds.GotoBookmark(r4);
    EXPECT_EQ(code->AsString(), QStringLiteral("R4"));
    ds.GotoBookmark(r2);
    EXPECT_EQ(num->AsInteger(), 99);
    // Negative because R2 comes before R4 in the current order.
    EXPECT_LT(ds.CompareBookmarks(r2, r4), 0);
    // The cursor was put on R2 by the last GotoBookmark, so this removes the record r2 refers to.
    // The bookmark becomes invalid and does not slide to a neighbour.
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(r2));
    EXPECT_THROW(ds.GotoBookmark(r2), EDatabaseError);
    // A record filtered out cannot be reached.
    ds.SetFilter(QStringLiteral("CODE <> 'R4'"));
    ds.SetFiltered(true);
    EXPECT_THROW(ds.GotoBookmark(r4), EDatabaseError);
}

// The counter gives 1 and 2, is raised to 10 by the explicit value, then continues with 11 and 12.
// Neither deleting the row that holds 10 nor emptying the table lowers it.
TEST_F(MemDataSet, CompteurAutoIncrementNeReutiliseRien) {
    ajouter(QStringLiteral("A"), 1);
    ajouter(QStringLiteral("B"), 2);
    EXPECT_EQ(id->AsInteger(), 2);
    ds.Append();
    id->SetAsInteger(10);
    ds.Post();
    // Removes the row just posted with ID 10, the highest one; a counter computed from the
    // remaining rows would wrongly give 3 next.
    ds.Delete();
    ajouter(QStringLiteral("C"), 3);
    EXPECT_EQ(id->AsInteger(), 11);
    EXPECT_EQ(ds.AutoIncMax(), 11);
    ds.EmptyTable();
    ajouter(QStringLiteral("D"), 4);
    EXPECT_EQ(id->AsInteger(), 12);
}

// Names are found without regard to case as fields come and go: many fields (the name table
// grows), a field added to an open dataset, the structure replaced by another of the same size.
TEST(MemDataSetChamps, NomsTrouvesSansEgardALaCasse) {
    TMemDataSet ds;
    for (int i = 0; i < 40; ++i)
        ds.CreerChamp(QStringLiteral("CHAMP_%1").arg(i), ftInteger);
    for (int i = 0; i < 40; ++i) {
        // Compares pointers, so the lookup must return the very field at that position and not
        // merely one with a similar name.
        ASSERT_EQ(ds.FindField(QStringLiteral("champ_%1").arg(i)), ds.Fields(i)) << i;
        ASSERT_EQ(ds.FieldByName(QStringLiteral("Champ_%1").arg(i)), ds.Fields(i)) << i;
    }
    EXPECT_EQ(ds.FindField(QStringLiteral("CHAMP_40")), nullptr);
    EXPECT_EQ(ds.FindField(QString()), nullptr);
    // CHAMP_7 exists already. Names differing only in case count as duplicates, even when the type
    // differs.
    EXPECT_THROW(ds.CreerChamp(QStringLiteral("champ_7"), ftString, 5), EDatabaseError);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("ABSENT")), EDatabaseError);

    ds.Open();
    // The accented letters check that case folding goes beyond ASCII: é must match É.
    TField* calcule = ds.CreerChamp(QStringLiteral("Libellé_Calculé"), ftString, 20, fkCalculated);
    EXPECT_EQ(ds.FindField(QStringLiteral("LIBELLÉ_CALCULÉ")), calcule);
    ds.Close();

    TMemDataSet autre;
    // 41 fields on purpose: ds has 40 plus the calculated one, so the number of fields is the same
    // before and after the copy and cannot reveal that the names have changed.
    for (int i = 0; i < 41; ++i)
        autre.CreerChamp(QStringLiteral("AUTRE_%1").arg(i), ftString, 5);
    autre.Open();
    ds.LoadFromDataSet(&autre, cpStructure);
    EXPECT_EQ(ds.FindField(QStringLiteral("CHAMP_3")), nullptr);
    ASSERT_NE(ds.FindField(QStringLiteral("autre_40")), nullptr);
    EXPECT_EQ(ds.FindField(QStringLiteral("autre_40"))->FieldName(), QStringLiteral("AUTRE_40"));
    ds.Close();
    ds.SupprimerChamps();
    // A lookup after the removal must return null and not a field that is gone; the single field
    // created next must then be found at index 0.
    EXPECT_EQ(ds.FindField(QStringLiteral("AUTRE_0")), nullptr);
    ds.CreerChamp(QStringLiteral("SEUL"), ftInteger);
    EXPECT_EQ(ds.FindField(QStringLiteral("seul")), ds.Fields(0));
}

TEST_F(MemDataSet, ValeursTypees) {
    ds.Append();
    // 13 letters for a size of 10: the text is cut to ABCDEFGHIJ without an error.
    code->SetAsString(QStringLiteral("ABCDEFGHIJKLM")); // size 10
    // This is 2 to the power 53, plus 1, which a double cannot hold. A conversion through floating
    // point on the way would give a number ending in 992.
    grand->SetAsLargeInt(Q_INT64_C(9007199254740993));
    // The amount is an integer count of ten-thousandths: 123456789 stands for 12345,6789, with no
    // rounding in between.
    montant->SetAsCurrency(Monnaie::depuisDixMilliemes(123456789));
    date->SetAsString(QStringLiteral("29/02/2024"));
    // The text read and the text given back differ: Vrai is accepted as true, but the field shows
    // True.
    actif->SetAsString(QStringLiteral("Vrai"));
    note->SetAsString(QStringLiteral("Œuvre à 12 € — ligne\nsuite"));
    ds.Post();
    EXPECT_EQ(code->AsString(), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(grand->AsLargeInt(), Q_INT64_C(9007199254740993));
    EXPECT_EQ(montant->AsCurrency().dixMilliemes(), 123456789);
    EXPECT_EQ(montant->AsString(), QStringLiteral("12345,6789"));
    EXPECT_EQ(date->AsDateTime(), DateEnJour(QDate(2024, 2, 29)));
    EXPECT_EQ(date->AsString(), QStringLiteral("29/02/2024"));
    EXPECT_TRUE(actif->AsBoolean());
    EXPECT_EQ(actif->AsString(), QStringLiteral("True"));
    EXPECT_EQ(note->AsString(), QStringLiteral("Œuvre à 12 € — ligne\nsuite"));
    // NUM was not written in this record: it is null, yet reading it as an integer gives 0. Only
    // IsNull tells the two apart.
    EXPECT_TRUE(num->IsNull());
    EXPECT_EQ(num->AsInteger(), 0);

    ds.Edit();
    code->SetAsString(QStringLiteral("Cœur 5 €")); // outside Latin-1 in a short text
    // A refused conversion throws from the setter but leaves the record in edit state, so the
    // writes that follow and the Post still go through.
    EXPECT_THROW(num->SetAsString(QStringLiteral("douze")), EDatabaseError);
    EXPECT_THROW(date->SetAsString(QStringLiteral("31/02/2024")), EDatabaseError);
    montant->SetAsString(QStringLiteral("-0,5"));
    num->SetAsString(QString()); // empty text clears a number
    ds.Post();
    EXPECT_EQ(code->AsString(), QStringLiteral("Cœur 5 €"));
    EXPECT_EQ(montant->AsCurrency().dixMilliemes(), -5000);
    EXPECT_TRUE(num->IsNull());
}

// A whole-number field keeps the number it is given as it is, beyond 32 bits too (the base's column
// decides whether it holds it): never wrapped, in the row, its value and its index; a real given to
// it is rounded half to even, and one no 64-bit number holds is refused.
TEST_F(MemDataSet, EntiersGardesSansRepliEtArrondisAuPair) {
    // Each case pairs one way of writing with the number expected back. 2147483648 is one above
    // the 32-bit maximum, and -4294967551 would become -255 if cut to 32 bits. 2.5 gives 2 and 3.5
    // gives 4, since halves go to the even neighbour.
    const struct {
        std::function<void(TField&)> ecrire;
        qint64 attendu;
    } cas[] = {
        {[](TField& f) { f.SetAsLargeInt(Q_INT64_C(2147483648)); }, Q_INT64_C(2147483648)},
        {[](TField& f) { f.SetAsString(QStringLiteral("-4294967551")); }, Q_INT64_C(-4294967551)},
        {[](TField& f) { f.SetValue(QVariant(99999999999.0)); }, Q_INT64_C(99999999999)},
        {[](TField& f) { f.SetAsFloat(2.5); }, 2},
        {[](TField& f) { f.SetAsFloat(3.5); }, 4},
        {[](TField& f) { f.SetAsFloat(-2.5); }, -2},
        {[](TField& f) { f.SetAsFloat(7.6); }, 8},
        {[](TField& f) { f.SetAsInteger(12); }, 12},
    };
    // The index is unique and in place before the rows, so every expected value in the table must
    // differ; a new case that repeats one would make its Post fail.
    ds.AddIndex(QStringLiteral("PAR_NUM"), QStringLiteral("NUM"), ixUnique);
    for (const auto& c : cas) {
        ds.Append();
        c.ecrire(*num);
        // Read before Post, from the record being entered; the same number is checked again below
        // once stored.
        EXPECT_EQ(num->AsLargeInt(), c.attendu) << "en saisie";
        ds.Post();
        EXPECT_EQ(num->AsLargeInt(), c.attendu);
        EXPECT_EQ(num->Value().toLongLong(), c.attendu);
        EXPECT_EQ(num->AsString(), QString::number(c.attendu));
    }
    // the rows written before the first large number keep theirs, the index finds them all
    ds.SetIndexName(QStringLiteral("PAR_NUM"));
    for (const auto& c : cas)
        EXPECT_TRUE(ds.FindKey({QVariant(qlonglong(c.attendu))})) << c.attendu;
    // The cursor is on the last key found, 12. The type of the value follows the number in the
    // row, not the field: 12 comes back as Int, 2147483648 as LongLong.
    EXPECT_EQ(num->Value().typeId(), QMetaType::Int) << "a number of 32 bits stays one";
    ASSERT_TRUE(ds.FindKey({QVariant(Q_INT64_C(2147483648))}));
    EXPECT_EQ(num->Value().typeId(), QMetaType::LongLong);
    ds.Append();
    // 1e20 is above the largest 64-bit integer, about 9.2e18. NaN has no integer value at all, and
    // is refused in the same way.
    EXPECT_THROW(num->SetAsFloat(1e20), EDatabaseError);
    EXPECT_THROW(num->SetAsFloat(std::nan("")), EDatabaseError);
    ds.Cancel();
}

// Texts read row after row: a text the caller keeps is never overwritten by a later read, and a
// text read and dropped gives its exact value whatever the length or letters of the one before.
TEST_F(MemDataSet, TextesLusLigneApresLigne) {
    // Neighbouring entries differ in length and in character range: full size, one letter, null,
    // empty, accents within Latin-1, then letters outside it such as œ and €. A leftover from the
    // previous read would show.
    const QStringList textes = {
        QStringLiteral("ABCDEFGHIJ"), QStringLiteral("X"),          QString(),
        QStringLiteral(""),           QStringLiteral("élève àü"),   QStringLiteral("Cœur 5 €"),
        QStringLiteral("0123456789"), QStringLiteral("ABCDEFGHI€"), QStringLiteral("ÿ")};
    for (const QString& t : textes) {
        ds.Append();
        // A null text is skipped so that CODE keeps the null of a new record, while the empty text
        // is really written. QString compares both as equal, so the loop below accepts either.
        if (!t.isNull())
            code->SetAsString(t);
        ds.Post();
    }
    QStringList gardes;
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        EXPECT_EQ(code->AsString(), textes[i]) << i; // read and dropped
        gardes << code->AsString();
        // Holds a copy during the next read, so that read cannot reuse the same characters in
        // place without altering this one.
        const QString tenu = code->AsString();
        EXPECT_EQ(code->AsString(), textes[i]) << i; // read while another copy is held
        EXPECT_EQ(code->AsString().isEmpty(), textes[i].isEmpty()) << i;
    }
    // Checked only after the last row: the copies taken earlier must have kept their texts through
    // the later reads.
    EXPECT_EQ(gardes, textes);
}

TEST_F(MemDataSet, ChampCalculeEtLookup) {
    // Declared before t, hence destroyed after it: the lookup field of t keeps a pointer to this
    // dataset.
    TMemDataSet pays;
    pays.CreerChamp(QStringLiteral("CP"), ftString, 2);
    pays.CreerChamp(QStringLiteral("LIB"), ftString, 20);
    pays.Open();
    pays.AppendRecord({QStringLiteral("FR"), QStringLiteral("France")});
    pays.AppendRecord({QStringLiteral("BE"), QStringLiteral("Belgique")});

    TMemDataSet t;
    t.CreerChamp(QStringLiteral("CP"), ftString, 2);
    TField* n = t.CreerChamp(QStringLiteral("N"), ftInteger);
    TField* dbl = t.CreerChamp(QStringLiteral("DOUBLE"), ftInteger, 0, fkCalculated);
    TField* lib = t.CreerChamp(QStringLiteral("PAYS"), ftString, 20, fkLookup);
    // For each row of t, its CP is searched in the CP of pays and the field shows the LIB found
    // there.
    lib->LookupDataSet = &pays;
    lib->KeyFields = QStringLiteral("CP");
    lib->LookupKeyFields = QStringLiteral("CP");
    lib->LookupResultField = QStringLiteral("LIB");
    // The handler derives DOUBLE from N of the record being calculated. It is set before Open, so
    // the rows appended later already get their value.
    t.OnCalcFields = [&](TMemDataSet*) { dbl->SetAsInteger(n->AsInteger() * 2); };
    t.Open();
    // Values follow the field order, CP then N; the calculated and lookup fields are left out.
    t.AppendRecord({QStringLiteral("BE"), 21});
    t.AppendRecord({QStringLiteral("FR"), 5});
    t.First();
    EXPECT_EQ(dbl->AsInteger(), 42);
    EXPECT_EQ(lib->AsString(), QStringLiteral("Belgique"));
    t.Edit();
    n->SetAsInteger(4); // recalculated while editing
    EXPECT_EQ(dbl->AsInteger(), 8);
    EXPECT_FALSE(t.Modified() && dbl->IsNull());
    // Restores N to 21 in the first row, which the filter below depends on.
    t.Cancel();
    t.Next();
    EXPECT_EQ(dbl->AsInteger(), 10);
    EXPECT_EQ(lib->AsString(), QStringLiteral("France"));
    // A filter may use a calculated field.
    t.SetFilter(QStringLiteral("DOUBLE > 20"));
    t.SetFiltered(true);
    // The two rows have DOUBLE at 42 and 10, so only the first passes the filter.
    EXPECT_EQ(t.RecordCount(), 1);
}

// Fills one row with values at the edges, one nearly empty and one with only an ID, then checks
// that a file gives back the structure, the rows, the nulls and the counter.
TEST_F(MemDataSet, FluxAllerRetour) {
    ds.Append();
    code->SetAsString(QStringLiteral("Cœur"));
    num->SetAsInteger(-3);
    // One above the smallest 64-bit number, to catch a loss of range or sign in the stream.
    grand->SetAsLargeInt(std::numeric_limits<qint64>::min() + 1);
    montant->SetAsCurrency(Monnaie::depuisDixMilliemes(-1));
    date->SetAsDateTime(DateEnJour(QDate(1899, 12, 29)));
    actif->SetAsBoolean(false);
    note->SetAsString(QStringLiteral("ligne 1\r\nligne 2"));
    ds.Post();
    ajouter(QStringLiteral("VIDE"), 0); // nulls
    ds.Append();
    // Raises the counter to 40, which the reloaded dataset must continue from.
    id->SetAsInteger(40);
    ds.Post();

    test::DossierTemporaire dossier;
    const QString fichier = dossier.fichier(QStringLiteral("table.bin"));
    ds.SaveToFile(fichier);

    TMemDataSet lu;
    // The receiving dataset has no fields; the file supplies them, sizes and types included.
    lu.LoadFromFile(fichier);
    ASSERT_EQ(lu.FieldCount(), ds.FieldCount());
    EXPECT_EQ(lu.FieldByName(QStringLiteral("CODE"))->Size(), 10);
    EXPECT_EQ(lu.FieldByName(QStringLiteral("ID"))->DataType(), ftAutoInc);
    ASSERT_EQ(lu.RecordCount(), 3);
    // Both datasets advance together. Nulls are compared apart from the text, because a text alone
    // does not say whether the field was null.
    for (ds.First(), lu.First(); !ds.Eof(); ds.Next(), lu.Next()) {
        for (int k = 0; k < ds.FieldCount(); ++k) {
            EXPECT_EQ(lu.Fields(k)->IsNull(), ds.Fields(k)->IsNull()) << k;
            EXPECT_EQ(lu.Fields(k)->AsString(), ds.Fields(k)->AsString()) << k;
        }
    }
    EXPECT_EQ(lu.AutoIncMax(), 40);
    lu.Append();
    lu.Post();
    EXPECT_EQ(lu.FieldByName(QStringLiteral("ID"))->AsInteger(), 41);

    // Damaged streams are refused.
    QByteArray octets = test::lireFichier(fichier);
    QByteArray versionFuture = octets;
    // The version is a little-endian 16-bit number right after the 8-byte signature, so byte 8 is
    // its low byte: the stream now claims version 9.
    versionFuture[8] = 9;
    for (const QByteArray& mauvais :
         {octets.left(octets.size() - 3), QByteArray("PASUNFLUX"), versionFuture}) {
        // Three refusals are checked: a stream three bytes short, a wrong signature and an unknown
        // version. A fresh dataset is used for each, so no attempt influences the next.
        QBuffer b;
        b.setData(mauvais);
        b.open(QIODevice::ReadOnly);
        TMemDataSet x;
        EXPECT_THROW(x.LoadFromStream(b), EDatabaseError);
    }
}

// The stream keeps the index definitions; a version-1 stream (without them) still loads.
TEST(MemDataSetFlux, DefinitionsDIndex) {
    TMemDataSet source;
    source.CreerChamp(QStringLiteral("RUB_CODE"), ftInteger);
    source.CreerChamp(QStringLiteral("LR_ORDRE"), ftInteger);
    source.CreerChamp(QStringLiteral("LIB"), ftString, 20);
    source.AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("RUB_CODE;LR_ORDRE"), ixPrimary | ixUnique);
    // The last argument names the descending fields: LIB goes down, ignoring case, and RUB_CODE
    // goes up.
    source.AddIndex(QStringLiteral("PAR_LIB"), QStringLiteral("LIB;RUB_CODE"), ixCaseInsensitive,
                    QStringLiteral("LIB"));
    source.Open();
    source.AppendRecord({100, 2, QStringLiteral("b")});
    source.AppendRecord({100, 1, QStringLiteral("C")});
    source.AppendRecord({50, 1, QStringLiteral("a")});
    QBuffer flux;
    flux.open(QIODevice::ReadWrite);
    source.SaveToStream(flux);

    // Into a dataset that already defines one of the indexes: its own definition stays.
    TMemDataSet lu;
    lu.CreerChamp(QStringLiteral("RUB_CODE"), ftInteger);
    lu.CreerChamp(QStringLiteral("LR_ORDRE"), ftInteger);
    lu.CreerChamp(QStringLiteral("LIB"), ftString, 20);
    // Same name as the stream's PAR_LIB except for case, but with other fields, so the checks can
    // tell which definition was kept.
    lu.AddIndex(QStringLiteral("par_lib"), QStringLiteral("LIB"));
    // Writing left the position at the end of the buffer; each load must start again from 0.
    flux.seek(0);
    lu.LoadFromStream(flux);
    // One index defined here plus PrimaryKey from the stream; PAR_LIB is not added a second time.
    ASSERT_EQ(lu.IndexDefs.size(), 2u);
    EXPECT_EQ(lu.IndexDefs[0].Fields, QStringLiteral("LIB"));
    EXPECT_EQ(lu.IndexDefs[1].Name, QStringLiteral("PrimaryKey"));
    EXPECT_EQ(lu.IndexDefs[1].Options, ixPrimary | ixUnique);

    // Into an empty dataset: structure and indexes from the stream.
    TMemDataSet vide;
    flux.seek(0);
    vide.LoadFromStream(flux);
    ASSERT_EQ(vide.IndexDefs.size(), 2u);
    const TIndexDef& parLib = vide.IndexDefs[1];
    EXPECT_EQ(parLib.Fields, QStringLiteral("LIB;RUB_CODE"));
    EXPECT_EQ(parLib.Options, ixCaseInsensitive);
    EXPECT_EQ(parLib.DescFields, QStringLiteral("LIB"));
    // Switches the index, then lists LIB in the new order. The index stays selected afterwards,
    // and the FindKey below relies on that.
    auto ordre = [&vide](const char* index) {
        vide.SetIndexName(QString::fromLatin1(index));
        QStringList l;
        for (vide.First(); !vide.Eof(); vide.Next())
            l << vide.FieldByName(QStringLiteral("LIB"))->AsString();
        return l;
    };
    // Keys in ascending order are (50,1), (100,1) and (100,2), which gives a, C, b.
    EXPECT_EQ(ordre("PrimaryKey"),
              (QStringList{QStringLiteral("a"), QStringLiteral("C"), QStringLiteral("b")}));
    EXPECT_TRUE(vide.FindKey({100, 2}));
    // The key (50,1) is already taken: the unique option read from the stream is enforced, not
    // just listed. The next check shows that the refused row was not kept.
    EXPECT_THROW(vide.AppendRecord({50, 1, QStringLiteral("doublon")}), EDatabaseError);
    // Descending without regard to case. With case taken into account the order would be b, a, C.
    EXPECT_EQ(ordre("PAR_LIB"), (QStringList{QStringLiteral("C"), QStringLiteral("b"), QStringLiteral("a")}));

    // Version 1: one integer field, one row.
    QByteArray v1("OMBMEMDS", 8);
    {
        QDataStream out(&v1, QIODevice::Append);
        // QDataStream writes big-endian by default, whereas this format is little-endian.
        out.setByteOrder(QDataStream::LittleEndian);
        out << quint16(1) << quint16(0) << qint64(0) << quint32(1) << quint32(1);
        // Writes the bare letter; the stream operator for a C string would add a length and a
        // terminator.
        out.writeRawData("A", 1);
        out << quint8(ftInteger) << qint32(0) << quint8(0) << quint32(1) << quint8(0) << qint64(7);
    }
    QBuffer ancien(&v1);
    ancien.open(QIODevice::ReadOnly);
    TMemDataSet version1;
    version1.LoadFromStream(ancien);
    EXPECT_TRUE(version1.IndexDefs.empty());
    ASSERT_EQ(version1.RecordCount(), 1);
    EXPECT_EQ(version1.FieldByName(QStringLiteral("A"))->AsInteger(), 7);
}

// The flags decide what a load does: cpStructure rebuilds the fields, cpProprietes brings their
// labels and visibility, cpAjout keeps the existing rows, and 0 replaces the rows only.
TEST_F(MemDataSet, CopieDUnAutreDataSet) {
    code->SetDisplayLabel(QStringLiteral("Code"));
    note->Visible = false;
    ajouter(QStringLiteral("A"), 1);
    ajouter(QStringLiteral("B"), 2);
    ajouter(QStringLiteral("C"), 3);
    ds.SetFilter(QStringLiteral("NUM >= 2"));
    ds.SetFiltered(true);

    TMemDataSet copie;
    copie.LoadFromDataSet(&ds, cpStructure | cpProprietes);
    EXPECT_EQ(copie.RecordCount(), 2); // the source's view
    EXPECT_EQ(copie.FieldByName(QStringLiteral("CODE"))->DisplayLabel(), QStringLiteral("Code"));
    EXPECT_FALSE(copie.FieldByName(QStringLiteral("NOTE"))->Visible);
    copie.LoadFromDataSet(&ds, cpAjout);
    // The two rows of the first load plus the same two again.
    EXPECT_EQ(copie.RecordCount(), 4);
    copie.LoadFromDataSet(&ds, 0);
    EXPECT_EQ(copie.RecordCount(), 2);
    copie.Last();
    EXPECT_EQ(copie.FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("C"));
}

TEST_F(MemDataSet, DisableControlsSuspendLesSignaux) {
    int donnees = 0, enreg = 0;
    QObject::connect(&ds, &TMemDataSet::donneesChangees, [&] { ++donnees; });
    QObject::connect(&ds, &TMemDataSet::enregistrementChange, [&] { ++enreg; });
    // Two calls on purpose: the suspension is counted, and the first EnableControls must not yet
    // release the signals.
    ds.DisableControls();
    ds.DisableControls();
    for (int k = 0; k < 10; ++k)
        ajouter(QStringLiteral("X%1").arg(k), k);
    ds.EnableControls();
    EXPECT_EQ(donnees + enreg, 0);
    ds.EnableControls();
    // The ten appended rows are reported by one general change signal, with no separate signal for
    // the current record.
    EXPECT_EQ(donnees, 1);
    EXPECT_EQ(enreg, 0);
}

// On-demand loading: the hook fills a record the first time it is read.
class TableALaDemande : public TMemDataSet {
public:
    // Slots in the order the hook was called, so a repeated load would appear as a second entry.
    QList<quint32> charges;

protected:
    // Writes straight into the record named by the bookmark, without Edit or Post, so that a
    // simple read can fill it. The slot number in the text shows which record was loaded.
    void ChargerEnregistrement(TBookmark b, bool) override {
        charges << b.slot;
        TValeurChamp v;
        v.nul = false;
        v.s = QStringLiteral("chargé %1").arg(b.slot);
        EcrireValeurEnregistrement(b, FieldByName(QStringLiteral("LIB")), v);
    }
};

TEST(MemDataSetChargement, LeCrochetRemplitLesEnregistrementsLus) {
    TableALaDemande t;
    t.CreerChamp(QStringLiteral("CLE"), ftInteger);
    TField* lib = t.CreerChamp(QStringLiteral("LIB"), ftString, 30);
    t.Open();
    // Rows appended while this is on are marked as still to be loaded. It is switched off before
    // reading, and those rows keep their mark; appending them does not call the hook.
    t.ChargementALaDemande = true;
    for (int k = 0; k < 3; ++k)
        t.AppendRecord({k});
    t.ChargementALaDemande = false;
    EXPECT_TRUE(t.charges.isEmpty());
    // Position 2 is slot 1, since slots count from 0. The first read loads the record, the second
    // finds it loaded, so the hook is called once.
    t.SetRecNo(2);
    EXPECT_EQ(lib->AsString(), QStringLiteral("chargé 1"));
    EXPECT_EQ(lib->AsString(), QStringLiteral("chargé 1"));
    EXPECT_EQ(t.charges, QList<quint32>{1});
    EXPECT_TRUE(t.EstCharge(t.GetBookmark()));
    EXPECT_FALSE(t.EstCharge(t.BookmarkALaPosition(3)));
}

// The null test, a boolean and an amount read the stored record while browsing (a record not yet
// loaded is loaded first), the edit buffer while editing, and nothing without a record.
TEST(MemDataSetChargement, NulBooleenEtMontantSelonLEtat) {
    TableALaDemande t;
    t.CreerChamp(QStringLiteral("CLE"), ftInteger);
    TField* lib = t.CreerChamp(QStringLiteral("LIB"), ftString, 30);
    TField* actif = t.CreerChamp(QStringLiteral("ACTIF"), ftBoolean);
    TField* montant = t.CreerChamp(QStringLiteral("MT"), ftCurrency);
    t.Open();
    // Reads the three fields together, so the same check can be repeated in each state.
    auto lus = [&] {
        return std::tuple{lib->IsNull(), actif->AsBoolean(), montant->AsCurrency().dixMilliemes()};
    };
    // The dataset is open but has no row: the getters return null, false and 0 and do not throw.
    EXPECT_EQ(lus(), std::tuple(true, false, 0));
    t.ChargementALaDemande = true;
    // LIB is given as null, so a text found there later can only come from the hook. 12.5 is
    // stored as 125000 ten-thousandths.
    t.AppendRecord({1, QVariant(), true, 12.5});
    t.ChargementALaDemande = false;
    t.First();
    EXPECT_EQ(lus(), std::tuple(false, true, 125000)); // LIB filled by the loading hook
    t.Edit();
    lib->Clear();
    actif->SetAsBoolean(false);
    montant->Clear();
    // The stored record still holds the text, true and 125000; these values show that the reads go
    // to the edit buffer. Cancel then brings the stored ones back.
    EXPECT_EQ(lus(), std::tuple(true, false, 0));
    t.Cancel();
    EXPECT_EQ(lus(), std::tuple(false, true, 125000));
}

// The synchronisation runs both ways: moving in the dataset moves the view's current row, and
// choosing a cell in the view moves the dataset.
TEST_F(MemDataSet, ModeleQtSuitLeDataSetDansUneVue) {
    code->SetDisplayLabel(QStringLiteral("Code"));
    // A hidden field gets no column, hence the FieldCount minus 1 below. Label and visibility are
    // set before the model is built.
    note->Visible = false;
    ajouter(QStringLiteral("A"), 1);
    ajouter(QStringLiteral("B"), 2);
    ajouter(QStringLiteral("C"), 3);

    TModeleDataSet modele(&ds);
    QTableView vue;
    modele.AttacherVue(&vue);
    vue.resize(400, 200);
    vue.show();
    EXPECT_EQ(modele.rowCount(), 3);
    EXPECT_EQ(modele.columnCount(), ds.FieldCount() - 1);
    EXPECT_EQ(modele.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Code"));
    EXPECT_EQ(modele.index(1, 1).data().toString(), QStringLiteral("B"));
    EXPECT_EQ(vue.currentIndex().row(), 2); // after the appends, on C

    ds.First();
    EXPECT_EQ(vue.currentIndex().row(), 0);
    // View rows count from 0 and RecNo from 1, so row 1 becomes record 2.
    vue.setCurrentIndex(modele.index(1, 1));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(code->AsString(), QStringLiteral("B"));

    ds.Edit();
    code->SetAsString(QStringLiteral("B2"));
    EXPECT_EQ(modele.index(1, 1).data().toString(), QStringLiteral("B2")); // pending edit shown
    ds.Post();
    ajouter(QStringLiteral("D"), 4);
    EXPECT_EQ(modele.rowCount(), 4);
    EXPECT_EQ(vue.currentIndex().row(), 3);
    // NUM is 1 and 2 for A and B2, 3 and 4 for C and D: two rows remain.
    ds.SetFilter(QStringLiteral("NUM < 3"));
    ds.SetFiltered(true);
    EXPECT_EQ(modele.rowCount(), 2);
    ds.Close();
    EXPECT_EQ(modele.rowCount(), 0);
}

} // namespace

namespace {

// An engine fills the dataset from BeforeOpen: structure and rows before AfterOpen.
TEST(MemDataSetOuverture, BeforeOpenPeutRemplirLeDataSet) {
    TMemDataSet ds;
    // Stays at -1 if AfterOpen is not called, which a count of 0 could not show.
    int lignesVuesParAfterOpen = -1;
    ds.BeforeOpen = [](TMemDataSet* d) {
        d->FieldDefs = {{QStringLiteral("CODE"), ftString, 5, false},
                        {QStringLiteral("N"), ftInteger, 0, false}};
        // Opens the same dataset from inside its own BeforeOpen. The handler is not entered again,
        // otherwise it would recurse without end; the outer Open then keeps the rows added here.
        d->Open();
        d->AppendRecord({QStringLiteral("a"), 1});
        d->AppendRecord({QStringLiteral("b"), 2});
    };
    ds.AfterOpen = [&](TMemDataSet* d) { lignesVuesParAfterOpen = d->RecordCount(); };
    ds.Open();
    EXPECT_EQ(lignesVuesParAfterOpen, 2);
    // The last append left the cursor on the second row; the outer Open brings it back to the
    // first.
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.ChampsParDefaut());
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0); // fields made by the open go with the close
}

} // namespace
