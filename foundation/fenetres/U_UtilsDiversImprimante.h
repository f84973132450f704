// Copying the settings of one printer object to another or to a report's printer, and copying a
// block of printer settings.
#pragma once
#include <QtCore/QByteArray>

class QPrinter;
class QuickRep;

// The printer of a report, as the report engine shows it to these routines.
class TImprimanteRapport {
public:
    virtual ~TImprimanteRapport() = default;
    // Index of the report's printer in the system's printer list (-1: none, PDF output).
    virtual void DefinirIndexImprimante(int Index) = 0;
    // The report's printer object, prepared when it does not exist yet.
    virtual QPrinter& PreparerImprimante() = 0;
    virtual void DefinirNombreCopies(int Copies) = 0;
};

// The printer of a report of the report engine: its printer index, printer object and copies.
class TImprimanteQuickRep final : public TImprimanteRapport {
public:
    explicit TImprimanteQuickRep(QuickRep& Rapport) : FRapport(Rapport) {}
    void DefinirIndexImprimante(int Index) override;
    QPrinter& PreparerImprimante() override;
    void DefinirNombreCopies(int Copies) override;

private:
    QuickRep& FRapport;
};

// Index of the printer in the system's printer list; -1 for PDF output or an unknown printer.
int IndexImprimante(const QPrinter& Imprimante);

// Traces "ReprendreParamImp" and copies to Destination which printer Source prints to (the system
// printer, or PDF output with its file), its number of copies, page layout (size, orientation,
// margins), duplex, colour mode, paper source and resolution. On error: the message goes to the
// error log, the box "Erreur lors de la lecture des informations de l'imprimante !
// (ReprendreParamImp : "...")" is shown and the error raised again.
void ReprendreParamImp(const QPrinter& Source, QPrinter& Destination);

// Traces "QRReprendreParametres"; the report's printer index := Source's, ReprendreParamImp from
// Source to the report's printer (prepared when missing), the report's copies := Source's. Errors
// are logged, shown ("... (QRReprendreParametres(Printer) : "...")") and raised again.
void QRReprendreParametres(const QPrinter& Source, TImprimanteRapport& Rapport);
// The same on a report of the report engine.
void QRReprendreParametres(const QPrinter& Source, QuickRep& Rapport);

// An independent copy of the block (same size, same bytes); a null block for a null block.
QByteArray DupliquerBlocGlobal(const QByteArray& Bloc);
