// The abstract database engine `TZuvDAL` that every engine implements (Jet store, MySQL, SQLite,
// the remote data service), and the reference dataset of a keyed fetch that engines hand to the
// layer (the rows of a streamed selection are in U_LigneLue.h). Callers that only hold a base need
// U_ZuvDataBase.h; those above the data layer reach an engine through U_AccesMoteur.h.
#pragma once
#include "data/U_LigneLue.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataBase.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TZuvDataSet;
class TZuvDataBase;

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

// Separator of the values of a key, or of a row's values, joined in one text: the keys of
// `RecupererEnregistrements`, the key texts of tables and relations.
inline const QString kSeparateurValeurs = QStringLiteral("£¤");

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
    // A block whose statements run as they come inside a transaction opened at once, so that its
    // reads see its writes. Default: the engine's own block (already so on the Jet store and
    // SQLite; the remote data service keeps queueing).
    virtual void DebutBlocTransactionnelImmediat() { DebutBlocTransactionnel(); }
    virtual void FinBlocTransactionnel();
    // Abandons the block: what it applied is rolled back where the engine has transactions, what
    // it collected is dropped; the flag is cleared. Never raises.
    virtual void AnnulerBlocTransactionnel() noexcept;
    // A grouped reading: the statements read between its start and its end share one read lock
    // and one view of the base where the engine can (the Jet store takes its file's lock once
    // instead of once per statement); a write or a transactional block inside it ends the sharing
    // first. Nothing to do on the other engines. The end never raises.
    virtual void DebutLectureGroupee() {}
    virtual void FinLectureGroupee() noexcept {}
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
    // As EnvoyerRequete, with the MySQL escaping and aliases only, for a statement already in the
    // server's dialect (the MySQL engine, the remote data service).
    virtual void EnvoyerRequeteSansAdaptation(const QString& requete);
    virtual void ExecuterSQL(TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                             bool forcerAdapterRequete, bool forcerSynchrone, bool forcerEnvoi);
    virtual qint64 ExecuterSQLInsert(TZuvDataSet* dataSet, const QString& requete, bool renvoyerAutoInc);
    // Runs a caller's Jet-dialect write (rewritten for the engine, as ExecuterSQL with
    // `forcerAdapterRequete`) and tells `surLignes` the rows it changed once the engine knows
    // them: at once where the statement runs now; inside a transactional block of an engine that
    // collects the block's statements (MySQL), when the batch carrying it returns, in the
    // statements' order, those before a failing statement of the batch included (the failing one
    // and those after it are never told). -1: the engine cannot tell (the remote data service's
    // queue). Default: ExecuterSQL, then LignesAffectees.
    virtual void ExecuterSQLCompte(const QString& requete, const std::function<void(int)>& surLignes);
    // A caller's Jet-dialect write whose values are given apart ("?" stands for each of them in
    // `requete`, `parametres` gives them in order), run where the engine keeps its statements, so
    // that the same text with other values is the same statement: true once run (rows changed:
    // LignesAffectees). Default: false, nothing run (the layer then writes the values into the text
    // and runs it as a caller's write, ExecuterSQLParametre of U_UtilsDiversRequetes).
    virtual bool ExecuterSQLParametre(const QString& requete, const QVariantList& parametres) {
        Q_UNUSED(requete);
        Q_UNUSED(parametres);
        return false;
    }
    // Reads the rows of a selection one at a time, without keeping them: `surLigne` gets each row
    // through `TLigneLue`. Engines with a cursor read straight from it; the others through a
    // query dataset. The query is adapted to the engine as for ExecuterSQL.
    virtual void ParcourirRequete(const QString& requete,
                                  const std::function<void(const TLigneLue&)>& surLigne);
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

    // The width in characters of the table's text columns as the base holds them, by upper-case
    // column name; empty when the engine cannot tell (the layer then keeps the structure file's
    // sizes).
    virtual QHash<QString, int> LargeursTexte(const QString& table) {
        Q_UNUSED(table);
        return {};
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
    QString RequeteSelectDetail(TZuvDataSet& dataSet, const QString& champsCle,
                                const QVariantList& valeursCle);
    // The detail rows of the keys, read by `charger` with the dataset writable meanwhile (its
    // read-only flag is restored on every path).
    void ChargerDetail(TZuvDataSet& dataSet, const QString& champsCle, const QVariantList& valeursCle,
                       const std::function<void(TZuvDataSet&, const QString&)>& charger);
    QString RequeteSelectCles(TZuvDataSet& dataSet, const QString& champsClePrimaire,
                              const QStringList& valeurClesPrimaires);
    // Null `valeurChamps` (empty list): the fields' current values.
    QString RequeteInsert(TZuvDataSet& dataSet, const QVariantList& valeurChamps);
    QString RequeteUpdate(TZuvDataSet& dataSet, const QString& champsModifies,
                          const QVariantList& valeurChamps, const QStringList& champsClePrimaireModifies);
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
    // Whether the base behind the engine speaks MySQL's dialect: the MySQL engine's, the remote
    // data service's on a MySQL base (as the service told at its connection; with `connecte`,
    // only while it is connected).
    bool DialecteMySQL(bool connecte = false) const;
    // Whether the statements of a transactional block run as they come (the engines of a base
    // file: the Jet store, SQLite), rather than collected and sent at the block's end (MySQL, the
    // remote data service).
    bool InstructionsAuFil() const;
    // Whether the block open on the engine collects its statements for its end (a plain block of
    // MySQL, any block of the remote data service), rather than running them as they come inside a
    // transaction open since its start (the engines of a base file, an immediate block of MySQL);
    // false without block.
    virtual bool BlocCollecte() const;

    // ---- The block's owner and those who join it (TUniteTravail, U_UniteTravail.h)
    // A part of the block's work failed where the block goes on (a unit that joined it): its end
    // rolls everything back and raises (TZuvDataBase::FinBlocTransactionnel).
    void CondamnerBlocTransactionnel() noexcept { blocCondamne_ = true; }
    bool BlocTransactionnelCondamne() const { return blocCondamne_; }
    // Action to run once the block committed, outside it (a window, a question); dropped when the
    // block rolls back. Outside a block it is the caller's to run.
    void AjouterApresValidation(std::function<void()> Action);
    // The actions queued, taken out of the block.
    std::vector<std::function<void()>> PrendreApresValidation();

    // Synchronisation block (MySQL engines only; nothing on the others).
    void DebutBlocSynchronisation();
    void FinBlocSynchronisation();

    // Whether the owner's lock of a block (TZuvDataBase::AvantBloc) waits for the block's first
    // write rather than its begin: a block that opens no transaction on the base before it sends
    // its writes (a plain block of MySQL, whose reads run outside any transaction and lock
    // nothing), so that a block that only reads holds nothing others wait for. A block whose
    // transaction is open from its begin (an immediate one, whose reads may lock rows) takes it at
    // its begin: the owner's lock always comes before any row the transaction holds. The engine
    // calls PremiereEcritureBloc before each write of a block.
    virtual bool VerrouALaPremiereEcriture(bool Immediat) const {
        (void)Immediat;
        return false;
    }
    // Run once, before the first write of the open block (may raise: the write is then not made).
    std::function<void()> AvantPremiereEcriture;

    // The lock that serialises the engine's statements (see U_VerrouMoteur.h); null by default.
    virtual std::recursive_mutex* VerrouInstructions() { return nullptr; }

    // The layer's refusal of an operation the engine does not offer (TZuvDALException).
    [[noreturn]] void NonGere(const char* operation) const;

protected:
    // The only way rows reach a dataset from an engine: runs AlimenterDataSet with the dataset's
    // events muted, its master link, index maintenance and read-only guard suspended, all of them
    // restored afterwards (also when loading fails), events last.
    void AlimenterDataSetSansEvenements(TZuvDataSet& dataSet, bool creerChampsPersistants);
    // Marks the start of a transactional block; a second start raises. The blocks open on each
    // thread are known to the foundation's probe (U_GardeFenetres): no box waits on a person
    // while its thread holds one.
    void ActiverBlocTransactionnel();
    // Marks its end: its condemnation and its actions after validation go with it.
    void DesactiverBlocTransactionnel() noexcept;
    // Before a write of the open block: what waits for its first write (AvantPremiereEcriture).
    void PremiereEcritureBloc();

private:
    TTypeMoteurZuv classe_;
    TTimeOut timeOut_ = tmNormal;
    bool blocTransactionnel_ = false;
    bool blocCondamne_ = false;
    std::vector<std::function<void()>> apresValidation_;
    bool blocSynchronisation_ = false;
};
