// The print of the integration control: one line per account of the control table (code, label,
// local balance, web balance and their difference) under the dossier's name, then the column
// totals and the debit, credit and balance totals of both bases and of their differences. The
// totals are running totals of the printed lines, so a filtered table prints its own totals.
#pragma once
#include "editions/impression/U_FicheBDDEdition.h"
#include "platform/Monnaie.h"

#include <memory>

class TMemDataSet;
class TQRDBText;
class TQRLabel;
class TQRStringsBand;

class TFormEditionControlRecupWeb : public TFicheBDDEdition {
    Q_OBJECT
public:
    explicit TFormEditionControlRecupWeb(QWidget* Owner = nullptr);
    ~TFormEditionControlRecupWeb() override;

    // The control table printed; also the report's dataset (cleared when the table goes).
    TMemDataSet* KbmmemTableCtrl() const { return FKbmmemTableCtrl; }
    void SetKbmmemTableCtrl(TMemDataSet* Table);

    // Running totals of the printed lines: the three columns, then debit, credit and balance of
    // the local base (CE), of the web base (IC) and their differences (local minus web).
    Monnaie TotalSolde, TotalSoldei, TotalEcart;
    Monnaie DebitCE, CreditCE, SoldeCE;
    Monnaie DebitIC, CreditIC, SoldeIC;
    Monnaie EcartDebit, EcartCredit, EcartSolde;

    TQRLabel* QRLabelTitre;
    TQRLabel* QRLabelNomDossier;
    TQRLabel* QRLabelNomCabinet;
    TQRDBText* QRDBTextCompte;
    TQRDBText* QRDBTextIntitule;
    TQRDBText* QRDBTextSolde;
    TQRDBText* QRDBTextSoldei;
    TQRDBText* QRDBTextEcart;
    TQRStringsBand* QRBandTotal;
    TQRLabel* QRLabelTotalSolde;
    TQRLabel* QRLabelTotalSoldei;
    TQRLabel* QRLabelTotalEcart;
    TQRLabel* QRLabelDebitCE;
    TQRLabel* QRLabelCreditCE;
    TQRLabel* QRLabelSoldeCE;
    TQRLabel* QRLabelDebitIC;
    TQRLabel* QRLabelCreditIC;
    TQRLabel* QRLabelSoldeIC;
    TQRLabel* QRLabelEcartDebit;
    TQRLabel* QRLabelEcartCredit;
    TQRLabel* QRLabelEcartSolde;

private:
    void RazTotaux();
    void AjouterLigne();
    void AfficherTotaux();

    TMemDataSet* FKbmmemTableCtrl = nullptr;
    std::unique_ptr<::QuickRep> rapport_;
};

// The edition, created on first print through the form factory and kept for the process.
extern TFormEditionControlRecupWeb* FormEditionControlRecupWeb;
