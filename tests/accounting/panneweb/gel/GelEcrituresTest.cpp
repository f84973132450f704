// A web copy's server that freezes (stops answering without closing its connections): every road
// frozen at each of its statements, its process killed (FixturePanneWeb); a road and an opening met
// by a frozen server at the settings' default bounds; a save met by a frozen server; the window
// while a road or the opening waits on the server; two workstations on an entry kept behind; two
// workstations saving on one account while one of them waits on the network; a line written after
// another workstation's catch-up took its entry; the server lost during the opening's catch-up.
#include "tests/accounting/panneweb/CasComptesWeb.h"
#include "tests/accounting/panneweb/CasEcrituresWeb.h"
#include "tests/accounting/panneweb/CasIntegrationWeb.h"
#include "tests/accounting/panneweb/CasLettrageWeb.h"

#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "data/U_AccesMoteur.h"
#include "environment/donnees/U_AttenteBaseWeb.h"

#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace cas_ecritures_web;

// Waits at most Secondes for the child process Fils to end, killing it past them; true when it
// ended by itself, its exit status in Statut.
bool attendreFils(pid_t Fils, int Secondes, int& Statut) {
    for (int i = 0; i < Secondes * 100; ++i) {
        if (waitpid(Fils, &Statut, WNOHANG) == Fils)
            return true;
        QThread::msleep(10);
    }
    kill(Fils, SIGKILL);
    waitpid(Fils, nullptr, 0);
    return false;
}

class GelEcritures : public FixturePanneWeb, public ::testing::WithParamInterface<TCasPanne> {};

TEST_P(GelEcritures, LeProgrammeTueLaCopieWebRattrapeLeDossier) {
    eprouverGel(GetParam());
    // The bank-statement road's review, loaded here by its preparation, ended only in the killed
    // processes.
    cas_integration_web::revue().reset();
}

// The web entry integration runs the same table in its own folder, with its fixture
// (integration/PanneIntegrationTest.cpp, GelIntegration).
INSTANTIATE_TEST_SUITE_P(Routes, GelEcritures,
                         ::testing::Values(kSaisie, kSuppression, kExtourne, cas_lettrage_web::kLettrage,
                                           cas_lettrage_web::kLettrageContrepartie,
                                           cas_lettrage_web::kDelettrage, cas_comptes_web::kCreation,
                                           cas_comptes_web::kRenumerotation,
                                           cas_comptes_web::kBalanceHorsRoute, cas_integration_web::kReleve),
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
    const pid_t fils = autreProcessus();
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
    const bool fini = attendreFils(fils, 30, statut);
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
    // Nothing is left behind, the web copy equals the dossier base, and a second opening changes
    // nothing of it.
    void verifierCopieANiveau() {
        EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
        const QStringList copie = grandLivre(true);
        EXPECT_EQ(enLignes(copie), enLignes(grandLivre(false)));
        rouvrir();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(enLignes(grandLivre(true)), enLignes(copie));
    }
    // The opening of the dossier, refused: the boxes it showed.
    static QStringList ouvertureRefusee() {
        TInterceptionMessages messages(mrNo);
        try {
            OuvrirDossierGeneral(code(), aCompta);
            ADD_FAILURE() << "dossier ouvert";
        } catch (const EGestion& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Impossible d'ouvrir le dossier !"));
        }
        EXPECT_FALSE(DossierOuvert());
        return messages.Textes();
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

// At the settings' default bounds, the opening of a dossier whose web copy's server is frozen (from
// the opening's first statement to the server on) ends within 30 s (past them, the test thaws the
// server so that the opening ends, and fails): the dossier is not opened, one box says that the web
// copy does not answer (not that its names are wrong), the entry kept behind still marked; the
// server back, the next opening levels the web copy.
TEST_F(ServeurEnPanne, LOuvertureSurServeurGeleSeTermineEnTrenteSecondes) {
    ecr = ecritureEnRetard("8");
    ASSERT_FALSE(HasFailure());
    FermerDossierGeneral(aCompta);
    relais().GelerALaRequete(1, false);
    std::atomic<bool> fini{false}, degele{false};
    std::thread garde([&] {
        for (int i = 0; i < 3000 && !fini; ++i)
            QThread::msleep(10);
        if (!fini) {
            degele = true;
            relais().Degeler();
        }
    });
    const QStringList boites = ouvertureRefusee();
    fini = true;
    garde.join();
    EXPECT_FALSE(degele) << "l'ouverture attendait encore le serveur après 30 s";
    EXPECT_TRUE(degele || relais().Gele());
    ASSERT_EQ(boites.size(), 1) << boites.join(u'\n').toStdString() << journal().toStdString();
    EXPECT_TRUE(boites[0].startsWith(
        QStringLiteral("La base web du dossier %1 ne répond pas : le dossier n'est pas ouvert.").arg(code())))
        << boites[0].toStdString();
    relais().GelerALaRequete(0);
    relais().Redemarrer();
    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(web(QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_CODE_MDB = %1").arg(ecr)),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
}

// While a road's send or the opening's catch-up waits on the server (the relay holds the entry's
// header before it), the window shows it: the wait cursor and a window naming the dossier's web
// copy; the answer back, both are gone and the web copy is level.
struct TCasAttente {
    const char* nom;
    std::function<void(FixturePanneWeb&)> preparer;
    std::function<void(FixturePanneWeb&)> attendre;
};

class AttenteMontree : public ServeurEnPanne, public ::testing::WithParamInterface<TCasAttente> {};

TEST_P(AttenteMontree, LaFenetreMontreLAttentePuisLEfface) {
    GetParam().preparer(*this);
    ASSERT_FALSE(HasFatalFailure());
    relais().RetenirALaRequete(QStringLiteral("INSERT INTO ECRITURE"));
    bool retenue = false;
    QString texte;
    Qt::CursorShape curseur = Qt::ArrowCursor;
    std::thread suite([&] {
        for (int i = 0; i < 12000 && !(retenue = relais().Retenue()); ++i)
            QThread::msleep(10);
        // The GUI thread is held by the exchange meanwhile.
        texte = TexteAttenteBaseWeb();
        if (const QCursor* c = QGuiApplication::overrideCursor())
            curseur = c->shape();
        relais().Relacher();
    });
    {
        TInterceptionMessages messages(mrNo);
        GetParam().attendre(*this);
        AttendreTachesMiroir();
        EXPECT_EQ(messages.Textes(), QStringList());
    }
    suite.join();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(retenue);
    EXPECT_EQ(texte, QStringLiteral("Échange avec la base web du dossier %1 en cours...").arg(code()));
    EXPECT_EQ(curseur, Qt::WaitCursor);
    EXPECT_EQ(TexteAttenteBaseWeb(), QString());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
    EXPECT_FALSE(BaseWebEnRetard()) << journal().toStdString();
    EXPECT_EQ(enLignes(grandLivre(true)), enLignes(grandLivre(false)));
}

INSTANTIATE_TEST_SUITE_P(Attentes, AttenteMontree,
                         ::testing::Values(TCasAttente{"Saisie", [](FixturePanneWeb&) {},
                                                       [](FixturePanneWeb& f) {
                                                           f.ecr = FixturePanneWeb::saisir(
                                                               {{QStringLiteral("60700000"), "3", "0"},
                                                                {QStringLiteral("C000001"), "0", "3"}});
                                                       }},
                                           TCasAttente{"Ouverture",
                                                       [](FixturePanneWeb& f) {
                                                           // An entry kept behind (its save refused from its
                                                           // first statement), the dossier closed: the next
                                                           // opening's catch-up sends it.
                                                           FixturePanneWeb::relais().ArreterALaRequete(1);
                                                           {
                                                               TInterceptionMessages messages;
                                                               f.ecr = FixturePanneWeb::saisir(
                                                                   {{QStringLiteral("60700000"), "4", "0"},
                                                                    {QStringLiteral("C000001"), "0", "4"}});
                                                           }
                                                           AttendreTachesMiroir();
                                                           FixturePanneWeb::relais().Redemarrer();
                                                           ASSERT_TRUE(BaseWebEnRetard());
                                                       },
                                                       [](FixturePanneWeb& f) { f.rouvrir(); }}),
                         [](const ::testing::TestParamInfo<TCasAttente>& i) {
                             return std::string(i.param.nom);
                         });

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
    const pid_t autre = autreProcessus();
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
    const TDeuxPostes postes = deuxPostes(
        [] {
            TInterceptionMessages messages;
            saisir({{QStringLiteral("60700000"), "7", "0"}, {QStringLiteral("C000001"), "0", "7"}});
            AttendreTachesMiroir();
            const int resultat = messages.Textes().isEmpty() && !HasFailure() ? 0 : 1;
            if (resultat != 0)
                fprintf(stderr, "autre poste : %s\n", qPrintable(messages.Textes().join(u'\n')));
            return resultat;
        },
        QStringLiteral("GET_LOCK"), 2,
        [&] {
            TInterceptionMessages messages;
            ecr = saisir(
                {{QStringLiteral("60700000"), "42.47", "0"}, {QStringLiteral("C000001"), "0", "42.47"}});
            AttendreTachesMiroir();
            EXPECT_EQ(messages.Textes(), QStringList());
        });
    EXPECT_TRUE(postes.retenue);
    ASSERT_TRUE(WIFEXITED(postes.statut));
    EXPECT_EQ(WEXITSTATUS(postes.statut), 0);
    // Both saves stand here.
    EXPECT_EQ(
        valeurLocale(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE CPT_CODE = \"60700000\"")),
        QString::number(lignesAvant + 2));
    verifierCopieANiveau();
}

// Two workstations on a new entry. This one's road of its second line has marked the entry and not
// written the line yet when the other one's catch-up levels the entry (from the dossier as it is
// then: without the line) and removes the mark; this one then writes the line and is killed at its
// first web statement. The line stands here with a mark of the entry: the next opening levels it.
TEST_F(ServeurEnPanne, UneLigneEcriteApresLaMiseANiveauDUnAutrePosteResteMarquee) {
    int pret[2], tour[2];
    ASSERT_EQ(pipe(pret), 0);
    ASSERT_EQ(pipe(tour), 0);
    const pid_t fils = autreProcessus();
    ASSERT_GE(fils, 0);
    if (fils == 0) {
        // This workstation, its web copy through a connection of its own; the second line waits for
        // the other one's catch-up after its road marked the entry, before its local write.
        close(pret[0]);
        close(tour[1]);
        TInterceptionMessages messages;
        try {
            AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                                kDelaiBaseWebInteractif - 1);
            TGenererEcriture m;
            m.SetAnalytique(false);
            m.InitEcriture(2025, 5, u'E', QStringLiteral("OD"), false, QString(), QString(), tesDefaut);
            m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros("6.5"),
                            test::euros("0"), QStringLiteral("60700000"));
            m.SetSurAvantValiderLIGNE_ECRITURE([&](TGenererEcriture&) {
                char c = 'p';
                if (write(pret[1], &c, 1) != 1 || read(tour[0], &c, 1) != 1)
                    _exit(2);
            });
            m._AjouterLigne(15, QString(), QString(), QStringLiteral("Ligne"), test::euros("0"),
                            test::euros("6.5"), QStringLiteral("C000001"));
        } catch (...) {
        }
        AttendreTachesMiroir();
        _exit(3);
    }
    close(pret[1]);
    close(tour[0]);
    char c = 0;
    const bool tenu = read(pret[0], &c, 1) == 1;
    close(pret[0]);
    bool gele = false;
    if (tenu) {
        // The other workstation (this process, its connection opened anew): its catch-up takes the
        // entry and removes its mark.
        AccesMoteur::PlafonnerDelaisServeur(*DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA.Moteur(),
                                            kDelaiBaseWebInteractif - 1);
        EXPECT_TRUE(BaseWebEnRetard());
        EXPECT_TRUE(RattraperBaseWeb()) << journal().toStdString();
        // This workstation writes the line and is killed at its first web statement.
        relais().GelerALaRequete(1, false);
        if (write(tour[1], &c, 1) == 1)
            for (int i = 0; i < 12000 && !(gele = relais().Gele()); ++i) {
                if (waitpid(fils, nullptr, WNOHANG) == fils)
                    break;
                QThread::msleep(10);
            }
    }
    close(tour[1]);
    kill(fils, SIGKILL);
    waitpid(fils, nullptr, 0);
    ASSERT_TRUE(tenu);
    EXPECT_TRUE(gele);
    relais().GelerALaRequete(0);
    relais().Redemarrer();

    rouvrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(valeurLocale(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE LE_LIB = \"Ligne\" AND "
                                          "LE_CRE_PIV = 6.5")),
              QStringLiteral("1"));
    verifierCopieANiveau();
}

// The server lost while the opening levels the web copy: the dossier is not opened, one box gives
// the dossier and the cause, and the next opening levels the web copy.
TEST_F(ServeurEnPanne, ServeurPerduPendantLaMiseANiveau) {
    ecr = ecritureEnRetard("5");
    ASSERT_FALSE(HasFailure());
    FermerDossierGeneral(aCompta);
    relais().ArreterALaRequete(QStringLiteral("INSERT INTO ECRITURE"));
    {
        const QStringList boites = ouvertureRefusee();
        ASSERT_EQ(boites.size(), 1) << boites.join(u'\n').toStdString();
        const QString boite = boites[0];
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
