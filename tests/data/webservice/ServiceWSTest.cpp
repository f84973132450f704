// The protocol against the loopback test service (tests/support/ServiceWebTest): real HTTP
// requests built by the protocol layer, answers read back by it.
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "data/webservice/U_ZuvProtocoleWS.h"
#include "foundation/echanges/U_WebPostService.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "tests/data/webservice/BaseEcritures.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"
#include "tests/support/ServiceWebTest.h"
#include "tests/support/VariableEnvironnement.h"
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// An engine of the web-service kind with nothing overridden, needed as an argument when a result
// set is loaded into a dataset.
struct MoteurServiceWS : TZuvDAL {
    MoteurServiceWS() : TZuvDAL(ClasseMoteur(TGenreMoteur::WebService)) {}
};

// The outcome of one request, kept as values so that a test can examine a failure without catching
// an exception.
struct Reponse {
    QString texte;
    QString statut;
    bool erreur = false;
};

// Runs a local service over a fresh database and keeps the client side matching it: settings, body
// builder and parsed address. Tests build a body with corps, send it with envoyer and give the
// text to the protocol's reading functions.
class ServiceWS : public ::testing::Test {
protected:
    void SetUp() override {
        qunsetenv("OMBRISEL_CLE_SERVICE_WEB");
        FormatSettings() = TFormatSettings();
        // The database must exist before demarrer, which hands its path to the service.
        chemin = CreerBaseEcritures(dossier);
        demarrer();
    }
    // Can be called again to replace the service, as the Https test does with a certificate. The
    // new service is built before the old one is destroyed, so both exist for a moment. The URL
    // changes with the service, so the address must be worked out again each time.
    void demarrer(const test::CertificatServeur* certificat = nullptr) {
        service = std::make_unique<test::ServiceWebTest>(chemin, QStringLiteral("@QX_Vemlor_#5830"),
                                                         QStringLiteral("ACCESS"), certificat);
        // The query is there to show that it survives the split: it must reappear after the action
        // name in the request the server receives.
        p.SetUrl(service->url() + QStringLiteral("?jeton=1"));
        p.NomBaseDeDonnees = QStringLiteral("D_COMPTA");
        corps.CalculerNomBaseEncrypte();
        // Comes after SetUrl, because it is computed from p at this point and does not follow
        // later changes.
        adresse = AnalyserAdresseServiceWeb(p);
    }
    // Sends one request with a client of its own, so no state passes from one request to the next.
    // The action is appended to a prefix that already ends with a slash, giving for example
    // /zuv/ServiceZuvProd.svc/Executer. fichierAC names the authority file for HTTPS and stays
    // empty for plain HTTP.
    Reponse envoyer(const QString& action, const QString& body, const QString& fichierAC = QString()) {
        TWebPostService client;
        ParametrerClientServiceWeb(client, adresse, 5000);
        client.SetFichierCertificatsAC(fichierAC);
        client.SetAction(adresse.ActionWebPost + action);
        client.SetBody(body);
        // The exception is dropped on purpose: the result text, status and error flag are still
        // read from the client afterwards. Other exception types pass through and fail the test.
        try {
            client.Execute();
        } catch (const EWebPostService&) {
        }
        return {client.PostResult(), client.StatusCode(), client.PostErreur()};
    }
    // Members are destroyed in reverse order, so declaring the folder first keeps it in place
    // until the service, which uses a file inside it, is gone. corps needs p declared before it.
    test::DossierTemporaire dossier;
    QString chemin;
    std::unique_ptr<test::ServiceWebTest> service;
    TParametresServiceWeb p;
    TCorpsServiceWeb corps{p};
    TAdresseServiceWeb adresse;
};

} // namespace

// Opens a connection, then looks at the request from the server's side: the target address and the
// base name once deciphered. Last, a blank opening answer must raise an exception.
TEST_F(ServiceWS, OuvertureTransportEtEnTetes) {
    test::PannesServiceWeb pannes;
    pannes.messageOuverture = QStringLiteral("Une mise à jour est disponible");
    service->definirPannes(pannes);
    const TReponseOuverture o =
        LireReponseOuverture(envoyer(QStringLiteral("OuvrirConnexion"), corps.OuvrirConnexion()).texte);
    EXPECT_EQ(o.TypeMoteur, QStringLiteral("ACCESS"));
    EXPECT_FALSE(o.BaseMySQL);
    EXPECT_EQ(o.Message, QStringLiteral("Une mise à jour est disponible"));

    // The server saw what the set-up asks for.
    ASSERT_EQ(service->requetes().size(), 1);
    // The size check before this line matters, as first() requires a list that is not empty.
    const test::RequeteServiceWeb r = service->requetes().first();
    EXPECT_EQ(r.cible, QByteArray("/zuv/ServiceZuvProd.svc/OuvrirConnexion?jeton=1"));
    EXPECT_EQ(service->dechiffrer(QString::fromStdString(
                  nlohmann::json::parse(r.corps.toStdString())["Db"].get<std::string>())),
              QStringLiteral("D_COMPTA"));

    // The change takes part in the next request through a new call to definirPannes; the opening
    // message set earlier stays in the structure.
    pannes.ouvertureVide = true;
    service->definirPannes(pannes);
    const QString vide = envoyer(QStringLiteral("OuvrirConnexion"), corps.OuvrirConnexion()).texte;
    EXPECT_THROW(LireReponseOuverture(vide), TZuvDALException);
}

// The steps build on one another: the base starts with entries 1 and 2, the insert adds 3, and the
// update then touches 2 and 3. Moving a step changes the expected counts.
TEST_F(ServiceWS, LecturesEtEcritures) {
    // Result set with fields into a dataset.
    TZuvDataBase base;
    MoteurServiceWS moteur;
    DataSetWS ds;
    ds.SetDataBase(&base);
    // The same statement is read in both answer forms, first as a result set with field
    // descriptors, then as a list of joined rows. Both go through the Select action; the body
    // decides which form comes back.
    const QString sql = QStringLiteral("SELECT ECR_CODE, JNL_CODE, ECR_REF FROM ECRITURE ORDER BY ECR_CODE");
    const Reponse select =
        envoyer(QStringLiteral("Select"), corps.Select(sql, QStringLiteral("ECRITURE"), true));
    ASSERT_FALSE(select.erreur) << select.texte.toStdString();
    AlimenterDataSetWS(moteur, &base, ds, LireJeuResultat(select.texte), true);
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("JNL_CODE"))->AsString(), QStringLiteral("AC"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ECR_CODE"))->AsInteger(), 2);

    // Row list.
    EXPECT_EQ(LireListeLignes(envoyer(QStringLiteral("Select"), corps.SelectListe(sql)).texte),
              QStringList({QStringLiteral("1£¤VT£¤Vente"), QStringLiteral("2£¤AC£¤Achat")}));

    // Insert with its new counter value, then a plain statement.
    const QString insert =
        QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_REF) VALUES (\"OD\", \"L'\"\"été\"\"\")");
    // In the statement above, doubled double quotes stand for one, so the stored text is L'"été".
    // The read further down checks that this text survives enciphering, SQL and the row list.
    qint64 compteur = 0;
    ASSERT_TRUE(
        LireEntierWS(envoyer(QStringLiteral("Insert"), corps.Transaction(insert, QStringLiteral("ECRITURE"),
                                                                         QStringLiteral("ECR_CODE")))
                         .texte,
                     compteur));
    // The answer to an insert with a counter field is the new key: 3, after the existing 1 and 2.
    EXPECT_EQ(compteur, 3);
    qint64 n = 0;
    ASSERT_TRUE(LireEntierWS(
        envoyer(QStringLiteral("Executer"),
                corps.Executer(QStringLiteral("UPDATE ECRITURE SET JNL_CODE = \"X\" WHERE ECR_CODE > 1")))
            .texte,
        n));
    // For a plain statement the number is the count of changed rows, here entries 2 and 3.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(LireListeLignes(envoyer(QStringLiteral("Select"),
                                      corps.SelectListe(
                                          QStringLiteral("SELECT ECR_REF FROM ECRITURE WHERE ECR_CODE = 3")))
                                  .texte),
              QStringList(QStringLiteral("L'\"été\"")));

    test::PannesServiceWeb pannes;
    // Makes the service answer the insert with something other than an integer. LireEntierWS must
    // report this by returning false, not by throwing.
    pannes.insertNonEntier = true;
    service->definirPannes(pannes);
    EXPECT_FALSE(
        LireEntierWS(envoyer(QStringLiteral("Insert"), corps.Transaction(insert, QStringLiteral("ECRITURE"),
                                                                         QStringLiteral("ECR_CODE")))
                         .texte,
                     compteur));

    // "Existe" on the service's folder.
    EXPECT_TRUE(
        LireReponseExiste(envoyer(QStringLiteral("Existe"), corps.Existe(QStringLiteral("D_COMPTA"))).texte));
    EXPECT_FALSE(
        LireReponseExiste(envoyer(QStringLiteral("Existe"), corps.Existe(QStringLiteral("AUTRE"))).texte));
}

// A block is applied as a whole or not at all. The first block succeeds and leaves B1 and B2; in
// the second, B4 is made to fail, so B3 must disappear with it.
TEST_F(ServiceWS, BlocToutOuRien) {
    // Pairs the action name with its body, the form Bloc expects. No counter field is given, so no
    // new key is asked for.
    const auto ligne = [&](const QString& sql) {
        return qMakePair(QStringLiteral("Insert"), corps.Transaction(sql, QStringLiteral("ECRITURE")));
    };
    const QString ok1 = QStringLiteral("INSERT INTO ECRITURE (JNL_CODE) VALUES (\"B1\")");
    const QString ok2 = QStringLiteral("INSERT INTO ECRITURE (JNL_CODE) VALUES (\"B2\")");
    // An empty answer is how a block reports success, so any text that comes back is an error
    // message.
    EXPECT_EQ(
        envoyer(QStringLiteral("BlocTransactionnel"), TCorpsServiceWeb::Bloc({ligne(ok1), ligne(ok2)})).texte,
        QString());

    test::PannesServiceWeb pannes;
    pannes.requeteEnErreur = QStringLiteral("B4");
    service->definirPannes(pannes);
    // The digit occurs once in each statement, so replacing it turns B1 into B3 and B2 into B4 and
    // changes nothing else.
    const QString erreur = envoyer(QStringLiteral("BlocTransactionnel"),
                                   TCorpsServiceWeb::Bloc({ligne(QString(ok1).replace(u'1', u'3')),
                                                           ligne(QString(ok2).replace(u'2', u'4'))}))
                               .texte;
    ASSERT_FALSE(erreur.isEmpty());
    try {
        LeverErreurBloc(erreur);
        // Reached only if LeverErreurBloc returns without throwing, which would otherwise let the
        // test pass.
        FAIL();
    } catch (const TZuvDALException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Le serveur à renvoyé une erreur: \r\n\"")))
            << e.Message().toStdString();
    }
    // The fault is still set at this point, but this statement does not contain B4, so it is
    // answered normally.
    EXPECT_EQ(
        LireListeLignes(envoyer(QStringLiteral("Select"),
                                corps.SelectListe(QStringLiteral(
                                    "SELECT JNL_CODE FROM ECRITURE WHERE JNL_CODE LIKE \"B*\" ORDER BY 1")))
                            .texte),
        QStringList({QStringLiteral("B1"), QStringLiteral("B2")})); // B3 rolled back with B4
}

TEST_F(ServiceWS, ErreursDuService) {
    // Entry 0 does not exist, so the statement can be sent repeatedly without changing the base,
    // and a successful run answers 0.
    const QString executer = corps.Executer(QStringLiteral("DELETE FROM ECRITURE WHERE ECR_CODE = 0"));
    struct Cas {
        const char* nom;
        int statut;
        QByteArray corps;
        const char* statutAttendu;
        const char* message;
    } cas[] = {
        {"500 avec un texte", 500, "Table verrouillée", "500", "Table verrouillée"},
        {"500 sans texte", 500, "", "500", "Erreur lors de l'envoi d'une demande au serveur !"},
        {"400", 400, "Requête invalide", "400", "Requête invalide"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        test::PannesServiceWeb pannes;
        pannes.statut = c.statut;
        pannes.texteStatut = c.corps;
        // Limits the fault to the Executer action, the one sent just below.
        pannes.actionEnPanne = QStringLiteral("Executer");
        service->definirPannes(pannes);
        const Reponse r = envoyer(QStringLiteral("Executer"), executer);
        EXPECT_TRUE(r.erreur);
        EXPECT_EQ(r.statut, QString::fromUtf8(c.statutAttendu));
        // A body-less answer comes back as the status text: only a blank answer takes the generic text.
        const QString texte = c.corps.isEmpty() ? QString() : r.texte;
        try {
            LeverErreurExecuter(texte);
        } catch (const TZuvDALException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }

    // Starts from a new structure, which also clears the status fault left by the last case of the
    // loop.
    test::PannesServiceWeb cache;
    cache.erreurCacheUneFois = true;
    service->definirPannes(cache);
    // The fault applies once: the first request fails with a text ErreurCacheWS recognises, and
    // the same body sent again succeeds. This is the situation in which a caller can simply retry.
    const Reponse perdue = envoyer(QStringLiteral("Executer"), executer);
    EXPECT_TRUE(perdue.erreur);
    EXPECT_TRUE(ErreurCacheWS(perdue.texte));
    const Reponse reprise = envoyer(QStringLiteral("Executer"), executer);
    EXPECT_FALSE(reprise.erreur);
    EXPECT_EQ(reprise.texte, QStringLiteral("0"));

    test::PannesServiceWeb requete;
    // Here the fault is tied to the statement's text, not to an action, and the error must quote
    // the refused statement.
    requete.requeteEnErreur = QStringLiteral("ECR_CODE = 0");
    service->definirPannes(requete);
    const Reponse refusee = envoyer(QStringLiteral("Select"),
                                    corps.Select(QStringLiteral("SELECT * FROM ECRITURE WHERE ECR_CODE = 0"),
                                                 QStringLiteral("ECRITURE"), false));
    EXPECT_TRUE(refusee.erreur);
    EXPECT_TRUE(refusee.texte.contains(QStringLiteral("ECR_CODE = 0")));
}

TEST_F(ServiceWS, TempsDeTraitement) {
    const QString temps = corps.TempsTransmission(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"));
    // Starts at -1 so that a value never filled in fails the check that follows.
    qint64 ms = -1;
    EXPECT_TRUE(LireEntierWS(envoyer(QStringLiteral("RecupererTempsTransmission"), temps).texte, ms));
    EXPECT_GE(ms, 0);

    // A service without the action names it in its error; any other failure keeps its message.
    struct Cas {
        int statut;
        QByteArray corps;
        bool nonDisponible;
    } cas[] = {{404, "Action inconnue : RecupererTempsTransmission", true}, {500, "Délai dépassé", false}};
    for (const Cas& c : cas) {
        test::PannesServiceWeb pannes;
        pannes.statut = c.statut;
        pannes.texteStatut = c.corps;
        service->definirPannes(pannes);
        // Uses its own client instead of envoyer, which drops the exception:
        // LeverErreurTempsTransmission needs that exception's message.
        TWebPostService client;
        ParametrerClientServiceWeb(client, adresse, 5000);
        client.SetAction(adresse.ActionWebPost + QStringLiteral("RecupererTempsTransmission"));
        client.SetBody(temps);
        // Stays empty if nothing is thrown, so the prefix checks below fail instead of passing
        // silently.
        QString message;
        try {
            client.Execute();
        } catch (const EWebPostService& e) {
            try {
                // The action name is passed so that it can be searched for in the error. "Action
                // inconnue : RecupererTempsTransmission" contains it and means the service lacks
                // the action; "Délai dépassé" does not.
                LeverErreurTempsTransmission(e.Message(), QStringLiteral("RecupererTempsTransmission"));
            } catch (const TZuvDALException& d) {
                message = d.Message();
            }
        }
        if (c.nonDisponible)
            EXPECT_TRUE(message.startsWith(QStringLiteral("Fonctionnalité non disponible !")))
                << message.toStdString();
        else
            EXPECT_TRUE(message.startsWith(QStringLiteral(
                "Une erreur est survenue lors de la récupération du temps de traitement du serveur : ")))
                << message.toStdString();
    }
}

// Plays a full exchange: the opening compares the two sides, one file is fetched, and the closing
// deletes and writes files on the server. The client's files are never created; they are described
// by path, hash and size alone.
TEST_F(ServiceWS, SynchronisationDUnDossier) {
    const QString serveur = dossier.fichier(QStringLiteral("serveur"));
    // Of these files, a.pdf is declared identical by the client, b.pdf is unknown to it, and
    // ignore.tmp has an extension outside the requested PDF list. The client in turn declares
    // c.pdf, which the server lacks.
    dossier.ecrire(QStringLiteral("serveur/A0001/a.pdf"), "AAA");
    dossier.ecrire(QStringLiteral("serveur/A0001/b.pdf"), "BBB");
    dossier.ecrire(QStringLiteral("serveur/A0001/ignore.tmp"), "T");
    service->definirDossierServeur(serveur);
    // Must be the hash of the very bytes written to a.pdf, in lower-case hexadecimal; otherwise
    // the file would not count as identical.
    const QString md5a =
        QString::fromLatin1(QCryptographicHash::hash("AAA", QCryptographicHash::Md5).toHex());
    const QString nomDossier = NomDossierSynchro(QStringLiteral("C:\\Cabinet\\A0001\\"));

    const Reponse ouverture =
        envoyer(QStringLiteral("SynchroOuvertureDossier"),
                corps.SynchroOuverture(nomDossier, {QStringLiteral("PDF")},
                                       {QStringLiteral("C:\\Cabinet\\A0001\\a.pdf=") + md5a,
                                        QStringLiteral("C:\\Cabinet\\A0001\\c.pdf=00")},
                                       {QStringLiteral("C:\\Cabinet\\A0001\\a.pdf=3"),
                                        QStringLiteral("C:\\Cabinet\\A0001\\c.pdf=1")}));
    ASSERT_FALSE(ouverture.erreur) << ouverture.texte.toStdString();
    const TReponseSynchroOuverture o = LireReponseSynchroOuverture(ouverture.texte);
    // The two lists go in opposite directions: c.pdf is missing on the server, b.pdf is missing on
    // the client. Neither a.pdf nor ignore.tmp appears in them.
    EXPECT_EQ(o.FichiersNonTrouves, QStringLiteral("c.pdf;"));
    EXPECT_EQ(o.FichiersARecuperer, QStringLiteral("b.pdf;"));

    // The request names the file but carries no folder member, so it comes after the opening,
    // which did name the folder.
    EXPECT_EQ(LireReponseSynchroRecuperation(envoyer(QStringLiteral("SynchroRecuperationFichier"),
                                                     corps.SynchroRecuperation(QStringLiteral("b.pdf")))
                                                 .texte),
              QStringLiteral("BBB"));

    // This makes 90 bytes in UTF-8, or 120 Base64 characters on two lines. The service must
    // therefore join the encoded lines while keeping the line break that belongs to the content.
    const QString contenu = QStringLiteral("Ligne é\r\n") + QString(80, u'x');
    const Reponse fermeture = envoyer(
        QStringLiteral("SynchroFermetureDossier"),
        corps.SynchroFermeture(nomDossier, QStringLiteral("a.pdf;"), QStringLiteral("c.pdf"), contenu));
    ASSERT_FALSE(fermeture.erreur) << fermeture.texte.toStdString();
    // a.pdf was in the first list of the closing request, the files to delete; c.pdf is the file
    // sent with its content.
    EXPECT_FALSE(QFile::exists(serveur + QStringLiteral("/A0001/a.pdf")));
    QFile c(serveur + QStringLiteral("/A0001/c.pdf"));
    // Opened without text mode, so the \r\n inside the content is compared as written.
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(c.readAll()), contenu);
}

TEST_F(ServiceWS, Https) {
    test::AutoriteTest autorite;
    // The certificate is issued for the loopback address, the host the client connects to, so that
    // the host name check can succeed.
    const test::CertificatServeur certificat = autorite.emettre({QStringLiteral("127.0.0.1")});
    const QString fichierAC = dossier.ecrire(QStringLiteral("ac.pem"), autorite.certificatPem());
    // Replaces the plain service started by SetUp; p, the enciphered name and adresse now describe
    // the HTTPS one.
    demarrer(&certificat);
    EXPECT_TRUE(adresse.ModeHttps);
    // An explicit port must win over the 443 used when an https address gives none.
    EXPECT_EQ(adresse.Port, service->port());
    EXPECT_EQ(LireReponseOuverture(
                  envoyer(QStringLiteral("OuvrirConnexion"), corps.OuvrirConnexion(), fichierAC).texte)
                  .TypeMoteur,
              QStringLiteral("ACCESS"));
    // An unknown authority is refused.
    EXPECT_TRUE(envoyer(QStringLiteral("OuvrirConnexion"), corps.OuvrirConnexion()).texte.isEmpty());
}

// Sends the same protocol to a service backed by MariaDB, to check what depends on the engine:
// detection of a MySQL base, the date literal, the counter, and field types and sizes.
TEST(ServiceWSMariaDB, BaseMySQLDerriereLeService) {
    EXIGER_SERVEUR_MARIADB();
    const test::VariableEnvironnement sansCle("OMBRISEL_CLE_SERVICE_WEB", std::nullopt);
    const auto service = test::ServiceWebTest::surMariaDB(QStringLiteral("ombrisel_ws_test"));
    TParametresServiceWeb p;
    p.SetUrl(service->url());
    p.NomBaseDeDonnees = QStringLiteral("ombrisel_ws_test");
    TCorpsServiceWeb corps(p);
    corps.CalculerNomBaseEncrypte();
    const TAdresseServiceWeb adresse = AnalyserAdresseServiceWeb(p);
    // Unlike the fixture's envoyer, this lets the client's exception escape, so a failed request
    // ends the test at once. The address is captured by reference and must outlive the lambda.
    const auto envoyer = [&](const QString& action, const QString& body) {
        TWebPostService client;
        ParametrerClientServiceWeb(client, adresse, 5000);
        client.SetAction(adresse.ActionWebPost + action);
        client.SetBody(body);
        client.Execute();
        return client.PostResult();
    };
    EXPECT_TRUE(
        LireReponseOuverture(envoyer(QStringLiteral("OuvrirConnexion"), corps.OuvrirConnexion())).BaseMySQL);
    // Removes a table left by an earlier run; it would make the CREATE fail, and a new table also
    // restarts the counter at 1.
    envoyer(QStringLiteral("Executer"), corps.Executer(QStringLiteral("DROP TABLE IF EXISTS t_ecriture")));
    envoyer(QStringLiteral("Executer"),
            corps.Executer(QStringLiteral("CREATE TABLE t_ecriture (ECR_CODE INT AUTO_INCREMENT PRIMARY KEY, "
                                          "ECR_LIB VARCHAR(50), ECR_DATE DATETIME)")));
    // The date literal written for a MySQL base is one MariaDB takes.
    const double dh = DateHeureEnJour(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // The literal becomes TIMESTAMP('2024-3-5 14:7:9'), with unpadded parts. The value is later
    // read back as 2024-03-05 14:07:09, which shows that the server understood it as the same
    // instant.
    const QString insert = QStringLiteral("INSERT INTO t_ecriture (ECR_LIB, ECR_DATE) VALUES ('L''été', %1)")
                               .arg(ValeurDateHeureWS(true, dh, 2024, 3, 5));
    qint64 compteur = 0;
    ASSERT_TRUE(
        LireEntierWS(envoyer(QStringLiteral("Insert"), corps.Transaction(insert, QStringLiteral("t_ecriture"),
                                                                         QStringLiteral("ECR_CODE"))),
                     compteur));
    EXPECT_EQ(compteur, 1);
    EXPECT_EQ(LireListeLignes(envoyer(
                  QStringLiteral("Select"),
                  corps.SelectListe(QStringLiteral("SELECT ECR_CODE, ECR_LIB, ECR_DATE FROM t_ecriture")))),
              QStringList(QStringLiteral("1£¤L'été£¤2024-03-05 14:07:09")));
    const TJeuResultatWS jeu = LireJeuResultat(
        envoyer(QStringLiteral("Select"), corps.Select(QStringLiteral("SELECT * FROM t_ecriture"),
                                                       QStringLiteral("t_ecriture"), true)));
    // Stops the test on a wrong count, since the lines below index the descriptors directly.
    ASSERT_EQ(jeu.Champs.size(), 3);
    // The descriptor reports the counter column as AUTOINC rather than as a plain integer, and the
    // size of 50 comes from VARCHAR(50).
    EXPECT_EQ(jeu.Champs[0].Type, QStringLiteral("AUTOINC"));
    EXPECT_EQ(jeu.Champs[1].Taille, 50);
    EXPECT_TRUE(LireReponseExiste(
        envoyer(QStringLiteral("Existe"), corps.Existe(QStringLiteral("ombrisel_ws_test")))));
    EXPECT_FALSE(
        LireReponseExiste(envoyer(QStringLiteral("Existe"), corps.Existe(QStringLiteral("absente")))));
}
