// The verification run over a list of dossiers: for each dossier, its three bases are opened, their
// reference columns read, the lines classified against the central snapshot, the repairs run per
// base in one transaction, and the two report files written (Windows-1252, CR LF).
#pragma once
#include "verification/U_VerificationLiensGED.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TZuvDataBase;

struct TDossierAVerifier {
    QString code;    // DOS_CODE
    QString codeGed; // the dossier's code as the central database knows it
};

struct TParametresVerification {
    QString codeCabinet;
    QString repCompta;           // root of the dossier folders
    QString repTemporaire;       // folder of the report files
    QString repertoireStructure; // Base folder (structure files)
    TModeVerification mode;
};

// Opens a base component on a dossier's file, given as the run has just found it (the exact path
// of an existing file); the default opens a Jet engine without version check, dossier context or
// password. Replaced by the environment's database opening.
using TOuvrirBase = std::function<void(TZuvDataBase& base, const QString& chemin, const QString& codeCabinet,
                                       const QString& codeDossier)>;

class TVerificationDossiers {
public:
    TVerificationDossiers();
    ~TVerificationDossiers();

    // Progress of the wait window.
    std::function<void(const QString&)> SurTexte;
    std::function<void(int)> SurMaximum;
    std::function<void(int)> SurPosition;
    TOuvrirBase OuvrirBase;

    // Lines of the report window ("***Liste des enregistrements en anomalie***" first).
    QStringList ListeRapport;
    QStringList ListeLigneAVerif;
    QString FichierLog, FichierLigneAVerif; // paths of the two report files of the last run
    int BasesOuvertes = 0;                  // dossier bases the last run opened
    // Rows of the last run whose reference could not be read as its column's type: each one is
    // logged with its key and left aside, the other rows of its column are still read.
    int LignesIgnorees = 0;
    // Parts of the last run's job that a fault left undone, each named by one log line with its
    // dossier, base and cause: a reference table the base has but whose rows could not all be read
    // (a damaged page, a table locked past the server's read bound), the rest of a base's columns
    // when its reading stopped, a D_COMPTA base whose file exists but could not be opened (held by
    // another process, damaged, protected). A folder, base file or table that does not exist is
    // not counted: a firm's dossiers need not all have every base.
    int PartiesIgnorees = 0;
    // What the last run was doing when a signal stopped it ("la vérification du dossier 0003", "les
    // corrections de la base D_REVISION du dossier 0003 (faites en entier ou pas du tout)"); empty
    // when no signal stopped it before its reports were whole.
    QString EnCours;

    // The run. A list of dossiers whose root folder (repCompta) is missing is refused before the
    // report files are written. The two report files are the run's from the moment it empties them
    // to its count line: a run that finds them held by another (another workstation, a scheduled
    // run beside a person's) waits for them, saying so in the log (a stop ends the wait; so does
    // an hour, as a failure), so that each file is always one run's whole report. Errors that end it (a
    // report file that cannot be created, a D_IMMO or D_REVISION base that cannot be opened, a failing
    // repair) are raised after both files are closed; those of a base say at which dossier and base the run
    // stopped (and, for a repair, that the base's repairs were rolled back) before the failure's own message,
    // and are logged (EErreurJournalisee: once). A stop asked by a signal (EInterruption, Plateforme.h) ends
    // it at its next safe point (a dossier, base, column or row, a base's repairs, none begun once it is
    // asked): the lines the current dossier found so far are written, both files closed, and
    // EInterruption goes on; a run started after such a stop ends at once, the reports untouched.
    // Past the last dossier a stop no longer ends it: the reports get their count lines whole, and
    // the work a stop names is again the caller's (TravailEnCours as the run began).
    void VerifierDossiers(const QList<TDossierAVerifier>& dossiers, TInstantaneYav& instantane,
                          const TParametresVerification& parametres);

    // The three base components ("D_COMPTA", "D_IMMO", "D_REVISION").
    TZuvDataBase& Base(const QString& nom);

private:
    // Finds the dossier's folder and bases and reads their columns into the comparison.
    void lireDossier(const TDossierAVerifier& d, const TParametresVerification& p,
                     TComparaisonDossier& comparaison);
    void chargerLignesBase(TZuvDataBase& base, const TColonneReference& colonne, const QString& codeDossier,
                           TComparaisonDossier& comparaison);
    void executerCorrections(const TResultatDossier& resultat, const QString& codeDossier);
    // What the run is doing from now on, for this run's EnCours and for the platform (a forced end
    // names it: TravailEnCours).
    void faire(const QString& travail);

    std::unique_ptr<TZuvDataBase> dCompta_, dImmo_, dRevision_;
    QString enCours_; // what the run is doing (EnCours once a signal stopped it)
};
