// The balance rebuild's computation on a generated dossier holding 1,000,000 entry lines over
// 5,000 accounts and 24 months, on the Jet store:
// - BM_MoteurBalance: the entries' balance engine set as the rebuild sets it (four periods: the
//   exercise, the 24 months after it, and the same two cut at the review date; every account; no
//   folding; computed from the entries);
// - BM_Reference: a plain program's single pass: one statement through the sqlite3 C API on the
//   same file (the store's collation registered, which its text columns declare) reads each line
//   once in the table's order with its entry's date and reference and its account, and a hash map
//   sums the four periods' debits and credits by account (dates as year, month, day numbers; the
//   simulation filter in the periods that have it; an account kept in a period when it has a line
//   there with a sum, or is active).
// Both sides run with SQLite's memory statistics off, as the store sets them. Some entries are
// simulation entries and some have no reference, so that the filter counts. Both check that they
// found every account of the entries, and the debits and credits of every account and period to
// the cent against the engine's; a difference stops the run. OMBRISEL_BENCH_LIGNES changes the
// number of lines (default 1,000,000).
#include "accounting/entries/U_CreationTableBalArcEcritures.h"
#include "bench/accounting/DossierBench.h"
#include "platform/DateJour.h"
#include "platform/jet/JetComparaisons.h"
#include "platform/jet/JetFonctions.h"
#include "platform/jet/JetStore.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace {

constexpr int NbComptes = 5000;
constexpr int LignesParEcriture = 10;

int nbLignes() {
    const int n = qEnvironmentVariableIntValue("OMBRISEL_BENCH_LIGNES");
    return n >= LignesParEcriture ? n : 1000000;
}

double jour(int a, int m, int j) {
    return DateEnJour(QDate(a, m, j));
}

// The rebuild's four periods for the exercise 2025 reviewed up to 30/06/2025.
const TPeriode kPeriodes[4] = {{jour(2025, 1, 1), jour(2025, 12, 31)},
                               {jour(2026, 1, 1), jour(2028, 1, 1)},
                               {jour(2025, 1, 1), jour(2025, 6, 30)},
                               {jour(2025, 7, 1), jour(2027, 7, 1)}};

void executerSqlite(sqlite3* db, const char* sql) {
    char* erreur = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &erreur) != SQLITE_OK)
        echec(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(erreur)));
}

// A generated firm with one dossier, its entries added, opened as the program opens it.
struct Dossier : CabinetBench {
    int lignes = nbLignes();

    Dossier() : CabinetBench(QStringLiteral("balance.rpt")) {
        remplir();
        OuvrirDossierBench();
    }

    // The accounts, one journal, and the entries: ten lines per entry, the entries spread over
    // the 24 months of 2025 and 2026; each line's account, side and amount follow its number.
    void remplir() {
        {
            TJetStore s(base);
            s.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_REV_DATE = ?"), {jour(2025, 6, 30)});
            s.executer(QStringLiteral("DELETE FROM LIGNE_ECRITURE"));
            s.executer(QStringLiteral("DELETE FROM ECRITURE"));
        }
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(base).constData(), &db) != SQLITE_OK ||
            jet::EnregistrerFonctionsJet(db) != SQLITE_OK || jet::EnregistrerComparaisonsJet(db) != SQLITE_OK)
            echec(QStringLiteral("Base %1 illisible.").arg(base));
        executerSqlite(db, "BEGIN");
        executerSqlite(
            db,
            "INSERT INTO JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE, ARBOGED_ID) VALUES ('BAL', 'Banc', 4, 0)");
        const std::string comptes =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(NbComptes - 1) +
            ") INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT, CPT_QTE) SELECT (1 + i % 7) || "
            "printf('%07d', i), "
            "'Compte ' || i, 0, 'N', 'N' FROM n";
        executerSqlite(db, comptes.c_str());
        const int ecritures = lignes / LignesParEcriture;
        const std::string entrees =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(ecritures - 1) +
            ") INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, JNL_CODE, ECR_REF) SELECT 100000 + i, "
            "2025 + (i % 24) / 12, 1 + i % 12, 'BAL', CASE WHEN i % 50 = 3 THEN 'SIMU_' || i "
            "WHEN i % 7 = 1 THEN NULL ELSE '' END FROM n";
        executerSqlite(db, entrees.c_str());
        const std::string lignesSql =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(ecritures * LignesParEcriture - 1) +
            ") INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_PIV, LE_CRE_PIV) "
            "SELECT 100000 + i / 10, "
            "i % 10, 1 + (i / 10) % 28, (1 + (i * 7919 % 5000) % 7) || printf('%07d', i * 7919 % 5000), "
            "CASE WHEN i % 2 = 0 THEN (i % 99991) / 100.0 ELSE 0 END, CASE WHEN i % 2 = 1 THEN (i % 99989) / "
            "100.0 ELSE 0 END "
            "FROM n";
        executerSqlite(db, lignesSql.c_str());
        executerSqlite(db, "COMMIT");
        sqlite3_close(db);
    }
};

std::unique_ptr<Dossier>& DossierOuvertParLeBanc() {
    static std::unique_ptr<Dossier> d;
    return d;
}

Dossier& LeDossier() {
    if (!DossierOuvertParLeBanc())
        DossierOuvertParLeBanc() = std::make_unique<Dossier>();
    return *DossierOuvertParLeBanc();
}

// The debit and credit of each account by period, in cents.
using Soldes = std::map<std::string, std::array<long long, 8>>;

Soldes& SoldesMoteur() {
    static Soldes s;
    return s;
}

QString montants(const std::array<long long, 8>& l) {
    QStringList t;
    for (long long m : l)
        t << QString::number(m);
    return t.join(u' ');
}

// Every account of the entries found, and the same amounts as the engine's when it ran first.
void verifier(const Soldes& s, benchmark::State& etat) {
    const Soldes& m = SoldesMoteur();
    if (s.size() < size_t(NbComptes))
        echec(QStringLiteral("%1 comptes au lieu de %2.").arg(s.size()).arg(NbComptes));
    if (!m.empty() && m != s) {
        QStringList ecarts;
        for (const auto& [cle, l] : s)
            if (auto it = m.find(cle); it == m.end() || it->second != l)
                ecarts << QString::fromStdString(cle) + QStringLiteral(": ") + montants(l) +
                              QStringLiteral(" / ") +
                              (it == m.end() ? QStringLiteral("absent") : montants(it->second));
        echec(QStringLiteral("Soldes différents de ceux du moteur (%1 comptes contre %2) :\n")
                  .arg(s.size())
                  .arg(m.size()) +
              ecarts.mid(0, 10).join(u'\n'));
    }
    etat.SetItemsProcessed(etat.iterations() * LeDossier().lignes);
    etat.counters["lignes"] = LeDossier().lignes;
}

void BM_MoteurBalance(benchmark::State& etat) {
    LeDossier();
    Soldes t;
    for (auto _ : etat) {
        TCreationTableBalArcEcritures moteur;
        moteur.SimulANouveauNp1 = false;
        moteur.IgnorerBalanceArchiveeSurN = true;
        moteur.ForcerCalculBalance = true;
        TPeriodes p{};
        std::copy(std::begin(kPeriodes), std::end(kPeriodes), p.begin());
        moteur.SetPeriodes(p);
        TFourchettes f{};
        FourchettesTousComptes(f);
        moteur.SetFourchettes(f);
        moteur.MonnaieBal = u'N';
        moteur.CollectifsG = false;
        moteur.CollectifsCF = false;
        moteur.DetailCF = true;
        moteur.GestionSansAttente = true;
        moteur.Executer();
        const TTableMemBalArc& bal = moteur.TableMemBalArc();
        t.clear();
        for (int i = 0; i < bal.Count(); ++i) {
            if (bal.Cle(i).startsWith(u'0'))
                continue;
            std::array<long long, 8>& l = t[bal.Cle(i).toStdString()];
            for (int per = 0; per < 4; ++per) {
                l[size_t(2 * per)] = std::llround(bal.Lire(i, per, cdcDebit).versDouble() * 100);
                l[size_t(2 * per + 1)] = std::llround(bal.Lire(i, per, cdcCredit).versDouble() * 100);
            }
        }
        benchmark::DoNotOptimize(t);
    }
    SoldesMoteur() = t;
    verifier(t, etat);
}
BENCHMARK(BM_MoteurBalance)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int dateEntiere(double j) {
    const QDate d = JourEnDate(j);
    return d.year() * 10000 + d.month() * 100 + d.day();
}

void BM_Reference(benchmark::State& etat) {
    LeDossier();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(LeDossier().base).constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        jet::EnregistrerComparaisonsJet(db) != SQLITE_OK)
        echec(QStringLiteral("Base illisible."));
    // Each line once, in the table's order, with its entry's date and reference, and its account.
    const char* sql =
        "SELECT C.CPT_CODE, C.CPT_ACT, E.ECR_ANNEE * 10000 + E.ECR_MOIS * 100 + L.LE_JOUR, "
        "substr(E.ECR_REF, 1, 5) = 'SIMU_', L.LE_DEB_PIV, L.LE_CRE_PIV FROM LIGNE_ECRITURE L "
        "INNER JOIN ECRITURE E ON E.ECR_CODE = L.ECR_CODE INNER JOIN JOURNAL J ON J.JNL_CODE = E.JNL_CODE "
        "INNER JOIN COMPTE C ON C.CPT_CODE = L.CPT_CODE";
    int bornes[4][2];
    for (int per = 0; per < 4; ++per) {
        bornes[per][0] = dateEntiere(kPeriodes[per].Deb);
        bornes[per][1] = dateEntiere(kPeriodes[per].Fin);
    }
    // Per account: whether it is active, and per period its debit, credit and number of lines.
    struct Compte {
        bool actif = false;
        std::array<double, 8> montants{};
        std::array<int, 4> lignes{};
    };
    Soldes t;
    for (auto _ : etat) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            echec(QString::fromUtf8(sqlite3_errmsg(db)));
        std::unordered_map<std::string, Compte> comptes;
        comptes.reserve(2 * NbComptes);
        while (sqlite3_step(s) == SQLITE_ROW) {
            Compte& c = comptes[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))];
            c.actif = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), "O") == 0;
            const int date = sqlite3_column_int(s, 2);
            const bool simulation = sqlite3_column_int(s, 3) != 0;
            const double debit = sqlite3_column_double(s, 4), credit = sqlite3_column_double(s, 5);
            // The second period (it begins the day after the exercise) keeps the simulation
            // entries, the others leave them out.
            for (size_t per = 0; per < 4; ++per) {
                if (date < bornes[per][0] || date > bornes[per][1] || (simulation && per != 1))
                    continue;
                c.montants[2 * per] += debit;
                c.montants[2 * per + 1] += credit;
                ++c.lignes[per];
            }
        }
        sqlite3_finalize(s);
        t.clear();
        for (const auto& [cle, c] : comptes) {
            std::array<long long, 8>* l = nullptr;
            for (size_t per = 0; per < 4; ++per) {
                const long long debit = std::llround(c.montants[2 * per] * 100),
                                credit = std::llround(c.montants[2 * per + 1] * 100);
                if (c.lignes[per] == 0 || (debit == 0 && credit == 0 && !c.actif))
                    continue;
                if (!l)
                    l = &t[cle];
                (*l)[2 * per] = debit;
                (*l)[2 * per + 1] = credit;
            }
        }
        benchmark::DoNotOptimize(t);
    }
    sqlite3_close(db);
    verifier(t, etat);
}
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    return ExecuterBancsDossier(argc, argv, DossierOuvertParLeBanc());
}
