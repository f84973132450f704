// The GED client against the stand-in GED program (tests/ged/programmes/FauxGed.cpp), installed
// as "ZIRER.EXE" and "ZIRer_Lanceur.exe" in a folder holding a blank, named by the client ini
// ("REPEXE" of "DOVIVADUZIR") of $XDG_DATA_HOME. The temporary folder also holds a blank.
// Collaborator ALICE (password "Secret" known in its scrambled form only), firm A, dossier 0001
// (its DOSSIER row in the commons, for the dossier sheet the requests send).
// Answer files put in reponses/ are copied by the stand-in into the answer folder; error windows
// are recorded and closed as soon as they show.
#pragma once
#include "data/U_EnregistrementDonnees.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fenetres/F_Erreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_Cryptage.h"
#include "ged/U_UtilsGed.h"
#include "platform/CodePages.h"
#include "tests/ged/echanges/FauxProgrammes.h"
#include "tests/ged/support/FenetresErreurs.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/VariableEnvironnement.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <gtest/gtest.h>

class FixtureGed : public ::testing::Test {
protected:
    void SetUp() override {
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        bin = dossier.fichier(QStringLiteral("programmes GED"));
        QDir().mkpath(bin);
        for (const char* nom : {"ZIRER.EXE", "ZIRer_Lanceur.exe"}) {
            const QString cible = bin + u'/' + QLatin1String(nom);
            ASSERT_TRUE(QFile::copy(QStringLiteral(FAUX_GED), cible));
            QFile::setPermissions(cible,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        temp = dossier.fichier(QStringLiteral("temp dossier"));
        QDir().mkpath(temp);
        reponses = dossier.fichier(QStringLiteral("reponses"));
        QDir().mkpath(reponses);
        ecrireIni("[DOVIVADUZIR]\r\nREPEXE=" + bin.toUtf8() + "\r\n");
        sortie = dossier.fichier(QStringLiteral("sortie"));
        qputenv("FAUX_SORTIE", QFile::encodeName(sortie));
        qputenv("FAUX_REPONSES", QFile::encodeName(reponses));
        qunsetenv("FAUX_BARRIERE");
        U_UtilsGed::OublierCachesGed();
        ouvrirCommuns();
        RepTemporaire = temp;
        YavClientSQLServeur = QStringLiteral("srv-yav:3306");
        YavClientSqlBase = QStringLiteral("yav");
        contexte = ContexteGestion();
        ContexteGestion().Collaborateur = QStringLiteral("ALICE");
        ContexteGestion().EnregCabinet.CAB_CODE = QStringLiteral("A");
        ContexteGestion().EnregDossier.DOS_CODE = QStringLiteral("0001");
        ContexteGestion().EnregDossier.DOS_RS = QStringLiteral("Dossier un");
        // The client-access password is the way to give the collaborator's password without the
        // commons; the client access itself stays off for the GED.
        DataModuleBDDCommun().ModeAccesClient = true;
        DataModuleBDDCommun().MDPAccesClient =
            CrypterMotDePasse(QStringLiteral("Secret"), CleMotDePasse(), false);
        CrochetsYavClient().ModeAccesClient = [] { return false; };
    }
    void TearDown() override {
        LibererDataModuleBDDCompta();
        LibererDataModuleBDDCommun();
        ContexteGestion() = contexte;
        ViderReglagesEnvironnement();
        U_UtilsGed::OublierCachesGed();
        for (const char* v : {"FAUX_SORTIE", "FAUX_REPONSES", "FAUX_BARRIERE"})
            qunsetenv(v);
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    }

    // The commons' DOSSIER table with the row of dossier 0001 of firm A, which the dossier sheet
    // of the requests describes.
    void ouvrirCommuns() {
        EnregistrerCoucheDonnees();
        const QString base = dossier.fichier(QStringLiteral("Base"));
        QDir().mkpath(base);
        ModifierParametre(QStringLiteral("/REPBASE="), base, QStringLiteral("="));
        const QString commun = dossier.fichier(QStringLiteral("Commun/C_COMMUN.MDB"));
        test::creerBaseFamille(QStringLiteral("C_COMMUN"), commun, base)
            .executer(
                QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_APPLI, BQE_CODE) VALUES "
                               "('A', '0001', 'Dossier un', 'C', 0)"));
        InitBDD(&DataModuleBDDCommun().DatabaseC_COMMUN, commun, false);
    }
    void ecrireIni(const QByteArray& contenu) const {
        dossier.ecrire(QStringLiteral("data/DareduDarera/NYLVESKEL.INI"), contenu);
    }
    // An answer file the stand-in will leave, given in UTF-8 and written in Windows-1252.
    void reponse(const QString& nom, const QByteArray& contenu) const {
        dossier.ecrire(QStringLiteral("reponses/") + nom, UnicodeVersAnsi(QString::fromUtf8(contenu)));
    }
    // A flat document answer.
    static QByteArray reponseSimple(const QByteArray& action, const QByteArray& retour,
                                    const QByteArray& suite = {}) {
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<NYXML><ACTION>" + action +
               "</ACTION><RETOUR>" + retour + "</RETOUR>" + suite + "</NYXML>\r\n";
    }
    QByteArray demandeVue() const { return test::lireFichier(sortie + QStringLiteral(".demande")); }
    QStringList vu() const { return test::vuParFaux(sortie); }
    bool aTourne() const { return QFileInfo::exists(sortie); }
    // Waits (at most 20 s) for a file written by a program started without waiting.
    static bool attendre(const QString& fichier) {
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(fichier) && t.elapsed() < 20000)
            QThread::msleep(10);
        return QFileInfo::exists(fichier);
    }

    test::DossierTemporaire dossier;
    QString bin, temp, reponses, sortie;
    // The user's data folder ($XDG_DATA_HOME), holding the client ini, until the end.
    test::VariableEnvironnement donnees{"XDG_DATA_HOME",
                                        QFile::encodeName(dossier.fichier(QStringLiteral("data")))};
    TContexteGestion contexte;
    test::GardeCrochets<TCrochetsYavClient> crochetsYav{CrochetsYavClient(), test::vides};
    TInterceptionMessages boites;
    test::FenetresErreursFermees erreurs;
    QList<QStringList>& fenetres = erreurs.lignes;
};
