// Entry point of the verification tool.
#include "foundation/U_UtilsDivers.h"
#include "platform/Plateforme.h"
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DemarrerUtilsDivers(QCoreApplication::arguments().mid(1));
    int resultat = 0;
    if (!FinApplicationDemandee())
        resultat = 0; // the main window comes with the verification tool
    ArreterUtilsDivers();
    return resultat;
}
