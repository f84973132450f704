// The engine of Jet bases (".MDB"), on the Jet store: the default engine of a database component.
// One store connection serves every component open on a file; the components sharing it are
// listed per file so that the last one to leave releases it.
#pragma once
#include "data/fichier/U_ZuvMoteurFichier.h"
#include <QtCore/QStringList>
#include <memory>

class TJetStore;

class TZuvMoteurJet : public TZuvMoteurFichier {
public:
    TZuvMoteurJet();
    ~TZuvMoteurJet() override;

    QString Source; // path of the base file
    QString MotDePasse;
    bool ConserverConnexion = true;
    QStringList ListeTablesModifie; // upper-case names of tables whose structure this engine changed

    void ParametrerCreation(const QString& cheminBase, const QString& mdp, const QString& nomBase,
                            const QString& baseReference, const QString& user) override;

    void AppliquerTimeOut(int millisecondes) override;
    void AdapterRequete(QString& requete) final; // its results are kept by ParcourirRequete
    void AlimenterDataSet(TZuvDataSet& dataSet, bool creerChampsPersistants) override;
    QString ValeurDateHeure(double dateHeure, int annee, int mois, int jour) override;
    void DebutBlocTransactionnel() override;
    // The store's transaction runs each statement at once: inside an immediate block a new
    // counter value can be read, as on MySQL.
    void DebutBlocTransactionnelImmediat() override;
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() noexcept override;
    void DebutLectureGroupee() override;
    void FinLectureGroupee() noexcept override;
    QString NomMoteur() const override { return QStringLiteral("Jet"); }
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
    // A write (INSERT, UPDATE, DELETE) with its values bound to the store's statement kept for its
    // text (amounts as reals, dates and times as day numbers); false for anything else, left to the
    // layer.
    bool ExecuterSQLParametre(const QString& requete, const QVariantList& parametres) override;
    void ParcourirRequete(const QString& requete,
                          const std::function<void(const TLigneLue&)>& surLigne) override;
    std::unique_ptr<TDataSetReference> ObtenirDataSetReference(TZuvDataSet& dataSet,
                                                               const QString& champsClePrimaire) override;
    bool BaseDeDonneesExiste(const QString& nomBase) override;
    void ObtenirListeTables(QStringList& liste) override;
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
    QHash<QString, int> LargeursTexte(const QString& table) override;
    int LignesAffectees() const override { return lignesAffectees_; }

    // The store of the connection (opened on demand).
    TJetStore& Store();
    bool Connecte() const override;
    // The store's connection lock.
    std::recursive_mutex* VerrouInstructions() override;

    // Components (logical names) sharing the connection of a file; empty when none.
    static QStringList BasesReliees(const QString& chemin);

protected:
    // A new counter value cannot be read inside a block other than an immediate one (the
    // temporary base excepted).
    void VerifierAjout(TZuvDataSet& dataSet) override;

private:
    // Closes the connection at the end of a statement unless it is kept or a block is running.
    struct TFermetureApresInstruction {
        explicit TFermetureApresInstruction(TZuvMoteurJet& moteur) : m(moteur) {}
        ~TFermetureApresInstruction();
        TZuvMoteurJet& m;
    };
    void executerInstruction(const QString& sql);
    // A caller's statement adapted to the engine, the adapted texts kept (the same ones come again
    // for every base of a kind, or with other values).
    QString requeteAdaptee(const QString& requete);
    void marquerTableModifiee(TZuvDataSet* dataSet, const QString& table);
    void chargerLignes(TZuvDataSet& ds, const QString& sql, bool creerChamps);
    QString nomBase() const;

    std::shared_ptr<TJetStore> store_;
    QString cleConnexion_;
    QString sqlCourante_; // the statement query's text
    int lignesAffectees_ = -1;
    bool blocImmediat_ = false;
};

// The installer of Microsoft's Access database engine does not exist on Linux (bases are Jet
// stores): the routine takes the missing-installer path: it tells the user, opens nothing, asks
// the application to end and ends the process with code 1 (through `TerminerProcessusJet`).
void InstallerMoteurAccess(bool silencieux);
// How the process ends there (tests replace it).
extern void (*TerminerProcessusJet)(int code);
