#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Monnaie.h"
#include "platform/Plateforme.h"
#include "platform/Verrous.h"
#include "tests/support/Dossiers.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

TEST(CodePages, CaracteresWindows1252EtCp850) {
    struct Cas {
        const char16_t* texte;
        QByteArray ansi, oem;
    } cas[] = {
        {u"€", QByteArray("\x80"), QByteArray("?")},
        {u"œŒ", QByteArray("\x9c\x8c"), QByteArray("??")},
        {u"é", QByteArray("\xe9"), QByteArray("\x82")},
        {u"Ç à", QByteArray("\xc7 \xe0"), QByteArray("\x80 \x85")},
        {u"ÿ", QByteArray("\xff"), QByteArray("\x98")},
        {u"abc", QByteArray("abc"), QByteArray("abc")},
    };
    for (const auto& c : cas) {
        const QString t = QString::fromUtf16(c.texte);
        EXPECT_EQ(UnicodeVersAnsi(t), c.ansi) << t.toStdString();
        EXPECT_EQ(UnicodeVersOem(t), c.oem) << t.toStdString();
        if (!c.ansi.contains('?')) {
            EXPECT_EQ(AnsiVersUnicode(c.ansi), t);
        }
        if (!c.oem.contains('?')) {
            EXPECT_EQ(OemVersUnicode(c.oem), t);
        }
    }
}

TEST(CodePages, ToutOctetAnsiFaitLAllerRetour) {
    QByteArray tous;
    for (int b = 0; b < 256; ++b)
        tous.append(char(b));
    EXPECT_EQ(UnicodeVersAnsi(AnsiVersUnicode(tous)), tous);
    EXPECT_EQ(UnicodeVersOem(OemVersUnicode(tous)), tous);
}

TEST(Monnaie, ArrondisNommes) {
    struct Cas {
        double valeur;
        Arrondi regle;
        qint64 attendu;
    } cas[] = {
        {0.1, Arrondi::AuPlusProchePair, 1000},
        {1.00005, Arrondi::AuPlusProchePair, 10000}, // tie to even
        {1.00015, Arrondi::AuPlusProchePair, 10002},
        {1.00005, Arrondi::AuPlusProcheLoinDeZero, 10001},
        {-1.00005, Arrondi::AuPlusProcheLoinDeZero, -10001},
        {1.00009, Arrondi::Tronque, 10000},
        {-2.5, Arrondi::Tronque, -25000},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Monnaie::depuisDouble(c.valeur, c.regle).dixMilliemes(), c.attendu) << c.valeur;
}

TEST(Monnaie, SommeExacteEtArrondiDecimales) {
    const Monnaie s = Monnaie::depuisDouble(0.10, Arrondi::AuPlusProchePair) +
                      Monnaie::depuisDouble(0.20, Arrondi::AuPlusProchePair) -
                      Monnaie::depuisDouble(0.30, Arrondi::AuPlusProchePair);
    EXPECT_EQ(s, Monnaie());
    const Monnaie m = Monnaie::depuisDixMilliemes(12345); // 1,2345
    EXPECT_EQ(m.arrondie(2, Arrondi::AuPlusProcheLoinDeZero).dixMilliemes(), 12300);
    EXPECT_EQ(Monnaie::depuisDixMilliemes(12250).arrondie(2, Arrondi::AuPlusProchePair).dixMilliemes(),
              12200);
    EXPECT_EQ(Monnaie::depuisDixMilliemes(12350).arrondie(2, Arrondi::AuPlusProchePair).dixMilliemes(),
              12400);
    EXPECT_EQ(Monnaie::depuisDixMilliemes(-12500).arrondie(1, Arrondi::AuPlusProcheLoinDeZero).dixMilliemes(),
              -13000);
    EXPECT_TRUE(Monnaie::vide().estVide());
    EXPECT_THROW(Monnaie::depuisDouble(1e15, Arrondi::AuPlusProchePair), Exception);
    EXPECT_THROW(Monnaie::depuisDouble(std::nan(""), Arrondi::AuPlusProchePair), Exception);
    EXPECT_NO_THROW(Monnaie::depuisDouble(-9.2e14, Arrondi::AuPlusProchePair));
    EXPECT_NE(Monnaie::vide(), Monnaie());
}

TEST(DateJour, NumerosDeJours) {
    struct Cas {
        QDateTime dh;
        double jour;
    } cas[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0},
        {QDateTime(QDate(2024, 2, 29), QTime(12, 0)), 45351.5},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(9999, 12, 31), QTime(0, 0)), 2958465.0},
    };
    for (const auto& c : cas) {
        EXPECT_DOUBLE_EQ(DateHeureEnJour(c.dh), c.jour) << c.dh.toString().toStdString();
        if (c.jour != 0.0) {
            EXPECT_EQ(JourEnDateHeure(c.jour), c.dh) << c.jour;
        }
    }
    EXPECT_FALSE(JourEnDate(0).isValid());
    EXPECT_EQ(DateEnJour(QDate()), 0.0);
    EXPECT_EQ(JourEnDate(45351.99), QDate(2024, 2, 29));
    // A fraction that rounds to the next midnight moves to the next day.
    EXPECT_EQ(JourEnDateHeure(45351.9999999999), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
}

TEST(Plateforme, DossierTemporairePriveEtFin) {
    const QString d = RepertoireTemporairePrive();
    ASSERT_FALSE(d.isEmpty());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(d).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(FinApplicationDemandee());
    DemanderFinApplication();
    EXPECT_TRUE(FinApplicationDemandee());
    AnnulerFinApplication();
    EXPECT_THROW(Abort(), EAbort);
}

namespace {

// Waits up to five seconds for a condition, running the main thread's events meanwhile.
bool attendreQue(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 && !condition(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return condition();
}

// Forgets a stop asked of the program: an end request a watcher queued for the main thread is
// delivered first, so that it cannot come back in a later case before that case's own signal.
void oublierFinDemandee() {
    QCoreApplication::sendPostedEvents();
    AnnulerFinApplication();
}

std::atomic<int> g_interruptionsRompues{0};
std::atomic<bool> g_rompueAilleurs{false};

constexpr int kSignauxArret[] = {SIGTERM, SIGINT, SIGHUP};

// The stop signals taken as the system's default, or ignored, for a scope, whatever the test
// program was started with; put back after.
class DispositionsArret {
public:
    explicit DispositionsArret(std::initializer_list<int> ignores = {}) {
        for (std::size_t i = 0; i < std::size(kSignauxArret); ++i) {
            struct sigaction a {};
            a.sa_handler = std::find(ignores.begin(), ignores.end(), kSignauxArret[i]) != ignores.end()
                               ? SIG_IGN
                               : SIG_DFL;
            sigaction(kSignauxArret[i], &a, &avant_[i]);
        }
    }
    ~DispositionsArret() {
        for (std::size_t i = 0; i < std::size(kSignauxArret); ++i)
            sigaction(kSignauxArret[i], &avant_[i], nullptr);
    }
    DispositionsArret(const DispositionsArret&) = delete;
    DispositionsArret& operator=(const DispositionsArret&) = delete;

private:
    struct sigaction avant_[std::size(kSignauxArret)]{};
};

void (*gestionnaire(int signal))(int) {
    struct sigaction a {};
    sigaction(signal, nullptr, &a);
    return a.sa_handler;
}

} // namespace

// SIGTERM, SIGINT and SIGHUP while the guard lives: recorded, the waits registered broken on
// another thread, the program asked to end on its main thread, the safe points raising a silent
// abort of its own; the first signal is the one kept. Gone, the guard puts the former handlers
// back.
TEST(ArretParSignal, UnSignalDevientUnArretQueLeProgrammeVoit) {
    const DispositionsArret dispositions;
    static std::once_flag inscrite;
    const std::thread::id principal = std::this_thread::get_id();
    std::call_once(inscrite, [principal] {
        AjouterInterruptionAttentes([principal] {
            ++g_interruptionsRompues;
            g_rompueAilleurs = std::this_thread::get_id() != principal;
        });
    });
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(NomSignal(signal).toStdString());
        struct sigaction avant {};
        ASSERT_EQ(sigaction(signal, nullptr, &avant), 0);
        oublierFinDemandee();
        g_interruptionsRompues = 0;
        {
            TArretParSignal arret;
            EXPECT_FALSE(InterruptionDemandee());
            EXPECT_NO_THROW(VerifierInterruption());
            ASSERT_EQ(::raise(signal), 0);
            EXPECT_TRUE(attendreQue([] { return FinApplicationDemandee(); }));
            EXPECT_EQ(SignalInterruption(), signal);
            EXPECT_THROW(VerifierInterruption(), EInterruption);
            EXPECT_EQ(g_interruptionsRompues.load(), 1);
            EXPECT_TRUE(g_rompueAilleurs.load());
            // another kind of signal meanwhile: the first one stays the cause
            if (signal != SIGHUP) {
                ASSERT_EQ(::raise(SIGHUP), 0);
                QThread::msleep(50);
                EXPECT_EQ(SignalInterruption(), signal);
                EXPECT_EQ(g_interruptionsRompues.load(), 1);
            }
        }
        struct sigaction apres {};
        ASSERT_EQ(sigaction(signal, nullptr, &apres), 0);
        EXPECT_EQ(apres.sa_handler, avant.sa_handler);
        AnnulerInterruption();
    }
    EXPECT_TRUE(dynamic_cast<const EAbort*>(&static_cast<const std::exception&>(EInterruption())));
    oublierFinDemandee();
    EXPECT_EQ(NomSignal(SIGTERM), QStringLiteral("SIGTERM"));
}

// SIGHUP and SIGINT ignored when the guard is made (nohup, a background job) stay ignored while it
// lives: raised, they are nothing; SIGTERM, ignored as well, is handled all the same. Gone, the guard
// leaves each as it found it.
TEST(ArretParSignal, LesSignauxIgnoresLeRestentSaufSIGTERM) {
    const DispositionsArret dispositions({SIGTERM, SIGINT, SIGHUP});
    oublierFinDemandee();
    {
        TArretParSignal arret;
        for (const int signal : {SIGINT, SIGHUP}) {
            SCOPED_TRACE(NomSignal(signal).toStdString());
            EXPECT_EQ(gestionnaire(signal), SIG_IGN);
            ASSERT_EQ(::raise(signal), 0);
            EXPECT_FALSE(InterruptionDemandee());
        }
        EXPECT_NE(gestionnaire(SIGTERM), SIG_IGN);
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_EQ(SignalInterruption(), SIGTERM);
        EXPECT_TRUE(attendreQue([] { return FinApplicationDemandee(); }));
    }
    for (const int signal : kSignauxArret)
        EXPECT_EQ(gestionnaire(signal), SIG_IGN) << NomSignal(signal).toStdString();
    AnnulerInterruption();
    oublierFinDemandee();
}

// What the program was doing at the signal is read by the thread that says the stop, the watcher
// held back as a loaded machine may hold it: the work set when the signal came, whether it is read
// before the program moves on to another or after.
TEST(ArretParSignal, LeTravailAuSignalSeLitSansLeVeilleur) {
    const DispositionsArret dispositions;
    for (const bool changerAvant : {false, true}) {
        SCOPED_TRACE(changerAvant ? "changerAvant" : "lireAvant");
        oublierFinDemandee();
        std::atomic<bool> retenu{false}, relache{false};
        DefinirCrochetArretPourTests([&](TMomentArret moment, const QString&) {
            if (moment != TMomentArret::SignalPrisParLeVeilleur)
                return;
            retenu = true;
            for (int i = 0; i < 1000 && !relache; ++i)
                QThread::msleep(10);
        });
        {
            TArretParSignal arret;
            DefinirTravailEnCours(QStringLiteral("la vérification du dossier 0001"));
            EXPECT_EQ(TravailAuSignal(), QString());
            ASSERT_EQ(::raise(SIGTERM), 0);
            EXPECT_TRUE(attendreQue([&] { return retenu.load(); }));
            if (!changerAvant)
                EXPECT_EQ(TravailAuSignal(), QStringLiteral("la vérification du dossier 0001"));
            DefinirTravailEnCours(QStringLiteral("le jeu de son script"));
            DefinirTravailEnCours(QString());
            EXPECT_EQ(TravailAuSignal(), QStringLiteral("la vérification du dossier 0001"));
            relache = true;
            EXPECT_TRUE(attendreQue([] { return FinApplicationDemandee(); }));
        }
        DefinirCrochetArretPourTests({});
        AnnulerInterruption();
        EXPECT_EQ(TravailAuSignal(), QString());
    }
    oublierFinDemandee();
}

// A step that must not begin once a stop was asked: refused after the signal, the work it stopped
// named; begun before it, the step is the work named.
TEST(ArretParSignal, UnTravailNeCommencePasApresLeSignal) {
    const DispositionsArret dispositions;
    oublierFinDemandee();
    for (const bool signalAvant : {false, true}) {
        SCOPED_TRACE(signalAvant ? "signalAvant" : "signalApres");
        {
            TArretParSignal arret(20, {}, QStringLiteral("la vérification du dossier 0001"));
            if (signalAvant)
                ASSERT_EQ(::raise(SIGTERM), 0);
            EXPECT_EQ(DefinirTravailSaufArret(QStringLiteral("le jeu de son script")), !signalAvant);
            if (!signalAvant)
                ASSERT_EQ(::raise(SIGTERM), 0);
            EXPECT_EQ(TravailAuSignal(), signalAvant ? QStringLiteral("la vérification du dossier 0001")
                                                     : QStringLiteral("le jeu de son script"));
            EXPECT_TRUE(attendreQue([] { return FinApplicationDemandee(); }));
        }
        AnnulerInterruption();
        oublierFinDemandee();
    }
}

// A stop signal sent while the thread that runs the program has it blocked (as the program starts
// itself again) waits for that thread, or for the new image: no thread of the guard's takes it and
// loses it. In a child process, whose only other thread is the watcher.
TEST(ArretParSignal, UnSignalBloqueAttendLeFilQuiLeBloque) {
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        const DispositionsArret dispositions;
        TArretParSignal arret;
        BloquerSignauxArret(true);
        ::kill(::getpid(), SIGTERM);
        ::usleep(300000);
        const bool pris = InterruptionDemandee();
        BloquerSignauxArret(false);
        ::_exit(pris ? 2 : SignalInterruption() == SIGTERM ? 0 : 3);
    }
    int statut = 0;
    ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
    ASSERT_TRUE(WIFEXITED(statut)) << "ended by signal " << WTERMSIG(statut);
    EXPECT_EQ(WEXITSTATUS(statut), 0) << "2: taken while blocked; 3: never taken";
}

// A program that has not ended within the bound after the signal (a wait nothing breaks), or that
// gets the same signal again during its stop (not at once: a time-out's tool sends it twice), is
// ended by the watcher: what it was given to say
// first (and why), the files registered removed, then the status 1 (never the system's default
// action); another kind of signal meanwhile changes nothing. A lock file registered goes as its last
// user removes it: the program's own (held twice by it), not one another process holds a lock on.
// In a child process, whose main thread sleeps past the bound.
TEST(ArretParSignal, FinForceeApresLeDelaiOuAuSecondSignal) {
    const struct {
        const char* nom;
        int delai;                // the bound given, in seconds
        std::vector<int> signaux; // raised in turn
        int ecartMs;              // between two of them
        TFinForcee raison;        // what the watcher says
        int avantMs;              // the child ends within this
    } cas[] = {
        {"Delai", 1, {SIGTERM}, 0, TFinForcee::Delai, 8000},
        {"SecondSignal", 30, {SIGTERM, SIGTERM}, 400, TFinForcee::SecondSignal, 5000},
        {"SecondSignalSIGINT", 30, {SIGINT, SIGINT}, 400, TFinForcee::SecondSignal, 5000},
        {"AutreGenreSansEffet", 1, {SIGTERM, SIGHUP}, 100, TFinForcee::Delai, 8000},
        // a time-out's tool signals the program, then its process group: one stop
        {"MemeSignalDeuxFoisALaFois", 1, {SIGTERM, SIGTERM}, 0, TFinForcee::Delai, 8000},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        test::DossierTemporaire d;
        const QByteArray temoin = QFile::encodeName(d.fichier(QStringLiteral("fin-forcee")));
        const QString base = d.ecrire(QStringLiteral("TEMP(moi_0).MDB"), QByteArray("base"));
        const QString propre = d.fichier(QStringLiteral("TEMP(moi_0).ldb"));
        const QString partage = d.fichier(QStringLiteral("C_COMMUN.ldb"));
        VerrouFichier autre; // another process's lock, this one's
        ASSERT_TRUE(autre.prendre(partage, TTypeVerrou::Partage, false, true));
        QElapsedTimer duree;
        duree.start();
        const pid_t enfant = ::fork();
        ASSERT_GE(enfant, 0);
        if (enfant == 0) {
            autre.liberer(); // (its descriptor closed here only: the lock stays the parent's)
            const DispositionsArret dispositions;
            VerrouFichier verrous[3];
            if (!verrous[0].prendre(propre, TTypeVerrou::Partage, false, true) ||
                !verrous[1].prendre(propre, TTypeVerrou::Partage) ||
                !verrous[2].prendre(partage, TTypeVerrou::Partage))
                ::_exit(3);
            InscrireVerrouFinForcee(propre);
            InscrireVerrouFinForcee(propre);
            InscrireVerrouFinForcee(partage);
            TArretParSignal arret(c.delai, [&temoin](TFinForcee raison) {
                const int fd = ::open(temoin.constData(), O_WRONLY | O_CREAT, 0600);
                const char r = raison == TFinForcee::SecondSignal ? '2' : 'D';
                [[maybe_unused]] const ssize_t n = ::write(fd, &r, 1);
                ::close(fd);
            });
            InscrireFichierFinForcee(base);
            for (const int s : c.signaux) {
                ::raise(s);
                ::usleep(useconds_t(c.ecartMs) * 1000);
            }
            ::sleep(40);
            ::_exit(0);
        }
        int statut = 0;
        pid_t fini = 0;
        for (int i = 0; i < 1000 && (fini = ::waitpid(enfant, &statut, WNOHANG)) == 0; ++i)
            QThread::msleep(10);
        if (fini == 0) {
            ::kill(enfant, SIGKILL);
            ::waitpid(enfant, &statut, 0);
            FAIL() << "the child did not end";
        }
        EXPECT_LT(duree.elapsed(), c.avantMs);
        ASSERT_TRUE(WIFEXITED(statut)) << "ended by signal " << WTERMSIG(statut);
        EXPECT_EQ(WEXITSTATUS(statut), 1);
        EXPECT_EQ(test::lireFichier(QString::fromLocal8Bit(temoin)),
                  QByteArray(c.raison == TFinForcee::SecondSignal ? "2" : "D"));
        EXPECT_FALSE(QFileInfo::exists(base));
        EXPECT_FALSE(QFileInfo::exists(propre));
        EXPECT_TRUE(QFileInfo::exists(partage));
    }
}

// The platform's waits end within a tenth of a second or so once a signal asks the program to stop,
// whatever their own bound: a descriptor that never gets ready, a pause, a lock another holds.
TEST(ArretParSignal, LesAttentesFinissentAuSignal) {
    test::DossierTemporaire d;
    const QString fichier = d.ecrire(QStringLiteral("verrou"), QByteArray());
    VerrouFichier autre;
    ASSERT_TRUE(autre.prendre(fichier, TTypeVerrou::Exclusif));
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const struct {
        const char* nom;
        std::function<bool()> attendre; // true: ended as a stop ends it
    } cas[] = {
        {"Descripteur", [&] { return AttendreDescripteur(tube[0], true, 60000) == -1 && errno == EINTR; }},
        {"Pause", [] { return !Patienter(60000); }},
        {"Verrou",
         [&] {
             VerrouFichier v;
             return !v.prendre(fichier, TTypeVerrou::Exclusif, true) && errno == EINTR;
         }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        oublierFinDemandee();
        TArretParSignal arret;
        std::thread signal([] {
            QThread::msleep(300);
            ::kill(::getpid(), SIGTERM);
        });
        QElapsedTimer duree;
        duree.start();
        std::future<bool> fin = std::async(std::launch::async, c.attendre);
        const bool arretee = fin.wait_for(std::chrono::seconds(5)) == std::future_status::ready && fin.get();
        signal.join();
        EXPECT_TRUE(arretee);
        EXPECT_LT(duree.elapsed(), 2000);
        AnnulerInterruption();
    }
    oublierFinDemandee();
    ::close(tube[0]);
    ::close(tube[1]);
}
