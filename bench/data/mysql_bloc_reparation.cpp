// A repair of 401 statements inside a transactional block of the MySQL engine, each changing one
// row of a 2,000-row table, as the verification repairs a dossier base on the server; the table's
// reference column without index (/0: each statement reads the table, as on a dossier's tables)
// or with one (/1: the server's work is small, the requests' own cost shows):
// - BM_LotsAvecComptes: collected and sent in batches (300 statements, then 101: two requests),
//   the rows each statement changed read from the server's answers (the verification's way);
// - BM_LotsSansCompte: the same batches without asking the counts (the block as it was);
// - BM_ImmediatAvecComptes: an immediate block, each statement sent and counted alone (START
//   TRANSACTION, 401 requests, COMMIT).
// Needs the server's variables OMBRISEL_MYSQL_HOST/_PORT/_USER/_PASSWORD (scripts/mariadb start).
#include "bench/data/MoteurBench.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int NbLignes = 2000;
constexpr int NbOrdres = 401;

QString schema() {
    return QStringLiteral("bench_bloc_%1").arg(QCoreApplication::applicationPid());
}

TZuvMoteurMySQL& moteur() {
    static TZuvMoteurMySQL* m = [] {
        TZuvMoteurMySQL* e = &CreerMoteurBench(schema());
        for (const QString& table : {QStringLiteral("RELEVE_BQ"), QStringLiteral("RELEVE_BQ_INDEXE")}) {
            e->Executer(QStringLiteral(
                            "CREATE TABLE %1.%2 (RB_CODE INT AUTO_INCREMENT PRIMARY KEY, DAA_ID INT, N INT)")
                            .arg(schema(), table));
            QString sql = QStringLiteral("INSERT INTO %1 (DAA_ID, N) VALUES ").arg(table);
            for (int i = 1; i <= NbLignes; ++i)
                sql += QStringLiteral("%1(%2, 0)").arg(i == 1 ? QString() : QStringLiteral(",")).arg(i);
            e->EnvoyerRequete(sql);
        }
        e->Executer(QStringLiteral("CREATE INDEX IX_DAA_ID ON %1.RELEVE_BQ_INDEXE (DAA_ID)").arg(schema()));
        return e;
    }();
    return *m;
}

QString ordre(bool indexee, int k) {
    return QStringLiteral("UPDATE %1 SET N = N + 1 WHERE (DAA_ID = %2)")
        .arg(indexee ? QStringLiteral("RELEVE_BQ_INDEXE") : QStringLiteral("RELEVE_BQ"))
        .arg(k);
}

enum class TFacon { LotsAvecComptes, LotsSansCompte, ImmediatAvecComptes };

void reparer(benchmark::State& etat, TFacon facon) {
    if (ServeurAbsentBench(etat))
        return;
    TZuvMoteurMySQL& m = moteur();
    const bool indexee = etat.range(0) != 0;
    for (auto _ : etat) {
        int changees = 0;
        const auto compter = [&changees](int n) { changees += n; };
        if (facon == TFacon::ImmediatAvecComptes)
            m.DebutBlocTransactionnelImmediat();
        else
            m.DebutBlocTransactionnel();
        for (int k = 1; k <= NbOrdres; ++k) {
            if (facon == TFacon::LotsSansCompte) {
                m.ExecuterSQL(nullptr, ordre(indexee, k), false, true, false, false);
                ++changees;
            } else {
                m.ExecuterSQLCompte(ordre(indexee, k), compter);
            }
        }
        m.FinBlocTransactionnel();
        if (changees != NbOrdres)
            etat.SkipWithError("rows changed");
    }
    etat.SetItemsProcessed(etat.iterations() * NbOrdres);
}

void BM_LotsAvecComptes(benchmark::State& etat) {
    reparer(etat, TFacon::LotsAvecComptes);
}
void BM_LotsSansCompte(benchmark::State& etat) {
    reparer(etat, TFacon::LotsSansCompte);
}
void BM_ImmediatAvecComptes(benchmark::State& etat) {
    reparer(etat, TFacon::ImmediatAvecComptes);
}

} // namespace

BENCHMARK(BM_LotsAvecComptes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LotsSansCompte)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImmediatAvecComptes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
