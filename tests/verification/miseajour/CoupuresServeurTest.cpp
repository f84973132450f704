// A server firm's payroll commons upgraded by the program's own opening, the program killed inside
// a block: the block holds an SQL= line that raises a value of every line of a large grid and the
// grid step, which shifts the grid's bounds in a transactional block of its own. The program is
// killed once the server's transaction shows the SQL= line done, then later inside the step's
// writes: each time the block is whole or absent (the line's value, the step's bounds and mark and
// the version together), and the next start completes it with each effect applied once.
#include "data/U_AccesMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_ZuvDAL.h"
#include "environment/ouverture/U_OuvrirCabinet.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_Test.h"
#include "generateur/GenerateurCabinet.h"
#include "generateur/StructuresCabinet.h"
#include "payroll/D_BDDPaie.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Programme.h"
#include "tests/support/Serveur.h"
#include "tests/verification/generateur/CabinetSurServeur.h"
#include "verification/U_ProgrammeOmbrisel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kLignesGrille = 4096;

// The program's start on the firm's command line ("/FICHIERCONFIG=...|/CABINET=...|..."), the
// firm opened for accounting and payroll, then the payroll commons, upgraded as they open.
TEST(ProcessusEnfantCoupure, Role) {
    const QString arguments = qEnvironmentVariable("OMBRISEL_TEST_COUPURE");
    if (arguments.isEmpty())
        return; // not started as a child
    TInterceptionMessages boites;
    DemarrerProgrammeOmbrisel(arguments.split(u'|'));
    TOuvrirCabinet ouverture;
    ouverture.Appli = TAppli(aCompta | aPaie);
    EXPECT_TRUE(ouverture.Executer());
    TAttente attente;
    DataModuleBDDPaie().OuvrirCommun(&attente);
    EXPECT_TRUE(DataModuleBDDPaie().DatabaseC_PAIE.Connected());
    LibererDataModuleBDDPaie();
    ArreterProgrammeOmbrisel();
    // No upgrade stopped (a stop is shown in a box).
    for (const QString& b : boites.Textes())
        EXPECT_FALSE(b.contains(QStringLiteral("Mise à jour de la base"))) << b.toStdString();
}

class CoupuresServeur : public ::testing::Test {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        EnregistrerCoucheDonnees();
        serveur = test::serveurMariaDB();
        for (const QString& s : {QStringLiteral("prod_commun"), QStringLiteral("compta_0001")})
            admin().Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + s);
        generateur::TOptionsCabinet o;
        o.racine = dossier.fichier(QStringLiteral("cabinet"));
        o.nbDossiers = 1;
        o.referencesParColonne = 0;
        o.documentsNonReferences = 0;
        o.anomalies = false;
        o.donneesDeTravail = false;
        o.millesimesPaie = {2025};
        o.serveurCentral = generateur::TConnexionMariaDB{serveur.socket, serveur.hote, serveur.utilisateur,
                                                         serveur.motDePasse, serveur.port};
        o.schemaCentral = QStringLiteral("test_coupures_%1").arg(QCoreApplication::applicationPid());
        o.basesSurServeur = true;
        schemaCentral = o.schemaCentral;
        cabinet = generateur::GenererCabinet(o);
        version = generateur::FamilleBase(QStringLiteral("C_PAIE")).version;
        // The block after the payroll commons' version, and the grid it works on.
        QFile script(cabinet.repBase + QStringLiteral("/DB_C_PAIE.ver"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(
            QStringLiteral(
                "C_PAIE=%1\r\n#%1\r\n"
                "SQL=UPDATE LIGNE_GRILLE SET LGR_VAL_SORTIE = LGR_VAL_SORTIE + 1 WHERE GRI_CODE = 'GOUV'\r\n"
                "EXE=TMajLgnGrilleDesc1\r\n")
                .arg(version + 1)
                .toLatin1());
        script.close();
        executer(QStringLiteral(
            "INSERT INTO prod_commun.GRILLE (GRI_CODE, GRI_REF_VAL_E1, GRI_REF_VAL_E2, GRI_TYPE_SORTIE) "
            "VALUES ('GOUV', 'MOISANCIEN', 'AGE', 0)"));
        executer(
            QStringLiteral(
                "INSERT INTO prod_commun.LIGNE_GRILLE (GRI_CODE, LGR_VAL_E1, LGR_VAL_E2, LGR_VAL_SORTIE) "
                "SELECT 'GOUV', '12', '18', 0 FROM prod_commun.seq_1_to_%1")
                .arg(kLignesGrille));
    }
    void TearDown() override {
        if (serveur.disponible())
            surServeur.supprimerSchemas({schemaCentral, QStringLiteral("compta_0001")});
    }

    TZuvDataBase& admin() { return surServeur.admin(); }
    void executer(const QString& sql) { AccesMoteur::Executer(*admin().Moteur(), sql); }
    QStringList lignes(const QString& sql) {
        QStringList r;
        admin().Moteur()->Executer(sql, r);
        return r;
    }
    // What the block leaves: the version, then each distinct state of the grid's lines (the SQL=
    // line's value and the step's bounds) with its count, then the step's mark.
    QStringList etat() {
        return lignes(QStringLiteral("SELECT MAX(VER_NUM) FROM prod_commun.VERSION_PAIE")) +
               lignes(QStringLiteral(
                   "SELECT CONCAT_WS('|', LGR_VAL_SORTIE, LGR_VAL_E1, LGR_VAL_E2, COUNT(*)) FROM "
                   "prod_commun.LIGNE_GRILLE WHERE GRI_CODE = 'GOUV' GROUP BY LGR_VAL_SORTIE, LGR_VAL_E1, "
                   "LGR_VAL_E2")) +
               lignes(
                   QStringLiteral("SELECT GRI_TYPE_SORTIE FROM prod_commun.GRILLE WHERE GRI_CODE = 'GOUV'"));
    }
    QStringList absent() const {
        return {QString::number(version), QStringLiteral("0|12|18|%1").arg(kLignesGrille),
                QStringLiteral("0")};
    }
    QStringList entier() const {
        return {QString::number(version + 1), QStringLiteral("1|11|17|%1").arg(kLignesGrille),
                QStringLiteral("255")};
    }
    // The rows the server's open transactions have changed so far (the upgrade's block).
    int lignesModifiees() {
        return lignes(QStringLiteral(
                          "SELECT COALESCE(SUM(trx_rows_modified), 0) FROM information_schema.INNODB_TRX"))
            .value(0)
            .toInt();
    }
    // The program started as a child on the firm's command line.
    std::unique_ptr<QProcess> lancer() {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMBRISEL_TEST_COUPURE"),
                   QStringList{QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration,
                               QStringLiteral("/CABINET=") + cabinet.codeCabinet,
                               QStringLiteral("/UTIL=ADMIN"), QStringLiteral("/MDPC=ADMIN"),
                               QStringLiteral("/UTIL_SQL=") + serveur.utilisateur,
                               QStringLiteral("/MDPC_SQL=") + serveur.motDePasse}
                       .join(u'|'));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ProcessusEnfantCoupure.Role")});
        return p;
    }

    test::DossierTemporaire dossier;
    test::CabinetSurServeur surServeur{dossier.fichier(QStringLiteral("config"))};
    test::ServeurMariaDB serveur;
    generateur::TCabinetGenere cabinet;
    QString schemaCentral;
    int version = 0;
};

// Killed once the server's transaction holds the SQL= line's rows (the step reading the grid),
// then once it holds half and nearly all of the step's own: whole or absent, then completed.
TEST_F(CoupuresServeur, ProgrammeTueDansLEtapeDUnBloc) {
    for (const int seuil : {kLignesGrille, 2 * kLignesGrille, 3 * kLignesGrille - 1}) {
        SCOPED_TRACE(seuil);
        ASSERT_EQ(etat(), absent());
        std::unique_ptr<QProcess> programme = lancer();
        QElapsedTimer attente;
        attente.start();
        bool tue = false;
        // The server refreshes what it shows of its transactions only when nobody has looked for a
        // tenth of a second.
        while (!programme->waitForFinished(150) && attente.elapsed() < 120000) {
            if (lignesModifiees() >= seuil) {
                ::kill(pid_t(programme->processId()), SIGKILL);
                tue = true;
                break;
            }
        }
        if (programme->state() != QProcess::NotRunning)
            ASSERT_TRUE(programme->waitForFinished(30000));
        const QStringList apres = etat();
        EXPECT_TRUE(apres == absent() || apres == entier()) << apres.join(u',').toStdString();
        // A kill this early always finds the block open.
        if (seuil == kLignesGrille)
            EXPECT_TRUE(tue && apres == absent()) << apres.join(u',').toStdString();

        programme = lancer();
        ASSERT_TRUE(programme->waitForFinished(120000));
        EXPECT_EQ(programme->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(programme->exitCode(), 0);
        EXPECT_EQ(etat(), entier());

        // The same block for the next kill.
        executer(QStringLiteral("UPDATE prod_commun.VERSION_PAIE SET VER_NUM = %1").arg(version));
        executer(QStringLiteral(
            "UPDATE prod_commun.LIGNE_GRILLE SET LGR_VAL_SORTIE = 0, LGR_VAL_E1 = '12', LGR_VAL_E2 = '18' "
            "WHERE GRI_CODE = 'GOUV'"));
        executer(QStringLiteral("UPDATE prod_commun.GRILLE SET GRI_TYPE_SORTIE = 0 WHERE GRI_CODE = 'GOUV'"));
    }
}

} // namespace
