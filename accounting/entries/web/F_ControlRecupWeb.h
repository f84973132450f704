// The integration control window: after an integration of web data, compares account by account
// the dossier's local accounting base with its web base (TControleRecupWeb) inside a wait window,
// shows the comparison only when it finds a difference, when the web copy is behind the dossier
// (it says so) or when asked, and prints the accounts whose balances differ through
// TFormEditionControlRecupWeb.
#pragma once
#include "accounting/entries/web/U_ControleRecupWeb.h"
#include "data/fenetres/U_FicheBDD.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QCheckBox;
class QLabel;
class QPushButton;
class TAttente;
class TMemDataSet;
class TModeleDataSet;
struct TRetardWeb;

class TFormControlRecupWeb : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormControlRecupWeb(QWidget* Owner = nullptr);
    ~TFormControlRecupWeb() override;

    // Compares both bases (DerEcrQuorel: the highest web entry code of the integration, 0 or less
    // for the whole ledgers under the publication filter), shows the window modally when
    // ForcerAffichage, when a difference was found or when the web copy is behind the dossier, and
    // returns ControlOK() (false while it is behind). A failing query is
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
    // The dossier's web copy has not taken everything the dossier wrote (U_EcrituresWeb): what,
    // in red, and the control is not sound.
    QLabel* LabelRetardWeb;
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

    // The sentence of LabelRetardWeb for what the web copy has not taken.
    static QString TexteRetardWeb(const QList<TRetardWeb>& Retards);

    int FDerEcritureQuorel = -1;
    bool FControlOK = false;
    bool enRetard_ = false;
    QString texteRetard_;
    TControleRecupWeb controle_;
    TResultatControleRecupWeb resultat_;
};

// The control after an integration: creates the window through the form factory when needed and
// runs its Verifier.
bool ControlerRecupWeb(int DerEcrQuorel, bool ForcerAffichage);

// The window, created through the form factory and kept for the process.
extern TFormControlRecupWeb* FormControlRecupWeb;
