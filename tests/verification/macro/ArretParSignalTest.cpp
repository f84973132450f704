// Unattended runs stopped by a signal, as a scheduler's time-out, a terminal's end or Ctrl+C stops
// them: held by a locked table on the dossiers server, at any moment of a run (its start, with a
// display or without one it can reach, its waits, its reports' emptying and count lines, between its script's
// lines, its end, under `timeout`), started with signals ignored (nohup, a background job), given
// the same signal again at each moment of the stop's teardown, and with the watcher thread held
// back: the status, the one line naming the signal and the work, no temporary base or lock file left.
#include "SansPersonne.h"
#include "data/U_AccesMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "tests/support/Dossiers.h"
#include "tests/support/RelaisMariaDB.h"
#include "tests/support/Serveur.h"
#include "tests/verification/generateur/CabinetSurServeur.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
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
#include <vector>

namespace execution_sans_personne {

namespace {

// bound not reached), stopped by its scheduler: SIGTERM (or SIGINT, SIGHUP) ends it at once as a
// failure, one log line names the signal and the dossier it was verifying, the report holds every
// line found up to there (the dossier's own included, no count line), no temporary base or lock
// file is left, and the next run, the lock gone, is exact.
TEST_F(ArretParSignal, ExecutionTenueParUneTableVerrouillee) {
    EXIGER_SERVEUR_MARIADB();
    EnregistrerCoucheDonnees(); // the MySQL engine of the test's own sessions
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    test::CabinetSurServeur surServeur(dossier.fichier(QStringLiteral("configuration")));
    const TCabinetGenere cabinet =
        cabinetDuCas(dossier, serveur, [](TOptionsCabinet& o) { o.basesSurServeur = true; });
    const auto schemas = qScopeGuard([&] { surServeur.supprimerSchemas(test::SchemasDossiers(cabinet)); });
    // The last column read of the last dossier: every other fault is found before the run waits.
    const QString dossierTenu = cabinet.codesDossiers.last();
    const QString table = QStringLiteral("VMP");
    QStringList trouvees = {QStringLiteral("***Liste des enregistrements en anomalie***")};
    for (const TReferenceFautive& f : cabinet.anomalies)
        if (!(f.dossier == dossierTenu && f.table == table))
            trouvees << ligneDeLaFaute(f);
    TZuvDataBase autreSession;
    autreSession.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL),
                             QStringLiteral("%1:%2").arg(serveur.hote).arg(serveur.port), serveur.motDePasse,
                             QStringLiteral("mysql.MDB"), QString(), serveur.utilisateur);
    AccesMoteur::ExecuterServeur(
        *autreSession.Moteur(),
        QStringLiteral("LOCK TABLES compta_%1.%2 WRITE").arg(dossierTenu.toLower(), table));
    auto deverrouiller = qScopeGuard(
        [&] { AccesMoteur::ExecuterServeur(*autreSession.Moteur(), QStringLiteral("UNLOCK TABLES")); });
    TLancement lancement;
    lancement.environnement = [&](QProcessEnvironment& env, const QString&) {
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dossier.fichier(QStringLiteral("configuration")));
    };
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(NomSignal(signal).toStdString());
        QElapsedTimer depuisLeSignal;
        bool tenue = false;
        // the session of the run stopped before gone from the server
        EXPECT_TRUE(attendreAttenteDeVerrou(surServeur.admin(), QStringLiteral("FROM VMP"), 0));
        lancement.pendant = [&](QProcess& p) {
            tenue = attendreAttenteDeVerrou(surServeur.admin(), QStringLiteral("FROM VMP"), 1);
            depuisLeSignal.start();
            ::kill(pid_t(p.processId()), signal);
        };
        const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
        EXPECT_TRUE(tenue) << "the run never waited for the locked table";
        verifierExecution(
            r, 1,
            {QStringLiteral("Programme interrompu par le signal %1 pendant la vérification du dossier %2 : "
                            "le travail est arrêté là, les fichiers de rapport gardent les lignes trouvées "
                            "jusque-là ; fin du programme")
                 .arg(NomSignal(signal), dossierTenu)});
        EXPECT_LT(depuisLeSignal.elapsed(), 15000);
        // nothing said as a fault of the table, nor of the script
        EXPECT_TRUE(lignesAvec(r, QStringLiteral("non lue en entier")).isEmpty());
        EXPECT_TRUE(lignesAvec(r, QStringLiteral("Lost connection")).isEmpty());
        EXPECT_TRUE(lignesAvec(r, joueJusquAuBout).isEmpty());
        EXPECT_EQ(lignesRapport(cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt")),
                  trouvees);
        EXPECT_EQ(
            lignesRapport(cabinet.repTemporaire + QStringLiteral("/Ligne à vérifier lien GED Compta.txt")),
            QStringList{QStringLiteral("***Liste des lignes à vérifier lien GED Compta***")});
        EXPECT_EQ(basesTemporaires(cabinet.repTemporaire), QStringList());
    }
    deverrouiller.dismiss();
    AccesMoteur::ExecuterServeur(*autreSession.Moteur(), QStringLiteral("UNLOCK TABLES"));
    TLancement ensuite;
    ensuite.environnement = lancement.environnement;
    verifierExecution(executerSansPersonne(cabinet, serveur, scriptDemo(), ensuite), 0, {joueJusquAuBout});
    verifierRapportComplet(cabinet);
}

enum class TTenue {
    Aucune,
    BaseJet, // the first dossier's D_COMPTA in the middle of another workstation's write
    Serveur, // the dossiers' server frozen (a connection waits for its greeting)
};
enum class TMoment {
    Demarrage,       // as soon as the program runs (its first statements)
    Attente,         // while the run waits for what is held
    RapportsVides,   // just as its verification emptied its reports, before its first dossier (on the
                     // program's road in this test program, which sends itself the signal there)
    EntreDeuxLignes, // its verification done (the report's count line written), its script not ended
    RapportsEntiers, // just as its reports got their count lines (on the program's road in this test
                     // program, which sends itself the signal there)
    ApresLeTravail,  // once its script is played to its end, as it ends
    ApresLeJournal,  // as it ends, its log closed (the process held still for the signal to reach it)
    Timeout,         // by a scheduler's `timeout -k 3 N` while the run waits (SIGTERM, SIGKILL 3 s later)
};

enum class TEcran {
    Aucun,       // none: the offscreen platform
    Injoignable, // a DISPLAY nothing serves: the run goes on offscreen
    Muet,        // a DISPLAY whose server takes the connection and never answers
};

struct TCasArret {
    const char* nom;
    TTenue tenue;
    TMoment moment;
    int signaux; // SIGTERM, a second apart while the program runs
    int statut;
    bool dossierNomme; // the line names the first dossier, whose verification was stopped
    // What the one line says (after the dossier's part, when named); empty: the signals do not
    // stop the run, which ends by itself once what is held is given back, and no line says a stop.
    QString ligne;
    // The signal the program is started with ignored (nohup: SIGHUP; a script's background job:
    // SIGINT; 0: none), sent a second before the SIGTERMs; SIGTERM ignored at the start as well.
    int ignore = 0;
    bool sigtermIgnore = false;
    TEcran ecran = TEcran::Aucun;
};

std::ostream& operator<<(std::ostream& os, const TCasArret& c) {
    return os << c.nom;
}

const QString finArretVerification = QStringLiteral(
    " : le travail est arrêté là, les fichiers de rapport gardent les lignes trouvées jusque-là ; fin du "
    "programme");

// The first child of a process (0: none yet), as /proc shows it.
qint64 enfantDe(qint64 pid) {
    const QByteArray enfants = test::lireFichier(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    return enfants.trimmed().split(' ').first().toLongLong();
}

const TCasArret casArrets[] = {
    {"AuDemarrage", TTenue::Aucune, TMoment::Demarrage, 1, 1, false,
     QStringLiteral("Programme interrompu par le signal SIGTERM pendant le démarrage du programme : fin du "
                    "programme")},
    {"ApresLeTravail", TTenue::Aucune, TMoment::ApresLeTravail, 1, 0, false,
     QStringLiteral(
         "Programme interrompu par le signal SIGTERM une fois son travail fini : son statut de fin "
         "(0) est gardé ; fin du programme")},
    {"ApresLaVerification", TTenue::Aucune, TMoment::EntreDeuxLignes, 1, 1, false,
     QStringLiteral("Programme interrompu par le signal SIGTERM pendant le jeu de son script : fin du "
                    "programme")},
    // Its reports whole: the line names what follows them, not the last dossier.
    {"ApresLesLignesDeCompte", TTenue::Aucune, TMoment::RapportsEntiers, 1, 1, false,
     QStringLiteral("Programme interrompu par le signal SIGTERM pendant le jeu de son script : fin du "
                    "programme")},
    // Its reports emptied: the line names the dossier the verification begins with.
    {"ApresLeVidageDesRapports", TTenue::Aucune, TMoment::RapportsVides, 1, 1, true, finArretVerification},
    // A display that cannot be reached: its start goes on offscreen before the stop is taken, and
    // the log names that display too.
    {"AuDemarrageEcranInjoignable", TTenue::Aucune, TMoment::Demarrage, 1, 1, false,
     QStringLiteral("Programme interrompu par le signal SIGTERM pendant le démarrage du programme : fin du "
                    "programme"),
     0, false, TEcran::Injoignable},
    // A display server that never answers holds the making of the application object, where the
    // program has no safe point and nothing to undo: the stop is taken there at once.
    {"AuDemarrageEcranMuet", TTenue::Aucune, TMoment::Demarrage, 1, 1, false,
     QStringLiteral("Programme interrompu par le signal SIGTERM pendant le démarrage du programme : fin du "
                    "programme"),
     0, false, TEcran::Muet},
    {"ApresLeJournal", TTenue::Aucune, TMoment::ApresLeJournal, 1, 0, false,
     QStringLiteral(
         "Programme interrompu par le signal SIGTERM une fois son travail fini : son statut de fin "
         "(0) est gardé ; fin du programme")},
    {"BaseJetTenueAilleurs", TTenue::BaseJet, TMoment::Attente, 1, 1, true, finArretVerification},
    {"DeuxSignauxPendantLArret", TTenue::BaseJet, TMoment::Attente, 2, 1, true, finArretVerification},
    {"ServeurMuet", TTenue::Serveur, TMoment::Attente, 1, 1, true, finArretVerification},
    {"TimeoutSurBaseJetTenue", TTenue::BaseJet, TMoment::Timeout, 0, 1, true, finArretVerification},
    // Started by nohup: the terminal's end is nothing to it; SIGTERM, even ignored as it started,
    // stops it.
    {"SIGHUPIgnoreSurBaseJetTenue", TTenue::BaseJet, TMoment::Attente, 0, 0, false, QString(), SIGHUP},
    {"SIGHUPIgnorePuisSIGTERM", TTenue::BaseJet, TMoment::Attente, 1, 1, true, finArretVerification, SIGHUP,
     true},
    // A script's background job: Ctrl+C at the terminal is nothing to it.
    {"SIGINTIgnoreSurBaseJetTenue", TTenue::BaseJet, TMoment::Attente, 0, 0, false, QString(), SIGINT},
    {"SIGINTIgnorePuisSIGTERM", TTenue::BaseJet, TMoment::Attente, 1, 1, true, finArretVerification, SIGINT},
    // Started by nohup with a display that cannot be reached: gone on offscreen, SIGHUP is still
    // ignored.
    {"SIGHUPIgnoreEcranInjoignable", TTenue::BaseJet, TMoment::Attente, 0, 0, false, QString(), SIGHUP, false,
     TEcran::Injoignable},
};

using ArretAToutMoment = SansPersonne<TCasArret>;

// A scheduled run stopped at any moment (as it starts, with a display it cannot reach, one whose
// server never answers, or none, in a wait of its own, between its script's lines, as it ends) ends
// with the status of what was done, one log line naming the signal and what the run was doing,
// within a couple of seconds of the signal (never
// the system's default action: no status 143 or 137), and no temporary base or lock file left; one
// stopped once a verification's reports got their count lines leaves them whole, and its line names
// what the run did after them, not a dossier; one stopped once they were emptied, before their count
// lines, names a dossier. A run started with SIGHUP or SIGINT ignored (nohup, a script's background
// job) keeps them ignored, also once gone on without a screen: given that signal while it
// waits, it ends by itself once the wait is over, its job done; SIGTERM, even ignored at its start,
// stops it.
TEST_P(ArretAToutMoment, FinitEtLeDit) {
    EXIGER_SERVEUR_MARIADB();
    EnregistrerCoucheDonnees(); // the MySQL engine of the test's own sessions
    const TCasArret& k = GetParam();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    std::unique_ptr<test::CabinetSurServeur> surServeur;
    std::unique_ptr<test::TRelaisMariaDB> relais;
    if (k.tenue == TTenue::Serveur)
        surServeur =
            std::make_unique<test::CabinetSurServeur>(dossier.fichier(QStringLiteral("configuration")));
    const TCabinetGenere cabinet = cabinetDuCas(
        dossier, serveur, [&k](TOptionsCabinet& o) { o.basesSurServeur = k.tenue == TTenue::Serveur; });
    const auto schemas = qScopeGuard([&] {
        if (surServeur)
            surServeur->supprimerSchemas(test::SchemasDossiers(cabinet));
    });
    const QString premier = cabinet.codesDossiers.first();
    const QString baseTenue = cabinet.repertoiresDossiers.first() + QStringLiteral("/D_COMPTA.MDB");
    std::unique_ptr<test::BaseEnEcritureAilleurs> ecriture;
    // a run the signals do not stop: it ends by itself once the base is given back
    const bool parLuiMeme = k.ligne.isEmpty();
    if (k.tenue == TTenue::BaseJet) {
        ecriture = std::make_unique<test::BaseEnEcritureAilleurs>(baseTenue);
        ASSERT_TRUE(ecriture->tenue());
    } else if (k.tenue == TTenue::Serveur) {
        relais = std::make_unique<test::TRelaisMariaDB>(serveur.hote, serveur.port);
        test::ChangerReglage(cabinet, QStringLiteral("AdrSrvDossiers"), relais->Adresse());
        relais->Geler();
    }
    const QString rapport = cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt");
    QString session;
    QElapsedTimer depuisLeSignal;
    bool signale = false;
    bool tenu = false; // held still once its log was closed
    TLancement lancement;
    // what the program is started with ignored, and the signals it is sent in turn
    if (k.ignore != 0)
        lancement.ignores << k.ignore;
    if (k.sigtermIgnore)
        lancement.ignores << SIGTERM;
    QList<int> signaux;
    if (k.ignore != 0)
        signaux << k.ignore;
    for (int n = 0; n < k.signaux; ++n)
        signaux << SIGTERM;
    std::unique_ptr<TAffichageMuet> muet;
    if (k.ecran == TEcran::Muet) {
        muet = std::make_unique<TAffichageMuet>();
        ASSERT_FALSE(muet->affichage().isEmpty()) << "no display socket could be made";
    }
    const QString affichage = muet ? muet->affichage() : affichageInjoignable();
    lancement.environnement = [&](QProcessEnvironment& env, const QString& s) {
        session = s;
        if (surServeur)
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), dossier.fichier(QStringLiteral("configuration")));
        if (k.ecran != TEcran::Aucun) {
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            env.insert(QStringLiteral("DISPLAY"), affichage);
        }
    };
    if (k.moment == TMoment::RapportsEntiers || k.moment == TMoment::RapportsVides) {
        lancement.dansCeProgramme = true;
        lancement.retenue = k.moment == TMoment::RapportsVides ? QStringLiteral("rapports:vides")
                                                               : QStringLiteral("rapports");
    }
    if (k.moment == TMoment::Timeout)
        lancement.enveloppe = {QStringLiteral("timeout"), QStringLiteral("--preserve-status"),
                               QStringLiteral("-k"), QStringLiteral("3"), QStringLiteral("600")};
    lancement.pendant = [&](QProcess& p) {
        const qint64 pid = p.processId();
        switch (k.moment) {
        case TMoment::Demarrage:
            // its first statements: its command line shown blanked (the program's own, its secrets
            // gone; the former program's stayed as it was)
            EXPECT_TRUE(attendreQue(
                [&] {
                    return ligneDeCommandeVue(pid).contains("/MDPC_SQL=") && !secretVisible(pid, serveur);
                },
                5000));
            break;
        case TMoment::RapportsVides:
        case TMoment::RapportsEntiers:
            return; // the program signals itself there
        case TMoment::Attente:
            EXPECT_TRUE(attendreQue(
                [&] {
                    return k.tenue == TTenue::BaseJet ? fichierOuvertPar(pid, baseTenue)
                                                      : connexionEtablieVers(relais->Port());
                },
                60000))
                << "the run never waited for what is held";
            QThread::msleep(300); // well inside the wait
            // the signals ignored at the start left so, the others the program's
            for (const int s : {SIGTERM, SIGINT, SIGHUP})
                EXPECT_EQ(dispositionSignal(pid, s), s == k.ignore ? 'I' : 'C') << NomSignal(s).toStdString();
            break;
        case TMoment::EntreDeuxLignes:
            EXPECT_TRUE(attendreQue(
                [&] {
                    return AnsiVersUnicode(test::lireFichier(rapport)).contains(u"Enregistrement trouvés***");
                },
                60000));
            break;
        case TMoment::ApresLeTravail: {
            const QString journal = session + QStringLiteral("/ombrisel/erreurs_ombrisel.rpt");
            EXPECT_TRUE(attendreQue(
                [&] { return AnsiVersUnicode(test::lireFichier(journal)).contains(joueJusquAuBout); },
                60000));
            break;
        }
        case TMoment::ApresLeJournal: {
            // held still as soon as it lets its log go; the signal reaches it as it goes on
            const QString journal = session + QStringLiteral("/ombrisel/erreurs_ombrisel.rpt");
            attendreQue(
                [&] {
                    return !processusVivant(pid) ||
                           (AnsiVersUnicode(test::lireFichier(journal)).contains(joueJusquAuBout) &&
                            !fichierOuvertPar(pid, journal));
                },
                60000);
            ::kill(pid_t(pid), SIGSTOP);
            attendreQue([&] { return etatProcessus(pid) == 'T' || !processusVivant(pid); }, 5000);
            // (ended first: the run is made again)
            tenu = etatProcessus(pid) == 'T';
            if (tenu)
                ::kill(pid_t(pid), SIGTERM);
            ::kill(pid_t(pid), SIGCONT);
            return;
        }
        case TMoment::Timeout: {
            // The program, the tool's child, waits for the base when the tool's time runs out: the
            // tool told to end does what its alarm does (the program's signal sent to it, then to
            // its group, SIGKILL 3 s later), at the moment the test chooses, whatever the load.
            qint64 programme = 0;
            EXPECT_TRUE(attendreQue(
                [&] {
                    programme = enfantDe(pid);
                    return programme != 0 && fichierOuvertPar(programme, baseTenue);
                },
                60000))
                << "the run never waited for the held base";
            QThread::msleep(300); // well inside the wait
            ::kill(pid_t(pid), SIGTERM);
            return;
        }
        }
        for (qsizetype n = 0; n < signaux.size() && processusVivant(pid); ++n) {
            if (n > 0)
                QThread::msleep(1000);
            if (n == 0) {
                depuisLeSignal.start();
                signale = true;
            }
            ::kill(pid_t(pid), signaux[n]);
        }
        if (parLuiMeme && ecriture) {
            // each signal taken (ignored, or seen by the handler) before the base is given back
            for (const int s : signaux)
                EXPECT_TRUE(attendreQue([&] { return signalDelivre(pid, s); }, 10000));
            ecriture->relacher();
        }
    };
    TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
    // (a run that ended before the test could hold it still once its log was closed is made again)
    for (int essai = 0; k.moment == TMoment::ApresLeJournal && !tenu && essai < 5; ++essai)
        r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
    if (relais)
        relais->Degeler();
    ecriture.reset();
    if (k.moment == TMoment::ApresLeJournal) {
        // its log whole, its status kept, the line said once on its standard error
        ASSERT_TRUE(tenu);
        verifierExecution(r, k.statut, {joueJusquAuBout});
        EXPECT_EQ(r.sortie.count(k.ligne), 1) << r.sortie.toStdString();
        EXPECT_TRUE(lignesAvec(r, QStringLiteral("Programme interrompu")).isEmpty());
        verifierRapportComplet(cabinet);
        return;
    }
    if (k.ecran == TEcran::Injoignable)
        EXPECT_EQ(lignesAvec(r, QStringLiteral("l'exécution programmée se poursuit sans écran")).size(), 1);
    if (parLuiMeme) {
        // its job done, nothing said of a stop, nothing left but its temporary base
        verifierExecution(r, k.statut, {joueJusquAuBout});
        EXPECT_TRUE(lignesAvec(r, QStringLiteral("Programme interrompu")).isEmpty())
            << r.journal.join(u'\n').toStdString();
        verifierRapportComplet(cabinet);
        EXPECT_EQ(verrousLaisses(cabinet.racine), QStringList());
        return;
    }
    verifierExecution(r, k.statut,
                      {k.dossierNomme
                           ? QStringLiteral("Programme interrompu par le signal SIGTERM pendant la "
                                            "vérification du dossier %1")
                                     .arg(premier) +
                                 k.ligne
                           : k.ligne});
    if (k.ignore == 0 &&
        (k.moment == TMoment::Attente || k.moment == TMoment::EntreDeuxLignes || k.ecran == TEcran::Muet)) {
        EXPECT_TRUE(signale);
        EXPECT_LT(depuisLeSignal.elapsed(), 3000);
    }
    // nothing said as a fault of the base or the server
    EXPECT_TRUE(
        lignesAvec(r, QStringLiteral("D_COMPTA")).filter(QStringLiteral("laissée de côté")).isEmpty());
    EXPECT_TRUE(lignesAvec(r, QStringLiteral("Can't connect")).isEmpty());
    EXPECT_EQ(basesTemporaires(cabinet.repTemporaire), QStringList());
    EXPECT_EQ(verrousLaisses(cabinet.racine), QStringList());
    if (k.moment == TMoment::Demarrage)
        EXPECT_FALSE(QFileInfo::exists(rapport));
    if (k.statut == 0 || k.moment == TMoment::EntreDeuxLignes || k.moment == TMoment::RapportsEntiers)
        verifierRapportComplet(cabinet);
    if (k.moment == TMoment::RapportsVides) {
        EXPECT_EQ(lignesRapport(rapport),
                  QStringList{QStringLiteral("***Liste des enregistrements en anomalie***")});
        EXPECT_EQ(
            lignesRapport(cabinet.repTemporaire + QStringLiteral("/Ligne à vérifier lien GED Compta.txt")),
            QStringList{QStringLiteral("***Liste des lignes à vérifier lien GED Compta***")});
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, ArretAToutMoment, ::testing::ValuesIn(casArrets),
                         [](const ::testing::TestParamInfo<TCasArret>& i) {
                             return std::string(i.param.nom);
                         });

// SIGTERM to the run once it waits for the held base.
std::function<void(QProcess&)> signalerDansLAttente(const QString& baseTenue) {
    return [baseTenue](QProcess& p) {
        const qint64 pid = p.processId();
        EXPECT_TRUE(attendreQue([&] { return fichierOuvertPar(pid, baseTenue); }, 60000))
            << "the run never waited for the held base";
        QThread::msleep(300); // well inside the wait
        ::kill(pid_t(pid), SIGTERM);
    };
}

// A scheduled run stopped while it waits for a held base, then given the same signal again at each
// moment of its stop's teardown in turn (held there, on the program's road in this test program,
// just after the n-th file left the forced end's list): whatever the moment, the forced end leaves
// no lock file (the commons', the temporary base's, a dossier base's) and no temporary base, and
// one line says the stop, naming the dossier. The moments run out where the teardown has no file
// left; there are several (the temporary base, its lock files, the commons' lock file).
TEST_F(ArretParSignal, SecondSignalAChaqueMomentDeLaFermeture) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    const QString premier = cabinet.codesDossiers.first();
    const QString baseTenue = cabinet.repertoiresDossiers.first() + QStringLiteral("/D_COMPTA.MDB");
    QStringList retires; // the file after which each moment came
    for (int rang = 1; rang <= 20; ++rang) {
        SCOPED_TRACE(rang);
        test::BaseEnEcritureAilleurs ecriture(baseTenue);
        ASSERT_TRUE(ecriture.tenue());
        const test::DossierTemporaire temoins;
        const QString temoin = temoins.fichier(QStringLiteral("retire"));
        TLancement lancement;
        lancement.dansCeProgramme = true;
        lancement.retenue = QStringLiteral("fermeture:%1:%2").arg(rang).arg(temoin);
        lancement.pendant = signalerDansLAttente(baseTenue);
        const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
        ecriture.relacher();
        verifierExecution(
            r, 1,
            {QStringLiteral("Programme interrompu par le signal SIGTERM pendant la vérification "
                            "du dossier %1")
                 .arg(premier)});
        EXPECT_EQ(verrousLaisses(cabinet.racine), QStringList());
        EXPECT_EQ(basesTemporaires(cabinet.repTemporaire), QStringList());
        if (!QFileInfo::exists(temoin))
            break; // no n-th file: the stop ended by itself, every moment seen
        retires << QFileInfo(QString::fromUtf8(test::lireFichier(temoin))).fileName();
        EXPECT_EQ(
            lignesAvec(r, QStringLiteral(", puis une deuxième fois : il est arrêté sur-le-champ")).size() +
                lignesAvec(r, finArretVerification).size(),
            1)
            << r.journal.join(u'\n').toStdString();
    }
    // the moments spread over the teardown: after the temporary base and before the commons close
    EXPECT_GE(retires.size(), 3) << retires.join(u' ').toStdString();
    EXPECT_FALSE(retires.filter(QStringLiteral("TEMP(")).isEmpty()) << retires.join(u' ').toStdString();
    EXPECT_EQ(retires.filter(QStringLiteral("C_COMMUN.ldb"), Qt::CaseInsensitive).size(), 1)
        << retires.join(u' ').toStdString();
}

// A scheduled run stopped while it waits for a held base, given the same signal again while the
// program writes its stop's line (held there, on the program's road in this test program): the
// forced end waits for that line rather than end the process with it unsaid (no line at all
// before), and leaves no lock file and no temporary base.
TEST_F(ArretParSignal, SecondSignalPendantLaLigneDArret) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    const QString baseTenue = cabinet.repertoiresDossiers.first() + QStringLiteral("/D_COMPTA.MDB");
    test::BaseEnEcritureAilleurs ecriture(baseTenue);
    ASSERT_TRUE(ecriture.tenue());
    TLancement lancement;
    lancement.dansCeProgramme = true;
    lancement.retenue = QStringLiteral("ligne");
    lancement.pendant = signalerDansLAttente(baseTenue);
    const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
    ecriture.relacher();
    verifierExecution(r, 1,
                      {QStringLiteral("Programme interrompu par le signal SIGTERM pendant la vérification "
                                      "du dossier %1")
                           .arg(cabinet.codesDossiers.first()),
                       finArretVerification});
    EXPECT_EQ(verrousLaisses(cabinet.racine), QStringList());
    EXPECT_EQ(basesTemporaires(cabinet.repTemporaire), QStringList());
}

// A run stopped between two lines of its script while its watcher thread is held back (as a loaded
// machine may hold it, on the program's road in this test program, until the run's stop guard goes):
// the program says its stop alone, and the line names what it was doing (it named nothing when the
// watcher noted the work and the program ended first).
TEST_F(ArretParSignal, LeTravailNommeSansLeVeilleur) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    // a pause of the script after its verification, where the signal comes
    QByteArray lent = test::lireFichier(scriptDemo());
    lent.replace("BitBtnTraitement CLIQUER",
                 "BitBtnTraitement CLIQUER\nTIMER 5000\nEditDebut FOCALISER\nTIMER 100");
    const QString script = dossier.ecrire(QStringLiteral("lent.macro"), lent);
    const QString rapport = cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt");
    TLancement lancement;
    lancement.dansCeProgramme = true;
    lancement.retenue = QStringLiteral("veilleur");
    lancement.pendant = [&](QProcess& p) {
        EXPECT_TRUE(attendreQue(
            [&] {
                return AnsiVersUnicode(test::lireFichier(rapport)).contains(u"Enregistrement trouvés***");
            },
            60000));
        QThread::msleep(1000); // back in its script
        ::kill(pid_t(p.processId()), SIGTERM);
    };
    const TExecution r = executerSansPersonne(cabinet, serveur, script, lancement);
    verifierExecution(
        r, 1,
        {QStringLiteral("Programme interrompu par le signal SIGTERM pendant le jeu de son script : "
                        "fin du programme")});
    EXPECT_TRUE(lignesAvec(r, QStringLiteral("Programme interrompu par le signal SIGTERM : ")).isEmpty());
    verifierRapportComplet(cabinet);
    EXPECT_EQ(verrousLaisses(cabinet.racine), QStringList());
    EXPECT_EQ(basesTemporaires(cabinet.repTemporaire), QStringList());
}

} // namespace

} // namespace execution_sans_personne
