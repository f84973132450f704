// What goes on the wire between the remote data service engine and its web service: endpoint
// settings and address, the set-up of the HTTP clients, each request's JSON body, the reading of
// each answer and the error texts answers produce. No engine state lives here: the engine keeps
// the settings and the clients and calls these builders and readers.
//
// Bodies are written by a JSON writer with the members in the service's order, so a name or value
// holding a quote, a backslash or a line break stays valid JSON. Database, table, folder and file
// names and SQL texts travel enciphered with CryptageAES and the settings' key.
#pragma once
#include "data/U_ZuvDataBase.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class TWebPostService;
class TZuvDAL;
class TZuvDataSet;

// Error texts of the remote data service.
namespace TexteErreurWS {
inline constexpr char16_t Connexion[] = u"Impossible d'effectuer la connexion au serveur !";
inline constexpr char16_t EnvoiDemande[] = u"Erreur lors de l'envoi d'une demande au serveur !";
inline constexpr char16_t ErreurServeur[] = u"Le serveur à renvoyé une erreur: \r\n\"%s\"";
inline constexpr char16_t TempsNonDisponible[] =
    u"Fonctionnalité non disponible ! La version 1.0.0.11 du service Windows pour Comptabilité Dastel Web "
    u"est "
    u"necessaire.\r\nSi le problème persiste, contactez votre cabinet comptable.";
inline constexpr char16_t TempsErreur[] =
    u"Une erreur est survenue lors de la récupération du temps de traitement du serveur : %s";
inline constexpr char16_t SynchroOuverture[] =
    u"Impossible d'établir la synchronisation des fichiers avec le serveur !";
inline constexpr char16_t SynchroFichier[] = u"Fichier \"%s\" n'a pas pu être synchronisé !";
inline constexpr char16_t CleInvalide[] = u"La clé de chiffrement ne correspond pas à une clé de 128 bits !";
inline constexpr char16_t NonConnectee[] = u"La base de données n'est pas connectée !";
inline constexpr char16_t PlusieursEnregistrements[] = u"La requête a renvoyé plus qu'un enregistrement !";
inline constexpr char16_t Structure[] =
    u"Moteur \"%s\" ne permet pas la modification de structure des tables !";
inline constexpr char16_t MethodeNonGeree[] = u"%s: méthode non gérée !";
inline constexpr char16_t ReponseIllisible[] = u"Réponse du serveur illisible : %s";
} // namespace TexteErreurWS

// The key enciphering the values sent to the service: the environment variable
// OMBRISEL_CLE_SERVICE_WEB when it holds 16 characters, else the product's built-in key.
QString CleEncryptageWSParDefaut();

// Endpoint settings of the engine.
class TParametresServiceWeb {
public:
    TParametresServiceWeb();

    const QString& Url() const { return url_; }
    // Keeps the part from the first "?" on as ParamsUrl and the rest, ending with "/", as Url;
    // an empty text clears Url and leaves ParamsUrl as it was.
    void SetUrl(const QString& valeur);
    QString ParamsUrl;
    const QString& Service() const { return service_; }
    void SetService(const QString& valeur); // "/" added when missing
    const QString& CleEncryptage() const { return cle_; }
    // Raises TZuvDALException (the key unchanged) unless the key has exactly 16 characters.
    void SetCleEncryptage(const QString& valeur);
    QString NomBaseDeDonnees;
    QString BaseDeReference;
    bool EnregistrerRequetesEnCache = false;
    bool NomBaseRenomme = false;

private:
    QString url_;
    QString service_;
    QString cle_;
};

// The address of the service as the HTTP clients use it.
struct TAdresseServiceWeb {
    bool ModeHttps = false;
    QString Serveur;
    int Port = 0; // 0 means 80
    QString Chemin;
    QString ActionWebPost; // prefix of every request's Action
    QString UrlParams;
};
TAdresseServiceWeb AnalyserAdresseServiceWeb(const TParametresServiceWeb& parametres);

// Set-up of one of the engine's HTTP clients: agent, JSON and gzip header, POST, time-out, address.
void ParametrerClientServiceWeb(TWebPostService& client, const TAdresseServiceWeb& adresse, int timeOutMs);

// Request bodies. NomBaseDeDonneesEncrypte is computed once, at the first opening (the engine
// calls CalculerNomBaseEncrypte then); every other value is enciphered when the body is built.
class TCorpsServiceWeb {
public:
    explicit TCorpsServiceWeb(const TParametresServiceWeb& parametres) : p_(parametres) {}

    QString Encrypter(const QString& texte) const;
    void CalculerNomBaseEncrypte();
    const QString& NomBaseDeDonneesEncrypte() const { return nomBaseEncrypte_; }

    QString OuvrirConnexion() const;
    QString Executer(const QString& sql) const;
    QString SelectListe(const QString& sql) const;
    // A table name holding "," (a join) is sent as an empty name.
    QString Select(const QString& sql, const QString& table, bool champs) const;
    QString Existe(const QString& nomBase) const;
    QString Requete(const QString& sql) const;
    // One statement of the queue; champAutoInc (in clear) when the new counter value is awaited.
    QString Transaction(const QString& sql, const QString& table,
                        const QString& champAutoInc = QString()) const;
    // Action name and transaction body of each statement of a block, at most NbMaxBloc.
    static constexpr int NbMaxBloc = 300;
    static QString Bloc(const QList<QPair<QString, QString>>& requetes);
    QString TempsTransmission(const QString& sql) const;
    // Hash and size lists are "path=value" lines; extensions are given without their ";".
    QString SynchroOuverture(const QString& dossier, const QStringList& extensions,
                             const QStringList& listeHash, const QStringList& listeTailles) const;
    QString SynchroRecuperation(const QString& fichier) const;
    // fichier empty: no file is sent (empty "Cf").
    QString SynchroFermeture(const QString& dossier, const QString& suppressions, const QString& fichier,
                             const QString& contenu) const;

private:
    const TParametresServiceWeb& p_;
    QString nomBaseEncrypte_;
};

// Synchronisation values.
QString NomDossierSynchro(const QString& cheminDossier); // last component + "\"
QString NomFichierSansDossier(const QString& chemin);
QString Base64Lignes(const QByteArray& octets); // lines of 76 characters, CR LF between

// ---- Answers
struct TDescripteurChampWS {
    QString Nom; // "Fn"
    bool Requis = false;
    QString Libelle; // "Dl"
    int Taille = 0;  // "Sz"
    QString Type;    // "Dt"
};

struct TJeuResultatWS {
    QStringList Colonnes;
    QList<TDescripteurChampWS> Champs;
    QList<QStringList> Lignes;
};

// Raise TZuvDALException (ReponseIllisible) on a text that is not the expected JSON.
TJeuResultatWS LireJeuResultat(const QString& reponse);
// Each row's strings joined by "£¤".
QStringList LireListeLignes(const QString& reponse);

struct TReponseOuverture {
    QString TypeMoteur; // "typeMoteurStr"
    QString Message;    // "Msg"
    bool BaseMySQL = false;
};
// An empty answer raises TexteErreurWS::Connexion.
TReponseOuverture LireReponseOuverture(const QString& reponse);

// Plain-text integers.
bool LireEntierWS(const QString& reponse, qint64& valeur);
// "Existe": not 0 when the base exists; a text that is not an integer raises.
bool LireReponseExiste(const QString& reponse);

struct TReponseSynchroOuverture {
    QString FichiersNonTrouves; // "Fnt", each element followed by ";"
    QString FichiersARecuperer; // "Far"
};
TReponseSynchroOuverture LireReponseSynchroOuverture(const QString& reponse);
QString LireReponseSynchroRecuperation(const QString& reponse); // "Ct"

// The service lost the connection's state ("ERREUR CACHE", any case).
bool ErreurCacheWS(const QString& reponse);

// Error mapping of a request that the client reported as failed.
[[noreturn]] void LeverErreurExecuter(const QString& reponse); // Executer, Select (liste)
[[noreturn]] void LeverErreurBloc(const QString& reponse);     // BlocTransactionnel, background errors
[[noreturn]] void LeverErreurTempsTransmission(const QString& message, const QString& action);

// ---- Statement kinds, literals, record loads
enum class TNatureRequeteWS { Requete, Insert, Update, Delete };
// SELECT/SHOW: query; INSERT/UPDATE/DELETE; CREATE/ALTER/DROP and other words raise.
TNatureRequeteWS NatureRequeteWS(const QString& sql, const QString& nomMoteur);
QString ActionNature(TNatureRequeteWS nature);

QString ValeurDateHeureWS(bool baseMySQL, double dateHeure, int annee, int mois, int jour);

// The statements of the engine adapted for the base behind the service.
// reecrireMySQL: the Jet-to-MySQL rewrite (off for statements sent without adaptation).
void AdapterRequeteWS(QString& requete, bool baseMySQL, bool reecrireMySQL, bool gestionEchappement);
// A statement the layer generated: trimmed, the generated-SQL adaptation, then AdapterRequeteWS.
void AdapterRequeteGenereeWS(QString& requete, bool baseMySQL, bool gestionEchappement);

// Reads a result set into a dataset (fields from "P" when creerChamps, through base.CreerChamp;
// values through moteur.AttribuerValeurChamp). More than 1024 columns raises ERangeError.
void AlimenterDataSetWS(TZuvDAL& moteur, TZuvDataBase* base, TZuvDataSet& dataSet, const TJeuResultatWS& jeu,
                        bool creerChamps);
// The condition of a single-record load: "CHAMP=literal" joined by " AND ".
QString ConditionChargementWS(TZuvDAL& moteur, TZuvDataSet& dataSet, const QString& champsIndex,
                              const QVariantList& valeurs);
// The answer of a single-record load: false when "C" or "V" is empty, raises on more than one row.
bool ChargerEnregistrementWS(TZuvDAL& moteur, TZuvDataSet& dataSet, const TJeuResultatWS& jeu);
