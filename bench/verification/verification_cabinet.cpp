// The verification run on a firm built by the generator at the size of a large firm: 500 dossiers
// with their three bases, about 2,000,000 references, and the central tables (about 2,000,000
// snapshot rows) on the MariaDB server. Half the firm is measured too, to show how the cost grows.
//
// - BM_Instantane: the snapshot loaded through the MySQL engine into its lookup structure, against
//   BM_InstantaneConnecteur, a plain Connector/C loop fetching the same rows;
// - BM_Verification/N: the report run over the first N dossiers, against BM_Reference/N, the same
//   nineteen SELECTs through the sqlite3 C API with each number looked up in a std::unordered_map.
// The counter pic_memoire_Mo is the process's peak resident memory; the firm is generated in a
// child process and one snapshot at most is held at a time, so that peak is the measured work's own.
//
// Needs the server's variables OMBRISEL_MYSQL_HOST/_PORT/_USER/_PASSWORD (scripts/mariadb start).
// OMBRISEL_BENCH_DOSSIERS changes the firm's size (default 500). OMBRISEL_BENCH_CABINET names a
// folder where the firm and the name of its central schema are kept between runs (one per size):
// a later run with the same folder and size reuses them instead of generating the firm again.
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/mysql/U_ZuvMoteurMySQL.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/U_LigneCommande.h"
#include "generateur/GenerateurCabinet.h"
#include "verification/U_VerificationDossiers.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <mariadb/mysql.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

constexpr int ReferencesParColonne = 210; // 19 columns: about 4,000 references per dossier

QString variable(const char* nom) { return QString::fromLocal8Bit(qgetenv(nom)); }

int nbDossiers() {
    const int n = variable("OMBRISEL_BENCH_DOSSIERS").toInt();
    return n > 1 ? n : 500;
}

generateur::TConnexionMariaDB serveur() {
    generateur::TConnexionMariaDB s;
    s.hote = variable("OMBRISEL_MYSQL_HOST");
    s.port = variable("OMBRISEL_MYSQL_PORT").toInt();
    s.utilisateur = variable("OMBRISEL_MYSQL_USER");
    s.motDePasse = variable("OMBRISEL_MYSQL_PASSWORD");
    s.socket = variable("OMBRISEL_MYSQL_SOCKET");
    return s;
}

// The firm, generated once in a child process.
struct Firme {
    QTemporaryDir temporaire;
    QString dossierConserve = variable("OMBRISEL_BENCH_CABINET");
    QString dir = dossierConserve.isEmpty() ? temporaire.path() : dossierConserve;
    QString schema = QStringLiteral("bench_verif_%1").arg(getpid());
    QString codeCabinet = QStringLiteral("1");
    QString repCompta;
    QStringList codes;
    std::unique_ptr<TZuvDataBase> central;
    TInstantaneYav yav;
    std::unordered_map<qint64, std::string> documents; // the baseline's view of the snapshot, made by it
    bool conserve = false; // kept for later runs: the central schema stays

    // The baseline's view of the snapshot, read by a plain Connector/C loop.
    void chargerDocuments() {
        if (!documents.empty())
            return;
        MYSQL* h = dynamic_cast<TZuvMoteurMySQL&>(*central->Moteur()).MySQLDataBase().Handle();
        const QByteArray sql = TInstantaneYav::RequeteInstantane.toUtf8();
        if (mysql_real_query(h, sql.constData(), sql.size()) != 0)
            std::abort();
        MYSQL_RES* r = mysql_use_result(h);
        while (MYSQL_ROW row = mysql_fetch_row(r))
            if (row[1])
                documents.emplace(std::atoll(row[1]), row[0] ? row[0] : "");
        mysql_free_result(r);
    }

    // Generates the firm in a child process, so that its memory is not counted in the peak.
    static void generer(const generateur::TOptionsCabinet& o) {
        QDir(o.racine).removeRecursively();
        const pid_t fils = fork();
        if (fils == 0) {
            int code = 0;
            try {
                const generateur::TCabinetGenere c = generateur::GenererCabinet(o);
                fprintf(stderr, "firme : %d dossiers, %lld références, %zu lignes centrales\n", o.nbDossiers,
                        static_cast<long long>(c.nbReferences), c.documentsCentraux.size());
            } catch (const std::exception& e) {
                fprintf(stderr, "génération impossible : %s\n", e.what());
                code = 1;
            }
            _exit(code);
        }
        int etat = 0;
        waitpid(fils, &etat, 0);
        if (!WIFEXITED(etat) || WEXITSTATUS(etat) != 0)
            std::abort();
    }

    Firme() {
        generateur::TOptionsCabinet o;
        o.nbDossiers = nbDossiers();
        o.racine = dir + QStringLiteral("/cabinet-%1").arg(o.nbDossiers);
        o.codeCabinet = codeCabinet;
        o.referencesParColonne = ReferencesParColonne;
        o.documentsNonReferences = 10;
        o.serveurCentral = serveur();
        QFile marque(dir + QStringLiteral("/schema-%1.txt").arg(o.nbDossiers));
        conserve = !dossierConserve.isEmpty() && marque.open(QIODevice::ReadOnly);
        if (conserve)
            schema = QString::fromUtf8(marque.readAll().trimmed());
        o.schemaCentral = schema;
        if (!conserve) {
            generer(o);
            if (!dossierConserve.isEmpty() && marque.open(QIODevice::WriteOnly))
                marque.write(schema.toUtf8());
            conserve = !dossierConserve.isEmpty();
        }
        repCompta = o.racine + QStringLiteral("/Compta");
        for (int i = 0; i < o.nbDossiers; ++i)
            codes << generateur::CodeDossierGenere(i);
        AjouterParametre(QStringLiteral("/REPBASE=") + o.racine + QStringLiteral("/Commun/Base"));

        EnregistrerCoucheDonnees();
        const generateur::TConnexionMariaDB s = serveur();
        central = std::make_unique<TZuvDataBase>();
        central->SetDatabaseName(QStringLiteral("DB_YAV_CLIENT"));
        central->CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                             s.motDePasse, schema + QStringLiteral(".MDB"), QString(), s.utilisateur);
    }
    // The run's snapshot, loaded on first use (after the loading benchmarks, so that the peak
    // memory counters see one snapshot at a time).
    TInstantaneYav& instantane() {
        if (!yav.Charge())
            yav.Charger(*central);
        return yav;
    }
    ~Firme() {
        // The data layer's statics may be gone by now: the base is left as it is, and the schema
        // dropped on a connection of its own.
        (void)central.release();
        if (conserve)
            return;
        const generateur::TConnexionMariaDB s = serveur();
        MYSQL* h = mysql_init(nullptr);
        if (mysql_real_connect(h, s.hote.toUtf8().constData(), s.utilisateur.toUtf8().constData(),
                               s.motDePasse.toUtf8().constData(), nullptr, unsigned(s.port), nullptr, 0))
            mysql_query(h, (QStringLiteral("DROP DATABASE IF EXISTS ") + schema).toUtf8().constData());
        mysql_close(h);
    }
    static Firme& firme() {
        static Firme f;
        return f;
    }
};

bool serveurAbsent(benchmark::State& etat) {
    if (variable("OMBRISEL_MYSQL_PORT").isEmpty()) {
        etat.SkipWithError("no server (source the env file of scripts/mariadb start)");
        return true;
    }
    return false;
}

void compteurs(benchmark::State& etat, double references) {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    etat.counters["references"] = references;
    etat.counters["pic_memoire_Mo"] = double(r.ru_maxrss) / 1024.0;
}

void BM_Instantane(benchmark::State& etat) {
    if (serveurAbsent(etat))
        return;
    Firme& f = Firme::firme();
    int lignes = 0;
    for (auto _ : etat) {
        TInstantaneYav yav;
        yav.Charger(*f.central);
        lignes = yav.Nombre();
    }
    etat.counters["lignes"] = lignes;
    compteurs(etat, 0);
}

void BM_InstantaneConnecteur(benchmark::State& etat) {
    if (serveurAbsent(etat))
        return;
    Firme& f = Firme::firme();
    MYSQL* h = dynamic_cast<TZuvMoteurMySQL&>(*f.central->Moteur()).MySQLDataBase().Handle();
    const QByteArray sql = TInstantaneYav::RequeteInstantane.toUtf8();
    for (auto _ : etat) {
        std::vector<std::pair<std::string, long long>> lignes;
        if (mysql_real_query(h, sql.constData(), sql.size()) != 0) {
            etat.SkipWithError(mysql_error(h));
            return;
        }
        MYSQL_RES* r = mysql_use_result(h);
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            const unsigned long* l = mysql_fetch_lengths(r);
            lignes.emplace_back(std::string(row[0] ? row[0] : "", row[0] ? l[0] : 0), row[1] ? std::atoll(row[1]) : 0);
        }
        mysql_free_result(r);
        benchmark::DoNotOptimize(lignes.size());
    }
    compteurs(etat, 0);
}

// The first n dossiers of the firm (n = the argument's share of the whole firm, in percent).
int dossiersMesures(const benchmark::State& etat) { return std::max(1, int(Firme::firme().codes.size() * etat.range(0) / 100)); }

void BM_Verification(benchmark::State& etat) {
    if (serveurAbsent(etat))
        return;
    Firme& f = Firme::firme();
    QList<TDossierAVerifier> dossiers;
    for (int d = 0; d < dossiersMesures(etat); ++d)
        dossiers.append({f.codes[d], f.codes[d]});
    TParametresVerification p;
    p.codeCabinet = f.codeCabinet;
    p.repCompta = f.repCompta;
    p.repTemporaire = f.dir;
    qsizetype lignes = 0;
    TInstantaneYav& yav = f.instantane(); // loaded outside the measure
    for (auto _ : etat) {
        TVerificationDossiers v;
        v.VerifierDossiers(dossiers, yav, p);
        lignes = v.ListeRapport.size();
    }
    etat.counters["lignes_rapport"] = double(lignes);
    compteurs(etat, double(dossiers.size()) * 19 * ReferencesParColonne);
}

void BM_Reference(benchmark::State& etat) {
    if (serveurAbsent(etat))
        return;
    Firme& f = Firme::firme();
    const int n = dossiersMesures(etat);
    f.chargerDocuments();
    for (auto _ : etat) {
        std::vector<std::string> rapport;
        for (int d = 0; d < n; ++d) {
            const std::string code = f.codes[d].toStdString();
            const std::string rep = (f.repCompta + u'/' + NomRepertoireDossier(f.codeCabinet, f.codes[d])).toStdString() + "/";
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
                    while (st && sqlite3_step(st) == SQLITE_ROW) {
                        const char* texte = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                        const qint64 num = col.numerique ? sqlite3_column_int64(st, 0) : std::atoll(texte + 4);
                        const auto it = f.documents.find(num);
                        if (it == f.documents.end() || it->second != code)
                            rapport.push_back(code + ";" + col.table + ";" + col.colonne + ";" + texte);
                    }
                    sqlite3_finalize(st);
                }
                sqlite3_close(db);
            }
        }
        benchmark::DoNotOptimize(rapport.size());
    }
    compteurs(etat, double(n) * 19 * ReferencesParColonne);
}

} // namespace

BENCHMARK(BM_Instantane)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InstantaneConnecteur)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Verification)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Reference)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);
