/*
 * Checks the routines that depend on the current firm and dossier: names and addresses, currency
 * conversion, translated labels, opening of the commons, directories and window title. Most tests
 * set the context or a global, call the routine, and compare the result with the rows written by
 * the fixture. Several also run the real start-up registration and then check that it installed
 * the routine behind a hook. Hooks, format settings and the main window pointer are shared by the
 * whole process, so a test that changes them restores them before it ends.
 */
#include "Communs.h"
#include "data/U_ZuvQuery.h"
#include "environment/U_EnregistrementEnvironnement.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_Traduction.h"
#include "foundation/theme/D_Theme.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "platform/Plateforme.h"
#include "tests/support/GardeCrochets.h"
#include <QtCore/QStandardPaths>
#include <QtWidgets/QWidget>

using test::CabinetGestion;

// Expected names are trimmed part by part. With DOS_MORALE true, " SARL " and " Martin " give
// "SARL Martin" and the first name Jean is left out; with it false, "Durand" and " Marie " give
// "Durand Marie". An unknown dossier gives an empty name, not an error.
TEST_F(CabinetGestion, NomsEtAdressesDesDossiersLusDansLesCommuns) {
    EXPECT_EQ(NomDossier(QStringLiteral("A"), QStringLiteral("0042")), QStringLiteral("SARL Martin"));
    EXPECT_EQ(NomDossier(QStringLiteral("A"), QStringLiteral("0043")), QStringLiteral("Durand Marie"));
    EXPECT_EQ(NomDossier(QStringLiteral("A"), QStringLiteral("0099")), QString());
    // A code is a value, never part of the statement.
    EXPECT_EQ(NomDossier(QStringLiteral("A"), QStringLiteral("x\" OR \"1\"=\"1")), QString());

    EXPECT_EQ(EmailDossierCourant(), QStringLiteral("dossier@a.fr"));
    // The application in progress selects the column: payroll reads DOS_ADR_EMAIL_PAIE first.
    AppliEnCours = aPaie;
    EXPECT_EQ(EmailDossierCourant(), QStringLiteral("paie@a.fr"));
    ouvrir(QStringLiteral("A"), QStringLiteral("0043")); // no payroll address: the dossier's
    EXPECT_EQ(EmailDossierCourant(), QStringLiteral("durand@a.fr"));
    EXPECT_EQ(EmailCabinetCourant(), QStringLiteral("cabinet@a.fr"));

    // Dossier 0042 exists under firm A but not under Z, so the lookup must use both codes.
    ouvrir(QStringLiteral("Z"), QStringLiteral("0042"));
    try {
        EmailDossierCourant();
        // Reached only if nothing was thrown; without it a silent return would pass the test.
        FAIL();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dossier \"0042\" non trouvé !"));
    }
    try {
        EmailCabinetCourant();
        FAIL();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cabinet \"Z\" non trouvé !"));
    }
    ouvrir(QStringLiteral("Z"), QString()); // without dossier: nothing is read
    EXPECT_EQ(EmailDossierCourant(), QString());
    EXPECT_EQ(EmailCabinetCourant(), QString());
}

TEST_F(CabinetGestion, CabinetLieAuClientCentral) {
    // Set in the context record, not in the base: the empty firm code in the table below is
    // answered from here.
    ContexteGestion().EnregCabinet.CAB_YAV_CLIENT = u'O';
    EXPECT_FALSE(CabinetLieYavClientCommuns(QString())); // no central SQL server
    YavClientSQLServeur = QStringLiteral("srv");
    // A and C are linked by their "O" row, B is not because of its "N", and X has no row. The last
    // code contains quotes and would match existing rows if it were pasted into the SQL text.
    struct Cas {
        QString cabinet;
        bool lie;
    } cas[] = {{QString(), true},
               {QStringLiteral("A"), true},
               {QStringLiteral("B"), false},
               {QStringLiteral("C"), true},
               {QStringLiteral("X"), false},
               {QStringLiteral("x\" OR \"1\"=\"1"), false}};
    for (const Cas& c : cas)
        EXPECT_EQ(CabinetLieYavClientCommuns(c.cabinet), c.lie) << c.cabinet.toStdString();
    // The start-up installs it as the central client's answer.
    TInterceptionMessages boites;
    test::GardeCrochets crochetsYav(CrochetsYavClient());
    // Emptied first, so that the answer obtained after the registration can only come from what
    // the registration installed.
    crochetsYav->CabinetLieYavClient = nullptr;
    EnregistrerEnvironnement();
    // Assigned again after the start-up, so the check does not depend on what the start-up leaves
    // in this global.
    YavClientSQLServeur = QStringLiteral("srv");
    EXPECT_TRUE(CabinetLieYavClient(QStringLiteral("C")));
    LibererEnvironnement();
    // The format settings are process-wide; they go back to their defaults for the tests that
    // follow.
    FormatSettings() = TFormatSettings();
    CrochetsYavClient().ModeAccesClient = [] { return true; }; // client access: never linked
    EXPECT_FALSE(CabinetLieYavClient(QStringLiteral("C")));
}

// The first argument is the target currency. At 6.55957 francs to the euro, 655.957 francs make
// 100 euros, and 100 euros make 655.957 francs, expected as 655.96 because the result is rounded
// to the cent. Any target other than E or F is tried here with D and must be refused.
TEST_F(CabinetGestion, ConversionsEuroFranc) {
    EXPECT_EQ(ConvertirEuroFranc(u'E', M(655.957)), M(100.00));
    EXPECT_EQ(ConvertirEuroFranc(u'F', M(100)), M(655.96));
    EXPECT_EQ(ConvertirEuroFranc(u'E', Monnaie()), Monnaie());
    try {
        ConvertirEuroFranc(u'D', M(1));
        FAIL();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Monnaie \"D\" non supportée !"));
    }
    // From francs the amount always goes to euros; the same currency is left alone.
    EXPECT_EQ(ConvertirMontantMonnaie(u'D', u'F', 0, M(655.957), 0), M(100));
    // Source and target are equal, so the amount comes back as given; the zero date and zero
    // parity play no part.
    EXPECT_EQ(ConvertirMontantMonnaie(u'D', u'D', 0, M(12.345), 0), M(12.345));
}

TEST_F(CabinetGestion, PariteDuJour) {
    // Dates are day numbers held in doubles, so d20 + 5 is 25 January.
    const double d10 = DateEnJour(QDate(2024, 1, 10)), d20 = DateEnJour(QDate(2024, 1, 20));
    // With exacte set, only a row of that very day counts, except that a currency with a single
    // row uses it for any date. Otherwise the latest earlier row wins: 25 January lies midway
    // between 1.20 and 1.30 and gives 1.20, neither the later rate nor an average. Before the
    // first row the first one serves, and no row at all gives 0.
    struct Cas {
        const char* nom;
        QString code;
        bool exacte;
        double date, attendu;
    } cas[] = {
        {"exact date", QStringLiteral("D"), true, d20, 1.20},
        {"exact date missing", QStringLiteral("D"), true, d20 + 1, 0.0},
        {"between two rows: the earlier", QStringLiteral("D"), false, d20 + 5, 1.20},
        {"same day", QStringLiteral("D"), false, d20, 1.20},
        {"after the last row", QStringLiteral("D"), false, d20 + 100, 1.30},
        {"before the first row", QStringLiteral("D"), false, d10 - 5, 1.10},
        {"single row, whatever its date", QStringLiteral("L"), true, d10, 0.85},
        {"no row", QStringLiteral("Q"), false, d10, 0.0},
    };
    for (const Cas& c : cas)
        EXPECT_DOUBLE_EQ(PariteJour(c.code, c.exacte, c.date), c.attendu) << c.nom;
    // This parameter switches the lookup to PARITES_JOUR_TAUX_DIV, and the conversion then divides
    // by the rate instead of multiplying.
    parametres()[QStringLiteral("PAR_MULTI_DEVISE_DIV")] = true;
    EXPECT_DOUBLE_EQ(PariteJour(QStringLiteral("D"), false, d20 + 5), 0.80);

    // Conversions with the day's parity, a given parity, and an unknown currency.
    EXPECT_EQ(ConvertirMontantMonnaie(u'E', u'D', d20 + 5, M(100), 0), M(125)); // 100 / 0.80
    parametres()[QStringLiteral("PAR_MULTI_DEVISE_DIV")] = false;
    // Same day with the multiplying rate: 100 x 1.20 = 120.
    EXPECT_EQ(ConvertirMontantMonnaie(u'E', u'D', d20 + 5, M(100), 0), M(120));
    // A non-zero last argument replaces the day's parity: 100 x 2 = 200. Zero means that the rate
    // has to be looked up.
    EXPECT_EQ(ConvertirMontantMonnaie(u'E', u'D', d20 + 5, M(100), 2), M(200));
    try {
        // Q has no parity row; the conversion must raise an error rather than return a zero
        // amount.
        ConvertirMontantMonnaie(u'E', u'Q', d20, M(100), 0);
        FAIL();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Monnaie \"Q\" non gérée !"));
    }
}

TEST_F(CabinetGestion, ChargementDesLibellesTraduits) {
    TChargementTableLANGUES chargement;
    const QList<QStringList> lignes = chargement.DataSet();
    // ASSERT stops the test here, since the next check indexes the first row.
    ASSERT_EQ(lignes.size(), 1);
    // The label columns keep their trailing blanks.
    EXPECT_EQ(lignes[0], (QStringList{QStringLiteral("Menu"), QStringLiteral("Fichier"),
                                      QStringLiteral("File "), QStringLiteral("Datei")}));
    // The second DataSet call must return the same rows and keep the same query object, hence the
    // comparison of pointers.
    TZuvQuery* q = chargement.QueryLANGUES();
    EXPECT_EQ(chargement.DataSet(), lignes);
    EXPECT_EQ(chargement.QueryLANGUES(), q); // read once, then kept

    // The start-up registers it as the dictionary's provider.
    TInterceptionMessages boites;
    InitialiserUtilsGestion();
    // Label number 2 is LAN_LIB_L2.
    EXPECT_EQ(TraduireLibelle(QStringLiteral("Menu"), QStringLiteral("Fichier"), 2), QStringLiteral("Datei"));
    FinaliserUtilsGestion();
    FormatSettings() = TFormatSettings();
    // Once finalised, a translation request throws instead of returning the French label.
    EXPECT_THROW(TraduireLibelle(QStringLiteral("Menu"), QStringLiteral("Fichier"), 2), Exception);
}

TEST_F(CabinetGestion, OuvertureDesCommunsParLesModules) {
    test::GardeCrochets crochetsCommuns(CrochetsOuvertureCommuns());
    test::GardeCrochets crochetsDossier(CrochetsBasesDossier());
    // A reference into the live hook structure: what the start-up registers later is visible
    // through it.
    TCrochetsOuvertureCommuns& c = *crochetsCommuns;
    QStringList appels;
    c.OuvrirCommuns = [&](const QString& cab, const QString& col, TAppli applis, TAttente& a) {
        // The application set is printed as a number; 13 is the combination of the three bits
        // passed below.
        appels << QStringLiteral("communs %1 %2 %3 %4").arg(cab, col).arg(applis).arg(a.Texte());
    };
    c.OuvrirCommunsCompta = [&] { appels << QStringLiteral("compta"); };
    c.OuvrirCommunsPlaquette = [&] { appels << QStringLiteral("plaquette"); };
    c.OuvrirCommunsPaie = [&](TAttente& a) { appels << QStringLiteral("paie ") + a.Texte(); };
    // The order matters as much as the calls: the commons open first, then one opening for each
    // requested module, and the wait text changes for payroll.
    OuvrirCommunsCabinet(QStringLiteral("A"), QStringLiteral("JD"), aCompta | aPlaq | aPaie);
    EXPECT_EQ(appels, (QStringList{QStringLiteral("communs A JD 13 Ouverture des communs..."),
                                   QStringLiteral("compta"), QStringLiteral("plaquette"),
                                   QStringLiteral("paie Ouverture des communs (SalaireVantor)...")}));

    // The start-up registers the data modules: the review tool's firm opening reaches the
    // review-guide module, the commons and accounting openings their modules.
    {
        TInterceptionMessages boitesDemarrage;
        // Replaces the recording lambdas by the real openings. They stay installed after the
        // release, as the checks below show.
        EnregistrerEnvironnement();
        LibererEnvironnement();
        FormatSettings() = TFormatSettings();
    }
    EXPECT_TRUE(bool(c.OuvrirCommuns));
    EXPECT_TRUE(bool(c.OuvrirCommunsCompta));
    EXPECT_TRUE(bool(c.OuvrirCommunsORI));
    EXPECT_TRUE(bool(c.OuvrirCommunsPlaquette));
    EXPECT_TRUE(bool(CrochetsBasesDossier().OuvrirDossierImmo));
    EXPECT_TRUE(bool(CrochetsBasesDossier().OuvrirDossierGuideRev));
    // Recording functions again, so that the next opening does not run the real modules.
    c.OuvrirCommuns = [&](const QString&, const QString&, TAppli, TAttente&) {
        appels << QStringLiteral("communs");
    };
    c.OuvrirCommunsCompta = [&] { appels << QStringLiteral("compta"); };
    c.OuvrirCommunsORI = [&] { appels << QStringLiteral("guide"); };
    appels.clear();
    OuvrirCommunsCabinet(QStringLiteral("A"), QStringLiteral("JD"), aORI);
    // One requested bit leads to three calls, because the review tool also needs the accounting
    // commons. value(2) yields an empty string on a short list, where an index would be out of
    // range.
    EXPECT_EQ(appels.size(), 3);
    EXPECT_EQ(appels.value(2), QStringLiteral("guide"));

    // A module that is not available: the wait window shows the refusal and the opening aborts.
    c.OuvrirCommunsORI = nullptr;
    appels.clear();
    TInterceptionMessages boites;
    // The refusal has already been shown in a message box, so it travels as EAbort and the text is
    // checked through the interceptor.
    EXPECT_THROW(OuvrirCommunsCabinet(QStringLiteral("A"), QStringLiteral("JD"), aORI), EAbort);
    EXPECT_EQ(appels.size(), 2); // commons, then accounting commons; no review-guide module
    ASSERT_EQ(boites.Textes().size(), 1);
    EXPECT_EQ(boites.Textes()[0], QStringLiteral("Module de données guide de révision non disponible !"));
}

TEST_F(CabinetGestion, AppDataDeveloppeAuChargementDesRepertoires) {
    test::DossierTemporaire d;
    const QString fichier = d.fichier(QStringLiteral("env.zuv"));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RepCompta=%APPDATA%/Ombrisel/compta\r\nRepCommun=/srv/communs\r\n");
    // Closing flushes the buffered text; the configuration reader opens the file by its name.
    f.close();
    LireFichierConfiguration(fichier);
    // The expected path is asked of Qt at run time, so the test holds for any user account.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(RepCompta, appData + QStringLiteral("/Ombrisel/compta"));
    EXPECT_EQ(RepCommun, QStringLiteral("/srv/communs"));
    // The dossier directory is the accounting directory followed by the firm and dossier codes
    // joined together: A and 0042 give A0042.
    EXPECT_EQ(RepertoireDossierCourant(), appData + QStringLiteral("/Ombrisel/compta/A0042"));
}

TEST_F(CabinetGestion, TitreDuThemeStyleActif) {
    ASSERT_TRUE(DefinirStyleActif(QStringLiteral("Compta")));
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasCompta, false);
    ASSERT_TRUE(TDataModuleTheme::ObtenirInstance()->EstThemeActif());
    test::GardeCrochets crochets(CrochetsGestion());
    crochets->CommunsComptaConnectes = [] { return true; };
    TEnregDossier& d = ContexteGestion().EnregDossier;
    // The title is built from the context record, so these fields are filled by hand; the name in
    // the base has blanks around it and is not used here.
    d.DOS_RS = QStringLiteral("Martin");
    d.DOS_MORALE = true;
    d.DOS_DEB_EX0 = DateEnJour(QDate(2024, 1, 1));
    d.DOS_FIN_EX0 = DateEnJour(QDate(2024, 12, 31));
    AppliEnCours = aPaie; // a module with a display name
    QWidget fenetre;
    FenetrePrincipale = &fenetre;
    MettreAJourTitreDossier();
    const QString attendu = QStringLiteral("A 0042 - Dossier Martin\r\n01/01/2024 - 31/12/2024");
    EXPECT_EQ(TitreTheme, attendu);
    EXPECT_EQ(fenetre.windowTitle(), attendu);
    // The window is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    FenetrePrincipale = nullptr;
    TitreTheme.clear();
    RetirerStyleActif();
    TDataModuleTheme::LibererInstance();
}
