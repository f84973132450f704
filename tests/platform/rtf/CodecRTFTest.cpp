#include "platform/CodecRTF.h"
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>
#include <functional>
#include <gtest/gtest.h>

namespace {

QTextCharFormat FormatA(const QTextDocument& doc, int position) {
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(position + 1);
    return c.charFormat();
}

}  // namespace

// Each case builds a document, writes it, reads it back and checks what must survive.
TEST(CodecRTF, AllerRetour) {
    struct Cas {
        const char* nom;
        std::function<void(QTextCursor&)> construire;
        std::function<void(const QTextDocument&)> verifier;
    };
    const auto format = [](auto regler) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{u"Liberation Serif"_qs});
        f.setFontPointSize(10);
        regler(f);
        return f;
    };
    const Cas cas[] = {
        {"formats",
         [&](QTextCursor& c) {
             c.insertText(u"gras"_qs, format([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }));
             c.insertText(u"ital"_qs, format([](QTextCharFormat& f) { f.setFontItalic(true); }));
             c.insertText(u"soul"_qs, format([](QTextCharFormat& f) { f.setFontUnderline(true); }));
             c.insertText(u"barr"_qs, format([](QTextCharFormat& f) { f.setFontStrikeOut(true); }));
             QTextCharFormat arial = format([](QTextCharFormat& f) { f.setFontPointSize(14.5); });
             arial.setFontFamilies(QStringList{u"Liberation Sans"_qs});
             c.insertText(u"face"_qs, arial);
         },
         [](const QTextDocument& d) {
             EXPECT_EQ(d.toPlainText(), u"grasitalsoulbarrface"_qs);
             EXPECT_EQ(FormatA(d, 0).fontWeight(), QFont::Bold);
             EXPECT_FALSE(FormatA(d, 0).fontItalic());
             EXPECT_TRUE(FormatA(d, 4).fontItalic());
             EXPECT_NE(FormatA(d, 4).fontWeight(), QFont::Bold);
             EXPECT_TRUE(FormatA(d, 8).fontUnderline());
             EXPECT_TRUE(FormatA(d, 12).fontStrikeOut());
             EXPECT_FALSE(FormatA(d, 8).fontStrikeOut());
             EXPECT_EQ(FormatA(d, 0).fontFamilies().toStringList(), QStringList{u"Liberation Serif"_qs});
             EXPECT_EQ(FormatA(d, 0).fontPointSize(), 10);
             EXPECT_EQ(FormatA(d, 16).fontFamilies().toStringList(), QStringList{u"Liberation Sans"_qs});
             EXPECT_EQ(FormatA(d, 16).fontPointSize(), 14.5);
         }},
        {"couleurs",
         [&](QTextCursor& c) {
             c.insertText(u"rouge"_qs, format([](QTextCharFormat& f) { f.setForeground(QColor(200, 0, 0)); }));
             c.insertText(u"noir"_qs, format([](QTextCharFormat&) {}));
             c.insertText(u"surligne"_qs, format([](QTextCharFormat& f) {
                              f.setForeground(QColor(0, 0, 255));
                              f.setBackground(QColor(255, 255, 0));
                          }));
         },
         [](const QTextDocument& d) {
             EXPECT_EQ(FormatA(d, 0).foreground().color(), QColor(200, 0, 0));
             EXPECT_EQ(FormatA(d, 5).foreground().style(), Qt::NoBrush);
             EXPECT_EQ(FormatA(d, 9).foreground().color(), QColor(0, 0, 255));
             EXPECT_EQ(FormatA(d, 9).background().color(), QColor(255, 255, 0));
         }},
        {"accents, euro, hors Windows-1252 et caracteres speciaux",
         [&](QTextCursor& c) {
             c.insertText(u"Été à 10 € {x} \\ œ\tα 😀"_qs);
             QTextBlockFormat centre;
             centre.setAlignment(Qt::AlignHCenter);
             c.insertBlock(centre);
             c.insertText(u"deuxième"_qs);
             QTextBlockFormat droite;
             droite.setAlignment(Qt::AlignRight);
             c.insertBlock(droite);
         },
         [](const QTextDocument& d) {
             EXPECT_EQ(d.toPlainText(), u"Été à 10 € {x} \\ œ\tα 😀\ndeuxième\n"_qs);
             ASSERT_EQ(d.blockCount(), 3);
             EXPECT_EQ(d.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
             EXPECT_EQ(d.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
             EXPECT_EQ(d.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QTextDocument source;
        QTextCursor curseur(&source);
        c.construire(curseur);
        const QByteArray rtf = EcrireRTF(source);
        for (const char octet : rtf)
            ASSERT_LT(static_cast<unsigned char>(octet), 0x80) << rtf.toStdString();
        QTextDocument relu;
        ASSERT_TRUE(LireRTF(rtf, relu)) << rtf.toStdString();
        c.verifier(relu);
        EXPECT_EQ(EcrireRTF(relu), rtf);
    }
}

// Texts as other programs write them: the reader keeps their text and skips what it does not know.
TEST(CodecRTF, TexteDeSourcesExternes) {
    struct Cas {
        const char* rtf;
        const char16_t* texte;
    } cas[] = {
        {"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs20 "
         "Caf\\'e9 \\'80\\par fin}",
         u"Café €\nfin"},
        // \uN with its stand-ins, \ucN changing their count, negative N
        {"{\\rtf1\\ansi \\u945?\\uc2\\u8364\\'80\\'80 \\uc0\\u-10179\\u-8704 .}", u"α€ 😀."},
        // unknown words, \* destinations, ignored destinations and fields' results
        {"{\\rtf1\\ansi\\inconnu42 a{\\*\\generator Moteur 1.0;}b{\\*\\nouveau {x}y}c"
         "{\\info{\\title T}}d{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}e}",
         u"abcd3e"},
        // symbols and special words
        {"{\\rtf1 a\\~b\\tab c\\line d\\emdash\\{\\}\\\\\\-e}", u"a b\tc\nd—{}\\e"},
        {"{\\rtf1 a\\sect b}", u"a\nb"},
        // a final #0, and anything after the document's end
        {"{\\rtf1 texte}\0", u"texte"},
        {"{\\rtf1 texte}{\\b suite}", u"texte"},
    };
    for (const auto& c : cas) {
        const QByteArray rtf(c.rtf, qstrlen(c.rtf) + (QByteArray(c.rtf).endsWith('}') ? 1 : 0));
        EXPECT_EQ(TexteDeRTF(rtf), QString::fromUtf16(c.texte)) << c.rtf;
    }
    EXPECT_EQ(TexteDeRTF("pas du RTF \xe9"), u"pas du RTF é"_qs);
    QTextDocument doc;
    doc.setPlainText(u"ancien"_qs);
    EXPECT_FALSE(LireRTF("texte", doc));
    EXPECT_TRUE(doc.isEmpty());
}

TEST(CodecRTF, FormatsDUnTexteExterne) {
    QTextDocument doc;
    ASSERT_TRUE(LireRTF("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1\\froman Times New Roman;}}"
                        "{\\colortbl;\\red255\\green0\\blue0;}\\fs20 a{\\b\\cf1 b}c\\b d\\b0 e\\plain f}",
                        doc));
    EXPECT_EQ(doc.toPlainText(), u"abcdef"_qs);
    EXPECT_EQ(FormatA(doc, 0).fontFamilies().toStringList(), QStringList{u"Times New Roman"_qs});
    EXPECT_EQ(FormatA(doc, 0).fontPointSize(), 10);
    EXPECT_EQ(FormatA(doc, 1).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatA(doc, 1).foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(FormatA(doc, 2).fontWeight(), QFont::Bold);  // the group's end restores the format
    EXPECT_EQ(FormatA(doc, 2).foreground().style(), Qt::NoBrush);
    EXPECT_EQ(FormatA(doc, 3).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatA(doc, 4).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatA(doc, 5).fontPointSize(), 12);  // \plain
}

// Malformed input: the reader stops cleanly and keeps what it could read.
TEST(CodecRTF, EntreesMalformees) {
    const QByteArray profond = "{\\rtf1 a" + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "b}";
    struct Cas {
        QByteArray rtf;
        const char16_t* texte;
    } cas[] = {
        {"{\\rtf1 sans fin", u"sans fin"},
        {"{\\rtf1 a}}}}", u"a"},
        {"{\\rtf1 a\\", u"a"},
        {"{\\rtf1 a\\'", u"a"},
        {"{\\rtf1 a\\'4", u"a\x04"},
        {"{\\rtf1 a\\u", u"a"},
        {"{\\rtf1 a\\u0?b\\u-70000?c}", u"abc"},
        {"{\\rtf1 a\\fs99999999999999999999999 b\\f-99999999999999 c\\cf77 d\\uc99999 \\u65 e}", u"abcdA"},
        {"{\\rtf1{\\fonttbl{\\f0 " + QByteArray(100000, 'N') + ";}}x}", u"x"},
        {profond, u"ab"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TexteDeRTF(c.rtf), QString::fromUtf16(c.texte)) << c.rtf.left(80).toStdString();
    }
}
