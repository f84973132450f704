// The portal client against a loopback HTTP server programmed with the portal's paths, statuses
// and bodies; every request is recorded (method, path, headers, body).
#include "environment/yavclient/U_DonneesVarlo.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "ged/U_WebServiceGED.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ServeurHttp.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using test::ReponseHttp;
using test::RequeteHttp;
using test::ServeurHttp;

namespace {

// Checks what the portal client sends and what it makes of the answers, using a loopback server
// whose handler each networked test supplies. Such a test creates the server, then gets its client
// from `client`, which puts the server's address on the collected command line before building the
// object. Several handlers capture a status and a body by reference, so changing these variables
// between calls changes the next answer. The fixture also opens an error journal with tracing on,
// which lets tests look for messages that must appear and secrets that must not.
ReponseHttp reponse(int statut, const QByteArray& corps, test::EntetesHttp entetes = {}) {
    ReponseHttp r;
    r.statut = statut;
    r.texteStatut = statut == 200   ? "OK"
                    : statut == 201 ? "Created"
                    : statut == 400 ? "Bad Request"
                                    : "Error";
    r.corps = corps;
    r.entetes = std::move(entetes);
    return r;
}

// The named parts of a multipart body: name -> content.
QMap<QByteArray, QByteArray> parties(const RequeteHttp& r) {
    QMap<QByteArray, QByteArray> p;
    const QByteArray type = r.entete("Content-Type");
    // Without a boundary there is nothing to split, and the map stays empty.
    const qsizetype b = type.indexOf("boundary=");
    if (b < 0)
        return p;
    // Takes all that follows "boundary=" (9 characters), so the boundary must be the last
    // parameter of the header and must not be quoted. In the body each delimiter has two more
    // dashes in front.
    const QByteArray limite = "--" + type.mid(b + 9);
    qsizetype pos = r.corps.indexOf(limite);
    while (pos >= 0) {
        // The 2 skips the line break that ends the delimiter line.
        const qsizetype debut = pos + limite.size() + 2;
        // The closing delimiter begins with the same text, so it bounds the last part. Nothing
        // follows it, and the next pass leaves the loop.
        const qsizetype suivant = r.corps.indexOf(limite, debut);
        if (suivant < 0)
            break;
        // The line break before a delimiter belongs to the delimiter, so 2 bytes are taken off;
        // otherwise a file's content would compare as two bytes too long.
        const QByteArray partie = r.corps.mid(debut, suivant - debut - 2);
        const qsizetype finEntetes = partie.indexOf("\r\n\r\n");
        const QByteArray entetes = partie.left(finEntetes);
        // Finds the first match, and `filename="` contains the same text, so the name has to come
        // before the file name in the part's headers.
        const qsizetype n = entetes.indexOf("name=\"");
        const QByteArray nom = entetes.mid(n + 6, entetes.indexOf('"', n + 6) - n - 6);
        // Content starts after the 4 bytes of the blank line. A repeated name would overwrite the
        // earlier part.
        p[nom] = partie.mid(finEntetes + 4);
        pos = suivant;
    }
    return p;
}

class Portail : public ::testing::Test {
protected:
    // Starts from a command line that holds just the program path, so an address collected earlier
    // cannot reach this test. The trace switch is global, hence its value is kept for TearDown.
    void SetUp() override {
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("portail.rpt"), true));
        traceAvant = ModeTrace;
        ModeTrace = true;
    }
    void TearDown() override {
        ModeTrace = traceAvant;
        FermerFichierErreurs();
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    }
    // A client of the loopback server.
    std::unique_ptr<TWebServiceVarlo> client(const ServeurHttp& s) {
        // The address must be collected before the client is built, as the client takes its server
        // and port from it. The "/portail" path is dropped: requests go to "/iDareduDarera".
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath(),
                                  QStringLiteral("/IP=http://127.0.0.1:%1/portail").arg(s.port())});
        return std::make_unique<TWebServiceVarlo>();
    }
    // Reads the file again at each call, so a test sees what has been logged so far. The
    // conversion from the ANSI code page lets accented messages compare as text.
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }

    test::DossierTemporaire dossier;
    bool traceAvant = false;
};

TEST_F(Portail, BaseAddressGivesRootServerPortAndMode) {
    struct Cas {
        const char* hote; // nullptr: no "/IP"
        const char* racine;
        const char* serveur;
        int port;
        bool https;
    } cas[] = {
        {"https://Portail.Exemple.fr:8443/chemin/page", "https://portail.exemple.fr:8443/iDareduDarera",
         "portail.exemple.fr", 8443, true},
        {nullptr, "", "", 80, false},
        {"  http://hote.fr/x ", "http://hote.fr/iDareduDarera", "hote.fr", 80, false},
        {"http://hote.fr:8o/", "http://hote.fr:8o/iDareduDarera", "hote.fr", 80, false},
        {"https://hote.fr", "", "", 80, false},
        {"https://hote.fr/", "https://hote.fr/iDareduDarera", "hote.fr", 443, true},
    };
    for (const Cas& c : cas) {
        QStringList ligne{QCoreApplication::applicationFilePath()};
        if (c.hote)
            ligne << QStringLiteral("/IP=") + QString::fromUtf8(c.hote).trimmed();
        CollecterLigneDeCommande(ligne);
        SCOPED_TRACE(c.hote ? c.hote : "défaut");
        EXPECT_EQ(UrlRacinePortail(), QString::fromUtf8(c.racine));
        // A new client for each row, because the address is taken when the client is built.
        TWebServiceVarlo w;
        EXPECT_EQ(w.Server(), QString::fromUtf8(c.serveur));
        EXPECT_EQ(w.Port(), c.port);
        EXPECT_EQ(w.WebPost().ModeHttps(), c.https);
    }
    // The last row is still in force here. The host address keeps the form it was given, with its
    // final slash, unlike the root.
    EXPECT_EQ(HotePortail(), QStringLiteral("https://hote.fr/"));
}

TEST_F(Portail, HeaderCarriesTheKnownIdentifiersAndTheTraceMasksThem) {
    ServeurHttp s([](const RequeteHttp&) { return reponse(200, "[]"); });
    auto w = client(s);
    TListeTypeDocument types;
    w->GetTypesDocuments(types);
    RequeteHttp r = s.derniereRequete();
    EXPECT_EQ(r.methode, "GET");
    EXPECT_EQ(r.cible, "/iDareduDarera/ZuvPublic.svc/PANIERE/getTypesDocuments");
    EXPECT_EQ(r.entete("Content-Type"), "application/json; Accept-Charset=ISO8859-1");
    // Identifiers that are not known yet leave their headers empty, and the request still goes
    // out.
    EXPECT_TRUE(r.entete("CNX").isEmpty());
    EXPECT_TRUE(r.entete("UUID").isEmpty());

    // The spaces around the value must not reach the header.
    w->SetCNX(QStringLiteral("  cnx-secret-1 "));
    w->GetTypesDocuments(types);
    r = s.derniereRequete();
    EXPECT_EQ(r.entete("CNX"), "cnx-secret-1");
    EXPECT_TRUE(r.entete("UUID").isEmpty());
    w->SetUUID(QStringLiteral("uuid-secret-2"));
    w->GetTypesDocuments(types);
    r = s.derniereRequete();
    EXPECT_EQ(r.entete("CNX"), "cnx-secret-1");
    EXPECT_EQ(r.entete("UUID"), "uuid-secret-2");
    const QString log = journal();
    EXPECT_TRUE(log.contains(QStringLiteral("GetTypesDocuments")));
    // Shows that the trace did mention the identifier's header; without it, an empty journal would
    // pass the two absence checks that follow.
    EXPECT_TRUE(log.contains(QStringLiteral("WebServicePaniere CNX=")));
    EXPECT_FALSE(log.contains(QStringLiteral("cnx-secret-1")));
    EXPECT_FALSE(log.contains(QStringLiteral("uuid-secret-2")));
}

TEST_F(Portail, IdentifiersAndPasswordsNeverTravelInClearToAnotherHost) {
    ServeurHttp s([](const RequeteHttp&) { return reponse(200, "{\"UUID\":\"u\"}"); });
    auto w = client(s);
    // Only the host changes and the client stays in plain HTTP, which is the case to be refused.
    // Names under ".invalid" do not resolve, so a failed connection could throw too; the journal
    // message checked below tells the two apart.
    w->SetServer(QStringLiteral("portail.exemple.invalid"));
    TListeTypeDocument types;
    EXPECT_THROW(w->GetUID(QStringLiteral("u"), QStringLiteral("mdp"), QStringLiteral("c")), EWebPostService);
    w->SetCNX(QStringLiteral("c"));
    EXPECT_THROW(w->GetTypesDocuments(types), EWebPostService);
    EXPECT_THROW(w->ReserverDocument(1), EWebPostService);
    EXPECT_THROW(w->DownloadDocument(1), EWebPostService);
    EXPECT_TRUE(journal().contains(QStringLiteral("le portail doit être joint en HTTPS !")));
    EXPECT_TRUE(s.requetes().isEmpty());
    // The same calls to this machine are allowed.
    w->SetServer(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(w->GetUID(QStringLiteral("u"), QStringLiteral("mdp"), QStringLiteral("c")),
              QStringLiteral("u"));
    EXPECT_TRUE(LiaisonProtegee(w->WebPost()));
    // HTTPS makes another host acceptable. Only the check itself is asked here; no request is
    // made.
    w->WebPost().SetServer(QStringLiteral("portail.fr"));
    w->WebPost().SetModeHttps(true);
    EXPECT_TRUE(LiaisonProtegee(w->WebPost()));
}

TEST_F(Portail, ListsLoadOnlyFromValidAnswers) {
    QByteArray corps;
    int statut = 200;
    ServeurHttp s([&](const RequeteHttp&) { return reponse(statut, corps); });
    auto w = client(s);
    // One list serves every row. The third row fills it with two documents, so the zero expected
    // after a 201 or an unreadable body shows that a refused answer also empties the list.
    TListeDocument docs;
    struct Cas {
        int statut;
        QByteArray corps;
        int attendus;
    } cas[] = {
        {200, "{}", 0},
        {200, "[]", 0},
        {200, "[{\"id\":\"7\",\"nom\":\"b\"},{\"id\":\"8\",\"nom\":\"a\"}]", 2},
        {201, "[{\"id\":\"7\",\"nom\":\"b\"}]", 0},
        {200, "pas du JSON", 0},
    };
    for (const Cas& c : cas) {
        statut = c.statut;
        corps = c.corps;
        w->GetDocuments(12, fdrNonReserve, docs);
        EXPECT_EQ(docs.Count(), c.attendus) << c.corps.constData();
        // The raw body stays available even when the answer was refused.
        EXPECT_EQ(w->RetourValeur(), QString::fromUtf8(c.corps));
    }
    // The path ends with the type asked for, 12, and the number sent for fdrNonReserve, 2.
    EXPECT_EQ(s.derniereRequete().cible, "/iDareduDarera/ZuvPublic.svc/PANIERE/getDocuments/12/2");
    statut = 200;
    corps = "[{\"id\":\"7\",\"nom\":\"b\"}]";
    w->GetDocumentsGED(docs);
    EXPECT_EQ(docs.Count(), 1);
    EXPECT_EQ(s.derniereRequete().methode, "POST");
    // With no filter given, the request still carries the filter object with an empty list.
    EXPECT_EQ(s.derniereRequete().corps, "{\"filtre\":{\"daaIds\":[]}}");
    corps = "{\"id\":\"41\",\"nom\":\"Facture Ã\"}"; // valid UTF-8: the "Ã" is kept
    auto d = w->GetDocument(41);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ID(), 41);
    EXPECT_EQ(d->Nom(), QStringLiteral("Facture Ã"));
    // An empty object gives a null pointer, not a document with empty fields, so callers must test
    // the result.
    corps = "{}";
    EXPECT_FALSE(w->GetDocument(41));
    statut = 500;
    corps = "panne";
    EXPECT_THROW(w->GetTypesDocuments(*std::make_unique<TListeTypeDocument>()), EWebPostService);
    // The status can still be read after the exception.
    EXPECT_EQ(w->Status(), QStringLiteral("500"));
}

TEST_F(Portail, AnswerRepairTable) {
    // A lone "Ã" becomes "à" and the character after it stays. Longer pairs must therefore win
    // over the lone character, or "Ã©" would come out as "à©" and not "é". "Ã¬" gives a plain "i".
    const std::pair<const char*, const char*> cas[] = {
        {"Ã©tÃ© Ã  PÃ¢ques", "été à  Pâques"}, {"Ã¬le", "ile"}, {"Ã®Ã¯Ã´Ã§Ã¨ÃªÃ«Ã¤", "îïôçèêëä"}, {"Ã", "à"}};
    for (const auto& [brut, repare] : cas)
        EXPECT_EQ(ReparerReponsePortail(QString::fromUtf8(brut)), QString::fromUtf8(repare)) << brut;
}

TEST_F(Portail, StatusesOfReservationDownloadAndOcr) {
    int statut = 200;
    QByteArray corps;
    test::EntetesHttp entetes;
    ServeurHttp s([&](const RequeteHttp&) { return reponse(statut, corps, entetes); });
    auto w = client(s);
    struct Cas {
        int statut;
        QByteArray corps;
        // With a 200 the body decides. A 400 counts as done whatever it says, and a 201 does not
        // count even with "true". Reserving and releasing follow the same table.
        bool attendu;
    } reservations[] = {
        {200, "true", true}, {200, "false", false}, {400, "refus", true}, {201, "true", false}};
    for (const Cas& c : reservations) {
        statut = c.statut;
        corps = c.corps;
        EXPECT_EQ(w->ReserverDocument(5), c.attendu) << c.statut;
        EXPECT_EQ(w->LibererDocument(5), c.attendu) << c.statut;
    }
    EXPECT_EQ(s.derniereRequete().cible, "/iDareduDarera/ZuvPublic.svc/PANIERE/libereDocument/5");
    statut = 500;
    EXPECT_THROW(w->ReserverDocument(5), EWebPostService);

    const Cas ocr[] = {
        {200, "true", true}, {200, "FALSE", false}, {200, "", false}, {400, "{\"Message\":\"x\"}", false}};
    for (const Cas& c : ocr) {
        statut = c.statut;
        corps = c.corps;
        // Starts at the opposite of what is expected, so the row passes only if the call or the
        // catch sets the value.
        bool r = !c.attendu;
        try {
            r = w->OCRDocumentDisponible(9);
        } catch (const EWebPostService&) {
            // An exception is taken as "not available", so a refused request may either throw or
            // return false.
            r = false;
        }
        EXPECT_EQ(r, c.attendu) << c.corps.constData();
    }

    // A download: the file name reduced to a plain base name, the bytes unchanged.
    statut = 200;
    // The length is given because the body holds a NUL: without it the array would stop after the
    // 4 characters of "%PDF". The 15 bytes are 7 up to \xfe and 8 for " binaire".
    corps = QByteArray("%PDF\0\xff\xfe binaire", 15);
    // Everything up to the last separator, of either kind, is cut, which leaves "fac:ture?.pdf";
    // then ":" and "?" are removed.
    entetes = {{"Content-Disposition", "attachment; filename=\"..\\../etc/fac:ture?.pdf\""}};
    // The slash must travel as %2F, or the identifier would split into two path segments and shift
    // the ones after it.
    w->SetCNX(QStringLiteral("c/1"));
    w->SetUUID(QStringLiteral("u"));
    EXPECT_EQ(w->DownloadDocument(77), QStringLiteral("facture.pdf"));
    EXPECT_EQ(w->RetourOctets(), corps);
    EXPECT_EQ(s.derniereRequete().cible.toStdString(),
              "/iDareduDarera/ZuvPublic.svc/PANIERE/downloadDocument/c%2F1/u/77");
    // The file name is also accepted without quotes. This download has no identifiers in its path,
    // unlike the one before.
    entetes = {{"Content-Disposition", "attachment; filename=doc.pdf"}};
    EXPECT_EQ(w->DownloadDocumentGED(78), QStringLiteral("doc.pdf"));
    EXPECT_EQ(s.derniereRequete().cible, "/iDareduDarera/ZuvPublic.svc/v1/Ged/Documents/78/fichier");
    // A 400 gives an empty name without an exception, while a 500 throws, so callers have to
    // handle both.
    statut = 400;
    entetes = {};
    EXPECT_EQ(w->DownloadDocumentGED(78), QString());
    statut = 500;
    EXPECT_THROW(w->DownloadDocumentGED(78), EWebPostService);
}

TEST_F(Portail, InvoiceReadingGivesTheValidAnswerOrNothing) {
    int statut = 200;
    QByteArray corps = "{\"montant\":\"12,50\"}";
    ServeurHttp s([&](const RequeteHttp&) { return reponse(statut, corps); });
    auto w = client(s);
    EXPECT_EQ(w->RecupererInfosLAD(8, 2), QStringLiteral("{\"montant\":\"12,50\"}"));
    EXPECT_EQ(s.derniereRequete().cible, "/iDareduDarera/ZuvPublic.svc/v1/Paniere/OCR/Facture/infos");
    // The type travels as text and one lower than the argument: 2 is sent as "1", and 1 as "0".
    EXPECT_EQ(s.derniereRequete().corps, "{\"typeFacture\" : \"1\"}");
    // An empty array is valid JSON but holds no reading, so it gives an empty text.
    corps = "[]";
    EXPECT_EQ(w->RecupererInfosLAD(8, 1), QString());
    EXPECT_EQ(s.derniereRequete().corps, "{\"typeFacture\" : \"0\"}");
    // Here a 500 does not throw: the caller gets an empty text and the cause goes to the journal.
    statut = 500;
    EXPECT_EQ(w->RecupererInfosLAD(8, 1), QString());
    EXPECT_TRUE(journal().contains(
        QStringLiteral("Erreur lors de l'appel à la fonction \"/Paniere/OCR/Facture/infos\" du WS IOrdane")));
}

TEST_F(Portail, GetUidBodyKeepsQuotesAndBackslashesAsData) {
    ServeurHttp s([](const RequeteHttp&) { return reponse(200, "{\"UUID\":\"abc-123\",\"autre\":1}"); });
    auto w = client(s);
    // Pasted unescaped into the body, this password would close its own string and add a "blog"
    // member set to true. The parsed body must keep it whole, with "blog" still false.
    const QString mdp = QStringLiteral("p\"a\\ss\"}, \"blog\":true");
    EXPECT_EQ(w->GetUID(QStringLiteral("O'Neil \"le\" \\ chef"), mdp, QStringLiteral("cnx")),
              QStringLiteral("abc-123"));
    const RequeteHttp r = s.derniereRequete();
    EXPECT_EQ(r.cible, "/iDareduDarera/ZuviYavClientService.svc/getUID");
    const nlohmann::json j = nlohmann::json::parse(r.corps.toStdString());
    EXPECT_EQ(j.at("CNX"), "cnx");
    EXPECT_EQ(j.at("sCode"), "O'Neil \"le\" \\ chef");
    EXPECT_EQ(QString::fromStdString(j.at("sPass").get<std::string>()), mdp);
    EXPECT_EQ(j.at("blog"), false);
    // Tracing is on, so the call may be logged, but this piece of the password must not be.
    EXPECT_FALSE(journal().contains(QStringLiteral("a\\ss")));
}

TEST_F(Portail, MultipartUploads) {
    int statut = 200;
    QByteArray corps;
    ServeurHttp s([&](const RequeteHttp&) { return reponse(statut, corps); });
    auto w = client(s);
    const QString fichier = dossier.ecrire(QStringLiteral("facture 1.pdf"), "%PDF contenu");
    // A missing file is refused before anything is sent, as the empty request list shows.
    EXPECT_FALSE(w->EnvoyerDocument(dossier.fichier(QStringLiteral("absent.pdf")), 3, QStringLiteral("x")));
    EXPECT_TRUE(s.requetes().isEmpty());
    for (int st : {200, 201}) {
        statut = st;
        EXPECT_TRUE(w->EnvoyerDocument(fichier, 3, QStringLiteral("Note de frais")));
        const RequeteHttp r = s.derniereRequete();
        EXPECT_EQ(r.cible, "/iDareduDarera/api/v1/panieres/documents");
        const auto p = parties(r);
        EXPECT_EQ(p.value("type"), "3");
        EXPECT_EQ(p.value("commentaire"), "Note de frais");
        EXPECT_EQ(p.value("file"), "%PDF contenu");
    }

    // Both 200 and 201 succeed. The Id is returned as text whether it came as a number or a
    // string, and "-1" stands for an answer without one. On failure the text is the Message when
    // the body has one, otherwise the body itself; a 500 gives false here and no exception.
    struct Cas {
        int statut;
        QByteArray corps;
        bool succes;
        const char* retour;
    } cas[] = {
        {201, "{\"Id\":57}", true, "57"},
        {200, "{\"Id\":\"58\"}", true, "58"},
        {200, "{}", true, "-1"},
        {400, "{\"Message\":\"Dossier inconnu\"}", false, "Dossier inconnu"},
        {500, "panne", false, "panne"},
    };
    for (const Cas& c : cas) {
        statut = c.statut;
        corps = c.corps;
        EXPECT_EQ(w->EnvoyerDocumentGED(fichier, 14), c.succes) << c.corps.constData();
        EXPECT_EQ(w->RetourValeur(), QString::fromUtf8(c.retour));
        EXPECT_EQ(parties(s.derniereRequete()).value("idArboged"), "14");
    }
    // The client must still be set to throw on errors after these uploads, or later calls would
    // fail silently.
    EXPECT_TRUE(w->WebPost().GenererExceptionPost());
}

// The opener below captures nothing, so it records through this static list. The list outlives the
// test and has to be cleared before use.
std::vector<QString>& ouverts() {
    static std::vector<QString> v;
    return v;
}

TEST_F(Portail, OpeningTheBasketPageCountingAndDocumentUrl) {
    ServeurHttp s([](const RequeteHttp& r) {
        if (r.cible.endsWith("getTypesDocuments"))
            return reponse(200, "[{\"idID\":\"1\",\"famille\":2},{\"idID\":\"4\",\"famille\":3},{\"idID\":"
                                "\"6\",\"famille\":2}]");
        if (r.cible.endsWith("/1/2"))
            return reponse(200, "[{\"id\":\"10\"},{\"id\":\"11\"}]");
        if (r.cible.endsWith("/6/2"))
            return reponse(200, "[{\"id\":\"12\"}]");
        // Any other path gets one document, so asking for type 4, which belongs to another family,
        // would make the count 4.
        return reponse(200, "[{\"id\":\"99\"}]");
    });
    auto w = client(s);
    // Types 1 and 6 are of family 2; they hold 2 and 1 documents, hence 3. No type has family 5,
    // so that count is 0.
    EXPECT_EQ(w->NombreDocumentParFamille(2), 3);
    EXPECT_EQ(w->NombreDocumentParFamille(5), 0);

    ouverts().clear();
    DefinirOuvreurDocument([](const QString& document, const QString&) {
        ouverts().push_back(document);
        return true;
    });
    // In the address "%" must become %25 and "&" %26, which gives "c%252%26x". Left as it is, the
    // "&" would end the CNX parameter early.
    w->SetCNX(QStringLiteral("c%2&x"));
    w->SetUUID(QStringLiteral("u1"));
    w->OuvrirVarlo();
    // Removed before the assertions, since a failed ASSERT leaves the test at once and would keep
    // this opener installed.
    DefinirOuvreurDocument(nullptr);
    ASSERT_EQ(ouverts().size(), 1u);
    EXPECT_EQ(ouverts()[0],
              QStringLiteral("http://127.0.0.1:%1/iDareduDarera?CMD=PANIEREWEB&CNX=c%252%26x&UUID=u1")
                  .arg(s.port()));
    EXPECT_EQ(
        w->UrlAppelDocumentVarlo(33),
        QStringLiteral("http://127.0.0.1:%1/iDareduDarera/ZuvPaniereService.svc/PANIERE/c%252%26x/u1/33")
            .arg(s.port()));
}

} // namespace
