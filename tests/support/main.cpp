// Test main shared by every test program: pins the time zone and runs under a QApplication on
// the offscreen platform, so widget tests need no display.
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
