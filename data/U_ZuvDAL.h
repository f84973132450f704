// The data access layer's core: the abstract database engine `TZuvDAL`, the database component
// `TZuvDataBase` that owns one engine, and the process-wide list of logical databases through
// which every dataset and query routine finds its base by name (DB_C_COMMUN, DB_D_COMPTA...).
#pragma once
#include "platform/Exception.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <map>
#include <mutex>
#include <memory>

class TZuvDataSet;
class TZuvDataBase;
class TZuvDAL;
class TIntegritesBase;

// Error of the data layer. Creating one writes its message to the error log (unless blank),
// whether or not it is raised.
class TZuvDALException : public Exception {
public:
    explicit TZuvDALException(const QString& message);
};

// Engine time-out classes: 10, 30, 60 and 90 seconds.
enum TTimeOut { tmCourt, tmNormal, tmLong, tmTresLong };
int MillisecondesTimeOut(TTimeOut t);

// Engine-side dataset an engine uses to fetch records by key: after RecupererEnregistrements the
// caller walks its rows and reads values through the engine's ObtenirValeurChamp.
class TDataSetReference {
public:
    virtual ~TDataSetReference() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual int FieldCount() const = 0;
    virtual QString FieldName(int i) const = 0;
};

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

// One row of a selection read by `TZuvDAL::ParcourirRequete`; valid only during the call.
class TLigneLue {
public:
    virtual ~TLigneLue() = default;
    virtual int NbColonnes() const = 0;
    virtual bool EstNul(int colonne) const = 0;
    // The value's text, under the final-blank rule of a load (data/U_BlancsFinaux.h).
    virtual QString Texte(int colonne) const = 0;
    // The value as the base holds it, final blanks included; engines that read through a dataset
    // only know `Texte`.
    virtual QString TexteStocke(int colonne) const { return Texte(colonne); }
    // The value as a whole number, as `Texte` would give it converted (blanks around it allowed):
    // false when it is null or not a whole number. Engines read their numbers without a text.
    virtual bool Entier(int colonne, qint64& valeur) const;
    // The UTF-8 bytes of a value that is not null, when the engine holds them exactly as `Texte`
    // gives them (valid during the call); false otherwise, `Texte` then gives the value.
    virtual bool Utf8(int, QByteArrayView&) const { return false; }
};

class TZuvDAL {
public:
    explicit TZuvDAL(TTypeMoteurZuv classe);
    virtual ~TZuvDAL();
    TZuvDAL(const TZuvDAL&) = delete;
    TZuvDAL& operator=(const TZuvDAL&) = delete;

    TTypeMoteurZuv Classe() const { return classe_; }
    QString NomClasse() const;
    QString Name; // component name, used in messages

    int NbEnregLecture = 50;
    TTimeOut TimeOut() const { return timeOut_; }
    // Applies the time-out when it changes.
    void SetTimeOut(TTimeOut t);
    bool GestionCaractereEchappement = true;
    TZuvDataBase* ZuvDataBaseReliee = nullptr;
    TZuvDataBase* ZuvDatabaseSynchro = nullptr;
    bool BlocTransactionnelActif() const { return blocTransactionnel_; }
    bool BlocSynchronisationActif() const { return blocSynchronisation_; }
    bool ChampAutoAIgnorer = false;
    bool SynchroEffectuee = false;

    // Settings taken from the component's engine creation (path or address, password, base name,
    // reference base, user); each engine reads what concerns it.
    virtual void ParametrerCreation(const QString& cheminBase, const QString& mdp, const QString& nomBase,
                                    const QString& baseReference, const QString& user);
    // Shares the connection of another engine of the same class, where the engine can.
    virtual void PartagerConnexion(TZuvDAL& reference);

    // Engine operations. The base class refuses each with '"%s" - n'est pas géré par le moteur
    // "%s" !', so an engine overrides exactly what it supports.
    virtual void AppliquerTimeOut(int millisecondes);
    virtual int Executer(const QString& requete);
    virtual int Executer(const QString& requete, QStringList& liste);
    virtual void AdapterRequete(QString& requete);
    virtual void AlimenterDataSet(TZuvDataSet& dataSet, bool creerChampsPersistants);
    virtual void AdapterRequeteGeneree(QString& requete);
    virtual QString ValeurDateHeure(double dateHeure, int annee, int mois, int jour);
    virtual void DebutBlocTransactionnel();
    virtual void FinBlocTransactionnel();
    // Abandons the block: what it applied is rolled back where the engine has transactions, what
    // it collected is dropped; the flag is cleared. Never raises.
    virtual void AnnulerBlocTransactionnel() noexcept;
    virtual QString NomMoteur() const;
    virtual void Rafraichir();
    virtual void OuvrirConnexion();
    virtual void FermerConnexion();
    virtual void CreerTable(bool ajouterIndex, TZuvDataSet& source, TZuvDataSet& destination);
    virtual void DetruireTable(TZuvDataSet& dataSet);
    virtual void OuvrirTable(TZuvDataSet& dataSet);
    virtual void ViderTable(const QString& table);
    virtual void Ajouter(TZuvDataSet& dataSet, const QVariantList& valeurChamps);
    virtual void Modifier(TZuvDataSet& dataSet, const QString& champsModifies,
                          QStringList& champsClePrimaireModifies, const QVariantList& valeurChamps);
    virtual void Supprimer(TZuvDataSet& dataSet);
    virtual void EnvoyerRequete(const QString& requete);
    virtual void ExecuterSQL(TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                             bool forcerAdapterRequete, bool forcerSynchrone, bool forcerEnvoi);
    virtual qint64 ExecuterSQLInsert(TZuvDataSet* dataSet, const QString& requete, bool renvoyerAutoInc);
    // Reads the rows of a selection one at a time, without keeping them: `surLigne` gets each row
    // through `TLigneLue`. Engines with a cursor read straight from it; the others through a
    // query dataset. The query is adapted to the engine as for ExecuterSQL.
    virtual void ParcourirRequete(const QString& requete, const std::function<void(const TLigneLue&)>& surLigne);
    virtual std::unique_ptr<TDataSetReference> ObtenirDataSetReference(TZuvDataSet& dataSet,
                                                                       const QString& champsClePrimaire);
    virtual bool BaseDeDonneesExiste(const QString& nomBase);
    virtual void ObtenirListeTables(QStringList& liste);
    virtual void RenseignerTableDetail(TZuvDataSet& dataSet, const QString& champsCle,
                                       const QVariantList& valeursCle);
    virtual void RecupererEnregistrements(TZuvDataSet& dataSet, TDataSetReference* reference,
                                          const QString& champsClePrimaire,
                                          const QStringList& valeurClesPrimaires);
    virtual bool ChargerEnregistrement(TZuvDataSet& dataSet, const QString& champsIndex,
                                       const QVariantList& valeurs);
    virtual QVariant ObtenirValeurChamp(TZuvDataSet& dataSet, TDataSetReference* reference,
                                        int noZuvDataSetChamp, int noDataSetChamp);
    virtual int NbEnregFindKey(TZuvDataSet& table);
    // Whether the base's catalogue holds the table (names compare without regard to case); errors
    // of the connection or the file are raised, never answered as "absent". Default: the list of
    // ObtenirListeTables; an engine may ask its catalogue for the one name instead.
    virtual bool TableExiste(const QString& table) {
        QStringList liste;
        ObtenirListeTables(liste);
        return liste.contains(table, Qt::CaseInsensitive);
    }

    // ---- Statements the layer writes itself, and value literals (U_ZuvRequetes.cpp)
    // Names always quoted: backquotes on MySQL (and a web-service engine on a MySQL base; for
    // fields only while connected), brackets otherwise.
    QString NomTableMotReserve(const QString& nomTable) const;
    QString NomChampMotReserve(const QString& nomChamp) const;
    QString ValeurChamp(const TField& champ, const QString& valeur, bool gererCaractereEchap);
    QString RecupererValeurChamp(const TField& champ, bool gererCaractereEchap);
    QString ValeurChampVariant(const TField& champ, const QVariant& element);
    void AttribuerValeurChamp(TField& champ, const QString& valeur);
    // Stores the counter value the base gave to a new row in its field, read-only or not.
    static void EcrireValeurCompteur(TField& champ, qint64 valeur);
    QString RequeteSelect(TZuvDataSet& dataSet, const QString& champs, bool adapter);
    QString RequeteSelectDetail(TZuvDataSet& dataSet, const QString& champsCle, const QVariantList& valeursCle);
    // The detail rows of the keys, read by `charger` with the dataset writable meanwhile (its
    // read-only flag is restored on every path).
    void ChargerDetail(TZuvDataSet& dataSet, const QString& champsCle, const QVariantList& valeursCle,
                       const std::function<void(TZuvDataSet&, const QString&)>& charger);
    QString RequeteSelectCles(TZuvDataSet& dataSet, const QString& champsClePrimaire,
                              const QStringList& valeurClesPrimaires);
    // Null `valeurChamps` (empty list): the fields' current values.
    QString RequeteInsert(TZuvDataSet& dataSet, const QVariantList& valeurChamps);
    QString RequeteUpdate(TZuvDataSet& dataSet, const QString& champsModifies, const QVariantList& valeurChamps,
                          const QStringList& champsClePrimaireModifies);
    QString RequeteDelete(TZuvDataSet& dataSet);
    QString ClauseWhereSuppression(TZuvDataSet& dataSet);
    QString ClauseWhereModification(TZuvDataSet& dataSet, const QStringList& champsClePrimaireModifies,
                                    const QVariantList& valeurChamps);
    void EnvoyerRequeteInsert(TZuvDataSet& dataSet, const QVariantList& valeurChamps);
    void EnvoyerRequeteUpdate(TZuvDataSet& dataSet, const QString& champsModifies,
                              const QStringList& champsClePrimaireModifies, const QVariantList& valeurChamps);
    void EnvoyerRequeteDelete(TZuvDataSet& dataSet);
    void RemplirChamps(TZuvDataSet& dataSet, const QString& champsARemplir);
    // Rows changed by the last statement the engine ran; -1 when the engine does not know.
    virtual int LignesAffectees() const { return -1; }
    // Web-service engines: the remote base is a MySQL base, and the engine is connected.
    virtual bool BaseMySQL() const { return false; }
    virtual bool Connecte() const { return false; }

    // Synchronisation block (MySQL engines only; nothing on the others).
    void DebutBlocSynchronisation();
    void FinBlocSynchronisation();

protected:
    // The only way rows reach a dataset from an engine: runs AlimenterDataSet with the dataset's
    // events muted, its master link, index maintenance and read-only guard suspended, all of them
    // restored afterwards (also when loading fails), events last.
    void AlimenterDataSetSansEvenements(TZuvDataSet& dataSet, bool creerChampsPersistants);
    // Marks the start of a transactional block; a second start raises.
    void ActiverBlocTransactionnel();
    void DesactiverBlocTransactionnel() noexcept { blocTransactionnel_ = false; }
    [[noreturn]] void NonGere(const char* operation) const;

private:
    TTypeMoteurZuv classe_;
    TTimeOut timeOut_ = tmNormal;
    bool blocTransactionnel_ = false;
    bool blocSynchronisation_ = false;
};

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
    void CreerMoteur(TTypeMoteurZuv classe, const QString& cheminBase = QString(), const QString& mdp = QString(),
                     const QString& nomBase = QString(), const QString& baseReference = QString(),
                     const QString& user = QString());
    void CreerMoteurReference(TTypeMoteurZuv classe, TZuvDataBase& reference, bool utiliserMemeConnexion);

    // Transactional block: on engines with transactions a real transaction, committed by
    // FinBlocTransactionnel and rolled back by AnnulerBlocTransactionnel.
    void DebutBlocTransactionnel(bool ignorerRecupChampAuto = false);
    void FinBlocTransactionnel();
    void AnnulerBlocTransactionnel() noexcept;

    // Synchronisation block: writes are also sent to a companion base opened on CheminBase (named
    // after the file + "_SYNCHRO"); nothing happens when that file does not exist.
    void DebutBlocSynchronisation(const QString& cheminBase, const QString& mdpBase, const QString& cheminStruct,
                                  const QString& fichierStruct);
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

    // Called when a linked dataset must close (the dataset class installs it).
    static inline std::function<void(TZuvDataSet&)> FermerDataSet;

    // ---- Structure file ("DB_<base>.STRUCT") and its two tables
    // Reads the structure file (a missing file is no error: empty tables, version -1).
    void ChargerStructure();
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
    bool connected_ = false;
    QString databaseName_, repertoireStructure_, nomFichierStruct_;
    int numVersionFichierStruct_ = -1;
    QStringList instanciationsInterdites_;
    QList<TZuvDataSet*> dataSetsRelies_;
    std::unique_ptr<TZuvDataBase> baseSynchro_;
    std::unique_ptr<TMemDataSet> tableStruct_, tableIndex_;
    // The structure file as last read: its tables are filled from it when first used.
    std::shared_ptr<const struct TStructureLue> structureLue_;
    std::map<QString, std::unique_ptr<TMemDataSet>> cache_; // upper-case table name -> rows
    std::recursive_mutex scStructure_, scIndex_;
    std::shared_ptr<TIntegritesBase> relationsIntegrites_;
    void CreerTablesStructure();
    void RemplirTablesStructure();
    void LibererStructure();
};

// Jet literal of a text by field type (strings quoted with inner quotes doubled, numbers with
// ".", Booleans TRUE/FALSE, dates as DATESERIAL/TIMESERIAL or 'dd-mm-yyyy hh:mm:ss').
QString ValeurSQL(TFieldType typeChamp, const QString& valeur);
// A text as a double-quoted Jet literal, its quotes doubled (engines translate it to their own form).
QString LitteralTexteJet(const QString& valeur);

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
