// The account save without its window, on a generated dossier: how it ends for each kind of
// outcome, the text it hands back to the window (it shows none itself), and what stays stored.
#include "accounting/accounts/U_SauvegardeCompte.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvTable.h"
#include "tests/accounting/modifcompte/FixtureModifCompte.h"

#include <gtest/gtest.h>

namespace {

using ResultatSauvegarde = TResultatSauvegardeCompte;

struct CasSauvegarde {
    const char* nom;
    const char* ouvert; // the account the table is on; empty: a creation
    const char* numero; // the number saved
    QString libelle;
    ResultatSauvegarde resultat;
    const char* message;     // the start of the text handed back
    const char* stocke;      // CPT_LIB of the number in the dossier base afterwards, "-" for no row
    bool ouiNonVide = false; // a Yes/No column left empty, which the dossier base refuses
};

class SauvegardeCompte : public FixtureModifCompte, public ::testing::WithParamInterface<CasSauvegarde> {};

TEST_P(SauvegardeCompte, EndsAsNamedWithItsText) {
    const CasSauvegarde& c = GetParam();
    TInterceptionMessages messages;
    auto t = tableCompte(QString::fromLatin1(c.ouvert));
    ModeEdition(*t);
    t->FieldByName(QStringLiteral("CPT_LIB"))->SetAsString(c.libelle);
    if (c.ouiNonVide)
        t->FieldByName(QStringLiteral("CPT_COL"))->Clear();
    TSaisieSauvegardeCompte s;
    s.Numero = QString::fromLatin1(c.numero);
    s.Origine.CptCodeNum = QString::fromLatin1(c.ouvert);
    s.CompteOrigine = s.Origine.CptCodeNum;
    const TIssueSauvegardeCompte issue = SauvegarderCompte(*t, s);
    EXPECT_EQ(issue.Resultat, c.resultat);
    const QString debut = QString::fromUtf8(c.message);
    EXPECT_EQ(issue.Message.left(debut.size()), debut) << issue.Message.toStdString();
    EXPECT_EQ(issue.Message.isEmpty(), c.resultat == ResultatSauvegarde::Enregistre);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    if (t->State() != dsBrowse)
        t->Cancel();
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT IIF(COUNT(*) = 0, \"-\", MAX(CPT_LIB)) FROM COMPTE WHERE "
                                           "CPT_CODE = \"%1\"")
                                .arg(QLatin1String(c.numero))),
              QString::fromUtf8(c.stocke));
}

INSTANTIATE_TEST_SUITE_P(
    Issues, SauvegardeCompte,
    ::testing::Values(
        CasSauvegarde{"Created", "", "60630000", QStringLiteral("Eau"), ResultatSauvegarde::Enregistre, "",
                      "Eau"},
        CasSauvegarde{"Modified", "60610000", "60610000", QStringLiteral("Papeterie"),
                      ResultatSauvegarde::Enregistre, "", "Papeterie"},
        // The number is taken: refused, the user corrects it; a missing label is named first.
        CasSauvegarde{"NumberTaken", "", "60610000", QStringLiteral("Doublon"), ResultatSauvegarde::Refuse,
                      "Le compte indiqué existe déjà !", "Fournitures"},
        CasSauvegarde{"NumberTakenWithoutLabel", "", "60610000", QString(), ResultatSauvegarde::Refuse,
                      "Le compte doit avoir un intitulé !", "Fournitures"},
        // Any other failure of the post: failed, with the base's own text.
        CasSauvegarde{"PostFailed", "", "60630000", QStringLiteral("Eau"), ResultatSauvegarde::Echec,
                      "Un champ obligatoire ne peut pas contenir de valeur Null", "-", true}),
    [](const auto& i) { return std::string(i.param.nom); });

} // namespace
