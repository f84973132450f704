// The verification run on a firm built by the generator at the size of a large firm: 500 dossiers
// with their three bases, about 2,000,000 references, and the central tables (about 2,000,000
// snapshot rows) on the MariaDB server. Half the firm is measured too, to show how the cost grows.
//
// - BM_Instantane: the snapshot loaded through the MySQL engine into its lookup structure, against
//   BM_InstantaneConnecteur, a plain Connector/C loop keeping what the project keeps (each row's
//   number and code index in arrays reserved for the rows, each code once); both give the
//   process's CPU time (the client's work) beside the wall time, which holds the server's work
//   common to both sides;
// - BM_Verification/N: the report run over the first N dossiers, against BM_Reference/N, a plain
//   program doing the same work: the nineteen SELECTs with their companion columns through the
//   sqlite3 C API (the store's JET collation registered, so that the text columns' statements
//   prepare), each number looked up in std::unordered_map, both report files written; it fails
//   loudly when a statement fails, and when its files differ from the project's by one byte;
// - BM_VerificationFenetre/N: the same run followed by what the program does with its lines: the
//   report window filled as the main window fills it, shown modally until its list has painted,
//   then closed (the offscreen platform: QT_QPA_PLATFORM=offscreen). The plain program keeps its
//   lines in memory as a window's list would hold them.
// With OMBRISEL_BENCH_ANOMALIES=toutes the firm's central base is changed after its generation so
// that every reference is faulty (half the documents gone from it, as after an incomplete restore;
// the other half tied to addresses of no dossier of the firm, as documents moved away): each
// reference then gives a report line. bench/verification/lignes.sh measures with it the cost of a
// reported line.
// Both sides run with the same library settings: the store turns SQLite's memory statistics off
// before the library starts, and so does this program before anything opens a base (checked: a
// side that found them on would stop); the journal mode and page size are the files' own, read
// by both sides alike.
// Run each benchmark in a process of its own (--benchmark_filter) to compare whole processes;
// each process writes its report files in a folder of its own, so that processes run side by side
// never share a file.
// The counter pic_memoire_Mo is the process's peak resident memory; the firm is generated in a
// child process and one snapshot at most is held at a time, so that peak is the measured work's own.
//
// Instructions: run under valgrind's callgrind with instrumentation and collection off at start
// (bench/verification/instructions.sh does it), each side counts exactly its measured work, one
// verification run, from the client requests around it; OMBRISEL_BENCH_ITERATIONS=1 runs it once.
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
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/jet/JetComparaisons.h"
#include "verification/U_VerificationDossiers.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mariadb/mysql.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <valgrind/callgrind.h>

namespace {

constexpr int ReferencesParColonne = 210; // 19 columns: about 4,000 references per dossier

QString variable(const char* nom) {
    return QString::fromLocal8Bit(qgetenv(nom));
}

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

// SQLite's settings as the store makes them, before the library starts (the store's own call then
// finds them made).
bool reglerSqlite() {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
}

// Memory statistics stay off: with them off, the library counts nothing.
void verifierReglagesSqlite() {
    if (sqlite3_memory_used() != 0)
        throw std::logic_error("SQLite memory statistics are on: the two sides would not run alike");
}

// The measured work alone is instrumented and counted when the process runs under callgrind.
struct MesureInstructions {
    MesureInstructions() {
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_TOGGLE_COLLECT;
    }
    ~MesureInstructions() {
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_STOP_INSTRUMENTATION;
    }
    MesureInstructions(const MesureInstructions&) = delete;
    MesureInstructions& operator=(const MesureInstructions&) = delete;
};

// Iterations of the report runs (OMBRISEL_BENCH_ITERATIONS, default 2).
int iterations() {
    const int n = variable("OMBRISEL_BENCH_ITERATIONS").toInt();
    return n > 0 ? n : 2;
}

// Every reference of the firm faulty (OMBRISEL_BENCH_ANOMALIES=toutes).
bool toutesEnAnomalie() {
    return variable("OMBRISEL_BENCH_ANOMALIES") == u"toutes";
}

// The generated central base changed so that no reference of the firm is sound: half the documents
// removed, the addresses of the others given codes of no dossier of the firm ("Z" + the code).
void rendreToutesLesReferencesFautives(const QString& schema) {
    const generateur::TConnexionMariaDB s = serveur();
    MYSQL* h = mysql_init(nullptr);
    const bool fait = mysql_real_connect(h, s.hote.toUtf8().constData(), s.utilisateur.toUtf8().constData(),
                                         s.motDePasse.toUtf8().constData(), schema.toUtf8().constData(),
                                         unsigned(s.port), nullptr, 0) &&
                      mysql_query(h, "DELETE FROM DOC_ARBO_ADR WHERE DAA_ID % 2 = 0") == 0 &&
                      mysql_query(h, "UPDATE ADRESSE SET ADR_CODE = CONCAT('Z', ADR_CODE)") == 0;
    if (!fait)
        fprintf(stderr, "base centrale non modifiée : %s\n", mysql_error(h));
    mysql_close(h);
    if (!fait)
        std::abort();
}

// The firm, generated once in a child process.
struct Firme {
    bool sqliteRegle = reglerSqlite();
    bool toutes = toutesEnAnomalie();
    // The names of what is kept of a firm whose references are all faulty.
    QString suffixe = toutes ? QStringLiteral("-toutes") : QString();
    QTemporaryDir temporaire;
    QString dossierConserve = variable("OMBRISEL_BENCH_CABINET");
    QString dir = dossierConserve.isEmpty() ? temporaire.path() : dossierConserve;
    // This process's own folder for the report files, inside the firm's folder.
    QTemporaryDir sorties{dir + QStringLiteral("/processus-XXXXXX")};
    QString schema = QStringLiteral("bench_verif_%1").arg(getpid());
    QString codeCabinet = QStringLiteral("1");
    QString repCompta;
    QStringList codes;
    std::unique_ptr<TZuvDataBase> central;
    TInstantaneYav yav;
    // The baseline's view of the snapshot, made by it: the code (index in codesYav) of each document,
    // and the further codes of the documents tied to several addresses.
    std::unordered_map<qint64, int> documents;
    std::unordered_multimap<qint64, int> autres;
    std::vector<std::string> codesYav;
    std::unordered_map<std::string, int> numeros;
    std::map<int, std::pair<QByteArray, QByteArray>> rapports; // the project's report files per size
    bool conserve = false;      // kept for later runs: the central schema stays
    size_t lignesCentrales = 0; // the snapshot's rows, counted once outside the measures
    // Where a kept firm keeps the project's report files of a run over n dossiers (0: the report,
    // 1: the lines to verify), for the baseline of a later process to compare with.
    QString copieRapport(int n, int i) const {
        return dir + QStringLiteral("/projet-%1-%2%3.txt").arg(n).arg(i).arg(suffixe);
    }

    // The baseline's view of the snapshot, read by a plain Connector/C loop.
    void chargerDocuments() {
        if (!documents.empty())
            return;
        MYSQL* h = dynamic_cast<TZuvMoteurMySQL&>(*central->Moteur()).MySQLDataBase().Handle();
        const QByteArray sql = TInstantaneYav::RequeteInstantane.toUtf8();
        if (mysql_real_query(h, sql.constData(), sql.size()) != 0)
            std::abort();
        MYSQL_RES* r = mysql_use_result(h);
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            if (!row[1])
                continue;
            const auto [c, nouveau] = numeros.emplace(row[0] ? row[0] : "", int(codesYav.size()));
            if (nouveau)
                codesYav.push_back(c->first);
            const qint64 n = std::atoll(row[1]);
            if (!documents.emplace(n, c->second).second)
                autres.emplace(n, c->second);
        }
        if (mysql_errno(h) != 0)
            std::abort();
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
        o.racine = dir + QStringLiteral("/cabinet-%1%2").arg(o.nbDossiers).arg(suffixe);
        o.codeCabinet = codeCabinet;
        o.referencesParColonne = ReferencesParColonne;
        o.documentsNonReferences = 10;
        o.serveurCentral = serveur();
        QFile marque(dir + QStringLiteral("/schema-%1%2.txt").arg(o.nbDossiers).arg(suffixe));
        conserve = !dossierConserve.isEmpty() && marque.open(QIODevice::ReadOnly);
        if (conserve)
            schema = QString::fromUtf8(marque.readAll().trimmed());
        o.schemaCentral = schema;
        if (!conserve) {
            generer(o);
            if (toutes)
                rendreToutesLesReferencesFautives(schema);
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
        central->CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL),
                             QStringLiteral("%1:%2").arg(s.hote).arg(s.port), s.motDePasse,
                             schema + QStringLiteral(".MDB"), QString(), s.utilisateur);
        central->Open();
        MYSQL* h = dynamic_cast<TZuvMoteurMySQL&>(*central->Moteur()).MySQLDataBase().Handle();
        if (mysql_query(h, "SELECT COUNT(*) FROM ADRESSE LEFT JOIN DOC_ARBO_ADR ON (ADRESSE.ADR_ID = "
                           "DOC_ARBO_ADR.ADR_ID)") != 0)
            std::abort();
        MYSQL_RES* r = mysql_store_result(h);
        MYSQL_ROW row = r ? mysql_fetch_row(r) : nullptr;
        lignesCentrales = row && row[0] ? size_t(std::atoll(row[0])) : 0;
        mysql_free_result(r);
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
    // What the project keeps: each row's number and the index of its code, in arrays reserved for
    // the firm's rows, and each code once.
    size_t lignes = 0;
    for (auto _ : etat) {
        std::vector<qint64> numeros;
        std::vector<int> indices;
        numeros.reserve(f.lignesCentrales);
        indices.reserve(f.lignesCentrales);
        std::vector<std::string> codes;
        std::unordered_map<std::string, int> index;
        int sansDocument = 0;
        if (mysql_real_query(h, sql.constData(), sql.size()) != 0) {
            etat.SkipWithError(mysql_error(h));
            return;
        }
        MYSQL_RES* r = mysql_use_result(h);
        int precedent = -1;
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            if (!row[1]) {
                ++sansDocument;
                continue;
            }
            const unsigned long* l = mysql_fetch_lengths(r);
            const std::string_view code(row[0] ? row[0] : "", row[0] ? l[0] : 0);
            if (precedent < 0 || codes[size_t(precedent)] != code) {
                const auto [it, nouveau] = index.emplace(code, int(codes.size()));
                if (nouveau)
                    codes.emplace_back(code);
                precedent = it->second;
            }
            numeros.push_back(std::atoll(row[1]));
            indices.push_back(precedent);
        }
        const bool echec = mysql_errno(h) != 0;
        mysql_free_result(r);
        if (echec) {
            etat.SkipWithError(mysql_error(h));
            return;
        }
        lignes = numeros.size() + size_t(sansDocument);
        benchmark::DoNotOptimize(numeros.data());
        benchmark::DoNotOptimize(indices.data());
    }
    etat.counters["lignes"] = double(lignes);
    compteurs(etat, 0);
}

// The first n dossiers of the firm (n = the argument's share of the whole firm, in percent).
int dossiersMesures(const benchmark::State& etat) {
    return std::max(1, int(Firme::firme().codes.size() * etat.range(0) / 100));
}

// The project's run over the first n dossiers of the firm, with its parameters.
QList<TDossierAVerifier> dossiersDe(int n) {
    QList<TDossierAVerifier> dossiers;
    for (int d = 0; d < n; ++d)
        dossiers.append({Firme::firme().codes[d], Firme::firme().codes[d]});
    return dossiers;
}

TParametresVerification parametresRun() {
    Firme& f = Firme::firme();
    TParametresVerification p;
    p.codeCabinet = f.codeCabinet;
    p.repCompta = f.repCompta;
    p.repTemporaire = f.sorties.path();
    return p;
}

// The report files of the project's first run of a size, kept for the baseline (in this process,
// and beside a kept firm for later processes).
void garderRapports(const TVerificationDossiers& v, int n) {
    Firme& f = Firme::firme();
    if (f.rapports.count(n))
        return;
    QFile a(v.FichierLog), b(v.FichierLigneAVerif);
    if (a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly))
        f.rapports[n] = {a.readAll(), b.readAll()};
    // Copied under this process's own name, then renamed: a process reading the copy meanwhile
    // sees the old file or the new one, never half of one.
    for (int i = 0; i < 2 && f.conserve; ++i) {
        const QString copie = f.copieRapport(n, i);
        const QString enCours = copie + QStringLiteral(".%1").arg(getpid());
        QFile::remove(enCours);
        if (QFile::copy(i == 0 ? v.FichierLog : v.FichierLigneAVerif, enCours))
            std::rename(QFile::encodeName(enCours).constData(), QFile::encodeName(copie).constData());
    }
}

// The widgets' application object of the window benchmark (offscreen platform), made outside the
// measure.
QApplication& applicationGraphique() {
    static int argc = 1;
    static char nom[] = "bench_verification";
    static char* argv[] = {nom, nullptr};
    static QApplication application(argc, argv);
    return application;
}

// Closes a modal window once its list has painted (a person who looked at it). No clock closes it
// otherwise: under valgrind, laying out a long list takes minutes before the first paint.
class FermetureApresPeinture : public QObject {
public:
    explicit FermetureApresPeinture(TFormErreurs& Fenetre) : fenetre_(Fenetre) {
        fenetre_.ListBoxErreurs->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !peinte_) {
            peinte_ = true;
            QTimer::singleShot(0, &fenetre_, &QDialog::reject);
        }
        return false;
    }
    bool Peinte() const { return peinte_; }

private:
    TFormErreurs& fenetre_;
    bool peinte_ = false;
};

// The project's run over the first dossiers of the firm; with Fenetre, followed by its report
// window as the main window (F_Ombrisel) fills and shows it.
void mesurerVerification(benchmark::State& etat, bool Fenetre) {
    if (serveurAbsent(etat))
        return;
    if (Fenetre)
        applicationGraphique();
    const QList<TDossierAVerifier> dossiers = dossiersDe(dossiersMesures(etat));
    const TParametresVerification p = parametresRun();
    qsizetype lignes = 0;
    TInstantaneYav& yav = Firme::firme().instantane(); // loaded outside the measure
    for (auto _ : etat) {
        TVerificationDossiers v;
        bool peinte = true;
        {
            const MesureInstructions mesure;
            v.VerifierDossiers(dossiers, yav, p);
            lignes = v.ListeRapport.size();
            if (Fenetre) {
                TFormIntErreurs rapport;
                rapport.setWindowTitle(QStringLiteral("Compte-rendu de traitement"));
                rapport.AjouterLignes(v.ListeRapport);
                const FermetureApresPeinture fermeture(rapport);
                rapport.AfficherFeuille();
                peinte = fermeture.Peinte();
                lignes = rapport.ListBoxErreurs->count();
            }
        }
        if (!peinte) {
            etat.SkipWithError("the report window never painted its list");
            return;
        }
        verifierReglagesSqlite();
        garderRapports(v, int(dossiers.size()));
    }
    etat.counters["lignes_rapport"] = double(lignes);
    compteurs(etat, double(dossiers.size()) * 19 * ReferencesParColonne);
}

void BM_Verification(benchmark::State& etat) {
    mesurerVerification(etat, false);
}

void BM_VerificationFenetre(benchmark::State& etat) {
    mesurerVerification(etat, true);
}

// The baseline's plain program: what a developer would write by hand to make the same two report
// files from the same bases with the sqlite3 C API and standard containers.
namespace plain {

// The collation the store declares its text columns with: ASCII letters compare without regard to
// case; a value holding other characters is compared by the store's own rule.
int collation(void*, int n1, const void* p1, int n2, const void* p2) {
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    for (int i = 0; i < std::min(n1, n2); ++i) {
        unsigned char x = a[i], y = b[i];
        if ((x | y) & 0x80)
            return jet::ComparerTexteJet(QString::fromUtf8(static_cast<const char*>(p1), n1),
                                         QString::fromUtf8(static_cast<const char*>(p2), n2));
        x = x >= 'A' && x <= 'Z' ? x + 32 : x;
        y = y >= 'A' && y <= 'Z' ? y + 32 : y;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return n1 == n2 ? 0 : n1 < n2 ? -1 : 1;
}

// Length without the final blanks (a single blank stays), as the store's cursors give texts.
int sansBlancs(const char* t, int n) {
    if (n == 1 && t[0] == ' ')
        return n;
    while (n > 0 && static_cast<unsigned char>(t[n - 1]) <= 0x20)
        --n;
    return n;
}

// The number of a "GED;<digits>" text fitting 32 bits; -1 otherwise.
qint64 numeroGed(const char* t, int n) {
    if (n < 5 || std::memcmp(t, "GED;", 4) != 0)
        return -1;
    int i = 4;
    const bool negatif = t[i] == '-';
    i += negatif;
    if (i >= n)
        return -1;
    qint64 v = 0;
    for (; i < n; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return -1;
        v = v * 10 + (t[i] - '0');
        if (v > (negatif ? 2147483648LL : 2147483647LL))
            return -1;
    }
    return negatif ? -v : v;
}

// UTF-8 to the report files' Windows-1252 (the texts here stay within Latin-1).
void ansi(std::string& sortie, const char* t, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c < 0x80) {
            sortie += char(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < n) {
            sortie += char(((c & 0x1F) << 6) | (static_cast<unsigned char>(t[++i]) & 0x3F));
        } else {
            sortie += '?';
            while (i + 1 < n && (static_cast<unsigned char>(t[i + 1]) & 0xC0) == 0x80)
                ++i;
        }
    }
}
void ansi(std::string& sortie, const std::string& t) {
    ansi(sortie, t.data(), t.size());
}

struct Ecrivain {
    FILE* f;
    explicit Ecrivain(const std::string& chemin) : f(std::fopen(chemin.c_str(), "wb")) {
        if (!f)
            std::abort();
    }
    void ligne(const std::string& l) {
        std::fwrite(l.data(), 1, l.size(), f);
        std::fwrite("\r\n", 1, 2, f);
    }
    ~Ecrivain() { std::fclose(f); }
};

} // namespace plain

// The project's two report files for the first n dossiers: those of a run of this size in this
// process, else those it kept beside a kept firm, else those of a run made now.
const std::pair<QByteArray, QByteArray>& rapportsProjet(int n) {
    Firme& f = Firme::firme();
    auto it = f.rapports.find(n);
    if (it != f.rapports.end())
        return it->second;
    QFile log(f.copieRapport(n, 0)), aVerifier(f.copieRapport(n, 1));
    if (f.conserve && log.open(QIODevice::ReadOnly) && aVerifier.open(QIODevice::ReadOnly))
        return f.rapports[n] = {log.readAll(), aVerifier.readAll()};
    TVerificationDossiers v;
    v.VerifierDossiers(dossiersDe(n), f.instantane(), parametresRun());
    auto lire = [](const QString& chemin) {
        QFile fichier(chemin);
        return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
    };
    return f.rapports[n] = {lire(v.FichierLog), lire(v.FichierLigneAVerif)};
}

void BM_Reference(benchmark::State& etat) {
    if (serveurAbsent(etat))
        return;
    Firme& f = Firme::firme();
    const int n = dossiersMesures(etat);
    f.chargerDocuments();
    const std::string log = (f.sorties.path() + QStringLiteral("/reference-log.txt")).toStdString();
    const std::string aVerifier =
        (f.sorties.path() + QStringLiteral("/reference-a-verifier.txt")).toStdString();
    size_t anomalies = 0;
    for (auto _ : etat) {
        const MesureInstructions mesure;
        std::vector<std::string> rapport;
        plain::Ecrivain fLog(log), fAVerifier(aVerifier);
        fLog.ligne("***Liste des enregistrements en anomalie***");
        fAVerifier.ligne("***Liste des lignes \xE0 v\xE9rifier lien GED Compta***");
        for (int d = 0; d < n; ++d) {
            const std::string code = f.codes[d].toStdString();
            const auto ici = f.numeros.find(code);
            const int numeroDossier = ici == f.numeros.end() ? -1 : ici->second;
            const std::string rep =
                (f.repCompta + u'/' + NomRepertoireDossier(f.codeCabinet, f.codes[d])).toStdString() + "/";
            for (const char* nom : {"D_COMPTA", "D_IMMO", "D_REVISION"}) {
                sqlite3* db = nullptr;
                if (sqlite3_open_v2((rep + nom + ".MDB").c_str(), &db,
                                    SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
                    sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr, plain::collation) !=
                        SQLITE_OK) {
                    etat.SkipWithError(sqlite3_errmsg(db));
                    sqlite3_close(db);
                    return;
                }
                for (const TColonneReference& col : ColonnesReference) {
                    if (qstrcmp(col.base, nom) != 0)
                        continue;
                    const std::string table = col.table;
                    const bool journal = table == "ECRITURE" || table == "HISTO_ECRITURE";
                    const bool piece = table == "LIGNE_ECRITURE" || table == "HISTO_LIGNE_ECRITURE";
                    const std::string sql =
                        std::string("SELECT ") + col.colonne +
                        (col.compagnon ? std::string(", ") + col.compagnon : std::string()) + " FROM " +
                        col.table + " WHERE " + col.colonne + (col.numerique ? " > 0" : " <> ''");
                    sqlite3_stmt* st = nullptr;
                    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
                        etat.SkipWithError((sql + " : " + sqlite3_errmsg(db)).c_str());
                        sqlite3_close(db);
                        return;
                    }
                    int rc;
                    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                        qint64 num;
                        if (col.numerique) {
                            num = sqlite3_column_int64(st, 0);
                        } else {
                            const char* texte = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                            num = plain::numeroGed(texte,
                                                   plain::sansBlancs(texte, sqlite3_column_bytes(st, 0)));
                            if (num == -1)
                                continue;
                        }
                        const char* autre = nullptr;
                        const auto it = f.documents.find(num);
                        if (it != f.documents.end()) {
                            bool meme = it->second == numeroDossier;
                            const std::string* plusPetit = f.codesYav[size_t(it->second)].empty()
                                                               ? nullptr
                                                               : &f.codesYav[size_t(it->second)];
                            for (auto [e, fin] = f.autres.equal_range(num); e != fin && !meme; ++e) {
                                meme = e->second == numeroDossier;
                                const std::string& c = f.codesYav[size_t(e->second)];
                                if (!c.empty() && (!plusPetit || c < *plusPetit))
                                    plusPetit = &c;
                            }
                            if (meme || !plusPetit)
                                continue;
                            autre = plusPetit->c_str();
                        }
                        std::string l;
                        const char* comp = col.compagnon
                                               ? reinterpret_cast<const char*>(sqlite3_column_text(st, 1))
                                               : nullptr;
                        const int nComp = comp ? plain::sansBlancs(comp, sqlite3_column_bytes(st, 1)) : 0;
                        if (journal) {
                            plain::ansi(l, comp ? comp : "", size_t(nComp));
                            l += " - ";
                        }
                        l += code + " - " + nom + " - " + table + " - " + col.colonne + " - " +
                             std::to_string(num);
                        if (piece) {
                            l += " - ";
                            plain::ansi(l, comp ? comp : "", size_t(nComp));
                        }
                        if (autre)
                            (l += " est r\xE9"
                                  "f\xE9renc\xE9"
                                  "e dans le dossier YAV ") += autre;
                        else
                            l += " n'est pas r\xE9"
                                 "f\xE9renc\xE9"
                                 "e dans la base YAV";
                        fLog.ligne(l);
                        rapport.push_back(std::move(l));
                    }
                    sqlite3_finalize(st);
                    if (rc != SQLITE_DONE) {
                        etat.SkipWithError(sqlite3_errmsg(db));
                        sqlite3_close(db);
                        return;
                    }
                }
                sqlite3_close(db);
            }
        }
        fLog.ligne("***" + std::to_string(rapport.size()) + " Enregistrement trouv\xE9s***");
        fAVerifier.ligne("***0 Lignes \xE0 v\xE9rifier lien GED Compta***");
        anomalies = rapport.size();
        verifierReglagesSqlite();
    }
    etat.counters["lignes_rapport"] = double(anomalies);
    compteurs(etat, double(n) * 19 * ReferencesParColonne);
    // The same files as the project's, byte for byte.
    const auto& [logProjet, aVerifierProjet] = rapportsProjet(n);
    QFile a(QString::fromStdString(log)), b(QString::fromStdString(aVerifier));
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != logProjet ||
        b.readAll() != aVerifierProjet)
        etat.SkipWithError("the baseline's report files differ from the project's");
}

} // namespace

// CPU: the whole process's time (the client's work), beside the wall time.
BENCHMARK(BM_Instantane)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_InstantaneConnecteur)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Verification)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(iterations());
BENCHMARK(BM_VerificationFenetre)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(iterations());
BENCHMARK(BM_Reference)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(iterations());
