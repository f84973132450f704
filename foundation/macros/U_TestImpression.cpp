/*
 * Lets the macro script answer a print dialog: the current line is read first, its printer and
 * copy count are put on the dialog's own printer, and the line is passed only once that is done.
 */
#include "foundation/macros/U_TestImpression.h"

#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

bool ExecuterDialogueImpression(QPrintDialog& Dialogue) {
    QString mot, reste;
    if (LigneMacroCourante(mot, reste) && mot == QStringLiteral("IMPRIMANTE")) {
        const auto pointVirgule = reste.indexOf(QLatin1Char(';'));
        const QString nom = (pointVirgule < 0 ? reste : reste.left(pointVirgule)).trimmed();
        // Converted before anything is changed: an error raised here leaves the printer untouched
        // and LigneMacro still on this line.
        const int copies =
            ChaineEnEntier(pointVirgule < 0 ? QString() : reste.mid(pointVirgule + 1).trimmed());
        QPrinter* imprimante = Dialogue.printer();
        const QStringList imprimantes = QPrinterInfo::availablePrinterNames();
        // Script lines are upper-cased: printer names compare without regard to case.
        QString choisie;
        for (const QString& n : imprimantes)
            if (n.compare(nom, Qt::CaseInsensitive) == 0)
                choisie = n;
        if (choisie.isEmpty() && !imprimantes.isEmpty())
            choisie = imprimantes.first();
        if (imprimante && !choisie.isEmpty())
            imprimante->setPrinterName(choisie);
        // A count of zero or less leaves the printer's own number of copies.
        if (imprimante && copies > 0)
            imprimante->setCopyCount(copies);
        ++LigneMacro;
        return true;
    }
    return Dialogue.exec() == QDialog::Accepted;
}
