/*
 * Checks the small information window: its size, its position, the ways it closes, and its copy
 * and preview buttons. The windows delete themselves some time after closing, so the tests hold
 * them in QPointers and call Liberer to run the pending deletions before they check that the
 * pointer is null. Window events are sent directly to the widgets, so no real focus change or key
 * press is needed. The preview is observed through a replaceable print hook, which the test puts
 * back afterwards.
 */
#include "foundation/fenetres/F_HintFenetre.h"
#include "foundation/noyau/U_ImpressionTexte.h"
#include "foundation/theme/mdBUTTONS.h"
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// Runs the deferred deletions of closed windows.
void Liberer() {
    // The tests run no event loop, so a posted deletion would stay pending; asking for this event
    // type explicitly delivers it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(HintFenetre, TailleSelonLeTexte) {
    const QStringList trente(30, QStringLiteral("ligne"));
    // Each row pushes one dimension to a limit: a short word still gets a width of 80, thirty
    // lines stop at a height of 170, and 400 wide letters stop at a width of 550.
    const struct {
        QString texte;
        int largeur; // -1: not checked
        int hauteur;
    } cas[] = {
        {QStringLiteral("Mot"), 80, -1},
        {trente.join(u'\n'), -1, 170},
        {QString(400, u'W'), 550, -1},
    };
    for (const auto& c : cas) {
        QPointer<TFormHintFenetre> f = new TFormHintFenetre(nullptr, c.texte, false, {}, {}, {});
        if (c.largeur >= 0) {
            EXPECT_EQ(f->width(), c.largeur);
        }
        if (c.hauteur >= 0) {
            EXPECT_EQ(f->height(), c.hauteur);
        }
        // The text area leaves 16 pixels of the width and 36 of the height to the rest of the
        // window; the same 36 is added to the text height in the last check.
        EXPECT_EQ(f->MemoHint->width(), f->width() - 16);
        EXPECT_EQ(f->MemoHint->height(), f->height() - 36);
        f->close();
        // Does not wait for the deferred deletion. If the window were already gone, the QPointer
        // would give null and the delete would do nothing.
        delete f.data();
    }
    const QFontMetrics fm(QFont(QStringLiteral("Segoe UI")));
    // Two lines fit below the height limit, so the height is exactly two font lines plus 36.
    EXPECT_EQ(TFormHintFenetre::TailleTexte(QStringLiteral("a\nb"), fm).height(), 2 * fm.height() + 36);
}

TEST(HintFenetre, PlaceeEtRameneeDansLeBureau) {
    QWidget hote;
    hote.setGeometry(100, 100, 300, 200);
    auto* controle = new QWidget(&hote);
    controle->setGeometry(20, 30, 100, 20);
    hote.show();
    const QPoint origine = controle->mapToGlobal(QPoint(0, 0));

    // Left -1 centres on the control, Top is taken as given: a swap would show.
    QPointer<TFormHintFenetre> f = AfficherFenetreInformation(controle, -1, 150, QStringLiteral("Mot"));
    // The window is 80 wide and the control 100, so centring puts it 10 pixels to the right of the
    // control's left edge.
    EXPECT_EQ(f->x(), origine.x() - (80 - 100) / 2);
    EXPECT_EQ(f->y(), 150);
    EXPECT_TRUE(f->isVisible());
    f->close();

    // Default position: the middle of the control.
    f = AfficherFenetreInformation(controle, QStringLiteral("Mot"), QStringLiteral("Information"));
    // The control measures 100 x 20, so its middle is at (50, 10), and the window's top left
    // corner goes there.
    EXPECT_EQ(f->pos(), origine + QPoint(50, 10));
    EXPECT_EQ(f->QRTexteNote.Titre, QStringLiteral("Information"));
    f->close();

    const QRect bureau = QGuiApplication::primaryScreen()->virtualGeometry();
    // Asked for 5 pixels from the bottom right corner, the window would stick out, so it is moved
    // back until its edges meet those of the desktop.
    f = AfficherFenetreInformation(nullptr, bureau.right() - 5, bureau.bottom() - 5, QStringLiteral("Mot"));
    // Compares x + width on both sides because QRect::right() is one less than that sum.
    EXPECT_EQ(f->x() + f->width(), bureau.x() + bureau.width());
    EXPECT_EQ(f->y() + f->height(), bureau.y() + bureau.height());
    f->close();
    Liberer();
}

TEST(HintFenetre, FermeeParDesactivationToucheEtIcone) {
    QPointer<TFormHintFenetre> f = AfficherFenetreInformation(nullptr, QStringLiteral("Texte"));
    QEvent desactivation(QEvent::WindowDeactivate);
    QApplication::sendEvent(f, &desactivation);
    Liberer();
    EXPECT_TRUE(f.isNull());

    // A key must close the window whether the window itself or the text area inside it receives
    // it.
    for (bool surMemo : {false, true}) {
        f = AfficherFenetreInformation(nullptr, QStringLiteral("Texte"));
        QKeyEvent touche(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(surMemo ? static_cast<QWidget*>(f->MemoHint) : f.data(), &touche);
        Liberer();
        EXPECT_TRUE(f.isNull());
    }
}

TEST(HintFenetre, CopieEtApercuParLeCrochet) {
    QPointer<TFormHintFenetre> f =
        AfficherFenetreInformation(nullptr, -2, -2, QStringLiteral("l1\nl2"), QStringLiteral("Titre"),
                                   QStringLiteral("C1"), QStringLiteral("C2"));
    f->XPBitBtnCopier->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("l1\nl2"));

    TTexteAImprimer recu;
    bool visiblePendantApercu = true;
    // The hook captures local variables by reference, so the previous one has to be put back
    // before this test ends.
    const TImprimeurTexte precedent = DefinirImprimeurTexte([&](const TTexteAImprimer& t) {
        recu = t;
        visiblePendantApercu = f->isVisible();
        // Losing the focus while the preview runs must not close the window early.
        QEvent desactivation(QEvent::WindowDeactivate);
        QApplication::sendEvent(f, &desactivation);
    });
    f->XPBitBtnApercu->click();
    DefinirImprimeurTexte(precedent);
    // The window was already hidden when the hook ran, so it did not cover the preview.
    EXPECT_FALSE(visiblePendantApercu);
    EXPECT_EQ(recu.Titre, QStringLiteral("Titre"));
    EXPECT_EQ(recu.Encadre1, QStringLiteral("C1"));
    EXPECT_EQ(recu.Encadre2, QStringLiteral("C2"));
    // The text reaches the printer split into lines, not as one string.
    EXPECT_EQ(recu.Donnees, QStringList({QStringLiteral("l1"), QStringLiteral("l2")}));
    Liberer();
    EXPECT_TRUE(f.isNull());

    // An own preview replaces the hook, and the window closes even when it fails.
    int appels = 0;
    f = new TFormHintFenetre(nullptr, QStringLiteral("x"), true, {}, {}, {}, [&] {
        ++appels;
        throw std::runtime_error("échec");
    });
    // Called directly instead of through click(), so the exception reaches EXPECT_THROW without
    // passing through Qt's signal delivery, which does not support that.
    EXPECT_THROW(f->XPBitBtnApercuClick(), std::runtime_error);
    EXPECT_EQ(appels, 1);
    // The window was never shown here, yet the failed preview must still lead to its deletion.
    Liberer();
    EXPECT_TRUE(f.isNull());
}

} // namespace
