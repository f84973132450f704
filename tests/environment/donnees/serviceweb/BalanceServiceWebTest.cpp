// The balance of a dossier whose base is reached through the remote data service (the loopback test
// service), with two workstations where it takes two (a copy of the process): the balance's lock is
// the SEMAPHORE row, which every balance write and the rebuild take, and a transactional block
// commits whole. Saves made beside rebuilds leave the balance equal to the lines; a block whose
// end fails leaves nothing of its lines nor of its balance statements; a rebuild that dies or is
// refused midway leaves the balance as it was, or all of the new one.
#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UniteTravail.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_CreationTableBalArc.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_Semaphore.h"
#include "foundation/noyau/U_Test.h"
#include "platform/jet/JetStore.h"
#include "tests/environment/ouverture/dossiers/FixtureDossiers.h"
#include "tests/support/AutreProcessus.h"
#include "tests/support/ImpressionQString.h"
#include "tests/support/ServiceWebTest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The account the tests book on, unknown to the generated dossier.
const QString kCompte = QStringLiteral("60199999");

// The rebuild's balance engine: each account's debit of the lines, read from the dossier base as
// the real engine reads them, then (a long computation) a pause before the rows are written.
struct MoteurBalanceLignes : TCreationTableBalArc {
    int pauseMs = 0;
    void Executer() override {
        auto q = CreerObjetRequete(
            kDCompta,
            QStringLiteral("SELECT CPT_CODE, SUM(LE_DEB_PIV) AS DEBIT FROM LIGNE_ECRITURE GROUP BY CPT_CODE"),
            true, true, false, false, true);
        for (q->First(); !q->Eof(); q->Next()) {
            const int i = table_.Ajouter(q->Fields(0)->AsString());
            table_.Ecrire(i, 0, cdcDebit, q->Fields(1)->AsCurrency());
        }
        QThread::msleep(static_cast<unsigned long>(pauseMs));
    }
};

class BalanceServiceWeb : public FixtureDossiers {
protected:
    void SetUp() override {
        FixtureDossiers::SetUp();
        qunsetenv("OMBRISEL_CLE_SERVICE_WEB");
        ouvrirCabinetGenere();
        // The accounting commons stay the firm's files (the cycles' roots).
        DataModuleBDDCompta().OuvrirCommun(false);
        const QString base = dossier.fichier(QStringLiteral("service.mdb"));
        ASSERT_TRUE(QFile::rename(RepCompta + QStringLiteral("/10001/D_COMPTA.MDB"), base));
        {
            TJetStore s(base);
            s.executer(
                QStringLiteral("INSERT INTO COMPTE (CPT_CODE, CPT_COL, CPT_ACT) VALUES (?, FALSE, 'O')"),
                {kCompte});
            s.fermer();
        }
        service = serviceWebDossiers(base, dossier.fichier(QStringLiteral("serveur")));
        DefinirCreationTableBalArc([this] {
            auto m = std::make_unique<MoteurBalanceLignes>();
            m->pauseMs = pauseCalculMs;
            return std::unique_ptr<TCreationTableBalArc>(std::move(m));
        });
        ASSERT_TRUE(ouvrir()) << journal().toStdString();
        ASSERT_TRUE(AccesMoteur::EstDuGenre(DataModuleBDDCompta().DatabaseD_COMPTA.Moteur(),
                                            TGenreMoteur::WebService));
        jour = DateDebutExerciceCourant() + 10;
    }
    void TearDown() override {
        DefinirCreationTableBalArc(nullptr);
        LibererDataModuleBDDCompta();
        service.reset();
        FixtureDossiers::TearDown();
    }

    bool ouvrir() {
        TInterceptionMessages messages;
        return DataModuleBDDCompta().OuvrirDossier(QStringLiteral("0001"));
    }
    // A value as the service's base holds it now.
    QString valeur(const QString& sql) {
        auto q = CreerObjetRequete(kDCompta, sql, true, true, false, false, true);
        return q->Active() && !q->IsEmpty() ? q->Fields(0)->AsString() : QStringLiteral("<aucune>");
    }
    // The statement of a request, in clear.
    QString requete(const test::RequeteServiceWeb& r) const {
        const nlohmann::json j = nlohmann::json::parse(r.corps.toStdString(), nullptr, false);
        return j.is_object() && j.contains("Rq") && j["Rq"].is_string()
                   ? service->dechiffrer(QString::fromStdString(j["Rq"].get<std::string>()))
                   : QString();
    }
    QString balance() {
        return valeur(QStringLiteral("SELECT BAL_DEB_N FROM BALANCE WHERE CPT_CODE = '%1'").arg(kCompte));
    }
    QString lignes() {
        return valeur(
            QStringLiteral("SELECT SUM(LE_DEB_PIV) FROM LIGNE_ECRITURE WHERE CPT_CODE = '%1'").arg(kCompte));
    }
    // A save as the entry engine makes it: in one unit of work on the dossier base, each line
    // written (queued with the block) and the account's balance updated for it.
    void sauver(const QList<int>& debits, const QString& libelle = QStringLiteral("ligne")) {
        TDataModuleBDDCompta& m = DataModuleBDDCompta();
        TUniteTravail unite(m.DatabaseD_COMPTA);
        for (int debit : debits) {
            ExecuterSQL(
                kDCompta,
                QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, CPT_CODE, LE_JOUR, LE_LIB, LE_DEB_PIV, "
                               "LE_CRE_PIV) VALUES (1, '%1', 11, '%2', %3, 0)")
                    .arg(kCompte, libelle)
                    .arg(debit));
            m.MAJBalance(kCompte, Monnaie::depuisUnites(debit), Monnaie(), jour, true, false, false, false);
        }
        unite.Valider();
    }
    // A copy of this workstation (the base closed first: its connection is its own) running
    // Travail on the dossier opened again; its exit status 0 when Travail returned true.
    pid_t autrePoste(const std::function<bool()>& Travail) {
        DataModuleBDDCompta().DatabaseD_COMPTA.Close();
        const pid_t fils = test::AutreProcessus();
        if (fils == 0) {
            int code = 1;
            try {
                if (ouvrir() && Travail())
                    code = 0;
            } catch (...) {
            }
            _exit(code);
        }
        return fils;
    }

    std::unique_ptr<test::ServiceWebTest> service;
    int pauseCalculMs = 0;
    double jour = 0;
};

// Saves beside rebuilds on another workstation, each rebuild computing for a while before it
// writes: every save waits for the rebuild's lock (or the rebuild for the save's), so no rebuild
// writes totals computed before a save committed; the balance ends equal to the lines, and no
// lock row is left.
TEST_F(BalanceServiceWeb, SauvegardesACoteDesReconstructions) {
    sauver({3});
    pauseCalculMs = 400;
    // The rebuilds start once this workstation has the dossier open again.
    int pret[2];
    ASSERT_EQ(pipe(pret), 0);
    const pid_t fils = autrePoste([&] {
        char c = 0;
        if (read(pret[0], &c, 1) != 1)
            return false;
        TInterceptionMessages messages;
        for (int i = 0; i < 4; ++i) {
            DataModuleBDDCompta().CreerBalance();
            QThread::msleep(300);
        }
        return messages.Textes().isEmpty();
    });
    ASSERT_GT(fils, 0);
    ASSERT_TRUE(ouvrir()) << journal().toStdString();
    ASSERT_EQ(write(pret[1], "x", 1), 1);
    close(pret[0]);
    close(pret[1]);
    int statut = 0, sauvees = 0;
    QStringList refus;
    for (int i = 0; waitpid(fils, &statut, WNOHANG) == 0 && i < 400; ++i) {
        try {
            sauver({1, 2});
            ++sauvees;
        } catch (const EGestion& e) {
            refus << e.Message();
        }
        QThread::msleep(50); // the next entry typed
    }
    if (waitpid(fils, &statut, WNOHANG) == 0)
        waitpid(fils, &statut, 0);
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0);
    EXPECT_GT(sauvees, 3);
    EXPECT_TRUE(refus.isEmpty()) << refus.join(u'\n').toStdString();
    EXPECT_EQ(lignes(), QString::number(3 + 3 * sauvees));
    EXPECT_EQ(balance(), lignes());
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM SEMAPHORE")), QStringLiteral("0"));
}

// A save whose block fails at its end (the service refuses one of its lines): nothing of it
// stands, neither its lines nor its balance statements, whether the account's balance row was
// there or is made by the save (two lines on it: the second adds to the row the first made in the
// block); the same save then commits whole.
struct CasBlocEnEchec {
    const char* nom;
    bool ligneBalance; // the account's balance row there before the save
};

class BlocEnEchec : public BalanceServiceWeb, public testing::WithParamInterface<CasBlocEnEchec> {};

TEST_P(BlocEnEchec, RienDuBlocNeReste) {
    if (GetParam().ligneBalance)
        sauver({5});
    const QString avantLignes = lignes(), avantBalance = balance();
    test::PannesServiceWeb pannes;
    pannes.requeteEnErreur = QStringLiteral("REFUSEE");
    service->definirPannes(pannes);
    EXPECT_ANY_THROW(sauver({7, 11}, QStringLiteral("REFUSEE")));
    service->definirPannes({});
    EXPECT_EQ(lignes(), avantLignes);
    EXPECT_EQ(balance(), avantBalance);
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM SEMAPHORE")), QStringLiteral("0"));
    sauver({7, 11});
    EXPECT_EQ(lignes(), QString::number(GetParam().ligneBalance ? 23 : 18));
    EXPECT_EQ(balance(), lignes());
}

INSTANTIATE_TEST_SUITE_P(ServiceWeb, BlocEnEchec,
                         testing::Values(CasBlocEnEchec{"ligne_de_balance_existante", true},
                                         CasBlocEnEchec{"ligne_de_balance_creee", false}),
                         [](const testing::TestParamInfo<CasBlocEnEchec>& i) {
                             return std::string(i.param.nom);
                         });

// A rebuild stopped while it writes its rows: the workstation killed (held by the service on the
// rebuild's read of the archives, which comes after its new rows), or the service refusing one of
// its statements. The balance is then the old one or all of the new one (amounts and cycles),
// never new amounts without their cycles; the rows a killed workstation left are removed at the
// next opening of its collaborator, after which the rebuild goes through.
struct CasReconstructionInterrompue {
    const char* nom;
    bool tuer; // else refused by the service
};

class ReconstructionInterrompue : public BalanceServiceWeb,
                                  public testing::WithParamInterface<CasReconstructionInterrompue> {};

TEST_P(ReconstructionInterrompue, BalanceEntiere) {
    sauver({4});
    // The old balance: an amount the lines do not give, a cycle of its own.
    ExecuterSQL(kDCompta,
                QStringLiteral("UPDATE BALANCE SET BAL_DEB_N = 99, CYC_CODE = 'Z' WHERE CPT_CODE = '%1'")
                    .arg(kCompte),
                true);
    const auto etat = [this]() -> QString {
        return valeur(QStringLiteral("SELECT BAL_DEB_N & '/' & CYC_CODE FROM BALANCE WHERE CPT_CODE = '%1'")
                          .arg(kCompte)) +
               u'|' + valeur(QStringLiteral("SELECT COUNT(*) FROM BALANCE"));
    };
    const QString avant = etat();
    if (GetParam().tuer) {
        test::PannesServiceWeb pannes;
        pannes.requeteLente = QStringLiteral("FROM ARCHIVAGE");
        pannes.delaiMs = 5000;
        service->definirPannes(pannes);
        const qsizetype deja = service->requetes().size();
        const pid_t fils = autrePoste([] {
            DataModuleBDDCompta().CreerBalance();
            return true;
        });
        ASSERT_GT(fils, 0);
        QElapsedTimer attente;
        attente.start();
        bool vue = false;
        int statut = 0;
        while (!vue && attente.elapsed() < 60000 && waitpid(fils, &statut, WNOHANG) == 0) {
            const QList<test::RequeteServiceWeb> r = service->requetes();
            for (qsizetype i = deja; i < r.size() && !vue; ++i)
                vue = r[i].action == u"Select" && requete(r[i]).contains(QStringLiteral("FROM ARCHIVAGE"));
            QThread::msleep(5);
        }
        if (kill(fils, SIGKILL) == 0)
            waitpid(fils, &statut, 0);
        if (!vue) {
            const QList<test::RequeteServiceWeb> r = service->requetes();
            for (qsizetype i = deja; i < r.size(); ++i)
                std::fprintf(stderr, "%s %s\n", qPrintable(r[i].action), qPrintable(requete(r[i])));
        }
        ASSERT_TRUE(vue);
        service->definirPannes({});
        ASSERT_TRUE(ouvrir()) << journal().toStdString();
    } else {
        test::PannesServiceWeb pannes;
        // The cycles' first statement, after the new rows.
        pannes.requeteEnErreur = QStringLiteral("SET CYC_CODE = NULL");
        service->definirPannes(pannes);
        TInterceptionMessages messages;
        EXPECT_ANY_THROW(DataModuleBDDCompta().CreerBalance());
        service->definirPannes({});
    }
    const QString interrompue = etat();
    // The whole rebuild, for comparison, once its collaborator's leftovers went.
    TSemaphore::Create().SupprimerSemaphoreCollaborateur();
    {
        TInterceptionMessages messages;
        try {
            DataModuleBDDCompta().CreerBalance();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << messages.Textes().join(u'\n').toStdString();
        }
        EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    }
    const QString entiere = etat();
    EXPECT_NE(entiere, avant);
    EXPECT_TRUE(interrompue == avant || interrompue == entiere)
        << interrompue.toStdString() << " / avant " << avant.toStdString() << " / entière "
        << entiere.toStdString();
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM SEMAPHORE")), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(ServiceWeb, ReconstructionInterrompue,
                         testing::Values(CasReconstructionInterrompue{"poste_tue", true},
                                         CasReconstructionInterrompue{"instruction_refusee", false}),
                         [](const testing::TestParamInfo<CasReconstructionInterrompue>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace
