// The chart-of-accounts groupings (REGROUPEMENT of the dossier base): TFormGestionRegroupementPC
// edits the codes and their labels in a grid, refuses empty and duplicate codes, clears the
// accounts of a deleted code on request, prints the list, and on closing rewrites the web copy's
// groupings when a row was posted, cancelled or deleted.
#pragma once
#include "data/fenetres/U_FicheBDD.h"

#include <functional>

class QCloseEvent;
class TChoixEnreg;
class TFormEditionRegroupementPC;
class TGestionClavier;
class TModeleDataSet;
class TXPBitBtn;
class TZuvTable;

// A key typed in the code column: a blank becomes "_", lower-case letters become upper case,
// the other letters (A to Z), digits and "_" pass; any other character gives a null character (refused).
QChar ToucheCodeRegroupement(QChar Touche);

class TFormGestionRegroupementPC : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormGestionRegroupementPC(QWidget* Owner = nullptr);
    ~TFormGestionRegroupementPC() override;

    // A code to create when the window is shown (kept until the next one).
    QString CodeAjout() const { return FCodeAjout; }
    void SetCodeAjout(const QString& Code) { FCodeAjout = Code; }

    // The commands of the buttons.
    void Chercher();
    void AjouterCmd();
    void SupprimerCmd();
    void Editer();
    // Runs a command as the window's events run (an error shown once, the silent abort not);
    // false when it failed or was aborted.
    bool ExecuterCommande(const std::function<void()>& Commande);

    // The code column accepts typing (a row being inserted) or not.
    bool CodeEnLectureSeule() const { return codeLectureSeule_; }
    void SetCodeEnLectureSeule(bool Valeur);

    QString CodeReg;
    // A row was posted, cancelled or deleted since the window was shown.
    bool DonneeModifie = false;

    TDBGrid* DBGridRegroupement;
    TModeleDataSet* DataSourceREGROUPEMENT;
    TXPBitBtn* XPBitBtnChercher;
    TXPBitBtn* XPBitBtnAjouter;
    TXPBitBtn* XPBitBtnSupprimer;
    TXPBitBtn* XPBitBtnEdition;
    TXPBitBtn* XPBitBtnRecuperation;
    TXPBitBtn* XPBitBtnFermer;
    TChoixEnreg* ChoixEnregReg;
    TGestionClavier* GestionClavier;
    TZuvTable* TableREGROUPEMENT;
    TFormEditionRegroupementPC* FormEditionRegroupementPC = nullptr;

public slots:
    // Escape closes as "&Fermer" does (checks, posting and the web copy included).
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The code check: raises the silent abort after its message when the code is empty, or when a
    // new row takes a code that exists.
    void ControlerCode();
    // Posts the pending row; false when the check refused it.
    bool ValiderSaisie();
    void EtatSupprimer();
    void EcrireRegroupementsWeb();

    QString FCodeAjout;
    bool codeLectureSeule_ = true;
    bool fermeture_ = false;
};
