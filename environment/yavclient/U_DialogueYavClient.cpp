/*
 * Links the application to the central client: it decides whether a firm is tied to it, creates
 * the dialogue objects, and logs them in with the current collaborator, password, server and base.
 * In client-access mode no dialogue can be created, and TVarloYav sends its document requests to
 * the web portal over HTTP instead. The behaviour depends on shared state: the hooks, the password
 * reader, a flag for a failure already reported, and two instances built on first use. Hooks and
 * reader must be installed before the calls that rely on them, since an empty one gives false or
 * an empty password.
 */
#include "environment/yavclient/U_DialogueYavClient.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/yavclient/U_DonneesVarlo.h"
#include "foundation/echanges/U_JSON.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_Cryptage.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Plateforme.h"
#include "platform/Registre.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <QtCore/QtGlobal>
#include <nlohmann/json.hpp>

namespace {

// Holds the installed reader. A static local is built at first use, so it does not depend on the
// initialisation order of other files.
TMotDePasseCollaborateur& motDePasseCollaborateur() {
    static TMotDePasseCollaborateur lire;
    return lire;
}

// The environment fields kept in the JSON, in the order they are written; WinProgramme first.
struct TChampEnvironnement {
    // A key paired with a pointer to member lets one table drive both reading and writing, so a
    // field added here is handled in both directions.
    const char* cle;
    QString TZuvEnvironnement::*champ;
};
// The order counts: getEnvironnement lets the first entry be absent from the JSON, and
// setEnvironnement writes the keys in this sequence. Another entry placed first would take over
// that tolerance.
const TChampEnvironnement ChampsJson[] = {
    {"WinProgramme", &TZuvEnvironnement::WinProgramme},
    {"WinCommun", &TZuvEnvironnement::WinCommun},
    {"WinCompta", &TZuvEnvironnement::WinCompta},
    {"WinPaie", &TZuvEnvironnement::WinPaie},
    {"WinGestCab", &TZuvEnvironnement::WinGestCab},
    {"WinEtats", &TZuvEnvironnement::WinEtats},
    {"WinImages", &TZuvEnvironnement::WinImages},
    {"WinTransfert", &TZuvEnvironnement::WinTransfert},
    {"WinTemporaire", &TZuvEnvironnement::WinTemporaire},
    {"WinScanBank", &TZuvEnvironnement::WinScanBank},
    {"WinConfigMaj", &TZuvEnvironnement::WinConfigMaj},
    {"WinRecupParamPerso", &TZuvEnvironnement::WinRecupParamPerso},
    {"DOSProgramme", &TZuvEnvironnement::DOSProgramme},
    {"DOSCompta", &TZuvEnvironnement::DOSCompta},
    {"DOSPaie", &TZuvEnvironnement::DOSPaie},
    {"DOSGestCab", &TZuvEnvironnement::DOSGestCab},
    {"DOSTemporaire", &TZuvEnvironnement::DOSTemporaire},
    {"DOSRevAO", &TZuvEnvironnement::DOSRevAO},
    {"ProgrammeGED", &TZuvEnvironnement::ProgrammeGED},
    {"NovaxelDossier", &TZuvEnvironnement::NovaxelDossier},
    {"NovaxelUtilMdp", &TZuvEnvironnement::NovaxelUtilMdp},
    {"NovaxelRechercheDossier", &TZuvEnvironnement::NovaxelRechercheDossier},
    {"NovaxelNovaPilote", &TZuvEnvironnement::NovaxelNovaPilote},
    {"NovaxelSQL", &TZuvEnvironnement::NovaxelSQL},
    {"GedVantorServeur", &TZuvEnvironnement::GedVantorServeur},
    {"GedVantorBase", &TZuvEnvironnement::GedVantorBase},
    {"GedVantorForcerCodeCabinet", &TZuvEnvironnement::GedVantorForcerCodeCabinet},
    {"YavClientHFForcerCodeCabinet", &TZuvEnvironnement::YavClientHFForcerCodeCabinet},
    {"Libelle", &TZuvEnvironnement::Libelle},
    {"ImageDeFond", &TZuvEnvironnement::ImageDeFond},
    {"VerifierMiseAJour", &TZuvEnvironnement::VerifierMiseAJour},
};

// Set once a connection failure has been raised to the user; later failures in
// CreerDialogueYavClient then return nullptr quietly until ReinitialiserEchecYavClientSignale
// clears it.
bool echecYavSignale = false;

// Returns the owning pointer by reference, so GetInstance can fill it and LibererInstance can
// empty it.
std::unique_ptr<TZuvPaieYavClient>& instancePaie() {
    static std::unique_ptr<TZuvPaieYavClient> i;
    return i;
}
std::unique_ptr<TZuvWSVOVUzo>& instanceWSVOVUzo() {
    static std::unique_ptr<TZuvWSVOVUzo> i;
    return i;
}

QString valeurSansFinDeLigne(const QString& nom) {
    // Line breaks are removed because the value goes into an HTTP header, where one would end the
    // line and start another header.
    QString v = ValeurParametre(nom, u'=', u' ');
    v.remove(u'\r');
    v.remove(u'\n');
    return v;
}

// A portal service with the headers of this run's client access.
std::unique_ptr<TWebPostService> servicePortail() {
    auto service = std::make_unique<TWebPostService>();
    ParametrerServicePortail(*service);
    // Appends to the header that ParametrerServicePortail has just set; that call must come first,
    // since its SetHeader would replace these lines. UUID is sent even when its value is empty.
    QString entete =
        service->Header() + QStringLiteral("\r\nUUID: ") + valeurSansFinDeLigne(QStringLiteral("/UUID="));
    // Unlike UUID, CNX is added only when the command line has it.
    if (ParametrePresent(QStringLiteral("/CNX=")))
        entete += QStringLiteral("\r\nCNX: ") + valeurSansFinDeLigne(QStringLiteral("/CNX="));
    service->SetHeader(entete);
    return service;
}

// Runs the request; a failure becomes EGestion with the portal's error text, else the transport's.
void executerPortail(TWebPostService& service) {
    // EGestion and EAbort pass through unchanged, so a message already meant for the user or a
    // cancellation is not wrapped again.
    try {
        service.Execute();
    } catch (const EGestion&) {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The portal's own text is preferred because it explains the refusal; a blank one falls
        // back to the exception's message.
        const QString zuv = service.ZuvError().trimmed();
        throw EGestion(zuv.isEmpty() ? MessageException(e) : zuv);
    }
}

// Builds the relative address of an operation on one document: 42 and "fichier" end in
// "Documents/42/fichier".
QString actionDocument(qint64 DocID, const char* fin) {
    return QStringLiteral("iDareduDarera/ZuvPublic.svc/v1/Paniere/Documents/%1/").arg(DocID) +
           QString::fromLatin1(fin);
}

} // namespace

TCrochetsYavClient& CrochetsYavClient() {
    // One set of hooks for the whole process. The callers below test a hook before calling it, so
    // one left empty is allowed.
    static TCrochetsYavClient c;
    return c;
}

bool ModeAccesClientYav() {
    const auto& f = CrochetsYavClient().ModeAccesClient;
    return f && f();
}

bool CabinetLieYavClientCommuns(const QString& codeCabinet) {
    // Without a configured server, or in client-access mode, no firm counts as tied, whatever its
    // record says.
    if (ModeAccesClientYav() || YavClientSQLServeur.isEmpty())
        return false;
    // The current firm is answered from the record already in memory, and an empty code means that
    // firm; another code costs a query. A code missing from CABINET gives false.
    if (codeCabinet.isEmpty() || codeCabinet == CodeCabinetCourant())
        return ContexteGestion().EnregCabinet.CAB_YAV_CLIENT == u'O';
    auto q =
        CreerObjetRequete(kCCommun, QStringLiteral("SELECT CAB_YAV_CLIENT FROM CABINET WHERE CAB_CODE = %1")
                                        .arg(ValeurSQL(ftString, codeCabinet)));
    return !q->IsEmpty() && q->Fields(0)->AsString() == u"O";
}

bool CabinetLieYavClient(const QString& CodeCabinet) {
    // Goes through the hook alone, without falling back to CabinetLieYavClientCommuns: as long as
    // no hook is installed, no firm is tied.
    const auto& f = CrochetsYavClient().CabinetLieYavClient;
    return f && f(CodeCabinet);
}

void ParametrerServicePortail(TWebPostService& Service) {
    // An installed hook replaces the whole default setup, header included.
    if (const auto& f = CrochetsYavClient().ParametrerServicePortail) {
        f(Service);
        return;
    }
    Service.SetHeader(QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip"));
    const QUrl adresse(AdrSrvDonnees.trimmed());
    const QString schema = adresse.scheme().toLower();
    // With another scheme, or an empty address, only the header has been set; mode, server and
    // port are left as they were.
    if (schema != u"http" && schema != u"https")
        return;
    Service.SetModeHttps(schema == u"https");
    Service.SetServer(adresse.host());
    // A port written in the address wins; otherwise https takes 443 and http takes 80.
    Service.SetPort(adresse.port(schema == u"https" ? 443 : 80));
}

std::unique_ptr<TDialogueYavClient> CreerDialogueYavClient(const TClasseDialogueYavClient& Classe,
                                                           bool Silencieux) {
    // Checked before anything is created: this mode raises an error instead of returning nullptr,
    // so callers must test the mode first.
    if (ModeAccesClientYav())
        throw EGestion(QStringLiteral(
            "Erreur : l'appel à la DLL COM est impossible dans l'utilisation de Comptabilité Dastel Web !"));
    // A null CAB_YAV_CLIENT is treated as a tied firm, without asking CabinetLieYavClient.
    const bool clientYav = ContexteGestion().EnregCabinet.CAB_YAV_CLIENT.isNull() || CabinetLieYavClient();
    try {
        // Silencieux matters only inside this call; the EGestion raised further down do not depend
        // on it.
        return InstancierDialogueYavClient(Classe, clientYav, Silencieux);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The failure was already reported once, so the caller just gets nullptr and must be ready
        // for it.
        if (echecYavSignale)
            return nullptr;
        QString cle = QStringLiteral("Repertoires");
        // A named configuration has its own registry key: the value TEST gives "RepertoiresTEST".
        if (ParametrePresent(QStringLiteral("/CONFIG:")))
            cle += ValeurParametre(QStringLiteral("/CONFIG:"), u':', u' ');
        const QString chemin = QStringLiteral("Software\\TILGO-DREMU\\Global\\") + cle;
        const FichierRegistre registre = Registre(HKEY_CURRENT_USER);
        // Raised at each failure as long as the key is missing, because the flag is not set on
        // this path.
        if (!registre.cleExiste(chemin))
            throw EGestion(QStringLiteral("Impossible de lire la clé de registre \"%1\" ! ").arg(chemin));
        // Both server and base must be filled in; one alone does not count as a configuration.
        const bool serveurConfigure =
            !LireRegistreIni(HKEY_CURRENT_USER, chemin, QStringLiteral("GedVantorServeur")).isEmpty() &&
            !LireRegistreIni(HKEY_CURRENT_USER, chemin, QStringLiteral("GedVantorBase")).isEmpty();
        // A failure is worth an error only if a connection was expected, from the registry or from
        // both /SERVER= and /BASE=. Otherwise the central client is simply not set up here, and
        // nullptr says so.
        if (serveurConfigure ||
            (ParametrePresent(QStringLiteral("/SERVER=")) && ParametrePresent(QStringLiteral("/BASE=")))) {
            // Set before the throw, so the next failure stays quiet.
            echecYavSignale = true;
            throw EGestion(QStringLiteral("Erreur lors de communication avec YavClient, la liaison ne peut "
                                          "pas être établie !\r\n") +
                           MessageException(e));
        }
        return nullptr;
    }
}

void ReinitialiserEchecYavClientSignale() {
    echecYavSignale = false;
}

void DefinirMotDePasseCollaborateurYav(TMotDePasseCollaborateur lire) {
    motDePasseCollaborateur() = std::move(lire);
}

QString MotDePasseCollaborateurYav() {
    // Read and decrypted again at each call, so a changed password is picked up at the next login.
    // Without a reader the password is empty.
    const TMotDePasseCollaborateur& lire = motDePasseCollaborateur();
    return lire ? DecrypterMotDePasse(lire(), CleMotDePasse()) : QString();
}

QString AuthentificationCompteZuvSys() {
    const QString reglage = qEnvironmentVariable("OMBRISEL_AUTHENTIFICATION_YAV");
    return reglage.isEmpty() ? QStringLiteral("@vnbtlsmk5827") : reglage;
}

// ---- TIConnexion

bool TIConnexion::Connecter() {
    // The version without arguments supplies the current session's values; the other classes below
    // do the same with theirs.
    return Connecter(CodeCollaborateurCourant(), MotDePasseCollaborateurYav(), YavClientSQLServeur,
                     YavClientSqlBase);
}

bool TIConnexion::MySqlAccessible() {
    return MySqlAccessible(YavClientSQLServeur);
}

// ---- TZuvProduction

bool TZuvProduction::Connecter() {
    return Connecter(CodeCollaborateurCourant(), MotDePasseCollaborateurYav(), YavClientSQLServeur,
                     YavClientSqlBase);
}

TZuvEnvironnement TZuvProduction::getEnvironnement(const QString& Numero) {
    // "-1" stands for no environment and gives an empty one without asking the base class.
    if (Numero == QStringLiteral("-1"))
        return TZuvEnvironnement();
    TZuvEnvironnement r = TZuvProductionBase::getEnvironnement(Numero);
    // Without JSON, the fields filled by the base class are returned as they are.
    if (r.JsonConfig.isEmpty())
        return r;
    try {
        const nlohmann::json jo = nlohmann::json::parse(r.JsonConfig.toStdString());
        // Text that is valid JSON but not an object, such as a list, also gives an empty
        // environment.
        if (!jo.is_object())
            return TZuvEnvironnement();
        bool premier = true;
        // Values from the JSON replace what the base class had put in the same fields, Libelle
        // among them.
        for (const TChampEnvironnement& c : ChampsJson) {
            const QString cle = QString::fromLatin1(c.cle);
            if (premier)
                ChercherValeurJSON(jo, cle, r.*c.champ); // may be absent: empty
            else
                r.*c.champ = LireValeurJSON(jo, cle);
            premier = false;
        }
    } catch (const std::exception&) {
        // An error midway discards the fields already read: the caller gets an empty environment
        // rather than a half-filled one.
        return TZuvEnvironnement();
    }
    return r;
}

bool TZuvProduction::setEnvironnement(const TZuvEnvironnement& e) {
    // ordered_json keeps the keys in table order; the plain json type would sort them by name.
    nlohmann::ordered_json jo = nlohmann::ordered_json::object();
    for (const TChampEnvironnement& c : ChampsJson)
        jo[c.cle] = (e.*c.champ).toStdString();
    // Libelle is stored twice, as its own argument and inside the JSON. getEnvironnement returns
    // the JSON one, so the two must be written together.
    return setEnvironnement(e.Numero, e.Libelle, e.SrvSQLCommuns, e.SrvSQLDossiers,
                            QString::fromStdString(jo.dump()));
}

// ---- TRecupZuvGed, TLiaisonXum

bool TRecupZuvGed::Connecter() {
    return Connecter(CodeCollaborateurCourant(), MotDePasseCollaborateurYav(), YavClientSQLServeur,
                     YavClientSqlBase);
}

bool TLiaisonXum::Connecter() {
    return Connecter(CodeCollaborateurCourant(), MotDePasseCollaborateurYav(), YavClientSQLServeur,
                     YavClientSqlBase);
}

// ---- TVarloYav

TVarloYav::TVarloYav() : TVarloYavBase(ClassName(), !ModeAccesClientYav()) {}

bool TVarloYav::Connecter() {
    return Connecter(CodeCollaborateurCourant(), MotDePasseCollaborateurYav(), YavClientSQLServeur,
                     YavClientSqlBase);
}

int TVarloYav::TransfertDocumentEnGed(qint64 DocID, qint64 ArbogedID, const QDate& DateDoc,
                                      const QString& Nom, const QString& CheminDocument) {
    // Checked for both routes, so neither the base class nor the portal receives a negative
    // identifier or an invalid date.
    if (DocID < 0 || ArbogedID < 0 || !DateDoc.isValid())
        return -1;
    if (!ModeAccesClientYav())
        return TVarloYavBase::TransfertDocumentEnGed(DocID, ArbogedID, DateDoc, Nom, CheminDocument);
    // The portal route sends no file path, so a call that gives one is refused with -1.
    if (!CheminDocument.isEmpty())
        return -1;
    const std::unique_ptr<TWebPostService> service = servicePortail();
    service->SetAction(actionDocument(DocID, "transfereGed"));
    // Midnight is taken in UTC, so the number does not shift with the workstation's time zone. One
    // day after the epoch gives 86400000, sent as "/Date(86400000)/".
    const qint64 ms = qAbs(QDateTime(DateDoc, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    nlohmann::ordered_json corps = nlohmann::ordered_json::object();
    corps["idArboged"] = ArbogedID;
    corps["dateEcriture"] = "/Date(" + std::to_string(ms) + ")/";
    corps["nomDocument"] = Nom.toStdString();
    service->SetBody(QString::fromStdString(corps.dump()));
    service->SetMethode(TMethode::POST);
    executerPortail(*service);
    bool ok = false;
    // The reply is expected to be a bare number: "17" with spaces around it gives 17, while other
    // text or an empty reply gives -1.
    const int id = service->PostResult().trimmed().toInt(&ok);
    return ok ? id : -1;
}

QString TVarloYav::ExtraireDocument(qint64 DocID, const QString& CheminDocument) {
    if (!ModeAccesClientYav())
        return TVarloYavBase::ExtraireDocument(DocID, CheminDocument);
    // As in TransfertDocumentEnGed, a path from the caller is not supported through the portal;
    // here the refusal is an empty string.
    if (!CheminDocument.isEmpty())
        return QString();
    const std::unique_ptr<TWebPostService> service = servicePortail();
    service->SetAction(actionDocument(DocID, "fichier"));
    service->SetMethode(TMethode::GET);
    executerPortail(*service);
    // The name after the first "=", without quotes, reduced to a base name: the file stays in the
    // private temporary folder whatever the server sends.
    const QString disposition = service->ContentDisposition();
    const qsizetype egal = disposition.indexOf(u'=');
    QString nom = egal < 0 ? QString() : disposition.mid(egal + 1);
    nom.remove(u'"');
    // Backslashes become slashes first, because QFileInfo does not split on them on every
    // platform: "..\docs\a.pdf" becomes "../docs/a.pdf", then "a.pdf".
    nom = QFileInfo(nom.replace(u'\\', u'/')).fileName().trimmed();
    // "." and ".." survive the reduction to a base name but designate folders, so they are refused
    // like an empty name.
    if (nom.isEmpty() || nom == u"." || nom == u"..")
        throw EGestion(QStringLiteral("Le portail n'a pas donné de nom pour le document %1 !").arg(DocID));
    const QString chemin = QDir(RepertoireTemporairePrive()).filePath(nom);
    QFile f(chemin);
    // A file of the same name from an earlier call is overwritten. QFile buffers its writes, so
    // the explicit flush brings out an error such as a full disk here, while it can still be
    // reported.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(service->PostResultOctets()) < 0 ||
        !f.flush())
        throw EGestion(
            QStringLiteral("Ecriture du fichier \"%1\" impossible : %2").arg(chemin, f.errorString()));
    return chemin;
}

int TVarloYav::NombreDocumentDisponibleACVE(const QString& AdrCodeEnCours) {
    // Zero also means that the login or the choice of dossier failed; the caller cannot tell it
    // from a dossier without documents.
    if (!Connecter() || !DefinirCodeDossier(AdrCodeEnCours, QString()))
        return 0;
    int total = 0;
    // Takes the method that lists the types, so purchases and sales share one loop. With 3 and 2
    // documents for two purchase types and 4 for one sales type, the total is 9.
    const auto compter = [&](void (TVarloYavBase::*types)(TListeTypeDocument&)) {
        TListeTypeDocument liste;
        (this->*types)(liste);
        for (int i = 0; i < liste.Count(); ++i) {
            TListeDocument documents;
            RecupererDocuments(liste.Items(i)->IdId(), false, documents);
            total += documents.Count();
        }
    };
    compter(&TVarloYavBase::RecupererTypesDocumentsAchat);
    compter(&TVarloYavBase::RecupererTypesDocumentsVente);
    return total;
}

// ---- TZuvPaieYavClient

TZuvPaieYavClient& TZuvPaieYavClient::GetInstance() {
    std::unique_ptr<TZuvPaieYavClient>& i = instancePaie();
    // If construction throws, the pointer stays empty and the next call tries again.
    if (!i) {
        const QString fonction = ClassName() + QStringLiteral(".GetInstance()");
        try {
            i = std::make_unique<TZuvPaieYavClient>();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // Wraps the cause with the name of this method, so the log shows where the instance
            // was requested.
            throw EZuvException(fonction, QStringLiteral("Echec d'instanciation de l'objet"), e, false);
        }
    }
    return *i;
}

// References obtained earlier from GetInstance become invalid; the next GetInstance builds a new
// object.
void TZuvPaieYavClient::LibererInstance() {
    instancePaie().reset();
}
// Tests for the instance without creating it, which GetInstance would do.
bool TZuvPaieYavClient::InstanceExiste() {
    return bool(instancePaie());
}

// This accessor and the four after it read the session's current values at each call, so the
// instance keeps no copy when the collaborator or dossier changes.
QString TZuvPaieYavClient::GetUtilisateur() {
    return CodeCollaborateurCourant();
}
QString TZuvPaieYavClient::GetMotDePasse() {
    return MotDePasseCollaborateurYav();
}
QString TZuvPaieYavClient::GetAdresse() {
    return YavClientSQLServeur;
}
QString TZuvPaieYavClient::GetNomBase() {
    return YavClientSqlBase;
}
QString TZuvPaieYavClient::GetCodeDossier() {
    return CodeDossierGed();
}

// ---- TZuvWSVOVUzo

TZuvWSVOVUzo& TZuvWSVOVUzo::GetInstance() {
    // Same creation on first use as the payroll instance, but an exception from the constructor
    // reaches the caller unwrapped.
    std::unique_ptr<TZuvWSVOVUzo>& i = instanceWSVOVUzo();
    if (!i)
        i = std::make_unique<TZuvWSVOVUzo>();
    return *i;
}

void TZuvWSVOVUzo::LiberationInstance() {
    instanceWSVOVUzo().reset();
}

QString TZuvWSVOVUzo::DeposerDocument(const QString& NomEnvoi, TTeleProcedureWSVovUzo TeleProcedure,
                                      const QString& CheminFichier, bool EnvoiReel) {
    // The typed enumeration is turned into the integer the base class expects, so its numeric
    // values must stay in step with that class.
    return TZuvWSVOVUzoBase::DeposerDocument(NomEnvoi, int(TeleProcedure), CheminFichier, EnvoiReel);
}
