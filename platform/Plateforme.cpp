#include "platform/Plateforme.h"
#include "platform/ErreurSysteme.h"
#include "platform/Verrous.h"
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
std::atomic<bool> g_finDemandee{false};
}

void Abort() {
    throw EAbort();
}

void TerminerApplication() {
    DemanderFinApplication();
    Abort();
}

void DemanderFinApplication() {
    g_finDemandee = true;
    // Only a running event loop is asked to quit: Qt's quit request made before any loop runs
    // would make every later modal window return at once; start-up code reads the flag instead.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

bool FinApplicationDemandee() {
    return g_finDemandee;
}

void AnnulerFinApplication() {
    g_finDemandee = false;
}

// ---- The stop asked by a signal

namespace {

std::atomic<int> g_signal{0};
// When the first signal came (CLOCK_MONOTONIC, ns).
std::atomic<long long> g_instantSignal{0};
static_assert(std::atomic<long long>::is_always_lock_free, "the signal handler stores into an atomic");
// The same signal again within this time is the same stop: a time-out's tool sends its signal to
// the program and then to its process group, and both may come one after the other (ns).
constexpr long long kMemeArret = 250'000'000;
// The pipe's end the handler writes to (-1 while no TArretParSignal lives).
std::atomic<int> g_tubeEcriture{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores into an atomic int");

// How many TSansPointSur stand (the watcher ends the program at once while one does); the byte
// that wakes the watcher for one made once a signal had come.
std::atomic<int> g_sansPointSur{0};
constexpr char kReveilSansPointSur = 'r';
// What such a step is given to end by itself once a stop came (it then goes on to a safe point, as
// the making of the application object does in a moment when the display answers or is refused).
constexpr auto kDelaiSansPointSur = std::chrono::seconds(1);

constexpr int kSignauxArret[] = {SIGTERM, SIGINT, SIGHUP};
// The platform's waits look at the stop this often (ms).
constexpr int kPasAttente = 50;

std::mutex& mutexInterruptions() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& interruptions() {
    static std::vector<std::function<void()>> v;
    return v;
}

// What the program is doing, and what it was doing at the first signal once noted (mutexTravail).
std::mutex& mutexTravail() {
    static std::mutex m;
    return m;
}
QString& travailEnCours() {
    static QString t;
    return t;
}
QString& travailAuSignal() {
    static QString t;
    return t;
}
bool g_travailNote = false;

// The work at the first signal noted, if a signal came and it is not yet (mutexTravail held).
void noterTravailAuSignal() {
    if (g_signal.load() != 0 && !g_travailNote) {
        travailAuSignal() = travailEnCours();
        g_travailNote = true;
    }
}

// The files a forced end removes (mutexFichiers, recursive: TGardeFinForcee holds it around
// registrations). A lock file has an entry per holder.
struct TFichierFinForcee {
    QString chemin;
    bool verrou = false;
};
std::recursive_mutex& mutexFichiers() {
    static std::recursive_mutex m;
    return m;
}
QList<TFichierFinForcee>& fichiersFinForcee() {
    static QList<TFichierFinForcee> f;
    return f;
}
// The TGardeFinForcee the thread holds.
thread_local int t_gardesFinForcee = 0;

// The tests' hook (mutexCrochet).
std::mutex& mutexCrochet() {
    static std::mutex m;
    return m;
}
std::function<void(TMomentArret, const QString&)>& crochetArret() {
    static std::function<void(TMomentArret, const QString&)> c;
    return c;
}
void appelerCrochet(TMomentArret moment, const QString& chemin) {
    std::function<void(TMomentArret, const QString&)> c;
    {
        std::lock_guard garde(mutexCrochet());
        c = crochetArret();
    }
    if (c)
        c(moment, chemin);
}

// A lock file removed as its last user removes it: the process's own locks on it dropped (any
// descriptor of the process that reaches it), the lock made exclusive on a description of its own,
// and the file removed when that succeeds on the file the path still names; a lock another process
// holds keeps it.
void retirerVerrou(const QString& chemin) {
    const QByteArray c = QFile::encodeName(chemin);
    struct stat cible {};
    if (::stat(c.constData(), &cible) != 0)
        return;
    struct flock liberer {};
    liberer.l_type = F_UNLCK;
    liberer.l_whence = SEEK_SET;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) {
            char* fin = nullptr;
            const long fd = std::strtol(e->d_name, &fin, 10);
            struct stat st {};
            if (fin == e->d_name || *fin != '\0' || fd == ::dirfd(d) || ::fstat(int(fd), &st) != 0)
                continue;
            if (st.st_dev == cible.st_dev && st.st_ino == cible.st_ino)
                ::fcntl(int(fd), F_OFD_SETLK, &liberer);
        }
        ::closedir(d);
    }
    // (taken at once or not at all: a forced end waits for nobody)
    VerrouFichier dernier;
    if (dernier.prendre(chemin, TTypeVerrou::Exclusif))
        dernier.libererEnSupprimant();
}

// The lines handed over for a signal that comes once the program can no longer say it
// (ConfierLigneSignalTardif), one a stop signal, made beforehand; said once, by whoever takes
// g_ligneTardiveDite first.
struct TLigneTardive {
    char texte[1024];
    std::size_t taille;
};
TLigneTardive g_lignesTardives[std::size(kSignauxArret)];
std::atomic<bool> g_lignesTardivesConfiees{false};
std::atomic<bool> g_ligneTardiveDite{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler exchanges an atomic bool");

// Async-signal-safe: the clock, atomic operations, a write to a non-blocking pipe (the signal's
// number, so that the watcher tells a second signal of the same kind, one that came after the
// first's kMemeArret) and, once a line is handed over, one
// write to standard error; errno kept.
extern "C" void surSignalArret(int signal) {
    const int erreur = errno;
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    const long long instant = static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
    int aucun = 0;
    const bool premier = g_signal.compare_exchange_strong(aucun, signal);
    if (premier)
        g_instantSignal = instant;
    else if (const long long debut = g_instantSignal.load();
             aucun == signal && (debut == 0 || instant - debut < kMemeArret)) {
        // the same stop (debut 0: the first is being noted on another thread)
        errno = erreur;
        return;
    }
    if (premier && g_lignesTardivesConfiees.load() && !g_ligneTardiveDite.exchange(true)) {
        for (std::size_t i = 0; i < std::size(kSignauxArret); ++i)
            if (kSignauxArret[i] == signal) {
                [[maybe_unused]] const ssize_t n =
                    ::write(STDERR_FILENO, g_lignesTardives[i].texte, g_lignesTardives[i].taille);
            }
    }
    if (const int fd = g_tubeEcriture.load(); fd >= 0) {
        const char c = char(signal);
        [[maybe_unused]] const ssize_t n = ::write(fd, &c, 1);
    }
    errno = erreur;
}

} // namespace

struct TArretParSignal::Etat {
    int tube[2] = {-1, -1};
    struct sigaction anciens[std::size(kSignauxArret)]{};
    bool installes[std::size(kSignauxArret)]{}; // the guard's handler put in place (not an ignored one)
    std::thread veilleur;
    int delaiFin = 20;
    std::function<void(TFinForcee)> surFinForcee;

    // Says why (SurFinForcee), removes the files registered, ends the process with status 1. The
    // list is held to the end: from then on nothing is registered, so nothing made, nor taken off.
    [[noreturn]] void finForcee(TFinForcee raison) {
        if (surFinForcee)
            surFinForcee(raison);
        mutexFichiers().lock();
        for (const TFichierFinForcee& f : std::as_const(fichiersFinForcee())) {
            if (f.verrou)
                retirerVerrou(f.chemin);
            else
                ::unlink(QFile::encodeName(f.chemin).constData());
        }
        ::_exit(1);
    }

    // The watcher: at the first signal it breaks the registered waits and asks the program to end,
    // then gives it DelaiFin seconds; the same signal again ends it at once; a quit byte ends the
    // watcher. What the program was doing is not its to note: the thread that says the stop reads
    // it (TravailAuSignal).
    void veiller() {
        using horloge = std::chrono::steady_clock;
        int premier = 0;
        horloge::time_point limite;
        // Once a stop came while a TSansPointSur stands: when the program is ended if that step
        // is not over by then (horloge::time_point::max(): no such stop).
        horloge::time_point limiteSansPointSur = horloge::time_point::max();
        const auto surveillerSansPointSur = [&limiteSansPointSur] {
            if (g_sansPointSur.load() > 0 && limiteSansPointSur == horloge::time_point::max())
                limiteSansPointSur = horloge::now() + kDelaiSansPointSur;
        };
        for (;;) {
            int attente = -1;
            if (premier != 0) {
                const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::min(limite, limiteSansPointSur) - horloge::now());
                attente = int(std::max<qint64>(reste.count(), 0));
            }
            pollfd p{tube[0], POLLIN, 0};
            const int n = ::poll(&p, 1, attente);
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 && premier != 0) {
                const auto maintenant = horloge::now();
                if (maintenant >= limiteSansPointSur) {
                    if (g_sansPointSur.load() > 0)
                        finForcee(TFinForcee::SansPointSur);
                    limiteSansPointSur = horloge::time_point::max(); // the step was over in time
                }
                if (maintenant >= limite)
                    finForcee(TFinForcee::Delai); // a wait nothing could break
            }
            char octets[16];
            const ssize_t lus = ::read(tube[0], octets, sizeof octets);
            for (ssize_t i = 0; i < lus; ++i) {
                if (octets[i] == 'q')
                    return;
                if (octets[i] == kReveilSansPointSur) {
                    if (premier != 0)
                        surveillerSansPointSur();
                    continue;
                }
                const int signal = octets[i];
                if (premier != 0) {
                    if (signal == premier)
                        finForcee(TFinForcee::SecondSignal);
                    continue; // another kind: the first stays the cause
                }
                appelerCrochet(TMomentArret::SignalPrisParLeVeilleur, QString());
                premier = signal;
                limite = horloge::now() + std::chrono::seconds(delaiFin);
                std::vector<std::function<void()>> aRompre;
                {
                    std::lock_guard garde(mutexInterruptions());
                    aRompre = interruptions();
                }
                for (const auto& interrompre : aRompre)
                    interrompre();
                // The flag first: start-up code reads it, the application object may not stand yet.
                g_finDemandee = true;
                if (QCoreApplication* app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(
                        app, [] { DemanderFinApplication(); }, Qt::QueuedConnection);
                surveillerSansPointSur();
            }
        }
    }
};

TArretParSignal::TArretParSignal(int DelaiFin, std::function<void(TFinForcee)> SurFinForcee,
                                 const QString& Travail)
    : etat_(new Etat) {
    etat_->delaiFin = DelaiFin;
    etat_->surFinForcee = std::move(SurFinForcee);
    AnnulerInterruption();
    if (!Travail.isNull())
        DefinirTravailEnCours(Travail);
    if (::pipe2(etat_->tube, O_CLOEXEC | O_NONBLOCK) != 0) {
        etat_->tube[0] = etat_->tube[1] = -1;
        return; // the signals keep their former effect
    }
    // The watcher waits in poll: its end of the pipe blocks no read. It is born with the stop
    // signals blocked and never takes one: while the thread that runs the program blocks them (as
    // the program starts itself again) a signal waits for it, or for the new image's handler,
    // instead of being taken here and lost.
    BloquerSignauxArret(true);
    etat_->veilleur = std::thread([e = etat_] { e->veiller(); });
    g_tubeEcriture = etat_->tube[1];
    struct sigaction action {};
    action.sa_handler = surSignalArret;
    sigemptyset(&action.sa_mask);
    // Calls under way go on (the watcher breaks the waits that matter); the handler stays for
    // every later signal.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignauxArret); ++i) {
        // SIGHUP and SIGINT ignored by whoever started the process stay so (nohup, a background
        // job); SIGTERM is the scheduler's stop, always.
        struct sigaction avant {};
        if (kSignauxArret[i] != SIGTERM && sigaction(kSignauxArret[i], nullptr, &avant) == 0 &&
            !(avant.sa_flags & SA_SIGINFO) && avant.sa_handler == SIG_IGN)
            continue;
        etat_->installes[i] = sigaction(kSignauxArret[i], &action, &etat_->anciens[i]) == 0;
    }
    BloquerSignauxArret(false);
}

TArretParSignal::~TArretParSignal() {
    if (etat_->tube[1] >= 0) {
        if (!garder_) {
            for (std::size_t i = 0; i < std::size(kSignauxArret); ++i)
                if (etat_->installes[i])
                    sigaction(kSignauxArret[i], &etat_->anciens[i], nullptr);
        }
        g_tubeEcriture = -1;
        const char q = 'q';
        // (the watcher empties the pipe: a full one makes room at once)
        while (::write(etat_->tube[1], &q, 1) < 0 && (errno == EINTR || errno == EAGAIN))
            ::usleep(1000);
        etat_->veilleur.join();
        ::close(etat_->tube[0]);
        ::close(etat_->tube[1]);
        // The stop was this guard's: what runs after it (a program that ran a run inside it) goes
        // on unstopped.
        if (!garder_)
            AnnulerInterruption();
    }
    delete etat_;
}

bool ArretParSignalActif() {
    return g_tubeEcriture.load() >= 0;
}

int SignalInterruption() {
    return g_signal.load();
}

bool InterruptionDemandee() {
    return g_signal.load() != 0;
}

void VerifierInterruption() {
    if (g_signal.load() != 0)
        throw EInterruption();
}

QString NomSignal(int Signal) {
    switch (Signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(Signal);
    }
}

TSansPointSur::TSansPointSur() {
    ++g_sansPointSur;
    // A stop that came before: the watcher, which took it already, is woken to end the program.
    if (g_signal.load() != 0)
        if (const int fd = g_tubeEcriture.load(); fd >= 0) {
            const char c = kReveilSansPointSur;
            [[maybe_unused]] const ssize_t n = ::write(fd, &c, 1);
        }
}

TSansPointSur::~TSansPointSur() {
    --g_sansPointSur;
}

void AjouterInterruptionAttentes(std::function<void()> Interrompre) {
    std::lock_guard garde(mutexInterruptions());
    interruptions().push_back(std::move(Interrompre));
}

void AnnulerInterruption() {
    g_lignesTardivesConfiees = false;
    g_ligneTardiveDite = false;
    std::lock_guard garde(mutexTravail());
    g_signal = 0;
    g_instantSignal = 0;
    travailAuSignal().clear();
    g_travailNote = false;
}

bool ConfierLigneSignalTardif(const std::function<QByteArray(int Signal)>& Ligne) {
    if (!g_lignesTardivesConfiees.load()) {
        for (std::size_t i = 0; i < std::size(kSignauxArret); ++i) {
            TLigneTardive& l = g_lignesTardives[i];
            const QByteArray texte = Ligne(kSignauxArret[i]).left(qsizetype(sizeof l.texte) - 1) + '\n';
            std::memcpy(l.texte, texte.constData(), std::size_t(texte.size()));
            l.taille = std::size_t(texte.size());
        }
        g_lignesTardivesConfiees = true;
    }
    // A signal that came before the handler could see the lines: the caller says it.
    return g_signal.load() != 0 && !g_ligneTardiveDite.exchange(true);
}

void DefinirTravailEnCours(const QString& Travail) {
    std::lock_guard garde(mutexTravail());
    // (a signal came before this change: the work it stopped is the one set until now)
    noterTravailAuSignal();
    travailEnCours() = Travail;
}

bool DefinirTravailSaufArret(const QString& Travail) {
    std::lock_guard garde(mutexTravail());
    noterTravailAuSignal();
    if (g_signal.load() != 0)
        return false;
    travailEnCours() = Travail;
    return true;
}

QString TravailEnCours() {
    std::lock_guard garde(mutexTravail());
    return travailEnCours();
}

QString TravailAuSignal() {
    std::lock_guard garde(mutexTravail());
    noterTravailAuSignal();
    return g_travailNote ? travailAuSignal() : QString();
}

void InscrireFichierFinForcee(const QString& Chemin) {
    std::lock_guard garde(mutexFichiers());
    QList<TFichierFinForcee>& f = fichiersFinForcee();
    if (std::none_of(f.cbegin(), f.cend(),
                     [&Chemin](const TFichierFinForcee& e) { return !e.verrou && e.chemin == Chemin; }))
        f.append({Chemin, false});
}

void InscrireVerrouFinForcee(const QString& Chemin) {
    std::lock_guard garde(mutexFichiers());
    fichiersFinForcee().append({Chemin, true});
}

namespace {
// Takes one entry (every entry of a file) off the list; the tests' hook told outside any guard.
void desinscrire(const QString& chemin, bool verrou) {
    bool retire = false;
    {
        std::lock_guard garde(mutexFichiers());
        QList<TFichierFinForcee>& f = fichiersFinForcee();
        for (qsizetype i = 0; i < f.size();) {
            if (f[i].verrou == verrou && f[i].chemin == chemin) {
                f.removeAt(i);
                retire = true;
                if (verrou)
                    break;
            } else {
                ++i;
            }
        }
    }
    if (retire && t_gardesFinForcee == 0)
        appelerCrochet(TMomentArret::FichierRetire, chemin);
}
} // namespace

void DesinscrireFichierFinForcee(const QString& Chemin) {
    desinscrire(Chemin, false);
}

void DesinscrireVerrouFinForcee(const QString& Chemin) {
    desinscrire(Chemin, true);
}

TGardeFinForcee::TGardeFinForcee() {
    mutexFichiers().lock();
    ++t_gardesFinForcee;
}

TGardeFinForcee::~TGardeFinForcee() {
    --t_gardesFinForcee;
    mutexFichiers().unlock();
}

void DefinirCrochetArretPourTests(std::function<void(TMomentArret, const QString&)> Crochet) {
    std::lock_guard garde(mutexCrochet());
    crochetArret() = std::move(Crochet);
}

void AppelerCrochetArret(TMomentArret Moment, const QString& Chemin) {
    appelerCrochet(Moment, Chemin);
}

int AttendreDescripteur(int Descripteur, bool Lecture, int DelaiMs) {
    const auto debut = std::chrono::steady_clock::now();
    for (;;) {
        if (InterruptionDemandee()) {
            errno = EINTR;
            return -1;
        }
        int pas = kPasAttente;
        if (DelaiMs >= 0) {
            const auto ecoule = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - debut)
                                    .count();
            if (ecoule >= DelaiMs)
                return 0;
            pas = int(std::min<qint64>(pas, DelaiMs - ecoule));
        }
        pollfd p{Descripteur, short(Lecture ? POLLIN : POLLOUT), 0};
        const int n = ::poll(&p, 1, pas);
        if (n != 0 && !(n < 0 && errno == EINTR))
            return n;
    }
}

bool Patienter(int Millisecondes) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(Millisecondes);
    for (;;) {
        if (InterruptionDemandee())
            return false;
        const auto reste =
            std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now())
                .count();
        if (reste <= 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(reste, kPasAttente)));
    }
}

void BloquerSignauxArret(bool Bloquer) {
    sigset_t ensemble;
    sigemptyset(&ensemble);
    for (const int s : kSignauxArret)
        sigaddset(&ensemble, s);
    pthread_sigmask(Bloquer ? SIG_BLOCK : SIG_UNBLOCK, &ensemble, nullptr);
}

int SignalArretRecuOuEnAttente() {
    if (const int recu = g_signal.load())
        return recu;
    sigset_t enAttente;
    sigemptyset(&enAttente);
    if (sigpending(&enAttente) != 0)
        return 0;
    for (const int s : kSignauxArret)
        if (sigismember(&enAttente, s) == 1)
            return s;
    return 0;
}

namespace {

// What is left of a bound begun at Debut (0 when it has passed).
int resteDelai(std::chrono::steady_clock::time_point Debut, int DelaiMs) {
    const auto ecoule =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Debut)
            .count();
    return int(std::max<qint64>(0, DelaiMs - ecoule));
}

// Sends a display server the opening of a connection and waits for any answer (a refusal too) or
// the connection closed, at most DelaiMs; the socket is closed.
bool ouvertureRepondue(int Socket, const void* Ouverture, std::size_t Taille, int DelaiMs) {
    const bool ecrit = ::send(Socket, Ouverture, Taille, MSG_NOSIGNAL) == ssize_t(Taille);
    const int pret = ecrit ? AttendreDescripteur(Socket, true, DelaiMs) : 1;
    ::close(Socket);
    return pret > 0;
}

// A local stream socket of that path (abstract: in the abstract namespace), connected without
// waiting: its descriptor, or -1 with errno (ENOENT, ECONNREFUSED: nothing listens there; EAGAIN:
// its queue of connections is full, nothing takes them).
int connecterSocketLocal(const QByteArray& Chemin, bool Abstrait) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return -1;
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const std::size_t debut = Abstrait ? 1 : 0;
    const std::size_t longueur = std::min(std::size_t(Chemin.size()), sizeof adresse.sun_path - debut);
    std::memcpy(adresse.sun_path + debut, Chemin.constData(), longueur);
    const auto taille = socklen_t(offsetof(sockaddr_un, sun_path) + debut + longueur);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&adresse), taille) != 0) {
        const int erreur = errno;
        ::close(s);
        errno = erreur;
        return -1;
    }
    return s;
}

// The addresses of a host name, as the X client library looks them up (its family, stream
// sockets), within DelaiMs: a name server that does not answer holds the lookup as long as it
// would hold the library's. False when the bound passed (or a stop was asked) before the answer.
struct TAdressesHote {
    std::mutex verrou;
    std::condition_variable fin;
    bool finie = false;
    std::vector<std::pair<sockaddr_storage, socklen_t>> adresses;
};
bool adressesHote(const QByteArray& Hote, int Port, int Famille, int DelaiMs,
                  std::vector<std::pair<sockaddr_storage, socklen_t>>& Adresses) {
    auto etat = std::make_shared<TAdressesHote>();
    // (a lookup that outlives the bound ends alone, its answer dropped)
    std::thread([etat, Hote, Port, Famille] {
        addrinfo indices{};
        indices.ai_family = Famille;
        indices.ai_socktype = SOCK_STREAM;
        addrinfo* liste = nullptr;
        std::vector<std::pair<sockaddr_storage, socklen_t>> trouvees;
        if (::getaddrinfo(Hote.constData(), QByteArray::number(Port).constData(), &indices, &liste) == 0) {
            for (const addrinfo* a = liste; a; a = a->ai_next) {
                if (a->ai_addrlen > sizeof(sockaddr_storage))
                    continue;
                sockaddr_storage adresse{};
                std::memcpy(&adresse, a->ai_addr, a->ai_addrlen);
                trouvees.emplace_back(adresse, a->ai_addrlen);
            }
            ::freeaddrinfo(liste);
        }
        std::lock_guard garde(etat->verrou);
        etat->adresses = std::move(trouvees);
        etat->finie = true;
        etat->fin.notify_all();
    }).detach();
    const auto debut = std::chrono::steady_clock::now();
    std::unique_lock verrou(etat->verrou);
    while (!etat->finie) {
        const int reste = resteDelai(debut, DelaiMs);
        if (reste == 0 || InterruptionDemandee())
            return false;
        etat->fin.wait_for(verrou, std::chrono::milliseconds(std::min(reste, kPasAttente)));
    }
    Adresses = etat->adresses;
    return true;
}

} // namespace

bool ServeurX11Repond(const QByteArray& Affichage, int DelaiMs) {
    // "[protocol/][host]:number[.screen]", as the X client library reads it.
    QByteArray nom = Affichage, protocole;
    if (const qsizetype barre = nom.lastIndexOf('/'); barre >= 0) {
        protocole = nom.left(barre);
        nom = nom.mid(barre + 1);
    }
    const qsizetype deuxPoints = nom.lastIndexOf(':');
    if (deuxPoints < 0)
        return true;
    QByteArray hote = nom.left(deuxPoints);
    bool nombre = false;
    const int numero = nom.mid(deuxPoints + 1).split('.').constFirst().toInt(&nombre);
    if (!nombre || numero < 0)
        return true;
    // The opening of a connection (little-endian, protocol 11.0, no authorisation): any reply (a
    // refusal too) or the connection closed is an answer.
    const char ouverture[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto debut = std::chrono::steady_clock::now();
    if (protocole == "unix" || hote.isEmpty() || hote == "unix") {
        // Where the X client library looks: the abstract socket, then the file.
        const QByteArray chemin = QByteArrayLiteral("/tmp/.X11-unix/X") + QByteArray::number(numero);
        for (const bool abstrait : {true, false}) {
            const int s = connecterSocketLocal(chemin, abstrait);
            if (s >= 0)
                return ouvertureRepondue(s, ouverture, sizeof ouverture, DelaiMs);
            if (errno == EAGAIN)
                return false; // its queue of connections full: nothing takes them
        }
        return true; // nothing listens: the connection is refused at once
    }
    // TCP, on this machine or another: port 6000 + the display's number of each address of the
    // host, in turn, as the X client library tries them.
    int famille = AF_UNSPEC;
    if (protocole == "inet")
        famille = AF_INET;
    else if (protocole == "inet6")
        famille = AF_INET6;
    else if (!protocole.isEmpty() && protocole != "tcp")
        return true; // a protocol the library does not know: refused at once
    if (hote.startsWith('[') && hote.endsWith(']'))
        hote = hote.mid(1, hote.size() - 2);
    std::vector<std::pair<sockaddr_storage, socklen_t>> adresses;
    if (!adressesHote(hote, 6000 + numero, famille, DelaiMs, adresses))
        return false;
    for (const auto& [adresse, taille] : adresses) {
        const int s = ::socket(adresse.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (s < 0)
            continue;
        if (::connect(s, reinterpret_cast<const sockaddr*>(&adresse), taille) != 0) {
            if (errno != EINPROGRESS) {
                ::close(s);
                continue; // refused at once: the library tries the next address
            }
            // A connection not taken by then holds the library as long (a host that drops it).
            const int pret = AttendreDescripteur(s, false, resteDelai(debut, DelaiMs));
            int erreur = 0;
            socklen_t longueur = sizeof erreur;
            if (pret <= 0) {
                ::close(s);
                return false;
            }
            if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &erreur, &longueur) != 0 || erreur != 0) {
                ::close(s);
                continue;
            }
        }
        return ouvertureRepondue(s, ouverture, sizeof ouverture, resteDelai(debut, DelaiMs));
    }
    return true; // no address, or each one refused at once
}

bool ServeurWaylandRepond(const QByteArray& Affichage, int DelaiMs) {
    // A name is taken in the runtime folder, a path as it is, as the Wayland client library does.
    QByteArray chemin = Affichage;
    if (!chemin.startsWith('/')) {
        const QByteArray dossier = qgetenv("XDG_RUNTIME_DIR");
        if (dossier.isEmpty())
            return true; // the library refuses it at once
        chemin = dossier + '/' + chemin;
    }
    const int s = connecterSocketLocal(chemin, false);
    if (s < 0)
        return errno != EAGAIN;
    // A sync request of the display object (id 1, opcode 0, new callback id 2): a compositor
    // answers it at once.
    const quint32 synchronisation[3] = {1, (12u << 16) | 0u, 2};
    return ouvertureRepondue(s, synchronisation, sizeof synchronisation, DelaiMs);
}

QString NomProgramme() {
    QString chemin = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (chemin.isEmpty()) {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0)
            chemin = QString::fromLocal8Bit(buf, n);
    }
    return QFileInfo(chemin).completeBaseName().toLower();
}

namespace {

// What a failing call on a folder says, in French where the cause is a common one.
QString causeSysteme(int erreur) {
    return erreur == ENOENT ? QStringLiteral("dossier parent introuvable") : TexteErreurSysteme(erreur);
}

// Empty when the session's runtime folder is one Qt takes as it is (a folder of the user, mode
// 0700); else why it is not.
QString refusRepertoireExecution(const QString& dossier) {
    struct stat st {};
    const QString debut =
        QStringLiteral("Répertoire d'exécution \"%1\" (XDG_RUNTIME_DIR) refusé : ").arg(dossier);
    if (stat(QFile::encodeName(dossier).constData(), &st) != 0)
        return debut + (errno == ENOENT ? QStringLiteral("il n'existe pas") : causeSysteme(errno));
    if (!S_ISDIR(st.st_mode))
        return debut + QStringLiteral("ce n'est pas un répertoire");
    if (st.st_uid != geteuid())
        return debut + QStringLiteral("il appartient à l'utilisateur n° %1").arg(st.st_uid);
    if ((st.st_mode & 07777) != 0700)
        return debut + QStringLiteral("ses droits sont %1 au lieu de 0700")
                           .arg(QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0'));
    return QString();
}

// Makes "ombrisel" in the folder, or takes the one there when it is private: a folder (not a
// symbolic link) of the user, brought to mode 0700. Empty, with the reason, when refused.
QString dossierOmbrisel(const QString& base, QString& refus) {
    const QString chemin = base + QStringLiteral("/ombrisel");
    const QByteArray c = QFile::encodeName(chemin);
    const QString debut = QStringLiteral("Répertoire \"%1\" refusé : ").arg(chemin);
    if (mkdir(c.constData(), 0700) != 0 && errno != EEXIST) {
        refus = debut + QStringLiteral("création impossible (%1)").arg(causeSysteme(errno));
        return QString();
    }
    struct stat st {};
    if (lstat(c.constData(), &st) != 0) {
        refus = debut + causeSysteme(errno);
        return QString();
    }
    if (S_ISLNK(st.st_mode)) {
        refus = debut + QStringLiteral("c'est un lien symbolique");
        return QString();
    }
    if (!S_ISDIR(st.st_mode)) {
        refus = debut + QStringLiteral("ce n'est pas un répertoire");
        return QString();
    }
    if (st.st_uid != geteuid()) {
        refus = debut + QStringLiteral("il appartient à l'utilisateur n° %1").arg(st.st_uid);
        return QString();
    }
    if ((st.st_mode & 0777) != 0700 && chmod(c.constData(), 0700) != 0) {
        refus = debut +
                QStringLiteral("ses droits ne peuvent pas être ramenés à 0700 (%1)").arg(causeSysteme(errno));
        return QString();
    }
    if (access(c.constData(), W_OK | X_OK) != 0) {
        refus = debut + QStringLiteral("écriture impossible (%1)").arg(causeSysteme(errno));
        return QString();
    }
    return chemin;
}

// The user's home folder: $HOME, else the account's.
QString repertoirePersonnel() {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir)
        return QString::fromLocal8Bit(pw->pw_dir);
    return QString();
}

// The private folder: under the session's runtime folder when Qt would take that folder, else
// under the user's cache folder. Each place refused is said in `refus`.
QString creerDossierPrive(QStringList& refus) {
    const QString execution = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!execution.isEmpty()) {
        if (const QString r = refusRepertoireExecution(execution); !r.isEmpty()) {
            refus << r;
        } else {
            QString r2;
            const QString chemin = dossierOmbrisel(execution, r2);
            if (!chemin.isEmpty())
                return chemin;
            refus << r2;
        }
    }
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache)) {
        // The home folder is the user's: it is never made here (a scheduler's job whose account
        // names a home that does not exist).
        const QString home = repertoirePersonnel();
        if (home.isEmpty() || !QFileInfo(home).isDir()) {
            refus << QStringLiteral("Répertoire personnel \"%1\" (HOME) introuvable : le répertoire de cache "
                                    "du programme ne peut pas y être créé")
                         .arg(home);
            return QString();
        }
        cache = home + QStringLiteral("/.cache");
    }
    const QByteArray c = QFile::encodeName(cache);
    if (mkdir(c.constData(), 0700) != 0 && errno != EEXIST && !QDir().mkpath(cache)) {
        refus << QStringLiteral("Répertoire de cache \"%1\" refusé : création impossible (%2)")
                     .arg(cache, causeSysteme(errno));
        return QString();
    }
    QString r;
    const QString chemin = dossierOmbrisel(cache, r);
    if (chemin.isEmpty())
        refus << r;
    return chemin;
}

struct TDossierPrive {
    QString chemin;
    QStringList refus;
};
const TDossierPrive& dossierPrive() {
    static const TDossierPrive d = [] {
        TDossierPrive p;
        p.chemin = creerDossierPrive(p.refus);
        return p;
    }();
    return d;
}

} // namespace

QString RepertoireTemporairePrive() {
    const QString& chemin = dossierPrive().chemin;
    if (!chemin.isEmpty() && !QFileInfo::exists(chemin)) { // removed since: create it again
        QStringList refus;
        return creerDossierPrive(refus);
    }
    return chemin;
}

QStringList RefusRepertoiresPrives() {
    return dossierPrive().refus;
}

namespace {
// The runtime folder the session gave the process, once AdopterRepertoireExecutionPrive replaced
// it (absent: not replaced; empty: none was set).
std::optional<QByteArray> g_repertoireExecutionDonne;
} // namespace

void AdopterRepertoireExecutionPrive() {
    const QString actuel = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!actuel.isEmpty() && refusRepertoireExecution(actuel).isEmpty())
        return;
    // Chosen before the variable changes: the folder stays the one under the cache folder (made
    // again there if it goes, since the variable then names no folder).
    const QString prive = RepertoireTemporairePrive();
    if (prive.isEmpty())
        return;
    if (!g_repertoireExecutionDonne)
        g_repertoireExecutionDonne = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(prive));
}

bool RepertoireExecutionRemplace(QByteArray* Donne) {
    if (g_repertoireExecutionDonne && Donne)
        *Donne = *g_repertoireExecutionDonne;
    return g_repertoireExecutionDonne.has_value();
}

bool EstPlainteRepertoireExecutionQt(const QString& Message) {
    return Message.startsWith(QLatin1String("QStandardPaths: ")) &&
           (Message.contains(QLatin1String("XDG_RUNTIME_DIR")) ||
            Message.contains(QLatin1String("runtime directory")));
}
