// The print of the chart-of-accounts groupings: an A4 list of the codes and their labels under the
// dossier's name, with the firm, the date, the time and the page at the foot of each page.
#pragma once
#include "editions/impression/U_FicheBDDEdition.h"

#include <memory>

class TQRDBText;
class TQRLabel;
class TZuvQuery;

class TFormEditionRegroupementPC : public TFicheBDDEdition {
    Q_OBJECT
public:
    explicit TFormEditionRegroupementPC(QWidget* Owner = nullptr);
    ~TFormEditionRegroupementPC() override;

    // The rows of the list; the groupings window gives it its statement.
    TZuvQuery* QueryRegroupement;
    TQRLabel* QRLabelNomDossier;
    TQRLabel* QRLabelTitre;
    TQRLabel* QRLabelNomCabinet;
    TQRDBText* QRDBTextCode;
    TQRDBText* QRDBTextLibelle;

private:
    std::unique_ptr<::QuickRep> rapport_;
};
