// The quantity units of the dossier (UNITE): TFormUnite lists and edits them with their number of
// decimals and the bounds of quantities and unit prices, and rewrites the web copy's units on
// closing; TFormTrfUnite moves every entry line from one unit to a compatible other.
#pragma once
#include "data/fenetres/U_FicheBDD.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QRadioButton;
class TChoixEnreg;
class TContexte;
class TEditMonnaie;
class TFormTrfUnite;
class TGestionClavier;
class TLiaisonChamps;
class TModeleDataSet;
class TXPBitBtn;
class TZuvTable;

class TFormUnite : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormUnite(QWidget* Owner = nullptr);
    ~TFormUnite() override;

    // Shows the window without the record commands and adds a unit with Code proposed: true and
    // its code in Result when the user confirms; otherwise Result is empty and the window closes.
    bool AjouterUnite(const QString& Code, QString& Result);

    // Checks the current unit in order (label, quantity bounds, price bounds, smallest price,
    // smallest quantity), warning and focusing the first fault; when all pass, stores it.
    bool ValiderUnite();
    // The number of decimals of the quantities: 0, 2 or 4.
    void ChoisirDecimales(int Decimales);
    // Defaults of a new unit.
    void ValeursParDefaut();
    // The commands of the buttons and the navigator.
    void Chercher();
    void AjouterCmd();
    void SupprimerCmd();
    void AnnulerCmd();
    void Naviguer(int Sens); // -2 first, -1 previous, 1 next, 2 last
    void Transferer();

    bool DonneesModifiees = false;

    QLineEdit* DBEditCODE;
    QLineEdit* DBEditLIB;
    TEditMonnaie* EditMonnaieMinPU;
    TEditMonnaie* EditMonnaieMaxPU;
    TEditMonnaie* EditMonnaieMinQ;
    TEditMonnaie* EditMonnaieMaxQ;
    QRadioButton* RadioButtonZero;
    QRadioButton* RadioButtonDeux;
    QRadioButton* RadioButtonQuatre;
    QWidget* DBNavigatorUNITE;
    QWidget* PanelModif;
    TXPBitBtn* XPBitBtnChercher;
    TXPBitBtn* XPBitBtnAjouter;
    TXPBitBtn* XPBitBtnSupprimer;
    TXPBitBtn* XPBitBtnAnnuler;
    TXPBitBtn* XPBitBtnTransferer;
    TXPBitBtn* XPBitBtnFermer;
    TChoixEnreg* ChoixEnreg;
    TGestionClavier* GestionClavier;
    TZuvTable* TableUNITE;
    TModeleDataSet* DataSourceUNITE;
    // Code and label shown and edited over the current unit.
    TLiaisonChamps* Liaison;
    TFormTrfUnite* FormTrfUnite = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void AfficherUnite();
    void PremiereUnite();
    void EcrireUnitesWeb();
    bool affichage_ = false;
};

class TFormTrfUnite : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormTrfUnite(QWidget* Owner = nullptr);
    ~TFormTrfUnite() override;

    // Looks both codes up and sets the labels, the incompatibility warning and "&OK".
    void Controler();
    // Asks, then moves the lines (and the archived ones when asked) to the destination unit.
    void Transferer();

    QString FCptTrf;

    QLineEdit* EditCptTrf;
    QLineEdit* EditCptDest;
    TXPBitBtn* XPBitBtnChoixTrf;
    TXPBitBtn* XPBitBtnChoixDest;
    QLabel* LabelUniteTrf;
    QLabel* LabelUniteDest;
    QCheckBox* CheckBoxHisto;
    QLabel* LabelCompatibilite;
    TContexte* ContexteCompatible;
    TContexte* ContexteInfo;
    TXPBitBtn* BitBtnOK;
    TXPBitBtn* BitBtnAnnuler;
    TChoixEnreg* ChoixEnreg;
    TZuvTable* TableUnite;
    TModeleDataSet* DataSourceUnite;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Choisir(QLineEdit* Edit);
};
