// Firms for the dossier bases' tests: firm "1" with a small commons C_COMMUN.MDB holding DOSSIER
// rows (`creerCommuns`), or a generated firm whose commons are opened as the firm opening does
// (`ouvrirCabinetGenere`); the accounting and payroll roots; every setting and hook these units
// read restored afterwards.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_Cryptage.h"
#include "generateur/GenerateurCabinet.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/CommunsGeneres.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/Serveur.h"
#include "tests/support/ServiceWebTest.h"

#include <memory>

class FixtureDossiers : public FixtureCommuns {
protected:
    void SetUp() override {
        FixtureCommuns::SetUp();
        sauvegarde = {RepCommun, RepCompta, RepPaie, AdrSrvDonnees, AdrSrvDossiers};
        contexte = ContexteGestion();
        RepCommun = dossier.fichier(QStringLiteral("Commun"));
        RepCompta = dossier.fichier(QStringLiteral("Compta"));
        RepPaie = dossier.fichier(QStringLiteral("Paie"));
        for (const QString& r : {RepCommun, RepCompta, RepPaie})
            QDir().mkpath(r);
        AdrSrvDonnees.clear();
        AdrSrvDossiers.clear();
        ContexteGestion().EnregCabinet.CAB_CODE = QStringLiteral("1");
        ContexteGestion().EnregDossier = {};
        EnregistrerBasesDossier();
        // As the program's start-up does: the openings reach the commons and accounting modules,
        // and the servers' system account, through what the modules install.
        EnregistrerDataModuleBDDCommun();
        EnregistrerDataModuleBDDCompta();
    }
    void TearDown() override {
        LibererDataModuleBDDCompta();
        DataModuleBDDCommun().DatabaseC_COMMUN.Close();
        DefinirBaseDossierSurServeur({});
        DefinirNomSchemaBase({});
        ViderReglagesEnvironnement();
        ContexteGestion() = contexte;
        RepCommun = sauvegarde[0];
        RepCompta = sauvegarde[1];
        RepPaie = sauvegarde[2];
        AdrSrvDonnees = sauvegarde[3];
        AdrSrvDossiers = sauvegarde[4];
        FixtureCommuns::TearDown();
    }

    // The commons with one DOSSIER row per (code, stored password, DOS_APPLI), opened as DB_C_COMMUN.
    TJetStore creerCommuns(const std::vector<std::array<QString, 3>>& dossiers) {
        TJetStore c = test::creerBaseFamille(QStringLiteral("C_COMMUN"),
                                             RepCommun + QStringLiteral("/C_COMMUN.MDB"), repBase);
        c.executer(QStringLiteral("INSERT INTO VERSION (VER_NUM) VALUES (100)"));
        for (const auto& [code, mdp, applis] : dossiers)
            c.executer(
                QStringLiteral(
                    "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_MDP, DOS_APPLI, DOS_MIGRE, BQE_CODE) "
                    "VALUES ('1', ?, ?, ?, FALSE, 0)"),
                {code, mdp, applis});
        InitBDD(&DataModuleBDDCommun().DatabaseC_COMMUN, RepCommun + QStringLiteral("/C_COMMUN.MDB"), false);
        return c;
    }
    // The generated working data (entries, balance...) in the firm: off, since the tests on this
    // firm write every entry, account and balance row they count.
    bool donneesDeTravail = false;
    // A generated firm (dossiers 0001, 0002...) whose commons are connected from its environment
    // file and opened for ADMIN and the accounting.
    void ouvrirCabinetGenere(generateur::TOptionsCabinet options = {}) {
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        options.referencesParColonne = 0;
        options.documentsNonReferences = 0;
        options.anomalies = false;
        options.donneesDeTravail = donneesDeTravail;
        cabinet = generateur::GenererCabinet(options);
        test::ParametrerCabinetGenere(cabinet);
        test::OuvrirCommunsGeneres(cabinet, aCompta);
    }
    // The private MariaDB server as commons and dossiers server, with its account as system account.
    test::ServeurMariaDB serveurCommunsEtDossiers() {
        const test::ServeurMariaDB s = test::serveurMariaDB();
        AdrSrvDonnees = AdrSrvDossiers = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        AjouterParametre(QStringLiteral("/UTIL_SQL=") + s.utilisateur);
        AjouterParametre(QStringLiteral("/MDPC_SQL=") + s.motDePasse);
        return s;
    }
    // The loopback data service on the base file given, as the dossiers' and commons' address, with
    // the system account it is reached with; its folder of dossier files `serveur`, holding an
    // empty folder for dossier 0001.
    std::unique_ptr<test::ServiceWebTest> serviceWebDossiers(const QString& base, const QString& serveur) {
        auto service = std::make_unique<test::ServiceWebTest>(base);
        QDir().mkpath(serveur + QStringLiteral("/10001"));
        service->definirDossierServeur(serveur);
        service->repondreCatalogue(true);
        AdrSrvDonnees = AdrSrvDossiers = service->url();
        AjouterParametre(QStringLiteral("/UTIL_SQL=systeme"));
        AjouterParametre(QStringLiteral("/MDPC_SQL=essai"));
        return service;
    }
    static QString brouille(const QString& mdp) { return CrypterMotDePasse(mdp, CleMotDePasse()); }

    QStringList sauvegarde;
    TContexteGestion contexte;
    test::GardeCrochets<TCrochetsBasesDossier> crochets{CrochetsBasesDossier()};
    generateur::TCabinetGenere cabinet;
};
