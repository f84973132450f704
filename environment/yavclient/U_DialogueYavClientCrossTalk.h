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
template <class S> class TDialogueYavClientService : public TDialogueYavClient {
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
    template <class R, class F> R Appel(R defaut, F&& f) {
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
    template <class F> bool Executer(F&& f) {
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
    template <class F> QString lireTexte(F&& f) const {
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

template <class S> void TDialogueYavClientService<S>::Capturer(const std::exception& e) {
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
    TArrayOfIDossier
    listeDossiers(const std::function<int(IZuvConnexion&)>& nombre,
                  const std::function<std::optional<TypeIDossier>(IZuvConnexion&, int)>& dossier,
                  bool avecSociete);
    TypeIDossier unDossier(const std::function<std::optional<TypeIDossier>(IZuvConnexion&)>& lire);
    TZuvEnvironnement
    environnement(const std::function<std::optional<TEnvironnementYav>(IZuvConnexion&)>& lire);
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

// ---- Safe creation

// A wrapper class: its name and its construction.
struct TClasseDialogueYavClient {
    QString Nom;
    std::function<std::unique_ptr<TDialogueYavClient>()> Creer;
};
template <class T> TClasseDialogueYavClient ClasseDialogueYavClient() {
    return {T::ClassName(), [] { return std::unique_ptr<TDialogueYavClient>(new T); }};
}

// Creates a wrapper; nullptr when its construction fails (in silent mode the error log gets the
// configuration message). A failure whose message holds "(sandbox)" passes on unchanged.
std::unique_ptr<TDialogueYavClient> InstancierDialogueYavClient(const TClasseDialogueYavClient& Classe,
                                                                bool ClientYav, bool Silencieux);
template <class T> std::unique_ptr<T> InstancierDialogueYavClient(bool ClientYav, bool Silencieux) {
    std::unique_ptr<TDialogueYavClient> d =
        InstancierDialogueYavClient(ClasseDialogueYavClient<T>(), ClientYav, Silencieux);
    return std::unique_ptr<T>(static_cast<T*>(d.release()));
}
