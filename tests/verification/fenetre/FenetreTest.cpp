/*
 * Drives the GED link window as a user would, on small store files written for each test: buttons
 * are clicked, keys sent and message boxes intercepted, then labels, report lines, the log and
 * files on disk are compared with what is expected. The fixture fills the bases, opens the window
 * on them and leaves it hidden. Start-up work, such as opening the firm and reading the central
 * base, is done on show, so a test that replaces a hook or a global does it first. A run is modal
 * at its end, and a timer in the fixture closes the report window so that the click returns.
 */
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Macros.h"
#include "tests/support/VueListe.h"
#include "tests/verification/support/FenetreSurBases.h"
#include "verification/F_Ombrisel.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

// Firm "A" with three dossiers (0043 exited), commons and central base on store files.
class Fenetre : public ::testing::Test {
protected:
    // The log is opened before any base or window exists, so whatever they report has a file to go
    // to. The bases are then written, the window opened on them, and the closing timer started
    // last.
    void SetUp() override {
        EnregistrerMoteurJet();
        InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("j.rpt"), true);
        {
            // The stores are local to this block: they are destroyed before the window opens the
            // same files.
            TJetStore c = test::creerBaseFamille(QStringLiteral("C_COMMUN"),
                                                 dossier.fichier(QStringLiteral("communs/C_COMMUN.MDB")));
            // The exit date takes three forms on purpose: 0 for 0042, a real date for 0043 and
            // Null for 0044. Only the real date counts as an exit, so leaving out the exited
            // dossiers takes the list from 3 to 2.
            const QString dossierCommun = QStringLiteral(
                "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_DAT_SORTIE, ADR_CODE) VALUES (%1)");
            c.executer(dossierCommun.arg(QStringLiteral("\"A\", \"0042\", \"DUPONT\", 0, \"\"")));
            c.executer(dossierCommun.arg(QStringLiteral("\"A\", \"0043\", \"DURAND\", #01/31/2024#, Null")));
            c.executer(dossierCommun.arg(QStringLiteral("\"A\", \"0044\", \"MARTIN\", Null, \"C0044\"")));
            // A dossier of another firm in the same table. It must stay out of the list: if it
            // were let in, the count would be 4 instead of 3.
            c.executer(dossierCommun.arg(QStringLiteral("\"B\", \"0001\", \"AUTRE\", 0, Null")));
            TJetStore y = test::creerBaseFamille(QStringLiteral("YAV_CLIENT"),
                                                 dossier.fichier(QStringLiteral("YAV.MDB")));
            // Dossier 0042 has an empty address code in the commons, so the central address that
            // matches it carries the dossier code itself.
            y.executer(QStringLiteral("INSERT INTO ADRESSE (ADR_ID, ADR_CODE) VALUES (1, \"0042\")"));
            y.executer(QStringLiteral("INSERT INTO DOC_ARBO_ADR (ADR_ID, DAA_ID) VALUES (1, 100)"));
            // 0044 is known centrally by its own address code
            y.executer(QStringLiteral("INSERT INTO ADRESSE (ADR_ID, ADR_CODE) VALUES (2, \"C0044\")"));
            y.executer(QStringLiteral("INSERT INTO DOC_ARBO_ADR (ADR_ID, DAA_ID) VALUES (2, 200)"));
            TJetStore d44 = test::creerBaseFamille(
                QStringLiteral("D_COMPTA"), dossier.fichier(QStringLiteral("compta/A0044/D_COMPTA.MDB")));
            // Document 200 belongs centrally to address C0044, not 0044. This reference is sound
            // only if the run goes through the dossier's address code; otherwise a plain run would
            // count 2 faults instead of 1.
            d44.executer(QStringLiteral("INSERT INTO RELEVE_BQ (DAA_ID) VALUES (200)"));
            TJetStore d = test::creerBaseFamille(
                QStringLiteral("D_COMPTA"), dossier.fichier(QStringLiteral("compta/A0042/D_COMPTA.MDB")));
            d.executer(QStringLiteral("INSERT INTO RELEVE_BQ (DAA_ID) VALUES (100)"));
            // The one planted fault: 100 has a central document for this dossier, 555 has none.
            d.executer(QStringLiteral("INSERT INTO RELEVE_BQ (DAA_ID) VALUES (555)"));
        }
        // The helper hands over the two bases with the window, and the fixture takes ownership of
        // all three so that the bases last as long as the window working on them.
        test::TFenetreSurBases b = test::OuvrirFenetreSurBases(dossier.chemin());
        communs = std::move(b.communs);
        central = std::move(b.central);
        fenetre = std::move(b.fenetre);
        // Report windows shown during a run are closed as soon as they are up.
        fermeture.setInterval(20);
        // The report window runs its own event loop inside the click, and this timer still fires
        // there; rejecting the window ends that loop. The cast limits this to report windows, so
        // another modal window, such as the dossier picker, stays open for its test to handle.
        QObject::connect(&fermeture, &QTimer::timeout, [] {
            if (auto* w = qobject_cast<TFormIntErreurs*>(QApplication::activeModalWidget()))
                w->reject();
        });
        fermeture.start();
    }
    // The window goes first, while the context and settings it works with are still in place. The
    // rest is global state that would otherwise reach the next test, including the request to end
    // the application left by a refused firm.
    void TearDown() override {
        fenetre.reset();
        ContexteGestion() = TContexteGestion();
        ViderReglagesEnvironnement();
        FermerFichierErreurs();
        AnnulerFinApplication();
    }
    // Sends the key to the grid rather than calling TraiterTouche, so it also proves that the
    // window catches keys typed while the grid has the focus. sendEvent is synchronous: the effect
    // can be checked as soon as this returns.
    void touche(int k, Qt::KeyboardModifiers m) {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QApplication::sendEvent(fenetre->DBGridDossier, &e);
    }
    test::DossierTemporaire dossier;
    // Declared before the window, hence destroyed after it, since members are destroyed in reverse
    // order.
    std::unique_ptr<TZuvDataBase> communs, central;
    std::unique_ptr<TFormOmbrisel> fenetre;
    QTimer fermeture;
};

} // namespace

TEST_F(Fenetre, DemarrageListeEtChoixDesSortis) {
    fenetre->show();
    EXPECT_EQ(fenetre->windowTitle(), QStringLiteral("ZuvOmbrisel"));
    // The bounds start at the first and last dossier of the firm, so a run with nothing changed
    // covers the whole list.
    EXPECT_EQ(fenetre->EditDebut->text(), QStringLiteral("0042"));
    EXPECT_EQ(fenetre->EditFin->text(), QStringLiteral("0044"));
    EXPECT_EQ(fenetre->LabelNbDossier->text(), QStringLiteral("3"));
    EXPECT_EQ(fenetre->DBGridDossier->model()->rowCount(), 3);
    EXPECT_FALSE(fenetre->EditDebutDAAID->isEnabled());
    EXPECT_TRUE(fenetre->InstantaneYav().Charge());
    // Layout whatever the font: the count after the whole caption, the grid's columns as set.
    EXPECT_GE(fenetre->LabelDossier->width(), fenetre->LabelDossier->sizeHint().width());
    // right() is the last pixel column inside the caption, so a strictly greater x means the two
    // labels do not overlap.
    EXPECT_GT(fenetre->LabelNbDossier->x(), fenetre->LabelDossier->geometry().right());
    EXPECT_EQ(fenetre->DBGridDossier->columnWidth(0), 100);
    EXPECT_EQ(fenetre->DBGridDossier->columnWidth(1), 190);
    fenetre->RadioOui->setChecked(true);
    EXPECT_EQ(fenetre->LabelNbDossier->text(), QStringLiteral("2")); // the exited dossier left out
    fenetre->RadioNon->setChecked(true);
    EXPECT_EQ(fenetre->LabelNbDossier->text(), QStringLiteral("3"));
}

TEST_F(Fenetre, RefusDuCabinetTermine) {
    // Replaced before show, which is when the firm is opened. A refusal asks for the end of the
    // application and leaves the list empty; the request is a global flag that TearDown withdraws.
    fenetre->OuvrirCabinet = [] { return false; };
    fenetre->show();
    EXPECT_TRUE(FinApplicationDemandee());
    EXPECT_EQ(fenetre->LabelNbDossier->text(), QStringLiteral("0"));
}

TEST_F(Fenetre, ChordsEtConfirmations) {
    fenetre->show();
    fenetre->activateWindow();
    // The key of the deletion chord is a global setting, fixed here so that the test knows which
    // key to send.
    ToucheSuppression = Qt::Key_F2;
    fenetre->TraiterTouche(Qt::Key_F2, Qt::ShiftModifier); // no Ctrl: nothing
    EXPECT_FALSE(fenetre->SuppressionActivee);
    EXPECT_TRUE(fenetre->TraiterTouche(Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(fenetre->BitBtnTraitement->text(), QStringLiteral("Suppression"));
    {
        // Answers "Non" to the confirmation. The box must come before any work, because accepting
        // it deletes links.
        TInterceptionMessages boites(mrNo);
        fenetre->BitBtnTraitement->click();
        ASSERT_EQ(boites.Messages().size(), 1);
        EXPECT_TRUE(boites.Textes()[0].startsWith(
            QStringLiteral("Attention, vous allez supprimer l'ensemble des liens GED")));
    }
    // A run that starts puts a heading line in this list even when it finds nothing, so an empty
    // list proves that none started.
    EXPECT_TRUE(fenetre->Verification().ListeRapport.isEmpty()); // "Non": nothing ran
    touche(Qt::Key_F5, Qt::ControlModifier);                     // on the grid: the window's filter sees it
    EXPECT_TRUE(fenetre->SuppressionFourchetteDAAID);
    EXPECT_TRUE(fenetre->CheckBoxDAAID->isChecked());
    // The chord ticks the range box and locks it, so a range deletion cannot lose its range by a
    // click, while the bounds themselves stay open to typing.
    EXPECT_FALSE(fenetre->CheckBoxDAAID->isEnabled());
    EXPECT_TRUE(fenetre->EditDebutDAAID->isEnabled());
    // isHidden gives the label's own state, whereas isVisible would also depend on its parents
    // being shown.
    EXPECT_FALSE(fenetre->LabelSupprFourchetteDAAID->isHidden());
}

TEST_F(Fenetre, TraitementEtRapport) {
    fenetre->show();
    {
        TInterceptionMessages boites;
        fenetre->BitBtnTraitement->click();
        // A plain run changes nothing, so it asks for no confirmation.
        EXPECT_TRUE(boites.Messages().isEmpty());
    }
    // The lines can still be read after the timer has closed the report window.
    const QStringList lignes = fenetre->FormIntErreursControle()->Lignes();
    // Heading, one fault and count make the three lines; the assertion stops the test before the
    // indexing below could go out of range.
    ASSERT_GE(lignes.size(), 3);
    EXPECT_EQ(lignes[0], QStringLiteral("***Liste des enregistrements en anomalie***"));
    EXPECT_EQ(
        lignes[1],
        QStringLiteral("0042 - D_COMPTA - RELEVE_BQ - DAA_ID - 555 n'est pas référencée dans la base YAV"));
    EXPECT_EQ(lignes.last(), QStringLiteral("***1 Enregistrement trouvés***"));
    EXPECT_EQ(fenetre->FormIntErreursControle()->windowTitle(), QStringLiteral("Compte-rendu de traitement"));
}

// A run that finds many faulty references: the report window lists each of them and shows what a
// list shaping every line shows (the horizontal range fits the widest line, wherever it stands).
TEST_F(Fenetre, RapportDeNombreusesLignes) {
    {
        // Adds to the store written by SetUp, within a block so that it is destroyed before the
        // run reads the file.
        TJetStore d(dossier.fichier(QStringLiteral("compta/A0042/D_COMPTA.MDB")));
        // Gives 400 distinct numbers from 1000 to 15763 (1000 + 399 * 37). None is 100 or 555, so
        // each is a new fault.
        for (int i = 0; i < 400; ++i)
            d.executer(QStringLiteral("INSERT INTO RELEVE_BQ (DAA_ID) VALUES (%1)").arg(1000 + i * 37));
        // The report gives the number without its "GED;" prefix and adds the piece, which makes
        // this line wider than the plain DAA_ID ones.
        d.executer(QStringLiteral("INSERT INTO LIGNE_ECRITURE (LE_GED, LE_PIECE) VALUES (\"GED;2147483000\", "
                                  "\"PIECE-WWMM-0001\")"));
    }
    fenetre->show();
    fenetre->BitBtnTraitement->click();
    TFormIntErreurs& rapport = *fenetre->FormIntErreursControle();
    const QStringList lignes = rapport.Lignes();
    // One heading, 402 faults (the 400 above, the LIGNE_ECRITURE one and the 555 of SetUp) and one
    // count line: 404 in all.
    EXPECT_EQ(lignes.size(), 1 + 402 + 1);
    EXPECT_EQ(lignes.last(), QStringLiteral("***402 Enregistrement trouvés***"));
    EXPECT_TRUE(lignes.contains(QStringLiteral("0042 - D_COMPTA - LIGNE_ECRITURE - LE_GED - 2147483000 - "
                                               "PIECE-WWMM-0001 n'est pas référencée dans la base YAV")));
    // A second window filled with the same lines supplies the expected view, so no width that
    // depends on the font is written in the test.
    const auto ordinaire = test::FenetreOrdinaire();
    ordinaire->AjouterLignes(lignes);
    test::ComparerVues(test::VoirListe(rapport), test::VoirListe(*ordinaire));
}

TEST_F(Fenetre, ErreursDeFourchette) {
    fenetre->show();
    fenetre->CheckBoxDAAID->setChecked(true);
    // Bounds in reverse order, 200 to 100, are refused with a single box.
    fenetre->EditDebutDAAID->setText(QStringLiteral("200"));
    fenetre->EditFinDAAID->setText(QStringLiteral("100"));
    {
        TInterceptionMessages boites;
        fenetre->BitBtnTraitement->click();
        ASSERT_EQ(boites.Messages().size(), 1);
        EXPECT_EQ(boites.Textes()[0],
                  QStringLiteral(
                      "Veuillez renseigner correctement les numéros DAA_ID dans les champs début et fin"));
    }
    // The DAA_ID range is still ticked and still reversed from the step above. The one box
    // expected now is about the dossiers, so their bounds are checked first and the click stops at
    // the first error.
    fenetre->EditDebut->setText(QStringLiteral("B"));
    fenetre->EditFin->setText(QStringLiteral("A10"));
    {
        TInterceptionMessages boites;
        fenetre->BitBtnTraitement->click();
        ASSERT_EQ(boites.Messages().size(), 1);
        EXPECT_EQ(boites.Textes()[0], QStringLiteral("Le dossier de fin est supérieur au dossier de début"));
    }
}

TEST_F(Fenetre, ChoixDuDossierParLeSelecteur) {
    fenetre->show();
    // The picker window: typed prefix, then OK.
    QTimer::singleShot(50, [] {
        // Queued before the click because the picker is modal: the click below does not return
        // until this code has closed it.
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("EditIdent"));
        ASSERT_NE(edit, nullptr);
        // Two successive texts stand for typing: the prefix 004 fits all three dossiers, the full
        // code only one.
        edit->setText(QStringLiteral("004"));
        edit->setText(QStringLiteral("0044"));
        w->findChild<QPushButton*>(QStringLiteral("BitBtnOK"))->click();
    });
    fenetre->TXPBitBtnDebut->click();
    EXPECT_EQ(fenetre->EditDebut->text(), QStringLiteral("0044"));
    // The end bound is still 0044, so the range 0044 to 0044 holds one dossier.
    EXPECT_EQ(fenetre->LabelNbDossier->text(), QStringLiteral("1"));
}

// Without the central snapshot a plain run is refused rather than reporting every reference as
// sound; no report file is written.
TEST_F(Fenetre, RapportRefuseSansImageCentrale) {
    // Taken away before show, so the start-up has no central base to read and the run finds no
    // snapshot.
    fenetre->BaseCentrale = nullptr;
    // The two settings are globals; the guard clears them even when an ASSERT leaves the test
    // early.
    const auto retablir = qScopeGuard([] {
        YavClientSqlBase.clear();
        YavClientSQLServeur.clear();
    });
    YavClientSqlBase = QStringLiteral("yav_prod");
    YavClientSQLServeur = QStringLiteral("srv-yav:3307");
    fenetre->show();
    {
        TInterceptionMessages boites;
        fenetre->BitBtnTraitement->click();
        // The refusal quotes the value and the name of each setting, which tells the user what to
        // correct.
        ASSERT_EQ(boites.Messages().size(), 1);
        EXPECT_EQ(boites.Textes()[0],
                  QStringLiteral("La base YAV \"yav_prod\" (YavClientSqlBase) du serveur \"srv-yav:3307\" "
                                 "(YavClientSQLServeur) "
                                 "n'a pas pu être lue : la vérification des liens GED est impossible !\r\n"
                                 "Paramètres YavClientSqlBase et YavClientSQLServeur"));
    }
    EXPECT_FALSE(QFileInfo::exists(dossier.fichier(QStringLiteral("Vérification lien GED COMPTA.txt"))));
    EXPECT_TRUE(fenetre->Echec()); // the program's exit status
}

// A central base that cannot be read at start-up (here one without its tables): one box names the
// settings of the central base with the cause, the start-up is the program's failure, and a run
// asked for afterwards is refused without a second log line.
TEST_F(Fenetre, ImageCentraleIllisibleUneSeuleBoite) {
    // The base opens normally but has no ADRESSE table, so the failure comes from reading it and
    // not from opening it. The temporary store is gone at the end of the statement, before the
    // file is opened again below.
    TJetStore::creer(dossier.fichier(QStringLiteral("VIDE.MDB")))
        .executer(QStringLiteral("CREATE TABLE AUTRE (A LONG)"));
    std::unique_ptr<TZuvDataBase> vide =
        CreerDataBase(dossier.fichier(QStringLiteral("VIDE.MDB")), QStringLiteral("DB_YAV_VIDE"), true,
                      QString(), QString(), QString());
    fenetre->BaseCentrale = [&]() -> TZuvDataBase& { return *vide; };
    const auto retablir = qScopeGuard([] {
        YavClientSqlBase.clear();
        YavClientSQLServeur.clear();
    });
    YavClientSqlBase = QStringLiteral("yav_vide");
    YavClientSQLServeur = QStringLiteral("srv-yav:3307");
    // In place before show, since the box comes up during start-up, and kept to the end so that it
    // also catches the box of the refused run.
    TInterceptionMessages boites;
    fenetre->show();
    ASSERT_EQ(boites.Messages().size(), 1) << boites.Textes().join(u'\n').toStdString();
    EXPECT_TRUE(boites.Textes()[0].startsWith(
        QStringLiteral("La base YAV \"yav_vide\" (YavClientSqlBase) du serveur \"srv-yav:3307\" "
                       "(YavClientSQLServeur) n'a pas pu être lue")))
        << boites.Textes()[0].toStdString();
    EXPECT_TRUE(boites.Textes()[0].contains(QStringLiteral("ADRESSE"), Qt::CaseInsensitive))
        << boites.Textes()[0].toStdString();
    EXPECT_TRUE(fenetre->Echec());
    // Reads the log again at each call and counts the lines by the setting's name. The count is 1
    // after start-up and must still be 1 after the click.
    const auto nommees = [] {
        return AnsiVersUnicode(test::lireFichier(NomFichierErreurs()))
            .count(QStringLiteral("(YavClientSqlBase)"));
    };
    EXPECT_EQ(nommees(), 1);
    fenetre->BitBtnTraitement->click();
    EXPECT_EQ(nommees(), 1);
    EXPECT_FALSE(QFileInfo::exists(dossier.fichier(QStringLiteral("Vérification lien GED COMPTA.txt"))));
}

// A run that opens no base of its dossiers (the dossier folders are not where "RepCompta" says)
// verified nothing: it is the program's failure, with one log line naming the setting; the next
// run that reads its bases clears it.
TEST_F(Fenetre, TraitementSansAucuneBaseEnEchec) {
    // The folder exists but is empty, so what fails is finding the dossiers' bases, not reaching
    // the folder.
    const QString vide = dossier.fichier(QStringLiteral("vide"));
    ASSERT_TRUE(QDir().mkpath(vide));
    RepCompta = vide;
    fenetre->show();
    TInterceptionMessages boites;
    fenetre->BitBtnTraitement->click();
    EXPECT_TRUE(fenetre->Echec());
    const QString ligne = QStringLiteral("Aucune base des 3 dossiers traités n'a pu être ouverte dans \"%1\" "
                                         "(RepCompta) : aucun lien GED n'a "
                                         "été vérifié !")
                              .arg(vide);
    // Counted rather than merely looked for: one line for the whole run, not one for each of the
    // three dossiers.
    EXPECT_EQ(AnsiVersUnicode(test::lireFichier(dossier.fichier(QStringLiteral("j.rpt")))).count(ligne), 1);
    // Changed between two runs of the same open window: the folder is read at each run, and the
    // failure of the first does not stick once bases are read again.
    RepCompta = dossier.fichier(QStringLiteral("compta"));
    fenetre->BitBtnTraitement->click();
    EXPECT_FALSE(fenetre->Echec());
}

// The run played by a UI macro script: "Traitement" then "Fermer"; the report window shows its
// lines to the script's report and goes by itself, the window ends, the report file is written.
TEST_F(Fenetre, TraitementParScriptMacro) {
    // The section names the form, and each command line gives a control and then its action. The
    // test itself clicks nothing.
    test::ScriptMacroTest script("#FORMOMBRISEL\r\n"
                                 "DEBUT Vérification\r\n"
                                 "BitBtnTraitement CLIQUER\r\n"
                                 "XPBitBtnFermer CLIQUER\r\n"
                                 "FINCR Terminé\r\n");
    test::GardeFouFenetres gardeFou;
    fenetre->show();
    // The script plays through the event loop after show has returned, so the test waits for the
    // window to close before reading any result.
    EXPECT_TRUE(test::AttendreQue([this] { return !fenetre->isVisible(); }, 20));
    EXPECT_FALSE(gardeFou.Declenche());
    const QStringList rapport = script.DernierCompteRendu();
    EXPECT_TRUE(rapport.contains(
        QStringLiteral("0042 - D_COMPTA - RELEVE_BQ - DAA_ID - 555 n'est pas référencée dans la base YAV")))
        << rapport.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(dossier.fichier(QStringLiteral("Vérification lien GED COMPTA.txt"))));
    EXPECT_FALSE(fenetre->Echec());
}
