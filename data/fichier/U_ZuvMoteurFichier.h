// What the engines of a base file (the Jet store, SQLite) share: each statement runs as it comes,
// inside a transactional block too, and the records a table dataset writes go as the statements
// the layer builds (RequeteInsert, RequeteUpdate, RequeteDelete) through the engine's own
// ExecuterSQL, traced under the engine's class ("TZuvMoteurJet.Ajouter").
#pragma once
#include "data/U_ZuvDAL.h"

class TZuvMoteurFichier : public TZuvDAL {
public:
    using TZuvDAL::TZuvDAL;

    void OuvrirTable(TZuvDataSet& dataSet) override;
    void Ajouter(TZuvDataSet& dataSet, const QVariantList& valeurChamps) override;
    void Modifier(TZuvDataSet& dataSet, const QString& champsModifies, QStringList& champsClePrimaireModifies,
                  const QVariantList& valeurChamps) override;
    void Supprimer(TZuvDataSet& dataSet) override;

protected:
    // What an engine checks of a record before adding it (after the trace); default nothing.
    virtual void VerifierAjout(TZuvDataSet& dataSet) { Q_UNUSED(dataSet); }
    // A table's rows could not be read: the statement goes to the error log, the caller gets the
    // table's name.
    [[noreturn]] static void ErreurLectureTable(const QString& sql, const QString& table);
};
