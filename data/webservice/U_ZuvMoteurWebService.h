// The engine for databases reached through the remote data service. Reads are synchronous
// requests; inserts, updates and deletes are queued and sent by a background thread, one at a time,
// or, inside a transactional block, kept until the block's end and sent then by the user's thread
// in blocks of up to 300 (the service's maximum, each one transaction there): nothing of a block is
// posted before its end, a write marked synchronous neither, so that a block of up to 300 writes
// commits whole or not at all.
//
// The background thread is a std::thread waiting on a condition variable: "suspended" means idle,
// waiting for statements. Lock order: the queue lock before the request lock (the thread sending a
// row whose counter value is awaited, and a producer sending a full block, hold the queue lock while
// the request runs); nothing takes the queue lock while holding the request lock.
//
// The retry dialog and the ending of the application are hooks (TDialogueErreurServeur,
// TTerminateurWS), so that tests answer the dialog and see the ending without losing the process.
#pragma once
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "data/webservice/U_DialogueErreurWS.h"
#include "data/webservice/U_ZuvProtocoleWS.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class TWebPostService;

// Rows read by key for a dataset: a memory table with the dataset's data fields (name, type, size,
// required, visible, label), filled with the rows of the last request and converted as a load of
// the dataset converts them. The caller owns it.
class TTableReferenceWS : public TZuvDataSet {
public:
    QString Table;
    QString NomTable(bool) const override { return Table; }
};

class TDataSetReferenceWS : public TDataSetReference {
public:
    explicit TDataSetReferenceWS(const TZuvDataSet& modele);
    mutable TTableReferenceWS Lignes; // read through the const cursor questions too
    void First() override { Lignes.First(); }
    void Next() override { Lignes.Next(); }
    bool Eof() const override { return !Lignes.Active() || Lignes.Eof(); }
    int FieldCount() const override { return Lignes.FieldCount(); }
    QString FieldName(int i) const override { return Lignes.Fields(i)->FieldName(); }
};

// Ending of the application on an unrecoverable error (default: the terminate-requested flag,
// then exit code 1).
using TTerminateurWS = std::function<void(const QString& rapport)>;

class TZuvMoteurWebService : public TZuvDAL {
public:
    TZuvMoteurWebService();
    ~TZuvMoteurWebService() override;

    // Settings (url, service, base name, reference base, key...).
    TParametresServiceWeb Parametres;
    QString Url() const { return Parametres.Url(); }
    void SetUrl(const QString& v) { Parametres.SetUrl(v); }
    QString NomBaseDeDonnees() const { return Parametres.NomBaseDeDonnees; }
    void SetNomBaseDeDonnees(const QString& v) { Parametres.NomBaseDeDonnees = v; }

    // Hooks.
    std::shared_ptr<TDialogueErreurServeur> DialogueErreur;
    TCompteARebours Essais; // attempt counter of the dialog
    TTerminateurWS Terminateur;
    // Time-outs set on the clients, in order (for the checks of the escalation).
    std::function<void(int)> SurTimeOut;

    void ParametrerCreation(const QString& cheminBase, const QString& mdp, const QString& nomBase,
                            const QString& baseReference, const QString& user) override;

    void AppliquerTimeOut(int millisecondes) override;
    int Executer(const QString& requete) override;
    int Executer(const QString& requete, QStringList& liste) override;
    void AdapterRequete(QString& requete) override;
    void AdapterRequeteGeneree(QString& requete) override;
    void AlimenterDataSet(TZuvDataSet& dataSet, bool creerChampsPersistants) override;
    QString ValeurDateHeure(double dateHeure, int annee, int mois, int jour) override;
    void DebutBlocTransactionnel() override;
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() noexcept override;
    QString NomMoteur() const override { return QStringLiteral("WS"); }
    void Rafraichir() override {}
    void OuvrirConnexion() override;
    void FermerConnexion() override;
    void CreerTable(bool ajouterIndex, TZuvDataSet& source, TZuvDataSet& destination) override;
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
    bool BaseDeDonneesExiste(const QString& nomBase) override;
    void ObtenirListeTables(QStringList& liste) override;
    bool ChargerEnregistrement(TZuvDataSet& dataSet, const QString& champsIndex,
                               const QVariantList& valeurs) override;
    std::unique_ptr<TDataSetReference> ObtenirDataSetReference(TZuvDataSet& dataSet,
                                                               const QString& champsClePrimaire) override;
    void RenseignerTableDetail(TZuvDataSet& dataSet, const QString& champsCle,
                               const QVariantList& valeursCle) override;
    void RecupererEnregistrements(TZuvDataSet& dataSet, TDataSetReference* reference,
                                  const QString& champsClePrimaire,
                                  const QStringList& valeurClesPrimaires) override;
    QVariant ObtenirValeurChamp(TZuvDataSet& dataSet, TDataSetReference* reference, int noZuvDataSetChamp,
                                int noDataSetChamp) override;
    int NbEnregFindKey(TZuvDataSet& table) override;
    bool BaseMySQL() const override { return baseMySQL_; }
    bool Connecte() const override;

    void EnvoyerRequeteSansAdaptation(const QString& requete) override;
    void DetruireTable(TZuvDataSet& dataSet) override;

    // Closes the service's side of the connection; a failure ends the application.
    void FermerConnexionService();
    struct TTempsTransmission {
        int TpsClientVersServeur = 0;  // ms
        int TpsServeurVersService = 0; // ms
    };
    TTempsTransmission RecupererTempsTransmission(const QString& sql);

    // Dossier files: the folder's name as the service knows it, the files changed on either side
    // (hash and size lists are "path=value" lines; the answer lists the files to fetch, each
    // followed by ";", and fichNonTrouves those the service does not hold), one file's content,
    // and the closing of the dossier (deletions ";"-separated, one file sent).
    QString RepertoireDossier(const QString& rep) const { return NomDossierSynchro(rep); }
    QString ObtenirFichiersModifies(const QString& rep, const QStringList& listeHash,
                                    const QStringList& listeTailles, const QStringList& extensionsARecuperer,
                                    QString& fichNonTrouves);
    QString RecevoirFichier(const QString& fichier);
    void EnvoyerFichiers(const QString& rep, const QString& fichiersASupprimer, const QString& nomFichier,
                         const QString& contenuFichier);

    bool TransactionsBloquees() const;
    void SetTransactionsBloquees(bool v);
    QString ErreurAsynchrone() const;
    void SetErreurAsynchrone(const QString& v);
    // Statements waiting in the queue.
    int NbTransactionsEnAttente() const;
    // An insert, update or delete of the table posted at once and on its own, outside any block
    // (a lock's row, which the other workstations must see before the block's writes are posted);
    // its failure raised. With apresBloc, inside a block, it is posted once the block's statements
    // were posted or dropped (its failure then goes to the log).
    void EcrireHorsBloc(const QString& table, const QString& requete, bool apresBloc);
    // Waits until the background thread is idle (queue empty).
    void AttendreThreadSuspendu();

private:
    struct Transaction {
        int code;
        QString ordre;
        QString requete;
        bool autoInc;
    };
    struct Resultat {
        qint64 valeur;
        QString message;
    };

    // texteClair: what identifies the request for the repeat cache (default: the body).
    void Poster(const QString& action, const QString& body, bool synchrone, QString& reponse,
                const QString& texteClair = QString());
    void TraiterErreurServeur(const QString& message, TWebPostService& client);
    void FermerApplicationSurErreur(const QString& message);
    void ReinitialiserConnexion();
    void ExecuterSelect(const QString& sql, const QString& table, bool champs);
    int AjouterTransaction(const QString& ordre, const QString& requete, bool synchrone, bool autoInc);
    bool ExecuterTransaction(const QString& ordre, QString& requete, bool synchrone, int code);
    // Sends up to 300 queued statements as one block; the caller holds the queue lock.
    void EnvoyerBlocVerrouille();
    // The writes kept for the block's end (EcrireHorsBloc), posted; never raises.
    void EcrireApresBloc() noexcept;
    qint64 LireResultat(int code, QString& message);
    void AjouterResultat(int code, qint64 resultat, const QString& message);
    void ConnecterSiBesoin();
    void EnvoyerRequeteInterne(const QString& requete, bool reecrireMySQL);
    void ExecuterDirect(TWebPostService& client, const QString& action, const QString& body);
    // The user's thread of a program with windows.
    bool FenetresDisponibles() const;
    // Executes the client's request inside the wait window; a failed status raises the answer.
    void ExecuterDansAttente(TWebPostService& client);
    void Terminer(const QString& message);
    // Unsent statements and the pending error to the log (each statement as a trace line); raises
    // the server-error text when asked and something was left.
    void RapportNonEnvoyes(bool lever, bool attendreFile = true);
    void arreterThread();
    bool EstThreadFond() const { return std::this_thread::get_id() == idThread_.load(); }
    void BoucleThread();
    void AppliquerTimeOutClient(TWebPostService& client, int ms);
    QString NomBaseReliee() const;

    TCorpsServiceWeb corps_{Parametres};
    TAdresseServiceWeb adresse_;
    std::unique_ptr<TWebPostService> synchrone_;
    std::unique_ptr<TWebPostService> asynchrone_;
    int tempsTimeOut_ = 10000;
    int reponseDlg_ = 7;
    bool premiereConnexion_ = false;
    bool connecte_ = false;
    bool volumeImportantActif_ = false;
    bool fermerAppli_ = false;
    bool reinitialisationConnexion_ = false;
    bool baseMySQL_ = true;
    QString json_;
    QString erreurAsynchrone_;
    QString dernierMessage_;
    QString dernierResultat_;
    bool transactionsBloquees_ = false;

    // Queue and results.
    mutable std::recursive_mutex scTransaction_;
    std::mutex scResultat_;
    mutable std::mutex scDivers_; // flags and texts
    std::recursive_mutex scPoster_;
    std::deque<Transaction> file_;
    std::deque<Transaction> apresBloc_; // EcrireHorsBloc's writes waiting for the block's end
    int prochainCode_ = 1;
    std::map<int, Resultat> resultats_;

    // Background thread.
    std::thread thread_;
    std::condition_variable_any reveil_;
    std::condition_variable_any repos_;
    std::condition_variable resultatPret_;
    std::atomic<std::thread::id> idThread_{};
    bool threadSuspendu_ = true;
    bool threadTerminer_ = false;
};
