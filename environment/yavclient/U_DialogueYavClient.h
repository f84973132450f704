// Wrappers of the central client bound to the current run: they connect with the current
// collaborator to the configured central server and base, and keep a numbered environment's
// folders in the JSON form the central database stores.
#pragma once
#include "environment/yavclient/U_DialogueYavClientCrossTalkServices.h"

#include <QtCore/QDate>
#include <functional>
#include <memory>

class TWebPostService;

// The current collaborator's stored (scrambled) password, as the security checks give it; until
// they install their routine the password is empty.
using TMotDePasseCollaborateur = std::function<QString()>;
void DefinirMotDePasseCollaborateurYav(TMotDePasseCollaborateur lire);
// The current collaborator's password in clear (unscrambled with the library's key).
QString MotDePasseCollaborateurYav();

// Authentication text that asks the connection service for the system account: the setting
// OMBRISEL_AUTHENTIFICATION_YAV, default "@vnbtlsmk5827". Never logged nor traced.
QString AuthentificationCompteZuvSys();

// What these wrappers read of the common data module and of the current firm; the module installs
// them. Until then: not in client-access mode, the firm not linked to the central client, no
// collaborator connected, and the portal service prepared from AdrSrvDonnees.
struct TCrochetsYavClient {
    // The program serves a client company through the client access.
    std::function<bool()> ModeAccesClient;
    // The firm (the current one for an empty code) works with the central client.
    std::function<bool(const QString& CodeCabinet)> CabinetLieYavClient;
    // Prepares a service for the web portal (headers, secure mode, port, server).
    std::function<void(TWebPostService& Service)> ParametrerServicePortail;
    // The collaborator is logged in through the central client.
    std::function<bool()> ConnexionCollaborateurViaYav;
    // Logs the collaborator in through the central client, asking when something is missing.
    std::function<void(const QString& Utilisateur, const QString& MotDePasse, const QString& Serveur,
                       const QString& Base)>
        ConnecterCollaborateurViaYav;
};
TCrochetsYavClient& CrochetsYavClient();
bool ModeAccesClientYav();
// Whether the firm (the current one for an empty code) is linked to the central client; false in
// the client-access mode and without central SQL server. The environment's start-up installs it as
// the central client's CabinetLieYavClient.
bool CabinetLieYavClientCommuns(const QString& codeCabinet);
bool CabinetLieYavClient(const QString& CodeCabinet = QString());
// Default: "Content-Type: application/json" and "Accept-Encoding: gzip", the server, port and
// secure mode of AdrSrvDonnees when it is an "http(s)://" address.
void ParametrerServicePortail(TWebPostService& Service);

// Creates a wrapper of the current run: refused in client-access mode; a construction failure
// holding "(sandbox)" gives nullptr, and, the first time and when a central server is configured,
// the management error that the link cannot be made.
std::unique_ptr<TDialogueYavClient> CreerDialogueYavClient(const TClasseDialogueYavClient& Classe,
                                                           bool Silencieux);
template <class T> std::unique_ptr<T> CreerDialogueYavClient(bool Silencieux) {
    std::unique_ptr<TDialogueYavClient> d = CreerDialogueYavClient(ClasseDialogueYavClient<T>(), Silencieux);
    return std::unique_ptr<T>(static_cast<T*>(d.release()));
}
// Forgets that a central client failure was reported (tests).
void ReinitialiserEchecYavClientSignale();

class TIConnexion : public TIConnexionBase {
public:
    TIConnexion() : TIConnexionBase(ClassName()) {}
    static QString ClassName() { return QStringLiteral("TIConnexion"); }

    using TIConnexionBase::Connecter;
    using TIConnexionBase::MySqlAccessible;
    // Current collaborator and password, YavClientSQLServeur, YavClientSqlBase.
    bool Connecter();
    bool MySqlAccessible();
};

class TZuvProduction : public TZuvProductionBase {
public:
    TZuvProduction() : TZuvProductionBase(ClassName()) {}
    static QString ClassName() { return QStringLiteral("TZuvProduction"); }

    using TZuvProductionBase::Connecter;
    using TZuvProductionBase::setEnvironnement;
    bool Connecter();
    // Numero "-1": an empty record. Otherwise the stored environment with its folders read from
    // its JSON (WinProgramme may be absent; any other key missing, or a text that is not a JSON
    // object, empties the whole record).
    TZuvEnvironnement getEnvironnement(const QString& Numero);
    // Stores the environment: its folders go into the JSON (31 keys, in a fixed order).
    bool setEnvironnement(const TZuvEnvironnement& Environnement);
};

class TZuvERP : public TZuvERPBase {
public:
    TZuvERP() : TZuvERPBase(ClassName()) {}
    static QString ClassName() { return QStringLiteral("TZuvERP"); }
};

class TRecupZuvGed : public TRecupZuvGedBase {
public:
    TRecupZuvGed() : TRecupZuvGedBase(ClassName()) {}
    static QString ClassName() { return QStringLiteral("TRecupZuvGed"); }

    using TRecupZuvGedBase::Connecter;
    bool Connecter();
};

class TLiaisonXum : public TLiaisonXumBase {
public:
    TLiaisonXum() : TLiaisonXumBase(ClassName()) {}
    static QString ClassName() { return QStringLiteral("TLiaisonXum"); }

    using TLiaisonXumBase::Connecter;
    bool Connecter();
};

// The deposit portal. In client-access mode it has no service object: a transfer into the GED
// and a document's file go through the portal's REST paths.
class TVarloYav : public TVarloYavBase {
public:
    TVarloYav();
    static QString ClassName() { return QStringLiteral("TVarloYav"); }

    using TVarloYavBase::Connecter;
    bool Connecter();
    // -1 unless DocID >= 0, ArbogedID >= 0 and DateDoc is a date. In client-access mode a path
    // gives -1; without one the portal's transfer path is posted.
    int TransfertDocumentEnGed(qint64 DocID, qint64 ArbogedID, const QDate& DateDoc, const QString& Nom,
                               const QString& CheminDocument = QString()) override;
    // In client-access mode a path gives an empty text; without one the portal's file is
    // downloaded into the private temporary folder under the base name the portal gives.
    QString ExtraireDocument(qint64 DocID, const QString& CheminDocument = QString()) override;
    // Documents not reserved of the dossier, over its purchase and sale types.
    int NombreDocumentDisponibleACVE(const QString& AdrCodeEnCours);
};

// The payroll singleton.
class TZuvPaieYavClient : public TZuvPaieYavClientBase {
public:
    TZuvPaieYavClient() : TZuvPaieYavClientBase(ClassName()) {}
    static QString ClassName() { return QStringLiteral("TZuvPaieYavClient"); }

    // Created on first use; raises EZuvException when it cannot be.
    static TZuvPaieYavClient& GetInstance();
    static void LibererInstance();
    static bool InstanceExiste();

protected:
    QString GetUtilisateur() override;
    QString GetMotDePasse() override;
    QString GetAdresse() override;
    QString GetNomBase() override;
    QString GetCodeDossier() override;
};

// The tele-declaration singleton.
class TZuvWSVOVUzo : public TZuvWSVOVUzoBase {
public:
    TZuvWSVOVUzo() : TZuvWSVOVUzoBase(ClassName()) {}
    static QString ClassName() { return QStringLiteral("TZuvWSVOVUzo"); }

    // Created on first use (a construction failure passes on).
    static TZuvWSVOVUzo& GetInstance();
    static void LiberationInstance();

    using TZuvWSVOVUzoBase::DeposerDocument;
    QString DeposerDocument(const QString& NomEnvoi, TTeleProcedureWSVovUzo TeleProcedure,
                            const QString& CheminFichier, bool EnvoiReel);
    QStringList RecupererDeclarationsId(const QString& DepotId, bool EnvoiReel) {
        return RecupererDeclarationsID(DepotId, EnvoiReel);
    }
    QString RecupererMessageErreur() const { return MessageErreur(); }
    QString RecupererMessageErreurComplet() const { return MessageErreurComplet(); }
};
