// The narrow access to a base's engine, for every caller that does not hold the engine interface
// (U_ZuvDAL.h): the layers above the data layer, and the data root's routines that reach what
// one engine alone offers (ready-made components, query routines, the server catalogue). Each call
// does what the engine's own member of the same name does, or what one engine alone offers (the
// Jet store's file, a MySQL server's catalogue and unit of work, the remote data service's dossier
// files), so that no such caller includes an engine's header and a change of an engine rebuilds
// none of them; a call is here only while such a caller uses it. What every engine answers is in
// U_AccesMoteur.cpp, through the engine interface; what one engine alone offers is in that
// engine's room.
#pragma once
#include "data/U_ZuvDataBase.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>

class TLigneLue;
class TUniteMySQL;
class TZuvDAL;
class TZuvDataSet;

namespace AccesMoteur {

// ---- What the engine is and does

TTypeMoteurZuv Classe(const TZuvDAL& moteur);
// Whether there is an engine and its class is of the genre.
bool EstDuGenre(const TZuvDAL* moteur, TGenreMoteur genre);
// Whether there is an engine and its base speaks MySQL's dialect: the MySQL engine's, the remote
// data service's on a MySQL base (with `connecte`, only while it is connected).
bool DialecteMySQL(const TZuvDAL* moteur, bool connecte = false);
// Whether there is an engine and a transactional block is open on it.
bool BlocTransactionnelActif(const TZuvDAL* moteur);
// Whether the engine holds back the statements of the block open on it, to send them at its end
// (a plain block of MySQL, any block of the remote data service); false without engine, without
// block, on an engine of a base file, which runs each statement as it comes, or inside an
// immediate block of MySQL, whose statements run in its transaction as they come.
bool BlocEnAttente(const TZuvDAL* moteur);
void SetGestionCaractereEchappement(TZuvDAL& moteur, bool gerer);

// ---- Statements

int Executer(TZuvDAL& moteur, const QString& requete);
int Executer(TZuvDAL& moteur, const QString& requete, QStringList& liste);
void ExecuterSQL(TZuvDAL& moteur, TZuvDataSet* dataSet, const QString& requete, bool creerChampsPersistants,
                 bool forcerAdapterRequete, bool forcerSynchrone, bool forcerEnvoi);
void ExecuterSQLCompte(TZuvDAL& moteur, const QString& requete, const std::function<void(int)>& surLignes);
void EnvoyerRequete(TZuvDAL& moteur, const QString& requete);
bool ExecuterSQLParametre(TZuvDAL& moteur, const QString& requete, const QVariantList& parametres);
// A statement already in the server's dialect, only the engine's final escaping applied (the
// MySQL engine and the remote data service; another engine refuses it as not supported).
void EnvoyerRequeteSansAdaptation(TZuvDAL& moteur, const QString& requete);
void ParcourirRequete(TZuvDAL& moteur, const QString& requete,
                      const std::function<void(const TLigneLue&)>& surLigne);
void ObtenirListeTables(TZuvDAL& moteur, QStringList& liste);
bool TableExiste(TZuvDAL& moteur, const QString& table);
bool BaseDeDonneesExiste(TZuvDAL& moteur, const QString& nomBase);
void Rafraichir(TZuvDAL& moteur);
// A Jet-dialect statement rewritten as the MySQL engine rewrites a caller's text.
void TraduireJetEnMySQL(QString& requete);

// A grouped reading of an engine (TZuvDAL::DebutLectureGroupee) for the length of the guard.
class TLectureGroupee {
public:
    explicit TLectureGroupee(TZuvDAL& moteur);
    ~TLectureGroupee();
    TLectureGroupee(const TLectureGroupee&) = delete;
    TLectureGroupee& operator=(const TLectureGroupee&) = delete;

private:
    TZuvDAL& moteur_;
};

// ---- Where the engine's base is

void ParametrerCreation(TZuvDAL& moteur, const QString& cheminBase, const QString& mdp,
                        const QString& nomBase, const QString& baseReference, const QString& user);
// The file of a Jet engine (`TZuvMoteurJet::Source`), the schema of a MySQL engine
// (`TZuvMoteurMySQL::NomBaseDeDonnees`): false, `valeur` untouched, for another engine.
bool SourceJet(const TZuvDAL* moteur, QString& valeur);
bool SchemaMySQL(const TZuvDAL* moteur, QString& valeur);
// The settings of a MySQL engine, as its setters take them (the port only when above 0); false,
// nothing set, for another engine.
bool ParametrerServeurMySQL(TZuvDAL* moteur, const QString& schema, const QString& hote, int port);
bool ParametrerCompteMySQL(TZuvDAL* moteur, const QString& utilisateur, const QString& motDePasse);
// All of them, the port as given (0: the server's default port).
bool ParametrerConnexionMySQL(TZuvDAL* moteur, const QString& schema, const QString& hote, int port,
                              const QString& utilisateur, const QString& motDePasse);
// The settings of the remote data service: its address and base name; its address with the query
// it keeps aside (as the portal's address is read from it); the cipher key of its request values.
// False, nothing done, for another engine.
bool ParametrerServiceWeb(TZuvDAL* moteur, const QString& url, const QString& nomBase);
bool AdresseServiceWeb(const TZuvDAL* moteur, QString& adresse);
bool DefinirCleEncryptage(TZuvDAL* moteur, const QString& cle);

// ---- The remote data service (see TZuvMoteurWebService)

// An insert, update or delete of the table posted at once, on its own, whatever block is open
// (TZuvMoteurWebService::EcrireHorsBloc; with apresBloc, inside a block, once the block's
// statements were posted or dropped): true when done so; false, nothing done, for another engine.
bool EcrireHorsBloc(TZuvDAL& moteur, const QString& table, const QString& requete, bool apresBloc);

// The remote data service's dossier files; another engine refuses them as not supported.

QString ObtenirFichiersModifies(TZuvDAL& moteur, const QString& rep, const QStringList& listeHash,
                                const QStringList& listeTailles, const QStringList& extensions,
                                QString& fichNonTrouves);
QString RecevoirFichier(TZuvDAL& moteur, const QString& fichier);
void EnvoyerFichiers(TZuvDAL& moteur, const QString& rep, const QString& fichiersASupprimer,
                     const QString& nomFichier, const QString& contenuFichier);

// ---- A MySQL server behind the engine: questions and statements straight on the engine's
// connection, under its lock, values written as literals escaped by the connector, nothing
// rewritten on the way. Another engine refuses them as not supported.

// The client connection of an engine, kept by a lock's holder without keeping it alive: empty once
// the connection is gone (its engine closed), so that nothing waits on a connection that no longer
// exists.
using TJetonSession = std::weak_ptr<void>;

// Whether the engine holds a client connection to a MySQL server (what the calls below need).
bool ConnexionServeur(const TZuvDAL* moteur);
QString EchapperServeur(TZuvDAL& moteur, const QString& valeur);
// Runs a statement; the count of rows affected (rows returned for a query).
quint64 ExecuterServeur(TZuvDAL& moteur, const QString& sql);
// The rows of a query, values as text (empty for a null).
QList<QStringList> LignesServeur(TZuvDAL& moteur, const QString& sql);
// The table is in the engine's schema (INFORMATION_SCHEMA.TABLES).
bool TableServeurExiste(TZuvDAL& moteur, const QString& table);
// A named lock of the server (GET_LOCK) for the engine's session, waited for at most `attente`
// seconds: true when taken, false when another session held it all that time. The server releases
// it when the session ends (a connection lost, a process killed). `session` gets what
// LibererVerrouServeur needs to release it. With `inactivite` (seconds, 0: unchanged), the session
// is first given that idle time-out on the server (wait_timeout): a holder that falls silent
// without the server seeing its connection die (a machine suspended, a network cut) loses its
// session, and the lock with it, once it has said nothing for that long.
// While the lock is held, the session is its holder's: a statement that finds it lost raises instead
// of opening a new one (the work under the lock is to be started again), until the lock was given
// back. `jeton` (when given) gets the connection the lock lives on, for the calls below that may
// come once the engine is gone.
bool PrendreVerrouServeur(TZuvDAL& moteur, const QString& nom, int attente, int& session, int inactivite = 0,
                          TJetonSession* jeton = nullptr);
// Whether the session the lock was taken on (`session`) is the engine's still and holds it
// (IS_USED_LOCK is this connection): checked inside a transaction before its commit. Raises when the
// session was lost.
bool VerrouServeurTenu(TZuvDAL& moteur, const QString& nom, int session);
// Whether the engine's server was found silent (an exchange that ran to its bound) since its bounds
// were last capped (PlafonnerDelaisServeur); false for another engine.
bool ServeurSilencieux(const TZuvDAL* moteur);
// Whether the engine's client connection is open: false once a lost connection was dropped (the
// next statement would open a new one).
bool SessionServeurOuverte(const TZuvDAL* moteur);
// The bounds of the engine's exchanges with its server (DelaisServeur), each at most `plafond`
// seconds (0: the settings' bounds), from its next connection on; an open connection idle outside
// a transaction is closed so that the next statement opens one under them. Under such a cap, a
// server found silent (an exchange that ran to its bound) is not waited for again for 30 s: a new
// connection meanwhile fails at once. Each call forgets a silence found before.
void PlafonnerDelaisServeur(TZuvDAL& moteur, unsigned plafond);
// Releases it while the session that took it lasts, the session's idle time-out put back to the
// server's own (unless `garderInactivite`: other locks of the session still held); a session lost
// meanwhile took the lock with it (no new connection is opened for it). Never raises.
void LibererVerrouServeur(TZuvDAL& moteur, const QString& nom, int session,
                          bool garderInactivite = false) noexcept;
// The same on the connection the lock was taken on, which may be gone (and the lock with it).
void LibererVerrouServeur(const TJetonSession& jeton, const QString& nom, int session,
                          bool garderInactivite = false) noexcept;
// A word to the server on the session a lock was taken on (PrendreVerrouServeur's `session`),
// which starts its idle time-out again: the holder of a lock under a short idle time-out keeps its
// session (and the lock) as long as it lives. False once that session is gone (its locks with it),
// or for another engine; never opens a new session, never raises.
bool EntretenirSessionServeur(const TJetonSession& jeton, int session) noexcept;
// Whether no session of the server holds the named lock (IS_FREE_LOCK).
bool VerrouServeurLibre(TZuvDAL& moteur, const QString& nom);

// A unit of work on the schema of a MySQL engine (see TUniteMySQL): every engine of the process on
// the same schema, server and account joins it while it is open; rolled back unless validated.
class TUniteServeur {
public:
    // The unit on the engine's connection, begun; nullptr for an engine without server connection.
    static std::unique_ptr<TUniteServeur> Ouvrir(TZuvDAL& moteur);
    ~TUniteServeur();
    TUniteServeur(const TUniteServeur&) = delete;
    TUniteServeur& operator=(const TUniteServeur&) = delete;
    void Valider();
    // Told before a statement the server commits by itself commits what the unit did so far.
    void SurValidationImplicite(std::function<void()> avant);

private:
    explicit TUniteServeur(std::unique_ptr<TUniteMySQL> unite);
    std::unique_ptr<TUniteMySQL> unite_;
};

// ---- A MySQL server without an engine

// Whether the schema exists on the server (a connection without schema, INFORMATION_SCHEMA asked
// with the name as an escaped literal); the server's refusal raises TZuvDALException.
bool SchemaServeurExiste(const QString& hote, int port, const QString& utilisateur, const QString& motDePasse,
                         const QString& schema);
// Whether the account connects to the server "host[:port]", "[v6]:port" or "/socket" within
// 5 s (TLS required and the certificate checked with `tls`); the failure's text in `erreur`, the
// server's version in `version` when asked.
bool EssayerConnexionServeur(const QString& adresse, const QString& utilisateur, const QString& motDePasse,
                             bool tls, QString& erreur, QString* version = nullptr);

} // namespace AccesMoteur
