// The office layer: what the library asks of an office suite, behind a provider registry.
//
// The default provider is LibreOffice in headless mode, used when "soffice" is installed: it
// converts a workbook or a text document to PDF with a private profile of the private temporary
// folder (macros disabled), one conversion at a time, each in a work folder of its own, ended by a
// time-out. Without LibreOffice it answers "not available" (EOfficeIndisponible) and the callers
// take their failure paths. Tests install a double (tests/support/DoubleOffice.h).
//
// The clipboard is never used: a document's picture is the first page of its PDF.
#pragma once
#include "platform/Exception.h"
#include <QtCore/QString>
#include <memory>

class QImage;

// A conversion that failed; the message is French and names the file.
class EOffice : public Exception {
public:
    using Exception::Exception;
};
// No office suite on this computer.
class EOfficeIndisponible : public EOffice {
public:
    using EOffice::EOffice;
};

// "LibreOffice n'est pas installé : la conversion en PDF de "<file>" est impossible !"
QString MessageOfficeIndisponible(const QString& Fichier);

class TFournisseurOffice {
public:
    virtual ~TFournisseurOffice() = default;
    // True when conversions can be asked.
    virtual bool Disponible() = 0;
    // Writes Source (a workbook or a document) converted to PDF as the file Cible, replacing an
    // older one; Cible is untouched when the conversion fails. Raises EOffice (EOfficeIndisponible
    // without an office suite). May be called from any thread.
    virtual void ConvertirEnPdf(const QString& Source, const QString& Cible) = 0;
};

// LibreOffice's "soffice" found in PATH. DelaiMs bounds each conversion (the first start of a new
// profile takes a few seconds); the setting OMBRISEL_DELAI_OFFICE (seconds) overrides the default.
class TFournisseurOfficeLibreOffice : public TFournisseurOffice {
public:
    explicit TFournisseurOfficeLibreOffice(int DelaiMs = DelaiParDefaut());
    bool Disponible() override;
    void ConvertirEnPdf(const QString& Source, const QString& Cible) override;
    static int DelaiParDefaut();

private:
    int delaiMs_;
};

// The provider in use (the LibreOffice provider until another is installed).
std::shared_ptr<TFournisseurOffice> FournisseurOffice();
// Installs a provider; nullptr puts the default back. Returns the previous one.
std::shared_ptr<TFournisseurOffice> DefinirFournisseurOffice(std::shared_ptr<TFournisseurOffice> Fournisseur);

// The first page of a document as a 24-bit picture at the screen's resolution: a PDF file is read
// as it is, any other document is converted through the provider first (in a private work folder,
// removed afterwards). Raises EOffice or EDocumentPDF.
QImage ImagePremierePage(const QString& Fichier);
