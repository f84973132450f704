// The database component `TZuvDataBase`, which owns one engine, the process-wide list of logical
// databases through which every dataset and query routine finds its base by name (DB_C_COMMUN,
// DB_D_COMPTA...), the guard of a transactional block, and the choice of an engine class. The
// engine interface itself is in U_ZuvDAL.h.
#pragma once
#include "data/U_ZuvDALException.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class TZuvDataSet;
class TZuvDataBase;

// The name of a table's primary key index, as the structure files and every engine give it.
inline const QString kIndexClePrimaire = QStringLiteral("PrimaryKey");

class TZuvDAL;
class TIntegritesBase;

// The class of an engine, as the layer chooses it from a location text. Engines register their
// constructor at start-up (`EnregistrerClasseMoteur`); a class whose engine is not built into this
// program has no constructor, and creating it raises a clear error.
enum class TGenreMoteur { Jet, MySQL, SQLite, WebService };
struct TClasseMoteur {
    TGenreMoteur genre;
    QString nom; // "TZuvMoteurJet", "TZuvMoteurMySQL", "TZuvMoteurSQLite", "TZuvMoteurWebService"
    std::function<std::unique_ptr<TZuvDAL>()> creer;
};
using TTypeMoteurZuv = const TClasseMoteur*; // nullptr: the process-wide default class

TTypeMoteurZuv ClasseMoteur(TGenreMoteur genre);
void EnregistrerClasseMoteur(TGenreMoteur genre, std::function<std::unique_ptr<TZuvDAL>()> creer);
// The default class (Jet from start-up on).
TTypeMoteurZuv ClasseMoteurParDefaut();
void DefinirClasseMoteurParDefaut(TTypeMoteurZuv classe);
// Engine class for a location: a server address (host[:port]) gives MySQL, an address beginning
// with "HTTP" the remote data service, a file whose folder exists SQLite for ".DB" and Jet
// otherwise; an empty text gives Jet.
TTypeMoteurZuv ObtenirTypeMoteur(const QString& chemin);
// Each engine built into the program registers its constructor for its class (defined in the
// engine's folder; EnregistrerCoucheDonnees calls them all).
void EnregistrerMoteurJet();
void EnregistrerMoteurMySQL();
void EnregistrerMoteurSQLite();
void EnregistrerMoteurWebService();

class TZuvDataBase {
public:
    TZuvDataBase();
    ~TZuvDataBase();
    TZuvDataBase(const TZuvDataBase&) = delete;
    TZuvDataBase& operator=(const TZuvDataBase&) = delete;

    QString Name; // component name, used in messages

    // The engine. Setting one links it; setting none frees the engine this component created and
    // only unlinks one it was given.
    TZuvDAL* Moteur() const { return moteur_; }
    void SetMoteur(TZuvDAL* moteur);
    // Takes ownership of an engine (the component frees it).
    void AdopterMoteur(std::unique_ptr<TZuvDAL> moteur);

    bool Connected() const { return connected_; }
    void SetConnected(bool valeur);
    const QString& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& nom);
    const QString& RepertoireStructure() const { return repertoireStructure_; }
    void SetRepertoireStructure(const QString& dossier);
    // Stored name, else "DB_" + the file name of DatabaseName when it has an extension, else
    // DatabaseName; ".STRUCT" appended when the name has no extension.
    QString NomFichierStruct() const;
    void SetNomFichierStruct(const QString& nom);
    QString Password;
    bool RafraichirBaseDeDonnees = false;
    QString NomTableVersion = QStringLiteral("VERSION");
    int NumVersionFichierStruct() const { return numVersionFichierStruct_; }
    QStringList ListeTables;
    QStringList TablesPasMettreEnCache;
    QStringList TablesChargeesEnComplet;

    void Open();
    void Close();

    // Replaces the engine by a new one of the class (the default class for nullptr).
    void CreerMoteur(TTypeMoteurZuv classe, const QString& cheminBase = QString(),
                     const QString& mdp = QString(), const QString& nomBase = QString(),
                     const QString& baseReference = QString(), const QString& user = QString());
    void CreerMoteurReference(TTypeMoteurZuv classe, TZuvDataBase& reference, bool utiliserMemeConnexion);

    // Transactional block: on engines with transactions a real transaction, committed by
    // FinBlocTransactionnel and rolled back by AnnulerBlocTransactionnel.
    void DebutBlocTransactionnel(bool ignorerRecupChampAuto = false);
    // The same block, immediate: its statements run as they come inside a transaction opened now
    // (U_BlocImmediat), ended as the other.
    void DebutBlocTransactionnelImmediat();
    void FinBlocTransactionnel();
    void AnnulerBlocTransactionnel() noexcept;
    // What each transactional block of the component that writes takes before anything else of its
    // transaction, and gives back once it ended, committed or rolled back: a lock its owner wants
    // its writers to hold. Taken as the block begins, or, for a block that opens no transaction
    // before it sends its writes (TZuvDAL::VerrouALaPremiereEcriture: a plain block of MySQL),
    // before its first write: such a block that only reads takes nothing. AvantBloc may raise: the block (or
    // the write) then does not begin. ApresBloc must not raise. AvantValidation, for a block that took it,
    // runs just before the commit: it raises when the lock is no longer held (its server session lost), and
    // the block is then rolled back. Empty: nothing.
    std::function<void()> AvantBloc;
    std::function<void()> ApresBloc;
    std::function<void()> AvantValidation;

    // Synchronisation block: writes are also sent to a companion base opened on CheminBase (named
    // after the file + "_SYNCHRO"); nothing happens when that file does not exist.
    void DebutBlocSynchronisation(const QString& cheminBase, const QString& mdpBase,
                                  const QString& cheminStruct, const QString& fichierStruct);
    void FinBlocSynchronisation();

    int Executer(const QString& requete);
    int Executer(const QString& requete, QStringList& liste);
    // Closes every dataset linked to the component (after a structure refresh).
    void FermerDataSetsRelies() { SupprimerZuvDataSetRelie(); }
    void GetTableNames(QStringList& liste, bool lireFichierStruct);
    bool AutoriserGestionRelations() const;

    void InterdireInstanciationTable(const QString& table);
    void RetirerInterdireInstanciationTable(const QString& table);
    bool InstanciationInterdite(const QString& table) const;

    void AjouterZuvDataSetRelie(TZuvDataSet* dataSet);
    void RetirerZuvDataSet(TZuvDataSet* dataSet);
    const QList<TZuvDataSet*>& ZuvDataSetsRelies() const { return dataSetsRelies_; }

    // Referential integrity (U_Relations.h): the definition, owned and freed at Close, and the
    // cascades a table dataset runs when it posts a changed row or deletes one (U_ZuvCascade.cpp).
    TIntegritesBase* RelationsIntegrites() const { return relationsIntegrites_.get(); }
    void SetRelationsIntegrites(std::shared_ptr<TIntegritesBase> definition);
    void ModificationCascade(TZuvDataSet& table, QStringList& champsModifies,
                             QStringList& champsClePrimaireModifies, const QVariantList& valeurChamps);
    void SuppressionCascade(TZuvDataSet& table);
    // Whether the integrity rules tie this field of the table to another table's key.
    bool ChampLieParIntegrite(const QString& table, const QString& champ) const;

    // Called when a linked dataset must close (the dataset class installs it).
    static inline std::function<void(TZuvDataSet&)> FermerDataSet;

    // ---- Structure file ("DB_<base>.STRUCT") and its two tables
    // Reads the structure file (a missing file is no error: empty tables, version -1).
    void ChargerStructure();
    // The structure as read, shared with every component naming the same unchanged file as long as
    // neither component changes its structure (AjouterStructure..., SupprimerStructure... give the
    // component a copy of its own). Read again after Close or ChargerStructure when the file changed.
    std::shared_ptr<const struct TStructureLue> StructurePartagee();
    // The structure as two memory tables, made when asked for: a copy for reading (the lookups
    // below answer from the structure itself).
    TMemDataSet& TableStruct();
    TMemDataSet& TableIndex();
    bool StructureTableExiste(const QString& table);
    bool StructureChampExiste(const QString& champ, const QString& table);
    TFieldType ObtenirTypeChamp(const QString& table, const QString& champ);
    static TFieldType ObtenirTypeChamp(const QString& typeChamp);
    // Structure type name of a field type; raises for a type without one.
    static QString NomTypeChamp(TFieldType type);
    bool ChaineVideAutorisee(const QString& table, const QString& champ);
    bool NullInterdit(const QString& table, const QString& champ);
    QString ObtenirChampAutoInc(const QString& table);
    QString ObtenirIndexClePrimaire(const QString& table);
    QString ObtenirChampsClePrimaire(const QString& table);
    // Whether the field is one of the table's key fields (whole names, any case).
    bool ChampClePrimaire(const QString& table, const QString& champ);
    bool ExisteIndexUnique(const QString& table);
    bool ChampBoolean(const QString& nomChamp);
    QStringList ObtenirListeCleUnique(TZuvDataSet& dataSet);
    QStringList ObtenirListeChampsIndex(TZuvDataSet& dataSet);
    void AjouterStructureTable(const QString& table, const QString& champ, int taille, TFieldType type,
                               bool videAutorise, bool nullInterdit);
    void AjouterStructureIndex(const QString& table, const QString& nomIndex, const QString& prop,
                               const QString& tri, const QString& champs);
    void SupprimerStructureTable(const QString& table);
    void SupprimerStructureIndex(const QString& table);
    // What a failure caused by the structure file appends to its message: "\r\nFichier de
    // structure : "<path>"" (or "absent : "), empty when no file was looked for.
    QString FichierStructureEnCause();

    // Fields and indexes of a dataset from the structure.
    TField* CreerChamp(TMemDataSet& dataSet, TFieldType type, const QString& libelle, const QString& nom,
                       int taille, bool champVisible, bool requis);
    void CreerChampsPersistantsTable(TZuvDataSet& dataSet);
    void CreerChampsPersistantsTable(TZuvDataSet& dataSet, const QStringList& champs);
    void CreerChampsPersistantsTableListe(TZuvDataSet& dataSet, const QString& texteListe);
    void AjouterChampsIndexInvisible(TZuvDataSet& dataSet, const QString& table);
    void AjouterChampsClePrimaireInvisible(TZuvDataSet& dataSet, const QString& table);
    void AjouterIndex(TZuvDataSet& dataSet, const QString& table, bool declarerPropUnique);
    void AttribuerTailleChamps(TZuvDataSet& dataSet);
    void AjouterValeursParDefaut(TZuvDataSet& dataSet);
    void VerifierNomChampsCalcule(TZuvDataSet& dataSet);

    // ---- Cache of whole tables, by table name
    bool AutoriserCache(const QString& table) const;
    bool TableIndexEnCache(const QString& table);
    TMemDataSet* ObtenirTableIndexEnCache(const QString& table);
    void AjouterTableIndexEnCache(TZuvDataSet& dataSet, const QStringList& listeIndex,
                                  const QString& champsClePrimaire);
    void AjouterEnregTableEnCache(TZuvDataSet& dataSet);
    void AjouterEnregTableEnCache(TZuvDataSet& dataSet, const QVariantList& valeurChamps);
    void ModifierEnregTableEnCache(TZuvDataSet& dataSet, const QStringList& valeurClePrimaire);
    void SupprimerEnregTableEnCache(const QString& table, const QStringList& valeurClePrimaire);
    void VerifierEnregCacheExiste(const QString& table, const QStringList& valeurClePrimaire);
    // Comma-separated table names.
    void SupprimerTableIndexEnCache(const QString& tables);
    // Positions a cached table on key values (one text per key field, "VRAI"/"FAUX" for Booleans).
    static void ChercherCle(TMemDataSet& table, const QString& nomTable, const QStringList& valeurs);

private:
    void SupprimerZuvDataSetRelie();
    void ExigerMoteur(const char* pour) const;

    TZuvDAL* moteur_ = nullptr;
    bool detruireMoteur_ = false;
    bool verrouBloc_ = false; // AvantBloc taken for the open block, not given back yet
    // A block's begin: the engine's, between AvantBloc and, should it fail, ApresBloc.
    void debutBloc(bool ignorerRecupChampAuto, bool immediat);
    void rendreBloc() noexcept;
    bool connected_ = false;
    QString databaseName_, repertoireStructure_, nomFichierStruct_;
    int numVersionFichierStruct_ = -1;
    QStringList instanciationsInterdites_;
    QList<TZuvDataSet*> dataSetsRelies_;
    std::unique_ptr<TZuvDataBase> baseSynchro_;
    // The structure file as last read (or as this component changed it), and what the two tables
    // were last made from.
    std::shared_ptr<const struct TStructureLue> structureLue_, structureDesTables_;
    bool structurePropre_ = false; // structureLue_ is this component's own copy
    std::unique_ptr<TMemDataSet> tableStruct_, tableIndex_;
    std::map<QString, std::unique_ptr<TMemDataSet>> cache_; // upper-case table name -> rows
    std::recursive_mutex scStructure_, scIndex_;
    std::shared_ptr<TIntegritesBase> relationsIntegrites_;
    void ChangerStructure(const std::function<void(struct TStructureLue&)>& changement);
    void RemplirTablesStructure();
    void LibererStructure();
};

// Jet literal of a text by field type (strings quoted with inner quotes doubled, numbers with
// ".", Booleans TRUE/FALSE, dates as DATESERIAL/TIMESERIAL or 'dd-mm-yyyy hh:mm:ss').
QString ValeurSQL(TFieldType typeChamp, const QString& valeur);
// A text as a double-quoted Jet literal, its quotes doubled (engines translate it to their own form).
QString LitteralTexteJet(const QString& valeur);
// A text as a single-quoted literal, its single quotes doubled (the form ValeurSQL gives a string;
// the datasets' filters read it too).
QString LitteralTexteSQL(const QString& valeur);
// "DATESERIAL(year, month, day)"; an invalid date gives "DATESERIAL(0, 0, 0)".
QString LitteralDateSerial(int annee, int mois, int jour);
QString LitteralDateSerial(const QDate& date);
// The same for a stored day number; 0, no date, gives the day of origin (30/12/1899).
QString LitteralDateSerial(double jour);

// Every database component alive, in creation order.
const QList<TZuvDataBase*>& ListeZuvDataBase();
// The first component whose DatabaseName equals the name without regard to case; nullptr if none.
TZuvDataBase* TrouverDataBase(const QString& nom);

// Guard of a transactional block: the block starts with the guard; Valider() ends it (and may
// raise); a guard left without Valider() abandons the block and never raises.
class TBlocTransactionnel {
public:
    explicit TBlocTransactionnel(TZuvDataBase& base, bool ignorerRecupChampAuto = false);
    ~TBlocTransactionnel();
    void Valider();
    TBlocTransactionnel(const TBlocTransactionnel&) = delete;
    TBlocTransactionnel& operator=(const TBlocTransactionnel&) = delete;

private:
    TZuvDataBase& base_;
    bool termine_ = false;
};

// A new database component for a base file (or server address): DatabaseName NomBase, structure
// file NomFichierStruct or "DB_" + the file name up to its first "."; the engine chosen from the
// path. Opened when asked. The caller owns the result.
std::unique_ptr<TZuvDataBase> CreerDataBase(const QString& cheminBase, const QString& nomBase, bool ouvrir,
                                            const QString& motDePasse, const QString& repertoireStructure,
                                            const QString& nomFichierStruct,
                                            const QString& utilisateur = QString());
