// The program's start-up registers the coded upgrade steps: the firm's commons, opened with their
// version check, run a script naming catalogue steps through the real engine. It also installs the
// accounting and payroll libraries' hooks into the management layer.
#include "accounting/accounts/U_EditCompteRegles.h"
#include "environment/U_BasesDossier.h"
#include "environment/U_ContexteGestion.h"
#include "environment/U_OuvrirCabinet.h"
#include "environment/U_UtilsGestion.h"
#include "foundation/U_Executer.h"
#include "foundation/U_JournalErreurs.h"
#include "foundation/U_LigneCommande.h"
#include "foundation/U_Test.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Macros.h"
#include "tests/support/generateur/GenerateurCabinet.h"
#include "verification/U_ProgrammeOmbrisel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <gtest/gtest.h>

TEST(Demarrage, EtapesDeMiseAJourEnregistrees) {
    EXPECT_FALSE(ClassesExecuter().Existe(QStringLiteral("TTransfertRubrique")));
    EXPECT_FALSE(CrochetsGestion().DateRevision);

    test::DossierTemporaire dossier;
    generateur::TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.nbDossiers = 1;
    options.referencesParColonne = 0;
    options.documentsNonReferences = 0;
    options.anomalies = false;
    const generateur::TCabinetGenere cabinet = generateur::GenererCabinet(options);
    const QString commun = cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB");
    int version = 0;
    {
        TJetStore s(commun);
        const TJetResultat r = s.requete(QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION"));
        version = r.lignes.value(0).value(0).toInt();
    }
    auto ecrire = [](const QString& chemin, const QString& texte) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(UnicodeVersAnsi(texte));
    };
    ecrire(cabinet.repBase + QStringLiteral("/donnees.ver"), QString());
    ecrire(cabinet.repBase + QStringLiteral("/DB_C_COMMUN.ver"),
           QStringLiteral("C_COMMUN=%1\r\n#%1\r\nEXE=TTransfertRubrique\r\nEXE=TMajCollaborateur\r\n").arg(version + 1));

    // The payroll library's hooks are installed by the start-up alone.
    CrochetsBasesDossier() = {};
    CrochetsOuvertureCommuns().OuvrirCommunsPaie = {};
    CrochetsGestion().TitrePaie = {};

    // A wrong password ends the program once the commons are open and up to date.
    TInterceptionMessages messages(mrOk);
    test::GardeFouFenetres gardeFou;
    ExecuterProgrammeOmbrisel({QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration,
                               QStringLiteral("/CABINET=") + cabinet.codeCabinet, QStringLiteral("/UTIL=ADMIN"),
                               QStringLiteral("/MDPC=faux")});
    EXPECT_FALSE(gardeFou.Declenche());

    EXPECT_TRUE(ClassesExecuter().Existe(QStringLiteral("TTransfertRubrique")));
    // The themed caption reads the review date through the accounting library.
    ASSERT_TRUE(CrochetsGestion().DateRevision);
    auto* const* routine = CrochetsGestion().DateRevision.target<double (*)()>();
    ASSERT_NE(routine, nullptr);
    EXPECT_EQ(*routine, &ObtenirDateRevision);
    const TCrochetsBasesDossier& paie = CrochetsBasesDossier();
    EXPECT_TRUE(paie.OuvrirDossierPaie && paie.FermerDossierPaie && paie.MillesimePaie);
    EXPECT_TRUE(CrochetsOuvertureCommuns().OuvrirCommunsPaie);
    EXPECT_TRUE(CrochetsGestion().TitrePaie);
    {
        TJetStore s(commun);
        EXPECT_EQ(s.requete(QStringLiteral("SELECT MAX(VER_NUM) FROM VERSION")).lignes.value(0).value(0).toInt(), version + 1);
    }
    // The program's error log, in the private temporary folder (closed by the program's end).
    const QString prive = RepertoireTemporairePrive();
    QString journal;
    for (const QString& nom : EntreesSelonMasque(prive, QStringLiteral("erreurs_*.rpt"), false))
        journal += AnsiVersUnicode(test::lireFichier(JoindreChemin(prive, nom)));
    EXPECT_FALSE(journal.contains(QStringLiteral("\"TTransfertRubrique\""))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("TraitementCmdExec : Classe non trouvée \"TMajCollaborateur\"")))
        << journal.toStdString();

    ViderReglagesEnvironnement();
    ContexteGestion() = {};
    AppliEnCours = 0;
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    AnnulerFinApplication();
}
