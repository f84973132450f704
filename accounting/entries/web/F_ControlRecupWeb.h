// The integration control window: after an integration of web data, compares account by account
// the dossier's local accounting base with its web base (TControleRecupWeb) inside a wait window,
// shows the comparison only when it finds a difference or when asked, and prints the accounts
// whose balances differ through TFormEditionControlRecupWeb.
#pragma once
#include "accounting/entries/web/U_ControleRecupWeb.h"
#include "data/fenetres/U_FicheBDD.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TAttente;
class TMemDataSet;
class TModeleDataSet;

class TFormControlRecupWeb : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormControlRecupWeb(QWidget* Owner = nullptr);
    ~TFormControlRecupWeb() override;

    // Compares both bases (DerEcrQuorel: the highest web entry code of the integration, 0 or less
    // for the whole ledgers under the publication filter), shows the window modally when
    // ForcerAffichage or when a difference was found, and returns ControlOK(). A failing query is
    // shown once by the wait window, which then raises the silent abort.
    bool Verifier(int DerEcrQuorel, bool ForcerAffichage);

    int DerEcritureQuorel() const { return FDerEcritureQuorel; }
    bool ControlOK() const { return FControlOK; }
    const TResultatControleRecupWeb& Resultat() const { return resultat_; }

    // Prints the accounts whose balances differ: the filter box is checked for as long as the
    // preview is open, then put back as it was.
    void BitBtnEditionClick();

    TMemDataSet* kbmMemTableCtrl;
    TModeleDataSet* DataSourceCtrl;
    TDBGrid* DBGridCtrl;
    TAttente* AttenteCtrl;
    QCheckBox* CheckBoxEcarts;
    QCheckBox* CheckBoxMasses;
    QLabel* LabelResultat;
    QLabel* ImageResultat;
    QLabel* LabelConseil;
    QLabel* LabelPublication;
    QLabel* LabelDebitCE;
    QLabel* LabelCreditCE;
    QLabel* LabelSoldeCE;
    QLabel* LabelDebitIC;
    QLabel* LabelCreditIC;
    QLabel* LabelSoldeIC;
    QLabel* LabelEcartDebit;
    QLabel* LabelEcartCredit;
    QLabel* LabelEcartSolde;
    QPushButton* BitBtnEdition;
    QPushButton* BitBtnFermer;

    // A row of the grid is framed in red: the filter is off and its balances differ.
    bool LigneEncadree(int Ligne) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Comparer();
    void AfficherResultat();
    void AfficherMasses(bool Afficher);
    void AjusterColonnes();

    int FDerEcritureQuorel = -1;
    bool FControlOK = false;
    TControleRecupWeb controle_;
    TResultatControleRecupWeb resultat_;
};

// The control after an integration: creates the window through the form factory when needed and
// runs its Verifier.
bool ControlerRecupWeb(int DerEcrQuorel, bool ForcerAffichage);

// The window, created through the form factory and kept for the process.
extern TFormControlRecupWeb* FormControlRecupWeb;
