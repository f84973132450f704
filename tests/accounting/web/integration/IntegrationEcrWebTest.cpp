// The integration of the selected web entries of FixtureRecupEcrWeb into the dossier base, with
// the portal double (or, in client-access mode, a loopback portal) filing the basket documents.
#include "FixtureRecupEcrWeb.h"

#include "accounting/entries/web/U_IntegrationEcrWeb.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "tests/accounting/support/DossierMariaDB.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/GardeCrochets.h"
#include "tests/support/ObservateurRapports.h"
#include "tests/support/ServeurHttp.h"
#include "tests/support/Textes.h"

#include <QtCore/QDate>
#include <gtest/gtest.h>
#include <optional>

namespace {

class IntegrationEcrWeb : public FixtureRecupEcrWeb {
protected:
    void completerDossier(TJetStore& base) override {
        FixtureRecupEcrWeb::completerDossier(base);
        // Due dates kept, one analytic level, several other net-of-tax accounts per account.
        base.executer(QStringLiteral(
            "UPDATE PARAMETRE_COMPTA SET PAR_ECH = \"O\", PAR_NIV_ANA = 1, PAR_GESTION_MULTI_HT = TRUE"));
        base.executer(QStringLiteral("UPDATE BALANCE SET BAL_REV = \"O\", COL_CODE_REV = \"REV\""));
        base.executer(QStringLiteral(
            "INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE, ACH_FREQUENCE, ACH_ORDRE) VALUES "
            "(\"C000001\", \"70700000\", 2, 1)"));
    }
    void creerTablesWeb() override {
        FixtureRecupEcrWeb::creerTablesWeb();
        // The web chart (the entry query joins it); 60800000 exists only there, without label.
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT) VALUES ('60700000', 'Achats', 0, "
            "'N'), "
            "('F000123', 'Martin', 0, 'N'), ('C000001', 'Dupont', 0, 'N'), ('70700000', 'Ventes', 0, 'N'), "
            "('60800000', '', 0, 'N')"));
        // Entry 101: 12,50 on 60700000 / 60800000 against F000123, a basket document; its first
        // line (LE_CODE 1) keeps its two analytic lines, A1 labelled on the web, A2 not.
        executerSchemaWeb(QStringLiteral("UPDATE $.ECRITURE SET ECR_GED = 'PANIERE;123', ECR_REF = 'WEB', "
                                         "ECR_MON = 'E' WHERE ECR_CODE = 101"));
        executerSchemaWeb(QStringLiteral(
            "UPDATE $.LIGNE_ECRITURE SET LE_DEB_PIV = 12.50, LE_DEB_ORG = 12.50 WHERE LE_CODE = 1"));
        executerSchemaWeb(QStringLiteral(
            "UPDATE $.LIGNE_ECRITURE SET LE_CRE_PIV = 15.75, LE_CRE_ORG = 15.75 WHERE LE_CODE = 2"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, LE_PIECE, CPT_CODE, LE_LIB, "
            "LE_LETP1, "
            "LE_DEB_PIV, LE_CRE_PIV) VALUES (101, 0, 15, 'P101', '60800000', 'Frais', 1, 3.25, 0), "
            "(101, 99, 15, 'P101', '60700000', 'Encore', 0, 0, 0)"));
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.SECTION_ANA (SEC_N1, SEC_N2, SEC_N3, SEC_LIB) VALUES ('A1', '', '', 'Atelier')"));
        // Due dates on both lines of 101: only the supplier line brings its own.
        executerSchemaWeb(QStringLiteral(
            "INSERT INTO $.ECHEANCE (LE_CODE, ECH_DATE, ECH_MONTANT) VALUES (1, '2025-02-15', 12.50), "
            "(2, '2025-02-28', 15.75)"));
        // 301 already filed into the GED.
        executerSchemaWeb(QStringLiteral("UPDATE $.ECRITURE SET ECR_GED = 'GED;45' WHERE ECR_CODE = 301"));
        executerSchemaWeb(QStringLiteral("INSERT INTO $.AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE, "
                                         "ACH_FREQUENCE, ACH_ORDRE) VALUES ('X', 'Y', 1, 1)"));
    }
    void SetUp() override {
        FixtureRecupEcrWeb::SetUp();
        if (HasFatalFailure())
            return;
        yav = std::make_shared<test::DoubleYavClient>();
        installation.emplace(yav);
        CrochetsYavClient().ModeAccesClient = [] { return false; };
        CrochetsYavClient().CabinetLieYavClient = [](const QString&) { return true; };
        yav->ProgrammerResultat(QStringLiteral("Varlo.Connect"), true);
        yav->IdTransfertGed = QStringLiteral("777");
    }
    void TearDown() override {
        modele.LibererVarlo();
        installation.reset();
        DataModuleBDDCommun().ModeAccesClient = false;
        FixtureRecupEcrWeb::TearDown();
    }
    // Runs the integration of these entries; gives the error lines shown.
    QStringList integrer(std::initializer_list<int> ecritures, QStringList* affiche = nullptr) {
        modele.FListeEcr.ToutSupprimer();
        for (int e : ecritures)
            modele.FListeEcr.Ajouter(e);
        ObservateurRapports rapports;
        TIntegrationEcrWeb integration(modele);
        integration.IntegrerEcritures();
        if (affiche)
            *affiche = rapports.vus.isEmpty() ? QStringList() : rapports.vus.first().lignes;
        return integration.Erreurs();
    }
    static QString local(const QString& sql) { return valeurDossier(sql); }
    // The first row of a query on the dossier base.
    static std::unique_ptr<TZuvQuery> ligne(const QString& sql) {
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"), sql);
        q->First();
        return q;
    }
    static int localEntier(const QString& sql) { return valeurDossier(sql).toInt(); }
    // The local entry copied from a web entry, found by its web mark; 0 when unmarked.
    static int codeLocal(int ecrWeb) {
        return valeurWeb(QStringLiteral("SELECT IFNULL(ECR_CODE_MDB, 0) FROM ECRITURE WHERE ECR_CODE = %1")
                             .arg(ecrWeb))
            .toInt();
    }

    TRecupEcrWeb modele;
    std::shared_ptr<test::DoubleYavClient> yav;
    std::optional<test::InstallationYavClient> installation;
    test::GardeCrochets<TCrochetsYavClient> crochets{CrochetsYavClient()};
};

TEST_F(IntegrationEcrWeb, SelectedEntryIsCopiedWithItsLinesDueDatesAnalyticsAndMarks) {
    const int entreesAvant = localEntier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"));
    EXPECT_TRUE(integrer({101, 301}).isEmpty());

    // Unselected entries are neither copied nor marked.
    EXPECT_EQ(codeLocal(102), 0);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), entreesAvant + 2);

    const int ecr = codeLocal(101);
    ASSERT_GT(ecr, 0);
    const int aujourdhui = int(DateEnJour(QDate::currentDate()));
    {
        auto e = ligne(QStringLiteral("SELECT * FROM ECRITURE WHERE ECR_CODE = %1").arg(ecr));
        ASSERT_FALSE(e->IsEmpty());
        const auto t = [&](const char* nom) { return e->FieldByName(QLatin1String(nom))->AsString(); };
        EXPECT_EQ(e->FieldByName(u"ECR_STATUT"_qs)->AsInteger(), 5);
        EXPECT_EQ(t("ECR_REF"), QString());
        EXPECT_EQ(t("ECR_COL_SAI"), CodeCollaborateurCourant());
        EXPECT_EQ(t("ECR_GED"), u"GED;777"_qs);
        EXPECT_EQ(t("JNL_CODE"), u"AC"_qs);
        EXPECT_EQ(e->FieldByName(u"ECR_MOIS"_qs)->AsInteger(), 1);
        EXPECT_EQ(int(e->FieldByName(u"ECR_DATE_SAI"_qs)->AsDateTime()), aujourdhui);
        EXPECT_EQ(int(e->FieldByName(u"ECR_QUOREL"_qs)->AsDateTime()), aujourdhui);
    }
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT ECR_GED, ECR_STATUT, ECR_COL_SAI FROM ECRITURE WHERE ECR_CODE = 101")),
              QStringLiteral("GED;777|5|") + CodeCollaborateurCourant());
    // The document went into the journal's folder, named after the entry.
    const auto transferts = yav->Appels(QStringLiteral("Varlo.transfertDocumentEnGed"));
    ASSERT_EQ(transferts.size(), 1u);
    EXPECT_EQ(transferts.front().Arguments.mid(0, 2), (QStringList{u"123"_qs, u"3"_qs}));

    // Lines in web order, exact amounts, the Boolean, each web line marked with its local code.
    auto lignes = CreerObjetRequete(
        QStringLiteral("DB_D_COMPTA"),
        QStringLiteral("SELECT LE_CODE, CPT_CODE, LE_DEB_PIV, LE_CRE_PIV, LE_LETP1 FROM LIGNE_ECRITURE "
                       "WHERE ECR_CODE = %1 ORDER BY LE_ORDRE")
            .arg(ecr));
    QStringList vus;
    QList<int> codes;
    for (lignes->First(); !lignes->Eof(); lignes->Next()) {
        codes << lignes->FieldByName(QStringLiteral("LE_CODE"))->AsInteger();
        vus << QStringLiteral("%1 %2 %3 %4")
                   .arg(lignes->FieldByName(QStringLiteral("CPT_CODE"))->AsString(),
                        MontantEnTexteSQL(lignes->FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency()),
                        MontantEnTexteSQL(lignes->FieldByName(QStringLiteral("LE_CRE_PIV"))->AsCurrency()))
                   .arg(lignes->FieldByName(QStringLiteral("LE_LETP1"))->AsBoolean());
    }
    EXPECT_EQ(vus, (QStringList{u"60800000 3.25 0 1"_qs, u"60700000 12.5 0 0"_qs, u"F000123 0 15.75 0"_qs,
                                u"60700000 0 0 0"_qs}));
    ASSERT_EQ(codes.size(), 4);
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT LE_CODE_MDB FROM LIGNE_ECRITURE WHERE LE_CODE = 1")),
              QString::number(codes[1]));
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = 101 AND LE_CODE_MDB > 0")),
              u"4"_qs);

    // The account known only on the web was made present, its empty label as one blank.
    EXPECT_EQ(local(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"60800000\"")), u" "_qs);

    // Only the supplier line brought its due date, marked on the web.
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ECHEANCE")), 1);
    {
        auto e = ligne(QStringLiteral("SELECT LE_CODE, ECH_MONTANT, ECH_DATE FROM ECHEANCE"));
        EXPECT_EQ(e->FieldByName(u"LE_CODE"_qs)->AsInteger(), codes[2]);
        EXPECT_EQ(e->FieldByName(u"ECH_MONTANT"_qs)->AsCurrency(), test::euros("15.75"));
        EXPECT_EQ(e->FieldByName(u"ECH_DATE"_qs)->AsDateTime(), test::jourCompta(2025, 2, 28));
    }
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ECHEANCE WHERE ECH_CODE_MDB > 0")), u"1"_qs);
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ECHEANCE WHERE LE_CODE = 1 AND ECH_CODE_MDB > 0")),
        u"0"_qs);

    // The analytic lines on the local line code, their sections created with the web label.
    {
        auto a = CreerObjetRequete(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("SELECT ANA_N1, ANA_DEB_PIV FROM ANALYTIQUE WHERE LE_CODE = %1 ORDER BY ANA_N1")
                .arg(codes[1]));
        QStringList ana;
        for (a->First(); !a->Eof(); a->Next())
            ana << a->Fields(0)->AsString() + u' ' + MontantEnTexteSQL(a->Fields(1)->AsCurrency());
        EXPECT_EQ(ana, (QStringList{u"A1 60"_qs, u"A2 40"_qs}));
    }
    EXPECT_EQ(local(QStringLiteral("SELECT SEC_LIB FROM SECTION_ANA WHERE SEC_N1 = \"A1\"")), u"Atelier"_qs);
    EXPECT_EQ(local(QStringLiteral("SELECT SEC_LIB FROM SECTION_ANA WHERE SEC_N1 = \"A2\"")),
              S("Section créée automatiquement"));

    // "GED;45" kept as it stands, nothing transferred for it.
    EXPECT_EQ(local(QStringLiteral("SELECT ECR_GED FROM ECRITURE WHERE ECR_CODE = %1").arg(codeLocal(301))),
              u"GED;45"_qs);

    // The review flags reset for the accounts met, the others kept.
    EXPECT_EQ(local(QStringLiteral("SELECT BAL_REV FROM BALANCE WHERE CPT_CODE = \"60700000\"")), u"N"_qs);
    EXPECT_EQ(local(QStringLiteral("SELECT COL_CODE_REV FROM BALANCE WHERE CPT_CODE = \"60700000\"")),
              QString());
    EXPECT_EQ(local(QStringLiteral("SELECT BAL_REV FROM BALANCE WHERE CPT_CODE = \"70700000\"")), u"O"_qs);

    // The other net-of-tax accounts rebuilt on the web from the local table.
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT COUNT(*), MIN(CPT_CODE), MIN(ACH_FREQUENCE) FROM AUTRE_COMPTE_HT")),
        u"1|C000001|2"_qs);

    // Integrated entries are not listed again: a second run copies nothing.
    EXPECT_TRUE(integrer({101, 301}).isEmpty());
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), entreesAvant + 2);
}

TEST_F(IntegrationEcrWeb, ReviewFlagsAreResetByTheFirstLineOfAnAccountOnly) {
    // 101 (journal AC, read first) moved after the exercise end: its 60700000 line resets
    // nothing, and 301's later line on the same account no longer counts.
    executerWeb(QStringLiteral("UPDATE ECRITURE SET ECR_ANNEE = 2026, ECR_GED = '' WHERE ECR_CODE = 101"));
    EXPECT_TRUE(integrer({101, 301}).isEmpty());
    EXPECT_EQ(local(QStringLiteral("SELECT BAL_REV FROM BALANCE WHERE CPT_CODE = \"60700000\"")), u"O"_qs);
}

TEST_F(IntegrationEcrWeb, FailingEntriesLeaveNothingOnEitherSideAndAreListed) {
    const int entreesAvant = localEntier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"));
    const int lignesAvant = localEntier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE"));
    // The link of 402's basket is removed: integrated without it, on both sides. 401's journal
    // VT has no folder and the entry plan is not automatic: the transfer is refused.
    modele.SupprimerLienVarlo(402);
    executerWeb(QStringLiteral("UPDATE ECRITURE SET ECR_GED = 'PANIERE;9' WHERE ECR_CODE = 402"));
    // The analytic step of 101 fails (after its document was filed).
    executerWeb(QStringLiteral("RENAME TABLE ANALYTIQUE TO ANALYTIQUE_HS"));
    QStringList erreurs = integrer({101});
    executerWeb(QStringLiteral("RENAME TABLE ANALYTIQUE_HS TO ANALYTIQUE"));
    QStringList affiche;
    erreurs << integrer({401, 402}, &affiche);

    ASSERT_EQ(erreurs.size(), 2) << erreurs.join(u'\n').toStdString();
    EXPECT_EQ(affiche, erreurs.mid(1));
    EXPECT_TRUE(erreurs[0].startsWith(S("Erreur dans la récupération de l'écriture : (EcrCode = 101) Journal "
                                        ": \"AC\" du 1/2025 Message : ")));
    EXPECT_TRUE(erreurs[1].startsWith(S("Erreur dans la récupération de l'écriture : (EcrCode = 401) Journal "
                                        ": \"VT\" du 5/2025 Message : Erreur lors du "
                                        "transfert du document dans la GED (DocID = 555),")))
        << erreurs[1].toStdString();
    // Folder -1 is refused before anything is sent.
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Varlo.transfertDocumentEnGed")), 1);

    for (int e : {101, 401}) {
        SCOPED_TRACE(e);
        EXPECT_EQ(codeLocal(e), 0);
        EXPECT_EQ(valeurWeb(QStringLiteral(
                                "SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1 AND LE_CODE_MDB > 0")
                                .arg(e)),
                  u"0"_qs);
        EXPECT_EQ(
            valeurWeb(
                QStringLiteral("SELECT IFNULL(ECR_STATUT, 0) FROM ECRITURE WHERE ECR_CODE = %1").arg(e)),
            u"0"_qs);
    }
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ECHEANCE WHERE ECH_CODE_MDB > 0")), u"0"_qs);
    // Only 402 reached the local base, without its link; nothing else of the failed ones.
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), entreesAvant + 1);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE")), lignesAvant + 2);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ECHEANCE")), 0);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ANALYTIQUE")), 0);
    EXPECT_EQ(local(QStringLiteral("SELECT ECR_GED FROM ECRITURE WHERE ECR_CODE = %1").arg(codeLocal(402))),
              QString());
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT CONCAT('[', ECR_GED, ']') FROM ECRITURE WHERE ECR_CODE = 402")),
        u"[]"_qs);
    // The account made present for the failed entry stays; the data module follows the base.
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM COMPTE WHERE CPT_CODE = \"60800000\"")), u"1"_qs);

    // 101's document stays filed in the GED: its web row keeps the GED number at once.
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT ECR_GED FROM ECRITURE WHERE ECR_CODE = 101")), u"GED;777"_qs);

    // Once the cause is gone the failed entry integrates, with the document filed the first time.
    EXPECT_TRUE(integrer({101}).isEmpty());
    EXPECT_GT(codeLocal(101), 0);
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Varlo.transfertDocumentEnGed")), 1);
    EXPECT_EQ(local(QStringLiteral("SELECT ECR_GED FROM ECRITURE WHERE ECR_CODE = %1").arg(codeLocal(101))),
              u"GED;777"_qs);
}

TEST_F(IntegrationEcrWeb, AWebMarkRefusedAfterTheCommitTakesTheEntryBack) {
    const int entreesAvant = localEntier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"));
    const int lignesAvant = localEntier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE"));
    // The web refuses the header's mark, sent last, after the lines' marks went through: a
    // trigger, the only way to have the server refuse that one write.
    executerSchemaWeb(QStringLiteral(
        "CREATE TRIGGER $.panne BEFORE UPDATE ON $.ECRITURE FOR EACH ROW IF NEW.ECR_CODE_MDB > 0 "
        "AND NEW.JNL_CODE = 'BQB' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'panne web'; "
        "END IF"));
    const QStringList erreurs = integrer({301});
    reparer();
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_TRUE(erreurs[0].startsWith(
        S("Erreur dans la récupération de l'écriture : (EcrCode = 301) Journal : \"BQB\"")));
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), entreesAvant);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE")), lignesAvant);
    EXPECT_EQ(codeLocal(301), 0);
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = 301 AND LE_CODE_MDB > 0")),
              u"0"_qs);

    EXPECT_TRUE(integrer({301}).isEmpty());
    EXPECT_GT(codeLocal(301), 0);
}

TEST_F(IntegrationEcrWeb, ADocumentWhoseGedNumberTheWebRefusedIsNeverFiledTwice) {
    // The web refuses to change an entry's document reference: the document filed for 101 cannot
    // say so there.
    executerSchemaWeb(QStringLiteral(
        "CREATE TRIGGER $.panne BEFORE UPDATE ON $.ECRITURE FOR EACH ROW IF NOT (NEW.ECR_GED <=> "
        "OLD.ECR_GED) THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'panne web'; END IF"));
    const QStringList erreurs = integrer({101});
    reparer();
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_TRUE(erreurs[0].contains(u"panne web"_qs)) << erreurs[0].toStdString();
    EXPECT_EQ(codeLocal(101), 0);
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Varlo.transfertDocumentEnGed")), 1);
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT ECR_GED FROM ECRITURE WHERE ECR_CODE = 101")),
              u"PANIERE;123"_qs);

    // The next run takes the document's number from what the failed one kept: filed once, both
    // bases name it.
    EXPECT_TRUE(integrer({101}).isEmpty());
    ASSERT_GT(codeLocal(101), 0);
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Varlo.transfertDocumentEnGed")), 1);
    EXPECT_EQ(local(QStringLiteral("SELECT ECR_GED FROM ECRITURE WHERE ECR_CODE = %1").arg(codeLocal(101))),
              u"GED;777"_qs);
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT ECR_GED FROM ECRITURE WHERE ECR_CODE = 101")), u"GED;777"_qs);
}

// The web copy refusing the marks of one table: none of the entry's marks stays there (one web
// transaction), the local entry is taken back and listed; the next run copies it once.
class MarquesRefusees : public IntegrationEcrWeb, public ::testing::WithParamInterface<const char*> {};

TEST_P(MarquesRefusees, TheEntryIsTakenBackAndTheNextRunCopiesItOnce) {
    const int entreesAvant = localEntier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE"));
    const int lignesAvant = localEntier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE"));
    panne(GetParam(), "UPDATE");
    const QStringList erreurs = integrer({301});
    reparer();
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_TRUE(erreurs[0].contains(u"panne web"_qs)) << erreurs[0].toStdString();
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), entreesAvant);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE")), lignesAvant);
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = 301 AND LE_CODE_MDB > 0")),
              u"0"_qs);
    EXPECT_EQ(codeLocal(301), 0);

    EXPECT_TRUE(integrer({301}).isEmpty());
    const int ecr = codeLocal(301);
    ASSERT_GT(ecr, 0);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), entreesAvant + 1);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
              2);
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = 301 AND LE_CODE_MDB > 0")),
              u"2"_qs);
}
INSTANTIATE_TEST_SUITE_P(Tables, MarquesRefusees, ::testing::Values("ECRITURE", "LIGNE_ECRITURE"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST_F(IntegrationEcrWeb, ClientAccessFilesThroughTheBasketServiceWithoutLeakingIdentifiers) {
    int statut = 200;
    QByteArray corps = "888";
    test::ServeurHttp serveur([&](const test::RequeteHttp&) {
        test::ReponseHttp r;
        r.statut = statut;
        r.texteStatut = "OK";
        r.corps = corps;
        return r;
    });
    const int port = serveur.port();
    CrochetsYavClient().ParametrerServicePortail = [port](TWebPostService& w) {
        w.SetServer(QStringLiteral("127.0.0.1"));
        w.SetPort(port);
    };
    ModifierParametre(QStringLiteral("/CNX="), QStringLiteral("cnx-secret-1"), QStringLiteral("="));
    ModifierParametre(QStringLiteral("/UUID="), QStringLiteral("uuid-secret-2"), QStringLiteral("="));
    DataModuleBDDCommun().ModeAccesClient = true;

    EXPECT_TRUE(integrer({101}).isEmpty());
    EXPECT_EQ(local(QStringLiteral("SELECT ECR_GED FROM ECRITURE WHERE ECR_CODE = %1").arg(codeLocal(101))),
              u"GED;888"_qs);
    const test::RequeteHttp q = serveur.derniereRequete();
    EXPECT_EQ(q.cible, QByteArray("/iDareduDarera/ZuvPublic.svc/v1/Paniere/Documents/123/transfereGed"));
    EXPECT_EQ(q.entete("CNX"), QByteArray("cnx-secret-1"));
    EXPECT_EQ(q.entete("UUID"), QByteArray("uuid-secret-2"));
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Varlo.transfertDocumentEnGed")), 0);

    // A refused transfer: the entry is listed with the short text, nothing copied.
    corps = "0";
    const QStringList erreurs = integrer({301, 401});
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_TRUE(erreurs[0].endsWith(S("Erreur lors du transfert du document dans la GED (DocID = 555)")));
    EXPECT_EQ(codeLocal(401), 0);
    EXPECT_GT(codeLocal(301), 0);
    EXPECT_FALSE(journal().contains(u"cnx-secret-1"_qs));
    EXPECT_FALSE(journal().contains(u"uuid-secret-2"_qs));
    ModifierParametre(QStringLiteral("/CNX="), QString(), QStringLiteral("="));
    ModifierParametre(QStringLiteral("/UUID="), QString(), QStringLiteral("="));
}

} // namespace

namespace {

// The same integration with the dossier on a schema of the private MariaDB server: the entry's
// writes run in the engine's immediate transaction, where new keys are numbered as rows come.
class IntegrationEcrWebMariaDB : public IntegrationEcrWeb {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        IntegrationEcrWeb::SetUp();
        if (HasFatalFailure())
            return;
        QStringList lignes = {
            QStringLiteral("INSERT INTO %1.PARAMETRE_COMPTA (PAR_CODE, PAR_REV_DATE, PAR_ED_DEF, "
                           "PAR_SAISIE_SUPERV, PAR_ECH, "
                           "PAR_NIV_ANA, PAR_GESTION_MULTI_HT, PAR_LONG_CPT, PAR_CONTR_DATE, PAR_CONTR_JNL, "
                           "PAR_MODE_PUBLICATION_TESSALD, PAR_LET_PARTIEL) VALUES (1, '2025-06-30', "
                           "'2025-01-31', 'C', 'O', 1, "
                           "1, 8, 'N', 'OD', 0, 1)"),
            QStringLiteral("INSERT INTO %1.JOURNAL (JNL_CODE, JNL_LIB, JNL_NATURE, ARBOGED_ID) VALUES ('AC', "
                           "'Achats', 1, 3), "
                           "('BQB', 'Banque', 3, 3)")};
        for (const char* c : {"F000123", "60700000"})
            lignes << test::lignesCompteMariaDB(QLatin1String(c), QStringLiteral("O"), QStringLiteral("REV"));
        mariaDB_.emplace(QStringLiteral("d_compta_integ"));
        mariaDB_->deplacer(cabinet.repBase, lignes);
    }
    void TearDown() override {
        IntegrationEcrWeb::TearDown();
        mariaDB_.reset();
    }

private:
    std::optional<test::DossierMariaDB> mariaDB_;
};

TEST_F(IntegrationEcrWebMariaDB, EntryIsCopiedInOneTransactionOrNotAtAll) {
    executerWeb(QStringLiteral("RENAME TABLE ANALYTIQUE TO ANALYTIQUE_HS"));
    const QStringList erreurs = integrer({101});
    executerWeb(QStringLiteral("RENAME TABLE ANALYTIQUE_HS TO ANALYTIQUE"));
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), 0);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE")), 0);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ECHEANCE")), 0);
    EXPECT_EQ(local(QStringLiteral("SELECT BAL_REV FROM BALANCE WHERE CPT_CODE = \"60700000\"")), u"O"_qs);
    EXPECT_EQ(codeLocal(101), 0);

    EXPECT_TRUE(integrer({101, 301}).isEmpty());
    const int ecr = codeLocal(101);
    ASSERT_GT(ecr, 0);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecr)),
              4);
    const int ligne1 =
        valeurWeb(QStringLiteral("SELECT LE_CODE_MDB FROM LIGNE_ECRITURE WHERE LE_CODE = 1")).toInt();
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ANALYTIQUE WHERE LE_CODE = %1").arg(ligne1)),
              2);
    auto l = ligne(
        QStringLiteral("SELECT LE_DEB_PIV, ECR_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(ligne1));
    EXPECT_EQ(l->Fields(0)->AsCurrency(), test::euros("12.50"));
    EXPECT_EQ(l->Fields(1)->AsInteger(), ecr);
    EXPECT_EQ(localEntier(QStringLiteral("SELECT COUNT(*) FROM ECHEANCE")), 1);
    EXPECT_EQ(local(QStringLiteral("SELECT BAL_REV FROM BALANCE WHERE CPT_CODE = \"60700000\"")), u"N"_qs);
    EXPECT_GT(codeLocal(301), ecr);
}

} // namespace
