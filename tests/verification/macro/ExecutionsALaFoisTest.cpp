// Runs of the program at once: two firms scheduled at the same minute under one user (one log,
// each line naming its run), two repair runs of one firm (a temporary base each, each report file
// one run's whole report, the bases repaired as by one run).
#include "SansPersonne.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include "tests/verification/generateur/ReferencesDossiers.h"

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <gtest/gtest.h>
#include <utility>

namespace execution_sans_personne {

namespace {

// Two firms scheduled at the same minute under one user, each run ending 2 with a part left aside
// (a damaged page in one, a D_COMPTA held by another process in the other): the log is one, the
// second start adds to it instead of emptying it, every named line of both runs is there, and
// while they share the log each line says which run (firm and process) wrote it.
TEST_F(ArretParSignal, DeuxCabinetsALaFoisSousUnUtilisateur) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const test::DossierTemporaire autre;
    const TCabinetGenere a =
        cabinetDuCas(dossier, serveur, [](TOptionsCabinet& o) { o.codeCabinet = QStringLiteral("A1"); });
    const TCabinetGenere b = cabinetDuCas(autre, serveur, [](TOptionsCabinet& o) {
        o.codeCabinet = QStringLiteral("B2");
        o.schemaCentral = schemaSecond();
    });
    const TCas pageEndommagee = casPageEndommageeDansD_REVISION();
    const TCas baseTenueAilleurs = casBaseD_COMPTATenue();
    const QStringList nommeA = pageEndommagee.gacher(a), nommeB = baseTenueAilleurs.gacher(b);
    // Each run waits a while before its verification, so that both hold the log when it runs.
    QByteArray lent = test::lireFichier(scriptDemo());
    lent.replace("BitBtnTraitement CLIQUER",
                 "TIMER 5000\nEditDebut FOCALISER\nTIMER 100\nBitBtnTraitement CLIQUER");
    const QString script = autre.ecrire(QStringLiteral("lent.macro"), lent);

    const test::DossierTemporaire session;
    QProcess pa, pb;
    demarrerSansPersonne(pa, a, serveur, session.chemin(), script, {});
    ASSERT_TRUE(pa.waitForStarted());
    const QString marqueA = QStringLiteral("[cabinet A1, processus %1] ").arg(pa.processId());
    const QString journal = session.chemin() + QStringLiteral("/ombrisel/erreurs_ombrisel.rpt");
    for (int i = 0; i < 600 && !test::lireFichier(journal).contains("Connexion JET"); ++i)
        QThread::msleep(100);
    demarrerSansPersonne(pb, b, serveur, session.chemin(), script, {});
    ASSERT_TRUE(pb.waitForStarted());
    const QString marqueB = QStringLiteral("[cabinet B2, processus %1] ").arg(pb.processId());
    const TExecution rb = finirSansPersonne(pb, session.chemin(), {});
    const TExecution ra = finirSansPersonne(pa, session.chemin(), {});
    baseTenue.reset();
    for (const TExecution* r : {&ra, &rb}) {
        ASSERT_TRUE(r->finie) << r->sortie.toStdString();
        EXPECT_EQ(r->statut, 2) << r->sortie.toStdString() << "\n" << r->journal.join(u'\n').toStdString();
    }
    const TExecution& r = ra; // the log, as the last run left it
    verifierJournal(r);
    const QString lignes = r.journal.join(u'\n').left(30000);
    // the first run's start is there, unmarked; the second's start, marked, came after it
    ASSERT_FALSE(r.journal.isEmpty());
    EXPECT_TRUE(r.journal.first().contains(QStringLiteral(" Rapport d'erreurs ("))) << lignes.toStdString();
    EXPECT_FALSE(r.journal.first().contains(u'[')) << lignes.toStdString();
    const QStringList entetesB = lignesAvec(r, marqueB + QStringLiteral("Rapport d'erreurs ("));
    ASSERT_EQ(entetesB.size(), 1) << lignes.toStdString();
    // each run's named line once, said by its run; from the second start on, every line says which
    // run wrote it
    for (const auto& [nomme, marque] : {std::pair{nommeA, marqueA}, std::pair{nommeB, marqueB}}) {
        const QStringList l = lignesAvec(r, nomme.first());
        ASSERT_EQ(l.size(), 1) << nomme.first().toStdString() << "\n" << lignes.toStdString();
        EXPECT_TRUE(l.first().contains(marque + nomme.first().left(20))) << l.first().toStdString();
        for (const QString& t : nomme)
            EXPECT_TRUE(l.first().contains(t)) << t.toStdString();
        EXPECT_EQ(lignesAvec(r, marque + joueJusquAuBout).size(), 1) << lignes.toStdString();
    }
    for (qsizetype i = r.journal.indexOf(entetesB.first()); i < r.journal.size(); ++i)
        EXPECT_TRUE(r.journal[i].contains(marqueA) || r.journal[i].contains(marqueB))
            << r.journal[i].toStdString();
    // and each firm's report is its own run's
    verifierRapportHorsPartLaissee(a, pageEndommagee.laissee);
    verifierRapportHorsPartLaissee(b, baseTenueAilleurs.laissee);
}

// Two repair runs of one firm started together (two workstations, a scheduled run beside a
// person's), the first dossier's D_COMPTA held a moment by another workstation's write so that
// both are under way at once: each takes a temporary base of its own; the one that finds the
// reports held waits for them (said in its log), so that each report file is one run's whole
// report, as two runs one after the other leave it (the second finds nothing left to repair); and
// the bases end as one repair leaves them.
TEST_F(ExecutionPlanifiee, DeuxReparationsDUnCabinetALaFois) {
    EXIGER_SERVEUR_MARIADB();
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    const TCabinetGenere cabinet = cabinetDuCas(dossier, serveur);
    QStringList reparees = test::ReferencesDossiers(cabinet);
    for (const TReferenceFautive& f : cabinet.anomalies)
        reparees.removeAll(QStringLiteral("%1 %2.%3=%4").arg(f.dossier, f.table, f.colonne, f.valeur));
    const QString script = dossier.ecrire(
        QStringLiteral("reparation.macro"),
        "#FORMOMBRISEL\nDEBUT Réparation\nEXECUTER CTRLF2\nBitBtnTraitement CLIQUER\nCONFIRMATION OUI\n"
        "XPBitBtnFermer CLIQUER\nFIN Fin\n");
    const QString baseTenue = cabinet.repertoiresDossiers.first() + QStringLiteral("/D_COMPTA.MDB");
    test::BaseEnEcritureAilleurs ecriture(baseTenue);
    ASSERT_TRUE(ecriture.tenue());
    // (the program's road in this test program, where the script's chords stand)
    TLancement auClavier;
    auClavier.dansCeProgramme = true;
    const test::DossierTemporaire sessionA, sessionB;
    QProcess a, b;
    demarrerSansPersonne(a, cabinet, serveur, sessionA.chemin(), script, auClavier);
    demarrerSansPersonne(b, cabinet, serveur, sessionB.chemin(), script, auClavier);
    ASSERT_TRUE(a.waitForStarted() && b.waitForStarted());
    EXPECT_TRUE(attendreQue(
        [&] {
            return fichierOuvertPar(a.processId(), baseTenue) || fichierOuvertPar(b.processId(), baseTenue);
        },
        60000));
    QThread::msleep(1500); // the other one reaches its own wait meanwhile
    ecriture.relacher();
    const TExecution ra = finirSansPersonne(a, sessionA.chemin(), auClavier),
                     rb = finirSansPersonne(b, sessionB.chemin(), auClavier);
    QStringList temporaires;
    for (const TExecution* r : {&ra, &rb}) {
        verifierExecution(*r, 0, {QStringLiteral("Macro->Script joué jusqu'au bout")});
        temporaires << lignesAvec(*r, QStringLiteral("Connexion au temporaires"));
    }
    // a temporary base each
    ASSERT_EQ(temporaires.size(), 2);
    EXPECT_NE(temporaires[0].section(u' ', 2), temporaires[1].section(u' ', 2))
        << temporaires.join(u'\n').toStdString();
    // one of them waited for the other's reports, and said so
    EXPECT_EQ(lignesAvec(ra, QStringLiteral("tenus par une autre vérification en cours")).size() +
                  lignesAvec(rb, QStringLiteral("tenus par une autre vérification en cours")).size(),
              1);
    // the reports as the second run leaves them whole, the bases as one repair leaves them
    EXPECT_EQ(lignesRapport(cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt")),
              (QStringList{QStringLiteral("***Liste des enregistrements en anomalie***"),
                           QStringLiteral("***0 Enregistrement trouvés***")}));
    EXPECT_EQ(lignesRapport(cabinet.repTemporaire + QStringLiteral("/Ligne à vérifier lien GED Compta.txt")),
              (QStringList{QStringLiteral("***Liste des lignes à vérifier lien GED Compta***"),
                           QStringLiteral("***0 Lignes à vérifier lien GED Compta***")}));
    EXPECT_EQ(test::ReferencesDossiers(cabinet), reparees);
}

} // namespace

} // namespace execution_sans_personne
