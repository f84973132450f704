// The account window: TModifCompte, the tool callers point at their COMPTE table (insert state:
// creation, else modification) and run; TFormModifCompte, the window over seven tabs ("Compte",
// "TVA", "Analytique/Budgétaire", "Relance client", "Quantité", "Poste", "Champs libres") whose
// controls are bound to the table's current record through a TLiaisonChamps. Its lookup datasets
// and memory tables are loaded on first need; the rules live in U_ModifCompteRegles and the save in
// U_SauvegardeCompte. The window's code: F_ModifCompteOnglets.cpp builds it, F_ModifCompteChoix.cpp
// holds its sub-dialogs and pickers, F_ModifCompte.cpp the rest (opening, refresh, handlers,
// validation).
#pragma once
#include "accounting/accounts/U_SauvegardeCompte.h"
#include "data/U_ZuvTable.h"
#include "data/fenetres/F_ChoixEnreg.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class TEditCompte;
class TField;
class TLiaisonChamps;
class TXPBitBtn;
class TZuvDataSet;
class TZuvQuery;
enum class TFocusValidationCompte;

class TModifCompte : public QObject {
    Q_OBJECT
public:
    explicit TModifCompte(QObject* Owner = nullptr);

    // The caller's COMPTE table.
    TZuvTable* TableCompte = nullptr;
    // The number may be changed (always in creation).
    bool ModifNum = true;
    // The entry-mask picker to use; kept only when the collaborator has the function "CETY".
    TFormChoixEnreg* FicheModifMasques() const { return ficheModifMasques_; }
    void SetFicheModifMasques(TFormChoixEnreg* Fiche);
    // The window is placed over this one; else in the middle of the screen.
    QPointer<QWidget> CentrerSurForm;
    // The account number chosen, filled by Executer.
    QString CptCode;

    // Shows the window modally over TableCompte; true when it closed with OK. In macro mode no
    // window: the table goes to edit mode with the default "Lettrable" of CptCode and the answer
    // is true.
    bool Executer();

private:
    QPointer<TFormChoixEnreg> ficheModifMasques_;
};

class TFormModifCompte : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormModifCompte(QWidget* Owner = nullptr);
    ~TFormModifCompte() override;

    // Set before the window is shown.
    void SetTableCompte(TZuvTable* Table);
    TZuvTable* TableCompte() const { return tableCompte_; }
    bool ModifNum = true;
    QPointer<TFormChoixEnreg> FicheModifMasques;

    // The window's state.
    bool Creation() const;
    bool GestionECR_TYPE = false;
    bool GestionBudget = false;
    bool CompteAnalytique = false;
    bool CompteStockEnCours = false;
    bool CptHtAuto = true;
    bool FaireMajCptHtAuto = false;
    bool ModificationUnite = false;
    bool UniteCharge = false;
    bool SupprimerChampsLibres = false;
    QString CompteOrigine, CodeCptEntre, RadicalOrigine;
    QString RacinesTTC, RacinesInvestissement, RacinesAchatsFranchise;
    TEnregDetailOrigineCompte Origine;

    // The number shown in the number edit, trimmed.
    QString Numero() const;

    // Validation and save, as the window's modal result: 1 saved, 0 refused (the window stays
    // open), 2 failed.
    int ValiderCompte();
    // 1 when the substitute root is accepted, 0 when refused (the root is emptied).
    int ControlerRadicalAssimile();
    // The save (U_SauvegardeCompte) of what the window holds; its message shown.
    TResultatSauvegardeCompte EnregistrerCompte();

    // The commands and handlers (the controls' signals call them; tests and macro scripts too).
    void Ouvrir();
    void RafraichirTout(bool GarderOrigine);
    void Valider(); // OK
    void EntrerNumero();
    void QuitterNumero();
    void EntrerLibelle();
    void QuitterAssimile();
    void QuitterCodeTVA();
    void QuitterCompteHT();
    void ChoisirLettrable(bool Oui);
    void ChangerGestionAnalytique(bool Coche);
    void ChangerGestionQuantites(bool Oui);
    void CocherUnite(int Grille, int Ligne, bool Coche);
    void GererUnites();
    void ChangerCompteConcerne(bool Oui);
    void ChangerChampLibre(int Numero, bool Coche);
    void QuitterNiveauRelance();
    void Naviguer(int Sens); // -2 first, -1 previous, 1 next, 2 last
    void AutresComptesHT();  // "+"
    void AffectationStock();
    void GestionRegroupements();
    // Pickers; false when nothing was chosen.
    bool ChoisirCollectif();
    bool ChoisirCleRepartition();
    bool ChoisirBudget();
    bool ChoisirPlanEcheancier();
    bool ChoisirDevise();
    bool ChoisirRegroupement();
    bool ChoisirCodeTVA();
    bool ChoisirCompteHT();
    bool ChoisirMasque();
    void AucunCollectif();
    void AucuneCle();
    void AucunBudget();
    void AucunPlanEcheancier();
    void AucuneDevise();
    void AucunMasque();

    // The lookups, opened on first need.
    TZuvDataSet* Ouvert(TZuvDataSet* DataSet);
    TMemDataSet& PlansEcheancier();
    TMemDataSet& NbAutresComptesHT();
    TMemDataSet& Unites();
    // The units checked in a grid (1 or 2).
    QStringList UnitesCochees(int Grille) const;

    // Controls.
    TEditCompte* EditCompte;
    QLineEdit* DBEditCPT_LIB;
    TXPBitBtn* BitBtnOK;
    TXPBitBtn* BitBtnAnnuler;
    QWidget* DBNavigatorCOMPTE;
    QTabWidget* PageControlCompte;
    QWidget *TabSheetCompte, *TabSheetTVA, *TabSheetAnalytique, *TabSheetRelance, *TabSheetQuantite,
        *TabSheetPoste, *TabSheetChampsLibres;
    // "Compte"
    QGroupBox* GroupBoxLangues;
    QLineEdit *DBEditCPT_LIB1, *DBEditCPT_LIB2;
    QLabel* LabelAssimile;
    QLineEdit* DBEditCPT_ASSIMILE;
    QLineEdit* DBEditCPT_REGROUP_EC;
    QLabel* LabelRegroupement;
    TXPBitBtn *XPBitBtnRegroupement, *XPBitBtnGestionRegroupement;
    QComboBox* DBComboBoxJnlCentr;
    QGroupBox* RadioGroupLettrable;
    QRadioButton *RadioButtonLettrableOui, *RadioButtonLettrableNon;
    QButtonGroup* GroupeLettrable;
    QCheckBox* CheckBoxLetNonRAN;
    QCheckBox* DBCheckBoxInterditSaisie;
    QCheckBox* DBCheckBoxDAS2;
    QLabel* LabelAideDAS2;
    QGroupBox* GroupBoxCollectif;
    QLineEdit* DBEditCPT_CPT_COL;
    TXPBitBtn *XPBitBtnCollectif, *XPBitBtnAucunCollectif;
    QGroupBox* GroupBoxPlanEcheancier;
    QLineEdit* DBEditCPT_PEC_CODE;
    QLabel* LabelPlanEcheancier;
    TXPBitBtn *XPBitBtnPlanEcheancier, *XPBitBtnAucunPlanEcheancier;
    QGroupBox* GroupBoxDevise;
    QLineEdit* DBEditCPT_MON;
    TXPBitBtn *XPBitBtnDevise, *XPBitBtnAucuneDevise;
    QGroupBox* GroupBoxMasque;
    QLineEdit* EditMasque;
    TXPBitBtn *XPBitBtnMasque, *XPBitBtnAucunMasque;
    TXPBitBtn* XPBitBtnAffectationStock;
    // "TVA"
    QGroupBox* GroupBoxCompteHT;
    TEditCompte* EditCompteHT;
    TXPBitBtn *XPBitBtnCompteHT, *XPBitBtnMultiHT;
    QGroupBox* GroupBoxCodeTVA;
    QLineEdit* EditCodeTVA;
    TXPBitBtn* XPBitBtnCodeTVA;
    QGroupBox* GroupBoxReferences;
    QLabel *LabelCA3, *LabelCA12;
    QComboBox *DBComboBoxCA3, *DBComboBoxCA12;
    QGroupBox* GroupBoxTypeTVA;
    QButtonGroup* GroupeTypeTVA;
    QCheckBox* CheckBoxAutoliquidation;
    // "Analytique/Budgétaire"
    QGroupBox* GroupBoxAnalytique;
    QCheckBox* CheckBoxGestionAnalytique;
    QLineEdit* DBEditCR_CODE;
    TXPBitBtn *XPBitBtnCleRepartition, *XPBitBtnAucuneCle;
    QGroupBox* GroupBoxBudget;
    QLineEdit* DBEditBS_CODE;
    TXPBitBtn *XPBitBtnBudget, *XPBitBtnAucunBudget;
    // "Relance client"
    QComboBox* ComboBoxNiveauRelance;
    QLineEdit* DBEditCPT_SEUIL_REL;
    // "Quantité"
    QGroupBox* RadioGroupQuantite;
    QRadioButton *RadioButtonQuantiteOui, *RadioButtonQuantiteNon;
    QLabel* LabelUnites;
    QLabel *LabelQuantite1, *LabelQuantite2;
    QTableWidget *StringGridQuantite1, *StringGridQuantite2;
    TXPBitBtn* XPBitBtnGestionUnites;
    // "Poste"
    QLineEdit* DBEditCPT_POSTE_LIB;
    QPlainTextEdit* DBMemoCPT_POSTE_NOTE;
    // "Champs libres"
    QGroupBox* RadioGroupCompteConcerne;
    QRadioButton *RadioButtonConcerneOui, *RadioButtonConcerneNon;
    QCheckBox *CheckBoxChampLibre1, *CheckBoxChampLibre2;
    QLabel *LabelNature1, *LabelNature2;

    // Lookup datasets (owned; opened on first need).
    TZuvQuery* QueryTVA;
    TZuvTable *TableBUDGET_SECTION, *TableCLE_REPARTITION, *TableCollectif, *TableCOMPTE_HT,
        *TableEcritureType, *TablePARITES, *TablePLAN_ECHEANCIER, *TableREGROUPEMENT, *TableTVA,
        *TableCLT_MT_FORCE, *TableFOURN_MT_FORCE;
    TChoixEnreg* ChoixEnreg;
    TLiaisonChamps* Liaison;

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // F7 and F8 move to the previous and next account (with Shift: first and last) outside creation.
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Display of one field of a lookup dataset: a label (none: hidden) and a width.
    struct TSpecChamp {
        const char* Nom;
        const char16_t* Libelle;
        int Largeur;
    };
    // A lookup table of the window, opened on first need (Ouvert) with its fields shown as given.
    TZuvTable* creerTable(const char* Nom, const QString& Base, const char* Table,
                          std::vector<TSpecChamp> Champs);
    // Runs a command of a control: an error shown once, never crossing the event loop.
    static void commande(const std::function<void()>& f);
    void construireOngletCompte();
    void construireOngletTVA();
    void construireAutresOnglets();
    void champModifie(TField* Champ);
    // The column takes the value when it differs (edit mode first), without the handlers; the
    // field written or null.
    TField* definir(const QString& Champ, const QString& Valeur);
    void montrer(TFocusValidationCompte Focus);
    // The units checked in the grids, in their row order (grid 1 before grid 2 on a row).
    QList<std::pair<QString, int>> unitesEnregistrees() const;
    void ecrire(const QString& Champ, const QString& Valeur);
    void ecrireBooleen(const QString& Champ, bool Valeur);
    QString valeur(const QString& Champ) const;
    bool aColonne(const QString& Champ) const;
    void afficherOnglet(QWidget* Onglet, bool Visible);
    void defautsNouveauCompte();
    void rafraichirAnalytique();
    void rafraichirRelance();
    void rafraichirTVA();
    void rafraichirQuantite();
    void rafraichirAssimile();
    void rafraichirChampsLibres();
    void rafraichirPlanEcheancier();
    void rafraichirRegroupement();
    // The grouping window (shared instance), modal, with a code to create or none; then the
    // groupings are read again.
    void gererRegroupements(const QString& CodeAjout);
    void rafraichirPoste();
    void rafraichirDAS2();
    void rafraichirRAN();
    void rafraichirBoutonMultiHT();
    void rafraichirOK();
    void chargerUnites();
    void cocherGrille(QTableWidget* Grille, const QStringList& Codes);
    bool validerAvantDeplacement();
    bool choisir(TMemDataSet* Source, const QString& NomChamp, bool Majuscule, bool PremierEnreg);
    bool booleen(const QString& Champ) const;

    QPointer<TZuvTable> tableCompte_;
    std::unique_ptr<TMemDataSet> plans_, nbHT_, unites_;
    std::map<const QObject*, std::vector<TSpecChamp>> specsChamps_;
    QStringList racinesCategories_;
    bool categoriesChargees_ = false;
    bool creation_ = false;
    bool ouvert_ = false;
};
