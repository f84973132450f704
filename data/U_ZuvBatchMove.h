// Batch move: copies the rows of one dataset of the data layer into another, appending, updating
// by the destination's index, creating the destination from the source, or emptying it. Every
// value goes through the destination engine's text-to-field conversion; a value or a row that
// fails adds its message to Erreurs (and to the error log) and the copy goes on.
#pragma once
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <vector>

class TAttente;
class TField;
class TZuvDataSet;

enum TZuvBatchMode { batAppend, batUpdate, batAppendUpdate, batDelete, batCopy };

// Called when a source field and its destination field have different types: the value text may
// be changed, and Ignorer (false on entry) set to skip the value.
using TSurGestionConversionChamp =
    std::function<void(TField* Source, TField* Destination, QString& Valeur, bool& Ignorer)>;

class TZuvBatchMove : public QObject {
    Q_OBJECT
public:
    explicit TZuvBatchMove(QObject* AOwner = nullptr);
    ~TZuvBatchMove() override;

    // Not owned; cleared when the dataset is freed.
    TZuvDataSet* Source() const { return source_; }
    void SetSource(TZuvDataSet* ds) { source_ = ds; }
    TZuvDataSet* Destination() const { return destination_; }
    void SetDestination(TZuvDataSet* ds) { destination_ = ds; }
    // Lines "DESTINATION=SOURCE" (field names, letter case ignored).
    const QStringList& Mappings() const { return mappings_; }
    void SetMappings(const QStringList& lignes) { mappings_ = lignes; }
    TZuvBatchMode Mode = batAppend;
    TSurGestionConversionChamp SurGestionConversionChamp;
    // The transfer runs in a wait window with one progress step per row.
    bool BarreProgression = false;

    // One line per problem; never cleared by the component.
    const QStringList& Erreurs() const { return erreurs_; }
    void SetErreurs(const QStringList& lignes) { erreurs_ = lignes; }
    int NbProbleme() const { return nbProbleme_; }

    // Runs the transfer. Parameter and mapping errors raise TZuvDALException.
    void Execute();

    // The destination field mapped to a source field, and the source field mapped to a
    // destination field; empty when no line names it.
    QString ChampDestinationMappe(const QString& ChampSource) const;
    QString ChampSourceMappe(const QString& ChampDestination) const;

private:
    void Transferer();
    void Ajouter();
    void AjouterLigne();
    void MettreAJour();
    void Copier();
    void VerifierMappages() const;
    // Copies one value (value copy rules) into the destination field named NomDestination.
    void CopierValeur(TField* Source, const QString& NomDestination);
    void NoterProbleme(const std::exception& e);
    void NoterProbleme(const QString& message);
    // A row that failed: its message noted, the destination's pending row cancelled.
    void EchecLigne(const std::exception& e);
    void AvancerProgression();

    QPointer<TZuvDataSet> source_, destination_;
    QStringList mappings_;
    QStringList erreurs_;
    int nbProbleme_ = 0;
    // For each source field: whether the destination has a field of the same name (per run).
    std::vector<bool> mappageChampExiste_;
    bool mappageActif_ = false;
    std::unique_ptr<TAttente> attente_;
};
