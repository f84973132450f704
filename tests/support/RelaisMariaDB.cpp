/*
 * Stands between a test's clients and a MariaDB server on a loopback port, and stops, cuts,
 * freezes or holds the traffic at a chosen statement. One thread polls the sockets and pairs each
 * accepted client with its own connection to the server. Client bytes are split into protocol
 * packets so that statements can be recorded and matched against the armed triggers; server bytes
 * pass as they come. The public methods change the shared state under its mutex, then wake the
 * thread through a pipe when its poll list must be rebuilt.
 */
#include "tests/support/RelaisMariaDB.h"

#include <QtCore/QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace test {

namespace {

// A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
// peer into a false return; without it SIGPIPE would end the test process.
bool ecrireTout(int fd, const char* donnees, qsizetype taille) {
    while (taille > 0) {
        const ssize_t n = ::send(fd, donnees, size_t(taille), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        donnees += n;
        taille -= n;
    }
    return true;
}

int ecouter(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("relais : socket");
    // The same port is bound again right after a cut or a stop. Without this option, connections
    // just closed and still in TIME_WAIT could make the bind fail.
    const int oui = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        throw std::runtime_error("relais : port occupé");
    }
    return fd;
}

// One client and its own connection to the server, closed together. The descriptors are plain
// integers that the structure does not close, so whoever removes an entry closes both first.
struct TConnexion {
    int client = -1, serveur = -1;
    QByteArray tampon;  // what the client sent, not yet relayed
    QByteArray retenu;  // a statement held before the server by a freeze
    bool tenue = false; // its held statement stops this connection alone (RetenirALaRequete)
};

} // namespace

// State shared by the relay's thread and the public methods. What changes once the thread runs is
// read and written under `sc`; the host and the ports are fixed before it starts.
struct TRelaisMariaDB::TEtat {
    QString hote;
    int portServeur = 0;
    int port = 0;
    mutable std::mutex sc;
    int ecoute = -1;
    std::vector<TConnexion> connexions;
    QStringList requetes;
    // What stops or freezes the server: the N-th statement from when it was armed, or the first
    // one holding a text; Apres: once that statement reached the server.
    struct TDeclencheur {
        int compte = 0;
        QString texte;
        bool apres = false;
        void armer(int N, const QString& Texte, bool Apres) {
            compte = N;
            texte = Texte;
            apres = Apres;
        }
        // Whether Requete sets it off (it is then disarmed). With a text, the N-th statement holding
        // it (N 0 or 1: the first).
        bool declenche(const QString& Requete) {
            if (!texte.isEmpty() && Requete.contains(texte) && compte > 1) {
                --compte;
                return false;
            }
            // Without a text the count alone decides: armed with 3, it goes 2, 1, 0 and the third
            // statement fires. A count of 0 with no text never fires, which is the disarmed state.
            const bool oui = texte.isEmpty() ? compte > 0 && --compte == 0 : Requete.contains(texte);
            // Disarmed, but `apres` is kept: relayerClient reads it after this call to choose
            // between acting before or after the statement.
            if (oui)
                armer(0, QString(), apres);
            return oui;
        }
    };
    TDeclencheur arret, gel, retenue;
    // The stop armed cuts the connections once, the server back at once (CouperALaRequete).
    bool reprendre = false;
    int coupures = 0;
    bool arrete = false;
    bool gele = false;
    bool fin = false;
    int reveil[2] = {-1, -1};
    std::thread fil;

    // The thread sleeps in poll without a timeout, so a change made by another thread would go
    // unnoticed until some socket moved. One byte in the pipe makes it rebuild its list.
    void reveiller() {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(reveil[1], &c, 1);
    }
    // Under the lock: every connection cut, the port closed.
    void arreterMaintenant() {
        for (TConnexion& c : connexions) {
            ::close(c.client);
            ::close(c.serveur);
        }
        connexions.clear();
        if (ecoute >= 0)
            ::close(ecoute);
        ecoute = -1;
        arrete = true;
        // A stop also disarms the triggers and ends a freeze, so nothing armed earlier fires on
        // the connections made after a restart.
        arret.armer(0, QString(), false);
        gele = false;
        gel.armer(0, QString(), true);
        retenue.armer(0, QString(), false);
    }
    // Under the lock: the stop armed comes; the server back at once when it was a cut.
    void arreterSurDeclencheur() {
        // The flag is consumed here, so a cut happens once and a later stop leaves the port closed
        // unless a cut is armed again.
        const bool cut = std::exchange(reprendre, false);
        arreterMaintenant();
        if (!cut)
            return;
        ++coupures;
        ecoute = ecouter(port);
        arrete = false;
    }
    int connecterServeur() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(portServeur));
        // inet_pton resolves no names: the host must be a numeric IPv4 address, or empty for the
        // local machine. A name such as "localhost" gives -1, and the client waiting for this
        // connection is closed.
        const QByteArray h = (hote.isEmpty() ? QStringLiteral("127.0.0.1") : hote).toLatin1();
        if (::inet_pton(AF_INET, h.constData(), &a.sin_addr) != 1 ||
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        const int oui = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &oui, sizeof oui);
        return fd;
    }
    // Under the lock: the whole packets the client sent go to the server, statements counted; false
    // when the server was stopped on one of them.
    bool relayerClient(TConnexion& c) {
        while (!gele && !c.tenue && c.tampon.size() >= 4) {
            const auto* o = reinterpret_cast<const unsigned char*>(c.tampon.constData());
            // The header is a three-byte length, low byte first, then a sequence number. For
            // "SELECT 1" the length is 9, the command byte and eight characters, so the whole
            // packet takes 13 bytes and the text starts at offset 5.
            const qsizetype longueur = qsizetype(o[0]) | (qsizetype(o[1]) << 8) | (qsizetype(o[2]) << 16);
            // An incomplete packet stays in the buffer until the next read brings the rest.
            if (c.tampon.size() < 4 + longueur)
                return true;
            const QByteArray paquet = c.tampon.left(4 + longueur);
            c.tampon.remove(0, 4 + longueur);
            // Sequence number 0 with command 3 marks a text query. Login packets and other
            // commands are relayed without being recorded or counted.
            const bool requete = o[3] == 0 && longueur >= 1 && o[4] == 0x03;
            bool arreter = false, geler = false;
            if (requete) {
                const QString texte = QString::fromUtf8(paquet.mid(5));
                requetes << texte;
                arreter = arret.declenche(texte);
                geler = gel.declenche(texte);
                if (retenue.declenche(texte)) {
                    c.tenue = true;
                    c.retenu = paquet;
                    return true;
                }
            }
            if (geler) {
                gele = true;
                if (!gel.apres) {
                    c.retenu = paquet;
                    return true;
                }
                // The server receives the statement and may run it, but its reply stays unread in
                // the socket, since the loop reads nothing while frozen.
                ecrireTout(c.serveur, paquet.constData(), paquet.size());
                return true;
            }
            if (arreter && !arret.apres) {
                // The packet is dropped, so the server never sees this statement. The stop empties
                // `connexions`, which leaves `c` dangling: the function must return at once, and
                // false tells the caller to stop using its reference too.
                arreterSurDeclencheur();
                return false;
            }
            if (!ecrireTout(c.serveur, paquet.constData(), paquet.size()))
                return true; // the server side is gone: the loop closes the pair
            if (arreter) {
                // Let the server take it before the cut.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                arreterSurDeclencheur();
                return false;
            }
        }
        return true;
    }
    void boucle() {
        std::vector<pollfd> fds;
        // Kept index for index with `fds`: the pipe and the listening socket get a placeholder
        // entry. A held client is entered as descriptor -1, which poll ignores, so the positions
        // still match.
        std::vector<std::pair<size_t, bool>> cibles; // connection, client side
        for (;;) {
            fds.clear();
            cibles.clear();
            // Index 0 is the pipe, so 0 here means that the port is not watched in this round.
            size_t indiceEcoute = 0;
            {
                // The lock covers the building of the list and is released before poll; otherwise
                // the public methods would block for as long as the thread sleeps.
                std::lock_guard verrou(sc);
                if (fin)
                    return;
                fds.push_back({reveil[0], POLLIN, 0});
                cibles.push_back({0, false});
                // Frozen: nothing moves, a new connection waits in the queue of the port.
                if (gele) {
                } else if (ecoute >= 0) {
                    indiceEcoute = fds.size();
                    fds.push_back({ecoute, POLLIN, 0});
                    cibles.push_back({0, false});
                }
                for (size_t i = 0; i < connexions.size() && !gele; ++i) {
                    // A connection whose statement is held reads nothing more of its client.
                    fds.push_back({connexions[i].tenue ? -1 : connexions[i].client, POLLIN, 0});
                    cibles.push_back({i, true});
                    fds.push_back({connexions[i].serveur, POLLIN, 0});
                    cibles.push_back({i, false});
                }
            }
            if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0 && errno != EINTR)
                return;
            std::lock_guard verrou(sc);
            if (fin)
                return;
            if (fds[0].revents) {
                char c[64];
                [[maybe_unused]] const ssize_t n = ::read(reveil[0], c, sizeof c);
            }
            // The connections changed under a stop or a restart: the next round sees them.
            const size_t nbConnexions = connexions.size();
            std::vector<bool> fermer(nbConnexions, false);
            bool coupe = false;
            for (size_t k = 1; k < fds.size() && !coupe && !gele; ++k) {
                if (!fds[k].revents)
                    continue;
                if (k == indiceEcoute) {
                    if (fds[k].fd != ecoute)
                        continue; // stopped meanwhile
                    const int client = ::accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client < 0)
                        continue;
                    const int serveur = connecterServeur();
                    if (serveur < 0) {
                        ::close(client);
                        continue;
                    }
                    const int oui = 1;
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &oui, sizeof oui);
                    connexions.push_back({client, serveur, {}, {}});
                    continue;
                }
                const auto [i, cote] = cibles[k];
                // The list was built before poll, and a stop from another thread may have emptied
                // `connexions` since. `nbConnexions` is then 0 and the old indices are skipped. It
                // also excludes clients accepted in this round, which are not polled yet.
                if (i >= nbConnexions || i >= connexions.size() || fermer[i])
                    continue;
                TConnexion& c = connexions[i];
                char tampon[65536];
                const ssize_t n = ::recv(cote ? c.client : c.serveur, tampon, sizeof tampon, 0);
                if (n <= 0) {
                    fermer[i] = true;
                    continue;
                }
                if (cote) {
                    c.tampon.append(tampon, n);
                    if (!relayerClient(c))
                        coupe = true;
                } else if (!ecrireTout(c.client, tampon, n)) {
                    fermer[i] = true;
                }
            }
            // After a cut the connections are already closed and the vector emptied, so the
            // indices in `fermer` no longer match anything.
            if (coupe)
                continue;
            // From the last to the first, so that an erase does not shift the entries still to be
            // visited.
            for (size_t i = nbConnexions; i-- > 0;)
                if (fermer[i]) {
                    ::close(connexions[i].client);
                    ::close(connexions[i].serveur);
                    connexions.erase(connexions.begin() + qsizetype(i));
                }
        }
    }
};

namespace {

// The relays of the process: a copy of it (fork: another workstation of a test) has none of their
// threads, and keeps none of their sockets, so that a connection the relay closes here is closed
// for its client too, whatever the copy does.
// (never destroyed: a relay kept in a static may end after them)
std::mutex& mutexRelais() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<TRelaisMariaDB::TEtat*>& relaisVivants() {
    static auto* r = new std::vector<TRelaisMariaDB::TEtat*>;
    return *r;
}

} // namespace

void TRelaisMariaDB::copieSansSockets() {
    static std::once_flag inscrit;
    // Fork handlers cannot be removed, and a second registration would lock the same mutexes twice
    // before a fork and block it, hence a single one for all relays.
    std::call_once(inscrit, [] {
        pthread_atfork(
            [] {
                // The locks are taken before the fork so that the copy does not inherit a
                // half-changed vector, or a mutex owned by a thread it does not have. The order is
                // the registry, then each relay; no other code here holds a relay's lock while
                // taking the registry's.
                mutexRelais().lock();
                for (TEtat* e : relaisVivants())
                    e->sc.lock();
            },
            [] {
                for (TEtat* e : relaisVivants())
                    e->sc.unlock();
                mutexRelais().unlock();
            },
            [] {
                for (TEtat* e : relaisVivants()) {
                    for (TConnexion& c : e->connexions) {
                        ::close(c.client);
                        ::close(c.serveur);
                    }
                    e->connexions.clear();
                    if (e->ecoute >= 0)
                        ::close(e->ecoute);
                    e->ecoute = -1;
                    e->fin = true;
                    e->sc.unlock();
                }
                mutexRelais().unlock();
            });
    });
}

TRelaisMariaDB::TRelaisMariaDB(const QString& Hote, int Port) : e_(std::make_unique<TEtat>()) {
    copieSansSockets();
    {
        std::lock_guard verrou(mutexRelais());
        relaisVivants().push_back(e_.get());
    }
    e_->hote = Hote;
    e_->portServeur = Port;
    if (::pipe2(e_->reveil, O_CLOEXEC) != 0)
        throw std::runtime_error("relais : pipe");
    // Port 0 lets the system choose a free one. getsockname then reads it, and restarts use that
    // same number so that the address given to clients stays valid.
    e_->ecoute = ecouter(0);
    sockaddr_in a{};
    socklen_t l = sizeof a;
    ::getsockname(e_->ecoute, reinterpret_cast<sockaddr*>(&a), &l);
    e_->port = ntohs(a.sin_port);
    e_->fil = std::thread([this] { e_->boucle(); });
}

TRelaisMariaDB::~TRelaisMariaDB() {
    {
        // Out of the registry first, so that a fork during the destruction does not touch this
        // relay's state.
        std::lock_guard verrou(mutexRelais());
        std::erase(relaisVivants(), e_.get());
    }
    {
        std::lock_guard verrou(e_->sc);
        e_->fin = true;
        e_->reveiller();
    }
    // Joined without the lock: the thread needs it to read `fin` and leave its loop.
    e_->fil.join();
    std::lock_guard verrou(e_->sc);
    e_->arreterMaintenant();
    ::close(e_->reveil[0]);
    ::close(e_->reveil[1]);
}

int TRelaisMariaDB::Port() const {
    // No lock: the port is set before the thread starts and does not change afterwards.
    return e_->port;
}

QString TRelaisMariaDB::Adresse() const {
    return QStringLiteral("127.0.0.1:%1").arg(e_->port);
}

QStringList TRelaisMariaDB::Requetes() const {
    std::lock_guard verrou(e_->sc);
    return e_->requetes;
}

void TRelaisMariaDB::OublierRequetes() {
    std::lock_guard verrou(e_->sc);
    e_->requetes.clear();
}

void TRelaisMariaDB::Arreter() {
    std::lock_guard verrou(e_->sc);
    e_->arreterMaintenant();
    e_->reveiller();
}

void TRelaisMariaDB::ArreterALaRequete(int N, bool Apres) {
    std::lock_guard verrou(e_->sc);
    e_->arret.armer(N, QString(), Apres);
    e_->reprendre = false;
}

void TRelaisMariaDB::ArreterALaRequete(const QString& Texte, bool Apres) {
    std::lock_guard verrou(e_->sc);
    e_->arret.armer(0, Texte, Apres);
    e_->reprendre = false;
}

void TRelaisMariaDB::CouperALaRequete(int N, bool Apres) {
    std::lock_guard verrou(e_->sc);
    e_->arret.armer(N, QString(), Apres);
    // With N at 0 the trigger is disarmed, so no cut is left pending either.
    e_->reprendre = N > 0;
}

int TRelaisMariaDB::Coupures() const {
    std::lock_guard verrou(e_->sc);
    return e_->coupures;
}

void TRelaisMariaDB::GelerALaRequete(int N, bool Apres) {
    std::lock_guard verrou(e_->sc);
    e_->gel.armer(N, QString(), Apres);
}

void TRelaisMariaDB::GelerALaRequete(const QString& Texte, bool Apres) {
    std::lock_guard verrou(e_->sc);
    e_->gel.armer(0, Texte, Apres);
}

void TRelaisMariaDB::Geler() {
    std::lock_guard verrou(e_->sc);
    e_->gele = true;
    e_->reveiller();
}

void TRelaisMariaDB::Degeler() {
    std::lock_guard verrou(e_->sc);
    if (!e_->gele)
        return;
    // Cleared before the relaying below, because relayerClient moves nothing while frozen. A
    // buffered statement may set off a newly armed freeze, and the loop then ends with the rest
    // still waiting.
    e_->gele = false;
    // What was held goes on: the statement held before the server, then what the clients sent
    // since.
    for (size_t i = 0; i < e_->connexions.size() && !e_->gele;) {
        TConnexion& c = e_->connexions[i];
        if (!c.retenu.isEmpty()) {
            // Sent straight to the server: relayerClient has already recorded and counted this
            // statement, and passing it again would count it twice.
            ecrireTout(c.serveur, c.retenu.constData(), c.retenu.size());
            c.retenu.clear();
        }
        if (!e_->relayerClient(c))
            break; // stopped: the connections are gone
        ++i;
    }
    e_->reveiller();
}

void TRelaisMariaDB::RetenirALaRequete(const QString& Texte, int Occurrence) {
    std::lock_guard verrou(e_->sc);
    // Only statements holding the text count: with Occurrence at 2, the first one lowers the count
    // to 1 and passes, the second is held.
    e_->retenue.armer(Occurrence, Texte, false);
}

bool TRelaisMariaDB::Retenue() const {
    std::lock_guard verrou(e_->sc);
    for (const TConnexion& c : e_->connexions)
        if (c.tenue)
            return true;
    return false;
}

void TRelaisMariaDB::Relacher() {
    std::lock_guard verrou(e_->sc);
    for (size_t i = 0; i < e_->connexions.size(); ++i) {
        TConnexion& c = e_->connexions[i];
        if (!c.tenue)
            continue;
        // Cleared first, since relayerClient skips a held connection. What the client sent after
        // the held statement then follows it in order, and may be held again.
        c.tenue = false;
        ecrireTout(c.serveur, c.retenu.constData(), c.retenu.size());
        c.retenu.clear();
        if (!e_->relayerClient(c))
            break; // stopped: the connections are gone
    }
    e_->reveiller();
}

bool TRelaisMariaDB::Gele() const {
    std::lock_guard verrou(e_->sc);
    return e_->gele;
}

void TRelaisMariaDB::Redemarrer() {
    std::lock_guard verrou(e_->sc);
    if (e_->gele)
        e_->arreterMaintenant();
    if (!e_->arrete)
        return;
    // Throws when the port cannot be bound again; `arrete` then stays true, and the call can be
    // repeated.
    e_->ecoute = ecouter(e_->port);
    e_->arrete = false;
    e_->reveiller();
}

bool TRelaisMariaDB::Arrete() const {
    std::lock_guard verrou(e_->sc);
    return e_->arrete;
}

} // namespace test
