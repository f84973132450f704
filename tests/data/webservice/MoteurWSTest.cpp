// The remote data service engine against the loopback test service (tests/support/ServiceWebTest).
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "data/webservice/F_ErreurServeur.h"
#include "data/webservice/U_ZuvMoteurWebService.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/theme/mdBUTTONS.h"
#include "platform/Formats.h"
#include "platform/Plateforme.h"
#include "tests/data/webservice/BaseEcritures.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include "tests/support/ServiceWebTest.h"
#include "tests/support/VariableEnvironnement.h"
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Answers the retry dialog from a script (true: "Réessayer"), recording the counters shown.
struct DialogueScripte : TDialogueErreurServeur {
    // Answers are taken from the front, one per display. Once the list is empty the answer is
    // true, so a test that scripts nothing keeps retrying until the engine itself gives up.
    QList<bool> reponses;
    // Pairs of attempt number and maximum, in display order. Tests compare the whole list, so a
    // missing, extra or misnumbered display fails them.
    QList<QPair<int, int>> affichages;
    bool Afficher(int nbEssai, int maxEssais) override {
        affichages.append({nbEssai, maxEssais});
        return reponses.isEmpty() ? true : reponses.takeFirst();
    }
};

// Gives each test its own database file, loopback service, dataset and engine. The engine's ways
// out to the user (retry dialog, end of the application, timeout changes) are replaced by
// recorders, so a test can drive a failure to its end and then read what happened.
class MoteurWS : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable belongs to the whole process, so a value set on the machine running the
        // tests would otherwise reach every test of this fixture.
        qunsetenv("OMBRISEL_CLE_SERVICE_WEB");
        // These settings are global and modifiable; assigning a default object keeps changes made
        // by an earlier test out of this one.
        FormatSettings() = TFormatSettings();
        // The file must exist before the service is built on it, and the service must exist before
        // its URL can be given to the engine.
        chemin = CreerBaseEcritures(dossier);
        service = std::make_unique<test::ServiceWebTest>(chemin);
        moteur.SetUrl(service->url());
        moteur.SetNomBaseDeDonnees(QStringLiteral("D_COMPTA"));
        // The pointer is shared: the engine calls the dialog while the test keeps its own handle
        // to script answers and read the displays.
        moteur.DialogueErreur = dialogue;
        // Recording the report instead of ending the process lets the test go on. The engine then
        // leaves the failed call with EAbort, which is why the tests check both the exception and
        // the size of fins.
        moteur.Terminateur = [this](const QString& rapport) { fins.append(rapport); };
        moteur.SurTimeOut = [this](int ms) { timeOuts.append(ms); };
        ds.SetDataBase(&base);
    }
    // Counts since the service was built, with no reset between steps. Tests therefore expect
    // running totals, or take a count beforehand and compare the difference.
    int nbRequetes(const QString& action) const {
        int n = 0;
        for (const test::RequeteServiceWeb& r : service->requetes())
            n += r.action == action;
        return n;
    }
    // Starts from a fresh set of faults, so only the given action fails, with this status and
    // status text.
    void pannes(int statut, const QString& action, const QByteArray& texte = "panne") {
        test::PannesServiceWeb p;
        p.statut = statut;
        p.actionEnPanne = action;
        p.texteStatut = texte;
        service->definirPannes(p);
    }
    // The order is fixed so that First() lands on entry 1 and Last() on entry 2.
    QString selectTout() const {
        return QStringLiteral("SELECT ECR_CODE, JNL_CODE, ECR_REF FROM ECRITURE ORDER BY ECR_CODE");
    }
    void lireTout(bool forcerEnvoi = false) {
        ds.Close();
        // Fields are requested only while the dataset has none. The first read of a test thus
        // sends a different body from the second, and only from the third on is an unforced read a
        // repetition of the one before.
        moteur.ExecuterSQL(&ds, selectTout(), ds.FieldCount() == 0, false, false, forcerEnvoi);
    }

    test::DossierTemporaire dossier;
    QString chemin;
    std::unique_ptr<test::ServiceWebTest> service;
    TZuvDataBase base;
    DataSetWS ds;
    std::shared_ptr<DialogueScripte> dialogue = std::make_shared<DialogueScripte>();
    QStringList fins;
    QList<int> timeOuts;
    TInterceptionMessages boites{mrOk};
    // Declared last, so destroyed first: the recorders, message interception, database and service
    // that the engine uses are all still alive when it goes.
    TZuvMoteurWebService moteur;
};

} // namespace

// In each case just one setting is missing, so the message can come only from that one: a name
// made of blanks with a usable URL, then a good name without URL.
TEST_F(MoteurWS, OuvertureRefuseeSansReglagesEtSansRienEnvoyer) {
    struct Cas {
        QString nom, url, message;
    } const cas[] = {
        {QStringLiteral("  "), QStringLiteral("http://h/zuv"),
         QStringLiteral("Nom de la base de données n'a pas été indiqué pour l'ZuvMoteurWebService !")},
        {QStringLiteral("D_COMPTA"), QString(), QStringLiteral("L'url du service n'a pas été renseigné !")},
    };
    for (const Cas& c : cas) {
        TZuvMoteurWebService m;
        m.SetNomBaseDeDonnees(c.nom);
        m.SetUrl(c.url);
        try {
            m.OuvrirConnexion();
            // Reached only if nothing was thrown. It records the failure without leaving the test,
            // so the next case still runs.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_FALSE(m.Connecte());
    }
    EXPECT_TRUE(service->requetes().isEmpty());
}

TEST_F(MoteurWS, OuvertureReessayeeUneFoisPuisFinDeLApplication) {
    // One failed answer: the opening is tried again and succeeds.
    test::PannesServiceWeb p;
    // Only the first opening fails, hence the two OuvrirConnexion requests counted below: the
    // refused one and the one that succeeds.
    p.erreurCacheUneFois = true;
    p.messageOuverture = QStringLiteral("Une MISE À JOUR du service est disponible");
    service->definirPannes(p);
    moteur.OuvrirConnexion();
    EXPECT_TRUE(moteur.Connecte());
    EXPECT_EQ(nbRequetes(QStringLiteral("OuvrirConnexion")), 2);
    EXPECT_FALSE(moteur.BaseMySQL());
    ASSERT_EQ(boites.Messages().size(), 1);
    EXPECT_EQ(boites.Messages()[0].Type, mtWarning);
    // Only the end of the list is compared, because the failed first attempt may have recorded
    // values too. The opening uses 30000 ms, then 10000 ms is set for the requests that follow.
    EXPECT_EQ(timeOuts.mid(timeOuts.size() - 2), QList<int>({30000, 10000}));
    moteur.FermerConnexion();

    // Empty answers: the box, then the end of the application.
    boites.Vider();
    // Starting again from an empty set drops the one-time error and the update message, which
    // would otherwise add a box to the count below.
    p = {};
    p.ouvertureVide = true;
    service->definirPannes(p);
    // The recorder in Terminateur returns, so the engine goes on to throw EAbort and the caller
    // does not continue on a connection that was never made.
    EXPECT_THROW(moteur.OuvrirConnexion(), EAbort);
    EXPECT_FALSE(moteur.Connecte());
    ASSERT_EQ(fins.size(), 1);
    ASSERT_EQ(boites.Messages().size(), 1);
    // Only the two ends of the text are compared; whatever the engine puts between them is left
    // free.
    EXPECT_TRUE(boites.Textes()[0].startsWith(
        QStringLiteral("Impossible d'effectuer la connexion au serveur !\r\n")));
    EXPECT_TRUE(boites.Textes()[0].endsWith(QStringLiteral("\r\n\r\nL'application va se fermer !")));
}

// The cache cannot be seen in the rows, since a cached read gives the same ones. It is observed
// through the number of Select requests that reach the service.
TEST_F(MoteurWS, LectureDansLeJeuEtCacheDeRepetition) {
    lireTout();
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ECR_REF"))->AsString(), QStringLiteral("Achat"));
    EXPECT_EQ(nbRequetes(QStringLiteral("Select")), 1);

    lireTout(); // the fields exist now: a body without fields
    EXPECT_EQ(nbRequetes(QStringLiteral("Select")), 2);
    lireTout(); // the same body: answered from the last result
    EXPECT_EQ(nbRequetes(QStringLiteral("Select")), 2);
    EXPECT_EQ(ds.RecordCount(), 2);

    // An update in between: sent in the background, and the next read sees it.
    moteur.ExecuterSQL(&ds, QStringLiteral("UPDATE ECRITURE SET ECR_REF = \"Vente 2\" WHERE ECR_CODE = 1"),
                       false, false, false, false);
    lireTout();
    // The update leaves in the background, so it is counted only after the read, which has to wait
    // for it. Reading first would have returned the old "Vente".
    EXPECT_EQ(nbRequetes(QStringLiteral("Update")), 1);
    EXPECT_EQ(nbRequetes(QStringLiteral("Select")), 3);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ECR_REF"))->AsString(), QStringLiteral("Vente 2"));

    // Nothing was written since the last read and the body is the same, so without forcing the
    // cache would have answered and the count would stay at 3.
    lireTout(true); // forced
    EXPECT_EQ(nbRequetes(QStringLiteral("Select")), 4);

    // A plain statement goes at once; the next read sees it.
    moteur.EnvoyerRequete(QStringLiteral("DELETE FROM ECRITURE WHERE ECR_CODE = 2"));
    // Counted straight after the call, with no wait: unlike the update above, this request has
    // already reached the service when the method returns.
    EXPECT_EQ(nbRequetes(QStringLiteral("Requete")), 1);
    lireTout();
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST_F(MoteurWS, InsertionAvecCompteur) {
    lireTout();
    // Names the field that receives the counter returned by the service. The row must be in
    // insertion at that moment, hence the Append before the statement is run.
    ds.ChampAutoInc = QStringLiteral("ECR_CODE");
    ds.Append();
    ds.FieldByName(QStringLiteral("JNL_CODE"))->SetAsString(QStringLiteral("OD"));
    moteur.ExecuterSQL(&ds,
                       QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_REF) VALUES (\"OD\", \"Divers\")"),
                       false, false, false, false);
    // The base holds counters 1 and 2, so the inserted row gets 3, and the engine writes it into
    // the row being edited.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ECR_CODE"))->AsInteger(), 3);

    // The counter value cannot be awaited inside a block.
    moteur.DebutBlocTransactionnel();
    // Statements of a block wait for its end, so no counter exists yet when the call would have to
    // return one. The engine refuses instead of leaving the field without its value.
    EXPECT_THROW(moteur.ExecuterSQL(&ds, QStringLiteral("INSERT INTO ECRITURE (JNL_CODE) VALUES (\"OD\")"),
                                    false, false, false, false),
                 TZuvDALException);
    // The block is closed here so that the next exception can come only from the service's answer,
    // not from the block.
    moteur.FinBlocTransactionnel();

    // An answer that is not a counter value is the server's error, and the change is cancelled.
    test::PannesServiceWeb p;
    p.insertNonEntier = true;
    service->definirPannes(p);
    // Drops the row still in insertion from the first part, so that the Append below starts a new
    // one.
    ds.Cancel();
    ds.Append();
    EXPECT_THROW(moteur.ExecuterSQL(&ds, QStringLiteral("INSERT INTO ECRITURE (JNL_CODE) VALUES (\"OD\")"),
                                    false, false, false, false),
                 TZuvDALException);
    // Back to browsing without a Cancel by the test: the engine itself abandoned the row added
    // just before.
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(MoteurWS, ErreurEnArrierePlanLeveeUneSeuleFoisParLaRequeteSuivante) {
    lireTout();
    test::PannesServiceWeb p;
    // The fault is tied to the word in the statement: the update carries it and fails, while the
    // reads go through.
    p.requeteEnErreur = QStringLiteral("REFUS");
    service->definirPannes(p);
    moteur.ExecuterSQL(nullptr, QStringLiteral("UPDATE ECRITURE SET ECR_REF = \"REFUS\" WHERE ECR_CODE = 1"),
                       false, false, false, false);
    // The update is sent by another thread. Without this wait the error could be looked for before
    // the service has refused anything.
    moteur.AttendreThreadSuspendu();
    ASSERT_FALSE(moteur.ErreurAsynchrone().isEmpty());
    try {
        // This read is valid in itself; it only delivers the error kept from the update.
        // Delivering it clears it, so the same read then passes.
        lireTout(true);
        ADD_FAILURE();
    } catch (const TZuvDALException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Le serveur à renvoyé une erreur: \r\n\"")))
            << e.what();
    }
    EXPECT_NO_THROW(lireTout(true));
}

TEST_F(MoteurWS, BlocsDeTroisCentsInstructions) {
    lireTout();
    EXPECT_THROW(
        {
            try {
                moteur.FinBlocTransactionnel();
            } catch (const TZuvDALException& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Bloc transactionnel n'est pas activé !"));
                // Rethrown so that the enclosing EXPECT_THROW checks the type, after the message
                // has been checked here.
                throw;
            }
        },
        TZuvDALException);
    moteur.DebutBlocTransactionnel();
    auto modifier = [&](int i) {
        moteur.ExecuterSQL(nullptr,
                           QStringLiteral("UPDATE ECRITURE SET ECR_REF = \"L%1\" WHERE ECR_CODE = 1").arg(i),
                           false, false, false, false);
    };
    // Nothing of the block is posted before its end, however many its statements: the 300th no
    // more than the others.
    for (int i = 1; i <= 305; ++i)
        modifier(i);
    EXPECT_EQ(nbRequetes(QStringLiteral("BlocTransactionnel")), 0);
    EXPECT_EQ(moteur.NbTransactionsEnAttente(), 305);
    moteur.FinBlocTransactionnel();
    // The block goes out in slices of at most 300 statements: 305 make one post of 300 and one of
    // 5.
    EXPECT_EQ(nbRequetes(QStringLiteral("BlocTransactionnel")), 2);
    EXPECT_EQ(moteur.NbTransactionsEnAttente(), 0);
    // Statements of a block travel under the action BlocTransactionnel, so none is counted as an
    // Update.
    EXPECT_EQ(nbRequetes(QStringLiteral("Update")), 0);
    lireTout();
    ds.First();
    // Every statement rewrites the same row, so the last value, from the second post, shows that
    // the order was kept across the two.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ECR_REF"))->AsString(), QStringLiteral("L305"));
}

// A block is whole: a write marked synchronous waits for the block's end with the others, and a
// block whose end fails leaves none of them (nor one abandoned). A lock's row goes outside any
// block at once; its removal asked inside a block waits for the block's post, or its abandon.
TEST_F(MoteurWS, BlocEntierEtEcrituresHorsBloc) {
    lireTout();
    // Reads all references in counter order, for instance "Vente,Achat". The read is forced so
    // that a cached result cannot hide a change, or the lack of one.
    const auto refs = [&] {
        lireTout(true);
        QStringList r;
        for (ds.First(); !ds.Eof(); ds.Next())
            r << ds.FieldByName(QStringLiteral("ECR_REF"))->AsString();
        return r.join(u',');
    };
    const QString avant = refs();
    const auto modifier = [&](int code, const QString& ref, bool synchrone) {
        moteur.ExecuterSQL(
            nullptr,
            QStringLiteral("UPDATE ECRITURE SET ECR_REF = \"%1\" WHERE ECR_CODE = %2").arg(ref).arg(code),
            false, false, synchrone, false);
    };
    // Two ways for a block to come to nothing: the service refuses one of its statements, or the
    // caller abandons it. The loop expects the same state after both.
    struct Cas {
        const char* nom;
        std::function<void()> fin; // ends the block, failing
    } const cas[] = {
        {"refus_du_service",
         [&] {
             test::PannesServiceWeb p;
             // Only the second update carries this word. The first is acceptable on its own, so
             // finding it undone as well proves that the block is applied whole or not at all.
             p.requeteEnErreur = QStringLiteral("REFUS");
             service->definirPannes(p);
             EXPECT_THROW(moteur.FinBlocTransactionnel(), TZuvDALException);
             // The faults are lifted at once so that the reads and the next case run against a
             // service that works.
             service->definirPannes({});
         }},
        {"bloc_abandonne", [&] { moteur.AnnulerBlocTransactionnel(); }},
    };
    for (const Cas& c : cas) {
        // The service's counts run on from one case to the next, so each case compares with its
        // own starting values. In the second case, for example, one Insert is already counted.
        const int inserts = nbRequetes(QStringLiteral("Insert")),
                  deletes = nbRequetes(QStringLiteral("Delete"));
        moteur.DebutBlocTransactionnel();
        modifier(1, QStringLiteral("Synchrone"), true);
        // With false as last argument the row is written at once, though a block is open; the
        // Insert is counted on the next line. A lock held back until the block's end would protect
        // nothing meanwhile.
        moteur.EcrireHorsBloc(QStringLiteral("SEMAPHORE"),
                              QStringLiteral("INSERT INTO SEMAPHORE (SE_CODE, SE_VAL) VALUES ('V', 'A')"),
                              false);
        EXPECT_EQ(nbRequetes(QStringLiteral("Insert")), inserts + 1) << c.nom;
        modifier(2, QStringLiteral("REFUS"), false);
        // With true the removal is held back until the block is over, so the lock's row still
        // covers statements that have not been sent.
        moteur.EcrireHorsBloc(QStringLiteral("SEMAPHORE"),
                              QStringLiteral("DELETE * FROM SEMAPHORE WHERE SE_CODE = 'V'"), true);
        EXPECT_EQ(nbRequetes(QStringLiteral("Update")), 0) << c.nom;
        EXPECT_EQ(nbRequetes(QStringLiteral("Delete")), deletes) << c.nom;
        c.fin();
        EXPECT_FALSE(moteur.BlocTransactionnelActif()) << c.nom;
        // The removal goes out although the block failed or was abandoned; otherwise the lock's
        // row would stay behind with nobody left to remove it.
        EXPECT_EQ(nbRequetes(QStringLiteral("Delete")), deletes + 1) << c.nom;
        EXPECT_EQ(refs(), avant) << c.nom;
    }
    // The same block ending well: all of it at once.
    moteur.DebutBlocTransactionnel();
    modifier(1, QStringLiteral("Synchrone"), true);
    modifier(2, QStringLiteral("Suivante"), false);
    moteur.FinBlocTransactionnel();
    // Still zero over the whole test: even the update marked synchronous travelled with its block.
    EXPECT_EQ(nbRequetes(QStringLiteral("Update")), 0);
    EXPECT_EQ(refs(), QStringLiteral("Synchrone,Suivante"));
}

TEST_F(MoteurWS, FermetureAvecInstructionsEnAttente) {
    // The trace flag is global, so its value is kept here and put back once the journal is closed.
    const bool trace = ModeTrace;
    ModeTrace = true;
    ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("ws.rpt"), true));
    lireTout();
    moteur.DebutBlocTransactionnel();
    for (int i = 1; i <= 3; ++i)
        moteur.ExecuterSQL(nullptr, QStringLiteral("UPDATE ECRITURE SET ECR_REF = \"P%1\"").arg(i), false,
                           false, false, false);
    // Closing with statements still queued raises an exception, yet the connection does end, as
    // the next check shows. The three updates are written to the journal, not sent.
    EXPECT_THROW(moteur.FermerConnexion(), TZuvDALException);
    EXPECT_FALSE(moteur.Connecte());
    // The name is taken while the journal is open; the file is then closed before being read back.
    const QString fichier = NomFichierErreurs();
    FermerFichierErreurs();
    ModeTrace = trace;
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString journal = QString::fromLatin1(f.readAll());
    // One entry per abandoned statement, plus a summary line checked below. The searched text
    // stops before the accented letter, so the match does not depend on how the file encodes it.
    EXPECT_EQ(journal.count(QStringLiteral("D_COMPTA - Transaction non envoy")), 3);
    EXPECT_TRUE(journal.contains(QStringLiteral("UPDATE ECRITURE SET ECR_REF = \"P3\"")));
    EXPECT_TRUE(journal.contains(QStringLiteral("3 transaction(s) non envoy")));
    // The journal quotes the statements, but must not contain this string, the one ServiceEnHttps
    // passes to its service.
    EXPECT_FALSE(journal.contains(QStringLiteral("@QX_Vemlor_#5830")));
    EXPECT_EQ(nbRequetes(QStringLiteral("BlocTransactionnel")), 0);
}

TEST_F(MoteurWS, EchecsRepetesDialogueEtFinDeLApplication) {
    lireTout();
    // Forgets the values recorded while connecting, so that the first one left is that of the
    // repeated request.
    timeOuts.clear();

    // Status 400: raised at once, never the dialog.
    pannes(400, QStringLiteral("Select"));
    // The service refuses the request itself with this status, so sending it again would change
    // nothing: a plain exception, no dialog, no end of the application.
    EXPECT_THROW(lireTout(true), TZuvDALException);
    EXPECT_TRUE(dialogue->affichages.isEmpty());

    // 10000 ms: repeated at 30000 ms without the dialog, then the dialog (1/5) answered "Annuler".
    // The request sent again waits in the window "Envoi au serveur" (the first event loop to run).
    pannes(503, QStringLiteral("Select"));
    // A single answer is scripted: the first display is refused, and no second one may follow.
    dialogue->reponses = {false};
    QString titreAttente, texteAttente;
    // The timer has to be armed before the read, which does not return until the failure is
    // settled. It fires in the first event loop run meanwhile, when the waiting window is the
    // active modal widget, and copies its texts into locals that outlive the call.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            titreAttente = w->windowTitle();
            if (auto* l = w->findChild<QLabel*>(QStringLiteral("LabelAttente")))
                texteAttente = l->text();
        }
    });
    EXPECT_THROW(lireTout(true), EAbort);
    EXPECT_EQ(titreAttente, QStringLiteral("Envoi au serveur"));
    EXPECT_EQ(texteAttente, QStringLiteral("Veuillez patienter..."));
    EXPECT_EQ(dialogue->affichages, (QList<QPair<int, int>>{{1, 5}}));
    // The first send still runs with the 10000 ms set earlier, so the first change recorded is the
    // 30000 ms of the silent repeat.
    EXPECT_EQ(timeOuts.first(), 30000);
    EXPECT_EQ(fins.size(), 1);
    EXPECT_TRUE(FinApplicationDemandee());
}

TEST_F(MoteurWS, CinqEssaisPuisFermeture) {
    lireTout();
    timeOuts.clear();
    pannes(503, QStringLiteral("Select"));
    // No answer is scripted, so every display says "Réessayer". The engine stops by itself after
    // the fifth and ends the application.
    EXPECT_THROW(lireTout(true), EAbort);
    EXPECT_EQ(dialogue->affichages, (QList<QPair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    EXPECT_EQ(timeOuts.mid(0, 1), QList<int>{30000});
    // The timeout grows over the attempts. Only the presence of 60000 and 90000 is checked, not
    // the attempt at which each is set.
    EXPECT_TRUE(timeOuts.contains(60000));
    EXPECT_TRUE(timeOuts.contains(90000));
    ASSERT_EQ(fins.size(), 1);
    ASSERT_FALSE(boites.Messages().isEmpty());
    EXPECT_TRUE(boites.Textes().last().contains(QStringLiteral("Fermer l'application")));
}

TEST_F(MoteurWS, ErreurCacheReconnexionPuisFermeture) {
    lireTout();
    test::PannesServiceWeb p;
    p.erreurCacheUneFois = true;
    service->definirPannes(p);
    lireTout(true);
    // One opening for the first read and one for the reconnection after the cache error. The
    // failed read is then replayed, so the caller gets its two rows and notices nothing.
    EXPECT_EQ(nbRequetes(QStringLiteral("OuvrirConnexion")), 2);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_TRUE(fins.isEmpty());

    // This time the error does not go away after one answer. The status text makes the engine
    // treat it as a cache error: unlike a 503 it never shows the retry dialog, and the application
    // ends.
    pannes(500, QStringLiteral("Select"), "ERREUR CACHE");
    EXPECT_THROW(lireTout(true), EAbort);
    EXPECT_EQ(fins.size(), 1);
    EXPECT_TRUE(dialogue->affichages.isEmpty());
}

TEST(NbEnregFindKeyWS, DixiemeArrondiAuPairEntreDixEtCinquante) {
    // The result is a tenth of the rows, halves going to the even number, kept between 10 and 50.
    // So 105 gives 10.5 then 10, 115 gives 11.5 then 12, 125 gives 12.5 then 12, 499 gives 49.9
    // then 50, while 0 and 700 are brought to the bounds.
    struct Cas {
        int lignes, attendu;
    } const cas[] = {{0, 10}, {105, 10}, {115, 12}, {125, 12}, {135, 14}, {499, 50}, {700, 50}};
    for (const Cas& c : cas) {
        TZuvDataBase base;
        DataSetWS ds;
        ds.SetDataBase(&base);
        base.CreerChamp(ds, ftInteger, QStringLiteral("Code"), QStringLiteral("CODE"), 0, false, false);
        ds.Open();
        for (int i = 0; i < c.lignes; ++i) {
            ds.Append();
            ds.FieldByName(QStringLiteral("CODE"))->SetAsInteger(i);
            ds.Post();
        }
        // This engine has neither URL nor database name: the number comes from the dataset's own
        // row count, without any request.
        TZuvMoteurWebService m;
        EXPECT_EQ(m.NbEnregFindKey(ds), c.attendu) << c.lignes;
    }
}

TEST_F(MoteurWS, FichiersDuDossierEtServiceAnnexe) {
    const QString serveur = dossier.fichier(QStringLiteral("serveur"));
    dossier.ecrire(QStringLiteral("serveur/A0001/b.pdf"), "BBB");
    service->definirDossierServeur(serveur);
    QString nonTrouves;
    // The caller lists only c.pdf, so b.pdf, present on the server's side, is what it lacks. The
    // last folder of the Windows path, A0001, is the one matched under the server's folder. Names
    // come back each followed by a semicolon.
    EXPECT_EQ(moteur.ObtenirFichiersModifies(QStringLiteral("C:\\Cabinet\\A0001\\"), {},
                                             {QStringLiteral("C:\\Cabinet\\A0001\\c.pdf=1")},
                                             {QStringLiteral("PDF")}, nonTrouves),
              QStringLiteral("b.pdf;"));
    EXPECT_EQ(moteur.RecevoirFichier(QStringLiteral("b.pdf")), QStringLiteral("BBB"));
    // One call does both: the listed b.pdf is removed from the server's folder and c.pdf is
    // written there with the given content.
    moteur.EnvoyerFichiers(QStringLiteral("C:\\Cabinet\\A0001\\"), QStringLiteral("b.pdf;"),
                           QStringLiteral("c.pdf"), QStringLiteral("C"));
    EXPECT_FALSE(QFile::exists(serveur + QStringLiteral("/A0001/b.pdf")));
    EXPECT_TRUE(QFile::exists(serveur + QStringLiteral("/A0001/c.pdf")));

    // On a loopback connection the measured time may well be 0, so only a negative value is wrong.
    EXPECT_GE(moteur.RecupererTempsTransmission(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"))
                  .TpsServeurVersService,
              0);
    pannes(404, QStringLiteral("RecupererTempsTransmission"), "Action inconnue : RecupererTempsTransmission");
    // An action the service does not know raises an ordinary exception; the application goes on.
    EXPECT_THROW(moteur.RecupererTempsTransmission(QStringLiteral("SELECT 1")), TZuvDALException);

    // The service's side closed; a failure there ends the application.
    service->definirPannes({});
    moteur.FermerConnexionService();
    EXPECT_EQ(nbRequetes(QStringLiteral("FermerConnexion")), 1);
    pannes(500, QStringLiteral("FermerConnexion"));
    EXPECT_THROW(moteur.FermerConnexionService(), EAbort);
    EXPECT_EQ(fins.size(), 1);
}

TEST_F(MoteurWS, DetailEtEnregistrementsParCle) {
    lireTout();
    ds.ChampsClePrimaire = QStringLiteral("ECR_CODE");
    // The two rows of the full read must not remain: the count of 1 below is meant to be that of
    // the detail row alone.
    ds.Close();
    ds.Open();
    moteur.RenseignerTableDetail(ds, QStringLiteral("JNL_CODE"), {QStringLiteral("AC")});
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ECR_REF"))->AsString(), QStringLiteral("Achat"));

    // The reference has the dataset's fields before any row is read, and typed values after.
    ds.FieldByName(QStringLiteral("ECR_REF"))->SetDisplayLabel(QStringLiteral("Libellé"));
    // Label and visibility are changed before the reference is created, to show that it takes over
    // the fields as they are set on the dataset, not just their names and types.
    ds.FieldByName(QStringLiteral("ECR_REF"))->Visible = false;
    std::unique_ptr<TDataSetReference> ref = moteur.ObtenirDataSetReference(ds, QStringLiteral("ECR_CODE"));
    auto* refWS = dynamic_cast<TDataSetReferenceWS*>(ref.get());
    ASSERT_NE(refWS, nullptr);
    ASSERT_EQ(ref->FieldCount(), 3);
    EXPECT_EQ(ref->FieldName(2), QStringLiteral("ECR_REF"));
    const TField* lib = refWS->Lignes.Fields(2);
    EXPECT_EQ(lib->DisplayLabel(), QStringLiteral("Libellé"));
    EXPECT_FALSE(lib->Visible);
    EXPECT_EQ(lib->Size(), ds.FieldByName(QStringLiteral("ECR_REF"))->Size());
    EXPECT_EQ(refWS->Lignes.Fields(0)->DataType(), ds.Fields(0)->DataType());
    EXPECT_TRUE(ref->Eof());

    // The keys are passed as text and in reverse order. The values come back with the dataset's
    // own type, which the loop checks on the code.
    moteur.RecupererEnregistrements(ds, ref.get(), QStringLiteral("ECR_CODE"),
                                    {QStringLiteral("2"), QStringLiteral("1")});
    QStringList libelles;
    QList<int> codes;
    for (ref->First(); !ref->Eof(); ref->Next()) {
        libelles << moteur.ObtenirValeurChamp(ds, ref.get(), 2, 2).toString();
        const QVariant code = moteur.ObtenirValeurChamp(ds, ref.get(), 0, 0);
        EXPECT_EQ(code.typeId(), ds.Fields(0)->Value().typeId());
        codes << code.toInt();
    }
    // No order is expected of the fetched rows, so both lists are sorted before being compared.
    libelles.sort();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(libelles, QStringList({QStringLiteral("Achat"), QStringLiteral("Vente")}));
    EXPECT_EQ(codes, QList<int>({1, 2}));

    // A second fetch replaces the rows.
    moteur.RecupererEnregistrements(ds, ref.get(), QStringLiteral("ECR_CODE"), {QStringLiteral("1")});
    EXPECT_EQ(refWS->Lignes.RecordCount(), 1);
    EXPECT_EQ(moteur.ObtenirValeurChamp(ds, ref.get(), 2, 2).toString(), QStringLiteral("Vente"));
}

TEST_F(MoteurWS, CreeParLeComposantPourUneAdresseHttp) {
    // The engine type must be registered before CreerMoteur, which is given only the type derived
    // from the URL and has to find the class to create.
    EnregistrerMoteurWebService();
    TZuvDataBase composant;
    composant.CreerMoteur(ObtenirTypeMoteur(service->url()), service->url(), QString(),
                          QStringLiteral("D_COMPTA"));
    auto* m = dynamic_cast<TZuvMoteurWebService*>(composant.Moteur());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->NomMoteur(), QStringLiteral("WS"));
    EXPECT_EQ(m->NomBaseDeDonnees(), QStringLiteral("D_COMPTA"));
    m->OuvrirConnexion();
    EXPECT_TRUE(m->Connecte());
    m->FermerConnexion();

    // A lent engine unlinks itself from its database when it goes.
    TZuvDataBase autre;
    {
        // Lives only inside this scope while the database outlives it. Without the unlinking,
        // Moteur() would return a pointer to a destroyed engine.
        TZuvMoteurWebService prete;
        autre.SetMoteur(&prete);
        ASSERT_EQ(autre.Moteur(), &prete);
    }
    EXPECT_EQ(autre.Moteur(), nullptr);
}

TEST(FormErreurServeur, CompteAReboursEtConfirmationDeLAnnulation) {
    TCompteARebours essais;
    // The dialog works on the counter object it is given, so the attempt number survives from one
    // display to the next and can be read from outside.
    TFormErreurServeur f(essais);
    f.Preparer();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Problème de connexion (1/5)"));
    EXPECT_EQ(f.XPBitBtnReessayer->text(), QStringLiteral("Réessayer [30]"));
    EXPECT_TRUE(f.Timer->isActive());

    // "Annuler" answered "Non": the dialog stays, its count-down running again.
    {
        // Kept in its own scope so that the answer "Non" is no longer in force when the last part
        // needs "Oui".
        TInterceptionMessages boites(mrNo);
        f.XPBitBtnAnnuler->click();
        ASSERT_EQ(boites.Messages().size(), 1);
        EXPECT_EQ(boites.Textes()[0], QStringLiteral("Etes-vous sûr de vouloir fermer l'application ?"));
        EXPECT_TRUE(f.Timer->isActive());
        EXPECT_EQ(f.result(), 0);
    }
    // The ticks are called directly, so no real time passes: 29 of them bring the button from 30
    // down to 1.
    for (int i = 0; i < 29; ++i)
        f.TimerTimer();
    EXPECT_EQ(f.XPBitBtnReessayer->text(), QStringLiteral("Réessayer [1]"));
    f.TimerTimer(); // the 30th second presses "Réessayer"
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    // Running out counts as a retry: the attempt number goes from 1 to 2, and the next Preparer
    // shows it in the title.
    EXPECT_EQ(essais.NbEssai, 2);
    EXPECT_FALSE(f.Timer->isActive());

    f.Preparer();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Problème de connexion (2/5)"));
    TInterceptionMessages oui(mrYes);
    f.XPBitBtnAnnuler->click();
    EXPECT_EQ(f.result(), int(QDialog::Rejected));
}

TEST_F(MoteurWS, ExecuterEtEnregistrementUnique) {
    // The result is the number of rows changed: both entries have a counter above 0.
    EXPECT_EQ(moteur.Executer(QStringLiteral("UPDATE ECRITURE SET JNL_CODE = \"X\" WHERE ECR_CODE > 0")), 2);
    QStringList liste;
    moteur.Executer(QStringLiteral("SELECT ECR_REF FROM ECRITURE ORDER BY ECR_CODE"), liste);
    EXPECT_EQ(liste, QStringList({QStringLiteral("Vente"), QStringLiteral("Achat")}));
    EXPECT_TRUE(moteur.BaseDeDonneesExiste(QStringLiteral("D_COMPTA")));
    EXPECT_FALSE(moteur.BaseDeDonneesExiste(QStringLiteral("AUTRE")));

    lireTout();
    ds.Close();
    ds.Open();
    EXPECT_TRUE(moteur.ChargerEnregistrement(ds, QStringLiteral("ECR_CODE"), {2}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ECR_REF"))->AsString(), QStringLiteral("Achat"));
    // An unknown key is a plain false, not an exception.
    EXPECT_FALSE(moteur.ChargerEnregistrement(ds, QStringLiteral("ECR_CODE"), {9}));
}

TEST_F(MoteurWS, InsertionDirecteAvecLeCompteurDeLaStructure) {
    // This description marks ECR_CODE as the automatic counter. The engine reads it through the
    // linked database, so here the dataset's ChampAutoInc need not be set; it must be loaded
    // before the insertions.
    dossier.ecrire(QStringLiteral("DB_D_COMPTA.STRUCT"), "#STRUCTURE VERSION: 1\r\n"
                                                         "ECRITURE;ECR_CODE;AUTOINC;;N;O;\r\n"
                                                         "ECRITURE;JNL_CODE;VARCHAR;5;O;N;\r\n");
    base.SetRepertoireStructure(dossier.chemin() + u'/');
    base.SetNomFichierStruct(QStringLiteral("DB_D_COMPTA.STRUCT"));
    base.ChargerStructure();
    moteur.ZuvDataBaseReliee = &base;
    const QString insert = QStringLiteral("INSERT INTO ECRITURE (JNL_CODE) VALUES (\"%1\")");

    // Sent at once, the new counter value as the result.
    EXPECT_EQ(moteur.ExecuterSQLInsert(&ds, insert.arg(QStringLiteral("OD")), true), 3);
    EXPECT_EQ(nbRequetes(QStringLiteral("Insert")), 1);
    // Without the counter: queued, result -1.
    EXPECT_EQ(moteur.ExecuterSQLInsert(&ds, insert.arg(QStringLiteral("BQ")), false), -1);
    // The second insertion is only queued when the call returns, so the count is read after the
    // background sending is over.
    moteur.AttendreThreadSuspendu();
    EXPECT_EQ(nbRequetes(QStringLiteral("Insert")), 2);

    moteur.DebutBlocTransactionnel();
    try {
        moteur.ExecuterSQLInsert(&ds, insert.arg(QStringLiteral("X")), true);
        ADD_FAILURE();
    } catch (const TZuvDALException& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral(
                "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    }
    moteur.FinBlocTransactionnel();
    // Unchanged: the refused insertion was not kept in the block either, and ending it sent
    // nothing. The table ends with 4 rows, the 2 initial ones and the 2 accepted insertions.
    EXPECT_EQ(nbRequetes(QStringLiteral("Insert")), 2);
    lireTout();
    EXPECT_EQ(ds.RecordCount(), 4);
    moteur.ZuvDataBaseReliee = nullptr;
}

TEST_F(MoteurWS, TransactionsBloqueesAbandonneLaFile) {
    lireTout();
    moteur.DebutBlocTransactionnel();
    for (int i = 1; i <= 3; ++i)
        moteur.ExecuterSQL(nullptr, QStringLiteral("UPDATE ECRITURE SET ECR_REF = \"B%1\"").arg(i), false,
                           false, false, false);
    ASSERT_EQ(moteur.NbTransactionsEnAttente(), 3);
    // Blocking empties the queue at once. The block itself stays open, and ending it afterwards is
    // accepted but posts nothing.
    moteur.SetTransactionsBloquees(true);
    EXPECT_TRUE(moteur.TransactionsBloquees());
    EXPECT_EQ(moteur.NbTransactionsEnAttente(), 0);
    moteur.FinBlocTransactionnel();
    EXPECT_EQ(nbRequetes(QStringLiteral("BlocTransactionnel")), 0);
    lireTout(true);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ECR_REF"))->AsString(), QStringLiteral("Vente"));
    // Nothing was left: closing raises nothing.
    EXPECT_NO_THROW(moteur.FermerConnexion());
}

// Emptying and dropping run MySQL statements: the service here stands on the private server.
TEST(MoteurWSMariaDB, ViderEtDetruireUneTable) {
    EXIGER_SERVEUR_MARIADB();
    // This test does without the fixture, so it removes the variable itself, for as long as this
    // object lives.
    const test::VariableEnvironnement sansCle("OMBRISEL_CLE_SERVICE_WEB", std::nullopt);
    const QString schema = QStringLiteral("ombrisel_ws_moteur");
    const auto service = test::ServiceWebTest::surMariaDB(schema);
    TZuvMoteurWebService m;
    m.SetUrl(service->url());
    m.SetNomBaseDeDonnees(schema);
    m.DialogueErreur = nullptr;
    // The server outlasts the tests, so a table left by an interrupted run would make the creation
    // fail.
    m.Executer(QStringLiteral("DROP TABLE IF EXISTS tmp_ws"));
    m.Executer(QStringLiteral("CREATE TABLE tmp_ws (A INT PRIMARY KEY)"));
    m.Executer(QStringLiteral("INSERT INTO tmp_ws VALUES (1), (2)"));
    const auto compter = [&](const QString& sql) {
        QStringList liste;
        m.Executer(sql, liste);
        // value(0) gives an empty string when no row came back, which fails the comparison instead
        // of reading out of range.
        return liste.value(0);
    };
    m.ViderTable(QStringLiteral("tmp_ws"));
    EXPECT_EQ(compter(QStringLiteral("SELECT COUNT(*) FROM tmp_ws")), QStringLiteral("0"));

    TZuvDataBase base;
    struct DataSetTmp : TZuvDataSet {
        QString NomTable(bool) const override { return QStringLiteral("tmp_ws"); }
    } ds;
    ds.SetDataBase(&base);
    ds.Close();
    m.ExecuterSQL(&ds, QStringLiteral("SELECT A FROM tmp_ws"), true, false, false, false);
    // An index is cached for the table so that its removal can be observed. Left in place, it
    // would describe a table that no longer exists.
    base.AjouterTableIndexEnCache(ds, {QStringLiteral("A")}, QStringLiteral("A"));
    ASSERT_TRUE(base.TableIndexEnCache(QStringLiteral("tmp_ws")));
    m.DetruireTable(ds);
    EXPECT_FALSE(base.TableIndexEnCache(QStringLiteral("tmp_ws")));
    // The catalogue is filtered on this schema too, since a table of the same name elsewhere on
    // the server must not be counted.
    EXPECT_EQ(
        compter(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = '%1' AND "
                               "TABLE_NAME = 'tmp_ws'")
                    .arg(schema)),
        QStringLiteral("0"));
    m.FermerConnexion();
}

TEST_F(MoteurWS, ListeDesTablesDemandeeAvecLeNomChiffre) {
    // The service behind this one runs on a Jet file: the catalogue query is refused there, but
    // what was asked is what counts.
    EXPECT_THROW(
        {
            QStringList liste;
            moteur.ObtenirListeTables(liste);
        },
        TZuvDALException);
    const QList<test::RequeteServiceWeb> r = service->requetes();
    ASSERT_EQ(r.last().action, QStringLiteral("Executer"));
    const nlohmann::json corps = nlohmann::json::parse(r.last().corps.toStdString());
    const QString sql = service->dechiffrer(QString::fromStdString(corps["Rq"].get<std::string>()));
    ASSERT_EQ(r.first().action, QStringLiteral("OuvrirConnexion"));
    // The opening request carries the database name already encrypted. The catalogue query must
    // contain that same text, so the name is still encrypted once the query around it has been
    // decrypted; the last check decrypts it in turn.
    const QString nomChiffre =
        QString::fromStdString(nlohmann::json::parse(r.first().corps.toStdString())["Db"].get<std::string>());
    EXPECT_EQ(sql,
              QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = '%1'")
                  .arg(nomChiffre));
    EXPECT_EQ(service->dechiffrer(nomChiffre), QStringLiteral("D_COMPTA"));
}

TEST_F(MoteurWS, ServiceEnHttps) {
    test::AutoriteTest autorite;
    // The certificate is issued for the loopback address, the host the engine connects to; a
    // certificate for another host would be refused.
    const test::CertificatServeur certificat = autorite.emettre({QStringLiteral("127.0.0.1")});
    const QString fichierAC = dossier.ecrire(QStringLiteral("ac.pem"), autorite.certificatPem());
    test::ServiceWebTest https(chemin, QStringLiteral("@QX_Vemlor_#5830"), QStringLiteral("ACCESS"),
                               &certificat);
    // The test authority is unknown to the system, so its certificate must be declared before the
    // first request. The setting is a default for the whole process and is put back right after
    // the read, before the checks.
    DefinirFichierCertificatsACParDefaut(fichierAC);
    TZuvMoteurWebService m;
    m.SetUrl(https.url());
    m.SetNomBaseDeDonnees(QStringLiteral("D_COMPTA"));
    m.Terminateur = [this](const QString& rapport) { fins.append(rapport); };
    ds.Close();
    m.ExecuterSQL(&ds, selectTout(), true, false, false, false);
    DefinirFichierCertificatsACParDefaut(QString());
    EXPECT_TRUE(https.url().startsWith(QStringLiteral("https://")));
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_TRUE(fins.isEmpty());
    m.FermerConnexion();
}
