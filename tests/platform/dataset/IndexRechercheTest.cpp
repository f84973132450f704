/*
 * Checks index order, searches by key, master/detail links and locking on an in-memory dataset.
 * Most rows carry a rank that is not part of the index, so a test can tell which of several
 * records with equal keys was reached. Expected results come from literal lists, from a std::map
 * kept in step with the dataset, or from Locate used as a second way to search. Random sequences
 * have fixed seeds, so a failure can be replayed. Indexes are filled by adding records after they
 * are defined, so their upkeep is tested along with their use.
 */
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QThread>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>

namespace {

// Gives each test a new, open and empty dataset with three fields. No index is built on RANG,
// which serves to identify records.
class Index : public ::testing::Test {
protected:
    void SetUp() override {
        nom = ds.CreerChamp(QStringLiteral("NOM"), ftString, 20);
        cle = ds.CreerChamp(QStringLiteral("CLE"), ftLargeint);
        rang = ds.CreerChamp(QStringLiteral("RANG"), ftInteger);
        ds.Open();
    }
    // Values follow the order in which SetUp creates the fields.
    void ajouter(const QString& n, qint64 c, int r) { ds.AppendRecord({n, qlonglong(c), r}); }
    // Lists the ranks in the order of the active index. The walk ends with the cursor at Eof, so a
    // caller that needs a current record must position it again.
    QList<int> rangs() {
        QList<int> l;
        for (ds.First(); !ds.Eof(); ds.Next())
            l << rang->AsInteger();
        return l;
    }

    TMemDataSet ds;
    // These fields read and write whichever record of ds is current, so their values change with
    // each move of the cursor.
    TField *nom, *cle, *rang;
};

TEST_F(Index, ClesEgalesGardentLOrdreDInsertion) {
    // Both indexes exist before the first row, so each append has to put its key in the right
    // place in both.
    ds.AddIndex(QStringLiteral("PAR_CLE"), QStringLiteral("CLE"));
    ds.AddIndex(QStringLiteral("PAR_NOM_DESC"), QStringLiteral("NOM"), ixDescending);
    ds.SetIndexName(QStringLiteral("PAR_CLE"));
    ajouter(QStringLiteral("b"), 2, 0);
    ajouter(QStringLiteral("a"), 1, 1);
    ajouter(QStringLiteral("b"), 2, 2);
    ajouter(QStringLiteral("a"), 1, 3);
    ajouter(QStringLiteral("c"), 1, 4);
    // Key 1 is held by ranks 1, 3 and 4, key 2 by ranks 0 and 2.
    EXPECT_EQ(rangs(), (QList<int>{1, 3, 4, 0, 2}));
    // Descending keys, equal keys still in insertion order.
    ds.SetIndexName(QStringLiteral("PAR_NOM_DESC"));
    // Reading an ascending index backwards would not do: it would give 2 before 0 for the name b.
    EXPECT_EQ(rangs(), (QList<int>{4, 0, 2, 1, 3}));
    // Among equal keys the first in index order is found, in a descending index as well.
    EXPECT_TRUE(ds.FindKey({QStringLiteral("b")}));
    EXPECT_EQ(rang->AsInteger(), 0);
    // An empty name drops the index and brings back insertion order.
    ds.SetIndexName(QString());
    EXPECT_EQ(rangs(), (QList<int>{0, 1, 2, 3, 4}));
}

// Random appends, edits and deletes: the index order always equals a stable sort of the rows.
TEST_F(Index, IndexSuitLesAjoutsModificationsEtSuppressions) {
    ds.AddIndex(QStringLiteral("PAR_CLE"), QStringLiteral("CLE"));
    ds.AddIndex(QStringLiteral("NOM_CLE"), QStringLiteral("NOM;CLE"), ixCaseInsensitive);
    std::mt19937 g(3);
    std::map<int, std::pair<QString, qint64>> reference; // rank -> values, rank = insertion order
    int prochain = 0;
    for (int tour = 0; tour < 1000; ++tour) {
        // 0 to 4 append, 5 to 7 edit, 8 and 9 delete; an empty model forces an append.
        const int action = int(g() % 10);
        if (reference.empty() || action < 5) {
            // Four spellings make only two names once case is ignored, so NOM_CLE gets many equal
            // keys.
            const QString n = QString(QChar(u"aAbB"[g() % 4]));
            const qint64 c = qint64(g() % 20) - 10;
            // Half of the turns append with no index active: an index must be kept up to date even
            // when it is not the one in use.
            ds.SetIndexName(tour % 2 ? QStringLiteral("PAR_CLE") : QString());
            ajouter(n, c, prochain);
            reference[prochain++] = {n, c};
        } else {
            auto it = reference.begin();
            std::advance(it, g() % reference.size());
            ds.SetIndexName(QString());
            // Ranks are not reused, so this reaches exactly one record.
            ASSERT_TRUE(ds.Locate(QStringLiteral("RANG"), it->first));
            if (action < 8) {
                ds.Edit();
                // Only the key changes. The rank stays, and with it the record's place among equal
                // keys.
                it->second.second = qint64(g() % 20) - 10;
                cle->SetAsLargeInt(it->second.second);
                ds.Post();
            } else {
                ds.Delete();
                reference.erase(it);
            }
        }
        if (tour % 20 != 0)
            continue;
        // The rank is part of the sort key here, so a plain sort already puts equal keys in
        // insertion order.
        std::vector<std::pair<std::pair<qint64, int>, int>> parCle;
        std::vector<std::pair<std::pair<QString, qint64>, int>> parNom;
        for (const auto& [r, v] : reference) {
            parCle.push_back({{v.second, r}, r});
            parNom.push_back({{v.first.toLower(), v.second}, r});
        }
        std::sort(parCle.begin(), parCle.end());
        // Here the rank is left out of the comparison. The map is walked by rising rank and the
        // sort is stable, so ties keep insertion order.
        std::stable_sort(parNom.begin(), parNom.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<int> attenduCle, attenduNom;
        for (const auto& p : parCle)
            attenduCle << p.second;
        for (const auto& p : parNom)
            attenduNom << p.second;
        ds.SetIndexName(QStringLiteral("PAR_CLE"));
        ASSERT_EQ(rangs(), attenduCle) << tour;
        ds.SetIndexName(QStringLiteral("NOM_CLE"));
        ASSERT_EQ(rangs(), attenduNom) << tour;
        // FindKey finds the first record of each key in index order, and nothing for a gone key.
        ds.SetIndexName(QStringLiteral("PAR_CLE"));
        // emplace ignores a key already present, so each key keeps the first rank of the sorted
        // list.
        std::map<qint64, int> premiers;
        for (const auto& p : parCle)
            premiers.emplace(p.first.first, p.second);
        // Covers the whole range of keys drawn above, -10 to 9, including those that no record
        // holds at this point.
        for (qint64 c = -10; c < 10; ++c) {
            const auto it = premiers.find(c);
            ASSERT_EQ(ds.FindKey({qlonglong(c)}), it != premiers.end()) << tour << " " << c;
            if (it != premiers.end()) {
                ASSERT_EQ(rang->AsInteger(), it->second) << tour << " " << c;
            }
        }
    }
}

TEST_F(Index, OptionsEtDefinitions) {
    // Defined before opening.
    TMemDataSet t;
    t.CreerChamp(QStringLiteral("CODE"), ftString, 10);
    t.CreerChamp(QStringLiteral("N"), ftInteger);
    // An index may be declared and chosen before Open; it is active once the dataset is open.
    t.IndexDefs.push_back(
        {QStringLiteral("PrimaryKey"), QStringLiteral("CODE"), ixPrimary | ixUnique | ixCaseInsensitive, {}});
    t.SetIndexName(QStringLiteral("PrimaryKey"));
    t.Open();
    EXPECT_EQ(t.IndexFieldNames(), QStringLiteral("CODE"));
    t.AppendRecord({QStringLiteral("abc"), 1});
    // The refused row must leave nothing behind, hence the count that follows.
    EXPECT_THROW(t.AppendRecord({QStringLiteral("ABC"), 2}), EDatabaseError); // unique, any case
    EXPECT_EQ(t.RecordCount(), 1);
    t.AppendRecord({QStringLiteral("abd"), 2});
    t.First();
    t.Edit();
    // The uniqueness check must not take the record's own key for a duplicate.
    t.FieldByName(QStringLiteral("N"))->SetAsInteger(5); // editing the same key is no violation
    t.Post();
    // An index name can be used only once, even with other fields.
    EXPECT_THROW(t.AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("N")), EDatabaseError);
    EXPECT_THROW(t.SetIndexName(QStringLiteral("INCONNU")), EDatabaseError);

    // Added after opening on duplicate data: refused.
    ajouter(QStringLiteral("x"), 1, 1);
    ajouter(QStringLiteral("y"), 1, 2);
    // Both rows hold key 1, so a unique index cannot be built on them.
    EXPECT_THROW(ds.AddIndex(QStringLiteral("U"), QStringLiteral("CLE"), ixUnique), EDatabaseError);
    // IndexFieldNames makes its own index; changing index keeps the current record.
    ds.Last();
    ds.SetIndexFieldNames(QStringLiteral("NOM"));
    EXPECT_EQ(nom->AsString(), QStringLiteral("y"));
    EXPECT_EQ(ds.RecNo(), 2);
    // An index made from field names does not show up under a name.
    EXPECT_TRUE(ds.IndexName().isEmpty());
}

TEST_F(Index, FindKeyFindNearestLocateLookup) {
    ds.AddIndex(QStringLiteral("NOM_CLE"), QStringLiteral("NOM;CLE"));
    ds.SetIndexName(QStringLiteral("NOM_CLE"));
    // In index order the ranks are 2 (Dupont, 1), 0 (Dupont, 2), 1 (Durand, 1) and 3 (Martin, 5);
    // the searches below rely on it.
    ajouter(QStringLiteral("Dupont"), 2, 0);
    ajouter(QStringLiteral("Durand"), 1, 1);
    ajouter(QStringLiteral("Dupont"), 1, 2);
    ajouter(QStringLiteral("Martin"), 5, 3);

    EXPECT_TRUE(ds.FindKey({QStringLiteral("Dupont"), 2}));
    EXPECT_EQ(rang->AsInteger(), 0);
    // The first field alone is compared, so the Dupont with the lowest CLE is found: rank 2, not
    // rank 0 which was added first.
    EXPECT_TRUE(ds.FindKey({QStringLiteral("Dupont")})); // fewer values than fields
    EXPECT_EQ(rang->AsInteger(), 2);
    EXPECT_FALSE(ds.FindKey({QStringLiteral("dupont")}));
    EXPECT_EQ(rang->AsInteger(), 2); // a miss does not move
    // Fewer values than index fields are accepted, more are refused.
    EXPECT_THROW(ds.FindKey({QStringLiteral("a"), 1, 2}), EDatabaseError);

    // No name equals "Dur", so the cursor goes to the first key after it, Durand.
    EXPECT_TRUE(ds.FindNearest({QStringLiteral("Dur")}));
    EXPECT_EQ(rang->AsInteger(), 1);
    // With no key at or after the one sought, the result is false and the cursor stays on the last
    // record with Eof set.
    EXPECT_FALSE(ds.FindNearest({QStringLiteral("Zorro")}));
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(rang->AsInteger(), 3);

    EXPECT_TRUE(ds.Locate(QStringLiteral("NOM"), QStringLiteral("durand"), loCaseInsensitive));
    EXPECT_EQ(rang->AsInteger(), 1);
    EXPECT_FALSE(ds.Locate(QStringLiteral("NOM"), QStringLiteral("durand"), 0));
    EXPECT_TRUE(ds.Locate(QStringLiteral("NOM"), QStringLiteral("Mar"), loPartialKey));
    EXPECT_EQ(rang->AsInteger(), 3);
    // The start of the text is enough for NOM, while CLE = 1 tells the two Duponts apart.
    EXPECT_TRUE(ds.Locate(QStringLiteral("NOM;CLE"), QVariantList{QStringLiteral("DUP"), 1},
                          loPartialKey | loCaseInsensitive));
    EXPECT_EQ(rang->AsInteger(), 2);
    EXPECT_TRUE(ds.Locate(QStringLiteral("CLE"), QStringLiteral("5"))); // text converted to the field's type

    ds.First();
    // A single result field gives its value directly; several give a list, in the order asked for.
    EXPECT_EQ(ds.Lookup(QStringLiteral("NOM;CLE"), QVariantList{QStringLiteral("Durand"), 1},
                        QStringLiteral("RANG")),
              QVariant(1));
    EXPECT_EQ(ds.Lookup(QStringLiteral("RANG"), 3, QStringLiteral("NOM;CLE")),
              QVariant(QVariantList{QStringLiteral("Martin"), qlonglong(5)}));
    // A search without result gives an invalid QVariant.
    EXPECT_FALSE(ds.Lookup(QStringLiteral("RANG"), 9, QStringLiteral("NOM")).isValid());
    EXPECT_EQ(ds.RecNo(), 1); // Lookup does not move

    // Searches stay within a filtered view.
    ds.SetFilter(QStringLiteral("RANG <> 2"));
    ds.SetFiltered(true);
    EXPECT_TRUE(ds.FindKey({QStringLiteral("Dupont")}));
    EXPECT_EQ(rang->AsInteger(), 0);
    EXPECT_FALSE(ds.Locate(QStringLiteral("RANG"), 2));
}

TEST_F(Index, FindKeySurIndexEntier) {
    ds.AddIndex(QStringLiteral("PAR_CLE"), QStringLiteral("CLE"));
    ds.SetIndexName(QStringLiteral("PAR_CLE"));
    // 7k ends in 3 when k ends in 9, so key 3 is held by ranks 9, 19, 29, 39 and 49.
    for (int k = 0; k < 50; ++k)
        ajouter(QStringLiteral("n"), (k * 7) % 10, k);
    // CLE is left unset, so this record has a null key.
    ds.Append();
    nom->SetAsString(QStringLiteral("sans clé"));
    ds.Post();
    ASSERT_TRUE(ds.FindKey({qlonglong(3)}));
    EXPECT_EQ(rang->AsInteger(), 9);
    // Next must go on from the record found, to the next one with the same key.
    ds.Next(); // the position is known again after a search by key
    EXPECT_EQ(cle->AsLargeInt(), 3);
    EXPECT_EQ(rang->AsInteger(), 19);
    ds.FindKey({qlonglong(3)});
    ds.Delete(); // the key now leads to the next record holding it
    ASSERT_TRUE(ds.FindKey({qlonglong(3)}));
    EXPECT_EQ(rang->AsInteger(), 19);
    // Rank 19 goes from key 3 to key 100: the old key must now lead to rank 29 and the new one to
    // rank 19.
    ds.Edit();
    cle->SetAsLargeInt(100);
    ds.Post();
    ASSERT_TRUE(ds.FindKey({qlonglong(3)}));
    EXPECT_EQ(rang->AsInteger(), 29);
    ASSERT_TRUE(ds.FindKey({qlonglong(100)}));
    EXPECT_EQ(rang->AsInteger(), 19);
    EXPECT_FALSE(ds.FindKey({qlonglong(11)}));
    // Nulls sort before every number, and a null can be searched for like any other key.
    ASSERT_TRUE(ds.FindKey({QVariant()})); // the record without key, first of the index
    EXPECT_EQ(nom->AsString(), QStringLiteral("sans clé"));
    ds.EmptyTable();
    // Key 100 was found just before, so a position remembered from that search would show here.
    EXPECT_FALSE(ds.FindKey({qlonglong(100)}));
}

// A search by integer key gives the first record of the key in the view: past the records a filter
// hides, and after a pending insert is posted.
TEST_F(Index, FindKeyEntierDansLaVue) {
    ds.AddIndex(QStringLiteral("PAR_CLE"), QStringLiteral("CLE"));
    ds.SetIndexName(QStringLiteral("PAR_CLE"));
    // Keys run 0, 1, 2, 0, 1, 2, so key 1 is held by ranks 1 and 4.
    for (int k = 0; k < 6; ++k)
        ajouter(QStringLiteral("n"), k % 3, k);
    // Hides the record that a search for key 1 would otherwise reach first.
    ds.OnFilterRecord = [&](TMemDataSet*, bool& accepte) { accepte = rang->AsInteger() != 1; };
    ds.SetFiltered(true);
    ASSERT_TRUE(ds.FindKey({qlonglong(1)}));
    EXPECT_EQ(rang->AsInteger(), 4);
    // Turning the filter off must bring rank 1 back as the answer, even though rank 4 has just
    // been found for this key.
    ds.SetFiltered(false);
    ASSERT_TRUE(ds.FindKey({qlonglong(1)}));
    EXPECT_EQ(rang->AsInteger(), 1);
    ds.Append();
    cle->SetAsLargeInt(7);
    rang->SetAsInteger(6);
    // The search posts the pending insert before looking, so the new record can be found and the
    // dataset is back in browse state.
    ASSERT_TRUE(ds.FindKey({qlonglong(7)}));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(rang->AsInteger(), 6);
}

// Many distinct keys added and removed: every key present is found, every removed one is not.
TEST_F(Index, FindKeyApresSuppressionsNombreuses) {
    ds.AddIndex(QStringLiteral("PAR_CLE"), QStringLiteral("CLE"), ixUnique);
    ds.SetIndexName(QStringLiteral("PAR_CLE"));
    std::mt19937_64 g(11);
    std::vector<qint64> cles;
    // Controls stay disabled for the mass of changes and must be enabled again once for this call.
    ds.DisableControls();
    for (int k = 0; k < 3000; ++k) {
        // k stays below 7919, so it is the remainder of the key divided by 7919; two different k
        // cannot give the same key.
        cles.push_back(qint64(g() % 100000) * 7919 + k); // distinct
        ajouter(QStringLiteral("n"), cles.back(), k);
    }
    std::vector<bool> presente(cles.size(), true);
    for (int k = 0; k < 2000; ++k) {
        // The same position can be drawn twice, hence the test that skips keys already removed.
        const size_t i = g() % cles.size();
        if (!presente[i])
            continue;
        ASSERT_TRUE(ds.FindKey({qlonglong(cles[i])}));
        ds.Delete();
        presente[i] = false;
    }
    ds.EnableControls();
    for (size_t i = 0; i < cles.size(); ++i) {
        ASSERT_EQ(ds.FindKey({qlonglong(cles[i])}), bool(presente[i])) << i;
        if (presente[i]) {
            // The rank was set to the position in cles, so it proves that the right record was
            // found, not just some record.
            ASSERT_EQ(rang->AsInteger(), int(i));
        }
    }
}

// Exact searches on all the fields of a unique index go through a hash of whole keys once the
// dataset has been searched enough (at once for a few rows): it must find exactly the record the
// binary search finds (Locate on the index's fields), under each index's comparison.
TEST(IndexUnique, RechercheExacteCommeLaRechercheDichotomique) {
    TMemDataSet ds;
    ds.CreerChamp(QStringLiteral("CODE"), ftString, 10);
    ds.CreerChamp(QStringLiteral("NUM"), ftInteger);
    ds.CreerChamp(QStringLiteral("TAUX"), ftFloat);
    TField* rang = ds.CreerChamp(QStringLiteral("RANG"), ftInteger);
    ds.Open();
    // The first two indexes have the same fields and differ only in case, so one search can have
    // two answers.
    ds.AddIndex(QStringLiteral("SANS_CASSE"), QStringLiteral("CODE;NUM"), ixUnique | ixCaseInsensitive);
    ds.AddIndex(QStringLiteral("AVEC_CASSE"), QStringLiteral("CODE;NUM"), ixUnique);
    ds.AddIndex(QStringLiteral("PAR_TAUX"), QStringLiteral("CODE;TAUX"), ixUnique);
    const QVariant nul;
    // The place in this array is the rank. The rows come close to each other on purpose: a
    // trailing blank, an accent, a null against an empty text, or the same letters in another case
    // with another number.
    const QVariantList lignes[] = {
        {QStringLiteral("abc"), 1, nul},
        {QStringLiteral("ABD"), 1, nul},
        {QStringLiteral("abc "), 1, nul},
        {QStringLiteral("été"), 2, nul},
        {QStringLiteral("ete"), 2, nul},
        {QStringLiteral(""), 3, nul},
        {nul, 3, nul},
        {QStringLiteral("Ωmega"), 4, nul},
        {QStringLiteral("x"), nul, nul},
        {QStringLiteral("r"), 5, 0.0},
        {QStringLiteral("r"), 6, 2.5},
        {QStringLiteral("ABC"), 7, nul},
    };
    // The rank is added at the end of the list because RANG is the last field created.
    for (int k = 0; k < int(std::size(lignes)); ++k)
        ds.AppendRecord(lignes[k] + QVariantList{k});

    struct Cas {
        const char* index;
        QVariantList cle;
        std::optional<int> rang; // -1: none; nothing: as the binary search, whatever it finds
    };
    // Trailing blanks count: "aBc " finds rank 2, and with two blanks nothing is found. Null and
    // empty text are separate keys, ranks 6 and 5. Values are converted to the field's type, so
    // 1.0, a 64-bit 1 and the text "1" all find rank 0. Under PAR_TAUX, -0.0 and 0 both find the
    // row holding 0.0.
    const Cas cas[] = {
        {"SANS_CASSE", {QStringLiteral("ABC"), 1}, 0},
        {"SANS_CASSE", {QStringLiteral("aBc "), 1}, 2},
        {"SANS_CASSE", {QStringLiteral("abc  "), 1}, -1},
        {"SANS_CASSE", {QStringLiteral("ÉTÉ"), 2}, 3},
        {"SANS_CASSE", {QStringLiteral("ETE"), 2}, 4},
        {"SANS_CASSE", {QStringLiteral(""), 3}, 5},
        {"SANS_CASSE", {nul, 3}, 6},
        {"SANS_CASSE", {QStringLiteral("ωMEGA"), 4}, 7},
        {"SANS_CASSE", {QStringLiteral("X"), nul}, 8},
        {"SANS_CASSE", {QStringLiteral("x"), 0}, -1},
        {"SANS_CASSE", {QStringLiteral("abc"), 1.0}, 0},
        {"SANS_CASSE", {QStringLiteral("abc"), qlonglong(1)}, 0},
        {"SANS_CASSE", {QStringLiteral("abc"), QStringLiteral("1")}, 0},
        {"SANS_CASSE", {QStringLiteral("abc"), 7}, 11},
        {"SANS_CASSE", {QStringLiteral("abc"), 2}, -1},
        {"AVEC_CASSE", {QStringLiteral("ABC"), 1}, -1},
        {"AVEC_CASSE", {QStringLiteral("abc"), 1}, 0},
        {"AVEC_CASSE", {QStringLiteral("ABC"), 7}, 11},
        {"AVEC_CASSE", {QStringLiteral("été"), 2}, 3},
        {"AVEC_CASSE", {QStringLiteral("ÉTÉ"), 2}, -1},
        {"AVEC_CASSE", {QStringLiteral("Ωmega"), 4}, 7},
        {"AVEC_CASSE", {QStringLiteral("ωmega"), 4}, -1},
        {"AVEC_CASSE", {QStringLiteral(""), 3}, 5},
        {"AVEC_CASSE", {nul, 3}, 6},
        {"PAR_TAUX", {QStringLiteral("r"), -0.0}, 9},
        {"PAR_TAUX", {QStringLiteral("r"), 0}, 9},
        {"PAR_TAUX", {QStringLiteral("r"), 2.5}, 10},
        {"PAR_TAUX", {QStringLiteral("r"), 2.4}, -1},
        {"PAR_TAUX", {QStringLiteral("R"), 2.5}, -1},
        // NaN is equal to no number: it finds nothing.
        {"PAR_TAUX", {QStringLiteral("r"), std::nan("")}, -1},
    };
    for (int tour = 0; tour < 2; ++tour) // the second round on an index searched many times
        for (const Cas& c : cas) {
            const QString index = QString::fromLatin1(c.index);
            ds.SetIndexName(index);
            const QString champs = ds.IndexFieldNames();
            const TLocateOptions options = index == u"SANS_CASSE" ? loCaseInsensitive : 0;
            // Locate runs first and sets the expected answer. It needs the same case rule as the
            // index, or the two searches could rightly differ.
            const bool attendu = ds.Locate(champs, c.cle, options);
            const int rangAttendu = attendu ? rang->AsInteger() : -1;
            // Moves the cursor away from what Locate found, so a FindKey that reports success
            // without moving is noticed, unless the record sought is the last one.
            ds.Last();
            const bool trouve = ds.FindKey(c.cle);
            const QString quoi = index + u' ' + QVariant(c.cle).toStringList().join(u'|');
            ASSERT_EQ(trouve, attendu) << qPrintable(quoi);
            EXPECT_EQ(trouve ? rang->AsInteger() : -1, rangAttendu) << qPrintable(quoi);
            if (c.rang) {
                EXPECT_EQ(rangAttendu, *c.rang) << qPrintable(quoi);
            }
            if (trouve) {
                // The record number must also agree: FindKey has to leave the cursor at the same
                // place in the view as Locate does.
                const int recNo = ds.RecNo();
                ds.Locate(champs, c.cle, options);
                EXPECT_EQ(recNo, ds.RecNo()) << qPrintable(quoi);
            }
        }

    // Kept up to date: an added key is found, an edited one under its new value only, a deleted
    // or emptied one no more.
    ds.SetIndexName(QStringLiteral("SANS_CASSE"));
    ds.AppendRecord({QStringLiteral("Neuf"), 9, nul, 20});
    ASSERT_TRUE(ds.FindKey({QStringLiteral("NEUF"), 9}));
    EXPECT_EQ(rang->AsInteger(), 20);
    ASSERT_TRUE(ds.FindKey({QStringLiteral("abc"), 1}));
    ds.Edit();
    ds.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("abz"));
    ds.Post();
    EXPECT_FALSE(ds.FindKey({QStringLiteral("abc"), 1}));
    ASSERT_TRUE(ds.FindKey({QStringLiteral("ABZ"), 1}));
    EXPECT_EQ(rang->AsInteger(), 0);
    // This write goes through a bookmark, without Edit or Post, and changes NUM from 1 to 8. The
    // index must follow it all the same.
    ds.EcrireValeurEnregistrement(ds.GetBookmark(), ds.FieldByName(QStringLiteral("NUM")),
                                  TValeurChamp{false, 8, 0, {}, {}});
    EXPECT_FALSE(ds.FindKey({QStringLiteral("abz"), 1}));
    EXPECT_TRUE(ds.FindKey({QStringLiteral("abz"), 8}));
    ASSERT_TRUE(ds.FindKey({QStringLiteral("neuf"), 9}));
    ds.Delete();
    EXPECT_FALSE(ds.FindKey({QStringLiteral("neuf"), 9}));
    ds.AppendRecord({nul, nul, 1.0, 24}); // a key of nulls only, as a deleted record's fields
    ASSERT_TRUE(ds.FindKey({nul, nul}));
    EXPECT_EQ(rang->AsInteger(), 24);
    ds.Delete();
    EXPECT_FALSE(ds.FindKey({nul, nul}));
    ds.AppendRecord({QStringLiteral("neuf"), 9, nul, 21}); // the same key on another record
    ASSERT_TRUE(ds.FindKey({QStringLiteral("NEUF"), 9}));
    EXPECT_EQ(rang->AsInteger(), 21);
    // Differs from rank 21 only in case, so this index treats it as a duplicate.
    EXPECT_THROW(ds.AppendRecord({QStringLiteral("NEUF"), 9, nul, 22}), EDatabaseError);
    ds.EmptyTable();
    EXPECT_FALSE(ds.FindKey({QStringLiteral("neuf"), 9}));
    // Emptying must also free the keys: the same one is accepted again and leads to the new
    // record.
    ds.AppendRecord({QStringLiteral("neuf"), 9, nul, 23});
    ASSERT_TRUE(ds.FindKey({QStringLiteral("NEUF"), 9}));
    EXPECT_EQ(rang->AsInteger(), 23);
}

// Random additions, edits and deletions on a unique index without case, every key of the key
// space searched after each few steps: found on its record, or not found.
TEST(IndexUnique, RechercheExacteSuitLesChangements) {
    TMemDataSet ds;
    TField* nom = ds.CreerChamp(QStringLiteral("NOM"), ftString, 8);
    TField* cle = ds.CreerChamp(QStringLiteral("CLE"), ftInteger);
    TField* rang = ds.CreerChamp(QStringLiteral("RANG"), ftInteger);
    ds.Open();
    ds.AddIndex(QStringLiteral("PK"), QStringLiteral("NOM;CLE"), ixPrimary | ixUnique | ixCaseInsensitive);
    ds.SetIndexName(QStringLiteral("PK"));
    // Seven spellings make five names once case is ignored, since "b " and "b" stay apart. With 30
    // numbers that gives 150 possible keys, few enough for duplicates to be frequent.
    const QStringList noms = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b "),
                              QStringLiteral("b"), QStringLiteral("é"), QStringLiteral("É"),
                              QStringLiteral("cd")};
    std::map<std::pair<QString, int>, int> modele; // folded name and key -> rank
    std::mt19937 g(17);
    int prochain = 0;
    // Braces evaluate the two draws from left to right, so the sequence is the same with every
    // compiler.
    auto hasard = [&] { return std::pair{noms[int(g() % noms.size())], int(g() % 30)}; };
    auto poster = [&] { // false when refused for a duplicate key
        try {
            ds.Post();
            return true;
        } catch (const EDatabaseError&) {
            // After a refusal the record is still pending; Cancel drops it so that the next step
            // starts from browse state.
            ds.Cancel();
            return false;
        }
    };
    for (int tour = 0; tour < 1500; ++tour) {
        const int action = int(g() % 10);
        const auto [n, c] = hasard();
        const std::pair<QString, int> plie{n.toCaseFolded(), c};
        if (modele.empty() || action < 5) {
            ds.Append();
            nom->SetAsString(n);
            cle->SetAsInteger(c);
            rang->SetAsInteger(prochain);
            const bool refuse = !poster();
            // Checks both ways: a duplicate must be refused and a new key must be accepted.
            ASSERT_EQ(refuse, modele.count(plie) == 1) << tour;
            if (!refuse)
                modele[plie] = prochain++;
        } else {
            auto it = modele.begin();
            std::advance(it, g() % modele.size());
            // The model holds folded names, so searching in upper case also tests that case is
            // ignored.
            ASSERT_TRUE(ds.FindKey({it->first.first.toUpper(), it->first.second})) << tour;
            ASSERT_EQ(rang->AsInteger(), it->second) << tour;
            if (action < 8) {
                ds.Edit();
                nom->SetAsString(n);
                cle->SetAsInteger(c);
                const bool refuse = !poster();
                // An edit that keeps its own key, or only changes its case, is accepted; only a
                // key held by another record is refused.
                ASSERT_EQ(refuse, plie != it->first && modele.count(plie) == 1) << tour;
                if (!refuse) {
                    // The rank is copied before erase makes the iterator invalid. Erasing comes
                    // before the insertion because the two keys may be equal, and the entry would
                    // then be lost.
                    const int r = it->second;
                    modele.erase(it);
                    modele[plie] = r;
                }
            } else {
                ds.Delete();
                modele.erase(it);
            }
        }
        if (tour % 25 != 0)
            continue;
        // All seven spellings are searched, so both forms of a letter must lead to the same
        // record.
        for (const QString& n2 : noms)
            for (int c2 = 0; c2 < 30; ++c2) {
                const auto it = modele.find({n2.toCaseFolded(), c2});
                ASSERT_EQ(ds.FindKey({n2, c2}), it != modele.end())
                    << tour << " " << qPrintable(n2) << " " << c2;
                if (it != modele.end()) {
                    ASSERT_EQ(rang->AsInteger(), it->second) << tour;
                }
            }
    }
}

TEST(MaitreDetail, LeDetailSuitLEnregistrementDuMaitre) {
    // maitre is declared first and so destroyed last: the detail does not outlive its source.
    TMemDataSet maitre, detail;
    maitre.CreerChamp(QStringLiteral("DOS_CODE"), ftString, 10);
    maitre.Open();
    detail.CreerChamp(QStringLiteral("DOS_CODE"), ftString, 10);
    TField* ligne = detail.CreerChamp(QStringLiteral("LIGNE"), ftInteger);
    detail.IndexDefs.push_back({QStringLiteral("PK"), QStringLiteral("DOS_CODE;LIGNE"), ixPrimary, {}});
    detail.SetIndexName(QStringLiteral("PK"));
    detail.Open();
    for (const char* d : {"A", "B", "C"})
        maitre.AppendRecord({QString::fromLatin1(d)});
    // Odd lines go to A (1, 3, 5) and even ones to B (0, 2, 4); C has none.
    for (int k = 0; k < 6; ++k)
        detail.AppendRecord({k % 2 ? QStringLiteral("A") : QStringLiteral("B"), k});
    // No detail fields are given yet: the link works from the master field and the detail's active
    // index, which starts with DOS_CODE.
    detail.SetMasterFields(QStringLiteral("DOS_CODE"));
    detail.SetMasterSource(&maitre);

    maitre.First();
    EXPECT_EQ(detail.RecordCount(), 3);
    EXPECT_EQ(ligne->AsInteger(), 1);
    maitre.Next();
    EXPECT_EQ(detail.RecordCount(), 3);
    EXPECT_EQ(ligne->AsInteger(), 0);
    maitre.Next();
    EXPECT_TRUE(detail.IsEmpty());
    // A detail added while on C belongs to C.
    detail.AppendRecord({QStringLiteral("C"), 9});
    EXPECT_EQ(detail.RecordCount(), 1);
    // Suspended master: the detail stays until controls come back.
    maitre.DisableControls();
    // The master is now on A, but the detail still shows the single line of C.
    maitre.First();
    EXPECT_EQ(detail.RecordCount(), 1);
    maitre.EnableControls();
    EXPECT_EQ(detail.RecordCount(), 3);
    // Explicit detail fields, and detaching.
    detail.SetDetailFields(QStringLiteral("DOS_CODE"));
    EXPECT_EQ(detail.RecordCount(), 3);
    // Without a master the detail shows all its rows again: the six first ones and the one added
    // for C.
    detail.SetMasterSource(nullptr);
    EXPECT_EQ(detail.RecordCount(), 7);
}

// Two threads append to one dataset, each with its own range of numbers, and the rows are checked
// once both have ended.
TEST(Verrou, LockSerialiseLesFilsEtEstRecursif) {
    TMemDataSet ds;
    TField* n = ds.CreerChamp(QStringLiteral("N"), ftInteger);
    ds.CreerChamp(QStringLiteral("T"), ftString, 10);
    ds.Open();
    auto travail = [&](int debut) {
        for (int k = 0; k < 300; ++k) {
            // Held for the whole turn: the current record and the insert state are shared, so the
            // other thread must not come in between Append and Post.
            TVerrouDataSet verrou(ds);
            ds.Lock(); // recursive
            ds.Append();
            n->SetAsInteger(debut + k);
            ds.FieldByName(QStringLiteral("T"))->SetAsString(QString::number(debut + k));
            ds.Post();
            // Undoes only the inner Lock; the guard releases the outer one at the end of the turn.
            ds.Unlock();
        }
    };
    std::unique_ptr<QThread> a(QThread::create(travail, 0)), b(QThread::create(travail, 1000));
    a->start();
    b->start();
    // Both threads must end before the rows are read and before the QThread objects are destroyed,
    // as Qt aborts when a running one is deleted.
    a->wait();
    b->wait();
    EXPECT_EQ(ds.RecordCount(), 600);
    int somme = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // Both fields were written from the same number, so a difference would mean that the two
        // threads had mixed their values in one record.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("T"))->AsString(), n->AsString());
        // The remainder removes the offset of the second thread, so each thread adds 0 to 299,
        // that is 44,850, and the total is 89,700.
        somme += n->AsInteger() % 1000;
    }
    EXPECT_EQ(somme, 2 * (299 * 300 / 2));
}

} // namespace
