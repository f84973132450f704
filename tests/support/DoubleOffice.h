// Test double of the office layer: records every conversion asked and answers what the test
// programmed (a PDF written as the target, a failure, or "not available").
//
//   auto office = std::make_shared<test::DoubleOffice>();
//   test::InstallationOffice garde(office);     // installed while the guard lives
//   office->Pdf = test::PdfUnePage(QColor(Qt::black));
//   ... EnregistrerFichierExcelEnPdf(...) ...
//   office->Appels                              // {Source, Cible} of each call
#pragma once
#include "foundation/echanges/U_Office.h"
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <mutex>
#include <vector>

class QColor;

namespace test {

struct AppelOffice {
    QString Source, Cible;
};

class DoubleOffice : public TFournisseurOffice {
public:
    bool Present = true; // false: "not available"
    QString Erreur;      // not empty: the conversion fails with this message
    QByteArray Pdf;      // written as the target

    bool Disponible() override { return Present; }
    void ConvertirEnPdf(const QString& Source, const QString& Cible) override;
    std::vector<AppelOffice> Appels;

private:
    std::mutex mutex_;
};

// Installs a provider while it lives, then puts the previous one back.
class InstallationOffice {
public:
    explicit InstallationOffice(std::shared_ptr<TFournisseurOffice> fournisseur)
        : precedent_(DefinirFournisseurOffice(std::move(fournisseur))) {}
    ~InstallationOffice() { DefinirFournisseurOffice(std::move(precedent_)); }
    InstallationOffice(const InstallationOffice&) = delete;
    InstallationOffice& operator=(const InstallationOffice&) = delete;

private:
    std::shared_ptr<TFournisseurOffice> precedent_;
};

// A one-page PDF (A6 portrait) filled with one colour.
QByteArray PdfUnePage(const QColor& couleur);

} // namespace test
