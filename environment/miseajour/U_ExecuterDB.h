// Base of the coded upgrade steps that work on the base being upgraded through the upgrade
// engine's own connection (environment/U_MAJBase.h): the engine gives such a step its DAO
// database (Jet) or its database component "DB_MAJ_BASE_SQL" (MySQL), the base password and the
// data script before calling Executer; Param holds the path of the base file.
//
// The structure routines work through DAO on a Jet base only: on MySQL (DataBaseMAJ_SQL set)
// they do nothing, and each one is silent when its table, field, index or relation is missing or
// already there, so that a step can run again. SauvegarderExecuter runs a risky change inside a
// backup frame: a byte copy "<base>.savscript" made first (an older one is kept and is the copy
// restored), the base compacted, the change made, the copy deleted; any failure puts the copy
// back in place of the base file and raises EExecuterDB.
#pragma once
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_Executer.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TBaseDAO;
class TTableDefDAO;
class TZuvDataBase;

// Failures of the backup frame and of the compaction; the engine logs them and goes on.
class EExecuterDB : public EGestion {
public:
    using EGestion::EGestion;
};

// Raised by the security-columns step; the one step failure that stops the upgrade.
class EErreurMajSecuCol10 : public EGestion {
public:
    using EGestion::EGestion;
};

// A step that cannot run on the base as it is reached (its engine, or something the step needs
// that this opening does not give): the upgrade stops before the step's block, with this message
// shown and logged once, so that the step runs at a later opening instead of being passed over.
class EEtapeNonExecutable : public EGestion {
public:
    using EGestion::EGestion;
};

// DAO's OpenDatabase on a Jet-store file: the connect text "MS ACCESS;PWD=<password>" gives the
// password (everything after "PWD=", ";" included); an empty text opens without one.
std::unique_ptr<TBaseDAO> OpenDatabase(const QString& chemin, const QString& connexion = QString());

class TExecuterDB : public TExecuter {
public:
    TExecuterDB();
    ~TExecuterDB() override;

    TBaseDAO* DB = nullptr;                  // Jet: the open DAO database (not owned); null on MySQL
    QString DBMdp;                           // Jet password of the base (empty: none)
    QString Donnees;                         // path of the data script "donnees.ver"
    TZuvDataBase* DataBaseMAJ_SQL = nullptr; // MySQL: the engine's component (not owned); null on Jet
    // Set by the engine. A base file cannot be copied, compacted or replaced inside the version
    // block's transaction: Sauvegarder and Compacter call AvantTravailSurFichier(false) first (the
    // engine commits what the block did so far), Restaurer AvantTravailSurFichier(true) (what the
    // step changed since is dropped with the file), and Compacter calls ApresTravailSurFichier once
    // the base is open again (what the step then changes joins a new unit of the block).
    std::function<void(bool abandon)> AvantTravailSurFichier;
    std::function<void()> ApresTravailSurFichier;

    // Lookups; -1 or false on MySQL (except TableExiste) and for a missing name.
    int IndexRelation(const QString& nom) const;
    static int IndexIndex(const TTableDefDAO& table, const QString& nom);
    static int IndexChamp(const TTableDefDAO& table, const QString& nom);
    int IndexTable(const QString& nom) const;
    // MySQL: the table is in the component's structure file; Jet: IndexTable >= 0.
    bool TableExiste(const QString& nom) const;

    // Structure (Jet only). The default value "PAS_DE_VALEUR_PAR_DEFAUT" sets none; champs of
    // AjouterIndex are separated by ",".
    void AjouterChamp(const QString& table, const QString& champ, int taille, const QString& valeurDefaut,
                      bool videAutorise, bool requis);
    void RenommerChamp(const QString& table, const QString& ancienNom, const QString& nouveauNom);
    // The field no longer required (its default and zero-length rule kept); silent when it is not.
    void RendreFacultatif(const QString& table, const QString& champ);
    void AjouterIndex(const QString& table, const QString& nomIndex, const QString& champs, bool primaire);
    void SupprimerIndex(const QString& table, const QString& nomIndex);
    // A relation with cascading updates and deletes from table (champ) to tableEtrangere (champEtranger).
    void AjouterRelation(const QString& nom, const QString& table, const QString& tableEtrangere,
                         const QString& champ, const QString& champEtranger);
    // Deletes every relation from table to tableEtrangere (not the other way).
    void SupprimerRelations(const QString& table, const QString& tableEtrangere);

    // Data (Jet and MySQL): the CONTROLESECU row rewritten; "UPDATE t SET champ = valeur WHERE
    // (champ = NULL)", which reaches every row where the field is null.
    void ControleSecu();
    void RemplacerNull(const QString& table, const QString& valeur, const QString& champ);
    // A statement, and the rows of a query (each value's text; null: the empty text), on the base
    // being upgraded, whichever engine holds it: the DAO database on Jet, the engine's component
    // on a server.
    void ExecuterBase(const QString& sql) { envoyer(sql); }
    QList<QStringList> LignesBase(const QString& sql) const;

    // Files.
    static bool SupprimerFichier(const QString& chemin);
    bool Sauvegarder(const QString& cheminSauvegarde);
    bool Restaurer(const QString& cheminSauvegarde);
    bool Compacter();
    void SauvegarderExecuter(const std::function<void()>& procedure);
    // The backup beside the base: Param with the extension ".savscript" (an earlier one found
    // whatever the case of its name).
    QString CheminSauvegarde() const;

    // Closes DB, when open, at the end of a scope.
    struct TFermetureDB {
        TExecuterDB* e;
        ~TFermetureDB();
    };

    static inline const QString PasDeValeurParDefaut = QStringLiteral("PAS_DE_VALEUR_PAR_DEFAUT");

private:
    bool surJet() const { return DataBaseMAJ_SQL == nullptr && DB != nullptr; }
    void envoyer(const QString& sql);
    QString cheminBase() const; // Param, its file name found without regard to case
    void viderDB();             // closes the DAO database and forgets it
    // The database reopened after a compaction: the step's own, released with the step.
    std::unique_ptr<TBaseDAO> FDBRouverte;
};
