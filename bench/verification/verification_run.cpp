// The verification run in report mode over a generated firm, against a plain baseline that runs the
// same nineteen SELECTs on the same files through the sqlite3 C API and looks each number up in a
// std::unordered_map. Two firm sizes show how the cost grows with the number of references.
// The snapshot is filled in memory (its loading from the server is measured in bench_data_mysql_chargement).
#include "data/jet/U_ZuvMoteurJet.h"
#include "foundation/U_LigneCommande.h"
#include "platform/jet/JetStore.h"
#include "verification/U_VerificationDossiers.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <map>
#include <string>
#include <unordered_map>

namespace {

constexpr int ReferencesParDossier = 10000;

QString codeDossier(int d) { return QStringLiteral("%1").arg(d, 4, 10, QChar(u'0')); }

// A firm of `nbDossiers` dossiers, each with its three bases and ReferencesParDossier references
// spread over the nineteen columns; 90 % of the documents belong to the dossier, 5 % to another one,
// 5 % are unknown to the central database.
struct Cabinet {
    QTemporaryDir dir;
    int nbDossiers = 0;
    TInstantaneYav yav;
    std::unordered_map<qint64, std::string> documents; // the baseline's view of the snapshot

    explicit Cabinet(int n) : nbDossiers(n) {
        EnregistrerMoteurJet();
        // A firm's Base folder (structure files), as every installation has one.
        QDir().mkpath(dir.path() + QStringLiteral("/Base"));
        AjouterParametre(QStringLiteral("/REPBASE=") + dir.path() + QStringLiteral("/Base"));
        qint64 numero = 1;
        for (int d = 0; d < n; ++d) {
            const QString code = codeDossier(d);
            const QString rep = dir.path() + QStringLiteral("/compta/A") + code;
            QDir().mkpath(rep);
            std::map<std::string, sqlite3*> bases;
            for (const char* nom : {"D_COMPTA", "D_IMMO", "D_REVISION"}) {
                const QString chemin = rep + u'/' + QLatin1String(nom) + QStringLiteral(".MDB");
                TJetStore s = TJetStore::creer(chemin);
                for (const TColonneReference& c : ColonnesReference) {
                    if (qstrcmp(c.base, nom) != 0)
                        continue;
                    s.executer(QStringLiteral("CREATE TABLE %1 (%2 %3%4)")
                                   .arg(QLatin1String(c.table), QLatin1String(c.colonne),
                                        c.numerique ? QStringLiteral("LONG") : QStringLiteral("TEXT(50)"),
                                        c.compagnon ? QStringLiteral(", %1 TEXT(10)").arg(QLatin1String(c.compagnon))
                                                    : QString()));
                }
                s.fermer();
                sqlite3* db = nullptr;
                sqlite3_open(QFile::encodeName(chemin).constData(), &db);
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                bases[nom] = db;
            }
            for (int i = 0; i < ReferencesParDossier; ++i, ++numero) {
                // most references are in the entry tables, the rest spread over the other columns
                const TColonneReference& c = ColonnesReference[i % 4 == 0 ? 4 + (i / 4) % 15 : (i % 4) - 1 + (i % 4 == 3)];
                const std::string valeur = c.numerique ? std::to_string(numero) : "GED;" + std::to_string(numero);
                const std::string sql = std::string("INSERT INTO ") + c.table + " (" + c.colonne +
                                        (c.compagnon ? std::string(", ") + c.compagnon : std::string()) + ") VALUES ('" +
                                        valeur + "'" + (c.compagnon ? ", 'VT'" : "") + ")";
                sqlite3_exec(bases[c.base], sql.c_str(), nullptr, nullptr, nullptr);
                const int tirage = i % 20;
                if (tirage == 0)
                    continue; // unknown
                const QString proprietaire = tirage == 1 ? codeDossier((d + 1) % n) : code;
                yav.Ajouter(proprietaire, numero);
                documents.emplace(numero, proprietaire.toStdString());
            }
            for (auto& [nom, db] : bases) {
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_close(db);
            }
        }
        yav.MarquerCharge(true);
    }
};

Cabinet& cabinet(int n) {
    static std::map<int, std::unique_ptr<Cabinet>> cabinets;
    auto& c = cabinets[n];
    if (!c)
        c = std::make_unique<Cabinet>(n);
    return *c;
}

void compteurs(benchmark::State& etat, int nbDossiers) {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    etat.counters["references"] = double(nbDossiers) * ReferencesParDossier;
    etat.counters["pic_memoire_Mo"] = double(r.ru_maxrss) / 1024.0;
}

void BM_VerificationRapport(benchmark::State& etat) {
    Cabinet& c = cabinet(int(etat.range(0)));
    QList<TDossierAVerifier> dossiers;
    for (int d = 0; d < c.nbDossiers; ++d)
        dossiers.append({codeDossier(d), codeDossier(d)});
    TParametresVerification p;
    p.codeCabinet = QStringLiteral("A");
    p.repCompta = c.dir.path() + QStringLiteral("/compta");
    p.repTemporaire = c.dir.path();
    for (auto _ : etat) {
        TVerificationDossiers v;
        v.VerifierDossiers(dossiers, c.yav, p);
        benchmark::DoNotOptimize(v.ListeRapport.size());
    }
    compteurs(etat, c.nbDossiers);
}

// The baseline: the same SELECTs, each number looked up, one report line kept per faulty reference.
void BM_Reference(benchmark::State& etat) {
    Cabinet& c = cabinet(int(etat.range(0)));
    for (auto _ : etat) {
        std::vector<std::string> rapport;
        for (int d = 0; d < c.nbDossiers; ++d) {
            const std::string code = codeDossier(d).toStdString();
            const std::string rep = (c.dir.path() + QStringLiteral("/compta/A")).toStdString() + code + "/";
            for (const char* nom : {"D_COMPTA", "D_IMMO", "D_REVISION"}) {
                sqlite3* db = nullptr;
                sqlite3_open_v2((rep + nom + ".MDB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
                for (const TColonneReference& col : ColonnesReference) {
                    if (qstrcmp(col.base, nom) != 0)
                        continue;
                    const std::string sql = std::string("SELECT ") + col.colonne + " FROM " + col.table + " WHERE " +
                                            col.colonne + (col.numerique ? " > 0" : " <> ''");
                    sqlite3_stmt* st = nullptr;
                    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
                    while (sqlite3_step(st) == SQLITE_ROW) {
                        const char* texte = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                        const qint64 n = col.numerique ? sqlite3_column_int64(st, 0) : std::atoll(texte + 4);
                        const auto it = c.documents.find(n);
                        if (it == c.documents.end() || it->second != code)
                            rapport.push_back(code + ";" + col.table + ";" + col.colonne + ";" + texte);
                    }
                    sqlite3_finalize(st);
                }
                sqlite3_close(db);
            }
        }
        benchmark::DoNotOptimize(rapport.size());
    }
    compteurs(etat, c.nbDossiers);
}

} // namespace

BENCHMARK(BM_VerificationRapport)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
