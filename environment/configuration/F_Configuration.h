// The configuration dialog of the workstation: the numbered configurations in a list, the
// selected one on several pages, validation of the folders and servers before anything is saved,
// connection and preparation of the SQL servers of the commons and of the dossiers through the
// central client, and the selected configuration made the default one when the dialog closes.
//
// The rules (path check, name check, validation, the list moves after a deletion) are plain
// functions, tested without a display; the window applies their answers.
#pragma once
#include "environment/configuration/U_ConfigRep.h"
#include "foundation/macros/U_FicheMacro.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;

// ---- Rules

// "%localAppData%" (any case) replaced by the user's data folder.
QString DevelopperLocalAppData(const QString& texte);
// A folder text: an absolute path; for the transfer edit also an address and port (the text
// without "." and ":" is a number).
bool CheminConfigurationValide(const QString& texte, bool transfert);
// Empty when the name can be used, else the message: empty or ending with "*", holding ";", or
// equal to an entry (upper case without accents, entries without their "*").
QString VerifierNomConfiguration(const QString& nom, const QStringList& entrees);

// One edit of the validation, in order.
struct TCheminAValider {
    QString Controle; // object name of the edit
    QString Texte;
    bool Transfert = false;  // may be an address and port
    bool Temporaire = false; // the local-disk question
};

struct TValeursValidation {
    QList<TCheminAValider> Chemins;
    bool NouvelleConfig = false;
    // The configuration's central environment has SQL commons and the run is neither
    // accounting nor payroll.
    bool CommunsSQLExiges = false;
    QString SrvCommuns, SrvDossiers, YavServeur, YavBase;
    bool ConnecterCommunsActif = false, ConnecterDossiersActif = false;
    bool PanelGedVisible = false, GedVantorChoisi = false;
    QString GedServeur, GedBase;
};

struct TResultatValidation {
    bool Valide = true;
    QString Message;  // warning to show (empty: none, the user said No to the question)
    QString Controle; // edit to activate and focus (empty: none)
    bool ModeEdition = false;
    bool PageGed = false;
};

// After the deletion of configuration Supprimee: every later one up to Derniere moves down by one
// (written with the central synchronisation when it came from there), then the central
// environment and the registry section of Derniere are removed.
void DecalerConfigurations(int Supprimee, int Derniere);

// The question on a temporary folder that is not on a local disk; true for Yes.
using TQuestionDisque = std::function<bool(const QString& message)>;
TResultatValidation ValiderValeursConfiguration(const TValeursValidation& v, const TQuestionDisque& question);

// ---- Services the dialog reaches through hooks (tests answer them)

struct TCrochetsFormConfiguration {
    // Input box; false when cancelled. Default: a Qt input dialog.
    std::function<bool(const QString& titre, const QString& invite, QString& valeur)> SaisirTexte;
    // Folder choice; empty when cancelled. Default: the Qt folder dialog.
    std::function<QString(const QString& titre, const QString& depart)> ChoisirRepertoire;
};
TCrochetsFormConfiguration& CrochetsFormConfiguration();

enum TExeConfig { tecProduction, tecJOXMenu, tecZUVConfigProd };

class TFormConfiguration : public TFicheMacro {
    Q_OBJECT
public:
    explicit TFormConfiguration(QWidget* Owner = nullptr);
    ~TFormConfiguration() override;

    void SetBoutonsParamDefaut(bool v);
    // The mode follows the running executable; callers that open the dialog for another use set it.
    TExeConfig ExeEnCours = tecProduction;

    TConfigRep& ConfigRepCourante() { return *ConfigRep; }
    bool NouvelleConfig = false;
    bool ModifEnCours() const { return modifEnCours_; }

    // The steps of the window, public for the start-up component and the tests.
    void FormShow();
    bool Valider();
    void Enregistrer();
    void AfficherConfig();
    void ChargerListe();
    void ChangerConfiguration(int index);
    void Ajouter();
    void ModifierLibelle();
    void Supprimer();
    void Connecter(bool communs);
    void DefinirParDefaut();
    void ReprendreParDefaut();
    // OnCloseQuery and OnClose; closing and Escape run them once.
    bool FormCloseQuery();
    void FormClose();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Construction (F_ConfigurationConstruction.cpp).
    static QString choisirRepertoire(const QString& titre, const QString& depart);
    static QString choisirImage(const QString& filtre, const QString& depart);
    QLineEdit* ligne(const QString& nom) const;
    QWidget* ligneDossier(QWidget* page, const char* libelle, const char* nom, bool bouton = true);
    void construire();
    void construireChoixConfiguration(QVBoxLayout& principal);
    void construireBoutonsListe(QHBoxLayout& centre);
    void construirePageProduction();
    void construirePageYavClient();
    void construirePageGed();
    void construirePageDOS();
    void construirePagePreferences();
    void construireParametrageParDefaut(QVBoxLayout& principal);
    void brancherChoixSpeciaux();
    // A button named `nom` added to the layout of `parent`.
    static QPushButton* boutonDans(QWidget* parent, const char* nom, const char* texte);
    void changerModeEdition(bool actif);
    void activerControle(const QString& nom, bool pageGed);
    void choisirDossier(QPushButton* bouton);
    void remplacerLocalAppData(QLineEdit* edit);
    void appliquerRacine();
    void repExeSpecQuitte();
    void adapterPageGed();
    void yavClientQuitte();
    void serveurModifie();
    void configMajModifiee(bool coche);
    void actualitesModifiees(QCheckBox* boite, const QString& produit);
    bool configurationEditable() const;
    void afficherConfigurationParDefaut();
    bool terminer();
    bool estConfigurationParDefaut(int index) const;
    bool saisirNom(const QString& titre, const QString& invite, QString& nom);

    std::unique_ptr<TConfigRep> ConfigRep;
    bool UserAdmin = false, InstalEnCours = false, modifEnCours_ = false, affiche_ = false, fermee_ = false;
    QString RepExeSpec, SrvSQLCommunsEnCours, SrvSQLDossiersEnCours;
    // Full labels and numbers of the combo's entries (the combo shows 40 characters).
    QStringList libelles_;
    QList<int> numeros_;
    int indexCourant_ = -1;

public:
    // Components (object names as given).
    QComboBox* ComboBoxConfig = nullptr;
    QLabel *LabelNumero = nullptr, *LabelNote = nullptr, *LabelInfoGed = nullptr,
           *LabelConfigCentrale = nullptr;
    QPushButton *BitBtnAjouter = nullptr, *BitBtnModifier = nullptr, *BitBtnSupprimer = nullptr,
                *BitBtnFermer = nullptr, *BitBtnAvance = nullptr, *BitBtnAppliquer = nullptr,
                *BitBtnConnecterCommun = nullptr, *BitBtnConnecterDonnee = nullptr,
                *BitBtnDefinirParDefaut = nullptr, *BitBtnReprendreParDefaut = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget *TabSheetProduction = nullptr, *TabSheetYavClient = nullptr, *TabSheetGED = nullptr,
            *TabSheetDOS = nullptr, *TabSheetPreferences = nullptr, *PanelBas = nullptr,
            *PanelBoutons = nullptr, *PanelSrvSQLCommun = nullptr, *PanelSrvSQLDonnee = nullptr,
            *PanelRepExeSpec = nullptr, *PanelGedVantorServeur = nullptr, *PanelYavClient = nullptr,
            *PanelRevAO = nullptr;
    QStackedWidget* PageControlGED = nullptr;
    QRadioButton *RadioButtonAucun = nullptr, *RadioButtonGedVantor = nullptr;
    QCheckBox *CheckBoxConfigMaj = nullptr, *CheckBoxRecupParamPerso = nullptr,
              *CheckBoxGedVantorForcerCodeCabinet = nullptr, *CheckBoxYavClientForcerCodeCabinet = nullptr,
              *CheckBoxVerifierMaj = nullptr, *CheckBoxActuPaie = nullptr, *CheckBoxActuCompta = nullptr;
};

// The non-visual starter of the dialog.
class TConfiguration : public QObject {
    Q_OBJECT
public:
    explicit TConfiguration(QObject* AOwner = nullptr);
    bool BoutonAnnuler = false;
    bool BoutonsParamDefaut = true;
    bool AutoriserConnexionSQL = false;
    // Creates the dialog, shows it modally and frees it.
    void Executer();
};

// Installs the configuration choice and dialog into the common data module's hooks.
void EnregistrerConfiguration();
