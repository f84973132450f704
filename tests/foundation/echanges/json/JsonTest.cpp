/*
 * Checks path lookup in JSON documents, conversion of JSON values to text, recognition of JSON
 * text, XML entity coding and XML tag reading against fixed expected results. Path lookups run as
 * one parameterised test over a table, and every case parses the fixture again, so no case can
 * affect another. The tag tests mix a fixture file with short literals whose character positions
 * can be counted by hand. Fixture files are found through OMBRISEL_TEST_DATA or, when it is unset
 * or empty, relative to the executable.
 */
#include "foundation/echanges/U_JSON.h"

#include "tests/support/Dossiers.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

QString fixture(const char* nom) {
    const QByteArray racine = qgetenv("OMBRISEL_TEST_DATA");
    // Outside CTest: the tests folder of the checkout, from build/<preset>/tests/.
    const QString dossier = racine.isEmpty()
                                ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../../tests")
                                : QString::fromLocal8Bit(racine);
    // The folder name is decoded in the local encoding but the content as UTF-8, so accented
    // fixture text compares equal to the literals below.
    return QString::fromUtf8(test::lireFichier(
        dossier + QStringLiteral("/foundation/echanges/json/fixtures/") + QString::fromLatin1(nom)));
}

// parse throws on empty or malformed text, so a bad fixture ends the test with an exception
// instead of letting the nullptr cases pass by accident.
nlohmann::json environnement() {
    return nlohmann::json::parse(fixture("environnement.json").toStdString());
}

struct CasChemin {
    const char* chemin;
    const char* attendu; // nullptr: ChercherValeurJSON answers false
};

class CheminJSON : public ::testing::TestWithParam<CasChemin> {};

TEST_P(CheminJSON, ChercherEtLire) {
    const nlohmann::json json = environnement();
    const CasChemin& cas = GetParam();
    // Starts non-empty so that the failure branch can prove the output is cleared, not merely left
    // untouched.
    QString valeur = QStringLiteral("ancienne");
    const bool trouve = ChercherValeurJSON(json, QString::fromUtf8(cas.chemin), valeur);
    if (cas.attendu) {
        EXPECT_TRUE(trouve);
        EXPECT_EQ(valeur, QString::fromUtf8(cas.attendu));
        EXPECT_EQ(LireValeurJSON(json, QString::fromUtf8(cas.chemin)), QString::fromUtf8(cas.attendu));
    } else {
        EXPECT_FALSE(trouve);
        EXPECT_TRUE(valeur.isEmpty());
        // Both entry points must agree: where the search answers false, the reading form raises.
        EXPECT_THROW(LireValeurJSON(json, QString::fromUtf8(cas.chemin)), EJSONException);
    }
}

// Array indexes count from 0, so documents[1] is the second element. Quoted brackets, with either
// kind of quote, take the key literally: ['a.b']['c[0]'] looks up the key "a.b" and then the key
// "c[0]", with no split at the dot and no array index. Keys are case-sensitive, hence the refusal
// of "winprogramme" beside "WinProgramme". An array or object reached by a valid path is still
// refused, because it has no text form.
INSTANTIATE_TEST_SUITE_P(
    Fixture, CheminJSON,
    ::testing::Values(CasChemin{"WinProgramme", "C:\\Programmes\\Zuv"}, CasChemin{"DOSRevAO", "Révision"},
                      // 64-bit integers stay exact (2^53 + 1 is not a double).
                      CasChemin{"id", "12345678901"}, CasChemin{"grand", "9007199254740993"},
                      CasChemin{"negatif", "-9223372036854775808"}, CasChemin{"taux", "20.5"},
                      CasChemin{"actif", "true"}, CasChemin{"documents[1].nom", "relevé.pdf"},
                      CasChemin{"documents[0].type.sLibelle", "Facture"},
                      CasChemin{"['a.b']['c[0]']", "pointé"}, CasChemin{"[\"a.b\"][\"c[0]\"]", "pointé"},
                      // Missing, out of range, wrong kind, not convertible, malformed.
                      CasChemin{"Absent", nullptr}, CasChemin{"winprogramme", nullptr},
                      CasChemin{"documents[2].nom", nullptr}, CasChemin{"id.sous", nullptr},
                      CasChemin{"documents.nom", nullptr}, CasChemin{"vide", nullptr},
                      CasChemin{"documents", nullptr}, CasChemin{"documents[0].type", nullptr},
                      CasChemin{"", nullptr}, CasChemin{"documents[x]", nullptr}, CasChemin{"a..b", nullptr},
                      CasChemin{".a", nullptr}, CasChemin{"documents[0", nullptr}));

TEST(ValeurJSONEnTexte, ConversionsEtRefus) {
    // The nearest double to 0.1 is not exact, yet the text must be the short form without the
    // extra digits.
    EXPECT_EQ(ValeurJSONEnTexte(nlohmann::json(0.1)), QStringLiteral("0.1"));
    // 2^64 - 1 does not fit a signed 64-bit integer; read through one, it would come out as -1.
    EXPECT_EQ(ValeurJSONEnTexte(nlohmann::json(std::numeric_limits<std::uint64_t>::max())),
              QStringLiteral("18446744073709551615"));
    EXPECT_EQ(ValeurJSONEnTexte(nlohmann::json(false)), QStringLiteral("false"));
    // The message is checked as well as the type, hence a catch block. ADD_FAILURE is reached only
    // if nothing was thrown, and an exception of another type leaves the test and fails it.
    try {
        ValeurJSONEnTexte(nlohmann::json::object());
        ADD_FAILURE();
    } catch (const EJSONException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La conversion de object en texte n'est pas supportée"));
    }
    // ordered_json (key order kept) is read the same way.
    const auto ordonne = nlohmann::ordered_json::parse(R"({"z":1,"a":{"b":"x"}})");
    EXPECT_EQ(LireValeurJSON(ordonne, QStringLiteral("a.b")), QStringLiteral("x"));
    QString v;
    EXPECT_FALSE(ChercherValeurJSON(ordonne, QStringLiteral("a"), v));
}

// Recognition is strict about the first characters: an array counts only when it opens with "[{"
// or is exactly "[]". A leading space, or a space inside "{ }", is enough for a refusal, and an
// empty text is neither JSON nor empty JSON.
TEST(TexteJSON, Reconnaissance) {
    struct {
        const char* texte;
        bool json, vide;
    } const cas[] = {
        {"{\"a\":1}", true, false},   {"[{\"a\":1}]", true, false}, {"{}", true, true},
        {"[]", true, true},           {"[1,2]", false, false},      {"{ }", false, false},
        {" {\"a\":1}", false, false}, {"", false, false},           {"[ {\"a\":1}]", false, false},
        {"Erreur", false, false},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(EstTexteJSON(QString::fromUtf8(c.texte)), c.json) << c.texte;
        EXPECT_EQ(EstJSONVide(QString::fromUtf8(c.texte)), c.vide) << c.texte;
    }
}

// ---------------------------------------------------------------------------------------------

TEST(EntitesXML, EncoderEtDecoder) {
    // Each row is checked in both directions, so encoding must be reversible. The euro sign is
    // written &#128; rather than with its Unicode number 8364, while é, £ and ¤ pass unchanged. An
    // "&" that already starts an entity is encoded again, which is what lets "&amp;" survive the
    // round trip.
    struct {
        const char* clair;
        const char* encode;
    } const cas[] = {
        {"a < b & c", "a &lt; b &amp; c"},
        {"100 €", "100 &#128;"},
        {"\"l'été\" > <", "&quot;l&apos;été&quot; &gt; &lt;"},
        {"&amp;", "&amp;amp;"},
        {"déjà £¤ &", "déjà £¤ &amp;"},
        {"", ""},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(EncoderEntitesXML(QString::fromUtf8(c.clair)), QString::fromUtf8(c.encode)) << c.clair;
        EXPECT_EQ(DecoderEntitesXML(QString::fromUtf8(c.encode)), QString::fromUtf8(c.clair)) << c.encode;
    }
    // One pass: a decoded "&" never starts another entity.
    EXPECT_EQ(DecoderEntitesXML(QStringLiteral("&amp;lt;")), QStringLiteral("&lt;"));
    EXPECT_EQ(DecoderEntitesXML(QStringLiteral("&amp;amp;")), QStringLiteral("&amp;"));
    // A lone "&", an unknown name and a numeric entity without its semicolon stay as they are.
    EXPECT_EQ(DecoderEntitesXML(QStringLiteral("& &x; &#128")), QStringLiteral("& &x; &#128"));
}

TEST(BaliseXML, ValeursDuFichierReponse) {
    const QString xml = fixture("reponse-ged.xml");
    // On an empty text the checks for empty and absent tags would pass without proving anything.
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(ValeurBaliseXML(QStringLiteral("ETAT"), xml), QStringLiteral("OK"));
    EXPECT_EQ(ValeurBaliseXML(QStringLiteral("ID"), xml), QStringLiteral("123"));
    // &lt; and &gt; are read as markup; other entities are left to DecoderEntitesXML.
    EXPECT_EQ(ValeurBaliseXML(QStringLiteral("MESSAGE"), xml), QStringLiteral("Document &amp; pièce "));
    // QString compares null and empty as equal, so these two lines cannot tell an empty tag from
    // an absent one; BaliseXMLPresente does that below.
    EXPECT_EQ(ValeurBaliseXML(QStringLiteral("VIDE"), xml), QString());
    EXPECT_EQ(ValeurBaliseXML(QStringLiteral("ABSENTE"), xml), QString());
    // Nested elements are not parsed: the value is the text before the first child.
    EXPECT_EQ(ValeurBaliseXML(QStringLiteral("REPONSE"), xml), QString());
    EXPECT_TRUE(BaliseXMLPresente(QStringLiteral("ETAT"), xml));
    EXPECT_TRUE(BaliseXMLPresente(QStringLiteral("VIDE"), xml));
    EXPECT_FALSE(BaliseXMLPresente(QStringLiteral("etat"), xml));
    EXPECT_FALSE(BaliseXMLPresente(QStringLiteral("ABSENTE"), xml));
}

TEST(BaliseXML, CasParticuliers) {
    EXPECT_EQ(ValeurBaliseXML(QStringLiteral("ETAT"), QStringLiteral("&lt;ETAT&gt;OK&lt;/ETAT&gt;")),
              QStringLiteral("OK"));
    EXPECT_FALSE(BaliseXMLPresente(QStringLiteral("ETAT"), QStringLiteral("<ETAT>OK")));
    // Escaped markup does not count as present.
    EXPECT_FALSE(BaliseXMLPresente(QStringLiteral("ETAT"), QStringLiteral("&lt;ETAT&gt;OK&lt;/ETAT&gt;")));

    // No check expects -1, so the first comparison proves that the call wrote the position.
    qsizetype position = -1;
    EXPECT_EQ(ValeurBaliseXMLPos(QStringLiteral("A"), QStringLiteral("<R><A>xy</A></R>"), position),
              QStringLiteral("xy"));
    EXPECT_EQ(position, 9); // the "<" of "</A>", counted from 1
    EXPECT_EQ(ValeurBaliseXMLPos(QStringLiteral("A"), QStringLiteral("<A>sans fin"), position), QString());
    // 0 cannot be a position counted from 1; here it goes with a tag that is opened but not
    // closed.
    EXPECT_EQ(position, 0);
    EXPECT_EQ(ValeurBaliseXMLPos(QStringLiteral("A"), QStringLiteral("<R><A /></R>"), position), QString());
    EXPECT_EQ(position, 9); // just after "<A />"
    EXPECT_EQ(ValeurBaliseXMLPos(QStringLiteral("A"), QStringLiteral("<R></R>"), position), QString());
    // With no such tag at all, the expected position is the length of the text, 7 characters for
    // "<R></R>".
    EXPECT_EQ(position, 7);
}

} // namespace
