// The program's arguments as the process was given them, and the program started again with them.
//
// The values of password and session parameters ("/MDPC=", "/MDPC_SQL=", "/PASSCRYPTE=", see
// DebutValeurSecrete) are kept here and blanked at once in the process's own arguments (argv: what
// /proc/<pid>/cmdline and ps show every local user), as database clients do. The program started
// again (RelancerProgramme) gets them whole without putting them back on any command line: through
// a pipe it inherits, written for its own process id before it executes, and named in its
// environment (OMBRISEL_ARGUMENTS_CONFIES, which it removes at once); its command line holds the
// arguments with those values blanked. That pipe is also how it knows it is a start again
// (ProgrammeRelance).
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

// Read once, at the very start of main: the arguments a former start handed over (when the pipe
// named in the environment is one, holds them whole, was written for this process and holds as
// many as argc), else argv's; kept, and the secrets' values blanked in argv.
void PrendreArgumentsProgramme(int argc, char** argv);
// The arguments argv holds (as the application object left it: Qt takes its own options out),
// given back whole, the program's path first; argv's own text for those not kept.
QStringList ArgumentsProgramme(int argc, char** argv);

// Starts the program again in a new process, a child of nobody that waits, with the arguments this
// one was given (argv's when none were kept) and the environment as it stands, but the runtime
// folder as the session gave it (AdopterRepertoireExecutionPrive). A run nobody watches (one from a
// script, EstExecutionScriptee, or without a screen: the offscreen platform) starts it in its own
// process group and session, where whoever started the run reaches it still (a scheduler's
// time-out, the end of its group); a person's program starts it in a session of its own, which
// outlives the terminal or the program it was started from. True once the new process runs the
// program; false when nothing could be started, Erreur then saying why (a stop asked by a signal
// before the new process was made: it is then ended before it executes, so that a stop sent to the
// run's group always reaches the run or the program it starts; nothing to start with, or the
// system's cause).
bool RelancerProgramme(QString* Erreur = nullptr);
// True in a program that RelancerProgramme started (its arguments taken whole from the pipe it
// inherited), whoever asked for it.
bool ProgrammeRelance();
