// The data layer's engine for SQLite base files (".DB": the review-guide and plaquette reference
// bases), on the sqlite3 C API. One connection per engine, opened on `Source` when first needed;
// callers write Jet-dialect SQL, rewritten by the SQLite dialect chain. Dates are written as
// DATETIME texts; Jet's functions and collation are not registered (these are plain SQLite bases).
#pragma once
#include "data/fichier/U_ZuvMoteurFichier.h"
#include "platform/Exception.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>
#include <mutex>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Folder of the SQLite client library, stored by the environment's start-up. The library is linked
// into the program, so nothing reads it.
extern QString RepertoireLibrairieSQLite;

// An error of the SQLite library: its message unchanged and its result code.
class ESQLite : public Exception {
public:
    ESQLite(const QString& message, int code) : Exception(message), Code(code) {}
    int Code;
};

// Rows fetched by key for on-demand loading: one prepared statement selecting up to
// `NbEnregLecture` keys through the parameters ":<field><n>", and the rows of its last run.
class TDataSetReferenceSQLite : public TDataSetReference {
public:
    ~TDataSetReferenceSQLite() override;

    QString SQL;            // the statement, as prepared
    QStringList ChampsCle;  // key fields
    QStringList Parametres; // parameter names, key field after key field, round after round
    QStringList Champs;     // field names of the rows
    std::vector<std::vector<QVariant>> Lignes; // values as SQLite stores them
    int Courante = 0;

    void First() override { Courante = 0; }
    void Next() override { ++Courante; }
    bool Eof() const override { return Courante >= int(Lignes.size()); }
    int FieldCount() const override { return int(Champs.size()); }
    QString FieldName(int i) const override { return Champs.value(i); }

private:
    friend class TZuvMoteurSQLite;
    sqlite3_stmt* instruction_ = nullptr; // prepared on the connection of generation generation_
    quint64 generation_ = 0;
};

class TZuvMoteurSQLite : public TZuvMoteurFichier {
public:
    TZuvMoteurSQLite();
    ~TZuvMoteurSQLite() override;

    // Path of the base file. Changing it closes an open connection.
    const QString& Source() const { return source_; }
    void SetSource(const QString& source);
    // Stored only: the plain SQLite bases this engine opens have no password.
    QString MotDePasse;
    // Logical name of the base; stored only.
    QString NomBaseDeDonnees;
    // When false, ExecuterSQL, CreerTable and DetruireTable close the connection when they end.
    bool ConserverConnexion = true;
    // Upper-case names of the tables whose structure this engine changed since the last refresh.
    QStringList ListeTablesModifie;

    // The statement lock: held from the moment a statement is handed out until it has run.
    std::recursive_mutex& SCTransactionSQLiteEnCours() { return scTransaction_; }
    std::recursive_mutex* VerrouInstructions() override { return &scTransaction_; }

    // The connection, opened on the file when there is none.
    sqlite3* Connexion();
    bool Connecte() const override { return db_ != nullptr; }

    void ParametrerCreation(const QString& cheminBase, const QString& mdp, const QString& nomBase,
                            const QString& baseReference, const QString& user) override;

    void AppliquerTimeOut(int millisecondes) override;
    void AdapterRequete(QString& requete) override;
    void AlimenterDataSet(TZuvDataSet& dataSet, bool creerChampsPersistants) override;
    void AdapterRequeteGeneree(QString& requete) override;
    QString ValeurDateHeure(double dateHeure, int annee, int mois, int jour) override;
    // The transactional block is one SQLite transaction: committed at its end, rolled back when
    // abandoned; the connection stays open meanwhile.
    void DebutBlocTransactionnel() override;
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() noexcept override;
    QString NomMoteur() const override { return QStringLiteral("SQLite"); }
    void Rafraichir() override;
    void OuvrirConnexion() override;
    void FermerConnexion() override;
    void CreerTable(bool ajouterIndex, TZuvDataSet& source, TZuvDataSet& destination) override;
    void DetruireTable(TZuvDataSet& dataSet) override;
    void ViderTable(const QString& table) override;
    void EnvoyerRequete(const QString& requete) override;
    void ExecuterSQL(TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                     bool forcerAdapterRequete, bool forcerSynchrone, bool forcerEnvoi) override;
    qint64 ExecuterSQLInsert(TZuvDataSet* dataSet, const QString& requete, bool renvoyerAutoInc) override;
    std::unique_ptr<TDataSetReference> ObtenirDataSetReference(TZuvDataSet& dataSet,
                                                               const QString& champsClePrimaire) override;
    bool BaseDeDonneesExiste(const QString& nomBase) override;
    void ObtenirListeTables(QStringList& liste) override;
    bool TableExiste(const QString& table) override;
    void RenseignerTableDetail(TZuvDataSet& dataSet, const QString& champsCle,
                               const QVariantList& valeursCle) override;
    void RecupererEnregistrements(TZuvDataSet& dataSet, TDataSetReference* reference,
                                  const QString& champsClePrimaire,
                                  const QStringList& valeurClesPrimaires) override;
    bool ChargerEnregistrement(TZuvDataSet& dataSet, const QString& champsIndex,
                               const QVariantList& valeurs) override;
    QVariant ObtenirValeurChamp(TZuvDataSet& dataSet, TDataSetReference* reference, int noZuvDataSetChamp,
                                int noDataSetChamp) override;
    int NbEnregFindKey(TZuvDataSet&) override { return 1; }
    int LignesAffectees() const override { return lignesAffectees_; }

private:
    class TAppel;
    friend class TAppel;

    // Runs a text of one or more statements (rows of queries are read and dropped).
    void executerTexte(const QString& sql);
    // The CREATE INDEX statement as it runs: the index named "<TABLE>_<name>", or the table
    // rebuilt with its primary key for WITH PRIMARY (the returned text is then empty).
    QString creerIndex(const QString& sql);
    void reconstruireAvecClePrimaire(const QString& table, const QString& nomIndex, const QString& colonnes);
    void marquerTableModifiee(const QString& table);
    void oublierTable(const QString& table);
    // Loads the rows of a query into the dataset; with maxLignes >= 0, raises when there are more.
    int chargerLignes(TZuvDataSet& dataSet, const QString& sql, bool creerChampsPersistants,
                      int maxLignes = -1);
    // The value the last insert of this connection gave to the auto-increment field of the table.
    qint64 nouvelAutoInc(const QString& table, const QString& champ);
    // Runs an action in a savepoint: a failure leaves the base as it was.
    template <class F> void dansUnePointDeSauvegarde(F&& action);
    void lireIndex(const QString& table);

    QString source_;
    sqlite3* db_ = nullptr;
    quint64 generation_ = 0; // changes with each connection opened
    std::recursive_mutex scTransaction_;
    QString sqlCourante_; // the statement query's text
    int lignesAffectees_ = -1;
    int profondeur_ = 0; // nested engine calls; the connection closes when the outermost ends
    bool fermerALaFin_ = false;
};
