// The foundation's start-up and stop: the error log, the command line, trace mode, the UI macro
// script, the PDF and currency settings and the form colour, then what they made freed at the end.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

// Hooks that higher layers or later units install before start-up runs; each may stay empty.
struct TCrochetsDemarrage {
    // Warning dialog of trace mode (platform dialog); tests replace it.
    void (*AvertirModeTrace)(const QString& texte) = nullptr;
};
TCrochetsDemarrage& CrochetsDemarrage();

// Prepares the process: error log, command line, Qt's own texts in the user's language
// (ChargerTraductionQt), trace mode, UI macro script, PDF settings, form colour.
// arguments: the process's arguments without the program's own path.
void DemarrerUtilsDivers(const QStringList& arguments);
// Frees what start-up created (macro state, dictionary, form factory) and clears the settings
// (end of the process, before the application object goes; between tests). AvantJournal runs
// last before the error log closes (a program's last line).
void ArreterUtilsDivers(const std::function<void()>& AvantJournal = {});
