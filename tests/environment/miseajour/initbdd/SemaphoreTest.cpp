// Named locks of a dossier's accounting base in Jet files: a lock of the system on a file beside
// the base, which dies with its holder, and the row of SEMAPHORE that names the holder.
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_Semaphore.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/CodePages.h"
#include "platform/Verrous.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Semaphores : public ::testing::Test {
protected:
    void SetUp() override {
        EnregistrerCoucheDonnees();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        ModifierParametre(QStringLiteral("/REPBASE="), dossier.fichier(QStringLiteral("Base")),
                          QStringLiteral("="));
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("sem.rpt"), true));
        chemin = dossier.fichier(QStringLiteral("AB 0001/D_COMPTA.MDB"));
        test::creerBaseFamille(QStringLiteral("D_COMPTA"), chemin).fermer();
        base.SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
        InitBDD(&base, chemin, false);
        ContexteGestion().Collaborateur = QStringLiteral("ADM");
    }
    void TearDown() override {
        FermerFichierErreurs();
        ContexteGestion().Collaborateur.clear();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    }
    QStringList lignes() {
        TJetStore s(chemin);
        QStringList r;
        for (const QVariantList& l :
             s.requete(QStringLiteral("SELECT SE_CODE, SE_VAL FROM SEMAPHORE ORDER BY SE_CODE")).lignes)
            r.append(l.at(0).toString() + u'=' + l.at(1).toString());
        return r;
    }
    QString journal() { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    // Another workstation (a process of its own, on its own connection to the base) takes the lock
    // Nom for Valeur and holds it until it is killed.
    pid_t autreDetenteur(const QString& Nom, const QString& Valeur) {
        int pret[2];
        if (pipe(pret) != 0)
            return -1;
        base.Close();
        const pid_t fils = fork();
        if (fils == 0) {
            char c = 0;
            try {
                base.Open();
                c = sem.ActiverSemaphore(Nom, Valeur, 1, 0) ? 'o' : 'n';
            } catch (...) {
            }
            (void)!write(pret[1], &c, 1);
            for (;;)
                pause();
        }
        char c = 0;
        const bool pris = fils > 0 && read(pret[0], &c, 1) == 1 && c == 'o';
        close(pret[0]);
        close(pret[1]);
        base.Open();
        if (!pris && fils > 0) {
            kill(fils, SIGKILL);
            waitpid(fils, nullptr, 0);
            return -1;
        }
        return fils;
    }
    static void tuer(pid_t Fils) {
        kill(Fils, SIGKILL);
        waitpid(Fils, nullptr, 0);
    }

    test::DossierTemporaire dossier;
    QString chemin;
    TZuvDataBase base;
    TSemaphore& sem = TSemaphore::Create();
};

TEST_F(Semaphores, PrendreChangerLireLiberer) {
    EXPECT_EQ(&TSemaphore::Create(), &sem);
    const QString nom = QStringLiteral("BAL'ANCE");
    EXPECT_EQ(sem.ValeurSemaphore(nom), QString());
    EXPECT_TRUE(sem.ActiverSemaphore(nom, QStringLiteral("ADM"), 1, 0));
    EXPECT_EQ(lignes(), QStringList{QStringLiteral("BAL'ANCE=ADM")});
    sem.ModifierSemaphore(nom, QStringLiteral("L'UN"));
    EXPECT_EQ(sem.ValeurSemaphore(nom), QStringLiteral("L'UN"));
    // Another holder's value leaves the row.
    sem.DesactiverSemaphore(nom, QStringLiteral("ADM"));
    EXPECT_EQ(sem.ValeurSemaphore(nom), QStringLiteral("L'UN"));
    sem.DesactiverSemaphore(nom, QStringLiteral("L'UN"));
    EXPECT_TRUE(lignes().isEmpty());
}

// A lock another workstation holds: every attempt fails after its delay, one log line each, and
// its row names the holder. Once that workstation is killed (the lock never given back), the lock
// is free at once: its row names nobody, and the next taker replaces it.
TEST_F(Semaphores, DejaPrisAilleursPuisMortDuDetenteur) {
    const pid_t autre = autreDetenteur(QStringLiteral("BALANCE"), QStringLiteral("AUTRE"));
    ASSERT_GT(autre, 0);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(sem.ActiverSemaphore(QStringLiteral("BALANCE"), QStringLiteral("ADM"), 3, 20));
    EXPECT_GE(t.elapsed(), 60);
    EXPECT_EQ(journal().count(QStringLiteral("le semaphore \"BALANCE\" existe déjà !")), 3);
    EXPECT_FALSE(sem.ActiverSemaphore(QStringLiteral("BALANCE"), QStringLiteral("ADM"), 0, 0));
    EXPECT_THROW(sem.ActiverSemaphore(QStringLiteral("BALANCE"), QStringLiteral("ADM"), 1, -1), ERangeError);
    EXPECT_EQ(lignes(), QStringList{QStringLiteral("BALANCE=AUTRE")});
    EXPECT_EQ(sem.ValeurSemaphore(QStringLiteral("BALANCE")), QStringLiteral("AUTRE"));
    tuer(autre);
    EXPECT_EQ(sem.ValeurSemaphore(QStringLiteral("BALANCE")), QString());
    EXPECT_TRUE(sem.ActiverSemaphore(QStringLiteral("BALANCE"), QStringLiteral("ADM"), 1, 0));
    EXPECT_EQ(lignes(), QStringList{QStringLiteral("BALANCE=ADM")});
    sem.DesactiverSemaphore(QStringLiteral("BALANCE"), QStringLiteral("ADM"));
    EXPECT_TRUE(lignes().isEmpty());
}

// A lock held inside a transaction of the base writes no row; the thread that holds a lock takes
// it again at once, and gives it back as often.
TEST_F(Semaphores, RepriseEtTransaction) {
    {
        TBlocTransactionnel bloc(base);
        EXPECT_TRUE(sem.Prendre(QStringLiteral("T"), QStringLiteral("ADM"), 0, true));
        EXPECT_TRUE(sem.Prendre(QStringLiteral("T"), QStringLiteral("ADM"), 0, true));
        EXPECT_TRUE(lignes().isEmpty());
        sem.Rendre(QStringLiteral("T"));
        bloc.Valider();
    }
    EXPECT_TRUE(FichierEnUtilisation(QFileInfo(chemin).path() + QStringLiteral("/D_COMPTA.T.sem")));
    sem.Rendre(QStringLiteral("T"));
    EXPECT_FALSE(FichierEnUtilisation(QFileInfo(chemin).path() + QStringLiteral("/D_COMPTA.T.sem")));
}

// Workstations waiting for a lock file take it in their turn: the holder that gives it back and
// asks for it again at once does not pass the workstation that was already waiting, which gets it;
// the holder gets it back once that one gave it back.
TEST_F(Semaphores, LesPostesEnAttentePassentALeurTour) {
    const QString nom = QStringLiteral("TOUR");
    ASSERT_TRUE(sem.Prendre(nom, QStringLiteral("ADM"), 0, false));
    int pris[2], fin[2];
    ASSERT_EQ(pipe(pris), 0);
    ASSERT_EQ(pipe(fin), 0);
    base.Close();
    const pid_t fils = fork();
    if (fils == 0) {
        char c = 'n';
        try {
            base.Open();
            if (sem.Prendre(nom, QStringLiteral("AUTRE"), 20000, false))
                c = 'o';
        } catch (...) {
        }
        (void)!write(pris[1], &c, 1);
        (void)!read(fin[0], &c, 1); // held until this one says
        sem.Rendre(nom);
        _exit(0);
    }
    base.Open();
    ASSERT_GT(fils, 0);
    const auto finir = qScopeGuard([&] {
        (void)!write(fin[1], "x", 1);
        waitpid(fils, nullptr, 0);
        for (int fd : {pris[0], pris[1], fin[0], fin[1]})
            close(fd);
    });
    // The other one waits in the queue beside the lock file.
    const QString attente = QFileInfo(chemin).path() + QStringLiteral("/D_COMPTA.TOUR.sem.attente");
    QElapsedTimer t;
    t.start();
    while (!FichierEnUtilisation(attente) && t.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_TRUE(FichierEnUtilisation(attente)) << "the other workstation never queued";
    sem.Rendre(nom);
    EXPECT_FALSE(sem.Prendre(nom, QStringLiteral("ADM"), 0, false));
    char c = 0;
    ASSERT_EQ(read(pris[0], &c, 1), 1);
    EXPECT_EQ(c, 'o');
    (void)!write(fin[1], "x", 1);
    EXPECT_TRUE(sem.Prendre(nom, QStringLiteral("ADM"), 10000, false));
    sem.Rendre(nom);
}

// Another failure than an existing row is logged as it is.
TEST_F(Semaphores, AutreErreurJournalisee) {
    base.Close();
    TJetStore(chemin).executer(QStringLiteral("DROP TABLE SEMAPHORE"));
    EXPECT_FALSE(sem.ActiverSemaphore(QStringLiteral("BALANCE"), QStringLiteral("ADM"), 1, 0));
    EXPECT_FALSE(journal().contains(QStringLiteral("existe déjà")));
    EXPECT_TRUE(journal().contains(QStringLiteral("SEMAPHORE"), Qt::CaseInsensitive))
        << journal().toStdString();
}

// At an opening, the collaborator's rows whose holder died go, from whatever workstation; those of
// a live holder stay, this workstation's and another's.
TEST_F(Semaphores, SuppressionCollaborateur) {
    const pid_t autre = autreDetenteur(QStringLiteral("B"), QStringLiteral("ADM"));
    ASSERT_GT(autre, 0);
    ASSERT_TRUE(sem.ActiverSemaphore(QStringLiteral("A"), QStringLiteral("ADM"), 1, 0));
    TJetStore(chemin).executer(QStringLiteral("INSERT INTO SEMAPHORE (SE_CODE, SE_VAL) VALUES ('C', 'ADM')"));
    TJetStore(chemin).executer(
        QStringLiteral("INSERT INTO SEMAPHORE (SE_CODE, SE_VAL) VALUES ('D', 'AUTRE')"));
    sem.SupprimerSemaphoreCollaborateur();
    EXPECT_EQ(lignes(),
              QStringList({QStringLiteral("A=ADM"), QStringLiteral("B=ADM"), QStringLiteral("D=AUTRE")}));
    sem.DesactiverSemaphore(QStringLiteral("A"), QStringLiteral("ADM"));
    tuer(autre);
    sem.SupprimerSemaphoreCollaborateur();
    EXPECT_EQ(lignes(), QStringList{QStringLiteral("D=AUTRE")});
}

} // namespace
