/*
 * Turns opening, inserting, updating and deleting on a dataset into one SQL statement each, built
 * by a Requete helper and handed straight to ExecuterSQL with the dataset. Every operation calls
 * Tracer before its SQL is built, so the call precedes any failure in building or running it.
 */
#include "data/fichier/U_ZuvMoteurFichier.h"

#include "data/U_ZuvDALException.h"
#include "foundation/noyau/U_JournalErreurs.h"

void TZuvMoteurFichier::OuvrirTable(TZuvDataSet& dataSet) {
    Tracer(NomClasse() + QStringLiteral(".OuvrirTable"));
    ExecuterSQL(&dataSet, RequeteSelect(dataSet, QString(), true), false, false, false, false);
}

void TZuvMoteurFichier::Ajouter(TZuvDataSet& dataSet, const QVariantList& valeurChamps) {
    Tracer(NomClasse() + QStringLiteral(".Ajouter"));
    // Must stay ahead of RequeteInsert: if this check throws, no INSERT is built or run.
    VerifierAjout(dataSet);
    ExecuterSQL(&dataSet, RequeteInsert(dataSet, valeurChamps), false, false, false, false);
}

void TZuvMoteurFichier::Modifier(TZuvDataSet& dataSet, const QString& champsModifies,
                                 QStringList& champsClePrimaireModifies, const QVariantList& valeurChamps) {
    Tracer(NomClasse() + QStringLiteral(".Modifier"));
    ExecuterSQL(&dataSet, RequeteUpdate(dataSet, champsModifies, valeurChamps, champsClePrimaireModifies),
                false, false, false, false);
}

void TZuvMoteurFichier::Supprimer(TZuvDataSet& dataSet) {
    Tracer(NomClasse() + QStringLiteral(".Supprimer"));
    ExecuterSQL(&dataSet, RequeteDelete(dataSet), false, false, false, false);
}

// Never returns normally, so callers need no fallback result after it.
void TZuvMoteurFichier::ErreurLectureTable(const QString& sql, const QString& table) {
    // Logged before the throw, as nothing after it would run; the exception's message names only
    // the table, not the SQL.
    EcrireLigneErreur(QStringLiteral("Erreur récupération d'enregistrements : ") + sql);
    throw TZuvDALException(
        QStringLiteral("Une erreur est survenue lors de la récupération des données de la table \"%1\" !")
            .arg(table));
}
