// Writes to the Jet store, each beside the same statement on the table's all-text twin: a table
// NOMBRES of six number columns (LONG, SHORT, DOUBLE, CURRENCY, DECIMAL, BIGINT, every type rule
// of the store on them) and a table TEXTES of the same names, each TEXT(30), keyed alike on a
// TEXT(12) column K. Both are written by the same Jet text, values as literals, as callers write:
// - BM_Insertion: one row added, a new key and new values each time;
// - BM_MiseAJour: two number columns of one row of 1,000 changed, new values each time;
// - BM_PremiereEcriture: the first write of a connection to the table (the connection opened and
//   closed around it, outside the measure);
// - BM_MiseAJourMassive: every row of 10,000 (items: rows);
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
#include <memory>
#include <valgrind/callgrind.h>

namespace {

constexpr int NbLignesMiseAJour = 1000;
constexpr int NbLignesMassives = 10000;
constexpr int LignesParEcriture = 20;

[[noreturn]] void echec(const QString& texte) {
    std::fprintf(stderr, "%s\n", qPrintable(texte));
    std::abort();
}

// The measured work alone is counted when the process runs under callgrind; the number of
// measures is written at the end for the count per measure.
int NbMesures = 0;
struct MesureInstructions {
    MesureInstructions() {
        ++NbMesures;
        CALLGRIND_TOGGLE_COLLECT;
    }
    ~MesureInstructions() { CALLGRIND_TOGGLE_COLLECT; }
    MesureInstructions(const MesureInstructions&) = delete;
    MesureInstructions& operator=(const MesureInstructions&) = delete;
};

// The two tables and the rows the updates change, in one base of a temporary folder.
struct Base {
    QTemporaryDir dossier;
    QString chemin;
    Base() {
        chemin = dossier.filePath(QStringLiteral("D_BANC.MDB"));
        TJetStore s = TJetStore::creer(chemin);
        s.executer(
            QStringLiteral("CREATE TABLE NOMBRES (K TEXT(12) PRIMARY KEY, C1 LONG, C2 SHORT, C3 DOUBLE, "
                           "C4 CURRENCY, C5 DECIMAL, C6 BIGINT)"));
        s.executer(QStringLiteral("CREATE TABLE TEXTES (K TEXT(12) PRIMARY KEY, C1 TEXT(30), C2 TEXT(30), "
                                  "C3 TEXT(30), C4 TEXT(30), C5 TEXT(30), C6 TEXT(30))"));
        for (const char* table : {"NOMBRES", "TEXTES"}) {
            TJetTransaction t(s);
            for (int i = 0; i < NbLignesMassives; ++i)
                s.executer(
                    QStringLiteral("INSERT INTO %1 (K, C1, C2, C3, C4, C5, C6) VALUES (?, ?, ?, ?, ?, ?, ?)")
                        .arg(QLatin1String(table)),
                    {QStringLiteral("m%1").arg(i), i, i % 1000, i * 0.5, i * 0.25, i % 100, i});
            t.valider();
        }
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

// Two number columns of the n-th row (of NbLignesMiseAJour) changed.
QString jetMiseAJour(bool nombres, int n) {
    return QStringLiteral("UPDATE %1 SET C1 = %2, C4 = %3.75 WHERE K = 'm%4'")
        .arg(QLatin1String(nomTable(nombres)))
        .arg(n % 100000)
        .arg(n)
        .arg(n % NbLignesMiseAJour);
}

void BM_MiseAJour(benchmark::State& etat, bool nombres) {
    TJetStore s(LaBase().chemin);
    int n = 0;
    s.executer(jetMiseAJour(nombres, n));
    for (auto _ : etat) {
        const QString jet = jetMiseAJour(nombres, ++n);
        MesureInstructions m;
        if (s.executer(jet) != 1)
            echec(QStringLiteral("Ligne non trouvée : %1").arg(jet));
    }
}
BENCHMARK_CAPTURE(BM_MiseAJour, Nombres, true)->Unit(benchmark::kMicrosecond)->Apply(Iterations<1>);
BENCHMARK_CAPTURE(BM_MiseAJour, Textes, false)->Unit(benchmark::kMicrosecond)->Apply(Iterations<1>);

void BM_PremiereEcriture(benchmark::State& etat, bool nombres) {
    const QString chemin = LaBase().chemin;
    int n = 0;
    for (auto _ : etat) {
        etat.PauseTiming();
        const QString jet = jetMiseAJour(nombres, ++n);
        {
            TJetStore s(chemin);
            s.requete(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(nomTable(nombres))));
            etat.ResumeTiming();
            {
                MesureInstructions m;
                s.executer(jet);
            }
            etat.PauseTiming();
        }
        etat.ResumeTiming();
    }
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
        TErreurEcriture r = moteur._InitEcriture(2025, 5, u'E', QStringLiteral("OD"));
        for (int i = 0; r == eeOk && i < LignesParEcriture; ++i) {
            const int paire = i / 2; // a debit and a credit of the same amount
            const Monnaie montant = Monnaie::depuisDouble(
                10 + (n * 37 + paire * 11) % 5000 + 0.25 * (paire % 4), Arrondi::AuPlusProchePair);
            const bool debit = i % 2 == 0;
            r = moteur._AjouterLigne(quint8(1 + (n + i) % 28), QStringLiteral("P%1").arg(n), QString(),
                                     QStringLiteral("Apport %1").arg(i), debit ? montant : Monnaie(),
                                     debit ? Monnaie() : montant,
                                     debit ? QStringLiteral("51210000") : QStringLiteral("10130000"));
        }
        if (r == eeOk)
            r = moteur.Valider(true);
        if (r != eeOk)
            echec(QStringLiteral("Écriture refusée : %1 %2").arg(int(r)).arg(erreurs.join(u' ')));
    }
    etat.SetItemsProcessed(etat.iterations() * LignesParEcriture);
}
BENCHMARK(BM_SaisieEcriture)->Unit(benchmark::kMillisecond)->Apply(Iterations<100>);

} // namespace

int main(int argc, char** argv) {
    return ExecuterBancs(argc, argv, [] {
        if (RUNNING_ON_VALGRIND)
            std::fprintf(stderr, "mesures %d\n", NbMesures);
        if (DossierOuvertParLeBanc()) {
            FermerDossierBench();
            DossierOuvertParLeBanc().reset();
        }
    });
}
