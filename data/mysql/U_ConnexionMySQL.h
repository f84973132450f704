// One client connection to a MySQL/MariaDB server, on MariaDB Connector/C: what the MySQL engine
// runs its statements on, and what the environment uses to reach a server without an engine.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <mutex>

struct st_mysql;
struct st_mysql_res;
class TUniteMySQL;

// Texts to and from the client library, in UTF-8 (the connections' character set); a null
// pointer reads as an empty text.
inline QByteArray TexteVersMySQL(const QString& s) {
    return s.toUtf8();
}
inline QString TexteDepuisMySQL(const char* p) {
    return p ? QString::fromUtf8(p) : QString();
}

// One client connection to a server and its settings. Engines that share a connection share its
// lock (`VerrouConnexionMySQL`). A connection the server closed while it was idle is reopened
// before the next statement.
class TConnexionMySQL {
public:
    TConnexionMySQL();
    ~TConnexionMySQL();
    TConnexionMySQL(const TConnexionMySQL&) = delete;
    TConnexionMySQL& operator=(const TConnexionMySQL&) = delete;

    QString Host, UserName, Password, DatabaseName;
    int Port = 3306; // 0 means 3306

    bool Connected() const { return mysql_ != nullptr; }
    // The bounds of the next connections, each at most this many seconds (0: the settings'). With
    // such a cap, a server found silent (a statement or a connection that ran to its bound) is not
    // waited for again for 30 s: a new connection meanwhile fails at once, the silence named.
    unsigned PlafondDelais = 0;
    // When the server was last found silent (ms since the epoch; 0: not so far).
    qint64 SilenceServeur = 0;
    // Raises `TZuvDALException` with the server's message when the connection fails.
    void Connecter();
    void Deconnecter() noexcept;
    // The open connection (connects when needed; reopens one the server closed while idle).
    st_mysql* Handle();
    // The connection as it is (while a result is being read: no check, no reconnection).
    st_mysql* Brut() const { return mysql_; }
    // Runs a statement on the connection; its result, if any, is read and dropped. Returns the
    // count of rows affected (rows returned for a query). Server errors raise `TZuvDALException`.
    quint64 Executer(const QByteArray& sql);
    // Runs a query and returns its result, streamed from the server (`flux`) or read whole; the
    // caller frees it. nullptr for a statement without result. Server errors raise.
    st_mysql_res* Interroger(const QByteArray& sql, bool flux);
    // Runs envoyer, which sends sql on the connection and reads its answers (a batch's one after
    // the other), as Executer runs its statement: a wait on a lock another session holds is said
    // in the error log once it passes a few seconds, naming the table.
    void EnvoyerSurveille(const QByteArray& sql, const std::function<void()>& envoyer);
    // mysql_insert_id of the last statement run by Executer.
    qint64 DernierId = 0;
    // Text of a value inside a single-quoted literal, escaped by the connector.
    QString Echapper(const QString& valeur);
    // Last server error as a `TZuvDALException` (the server's message unchanged). A value the
    // column refuses (too long, out of range, not of its type) names the statement too, after the
    // server's message, when it is given.
    [[noreturn]] void Erreur(const QByteArray& ordre = QByteArray());
    // Number of reconnections made after the server had closed the connection.
    int NbReconnexions() const { return reconnexions_; }
    // Number of connections made so far: a server session (and its transaction) lasts while it
    // does not change.
    int NbConnexions() const { return connexions_; }
    // Not 0 while a transaction is open on the session of that number: a session lost meanwhile
    // is not reopened (the server rolled the transaction back), the statement raises instead.
    int SessionTransaction = 0;
    // Named locks of the server (GET_LOCK) held on the session: while one is, the session is the
    // holder's and is never replaced. A statement that finds it lost raises instead of running on a
    // new session (the work done under the lock is to be started again), until every lock taken on
    // it was given back.
    void NoterVerrouSession(int Session);
    void RendreVerrouSession(int Session) noexcept;
    bool VerrousSession() const { return verrousSession_ > 0; }
    // What the user is told of a session lost during a statement: the transaction or the lock's
    // work not saved when the session was bound, and what to do.
    QString TexteSessionPerdue() const;

    // A unit of work open on the connection (TUniteMySQL): the transactions begun on it are then
    // savepoints of the unit's transaction.
    bool UniteActive() const { return unite_ != nullptr; }
    // A name for the next savepoint.
    QByteArray NouveauPointSauvegarde();
    // The number of the unit's current transaction: a statement that commits by itself ends one
    // and the unit goes on in the next, without the savepoints of the one that ended.
    int GenerationUnite() const;
    // SessionTransaction once a block's own transaction has ended: the unit's session while one is
    // open, else 0.
    void FinTransactionBloc();
    // Runs statements that the server commits before running (a change of structure): inside a
    // unit, what it did so far is committed first, the unit told before (its
    // AvantValidationImplicite) and going on in a new transaction after. Elsewhere just runs them.
    void ExecuterValidantImplicitement(const std::function<void()>& executer);

private:
    friend class TUniteMySQL;
    bool Perdue(); // the server closed an idle connection
    quint64 executer(const QByteArray& sql);
    st_mysql_res* interroger(const QByteArray& sql, bool flux);
    // A lost connection, at the bound of Secondes since the exchange began: the server is silent.
    void noterSilence(qint64 Debut, unsigned Secondes);
    st_mysql* mysql_ = nullptr;
    qint64 debutOrdre_ = 0; // when the statement under way was sent (ms since the epoch)
    int reconnexions_ = 0;
    int connexions_ = 0;
    TUniteMySQL* unite_ = nullptr;
    int pointsSauvegarde_ = 0;
    int verrousSession_ = 0; // named locks held on the session...
    int sessionVerrous_ = 0; // ...of that number
    // Raises when the session is bound (a transaction or a named lock on it) and was lost.
    void exigerSessionLiee();
};

// The bounds of every exchange with a server, in seconds: opening a connection (its handshake
// included), each wait for the server's answer, each wait for the server to take what is sent. A
// server that stops answering without closing the connection ends the statement as a lost
// connection once its bound is reached. Read at each connection from the user's settings (HKCU
// "Software\TILGO-DREMU\Global\ServeursSQL", values "DelaiConnexion", "DelaiLecture",
// "DelaiEcriture", whole seconds from 1 to 86400); a value missing or out of range takes its
// default: 30 s, 600 s, 60 s (the answer's wait is above the longest statement of the system, the
// upgrades' schema changes included).
struct TDelaisServeur {
    unsigned Connexion = 30, Lecture = 600, Ecriture = 60;
};
TDelaisServeur DelaisServeur();
// Gives a client connection, before it connects, these bounds (each at most Plafond seconds when
// Plafond is not 0: a quick check of a server), and waits that a stop asked by a signal breaks
// (the connection being made and its handshake included).
void AppliquerDelaisServeur(st_mysql* Connexion, unsigned Plafond = 0);
// A real connection attempt to a MySQL/MariaDB server ("host[:port]", "[v6]:port" or a socket
// path), within 5 s. True when it succeeds; otherwise Erreur gets the client library's message.
// Version gets the server's version text. With Tls, only an encrypted connection to a server whose
// certificate is verified is accepted.
bool EssayerConnexionMySQL(const QString& adresse, const QString& utilisateur, const QString& motDePasse,
                           bool tls, QString& erreur, QString* version = nullptr);

// One unit of work on a schema of a server: a transaction on one connection that every MySQL
// engine of this process working on the same schema, server and account joins while the unit is
// open (`ConnexionUniteOuverte`): their statements run in it, and the transactions they begin are
// savepoints of it. Valider commits it; a unit left without Valider is rolled back, and a process
// that dies leaves none of it (the server rolls the session's transaction back). A statement that
// the server commits by itself (a change of structure) commits what the unit did so far: the unit
// calls AvantValidationImplicite first, then goes on in a new transaction.
class TUniteMySQL {
public:
    // START TRANSACTION on the connection (connected when needed); raises what the server answers.
    explicit TUniteMySQL(std::shared_ptr<TConnexionMySQL> connexion);
    ~TUniteMySQL(); // rolls back what was not committed; never raises
    TUniteMySQL(const TUniteMySQL&) = delete;
    TUniteMySQL& operator=(const TUniteMySQL&) = delete;

    // COMMIT; raises when the server refuses it or the session of the unit has ended (everything
    // was then rolled back). The unit is closed either way.
    void Valider();
    TConnexionMySQL& Connexion() { return *connexion_; }
    std::function<void()> AvantValidationImplicite;
    int Generation() const { return generation_; }

private:
    friend class TConnexionMySQL;
    void fermer() noexcept;
    void reprendre() noexcept; // a new transaction after a statement that committed by itself
    std::shared_ptr<TConnexionMySQL> connexion_;
    int session_ = 0;
    int generation_ = 0;
    bool ouverte_ = false;
};

// The connection of the unit open on this schema of this server for this account (names compared
// without regard to case, port 0 meaning 3306); nullptr when none is.
std::shared_ptr<TConnexionMySQL> ConnexionUniteOuverte(const QString& hote, int port,
                                                       const QString& utilisateur, const QString& schema);
// Whether a unit is open anywhere in the process (a check without lock before the one above).
bool UnitesMySQLOuvertes();
// Whether the server commits the transaction before running the statement (ALTER, CREATE, DROP,
// RENAME, TRUNCATE... but not on a temporary table).
bool ValideImplicitement(const QString& sql);

// The error of a statement whose transaction's session ended: the server rolled it back.
[[noreturn]] void ErreurTransactionInterrompue();
// The error of a statement whose session held a named lock and ended: the lock went with it, and
// the work done under it is not to be finished on another session.
[[noreturn]] void ErreurVerrouSessionPerdu();

// The session mode a connection keeps: the server's, without the modes that would refuse the
// layer's statements (double-quoted literals, backslash escapes, zero dates), and strict on every
// table (STRICT_ALL_TABLES): a text too long for its column or a number out of its type's range is
// refused, as the Jet store refuses it, never cut. Only names (letters and "_") can come back, so
// the text can be written into a literal as it is.
QString ModeSQLCompatible(const QString& mode);

// The lock of a connection (process-wide dictionary from connection to lock; the entry goes with
// the connection).
std::recursive_mutex& VerrouConnexionMySQL(const TConnexionMySQL* connexion);
