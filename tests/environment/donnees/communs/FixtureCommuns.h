// A firm for the common data module's tests: the Base folder with its model "TEMP.MDB", a private
// temporary folder, the error log, and the settings the module reads restored afterwards.
#pragma once
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <gtest/gtest.h>

// Gives a test its own firm on disk: a Base folder with the model, a private temporary folder, an
// error log and a command line reduced to the program path. SetUp keeps the globals it replaces in
// members and TearDown puts them back, so a derived fixture has to call both. `baseTemp` builds
// its paths from the current RepTemporaire and is meaningful between the two.
class FixtureCommuns : public ::testing::Test {
protected:
    void SetUp() override {
        EnregistrerCoucheDonnees();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        repBase = dossier.fichier(QStringLiteral("Base"));
        QDir().mkpath(repBase);
        test::creerBaseFamille(QStringLiteral("TEMP"), repBase + QStringLiteral("/TEMP.MDB"), repBase);
        ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("communs.rpt"), true));
        repTemporaire = RepTemporaire;
        serveur = YavClientSQLServeur;
        base = YavClientSqlBase;
        RepTemporaire = dossier.fichier(QStringLiteral("tmp"));
        QDir().mkpath(RepTemporaire);
        AnnulerFinApplication();
    }
    void TearDown() override {
        // The module goes first, while the log is still open and RepTemporaire still names the
        // private folder.
        LibererDataModuleBDDCommun();
        FermerFichierErreurs();
        RepTemporaire = repTemporaire;
        YavClientSQLServeur = serveur;
        YavClientSqlBase = base;
        // The collaborator and the current application are reset to empty and 0, not restored from
        // a saved value.
        ContexteGestion().Collaborateur.clear();
        AppliEnCours = 0;
        // Collecting the bare program path again drops the parameters the test added.
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        AnnulerFinApplication();
    }
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    // The temporary base of this run's user with that number.
    static QString baseTemp(int n) { return CheminBaseTemp(RepTemporaire, NomUtilisateurWindows(), n); }

public:
    // Lets code outside the class, such as the lambdas of a parameter table, reach the protected
    // `baseTemp`.
    static QString baseTempPublic(int n) { return baseTemp(n); }
    test::DossierTemporaire dossier;
    QString repBase, repTemporaire, serveur, base;
};
