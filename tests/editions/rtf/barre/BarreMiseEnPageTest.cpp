// The formatting tool bar on a small form: the buttons made and freed by the set, a component of
// the same name kept, the pressed states following the cursor of a rich edit without disturbing
// the form's own handler, the refusal of a plain-text control, the classes by name.
#include "editions/rtf/U_BarreMiseEnPage.h"

#include <gtest/gtest.h>

#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace {

// Builds the set from the named buttons; naming one twice changes nothing.
TListeBouton liste(std::initializer_list<TBoutonToolBar> boutons) {
    TListeBouton l;
    for (TBoutonToolBar b : boutons)
        l.set(b);
    return l;
}

// Null when no object has that name, and also when it belongs to something other than a tool
// button, such as the label in the first test.
QToolButton* bouton(QWidget& forme, const char* nom) {
    return forme.findChild<QToolButton*>(QLatin1String(nom));
}

TEST(BarreMiseEnPage, LaListeCreeEtLibereLesBoutonsDeLaForme) {
    QWidget forme;
    auto* existant = new QLabel(&forme);
    // The label takes the name of the bold button before the bar is given any, so the bar meets a
    // component already in place.
    existant->setObjectName(QStringLiteral("BitBtnGras"));
    auto* barre = new TBarreMiseEnPage(&forme);
    EXPECT_TRUE(barre->ListeBouton().none());

    barre->SetListeBouton(liste({BtGras, BtItalique, BtSouligne}));
    // One object under the name, and the same one as before: the bar neither adds a second nor
    // replaces the form's own.
    EXPECT_EQ(forme.findChildren<QObject*>(QStringLiteral("BitBtnGras")).size(), 1);
    EXPECT_EQ(forme.findChild<QObject*>(QStringLiteral("BitBtnGras")), existant);
    ASSERT_NE(dynamic_cast<TBoutonItalique*>(bouton(forme, "BitBtnItalique")), nullptr);
    ASSERT_NE(dynamic_cast<TBoutonSouligne*>(bouton(forme, "BitBtnSouligne")), nullptr);
    EXPECT_EQ(bouton(forme, "BitBtnSouligne")->toolTip(), QStringLiteral("Souligné"));
    EXPECT_EQ(dynamic_cast<TBoutonMiseEnPage*>(bouton(forme, "BitBtnSouligne"))->BarreMiseEnPage(), barre);

    // Leaving italic out deletes its button at once: the search below finds nothing although no
    // event loop has run.
    barre->SetListeBouton(liste({BtGras, BtSouligne}));
    EXPECT_EQ(forme.findChild<QObject*>(QStringLiteral("BitBtnItalique")), nullptr);
    EXPECT_NE(bouton(forme, "BitBtnSouligne"), nullptr);
    // A button freed by other means leaves the set.
    delete bouton(forme, "BitBtnSouligne");
    // Bold stays in the set while its name belongs to the label; only the deleted underline button
    // has left it.
    EXPECT_EQ(barre->ListeBouton(), liste({BtGras}));
    // A button outside a bar has no bar.
    TBoutonGras seul;
    EXPECT_THROW(seul.BarreMiseEnPage(), EInvalidCast);
}

TEST(BarreMiseEnPage, LesBoutonsSuiventLeCurseurDuTexteRiche) {
    QWidget forme;
    auto* edit = new QTextEdit(&forme);
    auto* barre = new TBarreMiseEnPage(&forme);
    barre->SetListeBouton(TListeBouton().set());
    edit->setPlainText(QStringLiteral("premier\nsecond"));
    {
        // Centres the second paragraph, then extends the cursor to its end to make it bold. This
        // is done through a separate cursor, so the edit's own cursor does not move.
        QTextCursor c(edit->document()->findBlockByNumber(1));
        QTextBlockFormat b;
        b.setAlignment(Qt::AlignHCenter);
        c.mergeBlockFormat(b);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setFontWeight(QFont::Bold);
        c.mergeCharFormat(f);
    }
    int appels = 0;
    // The form's handler is connected before the bar is attached, and counts how often it runs.
    QObject::connect(edit, &QTextEdit::cursorPositionChanged, edit, [&appels] { ++appels; });
    // Attached three times on purpose: the counts below would exceed one for each move if every
    // attachment called the form's handler again.
    for (int i = 0; i < 3; ++i)
        barre->SetRichEditValide(edit);
    const auto placer = [edit](int bloc) {
        QTextCursor c(edit->document()->findBlockByNumber(bloc));
        // One character into the paragraph, because the cursor takes its character format from the
        // character just before it.
        c.movePosition(QTextCursor::Right);
        edit->setTextCursor(c);
    };
    const auto presses = [&forme] {
        QStringList r;
        for (QToolButton* b : forme.findChildren<QToolButton*>())
            if (b->isChecked())
                r << b->objectName();
        // Sorted so that the comparison does not depend on the order in which the buttons were
        // made.
        r.sort();
        return r;
    };
    placer(1);
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(presses(), QStringList({QStringLiteral("BitBtnCentrer"), QStringLiteral("BitBtnGras")}));
    placer(0);
    EXPECT_EQ(appels, 2);
    EXPECT_EQ(presses(), QStringList({QStringLiteral("BitBtnGauche")}));

    // Buttons act on the selection and the paragraph; the form's handler still runs once a change.
    QTextCursor mot = edit->textCursor();
    mot.select(QTextCursor::WordUnderCursor);
    edit->setTextCursor(mot);
    // Reset after the word is selected, as that moves the cursor too.
    appels = 0;
    bouton(forme, "BitBtnItalique")->click();
    EXPECT_TRUE(edit->textCursor().charFormat().fontItalic());
    bouton(forme, "BitBtnDroite")->click();
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Right has replaced left, as only one alignment is pressed at a time, while italic stays
    // beside it.
    EXPECT_EQ(presses(), QStringList({QStringLiteral("BitBtnDroite"), QStringLiteral("BitBtnItalique")}));
    for (int i = 0; i < 3; ++i)
        bouton(forme, "BitBtnGauche")->click();
    placer(1);
    // Counted since the reset: the clicks on italic, right and three times on left have not run
    // the handler, and only the move to the second paragraph has.
    EXPECT_EQ(appels, 1);

    // Detached, the bar no longer follows the edit.
    barre->SetRichEditValide(nullptr);
    placer(0);
    // The cursor is back in the first paragraph, but the buttons still show the state of the
    // second, where the bar last followed it.
    EXPECT_EQ(presses(), QStringList({QStringLiteral("BitBtnCentrer"), QStringLiteral("BitBtnGras")}));
}

TEST(BarreMiseEnPage, SeulUnTexteRicheSAttache) {
    QWidget forme;
    // Declared after the form, so it is destroyed first and takes itself off its parent; the form
    // never deletes an object that lives on the stack.
    TBarreMiseEnPage barre(&forme);
    QPlainTextEdit memo(&forme);
    try {
        barre.SetRichEditValide(&memo);
        FAIL() << "un mémo accepté";
    } catch (const EInvalidCast& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Seules les classes \"TRichEdit\" et \"TDBRichEdit\" sont gérées..."));
    }
    // The refused control is not kept: the bar is still attached to nothing.
    EXPECT_EQ(barre.RichEditValide(), nullptr);
}

TEST(BarreMiseEnPage, LesClassesDeBoutonsSontConnuesParLeurNom) {
    const TRegistreClasses<TBoutonMiseEnPage>& r = ClassesBoutonsMiseEnPage();
    // Fixes the number of registered classes; registering another one means changing this figure.
    EXPECT_EQ(r.Noms().size(), 12);
    const auto centrer = r.Creer(QStringLiteral("TBoutonCentrer"));
    ASSERT_NE(dynamic_cast<TBoutonCentrer*>(centrer.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TBoutonCentrer*>(centrer.get())->Alignement(), Qt::AlignHCenter);
    // The object made by Creer lives until the end of the whole expression, so the pointer is
    // still valid when it is compared.
    EXPECT_NE(dynamic_cast<TBoutonSeparateur*>(r.Creer(QStringLiteral("TBoutonSeparateur")).get()), nullptr);
}

} // namespace
