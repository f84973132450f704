#include "platform/CodecRTF.h"
#include "platform/Dessin.h"
#include "platform/DessinRTF.h"
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <gtest/gtest.h>

namespace {

// 10 pixels a character, 20 a line.
class MesureFixe final : public TMesureTexte {
public:
    int LargeurTexte(const QFont&, const QString& texte) const override { return int(texte.size()) * 10; }
    int HauteurTexte(const QFont&) const override { return 20; }
};

class DessinRTF : public ::testing::Test {
protected:
    void SetUp() override { precedente = DefinirMesureTexte(std::make_shared<MesureFixe>()); }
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
        {0, 45, 2},   // two lines of 20 fit, the third does not
        {2, 45, 4},   // the long word cut at the rectangle's width, then the empty paragraph
        {0, 139, 6},
        {0, 140, -1},  // every line fits to the pixel
        {6, 20, -1},
        {9, 50, -1},   // past the end: nothing to draw
        {3, 5, 4},     // lower than a line: one line is drawn all the same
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

}  // namespace
