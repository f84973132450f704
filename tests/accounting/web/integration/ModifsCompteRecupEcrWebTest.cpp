// The account changes of the review without the window: their groups, what is kept and the web
// account against the local one.
#include "FixtureRecupEcrWeb.h"
#include "tests/support/Textes.h"

#include <gtest/gtest.h>

namespace {

class ModifsCompteRecupEcrWeb : public FixtureModifsCompteRecupEcrWeb {
protected:
    void SetUp() override {
        FixtureModifsCompteRecupEcrWeb::SetUp();
        if (HasFatalFailure())
            return;
        modele.ChargerModificationsComptes();
    }
    TRecupEcrWeb modele;
};

TEST_F(ModifsCompteRecupEcrWeb, OneGroupKeptWholeAtFirstThenExcludedAndKeptBack) {
    EXPECT_TRUE(modele.ModificationsComptes);
    ASSERT_EQ(modele.GroupesModifCompte.size(), 1);
    const TGroupeModifCompte& g = modele.GroupesModifCompte.first();
    EXPECT_EQ(g.Libelle, S("Opérations de modifications sur le plan comptable"));
    // Distinct references, by their first letter.
    EXPECT_EQ(g.References, (QStringList{S("C§60700000"), S("C§F000123"), S("S§ABC")}));
    EXPECT_EQ(modele.FListeRef, g.References);
    EXPECT_EQ(CompteReference(S("C§F000123")), QStringLiteral("F000123"));

    for (const QString& r : g.References)
        modele.ExclureReference(r);
    EXPECT_TRUE(modele.FListeRef.isEmpty());
    modele.GarderReference(S("C§F000123"));
    modele.GarderReference(S("C§F000123"));
    EXPECT_EQ(modele.FListeRef, QStringList{S("C§F000123")});
}

TEST_F(ModifsCompteRecupEcrWeb, AccountPanelMarksWhatTheClientChanged) {
    const auto texte = [](const QList<TValeurCompteWeb>& valeurs) {
        QStringList r;
        for (const TValeurCompteWeb& v : valeurs)
            r << v.Titre + u'=' + v.Valeur + (v.Modifiee ? QStringLiteral("*") : QString());
        return r;
    };
    EXPECT_EQ(texte(modele.ValeursCompteWeb(QStringLiteral("60700000"))),
              (QStringList{S("Code=60700000"), S("Libellé=Achats modifiés*"), S("Reg="), S("Code TVA="),
                           S("Compte HT associé="), S("Centralisation=Achat"), S("Lettrable=Oui*")}));
    // A supplier account shows its reminder level; an unknown centralisation code shows empty.
    EXPECT_EQ(texte(modele.ValeursCompteWeb(QStringLiteral("F000123"))).mid(5),
              (QStringList{S("Centralisation=*"), S("Lettrable=Non*"), S("Niveau de relance=2*")}));
    EXPECT_TRUE(modele.ValeursCompteWeb(QStringLiteral("ABC")).isEmpty());
}

} // namespace
