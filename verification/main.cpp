// Entry point of the verification tool.
#include "verification/U_ProgrammeOmbrisel.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const int refus = PreparerPlateformeOmbrisel(arguments); refus != 0)
        return refus;
    const QtMessageHandler precedent = qInstallMessageHandler(MessageQtAuDemarrage);
    QApplication app(argc, argv);
    qInstallMessageHandler(precedent);
    return ExecuterProgrammeOmbrisel(QCoreApplication::arguments().mid(1));
}
