// The environment singleton: identifiers of the production connection, environments of the
// central database, "EnvironnementSQL.zuv", and the central road of the environment loading.
#include "FixtureEnvironnement.h"

#include "platform/CodePages.h"
#include "tests/support/ClesEnvironnement.h"

#include <QtCore/QFile>
#include <nlohmann/json.hpp>

namespace {

using EnvZuv = FixtureEnvironnement;

// The stored folders: every key, WinCompta "/central/compta", Libelle "Central".
QString jsonComplet() {
    // Each known key is first given an empty text, then three are replaced. Assigning to an
    // existing key of an ordered object keeps its position, so the key order is that of the list.
    nlohmann::ordered_json jo = nlohmann::ordered_json::object();
    for (const char* c : test::kClesEnvironnement)
        jo[c] = "";
    jo["WinCompta"] = "/central/compta";
    jo["Libelle"] = "Central";
    jo["VerifierMiseAJour"] = "0";
    return QString::fromStdString(jo.dump());
}

// The record of one environment as the central database holds it: servers in their own fields,
// folders in the JSON text. The label field, "Env 2" for number 2, differs on purpose from the
// "Central" held in the JSON, and an empty commons server stands for an environment without SQL
// commons.
TEnvironnementYav environnement(const QString& numero, const QString& srvCommun,
                                const QString& json = jsonComplet()) {
    TEnvironnementYav e;
    e.code = numero;
    e.libelle = QStringLiteral("Env ") + numero;
    e.srvCommun = srvCommun;
    e.srvData = QStringLiteral("srv-dossiers");
    e.jsnSup = json;
    return e;
}

TEST_F(EnvZuv, IdentifiantsDeLaLigneDeCommandeSansLeRegistre) {
    yav->AjouterCollaborateur(QStringLiteral("ADM"), QString(), QStringLiteral("secret"));
    yav->Environnements.push_back(environnement(QStringLiteral("2"), QStringLiteral("srv-communs")));
    // The current central server is set directly, as if already known, while the registry names
    // another one. If the registry were consulted, "autre" would show up in the current
    // identifiers.
    YavClientSQLServeur = yav->Serveur;
    YavClientSqlBase = yav->Base;
    ecrireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("GedVantorServeur"),
                   QStringLiteral("autre"));
    int connexionsCollab = 0;
    // This hook counts the requests and connects nobody, so the identifiers can come from the
    // command line alone.
    CrochetsYavClient().ConnecterCollaborateurViaYav = [&](const QString&, const QString&, const QString&,
                                                           const QString&) { ++connexionsCollab; };
    // Clear password, encrypted password, wrong password. The "/SERVER=x" and "/BASE=y" of the
    // first row do not displace the current central server, as the arguments of the first recorded
    // connection show.
    struct Cas {
        QStringList ligne;
        bool connecte;
    } const table[] = {
        {{QStringLiteral("/SERVER=x"), QStringLiteral("/BASE=y"), QStringLiteral("/UTIL=ADM"),
          QStringLiteral("/MDPC=secret")},
         true},
        {{QStringLiteral("/UTIL=ADM"),
          QStringLiteral("/PASSCRYPTE=") + CrypterMotDePasse(QStringLiteral("secret"), CleMotDePasse())},
         true},
        {{QStringLiteral("/UTIL=ADM"), QStringLiteral("/MDPC=faux")}, false},
    };
    for (const Cas& c : table) {
        CollecterLigneDeCommande(c.ligne);
        // Released for each row, so that the connection made with the previous identifiers is not
        // reused; the wrong password would otherwise seem to work.
        TEnvironnementZuv::LibererInstance();
        // A refused connection gives an empty record and no exception.
        EXPECT_EQ(EnvironnementZuv().RecupererConfigurationYAV(QStringLiteral("2")).SrvSQLCommuns,
                  c.connecte ? QStringLiteral("srv-communs") : QString())
            << c.ligne.join(u' ').toStdString();
        EXPECT_TRUE(EnvironnementZuv().IdentifiantsEnCours().Serveur.isEmpty()); // registry never read
    }
    // One request per row, including the row whose password is wrong.
    EXPECT_EQ(connexionsCollab, 3); // the collaborator was not connected yet
    EXPECT_EQ(yav->Appels(QStringLiteral("Production.Connect")).front().Arguments,
              (QStringList{QStringLiteral("ADM"), QStringLiteral("secret"), yav->Serveur, yav->Base}));
}

TEST_F(EnvZuv, IdentifiantsDeLaConfiguration) {
    yav->AjouterCollaborateur(QStringLiteral("ADM"), QString(), QStringLiteral("secret"));
    yav->Environnements.push_back(environnement(QStringLiteral("3"), QString()));
    ecrireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Libelle"), QStringLiteral("Cabinet"));
    ecrireRegistre(QStringLiteral("Repertoires0"), QStringLiteral("Libelle"), QStringLiteral("Autre"));
    ecrireRegistre(QStringLiteral("Repertoires1"), QStringLiteral("Libelle"), QStringLiteral("CABINET"));
    ecrireRegistre(QStringLiteral("Repertoires1"), QStringLiteral("GedVantorServeur"), yav->Serveur);
    ecrireRegistre(QStringLiteral("Repertoires1"), QStringLiteral("GedVantorBase"), yav->Base);
    // With -1, the label of "Repertoires" is looked up among the numbered keys without regard to
    // case: "Cabinet" does not match "Autre" in key 0 but matches "CABINET" in key 1, hence 1. An
    // explicit number such as 7 is returned as it is, even without a key of its own.
    EXPECT_EQ(NumeroConfigurationParDefaut(-1), 1);
    EXPECT_EQ(NumeroConfigurationParDefaut(7), 7);

    // The collaborator connection (the common data module) sets the central server and adds
    // the identifiers to the command line.
    QStringList demandes;
    // Takes the place of the login: it fixes the current central server and leaves the identifiers
    // on the command line, where the environment then finds them.
    CrochetsYavClient().ConnecterCollaborateurViaYav = [&](const QString& u, const QString& p,
                                                           const QString& s, const QString& b) {
        demandes << QStringList{u, p, s, b}.join(u'|');
        YavClientSQLServeur = s;
        YavClientSqlBase = b;
        AjouterParametre(QStringLiteral("/UTIL=ADM"));
        AjouterParametre(QStringLiteral("/MDPC=secret"));
    };
    TEnvironnementZuv& env = EnvironnementZuv();
    env.SetAutoriserConnexion(true);
    // The number -1 resolves to configuration 1, whose server is contacted. The connection
    // succeeds, but only environment 3 is stored, so the answer is false.
    EXPECT_FALSE(env.EnvironnementCommunsSQL(-1)); // environment 1 absent
    // Login and password are passed empty, which gives the leading "||": the hook itself has to
    // obtain them.
    EXPECT_EQ(demandes, QStringList{QStringLiteral("||") + yav->Serveur + u'|' + yav->Base});
    EXPECT_EQ(env.IdentifiantsEnCours().Utilisateur, QStringLiteral("ADM"));
    EXPECT_EQ(env.IdentifiantsEnCours().Serveur, yav->Serveur);
    // environment 3 exists without an SQL commons server
    ecrireRegistre(QStringLiteral("Repertoires3"), QStringLiteral("GedVantorServeur"), yav->Serveur);
    ecrireRegistre(QStringLiteral("Repertoires3"), QStringLiteral("GedVantorBase"), yav->Base);
    // Reading the record and having SQL commons are two separate answers: the record is found, yet
    // its commons server is empty.
    EXPECT_TRUE(env.ObtenirEnvironnementYAV(3).RECUPERATION_OK);
    EXPECT_FALSE(env.EnvironnementCommunsSQL(3));
    EXPECT_EQ(demandes.size(), 1); // same server: no new collaborator connection

    // the configured server is the current one with ":3306": no new connection either
    ecrireRegistre(QStringLiteral("Repertoires4"), QStringLiteral("GedVantorServeur"),
                   yav->Serveur + QStringLiteral(":3306"));
    // 3306 is the default MySQL port, so a server written with it is the same server as one
    // written without. Comparing the bare texts would ask for a needless login.
    env.ObtenirEnvironnementYAV(4);
    EXPECT_EQ(demandes.size(), 1);

    // a configuration without central server empties the central server settings
    env.ObtenirEnvironnementYAV(5);
    EXPECT_TRUE(YavClientSQLServeur.isEmpty());
    EXPECT_TRUE(YavClientSqlBase.isEmpty());
}

TEST_F(EnvZuv, EcritureEtSuppressionDesEnvironnements) {
    collaborateurCourant();
    CollecterLigneDeCommande({QStringLiteral("/UTIL=ADM"), QStringLiteral("/MDPC=secret")});
    TZuvEnvironnement e;
    e.Numero = QStringLiteral("6");
    e.Libelle = QStringLiteral("Six");
    e.SrvSQLCommuns = QStringLiteral("communs:3306");
    e.SrvSQLDossiers = QStringLiteral("dossiers:3306");
    e.WinCompta = QStringLiteral("/srv/compta");
    // the configuration road (the only one that keeps the identifiers for the system account)
    ecrireRegistre(QStringLiteral("Repertoires6"), QStringLiteral("GedVantorServeur"), yav->Serveur);
    ecrireRegistre(QStringLiteral("Repertoires6"), QStringLiteral("GedVantorBase"), yav->Base);
    EnvironnementZuv().SetAutoriserConnexion(true);
    // The silent maintenance login is made to fail and the interactive one to succeed, which sends
    // both servers down the interactive road.
    yav->ProgrammerResultat(QStringLiteral("Connexion.ConnectMaintenance"), false);
    yav->ProgrammerResultat(QStringLiteral("Connexion.ConnectMaintenanceavecIHM"), true);
    EnvironnementZuv().AffecterEnvironnementYAV(e, false);
    ASSERT_EQ(yav->Environnements.size(), 1u);
    // The folders have no field of their own in the stored record: they travel in the JSON text,
    // and the next read takes them back from it.
    EXPECT_TRUE(yav->Environnements[0].jsnSup.contains(QStringLiteral("/srv/compta")));
    EXPECT_EQ(EnvironnementZuv().RecupererConfigurationYAV(QStringLiteral("6")).WinCompta,
              QStringLiteral("/srv/compta"));
    // the system account created on both servers after the interactive login
    const auto crees = yav->Appels(QStringLiteral("Connexion.creerUtilisateur"));
    // One account for the commons server and one for the dossiers server, with the login and
    // password of the system account and not those of the collaborator.
    ASSERT_EQ(crees.size(), 2u);
    EXPECT_EQ(crees[0].Arguments, (QStringList{yav->CompteSysteme.Login, yav->CompteSysteme.Password}));
    // Index 1 is the second interactive login, the one for the dossiers server; its title tells
    // the user which server is being asked for.
    EXPECT_EQ(
        yav->Appels(QStringLiteral("Connexion.ConnectMaintenanceavecIHM"))[1].Arguments,
        (QStringList{QStringLiteral("dossiers:3306"), QStringLiteral("Choix du serveur des dossiers")}));

    // The number is an integer here and a text in the record: 6 removes the environment stored as
    // "6".
    EnvironnementZuv().SupprimerEnvironnementYAV(6);
    EXPECT_TRUE(yav->Environnements.empty());
}

// When the production service cannot be created, reads end with an empty record or a false
// RECUPERATION_OK. Callers must test these, since no exception tells them of the failure.
TEST_F(EnvZuv, ProductionIndisponible) {
    yav->RefuserCreation(QStringLiteral("Production"), QStringLiteral("absent"));
    collaborateurCourant();
    EXPECT_TRUE(EnvironnementZuv().RecupererConfigurationYAV(QStringLiteral("1")).Numero.isEmpty());
    EXPECT_FALSE(EnvironnementZuv().ObtenirEnvironnementYAV().RECUPERATION_OK);
}

TEST_F(EnvZuv, FichierEnvironnementSQL) {
    ecrireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("WinCommun"), dossier.chemin());
    const QString chemin = dossier.chemin() + QStringLiteral("/EnvironnementSQL.zuv");
    EnvironnementZuv().AffecterEnvironnementZUV(2, QStringLiteral("c"), QStringLiteral("d"));
    EXPECT_FALSE(QFile::exists(chemin)); // absent: nothing written

    dossier.ecrire(QStringLiteral("EnvironnementSQL.zuv"), "Autre=été\r\nwinadrsrvdonnees=ancien\r\n");
    QFile f0(chemin);
    // Opening for writing empties the file, so this content replaces the one just written. The
    // file is kept in the ANSI code page, and the "é" would show a rewrite made in another
    // encoding.
    ASSERT_TRUE(f0.open(QIODevice::WriteOnly));
    f0.write(UnicodeVersAnsi(QStringLiteral("Autre=été\r\nwinadrsrvdonnees=ancien\r\n")));
    f0.close();
    EnvironnementZuv().AffecterEnvironnementZUV(2, QStringLiteral("communs:3306"),
                                                QStringLiteral("dossiers:3306"));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The existing key is found despite its lower case and replaced in place with its usual
    // spelling. The missing key is added at the end, and the unrelated line is kept unchanged.
    EXPECT_EQ(
        AnsiVersUnicode(f.readAll()),
        QStringLiteral("Autre=été\r\nWinAdrSrvDonnees=communs:3306\r\nWinAdrSrvDossiers=dossiers:3306\r\n"));
    f.close();

    // The loading reads it back when no server is known.
    ecrireRegistre(QStringLiteral("Repertoires"), QStringLiteral("WinCommun"), dossier.chemin());
    ChargerParametrageCommun();
    EXPECT_EQ(AdrSrvDonnees, QStringLiteral("communs:3306"));
    EXPECT_EQ(AdrSrvDossiers, QStringLiteral("dossiers:3306"));
}

// The central road of the loading: the registry's central server, the collaborator connected,
// the configuration found by its label, the record read through the singleton.
TEST_F(EnvZuv, ChargementDepuisLEnvironnementCentral) {
    yav->AjouterCollaborateur(QStringLiteral("ADM"), QString(), QStringLiteral("secret"));
    yav->Environnements.push_back(environnement(QStringLiteral("2"), QStringLiteral("srv-communs:3306")));
    ecrireRegistre(QStringLiteral("Repertoires"), QStringLiteral("GedVantorServeur"), yav->Serveur);
    ecrireRegistre(QStringLiteral("Repertoires"), QStringLiteral("GedVantorBase"), yav->Base);
    ecrireRegistre(QStringLiteral("Repertoires2"), QStringLiteral("Libelle"), QStringLiteral("Central"));
    // The same folder has one value in the registry and another in the central record, so
    // RepCompta tells which source was used.
    ecrireRegistre(QStringLiteral("Repertoires"), QStringLiteral("WinCompta"),
                   QStringLiteral("/registre/compta"));
    // The current label is matched with that of "Repertoires2", which gives the number 2 used to
    // read the central record.
    CrochetsEnvironnement().LibelleConfigurationCourante = [] { return QStringLiteral("Central"); };
    // The login leaves its identifiers on the command line; the production connection takes them
    // from there, so they must be added before the hook returns true.
    CrochetsEnvironnement().ConnecterCollaborateurViaYAV = [] {
        AjouterParametre(QStringLiteral("/UTIL=ADM"));
        AjouterParametre(QStringLiteral("/MDPC=secret"));
        return true;
    };
    // Done before the loading, which reaches the central record through what is installed here.
    InstallerEnvironnementZuv();
    CollecterLigneDeCommande({QStringLiteral("/CNX=a&b")});
    ChargerParametrageCommun();
    EXPECT_EQ(yav->Appels(QStringLiteral("Production.getEnvironnement")).back().Arguments,
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(LibelleEnvironnement, QStringLiteral("Central"));
    EXPECT_EQ(RepCompta, QStringLiteral("/central/compta"));
    EXPECT_EQ(AdrSrvDonnees, QStringLiteral("srv-communs:3306?cnx=a%26b")); // "/CNX=" added, encoded
    EXPECT_EQ(AdrSrvDossiers, QStringLiteral("srv-dossiers"));
    // The identifiers added during the loading are still on the command line afterwards.
    EXPECT_EQ(ValeurParametre(QStringLiteral("/UTIL="), u'=', u' '), QStringLiteral("ADM"));
    EXPECT_EQ(YavClientSQLServeur, yav->Serveur);
    EXPECT_FALSE(ParametrePresent(QStringLiteral("/FICHIERCONFIG=")));

    // Central record unavailable: the registry.
    ViderReglagesEnvironnement();
    yav->InjecterErreur(QStringLiteral("Production.Connect"), QStringLiteral("refus"));
    // The singleton would keep its open connection and not meet the injected error; releasing it
    // forces a new one.
    TEnvironnementZuv::LibererInstance();
    ChargerParametrageCommun();
    // The refused connection does not stop the loading: the folder now comes from the registry.
    EXPECT_EQ(RepCompta, QStringLiteral("/registre/compta"));
}

} // namespace
