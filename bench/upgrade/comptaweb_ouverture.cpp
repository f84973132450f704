// What the catch-up of a dossier's web accounting base costs at each opening once the base is up
// to date (version 315, an entry already dated on the web), on a server holding 1,000 other "d_"
// schemas:
// - BM_OuvertureAvecRattrapage: the web base component connected, the catch-up run, closed;
// - BM_ConnecteurSeul: a plain Connector/C connection, "SELECT VER_NUM FROM VERSION" and the
//   date-repair count, closed.
// Needs the server's variables OMBRISEL_MYSQL_HOST/_PORT/_USER/_PASSWORD (scripts/mariadb start).
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataBase.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "upgrade/comptaweb/U_MajStructureComptaMySQL.h"
#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <mariadb/mysql.h>

namespace {

// Times a full open, catch-up and close of a web accounting base against a bare connection that
// sends two queries. Each benchmark first checks that a server is configured, then calls
// preparer(), and only then enters its timed loop. The schemas are created once per process and
// dropped by an exit handler, which finds them again by rebuilding their names from prefixe() and
// schema(). Those names must therefore come out the same throughout the process.
constexpr int NbAutresSchemas = 1000;

QString variable(const char* nom) {
    return QString::fromLocal8Bit(qgetenv(nom));
}
// The process id keeps simultaneous runs apart: process 4242 makes d_bench_4242_0 to
// d_bench_4242_999, and d_bench_4242_web for the measured base.
QString prefixe() {
    return QStringLiteral("d_bench_%1_").arg(QCoreApplication::applicationPid());
}
QString schema() {
    return prefixe() + QStringLiteral("web");
}

// Only the port is tested. When this returns true the benchmark is already marked as skipped, and
// the caller must return before preparer() tries to connect.
bool serveurAbsent(benchmark::State& etat) {
    if (variable("OMBRISEL_MYSQL_PORT").isEmpty()) {
        etat.SkipWithError("no server (source the env file of scripts/mariadb start)");
        return true;
    }
    return false;
}

// The schemas, made once: the web base at 315 and the other dossiers' bases.
void preparer() {
    // The initialiser of a local static runs once, however often the benchmarks are called. If it
    // throws, the static stays uninitialised and the next call tries again.
    static const bool fait = [] {
        // Done before any engine is used; the timed loop later asks for the MySQL one by kind
        // through ClasseMoteur.
        EnregistrerMoteurMySQL();
        auto* e = new TZuvMoteurMySQL;
        e->SetHost(variable("OMBRISEL_MYSQL_HOST"));
        e->SetPort(variable("OMBRISEL_MYSQL_PORT").toInt());
        e->SetNomUtilisateur(variable("OMBRISEL_MYSQL_USER"));
        e->SetMotDePasse(variable("OMBRISEL_MYSQL_PASSWORD"));
        // Each of these schemas has an ECRITURE table with an ECR_QUOREL column, like the measured
        // base, so a search for those names across the whole server meets a thousand further
        // matches.
        for (int i = 0; i < NbAutresSchemas; ++i) {
            const QString s = prefixe() + QString::number(i);
            e->Executer(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + s);
            e->Executer(
                QStringLiteral("CREATE TABLE IF NOT EXISTS %1.ECRITURE (ECR_CODE INT, ECR_QUOREL DATETIME)")
                    .arg(s));
        }
        const QString s = schema();
        // The order matters: the schema, then each table before its row. The entry's date is set,
        // so the count on ecr_quorel > 0 gives 1.
        for (const QString& sql :
             {QStringLiteral("CREATE DATABASE IF NOT EXISTS %1"),
              QStringLiteral("CREATE TABLE IF NOT EXISTS %1.VERSION (VER_NUM INT)"),
              QStringLiteral("INSERT INTO %1.VERSION VALUES (315)"),
              QStringLiteral("CREATE TABLE IF NOT EXISTS %1.ECRITURE (ECR_CODE INT PRIMARY KEY, "
                             "ECR_CODE_MDB INT, ECR_QUOREL DATETIME)"),
              QStringLiteral("INSERT INTO %1.ECRITURE VALUES (1, 1, '2024-01-02')")})
            e->Executer(sql.arg(s));
        // atexit takes a plain function pointer, so the lambda captures nothing: it reads the
        // connection variables again and opens an engine of its own.
        std::atexit([] {
            // An exception leaving an exit handler would end the process through std::terminate. A
            // failure here stops the remaining drops, and those schemas stay on the server.
            try {
                TZuvMoteurMySQL f;
                f.SetHost(variable("OMBRISEL_MYSQL_HOST"));
                f.SetPort(variable("OMBRISEL_MYSQL_PORT").toInt());
                f.SetNomUtilisateur(variable("OMBRISEL_MYSQL_USER"));
                f.SetMotDePasse(variable("OMBRISEL_MYSQL_PASSWORD"));
                for (int i = 0; i < NbAutresSchemas; ++i)
                    f.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + prefixe() + QString::number(i));
                f.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
            } catch (...) {
            }
        });
        return true;
    }();
    (void)fait;
}

void BM_OuvertureAvecRattrapage(benchmark::State& etat) {
    if (serveurAbsent(etat))
        return;
    preparer();
    const QString adresse = variable("OMBRISEL_MYSQL_HOST") + u':' + variable("OMBRISEL_MYSQL_PORT");
    for (auto _ : etat) {
        // Declared inside the loop, so that no state passes from one opening to the next; its
        // construction and destruction are timed too.
        TZuvDataBase base;
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), adresse, variable("OMBRISEL_MYSQL_PASSWORD"),
                         schema() + QStringLiteral(".MDB"), QString(), variable("OMBRISEL_MYSQL_USER"));
        // Set on the engine, so it has to follow CreerMoteur; it is in place before Open.
        base.Moteur()->GestionCaractereEchappement = false;
        base.SetDatabaseName(schema());
        base.Open();
        MettreAJourStructureComptaMySQL(base);
        base.Close();
    }
}

void BM_ConnecteurSeul(benchmark::State& etat) {
    if (serveurAbsent(etat))
        return;
    preparer();
    // Named arrays keep the constData() pointers valid for the whole loop, and the conversions
    // stay out of the timing.
    const QByteArray hote = variable("OMBRISEL_MYSQL_HOST").toUtf8(),
                     util = variable("OMBRISEL_MYSQL_USER").toUtf8(),
                     mdp = variable("OMBRISEL_MYSQL_PASSWORD").toUtf8(), base = schema().toUtf8();
    const unsigned port = variable("OMBRISEL_MYSQL_PORT").toUInt();
    for (auto _ : etat) {
        MYSQL* m = mysql_init(nullptr);
        // Connector/C takes the character set option only between mysql_init and the connection.
        mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        if (!mysql_real_connect(m, hote.constData(), util.constData(), mdp.constData(), base.constData(),
                                port, nullptr, CLIENT_MULTI_RESULTS)) {
            // The message belongs to the handle, so it is read before mysql_close frees it.
            etat.SkipWithError(mysql_error(m));
            mysql_close(m);
            return;
        }
        for (const char* sql : {"SELECT VER_NUM FROM VERSION",
                                "select count(ecr_code) as nb from ecriture where (ecr_quorel > 0)"}) {
            mysql_query(m, sql);
            // The result is fetched whole and freed before the next query, since a connection
            // refuses a new command while a result is pending. Each query gives one row here.
            MYSQL_RES* r = mysql_store_result(m);
            benchmark::DoNotOptimize(mysql_fetch_row(r));
            mysql_free_result(r);
        }
        mysql_close(m);
    }
}

} // namespace

BENCHMARK(BM_OuvertureAvecRattrapage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConnecteurSeul)->Unit(benchmark::kMicrosecond);
