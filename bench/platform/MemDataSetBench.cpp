// Memory dataset against plain standard containers:
// - appending 1,000,000 records (text 10, 64-bit integer) and reading them back, with the memory
//   taken per record (counter octets_par_enreg), against vectors of plain records holding the same
//   field types: a std::string (short texts stay inside it, no heap block) and a fixed char[10]
//   with its length, as the dataset's fixed-size text field; the vector of QString records (one
//   heap block a record) is kept as a third, weaker point of comparison. Every side runs the same
//   fixed iterations, and they are compared in processes of their own (--benchmark_filter), so
//   that none inherits another's warm heap;
// - FindKey on a 64-bit integer index of 1,000,000 records against std::unordered_map::find
//   (key -> record number), each followed by reading the key of the record found;
// - building that index against std::sort of the keys.
#include "platform/dataset/TMemDataSet.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <malloc.h>
#include <random>
#include <string>
#include <unordered_map>

namespace {

constexpr int N = 1000000;

size_t octetsAlloues() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd; // heap chunks and the large blocks mapped apart
}

// The text of record i: ten characters.
QString texte(int i) {
    QString t(10, u'A');
    for (int k = 9; k >= 2 && i; --k, i /= 10)
        t[k] = QChar(u'0' + i % 10);
    return t;
}

// Appending the records to a vector and reading each one back, the memory taken per record.
template <typename TLigne, typename Faire, typename Lire>
void AjoutLectureVector(benchmark::State& state, Faire faire, Lire lire) {
    size_t octets = 0;
    for (auto _ : state) {
        const size_t avant = octetsAlloues();
        std::vector<TLigne> v;
        for (int i = 0; i < N; ++i)
            v.push_back(faire(i));
        octets = octetsAlloues() - avant;
        qint64 somme = 0;
        for (const TLigne& l : v)
            somme += lire(l);
        benchmark::DoNotOptimize(somme);
    }
    state.counters["octets_par_enreg"] = double(octets) / N;
}

struct Ligne {
    QString texte;
    qint64 valeur;
};

void BM_AjoutLecture_Vector(benchmark::State& state) {
    AjoutLectureVector<Ligne>(
        state,
        [](int i) {
            return Ligne{texte(i), qint64(i) * 3};
        },
        [](const Ligne& l) {
            const QString t = l.texte;
            return t.size() + l.valeur;
        });
}
BENCHMARK(BM_AjoutLecture_Vector)->Unit(benchmark::kMillisecond)->Iterations(5);

// The text of record i as the plain records hold it: ten characters, no conversion.
void texteBrut(int i, char (&t)[10]) {
    std::memset(t, 'A', sizeof t);
    for (int k = 9; k >= 2 && i; --k, i /= 10)
        t[k] = char('0' + i % 10);
}

struct LigneString {
    std::string texte;
    qint64 valeur;
};

void BM_AjoutLecture_String(benchmark::State& state) {
    AjoutLectureVector<LigneString>(
        state,
        [](int i) {
            char t[10];
            texteBrut(i, t);
            return LigneString{std::string(t, sizeof t), qint64(i) * 3};
        },
        [](const LigneString& l) {
            const std::string t = l.texte;
            return qint64(t.size()) + l.valeur;
        });
}
BENCHMARK(BM_AjoutLecture_String)->Unit(benchmark::kMillisecond)->Iterations(5);

// A fixed text field: its characters and their count, as a record of fixed size holds them.
struct LigneFixe {
    char texte[10];
    quint8 longueur;
    qint64 valeur;
};

void BM_AjoutLecture_Fixe(benchmark::State& state) {
    AjoutLectureVector<LigneFixe>(
        state,
        [](int i) {
            LigneFixe l;
            texteBrut(i, l.texte);
            l.longueur = sizeof l.texte;
            l.valeur = qint64(i) * 3;
            return l;
        },
        [](const LigneFixe& l) {
            const std::string t(l.texte, l.longueur);
            return qint64(t.size()) + l.valeur;
        });
}
BENCHMARK(BM_AjoutLecture_Fixe)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AjoutLecture_TMemDataSet(benchmark::State& state) {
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

std::vector<qint64> clesAleatoires() {
    std::mt19937_64 g(42);
    std::vector<qint64> c(N);
    for (auto& k : c)
        k = qint64(g() >> 1);
    return c;
}

std::vector<qint64> recherches(const std::vector<qint64>& cles) {
    std::mt19937 g(7);
    std::uniform_int_distribution<int> d(0, N - 1);
    std::vector<qint64> r(1 << 16);
    for (auto& k : r)
        k = cles[size_t(d(g))];
    return r;
}

// lire: the record found is read before the next search (a dependent chain, as a caller that
// uses each record found); otherwise the searches are independent.
template <bool lire> void BM_Recherche_UnorderedMap(benchmark::State& state) {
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

template <bool lire> void BM_Recherche_FindKey(benchmark::State& state) {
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

void BM_Index_StdSort(benchmark::State& state) {
    const auto cles = clesAleatoires();
    for (auto _ : state) {
        auto c = cles;
        std::sort(c.begin(), c.end());
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_Index_StdSort)->Unit(benchmark::kMillisecond);

void BM_Index_Construction(benchmark::State& state) {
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
