// The tree of a hierarchical dossier's sections and the node chosen by the codes typed, without a
// display.
#include "accounting/entries/analytique/U_RechSectionAnaRegles.h"
#include "tests/support/Textes.h"

#include <gtest/gtest.h>

namespace {

// "level:parent:text" per node, in tree order.
QStringList decrire(const QList<TNoeudSectionAna>& noeuds) {
    QStringList r;
    for (const auto& n : noeuds)
        r << QStringLiteral("%1:%2:%3").arg(n.Niveau).arg(n.Parent).arg(n.Texte);
    return r;
}

const QList<TSectionAna> kSections = {
    {S("A"), S(""), S(""), S("Atelier")},
    {S("A"), S("B"), S(""), S("Bureau")},
    {S("A"), S("B"), S("C"), S("Chantier")},
    {S("A"), S("B-2"), S(""), S("Bis")},
    {S("D"), S(""), S(""), S("Dépôt")},
    {S("X"), S("Y"), S(""), S("Sans section X")}, // its level-1 section is missing
};

TEST(ArbreSectionsAna, ConstructionSelonLesNiveaux) {
    EXPECT_EQ(decrire(ConstruireArbreSectionsAna(kSections, 3)),
              QStringList({S("1:-1:A - Atelier"), S("2:0:B - Bureau"), S("3:1:C - Chantier"),
                           S("2:0:B-2 - Bis"), S("1:-1:D - Dépôt")}));
    EXPECT_EQ(
        decrire(ConstruireArbreSectionsAna(kSections, 2)),
        QStringList({S("1:-1:A - Atelier"), S("2:0:B - Bureau"), S("2:0:B-2 - Bis"), S("1:-1:D - Dépôt")}));
    EXPECT_EQ(decrire(ConstruireArbreSectionsAna(kSections, 1)),
              QStringList({S("1:-1:A - Atelier"), S("1:-1:D - Dépôt")}));
}

TEST(ArbreSectionsAna, NoeudSelonLesCodesSaisis) {
    const QList<TNoeudSectionAna> noeuds = ConstruireArbreSectionsAna(kSections, 3);
    const struct {
        const char *n1, *n2, *n3;
        int attendu;
    } cas[] = {
        {"A", "", "", 0}, {"A", "B", "", 1}, {"AB", "", "", 1}, {"A", "B", "C", 2}, {"a", "b-", "", 3},
        {"D", "", "", 4}, {"", "", "", 0},   {"Z", "", "", -1}, {"A", "Z", "", -1}, {"X", "Y", "", -1},
    };
    for (const auto& c : cas)
        EXPECT_EQ(NoeudSelonCodesSaisis(noeuds, S(c.n1), S(c.n2), S(c.n3)), c.attendu)
            << c.n1 << c.n2 << c.n3;
    // The codes of a node come from the nodes themselves, a "-" in a code included.
    const TCleSectionAna c = CodesNoeudSectionAna(noeuds, 3);
    EXPECT_EQ(QStringList({c.N1, c.N2, c.N3}), QStringList({S("A"), S("B-2"), S("")}));
    const TCleSectionAna c3 = CodesNoeudSectionAna(noeuds, 2);
    EXPECT_EQ(QStringList({c3.N1, c3.N2, c3.N3}), QStringList({S("A"), S("B"), S("C")}));
    EXPECT_EQ(CheminNoeudSectionAna(noeuds, 2), S("ABC"));
}

} // namespace
