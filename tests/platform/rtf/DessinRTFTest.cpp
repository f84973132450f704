#include "platform/rendu/DessinRTF.h"
#include "platform/CodecRTF.h"
#include "platform/rendu/Dessin.h"
#include "tests/platform/support/MesureTexteFixe.h"
#include "tests/support/AppareilPeinture.h"
#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DessinRTF : public ::testing::Test {
protected:
    // 10 pixels a character, 20 a line.
    void SetUp() override { precedente = DefinirMesureTexte(std::make_shared<MesureFixe>(10, 20)); }
    void TearDown() override { DefinirMesureTexte(precedente); }
    std::shared_ptr<const TMesureTexte> precedente;
};

bool Blanc(const QImage& image, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// In a rectangle 75 pixels wide, seven lines: "aaa bbb" "ccc ddd" | "eeeeeee" "eeeee" | "" |
// "f" (hidden text takes no room) "h" (after a line break).
void Document(QTextDocument& doc) {
    QTextCursor c(&doc);
    c.insertText(u"aaa bbb ccc ddd"_qs);
    c.insertBlock();
    c.insertText(u"eeeeeeeeeeee"_qs);
    c.insertBlock();
    c.insertBlock();
    c.insertText(u"f"_qs);
    QTextCharFormat masque;
    masque.setProperty(ProprieteTexteMasque, true);
    c.insertText(u" gggggggggggggggggggg"_qs, masque);
    c.insertText(u"\u2028h"_qs, QTextCharFormat());
}

TEST_F(DessinRTF, RenvoieLaLigneSuivante) {
    QTextDocument doc;
    Document(doc);
    struct Cas {
        int premiere, hauteur, suivante;
    } cas[] = {
        {0, 45, 2},                // two lines of 20 fit, the third does not
        {2, 45, 4},                // the long word cut at the rectangle's width, then the empty paragraph
        {0, 139, 6}, {0, 140, -1}, // every line fits to the pixel
        {6, 20, -1}, {9, 50, -1},  // past the end: nothing to draw
        {3, 5, 4},                 // lower than a line: one line is drawn all the same
    };
    for (const Cas& c : cas) {
        QImage image(120, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        EXPECT_EQ(DessinerLignesRTF(p, doc, c.premiere, QRect(10, 10, 75, c.hauteur)), c.suivante)
            << c.premiere << " " << c.hauteur;
    }
}

TEST_F(DessinRTF, DessineDansLeRectangle) {
    QTextDocument doc;
    Document(doc);
    QImage image(120, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        ASSERT_EQ(DessinerLignesRTF(p, doc, 0, QRect(10, 10, 75, 45)), 2);
    }
    EXPECT_FALSE(Blanc(image, QRect(10, 10, 75, 40)));
    // nothing outside the rectangle, and nothing under the two lines drawn
    EXPECT_TRUE(Blanc(image, QRect(0, 0, 120, 10)));
    EXPECT_TRUE(Blanc(image, QRect(0, 0, 10, 200)));
    EXPECT_TRUE(Blanc(image, QRect(85, 0, 35, 200)));
    EXPECT_TRUE(Blanc(image, QRect(0, 50, 120, 150)));

    // a right-aligned line starts where its width leaves it
    QTextDocument droite;
    QTextCursor c(&droite);
    QTextBlockFormat f;
    f.setAlignment(Qt::AlignRight);
    c.setBlockFormat(f);
    c.insertText(u"x"_qs);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        EXPECT_EQ(DessinerLignesRTF(p, droite, 0, QRect(10, 10, 75, 45)), -1);
    }
    EXPECT_TRUE(Blanc(image, QRect(0, 0, 72, 200)));
    EXPECT_FALSE(Blanc(image, QRect(72, 10, 13, 20)));
}

// The texts a drawing sends to the paint engine, each with its place ("x,y text").
class MoteurTextes final : public QPaintEngine {
public:
    MoteurTextes() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& t) override {
        textes << QStringLiteral("%1,%2 %3").arg(p.x()).arg(p.y()).arg(t.text());
    }
    QStringList textes;
};

struct Page {
    QStringList textes;
    int suivante;
};

Page DessinerPage(const QTextDocument& doc, int premiere, const QRect& zone) {
    MoteurTextes moteur;
    test::AppareilPeinture appareil(moteur, QSize(200, 10000));
    QPainter p(&appareil);
    const int suivante = DessinerLignesRTF(p, doc, premiere, zone);
    p.end();
    return {moteur.textes, suivante};
}

// The same page drawn the way a first drawing does: from a copy that was never drawn, laid out
// from its first line.
Page PageNeuve(const QTextDocument& doc, int premiere, const QRect& zone) {
    std::unique_ptr<QTextDocument> copie(doc.clone());
    return DessinerPage(*copie, premiere, zone);
}

// Sixty paragraphs of one to four lines, with space before and after some, a list and a table.
void LongTexte(QTextDocument& doc) {
    ASSERT_TRUE(LireRTF(
        [] {
            QByteArray rtf = "{\\rtf1\\ansi ";
            for (int i = 0; i < 60; ++i) {
                rtf += i % 7 == 3 ? "\\pard\\sb100\\sa60 " : i % 11 == 5 ? "\\pard\\ls1 " : "\\pard ";
                rtf += "p" + QByteArray::number(i) + ' ' + QByteArray(i % 4 * 8, 'x') + ' ' +
                       QByteArray(i % 3 * 3, 'y') + "\\par\n";
            }
            rtf += "\\trowd\\cellx1000\\cellx2000\\pard\\intbl c1\\cell c2\\cell\\row\\pard fin\\par}";
            return rtf;
        }(),
        doc));
}

// Page after page, each page holds the lines a first drawing from the same line gives, and the
// pages together hold the lines of one drawing of the whole text, in order.
TEST_F(DessinRTF, PageParPageCommeUnSeulDessin) {
    QTextDocument doc;
    LongTexte(doc);
    const QRect zone(10, 10, 75, 65);
    const Page tout = DessinerPage(doc, 0, QRect(10, 10, 75, 9000));
    ASSERT_EQ(tout.suivante, -1);
    QStringList suite; // the texts of the pages, without their places
    int premiere = 0, pages = 0;
    do {
        const Page page = DessinerPage(doc, premiere, zone);
        const Page neuve = PageNeuve(doc, premiere, zone);
        EXPECT_EQ(page.textes, neuve.textes) << "ligne " << premiere;
        ASSERT_EQ(page.suivante, neuve.suivante) << "ligne " << premiere;
        ASSERT_TRUE(page.suivante < 0 || page.suivante > premiere);
        for (const QString& t : page.textes)
            suite << t.section(u' ', 1);
        premiere = page.suivante;
        ++pages;
    } while (premiere >= 0);
    EXPECT_GT(pages, 20);
    QStringList attendu;
    for (const QString& t : tout.textes)
        attendu << t.section(u' ', 1);
    EXPECT_EQ(suite, attendu);
}

// A page that goes on from the last one follows the text as it is now: changed, drawn in another
// width, or taken up again after another document's page.
TEST_F(DessinRTF, LaSuiteSuitLeTexteDuMoment) {
    QTextDocument doc, autre;
    LongTexte(doc);
    LongTexte(autre);
    const QRect zone(10, 10, 75, 65);
    const struct {
        const char* cas;
        std::function<void()> entre; // what happens between two pages
        QRect zoneSuivante;
    } cas[] = {
        {"texte ajoute avant", [&] { QTextCursor(&doc).insertText(u"zzzzzzzzzzzzzzzzzzzzzz "_qs); }, zone},
        {"retrait change",
         [&] {
             QTextBlockFormat f;
             f.setLeftMargin(30);
             QTextCursor(&doc).mergeBlockFormat(f);
         },
         zone},
        {"autre largeur", [] {}, QRect(10, 10, 95, 65)},
        {"autre document entre deux",
         [&] {
             DessinerPage(autre, 0, zone);
             DessinerPage(autre, 3, zone);
         },
         zone},
    };
    for (const auto& c : cas) {
        const Page premiere = DessinerPage(doc, 0, zone);
        const Page deuxieme = DessinerPage(doc, premiere.suivante, zone);
        c.entre();
        const Page page = DessinerPage(doc, deuxieme.suivante, c.zoneSuivante);
        const Page neuve = PageNeuve(doc, deuxieme.suivante, c.zoneSuivante);
        EXPECT_EQ(page.textes, neuve.textes) << c.cas;
        EXPECT_EQ(page.suivante, neuve.suivante) << c.cas;
    }
}

} // namespace
