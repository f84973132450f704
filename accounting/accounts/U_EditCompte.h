// The account number edit controls. TEditRacine takes an account number or root: it filters the
// keys against the allowed first characters, the categories and the roots, rewrites a leading
// "0"/"9" by the firm's mode and switches to a search by label with "*" or "+". TEditCompte takes
// a full account number of the open dossier: it searches the accounts 175 ms after the last key,
// lists up to 50 of them in a two-column drop-down list (a child of the control's owner, placed
// under or above the edit), completes the number from the first one, pads a general number with
// zeros on leaving, and checks a number for a grid or a dialog (ControlerCompte).
//
// The rules live in U_EditCompteRegles; these classes hold the state and the Qt plumbing.
#pragma once
#include "accounting/accounts/U_EditCompteRegles.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>
#include <functional>

class QTimer;
class TMemDataSet;

class TEditRacine : public QLineEdit {
    Q_OBJECT
public:
    // Width 90, 0/9 rewriting on, no length, no roots, every category, no label search; the
    // firm's rewriting mode is read once, here.
    explicit TEditRacine(QWidget* Owner = nullptr);

    int LongueurCompte() const { return longueurCompte_; }
    virtual void SetLongueurCompte(int Valeur);
    bool Gestion09 = true;
    bool RechercheParLib() const { return rechercheParLib_; }
    virtual void SetRechercheParLib(bool Valeur) { rechercheParLib_ = Valeur; }
    const QStringList& ListeRacines() const { return racines_; }
    void SetListeRacines(const QStringList& Racines);
    TCategorieComptes CategorieComptes() const { return categories_; }
    void SetCategorieComptes(TCategorieComptes Categories);
    QChar ValCpt0() const { return valCpt0_; }
    // Working maximum length of a general number.
    int LongueurTravail() const { return longueurTravail_; }

    // 1 when the text begins with "*", else the position of its first "+", 0 when none.
    int PosiCarIntitule() const;
    // Runs the exit processing without leaving the control.
    void Valider() { DoExit(); }

    // Fired by the exit processing when the control is left.
    std::function<void(QObject* Sender)> OnExit;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // The key filter for one character key; true when the key was handled (typed, refused or
    // turned into a change of the text).
    bool TraiterCaractere(QChar Touche);
    virtual void DoExit();
    int longueurTravail_ = 12;

private:
    TReglesRacine regles() const;
    void construirePremiersCaracteres();

    int longueurCompte_ = 0;
    bool rechercheParLib_ = false;
    QChar valCpt0_;
    QStringList racines_, premiers_;
    TCategorieComptes categories_ = TCategorieComptes::Toutes();
};

class TEditCompte : public TEditRacine {
    Q_OBJECT
public:
    // With a dossier open the incremental search follows PAR_RECH_CPT (and brings the label
    // search and the list); without, the search is on without list.
    explicit TEditCompte(QWidget* Owner = nullptr);

    QString WhereQueryCompte;
    void SetLongueurCompte(int Valeur) override;
    bool RechercheInc() const { return rechercheInc_; }
    void SetRechercheInc(bool Valeur);
    bool CptExistant() const { return cptExistant_; }
    void SetCptExistant(bool Valeur);
    bool AffListeDeroulante() const { return affListe_; }
    void SetAffListeDeroulante(bool Valeur);
    bool AffCptInterdit() const { return affCptInterdit_; }
    void SetAffCptInterdit(bool Valeur);
    void SetRechercheParLib(bool Valeur) override;
    bool ValideParToucheEntree() const { return valideParEntree_; }
    bool ZerosTerminaux() const { return zeros_; }
    bool TableCompteVide() const { return tableCompteVide_; }
    // Record filter put on the search query.
    std::function<void(TMemDataSet*, bool& Accepte)> OnFilterRecordQueryCompte;

    bool NumeroCorrect() const;
    void AjouterZerosTerminaux();
    // Starts the 175 ms wait of a search again with these arguments.
    void DemarrerTimer(const QString& Racine, int SS, bool CompleterCompte);
    // Searches the accounts for a root and fills the list; the first code found, empty if none.
    QString ChargerListe(const QString& Racine);
    // Takes the selected list item.
    void Valider();
    bool RechAutoCpt() const;
    // The account check; on failure the focus comes back when FocusSiErreur.
    bool ControlerCompte(TZuvTable& TableCompte, const QString& CodeJournal, bool FocusSiErreur,
                         bool CreationAutorisee, QWidget* CentrerSurForm, double DateEcr);

    // The drop-down list, created on first use (a search option off or no owner raises).
    QTreeWidget* ListeDeroulante();
    bool ListeCreee() const { return liste_ != nullptr; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void DoExit() override;

private:
    bool traiterToucheListe(QKeyEvent* e);
    void traiterCaractereCompte(QKeyEvent* e);
    void annulerRecherche();
    void timerEcoule();
    void completer(int SS);
    void prendreElement(QTreeWidgetItem* Element);
    void placerListe();
    void montrerListe();
    void cacherListe();
    void quitterEditEtListe();
    int nbElementsListe() const;
    bool listeVisible() const;

    QTimer* timer_ = nullptr;
    QPointer<QTreeWidget> liste_;
    QString racineAttente_;
    int ssAttente_ = 0;
    bool completerAttente_ = false;
    bool rechercheInc_ = true, cptExistant_ = false, affListe_ = false, affCptInterdit_ = true;
    bool valideParEntree_ = false, zeros_ = false, tableCompteVide_ = false;
    bool exitParque_ = false;
};
