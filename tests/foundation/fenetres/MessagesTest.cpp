/*
 * Exercises the message and input boxes in three settings: answered by an intercepting handler,
 * shown for real, and answered by a macro script. Scripts are written to a temporary directory and
 * loaded through InitialiserMacros into ScriptMacro; LigneMacro is then the index of the current
 * line and moves on as dialogs consume lines. This state is global, so the macro fixture releases
 * it after each test. Replies and texts for the handler are queued before the call they answer.
 */
#include "Outils.h"
#include "foundation/macros/U_TestImpression.h"
#include "tests/support/Dossiers.h"

#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <gtest/gtest.h>

TEST(MessageDlg, LeGestionnaireRecoitChaqueBoiteEtDonneLaReponse) {
    TInterceptionMessages interception;
    // One reply is queued for three boxes. The first takes mrNo; the other two get a default that
    // depends on their buttons, mrOk for mbOK and mrRetry for mbAbortRetryIgnore.
    interception.AjouterReponse(mrNo);
    EXPECT_EQ(_MessageDlg(QStringLiteral("Continuer ?"), mtConfirmation, mbYesNo), mrNo);
    EXPECT_EQ(_MessageDlg(QStringLiteral("Fini"), mtInformation, mbOK), mrOk);
    EXPECT_EQ(MessageDlg(QStringLiteral("Réessayer ?"), mtWarning, mbAbortRetryIgnore), mrRetry);
    ASSERT_EQ(interception.Messages().size(), 3);
    const auto& m = interception.Messages()[0];
    EXPECT_EQ(m.Texte, QStringLiteral("Continuer ?"));
    EXPECT_EQ(m.Type, mtConfirmation);
    EXPECT_EQ(m.Boutons, mbYesNo);
    EXPECT_EQ(m.Reponse, mrNo);
    EXPECT_EQ(interception.Textes()[2], QStringLiteral("Réessayer ?"));
}

TEST(MessageDlg, InterceptionsImbriqueesRestaurentLaPrecedente) {
    // The constructor argument is the answer given when nothing is queued. The inner object takes
    // over for its scope only, and a box reaches one interception at a time: the outer one records
    // "b" but not "a".
    TInterceptionMessages externe(mrCancel);
    {
        TInterceptionMessages interne(mrYes);
        EXPECT_EQ(_MessageDlg(QStringLiteral("a"), mtConfirmation, mbYesNoCancel), mrYes);
    }
    EXPECT_EQ(_MessageDlg(QStringLiteral("b"), mtConfirmation, mbYesNoCancel), mrCancel);
    EXPECT_EQ(externe.Textes(), QStringList({QStringLiteral("b")}));
}

// The input dialog goes to the same handler: OK takes the queued text (or keeps the proposal),
// any other answer leaves the value alone.
TEST(InputQuery, LeGestionnaireRepondALaSaisie) {
    TInterceptionMessages interception;
    // This value goes through three calls. "A B" is replaced by the queued "Atelier", stays
    // "Atelier" when no text is queued, and stays so again on mrCancel although "jamais" is
    // waiting.
    QString valeur = QStringLiteral("A B");
    interception.AjouterSaisie(QStringLiteral("Atelier"));
    EXPECT_TRUE(_InputQuery(QStringLiteral("Ajout dans Activité"), QStringLiteral("Section A B"), valeur));
    EXPECT_EQ(valeur, QStringLiteral("Atelier"));
    EXPECT_TRUE(_InputQuery(QStringLiteral("T"), QStringLiteral("I"), valeur));
    EXPECT_EQ(valeur, QStringLiteral("Atelier"));
    interception.AjouterReponse(mrCancel);
    interception.AjouterSaisie(QStringLiteral("jamais"));
    EXPECT_FALSE(_InputQuery(QStringLiteral("T"), QStringLiteral("I"), valeur));
    EXPECT_EQ(valeur, QStringLiteral("Atelier"));
    ASSERT_EQ(interception.Messages().size(), 3);
    const auto& m = interception.Messages()[0];
    EXPECT_EQ(m.Texte, QStringLiteral("Section A B"));
    EXPECT_EQ(m.Titre, QStringLiteral("Ajout dans Activité"));
    // Saisie holds the proposal as it stood when the box was requested, not the text finally
    // returned.
    EXPECT_EQ(m.Saisie, QStringLiteral("A B"));
    EXPECT_EQ(m.Boutons, mbOKCancel);
    EXPECT_EQ(SaisieEnCours(), nullptr);
}

// Without a handler the real box is shown modally, with French buttons, and the button pressed
// gives the answer.
TEST(MessageDlg, BoiteReelleSansGestionnaire) {
    QStringList libelles;
    // The action has to be queued before _MessageDlg, which blocks until the box is answered. It
    // then runs inside the box's own event loop, where the box is the active modal widget.
    test::Plus_tard([&] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(boite, nullptr);
        EXPECT_EQ(boite->windowTitle(), QStringLiteral("Confirmation"));
        EXPECT_EQ(boite->text(), QStringLiteral("Supprimer ?"));
        QAbstractButton* non = nullptr;
        for (QAbstractButton* b : boite->buttons()) {
            libelles.append(b->text());
            if (b->text() == QStringLiteral("&Non"))
                non = b;
        }
        ASSERT_NE(non, nullptr);
        non->click();
    });
    EXPECT_EQ(_MessageDlg(QStringLiteral("Supprimer ?"), mtConfirmation, mbYesNoCancel), mrNo);
    // Button order varies with the platform style, so the labels are sorted before comparing.
    // "Annuler" ends up last because '&' sorts before letters.
    libelles.sort();
    EXPECT_EQ(libelles,
              QStringList({QStringLiteral("&Non"), QStringLiteral("&Oui"), QStringLiteral("Annuler")}));
}

// Eight lines go in and six come out: the comment and the empty line are dropped. After DEBUT and
// MESSAGE the free text keeps its case and its double space, while the EditNom line is raised to
// upper case whole. The length limit applies to the text after the keyword: 300 characters are cut
// to 255, which makes a line of 8 + 255 = 263.
TEST(ScriptMacro, NormalisationDesLignes) {
    const QStringList brutes{QStringLiteral("  ; commentaire"),
                             QString(),
                             QStringLiteral("#FormTest"),
                             QStringLiteral("debut Mon Traitement"),
                             QStringLiteral("EditNom saisir Dupont"),
                             QStringLiteral("Message  Texte \"cité\""),
                             QStringLiteral("fin"),
                             QStringLiteral("MESSAGE ") + QString(300, u'x')};
    const QStringList attendu{QStringLiteral("#FORMTEST"),
                              QStringLiteral("DEBUT Mon Traitement"),
                              QStringLiteral("EDITNOM SAISIR DUPONT"),
                              QStringLiteral("MESSAGE  Texte \"cité\""),
                              QStringLiteral("FIN"),
                              QStringLiteral("MESSAGE ") + QString(255, u'x')};
    EXPECT_EQ(NormaliserScriptMacro(brutes), attendu);
}

// Members are destroyed in reverse order: the interception ends first, then sansMacro releases the
// macros, and the directory holding the script goes last.
class ModeMacro : public ::testing::Test {
protected:
    // The bytes are written as given, so each test picks its own encoding and line ends. A further
    // call replaces the script loaded before.
    void charger(const QByteArray& script) {
        InitialiserMacros(dossier.ecrire(QStringLiteral("script.txt"), script));
    }
    test::DossierTemporaire dossier;
    test::SansMacro sansMacro;
    TInterceptionMessages interception;
};

// A script that cannot be read leaves no script: out of macro mode, but still a run nobody
// attends, its error kept; without any script, neither.
TEST_F(ModeMacro, ScriptAbsentLaisseHorsModeMacro) {
    InitialiserMacros(dossier.fichier(QStringLiteral("absent.txt")));
    EXPECT_FALSE(ScriptMacro);
    EXPECT_FALSE(EstModeMacro());
    EXPECT_TRUE(EstExecutionScriptee());
    EXPECT_EQ(ErreurScriptMacro(),
              QStringLiteral("Macro->Script \"%1\" illisible (fichier introuvable) : le traitement "
                             "programmé n'a pas été joué !")
                  .arg(dossier.fichier(QStringLiteral("absent.txt"))));
    // Initialising again also drops the error kept from the failed load.
    InitialiserMacros(); // no "/MACRO" on the command line
    EXPECT_FALSE(ScriptMacro);
    EXPECT_FALSE(EstModeMacro());
    EXPECT_FALSE(EstExecutionScriptee());
    EXPECT_TRUE(ErreurScriptMacro().isEmpty());
}

TEST_F(ModeMacro, ConfirmationRepondueParLeScript) {
    charger("CONFIRMATION non\r\nMESSAGE fin\r\n");
    ASSERT_TRUE(EstModeMacro());
    // A caller's answer applies while the current line is not a confirmation.
    LigneMacro = 1;
    EXPECT_EQ(_MessageDlg(QStringLiteral("Sûr ?"), mtConfirmation, mbYesNo, 0, mrYes), mrYes);
    EXPECT_EQ(LigneMacro, 1);
    LigneMacro = 0;
    EXPECT_EQ(_MessageDlg(QStringLiteral("Sûr ?"), mtConfirmation, mbYesNo, 0, mrYes), mrNo);
    EXPECT_EQ(LigneMacro, 1) << "the confirmation line is consumed";
    // An information with OK only goes to the report, without consuming a line.
    EXPECT_EQ(_MessageDlg(QStringLiteral("Copie \"faite\""), mtInformation, mbOK), mrOk);
    EXPECT_EQ(LigneMacro, 1);
    ASSERT_TRUE(CompteRenduMacro);
    EXPECT_EQ(CompteRenduMacro->Titre, QStringLiteral("Compte-rendu multi-traitement"));
    // Double quotes are removed on the way to the report, though the box text contained them.
    EXPECT_EQ(CompteRenduMacro->Donnees, QStringList({QStringLiteral("Copie faite")}));
    EXPECT_EQ(interception.Messages().size(), 3) << "the handler is told of every box";
}

// "SAISIE" answers OK with its text as typed; "CONFIRMATION" answers with the value kept.
TEST_F(ModeMacro, SaisieRepondueParLeScript) {
    charger("SAISIE Atelier Nord\r\nCONFIRMATION annuler\r\nCONFIRMATION ok\r\nMESSAGE fin\r\n");
    QString valeur = QStringLiteral("A");
    EXPECT_TRUE(_InputQuery(QStringLiteral("T"), QStringLiteral("I"), valeur));
    EXPECT_EQ(valeur, QStringLiteral("Atelier Nord"));
    EXPECT_FALSE(_InputQuery(QStringLiteral("T"), QStringLiteral("I"), valeur));
    EXPECT_TRUE(_InputQuery(QStringLiteral("T"), QStringLiteral("I"), valeur));
    EXPECT_EQ(valeur, QStringLiteral("Atelier Nord"));
    EXPECT_EQ(LigneMacro, 3);
    EXPECT_EQ(interception.Messages().size(), 3) << "the handler is told of every dialog";
}

TEST_F(ModeMacro, LireParametreEtTerminer) {
    charger("IMPRIMANTE pdf ; 2\nTIMER 50\nFINCR\n");
    QString valeur;
    EXPECT_FALSE(LireParametreMacro(QStringLiteral("TIMER"), valeur));
    EXPECT_TRUE(valeur.isEmpty());
    EXPECT_TRUE(LireParametreMacro(QStringLiteral("IMPRIMANTE"), valeur));
    // Only the part before the semicolon is returned, in upper case: "pdf ; 2" gives "PDF".
    EXPECT_EQ(valeur, QStringLiteral("PDF"));
    EXPECT_EQ(LigneMacro, 1);
    // Jumps over TIMER to the FINCR line, from 1 to 2, and puts the given text in the report.
    TerminerMacro(QStringLiteral("Arrêt"));
    EXPECT_EQ(LigneMacro, 2);
    EXPECT_EQ(CompteRenduMacro->Donnees, QStringList({QStringLiteral("Arrêt")}));
    // An empty text adds no line to the report.
    AjouterCompteRendu(QString());
    EXPECT_EQ(CompteRenduMacro->Donnees.size(), 1);
}

TEST_F(ModeMacro, ScriptAnsiOuUtf8) {
    // E9 followed by 't' is not a valid UTF-8 sequence, so the file is read as Windows-1252. In
    // the last script C3 A9 is a valid sequence and is taken as UTF-8 even without a mark.
    charger("MESSAGE \xE9t\xE9\n"); // Windows-1252
    EXPECT_EQ(ScriptMacro->at(0), QStringLiteral("MESSAGE été"));
    charger("\xEF\xBB\xBFMESSAGE \xC3\xA9t\xC3\xA9\n"); // UTF-8 with its mark
    EXPECT_EQ(ScriptMacro->at(0), QStringLiteral("MESSAGE été"));
    charger("MESSAGE \xC3\xA9t\xC3\xA9\n"); // valid UTF-8 without mark
    EXPECT_EQ(ScriptMacro->at(0), QStringLiteral("MESSAGE été"));
}

TEST_F(ModeMacro, DialogueImpressionPiloteParLeScript) {
    charger("IMPRIMANTE Imprimante inconnue ; 3\nFINCR\n");
    QPrinter imprimante;
    QPrintDialog dialogue(&imprimante);
    // The script answers in place of the user. A printer name that matches nothing does not make
    // the call fail, and the 3 after the semicolon becomes the number of copies.
    EXPECT_TRUE(ExecuterDialogueImpression(dialogue));
    EXPECT_EQ(LigneMacro, 1) << "the line is consumed";
    EXPECT_EQ(imprimante.copyCount(), 3);
    EXPECT_FALSE(dialogue.isVisible());
}
