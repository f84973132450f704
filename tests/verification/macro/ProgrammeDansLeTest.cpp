// The program's road run in a process of this test program (TLancement::dansCeProgramme of
// SansPersonne.h), for the runs that need what only a test can give the program: a person's hidden
// chords (the script's "EXECUTER CTRLF2"), or a moment of a stop held back as a loaded machine may
// hold it (the platform's hook for tests, DefinirCrochetArretPourTests). This test program is
// started again on this test alone; the environment gives it:
// - OMBRISEL_PROGRAMME_ARGUMENTS: the program's arguments, one a line;
// - OMBRISEL_PROGRAMME_SESSION, OMBRISEL_PROGRAMME_CONFIGURATION: the runtime and configuration
//   folders of the run (those the test main made are let go: the run may end without coming back);
// - OMBRISEL_PROGRAMME_RETENU: what is held back, if anything:
//   "veilleur": the watcher thread, from the first signal to the end of the run's stop guard (at
//   most a minute): the program says its stop alone;
//   "fermeture:<n>:<file>": the n-th file that leaves the forced end's list once a signal asked the
//   stop; the path is written into <file>, then the same signal comes again (a forced end) while
//   the run stands still there (at most half a minute);
//   "ligne": the thread that says the stop's line, once it took the saying of it: the same signal
//   comes again (a forced end) while it stands still there (a second), then it writes the line;
//   "rapports": the verification, as its report files got their count lines ("rapports:vides": as
//   they were emptied, before its first dossier): SIGTERM comes there, and the run goes on once the
//   signal is taken.
// Its exit status is the program's. Not a test by itself: skipped when run without them.
#include "foundation/noyau/U_Test.h"
#include "platform/Plateforme.h"
#include "tests/verification/support/AccordsClavier.h"
#include "verification/U_ProgrammeOmbrisel.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace execution_sans_personne {

namespace {

// The watcher held back until the stop guard of the run is gone (the program's end).
void retenirVeilleur(TMomentArret moment, const QString&) {
    if (moment != TMomentArret::SignalPrisParLeVeilleur)
        return;
    QElapsedTimer t;
    t.start();
    while (ArretParSignalActif() && t.elapsed() < 60000)
        QThread::msleep(10);
}

// The n-th file gone once a signal came: said in the witness file, then a forced end asked there.
struct TFermetureRetenue {
    int rang = 0;
    QString temoin;
    std::atomic<int> vus{0};
};
TFermetureRetenue g_fermeture;

void retenirFermeture(TMomentArret moment, const QString& chemin) {
    if (moment != TMomentArret::FichierRetire || !InterruptionDemandee() ||
        ++g_fermeture.vus != g_fermeture.rang)
        return;
    QFile temoin(g_fermeture.temoin);
    if (temoin.open(QIODevice::WriteOnly))
        temoin.write(chemin.toUtf8());
    temoin.close();
    // the same signal again, past the moment a time-out's tool would send it twice
    QThread::msleep(400);
    ::kill(::getpid(), SignalInterruption());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000)
        QThread::msleep(10);
}

// The line of the stop held back once taken, while a forced end comes.
void retenirLigne(TMomentArret moment, const QString&) {
    if (moment != TMomentArret::LigneArretPrise)
        return;
    QThread::msleep(400); // past the moment a time-out's tool would send it twice
    ::kill(::getpid(), SignalInterruption());
    QThread::msleep(600);
}

// A stop that comes just as the reports are whole, or emptied.
TMomentArret g_momentSignal = TMomentArret::RapportsEntiers;
void signalerAuxRapports(TMomentArret moment, const QString&) {
    if (moment != g_momentSignal)
        return;
    ::kill(::getpid(), SIGTERM);
    QElapsedTimer t;
    t.start();
    while (!InterruptionDemandee() && t.elapsed() < 10000)
        QThread::msleep(1);
}

} // namespace

TEST(ProgrammeDansLeTest, DISABLED_Executer) {
    const QString arguments = qEnvironmentVariable("OMBRISEL_PROGRAMME_ARGUMENTS");
    if (arguments.isEmpty())
        GTEST_SKIP();
    const QByteArray session = qgetenv("OMBRISEL_PROGRAMME_SESSION");
    if (!session.isEmpty()) {
        const QString propre = qEnvironmentVariable("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", session);
        qputenv("XDG_CONFIG_HOME", qgetenv("OMBRISEL_PROGRAMME_CONFIGURATION"));
        if (!propre.isEmpty() && propre != QString::fromLocal8Bit(session))
            QDir(propre).removeRecursively();
    }
    test::EnregistrerAccordsClavier();
    const QStringList retenue = qEnvironmentVariable("OMBRISEL_PROGRAMME_RETENU").split(u':');
    if (retenue.first() == u"veilleur") {
        DefinirCrochetArretPourTests(retenirVeilleur);
    } else if (retenue.first() == u"fermeture" && retenue.size() >= 3) {
        g_fermeture.rang = retenue.at(1).toInt();
        g_fermeture.temoin = retenue.mid(2).join(u':');
        DefinirCrochetArretPourTests(retenirFermeture);
    } else if (retenue.first() == u"ligne") {
        DefinirCrochetArretPourTests(retenirLigne);
    } else if (retenue.first() == u"rapports") {
        if (retenue.value(1) == u"vides")
            g_momentSignal = TMomentArret::RapportsVides;
        DefinirCrochetArretPourTests(signalerAuxRapports);
    }
    const int statut = ExecuterProgrammeOmbrisel(arguments.split(u'\n'));
    std::fflush(stdout);
    std::_Exit(statut);
}

} // namespace execution_sans_personne
