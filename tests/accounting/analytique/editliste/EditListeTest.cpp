// The code/label edit control on the offscreen display, driven by keys, clicks and the macro
// action, its list found by name.
#include "accounting/entries/analytique/U_EditListe.h"
#include "platform/Exception.h"
#include "tests/accounting/support/Clavier.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <gtest/gtest.h>

namespace {

using test::taper;
using test::touche;

// Shared window for the tests: the edit under test plus a second line edit that only serves to
// hold or receive the focus. Each test starts with the focus outside the edit, because entering it
// while empty opens its list.
class EditListe : public ::testing::Test {
protected:
    void SetUp() override {
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(500, 400);
        edit = new TEditListe(fenetre.get());
        edit->setObjectName(QStringLiteral("EditListeN1"));
        edit->setGeometry(10, 20, 120, 22);
        // Codes and labels pair by position, so ACH goes with Achats. Both are given already in
        // order, which lets the tests name rows by index: 0 is ACH, 1 is ADM, 2 is VEN.
        TListeTextes codes(QStringList{QStringLiteral("ACH"), QStringLiteral("ADM"), QStringLiteral("VEN")});
        edit->SetListeCode(codes);
        edit->SetListeLibelle(TListeTextes(QStringList{
            QStringLiteral("Achats"), QStringLiteral("Administration"), QStringLiteral("Ventes")}));
        autre = new QLineEdit(fenetre.get());
        autre->setObjectName(QStringLiteral("Autre"));
        autre->move(10, 200);
        edit->OnExit = [this](QObject*) { ++sorties; };
        fenetre->show();
        // Qt gives a widget the keyboard focus only inside the active window, so this comes before
        // the setFocus calls on which the enter and exit checks depend.
        QApplication::setActiveWindow(fenetre.get());
        autre->setFocus();
        QCoreApplication::processEvents();
        sorties = 0; // the edit may have had the focus first
    }

    // The list is found by the edit's object name followed by "_Liste", so the name given in SetUp
    // must stay in step with this string.
    QListWidget* liste() const {
        return fenetre->findChild<QListWidget*>(QStringLiteral("EditListeN1_Liste"));
    }
    QStringList lignes() const {
        QStringList r;
        for (int i = 0; i < liste()->count(); ++i)
            r << liste()->item(i)->text();
        return r;
    }
    // Sends a full press and release to the viewport, since item views take their mouse input
    // there and visualItemRect uses its coordinates. The row must exist in the list as currently
    // filtered.
    void cliquerLigne(int ligne) {
        QWidget* vue = liste()->viewport();
        const QPoint centre = liste()->visualItemRect(liste()->item(ligne)).center();
        QMouseEvent appui(QEvent::MouseButtonPress, centre, vue->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vue, &appui);
        QMouseEvent relache(QEvent::MouseButtonRelease, centre, vue->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vue, &relache);
        QCoreApplication::processEvents();
    }

    // Owns the window, and through Qt parenting both edits below, which must not be deleted
    // separately.
    std::unique_ptr<QWidget> fenetre;
    TEditListe* edit = nullptr;
    QLineEdit* autre = nullptr;
    int sorties = 0;
};

TEST(EditListeProprietaire, ProprietaireNonWidgetRefuse) {
    QObject pasUnWidget;
    try {
        TEditListe e(&pasUnWidget);
        FAIL() << "constructed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le parent doit être un \"TWinControl\" !"));
    }
    // Defaults.
    QWidget w;
    // Declared after its parent, so it is destroyed first and leaves the child list of w. In the
    // reverse order w would try to delete an object on the stack.
    TEditListe e(&w);
    EXPECT_TRUE(e.AfficherCode() && e.AfficherLibelle() && e.Filtrer() && e.PositionnementAutoListe() &&
                e.PreSelectionAuto());
    EXPECT_FALSE(e.RechercheParLib() || e.AutoriserMeta());
    EXPECT_EQ(e.MaxCarCode(), 0);
    EXPECT_EQ(e.toolTip(), QStringLiteral("F4 pour ouvrir ou fermer la liste"));
    // Inside a plain frame the list belongs to the frame's parent.
    auto* cadre = new QFrame(&w);
    auto* dansCadre = new TEditListe(cadre);
    EXPECT_EQ(dansCadre->ListBox()->parentWidget(), &w);
    // ...placed under the edit in the parent's coordinates.
    w.resize(300, 300);
    cadre->setGeometry(20, 30, 200, 60);
    dansCadre->setGeometry(5, 10, 100, 22);
    dansCadre->SetListeCode(TListeTextes(QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    // The parent has to be shown first: isVisible is true only when the ancestors are visible too.
    w.show();
    dansCadre->AfficherListe();
    ASSERT_TRUE(dansCadre->ListBox()->isVisible());
    // The frame's offset is added to the edit's: x is 20 + 5 = 25. QRect::bottom is top + height -
    // 1, so y is 30 + 10 + 22 - 1 = 61 and the list overlaps the last pixel row of the edit.
    EXPECT_EQ(dansCadre->ListBox()->geometry().topLeft(), QPoint(25, 61));
}

TEST_F(EditListe, EntreeFlechesEtFermeture) {
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(liste()->isVisible()) << "an empty edit opens its list when entered";
    EXPECT_EQ(lignes(), QStringList({QStringLiteral("ACH - Achats"), QStringLiteral("ADM - Administration"),
                                     QStringLiteral("VEN - Ventes")}));
    EXPECT_EQ(liste()->geometry().top(), edit->geometry().bottom());
    taper(edit, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), QStringLiteral("A"));
    EXPECT_EQ(liste()->count(), 2);
    EXPECT_EQ(liste()->currentRow(), 0);
    // Down picks the next row without filtering the list again.
    touche(edit, Qt::Key_Down);
    // The text is now a full code, which as a filter would leave one row. The count of 2 below
    // shows that the rows are still those of "A".
    EXPECT_EQ(edit->text(), QStringLiteral("ADM"));
    EXPECT_EQ(edit->Libelle(), QStringLiteral("Administration"));
    EXPECT_EQ(liste()->count(), 2);
    touche(edit, Qt::Key_Down);
    EXPECT_EQ(liste()->currentRow(), 1) << "the last row stays";
    touche(edit, Qt::Key_Up);
    EXPECT_EQ(edit->Code(), QStringLiteral("ACH"));
    touche(edit, Qt::Key_Up);
    EXPECT_FALSE(liste()->isVisible()) << "Up on the first row closes the list";
    EXPECT_EQ(edit->Code(), QStringLiteral("ACH"));

    // Down and F4 open it again (the text emptied while filtering); F4 closes it.
    touche(edit, Qt::Key_Down);
    EXPECT_TRUE(liste()->isVisible());
    // Had "ACH" stayed in the edit, the filter would have left a single row instead of three.
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(liste()->count(), 3);
    touche(edit, Qt::Key_F4);
    EXPECT_FALSE(liste()->isVisible());
    touche(edit, Qt::Key_F4);
    EXPECT_TRUE(liste()->isVisible());

    // Enter takes the selected row and closes.
    taper(edit, QStringLiteral("V"));
    touche(edit, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(liste()->isVisible());
    EXPECT_EQ(edit->Code(), QStringLiteral("VEN"));
    EXPECT_EQ(edit->Libelle(), QStringLiteral("Ventes"));
    // Enter closes the list but keeps the focus in the edit, so the exit is counted only once the
    // other edit takes the focus.
    EXPECT_EQ(sorties, 0);
    autre->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(sorties, 1);
}

TEST_F(EditListe, EntreeSansFiltreMeilleureCorrespondance) {
    edit->SetFiltrer(false);
    edit->setFocus();
    taper(edit, QStringLiteral("AD"));
    // Without the filter, typing only moves the selection: all three rows stay and "AD" selects
    // ADM, row 1.
    EXPECT_EQ(liste()->count(), 3);
    EXPECT_EQ(liste()->currentRow(), 1);
    // Row 2 is VEN, which does not start with "AD", so Enter drops that selection and takes the
    // row that does, ADM.
    liste()->setCurrentRow(2); // a selection the text does not begin
    touche(edit, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(edit->Code(), QStringLiteral("ADM"));
}

TEST_F(EditListe, ClicDansLaListeSansSortie) {
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(liste()->isVisible());
    cliquerLigne(2);
    EXPECT_EQ(edit->text(), QStringLiteral("VEN"));
    // The picked code is left fully selected, so the next typed character replaces it.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("VEN"));
    EXPECT_FALSE(liste()->isVisible());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(sorties, 0) << "a click in the list does not leave the control";
}

TEST_F(EditListe, ToucheFiltreesEtRechercheParLibelle) {
    edit->setFocus();
    taper(edit, QStringLiteral("v#*-e"));
    // Letters are put in upper case, while #, * and - are dropped without stopping the input.
    EXPECT_EQ(edit->text(), QStringLiteral("VE"));
    edit->SetAutoriserMeta(true);
    taper(edit, QStringLiteral("*"));
    EXPECT_EQ(edit->text(), QStringLiteral("VE*"));

    // A star typed first searches the labels, the text kept as typed.
    edit->SetAutoriserMeta(false);
    edit->SetRechercheParLib(true);
    edit->SetMaxCarCode(3);
    edit->SetText(QString());
    taper(edit, QStringLiteral("*ntes"));
    EXPECT_EQ(edit->text(), QStringLiteral("*ntes")) << "no code length in the label search";
    // The text after the star may match anywhere in a label: "ntes" is found inside "Ventes".
    EXPECT_EQ(lignes(), QStringList({QStringLiteral("VEN - Ventes")}));
    touche(edit, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(edit->text(), QStringLiteral("VEN"));
    // Emptied by the user, the code search comes back.
    edit->selectAll();
    touche(edit, Qt::Key_Backspace);
    taper(edit, QStringLiteral("venx"));
    // With the limit of 3 in force again, the fourth character, x, is refused.
    EXPECT_EQ(edit->text(), QStringLiteral("VEN")) << "the code length is back";
}

TEST_F(EditListe, TexteEtCodeLiesSansOuvrirLaListe) {
    edit->SetText(QStringLiteral("ADM"));
    EXPECT_FALSE(liste()->isVisible());
    EXPECT_EQ(edit->Libelle(), QStringLiteral("Administration"));
    edit->SetText(QStringLiteral("XX"));
    // An unknown text stays in the edit but clears the code, label and object, whereas an unknown
    // code, as with "ZZ" below, empties the text as well.
    EXPECT_EQ(edit->text(), QStringLiteral("XX"));
    EXPECT_TRUE(edit->Code().isEmpty() && edit->Libelle().isEmpty() && !edit->Data());
    edit->SetCode(QStringLiteral("VEN"));
    EXPECT_EQ(edit->text(), QStringLiteral("VEN"));
    edit->SetCode(QStringLiteral("ZZ"));
    EXPECT_TRUE(edit->text().isEmpty());
    edit->SetAfficherCode(false);
    edit->SetCode(QStringLiteral("ACH"));
    // With codes hidden, SetCode still expects a code but the edit shows its label.
    EXPECT_EQ(edit->text(), QStringLiteral("Achats"));
    // The macro action binds as the property does.
    EXPECT_EQ(ExecuterActionMacro(edit, QStringLiteral("SAISIR"), QStringLiteral("Ventes")),
              TResultatActionMacro::Executee);
    // In this mode the macro's text is matched as a label, so "Ventes" binds VEN.
    EXPECT_EQ(edit->Code(), QStringLiteral("VEN"));
    EXPECT_FALSE(liste()->isVisible());
}

TEST_F(EditListe, ListeAuDessusPresDuBas) {
    // The edit ends at 360 + 22 = 382 in a window 400 high. The 18 pixels left cannot hold three
    // rows, so the list must go above.
    edit->move(10, 360);
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(liste()->isVisible());
    EXPECT_LE(liste()->geometry().bottom(), edit->geometry().top());
    EXPECT_GE(liste()->geometry().top(), 3);
    EXPECT_GE(liste()->width(), edit->width());
}

} // namespace
