// Generation of demo firms of growing size: commons, dossier bases, their references and working
// data (the
// central tables' loading needs a MariaDB server and is timed by tools/generer_cabinet --mariadb).
// The dossier bases are written by several workers; the real time is the figure that counts.
#include "generateur/GenerateurCabinet.h"

#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void GenerationCabinet(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dossier;
        generateur::TOptionsCabinet o;
        o.racine = dossier.path() + QStringLiteral("/cabinet");
        o.nbDossiers = int(state.range(0));
        o.fils = int(state.range(1));
        o.donneesDeTravail = state.range(2) != 0;
        const generateur::TCabinetGenere r = generateur::GenererCabinet(o);
        benchmark::DoNotOptimize(r.nbReferences);
    }
    state.counters["dossiers/s"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// Arguments: dossiers, workers (0: one per processor, at most eight), working data (1) or the
// references alone (0): the cost of the entries, balance and statements of every dossier.
BENCHMARK(GenerationCabinet)
    ->Args({100, 1, 1})
    ->Args({100, 1, 0})
    ->Args({100, 0, 1})
    ->Args({1000, 0, 1})
    ->Args({1000, 0, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
