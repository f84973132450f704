#include "environment/miseajour/U_Semaphore.h"

#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvDataSet.h"
#include "data/U_ZuvQuery.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Plateforme.h"
#include "platform/Verrous.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// What the lock of a name is (a type of the state below, hence not file-local).
namespace semaphore_cible {

// What the lock of a name is, on the dossier base as it is open now.
enum class TGenreVerrou { Lignes, Fichier, Serveur };
struct TCible {
    QString nom;
    TGenreVerrou genre = TGenreVerrou::Lignes;
    QString fichier;           // Fichier: the lock file beside the base
    TZuvDAL* moteur = nullptr; // Serveur: the base's engine (while it takes the lock)
    QString nomServeur;        // Serveur: the server's lock name
    // Serveur: the connection the lock lives on, once taken (empty once that connection is gone)
    AccesMoteur::TJetonSession jeton;
};

} // namespace semaphore_cible

using semaphore_cible::TCible;
using semaphore_cible::TGenreVerrou;

namespace {

// The idle time-out of the dossier base's session on the server while this process holds a lock
// there, in seconds, and how often the holder speaks on it meanwhile, in ms: a holder whose
// machine stopped loses its session, and its locks, that long after its last word.
constexpr int kInactiviteSession = 6;
constexpr int kEntretienSessionMs = 1000;

TZuvDAL* moteurBase() {
    TZuvDataBase* base = TrouverDataBase(kDCompta);
    return base && base->Connected() ? base->Moteur() : nullptr;
}

TCible cible(const QString& Nom) {
    TCible c;
    c.nom = Nom;
    TZuvDAL* moteur = moteurBase();
    QString source;
    if (AccesMoteur::SourceJet(moteur, source) && !source.isEmpty()) {
        const QFileInfo f(source);
        c.genre = TGenreVerrou::Fichier;
        c.fichier = f.absolutePath() + u'/' + f.completeBaseName() + u'.' +
                    QString::fromLatin1(QUrl::toPercentEncoding(Nom)) + QStringLiteral(".sem");
    } else if (AccesMoteur::ConnexionServeur(moteur)) {
        QString schema;
        AccesMoteur::SchemaMySQL(moteur, schema);
        c.genre = TGenreVerrou::Serveur;
        c.moteur = moteur;
        // The server's names are global to it and at most 64 characters long.
        c.nomServeur = QStringLiteral("ombrisel-%1-%2").arg(schema, Nom);
        if (c.nomServeur.size() > 64)
            c.nomServeur = QStringLiteral("ombrisel-") +
                           QString::fromLatin1(QCryptographicHash::hash((schema + u'\n' + Nom).toUtf8(),
                                                                        QCryptographicHash::Sha1)
                                                   .toHex());
    }
    return c;
}

bool transactionOuverte() {
    return AccesMoteur::BlocTransactionnelActif(moteurBase());
}

QString ligneSemaphore(const QString& Nom) {
    return QStringLiteral("SELECT SE_VAL FROM SEMAPHORE WHERE SE_CODE = ") + LitteralTexteSQL(Nom);
}

void insererLigne(const QString& nom, const QString& valeur) {
    ExecuterSQL(kDCompta,
                QStringLiteral("INSERT INTO SEMAPHORE(SE_CODE, SE_VAL) VALUES(%1, %2)")
                    .arg(LitteralTexteSQL(nom), LitteralTexteSQL(valeur)),
                true);
}

QString suppressionLigne(const QString& nom, const QString& valeur) {
    return QStringLiteral("DELETE * FROM SEMAPHORE WHERE SE_CODE = %1 AND SE_VAL = %2")
        .arg(LitteralTexteSQL(nom), LitteralTexteSQL(valeur));
}

void supprimerLigne(const QString& nom, const QString& valeur) {
    ExecuterSQL(kDCompta, suppressionLigne(nom, valeur));
}

// A lock's row where the row is the lock, written on its own and at once, never held back with the
// statements of a block open on the base (the remote data service keeps those for the block's
// end): the others see it before any write made under it is posted. Its removal (apresBloc) waits
// for the end of a block still open, so that the lock covers the block's writes until they are
// posted.
void ecrireLigneVerrou(const QString& sql, bool apresBloc) {
    TZuvDAL* moteur = moteurBase();
    if (!moteur || !AccesMoteur::EcrireHorsBloc(*moteur, QStringLiteral("SEMAPHORE"), sql, apresBloc))
        ExecuterSQL(kDCompta, sql, true);
}

// ---- A base that keeps the rows alone: the ones this workstation took, kept in the user's private
// folder so that they outlive a crash of the program: one line per lock,
// "dossier<TAB>name<TAB>value", each part percent-encoded.

struct TLigneTenue {
    QString Dossier, Nom, Valeur;
    bool operator==(const TLigneTenue&) const = default;
};

QString fichierLignes() {
    const QString rep = RepertoireTemporairePrive();
    return rep.isEmpty() ? QString() : rep + QStringLiteral("/semaphores.lst");
}

QList<TLigneTenue> lireLignes() {
    QList<TLigneTenue> r;
    QFile f(fichierLignes());
    if (fichierLignes().isEmpty() || !f.open(QIODevice::ReadOnly))
        return r;
    while (!f.atEnd()) {
        const QList<QByteArray> p = f.readLine().trimmed().split('\t');
        if (p.size() == 3)
            r.append({QUrl::fromPercentEncoding(p[0]), QUrl::fromPercentEncoding(p[1]),
                      QUrl::fromPercentEncoding(p[2])});
    }
    return r;
}

void ecrireLignes(const QList<TLigneTenue>& lignes) {
    if (fichierLignes().isEmpty())
        return;
    QSaveFile f(fichierLignes());
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (const TLigneTenue& v : lignes)
        f.write(QUrl::toPercentEncoding(v.Dossier) + '\t' + QUrl::toPercentEncoding(v.Nom) + '\t' +
                QUrl::toPercentEncoding(v.Valeur) + '\n');
    f.commit();
}

void noterLigne(const QString& nom, const QString& valeur) {
    QList<TLigneTenue> v = lireLignes();
    const TLigneTenue t{NomRepertoireDossierCourant(), nom, valeur};
    if (!v.contains(t)) {
        v.append(t);
        ecrireLignes(v);
    }
}

void oublierLigne(const QString& nom, const QString& valeur) {
    QList<TLigneTenue> v = lireLignes();
    if (v.removeAll(TLigneTenue{NomRepertoireDossierCourant(), nom, valeur}) > 0)
        ecrireLignes(v);
}

// ---- The turn of the workstations waiting for a lock file: its file alone keeps no order (a
// holder that gives it back and asks again at once, or a luckier poller, can pass a waiter again
// and again). Beside it, a queue file: a counter (its first 8 bytes, under a lock of their own for
// the moment it is read and grown) and one byte per ticket, from kPremierTicket on, locked by the
// process that waits with it. The system gives those locks back when a waiter ends, so a dead one
// leaves no turn behind.
constexpr off_t kPremierTicket = 16;

bool poserVerrou(int fd, short type, off_t debut, off_t longueur, bool attendre) {
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = debut;
    f.l_len = longueur;
    while (fcntl(fd, attendre ? F_SETLKW : F_SETLK, &f) != 0)
        if (errno != EINTR || !attendre)
            return false;
    return true;
}

// Whether another process holds a lock in the range.
bool verrouAutrui(int fd, off_t debut, off_t longueur) {
    struct flock f {};
    f.l_type = F_WRLCK;
    f.l_whence = SEEK_SET;
    f.l_start = debut;
    f.l_len = longueur;
    return fcntl(fd, F_GETLK, &f) == 0 && f.l_type != F_UNLCK;
}

class TTourAttente {
public:
    TTourAttente() = default;
    ~TTourAttente() { quitter(); }
    TTourAttente(const TTourAttente&) = delete;
    TTourAttente& operator=(const TTourAttente&) = delete;

    // Whether this process may try the lock file now: nobody waits for it before this process,
    // which takes its turn in the queue when others wait. A queue that cannot be used (a folder
    // without write access) keeps no turn: the lock is tried.
    bool aSonTour(const QString& FichierVerrou) {
        if (fd_ < 0) {
            fd_ = ::open(QFile::encodeName(FichierVerrou + QStringLiteral(".attente")).constData(),
                         O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd_ < 0)
                return true;
        }
        if (ticket_ == 0) {
            // A first try when nobody waits; a workstation that has to wait takes its turn.
            if (!essaye_ && !verrouAutrui(fd_, kPremierTicket, 0)) {
                essaye_ = true;
                return true;
            }
            if (!poserVerrou(fd_, F_WRLCK, 0, 8, true))
                return true;
            // With no ticket alive the numbers start again.
            qint64 compteur = 0;
            if (verrouAutrui(fd_, kPremierTicket, 0) &&
                pread(fd_, &compteur, sizeof compteur, 0) != sizeof compteur)
                compteur = 0;
            ticket_ = std::max<qint64>(0, compteur) + 1;
            const bool ecrit = pwrite(fd_, &ticket_, sizeof ticket_, 0) == sizeof ticket_ &&
                               poserVerrou(fd_, F_WRLCK, kPremierTicket + ticket_, 1, false);
            poserVerrou(fd_, F_UNLCK, 0, 8, false);
            if (!ecrit) {
                ticket_ = 0;
                return true;
            }
        }
        // The tickets before this one whose waiter still lives.
        return !verrouAutrui(fd_, kPremierTicket, ticket_);
    }

    // Out of the queue (the lock taken, or its wait given up).
    void quitter() noexcept {
        if (fd_ >= 0)
            ::close(fd_); // (its locks with it)
        fd_ = -1;
        ticket_ = 0;
        essaye_ = false;
    }

private:
    int fd_ = -1;
    qint64 ticket_ = 0;
    bool essaye_ = false; // tried once without a turn
};

} // namespace

// ---- The locks this process holds

struct TSemaphore::TEtat {
    struct TTenu {
        Qt::HANDLE fil = nullptr; // the thread holding it
        int prises = 0;           // 0: being taken by fil
        QString valeur;           // the holder it names
        bool ligne = false;       // its row written by this process
        TCible cible;
        VerrouFichier fichier;
        int session = 0;
        bool perdu = false; // its session on the server ended
    };
    std::mutex m;                  // the state below
    std::condition_variable libre; // a lock given back (or its taking given up)
    std::map<QString, TTenu> tenus;
    // The keeping-alive of the server sessions of the locks held: a thread of this process (pid)
    // while it holds some; entretien is held around each word to the server, so that a copy of the
    // process (fork) never starts in the middle of one.
    std::mutex entretien;
    // Grows when every lock is given back (the base about to close): a word prepared before is not
    // said.
    std::atomic<int> generation{0};
    std::condition_variable reveil;
    std::thread* filEntretien = nullptr;
    pid_t pidEntretien = 0;
    bool arret = false;

    bool serveurTenu() const {
        return std::any_of(tenus.begin(), tenus.end(), [](const auto& t) {
            return t.second.prises > 0 && t.second.cible.genre == TGenreVerrou::Serveur && !t.second.perdu;
        });
    }
    void entretenir();
    void demarrerEntretien();
    // One try at the system's or the server's lock (the server waiting at most AttenteS seconds).
    static bool essayer(TTenu& t, int AttenteS);
    // Its row removed (when this process wrote it), then the lock given back.
    static void liberer(const QString& Nom, TTenu& t, bool AutreServeurTenu) noexcept;
};

void TSemaphore::TEtat::entretenir() {
    std::unique_lock verrou(m);
    while (!arret) {
        if (!serveurTenu()) {
            reveil.wait(verrou);
            continue;
        }
        reveil.wait_for(verrou, std::chrono::milliseconds(kEntretienSessionMs));
        if (arret)
            break;
        // The sessions of the locks held, each once, by the connection they live on (a connection
        // gone since, its base closed, is a session lost: nothing waits on it).
        std::vector<std::pair<AccesMoteur::TJetonSession, int>> sessions;
        const auto meme = [](const std::pair<AccesMoteur::TJetonSession, int>& a,
                             const std::pair<AccesMoteur::TJetonSession, int>& b) {
            return a.second == b.second && !a.first.owner_before(b.first) && !b.first.owner_before(a.first);
        };
        const int vue = generation;
        for (const auto& [nom, t] : tenus)
            if (t.prises > 0 && t.cible.genre == TGenreVerrou::Serveur && !t.perdu) {
                const std::pair<AccesMoteur::TJetonSession, int> s{t.cible.jeton, t.session};
                if (std::none_of(sessions.begin(), sessions.end(), [&](const auto& d) { return meme(d, s); }))
                    sessions.push_back(s);
            }
        verrou.unlock();
        std::vector<std::pair<AccesMoteur::TJetonSession, int>> perdues;
        for (const auto& s : sessions) {
            std::lock_guard parole(entretien);
            if (generation != vue)
                break;
            if (!AccesMoteur::EntretenirSessionServeur(s.first, s.second))
                perdues.push_back(s);
        }
        verrou.lock();
        for (auto& tenu : tenus) {
            TTenu& t = tenu.second;
            const std::pair<AccesMoteur::TJetonSession, int> s{t.cible.jeton, t.session};
            if (t.prises > 0 && t.cible.genre == TGenreVerrou::Serveur &&
                std::any_of(perdues.begin(), perdues.end(), [&](const auto& d) { return meme(d, s); }))
                t.perdu = true;
        }
    }
}

void TSemaphore::TEtat::demarrerEntretien() {
    if (!filEntretien || pidEntretien != getpid()) {
        arret = false;
        pidEntretien = getpid();
        filEntretien = new std::thread([this] { entretenir(); });
    }
    reveil.notify_all();
}

bool TSemaphore::TEtat::essayer(TTenu& t, int AttenteS) {
    switch (t.cible.genre) {
    case TGenreVerrou::Fichier: {
        if (t.fichier.prendre(t.cible.fichier, TTypeVerrou::Exclusif, false, true))
            return true;
        // Held by another, unless the file cannot even be made or written.
        QFile f(t.cible.fichier);
        if (!f.open(QIODevice::ReadWrite))
            throw EGestion(QStringLiteral("Le verrou \"%1\" ne peut pas être pris : %2 (%3) !")
                               .arg(t.cible.nom, QDir::toNativeSeparators(t.cible.fichier), f.errorString()));
        return false;
    }
    case TGenreVerrou::Serveur:
        return AccesMoteur::PrendreVerrouServeur(*t.cible.moteur, t.cible.nomServeur, AttenteS, t.session,
                                                 kInactiviteSession, &t.cible.jeton);
    case TGenreVerrou::Lignes:
        // The row is the lock, whether it names its holder for the others or not: its insert fails
        // while another holds it. Refused while no row stands (its holder gave it back meanwhile),
        // it is tried once more; refused again, the failure is not a holder's and is raised.
        for (int essai = 0;; ++essai) {
            try {
                ecrireLigneVerrou(QStringLiteral("INSERT INTO SEMAPHORE(SE_CODE, SE_VAL) VALUES(%1, %2)")
                                      .arg(LitteralTexteSQL(t.cible.nom), LitteralTexteSQL(t.valeur)),
                                  false);
                break;
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception&) {
                bool tenu = false;
                try {
                    tenu = CreerObjetRequete(kDCompta, ligneSemaphore(t.cible.nom))->RecordCount() > 0;
                } catch (const EAbort&) {
                    throw;
                } catch (const std::exception&) {
                }
                if (tenu)
                    return false;
                if (essai > 0)
                    throw;
            }
        }
        t.ligne = true;
        noterLigne(t.cible.nom, t.valeur);
        break;
    }
    return true;
}

void TSemaphore::TEtat::liberer(const QString& Nom, TTenu& t, bool AutreServeurTenu) noexcept {
    // Its row first: a row is only seen while its lock is held, or left by a holder that died.
    if (t.ligne) {
        try {
            if (t.cible.genre == TGenreVerrou::Lignes) {
                ecrireLigneVerrou(suppressionLigne(Nom, t.valeur), true);
                oublierLigne(Nom, t.valeur);
            } else {
                supprimerLigne(Nom, t.valeur);
            }
        } catch (const std::exception& ex) {
            EcrireLigneErreur(MessageException(ex));
        }
    }
    if (t.cible.genre == TGenreVerrou::Fichier)
        t.fichier.liberer();
    else if (t.cible.genre == TGenreVerrou::Serveur)
        AccesMoteur::LibererVerrouServeur(t.cible.jeton, t.cible.nomServeur, t.session, AutreServeurTenu);
}

namespace {
TSemaphore* g_instance = nullptr;
}

TSemaphore::TSemaphore() : etat_(std::make_unique<TEtat>()) {
    g_instance = this;
    // A copy of the process (a test's second workstation) holds none of the locks: the copied
    // descriptors are closed (the original keeps its locks), the server sessions are its own.
    pthread_atfork(
        [] {
            if (g_instance) {
                g_instance->etat_->m.lock();
                g_instance->etat_->entretien.lock();
            }
        },
        [] {
            if (g_instance) {
                g_instance->etat_->entretien.unlock();
                g_instance->etat_->m.unlock();
            }
        },
        [] {
            if (!g_instance)
                return;
            TEtat& e = *g_instance->etat_;
            e.entretien.unlock();
            e.m.unlock();
            // The waits of threads the copy does not have are forgotten (a condition kept their
            // count and would wait for them).
            new (&e.libre) std::condition_variable();
            new (&e.reveil) std::condition_variable();
            for (auto& [nom, t] : e.tenus)
                t.fichier.liberer();
            e.tenus.clear();
            e.filEntretien = nullptr; // the thread is not in the copy
        });
}

TSemaphore::~TSemaphore() {
    TEtat& e = *etat_;
    {
        std::lock_guard verrou(e.m);
        e.arret = true;
    }
    e.reveil.notify_all();
    if (e.filEntretien && e.pidEntretien == getpid()) {
        e.filEntretien->join();
        delete e.filEntretien;
    }
}

TSemaphore& TSemaphore::Create() {
    static TSemaphore instance;
    return instance;
}

bool TSemaphore::Prendre(const QString& Nom, const QString& Valeur, int AttenteMs, bool Nommer) {
    TEtat& e = *etat_;
    const QDeadlineTimer limite(std::max(0, AttenteMs));
    const Qt::HANDLE moi = QThread::currentThreadId();
    int pas = 1;
    TTourAttente tour; // among the workstations waiting for a lock file
    for (;;) {
        TEtat::TTenu* t = nullptr;
        {
            std::unique_lock verrou(e.m);
            auto it = e.tenus.find(Nom);
            if (it != e.tenus.end() && it->second.fil == moi && it->second.prises > 0) {
                if (it->second.perdu)
                    throw EGestion(
                        QStringLiteral("La connexion au serveur du dossier a été perdue : le verrou "
                                       "\"%1\" n'est plus tenu par ce poste et le travail n'a pas été "
                                       "enregistré. Vérifiez le réseau et le serveur, puis recommencez "
                                       "le travail.")
                            .arg(Nom));
                ++it->second.prises;
                return true;
            }
            if (it != e.tenus.end()) {
                // Another thread of this process holds it, or is taking it.
                if (limite.hasExpired())
                    return false;
                e.libre.wait_for(verrou,
                                 std::chrono::milliseconds(std::min<qint64>(100, limite.remainingTime())));
                continue;
            }
            t = &e.tenus[Nom];
            t->fil = moi;
            t->valeur = Valeur;
        }
        // The system's or the server's lock, outside the state's lock (a server's wait holds the
        // connection, which another thread of this process may hold while it asks for a lock).
        bool pris = false;
        bool lignes = false;
        std::exception_ptr erreur;
        try {
            t->cible = cible(Nom);
            lignes = t->cible.genre == TGenreVerrou::Lignes;
            // The server waits for the holder up to a second at a time; a lock file is tried in
            // this workstation's turn.
            if (t->cible.genre != TGenreVerrou::Fichier || tour.aSonTour(t->cible.fichier))
                pris = TEtat::essayer(*t, int(std::min<qint64>(1, limite.remainingTime() / 1000)));
        } catch (...) {
            erreur = std::current_exception();
        }
        {
            std::lock_guard verrou(e.m);
            if (pris) {
                t->prises = 1;
                if (t->cible.genre == TGenreVerrou::Serveur)
                    e.demarrerEntretien();
            } else {
                e.tenus.erase(Nom);
                e.libre.notify_all();
            }
        }
        if (pris) {
            if (Nommer && t->cible.genre != TGenreVerrou::Lignes && !transactionOuverte()) {
                // Any row of the name was left by a holder that died: it gives way.
                try {
                    ExecuterSQL(kDCompta,
                                QStringLiteral("DELETE * FROM SEMAPHORE WHERE SE_CODE = ") +
                                    LitteralTexteSQL(Nom),
                                true);
                    insererLigne(Nom, Valeur);
                } catch (...) {
                    Rendre(Nom);
                    throw;
                }
                std::lock_guard verrou(e.m);
                t->ligne = true;
            }
            return true;
        }
        // A failure is tried again while the bound lasts, and a single try says why it failed;
        // where the row is the lock it is raised at once (a row another holds is no failure: its
        // taking is refused and waited for, as any lock's).
        if (erreur && (lignes || AttenteMs <= 0 || limite.hasExpired()))
            std::rethrow_exception(erreur);
        if (limite.hasExpired())
            return false;
        if (!Patienter(int(std::min<qint64>(pas, std::max<qint64>(1, limite.remainingTime())))))
            VerifierInterruption();
        // A row taken again asks the service twice each time: not as often.
        pas = std::min(pas * 2, lignes ? 200 : 50);
    }
}

void TSemaphore::Rendre(const QString& Nom) noexcept {
    TEtat& e = *etat_;
    TEtat::TTenu t;
    bool autreServeur = false;
    {
        std::lock_guard verrou(e.m);
        auto it = e.tenus.find(Nom);
        if (it == e.tenus.end() || it->second.prises <= 0 || it->second.fil != QThread::currentThreadId())
            return;
        if (--it->second.prises > 0)
            return;
        t = std::move(it->second);
        e.tenus.erase(it);
        autreServeur = e.serveurTenu();
    }
    TEtat::liberer(Nom, t, autreServeur);
    std::lock_guard verrou(e.m);
    e.libre.notify_all();
}

void TSemaphore::VerifierTenu(const QString& Nom) {
    TCible c;
    int session = 0;
    QString valeur;
    bool ligne = false;
    {
        std::lock_guard verrou(etat_->m);
        auto it = etat_->tenus.find(Nom);
        if (it == etat_->tenus.end() || it->second.prises <= 0 ||
            it->second.fil != QThread::currentThreadId())
            throw EGestion(QStringLiteral("Le verrou \"%1\" n'est pas tenu par ce poste : le travail n'a pas "
                                          "été enregistré, veuillez le recommencer.")
                               .arg(Nom));
        c = it->second.cible;
        session = it->second.session;
        valeur = it->second.valeur;
        ligne = it->second.ligne;
    }
    bool tenu = true;
    switch (c.genre) {
    case TGenreVerrou::Serveur:
        // Asked on the session that writes: a session lost raises, one that no longer holds the
        // lock answers so.
        if (TZuvDAL* moteur = moteurBase())
            tenu = AccesMoteur::VerrouServeurTenu(*moteur, c.nomServeur, session);
        else
            tenu = false;
        break;
    case TGenreVerrou::Lignes:
        tenu = !ligne || CreerObjetRequete(kDCompta, ligneSemaphore(Nom) + QStringLiteral(" AND SE_VAL = ") +
                                                         LitteralTexteSQL(valeur))
                                 ->RecordCount() > 0;
        break;
    case TGenreVerrou::Fichier:
        break; // the system keeps it while this process lives
    }
    if (!tenu)
        throw EGestion(
            QStringLiteral("Le verrou \"%1\" n'est plus tenu par ce poste (sa session sur le serveur "
                           "du dossier a pris fin) : le travail n'a pas été enregistré, veuillez le "
                           "recommencer.")
                .arg(Nom));
}

void TSemaphore::LibererTout() noexcept {
    TEtat& e = *etat_;
    std::map<QString, TEtat::TTenu> tenus;
    {
        std::lock_guard verrou(e.m);
        ++e.generation;
        for (auto it = e.tenus.begin(); it != e.tenus.end();) {
            if (it->second.prises > 0) {
                tenus.insert(std::move(*it));
                it = e.tenus.erase(it);
            } else {
                ++it;
            }
        }
    }
    // A word to the server under way ends before the base does.
    { std::lock_guard parole(e.entretien); }
    for (auto& [nom, t] : tenus)
        TEtat::liberer(nom, t, false);
    std::lock_guard verrou(e.m);
    e.libre.notify_all();
}

bool TSemaphore::ActiverSemaphore(const QString& Nom, const QString& Valeur, int Occurences, int Delai) {
    if (Delai < 0)
        throw ERangeError(QStringLiteral("Délai d'attente négatif (%1) !").arg(Delai));
    for (int i = 0; i < Occurences; ++i) {
        try {
            if (Prendre(Nom, Valeur, 0, true))
                return true;
            QThread::msleep(static_cast<unsigned long>(Delai));
            EcrireLigneErreur(QStringLiteral("le semaphore \"%1\" existe déjà !").arg(Nom));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            QThread::msleep(static_cast<unsigned long>(Delai));
            // A row of that name is the expected refusal; anything else is logged as it is.
            bool existe = false;
            try {
                existe = CreerObjetRequete(kDCompta, ligneSemaphore(Nom))->RecordCount() > 0;
            } catch (const std::exception&) {
            }
            EcrireLigneErreur(existe ? QStringLiteral("le semaphore \"%1\" existe déjà !").arg(Nom)
                                     : MessageException(e));
        }
    }
    return false;
}

void TSemaphore::DesactiverSemaphore(const QString& Nom, const QString& Valeur) {
    bool tenu = false;
    {
        std::lock_guard verrou(etat_->m);
        auto it = etat_->tenus.find(Nom);
        tenu = it != etat_->tenus.end() && it->second.prises > 0 &&
               it->second.fil == QThread::currentThreadId() && it->second.valeur == Valeur;
    }
    if (tenu)
        Rendre(Nom);
    else
        supprimerLigne(Nom, Valeur); // not held here with that value: another holder's row stays
}

void TSemaphore::ModifierSemaphore(const QString& Nom, const QString& Valeur) {
    ExecuterSQL(kDCompta, QStringLiteral("UPDATE SEMAPHORE SET SE_VAL = %1 WHERE SE_CODE = %2")
                              .arg(LitteralTexteSQL(Valeur), LitteralTexteSQL(Nom)));
    std::lock_guard verrou(etat_->m);
    if (auto it = etat_->tenus.find(Nom); it != etat_->tenus.end() && it->second.prises > 0) {
        if (it->second.cible.genre == TGenreVerrou::Lignes) {
            oublierLigne(Nom, it->second.valeur);
            noterLigne(Nom, Valeur);
        }
        it->second.valeur = Valeur;
    }
}

QString TSemaphore::ValeurSemaphore(const QString& Nom) {
    auto q = CreerObjetRequete(kDCompta, ligneSemaphore(Nom));
    if (!q || q->RecordCount() == 0)
        return QString();
    const QString valeur = q->Fields(0)->AsString();
    {
        std::lock_guard verrou(etat_->m);
        if (auto it = etat_->tenus.find(Nom); it != etat_->tenus.end() && it->second.prises > 0)
            return valeur;
    }
    const TCible c = cible(Nom);
    switch (c.genre) {
    case TGenreVerrou::Fichier:
        return FichierEnUtilisation(c.fichier) ? valeur : QString();
    case TGenreVerrou::Serveur:
        return AccesMoteur::VerrouServeurLibre(*c.moteur, c.nomServeur) ? QString() : valeur;
    case TGenreVerrou::Lignes:
        break;
    }
    return valeur;
}

void TSemaphore::SupprimerSemaphoreCollaborateur() {
    const QString collaborateur = CodeCollaborateurCourant();
    if (collaborateur.isEmpty())
        return;
    if (cible(QString()).genre == TGenreVerrou::Lignes) {
        // Without a lock that dies with its holder: the rows this workstation took.
        const QString dossier = NomRepertoireDossierCourant();
        QList<TLigneTenue> reste;
        for (const TLigneTenue& t : lireLignes()) {
            if (t.Dossier == dossier && t.Valeur == collaborateur)
                supprimerLigne(t.Nom, t.Valeur);
            else
                reste.append(t);
        }
        ecrireLignes(reste);
        return;
    }
    QStringList noms;
    {
        auto q = CreerObjetRequete(kDCompta, QStringLiteral("SELECT SE_CODE FROM SEMAPHORE WHERE SE_VAL = ") +
                                                 LitteralTexteSQL(collaborateur));
        std::lock_guard verrou(etat_->m);
        for (q->First(); !q->Eof(); q->Next())
            // This process's own locks are live.
            if (!etat_->tenus.count(q->Fields(0)->AsString()))
                noms << q->Fields(0)->AsString();
    }
    // A row whose lock can be taken at once was left by a holder that died; taken meanwhile, the
    // row stays (it names a live holder).
    for (const QString& nom : std::as_const(noms)) {
        if (!Prendre(nom, collaborateur, 0, false))
            continue;
        try {
            supprimerLigne(nom, collaborateur);
        } catch (...) {
            Rendre(nom);
            throw;
        }
        Rendre(nom);
    }
}
