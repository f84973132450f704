// The MariaDB server as a program under test reaches it, through a relay of the test's own on a
// loopback port: the test stops that server (every connection through the relay cut, its port
// refusing new ones: what a client sees of a server killed) and starts it again on the same port,
// at once or exactly when the N-th statement the program sends goes through. The private server
// behind it runs on for every other test program.
//
// It can also freeze the server (what a client sees of a server stopped by SIGSTOP): every
// connection stops moving in both directions, without being closed, and a new connection is left
// waiting for the server's greeting; once thawed, what was held goes on.
//
// The relay reads the client's side of the protocol by its packets: a statement is a COM_QUERY
// packet opening a command (sequence number 0); it keeps their texts in order.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace test {

class TRelaisMariaDB {
public:
    // Relays to the server at Hote:Port; listens on a free loopback port, started.
    TRelaisMariaDB(const QString& Hote, int Port);
    ~TRelaisMariaDB();
    TRelaisMariaDB(const TRelaisMariaDB&) = delete;
    TRelaisMariaDB& operator=(const TRelaisMariaDB&) = delete;

    int Port() const;
    // "127.0.0.1:<port>", as the program's settings name a server.
    QString Adresse() const;

    // The statements relayed since the last Oublier, in order.
    QStringList Requetes() const;
    void OublierRequetes();

    // Stops the server now.
    void Arreter();
    // Stops it when the N-th statement from now (1: the next one) comes, or the first statement
    // holding Texte: that statement never reaches the server (Apres: it reaches it, its answer is
    // lost). 0 or an empty text disarms.
    void ArreterALaRequete(int N, bool Apres = false);
    void ArreterALaRequete(const QString& Texte, bool Apres = false);
    // Cuts every connection when the N-th statement from now comes (Apres: once it reached the
    // server, its answer lost), the server back at once on the same port: a connection cut once.
    // 0 disarms.
    void CouperALaRequete(int N, bool Apres = false);
    // How many such cuts came since the relay started.
    int Coupures() const;
    // Freezes the server when the N-th statement from now (1: the next one) comes (Apres: that
    // statement reaches the server and its answer is held; else the statement is held), or when
    // the first statement holding Texte comes. 0 or an empty text disarms.
    void GelerALaRequete(int N, bool Apres = true);
    void GelerALaRequete(const QString& Texte, bool Apres = true);
    // Holds the Occurrence-th statement from now holding Texte (0 or 1: the first) before the
    // server, on its connection alone: the other connections go on (a workstation whose exchange
    // waits on the network while another one works). An empty text disarms.
    void RetenirALaRequete(const QString& Texte, int Occurrence = 1);
    // A statement is held so.
    bool Retenue() const;
    // The held statement goes to the server, its connection on.
    void Relacher();
    // Freezes the server now (a connection made from now on waits for its greeting).
    void Geler();
    // The server answers again: what was held goes on.
    void Degeler();
    bool Gele() const;
    // Starts it again on the same port (nothing when it runs); a frozen server is stopped first.
    void Redemarrer();
    bool Arrete() const;

    // (its state, known to the process's copies)
    struct TEtat;

private:
    // A copy of the process keeps no socket of the relays (registered once).
    static void copieSansSockets();
    std::unique_ptr<TEtat> e_;
};

} // namespace test
