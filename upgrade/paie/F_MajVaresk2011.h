// The report window of the relief annualised from 2012: the employees to review, their printing,
// and on request the reset of every establishment for a new calculation of its payslips. Shown
// modally by TMajVaresk2011 for a payroll dossier base of a vintage after 2011; the window lives
// once per process in the form factory and reopens its connection at each showing.
#pragma once
#include "foundation/noyau/U_ImpressionTexte.h"

#include <QtWidgets/QDialog>
#include <exception>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class TConnexionEtape;
class TXPBitBtn;

class TFormMajVaresk2011 : public QDialog {
    Q_OBJECT
public:
    explicit TFormMajVaresk2011(QWidget* AOwner = nullptr);
    ~TFormMajVaresk2011() override;

    QString CheminBase() const { return FCheminBase; }
    void SetCheminBase(const QString& Chemin) { FCheminBase = Chemin; }

    // Shows the window modally when the base's vintage (the four characters before the first "."
    // of its file name) is after 2011; EConvertError when they are not a number. The showing's
    // connection error and the recalculation's errors pass on to the caller.
    void AfficherFeuille();

    QFrame* PanelInfo;
    QLabel* Label4;
    QFrame* PanelAvertissement;
    QPlainTextEdit* Memo1;
    QGroupBox* GroupBox2;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label5;
    QLabel* Label6;
    QListWidget* ListBox;
    TXPBitBtn* XPBitBtnEdition;
    QFrame* PanelBouton;
    TXPBitBtn* XPBitBtnrRecal;
    TXPBitBtn* XPBitBtnRien;
    // The text-list report the list prints through.
    TTexteAImprimer QRTexte;

    // Event handlers.
    void FormShow();
    void FormClose();
    void XPBitBtnEditionClick();
    void XPBitBtnrRecalClick();

protected:
    void done(int r) override;
    // Escape: the cancel button's result.
    void reject() override;

private:
    QString FCheminBase;
    // An error of the recalculation, raised again once the window has closed.
    std::exception_ptr erreur_;
    // The window's own connection to the base, "DB_MAJ_D_PAIE".
    std::unique_ptr<TConnexionEtape> DBDPaie;
};
