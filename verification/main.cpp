// Entry point of the verification tool: library start-up, the data layer's engines, the
// management layer's start-up, then the main window and the event loop.
#include "data/U_UtilsDiversRequetes.h"
#include "environment/F_Configuration.h"
#include "environment/U_UtilsGestion.h"
#include "environment/yavclient/U_EnregistrementYavClient.h"
#include "foundation/U_UtilsDivers.h"
#include "platform/Plateforme.h"
#include "verification/F_Ombrisel.h"
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DemarrerUtilsDivers(QCoreApplication::arguments().mid(1));
    EnregistrerCoucheDonnees();
    InitialiserUtilsGestion();
    EnregistrerConfiguration();
    InitialiserClientYav();
    int resultat = 0;
    {
        TFormOmbrisel fenetre;
        FenetrePrincipale = &fenetre;
        // The firm opening is not part of this program yet: without it the window ends at once.
        fenetre.OuvrirCabinet = [] { return false; };
        fenetre.show();
        if (!FinApplicationDemandee())
            resultat = app.exec();
        FenetrePrincipale = nullptr;
    }
    FinaliserUtilsGestion();
    ArreterUtilsDivers();
    return resultat;
}
