// The basket client against a loopback HTTP server, and the GED names of entry documents on a
// generated firm whose journals and firm parameters carry document-name masks.
#include "ged/U_PaniereGED.h"

#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_WebPostService.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/support/Dossiers.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/ServeurHttp.h"

#include <QtCore/QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using test::ReponseHttp;
using test::RequeteHttp;
using test::ServeurHttp;

namespace {

// Runs the basket client's real HTTP calls against a loopback server, then checks the names built
// for entry documents on a generated firm. The server's handler reads `statut` and `corps` when a
// request comes in, so a test sets these fields first and makes its call afterwards. SetUp starts
// the server before it installs the hook, because the hook needs the port. The naming tests use a
// second fixture that writes masks into the journals and the firm while the databases are built,
// then calls the naming function through one helper.
class Paniere : public ::testing::Test {
protected:
    void SetUp() override {
        s = std::make_unique<ServeurHttp>([this](const RequeteHttp&) {
            ReponseHttp r;
            r.statut = statut;
            r.texteStatut = statut == 200 ? "OK" : "Erreur";
            r.corps = corps;
            return r;
        });
        const int port = s->port();
        crochets->ParametrerServicePortail = [port](TWebPostService& w) {
            w.SetHeader(QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip"));
            w.SetServer(QStringLiteral("127.0.0.1"));
            w.SetPort(port);
        };
    }
    int statut = 200;
    QByteArray corps;
    std::unique_ptr<ServeurHttp> s;
    // Declared after the server, so it is destroyed before it; the server therefore outlives the
    // guard.
    test::GardeCrochets<TCrochetsYavClient> crochets{CrochetsYavClient()};
    test::DossierTemporaire dossier;
};

TEST_F(Paniere, TransferIntoTheGed) {
    TWebServicePaniere w;
    w.SetCNX(QStringLiteral("cnx"));
    // Adding 0.5 to a whole day number gives noon. The request must then carry 19787.5 days since
    // 1970 times 86,400,000 ms, which is 1709640000000.
    const double le5Mars2024 = DateEnJour(QDate(2024, 3, 5)) + 0.5;
    // Nothing is sent without a document, a folder and a date.
    EXPECT_EQ(w.TransfertDocumentEnGed(7, 3, 0, QStringLiteral("x")), -1);
    EXPECT_EQ(w.TransfertDocumentEnGed(-1, 3, le5Mars2024, QStringLiteral("x")), -1);
    EXPECT_EQ(w.TransfertDocumentEnGed(7, -1, le5Mars2024, QStringLiteral("x")), -1);
    // A body that is not a number also yields -1, so the return value alone would not show that
    // the arguments stopped the call. The empty request list does.
    EXPECT_TRUE(s->requetes().isEmpty());

    corps = "1234";
    // Quotes and a backslash would break a JSON body joined by hand. Parsing the body below and
    // comparing the name shows that they were escaped and come back unchanged.
    const QString nom = QStringLiteral("Facture \"Dupont\" \\ mars");
    EXPECT_EQ(w.TransfertDocumentEnGed(7, 3, le5Mars2024, nom), 1234);
    const RequeteHttp r = s->derniereRequete();
    EXPECT_EQ(r.methode, "POST");
    EXPECT_EQ(r.cible, "/iDareduDarera/ZuvPublic.svc/v1/Paniere/Documents/7/transfereGed");
    EXPECT_EQ(r.entete("CNX"), "cnx");
    EXPECT_EQ(r.entete("Content-Type"), "application/json; Accept-Charset=ISO8859-1");
    const nlohmann::json j = nlohmann::json::parse(r.corps.toStdString());
    EXPECT_EQ(j.at("idArboged"), 3);
    EXPECT_EQ(j.at("dateEcriture"), "/Date(1709640000000)/"); // 5 March 2024 at noon
    EXPECT_EQ(QString::fromStdString(j.at("nomDocument").get<std::string>()), nom);

    // Failure shows in two ways: an unreadable number or a 400 gives -1, with the status still
    // readable afterwards, while a 500 throws.
    corps = "pas un nombre";
    EXPECT_EQ(w.TransfertDocumentEnGed(7, 3, le5Mars2024, nom), -1);
    statut = 400;
    corps = "refus";
    EXPECT_EQ(w.TransfertDocumentEnGed(7, 3, le5Mars2024, nom), -1);
    EXPECT_EQ(w.Status(), QStringLiteral("400"));
    statut = 500;
    EXPECT_THROW(w.TransfertDocumentEnGed(7, 3, le5Mars2024, nom), EWebPostService);
}

TEST_F(Paniere, DeletionIsTrueOnlyOnTrue) {
    TWebServicePaniere w;
    // The body decides, and its case counts: "True" is refused. A 400 is read like a 200, so its
    // "true" still means deleted.
    const struct {
        int statut;
        QByteArray corps;
        bool attendu;
    } cas[] = {{200, "true", true},
               {200, "True", false},
               {200, "false", false},
               {400, "true", true},
               {400, "", false}};
    for (const auto& c : cas) {
        statut = c.statut;
        corps = c.corps;
        EXPECT_EQ(w.SupprimerDocumentVarlo(42), c.attendu) << c.statut << c.corps.constData();
    }
    EXPECT_EQ(s->derniereRequete().cible, "/iDareduDarera/ZuvPaniereService.svc/supprimeDocuments");
    EXPECT_EQ(s->derniereRequete().corps, "{\"tabPdocId\":[42]}");
    statut = 500;
    EXPECT_THROW(w.SupprimerDocumentVarlo(42), EWebPostService);
}

TEST_F(Paniere, CacheDeletesTheLocalFilesOfItsDocuments) {
    TCacheListeDocumentPaniere cache;
    const QString a = dossier.ecrire(QStringLiteral("a.pdf"), "a");
    const QString b = dossier.ecrire(QStringLiteral("b.pdf"), "b");
    // Lies in the same folder but is not in the cache, so it would reveal a deletion that emptied
    // the whole folder.
    const QString garde = dossier.ecrire(QStringLiteral("garde.pdf"), "c");
    // The empty path stands between two real ones: if the deletion stopped at a document without a
    // local file, b.pdf would remain.
    for (const QString& f : {a, QString(), b}) {
        auto d = std::make_unique<TDocument>(QStringLiteral("x.pdf"));
        d->CheminFic = f;
        cache.ListeDocument().Add(std::move(d));
    }
    cache.SupprimerDocumentTemp();
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(garde));
    // Only the files go; the three entries stay in the list.
    EXPECT_EQ(cache.ListeDocument().Count(), 3);
}

// Journal AC: "[JNL]-[PIECE]-[DATE]" with "AAAAMMJJ"; journal VT: no masks (the firm's apply);
// the firm: "[TTC] [TIERS] [DATE]" with "JJ/MM".
class NomsDocuments : public FixtureDossierCompta {
protected:
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        // The mask has spaces at both ends, and the expected name "AC-12-20240305" has none, so
        // they must be trimmed.
        base.executer(QStringLiteral("UPDATE JOURNAL SET JNL_MASQ_PIECE = \"  [JNL]-[PIECE]-[DATE] \", "
                                     "JNL_MASQ_DATE = \"AAAAMMJJ\" WHERE JNL_CODE = \"AC\""));
        base.executer(
            QStringLiteral("UPDATE JOURNAL SET JNL_MASQ_PIECE = \"[NOM_DOC]_[FACTURE]_[CPT_LIB]_[DOSSIER]_"
                           "[EXERCICE]\", JNL_MASQ_DATE = \"\" WHERE JNL_CODE = \"OD\""));
    }
    void completerCommun(TJetStore& commun) override {
        commun.executer(
            QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_MASQ_PIECE = \"[TTC] [TIERS] [DATE]\", "
                           "CAB_MASQ_DATE = \"JJ/MM\""));
    }
    // Fixes every argument but the journal, amount, currency and document name, so a difference
    // between two results comes from those four or from the masks. The name comes back through the
    // last parameter.
    static QString nom(const char* journal, const char* ttc, const char* devise, const char* nomDoc = "") {
        QString r;
        NomDocumentPiece(QString::fromLatin1(journal), QStringLiteral("12"), QStringLiteral("F-9"),
                         QStringLiteral("F000123"), QStringLiteral("Fournisseur Martin"),
                         test::jourCompta(2024, 3, 5), test::euros(ttc), QString::fromLatin1(devise),
                         QString::fromUtf8(nomDoc), r);
        return r;
    }
};

TEST_F(NomsDocuments, MasksOfTheJournalOrOfTheFirm) {
    EXPECT_EQ(nom("AC", "10", ""), QStringLiteral("AC-12-20240305"));
    // The amount loses its sign and gets a thousands separator and two decimals: -1234.5 becomes
    // "1 234,50". An empty currency shows as E, USD as U.
    EXPECT_EQ(nom("VT", "-1234.5", ""), QStringLiteral("1 234,50 E F000123 05/03"));
    EXPECT_EQ(nom("VT", "99", "USD"), QStringLiteral("99,00 U F000123 05/03"));
    EXPECT_EQ(nom("OD", "1", "", "Relevé"), QStringLiteral("Relevé_F-9_Fournisseur Martin_0001_2024"));
    // With no document name the tag stays in the text as written, while the other tags are still
    // replaced.
    EXPECT_EQ(nom("OD", "1", ""), QStringLiteral("[NOM_DOC]_F-9_Fournisseur Martin_0001_2024"));
    // An unknown journal has no masks.
    EXPECT_EQ(nom("ZZ", "1", ""), QStringLiteral("[NOM_DOC]"));
    // A journal without masks in a firm without masks.
    ExecuterSQL(QStringLiteral("DB_C_COMPTA"),
                QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_MASQ_PIECE = \"\", "
                               "CAB_MASQ_DATE = \"\""));
    rafraichir({&TDataModuleBDDCompta::TableCABINET_PARAMETRE});
    // The result is the bare tag even though a document name is given, so this fallback is
    // returned as it stands and is not filled in like a mask.
    EXPECT_EQ(nom("VT", "1", "", "Facture"), QStringLiteral("[NOM_DOC]"));
}

} // namespace
