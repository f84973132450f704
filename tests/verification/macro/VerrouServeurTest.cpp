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

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QScopeGuard>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace execution_sans_personne {

namespace {

struct TTableTenue {
    const char* nom;
    bool serveur; // the firm's bases on the server (else Jet stores)
    // The schema and the table held, and a text of the statement that waits for it.
    std::function<QString(const TCabinetGenere&)> schema;
    QString table;
    QString ordre;
};

const TTableTenue tablesTenues[] = {
    {"TableDUnDossier", true,
     [](const TCabinetGenere& c) { return QStringLiteral("compta_") + c.codesDossiers.last().toLower(); },
     QStringLiteral("VMP"), QStringLiteral("FROM VMP")},
    {"TableDeLaBaseCentrale", false, [](const TCabinetGenere&) { return schemaCentral(); },
     QStringLiteral("DOC_ARBO_ADR"), QStringLiteral("DOC_ARBO_ADR")},
};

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
        const QString tenue = t.schema(cabinet) + u'.' + t.table;
        TZuvDataBase autreSession;
        autreSession.CreerMoteur(
            ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(serveur.hote).arg(serveur.port),
            serveur.motDePasse, QStringLiteral("mysql.MDB"), QString(), serveur.utilisateur);
        AccesMoteur::ExecuterServeur(*autreSession.Moteur(),
                                     QStringLiteral("LOCK TABLES %1 WRITE").arg(tenue));
        auto deverrouiller = qScopeGuard(
            [&] { AccesMoteur::ExecuterServeur(*autreSession.Moteur(), QStringLiteral("UNLOCK TABLES")); });
        const QString ligne =
            QStringLiteral(
                "Serveur de données \"%1:%2\" : la lecture de la table %3 attend depuis 5 secondes un "
                "verrou qu'une autre session tient (Waiting for table metadata lock) ; l'ordre attend "
                "au plus le délai de lecture de 600 secondes (réglage DelaiLecture).")
                .arg(serveur.hote.isEmpty() ? QStringLiteral("127.0.0.1") : serveur.hote)
                .arg(serveur.port)
                .arg(tenue);
        QString session;
        bool attend = false, ditPendantLAttente = false;
        qint64 delaiLigne = -1;
        TLancement lancement;
        lancement.environnement = [&](QProcessEnvironment& env, const QString& s) {
            session = s;
            if (t.serveur)
                env.insert(QStringLiteral("XDG_CONFIG_HOME"), configuration);
        };
        lancement.pendant = [&](QProcess&) {
            attend = attendreAttenteDeVerrou(surServeur.admin(), t.ordre, 1);
            QElapsedTimer depuisLAttente;
            depuisLAttente.start();
            // the line, while the run still waits (at most a minute)
            ditPendantLAttente = attendreQue(
                [&] {
                    return AnsiVersUnicode(
                               test::lireFichier(session + QStringLiteral("/ombrisel/erreurs_ombrisel.rpt")))
                        .contains(ligne);
                },
                60000);
            delaiLigne = depuisLAttente.elapsed();
            ditPendantLAttente =
                ditPendantLAttente && sessionsEnAttenteDeVerrou(surServeur.admin(), t.ordre) == 1;
            deverrouiller.dismiss();
            AccesMoteur::ExecuterServeur(*autreSession.Moteur(), QStringLiteral("UNLOCK TABLES"));
        };
        const TExecution r = executerSansPersonne(cabinet, serveur, scriptDemo(), lancement);
        EXPECT_TRUE(attend) << "the run never waited for the table";
        EXPECT_TRUE(ditPendantLAttente) << r.journal.join(u'\n').toStdString();
        EXPECT_LT(delaiLigne, 30000);
        // said once; the lock gone, the job is done
        verifierExecution(r, 0, {ligne});
        EXPECT_EQ(lignesAvec(r, joueJusquAuBout).size(), 1);
        verifierRapportComplet(cabinet);
    }
}

} // namespace

} // namespace execution_sans_personne
