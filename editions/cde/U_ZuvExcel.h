// Workbook operations of the sheet engine. There is no Excel on this system: a workbook is turned
// into PDF through the office layer (foundation/echanges/U_Office.h), and Excel add-ins, which only Excel
// can load, are not supported (the add-in operations say so in the error log and change nothing).
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

class ZuvExcel {
public:
    // Index from 1 of the installed add-in FichierXLA; no add-in is ever installed here: -1, and
    // one line in the error log.
    static int ExcelMacroComplInstalle(const QString& FichierXLA);
    // Would install or refresh the add-in FichierXLA and register its automation server
    // FichierEXE: not supported, false and one line in the error log. No program is started or
    // registered and no file is copied.
    static bool ExcelActiverMacroCompl(const QString& FichierXLA, const QString& FichierEXE = QString());
    // The names of a workbook with the English print names in French: walking from the last name
    // to the first, a name containing "Print_Area" becomes "Zone_d_impression", then, in a second
    // walk, a name containing "Print_Titles" becomes "Impression_des_titres" (case-sensitive). A
    // sheet's own name keeps its sheet ("Feuil1!Print_Area" gives "Feuil1!Zone_d_impression"), as
    // renaming a workbook name keeps its scope. Providers that can write names apply it.
    static void ExcelRenommerPrintAreaTitles(QStringList& Noms);
    // Saves the workbook as PDF in the temporary folder (the workbook's file name with ".pdf",
    // an older file of that name replaced) and returns that file's name; empty on failure, the
    // reason written to the error log. Never raises.
    static QString EnregistrerFichierExcelEnPdf(const QString& FichierExcel);
};
