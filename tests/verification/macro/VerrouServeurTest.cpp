// A scheduled run that waits on a table another session holds on the server (LOCK TABLES ...
// WRITE): a table of a dossier base of a firm on the server, a table of the central base of a firm
// of Jet stores. Once the wait passes a few seconds, one log line says so while the run still
// waits, naming the server and the table; the lock gone, the run does its job as usual.
#include "SansPersonne.h"
#include "data/U_AccesMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include "tests/verification/generateur/CabinetSurServeur.h"
#include "tests/verification/generateur/ReferencesDossiers.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QScopeGuard>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace execution_sans_personne {

namespace {

// The sessions of the server whose transaction waits for a row's lock.
int sessionsEnAttenteDUneLigne(TZuvDataBase& admin) {
    const QList<QStringList> l = AccesMoteur::LignesServeur(
        *admin.Moteur(),
        QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_state = 'LOCK WAIT'"));
    return l.isEmpty() ? 0 : l.first().value(0).toInt();
}

struct TTableTenue {
    const char* nom;
    bool serveur; // the firm's bases on the server (else Jet stores)
    // The table held ("schema.TABLE"), and a text of the statement that waits for it.
    std::function<QString(const TCabinetGenere&)> tenue;
    QString ordre;
    // The run repairs the firm (a row of the table held: its batch of corrections waits), else it
    // reads it (the table held whole, LOCK TABLES ... WRITE).
    bool reparation = false;
};

// The table of the first planted fault of a dossier base on the server (the first the repair
// writes to).
QString tableDeLaFaute(const TCabinetGenere& c) {
    const TReferenceFautive* f = fauteDansLaBase(c, QStringLiteral("D_COMPTA"));
    return f ? QStringLiteral("compta_%1.%2").arg(f->dossier.toLower(), f->table.toLower()) : QString();
}

const TTableTenue tablesTenues[] = {
    {"TableDUnDossier", true,
     [](const TCabinetGenere& c) -> QString {
         return QStringLiteral("compta_") + c.codesDossiers.last().toLower() + QStringLiteral(".VMP");
     },
     QStringLiteral("FROM VMP")},
    {"TableDeLaBaseCentrale", false,
     [](const TCabinetGenere&) -> QString { return schemaCentral() + QStringLiteral(".DOC_ARBO_ADR"); },
     QStringLiteral("DOC_ARBO_ADR")},
    // (before: the repair's batch waited 50 s on the row, saying nothing, then failed)
    {"LigneDUneReparation", true, &tableDeLaFaute, QString(), true},
};

// The repair of every dossier, its question answered.
const QByteArray scriptReparation = "#FORMOMBRISEL\nDEBUT Réparation\nEXECUTER CTRLF2\nBitBtnTraitement "
                                    "CLIQUER\nCONFIRMATION OUI\nXPBitBtnFermer CLIQUER\nFIN Fin\n";

class VerrouServeur : public ::testing::Test {
protected:
    static void TearDownTestSuite() { supprimerSchemas(); }
};

TEST_F(VerrouServeur, AttenteDiteDansLeJournal) {
    EXIGER_SERVEUR_MARIADB();
    EnregistrerCoucheDonnees(); // the MySQL engine of the test's own sessions
    const test::ServeurMariaDB serveur = test::serveurMariaDB();
    for (const TTableTenue& t : tablesTenues) {
        SCOPED_TRACE(t.nom);
        const test::DossierTemporaire dossier;
        const QString configuration = dossier.fichier(QStringLiteral("configuration"));
        test::CabinetSurServeur surServeur(configuration);
        const TCabinetGenere cabinet =
            cabinetDuCas(dossier, serveur, [&t](TOptionsCabinet& o) { o.basesSurServeur = t.serveur; });
        const auto schemas = qScopeGuard([&] {
            if (t.serveur)
                surServeur.supprimerSchemas(test::SchemasDossiers(cabinet));
        });
        const QString tenue = t.tenue(cabinet);
        ASSERT_FALSE(tenue.isEmpty());
        const QStringList avant =
            t.reparation ? test::ReferencesDossiers(cabinet, &surServeur.admin()) : QStringList();
        TZuvDataBase autreSession;
        autreSession.CreerMoteur(
            ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(serveur.hote).arg(serveur.port),
            serveur.motDePasse, QStringLiteral("mysql.MDB"), QString(), serveur.utilisateur);
        const QStringList tenir = t.reparation
                                      ? QStringList{QStringLiteral("START TRANSACTION"),
                                                    QStringLiteral("SELECT * FROM %1 FOR UPDATE").arg(tenue)}
                                      : QStringList{QStringLiteral("LOCK TABLES %1 WRITE").arg(tenue)};
        const QString lacher = t.reparation ? QStringLiteral("ROLLBACK") : QStringLiteral("UNLOCK TABLES");
        for (const QString& ordre : tenir)
            AccesMoteur::ExecuterServeur(*autreSession.Moteur(), ordre);
        auto relacher = qScopeGuard([&] { AccesMoteur::ExecuterServeur(*autreSession.Moteur(), lacher); });
        const QString ligne =
            QStringLiteral(
                "Serveur de données \"%1:%2\" : %3 de la table %4 attend depuis 5 secondes un "
                "verrou qu'une autre session tient (%5) ; l'ordre attend au plus le délai de lecture de "
                "600 secondes (réglage DelaiLecture).")
                .arg(serveur.hote.isEmpty() ? QStringLiteral("127.0.0.1") : serveur.hote)
                .arg(serveur.port)
                .arg(t.reparation ? QStringLiteral("l'écriture") : QStringLiteral("la lecture"), tenue,
                     t.reparation ? QStringLiteral("verrou d'une ligne")
                                  : QStringLiteral("Waiting for table metadata lock"));
        const auto enAttente = [&] {
            return t.reparation ? sessionsEnAttenteDUneLigne(surServeur.admin())
                                : sessionsEnAttenteDeVerrou(surServeur.admin(), t.ordre);
        };
        QString session;
        bool attend = false, ditPendantLAttente = false;
        qint64 delaiLigne = -1;
        TLancement lancement;
        // (the repair's chords stand in the program's road run in this test program)
        lancement.dansCeProgramme = t.reparation;
        lancement.environnement = [&](QProcessEnvironment& env, const QString& s) {
            session = s;
            if (t.serveur)
                env.insert(QStringLiteral("XDG_CONFIG_HOME"), configuration);
        };
        lancement.pendant = [&](QProcess&) {
            for (int i = 0; i < 600 && !attend; ++i) {
                attend = enAttente() == 1;
                if (!attend)
                    QThread::msleep(100);
            }
            QElapsedTimer depuisLAttente;
            depuisLAttente.start();
            // the line, while the run still waits (at most a minute)
            ditPendantLAttente = attendreQue(
                [&] {
                    return AnsiVersUnicode(test::lireFichier(session + u'/' + journalDuLancement(lancement)))
                        .contains(ligne);
                },
                60000);
            delaiLigne = depuisLAttente.elapsed();
            ditPendantLAttente = ditPendantLAttente && enAttente() == 1;
            relacher.dismiss();
            AccesMoteur::ExecuterServeur(*autreSession.Moteur(), lacher);
        };
        const QString script = t.reparation
                                   ? dossier.ecrire(QStringLiteral("reparation.macro"), scriptReparation)
                                   : scriptDemo();
        const TExecution r = executerSansPersonne(cabinet, serveur, script, lancement);
        EXPECT_TRUE(attend) << "the run never waited for the table";
        EXPECT_TRUE(ditPendantLAttente) << r.journal.join(u'\n').toStdString();
        EXPECT_LT(delaiLigne, 30000);
        // said once; the lock gone, the job is done
        verifierExecution(r, 0, {ligne});
        EXPECT_EQ(lignesAvec(r, joueJusquAuBout).size(), 1);
        if (!t.reparation) {
            verifierRapportComplet(cabinet);
            continue;
        }
        // every planted fault repaired, nothing else touched
        QStringList reparees = avant;
        for (const TReferenceFautive& f : cabinet.anomalies)
            reparees.removeAll(QStringLiteral("%1 %2.%3=%4").arg(f.dossier, f.table, f.colonne, f.valeur));
        EXPECT_NE(reparees, avant);
        EXPECT_EQ(test::ReferencesDossiers(cabinet, &surServeur.admin()), reparees);
    }
}

} // namespace

} // namespace execution_sans_personne
