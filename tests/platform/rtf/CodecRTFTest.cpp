/*
 * Checks the RTF reader and writer through Qt text documents. One group of tests builds a document
 * with a cursor, writes it with EcrireRTF, reads it back with LireRTF and inspects the result.
 * Another starts from hand-written RTF and checks the text, the formats and, in part, a second
 * pass through the writer. The last tests cover long tables and lists, runs of paragraphs read in
 * one go, and malformed input. Small helpers find the format, table, cell text or image at a given
 * place, and Blocs flattens a document so that two can be compared.
 */
#include "platform/CodecRTF.h"
#include <QtCore/QBuffer>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// Takes the position of a character from 0. A cursor reports the format of the character before
// it, so it is placed one further on. Paragraph marks count as one position each.
QTextCharFormat FormatA(const QTextDocument& doc, int position) {
    // A cursor can only be made on a non-const document. The cast changes nothing here, as the
    // cursor is used for reading alone.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(position + 1);
    return c.charFormat();
}

// The format of the first character of the first occurrence of texte.
QTextCharFormat FormatDe(const QTextDocument& doc, const QString& texte) {
    const QTextCursor c = doc.find(texte);
    // EXPECT is used because ASSERT needs a function that returns void. When the text is not
    // found, the failure is recorded and the format returned has no meaning.
    EXPECT_FALSE(c.isNull()) << texte.toStdString();
    QTextCursor d(const_cast<QTextDocument*>(&doc));
    d.setPosition(c.selectionStart() + 1);
    return d.charFormat();
}

// Looks at the direct children of the root frame, so a table nested in a cell is not found. The
// iterator also passes over plain blocks, where currentFrame() is null.
QTextTable* PremiereTable(const QTextDocument& doc) {
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame()))
            return t;
    return nullptr;
}

QString TexteCellule(const QTextTableCell& c) {
    // The selection goes from the first to the last position of the cell. Paragraphs inside it are
    // separated by U+2029 in the result, not by a line feed.
    QTextCursor s = c.firstCursorPosition();
    s.setPosition(c.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return s.selectedText();
}

// Returns the first picture in the document, or a null image. The text holds just the picture's
// name; its pixels are a resource of the document under that name.
QImage ImageDuDocument(const QTextDocument& doc) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return doc
                    .resource(QTextDocument::ImageResource,
                              QUrl(it.fragment().charFormat().toImageFormat().name()))
                    .value<QImage>();
    return {};
}

} // namespace

// Each case builds a document, writes it, reads it back and checks what must survive.
TEST(CodecRTF, AllerRetour) {
    struct Cas {
        const char* nom;
        std::function<void(QTextCursor&)> construire;
        std::function<void(const QTextDocument&)> verifier;
    };
    // Gives each piece of text the same font and size, then lets the case change one thing, so
    // that a format that leaks into its neighbour shows up.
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
             // Half a point is the finest step of RTF font sizes, where 14.5 is written as 29.
             QTextCharFormat arial = format([](QTextCharFormat& f) { f.setFontPointSize(14.5); });
             arial.setFontFamilies(QStringList{u"Liberation Sans"_qs});
             c.insertText(u"face"_qs, arial);
         },
         [](const QTextDocument& d) {
             EXPECT_EQ(d.toPlainText(), u"grasitalsoulbarrface"_qs);
             // The words have four letters each, so they start at 0, 4, 8, 12 and 16.
             EXPECT_EQ(FormatA(d, 0).fontWeight(), QFont::Bold);
             EXPECT_FALSE(FormatA(d, 0).fontItalic());
             EXPECT_TRUE(FormatA(d, 4).fontItalic());
             // Bold must stop where the italic word begins; this checks the end of a format as
             // much as its start.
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
             c.insertText(u"rouge"_qs,
                          format([](QTextCharFormat& f) { f.setForeground(QColor(200, 0, 0)); }));
             c.insertText(u"noir"_qs, format([](QTextCharFormat&) {}));
             c.insertText(u"surligne"_qs, format([](QTextCharFormat& f) {
                              f.setForeground(QColor(0, 0, 255));
                              f.setBackground(QColor(255, 255, 0));
                          }));
         },
         [](const QTextDocument& d) {
             EXPECT_EQ(FormatA(d, 0).foreground().color(), QColor(200, 0, 0));
             // A text given no colour must come back without one: an explicit black would not be
             // the same format. The words start at 0, 5 and 9.
             EXPECT_EQ(FormatA(d, 5).foreground().style(), Qt::NoBrush);
             EXPECT_EQ(FormatA(d, 9).foreground().color(), QColor(0, 0, 255));
             EXPECT_EQ(FormatA(d, 9).background().color(), QColor(255, 255, 0));
         }},
        {"accents, euro, hors Windows-1252 et caracteres speciaux",
         [&](QTextCursor& c) {
             // The euro sign and the œ are in Windows-1252; the alpha and the emoji are not, and
             // the emoji takes two UTF-16 units. Braces and backslashes are RTF syntax and must be
             // escaped by the writer.
             c.insertText(u"Été à 10 € {x} \\ œ\tα 😀"_qs);
             QTextBlockFormat centre;
             centre.setAlignment(Qt::AlignHCenter);
             c.insertBlock(centre);
             c.insertText(u"deuxième"_qs);
             QTextBlockFormat droite;
             droite.setAlignment(Qt::AlignRight);
             // This last paragraph has no text, so its alignment can only survive if empty
             // paragraphs are written with their format.
             c.insertBlock(droite);
         },
         [](const QTextDocument& d) {
             EXPECT_EQ(d.toPlainText(), u"Été à 10 € {x} \\ œ\tα 😀\ndeuxième\n"_qs);
             ASSERT_EQ(d.blockCount(), 3);
             // The mask removes the vertical flags that an alignment may carry as well.
             EXPECT_EQ(d.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                       Qt::AlignLeft);
             EXPECT_EQ(d.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                       Qt::AlignHCenter);
             EXPECT_EQ(d.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                       Qt::AlignRight);
         }},
        {"retraits, espacements, tabulations, saut de page, puces et numeros",
         [&](QTextCursor& c) {
             QTextBlockFormat b;
             // RTF counts in twentieths of a point: 36 is written as 720. The values chosen are
             // whole numbers there, so they can be compared exactly.
             b.setLeftMargin(36);
             b.setRightMargin(18);
             // A negative first-line indent makes a hanging paragraph, so the sign has to survive.
             b.setTextIndent(-9);
             b.setTopMargin(6);
             b.setBottomMargin(3);
             b.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
             b.setTabPositions({QTextOption::Tab(72, QTextOption::LeftTab),
                                QTextOption::Tab(144, QTextOption::RightTab),
                                QTextOption::Tab(216, QTextOption::CenterTab)});
             c.setBlockFormat(b);
             c.insertText(u"retrait\tdroite\tcentre"_qs);
             QTextBlockFormat saut;
             saut.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
             // The first block has a proportional line height and this one a fixed height. RTF
             // uses the same control word for both, so reading them back shows that the two are
             // told apart.
             saut.setLineHeight(14, QTextBlockFormat::FixedHeight);
             c.insertBlock(saut);
             c.insertText(u"nouvelle page"_qs);
             // The empty format matters: without it the new block would copy the page break and
             // the line height of the one before.
             c.insertBlock(QTextBlockFormat());
             QTextListFormat puces;
             puces.setStyle(QTextListFormat::ListDisc);
             c.createList(puces);
             c.insertText(u"puce 1"_qs);
             // Without a format, the new block copies the previous one and stays in its list.
             c.insertBlock();
             c.insertText(u"puce 2"_qs);
             // A block given a fresh format belongs to no list, which ends the bullets before the
             // numbers start.
             c.insertBlock(QTextBlockFormat());
             QTextListFormat numeros;
             numeros.setStyle(QTextListFormat::ListDecimal);
             numeros.setIndent(2);
             c.createList(numeros);
             c.insertText(u"un"_qs);
             c.insertBlock();
             c.insertText(u"deux"_qs);
             c.insertBlock(QTextBlockFormat());
             c.insertText(u"fin"_qs);
         },
         [](const QTextDocument& d) {
             ASSERT_EQ(d.blockCount(), 7);
             const QTextBlockFormat b = d.findBlockByNumber(0).blockFormat();
             EXPECT_EQ(b.leftMargin(), 36);
             EXPECT_EQ(b.rightMargin(), 18);
             EXPECT_EQ(b.textIndent(), -9);
             EXPECT_EQ(b.topMargin(), 6);
             EXPECT_EQ(b.bottomMargin(), 3);
             EXPECT_EQ(b.lineHeightType(), QTextBlockFormat::ProportionalHeight);
             EXPECT_EQ(b.lineHeight(), 150);
             ASSERT_EQ(b.tabPositions().size(), 3);
             EXPECT_EQ(b.tabPositions()[1].position, 144);
             EXPECT_EQ(b.tabPositions()[1].type, QTextOption::RightTab);
             EXPECT_EQ(b.tabPositions()[2].type, QTextOption::CenterTab);
             // The break belongs to the second paragraph alone and must not be moved to the end of
             // the first.
             EXPECT_FALSE(b.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
             const QTextBlockFormat s = d.findBlockByNumber(1).blockFormat();
             EXPECT_TRUE(s.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
             EXPECT_EQ(s.lineHeightType(), QTextBlockFormat::FixedHeight);
             EXPECT_EQ(s.lineHeight(), 14);
             const QTextList* puces = d.findBlockByNumber(2).textList();
             ASSERT_NE(puces, nullptr);
             EXPECT_EQ(puces->format().style(), QTextListFormat::ListDisc);
             // Same pointer, same list: two bullets read as two separate lists would look alike
             // but fail here.
             EXPECT_EQ(d.findBlockByNumber(3).textList(), puces);
             const QTextList* numeros = d.findBlockByNumber(4).textList();
             ASSERT_NE(numeros, nullptr);
             EXPECT_NE(numeros, puces);
             EXPECT_EQ(numeros->format().style(), QTextListFormat::ListDecimal);
             EXPECT_EQ(numeros->format().indent(), 2);
             // The text "2." proves that the second paragraph continues the numbering instead of
             // starting again at 1.
             EXPECT_EQ(numeros->itemText(d.findBlockByNumber(5)), u"2."_qs);
             EXPECT_EQ(d.findBlockByNumber(6).textList(), nullptr);
             EXPECT_EQ(d.findBlockByNumber(6).text(), u"fin"_qs);
         }},
        {"table avec cellules fusionnees et bordures",
         [&](QTextCursor& c) {
             c.insertText(u"avant"_qs);
             QTextTableFormat tf;
             tf.setBorder(0);
             tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 72),
                                           QTextLength(QTextLength::FixedLength, 36),
                                           QTextLength(QTextLength::FixedLength, 54)});
             QTextTable* t = c.insertTable(3, 3, tf);
             // Null entries are the places that the merges below will cover; the loop leaves them
             // empty.
             const char16_t* textes[3][3] = {
                 {u"large", nullptr, u"c"}, {u"haute", u"x", u"y"}, {nullptr, u"z", u"w"}};
             for (int l = 0; l < 3; ++l)
                 for (int k = 0; k < 3; ++k)
                     if (textes[l][k])
                         t->cellAt(l, k).firstCursorPosition().insertText(QString::fromUtf16(textes[l][k]));
             // The arguments are row, column, number of rows and number of columns. This merge
             // joins the first two cells of the top row, and the next joins the last two cells of
             // the first column.
             t->mergeCells(0, 0, 1, 2);
             t->mergeCells(1, 0, 2, 1);
             QTextTableCellFormat bordure;
             // Top and bottom differ from left and right, so a reader or writer that mixes up the
             // sides is caught.
             bordure.setTopBorder(1.5);
             bordure.setBottomBorder(1.5);
             bordure.setLeftBorder(0);
             bordure.setRightBorder(0);
             t->cellAt(1, 1).setFormat(bordure);
             QTextCursor dans = t->cellAt(2, 2).lastCursorPosition();
             dans.insertBlock();
             dans.insertText(u"second"_qs, format([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }));
             // Moves past the table to the paragraph after it; otherwise the text would go on
             // where the cursor was.
             c.movePosition(QTextCursor::End);
             c.insertText(u"apres"_qs);
         },
         [](const QTextDocument& d) {
             const QTextTable* t = PremiereTable(d);
             ASSERT_NE(t, nullptr);
             ASSERT_EQ(t->rows(), 3);
             ASSERT_EQ(t->columns(), 3);
             // Asking for a covered place returns the cell that covers it: at (0, 1) that is the
             // cell starting in column 0.
             EXPECT_EQ(t->cellAt(0, 1).column(), 0);
             EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 2);
             EXPECT_EQ(t->cellAt(2, 0).row(), 1);
             EXPECT_EQ(t->cellAt(1, 0).rowSpan(), 2);
             // The neighbour of the merged cells must keep a span of 1.
             EXPECT_EQ(t->cellAt(1, 1).columnSpan(), 1);
             EXPECT_EQ(TexteCellule(t->cellAt(0, 0)), u"large"_qs);
             EXPECT_EQ(TexteCellule(t->cellAt(0, 2)), u"c"_qs);
             EXPECT_EQ(TexteCellule(t->cellAt(1, 0)), u"haute"_qs);
             EXPECT_EQ(TexteCellule(t->cellAt(2, 2)), u"w\u2029second"_qs);
             EXPECT_EQ(FormatDe(d, u"second"_qs).fontWeight(), QFont::Bold);
             const QTextTableCellFormat b = t->cellAt(1, 1).format().toTableCellFormat();
             EXPECT_EQ(b.topBorder(), 1.5);
             EXPECT_EQ(b.bottomBorder(), 1.5);
             EXPECT_EQ(b.leftBorder(), 0);
             // The widths are the three given to the table, 72, 36 and 54. Their being unequal
             // shows a shift of columns.
             const QList<QTextLength> largeurs = t->format().columnWidthConstraints();
             ASSERT_EQ(largeurs.size(), 3);
             EXPECT_EQ(largeurs[0].rawValue(), 72);
             EXPECT_EQ(largeurs[1].rawValue(), 36);
             EXPECT_EQ(largeurs[2].rawValue(), 54);
             EXPECT_EQ(d.begin().text(), u"avant"_qs);
             EXPECT_EQ(d.lastBlock().text(), u"apres"_qs);
             // Each cell gives its text once, on lines of its own, whatever it spans: the nine
             // places yield seven texts, one of them in two paragraphs.
             EXPECT_EQ(TexteVisible(d), u"avant\nlarge\nc\nhaute\nx\ny\nz\nw\nsecond\napres"_qs);
         }},
        {"table dans une cellule: ses paragraphes restent dans la cellule",
         [&](QTextCursor& c) {
             QTextTable* t = c.insertTable(1, 2);
             QTextCursor dans = t->cellAt(0, 0).firstCursorPosition();
             dans.insertText(u"avant"_qs);
             // The inner table goes into the same cell, after the text already there.
             QTextTable* interne = dans.insertTable(1, 2);
             interne->cellAt(0, 0).firstCursorPosition().insertText(u"i1"_qs);
             interne->cellAt(0, 1).firstCursorPosition().insertText(u"i2"_qs);
             t->cellAt(0, 1).firstCursorPosition().insertText(u"droite"_qs);
         },
         [](const QTextDocument& d) {
             const QTextTable* t = PremiereTable(d);
             ASSERT_NE(t, nullptr);
             ASSERT_EQ(t->rows(), 1);
             ASSERT_EQ(t->columns(), 2);
             // The nesting is not kept: the inner cells come back as paragraphs of the outer cell.
             // The final U+2029 is the empty paragraph that follows the inner table. What counts
             // is that the next cell still gets its own text.
             EXPECT_EQ(TexteCellule(t->cellAt(0, 0)), u"avant\u2029i1\u2029i2\u2029"_qs);
             EXPECT_EQ(TexteCellule(t->cellAt(0, 1)), u"droite"_qs);
         }},
        {"signet, champs de page, texte masque et image",
         [&](QTextCursor& c) {
             c.insertText(u"Voir "_qs, format([](QTextCharFormat&) {}));
             // A bookmark is carried by the format of the text it covers, as an anchor name.
             c.insertText(u"ici"_qs, format([](QTextCharFormat& f) { f.setAnchorNames({u"Renvoi"_qs}); }));
             c.insertText(u" page "_qs, format([](QTextCharFormat&) {}));
             // A page field is ordinary text, here the last known result, with the field's name as
             // a property of its format.
             c.insertText(u"3"_qs,
                          format([](QTextCharFormat& f) { f.setProperty(ProprieteChampRTF, u"PAGE"_qs); }));
             c.insertText(u" sur "_qs, format([](QTextCharFormat&) {}));
             c.insertText(u"7"_qs, format([](QTextCharFormat& f) {
                              f.setProperty(ProprieteChampRTF, u"NUMPAGES"_qs);
                          }));
             c.insertText(u"cache"_qs,
                          format([](QTextCharFormat& f) { f.setProperty(ProprieteTexteMasque, true); }));
             // Width and height differ and one corner pixel has its own colour, so a picture that
             // is flipped, turned or shifted does not pass.
             QImage image(3, 2, QImage::Format_RGB32);
             image.fill(QColor(10, 20, 30));
             image.setPixelColor(2, 1, QColor(250, 0, 0));
             // The format inserted below refers to the picture by this name, so the resource has
             // to be in the document for the writer to find its pixels.
             c.document()->addResource(QTextDocument::ImageResource, QUrl(u"logo"_qs), image);
             QTextImageFormat f;
             f.setName(u"logo"_qs);
             // The displayed size is ten times the pixel size. The picture read back must still
             // have its 3 x 2 pixels.
             f.setWidth(30);
             f.setHeight(20);
             c.insertImage(f);
             c.insertText(u"."_qs, format([](QTextCharFormat&) {}));
         },
         [](const QTextDocument& d) {
             EXPECT_EQ(FormatDe(d, u"ici"_qs).anchorNames(), QStringList{u"Renvoi"_qs});
             // The bookmark and the field must both end with their own text and not spread to what
             // follows.
             EXPECT_TRUE(FormatDe(d, u" page"_qs).anchorNames().isEmpty());
             EXPECT_EQ(FormatDe(d, u"3"_qs).property(ProprieteChampRTF).toString(), u"PAGE"_qs);
             EXPECT_EQ(FormatDe(d, u"7"_qs).property(ProprieteChampRTF).toString(), u"NUMPAGES"_qs);
             EXPECT_FALSE(FormatDe(d, u" sur"_qs).hasProperty(ProprieteChampRTF));
             EXPECT_TRUE(FormatDe(d, u"cache"_qs).property(ProprieteTexteMasque).toBool());
             EXPECT_FALSE(FormatDe(d, u"7"_qs).property(ProprieteTexteMasque).toBool());
             // The visible text leaves out the hidden word and the place of the picture.
             EXPECT_EQ(TexteVisible(d), u"Voir ici page 3 sur 7."_qs);
             const QImage image = ImageDuDocument(d);
             ASSERT_EQ(image.size(), QSize(3, 2));
             EXPECT_EQ(image.pixelColor(0, 0), QColor(10, 20, 30));
             EXPECT_EQ(image.pixelColor(2, 1), QColor(250, 0, 0));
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
        // Writing the document that was read must give the same bytes, so repeated saves do not
        // change a file. This also catches losses that the case's own checks do not look at.
        EXPECT_EQ(EcrireRTF(relu).toStdString(), rtf.toStdString());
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
        // qstrlen stops at the first zero byte. When the text ends with a brace, one more byte is
        // taken, the literal's terminating zero, so the reader meets a zero after the document.
        const QByteArray rtf(c.rtf, qstrlen(c.rtf) + (QByteArray(c.rtf).endsWith('}') ? 1 : 0));
        EXPECT_EQ(TexteDeRTF(rtf), QString::fromUtf16(c.texte)) << c.rtf;
    }
    // Text that does not start as RTF is returned as plain text, one byte per character: 0xE9 is
    // é.
    EXPECT_EQ(TexteDeRTF("pas du RTF \xe9"), u"pas du RTF é"_qs);
    QTextDocument doc;
    doc.setPlainText(u"ancien"_qs);
    // A refused text returns false and also empties the document: the former content must not pass
    // for the result.
    EXPECT_FALSE(LireRTF("texte", doc));
    EXPECT_TRUE(doc.isEmpty());
}

TEST(CodecRTF, FormatsDUnTexteExterne) {
    QTextDocument doc;
    // The second font is the default through \deff1, without an \f word in the text. The colour
    // table opens with an empty entry, number 0, so \cf1 is the red one.
    ASSERT_TRUE(LireRTF("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1\\froman Times New Roman;}}"
                        "{\\colortbl;\\red255\\green0\\blue0;}\\fs20 a{\\b\\cf1 b}c\\b d\\b0 e\\plain f}",
                        doc));
    EXPECT_EQ(doc.toPlainText(), u"abcdef"_qs);
    EXPECT_EQ(FormatA(doc, 0).fontFamilies().toStringList(), QStringList{u"Times New Roman"_qs});
    // Sizes are in half points: \fs20 is 10 points.
    EXPECT_EQ(FormatA(doc, 0).fontPointSize(), 10);
    EXPECT_EQ(FormatA(doc, 1).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatA(doc, 1).foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(FormatA(doc, 2).fontWeight(), QFont::Bold); // the group's end restores the format
    EXPECT_EQ(FormatA(doc, 2).foreground().style(), Qt::NoBrush);
    // Without a group, bold lasts until \b0, so d is bold and e is not.
    EXPECT_EQ(FormatA(doc, 3).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatA(doc, 4).fontWeight(), QFont::Bold);
    // \plain goes back to RTF's default of 24 half points, not to the size set by \fs20.
    EXPECT_EQ(FormatA(doc, 5).fontPointSize(), 12); // \plain
}

// The text a comment component writes into a comment file that does not exist yet.
TEST(CodecRTF, SqueletteDeCommentaire) {
    const QByteArray squelette = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1036{\\fonttbl{"
                                 "\\f0\\froman\\fprq2\\fcharset0 "
                                 "Times New Roman;}}\\viewkind4\\uc1\\pard\\lang1036\\f0\\fs20\\par}";
    QTextDocument doc;
    ASSERT_TRUE(LireRTF(squelette, doc));
    // The second round reads what the writer makes of the first, so the skeleton must keep its
    // font and size through a save although it holds no character.
    for (const QByteArray& rtf : {squelette, EcrireRTF(doc)}) {
        SCOPED_TRACE(rtf.toStdString());
        QTextDocument lu;
        ASSERT_TRUE(LireRTF(rtf, lu));
        // The final \par ends the paragraph and does not open another: a new comment has one empty
        // line, not two.
        ASSERT_EQ(lu.blockCount(), 1);
        EXPECT_TRUE(lu.begin().text().isEmpty());
        // With no text to carry it, the font is stored in the format of the block, where the first
        // typed character will take it from.
        EXPECT_EQ(lu.begin().charFormat().fontFamilies().toStringList(), QStringList{u"Times New Roman"_qs});
        EXPECT_EQ(lu.begin().charFormat().fontPointSize(), 10);
        EXPECT_TRUE(TexteDeRTF(rtf).isEmpty());
    }
}

// Tables, pictures, lists, page breaks, bookmarks and fields as other programs write them.
TEST(CodecRTF, StructuresDUnTexteExterne) {
    QImage petite(4, 4, QImage::Format_RGB32);
    petite.fill(Qt::blue);
    QByteArray jpeg, png;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(petite.save(&b, "JPEG"));
        QBuffer c(&png);
        c.open(QIODevice::WriteOnly);
        ASSERT_TRUE(petite.save(&c, "PNG"));
    }
    struct Cas {
        const char* nom;
        QByteArray rtf;
        const char16_t* texte;
        std::function<void(const QTextDocument&)> verifier;
    };
    // a picture of 36 million pixels that a few kilobytes hold: too large to be decoded, left out
    QByteArray enorme;
    {
        // At one bit per pixel the image takes 4.5 MB here and, being uniform, compresses to very
        // little. Decoded to 32 bits per pixel it would take 144 MB.
        QImage image(6000, 6000, QImage::Format_Mono);
        image.fill(0);
        QBuffer b(&enorme);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&b, "PNG"));
        // Guards the case itself: the data must be small, so that the picture can only be left out
        // for its dimensions and not for the length of its data.
        ASSERT_LT(enorme.size(), 100000);
    }
    const Cas cas[] = {
        {"table",
         "{\\rtf1 "
         "avant\\par\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\cellx2000\\clmgf\\cellx4000\\clmrg\\cellx600"
         "0"
         "\\pard\\intbl a\\cell b\\cell\\cell\\row\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl "
         "c\\cell d\\par"
         " d2\\cell e\\cell\\row\\pard apres\\par}",
         u"avant\na\nb\nc\nd\nd2\ne\napres",
         [](const QTextDocument& d) {
             const QTextTable* t = PremiereTable(d);
             ASSERT_NE(t, nullptr);
             ASSERT_EQ(t->rows(), 2);
             ASSERT_EQ(t->columns(), 3);
             // \clmgf opens a merged cell and \clmrg continues it, so the second cell of the first
             // row covers two columns. The empty third \cell of that row adds no line to the text.
             EXPECT_EQ(t->cellAt(0, 1).columnSpan(), 2);
             EXPECT_EQ(TexteCellule(t->cellAt(0, 1)), u"b"_qs);
             EXPECT_EQ(TexteCellule(t->cellAt(1, 1)), u"d\u2029d2"_qs);
             // Border widths and cell limits are in twentieths of a point: \brdrw10 is 0.5, and
             // limits at 2000 and 4000 make a column of 100.
             EXPECT_EQ(t->cellAt(0, 0).format().toTableCellFormat().topBorder(), 0.5);
             EXPECT_EQ(t->format().columnWidthConstraints().value(1).rawValue(), 100);
         }},
        {"sauts de page", "{\\rtf1 un\\page deux\\par\\page trois\\par}", u"un\ndeux\ntrois",
         [](const QTextDocument& d) {
             // A \page just after a \par marks the paragraph to come instead of leaving an empty
             // one, so there are three blocks and not four.
             ASSERT_EQ(d.blockCount(), 3);
             EXPECT_FALSE(d.findBlockByNumber(0).blockFormat().pageBreakPolicy() &
                          QTextFormat::PageBreak_AlwaysBefore);
             EXPECT_TRUE(d.findBlockByNumber(1).blockFormat().pageBreakPolicy() &
                         QTextFormat::PageBreak_AlwaysBefore);
             EXPECT_TRUE(d.findBlockByNumber(2).blockFormat().pageBreakPolicy() &
                         QTextFormat::PageBreak_AlwaysBefore);
         }},
        {"liste d'un traitement de texte",
         "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23}}}\\pard{\\listtext\\'"
         "b7\\tab}\\ls1 a\\par"
         "{\\listtext\\'b7\\tab}b\\par\\pard c\\par}",
         u"a\nb\nc",
         [](const QTextDocument& d) {
             // The two paragraphs are on one list though just the first has \ls1, since paragraph
             // settings last until \pard. The bullet in \listtext is the list's own mark and must
             // not appear in the text.
             ASSERT_NE(d.begin().textList(), nullptr);
             EXPECT_EQ(d.begin().next().textList(), d.begin().textList());
             EXPECT_EQ(d.lastBlock().textList(), nullptr);
         }},
        {"images: binaire, hexadecimal, format inconnu, taille demesuree",
         "{\\rtf1 a{\\pict\\jpegblip\\picw4\\pich4\\bin" + QByteArray::number(jpeg.size()) + " " + jpeg +
             "}b"
             "{\\*\\shppict{\\pict\\pngblip\\picscalex50 " +
             png.toHex() +
             "}}{\\nonshppict{\\pict\\wmetafile8 0102}}c"
             "{\\pict\\wmetafile8 0102}d{\\pict\\pngblip " +
             enorme.toHex() + "}e}",
         u"abcde",
         [](const QTextDocument& d) {
             QList<QTextImageFormat> images;
             // The letters and pictures form a single paragraph, so the fragments of the first
             // block are enough.
             for (auto it = d.begin().begin(); !it.atEnd(); ++it)
                 if (it.fragment().charFormat().isImageFormat())
                     images.append(it.fragment().charFormat().toImageFormat());
             // The JPEG and the PNG are kept; the two metafiles and the oversized picture are not,
             // and the letters after them must still be read. The JPEG comes as raw bytes, whose
             // count follows \bin: braces among them are data, not groups.
             ASSERT_EQ(images.size(), 2);
             EXPECT_EQ(
                 d.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>().size(),
                 QSize(4, 4));
             // \picscalex50 halves the width alone: 4 pixels wide becomes 2, and the height stays
             // 4.
             EXPECT_EQ(images[1].width(), 2);
             EXPECT_EQ(images[1].height(), 4);
         }},
        {"signets: vide, imbriques, non fermes",
         "{\\rtf1 x{\\*\\bkmkstart vide}{\\*\\bkmkend vide}y{\\*\\bkmkstart A}z{\\*\\bkmkstart "
         "B}w{\\*\\bkmkend A}v"
         "{\\*\\bkmkend B}{\\*\\bkmkend C}{\\*\\bkmkstart D}u}",
         u"xyzwvu",
         [](const QTextDocument& d) {
             // An empty bookmark has no text of its own, so the next character, y, takes its name.
             EXPECT_EQ(FormatA(d, 1).anchorNames(), QStringList{u"vide"_qs});
             EXPECT_EQ(FormatA(d, 2).anchorNames(), QStringList{u"A"_qs});
             // The two bookmarks overlap without being nested: A covers z and w, B covers w and v,
             // so w has both names in the order they were opened.
             EXPECT_EQ(FormatA(d, 3).anchorNames(), (QStringList{u"A"_qs, u"B"_qs}));
             EXPECT_EQ(FormatA(d, 4).anchorNames(), QStringList{u"B"_qs});
             // D is opened and not closed, so u gets no name. The end of C, which was not opened,
             // is ignored.
             EXPECT_TRUE(FormatA(d, 5).anchorNames().isEmpty());
         }},
        {"signets sur plusieurs formats et paragraphes, signet repris",
         "{\\rtf1 x{\\*\\bkmkstart A}a{\\b b}{\\i c}\\par d{\\*\\bkmkend A}e"
         "{\\*\\bkmkstart B}f{\\*\\bkmkend B}{\\*\\bkmkstart B}g{\\*\\bkmkend B}h}",
         u"xabc\ndefgh",
         [](const QTextDocument& d) {
             EXPECT_TRUE(FormatA(d, 0).anchorNames().isEmpty());
             // The bookmark crosses two format changes and a paragraph end. Position 4 is the
             // paragraph mark and is not checked; d is at 5.
             for (const int i : {1, 2, 3, 5})
                 EXPECT_EQ(FormatA(d, i).anchorNames(), QStringList{u"A"_qs}) << i;
             EXPECT_EQ(FormatA(d, 2).fontWeight(), QFont::Bold);
             EXPECT_TRUE(FormatA(d, 6).anchorNames().isEmpty());
             // B is defined twice, on f and then on g, and both keep the name.
             EXPECT_EQ(FormatA(d, 7).anchorNames(), QStringList{u"B"_qs});
             EXPECT_EQ(FormatA(d, 8).anchorNames(), QStringList{u"B"_qs});
             EXPECT_TRUE(FormatA(d, 9).anchorNames().isEmpty());
         }},
        {"champs et texte masque",
         "{\\rtf1 p{\\field{\\*\\fldinst { PAGE \\\\* MERGEFORMAT }}{\\fldrslt {2}}}/{\\field{\\*\\fldinst "
         "NUMPAGES}"
         "{\\fldrslt 5}}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt lien}}\\v cache\\v0 fin}",
         u"p2/5lienfin",
         [](const QTextDocument& d) {
             // The field is recognised although its instruction is in an inner group, between
             // spaces and followed by a switch; the property holds its bare name.
             EXPECT_EQ(FormatA(d, 1).property(ProprieteChampRTF).toString(), u"PAGE"_qs);
             EXPECT_FALSE(FormatA(d, 2).hasProperty(ProprieteChampRTF));
             EXPECT_EQ(FormatA(d, 3).property(ProprieteChampRTF).toString(), u"NUMPAGES"_qs);
             // A link is not a page field: its result stays as ordinary text and the instruction
             // is dropped.
             EXPECT_FALSE(FormatA(d, 4).hasProperty(ProprieteChampRTF));
             EXPECT_TRUE(FormatDe(d, u"cache"_qs).property(ProprieteTexteMasque).toBool());
             EXPECT_FALSE(FormatDe(d, u"fin"_qs).property(ProprieteTexteMasque).toBool());
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QTextDocument doc;
        ASSERT_TRUE(LireRTF(c.rtf, doc));
        EXPECT_EQ(TexteVisible(doc), QString::fromUtf16(c.texte));
        c.verifier(doc);
        // what was read is written again so that it reads the same
        QTextDocument relu;
        // The same checks run on a second document, read from what the writer made of the first.
        // They concern the content: the RTF itself differs from the hand-written source.
        ASSERT_TRUE(LireRTF(EcrireRTF(doc), relu));
        EXPECT_EQ(TexteVisible(relu), QString::fromUtf16(c.texte));
        c.verifier(relu);
    }
}

// Rows are added to a table ahead of need, and a very long table goes on as another: no row is
// lost or added on the way.
TEST(CodecRTF, LongueTable) {
    // The row definition is given once; rows without a \trowd of their own use it again. Each has
    // a number in its first cell and nothing in its second.
    QByteArray rtf = "{\\rtf1\\trowd\\cellx1000\\cellx2000\n";
    QString attendu = u"\n"_qs; // the paragraph before the first table
    for (int i = 0; i < 9000; ++i) {
        rtf += "\\intbl " + QByteArray::number(i) + "\\cell\\cell\\row\n";
        // A row adds its number and a line end for the first cell, then a line end for the empty
        // second one.
        attendu += QString::number(i) + u"\n\n"_qs;
        // Row 8191, counted from 0, is the last of the 8192 that a table takes. Qt keeps a
        // paragraph between two tables, hence one more line end.
        if (i == 8191)
            attendu += u"\n"_qs; // the paragraph between the two tables
    }
    attendu += u"fin"_qs;
    rtf += "\\pard fin\\par}";
    QTextDocument doc;
    ASSERT_TRUE(LireRTF(rtf, doc));
    QList<int> lignes;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame()))
            lignes.append(t->rows());
    // 9000 - 8192 leaves 808 rows for the second table. An exact count shows that rows added ahead
    // of need were removed again.
    EXPECT_EQ(lignes, (QList<int>{8192, 808}));
    const QString texte = TexteVisible(doc);
    // The lengths are compared first, and the texts with EXPECT_TRUE, so that a failure prints two
    // short ends instead of both long texts.
    EXPECT_EQ(texte.size(), attendu.size());
    EXPECT_TRUE(texte == attendu) << texte.left(20).toStdString() << " ... " << texte.right(40).toStdString();
}

// A very long list goes on as other lists of the same format, paragraph after paragraph: bullets
// by 16 paragraphs, numbers by 1024. Each list holds its paragraphs in the document's order, and
// numbers them so, whatever formats they have of their own.
TEST(CodecRTF, LongueListe) {
    // The third case alternates two paragraph formats within one numbered list: a change of
    // alignment or indent must neither end the list nor restart its numbers.
    const struct {
        QByteArray paragraphes;
        int taille;
    } cas[] = {
        {"\\ls1 a\\par\n", 16},
        {"{\\*\\pn\\pnlvlbody\\pndec}b\\par\n", 1024},
        {"{\\*\\pn\\pnlvlbody\\pndec}\\qc c\\par{\\*\\pn\\pnlvlbody\\pndec}\\ql\\li720 d\\par\n", 1024}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.paragraphes.toStdString());
        QTextDocument doc;
        // The third case has two paragraphs in its pattern, so it is repeated 1050 times and the
        // others 2100 times.
        const int paragraphes = 2100;
        const QByteArray rtf = "{\\rtf1 " +
                               c.paragraphes.repeated(paragraphes / c.paragraphes.count("\\par")) +
                               "\\pard fin\\par}";
        ASSERT_TRUE(LireRTF(rtf, doc));
        // By 16, 2100 paragraphs make 131 full lists and one of 4. By 1024 they make 2 full lists
        // and one of 52.
        QList<int> tailles, attendues(paragraphes / c.taille, c.taille);
        attendues.append(paragraphes % c.taille);
        const QTextList* liste = nullptr;
        int rang = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            // A change of list object marks where one list ends and the next begins; neighbouring
            // lists have no paragraph between them, as the block count below confirms.
            if (b.textList() && b.textList() != liste) {
                liste = b.textList();
                tailles.append(liste->count());
                EXPECT_EQ(liste->format().style(), doc.begin().textList()->format().style());
                rang = 0;
            }
            if (b.textList()) {
                // Both directions are checked, from paragraph to rank and from rank to paragraph.
                // ASSERT ends the test at the first error instead of reporting thousands.
                ASSERT_EQ(liste->itemNumber(b), rang) << b.blockNumber();
                ASSERT_EQ(liste->item(rang), b) << b.blockNumber();
                // The numbers start again at 1 in each following list, since the rank is reset
                // with the list.
                if (liste->format().style() == QTextListFormat::ListDecimal)
                    ASSERT_EQ(liste->itemText(b), QString::number(rang + 1) + u'.');
                ++rang;
            }
        }
        EXPECT_EQ(tailles, attendues);
        EXPECT_EQ(doc.blockCount(), paragraphes + 1);
        EXPECT_EQ(doc.lastBlock().textList(), nullptr);
    }
}

namespace {

// What a block of a read document holds: its place in a table, its formats, the list it is on
// (lists and tables by their order in the document) and its pieces of text with their formats.
struct Bloc {
    // -1 means that the block is in no table or no list.
    int table = -1, ligne = -1, colonne = -1, hauteur = 0, largeur = 0, liste = -1;
    QTextBlockFormat format;
    QTextCharFormat caracteres, cellule;
    QTextFormat formatTable, formatListe;
    QStringList textes;
    QList<QTextCharFormat> formats;
};

QList<Bloc> Blocs(const QTextDocument& doc) {
    QList<const QTextObject*> tables, listes;
    // Gives an object its rank by first appearance, adding it when it is new. Pointers differ
    // between two documents, but ranks are equal when the structures are.
    const auto rang = [](QList<const QTextObject*>& objets, const QTextObject* o) {
        if (!objets.contains(o))
            objets.append(o);
        return int(objets.indexOf(o));
    };
    QList<Bloc> blocs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        Bloc bloc;
        bloc.format = b.blockFormat();
        // This property is the list's internal number within its document. It could differ between
        // two equal documents, and the list is compared through its rank instead.
        bloc.format.clearProperty(QTextFormat::ObjectIndex);
        bloc.caracteres = b.charFormat();
        if (const QTextList* l = b.textList()) {
            bloc.liste = rang(listes, l);
            bloc.formatListe = l->format();
        }
        const QTextCursor c(b);
        if (const QTextTable* t = c.currentTable()) {
            const QTextTableCell cellule = t->cellAt(c);
            bloc.table = rang(tables, t);
            bloc.formatTable = t->format();
            bloc.ligne = cellule.row();
            bloc.colonne = cellule.column();
            bloc.hauteur = cellule.rowSpan();
            bloc.largeur = cellule.columnSpan();
            bloc.cellule = cellule.format();
        }
        // A fragment is a stretch of text with one format, so the two lists also show where
        // formats change. An empty block has none, which is why its own character format is kept
        // too.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            bloc.textes.append(it.fragment().text());
            bloc.formats.append(it.fragment().charFormat());
        }
        blocs.append(bloc);
    }
    return blocs;
}

} // namespace

// The reader puts a run of paragraphs with the same formats in at once. An empty group before
// each paragraph mark changes nothing of the text but ends every run, so that text is read
// paragraph by paragraph: both documents must be the same, block for block.
TEST(CodecRTF, ParagraphesEnSuiteCommeUnParUn) {
    // Each text changes something near or inside a run of paragraphs: a size, an alignment, a
    // table, a list, a bookmark, a page break or the format of the paragraph mark itself. A reader
    // that grouped one paragraph too many would give it the wrong format.
    const char* const cas[] = {
        "a\\par b\\par c\\par d",
        "a\\par\\par b\\par \\par\\par c\\par\\par",
        "\\fs20 a\\par b\\par\\fs30 c\\par d\\par {\\i e}\\par f\\par g{\\b h}i\\par j\\par\\plain k\\par l",
        "a\\par\\qc b\\par c\\par\\pard d\\par\\li720\\tx1000 e\\par f\\par\\pard\\sb120 g\\par",
        "a{\\b\\par}b\\par c{\\cf1\\par}d\\par{\\f1 e\\par f\\par}g\\par",
        "\\v cache\\v0 a\\par b\\v c\\par\\v0 d{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par e\\par",
        "a\\par\\v b\\par c\\par\\v0 d\\par e\\par",
        // the font and colour tables given again in the middle of the text
        "\\cf1 a\\par b\\par{\\fonttbl{\\f0 Courier New;}}c\\par "
        "d\\par{\\colortbl;\\red0\\green0\\blue255;}e\\par f\\par",
        "a\\par\\ls1 b\\par c\\par\\pard d\\par e\\par{\\*\\pn\\pnlvlbody\\pndec}f\\par g\\par\\pard h\\par "
        "i\\par",
        ("a\\par b\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl x\\par w\\cell y\\par z\\cell\\row"
         "\\pard c\\par d\\par\\trowd\\cellx1000\\intbl t\\cell\\row e\\par"),
        "a\\par b\\page c\\par d\\par\\pagebb e\\par f\\par\\pard g\\par",
        "a\\par{\\*\\bkmkstart s}b\\par c{\\*\\bkmkend s}\\par d\\par e{\\*\\bkmkstart t}{\\*\\bkmkend "
        "t}\\par f\\par",
        "caf\\'e9\\par \\u8364?\\par x\\tab y\\line z\\par\\~\\par a\\sect b\\par c\\par",
        "a\\par b\\par\\b c",
    };
    for (const char* corps : cas) {
        SCOPED_TRACE(corps);
        // The shared header defines two fonts and one colour, so \f1 and \cf1 in the cases refer
        // to real entries.
        const QByteArray texte = QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                                            "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 ") +
                                 corps + '}';
        QByteArray parUn;
        for (qsizetype i = 0; i < texte.size(); ++i) {
            // The letter test tells \par from \pard, which must not get the empty group: "a\par
            // b\pard c" becomes "a{}\par b\pard c". The cast is needed because isalpha is
            // undefined for negative char values.
            if (texte.sliced(i).startsWith("\\par") &&
                (i + 4 == texte.size() || !std::isalpha(static_cast<unsigned char>(texte[i + 4]))))
                parUn += "{}";
            parUn += texte[i];
        }
        QTextDocument enSuite, unParUn;
        ASSERT_TRUE(LireRTF(texte, enSuite));
        ASSERT_TRUE(LireRTF(parUn, unParUn));
        const QList<Bloc> a = Blocs(enSuite), b = Blocs(unParUn);
        // The loop indexes both lists with the same number, so it must not run when their sizes
        // differ.
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a[i].textes, b[i].textes);
            EXPECT_TRUE(a[i].format == b[i].format);
            EXPECT_TRUE(a[i].caracteres == b[i].caracteres);
            EXPECT_TRUE(a[i].formats == b[i].formats);
            EXPECT_EQ(a[i].liste, b[i].liste);
            EXPECT_TRUE(a[i].formatListe == b[i].formatListe);
            // The table's rank, the cell's place and its spans are compared together, as one
            // tuple.
            EXPECT_EQ(std::tie(a[i].table, a[i].ligne, a[i].colonne, a[i].hauteur, a[i].largeur),
                      std::tie(b[i].table, b[i].ligne, b[i].colonne, b[i].hauteur, b[i].largeur));
            EXPECT_TRUE(a[i].formatTable == b[i].formatTable);
            EXPECT_TRUE(a[i].cellule == b[i].cellule);
        }
        // The writer must not be able to tell the two documents apart either.
        EXPECT_EQ(EcrireRTF(enSuite), EcrireRTF(unParUn));
    }
}

// Malformed input: the reader stops cleanly and keeps what it could read.
TEST(CodecRTF, EntreesMalformees) {
    // The x lies 100000 groups deep and is not kept, while the b after them is. The reader has to
    // go on matching braces beyond the depth it follows, or it would take b for part of a skipped
    // group.
    const QByteArray profond = "{\\rtf1 a" + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "b}";
    struct Cas {
        QByteArray rtf;
        const char16_t* texte;
    } cas[] = {
        {"{\\rtf1 sans fin", u"sans fin"},
        {"{\\rtf1 a}}}}", u"a"},
        {"{\\rtf1 a\\", u"a"},
        {"{\\rtf1 a\\'", u"a"},
        {"{\\rtf1 a\\'4", u"a"}, // a control character carries no text
        {"{\\rtf1 a\\u", u"a"},
        {"{\\rtf1 a\\u0?b\\u-70000?c}", u"abc"},
        {"{\\rtf1 a\\fs99999999999999999999999 b\\f-99999999999999 c\\cf77 d\\uc99999 \\u65 e}", u"abcdA"},
        {"{\\rtf1{\\fonttbl{\\f0 " + QByteArray(100000, 'N') + ";}}x}", u"x"},
        {profond, u"ab"},
    };
    for (const auto& c : cas) {
        // The message shows the first 80 bytes alone, as some inputs are 100 to 200 thousand bytes
        // long.
        EXPECT_EQ(TexteDeRTF(c.rtf), QString::fromUtf16(c.texte)) << c.rtf.left(80).toStdString();
    }
}
