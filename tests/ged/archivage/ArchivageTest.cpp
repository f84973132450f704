// Archiving into the GED through the double of the central client's GED service, on a generated
// firm whose dossier 0001 is open in accounting (exercise 2025, previous ones 2024 and 2023), and
// through a loopback portal server in the client access. The GED program is not installed: the
// sheet's run stops at its checks (a warning box).
#include "ged/U_UtilsGed.h"

#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_Cryptage.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/ged/support/FenetresErreurs.h"
#include "tests/ged/support/Textes.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/ServeurHttp.h"

// The GED utilities' names are seen by this file's code alone: in a unity unit a directive at
// file scope would make them meet the client library's document classes in the headers that
// follow.
namespace test_archivage {
using namespace U_UtilsGed;
using test::jourCompta;
using test::liste;

// Runs the filings against the double yav in place of the central client. A test programs the
// double's answers, files through TGedVantor, then reads back the recorded calls with depots() and
// the messages through boites and fenetres. SetUp gives the program and the double the same
// collaborator, server and password, so a change on one side has to be made on the other.
class Archivage : public FixtureDossierCompta {
protected:
    void SetUp() override {
        FixtureDossierCompta::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here before going on.
        if (HasFatalFailure())
            return;
        yav->AjouterCollaborateur(CodeCollaborateurCourant(), QStringLiteral("Admin"),
                                  QStringLiteral("Secret"));
        YavClientSQLServeur = yav->Serveur;
        YavClientSqlBase = yav->Base;
        // Supplies the scrambled form of the password registered in clear above; both have to stay
        // the same password.
        DefinirMotDePasseCollaborateurYav(
            [] { return CrypterMotDePasse(QStringLiteral("Secret"), CleMotDePasse(), false); });
    }
    void TearDown() override {
        // The provider outlives the fixture, so an empty password replaces it and later tests
        // don't inherit this one.
        DefinirMotDePasseCollaborateurYav([] { return QString(); });
        FixtureDossierCompta::TearDown();
    }
    // Adds two previous exercises once the base fixture has filled the dossier: 2024 in the first
    // slot, 2023 in the second. The tests on tegNM1 and on a date of March 2024 depend on these
    // bounds.
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        base.executer(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_DEB_EX1 = ?, PAR_FIN_EX1 = ?, PAR_DEB_EX2 = ?, "
                           "PAR_FIN_EX2 = ?"),
            {jourCompta(2024, 1, 1), jourCompta(2024, 12, 31), jourCompta(2023, 1, 1),
             jourCompta(2023, 12, 31)});
    }
    QString fichier(const QString& nom) const {
        return dossier.ecrire(QStringLiteral("docs/") + nom, "%PDF-1.4\n");
    }
    // Filings made, each as its arguments: path, folder, name, origin, fiscal year, signature,
    // date, then the criteria.
    std::vector<test::AppelYav> depots(const char* operation = "Ged.ajouteDocumentAuto") const {
        return yav->Appels(QLatin1String(operation));
    }
    // Several tests call this while their TGedVantor is still alive, so the service has to be
    // freed by the end of the filing and not by the object's destructor.
    void verifierLiberation() const {
        EXPECT_EQ(yav->ServicesCrees(QStringLiteral("Ged")), yav->ServicesLiberes(QStringLiteral("Ged")));
    }

    std::shared_ptr<test::DoubleYavClient> yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation{yav};
    test::GardeCrochets<TCrochetsYavClient> crochetsYav{CrochetsYavClient(), test::vides};
    TInterceptionMessages boites;
    test::FenetresErreursFermees erreurs;
    // Refers into erreurs, which must stay declared before it. The list grows through a test:
    // index 0 is the first window, index 1 the second.
    QList<QStringList>& fenetres = erreurs.lignes;
};

// An element reads "path;name;flag;criteria", with the last three optional. For
// "x.pdf;Bilan.pdf;1;TYPE=Liasse" the name loses its extension, the signature argument is "2" and
// the criteria are passed on. For "GED.PDF;Bilan.pdf" the name keeps its extension and the
// signature is "0". With no name, the file's own serves, without its extension.
TEST_F(Archivage, NamesFlagsAndCriteriaOfOneDocument) {
    yav->IdDocumentGed = QStringLiteral("4711");
    yav->ArbogedIdClassement = QStringLiteral("12");
    yav->ProgrammerResultat(QStringLiteral("Ged.getCodeExerciceFromDate"), QStringLiteral("EX25"));
    yav->ProgrammerResultat(QStringLiteral("Ged.getLibelleFromArbogedid"), QStringLiteral("Racine\tBilans"));
    const struct {
        QString element;
        const char* nom;
        const char* signature;
        const char* critere;
    } cas[] = {
        {fichier(QStringLiteral("GED.PDF")) + QStringLiteral(";Bilan.pdf"), "Bilan.pdf", "0", nullptr},
        {fichier(QStringLiteral("x.pdf")) + QStringLiteral(";Bilan.pdf;1;TYPE=Liasse"), "Bilan", "2",
         "TYPE=Liasse"},
        {fichier(QStringLiteral("Relevé 2024.pdf")), "Relevé 2024", "0", nullptr},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // The previous case's calls would otherwise stay, and the count of one filing and the
        // reads at index 0 would no longer concern this case.
        yav->EffacerAppels();
        TGedVantor g;
        EXPECT_EQ(g.ArchiverDocumentsAuto(-3, QStringLiteral("Bilans"), {c.element}, tegN, 0, false), 4711);
        const auto d = depots();
        ASSERT_EQ(d.size(), 1u);
        const QStringList& a = d[0].Arguments;
        EXPECT_EQ(a.value(0), c.element.section(u';', 0, 0));
        EXPECT_EQ(a.value(1), QStringLiteral("0")); // a negative folder is the root
        EXPECT_EQ(a.value(2), QString::fromUtf8(c.nom));
        EXPECT_EQ(a.value(3), QString());
        EXPECT_EQ(a.value(4), QStringLiteral("EX25"));
        EXPECT_EQ(a.value(5), QLatin1String(c.signature));
        EXPECT_EQ(a.value(7), c.critere ? QString::fromLatin1(c.critere) : QString());
        // The current exercise's end names its fiscal year.
        EXPECT_EQ(yav->Appels(QStringLiteral("Ged.getCodeExerciceFromDate")).at(0).Arguments,
                  QStringList{QStringLiteral("20251231")});
        EXPECT_EQ(g.ArbogedID, 12);
        EXPECT_EQ(g.ArbogedCH, QStringLiteral("Racine\tBilans"));
        EXPECT_TRUE(fenetres.isEmpty());
    }
    // Enciphered documents go through the enciphered filing, whatever the mode.
    yav->EffacerAppels();
    TGedVantor g;
    g.DocCrypte = true;
    EXPECT_EQ(g.ArchiverDocumentsManu(2, {cas[0].element}, tegN, 0, false, false), 4711);
    EXPECT_EQ(depots("Ged.ajouteDocumentCrypteAuto").size(), 1u);
    EXPECT_TRUE(depots("Ged.ajouteDocumentManuel").empty());
    verifierLiberation();
}

// The dossier's exercises cover 2023 to 2025, so 15 June 2019 matches none. The fiscal year is
// asked first for the date itself, then for the end of its calendar year; neither has a programmed
// answer, so the year is created and the "EX19" returned goes into the filing.
TEST_F(Archivage, DateOutsideEveryFiscalYearCreatesItsCalendarYear) {
    yav->ProgrammerResultat(QStringLiteral("Ged.creerExercice"), QStringLiteral("EX19"));
    TGedVantor g;
    // The added 0.5 is half a day: the time must not show in the date sent, "20190615".
    g.ArchiverDocumentsManu(7, {fichier(QStringLiteral("a.pdf"))}, tegN, jourCompta(2019, 6, 15) + 0.5, false,
                            true);
    EXPECT_EQ(yav->Appels(QStringLiteral("Ged.getCodeExerciceFromDate")).size(), 2u);
    EXPECT_EQ(yav->Appels(QStringLiteral("Ged.getCodeExerciceFromDate")).at(0).Arguments,
              liste({"20190615"}));
    EXPECT_EQ(yav->Appels(QStringLiteral("Ged.getCodeExerciceFromDate")).at(1).Arguments,
              liste({"20191231"}));
    ASSERT_EQ(yav->Appels(QStringLiteral("Ged.creerExercice")).size(), 1u);
    EXPECT_EQ(yav->Appels(QStringLiteral("Ged.creerExercice")).at(0).Arguments,
              liste({"20191231", "20190101"}));
    const auto d = depots("Ged.ajouteDocumentManuel");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].Arguments.value(1), QStringLiteral("7"));
    EXPECT_EQ(d[0].Arguments.value(4), QStringLiteral("EX19"));
    EXPECT_EQ(d[0].Arguments.last(), QStringLiteral("true")); // into another dossier

    // A date of a known exercise other than the one asked takes that exercise's year.
    yav->EffacerAppels();
    // tegN asks for 2025, but the date given wins: 1 March 2024 lies in the first previous
    // exercise, so its bounds 20240101 and 20241231 are used. The lookup has no programmed answer
    // here either, hence a creation again.
    g.ArchiverDocumentsManu(7, {fichier(QStringLiteral("a.pdf"))}, tegN, jourCompta(2024, 3, 1), false,
                            false);
    EXPECT_EQ(yav->Appels(QStringLiteral("Ged.getCodeExerciceFromDate")).at(1).Arguments,
              liste({"20241231"}));
    EXPECT_EQ(yav->Appels(QStringLiteral("Ged.creerExercice")).at(0).Arguments,
              liste({"20241231", "20240101"}));
    verifierLiberation();
}

// The steps share one double and one list of windows, so their order matters: each removes or sets
// again the programming it needs, and the windows opened add up.
TEST_F(Archivage, FailuresGiveMinusOneAndTheirLines) {
    const QString doc = fichier(QStringLiteral("a.pdf"));
    yav->ProgrammerResultat(QStringLiteral("Ged.getCodeExerciceFromDate"), QStringLiteral("EX25"));
    // Answered "0": no document.
    yav->IdDocumentGed = QStringLiteral("0");
    {
        TGedVantor g;
        // Filler text, to show that a failed filing clears the path left from before.
        g.ArbogedCH = QStringLiteral("avant");
        EXPECT_EQ(g.ArchiverDocumentsAuto(4, QStringLiteral("Compta"), {doc}, tegN, 0, true), -1);
        EXPECT_EQ(g.ArbogedID, -1);
        EXPECT_EQ(g.ArbogedCH, QString());
    }
    // The component's failure, its full message first.
    yav->IdDocumentGed = QStringLiteral("8");
    yav->InjecterErreur(QStringLiteral("Ged.ajouteDocumentAuto"), QStringLiteral("court"),
                        QStringLiteral("complet"));
    {
        TGedVantor g;
        // The same document is given twice to show that a first failure does not stop the run:
        // both lines arrive in a single window.
        EXPECT_EQ(g.ArchiverDocumentsAuto(4, QStringLiteral("Compta"), {doc, doc}, tegN, 0, true), -1);
    }
    ASSERT_EQ(fenetres.size(), 1);
    EXPECT_EQ(fenetres[0], liste({"LIAISON GED : complet", "LIAISON GED : complet"}));
    // The dossier unknown to the service: its short message, nothing filed.
    yav->RetirerProgrammation();
    yav->EffacerAppels();
    yav->InjecterErreur(QStringLiteral("Ged.SetCodeDossier"), QStringLiteral("Dossier inconnu"),
                        QStringLiteral("Dossier inconnu (détail)"));
    {
        TGedVantor g;
        EXPECT_EQ(g.ArchiverDocumentsAuto(4, QString(), {doc}, tegN, 0, true), -1);
    }
    EXPECT_EQ(fenetres.value(1), liste({"LIAISON GED : Dossier inconnu"}));
    EXPECT_TRUE(depots().empty());
    // A missing file is skipped; a single success is told in an information box.
    yav->RetirerProgrammation();
    yav->ProgrammerResultat(QStringLiteral("Ged.getCodeExerciceFromDate"), QStringLiteral("EX25"));
    yav->ProgrammerResultat(QStringLiteral("Ged.getLibelleFromArbogedid"), QStringLiteral("Compta"));
    boites.Vider();
    {
        TGedVantor g;
        // The result is -1 although the second document is filed: the missing one decides it. Only
        // the box tells of the success, and the missing file opens no window, so the count stays
        // at 2.
        EXPECT_EQ(g.ArchiverDocumentsAuto(4, QString(), {dossier.fichier(QStringLiteral("absent.pdf")), doc},
                                          tegN, 0, true),
                  -1);
    }
    EXPECT_TRUE(boites.Textes().contains(QStringLiteral("Le document \"a\" a été archivé dans \"Compta\".")))
        << boites.Textes().join(u'|').toStdString();
    EXPECT_EQ(fenetres.size(), 2);
    verifierLiberation();
}

TEST_F(Archivage, SeveralDocumentsAndFilingPlanLists) {
    yav->IdDocumentGed = QStringLiteral("77");
    yav->ProgrammerResultat(QStringLiteral("Ged.getCodeExerciceFromDate"), QStringLiteral("EX24"));
    TGedVantor g;
    // Gives one identifier per file in the order of the input. The missing second file yields -1
    // in its place, so results can be paired with files by index, while only two filings are made.
    const TListeDaaiD ids = g.ArchiverMultiDocuments(
        {fichier(QStringLiteral("12_Relevé_mars.pdf")), dossier.fichier(QStringLiteral("absent.pdf")),
         fichier(QStringLiteral("Bilan.pdf"))},
        9, QStringLiteral("Banque"), tegNM1, QStringLiteral("BQ=1"), true);
    EXPECT_EQ(ids, (TListeDaaiD{77, -1, 77}));
    const auto d = depots();
    ASSERT_EQ(d.size(), 2u);
    // The leading "12_" of the file name is dropped and the extension kept; "Bilan.pdf" has no
    // such prefix and passes unchanged.
    EXPECT_EQ(d[0].Arguments.value(2), QStringLiteral("Relevé_mars.pdf"));
    EXPECT_EQ(d[1].Arguments.value(2), QStringLiteral("Bilan.pdf"));
    EXPECT_EQ(d[0].Arguments.value(4), QStringLiteral("EX24"));
    EXPECT_EQ(d[0].Arguments.value(7), QStringLiteral("BQ=1"));
    EXPECT_EQ(yav->Appels(QStringLiteral("Ged.getCodeExerciceFromDate")).at(0).Arguments,
              liste({"20241231"}));
    EXPECT_EQ(g.ArbogedID, 9);
    EXPECT_EQ(g.ArbogedCH, QStringLiteral("Racine\tBanque"));

    yav->EffacerAppels();
    QStringList resultat{QStringLiteral("avant")};
    // An entry reads "key;folder;x;name;path" and adds "identifier;key" to the list, which is not
    // emptied first: "avant" stays at its head. Folder -1 is sent as "0", the root, and 6 as it
    // is.
    g.ArchiverListeFichiersDansPlanClasAuto(
        resultat,
        {QStringLiteral("K1;-1;x;Premier;") + fichier(QStringLiteral("p.pdf")),
         QStringLiteral("K2;6;x;Second;") + fichier(QStringLiteral("s.pdf"))},
        tegNonAffecte, true);
    EXPECT_EQ(resultat, liste({"avant", "77;K1", "77;K2"}));
    const auto l = depots();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].Arguments.value(1), QStringLiteral("0"));
    EXPECT_EQ(l[0].Arguments.value(2), QStringLiteral("Premier"));
    EXPECT_EQ(l[1].Arguments.value(1), QStringLiteral("6"));
    EXPECT_EQ(l[1].Arguments.value(4), QString()); // no fiscal year asked
    EXPECT_TRUE(fenetres.isEmpty());

    yav->IdDocumentGed = QStringLiteral("0");
    yav->InjecterErreur(QStringLiteral("Ged.ajouteDocumentAuto"), QStringLiteral("refusé"));
    resultat.clear();
    // A refused filing still adds its line, with -1 as identifier, so the key K3 is not lost to
    // the caller.
    g.ArchiverListeFichiersDansPlanClasAuto(
        resultat, {QStringLiteral("K3;2;x;Trois;") + fichier(QStringLiteral("t.pdf"))}, tegN, true);
    EXPECT_EQ(resultat, liste({"-1;K3"}));
    EXPECT_EQ(fenetres.value(0), liste({"LIAISON GED : refusé"}));
    verifierLiberation();
}

// In client access mode the document is posted to the portal, and the JSON "Id" of the answer
// becomes the result, here 901.
TEST_F(Archivage, ClientAccessFilesThroughThePortal) {
    // The server's handler captures these two by reference: assigning them changes its next
    // answer, and they must be declared before the server so as to outlive it.
    int statut = 200;
    QByteArray corps = "{\"Id\": 901}";
    test::ServeurHttp serveur([&](const test::RequeteHttp&) {
        test::ReponseHttp r;
        r.statut = statut;
        r.corps = corps;
        return r;
    });
    const int port = serveur.port();
    CrochetsYavClient().ModeAccesClient = [] { return true; };
    CrochetsYavClient().ParametrerServicePortail = [port](TWebPostService& w) {
        w.SetHeader(QStringLiteral("Content-Type: application/json"));
        w.SetServer(QStringLiteral("127.0.0.1"));
        w.SetPort(port);
    };
    // These command-line parameters come out as the request headers checked below.
    AjouterParametre(QStringLiteral("/CNX=cnx-1"));
    AjouterParametre(QStringLiteral("/UUID=uuid-1"));
    const QString doc = fichier(QStringLiteral("facture.pdf"));
    TGedVantor g;
    EXPECT_EQ(g.ArchiverDocumentsAuto(3, QString(), {doc + QStringLiteral(";Facture")}, tegN, 0, true), 901);
    const test::RequeteHttp r = serveur.derniereRequete();
    EXPECT_EQ(r.methode, "POST");
    EXPECT_TRUE(r.cible.endsWith("/api/v1/ged/documents")) << r.cible.toStdString();
    EXPECT_EQ(r.entete("CNX"), "cnx-1");
    EXPECT_EQ(r.entete("UUID"), "uuid-1");
    EXPECT_TRUE(r.corps.contains("%PDF-1.4"));

    // With an error status the result is -1, and the "Message" of the answer ends the text of the
    // box.
    statut = 400;
    corps = "{\"Message\": \"Dossier clos\"}";
    EXPECT_EQ(g.ArchiverDocumentsAuto(3, QString(), {doc}, tegN, 0, true), -1);
    EXPECT_TRUE(boites.Textes().contains(
        QStringLiteral("Impossible d'envoyer le document dans la GED : Dossier clos")))
        << boites.Textes().join(u'|').toStdString();
    // Shows that neither call, accepted or refused, went through the central client's service.
    EXPECT_EQ(yav->ServicesCrees(QStringLiteral("Ged")), 0);
}

} // namespace test_archivage
