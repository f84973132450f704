/*
 * Passes print settings from one QPrinter to another, or to a report reached through the
 * TImprimanteRapport interface. The QuickRep overload wraps the report in a TImprimanteQuickRep
 * and calls the interface overload, which sets the printer index, has the report's printer
 * prepared, fills it with ReprendreParamImp and finally sets the copies. A std::exception on the
 * way is logged, shown in a box and thrown again, so the caller still learns of the failure.
 */
#include "foundation/fenetres/U_UtilsDiversImprimante.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Exception.h"
#include "platform/rendu/Rapport.h"
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

namespace {

// Logs the error, shows it inside the routine's message and lets the caller raise it again.
void signalerErreur(const QString& routine, const std::exception& e) {
    const QString message = MessageException(e);
    EcrireLigneErreur(message);
    _MessageDlg(QStringLiteral("Erreur lors de la lecture des informations de l'imprimante ! (%1 : \"%2\")")
                    .arg(routine, message),
                mtError, mbOK);
}

} // namespace

int IndexImprimante(const QPrinter& Imprimante) {
    // Only native output has a place in the system list; the -1 returned otherwise is also what
    // indexOf gives for a name it does not find.
    if (Imprimante.outputFormat() != QPrinter::NativeFormat)
        return -1;
    return int(QPrinterInfo::availablePrinterNames().indexOf(Imprimante.printerName()));
}

void ReprendreParamImp(const QPrinter& Source, QPrinter& Destination) {
    Tracer(QStringLiteral("ReprendreParamImp"));
    try {
        if (Source.outputFormat() == QPrinter::NativeFormat) {
            Destination.setOutputFormat(QPrinter::NativeFormat);
            Destination.setPrinterName(Source.printerName());
        } else {
            Destination.setOutputFormat(Source.outputFormat());
            Destination.setOutputFileName(Source.outputFileName());
        }
        // These settings apply to the printer or file chosen above, so that choice has to come
        // first.
        Destination.setCopyCount(Source.copyCount());
        Destination.setPageLayout(Source.pageLayout());
        Destination.setDuplex(Source.duplex());
        Destination.setColorMode(Source.colorMode());
        Destination.setPaperSource(Source.paperSource());
        Destination.setResolution(Source.resolution());
    } catch (const std::exception& e) {
        signalerErreur(QStringLiteral("ReprendreParamImp"), e);
        throw;
    }
}

void QRReprendreParametres(const QPrinter& Source, TImprimanteRapport& Rapport) {
    Tracer(QStringLiteral("QRReprendreParametres"), QStringLiteral("PrinterSrc, QuickRepDst"));
    try {
        Rapport.DefinirIndexImprimante(IndexImprimante(Source));
        // PreparerImprimante returns a reference, so the settings are written straight into the
        // report's own printer object. An exception from here has already been reported by
        // ReprendreParamImp and is reported again below under this routine's name.
        ReprendreParamImp(Source, Rapport.PreparerImprimante());
        Rapport.DefinirNombreCopies(Source.copyCount());
    } catch (const std::exception& e) {
        signalerErreur(QStringLiteral("QRReprendreParametres(Printer)"), e);
        throw;
    }
}

void TImprimanteQuickRep::DefinirIndexImprimante(int Index) {
    FRapport.QRPrinter().PrinterIndex = Index;
}

QPrinter& TImprimanteQuickRep::PreparerImprimante() {
    return FRapport.QRPrinter().Imprimante();
}

void TImprimanteQuickRep::DefinirNombreCopies(int Copies) {
    FRapport.QRPrinter().Copies = Copies;
}

void QRReprendreParametres(const QPrinter& Source, QuickRep& Rapport) {
    TImprimanteQuickRep imprimante(Rapport);
    QRReprendreParametres(Source, imprimante);
}

QByteArray DupliquerBlocGlobal(const QByteArray& Bloc) {
    if (Bloc.isNull())
        return QByteArray();
    // Building from pointer and size copies the bytes; returning Bloc itself would only share its
    // data.
    return QByteArray(Bloc.constData(), Bloc.size());
}
