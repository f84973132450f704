/*
 * Sends synthetic key presses to widgets of a form that has a TGestionClavier attached, and checks
 * what they do to a data set, a tree and the focus. The fixture links the helper to a data set of
 * five records and a tree of five nodes, both positioned in the middle so that a move can go
 * either way. Results are read from the record number, the current node and the list of keys that
 * reached the form's own handler. A new fixture is built for each test, so a closed data set or a
 * changed option does not carry over.
 */
#include "foundation/fenetres/GestionClavier.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A form with its own key handler, to check that it still runs.
class FicheClavier : public QWidget {
public:
    // Keys in order of arrival. A key swallowed before the form sees it leaves no entry, which is
    // how the tests tell a swallowed key from one passed on.
    QList<int> touchesRecues;

protected:
    void keyPressEvent(QKeyEvent* e) override { touchesRecues.append(e->key()); }
};

void Touche(QWidget* w, int touche, Qt::KeyboardModifiers mod = Qt::NoModifier) {
    // Text widgets insert the text of the event, not its key code, so Return has to carry one; the
    // function keys have none.
    const QString texte = touche == Qt::Key_Return ? QStringLiteral("\r") : QString();
    QKeyEvent e(QEvent::KeyPress, touche, mod, texte);
    // Delivery is synchronous: the handlers have finished when this returns, so the event can live
    // on the stack and the caller can check the effects at once.
    QApplication::sendEvent(w, &e);
}

class Clavier : public ::testing::Test {
protected:
    void SetUp() override {
        ds.CreerChamp(QStringLiteral("N"), ftInteger);
        ds.Open();
        for (int i = 1; i <= 5; ++i)
            ds.AppendRecord({i});
        // Record 3 of 5 leaves room for single steps and for jumps in both directions.
        ds.SetRecNo(3);
        // a (a1, a2 (a21)), b: depth-first a a1 a2 a21 b, a2 collapsed
        auto* a = new QTreeWidgetItem(arbre, {QStringLiteral("a")});
        new QTreeWidgetItem(a, {QStringLiteral("a1")});
        auto* a2 = new QTreeWidgetItem(a, {QStringLiteral("a2")});
        new QTreeWidgetItem(a2, {QStringLiteral("a21")});
        new QTreeWidgetItem(arbre, {QStringLiteral("b")});
        arbre->setCurrentItem(a2);
        gestion.DataSource = &ds;
        gestion.TreeView = arbre;
        edit->setFocus();
        fiche.show();
    }
    QString Noeud() const { return arbre->currentItem()->text(0); }

    TMemDataSet ds;
    FicheClavier fiche;
    // Created before the tree, so the default tab order leads from this field to the tree; the
    // Return test counts on it.
    QLineEdit* edit = new QLineEdit(&fiche);
    QTreeWidget* arbre = new QTreeWidget(&fiche);
    // Declared last and so destroyed first, while the form and the data set it points to still
    // exist.
    TGestionClavier gestion{&fiche};
};

TEST_F(Clavier, F7F8DeplacentLeDataSetEtLArbre) {
    // The rows build on each other: each starts where the one before stopped. From record 3, F8
    // gives 4, F7 goes back to 3, Shift+F8 jumps to 5 and a further F8 stays there; Shift+F7 and
    // F7 do the same at record 1.
    const struct {
        int touche;
        Qt::KeyboardModifiers mod;
        int recNo;
        const char16_t* noeud;
    } cas[] = {
        {Qt::Key_F8, Qt::NoModifier, 4, u"a21"},  {Qt::Key_F7, Qt::NoModifier, 3, u"a2"},
        {Qt::Key_F8, Qt::ShiftModifier, 5, u"b"}, {Qt::Key_F8, Qt::NoModifier, 5, u"b"},
        {Qt::Key_F7, Qt::ShiftModifier, 1, u"a"}, {Qt::Key_F7, Qt::NoModifier, 1, u"a"},
    };
    for (const auto& c : cas) {
        Touche(edit, c.touche, c.mod);
        EXPECT_EQ(ds.RecNo(), c.recNo);
        EXPECT_EQ(Noeud(), QString::fromUtf16(c.noeud));
    }
    // The form's own handler saw every key, once.
    EXPECT_EQ(fiche.touchesRecues.size(), std::size(cas));
}

TEST_F(Clavier, EvenementsAvantEtApresDansLOrdre) {
    QStringList journal;
    gestion.SurAvantDeplacementEnreg = [&](QObject* s, TTypeDeplacement t) {
        EXPECT_EQ(s, &gestion);
        // The record number is read inside the callback, so the text proves on which side of the
        // move the callback ran.
        journal << QStringLiteral("avant %1 rec %2").arg(int(t)).arg(ds.RecNo());
    };
    gestion.SurApresDeplacementEnreg = [&](QObject*, TTypeDeplacement t) {
        journal << QStringLiteral("après %1 rec %2").arg(int(t)).arg(ds.RecNo());
    };
    Touche(edit, Qt::Key_F8, Qt::ShiftModifier);
    Touche(edit, Qt::Key_F7);
    // Shift+F8 is announced as 3 while still on record 3 and confirmed on 5; F7 is announced as 1
    // on record 5 and confirmed on 4.
    EXPECT_EQ(journal, QStringList({QStringLiteral("avant 3 rec 3"), QStringLiteral("après 3 rec 5"),
                                    QStringLiteral("avant 1 rec 5"), QStringLiteral("après 1 rec 4")}));
}

TEST_F(Clavier, DataSetFermeIgnoreF7F8) {
    int evenements = 0;
    gestion.SurAvantDeplacementEnreg = [&](QObject*, TTypeDeplacement) { ++evenements; };
    ds.Close();
    Touche(edit, Qt::Key_F8);
    EXPECT_EQ(evenements, 0);
    EXPECT_EQ(Noeud(), QStringLiteral("a21")); // the tree still moves
}

TEST_F(Clavier, EntreeCommeTabSaufMemoEtBouton) {
    auto* suivant = new QLineEdit(&fiche);
    auto* memo = new QPlainTextEdit(&fiche);
    auto* bouton = new QPushButton(&fiche);
    // An auto-default button turns Return into a click, and that click must win over the move to
    // the next field.
    bouton->setAutoDefault(true);
    int clics = 0;
    QObject::connect(bouton, &QPushButton::clicked, [&] { ++clics; });
    // The form is already visible, and children added to a visible parent stay hidden until shown;
    // a hidden widget could not take the focus.
    for (QWidget* w :
         {static_cast<QWidget*>(suivant), static_cast<QWidget*>(memo), static_cast<QWidget*>(bouton)})
        w->show();
    gestion.Entree = true;

    Touche(edit, Qt::Key_Return); // edit: moves on, swallowed
    // Asking the form instead of the application keeps the check independent of whether the window
    // system has activated the window.
    EXPECT_EQ(fiche.focusWidget(), arbre);
    EXPECT_TRUE(fiche.touchesRecues.isEmpty());

    memo->setFocus();
    Touche(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
    EXPECT_EQ(fiche.focusWidget(), memo);

    bouton->setFocus();
    Touche(bouton, Qt::Key_Return);
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(fiche.focusWidget(), bouton);

    // With the option off, Return must leave the focus where it is.
    gestion.Entree = false;
    suivant->setFocus();
    Touche(suivant, Qt::Key_Return);
    EXPECT_EQ(fiche.focusWidget(), suivant);
}

} // namespace
