// The verification tool's run as a program: library start-up, the data layer's engines, the
// management layer's start-up, the firm opening, then the main window and the event loop, and
// the ends in reverse order. main() calls it; the end-to-end tests run it in their own process.
#pragma once
#include <QtCore/QStringList>

// Runs the program on its command-line arguments (program name left out) under the process's
// QApplication; returns the program's exit status: 0 the job done, 1 not done (firm opening
// refused, start-up or last run failed, a script that cannot be read, a script stopped before its
// end: a line it could not play, one no window plays, lines left when the program ended), 2 done
// with rows whose reference could not be read left aside (each one named in the error log). A
// run started with a script ends once the script has played, whoever closes the window, and at
// once when its script cannot be read.
int ExecuterProgrammeOmbrisel(const QStringList& Arguments);
// The start-up alone (libraries, engines, management layer, configuration, central client), and
// the ends that undo it; ExecuterProgrammeOmbrisel runs the window between them.
void DemarrerProgrammeOmbrisel(const QStringList& Arguments);
void ArreterProgrammeOmbrisel();
