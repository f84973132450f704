// Wrappers of the current run: creation, connection with the current collaborator, the portal's
// REST paths in client-access mode, the payroll and tele-declaration singletons.
#include "FixtureEnvironnement.h"

#include "environment/gestion/U_TypesGestion.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Plateforme.h"
#include "tests/support/ServeurHttp.h"

#include <QtCore/QFile>
#include <nlohmann/json.hpp>

namespace {

using test::ReponseHttp;
using test::RequeteHttp;
using test::ServeurHttp;

using DialogueYav = FixtureEnvironnement;

// The same refused creation has three outcomes depending on the configuration: an exception when
// the registry key is missing, nil when no central server is set, and an exception followed by nil
// when one is. The steps build on each other, so their order matters.
TEST_F(DialogueYav, CreationRefuseeOuEchecSignaleUneFois) {
    // client-access mode: refused before anything is created
    CrochetsYavClient().ModeAccesClient = [] { return true; };
    EXPECT_THROW(CreerDialogueYavClient<TIConnexion>(false), EGestion);
    // The count proves that the refusal comes from the mode check and not from a service created
    // and then dropped.
    EXPECT_EQ(yav->ServicesCrees(QStringLiteral("Connexion")), 0);
    // The hook has to be cleared before the next call, which would otherwise be refused in the
    // same way.
    CrochetsYavClient().ModeAccesClient = nullptr;

    EXPECT_NE(CreerDialogueYavClient<TIConnexion>(false), nullptr);

    yav->RefuserCreation(QStringLiteral("Connexion"), QStringLiteral("refus (sandbox)"));
    // the configuration key is missing
    try {
        CreerDialogueYavClient<TIConnexion>(false);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral(
                "Impossible de lire la clé de registre \"Software\\TILGO-DREMU\\Global\\Repertoires\" !"));
    }
    // no central server configured: nil, silently
    ecrireRegistre(QStringLiteral("Repertoires"), QStringLiteral("Libelle"), QStringLiteral("Cabinet"));
    // The key now exists but names no server. Central services are then treated as not in use, so
    // the creation failure is not an error.
    EXPECT_EQ(CreerDialogueYavClient<TIConnexion>(false), nullptr);
    // a central server on the command line: reported once, nil afterwards
    CollecterLigneDeCommande({QStringLiteral("/SERVER=s"), QStringLiteral("/BASE=b")});
    // The first failure carries the text given by the refused creation, after a line break. The
    // identical call further down returns nil, so callers must be ready for a null pointer as well
    // as for the exception.
    try {
        CreerDialogueYavClient<TIConnexion>(false);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Erreur lors de communication avec YavClient, la liaison ne peut pas être "
                                 "établie !\r\nrefus (sandbox)"));
    }
    EXPECT_EQ(CreerDialogueYavClient<TIConnexion>(false), nullptr);
}

TEST_F(DialogueYav, ServeurDeLaConfigurationNommeeSurLaLigneDeCommande) {
    yav->RefuserCreation(QStringLiteral("Production"), QStringLiteral("(sandbox)"));
    // The number after "/CONFIG:" picks the registry key "Repertoires4", where the central server
    // and base are written. The creation failure is therefore reported and not passed over as a
    // missing configuration.
    CollecterLigneDeCommande({QStringLiteral("/CONFIG:4")});
    ecrireRegistre(QStringLiteral("Repertoires4"), QStringLiteral("GedVantorServeur"), QStringLiteral("srv"));
    ecrireRegistre(QStringLiteral("Repertoires4"), QStringLiteral("GedVantorBase"), QStringLiteral("yav"));
    EXPECT_THROW(CreerDialogueYavClient<TZuvProduction>(true), EGestion);
}

TEST_F(DialogueYav, ConnexionAvecLeCollaborateurCourant) {
    collaborateurCourant();
    TRecupZuvGed ged;
    // None of the three wrappers is given credentials: they take those of the current
    // collaborator. The recorded call shows the order passed on to the service: login, password,
    // server, base.
    EXPECT_TRUE(ged.Connecter());
    TLiaisonXum xum;
    EXPECT_TRUE(xum.Connecter());
    TVarloYav varlo;
    EXPECT_TRUE(varlo.Connecter());
    EXPECT_EQ(yav->Appels(QStringLiteral("Ged.Connect")).front().Arguments,
              (QStringList{QStringLiteral("ADM"), QStringLiteral("secret"), yav->Serveur, yav->Base}));
    ContexteGestion().Collaborateur = QStringLiteral("AUTRE");
    // A collaborator unknown to the service makes the connection return false, without an
    // exception. A new wrapper is used so that the connection already made above plays no part.
    EXPECT_FALSE(TRecupZuvGed().Connecter());
}

TEST_F(DialogueYav, DocumentsDisponiblesDesTypesAchatEtVente) {
    collaborateurCourant();
    TypeIDossier d;
    d.Code = QStringLiteral("D1");
    yav->AjouterDossier(d);
    yav->TypesVarlo = {{QStringLiteral("1"), QStringLiteral("Achat")},
                       {QStringLiteral("2"), QStringLiteral("Vente")}};
    yav->TypesAchat = {QStringLiteral("1")};
    yav->TypesVente = {QStringLiteral("2")};
    // Builds a document of the given type; the reserved flag is what takes it out of the available
    // count.
    const auto doc = [](const char* id, const char* type, bool reserve) {
        TInfoDocumentVarloYav i;
        i.id = QString::fromLatin1(id);
        i.nomFichier = i.id + QStringLiteral(".pdf");
        i.type = {QString::fromLatin1(type), QString()};
        i.reserve = reserve;
        return i;
    };
    yav->DocumentsVarlo = {doc("10", "1", false), doc("11", "1", true), doc("12", "2", false),
                           doc("13", "2", false)};
    TVarloYav varlo;
    // Types "1" (purchase) and "2" (sale) are counted together: documents 10, 12 and 13 remain,
    // and 11 is left out because it is reserved, hence 3.
    EXPECT_EQ(varlo.NombreDocumentDisponibleACVE(QStringLiteral("D1")), 3);
    ContexteGestion().Collaborateur.clear();
    // With no current collaborator the count is 0 and not an error, so a caller cannot tell this
    // from a dossier without documents.
    EXPECT_EQ(TVarloYav().NombreDocumentDisponibleACVE(QStringLiteral("D1")), 0);
}

// Client-access mode replaces the service objects with HTTP requests to the portal. These tests
// run them against a local server and look at what was really sent.
class PortailClient : public FixtureEnvironnement {
protected:
    static void SetUpTestSuite() {
        // A proxy taken from the environment could divert the requests meant for 127.0.0.1. The
        // variables are removed for the rest of the process and are not put back.
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
    }
    void SetUp() override {
        // The common set-up runs first, so that the hook and the command line set after it are the
        // ones the tests see.
        FixtureEnvironnement::SetUp();
        CrochetsYavClient().ModeAccesClient = [] { return true; };
        CollecterLigneDeCommande({QStringLiteral("/UUID=u-1"), QStringLiteral("/CNX=c2")});
    }
    // The commons' address is the starting point for the portal's: its "/svc" path does not appear
    // in the requests, which go to "/iDareduDarera/" on the same host and port. To be called once
    // the server exists, since the port is read from it.
    void viser(const ServeurHttp& s) {
        AdrSrvDonnees = QStringLiteral("http://127.0.0.1:%1/svc").arg(s.port());
    }
};

TEST_F(PortailClient, TransfertEnGedPosteLeDocument) {
    ServeurHttp serveur([](const RequeteHttp&) {
        ReponseHttp r;
        // The portal answers with the new identifier as bare text, which the wrapper converts into
        // its integer result.
        r.corps = "4321";
        return r;
    });
    viser(serveur);
    TVarloYav varlo;
    EXPECT_EQ(varlo.Service(), nullptr); // no service object in client-access mode
    EXPECT_EQ(varlo.TransfertDocumentEnGed(77, 5, QDate(2024, 3, 1), QStringLiteral("Facture \"mars\"")),
              4321);
    const RequeteHttp q = serveur.derniereRequete();
    EXPECT_EQ(q.methode, QByteArray("POST"));
    EXPECT_EQ(q.cible, QByteArray("/iDareduDarera/ZuvPublic.svc/v1/Paniere/Documents/77/transfereGed"));
    // Both identifying headers come from "/UUID=" and "/CNX=" on the command line.
    EXPECT_EQ(q.entete("UUID"), QByteArray("u-1"));
    EXPECT_EQ(q.entete("CNX"), QByteArray("c2"));
    EXPECT_EQ(q.entete("Content-Type"), QByteArray("application/json"));
    const nlohmann::json corps = nlohmann::json::parse(q.corps.toStdString());
    EXPECT_EQ(corps["idArboged"], 5);
    // Milliseconds since 1970 for 1 March 2024 at midnight UTC: 1709251200 seconds times 1000. A
    // conversion through local time would give another number on a machine in another time zone.
    EXPECT_EQ(corps["dateEcriture"], "/Date(1709251200000)/");
    EXPECT_EQ(corps["nomDocument"], "Facture \"mars\""); // escaped by the JSON writer

    // Refused before any request: bad ids, no date, a path in client-access mode.
    const qsizetype n = serveur.requetes().size();
    EXPECT_EQ(varlo.TransfertDocumentEnGed(-1, 5, QDate(2024, 3, 1), QStringLiteral("x")), -1);
    EXPECT_EQ(varlo.TransfertDocumentEnGed(1, -1, QDate(2024, 3, 1), QStringLiteral("x")), -1);
    EXPECT_EQ(varlo.TransfertDocumentEnGed(1, 5, QDate(), QStringLiteral("x")), -1);
    EXPECT_EQ(
        varlo.TransfertDocumentEnGed(1, 5, QDate(2024, 3, 1), QStringLiteral("x"), QStringLiteral("/tmp/f")),
        -1);
    // Comparing the request count shows that the -1 results come from the checks on the arguments
    // and not from an answer of the portal.
    EXPECT_EQ(serveur.requetes().size(), n);
}

TEST_F(PortailClient, ReponseNonEntiereOuErreurDuPortail) {
    ServeurHttp serveur([](const RequeteHttp& q) {
        ReponseHttp r;
        // The document number in the path selects the answer: 1 gets a success whose body is not a
        // number, any other number gets a 500 with its reason in the "ZuvError" header.
        if (q.cible.contains("/1/")) {
            r.corps = "pas un id";
        } else {
            r.statut = 500;
            r.texteStatut = "Internal Server Error";
            r.entetes = {{"ZuvError", "Document introuvable"}};
        }
        return r;
    });
    viser(serveur);
    TVarloYav varlo;
    // An unreadable identifier gives -1 without an exception, whereas an HTTP error throws with
    // the header's text in preference to the status text. Callers have to handle both.
    EXPECT_EQ(varlo.TransfertDocumentEnGed(1, 5, QDate(2024, 3, 1), QStringLiteral("x")), -1);
    try {
        varlo.TransfertDocumentEnGed(2, 5, QDate(2024, 3, 1), QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Document introuvable"));
    }
    AdrSrvDonnees = QStringLiteral("http://127.0.0.1:1/svc"); // nobody listens: the transport's text
    EXPECT_THROW(varlo.ExtraireDocument(3), EGestion);
}

TEST_F(PortailClient, FichierExtraitDansLeDossierTemporairePrive) {
    // The ten bytes of the PDF heading followed by the 256 possible byte values. Zero bytes, line
    // ends and bytes above 127 would reveal a text conversion or a cut at the first zero.
    QByteArray octets("%PDF-1.4\r\n");
    for (int i = 0; i < 256; ++i)
        octets += char(i);
    struct Cas {
        QByteArray disposition;
        // The name comes from the answer, so its directories are dropped whether written with "/"
        // or "\": "../../etc/x.pdf" becomes "x.pdf". Otherwise the file could be written outside
        // the private temporary directory.
        QString nom;
    } const table[] = {{"attachment; filename=\"a b.pdf\"", QStringLiteral("a b.pdf")},
                       {"attachment; filename=\"../../etc/x.pdf\"", QStringLiteral("x.pdf")},
                       {"attachment; filename=..\\..\\y.pdf", QStringLiteral("y.pdf")}};
    for (const Cas& c : table) {
        // The handler captures the bytes and the current case by reference; both outlive the
        // server, which is destroyed at the end of the pass.
        ServeurHttp serveur([&](const RequeteHttp&) {
            ReponseHttp r;
            r.corps = octets;
            r.entetes = {{"Content-Type", "application/pdf"}, {"Content-Disposition", c.disposition}};
            return r;
        });
        viser(serveur);
        TVarloYav varlo;
        const QString chemin = varlo.ExtraireDocument(9);
        EXPECT_EQ(chemin, RepertoireTemporairePrive() + u'/' + c.nom);
        EXPECT_EQ(serveur.derniereRequete().methode, QByteArray("GET"));
        EXPECT_EQ(serveur.derniereRequete().cible,
                  QByteArray("/iDareduDarera/ZuvPublic.svc/v1/Paniere/Documents/9/fichier"));
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
        EXPECT_EQ(f.readAll(), octets); // bytes unchanged
        f.remove();
        // A destination path is refused in client-access mode, here with an empty result.
        EXPECT_TRUE(varlo.ExtraireDocument(9, QStringLiteral("/tmp/x")).isEmpty());
    }
}

TEST_F(DialogueYav, SingletonPaie) {
    collaborateurCourant();
    yav->RefuserCreation(QStringLiteral("Paie"), QStringLiteral("absent"));
    try {
        TZuvPaieYavClient::GetInstance();
        ADD_FAILURE();
    } catch (const EZuvException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Echec d'instanciation de l'objet")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TZuvPaieYavClient.GetInstance()")));
    }
    // The failed creation leaves no instance behind, which is what lets the next GetInstance() try
    // again and succeed.
    EXPECT_FALSE(TZuvPaieYavClient::InstanceExiste());
    yav->RetirerProgrammation();
    TZuvPaieYavClient& p = TZuvPaieYavClient::GetInstance();
    EXPECT_EQ(&p, &TZuvPaieYavClient::GetInstance());
    // Two GetInstance() calls share one service object.
    EXPECT_EQ(yav->ServicesCrees(QStringLiteral("Paie")), 1);
    EXPECT_TRUE(p.Connecter()); // the current collaborator and central server
    EXPECT_EQ(yav->Appels(QStringLiteral("Paie.Connect")).front().Arguments,
              (QStringList{QStringLiteral("ADM"), QStringLiteral("secret"), yav->Serveur, yav->Base}));
    // The instance lives until it is released explicitly; the count then shows that its service
    // object goes with it.
    TZuvPaieYavClient::LibererInstance();
    EXPECT_FALSE(TZuvPaieYavClient::InstanceExiste());
    EXPECT_EQ(yav->ServicesLiberes(QStringLiteral("Paie")), 1);
}

TEST_F(DialogueYav, SingletonTeleDeclaration) {
    TZuvWSVOVUzo& w = TZuvWSVOVUzo::GetInstance();
    EXPECT_EQ(&w, &TZuvWSVOVUzo::GetInstance());
    w.DeposerDocument(QStringLiteral("envoi"), TTeleProcedureWSVovUzo::DSN, QStringLiteral("/tmp/f.xml"),
                      false);
    // The procedure type is passed on as its ordinal in text form, so changing the order of the
    // enumeration would change what the service receives.
    const auto appels = yav->Appels(QStringLiteral("WSVovUzo.DeposerDocument"));
    ASSERT_EQ(appels.size(), 1u);
    EXPECT_TRUE(appels.front().Arguments.contains(QStringLiteral("8"))); // DSN's ordinal
    // Explicit release, as for the payroll singleton, so that the instance does not outlast the
    // test.
    TZuvWSVOVUzo::LiberationInstance();
    EXPECT_EQ(yav->ServicesLiberes(QStringLiteral("WSVovUzo")), 1);
}

} // namespace
