// Tele-declaration deposits through the double of the central client's tele-declaration service,
// on a generated firm whose accounting commons hold the EDI journal GEN_EDI_TDFC.
#include "ged/U_WebServiceEDI.h"

#include "environment/donnees/D_BDDCommun.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/CodePages.h"
#include "tests/accounting/support/FixtureCompta.h"
#include "tests/support/DoubleYavClient.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Follows declaration files from deposit to report, with a double in place of the portal service.
// Initialisation hands the accounts over in clear; a deposit then returns an identifier,
// registered with the declaration numbers read from the file. RenseignerGUIDDepot writes the
// registered identifiers into the EDI journal and empties the register, and RecupererReponse asks
// for the reports of a period. The register, the component and the last message are reached
// through static methods, so they outlast a single call and TearDown has to clear up before the
// next test.
const QString kDepot = QStringLiteral("ABCD1234-AB12-CD34-EF56-0123456789AB");

TEST(IdentifiantDepot, WholeUpperCaseIdentifierOnly) {
    // The whole text must match: groups of 8, 4, 4, 4 and 12 characters, letters in upper case.
    // The refused rows break this by case, by text around the identifier, by one character too
    // many and by a first group of 7.
    const std::pair<QString, bool> cas[] = {
        {kDepot, true},
        {kDepot.toLower(), false},
        {QStringLiteral("depot ") + kDepot + QStringLiteral(" fait"), false},
        {kDepot + QStringLiteral("0"), false},
        {QStringLiteral("ABCD123-AB12-CD34-EF56-0123456789AB"), false},
        {QString(), false},
    };
    for (const auto& [id, valide] : cas)
        EXPECT_EQ(TWSVOVUzo::IdentifiantDepotValide(id), valide) << id.toStdString();
}

TEST(IdentifiantDepot, ProceduresAndHistoryFolders) {
    const std::pair<TTypeGenerationEDI, TTeleProcedureWSVovUzo> types[] = {
        {tgeEDITVA, TTeleProcedureWSVovUzo::TVA},
        {tgeEDIPAYE, TTeleProcedureWSVovUzo::PAIEMENT},
        {tgeEDIREQUETE, TTeleProcedureWSVovUzo::REQUETE},
        {tgeEDIPART, TTeleProcedureWSVovUzo::PART},
        {tgeEDITDFC, TTeleProcedureWSVovUzo::TDFC}};
    for (const auto& [type, procedure] : types)
        EXPECT_EQ(TWSVOVUzo::WSJDCTypeToVOVUzoType(type), procedure) << int(type);

    // The 59 seconds are dropped, not rounded: the stamp in the paths is 202502031405.
    const QDateTime instant(QDate(2025, 2, 3), QTime(14, 5, 59));
    // A history path is the file's own folder, then Historique, the procedure's folder and "#",
    // the stamp, "-" and the file name, with backslashes turned into slashes. PAIEMENT is filed
    // under PAYE. An empty path means that the procedure keeps no history.
    const std::pair<TTeleProcedureWSVovUzo, const char*> dossiers[] = {
        {TTeleProcedureWSVovUzo::TVA, "C:/EDI/Historique/TVA/#202502031405-tva.edi"},
        {TTeleProcedureWSVovUzo::TDFC, "C:/EDI/Historique/TDFC/#202502031405-tva.edi"},
        {TTeleProcedureWSVovUzo::PAIEMENT, "C:/EDI/Historique/PAYE/#202502031405-tva.edi"},
        {TTeleProcedureWSVovUzo::REQUETE, "C:/EDI/Historique/REQUETE/#202502031405-tva.edi"},
        {TTeleProcedureWSVovUzo::PART, "C:/EDI/Historique/PART/#202502031405-tva.edi"},
        {TTeleProcedureWSVovUzo::DSN, ""},
        {TTeleProcedureWSVovUzo::WEB_TVA, ""}};
    for (const auto& [procedure, chemin] : dossiers)
        EXPECT_EQ(TWSVOVUzo::CheminHistorique(QStringLiteral("C:\\EDI\\tva.edi"), procedure, instant),
                  QString::fromLatin1(chemin));
}

// The firm's portal accounts (scrambled), its reception folder, and an EDI journal:
//   INFENT00012  T  deposited 10/02/2025, no report yet   -> its reports are asked for
//   INFENT00003  L  10/02/2025, no report yet              -> asked for
//   INFENT00004  L  28/02/2025 at noon (after the end day) -> not asked for
//   INFENT00005  L  10/02/2025, report received            -> not asked for
//   INFENT00006  L  31/01/2025 (before the period)         -> not asked for
class TeleDeclaration : public FixtureDossierCompta {
protected:
    void SetUp() override {
        FixtureDossierCompta::SetUp();
        // A fatal failure in the base SetUp ends just that function, so without this test the code
        // below would run on a firm that is not ready.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("edi.rpt"), true));
        const unsigned char cle = CleMotDePasse();
        // The passwords are stored scrambled, so the tests can check that the service receives
        // them in clear. Both are passed to one `arg` call, which fills %1 and %2 in a single
        // pass: a "%2" inside the first scrambled text would not be replaced.
        ExecuterSQL(QStringLiteral("DB_C_COMMUN"),
                    QStringLiteral(
                        "UPDATE CABINET SET CAB_WS_VOVUZO_UTIL = \"cab-util\", CAB_WS_VOVUZO_MDP = \"%1\", "
                        "CAB_WS_VOVUZO_MB_UTIL = \"mb-util\", CAB_WS_VOVUZO_MB_MDP = \"%2\", "
                        "CAB_ENVOIMAIL_RECEP = \"/srv/reception\"")
                        .arg(CrypterMotDePasse(QStringLiteral("Cab-Secret"), cle),
                             CrypterMotDePasse(QStringLiteral("Mb-Secret"), cle)));
        edi = dossier.fichier(QStringLiteral("EDI"));
        QDir().mkpath(edi);
        // This mode is shared and one test changes it, so its value is kept for TearDown.
        modeAccesClient = DataModuleBDDCommun().ModeAccesClient;
    }
    // The calls that touch the database come before the base TearDown, which ends the firm, and
    // the journal closes after them so that they can still log. Writing out the identifiers also
    // empties the register, which would otherwise pass its deposits on to the next test.
    void TearDown() override {
        DataModuleBDDCommun().ModeAccesClient = modeAccesClient;
        TWSVOVUzo::RenseignerGUIDDepot();
        TWSVOVUzo::Liberation();
        FermerFichierErreurs();
        FixtureDossierCompta::TearDown();
    }
    void completerCommun(TJetStore& commun) override {
        using test::jourCompta;
        // The dates surround the period asked for later, 1 to 28 February 2025. The type of
        // deposit and the portal are inserted empty, so values found there afterwards come from a
        // deposit.
        const struct {
            const char* num;
            const char* type;
            double date;
            const char* motif;
            const char* guid;
        } lignes[] = {{"INFENT00012", "T", jourCompta(2025, 2, 10), "", "G-T"},
                      {"INFENT00003", "L", jourCompta(2025, 2, 10), "", "G-3"},
                      {"INFENT00004", "L", jourCompta(2025, 2, 28) + 0.5, "", "G-4"},
                      {"INFENT00005", "L", jourCompta(2025, 2, 10), "ACCEPTE", "G-5"},
                      {"INFENT00006", "L", jourCompta(2025, 1, 31), "", "G-6"}};
        // Values are bound by position, in the order of the column list and not of the struct: the
        // identifier comes second here, though it is the last field above.
        for (const auto& l : lignes)
            commun.executer(
                QStringLiteral(
                    "INSERT INTO GEN_EDI_TDFC (GET_NUM, GET_GUID, GET_TYPE_DEPOT, GET_PORTAIL, "
                    "GET_TYPE_DECL, GET_DATE, GET_FIC_MOTIF_ARS) VALUES (?, ?, \"\", \"\", ?, ?, ?)"),
                {QString::fromLatin1(l.num), QString::fromLatin1(l.guid), QString::fromLatin1(l.type), l.date,
                 QString::fromLatin1(l.motif)});
    }
    // Writes under the EDI folder, because the history folder is created beside the deposited file
    // and the tests expect it there.
    QString fichier(const QString& nom, const QByteArray& contenu) const {
        return dossier.ecrire(QStringLiteral("EDI/") + nom, contenu);
    }
    QString journalErreurs() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    // Joins the identifier, the type of deposit and the portal with bars, so one comparison covers
    // all three. An untouched row reads "G-4||".
    QString ligneEdi(const char* num) const {
        auto q = CreerObjetRequete(
            QStringLiteral("DB_C_COMPTA"),
            QStringLiteral("SELECT GET_GUID, GET_TYPE_DEPOT, GET_PORTAIL FROM GEN_EDI_TDFC WHERE "
                           "GET_NUM = \"%1\"")
                .arg(QString::fromLatin1(num)));
        return q->Fields(0)->AsString() + u'|' + q->Fields(1)->AsString() + u'|' + q->Fields(2)->AsString();
    }

    std::shared_ptr<test::DoubleYavClient> yav = std::make_shared<test::DoubleYavClient>();
    // Receives the double declared just above, so that member must stay first. Both exist before
    // SetUp runs.
    test::InstallationYavClient installation{yav};
    QString edi;
    bool modeAccesClient = false;
};

TEST_F(TeleDeclaration, InitialisationGivesTheFirmOrDossierAccounts) {
    EXPECT_TRUE(TWSVOVUzo::Initialisation());
    auto appels = yav->Appels(QStringLiteral("WSVovUzo.ParametrerIdentifiants"));
    ASSERT_EQ(appels.size(), 1u);
    // The order is the MB user and password, then the firm's, with both passwords unscrambled.
    EXPECT_EQ(appels[0].Arguments, (QStringList{QStringLiteral("mb-util"), QStringLiteral("Mb-Secret"),
                                                QStringLiteral("cab-util"), QStringLiteral("Cab-Secret")}));
    EXPECT_EQ(yav->Appels(QStringLiteral("WSVovUzo.ParametrerCheminReception")).at(0).Arguments,
              QStringList{QStringLiteral("/srv/reception")});

    // The dossier's own portal user.
    executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_WS_VOVUZO_UTIL = \"dos-util\", "
                                   "PAR_WS_VOVUZO_MDP = \"%1\"")
                        .arg(CrypterMotDePasse(QStringLiteral("Dos-Secret"), CleMotDePasse())));
    rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
    // A refused reception folder makes the whole initialisation fail, although the accounts have
    // already been handed over, as the second recorded call shows.
    yav->ProgrammerResultat(QStringLiteral("WSVovUzo.ParametrerCheminReception"), false);
    EXPECT_FALSE(TWSVOVUzo::Initialisation());
    appels = yav->Appels(QStringLiteral("WSVovUzo.ParametrerIdentifiants"));
    ASSERT_EQ(appels.size(), 2u);
    EXPECT_EQ(appels[1].Arguments, (QStringList{QStringLiteral("mb-util"), QStringLiteral("Mb-Secret"),
                                                QStringLiteral("dos-util"), QStringLiteral("Dos-Secret")}));
    // None of the three passwords may appear in the journal in clear.
    for (const char* secret : {"Cab-Secret", "Mb-Secret", "Dos-Secret"})
        EXPECT_FALSE(journalErreurs().contains(QString::fromLatin1(secret)));
}

TEST_F(TeleDeclaration, DepositRegistersEachNumberOnceAndMovesTheFile) {
    ASSERT_TRUE(TWSVOVUzo::Initialisation());
    yav->ProgrammerResultat(QStringLiteral("WSVovUzo.DeposerDocument"), kDepot);
    // INFENT00012 appears twice and must be registered once. The other numbers end at a semicolon
    // or a line break, which must not become part of them. INFENT99999 is left out of the
    // register; being absent from the EDI journal is not the reason, since BALANC_7 is absent too
    // and is kept.
    QString chemin = fichier(QStringLiteral("tva.edi"),
                             "ENT INFENT00012 x INFENT00012 BALANC_7;INFENT00003\r\nINFENT99999\r\n");
    // The deposit changes `chemin` to the file's new place, so the original path is kept for the
    // checks.
    const QString source = chemin;
    EXPECT_TRUE(TWSVOVUzo::DeposerDocument(QStringLiteral("Envoi TVA"), TTeleProcedureWSVovUzo::TVA, chemin,
                                           true, true, true));
    const auto appel = yav->Appels(QStringLiteral("WSVovUzo.DeposerDocument")).at(0);
    EXPECT_EQ(appel.Arguments.at(0), QStringLiteral("Envoi TVA"));
    EXPECT_EQ(appel.Arguments.at(1), QString::number(int(TTeleProcedureWSVovUzo::TVA)));
    // The service gets the path from before the move, so the file is sent first and filed
    // afterwards.
    EXPECT_EQ(appel.Arguments.at(2), source);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(QFileInfo::exists(chemin));
    // The stamp comes from the current time, so just its 12 digits are checked. The folder is
    // escaped because it may hold characters with a meaning in a pattern.
    EXPECT_TRUE(QRegularExpression(
                    QRegularExpression::anchoredPattern(QRegularExpression::escape(edi) +
                                                        QStringLiteral("/Historique/TVA/#\\d{12}-tva\\.edi")))
                    .match(chemin)
                    .hasMatch())
        << chemin.toStdString();
    EXPECT_EQ(TWSVOVUzo::DernierMessage(),
              QStringLiteral("Le fichier est déposé auprès du portail VOVUzo !"));
    const QMap<QString, QStringList> registre = TWSVOVUzo::RegistreDepots();
    ASSERT_EQ(registre.size(), 1);
    // The numbers come back sorted and not in file order: BALANC_7 stood second in the file.
    EXPECT_EQ(registre.value(kDepot), (QStringList{QStringLiteral("BALANC_7"), QStringLiteral("INFENT00003"),
                                                   QStringLiteral("INFENT00012")}));

    // A payroll deposit (DSN) is registered but has no history folder; in client-access mode a
    // VAT file stays where it is.
    const QString autre = kDepot.left(kDepot.size() - 1) + u'C';
    yav->ProgrammerResultat(QStringLiteral("WSVovUzo.DeposerDocument"), autre);
    QString dsn = fichier(QStringLiteral("dsn.edi"), "INFENT00020\n");
    EXPECT_TRUE(TWSVOVUzo::DeposerDocument(QStringLiteral("DSN"), TTeleProcedureWSVovUzo::DSN, dsn, true,
                                           false, false));
    EXPECT_EQ(dsn, edi + QStringLiteral("/dsn.edi"));
    EXPECT_TRUE(QFileInfo::exists(dsn));
    EXPECT_EQ(TWSVOVUzo::RegistreDepots().value(autre), QStringList{QStringLiteral("INFENT00020")});
    // The programmed identifier still applies, so this deposit succeeds without a new one. The
    // mode stays on until TearDown.
    DataModuleBDDCommun().ModeAccesClient = true;
    QString tva = fichier(QStringLiteral("tva2.edi"), "INFENT00021\n");
    EXPECT_TRUE(TWSVOVUzo::DeposerDocument(QStringLiteral("TVA"), TTeleProcedureWSVovUzo::TVA, tva, true,
                                           false, false));
    EXPECT_EQ(tva, edi + QStringLiteral("/tva2.edi"));

    // No declaration number: the deposit counts, the log says so, nothing is registered.
    QString vide = fichier(QStringLiteral("req.edi"), "sans numero\n");
    yav->ProgrammerResultat(QStringLiteral("WSVovUzo.DeposerDocument"),
                            QStringLiteral("11111111-2222-3333-4444-555555555555"));
    EXPECT_TRUE(TWSVOVUzo::DeposerDocument(QStringLiteral("R"), TTeleProcedureWSVovUzo::REQUETE, vide, true,
                                           false, false));
    EXPECT_TRUE(journalErreurs().contains(
        QStringLiteral("Le numéro INFENT permettant l'identification est introuvable dans le fichier")));
    EXPECT_FALSE(
        TWSVOVUzo::RegistreDepots().contains(QStringLiteral("11111111-2222-3333-4444-555555555555")));
    // The client-access mode is still on, yet this file is moved: the mode holds back the VAT file
    // above but not a REQUETE one.
    EXPECT_TRUE(vide.contains(QStringLiteral("/Historique/REQUETE/#")));
}

TEST_F(TeleDeclaration, FailedDepositsStayAndTellWhy) {
    ASSERT_TRUE(TWSVOVUzo::Initialisation());
    QString chemin = fichier(QStringLiteral("tva.edi"), "INFENT00012\n");
    const QString source = chemin;
    // An answer that is not a valid identifier counts as a failed deposit: the path stays as it
    // was, the file remains and nothing is registered.
    yav->ProgrammerResultat(QStringLiteral("WSVovUzo.DeposerDocument"), kDepot.toLower());
    EXPECT_FALSE(TWSVOVUzo::DeposerDocument(QStringLiteral("x"), TTeleProcedureWSVovUzo::TVA, chemin, true,
                                            true, false));
    EXPECT_EQ(chemin, source);
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(TWSVOVUzo::RegistreDepots().isEmpty());

    // Withdraws the earlier answer so that the next call meets the injected error alone.
    yav->RetirerProgrammation();
    yav->InjecterErreur(QStringLiteral("WSVovUzo.DeposerDocument"), QStringLiteral("Identifiants refusés"));
    EXPECT_FALSE(TWSVOVUzo::DeposerDocument(QStringLiteral("x"), TTeleProcedureWSVovUzo::TVA, chemin, true,
                                            false, true));
    EXPECT_EQ(TWSVOVUzo::DernierMessage(), QStringLiteral("Identifiants refusés"));

    yav->RetirerProgrammation();
    // An exception ends like a reported error: the call returns false and its text becomes the
    // last message, without reaching the caller.
    yav->InjecterException(QStringLiteral("WSVovUzo.DeposerDocument"), QStringLiteral("délai dépassé"));
    EXPECT_FALSE(TWSVOVUzo::DeposerDocument(QStringLiteral("x"), TTeleProcedureWSVovUzo::TVA, chemin, true,
                                            false, true));
    EXPECT_EQ(TWSVOVUzo::DernierMessage(), QStringLiteral("délai dépassé"));

    // The component cannot be reached at all.
    TWSVOVUzo::Liberation();
    yav->RefuserCreation(QStringLiteral("WSVovUzo"), QStringLiteral("portail injoignable"));
    EXPECT_FALSE(TWSVOVUzo::DeposerDocument(QStringLiteral("x"), TTeleProcedureWSVovUzo::TVA, chemin, true,
                                            false, false));
    const QString log = journalErreurs();
    EXPECT_TRUE(log.contains(QStringLiteral("Une erreur est survenue lors de l'appel aux API VOVUzo")));
    EXPECT_TRUE(log.contains(QStringLiteral("portail injoignable")));
    EXPECT_TRUE(log.contains(QStringLiteral("Erreur DLL COM VOVUzo : ")));
    // After four failed attempts the file is still in place and can be deposited again.
    EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(TeleDeclaration, DepositIdentifiersReachTheEdiJournalAndReportsAreFetched) {
    ASSERT_TRUE(TWSVOVUzo::Initialisation());
    yav->ProgrammerResultat(QStringLiteral("WSVovUzo.DeposerDocument"), kDepot);
    QString chemin = fichier(QStringLiteral("tdfc.edi"), "INFENT00012 INFENT00003\n");
    ASSERT_TRUE(TWSVOVUzo::DeposerDocument(QStringLiteral("x"), TTeleProcedureWSVovUzo::TDFC, chemin, true,
                                           false, false));
    // Both numbers of the file get the same identifier along with P and A, while INFENT00004,
    // which was not in the file, keeps its row unchanged.
    TWSVOVUzo::RenseignerGUIDDepot();
    EXPECT_EQ(ligneEdi("INFENT00012"), kDepot + QStringLiteral("|P|A"));
    EXPECT_EQ(ligneEdi("INFENT00003"), kDepot + QStringLiteral("|P|A"));
    EXPECT_EQ(ligneEdi("INFENT00004"), QStringLiteral("G-4||"));
    // The register is emptied once written, so a second call would not write the same deposit
    // again.
    EXPECT_TRUE(TWSVOVUzo::RegistreDepots().isEmpty());

    // The deposit gave both rows the same identifier. Putting G-3 back makes this row recognisable
    // in the recorded call.
    ExecuterSQL(QStringLiteral("DB_C_COMPTA"),
                QStringLiteral("UPDATE GEN_EDI_TDFC SET GET_GUID = \"G-3\" WHERE GET_NUM = "
                               "\"INFENT00003\""));
    // The bounds are whole days, so the period ends at the start of 28 February. INFENT00004,
    // dated that day plus 0.5, falls outside, and so does INFENT00006, dated 31 January.
    TWSVOVUzo::RecupererReponse(test::jourCompta(2025, 2, 1), test::jourCompta(2025, 2, 28));
    const auto appels = yav->Appels(QStringLiteral("WSVovUzo.RecupererCR"));
    ASSERT_EQ(appels.size(), 1u);
    EXPECT_EQ(appels[0].Arguments,
              (QStringList{QStringLiteral("G-3"), QStringLiteral("true"), QStringLiteral("true")}));
}

} // namespace
