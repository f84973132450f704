// Entry point of the verification tool.
#include "foundation/U_UtilsDivers.h"
#include "platform/Plateforme.h"
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DemarrerUtilsDivers(QCoreApplication::arguments().mid(1));
    if (FinApplicationDemandee())
        return 0;
    return 0;
}
