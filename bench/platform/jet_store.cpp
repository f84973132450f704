// Jet store: reading one column of 1,000,000 rows through the store against the sqlite3 C API on
// the same file, and the cost of a translation found in the cache.
#include "platform/jet/JetStore.h"
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Builds one temporary database on first use and shares it between two ways of summing the same
// filtered column and two timings of query translation. LaBase() owns the file for the life of the
// process, and each benchmark opens its own connection or store on it before its timed loop. This
// row count is repeated as a literal in the recursive INSERT of Base, so the two must change
// together.
constexpr int NbLignes = 1000000;

struct Base {
    QTemporaryDir dossier;
    QString chemin;
    Base() {
        chemin = dossier.filePath(QStringLiteral("D_COMPTA.MDB"));
        {
            // The inner scope destroys the store before the sqlite3 connection below opens the
            // same file.
            TJetStore s = TJetStore::creer(chemin);
            s.executer(QStringLiteral("CREATE TABLE T (ID COUNTER, COL DOUBLE, LIB TEXT(20))"));
        }
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(chemin).constData(), &db);
        // A single statement, hence a single transaction for the million rows. COL runs from -10.5
        // to 988.5; remainders 0 to 10 give negative values, so the benchmarks' COL > 0 keeps
        // 989,000 rows.
        sqlite3_exec(db,
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                     "INSERT INTO T (COL, LIB) SELECT (i % 1000) - 10.5, 'x' || i FROM n",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

Base& LaBase() {
    // The static is built by the first caller. Callers reach it before their loop, so the filling
    // is not timed.
    static Base b;
    return b;
}

// The sqlite3 C API as it opens by default (serialized), and without its mutex as the store opens.
void LectureSqliteDirecte(benchmark::State& state, int drapeaux) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(LaBase().chemin).constData(), &db, SQLITE_OPEN_READWRITE | drapeaux,
                    nullptr);
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        // Prepared in each iteration, as the store's benchmark also makes a new cursor in each
        // one.
        sqlite3_prepare_v2(db, "SELECT COL FROM T WHERE COL > 0", -1, &s, nullptr);
        double somme = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            somme += sqlite3_column_double(s, 0);
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(somme);
    }
    sqlite3_close(db);
    // Counts the rows in the table, not the 989,000 returned; the store's benchmark uses the same
    // figure, so the rates compare.
    state.SetItemsProcessed(state.iterations() * NbLignes);
}
BENCHMARK_CAPTURE(LectureSqliteDirecte, Defaut, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LectureSqliteDirecte, SansMutex, SQLITE_OPEN_NOMUTEX)->Unit(benchmark::kMillisecond);

// Through the store; with ParVariant, every value as a QVariant, as the data layer's loading does.
void LectureStoreJet(benchmark::State& state, bool parVariant) {
    TJetStore store(LaBase().chemin);
    for (auto _ : state) {
        TJetCurseur c = store.curseur(QStringLiteral("SELECT [COL] FROM [T] WHERE [COL] > 0"));
        double somme = 0;
        // Both accessors feed the same sum; the flag changes only how the value is fetched.
        while (c.suivant())
            somme += parVariant ? c.valeur(0).toDouble() : c.reel(0);
        benchmark::DoNotOptimize(somme);
    }
    state.SetItemsProcessed(state.iterations() * NbLignes);
}
BENCHMARK_CAPTURE(LectureStoreJet, Reel, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LectureStoreJet, ParVariant, true)->Unit(benchmark::kMillisecond);

void TraductionEnCache(benchmark::State& state) {
    TJetStore store(LaBase().chemin);
    const QString jet = QStringLiteral(
        "SELECT TOP 10 E.LE_COMPTE, SUM(E.LE_DEB_PIV - E.LE_CRE_PIV) AS SOLDE FROM [ECRITURE] AS E "
        "WHERE E.LE_DATE >= #1/1/2024# AND E.LE_LIB LIKE \"FAC*\" GROUP BY E.LE_COMPTE ORDER BY E.LE_COMPTE");
    // This first call does the real translation outside the timing, so that the loop meets a text
    // already seen.
    store.traduire(jet);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.traduire(jet));
}
BENCHMARK(TraductionEnCache);

void TraductionSansCache(benchmark::State& state) {
    TJetStore store(LaBase().chemin);
    int n = 0;
    for (auto _ : state) {
        // The counter makes each text new ("E.ID <> 1", then "E.ID <> 2"), so no earlier
        // translation can serve. Building the string is part of the measured time.
        const QString jet =
            QStringLiteral(
                "SELECT TOP 10 E.LE_COMPTE, SUM(E.LE_DEB_PIV - E.LE_CRE_PIV) AS SOLDE FROM [ECRITURE] AS E "
                "WHERE E.LE_DATE >= #1/1/2024# AND E.LE_LIB LIKE \"FAC*\" AND E.ID <> %1 GROUP BY "
                "E.LE_COMPTE")
                .arg(++n);
        benchmark::DoNotOptimize(store.traduire(jet));
    }
}
BENCHMARK(TraductionSansCache);

} // namespace
