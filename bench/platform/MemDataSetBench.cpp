// Memory dataset against plain standard containers:
// - appending 1,000,000 records (text 10, 64-bit integer) and reading them back, with the memory
//   taken per record (counter octets_par_enreg); both sides run the same fixed iterations, and
//   are compared in processes of their own (--benchmark_filter), so that neither inherits the
//   other's warm heap;
// - FindKey on a 64-bit integer index of 1,000,000 records against std::unordered_map::find
//   (key -> record number), each followed by reading the key of the record found;
// - building that index against std::sort of the keys.
#include "platform/dataset/TMemDataSet.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <random>
#include <unordered_map>

namespace {

constexpr int N = 1000000;

size_t octetsAlloues()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd; // heap chunks and the large blocks mapped apart
}

// The text of record i: ten characters.
QString texte(int i)
{
    QString t(10, u'A');
    for (int k = 9; k >= 2 && i; --k, i /= 10)
        t[k] = QChar(u'0' + i % 10);
    return t;
}

struct Ligne {
    QString texte;
    qint64 valeur;
};

void BM_AjoutLecture_Vector(benchmark::State& state)
{
    size_t octets = 0;
    for (auto _ : state) {
        const size_t avant = octetsAlloues();
        std::vector<Ligne> v;
        for (int i = 0; i < N; ++i)
            v.push_back(Ligne{texte(i), qint64(i) * 3});
        octets = octetsAlloues() - avant;
        qint64 somme = 0;
        for (const Ligne& l : v) {
            const QString t = l.texte;
            somme += t.size() + l.valeur;
        }
        benchmark::DoNotOptimize(somme);
    }
    state.counters["octets_par_enreg"] = double(octets) / N;
}
BENCHMARK(BM_AjoutLecture_Vector)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AjoutLecture_TMemDataSet(benchmark::State& state)
{
    size_t octets = 0;
    for (auto _ : state) {
        const size_t avant = octetsAlloues();
        TMemDataSet ds;
        TField* t = ds.CreerChamp(QStringLiteral("TEXTE"), ftString, 10);
        TField* v = ds.CreerChamp(QStringLiteral("VALEUR"), ftLargeint);
        ds.Open();
        for (int i = 0; i < N; ++i) {
            ds.Append();
            t->SetAsString(texte(i));
            v->SetAsLargeInt(qint64(i) * 3);
            ds.Post();
        }
        octets = octetsAlloues() - avant;
        qint64 somme = 0;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const QString s = t->AsString();
            somme += s.size() + v->AsLargeInt();
        }
        benchmark::DoNotOptimize(somme);
    }
    state.counters["octets_par_enreg"] = double(octets) / N;
}
BENCHMARK(BM_AjoutLecture_TMemDataSet)->Unit(benchmark::kMillisecond)->Iterations(5);

std::vector<qint64> clesAleatoires()
{
    std::mt19937_64 g(42);
    std::vector<qint64> c(N);
    for (auto& k : c)
        k = qint64(g() >> 1);
    return c;
}

std::vector<qint64> recherches(const std::vector<qint64>& cles)
{
    std::mt19937 g(7);
    std::uniform_int_distribution<int> d(0, N - 1);
    std::vector<qint64> r(1 << 16);
    for (auto& k : r)
        k = cles[size_t(d(g))];
    return r;
}

// lire: the record found is read before the next search (a dependent chain, as a caller that
// uses each record found); otherwise the searches are independent.
template <bool lire>
void BM_Recherche_UnorderedMap(benchmark::State& state)
{
    const auto cles = clesAleatoires();
    std::unordered_map<qint64, quint32> m;
    m.reserve(N);
    for (int i = 0; i < N; ++i)
        m.emplace(cles[size_t(i)], quint32(i));
    const auto r = recherches(cles);
    size_t k = 0;
    qint64 somme = 0;
    for (auto _ : state) {
        auto it = m.find(r[k & 0xFFFF]);
        if constexpr (lire) {
            const qint64 v = cles[it->second];
            somme += v;
            k += 1 + size_t(quint64(v) >> 63); // a data dependency, not a branch
        } else {
            somme += it->second;
            ++k;
        }
    }
    benchmark::DoNotOptimize(somme);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Recherche_UnorderedMap<false>);
BENCHMARK(BM_Recherche_UnorderedMap<true>);

template <bool lire>
void BM_Recherche_FindKey(benchmark::State& state)
{
    const auto cles = clesAleatoires();
    TMemDataSet ds;
    TField* c = ds.CreerChamp(QStringLiteral("CLE"), ftLargeint);
    TField* t = ds.CreerChamp(QStringLiteral("TEXTE"), ftString, 10);
    ds.Open();
    for (int i = 0; i < N; ++i) {
        ds.Append();
        c->SetAsLargeInt(cles[size_t(i)]);
        t->SetAsString(QStringLiteral("X"));
        ds.Post();
    }
    ds.AddIndex(QStringLiteral("CLE"), QStringLiteral("CLE"), ixUnique);
    ds.SetIndexName(QStringLiteral("CLE"));
    const auto r = recherches(cles);
    size_t k = 0;
    qint64 trouves = 0, somme = 0;
    for (auto _ : state) {
        trouves += ds.FindKey({QVariant(qlonglong(r[k & 0xFFFF]))});
        if constexpr (lire) {
            const qint64 v = c->AsLargeInt();
            somme += v;
            k += 1 + size_t(quint64(v) >> 63); // a data dependency, not a branch
        } else {
            ++k;
        }
    }
    benchmark::DoNotOptimize(somme);
    if (trouves != qint64(state.iterations()))
        state.SkipWithError("clé non trouvée");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Recherche_FindKey<false>);
BENCHMARK(BM_Recherche_FindKey<true>);

void BM_Index_StdSort(benchmark::State& state)
{
    const auto cles = clesAleatoires();
    for (auto _ : state) {
        auto c = cles;
        std::sort(c.begin(), c.end());
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_Index_StdSort)->Unit(benchmark::kMillisecond);

void BM_Index_Construction(benchmark::State& state)
{
    const auto cles = clesAleatoires();
    TMemDataSet ds;
    TField* c = ds.CreerChamp(QStringLiteral("CLE"), ftLargeint);
    ds.Open();
    for (int i = 0; i < N; ++i) {
        ds.Append();
        c->SetAsLargeInt(cles[size_t(i)]);
        ds.Post();
    }
    for (auto _ : state) {
        ds.AddIndex(QStringLiteral("CLE"), QStringLiteral("CLE"));
        state.PauseTiming();
        ds.DeleteIndex(QStringLiteral("CLE"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Index_Construction)->Unit(benchmark::kMillisecond);

} // namespace
