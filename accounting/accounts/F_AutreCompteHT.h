// The dialog of the account window listing the other net-of-tax accounts of a customer or
// supplier account (AUTRE_COMPTE_HT): frequencies in percent, presentation mode (frequency or
// manual order), moving, adding, removing and resetting; and the emptying of an account's list
// on the dossier's web copy.
#pragma once
#include "data/fenetres/U_FicheBDD.h"

#include <QtCore/QMap>

class QLabel;
class QGroupBox;
class QRadioButton;
class TChoixEnreg;
class TContexte;
class TModeleDataSet;
class TXPBitBtn;
class TZuvQuery;
class TZuvTable;

class TFormAutreCompteHT : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormAutreCompteHT(QWidget* Owner = nullptr);
    ~TFormAutreCompteHT() override;

    // Loads the account's list (ChargerCompte) and shows the dialog modally.
    void AfficherFeuille(const QString& Compte, const QString& Libelle, bool Auto);
    // Everything AfficherFeuille does before showing: labels, titles of the accounts, sum of the
    // frequencies, mode, manual order renumbered (by frequency in automatic mode), table opened.
    void ChargerCompte(const QString& Compte, const QString& Libelle, bool Auto);
    // True when the frequency order is chosen; the account window stores it as CPT_HT_AUTO.
    bool CptHtAuto() const;

    // The commands of the buttons.
    void Deplacer(bool VersLeHaut);
    void Ajouter();
    // Adds the account chosen in the picker (ignored when already in the list).
    void AjouterCompte(const QString& Compte, const QString& Libelle);
    void SupprimerCompte();
    void Reinitialiser();

    int SommeFrequence = 0;
    QMap<QString, QString> LstIntitule; // other account -> its label

    QLabel* LabelCptCode;
    QLabel* LabelCptLib;
    QGroupBox* RadioGroupPresentationcomptes;
    QRadioButton* RadioButtonFrequence;
    QRadioButton* RadioButtonManuel;
    TDBGrid* DBGridAutreCompteHT;
    TXPBitBtn* XPBitBtnHaut;
    TXPBitBtn* XPBitBtnBas;
    TXPBitBtn* XPBitBtnSupprimer;
    TXPBitBtn* XPBitBtnAjouter;
    TXPBitBtn* XPBitBtnRaz;
    TXPBitBtn* XPBitBtnFermer;
    TContexte* ContexteAutreCompteHT;
    TChoixEnreg* ChoixEnregCOMPTE_HT;
    TZuvQuery* QueryCOMPTE_HT;
    TZuvTable* TableAutreCompteHT;
    TModeleDataSet* DataSourceAutreCompteHT;
    TModeleDataSet* DataSourceCOMPTE_HT;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString Compte() const;
    void ChoisirIndex();
    void EtatBoutons();
    void EtatDeplacement();
    void CalculerChamps();
    bool clicActif_ = true;
};

// Empties the account's list on the dossier's web copy (U_EcrituresWeb), and the statement that
// does it for a caller that sends it with others.
void SupprimerAutresComptesHTWeb(const QString& Compte);
QString RequeteSuppressionAutresComptesHTWeb(const QString& Compte);
