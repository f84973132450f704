// The data layer's dataset: a memory dataset whose rows come from an engine and whose edits are
// recorded (changed fields, old key values) so that the engine can send them. The table and
// query datasets derive from it and name their table.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <map>
#include <memory>

class TZuvDAL;

// A field's four handlers, kept while events are muted.
class TEvenementsTField {
public:
    explicit TEvenementsTField(const TField& champ)
        : EvtOnChange(champ.OnChange), EvtOnValidate(champ.OnValidate), EvtOnGetText(champ.OnGetText),
          EvtOnSetText(champ.OnSetText) {}
    const decltype(TField::OnChange) EvtOnChange;
    const decltype(TField::OnValidate) EvtOnValidate;
    const decltype(TField::OnGetText) EvtOnGetText;
    const decltype(TField::OnSetText) EvtOnSetText;
};

// The dataset's handlers and its fields' handlers, kept while events are muted.
struct TEvenementsZuvDataSet {
    TEvenementsDataSet Evenements;
    bool EvenementsDesactives = false;
    std::map<QString, TEvenementsTField> EvenementsChamps; // field name -> handlers
};

class TZuvDataSet : public TMemDataSet {
    Q_OBJECT
public:
    explicit TZuvDataSet(QObject* owner = nullptr);
    ~TZuvDataSet() override;

    // Name of the dataset's table (several tables of a query joined by "," when allowed).
    virtual QString NomTable(bool autoriserPlusieursTables) const = 0;
    // Whether a field size that differs from the structure is corrected instead of refused.
    virtual bool AutoTailleChamp() const { return false; }
    // Whether the dataset is a table dataset (table datasets and queries differ in a few rules).
    virtual bool EstTable() const { return false; }
    // Live query: rows can be written back (queries only).
    virtual bool RequeteModifiable() const { return false; }

    TZuvDataBase* DataBase();
    void SetDataBase(TZuvDataBase* base) { dataBase_ = base; }
    QString DatabaseName() const;
    void SetDatabaseName(const QString& nom);
    // The engine of the linked database; raises when there is none.
    TZuvDAL& Moteur();

    bool IgnorerTrimRight = false;
    bool ChampAutoIncForce = false;
    QString ChampAutoInc;
    QString ChampsClePrimaire; // ";"-separated
    bool VolumeImportant = false;
    bool ForcerOrdreSynchrone = false;
    bool AjouterIndexInvisible = true;
    bool FiltreeAvantOuverture = false;
    QStringList ListeChampsIgnorerTrimRight;
    bool IgnorerTrimRightSurChamp(const QString& nomChamp) const;
    bool ChampsPersistantsExiste() const { return !ChampsParDefaut(); }

    // Changes of the current edit.
    QStringList ListeChampsModifies;            // sorted, each field once
    QStringList ListeChampsClePrimaireModifies; // "FIELD=old value"
    QVariantList NouvellesValeurChamps;         // one element per field position
    QStringList AnciennesValeurClePrimaire;
    QStringList ListeValeursChampsMemo;
    bool EnAlimentation = false;
    bool PostEnCours = false;
    bool RafraichissementEnCours = false;
    bool OperationInterneEnCours() const { return operationInterne_; }

    // Creates the dataset's table on the engine with the structure of the source.
    void CreerTable(TZuvDataSet& source);

    // Services for the derived classes and the engines.
    void DebuterOperationInterne() { operationInterne_ = true; }
    void TerminerOperationInterne() { operationInterne_ = false; }
    std::unique_ptr<TEvenementsZuvDataSet> DesactiverEvenements();
    void ReactiverEvenements(std::unique_ptr<TEvenementsZuvDataSet> sauvegarde);
    void PreparerValeursChamps(bool forcer);
    void MemoriserCleAvantModification(bool forcer);
    const QStringList& ValeursClePrimaire();
    void VerifierDataSourceMaitre();
    void DemarrerChrono() { chrono_.start(); }
    void TracerChrono();
    // Whether a field is one of the key fields (whole names of ChampsClePrimaire, any case).
    bool EstChampClePrimaire(const QString& nomChamp) const;

    // Counts the visible rows (filter applied); raises on a closed dataset.
    int RecordCount() override;

protected:
    void DoBeforeOpen() override;
    void DoBeforeClose() override;
    void DoAfterClose() override;
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoOnNewRecord() override;
    void DoBeforePost() override;
    void DoAfterCancel() override;
    void DoBeforeRefresh() override;
    void DoAfterRefresh() override;
    void EcrireDonneeChamp(TField* champ, TValeurChamp&& v) override;
    void AppliquerFiltre(const QString& texte) override;
    [[noreturn]] void ErreurFerme() const;
    // The text fields that refuse, when set, a text too long for them: those of the table's key
    // (primary key, unique indexes) and those the base's integrity rules tie to another table's
    // key, cut they would name another row, or none (a named error before anything is written).
    // Other texts keep the dataset's rule (cut to the field), and so do rows read from the base.
    void RefuserTextesTropLongsDesCles();

private:
    TZuvDataBase* dataBase_ = nullptr;
    QString databaseName_;
    bool operationInterne_ = false;
    QStringList valeursClePrimaire_;
    QVariantList arr_;
    QString champsLocate_;
    QElapsedTimer chrono_;
};

// The names of a ";" list of fields, trimmed, blank entries left out ("A; B;;" gives A, B).
QStringList SeparerListeChamps(const QString& liste);
