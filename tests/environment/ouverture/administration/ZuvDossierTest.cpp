// Dossier administration on a generated firm (Jet commons): the application letters, their
// synchronisation with the folders, the deletion checks (a second process holding a base open)
// and the deletions; the payroll schemas on the private MariaDB server as dossiers server.
#include "environment/ouverture/U_ZuvDossier.h"

#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_ZuvException.h"
#include "generateur/StructuresCabinet.h"
#include "platform/jet/JetStore.h"
#include "tests/environment/ouverture/dossiers/FixtureDossiers.h"
#include "tests/environment/ouverture/dossiers/SchemaMySQL.h"
#include "tests/support/Serveur.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ---- Letters (no firm needed)

TEST(LettresApplis, LectureEtEcriture) {
    struct Cas {
        const char* lettres;
        TAppli applis;
    };
    // Each row is read from left to right and, apart from the last, written back as well, so the
    // order of the letters counts: accounting, fixed assets, payroll and aORI together must give
    // "CIPO", with the P before the O.
    const Cas cas[] = {{"", 0},
                       {"CIO", aCompta | aImmo | aORI},
                       {"CIPO", aCompta | aImmo | aPaie | aORI},
                       {"P", aPaie},
                       {"C", aCompta}}; // "C" always reads as the accounting
    for (const Cas& c : cas) {
        EXPECT_EQ(ZuvDossier::ObtenirApplisDepuisChaine(QString::fromLatin1(c.lettres)), c.applis)
            << c.lettres;
        // Accounting alone is checked in the reading direction only. The letter is not one-to-one:
        // aCompta with aPlaq writes "CC" below, a C for each flag.
        if (c.applis != aCompta) {
            EXPECT_EQ(ZuvDossier::ObtenirChaineDepuisApplis(c.applis), QString::fromLatin1(c.lettres));
        }
    }
    EXPECT_EQ(ZuvDossier::ObtenirChaineDepuisApplis(aCompta | aPlaq), QStringLiteral("CC"));
    // A flag without a letter raises an error even beside a flag that has one. It is not dropped
    // silently, which would store a shorter set than the caller asked for.
    EXPECT_THROW(ZuvDossier::ObtenirChaineDepuisApplis(aCompta | aSecurite), EZuvException);
    EXPECT_THROW(ZuvDossier::ObtenirChaineDepuisApplis(aAnalyse), EZuvException);
    // "X" fails at once, "CIx" fails after two valid letters, and "c" shows that the letters are
    // case-sensitive.
    for (const char* faux : {"X", "CIx", "c"}) {
        try {
            ZuvDossier::ObtenirApplisDepuisChaine(QString::fromLatin1(faux));
            ADD_FAILURE() << faux;
        } catch (const EZuvException& e) {
            // The error carries the name of the function that looks up a single letter, not of the
            // one called here. Only the two ends of the text are compared, because the code quoted
            // between them differs from case to case.
            EXPECT_EQ(e.Fonction(), QStringLiteral("ZuvDossier.ObtenirAppliDepuisCodeAppli()"));
            EXPECT_TRUE(e.Details().startsWith(QStringLiteral("Le code application \"")));
            EXPECT_TRUE(e.Details().endsWith(QStringLiteral("\" est invalide ou non reconnu")));
        }
    }
}

TEST(LettresApplis, ApplicationEnCours) {
    // AppliEnCours is a global that outlives the test, so its value is put back at the end for the
    // tests that follow in the same process.
    const TAppli avant = AppliEnCours;
    // Neither of these two flags counts as a current application, so a non-zero value can still be
    // refused as "none".
    AppliEnCours = aSecurite | aAnalyse;
    try {
        ZuvDossier::ObtenirAppliEnCours();
        ADD_FAILURE();
    } catch (const EZuvException& e) {
        EXPECT_EQ(e.Fonction(), QStringLiteral("ZuvDossier.ObtenirAppliEnCours()"));
        EXPECT_EQ(e.Details(), QStringLiteral("Aucune application en cours référencée !"));
    }
    // Three flags are set but only the payroll comes back: aORI and aSecurite are filtered out of
    // the answer.
    AppliEnCours = aORI | aPaie | aSecurite;
    EXPECT_EQ(ZuvDossier::ObtenirAppliEnCours(), aPaie);
    AppliEnCours = avant;
}

// ---- A generated firm

// A second process holding Jet-store bases open until it is released.
class AutreProcessus {
public:
    // Two pipes tie the processes together. The child opens the bases, sends one byte on the first
    // pipe, then blocks reading the second. The parent's constructor returns once that byte has
    // arrived, so a test that finds pret() true knows that the bases are already held.
    explicit AutreProcessus(const QStringList& bases) {
        int versParent[2], versEnfant[2];
        // On this early return the fields keep their defaults: pret() is false and the destructor
        // has nothing to close or to wait for.
        if (pipe(versParent) != 0 || pipe(versEnfant) != 0)
            return;
        // A real process is needed because a base opened by the test's own process does not count
        // as in use, as the end of DossierOuvertParUnAutreProcessus shows. If the fork fails, the
        // parent's path still ends well: no writer is left on the first pipe, the read returns 0
        // and pret_ stays false.
        pid_ = fork();
        if (pid_ == 0) {
            ::close(versParent[0]);
            ::close(versEnfant[1]);
            {
                // The stores live in an inner block so that their destructors run before _exit,
                // which would not run them. The bases are thus closed in the ordinary way, not
                // abandoned by a dying process.
                std::vector<TJetStore> ouvertes;
                for (const QString& b : bases)
                    ouvertes.emplace_back(b);
                char c = 1;
                // Sent only after the loop has opened every base, so the byte means "all held" and
                // not merely "started".
                if (::write(versParent[1], &c, 1) != 1)
                    _exit(1);
                (void)::read(versEnfant[0], &c, 1); // until the parent closes its end
            }
            // _exit leaves without the exit handlers and without flushing the stdio buffers copied
            // from the parent, so the child neither prints the test output twice nor goes on to
            // run the remaining tests.
            _exit(0);
        }
        ::close(versParent[1]);
        ::close(versEnfant[0]);
        // This is now the last open write end of the second pipe, since the child closed its own
        // copy. Closing it is therefore enough to make the child's read return.
        fin_ = versEnfant[1];
        char c = 0;
        // Blocks until the byte arrives or the child dies. The second case shows as end of file
        // only because the parent has just closed its own copy of the write end; with that copy
        // open, the read would wait for ever.
        pret_ = ::read(versParent[0], &c, 1) == 1;
        ::close(versParent[0]);
    }
    // The order matters: closing the pipe releases the child, and only then can the wait end.
    // Waiting first would block both processes. Once the destructor returns the child is gone, so
    // the code after the enclosing block sees the bases released.
    ~AutreProcessus() {
        if (fin_ >= 0)
            ::close(fin_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    // To be asserted before any check that relies on the lock; otherwise a child that failed to
    // open its base would look like a base not in use.
    bool pret() const { return pret_; }

private:
    pid_t pid_ = -1;
    int fin_ = -1;
    bool pret_ = false;
};

// Fixture for the tests on a firm of three generated dossiers. The helpers read and write the
// commons directly by SQL, so a test can prepare a state, or look at the result, without going
// through the ZuvDossier functions it is testing.
class Administration : public FixtureDossiers {
protected:
    void SetUp() override {
        FixtureDossiers::SetUp();
        generateur::TOptionsCabinet options;
        options.nbDossiers = 3;
        ouvrirCabinetGenere(options);
        cab = cabinet.codeCabinet;
        AppliEnCours = aCompta;
        // The accounting commons (with the firm's bank-statement table); the firm's own dossier: none.
        DataModuleBDDCompta().OuvrirCommun();
        // From here the questions put to the user are recorded and answered from the replies a
        // test has queued, so a test can check both the text asked and the effect of the answer.
        messages = std::make_unique<TInterceptionMessages>();
    }
    // The interception is removed before the base fixture is taken down, in the reverse order of
    // SetUp.
    void TearDown() override {
        messages.reset();
        FixtureDossiers::TearDown();
    }
    void commun(const QString& sql) { ExecuterSQL(QStringLiteral("DB_C_COMMUN"), sql); }
    void communCompta(const QString& sql) { ExecuterSQL(QStringLiteral("DB_C_COMPTA"), sql); }
    // Returns the first field of the first row. "<aucune>" stands for "no row", which keeps a
    // deleted dossier apart from a dossier that is still there with no letters, whose value is an
    // empty string.
    QString valeur(const QString& base, const QString& sql) {
        auto q = CreerObjetRequete(base, sql);
        return q->IsEmpty() ? QStringLiteral("<aucune>") : q->Fields(0)->AsString();
    }
    // Counts the rows of one dossier in any table that has a DOS_CODE column. The tests also use
    // it on a neighbouring dossier, to show that a deletion did not reach too far.
    int nb(const QString& base, const QString& table, const QString& dos) {
        return NbEnregRequete(base,
                              QStringLiteral("SELECT * FROM %1 WHERE DOS_CODE = \"%2\"").arg(table, dos));
    }
    QString applis(const QString& dos) {
        return valeur(QStringLiteral("DB_C_COMMUN"),
                      QStringLiteral("SELECT DOS_APPLI FROM DOSSIER WHERE DOS_CODE = \"%1\"").arg(dos));
    }
    // Writes the letters alone and leaves the folders as they are, so the stored letters and the
    // disk can be made to disagree on purpose.
    void definirApplis(const QString& dos, const QString& lettres) {
        commun(QStringLiteral("UPDATE DOSSIER SET DOS_APPLI = \"%1\" WHERE DOS_CODE = \"%2\"")
                   .arg(lettres, dos));
    }
    QString compta(const QString& dos) const { return ZuvDossier::RepertoireCompta(cab, dos); }
    QString paie(const QString& dos) const { return ZuvDossier::RepertoirePaie(cab, dos); }
    // Makes the payroll folder and a base inside it. The default name is one that the in-use check
    // recognises as a payroll base; another name, such as D_AUTRE.MDB, gives a base that merely
    // lies in the same folder.
    void creerPaie(const QString& dos, const QString& base = QStringLiteral("D_PAIE2025.MDB")) {
        QDir().mkpath(paie(dos));
        TJetStore::creer(paie(dos) + u'/' + base);
    }

    QString cab;
    // Held by pointer so that it can be created after the base SetUp and destroyed before the base
    // TearDown.
    std::unique_ptr<TInterceptionMessages> messages;
};

TEST_F(Administration, LettresSelonLesDossiersADeuxSynchronisations) {
    ASSERT_EQ(cabinet.codesDossiers,
              (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
    EXPECT_EQ(ZuvDossier::ObtenirChaineApplisDepuisCodeDos(cab, QStringLiteral("0001")),
              QStringLiteral("CIO"));
    EXPECT_TRUE(ZuvDossier::PossedeCompta(cab, QStringLiteral("0001")));
    EXPECT_FALSE(ZuvDossier::PossedePaie(cab, QStringLiteral("0001")));
    try {
        // An unknown code raises an error and does not return an empty set, which would be
        // mistaken for a dossier without applications.
        ZuvDossier::ObtenirApplisDepuisCodeDos(cab, QStringLiteral("9999"));
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dossier \"9999\" non trouvé !"));
    }
    // Codes are values of the statement, never part of it.
    for (const char* code : {"0001\" OR \"1\" = \"1", "0001' OR '1' = '1", "000*", "0001\\"})
        EXPECT_THROW(ZuvDossier::ObtenirApplisDepuisCodeDos(cab, QString::fromLatin1(code)), EGestion)
            << code;

    // 0001: payroll folder only; 0002: neither; 0003: both.
    QDir(compta(QStringLiteral("0001"))).removeRecursively();
    QDir().mkpath(paie(QStringLiteral("0001")));
    QDir(compta(QStringLiteral("0002"))).removeRecursively();
    QDir().mkpath(paie(QStringLiteral("0003")));
    // The first pass corrects the letters, the second starts from letters that are already right.
    // Both must give the same result, so the synchronisation can be run again without harm.
    for (int passe = 0; passe < 2; ++passe) {
        ZuvDossier::SynchroniserApplisDossiers();
        EXPECT_EQ(applis(QStringLiteral("0001")), QStringLiteral("P")) << passe;
        EXPECT_EQ(applis(QStringLiteral("0002")), QString()) << passe;
        EXPECT_EQ(applis(QStringLiteral("0003")), QStringLiteral("CIPO")) << passe;
    }
    // An empty answer is written whatever the caller believed; a known equal set is left alone.
    definirApplis(QStringLiteral("0002"), QStringLiteral("CIO"));
    // The last argument is the set the caller takes as stored. Here it is 0 and the folders give 0
    // too, yet the row holds "CIO": the equality does not prevent the write.
    ZuvDossier::SynchroniserApplisDossier(cab, QStringLiteral("0002"), 0);
    EXPECT_EQ(applis(QStringLiteral("0002")), QString());
    definirApplis(QStringLiteral("0003"), QStringLiteral("CI"));
    // The folders of 0003 give these same four flags, so nothing is written and the row keeps
    // "CI". The comparison is made with the argument, not with the row.
    ZuvDossier::SynchroniserApplisDossier(cab, QStringLiteral("0003"), aCompta | aImmo | aPaie | aORI);
    EXPECT_EQ(applis(QStringLiteral("0003")), QStringLiteral("CI"));

    // A stored letter outside the table stops the synchronisation with its error.
    definirApplis(QStringLiteral("0003"), QStringLiteral("CZ"));
    // The C is valid and the Z is not: the whole string is refused, not read as accounting alone.
    EXPECT_THROW(ZuvDossier::SynchroniserApplisDossiers(), EZuvException);
    // The deletion reads the letters before it touches the disk, so the same bad letter stops it
    // while the accounting folder is still whole.
    EXPECT_THROW(ZuvDossier::Supprimer(cab, QStringLiteral("0003")), EZuvException);
    EXPECT_TRUE(QFileInfo::exists(compta(QStringLiteral("0003"))));
}

TEST_F(Administration, ControlesDePublicationEtDossierDuCabinet) {
    struct Cas {
        const char* lettres;
        bool publiCompta, publiPaie;
        TZuvEtatSupprDossier attendu;
    };
    // A publication blocks the deletion only when the dossier has the application it belongs to.
    // With "CP" and both flags set, the accounting answer wins; with "P" the accounting flag is
    // ignored, and with "CIO" the payroll flag is.
    const Cas cas[] = {
        {"CP", false, true, aesdErrDosPubPaie},
        {"CP", true, true, aesdErrDosPubCompta}, // the accounting check refuses first
        {"CP", true, false, aesdErrDosPubCompta},
        {"P", true, false, aesdOk}, // accounting publication does not concern a payroll dossier
        {"CIO", false, true, aesdOk},
    };
    // Every row rewrites the letters and both flags of the same dossier, so no case inherits
    // anything from the one before.
    for (const Cas& c : cas) {
        definirApplis(QStringLiteral("0001"), QString::fromLatin1(c.lettres));
        commun(QStringLiteral(
                   "UPDATE DOSSIER SET DOS_PUBLI_WEB = %1, DOS_PUBLI_WEB_PAIE = %2 WHERE DOS_CODE = \"0001\"")
                   .arg(c.publiCompta ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                        c.publiPaie ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
        EXPECT_EQ(ZuvDossier::ControlerPossibiliteSuppressionDossier(cab, QStringLiteral("0001")), c.attendu)
            << c.lettres << c.publiCompta << c.publiPaie;
    }
    // These refusals are reported by the returned state alone; no message is shown to the user.
    EXPECT_TRUE(messages->Messages().isEmpty());

    // The firm's own accounting dossier.
    EXPECT_FALSE(ZuvDossier::EstCodeDossierCabinetComptable(cab, QStringLiteral("0002")));
    communCompta(QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_DOS_CODE = \"0002\""));
    // Makes sure that the firm has a parameter row and that the update reached it. Without that
    // row the checks below would fail for a reason unrelated to the dossier functions.
    ASSERT_EQ(
        valeur(QStringLiteral("DB_C_COMPTA"),
               QStringLiteral("SELECT CAB_DOS_CODE FROM CABINET_PARAMETRE WHERE CAB_CODE = \"%1\"").arg(cab)),
        QStringLiteral("0002"));
    EXPECT_TRUE(ZuvDossier::EstCodeDossierCabinetComptable(cab, QStringLiteral("0002")));
    // Supprimer applies the control itself and hands back its refusal, so a caller who skips the
    // control still cannot delete the firm's own dossier.
    EXPECT_EQ(ZuvDossier::Supprimer(cab, QStringLiteral("0002")), aesdErrDosCabinet);
    EXPECT_EQ(applis(QStringLiteral("0002")), QStringLiteral("CIO"));
    // Without accounting it is not the firm's accounting dossier.
    definirApplis(QStringLiteral("0002"), QStringLiteral("P"));
    EXPECT_FALSE(ZuvDossier::EstCodeDossierCabinetComptable(cab, QStringLiteral("0002")));
}

TEST_F(Administration, DossierOuvertParUnAutreProcessus) {
    const QString d = QStringLiteral("0001");
    const QString base = compta(d) + QStringLiteral("/D_COMPTA.MDB");
    // A witness row in the commons: it must still be there after the refused deletions.
    commun(
        QStringLiteral(
            "INSERT INTO BANQUE (BQE_CODE, CAB_CODE, DOS_CODE, BQE_LIB) VALUES (1, \"%1\", \"0001\", \"B\")")
            .arg(cab));
    {
        AutreProcessus autre({base});
        ASSERT_TRUE(autre.pret());
        ASSERT_TRUE(QFile::exists(compta(d) + QStringLiteral("/D_COMPTA.ldb")));
        // The check goes by application. D_COMPTA.MDB is held, so the accounting is in use, while
        // the fixed assets, whose base lies in the same folder, are not.
        EXPECT_TRUE(ZuvDossier::BasesEnUtilisation(cab, d, aCompta));
        EXPECT_FALSE(ZuvDossier::BasesEnUtilisation(cab, d, aImmo));
        EXPECT_EQ(ZuvDossier::ControlerPossibiliteSuppressionDossier(cab, d), aesdAbandonVerouilleCompta);
        // The refusal changes nothing.
        EXPECT_EQ(ZuvDossier::Supprimer(cab, d), aesdAbandonVerouilleCompta);
        // Deleting one application goes through the same lock check as deleting the whole dossier,
        // and returns the same state.
        EXPECT_EQ(ZuvDossier::SupprimerDonneesAppli(cab, d, aCompta), aesdAbandonVerouilleCompta);
        EXPECT_TRUE(QFile::exists(base));
        EXPECT_EQ(applis(d), QStringLiteral("CIO"));
        EXPECT_EQ(nb(QStringLiteral("DB_C_COMMUN"), QStringLiteral("BANQUE"), d), 1);
    }
    // Its ".ldb" left behind by nobody is no obstacle; nor is this process's own opening.
    ASSERT_TRUE(QFile::exists(compta(d) + QStringLiteral("/D_COMPTA.ldb")) ||
                QFile(compta(d) + QStringLiteral("/D_COMPTA.ldb")).open(QIODevice::WriteOnly));
    // Opens the very base that blocked the deletion above, this time from the test's own process,
    // and with the ".ldb" file present. Neither counts as a use by somebody else.
    TJetStore ici(base);
    EXPECT_FALSE(ZuvDossier::BasesEnUtilisation(cab, d, aCompta));
    EXPECT_EQ(ZuvDossier::ControlerPossibiliteSuppressionDossier(cab, d), aesdOk);
    EXPECT_TRUE(messages->Messages().isEmpty());
}

// Other users connected to the open dossier ask the question; the dossier open here is no obstacle.
TEST_F(Administration, UtilisateursConnectesAuDossierOuvert) {
    const QString d = QStringLiteral("0001");
    // The question depends on the dossier being the open one, which takes both steps: its base
    // behind DB_D_COMPTA, and its firm and dossier codes in the management context.
    InitBDD(&DataModuleBDDCompta().DatabaseD_COMPTA, compta(d) + QStringLiteral("/D_COMPTA.MDB"), false);
    ContexteGestion().EnregDossier.CAB_CODE = cab;
    ContexteGestion().EnregDossier.DOS_CODE = d;
    // A connected user is known here by a row in the dossier's UTILISATEUR table, not by a lock on
    // the file: no second process is involved in this test.
    ExecuterSQL(QStringLiteral("DB_D_COMPTA"),
                QStringLiteral(
                    "INSERT INTO UTILISATEUR (UTI_CODE, UTI_DATE_HEURE) VALUES (\"POSTE2@autre\", NOW())"));
    // No keeps the dossier and Yes lets the deletion go on. The control only answers and deletes
    // nothing, so both replies can be tried on the same state.
    for (const auto& [reponse, attendu] :
         {std::pair{int(mrNo), aesdAbandonVerouilleCompta}, std::pair{int(mrYes), aesdOk}}) {
        messages->Vider();
        messages->AjouterReponse(reponse);
        EXPECT_EQ(ZuvDossier::ControlerPossibiliteSuppressionDonnees(cab, d, aCompta), attendu) << reponse;
        // The whole list is compared, so the question must be asked exactly once.
        EXPECT_EQ(messages->Textes(),
                  QStringList{QStringLiteral("Dossier actuellement verrouillé par un autre utilisateur en "
                                             "comptabilité.\r\nVoulez-vous continuer ?")});
    }
    // Another dossier is not the open one: nothing is asked.
    messages->Vider();
    EXPECT_EQ(ZuvDossier::ControlerPossibiliteSuppressionDonnees(cab, QStringLiteral("0002"), aCompta),
              aesdOk);
    EXPECT_TRUE(messages->Messages().isEmpty());
}

// Another holder of a payroll-folder base asks the question; the payroll bases themselves in use
// refuse whatever the answer; a macro script that does not answer keeps the dossier.
TEST_F(Administration, PaieOuverteParUnAutreProcessus) {
    const QString d = QStringLiteral("0003");
    definirApplis(d, QStringLiteral("CIPO"));
    creerPaie(d);
    // A base in the payroll folder that is not one of the payroll bases proper, to tell the two
    // levels of obstacle apart.
    creerPaie(d, QStringLiteral("D_AUTRE.MDB"));
    const QString texte =
        QStringLiteral("Dossier actuellement verrouillé par un autre utilisateur en paie.\r\n"
                       "Voulez-vous continuer ?");
    {
        AutreProcessus autre({paie(d) + QStringLiteral("/D_AUTRE.MDB")});
        ASSERT_TRUE(autre.pret());
        // False although a file of the folder is held: only the payroll bases themselves count
        // here. The control below looks wider and still asks its question.
        EXPECT_FALSE(ZuvDossier::BasesEnUtilisation(cab, d, aPaie));
        struct Cas {
            int reponse;
            bool macro;
            TZuvEtatSupprDossier attendu;
        };
        // In the last row the queued reply is Yes, but a macro script is running and its only line
        // is no answer to the question. The result is the same as for No.
        const Cas cas[] = {{mrYes, false, aesdOk},
                           {mrNo, false, aesdAbandonVerouillePaie},
                           {mrYes, true, aesdAbandonVerouillePaie}};
        for (const Cas& c : cas) {
            // Declared inside the loop so that each case has its own directory, which lasts until
            // the macros have been released at the end of the turn.
            test::DossierTemporaire d2;
            if (c.macro)
                InitialiserMacros(d2.ecrire(QStringLiteral("script.txt"), "MESSAGE fin\r\n"));
            messages->Vider();
            messages->AjouterReponse(c.reponse);
            EXPECT_EQ(ZuvDossier::ControlerPossibiliteSuppressionDonnees(cab, d, aPaie), c.attendu)
                << c.reponse << c.macro;
            // The question is recorded in all three cases, including the one under a macro.
            EXPECT_EQ(messages->Textes(), QStringList{texte});
            ASSERT_FALSE(messages->Messages().isEmpty());
            EXPECT_EQ(messages->Messages()[0].Boutons, mbYesNo);
            // Without this the script of one case would still be active for the code that follows.
            LibererMacros();
        }
    }
    {
        // Now one of the payroll bases itself is held. The question is asked as before, but the
        // Yes queued below no longer changes the outcome.
        AutreProcessus autre({paie(d) + QStringLiteral("/D_PAIE2025.MDB")});
        ASSERT_TRUE(autre.pret());
        EXPECT_TRUE(ZuvDossier::BasesEnUtilisation(cab, d, aPaie));
        messages->Vider();
        messages->AjouterReponse(mrYes);
        EXPECT_EQ(ZuvDossier::ControlerPossibiliteSuppressionDonnees(cab, d, aPaie),
                  aesdAbandonVerouillePaie);
        EXPECT_EQ(messages->Textes(), QStringList{texte});
        // The lock concerns the payroll only: the accounting data of the same dossier can still be
        // deleted, and the call asks nothing about the payroll.
        EXPECT_EQ(ZuvDossier::ControlerPossibiliteSuppressionDonnees(cab, d, aCompta), aesdOk);
    }
    // Their companions left behind by nobody (the last user removes its own; a process killed while
    // holding the base leaves it) ask nothing.
    messages->Vider();
    // Creates the ".ldb" by hand, with no process behind it, as a killed process would have left
    // it.
    QFile reste(paie(d) + QStringLiteral("/D_PAIE2025.ldb"));
    ASSERT_TRUE(reste.open(QIODevice::WriteOnly));
    reste.close();
    EXPECT_EQ(ZuvDossier::ControlerPossibiliteSuppressionDonnees(cab, d, aPaie), aesdOk);
    EXPECT_TRUE(messages->Messages().isEmpty());
    // The control gave its consent without removing anything; the deletion is a separate call.
    EXPECT_TRUE(QFile::exists(paie(d) + QStringLiteral("/D_PAIE2025.MDB")));
}

TEST_F(Administration, ImmobilisationsSansLaComptabilite) {
    const QString d = QStringLiteral("0001");
    ASSERT_TRUE(QFile::exists(compta(d) + QStringLiteral("/D_IMMO.MDB")));
    EXPECT_EQ(ZuvDossier::SupprimerDonneesAppli(cab, d, aImmo), aesdOk);
    EXPECT_FALSE(QFile::exists(compta(d) + QStringLiteral("/D_IMMO.MDB")));
    EXPECT_TRUE(QFile::exists(compta(d) + QStringLiteral("/D_COMPTA.MDB")));
    EXPECT_TRUE(QFile::exists(compta(d) + QStringLiteral("/D_REVISION.MDB")));
    EXPECT_EQ(applis(d), QStringLiteral("CIO"));

    // A dossier holding the payroll alone is deleted whole.
    const QString p = QStringLiteral("0002");
    definirApplis(p, QStringLiteral("P"));
    creerPaie(p);
    // P is the only letter of this dossier, so removing the payroll leaves no application and the
    // dossier row goes as well. That is why the letters then read "<aucune>" and not an empty
    // string.
    EXPECT_EQ(ZuvDossier::SupprimerDonneesAppli(cab, p, aPaie), aesdOk);
    EXPECT_FALSE(QFileInfo::exists(paie(p)));
    EXPECT_EQ(applis(p), QStringLiteral("<aucune>"));
    EXPECT_TRUE(QFileInfo::exists(compta(p))); // not one of its applications
}

TEST_F(Administration, SuppressionComplete) {
    const QString d = QStringLiteral("0002");
    definirApplis(d, QStringLiteral("CIPO"));
    creerPaie(d);
    // Both dossiers receive the same rows in each table. The counts after the deletion must be 0
    // for 0002 and 1 for 0003, so a statement that forgot its condition on the dossier would be
    // caught.
    for (const QString& dos : {d, QStringLiteral("0003")}) {
        // The last digit of the dossier code serves as bank code, 2 and 3 here, which keeps the
        // two rows distinct.
        commun(QStringLiteral("INSERT INTO BANQUE (BQE_CODE, CAB_CODE, DOS_CODE) VALUES (%1, \"%2\", \"%3\")")
                   .arg(dos.right(1), cab, dos));
        communCompta(QStringLiteral("INSERT INTO ZUV_BANQUE (CAB_CODE, DOS_CODE) VALUES (\"%1\", \"%2\")")
                         .arg(cab, dos));
        commun(QStringLiteral(
                   "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, SECU_CODE, CAB_CODE, DOS_CODE) "
                   "VALUES (\"ADMIN\", \"ADMI\", \"%1\", \"%2\")")
                   .arg(cab, dos));
        commun(
            QStringLiteral("INSERT INTO DOSSIER_SECU_EVOLUTION (CAB_CODE, DOS_CODE, SECU_CODE, DSE_SECU_EVO) "
                           "VALUES (\"%1\", \"%2\", \"ADMI\", \"X\")")
                .arg(cab, dos));
    }
    // Emptied so that the SOMME read after the deletion cannot be a value left over from the
    // generated firm.
    commun(QStringLiteral("DELETE * FROM CONTROLESECU"));
    // The rights just inserted by SQL are not in the memory table until it is loaded again. The
    // assertion that follows proves that the key is there beforehand; without it, its absence
    // after the deletion would prove nothing.
    DataModuleBDDCommun().ChargerSecuritesEnMemoire();
    ASSERT_TRUE(DataModuleBDDCommun().kbmMemTableDOSSIER_COLLABORATEUR_SECURITE.FindKey(
        {QStringLiteral("ADMIN"), cab, d}));

    EXPECT_EQ(ZuvDossier::Supprimer(cab, d), aesdOk);

    EXPECT_FALSE(QFileInfo::exists(compta(d)));
    EXPECT_FALSE(QFileInfo::exists(paie(d)));
    // The root that holds the accounting folders must survive: only the dossier's own folder is
    // removed from it.
    EXPECT_TRUE(QFileInfo::exists(RepCompta));
    EXPECT_TRUE(QFileInfo::exists(compta(QStringLiteral("0003"))));
    for (const char* table :
         {"BANQUE", "DOSSIER_COLLABORATEUR_SECURITE", "DOSSIER_SECU_EVOLUTION", "DOSSIER"}) {
        EXPECT_EQ(nb(QStringLiteral("DB_C_COMMUN"), QString::fromLatin1(table), d), 0) << table;
        EXPECT_EQ(nb(QStringLiteral("DB_C_COMMUN"), QString::fromLatin1(table), QStringLiteral("0003")), 1)
            << table;
    }
    EXPECT_EQ(nb(QStringLiteral("DB_C_COMPTA"), QStringLiteral("ZUV_BANQUE"), d), 0);
    EXPECT_EQ(nb(QStringLiteral("DB_C_COMPTA"), QStringLiteral("ZUV_BANQUE"), QStringLiteral("0003")), 1);
    EXPECT_EQ(valeur(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT SOMME FROM CONTROLESECU")),
              QStringLiteral("123456789"));
    // The memory table is not reloaded by the test, so the deletion must have brought it up to
    // date together with the base.
    EXPECT_FALSE(DataModuleBDDCommun().kbmMemTableDOSSIER_COLLABORATEUR_SECURITE.FindKey(
        {QStringLiteral("ADMIN"), cab, d}));
    EXPECT_TRUE(DataModuleBDDCommun().kbmMemTableDOSSIER_COLLABORATEUR_SECURITE.FindKey(
        {QStringLiteral("ADMIN"), cab, QStringLiteral("0003")}));

    try {
        // A second deletion of the same code raises an error and does not return a state: the row
        // is gone, and a missing dossier is not treated as already deleted.
        ZuvDossier::Supprimer(cab, d);
        ADD_FAILURE();
    } catch (const EZuvException& e) {
        EXPECT_EQ(e.Fonction(), QStringLiteral("ZuvDossier.Supprimer()"));
        EXPECT_EQ(e.Details(), QStringLiteral("Dossier \"0002\" non trouvé !"));
    }
}

// A folder is removed only inside its root: a dossier whose folder leads elsewhere is refused
// before anything changes.
TEST_F(Administration, DossierHorsDeLaRacineRefuse) {
    const QString d = QStringLiteral("0003");
    const QString ailleurs = dossier.fichier(QStringLiteral("ailleurs"));
    QDir().mkpath(ailleurs);
    QFile(ailleurs + QStringLiteral("/garde.txt")).open(QIODevice::WriteOnly);
    // The real folder has to go first, because the link takes its name.
    QDir(compta(d)).removeRecursively();
    // The accounting path of the dossier is now a symbolic link to a directory outside the root. A
    // recursive removal that followed it would empty that directory.
    ASSERT_TRUE(QFile::link(ailleurs, compta(d)));
    EXPECT_THROW(ZuvDossier::Supprimer(cab, d), EGestion);
    // The witness file behind the link and the unchanged letters show that the refusal came before
    // the disk or the row was touched.
    EXPECT_TRUE(QFile::exists(ailleurs + QStringLiteral("/garde.txt")));
    EXPECT_EQ(applis(d), QStringLiteral("CIO"));
}

// ---- Payroll schemas on the dossiers server

class SchemasPaie : public ::testing::Test {
protected:
    // Connects to the server's own mysql schema, which exists whatever the tests create or drop,
    // and then creates one empty schema per name. IF NOT EXISTS accepts those left by an
    // interrupted run.
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        const test::ServeurMariaDB s = test::serveurMariaDB();
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                          s.motDePasse, QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
        for (const QString& n : noms)
            admin.Executer(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + n);
    }
    void TearDown() override {
        // GoogleTest also calls TearDown when SetUp has stopped early, and without a server admin
        // has received no engine to run statements on.
        if (!test::serveurMariaDB().disponible())
            return;
        for (const QString& n : noms)
            admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + n);
    }
    // Lists the schemas by prefix, so "compta_0004" is outside its view. Any other schema of the
    // server that begins with "sepaie" would appear too.
    QStringList presents() {
        QStringList r;
        admin.Executer(QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA "
                                      "WHERE SCHEMA_NAME LIKE 'sepaie%' ORDER BY SCHEMA_NAME"),
                       r);
        return r;
    }
    // Two names belong to dossier 0004; the others are near misses. In a LIKE pattern "_" matches
    // any character, so "sepaie_0004_%" would also accept "sepaie_00042_2024" and
    // "sepaie_0004x2024". "sepaie_0004_20245" has five digits where a year has four, and
    // "compta_0004" is not a payroll schema.
    const QStringList noms = {QStringLiteral("sepaie_0004_2024"),  QStringLiteral("sepaie_0004_2025"),
                              QStringLiteral("sepaie_00042_2024"), QStringLiteral("sepaie_0004x2024"),
                              QStringLiteral("sepaie_0004_20245"), QStringLiteral("compta_0004")};
    TZuvDataBase admin;
};

TEST_F(SchemasPaie, SeulsCeuxDuDossier) {
    QStringList d4 = ZuvDossier::SchemasPaieDossier(*admin.Moteur(), QStringLiteral("0004"));
    d4.sort();
    EXPECT_EQ(d4, (QStringList{QStringLiteral("sepaie_0004_2024"), QStringLiteral("sepaie_0004_2025")}));
    EXPECT_EQ(ZuvDossier::SchemasPaieDossier(*admin.Moteur(), QStringLiteral("00042")),
              QStringList{QStringLiteral("sepaie_00042_2024")});
    // The code is taken literally: a "%" in it does not act as a wildcard and finds no schema.
    EXPECT_TRUE(ZuvDossier::SchemasPaieDossier(*admin.Moteur(), QStringLiteral("0%")).isEmpty());
    // A backtick inside the name is doubled, as MySQL requires in a quoted identifier, so the name
    // cannot end its own quoting.
    EXPECT_EQ(ZuvDossier::InstructionSuppressionSchema(QStringLiteral("a`b")),
              QStringLiteral("DROP DATABASE IF EXISTS `a``b`;"));

    for (const QString& s : d4)
        admin.Executer(ZuvDossier::InstructionSuppressionSchema(s));
    QStringList restent = presents();
    // Sorted again by Qt, since the server orders by its own collation. By character code "2"
    // comes before "_", which comes before "x", and this gives the order of the expected list.
    restent.sort();
    EXPECT_EQ(restent, (QStringList{QStringLiteral("sepaie_00042_2024"), QStringLiteral("sepaie_0004_20245"),
                                    QStringLiteral("sepaie_0004x2024")}));
}

// A whole dossier deleted with its commons and dossiers on the MariaDB server: its accounting and
// payroll schemas go, those of the dossier whose code begins with its code stay.
class SuppressionSurServeur : public FixtureDossiers {
protected:
    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        FixtureDossiers::SetUp();
        const test::ServeurMariaDB s = serveurCommunsEtDossiers();
        // The process number keeps parallel runs on one server apart. With process 123456 the
        // remainder is 23456 and the code becomes "923456"; the neighbour is then "9234562", which
        // begins with the whole code of the dossier to delete.
        code = QStringLiteral("9%1").arg(QCoreApplication::applicationPid() % 100000);
        voisin = code + u'2';
        communs = QStringLiteral("prod_commun_") + code;
        // Entries 0, 2 and 3 belong to the dossier to delete, entries 1 and 4 to its neighbour.
        schemas = {QStringLiteral("compta_") + code, QStringLiteral("compta_") + voisin,
                   QStringLiteral("sepaie_%1_2024").arg(code), QStringLiteral("sepaie_%1_2025").arg(code),
                   QStringLiteral("sepaie_%1_2024").arg(voisin)};
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), AdrSrvDossiers, s.motDePasse,
                          QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
    }
    void TearDown() override {
        if (!test::serveurMariaDB().disponible())
            return;
        // The commons schema is created by the test itself, not by SetUp, so it may not exist yet
        // if the test stopped early; IF EXISTS covers that case.
        for (const QString& n : schemas + QStringList{communs})
            admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + n);
        FixtureDossiers::TearDown();
    }
    // Keeps the order of schemas, so the result can be compared with a fixed list without sorting.
    QStringList presents() {
        QStringList r;
        for (const QString& n : schemas)
            if (AccesMoteur::BaseDeDonneesExiste(*admin.Moteur(), n))
                r << n;
        return r;
    }
    QString code, voisin, communs;
    QStringList schemas;
    TZuvDataBase admin;
};

TEST_F(SuppressionSurServeur, SchemasDuDossierSeulement) {
    generateur::TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.nbDossiers = 1;
    options.referencesParColonne = 0;
    cabinet = generateur::GenererCabinet(options);
    RepCommun = cabinet.repCommun;
    RepCompta = cabinet.repCompta;
    ModifierParametre(QStringLiteral("/REPBASE="), cabinet.repBase, QStringLiteral("="));
    const QString nomCommuns = communs;
    // Sends the commons to a schema of this run: "prod_commun" becomes "prod_commun_" followed by
    // the code, and any other name keeps the one given by NomSchemaBase. The name is captured by
    // value, so the function does not depend on the fixture staying alive.
    DefinirNomSchemaBase(
        [nomCommuns](TZuvDAL& m, const QString& nom, const QString& cab, const QString& dos) {
            const QString schema = NomSchemaBase(m, nom, cab, dos);
            return schema == u"prod_commun" ? nomCommuns : schema;
        });
    // One schema for both commons, as on the server.
    std::vector<generateur::TTableStructure> tables;
    // Names already taken. A table found in both families is created once, with the structure met
    // first, that of C_COMMUN.
    QStringList vues;
    for (const char* famille : {"C_COMMUN", "C_COMPTA"})
        for (const generateur::TTableStructure& t :
             generateur::FamilleBase(QString::fromLatin1(famille)).tables)
            if (!vues.contains(QString::fromLatin1(t.nom))) {
                vues << QString::fromLatin1(t.nom);
                tables.push_back(t);
            }
    TZuvDAL& a = *admin.Moteur();
    test::creerSchemaMySQL(a, communs, tables);
    // The neighbour receives exactly the same rows and folders as the dossier to delete, so any
    // difference found at the end comes from the deletion.
    for (const QString& dos : {code, voisin}) {
        AccesMoteur::Executer(
            a,
            QStringLiteral(
                "INSERT INTO %1.DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_DEB_EX0, DOS_FIN_EX0, DOS_MON_EX0, "
                "DOS_IMP, DOS_APPLI, PR_CODE, DOS_MIGRE, BQE_CODE, DOS_PUBLI_WEB, DOS_PUBLI_WEB_PAIE) "
                "VALUES ('1', '%2', 'Sur le serveur', '2024-01-01', '2024-12-31', 'E', 'N', 'CIPO', "
                "'PCG', 1, 0, 0, 0)")
                .arg(communs, dos));
        // One bank per dossier (the codes may end with the same digit).
        AccesMoteur::Executer(
            a, QStringLiteral("INSERT INTO %1.BANQUE (BQE_CODE, CAB_CODE, DOS_CODE) VALUES (%2, '1', '%3')")
                   .arg(communs, dos == code ? QStringLiteral("1") : QStringLiteral("2"), dos));
        AccesMoteur::Executer(
            a, QStringLiteral("INSERT INTO %1.ZUV_BANQUE (CAB_CODE, DOS_CODE) VALUES ('1', '%2')")
                   .arg(communs, dos));
        AccesMoteur::Executer(
            a, QStringLiteral(
                   "INSERT INTO %1.DOSSIER_SECU_EVOLUTION (CAB_CODE, DOS_CODE, SECU_CODE, DSE_SECU_EVO) "
                   "VALUES ('1', '%2', 'ADMI', 'X')")
                   .arg(communs, dos));
        QDir().mkpath(ZuvDossier::RepertoireCompta(QStringLiteral("1"), dos));
        QDir().mkpath(ZuvDossier::RepertoirePaie(QStringLiteral("1"), dos));
    }
    // The schemas stay empty: the test looks only at whether they exist.
    for (const QString& n : schemas)
        AccesMoteur::Executer(a, QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + n);
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    InitBDD(&m.DatabaseC_COMMUN, RepCommun + QStringLiteral("/C_COMMUN.MDB"), false);
    InitBDD(&DataModuleBDDCompta().DatabaseC_COMPTA, RepCommun + QStringLiteral("/C_COMPTA.MDB"), false);
    // Stops the test if the commons were opened as a local file: the rows above were written on
    // the server and the deletion would work on another base.
    ASSERT_TRUE(EstBaseSQL(m.DatabaseC_COMMUN));
    AppliEnCours = aCompta;

    EXPECT_EQ(ZuvDossier::ControlerPossibiliteSuppressionDossier(QStringLiteral("1"), code), aesdOk);
    EXPECT_EQ(ZuvDossier::Supprimer(QStringLiteral("1"), code), aesdOk);

    // Both families of schemas are gone for the dossier, accounting and the two payroll years, and
    // both of the neighbour's are left.
    EXPECT_EQ(presents(), (QStringList{QStringLiteral("compta_") + voisin,
                                       QStringLiteral("sepaie_%1_2024").arg(voisin)}));
    for (const char* table : {"DOSSIER", "BANQUE", "ZUV_BANQUE", "DOSSIER_SECU_EVOLUTION"}) {
        QStringList n;
        AccesMoteur::Executer(a,
                              QStringLiteral("SELECT DOS_CODE FROM %1.%2 ORDER BY DOS_CODE")
                                  .arg(communs, QString::fromLatin1(table)),
                              n);
        // One expected row per table says two things at once: the dossier's row is gone and the
        // neighbour's is still there.
        EXPECT_EQ(n, QStringList{voisin}) << table;
    }
    EXPECT_FALSE(QFileInfo::exists(ZuvDossier::RepertoireCompta(QStringLiteral("1"), code)));
    EXPECT_FALSE(QFileInfo::exists(ZuvDossier::RepertoirePaie(QStringLiteral("1"), code)));
    EXPECT_TRUE(QFileInfo::exists(ZuvDossier::RepertoirePaie(QStringLiteral("1"), voisin)));
}

} // namespace
