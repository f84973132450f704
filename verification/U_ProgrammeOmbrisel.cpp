#include "verification/U_ProgrammeOmbrisel.h"

#include "accounting/U_EnregistrementCompta.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "editions/U_EnregistrementEditions.h"
#include "editions/impression/U_QRTexte.h"
#include "environment/U_EnregistrementEnvironnement.h"
#include "environment/configuration/F_Configuration.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_OuvrirCabinet.h"
#include "environment/yavclient/U_EnregistrementYavClient.h"
#include "foundation/noyau/U_ArgumentsProgramme.h"
#include "foundation/noyau/U_DemarrageFondation.h"
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "foundation/noyau/U_ImpressionTexte.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "ged/U_EnregistrementGed.h"
#include "payroll/D_BDDPaie.h"
#include "payroll/U_EnregistrementPaie.h"
#include "platform/Plateforme.h"
#include "upgrade/U_CatalogueEtapes.h"
#include "verification/F_Ombrisel.h"
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayList>
#include <QtCore/QList>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {
// The text lists print through the editions unless a printer was put in place before the start
// (a test's); the program removes only its own.
bool imprimeurTexteDuProgramme = false;

// Qt's own notes are not for the person who started the program: once the error log is open,
// those that can matter go there and the platform's notices to the trace; before, and a fatal
// one, as Qt shows them.
QtMessageHandler messagesQtParDefaut = nullptr;
void messageQt(QtMsgType type, const QMessageLogContext& contexte, const QString& texte) {
    if (JournaliserMessageQt(type, contexte.category, texte))
        return;
    if (messagesQtParDefaut)
        messagesQtParDefaut(type, contexte, texte);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, contexte, texte)));
}
// A scripted run ends once its script can do nothing more: no window is playing its section (what
// a played line opened is waited for, however long it takes), and every line has been played, or
// the current line has stayed unplayed a while, no window playing it (the script stops there). An
// ended script leaves nobody to close the window.
class TFinScript : public QObject {
public:
    TFinScript() {
        minuteur_.setInterval(250);
        QObject::connect(&minuteur_, &QTimer::timeout, this, [this] { examiner(); });
        minuteur_.start();
    }

private:
    void examiner() {
        if (!ScriptMacro || FinApplicationDemandee() || TRejeuMacro::EnCours() > 0) {
            tours_ = 0;
            return;
        }
        if (!EstModeMacro()) {
            DemanderFinApplication();
            return;
        }
        if (LigneMacro != ligne_) {
            ligne_ = LigneMacro;
            tours_ = 0;
            return;
        }
        if (++tours_ < 8)
            return;
        SignalerArretMacro(LigneMacro,
                           QStringLiteral("Macro->Ligne jouée par aucune fenêtre : fin du programme"));
        DemanderFinApplication();
    }

    QTimer minuteur_;
    int ligne_ = -1;
    int tours_ = 0;
};

} // namespace

namespace {

// What the start before the application object knows (whether a script runs, the platforms a
// scheduled run tries before the offscreen one, and what QT_QPA_PLATFORM held before), Qt's notes
// while the application object is made, and the display that could not be opened.
bool g_scripte = false;
bool g_repliHorsEcran = false;
QByteArray g_plateformeDeLaSession;
struct TMessageDemarrage {
    QString forme;        // as Qt shows it
    QString texte;        // its text alone
    QByteArray categorie; // its category ("qt.qpa.xcb"...)
};
QList<TMessageDemarrage> g_messagesDemarrage;
QString g_affichageRefuse;
// The X display whose server did not answer, left aside before Qt tried it.
QString g_affichageMuet;

// The line that says how a signal stopped the program is said once: by the program as it ends,
// or by a forced end; in the log, or on standard error where there is no log (yet, or any more).
// The saying is held until the line is written: a forced end that comes while the program writes
// it waits for the write (the process would end with the line unsaid), at most
// kAttenteLigneArret; past that, the forced end says its own line on standard error.
std::timed_mutex g_mutexArret;
bool g_arretDit = false; // (g_mutexArret)
constexpr auto kAttenteLigneArret = std::chrono::seconds(2);
void ecrireSurSortieErreur(const QString& ligne) {
    std::fprintf(stderr, "%s\n", ligne.toLocal8Bit().constData());
    std::fflush(stderr);
}
void direAvantDemarrage(const QString& message);
// (AvantDemarrage: before the program's own start-up, said as direAvantDemarrage says it)
void direArret(const QString& ligne, bool AvantDemarrage = false) {
    std::unique_lock verrou(g_mutexArret, std::defer_lock);
    if (!verrou.try_lock_for(kAttenteLigneArret)) {
        ecrireSurSortieErreur(ligne); // the other thread's write stands still
        return;
    }
    if (g_arretDit)
        return;
    g_arretDit = true;
    AppelerCrochetArret(TMomentArret::LigneArretPrise);
    if (AvantDemarrage)
        direAvantDemarrage(ligne);
    else if (!EcrireLigneErreur(ligne) && !JournalSurSortieErreur())
        ecrireSurSortieErreur(ligne);
}

QString debutArret(int signal = SignalInterruption()) {
    return QStringLiteral("Programme interrompu par le signal %1").arg(NomSignal(signal));
}

// " pendant <what the program was doing at the signal>", or nothing; read by the thread that says
// the line (the main thread as the program ends, the watcher at a forced end).
QString pendantLeSignal() {
    const QString travail = TravailAuSignal();
    return travail.isEmpty() ? QString() : QStringLiteral(" pendant %1").arg(travail);
}

// The display the session names (as Qt takes it: Wayland first).
QString affichageNomme() {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("WAYLAND_DISPLAY=") + qEnvironmentVariable("WAYLAND_DISPLAY");
    return QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY");
}

// A French message of a start that cannot go on, before the program's own start-up: on standard
// error, and in the error log as a run's first lines would be (the log opened as at a start).
void direAvantDemarrage(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    const QString prive = RepertoireTemporairePrive();
    if (prive.isEmpty())
        return;
    const bool ouvert = !NomFichierErreurs().isEmpty();
    if (!ouvert && !InitialiserFichierErreurs(prive + u'/', QString(), false))
        return;
    EcrireLigneErreur(message);
    if (!ouvert)
        FermerFichierErreurs();
}

// Qt's own cause of a display that could not be opened (its first note on the display), else its
// fatal message's first line.
QString causeAffichage(const QString& fatal) {
    for (const TMessageDemarrage& m : std::as_const(g_messagesDemarrage))
        if (m.texte.contains(QLatin1String("connect to display")) ||
            m.texte.contains(QLatin1String("Wayland")) || m.texte.contains(QLatin1String("wayland")))
            return m.texte;
    return fatal.section(u'\n', 0, 0);
}

// The platforms of the displays the session names, for QT_QPA_PLATFORM where it names none:
// Wayland first, as the display is named (affichageNomme), then X11 (Qt's own default, also where
// DISPLAY is not set).
QByteArray plateformesDeLaSession() {
    QByteArrayList plateformes;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        plateformes << "wayland";
    plateformes << "xcb";
    return plateformes.join(';');
}

// A list of platforms (QT_QPA_PLATFORM's form: names separated by ";", each with its arguments
// after ":"): whether it holds the one named, and the list without it.
QByteArray nomPlateforme(const QByteArray& plateforme) {
    return plateforme.split(':').constFirst().trimmed().toLower();
}
bool tentePlateforme(const QByteArray& plateformes, const QByteArray& nom) {
    for (const QByteArray& p : plateformes.split(';'))
        if (nomPlateforme(p) == nom)
            return true;
    return false;
}
QByteArray sansPlateforme(const QByteArray& plateformes, const QByteArray& nom) {
    QByteArrayList gardees;
    for (const QByteArray& p : plateformes.split(';'))
        if (nomPlateforme(p) != nom)
            gardees << p;
    return gardees.join(';');
}

// Why the Wayland compositor WAYLAND_DISPLAY names could not be reached, in French, when the
// program can tell (its socket, taken in the runtime folder as the Wayland client library takes
// it, is not there or nobody listens on it; Qt's Wayland platform is not installed); else empty.
QString causeWayland() {
    const QByteArray nom = qgetenv("WAYLAND_DISPLAY");
    QByteArray chemin = nom;
    if (!chemin.startsWith('/')) {
        const QByteArray dossier = qgetenv("XDG_RUNTIME_DIR");
        if (dossier.isEmpty())
            return QStringLiteral("aucun répertoire d'exécution (XDG_RUNTIME_DIR) où trouver sa socket");
        chemin = dossier + '/' + chemin;
    }
    const QString affiche = QString::fromLocal8Bit(chemin);
    struct stat st {};
    if (::stat(chemin.constData(), &st) != 0)
        return QStringLiteral("aucun compositeur Wayland n'écoute sur \"%1\" : ce fichier n'existe pas")
            .arg(affiche);
    if (!S_ISSOCK(st.st_mode))
        return QStringLiteral("\"%1\" n'est pas la socket d'un compositeur Wayland").arg(affiche);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    if (std::size_t(chemin.size()) < sizeof adresse.sun_path) {
        std::memcpy(adresse.sun_path, chemin.constData(), std::size_t(chemin.size()));
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool refuse = s >= 0 &&
                            ::connect(s, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0 &&
                            errno == ECONNREFUSED;
        if (s >= 0)
            ::close(s);
        if (refuse)
            return QStringLiteral("aucun compositeur Wayland n'écoute sur \"%1\" (connexion refusée)")
                .arg(affiche);
    }
    for (const TMessageDemarrage& m : std::as_const(g_messagesDemarrage))
        if (m.texte.contains(QLatin1String("platform plugin \"wayland\"")))
            return QStringLiteral("la plateforme Wayland de Qt n'est pas installée (paquet qt6-wayland)");
    return QString();
}

// Why the display the session names could not be opened: the program's own French cause of a
// Wayland compositor where it can tell it, else Qt's (its first note on the display, or its fatal
// message's first line), marked as such.
QString causeAffichageDite(const QString& fatal) {
    const QByteArray plateformes =
        g_plateformeDeLaSession.isEmpty() ? plateformesDeLaSession() : g_plateformeDeLaSession;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && tentePlateforme(plateformes, "wayland"))
        if (const QString cause = causeWayland(); !cause.isEmpty())
            return cause;
    return QStringLiteral("Qt : ") + causeAffichage(fatal);
}

// How long a start waits for the server of its display to answer before it takes it as one that
// cannot be reached (a server that answers does so in a moment).
constexpr int kDelaiReponseAffichageS = 5;

// The platforms without those whose display's server does not answer (Wayland's compositor, the X
// server of DISPLAY); the first such display is kept in g_affichageMuet. A stop asked meanwhile
// leaves the list as it is.
QByteArray sansAffichagesMuets(const QByteArray& plateformes) {
    QByteArray essayees = plateformes;
    const struct {
        const char* plateforme;
        const char* variable;
        bool (*repond)(const QByteArray&, int);
    } affichages[] = {{"wayland", "WAYLAND_DISPLAY", &ServeurWaylandRepond},
                      {"xcb", "DISPLAY", &ServeurX11Repond}};
    for (const auto& a : affichages) {
        const QByteArray valeur = qgetenv(a.variable);
        if (!tentePlateforme(essayees, a.plateforme) || valeur.isEmpty() ||
            a.repond(valeur, kDelaiReponseAffichageS * 1000) || InterruptionDemandee())
            continue;
        essayees = sansPlateforme(essayees, a.plateforme);
        if (g_affichageMuet.isEmpty())
            g_affichageMuet = QString::fromLatin1(a.variable) + u'=' + QString::fromLocal8Bit(valeur);
    }
    return essayees;
}

} // namespace

void FinForceeOmbrisel(TFinForcee Raison) {
    switch (Raison) {
    case TFinForcee::SansPointSur:
        // (the start before the application object stands: nothing of the run is under way)
        direArret(debutArret() + pendantLeSignal() + QStringLiteral(" : fin du programme"), true);
        return;
    case TFinForcee::SecondSignal:
        direArret(debutArret() + pendantLeSignal() +
                  QStringLiteral(", puis une deuxième fois : il est arrêté sur-le-champ"));
        return;
    case TFinForcee::Delai:
        break;
    }
    direArret(debutArret() + pendantLeSignal() +
              QStringLiteral(" : il ne s'est pas arrêté dans les %1 secondes, il est arrêté sur-le-champ")
                  .arg(DelaiFinApresSignal));
}

int PreparerPlateformeOmbrisel(int argc, char** argv) {
    const QStringList arguments = ArgumentsProgramme(argc, argv).mid(1);
    g_scripte = ArgumentMacro(arguments);
    // A runtime folder Qt can use without complaining, and that is private: the program's own
    // when the session has none (a scheduler's) or one Qt refuses (a start again gets the session's
    // back and chooses as this one did).
    AdopterRepertoireExecutionPrive();
    g_plateformeDeLaSession = qgetenv("QT_QPA_PLATFORM");
    const bool affichage = !g_plateformeDeLaSession.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY") ||
                           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (affichage) {
        const QByteArray plateformes =
            g_plateformeDeLaSession.isEmpty() ? plateformesDeLaSession() : g_plateformeDeLaSession;
        if (tentePlateforme(plateformes, "offscreen"))
            return 0;
        // Qt's connection to a display server that takes it and never answers (a server frozen,
        // a host that drops the connection) waits for ever: one that has not answered within a
        // bound is left aside, as a display that cannot be reached is (unless a stop cut the wait
        // short).
        const QByteArray essayees = sansAffichagesMuets(plateformes);
        if (g_scripte) {
            // A scheduled run whose display cannot be opened (a DISPLAY left in a crontab, a
            // session gone, a plugin missing) goes on without a screen, as it would have without
            // a display: Qt tries the offscreen platform after the session's, in this one start
            // of the program.
            g_repliHorsEcran = true;
            qputenv("QT_QPA_PLATFORM",
                    essayees.isEmpty() ? QByteArray("offscreen") : essayees + ";offscreen");
        } else if (essayees.isEmpty() && !g_affichageMuet.isEmpty()) {
            // An attended start whose display does not answer ends as one that cannot open it.
            direAvantDemarrage(
                QStringLiteral(
                    "Ombrisel : l'affichage \"%1\" n'a pas pu être ouvert, le programme s'arrête (son "
                    "serveur n'a pas répondu en %2 secondes)")
                    .arg(g_affichageMuet)
                    .arg(kDelaiReponseAffichageS));
            return 1;
        } else if (essayees != plateformes) {
            // (the session's setting given back once the application object stands)
            g_repliHorsEcran = true;
            qputenv("QT_QPA_PLATFORM", essayees);
        }
        return 0;
    }
    if (g_scripte) {
        // Nobody watches a scheduled run: it runs without a screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return 0;
    }
    direAvantDemarrage(
        QStringLiteral("Ombrisel : aucun affichage n'est disponible (ni DISPLAY ni WAYLAND_DISPLAY) : "
                       "la fenêtre du programme ne peut pas s'ouvrir. Lancez-le dans une session "
                       "graphique, ou avec /MACRO=<script> pour une exécution programmée."));
    if (InterruptionDemandee())
        direArret(debutArret() + QStringLiteral(" pendant le démarrage du programme : fin du programme"));
    return 1;
}

void MessageQtAuDemarrage(QtMsgType type, const QMessageLogContext& contexte, const QString& texte) {
    if (type != QtFatalMsg) {
        // Kept until the application object stands (a display that cannot be opened is told in
        // French, not in Qt's notes); the program's own folder says what Qt would of the runtime
        // folder.
        if (!EstPlainteRepertoireExecutionQt(texte))
            g_messagesDemarrage.append({qFormatLogMessage(type, contexte, texte), texte,
                                        QByteArray(contexte.category ? contexte.category : "")});
        return;
    }
    const QString cause = causeAffichageDite(texte);
    if (InterruptionDemandee()) {
        direArret(debutArret() + QStringLiteral(" pendant le démarrage du programme : fin du programme"),
                  true);
        std::_Exit(1);
    }
    // Said in French, and an ordinary failure rather than an abort.
    direAvantDemarrage(
        QStringLiteral("Ombrisel : l'affichage \"%1\" n'a pas pu être ouvert, le programme s'arrête (%2)")
            .arg(affichageNomme(), cause));
    std::_Exit(1);
}

void FinirMessagesQtAuDemarrage() {
    const bool horsEcran = g_repliHorsEcran && QGuiApplication::platformName() == u"offscreen";
    if (horsEcran) {
        // The display could not be opened: said once in the log, not in Qt's notes of the
        // platforms it tried; the programs the run starts inherit the platform it runs on.
        g_affichageRefuse =
            g_affichageMuet.isEmpty()
                ? QStringLiteral("\"%1\" injoignable (%2)").arg(affichageNomme(), causeAffichageDite({}))
                : QStringLiteral("\"%1\" injoignable (son serveur n'a pas répondu en %2 secondes)")
                      .arg(g_affichageMuet)
                      .arg(kDelaiReponseAffichageS);
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (g_repliHorsEcran) {
        // (the session's setting given back to the programs the run starts)
        if (g_plateformeDeLaSession.isEmpty())
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", g_plateformeDeLaSession);
    }
    for (const TMessageDemarrage& m : std::as_const(g_messagesDemarrage))
        if (!horsEcran || !m.categorie.startsWith("qt.qpa."))
            std::fprintf(stderr, "%s\n", qUtf8Printable(m.forme));
    g_messagesDemarrage.clear();
    g_repliHorsEcran = false;
}

void DemarrerProgrammeOmbrisel(const QStringList& Arguments) {
    DemarrerUtilsDivers(Arguments);
    DemarrerImpression();
    if (!ImpressionTexteDisponible()) {
        EnregistrerImpressionTexte();
        imprimeurTexteDuProgramme = true;
    }
    EnregistrerCoucheDonnees();
    EnregistrerEtapesMiseAJour();
    EnregistrerComptabilite();
    EnregistrerEnvironnement();
    EnregistrerConfiguration();
    EnregistrerGed();
    InitialiserClientYav();
    EnregistrerPaie();
}

void ArreterProgrammeOmbrisel() {
    ArreterModulesOmbrisel();
    ArreterUtilsDivers();
}

void ArreterModulesOmbrisel() {
    // The payroll module holds tables of the environment's bases: it goes before them.
    LibererDataModuleBDDPaie();
    LibererEnvironnement();
    if (imprimeurTexteDuProgramme) {
        DefinirImprimeurTexte({});
        imprimeurTexteDuProgramme = false;
    }
    ArreterImpression();
}

int ExecuterProgrammeOmbrisel(const QStringList& Arguments) {
    messagesQtParDefaut = qInstallMessageHandler(messageQt);
    g_arretDit = false;
    // SIGTERM, SIGINT, SIGHUP (a scheduler's time-out, Ctrl+C, a session that ends): the work under
    // way stops at its next safe point and the program ends as a failure, said in the log. main
    // handles them from its first statement; a run without it (inside another program) here. The
    // start is what a stop names from the moment the guard stands.
    DefinirTravailEnCours(QStringLiteral("le démarrage du programme"));
    std::optional<TArretParSignal> arret;
    if (!ArretParSignalActif())
        arret.emplace(DelaiFinApresSignal, FinForceeOmbrisel);
    DemarrerProgrammeOmbrisel(Arguments);
    if (!g_affichageRefuse.isEmpty()) {
        EcrireLigneErreur(QStringLiteral("Affichage %1 : l'exécution programmée se poursuit sans écran")
                              .arg(g_affichageRefuse));
        g_affichageRefuse.clear();
    }
    // What the verification was doing when a signal stopped it (empty: nothing of its run).
    QString enCours;
    int resultat = 0;
    // A signal came before the program's status was decided: its job is stopped, not done. One
    // that comes after keeps that status.
    bool arrete = false;
    if (const QString erreur = ErreurScriptMacro(); !erreur.isEmpty()) {
        // A scheduled run whose script cannot be read has nothing to play: it ends at once, not
        // done (the log has the line already; the box does not wait).
        _MessageDlg(erreur, mtError, mbOK);
        resultat = 1;
        arrete = InterruptionDemandee();
    } else if (InterruptionDemandee()) {
        // Stopped while it started: nothing more is done (the line below says so).
        resultat = 1;
        arrete = true;
    } else {
        TFormOmbrisel fenetre;
        FenetrePrincipale = &fenetre;
        // The firm opens before the window shows: a refusal or an abandon ends the program
        // without it, with a non-zero exit status and its message in the error log.
        DefinirTravailEnCours(QStringLiteral("l'ouverture du cabinet"));
        TOuvrirCabinet ouverture;
        ouverture.Appli = aCompta;
        bool ouvert = false;
        try {
            ouvert = ouverture.Executer();
        } catch (const std::exception& e) {
            if (!EstAbandonSilencieux(e)) {
                JournaliserErreur(e);
                _MessageDlg(TexteException(e), mtError, mbOK);
            }
        }
        if (!ouvert) {
            DemanderFinApplication();
            resultat = 1;
        } else if (!CodeCabinetCourant().isEmpty()) {
            DefinirCabinetJournal(CodeCabinetCourant());
        }
        DefinirTravailEnCours(QStringLiteral("l'ouverture de la fenêtre du programme"));
        fenetre.OuvrirCabinet = [ouvert] { return ouvert; };
        // The snapshot comes from the firm's central database, connected with the system account.
        fenetre.BaseCentrale = []() -> TZuvDataBase& {
            return DataModuleBDDCommun()._MySQLDataBaseDB_YAV_CLIENT();
        };
        if (!FinApplicationDemandee()) {
            // The window is a dialog: "Fermer" ends it (hidden, not closed), and the program with it.
            // A script may close it while it shows (its first replay can run before the event loop
            // does): the request is kept until the loop would start.
            QObject::connect(&fenetre, &QDialog::finished, qApp, [] { DemanderFinApplication(); });
            std::unique_ptr<TFinScript> finScript;
            if (EstExecutionScriptee())
                finScript = std::make_unique<TFinScript>();
            fenetre.show();
            // Between the works that name themselves (each dossier's verification) the program is
            // at its window, a scheduled run playing its script: a stop there names that.
            DefinirTravailEnCours(EstExecutionScriptee() ? QStringLiteral("le jeu de son script")
                                                         : QStringLiteral("l'usage de sa fenêtre"));
            if (!FinApplicationDemandee())
                resultat = QApplication::exec();
            enCours = fenetre.Verification().EnCours;
            // The program ended with lines of its script left unplayed (a window closed before
            // its section was done): the script stopped there.
            if (resultat == 0 && EstModeMacro() && !ScriptMacroArrete())
                SignalerArretMacro(LigneMacro,
                                   QStringLiteral("Macro->Programme terminé avant la fin du script"));
            // How the script ended, whoever closed the window (its own last lines included), and
            // how the job went; a signal's stop says both itself, below.
            arrete = InterruptionDemandee();
            if (!arrete) {
                if (ScriptMacroArrete())
                    EcrireLigneErreur(QStringLiteral("Macro->Script arrêté avant sa fin : fin du programme"));
                else if (ScriptMacro && !EstModeMacro())
                    EcrireLigneErreur(QStringLiteral("Macro->Script joué jusqu'au bout : fin du programme"));
                // A start-up or a last run that failed, or a script stopped short: the program's
                // job was not done. A run that skipped rows it could not read says so (2).
                if (resultat == 0 && (fenetre.Echec() || ScriptMacroArrete())) {
                    resultat = 1;
                } else if (resultat == 0 && EstExecutionScriptee() && !fenetre.VerificationTerminee()) {
                    // Whatever the script held (a line the player passes by its rules, a section
                    // it skips, nothing at all, the window closed first), a scheduled run that
                    // verified nothing did not do its job, even though an earlier run's reports
                    // are there.
                    EcrireLigneScriptMacro(QStringLiteral(" : aucune vérification menée à son terme, le "
                                                          "traitement programmé n'a pas été fait !"));
                    resultat = 1;
                } else if (resultat == 0 && fenetre.LignesIgnorees() > 0) {
                    resultat = 2;
                }
            }
        } else {
            arrete = InterruptionDemandee();
        }
        FenetrePrincipale = nullptr;
    }
    // What a stop's line names from here on: a forced end of the program's last steps (the stop's
    // teardown, or a signal once the job is done and a second one).
    DefinirTravailEnCours(QStringLiteral("la fermeture du programme"));
    // Stopped by a signal before its job was done: a failure, whatever was done before it; one
    // line says so and what the program was doing (the reports hold the lines found up to there).
    if (arrete) {
        direArret(debutArret() +
                  (!enCours.isEmpty()
                       ? QStringLiteral(" pendant %1 : le travail est arrêté là, les fichiers de rapport "
                                        "gardent les lignes trouvées jusque-là ; fin du programme")
                             .arg(enCours)
                       : pendantLeSignal() + QStringLiteral(" : fin du programme")));
        resultat = 1;
    }
    // The ends; the temporary base goes with the commons module when a signal stopped the
    // program (kept on purpose: "/NONRAZTEMP", a base of the configuration).
    ArreterModulesOmbrisel();
    // A signal once the job was done (the program ending) keeps the job's status, and says so: in
    // the log when it came before the log closes, on standard error from then on to the end.
    ArreterUtilsDivers([arrete, resultat] {
        if (arrete)
            return;
        const auto ligne = [resultat](int signal) -> QString {
            return debutArret(signal) + QStringLiteral(" une fois son travail fini : son statut de fin (%1) "
                                                       "est gardé ; fin du programme")
                                            .arg(resultat);
        };
        if (ConfierLigneSignalTardif([&ligne](int signal) { return ligne(signal).toLocal8Bit(); }))
            direArret(ligne(SignalInterruption()));
    });
    qInstallMessageHandler(messagesQtParDefaut);
    return resultat;
}
