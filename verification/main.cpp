// Entry point of the verification tool.
#include "verification/U_ProgrammeOmbrisel.h"
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    if (const int refus = PreparerPlateformeOmbrisel(argc, argv); refus != 0)
        return refus;
    const QtMessageHandler precedent = qInstallMessageHandler(MessageQtAuDemarrage);
    QApplication app(argc, argv);
    qInstallMessageHandler(precedent);
    FinirMessagesQtAuDemarrage();
    return ExecuterProgrammeOmbrisel(QCoreApplication::arguments().mid(1));
}
