// The services of the central database's client component, as C++ interfaces, and the provider
// registry that creates them. The wrapper classes (U_DialogueYavClientCrossTalk) are the only
// callers; they translate between these services and the records of U_DialogueYavClientType.
//
// A service reports a failure either by its result (false, empty, nil) with its error texts
// (`errmsg`, `errmsgcomplet`) set, or by raising an exception; the wrappers turn the exceptions
// into error texts. Objects the component hands back are values (std::optional: nil when empty).
//
// The provider in place decides what the services are: by default the component is not
// available (creating a service raises, as when the component is not installed); the local
// provider (U_FournisseurYavClientLocal) serves the connection subset from a private file; tests
// install a double.
#pragma once
#include "environment/yavclient/U_DialogueYavClientType.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <optional>

// The component's collaborator object.
struct TCollaborateurYav {
    QString Code, Nom, MotpasseCrypte;
};

// The component's environment object.
struct TEnvironnementYav {
    QString code, libelle, srvCommun, srvData, codeCabinetCompta, codeCabinetPaie, jsnSup;
};

// The component's deciphered connection string.
struct TChaineConnexionYav {
    QString login, motDePasse, serveur, bDD, codeDossier;
};

// What every service object offers.
class IServiceYav {
public:
    virtual ~IServiceYav() = default;
    virtual QString errmsg() const = 0;
    virtual QString errmsgcomplet() const = 0;
    // Where the service writes its trace; Reinitialiser starts the file afresh.
    virtual bool setLog(const QString& fichier, bool reinitialiser) = 0;
};

// Connection and dossiers service.
class IZuvConnexion : public IServiceYav {
public:
    virtual bool Connect(const QString& utilisateur, const QString& motDePasse, const QString& adresse,
                         const QString& nomBase) = 0;
    virtual bool ConnectService(const QString& utilisateur, const QString& motDePasse, const QString& adresse,
                                const QString& nomBase) = 0;
    virtual bool isConnexionNomade() = 0;
    virtual void Deconnect() = 0;
    virtual bool ConnectMaintenance(const QString& utilisateur, const QString& motDePasse,
                                    const QString& adresse) = 0;
    virtual bool ConnectMaintenanceavecIHM(const QString& serveur, const QString& titreFenetre) = 0;
    virtual bool ConnectavecIHM(const QString& utilisateur, const QString& serveur, const QString& base,
                                const QString& titreFenetre) = 0;
    virtual bool creerUtilisateur(const QString& utilisateur, const QString& motDePasse) = 0;
    virtual QString getServer() = 0;
    virtual QString getDatabase() = 0;
    virtual std::optional<TCollaborateurYav> getCollab() = 0;
    virtual QString RecupererPhotoCollaborateur() = 0;
    virtual std::optional<TZuvConnexionSysteme> getCompteZuvSys(const QString& authentification) = 0;
    virtual bool IsAvac(const QString& adrCode) = 0;
    virtual int getNbDossiersAVAC() = 0;
    virtual bool isDossierAutorise(int iAdrId) = 0;
    virtual bool isMySQLAccessible(const QString& adresseServeurYav) = 0;
    virtual bool isMariaDb() = 0;
    virtual bool isDossierExiste(const QString& adrCode) = 0;
    virtual std::optional<QStringList> CodesDossiersAutorises() = 0;
    virtual std::optional<QStringList> CodesDossierAutorisesProduction(int codeProduit,
                                                                       const QString& codeSociete) = 0;
    virtual int getNbDossiersAutorises() = 0;
    virtual std::optional<TypeIDossier> getDossierAutorise(int i) = 0;
    virtual int getNbDossierAutorisesProduction(int codeProduit, const QString& codeSociete) = 0;
    virtual std::optional<TypeIDossier> DossierAutoriseProduction(int i) = 0;
    virtual int getNbDossiersPortefeuilleProduction(int codeProduit, const QString& codeSociete) = 0;
    virtual std::optional<TypeIDossier> getPortefeuilleProductionAvecParcours(int i) = 0;
    virtual int getNbDossierJFE() = 0;
    virtual std::optional<TypeIDossier> getDossierJFE(int i) = 0;
    virtual std::optional<TypeIDossier> getDossier(const QString& adrCode) = 0;
    virtual std::optional<TypeIDossier> getDossierParSIRET(const QString& codeSiret) = 0;
    virtual std::optional<TypeIDossier> getDossierProduction(const QString& codeDossierProd,
                                                             int codeProduit) = 0;
    virtual std::optional<TEnvironnementYav>
    RecupererEnvironnementParSociete(const QString& codeSocieteYav) = 0;
    virtual std::optional<TEnvironnementYav>
    RecupererEnvironnementParDossier(const QString& codeDossierProd) = 0;
    virtual int RecupererListeSocietesProduction(int codeProduit) = 0;
    virtual std::optional<TZuvSociete> RecupererSocieteProduction(int position) = 0;
    virtual QString getVersionProduit(int codeProduit) = 0;
    virtual void setVersionProduit(int codeProduit, const QString& version) = 0;
    virtual QString getValeurParametre(int codeProduit, const QString& entree) = 0;
    virtual void setParametre(int codeProduit, const QString& entree, const QString& valeur) = 0;
    virtual bool isMajNecessaire(const QString& nomBaseDeDonnees, const QString& fichierDescription) = 0;
    virtual bool majBDD(const QString& nomBaseDeDonnees, const QString& fichierDescription,
                        const QString& fichierDumpSQL) = 0;
    virtual bool creeBDD(const QString& nomBaseDeDonnees, const QString& fichierDescription,
                         const QString& fichierDumpSQL) = 0;
};

// Production environments service.
class IZuvProduction : public IServiceYav {
public:
    virtual bool Connect(const QString& utilisateur, const QString& motDePasse, const QString& adresse,
                         const QString& nomBase) = 0;
    virtual bool isConnexionNomade() = 0;
    virtual std::optional<TEnvironnementYav> getEnvironnement(const QString& numero) = 0;
    // Stores the environment (created when its code is new).
    virtual bool setEnvironnement(const TEnvironnementYav& environnement) = 0;
    virtual bool supprimerEnvironnement(const QString& numero) = 0;
};

// Connection-string service.
class IZuvERP : public IServiceYav {
public:
    virtual std::optional<TChaineConnexionYav> DecrypterChaineConnexion(const QString& chaineCryptee,
                                                                        const QString& cleCryptage) = 0;
};

// ---- Deposit portal, GED, management export, payroll and tele-declaration services

// The portal's document type object.
struct TTypeVarloYav {
    QString id, Libelle;
};
// The portal's document object.
struct TInfoDocumentVarloYav {
    QString id, nomFichier, commentaire;
    bool reserve = false, prisEnCompte = false, facturX = false;
    TTypeVarloYav type;
    int decoupe = 0, pdociAvac = 0, codeErreurAvac = 0, OcrEtat = 0;
};
// The portal's document filter.
struct TFiltreVarloYav {
    std::optional<TTypeVarloYav> type;
    bool reserve = false;
};

class IZuvVarlo : public IServiceYav {
public:
    virtual bool Connect(const QString& utilisateur, const QString& motDePasse, const QString& adresse,
                         const QString& nomBase) = 0;
    virtual bool ConnectService(const QString& utilisateur, const QString& motDePasse, const QString& adresse,
                                const QString& nomBase) = 0;
    virtual void Deconnect() = 0;
    virtual bool SetCodeDossier(const QString& codeDossier) = 0;
    virtual bool SetCodeDossierFromSiret(const QString& siret) = 0;
    virtual std::optional<TTypeVarloYav> getType(const QString& id) = 0;
    virtual bool stockDocument(const QString& nomFichier, const TTypeVarloYav& type) = 0;
    virtual bool StockDocumentDecoupeOK(const QStringList& noms, const TTypeVarloYav& type,
                                        const QString& repertoire) = 0;
    virtual bool supprimeDocument(const QString& id) = 0;
    virtual QStringList getIDTypesFacturesAchats() = 0;
    virtual QStringList getIDTypesFacturesVentes() = 0;
    virtual QStringList getIDTypes() = 0;
    // Date "yyyymmdd"; the new GED document id comes back in NouvelId. CheminDocument empty: the
    // form without a document path.
    virtual bool transfertDocumentEnGed(const QString& id, const QString& arbogedId, QString& nouvelId,
                                        const QString& nom, const QString& date,
                                        const QString& cheminDocument) = 0;
    virtual QString getDocument(const QString& id, const QString& cheminDocument) = 0;
    virtual bool libereDocument(const QString& id) = 0;
    virtual bool reserveDocument(const QString& id) = 0;
    virtual QString getOCRDocument(const QString& id, const QString& cheminDocument) = 0;
    virtual std::optional<TInfoDocumentVarloYav> getInfoDocument(const QString& id) = 0;
    virtual bool sauvegardeDocument(const TInfoDocumentVarloYav& document) = 0;
    virtual QStringList getIDInfoDocuments(const TFiltreVarloYav& filtre) = 0;
};

// The GED's storage object.
struct TStockageGedYav {
    QString Fichier, ArbogedId, DocNom, Origine, ExoCode;
    int iTypeSignature = 0;
    QString dateHeureCreation; // "yyyymmddhhnn", empty when not given
    std::vector<std::pair<QString, QString>> criteres;
};

class IZuvGed : public IServiceYav {
public:
    virtual bool Connect(const QString& utilisateur, const QString& motDePasse, const QString& adresse,
                         const QString& nomBase) = 0;
    virtual bool ConnectService(const QString& utilisateur, const QString& motDePasse, const QString& adresse,
                                const QString& nomBase) = 0;
    virtual void Deconnect() = 0;
    virtual bool SetCodeDossier(const QString& codeDossier) = 0;
    // The storage object comes back updated (ArbogedId: the folder where the document landed).
    virtual bool ajouteDocumentAuto(TStockageGedYav& stockage, QString& id) = 0;
    virtual bool ajouteDocumentCrypteAuto(TStockageGedYav& stockage, QString& id) = 0;
    virtual bool ajouteDocumentManuel(TStockageGedYav& stockage, bool dansAutreDossier, QString& id) = 0;
    virtual bool ajouteDocumentSemiAuto(TStockageGedYav& stockage, bool dansAutreDossier, QString& id) = 0;
    virtual QString creerExercice(const QString& dateFinExercice, const QString& dateDebExercice) = 0;
    virtual QString getCodeExerciceFromDate(const QString& dateExercice) = 0;
    virtual QString getLibelleFromArbogedid(const QString& arbogedId) = 0;
    virtual std::optional<TZuvDocument> getEnrDocument(const QString& daaId) = 0;
    virtual QString getDocument(const QString& daaId) = 0;
    virtual QString getDocumentCrypte(const QString& daaId) = 0;
    virtual std::optional<TZuvDocument> RecupererInfoDocument(const QString& daaId) = 0;
    virtual bool ModifierDocument(const TZuvDocument& document) = 0;
    virtual bool AffecterCritere(const QString& daaId, const QString& code, const QString& valeur) = 0;
    virtual QStringList GetDocumentsAvecFiltreCritere(const QString& filtreCritere) = 0;
    virtual int SupprimerDocuments(const QStringList& ids) = 0;
};

class IZuvXum : public IServiceYav {
public:
    virtual bool Connect(const QString& utilisateur, const QString& motDePasse, const QString& adresse,
                         const QString& nomBase) = 0;
    virtual void Deconnect() = 0;
    virtual bool SetCodeDossier(const QString& codeDossier) = 0;
    virtual bool isXumConfigure() = 0;
    virtual bool isXumDossierExiste() = 0;
    virtual int AjouteCompteComptable(const QString& compteComptable, const QString& libelle) = 0;
    virtual bool Applique() = 0;
    virtual int EcrituresComptablesExport(const QString& repertoire, const QString& dateDeb,
                                          const QString& dateFin, bool avecPieceJointe) = 0;
    virtual QString getExportDate() = 0;
    virtual QString dateHeureLastExport() = 0;
    virtual int setExportDate(const QString& dateExport) = 0;
};

// The payroll service's parameters object.
struct TParametresPaieYav {
    QStringList valeurs;
};

class IZuvPaie : public IServiceYav {
public:
    virtual bool Connect(const QString& utilisateur, const QString& motDePasse, const QString& adresse,
                         const QString& nomBase) = 0;
    virtual bool Deconnect() = 0;
    virtual bool SetCodeDossier(const QString& codeAdresse) = 0;
    virtual bool creeMajBaseZuvPaie(const QString& periodeSurCreation) = 0;
    virtual bool isWebUser(const QString& codeSal) = 0;
    virtual std::optional<TParametresPaieYav> RecupererParametres() = 0;
    virtual bool AjouterEnregPptBord(qint64 idAdr, const QString& periode) = 0;
    virtual bool MettreAJourPeriodeTolviPptBord(qint64 idAdr, const QString& periode) = 0;
    virtual void ObtenirPeriodeTolviPptBord(qint64 idAdr, QString& periode) = 0;
};

class IZuvWSVovUzo : public IServiceYav {
public:
    virtual bool Connect(const QString& utilisateur, const QString& motDePasse, const QString& adresse,
                         const QString& nomBase) = 0;
    virtual void ParametrerIdentifiants(const QString& utilisateurMarqueBlanche,
                                        const QString& motDePasseMarqueBlanche,
                                        const QString& utilisateurCabinet,
                                        const QString& motDePasseCabinet) = 0;
    virtual void ParametrerIdentifiants(const QString& utilisateurCabinet,
                                        const QString& motDePasseCabinet) = 0;
    virtual bool ParametrerCheminReception(const QString& cheminReception) = 0;
    virtual QString DeposerDocument(const QString& nomEnvoi, int teleProcedure, const QString& cheminFichier,
                                    bool envoiReel) = 0;
    virtual QStringList RecupererCR(const QString& declarationId, bool recupACS, bool envoiReel) = 0;
    virtual QStringList RecupererDeclarationsID(const QString& depotId, bool envoiReel) = 0;
    virtual QStringList RecupererIdentifiantDestinataire(const QString& declarationId) = 0;
};

// ---- Providers

// Creates the component's service objects. A provider that cannot create one raises, as the
// component does when it is not installed; the message is kept by the wrapper's creation.
class IFournisseurYavClient {
public:
    virtual ~IFournisseurYavClient() = default;
    virtual std::unique_ptr<IZuvConnexion> CreerConnexion() = 0;
    virtual std::unique_ptr<IZuvProduction> CreerProduction() = 0;
    virtual std::unique_ptr<IZuvERP> CreerERP() = 0;
    virtual std::unique_ptr<IZuvVarlo> CreerVarlo() = 0;
    virtual std::unique_ptr<IZuvGed> CreerGed() = 0;
    virtual std::unique_ptr<IZuvXum> CreerXum() = 0;
    virtual std::unique_ptr<IZuvPaie> CreerPaie() = 0;
    virtual std::unique_ptr<IZuvWSVovUzo> CreerWSVovUzo() = 0;
};

// The provider in place (the "not available" one until another is installed).
std::shared_ptr<IFournisseurYavClient> FournisseurYavClient();
// Installs a provider; nullptr puts the "not available" one back.
void DefinirFournisseurYavClient(std::shared_ptr<IFournisseurYavClient> fournisseur);
// True when a provider other than the "not available" one is in place.
bool FournisseurYavClientInstalle();

// Message of the "not available" provider's refusal.
QString MessageYavClientIndisponible();
