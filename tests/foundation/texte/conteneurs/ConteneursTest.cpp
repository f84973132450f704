/*
 * Exercises the list containers: integers, amounts, key/value texts, string lists that can be
 * split, joined and walked page by page, and the release of lists of owned objects. Much of it
 * concerns state that must not leak: copies stay independent of their source, and a page walk must
 * give the full list back even when its callback throws. Expected values sit in tables where one
 * rule has many edge cases.
 */
#include "foundation/texte/U_Conteneurs.h"
#include "platform/Formats.h"
#include "tests/support/Montants.h"

#include <gtest/gtest.h>

namespace {
// Builds the expected lists from plain UTF-8 literals, which keeps the tables below short.
QStringList L(const std::vector<const char*>& textes) {
    QStringList l;
    for (const char* t : textes)
        l.append(QString::fromUtf8(t));
    return l;
}
} // namespace

TEST(ListeEntier, AjouterTrouverCopierEtEnChaine) {
    TListeEntier l;
    EXPECT_EQ(l.EnChaine(u','), QString());
    for (int v : {3, 1, 2})
        l.Ajouter(v);
    EXPECT_EQ(l.EnChaine(u','), QStringLiteral("3,1,2"));
    EXPECT_EQ(l.Trouver(2), 2);
    EXPECT_EQ(l.Trouver(9), -1);
    // The index comes first and the value second; the element is replaced where it stands, so the
    // count does not change.
    l.EElements(0, -7);
    EXPECT_EQ(l.LElements(0), -7);

    TListeEntier dest;
    dest.Ajouter(42);
    // The copy goes from l into the argument and replaces what was there: the 42 disappears.
    l.Copier(dest);
    EXPECT_EQ(dest.EnChaine(u';'), QStringLiteral("-7;1;2"));
    l.ToutSupprimer();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(dest.Count(), 3);
}

TEST(ListeMontants, InsererSupprimerCopier) {
    TListeMontants l;
    l.Ajouter(M(10000));
    l.Ajouter(M(30000));
    // Inserting at 1 gives 10000, 20000, 30000; removing index 0 then leaves 20000, 30000.
    l.Inserer(1, M(20000));
    l.Supprimer(0);
    // A fatal check, because the next lines index the list and must not run on a shorter one.
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l[0], M(20000));
    EXPECT_EQ(l[1], M(30000));
    TListeMontants dest;
    dest.Ajouter(M(1));
    l.Copier(dest);
    // The source is changed after the copy, so storage shared between the two lists would show up
    // as a changed dest[0].
    l.EMontants(0, M(5));
    EXPECT_EQ(dest.Count(), 2);
    EXPECT_EQ(dest[0], M(20000)) << "the copy holds its own amounts";
}

TEST(CleValeur, AjouterRemplaceEtDeplaceLaCleSansCasse) {
    TCleValeur cv;
    cv.Ajouter(QStringLiteral("Alpha"), QStringLiteral("1"));
    cv.Ajouter(QStringLiteral("Beta"), QStringLiteral("a=b"));
    // The key is matched without regard to case, but the entry is not edited in place: the old one
    // goes and the new one is added at the end with the new spelling. Beta therefore comes first.
    cv.Modifier(QStringLiteral("ALPHA"), QStringLiteral("2"));
    EXPECT_EQ(cv, QStringList({QStringLiteral("Beta=a=b"), QStringLiteral("ALPHA=2")}));
    // Only the first "=" separates key from value, so a value may itself contain the sign.
    EXPECT_EQ(cv.ValeurCle(QStringLiteral("beta")), QStringLiteral("a=b"));
    EXPECT_EQ(cv.ValeurCle(QStringLiteral("absente")), QString());
    EXPECT_TRUE(cv.CleExiste(QStringLiteral("alpha")));
    cv.Supprimer(QStringLiteral("Alpha"));
    EXPECT_FALSE(cv.CleExiste(QStringLiteral("alpha")));
    cv.SupprimerTout();
    EXPECT_TRUE(cv.isEmpty());
}

TEST(CleValeur, MontantsEcritsEtRelusAvecLesFormatsDuProcessus) {
    TCleValeur cv;
    cv.Ajouter(QStringLiteral("a"), M(125000)); // 12,5
    cv.Ajouter(QStringLiteral("b"), M(-7));     // -0,0007
    cv.Ajouter(QStringLiteral("c"), M(30000));  // 3
    EXPECT_EQ(cv.ValeurCle(QStringLiteral("a")), QStringLiteral("12,5"));
    EXPECT_EQ(cv.ValeurCle(QStringLiteral("b")), QStringLiteral("-0,0007"));
    EXPECT_EQ(cv.ValeurCle(QStringLiteral("c")), QStringLiteral("3"));
    // Reading back must give the exact amount, down to the smallest unit of one ten-thousandth.
    for (const char* cle : {"a", "b", "c"})
        EXPECT_EQ(cv.ValeurCleCurrency(QString::fromLatin1(cle)), M(cle[0] == 'a'   ? 125000
                                                                    : cle[0] == 'b' ? -7
                                                                                    : 30000));
}

// ValeurCleCurrency never raises: whatever the stored text, it gives an amount, 0 when the text is
// not a number.
TEST(CleValeur, ValeurCleCurrencyNeLevePas) {
    struct Cas {
        const char* valeur;
        qint64 attendu;
    };
    // The comma is the decimal separator, so "1.5" gives 0. Spaces are accepted around a number
    // but not inside it. "0,00015" is 1.5 ten-thousandths and rounds to 2, while the twenty-digit
    // value exceeds 64 bits and gives 0 instead of wrapping.
    const Cas cas[] = {
        {"", 0},           {"   ", 0},         {"abc", 0},     {"-", 0},
        {"1,2,3", 0},      {"1.5", 0},         {"1 000", 0},   {"99999999999999999999", 0},
        {"12,34", 123400}, {" -3,5 ", -35000}, {"0,00015", 2}, {"1000000000,25", 10000000002500LL},
    };
    for (const auto& c : cas) {
        TCleValeur cv;
        cv.Ajouter(QStringLiteral("k"), QString::fromUtf8(c.valeur));
        EXPECT_EQ(cv.ValeurCleCurrency(QStringLiteral("k")).dixMilliemes(), c.attendu) << c.valeur;
    }
    EXPECT_EQ(TCleValeur().ValeurCleCurrency(QStringLiteral("absente")), M(0));
}

TEST(StringListJoignable, ConstructionParDecoupage) {
    struct Cas {
        const char* chaine;
        const char* sep;
        std::vector<const char*> attendu;
    };
    // A separator at the end adds no empty element, but two in a row keep the empty one between
    // them. Line breaks split as well as the given separator, which may be several characters
    // long, and an empty text gives an empty list.
    const Cas cas[] = {
        {"a;b;c", ";", {"a", "b", "c"}},    {"a;b;", ";", {"a", "b"}},  {"a;;b", ";", {"a", "", "b"}},
        {"a\r\nb;c", ";", {"a", "b", "c"}}, {"a<>b", "<>", {"a", "b"}}, {"", ";", {}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TStringListJoignable(QString::fromUtf8(c.chaine), QString::fromUtf8(c.sep)), L(c.attendu))
            << c.chaine;
}

TEST(StringListJoignable, JoindreSousToutesSesFormes) {
    TStringListJoignable l(QStringList{QStringLiteral("a"), QStringLiteral("b\"c"), QStringLiteral("d")});
    EXPECT_EQ(l.Joindre(QStringLiteral(", ")), QStringLiteral("a, b\"c, d"));
    // With two arguments the first is a format applied to each element and the second is the
    // separator, so "%%" comes out as one "%". With one argument, as above, it is the separator
    // itself.
    EXPECT_EQ(l.Joindre(QStringLiteral("[%s] 100%%"), QStringLiteral("|")),
              QStringLiteral("[a] 100%|[b\"c] 100%|[d] 100%"));
    // An empty format leaves the elements as they are instead of blanking them.
    EXPECT_EQ(l.Joindre(QString(), QStringLiteral("-")), QStringLiteral("a-b\"c-d"));
    EXPECT_EQ(l.Joindre([](const QString& e) { return e.toUpper(); }, QStringLiteral("")),
              QStringLiteral("AB\"CD"));
    // With true, each element is quoted and its inner quotes are doubled, so b"c becomes "b""c".
    // With false nothing is quoted or escaped.
    EXPECT_EQ(l.JoindrePourInSQL(true), QStringLiteral("\"a\",\"b\"\"c\",\"d\""));
    EXPECT_EQ(l.JoindrePourInSQL(false), QStringLiteral("a,b\"c,d"));
    EXPECT_EQ(TStringListJoignable().Joindre(QStringLiteral(",")), QString());
}

TEST(StringListJoignable, PagesParcourirJoindUnePageAChaqueAppel) {
    struct Cas {
        int nbElements;
        int parPage;
        std::vector<const char*> pages;
    };
    // Pages are numbered from 1 and the last may be short: 5 elements by 2 give 3 pages, the third
    // holding only element 4. An empty list or a page size of 0 never calls the procedure.
    const Cas cas[] = {
        {5, 2, {"1/3:0-1", "2/3:2-3", "3/3:4"}},
        {5, 1, {"1/5:0", "2/5:1", "3/5:2", "4/5:3", "5/5:4"}},
        {4, 10, {"1/1:0-1-2-3"}},
        {0, 2, {}},
        {3, 0, {}},
    };
    for (const auto& c : cas) {
        TStringListJoignable l;
        for (int i = 0; i < c.nbElements; ++i)
            l.append(QString::number(i));
        QStringList appels;
        l.PagesParcourir(
            [&](TStringListJoignable& liste, int page, int nbPages, const QString& fmt) {
                EXPECT_EQ(fmt, QStringLiteral("F"));
                // During the walk Joindre sees only the current page, so page 2 of 5 by 2 yields
                // "2-3" from the same list object.
                appels.append(QStringLiteral("%1/%2:").arg(page).arg(nbPages) +
                              liste.Joindre(QStringLiteral("-")));
            },
            QStringLiteral("F"), c.parPage);
        EXPECT_EQ(appels, L(c.pages)) << c.nbElements << " by " << c.parPage;
        EXPECT_FALSE(l.PageEnCours());
        // Each element is a single digit, so the joined length equals the number of elements.
        EXPECT_EQ(l.Joindre(QStringLiteral("")).size(), c.nbElements)
            << "the whole list again after the walk";
    }
}

TEST(StringListJoignable, PageLibereeMemeSiLaProcedureLeve) {
    TStringListJoignable l(QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // With one element per page the procedure throws on page 1 of 3. The page must be released
    // while the exception passes through, or Joindre would afterwards still return a single page.
    EXPECT_THROW(l.PagesParcourir([](TStringListJoignable&, int, int,
                                     const QString&) { throw std::runtime_error("échec"); },
                                  QString(), 1),
                 std::runtime_error);
    EXPECT_FALSE(l.PageEnCours());
    EXPECT_EQ(l.Joindre(QStringLiteral(",")), QStringLiteral("a,b,c"));
}

TEST(ListesObjets, LibererListeObjetsLibereToutDuDernierAuPremier) {
    // Static because the destructor of a local class cannot use the function's automatic
    // variables; it is cleared below since it outlives a single run of the test.
    static QList<int> liberes;
    struct Objet {
        int n;
        ~Objet() { liberes.append(n); }
    };
    liberes.clear();
    QList<Objet*> liste{new Objet{1}, new Objet{2}, new Objet{3}};
    // Deletes the object at index 1 as well as its slot, so 2 is recorded first. The full release
    // then goes from the end, 3 before 1, giving 2, 3, 1.
    LibererElementListe(liste, 1);
    EXPECT_EQ(liste.size(), 2);
    LibererListeObjets(liste);
    EXPECT_TRUE(liste.isEmpty());
    EXPECT_EQ(liberes, QList<int>({2, 3, 1}));
}
