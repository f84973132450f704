// A generated firm whose commons and the firm's payroll commons share one schema of the private
// MariaDB server (C_PAIE then runs on the commons' MySQL engine and connection), the reference
// commons staying a Jet file. The schema is dropped afterwards.
#pragma once
#include "FixturePaie.h"

#include "data/U_AccesMoteur.h"
#include "generateur/StructuresCabinet.h"
#include "tests/environment/ouverture/dossiers/SchemaMySQL.h"
#include "tests/support/DoubleYavClient.h"

#include <optional>

class FixturePaieServeur : public FixturePaie {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        FixturePaie::SetUp();
        const test::ServeurMariaDB s = serveurCommunsEtDossiers();
        schema = QStringLiteral("prod_commun_paie%1").arg(QCoreApplication::applicationPid());
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), AdrSrvDonnees, s.motDePasse,
                          QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
    }
    void TearDown() override {
        if (!test::serveurMariaDB().disponible())
            return;
        LibererDataModuleBDDPaie();
        installation.reset();
        DataModuleBDDCommun().DatabaseC_COMMUN.Close();
        admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
        FixturePaie::TearDown();
    }

    // The firm generated with the vintages and the shared schema created (commons at version 100).
    void preparerCommunsSurServeur(const QList<int>& millesimes) {
        generateur::TOptionsCabinet options;
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        options.nbDossiers = 1;
        options.millesimesPaie = millesimes;
        cabinet = generateur::GenererCabinet(options);
        RepCommun = cabinet.repCommun;
        ModifierParametre(QStringLiteral("/REPBASE="), cabinet.repBase, QStringLiteral("="));
        const QString communs = schema;
        DefinirNomSchemaBase(
            [communs](TZuvDAL& m, const QString& nom, const QString& cab, const QString& dos) {
                const QString s = NomSchemaBase(m, nom, cab, dos);
                return s == u"prod_commun" ? communs : s;
            });
        // One schema holds the commons and the firm's payroll commons (whose version table is the commons').
        auto tables = generateur::FamilleBase(QStringLiteral("C_COMMUN")).tables;
        for (const auto& t : generateur::FamilleBase(QStringLiteral("C_PAIE")).tables)
            if (qstrcmp(t.nom, "VERSION") != 0)
                tables.push_back(t);
        test::creerSchemaMySQL(serveur(), schema, tables);
        executer(QStringLiteral("INSERT INTO %1.VERSION VALUES (100)"));
    }
    // The commons on the server, then the payroll commons.
    void ouvrirCommunsSurServeur() {
        AppliEnCours = aCompta | aPaie;
        TDataModuleBDDCommun& m = DataModuleBDDCommun();
        InitBDD(&m.DatabaseC_COMMUN, RepCommun + QStringLiteral("/C_COMMUN.MDB"), false);
        ASSERT_TRUE(EstBaseSQL(m.DatabaseC_COMMUN));
        installation.emplace(std::make_shared<test::DoubleYavClient>());
        TAttente attente;
        DataModuleBDDPaie().OuvrirCommun(&attente);
    }
    TZuvDAL& serveur() { return *admin.Moteur(); }
    // A statement on the server; "%1" stands for the schema.
    void executer(const QString& sql) { AccesMoteur::Executer(serveur(), sql.arg(schema)); }

    QString schema;
    TZuvDataBase admin;
    std::optional<test::InstallationYavClient> installation;
};
