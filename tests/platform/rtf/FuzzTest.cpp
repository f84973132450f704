// Random mutations of well-formed RTF texts: the reader must never crash, hang or read out of
// bounds (the tests run under AddressSanitizer); whatever it reads must write back as 7-bit RTF
// that reads again, and draw page after page to its end. The generator is seeded, so a failure
// names a text that can be replayed.
#include "platform/CodecRTF.h"
#include "platform/rendu/DessinRTF.h"
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>
#include <array>
#include <gtest/gtest.h>
#include <random>

namespace {

// Builds one starting text through the writer itself, so the mutations hit the shapes EcrireRTF
// produces: formatted text, an anchor, a field, hidden text, an image, a list and a table with
// merged cells.
QByteArray DocumentComplet() {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat gras;
    gras.setFontWeight(QFont::Bold);
    gras.setForeground(QColor(200, 0, 0));
    gras.setAnchorNames({u"signet"_qs});
    c.insertText(u"Été "_qs);
    c.insertText(u"gras"_qs, gras);
    QTextCharFormat champ;
    champ.setProperty(ProprieteChampRTF, u"PAGE"_qs);
    c.insertText(u"1"_qs, champ);
    QTextCharFormat masque;
    masque.setProperty(ProprieteTexteMasque, true);
    c.insertText(u"caché €"_qs, masque);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    // The text refers to the image by name alone: the resource must be registered under the same
    // name as the QTextImageFormat for its pixels to be found.
    doc.addResource(QTextDocument::ImageResource, QUrl(u"i"_qs), image);
    QTextImageFormat f;
    f.setName(u"i"_qs);
    c.insertImage(f);
    QTextListFormat liste;
    liste.setStyle(QTextListFormat::ListDecimal);
    c.insertBlock();
    c.createList(liste);
    c.insertText(u"un\tdeux"_qs);
    // A plain insertBlock() would copy the list membership of the current block; an explicit empty
    // format leaves the list, so the table starts outside it.
    c.insertBlock(QTextBlockFormat());
    QTextTable* t = c.insertTable(2, 2);
    t->cellAt(0, 0).firstCursorPosition().insertText(u"a"_qs);
    t->cellAt(1, 1).firstCursorPosition().insertText(u"b"_qs);
    t->mergeCells(0, 0, 2, 1);
    return EcrireRTF(doc);
}

// Fragments that upset a parser's state: groups opened without an end, control words without their
// number, a \bin announcing 99999 bytes, a number too large for 32 bits. The declared size must
// match the entries, since a larger one would leave null pointers at the end of the array.
const std::array<const char*, 28> jetons = {"{",
                                            "}",
                                            "\\",
                                            "\\'",
                                            "\\'e9",
                                            "\\u",
                                            "\\u-1",
                                            "\\uc3 ",
                                            "\\bin",
                                            "\\bin99999 ",
                                            "\\cell ",
                                            "\\row ",
                                            "\\intbl ",
                                            "\\trowd ",
                                            "\\cellx",
                                            "\\clvmrg",
                                            "\\clmgf",
                                            "\\par ",
                                            "\\page ",
                                            "\\pict ",
                                            "\\pngblip ",
                                            "\\*",
                                            "{\\*\\bkmkstart ",
                                            "{\\*\\bkmkend ",
                                            "{\\field{\\*\\fldinst PAGE}{\\fldrslt ",
                                            "\\pard",
                                            "-",
                                            "99999999999"};

// Applies one to six edits to its own copy, so the model stays intact for later trials. The loop
// stops once the text is empty, because the range 0 to size - 1 would then be invalid for the
// distribution.
QByteArray Muter(QByteArray texte, std::mt19937& alea) {
    std::uniform_int_distribution<int> nombre(1, 6);
    for (int n = nombre(alea); n > 0 && !texte.isEmpty(); --n) {
        std::uniform_int_distribution<qsizetype> position(0, texte.size() - 1);
        const qsizetype p = position(alea);
        switch (std::uniform_int_distribution<int>(0, 4)(alea)) {
        case 0:
            texte[p] = char(std::uniform_int_distribution<int>(0, 255)(alea));
            break;
        case 1:
            texte.insert(p, jetons[std::uniform_int_distribution<std::size_t>(0, jetons.size() - 1)(alea)]);
            break;
        case 2:
            // remove() stops at the end of the text, so a short text can become empty here.
            texte.remove(p, std::uniform_int_distribution<qsizetype>(1, 40)(alea));
            break;
        case 3:
            // Copies up to 200 bytes from one place to another, which can nest groups or repeat
            // half a table row; mid() shortens a slice that runs past the end.
            texte.insert(p,
                         texte.mid(position(alea), std::uniform_int_distribution<qsizetype>(1, 200)(alea)));
            break;
        default:
            // Keeps at least the byte at p: with p = 9, ten bytes remain and the groups still open
            // there are never closed.
            texte.truncate(p + 1);
            break;
        }
    }
    return texte;
}

TEST(CodecRTFAleatoire, LesTextesAbimesSeLisentSansDommage) {
    const QList<QByteArray> modeles = {
        DocumentComplet(),
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New "
        "Roman;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\pard\\li720\\fi-360\\sl-240\\slmult0\\tqr\\tx2000{\\pntext "
        "1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}\\f0\\fs20 "
        "Caf\\'e9 {\\b\\cf1 gras}\\u8364?\\par\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\pard\\intbl "
        "x\\cell\\cell\\row"
        "\\pard{\\*\\bkmkstart s}y{\\*\\bkmkend s}\\page z\\par}",
    };
    // One generator runs through all the trials, so each text depends on every draw before it. To
    // replay a single trial, take its text from the trace rather than the seed.
    std::mt19937 alea(20261213);
    for (int essai = 0; essai < 3000; ++essai) {
        const QByteArray texte = Muter(modeles[essai % modeles.size()], alea);
        // Base64, because a mutated text can hold any byte, zero included.
        SCOPED_TRACE(texte.toBase64().toStdString());
        QTextDocument doc;
        // The result is ignored on purpose: a damaged text may be refused, yet whatever the
        // document then holds must still pass the checks below.
        LireRTF(texte, doc);
        const QByteArray ecrit = EcrireRTF(doc);
        // The cast matters where char is signed: a byte such as 0xE9 would be negative there and
        // pass the comparison.
        for (const char octet : ecrit)
            ASSERT_LT(static_cast<unsigned char>(octet), 0x80);
        QTextDocument relu;
        // Unlike the mutated text, the writer's output has to be accepted. Only the visible text
        // is compared afterwards, not the formats.
        ASSERT_TRUE(LireRTF(ecrit, relu));
        EXPECT_EQ(TexteVisible(relu), TexteVisible(doc));
        // Run for its own parsing of the damaged text; its result is not checked.
        TexteDeRTF(texte);
        if (essai % 20 == 0) {
            // printed page after page, the text always comes to an end
            QImage page(120, 60, QImage::Format_RGB32);
            QPainter p(&page);
            // Each page must start after the previous one or return a negative number, otherwise
            // the same lines would be drawn again without end. The page count is a second bound on
            // the loop.
            int ligne = 0, pages = 0;
            do {
                const int suivante = DessinerLignesRTF(p, doc, ligne, QRect(5, 5, 110, 50));
                ASSERT_TRUE(suivante < 0 || suivante > ligne) << ligne;
                ligne = suivante;
            } while (ligne >= 0 && ++pages < 100000);
        }
    }
}

} // namespace
