/*
 * Runs a small HTTP or HTTPS server on loopback, with a certificate authority to sign its TLS
 * certificates and a gzip helper. One thread waits for connections and gives each accepted socket
 * a thread of its own, which does the TLS handshake, reads one request, records it, calls the
 * test's handler and writes the answer. One mutex guards the request list and the list of threads;
 * the stop flag is atomic. The handler may run on several threads at once, so what it touches
 * needs its own locking.
 */
#include "tests/support/ServeurHttp.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace test {

QByteArray RequeteHttp::entete(const QByteArray& nom) const {
    for (const auto& [n, v] : entetes)
        if (n.compare(nom, Qt::CaseInsensitive) == 0)
            return v;
    return QByteArray();
}

// ---------------------------------------------------------------------------------------------
// Test certificate authority

namespace {

[[noreturn]] void echecOpenSSL(const char* etape) {
    throw std::runtime_error(std::string("test certificate: ") + etape);
}

// Owns one OpenSSL object and frees it with the function given as template argument, also when
// echecOpenSSL throws midway. p may be filled in after construction; copying is barred because two
// owners would free the same object twice.
template <typename T, void (*Liberer)(T*)> struct Ptr {
    T* p = nullptr;
    explicit Ptr(T* v = nullptr) : p(v) {}
    ~Ptr() {
        if (p)
            Liberer(p);
    }
    Ptr(const Ptr&) = delete;
    Ptr& operator=(const Ptr&) = delete;
};
using PtrCle = Ptr<EVP_PKEY, EVP_PKEY_free>;
using PtrX509 = Ptr<X509, X509_free>;
using PtrBio = Ptr<BIO, BIO_free_all>;

// Builds the extension from OpenSSL's configuration text and appends it (-1: at the end). "hash"
// is computed from the subject's public key and "keyid" is taken from the issuer's key identifier,
// so both must be in place before the call.
void ajouterExtension(X509* x, X509* emetteur, int nid, const char* valeur) {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, emetteur, x, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valeur);
    if (!ext || X509_add_ext(x, ext, -1) != 1)
        echecOpenSSL("extension");
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

// Returns an unsigned certificate owned by the caller, who sets the issuer, adds the extensions
// and signs last, since the signature covers them all. Days count from now: -1 and 30 become
// -86400 and 2592000 seconds, so valid since yesterday and for thirty days more.
X509* nouveauCertificat(EVP_PKEY* cle, const QString& nom, long serie, int debutJours, int finJours) {
    X509* x = X509_new();
    if (!x || X509_set_version(x, 2) != 1 || ASN1_INTEGER_set(X509_get_serialNumber(x), serie) != 1 ||
        !X509_gmtime_adj(X509_getm_notBefore(x), static_cast<long>(debutJours) * 86400L) ||
        !X509_gmtime_adj(X509_getm_notAfter(x), static_cast<long>(finJours) * 86400L) ||
        X509_set_pubkey(x, cle) != 1)
        echecOpenSSL("certificate");
    const QByteArray cn = nom.toUtf8();
    if (X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0) != 1)
        echecOpenSSL("subject");
    return x;
}

QByteArray pemCertificat(X509* x) {
    PtrBio bio(BIO_new(BIO_s_mem()));
    if (!bio.p || PEM_write_bio_X509(bio.p, x) != 1)
        echecOpenSSL("PEM");
    char* donnees = nullptr;
    const long taille = BIO_get_mem_data(bio.p, &donnees);
    return QByteArray(donnees, taille);
}

QByteArray pemCle(EVP_PKEY* cle) {
    PtrBio bio(BIO_new(BIO_s_mem()));
    if (!bio.p || PEM_write_bio_PrivateKey(bio.p, cle, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        echecOpenSSL("PEM key");
    char* donnees = nullptr;
    const long taille = BIO_get_mem_data(bio.p, &donnees);
    return QByteArray(donnees, taille);
}

// Shared by the authorities of the process and incremented before use, so the first serial is 1001
// and two certificates made here do not share one.
std::atomic<long> numeroSerie{1000};

} // namespace

struct AutoriteTest::Etat {
    PtrCle cle;
    PtrX509 certificat;
};

AutoriteTest::AutoriteTest(const QString& nom) : etat_(std::make_unique<Etat>()) {
    etat_->cle.p = EVP_EC_gen("P-256");
    if (!etat_->cle.p)
        echecOpenSSL("key");
    X509* x = nouveauCertificat(etat_->cle.p, nom, ++numeroSerie, -1, 30);
    etat_->certificat.p = x;
    X509_set_issuer_name(x, X509_get_subject_name(x));
    ajouterExtension(x, x, NID_basic_constraints, "critical,CA:TRUE");
    ajouterExtension(x, x, NID_key_usage, "critical,keyCertSign,cRLSign");
    // emettre needs this identifier: the "keyid" of the certificates it issues is taken from it.
    ajouterExtension(x, x, NID_subject_key_identifier, "hash");
    if (X509_sign(x, etat_->cle.p, EVP_sha256()) <= 0)
        echecOpenSSL("sign");
}

AutoriteTest::~AutoriteTest() = default;

QByteArray AutoriteTest::certificatPem() const {
    return pemCertificat(etat_->certificat.p);
}

// Makes a new key for each certificate and signs with the authority's key. The first name also
// becomes the common name.
CertificatServeur AutoriteTest::emettre(const QStringList& noms, int debutJours, int finJours) const {
    PtrCle cle(EVP_EC_gen("P-256"));
    if (!cle.p)
        echecOpenSSL("key");
    PtrX509 x(nouveauCertificat(cle.p, noms.value(0), ++numeroSerie, debutJours, finJours));
    X509_set_issuer_name(x.p, X509_get_subject_name(etat_->certificat.p));
    QStringList alt;
    for (const QString& n : noms) {
        const bool ip = !n.isEmpty() && (n.at(0).isDigit() || n.contains(u':'));
        alt.append((ip ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + n);
    }
    ajouterExtension(x.p, etat_->certificat.p, NID_basic_constraints, "CA:FALSE");
    ajouterExtension(x.p, etat_->certificat.p, NID_subject_alt_name, alt.join(u',').toUtf8().constData());
    ajouterExtension(x.p, etat_->certificat.p, NID_ext_key_usage, "serverAuth");
    ajouterExtension(x.p, etat_->certificat.p, NID_authority_key_identifier, "keyid");
    if (X509_sign(x.p, etat_->cle.p, EVP_sha256()) <= 0)
        echecOpenSSL("sign");
    return {pemCertificat(x.p), pemCle(cle.p)};
}

// ---------------------------------------------------------------------------------------------
// Server

namespace {

// One connection, plain or TLS.
class ConnexionHttp {
public:
    ConnexionHttp(int socket, SSL_CTX* ctx) : socket_(socket) {
        if (ctx) {
            ssl_ = SSL_new(ctx);
            SSL_set_fd(ssl_, socket);
        }
    }
    ~ConnexionHttp() {
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        ::close(socket_);
    }
    bool ouvrir() { return !ssl_ || SSL_accept(ssl_) == 1; }
    long lire(char* tampon, int taille) {
        return ssl_ ? SSL_read(ssl_, tampon, taille)
                    : ::recv(socket_, tampon, static_cast<size_t>(taille), 0);
    }
    // Loops because send may take only part of the bytes; false as soon as a write fails.
    bool ecrire(const QByteArray& octets) {
        qsizetype fait = 0;
        while (fait < octets.size()) {
            const int reste = static_cast<int>(octets.size() - fait);
            const long n =
                ssl_ ? SSL_write(ssl_, octets.constData() + fait, reste)
                     : ::send(socket_, octets.constData() + fait, static_cast<size_t>(reste), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            fait += n;
        }
        return true;
    }

private:
    int socket_;
    SSL* ssl_ = nullptr;
};

// Reads one request: header block, then Content-Length bytes or a chunked body.
bool lireRequete(ConnexionHttp& c, RequeteHttp& requete) {
    QByteArray tampon;
    char bloc[16384];
    qsizetype finEntete = -1;
    while ((finEntete = tampon.indexOf("\r\n\r\n")) < 0) {
        const long n = c.lire(bloc, sizeof bloc);
        if (n <= 0)
            return false;
        tampon.append(bloc, n);
    }
    const QList<QByteArray> lignes = tampon.left(finEntete).split('\n');
    const QList<QByteArray> premiere = lignes.value(0).trimmed().split(' ');
    requete.methode = premiere.value(0);
    requete.cible = premiere.value(1);
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        const QByteArray ligne = lignes.at(i).trimmed();
        const qsizetype deuxPoints = ligne.indexOf(':');
        if (deuxPoints > 0)
            requete.entetes.append({ligne.left(deuxPoints).trimmed(), ligne.mid(deuxPoints + 1).trimmed()});
    }
    QByteArray corps = tampon.mid(finEntete + 4);
    auto lirePlus = [&]() {
        const long n = c.lire(bloc, sizeof bloc);
        if (n <= 0)
            return false;
        corps.append(bloc, n);
        return true;
    };
    // Each chunk is a size in hexadecimal, CRLF, the data, CRLF; size 0 ends the body. For
    // "5\r\nhello\r\n0\r\n\r\n", the size line puts pos at 3, ten bytes are awaited, "hello" is
    // appended and pos goes to 10, where the size 0 stops the loop.
    if (requete.entete("Transfer-Encoding").contains("chunked")) {
        QByteArray decode;
        qsizetype pos = 0;
        for (;;) {
            qsizetype finLigne;
            while ((finLigne = corps.indexOf("\r\n", pos)) < 0)
                if (!lirePlus())
                    return false;
            const qsizetype taille = corps.mid(pos, finLigne - pos).toLongLong(nullptr, 16);
            pos = finLigne + 2;
            while (corps.size() < pos + taille + 2)
                if (!lirePlus())
                    return false;
            if (taille == 0)
                break;
            decode.append(corps.mid(pos, taille));
            pos += taille + 2;
        }
        requete.corps = decode;
    } else {
        // A missing header converts to 0, hence an empty body with no further read.
        const qsizetype longueur = requete.entete("Content-Length").toLongLong();
        while (corps.size() < longueur)
            if (!lirePlus())
                return false;
        requete.corps = corps.left(longueur);
    }
    return true;
}

} // namespace

ServeurHttp::ServeurHttp(Gestionnaire gestionnaire, const CertificatServeur* certificat, int port)
    : gestionnaire_(std::move(gestionnaire)) {
    // SSL_write writes to the socket without MSG_NOSIGNAL, so a client gone early would kill the
    // test process by SIGPIPE. The setting holds for the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    if (certificat) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        PtrBio bioCert(BIO_new_mem_buf(certificat->certificatPem.constData(),
                                       static_cast<int>(certificat->certificatPem.size())));
        PtrBio bioCle(
            BIO_new_mem_buf(certificat->clePem.constData(), static_cast<int>(certificat->clePem.size())));
        PtrX509 x(PEM_read_bio_X509(bioCert.p, nullptr, nullptr, nullptr));
        PtrCle cle(PEM_read_bio_PrivateKey(bioCle.p, nullptr, nullptr, nullptr));
        if (!ctx || !x.p || !cle.p || SSL_CTX_use_certificate(ctx, x.p) != 1 ||
            SSL_CTX_use_PrivateKey(ctx, cle.p) != 1)
            throw std::runtime_error("test server: TLS set-up failed");
        ssl_ = ctx;
    }
    ecoute_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adresse.sin_port = htons(static_cast<uint16_t>(port));
    const int un = 1;
    socklen_t taille = sizeof adresse;
    if (ecoute_ >= 0)
        ::setsockopt(ecoute_, SOL_SOCKET, SO_REUSEADDR, &un, sizeof un);
    // getsockname writes the real port into adresse, which is how port 0 becomes the port that was
    // chosen.
    if (ecoute_ < 0 || ::bind(ecoute_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
        ::listen(ecoute_, 16) != 0 ||
        ::getsockname(ecoute_, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
        if (ecoute_ >= 0)
            ::close(ecoute_);
        if (ssl_)
            SSL_CTX_free(static_cast<SSL_CTX*>(ssl_));
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(adresse.sin_port);
    // Started last: the thread reads ecoute_ and ssl_ at once, and a throw above leaves no thread
    // to join.
    fil_ = std::thread([this] { accepter(); });
}

// The accepting thread is joined first, so no connection is added afterwards; the connection
// threads next; the TLS context goes last, as they use it.
ServeurHttp::~ServeurHttp() {
    arret_ = true;
    fil_.join();
    ::close(ecoute_);
    std::vector<std::thread> connexions;
    {
        // Only the swap is under the lock: servir takes verrou_ to record its request, and joining
        // it while holding the mutex would deadlock.
        std::lock_guard verrou(verrou_);
        connexions.swap(connexions_);
    }
    for (std::thread& t : connexions)
        t.join();
    if (ssl_)
        SSL_CTX_free(static_cast<SSL_CTX*>(ssl_));
}

void ServeurHttp::accepter() {
    while (!arret_) {
        // The 50 ms limit lets the loop see arret_ even when no client comes.
        pollfd p{ecoute_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int socket = ::accept4(ecoute_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        // A client that goes silent fails the read after 10 seconds, so its thread ends and does
        // not hold the destructor's join for good.
        timeval delai{10, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
        std::lock_guard verrou(verrou_);
        connexions_.emplace_back([this, socket] { servir(socket); });
    }
}

void ServeurHttp::servir(int socket) {
    ConnexionHttp c(socket, static_cast<SSL_CTX*>(ssl_));
    RequeteHttp requete;
    if (!c.ouvrir() || !lireRequete(c, requete))
        return;
    {
        // Recorded before the handler runs, so a test sees the request while its answer is still
        // delayed.
        std::lock_guard verrou(verrou_);
        requetes_.append(requete);
    }
    const ReponseHttp reponse = gestionnaire_(requete);
    // Waits in steps of 10 ms to notice a stop: a delay of 25 takes three steps.
    for (int attendu = 0; attendu < reponse.delaiMs && !arret_; attendu += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A delayed answer is dropped once the server stops; the client sees the connection close
    // without a reply.
    if (arret_ && reponse.delaiMs > 0)
        return;
    QByteArray texte = "HTTP/1.1 " + QByteArray::number(reponse.statut) + ' ' + reponse.texteStatut + "\r\n";
    bool longueur = false;
    for (const auto& [nom, valeur] : reponse.entetes) {
        texte += nom + ": " + valeur + "\r\n";
        longueur = longueur || nom.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // A Content-Length given by the handler is kept as it is, so a test can announce a length
    // other than the body's.
    if (!longueur)
        texte += "Content-Length: " + QByteArray::number(reponse.corps.size()) + "\r\n";
    texte += "Connection: close\r\n\r\n" + reponse.corps;
    c.ecrire(texte);
}

QList<RequeteHttp> ServeurHttp::requetes() const {
    std::lock_guard verrou(verrou_);
    return requetes_;
}

RequeteHttp ServeurHttp::derniereRequete() const {
    std::lock_guard verrou(verrou_);
    return requetes_.isEmpty() ? RequeteHttp() : requetes_.last();
}

QByteArray compresserGzip(const QByteArray& octets) {
    z_stream flux{};
    // 31 is the largest window, 15, plus 16, which asks zlib for a gzip wrapper in place of its
    // own.
    if (deflateInit2(&flux, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflateBound gives the worst case, so one deflate call with Z_FINISH can write the whole
    // stream; the buffer is then cut to total_out.
    QByteArray sortie(static_cast<qsizetype>(deflateBound(&flux, static_cast<uLong>(octets.size()))), '\0');
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(octets.constData()));
    flux.avail_in = static_cast<uInt>(octets.size());
    flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
    flux.avail_out = static_cast<uInt>(sortie.size());
    deflate(&flux, Z_FINISH);
    sortie.resize(static_cast<qsizetype>(flux.total_out));
    deflateEnd(&flux);
    return sortie;
}

} // namespace test
