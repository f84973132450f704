// A web copy's server that freezes (stops answering without closing its connections): every road
// frozen at each of its statements, its process killed (FixturePanneWeb); a save met by a frozen
// server; two workstations on an entry kept behind; two workstations saving on one account while
// one of them waits on the network; the server lost during the opening's catch-up.
#include "tests/accounting/panneweb/CasComptesWeb.h"
#include "tests/accounting/panneweb/CasEcrituresWeb.h"
#include "tests/accounting/panneweb/CasLettrageWeb.h"

#include "data/U_AccesMoteur.h"

#include <QtCore/QDir>
#include <QtCore/QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace cas_ecritures_web;

class GelEcritures : public FixturePanneWeb, public ::testing::WithParamInterface<TCasPanne> {};

TEST_P(GelEcritures, LeProgrammeTueLaCopieWebRattrapeLeDossier) {
    eprouverGel(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes, GelEcritures,
                         ::testing::Values(kSaisie, kSuppression, kExtourne, cas_lettrage_web::kLettrage,
                                           cas_lettrage_web::kDelettrage, cas_comptes_web::kCreation,
                                           cas_comptes_web::kRenumerotation),
                         [](const ::testing::TestParamInfo<TCasPanne>& i) {
                             return std::string(i.param.nom);
                         });

// At the settings' default bounds, a server that freezes at a road's first statement ends the road
// within 30 s (the road runs in a process of its own, which the test waits for that long), its
// items kept behind; the server back, the next opening levels the web copy.
class GelAuxDelaisParDefaut : public FixturePanneWeb, public ::testing::WithParamInterface<TCasPanne> {};

TEST_P(GelAuxDelaisParDefaut, LaRouteSeTermineEnTrenteSecondes) {
    const TCasPanne& cas = GetParam();
    ++passage;
    cas.preparer(*this);
    ASSERT_FALSE(HasFatalFailure());
    AttendreTachesMiroir();
    relais().GelerALaRequete(1);
    const pid_t fils = fork();
    ASSERT_GE(fils, 0);
    if (fils == 0) {
        TInterceptionMessages messages;
        try {
            cas.parcourir(*this);
        } catch (...) {
        }
        AttendreTachesMiroir();
        _exit(BaseWebEnRetard() && messages.Textes().size() == 1 ? 0 : 1);
    }
    int statut = -1;
    bool fini = false;
    for (int i = 0; i < 3000 && !(fini = waitpid(fils, &statut, WNOHANG) == fils); ++i)
        QThread::msleep(10);
    if (!fini) {
        kill(fils, SIGKILL);
        waitpid(fils, nullptr, 0);
    }
    EXPECT_TRUE(fini) << "la route attend encore le serveur après 30 s";
    EXPECT_TRUE(relais().Gele());
    if (fini)
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "statut " << statut;
    relais().Redemarrer();
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(enLignes(grandLivre(true), cas), enLignes(grandLivre(false), cas));
}

INSTANTIATE_TEST_SUITE_P(Routes, GelAuxDelaisParDefaut,
                         ::testing::Values(kSaisie, kSuppression, cas_lettrage_web::kLettrage,
                                           cas_comptes_web::kCreation),
                         [](const ::testing::TestParamInfo<TCasPanne>& i) {
                             return std::string(i.param.nom);
                         });

class ServeurEnPanne : public FixturePanneWeb {
protected:
    // An entry whose save the server refused from its first statement: kept behind.
    int ecritureEnRetard(const char* Montant) {
        relais().ArreterALaRequete(1);
        int code = 0;
        {
            TInterceptionMessages messages;
            code = saisir(
                {{QStringLiteral("60700000"), Montant, "0"}, {QStringLiteral("C000001"), "0", Montant}});
        }
        AttendreTachesMiroir();
        relais().Redemarrer();
        EXPECT_TRUE(BaseWebEnRetard());
        return code;
    }
};

// A server that stops answering without closing its connections: the save ends within the
// bounds of the settings (the server is never thawed), with one box, the dossier marked behind.
TEST_F(ServeurEnPanne, LaSaisieNAttendPasSansFin) {
    definirDelais(1, 2);
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    relais().GelerALaRequete(1);
    {
        TInterceptionMessages messages;
        ecr = saisir({{QStringLiteral("60700000"), "7", "0"}, {QStringLiteral("C000001"), "0", "7"}});
        AttendreTachesMiroir();
        EXPECT_TRUE(relais().Gele());
        ASSERT_EQ(messages.Textes().size(), 1) << messages.Textes().join(u'\n').toStdString();
        EXPECT_TRUE(
            messages.Textes()[0].contains(QStringLiteral("Dossier %1 : Création d'une écriture").arg(code())))
            << messages.Textes()[0].toStdString();
    }
    EXPECT_TRUE(BaseWebEnRetard());
    EXPECT_EQ(
        local(QStringLiteral("SELECT CPT_CODE FROM LIGNE_ECRITURE WHERE ECR_CODE = %1 ORDER BY LE_ORDRE")
                  .arg(ecr)),
        (QStringList{QStringLiteral("60700000"), QStringLiteral("C000001")}));
    definirDelais(0, 0);
    relais().Redemarrer();
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
}

// Two workstations on one dossier whose web copy keeps an entry behind (a refused save): this one
// opens the dossier and its catch-up sends the entry, the server freezing on it; meanwhile the
// other one deletes the entry, its web part failing on the frozen server. The server back, the
// catch-up ends: the mark of the deletion stands, and the same opening levels the web copy.
TEST_F(ServeurEnPanne, DeuxPostesSurUneEcritureEnRetard) {
    ecr = ecritureEnRetard("9");
    ASSERT_FALSE(HasFailure());

    // The other workstation, waiting for its turn; its own settings bound its exchanges to 1 s.
    const QString registreAutre = QDir::temp().filePath(QStringLiteral("autre-poste-%1").arg(code()));
    int tour[2];
    ASSERT_EQ(pipe(tour), 0);
    const pid_t autre = fork();
    ASSERT_GE(autre, 0);
    if (autre == 0) {
        QDir().mkpath(registreAutre);
        qputenv("OMBRISEL_REGISTRE", registreAutre.toLocal8Bit());
        definirDelais(1, 1);
        char c = 0;
        if (read(tour[0], &c, 1) != 1)
            _exit(2);
        TInterceptionMessages messages;
        int resultat = 1;
        try {
            resultat = SupprimerEcriture(ecr, false, false, nullptr, true, false, false) == eeOk ? 0 : 1;
        } catch (...) {
        }
        AttendreTachesMiroir();
        _exit(resultat);
    }
    // Once the catch-up of this one holds the entry's first line on the frozen server, the other
    // one deletes the entry; then the server thaws.
    relais().GelerALaRequete(QStringLiteral("INSERT INTO LIGNE_ECRITURE"));
    bool gele = false;
    int statut = -1;
    std::thread suite([&] {
        for (int i = 0; i < 12000 && !(gele = relais().Gele()); ++i)
            QThread::msleep(10);
        const char c = 'x';
        if (write(tour[1], &c, 1) == 1)
            waitpid(autre, &statut, 0);
        relais().Degeler();
    });
    rouvrir();
    suite.join();
    close(tour[0]);
    close(tour[1]);
    QDir(registreAutre).removeRecursively();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(gele);
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0);
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
              QStringLiteral("0"));
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    const QStringList copie = grandLivre(true);
    EXPECT_EQ(enLignes(copie), enLignes(grandLivre(false)));
    // A second opening changes nothing.
    rouvrir();
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(copie));
}

// Two workstations save on one account. This one's save waits on the network at its second send
// (its statement held before the server, this connection alone), its balance of the account
// computed; meanwhile the other one saves an entry on the same account and levels on the way what
// this one marked. The network back, this one's send goes: the web copy equals the dossier base,
// nothing is left behind, and a second opening changes nothing.
TEST_F(ServeurEnPanne, DeuxPostesSurUnComptePendantUneAttente) {
    const int lignesAvant =
        valeurLocale(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE CPT_CODE = \"60700000\""))
            .toInt();
    int pret[2], tour[2];
    ASSERT_EQ(pipe(pret), 0);
    ASSERT_EQ(pipe(tour), 0);
    const pid_t autre = fork();
    ASSERT_GE(autre, 0);
    if (autre == 0) {
        // The other workstation, on the dossier open here: its web copy through a connection of its
        // own (the one it shares with this process closed; this one opens another at its next
        // statement, as after a connection the server closed while idle).
        close(pret[0]);
        close(tour[1]);
        int resultat = 1;
        try {
            AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                                kDelaiBaseWebInteractif - 1);
            TInterceptionMessages messages(mrNo);
            char c = 'p';
            if (write(pret[1], &c, 1) != 1 || read(tour[0], &c, 1) != 1)
                _exit(2);
            saisir({{QStringLiteral("60700000"), "7", "0"}, {QStringLiteral("C000001"), "0", "7"}});
            AttendreTachesMiroir();
            resultat = messages.Textes().isEmpty() && !HasFailure() ? 0 : 1;
            if (resultat != 0)
                fprintf(stderr, "autre poste : %s\n", qPrintable(messages.Textes().join(u'\n')));
        } catch (const std::exception& e) {
            fprintf(stderr, "autre poste : %s\n", e.what());
        }
        _exit(resultat);
    }
    close(pret[1]);
    close(tour[0]);
    char c = 0;
    const bool pretAutre = read(pret[0], &c, 1) == 1;
    close(pret[0]);
    if (!pretAutre) {
        close(tour[1]);
        waitpid(autre, nullptr, 0);
        FAIL() << "l'autre poste s'est arrêté";
    }
    // This one's connection, whose session the other one closed, is opened anew too.
    AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                        kDelaiBaseWebInteractif - 1);
    relais().RetenirALaRequete(QStringLiteral("GET_LOCK"), 2);
    bool retenue = false;
    int statut = -1;
    std::thread suite([&] {
        for (int i = 0; i < 12000 && !(retenue = relais().Retenue()); ++i)
            QThread::msleep(10);
        const char go = 'x';
        if (write(tour[1], &go, 1) == 1)
            waitpid(autre, &statut, 0);
        relais().Relacher();
    });
    {
        TInterceptionMessages messages;
        ecr = saisir({{QStringLiteral("60700000"), "42.47", "0"}, {QStringLiteral("C000001"), "0", "42.47"}});
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    suite.join();
    close(tour[1]);
    EXPECT_TRUE(retenue);
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0);
    // Both saves stand here.
    EXPECT_EQ(
        valeurLocale(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE CPT_CODE = \"60700000\"")),
        QString::number(lignesAvant + 2));
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    const QStringList copie = grandLivre(true);
    EXPECT_EQ(enLignes(copie), enLignes(grandLivre(false)));
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(copie));
}

// The server lost while the opening levels the web copy: the dossier is not opened, one box gives
// the dossier and the cause, and the next opening levels the web copy.
TEST_F(ServeurEnPanne, ServeurPerduPendantLaMiseANiveau) {
    ecr = ecritureEnRetard("5");
    ASSERT_FALSE(HasFailure());
    FermerDossierGeneral(aCompta);
    relais().ArreterALaRequete(QStringLiteral("INSERT INTO ECRITURE"));
    {
        TInterceptionMessages messages(mrNo);
        try {
            OuvrirDossierGeneral(code(), aCompta);
            ADD_FAILURE() << "dossier ouvert";
        } catch (const EGestion& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Impossible d'ouvrir le dossier !"));
        }
        EXPECT_FALSE(DossierOuvert());
        ASSERT_EQ(messages.Textes().size(), 1) << messages.Textes().join(u'\n').toStdString();
        const QString boite = messages.Textes()[0];
        EXPECT_TRUE(boite.startsWith(
            QStringLiteral("La base web du dossier %1 ne répond pas : le dossier n'est pas ouvert.")
                .arg(code())))
            << boite.toStdString();
        EXPECT_TRUE(boite.contains(QStringLiteral("Can't connect to server"))) << boite.toStdString();
    }
    relais().Redemarrer();
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
}

} // namespace
