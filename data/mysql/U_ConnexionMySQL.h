// One client connection to a MySQL/MariaDB server, on MariaDB Connector/C: what the MySQL engine
// runs its statements on, and what the environment uses to reach a server without an engine.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGlobal>
#include <mutex>

struct st_mysql;
struct st_mysql_res;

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
    // mysql_insert_id of the last statement run by Executer.
    qint64 DernierId = 0;
    // Text of a value inside a single-quoted literal, escaped by the connector.
    QString Echapper(const QString& valeur);
    // Last server error as a `TZuvDALException` (the server's message unchanged).
    [[noreturn]] void Erreur();
    // Number of reconnections made after the server had closed the connection.
    int NbReconnexions() const { return reconnexions_; }
    // Number of connections made so far: a server session (and its transaction) lasts while it
    // does not change.
    int NbConnexions() const { return connexions_; }
    // Not 0 while a transaction is open on the session of that number: a session lost meanwhile
    // is not reopened (the server rolled the transaction back), the statement raises instead.
    int SessionTransaction = 0;

private:
    bool Perdue(); // the server closed an idle connection
    st_mysql* mysql_ = nullptr;
    int reconnexions_ = 0;
    int connexions_ = 0;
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
// Plafond is not 0: a quick check of a server).
void AppliquerDelaisServeur(st_mysql* Connexion, unsigned Plafond = 0);

// The error of a statement whose transaction's session ended: the server rolled it back.
[[noreturn]] void ErreurTransactionInterrompue();

// The session mode a connection keeps: the server's, without the modes that would refuse the
// layer's statements (double-quoted literals, backslash escapes, zero dates). Only names
// (letters and "_") can come back, so the text can be written into a literal as it is.
QString ModeSQLCompatible(const QString& mode);

// The lock of a connection (process-wide dictionary from connection to lock; the entry goes with
// the connection).
std::recursive_mutex& VerrouConnexionMySQL(const TConnexionMySQL* connexion);
