// An upgrade on the private MariaDB server (skipped without one): the firm's base folder
// (/REPBASE=) and the error log in a temporary folder, `serveur` as "host:port", and `base`, a
// component on the test's schema made by `creerBase` and opened by `ouvrirBase` once the schema
// holds what the test needs. Afterwards: the upgrade's opening hook back to the default, the log
// closed, the servers' addresses put back and the schema dropped. Header only: the tests that
// upgrade link the environment themselves.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"

#include <QtCore/QDir>
#include <QtCore/QString>
#include <gtest/gtest.h>
#include <utility>

namespace test {

class FixtureMiseAJourServeur : public ::testing::Test {
protected:
    // `journal`: the error log's file name in the temporary folder.
    FixtureMiseAJourServeur(QString schema, QString journal)
        : schema_(std::move(schema)), journal_(std::move(journal)) {}

    // A subclass goes on only when neither skipped nor failed here.
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        const ServeurMariaDB s = serveurMariaDB();
        serveur = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        repBase = dossier.fichier(QStringLiteral("Base"));
        QDir().mkpath(repBase);
        ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), journal_, true));
    }
    void TearDown() override {
        DefinirOuvertureBaseMiseAJour({});
        FermerFichierErreurs();
        if (!base.Moteur() || !serveurMariaDB().disponible())
            return;
        AdrSrvDonnees = adrDonnees;
        AdrSrvDossiers = adrDossiers;
        base.Close();
        base.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema_);
    }

    // `base` as DB_TEST on the schema, under the server's account; its engine, for the statements
    // that prepare the schema.
    TZuvDAL& creerBase() {
        const ServeurMariaDB s = serveurMariaDB();
        base.Name = QStringLiteral("DB_TEST");
        base.SetDatabaseName(QStringLiteral("DB_TEST"));
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), serveur, s.motDePasse,
                         schema_ + QStringLiteral(".MDB"), QString(), s.utilisateur);
        return *base.Moteur();
    }
    // `base` opened; the servers' addresses as they are now come back afterwards.
    void ouvrirBase() {
        base.Open();
        adrDonnees = AdrSrvDonnees;
        adrDossiers = AdrSrvDossiers;
    }

    DossierTemporaire dossier;
    QString serveur, repBase;
    TZuvDataBase base;

private:
    QString schema_, journal_, adrDonnees, adrDossiers;
};

} // namespace test
