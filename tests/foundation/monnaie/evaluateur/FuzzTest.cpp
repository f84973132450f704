// Random formulas made of the language's tokens: none may crash, hang or let anything but the
// evaluator's error type out. The generator is seeded, so a failure names a formula that can be
// replayed.
#include "Contexte.h"
#include "foundation/monnaie/U_Evaluateur.h"
#include <QtCore/QStringList>
#include <array>
#include <gtest/gtest.h>
#include <random>

namespace {

// Tokens are drawn with equal chance, so the repeated ";" comes up twice as often. The size is
// written out: too small does not compile, while too large leaves null pointers at the end that
// would be drawn as empty text.
const std::array<const char*, 87> jetons = {
    "0",        "1",    "2",     "5",     "10",    "1000000000", "2,5",       "0,5",      "1.5",
    ",",        ".",    "-",     "+",     "*",     "/",          "=",         "<",        ">",
    ">=",       "<=",   "<>",    "&",     "|",     "(",          ")",         "((",       "))",
    "[",        "]",    "[A-B]", "[X;Y]", "\"",    "\"t(x)\"",   "\"[a]\"",   ";",        ";",
    ":=",       "X",    "Y",     "A",     "b",     "INCONNU",    "@ET",       "@XOU",     "@NON",
    "@OU",      "@LN",  "@MIN",  "@MAX",  "@ABS",  "@ARR",       "@TRONQ",    "@ARM",     "@ART",
    "@ARE",     "@abs", "@min",  "@SI",   "@SI ",  "@SI1 ",      "@ALORS ",   "@ALORS1 ", "@SINON ",
    "@SINON1 ", "@FSI", "@FSI1", "@fsi",  "@VAS ", "@@FIN",      "\n@@FIN\n", "@@STOP",   "@@",
    "@",        "\n",   "\r\n",  " ",     "//",    "{",          "}",         "£",        "#22",
    "\x01",     "\x13", "\x14",  "E",     "1E15",  "G",
};

// Joins 1 to 24 tokens; none is empty, so neither is the formula.
QString formuleAleatoire(std::mt19937& alea) {
    std::uniform_int_distribution<int> longueur(1, 24);
    std::uniform_int_distribution<std::size_t> choix(0, jetons.size() - 1);
    QString f;
    for (int n = longueur(alea); n > 0; --n)
        f += QString::fromUtf8(jetons[choix(alea)]);
    return f;
}

TEST(EvaluateurAleatoire, SeulesLesErreursDeLEvaluateurSortent) {
    // Formulas and switches draw from this one generator, so an added or removed draw changes all
    // later cases. The standard distributions may also differ between library implementations.
    std::mt19937 alea(20261212);
    std::bernoulli_distribution pile(0.5);
    int echecs = 0;
    for (int essai = 0; essai < 20000; ++essai) {
        test::SeparateurDecimal separateur{essai % 2 ? u',' : u'.'};
        const QString formule = formuleAleatoire(alea);
        TEvaluateur ev;
        ev.Formule = formule;
        // B is written with a comma, the separator in odd rounds only. G is large enough for G*G
        // to overflow a double.
        ev.Variables = QStringList{QStringLiteral("A=1"), QStringLiteral("B=-2,5"), QStringLiteral("X=0"),
                                   QStringLiteral("G=1E300")};
        ev.Debug = pile(alea);
        ev.IgnorerDivParZero = pile(alea);
        if (pile(alea))
            ev.SurErreurConversion = [&](const QString& v) -> double {
                // Makes the event both refuse and answer: a text of 3 characters throws, INCONNU
                // with 7 returns 7.
                if (v.size() % 3 == 0)
                    throw EEvaluateur(TCategorieEvaluateur::Conversion, QStringLiteral("refus"));
                return double(v.size());
            };
        try {
            ev.Calculer();
        } catch (const EEvaluateur& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "formula " << formule.toStdString() << ": " << e.what();
            ++echecs;
        } catch (...) {
            ADD_FAILURE() << "formula " << formule.toStdString() << ": unknown exception";
            ++echecs;
        }
        // Gives up at the eleventh failure to keep the report readable.
        if (echecs > 10)
            break;
    }
}

} // namespace
