// Wrappers of the central database's client component: the base class (error texts, trace file
// handed to the component, error window, safe creation) and the wrappers of the connection,
// production and connection-string services.
//
// A wrapper owns one service object, created by the provider in place (U_ServicesYavClient) in
// its constructor. Only construction raises: every operation turns a failure of the service,
// including an exception it raises, into false, empty, nil or a default record, and keeps the
// texts in MessageErreur / MessageErreurComplet.
#pragma once
#include "environment/yavclient/U_DialogueYavClientType.h"
#include "environment/yavclient/U_ServicesYavClient.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class TDialogueYavClient {
public:
    virtual ~TDialogueYavClient();
    TDialogueYavClient(const TDialogueYavClient&) = delete;
    TDialogueYavClient& operator=(const TDialogueYavClient&) = delete;

    static QString ClassName() { return QStringLiteral("TDialogueYavClient"); }
    // Name of the class actually created.
    const QString& NomClasse() const { return nomClasse_; }

    virtual QString MessageErreur() const { return QString(); }
    virtual QString MessageErreurComplet() const { return QString(); }
    // Hands the trace file to the service.
    virtual bool AffecterFichierTrace(const QString& Fichier, bool Reinitialiser) = 0;

    // The error window with LibErreurBase and the wrapper's texts as details; nothing in macro mode.
    void AfficherErreurAvance(const QString& LibErreurBase);

protected:
    explicit TDialogueYavClient(QString nomClasse) : nomClasse_(std::move(nomClasse)) {}
    // The base construction step, run at the end of the constructors that chain to it: in trace
    // mode, hands "ZuvYavClientCOM.rpt" of the temporary folder to the service (afresh the first
    // time in the process); raises EZuvException when the service refuses it.
    void Create();

private:
    QString nomClasse_;
};

// The trace file handed to the services: the private temporary folder + "ZuvYavClientCOM.rpt".
QString CheminFichierTraceYavClient();
// Forgets that the trace file was handed over (tests).
void ReinitialiserFichierTraceYavClient();

// A wrapper over one service object of type S.
template <class S>
class TDialogueYavClientService : public TDialogueYavClient {
public:
    QString MessageErreur() const override {
        if (!erreur_.isEmpty())
            return erreur_;
        return lireTexte([](const S& s) { return s.errmsg(); });
    }
    QString MessageErreurComplet() const override {
        if (!erreurComplete_.isEmpty())
            return erreurComplete_;
        return lireTexte([](const S& s) { return s.errmsgcomplet(); });
    }
    bool AffecterFichierTrace(const QString& Fichier, bool Reinitialiser) override {
        return Appel(false, [&](S& s) { return s.setLog(Fichier, Reinitialiser); });
    }

    // The service object (nullptr when missing).
    S* Service() const { return FService.get(); }

protected:
    explicit TDialogueYavClientService(QString nomClasse) : TDialogueYavClient(std::move(nomClasse)) {}

    // Runs one service call: the default result without a service object or when the call
    // raises (the exception's texts become the wrapper's error texts).
    template <class R, class F>
    R Appel(R defaut, F&& f) {
        erreur_.clear();
        erreurComplete_.clear();
        if (!FService)
            return defaut;
        try {
            return f(*FService);
        } catch (const std::exception& e) {
            Capturer(e);
            return defaut;
        }
    }
    // Same for a call without result; false when there was no service or it raised.
    template <class F>
    bool Executer(F&& f) {
        return Appel(false, [&](S& s) {
            f(s);
            return true;
        });
    }
    void Capturer(const std::exception& e);
    // Keeps the service's current error texts as the wrapper's own (before a further call that
    // could clear them).
    void FigerErreur() {
        erreur_ = MessageErreur();
        erreurComplete_ = MessageErreurComplet();
    }

    std::unique_ptr<S> FService;

private:
    template <class F>
    QString lireTexte(F&& f) const {
        if (!FService)
            return QString();
        try {
            return f(*FService);
        } catch (...) {
            return QString();
        }
    }
    QString erreur_, erreurComplete_;
};

// Texts of an exception raised by a service: its message, and "[class] message".
void TextesExceptionYav(const std::exception& e, QString& court, QString& complet);

template <class S>
void TDialogueYavClientService<S>::Capturer(const std::exception& e) {
    TextesExceptionYav(e, erreur_, erreurComplete_);
}

// ---- Connection service

class TIConnexionBase : public TDialogueYavClientService<IZuvConnexion> {
public:
    TIConnexionBase();
    ~TIConnexionBase() override;
    static QString ClassName() { return QStringLiteral("TIConnexionBase"); }

    bool BaseYavClientNomade = false;

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool ConnecterService(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                          const QString& NomBase);
    bool ConnectMaintenance(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse);
    bool ConnectMaintenanceAvecIHM(const QString& Serveur, const QString& TitreFenetre);
    bool ConnectAvecIHM(const QString& Utilisateur, const QString& Serveur, const QString& Base,
                        const QString& TitreFenetre);
    bool CreerUtilisateur(const QString& Utilisateur, const QString& MotDePasse);
    QString GetServeur();
    QString GetDatabase();
    std::optional<TCollaborateurYav> GetCollab();
    QString RecupererPhotoCollaborateur();
    // The system account; an empty record when none. Never logged nor traced.
    TZuvConnexionSysteme GetCompteZuvSys(const QString& authentification);
    bool AvacActif(const QString& AdrCode);
    int NbDossiersAVAC();
    bool CodeDossierAutorise(int IAdrId);
    bool MySqlAccessible(const QString& AdresseServeurYav);
    bool IsMariaDb();
    bool DossierExiste(const QString& AdrCode);
    TArrayOfIDossier CodesDossiersAutorises();
    TArrayOfIDossier CodesDossierAutorisesProduction(int CodeProduit, const QString& CodeSociete);
    TArrayOfIDossier DossiersAutorises();
    TArrayOfIDossier DossiersAutorisesProduction(int CodeProduit, const QString& CodeSociete);
    TArrayOfIDossier PortefeuilleProduction(int CodeProduit, const QString& CodeSociete);
    TArrayOfIDossier ListeDossiersJFE();
    TypeIDossier GetDossier(const QString& AdrCode);
    TypeIDossier RecupererDossierParSIRET(const QString& CodeSiret);
    // The component's whole dossier object (nil when none).
    std::optional<TypeIDossier> RecupererDossierComplet(const QString& AdrCode);
    std::optional<TypeIDossier> RecupererDossierProduction(const QString& CodeDossierProd, int CodeProduit);
    static void LibererTypeIDossier(TypeIDossier& RecordDossier);
    TZuvEnvironnement RecupererEnvironnementParSociete(const QString& CodeSocieteYav);
    TZuvEnvironnement RecupererEnvironnementParDossier(const QString& CodeDossierProd);
    int RecupererListeSocietesProduction(int CodeProduit);
    TZuvSociete RecupererSocieteProduction(int Position);
    QString RecupererVersionProduit(int CodeProduit);
    void AjouterVersionProduit(int CodeProduit, const QString& Version);
    QString RecupererParmetres(int CodeProduit, const QString& Entree);
    void ModifierParametres(int CodeProduit, const QString& Entree, const QString& Valeur);
    bool MajNecessaire(const QString& NomBaseDeDonnees, const QString& FichierDescription);
    bool MettreAJourBaseSQL(const QString& NomBaseDeDonnees, const QString& FichierDescription,
                            const QString& FichierDumpSQL);
    bool CreerBaseDeDonneesSQL(const QString& NomBaseDeDonnees, const QString& FichierDescription,
                               const QString& FichierDumpSQL);
    void ActiverLog(const QString& CheminFichier);

protected:
    explicit TIConnexionBase(QString nomClasse);

private:
    TArrayOfIDossier listeDossiers(const std::function<int(IZuvConnexion&)>& nombre,
                                   const std::function<std::optional<TypeIDossier>(IZuvConnexion&, int)>& dossier,
                                   bool avecSociete);
    TypeIDossier unDossier(const std::function<std::optional<TypeIDossier>(IZuvConnexion&)>& lire);
    TZuvEnvironnement environnement(const std::function<std::optional<TEnvironnementYav>(IZuvConnexion&)>& lire);
};

// ---- Production environments service

class TZuvProductionBase : public TDialogueYavClientService<IZuvProduction> {
public:
    TZuvProductionBase();
    static QString ClassName() { return QStringLiteral("TZuvProductionBase"); }

    bool BaseYavClientNomade = false;

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    TZuvEnvironnement getEnvironnement(const QString& Numero);
    bool setEnvironnement(const QString& Numero, const QString& Lib, const QString& SrvSQLCommuns,
                          const QString& SrvSQLDossiers, const QString& JSonConfig);
    bool SupprimerEnvironnement(const QString& Numero);

protected:
    explicit TZuvProductionBase(QString nomClasse);
};

// ---- Connection-string service

class TZuvERPBase : public TDialogueYavClientService<IZuvERP> {
public:
    TZuvERPBase();
    static QString ClassName() { return QStringLiteral("TZuvERPBase"); }

    TZuvChaineCnxAES128 DecrypterChaineConnexion(const QString& ChaineCryptee, const QString& CleCryptage);

protected:
    explicit TZuvERPBase(QString nomClasse);
};

// ---- Deposit portal service

class TListeDocument;
class TListeTypeDocument;

enum TypeFacture { tfTous, tfAchat, tfVente };

// Document ids cross to the service as decimal text.
class TVarloYavBase : public TDialogueYavClientService<IZuvVarlo> {
public:
    TVarloYavBase();
    ~TVarloYavBase() override;
    static QString ClassName() { return QStringLiteral("TVarloYavBase"); }

    // First purchase and sale types of the portal (Id 0, "Tous" until RenseignerType finds one).
    TypeVarlo VarloFactureAchat{0, QStringLiteral("Tous")};
    TypeVarlo VarloFactureVente{0, QStringLiteral("Tous")};

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool ConnecterService(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                          const QString& NomBase);
    // Selects the dossier by its code, or by its SIRET when the code is empty.
    bool DefinirCodeDossier(const QString& CodeDossier, const QString& Siret);
    // False when the deposit type is unknown to the portal.
    bool DeposerDocument(const QString& NomFichier, const QVariant& TypeDepot);
    bool DeposerDocumentDecoupe(const QString& Nom, const QVariant& TypeDepot, const QString& Directory);
    bool SupprimerDocument(qint64 DocID);
    // The types of that kind; a type id that is not an integer gives Id -1.
    TArrayOfZuvTypeVarlo Types(TypeFacture TFact);
    void RenseignerType();
    // The new GED document id; -1 when the transfer fails, its answer is not an integer or the
    // service is missing.
    virtual int TransfertDocumentEnGed(qint64 DocID, qint64 ArbogedID, const QDate& DateDoc, const QString& Nom,
                                       const QString& CheminDocument = QString());
    // Path of the extracted file; empty (and a trace line) when it could not be had.
    virtual QString ExtraireDocument(qint64 DocID, const QString& CheminDocument = QString());
    void LibererDocument(qint64 DocID);
    bool ReserverDocument(qint64 DocID);
    QString RecupererOCRDocument(qint64 DocID, const QString& CheminDocument = QString());
    bool IndiquerDecoupageDocument(qint64 DocID);
    bool ModifierStatutAVAC(qint64 DocID, int Statut);
    bool AjouterCodeErreurAVAC(qint64 DocID, int CodeErreur);
    // The document; when it cannot be read, the default record (TypeVarlo.Id -1, FacturX true).
    TypeInfoDocVarlo RecupererInfosDocument(qint64 DocID);
    // The documents of type IdId (all types when no type has that id) with that reservation.
    void RecupererDocuments(int IdId, bool DocumentReserve, TListeDocument& ListeDocument);
    void RecupererTypesDocuments(TListeTypeDocument& ListeTypeDocument);
    void RecupererTypesDocumentsAchat(TListeTypeDocument& ListeTypeDocument);
    void RecupererTypesDocumentsVente(TListeTypeDocument& ListeTypeDocument);
    void ActiverLogs(const QString& CheminFichier);

protected:
    // AvecService false: no service object (a descendant that reaches the portal otherwise).
    explicit TVarloYavBase(QString nomClasse, bool AvecService = true);

private:
    bool modifierDocument(qint64 DocID, const std::function<void(TInfoDocumentVarloYav&)>& modifier);
    void chargerTypes(TypeFacture TFact, TListeTypeDocument& liste);
};

// ---- GED service

class TRecupZuvGedBase : public TDialogueYavClientService<IZuvGed> {
public:
    TRecupZuvGedBase();
    ~TRecupZuvGedBase() override;
    static QString ClassName() { return QStringLiteral("TRecupZuvGedBase"); }

    // Folder where the last added document landed (0 when the addition gave no id).
    int DernierArboGedId = 0;

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool ConnecterService(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                          const QString& NomBase);
    bool DefinirCodeDossier(const QString& CodeDossier);
    // Criteres: "code=valeur" pairs separated by ";". DateDocument null: no creation date. Diffusable
    // is not sent to the service. Result: the new document id (empty on failure).
    QString AjouterDocumentAuto(const QString& CheminFichier, const QString& ArbogedId, const QString& DocNom,
                                const QString& Origine, const QString& ExoCode, const QString& Criteres,
                                int Signature, const QDateTime& DateDocument, bool Diffusable);
    QString AjouterDocumentCrypteAuto(const QString& CheminFichier, const QString& ArbogedId, const QString& DocNom,
                                      const QString& Origine, const QString& ExoCode, const QString& Criteres,
                                      int Signature, const QDateTime& DateDocument, bool Diffusable);
    QString AjouterDocumentManuel(const QString& CheminFichier, const QString& ArbogedId, const QString& DocNom,
                                  const QString& Origine, const QString& ExoCode, const QString& Criteres,
                                  int Signature, const QDateTime& DateDocument, bool Diffusable,
                                  bool DansAutreDossier);
    QString AjouterDocumentSemiAuto(const QString& CheminFichier, const QString& ArbogedId, const QString& DocNom,
                                    const QString& Origine, const QString& ExoCode, const QString& Criteres,
                                    int Signature, const QDateTime& DateDocument, bool Diffusable,
                                    bool DansAutreDossier);
    QString CreerExercice(const QString& DateFinExercice, const QString& DateDebExercice);
    QString RecupererAnneeExercice(const QString& DateExercice);
    QString RecupererLibelleAvecArboId(const QString& ArbogedId);
    QString RecupererLibelleAvecDAAID(qint64 DAA_ID);
    // The document's record; an empty record when it cannot be read.
    TZuvDocument RecupererZuvDocument(qint64 DAA_ID);
    // Path of the file; empty (and a trace line) when it could not be had.
    QString TrouverDocument(qint64 DAA_ID);
    QString RecupererDocumentCrypte(qint64 DAA_ID);
    std::optional<TZuvDocument> RecupererInfoDocument(const QString& DAA_ID);
    bool ModifierDocument(const TZuvDocument& Document);
    bool AffecterCritere(qint64 Daaid, const QString& Code, const QString& Valeur);
    // One document id per element.
    QStringList GetDocumentsAvecFiltreCritere(const QString& FiltreCritere);
    // Number of documents deleted; 0 on any failure.
    int SupprimerDocumentsAvecFiltreCritere(const QString& FiltreCritere);
    bool ActiverLogs(const QString& CheminFichier);

protected:
    explicit TRecupZuvGedBase(QString nomClasse);

private:
    using TAjout = std::function<bool(IZuvGed&, TStockageGedYav&, QString&)>;
    QString ajouterDocument(const TAjout& ajout, const QString& CheminFichier, const QString& ArbogedId,
                            const QString& DocNom, const QString& Origine, const QString& ExoCode,
                            const QString& Criteres, int Signature, const QDateTime& DateDocument);
    QString fichier(qint64 DAA_ID, const std::function<QString(IZuvGed&, const QString&)>& lire);
};

// The storage object of a GED addition: date as "yyyymmddhhnn" when valid, the criteria cut from
// "code=valeur;..." (pieces trimmed, split at the first "=", both sides trimmed, empty codes left out).
TStockageGedYav StockageGed(const QString& CheminFichier, const QString& ArbogedId, const QString& DocNom,
                            const QString& Origine, const QString& ExoCode, const QString& Criteres,
                            int Signature, const QDateTime& DateDocument);

// ---- Management-export service

class TLiaisonXumBase : public TDialogueYavClientService<IZuvXum> {
public:
    TLiaisonXumBase();
    ~TLiaisonXumBase() override;
    static QString ClassName() { return QStringLiteral("TLiaisonXumBase"); }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool DefinirCodeDossier(const QString& CodeDossier);
    bool VerifierXumActif();
    bool VerifierDossierDansXum();
    // The service's answers; -1 when the call fails.
    int AjouterCompteXum(const QString& Code, const QString& Libelle);
    bool Appliquer();
    int CreerFichierJSON(const QString& Repertoire, const QString& DateDeb, const QString& DateFin,
                         bool AvecPieceJointe);
    QString RecupererExportDate();
    QString RecupererDateDernierExport();
    int EnvoyerExportDate(const QString& DateExport);

protected:
    explicit TLiaisonXumBase(QString nomClasse);
};

// ---- Payroll service

// Its operations leave a line in the trace or the error log: the prefix, the code in quotes for
// those that name one, the result word, then the service's texts in parentheses.
class TZuvPaieYavClientBase : public TDialogueYavClientService<IZuvPaie> {
public:
    ~TZuvPaieYavClientBase() override;
    static QString ClassName() { return QStringLiteral("TZuvPaieYavClientBase"); }

    bool EstConnecte() const { return estConnecte_; }
    const QString& CodeAdresse() const { return codeAdresse_; }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool Connecter();
    void Deconnecter();
    // Optimise: the dossier already selected is not selected again.
    bool SelectionnerDossier(const QString& PCodeAdresse, bool Optimise = true);
    bool SelectionnerDossier();
    bool CreerOuMajBasePaie(const QString& PCodeAdresse, const QString& PeriodeSurCreation = QString());
    bool CreerOuMajBasePaie();
    bool CreerOuMajBasePaieSurPeriode(const QString& Periode);
    bool EstUtilisateurWeb(const QString& CodeSal, const QString& PCodeAdresse);
    bool EstUtilisateurWeb(const QString& CodeSal);
    std::optional<TParametresPaieYav> RecupererParametres();
    bool AjouterEnregPptBord(qint64 IdAdr, const QString& Periode);
    bool MettreAJourPeriodeTolviPptBord(qint64 IdAdr, const QString& Periode);
    bool ObtenirPeriodeTolviPptBord(qint64 IdAdr, QString& Periode);

protected:
    explicit TZuvPaieYavClientBase(QString nomClasse);

    virtual QString GetUtilisateur() = 0;
    virtual QString GetMotDePasse() = 0;
    virtual QString GetAdresse() = 0;
    virtual QString GetNomBase() = 0;
    virtual QString GetCodeDossier() = 0;

private:
    bool connecterSiBesoin();
    // The line's end: the result word and the service's texts.
    QString finLigne(const QString& mot) const;
    bool estConnecte_ = false;
    QString codeAdresse_;
};

// ---- Tele-declaration service

class TZuvWSVOVUzoBase : public TDialogueYavClientService<IZuvWSVovUzo> {
public:
    TZuvWSVOVUzoBase();
    static QString ClassName() { return QStringLiteral("TZuvWSVOVUzoBase"); }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    // White-label and firm accounts.
    void ParametrerIdentifiants(const QString& UtilisateurMarqueBlanche, const QString& MotDePasseMarqueBlanche,
                                const QString& UtilisateurCabinet, const QString& MotDePasseCabinet);
    void ParametrerIdentifiants(const QString& aUtilisateurCabinet, const QString& aMotDePasseCabinet);
    bool ParametrerCheminReception(const QString& CheminReception);
    // The deposit id.
    QString DeposerDocument(const QString& NomEnvoi, int TeleProcedure, const QString& CheminFichier,
                            bool EnvoiReel);
    // The file names (without folder) of the reports received.
    QStringList RecupererCR(const QString& DeclarationID, bool RecupACS, bool EnvoiReel);
    QStringList RecupererDeclarationsID(const QString& DepotId, bool EnvoiReel);
    TWSVOVUzoIdentDest RecupererIdentifiantDestinataire(const QString& DeclarationId);

protected:
    explicit TZuvWSVOVUzoBase(QString nomClasse);
};


// ---- Safe creation

// A wrapper class: its name and its construction.
struct TClasseDialogueYavClient {
    QString Nom;
    std::function<std::unique_ptr<TDialogueYavClient>()> Creer;
};
template <class T>
TClasseDialogueYavClient ClasseDialogueYavClient() {
    return {T::ClassName(), [] { return std::unique_ptr<TDialogueYavClient>(new T); }};
}

// Creates a wrapper; nullptr when its construction fails (in silent mode the error log gets the
// configuration message). A failure whose message holds "(sandbox)" passes on unchanged.
std::unique_ptr<TDialogueYavClient> InstancierDialogueYavClient(const TClasseDialogueYavClient& Classe,
                                                                bool ClientYav, bool Silencieux);
template <class T>
std::unique_ptr<T> InstancierDialogueYavClient(bool ClientYav, bool Silencieux) {
    std::unique_ptr<TDialogueYavClient> d =
        InstancierDialogueYavClient(ClasseDialogueYavClient<T>(), ClientYav, Silencieux);
    return std::unique_ptr<T>(static_cast<T*>(d.release()));
}
