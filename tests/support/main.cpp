// Test main shared by every test program: pins the time zone, gives the process its own private
// runtime folder, registry and configuration folder (so parallel test programs never share the
// error log, fixed-name files or registry values, nor read the user's), sets the amounts'
// settings as the program's start-up does, and runs under a QApplication on the offscreen
// platform, so widget tests need no display. A program that holds the tests of several folders runs
// those of one folder (OMBRISEL_TEST_DOSSIER), or checks that each of its tests falls in one of its
// folders (OMBRISEL_TEST_DOSSIERS_CONTROLE). The guard of the boxes and windows is on: one asked for
// while a transaction of a base is open fails the test that met it (U_GardeFenetres).
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_GardeFenetres.h"
#include "foundation/noyau/U_ReglagesMonnaie.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// The folder below tests/ of the file a test is written in ("accounting/entries"), empty when the
// file lies outside tests/.
std::string dossierDuTest(const ::testing::TestInfo& test) {
    const std::string fichier = test.file() ? test.file() : "";
    const std::string racine = "/tests/";
    const auto debut = fichier.rfind(racine);
    const auto fin = fichier.rfind('/');
    if (debut == std::string::npos || fin <= debut + racine.size())
        return {};
    return fichier.substr(debut + racine.size(), fin - debut - racine.size());
}

// gtest's name patterns: '*' any run of characters, '?' any one.
bool correspond(const char* motif, const char* nom) {
    if (!*motif)
        return !*nom;
    if (*motif == '*')
        return correspond(motif + 1, nom) || (*nom && correspond(motif, nom + 1));
    return *nom && (*motif == '?' || *motif == *nom) && correspond(motif + 1, nom + 1);
}

bool correspondUnMotif(const std::string& motifs, const std::string& nom) {
    std::istringstream lecture(motifs);
    std::string motif;
    while (std::getline(lecture, motif, ':'))
        if (correspond(motif.c_str(), nom.c_str()))
            return true;
    return false;
}

// Whether a test's full name passes a --gtest_filter text ("positives[-negatives]").
bool passeLeFiltre(const std::string& filtre, const std::string& nom) {
    const auto moins = filtre.find('-');
    const std::string positifs = moins == std::string::npos ? filtre : filtre.substr(0, moins);
    const std::string negatifs = moins == std::string::npos ? std::string() : filtre.substr(moins + 1);
    return (positifs.empty() || correspondUnMotif(positifs, nom)) && !correspondUnMotif(negatifs, nom);
}

template <typename F> void pourChaqueTest(F f) {
    const auto& unite = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unite.total_test_suite_count(); ++i) {
        const auto& suite = *unite.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j)
            f(*suite.GetTestInfo(j));
    }
}

// Narrows the run to the tests written in the folder, within the filter already given.
void retenirLeDossier(const std::string& dossier) {
    const std::string filtre = GTEST_FLAG_GET(filter);
    std::string retenus;
    pourChaqueTest([&](const ::testing::TestInfo& test) {
        const std::string nom = std::string(test.test_suite_name()) + "." + test.name();
        if (dossierDuTest(test) == dossier && passeLeFiltre(filtre, nom))
            retenus += (retenus.empty() ? "" : ":") + nom;
    });
    // No test of the folder passes: a filter that no name can match.
    GTEST_FLAG_SET(filter, retenus.empty() ? std::string("-*") : retenus);
}

// Every test falls in one of the folders (comma-separated); prints those that do not.
bool controlerLesDossiers(const std::string& liste) {
    std::set<std::string> dossiers;
    std::istringstream lecture(liste);
    for (std::string d; std::getline(lecture, d, ',');)
        dossiers.insert(d);
    bool ok = true;
    int nombre = 0;
    pourChaqueTest([&](const ::testing::TestInfo& test) {
        ++nombre;
        if (!dossiers.count(dossierDuTest(test))) {
            std::fprintf(stderr, "%s.%s (%s) n'appartient à aucun dossier du programme\n",
                         test.test_suite_name(), test.name(), test.file());
            ok = false;
        }
    });
    std::printf("%d tests, chacun dans l'un des %zu dossiers du programme\n", nombre, dossiers.size());
    return ok && nombre > 0;
}

} // namespace

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string modele =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/ombrisel-run-XXXXXX";
    const char* runtime = mkdtemp(modele.data()); // mode 0700
    if (runtime) {
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        // The registry stand-in of a test program lives in its own folder, never the user's.
        const std::string registre = std::string(runtime) + "/registre";
        mkdir(registre.c_str(), 0700);
        setenv("OMBRISEL_REGISTRE", registre.c_str(), 0);
        // So is its configuration folder: a central client file of the user's own (the local
        // provider's) never reaches a test.
        setenv("XDG_CONFIG_HOME", (std::string(runtime) + "/config").c_str(), 1);
    }
    int resultat = 0;
    {
        QApplication app(argc, argv);
        // Amounts as the program's start-up sets them (2 currency decimals).
        InitialiserReglagesMonnaie();
        ::testing::InitGoogleTest(&argc, argv);
        DefinirGardeFenetres([](const QString& Fenetre, const QString& Transactions) {
            const std::string texte = "fenêtre pendant une transaction ouverte (" +
                                      Transactions.toStdString() + ") : " + Fenetre.toStdString();
            std::fprintf(stderr, "%s\n", texte.c_str());
            ADD_FAILURE() << texte;
        });
        if (const char* liste = std::getenv("OMBRISEL_TEST_DOSSIERS_CONTROLE"); liste && *liste) {
            resultat = controlerLesDossiers(liste) ? 0 : 1;
        } else {
            if (const char* dossier = std::getenv("OMBRISEL_TEST_DOSSIER"); dossier && *dossier)
                retenirLeDossier(dossier);
            resultat = RUN_ALL_TESTS();
        }
        // Forms the process-wide factory still holds go before the application object, as at the
        // program's stop.
        LibererFabriqueFiches();
    }
    if (runtime)
        QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
    return resultat;
}
