// Loading 1,000,000 rows of two columns (ADR_CODE text, DAA_ID integer) from the MariaDB server:
// - into a dataset through the MySQL engine (fields created from the result, rows converted);
// - with a plain Connector/C loop (mysql_use_result, each row's text and integer read).
// Needs the server's variables OMBRISEL_MYSQL_HOST/_PORT/_USER/_PASSWORD (scripts/mariadb start).
#include "bench/data/MoteurBench.h"
#include "data/U_ZuvDataSet.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <mariadb/mysql.h>

namespace {

constexpr int N = 1000000;

struct DataSetRequete : TZuvDataSet {
    QString NomTable(bool) const override { return QStringLiteral("ADRESSE"); }
};

QString schema() {
    return QStringLiteral("bench_mysql_%1").arg(QCoreApplication::applicationPid());
}

// The server's engine on the benchmark schema, with the table filled once.
TZuvMoteurMySQL& moteur() {
    static TZuvMoteurMySQL* m = [] {
        TZuvMoteurMySQL* e = &CreerMoteurBench(schema());
        e->Executer(
            QStringLiteral("CREATE TABLE %1.ADRESSE (ADR_CODE VARCHAR(20), DAA_ID INT)").arg(schema()));
        for (int debut = 0; debut < N; debut += 10000) {
            QString sql = QStringLiteral("INSERT INTO ADRESSE (ADR_CODE, DAA_ID) VALUES ");
            for (int i = debut; i < debut + 10000; ++i)
                sql += QStringLiteral("%1('ADR%2', %3)")
                           .arg(i == debut ? QString() : QStringLiteral(","))
                           .arg(i, 7, 10, QChar(u'0'))
                           .arg(i);
            e->EnvoyerRequete(sql);
        }
        return e;
    }();
    return *m;
}

void BM_ChargementDataSet(benchmark::State& etat) {
    if (ServeurAbsentBench(etat))
        return;
    TZuvMoteurMySQL& m = moteur();
    for (auto _ : etat) {
        DataSetRequete ds;
        m.ExecuterSQL(&ds, QStringLiteral("SELECT ADR_CODE, DAA_ID FROM ADRESSE"), true, false, false, false);
        if (ds.RecordCount() != N)
            etat.SkipWithError("row count");
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    etat.SetItemsProcessed(etat.iterations() * N);
}

void BM_BoucleConnecteur(benchmark::State& etat) {
    if (ServeurAbsentBench(etat))
        return;
    TZuvMoteurMySQL& m = moteur();
    MYSQL* h = m.MySQLDataBase().Handle();
    const char sql[] = "SELECT ADR_CODE, DAA_ID FROM ADRESSE";
    for (auto _ : etat) {
        if (mysql_real_query(h, sql, sizeof sql - 1) != 0) {
            etat.SkipWithError(mysql_error(h));
            return;
        }
        MYSQL_RES* r = mysql_use_result(h);
        long long somme = 0;
        int lignes = 0;
        while (MYSQL_ROW ligne = mysql_fetch_row(r)) {
            const unsigned long* longueurs = mysql_fetch_lengths(r);
            somme += static_cast<long long>(longueurs[0]) + std::strtol(ligne[1], nullptr, 10);
            ++lignes;
        }
        mysql_free_result(r);
        if (lignes != N)
            etat.SkipWithError("row count");
        benchmark::DoNotOptimize(somme);
    }
    etat.SetItemsProcessed(etat.iterations() * N);
}

BENCHMARK(BM_BoucleConnecteur)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChargementDataSet)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
