/*
 * Pins the text helpers with exact inputs and outputs: counting and cutting text, zero padding,
 * accent folding, code page conversions, then turning typed arguments and format strings into
 * text. Failure cases read the function name and the detail text back from the exception, so the
 * wording itself is part of what is checked. The last two tests share a fixture, and their
 * expected texts use a decimal comma, spaces between thousands and day/month/year dates.
 */
#include <QtCore/QDate>
#include <gtest/gtest.h>

#include "tests/support/ImpressionQString.h"

#include "ReglagesFormat.h"
#include "foundation/texte/U_ZuvException.h"
#include "foundation/texte/U_ZuvType.h"
#include "foundation/texte/U_ZuvWPChaine.h"
#include "platform/CodePages.h"

TEST(ZuvChaine, CompterOccurences) {
    struct Cas {
        const char16_t* chaine;
        const char16_t* sous;
        int attendu;
    };
    // Matches do not overlap: in "aaaa" the search resumes after the first "aa", giving 2, while
    // "aaa" leaves a lone "a" and gives 1. An empty search text counts 0 instead of matching at
    // every position.
    const Cas cas[] = {{u"aaaa", u"aa", 2}, {u"aaa", u"aa", 1},  {u"abc", u"", 0},
                       {u"", u"a", 0},      {u"a;b;c", u";", 2}, {u"abc", u"abcd", 0}};
    for (const Cas& c : cas) {
        EXPECT_EQ(ZuvChaine::CompterOccurences(QString::fromUtf16(c.chaine), QString::fromUtf16(c.sous)),
                  c.attendu)
            << QString::fromUtf16(c.chaine).toStdString();
    }
    EXPECT_TRUE(ZuvChaine::PossedeOccurence(QStringLiteral("abc"), QStringLiteral("bc")));
    // Agrees with the count of 0 above: an empty search text is never found.
    EXPECT_FALSE(ZuvChaine::PossedeOccurence(QStringLiteral("abc"), QString()));
}

TEST(ZuvChaine, GaucheEtDroite) {
    const QString t = QStringLiteral("abcdef");
    EXPECT_EQ(ZuvChaine::Gauche(t, 2), QStringLiteral("ab"));
    EXPECT_EQ(ZuvChaine::Gauche(t, 0), QString());
    // A count past the end is clamped, so 99 on six characters returns the whole text; only
    // negative counts raise.
    EXPECT_EQ(ZuvChaine::Gauche(t, 99), t);
    EXPECT_EQ(ZuvChaine::Droite(t, 2), QStringLiteral("ef"));
    EXPECT_EQ(ZuvChaine::Droite(t, 99), t);
    EXPECT_EQ(ZuvChaine::Droite(QString(), 3), QString());
    try {
        ZuvChaine::Droite(t, -1);
        // Reached only when the call above did not throw, so a missing exception cannot pass
        // unnoticed.
        FAIL();
    } catch (const EZuvException& e) {
        EXPECT_EQ(e.Fonction(), QStringLiteral("ZuvChaine.Droite()"));
        EXPECT_EQ(e.Details(), QStringLiteral("Le nombre de caractères ne peut être nul ou négatif"));
    }
    EXPECT_THROW(ZuvChaine::Gauche(t, -1), EZuvException);
}

TEST(ZuvChaine, ConvertirCodeNumSurNDigits) {
    EXPECT_EQ(ZuvChaine::ConvertirCodeNumSurNDigits(7, 3), QStringLiteral("007"));
    // The digit count is a minimum: 1234 on 2 digits keeps all four and is not cut.
    EXPECT_EQ(ZuvChaine::ConvertirCodeNumSurNDigits(1234, 2), QStringLiteral("1234"));
    // -1 is special and gives an empty text, whereas other negatives are padded with the sign
    // outside the count: -5 on 3 digits becomes "-005".
    EXPECT_EQ(ZuvChaine::ConvertirCodeNumSurNDigits(-1, 3), QString());
    EXPECT_EQ(ZuvChaine::ConvertirCodeNumSurNDigits(-5, 3), QStringLiteral("-005"));
    EXPECT_EQ(ZuvChaine::ConvertirCodeNumSur2Digits(QStringLiteral("7")), QStringLiteral("07"));
    // The text overload keeps the rule for -1 once the text has been read as a number.
    EXPECT_EQ(ZuvChaine::ConvertirCodeNumSur2Digits(QStringLiteral("-1")), QString());
    try {
        ZuvChaine::ConvertirCodeNumSurNDigits(QStringLiteral("7a"), 3);
        FAIL();
    } catch (const EZuvException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("ZuvChaine.ConvertirCodeNumSurNDigits() : Le code donné \"7a\" doit "
                                 "être de type numérique pour être traité"));
    }
}

TEST(ZuvChaine, ConvertirCaracteresEtendus) {
    EXPECT_EQ(ZuvChaine::ConvertirCaracteresEtendus(QStringLiteral("Œuvre")), QStringLiteral("OEuvre"));
    EXPECT_EQ(ZuvChaine::ConvertirCaracteresEtendus(QStringLiteral("à là")), QStringLiteral("a la"));
    // The result can be longer than the input: the three ligatures each give two letters, so 15
    // characters become 18.
    EXPECT_EQ(ZuvChaine::ConvertirCaracteresEtendus(QStringLiteral("ÆæÇçÑñØøŸÿÝýœŠš")),
              QStringLiteral("AEaeCcNnOoYyYyoeSs"));
    // Multiplication sign, thorn, sharp s, eth, division sign and thorn stay.
    EXPECT_EQ(ZuvChaine::ConvertirCaracteresEtendus(QStringLiteral("×Þßð÷þ€")), QStringLiteral("×Þßð÷þ€"));
}

TEST(ZuvChaine, SupprimerEspaces) {
    // Only the ordinary space is removed, wherever it stands; the no-break space U+00A0 is kept.
    EXPECT_EQ(ZuvChaine::SupprimerEspaces(QStringLiteral(" a b\u00a0c ")), QStringLiteral("ab\u00a0c"));
}

TEST(ZuvChaine, ConvertirEnShortString) {
    TShortString s;
    // 255 is the largest length accepted. Each é takes a single byte, 0xE9, so the 255 characters
    // fill exactly 255 bytes.
    ZuvChaine::ConvertirEnShortString(QString(255, u'é'), s);
    EXPECT_EQ(s.Longueur, 255);
    EXPECT_EQ(quint8(s.Octets[0]), 0xE9);
    // The same variable is reused, so its length must drop from 255 to 6 or texte() would read
    // leftover bytes. The euro sign is one byte, 0x80, in Windows-1252.
    ZuvChaine::ConvertirEnShortString(QStringLiteral("€uro œ"), s);
    EXPECT_EQ(s.Longueur, 6);
    EXPECT_EQ(quint8(s.Octets[0]), 0x80);
    EXPECT_EQ(s.texte(), QStringLiteral("€uro œ"));
    try {
        // One character over the limit must raise; the text is not silently truncated.
        ZuvChaine::ConvertirEnShortString(QString(256, u'a'), s);
        FAIL();
    } catch (const EZuvException& e) {
        EXPECT_EQ(e.Fonction(), QStringLiteral("ZuvChaine.ConvertirEnShortString()"));
        EXPECT_EQ(
            e.Details(),
            QStringLiteral("La chaine ne peut pas être convertie car elle dépasse les 255 caractères."));
        EXPECT_EQ(e.Code(), 0);
    }
    // This variant reports the same overflow with its own exception type, so callers of the two
    // functions need different handlers.
    EXPECT_THROW(TZuvWPChaine::ConvertirEnShortString(QString(256, u'a'), s), EZuvWPTailleChaineException);
}

TEST(ZuvChaine, ConvertirUTF8EnString) {
    // A UTF-8 line read as Windows-1252 characters, with and without its byte-order mark.
    const QString original = QStringLiteral("Année 2024 : 12 € œuvre Á");
    // Each UTF-8 byte becomes one character, so "é" (C3 A9) turns into "Ã©". The final "Á" is C3
    // 81, and 81 has no assigned character in Windows-1252, so the round trip must preserve even
    // that byte.
    const QString luCommeAnsi = AnsiVersUnicode(original.toUtf8());
    EXPECT_EQ(ZuvChaine::ConvertirUTF8EnString(luCommeAnsi), original);
    // These three characters are the mark's bytes EF BB BF read as Windows-1252; they must not
    // appear in the result.
    EXPECT_EQ(ZuvChaine::ConvertirUTF8EnString(QStringLiteral("ï»¿") + luCommeAnsi), original);
    // Bytes that are not UTF-8 give an empty text.
    EXPECT_EQ(ZuvChaine::ConvertirUTF8EnString(QStringLiteral("é seul")), QString());
    // "Ã" is byte C3, which announces a second byte that never comes. The valid "abc" before it is
    // dropped too: the result is all or nothing.
    EXPECT_EQ(ZuvChaine::ConvertirUTF8EnString(QStringLiteral("abc Ã")), QString()); // cut sequence
    EXPECT_EQ(ZuvChaine::ConvertirUTF8EnString(QString()), QString());
}

TEST(ZuvChaine, ConvertirListeOEMEnChar) {
    // Encoding to OEM and then reading those bytes as ANSI builds the garbled entries that the
    // conversion must repair in place.
    QStringList liste{AnsiVersUnicode(UnicodeVersOem(QStringLiteral("Clé"))),
                      AnsiVersUnicode(UnicodeVersOem(QStringLiteral("Dépôt")))};
    ZuvChaine::ConvertirListeOEMEnChar(liste);
    EXPECT_EQ(liste, QStringList({QStringLiteral("Clé"), QStringLiteral("Dépôt")}));
}

// Adds nothing to its base; it only gives these tests a suite name of their own on top of the
// inherited setup.
class ZuvVarRecTest : public ReglagesFormatTest {};

TEST_F(ZuvVarRecTest, ConvertirEnChaineParGenre) {
    EXPECT_EQ(ZuvVarRec::ConvertirEnChaine(42), QStringLiteral("42"));
    // The value does not fit in 32 bits, so it would be damaged if the argument were narrowed to
    // int.
    EXPECT_EQ(ZuvVarRec::ConvertirEnChaine(qint64(-9000000000LL)), QStringLiteral("-9000000000"));
    EXPECT_EQ(ZuvVarRec::ConvertirEnChaine(true), QStringLiteral("VRAI"));
    EXPECT_EQ(ZuvVarRec::ConvertirEnChaine(false), QStringLiteral("FAUX"));
    EXPECT_EQ(ZuvVarRec::ConvertirEnChaine(QChar(u'é')), QStringLiteral("é"));
    EXPECT_EQ(ZuvVarRec::ConvertirEnChaine(u"texte"), QStringLiteral("texte"));
    EXPECT_EQ(ZuvVarRec::ConvertirEnChaine(1.5), QStringLiteral("1,5"));
    // The amount is given in ten-thousandths: -125000 / 10000 = -12.5, written without trailing
    // zeros.
    EXPECT_EQ(ZuvVarRec::ConvertirEnChaine(Monnaie::depuisDixMilliemes(-125000)), QStringLiteral("-12,5"));
    EXPECT_EQ(ZuvVarRec::ConvertirEnChaine(QVariant()), QString());
    EXPECT_EQ(ZuvVarRec::ConvertirEnChaine(QVariant(QDate(2024, 2, 29))), QStringLiteral("29/02/2024"));
    EXPECT_EQ(ZuvVarRec::ConvertirEnChaine(QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)))),
              QStringLiteral("29/02/2024 13:05:09"));
    int x = 0;
    try {
        // The cast selects the raw pointer kind, which has no text form and must raise instead of
        // printing an address.
        ZuvVarRec::ConvertirEnChaine(static_cast<const void*>(&x));
        FAIL();
    } catch (const EZuvException& e) {
        EXPECT_EQ(e.Fonction(), QStringLiteral("ZuvVarRec.ConvertirEnChaine()"));
        EXPECT_EQ(e.Details(), QStringLiteral("Type de paramêtre pour l'array de constantes non géré !"));
    }
}

TEST_F(ZuvVarRecTest, Formater) {
    struct Cas {
        const char16_t* format;
        QList<TVarRec> args;
        const char16_t* attendu;
    };
    // Precision pads integers with zeros and leaves the sign out of the count, so 5 and -42 give
    // "-00042". A star takes its width or precision from the arguments before the value: 5, 2, 7
    // give "07" left-aligned on five columns. An explicit index also moves the position for what
    // follows, so after "%0:s" a plain "%s" reads argument 1, giving "b a b".
    const Cas cas[] = {
        {u"GED;%d", {123}, u"GED;123"},
        {u"%.2d", {7}, u"07"},
        {u"%.*d", {5, -42}, u"-00042"},
        {u"%.2x", {10}, u"0A"},
        {u"[%5s|%-5s]", {u"ab", u"cd"}, u"[   ab|cd   ]"},
        {u"%.3s", {u"abcdef"}, u"abc"},
        {u"%1:s %0:s %s", {u"a", u"b"}, u"b a b"},
        {u"%.2f", {1234.5}, u"1234,50"},
        {u"%n", {1234567.891}, u"1 234 567,89"},
        {u"100%%", {}, u"100%"},
        {u"[%*d]", {4, 7}, u"[   7]"},
        {u"[%-*.*d]", {5, 2, 7}, u"[07   ]"},
        {u"%s=%d", {u"n", std::size_t(3)}, u"n=3"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(Formater(QString::fromUtf16(c.format), c.args), QString::fromUtf16(c.attendu))
            << QString::fromUtf16(c.format).toStdString();
    // A text given to %d and a missing argument both raise, so a bad format never yields a partial
    // text.
    EXPECT_THROW(Formater(QStringLiteral("%d"), {u"abc"}), EConvertError);
    EXPECT_THROW(Formater(QStringLiteral("%s %s"), {u"a"}), EConvertError);
}
