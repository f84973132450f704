// The verification tool's run as a program: library start-up, the data layer's engines, the
// management layer's start-up, the firm opening, then the main window and the event loop, and
// the ends in reverse order. main() calls it; the end-to-end tests run it in their own process.
#pragma once
#include "platform/Plateforme.h"
#include <QtCore/QStringList>
#include <QtCore/QtMessageHandler>

// Runs the program on its command-line arguments (program name left out) under the process's
// QApplication; returns the program's exit status: 0 the job done, 1 not done (firm opening
// refused, start-up or last run failed, a script that cannot be read, a script stopped before its
// end: a line it could not play, one no window plays, lines left when the program ended; a script
// in which no verification ran to its end, whatever it held; a stop asked by SIGTERM, SIGINT or
// SIGHUP before the job was done, SIGINT and SIGHUP unless the program was started with them
// ignored), 2 done with rows whose reference could not be read left aside
// (each one named in the error log). A run started with a script ends once the script has played,
// whoever closes the window, and at once when its script cannot be read; the log says how the
// script ended ("joué jusqu'au bout", "arrêté avant sa fin") or which signal stopped the program
// and what it was doing (the start-up, the firm opening, the verification of a dossier: the run
// stops at its next safe point, TVerificationDossiers::VerifierDossiers; once a verification's
// reports are whole, what the program does after it); a signal once the job is
// done (the program ending) keeps the job's status, and its line says so.
int ExecuterProgrammeOmbrisel(const QStringList& Arguments);
// The bound given to the program to end after a signal, in seconds, and what a forced end says
// (the guard of main: TArretParSignal, Plateforme.h): the signal, what the program was doing, and
// why it was ended at once (the same signal again, or the bound reached).
inline constexpr int DelaiFinApresSignal = 20;
void FinForceeOmbrisel(TFinForcee Raison);
// Before the application object exists (main, once the arguments are taken, their secrets blanked
// in argv: PrendreArgumentsProgramme of foundation/noyau/U_ArgumentsProgramme): the runtime folder
// (AdopterRepertoireExecutionPrive) and the display. Without a display (no QT_QPA_PLATFORM, DISPLAY
// or WAYLAND_DISPLAY) a run with "/MACRO" runs offscreen; with one, it tries the session's
// platforms, then the offscreen one, in this one start of the program (no second image to load: a
// stop at its start is taken as at any start); an attended start without a display writes a French
// message on standard error and in the error log and gets the exit status 1 back (0: go on).
int PreparerPlateformeOmbrisel(int argc, char** argv);
// Qt's messages while the application object is made: kept (FinirMessagesQtAuDemarrage shows them
// as Qt does once it stands), but its complaints of the runtime folder, which the program says
// itself. A fatal one (no platform could be opened: an attended start whose display is gone, a
// DISPLAY left in a crontab, a plugin missing) ends the program with a French message on standard
// error and in the error log and the status 1, never an abort (a signal already there: its line).
void MessageQtAuDemarrage(QtMsgType type, const QMessageLogContext& contexte, const QString& texte);
// Once the application object stands: a scheduled run that went on offscreen because its display
// could not be opened says so in its log once started (which display and Qt's cause), not in Qt's
// notes, and the programs it starts inherit the offscreen platform; Qt's other notes are shown.
void FinirMessagesQtAuDemarrage();
// The start-up alone (libraries, engines, management layer, configuration, central client), and
// the ends that undo it (the modules, then the foundation and its log); ExecuterProgrammeOmbrisel
// runs the window between them.
void DemarrerProgrammeOmbrisel(const QStringList& Arguments);
void ArreterProgrammeOmbrisel();
void ArreterModulesOmbrisel();
