// Named locks stored as rows of SEMAPHORE in the dossier's accounting base.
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
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>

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

// A lock another workstation holds: every attempt fails after its delay, one log line each.
TEST_F(Semaphores, DejaPrisAilleurs) {
    TJetStore(chemin).executer(
        QStringLiteral("INSERT INTO SEMAPHORE (SE_CODE, SE_VAL) VALUES ('BALANCE', 'AUTRE')"));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(sem.ActiverSemaphore(QStringLiteral("BALANCE"), QStringLiteral("ADM"), 3, 20));
    EXPECT_GE(t.elapsed(), 60);
    EXPECT_EQ(journal().count(QStringLiteral("le semaphore \"BALANCE\" existe déjà !")), 3);
    EXPECT_FALSE(sem.ActiverSemaphore(QStringLiteral("BALANCE"), QStringLiteral("ADM"), 0, 0));
    EXPECT_THROW(sem.ActiverSemaphore(QStringLiteral("BALANCE"), QStringLiteral("ADM"), 1, -1), ERangeError);
    EXPECT_EQ(lignes(), QStringList{QStringLiteral("BALANCE=AUTRE")});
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

// After a crash only this workstation's locks of the collaborator go.
TEST_F(Semaphores, SuppressionCollaborateur) {
    ASSERT_TRUE(sem.ActiverSemaphore(QStringLiteral("A"), QStringLiteral("ADM"), 1, 0));
    ASSERT_TRUE(sem.ActiverSemaphore(QStringLiteral("B"), QStringLiteral("AUTRE"), 1, 0));
    TJetStore(chemin).executer(QStringLiteral("INSERT INTO SEMAPHORE (SE_CODE, SE_VAL) VALUES ('C', 'ADM')"));
    sem.SupprimerSemaphoreCollaborateur();
    EXPECT_EQ(lignes(), QStringList({QStringLiteral("B=AUTRE"), QStringLiteral("C=ADM")}));
    sem.DesactiverSemaphore(QStringLiteral("B"), QStringLiteral("AUTRE"));
}

} // namespace
