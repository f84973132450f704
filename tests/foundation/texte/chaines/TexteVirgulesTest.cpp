// Comma text read and written back.
#include "foundation/texte/U_TexteVirgules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A blank separates elements as a comma does, and blanks around a comma add no element. Inside
// quotes both are plain text, and a doubled quote stands for one. A final comma opens one more,
// empty element.
TEST(TexteVirgules, Decoupage) {
    const struct {
        QString texte;
        QStringList elements;
    } cas[] = {
        {u"601,602"_s, {u"601"_s, u"602"_s}},
        {u"  601 602 ,603"_s, {u"601"_s, u"602"_s, u"603"_s}},
        {u"\"Frais divers\",6,PCG"_s, {u"Frais divers"_s, u"6"_s, u"PCG"_s}},
        {u"\"a,b\",\"dit \"\"x\"\"\""_s, {u"a,b"_s, u"dit \"x\""_s}},
        {u"a,,b"_s, {u"a"_s, u""_s, u"b"_s}},
        {u"a,"_s, {u"a"_s, u""_s}},
        {u"\"ouvert"_s, {u"ouvert"_s}},
        {u""_s, {}},
        {u"\"\""_s, {u""_s}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(DecouperTexteVirgules(c.texte), c.elements) << c.texte.toStdString();
}

// A list with one empty element has to be written as two quotes, because an empty text reads back
// as a list without elements. After "a" the comma is enough to show the empty element, so "a,"
// needs no quotes.
TEST(TexteVirgules, EcritureRelue) {
    const struct {
        QStringList elements;
        QString texte;
    } cas[] = {
        {{u"601"_s, u"602"_s}, u"601,602"_s},
        {{u"Frais divers"_s, u"a,b"_s, u"dit \"x\""_s}, u"\"Frais divers\",\"a,b\",\"dit \"\"x\"\"\""_s},
        {{u""_s}, u"\"\""_s},
        {{u"a"_s, u""_s}, u"a,"_s},
        {{}, u""_s},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TexteVirgules(c.elements), c.texte) << c.texte.toStdString();
        EXPECT_EQ(DecouperTexteVirgules(TexteVirgules(c.elements)), c.elements) << c.texte.toStdString();
    }
}

} // namespace
