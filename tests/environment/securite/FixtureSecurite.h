// A generated firm "A" whose commons are connected for the security checks: collaborators ADMIN
// ("adm", profile ADMI, administrator form), ALICE ("Secret", COMP), BOB ("MotDePasse", RIEN) and
// CAROL (no password, COMP); dossiers 0001 (password "abc", its accounting base carrying the Jet
// password), 0002 and 0003. The password box answers from a queue; the passwords given during a
// test are forgotten afterwards.
#pragma once
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/securite/F_SaisieMotDePasse.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_Cryptage.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/GardeCrochets.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QQueue>
#include <gtest/gtest.h>

// Gives each test its own disposable firm and surrounds it with the process-wide state the
// security code reads. SetUp builds in a fixed order: command line and error file, the copied
// firm, the parameter naming its configuration, the commons, and last the scripted password box.
// Tests then change the commons through separate SQL statements and read back what the application
// stored. Command line, management context and password box are shared by the whole program, so
// TearDown puts them back; a derived fixture runs this SetUp before its own and this TearDown
// after its own.
class FixtureSecurite : public ::testing::Test {
protected:
    void SetUp() override {
        EnregistrerCoucheDonnees();
        // Only the program path is passed, so the test runner's own arguments stay out of the
        // application's command line.
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("securite.rpt"), true));
        // Copied before the test can touch the context; TearDown assigns this copy back.
        contexte = ContexteGestion();
        cabinet = copierModele(dossier.fichier(QStringLiteral("cabinet")));
        AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration);
        DataModuleBDDCommun().InitialiserCommun();
        ASSERT_TRUE(DataModuleBDDCommun().DatabaseC_COMMUN.Connected());
        // The function captures this fixture, so the former box must be restored before the
        // fixture is destroyed.
        precedente =
            DefinirSaisieMotDePasse([this](const QString& titre, const QString& invite, QString& reponse) {
                titres << titre;
                invites << invite;
                // Title and prompt are recorded before this check, so a cancelled prompt counts
                // too: with no answer queued, titres still grows by one.
                if (reponses.isEmpty())
                    return false;
                reponse = reponses.dequeue();
                // Null and empty differ here: QString() cancels, while an empty non-null text is a
                // typed answer.
                return !reponse.isNull();
            });
    }
    void TearDown() override {
        DefinirSaisieMotDePasse(precedente);
        OublierMotsDePasseDossiers();
        OublierMotsDePasseVerifies();
        LibererDataModuleBDDCommun();
        ViderReglagesEnvironnement();
        ContexteGestion() = contexte;
        FermerFichierErreurs();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        AnnulerFinApplication();
    }

    // The firm is generated once per test program; each test works on its own copy, whose
    // environment file names the copy's folders.
    static generateur::TCabinetGenere copierModele(const QString& racine) {
        struct Modele {
            test::DossierTemporaire dossier;
            generateur::TCabinetGenere cabinet;
        };
        // Built at the first call and kept until the program ends, so the model's folder is still
        // there for every later copy.
        static const Modele modele = [] {
            Modele m;
            generateur::TOptionsCabinet o;
            o.racine = m.dossier.fichier(QStringLiteral("cabinet"));
            o.codeCabinet = QStringLiteral("A");
            o.collaborateurs = {
                {QStringLiteral("ADMIN"), QStringLiteral("adm"), QStringLiteral("ADMI"),
                 QStringLiteral("Administrateur")},
                {QStringLiteral("ALICE"), QStringLiteral("Secret"), QStringLiteral("COMP"),
                 QStringLiteral("Alice")},
                {QStringLiteral("BOB"), QStringLiteral("MotDePasse"), QStringLiteral("RIEN"),
                 QStringLiteral("Bob")},
                {QStringLiteral("CAROL"), QString(), QStringLiteral("COMP"), QStringLiteral("Carol")}};
            o.nbDossiers = 3;
            o.referencesParColonne = 0;
            o.documentsNonReferences = 0;
            o.anomalies = false;
            o.motsDePasseDossiers.insert(QStringLiteral("0001"), QStringLiteral("abc"));
            m.cabinet = generateur::GenererCabinet(o);
            return m;
        }();
        // Paths are moved by swapping the root: with source "/t/m/cabinet" and cible
        // "/t/n/cabinet", "/t/m/cabinet/x/y.MDB" keeps "/x/y.MDB" and becomes
        // "/t/n/cabinet/x/y.MDB". This requires each path to start with source.
        const QString source = modele.cabinet.racine, cible = QDir(racine).absolutePath();
        QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString fichier = it.next();
            const QString copie = cible + fichier.mid(source.size());
            // QFile::copy creates no folder and refuses an existing target, so racine must not
            // already hold these files.
            QDir().mkpath(QFileInfo(copie).path());
            if (!QFile::copy(fichier, copie))
                throw std::runtime_error("copie du cabinet impossible");
        }
        const auto deplacer = [&](const QString& chemin) -> QString {
            return cible + chemin.mid(source.size());
        };
        generateur::TCabinetGenere c = modele.cabinet;
        c.racine = cible;
        for (QString* chemin :
             {&c.fichierConfiguration, &c.repBase, &c.repCommun, &c.repCompta, &c.repTemporaire})
            *chemin = deplacer(*chemin);
        for (QString& chemin : c.repertoiresDossiers)
            chemin = deplacer(chemin);
        // The iterator returns files only, so an empty folder would not have been copied.
        QDir().mkpath(c.repTemporaire);
        QFile cfg(c.fichierConfiguration);
        if (!cfg.open(QIODevice::ReadWrite))
            throw std::runtime_error("configuration du cabinet illisible");
        // Replaced as bytes in the local encoding, leaving the rest of the file untouched. The
        // text is read in full before the file is emptied; without emptying, a shorter path would
        // leave old bytes at the end.
        const QByteArray texte = cfg.readAll().replace(source.toLocal8Bit(), cible.toLocal8Bit());
        cfg.resize(0);
        cfg.write(texte);
        return c;
    }

    QString fichierCommun() const { return cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB"); }
    // A statement on the commons file itself (test data, checks).
    void executer(const QString& sql, const QVariantList& parametres = {}) const {
        TJetStore(fichierCommun()).executer(sql, parametres);
    }
    QString valeur(const QString& sql, const QVariantList& parametres = {}) const {
        // The marker separates "no row" from a Null column, which reads as an empty text.
        const TJetResultat r = TJetStore(fichierCommun()).requete(sql, parametres);
        return r.lignes.isEmpty() ? QStringLiteral("<aucune ligne>") : r.lignes.first().first().toString();
    }
    static QString brouille(const QString& clair, bool admin = false) {
        return CrypterMotDePasse(clair, CleMotDePasse(), admin);
    }

    test::DossierTemporaire dossier;
    generateur::TCabinetGenere cabinet;
    TContexteGestion contexte;
    // Answers of the password box in order (a null text: Cancel; none left: Cancel), and what it was asked.
    QQueue<QString> reponses;
    QStringList titres, invites;
    TSaisieMotDePasse precedente;
    test::GardeCrochets<TCrochetsSecurite> crochetsSecurite{CrochetsSecurite(), test::vides};
};
