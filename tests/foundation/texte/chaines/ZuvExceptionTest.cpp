/*
 * Checks how EZuvException assembles its text from a function name, details, an optional code and
 * a wrapped exception, and how an exception's class is named for display. The small classes
 * declared first supply the different scopes a class name can carry: an unnamed namespace, a named
 * one, an enclosing struct and a template argument.
 */
#include <gtest/gtest.h>

#include "tests/support/ImpressionQString.h"

#include <functional>
#include <stdexcept>
#include <type_traits>

#include "foundation/texte/U_ZuvException.h"
#include "foundation/texte/U_ZuvType.h"

namespace {
class EAbc : public std::runtime_error {
public:
    EAbc() : std::runtime_error("x") {}
};
// T serves only to appear in the type name, so a qualified argument can show that its own scope
// survives between the brackets.
template <class T> class EModele : public std::runtime_error {
public:
    EModele() : std::runtime_error("m") {}
};
struct TPorteur {
    class EInterne : public Exception {
    public:
        EInterne() : Exception(QStringLiteral("é")) {}
    };
};
} // namespace

namespace espace {
class EDehors : public std::logic_error {
public:
    EDehors() : std::logic_error("d") {}
};
} // namespace espace

TEST(EZuvException, MessageAvecEtSansCode) {
    // Without a code, Code() reads 0 and the message has no parenthesised number; with 12 it
    // becomes "A.B() (12) : x".
    const EZuvException sansCode(QStringLiteral("A.B()"), QStringLiteral("x"));
    EXPECT_EQ(sansCode.Message(), QStringLiteral("A.B() : x"));
    EXPECT_EQ(sansCode.Code(), 0);
    const EZuvException avecCode(QStringLiteral("A.B()"), QStringLiteral("x"), 12);
    EXPECT_EQ(avecCode.Message(), QStringLiteral("A.B() (12) : x"));
    EXPECT_EQ(avecCode.Fonction(), QStringLiteral("A.B()"));
    EXPECT_EQ(avecCode.Details(), QStringLiteral("x"));
    EXPECT_STREQ(avecCode.what(), "A.B() (12) : x");
}

TEST(EZuvException, EnveloppeUneAutreException) {
    const EAbc e;
    // The wrapped message goes on a new line indented by two spaces. Passing false puts the class
    // name in brackets before it; passing true leaves the name out.
    const EZuvException avecClasse(QStringLiteral("A.B()"), QStringLiteral("d"), e, false);
    EXPECT_EQ(avecClasse.Details(), QStringLiteral("d\n  [EAbc]x"));
    const EZuvException masquee(QStringLiteral("A.B()"), QStringLiteral("d"), e, true, 3);
    EXPECT_EQ(masquee.Details(), QStringLiteral("d\n  x"));
    // The code shows up in Message() only; Details() above stays free of it.
    EXPECT_EQ(masquee.Message(), QStringLiteral("A.B() (3) : d\n  x"));
    const EZuvException sansDetails(QStringLiteral("A.B()"), e, false);
    EXPECT_EQ(sansDetails.Details(), QStringLiteral("\n  [EAbc]x"));
    // The message of one of ours is read in full, accents included.
    const EZuvException interne(QStringLiteral("C.D()"), QStringLiteral("é"));
    // The inner message is taken whole, with its function name, so the place where the first error
    // arose is not lost.
    EXPECT_EQ(EZuvException(QStringLiteral("A.B()"), interne, false).Details(),
              QStringLiteral("\n  [EZuvException]C.D() : é"));
}

TEST(EZuvException, ConstructeurAUnTexteInterdit) {
    // Checked at compile time: if a constructor taking text alone appeared, exceptions could be
    // built without a function name, and the build would stop here.
    static_assert(!std::is_constructible_v<EZuvException, QString>);
    SUCCEED();
}

TEST(EZuvException, DetailsFormates) {
    const EZuvException e = EZuvException::CreateFmt(
        QStringLiteral("A.B()"), QStringLiteral("table %s, ligne %d"), {QStringLiteral("ECRITURE"), 12}, 4);
    EXPECT_EQ(e.Message(), QStringLiteral("A.B() (4) : table ECRITURE, ligne 12"));
}

// The class as a log line or a box names it: demangled, its scopes left out, template arguments
// kept whole.
TEST(EZuvException, NomEtTexteDeLaClasse) {
    struct TCas {
        std::function<void()> lever;
        const char* nom;
        const char* texte;
    };
    const TCas cas[] = {
        {[] { throw EZuvException(QStringLiteral("A.B()"), QStringLiteral("x")); }, "EZuvException",
         "EZuvException : A.B() : x"},
        {[] { throw EAbc(); }, "EAbc", "EAbc : x"},
        {[] { throw std::runtime_error("r"); }, "runtime_error", "runtime_error : r"},
        {[] { throw espace::EDehors(); }, "EDehors", "EDehors : d"},
        {[] { throw TPorteur::EInterne(); }, "EInterne", "EInterne : é"},
        {[] { throw EModele<espace::EDehors>(); }, "EModele<espace::EDehors>",
         "EModele<espace::EDehors> : m"},
    };
    for (const TCas& c : cas) {
        try {
            c.lever();
            // Reached if the lambda returns without throwing. The failure is recorded without
            // leaving the test, so the remaining rows still run.
            ADD_FAILURE() << c.nom;
        } catch (const std::exception& e) {
            // The exception is caught by reference to its base, which keeps its real type; caught
            // by value it would be sliced and the class name lost.
            EXPECT_EQ(NomClasseException(e), QString::fromUtf8(c.nom));
            EXPECT_EQ(TexteClasseException(e), QString::fromUtf8(c.texte));
        }
    }
}
