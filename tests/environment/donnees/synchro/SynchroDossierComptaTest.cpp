// The accounting data module on a dossier whose base is on the remote data service: the dossier
// folder's working files are brought in step at the opening and sent back at the closing, through
// the engine of the dossier base, against the loopback test service.
#include "data/U_AccesMoteur.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_Test.h"
#include "platform/CodePages.h"
#include "tests/environment/ouverture/dossiers/FixtureDossiers.h"
#include "tests/support/ServiceWebTest.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// Dossier 0001 of a generated firm. The commons stay the firm's files, opened as the firm opening
// does; the dossier's base is the file the service works on, and the dossier folder starts absent.
class SynchroDossierCompta : public FixtureDossiers {
protected:
    void SetUp() override {
        FixtureDossiers::SetUp();
        qunsetenv("OMBRISEL_CLE_SERVICE_WEB");
        ouvrirCabinetGenere();
        const QString base = dossier.fichier(QStringLiteral("service.mdb"));
        ASSERT_TRUE(QFile::rename(ici(QStringLiteral("D_COMPTA.MDB")), base));
        ASSERT_TRUE(QDir(RepCompta + QStringLiteral("/10001")).removeRecursively());
        serveur = dossier.fichier(QStringLiteral("serveur"));
        service = serviceWebDossiers(base, serveur);
    }
    void TearDown() override {
        LibererDataModuleBDDCompta();
        service.reset();
        FixtureDossiers::TearDown();
    }

    static void ecrire(const QString& chemin, const QByteArray& contenu) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }
    QString cote(const QString& nom) const { return serveur + QStringLiteral("/10001/") + nom; }
    QString ici(const QString& nom) const { return RepCompta + QStringLiteral("/10001/") + nom; }
    int nbRequetes(const QString& action) const {
        int n = 0;
        for (const test::RequeteServiceWeb& q : service->requetes())
            n += q.action == action;
        return n;
    }

    std::unique_ptr<test::ServiceWebTest> service;
    QString serveur;
};

// Opening fetches the service's .det and .cmt files into the dossier folder, created for them;
// closing sends back what changed there and names what was deleted.
TEST_F(SynchroDossierCompta, OuvertureRecupereEtFermetureRenvoie) {
    ecrire(cote(QStringLiteral("a.det")), QStringLiteral("écrit par le serveur").toUtf8());
    ecrire(cote(QStringLiteral("b.cmt")), "commentaire");
    ecrire(cote(QStringLiteral("lettre.doc")), "hors des extensions");

    TInterceptionMessages messages;
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("0001"))) << messages.Textes().join(u'|').toStdString();
    ASSERT_TRUE(AccesMoteur::EstDuGenre(m.DatabaseD_COMPTA.Moteur(), TGenreMoteur::WebService));
    // The service's texts are UTF-8, the workstation's files ANSI.
    EXPECT_EQ(test::lireFichier(ici(QStringLiteral("a.det"))), UnicodeVersAnsi(u"écrit par le serveur"));
    EXPECT_EQ(test::lireFichier(ici(QStringLiteral("b.cmt"))), "commentaire");
    EXPECT_FALSE(QFileInfo::exists(ici(QStringLiteral("lettre.doc"))));
    EXPECT_EQ(nbRequetes(QStringLiteral("SynchroFermetureDossier")), 0);

    ecrire(ici(QStringLiteral("a.det")), UnicodeVersAnsi(u"modifié sur le poste"));
    ecrire(ici(QStringLiteral("c.det")), "nouveau");
    ASSERT_TRUE(QFile::remove(ici(QStringLiteral("b.cmt"))));
    m.FermerDossier();
    EXPECT_FALSE(m.DatabaseD_COMPTA.Connected());
    EXPECT_EQ(test::lireFichier(cote(QStringLiteral("a.det"))),
              QStringLiteral("modifié sur le poste").toUtf8());
    EXPECT_EQ(test::lireFichier(cote(QStringLiteral("c.det"))), "nouveau");
    EXPECT_FALSE(QFileInfo::exists(cote(QStringLiteral("b.cmt"))));
    EXPECT_TRUE(QFileInfo::exists(cote(QStringLiteral("lettre.doc"))));
    EXPECT_EQ(nbRequetes(QStringLiteral("SynchroFermetureDossier")), 2);

    // The open dossier opened again, as the dossier opening allows for the same code: its base
    // gets a new engine, which the synchronisation then works through.
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("0001"))) << journal().toStdString();
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("0001"))) << journal().toStdString();
    ecrire(ici(QStringLiteral("c.det")), "revu");
    m.FermerDossier();
    EXPECT_EQ(nbRequetes(QStringLiteral("SynchroOuvertureDossier")), 3);
    EXPECT_EQ(test::lireFichier(cote(QStringLiteral("c.det"))), "revu");
}

// A service that refuses the synchronisation: the message is shown, the opening fails and the
// dossier can still be closed.
TEST_F(SynchroDossierCompta, EchecDeLaSynchronisationALOuverture) {
    test::PannesServiceWeb pannes;
    pannes.statut = 500;
    pannes.actionEnPanne = QStringLiteral("SynchroOuvertureDossier");
    service->definirPannes(pannes);
    TInterceptionMessages messages;
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    EXPECT_FALSE(m.OuvrirDossier(QStringLiteral("0001")));
    ASSERT_EQ(messages.Textes().size(), 1);
    EXPECT_TRUE(
        messages.Textes()[0].contains(QStringLiteral("Impossible d'établir la synchronisation des fichiers")))
        << messages.Textes()[0].toStdString();
    EXPECT_TRUE(journal().contains(QStringLiteral("Une erreur est survenue lors de l'ouverture du dossier")));
    m.FermerDossier();
    EXPECT_FALSE(m.DatabaseD_COMPTA.Connected());
    EXPECT_EQ(nbRequetes(QStringLiteral("SynchroFermetureDossier")), 0);
}

// A closing whose synchronisation fails is shown and stops there, the dossier still open; the
// next closing sends the changes.
TEST_F(SynchroDossierCompta, EchecDeLaSynchronisationALaFermeture) {
    TInterceptionMessages messages;
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    ASSERT_TRUE(m.OuvrirDossier(QStringLiteral("0001"))) << messages.Textes().join(u'|').toStdString();
    ecrire(ici(QStringLiteral("a.det")), "changement du poste");
    test::PannesServiceWeb pannes;
    pannes.statut = 500;
    pannes.actionEnPanne = QStringLiteral("SynchroFermetureDossier");
    service->definirPannes(pannes);
    EXPECT_THROW(m.FermerDossier(), EAbort);
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Fichier \"a.det\" n'a pas pu être synchronisé !")});
    EXPECT_TRUE(m.DatabaseD_COMPTA.Connected());
    EXPECT_FALSE(QFileInfo::exists(cote(QStringLiteral("a.det"))));

    service->definirPannes({});
    m.FermerDossier();
    EXPECT_FALSE(m.DatabaseD_COMPTA.Connected());
    EXPECT_EQ(test::lireFichier(cote(QStringLiteral("a.det"))), "changement du poste");
}

} // namespace
