// Test main shared by every test program: pins the time zone, gives the process its own private
// runtime folder, registry and configuration folder (so parallel test programs never share the
// error log, fixed-name files or registry values, nor read the user's), sets the amounts'
// settings as the program's start-up does, and runs under a QApplication on the offscreen
// platform, so widget tests need no display.
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_ReglagesMonnaie.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string modele = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/ombrisel-run-XXXXXX";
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
        resultat = RUN_ALL_TESTS();
        // Forms the process-wide factory still holds go before the application object, as at the
        // program's stop.
        LibererFabriqueFiches();
    }
    if (runtime)
        QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
    return resultat;
}
