// Unattended runs in the settings a scheduler gives them, on a sound firm: started as cron starts
// it (no display, no runtime folder), with a runtime folder or a log that cannot be used, with no
// display or one that cannot be reached (a scheduled run goes on offscreen, an attended start ends
// with its message), and the passwords of its command line never shown to other users, also when
// it starts again; a script that answers "Réessayer" to a local base that cannot be opened starts it
// again once, where its scheduler reaches it; a person whose local base is repaired starts it again.
#include "SansPersonne.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QScopeGuard>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace execution_sans_personne {

namespace {

// Started as cron starts it: the run needs no display and makes its own private runtime folder
// (~/.cache/ombrisel, 0700), where its log is; Qt says nothing of the missing runtime folder.
TEST_F(ExecutionPlanifiee, CommeCronLeLance) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    TLancement cron;
    cron.environnement = environnementCron;
    cron.journal = QStringLiteral(".cache/ombrisel/erreurs_ombrisel.rpt");
    const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), cron);
    verifierExecution(r, 0, {joueJusquAuBout});
    EXPECT_EQ(r.dossierJournal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                    QFile::WriteUser | QFile::ExeUser);
    EXPECT_FALSE(r.sortie.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << r.sortie.toStdString();
    verifierRapportComplet(cabinet);
}

// The private folder where the session's is refused: a runtime folder Qt would refuse (not 0700),
// or an "ombrisel" folder of another user, each said as refused in the log, which the program
// keeps in its folder under the user's cache instead; a log that cannot be written at all (its name
// taken by a folder, no home folder to hold a cache): said once on standard error, where its lines
// go. Qt says nothing of the runtime folder; the job itself is done.
TEST_F(ExecutionPlanifiee, RepertoireRefuseDitCommeTel) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const test::DossierTemporaire personnel; // the user's home of the rows that use it
    const QString cache = personnel.chemin() + QStringLiteral("/.cache/ombrisel");
    const auto avecPersonnel = [&personnel](QProcessEnvironment& env) {
        env.insert(QStringLiteral("HOME"), personnel.chemin());
        env.remove(QStringLiteral("XDG_CACHE_HOME"));
    };
    const struct {
        const char* nom;
        std::function<void(QProcessEnvironment&, const QString&)> gacher;
        // the log's file (empty: standard error), and what says the place refused
        QString journal;
        std::function<QString(const QString& session)> refus;
        bool rootSeul; // only root can give a folder to another user
    } cas[] = {
        {"RepertoireDExecutionEnLectureSeule",
         [&](QProcessEnvironment& env, const QString& session) {
             QFile::setPermissions(session, QFile::ReadOwner | QFile::ExeOwner);
             avecPersonnel(env);
         },
         cache + QStringLiteral("/erreurs_ombrisel.rpt"),
         [&](const QString& session) {
             return QStringLiteral(
                        "Répertoire d'exécution \"%1\" (XDG_RUNTIME_DIR) refusé : ses droits sont 0500 "
                        "au lieu de 0700 ; le programme prend \"%2\"")
                 .arg(session, cache);
         },
         false},
        // A runtime folder that does not exist (a session gone) is said so, not as a parent missing.
        {"RepertoireDExecutionAbsent",
         [&](QProcessEnvironment& env, const QString& session) {
             env.insert(QStringLiteral("XDG_RUNTIME_DIR"), session + QStringLiteral("/absent"));
             avecPersonnel(env);
         },
         cache + QStringLiteral("/erreurs_ombrisel.rpt"),
         [&](const QString& session) {
             return QStringLiteral(
                        "Répertoire d'exécution \"%1/absent\" (XDG_RUNTIME_DIR) refusé : il n'existe "
                        "pas ; le programme prend \"%2\"")
                 .arg(session, cache);
         },
         false},
        {"DossierOmbriselDUnAutreUtilisateur",
         [&](QProcessEnvironment& env, const QString& session) {
             QDir(session).mkpath(QStringLiteral("ombrisel"));
             EXPECT_EQ(
                 ::chown(QFile::encodeName(session + QStringLiteral("/ombrisel")).constData(), 65534, 65534),
                 0);
             avecPersonnel(env);
         },
         cache + QStringLiteral("/erreurs_ombrisel.rpt"),
         [&](const QString& session) {
             return QStringLiteral(
                        "Répertoire \"%1/ombrisel\" refusé : il appartient à l'utilisateur n° 65534 ; le "
                        "programme prend \"%2\"")
                 .arg(session, cache);
         },
         true},
        {"NomDuJournalPrisParUnDossier",
         [](QProcessEnvironment&, const QString& session) {
             QDir(session).mkpath(QStringLiteral("ombrisel/erreurs_ombrisel.rpt"));
         },
         QString(),
         {},
         false},
        // As a scheduler starts a job whose account names a home that does not exist: no folder
        // is made for it, the log goes to standard error and says why.
        {"SansRepertoirePersonnel",
         [](QProcessEnvironment& env, const QString& session) {
             environnementCron(env, session + QStringLiteral("/absent"));
         },
         QString(),
         [](const QString& session) {
             return QStringLiteral(
                        "Répertoire personnel \"%1/absent\" (HOME) introuvable : le répertoire de cache "
                        "du programme ne peut pas y être créé")
                 .arg(session);
         },
         false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.rootSeul && ::geteuid() != 0)
            continue;
        const test::DossierTemporaire ici;
        const TCabinetGenere cabinet = cabinetDuCas(ici, serveur);
        QString session;
        TLancement lancement;
        lancement.environnement = [&](QProcessEnvironment& env, const QString& s) {
            session = s;
            c.gacher(env, s);
        };
        lancement.journal = c.journal.isEmpty() ? QStringLiteral("ombrisel/erreurs_ombrisel.rpt") : c.journal;
        const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
        ASSERT_TRUE(r.finie) << r.sortie.toStdString();
        EXPECT_EQ(r.statut, 0) << r.sortie.toStdString();
        EXPECT_FALSE(r.sortie.contains(QStringLiteral("QStandardPaths"))) << r.sortie.toStdString();
        if (c.journal.isEmpty()) {
            EXPECT_TRUE(r.journal.isEmpty()) << r.journal.join(u'\n').toStdString();
            EXPECT_EQ(r.sortie.count(QStringLiteral("Ecriture dans le fichier de log impossible")), 1)
                << r.sortie.toStdString();
            EXPECT_TRUE(r.sortie.contains(u' ' + joueJusquAuBout + u'\n')) << r.sortie.toStdString();
            if (c.refus)
                EXPECT_TRUE(r.sortie.contains(c.refus(session))) << r.sortie.toStdString();
            EXPECT_FALSE(QFileInfo::exists(session + QStringLiteral("/absent")));
        } else {
            verifierExecution(r, 0, {joueJusquAuBout});
            EXPECT_EQ(lignesAvec(r, c.refus(session)).size(), 1) << r.journal.join(u'\n').toStdString();
            EXPECT_EQ(r.dossierJournal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
            QDir(cache).removeRecursively();
        }
        verifierRapportComplet(cabinet);
    }
}

// Started by hand where there is no display: a message in French on standard error and the status
// 1, not an abort; nothing else is done.
TEST(ExecutionSansEcran, DemarrageAttenduRefuseSansAbandon) {
    const test::DossierTemporaire session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    environnementCron(env, session.chemin());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(PROGRAMME_OMBRISEL), {QStringLiteral("/CABINET=1")});
    ASSERT_TRUE(p.waitForFinished(DelaiExecutionMs));
    const QString sortie = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sortie.toStdString();
    EXPECT_EQ(p.exitCode(), 1) << sortie.toStdString();
    EXPECT_TRUE(sortie.startsWith(QStringLiteral("Ombrisel : aucun affichage n'est disponible")))
        << sortie.toStdString();
    // said in the log as well
    EXPECT_TRUE(AnsiVersUnicode(test::lireFichier(session.chemin() +
                                                  QStringLiteral("/.cache/ombrisel/erreurs_ombrisel.rpt")))
                    .contains(QStringLiteral("Ombrisel : aucun affichage n'est disponible")));
}

// A display named that cannot be reached (a DISPLAY left in a crontab, a session gone, a display
// server frozen that takes the connection and never answers, over its local socket or TCP, X or
// Wayland): a scheduled run goes on without a screen and says so in one log line, its job done; an
// attended start ends with its French message on standard error and in the log and the status 1,
// a server that does not answer within the bound as one that refuses. Qt's own English lines are
// not shown.
TEST(ExecutionSansEcran, AffichageInjoignable) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const QString affichage = affichageInjoignable();
    const TAffichageMuet muet;
    ASSERT_FALSE(muet.affichage().isEmpty()) << "no display socket could be made";
    const TAffichageMuetTCP muetTCP;
    ASSERT_FALSE(muetTCP.affichage().isEmpty()) << "no display port could be had";
    // the compositor's socket in the run's runtime folder, made as the run starts
    std::unique_ptr<TEcouteMuette> compositeurMuet;
    const QString muetNeRepondPas = QStringLiteral("Affichage \"%1\" injoignable (son serveur n'a pas "
                                                   "répondu en 5 secondes) : l'exécution programmée se "
                                                   "poursuit sans écran");
    const QString attenduMuet = QStringLiteral("Ombrisel : l'affichage \"%1\" n'a pas pu être ouvert, le "
                                               "programme s'arrête (son serveur n'a pas répondu "
                                               "en 5 secondes)");
    const struct {
        const char* nom;
        const char* variable;
        QString valeur;
        bool script;
        QString nomme;      // what the one line says (in the log, and on standard error when attended)
        bool cron = false;  // started as cron starts it (no runtime folder)
        QString aussi = {}; // what the line also holds, after the run's folder
    } cas[] = {
        {"ProgrammeAvecDISPLAY", "DISPLAY", affichage, true,
         QStringLiteral("Affichage \"DISPLAY=%1\" injoignable (Qt : could not connect to display %1) : "
                        "l'exécution programmée se poursuit sans écran")
             .arg(affichage)},
        {"ProgrammeAvecDISPLAYCommeCron", "DISPLAY", affichage, true,
         QStringLiteral("Affichage \"DISPLAY=%1\" injoignable (Qt : could not connect to display %1) : "
                        "l'exécution programmée se poursuit sans écran")
             .arg(affichage),
         true},
        // (before, the run stood in Qt's connection for ever)
        {"ProgrammeAvecDISPLAYMuet", "DISPLAY", muet.affichage(), true,
         QStringLiteral("Affichage \"DISPLAY=%1\" injoignable (son serveur n'a pas répondu en 5 secondes) : "
                        "l'exécution programmée se poursuit sans écran")
             .arg(muet.affichage())},
        // (before: Qt's connection waited for ever, the run wrote no log)
        {"ProgrammeAvecDISPLAYTCPMuet", "DISPLAY", muetTCP.affichage(), true,
         muetNeRepondPas.arg(QStringLiteral("DISPLAY=") + muetTCP.affichage())},
        // (before: Qt's English note on the X display it tried next, "could not connect to display ")
        {"ProgrammeAvecWAYLAND_DISPLAY", "WAYLAND_DISPLAY", QStringLiteral("wayland-ombrisel-absent"), true,
         QStringLiteral(
             "Affichage \"WAYLAND_DISPLAY=wayland-ombrisel-absent\" injoignable (aucun compositeur "
             "Wayland n'écoute sur \""),
         false,
         QStringLiteral("/wayland-ombrisel-absent\" : ce fichier n'existe pas) : l'exécution programmée se "
                        "poursuit sans écran")},
        {"ProgrammeAvecWAYLAND_DISPLAYMuet", "WAYLAND_DISPLAY", QStringLiteral("wayland-ombrisel-muet"), true,
         muetNeRepondPas.arg(QStringLiteral("WAYLAND_DISPLAY=wayland-ombrisel-muet"))},
        {"DemarrageAttendu", "DISPLAY", affichage, false,
         QStringLiteral(
             "Ombrisel : l'affichage \"DISPLAY=%1\" n'a pas pu être ouvert, le programme s'arrête (Qt : "
             "could not connect to display %1)")
             .arg(affichage)},
        // (before: "(Qt : could not connect to display )", the X display Qt tried next, empty)
        {"DemarrageAttenduWAYLAND_DISPLAY", "WAYLAND_DISPLAY", QStringLiteral("wayland-ombrisel-absent"),
         false,
         QStringLiteral("Ombrisel : l'affichage \"WAYLAND_DISPLAY=wayland-ombrisel-absent\" n'a pas pu être "
                        "ouvert, le programme s'arrête (aucun compositeur Wayland n'écoute sur \""),
         false, QStringLiteral("/wayland-ombrisel-absent\" : ce fichier n'existe pas)")},
        // (before: the start waited for ever)
        {"DemarrageAttenduDISPLAYMuet", "DISPLAY", muet.affichage(), false,
         attenduMuet.arg(QStringLiteral("DISPLAY=") + muet.affichage())},
        {"DemarrageAttenduDISPLAYTCPMuet", "DISPLAY", muetTCP.affichage(), false,
         attenduMuet.arg(QStringLiteral("DISPLAY=") + muetTCP.affichage())},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const test::DossierTemporaire ici;
        const TCabinetGenere cabinet = cabinetDuCas(ici, serveur);
        TLancement lancement;
        lancement.sansScript = !c.script;
        // Started as cron starts it, the run keeps its log in its folder under the user's cache,
        // also once it has gone on without a screen.
        if (c.cron)
            lancement.journal = QStringLiteral(".cache/ombrisel/erreurs_ombrisel.rpt");
        lancement.environnement = [&c, &compositeurMuet](QProcessEnvironment& env, const QString& session) {
            if (c.cron)
                environnementCron(env, session);
            for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(v));
            env.insert(QLatin1String(c.variable), c.valeur);
            if (c.valeur == u"wayland-ombrisel-muet") {
                compositeurMuet = std::make_unique<TEcouteMuette>();
                EXPECT_TRUE(
                    compositeurMuet->ecouterLocal(QFile::encodeName(session + u'/' + c.valeur), false));
            }
        };
        const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
        compositeurMuet.reset();
        EXPECT_FALSE(r.sortie.contains(QStringLiteral("Reinstalling"))) << r.sortie.toStdString();
        EXPECT_FALSE(r.sortie.contains(QStringLiteral("could not connect to display")) &&
                     !r.sortie.contains(QStringLiteral("Ombrisel : l'affichage")))
            << r.sortie.toStdString();
        if (c.script) {
            verifierExecution(r, 0, c.aussi.isEmpty() ? QStringList{c.nomme} : QStringList{c.nomme, c.aussi});
            EXPECT_EQ(lignesAvec(r, joueJusquAuBout).size(), 1);
            verifierRapportComplet(cabinet);
        } else {
            ASSERT_TRUE(r.finie);
            EXPECT_EQ(r.statut, 1) << r.sortie.toStdString();
            EXPECT_TRUE(r.sortie.startsWith(c.nomme)) << r.sortie.toStdString();
            EXPECT_EQ(lignesAvec(r, c.nomme).size(), 1) << r.journal.join(u'\n').toStdString();
            EXPECT_TRUE(r.sortie.section(u'\n', 0, 0).contains(c.aussi)) << r.sortie.toStdString();
            EXPECT_FALSE(QFileInfo::exists(cabinet.repTemporaire +
                                           QStringLiteral("/Vérification lien GED COMPTA.txt")));
        }
    }
}

// While a scheduled run lasts, its command line shows no password ("/MDPC=", "/MDPC_SQL="): read
// from its first log line to its end, also when its display cannot be reached (its job done all
// the same, offscreen).
TEST_F(ExecutionPlanifiee, MotsDePasseAbsentsDeLaLigneDeCommande) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const QString affichage = affichageInjoignable();
    for (const bool ecranInjoignable : {false, true}) {
        SCOPED_TRACE(ecranInjoignable ? "ecranInjoignable" : "horsEcran");
        const test::DossierTemporaire ici;
        const TCabinetGenere cabinet = cabinetDuCas(ici, serveur);
        QString session;
        int lectures = 0;
        bool vu = false;
        TLancement lancement;
        lancement.environnement = [&](QProcessEnvironment& env, const QString& s) {
            session = s;
            if (ecranInjoignable) {
                env.remove(QStringLiteral("QT_QPA_PLATFORM"));
                env.insert(QStringLiteral("DISPLAY"), affichage);
            }
        };
        lancement.pendant = [&](QProcess& p) {
            const QString journal = session + QStringLiteral("/ombrisel/erreurs_ombrisel.rpt");
            const qint64 pid = p.processId();
            attendreQue([&] { return QFileInfo::exists(journal) || !processusVivant(pid); }, 60000);
            while (processusVivant(pid)) {
                vu = vu || secretVisible(pid, serveur);
                ++lectures;
                QThread::msleep(20);
            }
        };
        const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
        verifierExecution(r, 0, {joueJusquAuBout});
        EXPECT_GT(lectures, 5);
        EXPECT_FALSE(vu);
        if (ecranInjoignable)
            EXPECT_EQ(lignesAvec(r, QStringLiteral("l'exécution programmée se poursuit sans écran")).size(),
                      1);
        verifierRapportComplet(cabinet);
    }
}

// The model of the firm's temporary bases damaged (the local base of every start cannot be
// opened); returns a sound copy of it, kept in the folder.
QString endommagerModeleTemporaire(const TCabinetGenere& cabinet, const test::DossierTemporaire& dossier) {
    const QString modele = cabinet.repBase + QStringLiteral("/TEMP.MDB");
    const QString saine = dossier.fichier(QStringLiteral("TEMP_SAINE.MDB"));
    EXPECT_TRUE(QFile::copy(modele, saine));
    QFile f(modele);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("pas une base Jet");
    return saine;
}

// The processes running a program on the firm (the program's executable, the firm's environment
// file on its command line), and those of them a start again began (executed with the pipe of its
// arguments named in their environment).
struct TProcessusDuCabinet {
    QList<qint64> tous;
    QList<qint64> relances;
};
TProcessusDuCabinet processusDuCabinet(const TCabinetGenere& cabinet, const QString& programme) {
    TProcessusDuCabinet r;
    const QByteArray configuration =
        QFile::encodeName(QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration);
    for (const QString& nom : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool nombre = false;
        const qint64 pid = nom.toLongLong(&nombre);
        if (!nombre || !processusVivant(pid) ||
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != programme ||
            !ligneDeCommandeVue(pid).contains(configuration))
            continue;
        r.tous << pid;
        if (test::lireFichier(QStringLiteral("/proc/%1/environ").arg(pid))
                .contains("OMBRISEL_ARGUMENTS_CONFIES="))
            r.relances << pid;
    }
    return r;
}

// Ends every process of the program on the firm by its id, until none has been seen for two
// seconds (a chain of starts again included; at most half a minute).
void arreterProcessusDuCabinet(const TCabinetGenere& cabinet, const QString& programme) {
    QElapsedTimer t, calme;
    t.start();
    calme.start();
    while (t.elapsed() < 30000 && calme.elapsed() < 2000) {
        const QList<qint64> restants = processusDuCabinet(cabinet, programme).tous;
        for (const qint64 pid : restants)
            ::kill(pid_t(pid), SIGKILL);
        if (!restants.isEmpty())
            calme.restart();
        QThread::msleep(50);
    }
}

// A person at the program (its stand-in with a person at the screen, without a script) on a firm
// whose model of the temporary bases is damaged: the person puts the sound one back and answers
// "Réessayer". Returns the folder where each start of the program says what it was given and saw.
QString personneQuiRepare(const TCabinetGenere& cabinet, const test::DossierTemporaire& dossier,
                          TLancement& lancement) {
    const QString modele = cabinet.repBase + QStringLiteral("/TEMP.MDB");
    const QString saine = endommagerModeleTemporaire(cabinet, dossier);
    const QString personne = dossier.fichier(QStringLiteral("personne"));
    EXPECT_TRUE(QDir().mkpath(personne));
    lancement.sansScript = true;
    lancement.programme = QStringLiteral(PROGRAMME_AVEC_PERSONNE);
    lancement.journal = QStringLiteral("ombrisel/erreurs_ombrisel_avec_personne.rpt");
    lancement.environnement = [=](QProcessEnvironment& env, const QString&) {
        env.insert(QStringLiteral("OMBRISEL_PERSONNE"), personne);
        env.insert(QStringLiteral("OMBRISEL_PERSONNE_SOURCE"), saine);
        env.insert(QStringLiteral("OMBRISEL_PERSONNE_CIBLE"), modele);
    };
    return personne;
}

// A scheduled run whose temporary base cannot be opened, its script answering the box
// "Réessayer", started under a scheduler's time-out: the program starts again once, in the run's
// process group and session (where the time-out or the group's end reaches it), and there the
// script's same answer is taken as "Annuler": the run ends by itself, its job not done (status 1),
// the log saying why, and no process of the program is left. (Before, each start started the next
// in a session of its own, for ever.)
TEST_F(ExecutionPlanifiee, ReessayerDuScriptRelanceUneSeuleFois) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    endommagerModeleTemporaire(cabinet, dossier);
    const QString script = dossier.ecrire(QStringLiteral("reessayer.macro"),
                                          "CONFIRMATION RECOMMENCER\n" + test::lireFichier(scriptDemo()));
    const QString programme = QFileInfo(QStringLiteral(PROGRAMME_OMBRISEL)).canonicalFilePath();
    const auto sansReste = qScopeGuard([&] { arreterProcessusDuCabinet(cabinet, programme); });
    std::pair<qint64, qint64> placePremier{0, 0};
    QList<qint64> relances;
    QList<std::pair<qint64, qint64>> places; // each start again's process group and session
    bool finis = false;
    TLancement lancement;
    lancement.enveloppe = {QStringLiteral("timeout"), QStringLiteral("-k"), QStringLiteral("3"),
                           QStringLiteral("120")};
    lancement.pendant = [&](QProcess& p) {
        const qint64 delai = p.processId();
        // until the time-out's program has ended and no process of the program is left
        finis = attendreQue(
            [&] {
                const TProcessusDuCabinet l = processusDuCabinet(cabinet, programme);
                for (const qint64 pid : l.tous) {
                    if (!l.relances.contains(pid)) {
                        if (placePremier.first == 0)
                            placePremier = groupeEtSession(pid);
                    } else if (!relances.contains(pid)) {
                        relances << pid;
                        places << groupeEtSession(pid);
                    }
                }
                return !processusVivant(delai) && l.tous.isEmpty();
            },
            90000);
    };
    const TExecution r = executerSansPersonne(cabinet, serveur, script, lancement);
    EXPECT_TRUE(finis) << "processes of the program were still running";
    verifierExecution(r, 1,
                      {QStringLiteral("Macro->Script \"%1\" : \"Réessayer\" répondu à nouveau").arg(script),
                       QStringLiteral("pris comme \"Annuler\""), QStringLiteral("n'a pas été fait !")});
    EXPECT_EQ(relances.size(), 1) << r.journal.join(u'\n').toStdString();
    EXPECT_NE(placePremier.first, 0);
    for (const auto& place : std::as_const(places)) {
        EXPECT_EQ(place.first, placePremier.first);
        EXPECT_EQ(place.second, placePremier.second);
    }
    EXPECT_EQ(placePremier.second, qint64(::getsid(0)));
    EXPECT_EQ(verrousLaisses(cabinet.racine), QStringList());
}

// A stop that comes as the program starts itself again after "Réessayer", before the new process
// is made (a time-out sent to the run's group then reaches the run alone): the start again is
// given up, the run ends stopped (status 1, the log saying why the program was not started again,
// and the stop's line), and no program runs after the stop. (Before, the new process started
// unstopped and did the job, out of the reach of the stop that came for it.)
TEST_F(ExecutionPlanifiee, SignalAuNouveauDemarrageLeDefait) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    TLancement lancement;
    const QString personne = personneQuiRepare(cabinet, dossier, lancement);
    const auto personneSeule = lancement.environnement;
    lancement.environnement = [personneSeule](QProcessEnvironment& env, const QString& session) {
        personneSeule(env, session);
        env.insert(QStringLiteral("OMBRISEL_PERSONNE_SIGNAL_RELANCE"), QStringLiteral("1"));
    };
    const QString programme = QFileInfo(QStringLiteral(PROGRAMME_AVEC_PERSONNE)).canonicalFilePath();
    const auto sansReste = qScopeGuard([&] { arreterProcessusDuCabinet(cabinet, programme); });
    const auto demarrages = [&] { return QDir(personne).entryList({QStringLiteral("*.arguments")}); };
    const TExecution r = executerSansPersonne(cabinet, serveur, QString(), lancement);
    verifierExecution(r, 1,
                      {QStringLiteral("Le logiciel n'a pas pu être relancé (arrêt demandé par SIGTERM) !")});
    EXPECT_EQ(lignesAvec(r, QStringLiteral("Programme interrompu par le signal SIGTERM")).size(), 1)
        << r.journal.join(u'\n').toStdString();
    // no start again, now or a little later
    EXPECT_FALSE(attendreQue([&] { return demarrages().size() > 1; }, 5000))
        << demarrages().join(u' ').toStdString();
    EXPECT_EQ(processusDuCabinet(cabinet, programme).tous, QList<qint64>());
}

// A person's screen for a row: none (the offscreen platform), or a virtual one of its own (Xvfb on
// a free display number, stopped with the row).
class TEcranVirtuel {
public:
    TEcranVirtuel() {
        serveur_.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // the display's number, written once the server listens
        QByteArray lu;
        while (!lu.contains('\n') && serveur_.waitForReadyRead(30000))
            lu += serveur_.readAllStandardOutput();
        if (lu.contains('\n'))
            affichage_ = u':' + QString::fromLatin1(lu.trimmed());
    }
    ~TEcranVirtuel() {
        serveur_.terminate();
        if (!serveur_.waitForFinished(5000))
            serveur_.kill();
        serveur_.waitForFinished();
    }
    TEcranVirtuel(const TEcranVirtuel&) = delete;
    TEcranVirtuel& operator=(const TEcranVirtuel&) = delete;
    QString affichage() const { return affichage_; } // empty: the server did not start

private:
    QProcess serveur_;
    QString affichage_;
};

struct TEcranPersonne {
    const char* nom;
    bool ecran; // a screen (Xvfb); else the offscreen platform
};

std::ostream& operator<<(std::ostream& os, const TEcranPersonne& e) {
    return os << e.nom;
}

// The program with a person at the screen (its stand-in: the person's answers given by the test).
using PersonneALEcran = SansPersonne<TEcranPersonne>;

// A person whose temporary base could not be opened repairs it and answers "Réessayer": the program
// started again gets the arguments it was given whole, its passwords included (its firm opens: the
// collaborator and the central server's account logged in), while no command line of it shows
// them; started by nohup from a script's background job (SIGHUP and SIGINT ignored), the program
// started again ignores them as well, SIGTERM its own. At a screen it starts in a session of its
// own (it outlives the terminal it was started from); without one, nobody watching, it stays in
// the process group and session of the run it replaces.
TEST_P(PersonneALEcran, ReessayerRelanceAvecLesMotsDePasse) {
    EXIGER_SERVEUR_MARIADB();
    const TEcranPersonne& k = GetParam();
    std::unique_ptr<TEcranVirtuel> ecran;
    if (k.ecran) {
        ecran = std::make_unique<TEcranVirtuel>();
        ASSERT_FALSE(ecran->affichage().isEmpty()) << "Xvfb did not start";
    }
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    // the model of the temporary bases damaged; the person puts a sound one back
    TLancement lancement;
    const QString personne = personneQuiRepare(cabinet, dossier, lancement);
    const auto lirePersonne = [&](qint64 pid, const char* quoi) {
        return test::lireFichier(personne + QStringLiteral("/%1.%2").arg(pid).arg(QLatin1String(quoi)));
    };
    qint64 premier = 0, relance = 0;
    std::pair<qint64, qint64> placePremier{0, 0}, placeRelance{0, 0};
    int statutPremier = -1, lectures = 0;
    bool vu = false, nomsVus = false;
    // how the program started again takes SIGHUP, SIGINT and SIGTERM once its own handler stands
    QByteArray dispositions;
    lancement.ignores = {SIGHUP, SIGINT};
    const auto personneSeule = lancement.environnement;
    lancement.environnement = [&, personneSeule](QProcessEnvironment& env, const QString& session) {
        personneSeule(env, session);
        if (ecran) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), ecran->affichage());
        }
    };
    lancement.pendant = [&](QProcess& p) {
        premier = p.processId();
        placePremier = groupeEtSession(premier);
        if (!p.waitForFinished(DelaiExecutionMs))
            return;
        statutPremier = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // the program started again: a child of nobody here
        attendreQue(
            [&] {
                for (const QString& f : QDir(personne).entryList({QStringLiteral("*.arguments")}))
                    if (const qint64 pid = f.section(u'.', 0, 0).toLongLong(); pid != premier)
                        relance = pid;
                return relance != 0;
            },
            30000);
        if (relance == 0)
            return;
        placeRelance = groupeEtSession(relance);
        QElapsedTimer t;
        t.start();
        while (processusVivant(relance) && t.elapsed() < DelaiExecutionMs) {
            vu = vu || secretVisible(relance, serveur);
            nomsVus = nomsVus || ligneDeCommandeVue(relance).contains("/MDPC_SQL=");
            const char d[] = {dispositionSignal(relance, SIGHUP), dispositionSignal(relance, SIGINT),
                              dispositionSignal(relance, SIGTERM)};
            if (d[2] == 'C' && processusVivant(relance))
                dispositions = QByteArray(d, 3);
            ++lectures;
            QThread::msleep(20);
        }
        if (processusVivant(relance))
            ::kill(pid_t(relance), SIGKILL);
    };
    const TExecution r = executerSansPersonne(cabinet, serveur, QString(), lancement);
    // the first start: the box answered, the program ended
    EXPECT_EQ(statutPremier, 1) << r.sortie.toStdString();
    EXPECT_TRUE(lirePersonne(premier, "boites").contains("Erreur de connexion aux bases de données locales"))
        << r.journal.join(u'\n').toStdString();
    ASSERT_NE(relance, 0) << r.journal.join(u'\n').toStdString();
    const QByteArray arguments = lirePersonne(premier, "arguments");
    const QByteArray motDePasseServeur = "/MDPC_SQL=" + serveur.motDePasse.toLocal8Bit();
    EXPECT_TRUE(arguments.contains("/MDPC=ADMIN\n") && arguments.contains(motDePasseServeur))
        << arguments.toStdString();
    // the start again: the same arguments, its firm opened, the person closing its window
    EXPECT_EQ(lirePersonne(relance, "arguments").toStdString(), arguments.toStdString());
    EXPECT_EQ(lirePersonne(relance, "fin").toStdString(), "0")
        << lirePersonne(relance, "boites").replace('\0', '\n').toStdString()
        << r.journal.join(u'\n').toStdString();
    EXPECT_GT(lectures, 5);
    EXPECT_TRUE(nomsVus);
    EXPECT_EQ(dispositions.toStdString(), "IIC");
    EXPECT_FALSE(vu);
    // where it stands: a session of its own at a screen, the first one's group and session without
    // (a session whose leader runs outside this machine's view of processes, as in a container,
    // shows as 0: the group tells the process was read)
    ASSERT_NE(placeRelance.first, 0);
    if (k.ecran) {
        EXPECT_NE(placeRelance.second, placePremier.second);
        EXPECT_NE(placeRelance.first, placePremier.first);
    } else {
        EXPECT_EQ(placeRelance, placePremier);
    }
}

const TEcranPersonne ecransPersonne[] = {{"SansEcran", false}, {"AvecEcran", true}};

INSTANTIATE_TEST_SUITE_P(Ecrans, PersonneALEcran, ::testing::ValuesIn(ecransPersonne),
                         [](const ::testing::TestParamInfo<TEcranPersonne>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace

} // namespace execution_sans_personne
