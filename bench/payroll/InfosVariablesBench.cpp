// Warm lookups of the payroll variables cache on a generated firm: 2,000 rubriques with their
// general values, two funds and one agreement on the firm's commons, and a dossier of 20
// establishments, one activity each, with establishment and activity rows for period 3 of 2025.
// - BM_InfosVariableActivite: 1,000,000 `InfosVariableActivite` lookups (dossier caches on, one
//   period, every rubrique for every activity in turn), each lookup already made once;
// - BM_Reference: a plain program answering the same five-level lookups (rubrique, general, fund,
//   agreement, establishment, activity) from std::unordered_maps filled with the same rows.
// Before measuring, the two answer the same amounts for every (rubrique, activity); a difference
// stops the run. The lookups stay in the dossier's vintage, whose tables are already on their base:
// pointing them there must cost nothing. OMBRISEL_BENCH_RECHERCHES changes the number of lookups.
#include "data/U_EnregistrementDonnees.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "generateur/CachesRubriques.h"
#include "generateur/GenerateurCabinet.h"
#include "payroll/D_BDDInfosVariables.h"
#include "payroll/D_BDDPaie.h"
#include "payroll/U_EnregistrementPaie.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace {

// Builds a throwaway payroll firm on disk, then times the same cycle of lookups against the
// payroll module and against plain hash maps. The first benchmark to run creates the firm: its
// rows are written straight into the bases, the dossier is opened through the application's data
// modules, and every lookup is compared with the maps, which also makes each one once before
// timing. The same rows are described twice, in the constructor of Donnees and in remplir, so a
// change to one needs the same change to the other. The firm must be created after the application
// object and released before the data modules.
constexpr int NbRubriques = 2000, PremiereRubrique = 1000, NbEtablissements = 20, Millesime = 2025,
              Periode = 3;

// An unset, unreadable, zero or negative value falls back to 1,000,000, because
// qEnvironmentVariableIntValue gives 0 when it cannot read a number.
int nbRecherches() {
    const int n = qEnvironmentVariableIntValue("OMBRISEL_BENCH_RECHERCHES");
    return n > 0 ? n : 1000000;
}

// Aborting runs no destructors, so the temporary directories stay on disk after a failure.
[[noreturn]] void echec(const QString& texte) {
    std::fprintf(stderr, "%s\n", qPrintable(texte));
    std::abort();
}

// Two digits with a leading zero: 3 gives "E03", 20 gives "E20". The bases and the map keys both
// take their codes from here.
QString etablissement(int k) {
    return QStringLiteral("E%1").arg(k, 2, 10, QChar(u'0'));
}
// Callers ask only for even codes, so the funds alternate: 1000 gives CAI1, 1002 gives CAI2, 1004
// gives CAI1.
QString caisse(int code) {
    return code % 4 == 0 ? QStringLiteral("CAI1") : QStringLiteral("CAI2");
}

// One level's row: the amounts it gives (elements 1 to 6).
struct Ligne {
    // Held in ten-thousandths, the unit dixMilliemes() is compared with, and indexed from 0:
    // element 1 is at index 0.
    std::array<qint64, 6> montants{};
    // Tells an amount that was given from one that is absent; only given elements replace those of
    // a lower level.
    std::array<bool, 6> donnes{};
};
// Takes indexes from 0 and whole amounts: {1, 2} stores 20000 at index 1 and marks it given.
Ligne ligne(std::initializer_list<std::pair<int, qint64>> elements) {
    Ligne l;
    for (auto [k, v] : elements) {
        l.montants[size_t(k)] = v * 10000;
        l.donnes[size_t(k)] = true;
    }
    return l;
}

// The rows of every level, as the bases receive them. The keys join their parts with "|".
struct Donnees {
    std::unordered_map<int, Ligne> generales;
    // Keys are fund|rubrique, agreement|fund|rubrique, establishment|rubrique and
    // activity|rubrique. An agreement row for no particular fund leaves the middle part empty, as
    // in "CC1||1002".
    std::unordered_map<std::string, Ligne> caisses, conventions, etablissements, activites;
    // An empty establishment part, as in "|1000", stands for every establishment.
    std::unordered_map<std::string, std::string> lignesCaisse; // establishment|rubrique -> fund
    std::unordered_map<int, std::pair<std::string, std::string>> activitesEtab; // -> establishment, agreement

    // The divisors decide which levels a rubrique has. 1020 has them all: for activity 2, which
    // has the agreement, the base goes from 1020 to 3, the rate from 1 to 2, and indexes 2 and 5
    // receive 5 and 7. Activity 1 has no agreement and keeps the base 1020.
    Donnees() {
        for (int c = PremiereRubrique; c < PremiereRubrique + NbRubriques; ++c) {
            const std::string code = std::to_string(c);
            generales[c] = ligne({{0, c}, {1, 1}});
            if (c % 2 == 0) {
                caisses[caisse(c).toStdString() + '|' + code] = ligne({{1, 2}});
                lignesCaisse["|" + code] = caisse(c).toStdString();
            }
            if (c % 3 == 0)
                conventions["CC1||" + code] = ligne({{0, 3}});
            for (int e = 1; e <= NbEtablissements; ++e) {
                const std::string eta = etablissement(e).toStdString();
                if (c % 10 == 0)
                    etablissements[eta + '|' + code] = ligne({{2, 5}});
                if (c % 20 == 0)
                    activites[std::to_string(e) + '|' + code] = ligne({{5, 7}});
            }
        }
        // Activity e belongs to establishment e, and only the even ones carry the agreement, so
        // lookups with and without that level are both exercised.
        for (int e = 1; e <= NbEtablissements; ++e) {
            const std::string eta = etablissement(e).toStdString();
            activitesEtab[e] = {eta, e % 2 == 0 ? "CC1" : ""};
        }
    }
};

// Lays one level over the result so far: given elements overwrite, the others keep what a lower
// level set. A null level changes nothing, so the result of trouver can be passed straight in.
void poser(Ligne& valeur, const Ligne* niveau) {
    if (!niveau)
        return;
    for (size_t k = 0; k < 6; ++k)
        if (niveau->donnes[k]) {
            valeur.montants[k] = niveau->montants[k];
            valeur.donnes[k] = true;
        }
}

// The pointer refers into the map itself; it stays valid because the maps are not modified once
// Donnees is built.
template <class Cle> const Ligne* trouver(const std::unordered_map<Cle, Ligne>& m, const Cle& cle) {
    const auto it = m.find(cle);
    return it == m.end() ? nullptr : &it->second;
}

// The baseline's levels for an activity: general, fund, agreement, establishment, activity.
Ligne reference(const Donnees& d, int code, int activite) {
    const std::string rubrique = std::to_string(code);
    // An activity reads its own agreement only.
    const auto& [eta, accord] = d.activitesEtab.at(activite);
    // A fund line of the activity's own establishment wins over one for all establishments. The
    // generated rows are all of the second kind, so the first search misses and its cost is part
    // of the baseline.
    std::string fonds;
    if (auto it = d.lignesCaisse.find(eta + '|' + rubrique); it != d.lignesCaisse.end())
        fonds = it->second;
    else if (auto tous = d.lignesCaisse.find('|' + rubrique); tous != d.lignesCaisse.end())
        fonds = tous->second;
    Ligne v;
    // The calls to poser run from the most general level to the most specific; since each
    // overwrites the one before, changing their order changes the amounts.
    poser(v, trouver(d.generales, code));
    if (!fonds.empty())
        poser(v, trouver(d.caisses, fonds + '|' + rubrique));
    // The agreement's row for no particular fund comes first, so that a row for the rubrique's own
    // fund can override it.
    if (!accord.empty()) {
        poser(v, trouver(d.conventions, accord + "||" + rubrique));
        if (!fonds.empty())
            poser(v, trouver(d.conventions, accord + '|' + fonds + '|' + rubrique));
    }
    poser(v, trouver(d.etablissements, eta + '|' + rubrique));
    poser(v, trouver(d.activites, std::to_string(activite) + '|' + rubrique));
    return v;
}

// The generated firm with the rows above, its payroll dossier opened for 2025.
struct Firme {
    // Declared first, so it is destroyed last: the module goes before the directory and its
    // contents are removed.
    QTemporaryDir temporaire;
    Donnees donnees;
    std::unique_ptr<TModuleInfosVariables> module;

    Firme() {
        const QString racine = temporaire.path();
        EnregistrerCoucheDonnees();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        const QString repBase = racine + QStringLiteral("/Base");
        QDir().mkpath(repBase);
        // This base lies in the directory that /REPBASE= names first; the parameter is moved to
        // the generated firm's own directory once that exists.
        TJetStore::creer(repBase + QStringLiteral("/TEMP.MDB"))
            .executer(QStringLiteral("CREATE TABLE MODELE (X INTEGER)"));
        ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
        InitialiserFichierErreurs(racine, QStringLiteral("paie.rpt"), true);
        RepTemporaire = racine + QStringLiteral("/tmp");
        QDir().mkpath(RepTemporaire);
        ContexteGestion().EnregCabinet.CAB_CODE = QStringLiteral("1");
        EnregistrerBasesDossier();
        EnregistrerPaie();
        // From here on, whatever reads APPDATA gets a path inside the temporary directory.
        qputenv("APPDATA", QFile::encodeName(racine + QStringLiteral("/appdata")));

        generateur::TOptionsCabinet options;
        options.racine = racine + QStringLiteral("/cabinet");
        options.nbDossiers = 1;
        options.referencesParColonne = 0;
        options.documentsNonReferences = 0;
        options.anomalies = false;
        options.millesimesPaie = {Millesime};
        const generateur::TCabinetGenere cabinet = generateur::GenererCabinet(options);
        ModifierParametre(QStringLiteral("/REPBASE="), cabinet.repBase, QStringLiteral("="));
        AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration);
        const QString dossierPaie =
            cabinet.repPaie + u'/' + NomRepertoireDossier(cabinet.codeCabinet, QStringLiteral("0001"));
        // The rows go in before the data modules open these bases below. The file name carries the
        // vintage: D_PAIE2025.MDB.
        remplir(cabinet.repCommun, dossierPaie + QStringLiteral("/D_PAIE%1.MDB").arg(Millesime));

        TDataModuleBDDCommun& commun = DataModuleBDDCommun();
        commun.InitialiserCommun();
        TAttente attente;
        commun.OuvrirCommunGeneral(cabinet.codeCabinet, QStringLiteral("ADMIN"), aPaie, &attente);
        RepCommun = cabinet.repCommun;
        TDataModuleBDDPaie& paie = DataModuleBDDPaie();
        paie.OuvrirCommun(&attente);
        paie.SetMillesime(Millesime);
        if (!paie.OuvrirDossier(QStringLiteral("0001")))
            echec(QStringLiteral("Le dossier de paie ne s'est pas ouvert."));
        // Created only once the commons and the dossier are open. The cache is switched on before
        // verifier, so that the checking lookups are the ones that warm it.
        module = std::make_unique<TModuleInfosVariables>();
        module->InfosActEnCache(true);
        verifier();
    }

    // Writes to the bases the rows that Donnees holds in memory. The year 2025 and period 3 are
    // literals in the SQL, so changing Millesime or Periode means changing them here too.
    void remplir(const QString& repCommun, const QString& baseDossier) {
        {
            // The inner block destroys the transaction and the store before EcrireCachesRubriques
            // is given the same file.
            TJetStore cd(repCommun + QStringLiteral("/C_PAIECD.MDB"));
            TJetTransaction t(cd);
            for (int c = PremiereRubrique; c < PremiereRubrique + NbRubriques; ++c)
                cd.executer(
                    QStringLiteral(
                        "INSERT INTO RUBRIQUE (RUB_CODE, RUB_LIB, RUB_TYPE_CHARGE) VALUES (?, ?, ?)"),
                    {c, QStringLiteral("Rubrique %1").arg(c), c % 7 == 0 ? QStringLiteral("3") : QString()});
            t.valider();
        }
        generateur::EcrireCachesRubriques(repCommun + QStringLiteral("/C_PAIECD.MDB"), repCommun);
        TJetStore p(repCommun + QStringLiteral("/C_PAIE.MDB"));
        TJetTransaction tp(p);
        p.executer(QStringLiteral("INSERT INTO TYPE_BORDEREAU (TB_CODE) VALUES ('CAI1'), ('CAI2')"));
        p.executer(QStringLiteral("INSERT INTO PARAMETRE_CONVENTIONNEL (PC_CODE) VALUES ('CC1')"));
        for (int c = PremiereRubrique; c < PremiereRubrique + NbRubriques; ++c) {
            // The code is also the base amount, hence c twice. General, fund and agreement rows
            // are dated month 1 while the lookups ask for period 3, so the check also requires
            // that earlier rows still apply.
            p.executer(
                QStringLiteral("INSERT INTO VARIABLE (VAR_CODE, VAR_ANNEE, VAR_MOIS, VAR_LIB, VAR_BASE_SAL, "
                               "VAR_TX_SAL) VALUES (?, 2025, 1, 'Générale', ?, 1)"),
                {c, c});
            if (c % 2 == 0)
                p.executer(
                    QStringLiteral("INSERT INTO VAR_CAISSE (TB_CODE, VARC_CODE, VARC_ANNEE, VARC_MOIS, "
                                   "VARC_TX_SAL) VALUES (?, ?, 2025, 1, 2)"),
                    {caisse(c), c});
            // The empty TB_CODE matches the empty middle part of the "CC1||" keys.
            if (c % 3 == 0)
                p.executer(QStringLiteral(
                               "INSERT INTO VARIABLE_CONVENTIONNELLE (PC_CODE, TB_CODE, VC_CODE, VC_ANNEE, "
                               "VC_MOIS, VC_BASE_SAL) VALUES ('CC1', '', ?, 2025, 1, 3)"),
                           {c});
        }
        tp.valider();
        TJetStore d(baseDossier);
        TJetTransaction td(d);
        for (int e = 1; e <= NbEtablissements; ++e) {
            d.executer(QStringLiteral("INSERT INTO ETABLISSEMENT (ETA_CODE, PC_CODE) VALUES (?, ?)"),
                       {etablissement(e), e % 2 == 0 ? QStringLiteral("CC1") : QString()});
            d.executer(
                QStringLiteral(
                    "INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE, ETA_CODE, PC_CODE) VALUES (?, 'S', ?, ?)"),
                {e, etablissement(e), e % 2 == 0 ? QStringLiteral("CC1") : QString()});
        }
        for (int c = PremiereRubrique; c < PremiereRubrique + NbRubriques; ++c) {
            if (c % 2 == 0)
                d.executer(QStringLiteral(
                               "INSERT INTO LIGNE_CAISSE (ETA_CODE, RUB_CODE, TB_CODE) VALUES ('', ?, ?)"),
                           {c, caisse(c)});
            for (int e = 1; e <= NbEtablissements; ++e) {
                // The column name is filled in by arg before the values are bound. VAR_MT_SAL is
                // index 2 of a Ligne and VAR_MT_PAT index 5.
                const QString var =
                    QStringLiteral("INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, %1) "
                                   "VALUES (?, ?, ?, 3, ?)");
                // An establishment row has activity 0, and an activity row has an empty
                // establishment. That gives 200 × 20 = 4,000 rows of the first kind and 100 × 20 =
                // 2,000 of the second.
                if (c % 10 == 0)
                    d.executer(var.arg(QStringLiteral("VAR_MT_SAL")), {etablissement(e), 0, c, 5});
                if (c % 20 == 0)
                    d.executer(var.arg(QStringLiteral("VAR_MT_PAT")), {QString(), e, c, 7});
            }
        }
        td.valider();
    }

    // Both answer the same amounts for every (rubrique, activity); every lookup is made once.
    void verifier() {
        for (int e = 1; e <= NbEtablissements; ++e)
            for (int c = PremiereRubrique; c < PremiereRubrique + NbRubriques; ++c) {
                const TInfosVariable i = module->InfosVariableActivite(c, Millesime, Periode, e);
                const Ligne r = reference(donnees, c, e);
                // ZeroNull has the opposite sense of donnes, so equal flags are a mismatch.
                // Amounts are compared only where the baseline has one, and the first difference
                // aborts.
                for (size_t k = 0; k < 6; ++k)
                    if (i.ZeroNull[k] == r.donnes[k] ||
                        (r.donnes[k] && i.Montants[k].dixMilliemes() != r.montants[k]))
                        echec(QStringLiteral("Rubrique %1, activité %2, élément %3 : %4 au lieu de %5")
                                  .arg(c)
                                  .arg(e)
                                  .arg(k + 1)
                                  .arg(i.Montants[k].dixMilliemes())
                                  .arg(r.montants[k]));
            }
    }
};

// Made by the first benchmark that needs it, freed by main before the data modules and the
// application object go.
std::unique_ptr<Firme> g_firme;

// Building on demand keeps the costly set-up out of runs that execute no benchmark, and places it
// after main has made the application object that the constructor relies on.
Firme& firme() {
    if (!g_firme)
        g_firme = std::make_unique<Firme>();
    return *g_firme;
}

void BM_InfosVariableActivite(benchmark::State& etat) {
    // Fetched before the timed loop, so that building and checking the firm is not measured.
    Firme& f = firme();
    const int n = nbRecherches();
    for (auto _ : etat)
        for (int k = 0; k < n; ++k) {
            // Goes through all the rubriques of one activity before the next: k = 4321 asks for
            // rubrique 1321 of activity 3. The cycle restarts after 2,000 × 20 = 40,000 lookups,
            // so the default million makes 25 passes.
            const TInfosVariable i =
                f.module->InfosVariableActivite(PremiereRubrique + k % NbRubriques, Millesime, Periode,
                                                1 + (k / NbRubriques) % NbEtablissements);
            benchmark::DoNotOptimize(i.Montants);
        }
    // An inverted rate is time divided by count, so the counter reads as seconds per lookup
    // whatever the number of lookups.
    etat.counters["par_recherche"] = benchmark::Counter(
        double(n) * double(etat.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// One iteration already holds the whole series of lookups; the three repetitions share the same
// firm and its warm cache.
BENCHMARK(BM_InfosVariableActivite)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_Reference(benchmark::State& etat) {
    // Goes through firme() although only the maps are needed, so the baseline is also checked
    // against the module before it is timed.
    const Donnees& d = firme().donnees;
    const int n = nbRecherches();
    for (auto _ : etat)
        for (int k = 0; k < n; ++k) {
            // Same sequence of keys as the module's benchmark. The time includes building the
            // string keys, which reference does afresh at each call.
            const Ligne l =
                reference(d, PremiereRubrique + k % NbRubriques, 1 + (k / NbRubriques) % NbEtablissements);
            benchmark::DoNotOptimize(l.montants);
        }
    etat.counters["par_recherche"] = benchmark::Counter(
        double(n) * double(etat.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, since that is when Qt chooses its platform plugin; a
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application object, so the directory is removed after that object is
    // destroyed.
    QTemporaryDir registre;
    qputenv("OMBRISEL_REGISTRE", QFile::encodeName(registre.path()));
    QApplication application(argc, argv);
    // Initialize takes its own options out of argv, so whatever remains is unknown and ends the
    // program before any firm is built.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The firm, then the data modules and the forms of the process-wide factory go while the
    // data layer and the application object are still there.
    g_firme.reset();
    // Payroll goes before the commons, the reverse of the order in which Firme opened them.
    LibererDataModuleBDDPaie();
    LibererDataModuleBDDCommun();
    LibererFabriqueFiches();
    return 0;
}
