// The edit controls on the offscreen display, driven by keys and clicks: the search after the
// pause with its completion and list, label searches, Enter, the list keys, leaving the control
// and a click on a list item.
#include "FixtureComptes.h"

#include "accounting/accounts/U_EditCompte.h"
#include "platform/Exception.h"
#include "tests/accounting/support/Clavier.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {

using test::taper;
using test::touche;

class EditCompte : public FixtureComptes {
protected:
    void SetUp() override {
        FixtureComptes::SetUp();
        if (HasFatalFailure())
            return;
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(500, 400);
        edit = new TEditCompte(fenetre.get());
        edit->setObjectName(QStringLiteral("EditCompte"));
        edit->move(10, 20);
        autre = new QLineEdit(fenetre.get());
        autre->move(10, 300);
        edit->OnExit = [this](QObject*) { ++sorties; };
        fenetre->show();
        QApplication::setActiveWindow(fenetre.get());
        edit->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        fenetre.reset();
        FixtureComptes::TearDown();
    }

    // Lets the pending search run.
    void attendreRecherche() {
        auto* timer = edit->findChild<QTimer*>(QStringLiteral("TimerRecherche"));
        ASSERT_NE(timer, nullptr);
        QElapsedTimer limite;
        limite.start();
        while (timer->isActive() && limite.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(timer->isActive());
    }
    QTreeWidget* liste() { return fenetre->findChild<QTreeWidget*>(QStringLiteral("ListeDeroulante")); }
    QStringList codesListe() {
        QStringList r;
        for (int i = 0; liste() && i < liste()->topLevelItemCount(); ++i)
            r << liste()->topLevelItem(i)->text(0);
        return r;
    }

    std::unique_ptr<QWidget> fenetre;
    TEditCompte* edit = nullptr;
    QLineEdit* autre = nullptr;
    int sorties = 0;
};

TEST_F(EditCompte, FrappeRechercheEtComplete) {
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_TRUE(edit->RechercheInc());
    EXPECT_EQ(edit->LongueurTravail(), 8);
    taper(edit, QStringLiteral("411"));
    EXPECT_EQ(edit->text(), QStringLiteral("411"));
    attendreRecherche();
    // Completed from the first account, the completed tail selected so that typing goes on.
    EXPECT_EQ(edit->text(), QStringLiteral("41100000"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("00000"));
    ASSERT_NE(liste(), nullptr);
    EXPECT_TRUE(liste()->isVisible());
    EXPECT_EQ(codesListe(), QStringList({QStringLiteral("41100000"), QStringLiteral("41100001")}));
    EXPECT_EQ(liste()->geometry().top(), edit->geometry().bottom());
    taper(edit, QStringLiteral("0"));
    attendreRecherche();
    EXPECT_EQ(edit->text(), QStringLiteral("41100000"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0000"));

    // Backspace cuts before the character left of the caret and searches again, without completion.
    edit->setCursorPosition(3);
    touche(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("41"));
    attendreRecherche();
    EXPECT_EQ(edit->text(), QStringLiteral("41"));
    EXPECT_EQ(codesListe().size(), 2);

    // The caller's record filter applies to the search.
    edit->OnFilterRecordQueryCompte = [](TMemDataSet* q, bool& accepte) {
        accepte = q->FieldByName(QStringLiteral("CPT_CODE"))->AsString().endsWith(u'1');
    };
    EXPECT_EQ(edit->ChargerListe(QStringLiteral("411")), QStringLiteral("41100001"));
    EXPECT_EQ(codesListe(), QStringList({QStringLiteral("41100001")}));
}

TEST_F(EditCompte, RecherchesParLibelle) {
    // "*" on an empty text searches the labels; the text is not completed.
    taper(edit, QStringLiteral("*cli"));
    EXPECT_EQ(edit->text(), QStringLiteral("*cli"));
    attendreRecherche();
    EXPECT_EQ(edit->text(), QStringLiteral("*cli"));
    EXPECT_EQ(codesListe().value(0), QStringLiteral("C000001"));
    EXPECT_EQ(codesListe().size(), 4);
    touche(edit, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(edit->ValideParToucheEntree());
    EXPECT_EQ(edit->text(), QStringLiteral("C000001"));
    EXPECT_FALSE(liste()->isVisible());

    // "+" after a number: its accounts whose label holds the (empty) label part, by label.
    edit->clear();
    taper(edit, QStringLiteral("40+"));
    EXPECT_EQ(edit->text(), QStringLiteral("40+"));
    attendreRecherche();
    EXPECT_EQ(codesListe(), QStringList({QStringLiteral("40800000"), QStringLiteral("40100000")}));
    EXPECT_EQ(edit->text(), QStringLiteral("40+"));

    // A text that is only "+" runs no search and hides the list.
    edit->clear();
    taper(edit, QStringLiteral("+"));
    attendreRecherche();
    EXPECT_EQ(edit->text(), QStringLiteral("+"));
    EXPECT_FALSE(liste()->isVisible());
}

TEST_F(EditCompte, Entree) {
    // On "C" Enter takes the selected customer; on "411" it completes and keeps the number.
    taper(edit, QStringLiteral("C"));
    attendreRecherche();
    EXPECT_EQ(edit->text(), QStringLiteral("C"));
    touche(edit, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(edit->text(), QStringLiteral("C000001"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("C000001"));

    edit->clear();
    taper(edit, QStringLiteral("411"));
    touche(edit, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(edit->text(), QStringLiteral("41100000"));
    EXPECT_FALSE(liste()->isVisible());
}

TEST_F(EditCompte, ToucheDeListe) {
    taper(edit, QStringLiteral("411"));
    attendreRecherche();
    ASSERT_TRUE(liste()->isVisible());
    touche(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("41100001"));
    EXPECT_TRUE(liste()->isVisible());
    // On the last item Down hides the list of a framed edit.
    touche(edit, Qt::Key_Down);
    EXPECT_FALSE(liste()->isVisible());
    touche(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("41100000"));
    EXPECT_TRUE(liste()->isVisible());
    touche(edit, Qt::Key_Up);
    EXPECT_FALSE(liste()->isVisible());
    touche(edit, Qt::Key_F4);
    EXPECT_TRUE(liste()->isVisible());
    touche(edit, Qt::Key_F4);
    EXPECT_FALSE(liste()->isVisible());
    touche(edit, Qt::Key_F4);
    touche(edit, Qt::Key_Escape);
    EXPECT_FALSE(liste()->isVisible());

    // With an empty list Down searches the text before the caret.
    liste()->clear();
    edit->setText(QStringLiteral("60"));
    edit->setCursorPosition(1);
    touche(edit, Qt::Key_Down);
    attendreRecherche();
    EXPECT_EQ(codesListe(), QStringList({QStringLiteral("60600000"), QStringLiteral("60700000")}));
    EXPECT_EQ(edit->text(), QStringLiteral("60"));
}

TEST_F(EditCompte, Sortie) {
    // A label search cannot be left: message, focus kept, no exit event.
    TInterceptionMessages messages(mrOk);
    taper(edit, QStringLiteral("*cli"));
    autre->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Textes(),
              QStringList({QStringLiteral("Caractère interdit dans le numéro de compte !")}));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(sorties, 0);

    // A general number is padded on leaving, a customer number kept as typed.
    edit->setText(QStringLiteral("4010"));
    autre->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("40100000"));
    EXPECT_EQ(sorties, 1);
    edit->setFocus();
    edit->setText(QStringLiteral("C4010"));
    autre->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("C4010"));
    EXPECT_EQ(sorties, 2);
    EXPECT_EQ(messages.Textes().size(), 1);
}

TEST_F(EditCompte, ClicSurLaListe) {
    taper(edit, QStringLiteral("411"));
    attendreRecherche();
    ASSERT_TRUE(liste()->isVisible());
    QWidget* vue = liste()->viewport();
    // The view lays its items out from a deferred timer; on a busy machine it may not have run yet.
    liste()->doItemsLayout();
    const QRect rect = liste()->visualItemRect(liste()->topLevelItem(1));
    ASSERT_TRUE(rect.isValid());
    const QPoint centre = rect.center();
    QMouseEvent appui(QEvent::MouseButtonPress, centre, vue->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vue, &appui);
    QMouseEvent relache(QEvent::MouseButtonRelease, centre, vue->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vue, &relache);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("41100001"));
    EXPECT_FALSE(liste()->isVisible());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(sorties, 0);
    // The exit comes when the focus leaves both.
    autre->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(sorties, 1);
}

TEST_F(EditCompte, OptionsEtListe) {
    TEditCompte e(fenetre.get());
    e.SetRechercheInc(false);
    EXPECT_FALSE(e.RechercheParLib());
    EXPECT_FALSE(e.AffListeDeroulante());
    EXPECT_FALSE(e.AffCptInterdit());
    e.SetRechercheParLib(true);
    EXPECT_FALSE(e.RechercheParLib());
    try {
        e.ListeDeroulante();
        ADD_FAILURE();
    } catch (const Exception& x) {
        EXPECT_EQ(x.Message(), QStringLiteral("Impossible de créer la liste déroulante (TEditCompte) !"));
    }
    e.SetCptExistant(true);
    EXPECT_TRUE(e.RechercheInc());
    e.SetRechercheParLib(true);
    EXPECT_TRUE(e.AffListeDeroulante());
    e.SetAffListeDeroulante(false);
    EXPECT_FALSE(e.RechercheParLib());
    e.SetAffCptInterdit(true);
    EXPECT_FALSE(e.AffCptInterdit());

    TEditCompte orphelin;
    try {
        orphelin.ListeDeroulante();
        ADD_FAILURE();
    } catch (const Exception& x) {
        EXPECT_EQ(x.Message(), QStringLiteral("Le parent doit être un \"TWinControl\" !"));
    }
}

TEST_F(EditCompte, RacineReecritZero) {
    executerCommun(QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_CPT09 = \"1\""));
    TEditRacine racine(fenetre.get());
    racine.show();
    racine.setFocus();
    taper(&racine, QStringLiteral("0"));
    EXPECT_EQ(racine.text(), QStringLiteral("C0"));
    EXPECT_EQ(racine.cursorPosition(), 2);
    // Read once by the control: a later change of the firm's mode is not seen.
    executerCommun(QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_CPT09 = \"2\""));
    racine.clear();
    taper(&racine, QStringLiteral("9"));
    EXPECT_EQ(racine.text(), QStringLiteral("F9"));
}

} // namespace
