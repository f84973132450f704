// Writes to the Jet store, each beside the same statement on the table's all-text twin: a table
// NOMBRES of six number columns (LONG, SHORT, DOUBLE, CURRENCY, DECIMAL, BIGINT, every type rule
// of the store on them) and a table TEXTES of the same names, each TEXT(30), keyed alike on a
// TEXT(12) column K. Both are written by the same Jet text, values as literals, as callers write:
// - BM_Insertion: one row added, a new key and new values each time;
// - BM_MiseAJour: two number columns of one row of 1,000 changed, new values each time;
// - BM_PremiereEcriture: the first write of a connection to the table (the connection opened and
//   closed around it, outside the measure);
// - BM_MiseAJourMassive: every row of 10,000 (items: rows);
// - on a table DATEES of number columns and a DATETIME D (its twin DATEES_TEXTES all TEXT(30)), as
//   most of a firm's tables: BM_MiseAJourDatee, two number columns of one row of 1,000 changed;
//   BM_PremiereInsertionDatee, the first write of a connection to the table, a row holding a date;
// - BM_EcritureNonGardee: one-row updates of 40 tables in turn (TOUR_0..., each beside its twin),
//   more than the connection keeps prepared, so that none is kept;
// - BM_SaisieEcriture: a 20-line entry saved by the entry engine on a generated Jet dossier (its
//   header, the lines with their balance updates, the save), without a web copy.
// The one-row writes are measured once the connection has written the table (the first write is
// its own case). Instructions: run under valgrind's callgrind with collection off at start
// (bench/accounting/ecritures_jet.sh does): only the measured statements are counted.
// OMBRISEL_BENCH_ITERATIONS fixes the number of one-row writes (a tenth of it for the first
// writes, a hundredth for the bulk updates and the entries, at least 2).
#include "accounting/entries/U_GenEcr.h"
#include "bench/accounting/DossierBench.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int NbLignesMiseAJour = 1000;
constexpr int NbTablesTournantes = 40;
constexpr int NbLignesMassives = 10000;
constexpr int LignesParEcriture = 20;

// The n-th of the tables written in turn, typed or its all-text twin.
QString nomTableTournante(bool nombres, int n) {
    return (nombres ? QStringLiteral("TOUR_%1") : QStringLiteral("TOUR_TEXTES_%1")).arg(n);
}

// The tables and the rows the updates change, in one base of a temporary folder.
struct Base {
    QTemporaryDir dossier;
    QString chemin;
    Base() {
        chemin = dossier.filePath(QStringLiteral("D_BANC.MDB"));
        TJetStore s = TJetStore::creer(chemin);
        // A typed table of five number columns and a last one, and its all-text twin, of `lignes`
        // rows ("m0", "m1"...).
        const auto paire = [&](const char* typee, const char* texte, const char* derniere, int lignes) {
            s.executer(
                QStringLiteral("CREATE TABLE %1 (K TEXT(12) PRIMARY KEY, C1 LONG, C2 SHORT, C3 DOUBLE, "
                               "C4 CURRENCY, C5 DECIMAL, %2)")
                    .arg(QLatin1String(typee), QLatin1String(derniere)));
            s.executer(QStringLiteral("CREATE TABLE %1 (K TEXT(12) PRIMARY KEY, C1 TEXT(30), C2 TEXT(30), "
                                      "C3 TEXT(30), C4 TEXT(30), C5 TEXT(30), %2 TEXT(30))")
                           .arg(QLatin1String(texte), QString::fromLatin1(derniere).section(u' ', 0, 0)));
            for (const char* table : {typee, texte}) {
                TJetTransaction t(s);
                for (int i = 0; i < lignes; ++i)
                    s.executer(
                        QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?)")
                            .arg(QLatin1String(table)),
                        {QStringLiteral("m%1").arg(i), i, i % 1000, i * 0.5, i * 0.25, i % 100, 45000 + i});
                t.valider();
            }
        };
        paire("NOMBRES", "TEXTES", "C6 BIGINT", NbLignesMassives);
        paire("DATEES", "DATEES_TEXTES", "D DATETIME", NbLignesMiseAJour);
        TJetTransaction t(s);
        for (int n = 0; n < NbTablesTournantes; ++n) {
            for (const char* types : {"C1 LONG, C4 CURRENCY", "C1 TEXT(30), C4 TEXT(30)"}) {
                const QString table = nomTableTournante(qstrcmp(types, "C1 LONG, C4 CURRENCY") == 0, n);
                s.executer(QStringLiteral("CREATE TABLE %1 (K TEXT(12) PRIMARY KEY, %2, L TEXT(30))")
                               .arg(table, QLatin1String(types)));
                for (int i = 0; i < 10; ++i)
                    s.executer(QStringLiteral("INSERT INTO %1 (K, C1, C4, L) VALUES ('m%2', %2, 1.5, 'a')")
                                   .arg(table)
                                   .arg(i));
            }
        }
        t.valider();
    }
};

Base& LaBase() {
    static Base b;
    return b;
}

// The values of the n-th write: new ones every time, of the kinds callers write (whole numbers,
// decimals, an amount with cents).
QString valeurs(int n) {
    return QStringLiteral("%1, %2, %3.5, %4.25, %5, %6")
        .arg(n % 100000)
        .arg(n % 30000)
        .arg(n)
        .arg(n % 10000)
        .arg(n % 1000)
        .arg(qint64(n) * 1000);
}

// The iterations OMBRISEL_BENCH_ITERATIONS asks, divided by `part`; the benchmark's own choice
// when it is not set.
template <int part> void Iterations(benchmark::internal::Benchmark* b) {
    if (const int n = qEnvironmentVariableIntValue("OMBRISEL_BENCH_ITERATIONS"); n > 0)
        b->Iterations(std::max(2, n / part));
}

const char* nomTable(bool nombres) {
    return nombres ? "NOMBRES" : "TEXTES";
}

void BM_Insertion(benchmark::State& etat, bool nombres) {
    TJetStore s(LaBase().chemin);
    static int n = 0;
    const auto jetInsertion = [&] {
        ++n;
        return QStringLiteral("INSERT INTO %1 (K, C1, C2, C3, C4, C5, C6) VALUES ('i%2', %3)")
            .arg(QLatin1String(nomTable(nombres)))
            .arg(n)
            .arg(valeurs(n));
    };
    s.executer(jetInsertion());
    for (auto _ : etat) {
        const QString jet = jetInsertion();
        MesureInstructions m;
        s.executer(jet);
    }
}
BENCHMARK_CAPTURE(BM_Insertion, Nombres, true)->Unit(benchmark::kMicrosecond)->Apply(Iterations<1>);
BENCHMARK_CAPTURE(BM_Insertion, Textes, false)->Unit(benchmark::kMicrosecond)->Apply(Iterations<1>);

// Two number columns of the n-th row (of NbLignesMiseAJour) of a table changed.
QString jetMiseAJour(const char* table, int n) {
    return QStringLiteral("UPDATE %1 SET C1 = %2, C4 = %3.75 WHERE K = 'm%4'")
        .arg(QLatin1String(table))
        .arg(n % 100000)
        .arg(n)
        .arg(n % NbLignesMiseAJour);
}

// One-row updates on one connection: the n-th statement of `jet` measured once the connection ran
// the first `avant` (from 0).
void MesurerMisesAJour(benchmark::State& etat, const std::function<QString(int)>& jet, int avant = 1) {
    TJetStore s(LaBase().chemin);
    int n = 0;
    for (; n < avant; ++n)
        s.executer(jet(n));
    for (auto _ : etat) {
        const QString j = jet(n++);
        MesureInstructions m;
        if (s.executer(j) != 1)
            echec(QStringLiteral("Ligne non trouvée : %1").arg(j));
    }
}

void BM_MiseAJour(benchmark::State& etat, bool nombres) {
    MesurerMisesAJour(etat, [&](int n) { return jetMiseAJour(nomTable(nombres), n); });
}
BENCHMARK_CAPTURE(BM_MiseAJour, Nombres, true)->Unit(benchmark::kMicrosecond)->Apply(Iterations<1>);
BENCHMARK_CAPTURE(BM_MiseAJour, Textes, false)->Unit(benchmark::kMicrosecond)->Apply(Iterations<1>);

// The n-th statement of `jet` as the first write of a connection to the table (the connection opened
// and closed around it, outside the measure).
void MesurerPremieresEcritures(benchmark::State& etat, const char* table,
                               const std::function<QString(int)>& jet) {
    const QString chemin = LaBase().chemin;
    static int n = 0;
    for (auto _ : etat) {
        etat.PauseTiming();
        const QString j = jet(++n);
        {
            TJetStore s(chemin);
            s.requete(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
            etat.ResumeTiming();
            {
                MesureInstructions m;
                s.executer(j);
            }
            etat.PauseTiming();
        }
        etat.ResumeTiming();
    }
}

void BM_PremiereEcriture(benchmark::State& etat, bool nombres) {
    MesurerPremieresEcritures(etat, nomTable(nombres),
                              [&](int n) { return jetMiseAJour(nomTable(nombres), n); });
}
BENCHMARK_CAPTURE(BM_PremiereEcriture, Nombres, true)->Unit(benchmark::kMicrosecond)->Apply(Iterations<10>);
BENCHMARK_CAPTURE(BM_PremiereEcriture, Textes, false)->Unit(benchmark::kMicrosecond)->Apply(Iterations<10>);

void BM_MiseAJourMassive(benchmark::State& etat, bool nombres) {
    TJetStore s(LaBase().chemin);
    const QString jet =
        QStringLiteral("UPDATE %1 SET C1 = C1 + 1, C4 = C4 + 0.5").arg(QLatin1String(nomTable(nombres)));
    for (auto _ : etat) {
        MesureInstructions m;
        if (s.executer(jet) < NbLignesMassives)
            echec(QStringLiteral("Lignes manquantes : %1").arg(jet));
    }
    etat.SetItemsProcessed(etat.iterations() * NbLignesMassives);
}
BENCHMARK_CAPTURE(BM_MiseAJourMassive, Nombres, true)->Unit(benchmark::kMillisecond)->Apply(Iterations<100>);
BENCHMARK_CAPTURE(BM_MiseAJourMassive, Textes, false)->Unit(benchmark::kMillisecond)->Apply(Iterations<100>);

const char* nomTableDatee(bool nombres) {
    return nombres ? "DATEES" : "DATEES_TEXTES";
}

void BM_MiseAJourDatee(benchmark::State& etat, bool nombres) {
    MesurerMisesAJour(etat, [&](int n) { return jetMiseAJour(nomTableDatee(nombres), n); });
}
BENCHMARK_CAPTURE(BM_MiseAJourDatee, Nombres, true)->Unit(benchmark::kMicrosecond)->Apply(Iterations<1>);
BENCHMARK_CAPTURE(BM_MiseAJourDatee, Textes, false)->Unit(benchmark::kMicrosecond)->Apply(Iterations<1>);

void BM_PremiereInsertionDatee(benchmark::State& etat, bool nombres) {
    MesurerPremieresEcritures(etat, nomTableDatee(nombres), [&](int n) {
        return QStringLiteral(
                   "INSERT INTO %1 (K, C1, C4, D) VALUES ('p%2', %3, %4.25, DATESERIAL(2025, %5, %6))")
            .arg(QLatin1String(nomTableDatee(nombres)))
            .arg(n)
            .arg(n % 100000)
            .arg(n % 10000)
            .arg(1 + n % 12)
            .arg(1 + n % 28);
    });
}
BENCHMARK_CAPTURE(BM_PremiereInsertionDatee, Nombres, true)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(Iterations<10>);
BENCHMARK_CAPTURE(BM_PremiereInsertionDatee, Textes, false)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(Iterations<10>);

void BM_EcritureNonGardee(benchmark::State& etat, bool nombres) {
    MesurerMisesAJour(
        etat,
        [&](int n) {
            return QStringLiteral("UPDATE %1 SET C1 = %2, C4 = %3.75 WHERE K = 'm%4'")
                .arg(nomTableTournante(nombres, n % NbTablesTournantes))
                .arg(n % 100000)
                .arg(n % 1000)
                .arg(n % 10);
        },
        NbTablesTournantes);
}
BENCHMARK_CAPTURE(BM_EcritureNonGardee, Nombres, true)->Unit(benchmark::kMicrosecond)->Apply(Iterations<1>);
BENCHMARK_CAPTURE(BM_EcritureNonGardee, Textes, false)->Unit(benchmark::kMicrosecond)->Apply(Iterations<1>);

// The generated firm, its dossier opened as the program opens it.
struct Dossier : CabinetBench {
    Dossier() : CabinetBench(QStringLiteral("ecritures.rpt")) { OuvrirDossierBench(); }
};

std::unique_ptr<Dossier>& DossierOuvertParLeBanc() {
    static std::unique_ptr<Dossier> d;
    return d;
}

// An entry of the OD journal in May 2025: ten bank debits and ten capital credits.
void BM_SaisieEcriture(benchmark::State& etat) {
    if (!DossierOuvertParLeBanc())
        DossierOuvertParLeBanc() = std::make_unique<Dossier>();
    TGenererEcriture moteur;
    QStringList erreurs;
    moteur.SetMethodeErreurEcriture([&](TErreurEcriture& e) { erreurs << QStringLiteral("%1").arg(int(e)); });
    int n = 0;
    for (auto _ : etat) {
        MesureInstructions m;
        ++n;
        const TErreurEcriture r = EnregistrerEcritureBench(moteur, n, LignesParEcriture);
        if (r != eeOk)
            echec(QStringLiteral("Écriture refusée : %1 %2").arg(int(r)).arg(erreurs.join(u' ')));
    }
    etat.SetItemsProcessed(etat.iterations() * LignesParEcriture);
}
BENCHMARK(BM_SaisieEcriture)->Unit(benchmark::kMillisecond)->Apply(Iterations<100>);

} // namespace

int main(int argc, char** argv) {
    return ExecuterBancsDossier(argc, argv, DossierOuvertParLeBanc());
}
