// Synchronisation of a dossier folder's files with the remote data service: at opening the
// service is told which files the workstation holds (name, MD5, size) and sends back those it
// holds in another version and the names it does not know; at closing the files created or
// changed locally go back to it and those deleted locally are named for deletion. Each operation
// runs in its own wait window.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

class TAttente;
class TZuvDAL;

class TSynchroDocuments {
public:
    // Ext: extensions without dot (empty: every file); the engine, of the remote data service, is
    // not owned.
    TSynchroDocuments(const QStringList& Ext, TZuvDAL* MoteurWebService);
    ~TSynchroDocuments();
    TSynchroDocuments(const TSynchroDocuments&) = delete;
    TSynchroDocuments& operator=(const TSynchroDocuments&) = delete;

    QStringList ExtensionsARecuperer;
    TZuvDAL* MoteurWS = nullptr;
    // State of the folder as last synchronised: "full path=MD5" lines.
    QStringList SLHash;
    // The dossier folder, with a trailing separator.
    QString Repertoire;

    // Synchronisation at the opening of the dossier whose folder is Rep. EGestion without engine;
    // EAbort when the task failed (its message was shown by the wait window).
    void OuvertureDossier(const QString& Rep);
    // Synchronisation at the closing (nothing before a first opening). EGestion without engine;
    // EAbort when the task failed.
    void FermetureDossier();

    // The folder's files of the chosen extensions, full paths sorted without duplicates.
    QStringList ListerFichiersSynchro() const;

private:
    void tacheOuverture(TAttente& attente);
    void tacheFermeture(TAttente& attente);
    int indexHash(const QString& chemin) const;
};

// Whether a name received from the service is a plain file name (no folder part, not "." nor
// ".."), the only kind written or deleted in the dossier folder.
bool NomFichierSynchroValide(const QString& Nom);
