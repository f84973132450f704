// The integration run on FixtureDonneesWeb: questions answered through the message-box hook, the
// review window driven by a UI macro script, the web journal replayed row by row.
#include "FixtureDonneesWeb.h"

#include "accounting/U_EnregistrementCompta.h"
#include "accounting/entries/web/F_ControlRecupWeb.h"
#include "accounting/entries/web/F_ProgressionRecupEcrWeb.h"
#include "accounting/entries/web/F_RecupEcrWeb.h"
#include "accounting/entries/web/U_IntegrationDonneesWeb.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"
#include "platform/Registre.h"
#include "tests/support/Macros.h"
#include "tests/support/ObservateurRapports.h"
#include "tests/support/Textes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

// While it lives, every error-list window shown (the management tasks' one and those of the
// steps) is recorded with its title and lines, then closed.
class ObservateurListes {
public:
    ObservateurListes() {
        minuterie_.setInterval(5);
        QObject::connect(&minuterie_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TFormErreurs*>(w); f && f->isVisible() && f->isModal()) {
                    vus << RapportAffiche{f->windowTitle(), f->Lignes()};
                    f->reject();
                }
        });
        minuterie_.start();
    }
    QList<RapportAffiche> vus;

private:
    QTimer minuterie_;
};

// The review window validated as it opens.
const QByteArray kIntegrer = "#FORMRECUPECRWEB\nBitBtnIntegrer CLIQUER\nCONFIRMATION OUI\n";
// Every account change excluded (the tree's first node is their group), then validated.
const QByteArray kSansModifCompte =
    "#FORMRECUPECRWEB\nMenuExclureTout CLIQUER\nCONFIRMATION OUI\nBitBtnIntegrer CLIQUER\nCONFIRMATION OUI\n";
const QByteArray kAnnuler = "#FORMRECUPECRWEB\nBitBtnAnnuler CLIQUER\n";

class IntegrationDonneesWeb : public FixtureDonneesWeb {
protected:
    void SetUp() override {
        FixtureDonneesWeb::SetUp();
        EnregistrerComptabilite();
        rapports = std::make_unique<ObservateurListes>();
    }
    void TearDown() override {
        rapports.reset();
        Registre(HKEY_CURRENT_USER).supprimerCle(CleModeIntegrationWeb);
        delete FormRecupEcrWeb;
        delete FormProgressionRecupEcrWeb;
        delete FormControlRecupWeb;
        FixtureDonneesWeb::TearDown();
    }
    static void choisirMode(int Mode) {
        Registre(HKEY_CURRENT_USER)
            .ecrireValeur(CleModeIntegrationWeb, TValeurRegistre::entier(ValeurModeIntegrationWeb, Mode));
    }
    // One run with the review window played by Script; the questions answered Yes.
    bool executer(TIntegrationDonneesWeb& Integration, const QByteArray& Script,
                  TInterceptionMessages& Messages) {
        test::ScriptMacroTest script(Script);
        test::GardeFouFenetres gardeFou;
        const bool r = Integration.Executer();
        EXPECT_FALSE(gardeFou.Declenche()) << Messages.Textes().join(u'\n').toStdString();
        // a scripted run shows its lists without waiting and copies their lines to this report
        compteRendu = CompteRenduMacro ? CompteRenduMacro->Donnees : QStringList();
        return r;
    }
    QStringList compteRendu;
    static QString local(const QString& sql) { return valeurDossier(sql); }
    static QString libelle(const char* compte) {
        return local(
            QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"%1\"").arg(QLatin1String(compte)));
    }
    static QString question(const char* donnees) {
        return S("Dossier \"%1\" : \r\nVoulez-vous intégrer les données %2 maintenant ?")
            .arg(NomDossierCourant(), QString::fromUtf8(donnees));
    }
    // One run that meets a failure of the web copy ("panne web", shown): the progress window it
    // leaves open and the control window that may follow are closed as the user would; a failure
    // before the review (an EAbort) ends the run.
    void executerJusquALaPanne(const QByteArray& Script, TInterceptionMessages& Messages) {
        QTimer fermeture;
        fermeture.setInterval(10);
        QObject::connect(&fermeture, &QTimer::timeout, [&Messages] {
            if (!Messages.Textes().join(u'\n').contains(QStringLiteral("panne web")))
                return;
            for (QDialog* fenetre : {static_cast<QDialog*>(FormProgressionRecupEcrWeb),
                                     static_cast<QDialog*>(FormControlRecupWeb)})
                if (fenetre && fenetre->isVisible())
                    fenetre->reject();
        });
        fermeture.start();
        TIntegrationDonneesWeb integration;
        try {
            executer(integration, Script, Messages);
        } catch (const EAbort&) {
        }
        EXPECT_TRUE(Messages.Textes().join(u'\n').contains(QStringLiteral("panne web")))
            << Messages.Textes().join(u'\n').toStdString();
    }
    // Nothing left to take on the web: no waiting entry, no journal row, no differing text.
    void rienEnAttente() {
        executerWeb(QStringLiteral("DELETE FROM SYNCHRO_ENREG"));
        executerWeb(QStringLiteral("UPDATE ECRITURE SET ECR_CODE_MDB = 9"));
        executerWeb(QStringLiteral("DELETE FROM LETTRE"));
    }
    // The lines of the reports (error-list window of the management tasks) shown with that title.
    QStringList rapport(const QString& Titre) const {
        QStringList l;
        for (const RapportAffiche& r : rapports->vus)
            if (r.titre == Titre)
                l << r.lignes;
        return l;
    }

    // Every showing of the report window is recorded, then the window closed.
    std::unique_ptr<ObservateurListes> rapports;
};

// Which statements may run from the web journal: one INSERT, UPDATE or DELETE on the dossier's
// base, whatever the case of its name.
TEST(OperationWeb, OnlyOneChangingStatementOnTheDossierBaseMayRun) {
    const struct {
        const char* base;
        const char* requete;
        bool admise;
    } cas[] = {
        {"DB_D_COMPTA", "UPDATE COMPTE SET CPT_LIB = \"a;b\" WHERE CPT_CODE = \"1\"", true},
        {" db_d_compta ", "INSERT INTO TACHE (TA_SUJET) VALUES (\"DROP TABLE X\")", true},
        {"DB_D_COMPTA", "DELETE * FROM TACHE WHERE TA_CODE = 3;", true},
        {"DB_C_COMMUN", "DELETE FROM DOSSIER", false},
        {"", "DELETE FROM TACHE", false},
        {"DB_D_COMPTA", "UPDATE COMPTE SET CPT_LIB = \"X\"; DELETE FROM ECRITURE", false},
        {"DB_D_COMPTA", "DROP TABLE TACHE", false},
        {"DB_D_COMPTA", "CREATE TABLE X (A INTEGER)", false},
        // hors-description: refused, never run.
        {"DB_D_COMPTA", "ALTER TABLE COMPTE ADD COLUMN X TEXT(5)", false},
        {"DB_D_COMPTA", "SELECT * FROM COMPTE", false},
        {"DB_D_COMPTA", "", false},
        {"DB_D_COMPTA", "UPDATE COMPTE SET CPT_LIB = \"non fermé", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(RefusOperationWeb(QString::fromUtf8(c.base), QString::fromUtf8(c.requete)).isEmpty(),
                  c.admise)
            << c.base << " / " << c.requete;
}

// The run's mode comes from the program's setting; anything unknown takes everything.
TEST_F(IntegrationDonneesWeb, ModeIsAProgramSetting) {
    EXPECT_EQ(ModeIntegrationDonneesWeb(), risToutesLesEcritures);
    const std::pair<int, TRecupIOrdane> cas[] = {
        {1, risFennorUniquement}, {2, risSansFennor}, {0, risToutesLesEcritures}, {7, risToutesLesEcritures}};
    for (const auto& [valeur, mode] : cas) {
        choisirMode(valeur);
        EXPECT_EQ(ModeIntegrationDonneesWeb(), mode) << valeur;
    }
    Registre(HKEY_CURRENT_USER)
        .ecrireValeur(CleModeIntegrationWeb,
                      TValeurRegistre::chaine(ValeurModeIntegrationWeb, QStringLiteral("deux")));
    EXPECT_EQ(ModeIntegrationDonneesWeb(), risToutesLesEcritures);
}

// The data module's entry runs the integration once the accounting library registered it.
// Nothing pending: no question, the third parties synchronised, true; forced, "Aucune donnée à
// intégrer !".
TEST_F(IntegrationDonneesWeb, NothingPendingThroughTheDataModule) {
    rienEnAttente();
    for (bool forcer : {false, true}) {
        TInterceptionMessages messages;
        EXPECT_TRUE(DataModuleBDDCompta().IntegrerDonneesQuorel(forcer));
        EXPECT_EQ(messages.Textes(), forcer ? QStringList(S("Aucune donnée à intégrer !")) : QStringList())
            << forcer;
    }
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), QStringLiteral("2"));
    EXPECT_EQ(local(QStringLiteral("SELECT TIER_RS FROM TIERS WHERE CPT_CODE = \"F000123\"")),
              QStringLiteral("Martin SA"));
    EXPECT_TRUE(rapport(S("Contrôle de la synchronisation des tiers"))
                    .contains(S("Ajout du tiers \"Martin SA\" pour le compte \"F000123\"")));
}

// A dossier whose web base is not connected: the message, false, nothing replayed.
TEST_F(IntegrationDonneesWeb, UnpublishedDossierTouchesNothing) {
    TZuvDataBase& web = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
    web.Close();
    TInterceptionMessages messages;
    TIntegrationDonneesWeb integration;
    EXPECT_FALSE(integration.Executer());
    EXPECT_EQ(messages.Textes(), QStringList(S("Le dossier doit être publié sur le web !")));
    web.Open();
    EXPECT_EQ(libelle("70700000"), S("Ventes de marchandises"));
    EXPECT_EQ(journalWeb(),
              QStringLiteral("1:CSAI 2:CPLC 3:CCOR 4:CCOR 5:CCOR 6:CLET 7:CRBQ 8:CLET 9:CRBQ 10:CIRB"));
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM TIERS")), QStringLiteral("0"));
}

// The entry statements are replayed (and leave the journal) before the question; "Non" ends the
// run there with false, the other rows kept. A cancelled review gives false too.
TEST_F(IntegrationDonneesWeb, EntryStatementsReplayedEvenWhenTheAnswerIsNo) {
    {
        TInterceptionMessages messages(mrNo);
        TIntegrationDonneesWeb integration;
        EXPECT_FALSE(integration.Executer());
        EXPECT_EQ(messages.Textes(), QStringList(question("i-Ordane Vantor")));
    }
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM TIERS")), QStringLiteral("1"));
    EXPECT_EQ(libelle("70700000"), S("Ventes de marchandises+"));
    EXPECT_EQ(journalWeb(),
              QStringLiteral("2:CPLC 3:CCOR 4:CCOR 5:CCOR 6:CLET 7:CRBQ 8:CLET 9:CRBQ 10:CIRB"));
    EXPECT_TRUE(journal().contains(
        S("Opération web n° 1 (CSAI) rejouée sur DB_D_COMPTA : UPDATE COMPTE SET CPT_LIB = "
          "CPT_LIB & \"+\" WHERE CPT_CODE = \"70700000\"")))
        << journal().toStdString();

    TInterceptionMessages messages(mrYes);
    TIntegrationDonneesWeb integration;
    EXPECT_FALSE(executer(integration, kAnnuler, messages));
    EXPECT_EQ(libelle("70700000"), S("Ventes de marchandises+"));
    EXPECT_EQ(journalWeb(),
              QStringLiteral("2:CPLC 3:CCOR 4:CCOR 5:CCOR 6:CLET 7:CRBQ 8:CLET 9:CRBQ 10:CIRB"));
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")), QStringLiteral("2"));
}

// Reminder texts alone make a run ask when a web text is given and differs from the local one
// read as plain text; a web row without local twin counts as equal.
TEST_F(IntegrationDonneesWeb, ReminderTextsDifferOnlyWhenTheWebGivesOne) {
    rienEnAttente();
    const struct {
        int code;
        const char* haut;
        const char* bas;
        const char* lib;
        bool question;
    } cas[] = {
        {1, "  Ancien haut ", "", "Relance 1", false}, // the local RTF text, as plain text
        {1, "Autre haut", "", "Relance 1", true},
        {1, "", "", "", false},                        // nothing given on the web
        {1, "Ancien haut", "", "Relance 1 bis", true}, // the label alone
        {3, "Sans jumeau", "", "", false},
    };
    for (const auto& c : cas) {
        executerWeb(QStringLiteral("DELETE FROM LETTRE"));
        executerWeb(
            QStringLiteral(
                "INSERT INTO LETTRE (LET_CODE, LET_TXT_HAUT, LET_TXT_BAS, LET_LIB) VALUES (%1, %2, %3, %4)")
                .arg(QString::number(c.code), litteralWeb(QString::fromUtf8(c.haut)),
                     litteralWeb(QString::fromUtf8(c.bas)), litteralWeb(QString::fromUtf8(c.lib))));
        TInterceptionMessages messages(mrNo);
        TIntegrationDonneesWeb integration;
        EXPECT_EQ(integration.Executer(), !c.question) << c.haut << "/" << c.lib;
        EXPECT_EQ(messages.Textes().size(), c.question ? 1 : 0) << c.haut << "/" << c.lib;
    }
}

// The whole road, the review validated by the script: the entry comes over, the reminder text is
// taken escaped, the journal is replayed row by row (deletion confirmed, refused, in neither list;
// refused rows listed and logged, every local base untouched by them), a row added on the web in
// the middle of the replay stays, the balance is rebuilt and the control runs (publication 0).
TEST_F(IntegrationDonneesWeb, FullRunWithEveryJournalCode) {
    const int ecritures = local(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt();
    TInterceptionMessages messages(mrYes);
    TIntegrationDonneesWeb integration;
    ASSERT_TRUE(executer(integration, kIntegrer, messages)) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(messages.Textes().first(), question("i-Ordane Vantor"));

    // The web entry, integrated and marked.
    const int ecr101 =
        valeurWeb(QStringLiteral("SELECT ECR_CODE_MDB FROM ECRITURE WHERE ECR_CODE = 101")).toInt();
    EXPECT_GT(ecr101, 0);
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecr101)),
              QStringLiteral("2"));

    // Reminder texts: the first taken as typed (quotes, backslash, "%1"), the second left alone.
    EXPECT_EQ(
        local(QStringLiteral(
            "SELECT LET_TXT_HAUT & \"|\" & LET_TXT_BAS & \"|\" & LET_LIB FROM LETTRE WHERE LET_CODE = 1")),
        texteRelanceWeb().trimmed() + QStringLiteral("|Bas de page|Relance 1"));
    EXPECT_EQ(local(QStringLiteral("SELECT LET_LIB FROM LETTRE WHERE LET_CODE = 2")),
              QStringLiteral("Relance 2"));

    // The journal: replayed once each, account change kept with its new grouping completed.
    EXPECT_EQ(libelle("70700000"), S("Ventes de marchandises+"));
    EXPECT_EQ(libelle("60700000"), S("Achats modifiés"));
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM REGROUPEMENT WHERE REG_CODE = \"RG9\"")),
              QStringLiteral("1"));
    EXPECT_EQ(libelle("F000123"), S("Lettré"));
    // 601 deleted; 602 back on the web with its conversion line, which stays local too.
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_CODE = 601")),
              QStringLiteral("0"));
    EXPECT_EQ(
        local(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = 602 AND LE_CONV = TRUE")),
        QStringLiteral("1"));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_CODE_MDB = 602")),
              QStringLiteral("1"));
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT COUNT(*) FROM LIGNE_ECRITURE L INNER JOIN ECRITURE E ON L.ECR_CODE = "
                  "E.ECR_CODE WHERE E.ECR_CODE_MDB = 602")),
              QStringLiteral("3"));
    // Refused rows changed nothing, anywhere.
    EXPECT_EQ(libelle("C000001"), S("Client Dupont"));
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM ECRITURE")).toInt(), ecritures); // 601 gone, 101 in
    EXPECT_TRUE(TableExiste(QStringLiteral("DB_D_COMPTA"), QStringLiteral("TACHE")));
    EXPECT_EQ(CreerObjetRequete(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT * FROM DOSSIER"))
                  ->RecordCount(),
              1);
    ASSERT_EQ(integration.OperationsRefusees().size(), 3);
    const QStringList refus = integration.OperationsRefusees();
    EXPECT_TRUE(refus[0].startsWith(
        S("Opération web n° 7 (CRBQ) refusée, la base \"DB_C_COMMUN\" n'est pas celle du dossier")));
    EXPECT_TRUE(refus[1].startsWith(S("Opération web n° 8 (CLET) refusée, instruction illisible")));
    EXPECT_TRUE(refus[2].startsWith(S("Opération web n° 9 (CRBQ) refusée, seule une instruction INSERT")));
    for (const QString& r : refus) {
        EXPECT_TRUE(compteRendu.contains(QString(r).remove(u'"'))) << compteRendu.join(u'\n').toStdString();
        EXPECT_TRUE(journal().contains(r));
    }
    // The bank-statement batch was recovered (its row gone with it).
    EXPECT_EQ(local(QStringLiteral("SELECT ZUV_LI_CPT FROM ZUV_BANQUE_LIGNE WHERE ZUV_LI_CODE = 11")),
              QStringLiteral("60700000"));
    // Handled rows are gone one by one; the row the web added during the replay stays.
    EXPECT_EQ(journalWeb(), QStringLiteral("11:CLET"));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT SE_COMMENTAIRE FROM SYNCHRO_ENREG")),
              S("Ajoutée pendant le rejeu"));

    // Balance rebuilt from the lines (101 and 602; 601 gone); control on the last integrated entry.
    EXPECT_EQ(local(QStringLiteral("SELECT BAL_DEB_N FROM BALANCE WHERE CPT_CODE = \"60700000\"")).toDouble(),
              150.0);
    ASSERT_TRUE(FormControlRecupWeb);
    EXPECT_EQ(FormControlRecupWeb->DerEcritureQuorel(),
              valeurWeb(QStringLiteral("SELECT MAX(ECR_CODE) FROM ECRITURE WHERE ECR_CODE_MDB > 0")).toInt());
    EXPECT_FALSE(FormProgressionRecupEcrWeb->isVisible());
}

// Account changes the collaborator excluded are not run, yet leave the journal.
TEST_F(IntegrationDonneesWeb, ExcludedAccountChangeLeavesTheJournalWithoutRunning) {
    TInterceptionMessages messages(mrYes);
    TIntegrationDonneesWeb integration;
    ASSERT_TRUE(executer(integration, kSansModifCompte, messages))
        << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(libelle("60700000"), S("Achats de marchandises"));
    EXPECT_EQ(local(QStringLiteral("SELECT COUNT(*) FROM REGROUPEMENT WHERE REG_CODE = \"RG9\"")),
              QStringLiteral("0"));
    EXPECT_EQ(libelle("F000123"), S("Lettré"));
    EXPECT_EQ(journalWeb(), QStringLiteral("11:CLET"));
}

// A failing statement stays in the journal with the rows after it; the rows before it are gone
// and never run twice.
TEST_F(IntegrationDonneesWeb, FailingRowStaysAndThoseBeforeItDoNotRunAgain) {
    executerWeb(QStringLiteral("DELETE FROM SYNCHRO_ENREG"));
    int code = 20;
    for (const char* requete : {"UPDATE COMPTE SET CPT_LIB = CPT_LIB & \"+\" WHERE CPT_CODE = \"70700000\"",
                                "UPDATE TABLE_ABSENTE SET X = 1",
                                "UPDATE COMPTE SET CPT_LIB = CPT_LIB & \"*\" WHERE CPT_CODE = \"70700000\""})
        executerWeb(
            QStringLiteral(
                "INSERT INTO SYNCHRO_ENREG (SE_CODE, SE_FONC_CODE, SE_REQUETE, SE_BASE) VALUES (%1, 'CSAI', "
                "%2, 'DB_D_COMPTA')")
                .arg(QString::number(code++), litteralWeb(QString::fromUtf8(requete))));
    TInterceptionMessages messages(mrNo);
    {
        TIntegrationDonneesWeb integration;
        EXPECT_ANY_THROW(integration.Executer());
    }
    EXPECT_EQ(libelle("70700000"), S("Ventes de marchandises+"));
    EXPECT_EQ(journalWeb(), QStringLiteral("21:CSAI 22:CSAI"));
    EXPECT_TRUE(journal().contains(S("Opération web n° 21 (CSAI) en échec, elle reste à intégrer")));

    executerWeb(QStringLiteral(
        "UPDATE SYNCHRO_ENREG SET SE_REQUETE = 'UPDATE COMPTE SET CPT_LIB = CPT_LIB & \"-\" WHERE "
        "CPT_CODE = \"70700000\"' WHERE SE_CODE = 21"));
    TIntegrationDonneesWeb integration;
    EXPECT_FALSE(integration.Executer());
    EXPECT_EQ(libelle("70700000"), S("Ventes de marchandises+-*"));
    EXPECT_EQ(journalWeb(), QString());
}

// The web copy refuses the removal of a replayed row: the run stops there (shown), the row stays
// in the web journal; the next run removes it without applying it again and applies the rest, each
// row once. The entry statements before any question, and the journal replay after the review.
struct CasRetraitRefuse {
    const char* nom;
    const char* fonction;
};

// The review window validated; without web entries its question goes to the message boxes.
const QByteArray kIntegrerSansEcriture = "#FORMRECUPECRWEB\nBitBtnIntegrer CLIQUER\n";

class RetraitRefuse : public IntegrationDonneesWeb, public ::testing::WithParamInterface<CasRetraitRefuse> {};

TEST_P(RetraitRefuse, TheNextRunAppliesEveryRowOnce) {
    rienEnAttente();
    // No web entry: the control after the replay finds nothing to show.
    executerWeb(QStringLiteral("DELETE FROM LIGNE_ECRITURE"));
    executerWeb(QStringLiteral("DELETE FROM ECRITURE"));
    const QLatin1String fonction(GetParam().fonction);
    int code = 30;
    for (const char* requete : {"INSERT INTO TACHE (TA_SUJET) VALUES (\"Reprise\")",
                                "UPDATE COMPTE SET CPT_LIB = CPT_LIB & \"+\" WHERE CPT_CODE = \"70700000\""})
        executerWeb(
            QStringLiteral("INSERT INTO SYNCHRO_ENREG (SE_CODE, SE_FONC_CODE, SE_REQUETE, SE_BASE) VALUES "
                           "(%1, '%2', %3, 'DB_D_COMPTA')")
                .arg(QString::number(code++), fonction, litteralWeb(QString::fromUtf8(requete))));
    const QString taches = QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE TA_SUJET = \"Reprise\"");
    panne("SYNCHRO_ENREG", "DELETE");
    TInterceptionMessages messages(mrYes);
    executerJusquALaPanne(kIntegrerSansEcriture, messages);
    EXPECT_EQ(local(taches), QStringLiteral("1"));
    EXPECT_EQ(libelle("70700000"), S("Ventes de marchandises"));
    EXPECT_EQ(journalWeb(), QStringLiteral("30:%1 31:%1").arg(fonction));
    reparer();
    for (int passage = 0; passage < 2; ++passage) {
        messages.Vider();
        TIntegrationDonneesWeb integration;
        executer(integration, kIntegrerSansEcriture, messages);
        EXPECT_FALSE(messages.Textes().join(u'\n').contains(QStringLiteral("panne web")));
        EXPECT_EQ(local(taches), QStringLiteral("1"));
        EXPECT_EQ(libelle("70700000"), S("Ventes de marchandises+"));
        EXPECT_EQ(journalWeb(), QString());
    }
    EXPECT_FALSE(QFile::exists(RepertoireDossierCourant() + QStringLiteral("/JOURNALWEB.TXT")));
}

INSTANTIATE_TEST_SUITE_P(IntegrationDonneesWeb, RetraitRefuse,
                         ::testing::Values(CasRetraitRefuse{"EntryStatements", "CSAI"},
                                           CasRetraitRefuse{"Journal", "CLET"}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The web copy refuses a part of the restore of entry 602 (its deletion refused, "CCOR"): the web
// copy holds nothing of it, no task tells of it, the journal row stays (its account's balance row
// there is the dossier's, which the run's rebuild of the balance levels, unless the web copy refuses
// balance rows); the next run restores the entry once, with its task on both bases, and the row
// leaves the journal.
struct CasCopieRefusee {
    const char* nom;
    const char* table;
    const char* operation;
};

class CopieRefusee : public IntegrationDonneesWeb, public ::testing::WithParamInterface<CasCopieRefusee> {};

TEST_P(CopieRefusee, NothingOnTheWebThenTheNextRunRestoresTheEntryOnce) {
    DataModuleBDDCompta().SetParQuorel(true);
    const QString entete = QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_CODE_MDB = 602");
    // The web lines that carry the local codes of 602's lines.
    const QString lignes =
        QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE LE_CODE_MDB BETWEEN %1")
            .arg(local(QStringLiteral(
                "SELECT MIN(LE_CODE) & \" AND \" & MAX(LE_CODE) FROM LIGNE_ECRITURE WHERE ECR_CODE = 602")));
    const QString tacheLocale =
        QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE TA_SUJET = \"Annulation de suppression.\"");
    const QString tacheWeb =
        QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE TA_SUJET = 'Annulation de suppression.'");
    const QString balanceWeb = QStringLiteral("SELECT COUNT(*) FROM BALANCE WHERE CPT_CODE = '44566000'");
    panne(GetParam().table, GetParam().operation);
    TInterceptionMessages messages(mrYes);
    executerJusquALaPanne(kIntegrer, messages);
    EXPECT_EQ(valeurWeb(entete), QStringLiteral("0"));
    EXPECT_EQ(valeurWeb(lignes), QStringLiteral("0"));
    EXPECT_EQ(valeurWeb(tacheWeb), QStringLiteral("0"));
    EXPECT_EQ(valeurWeb(balanceWeb),
              qstrcmp(GetParam().table, "BALANCE") == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    EXPECT_EQ(local(tacheLocale), QStringLiteral("0"));
    EXPECT_TRUE(journalWeb().startsWith(QStringLiteral("4:CCOR"))) << journalWeb().toStdString();
    EXPECT_TRUE(journal().contains(QStringLiteral("Copie de l'écriture 602"))) << journal().toStdString();

    reparer();
    messages.Vider();
    {
        TIntegrationDonneesWeb integration;
        executer(integration, kIntegrer, messages);
    }
    EXPECT_FALSE(messages.Textes().join(u'\n').contains(QStringLiteral("panne web")));
    EXPECT_EQ(valeurWeb(entete), QStringLiteral("1"));
    EXPECT_EQ(valeurWeb(lignes), QStringLiteral("3"));
    EXPECT_EQ(valeurWeb(balanceWeb), QStringLiteral("1"));
    const QString codeWeb =
        valeurWeb(QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE_MDB = 602"));
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(codeWeb)),
        QStringLiteral("3"));
    ASSERT_EQ(local(tacheLocale), QStringLiteral("1"));
    ASSERT_EQ(valeurWeb(tacheWeb), QStringLiteral("1"));
    EXPECT_EQ(local(QStringLiteral("SELECT TA_CODE & \"|\" & ECR_CODE FROM TACHE WHERE TA_SUJET = "
                                   "\"Annulation de suppression.\"")),
              valeurWeb(QStringLiteral("SELECT CONCAT(TA_CODE, '|', ECR_CODE) FROM TACHE WHERE TA_SUJET = "
                                       "'Annulation de suppression.'")));
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT ECR_CODE FROM TACHE WHERE TA_SUJET = 'Annulation de suppression.'")),
        codeWeb);
    EXPECT_FALSE(journalWeb().contains(QStringLiteral("CCOR"))) << journalWeb().toStdString();
}

INSTANTIATE_TEST_SUITE_P(IntegrationDonneesWeb, CopieRefusee,
                         ::testing::Values(CasCopieRefusee{"Line", "LIGNE_ECRITURE", "INSERT"},
                                           CasCopieRefusee{"Balance", "BALANCE", "INSERT"},
                                           CasCopieRefusee{"Task", "TACHE", "INSERT"}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The bank-statement batches only: their question, the review without reminder texts, the batch
// recovered, nothing else taken but the entry statements every run replays.
TEST_F(IntegrationDonneesWeb, OnlyTheBankBatchesMode) {
    choisirMode(1);
    TInterceptionMessages messages(mrYes);
    TIntegrationDonneesWeb integration;
    EXPECT_TRUE(executer(integration, kIntegrer, messages));
    EXPECT_EQ(integration.RecupIOrdane, risFennorUniquement);
    EXPECT_EQ(messages.Textes().first(), question("Fennor"));
    EXPECT_FALSE(FormRecupEcrWeb->RecupTextRelance());
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT ECR_CODE_MDB FROM ECRITURE WHERE ECR_CODE = 101")),
              QStringLiteral("0"));
    EXPECT_EQ(libelle("60700000"), S("Achats de marchandises"));
    EXPECT_EQ(libelle("70700000"), S("Ventes de marchandises+")); // entry statements: every mode
    EXPECT_EQ(local(QStringLiteral("SELECT ZUV_LI_CPT FROM ZUV_BANQUE_LIGNE WHERE ZUV_LI_CODE = 11")),
              QStringLiteral("60700000"));
    EXPECT_EQ(journalWeb(), QStringLiteral("2:CPLC 3:CCOR 4:CCOR 5:CCOR 6:CLET 7:CRBQ 8:CLET 9:CRBQ"));
    EXPECT_FALSE(FormProgressionRecupEcrWeb);
}

// Everything but the bank-statement batches: the batch row and its line stay as they were.
TEST_F(IntegrationDonneesWeb, AllButTheBankBatchesMode) {
    choisirMode(2);
    TInterceptionMessages messages(mrYes);
    TIntegrationDonneesWeb integration;
    EXPECT_TRUE(executer(integration, kIntegrer, messages));
    EXPECT_EQ(integration.RecupIOrdane, risSansFennor);
    EXPECT_GT(valeurWeb(QStringLiteral("SELECT ECR_CODE_MDB FROM ECRITURE WHERE ECR_CODE = 101")).toInt(), 0);
    EXPECT_EQ(libelle("60700000"), S("Achats modifiés"));
    EXPECT_EQ(journalWeb(), QStringLiteral("10:CIRB 11:CLET"));
    EXPECT_EQ(local(QStringLiteral("SELECT ZUV_LI_CPT FROM ZUV_BANQUE_LIGNE WHERE ZUV_LI_CODE = 11")),
              QString());
}

// Outside publication mode 0 the integration control does not run.
TEST_F(IntegrationDonneesWeb, NoControlOutsidePublicationModeZero) {
    executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_MODE_PUBLICATION_TESSALD = 2"));
    rafraichir({&TDataModuleBDDCompta::TablePARAMETRE});
    // The refused deletion needs the mirror kept in step, which this mode is not.
    executerWeb(QStringLiteral("DELETE FROM SYNCHRO_ENREG WHERE SE_FONC_CODE = 'CCOR'"));
    TInterceptionMessages messages(mrYes);
    TIntegrationDonneesWeb integration;
    EXPECT_TRUE(executer(integration, kIntegrer, messages));
    EXPECT_GT(valeurWeb(QStringLiteral("SELECT ECR_CODE_MDB FROM ECRITURE WHERE ECR_CODE = 101")).toInt(), 0);
    EXPECT_EQ(local(QStringLiteral("SELECT BAL_DEB_N FROM BALANCE WHERE CPT_CODE = \"60700000\"")).toDouble(),
              180.0);
    EXPECT_FALSE(FormControlRecupWeb);
}

// The opening of a published dossier by the accounting program connects its web mirror and runs
// the integration: the mirror's entry statements are replayed, nothing else is pending.
TEST_F(IntegrationDonneesWeb, OpeningAPublishedDossierRunsTheIntegration) {
    // The mirror is "d_" + the dossier code: the dossier takes a code of this process.
    const QString code = QStringLiteral("W%1").arg(QCoreApplication::applicationPid() % 100000);
    const QString miroir = QStringLiteral("d_") + code.toLower();
    executerSchemaWeb(QStringLiteral("DROP DATABASE IF EXISTS ") + miroir);
    executerSchemaWeb(QStringLiteral("CREATE DATABASE ") + miroir);
    for (const QString& sql :
         generateur::CreationTablesMySQL(generateur::FamilleBase(QStringLiteral("D_QUOREL")), miroir))
        executerSchemaWeb(sql);
    executerSchemaWeb(
        QStringLiteral(
            "INSERT INTO %1.PARAMETRE (PAR_CODE, PAR_QUOREL, PAR_MODE_PUBLICATION_TESSALD) VALUES (1, 0, 0)")
            .arg(miroir));
    executerSchemaWeb(QStringLiteral("INSERT INTO %1.SYNCHRO_ENREG (SE_FONC_CODE, SE_REQUETE, SE_BASE) "
                                     "VALUES ('CSAI', 'UPDATE COMPTE SET "
                                     "CPT_LIB = \"Ouvert\" WHERE CPT_CODE = \"70700000\"', 'DB_D_COMPTA')")
                          .arg(miroir));
    FermerDossierGeneral(aCompta);
    ASSERT_TRUE(QDir().rename(RepCompta + u'/' + NomRepertoireDossier(cabinet.codeCabinet, dossierCompta()),
                              RepCompta + u'/' + NomRepertoireDossier(cabinet.codeCabinet, code)));
    {
        // The base is tied to its dossier code; it ties itself again to the new one.
        TJetStore base(RepCompta + u'/' + NomRepertoireDossier(cabinet.codeCabinet, code) +
                       QStringLiteral("/D_COMPTA.MDB"));
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_CABDOS = \"\""));
    }
    ExecuterSQL(
        QStringLiteral("DB_C_COMMUN"),
        QStringLiteral("UPDATE DOSSIER SET DOS_CODE = \"%1\", DOS_PUBLI_WEB = TRUE WHERE DOS_CODE = \"%2\"")
            .arg(code, dossierCompta()));
    const test::ServeurMariaDB s = test::serveurMariaDB();
    const QString serveur = YavClientSQLServeur;
    YavClientSQLServeur = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
    AjouterParametre(QStringLiteral("/UTIL_SQL=") + s.utilisateur);
    AjouterParametre(QStringLiteral("/MDPC_SQL=") + s.motDePasse);
    DataModuleBDDCommun().ServeurYavAccessible = true;
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    const auto remise = qScopeGuard([&] {
        YavClientSQLServeur = serveur;
        DataModuleBDDCommun().ServeurYavAccessible = false;
        // The web base back on the fixture's schema, from where the mirror goes.
        AttendreTachesMiroir();
        TZuvDataBase& w = m.MySQLDataBaseDB_D_COMPTA;
        w.Close();
        w.SetDatabaseName(schemaWeb());
        w.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                      s.motDePasse, schemaWeb() + QStringLiteral(".MDB"), QString(), s.utilisateur);
        w.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + miroir);
    });
    m.NomProgrammeCourant = [] { return QStringLiteral("DAZADOROZ.EXE"); };
    TInterceptionMessages messages;
    OuvrirDossierGeneral(code, aCompta);
    ASSERT_TRUE(DossierOuvert()) << journal().toStdString();
    EXPECT_TRUE(m.MySQLDataBaseDB_D_COMPTA.Connected());
    EXPECT_EQ(m.MySQLDataBaseDB_D_COMPTA.DatabaseName(), miroir);
    EXPECT_EQ(libelle("70700000"), QStringLiteral("Ouvert"));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM SYNCHRO_ENREG")), QStringLiteral("0"));
    EXPECT_EQ(messages.Textes(), QStringList());
}

} // namespace
