// The company login window against a loopback portal (HTTPS with the test authority): the typed
// login, refusals and the three-attempt rule, the silent login, what an accepted login records,
// and the refusal of plain HTTP outside this machine.
#include "FixtureFenetres.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/ouverture/F_AccesDastel.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_Cryptage.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/ServeurHttp.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <nlohmann/json.hpp>

namespace {

using test::ReponseHttp;
using test::RequeteHttp;

// The reason travels in the ZuvError header, not in the body. Its é is given as the UTF-8 bytes C3
// A9, and the log check further down expects to find it decoded as "Identifiants refusés".
ReponseHttp refus() {
    ReponseHttp r;
    r.statut = 401;
    r.texteStatut = "Unauthorized";
    r.entetes = {{"ZuvError", "Identifiants refus\xc3\xa9s"}};
    return r;
}

// A default reply with no body, hence no session identifier: the login must take it as a refusal
// although no error is reported.
ReponseHttp vide() {
    return ReponseHttp();
}

// Each element of `variables` is itself a string holding a JSON object, so the client has to parse
// twice. CABCOMPTA and DOSSCOMPTA are the keys whose values end up in the commons module; AUTRE is
// there as a key with no such use, and brings the count to three.
ReponseHttp accepte() {
    ReponseHttp r;
    r.entetes = {{"Content-Type", "application/json"}};
    r.corps = R"({"dossierEnCours":"ADR-77","UUID":"uuid-42","variables":[)"
              R"("{\"Key\":\"CABCOMPTA\",\"Value\":\"CABX\"}","{\"Key\":\"AUTRE\",\"Value\":\"1\"}",)"
              R"("{\"Key\":\"DOSSCOMPTA\",\"Value\":\"DOSY\"}"]})";
    return r;
}

// Portal and client run in the same process. A test queues replies, logs in through the window or
// the silent call, then looks at the requests the server received, the messages shown, the log and
// the globals the login changed.
class AccesDastel : public FixtureFenetres {
protected:
    void SetUp() override {
        FixtureFenetres::SetUp();
        // Kept for TearDown, because both SetUp and an accepted login rewrite this global address.
        adresse = AdrSrvDonnees;
        // The server's certificate is issued by the test authority, so this authority has to be
        // installed before the first HTTPS request for the certificate to be verified.
        DefinirFichierCertificatsACParDefaut(
            dossier.ecrire(QStringLiteral("ac.pem"), autorite.certificatPem()));
        // The address already carries a query, so an accepted login has to add its identifier with
        // "&". Its cnx=c1 differs from the /CNX= parameter below, which lets the request check
        // tell which of the two was sent.
        AdrSrvDonnees = QStringLiteral("https://127.0.0.1:%1/quorel/ws?cnx=c1").arg(serveur.port());
        AjouterParametre(QStringLiteral("/CNX=cnx-1"));
        // The portal's client as the commons on the data web service would set it up: this test's
        // portal (the set-up itself is the web addresses' business).
        DataModuleBDDCommun();
        // The members are read at each call, not copied here, so a test can redirect the client
        // after SetUp by changing `serveurPortail`, `portPortail` or `httpsPortail`.
        CrochetsYavClient().ParametrerServicePortail = [this](TWebPostService& s) {
            s.SetHeader(QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip"));
            s.SetServer(serveurPortail);
            s.SetPort(portPortail);
            s.SetModeHttps(httpsPortail);
        };
    }
    void TearDown() override {
        DefinirFichierCertificatsACParDefaut(QString());
        AdrSrvDonnees = adresse;
        FixtureFenetres::TearDown();
    }
    // One queued reply is used up per request, in order, and an empty queue refuses. A test that
    // queues nothing therefore gets a refusal each time. The lock covers calls coming from a
    // server thread; tests fill the queue before they send anything.
    ReponseHttp repondre(const RequeteHttp&) {
        std::lock_guard<std::mutex> garde(verrou);
        if (reponses.isEmpty())
            return refus();
        return reponses.takeFirst();
    }
    // Real key events, unlike setText, go through the edits' own key handling. The key code comes
    // from the upper-case letter, as Qt's letter keys do ('a' gives 65, Qt::Key_A), while the
    // event's text keeps the case typed.
    static void taper(QLineEdit* e, const QString& texte) {
        for (const QChar c : texte) {
            QKeyEvent appui(QEvent::KeyPress, c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode()),
                            Qt::NoModifier, QString(c));
            QApplication::sendEvent(e, &appui);
        }
    }
    int executer(TFormAccesDastel& f, const std::function<void(TFormAccesDastel&)>& action) {
        return executerModal<TFormAccesDastel>(
            f, [](TFormAccesDastel& x) { return x.exec(); }, action);
    }
    // The password is written in a JSON string: quotes and backslashes must survive.
    const QString motDePasse = QStringLiteral("p\"w\\é");

    // The declaration order matters: the authority issues the certificate, the server uses the
    // certificate, the lock and the queue, and `portPortail` reads the server's port. Destruction
    // runs in reverse, so the server goes before what its handler uses.
    test::AutoriteTest autorite;
    test::CertificatServeur certificat = autorite.emettre({QStringLiteral("127.0.0.1")});
    std::mutex verrou;
    QList<ReponseHttp> reponses;
    // Passing the certificate makes this server speak HTTPS; the plain server of the last test is
    // built without one.
    test::ServeurHttp serveur{[this](const RequeteHttp& r) { return repondre(r); }, &certificat};
    QString adresse;
    QString serveurPortail = QStringLiteral("127.0.0.1");
    int portPortail = serveur.port();
    bool httpsPortail = true;
};

TEST_F(AccesDastel, LoginEnMajusculesSansBlancsMotDePasseAvecSaCasse) {
    TFormAccesDastel f;
    f.show();
    // "ab cd" loses its blank and is raised to "ABCD"; "a B" loses its blank too but stays "aB".
    taper(f.EditLogin, QStringLiteral("ab cd"));
    taper(f.EditMDP, QStringLiteral("a B"));
    EXPECT_EQ(f.EditLogin->text(), QStringLiteral("ABCD"));
    EXPECT_EQ(f.EditMDP->text(), QStringLiteral("aB"));
    EXPECT_EQ(f.EditMDP->echoMode(), QLineEdit::Password);
    f.hide();
}

// Two refusals (the portal's error, then an empty reply): two plain warnings, the window stays;
// the third try is accepted.
TEST_F(AccesDastel, DeuxRefusPuisAccepte) {
    // One reply per click: the 401, the empty reply, then the acceptance for i = 2.
    reponses = {refus(), vide(), accepte()};
    TFormAccesDastel fenetre;
    const int r = executer(fenetre, [this](TFormAccesDastel& f) {
        for (int i = 0; i < 3; ++i) {
            taper(f.EditLogin, QStringLiteral("abcd"));
            f.EditMDP->setText(motDePasse);
            f.BitBtnOk->click();
            // Both edits are emptied after every attempt, the accepted one included, which is why
            // the loop fills them again each time.
            EXPECT_TRUE(f.EditLogin->text().isEmpty() && f.EditMDP->text().isEmpty());
            // The third click is accepted and ends the dialog, so visibility is checked for the
            // first two attempts alone.
            if (i < 2) {
                EXPECT_TRUE(f.isVisible());
            }
        }
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(messages.Textes(), (QStringList{QStringLiteral("Login ou mot de passe incorrect !"),
                                              QStringLiteral("Login ou mot de passe incorrect !")}));
    EXPECT_EQ(fenetre.CodeDossierIOrdane, QStringLiteral("ADR-77"));

    // The request.
    const RequeteHttp requete = serveur.derniereRequete();
    EXPECT_EQ(requete.methode, QByteArray("POST"));
    // The path does not derive from the commons address, whose own path is /quorel/ws.
    EXPECT_EQ(requete.cible, QByteArray("/iDareduDarera/ZuvPublic.svc/v1/authByLogin"));
    EXPECT_EQ(requete.entete("Content-Type"), QByteArray("application/json"));
    const nlohmann::json corps = nlohmann::json::parse(requete.corps.toStdString());
    // Comparing parsed JSON leaves key order and escaping style out of the test, yet proves that
    // the quote, the backslash and the é (C3 A9) arrive intact.
    EXPECT_EQ(corps,
              (nlohmann::json{
                  {"parametres", {{"CNX", "cnx-1"}, {"login", "ABCD"}, {"password", "p\"w\\\xc3\xa9"}}}}));

    // What the session leaves behind: commons address, command line, production codes.
    EXPECT_EQ(AdrSrvDonnees,
              QStringLiteral("https://127.0.0.1:%1/quorel/ws?cnx=c1&UUID=uuid-42").arg(serveur.port()));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/UUID=")), QStringLiteral("uuid-42"));
    EXPECT_EQ(ValeurParametre(QStringLiteral("/LOGIN=")), QStringLiteral("ABCD"));
    // The clear password parameter ends up empty; the password stays available in scrambled form
    // under /PASSCRYPTE=, readable with the same key.
    EXPECT_TRUE(ValeurParametre(QStringLiteral("/MDPC=")).isEmpty());
    EXPECT_EQ(DecrypterMotDePasse(ValeurParametre(QStringLiteral("/PASSCRYPTE=")), CleMotDePasse()),
              motDePasse);
    // These come from the CABCOMPTA and DOSSCOMPTA entries of the reply.
    EXPECT_EQ(DataModuleBDDCommun().CodeCabProdDeYavClient, QStringLiteral("CABX"));
    EXPECT_EQ(DataModuleBDDCommun().CodeDosProdDeYavClient, QStringLiteral("DOSY"));

    // The portal's error is logged; identifiers and the password never are.
    const QString log = journal();
    EXPECT_TRUE(log.contains(QStringLiteral("Identifiants refusés"))) << log.toStdString();
    // The start of the password is enough to search for, so a truncated copy in the log would be
    // caught as well.
    for (const char* secret : {"ABCD", "cnx-1", "uuid-42", "p\"w"})
        EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;
}

TEST_F(AccesDastel, TroisiemeRefusFermeAvecAnnuler) {
    TFormAccesDastel fenetre;
    const int r = executer(fenetre, [](TFormAccesDastel& f) {
        for (int i = 0; i < 3; ++i) {
            // The queue is empty, so each click is refused. The password is left blank, and such
            // an attempt counts towards the three like any other.
            f.EditLogin->setText(QStringLiteral("X"));
            f.BitBtnOk->click();
        }
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(messages.Textes(),
              (QStringList{QStringLiteral("Login ou mot de passe incorrect !"),
                           QStringLiteral("Login ou mot de passe incorrect !"),
                           QStringLiteral("Login ou mot de passe incorrect ! 3 essais maximum !")}));
    // A refused login must leave no session identifier on the command line.
    EXPECT_FALSE(ParametrePresent(QStringLiteral("/UUID=")));
}

TEST_F(AccesDastel, AnnulerSansRequete) {
    // ConnecterAccesClient blocks in the window's modal loop, so the click has to be scheduled
    // beforehand; the zero timer fires once that loop runs.
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<TFormAccesDastel*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        f->BitBtnAnnuler->click();
    });
    QString dossierCentral;
    EXPECT_FALSE(ConnecterAccesClient(false, dossierCentral));
    EXPECT_TRUE(serveur.requetes().isEmpty());
}

// Login and password from the command line, the window never shown: the first refusal is final.
TEST_F(AccesDastel, ConnexionSilencieuse) {
    AjouterParametre(QStringLiteral("/LOGIN=SOCIETE"));
    // Longer than the edit takes when typed.
    const QString long24 = QStringLiteral("Mdp1-0123456789-abcdefgh");
    // All 24 characters must reach the portal, which the request check below confirms: the silent
    // login must not cut the password to the edit's length.
    AjouterParametre(QStringLiteral("/MDPC=") + long24);
    {
        TFormAccesDastel f;
        // Nothing is queued yet, so the portal refuses. The parameters survive this refusal: the
        // second login below succeeds without adding them again, and /MDPC= is found empty after
        // that success.
        EXPECT_FALSE(f.AuthenticationLogin());
        EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Login ou mot de passe incorrect !")});
        EXPECT_FALSE(f.FormAffiche);
    }
    reponses = {accepte()};
    QString dossierCentral;
    EXPECT_TRUE(ConnecterAccesClient(true, dossierCentral));
    EXPECT_EQ(dossierCentral, QStringLiteral("ADR-77"));
    const nlohmann::json corps = nlohmann::json::parse(serveur.derniereRequete().corps.toStdString());
    EXPECT_EQ(corps["parametres"]["login"], "SOCIETE");
    EXPECT_EQ(corps["parametres"]["password"], long24.toStdString());
    EXPECT_TRUE(ValeurParametre(QStringLiteral("/MDPC=")).isEmpty());
}

TEST_F(AccesDastel, IdentifiantDeSessionDansLAdresseDesCommuns) {
    const QString racine = QStringLiteral("https://127.0.0.1:%1/quorel/ws").arg(serveur.port());
    // The three cases: an existing query is extended with "&", an address that already has an
    // identifier stays unchanged, even in lower case and with another value, and an address
    // without a query gets "?".
    const std::pair<QString, QString> cas[] = {
        {racine + QStringLiteral("?cnx=c1"), racine + QStringLiteral("?cnx=c1&UUID=uuid-42")},
        {racine + QStringLiteral("?cnx=c1&uuid=ancien"), racine + QStringLiteral("?cnx=c1&uuid=ancien")},
        {racine, racine + QStringLiteral("?UUID=uuid-42")},
    };
    for (const auto& [avant, apres] : cas) {
        AdrSrvDonnees = avant;
        reponses = {accepte()};
        TFormAccesDastel f;
        // An accepted login empties /MDPC=, so the parameters are supplied again on each turn.
        AjouterParametre(QStringLiteral("/LOGIN=S"));
        AjouterParametre(QStringLiteral("/MDPC=M"));
        EXPECT_TRUE(f.AuthenticationLogin()) << avant.toStdString();
        EXPECT_EQ(AdrSrvDonnees, apres);
    }
}

// Plain HTTP only to this machine (test servers); elsewhere nothing is sent. A portal that cannot
// be set up is a refusal too, logged, never raised.
TEST_F(AccesDastel, HttpEnClairRefuseHorsDeCetteMachine) {
    TReponseConnexionPortail reponse;
    {
        // The guard puts the fixture's hook back at the end of this block; the cases after it rely
        // on that hook to pick up the changed members.
        test::GardeCrochets crochets(CrochetsYavClient());
        crochets->ParametrerServicePortail = [](TWebPostService&) {
            throw EGestion(QStringLiteral("L'url indiqué n'appartient pas à Quorel."));
        };
        EXPECT_FALSE(AuthentifierPortailParLogin(QStringLiteral("c"), QStringLiteral("L"),
                                                 QStringLiteral("M"), reponse));
        EXPECT_TRUE(journal().contains(QStringLiteral("L'url indiqué n'appartient pas à Quorel.")));
    }

    // The .invalid domain is reserved and never resolves. The log must name the HTTPS rule, not a
    // failed connection, which shows the refusal comes from the rule itself.
    serveurPortail = QStringLiteral("portail.exemple.invalid");
    portPortail = 80;
    httpsPortail = false;
    EXPECT_FALSE(
        AuthentifierPortailParLogin(QStringLiteral("c"), QStringLiteral("L"), QStringLiteral("M"), reponse));
    EXPECT_TRUE(journal().contains(QStringLiteral("le portail doit être joint en HTTPS")));

    // `httpsPortail` is still false here, so the loopback address alone is what makes plain HTTP
    // acceptable.
    test::ServeurHttp clair([](const RequeteHttp&) { return accepte(); });
    serveurPortail = QStringLiteral("127.0.0.1");
    portPortail = clair.port();
    // An assertion that stops the test, since the checks after it read the reply this call fills.
    ASSERT_TRUE(
        AuthentifierPortailParLogin(QStringLiteral("c"), QStringLiteral("L"), QStringLiteral("M"), reponse));
    EXPECT_EQ(reponse.UUID, QStringLiteral("uuid-42"));
    EXPECT_EQ(reponse.Variables.size(), 3);
}

} // namespace
