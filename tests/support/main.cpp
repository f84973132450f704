// Test main shared by every test program: pins the time zone, gives the process its own private
// runtime folder (so parallel test programs never share the error log or other fixed-name files)
// and runs under a QApplication on the offscreen platform, so widget tests need no display.
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string modele = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/ombrisel-run-XXXXXX";
    const char* runtime = mkdtemp(modele.data()); // mode 0700
    if (runtime)
        setenv("XDG_RUNTIME_DIR", runtime, 1);
    int resultat = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        resultat = RUN_ALL_TESTS();
    }
    if (runtime)
        QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
    return resultat;
}
