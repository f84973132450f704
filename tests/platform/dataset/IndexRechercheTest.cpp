#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>

namespace {

class Index : public ::testing::Test {
protected:
    void SetUp() override
    {
        nom = ds.CreerChamp(QStringLiteral("NOM"), ftString, 20);
        cle = ds.CreerChamp(QStringLiteral("CLE"), ftLargeint);
        rang = ds.CreerChamp(QStringLiteral("RANG"), ftInteger);
        ds.Open();
    }
    void ajouter(const QString& n, qint64 c, int r)
    {
        ds.AppendRecord({n, qlonglong(c), r});
    }
    QList<int> rangs()
    {
        QList<int> l;
        for (ds.First(); !ds.Eof(); ds.Next())
            l << rang->AsInteger();
        return l;
    }

    TMemDataSet ds;
    TField *nom, *cle, *rang;
};

TEST_F(Index, ClesEgalesGardentLOrdreDInsertion)
{
    ds.AddIndex(QStringLiteral("PAR_CLE"), QStringLiteral("CLE"));
    ds.AddIndex(QStringLiteral("PAR_NOM_DESC"), QStringLiteral("NOM"), ixDescending);
    ds.SetIndexName(QStringLiteral("PAR_CLE"));
    ajouter(QStringLiteral("b"), 2, 0);
    ajouter(QStringLiteral("a"), 1, 1);
    ajouter(QStringLiteral("b"), 2, 2);
    ajouter(QStringLiteral("a"), 1, 3);
    ajouter(QStringLiteral("c"), 1, 4);
    EXPECT_EQ(rangs(), (QList<int>{1, 3, 4, 0, 2}));
    // Descending keys, equal keys still in insertion order.
    ds.SetIndexName(QStringLiteral("PAR_NOM_DESC"));
    EXPECT_EQ(rangs(), (QList<int>{4, 0, 2, 1, 3}));
    EXPECT_TRUE(ds.FindKey({QStringLiteral("b")}));
    EXPECT_EQ(rang->AsInteger(), 0);
    ds.SetIndexName(QString());
    EXPECT_EQ(rangs(), (QList<int>{0, 1, 2, 3, 4}));
}

// Random appends, edits and deletes: the index order always equals a stable sort of the rows.
TEST_F(Index, IndexSuitLesAjoutsModificationsEtSuppressions)
{
    ds.AddIndex(QStringLiteral("PAR_CLE"), QStringLiteral("CLE"));
    ds.AddIndex(QStringLiteral("NOM_CLE"), QStringLiteral("NOM;CLE"), ixCaseInsensitive);
    std::mt19937 g(3);
    std::map<int, std::pair<QString, qint64>> reference; // rank -> values, rank = insertion order
    int prochain = 0;
    for (int tour = 0; tour < 1000; ++tour) {
        const int action = int(g() % 10);
        if (reference.empty() || action < 5) {
            const QString n = QString(QChar(u"aAbB"[g() % 4]));
            const qint64 c = qint64(g() % 20) - 10;
            ds.SetIndexName(tour % 2 ? QStringLiteral("PAR_CLE") : QString());
            ajouter(n, c, prochain);
            reference[prochain++] = {n, c};
        } else {
            auto it = reference.begin();
            std::advance(it, g() % reference.size());
            ds.SetIndexName(QString());
            ASSERT_TRUE(ds.Locate(QStringLiteral("RANG"), it->first));
            if (action < 8) {
                ds.Edit();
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
        std::vector<std::pair<std::pair<qint64, int>, int>> parCle;
        std::vector<std::pair<std::pair<QString, qint64>, int>> parNom;
        for (const auto& [r, v] : reference) {
            parCle.push_back({{v.second, r}, r});
            parNom.push_back({{v.first.toLower(), v.second}, r});
        }
        std::sort(parCle.begin(), parCle.end());
        std::stable_sort(parNom.begin(), parNom.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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
        std::map<qint64, int> premiers;
        for (const auto& p : parCle)
            premiers.emplace(p.first.first, p.second);
        for (qint64 c = -10; c < 10; ++c) {
            const auto it = premiers.find(c);
            ASSERT_EQ(ds.FindKey({qlonglong(c)}), it != premiers.end()) << tour << " " << c;
            if (it != premiers.end()) {
                ASSERT_EQ(rang->AsInteger(), it->second) << tour << " " << c;
            }
        }
    }
}

TEST_F(Index, OptionsEtDefinitions)
{
    // Defined before opening.
    TMemDataSet t;
    t.CreerChamp(QStringLiteral("CODE"), ftString, 10);
    t.CreerChamp(QStringLiteral("N"), ftInteger);
    t.IndexDefs.push_back({QStringLiteral("PrimaryKey"), QStringLiteral("CODE"), ixPrimary | ixUnique | ixCaseInsensitive, {}});
    t.SetIndexName(QStringLiteral("PrimaryKey"));
    t.Open();
    EXPECT_EQ(t.IndexFieldNames(), QStringLiteral("CODE"));
    t.AppendRecord({QStringLiteral("abc"), 1});
    EXPECT_THROW(t.AppendRecord({QStringLiteral("ABC"), 2}), EDatabaseError); // unique, any case
    EXPECT_EQ(t.RecordCount(), 1);
    t.AppendRecord({QStringLiteral("abd"), 2});
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("N"))->SetAsInteger(5); // editing the same key is no violation
    t.Post();
    EXPECT_THROW(t.AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("N")), EDatabaseError);
    EXPECT_THROW(t.SetIndexName(QStringLiteral("INCONNU")), EDatabaseError);

    // Added after opening on duplicate data: refused.
    ajouter(QStringLiteral("x"), 1, 1);
    ajouter(QStringLiteral("y"), 1, 2);
    EXPECT_THROW(ds.AddIndex(QStringLiteral("U"), QStringLiteral("CLE"), ixUnique), EDatabaseError);
    // IndexFieldNames makes its own index; changing index keeps the current record.
    ds.Last();
    ds.SetIndexFieldNames(QStringLiteral("NOM"));
    EXPECT_EQ(nom->AsString(), QStringLiteral("y"));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_TRUE(ds.IndexName().isEmpty());
}

TEST_F(Index, FindKeyFindNearestLocateLookup)
{
    ds.AddIndex(QStringLiteral("NOM_CLE"), QStringLiteral("NOM;CLE"));
    ds.SetIndexName(QStringLiteral("NOM_CLE"));
    ajouter(QStringLiteral("Dupont"), 2, 0);
    ajouter(QStringLiteral("Durand"), 1, 1);
    ajouter(QStringLiteral("Dupont"), 1, 2);
    ajouter(QStringLiteral("Martin"), 5, 3);

    EXPECT_TRUE(ds.FindKey({QStringLiteral("Dupont"), 2}));
    EXPECT_EQ(rang->AsInteger(), 0);
    EXPECT_TRUE(ds.FindKey({QStringLiteral("Dupont")})); // fewer values than fields
    EXPECT_EQ(rang->AsInteger(), 2);
    EXPECT_FALSE(ds.FindKey({QStringLiteral("dupont")}));
    EXPECT_EQ(rang->AsInteger(), 2); // a miss does not move
    EXPECT_THROW(ds.FindKey({QStringLiteral("a"), 1, 2}), EDatabaseError);

    EXPECT_TRUE(ds.FindNearest({QStringLiteral("Dur")}));
    EXPECT_EQ(rang->AsInteger(), 1);
    EXPECT_FALSE(ds.FindNearest({QStringLiteral("Zorro")}));
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(rang->AsInteger(), 3);

    EXPECT_TRUE(ds.Locate(QStringLiteral("NOM"), QStringLiteral("durand"), loCaseInsensitive));
    EXPECT_EQ(rang->AsInteger(), 1);
    EXPECT_FALSE(ds.Locate(QStringLiteral("NOM"), QStringLiteral("durand"), 0));
    EXPECT_TRUE(ds.Locate(QStringLiteral("NOM"), QStringLiteral("Mar"), loPartialKey));
    EXPECT_EQ(rang->AsInteger(), 3);
    EXPECT_TRUE(ds.Locate(QStringLiteral("NOM;CLE"), QVariantList{QStringLiteral("DUP"), 1},
                          loPartialKey | loCaseInsensitive));
    EXPECT_EQ(rang->AsInteger(), 2);
    EXPECT_TRUE(ds.Locate(QStringLiteral("CLE"), QStringLiteral("5"))); // text converted to the field's type

    ds.First();
    EXPECT_EQ(ds.Lookup(QStringLiteral("NOM;CLE"), QVariantList{QStringLiteral("Durand"), 1}, QStringLiteral("RANG")), QVariant(1));
    EXPECT_EQ(ds.Lookup(QStringLiteral("RANG"), 3, QStringLiteral("NOM;CLE")),
              QVariant(QVariantList{QStringLiteral("Martin"), qlonglong(5)}));
    EXPECT_FALSE(ds.Lookup(QStringLiteral("RANG"), 9, QStringLiteral("NOM")).isValid());
    EXPECT_EQ(ds.RecNo(), 1); // Lookup does not move

    // Searches stay within a filtered view.
    ds.SetFilter(QStringLiteral("RANG <> 2"));
    ds.SetFiltered(true);
    EXPECT_TRUE(ds.FindKey({QStringLiteral("Dupont")}));
    EXPECT_EQ(rang->AsInteger(), 0);
    EXPECT_FALSE(ds.Locate(QStringLiteral("RANG"), 2));
}

TEST_F(Index, FindKeySurIndexEntier)
{
    ds.AddIndex(QStringLiteral("PAR_CLE"), QStringLiteral("CLE"));
    ds.SetIndexName(QStringLiteral("PAR_CLE"));
    for (int k = 0; k < 50; ++k)
        ajouter(QStringLiteral("n"), (k * 7) % 10, k);
    ds.Append();
    nom->SetAsString(QStringLiteral("sans clé"));
    ds.Post();
    ASSERT_TRUE(ds.FindKey({qlonglong(3)}));
    EXPECT_EQ(rang->AsInteger(), 9);
    ds.Next(); // the position is known again after a search by key
    EXPECT_EQ(cle->AsLargeInt(), 3);
    EXPECT_EQ(rang->AsInteger(), 19);
    ds.FindKey({qlonglong(3)});
    ds.Delete(); // the key now leads to the next record holding it
    ASSERT_TRUE(ds.FindKey({qlonglong(3)}));
    EXPECT_EQ(rang->AsInteger(), 19);
    ds.Edit();
    cle->SetAsLargeInt(100);
    ds.Post();
    ASSERT_TRUE(ds.FindKey({qlonglong(3)}));
    EXPECT_EQ(rang->AsInteger(), 29);
    ASSERT_TRUE(ds.FindKey({qlonglong(100)}));
    EXPECT_EQ(rang->AsInteger(), 19);
    EXPECT_FALSE(ds.FindKey({qlonglong(11)}));
    ASSERT_TRUE(ds.FindKey({QVariant()})); // the record without key, first of the index
    EXPECT_EQ(nom->AsString(), QStringLiteral("sans clé"));
    ds.EmptyTable();
    EXPECT_FALSE(ds.FindKey({qlonglong(100)}));
}

// A search by integer key gives the first record of the key in the view: past the records a filter
// hides, and after a pending insert is posted.
TEST_F(Index, FindKeyEntierDansLaVue)
{
    ds.AddIndex(QStringLiteral("PAR_CLE"), QStringLiteral("CLE"));
    ds.SetIndexName(QStringLiteral("PAR_CLE"));
    for (int k = 0; k < 6; ++k)
        ajouter(QStringLiteral("n"), k % 3, k);
    ds.OnFilterRecord = [&](TMemDataSet*, bool& accepte) { accepte = rang->AsInteger() != 1; };
    ds.SetFiltered(true);
    ASSERT_TRUE(ds.FindKey({qlonglong(1)}));
    EXPECT_EQ(rang->AsInteger(), 4);
    ds.SetFiltered(false);
    ASSERT_TRUE(ds.FindKey({qlonglong(1)}));
    EXPECT_EQ(rang->AsInteger(), 1);
    ds.Append();
    cle->SetAsLargeInt(7);
    rang->SetAsInteger(6);
    ASSERT_TRUE(ds.FindKey({qlonglong(7)}));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(rang->AsInteger(), 6);
}

// Many distinct keys added and removed: every key present is found, every removed one is not.
TEST_F(Index, FindKeyApresSuppressionsNombreuses)
{
    ds.AddIndex(QStringLiteral("PAR_CLE"), QStringLiteral("CLE"), ixUnique);
    ds.SetIndexName(QStringLiteral("PAR_CLE"));
    std::mt19937_64 g(11);
    std::vector<qint64> cles;
    ds.DisableControls();
    for (int k = 0; k < 3000; ++k) {
        cles.push_back(qint64(g() % 100000) * 7919 + k); // distinct
        ajouter(QStringLiteral("n"), cles.back(), k);
    }
    std::vector<bool> presente(cles.size(), true);
    for (int k = 0; k < 2000; ++k) {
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
            ASSERT_EQ(rang->AsInteger(), int(i));
        }
    }
}

TEST(MaitreDetail, LeDetailSuitLEnregistrementDuMaitre)
{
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
    for (int k = 0; k < 6; ++k)
        detail.AppendRecord({k % 2 ? QStringLiteral("A") : QStringLiteral("B"), k});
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
    maitre.First();
    EXPECT_EQ(detail.RecordCount(), 1);
    maitre.EnableControls();
    EXPECT_EQ(detail.RecordCount(), 3);
    // Explicit detail fields, and detaching.
    detail.SetDetailFields(QStringLiteral("DOS_CODE"));
    EXPECT_EQ(detail.RecordCount(), 3);
    detail.SetMasterSource(nullptr);
    EXPECT_EQ(detail.RecordCount(), 7);
}

TEST(Verrou, LockSerialiseLesFilsEtEstRecursif)
{
    TMemDataSet ds;
    TField* n = ds.CreerChamp(QStringLiteral("N"), ftInteger);
    ds.CreerChamp(QStringLiteral("T"), ftString, 10);
    ds.Open();
    auto travail = [&](int debut) {
        for (int k = 0; k < 300; ++k) {
            TVerrouDataSet verrou(ds);
            ds.Lock(); // recursive
            ds.Append();
            n->SetAsInteger(debut + k);
            ds.FieldByName(QStringLiteral("T"))->SetAsString(QString::number(debut + k));
            ds.Post();
            ds.Unlock();
        }
    };
    std::unique_ptr<QThread> a(QThread::create(travail, 0)), b(QThread::create(travail, 1000));
    a->start();
    b->start();
    a->wait();
    b->wait();
    EXPECT_EQ(ds.RecordCount(), 600);
    int somme = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        EXPECT_EQ(ds.FieldByName(QStringLiteral("T"))->AsString(), n->AsString());
        somme += n->AsInteger() % 1000;
    }
    EXPECT_EQ(somme, 2 * (299 * 300 / 2));
}

} // namespace
