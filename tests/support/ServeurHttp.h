// A loopback HTTP/HTTPS server for tests: listens on 127.0.0.1 on a free port, answers each
// request (one per connection, "Connection: close") with what the test's handler returns, and
// records the requests it received. A test certificate authority, made with OpenSSL at run time,
// issues the server certificates of the HTTPS cases.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace test {

using EntetesHttp = QList<QPair<QByteArray, QByteArray>>;

struct RequeteHttp {
    QByteArray methode;
    QByteArray cible; // path and query as sent
    EntetesHttp entetes;
    QByteArray corps;
    // Value of a header (name without regard to case), empty when absent.
    QByteArray entete(const QByteArray& nom) const;
};

struct ReponseHttp {
    int statut = 200;
    QByteArray texteStatut = "OK";
    EntetesHttp entetes;
    QByteArray corps;
    int delaiMs = 0; // wait before answering (slow server); cut short when the server stops
};

// Certificate and private key of a server, in PEM.
struct CertificatServeur {
    QByteArray certificatPem;
    QByteArray clePem;
};

// A certificate authority made for the test (EC key P-256, self-signed).
class AutoriteTest {
public:
    explicit AutoriteTest(const QString& nom = QStringLiteral("Ombrisel AC de test"));
    ~AutoriteTest();
    AutoriteTest(const AutoriteTest&) = delete;
    AutoriteTest& operator=(const AutoriteTest&) = delete;

    QByteArray certificatPem() const;
    // A server certificate for the given names (DNS names, or IP addresses) valid from
    // debutJours to finJours days from now (negative: in the past).
    CertificatServeur emettre(const QStringList& noms, int debutJours = -1, int finJours = 30) const;

private:
    struct Etat;
    std::unique_ptr<Etat> etat_;
};

class ServeurHttp {
public:
    using Gestionnaire = std::function<ReponseHttp(const RequeteHttp&)>;

    // Plain HTTP when certificat is null, else HTTPS with that certificate. Port 0: a free port;
    // a fixed port that cannot be bound raises std::runtime_error.
    explicit ServeurHttp(Gestionnaire gestionnaire, const CertificatServeur* certificat = nullptr,
                         int port = 0);
    ~ServeurHttp();
    ServeurHttp(const ServeurHttp&) = delete;
    ServeurHttp& operator=(const ServeurHttp&) = delete;

    int port() const { return port_; }
    QList<RequeteHttp> requetes() const;
    RequeteHttp derniereRequete() const;

private:
    void accepter();
    void servir(int socket);

    Gestionnaire gestionnaire_;
    int ecoute_ = -1;
    int port_ = 0;
    void* ssl_ = nullptr; // SSL_CTX
    std::atomic<bool> arret_{false};
    std::thread fil_;
    mutable std::mutex verrou_;
    std::vector<std::thread> connexions_;
    QList<RequeteHttp> requetes_;
};

// The bytes compressed as one gzip stream.
QByteArray compresserGzip(const QByteArray& octets);

} // namespace test
