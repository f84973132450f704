// The editor's rulers: the marks of the horizontal ruler dragged with the mouse, the vertical
// ruler following the text's scrolling.
#include "editions/rtf/F_EditeurRTFEtendu.h"
#include "editions/rtf/F_RegleRTF.h"
#include "tests/editions/rtf/editeur/FixtureEditeur.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QTextBlock>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

using namespace test;

namespace {

constexpr double Cm = 96.0 / 2.54;

void Souris(QWidget* w, QEvent::Type type, const QPointF& p) {
    const Qt::MouseButton bouton = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons boutons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), bouton, boutons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The formats of the paragraphs, in centimetres: left indent, first line's own indent, right
// indent, tab stops.
struct Retraits {
    double gauche = 0, premiere = 0, droite = 0;
    QList<double> tabulations;
};

Retraits RetraitsDe(const QTextBlock& b) {
    const QTextBlockFormat f = b.blockFormat();
    Retraits r{f.leftMargin() / Cm, f.textIndent() / Cm, f.rightMargin() / Cm, {}};
    for (const QTextOption::Tab& t : f.tabPositions())
        r.tabulations.append(t.position / Cm);
    return r;
}

void ComparerRetraits(const Retraits& vu, const Retraits& attendu) {
    EXPECT_NEAR(vu.gauche, attendu.gauche, 0.001);
    EXPECT_NEAR(vu.premiere, attendu.premiere, 0.001);
    EXPECT_NEAR(vu.droite, attendu.droite, 0.001);
    ASSERT_EQ(vu.tabulations.size(), attendu.tabulations.size());
    for (int i = 0; i < vu.tabulations.size(); ++i)
        EXPECT_NEAR(vu.tabulations[i], attendu.tabulations[i], 0.001);
}

// Two paragraphs, both selected: left indent 1 cm, first line 1 cm further, a tab stop at 5 cm.
class RegleTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.SetModeUtilisation(tmuSansFichier);
        e = f.RichText();
        QTextCursor c(e->document());
        QTextBlockFormat b;
        b.setLeftMargin(Cm);
        b.setTextIndent(Cm);
        b.setTabPositions({QTextOption::Tab(5 * Cm, QTextOption::LeftTab)});
        c.setBlockFormat(b);
        c.insertText(QStringLiteral("un"));
        c.insertBlock(b);
        c.insertText(QStringLiteral("deux"));
        f.show();
        SelectionnerTout();
        regle = f.findChild<TRegleRTF*>(QStringLiteral("Regle"));
        ASSERT_TRUE(regle);
        // the text wraps as it prints: A4 less two margins of 1420 twips
        largeur = regle->LargeurTexte() / Cm;
        ASSERT_NEAR(largeur, 21 - 2 * 1420 / 1440.0 * 2.54, 0.05);
    }
    // Both paragraphs selected, from within the first.
    void SelectionnerTout() {
        QTextCursor c(e->document());
        c.setPosition(1);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    }
    void TearDown() override {
        f.SetTexteRTF(f.TexteOrigine);
        f.close();
    }
    // Presses at De centimetres from the text's left edge, on the ruler's top or foot, moves to A
    // (Dehors: far below the ruler) and releases there; without a move when De == A.
    void Glisser(double De, bool Haut, double A, bool Dehors = false) {
        const double y = Haut ? 2 : regle->height() - 2;
        Souris(regle, QEvent::MouseButtonPress, QPointF(regle->XTexte(De * Cm), y));
        const QPointF fin(regle->XTexte(A * Cm), Dehors ? regle->height() + 30 : y);
        if (De != A || Dehors)
            Souris(regle, QEvent::MouseMove, fin);
        Souris(regle, QEvent::MouseButtonRelease, fin);
    }

    TInterceptionMessages messages;
    TFormEditeurRTFEtendu f;
    QTextEdit* e = nullptr;
    TRegleRTF* regle = nullptr;
    double largeur = 0;
};

TEST_F(RegleTest, MarquesGlisseesSurLesParagraphesSelectionnes) {
    const struct {
        const char* cas;
        double de;
        bool haut;
        double a;
        bool dehors;
        Retraits attendu; // a left indent of -1: the text's width less a centimetre
    } cas[] = {
        {"first line", 2, true, 3, false, {1, 2, 0, {5}}},
        {"left indent: the first line keeps its place", 1, false, 2, false, {2, 0, 0, {5}}},
        // at the text's width less a centimetre, the first line still at 2 cm
        {"left indent kept a centimetre from the right one", 1, false, 40, false, {-1, 0, 0, {5}}},
        {"right indent", -1, false, -3, false, {1, 1, 2, {5}}},
        {"tab stop, snapped to a quarter", 5, false, 6.3, false, {1, 1, 0, {6.25}}},
        {"tab stop dragged off", 5, false, 5, true, {1, 1, 0, {}}},
        {"click: a new tab stop", 8, false, 8, false, {1, 1, 0, {5, 8}}},
        {"click on the top: nothing", 8, true, 8, false, {1, 1, 0, {5}}},
    };
    const QString depart = f.TexteRTF();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // negative distances count from the text's right edge
        auto position = [&](double d) { return d < 0 ? largeur + d + 1 : d; };
        Retraits attendu = c.attendu;
        if (attendu.gauche < 0) {
            attendu.gauche = largeur - 1;
            attendu.premiere = 2 - attendu.gauche;
        }
        SelectionnerTout();
        Glisser(position(c.de), c.haut, position(c.a), c.dehors);
        for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
            ComparerRetraits(RetraitsDe(b), attendu);
        // one step of undo puts the paragraphs back
        if (f.TexteRTF() != depart) {
            e->undo();
            EXPECT_EQ(f.TexteRTF(), depart);
        }
    }
}

TEST_F(RegleTest, TexteEnLectureSeuleInchange) {
    e->setReadOnly(true);
    const QString depart = f.TexteRTF();
    Glisser(1, false, 3);
    Glisser(8, false, 8);
    EXPECT_EQ(f.TexteRTF(), depart);
}

TEST(RegleVerticale, SuitLeDefilementDuTexte) {
    TInterceptionMessages messages;
    TFormEditeurRTFEtendu f;
    f.SetModeUtilisation(tmuSansFichier);
    QStringList lignes;
    for (int i = 0; i < 300; ++i)
        lignes.append(QStringLiteral("ligne %1").arg(i));
    f.RichText()->setPlainText(lignes.join(u'\n'));
    f.show();
    auto* regle = f.findChild<TRegleVerticaleRTF*>(QStringLiteral("RegleVerticale"));
    ASSERT_TRUE(regle);
    const double haut = regle->YTexte(0);
    // the text's top stands level with the text's first line
    const double premiere = f.RichText()->cursorRect(QTextCursor(f.RichText()->document())).top();
    EXPECT_NEAR(haut,
                f.RichText()->viewport()->mapTo(&f, QPoint(0, int(premiere))).y() -
                    regle->mapTo(&f, QPoint(0, 0)).y(),
                1.5);
    QScrollBar* barre = f.RichText()->verticalScrollBar();
    ASSERT_GT(barre->maximum(), barre->value() + 100);
    barre->setValue(barre->value() + 100);
    EXPECT_DOUBLE_EQ(regle->YTexte(0), haut - 100);
    EXPECT_FALSE(regle->grab().isNull());
    f.SetTexteRTF(f.TexteOrigine);
    f.close();
}

} // namespace
