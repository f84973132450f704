// Registration of the payroll library with the layers below it, called once by the program's
// start-up: the dossier opening and closing, the vintage of the dossier bases, the opening of the
// payroll commons and the payroll part of the main window's caption.
#pragma once
#include <QtCore/QString>

void EnregistrerPaie();

// " - Millésime <vintage> en Euros", followed by " (millésime clôturé)" when the vintage's base is
// open and closed for the year; empty while the payroll commons are not connected.
QString TitrePaie();
