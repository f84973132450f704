// Entry point of the verification tool.
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
