// Entry point of the verification tool.
#include "verification/U_ProgrammeOmbrisel.h"
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return ExecuterProgrammeOmbrisel(QCoreApplication::arguments().mid(1));
}
