// The analytic entry window "Saisie analytique": splits the amount of one entry line across
// analytic sections. The line's header (read only), the row editor (section edits, label,
// amount, percentage, quantities, the amount in the dossier's currency), the grid of the rows
// with its "&Modifier" and "&Supprimer" commands, what is left ("Solde"), and the buttons that
// validate, search a section or pick a distribution key. Every rule lives in TSaisieAna
// (U_SaisieAna) and TReglesSaisieAna; the window shows them and routes the keys.
//
// The window is created once and kept (SaisieAnalytiqueLigne, the entry engine's hook); it
// closes only when the whole amount is distributed and no row is being modified.
#pragma once
#include "accounting/entries/analytique/U_SaisieAna.h"
#include "data/fenetres/U_FicheBDD.h"

#include <exception>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItemModel;
class TAttente;
class TChoixEnreg;
class TEditCompte;
class TEditListe;
class TEditMonnaie;
class TRechSectionAna;
class TRechSectionAnaNonHierarchique;
class TZuvTable;

class TFormSaisieAna : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormSaisieAna(QWidget* Owner = nullptr);
    ~TFormSaisieAna() override;

    // Prepares the window on line NumLgnEcr (of entry NumEcr, found in the data module's ECRITURE
    // unless -1: EGestion "Ecriture "%d" non trouvée !") and shows it modally; true when it
    // closed with OK.
    bool AfficherFeuille(int NumLgnEcr, int NumEcr);
    // What AfficherFeuille does before showing.
    void Preparer(int NumLgnEcr, int NumEcr);

    int LeCode() const { return saisie_.LeCode(); }
    // Loads the line and shows it.
    void SetLeCode(int Valeur);
    TSaisieAna& Saisie() { return saisie_; }

    // Applies key CrCode; a key with CR_AUTO then closes the window.
    void AppliquerCleRepartition(const QString& CrCode);
    // The line's rows copied to the web copy, when writes are replicated there (in the wait
    // window AttenteMajAnalytiqueQuorel).
    void RecopierAnalytiqueWeb();

    // Line header.
    QLineEdit* EditNbJour;
    QLineEdit* EditPiece;
    TEditCompte* EditCompte;
    QLineEdit* EditLibEcr;
    TEditMonnaie* EditMonnaieDeb;
    TEditMonnaie* EditMonnaieCre;
    TEditMonnaie* EditMonnaieQteGlobale;
    QLabel* StaticTextUnite;
    TEditMonnaie* EditMonnaieQte2Globale;
    QLabel* StaticTextUnite2;
    // Row editor.
    TEditListe* EditListeN1;
    TEditListe* EditListeN2;
    TEditListe* EditListeN3;
    QLabel* StaticTextN1;
    QLabel* StaticTextN2;
    QLabel* StaticTextN3;
    QLineEdit* EditLibAna;
    TEditMonnaie* EditMonnaieMt;
    TEditMonnaie* EditMonnaiePourc;
    TEditMonnaie* EditMonnaieQte;
    TEditMonnaie* EditMonnaieQte2;
    TEditMonnaie* EditMonnaieMtEuro;
    QLabel* LabelMtEuro;
    // Rows.
    TDBGrid* DBGridAnalytique;
    QMenu* PopupMenuGrille;
    QAction* Modifier1;
    QAction* Supprimer1;
    QLabel* StaticTextSolde;
    QPushButton* BitBtnValider;
    QPushButton* BitBtnRechSection;
    QPushButton* BitBtnCleRepart;
    TChoixEnreg* ChoixEnregCle;
    TRechSectionAna* RechSectionAna;
    TRechSectionAnaNonHierarchique* RechSectionAnaNonHierarchique;
    TAttente* AttenteMajAnalytiqueQuorel;
    TZuvTable* TableCLE_REPARTITION;

    TEditListe* EditNiveau(int Niveau) const;
    // The grid's model (one row per analytic row, the columns as shown).
    QStandardItemModel* ModeleGrille() const { return modele_; }

public slots:
    // Every way out is a close attempt under the closing rules; Escape validates as the
    // "&Valider (+)" button does.
    void done(int r) override;
    void reject() override;

protected:
    void FormActivate() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void construire();
    void activation();
    void afficherLigne();
    void afficherEditeur();
    void afficherGrille();
    void remplirCodes(int Niveau);
    void entreeMontant();
    void validerLigne();
    void modifierLigne();
    void supprimerLigne();
    void rechercherSection();
    void choisirCle();
    void preparerLigne(bool Focus);
    void modeEdition(bool Actif);
    void montantChange();
    bool touchePlus() const;
    void lireEditeur();
    // A linked field typed (Enter) or left (Sortie): the fields that follow it computed again.
    void recalculer(void (TReglesSaisieAna::*Calcul)(bool), bool Sortie);
    void executer(const std::function<void()>& Tache);
    int anaCodeSelectionne() const;
    void placerSections(const QString& N1, const QString& N2, const QString& N3);

    TSaisieAna saisie_;
    QStandardItemModel* modele_ = nullptr;
    bool activationFaite_ = true;  // the work of the first activation after a modal show
    bool verification_ = false;    // the section check runs (its boxes move the focus)
    std::exception_ptr etrangere_; // an error outside the family, raised again by AfficherFeuille
};

// The entry engine's analytic window on a line it wrote: the process-wide window, created on first
// use and kept, shown on line LeCode. Installed by the accounting library's start-up.
void SaisieAnalytiqueLigne(int LeCode);
// The process-wide window (created on first use).
TFormSaisieAna& FormSaisieAna();
