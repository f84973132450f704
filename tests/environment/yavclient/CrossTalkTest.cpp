// Wrapper base: safe creation, trace file handed to the services, error window.
#include "FixtureYav.h"

#include "environment/yavclient/F_MessageZuvYavClientCom.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_ZuvException.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

using Creation = FixtureYav;

// Checks how service wrappers are created and how their errors reach the user.
// InstancierDialogueYavClient turns a failed construction into a null pointer, with a log line in
// silent mode, but lets a sandbox refusal through. In trace mode, construction also hands the
// trace file to the connection and ERP services: the first successful handover starts it afresh
// and later ones append, a state shared between wrappers. The last tests read the error window,
// driving it by a timer when it is modal, and check that macro mode shows none.
const QString ModeleYav = QStringLiteral("Configuration incorrecte : impossible de dialoguer avec YavClient "
                                         "! Vérifiez que YavClient est bien à jour "
                                         "puis redémarrez l'application. ");
const QString ModeleGed = QStringLiteral("Configuration incorrecte : impossible de dialoguer avec la GED ! "
                                         "Vérifiez que la GED est bien à jour puis "
                                         "redémarrez l'application. ");

TEST_F(Creation, ComposantAbsentDonneNilEtUneLigneEnModeSilencieux) {
    test::InstallationYavClient absent(nullptr); // the "not available" provider
    struct Cas {
        // clientYav selects which of the two messages is logged, and silencieux whether one is
        // logged at all.
        bool clientYav, silencieux;
        QStringList attendu;
    };
    const Cas cas[] = {{true, true, {ModeleYav}}, {false, true, {ModeleGed}}, {true, false, {}}};
    for (const Cas& c : cas) {
        // The log is closed before its file is removed, then opened again, so each row reads only
        // its own lines.
        FermerFichierErreurs();
        QFile::remove(dossier.fichier(QStringLiteral("yav.rpt")));
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("yav.rpt"), true));
        EXPECT_EQ(InstancierDialogueYavClient<TIConnexion>(c.clientYav, c.silencieux), nullptr);
        // Never silent, so it must add nothing to the log, and the expected list holds at most the
        // line of the call above.
        EXPECT_EQ(InstancierDialogueYavClient<TZuvProduction>(c.clientYav, false), nullptr);
        EXPECT_EQ(journal(), c.attendu) << c.clientYav << c.silencieux;
    }
    EXPECT_THROW(TZuvERP(), EConnexionYav); // construction itself raises
}

TEST_F(Creation, SandboxPasseLesAutresEchecsDonnentNil) {
    // This refusal and the one further down are set up in the same way and differ only in their
    // text. The mention of the sandbox is what sends the exception to the caller.
    yav->RefuserCreation(QStringLiteral("Connexion"), QStringLiteral("Accès refusé (sandbox) au service"));
    try {
        InstancierDialogueYavClient<TIConnexion>(true, true);
        FAIL() << "the sandbox failure must reach the caller";
    } catch (const EConnexionYav& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Accès refusé (sandbox) au service"));
    }
    // Silent mode was requested, yet nothing is logged when the exception is passed on.
    EXPECT_TRUE(journal().isEmpty());

    yav->RefuserCreation(QStringLiteral("Connexion"), QStringLiteral("Assembly introuvable"));
    EXPECT_EQ(InstancierDialogueYavClient<TIConnexion>(true, true), nullptr);
    EXPECT_EQ(journal(), QStringList{ModeleYav});
}

TEST_F(Creation, TraceDeCreationEtInstanceDuBonType) {
    ModeTrace = true;
    auto c = InstancierDialogueYavClient<TIConnexion>(true, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->NomClasse(), QStringLiteral("TIConnexion"));
    const QStringList j = journal();
    ASSERT_FALSE(j.isEmpty());
    // Only the end of the line is compared, since other text may come before the separator.
    EXPECT_TRUE(j[0].endsWith(QStringLiteral("| -> Dialogue avec YavClient \"TIConnexion\"")))
        << j[0].toStdString();
}

TEST_F(Creation, FichierDeTraceRemisAfraisPuisEnAjout) {
    ModeTrace = true;
    const QString chemin = CheminFichierTraceYavClient();
    EXPECT_TRUE(chemin.endsWith(QStringLiteral("/ZuvYavClientCOM.rpt")));
    {
        // The order of creation matters: the connection wrapper takes the fresh start, the
        // production wrapper hands over nothing, and the ERP wrapper is then the second and must
        // append.
        TIConnexionBase premier;
        TZuvProductionBase production; // does not chain to the base step
        TZuvERPBase second;
    }
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Production.setLog")), 0);
    const auto c = yav->Appels(QStringLiteral("Connexion.setLog"));
    const auto e = yav->Appels(QStringLiteral("ERP.setLog"));
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(c[0].Arguments, (QStringList{chemin, QStringLiteral("true")}));
    EXPECT_EQ(e[0].Arguments, (QStringList{chemin, QStringLiteral("false")}));

    ModeTrace = false;
    // The count stays at the 1 reached above, because the file is not handed over outside trace
    // mode.
    TIConnexionBase horsTrace;
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Connexion.setLog")), 1);
}

TEST_F(Creation, FichierDeTraceRefuseEmpecheLaCreation) {
    ModeTrace = true;
    // The service answers false and does not throw; the constructor must turn that answer into an
    // exception.
    yav->ProgrammerResultat(QStringLiteral("Connexion.setLog"), false);
    try {
        TIConnexion c;
        FAIL();
    } catch (const EZuvException& e) {
        EXPECT_EQ(e.Fonction(), QStringLiteral("TIConnexion.Create()"));
        EXPECT_EQ(e.Details(),
                  QStringLiteral("Echec d'affectation du fichier de traces auprès de la librairie"));
    }
    EXPECT_EQ(yav->ServicesLiberes(QStringLiteral("Connexion")), 1); // the service is not leaked
    EXPECT_EQ(InstancierDialogueYavClient<TIConnexion>(true, false), nullptr);
    // a later success hands the file over afresh: the refusals did not count
    yav->RetirerProgrammation();
    TIConnexion c;
    EXPECT_EQ(yav->Appels(QStringLiteral("Connexion.setLog")).back().Arguments.at(1), QStringLiteral("true"));
}

TEST(FenetreErreurYav, DetailSelonLesTextes) {
    struct Cas {
        QString court, complet, msg;
        bool detail;
    };
    // Both texts are trimmed, and the complete one wins unless it is blank: " court " with only
    // blanks beside it gives "court". With no text left, the detail button is disabled.
    const Cas cas[] = {
        {QStringLiteral(" court "), QStringLiteral("  "), QStringLiteral("court"), true},
        {QStringLiteral("court"), QStringLiteral(" complet\r\n"), QStringLiteral("complet"), true},
        {QStringLiteral(" "), QString(), QString(), false},
    };
    for (const Cas& c : cas) {
        TFormMessageZuvYavClientCom f;
        f.Preparer(QStringLiteral("Base"), c.court, c.complet);
        EXPECT_EQ(f.MsgErreur(), c.msg);
        EXPECT_EQ(f.BitBtnDetail->isEnabled(), c.detail);
        EXPECT_EQ(f.StaticTextMessage->text(), QStringLiteral("Base"));
    }
    TFormMessageZuvYavClientCom f;
    f.Preparer(QStringLiteral("Base"), QStringLiteral("court"), QString());
    // Collects message boxes, so the click below can be checked without a real box waiting for an
    // answer.
    TInterceptionMessages boites;
    f.BitBtnDetail->click();
    ASSERT_EQ(boites.Messages().size(), 1);
    EXPECT_EQ(boites.Messages()[0].Texte, QStringLiteral("court"));
    EXPECT_EQ(boites.Messages()[0].Type, mtError);
    EXPECT_EQ(boites.Messages()[0].Boutons, TMsgDlgButtons(mbOK));
}

TEST_F(Creation, AfficherErreurAvanceMontreLesTextesDuService) {
    TIConnexion c;
    yav->InjecterErreur(QStringLiteral("Connexion.Connect"), QStringLiteral("refus"),
                        QStringLiteral("refus détaillé"));
    EXPECT_FALSE(c.Connecter(QStringLiteral("A"), QStringLiteral("B"), yav->Serveur, yav->Base));
    QString vu, detail;
    bool detailActif = false;
    // Queued before the blocking call and run inside the window's event loop. The captured
    // variables stay alive because AfficherErreurAvance returns only once the window is closed.
    QTimer::singleShot(0, [&] {
        auto* f = dynamic_cast<TFormMessageZuvYavClientCom*>(QApplication::activeModalWidget());
        if (!f)
            return;
        vu = f->StaticTextMessage->text();
        detail = f->MsgErreur();
        detailActif = f->BitBtnDetail->isEnabled();
        // Closes the window, which lets the modal call return and the checks below run.
        f->BitBtnOK->click();
    });
    c.AfficherErreurAvance(QStringLiteral("Connexion impossible"));
    EXPECT_EQ(vu, QStringLiteral("Connexion impossible"));
    EXPECT_EQ(detail, QStringLiteral("refus détaillé"));
    EXPECT_TRUE(detailActif);
}

TEST_F(Creation, RienNEstMontreEnModeMacro) {
    // Loading a script is what switches macro mode on.
    InitialiserMacros(dossier.ecrire(QStringLiteral("script.txt"), "MESSAGE fin\r\n"));
    ASSERT_TRUE(EstModeMacro());
    TIConnexion c;
    bool montree = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            montree = true;
            // If a window did appear, closing it makes the test fail instead of waiting forever.
            w->close();
        }
    });
    c.AfficherErreurAvance(QStringLiteral("Connexion impossible"));
    // The call above should return without running an event loop, so the timer is still pending.
    // It has to fire here, while montree exists, for the check to mean anything.
    QApplication::processEvents();
    EXPECT_FALSE(montree);
    // Macro mode is global and would otherwise still be active in the tests that follow.
    LibererMacros();
}

} // namespace
