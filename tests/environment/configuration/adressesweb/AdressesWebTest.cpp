// Web accounting site root, portal address and portal client set-up, from the commons' data web
// service or from "/URLIORDANE", and the portal identifier carried to the command line.
#include "data/U_AccesMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "environment/configuration/U_AdressesWeb.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_ZuvException.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Both the command line and the commons data module are shared by the whole process, so each test
// starts from a command line reduced to the application path and ends by releasing the module.
// Without this, a "/CNX=" or "/URLIORDANE=" left by one test would change the portal address seen
// by the next.
class AdressesWeb : public ::testing::Test {
protected:
    void SetUp() override {
        EnregistrerCoucheDonnees();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    }
    void TearDown() override {
        LibererDataModuleBDDCommun();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    }
    // The commons opened (without connection) on the data web service at that address.
    static void communsSurServiceWeb(const QString& url) {
        TZuvDataBase& base = DataModuleBDDCommun().DatabaseC_COMMUN;
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::WebService));
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the
        // engine as it stands.
        ASSERT_TRUE(AccesMoteur::ParametrerServiceWeb(base.Moteur(), url, QString()));
    }
    // Returns an empty text when nothing is thrown, so a missing exception shows up as a
    // difference from the expected message.
    static QString message(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return MessageException(e);
        }
        return QString();
    }
};

TEST_F(AdressesWeb, RacineDuSiteQuorel) {
    struct Cas {
        const char* url;
        const char* racine;
    };
    for (const Cas& c :
         {Cas{"https://compta.exemple.fr/quorel/ws/", "https://compta.exemple.fr"},
          Cas{"HTTPS://Compta.Exemple.fr:8443/Client/Quorel/", "https://compta.exemple.fr:8443/client"},
          Cas{"compta.exemple.fr/quorelws/api/", "compta.exemple.fr"}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(RacineUrlQuorel(QString::fromLatin1(c.url)), QString::fromLatin1(c.racine));
    }
    // Three refusals: no "/" after "quorel", no such segment, and an empty address. The first
    // shows that the final "/" is part of what is recognised.
    for (const char* url : {"https://compta.exemple.fr/quorel", "https://compta.exemple.fr/autre/", ""}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(message([&] { RacineUrlQuorel(QString::fromLatin1(url)); }),
                  QStringLiteral("L'url indiqué n'appartient pas à Quorel."));
    }
}

// The portal lies beside the web accounting module; the commons' address gets its final "/"
// before the expression is applied, and its "cnx" goes to the command line once.
TEST_F(AdressesWeb, PortailDuServiceDesCommuns) {
    // The address holds the key twice, as "CNX" and "cnx". The first one is kept, and its value
    // arrives in lower case like the rest of the address; "uuid" is not carried over.
    communsSurServiceWeb(QStringLiteral("https://Compta.Exemple.fr/quorel/ws?uuid=U1&CNX=Ab12&cnx=autre"));
    EXPECT_EQ(UrlPortailWeb(), QStringLiteral("https://compta.exemple.fr/iDareduDarera/"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CNX=")), QStringLiteral("ab12"));
    EXPECT_FALSE(ParametrePresent(QStringLiteral("/UUID")));
    // An identifier already given stays.
    ModifierParametre(QStringLiteral("/CNX="), QStringLiteral("donne"), QStringLiteral("="));
    // The commons' address still holds its "cnx", so this second call would overwrite or double
    // the parameter if the one present were not respected.
    UrlPortailWeb();
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CNX=")), QStringLiteral("donne"));
    EXPECT_EQ(LigneDeCommande.count(QStringLiteral("/CNX=")), 1);
}

TEST_F(AdressesWeb, PortailDeLAdresseDonnee) {
    // The commons are left unset here: the given address is enough. Its query is cut off, a final
    // "/" is added, and "cnx" still reaches the command line.
    AjouterParametre(QStringLiteral("/URLIORDANE=https://Portail.fr/quorel/iordanevantor/app?cnx=X9"));
    EXPECT_EQ(UrlPortailWeb(), QStringLiteral("https://portail.fr/quorel/iordanevantor/app/"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/CNX=")), QStringLiteral("x9"));
}

TEST_F(AdressesWeb, AdresseAbsenteOuCommunsHorsServiceWeb) {
    // Commons on the Jet store: no web address to start from.
    DataModuleBDDCommun().DatabaseC_COMMUN.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet));
    EXPECT_THROW(UrlPortailWeb(), EGestion);
    // A parameter present but empty does not count as an address, so the call still ends in an
    // error.
    AjouterParametre(QStringLiteral("/URLIORDANE="));
    EXPECT_EQ(message([] { UrlPortailWeb(); }),
              QStringLiteral("L'adresse du service web n'est pas renseignée !"));
}

TEST_F(AdressesWeb, ClientDuPortail) {
    struct Cas {
        const char* url;
        bool iordane;
        bool https;
        int port;
        const char* serveur;
    };
    // Without a port, https takes 443 while http leaves the port already set on the service. A
    // portal address loses its "/iordanevantor/app" ending, giving "portail.fr/quorel"; the last
    // case lacks that ending, and its server text keeps both port and path.
    for (const Cas& c :
         {Cas{"https://compta.fr/quorel/ws", false, true, 443, "compta.fr"},
          Cas{"https://compta.fr:8443/quorel/ws/", false, true, 8443, "compta.fr"},
          Cas{"http://compta.fr/quorel/ws/", false, false, 1234, "compta.fr"},
          Cas{"http://compta.fr:8080/quorel/ws/", false, false, 8080, "compta.fr"},
          Cas{"https://portail.fr/quorel/iordanevantor/app", true, true, 443, "portail.fr/quorel"},
          Cas{"http://portail.fr:81/quorel/x/", true, false, 81, "portail.fr:81/quorel/x/"}}) {
        SCOPED_TRACE(c.url);
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        // The module is rebuilt for each case, so that the web engine of an earlier case cannot
        // supply the address of a later one.
        LibererDataModuleBDDCommun();
        DataModuleBDDCommun();
        const QString url = QString::fromLatin1(c.url);
        if (c.iordane)
            AjouterParametre(QStringLiteral("/URLIORDANE=") + url);
        else
            communsSurServiceWeb(url);
        TWebPostService ws;
        // An arbitrary port, different from 80 and 443, which shows whether the set-up wrote one:
        // it survives in the third case alone.
        ws.SetPort(1234);
        // The central client's wrappers reach this set-up through their hook.
        ParametrerServicePortail(ws);
        EXPECT_EQ(ws.Header(), QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip"));
        EXPECT_EQ(ws.ModeHttps(), c.https);
        EXPECT_EQ(ws.Port(), c.port);
        EXPECT_EQ(ws.Server(), QString::fromLatin1(c.serveur));
    }
    // A port that is not a number.
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    LibererDataModuleBDDCommun();
    communsSurServiceWeb(QStringLiteral("https://compta.fr:abc/quorel/ws/"));
    TWebPostService ws;
    // The commons' road is called directly. "abc" makes the conversion fail, and the error reaches
    // the caller instead of being replaced by a default port.
    EXPECT_THROW(ParametrerServicePortailCommun(ws), EConvertError);
}

} // namespace
