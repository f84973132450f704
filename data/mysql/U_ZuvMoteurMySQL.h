// The data layer's engine for MySQL/MariaDB servers (the firm's commons and web dossiers on a
// server, the central database), on MariaDB Connector/C. Callers write Jet-dialect SQL; the engine
// rewrites it for MySQL, streams rows as text into the datasets and sends the statements of a
// transactional block in multi-statement batches.
#pragma once
#include "data/U_ZuvDAL.h"
#include "data/mysql/U_ConnexionMySQL.h"
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct st_mysql_res;

// Rows fetched by key for on-demand loading (`ObtenirDataSetReference`, `RecupererEnregistrements`).
class TDataSetReferenceMySQL : public TDataSetReference {
public:
    QString SelectBase;             // the dataset's SELECT without WHERE
    QStringList ChampsCle;          // key fields
    std::vector<QByteArray> Champs; // field names of the rows
    std::vector<int> Types;         // connector field types
    std::vector<std::vector<std::optional<QByteArray>>> Lignes;
    int Courante = 0;

    int RecordCount() const { return int(Lignes.size()); }
    void First() override { Courante = 0; }
    void Next() override { ++Courante; }
    bool Eof() const override { return Courante >= int(Lignes.size()); }
    int FieldCount() const override { return int(Champs.size()); }
    QString FieldName(int i) const override { return QString::fromUtf8(Champs[size_t(i)]); }
    // Position of a field of the rows (without regard to case); -1 when absent.
    int IndexChamp(const QString& nom) const;
};

class TZuvMoteurMySQL : public TZuvDAL {
public:
    TZuvMoteurMySQL();
    ~TZuvMoteurMySQL() override;

    const QString& NomUtilisateur() const { return nomUtilisateur_; }
    void SetNomUtilisateur(const QString& v);
    const QString& MotDePasse() const { return motDePasse_; }
    void SetMotDePasse(const QString& v);
    const QString& NomBaseDeDonnees() const { return nomBaseDeDonnees_; }
    void SetNomBaseDeDonnees(const QString& v);
    const QString& Host() const { return host_; }
    void SetHost(const QString& v);
    int Port() const { return port_; }
    void SetPort(int v);

    // The connection object; created (not connected) when there is none or when its schema is
    // not `NomBaseDeDonnees`. While a unit of work is open on the engine's schema, server and
    // account (TUniteMySQL), the unit's connection, unless a transaction of the engine's own is
    // open on another one.
    TConnexionMySQL& MySQLDataBase();
    // The same, shared (what a unit of work is opened on).
    std::shared_ptr<TConnexionMySQL> ConnexionPartagee();
    // Statements collected during a transactional block.
    QStringList ListeTransactions() const;
    // Most statements, and most characters, of one batch.
    static constexpr int NbOrdresParLot = 300;
    static constexpr qsizetype TailleMaxLot = 4194304;

    // As EnvoyerRequete, with the MySQL escaping and aliases only (no Jet rewriting).
    void EnvoyerRequeteSansAdaptation(const QString& requete) override;
    // The connection's lock.
    std::recursive_mutex* VerrouInstructions() override;

    // "host[:port]", password, base name (schema: its file name without extension), user.
    void ParametrerCreation(const QString& cheminBase, const QString& mdp, const QString& nomBase,
                            const QString& baseReference, const QString& user) override;
    void PartagerConnexion(TZuvDAL& reference) override;

    int Executer(const QString& requete) override;
    int Executer(const QString& requete, QStringList& liste) override;
    // Rows changed by the last statement ExecuterSQL ran (the server's count of changed rows);
    // -1 for a statement collected by a transactional block.
    int LignesAffectees() const override { return lignesAffectees_; }
    // Inside a collecting block the statement is collected with `surLignes`, told the server's
    // count of that statement when its batch returns (one count per statement of the
    // multi-statement request).
    void ExecuterSQLCompte(const QString& requete, const std::function<void(int)>& surLignes) override;
    void ParcourirRequete(const QString& requete,
                          const std::function<void(const TLigneLue&)>& surLigne) override;
    void AdapterRequete(QString& requete) override;
    void AlimenterDataSet(TZuvDataSet& dataSet, bool creerChampsPersistants) override;
    void AdapterRequeteGeneree(QString& requete) override;
    QString ValeurDateHeure(double dateHeure, int annee, int mois, int jour) override;
    void DebutBlocTransactionnel() override;
    // START TRANSACTION sent at once; each statement of the block then runs as it comes (reads see
    // the block's writes), COMMIT at its end; a failing write rolls everything back at once.
    void DebutBlocTransactionnelImmediat() override;
    // A plain block collects its writes and reads outside any transaction: the owner's lock waits
    // for its first write.
    bool VerrouALaPremiereEcriture(bool Immediat) const override { return !Immediat; }
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() noexcept override;
    // A plain block collects its statements; an immediate one runs them in its transaction.
    bool BlocCollecte() const override { return Collecter(); }
    QString NomMoteur() const override;
    void Rafraichir() override;
    void OuvrirConnexion() override;
    void FermerConnexion() override;
    void CreerTable(bool ajouterIndex, TZuvDataSet& source, TZuvDataSet& destination) override;
    void DetruireTable(TZuvDataSet& dataSet) override;
    void OuvrirTable(TZuvDataSet& dataSet) override;
    void ViderTable(const QString& table) override;
    void Ajouter(TZuvDataSet& dataSet, const QVariantList& valeurChamps) override;
    void Modifier(TZuvDataSet& dataSet, const QString& champsModifies, QStringList& champsClePrimaireModifies,
                  const QVariantList& valeurChamps) override;
    void Supprimer(TZuvDataSet& dataSet) override;
    void EnvoyerRequete(const QString& requete) override;
    void ExecuterSQL(TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                     bool forcerAdapterRequete, bool forcerSynchrone, bool forcerEnvoi) override;
    qint64 ExecuterSQLInsert(TZuvDataSet* dataSet, const QString& requete, bool renvoyerAutoInc) override;
    std::unique_ptr<TDataSetReference> ObtenirDataSetReference(TZuvDataSet& dataSet,
                                                               const QString& champsClePrimaire) override;
    bool BaseDeDonneesExiste(const QString& nomBase) override;
    void ObtenirListeTables(QStringList& liste) override;
    QHash<QString, int> LargeursTexte(const QString& table) override;
    void RenseignerTableDetail(TZuvDataSet& dataSet, const QString& champsCle,
                               const QVariantList& valeursCle) override;
    void RecupererEnregistrements(TZuvDataSet& dataSet, TDataSetReference* reference,
                                  const QString& champsClePrimaire,
                                  const QStringList& valeurClesPrimaires) override;
    bool ChargerEnregistrement(TZuvDataSet& dataSet, const QString& champsIndex,
                               const QVariantList& valeurs) override;
    QVariant ObtenirValeurChamp(TZuvDataSet& dataSet, TDataSetReference* reference, int noZuvDataSetChamp,
                                int noDataSetChamp) override;
    int NbEnregFindKey(TZuvDataSet& table) override;

private:
    std::unique_lock<std::recursive_mutex> Verrouiller();
    template <class T> void Changer(T& membre, const T& valeur, T TConnexionMySQL::*champ);
    // Runs `executer` with the connection on no default schema, then restores it (also on error).
    template <class F> auto SansSchema(F&& executer);
    // The companion database's engine while a synchronisation block is active.
    TZuvDAL* Compagnon() const;
    // `surLignes` (when set) is told the rows the write changed: at once, or when its batch
    // returns for a collected one; -1 for a statement that changes no row (a read, a DROP).
    void ExecuterSQLInterne(TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                            bool adapter, const std::function<void(int)>& surLignes = nullptr);
    // Sends the next batch of the block's statements; `finBloc`: the block ends with its last one.
    // The rows each statement changed are then told to those who asked, in order, also for the
    // statements that ran before a failing one (before its error is raised).
    void EnvoyerBloc(bool finBloc = false);
    // One multi-statement request in a transaction, rolled back when a statement fails. Inside a
    // transactional block the batches share the block's one server transaction: the first opens
    // it (`ouvrir`), the last commits it (`valider`). `lignes` (when given) gets one count per
    // statement of `ordres`: the server's count of changed rows, -1 for those that did not run.
    void ExecuterLot(const QStringList& ordres, bool ouvrir = true, bool valider = true,
                     std::vector<int>* lignes = nullptr);
    // Rolls the block's server transaction back, when one is open on the same session. Never raises.
    void AnnulerTransactionServeur() noexcept;
    void ExecuterTexte(const QString& requete);
    void AjouterTransaction(const QString& requete, const std::function<void(int)>& surLignes = nullptr);
    // Statements are collected for the end of the block (a block that is not immediate).
    bool Collecter() const { return BlocTransactionnelActif() && !blocImmediat_; }
    // A write of an immediate block: refused once the block failed; its failure rolls the block's
    // transaction back and marks the block failed.
    template <class F> void EcrireDansBlocImmediat(F&& ecrire);
    // The end of an immediate block or of a collected one: the flags and the session guard reset.
    void TerminerBloc() noexcept;
    // The unit open on the engine's schema joined, or left once it is closed (MySQLDataBase).
    void suivreUnite();
    void rendreEmprunt();
    // The engine's transaction opened on a connection: its own, or a savepoint of the unit open on
    // it; the texts that open, commit and roll it back; a savepoint of a unit's transaction that a
    // change of structure ended is gone (nothing left to commit or roll back).
    void marquerDebut(TConnexionMySQL& c);
    QByteArray texteDebut() const;
    QByteArray texteValider() const;
    QByteArray texteAnnuler() const;
    bool pointPerime(const TConnexionMySQL& c) const;
    // Streams the rows of a statement into the dataset; returns the number of rows copied.
    int ChargerLignes(TZuvDataSet& dataSet, const QString& requete, bool creerChampsPersistants,
                      int maxLignes = -1);
    void ExecuterModification(const QString& requete);

    QString nomUtilisateur_, motDePasse_, nomBaseDeDonnees_, host_;
    int port_ = 3306;
    std::shared_ptr<TConnexionMySQL> connexion_;
    // A statement collected by a transactional block, and who is told the rows it changed.
    struct TOrdreCollecte {
        QString texte;
        std::function<void(int)> surLignes;
    };
    QList<TOrdreCollecte> ordresCollectes_;
    // The block's server transaction: open since its first batch, on the session numbered
    // `sessionTransaction_` (NbConnexions); a failed block sends nothing more.
    bool transactionOuverte_ = false;
    int sessionTransaction_ = 0;
    bool blocEchoue_ = false;
    bool blocImmediat_ = false;
    bool createur_ = false;
    // The unit's connection the engine works on, and its own meanwhile (`proprietaire_`: created
    // by it).
    bool emprunt_ = false, proprietaire_ = false;
    std::shared_ptr<TConnexionMySQL> propre_;
    QByteArray pointSauvegarde_; // the savepoint of the engine's transaction inside a unit
    int generationPoint_ = 0;
    QString requeteCourante_;   // the statement query's SQL
    qint64 dernierAutoInc_ = 0; // mysql_insert_id of the last write
    int lignesAffectees_ = -1;  // rows the last write changed (-1: not known)
};
