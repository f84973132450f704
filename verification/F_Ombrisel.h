// The verification tool's main window: the firm's dossiers, the dossier and document-number
// ranges, the hidden repair chords, and the run with its report window. It gathers the choices and
// shows what the rules of U_OmbriselRegles answer.
#pragma once
#include "foundation/macros/U_FicheMacro.h"
#include "verification/U_VerificationDossiers.h"
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;
class TAttente;
class TFormIntErreurs;
class TMemDataSet;
class TModeleDataSet;
class TZuvDataBase;
class TZuvQuery;
struct TChoixTraitement;

class TFormOmbrisel : public TFicheMacro {
    Q_OBJECT
public:
    explicit TFormOmbrisel(QWidget* owner = nullptr);
    ~TFormOmbrisel() override;

    // Firm opening (environment, commons, authentication); false when refused or abandoned.
    std::function<bool()> OuvrirCabinet;
    // The central database (connected on first use); raises when not configured or unreachable.
    std::function<TZuvDataBase&()> BaseCentrale;
    // Picks a dossier code in the firm's list (the record picker); empty when cancelled.
    std::function<QString(TMemDataSet& dossiers, const QString& actuel)> ChoisirDossier;
    // Opens a dossier base for the run (the environment's database opening).
    TOuvrirBase OuvrirBase;
    // The dossier's code as the central database knows it (default: from the dossier's row, see
    // CodeDossierGedPour).
    std::function<QString(const QString& codeDossier)> CodeDossierGed;

    // Components, by their names.
    QWidget *PanelCorp, *PanelAction;
    QTableView* DBGridDossier;
    QGroupBox *GroupBoxDossier, *GroupBoxDAAID, *RadioGroupDateDeSortie;
    QLabel *LabelDebut, *LabelFin, *LabelDebutDAAID, *LabelFinDAAID, *LabelDossier, *LabelNbDossier,
        *LabelSupprFourchetteDAAID;
    QLineEdit *EditDebut, *EditFin, *EditDebutDAAID, *EditFinDAAID;
    QPushButton *TXPBitBtnDebut, *TXPBitBtnFin, *BitBtnTraitement, *XPBitBtnFermer;
    QCheckBox* CheckBoxDAAID;
    QRadioButton *RadioOui, *RadioNon;

    bool SuppressionActivee = false;
    bool SuppressionFourchetteDAAID = false;
    // The window's job is not done: its start-up failed (the central snapshot), or the last run
    // asked for was refused, failed or read no base. A run that ends well clears it; a run the
    // person declines at the confirmation leaves it as it is. The program's exit status.
    bool Echec() const { return echec_; }
    // What the last run left aside, each one logged: rows whose reference could not be read, and
    // parts of the job a fault left undone (a table not read, a D_COMPTA base not opened). The
    // job was done but for them (exit status 2).
    int LignesIgnorees() const;
    // A run of the verification went through every dossier of its list in this window (its
    // reports written), whatever came of it.
    bool VerificationTerminee() const { return verificationTerminee_; }
    TFormIntErreurs* FormIntErreursControle() const { return formIntErreurs_; }
    TMemDataSet& TableDossiers() { return *tableDossiers_; }
    TInstantaneYav& InstantaneYav() { return *instantane_; }
    TVerificationDossiers& Verification() { return *verification_; }

    void FormShow();
    void ChargerDossiers();
    void ViderTables();
    void BitBtnTraitementClick();
    void AttenteTraitementSurTraitement();
    void CheckBoxDAAIDClick();
    // The key chords, whichever control has the focus (an application-wide filter calls it).
    bool TraiterTouche(int touche, Qt::KeyboardModifiers modificateurs);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void choisir(QLineEdit* edit);
    TChoixTraitement choixTraitement() const;
    void chargerInstantane();
    void fermerTout();

    std::unique_ptr<TZuvQuery> queryDossier_, queryDossierAffichage_;
    std::unique_ptr<TMemDataSet> tableDossiers_;
    QHash<QString, QString> codesGed_; // central code of each listed dossier
    TModeleDataSet* modele_ = nullptr;
    std::unique_ptr<TInstantaneYav> instantane_;
    std::unique_ptr<TVerificationDossiers> verification_;
    TFormIntErreurs* formIntErreurs_ = nullptr;
    TAttente* attenteTraitement_ = nullptr;
    bool montre_ = false;
    bool echec_ = false;
    bool verificationTerminee_ = false;
    // The central snapshot failed at start-up: its message, logged and shown then.
    QString echecInstantane_;
    bool rapportAAfficher_ = false; // the run's report, shown after its wait window
};
