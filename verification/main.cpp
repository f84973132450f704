// Entry point of the verification tool.
#include "foundation/noyau/U_ArgumentsProgramme.h"
#include "platform/Plateforme.h"
#include "verification/U_ProgrammeOmbrisel.h"
#include <QtWidgets/QApplication>
#include <memory>

int main(int argc, char** argv) {
    // SIGTERM, SIGINT and SIGHUP are the program's from its first statement to its exit: a stop it
    // sees and says, never the system's default action. SIGINT and SIGHUP that the program was
    // started with ignored (nohup, a script's background job) stay ignored, here and in the program
    // started again; SIGTERM always stops it. A stop names the start from the moment the guard
    // stands (one held across a start again is taken then).
    TArretParSignal arret(DelaiFinApresSignal, FinForceeOmbrisel,
                          QStringLiteral("le démarrage du programme"));
    arret.GarderJusquALaSortie();
    // The secrets of the command line are taken and blanked before anything else reads it.
    PrendreArgumentsProgramme(argc, argv);
    if (const int refus = PreparerPlateformeOmbrisel(argc, argv); refus != 0)
        return refus;
    const QtMessageHandler precedent = qInstallMessageHandler(MessageQtAuDemarrage);
    // Qt's connection to a display waits for its server without a bound: a stop there ends the
    // program within a second (nothing of the run is under way yet).
    auto sansPointSur = std::make_unique<TSansPointSur>();
    QApplication app(argc, argv);
    sansPointSur.reset();
    qInstallMessageHandler(precedent);
    FinirMessagesQtAuDemarrage();
    return ExecuterProgrammeOmbrisel(ArgumentsProgramme(argc, argv).mid(1));
}
